/*
 * Turns places where the seeding could not converge into isolated tangent contacts. Each candidate
 * passes through a chain of filters, from cheap to costly: not near one already tried, surfaces
 * close enough after a minimisation, normals parallel, not on a known curve, not already found.
 * The solution curves must therefore be known before this runs, since `onCurve` decides against
 * them.
 */
#include "intersection/marching/KROSurSurTouching.h"

#include <cmath>

#include "KROGeomAlgosSolver.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"

namespace kro_platform {

std::vector<KROSSPoint> TouchingPoints(const KROSurface* s1, const KROSurface* s2, const KROSSBox& box, double res,
                                       double angularRes, const std::vector<KROUV4>& candidates,
                                       const std::function<bool(const KROMathPoint&)>& onCurve) {
  std::vector<KROSSPoint> out;
  if (candidates.empty()) return out;
  const KROSurface* s[2] = {s1, s2};
  const ga::ParamObject a = ga::ParamObject::Surface(s1, box.low[0], box.high[0], box.low[1], box.high[1]);
  const ga::ParamObject b = ga::ParamObject::Surface(s2, box.low[2], box.high[2], box.low[3], box.high[3]);
  // Candidates come in clusters around each contact (every small patch
  // pair near it): one minimisation per cluster.
  const double cluster = ga::kFarSolution * res;
  std::vector<KROMathPoint> tried;
  for (const KROUV4& c : candidates) {
    const KROMathPoint from = s1->EvalPoint(c[0], c[1]);
    bool near = false;
    for (const KROMathPoint& q : tried) near = near || q.DistanceTo(from) <= cluster;
    if (near) continue;
    // Recorded before the minimisation, so a candidate that fails also silences its neighbours.
    // Distances are measured to the candidates tried, not to the contacts found.
    tried.push_back(from);
    double x[4] = {c[0], c[1], c[2], c[3]};
    ga::PairSolution sol;
    if (!ga::MinimizePair(a, b, x, sol) || sol.distance > ga::kOnSolutionShare * res) continue;
    KROMathPoint p;
    KROMathVector su, sv, tu, tv;
    s1->Evaluate(sol.x[0], sol.x[1], &p, &su, &sv);
    s2->Evaluate(sol.x[2], sol.x[3], &p, &tu, &tv);
    const KROMathVector n1 = su ^ sv, n2 = tu ^ tv;
    const double l1 = n1.Norm(), l2 = n2.Norm();
    // The cross product's length is l1 * l2 * sin(angle), so the lengths cancel out: with l1 = 2,
    // l2 = 3 and angularRes = 0.01 the bound is 0.06. Opposite normals pass too. A null normal, as
    // at a pole, gives no direction to compare and is refused.
    if (l1 <= 0.0 || l2 <= 0.0 || (n1 ^ n2).Norm() > angularRes * l1 * l2) continue;
    const KROMathPoint at = sol.pa;
    if (onCurve(at)) continue;
    bool known = false;
    for (const KROSSPoint& q : out) known = known || q.p.DistanceTo(at) <= res;
    if (known) continue;
    KROUV4 y = {sol.x[0], sol.x[1], sol.x[2], sol.x[3]};
    for (int k = 0; k < 2; ++k) {
      KROSurLimits l(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      InBoxModPeriod(s[k], l, y[2 * k], y[2 * k + 1], ga::kSlackShare * res);
    }
    out.push_back({y, at});
  }
  return out;
}

}  // namespace kro_platform
