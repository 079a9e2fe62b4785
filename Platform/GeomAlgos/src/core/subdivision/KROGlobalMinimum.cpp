#include "core/subdivision/KROGlobalMinimum.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

#include "KROMathConstants.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROPieceSide.h"

namespace kro_platform {
namespace ga {

namespace {

// The pairs of pieces a global minimum examines at most.
constexpr size_t kMaxGlobalPairs = 512;

// Alternate projections from the best place: each object's point moved to
// its nearest place to the other's, while that brings them closer. A pair
// minimisation stops at a kink of either object (a corner of a polyline);
// one object at a time does not.
void Polish(const ParamObject& a, const ParamObject& b, PairSolution& best) {
  const int na = a.Dim(), nb = b.Dim();
  for (int it = 0; it < 50; ++it) {
    const double before = best.distance;
    for (int side = 0; side < 2; ++side) {
      const ParamObject& moving = side == 0 ? b : a;
      if (moving.Dim() == 0) continue;
      const KROMathPoint fixed = side == 0 ? best.pa : best.pb;
      double x[4] = {0.0, 0.0, 0.0, 0.0};
      for (int i = 0; i < moving.Dim(); ++i) x[i] = side == 0 ? best.x[na + i] : best.x[i];
      PairSolution s;
      if (!MinimizePair(ParamObject::Point(fixed), moving, x, s) || s.distance >= best.distance) continue;
      if (side == 0) {
        for (int i = 0; i < nb; ++i) best.x[na + i] = s.x[i];
        best.pb = s.pb;
      } else {
        for (int i = 0; i < na; ++i) best.x[i] = s.x[i];
        best.pa = s.pb;
      }
      best.distance = best.pa.DistanceTo(best.pb);
    }
    if (best.distance >= before - kDoubleRounding * (1.0 + before)) break;
  }
}

}  // namespace

bool GlobalMinimumBySubdivision(const ParamObject& a, const ParamObject& b, double tol, PairSolution& out,
                                double* lowest) {
  const PieceSide sa(a, tol), sb(b, tol);
  struct Item {
    double gap;
    PieceSide::Node a, b;
    HullBox ba, bb;
    bool operator<(const Item& o) const { return gap > o.gap; }  // nearest first
  };
  std::priority_queue<Item> queue;
  for (const PieceSide::Node& x : sa.Roots())
    for (const PieceSide::Node& y : sb.Roots()) {
      HullBox ba = sa.Box(x), bb = sb.Box(y);
      queue.push({BoxGap(ba, bb), x, y, ba, bb});
    }
  bool found = false;
  double best = 0.0;
  // The smallest distance no pair left can go below: the nearest box gap
  // left (pairs are taken nearest first), or none when every pair was seen.
  double ground = KROMathInfinite;
  for (size_t pairs = 0; !queue.empty(); ++pairs) {
    Item it = queue.top();
    // Nothing in this pair, nor in any later one, can come closer by more
    // than the tolerance.
    if (found && it.gap >= best - tol) {
      ground = it.gap;
      break;
    }
    // Points with a continuum of nearest places (the centre of a sphere, a
    // point on a torus's axis) leave every piece as near as the best until
    // the pieces are flatter than the tolerance: past the work bound the
    // search stops with what it found, the nearest gap left its floor.
    if (found && pairs >= kMaxGlobalPairs) {
      ground = it.gap;
      break;
    }
    queue.pop();
    double x[4] = {0, 0, 0, 0};
    sa.Seed(it.a, x);
    sb.Seed(it.b, x + a.Dim());
    // Within the pair's own stretches first, then over the whole objects
    // from there (a minimum on a stretch's border may lie beyond it).
    PairSolution s;
    bool ok = MinimizePair(sa.Restricted(it.a), sb.Restricted(it.b), x, s);
    if (ok) {
      PairSolution t;
      double y[4] = {x[0], x[1], x[2], x[3]};
      if (MinimizePair(a, b, y, t) && t.distance < s.distance) s = t;
    } else {
      ok = MinimizePair(a, b, x, s);
    }
    if (ok && (!found || s.distance < best)) {
      out = s;
      best = s.distance;
      found = true;
    }
    const double da = it.ba.Diagonal(), db = it.bb.Diagonal();
    const bool splitA = sa.Splittable(it.a) && da > tol && da >= db;
    const bool splitB = !splitA && sb.Splittable(it.b) && db > tol;
    if (!splitA && !splitB) continue;
    PieceSide::Node l, r;
    if (splitA) {
      sa.Split(it.a, l, r);
      for (PieceSide::Node* n : {&l, &r}) {
        HullBox bn = sa.Box(*n);
        queue.push({BoxGap(bn, it.bb), *n, it.b, bn, it.bb});
      }
    } else {
      sb.Split(it.b, l, r);
      for (PieceSide::Node* n : {&l, &r}) {
        HullBox bn = sb.Box(*n);
        queue.push({BoxGap(it.ba, bn), it.a, *n, it.ba, bn});
      }
    }
  }
  if (found) Polish(a, b, out);
  if (lowest) *lowest = found ? std::min(out.distance, std::max(0.0, ground)) : 0.0;
  return found;
}

bool MayComeWithin(const PieceSide& a, const PieceSide::Node& na, const PieceSide& b, double d) {
  // On both sides' kept subdivisions: the pieces, their boxes and middles
  // are made once for every call on the same sides.
  struct Job {
    const PieceSide::Kept* x;
    const PieceSide::Kept* y;
  };
  std::vector<Job> jobs;
  const PieceSide::Kept* ka = &a.Keep(na);
  for (const PieceSide::Kept* y : b.KeptRoots()) jobs.push_back({ka, y});
  const size_t kMaxPairs = 4000;
  for (size_t pairs = 0; !jobs.empty(); ++pairs) {
    if (pairs > kMaxPairs) return true;
    const Job j = jobs.back();
    jobs.pop_back();
    if (BoxGap(j.x->box, j.y->box) > d) continue;
    if (a.KeptMiddle(*j.x).DistanceTo(b.KeptMiddle(*j.y)) <= d) return true;
    const double dx = j.x->box.Diagonal(), dy = j.y->box.Diagonal();
    const bool splitX = a.Splittable(j.x->node) && dx > 0.125 * d && dx >= dy;
    const bool splitY = !splitX && b.Splittable(j.y->node) && dy > 0.125 * d;
    if (!splitX && !splitY) return true;
    const PieceSide::Kept *l = nullptr, *r = nullptr;
    if (splitX) {
      a.KeptSplit(*j.x, l, r);
      jobs.push_back({r, j.y});
      jobs.push_back({l, j.y});
    } else {
      b.KeptSplit(*j.y, l, r);
      jobs.push_back({j.x, r});
      jobs.push_back({j.x, l});
    }
  }
  return false;
}

}  // namespace ga
}  // namespace kro_platform
