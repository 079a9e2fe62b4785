// The fillet and chamfer driver.
#include "KROMultiRibbonFillet.h"

#include <algorithm>
#include <utility>

#include "KROBlendTopOp.h"
#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KROChamfer.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROEnvironment.h"
#include "KROError.h"
#include "KROExtendedSuperEdge.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROKindCast.h"
#include "KROFilletEdge.h"
#include "KROFilletFaceFace.h"
#include "KROTopClassifierScope.h"
#include "KROTopTools.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalFilter.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPropagationEdge.h"
#include "KRORibTopoCleanUp.h"
#include "KRORibInit.h"
#include "KRORibbonsReorder.h"
#include "KROVariableFillet.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROTopOpIntError.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// Error number raised by GetInitSpecificationsToBePerformed when a wire of ribbons is refused and
// one of its candidates is a variable ribbon. Without a variable candidate, a refused wire falls
// back to a group holding just its first request.
constexpr unsigned int kVariableSelection = 52;

// The first radius specification's location edge, null when none.
KROEdge* LocationEdge(KROEdgeRibbon* ribbon) {
  if (!ribbon) return nullptr;
  KROListPtrKROFilletRadius radii;
  ribbon->GetRadii(radii);
  if (radii.Size() == 0 || !radii[1]) return nullptr;
  // The location need not be an edge. The cast then gives null, Sort finds no two bounding faces
  // for it, and the request is refused there instead of running on a wrong edge.
  return dynamic_cast<KROEdge*>(radii[1]->GetLocation());
}

// Gives 0.0 for a null ribbon or one without a first specification. Sort compares this value
// exactly to tell a repeated request from a conflicting one. KRO lists count from 1, hence
// radii[1].
double FirstRadius(KROEdgeRibbon* ribbon) {
  KROListPtrKROFilletRadius radii;
  if (ribbon) ribbon->GetRadii(radii);
  return radii.Size() > 0 && radii[1] ? radii[1]->GetRadius() : 0.0;
}

int32_t PropagationMode(KROEdgeRibbon* ribbon) {
  int32_t type = 0;
  if (ribbon) ribbon->GetPropagationMode(type);
  return type;
}

// The free vertex at the end of a ribbon placed last in a wire, and at the
// start of one placed first.
KROVertex* LastFree(KROEdgeRibbon* r) { return r->IsInversed() ? r->GetEndVertex() : r->GetStartVertex(); }
// A ribbon that is not inversed is walked from its end vertex to its start vertex. With A before B
// in a wire, both not inversed, the end vertex of B is the start vertex of A. Inversion swaps the
// two roles, so these helpers must be asked again after SetInversion.
KROVertex* FirstFree(KROEdgeRibbon* r) { return r->IsInversed() ? r->GetStartVertex() : r->GetEndVertex(); }

}  // namespace

// Operators and initialisations report into _work, which exists just when the caller gave a
// journal. Keep copies it to the caller's journal once the run has succeeded. Without it no
// generated faces are collected, because they are read back from its reports.
KROMultiRibbonFillet::KROMultiRibbonFillet(KROBody* input, KROBody* result, KROPLXJournalList* journal)
    : _journal(journal),
      _work(journal ? std::make_unique<KROPLXJournalList>() : nullptr),
      _result(result),
      _groupByWire(KROGetEnv("TORVALE") != nullptr) {
  // The input body takes position 1 of the list, and the lazy appends and Sort read position 1 as
  // the support body.
  if (input) _supportBodies.Append(input);
}

// With no input body the support list starts empty and is filled by the append calls, the first
// body added becoming the support.
KROMultiRibbonFillet::KROMultiRibbonFillet(KROBody* result, KROPLXJournalList* journal)
    : KROMultiRibbonFillet(nullptr, result, journal) {}

KROMultiRibbonFillet::~KROMultiRibbonFillet() {
  // The operators first: they point at the initialisations.
  _edgeOperators.clear();
  _faceFaceOperators.clear();
  _inits.clear();
  // The initialisations were built on plain pointers to these ribbons, so the ribbons go after
  // them.
  _lazyRibbons.clear();
}

void KROMultiRibbonFillet::AddSupportBody(KROBody* body) {
  // Locate gives a position counted from 1, or 0 when the body is absent. Null bodies and repeats
  // are ignored, so the order of first arrival is kept.
  if (body && _supportBodies.Locate(body) == 0) _supportBodies.Append(body);
}

// --------------------------------------------------------------- the appends

void KROMultiRibbonFillet::AppendEdgeFillet(KROEdgeRibbon* ribbon, KROBlendParams* params) {
  AppendEdgeRequest(ribbon, params, false);
}

void KROMultiRibbonFillet::AppendChamfer(KROChamferRibbon* ribbon, KROBlendParams* params) {
  AppendEdgeRequest(ribbon, params, true);
  // One chamfer turns off the grouping by wire for the whole driver, fillet requests appended
  // before it included.
  _groupByWire = false;
}

// Common path of fillets and chamfers: check the request, try to merge it into a recorded one, and
// otherwise build the initialisation that fits its kind. The ribbon is not owned here. The
// initialisation works on the caller's object, which must therefore last until the run is over.
void KROMultiRibbonFillet::AppendEdgeRequest(KROEdgeRibbon* ribbon, KROBlendParams* params, bool chamfer) {
  // Everything is checked before anything is recorded: a refused request
  // leaves the driver as it was.
  if (!ribbon || !ribbon->GetSA() || ribbon->GetSA()->GetNbEdges() == 0) KRO_FILLET_RAISE(KROFilletBadInput);
  // A variable fillet's request is a fillet request of this module (its
  // radius law and clean edges are the fillet request's).
  if (!chamfer && ribbon->IsVariable() && !dynamic_cast<KROEdgeFilletRibbon*>(ribbon))
    KRO_FILLET_RAISE(KROFilletBadInput);
  if (params) {
    // Option 1 holds for the driver as a whole. Value 2 can be introduced just by the first
    // request, and value 1 is refused once 2 is in force. So 2 followed by 2 passes, while 2
    // followed by 1, or 1 followed by 2, is refused. The face appends apply the same test.
    const int32_t mode = params->GetOption(1);
    if (mode == 2 && !_inits.empty() && !_segmented) KRO_FILLET_RAISE(KROFilletBadInput);
    if (mode == 1 && _segmented) KRO_FILLET_RAISE(KROFilletBadInput);
  }
  // A merge refused (the same edge with another radius) raises before it
  // changes anything.
  bool merged = false;
  // The search stops at the first recorded request that accepts the ribbon. A merged request gets
  // no initialisation of its own, so the number of entries in _inits stays as it was.
  for (size_t k = 0; k < _inits.size() && !merged; ++k) merged = CompareAndModify(_inits[k].get(), ribbon);
  if (!chamfer) AddSupportBody(ribbon->GetSupportBody());
  if (merged) return;
  std::unique_ptr<KRORibInit> init;
  if (chamfer) {
    // The downcast holds because AppendChamfer, which takes a KROChamferRibbon, is the caller that
    // passes true.
    init = std::make_unique<KROChamfer>(static_cast<KROChamferRibbon*>(ribbon), _result, _work.get());
    AddSupportBody(ribbon->GetSupportBody());
  } else if (ribbon->IsVariable()) {
    // The dynamic_cast test at the top has already refused a variable ribbon of another class, so
    // this static_cast holds.
    init = std::make_unique<KROVariableFillet>(static_cast<KROEdgeFilletRibbon*>(ribbon), _result, _work.get());
  } else {
    init = std::make_unique<KROFilletEdge>(ribbon, _result, _work.get());
  }
  if (params) {
    init->SetSkinOptions(*params);
    // An empty _inits marks the first request, so this test has to come before the push_back
    // below.
    if (params->GetOption(1) == 2 && _inits.empty()) _segmented = true;
  }
  _inits.push_back(std::move(init));
}

void KROMultiRibbonFillet::AppendTritgFillet(const KROFilletTritg::FaceSet& left, const KROFilletTritg::FaceSet& guide,
                                             const KROFilletTritg::FaceSet& right, KROBlendParams* params,
                                             const KRORawCollint* orientations, int32_t propagation) {
  // Checked before anything is recorded: the k-th set's body is a support
  // body already or joins a list of k - 1 bodies.
  const KROFilletTritg::FaceSet* sets[3] = {&left, &guide, &right};
  // The checks work on a copy of the list. A refusal at the second or third set, after earlier
  // bodies were appended, then leaves _supportBodies untouched.
  KROListPtrKROBody bodies = _supportBodies;
  for (int k = 0; k < 3; ++k) {
    if (!sets[k]->domain || !sets[k]->body) KRO_FILLET_RAISE(KROFilletBadInput);
    if (bodies.Locate(sets[k]->body)) continue;
    // From an empty list, the bodies A, A, A pass, and so do A, B, C. With A, A, B the third set
    // finds B absent from a list of one body where two are needed, and the request is refused.
    if (bodies.Size() != k) KRO_FILLET_RAISE(KROFilletBadInput);
    bodies.Append(sets[k]->body);
  }
  if (params) {
    const int32_t mode = params->GetOption(1);
    if (mode == 2 && !_inits.empty() && !_segmented) KRO_FILLET_RAISE(KROFilletBadInput);
    if (mode == 1 && _segmented) KRO_FILLET_RAISE(KROFilletBadInput);
  }
  auto init = std::make_unique<KROFilletTritg>(_result, left, guide, right, _work.get(), orientations,
                                               static_cast<KROBody::KROPropagationTypePr3>(propagation));
  // Recorded after the initialisation is built, so an error raised by its constructor leaves the
  // list of support bodies as it was.
  _supportBodies = bodies;
  if (params) {
    init->SetSkinOptions(*params);
    if (params->GetOption(1) == 2 && _inits.empty()) _segmented = true;
  }
  _inits.push_back(std::move(init));
}

void KROMultiRibbonFillet::AppendTritgFillet(KROBody* body, const KROListPtrKROFace& left,
                                             const KROListPtrKROFace& guide, const KROListPtrKROFace& right,
                                             int32_t propagation, KROBlendParams* params) {
  const KROListPtrKROFace* lists[3] = {&left, &guide, &right};
  KROFilletTritg::FaceSet sets[3];
  for (int k = 0; k < 3; ++k) {
    sets[k].body = body;
    sets[k].faces = *lists[k];
    // The shell is looked up from the first face of the list. A set that ends up with a null shell
    // is refused by the other overload, which does the checks and the recording.
    if (lists[k]->Size() > 0 && (*lists[k])[1]) sets[k].domain = KROTopTools::GetShell(body, (*lists[k])[1]);
  }
  AppendTritgFillet(sets[0], sets[1], sets[2], params, nullptr, propagation);
}

// Returns true when the ribbon is absorbed by the recorded request. The ribbon that contains the
// other survives, and the survivor takes over the initial edges it does not have yet. When neither
// contains the other, nothing changes and the caller records a new request.
bool KROMultiRibbonFillet::CompareAndModify(KRORibInit* init, KROEdgeRibbon* ribbon) {
  KROEdgeRibbon* mine = init->GetRibbon();
  // Face requests carry no ribbon, so nothing merges into them.
  if (!mine) return false;
  KROEdgeRibbon *survivor = nullptr, *other = nullptr;
  if (mine->Contains(ribbon)) {
    survivor = mine;
    other = ribbon;
  } else if (ribbon->Contains(mine)) {
    // The new ribbon is the larger one and replaces the recorded ribbon inside the same
    // initialisation. The request keeps its place in _inits.
    init->SetRibbon(ribbon);
    survivor = ribbon;
    other = mine;
  } else {
    return false;
  }
  // The same ribbon object appended twice counts as merged, with nothing to copy. Going on would
  // have the list read and extended on one and the same ribbon.
  if (survivor == other) return true;
  // The initial edges matter later: UpdateOperateur takes a ribbon without them as absorbed by
  // earlier ribbons and does not run its operator.
  const KROListPtrKROEdge& initial = other->GetInitialEdges();
  for (int32_t k = 1; k <= initial.Size(); ++k)
    if (initial[k] && survivor->GetInitialEdges().Locate(initial[k]) == 0) survivor->AddInitialEdge(initial[k]);
  // A variable survivor also takes over the radius specifications of the other ribbon. A constant
  // one keeps its own.
  if (survivor->IsVariable()) {
    KROListPtrKROFilletRadius radii;
    other->GetRadii(radii);
    for (int32_t k = 1; k <= radii.Size(); ++k)
      if (radii[k]) survivor->AddSpec(radii[k]);
  }
  return true;
}

void KROMultiRibbonFillet::AppendEdgeFilletLazy(double radius, KROEdge* edge, int32_t propagationType) {
  KROBody* support = _supportBodies.Size() > 0 ? _supportBodies[1] : nullptr;
  auto ribbon = std::make_unique<KROEdgeFilletRibbon>(radius, edge, support, _result, propagationType, nullptr);
  AppendEdgeFillet(ribbon.get(), nullptr);
  // Kept even when the request was merged, because CompareAndModify may have made this very ribbon
  // the one the initialisation holds. If the append raises, the local pointer frees the ribbon and
  // the driver keeps no trace of it.
  _lazyRibbons.push_back(std::move(ribbon));
}

void KROMultiRibbonFillet::AppendEdgeFilletLazy(const std::vector<double>& radii, const KROListPtrKROEdge& edges,
                                                int32_t propagationType) {
  // The shorter of the two lists decides. Surplus radii or edges are ignored, and an empty list
  // appends nothing.
  const int32_t n = std::min(static_cast<int32_t>(radii.size()), edges.Size());
  KROBody* support = _supportBodies.Size() > 0 ? _supportBodies[1] : nullptr;
  std::unique_ptr<KROEdgeFilletRibbon> current;
  for (int32_t i = 1; i <= n; ++i) {
    const double radius = radii[static_cast<size_t>(i - 1)];
    // Successive edges go into the current ribbon as long as it accepts them. On a refusal the
    // ribbon is appended and a new one starts at the refused edge. With three edges of which
    // AddSpec refuses the third, the first ribbon holds edges 1 and 2, and the second holds edge
    // 3.
    if (current && current->AddSpec(radius, edges[i])) continue;
    if (current) {
      AppendEdgeFillet(current.get(), nullptr);
      _lazyRibbons.push_back(std::move(current));
    }
    current = std::make_unique<KROEdgeFilletRibbon>(radius, edges[i], support, _result, propagationType, nullptr);
  }
  // The loop appends a ribbon when the next one begins, so the last one is still waiting here.
  if (current) {
    AppendEdgeFillet(current.get(), nullptr);
    _lazyRibbons.push_back(std::move(current));
  }
}

void KROMultiRibbonFillet::AppendFaceFaceFillet(double radius, KROBody* leftBody, KRODomain* leftShell,
                                                const KROListPtrKROFace& left, KROBody* rightBody,
                                                KRODomain* rightShell, const KROListPtrKROFace& right,
                                                KROBlendParams* params, const KRORawCollint* orientations,
                                                KROBody::KROPropagationTypePr3 propagation) {
  // Everything is checked before anything is recorded.
  if (!leftBody || !rightBody || !leftShell || !rightShell) KRO_FILLET_RAISE(KROFilletBadInput);
  // An empty right set stands for every face of its shell, which must then
  // not be the left one.
  if (right.Size() == 0 && rightShell == leftShell) KRO_FILLET_RAISE(KROFilletBadInput);
  KROListPtrKROBody bodies(_supportBodies);
  for (KROBody* body : {leftBody, rightBody}) {
    if (bodies.Locate(body)) continue;
    // A new left body is accepted just when the list is empty, a new right body when it holds at
    // most one. From an empty list, left A and right B give {A, B}. With {A} recorded, a request
    // with left B and right A is refused, since B would come second.
    if (bodies.Size() > (body == leftBody ? 0 : 1)) KRO_FILLET_RAISE(KROFilletBadInput);
    bodies.Append(body);
  }
  if (params) {
    const int32_t mode = params->GetOption(1);
    if (mode == 2 && !_inits.empty() && !_segmented) KRO_FILLET_RAISE(KROFilletBadInput);
    if (mode == 1 && _segmented) KRO_FILLET_RAISE(KROFilletBadInput);
  }
  auto init = std::make_unique<KROFilletFaceFace>(radius, _result, leftBody, leftShell, &left, rightBody, rightShell,
                                                  &right, _work.get(), orientations, propagation);
  if (params) {
    init->SetSkinOptions(*params);
    if (params->GetOption(1) == 2 && _inits.empty()) _segmented = true;
  }
  // The checked copy replaces the list now that the initialisation has been built without an
  // error.
  _supportBodies.RemoveAll();
  _supportBodies.Append(bodies);
  _inits.push_back(std::move(init));
}

void KROMultiRibbonFillet::AppendFaceFaceFillet(double radius, KROBody* leftBody, const KROListPtrKROFace& left,
                                                KROBody* rightBody, const KROListPtrKROFace& right,
                                                const KRORawCollint* orientations,
                                                KROBody::KROPropagationTypePr3 propagation) {
  // The shells are found from the first face of each list, so an empty right list cannot stand for
  // a whole shell here as it can in the overload that receives the shells.
  if (left.Size() == 0 || right.Size() == 0 || !left[1] || !right[1]) KRO_FILLET_RAISE(KROFilletBadInput);
  AppendFaceFaceFillet(radius, leftBody, KROTopTools::GetShell(leftBody, left[1]), left, rightBody,
                       KROTopTools::GetShell(rightBody, right[1]), right, nullptr, orientations, propagation);
}

// ------------------------------------------------------------------ the sort

void KROMultiRibbonFillet::Sort(std::vector<KRORibInit*>& edgeInits, std::vector<KRORibInit*>& otherInits) {
  // Splits the requests into those with a ribbon and those without, keeps one record per location
  // edge, puts the ribbons in the order given by KRORibbonsReorder, and notes which ribbons stop
  // on which. The results of an earlier call are cleared first, because _records and _relations
  // are filled by appending.
  edgeInits.clear();
  otherInits.clear();
  _records.clear();
  _relations.clear();
  KROBody* support = _supportBodies.Size() > 0 ? _supportBodies[1] : _result;
  bool conflict = false;
  std::vector<KRORibInit*> dropped;
  for (const std::unique_ptr<KRORibInit>& owned : _inits) {
    KRORibInit* init = owned.get();
    KROEdgeRibbon* ribbon = init->GetRibbon();
    if (!ribbon) {
      otherInits.push_back(init);
      continue;
    }
    edgeInits.push_back(init);
    KROEdge* edge = LocationEdge(ribbon);
    KROListPtrKROCell faces;
    if (edge && support) edge->GetBnddFaces(support, faces);
    // A null edge or support body leaves the list empty and is refused here too. Past this test
    // both faces can be read without further checks.
    if (faces.Size() != 2) {
      // Refused rather than left without its fillet.
      if (KROFilletTracing())
        KROPLXOutput::_std_out << "Edge " << (edge ? edge->GetPersistentTag() : 0)
                               << " rejetee car elle ne borde pas deux faces\n";
      CleanUpAttributes();
      KRO_FILLET_RAISE(KROFilletBadInput);
    }
    auto* f1 = static_cast<KROFace*>(faces[1]);
    auto* f2 = static_cast<KROFace*>(faces[2]);
    const double radius = FirstRadius(ribbon);
    const int32_t propagation = PropagationMode(ribbon);
    // Requests are matched on their location edge. The first request for an edge makes the record,
    // and later ones for that edge are only compared with it.
    auto at = std::find_if(_records.begin(), _records.end(), [&](const EdgeRecord& r) { return r.edge == edge; });
    if (at == _records.end()) {
      EdgeRecord record;
      record.edge = edge;
      record.faces[0] = f1;
      record.faces[1] = f2;
      record.radius = radius;
      record.propagation = propagation;
      record.init = init;
      _records.push_back(record);
    } else if (at->faces[0] == f1 && at->faces[1] == f2 && at->radius == radius && at->propagation == propagation) {
      // A repeat of the recorded request runs once. Radius 2 given twice on an edge drops the
      // second request, whereas 2 and then 3 is a conflict and the run is refused after the loop.
      // The two faces must also come in the same order.
      dropped.push_back(init);
    } else {
      conflict = true;
    }
  }
  if (conflict) {
    CleanUpAttributes();
    KRO_FILLET_RAISE(KROFilletBadInput);
  }
  // Dropped requests leave the list to be run but stay owned by _inits. The search succeeds for
  // each of them, since they were added to edgeInits before being compared.
  for (KRORibInit* init : dropped) edgeInits.erase(std::find(edgeInits.begin(), edgeInits.end(), init));
  // One ribbon has no order and no neighbours. It gets a relation with its default values, so that
  // RecordOf still finds it when its blend faces are collected.
  if (edgeInits.size() < 2) {
    for (KRORibInit* init : edgeInits) {
      Relation relation;
      relation.init = init;
      _relations.push_back(std::move(relation));
    }
    return;
  }
  KROListPtrKROEdgeRibbon ribbons;
  // Entry i of this list is edgeInits[i - 1], and positions[i] will be the place of that ribbon in
  // the ordered list. The code below depends on this match.
  for (KRORibInit* init : edgeInits) ribbons.Append(init->GetRibbon());
  KROPLXOutput& out = KROPLXOutput::_std_out;
  const bool tracing = KROFilletTracing();
  if (tracing) {
    out << "\n Liste des rayons des aretes selectionnee\n";
    for (int32_t i = 1; i <= ribbons.Size(); ++i) {
      if (ribbons[i])
        out << FirstRadius(ribbons[i]) << " , ";
      else
        out << " FF , ";
    }
    out << "\n Liste des aretes selectionnees\n";
    for (int32_t i = 1; i <= ribbons.Size(); ++i) {
      KROEdge* e = ribbons[i] && ribbons[i]->GetInitialEdges().Size() > 0 ? ribbons[i]->GetInitialEdges()[1] : nullptr;
      out << (e ? e->GetPersistentTag() : 0) << " , ";
    }
    out << "\n";
  }
  KRORibbonsReorder reorder(support, 0);
  std::vector<KROExtendedSuperEdge*> ordered;
  KRORawCollint positions;
  reorder.Run(ribbons, ordered, positions);
  if (tracing) {
    out << "\n Contenue des Indices\n";
    for (int32_t i = 1; i <= positions.Size(); ++i) out << positions[i] << " , ";
    out << "\n Nouvel ordre \n";
    for (int32_t p = 1; p <= positions.Size(); ++p)
      for (int32_t i = 1; i <= positions.Size(); ++i)
        if (positions[i] == p) out << i << " , ";
    out << "\n";
  }
  // The ribbon (index into edgeInits) holding each position.
  auto ribbonAt = [&](int32_t p) -> int32_t {
    for (int32_t i = 1; i <= positions.Size(); ++i)
      if (positions[i] == p) return i;
    return 0;
  };
  auto recordOf = [&](KRORibInit* init) {
    return std::find_if(_records.begin(), _records.end(), [&](const EdgeRecord& r) { return r.init == init; });
  };
  std::vector<EdgeRecord> sorted;
  // Walks the new order place by place. With positions 2, 3, 1, place 1 is held by ribbon 3, place
  // 2 by ribbon 1 and place 3 by ribbon 2, so the records come out as 3, 1, 2.
  for (int32_t p = 1; p <= static_cast<int32_t>(_records.size()); ++p) {
    const int32_t i = ribbonAt(p);
    if (i == 0) continue;
    auto at = recordOf(edgeInits[static_cast<size_t>(i - 1)]);
    if (at == _records.end()) continue;
    if (std::none_of(sorted.begin(), sorted.end(), [&](const EdgeRecord& r) { return r.edge == at->edge; }))
      sorted.push_back(*at);
  }
  // Records that the walk above did not reach are put at the end, so that no request is lost when
  // a place is not found.
  for (const EdgeRecord& r : _records)
    if (std::none_of(sorted.begin(), sorted.end(), [&](const EdgeRecord& s) { return s.edge == r.edge; }))
      sorted.push_back(r);
  _records = sorted;
  std::vector<KRORibInit*> sortedInits;
  for (const EdgeRecord& r : _records) sortedInits.push_back(r.init);
  // The records, their super edges and the super edges they stop on.
  std::vector<int32_t> positionOfRecord(_records.size(), 0);
  for (size_t k = 0; k < _records.size(); ++k) {
    Relation relation;
    relation.init = _records[k].init;
    auto inInits = std::find(edgeInits.begin(), edgeInits.end(), relation.init);
    // edgeInits still has the order that was handed to the reorder, which is how positions is
    // indexed. This is why the sorted list replaces it only at the end of the method.
    const int32_t p = positions[static_cast<int32_t>(inInits - edgeInits.begin()) + 1];
    positionOfRecord[k] = p;
    // A place outside the ordered list leaves the relation with its defaults. Places count from 1
    // and the vector from 0, hence p - 1.
    if (p >= 1 && p <= static_cast<int32_t>(ordered.size())) {
      relation.null = ordered[static_cast<size_t>(p - 1)]->IsNull();
      relation.wireId = ordered[static_cast<size_t>(p - 1)]->getID();
    }
    _relations.push_back(std::move(relation));
  }
  auto recordAtPosition = [&](int32_t u) -> int32_t {
    // Returns the record number counted from 1, leaving 0 free to mean that no record has this
    // position. The related lists hold these numbers, and UpdateOperateur subtracts 1 again.
    for (size_t k = 0; k < positionOfRecord.size(); ++k)
      if (positionOfRecord[k] == u) return static_cast<int32_t>(k) + 1;
    return 0;
  };
  for (size_t k = 0; k < _relations.size(); ++k) {
    const int32_t p = positionOfRecord[k];
    if (p < 1 || p > static_cast<int32_t>(ordered.size())) continue;
    KROExtendedSuperEdge* x = ordered[static_cast<size_t>(p - 1)];
    if (!x->isStop(1) && !x->isStop(2)) continue;
    for (KROExtendedSuperEdge* y : x->getListOfSAStopping()) {
      auto found = std::find(ordered.begin(), ordered.end(), y);
      if (found == ordered.end()) continue;
      const int32_t u = static_cast<int32_t>(found - ordered.begin()) + 1;
      const int32_t r = recordAtPosition(u);
      if (r == 0) continue;
      auto& mine = _relations[k].related;
      if (std::find(mine.begin(), mine.end(), r) == mine.end()) mine.push_back(r);
      // The other ribbon runs later, so it must know this one as well: by its turn the faces of
      // this one exist and can stop it. If record 1 stops on record 3, then 3 is noted in 1 and 1
      // is noted in 3. When u is less than p, the other has come first and the entry above is
      // enough.
      if (u > p) {
        auto& theirs = _relations[static_cast<size_t>(r - 1)].related;
        const int32_t self = static_cast<int32_t>(k) + 1;
        if (std::find(theirs.begin(), theirs.end(), self) == theirs.end()) theirs.push_back(self);
      }
    }
  }
  edgeInits = sortedInits;
  if (tracing) {
    out << "Apres tri des aretes, la liste vaut: ";
    for (const EdgeRecord& r : _records) out << r.edge->GetPersistentTag() << " ";
    out << "\n";
  }
}

// True when two of the given chains share a vertex. Vertices are compared by pointer, so chains
// that touch in space without sharing the vertex object do not meet.
bool KROMultiRibbonFillet::ChainsMeet(const std::vector<KRORibInit*>& inits) {
  std::vector<std::vector<KROVertex*>> ends;
  for (KRORibInit* init : inits) {
    // The entry is added before the tests, so an initialisation without a ribbon contributes an
    // empty set that meets nothing.
    ends.emplace_back();
    KROEdgeRibbon* ribbon = init->GetRibbon();
    if (!ribbon || !ribbon->GetSA()) continue;
    const KROListPtrKROEdge& chain = ribbon->GetMacroEdge();
    for (int32_t k = 1; k <= chain.Size(); ++k) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      if (chain[k]) chain[k]->GetVertices(&v0, &v1);
      for (KROVertex* v : {v0, v1})
        if (v && std::find(ends.back().begin(), ends.back().end(), v) == ends.back().end()) ends.back().push_back(v);
    }
  }
  for (size_t i = 0; i < ends.size(); ++i)
    for (size_t j = i + 1; j < ends.size(); ++j)
      for (KROVertex* v : ends[i])
        if (std::find(ends[j].begin(), ends[j].end(), v) != ends[j].end()) return true;
  return false;
}

namespace {

// The chain's edges that the vertex bounds.
std::vector<KROEdge*> ChainEdgesAt(KRORibInit* init, KROVertex* v) {
  std::vector<KROEdge*> at;
  KROEdgeRibbon* ribbon = init->GetRibbon();
  if (!ribbon) return at;
  const KROListPtrKROEdge& chain = ribbon->GetMacroEdge();
  for (int32_t k = 1; k <= chain.Size(); ++k) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    if (chain[k]) chain[k]->GetVertices(&v0, &v1);
    // A null vertex matches nothing, which lets callers pass both vertices of an edge unchecked. A
    // vertex inside the chain gives the two edges on either side, and a free end gives one.
    if (v && (v0 == v || v1 == v)) at.push_back(chain[k]);
  }
  return at;
}

// The convexity (+1, -1) of the edge between its two faces in the shell
// holding the face, or 0 when it is not one of them along the whole edge.
int ConvexityIn(KROEdge* edge, KROBody* body, KROFace* face) {
  // Zero stands for undecided: no shell, not two faces in it, or a sharpness other than 1. A
  // product with zero is not -1, so an undecided edge makes ConvexityChangesWhereMeeting answer
  // false.
  KRODomain* shell = body && face ? KROTopTools::GetShell(body, face) : nullptr;
  if (!shell) return 0;
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(edge, shell, faces);
  if (faces.Size() != 2) return 0;
  KROTopSharpness s;
  if (!KROEvalGlobalSharpness(edge, static_cast<KROFace*>(faces[1]), static_cast<KROFace*>(faces[2]), s, nullptr,
                              shell) ||
      s.sharpness != 1)
    return 0;
  return s.convexity;
}

}  // namespace

// True when the chains share a vertex and, at the vertices they share, each edge of one has the
// opposite convexity to each edge of the other. It reads _records, so Sort must have run before.
bool KROMultiRibbonFillet::ConvexityChangesWhereMeeting(KRORibInit* first, KRORibInit* second) const {
  auto record = [&](KRORibInit* init) -> const EdgeRecord* {
    for (const EdgeRecord& r : _records)
      if (r.init == init) return &r;
    return nullptr;
  };
  const EdgeRecord* a = record(first);
  const EdgeRecord* b = record(second);
  if (!a || !b || !a->faces[0] || !b->faces[0] || !first->GetRibbon() || !second->GetRibbon()) return false;
  KROBody* body = _supportBodies.Size() > 0 ? _supportBodies[1] : _result;
  bool met = false;
  const KROListPtrKROEdge& chain = first->GetRibbon()->GetMacroEdge();
  for (int32_t k = 1; k <= chain.Size(); ++k) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    if (chain[k]) chain[k]->GetVertices(&v0, &v1);
    for (KROVertex* v : {v0, v1}) {
      const std::vector<KROEdge*> mine = ChainEdgesAt(first, v), theirs = ChainEdgesAt(second, v);
      if (theirs.empty()) continue;
      met = true;
      // Convexities +1 and -1 give -1 and the check goes on. Two edges of the same kind give 1, an
      // undecided edge gives 0, and either one ends the search with false. The first recorded face
      // of each request picks the shell in which its edges are judged.
      for (KROEdge* e : mine)
        for (KROEdge* f : theirs)
          if (ConvexityIn(e, body, a->faces[0]) * ConvexityIn(f, body, b->faces[0]) != -1) return false;
    }
  }
  return met;
}

void KROMultiRibbonFillet::AddMeetingInits(std::vector<KRORibInit*>& remaining,
                                           std::vector<KRORibInit*>& group) const {
  // Each pass takes every remaining initialisation whose chain meets one
  // of the group's: at most one pass per initialisation.
  for (bool grown = true; grown && !remaining.empty();) {
    grown = false;
    for (auto it = remaining.begin(); it != remaining.end();) {
      bool meets = false;
      // A chain that meets the group with the opposite convexity throughout does not join it and
      // gets an operator of its own. Meeting a single member in the right way is enough to join.
      for (size_t k = 0; k < group.size() && !meets; ++k)
        meets = ChainsMeet({group[k], *it}) && !ConvexityChangesWhereMeeting(group[k], *it);
      if (!meets) {
        ++it;
        continue;
      }
      group.push_back(*it);
      it = remaining.erase(it);
      // The group has grown, so a chain passed over earlier may now meet it. With C and B waiting,
      // where the group meets B and only B meets C, the first pass takes B and the second takes C.
      grown = true;
    }
  }
}

// The pointer leads into _relations, and GetInitSpecificationsToBePerformed derives an index from
// it. It holds as long as no element is added to that vector.
KROMultiRibbonFillet::Relation* KROMultiRibbonFillet::RecordOf(KRORibInit* init) {
  for (Relation& r : _relations)
    if (r.init == init) return &r;
  return nullptr;
}

// ------------------------------------------------------------------- the run

namespace {

// Where the body's shells were: the body's domains in order, and each
// volume's shells in order.
struct BodyLayout {
  KROBody* body = nullptr;
  std::vector<KRODomain*> domains;
  std::vector<std::pair<KROCell*, std::vector<KRODomain*>>> volumes;
  // Each shell's faces with their sides, in order.
  std::vector<std::pair<KRODomain*, std::vector<std::pair<KROCell*, int16_t>>>> shells;

  // Taken before the run changes the body. The layout keeps plain pointers and owns nothing, so
  // Restore asks the factory whether an object still exists before using it.
  explicit BodyLayout(KROBody* b) : body(b) {
    for (int32_t i = 1; body && i <= body->GetNbDomains(); ++i) {
      KRODomain* d = body->GetDomain(i);
      domains.push_back(d);
      // A domain made of faces is itself a shell and is recorded directly. The shells of volumes
      // are reached through the 3D cells below.
      if (d && d->GetLowDimension() == 2) Record(d);
      KROListPtrKROCell cells;
      if (d) d->GetAllCells(cells, 3);
      for (int32_t k = 1; k <= cells.Size(); ++k) {
        std::vector<KRODomain*> shells;
        for (int32_t j = 1; j <= cells[k]->GetNbDomains(); ++j) {
          KRODomain* shell = cells[k]->GetDomain(j);
          shells.push_back(shell);
          Record(shell);
        }
        volumes.emplace_back(cells[k], std::move(shells));
      }
    }
  }
  void Record(KRODomain* shell) {
    std::vector<std::pair<KROCell*, int16_t>> faces;
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      int16_t side = 1;
      KROCell* face = shell->GetCell(i, &side);
      faces.emplace_back(face, side);
    }
    shells.emplace_back(shell, std::move(faces));
    // RecordBorder appends to borders and not to shells, so the reference to the last shell entry
    // stays valid during this loop.
    for (const auto& use : shells.back().second) {
      KROCell* face = use.first;
      for (int32_t j = 1; face && j <= face->GetNbDomains(); ++j) RecordBorder(face, face->GetDomain(j));
    }
  }
  // A face's loop or an edge's vertex domain: its cells with their sides
  // and their geometry on the owner (an edge's pcurve on a face with the
  // points of that use on an edge curve, which tell which of the edge's
  // curves holds the pcurve); an edge's vertices in turn.
  struct Use {
    KROCell* cell;
    int16_t side;
    KROGeometry* geometry;
    KROPointOnEdgeCurve* start;
    KROPointOnEdgeCurve* end;
  };
  struct Border {
    KROCell* owner;
    KRODomain* domain;
    std::vector<Use> uses;
  };
  std::vector<Border> borders;
  void RecordBorder(KROCell* owner, KRODomain* domain) {
    if (!domain) return;
    // An edge shared by two faces is reached once from each of them. Its vertex domain is recorded
    // the first time and skipped the second.
    for (const Border& b : borders)
      if (b.domain == domain) return;
    Border border{owner, domain, {}};
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      int16_t side = 1;
      KROCell* cell = domain->GetCell(i, &side);
      Use use{cell, side, cell ? cell->GetGeometryOnCell(owner, side) : nullptr, nullptr, nullptr};
      if (cell && cell->GetDimension() == 1 && owner->GetDimension() == 2)
        static_cast<KROEdge*>(cell)->GetPointsOnFace(static_cast<KROFace*>(owner), side, &use.start, &use.end);
      border.uses.push_back(use);
    }
    borders.push_back(std::move(border));
    const size_t at = borders.size() - 1;
    // The entry is read again through its index at each step. The recursive call appends to
    // borders and may move its storage, which would leave a reference or an iterator dangling.
    for (size_t i = 0; i < borders[at].uses.size(); ++i) {
      KROCell* cell = borders[at].uses[i].cell;
      if (!cell || cell->GetDimension() != 1) continue;
      for (int32_t j = 1; j <= cell->GetNbDomains(); ++j) RecordBorder(cell, cell->GetDomain(j));
    }
  }
  // Each border that changed gets its former cells back.
  void RestoreBorders(KROGeoFactory* factory) const {
    for (const Border& b : borders) {
      if (!factory->IsValidObject(b.owner) || !factory->IsValidObject(b.domain)) continue;
      // A border counts as unchanged when it has the same cells with the same sides in the same
      // order. It is then left alone, and the costlier rebuild is kept for borders the run
      // touched.
      bool same = b.domain->GetNbCellUses() == static_cast<int32_t>(b.uses.size());
      for (int32_t i = 1; same && i <= b.domain->GetNbCellUses(); ++i) {
        int16_t side = 1;
        same = b.domain->GetCell(i, &side) == b.uses[static_cast<size_t>(i - 1)].cell &&
               side == b.uses[static_cast<size_t>(i - 1)].side;
      }
      if (same) continue;
      while (b.domain->GetNbCellUses() > 0) {
        KROCell* cell = b.domain->GetCell(1);
        // A result of 0 is taken to mean that the owner removed nothing, and the domain then drops
        // the cell itself. Without this second way the loop could stay on the same cell forever.
        if (b.owner->RemoveBoundingCell(cell, b.domain) == 0) b.domain->RemoveCell(cell);
      }
      // Turns a pointer to an object that is gone from the factory into null, so the use is put
      // back without that geometry or point.
      auto alive = [factory](auto* object) { return object && factory->IsValidObject(object) ? object : nullptr; };
      for (const Use& use : b.uses) {
        if (!alive(use.cell)) continue;
        KROGeometry* geometry = alive(use.geometry);
        b.owner->AddBoundingCell(use.cell, use.side, b.domain, geometry);
        // The use's points come back with its pcurve: without them the
        // pcurve is read on the edge's own curve, and one that an edge curve
        // of the use holds runs the wrong way or between the wrong ends.
        KROPointOnEdgeCurve *start = alive(use.start), *end = alive(use.end);
        if (KROPCurve* pcurve = KROKindCast<KROPCurve>(geometry))
          if (start || end)
            static_cast<KROEdge*>(use.cell)->SetGeometryOnFace(static_cast<KROFace*>(b.owner), use.side, pcurve,
                                                               start, end);
      }
      if (!b.domain->IsDone()) b.domain->Done();
    }
  }
  // Each holder gets its former domains back, in their former order, and
  // each shell its former faces.
  void Restore() const {
    if (!body) return;
    KROGeoFactory* factory = body->GetFactory();
    // The order is from the inside out: the faces of the shells, then the loops and vertex
    // domains, then the shells of the volumes, and at last the domains of the body. It runs after
    // the factory's rollback, so objects made by the run are gone by then.
    for (const auto& [shell, faces] : shells) {
      if (!factory->IsValidObject(shell)) continue;
      bool same = shell->GetNbCellUses() == static_cast<int32_t>(faces.size());
      for (int32_t i = 1; same && i <= shell->GetNbCellUses(); ++i) {
        int16_t side = 1;
        same = shell->GetCell(i, &side) == faces[static_cast<size_t>(i - 1)].first &&
               side == faces[static_cast<size_t>(i - 1)].second;
      }
      if (same) continue;
      // Taken from the last to the first, so that a removal does not shift the positions still to
      // be visited.
      for (int32_t i = shell->GetNbCellUses(); i >= 1; --i) shell->RemoveCell(shell->GetCell(i));
      for (const auto& [face, side] : faces)
        if (factory->IsValidObject(face)) shell->AddCell(face, side);
    }
    RestoreBorders(factory);
    for (const auto& [volume, shells] : volumes) {
      if (!factory->IsValidObject(volume)) continue;
      for (int32_t j = volume->GetNbDomains(); j >= 1; --j) volume->RemoveDomain(volume->GetDomain(j));
      // A shell that still has an owning cell is left where it is instead of being given a second
      // owner.
      for (KRODomain* d : shells)
        if (factory->IsValidObject(d) && !d->GetOwningCell()) volume->AddDomain(d);
    }
    for (int32_t i = body->GetNbDomains(); i >= 1; --i) body->RemoveDomain(body->GetDomain(i));
    for (KRODomain* d : domains)
      if (factory->IsValidObject(d)) body->AddDomain(d);
  }
};

// Every report of `from` (nested lists included, in report order) made
// again in `to`, with a copy of its information.
void Transfer(const KROPLXJournalList& from, KROPLXJournalList& to) {
  // Nested lists are flattened: their items go straight into the target list. Inactive items are
  // left behind.
  for (KROPLXJournal* child = from.Next(); child; child = from.Next(child)) {
    if (const KROPLXJournalList* list = child->CastToReportList()) {
      Transfer(*list, to);
      continue;
    }
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item || !item->IsActive()) continue;
    const int type = item->GetType();
    // These two types go through ReportCopy, which takes one old and one new object. An item with
    // either list empty is passed over, because there would be no first object to hand on.
    if (type == 40 || type == 41) {
      if (item->GetOldObjects().Size() > 0 && item->GetNewObjects().Size() > 0)
        to.ReportCopy(type, item->GetOldObjects()[1], item->GetNewObjects()[1]);
      continue;
    }
    // The source list is replaced after the transfer, so the new report needs an information
    // object of its own.
    to.Report(type, item->GetOldObjects(), item->GetNewObjects(), item->GetInfo() ? item->GetInfo()->Copy() : nullptr);
  }
}

}  // namespace

void KROMultiRibbonFillet::Run(bool preview) {
  // A failed run leaves the body, the factory and the caller's journal as
  // they were: what the run made goes, the shells the operators replaced
  // come back, the run's reports are dropped; the operators and
  // initialisations go and the error passes unchanged (a kernel's internal
  // error in an operator's topology as the relimitation's, 26).
  KROFactoryTransaction made(_result ? _result->GetFactory() : nullptr);
  // Must be taken before Sort and the operators, since it describes the body to which a failed run
  // goes back.
  const BodyLayout layout(_result);
  _held.RemoveAll();
  _heldFaces.clear();
  struct Failure {
    KROMultiRibbonFillet* driver;
    KROFactoryTransaction& made;
    const BodyLayout& layout;
    bool armed = true;
    ~Failure() {
      if (!armed) return;
      // The operators and initialisations go first, while the objects they may refer to still
      // exist. Then the factory is rolled back, and last the former domains are put back from the
      // objects that remain.
      driver->CleanUp();
      driver->CleanUpAttributes();
      driver->_generatedFaces.RemoveAll();
      driver->_held.RemoveAll();
      driver->_heldFaces.clear();
      if (driver->_work) driver->_work = std::make_unique<KROPLXJournalList>();
      // This destructor runs while an error is already on its way out, and a second one leaving it
      // would end the program. A kernel error met during the undoing is therefore reported and not
      // thrown.
      try {
        made.RollBack();
        made.Commit();
        layout.Restore();
      } catch (const KROErrorThrow& e) {
        KROReportMisuse(e.Get()->CloneSelf());
      }
    }
  } failure{this, made, layout};
  // The classifiers of the run (positions on the faces, splits, lying-on
  // checks) share their faces' outlines: no surface is moved in place
  // meanwhile, so each loop is outlined once. The scope ends before a
  // failed run is undone.
  const KROTopClassifierScope outlines;
  // A preview counts as segmented, so RunEdgeFillet leaves the chains of the waiting ribbons out
  // of its edge tracking.
  if (preview) _segmented = true;
  std::vector<KRORibInit*> edgeInits, otherInits;
  Sort(edgeInits, otherInits);
  // The face requests (face-face and tritangent fillets) first, one
  // operator each, then the edge requests.
  while (!otherInits.empty()) {
    KRORibInit* init = otherInits.front();
    // Removed before the run: what stays in otherInits is the list of waiting requests whose kept
    // edges RunFaceFaceFillets tracks.
    otherInits.erase(otherInits.begin());
    _faceFaceOperators.push_back(std::make_unique<KROBlendTopOp>(_work.get(), _result));
    KROBlendTopOp* op = _faceFaceOperators.back().get();
    op->SetHeldShells(&_held);
    op->SetHeldFaces(&_heldFaces);
    op->Append(init);
    RunMapped([&] { RunFaceFaceFillets(op, otherInits); });
  }
  // A chain meeting two chains of the other convexity at one vertex (the
  // re-entrant edge of a mixed corner with both convex edges there) has
  // its end to relimit against both other blends at once, which the
  // driver does not do: refused before anything is made. Its end would be
  // offered only the blend across the side face where a side track leaves
  // it; the other blend's surface crosses that side face lower down and is
  // never met, so the end would come back cut by one surface, standing
  // above the other.
  for (KRORibInit* a : edgeInits) {
    const KROListPtrKROEdge* chain = a->GetRibbon() ? &a->GetRibbon()->GetMacroEdge() : nullptr;
    for (int32_t k = 1; chain && k <= chain->Size(); ++k) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      if ((*chain)[k]) (*chain)[k]->GetVertices(&v0, &v1);
      for (KROVertex* v : {v0, v1}) {
        // Counts the other chains at this vertex that have the opposite convexity. A concave edge
        // with one convex chain passes and the two get separate operators. With two convex chains
        // there the count is 2 and the run is refused.
        int others = 0;
        for (KRORibInit* b : edgeInits)
          if (b != a && !ChainEdgesAt(b, v).empty() && ConvexityChangesWhereMeeting(a, b)) ++others;
        if (others >= 2)
          (new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG))
              ->Throw(__FILE__, __LINE__, nullptr);
      }
    }
  }
  while (!edgeInits.empty()) {
    // The call below moves at least the first waiting request into the group, so the list shrinks
    // at each turn and the loop ends.
    std::vector<KRORibInit*> group;
    GetInitSpecificationsToBePerformed(edgeInits, group);
    // Requests whose chains meet at a vertex go into one operator: their
    // ribbons share one skin and are relimited against each other there
    // (the crossing of their blend faces cuts both).
    AddMeetingInits(edgeInits, group);
    _edgeOperators.push_back(std::make_unique<KROBlendTopOp>(_work.get(), _result));
    KROBlendTopOp* op = _edgeOperators.back().get();
    op->SetHeldShells(&_held);
    op->SetHeldFaces(&_heldFaces);
    for (KRORibInit* init : group) op->Append(init);
    // The group has been taken out of edgeInits, so the list passed here holds just the requests
    // that still have to follow the changes made by this operator.
    RunMapped([&] { RunEdgeFillet(op, edgeInits); });
  }
  // Comes before Keep, which replaces the work journal: the operators and initialisations were
  // given a plain pointer to it.
  CleanUp();
  // Blend faces the relimitation cut away (the pieces beyond a mitre) are
  // no generated faces.
  if (_result) {
    KROListPtrKROCell live;
    for (int32_t d = 1; d <= _result->GetNbDomains(); ++d)
      if (KRODomain* domain = _result->GetDomain(d)) {
        KROListPtrKROCell cells;
        domain->GetAllCells(cells, 2);
        live.Append(cells);
      }
    // Runs from the last position to the first, because a removal shifts the positions after it.
    for (int32_t i = _generatedFaces.Size(); i >= 1; --i)
      if (live.Locate(_generatedFaces[i]) == 0) _generatedFaces.RemovePosition(i);
  }
  Keep();
  // Disarmed after Keep, so an error raised in Keep still goes through the undoing in Failure.
  // From here on the result stands.
  failure.armed = false;
  made.Commit();
  if (_result) {
    // The objects left unused are cleaned after the commit, with the caller's journal receiving
    // the reports directly, as the work journal has been transferred already.
    KROTopologicalOperator op(_result->GetFactory(), _journal, _result);
    op.CleanNewerUnused(_result);
    _result->Completed(0, "");
  }
  CleanUpAttributes();
}

// Both kinds of operator are run through this method, so the caller sees the same error numbers
// whichever kind failed. The callback lets the two run methods differ in their arguments.
void KROMultiRibbonFillet::RunMapped(const std::function<void()>& run) {
  try {
    run();
  } catch (const KROErrorThrow& e) {
    // A kernel's internal error in the operator's topology (the split of
    // a sliver edge near the radius's limit) or any error of the kernel's
    // geometry (a pcurve the blend face cannot merge along its track) is
    // the relimitation's failure to the caller. Any other error of the
    // kernel's cells met on the way (a face the operator builds that does
    // not hold together) is the operator's own: the caller's body and
    // requests were checked before, and it reaches the caller as the
    // ribbon operator's internal error.
    if (e.Get()->IsAKindOf("KROTopObIntError") || e.Get()->IsAKindOf("KROGeoObInError") ||
        e.Get()->IsAKindOf("KROGeoObIntError"))
      (new KROTopOpIntError(26, "TopOpIntRibbonRelimitation", KRO_BREPOPS_CATALOG))
          ->Throw(__FILE__, __LINE__, nullptr);
    // So does an error of the geometric algorithms (a section the connect
    // solver cannot follow while the ribbons roll, a blend surface it
    // cannot approximate within the tolerance, the intersection of two
    // skin faces refusing a start of the self-relimitation at a sheared
    // corner of chamfers): the ribbon computation failed.
    if (e.Get()->IsAKindOf("KROTopObInError") || e.Get()->IsAKindOf("KROGeoOpIntError") ||
        e.Get()->IsAKindOf("KROGeoOpInError") || e.Get()->IsAKindOf("KROGeoOpeInternError") ||
        e.Get()->IsAKindOf("KROGeoOpeInputError"))
      (new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG))
          ->Throw(__FILE__, __LINE__, nullptr);
    // The bare throw passes the error on as the same object, so errors of other classes, such as a
    // refused input, reach the caller unchanged.
    throw;
  }
}

// Moves the next request, and with grouping by wire the whole wire it belongs to, from the waiting
// list into the group. It expects a waiting list that is not empty.
void KROMultiRibbonFillet::GetInitSpecificationsToBePerformed(std::vector<KRORibInit*>& remaining,
                                                              std::vector<KRORibInit*>& group) {
  group.clear();
  KRORibInit* first = remaining.front();
  remaining.erase(remaining.begin());
  group.push_back(first);
  if (!_groupByWire) return;
  Relation* record = RecordOf(first);
  // Wire number 0 means no wire, or one that an earlier call has dealt with. The request then runs
  // without its wire.
  if (!record || record->wireId == 0) return;
  const int32_t id = record->wireId;
  std::vector<KRORibInit*> candidates{first};
  const size_t at = static_cast<size_t>(record - _relations.data());
  // Starts after the record of the first request. Members placed before it have had their turn, as
  // requests are taken in the order of _relations.
  for (size_t k = at + 1; k < _relations.size(); ++k)
    if (_relations[k].wireId == id) candidates.push_back(_relations[k].init);
  std::vector<KRORibInit*> wire;
  const bool accepted = DefineWireOrderOfInits(candidates, wire, static_cast<int32_t>(_relations.size())) &&
                        ValidWireOfInits(wire);
  if (!accepted) {
    // A variable ribbon of a refused wire is not run by itself: the request is refused with an
    // error. Constant ribbons go on separately.
    for (KRORibInit* init : candidates)
      if (init->GetRibbon() && init->GetRibbon()->IsVariable())
        (new KROTopOpInError(kVariableSelection, "TopOpInRibbonVariableSelection", KRO_BREPOPS_CATALOG))
            ->Throw(__FILE__, __LINE__, nullptr);
  }
  for (size_t k = at + 1; k < _relations.size(); ++k) {
    if (_relations[k].wireId != id) continue;
    // Cleared for accepted and refused wires alike. The members of a refused wire stay in the
    // waiting list, and without this reset the same wire would be tried again at the turn of the
    // next one.
    _relations[k].wireId = 0;
    if (accepted) {
      auto found = std::find(remaining.begin(), remaining.end(), _relations[k].init);
      if (found != remaining.end()) remaining.erase(found);
    }
  }
  // The wire contains the first request too, perhaps not in front, so it replaces the group
  // instead of being added to it.
  if (accepted) group = wire;
}

// Builds the wire by joining candidates to its two free ends. The candidates come by value because
// the list is used up here, while the caller still needs its own. The order of the result is the
// order along the wire.
bool KROMultiRibbonFillet::DefineWireOrderOfInits(std::vector<KRORibInit*> candidates,
                                                  std::vector<KRORibInit*>& wire, int32_t budget) {
  wire.clear();
  // The budget limits the failed tries in a row. A candidate that fits nowhere goes to the back of
  // the queue and costs one, and a placement restores the full amount. With a budget of 3, three
  // candidates in a row are put back and the fourth failure gives up.
  const int32_t full = budget;
  while (!candidates.empty()) {
    KRORibInit* init = candidates.front();
    candidates.erase(candidates.begin());
    KROEdgeRibbon* ribbon = init->GetRibbon();
    if (!ribbon) KRO_FILLET_RAISE(KROFilletBadInput);
    if (wire.empty()) {
      wire.push_back(init);
      continue;
    }
    KROEdgeRibbon* last = wire.back()->GetRibbon();
    KROEdgeRibbon* head = wire.front()->GetRibbon();
    if (!last || !head) KRO_FILLET_RAISE(KROFilletBadInput);
    bool placed = false;
    // The tail is tried before the head, and in both cases the ribbon is turned when it meets the
    // wire with the wrong vertex. If the free vertex of the tail is P, a ribbon ending at P is
    // added as it is. One starting at P is inversed first, so that its end vertex becomes the new
    // free one.
    if (ribbon->GetEndVertex() == LastFree(last)) {
      placed = true;
      wire.push_back(init);
    } else if (ribbon->GetStartVertex() == LastFree(last)) {
      ribbon->SetInversion();
      placed = true;
      wire.push_back(init);
    } else if (ribbon->GetStartVertex() == FirstFree(head)) {
      placed = true;
      wire.insert(wire.begin(), init);
    } else if (ribbon->GetEndVertex() == FirstFree(head)) {
      // At the head the roles are the other way round: a ribbon starting at the free vertex fits
      // as it is, and one ending there is inversed.
      ribbon->SetInversion();
      placed = true;
      wire.insert(wire.begin(), init);
    }
    if (placed) {
      budget = full;
    } else {
      if (budget <= 0) return false;
      candidates.push_back(init);
      --budget;
    }
  }
  return true;
}

bool KROMultiRibbonFillet::ValidWireOfInits(const std::vector<KRORibInit*>& wire) const {
  // With this environment variable set the checks below are skipped, so a closed wire is accepted
  // too.
  if (KROGetEnv("PLX_Enable_ClosedMultiRibbon")) return true;
  if (wire.empty()) return false;
  if (wire.size() == 1) return true;
  KROEdgeRibbon* first = wire.front()->GetRibbon();
  KROEdgeRibbon* last = wire.back()->GetRibbon();
  if (first == last) return false;
  // Equal free vertices mean that the wire closes on itself, and it is refused. A wire of one
  // ribbon has been accepted above without this test.
  return LastFree(last) != FirstFree(first);
}

// Prepares the ribbons of an operator just before it runs. It hands them the blend faces they stop
// on and returns false when one of them has lost its initial edges, in which case the whole
// operator is skipped.
bool KROMultiRibbonFillet::UpdateOperateur(KROBlendTopOp* op) {
  Relation* lastMet = nullptr;
  for (int32_t i = 1; i <= op->GetNbRibInits(); ++i) {
    KRORibInit* init = op->GetRibInit(i);
    Relation* record = RecordOf(init);
    if (!record) continue;
    lastMet = record;
    KROListPtrKROFace stopping;
    for (int32_t r : record->related) {
      Relation& related = _relations[static_cast<size_t>(r - 1)];
      // Operators run since then may have replaced or split the faces recorded for the neighbour,
      // so these are brought up to date before being used as stopping faces.
      UpdateGeneratedFaces(related);
      stopping.Append(related.faces);
    }
    if (init->GetRibbon() && stopping.Size() > 0) init->GetRibbon()->SetStoppingFaces(stopping);
  }
  for (int32_t i = 1; i <= op->GetNbRibInits(); ++i) {
    KRORibInit* init = op->GetRibInit(i);
    KROEdgeRibbon* ribbon = init ? init->GetRibbon() : nullptr;
    // Face requests have no ribbon and pass. A ribbon without initial edges has been absorbed by
    // the propagation of an earlier one, so nothing is left for it to blend.
    if (!ribbon || ribbon->GetInitialEdges().Size() > 0) continue;
    if (lastMet && lastMet->null && KROFilletTracing())
      KROPLXOutput::_std_out << "KROMultiRibbonFillet::RunEdgeFillet arete du ruban no  " << i << "\n"
                             << " l arete absorbee par la propagation des rubans precedents\n";
    return false;
  }
  return true;
}

void KROMultiRibbonFillet::RunEdgeFillet(KROBlendTopOp* op, std::vector<KRORibInit*>& remaining) {
  if (!UpdateOperateur(op)) return;
  // An estimate of how many edges the filter will hold, used when it is first created. Later
  // operators empty and reuse the same filter.
  int32_t size = 0;
  for (KRORibInit* init : remaining) {
    size += init->GetKeepEdges().Size();
    if (init->GetRibbon()) size += init->GetRibbon()->GetMacroEdge().Size();
  }
  if (_filter)
    _filter->Empty();
  else
    _filter = std::make_unique<KROPLXJournalFilter>(size);
  for (KRORibInit* init : remaining) {
    KROListPtrKROEdge& keep = init->GetKeepEdges();
    for (int32_t k = 1; k <= keep.Size(); ++k)
      if (keep[k]) _filter->Insert(keep[k]);
    KROEdgeRibbon* ribbon = init->GetRibbon();
    // In a segmented run just the kept edges are followed, not the chains. The same goes for a
    // ribbon that has no initial edges left.
    if (_segmented || !ribbon || ribbon->GetInitialEdges().Size() == 0) continue;
    const KROListPtrKROEdge& chain = ribbon->GetMacroEdge();
    for (int32_t k = 1; k <= chain.Size(); ++k)
      if (chain[k]) _filter->Insert(chain[k]);
  }
  std::unique_ptr<KROPLXJournalList> edges;
  // The operator forgets the edge-report journal when it goes, error or not.
  struct Forget {
    KROBlendTopOp* op;
    // This object is declared after the journal and so is destroyed before it. The operator lets
    // go of its pointer while the journal still exists, also when Run raises.
    ~Forget() { op->SetEdgeReporting(nullptr); }
  } forget{op};
  // With no edge to follow, no journal is made and the updates after the run are skipped.
  if (_filter->GetNbObjects() > 0) {
    edges = std::make_unique<KROPLXJournalList>(_filter.get());
    op->SetEdgeReporting(edges.get());
    for (int32_t i = 1; i <= op->GetNbRibInits(); ++i)
      if (KRORibInit* init = op->GetRibInit(i)) init->Update(edges.get());
    if (KROFilletTracing()) KROPLXOutput::_std_out << "MultiRibbonFillet suivi d'edge avant fillet\n";
  }
  op->Run(0);
  if (KROFilletTracing()) KROPLXOutput::_std_out << "MultiRibbonFillet suivi d'edge apres fillet\n";
  if (edges) {
    // The table of the result's edges is built after the run, so it describes the body as the
    // operator left it. It is owned here and shared by the updates of the waiting requests.
    std::unique_ptr<KROCellHashTable> table(_result->GetAllCells(1));
    for (KRORibInit* init : remaining) init->Update(_result, edges.get(), table.get());
  }
  UpdateCurrentRelations(op);
}

void KROMultiRibbonFillet::RunFaceFaceFillets(KROBlendTopOp* op, std::vector<KRORibInit*>& waiting) {
  int32_t size = 0;
  // Requests without a ribbon have no chain, so their kept edges are what has to be followed.
  for (KRORibInit* init : waiting) size += init->GetKeepEdges().Size();
  if (_filter)
    _filter->Empty();
  else
    _filter = std::make_unique<KROPLXJournalFilter>(size);
  for (KRORibInit* init : waiting) {
    KROListPtrKROEdge& keep = init->GetKeepEdges();
    for (int32_t k = 1; k <= keep.Size(); ++k)
      if (keep[k]) _filter->Insert(keep[k]);
  }
  std::unique_ptr<KROPLXJournalList> edges;
  struct Forget {
    KROBlendTopOp* op;
    ~Forget() { op->SetEdgeReporting(nullptr); }
  } forget{op};
  if (_filter->GetNbObjects() > 0) {
    edges = std::make_unique<KROPLXJournalList>(_filter.get());
    op->SetEdgeReporting(edges.get());
  }
  op->Run(0);
  if (KROFilletTracing()) KROPLXOutput::_std_out << "MultiRibbonFillet suivi d'edge apres fillet\n";
  if (edges) {
    std::unique_ptr<KROCellHashTable> table(_result->GetAllCells(1));
    // The requests still waiting are brought up to date from the edge reports, because this
    // operator may have replaced edges that they keep.
    for (KRORibInit* init : waiting) init->Update(_result, edges.get(), table.get());
  }
  // The faces this fillet made.
  for (KROPLXJournal* child = _work ? _work->Next() : nullptr; child; child = _work->Next(child)) {
    const KROPLXJournalItem* item = child->CastToReportItem();
    // The faces made are read from reports of type 21. The work journal grows from one operator to
    // the next, so faces of earlier operators turn up again and are skipped through
    // _generatedFaces.
    if (!item || item->GetType() != 21) continue;
    // These faces go into _generatedFaces without a relation. As they are known by the time the
    // edge operators run, UpdateCurrentRelations does not take them for faces of an edge ribbon.
    const KROListPtrKROGeometry& made = item->GetNewObjects();
    for (int32_t k = 1; k <= made.Size(); ++k)
      if (auto* face = dynamic_cast<KROFace*>(made[k]); face && _generatedFaces.Locate(face) == 0)
        _generatedFaces.Append(face);
  }
}

void KROMultiRibbonFillet::UpdateCurrentRelations(KROBlendTopOp* op) {
  for (int32_t i = 1; i <= op->GetNbRibInits(); ++i) {
    KRORibInit* init = op->GetRibInit(i);
    for (Relation& record : _relations) {
      if (record.init != init) continue;
      for (KROPLXJournal* child = _work ? _work->Next() : nullptr; child; child = _work->Next(child)) {
        const KROPLXJournalItem* item = child->CastToReportItem();
        if (!item || item->GetType() != 21) continue;
        const KROListPtrKROGeometry& made = item->GetNewObjects();
        for (int32_t k = 1; k <= made.Size(); ++k) {
          auto* face = dynamic_cast<KROFace*>(made[k]);
          // A face listed already belongs to an earlier operator or record. Skipping it means that
          // a new face is put into one record only.
          if (!face || _generatedFaces.Locate(face) != 0) continue;
          record.faces.Append(face);
          _generatedFaces.Append(face);
        }
      }
      UpdateGeneratedFaces(record);
    }
  }
}

void KROMultiRibbonFillet::UpdateGeneratedFaces(Relation& record) {
  if (!_work) return;
  // The count is fixed before the loop. Images appended during it are already the latest state and
  // need no second look.
  const int32_t n = record.faces.Size();
  for (int32_t i = 1; i <= n; ++i) {
    KROFace* face = record.faces[i];
    const KROListPtrKROGeometry images = _work->FindLasts(face);
    bool first = true;
    for (int32_t k = 1; k <= images.Size(); ++k) {
      auto* image = dynamic_cast<KROFace*>(images[k]);
      // The face itself or a known one among the images is passed over. If it comes first, the old
      // entry must stay, so the images after it are appended instead of written over it.
      if (!image || image == face || _generatedFaces.Locate(image) != 0) {
        first = false;
        continue;
      }
      // A face F split into F1 and F2 becomes F1 in its old place, with F2 appended. If the images
      // are F and F2, F stays and F2 is appended. With no images the entry is left as it is.
      if (first)
        record.faces[i] = image;
      else
        record.faces.Append(image);
      first = false;
      // The replaced face stays in this list as well. Run removes the entries that are no longer
      // in the result once the operators have finished.
      _generatedFaces.Append(image);
    }
  }
}

void KROMultiRibbonFillet::CleanUp() {
  // Each deletion on its own: an error there is dropped (the destructors
  // never raise).
  _edgeOperators.clear();
  _faceFaceOperators.clear();
  // The ribbons made by the lazy appends stay until the driver is destroyed. With the
  // initialisations gone, a further run has nothing to do until new requests are appended.
  _inits.clear();
}

void KROMultiRibbonFillet::Keep() {
  if (_work) {
    // A work journal exists only when the constructor was given a journal, so _journal can be used
    // here without a test.
    Transfer(*_work, *_journal);
    _work = std::make_unique<KROPLXJournalList>();
  }
  KROGeoFactory* factory = _result ? _result->GetFactory() : nullptr;
  for (int32_t i = 1; factory && i <= _held.Size(); ++i)
    if (KRODomain* shell = _held[i]; shell && factory->IsValidObject(shell)) {
      // Out of the body already: its faces go (reported deleted), then the
      // shell.
      for (int32_t n = shell->GetNbCellUses(); n > 0; --n) {
        // Removal moves the remaining faces up, so the first position is read each time while n
        // counts down the original number.
        auto* face = static_cast<KROFace*>(shell->GetCell(1));
        shell->RemoveCell(face);
        // Goes straight to the caller's journal, since the work journal was transferred above. The
        // report is made before the face is removed, while it still exists.
        if (_journal) _journal->ReportDeletion(face);
        CleanAndRemove(_result, face, nullptr, nullptr, nullptr, 0);
      }
      factory->Remove(shell);
    }
  _held.RemoveAll();
  // The faces the sewings took out of the body go, with what only they
  // used (reported deleted by the sewing already).
  if (factory && !_heldFaces.empty()) {
    // Built without a journal, which keeps these removals from being reported a second time.
    KROTopologicalOperator op(factory, nullptr, _result);
    for (KROFace* face : _heldFaces)
      if (factory->IsValidObject(face)) op.RemoveCellFromBody(_result, face);
  }
  _heldFaces.clear();
}
