/*
 * Finds start points (u1, v1, u2, v2) on the intersection of two surfaces, from which curves can
 * be traced. Pairs of patches wait on a stack: each is dropped, seeded or halved, and a seed
 * counts once the correction has put it on both surfaces. When the patches of a surface are only
 * sampled, a second pass reads the signed distance from a grid on each surface to the other and
 * bisects where the sign changes. Both passes correct through the same method, so their seeds obey
 * the same box rule.
 */
#include "core/KROTolerances.h"
#include "intersection/marching/KROSurSurSeeds.h"

#include <cmath>
#include <vector>

#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/elementary/KROElementaryInverse.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {

namespace {

// A pair of patches holds no closed loop when their normal cones are apart
// (no normal of one parallel to a normal of the other).
bool Apart(const ga::DirectionCone& a, const ga::DirectionCone& b) { return ga::ConesSeparated(a, b); }

// The surface parameters of a patch's middle.
bool MiddleParams(const ga::SurfacePieces& pieces, const ga::SurfacePiece& p, const KROSurface* s,
                  const KROElementaryInverse& inverse, const KROSurLimits& box, double res, double& u, double& v) {
  // Here the piece's ranges are the surface's own parameters, so their middle is the answer.
  // Otherwise the middle is a point in space and its parameters come from the elementary inverse
  // or, failing that, from a projection begun at the middle of the box.
  if (pieces.Own()) {
    u = 0.5 * (p.u0 + p.u1);
    v = 0.5 * (p.v0 + p.v1);
    return true;
  }
  const KROMathPoint m = pieces.Middle(p);
  if (inverse.Params(m, u, v, false)) return InBoxModPeriod(s, box, u, v, ga::kAccumulatedRounding) || true;
  u = 0.5 * (box.GetUMin() + box.GetUMax());
  v = 0.5 * (box.GetVMin() + box.GetVMax());
  return ProjectOnSurface(s, m, u, v, box, false, res) >= 0.0;
}

}  // namespace

// The three outcomes for a pair are tested in a fixed order: boxes that miss, normal cones apart,
// then size and depth. Testing the cones before the size lets large patches end early with one
// seed instead of being halved down to the resolution.
std::vector<KROUV4> SubdivisionSeeds(const KROSurface* s1, const KROSurface* s2, const KROSSBox& box, double res,
                                     const std::function<bool(KROUV4&)>& correct, bool* sampled,
                                     std::vector<KROUV4>* touching) {
  std::vector<KROUV4> seeds;
  const KROSurface* s[2] = {s1, s2};
  KROSurLimits lim[2];
  for (int k = 0; k < 2; ++k)
    lim[k] = KROSurLimits(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
  ga::SurfacePieces pa(s1, lim[0].GetUMin(), lim[0].GetUMax(), lim[0].GetVMin(), lim[0].GetVMax(), res);
  ga::SurfacePieces pb(s2, lim[1].GetUMin(), lim[1].GetUMax(), lim[1].GetVMin(), lim[1].GetVMax(), res);
  if (sampled) *sampled = pa.Sampled() || pb.Sampled();
  const KROElementaryInverse inv[2] = {KROElementaryInverse(s1), KROElementaryInverse(s2)};
  struct Job {
    ga::SurfacePiece a, b;
  };
  std::vector<Job> jobs;
  for (const ga::SurfacePiece& x : pa.Spans())
    for (const ga::SurfacePiece& y : pb.Spans()) jobs.push_back({x, y});
  // A seed from the middles of a pair, put on both surfaces.
  auto seedAt = [&](const Job& j, bool smallest) {
    KROUV4 x;
    if (!MiddleParams(pa, j.a, s[0], inv[0], lim[0], res, x[0], x[1])) return;
    if (!MiddleParams(pb, j.b, s[1], inv[1], lim[1], res, x[2], x[3])) return;
    // The middle of A's patch is projected onto B first: a closer start.
    const KROMathPoint pm = s[0]->EvalPoint(x[0], x[1]);
    // The projection works on copies, so when it fails x keeps the parameters of the middle of B's
    // patch as its start.
    double u = x[2], v = x[3];
    if (LocalProjectOnSurface(s[1], pm, u, v, lim[1], true) >= 0.0) {
      x[2] = u;
      x[3] = v;
    }
    // Kept from before the correction: `touching` receives the place where the correction began.
    // Only the smallest pairs report it, because a larger pair whose boxes meet may simply hold no
    // solution.
    const KROUV4 start = x;
    if (!correct(x)) {
      if (smallest && touching) touching->push_back(start);
      return;
    }
    // Duplicates are compared in space, not in parameters, so one point reached with different
    // parameters (across a seam, say) is kept once. The first surface suffices, as a corrected
    // seed lies on both.
    for (const KROUV4& y : seeds)
      if (s[0]->EvalPoint(y[0], y[1]).DistanceTo(s[0]->EvalPoint(x[0], x[1])) <= res) return;
    seeds.push_back(x);
  };
  // The subdivision ends at patches of a few resolutions, and in any case
  // at the depth bound.
  const double small = ga::kSmallPatch * res;
  while (!jobs.empty()) {
    Job j = std::move(jobs.back());
    jobs.pop_back();
    ga::HullBox ba = pa.Box(j.a), bb = pb.Box(j.b);
    // Both boxes grow before the test, so that patches that just touch are not lost to rounding.
    ba.Grow(ga::kOnSolutionShare * res);
    bb.Grow(ga::kOnSolutionShare * res);
    if (!ba.Meets(bb)) continue;
    if (Apart(pa.Normals(j.a), pb.Normals(j.b))) {
      seedAt(j, false);
      continue;
    }
    const bool tiny = ba.Diagonal() <= small && bb.Diagonal() <= small;
    // Both patches must be small, but the depth bound of either one is enough to stop, which keeps
    // the loop finite.
    if (tiny || j.a.depth >= ga::kMaxSplitDepth || j.b.depth >= ga::kMaxSplitDepth) {
      seedAt(j, true);
      continue;
    }
    ga::SplitLarger(pa, pb, std::move(j), ba.Diagonal(), bb.Diagonal(), jobs);
  }
  return seeds;
}

// Appends to `seeds` without looking for duplicates, so a curve crossing many grid edges gives
// many seeds. A solution that crosses no edge, or crosses one an even number of times, shows no
// sign change there.
void SurSurSeeds::GridSeeds(int a, const KROSSBox& box, std::vector<KROUV4>& seeds) const {
  const int b = 1 - a;
  const int n = 32;
  KROSurLimits lb(box.low[2 * b], box.high[2 * b], box.low[2 * b + 1], box.high[2 * b + 1]);
  double ua = box.low[2 * a], ub = box.high[2 * a], va = box.low[2 * a + 1], vb = box.high[2 * a + 1];
  // On a plane, only the part facing the other surface's patch matters.
  if (KROElementaryInverse(s[a]).IsPlane()) {
    KROMathBox other;
    s[b]->GetBoundingBox(other, &lb);
    if (other.IsEmpty()) return;
    other.Inflate(ga::kNearSolution * res + 0.01 * other.GetDiagonalLength());
    KROMathPoint lo = other.GetLow(), hi = other.GetHigh();
    // The window starts inverted: if no corner yields parameters, ua becomes +infinite and ub
    // -infinite, and the test below returns without seeds.
    double pu0 = KROMathInfinite, pu1 = -KROMathInfinite, pv0 = KROMathInfinite, pv1 = -KROMathInfinite;
    // Each bit of `corner` picks low or high on one axis: 5 (binary 101) is high X, low Y, high Z.
    // Parameters on a plane vary linearly, so the eight corners bound those of the whole box.
    for (int corner = 0; corner < 8; ++corner) {
      KROMathPoint c((corner & 1) ? hi.GetX() : lo.GetX(), (corner & 2) ? hi.GetY() : lo.GetY(),
                     (corner & 4) ? hi.GetZ() : lo.GetZ());
      KROSurParam prm;
      if (!s[a]->GetParamOfPoint(c, prm, nullptr)) continue;
      pu0 = std::min(pu0, prm.GetU());
      pu1 = std::max(pu1, prm.GetU());
      pv0 = std::min(pv0, prm.GetV());
      pv1 = std::max(pv1, prm.GetV());
    }
    ua = std::max(ua, pu0);
    ub = std::min(ub, pu1);
    va = std::max(va, pv0);
    vb = std::min(vb, pv1);
    if (!(ub > ua) || !(vb > va)) return;
  }
  struct Node {
    double sd = 0.0;
    double u = 0.0, v = 0.0;
    bool ok = false;
  };
  std::vector<Node> grid((n + 1) * (n + 1));
  // fu and fv go in as the start of the projection and come out as its foot on the other surface.
  // The sign is the side of that surface's normal; where the normal vanishes there is no side, and
  // the node is marked unusable.
  auto signedDist = [&](double u, double v, double& fu, double& fv, bool seeded, bool& ok) {
    KROMathPoint p = s[a]->EvalPoint(u, v);
    double d = ProjectOnSurface(s[b], p, fu, fv, lb, seeded, -1.0);
    ok = d >= 0.0;
    if (!ok) return 0.0;
    KROMathPoint q;
    KROMathVector su, sv;
    s[b]->Evaluate(fu, fv, &q, &su, &sv);
    KROMathVector nb = su ^ sv;
    double nn = nb.Norm();
    if (nn <= 0.0) {
      ok = false;
      return 0.0;
    }
    return ((p - q) * nb) / nn;
  };
  // Seeded from the previous node of the row, the first of a row from the
  // first of the previous row; the very first by a global search.
  double rowU = 0.5 * (lb.GetUMin() + lb.GetUMax()), rowV = 0.5 * (lb.GetVMin() + lb.GetVMax());
  bool rowSeeded = false;
  for (int i = 0; i <= n; ++i) {
    double fu = rowU, fv = rowV;
    bool seeded = rowSeeded;
    for (int j = 0; j <= n; ++j) {
      Node& nd = grid[i * (n + 1) + j];
      double u = ua + (ub - ua) * i / n, v = va + (vb - va) * j / n;
      bool ok = false;
      nd.sd = signedDist(u, v, fu, fv, seeded, ok);
      nd.ok = ok;
      nd.u = fu;
      nd.v = fv;
      // After a failed node the next one does not start from its foot, which would be meaningless.
      seeded = ok;
      if (j == 0) {
        rowSeeded = ok;
        rowU = fu;
        rowV = fv;
      }
    }
  }
  // Bisects one grid edge, keeping the sign of n0 at `lo`. Forty halvings shrink the edge by 2^40,
  // about 1e12; each projection starts from the previous foot. One failed projection gives up the
  // edge.
  auto refine = [&](double u0, double v0, double u1, double v1, const Node& n0, const Node& n1) {
    double fu = n0.u, fv = n0.v;
    double s0 = n0.sd;
    double lo = 0.0, hi = 1.0;
    for (int it = 0; it < 40; ++it) {
      double m = 0.5 * (lo + hi);
      bool ok = false;
      double sd = signedDist(u0 + m * (u1 - u0), v0 + m * (v1 - v0), fu, fv, true, ok);
      if (!ok) return;
      if ((sd > 0.0) == (s0 > 0.0))
        lo = m;
      else
        hi = m;
    }
    double m = 0.5 * (lo + hi);
    KROUV4 x;
    x[2 * a] = u0 + m * (u1 - u0);
    x[2 * a + 1] = v0 + m * (v1 - v0);
    x[2 * b] = fu;
    x[2 * b + 1] = fv;
    (void)n1;
    // Kept with its parameters in the box windows.
    if (Correct(x, box)) seeds.push_back(x);
  };
  // Each node looks only at its next neighbour in i and in j, so every edge is tested once. A
  // distance of exactly 0 counts as not positive: 0.2 and 0 are refined, 0 and -0.1 are not.
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const Node& nd = grid[i * (n + 1) + j];
      if (!nd.ok) continue;
      double u = ua + (ub - ua) * i / n, v = va + (vb - va) * j / n;
      if (i < n) {
        const Node& nx = grid[(i + 1) * (n + 1) + j];
        if (nx.ok && (nd.sd > 0.0) != (nx.sd > 0.0)) refine(u, v, ua + (ub - ua) * (i + 1) / n, v, nd, nx);
      }
      if (j < n) {
        const Node& ny = grid[i * (n + 1) + j + 1];
        if (ny.ok && (nd.sd > 0.0) != (ny.sd > 0.0)) refine(u, v, u, va + (vb - va) * (j + 1) / n, nd, ny);
      }
    }
  }
}

// x is written only after the correction and the box test both succeed; on failure the caller's
// values stand.
bool SurSurSeeds::Correct(KROUV4& x, const KROSSBox& box) const {
  std::vector<double> y(x.begin(), x.end());
  if (!corrector.Correct(y)) return false;
  KROUV4 z = {y[0], y[1], y[2], y[3]};
  if (!_pair.InBox(z, box)) return false;
  _pair.IntoBoxWindows(z, box);
  x = z;
  return true;
}

std::vector<KROUV4> SurSurSeeds::Seeds(const KROSSBox& box, std::vector<KROUV4>* touching) const {
  // Seeds by subdivision (they cannot lose a loop), and from the grids of
  // both patches when a surface's patches are only sampled.
  bool sampled = true;
  std::vector<KROUV4> seeds = SubdivisionSeeds(
      s[0], s[1], box, res, [&](KROUV4& x) { return Correct(x, box); }, &sampled, touching);
  if (!sampled) return seeds;
  GridSeeds(0, box, seeds);
  GridSeeds(1, box, seeds);
  return seeds;
}

}  // namespace kro_platform
