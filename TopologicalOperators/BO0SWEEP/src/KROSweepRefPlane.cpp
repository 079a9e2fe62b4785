// The surface a profile's edges share and the profile's oriented plane.
#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybIntersect.h"
#include "KROHybOperator.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSweepKinds.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// The pcurves an edge's geometry carries: itself when it is one, those of
// its edge curve otherwise.
void PCurvesOf(KROGeometry* geometry, KROListPtr<KROPCurve>& pcurves) {
  // A pcurve is tested first and ends the search, so the result is either that one curve or the
  // pcurves among the edge curve's own. Null geometry or any other kind appends nothing.
  if (auto* pcurve = dynamic_cast<KROPCurve*>(geometry)) {
    pcurves.Append(pcurve);
    return;
  }
  auto* curve = dynamic_cast<KROEdgeCurve*>(geometry);
  if (!curve) return;
  KROListPtr<KROCurve> all;
  curve->GetAllCurves(all);
  for (int32_t i = 1; i <= all.Size(); ++i)
    if (auto* pcurve = dynamic_cast<KROPCurve*>(all[i])) pcurves.Append(pcurve);
}

// Surfaces are matched by pointer for a lone pcurve: an equal plane held in another object does
// not count.
bool HasPCurveOn(KROGeometry* geometry, const KROSurface* surface) {
  if (auto* pcurve = dynamic_cast<KROPCurve*>(geometry)) return pcurve->GetSurface() == surface;
  auto* curve = dynamic_cast<KROEdgeCurve*>(geometry);
  return curve && curve->GetPCurveOn(surface);
}

}  // namespace

// A surface shared by every edge must be among the first edge's pcurves, so only those are
// candidates, and the first to pass wins. Edges without geometry are skipped rather than failing
// the search. Null means no body, no geometry or no shared surface.
KROSurface* KROSweepEngine::GetBodyCommonSupport(KROBody* body) const {
  if (!body) return nullptr;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  std::vector<KROGeometry*> geometries;
  for (int32_t i = 1; i <= edges.Size(); ++i)
    if (KROGeometry* geometry = edges[i]->GetGeometry()) geometries.push_back(geometry);
  if (geometries.empty()) return nullptr;
  KROListPtr<KROPCurve> candidates;
  PCurvesOf(geometries.front(), candidates);
  for (int32_t i = 1; i <= candidates.Size(); ++i) {
    KROSurface* surface = candidates[i]->GetSurface();
    bool shared = surface != nullptr;
    // Starts at 1 because the candidate came from geometry 0; with a single edge, its first
    // non-null surface is returned.
    for (size_t k = 1; shared && k < geometries.size(); ++k) shared = HasPCurveOn(geometries[k], surface);
    if (shared) return surface;
  }
  return nullptr;
}

// The plane comes from the axis for a revolution, else from the profile's first face, with its
// normal turned to the way the sweep leaves the profile.
KROMathPlane KROSweepEngine::GetRefPlane() {
  if (GetSweepType() == KROSweepRevolution) {
    const KROMathAxis axis = static_cast<KRORevolEngine*>(this)->GetAxis();
    return KROMathPlane(axis.GetOrigin(), KROMathVector(axis.GetFirstDirection()),
                        KROMathVector(axis.GetSecondDirection()));
  }
  KROListPtrKROCell faces;
  if (_profile) _profile->GetAllCells(faces, 2);
  // A null profile leaves the list empty and so ends in the same error as a first face that is not
  // planar.
  KROPlane* support = faces.Size() ? dynamic_cast<KROPlane*>(static_cast<KROFace*>(faces[1])->GetSurface()) : nullptr;
  if (!support) RaiseInput(2, "TopOpInInvalidProfileBody");
  KROMathPlane plane = support->GetMathPlane();
  // Taken before any reversal: both sign tests below measure against the support's own normal.
  const KROMathVector n(plane.GetNormal());
  if (GetSweepType() == KROSweepPrism) {
    // With normal (0,0,1) and direction (0,0,-1) the product is -1 and the plane turns; a product
    // of 0 leaves it.
    if (KROMathVector(static_cast<KROPrismEngine*>(this)->GetDirection()) * n < 0.0) plane.Reverse();
    return plane;
  }
  // Where the center crosses the profile: the center's tangent there,
  // taken along the center's wire.
  if (!_center || _center->GetNbDomains() < 1) RaiseInput(2, "TopOpInInvalidProfileBody");
  std::unique_ptr<KROHybOperator> intersect(CreateHybIntersect(_factory, _center, _profile, nullptr));
  KROBody* crossing = nullptr;
  if (intersect) {
    intersect->Run();
    crossing = intersect->GetResult();
  }
  if (!crossing) RaiseInput(2, "TopOpInInvalidProfileBody");
  KROTopologicalOperator op(_factory);
  KROMathPoint at;
  bool found = false;
  for (int32_t i = 1; i <= crossing->GetNbDomains() && !found; ++i) {
    KRODomain* domain = crossing->GetDomain(i);
    // Only isolated points count; a stretch of the center lying in the profile gives no single
    // crossing.
    if (domain->GetLowDimension() != 0 || domain->GetNbCellUses() < 1) continue;
    auto* vertex = static_cast<KROVertex*>(domain->GetCell(1));
    found = vertex->GetPoint() != nullptr;
    if (found) at = vertex->GetPoint()->GetMathPoint();
  }
  // The point is already copied into a local, and removal comes before the check so that a failed
  // search leaves no crossing body behind.
  op.RemoveBody(crossing);
  if (!found) RaiseInput(2, "TopOpInInvalidProfileBody");
  // The center cell the crossing lies on: a vertex, else exactly one edge.
  const double resolution = _factory->GetResolution(0);
  KRODomain* wire = _center->GetDomain(1);
  KROEdge* edge = nullptr;
  int16_t orientation = 0;
  int onEdges = 0;
  // At a vertex shared by two edges, the first in wire order gives the tangent.
  for (int32_t i = 1; i <= wire->GetNbCellUses() && !edge; ++i) {
    int16_t o = 1;
    auto* e = dynamic_cast<KROEdge*>(wire->GetCell(i, &o));
    if (!e) continue;
    KROVertex *p = nullptr, *q = nullptr;
    e->GetVertices(&p, &q);
    for (KROVertex* v : {p, q})
      if (v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(at) <= resolution) {
        edge = e;
        orientation = o;
      }
  }
  if (!edge) {
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
      int16_t o = 1;
      auto* e = dynamic_cast<KROEdge*>(wire->GetCell(i, &o));
      KROEdgeCurve* curve = e ? e->GetCurve() : nullptr;
      KROCrvParam t;
      double distance = 0.0;
      if (!curve || !curve->GetParamOfPoint(at, t, nullptr, &distance) || distance > resolution) continue;
      // Counting goes on after the first hit, so that 0 or 2 matching edges are both refused
      // below.
      if (++onEdges == 1) {
        edge = e;
        orientation = o;
      }
    }
    if (onEdges != 1) RaiseInput(2, "TopOpInInvalidProfileBody");
  }
  KROEdgeCurve* curve = edge->GetCurve();
  // Computed afresh, since the vertex search yields an edge but no parameter.
  KROCrvParam t;
  if (!curve || !curve->GetParamOfPoint(at, t)) RaiseInput(2, "TopOpInInvalidProfileBody");
  const double along = curve->EvalFirstDeriv(t) * n;
  // The derivative follows the curve, the orientation the wire: along = -2 turns the plane for
  // orientation 1, but not for -1, where the wire runs the curve backwards. A tangent lying in the
  // plane gives 0 and changes nothing.
  if ((along < 0.0 && orientation == 1) || (along > 0.0 && orientation == -1)) plane.Reverse();
  return plane;
}
