/*
 * Computes the parallels of wires and copies them as wires into the result body. Run draws ribbons
 * from the appended initialisers, runs each one, exports its wires and reports which guide edge
 * each new edge comes from. The ribbons in _ribs link the two sides, so they have to outlive both
 * the export and any ReportVertex call. With finish set, Run then releases them and completes the
 * result; otherwise the destructor does the releasing.
 */
#include "KROWireTopOp.h"

#include "KROBody.h"
#include <cmath>
#include "KROCrvLimits.h"
#include "KRODistanceOperators.h"
#include "KROKindCast.h"
#include "KROMathPoint.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibSupport.h"
#include "KROParallelRibbon.h"
#include "KROPoint.h"
#include "KRORibInit.h"
#include "KROTopRibNuplet.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireInit.h"
#include "TopologicalOperatorsInternalError.h"

KROWireTopOp::KROWireTopOp(KROGeoFactory* factory, KROPLXJournalList* journal, KROBody* result)
    : _factory(factory), _result(result), _journal(journal) {}

// _cleaned is set only at the end of a finishing Run. In other cases, including a Run that found
// no solution, the release happens here in the same order: ribbons first, then working bodies.
KROWireTopOp::~KROWireTopOp() {
  if (!_cleaned) {
    CleanUp();
    CleanBodies();
  }
  _factory = nullptr;
  _journal = nullptr;
  _result = nullptr;
  _current = nullptr;
}

// _done runs parallel to _inits, so both grow together.
void KROWireTopOp::Append(KRORibInit* init) {
  _inits.push_back(init);
  _done.push_back(false);
}

void KROWireTopOp::CheckBodies() {
  for (KRORibInit* init : _inits)
    if (KROWireInit* w = KROKindCast<KROWireInit>(init)) w->CheckBodies();
}

void KROWireTopOp::CleanUp() {
  for (KRORibInit* init : _inits) init->CleanUp();
  _ribs.clear();
}

void KROWireTopOp::CleanBodies() {
  for (KRORibInit* init : _inits)
    if (KROWireInit* w = KROKindCast<KROWireInit>(init)) w->CleanBodies();
}

// Each initialiser runs once, when its turn comes, and is then asked repeatedly until it returns
// null. _exhausted moves past it at that point, so later calls do not ask it again.
KROParallelRib* KROWireTopOp::GetNextParallelRib() {
  for (size_t i = _exhausted; i < _inits.size(); ++i) {
    KRORibInit* init = _inits[i];
    if (!_done[i]) {
      init->Run();
      init->SetDone();
      _done[i] = true;
    }
    // The cast is unchecked: appended initialisers must produce KROParallelRib objects, as
    // KROWireInit does in CreateNewRib.
    if (KROParallelRib* rib = static_cast<KROParallelRib*>(init->GetNextRib())) return rib;
    _exhausted = i + 1;
  }
  return nullptr;
}

int KROWireTopOp::ComputeParallelRibbon() {
  while (KROParallelRib* rib = GetNextParallelRib()) {
    _current = rib;
    _ribs.push_back(rib);
    // The ribbon runs before the next one is requested, because the initialiser compares new
    // candidates with the nuplets and cells that existing ribbons hold.
    rib->Run();
  }
  for (KROParallelRib* rib : _ribs)
    if (int n = rib->HasSolutions()) return n;
  return 0;
}

// Goes from a track on support 2 to its nuplet, then to that nuplet's cell on support 1. That cell
// is the macro tool's image of a guide edge, so the wires are searched for the cell having this
// image. Null means the track is not on support 2 or no wire matches.
KROCell* KROWireTopOp::GuideOf(KROParallelRib* rib, KROCell* track) const {
  int32_t support = 0, index = 0;
  if (!rib->LocateNuplet(track, nullptr, support, index) || support != 2) return nullptr;
  KROCell* image = rib->GetNuplet(index)->GetSupp(1)->GetSuppCell();
  KROTopRibMacroTool* macro = rib->GetMacroTool();
  for (KRORibInit* init : _inits) {
    KROWireInit* w = KROKindCast<KROWireInit>(init);
    KRODomain* wire = w ? w->GetWire() : nullptr;
    for (int32_t i = 1; wire && i <= wire->GetNbCellUses(); ++i)
      if (macro->GetSupportImage(wire->GetCell(i)) == image) return wire->GetCell(i);
  }
  return nullptr;
}

KROWire* KROWireTopOp::CreateWireParallel() {
  KROWire* last = nullptr;
  for (KROParallelRib* rib : _ribs) {
    std::vector<KRODomain*> wires;
    rib->ExportWires(nullptr, wires);
    for (KRODomain* w : wires) {
      KRODomain* copy = DuplicateDomain(rib->GetCreationBody(), _result, w);
      KROWire* wire = KROKindCast<KROWire>(copy);
      if (!wire) continue;
      _wires.push_back(wire);
      last = wire;
      // Each parallel edge is created from its guiding edge.
      for (int32_t i = 1; _journal && i <= w->GetNbCellUses() && i <= wire->GetNbCellUses(); ++i) {
        // The guide is looked up with the ribbon's own cell, while the journal receives the copy
        // at the same position. This relies on DuplicateDomain keeping the order of the cells.
        KROCell* guide = GuideOf(rib, w->GetCell(i));
        if (!guide) continue;
        KROListPtrKROGeometry from, to;
        from.Append(guide);
        to.Append(wire->GetCell(i));
        _journal->Report(21, from, to);
      }
    }
  }
  return last;
}

void KROWireTopOp::Run(int finish) {
  _finish = finish;
  CheckBodies();
  if (ComputeParallelRibbon() == 0) return;
  KROWire* last = CreateWireParallel();
  if (!last || !finish) return;
  // The wires have been copied by now, so the ribbons can go.
  CleanUp();
  KROTopologicalOperator topo(_factory, _journal);
  topo.CleanNewerUnused(_result);
  _result->Completed(0, "");
  CleanBodies();
  _cleaned = true;
}

// Finds where a vertex of the result lies and the matching parameter on the guide. Both indices
// count from 1; when edges share the vertex, the first in cell order wins. param and track are
// written only on success.
void KROWireTopOp::ReportVertex(KROVertex* vertex, int& wireIndex, int& edgeIndex, KROCrvParam& param,
                                KROEdgeCurve** track) {
  wireIndex = edgeIndex = 0;
  const double res = _factory->GetResolution(0);
  const KROMathPoint at = vertex->GetPoint()->GetMathPoint();
  // The created wire's edge the vertex's point lies on, and its parameter
  // on the edge's curve (the parallel's track: the copies share it).
  KROEdgeCurve* parallel = nullptr;
  double w = 0.0;
  for (int32_t d = 1; d <= _result->GetNbDomains() && wireIndex == 0; ++d) {
    KRODomain* domain = _result->GetDomain(d);
    bool created = false;
    for (KROWire* x : _wires) created = created || x == domain;
    if (!created) continue;
    for (int32_t c = 1; c <= domain->GetNbCellUses(); ++c) {
      KROEdge* edge = KROKindCast<KROEdge>(domain->GetCell(c));
      if (!edge) continue;
      KROCrvParam a, b;
      edge->GetVerticesParamsOnEdgeCurve(&a, &b);
      KRODistanceMinPtCrv nearest(_factory, at, edge->GetCurve());
      // The end parameters may come in either order, while the limits need low before high: 5 and
      // 2 become 2 to 5.
      nearest.SetLimits(KROCrvLimits(std::fmin(a.GetParam(), b.GetParam()), std::fmax(a.GetParam(), b.GetParam())));
      nearest.Run();
      if (nearest.GetNumberOfSolutions() == 0 || nearest.GetDistance(1) > res) continue;
      w = nearest.GetParam().GetParam();
      parallel = edge->GetCurve();
      edgeIndex = c;
      wireIndex = d;
      break;
    }
  }
  // Raised when no created edge passes within the resolution of the point, or when no ribbons are
  // left, as after a finishing Run, whose CleanUp empties _ribs.
  if (wireIndex == 0 || _ribs.empty())
    (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  // Carried onto the guide by the nuplet whose parallel it is.
  KROParallelRib* rib = _ribs.front();
  for (int32_t i = 1; i <= rib->GetNbNuplets(); ++i) {
    KROParallelGeoNuplet* g = KROKindCast<KROParallelGeoNuplet>(rib->GetNuplet(i)->GetGeoNuplet());
    // Curves are matched by pointer, which works because the copied edges share the ribbon's
    // track. Track 1 is the parallel and track 0 the guide.
    if (!g || g->GetTrack(1) != parallel) continue;
    KROCrvParam t;
    g->GetPointOnTrack(1, KROCrvParam(w, parallel), 0, t);
    param = t;
    if (track) *track = KROKindCast<KROEdgeCurve>(g->GetTrack(0));
    return;
  }
  (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
}
