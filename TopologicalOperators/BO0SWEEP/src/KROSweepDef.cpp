// The general sweep along a center of curves.
#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROSweep.h"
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

KROSweepDef::~KROSweepDef() = default;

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
