// Geometric steps the connect tools share.
#include "connect/KROConnectGeometry.h"

#include <cmath>
#include <memory>
#include <utility>

#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROMathPoint.h"
#include "KROMathSetOfPointsND.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {

// Both outputs are written only on success, so after false the caller's p and t hold what they
// held before.
bool CurvePointAndTangent(const KROCurve* c, double s, double p[3], double t[3]) {
  if (!std::isfinite(s)) return false;
  KROMathPoint q;
  KROMathVector d1;
  c->Evaluate(s, &q, &d1);
  const double len = d1.Norm();
  // Written as a negated comparison so that a NaN length is refused along with zero, before the
  // division below.
  if (!(len > 0.0)) return false;
  q.GetCoord(p[0], p[1], p[2]);
  for (int k = 0; k < 3; ++k) t[k] = d1.GetCoord(k) / len;
  return true;
}

// Halves spans depth first from an explicit stack. On a straight unit-speed curve over [0, 8] with
// a reach of 3, the chords go 8, 4, 2 and the answer is [0,2], [2,4], [4,6], [6,8].
std::vector<std::pair<double, double>> CurveSpans(const KROCurve* c, double s0, double s1,
                                                  const std::function<double(double, double)>& reach) {
  std::vector<std::pair<double, double>> spans;
  std::vector<std::pair<double, double>> todo{{s0, s1}};
  // Spans are not split below a fine share of the range: a reach of zero
  // or less makes a bounded number of them.
  const double shortest = ga::kFineShare * std::fabs(s1 - s0);
  while (!todo.empty()) {
    const std::pair<double, double> span = todo.back();
    todo.pop_back();
    double pa[3], ta[3], pb[3], tb[3];
    // A span with an end that has no tangent can't be measured, so it is kept whole and reach
    // isn't called for it.
    const bool known = CurvePointAndTangent(c, span.first, pa, ta) && CurvePointAndTangent(c, span.second, pb, tb);
    const double m = 0.5 * (span.first + span.second);
    if (known) {
      const double chord = std::sqrt((pb[0] - pa[0]) * (pb[0] - pa[0]) + (pb[1] - pa[1]) * (pb[1] - pa[1]) +
                                     (pb[2] - pa[2]) * (pb[2] - pa[2]));
      // The cosine of the angle between the unit end tangents: zero or less means a quarter turn
      // or more.
      const double turn = ta[0] * tb[0] + ta[1] * tb[1] + ta[2] * tb[2];
      // The tests on m stop the halving once rounding puts the middle on an end; they also leave a
      // range with s1 <= s0 as one span.
      if ((chord > reach(span.first, span.second) || turn <= 0.0) && m > span.first && m < span.second &&
          span.second - span.first > shortest) {
        // The later half goes in first, so the earlier one is popped next and spans come out in
        // increasing order.
        todo.emplace_back(m, span.second);
        todo.emplace_back(span.first, m);
        continue;
      }
    }
    spans.push_back(span);
  }
  return spans;
}

std::vector<double> CurveSpanMiddles(const KROCurve* c, double s0, double s1,
                                     const std::function<double(double, double)>& reach) {
  // From the end of the range back to its start.
  const std::vector<std::pair<double, double>> spans = CurveSpans(c, s0, s1, reach);
  std::vector<double> middles;
  // For the spans [0,2], [2,4], [4,6], [6,8] this gives 7, 5, 3, 1.
  for (size_t i = spans.size(); i > 0; --i) middles.push_back(0.5 * (spans[i - 1].first + spans[i - 1].second));
  return middles;
}

// Solves the 2x2 normal equations; the part of d along the surface normal drops out. With Su =
// (2,0,0), Sv = (0,1,0) and d = (1,3,5), u grows by 0.5 and v by 3. The result is neither wrapped
// to a period nor clamped to the surface's limits.
bool StepOnSurface(const KROSurface* s, double u, double v, const double d[3], double uv[2]) {
  KROMathPoint q;
  KROMathVector su, sv;
  s->Evaluate(u, v, &q, &su, &sv);
  const KROMathVector m(d[0], d[1], d[2]);
  const double g11 = su * su, g12 = su * sv, g22 = sv * sv, det = g11 * g22 - g12 * g12;
  if (!(std::fabs(det) > 0.0)) return false;
  const double bu = su * m, bv = sv * m;
  uv[0] = u + (g22 * bu - g12 * bv) / det;
  uv[1] = v + (g11 * bv - g12 * bu) / det;
  return true;
}

std::vector<std::array<double, 4>> MeetingPoints(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2,
                                                 const KROSurLimits& box1, const KROSurLimits& box2) {
  std::vector<std::array<double, 4>> found;
  std::unique_ptr<KROIntersectionSurSur> meet(CreateIntersection(factory, s1, s2, 1));
  meet->HoldDomain(box1, box2);
  meet->Run();
  meet->BeginningCurve();
  while (meet->NextCurve()) {
    if (meet->GetSignatureOn(s1) == 0) continue;
    KROMathSetOfPointsNDTwoTangents points(4);
    meet->GetDefinitionPoints(points);
    const int n = points.GetNumberOfPoints();
    // Points are numbered from 1. Those of successive curves are appended to one list, with no
    // mark where a curve ends.
    for (int i = 1; i <= n; ++i) {
      std::array<double, 4> x;
      points.GetPoint(i, x.data());
      found.push_back(x);
    }
  }
  return found;
}

}  // namespace kro_platform
