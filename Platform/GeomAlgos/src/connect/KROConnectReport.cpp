// The report of a connect's sections onto a pcurve lying on a support: the
// sections' equations F(x) = 0 (one unknown more than equations) and the
// contact on the support held on the pcurve, uv_k(x) = q(p), make a square
// system in (x, p), solved by Newton from the caller's estimate with a
// Jacobian of central differences. The iteration ends when the centres
// agree and the contact lies on the pcurve within a tenth of the
// resolution in 3D, or fails (no point found) after a bounded number of
// steps or where the sections are not defined.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROConnect.h"
#include "KROConnectFunctions.h"
#include "KROCrvLimits.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "core/KROLinearSolve.h"
#include "core/KROTolerances.h"

namespace {

// Newton steps of the report: a converging start doubles its digits per
// step, a start that needs more is no estimate of the crossing.
constexpr int kReportSteps = 30;

}  // namespace

int KROConnect::ReportSolutionOnPCurve(int support, const KROPCurve* pcurve, std::vector<double>& x, double& p,
                                       int& found) const {
  using namespace kro_platform;
  found = 0;
  if (support < 0 || support >= _nbSupports) KRORaiseGeoOpIn("GeoOpInIndex", "no support of that index");
  const size_t n = NbUnknowns();
  const int m = _fn->GetNbEquations();
  const KROSurface* surface = _fn->GetTrackSurface(support);
  if (!pcurve || !surface || pcurve->GetSurface() != surface || x.size() != n || !std::isfinite(p)) return 0;
  for (double v : x)
    if (!std::isfinite(v)) return 0;
  const double res = GetTolerance();
  const size_t size = n + 1;  // (x, p); equations m + 2 = n + 1
  // The residual: F(x), then the contact's parameters less the pcurve's.
  auto residual = [&](const std::vector<double>& z, std::vector<double>& g) {
    g.assign(size, 0.0);
    if (!_fn->Value(z.data(), g.data())) return false;
    double c[3], uv[2];
    if (!_fn->Contact(support, z.data(), c, uv)) return false;
    if (!std::isfinite(z[n])) return false;
    KROMathPoint2D q;
    pcurve->EvaluateUV(z[n], &q);
    g[static_cast<size_t>(m)] = uv[0] - q.GetX();
    g[static_cast<size_t>(m) + 1] = uv[1] - q.GetY();
    return true;
  };
  // Converged: the centres of the two supports within the resolution's
  // share (the equations are lengths) and the contact on the pcurve in 3D.
  auto converged = [&](const std::vector<double>& z, const std::vector<double>& g) {
    for (int k = 0; k < m; ++k)
      if (std::fabs(g[static_cast<size_t>(k)]) > ga::kApproximationShare * res) return false;
    double c[3], uv[2];
    KROMathPoint2D q;
    if (!_fn->Contact(support, z.data(), c, uv)) return false;
    pcurve->EvaluateUV(z[n], &q);
    return surface->EvalPoint(uv[0], uv[1]).DistanceTo(surface->EvalPoint(q.GetX(), q.GetY())) <=
           ga::kApproximationShare * res;
  };
  std::vector<double> z(x);
  z.push_back(p);
  std::vector<double> g, gp, gm, jac(size * size);
  for (int step = 0; step <= kReportSteps; ++step) {
    if (!residual(z, g)) return 1;
    if (converged(z, g)) {
      KROCrvLimits limits;
      pcurve->GetLimits(limits);
      const double lo = std::min(limits.GetLowValue(), limits.GetHighValue());
      const double hi = std::max(limits.GetLowValue(), limits.GetHighValue());
      KROMathPoint2D q, e;
      pcurve->EvaluateUV(z[n], &q);
      pcurve->EvaluateUV(std::min(hi, std::max(lo, z[n])), &e);
      if (surface->EvalPoint(q.GetX(), q.GetY()).DistanceTo(surface->EvalPoint(e.GetX(), e.GetY())) > res) return 1;
      x.assign(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(n));
      p = z[n];
      found = 1;
      return 1;
    }
    if (step == kReportSteps) break;
    for (size_t j = 0; j < size; ++j) {
      const double h = std::max(ga::kDifferenceFloor, ga::kDifferenceShare * std::fabs(z[j]));
      std::vector<double> zp(z), zm(z);
      zp[j] += h;
      zm[j] -= h;
      if (!residual(zp, gp) || !residual(zm, gm)) return 1;
      for (size_t i = 0; i < size; ++i) jac[i * size + j] = (gp[i] - gm[i]) / (2.0 * h);
    }
    std::vector<double> d(g);
    double scale = 0.0;
    for (double v : jac) scale = std::max(scale, std::fabs(v));
    if (!ga::SolveLinear(jac.data(), static_cast<int>(size), d.data(), static_cast<int>(size),
                         ga::kGuardShare * scale))
      return 1;
    for (size_t j = 0; j < size; ++j) z[j] -= d[j];
  }
  return 1;
}
