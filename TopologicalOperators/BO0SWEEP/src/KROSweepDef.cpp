// The general sweep along a center of curves.
#include <algorithm>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROSetOfCrvParams.h"
#include "KROSweep.h"
#include "KROSweepSpec.h"
#include "KROTopBodyTools.h"
#include "KROVertex.h"

KROSweepDef::KROSweepDef(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtrudeDef* definition,
                         KROPLXJournalList* journal)
    : KROSweep(factory, profile, center, journal) {
  _existingOff = 1;
  _geoDef.reset(new KROSweepGeo2Def(_existingOff, definition, nullptr));
}

KROSweepDef::KROSweepDef(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtruder* extruder,
                         KROPLXJournalList* journal)
    : KROSweep(factory, profile, center, journal) {
  _existingOff = 0;
  _geoDef.reset(new KROSweepGeo2Def(_existingOff, nullptr, extruder));
}

KROSweepDef::~KROSweepDef() { ForgetEdgesToBeCut(); }

void KROSweepDef::ForgetEdgesToBeCut() {
  for (int32_t i = 1; i <= _edgesToBeCut.Size(); ++i) {
    delete _edgesToBeCut[i];
    _edgesToBeCut[i] = nullptr;
  }
  _edgesToBeCut = kro_brepops::KROListPtrEdgeToBeCut();
}

void KROSweepDef::Clear() {
  KROSweep::Clear();
  ForgetEdgesToBeCut();
}

void KROSweepDef::GeoExtrudeLate(kro_brepops::BrepCell* record) {
  KROCell* cell = record ? record->GetBCell() : nullptr;
  if (!cell) return;
  KROCell* pc = record->GetProfSpec()->GetCell();
  KROCell* cc = record->GetCntSpec()->GetCell();
  const bool corner = cc->GetDimension() == 0 && !IsCenterVertexC1(static_cast<KROVertex*>(cc));
  if (cell->GetGeometry() && !corner) return;
  KROSweep::GeoExtrudeLate(record);
  // A profile edge at a corner of the center: its edge is cut where the
  // sweep object asks (an extruder only; a definition has no corners).
  if (!corner || pc->GetDimension() != 1 || cell->GetDimension() != 1 || !record->GetExtrude() ||
      !record->GetExtrude()->GetExtruded())
    return;
  KROSetOfCrvParams* breaks = nullptr;
  record->GetExtrude()->GetCuttingParams(breaks);
  if (breaks && breaks->GetNumberOfParams() > 0)
    _edgesToBeCut.Append(new kro_brepops::EdgeToBeCut(static_cast<KROEdge*>(cell), breaks));
}

void KROSweepDef::NonIsoExtrude() {
  for (int32_t i = 1; i <= _edgesToBeCut.Size(); ++i) {
    const kro_brepops::EdgeToBeCut* record = _edgesToBeCut[i];
    KROEdge* edge = record ? record->GetEdge() : nullptr;
    KROSetOfCrvParams* breaks = record ? record->GetSetOfBreaks() : nullptr;
    if (!edge || !breaks) continue;
    KROCrvParam ps, pe;
    edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    const double p = std::min(ps.GetParam(), pe.GetParam()), q = std::max(ps.GetParam(), pe.GetParam());
    std::vector<double> inside;
    for (int k = 1; k <= breaks->GetNumberOfParams(); ++k) {
      const double t = breaks->GetParam(k).GetParam();
      if (t > p && t < q) inside.push_back(t);
    }
    if (inside.empty()) continue;
    // The edge is split in place: an edge the result does not hold cannot be.
    if (!_result || !_result->HoldsCell(edge)) RaiseInternal(16, "TopOpIntBadGeometry");
    KROTopBodyTools::SplitEdge(_factory, _result, edge, inside, GetTopReport());
  }
}

void KROSweepDef::SetCenter() {
  KRODomain* wire = _center->GetDomain(1);
  KROListPtr<KROCurve> curves;
  std::vector<int> orientations;
  for (int32_t i = 1; wire && i <= wire->GetNbCellUses(); ++i) {
    int16_t inWire = 1, onCurve = 1;
    auto* edge = static_cast<KROEdge*>(wire->GetCell(i, &inWire));
    curves.Append(edge->GetCurve(&onCurve));
    orientations.push_back((inWire == -1 ? -1 : 1) * (onCurve == -1 ? -1 : 1));
  }
  _geoDef->SetCenterCurves(curves, orientations);
  if (_existingOff) return;
  _geoDef->SetCenterBody(_center);
  _geoDef->SetProfileBody(_profile);
  _corners = KROListPtr<KROVertex>();
  _cornerEdges = KROListPtr<KROEdge>();
  _cornerLimits.clear();
  _geoDef->GetDiscontinuityVerticesOnCenter(_corners, _cornerEdges, _cornerLimits);
}

bool KROSweepDef::IsCenterVertexC1(KROVertex* vertex) { return _corners.Locate(vertex) <= 0; }

void KROSweepDef::GetCenterEdgeLimits(KROEdge* edge, KROCrvLimits& limits) {
  const int32_t at = _cornerEdges.Locate(edge);
  if (at > 0 && static_cast<size_t>(at) <= _cornerLimits.size()) {
    limits = _cornerLimits[static_cast<size_t>(at - 1)];
    return;
  }
  KROSweep::GetCenterEdgeLimits(edge, limits);
}

void KROSweepDef::CenterExtrapole() {
  SetVerifCenter();
  // Offset limits stand at the center's ends; the others wait for the
  // relimitation (refused by Run before this point).
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *e1 = nullptr, *e2 = nullptr;
  int16_t s1 = 0, s2 = 0;
  GetBodyExtremities(_center, first, e1, s1, last, e2, s2);
  if (GetLimit(Start)) GetLimit(Start)->SetAssociateCell(first);
  if (GetLimit(End)) GetLimit(End)->SetAssociateCell(last);
  // The orientation of the swept volumes, in the topological extrusion,
  // already asks the moving frame.
  SetCenter();
}
