// Geometric helpers of the B-rep kernel: points of vertices on curves and
// integrals along pcurves.
#include <Geom2d_BSplineCurve.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBrepInternal.h"
#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROMathVector2D.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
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
// spline's degree and rationality come with them.
bool SplineBreaks(const KROPCurve* pcurve, double t0, double t1, std::vector<double>& breaks, int& degree,
                  bool& rational) {
  Handle(Geom2d_Curve) c2d;
  kro_platform::KROParamMap1D map;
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

namespace {

// The integral of u dv along a straight run or a circular arc of the
// parameter plane, in closed form; false for other curves. Along a segment
// u is affine in v, so the integral is the trapezoid. Along an arc of centre
// (cu, cv) and radius r, with x = u - cu and y = v - cv, the integral of
// x dy is (r^2 dA + [x y]) / 2, dA the signed angle swept (taken by quarters
// of the run, each under half a turn).
bool ExactUdV(const KROPCurve* pcurve, double t0, double t1, double& integral) {
  const bool straight = KROKindCast<const KROPLine>(pcurve) != nullptr;
  const KROPCircle* circle = straight ? nullptr : KROKindCast<const KROPCircle>(pcurve);
  if (!straight && !circle) return false;
  KROMathPoint2D a, b;
  pcurve->EvaluateUV(t0, &a);
  pcurve->EvaluateUV(t1, &b);
  if (straight) {
    integral = 0.5 * (a.GetX() + b.GetX()) * (b.GetY() - a.GetY());
    return true;
  }
  const KROSurParam c = circle->GetCenter();
  const double cu = c.GetU(), cv = c.GetV(), r = circle->GetRadius();
  auto wrap = [](double angle) {
    while (angle > KROPI) angle -= 2.0 * KROPI;
    while (angle <= -KROPI) angle += 2.0 * KROPI;
    return angle;
  };
  double swept = 0.0, previous = std::atan2(a.GetY() - cv, a.GetX() - cu);
  for (int k = 1; k <= 4; ++k) {
    KROMathPoint2D q = b;
    if (k < 4) pcurve->EvaluateUV(t0 + 0.25 * k * (t1 - t0), &q);
    const double angle = std::atan2(q.GetY() - cv, q.GetX() - cu);
    swept += wrap(angle - previous);
    previous = angle;
  }
  const double xy0 = (a.GetX() - cu) * (a.GetY() - cv), xy1 = (b.GetX() - cu) * (b.GetY() - cv);
  integral = cu * (b.GetY() - a.GetY()) + 0.5 * (r * r * swept + xy1 - xy0);
  return true;
}

}  // namespace

double IntegrateUdV(const KROPCurve* pcurve, double t0, double t1) {
  double closedForm = 0.0;
  if (ExactUdV(pcurve, t0, t1, closedForm)) return closedForm;
  auto udv = [&](double t) {
    KROMathPoint2D uv;
    KROMathVector2D d1;
    pcurve->EvaluateUV(t, &uv, &d1);
    return uv.GetX() * d1.GetY();
  };
  // A polynomial spline: u v' is a polynomial of degree 2p - 1 on each knot
  // span, which the 7-point Gauss rule integrates exactly up to p = 7.
  // Other splines are integrated span by span, where they are smooth.
  std::vector<double> breaks;
  int degree = 0;
  bool rational = false;
  const bool spline = SplineBreaks(pcurve, t0, t1, breaks, degree, rational);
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
