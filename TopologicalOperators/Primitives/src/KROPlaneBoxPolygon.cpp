// The polygon in which a plane meets a box, and the sides of a rectangle of
// parameters (face and skin operators).
#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathNorm.h"
#include "KROMathVector2D.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitivesInternal.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTrace.h"

namespace kro_prims {

namespace {

// The box edges met while polygonising the plane, with their points: written
// only when the trace "KROPlaneBoxPolygon" is switched on.
KROTrace& Trace() {
  static KROTrace trace("KROPlaneBoxPolygon");
  return trace;
}

}  // namespace

KROPCurve* SideLine(KROGeoFactory* factory, const KROSurParam& a, const KROSurParam& b, KROSurface* surface) {
  const double du = b.GetU() - a.GetU(), dv = b.GetV() - a.GetV();
  const double length = std::sqrt(du * du + dv * dv);
  if (length <= factory->GetModelSize()) return factory->CreatePLine(a, b, surface);
  const KROSurParam middle(a, b, 0.5);
  const KROCrvLimits limits(-0.5 * length, 0.5 * length);
  return factory->CreatePLine(surface, middle, KROMathVector2D(du / length, dv / length), &limits);
}

int RectangleSides(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& low, const KROSurParam& high,
                   std::unique_ptr<KROPCurve*[]>& sides, const std::function<void(KROPCurve*)>& made) {
  const KROSurParam corners[4] = {KROSurParam(low.GetU(), low.GetV(), low.GetReference()),
                                  KROSurParam(high.GetU(), low.GetV(), low.GetReference()),
                                  KROSurParam(high.GetU(), high.GetV(), low.GetReference()),
                                  KROSurParam(low.GetU(), high.GetV(), low.GetReference())};
  sides.reset(new KROPCurve*[4]);
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const KROSurParam& a = corners[i];
    const KROSurParam& b = corners[(i + 1) % 4];
    if (surface->IsDegenerateSide(a, b)) continue;
    sides[n] = SideLine(factory, a, b, surface);
    made(sides[n]);
    ++n;
  }
  return n;
}

void CheckPlaneCrossesBox(KROPlane* plane, const KROMathBox& box) {
  if (!plane) KRO_PRIMS_RAISE_NULL();
  double e[6];
  box.GetExtremities(e[0], e[1], e[2], e[3], e[4], e[5]);
  for (double x : e)
    if (!std::isfinite(x)) KRO_PRIMS_RAISE_INVALID("the box is not finite");
  if (!plane->GetMathPlane().Cross(box)) {
    KROPLXOutput::std_err << "Error in KROFaceOperator : Plan does not cross the box " << "\n";
    KRO_PRIMS_RAISE_NULL();
  }
}

void PlaneBoxPolygon(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box,
                     std::vector<KROPCurve*>& pcurves) {
  const KROMathPlane mathPlane = plane->GetMathPlane();
  const double res = factory->GetResolution(0);
  double low[3], high[3];
  box.GetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
  KROMathBox inflated(box);
  inflated.Inflate(res);

  struct Kept {
    double u, v, angle;
  };
  std::vector<Kept> kept;
  double su = 0.0, sv = 0.0;
  // The twelve edge lines of the box: four along each axis, from the lower
  // end of the box edge, the other two coordinates at their low or high value.
  for (int axis = 0; axis < 3; ++axis) {
    const int a1 = axis == 0 ? 1 : 0;
    const int a2 = 3 - axis - a1;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        double origin[3];
        origin[axis] = low[axis];
        origin[a1] = i == 0 ? low[a1] : high[a1];
        origin[a2] = j == 0 ? low[a2] : high[a2];
        double dir[3] = {0.0, 0.0, 0.0};
        dir[axis] = 1.0;
        const KROMathLine line{KROMathPoint(origin), KROMathDirection(dir)};
        Trace().TraPrint(1, "line :%d, %d, %d\n", axis, i, j);
        double u = 0.0, v = 0.0, t = 0.0;
        if (mathPlane.Intersect(line, u, v, t) != KROMathPlane::OnePoint) continue;
        const KROMathPoint p = mathPlane.EvalPoint(u, v);
        Trace().TraPrint(1, " X=%.17g Y=%.17g Z=%.17g\n", p.GetX(), p.GetY(), p.GetZ());
        if (!inflated.IsContaining(p, 0.0)) continue;
        kept.push_back({u, v, 0.0});
        su += u;
        sv += v;
        Trace().TraPrint(1, " inter : prm1=%.17g prm1=%.17g\n", u, v);
      }
  }
  if (kept.empty()) KRO_PRIMS_RAISE_NULL();
  const double cu = su / static_cast<double>(kept.size()), cv = sv / static_cast<double>(kept.size());
  const KROMathVector2D xAxis(1.0, 0.0);
  for (Kept& k : kept) {
    const KROMathVector2D d(k.u - cu, k.v - cv);
    k.angle = (d.GetX() == 0.0 && d.GetY() == 0.0) ? 0.0 : xAxis.GetAngleTo(d);
  }
  // Bubble sort over adjacent pairs: equal angles keep their order.
  for (size_t pass = 0; pass + 1 < kept.size(); ++pass)
    for (size_t k = 0; k + 1 < kept.size() - pass; ++k)
      if (kept[k].angle > kept[k + 1].angle) std::swap(kept[k], kept[k + 1]);
  // The corners, each farther than the resolution from the one before.
  std::vector<const Kept*> corners;
  const Kept* previous = &kept.back();
  for (const Kept& k : kept) {
    if (KROMathHypot(k.u - previous->u, k.v - previous->v) < res) continue;
    corners.push_back(&k);
    previous = &k;
  }
  // A polygon of fewer than three sides, or of an area below the square of
  // the resolution, is no face: refused before anything is made.
  double area = 0.0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Kept* a = corners[i];
    const Kept* b = corners[(i + 1) % corners.size()];
    area += ((a->u - cu) * (b->v - cv) - (b->u - cu) * (a->v - cv)) / 2.0;
  }
  if (corners.size() < 3 || !(std::fabs(area) >= res * res))
    KRO_PRIMS_RAISE_INVALID("the plane meets the box in a polygon smaller than the resolution");
  for (size_t i = 0; i < corners.size(); ++i) {
    const Kept* a = corners[(i + corners.size() - 1) % corners.size()];
    const Kept* b = corners[i];
    pcurves.push_back(
        factory->CreatePLine(KROSurParam(a->u, a->v, plane), KROSurParam(b->u, b->v, plane), plane));
  }
}

}  // namespace kro_prims
