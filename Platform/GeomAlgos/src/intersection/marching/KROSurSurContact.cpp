// Contact mode: tracing a curve along which the surfaces touch (normals
// parallel).
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROError.h"
#include "core/KROLinearSolve.h"
#include "core/KROTolerances.h"
#include "intersection/marching/KROSurSurContact.h"

namespace kro_platform {

// The normals are left unnormalised: the length of their cross product equals l times the sine of
// the angle between them, so comparing with sinAngular * l needs no division. Opposite normals
// count as parallel. Where a normal vanishes, as at a pole, l is 0 and the answer is false.
bool SurSurContact::NormalsParallel(const KROUV4& x) const {
  KROMathPoint p;
  KROMathVector a, b, c, d;
  s[0]->Evaluate(x[0], x[1], &p, &a, &b);
  s[1]->Evaluate(x[2], x[3], &p, &c, &d);
  const KROMathVector n1 = a ^ b, n2 = c ^ d;
  const double l = n1.Norm() * n2.Norm();
  return l > 0.0 && (n1 ^ n2).Norm() <= _pair.sinAngular * l;
}

// f[1] and f[2] remove the offset between the two points along t and across it in the first
// surface's tangent plane, but the offset along the normal stays free. A solution may therefore
// still have the surfaces apart, which is why callers compare the two points with res. The answer
// is false where a normal, or its product with t, vanishes.
bool SurSurContact::ContactValue(const KROUV4& x, const KROMathPoint& q, const KROMathVector& t, int bound,
                                 double value, double f[4]) const {
  KROMathPoint p1, p2;
  KROMathVector a, b, c, d;
  s[0]->Evaluate(x[0], x[1], &p1, &a, &b);
  s[1]->Evaluate(x[2], x[3], &p2, &c, &d);
  KROMathVector n1 = a ^ b, n2 = c ^ d;
  if (n1.Norm() <= 0.0 || n2.Norm() <= 0.0) return false;
  n1.Normalize();
  n2.Normalize();
  KROMathVector w = n1 ^ t;
  if (w.Norm() <= 0.0) return false;
  w.Normalize();
  f[0] = bound >= 0 ? x[bound] - value : (p1 - q) * t;
  f[1] = (p2 - p1) * t;
  f[2] = (p2 - p1) * w;
  f[3] = (n1 ^ n2) * t;
  return true;
}

// x is corrected in place and holds the last iterate even when the answer is false, so a caller
// must not go on from it after a failure.
bool SurSurContact::ContactSolve(KROUV4& x, const KROMathPoint& q, const KROMathVector& t, int bound,
                                 double value) const {
  for (int it = 0; it < 30; ++it) {
    double f[4];
    if (!ContactValue(x, q, t, bound, value, f)) return false;
    double jac[4][4], dx[4];
    for (int j = 0; j < 4; ++j) {
      // The difference step grows with the unknown so that it is not lost in the rounding of a
      // large parameter: at x[j] = 99 it is 100 times the step used at 0.
      const double e = ga::kJacobianStepShare * (1.0 + std::fabs(x[j]));
      KROUV4 xp = x, xm = x;
      xp[j] += e;
      xm[j] -= e;
      double fp[4], fm[4];
      if (!ContactValue(xp, q, t, bound, value, fp) || !ContactValue(xm, q, t, bound, value, fm)) return false;
      for (int i = 0; i < 4; ++i) jac[i][j] = (fp[i] - fm[i]) / (2.0 * e);
    }
    for (int i = 0; i < 4; ++i) dx[i] = -f[i];
    if (!ga::SolveLinear(jac, dx, 4, ga::kDivisionGuard)) return false;
    double step = 0.0, size = 0.0;
    for (int j = 0; j < 4; ++j) {
      x[j] += dx[j];
      step = std::max(step, std::fabs(dx[j]));
      size = std::max(size, std::fabs(x[j]));
    }
    if (!function.InDomain(x.data())) return false;
    // Convergence is judged by the last Newton step relative to the largest unknown, not by the
    // residuals.
    if (step <= ga::kCoordinateRounding * (1.0 + size)) return true;
  }
  return false;
}

bool SurSurContact::ContactTangent(const KROUV4& x, const KROMathVector& t, KROMathVector& tangent,
                                   double d4[4]) const {
  double dirs[2][4];
  int nt = 0;
  // A negative count and a raised error both become zero directions, so the caller sees a plain
  // false and can shorten its step or give up.
  KRO_TRY { nt = std::max(0, TrySingularTangents(s[0], x[0], x[1], s[1], x[2], x[3], dirs)); }
  KRO_CATCH(KROError, e) { nt = 0; }
  KRO_ENDTRY
  if (nt <= 0) return false;
  KROMathPoint p;
  KROMathVector a, b;
  s[0]->Evaluate(x[0], x[1], &p, &a, &b);
  double best = -1.0;
  for (int i = 0; i < nt; ++i) {
    KROMathVector v = a * dirs[i][0] + b * dirs[i][1];
    const double n = v.Norm();
    if (n <= 0.0) continue;
    const double al = (v * t) / (n * (t.Norm() > 0.0 ? t.Norm() : 1.0));
    if (std::fabs(al) > best) {
      best = std::fabs(al);
      const double sg = al < 0.0 ? -1.0 : 1.0;
      // The same factor scales the 3D vector and the four parameter steps, which keeps d4 a step
      // per unit of length. A direction of length 2 pointing against t is multiplied by -1/2 in
      // both.
      tangent = v * (sg / n);
      for (int q = 0; q < 4; ++q) d4[q] = dirs[i][q] * sg / n;
    }
  }
  return best >= 0.0;
}

KROSSTrace SurSurContact::TraceContact(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                                       const KROSSBox& box, const KROSSTraceOptions& opt) const {
  KROSSTrace tr;
  const KROMathPoint p0 = s[0]->EvalPoint(x0[0], x0[1]);
  tr.pts.push_back({x0, p0});
  double diag = 0.0;
  for (int q = 0; q < 4; ++q) diag += (box.high[q] - box.low[q]) * (box.high[q] - box.low[q]);
  const double hMax = std::max(ga::kFarSolution * res, std::sqrt(diag) / 16.0);
  double h = ga::kMarchStep * res;
  KROUV4 x = x0;
  KROMathVector t = dir;
  bool leftStart = false;
  const double maxTurn = 10.0 * KROPI / 180.0;
  // The bound counts rejected steps as well as accepted ones, so a march that keeps halving its
  // step also ends here.
  for (int guard = 0; guard < 200000; ++guard) {
    KROMathVector tan;
    double d4[4];
    if (!ContactTangent(x, t, tan, d4)) {
      tr.end = KROSSTrace::Failed;
      return tr;
    }
    const KROMathPoint px = tr.pts.back().p;
    KROUV4 y = x;
    for (int q = 0; q < 4; ++q) y[q] += h * d4[q];
    const KROMathPoint qpt = px + tan * h;
    bool ok = ContactSolve(y, qpt, tan, -1, 0.0);
    if (!ok) {
      // Past the border already: the predicted point tells which bound.
      KROUV4 yp = x;
      for (int q = 0; q < 4; ++q) yp[q] += h * d4[q];
      // ContactSolve has overwritten y, so the border is sought from a freshly predicted point. If
      // no bound can be solved, the step is halved below like any other failed one.
      if (!_pair.InBox(yp, box) && ContactBorder(x, yp, px, tan, box, tr)) return tr;
    }
    KROMathPoint p1, p2;
    if (ok) {
      p1 = s[0]->EvalPoint(y[0], y[1]);
      p2 = s[1]->EvalPoint(y[2], y[3]);
      KROMathVector ty;
      double dy[4];
      // ContactTangent has already oriented ty along tan, so the angle is the turn over this step.
      // More than 10 degrees rejects the step, which keeps the chord close to the curve.
      ok = ContactTangent(y, tan, ty, dy) && std::acos(std::min(1.0, std::fabs(ty * tan))) <= maxTurn;
    }
    if (!ok) {
      h *= 0.5;
      if (h < ga::kFineShare * res) {
        tr.end = KROSSTrace::Failed;
        return tr;
      }
      continue;
    }
    // The solver leaves the gap along the normal open, so this test is what finds the end of the
    // contact. The point y is not added.
    if (p1.DistanceTo(p2) > res) {
      // The surfaces part: the contact ends.
      tr.end = KROSSTrace::None;
      return tr;
    }
    if (!_pair.InBox(y, box)) {
      if (ContactBorder(x, y, px, tan, box, tr)) return tr;
      tr.end = KROSSTrace::Failed;
      return tr;
    }
    // Starting points on the chord.
    const double capture = opt.converge ? std::max(res, h) : res;
    bool stopped = false;
    for (const KROSSStop& sp : stops) {
      const double dd = PointSegment(sp.p, px, p1);
      if (dd > capture || sp.p.DistanceTo(p0) <= res) continue;
      KROUV4 ys = sp.x;
      for (int q = 0; q < 4; ++q) ys[q] = _pair.Unwrap(q, ys[q], x[q]);
      if (opt.cutting) {
        tr.pts.push_back({ys, sp.p});
        tr.end = KROSSTrace::Stop;
        tr.endStop = sp.id;
        stopped = true;
        break;
      }
      // The index is taken before the push, so it names the stop point appended on the next line.
      tr.crossings.push_back({static_cast<int>(tr.pts.size()), sp.id});
      tr.pts.push_back({ys, sp.p});
    }
    if (stopped) return tr;
    // leftStart is set after this test, once a point lies far enough from p0, so the first steps
    // cannot be taken for a return to the start.
    if (leftStart && PointSegment(p0, px, p1) <= res) {
      KROUV4 yc = x0;
      for (int q = 0; q < 4; ++q) yc[q] = _pair.Unwrap(q, yc[q], x[q]);
      tr.pts.push_back({yc, p0});
      tr.end = KROSSTrace::Closed;
      return tr;
    }
    tr.pts.push_back({y, p1});
    if (p1.DistanceTo(p0) > ga::kNearSolution * res) leftStart = true;
    x = y;
    t = tan;
    h = std::min(1.5 * h, hMax);
  }
  tr.end = KROSSTrace::Failed;
  return tr;
}

bool SurSurContact::ContactBorder(const KROUV4& x, const KROUV4& y, const KROMathPoint& px, const KROMathVector& tan,
                                  const KROSSBox& box, KROSSTrace& tr) const {
  int side = -1;
  double where = 2.0;
  for (int q = 0; q < 4; ++q) {
    const KROSurface* sf = s[q / 2];
    const bool per = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
    if (per) continue;
    if (y[q] < box.low[q] && y[q] != x[q]) {
      // r is the share of the step at which the bound is met, and the smallest share wins. From
      // 0.5 to 1.5 with a high bound of 1, r is 0.5. Sides are numbered 2 * q for the low bound
      // and 2 * q + 1 for the high one.
      const double r = (box.low[q] - x[q]) / (y[q] - x[q]);
      if (r < where) where = r, side = 2 * q;
    } else if (y[q] > box.high[q] && y[q] != x[q]) {
      const double r = (box.high[q] - x[q]) / (y[q] - x[q]);
      if (r < where) where = r, side = 2 * q + 1;
    }
  }
  if (side < 0) return false;
  KROUV4 z = x;
  for (int q = 0; q < 4; ++q) z[q] += where * (y[q] - x[q]);
  const int q = side / 2;
  // The crossed unknown is pinned to its bound in place of the plane equation, so px has no effect
  // here; tan still sets the other three equations.
  if (!ContactSolve(z, px, tan, q, side % 2 == 0 ? box.low[q] : box.high[q])) return false;
  KROMathPoint p1 = s[0]->EvalPoint(z[0], z[1]), p2 = s[1]->EvalPoint(z[2], z[3]);
  if (p1.DistanceTo(p2) > res || !_pair.InBox(z, box)) return false;
  tr.pts.push_back({z, p1});
  tr.end = KROSSTrace::Box;
  tr.boxSide = side;
  return true;
}

double SurSurContact::PointSegment(const KROMathPoint& p, const KROMathPoint& a, const KROMathPoint& b) {
  const KROMathVector ab = b - a;
  const double l2 = ab * ab;
  double w = l2 > 0.0 ? ((p - a) * ab) / l2 : 0.0;
  // Clamping makes the nearest point an end of the segment when the foot of the perpendicular
  // falls outside it. A segment of zero length gives the distance to a.
  w = std::max(0.0, std::min(1.0, w));
  return p.DistanceTo(a + ab * w);
}

}  // namespace kro_platform
