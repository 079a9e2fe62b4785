// The local minima of the distance between arcs of lines and circles, found
// in closed form, against a dense brute-force check: every minimum of a
// fine grid over both arcs, refined, is answered, and every answer is a
// minimum (no neighbour in the boxes comes closer). Random placements:
// oblique, turned, tangent, intersecting, coplanar, in parallel planes, the
// arcs given as 3D curves or as curves of a turned plane's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROGeomAlgosSolver.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"

namespace {

using kro_platform::ga::FindLocalMinima;
using kro_platform::ga::MinimizePair;
using kro_platform::ga::PairSolution;
using kro_platform::ga::ParamObject;

constexpr double kSame = 1.0e-6;          // two minima at the same place
constexpr double kTouchingSame = 1.0e-5;  // the same, where the curves touch
constexpr int kGrid = 500;         // brute-force samples per arc

class ClosedFormPairMinima : public AnalysisTest {
 protected:
  static ParamObject Whole(const KROCurve* c) {
    KROCrvLimits l;
    c->GetLimits(l);
    return ParamObject::Curve(c, l.GetLowValue(), l.GetHighValue());
  }

  // Minima of the grid over both boxes (neighbours held to the boxes),
  // each refined by the local solver.
  static std::vector<PairSolution> BruteForce(const ParamObject& a, const ParamObject& b) {
    std::vector<KROMathPoint> pa(kGrid + 1), pb(kGrid + 1);
    std::vector<double> xa(kGrid + 1), xb(kGrid + 1);
    for (int i = 0; i <= kGrid; ++i) {
      xa[i] = a.Lo(0) + (a.Hi(0) - a.Lo(0)) * i / kGrid;
      xb[i] = b.Lo(0) + (b.Hi(0) - b.Lo(0)) * i / kGrid;
      pa[i] = a.Value(&xa[i]);
      pb[i] = b.Value(&xb[i]);
    }
    auto d = [&](int i, int k) { return pa[i].DistanceTo(pb[k]); };
    std::vector<PairSolution> out;
    for (int i = 0; i <= kGrid; ++i)
      for (int k = 0; k <= kGrid; ++k) {
        bool least = true;
        for (int di = -1; di <= 1 && least; ++di)
          for (int dk = -1; dk <= 1 && least; ++dk) {
            const int ii = i + di, kk = k + dk;
            if ((di || dk) && ii >= 0 && ii <= kGrid && kk >= 0 && kk <= kGrid && d(ii, kk) < d(i, k)) least = false;
          }
        if (!least) continue;
        double x[4] = {xa[i], xb[k], 0.0, 0.0};
        PairSolution s;
        if (!MinimizePair(a, b, x, s)) continue;
        bool known = false;
        for (const PairSolution& o : out)
          known = known || (o.pa.DistanceTo(s.pa) <= kSame && o.pb.DistanceTo(s.pb) <= kSame);
        if (!known) out.push_back(s);
      }
    return out;
  }

  // No place of the boxes near the answer comes closer.
  static bool IsMinimum(const ParamObject& a, const ParamObject& b, const PairSolution& s) {
    const double ha = (a.Hi(0) - a.Lo(0)) * 1.0e-4, hb = (b.Hi(0) - b.Lo(0)) * 1.0e-4;
    for (int i = -1; i <= 1; ++i)
      for (int k = -1; k <= 1; ++k) {
        const double x = std::min(a.Hi(0), std::max(a.Lo(0), s.x[0] + i * ha));
        const double y = std::min(b.Hi(0), std::max(b.Lo(0), s.x[1] + k * hb));
        if (a.Value(&x).DistanceTo(b.Value(&y)) < s.distance - 1.0e-9) return false;
      }
    return true;
  }

  // The answers against the brute force, in both argument orders.
  void Check(const ParamObject& a, const ParamObject& b, const std::string& what) {
    const std::vector<PairSolution> truth = BruteForce(a, b);
    ASSERT_FALSE(truth.empty()) << what;
    for (int order = 0; order < 2; ++order) {
      std::vector<PairSolution> got = order ? FindLocalMinima(b, a, Res()) : FindLocalMinima(a, b, Res());
      if (order)
        for (PairSolution& s : got) {
          std::swap(s.pa, s.pb);
          std::swap(s.x[0], s.x[1]);
        }
      for (const PairSolution& t : truth) {
        // Where the curves touch, the place along the contact is settled
        // only to the square root of the rounding.
        const double same = t.distance <= Res() ? kTouchingSame : kSame;
        bool found = false;
        for (const PairSolution& s : got)
          found = found || (s.pa.DistanceTo(t.pa) <= same && s.pb.DistanceTo(t.pb) <= same);
        EXPECT_TRUE(found) << what << " order " << order << ": minimum " << t.distance << " at " << t.x[0] << ", "
                           << t.x[1] << " not answered";
      }
      for (const PairSolution& s : got) {
        EXPECT_TRUE(IsMinimum(a, b, s)) << what << " order " << order << ": " << s.x[0] << ", " << s.x[1];
        EXPECT_NEAR(s.distance, s.pa.DistanceTo(s.pb), 1.0e-12) << what;
      }
      // Searched within a reach: the answers within it, no other.
      const double reach = 0.75;
      const std::vector<PairSolution> near = order ? FindLocalMinima(b, a, Res(), reach) : FindLocalMinima(a, b, Res(), reach);
      size_t within = 0;
      for (const PairSolution& s : got) within += s.distance <= reach ? 1 : 0;
      size_t nearWithin = 0;
      for (const PairSolution& s : near) nearWithin += s.distance <= reach ? 1 : 0;
      EXPECT_EQ(nearWithin, within) << what << " order " << order << " within reach";

    }
  }

  KROMathVector RandomUnit() {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (;;) {
      const KROMathVector v(u(rng), u(rng), u(rng));
      if (v.Norm() > 0.1 && v.Norm() <= 1.0) return v.Normalized();
    }
  }
  // A frame turned at random: two unit directions at right angles.
  void RandomFrame(KROMathVector& x, KROMathVector& y) {
    x = RandomUnit();
    y = (RandomUnit() ^ x).Normalized();
  }
  KROCircle* Arc(const KROMathPoint& c, const KROMathVector& x, const KROMathVector& y, double r, double a0,
                 double a1) {
    return f->CreateCircle(r, KROMathPlane(c, x, y), a0, a1);
  }

  std::mt19937 rng{47};
};

// A line against an arc: oblique, through the circle, tangent to it, in its
// plane, crossing its plane near the centre.
TEST_F(ClosedFormPairMinima, LineAgainstArcMatchesTheBruteForce) {
  std::uniform_real_distribution<double> u(-3.0, 3.0), ang(0.0, 2.0 * M_PI), len(0.5, 5.5);
  for (int n = 0; n < 8; ++n) {
    KROMathVector x, y;
    RandomFrame(x, y);
    const KROMathPoint c(u(rng), u(rng), u(rng));
    const double a0 = ang(rng);
    KROCircle* arc = Arc(c, x, y, 2.0, a0, a0 + len(rng));
    const KROMathPoint p(u(rng), u(rng), u(rng));
    KROLine* line = f->CreateLine(p, p + RandomUnit() * 6.0);
    Check(Whole(line), Whole(arc), "oblique " + std::to_string(n));
  }
  KROMathVector x, y;
  RandomFrame(x, y);
  const KROMathPoint c(1, 2, 3);
  KROCircle* arc = Arc(c, x, y, 2.0, 0.3, 4.0);
  const KROMathPoint t = c + (x * std::cos(1.0) + y * std::sin(1.0)) * 2.0;
  const KROMathVector tangent = y * std::cos(1.0) - x * std::sin(1.0);
  Check(Whole(f->CreateLine(t - tangent * 3.0, t + tangent * 2.0)), Whole(arc), "tangent");
  Check(Whole(f->CreateLine(c - x * 5.0 + y * 0.5, c + x * 5.0 + y * 0.5)), Whole(arc), "secant in the plane");
  Check(Whole(f->CreateLine(c + x * 0.1 - (x ^ y) * 4.0, c + y * 0.2 + (x ^ y) * 4.0)), Whole(arc),
        "near the axis");
}

// Two arcs: turned at random, coplanar (apart, intersecting, tangent),
// in parallel planes, in perpendicular planes linked like a chain.
TEST_F(ClosedFormPairMinima, ArcAgainstArcMatchesTheBruteForce) {
  std::uniform_real_distribution<double> u(-2.0, 2.0), ang(0.0, 2.0 * M_PI), len(0.5, 5.5), rad(0.5, 3.0);
  for (int n = 0; n < 8; ++n) {
    KROMathVector x1, y1, x2, y2;
    RandomFrame(x1, y1);
    RandomFrame(x2, y2);
    const double a0 = ang(rng), b0 = ang(rng);
    KROCircle* p = Arc(KROMathPoint(u(rng), u(rng), u(rng)), x1, y1, rad(rng), a0, a0 + len(rng));
    KROCircle* q = Arc(KROMathPoint(u(rng), u(rng), u(rng)), x2, y2, rad(rng), b0, b0 + len(rng));
    Check(Whole(p), Whole(q), "turned " + std::to_string(n));
  }
  KROMathVector x, y;
  RandomFrame(x, y);
  const KROMathVector z = x ^ y;
  const KROMathPoint c(0.5, -1, 2);
  KROCircle* big = Arc(c, x, y, 2.0, -2.5, 2.5);
  struct Case {
    KROMathPoint centre;
    KROMathVector x, y;
    double r;
    const char* what;
  } cases[] = {
      {c + x * 5.0 + y * 1.0, y, x * -1.0, 1.5, "coplanar apart"},
      {c + x * 2.5, x, y, 1.0, "coplanar intersecting"},
      {c + x * 3.0, x * -1.0, y * -1.0, 1.0, "coplanar tangent outside"},
      {c + x * 0.5, x, y, 1.5, "coplanar tangent inside"},
      {c + z * 1.5 + x * 0.7, x, y, 1.2, "parallel planes"},
      {c + x * 1.6 + z * 0.3, x, z, 1.0, "linked"},
      {c + x * 2.0 + z * 1.0, x, z, 1.0, "perpendicular, touching"},
  };
  for (const Case& k : cases) Check(Whole(big), Whole(Arc(k.centre, k.x, k.y, k.r, 0.2, 5.8)), k.what);
}

// Arcs of circles and lines of a turned plane's parameters, against each
// other and against 3D arcs crossing the plane.
TEST_F(ClosedFormPairMinima, CurvesOfAPlaneMatchTheBruteForce) {
  KROMathVector x, y;
  RandomFrame(x, y);
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, -2, 0.5), x, y);
  KROPCircle* pc = f->CreatePCircle(2.0, KROSurParam(1.0, 0.5), 0.4, 5.0, plane);
  KROPCircle* pd = f->CreatePCircle(1.0, KROSurParam(3.2, 1.0), -1.0, 3.0, plane);
  KROPLine* pl = f->CreatePLine(KROSurParam(-2.0, 1.8), KROSurParam(4.0, 2.9), plane);
  KROCircle* across = Arc(KROMathPoint(1, -2, 0.5) + x * 1.0 + y * 2.5, x, x ^ y, 1.5, 0.0, 5.0);
  Check(Whole(pc), Whole(pl), "pcircle and pline");
  Check(Whole(pc), Whole(pd), "two pcircles");
  Check(Whole(pc), Whole(across), "pcircle and an arc across the plane");
  Check(Whole(pl), Whole(across), "pline and an arc across the plane");
}

// Lines of the parameters of cylinders, cones, spheres and tori along one
// of them (the surfaces' parallels, meridians and generatrices: circles and
// lines), in turned frames, against each other and against 3D curves.
TEST_F(ClosedFormPairMinima, IsoLinesOfSurfacesMatchTheBruteForce) {
  KROMathVector x, y;
  RandomFrame(x, y);
  const KROMathAxis axis(KROMathPoint(0.5, -1, 2), x, y, x ^ y);
  KROMathVector x2, y2;
  RandomFrame(x2, y2);
  const KROMathAxis other(KROMathPoint(2, 0, 1), x2, y2, x2 ^ y2);
  KROSurface* cyl = f->CreateCylinder(axis, 2.0, -3.0, 3.0, 0.0, 2.0 * M_PI);
  KROSurface* cone = f->CreateCone(other, 1.5, 1.1, 0.0, 2.0 * M_PI, -1.0, 3.0);
  KROSurface* sph = f->CreateSphere(other, 1.8);
  KROSurface* tor = f->CreateTorus(axis, 3.0, 0.0, 2.0 * M_PI, 1.0, 0.0, 2.0 * M_PI);
  auto iso = [&](KROSurface* s, double u0, double v0, double u1, double v1) {
    return Whole(f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), s));
  };
  const ParamObject cylParallel = iso(cyl, 0.4, 0.5, 9.0, 0.5), cylLine = iso(cyl, 3.0, -2.5, 3.0, 2.0);
  const ParamObject coneParallel = iso(cone, 0.3, 1.0, 7.0, 1.0), coneLine = iso(cone, 2.0, -0.8, 2.0, 2.5);
  const ParamObject meridian = iso(sph, 1.0, -2.5, 1.0, 2.0), parallel = iso(sph, 0.5, 0.7, 9.0, 0.7);
  const ParamObject torMajor = iso(tor, 1.0, 2.0, 15.0, 2.0), torMinor = iso(tor, 4.0, 0.3, 4.0, 5.5);
  KROLine* line = f->CreateLine(KROMathPoint(-3, 1, 0), KROMathPoint(4, -1, 3));
  Check(cylParallel, coneParallel, "cylinder and cone parallels");
  Check(cylLine, coneParallel, "cylinder line and cone parallel");
  Check(coneLine, meridian, "cone line and sphere meridian");
  Check(parallel, torMinor, "sphere parallel and torus meridian");
  Check(torMajor, meridian, "torus parallel and sphere meridian");
  Check(torMajor, Whole(line), "torus parallel and a line");
  Check(cylParallel, cylLine, "a cylinder's parallel and line");
}

// A point against arcs of circles (3D, of a plane's parameters, a
// cylinder's parallel): the nearest point when it lies on the arc, the ends
// the distance falls towards, as the brute force finds them.
TEST_F(ClosedFormPairMinima, PointAgainstArcMatchesTheBruteForce) {
  KROMathVector x, y;
  RandomFrame(x, y);
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, -2, 0.5), x, y);
  KROSurface* cyl = f->CreateCylinder(KROMathAxis(KROMathPoint(0, 1, 0), y, x ^ y, x), 1.5, -3.0, 3.0, 0.0, 2.0 * M_PI);
  const ParamObject arcs[] = {Whole(Arc(KROMathPoint(0.5, 0, 1), x, y, 2.0, 0.5, 5.5)),
                              Whole(f->CreatePCircle(2.0, KROSurParam(1.0, 0.5), 0.4, 5.0, plane)),
                              Whole(f->CreatePLine(KROSurParam(0.3, 0.5), KROSurParam(8.0, 0.5), cyl))};
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (const ParamObject& arc : arcs)
    for (int n = 0; n < 6; ++n) {
      const KROMathPoint p(u(rng), u(rng), u(rng));
      const ParamObject pt = ParamObject::Point(p);
      for (int order = 0; order < 2; ++order) {
        const std::vector<PairSolution> got = order ? FindLocalMinima(arc, pt, Res()) : FindLocalMinima(pt, arc, Res());
        for (const PairSolution& s : got) {
          const double t = s.x[0];
          const double h = (arc.Hi(0) - arc.Lo(0)) * 1.0e-4;
          for (double e : {-h, h}) {
            const double z = std::min(arc.Hi(0), std::max(arc.Lo(0), t + e));
            EXPECT_GE(p.DistanceTo(arc.Value(&z)), s.distance - 1.0e-9) << n;
          }
        }
        // Every minimum of the samples, ends included, is near an answer.
        std::vector<double> samples;
        for (int i = 0; i <= kGrid; ++i) {
          double t = arc.Lo(0) + (arc.Hi(0) - arc.Lo(0)) * i / kGrid;
          samples.push_back(p.DistanceTo(arc.Value(&t)));
        }
        for (int i = 0; i <= kGrid; ++i) {
          const bool least = (i == 0 || samples[i] <= samples[i - 1]) && (i == kGrid || samples[i] <= samples[i + 1]);
          if (!least) continue;
          const double t = arc.Lo(0) + (arc.Hi(0) - arc.Lo(0)) * i / kGrid;
          bool found = false;
          for (const PairSolution& s : got) found = found || std::fabs(s.x[0] - t) <= 2.0 * (arc.Hi(0) - arc.Lo(0)) / kGrid;
          EXPECT_TRUE(found) << "sample minimum at " << t << " of case " << n << " order " << order;
        }
      }
    }
}

// Coaxial arcs (one circle, concentric, in parallel planes, apart, run the
// other way, a circle of a plane's parameters) hold their least distance
// along a continuum wherever they face each other: the places held by the
// ends facing the other arc stand for it. Across a gap between the arcs
// (less than half a turn wide) a pair of ends holds an isolated minimum.
// The answers are exactly the expected places (A's angle and the
// closed-form distance there), each held by an end and a minimum, in both
// orders; within a reach short of the least distance, nothing.
TEST_F(ClosedFormPairMinima, CoaxialArcsAreAnsweredAtTheirFacingEnds) {
  KROMathVector x, y;
  RandomFrame(x, y);
  const KROMathVector z = x ^ y;
  const KROMathPoint c(2, 1, -1);
  KROCircle* a = Arc(c, x, y, 2.0, 0.0, 3.0);
  KROPlane* plane = f->CreatePlane(c, x, y);
  // A's point at the angle t.
  auto at = [&](double t) { return c + (x * std::cos(t) + y * std::sin(t)) * 2.0; };
  // The distance between A's point and a point of radius r at the height h
  // and the angle d apart about the axis.
  auto apart = [](double r, double h, double d) { return std::sqrt(h * h + 4.0 + r * r - 4.0 * r * std::cos(d)); };
  const double gap = 2.0 * M_PI - 3.5, gap2 = 2.0 * M_PI - 4.0;
  struct Place {
    double angle, distance;
  };
  struct Case {
    ParamObject b;
    std::vector<Place> places;
    const char* what;
  } cases[] = {
      {Whole(Arc(c, x, y, 2.0, -0.5, 2.0)), {{0.0, 0.0}, {2.0, 0.0}, {3.0, apart(2.0, 0.0, gap)}},
       "one circle, overlapping"},
      {Whole(Arc(c, x, y, 3.0, -0.5, 3.5)),
       {{0.0, 1.0}, {3.0, 1.0}, {3.0, apart(3.0, 0.0, gap)}, {0.0, apart(3.0, 0.0, gap)}},
       "concentric"},
      {Whole(Arc(c + z * 2.0, x, y, 1.0, -1.0, 4.0)),
       {{0.0, std::sqrt(5.0)}, {3.0, std::sqrt(5.0)}, {3.0, apart(1.0, 2.0, gap2)}, {0.0, apart(1.0, 2.0, gap2)}},
       "coaxial above"},
      {Whole(Arc(c + z * 1.0, x, y, 2.0, 4.0, 5.0)), {{0.0, apart(2.0, 1.0, 2.0 * M_PI - 5.0)}, {3.0, apart(2.0, 1.0, 1.0)}},
       "apart"},
      {Whole(Arc(c, x, y * -1.0, 2.0, -2.0, 0.5)), {{0.0, 0.0}, {2.0, 0.0}, {3.0, apart(2.0, 0.0, gap)}},
       "run the other way"},
      {Whole(f->CreatePCircle(2.0, KROSurParam(0.0, 0.0), 0.5, 4.0, plane)),
       {{0.5, 0.0}, {3.0, 0.0}, {0.0, apart(2.0, 0.0, gap2)}},
       "a circle of a plane's parameters"},
  };
  const ParamObject pa = Whole(a);
  const auto atEnd = [](const ParamObject& o, double t) {
    return std::fabs(t - o.Lo(0)) <= 1.0e-7 || std::fabs(t - o.Hi(0)) <= 1.0e-7;
  };
  for (const Case& k : cases) {
    double least = 1.0e9;
    for (const Place& p : k.places) least = std::min(least, p.distance);
    for (int order = 0; order < 2; ++order) {
      std::vector<PairSolution> got = order ? FindLocalMinima(k.b, pa, Res()) : FindLocalMinima(pa, k.b, Res());
      if (order)
        for (PairSolution& s : got) {
          std::swap(s.pa, s.pb);
          std::swap(s.x[0], s.x[1]);
        }
      EXPECT_EQ(got.size(), k.places.size()) << k.what << " order " << order;
      for (const PairSolution& s : got) {
        EXPECT_TRUE(IsMinimum(pa, k.b, s)) << k.what << " order " << order;
        EXPECT_TRUE(atEnd(pa, s.x[0]) || atEnd(k.b, s.x[1])) << k.what << " order " << order << ": " << s.x[0];
      }
      for (const Place& p : k.places) {
        bool found = false;
        for (const PairSolution& s : got)
          found = found || (s.pa.DistanceTo(at(p.angle)) <= kSame && std::fabs(s.distance - p.distance) <= 1.0e-9);
        EXPECT_TRUE(found) << k.what << " order " << order << ": the place at angle " << p.angle << " is not answered";
      }
    }
    if (least > 0.0) {
      EXPECT_TRUE(FindLocalMinima(pa, k.b, Res(), 0.5 * least).empty()) << k.what;
      EXPECT_TRUE(FindLocalMinima(k.b, pa, Res(), 0.5 * least).empty()) << k.what;
    }
  }
}

// A line along a circle's axis, a continuum of minima over the circle,
// stays on the general search: the common distance, and only minima;
// within a reach short of it, nothing.
TEST_F(ClosedFormPairMinima, LineOnTheAxisStaysOnTheGeneralSearch) {
  KROMathVector x, y;
  RandomFrame(x, y);
  const KROMathPoint c(2, 1, -1);
  const ParamObject arc = Whole(Arc(c, x, y, 2.0, 0.0, 3.0));
  const ParamObject axis = Whole(f->CreateLine(c - (x ^ y) * 2.0, c + (x ^ y) * 3.0));
  const std::vector<PairSolution> got = FindLocalMinima(axis, arc, Res());
  double least = 1.0e9;
  for (const PairSolution& m : got) {
    least = std::min(least, m.distance);
    EXPECT_TRUE(IsMinimum(axis, arc, m));
  }
  EXPECT_NEAR(least, 2.0, 1.0e-9);
  EXPECT_TRUE(FindLocalMinima(axis, arc, Res(), 1.0).empty());
  EXPECT_TRUE(FindLocalMinima(arc, axis, Res(), 1.0).empty());
}

}  // namespace
