// Utilities that ribbons, nuplets and relimitations share to keep the
// tracks of consecutive nuplets, to join two ribbon ends, to read a cell's
// orientation in a domain and to clean up several sets of initial
// solutions.
#include "KROTopRibUtilities.h"

#include "KROIntRibNuplet.h"

#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROComplFace.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KRORibErrors.h"
#include "KRORibInit.h"
#include "KRORlmClasses.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROScopeExit.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// Bad ribbon positions; a support that is no edge where one is needed.
constexpr unsigned int kBadPosition = 0x20006;
constexpr unsigned int kNotAnEdge = 0x20006;

void CheckStep(int step) {
  if (step != 1 && step != -1) KRO_RIB_RAISE(KRORibBadDirection);
}

bool InList(const KROListPtrKROTopRibNuplet& list, int32_t position) {
  return position >= 1 && position <= list.Size();
}

// A ribbon and a position of its list, else 0x20006.
KROTopRibNuplet* NupletAt(KROTopRib* ribbon, int32_t position) {
  if (!ribbon || position < 1 || position > ribbon->GetNbNuplets()) KRO_RIB_RAISE(kBadPosition);
  KROTopRibNuplet* n = ribbon->GetNuplet(position);
  if (!n) KRO_RIB_RAISE(kBadPosition);
  return n;
}

}  // namespace

// ------------------------------------------------ tracks

int32_t IsolateSupport(KROListPtrKROTopRibNuplet& list, int32_t position, int32_t support, int end, int step) {
  CheckStep(step);
  CheckStep(end);
  KROTopRibNuplet* n = InList(list, position) ? list[position] : nullptr;
  int32_t i = position + step;
  if (!n) return i;
  KROCell* track = n->GetTrack(support);
  while (track && InList(list, i)) {
    KROTopRibNuplet* m = list[i];
    if (!m || m->GetTrack(support) != track) break;
    m->SwapTrack(support, nullptr);
    m->SwapEndVertex(nullptr, support, -end);
    i += step;
  }
  return i;
}

KROCell* UpdateTrack(KROListPtrKROTopRibNuplet& list, int32_t position, int32_t support, KROCell* track, int step) {
  CheckStep(step);
  if (!InList(list, position)) KRO_RIB_RAISE(KRORibBadNuplet);
  KROTopRibNuplet* n = list[position];
  if (!n) KRO_RIB_RAISE(KRORibNullNuplet);
  KROCell* old = n->GetTrack(support);
  if (old == track) return old;
  // The run holding the old track is read before anything changes: the
  // old track goes with its last use.
  std::vector<KROTopRibNuplet*> run;
  run.push_back(n);
  for (int32_t i = position + step; old && InList(list, i); i += step) {
    KROTopRibNuplet* m = list[i];
    if (!m || m->GetTrack(support) != old) break;
    run.push_back(m);
  }
  const bool survives = old && KROTopRibNuplet::GetNbReferences(old) > static_cast<int>(run.size());
  // The farthest first, so that the nuplet at position lets go last.
  for (auto it = run.rbegin(); it != run.rend(); ++it) (*it)->SwapTrack(support, track);
  return survives ? old : nullptr;
}

// ------------------------------------------------ cuttings

namespace {

void AddOnce(std::vector<KROFace*>& faces, KROFace* face) {
  for (KROFace* f : faces)
    if (f == face) return;
  faces.push_back(face);
}

}  // namespace

void RemoveCutting(KROListPtrKROTopRibNuplet& list, int32_t position, int32_t support, int end, int step) {
  CheckStep(step);
  bool first = end != 0;
  for (int32_t i = position + step; InList(list, i); i += step) {
    KROTopRibNuplet* n = list[i];
    if (!n || !(n->GetSolTypeOnSupport(support) & KRORibSolInside)) {
      first = false;
      continue;
    }
    KROTopologicalOperator op(n->GetFactory(), nullptr, n->GetCreationBody());
    std::vector<int> ends;
    if (first)
      ends.push_back(end == -1 ? -1 : 1);
    else
      ends = {-1, 1};
    for (int d : ends) {
      KROSupContact contact;
      n->GetSupContact(d, 0, support, contact);
      KROCell* link = contact.GetLinkCell();
      KROCell* base = contact.GetBaseCell();
      if (!(contact.GetContactType() & KROContactOnLink) || !link || !base || base->GetDimension() != 2) continue;
      KROFace* face = static_cast<KROFace*>(base);
      if (link->GetDimension() == 1)
        op.UnsetCutting(face, static_cast<KROEdge*>(link), 2, contact.GetEndVertex());
      else if (link->GetDimension() == 0)
        op.UnsetCutting(face, static_cast<KROVertex*>(link), contact.GetEndVertex());
      n->SetContactType(d, KROContactNone, support);
      n->SetLinkCell(d, nullptr, support);
    }
    first = true;
  }
}

void UpdateCutting(KROTopRibNuplet* first, int end1, KROTopRibNuplet* second, int end2, int32_t support) {
  KROTopRibNuplet* n = first ? first : second;
  if (!n) return;
  if (first && second && first->GetDimension() != second->GetDimension()) KRO_RIB_RAISE(KRORibBadTopology);
  if (first) CheckStep(end1);
  if (second) CheckStep(end2);
  const int32_t from = support != 0 ? support : 1;
  const int32_t to = support != 0 ? support : n->GetDimension();
  for (int32_t i = from; i <= to; ++i) {
    KROTopRibNuplet* nuplets[2] = {first, second};
    const int ends[2] = {end1, end2};
    KROSupContact contacts[2];
    KROCell* links[2] = {nullptr, nullptr};
    bool cutting = false, skip = false;
    for (int k = 0; k < 2; ++k) {
      if (!nuplets[k]) continue;
      nuplets[k]->GetSupContact(ends[k], 0, i, contacts[k]);
      if (!(contacts[k].GetContactType() & KROContactOnLink)) continue;
      cutting = true;
      KROCell* link = contacts[k].GetLinkCell();
      KROVertex* v = contacts[k].GetEndVertex();
      // A link edge ending at the contact's vertex: the vertex is the link.
      if (link && v && link->GetDimension() == 1 && v->IsOnBorder(link)) link = v;
      if (link && link == v) skip = true;
      links[k] = link;
    }
    if (!cutting || skip) continue;
    if (links[0] && links[1] && links[0] != links[1]) {
      // Two ribbons joined where their tracks cross, each ending inside its
      // own track (two fillets' relimitations meeting at a corner): the
      // crossing cut both tracks into their face there already, nothing to
      // cut along the links.
      if (links[0] == first->GetTrack(i) && links[1] == second->GetTrack(i)) continue;
      if (first->GetSupportDomain(i) == second->GetSupportDomain(i)) KRO_RIB_RAISE(KRORibBadTopology);
      continue;
    }
    KROCell* link = links[0] ? links[0] : links[1];
    if (link && link->GetDimension() == 0) {
      // A link vertex cuts no face: it is only made ready for the support
      // body's duplication (marked modified there).
      if (KROBody* body = n->GetSupportBody(i)) link->Touch(body);
      continue;
    }
    if (!link || link->GetDimension() != 1) continue;
    KROEdge* edge = static_cast<KROEdge*>(link);
    // Faces to cut (a) and faces that cut (b).
    std::vector<KROFace*> a, b;
    for (int k = 0; k < 2; ++k) {
      if (!nuplets[k] || contacts[k].GetLinkCell() != link) continue;
      KROTopRibSupport* s = nuplets[k]->GetSupp(i);
      KROCell* cell = s->GetSuppCell();
      if (!cell || cell->GetDimension() != 2) continue;
      if (s->GetComplFace()) {
        KROFace* initial = s->GetInitialFace();
        if (initial && edge->IsOnBorder(initial)) AddOnce(a, initial);
      } else {
        AddOnce(b, static_cast<KROFace*>(cell));
      }
    }
    if (b.size() == 2 || (a.empty() && b.empty())) continue;
    KROTopologicalOperator op(n->GetFactory(), nullptr, n->GetCreationBody());
    KROEdge* cut = edge;
    if (a.size() + b.size() == 1) {
      KROFace* face = b.empty() ? a[0] : b[0];
      if (!edge->IsOnBorder(face)) {
        KROListPtrKROCell under;
        op.GetAllCellSupports(edge, under);
        cut = nullptr;
        for (int32_t k = 1; k <= under.Size() && !cut; ++k)
          if (under[k] && under[k]->GetDimension() == 1 && under[k]->IsOnBorder(face))
            cut = static_cast<KROEdge*>(under[k]);
        if (!cut) continue;
      }
      KROListPtrKROCell faces;
      if (KRODomain* shell = n->GetSupportDomain(i)) KROTopTools::GetBnddFacesOnShell(cut, shell, faces);
      for (int32_t k = 1; k <= faces.Size(); ++k)
        if (faces[k] && faces[k] != face && faces[k]->GetDimension() == 2) AddOnce(a, static_cast<KROFace*>(faces[k]));
    }
    KROVertex* vertex = contacts[0].GetEndVertex() ? contacts[0].GetEndVertex() : contacts[1].GetEndVertex();
    if (!vertex || (first && second && vertex != contacts[1].GetEndVertex())) KRO_RIB_RAISE(KRORibBadTopology);
    // The vertex's point on the cutting edge's curve, else the operator
    // projects it there.
    for (KROFace* face : a) op.SetCutting(face, cut, 2, vertex, vertex->GetGeometryOnEdge(cut), nullptr);
  }
}

// ------------------------------------------------ resulting nuplets

void CreateResultingNuplets(int end, KROTopRibTool* tool, KROTopRibSupport* const* supports, int32_t n, int32_t& count,
                            KROListPtrKROTopRibNuplet*& lists, KRORawCollint& firsts, KRORawCollint& lasts,
                            KROTopRibGeoNuplet* solution) {
  CheckStep(end);
  if (!tool || !supports || n < 1) KRO_RIB_RAISE(KRORibBadTopology);
  std::unique_ptr<KROTopRibNuplet> made(tool->CreateNuplet(supports, n));
  made->SetTool(tool);
  if (solution) made->SetGeoNuplet(solution);
  int32_t found = 0;
  KROListPtrKROTopRibNuplet* solved = nullptr;
  {
    // A failed computation leaves no nuplet it made.
    KROScopeExit drop(KROOnError, [&] {
      for (int32_t j = 0; solved && j < found; ++j)
        for (int32_t k = 1; k <= solved[j].Size(); ++k) delete solved[j][k];
      delete[] solved;
    });
    made->ComputeNuplets(end, found, solved);
  }
  // The first run of each list holding the bit; whether one list has one.
  std::vector<int32_t> a, b;
  auto runs = [&](int bit, bool confusion) {
    a.clear();
    b.clear();
    bool any = false;
    for (int32_t j = 0; j < found; ++j) {
      int32_t first = 0, last = 0;
      for (int32_t k = 1; k <= solved[j].Size(); ++k) {
        KROTopRibNuplet* m = solved[j][k];
        bool in = m && (m->GetSolType() & bit);
        if (in && confusion) in = (made->GetSolType() & KRORibSolAlong) || m->IsInOrTotallyConfused(0, nullptr);
        if (in && first == 0) first = k;
        if (in) last = k;
        if (!in && first != 0) break;
      }
      a.push_back(first);
      b.push_back(last);
      any = any || first != 0;
    }
    return any;
  };
  if (!runs(KRORibSolInside, false)) {
    runs(KRORibSolAlong, true);
    for (int32_t j = 0; j < found; ++j)
      for (int32_t k = a[static_cast<size_t>(j)]; k >= 1 && k <= b[static_cast<size_t>(j)]; ++k)
        solved[j][k]->UpdateConfusionSolTypes(KRORibSolInside);
  }
  for (int32_t j = 0; j < found; ++j) {
    firsts.Append(a[static_cast<size_t>(j)]);
    lasts.Append(b[static_cast<size_t>(j)]);
  }
  count = found;
  lists = solved;
}

// ------------------------------------------------ joining two ends

void UpdateStateOnComplement(KROTopRib* first, int32_t position1, int end1, KROTopRib* second, int32_t position2,
                             int end2, bool* permission) {
  CheckStep(end1);
  CheckStep(end2);
  KROTopRibNuplet* a = NupletAt(first, position1);
  KROTopRibNuplet* b = NupletAt(second, position2);
  if (permission) *permission = true;
  const int32_t count = a->GetDimension() < b->GetDimension() ? a->GetDimension() : b->GetDimension();
  for (int32_t k = 1; k <= count; ++k) {
    KROComplFace* ca = a->GetSupp(k)->GetComplFace();
    if (!ca || ca != b->GetSupp(k)->GetComplFace()) continue;
    // Both switched to one complementary face: only exit nuplets of a
    // relimitation go on from there.
    auto* oa = dynamic_cast<KRORlmOutNuplet*>(a);
    auto* ob = dynamic_cast<KRORlmOutNuplet*>(b);
    auto* ra = dynamic_cast<KRORlmRib*>(first);
    auto* rb = dynamic_cast<KRORlmRib*>(second);
    if (!oa || !ob || !ra || !rb) return;
    // The exit nuplet ending each run on that support, and the loop of its
    // link at the far end.
    const int32_t fa = ra->SameSupportRun(-end1, position1, k, false);
    const int32_t fb = rb->SameSupportRun(-end2, position2, k, false);
    auto* xa = dynamic_cast<KRORlmOutNuplet*>(first->GetNuplet(fa));
    auto* xb = dynamic_cast<KRORlmOutNuplet*>(second->GetNuplet(fb));
    if (!xa || !xb) return;
    KROSupContact la, lb;
    xa->GetSupContact(-end1, 0, k, la);
    xb->GetSupContact(-end2, 0, k, lb);
    KROLoop* loopA = la.GetLinkCell() ? ca->IsCellOnLink(la.GetLinkCell(), false) : nullptr;
    KROLoop* loopB = lb.GetLinkCell() ? ca->IsCellOnLink(lb.GetLinkCell(), false) : nullptr;
    if (!loopA || loopA != loopB) return;
    if (permission) {
      int location = 0;
      if (xa->GetExtrapolationVertex(-end1, lb.GetLinkCell(), location) ||
          xb->GetExtrapolationVertex(-end2, la.GetLinkCell(), location)) {
        *permission = false;
        return;
      }
    }
    for (int side = 0; side < 2; ++side) {
      KROTopRib* r = side == 0 ? first : second;
      const int32_t from = side == 0 ? position1 : position2;
      const int32_t to = side == 0 ? fa : fb;
      for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i)
        if (auto* o = dynamic_cast<KRORlmOutNuplet*>(r->GetNuplet(i)))
          for (int e : {-1, 1}) {
            o->SetRelimState(e, 0);
            o->RemoveExtrapolationEdgeRibbon(e, false);
          }
    }
    return;
  }
}

void ConnectRib(KROTopRib* first, int32_t& position1, int end1, KROTopRib* second, int32_t& position2, int end2,
                KROTopRibNupletConnexion* connexion, bool* permission) {
  CheckStep(end1);
  CheckStep(end2);
  KROTopRibNuplet* a = NupletAt(first, position1);
  KROTopRibNuplet* b = NupletAt(second, position2);
  if (a == b) KRO_RIB_RAISE(kBadPosition);
  const bool same = first == second;
  // With one ribbon, neither nuplet may lie beyond the other's end.
  if (same && ((end1 == 1 && position2 > position1) || (end1 == -1 && position2 < position1) ||
               (end2 == 1 && position1 > position2) || (end2 == -1 && position1 < position2)))
    KRO_RIB_RAISE(kBadPosition);
  UpdateStateOnComplement(first, position1, end1, second, position2, end2, permission);
  if (permission && !*permission) return;
  // Removing at the start end renumbers the nuplets left: both positions
  // are found again after each removal.
  first->RemoveFrom(position1, end1, false);
  position1 = first->GetNupletIndex(a);
  position2 = second->GetNupletIndex(b);
  if (position2 == 0) KRO_RIB_RAISE(kBadPosition);
  second->RemoveFrom(position2, end2, false);
  position1 = first->GetNupletIndex(a);
  position2 = second->GetNupletIndex(b);
  first->SplitTrackOnNuplet(end1, position1, false);
  second->SplitTrackOnNuplet(end2, position2, false);
  first->ConnectNuplet(a, end1, b, end2, connexion);
  first->UpdateLocation(end1, position1);
  second->UpdateLocation(end2, position2);
  for (int side = 0; side < 2; ++side) {
    KROTopRib* r = side == 0 ? first : second;
    const int end = side == 0 ? end1 : end2;
    const int32_t at = side == 0 ? position1 : position2;
    if (end == 1)
      r->SetEndOfRib(at, 1);
    else
      r->SetStartOfRib(at);
  }
  if (same) first->SetType(KROTopRib::TypeClosed);
}

// ------------------------------------------------ orientation

int GetGoodOrientation(KROCell* cell, KROBody* body, KRODomain* domain, int16_t reference, int16_t& sense) {
  if (reference != 1 && reference != -1) KRO_RIB_RAISE(KRORibBadTopology);
  int16_t o = 2;
  if (cell && domain) {
    if (!domain->Owns(cell, &o)) o = 2;
  } else if (cell && body) {
    for (int32_t d = 1; d <= body->GetNbDomains() && o == 2; ++d)
      if (KRODomain* dom = body->GetDomain(d))
        if (!dom->Owns(cell, &o)) o = 2;
  }
  sense = o == 1 || o == -1 ? o : reference;
  return sense == reference ? 1 : -1;
}

// ------------------------------------------------ relimitation

void CleanExtrapolationRib(KRORlmRib* first, int32_t position1, int end1, KRORlmRib* second, int32_t position2,
                           int end2) {
  if (!first || !second) KRO_RIB_RAISE(kBadPosition);
  CheckStep(end1);
  CheckStep(end2);
  if (position1 < first->GetStartOfRib() || position1 > first->GetEndOfRib() ||
      position2 < second->GetStartOfRib() || position2 > second->GetEndOfRib())
    KRO_RIB_RAISE(kBadPosition);
  auto* a = dynamic_cast<KRORlmOutNuplet*>(NupletAt(first, position1));
  auto* b = dynamic_cast<KRORlmOutNuplet*>(NupletAt(second, position2));
  if (!a || !b) return;
  int da = 0, db = 0;
  int16_t oa = 2, ob = 2;
  KRORlmRib* ra = a->GetExtrapolationEdgeRibbon(end1, da, oa);
  KRORlmRib* rb = b->GetExtrapolationEdgeRibbon(end2, db, ob);
  if (!ra && !rb) return;
  auto other = [](KRORlmRib* r) {
    auto* m = dynamic_cast<KRORlmMacroTool*>(r->GetMacroTool());
    return m ? 3 - m->GetSkinToRlm() : 0;
  };
  const int fa = other(first), fb = other(second);
  if (fa < 1 || fa > 2 || fb < 1 || fb > 2) return;
  if (a->GetSupp(fa)->GetSuppCell() != b->GetSupp(fb)->GetSuppCell()) return;
  for (int side = 0; side < 2; ++side) {
    KRORlmOutNuplet* n = side == 0 ? a : b;
    const int end = side == 0 ? end1 : end2;
    n->RemoveExtrapolationEdgeRibbon(end, false);
    n->SetRelimState(end, 0);
  }
}

namespace {

// The first cell of the boundary one dimension down (the first edge of a
// face's first loop, the first vertex of an edge), else null.
KROCell* FirstBorderCell(KROCell* cell) {
  if (!cell || cell->GetDimension() < 1) return nullptr;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  while (KROCell* b = it ? it->Next() : nullptr)
    if (b->GetDimension() == cell->GetDimension() - 1) return b;
  return nullptr;
}

// A support outside its cell goes over to the complement: the one the
// previous nuplet's support already stands on when it is inside and its
// complement is built on this cell, else across the previous nuplet's
// contact towards this one (or this one's towards the previous), else
// across the first border cell. Answers whether it was switched.
bool SwitchOutsideSupport(KROTopRibSupport& s, int32_t i, int end, KROTopRibNuplet* previous, KROTopRibNuplet* current,
                          KROTopRibMacroTool* macro) {
  KROTopRibSupport* ps = previous ? previous->GetSupp(i) : nullptr;
  if (ps && (ps->GetSolType() & KRORibSolOutside)) return false;
  KROComplFace* complement = ps && (ps->GetSolType() & KRORibSolInside) ? ps->GetComplFace() : nullptr;
  if (complement && complement->GetInitialFace() && complement->GetInitialFace() == s.GetSuppCell()) {
    s.SwitchToComplement(complement);
    return true;
  }
  KROCell* link = previous ? previous->ReadLinkCell(end, i) : nullptr;
  if (!link) link = current->ReadLinkCell(-end, i);
  if (!link) link = FirstBorderCell(s.GetSuppCell());
  if (!link) KRO_RIB_RAISE(KRORibBadTopology);
  s.SwitchToComplement(macro, i, link, nullptr, nullptr);
  return true;
}

}  // namespace

bool ConvertToOutNuplet(int end, KROTopRib* ribbon, int32_t position, KRORlmRib* relimitation) {
  CheckStep(end);
  if (!ribbon) KRO_RIB_RAISE(kBadPosition);
  bool twoSupports = ribbon->GetNbNuplets() > 0;
  for (int32_t i = 1; twoSupports && i <= ribbon->GetNbNuplets(); ++i) {
    KROTopRibNuplet* n = ribbon->GetNuplet(i);
    if (n && n->GetDimension() != 2) twoSupports = false;
  }
  if (!twoSupports) return false;
  auto* macro = relimitation ? dynamic_cast<KRORlmMacroTool*>(relimitation->GetMacroTool()) : nullptr;
  if (!macro || (macro->GetSkinToRlm() != 1 && macro->GetSkinToRlm() != 2)) KRO_RIB_RAISE(kBadPosition);
  // The relimitation ribbon takes the converted nuplets as its list: it must
  // be empty before anything is changed.
  if (relimitation->GetNbNuplets() > 0) KRO_RIB_RAISE(KRORibBadTopology);
  const int relimiting = 3 - macro->GetSkinToRlm();
  const int32_t count = ribbon->GetNbNuplets();
  const bool inside = position >= 1 && position <= count;
  KROTopRibNuplet* previous = inside ? ribbon->GetNuplet(position) : nullptr;

  bool switched = false;
  KROListPtrKROTopRibNuplet collected;
  std::vector<std::unique_ptr<KROTopRibNuplet>> made;  // every new nuplet until the end
  KROScopeExit release([&] {
    for (int32_t k = 1; k <= collected.Size(); ++k) delete collected[k];
  });
  int32_t visited = 0;
  for (int32_t k = position + end; k >= 1 && k <= count; k += end) {
    KROTopRibNuplet* n = ribbon->GetNuplet(k);
    if (!n || n->IsInOrTotallyConfused(relimiting, nullptr)) break;
    ++visited;
    std::unique_ptr<KROTopRibSupport> supports[2] = {std::unique_ptr<KROTopRibSupport>(n->GetSupp(1)->Clone()),
                                                     std::unique_ptr<KROTopRibSupport>(n->GetSupp(2)->Clone())};
    bool remembered[2] = {false, false};
    for (int32_t i = 1; i <= 2; ++i) {
      KROTopRibSupport& s = *supports[i - 1];
      if ((s.GetSolType() & KRORibSolOutside) && !s.GetOldSuppCell()) {
        if (!SwitchOutsideSupport(s, i, end, previous, n, macro)) s.SwitchOrientation();
        s.SetSolType(KRORibSolInside);
        remembered[i - 1] = true;
      } else {
        s.SwitchOrientation();
      }
    }
    KROTopRibSupport* raw[2] = {supports[0].get(), supports[1].get()};
    KROTopRibTool* tool = macro->GetTool(raw, 2);
    std::unique_ptr<KROTopRibNuplet> converted(tool->CreateNuplet(raw, 2));
    converted->SetTool(tool);
    converted->DuplicateOutputs(n);
    // How the source's contacts were made goes with its outputs: a copy
    // of a computed step reads its border contacts as computed.
    if (auto* to = dynamic_cast<KROIntRibNuplet*>(converted.get()))
      if (auto* from = dynamic_cast<KROIntRibNuplet*>(n))
        for (int32_t i = 1; i <= 2; ++i) to->SetType(from->GetType(i), i);
    for (int32_t i = 1; i <= 2; ++i) {
      KROTopRibSupport* s = converted->GetSupp(i);
      if (!remembered[i - 1] || !s->GetOldSuppCell()) continue;
      converted->SwitchCuttingOnSupport(i, s->GetComplFace());
      switched = true;
    }
    previous = converted.get();
    if (switched) {
      collected.Append(converted.release());
    } else {
      made.push_back(std::move(converted));
    }
  }
  // Without a switched cutting nothing is handed over: the ribbon keeps its
  // nuplets.
  if (visited == 0 || !switched) return false;
  if (inside)
    ribbon->RemoveFrom(position, end, false);
  else
    ribbon->RemoveAllNuplets();
  release.Dismiss();
  relimitation->SetList(collected, 1, 1, end);
  return true;
}

// ------------------------------------------------ initial nuplets of a relimitation

void SetInitialNupletsStatus(KROListPtrKROTopRibNuplet& list, int side, KRORelimCandidateFaces* candidates,
                             bool restricted) {
  if (side != 1 && side != 2) KRO_RIB_RAISE(KRORibBadIndex);
  for (int32_t i = 1; i <= list.Size(); ++i) {
    KROTopRibNuplet* n = list[i];
    if (!n || (n->GetSolType() & KRORibSolOutside)) continue;
    // Only the relimitation's exit nuplets carry relimitation states.
    KRORlmOutNuplet* out = dynamic_cast<KRORlmOutNuplet*>(static_cast<KROTopRibObject*>(n));
    if (!out || out->GetRlmType() != 2) continue;
    KROTopRibSupport* s = n->GetSupp(3 - side);
    if (!restricted && candidates && candidates->GetNumberOfDifferentRelimFaces(nullptr) > 1) {
      KROComplFace* complement = s->GetComplFace();
      KROFace* initial = complement ? complement->GetInitialFace() : nullptr;
      KROVertex *first = nullptr, *second = nullptr;
      if (initial) candidates->GetFirstExtrapolationVertices(1, initial, first, second);
      if (first && second) {
        const int o = s->GetOrientation();
        if (!((o == 1 && side == 2) || (o == -1 && side == 1))) std::swap(first, second);
        int mode = 0;
        KROVertex* reachedBefore = out->GetExtrapolationVertex(-1, first, mode);
        KROVertex* reachedAfter = out->GetExtrapolationVertex(1, second, mode);
        if (reachedBefore == second && reachedAfter == first) {
          out->SetExtrapolationContactCell(-1, first, 0);
          out->SetExtrapolationContactCell(1, second, 0);
          out->SetRelimState(-1, 1);
          out->SetRelimState(1, 1);
          continue;
        }
      } else if (first || second) {
        // One vertex only: the exit nuplet is left as it is.
        continue;
      }
    }
    out->SetRelimState(-1, 0);
    out->SetRelimState(1, 0);
  }
}

// ------------------------------------------------ bumpers

void GetBumpersOnSides(KROTopRibMacroTool* macro, KROTopRibNuplet* nuplet, int32_t support, KROCell*& kept,
                       KROCell*& other, int* keptSide, int* otherSide) {
  kept = other = nullptr;
  if (!nuplet) KRO_RIB_RAISE(kNotAnEdge);
  KROTopRibSupport* s = nuplet->GetSupp(support);
  KROCell* edge = s->GetSuppCell();
  int orientation = 0;
  KROCell* track = nuplet->GetTrack(support, &orientation);
  if (!edge || edge->GetDimension() != 1 || !track || track->GetDimension() != 1) KRO_RIB_RAISE(kNotAnEdge);
  const int sideToKeep = macro ? macro->GetSideToKeep(support) : 2;
  const int pi = edge->GetGeometryOrientation() * orientation * track->GetGeometryOrientation();
  for (int k = 1; k <= s->GetNumberOfBumpers(); ++k) {
    int g = 0;
    KROCell* bumper = s->GetBumper(k, &g);
    if (!bumper) continue;
    // The bumper's side along the support edge: the edge's side in its
    // boundary (2 when it is not there once).
    const int f = edge->GetMatterSide(bumper);
    if (sideToKeep == pi * f * g) {
      kept = bumper;
      if (keptSide) *keptSide = g;
    } else {
      other = bumper;
      if (otherSide) *otherSide = g;
    }
  }
}

// ------------------------------------------------ initial solutions

bool CheckAndCleanMultipleInits(std::vector<KRORibMultiInitManager*>& managers, bool force) {
  bool all = true;
  for (KRORibMultiInitManager*& m : managers) {
    if (!m) continue;
    if (all) {
      const bool accepted = m->CheckAndCleanInits(force) != 0;
      if (!accepted) all = false;
      if (!accepted && !force) continue;
    } else if (!force) {
      continue;
    }
    delete m;
    m = nullptr;
  }
  return all;
}
