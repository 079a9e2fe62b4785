// The shape checks of a profile and a center: faces of no area and
// boundaries or wires crossing themselves. Pairs of edges whose boxes
// meet are intersected, straight ones in closed form, others by the
// curve intersection; a meeting counts at a vertex both edges hold while
// it lies within the distance at which their tangents there part by the
// resolution.
#include "KROSweepProfileChecks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathBox.h"
#include "KROMathGeometry.h"
#include "KROMathLine.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROVertex.h"

namespace {

struct Side {
  KROEdge* edge;
  KROVertex* v0;
  KROVertex* v1;
  KROMathPoint p0, p1;
  double lo, hi;
  bool straight;
  KROMathBox box;
};

bool MakeSide(KROEdge* edge, Side& side) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam p0, p1;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) return false;
  side.edge = edge;
  side.v0 = side.v1 = nullptr;
  edge->GetVertices(&side.v0, &side.v1);
  side.lo = std::min(p0.GetParam(), p1.GetParam());
  side.hi = std::max(p0.GetParam(), p1.GetParam());
  if (side.hi <= side.lo) {
    // A closed edge: its vertex at both ends of its curve's limits.
    KROCrvLimits limits;
    curve->GetLimits(limits);
    side.lo = limits.GetLowValue();
    side.hi = limits.GetHighValue();
  }
  side.p0 = curve->EvalPoint(p0.GetParam());
  side.p1 = curve->EvalPoint(p1.GetParam());
  side.straight = side.v0 != side.v1 && kro_brepops::StraightCurve(curve);
  if (side.straight) {
    // A segment's box is its ends'.
    side.box.SetToEmpty();
    side.box.AddInside(side.p0);
    side.box.AddInside(side.p1);
  } else {
    edge->GetBoundingBox(side.box);
  }
  return side.hi > side.lo;
}

// How far the edge reaches: its chord, its box's diagonal when closed.
double Span(const Side& s) {
  if (s.v0 != s.v1) return s.p0.DistanceTo(s.p1);
  return KROMathPoint(s.box.GetMin(0), s.box.GetMin(1), s.box.GetMin(2))
      .DistanceTo(KROMathPoint(s.box.GetMax(0), s.box.GetMax(1), s.box.GetMax(2)));
}

// The unit tangent leaving the edge's vertex v (its start or its end).
KROMathVector Leaving(const Side& s, const KROVertex* v) {
  KROCrvParam p0, p1;
  s.edge->GetVerticesParamsOnEdgeCurve(&p0, &p1);
  const bool atStart = v == s.v0;
  KROMathPoint at;
  KROMathVector d;
  s.edge->GetCurve()->Evaluate((atStart ? p0 : p1).GetParam(), &at, &d);
  const double way = ((p1.GetParam() >= p0.GetParam()) == atStart) ? 1.0 : -1.0;
  const double n = d.Norm();
  return n > 0.0 ? d * (way / n) : d;
}

// The vertices both edges hold, with the radius about each within which a
// meeting is that vertex: where the tangents there part by the resolution.
struct Shared {
  KROMathPoint at;
  double radius;
};

std::vector<Shared> SharedVertices(const Side& a, const Side& b, double resolution) {
  std::vector<Shared> shared;
  for (KROVertex* v : {a.v0, a.v1}) {
    if (!v || (v != b.v0 && v != b.v1)) continue;
    if (v == a.v1 && a.v0 == a.v1) continue;
    const KROMathVector ta = Leaving(a, v), tb = Leaving(b, v);
    const double gap = (ta - tb).Norm();  // 2 sin of half the angle between them
    const double chord = std::min(Span(a), Span(b));
    double radius = gap > 0.0 ? 2.0 * resolution / gap : chord;
    radius = std::max(resolution, std::min(radius, 0.5 * chord));
    shared.push_back(Shared{v->GetPoint()->GetMathPoint(), radius});
  }
  return shared;
}

bool AtShared(const std::vector<Shared>& shared, const KROMathPoint& p) {
  return std::any_of(shared.begin(), shared.end(), [&](const Shared& s) { return p.DistanceTo(s.at) <= s.radius; });
}

// The nearest points of two segments.
void Nearest(const KROMathPoint& a0, const KROMathPoint& a1, const KROMathPoint& b0, const KROMathPoint& b1,
             KROMathPoint& pa, KROMathPoint& pb) {
  const KROMathVector u = a1 - a0, v = b1 - b0, w = a0 - b0;
  const double aa = u * u, bb = v * v, ab = u * v, au = u * w, bw = v * w;
  const double den = aa * bb - ab * ab;
  double s = den > 0.0 ? (ab * bw - bb * au) / den : 0.0;
  s = std::min(1.0, std::max(0.0, s));
  double t = bb > 0.0 ? (ab * s + bw) / bb : 0.0;
  if (t < 0.0 || t > 1.0) {
    t = std::min(1.0, std::max(0.0, t));
    s = aa > 0.0 ? std::min(1.0, std::max(0.0, (ab * t - au) / aa)) : 0.0;
  }
  pa = a0 + s * u;
  pb = b0 + t * v;
}

bool Cross(KROGeoFactory* factory, const Side& a, const Side& b, double resolution) {
  KROMathBox ba = a.box, bb = b.box;
  ba.Inflate(resolution);
  if (!ba.IsIntersecting(bb)) return false;
  const std::vector<Shared> shared = SharedVertices(a, b, resolution);
  if (a.straight && b.straight) {
    // Each end of one segment within the resolution of the other away from
    // a shared vertex, or the segments' nearest points there.
    KROMathPoint pa, pb;
    Nearest(a.p0, a.p1, b.p0, b.p1, pa, pb);
    if (pa.DistanceTo(pb) <= resolution && !AtShared(shared, pa)) return true;
    for (const KROMathPoint& p : {b.p0, b.p1}) {
      KROMathPoint qa, qb;
      Nearest(a.p0, a.p1, p, p, qa, qb);
      if (qa.DistanceTo(p) <= resolution && !AtShared(shared, p)) return true;
    }
    for (const KROMathPoint& p : {a.p0, a.p1}) {
      KROMathPoint qa, qb;
      Nearest(b.p0, b.p1, p, p, qa, qb);
      if (qa.DistanceTo(p) <= resolution && !AtShared(shared, p)) return true;
    }
    return false;
  }
  std::unique_ptr<KROIntersectionCrvCrv> meet(CreateIntersection(factory, a.edge->GetCurve(), KROCrvLimits(a.lo, a.hi),
                                                                 b.edge->GetCurve(), KROCrvLimits(b.lo, b.hi)));
  meet->BeginningPoint();
  while (meet->NextPoint())
    if (!AtShared(shared, meet->GetPointPosition())) return true;
  meet->BeginningCurve();
  while (meet->NextCurve()) {
    KROCrvLimits on, other;
    int16_t orientation = 0;
    meet->GetCurveLimits(on, other, orientation);
    KROEdgeCurve* curve = a.edge->GetCurve();
    const KROMathPoint from = curve->EvalPoint(on.GetLowValue()), to = curve->EvalPoint(on.GetHighValue());
    if (!AtShared(shared, from) || !AtShared(shared, to)) return true;
  }
  return false;
}

bool Crossing(KROGeoFactory* factory, const KROListPtrKROCell& edges, double resolution) {
  std::vector<Side> sides;
  sides.reserve(static_cast<size_t>(edges.Size()));
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    Side side;
    if (MakeSide(static_cast<KROEdge*>(edges[i]), side)) sides.push_back(side);
  }
  for (size_t i = 0; i < sides.size(); ++i)
    for (size_t j = i + 1; j < sides.size(); ++j)
      if (Cross(factory, sides[i], sides[j], resolution)) return true;
  return false;
}

}  // namespace

namespace kro_brepops {

bool StraightCurve(KROCurve* curve) {
  if (!curve) return false;
  if (dynamic_cast<KROLine*>(curve)) return true;
  // A pcurve line is straight on a plane only.
  if (auto* line = dynamic_cast<KROPLine*>(curve)) return dynamic_cast<KROPlane*>(line->GetSurface()) != nullptr;
  if (auto* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve)) {
    KROCurve* reference = edgeCurve->GetReferenceCurve();
    if (reference && reference != curve) return StraightCurve(reference);
  }
  // The definition is the caller's to free.
  const std::unique_ptr<KROMathGeometry> definition(curve->GetMathDefinition());
  return dynamic_cast<KROMathLine*>(definition.get()) != nullptr;
}

bool FlatOrCrossingFace(KROGeoFactory* factory, KROBody* profile) {
  const double resolution = factory->GetResolution(0);
  KROListPtrKROCell faces;
  profile->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* face = static_cast<KROFace*>(faces[i]);
    if (auto* plane = dynamic_cast<KROPlane*>(face->GetSurface())) {
      KROMathPoint origin;
      KROMathVector su, sv;
      plane->Evaluate(0.0, 0.0, &origin, &su, &sv);
      double area = 0.0;
      bool measured = true;
      for (int32_t k = 1; k <= face->GetNbDomains() && measured; ++k) {
        auto* loop = dynamic_cast<KROLoop*>(face->GetDomain(k));
        if (!loop) continue;
        try {
          area += loop->CalcArea();
        } catch (KROErrorThrow&) {  // an edge without a pcurve: no area to judge by
          measured = false;
        }
      }
      if (measured && !(std::fabs(area) * (su ^ sv).Norm() > resolution * resolution)) return true;
    }
    KROListPtrKROCell edges;
    face->GetCommonBorderCells(face, edges, 1);
    if (Crossing(factory, edges, resolution)) return true;
  }
  return false;
}

bool CrossingWire(KROGeoFactory* factory, KROBody* wire) {
  KROListPtrKROCell edges;
  wire->GetAllCells(edges, 1);
  return edges.Size() > 1 && Crossing(factory, edges, factory->GetResolution(0));
}

}  // namespace kro_brepops
