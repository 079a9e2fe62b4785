// Tracing along a conic of an analytic pair: from the start to the end of
// its stretch inside the box (or a whole turn), the stops, the crossings of
// other conics and the poles on the way placed exactly.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "intersection/analytic/KROSurSurConics.h"

namespace kro_platform {

bool SurSurConics::IsPole(double t, const Conic& c) const {
  if (poles.empty() || !c.nearPole) return false;
  const KROMathPoint p = ToKRO(Value(c, t));
  for (const KROMathPoint& q : poles)
    if (p.DistanceTo(q) <= res) return true;
  return false;
}

// The state of a trace along one conic while it is made.
struct SurSurConics::ConicWalk {
  const Conic* c = nullptr;
  KROUV4 x0;
  KROMathPoint p0;
  double t0 = 0.0;
  double sense = 1.0;
  double tEnd = 0.0;
  double span = 0.0;  // advance from t0 to tEnd, >= 0
  int endKind = KROSSTrace::None;
  int endStop = -1;
  double speed = 0.0;
  double hStep = 0.0;  // 3D sampling step
  double dt = 0.0;     // parameter sampling step
  double fine = 0.0;   // as KROSSTrace::fine
  struct Hit {
    double adv;
    int stop;
  };
  std::vector<Hit> hits;           // stops ahead
  std::vector<double> singAhead;   // crossings of other conics passed
  std::vector<double> polesAhead;  // poles passed
  bool startAtPole = false, endAtPole = false;

  // How far the conic's parameter t lies ahead of the start, along the
  // walk (within a turn on a periodic conic).
  double Advance(double t) const {
    double adv = (t - t0) * sense;
    if (c->periodic) {
      adv = std::fmod(adv, KRO2PI);
      if (adv < 0.0) adv += KRO2PI;
    }
    return adv;
  }
};

int SurSurConics::NearestConic(const KROMathPoint& p0, const KROMathVector& dir, double& t0) const {
  gp_Pnt g0(p0.GetX(), p0.GetY(), p0.GetZ());
  int k = -1;
  double best = 0.0, bestAlign = -1.0;
  t0 = 0.0;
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
  return k < 0 || best > ga::kFarSolution * res ? -1 : k;
}

bool SurSurConics::WalkEnd(ConicWalk& w, const KROSSBox& box) const {
  const Conic& c = *w.c;
  // The inside interval holding the start.
  std::vector<std::pair<double, double>> iv = Intervals(c, box);
  const double eps = ga::kAccumulatedRounding * (1.0 + std::fabs(w.t0));
  int hold = -1;
  for (size_t i = 0; i < iv.size() && hold < 0; ++i) {
    for (double shift : {0.0, -KRO2PI, KRO2PI}) {
      if (!c.periodic && shift != 0.0) continue;
      double t = w.t0 + shift;
      if (t >= iv[i].first - eps && t <= iv[i].second + eps) {
        hold = static_cast<int>(i);
        w.t0 = t;
        break;
      }
    }
  }
  if (hold < 0) return false;
  // The end: the interval's end ahead, or a whole turn.
  const bool wholeTurn = c.periodic && iv[hold].second - iv[hold].first >= KRO2PI - ga::kRelativeRounding;
  if (wholeTurn) {
    w.tEnd = w.t0 + w.sense * KRO2PI;
    w.endKind = KROSSTrace::Closed;
  } else {
    w.tEnd = w.sense > 0.0 ? iv[hold].second : iv[hold].first;
    w.endKind = IsPole(w.tEnd, c) ? KROSSTrace::Pole : KROSSTrace::Box;
    w.tEnd = std::max(iv[hold].first, std::min(iv[hold].second, w.tEnd));
  }
  w.span = (w.tEnd - w.t0) * w.sense;
  return true;
}

void SurSurConics::WalkEvents(ConicWalk& w, const std::vector<KROSSStop>& stops, const KROSSTraceOptions& opt) const {
  const Conic& c = *w.c;
  // Stops ahead on this conic.
  // A straight conic has no step limit (its step is KROMathInfinite): its
  // capture stays the resolution, else every stop would fall within reach
  // of the start and none be caught.
  const double capture = opt.converge && w.hStep < KROMathInfinite ? std::max(res, w.hStep) : res;
  for (size_t i = 0; i < stops.size(); ++i) {
    gp_Pnt q(stops[i].p.GetX(), stops[i].p.GetY(), stops[i].p.GetZ());
    double tq = Param(c, q);
    if (Value(c, tq).Distance(q) > capture) continue;
    double adv = w.Advance(tq);
    // At the start itself: caught only when coming back.
    double closeAdv = w.speed > 0.0 ? capture / w.speed : 0.0;
    if (adv <= closeAdv) {
      if (!c.periodic) continue;
      adv = KRO2PI;
    }
    if (c.periodic && adv >= KRO2PI - closeAdv) adv = KRO2PI;
    if (adv <= w.span + ga::kRelativeRounding) w.hits.push_back({adv, static_cast<int>(i)});
  }
  // Crossings of other conics ahead: singular points.
  {
    double closeAdv = w.speed > 0.0 ? ga::kNearSolution * res / w.speed : 0.0;
    for (double ts : c.singular) {
      const double adv = w.Advance(ts);
      if (adv <= closeAdv || adv > w.span + ga::kRelativeRounding) continue;
      w.singAhead.push_back(adv);
    }
    std::sort(w.singAhead.begin(), w.singAhead.end());
    if (opt.stopAtSingular && !w.singAhead.empty()) {
      const double singAdv = w.singAhead.front();
      w.singAhead.clear();
      if (singAdv < w.span) {
        w.span = singAdv;
        w.tEnd = w.t0 + w.sense * w.span;
        w.endKind = KROSSTrace::Singular;
      }
    }
  }
  // Poles ahead, crossed (none when the conic passes far from every pole).
  if (c.nearPole) {
    double closeAdv = w.speed > 0.0 ? ga::kNearSolution * res / w.speed : 0.0;
    for (const KROMathPoint& q : poles) {
      gp_Pnt gq(q.GetX(), q.GetY(), q.GetZ());
      double tq = Param(c, gq);
      if (Value(c, tq).Distance(gq) > res) continue;
      const double adv = w.Advance(tq);
      if (adv <= closeAdv || adv >= w.span - closeAdv) continue;
      w.polesAhead.push_back(adv);
    }
    std::sort(w.polesAhead.begin(), w.polesAhead.end());
  }
  std::vector<ConicWalk::Hit>& hits = w.hits;
  for (size_t q = 0; q < hits.size();)
    if (hits[q].adv > w.span + ga::kRelativeRounding)
      hits.erase(hits.begin() + q);
    else
      ++q;
  std::sort(hits.begin(), hits.end(), [](const ConicWalk::Hit& a, const ConicWalk::Hit& b) { return a.adv < b.adv; });
  if (opt.cutting && !hits.empty()) {
    w.span = hits.front().adv;
    w.tEnd = w.t0 + w.sense * w.span;
    w.endKind = KROSSTrace::Stop;
    w.endStop = stops[hits.front().stop].id;
    hits.resize(1);
  }
}

std::vector<double> SurSurConics::WalkAdvances(ConicWalk& w, const std::vector<KROSSStop>& stops) const {
  const Conic& c = *w.c;
  // Points from t0 to tEnd, with the stops' exact places inserted.
  // A circle or an ellipse met by nothing on the way (no stop, pole or
  // crossing) is known exactly: its points only carry the surface
  // parameters from which the exact pcurves are recognised or refined, and
  // 32 a turn are enough for that.
  // Starting at a pole: the free parameter leaves with the curve.
  w.startAtPole = IsPole(w.t0, c);
  w.endAtPole = IsPole(w.tEnd, c);
  if (c.periodic && stops.empty() && w.polesAhead.empty() && w.singAhead.empty() && c.singular.empty() &&
      !w.startAtPole && !w.endAtPole)
    w.dt = std::max(w.dt, KRO2PI / 32.0);
  int n = std::max(8, static_cast<int>(std::ceil(w.span / std::max(w.dt, ga::kDivisionGuard))));
  n = std::min(n, 100000);
  // The advances of the points. A line, a circle or an ellipse that passes
  // no pole is known exactly: its trace keeps a skeleton (the first point
  // of the definition points, then at most a quarter turn or half a line
  // apart) and its definition points, n evenly spaced, are made again from
  // the conic when asked (Densify). Other conics keep all n.
  std::vector<double> advs;
  const bool skeleton = c.type <= KROConicKind::Ellipse && w.polesAhead.empty() && !w.startAtPole && !w.endAtPole;
  if (skeleton) {
    const int m = c.periodic ? std::max(2, static_cast<int>(std::ceil(w.span / kSkeletonStep))) : 2;
    advs.reserve(m + 1);
    if (m < n) advs.push_back(w.span / n);
    for (int i = 1; i <= m; ++i) advs.push_back(w.span * i / m);
    w.fine = w.span / n;
  } else {
    advs.reserve(n);
    for (int i = 1; i <= n; ++i) advs.push_back(w.span * i / n);
  }
  return advs;
}

bool SurSurConics::WalkPoints(ConicWalk& w, const std::vector<double>& advs, const std::vector<KROSSStop>& stops,
                              const KROSSTraceOptions& opt, KROSSTrace& tr) const {
  const Conic& c = *w.c;
  const double t0 = w.t0, sense = w.sense, span = w.span, speed = w.speed;
  const std::vector<ConicWalk::Hit>& hits = w.hits;
  std::vector<double>& singAhead = w.singAhead;
  std::vector<double>& polesAhead = w.polesAhead;
  const int n = static_cast<int>(advs.size());
  // The samples, the crossings and two points per pole passed.
  tr.pts.reserve(tr.pts.size() + n + 2 + hits.size() + singAhead.size() + 2 * polesAhead.size());
  KROUV4 x = w.x0;
  size_t h = 0;
  if (w.startAtPole) {
    const double after = std::min(speed > 0.0 ? ga::kFarSolution * res / speed : 0.0, 0.5 * span);
    KROUV4 entry, exit;
    if (CrossPole(w.p0, ToKRO(Value(c, t0 + sense * after)), w.x0, entry, exit)) {
      tr.pts.push_back({exit, w.p0});
      x = exit;
    }
  }
  for (int i = 1; i <= n; ++i) {
    const double adv = advs[i - 1];
    while (h < hits.size() && hits[h].adv < adv - ga::kRelativeRounding && !(opt.cutting)) {
      // A crossing (non-cutting mode): its exact point.
      const KROSSStop& st = stops[hits[h].stop];
      KROUV4 y = st.x;
      for (int q = 0; q < 4; ++q) y[q] = _pair.Unwrap(q, y[q], x[q]);
      tr.crossings.push_back({static_cast<int>(tr.pts.size()), st.id});
      tr.pts.push_back({y, st.p});
      x = y;
      ++h;
    }
    while (!singAhead.empty() && singAhead.front() < adv - ga::kRelativeRounding) {
      // A crossing of another conic passed (going on through it).
      double ts = t0 + sense * singAhead.front();
      KROMathPoint ps = ToKRO(Value(c, ts));
      KROUV4 y = x;
      if (_pair.Project(ps, y, true)) {
        tr.singular.push_back(static_cast<int>(tr.pts.size()));
        tr.pts.push_back({y, ps});
        x = y;
      }
      singAhead.erase(singAhead.begin());
    }
    while (!polesAhead.empty() && polesAhead.front() < adv - ga::kRelativeRounding && polesAhead.front() <= span) {
      // Through a pole: its entry and exit parameters at one 3D point.
      const double tp = t0 + sense * polesAhead.front();
      // The point past the pole far enough for its free parameter to be
      // well defined.
      const double after =
          std::min(std::max(adv - polesAhead.front(), speed > 0.0 ? ga::kFarSolution * res / speed : 0.0),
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
    if (i == n && w.endKind == KROSSTrace::Stop) {
      const KROSSStop& st = stops[hits.front().stop];
      KROUV4 y = st.x;
      for (int q = 0; q < 4; ++q) y[q] = _pair.Unwrap(q, y[q], x[q]);
      tr.pts.push_back({y, st.p});
      continue;
    }
    if (i == n && w.endKind == KROSSTrace::Closed) {
      KROUV4 y = w.x0;
      for (int q = 0; q < 4; ++q) y[q] = _pair.Unwrap(q, y[q], x[q]);
      // Back at a pole: arriving with the free parameter it came with.
      if (w.startAtPole) _pair.PoleEntry(w.p0, x, y);
      tr.pts.push_back({y, w.p0});
      continue;
    }
    if (!_pair.Project(p, x, true)) return false;
    tr.pts.push_back({x, p});
  }
  // Non-cutting: crossings at the very end (before closing).
  for (; h < hits.size() && !opt.cutting; ++h)
    tr.crossings.push_back({static_cast<int>(tr.pts.size()) - 1, stops[hits[h].stop].id});
  return true;
}

KROSSTrace SurSurConics::TraceConic(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                                    const KROSSBox& box, const KROSSTraceOptions& opt) const {
  KROSSTrace tr;
  ConicWalk w;
  w.x0 = x0;
  w.p0 = s[0]->EvalPoint(x0[0], x0[1]);
  const int k = NearestConic(w.p0, dir, w.t0);
  tr.pts.push_back({x0, w.p0});
  if (k < 0) {
    tr.end = KROSSTrace::Failed;
    return tr;
  }
  tr.conic = k;
  const Conic& c = conics[k];
  w.c = &c;
  gp_Vec d1 = D1(c, w.t0);
  w.sense = (d1.X() * dir.GetX() + d1.Y() * dir.GetY() + d1.Z() * dir.GetZ()) < 0.0 ? -1.0 : 1.0;
  if (!WalkEnd(w, box)) {
    tr.end = KROSSTrace::Box;
    return tr;
  }
  // Sampling step: chord deflection at most a tenth of the resolution.
  double curv = 0.0;
  if (c.type == KROConicKind::Circle) curv = 1.0 / c.circ.Radius();
  if (c.type == KROConicKind::Ellipse) curv = c.elips.MajorRadius() / (c.elips.MinorRadius() * c.elips.MinorRadius());
  w.speed = d1.Magnitude();
  w.hStep = curv > 0.0 ? std::sqrt(8.0 * ga::kApproximationShare * res / curv) : KROMathInfinite;  // in 3D
  if (c.type >= KROConicKind::Parabola) w.hStep = std::sqrt(8.0 * ga::kApproximationShare * res);
  w.dt = w.speed > 0.0 ? w.hStep / w.speed : w.span;
  WalkEvents(w, stops, opt);
  tr.endStop = w.endStop;
  const std::vector<double> advs = WalkAdvances(w, stops);
  tr.fine = w.fine;
  if (!WalkPoints(w, advs, stops, opt, tr)) {
    tr.end = KROSSTrace::Failed;
    return tr;
  }
  tr.end = w.endKind;
  if (w.endKind == KROSSTrace::Box) tr.boxSide = _pair.BoxSide(tr.pts.back().x, box);
  return tr;
}

bool SurSurConics::CrossPole(const KROMathPoint& pp, const KROMathPoint& pa, const KROUV4& x, KROUV4& entry,
                             KROUV4& exit) const {
  if (!_pair.PoleEntry(pp, x, entry)) return false;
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
    if (freeU) exit[2 * k] = _pair.Unwrap(2 * k, u, x[2 * k]);
    if (freeV) exit[2 * k + 1] = _pair.Unwrap(2 * k + 1, v, x[2 * k + 1]);
    any = true;
  }
  return any;
}

}  // namespace kro_platform
