// The initialisation of an edge fillet.
#include "KROFilletEdge.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "FilCstTools.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROBlendParams.h"
#include "KRODomain.h"
#include "KROEdgeRibbon.h"
#include "KROError.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROMathBox.h"
#include "KROPLXOutput.h"
#include "KROPropagationEdge.h"
#include "KROScopeExit.h"
#include "KROSupContact.h"
#include "KROTopOpIntError.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// Levels of faces reached across smooth edges on each side, at most.
constexpr size_t kMaxTangentLevels = 20;

// An error of the geometric kernel or algorithms (not of the topology).
bool IsGeometricFailure(const KROErrorThrow& e) {
  const KROError* error = e.Get();
  if (!error) return false;
  for (const char* kind : {"KROGeoObInError", "KROGeoObIntError", "KROGeoOpIntError", "KROGeoOpInError",
                           "KROGeoOpeInternError", "KROGeoOpeInputError"})
    if (error->IsAKindOf(kind)) return true;
  return false;
}

// A face reached across smooth edges, with the orientation the search is
// given for it (the face's side in the shell multiplies it there).
struct Reached {
  KROCell* face;
  int orientation;
};

void Trace(const char* text) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << text;
}

void Trace(const char* text, long value) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << text << value << "\n";
}

}  // namespace

KROFilletEdge::KROFilletEdge(KROEdgeRibbon* request, KROBody* body, KROPLXJournalList* journal)
    : KRORibInit(journal, body), _request(request) {
  // An empty chain has no shell to tell (Init refuses it).
  if (request && request->GetSA() && request->GetSA()->GetNbEdges() > 0)
    SetSkinMode(request->IsOnSkinSupport() ? 1 : 0);
}

KROFilletEdge::~KROFilletEdge() {
  try {
    CleanUp();
  } catch (const KROErrorThrow&) {
    // A destructor never raises.
  }
  _request = nullptr;
  _initialEdge = nullptr;
}

void KROFilletEdge::DeleteSecondaryRibbons() { _secondary.clear(); }

void KROFilletEdge::CleanUp() {
  DeleteSecondaryRibbons();
  KRORibInit::CleanUp();
}

void KROFilletEdge::Update(KROPLXJournalList* journal) {
  if (_request) _request->Update(journal);
}

void KROFilletEdge::Update(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table) {
  KRORibInit::Update(body, journal, table);
  if (_request) _request->Set(body, journal, table);
}

void KROFilletEdge::UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                                   const KROListPtrKRODomain& otherDomains) {
  if (!_request) return;
  if (bodies.Locate(_request->GetSupportBody())) _request->SetSupportBody(body);
  if (const int32_t i = domains.Locate(_request->GetInitialShell()); i > 0 && i <= otherDomains.Size())
    _request->SetInitialShell(otherDomains[i]);
}

const KROListPtrKROFace& KROFilletEdge::GetBoundingFaces() {
  if (_request && _bounding.Size() == 2) _request->SwapSup(_bounding);
  return _bounding;
}

void KROFilletEdge::SetBoundingFaces(KROFace* first, KROFace* second) {
  _bounding.RemoveAll();
  _bounding.Append(first);
  _bounding.Append(second);
  if (_request) _request->SwapSup(_bounding);
}

int KROFilletEdge::SetLeftAndRightAdjCells(KROCell* first, KROCell* second) {
  int a = 0;
  if (_right.Locate(first) && !_left.Locate(first)) a = 2;
  if (_left.Locate(second) && !_right.Locate(second)) a += 2;
  if (a == 4) return 4;
  KROCell* left = a == 0 ? first : second;
  KROCell* right = a == 0 ? second : first;
  if (!_left.Locate(left)) _left.Append(left);
  if (!_right.Locate(right)) _right.Append(right);
  return a == 0 ? 1 : 2;
}

int KROFilletEdge::IsInitCell(KROCell* cell) {
  if (const int32_t i = _left.Locate(cell)) return i;
  return _right.Locate(cell);
}

// ------------------------------------------------------------ initialisation

void KROFilletEdge::CreateMacroTool(double radius, int o1, int o2) {
  _bodies.RemoveAll();
  _domains.RemoveAll();
  _orientations.RemoveAll();
  for (int i = 0; i < 2; ++i) {
    _bodies.Append(_request->GetSupportBody());
    _domains.Append(_request->GetInitialShell());
  }
  _orientations.Append(o1);
  _orientations.Append(o2);
  auto* macro = new FilCstMacroTool(radius, GetBody(), &_bodies, &_domains, &_orientations, GetRibTopOp());
  macro->SetBlendInit(this);
  SetMacroTool(macro);
}

KROBlendRib* KROFilletEdge::NewRibbon() {
  int32_t type = 0;
  _request->GetPropagationMode(type);
  return new KROBlendRib(static_cast<KROBlendMacroTool*>(GetMacroTool()),
                         static_cast<KROBody::KROPropagationTypePr3>(type), 0);
}

void KROFilletEdge::Init() {
  _orientationTuning = 1;
  if (!_request) KRO_FILLET_RAISE(KROFilletBadTopology);
  KROListPtrKROFilletRadius radii;
  _request->GetRadii(radii);
  if (radii.Size() == 0 || !radii[1]) KRO_FILLET_RAISE(KROFilletBadTopology);
  KROFace *f1 = nullptr, *f2 = nullptr;
  KROEdge* edge = nullptr;
  if (_request->GetSA() && _request->GetSA()->GetNbEdges() > 0 && _request->GetInitialEdges().Size() > 0)
    edge = _request->GetInitEdge(f1, f2);
  if (!edge || !f1 || !f2) KRO_FILLET_RAISE(KROFilletBadTopology);
  const double radius = radii[1]->GetRadius();
  SetBoundingFaces(f1, f2);
  KROFace* first = _bounding[1];
  KROFace* second = _bounding[2];
  if (!_left.Locate(first)) _left.Append(first);
  if (!_right.Locate(second)) _right.Append(second);
  if (KROFilletTracing()) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "KROFilletEdge::Init nouvelle couple des faces \n";
    out << "KROFilletEdge::Init " << first->GetPersistentTag() << "\n";
    out << "KROFilletEdge::Init " << second->GetPersistentTag() << "\n";
  }
  // The supports' orientations: the ball on the concave side of the edge.
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(edge, first, second, sharpness);
  // The framework's search multiplies each by its face's side in the
  // support domain, which then carries the faces' relative orientation:
  // the edge's sides on the two faces tell it only where the domain does
  // not (a face whose surface looks into the solid, as a bottom disc's
  // plane along the axis, runs its loop the other way round and takes the
  // other side in the shell, and the two cancel).
  const int o1 = sharpness.convexity == 1 ? 1 : -1;
  int o2 = o1 * KROTopTools::GetGoodOrientation(first, second, edge);
  if (KRODomain* shell = _request->GetInitialShell()) {
    int16_t s1 = 0, s2 = 0;
    if (shell->Owns(first, &s1) && shell->Owns(second, &s2) && (s1 == 1 || s1 == -1) && (s2 == 1 || s2 == -1))
      o2 *= s1 * s2;
  }
  _orientationTuning = 0;
  CreateMacroTool(radius, o1, o2);
  _initialEdge = edge;
  AddRib(NewRibbon());
  RunInitialisation();
}

bool KROFilletEdge::RunInitialisation() {
  bool done = AdjacentFacesInit();
  if (!done) done = TangentFacesInit();
  if (!done && !_secondary.empty()) {
    // The solutions that matched only through confused steps.
    AddRib(_secondary.front().release());
    _secondary.erase(_secondary.begin());
    done = true;
  }
  DeleteSecondaryRibbons();
  return done;
}

int KROFilletEdge::FindNextInitialEdge(int& counter) {
  (void)counter;
  KROEdge* e0 = _initialEdge;
  if (!_tried.Locate(e0)) _tried.Append(e0);
  KROFace *f1 = nullptr, *f2 = nullptr;
  KROEdge* found = nullptr;
  for (int direction : {1, -1}) {
    KROEdge* at = e0;
    while (!found) {
      KROFace *a = nullptr, *b = nullptr;
      KROEdge* next = _request->GetNextAuthorizedEdge(at, direction, a, b);
      if (!next || next == e0) break;
      if (!_tried.Locate(next)) {
        found = next;
        f1 = a;
        f2 = b;
      }
      at = next;
    }
    if (found) break;
  }
  if (!found) return 1;
  if (!f1 || !f2) KRO_FILLET_RAISE(KROFilletBadTopology);
  SetLeftAndRightAdjCells(_bounding[1], _bounding[2]);
  SetBoundingFaces(f1, f2);
  _initialEdge = found;
  return 0;
}

std::vector<void*> KROFilletEdge::InitialCells() { return {_bounding[1], _bounding[2]}; }

bool KROFilletEdge::AdjacentFacesInit() {
  int counter = 0;
  for (;;) {
    KROBlendRib* ribbon = dynamic_cast<KROBlendRib*>(GetRib(0));
    if (!ribbon) KRO_FILLET_RAISE(KROFilletInternal);
    std::vector<void*> data = InitialCells();
    const KRORawCollint& orientations = GetMacroTool()->GetSupportOrientation();
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* solutions = nullptr;
    KRORawCollint firsts, lasts;
    ribbon->FindInitialNuplet(data, &orientations, count, solutions, firsts, lasts, _orientationTuning != 0,
                              KROTopRib::ArgCells);
    std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(solutions);
      if (KROFilletTracing()) {
      KROPLXOutput::_std_out << "KROFilletEdge::Init Adjacent  \n";
      KROPLXOutput::_std_out << "Edge" << _initialEdge->GetPersistentTag() << "\n";
    }
    double distance = kLargest, second = kLargest;
    std::vector<int32_t> first(static_cast<size_t>(count)), last(static_cast<size_t>(count)),
        chosenFirst(static_cast<size_t>(count)), chosenLast(static_cast<size_t>(count));
    int32_t chosen = -1;
    bool inMatch = false, confusedMatch = false;
    KROListPtrKROEdge edges;
    edges.Append(_initialEdge);
    for (int32_t k = 0; k < count; ++k) {
      const size_t s = static_cast<size_t>(k);
      const int r = RibbonAnalysis(edges, count, solutions[k], 1, solutions[k].Size(), distance, second, first[s],
                                   last[s], chosenFirst[s], chosenLast[s]);
      if (r > 0 && (!inMatch || r == 1)) chosen = k;
      if (r == 1) inMatch = true;
      if (r == 2) confusedMatch = true;
    }
    if (count > 0 && chosen >= 0) {
      if (inMatch || !confusedMatch) {
        SetInitSolution(count, solutions, chosenFirst, chosenLast, chosen, false);
      } else {
        SetInitSolution(count, solutions, chosenFirst, chosenLast, chosen, true);
        chosen = -1;
      }
    } else {
      for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 1; i <= solutions[k].Size(); ++i) delete solutions[k][i];
    }
    if (count > 0 && chosen >= 0) return true;
    ++counter;
    if (FindNextInitialEdge(counter)) return false;
  }
}

bool KROFilletEdge::TangentFacesInit() {
  KROPropagationEdge* chain = _request ? _request->GetSA() : nullptr;
  KRODomain* shell = _request ? _request->GetInitialShell() : nullptr;
  KROBody* body = _request ? _request->GetSupportBody() : nullptr;
  KROBlendRib* ribbon = dynamic_cast<KROBlendRib*>(GetRib(0));
  // Constant fillets only: a chamfer's or a radius law's reach past the
  // edge is not the ball's.
  auto* constant = dynamic_cast<FilCstMacroTool*>(GetMacroTool());
  if (!chain || chain->GetNbEdges() == 0 || !shell || !body || !ribbon || ribbon->GetNbNuplets() > 0 ||
      _bounding.Size() != 2 || !constant || !(constant->GetRadius() > 0))
    return false;
  const double radius = constant->GetRadius();
  // The last pair tried joins the adjacent cells.
  SetLeftAndRightAdjCells(_bounding[1], _bounding[2]);
  const std::vector<void*> initial = InitialCells();
  const size_t n = initial.size();
  const KRORawCollint& given = GetMacroTool()->GetSupportOrientation();
  if (n < 2 || static_cast<size_t>(given.Size()) != n) return false;
  // The rolling faces' positions among the supports: the first and the
  // last (a guide in between stays as it is).
  const size_t at[2] = {0, n - 1};
  auto sideOf = [shell](KROCell* cell) {
    int16_t o = 2;
    return shell->Owns(cell, &o) && (o == 1 || o == -1) ? static_cast<int>(o) : 1;
  };
  // Level 1 of each side: its adjacent cells; each next level the faces
  // across smooth edges of the last one, met on neither side before. The
  // ball's side carries across a smooth edge as the ribbon carries it when
  // its contact passes one.
  std::vector<std::vector<Reached>> levels[2];
  for (int s = 0; s < 2; ++s) {
    const KROListPtrKROCell& cells = s == 0 ? _left : _right;
    levels[s].emplace_back();
    for (int32_t i = 1; i <= cells.Size(); ++i)
      if (cells[i] && cells[i]->GetDimension() == 2)
        levels[s][0].push_back({cells[i], given[static_cast<int32_t>(at[s]) + 1]});
  }
  auto met = [&](KROCell* cell) {
    for (const auto& side : levels)
      for (const std::vector<Reached>& level : side)
        for (const Reached& r : level)
          if (r.face == cell) return true;
    return false;
  };
  bool grown[2] = {true, true};
  while (grown[0] || grown[1]) {
    for (int s = 0; s < 2; ++s) {
      if (!grown[s]) continue;
      std::vector<Reached> next;
      if (levels[s].size() < kMaxTangentLevels) {
        for (const Reached& r : levels[s].back()) {
          KROListPtrKROCell around, across;
          GetAllAdjacentFaces(body, static_cast<KROFace*>(r.face), around, shell, 2, nullptr, &across);
          for (int32_t k = 1; k <= around.Size() && k <= across.Size(); ++k) {
            KROCell* face = around[k];
            if (!face || !across[k] || met(face)) continue;
            bool twice = false;
            for (const Reached& q : next) twice = twice || q.face == face;
            if (twice) continue;
            KROTopSharpness sharpness;
            if (!KROEvalGlobalSharpness(static_cast<KROEdge*>(across[k]), static_cast<KROFace*>(r.face),
                                        static_cast<KROFace*>(face), sharpness, nullptr, shell))
              continue;
            const int turn = sharpness.convexity >= 0 ? 1 : -1;
            next.push_back({face, turn * r.orientation * sideOf(r.face) * sideOf(face)});
          }
        }
      }
      if (next.empty())
        grown[s] = false;
      else
        levels[s].push_back(std::move(next));
    }
  }
  // Faces out of the ball's reach of the chain are left out of the pairs:
  // the accepted contacts lie on a chord of the ball passing within its
  // diameter of an edge, so within twice that of the edge.
  KROListPtrKROEdge edges;
  KROMathBox reach;
  for (int32_t j = 1; j <= chain->GetNbEdges(); ++j)
    if (KROEdge* e = chain->GetEdge(j)) {
      edges.Append(e);
      KROMathBox box;
      e->GetBoundingBox(box);
      reach.AddInside(box);
    }
  reach.Inflate(4 * radius);
  const auto within = [&reach](KROCell* face) {
    KROMathBox box;
    face->GetBoundingBox(box);
    return !box.IsEmpty() && reach.IsIntersecting(box);
  };
  double distance = kLargest, second = kLargest;
  const size_t nl = levels[0].size(), nr = levels[1].size();
  // The pairs of levels by their distance from the edge, the pair of the
  // adjacent cells (already tried) left out.
  for (size_t sum = 1; sum + 2 <= nl + nr; ++sum) {
    for (size_t i = 0; i < nl && i <= sum; ++i) {
      const size_t j = sum - i;
      if (j >= nr || levels[0][i].empty() || levels[1][j].empty()) continue;
      std::vector<void*> data(initial);
      std::vector<std::vector<void*>> alternatives(n);
      std::vector<int> orientations(n);
      std::vector<std::vector<int>> alternativeOrientations(n);
      for (size_t k = 0; k < n; ++k) orientations[k] = given[static_cast<int32_t>(k) + 1];
      const size_t level[2] = {i, j};
      for (int s = 0; s < 2; ++s) {
        data[at[s]] = nullptr;
        for (const Reached& r : levels[s][level[s]]) {
          if (!within(r.face)) continue;
          alternatives[at[s]].push_back(r.face);
          alternativeOrientations[at[s]].push_back(r.orientation);
        }
      }
      if (alternatives[at[0]].empty() || alternatives[at[1]].empty()) continue;
      int32_t count = 0;
      KROListPtrKROTopRibNuplet* solutions = nullptr;
      KRORawCollint firsts, lasts;
      const auto drop = [&] {
        for (int32_t k = 0; k < count; ++k)
          for (int32_t m = 1; m <= solutions[k].Size(); ++m) delete solutions[k][m];
        delete[] solutions;
        solutions = nullptr;
        count = 0;
      };
      try {
        // A failed solve leaves none of the steps it made.
        KROScopeExit dropOnError(KROOnError, drop);
        ribbon->FindInitialNuplet(data, alternatives, orientations, alternativeOrientations, count, solutions, firsts,
                                  lasts, KROTopRib::ArgCells, 0);
      } catch (const KROErrorThrow& e) {
        // A pair farther off is a guess: one whose surfaces cannot carry
        // the ball (an offset past a centre of curvature, a section the
        // solver cannot follow) gives nothing, as a pair with no step does.
        if (!IsGeometricFailure(e)) throw;
        continue;
      }
      std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(solutions);
      Trace("KROFilletEdge::TangentFacesInit left level ", static_cast<long>(i + 1));
      Trace("KROFilletEdge::TangentFacesInit right level ", static_cast<long>(j + 1));
      std::vector<int32_t> first(static_cast<size_t>(count)), last(static_cast<size_t>(count)),
          chosenFirst(static_cast<size_t>(count)), chosenLast(static_cast<size_t>(count));
      int32_t chosen = -1;
      // Only steps inside their faces: the edge matching is asked of every
      // step (as for more than one solution), never taken on trust.
      for (int32_t k = 0; k < count; ++k) {
        const size_t q = static_cast<size_t>(k);
        if (RibbonAnalysis(edges, 2, solutions[k], 1, solutions[k].Size(), distance, second, first[q], last[q],
                           chosenFirst[q], chosenLast[q]) == 1)
          chosen = k;
      }
      // The ball stands at the edge: the edge passes within its diameter
      // of the contacts' chord. A ball on a face smooth with the edge's
      // face but lying away from the edge (another fillet's blend face
      // running on from it) matches the edge only from afar.
      if (chosen >= 0 && distance <= 2 * radius) {
        SetInitSolution(count, solutions, chosenFirst, chosenLast, chosen, false);
        return true;
      }
      for (int32_t k = 0; k < count; ++k)
        for (int32_t m = 1; m <= solutions[k].Size(); ++m) delete solutions[k][m];
    }
  }
  return false;
}

void KROFilletEdge::SetInitSolution(int32_t count, KROListPtrKROTopRibNuplet* solutions,
                                    const std::vector<int32_t>& firsts, const std::vector<int32_t>& lasts,
                                    int32_t chosen, bool secondary) {
  for (int32_t k = 0; k < count; ++k) {
    KROListPtrKROTopRibNuplet& list = solutions[k];
    if (k != chosen) {
      for (int32_t i = 1; i <= list.Size(); ++i) delete list[i];
      list.RemoveAll();
      continue;
    }
    int32_t a = firsts[static_cast<size_t>(k)], b = lasts[static_cast<size_t>(k)];
    // The chosen steps go into the ribbon. When the chain is the one open
    // edge, its ends are the ribbon's: the steps beyond each end, outside
    // the faces, go in too, so that the relimitation's tracks across the
    // end faces are the blend face's own end edges (without them they only
    // repeat them and the sewn shell stays open). Where the end face is
    // oblique to the edge the contacts leave their faces one after the
    // other, and the step between the two exits (one contact still on its
    // face) is not yet beyond: the steps go in up to the first one whose
    // contacts have all left their faces, whose tracks start or end the
    // contacts' tracks (a contact's track runs on across the other's exit).
    KROPropagationEdge* chain = _request ? _request->GetSA() : nullptr;
    const bool singleOpenEdge = chain && chain->GetNbEdges() == 1 && !chain->IsClosed();
    const auto outside = [&](int32_t i) {
      return singleOpenEdge && i >= 1 && i <= list.Size() && list[i] &&
             !(list[i]->GetSolType() & KROBlendNuplet::SolIn);
    };
    const auto allOut = [&](int32_t i) {
      for (int32_t k = 1; k <= list[i]->GetDimension(); ++k)
        if (list[i]->GetSolTypeOnSupport(k) & KROBlendNuplet::SolIn) return false;
      return true;
    };
    int32_t before = 0, after = 0;
    while (outside(a - 1)) {
      --a;
      ++before;
      if (allOut(a)) break;
    }
    while (outside(b + 1)) {
      ++b;
      ++after;
      if (allOut(b)) break;
    }
    KROListPtrKROTopRibNuplet kept;
    for (int32_t i = 1; i <= list.Size(); ++i) {
      if (i >= a && i <= b)
        kept.Append(list[i]);
      else
        delete list[i];
    }
    list.RemoveAll();
    KROBlendRib* ribbon = nullptr;
    if (secondary) {
      _secondary.emplace_back(NewRibbon());
      ribbon = _secondary.back().get();
    } else {
      ribbon = dynamic_cast<KROBlendRib*>(GetRib(0));
      if (!ribbon || ribbon->GetNbNuplets() > 0) {
        ribbon = NewRibbon();
        AddRib(ribbon);
      }
    }
    const int32_t n = kept.Size();
    ribbon->SetList(kept, 1, n, 1);
    LocalConfusionUpdate(ribbon);
    // The ribbon ends at the last of the steps inside that follow its first
    // inside step, or at the last step beyond it kept above.
    int32_t end = ribbon->GetStartOfRib() + before;
    while (end + 1 <= ribbon->GetNbNuplets() && (ribbon->GetNuplet(end + 1)->GetSolType() & KROBlendNuplet::SolIn))
      ++end;
    if (after && end + after == ribbon->GetNbNuplets()) end += after;
    ribbon->SetEndOfRib(end, 1);
    Trace("KROFilletEdge::SetInitSolution start ", ribbon->GetStartOfRib());
    Trace("KROFilletEdge::SetInitSolution end ", ribbon->GetEndOfRib());
    Trace("KROFilletEdge::SetInitSolution nb nuplets", ribbon->GetNbNuplets());
    Trace("KROFilletEdge::SetInitSolution ValidInits = ", chosen);
  }
}

void KROFilletEdge::LocalConfusionUpdate(KROBlendRib* ribbon) {
  if (!ribbon)
    (new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  Trace("KROFilletEdge::LocalConfusionUpdate start ", ribbon->GetStartOfRib());
  Trace("KROFilletEdge::LocalConfusionUpdate end ", ribbon->GetEndOfRib());
  if (ribbon->GetNbNuplets() > 1 && ribbon->GetStartOfRib() && ribbon->GetEndOfRib()) ribbon->UpdateLocation();
}

// ------------------------------------------------------------- matching

std::vector<KROFilletPaquage> KROFilletEdge::SortListOfNuplets(KROListPtrKROTopRibNuplet& candidates, int32_t start,
                                                               int32_t end, int32_t& inCount,
                                                               int32_t& lastInPacket) {
  std::vector<KROFilletPaquage> packets;
  inCount = 0;
  lastInPacket = 0;
  int32_t support = 0;
  bool open = false, anyIn = false, confused = false;
  Trace("KROFilletEdge::SortListOfNuplets liste des nuplets\n");
  for (int32_t i = start; i <= end; ++i) {
    KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(candidates[i]);
    if (!n) continue;
    const int type = n->GetGlobalSolType();
    const bool in = (type & KROBlendNuplet::SolIn) != 0;
    const bool out = (type & KROBlendNuplet::SolOut) != 0;
    if (!open) {
      packets.push_back({});
      KROFilletPaquage& p = packets.back();
      p.first = p.last = i;
      open = true;
      anyIn = false;
      confused = false;
      if (packets.size() == 1) support = 0;
      if (in) {
        p.firstIn = p.lastIn = i;
        ++inCount;
        lastInPacket = static_cast<int32_t>(packets.size());
        anyIn = true;
      } else if (!out) {
        support = n->GetSupportInOrConfused();
        if (support) p.firstConfused = i;
        confused = true;
      }
      continue;
    }
    KROFilletPaquage& p = packets.back();
    if (!anyIn) {
      if (out) {
        p.last = i;
        if (packets.size() > 1 && !confused) packets[packets.size() - 2].last = i;
      } else if (in) {
        p.firstIn = p.lastIn = p.last = i;
        ++inCount;
        lastInPacket = static_cast<int32_t>(packets.size());
        anyIn = true;
      } else {
        p.last = i;
        confused = true;
        const int32_t own = n->GetSupportInOrConfused();
        if (!support) {
          support = own;
          if (own) p.firstConfused = i;
        } else if (own && own != support) {
          p.lastConfused = i;
        }
      }
      continue;
    }
    p.last = i;
    if (out) {
      // Closes the packet and opens the next one here.
      packets.push_back({});
      KROFilletPaquage& q = packets.back();
      q.first = q.last = i;
      anyIn = false;
      confused = false;
    } else if (in) {
      p.lastIn = i;
      ++inCount;
    } else {
      confused = true;
      const int32_t own = n->GetSupportInOrConfused();
      if (support) {
        if (own && own != support) p.lastConfused = i;
      } else {
        support = own;
        if (own) p.firstConfused = i;
      }
    }
  }
  return packets;
}

int KROFilletEdge::RibbonAnalysis(const KROListPtrKROEdge& edges, int32_t count,
                                  KROListPtrKROTopRibNuplet& candidates, int32_t start, int32_t end,
                                  double& distance, double& second, int32_t& first, int32_t& last,
                                  int32_t& firstChosen, int32_t& lastChosen) {
  first = start;
  last = end;
  firstChosen = lastChosen = 0;
  if (edges.Size() == 0 || candidates.Size() == 0 || end < start) return 0;
  Trace("KROFilletEdge::RibbonAnalysis Total des solutions : ", count);
  int32_t inCount = 0, lastInPacket = 0;
  std::vector<KROFilletPaquage> packets = SortListOfNuplets(candidates, start, end, inCount, lastInPacket);
  double B = distance, B2 = second;
  int chosen = 0;
  int result = 0;
  Trace("KRORibInit::RibbonAnalysis liste des paquets\n");
  for (size_t k = 0; k < packets.size(); ++k) {
    const KROFilletPaquage& p = packets[k];
    if (!p.firstIn) continue;
    if (inCount == 1 && static_cast<int32_t>(k + 1) == lastInPacket && count == 1) {
      first = p.first;
      last = p.last;
      firstChosen = p.firstIn;
      lastChosen = p.lastIn;
      chosen = static_cast<int>(k + 1);
      result = 1;
      break;
    }
    for (int32_t i = p.firstIn; i <= p.lastIn; ++i) {
      KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(candidates[i]);
      if (!n || (n->GetGlobalSolType() & KROBlendNuplet::SolOut)) continue;
      for (int32_t e = 1; e <= edges.Size(); ++e) {
        double d = kLargest, d2 = kLargest;
        if (!n->EdgeMatching(edges[e], d, d2)) continue;
        if (d2 < B2) {
          if (d2 < second && !chosen) {
            first = p.first;
            last = p.last;
            firstChosen = lastChosen = i;
            chosen = static_cast<int>(k + 1);
          } else if (d2 < second) {
            last = p.last;
            lastChosen = i;
          }
          B2 = d2;
          result = 1;
        } else {
          if (d < distance && !chosen) {
            first = p.first;
            last = p.last;
            firstChosen = lastChosen = i;
            chosen = static_cast<int>(k + 1);
          } else if (d <= distance) {
            last = p.last;
            lastChosen = i;
          }
          if (d < B) {
            B = d;
            result = 1;
          }
        }
        Trace("Paquet OK \n");
      }
    }
    if (inCount == 1 && chosen) break;
  }
  if (!chosen) {
    Trace("KRORibInit::RibbonAnalysis liste des paquets : 2eme essai\n");
    Trace("KRORibInit::RibbonAnalysis recherche des confusions interessantes\n");
    for (size_t k = 0; k < packets.size() && !chosen; ++k) {
      const KROFilletPaquage& p = packets[k];
      if (!p.firstConfused) continue;
      const int32_t lastConfused = p.lastConfused ? p.lastConfused : p.firstConfused;
      for (int32_t i = p.firstConfused; i <= lastConfused && !chosen; ++i) {
        KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(candidates[i]);
        if (!n) continue;
        for (int32_t e = 1; e <= edges.Size() && !chosen; ++e) {
          if (n->IsIntereferingWith(edges[e])) continue;
          double d = kLargest, d2 = kLargest;
          if (!n->EdgeMatching(edges[e], d, d2)) continue;
          if (d2 < B2 || d < distance) {
            first = p.first;
            last = p.last;
            firstChosen = p.firstConfused;
            lastChosen = lastConfused;
            chosen = static_cast<int>(k + 1);
            result = 2;
          }
        }
      }
    }
  }
  if (result) {
    auto mark = [&](int32_t i) {
      if (KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(candidates[i])) n->SetSpecMatching(B, B2);
    };
    for (int32_t i = firstChosen; i >= 1 && i <= lastChosen; ++i) mark(i);
    for (int32_t i = lastChosen + 1; i <= last; ++i) {
      KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(candidates[i]);
      if (!n || !(n->GetGlobalSolType() & KROBlendNuplet::SolIn)) break;
      mark(i);
    }
    for (int32_t i = firstChosen - 1; i >= first && i >= 1; --i) {
      KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(candidates[i]);
      if (!n || !(n->GetGlobalSolType() & KROBlendNuplet::SolIn)) break;
      mark(i);
    }
  }
  distance = B;
  second = B2;
  return result;
}

bool KROFilletEdge::IsMatching(KROTopRibNuplet* nuplet) {
  if (!_initialEdge || !_request) KRO_FILLET_RAISE(KROFilletInternal);
  KROBlendNuplet* n = dynamic_cast<KROBlendNuplet*>(nuplet);
  if (!n) return false;
  if (n->GetGlobalSolType() & KROBlendNuplet::SolOut) return false;
  auto matches = [&](KROEdge* edge) {
    double d = kLargest, d2 = kLargest;
    return n->EdgeMatching(edge, d, d2);
  };
  if (matches(_initialEdge)) return true;
  KROListPtrKROEdge seen;
  seen.Append(_initialEdge);
  for (int direction : {1, -1}) {
    KROEdge* at = _initialEdge;
    for (;;) {
      KROFace *a = nullptr, *b = nullptr;
      KROEdge* next = _request->GetNextAuthorizedEdge(at, direction, a, b);
      if (!next || seen.Locate(next)) break;
      seen.Append(next);
      if (matches(next)) return true;
      at = next;
    }
  }
  return false;
}

int KROFilletEdge::IsCovered(int32_t end, KROTopRib* ribbon) {
  KROBlendRib* blend = dynamic_cast<KROBlendRib*>(ribbon);
  if (!_request || !blend) return 0;
  KROPropagationEdge* chain = _request->GetSA();
  const int16_t w = blend->GetOriVsSA();
  if (!chain || w == 2 || chain->GetNbEdges() == 0) return 0;
  KRODomain* shell = _request->GetInitialShell();
  if (!shell) return 0;
  // The face pairs of the chain's edges.
  const int n = chain->GetNbEdges();
  std::vector<std::pair<KROCell*, KROCell*>> pairs;
  for (int j = 1; j <= n; ++j) {
    KROListPtrKROCell around;
    KROTopTools::GetBnddFacesOnShell(chain->GetEdge(j), shell, around);
    if (around.Size() != 2) return 0;
    KROTopRibMacroTool* macro = GetMacroTool();
    pairs.emplace_back(macro->GetSupportImage(around[1]), macro->GetSupportImage(around[2]));
  }
  const int c = end * w;
  KROTopRibNuplet* step = blend->GetEndNuplet(end);
  if (!step) return 0;
  auto holds = [&](int j) {
    const auto& [a, b] = pairs[static_cast<size_t>(j - 1)];
    for (int32_t s = 1; s <= step->GetDimension(); ++s) {
      KROCell* cell = step->GetSupp(s)->GetSuppCell();
      if (cell && cell->GetDimension() == 2 && cell != a && cell != b) return false;
    }
    return true;
  };
  const int from = c == -1 ? 1 : n, to = c == -1 ? n : 1, stride = c == -1 ? 1 : -1;
  int found = 0;
  for (int j = from;; j += stride) {
    if (holds(j)) {
      found = j;
      break;
    }
    if (j == to) break;
  }
  if (!found) return 0;
  if (found == from) return 4;
  // The guide supports' contacts at that end must not leave the chain
  // before the pair found.
  KROVertex* v = c == -1 ? chain->GetStartVertex() : chain->GetEndVertex();
  const auto& [a, b] = pairs[static_cast<size_t>(from - 1)];
  KROListPtrKROCell atVertex;
  if (v) {
    KROTopTools::GetBnddEdgesOnFace(v, static_cast<KROFace*>(a), atVertex);
    KROTopTools::GetBnddEdgesOnFace(v, static_cast<KROFace*>(b), atVertex);
  }
  KROEdge* e = static_cast<KROEdge*>(GetMacroTool()->GetSupportImage(static_cast<KROCell*>(chain->GetEdge(found))));
  KROBlendMacroTool* macro = static_cast<KROBlendMacroTool*>(GetMacroTool());
  for (int g = 1; g <= macro->GetNbGuideSupp(); ++g) {
    const int pos = macro->GetPosGuide(g);
    for (int32_t k = blend->GetEndNupletIndex(end); k >= blend->GetStartOfRib() && k <= blend->GetEndOfRib();
         k -= end) {
      KROTopRibNuplet* m = blend->GetNuplet(k);
      if (!(m->GetSupp(pos)->GetSolType() & KROBlendNuplet::SolIn)) continue;
      KROSupContact contact;
      m->GetSupContact(end, 0, pos, contact);
      KROCell* track = contact.GetTrackCell();
      if (track && track->GetDimension() == 2 && track != a && track != b) break;
      KROCell* link = contact.GetLinkCell();
      if (link && link->GetDimension() == 1 && link != e && atVertex.Locate(link)) return 0;
      if (link && link->GetDimension() == 0 && link != v) {
        for (int32_t i = 1; i <= atVertex.Size(); ++i)
          if (atVertex[i] != e && link->IsOnBorder(atVertex[i])) return 0;
      }
    }
  }
  return 8;
}
