// The initial nuplets of a ribbon: candidate first steps solved on initial
// cells or supports with their orientations, and the first nuplet made from
// initial supports and contacts, which fills the empty ribbon.
#include <memory>
#include <vector>

#include "KRODomain.h"
#include "KROEdge.h"
#include "KROMathBox.h"
#include "KRORibErrors.h"
#include "KRORibInputs.h"
#include "KROScopeExit.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

// Initial supports the ribbon accepts at most.
constexpr size_t kMaxInitialSupports = 3;
// A side of a bumper the ribbon cannot tell.
constexpr int kUnknownSide = 2;
constexpr unsigned int kRibInternal = 0x20006;

// Appends the lists (taken) to the result array.
void AppendLists(int32_t& count, KROListPtrKROTopRibNuplet*& lists, int32_t added,
                 KROListPtrKROTopRibNuplet* more) {
  KROListPtrKROTopRibNuplet* bigger = new KROListPtrKROTopRibNuplet[static_cast<size_t>(count + added)];
  for (int32_t j = 0; j < count; ++j) bigger[j] = lists[j];
  for (int32_t j = 0; j < added; ++j) bigger[count + j] = more[j];
  delete[] lists;
  lists = bigger;
  count += added;
}

// The first run of nuplets of the list whose solution type holds the bit.
// A run along the supports stops at a nuplet outside one of them: the
// edge's track carried on past its vertex along the other support's
// boundary (a half of a cylinder's side on its disc's circle) is outside
// the face it left.
bool FirstRun(const KROListPtrKROTopRibNuplet& list, int bit, int32_t& first, int32_t& last) {
  first = last = 0;
  for (int32_t k = 1; k <= list.Size(); ++k) {
    const int type = list[k] ? list[k]->GetSolType() : 0;
    const bool in = (type & bit) && !(bit == KRORibSolAlong && (type & KRORibSolOutside));
    if (in && first == 0) first = k;
    if (in) last = k;
    if (!in && first != 0) break;
  }
  return first != 0;
}

// 0x20002 unless the cell given for support `index` is usable: live in the
// ribbon's factory as given (a removed cell of a copied support body is
// refused though its copy lives) and, read as its copy, a cell of that
// support's body or of the creation body. Null is refused unless allowed.
void CheckGivenCell(const KROTopRibMacroTool& macro, int32_t index, KROCell* cell, bool mayBeNull) {
  if (!cell) {
    if (mayBeNull) return;
    KRO_RIB_RAISE(KRORibBadTopology);
  }
  KROBody* creation = macro.GetCreationBody();
  if (!KRORibIsLive(cell, creation->GetFactory())) KRO_RIB_RAISE(KRORibBadTopology);
  KROCell* image = macro.GetSupportImage(cell);
  KROBody* body = macro.GetSupportBody(index);
  if (!(body && body->HoldsCell(image)) && !creation->HoldsCell(image)) KRO_RIB_RAISE(KRORibBadTopology);
}

// An initial datum for support `index` checked before anything is solved:
// a cell as above, or a support with such a cell (a support on a
// complementary face only live: the face lies in the body of the ribbon
// operator that made it); 0x20006 for another kind of data.
void CheckInitialDatum(const KROTopRibMacroTool& macro, int32_t index, void* datum, int argType) {
  if (argType != KROTopRib::ArgCells && argType != KROTopRib::ArgSupports) KRO_RIB_RAISE(kRibInternal);
  if (argType == KROTopRib::ArgCells) {
    CheckGivenCell(macro, index, static_cast<KROCell*>(datum), false);
    return;
  }
  const KROTopRibSupport* given = static_cast<const KROTopRibSupport*>(datum);
  if (!given) KRO_RIB_RAISE(KRORibBadTopology);
  if (!given->GetComplFace())
    CheckGivenCell(macro, index, given->GetSuppCell(), false);
  else if (!KRORibIsLive(given->GetSuppCell(), macro.GetCreationBody()->GetFactory()))
    KRO_RIB_RAISE(KRORibBadTopology);
}

}  // namespace

int KROTopRib::ComputeBumpers(int32_t index, KROCell* edge, KROCell* cells[2], int sides[2], int flags[2]) {
  for (int i = 0; i < 2; ++i) {
    cells[i] = nullptr;
    sides[i] = kUnknownSide;
    flags[i] = 0;
  }
  if (!edge || edge->GetDimension() != 1) KRO_RIB_RAISE(kRibInternal);
  KRODomain* shell = GetMacroTool()->GetSupportDomain(index);
  if (!shell) return 0;
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(static_cast<KROEdge*>(edge), shell, faces);
  int count = 0;
  for (int i = 1; i <= faces.Size() && count < 2; ++i) cells[count++] = faces[i];
  return count;
}

void KROTopRib::FindInitialNuplet(const std::vector<void*>& data, const KRORawCollint* given, int32_t& count,
                                  KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts, KRORawCollint& lasts,
                                  bool tryBoth, int argType) {
  if (data.size() > kMaxInitialSupports) KRO_RIB_RAISE(KRORibBadTopology);
  for (size_t i = 0; i < data.size(); ++i)
    CheckInitialDatum(*GetMacroTool(), static_cast<int32_t>(i) + 1, data[i], argType);
  if (!lists) count = 0;
  const size_t n = data.size();
  const bool withOrientations = given && static_cast<size_t>(given->Size()) == n;
  std::vector<int> orientations(n, 1);
  for (size_t i = 0; withOrientations && i < n; ++i) {
    const int o = (*given)[static_cast<int>(i) + 1];
    orientations[i] = o == 0 ? 1 : o;
  }
  std::vector<size_t> moving;
  for (size_t i = 0; i < n; ++i)
    if (orientations[i] == 1 || orientations[i] == -1) moving.push_back(i);
  const int trials = withOrientations ? (tryBoth ? 2 : 1) : (n < 3 ? 4 : 2);
  std::vector<std::vector<void*>> candidates;
  for (void* d : data) candidates.push_back({d});
  for (int pass = 1; pass <= 2; ++pass) {
    FindInitialNupletHi(argType, candidates, orientations, count, lists, firsts, lasts, pass);
    if (trials < 2) continue;
    for (size_t i : moving) orientations[i] = -orientations[i];
    FindInitialNupletHi(argType, candidates, orientations, count, lists, firsts, lasts, pass);
    // A single datum has no second one to turn.
    if (trials < 4 || moving.size() < 2) continue;
    orientations[moving[0]] = -orientations[moving[0]];
    FindInitialNupletHi(argType, candidates, orientations, count, lists, firsts, lasts, pass);
    orientations[moving[0]] = -orientations[moving[0]];
    orientations[moving[1]] = -orientations[moving[1]];
    FindInitialNupletHi(argType, candidates, orientations, count, lists, firsts, lasts, pass);
  }
}

void KROTopRib::FindInitialNuplet(const std::vector<void*>& data, const std::vector<std::vector<void*>>& alternatives,
                                  const std::vector<int>& orientations,
                                  const std::vector<std::vector<int>>& alternativeOrientations, int32_t& count,
                                  KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts, KRORawCollint& lasts,
                                  int argType, int flag) {
  const size_t n = data.size();
  if (alternatives.size() != n || orientations.size() != n || alternativeOrientations.size() != n ||
      (flag != 0 && flag != 1))
    KRO_RIB_RAISE(KRORibBadTopology);
  // Every datum and alternative is checked before the first is solved (a
  // null datum only stands for its alternatives).
  for (size_t j = 0; j < n; ++j) {
    const int32_t index = static_cast<int32_t>(j) + 1;
    if (data[j]) CheckInitialDatum(*GetMacroTool(), index, data[j], argType);
    for (void* d : alternatives[j])
      if (d) CheckInitialDatum(*GetMacroTool(), index, d, argType);
  }
  if (!lists) count = 0;
  for (size_t j = 0; j < n; ++j) {
    if (alternatives[j].empty() || alternatives[j].size() != alternativeOrientations[j].size()) continue;
    // Each alternative in turn at j; the positions after it are searched
    // by the call, so that no combination is solved twice.
    std::vector<void*> one(data);
    std::vector<std::vector<void*>> rest(alternatives);
    std::vector<int> oriented(orientations);
    std::vector<std::vector<int>> restOriented(alternativeOrientations);
    rest[j].clear();
    restOriented[j].clear();
    for (size_t k = 0; k < alternatives[j].size(); ++k) {
      one[j] = alternatives[j][k];
      oriented[j] = alternativeOrientations[j][k];
      FindInitialNuplet(one, rest, oriented, restOriented, count, lists, firsts, lasts, argType, flag);
    }
    return;
  }
  for (void* d : data)
    if (!d) return;
  KRORawCollint given;
  for (int o : orientations) given.Append(o);
  FindInitialNuplet(data, &given, count, lists, firsts, lasts, false, argType);
}

void KROTopRib::FindInitialNupletHi(int argType, const std::vector<std::vector<void*>>& candidates,
                                    const std::vector<int>& orientations, int32_t& count,
                                    KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts, KRORawCollint& lasts,
                                    int pass) {
  const size_t n = candidates.size();
  if (n > kMaxInitialSupports) KRO_RIB_RAISE(KRORibBadTopology);
  if ((n == 1) != (pass == 1)) return;
  KROTopRibMacroTool* macro = GetMacroTool();
  // The orientation of each candidate: its position's, times its face's in
  // the support domain when the domain tells it.
  auto orientationOf = [&](size_t i, void* datum) {
    KROCell* cell = macro->GetSupportImage(argType == ArgSupports
                                               ? static_cast<KROTopRibSupport*>(datum)->GetSuppCell()
                                               : static_cast<KROCell*>(datum));
    KRODomain* domain = macro->GetSupportDomain(static_cast<int32_t>(i) + 1);
    int16_t o = kUnknownSide;
    if (domain && cell && domain->Owns(cell, &o) && o != kUnknownSide) return orientations[i] * o;
    return orientations[i];
  };
  std::vector<size_t> at(n, 0);
  for (;;) {
    std::vector<void*> data(n);
    std::vector<int> o(n);
    for (size_t i = 0; i < n; ++i) {
      data[i] = candidates[i][at[i]];
      o[i] = orientationOf(i, data[i]);
    }
    FindInitialNupletLow(argType, data, o, count, lists, firsts, lasts);
    // The next combination, the last position innermost.
    size_t i = n;
    while (i > 0 && ++at[i - 1] == candidates[i - 1].size()) at[--i] = 0;
    if (i == 0) break;
  }
}

void KROTopRib::FindInitialNupletLow(int argType, const std::vector<void*>& data, const std::vector<int>& orientations,
                                     int32_t& count, KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts,
                                     KRORawCollint& lasts) {
  const size_t n = data.size();
  if (orientations.size() != n) KRO_RIB_RAISE(KRORibBadTopology);
  if (argType != ArgCells && argType != ArgSupports) KRO_RIB_RAISE(kRibInternal);
  KROTopRibMacroTool* macro = GetMacroTool();
  std::vector<std::unique_ptr<KROTopRibSupport>> owned;
  std::vector<KROTopRibSupport*> supports;
  for (size_t i = 0; i < n; ++i) {
    const int32_t index = static_cast<int32_t>(i) + 1;
    owned.emplace_back(new KROTopRibSupport(nullptr, orientations[i], macro->GetSupportType(index), 1));
    KROTopRibSupport* s = owned.back().get();
    // Cells of a copied support body stand for their copies.
    if (argType == ArgCells) {
      s->SetSuppCell(macro->GetSupportImage(static_cast<KROCell*>(data[i])));
    } else {
      const KROTopRibSupport* given = static_cast<const KROTopRibSupport*>(data[i]);
      s->SetSuppCell(given->GetComplFace() ? given->GetSuppCell() : macro->GetSupportImage(given->GetSuppCell()));
      s->SetComplFace(given->GetComplFace());
    }
    KROCell* cell = s->GetSuppCell();
    if (cell && cell->GetDimension() == 1) {
      KROCell* cells[2];
      int sides[2], flags[2];
      const int bumpers = ComputeBumpers(index, cell, cells, sides, flags);
      int covered = 0;
      for (int b = 0; b < bumpers; ++b) {
        if (sides[b] == kUnknownSide) KRO_RIB_RAISE(KRORibBadOrientation);
        const int position = s->AddBumper(cells[b], sides[b]);
        if (flags[b] == 1) {
          if (covered++ > 0) KRO_RIB_RAISE(kRibInternal);
          s->SetCoveredBumper(position);
        }
      }
    }
    supports.push_back(s);
  }
  KROTopRibTool* tool = macro->GetTool(supports.data(), static_cast<int32_t>(n));
  // Faces whose boxes do not meet (for the tool) give nothing to solve:
  // each pair of face supports is asked.
  bool faces = n >= 2;
  for (KROTopRibSupport* s : supports) faces = faces && s->GetSuppCell() && s->GetSuppCell()->GetDimension() == 2;
  if (faces) {
    std::vector<KROMathBox> boxes(n);
    for (size_t i = 0; i < n; ++i) supports[i]->GetSuppCell()->GetBoundingBox(boxes[i]);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) {
        KROMathBox* pair[2] = {&boxes[i], &boxes[j]};
        if (!tool->DoBoxesIntersect(pair)) return;
      }
  }
  // A first step enters through no contact: what the tool kept of an
  // earlier use (a ribbon's last step, its contacts) would otherwise be
  // taken for the step's way in.
  tool->Clear();
  std::unique_ptr<KROTopRibNuplet> nuplet(tool->CreateNuplet(supports.data(), static_cast<int32_t>(n)));
  nuplet->SetTool(tool);
  int32_t found = 0;
  KROListPtrKROTopRibNuplet* solved = nullptr;
  {
    // A failed computation leaves no nuplet it made.
    KROScopeExit drop(KROOnError, [&] {
      for (int32_t j = 0; solved && j < found; ++j)
        for (int32_t k = 1; k <= solved[j].Size(); ++k) delete solved[j][k];
      delete[] solved;
    });
    nuplet->ComputeNuplets(1, found, solved);
  }
  // The run inside the supports of each list; else the runs along them.
  bool inside = false;
  for (int32_t j = 0; j < found && !inside; ++j) {
    int32_t a = 0, b = 0;
    inside = FirstRun(solved[j], KRORibSolInside, a, b);
  }
  // Lists without a run carry no first nuplet: they are dropped.
  std::vector<KROListPtrKROTopRibNuplet> kept;
  for (int32_t j = 0; j < found; ++j) {
    int32_t a = 0, b = 0;
    if (!FirstRun(solved[j], inside ? KRORibSolInside : KRORibSolAlong, a, b)) {
      for (int32_t k = 1; k <= solved[j].Size(); ++k) delete solved[j][k];
      continue;
    }
    if (!inside)
      for (int32_t k = a; k <= b; ++k) solved[j][k]->SetSolType(KRORibSolInside | KRORibSolAlong);
    firsts.Append(a);
    lasts.Append(b);
    kept.push_back(solved[j]);
  }
  delete[] solved;
  if (!kept.empty()) AppendLists(count, lists, static_cast<int32_t>(kept.size()), kept.data());
}

unsigned char KROTopRib::MakeAndAddNupletWithInits(int d, const int* kinds, const int* solTypes,
                                                   const int* orientations, KROCell* const* faces,
                                                   const int* contactTypes, KROVertex* const* endVertices,
                                                   KROCell* const* linkCells, KROCell* const* trackCells) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadDirection);
  KROTopRibMacroTool* macro = GetMacroTool();
  const int32_t n = macro->GetNbSupports();
  // Everything given is checked before the tool takes the contacts: a face
  // per support, end vertices, link and track cells where given.
  if (!kinds || !solTypes || !orientations || !faces || !contactTypes || !endVertices || !linkCells)
    KRO_RIB_RAISE(KRORibBadTopology);
  // The contacts' cells need only be live: an end vertex or a track is
  // made in the creation body and often lies in none of its domains.
  KROGeoFactory* factory = macro->GetCreationBody()->GetFactory();
  auto live = [factory](const KROCell* cell) { return !cell || KRORibIsLive(cell, factory); };
  for (int32_t i = 0; i < n; ++i) {
    CheckGivenCell(*macro, i + 1, faces[i], false);
    if (!live(endVertices[i]) || !live(linkCells[i]) || (trackCells && !live(trackCells[i])))
      KRO_RIB_RAISE(KRORibBadTopology);
  }
  std::vector<std::unique_ptr<KROTopRibSupport>> owned;
  std::vector<KROTopRibSupport*> supports;
  KROSupContact* contacts = new KROSupContact[static_cast<size_t>(n)];
  for (int32_t i = 0; i < n; ++i) {
    // Cells of a copied support body stand for their copies.
    KROCell* face = macro->GetSupportImage(faces[i]);
    owned.emplace_back(new KROTopRibSupport(face, orientations[i], kinds[i], solTypes[i]));
    supports.push_back(owned.back().get());
    contacts[i] = KROSupContact(macro->GetSupportImage(endVertices[i]), macro->GetSupportImage(linkCells[i]),
                                trackCells ? macro->GetSupportImage(trackCells[i]) : nullptr, face, contactTypes[i]);
  }
  KROTopRibTool* tool = macro->GetTool(supports.data(), n);
  if (tool->GetInitContact() && tool->GetInitContact() != contacts) {
    delete[] contacts;
    KRO_RIB_RAISE(KRORibBadTopology);
  }
  tool->SetInitContact(contacts, nullptr);
  std::unique_ptr<KROTopRibNuplet> nuplet(tool->CreateNuplet(supports.data(), n));
  nuplet->SetTool(tool);
  // A failure hands the tracks back to their owners before the nuplet goes.
  KROScopeExit untrack(KROOnError, [&] {
    for (int32_t i = 1; i <= n; ++i) nuplet->SwapTrack(i, nullptr);
  });
  return MakeAndAddNuplets(d, tool, supports.data(), n, nullptr, nuplet.get());
}

unsigned char KROTopRib::MakeAndAddNuplets(int d, KROTopRibTool* tool, KROTopRibSupport** supports, int32_t n,
                                           KROTopRibGeoNuplet* solution, KROTopRibNuplet* given) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadDirection);
  std::unique_ptr<KROTopRibNuplet> made;
  KROTopRibNuplet* nuplet = given;
  if (!nuplet) {
    made.reset(tool->CreateNuplet(supports, n));
    made->SetTool(tool);
    nuplet = made.get();
  }
  if (solution) nuplet->SetGeoNuplet(solution);
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  nuplet->ComputeNuplets(d, count, lists);
  KROSupContact* initial = tool->GetInitContact();
  int32_t accepted = -1, position = 0;
  for (int32_t j = 0; j < count; ++j) {
    int32_t at = 0;
    for (int32_t k = 1; k <= lists[j].Size() && at == 0; ++k)
      if (lists[j][k] && lists[j][k]->IsSolOk(nuplet, false)) at = k;
    bool matches = at != 0;
    if (matches) {
      lists[j][at]->SetSolType(*nuplet);
      if (!initial) {
        for (int32_t q = 0; q < count; ++q)
          for (int32_t k = 1; k <= lists[q].Size(); ++k) delete lists[q][k];
        delete[] lists;
        KRO_RIB_RAISE(kRibInternal);
      }
      for (int32_t i = 1; i <= lists[j][at]->GetDimension() && matches; ++i) {
        KROSupContact c;
        lists[j][at]->GetSupContact(-d, 0, i, c);
        KROVertex* start = initial[i - 1].GetEndVertex();
        matches = c.GetEndVertex() == start || (start && c.GetLinkCell() == start);
      }
    }
    if (!matches) {
      for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
      lists[j].RemoveAll();
      continue;
    }
    if (accepted >= 0) {
      for (int32_t k = 1; k <= lists[accepted].Size(); ++k) delete lists[accepted][k];
      lists[accepted].RemoveAll();
    }
    accepted = j;
    position = at;
  }
  unsigned char result = 0;
  if (accepted >= 0) {
    SetList(lists[accepted], position, position, d);
    result = 1;
  }
  for (int32_t j = 0; j < count; ++j)
    if (j != accepted)
      for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
  delete[] lists;
  return result;
}
