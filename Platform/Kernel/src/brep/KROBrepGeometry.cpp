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
  // Composite 8-point Gauss-Legendre: exact for polynomial pcurves of low
  // degree, and converged far below any tolerance for conics and splines.
  static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
  static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
  const int pieces = 32;
  const double h = (t1 - t0) / pieces;
  double sum = 0.0;
  for (int k = 0; k < pieces; ++k) {
    const double mid = t0 + (k + 0.5) * h, half = 0.5 * h;
    for (int i = 0; i < 4; ++i)
      for (int s = -1; s <= 1; s += 2) {
        const double t = mid + s * half * x[i];
        KROMathPoint2D uv;
        KROMathVector2D d1;
        pcurve->EvaluateUV(t, &uv, &d1);
        sum += w[i] * half * uv.GetX() * d1.GetY();
      }
  }
  return sum;
}

}  // namespace kro_kernel
