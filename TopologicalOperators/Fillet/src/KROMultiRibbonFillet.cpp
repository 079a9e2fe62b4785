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
#include "KROFilletEdge.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalFilter.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPropagationEdge.h"
#include "KRORibInit.h"
#include "KRORibbonsReorder.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

constexpr unsigned int kVariableSelection = 52;

// The first radius specification's location edge, null when none.
KROEdge* LocationEdge(KROEdgeRibbon* ribbon) {
  if (!ribbon) return nullptr;
  KROListPtrKROFilletRadius radii;
  ribbon->GetRadii(radii);
  if (radii.Size() == 0 || !radii[1]) return nullptr;
  return dynamic_cast<KROEdge*>(radii[1]->GetLocation());
}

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
KROVertex* FirstFree(KROEdgeRibbon* r) { return r->IsInversed() ? r->GetStartVertex() : r->GetEndVertex(); }

}  // namespace

KROMultiRibbonFillet::KROMultiRibbonFillet(KROBody* input, KROBody* result, KROPLXJournalList* journal)
    : _journal(journal), _result(result), _groupByWire(KROGetEnv("TORVALE") != nullptr) {
  if (input) _supportBodies.Append(input);
}

KROMultiRibbonFillet::KROMultiRibbonFillet(KROBody* result, KROPLXJournalList* journal)
    : KROMultiRibbonFillet(nullptr, result, journal) {}

KROMultiRibbonFillet::~KROMultiRibbonFillet() {
  // The operators first: they point at the initialisations.
  _edgeOperators.clear();
  _inits.clear();
  _lazyRibbons.clear();
}

void KROMultiRibbonFillet::AddSupportBody(KROBody* body) {
  if (body && _supportBodies.Locate(body) == 0) _supportBodies.Append(body);
}

// --------------------------------------------------------------- the appends

void KROMultiRibbonFillet::AppendEdgeFillet(KROEdgeRibbon* ribbon, KROBlendParams* params) {
  AppendEdgeRequest(ribbon, params, false);
}

void KROMultiRibbonFillet::AppendChamfer(KROChamferRibbon* ribbon, KROBlendParams* params) {
  AppendEdgeRequest(ribbon, params, true);
  _groupByWire = false;
}

void KROMultiRibbonFillet::AppendEdgeRequest(KROEdgeRibbon* ribbon, KROBlendParams* params, bool chamfer) {
  // Everything is checked before anything is recorded: a refused request
  // leaves the driver as it was.
  if (!ribbon || !ribbon->GetSA() || ribbon->GetSA()->GetNbEdges() == 0) KRO_FILLET_RAISE(KROFilletBadInput);
  // A fillet whose radius varies needs the variable fillet's initialisation,
  // not built yet: refused rather than rolled with its first radius.
  if (!chamfer && ribbon->IsVariable()) KRO_FILLET_RAISE(KROFilletBadInput);
  if (params) {
    const int32_t mode = params->GetOption(1);
    if (mode == 2 && !_inits.empty() && !_segmented) KRO_FILLET_RAISE(KROFilletBadInput);
    if (mode == 1 && _segmented) KRO_FILLET_RAISE(KROFilletBadInput);
  }
  if (!chamfer) AddSupportBody(ribbon->GetSupportBody());
  for (const std::unique_ptr<KRORibInit>& init : _inits)
    if (CompareAndModify(init.get(), ribbon)) return;
  std::unique_ptr<KRORibInit> init;
  if (chamfer) {
    init = std::make_unique<KROChamfer>(static_cast<KROChamferRibbon*>(ribbon), _result, _journal);
    AddSupportBody(ribbon->GetSupportBody());
  } else {
    init = std::make_unique<KROFilletEdge>(ribbon, _result, _journal);
  }
  if (params) {
    init->SetSkinOptions(*params);
    if (params->GetOption(1) == 2 && _inits.empty()) _segmented = true;
  }
  _inits.push_back(std::move(init));
}

bool KROMultiRibbonFillet::CompareAndModify(KRORibInit* init, KROEdgeRibbon* ribbon) {
  KROEdgeRibbon* mine = init->GetRibbon();
  if (!mine) return false;
  KROEdgeRibbon *survivor = nullptr, *other = nullptr;
  if (mine->Contains(ribbon)) {
    survivor = mine;
    other = ribbon;
  } else if (ribbon->Contains(mine)) {
    init->SetRibbon(ribbon);
    survivor = ribbon;
    other = mine;
  } else {
    return false;
  }
  if (survivor == other) return true;
  const KROListPtrKROEdge& initial = other->GetInitialEdges();
  for (int32_t k = 1; k <= initial.Size(); ++k)
    if (initial[k] && survivor->GetInitialEdges().Locate(initial[k]) == 0) survivor->AddInitialEdge(initial[k]);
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
  _lazyRibbons.push_back(std::move(ribbon));
}

void KROMultiRibbonFillet::AppendEdgeFilletLazy(const std::vector<double>& radii, const KROListPtrKROEdge& edges,
                                                int32_t propagationType) {
  const int32_t n = std::min(static_cast<int32_t>(radii.size()), edges.Size());
  KROBody* support = _supportBodies.Size() > 0 ? _supportBodies[1] : nullptr;
  std::unique_ptr<KROEdgeFilletRibbon> current;
  for (int32_t i = 1; i <= n; ++i) {
    const double radius = radii[static_cast<size_t>(i - 1)];
    if (current && current->AddSpec(radius, edges[i])) continue;
    if (current) {
      AppendEdgeFillet(current.get(), nullptr);
      _lazyRibbons.push_back(std::move(current));
    }
    current = std::make_unique<KROEdgeFilletRibbon>(radius, edges[i], support, _result, propagationType, nullptr);
  }
  if (current) {
    AppendEdgeFillet(current.get(), nullptr);
    _lazyRibbons.push_back(std::move(current));
  }
}

// ------------------------------------------------------------------ the sort

void KROMultiRibbonFillet::Sort(std::vector<KRORibInit*>& edgeInits, std::vector<KRORibInit*>& otherInits) {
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
      dropped.push_back(init);
    } else {
      conflict = true;
    }
  }
  if (conflict) {
    CleanUpAttributes();
    KRO_FILLET_RAISE(KROFilletBadInput);
  }
  for (KRORibInit* init : dropped) edgeInits.erase(std::find(edgeInits.begin(), edgeInits.end(), init));
  if (edgeInits.size() < 2) {
    for (KRORibInit* init : edgeInits) {
      Relation relation;
      relation.init = init;
      _relations.push_back(std::move(relation));
    }
    return;
  }
  KROListPtrKROEdgeRibbon ribbons;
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
  for (int32_t p = 1; p <= static_cast<int32_t>(_records.size()); ++p) {
    const int32_t i = ribbonAt(p);
    if (i == 0) continue;
    auto at = recordOf(edgeInits[static_cast<size_t>(i - 1)]);
    if (at == _records.end()) continue;
    if (std::none_of(sorted.begin(), sorted.end(), [&](const EdgeRecord& r) { return r.edge == at->edge; }))
      sorted.push_back(*at);
  }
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
    const int32_t p = positions[static_cast<int32_t>(inInits - edgeInits.begin()) + 1];
    positionOfRecord[k] = p;
    if (p >= 1 && p <= static_cast<int32_t>(ordered.size())) {
      relation.null = ordered[static_cast<size_t>(p - 1)]->IsNull();
      relation.wireId = ordered[static_cast<size_t>(p - 1)]->getID();
    }
    _relations.push_back(std::move(relation));
  }
  auto recordAtPosition = [&](int32_t u) -> int32_t {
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

bool KROMultiRibbonFillet::ChainsMeet(const std::vector<KRORibInit*>& inits) {
  std::vector<std::vector<KROVertex*>> ends;
  for (KRORibInit* init : inits) {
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

KROMultiRibbonFillet::Relation* KROMultiRibbonFillet::RecordOf(KRORibInit* init) {
  for (Relation& r : _relations)
    if (r.init == init) return &r;
  return nullptr;
}

// ------------------------------------------------------------------- the run

void KROMultiRibbonFillet::Run(bool preview) {
  // After an error the operators and initialisations go and the error
  // passes unchanged.
  struct Failure {
    KROMultiRibbonFillet* driver;
    bool armed = true;
    ~Failure() {
      if (!armed) return;
      driver->CleanUp();
      driver->CleanUpAttributes();
    }
  } failure{this};
  if (preview) _segmented = true;
  std::vector<KRORibInit*> edgeInits, otherInits;
  Sort(edgeInits, otherInits);
  // Requests whose chains meet at a vertex need their ribbons relimited
  // against each other there, which is not done: refused before the body
  // changes.
  if (ChainsMeet(edgeInits))
    (new KROTopOpIntError(26, "TopOpIntRibbonRelimitation", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  // Only edge requests can be appended: every initialisation is an edge one.
  while (!edgeInits.empty()) {
    std::vector<KRORibInit*> group;
    GetInitSpecificationsToBePerformed(edgeInits, group);
    _edgeOperators.push_back(std::make_unique<KROBlendTopOp>(_journal, _result));
    KROBlendTopOp* op = _edgeOperators.back().get();
    for (KRORibInit* init : group) op->Append(init);
    RunEdgeFillet(op, edgeInits);
  }
  failure.armed = false;
  CleanUp();
  if (_result) {
    KROTopologicalOperator op(_result->GetFactory(), _journal, _result);
    op.CleanNewerUnused(_result);
    _result->Completed(0, "");
  }
  CleanUpAttributes();
}

void KROMultiRibbonFillet::GetInitSpecificationsToBePerformed(std::vector<KRORibInit*>& remaining,
                                                              std::vector<KRORibInit*>& group) {
  group.clear();
  KRORibInit* first = remaining.front();
  remaining.erase(remaining.begin());
  group.push_back(first);
  if (!_groupByWire) return;
  Relation* record = RecordOf(first);
  if (!record || record->wireId == 0) return;
  const int32_t id = record->wireId;
  std::vector<KRORibInit*> candidates{first};
  const size_t at = static_cast<size_t>(record - _relations.data());
  for (size_t k = at + 1; k < _relations.size(); ++k)
    if (_relations[k].wireId == id) candidates.push_back(_relations[k].init);
  std::vector<KRORibInit*> wire;
  const bool accepted = DefineWireOrderOfInits(candidates, wire, static_cast<int32_t>(_relations.size())) &&
                        ValidWireOfInits(wire);
  if (!accepted) {
    for (KRORibInit* init : candidates)
      if (init->GetRibbon() && init->GetRibbon()->IsVariable())
        (new KROTopOpInError(kVariableSelection, "TopOpInRibbonVariableSelection", KRO_BREPOPS_CATALOG))
            ->Throw(__FILE__, __LINE__, nullptr);
  }
  for (size_t k = at + 1; k < _relations.size(); ++k) {
    if (_relations[k].wireId != id) continue;
    _relations[k].wireId = 0;
    if (accepted) {
      auto found = std::find(remaining.begin(), remaining.end(), _relations[k].init);
      if (found != remaining.end()) remaining.erase(found);
    }
  }
  if (accepted) group = wire;
}

bool KROMultiRibbonFillet::DefineWireOrderOfInits(std::vector<KRORibInit*> candidates,
                                                  std::vector<KRORibInit*>& wire, int32_t budget) {
  wire.clear();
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
  if (KROGetEnv("PLX_Enable_ClosedMultiRibbon")) return true;
  if (wire.empty()) return false;
  if (wire.size() == 1) return true;
  KROEdgeRibbon* first = wire.front()->GetRibbon();
  KROEdgeRibbon* last = wire.back()->GetRibbon();
  if (first == last) return false;
  return LastFree(last) != FirstFree(first);
}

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
      UpdateGeneratedFaces(related);
      stopping.Append(related.faces);
    }
    if (init->GetRibbon() && stopping.Size() > 0) init->GetRibbon()->SetStoppingFaces(stopping);
  }
  for (int32_t i = 1; i <= op->GetNbRibInits(); ++i) {
    KRORibInit* init = op->GetRibInit(i);
    KROEdgeRibbon* ribbon = init ? init->GetRibbon() : nullptr;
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
    if (_segmented || !ribbon || ribbon->GetInitialEdges().Size() == 0) continue;
    const KROListPtrKROEdge& chain = ribbon->GetMacroEdge();
    for (int32_t k = 1; k <= chain.Size(); ++k)
      if (chain[k]) _filter->Insert(chain[k]);
  }
  std::unique_ptr<KROPLXJournalList> edges;
  // The operator forgets the edge-report journal when it goes, error or not.
  struct Forget {
    KROBlendTopOp* op;
    ~Forget() { op->SetEdgeReporting(nullptr); }
  } forget{op};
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
    std::unique_ptr<KROCellHashTable> table(_result->GetAllCells(1));
    for (KRORibInit* init : remaining) init->Update(_result, edges.get(), table.get());
  }
  UpdateCurrentRelations(op);
}

void KROMultiRibbonFillet::UpdateCurrentRelations(KROBlendTopOp* op) {
  for (int32_t i = 1; i <= op->GetNbRibInits(); ++i) {
    KRORibInit* init = op->GetRibInit(i);
    for (Relation& record : _relations) {
      if (record.init != init) continue;
      for (KROPLXJournal* child = _journal ? _journal->Next() : nullptr; child; child = _journal->Next(child)) {
        const KROPLXJournalItem* item = child->CastToReportItem();
        if (!item || item->GetType() != 21) continue;
        const KROListPtrKROGeometry& made = item->GetNewObjects();
        for (int32_t k = 1; k <= made.Size(); ++k) {
          auto* face = dynamic_cast<KROFace*>(made[k]);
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
  if (!_journal) return;
  const int32_t n = record.faces.Size();
  for (int32_t i = 1; i <= n; ++i) {
    KROFace* face = record.faces[i];
    const KROListPtrKROGeometry images = _journal->FindLasts(face);
    bool first = true;
    for (int32_t k = 1; k <= images.Size(); ++k) {
      auto* image = dynamic_cast<KROFace*>(images[k]);
      if (!image || image == face || _generatedFaces.Locate(image) != 0) {
        first = false;
        continue;
      }
      if (first)
        record.faces[i] = image;
      else
        record.faces.Append(image);
      first = false;
      _generatedFaces.Append(image);
    }
  }
}

void KROMultiRibbonFillet::CleanUp() {
  // Each deletion on its own: an error there is dropped (the destructors
  // never raise).
  _edgeOperators.clear();
  _inits.clear();
}
