// The analytic pairs: their conics from the closed forms, and tracing along
// a conic.
#include <GeomAdaptor_Surface.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCone.h"
#include "KROGeomOCCT.h"
#include "KROMathBox.h"
#include "KROSphere.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "intersection/KROSurSurTracerImpl.h"

namespace kro_platform {

bool SurSurTracer::Impl::IsPole(double t, const Conic& c) const {
  if (poles.empty() || !c.nearPole) return false;
  const KROMathPoint p = ToKRO(Value(c, t));
  for (const KROMathPoint& q : poles)
    if (p.DistanceTo(q) <= res) return true;
  return false;
}

KROSSTrace SurSurTracer::Impl::TraceConic(const KROUV4& x0, const KROMathVector& dir,
                                          const std::vector<KROSSStop>& stops, const KROSSBox& box,
                                          const KROSSTraceOptions& opt) const {
  KROSSTrace tr;
  KROMathPoint p0 = s[0]->EvalPoint(x0[0], x0[1]);
  gp_Pnt g0(p0.GetX(), p0.GetY(), p0.GetZ());
  int k = -1;
  double t0 = 0.0, best = 0.0, bestAlign = -1.0;
  for (size_t i = 0; i < conics.size(); ++i) {
    double t = Param(conics[i], g0);
    double d = Value(conics[i], t).Distance(g0);
    // Where conics cross, the one along the direction asked.
    gp_Vec tv = D1(conics[i], t);
    const double dn = dir.Norm() * tv.Magnitude();
    const double align =
        dn > 0.0 ? std::fabs(tv.X() * dir.GetX() + tv.Y() * dir.GetY() + tv.Z() * dir.GetZ()) / dn : 0.0;
    const bool near = d <= ga::kNearSolution * res, bestNear = k >= 0 && best <= ga::kNearSolution * res;
    if (k < 0 || (near && bestNear ? align > bestAlign : d < best)) {
      k = static_cast<int>(i);
      best = d;
      t0 = t;
      bestAlign = align;
    }
  }
  tr.pts.push_back({x0, p0});
  if (k < 0 || best > ga::kFarSolution * res) {
    tr.end = KROSSTrace::Failed;
    return tr;
  }
  tr.conic = k;
  const Conic& c = conics[k];
  gp_Vec d1 = D1(c, t0);
  const double sense = (d1.X() * dir.GetX() + d1.Y() * dir.GetY() + d1.Z() * dir.GetZ()) < 0.0 ? -1.0 : 1.0;
  // The inside interval holding the start.
  std::vector<std::pair<double, double>> iv = Intervals(c, box);
  const double eps = 1.0e-9 * (1.0 + std::fabs(t0));
  int hold = -1;
  for (size_t i = 0; i < iv.size() && hold < 0; ++i) {
    for (double shift : {0.0, -KRO2PI, KRO2PI}) {
      if (!c.periodic && shift != 0.0) continue;
      double t = t0 + shift;
      if (t >= iv[i].first - eps && t <= iv[i].second + eps) {
        hold = static_cast<int>(i);
        t0 = t;
        break;
      }
    }
  }
  // The end: the interval's end ahead, or a whole turn.
  double tEnd;
  int endKind;
  bool wholeTurn = c.periodic && hold >= 0 && iv[hold].second - iv[hold].first >= KRO2PI - 1.0e-12;
  if (hold < 0) {
    tr.end = KROSSTrace::Box;
    return tr;
  }
  if (wholeTurn) {
    tEnd = t0 + sense * KRO2PI;
    endKind = KROSSTrace::Closed;
  } else {
    tEnd = sense > 0.0 ? iv[hold].second : iv[hold].first;
    endKind = IsPole(tEnd, c) ? KROSSTrace::Pole : KROSSTrace::Box;
    tEnd = std::max(iv[hold].first, std::min(iv[hold].second, tEnd));
  }
  double span = (tEnd - t0) * sense;  // >= 0
  // Sampling step: chord deflection at most a tenth of the resolution.
  double curv = 0.0;
  if (c.type == 2) curv = 1.0 / c.circ.Radius();
  if (c.type == 3) curv = c.elips.MajorRadius() / (c.elips.MinorRadius() * c.elips.MinorRadius());
  double speed = d1.Magnitude();
  double hStep = curv > 0.0 ? std::sqrt(8.0 * ga::kApproximationShare * res / curv) : KROMathInfinite;  // in 3D
  if (c.type >= 4) hStep = std::sqrt(8.0 * ga::kApproximationShare * res);
  double dt = speed > 0.0 ? hStep / speed : span;
  // Stops ahead on this conic.
  const double capture = opt.converge ? std::max(res, hStep) : res;
  struct Hit {
    double adv;
    int stop;
  };
  std::vector<Hit> hits;
  for (size_t i = 0; i < stops.size(); ++i) {
    gp_Pnt q(stops[i].p.GetX(), stops[i].p.GetY(), stops[i].p.GetZ());
    double tq = Param(c, q);
    if (Value(c, tq).Distance(q) > capture) continue;
    double adv = (tq - t0) * sense;
    if (c.periodic) {
      adv = std::fmod(adv, KRO2PI);
      if (adv < 0.0) adv += KRO2PI;
    }
    // At the start itself: caught only when coming back.
    double closeAdv = speed > 0.0 ? capture / speed : 0.0;
    if (adv <= closeAdv) {
      if (!c.periodic) continue;
      adv = KRO2PI;
    }
    if (c.periodic && adv >= KRO2PI - closeAdv) adv = KRO2PI;
    if (adv <= span + 1.0e-12) hits.push_back({adv, static_cast<int>(i)});
  }
  // Crossings of other conics ahead: singular points.
  double singAdv = -1.0;
  std::vector<double> singAhead;
  {
    double closeAdv = speed > 0.0 ? ga::kNearSolution * res / speed : 0.0;
    for (double ts : c.singular) {
      double adv = (ts - t0) * sense;
      if (c.periodic) {
        adv = std::fmod(adv, KRO2PI);
        if (adv < 0.0) adv += KRO2PI;
      }
      if (adv <= closeAdv || adv > span + 1.0e-12) continue;
      singAhead.push_back(adv);
    }
    std::sort(singAhead.begin(), singAhead.end());
    if (opt.stopAtSingular && !singAhead.empty()) {
      singAdv = singAhead.front();
      singAhead.clear();
      if (singAdv < span) {
        span = singAdv;
        tEnd = t0 + sense * span;
        endKind = KROSSTrace::Singular;
      }
    }
  }
  // Poles ahead, crossed (none when the conic passes far from every pole).
  std::vector<double> polesAhead;
  if (c.nearPole) {
    double closeAdv = speed > 0.0 ? ga::kNearSolution * res / speed : 0.0;
    for (const KROMathPoint& q : poles) {
      gp_Pnt gq(q.GetX(), q.GetY(), q.GetZ());
      double tq = Param(c, gq);
      if (Value(c, tq).Distance(gq) > res) continue;
      double adv = (tq - t0) * sense;
      if (c.periodic) {
        adv = std::fmod(adv, KRO2PI);
        if (adv < 0.0) adv += KRO2PI;
      }
      if (adv <= closeAdv || adv >= span - closeAdv) continue;
      polesAhead.push_back(adv);
    }
    std::sort(polesAhead.begin(), polesAhead.end());
  }
  for (size_t q = 0; q < hits.size();)
    if (hits[q].adv > span + 1.0e-12)
      hits.erase(hits.begin() + q);
    else
      ++q;
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.adv < b.adv; });
  if (opt.cutting && !hits.empty()) {
    span = hits.front().adv;
    tEnd = t0 + sense * span;
    endKind = KROSSTrace::Stop;
    tr.endStop = stops[hits.front().stop].id;
    hits.resize(1);
  }
  // Points from t0 to tEnd, with the stops' exact places inserted.
  // A circle or an ellipse met by nothing on the way (no stop, pole or
  // crossing) is known exactly: its points only carry the surface
  // parameters from which the exact pcurves are recognised or refined, and
  // 32 a turn are enough for that.
  // Starting at a pole: the free parameter leaves with the curve.
  const bool startAtPole = IsPole(t0, c), endAtPole = IsPole(tEnd, c);
  if (c.periodic && stops.empty() && polesAhead.empty() && singAhead.empty() && c.singular.empty() &&
      !startAtPole && !endAtPole)
    dt = std::max(dt, KRO2PI / 32.0);
  int n = std::max(8, static_cast<int>(std::ceil(span / std::max(dt, 1.0e-300))));
  n = std::min(n, 100000);
  // The advances of the points. A line, a circle or an ellipse that passes
  // no pole is known exactly: its trace keeps a skeleton (the first point
  // of the definition points, then at most a quarter turn or half a line
  // apart) and its definition points, n evenly spaced, are made again from
  // the conic when asked (Densify). Other conics keep all n.
  std::vector<double> advs;
  const bool skeleton = c.type <= 3 && polesAhead.empty() && !startAtPole && !endAtPole;
  if (skeleton) {
    const int m = c.periodic ? std::max(2, static_cast<int>(std::ceil(span / kSkeletonStep))) : 2;
    advs.reserve(m + 1);
    if (m < n) advs.push_back(span / n);
    for (int i = 1; i <= m; ++i) advs.push_back(span * i / m);
    tr.fine = span / n;
  } else {
    advs.reserve(n);
    for (int i = 1; i <= n; ++i) advs.push_back(span * i / n);
  }
  n = static_cast<int>(advs.size());
  // The samples, the crossings and two points per pole passed.
  tr.pts.reserve(tr.pts.size() + n + 2 + hits.size() + singAhead.size() + 2 * polesAhead.size());
  KROUV4 x = x0;
  size_t h = 0;
  if (startAtPole) {
    const double after = std::min(speed > 0.0 ? ga::kFarSolution * res / speed : 0.0, 0.5 * span);
    KROUV4 entry, exit;
    if (CrossPole(p0, ToKRO(Value(c, t0 + sense * after)), x0, entry, exit)) {
      tr.pts.push_back({exit, p0});
      x = exit;
    }
  }
  for (int i = 1; i <= n; ++i) {
    const double adv = advs[i - 1];
    while (h < hits.size() && hits[h].adv < adv - 1.0e-12 && !(opt.cutting)) {
      // A crossing (non-cutting mode): its exact point.
      const KROSSStop& st = stops[hits[h].stop];
      KROUV4 y = st.x;
      for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x[q]);
      tr.crossings.push_back({static_cast<int>(tr.pts.size()), st.id});
      tr.pts.push_back({y, st.p});
      x = y;
      ++h;
    }
    while (!singAhead.empty() && singAhead.front() < adv - 1.0e-12) {
      // A crossing of another conic passed (going on through it).
      double ts = t0 + sense * singAhead.front();
      KROMathPoint ps = ToKRO(Value(c, ts));
      KROUV4 y = x;
      if (Project(ps, y, true)) {
        tr.singular.push_back(static_cast<int>(tr.pts.size()));
        tr.pts.push_back({y, ps});
        x = y;
      }
      singAhead.erase(singAhead.begin());
    }
    while (!polesAhead.empty() && polesAhead.front() < adv - 1.0e-12 && polesAhead.front() <= span) {
      // Through a pole: its entry and exit parameters at one 3D point.
      const double tp = t0 + sense * polesAhead.front();
      // The point past the pole far enough for its free parameter to be
      // well defined.
      const double after = std::min(std::max(adv - polesAhead.front(), speed > 0.0 ? ga::kFarSolution * res / speed : 0.0),
                                    0.5 * (span - polesAhead.front()));
      KROUV4 entry, exit;
      if (CrossPole(ToKRO(Value(c, tp)), ToKRO(Value(c, tp + sense * after)), x, entry, exit)) {
        const KROMathPoint pp = ToKRO(Value(c, tp));
        tr.pts.push_back({entry, pp});
        tr.pts.push_back({exit, pp});
        x = exit;
      }
      polesAhead.erase(polesAhead.begin());
    }
    double t = t0 + sense * adv;
    KROMathPoint p = ToKRO(Value(c, t));
    if (i == n && endKind == KROSSTrace::Stop) {
      const KROSSStop& st = stops[hits.front().stop];
      KROUV4 y = st.x;
      for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x[q]);
      tr.pts.push_back({y, st.p});
      continue;
    }
    if (i == n && endKind == KROSSTrace::Closed) {
      KROUV4 y = x0;
      for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x[q]);
      // Back at a pole: arriving with the free parameter it came with.
      if (startAtPole) PoleEntry(p0, x, y);
      tr.pts.push_back({y, p0});
      continue;
    }
    if (!Project(p, x, true)) {
      tr.end = KROSSTrace::Failed;
      return tr;
    }
    tr.pts.push_back({x, p});
  }
  // Non-cutting: crossings at the very end (before closing).
  for (; h < hits.size() && !opt.cutting; ++h)
    tr.crossings.push_back({static_cast<int>(tr.pts.size()) - 1, stops[hits[h].stop].id});
  tr.end = endKind;
  if (endKind == KROSSTrace::Box) tr.boxSide = BoxSide(tr.pts.back().x, box);
  return tr;
}

bool SurSurTracer::Impl::CrossPole(const KROMathPoint& pp, const KROMathPoint& pa, const KROUV4& x, KROUV4& entry,
                                   KROUV4& exit) const {
  if (!PoleEntry(pp, x, entry)) return false;
  exit = entry;
  bool any = false;
  for (int k = 0; k < 2; ++k) {
    KROMathPoint q;
    KROMathVector su, sv;
    s[k]->Evaluate(entry[2 * k], entry[2 * k + 1], &q, &su, &sv);
    const bool freeU = su.Norm() < KROSqrtEpsg, freeV = sv.Norm() < KROSqrtEpsg;
    if (!freeU && !freeV) continue;
    KROSurLimits ml;
    s[k]->GetMaxLimits(ml);
    double u = entry[2 * k], v = entry[2 * k + 1];
    if (ProjectOnSurface(s[k], pa, u, v, ml, false, ga::kFineShare * res) < 0.0) return false;
    if (freeU) exit[2 * k] = Unwrap(2 * k, u, x[2 * k]);
    if (freeV) exit[2 * k + 1] = Unwrap(2 * k + 1, v, x[2 * k + 1]);
    any = true;
  }
  return any;
}

namespace {

// Relative difference of a plane's two parameter speeds below which they
// are the same (rounding of the map's scales).
constexpr double kExactSpeedShare = 1.0e-12;

// The point of circle c at i fifths of a turn from its first direction
// (0 <= i < 5).
KROMathPoint CircleFifth(const gp_Circ& c, int i) {
  // cos and sin of 2 pi i / 5.
  static constexpr double kCos[5] = {1.0, 0.30901699437494745, -0.8090169943749475, -0.8090169943749475,
                                     0.30901699437494745};
  static constexpr double kSin[5] = {0.0, 0.9510565162951535, 0.5877852522924732, -0.5877852522924732,
                                     -0.9510565162951535};
  const gp_Ax2& a = c.Position();
  const gp_XYZ q = a.Location().XYZ() +
                   (a.XDirection().XYZ() * kCos[i] + a.YDirection().XYZ() * kSin[i]) * c.Radius();
  return KROMathPoint(q.X(), q.Y(), q.Z());
}

// Whether one of the poles lies within tol of c: in closed form for lines
// and circles, true for other conics.
bool NearPole(const SurSurTracer::Impl::Conic& c, const std::vector<KROMathPoint>& poles, double tol) {
  if (c.type != 1 && c.type != 2) return !poles.empty();
  for (const KROMathPoint& q : poles) {
    const gp_XYZ g(q.GetX(), q.GetY(), q.GetZ());
    if (c.type == 1) {
      if (c.lin.Distance(gp_Pnt(g)) <= tol) return true;
      continue;
    }
    // The height over the circle's plane and the distance to its axis.
    const gp_Ax2& a = c.circ.Position();
    const gp_XYZ w = g - a.Location().XYZ();
    const double h = w.Dot(a.Direction().XYZ());
    const double rho = (w - a.Direction().XYZ() * h).Modulus();
    if (std::hypot(h, rho - c.circ.Radius()) <= tol) return true;
  }
  return false;
}

// Points where a circle or a line c meets a circle or a line o (within
// tol), in closed form; false for other conics.
bool CrossingsInClosedForm(const SurSurTracer::Impl::Conic& c, const SurSurTracer::Impl::Conic& o, double tol,
                           std::vector<gp_Pnt>& out) {
  if ((c.type != 1 && c.type != 2) || (o.type != 1 && o.type != 2)) return false;
  // Candidates on c, kept when they lie on o.
  auto onOther = [&](const gp_Pnt& p) {
    if (o.type == 1) return o.lin.Distance(p) <= tol;
    const gp_Vec w(o.circ.Location(), p);
    const gp_Dir& n = o.circ.Axis().Direction();
    const double h = w.Dot(gp_Vec(n));
    const double rho = (w - gp_Vec(n) * h).Magnitude();
    return std::hypot(h, rho - o.circ.Radius()) <= tol;
  };
  std::vector<gp_Pnt> cand;
  if (o.type == 1 && c.type == 1) {
    // Nearest points of two lines.
    const gp_XYZ d1 = c.lin.Direction().XYZ(), d2 = o.lin.Direction().XYZ();
    const gp_XYZ w = c.lin.Location().XYZ() - o.lin.Location().XYZ();
    const double b = d1.Dot(d2), d = d1.Dot(w), e = d2.Dot(w), den = 1.0 - b * b;
    if (den <= 1.0e-24) return true;  // parallel: no crossing
    cand.push_back(gp_Pnt(c.lin.Location().XYZ() + d1 * ((b * e - d) / den)));
  } else if (c.type == 1) {
    // A line and a circle: the line meets the circle's plane, or lies in it.
    const gp_Ax1& ax = o.circ.Axis();
    const gp_XYZ n = ax.Direction().XYZ(), d = c.lin.Direction().XYZ();
    const gp_XYZ w = c.lin.Location().XYZ() - ax.Location().XYZ();
    const double dn = d.Dot(n), wn = w.Dot(n);
    if (std::fabs(dn) > 1.0e-12) {
      cand.push_back(gp_Pnt(c.lin.Location().XYZ() - d * (wn / dn)));
    } else if (std::fabs(wn) <= tol) {
      // In the plane: |w + t d| = r.
      const double bb = w.Dot(d), cc = w.SquareModulus() - o.circ.Radius() * o.circ.Radius();
      const double disc = bb * bb - cc;
      if (disc >= -tol * o.circ.Radius()) {
        const double sq = std::sqrt(std::max(0.0, disc));
        for (double t : {-bb - sq, -bb + sq}) cand.push_back(gp_Pnt(c.lin.Location().XYZ() + d * t));
      }
    }
  } else {
    // A circle c: where it meets o's plane (o a circle) or o's line.
    const gp_Ax2& cx = c.circ.Position();
    const double r = c.circ.Radius();
    const gp_XYZ C = cx.Location().XYZ(), X = cx.XDirection().XYZ(), Y = cx.YDirection().XYZ();
    if (o.type == 1) {
      // By symmetry: the line meets c's plane.
      SurSurTracer::Impl::Conic lc = o, cc2 = c;
      std::vector<gp_Pnt> pts;
      CrossingsInClosedForm(lc, cc2, tol, pts);
      cand = pts;
    } else {
      const gp_XYZ n = o.circ.Axis().Direction().XYZ();
      const double a = r * X.Dot(n), b = r * Y.Dot(n), k = (o.circ.Location().XYZ() - C).Dot(n);
      const double rho = std::hypot(a, b);
      if (rho > 1.0e-12 * r) {
        const double q = k / rho;
        if (q >= -1.0 - 1.0e-12 && q <= 1.0 + 1.0e-12) {
          const double phi = std::atan2(b, a), delta = std::acos(std::max(-1.0, std::min(1.0, q)));
          for (double th : {phi - delta, phi + delta})
            cand.push_back(gp_Pnt(C + X * (r * std::cos(th)) + Y * (r * std::sin(th))));
        }
      } else if (std::fabs(k) <= tol) {
        // Coplanar circles.
        const gp_XYZ dC = o.circ.Location().XYZ() - C;
        const double dd = dC.Modulus(), r2 = o.circ.Radius();
        if (dd > 1.0e-12 && dd <= r + r2 + tol && dd >= std::fabs(r - r2) - tol) {
          const double x = (dd * dd + r * r - r2 * r2) / (2.0 * dd);
          const double y = std::sqrt(std::max(0.0, r * r - x * x));
          const gp_XYZ ex = dC / dd, ey = n.Crossed(ex);
          cand.push_back(gp_Pnt(C + ex * x + ey * y));
          cand.push_back(gp_Pnt(C + ex * x - ey * y));
        }
      }
    }
  }
  for (const gp_Pnt& p : cand)
    if (onOther(p)) out.push_back(p);
  return true;
}

}  // namespace

void SurSurTracer::Prepare() {
  Impl& m = *_impl;
  _analytic = false;
  _same = false;
  _isolated.clear();
  m.conics.clear();
  m.knownIntervals.clear();
  m.poles.clear();
  m.poles.reserve(4);
  for (int k = 0; k < 2; ++k) {
    if (m.s[k]->IsATypeOf(KROTypeSphere)) {
      const KROSphere* sp = static_cast<const KROSphere*>(m.s[k]);
      const KROMathAxis ax = sp->GetAxis();
      const KROMathVector n = ax.GetThirdDirection() * sp->GetRadius();
      m.poles.push_back(ax.GetOrigin() + n);
      m.poles.push_back(ax.GetOrigin() - n);
    } else if (m.s[k]->IsATypeOf(KROTypeCone)) {
      const KROCone* cn = static_cast<const KROCone*>(m.s[k]);
      double ha = cn->GetHalfAngle();
      if (std::tan(ha) > 0.0) {
        KROMathAxis ax = cn->GetAxis();
        m.poles.push_back(ax.GetOrigin() - ax.GetThirdDirection() * (cn->GetRadius() / std::tan(ha)));
      }
    }
  }
  // The OCCT surfaces as the closed-form inverses looked them up.
  GeomAbs_SurfaceType type[2];
  const GeomAdaptor_Surface* adaptor[2];
  for (int k = 0; k < 2; ++k) {
    adaptor[k] = m.inverse[k].Adaptor();
    if (!adaptor[k]) return;
    type[k] = adaptor[k]->GetType();
  }
  for (int k = 0; k < 2; ++k) {
    Impl::Elementary& e = m.elementary[k];
    e = Impl::Elementary();
    e.type = type[k];
    e.map = *m.inverse[k].Map();
    try {
      switch (type[k]) {
        case GeomAbs_Plane:
          e.pos = adaptor[k]->Plane().Position();
          break;
        case GeomAbs_Cylinder:
          e.pos = adaptor[k]->Cylinder().Position();
          e.r1 = adaptor[k]->Cylinder().Radius();
          break;
        case GeomAbs_Cone:
          e.pos = adaptor[k]->Cone().Position();
          e.r1 = adaptor[k]->Cone().RefRadius();
          e.semiAngle = adaptor[k]->Cone().SemiAngle();
          break;
        case GeomAbs_Sphere:
          e.pos = adaptor[k]->Sphere().Position();
          e.r1 = adaptor[k]->Sphere().Radius();
          break;
        default:
          e.pos = adaptor[k]->Torus().Position();
          e.r1 = adaptor[k]->Torus().MajorRadius();
          e.r2 = adaptor[k]->Torus().MinorRadius();
          break;
      }
    } catch (const Standard_Failure&) {
      return;
    }
  }
  auto rank = [](GeomAbs_SurfaceType t) {
    switch (t) {
      case GeomAbs_Plane:
        return 0;
      case GeomAbs_Cylinder:
        return 1;
      case GeomAbs_Sphere:
        return 2;
      case GeomAbs_Cone:
        return 3;
      default:
        return 4;
    }
  };
  int a = 0, b = 1;
  if (rank(type[1]) < rank(type[0])) std::swap(a, b);
  IntAna_QuadQuadGeo q;
  const double tol = 1.0e-9, tolAng = 1.0e-12;
  try {
    const GeomAdaptor_Surface& A = *adaptor[a];
    const GeomAdaptor_Surface& B = *adaptor[b];
    switch (type[a]) {
      case GeomAbs_Plane:
        switch (type[b]) {
          case GeomAbs_Plane:
            q.Perform(A.Plane(), B.Plane(), tolAng, tol);
            break;
          case GeomAbs_Cylinder:
            q.Perform(A.Plane(), B.Cylinder(), tolAng, tol);
            break;
          case GeomAbs_Sphere:
            q.Perform(A.Plane(), B.Sphere());
            break;
          case GeomAbs_Cone:
            q.Perform(A.Plane(), B.Cone(), tolAng, tol);
            break;
          default:
            q.Perform(A.Plane(), B.Torus(), tol);
            break;
        }
        break;
      case GeomAbs_Cylinder:
        switch (type[b]) {
          case GeomAbs_Cylinder:
            q.Perform(A.Cylinder(), B.Cylinder(), tol);
            break;
          case GeomAbs_Sphere:
            q.Perform(A.Cylinder(), B.Sphere(), tol);
            break;
          case GeomAbs_Cone:
            q.Perform(A.Cylinder(), B.Cone(), tol);
            break;
          default:
            q.Perform(A.Cylinder(), B.Torus(), tol);
            break;
        }
        break;
      case GeomAbs_Sphere:
        switch (type[b]) {
          case GeomAbs_Sphere:
            q.Perform(A.Sphere(), B.Sphere(), tol);
            break;
          case GeomAbs_Cone:
            q.Perform(A.Sphere(), B.Cone(), tol);
            break;
          default:
            q.Perform(A.Sphere(), B.Torus(), tol);
            break;
        }
        break;
      case GeomAbs_Cone:
        if (type[b] == GeomAbs_Cone)
          q.Perform(A.Cone(), B.Cone(), tol);
        else
          q.Perform(A.Cone(), B.Torus(), tol);
        break;
      default:
        q.Perform(A.Torus(), B.Torus(), tol);
        break;
    }
  } catch (const Standard_Failure&) {
    return;
  }
  if (!q.IsDone()) return;
  const IntAna_ResultType rt = q.TypeInter();
  if (rt == IntAna_NoGeometricSolution) return;
  if (rt == IntAna_Same) {
    _same = true;
    _analytic = true;
    return;
  }
  std::vector<Impl::Conic> found;
  found.reserve(q.NbSolutions());
  std::vector<gp_Pnt> points;
  try {
    for (int i = 1; i <= q.NbSolutions(); ++i) {
      Impl::Conic c;
      switch (rt) {
        case IntAna_Point:
          points.push_back(q.Point(i));
          continue;
        case IntAna_Line:
          c.type = 1;
          c.lin = q.Line(i);
          break;
        case IntAna_Circle:
          c.type = 2;
          c.circ = q.Circle(i);
          break;
        case IntAna_PointAndCircle:
          if (i == 1) {
            points.push_back(q.Point(1));
            continue;
          }
          c.type = 2;
          c.circ = q.Circle(i);
          break;
        case IntAna_Ellipse:
          c.type = 3;
          c.elips = q.Ellipse(i);
          break;
        case IntAna_Parabola:
          c.type = 4;
          c.parab = q.Parabola(i);
          break;
        case IntAna_Hyperbola:
          c.type = 5;
          c.hypr = q.Hyperbola(i);
          break;
        default:
          continue;
      }
      found.push_back(std::move(c));
    }
  } catch (const Standard_Failure&) {
    return;
  }
  for (Impl::Conic& c : found) {
    c.periodic = c.type == 2 || c.type == 3;
    KROConicData& d = c.data;
    if (c.type == 1) {
      d.kind = 1;
      d.origin = Impl::ToKRO(c.lin.Location());
      d.dir = KROMathVector(c.lin.Direction().X(), c.lin.Direction().Y(), c.lin.Direction().Z());
    } else if (c.type == 2 || c.type == 3) {
      const gp_Ax2& ax = c.type == 2 ? c.circ.Position() : c.elips.Position();
      d.kind = c.type;
      d.origin = Impl::ToKRO(ax.Location());
      auto dir = [](const gp_Dir& v) { return KROMathDirection(v.X(), v.Y(), v.Z()); };
      d.axis = KROMathAxis(d.origin, dir(ax.XDirection()), dir(ax.YDirection()), dir(ax.Direction()));
      d.r1 = c.type == 2 ? c.circ.Radius() : c.elips.MajorRadius();
      d.r2 = c.type == 2 ? c.circ.Radius() : c.elips.MinorRadius();
    }
    // Guard: sample points must lie on both surfaces.
    for (int i = 0; i < 5; ++i) {
      double t = c.periodic ? KRO2PI * i / 5.0 : (i - 2) * 1.0;
      // A circle's points from its frame and the fifths of a turn.
      const KROMathPoint p = c.type == 2 ? CircleFifth(c.circ, i) : Impl::ToKRO(m.Value(c, t));
      for (int k = 0; k < 2; ++k) {
        // Elementary surfaces: the distance in closed form; others: projected.
        double dist = Impl::ElementaryDistance(m.elementary[k], gp_Pnt(p.GetX(), p.GetY(), p.GetZ()));
        if (dist < 0.0) {
          KROSurParam prm;
          if (!m.s[k]->GetParamOfPoint(p, prm, &m.maxLimits[k], &dist)) return;
        }
        if (dist > ga::kApproximationShare * m.res) return;
      }
    }
    c.nearPole = NearPole(c, m.poles, 2.0 * m.res);
    for (int k = 0; k < 2; ++k) {
      c.exactPCurve[k] = Impl::StraightPCurve(*adaptor[k], c);
      // A circle stays a circle in a plane's parameters only when both
      // run at the same speed.
      const KROSurfaceMap& map = m.elementary[k].map;
      if (c.type == 2 && adaptor[k]->GetType() == GeomAbs_Plane &&
          std::fabs(std::fabs(map.mu.a) - std::fabs(map.mv.a)) > kExactSpeedShare * std::fabs(map.mu.a))
        c.exactPCurve[k] = false;
    }
  }
  // Where two conics cross: singular points of the solution.
  for (size_t i = 0; i < found.size(); ++i) {
    for (size_t j = 0; j < found.size(); ++j) {
      if (i == j) continue;
      Impl::Conic& c = found[i];
      const Impl::Conic& o = found[j];
      double lo = -100.0, hi = 100.0;
      if (c.periodic) {
        lo = 0.0;
        hi = KRO2PI;
      } else {
        KROSSBox big;
        for (int q = 0; q < 2; ++q) {
          KROSurLimits l;
          m.s[q]->GetLimits(l);
          big.low[2 * q] = l.GetUMin();
          big.high[2 * q] = l.GetUMax();
          big.low[2 * q + 1] = l.GetVMin();
          big.high[2 * q + 1] = l.GetVMax();
        }
        m.Domain(c, big, lo, hi);
        if (!(hi > lo)) continue;
      }
      auto dist = [&](double t) {
        gp_Pnt p = m.Value(c, t);
        return m.Value(o, m.Param(o, p)).Distance(p);
      };
      auto addCrossing = [&](double t) {
        if (dist(t) > m.res) return;
        for (double u : c.singular)
          if (m.Value(c, u).Distance(m.Value(c, t)) <= m.res) return;
        c.singular.push_back(t);
      };
      // Circles and lines: their crossings in closed form, where the first
      // meets the other's plane (or line).
      std::vector<gp_Pnt> exact;
      if (CrossingsInClosedForm(c, o, m.res, exact)) {
        for (const gp_Pnt& p : exact) addCrossing(m.Param(c, p));
        continue;
      }
      const int n = 720;
      std::vector<double> d(n + 1);
      for (int k = 0; k <= n; ++k) d[k] = dist(lo + (hi - lo) * k / n);
      for (int k = 0; k <= n; ++k) {
        bool localMin = (k == 0 || d[k] <= d[k - 1]) && (k == n || d[k] <= d[k + 1]);
        if (!localMin || d[k] > 0.05 * (hi - lo) * 100.0 / n + 10.0 * m.res) continue;
        double a = lo + (hi - lo) * std::max(0, k - 1) / n, b = lo + (hi - lo) * std::min(n, k + 1) / n;
        GoldenSectionNarrow(dist, a, b, 100, 0.0);
        double t = 0.5 * (a + b);
        if (dist(t) > m.res) continue;
        bool known = false;
        for (double u : c.singular)
          if (m.Value(c, u).Distance(m.Value(c, t)) <= m.res) known = true;
        if (!known) c.singular.push_back(t);
      }
    }
  }
  m.conics = std::move(found);
  for (const gp_Pnt& gp : points) {
    KROSSPoint sp;
    sp.p = Impl::ToKRO(gp);
    sp.x = {0, 0, 0, 0};
    if (m.Project(sp.p, sp.x, false)) _isolated.push_back(sp);
  }
  _analytic = true;
}

}  // namespace kro_platform
