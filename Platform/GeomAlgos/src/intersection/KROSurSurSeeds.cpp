#include "intersection/KROSurSurSeeds.h"

#include <cmath>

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
  if (pieces.Own()) {
    u = 0.5 * (p.u0 + p.u1);
    v = 0.5 * (p.v0 + p.v1);
    return true;
  }
  const KROMathPoint m = pieces.Middle(p);
  if (inverse.Params(m, u, v, false)) return InBoxModPeriod(s, box, u, v, 1.0e-9) || true;
  u = 0.5 * (box.GetUMin() + box.GetUMax());
  v = 0.5 * (box.GetVMin() + box.GetVMax());
  return ProjectOnSurface(s, m, u, v, box, false, res) >= 0.0;
}

}  // namespace

std::vector<KROUV4> SubdivisionSeeds(const KROSurface* s1, const KROSurface* s2, const KROSSBox& box, double res,
                                     const std::function<bool(KROUV4&)>& correct) {
  std::vector<KROUV4> seeds;
  const KROSurface* s[2] = {s1, s2};
  KROSurLimits lim[2];
  for (int k = 0; k < 2; ++k) lim[k] = KROSurLimits(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
  ga::SurfacePieces pa(s1, lim[0].GetUMin(), lim[0].GetUMax(), lim[0].GetVMin(), lim[0].GetVMax(), res);
  ga::SurfacePieces pb(s2, lim[1].GetUMin(), lim[1].GetUMax(), lim[1].GetVMin(), lim[1].GetVMax(), res);
  const KROElementaryInverse inv[2] = {KROElementaryInverse(s1), KROElementaryInverse(s2)};
  struct Job {
    ga::SurfacePiece a, b;
  };
  std::vector<Job> jobs;
  for (const ga::SurfacePiece& x : pa.Spans())
    for (const ga::SurfacePiece& y : pb.Spans()) jobs.push_back({x, y});
  // A seed from the middles of a pair, put on both surfaces.
  auto seedAt = [&](const Job& j) {
    KROUV4 x;
    if (!MiddleParams(pa, j.a, s[0], inv[0], lim[0], res, x[0], x[1])) return;
    if (!MiddleParams(pb, j.b, s[1], inv[1], lim[1], res, x[2], x[3])) return;
    // The middle of A's patch is projected onto B first: a closer start.
    const KROMathPoint pm = s[0]->EvalPoint(x[0], x[1]);
    double u = x[2], v = x[3];
    if (LocalProjectOnSurface(s[1], pm, u, v, lim[1], true) >= 0.0) {
      x[2] = u;
      x[3] = v;
    }
    if (!correct(x)) return;
    for (const KROUV4& y : seeds)
      if (s[0]->EvalPoint(y[0], y[1]).DistanceTo(s[0]->EvalPoint(x[0], x[1])) <= res) return;
    seeds.push_back(x);
  };
  // The subdivision ends at patches of a few resolutions, and in any case
  // at the depth bound.
  const double small = 4.0 * res;
  while (!jobs.empty()) {
    Job j = std::move(jobs.back());
    jobs.pop_back();
    ga::HullBox ba = pa.Box(j.a), bb = pb.Box(j.b);
    ba.Grow(0.5 * res);
    bb.Grow(0.5 * res);
    if (!ba.Meets(bb)) continue;
    if (Apart(pa.Normals(j.a), pb.Normals(j.b))) {
      seedAt(j);
      continue;
    }
    const bool tiny = ba.Diagonal() <= small && bb.Diagonal() <= small;
    if (tiny || j.a.depth >= ga::kMaxSplitDepth || j.b.depth >= ga::kMaxSplitDepth) {
      seedAt(j);
      continue;
    }
    ga::SurfacePiece l, r;
    if (ba.Diagonal() >= bb.Diagonal()) {
      pa.Split(j.a, l, r);
      jobs.push_back({std::move(l), j.b});
      jobs.push_back({std::move(r), std::move(j.b)});
    } else {
      pb.Split(j.b, l, r);
      jobs.push_back({j.a, std::move(l)});
      jobs.push_back({std::move(j.a), std::move(r)});
    }
  }
  return seeds;
}

}  // namespace kro_platform
