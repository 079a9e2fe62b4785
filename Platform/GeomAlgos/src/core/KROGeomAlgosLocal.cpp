/*
 * Finds the nearest point of a curve or surface to a given point, and brings limits and parameters
 * into usable form. The local projections run a Newton iteration from a seed; the wider ones try
 * that first when seeded, then ask the geometry's own GetParamOfPoint and polish its answer with
 * the same iteration. A negative distance means that no foot was found, so callers test the sign
 * before they use the parameters. Whole periods are added where needed to keep a result next to
 * its seed.
 */
#include "core/KROTolerances.h"
#include "core/KROGeomAlgosLocal.h"

#include <cmath>

#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROSurface.h"

namespace kro_platform {

double ResolutionOf(const KROGeometry* object) {
  return ga::LengthResolution(object ? object->GetFactory() : nullptr);
}

// The ends are swapped when they come reversed, because Clamp in the projections needs lo <= hi.
// The curve is read only when the given limits are empty.
KROCrvLimits LimitsOr(const KROCurve* c, const KROCrvLimits& given) {
  if (!given.IsEmpty()) {
    double a = given.GetLowValue(), b = given.GetHighValue();
    if (a > b) std::swap(a, b);
    return KROCrvLimits(a, b);
  }
  KROCrvLimits l;
  c->GetLimits(l);
  double a = l.GetLowValue(), b = l.GetHighValue();
  if (a > b) std::swap(a, b);
  return KROCrvLimits(a, b);
}

KROSurLimits LimitsOr(const KROSurface* s, const KROSurLimits& given) {
  if (!given.IsEmpty()) return given;
  KROSurLimits l;
  s->GetLimits(l);
  return l;
}

// Solves g(s) = (C(s) - p) . C'(s) = 0, where the line from p meets the curve at a right angle.
// The seed decides which of several feet is reached.
double LocalProjectOnCurve(const KROCurve* c, const KROMathPoint& p, double& s, double lo, double hi, bool wrap) {
  const double period = (wrap && c->IsPeriodic()) ? c->GetPeriod() : 0.0;
  KROMathPoint q;
  KROMathVector d1, d2;
  for (int it = 0; it < 30; ++it) {
    c->Evaluate(s, &q, &d1, &d2);
    KROMathVector w = q - p;
    double g = w * d1;
    double gp = d1 * d1 + w * d2;
    // Without positive curvature of the squared distance a Newton step could climb to a farthest
    // point; C' . C' alone keeps it downhill. On a unit circle by angle, at (0, 1) with p = (-2,
    // 0), g = -2 and gp = 1 - 1 = 0, so gp becomes 1 and the step is 2.
    if (gp <= 0.0) gp = d1 * d1;
    if (gp <= 0.0) return -1.0;
    double ds = -g / gp;
    double next = s + ds;
    if (period <= 0.0) next = Clamp(next, lo, hi);
    // Measured after clamping, so an iteration pressed against lo or hi moves by zero and ends
    // there as converged.
    double moved = next - s;
    s = next;
    if (std::fabs(moved) <= ga::kSumRounding * (1.0 + std::fabs(s))) break;
    if (it == 29) {
      c->Evaluate(s, &q);
      // Below -1 whatever the distance (0.5 gives -1.5), so a caller's d >= 0 test rejects it.
      return -1.0 - q.DistanceTo(p);
    }
  }
  c->Evaluate(s, &q);
  return q.DistanceTo(p);
}

double ProjectOnCurve(const KROCurve* c, const KROMathPoint& p, double& s, double lo, double hi, bool seeded,
                      double tol, bool wrap) {
  double d = -1.0;
  if (seeded) {
    double ss = s;
    d = LocalProjectOnCurve(c, p, ss, lo, hi, wrap);
    if (d >= 0.0 && d <= tol) {
      s = ss;
      return d;
    }
    // Converged but farther than tol: kept as the answer to beat, in case the global search finds
    // nothing nearer.
    if (d >= 0.0) s = ss;
  }
  KROCrvParam prm;
  KROCrvLimits lim(lo, hi);
  double dg = -1.0;
  if (c->GetParamOfPoint(p, prm, &lim, &dg) && (d < 0.0 || dg < d)) {
    double sg = prm.GetParam();
    // No wrapping here, so the polished foot stays within [lo, hi].
    double dl = LocalProjectOnCurve(c, p, sg, lo, hi, false);
    if (dl >= 0.0 && dl <= dg) {
      dg = dl;
    } else {
      // The polish has overwritten sg, so the global parameter is read again.
      sg = prm.GetParam();
    }
    // Stay continuous with the seed on a periodic curve.
    if (seeded && wrap && c->IsPeriodic() && c->GetPeriod() > 0.0)
      sg += std::round((s - sg) / c->GetPeriod()) * c->GetPeriod();
    s = sg;
    d = dg;
  }
  // Still negative when both searches failed; s then has the caller's value.
  return d;
}

namespace {


}  // namespace

double LocalProjectOnSurface(const KROSurface* s, const KROMathPoint& p, double& u, double& v,
                             const KROSurLimits& box, bool wrap) {
  const bool wu = wrap && s->IsUPeriodic(), wv = wrap && s->IsVPeriodic();
  double u0 = box.GetUMin(), u1 = box.GetUMax(), v0 = box.GetVMin(), v1 = box.GetVMax();
  const double seedU = u, seedV = v;
  // Steps are bounded so that a far seed cannot send the iteration away.
  const double maxDu = wu ? 0.25 * s->GetUPeriod() : std::max(u1 - u0, ga::kAccumulatedRounding);
  const double maxDv = wv ? 0.25 * s->GetVPeriod() : std::max(v1 - v0, ga::kAccumulatedRounding);
  KROMathPoint q;
  KROMathVector su, sv, suu, suv, svv;
  // Once the point lies on the surface up to a relative rounding of its
  // coordinates, the second-derivative terms of the Hessian (w . Suu, ...)
  // vanish: Gauss-Newton steps to the same foot, without them.
  const double onSurface2 = ga::kOnSurfaceShare * ga::kOnSurfaceShare *
                            (1.0 + p.GetX() * p.GetX() + p.GetY() * p.GetY() + p.GetZ() * p.GetZ());
  bool onSurface = false;
  for (int it = 0; it < 40; ++it) {
    if (onSurface)
      s->Evaluate(u, v, &q, &su, &sv);
    else
      s->Evaluate(u, v, &q, &su, &sv, &suu, &suv, &svv);
    KROMathVector w = q - p;
    double gu = w * su, gv = w * sv;
    double a = su * su, b = su * sv, d = sv * sv;
    if (!onSurface) {
      a += w * suu;
      b += w * suv;
      d += w * svv;
    }
    // Takes effect on the next pass, which then evaluates first derivatives only.
    onSurface = w * w <= onSurface2;
    double det = a * d - b * b;
    // A positive determinant with a positive a is the test for a positive definite 2x2 matrix,
    // hence for a descending step.
    if (!(det > 0.0) || a <= 0.0) {
      // Gauss-Newton when the Hessian is not positive.
      a = su * su;
      b = su * sv;
      d = sv * sv;
      det = a * d - b * b;
    }
    double du = 0.0, dv = 0.0;
    if (det > ga::kDivisionGuard) {
      du = -(d * gu - b * gv) / det;
      dv = -(a * gv - b * gu) / det;
    } else if (a > ga::kDivisionGuard && !(d > ga::kDivisionGuard)) {
      // On a pole or an apex one parameter moves the point nowhere: the step
      // is along the other alone, and the first keeps the seed's value (the
      // one the curve through the pole comes in with). A point lying on the
      // apex itself was refused here.
      du = -gu / a;
    } else if (d > ga::kDivisionGuard && !(a > ga::kDivisionGuard)) {
      dv = -gv / d;
    } else {
      // Both derivatives vanish, or they are parallel: no step can be solved for.
      return -1.0;
    }
    // Both steps shrink by one factor, which keeps their direction. With maxDu = 1 and a large
    // maxDv, (3, 0.6) becomes (1, 0.2).
    const double scale = std::max(std::fabs(du) / maxDu, std::fabs(dv) / maxDv);
    if (scale > 1.0) {
      du /= scale;
      dv /= scale;
    }
    double nu = u + du, nv = v + dv;
    if (!wu) nu = Clamp(nu, u0, u1);
    if (!wv) nv = Clamp(nv, v0, v1);
    double moved = std::fabs(nu - u) + std::fabs(nv - v);
    u = nu;
    v = nv;
    if (moved <= ga::kSumRounding * (1.0 + std::fabs(u) + std::fabs(v))) break;
  }
  // Periodic parameters stay next to the seed.
  if (wu && s->GetUPeriod() > 0.0) u += std::round((seedU - u) / s->GetUPeriod()) * s->GetUPeriod();
  if (wv && s->GetVPeriod() > 0.0) v += std::round((seedV - v) / s->GetVPeriod()) * s->GetVPeriod();
  s->Evaluate(u, v, &q);
  return q.DistanceTo(p);
}

double ProjectOnSurface(const KROSurface* s, const KROMathPoint& p, double& u, double& v, const KROSurLimits& box,
                        bool seeded, double tol) {
  double d = -1.0;
  if (seeded) {
    double uu = u, vv = v;
    d = LocalProjectOnSurface(s, p, uu, vv, box, true);
    if (d >= 0.0) {
      u = uu;
      v = vv;
      if (d <= tol || tol < 0.0) return d;
    }
  }
  KROSurParam prm;
  double dg = -1.0;
  if (s->GetParamOfPoint(p, prm, &box, &dg) && (d < 0.0 || dg < d)) {
    double uu = prm.GetU(), vv = prm.GetV();
    double dl = LocalProjectOnSurface(s, p, uu, vv, box, false);
    if (dl >= 0.0 && dl <= dg) {
      dg = dl;
    } else {
      uu = prm.GetU();
      vv = prm.GetV();
    }
    if (seeded) {
      // Keep periodic parameters continuous with the seed.
      if (s->IsUPeriodic() && s->GetUPeriod() > 0.0) uu += std::round((u - uu) / s->GetUPeriod()) * s->GetUPeriod();
      if (s->IsVPeriodic() && s->GetVPeriod() > 0.0) vv += std::round((v - vv) / s->GetVPeriod()) * s->GetVPeriod();
    }
    u = uu;
    v = vv;
    d = dg;
  }
  return d;
}

// Solves the normal equations by Cramer's rule; the part of d along the normal drops out. For su =
// (2, 0, 0), sv = (0, 1, 0), d = (4, 3, 5): det = 4, a = 8 / 4 = 2, b = 12 / 4 = 3.
void LiftDirection(const KROMathVector& su, const KROMathVector& sv, const KROMathVector& d, double& a, double& b) {
  const double m = su * su, e = su * sv, g = sv * sv;
  const double det = m * g - e * e;
  if (!(std::fabs(det) > ga::kDivisionGuard)) {
    a = b = 0.0;
    return;
  }
  const double h = su * d, l = sv * d;
  a = (g * h - e * l) / det;
  b = (m * l - e * h) / det;
}

bool InBoxModPeriod(const KROSurface* s, const KROSurLimits& box, double& u, double& v, double tol) {
  // Works on copies, so u and v are untouched when the answer is false.
  double uu = u, vv = v;
  if (s->IsUPeriodic() && s->GetUPeriod() > 0.0) {
    double p = s->GetUPeriod();
    // The fewest whole periods that reach the lower border. With box [0, 1], period 4 and tol 0,
    // -7 moves by ceil(7 / 4) = 2 periods to 1; -6 lands on 2, is moved back to -2 below, and
    // fails the final test.
    if (uu < box.GetUMin() - tol) uu += std::ceil((box.GetUMin() - tol - uu) / p) * p;
    if (uu > box.GetUMax() + tol) uu -= std::ceil((uu - box.GetUMax() - tol) / p) * p;
  }
  if (s->IsVPeriodic() && s->GetVPeriod() > 0.0) {
    double p = s->GetVPeriod();
    if (vv < box.GetVMin() - tol) vv += std::ceil((box.GetVMin() - tol - vv) / p) * p;
    if (vv > box.GetVMax() + tol) vv -= std::ceil((vv - box.GetVMax() - tol) / p) * p;
  }
  if (uu < box.GetUMin() - tol || uu > box.GetUMax() + tol || vv < box.GetVMin() - tol || vv > box.GetVMax() + tol)
    return false;
  u = uu;
  v = vv;
  return true;
}

}  // namespace kro_platform
