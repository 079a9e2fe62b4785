#include "core/subdivision/KROLocalMinima.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/KROTolerances.h"
#include "core/subdivision/KROPieceSide.h"

namespace kro_platform {
namespace ga {

namespace {

// Beyond this many pairs the objects hold a continuum of stationary places
// (concentric, parallel or lying on one another): the pairs left are seeded
// as they stand, a bounded number of them.
const size_t kMaxPairs = 4000;
const size_t kMaxSeeds = 2048;
const size_t kMaxLeftoverSeeds = 64;

const double kAngleSlack = kAccumulatedRounding;
// Pieces whose directions stay within this angle of their axis are nearly
// straight or flat: a local solver started on them is tried.
const double kNarrow = 0.2;

// Some direction of d may be normal to some direction of t.
bool MayBeNormal(const DirectionCone& d, const DirectionCone& t) {
  if (d.full || t.full) return true;
  const double phi = std::acos(std::min(1.0, std::fabs(d.axis * t.axis)));
  return phi + d.halfAngle + t.halfAngle >= 0.5 * M_PI - kAngleSlack;
}

// Some direction of d may be parallel to some direction of n.
bool MayBeParallel(const DirectionCone& d, const DirectionCone& n) {
  if (d.full || n.full) return true;
  const double phi = std::acos(std::min(1.0, std::fabs(d.axis * n.axis)));
  return phi <= d.halfAngle + n.halfAngle + kAngleSlack;
}

// The directions of a node that the tests use, computed once per node.
struct Cones {
  DirectionCone main;           // tangents of a curve, normals of a surface
  DirectionCone first, second;  // a surface's parameter lines, on its borders
  bool onFirst = false, onSecond = false;
};

// The cones of a new piece are computed when its pair is taken up, once its
// boxes have come within the reach (most pairs of a search with a reach are
// dropped on their boxes alone).
struct Job {
  PieceSide::Node a, b;
  HullBox ba, bb;
  Cones ca, cb;
  bool hasCa = false, hasCb = false;
  // A's node as its side keeps it, when A's pieces serve several searches
  // (its box and halves made once for all of them).
  const PieceSide::Kept* keptA = nullptr;
};

class Search {
 public:
  Search(const ParamObject& a, const ParamObject& b, double tol, const PairSeedOptions& o)
      : _ownA(std::make_unique<PieceSide>(a, tol)), _a(*_ownA), _b(b, tol), _tol(tol), _o(o) {}
  Search(const PieceSide& a, const ParamObject& b, double tol, const PairSeedOptions& o)
      : _a(a), _b(b, tol), _tol(tol), _o(o) {}

  std::vector<PairSeed> Run() {
    std::vector<Job> jobs;
    if (_ownA) {
      for (const PieceSide::Node& x : _a.Roots())
        for (const PieceSide::Node& y : _b.Roots())
          jobs.push_back({x, y, _a.Box(x), _b.Box(y), Cones(), Cones()});
    } else {
      for (const PieceSide::Kept* x : _a.KeptRoots())
        for (const PieceSide::Node& y : _b.Roots())
          jobs.push_back({x->node, y, x->box, _b.Box(y), Cones(), Cones(), false, false, x});
    }
    std::vector<PairSeed> seeds;
    // The bounds grow with the number of spans: each may hold its own.
    const size_t maxPairs = std::max(kMaxPairs, 64 * jobs.size()), maxSeeds = std::max(kMaxSeeds, 8 * jobs.size());
    size_t pairs = 0;
    while (!jobs.empty()) {
      if (++pairs > maxPairs || seeds.size() > maxSeeds) {
        const size_t step = std::max<size_t>(1, jobs.size() / kMaxLeftoverSeeds);
        for (size_t k = 0; k < jobs.size(); k += step) seeds.push_back(SeedOf(jobs[k]));
        break;
      }
      Job j = std::move(jobs.back());
      jobs.pop_back();
      if (_o.reach >= 0.0 && BoxGap(j.ba, j.bb) > _o.reach) continue;
      if (!j.hasCa) j.ca = ConesOf(_a, j.a);
      if (!j.hasCb) j.cb = ConesOf(_b, j.b);
      if (!MayHold(j)) continue;
      const double da = j.ba.Diagonal(), db = j.bb.Diagonal();
      const bool splitA = _a.Splittable(j.a) && da > _tol && (da >= db || !_b.Splittable(j.b) || db <= _tol);
      const bool splitB = !splitA && _b.Splittable(j.b) && db > _tol;
      if (!splitA && !splitB) {
        seeds.push_back(SeedOf(j));
        continue;
      }
      if (Narrow(j.ca) && Narrow(j.cb) && _o.settles) {
        PairSeed seed = SeedOf(j);
        if (_o.settles(_a.Restricted(j.a), _b.Restricted(j.b), seed.x)) {
          seeds.push_back(seed);
          continue;
        }
      }
      PieceSide::Node l, r;
      if (splitA && j.keptA) {
        const PieceSide::Kept *kl = nullptr, *kr = nullptr;
        _a.KeptSplit(*j.keptA, kl, kr);
        jobs.push_back({kr->node, j.b, kr->box, j.bb, Cones(), j.cb, false, true, kr});
        jobs.push_back({kl->node, j.b, kl->box, j.bb, Cones(), j.cb, false, true, kl});
      } else if (splitA) {
        _a.Split(j.a, l, r);
        jobs.push_back({r, j.b, _a.Box(r), j.bb, Cones(), j.cb, false, true});
        jobs.push_back({l, j.b, _a.Box(l), j.bb, Cones(), j.cb, false, true});
      } else {
        _b.Split(j.b, l, r);
        jobs.push_back({j.a, r, j.ba, _b.Box(r), j.ca, Cones(), true, false, j.keptA});
        jobs.push_back({j.a, l, j.ba, _b.Box(l), j.ca, Cones(), true, false, j.keptA});
      }
    }
    return seeds;
  }

 private:
  PairSeed SeedOf(const Job& j) const {
    PairSeed s;
    _a.Seed(j.a, s.x);
    _b.Seed(j.b, s.x + _a.Object().Dim());
    for (int i = 0; i < 3; ++i) {
      s.loA[i] = j.ba.lo[i];
      s.hiA[i] = j.ba.hi[i];
      s.loB[i] = j.bb.lo[i];
      s.hiB[i] = j.bb.hi[i];
    }
    return s;
  }

  // The pair may hold a place where the joining vector is normal to both
  // objects (or where they meet).
  bool MayHold(const Job& j) const {
    HullBox m;
    bool holdsZero = true;
    for (int i = 0; i < 3; ++i) {
      m.lo[i] = j.ba.lo[i] - j.bb.hi[i];
      m.hi[i] = j.ba.hi[i] - j.bb.lo[i];
      if (m.lo[i] > 0.0 || m.hi[i] < 0.0) holdsZero = false;
    }
    if (holdsZero) return true;
    constexpr int kCorners = 8;
    KROMathVector corners[kCorners];
    for (int c = 0; c < kCorners; ++c)
      corners[c] = KROMathVector((c & 1) ? m.hi[0] : m.lo[0], (c & 2) ? m.hi[1] : m.lo[1], (c & 4) ? m.hi[2] : m.lo[2]);
    const DirectionCone d = PositiveCone(corners, kCorners);
    if (d.full) return true;
    return Normal(_a, j.ca, d) && Normal(_b, j.cb, d);
  }

  Cones ConesOf(const PieceSide& s, const PieceSide::Node& n) const {
    Cones c;
    if (s.Object().Dim() == 0) {
      c.main.full = false;
    } else if (s.Object().Dim() == 1) {
      c.main = s.Tangents(n);
    } else if (s.Object().Dim() == 2) {
      if (s.Exact(n)) {
        c.first = s.FirstTangents(n);
        c.second = s.SecondTangents(n);
        c.main = PieceSide::NormalsFrom(c.first, c.second);
      } else {
        c.main = s.Normals(n);
      }
      if (!_o.interiorOnly) {
        c.onFirst = s.OnFirstBorder(n);
        c.onSecond = s.OnSecondBorder(n);
        if (c.onFirst && !s.Exact(n)) c.second = s.SecondTangents(n);
        if (c.onSecond && !s.Exact(n)) c.first = s.FirstTangents(n);
      }
    }
    return c;
  }

  static bool Narrow(const Cones& c) { return !c.main.full && c.main.halfAngle <= kNarrow; }

  bool Normal(const PieceSide& s, const Cones& c, const DirectionCone& d) const {
    switch (s.Object().Dim()) {
      case 0:
        return true;
      case 1:
        return MayBeNormal(d, c.main);
      default:
        if (MayBeParallel(d, c.main)) return true;
        // A minimum held by a border line: normal to that line only.
        if (c.onFirst && MayBeNormal(d, c.second)) return true;
        return c.onSecond && MayBeNormal(d, c.first);
    }
  }

  std::unique_ptr<PieceSide> _ownA;
  const PieceSide& _a;
  PieceSide _b;
  double _tol;
  PairSeedOptions _o;
};

}  // namespace

bool PairSeed::Holds(const PairSolution& s, double tol) const {
  const double pa[3] = {s.pa.GetX(), s.pa.GetY(), s.pa.GetZ()}, pb[3] = {s.pb.GetX(), s.pb.GetY(), s.pb.GetZ()};
  for (int i = 0; i < 3; ++i)
    if (pa[i] < loA[i] - tol || pa[i] > hiA[i] + tol || pb[i] < loB[i] - tol || pb[i] > hiB[i] + tol) return false;
  return true;
}

std::vector<PairSeed> PairSeeds(const ParamObject& a, const ParamObject& b, double tol,
                                const PairSeedOptions& options) {
  Search s(a, b, tol, options);
  return s.Run();
}

std::vector<PairSeed> PairSeeds(const PieceSide& sideA, const ParamObject& b, double tol,
                                const PairSeedOptions& options) {
  Search s(sideA, b, tol, options);
  return s.Run();
}

}  // namespace ga
}  // namespace kro_platform
