// Every local minimum, every stationary point and the global minimum of the
// distance between two objects: seeds from the subdivision searches,
// refined by the local solver, then checked (a saddle where the solver
// stopped is left downhill; a seam of a closed periodic box is no border; a
// pole is a minimum only when no meridian leads closer).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROKindCast.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/classifier2d/KROLocalSolver.h"
#include "core/subdivision/KROGlobalMinimum.h"
#include "core/subdivision/KROPieceSide.h"
#include "core/subdivision/KROLocalMinima.h"

namespace kro_platform {
namespace ga {

namespace {

bool SameSolution(const PairSolution& p, const PairSolution& q, double tol) {
  return p.pa.DistanceTo(q.pa) <= tol && p.pb.DistanceTo(q.pb) <= tol;
}

void AddUnique(std::vector<PairSolution>& all, const PairSolution& s, double tol) {
  for (PairSolution& o : all)
    if (SameSolution(o, s, tol)) {
      if (s.distance < o.distance) o = s;
      return;
    }
  all.push_back(s);
}

void SortByParams(std::vector<PairSolution>& v, int n) {
  std::sort(v.begin(), v.end(), [n](const PairSolution& p, const PairSolution& q) {
    for (int i = 0; i < n; ++i)
      if (p.x[i] != q.x[i]) return p.x[i] < q.x[i];
    return false;
  });
}

// Parameters of the ends of a curve's box or the corners of a surface's.
std::vector<std::array<double, 2>> Corners(const ParamObject& o) {
  std::vector<std::array<double, 2>> out;
  if (o.Dim() == 1) {
    out.push_back({o.Lo(0), 0.0});
    if (o.Hi(0) > o.Lo(0)) out.push_back({o.Hi(0), 0.0});
  } else if (o.Dim() == 2) {
    for (double u : {o.Lo(0), o.Hi(0)})
      for (double v : {o.Lo(1), o.Hi(1)}) {
        const std::array<double, 2> c = {u, v};
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
      }
  }
  return out;
}

// Period of direction i of the object when its box covers a whole period
// (its two ends are then one place, no border), else 0.
double ClosedPeriod(const ParamObject& o, int i) {
  double p = 0.0;
  if (o.Dim() == 1 && o.GetCurve() && o.GetCurve()->IsPeriodic()) p = o.GetCurve()->GetPeriod();
  if (o.Dim() == 2 && o.GetSurface()) {
    const KROSurface* s = o.GetSurface();
    if (i == 0 && s->IsUPeriodic()) p = s->GetUPeriod();
    if (i == 1 && s->IsVPeriodic()) p = s->GetVPeriod();
  }
  return p > 0.0 && o.Hi(i) - o.Lo(i) >= p * (1.0 - kRelativeRounding) ? p : 0.0;
}

// Symmetric eigen decomposition (Jacobi) of an n x n matrix, n <= 4: the
// smallest eigenvalue and its vector.
double SmallestEigen(double m[4][4], int n, double* vec) {
  double a[4][4], v[4][4];
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      a[i][k] = m[i][k];
      v[i][k] = i == k ? 1.0 : 0.0;
    }
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = 0.0;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    if (off <= kRotationGuard) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        if (std::fabs(a[p][q]) <= kDivisionGuard) continue;
        const double th = 0.5 * (a[q][q] - a[p][p]) / a[p][q];
        const double t = (th >= 0 ? 1.0 : -1.0) / (std::fabs(th) + std::sqrt(th * th + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (a[i][i] < a[best][best]) best = i;
  for (int k = 0; k < n; ++k) vec[k] = v[k][best];
  return a[best][best];
}

// Newton on a pair of pieces settles on a stationary point inside them.
bool SettlesInside(const ParamObject& a, const ParamObject& b, double* x) {
  double y[4] = {x[0], x[1], x[2], x[3]};
  PairSolution s;
  if (!SolveStationary(a, b, y, s, 30)) return false;
  for (int i = 0; i < a.Dim() + b.Dim(); ++i) {
    const ParamObject& o = i < a.Dim() ? a : b;
    const int k = i < a.Dim() ? i : i - a.Dim();
    const double e = kRelativeRounding * (1.0 + std::fabs(o.Hi(k)) + std::fabs(o.Lo(k)));
    if (y[i] < o.Lo(k) - e || y[i] > o.Hi(k) + e) return false;
  }
  for (int i = 0; i < 4; ++i) x[i] = y[i];
  return true;
}

// The pair search with its checks.
class Refiner {
 public:
  Refiner(const ParamObject& a, const ParamObject& b, double tol) : _a(a), _b(b), _tol(tol) {}

  // A local minimum from the seed, added to `all` (false when none).
  void Refine(const double* seed, std::vector<PairSolution>& all) const {
    double x[4] = {seed[0], seed[1], seed[2], seed[3]};
    PairSolution s;
    if (!MinimizePair(_a, _b, x, s)) return;
    for (int round = 0; round < 4; ++round) {
      if (!Downhill(x, s) && !AcrossSeam(x, s)) break;
    }
    if (AtFalsePole(_a, x, s.pb, s.distance) || AtFalsePole(_b, x + _a.Dim(), s.pa, s.distance)) return;
    AddUnique(all, s, _tol);
  }

 private:
  int N() const { return _a.Dim() + _b.Dim(); }
  double Lo(int i) const { return i < _a.Dim() ? _a.Lo(i) : _b.Lo(i - _a.Dim()); }
  double Hi(int i) const { return i < _a.Dim() ? _a.Hi(i) : _b.Hi(i - _a.Dim()); }

  // The solver stops wherever the gradient vanishes: at a saddle a
  // direction of negative curvature leads lower. True when it moved.
  bool Downhill(double* x, PairSolution& s) const {
    const int n = N();
    if (n == 0) return false;
    double g[4], h[4][4], e[4];
    PairSolution at;
    PairDerivatives(_a, _b, x, g, h, at);
    // A parameter held by a border that the distance plainly falls through
    // (a minimum held by the border, whatever the curvature there) takes
    // no part: only the free ones may lead lower. A seam of a closed
    // periodic box is no border.
    int free[4], m = 0;
    for (int i = 0; i < n; ++i) {
      const ParamObject& o = i < _a.Dim() ? _a : _b;
      const double edge = kRelativeRounding * (1.0 + std::fabs(Lo(i)) + std::fabs(Hi(i)));
      const double slope = kImprovementShare * std::sqrt(std::fabs(h[i][i])) * std::max(s.distance, _tol);
      const bool held = ClosedPeriod(o, i < _a.Dim() ? i : i - _a.Dim()) == 0.0 &&
                        ((x[i] <= Lo(i) + edge && g[i] > slope) || (x[i] >= Hi(i) - edge && g[i] < -slope));
      if (!held) free[m++] = i;
    }
    if (m == 0) return false;
    double hf[4][4], ef[4];
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < m; ++k) hf[i][k] = h[free[i]][free[k]];
    double scale = 0.0;
    for (int i = 0; i < m; ++i) scale = std::max(scale, std::fabs(hf[i][i]));
    const double lambda = SmallestEigen(hf, m, ef);
    if (!(lambda < -kAccumulatedRounding * scale)) return false;
    for (int i = 0; i < n; ++i) e[i] = 0.0;
    for (int i = 0; i < m; ++i) e[free[i]] = ef[i];
    // A step moving the pair by about the tolerance (the curvature term
    // then lowers the distance squared by |lambda| h^2 / 2).
    const double step = std::sqrt(2.0 * _tol * std::max(s.distance, _tol) / -lambda);
    for (double sign : {1.0, -1.0}) {
      double y[4];
      for (int i = 0; i < 4; ++i) y[i] = x[i];
      for (int i = 0; i < n; ++i) y[i] = std::min(Hi(i), std::max(Lo(i), x[i] + sign * step * e[i]));
      PairSolution t;
      if (MinimizePair(_a, _b, y, t) && t.distance < s.distance - kAccumulatedRounding * (1.0 + s.distance)) {
        for (int i = 0; i < 4; ++i) x[i] = y[i];
        s = t;
        return true;
      }
    }
    return false;
  }

  // A minimum held at the end of a closed periodic box: the solver goes on
  // from the other end. True when it moved.
  bool AcrossSeam(double* x, PairSolution& s) const {
    for (int i = 0; i < N(); ++i) {
      const ParamObject& o = i < _a.Dim() ? _a : _b;
      const int k = i < _a.Dim() ? i : i - _a.Dim();
      const double p = ClosedPeriod(o, k);
      if (p == 0.0) continue;
      const double e = kAccumulatedRounding * (1.0 + std::fabs(p));
      double y[4] = {x[0], x[1], x[2], x[3]};
      if (x[i] <= Lo(i) + e)
        y[i] = Hi(i);
      else if (x[i] >= Hi(i) - e)
        y[i] = Lo(i);
      else
        continue;
      PairSolution t;
      if (MinimizePair(_a, _b, y, t) && t.distance < s.distance - kAccumulatedRounding * (1.0 + s.distance)) {
        for (int c = 0; c < 4; ++c) x[c] = y[c];
        s = t;
        return true;
      }
    }
    return false;
  }

  // A surface point where a partial derivative vanishes (a pole): the
  // solver may stop there on any meridian. It is a minimum only when no
  // point of the strip about the pole, a tolerance wide, comes closer.
  bool AtFalsePole(const ParamObject& o, const double* x, const KROMathPoint& other, double distance) const {
    if (o.Dim() != 2) return false;
    KROMathPoint p;
    KROMathVector d1[2];
    o.Eval(x, p, d1, nullptr);
    const double lu = d1[0].Norm(), lv = d1[1].Norm();
    const double big = std::max(lu, lv);
    if (big <= 0.0 || std::min(lu, lv) > kDegenerateRatio * big) return false;
    // The strip runs along the degenerate parameter, across the other one.
    const int across = lu < lv ? 1 : 0;
    const double half = _tol / big;
    ParamObject strip = o;
    strip.SetBox(across, std::max(o.Lo(across), x[across] - half), std::min(o.Hi(across), x[across] + half));
    PairSolution best;
    if (!GlobalMinimumBySubdivision(ParamObject::Point(other), strip, _tol, best)) return false;
    return best.distance < distance - kImprovementShare * _tol;
  }

  const ParamObject& _a;
  const ParamObject& _b;
  double _tol;
};

// A straight segment: a line object, a line, a line of a plane's
// parameters, or one of a cylinder's or a cone's generatrices.
bool Straight(const ParamObject& o) {
  if (o.Dim() != 1) return false;
  const KROCurve* c = o.GetCurve();
  if (!c) return true;
  if (c->IsATypeOf(KROTypeLine)) return true;
  if (!c->IsATypeOf(KROTypePLine)) return false;
  const KROSurface* s = static_cast<const KROPCurve*>(c)->GetSurface();
  return s && (s->IsATypeOf(KROTypePlane) || IsStraightCurve(o));
}

// Two straight segments along one direction: their distance is the same
// all along their overlap, a continuum that the minima held by their ends
// stand for.
bool ParallelSegments(const ParamObject& a, const ParamObject& b) {
  if (!Straight(a) || !Straight(b)) return false;
  double x = a.Lo(0), y = b.Lo(0);
  KROMathPoint p;
  KROMathVector da, db;
  a.Eval(&x, p, &da, nullptr);
  b.Eval(&y, p, &db, nullptr);
  const double n = da.Norm() * db.Norm();
  return n > 0.0 && (da ^ db).Norm() <= kRelativeRounding * n;
}

// A straight segment's ends and parameter range.
struct Segment {
  KROMathPoint p0, p1;
  double lo, hi;
};

Segment SegmentOf(const ParamObject& o) {
  Segment g;
  g.lo = o.Lo(0);
  g.hi = o.Hi(0);
  g.p0 = o.Value(&g.lo);
  g.p1 = o.Value(&g.hi);
  return g;
}

// The ratio along q - p of the foot of x, held to [0, 1].
double FootRatio(const KROMathPoint& x, const KROMathPoint& p, const KROMathPoint& q) {
  const KROMathVector d = q - p;
  const double dd = d * d;
  return dd > 0.0 ? std::min(1.0, std::max(0.0, ((x - p) * d) / dd)) : 0.0;
}

// The distance between a point or a segment and a segment that are not
// parallel is convex over their parameters: its one local minimum is the
// global one, found in closed form (inside, else on one of the borders).
bool SegmentMinimum(const ParamObject& a, const ParamObject& b, PairSolution& out) {
  const bool pointA = a.Dim() == 0;
  if (!(pointA || Straight(a)) || !Straight(b) || ParallelSegments(a, b)) return false;
  const Segment sb = SegmentOf(b);
  double s = 0.0, t = 0.0;
  if (pointA) {
    t = FootRatio(a.Value(nullptr), sb.p0, sb.p1);
  } else {
    const Segment sa = SegmentOf(a);
    const KROMathVector d1 = sa.p1 - sa.p0, d2 = sb.p1 - sb.p0, r = sa.p0 - sb.p0;
    const double a11 = d1 * d1, a22 = d2 * d2, a12 = d1 * d2, b1 = d1 * r, b2 = d2 * r;
    const double det = a11 * a22 - a12 * a12;
    if (!(det > 0.0)) return false;
    s = (a12 * b2 - a22 * b1) / det;
    t = (a11 * b2 - a12 * b1) / det;
    if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) {
      // On the borders: each end against the other segment.
      double best = -1.0;
      auto consider = [&](double ss, double tt) {
        const KROMathPoint p = sa.p0 + d1 * ss, q = sb.p0 + d2 * tt;
        const double d = p.DistanceTo(q);
        if (best < 0.0 || d < best) {
          best = d;
          s = ss;
          t = tt;
        }
      };
      consider(0.0, FootRatio(sa.p0, sb.p0, sb.p1));
      consider(1.0, FootRatio(sa.p1, sb.p0, sb.p1));
      consider(FootRatio(sb.p0, sa.p0, sa.p1), 0.0);
      consider(FootRatio(sb.p1, sa.p0, sa.p1), 1.0);
    }
    out.x[0] = sa.lo + s * (sa.hi - sa.lo);
  }
  const int na = a.Dim();
  out.x[na] = sb.lo + t * (sb.hi - sb.lo);
  out.pa = a.Value(out.x);
  out.pb = b.Value(out.x + na);
  out.distance = out.pa.DistanceTo(out.pb);
  return true;
}

}  // namespace

namespace {

// FindLocalMinima, A's pieces made once in `sideA` (for a, with tol) when
// given: the searches of A against B and against B's corners share them.
std::vector<PairSolution> LocalMinima(const ParamObject& a, std::unique_ptr<PieceSide>* sideA,
                                      const ParamObject& b, double tol, double reach) {
  CarrierMemo memo;
  const CarrierMemoScope known(memo);
  const int na = a.Dim(), nb = b.Dim();
  std::vector<PairSolution> all;
  PairSolution single;
  if (SegmentMinimum(a, b, single)) {
    if (reach >= 0.0 && single.distance > reach) return all;
    return {single};
  }
  if (SegmentMinimum(b, a, single)) {
    if (reach >= 0.0 && single.distance > reach) return all;
    // Answered with A's parameters first.
    PairSolution swapped;
    for (int i = 0; i < nb; ++i) swapped.x[na + i] = single.x[i];
    for (int i = 0; i < na; ++i) swapped.x[i] = single.x[nb + i];
    swapped.pa = single.pb;
    swapped.pb = single.pa;
    swapped.distance = single.distance;
    return {swapped};
  }
  const Refiner refiner(a, b, tol);
  std::vector<PairSeedPlace> places;
  // Arcs of lines and circles: seeded in closed form (only minima within
  // the reach grown by the tolerance), settled by the same solver.
  if (ClosedFormPairSeeds(a, b, reach >= 0.0 ? reach + tol : reach, places)) {
    for (const PairSeedPlace& p : places) {
      const double x[4] = {p.x[0], p.x[1], 0.0, 0.0};
      refiner.Refine(x, all);
    }
    SortByParams(all, na + nb);
    return all;
  }
  PairSeedOptions options;
  options.reach = reach;
  options.settles = SettlesInside;
  if (!ParallelSegments(a, b)) {
    std::vector<PairSeed> seeds;
    if (sideA) {
      if (!*sideA) *sideA = std::make_unique<PieceSide>(a, tol);
      seeds = PairSeeds(**sideA, b, tol, options);
    } else {
      seeds = PairSeeds(a, b, tol, options);
    }
    for (const PairSeed& seed : seeds) {
      // Neighbouring pairs lead to the same minimum: a pair that holds one
      // already found is skipped.
      if (!all.empty() && seed.Holds(all.back(), tol)) continue;
      refiner.Refine(seed.x, all);
    }
  }
  // Minima held by an end or a corner of one object: the minima of the
  // other object's distance to that point, refined as pairs.
  for (const std::array<double, 2>& c : Corners(a)) {
    const ParamObject pt = ParamObject::Point(a.Value(c.data()));
    for (const PairSolution& s : FindLocalMinima(pt, b, tol, reach)) {
      double x[4] = {c[0], c[1], 0.0, 0.0};
      for (int i = 0; i < nb; ++i) x[na + i] = s.x[i];
      refiner.Refine(x, all);
    }
  }
  for (const std::array<double, 2>& c : Corners(b)) {
    const ParamObject pt = ParamObject::Point(b.Value(c.data()));
    for (const PairSolution& s : LocalMinima(a, sideA, pt, tol, reach)) {
      double x[4] = {0.0, 0.0, 0.0, 0.0};
      for (int i = 0; i < na; ++i) x[i] = s.x[i];
      for (int i = 0; i < nb; ++i) x[na + i] = c[i];
      refiner.Refine(x, all);
    }
  }
  SortByParams(all, na + nb);
  return all;
}

}  // namespace

std::vector<PairSolution> FindLocalMinima(const ParamObject& a, const ParamObject& b, double tol, double reach) {
  return LocalMinima(a, nullptr, b, tol, reach);
}

LocalMinimaSearch::LocalMinimaSearch(const ParamObject& a, double tol) : _a(a), _tol(tol) {}

LocalMinimaSearch::~LocalMinimaSearch() = default;

std::vector<PairSolution> LocalMinimaSearch::Against(const ParamObject& b, double reach) const {
  if (!_memo) _memo = std::make_unique<CarrierMemo>();
  const CarrierMemoScope known(*_memo);
  return LocalMinima(_a, &_side, b, _tol, reach);
}

std::vector<PairSolution> FindStationaryPoints(const ParamObject& a, const ParamObject& b, double tol) {
  std::vector<PairSolution> all;
  if (a.Dim() == 0 && ClosedFormFeet(a.Value(nullptr), b, tol, all)) {
    SortByParams(all, b.Dim());
    return all;
  }
  const int na = a.Dim(), n = a.Dim() + b.Dim();
  PairSeedOptions options;
  options.interiorOnly = true;
  options.settles = SettlesInside;
  for (const PairSeed& ps : PairSeeds(a, b, tol, options)) {
    if (!all.empty() && ps.Holds(all.back(), tol)) continue;
    const double* seed = ps.x;
    double x[4] = {seed[0], seed[1], seed[2], seed[3]};
    PairSolution s;
    if (SolveStationary(a, b, x, s) && IsNormalPair(a, b, s, tol)) {
      // Held to the boxes when it lies outside them by less than a tenth of
      // the tolerance (measured in space).
      PairSolution t = s;
      for (int i = 0; i < n; ++i) {
        const ParamObject& o = i < na ? a : b;
        const int k = i < na ? i : i - na;
        t.x[i] = std::min(o.Hi(k), std::max(o.Lo(k), x[i]));
      }
      t.pa = a.Value(t.x);
      t.pb = b.Value(t.x + na);
      t.distance = t.pa.DistanceTo(t.pb);
      if (t.pa.DistanceTo(s.pa) <= 0.1 * tol && t.pb.DistanceTo(s.pb) <= 0.1 * tol) AddUnique(all, t, tol);
      continue;
    }
    // Where Newton does not settle: the nearest and the farthest place
    // from there, kept when the segment is normal to both objects.
    double y[4] = {seed[0], seed[1], seed[2], seed[3]};
    if (MinimizePair(a, b, y, s) && IsNormalPair(a, b, s, tol)) AddUnique(all, s, tol);
    double z[4] = {seed[0], seed[1], seed[2], seed[3]};
    if (MaximizePair(a, b, z, s) && IsNormalPair(a, b, s, tol)) AddUnique(all, s, tol);
  }
  SortByParams(all, n);
  return all;
}

namespace {

// A point's least distance to a line or a circle over a range, in closed
// form: it is reached at a foot of the normals or at an end; the nearest
// answers when every other place lies farther by more than the tolerance.
// The curve is one of the kernel's own, or an edge curve (of one curve, or
// merged) whose reference is one: the edge curve's parameter is its
// reference's, negated where the reference runs against it, and each foot
// is checked on the edge curve itself. False where the search decides.
bool PointToConicMinimum(const ParamObject& a, const ParamObject& b, double tol, PairSolution& out) {
  if (a.Dim() != 0 || b.Dim() != 1 || !b.GetCurve()) return false;
  const KROCurve* curve = b.GetCurve();
  double sign = 1.0;
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) {
    if (!ec->IsATypeOf(KROTypeEdgeCurveOneCurve) && !ec->IsATypeOf(KROTypeEdgeCurveMerged)) return false;
    const KROCurve* reference = ec->GetReferenceCurve();
    const int16_t o = reference ? ec->GetOrientation(reference) : 0;
    if (o == 0 || KROKindCast<const KROEdgeCurve>(reference)) return false;
    sign = o > 0 ? 1.0 : -1.0;
    curve = reference;
  }
  const double lo = sign > 0.0 ? b.Lo(0) : -b.Hi(0), hi = sign > 0.0 ? b.Hi(0) : -b.Lo(0);
  const KROMathPoint p = a.Value(nullptr);
  std::vector<PairSolution> places;
  if (!ClosedFormFeet(p, ParamObject::Curve(curve, lo, hi), tol, places)) return false;
  for (PairSolution& s : places) {
    s.x[0] *= sign;
    const KROMathPoint on = b.Value(s.x);
    if (on.DistanceTo(s.pb) > 0.1 * tol) return false;
    s.pb = on;
    s.distance = p.DistanceTo(on);
  }
  for (double end : {b.Lo(0), b.Hi(0)}) {
    PairSolution s;
    s.x[0] = end;
    s.pa = p;
    s.pb = b.Value(&end);
    s.distance = p.DistanceTo(s.pb);
    places.push_back(s);
  }
  size_t best = 0;
  for (size_t i = 1; i < places.size(); ++i)
    if (places[i].distance < places[best].distance) best = i;
  if (!std::isfinite(places[best].distance)) return false;
  for (size_t i = 0; i < places.size(); ++i)
    if (i != best && places[i].pb.DistanceTo(places[best].pb) > tol &&
        places[i].distance <= places[best].distance + tol)
      return false;
  out = places[best];
  return true;
}

}  // namespace

bool FindGlobalMinimum(const ParamObject& a, const ParamObject& b, double tol, PairSolution& out) {
  if (PointToConicMinimum(a, b, tol, out)) return true;
  return GlobalMinimumBySubdivision(a, b, tol, out);
}

}  // namespace ga
}  // namespace kro_platform
