// Tracing by marching with the continuation engine, poles crossed in space.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/KROTolerances.h"
#include "core/KROGeomAlgosLocal.h"
#include "intersection/marching/KROSurSurMarching.h"

namespace kro_platform {

// Joins one or more engine marches into a single trace. Each time a march ends at a pole, the pole
// is either crossed through its point or passed beside it in space, and a new march starts on the
// far side. The start x0 is handed to those later marches as a closing stop, and the indices in
// crossings and singular are shifted whenever pieces are joined.
KROSSTrace SurSurMarching::TraceEngine(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                                       const KROSSBox& box, const KROSSTraceOptions& opt) const {
  KROSSTrace tr;
  // Starting at a pole: the first step is placed in 3D along the direction
  // asked. A start inside the engine's pole zone but away from the pole
  // itself (a curve passing beside it) marches as any other.
  const KROSSPoint first{x0, s[0]->EvalPoint(x0[0], x0[1])};
  KROUV4 entry, exit, after;
  KROMathPoint pole;
  bool atPole = false;
  // Farther from each degenerate border the engine sees near the start
  // than a solution's nearness.
  const auto besidePole = [&]() {
    for (int k = 0; k < 2; ++k) {
      KROMathPoint q;
      KROMathVector su, sv;
      s[k]->Evaluate(x0[2 * k], x0[2 * k + 1], &q, &su, &sv);
      const double nu = su.Norm(), nv = sv.Norm();
      // When the u derivative has shrunk, the degenerate border is one of constant v, hence
      // unknown 2 * k + 1; when the v derivative has shrunk, it is one of constant u.
      const int borderQ = nu < res || nu < SurSurFunction::kNearPoleRatio * nv   ? 2 * k + 1
                          : nv < res || nv < SurSurFunction::kNearPoleRatio * nu ? 2 * k
                                                                                 : -1;
      if (borderQ < 0) continue;
      KROSurLimits ml;
      s[k]->GetMaxLimits(ml);
      const double lo = borderQ % 2 == 0 ? ml.GetUMin() : ml.GetVMin();
      const double hi = borderQ % 2 == 0 ? ml.GetUMax() : ml.GetVMax();
      KROUV4 y = x0;
      y[borderQ] = std::fabs(x0[borderQ] - lo) < std::fabs(x0[borderQ] - hi) ? lo : hi;
      if (s[k]->EvalPoint(y[2 * k], y[2 * k + 1]).DistanceTo(first.p) <= ga::kNearSolution * res) return false;
    }
    return true;
  };
  if (function.IsPole(x0.data())) {
    // Without a direction there is no way to choose the far side of a pole, so a zero dir leaves
    // atPole false and the start is accepted only when besidePole holds.
    atPole = dir.Norm() > 0.0 && CrossEnginePole(first, dir, ga::kNearSolution * res, entry, exit, after, pole);
    if ((atPole && !_pair.InBox(after, box)) || (!atPole && !besidePole())) {
      tr.pts.push_back(first);
      tr.end = KROSSTrace::Failed;
      return tr;
    }
  }
  if (atPole) {
    KROMathVector along = dir;
    along.Normalize();
    KROSSTrace next = TraceEngineOnce(after, along, stops, box, opt, &x0);
    tr = next;
    // The start now has two entries at the same 3D point: x0 as given, and exit with the free
    // parameter of the way out. Indices recorded by the march move by 2, so a crossing at 3
    // becomes 5.
    tr.pts.insert(tr.pts.begin(), {first, {exit, first.p}});
    for (auto& c : tr.crossings) c.first += 2;
    for (int& k : tr.singular) k += 2;
    CloseAt(tr, x0);
  } else {
    tr = TraceEngineOnce(x0, dir, stops, box, opt, nullptr);
    // A march that failed without making a step says nothing about the curve itself, so a start
    // placed a little further along dir is tried before giving up.
    if (tr.pts.size() < 2 && tr.end == KROSSTrace::Failed) StepOffSingular(x0, dir, stops, box, opt, tr);
  }
  // Each pass deals with one pole and appends the march that follows it. Leaving the loop by
  // break, or after 16 passes, keeps the end state as Pole, which tells the caller that the curve
  // was not finished.
  for (int pass = 0; pass < 16 && tr.end == KROSSTrace::Pole && tr.pts.size() >= 2; ++pass) {
    KROUV4 entry, exit, after;
    KROMathPoint pole;
    // The direction of arrival: from a point far enough back that the
    // last short steps next to the pole do not decide it.
    size_t back = tr.pts.size() - 2;
    while (back > 0 && tr.pts[back].p.DistanceTo(tr.pts.back().p) < ga::kPoleZone * res) --back;
    KROMathVector along = tr.pts.back().p - tr.pts[back].p;
    // Inside the engine's pole zone the pole is near by construction.
    const double near = function.IsPole(tr.pts.back().x.data())
                            ? KROMathInfinite
                            : 0.05 * (1.0 + tr.pts.back().p.DistanceTo(tr.pts.front().p));
    if (along.Norm() <= 0.0) break;
    along.Normalize();
    if (!CrossEnginePole(tr.pts.back(), along, near, entry, exit, after, pole)) {
      // Beside the pole, not through it: across the zone in space.
      std::vector<KROSSPoint> path;
      std::vector<std::pair<int, int>> met;
      KROMathVector tangent;
      int side = -1;
      // A march that started inside the zone (beside the pole) and has left
      // its start closes where the way across the zone passes it again.
      std::vector<KROSSStop> zoneStops = stops;
      bool away = false;
      for (const KROSSPoint& q : tr.pts) away = away || q.p.DistanceTo(tr.pts.front().p) > ga::kFarSolution * res;
      // The closing stop is added only after some point has been far from the start; otherwise the
      // first steps across the zone would close the trace at once.
      if (away) zoneStops.push_back({tr.pts.front().x, tr.pts.front().p, kClosureId});
      const ZonePass pass = PassPoleZone(tr.pts.back(), along, zoneStops, box, opt, path, met, tangent, side);
      if (pass == ZonePass::Failed) break;
      const auto closing = std::find_if(met.begin(), met.end(),
                                        [](const std::pair<int, int>& m) { return m.second == kClosureId; });
      if (closing != met.end()) {
        const int offset = static_cast<int>(tr.pts.size());
        for (auto c = met.begin(); c != closing; ++c) tr.crossings.push_back({c->first + offset, c->second});
        // The path is kept up to and including the closing point, and crossings met after it are
        // dropped. With 10 points in tr and the closing point at path index 2, points 10 to 12 are
        // added and CloseAt then rewrites point 12 as the start.
        tr.pts.insert(tr.pts.end(), path.begin(), path.begin() + closing->first + 1);
        tr.end = KROSSTrace::Stop;
        tr.endStop = kClosureId;
        CloseAt(tr, x0);
        return tr;
      }
      // Offsets are taken from the size of tr.pts before the path is appended, so the crossings
      // must be moved here and not after the insertions below.
      for (auto c : met) tr.crossings.push_back({c.first + static_cast<int>(tr.pts.size()), c.second});
      if (pass == ZonePass::Box) {
        tr.pts.insert(tr.pts.end(), path.begin(), path.end());
        tr.end = KROSSTrace::Box;
        tr.boxSide = side;
        return tr;
      }
      if (pass == ZonePass::Stopped) {
        tr.pts.insert(tr.pts.end(), path.begin(), path.end());
        tr.end = KROSSTrace::Stop;
        tr.endStop = met.empty() ? -1 : met.back().second;
        // The stop that ended the path was also recorded as a crossing above. It is now reported
        // through endStop, so that last entry is removed.
        tr.crossings.pop_back();
        CloseAt(tr, x0);
        return tr;
      }
      KROSSTrace next = TraceEngineOnce(path.back().x, tangent, stops, box, opt, &x0);
      // The new march begins at path.back(), so its first point is skipped and the offset is one
      // less than the joined size. With 10 points and a path of 4, its point 0 is index 13, the
      // end of the path.
      const int offset = static_cast<int>(tr.pts.size() + path.size()) - 1;
      tr.pts.insert(tr.pts.end(), path.begin(), path.end());
      for (size_t i = 1; i < next.pts.size(); ++i) tr.pts.push_back(next.pts[i]);
      for (auto c : next.crossings) tr.crossings.push_back({c.first + offset, c.second});
      for (int k : next.singular) tr.singular.push_back(k + offset);
      tr.end = next.end;
      tr.endStop = next.endStop;
      tr.boxSide = next.boxSide;
      CloseAt(tr, x0);
      continue;
    }
    // The pole is the start (closed) or a stop point, whether or not the
    // way on past it stays in the box.
    bool left = false;
    for (const KROSSPoint& q : tr.pts) left = left || q.p.DistanceTo(tr.pts.front().p) > ga::kFarSolution * res;
    if (left && pole.DistanceTo(tr.pts.front().p) <= res) {
      tr.pts.push_back({entry, pole});
      tr.end = KROSSTrace::Closed;
      return tr;
    }
    bool stopped = false;
    std::vector<std::pair<int, int>> passed;
    for (const KROSSStop& sp : stops) {
      if (sp.p.DistanceTo(pole) > res) continue;
      if (opt.cutting) {
        tr.pts.push_back({entry, pole});
        tr.end = KROSSTrace::Stop;
        tr.endStop = sp.id;
        stopped = true;
        break;
      }
      // Held back until the way on is known to stay in the box: the index refers to the entry
      // point, which is not appended if the loop breaks first.
      passed.push_back({static_cast<int>(tr.pts.size()), sp.id});
    }
    if (stopped) return tr;
    if (!_pair.InBox(after, box)) break;
    for (auto c : passed) tr.crossings.push_back(c);
    KROSSTrace next = TraceEngineOnce(after, along, stops, box, opt, &x0);
    // Past the pole the march must leave it: the parameters' sense is
    // turned over there, and a first step back towards the pole means the
    // sense was taken the wrong way round.
    if (next.pts.size() >= 2) {
      const KROMathPoint pa = next.pts.front().p;
      if (next.pts[1].p.DistanceTo(pole) < pa.DistanceTo(pole)) {
        // The reversed march replaces the first one only if its own first step moves away from the
        // pole; otherwise the original result is kept.
        KROSSTrace other = TraceEngineOnce(after, -along, stops, box, opt, &x0);
        if (other.pts.size() >= 2 && other.pts[1].p.DistanceTo(pole) > pa.DistanceTo(pole)) next = std::move(other);
      }
    }
    // The pole is stored twice, with the parameters of arrival and of departure, before the points
    // of the new march. Here its first point is kept, unlike after a zone passage, because it lies
    // beyond the pole.
    const int offset = static_cast<int>(tr.pts.size()) + 2;
    tr.pts.push_back({entry, pole});
    tr.pts.push_back({exit, pole});
    for (const KROSSPoint& q : next.pts) tr.pts.push_back(q);
    for (auto c : next.crossings) tr.crossings.push_back({c.first + offset, c.second});
    for (int k : next.singular) tr.singular.push_back(k + offset);
    tr.end = next.end;
    tr.endStop = next.endStop;
    tr.boxSide = next.boxSide;
    CloseAt(tr, x0);
  }
  return tr;
}

// Tries three distances along dir. Each target is projected onto both surfaces, corrected onto the
// intersection and then marched from. The first march with at least two points replaces tr, with
// x0 put in front and the indices moved by one. If none succeeds, tr keeps the failed trace it
// came with.
void SurSurMarching::StepOffSingular(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                                     const KROSSBox& box, const KROSSTraceOptions& opt, KROSSTrace& tr) const {
  if (dir.Norm() <= 0.0) return;
  KROMathVector d = dir;
  d.Normalize();
  const KROMathPoint p0 = s[0]->EvalPoint(x0[0], x0[1]);
  for (double h : {ga::kFarSolution * res, ga::kMarchStep * res, ga::kLongStep * res}) {
    KROUV4 y = x0;
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      KROSurLimits ml;
      s[k]->GetMaxLimits(ml);
      double u = y[2 * k], v = y[2 * k + 1];
      ok = LocalProjectOnSurface(s[k], p0 + d * h, u, v, ml, true) >= 0.0;
      y[2 * k] = u;
      y[2 * k + 1] = v;
    }
    std::vector<double> z(y.begin(), y.end());
    if (!ok || !corrector.Correct(z)) continue;
    for (int q = 0; q < 4; ++q) y[q] = _pair.Unwrap(q, z[q], x0[q]);
    const KROMathPoint py = s[0]->EvalPoint(y[0], y[1]);
    // On the branch asked: ahead, along the direction.
    if ((py - p0) * d < 0.8 * h || py.DistanceTo(p0) > 1.5 * h || !_pair.InBox(y, box)) continue;
    KROSSTrace next = TraceEngineOnce(y, d, stops, box, opt, &x0);
    if (next.pts.size() < 2) continue;
    tr = next;
    tr.pts.insert(tr.pts.begin(), KROSSPoint{x0, p0});
    for (auto& c : tr.crossings) c.first += 1;
    for (int& k : tr.singular) k += 1;
    CloseAt(tr, x0);
    return;
  }
}

// Turns a stop at the trace's own start into a closed end. The last point is replaced by the first
// one's exact 3D point, with parameters taken to the period of the arrival so that they do not
// jump. Traces that ended in another way are left untouched, so it can be called after every join.
void SurSurMarching::CloseAt(KROSSTrace& tr, const KROUV4& x0) const {
  if (tr.end != KROSSTrace::Stop || tr.endStop != kClosureId) return;
  KROUV4 y = x0;
  for (int q = 0; q < 4; ++q) y[q] = _pair.Unwrap(q, y[q], tr.pts.back().x[q]);
  // Back at a pole: arriving with the free parameter it came with.
  if (function.IsPole(y.data())) {
    KROUV4 e;
    if (_pair.PoleEntry(tr.pts.front().p, tr.pts[tr.pts.size() - 2].x, e)) y = e;
  }
  tr.pts.back() = {y, tr.pts.front().p};
  tr.end = KROSSTrace::Closed;
  tr.endStop = -1;
}

// Finds a common point of both surfaces near pole + step. Both parameter pairs are first projected
// from that target, then each surface is projected in turn onto the other's point until the gap
// closes. PassPoleZone also uses it for plain steps, with its current point in place of the pole.
bool SurSurMarching::StepPastPole(const KROMathPoint& pole, const KROMathVector& step, const KROUV4& entry, double h,
                                  KROUV4& after) const {
  const KROMathPoint ahead = pole + step;
  after = entry;
  for (int j = 0; j < 2; ++j) {
    double u = after[2 * j], v = after[2 * j + 1];
    if (ProjectOnSurface(s[j], ahead, u, v, _pair.maxLimits[j], false, -1.0) < 0.0) return false;
    after[2 * j] = u;
    after[2 * j + 1] = v;
  }
  for (int it = 0; it < 60; ++it) {
    double gap = 0.0;
    for (int j = 0; j < 2; ++j) {
      const KROMathPoint from = s[1 - j]->EvalPoint(after[2 * (1 - j)], after[2 * (1 - j) + 1]);
      double u = after[2 * j], v = after[2 * j + 1];
      gap = LocalProjectOnSurface(s[j], from, u, v, _pair.maxLimits[j], true);
      if (gap < 0.0) return false;
      after[2 * j] = u;
      after[2 * j + 1] = v;
    }
    if (gap <= ga::kFineShare * res) break;
  }
  std::vector<double> y(after.begin(), after.end());
  if (corrector.Correct(y)) {
    KROUV4 z;
    for (int r = 0; r < 4; ++r) z[r] = _pair.Unwrap(r, y[r], entry[r]);
    // The corrector can be drawn back to the pole, so its result is taken only if it stays more
    // than half a step away; otherwise the projected point stands. The last line still demands
    // that the surfaces meet within res.
    if (s[0]->EvalPoint(z[0], z[1]).DistanceTo(pole) > 0.5 * h) after = z;
  }
  for (int r = 0; r < 4; ++r) after[r] = _pair.Unwrap(r, after[r], entry[r]);
  return s[0]->EvalPoint(after[0], after[1]).DistanceTo(s[1]->EvalPoint(after[2], after[3])) <= res;
}

// Answers false unless the curve really runs through the pole: the border next to last must be
// degenerate, lie within near, and have its point on the other surface within res. On success,
// entry and exit hold the pole's parameters on arrival and departure, and after is a solution
// beyond it. On failure the outputs may be partly written.
bool SurSurMarching::CrossEnginePole(const KROSSPoint& last, const KROMathVector& along, double near, KROUV4& entry,
                                     KROUV4& exit, KROUV4& after, KROMathPoint& pole) const {
  // The degenerate surface and its free parameter.
  int k = -1, freeQ = -1;
  for (int j = 0; j < 2 && k < 0; ++j) {
    KROMathPoint q;
    KROMathVector su, sv;
    s[j]->Evaluate(last.x[2 * j], last.x[2 * j + 1], &q, &su, &sv);
    // As the engine's test: a derivative shrunk below a share of the other.
    const double nu = su.Norm(), nv = sv.Norm();
    if (nu < res || nu < SurSurFunction::kNearPoleRatio * nv) {
      k = j;
      freeQ = 2 * j;
    } else if (nv < res || nv < SurSurFunction::kNearPoleRatio * nu) {
      k = j;
      freeQ = 2 * j + 1;
    }
  }
  if (k < 0) return false;
  const int borderQ = freeQ == 2 * k ? 2 * k + 1 : 2 * k;
  KROSurLimits ml;
  s[k]->GetMaxLimits(ml);
  const double lo = borderQ % 2 == 0 ? ml.GetUMin() : ml.GetVMin();
  const double hi = borderQ % 2 == 0 ? ml.GetUMax() : ml.GetVMax();
  const double border = std::fabs(last.x[borderQ] - lo) < std::fabs(last.x[borderQ] - hi) ? lo : hi;
  entry = last.x;
  // Only the border unknown is moved. The free parameter keeps its arrival value, since every
  // value of it gives the same point at the pole.
  entry[borderQ] = border;
  pole = s[k]->EvalPoint(entry[2 * k], entry[2 * k + 1]);
  KROMathPoint q;
  KROMathVector su, sv;
  s[k]->Evaluate(entry[2 * k], entry[2 * k + 1], &q, &su, &sv);
  if ((freeQ % 2 == 0 ? su : sv).Norm() > KROSqrtEpsg) return false;  // not a degenerate border
  const double d = pole.DistanceTo(last.p);
  if (d > near) return false;
  // The other surface's parameters of the pole.
  const int o = 1 - k;
  {
    KROSurLimits ol;
    s[o]->GetMaxLimits(ol);
    double u = entry[2 * o], v = entry[2 * o + 1];
    if (LocalProjectOnSurface(s[o], pole, u, v, ol, true) < 0.0) return false;
    if (s[o]->EvalPoint(u, v).DistanceTo(pole) > res) return false;
    entry[2 * o] = u;
    entry[2 * o + 1] = v;
  }
  // One step past the pole along the tangent, onto both surfaces, long
  // enough to leave the zone where the engine sees the pole.
  double h = std::max(2.0 * d, ga::kMarchStep * res);
  // The step doubles until the engine no longer sees a pole, at most 8 times, which reaches 256
  // times the first length. A point still inside the zone is then accepted.
  for (int grow = 0;; ++grow, h *= 2.0) {
    if (!StepPastPole(pole, along * (h / along.Norm()), entry, h, after)) return false;
    if (!function.IsPole(after.data()) || grow >= 8) break;
  }
  const KROMathPoint pa = s[0]->EvalPoint(after[0], after[1]);
  if ((pa - pole) * along <= 0.0 || pa.DistanceTo(pole) > 4.0 * h) return false;  // went back
  exit = entry;
  // A curve over a sphere's pole arrives on one meridian and leaves on another, so for a great
  // circle the longitude changes by half a turn while the 3D point stays the same.
  exit[freeQ] = after[freeQ];
  return true;
}

// Finds the side of the box first crossed between from and to, and solves the intersection on it.
// The side number is 2 * r for a low bound and 2 * r + 1 for a high one. False when no side is
// crossed or no common point is found there.
bool SurSurMarching::LeaveBox(const KROUV4& from, const KROUV4& to, const KROSSBox& box, KROUV4& onSide,
                              int& side) const {
  double first = 2.0;
  int q = -1;
  double bound = 0.0;
  for (int r = 0; r < 4; ++r) {
    const KROSurface* sf = s[r / 2];
    const double period = (r % 2 == 0) ? (sf->IsUPeriodic() ? sf->GetUPeriod() : 0.0)
                                       : (sf->IsVPeriodic() ? sf->GetVPeriod() : 0.0);
    const double lo = box.low[r], hi = box.high[r];
    if (period > 0.0 && hi - lo >= period * (1.0 - ga::kAccumulatedRounding)) continue;  // never left
    // The step's ends in the box's period: the start inside.
    double shift = 0.0;
    // The shift moves the step into the box's period. With a box from 0 to 1, a period of 6.283
    // and from[r] = 6.5, the shift is -6.283 and a is about 0.217. The bound is shifted back
    // afterwards, so that the result continues from's own parameters.
    if (period > 0.0) shift = std::round((0.5 * (lo + hi) - from[r]) / period) * period;
    const double a = from[r] + shift, b = to[r] + shift;
    const double slack = ga::kRelativeRounding * (1.0 + std::fabs(lo) + std::fabs(hi));
    if (b >= lo - slack && b <= hi + slack) continue;
    const double crossed = b < lo ? lo : hi;
    if (a == b) continue;
    const double f = (crossed - a) / (b - a);
    if (f < 0.0 || f > 1.0 || f >= first) continue;
    first = f;
    q = r;
    bound = crossed - shift;
    side = 2 * r + (b < lo ? 0 : 1);
  }
  if (q < 0) return false;
  std::vector<double> y(4), normal(4, 0.0);
  for (int r = 0; r < 4; ++r) y[static_cast<size_t>(r)] = from[r] + first * (to[r] - from[r]);
  // Interpolation can miss the bound by rounding, so the crossed unknown is set to it exactly
  // before the correction.
  y[static_cast<size_t>(q)] = bound;
  normal[static_cast<size_t>(q)] = 1.0;
  if (!corrector.CorrectAcross(y, normal)) return false;
  for (int r = 0; r < 4; ++r) onSide[r] = _pair.Unwrap(r, y[static_cast<size_t>(r)], from[r]);
  return s[0]->EvalPoint(onSide[0], onSide[1]).DistanceTo(s[1]->EvalPoint(onSide[2], onSide[3])) <= res;
}

// Walks across a pole's zone with steps taken in space until the engine can march again. The
// points go to path, without last itself, and met pairs an index in path with the id of each stop
// passed. For Out, tangent gives the direction to march on in; for Box, boxSide gives the side
// crossed.
SurSurMarching::ZonePass SurSurMarching::PassPoleZone(const KROSSPoint& last, const KROMathVector& along,
                                                      const std::vector<KROSSStop>& stops, const KROSSBox& box,
                                                      const KROSSTraceOptions& opt, std::vector<KROSSPoint>& path,
                                                      std::vector<std::pair<int, int>>& met,
                                                      KROMathVector& tangent, int& boxSide) const {
  // The degenerate border the zone belongs to, and the distance to it sets
  // the step: the parameters turn about the pole as fast as the curve is
  // near it.
  const auto poleDistance = [&](const KROUV4& x) {
    double nearest = KROMathInfinite;
    for (int k = 0; k < 2; ++k) {
      KROMathPoint q;
      KROMathVector su, sv;
      s[k]->Evaluate(x[2 * k], x[2 * k + 1], &q, &su, &sv);
      const double nu = su.Norm(), nv = sv.Norm();
      const int borderQ = nu < SurSurFunction::kNearPoleRatio * nv ? 1 : nv < SurSurFunction::kNearPoleRatio * nu ? 0 : -1;
      if (borderQ < 0) continue;
      KROSurLimits ml;
      s[k]->GetMaxLimits(ml);
      const double lo = borderQ == 0 ? ml.GetUMin() : ml.GetVMin(), hi = borderQ == 0 ? ml.GetUMax() : ml.GetVMax();
      const double w = x[2 * k + borderQ];
      KROUV4 y = x;
      y[2 * k + borderQ] = std::fabs(w - lo) < std::fabs(w - hi) ? lo : hi;
      nearest = std::min(nearest, s[k]->EvalPoint(y[2 * k], y[2 * k + 1]).DistanceTo(q));
    }
    return nearest;
  };
  KROSSPoint at = last;
  KROMathVector sense = along;
  for (int step = 0; step < kPoleZoneSteps; ++step) {
    const double distance = poleDistance(at.x);
    // The distance stays infinite when neither surface has a shrunken derivative. There is then no
    // zone to set a step from, and the passage fails.
    if (!(distance < KROMathInfinite)) return ZonePass::Failed;
    KROMathPoint q;
    KROMathVector su1, sv1, su2, sv2;
    s[0]->Evaluate(at.x[0], at.x[1], &q, &su1, &sv1);
    s[1]->Evaluate(at.x[2], at.x[3], &q, &su2, &sv2);
    KROMathVector t = (su1 ^ sv1) ^ (su2 ^ sv2);
    if (t.Norm() <= 0.0) return ZonePass::Failed;
    t.Normalize();
    // The product of the normals gives the line of the tangent but not the way along it, so the
    // sign follows the previous chord, or along on the first step.
    if (t * sense < 0.0) t = -t;
    const double h = std::max(kPoleZoneStepShare * distance, ga::kNearSolution * res);
    KROUV4 after;
    if (!StepPastPole(at.p, t * h, at.x, h, after)) return ZonePass::Failed;
    if (!_pair.InBox(after, box)) {
      // Out of the box on the way: the march ends on the side crossed, as
      // the engine's does.
      KROUV4 onSide;
      int side = -1;
      if (!LeaveBox(at.x, after, box, onSide, side)) return ZonePass::Failed;
      path.push_back({onSide, s[0]->EvalPoint(onSide[0], onSide[1])});
      boxSide = side;
      return ZonePass::Box;
    }
    const KROMathPoint pa = s[0]->EvalPoint(after[0], after[1]);
    const KROMathVector chord = pa - at.p;
    const double length = chord.Norm();
    // A step that advances less than half of h, or is longer than 2 h, has probably landed on
    // another part of the curve.
    if (chord * t < 0.5 * h || length > 2.0 * h) return ZonePass::Failed;
    // The stops on this chord (the curve is straight to the resolution over
    // a step), in their order along it.
    std::vector<std::pair<double, const KROSSStop*>> passed;
    for (const KROSSStop& sp : stops) {
      const double ahead = (sp.p - at.p) * chord / length;
      // A stop at the far end of the chord is taken now, while one at the near end is left out, so
      // a stop lying exactly on a path point is not met again by the next step.
      if (ahead <= 0.0 || ahead > length) continue;
      if ((at.p + chord * (ahead / length)).DistanceTo(sp.p) > ga::kNearSolution * res) continue;
      passed.push_back({ahead, &sp});
    }
    std::sort(passed.begin(), passed.end(),
              [](const std::pair<double, const KROSSStop*>& a, const std::pair<double, const KROSSStop*>& b) {
                return a.first < b.first;
              });
    for (const auto& q : passed) {
      KROUV4 y = q.second->x;
      for (int r = 0; r < 4; ++r) y[r] = _pair.Unwrap(r, y[r], at.x[r]);
      met.push_back({static_cast<int>(path.size()), q.second->id});
      // The stop's own point goes into the path, and the recorded index is the one it takes here.
      // When cutting, the path ends with it and the step's end point is not added.
      path.push_back({y, q.second->p});
      if (opt.cutting) return ZonePass::Stopped;
    }
    path.push_back({after, pa});
    sense = chord;
    at = {after, pa};
    if (!function.IsPole(after.data())) {
      tangent = sense;
      tangent.Normalize();
      return ZonePass::Out;
    }
  }
  return ZonePass::Failed;
}

// Runs the engine once from x0 and translates its result. Poles are not handled here: they come
// back as an end state for TraceEngine to act on. With a closure point given, the march also stops
// there under kClosureId, which CloseAt later turns into a closed end.
KROSSTrace SurSurMarching::TraceEngineOnce(const KROUV4& x0, const KROMathVector& dir,
                                           const std::vector<KROSSStop>& stops, const KROSSBox& box,
                                           const KROSSTraceOptions& opt, const KROUV4* closure) const {
  KROContinuationEngine engine(function);
  KROContinuationSettings& st = engine.Settings();
  st.chordTolerance = ga::kApproximationShare * res;
  st.closeTolerance = res;
  st.stopAtSingular = opt.stopAtSingular;
  st.singularTolerance = ga::kFineShare * res;
  double diag = 0.0;
  for (int q = 0; q < 4; ++q) diag += (box.high[q] - box.low[q]) * (box.high[q] - box.low[q]);
  diag = std::sqrt(diag);
  st.maxStep = std::max(ga::kNearSolution * res, diag / 16.0);
  st.initialStep = std::min(st.maxStep, ga::kMarchStep * res);
  engine.SetBounds(box.low, box.high);
  // A period of 0 marks an unknown that does not repeat.
  engine.SetPeriod(0, s[0]->IsUPeriodic() ? s[0]->GetUPeriod() : 0.0);
  engine.SetPeriod(1, s[0]->IsVPeriodic() ? s[0]->GetVPeriod() : 0.0);
  engine.SetPeriod(2, s[1]->IsUPeriodic() ? s[1]->GetUPeriod() : 0.0);
  engine.SetPeriod(3, s[1]->IsVPeriodic() ? s[1]->GetVPeriod() : 0.0);
  // A stop inside a box narrower than a period keeps its parameters: taken
  // to the period nearest the start, a stop half a period away (the two
  // seams of a half cylinder) would land outside the box.
  const auto stopParam = [&](int q, double value) {
    const KROSurface* sf = s[q / 2];
    const double period = (q % 2 == 0) ? (sf->IsUPeriodic() ? sf->GetUPeriod() : 0.0)
                                       : (sf->IsVPeriodic() ? sf->GetVPeriod() : 0.0);
    const double slack = ga::kAccumulatedRounding * (1.0 + std::fabs(value));
    const bool narrow = period > 0.0 && box.high[q] - box.low[q] < period * (1.0 - ga::kAccumulatedRounding);
    if (narrow && value >= box.low[q] - slack && value <= box.high[q] + slack) return value;
    // Elsewhere the value nearest the start is used, so that the engine meets the stop in the
    // period it marches in.
    return _pair.Unwrap(q, value, x0[q]);
  };
  for (const KROSSStop& sp : stops) {
    KROUV4 y = sp.x;
    for (int q = 0; q < 4; ++q) y[q] = stopParam(q, y[q]);
    engine.AddStopPoint(y.data(), opt.converge ? 0.0 : res, sp.id, opt.cutting ? 1 : 0);
  }
  if (closure) {
    KROUV4 y = *closure;
    for (int q = 0; q < 4; ++q) y[q] = _pair.Unwrap(q, y[q], x0[q]);
    engine.AddStopPoint(y.data(), res, kClosureId, 1);
  }
  // The direction in the unknowns.
  KROMathPoint p;
  KROMathVector su1, sv1, su2, sv2;
  s[0]->Evaluate(x0[0], x0[1], &p, &su1, &sv1);
  s[1]->Evaluate(x0[2], x0[3], &p, &su2, &sv2);
  std::vector<double> d4(4);
  // The one 3D direction is expressed in each surface's own derivatives, since the engine takes
  // its starting direction in the four unknowns.
  LiftDirection(su1, sv1, dir, d4[0], d4[1]);
  LiftDirection(su2, sv2, dir, d4[2], d4[3]);
  std::vector<double> start(x0.begin(), x0.end());
  KROContinuationBranch b = engine.Trace(start, +1, &d4);
  KROSSTrace tr;
  for (const auto& pt : b.points) {
    KROUV4 y = {pt.x[0], pt.x[1], pt.x[2], pt.x[3]};
    // The 3D points are evaluated on the first surface; the second one agrees within the engine's
    // correction.
    tr.pts.push_back({y, s[0]->EvalPoint(y[0], y[1])});
  }
  switch (b.end) {
    case KROContinuationClosed:
      tr.end = KROSSTrace::Closed;
      break;
    case KROContinuationBoxExit:
      tr.end = KROSSTrace::Box;
      tr.boxSide = b.endId;
      break;
    case KROContinuationStopPoint:
      tr.end = KROSSTrace::Stop;
      tr.endStop = b.endId;
      break;
    case KROContinuationSingular:
      tr.end = KROSSTrace::Singular;
      break;
    case KROContinuationPole:
      tr.end = KROSSTrace::Pole;
      break;
    default:
      tr.end = KROSSTrace::Failed;
      break;
  }
  // The engine's points were copied one for one, so the event indices are valid in tr.pts as they
  // are.
  for (const auto& e : b.events) {
    if (e.kind == KROContinuationEventStopPoint) tr.crossings.push_back({e.pointIndex, e.id});
    if (e.kind == KROContinuationEventSingular) tr.singular.push_back(e.pointIndex);
  }
  return tr;
}

}  // namespace kro_platform
