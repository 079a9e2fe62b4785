// Geometric helpers of the B-rep kernel: points of vertices on curves and
// integrals along pcurves.
#include <cmath>

#include "KROBrepInternal.h"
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
  return IntegrateGauss(
      [&](double t) {
        KROMathPoint2D uv;
        KROMathVector2D d1;
        pcurve->EvaluateUV(t, &uv, &d1);
        return uv.GetX() * d1.GetY();
      },
      t0, t1, 32);
}

}  // namespace kro_kernel
