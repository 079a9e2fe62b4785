// Geometric helpers of the B-rep kernel: points of vertices on curves and
// integrals along pcurves.
#include <algorithm>
#include <cmath>

#include "KROBrepInternal.h"
#include "KROKernelTolerances.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"

namespace kro_kernel {

bool PointParamOnCurve(const KROGeometry* point, const KROCurve* curve, KROCrvParam& param) {
  if (!point || !curve) return false;
  if (const KROPointOnEdgeCurve* poec = dynamic_cast<const KROPointOnEdgeCurve*>(point))
    if (poec->GetParamOnCurve(curve, param)) return true;
  if (const KROPoint* p = dynamic_cast<const KROPoint*>(point)) return p->GetCrvParamOn(curve, param) != 0;
  return false;
}

bool PointPosition(const KROGeometry* point, KROMathPoint& position) {
  const KROPoint* p = dynamic_cast<const KROPoint*>(point);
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

double IntegrateUdV(const KROPCurve* pcurve, double t0, double t1) {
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
  return IntegrateAdaptive(
      [&](double t) {
        KROMathPoint2D uv;
        KROMathVector2D d1;
        pcurve->EvaluateUV(t, &uv, &d1);
        return uv.GetX() * d1.GetY();
      },
      t0, t1, kro_tol::kCheckIntegralShare, kro_tol::kCheckIntegralShare * largestU * (vMax - vMin));
}

}  // namespace kro_kernel
