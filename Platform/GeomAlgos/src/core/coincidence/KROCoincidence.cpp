#include "KROCoincidence.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KROAxialSurface.h"
#include "KROCircle.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {

namespace {

const int kSamples = 64;

// Runs of a boolean predicate over [lo, hi]: sampled, with the transitions
// located by bisection. Answers the intervals where it holds.
struct Sample {
  double a;
  double gap;
  bool on;
};

// The ranges where on(a) holds, from samples with the transitions located
// by bisection; on(a, seeded) may seed its projection from the previous call.
std::vector<std::pair<double, double>> OnRanges(double lo, double hi, const std::function<bool(double, bool)>& on) {
  std::vector<Sample> s;
  s.reserve(2 * kSamples + 2);
  for (int i = 0; i <= kSamples; ++i) {
    double a = lo + (hi - lo) * i / kSamples;
    bool o = on(a, i > 0 && s.back().on);
    s.push_back({a, 0.0, o});
  }
  // Refine next to the samples on: midpoints.
  std::vector<Sample> r;
  r.reserve(2 * s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && (s[i - 1].on || s[i].on)) {
      double a = 0.5 * (s[i - 1].a + s[i].a);
      bool o = on(a, r.back().on);
      r.push_back({a, 0.0, o});
    }
    r.push_back(s[i]);
  }
  auto boundary = [&](double aOff, double aOn) {
    return BisectBorder([&](double m) { return on(m, true); }, aOff, aOn, 80);
  };
  std::vector<std::pair<double, double>> out;
  size_t i = 0;
  while (i < r.size()) {
    if (!r[i].on) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < r.size() && r[j + 1].on) ++j;
    double a0 = (i == 0) ? r[i].a : boundary(r[i - 1].a, r[i].a);
    double a1 = (j + 1 == r.size()) ? r[j].a : boundary(r[j + 1].a, r[j].a);
    out.push_back({a0, a1});
    i = j + 1;
  }
  return out;
}

// Largest gap over [a0, a1]: samples, then a golden-section search around
// the largest.
double MaxGap(double a0, double a1, const std::function<double(double, bool)>& gap) {
  const int n = 32;
  double best = -1.0, bestA = a0;
  for (int i = 0; i <= n; ++i) {
    double a = a0 + (a1 - a0) * i / n;
    double g = gap(a, i > 0);
    if (g > best) {
      best = g;
      bestA = a;
    }
  }
  double step = (a1 - a0) / n;
  double lo = std::max(a0, bestA - step), hi = std::min(a1, bestA + step);
  const double gr = 0.5 * (std::sqrt(5.0) - 1.0);
  double c = hi - gr * (hi - lo), d = lo + gr * (hi - lo);
  double gc = gap(c, true), gd = gap(d, true);
  for (int it = 0; it < 60 && hi - lo > 1.0e-14 * (1.0 + std::fabs(hi)); ++it) {
    if (gc > gd) {
      hi = d;
      d = c;
      gd = gc;
      c = hi - gr * (hi - lo);
      gc = gap(c, true);
    } else {
      lo = c;
      c = d;
      gc = gd;
      d = lo + gr * (hi - lo);
      gd = gap(d, true);
    }
  }
  return std::max(best, std::max(gc, gd));
}

// At least half of the range keeps a gap within the small tolerance.
bool MostlyClose(double a0, double a1, double small, const std::function<double(double, bool)>& gap) {
  const int n = 64;
  int close = 0;
  for (int i = 0; i <= n; ++i) {
    double g = gap(a0 + (a1 - a0) * i / n, i > 0);
    if (g >= 0.0 && g <= small) ++close;
  }
  return 2 * close >= n + 1;
}

double Length3D(const KROCurve* c, double a0, double a1) {
  KROMathPoint p0, p1, pm;
  c->Evaluate(a0, &p0);
  c->Evaluate(a1, &p1);
  c->Evaluate(0.5 * (a0 + a1), &pm);
  return p0.DistanceTo(pm) + pm.DistanceTo(p1);
}

}  // namespace

// ================================================================ curve/curve

KROCoincidenceCrvCrv::KROCoincidenceCrvCrv(const KROCurve* a, const KROCrvLimits& la, const KROCurve* b,
                                           const KROCrvLimits& lb, double tolerance)
    : _a(a), _b(b) {
  KROCrvLimits l1 = LimitsOr(a, la), l2 = LimitsOr(b, lb);
  _a0 = l1.GetLowValue();
  _a1 = l1.GetHighValue();
  _b0 = l2.GetLowValue();
  _b1 = l2.GetHighValue();
  _tol = tolerance > 0.0 ? tolerance : ResolutionOf(a);
  _periodicB = b->IsPeriodic() && b->GetPeriod() > 0.0 && (_b1 - _b0) >= b->GetPeriod() * (1.0 - 1.0e-12);
  _periodB = _periodicB ? b->GetPeriod() : 0.0;
}

double KROCoincidenceCrvCrv::DistanceAt(double a, double& b, bool seeded) const {
  KROMathPoint p;
  _a->Evaluate(a, &p);
  return ProjectOnCurve(_b, p, b, _b0, _b1, seeded, _tol, _periodicB);
}

double KROCoincidenceCrvCrv::MapParam(int i, double a) const {
  const KROCoincidenceRange& r = _ranges[i];
  double w = (r.a1 > r.a0) ? (a - r.a0) / (r.a1 - r.a0) : 0.0;
  double b = r.b0 + w * (r.b1 - r.b0);
  if (_analytic) return b;
  double lo = std::min(r.b0, r.b1), hi = std::max(r.b0, r.b1);
  KROMathPoint p;
  _a->Evaluate(a, &p);
  LocalProjectOnCurve(_b, p, b, _periodicB ? lo - _periodB : lo, _periodicB ? hi + _periodB : hi, _periodicB);
  return b;
}

void KROCoincidenceCrvCrv::Run() {
  _ranges.clear();
  _analytic = RunAnalytic();
  if (!_analytic) RunSampled();
  std::sort(_ranges.begin(), _ranges.end(),
            [](const KROCoincidenceRange& x, const KROCoincidenceRange& y) { return x.a0 < y.a0; });
}

bool KROCoincidenceCrvCrv::RunAnalytic() {
  const bool lines = _a->IsATypeOf(KROTypeLine) && _b->IsATypeOf(KROTypeLine);
  const bool circles = _a->IsATypeOf(KROTypeCircle) && _b->IsATypeOf(KROTypeCircle);
  if (lines) {
    const KROLine* la = static_cast<const KROLine*>(_a);
    const KROLine* lb = static_cast<const KROLine*>(_b);
    KROMathPoint oa = la->GetOrigin(), ob = lb->GetOrigin();
    KROMathVector da = la->GetDirection(), db = lb->GetDirection();
    auto distToB = [&](double a) {
      KROMathVector w = (oa + da * a) - ob;
      return (w - db * (w * db)).Norm();
    };
    // The distance to a line is convex along a line: its ends bound it.
    if (distToB(_a0) > _tol || distToB(_a1) > _tol) return true;
    const double k = da * db;  // b = c + k a
    const double c = (oa - ob) * db;
    double lo = (_b0 - c) / k, hi = (_b1 - c) / k;
    if (lo > hi) std::swap(lo, hi);
    double a0 = std::max(_a0, lo), a1 = std::min(_a1, hi);
    if (a1 - a0 <= _tol) return true;
    KROCoincidenceRange r;
    r.a0 = a0;
    r.a1 = a1;
    r.b0 = c + k * a0;
    r.b1 = c + k * a1;
    r.orientation = k > 0.0 ? 1 : -1;
    r.maxGap = std::max(distToB(a0), distToB(a1));
    _ranges.push_back(r);
    return true;
  }
  if (circles) {
    const KROCircle* ca = static_cast<const KROCircle*>(_a);
    const KROCircle* cb = static_cast<const KROCircle*>(_b);
    KROMathAxis xa = ca->GetAxis(), xb = cb->GetAxis();
    double ra = ca->GetRadius(), rb = cb->GetRadius();
    KROMathVector na = xa.GetThirdDirection(), nb = xb.GetThirdDirection();
    double tilt = (na ^ nb).Norm();
    double gapBound = (xa.GetOrigin() - xb.GetOrigin()).Norm() + std::fabs(ra - rb) + std::max(ra, rb) * tilt;
    if (gapBound > _tol) {
      // Not the same circle: decided exactly only when the planes or the
      // radii clearly differ; a near miss goes to sampling.
      return gapBound > 10.0 * _tol;
    }
    const int o = (na * nb) > 0.0 ? 1 : -1;
    KROMathVector ea = xa.GetFirstDirection();
    double phi0 = std::atan2(ea * xb.GetSecondDirection(), ea * xb.GetFirstDirection());
    // Angle on B of the point at angle theta on A: phi = o theta + phi0.
    double t0 = _a0 / ra, t1 = _a1 / ra;
    double p0 = o * t0 + phi0, p1 = o * t1 + phi0;
    if (p0 > p1) std::swap(p0, p1);
    double b0 = _b0 / rb, b1 = _b1 / rb;
    for (int k = -3; k <= 3; ++k) {
      double s = k * KRO2PI;
      double lo = std::max(p0 + s, b0), hi = std::min(p1 + s, b1);
      if ((hi - lo) * rb <= _tol) continue;
      // Back to A: theta = o (phi - s - phi0).
      double ta = o * (lo - s - phi0), tb = o * (hi - s - phi0);
      KROCoincidenceRange r;
      r.orientation = o;
      if (ta <= tb) {
        r.a0 = ta * ra;
        r.a1 = tb * ra;
        r.b0 = lo * rb;
        r.b1 = hi * rb;
      } else {
        r.a0 = tb * ra;
        r.a1 = ta * ra;
        r.b0 = hi * rb;
        r.b1 = lo * rb;
      }
      r.maxGap = gapBound;
      _ranges.push_back(r);
    }
    return true;
  }
  return false;
}

void KROCoincidenceCrvCrv::RunSampled() {
  // Distances are measured to B over its maximal limits, and a point is on
  // B's range when its match lies within B's limits: the ends of a range are
  // then exact where A leaves B's range.
  KROCrvLimits ml;
  _b->GetMaxLimits(ml);
  const double m0 = std::min(ml.GetLowValue(), _b0), m1 = std::max(ml.GetHighValue(), _b1);
  const double pt = 1.0e-12 * (1.0 + std::fabs(_b0) + std::fabs(_b1));
  // The match lies in B's range: strictly inside, or at an end with the
  // point on the inner side of the plane normal to B there.
  auto matchIn = [&](double b, const KROMathPoint& p) {
    if (_periodicB) return true;
    if (b < _b0 - pt || b > _b1 + pt) return false;
    for (int end = 0; end < 2; ++end) {
      double e = end == 0 ? _b0 : _b1;
      if (std::fabs(b - e) > pt) continue;
      KROMathPoint q;
      KROMathVector d;
      _b->Evaluate(e, &q, &d);
      double side = (p - q) * d;
      if ((end == 0 && side < 0.0) || (end == 1 && side > 0.0)) return false;
    }
    return true;
  };
  // Only the stretches of B whose fat segments come within the tolerance
  // are searched: far points are answered at once, near ones by local
  // projections on those stretches.
  const ga::CurveNearness near(_b, m0, m1, _tol);
  auto distance = [&](double a, double& b, bool seeded) {
    KROMathPoint p;
    _a->Evaluate(a, &p);
    if (seeded) {
      double bb = b;
      double d = LocalProjectOnCurve(_b, p, bb, m0, m1, _periodicB);
      if (d >= 0.0 && d <= _tol) {
        b = bb;
        return d;
      }
    }
    double bb = b;
    const double d = near.DistanceWithin(p, _tol, bb);
    if (d <= _tol) b = bb;
    return d;
  };
  double seed = 0.5 * (_b0 + _b1);
  auto on = [&](double a, bool seeded) {
    double d = distance(a, seed, seeded);
    return d >= 0.0 && d <= _tol && matchIn(seed, _a->EvalPoint(a));
  };
  std::vector<std::pair<double, double>> ranges = OnRanges(_a0, _a1, on);
  for (const auto& iv : ranges) {
    if (Length3D(_a, iv.first, iv.second) <= _tol) continue;  // a touching point, not an overlap
    KROCoincidenceRange r;
    r.a0 = iv.first;
    r.a1 = iv.second;
    double b = 0.5 * (_b0 + _b1);
    distance(r.a0, b, false);
    r.b0 = b;
    // Follow the range to its end so that periodic parameters stay continuous.
    const int n = 16;
    for (int i = 1; i <= n; ++i) distance(r.a0 + (r.a1 - r.a0) * i / n, b, true);
    r.b1 = b;
    double am = 0.5 * (r.a0 + r.a1), bmid = 0.5 * (r.b0 + r.b1);
    distance(am, bmid, true);
    KROMathVector ta, tb;
    KROMathPoint p;
    _a->Evaluate(am, &p, &ta);
    _b->Evaluate(bmid, &p, &tb);
    r.orientation = (ta * tb) >= 0.0 ? 1 : -1;
    double seed2 = r.b0;
    r.maxGap = MaxGap(r.a0, r.a1, [&](double a, bool s) { return distance(a, seed2, s); });
    if (r.maxGap > _tol * (1.0 + 1.0e-9)) continue;
    // A tangent touch is within the tolerance over a stretch too, but the
    // gap grows from its middle: coincident pieces keep a far smaller gap
    // over most of the range.
    // A tangent touch is within the tolerance over a stretch too, but that
    // stretch ends inside both curves on both sides and the gap grows from
    // its middle; coincident pieces keep a far smaller gap over most of it.
    auto atEnd = [&](double a) {
      KROMathPoint p = _a->EvalPoint(a);
      return p.DistanceTo(_a->EvalPoint(_a0)) <= _tol || p.DistanceTo(_a->EvalPoint(_a1)) <= _tol ||
             p.DistanceTo(_b->EvalPoint(_b0)) <= _tol || p.DistanceTo(_b->EvalPoint(_b1)) <= _tol;
    };
    double seed3 = r.b0;
    if (!atEnd(r.a0) && !atEnd(r.a1) &&
        !MostlyClose(r.a0, r.a1, 0.1 * _tol, [&](double a, bool s) { return distance(a, seed3, s); }))
      continue;
    _ranges.push_back(r);
  }
}

// ================================================================ curve/surface

KROCoincidenceCrvSur::KROCoincidenceCrvSur(const KROCurve* c, const KROCrvLimits& lc, const KROSurface* s,
                                           const KROSurLimits& box, double tolerance)
    : _c(c), _s(s) {
  KROCrvLimits l = LimitsOr(c, lc);
  _t0 = l.GetLowValue();
  _t1 = l.GetHighValue();
  _box = LimitsOr(s, box);
  _tol = tolerance > 0.0 ? tolerance : ResolutionOf(c);
}

double KROCoincidenceCrvSur::DistanceAt(double t, double& u, double& v, bool seeded) const {
  KROMathPoint p;
  _c->Evaluate(t, &p);
  return ProjectOnSurface(_s, p, u, v, _box, seeded, _tol);
}

void KROCoincidenceCrvSur::Run() {
  _ranges.clear();
  _analyticOn = false;
  _analytic = RunAnalytic();
  // Decided apart: nothing. Otherwise sampling finds the ranges (for a
  // curve decided on the surface, only the box clips it).
  if (_analytic && !_analyticOn) return;
  RunSampled();
}

// Decides in closed form whether the whole curve lies on the whole
// surface; true when decided (the sampled pass then only clips by the box,
// or finds nothing when the answer is no).
bool KROCoincidenceCrvSur::RunAnalytic() {
  const bool line = _c->IsATypeOf(KROTypeLine), circle = _c->IsATypeOf(KROTypeCircle);
  if (!line && !circle) return false;
  const bool plane = _s->IsATypeOf(KROTypePlane), cyl = _s->IsATypeOf(KROTypeCylinder),
             sphere = _s->IsATypeOf(KROTypeSphere);
  if (!plane && !cyl && !sphere) return false;
  double gapBound = 0.0;
  bool never = false;
  if (line) {
    const KROLine* l = static_cast<const KROLine*>(_c);
    KROMathPoint p0 = l->GetOrigin() + l->GetDirection() * _t0, p1 = l->GetOrigin() + l->GetDirection() * _t1;
    if (plane) {
      KROMathPlane pl = static_cast<const KROPlane*>(_s)->GetMathPlane();
      gapBound = std::max(std::fabs(pl.GetSignedDistance(p0)), std::fabs(pl.GetSignedDistance(p1)));
    } else if (cyl) {
      const KROCylinder* cy = static_cast<const KROCylinder*>(_s);
      KROMathAxis ax = cy->GetAxis();
      auto radial = [&](const KROMathPoint& p) {
        KROMathVector w = p - ax.GetOrigin();
        return (w - ax.GetThirdDirection() * (w * ax.GetThirdDirection())).Norm();
      };
      KROMathPoint pm = l->GetOrigin() + l->GetDirection() * (0.5 * (_t0 + _t1));
      gapBound = std::max(std::fabs(radial(p0) - cy->GetRadius()), std::fabs(radial(p1) - cy->GetRadius()));
      gapBound = std::max(gapBound, std::fabs(radial(pm) - cy->GetRadius()));
      // A line not parallel to the axis leaves the cylinder.
      double len = p0.DistanceTo(p1);
      if ((l->GetDirection() ^ ax.GetThirdDirection()).Norm() * len > _tol) never = true;
    } else {
      never = true;  // no segment longer than the tolerance lies on a sphere
    }
  } else {
    const KROCircle* ci = static_cast<const KROCircle*>(_c);
    KROMathAxis ca = ci->GetAxis();
    double r = ci->GetRadius();
    KROMathPoint c = ca.GetOrigin();
    KROMathVector n = ca.GetThirdDirection();
    if (plane) {
      KROMathPlane pl = static_cast<const KROPlane*>(_s)->GetMathPlane();
      gapBound = std::fabs(pl.GetSignedDistance(c)) + r * (n ^ pl.GetNormal()).Norm();
    } else if (cyl) {
      const KROCylinder* cy = static_cast<const KROCylinder*>(_s);
      KROMathAxis ax = cy->GetAxis();
      KROMathVector w = c - ax.GetOrigin();
      double off = (w - ax.GetThirdDirection() * (w * ax.GetThirdDirection())).Norm();
      gapBound = off + std::fabs(r - cy->GetRadius()) + r * (n ^ ax.GetThirdDirection()).Norm();
    } else {
      const KROSphere* sp = static_cast<const KROSphere*>(_s);
      KROMathVector w = c - sp->GetCenter();
      double along = w * n;
      double off = (w - n * along).Norm();
      gapBound = off + std::fabs(std::sqrt(along * along + r * r) - sp->GetRadius());
    }
  }
  if (never) return true;
  if (gapBound > _tol) {
    // Clearly apart: decided. Near misses go to sampling.
    return gapBound > 10.0 * _tol;
  }
  _analyticOn = true;
  return true;
}

void KROCoincidenceCrvSur::RunSampled() {
  // Distances are measured to the surface over its maximal limits, and a
  // point is on the box when its match lies in it (by whole periods): the
  // ends of a range are then exact where the curve leaves the box.
  KROSurLimits ml;
  _s->GetMaxLimits(ml);
  ml.Widen(_box);
  auto distance = [&](double t, double& u, double& v, bool seeded) {
    KROMathPoint p;
    _c->Evaluate(t, &p);
    return ProjectOnSurface(_s, p, u, v, ml, seeded, _tol);
  };
  const double pt = 1.0e-12 * (1.0 + std::fabs(_box.GetUMax()) + std::fabs(_box.GetVMax()));
  double u = 0.5 * (_box.GetUMin() + _box.GetUMax()), v = 0.5 * (_box.GetVMin() + _box.GetVMax());
  auto on = [&](double t, bool seeded) {
    double d = distance(t, u, v, seeded);
    double uu = u, vv = v;
    if (!(d >= 0.0 && d <= _tol && InBoxModPeriod(_s, _box, uu, vv, pt))) return false;
    // On a side of the maximal limits, the point must lie on the inner side
    // of the surface's border there.
    const bool atU0 = std::fabs(u - ml.GetUMin()) <= pt, atU1 = std::fabs(u - ml.GetUMax()) <= pt;
    const bool atV0 = std::fabs(v - ml.GetVMin()) <= pt, atV1 = std::fabs(v - ml.GetVMax()) <= pt;
    if (atU0 || atU1 || atV0 || atV1) {
      KROMathPoint q, p;
      KROMathVector su, sv;
      _s->Evaluate(u, v, &q, &su, &sv);
      _c->Evaluate(t, &p);
      KROMathVector w = p - q;
      if ((atU0 && w * su < 0.0) || (atU1 && w * su > 0.0) || (atV0 && w * sv < 0.0) || (atV1 && w * sv > 0.0))
        return false;
    }
    return true;
  };
  std::vector<std::pair<double, double>> ranges = OnRanges(_t0, _t1, on);
  for (const auto& iv : ranges) {
    if (Length3D(_c, iv.first, iv.second) <= _tol) continue;
    KROCoincidenceSurRange r;
    r.a0 = iv.first;
    r.a1 = iv.second;
    double uu = 0.5 * (_box.GetUMin() + _box.GetUMax()), vv = 0.5 * (_box.GetVMin() + _box.GetVMax());
    distance(r.a0, uu, vv, false);
    InBoxModPeriod(_s, _box, uu, vv, pt);
    r.u0 = uu;
    r.v0 = vv;
    const int n = 16;
    for (int i = 1; i <= n; ++i) distance(r.a0 + (r.a1 - r.a0) * i / n, uu, vv, true);
    r.u1 = uu;
    r.v1 = vv;
    double su = r.u0, sv = r.v0;
    r.maxGap = MaxGap(r.a0, r.a1, [&](double t, bool s) { return distance(t, su, sv, s); });
    if (r.maxGap > _tol * (1.0 + 1.0e-9)) continue;
    auto atEnd = [&](double t, double u, double v) {
      KROMathPoint p = _c->EvalPoint(t);
      if (p.DistanceTo(_c->EvalPoint(_t0)) <= _tol || p.DistanceTo(_c->EvalPoint(_t1)) <= _tol) return true;
      double uu = u, vv = v;
      InBoxModPeriod(_s, _box, uu, vv, pt);
      const double e = 1.0e-9 * (1.0 + std::fabs(uu) + std::fabs(vv));
      return uu - _box.GetUMin() <= e || _box.GetUMax() - uu <= e || vv - _box.GetVMin() <= e ||
             _box.GetVMax() - vv <= e;
    };
    double su2 = r.u0, sv2 = r.v0;
    if (!atEnd(r.a0, r.u0, r.v0) && !atEnd(r.a1, r.u1, r.v1) &&
        !MostlyClose(r.a0, r.a1, 0.1 * _tol, [&](double t, bool s) { return distance(t, su2, sv2, s); }))
      continue;
    _ranges.push_back(r);
  }
}

}  // namespace kro_platform
