// Geometric helpers of the B-rep kernel: points of vertices on curves and
// integrals along pcurves (in closed form along straight runs and circular
// arcs, exactly along polynomial splines, adaptively along the others).
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "KROBrepInternal.h"
#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROMathVector2D.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPCurveRun.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"

namespace kro_kernel {

bool PointParamOnCurve(const KROGeometry* point, const KROCurve* curve, KROCrvParam& param) {
  if (!point || !curve) return false;
  if (const KROPointOnEdgeCurve* poec = KROKindCast<const KROPointOnEdgeCurve>(point))
    if (poec->GetParamOnCurve(curve, param)) return true;
  if (const KROPoint* p = KROKindCast<const KROPoint>(point)) return p->GetCrvParamOn(curve, param) != 0;
  return false;
}

bool PointPosition(const KROGeometry* point, KROMathPoint& position) {
  const KROPoint* p = KROKindCast<const KROPoint>(point);
  if (!p) return false;
  position = p->GetMathPoint();
  return true;
}

void SamplePCurve(const KROPCurve* pcurve, double t0, double t1, int n, std::vector<double>& u,
                  std::vector<double>& v) {
  for (int i = 0; i <= n; ++i) {
    // The last sample exactly at t1.
    const double t = i == n ? t1 : t0 + (t1 - t0) * i / n;
    KROMathPoint2D uv;
    pcurve->EvaluateUV(t, &uv);
    u.push_back(uv.GetX());
    v.push_back(uv.GetY());
  }
}

namespace {

// The knots of a non-periodic B-spline pcurve strictly between t0 and t1,
// in our parameter, in order from t0 to t1; false for other pcurves. The
// spline's degree and rationality come with them, and the spline itself
// with its map from our parameter.
bool SplineBreaks(const KROPCurve* pcurve, double t0, double t1, std::vector<double>& breaks, int& degree,
                  bool& rational, Handle(Geom2d_Curve)& c2d, kro_platform::KROParamMap1D& map) {
  if (!kro_platform::KROGetOCCTPCurve(pcurve, c2d, map)) return false;
  const Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(c2d);
  if (b.IsNull() || b->IsPeriodic()) return false;
  degree = b->Degree();
  rational = b->IsRational();
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  breaks.clear();
  for (int i = 1; i <= b->NbKnots(); ++i) {
    const double t = map.FromOCCT(b->Knot(i));
    if (t > lo && t < hi) breaks.push_back(t);
  }
  std::sort(breaks.begin(), breaks.end());
  if (t1 < t0) std::reverse(breaks.begin(), breaks.end());
  return true;
}

}  // namespace

}  // namespace kro_kernel

bool KROExactPCurveRun(const KROPCurve* pcurve, double t0, double t1, KROPCurveRun& run) {
  const bool straight = KROKindCast<const KROPLine>(pcurve) != nullptr;
  const KROPCircle* circle = straight ? nullptr : KROKindCast<const KROPCircle>(pcurve);
  if (!straight && !circle) return false;
  KROMathPoint2D a, b;
  pcurve->EvaluateUV(t0, &a);
  pcurve->EvaluateUV(t1, &b);
  KROPCurveRun out;
  out.uMin = std::min(a.GetX(), b.GetX());
  out.uMax = std::max(a.GetX(), b.GetX());
  out.vMin = std::min(a.GetY(), b.GetY());
  out.vMax = std::max(a.GetY(), b.GetY());
  if (straight) {
    out.udv = 0.5 * (a.GetX() + b.GetX()) * (b.GetY() - a.GetY());
    run = out;
    return true;
  }
  const KROSurParam c = circle->GetCenter();
  const double cu = c.GetU(), cv = c.GetV(), r = circle->GetRadius();
  auto wrap = [](double angle) {
    while (angle > KROPI) angle -= 2.0 * KROPI;
    while (angle <= -KROPI) angle += 2.0 * KROPI;
    return angle;
  };
  const double start = std::atan2(a.GetY() - cv, a.GetX() - cu);
  double swept = 0.0, previous = start;
  for (int k = 1; k <= 4; ++k) {
    KROMathPoint2D q = b;
    if (k < 4) pcurve->EvaluateUV(t0 + 0.25 * k * (t1 - t0), &q);
    const double angle = std::atan2(q.GetY() - cv, q.GetX() - cu);
    swept += wrap(angle - previous);
    previous = angle;
  }
  const double xy0 = (a.GetX() - cu) * (a.GetY() - cv), xy1 = (b.GetX() - cu) * (b.GetY() - cv);
  out.udv = cu * (b.GetY() - a.GetY()) + 0.5 * (r * r * swept + xy1 - xy0);
  // The circle's extreme points at the angles 0, pi/2, pi and 3pi/2 that
  // the run passes.
  const double extreme[4][2] = {{cu + r, cv}, {cu, cv + r}, {cu - r, cv}, {cu, cv - r}};
  for (int k = 0; k < 4; ++k) {
    const double axis = 0.5 * KROPI * k;
    double ahead = std::fmod(swept >= 0.0 ? axis - start : start - axis, 2.0 * KROPI);
    if (ahead < 0.0) ahead += 2.0 * KROPI;
    if (ahead > std::fabs(swept)) continue;
    out.uMin = std::min(out.uMin, extreme[k][0]);
    out.uMax = std::max(out.uMax, extreme[k][0]);
    out.vMin = std::min(out.vMin, extreme[k][1]);
    out.vMax = std::max(out.vMax, extreme[k][1]);
  }
  run = out;
  return true;
}

namespace kro_kernel {

double IntegrateUdV(const KROPCurve* pcurve, double t0, double t1) {
  KROPCurveRun run;
  if (KROExactPCurveRun(pcurve, t0, t1, run)) return run.udv;
  // A polynomial spline: u v' is a polynomial of degree 2p - 1 on each knot
  // span, which the 7-point Gauss rule integrates exactly up to p = 7.
  // Other splines are integrated span by span, where they are smooth.
  std::vector<double> breaks;
  int degree = 0;
  bool rational = false;
  Handle(Geom2d_Curve) c2d;
  kro_platform::KROParamMap1D map;
  const bool spline = SplineBreaks(pcurve, t0, t1, breaks, degree, rational, c2d, map);
  // A spline is read span by span through its span's polynomial (the
  // integration stays within a span between breaks): locating the span and
  // its poles again at every node costs more than the rest of the integrand.
  std::optional<Geom2dAdaptor_Curve> spans;
  if (spline) spans.emplace(c2d);
  auto udv = [&](double t) {
    if (spans) {
      gp_Pnt2d P;
      gp_Vec2d V;
      kro_platform::KROOCCTCall("pcurve evaluation", [&] { spans->D1(map.ToOCCT(t), P, V); });
      return P.X() * V.Y() / map.a;
    }
    KROMathPoint2D uv;
    KROMathVector2D d1;
    pcurve->EvaluateUV(t, &uv, &d1);
    return uv.GetX() * d1.GetY();
  };
  const bool exact = spline && !rational && 2 * degree - 1 <= kro_math::kGaussExactDegree;
  if (exact) {
    breaks.insert(breaks.begin(), t0);
    breaks.push_back(t1);
    double sum = 0.0;
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
      const double centre = 0.5 * (breaks[k] + breaks[k + 1]), half = 0.5 * (breaks[k + 1] - breaks[k]);
      double span = kro_math::kGaussWeights[3] * udv(centre);
      for (int i = 0; i < 3; ++i) {
        const double dx = half * kro_math::kKronrodNodes[2 * i + 1];
        span += kro_math::kGaussWeights[i] * (udv(centre - dx) + udv(centre + dx));
      }
      sum += span * half;
    }
    return sum;
  }
  // Scale of the integral from the ends and the middle: the largest |u| times
  // the largest stretch in v (an edge along u = 0 integrates rounding).
  double largestU = 0.0, vMin = 0.0, vMax = 0.0;
  for (int i = 0; i < 3; ++i) {
    KROMathPoint2D uv;
    pcurve->EvaluateUV(t0 + 0.5 * i * (t1 - t0), &uv);
    largestU = std::max(largestU, std::fabs(uv.GetX()));
    vMin = i ? std::min(vMin, uv.GetY()) : uv.GetY();
    vMax = i ? std::max(vMax, uv.GetY()) : uv.GetY();
  }
  const double absTol = kro_tol::kCheckIntegralShare * largestU * (vMax - vMin);
  if (!spline || breaks.empty())
    return IntegrateAdaptive(udv, t0, t1, kro_tol::kCheckIntegralShare, absTol);
  breaks.insert(breaks.begin(), t0);
  breaks.push_back(t1);
  double sum = 0.0;
  for (size_t k = 0; k + 1 < breaks.size(); ++k)
    sum += IntegrateAdaptive(udv, breaks[k], breaks[k + 1], kro_tol::kCheckIntegralShare,
                             absTol * std::fabs(breaks[k + 1] - breaks[k]) / std::fabs(t1 - t0));
  return sum;
}

}  // namespace kro_kernel
