// Parallels of curves on surfaces: the points of a surface at a law
// distance from a guide curve, in the plane normal to the guide, on one
// side of it. Closed forms on planes and spheres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROTypeCodes.h"
#include "KROEdgeCurve.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROMathAxis.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROSphere.h"
#include "KROSplineLaw.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

constexpr double kPoint = 1e-6;   // a traced point against its closed form
// The length of a track relative to its closed form (a track holds its
// contacts within a tenth of the resolution).
constexpr double kLength = 1e-5;

KROSurface* Floor(KROGeoFactory* f) { return kro_connect_test::Floor(f, KROSurLimits(-20.0, 30.0, -20.0, 30.0)); }

// The surfaces the concentric parallels run on: the floor, a plane through
// (1, 2, 3) normal to (1, 1, 1) and its normal, a sphere of radius 10, a
// cylinder of radius 5 and a cone of radius 5 at the origin whose
// generatrices make 60 degrees with the horizontal, all about the z axis.
struct ParallelTargets {
  explicit ParallelTargets(KROGeoFactory* f)
      : floor(Floor(f)),
        turned(f->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 1))),
        sphere(f->CreateSphere(KROMathAxis(), 10.0)),
        cylinder(f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 20.0, 0.0, KRO2PI)),
        cone(f->CreateCone(KROMathAxis(), 5.0, KROPI / 3.0, 0.0, KRO2PI, -4.0, 12.0)) {
    turned->SetLimits(KROSurLimits(-40.0, 40.0, -40.0, 40.0));
    turnedNormal = turned->EvalNormal(KROSurParam(0.0, 0.0));
  }
  KROSurface* floor;
  KROSurface* turned;
  KROSurface* sphere;
  KROSurface* cylinder;
  KROSurface* cone;
  KROMathVector turnedNormal;
};

struct Traced {
  std::unique_ptr<KROEuclidianParallelTool> tool;
  std::unique_ptr<KROConnect> connect;
};

Traced Parallel(KROGeoFactory* f, KROPCurve* guide, KROSurface* target, int side, KROLaw* distance,
                int checkTwist = 1) {
  Traced t;
  t.tool.reset(new KROEuclidianParallelTool(side, distance, f->CreateLinearLaw()));
  t.tool->SetCheckTwist(checkTwist);
  t.connect.reset(CreateConnect(f, guide, 1, target, 1, t.tool.get(), 1));
  t.connect->Run();
  return t;
}

// The length of the parallel's track of solution i on the target, by a
// fine polyline.
double PathLength(const KROConnect& c, int i, KROSurface* target) {
  std::unique_ptr<KROConnectPiece> piece(c.GetPiece(i));
  double w0, w1;
  piece->GetRange(w0, w1);
  KROEdgeCurve* track = CheckedTrack(*piece, 1, target);
  if (!track) return 0.0;
  double length = 0.0;
  KROMathPoint prev = track->EvalPoint(w0);
  for (int k = 1; k <= 4000; ++k) {
    const KROMathPoint p = track->EvalPoint(w0 + (w1 - w0) * k / 4000.0);
    length += p.DistanceTo(prev);
    prev = p;
  }
  return length;
}

// The circle r = 10 about the origin, counter-clockwise, at d = 3: inside
// (side +1, the left of the guide seen from above) the circle of radius 7,
// outside the circle of radius 13; the same on a turned plane.
TEST(EuclidianParallel, CircleOnAPlane) {
  for (bool turned : {false, true}) {
    Factory g;
    KROSurface* plane = turned ? g.f->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 1)) : Floor(g.f);
    if (turned) plane->SetLimits(KROSurLimits(-40.0, 40.0, -40.0, 40.0));
    const KROMathPoint centre = plane->EvalPoint(0.0, 0.0);
    KROPCurve* circle = g.f->CreatePCircle(10.0, KROSurParam(0.0, 0.0), 0.0, KRO2PI, plane);
    for (int side : {1, -1}) {
      const Traced t = Parallel(g.f, circle, plane, side, g.f->CreateConstantLaw(3.0));
      const double r = side == 1 ? 7.0 : 13.0;
      ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1) << side << turned;
      for (const std::vector<double>& x : t.connect->GetSolutionPoints(0)) {
        ASSERT_EQ(x.size(), 3u);
        const KROMathPoint p = t.connect->GetCentre(x);
        EXPECT_NEAR(p.DistanceTo(centre), r, kPoint);
        // In the plane normal to the guide: on the ray from the centre
        // through the guide's point.
        KROMathPoint q;
        circle->Evaluate(x[0], &q);
        EXPECT_NEAR(p.DistanceTo(q), 3.0, kPoint);
        EXPECT_NEAR(q.DistanceTo(centre), 10.0, kPoint);
      }
      EXPECT_NEAR(PathLength(*t.connect, 0, plane), KRO2PI * r, kLength * KRO2PI * r) << side << turned;
    }
  }
}

// The segment (0, 0)-(10, 0) with the distance 1 + 0.2 x on its left: the
// segment (0, 1)-(10, 3).
TEST(EuclidianParallel, LawAlongASegment) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  KROPCurve* segment = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), floor);
  const double xs[2] = {-100.0, 100.0}, ys[2] = {1.0 - 20.0, 1.0 + 20.0};
  KROLaw* law = g.f->CreateLawFromSpline(g.f->CreateSplineLaw(2, xs, ys));
  const Traced t = Parallel(g.f, segment, floor, 1, law);
  ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1);
  const std::vector<std::vector<double>>& points = t.connect->GetSolutionPoints(0);
  for (const std::vector<double>& x : points) {
    const KROMathPoint p = t.connect->GetCentre(x);
    EXPECT_NEAR(p.GetY(), 1.0 + 0.2 * p.GetX(), kPoint);
    EXPECT_NEAR(p.GetZ(), 0.0, kPoint);
  }
  const KROMathPoint a = t.connect->GetCentre(points.front()), b = t.connect->GetCentre(points.back());
  EXPECT_NEAR(a.DistanceTo(b), std::sqrt(104.0), kPoint);
  EXPECT_NEAR(PathLength(*t.connect, 0, floor), std::sqrt(104.0), kLength * std::sqrt(104.0));
}

// A straight parallel's track is a line along the piece's parameter (the
// length along it), so that it meets other curves in closed form: the
// segment's parallels at a constant distance and at a linear law; the
// circle's is no line (a circle: CircularTrackIsACircle). The tracks are
// checked against their contacts.
TEST(EuclidianParallel, StraightTrackIsALine) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  KROPCurve* segment = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), floor);
  KROPCurve* circle = g.f->CreatePCircle(10.0, KROSurParam(0.0, 0.0), 0.0, KRO2PI, floor);
  const double xs[2] = {-100.0, 100.0}, ys[2] = {1.0 - 20.0, 1.0 + 20.0};
  const struct {
    KROPCurve* guide;
    KROLaw* law;
    bool line;
  } rows[] = {{segment, g.f->CreateConstantLaw(3.0), true},
              {segment, g.f->CreateLawFromSpline(g.f->CreateSplineLaw(2, xs, ys)), true},
              {circle, g.f->CreateConstantLaw(3.0), false}};
  for (const auto& row : rows) {
    const Traced t = Parallel(g.f, row.guide, floor, 1, row.law);
    ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1);
    std::unique_ptr<KROConnectPiece> piece(t.connect->GetPiece(0));
    KROEdgeCurve* track = CheckedTrack(*piece, 1, floor);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetReferenceCurve()->IsATypeOf(KROTypeLine) != 0, row.line);
    EXPECT_EQ(track->GetPCurveOn(floor)->IsATypeOf(KROTypePLine) != 0, row.line);
  }
}

// A 3D segment one above the floor at d = 3: its parallels are the lines at
// y = +-sqrt(8) on the floor (side +1 on N x G' = +y), run in closed form
// (their two ends, no march); the tracks are lines whose ends lie over the
// guide's.
TEST(EuclidianParallel, LineAboveAPlaneInClosedForm) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  KROCurve* segment = g.f->CreateLine(KROMathPoint(0, 0, 1), KROMathPoint(10, 0, 1));
  for (int side : {1, -1}) {
    std::unique_ptr<KROEuclidianParallelTool> tool(
        new KROEuclidianParallelTool(side, g.f->CreateConstantLaw(3.0), g.f->CreateLinearLaw()));
    std::unique_ptr<KROConnect> c(CreateConnect(g.f, segment, 1, floor, 1, tool.get(), 1));
    c->Run();
    ASSERT_EQ(c->GetNumberOfSolutions(), 1) << side;
    const double y = side * std::sqrt(8.0);
    const std::vector<std::vector<double>>& points = c->GetSolutionPoints(0);
    EXPECT_EQ(points.size(), 2u) << side;
    for (const std::vector<double>& x : points) {
      const KROMathPoint p = c->GetCentre(x);
      EXPECT_NEAR(p.GetY(), y, 1e-12) << side;
      EXPECT_NEAR(p.GetZ(), 0.0, 1e-12) << side;
      EXPECT_NEAR(p.GetX(), x[0], 1e-12) << side;
    }
    std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
    KROEdgeCurve* track = CheckedTrack(*piece, 1, floor);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->GetReferenceCurve()->IsATypeOf(KROTypeLine)) << side;
    double w0, w1;
    piece->GetRange(w0, w1);
    EXPECT_NEAR(track->EvalPoint(w0).DistanceTo(KROMathPoint(0, y, 0)), 0.0, 1e-9) << side;
    EXPECT_NEAR(track->EvalPoint(w1).DistanceTo(KROMathPoint(10, y, 0)), 0.0, 1e-9) << side;
  }
}

// A concentric parallel's track is a circle whose parameter is the piece's
// (the guide's parameter at the parallel's speed): on a plane (whole
// circles and arcs, a turned plane, a clockwise 3D guide on no surface),
// a sphere's latitude, a cylinder's and a cone's circle about their axes.
// Both sides give the two circles of the closed form (centre, radius and
// normal: the guide's own sense), the arcs end where the guide's ends
// send them, and a guide on no surface maps its parameter affinely.
TEST(EuclidianParallel, CircularTrackIsACircle) {
  Factory g;
  struct Circle {
    KROMathPoint centre;
    double radius;
    KROMathVector normal;
  };
  const ParallelTargets targets(g.f);
  // The cone: generatrices at 60 degrees to the horizontal, radius 5 at the
  // origin: at slant s the radius 5 + s / 2 and the height s sin 60.
  KROSurface *floor = targets.floor, *turned = targets.turned, *sphere = targets.sphere,
             *cylinder = targets.cylinder, *cone = targets.cone;
  const KROMathVector tn = targets.turnedNormal;
  const double s60 = std::sin(KROPI / 3.0);
  // The sphere's latitude 30 degrees at d = 2: 30 degrees +- 2 asin(d / 2R).
  const double hi = KROPI / 6.0 + 2.0 * std::asin(0.1), lo = KROPI / 6.0 - 2.0 * std::asin(0.1);
  const KROMathVector up(0, 0, 1);
  const KROMathAxis clockwise(KROMathPoint(0, 0, 0), KROMathDirection(KROMathVector(1, 0, 0)),
                              KROMathDirection(KROMathVector(0, -1, 0)), KROMathDirection(KROMathVector(0, 0, -1)));
  const struct {
    const char* name;
    KROCurve* guide;
    KROSurface* target;
    double d;
    Circle sides[2];  // the two closed forms, in any order
  } rows[] = {
      {"whole circle", g.f->CreatePCircle(10.0, KROSurParam(0, 0), 0.0, KRO2PI, floor), floor, 3.0,
       {{KROMathPoint(0, 0, 0), 7.0, up}, {KROMathPoint(0, 0, 0), 13.0, up}}},
      {"arc", g.f->CreatePCircle(10.0, KROSurParam(2, -1), 0.5, 2.5, floor), floor, 3.0,
       {{KROMathPoint(2, -1, 0), 7.0, up}, {KROMathPoint(2, -1, 0), 13.0, up}}},
      {"turned plane", g.f->CreatePCircle(10.0, KROSurParam(0, 0), 0.0, KRO2PI, turned), turned, 3.0,
       {{KROMathPoint(1, 2, 3), 7.0, tn}, {KROMathPoint(1, 2, 3), 13.0, tn}}},
      {"clockwise 3D arc", g.f->CreateCircle(clockwise, 10.0, 0.0, 1.5 * KROPI), floor, 3.0,
       {{KROMathPoint(0, 0, 0), 7.0, up * -1.0}, {KROMathPoint(0, 0, 0), 13.0, up * -1.0}}},
      {"3D arc above the plane",
       g.f->CreateCircle(KROMathAxis(KROMathPoint(1, 1, 1), KROMathDirection(KROMathVector(1, 0, 0)),
                                     KROMathDirection(KROMathVector(0, 1, 0)), KROMathDirection(KROMathVector(0, 0, 1))),
                         10.0, 0.3, 4.0),
       floor, 3.0,
       {{KROMathPoint(1, 1, 0), 10.0 - std::sqrt(8.0), up}, {KROMathPoint(1, 1, 0), 10.0 + std::sqrt(8.0), up}}},
      {"sphere latitude",
       g.f->CreatePLine(KROSurParam(0.0, 10.0 * KROPI / 6.0), KROSurParam(10.0 * KRO2PI, 10.0 * KROPI / 6.0), sphere),
       sphere, 2.0,
       {{KROMathPoint(0, 0, 10.0 * std::sin(hi)), 10.0 * std::cos(hi), up},
        {KROMathPoint(0, 0, 10.0 * std::sin(lo)), 10.0 * std::cos(lo), up}}},
      {"cylinder circle", g.f->CreatePLine(KROSurParam(0.0, 10.0), KROSurParam(5.0 * KRO2PI, 10.0), cylinder),
       cylinder, 3.0, {{KROMathPoint(0, 0, 13), 5.0, up}, {KROMathPoint(0, 0, 7), 5.0, up}}},
      {"cone circle", g.f->CreatePLine(KROSurParam(0.0, 4.0), KROSurParam(5.0 * KRO2PI, 4.0), cone), cone, 2.0,
       {{KROMathPoint(0, 0, 6.0 * s60), 8.0, up}, {KROMathPoint(0, 0, 2.0 * s60), 6.0, up}}},
  };
  for (const auto& row : rows) {
    bool found[2] = {false, false};
    for (int side : {1, -1}) {
      std::unique_ptr<KROEuclidianParallelTool> tool(
          new KROEuclidianParallelTool(side, g.f->CreateConstantLaw(row.d), g.f->CreateLinearLaw()));
      KROPCurve* pguide = dynamic_cast<KROPCurve*>(row.guide);
      std::unique_ptr<KROConnect> c(pguide ? CreateConnect(g.f, pguide, 1, row.target, 1, tool.get(), 1)
                                           : CreateConnect(g.f, row.guide, 1, row.target, 1, tool.get(), 1));
      c->Run();
      ASSERT_EQ(c->GetNumberOfSolutions(), 1) << row.name << side;
      std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
      KROEdgeCurve* track = CheckedTrack(*piece, 1, row.target);
      ASSERT_NE(track, nullptr) << row.name << side;
      const KROCurve* ref = track->GetReferenceCurve();
      ASSERT_TRUE(ref->IsATypeOf(KROTypeCircle)) << row.name << side;
      // Its pcurve in closed form: a pcircle on a plane, a pline of
      // constant v about an axis.
      const KROPCurve* pc = track->GetPCurveOn(row.target);
      ASSERT_NE(pc, nullptr);
      EXPECT_TRUE(pc->IsATypeOf(row.target->IsATypeOf(KROTypePlane) ? KROTypePCircle : KROTypePLine))
          << row.name << side;
      KROMathCircle circle;
      double a0, a1;
      static_cast<const KROCircle*>(ref)->GetCircleData(circle, a0, a1);
      auto off = [&](const Circle& c) {
        return std::fabs(circle.GetRadius() - c.radius) + circle.GetCenter().DistanceTo(c.centre);
      };
      const int k = off(row.sides[0]) < off(row.sides[1]) ? 0 : 1;
      const Circle& want = row.sides[k];
      found[k] = true;
      EXPECT_NEAR(circle.GetRadius(), want.radius, 1e-9) << row.name << side;
      EXPECT_NEAR(circle.GetCenter().DistanceTo(want.centre), 0.0, 1e-9) << row.name << side;
      const KROMathVector n(circle.GetNormal());
      EXPECT_NEAR((n ^ want.normal).Norm(), 0.0, 1e-9) << row.name << side;
      EXPECT_GT(n * want.normal, 0.0) << row.name << side;
      // The ends: where the guide's ends send them, on the ray from the
      // centre (on a plane) or the meridian (about an axis) through them.
      double w0, w1;
      piece->GetRange(w0, w1);
      KROCrvLimits range;
      row.guide->GetLimits(range);
      for (const auto& end : {std::make_pair(w0, range.GetLowValue()), std::make_pair(w1, range.GetHighValue())}) {
        const KROMathPoint p = track->EvalPoint(end.first), q = row.guide->EvalPoint(end.second);
        const KROMathVector toP = p - want.centre, toQ = q - want.centre;
        const KROMathVector radial = toP - n * (toP * n), guideRadial = toQ - n * (toQ * n);
        EXPECT_NEAR((radial ^ guideRadial).Norm() / (radial.Norm() * guideRadial.Norm()), 0.0, 1e-9)
            << row.name << side;
        EXPECT_GT(radial * guideRadial, 0.0) << row.name << side;
      }
      double scale, offset;
      const int mapped = piece->GetParameterMap(0, scale, offset);
      EXPECT_EQ(mapped, pguide ? 0 : 1) << row.name << side;
      if (mapped) {
        // The parallel's speed over the guide's: the ratio of the radii.
        EXPECT_NEAR(scale, want.radius / 10.0, 1e-9) << row.name << side;
        for (double w : {w0, 0.5 * (w0 + w1), w1})
          EXPECT_NEAR(piece->GetPointOnTrack(0, w).GetU(), (w - offset) / scale, 1e-9) << row.name << side;
      }
    }
    EXPECT_TRUE(found[0] && found[1]) << row.name;
  }
}

// Circles and lines that the solver knows in closed form are run without a
// march: their points come at equal steps of the guide's parameter, each
// exactly at the distance in the guide's normal plane, on the parallel's
// circle about the guide's axis. Pcircles and plines of planes (whole, an
// arc, a turned plane), latitudes of a sphere (a pline of it, a 3D arc on
// no surface), of a cylinder (a pline, a 3D arc across its seam) and of a
// cone; the radii of the sides in any order.
// A circle's parallel on a plane run in closed form: its sections between
// the run's points are solved from the chords. Everywhere along the piece
// (far more parameters than points) the section lies on the plane, at the
// distance from the guide at the piece's guide parameter, in its normal
// plane, on one circle about the axis: never the other side's circle, even
// where the offset in the plane is a small share of the radius (a small
// distance, a guide above the plane by nearly the distance). The two sides
// give the radii r - a and r + a, a = sqrt(d^2 - h^2).
TEST(EuclidianParallel, CircleSectionsBetweenTheRunsPointsKeepTheirCircle) {
  Factory g;
  const ParallelTargets targets(g.f);
  const KROMathVector tn = targets.turnedNormal;
  const KROMathVector tx = (KROMathVector(1, -1, 0) / std::sqrt(2.0));
  const KROMathVector ty = tn ^ tx;
  const KROMathPoint origin(0, 0, 0), turnedOrigin(1, 2, 3);
  const struct {
    const char* name;
    KROSurface* target;
    KROMathPoint centre;  // of the guide's foot circle on the plane
    KROMathVector x, y, normal;
    double r, d, h, a0, a1;
  } rows[] = {
      {"small distance", targets.floor, origin, KROMathVector(1, 0, 0), KROMathVector(0, 1, 0),
       KROMathVector(0, 0, 1), 10.0, 0.05, 0.0, 0.0, KRO2PI},
      {"above by nearly the distance", targets.floor, KROMathPoint(2, -1, 0), KROMathVector(1, 0, 0),
       KROMathVector(0, 1, 0), KROMathVector(0, 0, 1), 12.0, 0.05, 0.048, 0.3, 4.0},
      {"large distance", targets.floor, origin, KROMathVector(0, 1, 0), KROMathVector(-1, 0, 0),
       KROMathVector(0, 0, 1), 10.0, 8.0, 0.0, 0.0, KRO2PI},
      {"turned plane, above it", targets.turned, turnedOrigin, tx, ty, tn, 6.0, 1.5, -0.9, 1.0, 5.5},
  };
  for (const auto& row : rows) {
    const double across = std::sqrt(row.d * row.d - row.h * row.h);
    const KROMathPoint lifted = row.centre + row.normal * row.h;
    KROCurve* guide = g.f->CreateCircle(
        KROMathAxis(lifted, KROMathDirection(row.x), KROMathDirection(row.y), KROMathDirection(row.normal)), row.r,
        row.a0, row.a1);
    std::vector<double> radii;
    for (int side : {1, -1}) {
      std::unique_ptr<KROEuclidianParallelTool> tool(
          new KROEuclidianParallelTool(side, g.f->CreateConstantLaw(row.d), g.f->CreateLinearLaw()));
      std::unique_ptr<KROConnect> c(CreateConnect(g.f, guide, 1, row.target, 1, tool.get(), 1));
      c->Run();
      ASSERT_EQ(c->GetNumberOfSolutions(), 1) << row.name << side;
      std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
      double w0 = 0.0, w1 = 0.0;
      piece->GetRange(w0, w1);
      ASSERT_LT(w0, w1) << row.name << side;
      constexpr int kSamples = 499;
      double radius = -1.0;
      for (int i = 0; i <= kSamples; ++i) {
        const double w = w0 + (w1 - w0) * i / kSamples;
        const KROMathPoint p = piece->GetCentre(w);
        KROMathPoint q;
        KROMathVector dq;
        guide->Evaluate(piece->GetPointOnTrack(0, w).GetU(), &q, &dq);
        EXPECT_NEAR(p.DistanceTo(q), row.d, kPoint) << row.name << side << " " << w;
        EXPECT_NEAR((p - q) * dq, 0.0, kPoint * dq.Norm()) << row.name << side << " " << w;
        const KROMathVector off = p - row.centre;
        EXPECT_NEAR(off * row.normal, 0.0, kPoint) << row.name << side << " " << w;
        const double rho = (off - row.normal * (off * row.normal)).Norm();
        if (i == 0) radius = rho;
        EXPECT_NEAR(rho, radius, kPoint) << row.name << side << " " << w;
      }
      radii.push_back(radius);
    }
    ASSERT_EQ(radii.size(), 2u);
    std::sort(radii.begin(), radii.end());
    EXPECT_NEAR(radii[0], row.r - across, kPoint) << row.name;
    EXPECT_NEAR(radii[1], row.r + across, kPoint) << row.name;
  }
}

TEST(EuclidianParallel, CirclesAndLatitudesRunInClosedForm) {
  Factory g;
  const ParallelTargets targets(g.f);
  KROSurface *floor = targets.floor, *turned = targets.turned, *sphere = targets.sphere,
             *cylinder = targets.cylinder, *cone = targets.cone;
  const KROMathVector tn = targets.turnedNormal;
  const double hi = KROPI / 6.0 + 2.0 * std::asin(0.1), lo = KROPI / 6.0 - 2.0 * std::asin(0.1);
  const KROMathVector up(0, 0, 1);
  const KROMathPoint origin(0, 0, 0);
  const struct {
    const char* name;
    KROCurve* guide;
    KROSurface* target;
    double d;
    KROMathPoint centre;  // on the circles' axis
    KROMathVector axis;
    double radii[2];
  } rows[] = {
      {"pcircle", g.f->CreatePCircle(10.0, KROSurParam(0, 0), 0.0, KRO2PI, floor), floor, 3.0, origin, up, {7.0, 13.0}},
      {"pcircle arc", g.f->CreatePCircle(10.0, KROSurParam(2, -1), 0.5, 2.5, floor), floor, 3.0,
       KROMathPoint(2, -1, 0), up, {7.0, 13.0}},
      {"pcircle on a turned plane", g.f->CreatePCircle(10.0, KROSurParam(0, 0), 0.0, KRO2PI, turned), turned, 3.0,
       KROMathPoint(1, 2, 3), tn, {7.0, 13.0}},
      {"sphere pline",
       g.f->CreatePLine(KROSurParam(0.0, 10.0 * KROPI / 6.0), KROSurParam(10.0 * KRO2PI, 10.0 * KROPI / 6.0), sphere),
       sphere, 2.0, origin, up, {10.0 * std::cos(hi), 10.0 * std::cos(lo)}},
      {"sphere 3D arc", g.f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 5)), 10.0 * std::cos(KROPI / 6.0), 0.0, KROPI),
       sphere, 2.0, origin, up, {10.0 * std::cos(hi), 10.0 * std::cos(lo)}},
      {"cylinder pline", g.f->CreatePLine(KROSurParam(0.0, 10.0), KROSurParam(5.0 * KRO2PI, 10.0), cylinder), cylinder,
       3.0, origin, up, {5.0, 5.0}},
      {"cylinder 3D arc across the seam", g.f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 5.0, -1.0, 1.0),
       cylinder, 3.0, origin, up, {5.0, 5.0}},
      {"cone pline", g.f->CreatePLine(KROSurParam(0.0, 4.0), KROSurParam(5.0 * KRO2PI, 4.0), cone), cone, 2.0, origin,
       up, {8.0, 6.0}},
  };
  for (const auto& row : rows) {
    std::vector<double> heights;
    for (int side : {1, -1}) {
      std::unique_ptr<KROEuclidianParallelTool> tool(
          new KROEuclidianParallelTool(side, g.f->CreateConstantLaw(row.d), g.f->CreateLinearLaw()));
      KROPCurve* pguide = dynamic_cast<KROPCurve*>(row.guide);
      std::unique_ptr<KROConnect> c(pguide ? CreateConnect(g.f, pguide, 1, row.target, 1, tool.get(), 1)
                                           : CreateConnect(g.f, row.guide, 1, row.target, 1, tool.get(), 1));
      c->Run();
      ASSERT_EQ(c->GetNumberOfSolutions(), 1) << row.name << side;
      const std::vector<std::vector<double>>& points = c->GetSolutionPoints(0);
      ASSERT_GE(points.size(), 3u) << row.name << side;
      const double t0 = points.front()[0], step = (points.back()[0] - t0) / static_cast<double>(points.size() - 1);
      double radius = -1.0;
      for (size_t i = 0; i < points.size(); ++i) {
        const std::vector<double>& x = points[i];
        EXPECT_NEAR(x[0], t0 + step * static_cast<double>(i), 1e-9) << row.name << side << " " << i;
        KROMathPoint q;
        KROMathVector dq;
        row.guide->Evaluate(x[0], &q, &dq);
        const KROMathPoint p = c->GetCentre(x);
        EXPECT_NEAR(p.DistanceTo(q), row.d, 1e-9) << row.name << side;
        EXPECT_NEAR((p - q) * dq, 0.0, 1e-9 * dq.Norm()) << row.name << side;
        const KROMathVector w = p - row.centre;
        const double rho = (w - row.axis * (w * row.axis)).Norm();
        if (i == 0) {
          radius = rho;
          heights.push_back(w * row.axis);
        }
        EXPECT_NEAR(rho, radius, 1e-9) << row.name << side;
        EXPECT_NEAR(w * row.axis, heights.back(), 1e-9) << row.name << side;
      }
      const double off0 = std::fabs(radius - row.radii[0]), off1 = std::fabs(radius - row.radii[1]);
      EXPECT_LT(std::min(off0, off1), 1e-9) << row.name << side;
      if (!pguide) continue;
      // The guide's own track and the parallel's are exact circles (the
      // guide's run at its speed over the parallel's), their pcurves a
      // pcircle or a pline; each answers its contact along the piece.
      const KROMathVector g = row.guide->EvalPoint(points.front()[0]) - row.centre;
      const double guideRadius = (g - row.axis * (g * row.axis)).Norm();
      std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
      for (int track : {0, 1}) {
        KROSurface* support = track == 0 ? pguide->GetSurface() : row.target;
        KROEdgeCurve* e = CheckedTrack(*piece, track, support);
        ASSERT_NE(e, nullptr) << row.name << side << track;
        const KROCircle* circle = dynamic_cast<const KROCircle*>(e->GetReferenceCurve());
        ASSERT_NE(circle, nullptr) << row.name << side << track;
        EXPECT_NEAR(circle->GetRadius(), track == 0 ? guideRadius : radius, 1e-9) << row.name << side << track;
        KROPCurve* pc = e->GetPCurveOn(support);
        EXPECT_TRUE(pc && (pc->IsATypeOf(KROTypePCircle) || pc->IsATypeOf(KROTypePLine)))
            << row.name << side << track;
      }
    }
    // The two sides on either side of the guide.
    ASSERT_EQ(heights.size(), 2u);
  }
}

// The latitude 30 degrees of the sphere R = 10 at d = 2: the latitudes
// 30 +- 2 asin(d / 2R) degrees, toward the pole on the side N x G'.
TEST(EuclidianParallel, LatitudeOfASphere) {
  Factory g;
  KROSurface* sphere = g.f->CreateSphere(KROMathAxis(), 10.0);
  // u = R longitude, v = R latitude.
  KROPCurve* latitude =
      g.f->CreatePLine(KROSurParam(0.0, 10.0 * KROPI / 6.0), KROSurParam(10.0 * KRO2PI, 10.0 * KROPI / 6.0), sphere);
  // Which way N x G' points at the start.
  KROMathPoint p0;
  KROMathVector d0;
  latitude->Evaluate(0.5, &p0, &d0);
  KROMathPoint2D uv;
  latitude->EvaluateUV(0.5, &uv);
  const KROMathDirection n = sphere->EvalNormal(KROSurParam(uv.GetX(), uv.GetY()));
  const double up = n.GetX() * d0.GetY() - n.GetY() * d0.GetX();  // (N x G').z
  for (int side : {1, -1}) {
    const Traced t = Parallel(g.f, latitude, sphere, side, g.f->CreateConstantLaw(2.0));
    ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1) << side;
    const bool poleward = (side == 1) == (up > 0.0);
    const double z = poleward ? 6.6233688 : 3.1766312, r = poleward ? 7.4920615 : 9.4820364;
    for (const std::vector<double>& x : t.connect->GetSolutionPoints(0)) {
      const KROMathPoint p = t.connect->GetCentre(x);
      EXPECT_NEAR(p.GetZ(), z, kPoint) << side;
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), r, kPoint) << side;
    }
    EXPECT_NEAR(PathLength(*t.connect, 0, sphere), KRO2PI * r, kLength * KRO2PI * r) << side;
  }
}

// The latitude 30 degrees about the horizontal axis n = (1, -1, 0) of the
// sphere R = 10 (the circle of radius R cos 30 about 5 n), its halves from
// the top (z = R cos 30) down either side and the whole circle, at d = 2:
// the parallels are the latitudes 30 +- 2 asin(d / 2R) about n, the meridian
// planes about n being the guide's normal planes. The equatorward track of
// the half toward azimuth 225 degrees runs from azimuth 315 down to 243.5
// and back up, next to the seam's values a period away: its pcurve runs on
// continuously, so the track is made and checked.
TEST(EuclidianParallel, ObliqueLatitudeOfASphere) {
  Factory g;
  KROSurface* sphere = g.f->CreateSphere(KROMathAxis(), 10.0);
  const KROMathVector n = KROMathVector(1, -1, 0) * (1.0 / std::sqrt(2.0)), z(0, 0, 1);
  const KROMathAxis frame(KROMathPoint(0, 0, 0) + 5.0 * n, KROMathDirection(z), KROMathDirection(n ^ z),
                          KROMathDirection(n));
  const double shift = 2.0 * std::asin(2.0 / 20.0);
  const double ranges[3][2] = {{0.0, KROPI}, {KROPI, KRO2PI}, {0.0, KRO2PI}};
  for (const auto& range : ranges) {
    KROCurve* guide = g.f->CreateCircle(frame, 10.0 * std::cos(KROPI / 6.0), range[0], range[1]);
    std::vector<double> heights;
    for (int side : {1, -1}) {
      std::unique_ptr<KROEuclidianParallelTool> tool(
          new KROEuclidianParallelTool(side, g.f->CreateConstantLaw(2.0), g.f->CreateLinearLaw()));
      std::unique_ptr<KROConnect> c(CreateConnect(g.f, guide, 1, sphere, 1, tool.get(), 1));
      c->Run();
      ASSERT_EQ(c->GetNumberOfSolutions(), 1) << side << " " << range[0];
      const std::vector<std::vector<double>>& points = c->GetSolutionPoints(0);
      const double h = (c->GetCentre(points.front()) - KROMathPoint(0, 0, 0)) * n;
      const double latitude = KROPI / 6.0 + (h > 5.0 ? shift : -shift);
      for (const std::vector<double>& x : points) {
        const KROMathVector w = c->GetCentre(x) - KROMathPoint(0, 0, 0);
        EXPECT_NEAR(w * n, 10.0 * std::sin(latitude), kPoint) << side << " " << range[0];
        EXPECT_NEAR(w.Norm(), 10.0, kPoint) << side << " " << range[0];
      }
      const double r = 10.0 * std::cos(latitude), turn = range[1] - range[0];
      EXPECT_NEAR(PathLength(*c, 0, sphere), turn * r, kLength * turn * r) << side << " " << range[0];
      heights.push_back(h);
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_LT((heights[0] - 5.0) * (heights[1] - 5.0), 0.0);
  }
}

// The cylinder r = 5 about z: the circle z = 10 at d = 3 gives the circles
// z = 13 and z = 7 (10 pi long); the generator (5, 0, z), on the seam, at
// d = 2 gives the generators at the angles +-2 asin(d / 2r) = 0.402715842,
// (4.6, +-1.959591794, z), 20 long.
TEST(EuclidianParallel, OnACylinder) {
  Factory g;
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 20.0, 0.0, KRO2PI);
  // u = r angle, v = z.
  KROPCurve* circle = g.f->CreatePLine(KROSurParam(0.0, 10.0), KROSurParam(10.0 * KROPI, 10.0), cylinder);
  KROPCurve* generator = g.f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(0.0, 20.0), cylinder);
  // Which way N x G' points along the circle (z) and the generator (y).
  const KROMathDirection n = cylinder->EvalNormal(KROSurParam(0.0, 10.0));
  const double up = n.GetX() > 0.0 ? 1.0 : -1.0;  // N x (0, 1, 0) = (0, 0, nx)
  for (int side : {1, -1}) {
    const Traced t = Parallel(g.f, circle, cylinder, side, g.f->CreateConstantLaw(3.0));
    ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1) << side;
    const double z = side * up > 0.0 ? 13.0 : 7.0;
    for (const std::vector<double>& x : t.connect->GetSolutionPoints(0)) {
      const KROMathPoint p = t.connect->GetCentre(x);
      EXPECT_NEAR(p.GetZ(), z, kPoint) << side;
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPoint) << side;
    }
    EXPECT_NEAR(PathLength(*t.connect, 0, cylinder), 10.0 * KROPI, kLength * 10.0 * KROPI) << side;
  }
  for (int side : {1, -1}) {
    const Traced t = Parallel(g.f, generator, cylinder, side, g.f->CreateConstantLaw(2.0));
    ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1) << side;
    // N x (0, 0, 1) = (ny, -nx, 0): toward -y for the outward normal.
    const double y = -side * up * 1.959591794;
    const std::vector<std::vector<double>>& points = t.connect->GetSolutionPoints(0);
    for (const std::vector<double>& x : points) {
      const KROMathPoint p = t.connect->GetCentre(x);
      EXPECT_NEAR(p.GetX(), 4.6, kPoint) << side;
      EXPECT_NEAR(p.GetY(), y, kPoint) << side;
    }
    EXPECT_NEAR(t.connect->GetCentre(points.front()).DistanceTo(t.connect->GetCentre(points.back())), 20.0, kPoint);
  }
}

// The box [0, 30] x [0, 20] x [0, 10]: the segment (5, 12, 10)-(25, 18, 10)
// on its top, d = 4 toward y = 20. On the top the parallel starts at
// (3.8506085, 15.8313051, 10) and leaves across the edge y = 20, z = 10 at
// x = 17.7462580; on the wall y = 20 (normal +y) it runs from there down to
// (24.4, 20, 6.5882556). Every point lies 4 from the guide's line.
TEST(EuclidianParallel, AcrossABoxEdge) {
  Factory g;
  KROSurface* top = g.f->CreatePlane(KROMathPoint(0, 0, 10), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  top->SetLimits(KROSurLimits(0.0, 30.0, 0.0, 20.0));
  // u = z, v = x: Su x Sv = +y.
  KROSurface* wall = g.f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  wall->SetLimits(KROSurLimits(0.0, 10.0, 0.0, 30.0));
  KROPCurve* guide = g.f->CreatePLine(KROSurParam(5, 12), KROSurParam(25, 18), top);
  const KROMathPoint a(5, 12, 10), b(25, 18, 10);
  const KROMathVector ab = b - a;
  auto fromLine = [&](const KROMathPoint& p) {
    const KROMathVector ap = p - a;
    const double s = (ap * ab) / (ab * ab);
    return p.DistanceTo(KROMathPoint(a.GetX() + s * ab.GetX(), a.GetY() + s * ab.GetY(), a.GetZ() + s * ab.GetZ()));
  };
  const struct {
    KROSurface* target;
    KROMathPoint start, end;
  } rows[] = {
      {top, KROMathPoint(3.8506085, 15.8313051, 10), KROMathPoint(17.7462580, 20, 10)},
      {wall, KROMathPoint(17.7462580, 20, 10), KROMathPoint(24.4, 20, 6.5882556)},
  };
  // The guide as the top's pcurve, then as a 3D segment (an edge's curve,
  // on no surface: the side is read on the target's normal).
  KROCurve* segment = g.f->CreateLine(a, b);
  for (KROCurve* curve : {static_cast<KROCurve*>(guide), segment}) {
    for (const auto& row : rows) {
      std::unique_ptr<KROEuclidianParallelTool> tool(
          new KROEuclidianParallelTool(1, g.f->CreateConstantLaw(4.0), g.f->CreateLinearLaw()));
      std::unique_ptr<KROConnect> c(CreateConnect(g.f, curve, 1, row.target, 1, tool.get()));
      ASSERT_EQ(c->GetNumberOfSolutions(), 1);
      const std::vector<std::vector<double>>& points = c->GetSolutionPoints(0);
      for (const std::vector<double>& x : points) EXPECT_NEAR(fromLine(c->GetCentre(x)), 4.0, kPoint);
      EXPECT_NEAR(c->GetCentre(points.front()).DistanceTo(row.start), 0.0, kPoint);
      EXPECT_NEAR(c->GetCentre(points.back()).DistanceTo(row.end), 0.0, kPoint);
      std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
      ASSERT_NE(CheckedTrack(*piece, 1, row.target), nullptr);
      if (curve == segment) {
        EXPECT_EQ(kro_test_support::RaisedError([&] { piece->BuildTrack(0); }), "KROGeoOpInError:GeoOpInIndex");
      }
    }
  }
  // Limits on the guide narrow the parallel: the top's run from the guide's
  // start to its middle.
  KROCrvLimits range;
  segment->GetLimits(range);
  const double middle = 0.5 * (range.GetLowValue() + range.GetHighValue());
  const KROEuclidianParallelTool tool(1, g.f->CreateConstantLaw(4.0), g.f->CreateLinearLaw());
  std::unique_ptr<KROConnect> c(CreateConnect(g.f, segment, 1, top, 1, &tool, 1));
  c->SetLimits(0, KROCrvLimits(range.GetLowValue(), middle));
  c->Run();
  ASSERT_EQ(c->GetNumberOfSolutions(), 1);
  EXPECT_NEAR(c->GetSolutionPoints(0).back()[0], middle, kPoint);
  EXPECT_NEAR(fromLine(c->GetCentre(c->GetSolutionPoints(0).back())), 4.0, kPoint);
}

// Inside the circle r = 10 at d = 12 the parallel runs against the guide
// (the circle of radius 2 through the far side): cut away by the twist
// check, kept without it.
TEST(EuclidianParallel, TwistCheck) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  KROPCurve* circle = g.f->CreatePCircle(10.0, KROSurParam(0.0, 0.0), 0.0, KRO2PI, floor);
  const Traced checked = Parallel(g.f, circle, floor, 1, g.f->CreateConstantLaw(12.0));
  EXPECT_EQ(checked.connect->GetNumberOfSolutions(), 0);
  const Traced free = Parallel(g.f, circle, floor, 1, g.f->CreateConstantLaw(12.0), 0);
  ASSERT_EQ(free.connect->GetNumberOfSolutions(), 1);
  for (const std::vector<double>& x : free.connect->GetSolutionPoints(0))
    EXPECT_NEAR(free.connect->GetCentre(x).DistanceTo(KROMathPoint(0, 0, 0)), 2.0, kPoint);
}

// Bad tools and laws: refused at once, the factory holding its former
// objects. A law negative inside the guide's range (1 - 0.3 x on [0, 10])
// is refused, never traced.
TEST(EuclidianParallel, BadInput) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  KROPCurve* segment = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), floor);
  KROLaw* identity = g.f->CreateLinearLaw();
  KROLaw* three = g.f->CreateConstantLaw(3.0);
  const double xs[2] = {0.0, 10.0}, ys[2] = {1.0, -2.0};
  KROLaw* falling = g.f->CreateLawFromSpline(g.f->CreateSplineLaw(2, xs, ys));
  KROLaw* zero = g.f->CreateConstantLaw(0.0);
  KROLaw* minusOne = g.f->CreateConstantLaw(-1.0);
  const KROEuclidianParallelTool negative(1, falling, identity), none(1, zero, identity);
  // A constant law keeps its sign through any per-edge mapping (here one
  // running backwards past the law's range).
  const KROEuclidianParallelTool below(1, minusOne, identity), belowMapped(1, minusOne, falling),
      zeroMapped(1, zero, falling);
  const int before = g.f->GetNbObjects();
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { KROEuclidianParallelTool t(0, three, identity); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { KROEuclidianParallelTool t(1, nullptr, identity); }, "KROGeoOpInError:GeoOpInNull"},
      {[&] { KROEuclidianParallelTool t(1, three, nullptr); }, "KROGeoOpInError:GeoOpInNull"},
      {[&] {
         KROEuclidianParallelTool t(1, three, identity);
         t.SetSide(2);
       },
       "KROGeoOpInError:GeoOpInValue"},
      {[&] { KROEuclidianCornerTool t(1, 0.0); }, "KROGeoOpInError:GeoOpInRadius"},
      {[&] { KROEuclidianCornerTool t(1, std::nan("")); }, "KROGeoOpInError:GeoOpInRadius"},
      {[&] { KROEuclidianCornerTool t(-2, 1.0); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, floor, 1, &negative); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, floor, 1, &none); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, floor, 1, &below); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, floor, 1, &belowMapped); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 1, floor, 1, &zeroMapped); }, "KROGeoOpInError:GeoOpInValue"},
      {[&] {
         std::unique_ptr<KROConnect> c(CreateConnect(g.f, segment, 1, floor, 1, &negative, 1));
         c->SetLimits(0, KROCrvLimits(2.0, 4.0));
         c->Run();
       },
       "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, segment, 0, floor, 1, &none, 1); }, "KROGeoOpInError:GeoOpInOrientation"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
  // The same law over [0, 3], where it stays positive: the segment
  // y = 1 - 0.3 x from x = 0 to 3.
  std::unique_ptr<KROConnect> narrowed(CreateConnect(g.f, segment, 1, floor, 1, &negative, 1));
  narrowed->SetLimits(0, KROCrvLimits(0.0, 3.0));
  narrowed->Run();
  ASSERT_EQ(narrowed->GetNumberOfSolutions(), 1);
  for (const std::vector<double>& x : narrowed->GetSolutionPoints(0)) {
    const KROMathPoint p = narrowed->GetCentre(x);
    EXPECT_NEAR(p.GetY(), 1.0 - 0.3 * p.GetX(), kPoint);
  }
  // A positive constant through the same mapping: the line y = 3 whole.
  const KROEuclidianParallelTool threeMapped(1, three, falling);
  std::unique_ptr<KROConnect> mapped(CreateConnect(g.f, segment, 1, floor, 1, &threeMapped, 1));
  mapped->Run();
  ASSERT_EQ(mapped->GetNumberOfSolutions(), 1);
  for (const std::vector<double>& x : mapped->GetSolutionPoints(0)) EXPECT_NEAR(mapped->GetCentre(x).GetY(), 3.0, kPoint);
  KROEuclidianParallelTool t(-1, three, identity);
  EXPECT_EQ(t.GetType(), 6);
  t.SetSide(1);
  EXPECT_EQ(t.GetSide(), 1);
  EXPECT_EQ(t.GetCheckTwist(), 1);
  t.SetCheckTwist(0);
  EXPECT_EQ(t.GetCheckTwist(), 0);
  const KROEuclidianCornerTool corner(-1, 2.0);
  EXPECT_EQ(corner.GetType(), 7);
  EXPECT_EQ(corner.GetSide(), -1);
  EXPECT_EQ(corner.GetRadius(), 2.0);
}

// The turn of a solution's points about p along +z: positive
// counter-clockwise seen from above.
double TurnAbout(const KROConnect& c, int i, const KROMathPoint& p) {
  double turn = 0.0;
  const std::vector<std::vector<double>>& points = c.GetSolutionPoints(i);
  for (size_t k = 1; k < points.size(); ++k) {
    const KROMathPoint a = c.GetCentre(points[k - 1]), b = c.GetCentre(points[k]);
    turn += (a.GetX() - p.GetX()) * (b.GetY() - p.GetY()) - (a.GetY() - p.GetY()) * (b.GetX() - p.GetX());
  }
  return turn;
}

// Two lines at 60 degrees, (0, 0)-(20, 0) and (10, 17.3205081)-(0, 0), and
// their parallels at 2 on their left: the parallels meet at the corner's
// centre (2 / tan 30 degrees, 2) = (3.4641016, 2); the corner circle of
// radius 2 about it touches both lines, 4 pi long, counter-clockwise for
// side +1, clockwise for -1.
TEST(EuclidianCorner, SixtyDegreesOnAPlane) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  KROPCurve* lines[2] = {g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(20, 0), floor),
                         g.f->CreatePLine(KROSurParam(10, 17.3205081), KROSurParam(0, 0), floor)};
  KROMathPoint ends[2][2];
  for (int k = 0; k < 2; ++k) {
    const Traced t = Parallel(g.f, lines[k], floor, 1, g.f->CreateConstantLaw(2.0));
    ASSERT_EQ(t.connect->GetNumberOfSolutions(), 1) << k;
    const std::vector<std::vector<double>>& points = t.connect->GetSolutionPoints(0);
    // Along the guide.
    EXPECT_LT(points.front()[0], points.back()[0]) << k;
    ends[k][0] = t.connect->GetCentre(points.front());
    ends[k][1] = t.connect->GetCentre(points.back());
  }
  // Where the two traced parallels cross.
  const double ax = ends[0][0].GetX(), ay = ends[0][0].GetY();
  const double dx = ends[0][1].GetX() - ax, dy = ends[0][1].GetY() - ay;
  const double bx = ends[1][0].GetX(), by = ends[1][0].GetY();
  const double ex = ends[1][1].GetX() - bx, ey = ends[1][1].GetY() - by;
  const double s = ((bx - ax) * ey - (by - ay) * ex) / (dx * ey - dy * ex);
  const KROMathPoint centre(ax + s * dx, ay + s * dy, 0.0);
  EXPECT_NEAR(centre.GetX(), 3.4641016, kPoint);
  EXPECT_NEAR(centre.GetY(), 2.0, kPoint);
  for (int side : {1, -1}) {
    const KROEuclidianCornerTool tool(side, 2.0);
    std::unique_ptr<KROConnect> c(CreateConnect(g.f, centre, floor, 1, &tool));
    ASSERT_EQ(c->GetNumberOfSolutions(), 1) << side;
    EXPECT_EQ(c->IsClosed(0), 1);
    for (const std::vector<double>& x : c->GetSolutionPoints(0)) {
      ASSERT_EQ(x.size(), 2u);
      EXPECT_NEAR(c->GetCentre(x).DistanceTo(centre), 2.0, kPoint);
    }
    EXPECT_GT(side * TurnAbout(*c, 0, centre), 0.0) << side;
    EXPECT_NEAR(PathLength(*c, 0, floor), 4.0 * KROPI, kLength * 4.0 * KROPI) << side;
  }
}

// A corner circle about (4.6, 1.9595918, 12), radius 2, on the cylinder
// r = 5 about z: every point 2 from the centre and 5 from the axis; it
// passes through the tangencies (5, 0, 12) and (4.6, 1.9595918, 10).
TEST(EuclidianCorner, OnACylinder) {
  Factory g;
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 20.0, 0.0, KRO2PI);
  const KROMathPoint centre(4.6, 1.959591794, 12.0);
  const KROEuclidianCornerTool tool(1, 2.0);
  std::unique_ptr<KROConnect> c(CreateConnect(g.f, centre, cylinder, 1, &tool));
  ASSERT_EQ(c->GetNumberOfSolutions(), 1);
  double nearest[2] = {1.0e9, 1.0e9};
  const KROMathPoint touches[2] = {KROMathPoint(5, 0, 12), KROMathPoint(4.6, 1.959591794, 10)};
  for (const std::vector<double>& x : c->GetSolutionPoints(0)) {
    const KROMathPoint p = c->GetCentre(x);
    EXPECT_NEAR(p.DistanceTo(centre), 2.0, kPoint);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPoint);
    for (int k = 0; k < 2; ++k) nearest[k] = std::min(nearest[k], p.DistanceTo(touches[k]));
  }
  // The marched points lie within a step of the tangencies.
  std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
  KROEdgeCurve* track = CheckedTrack(*piece, 1, cylinder);
  ASSERT_NE(track, nullptr);
  double w0, w1;
  piece->GetRange(w0, w1);
  for (int i = 0; i <= 4000; ++i) {
    const KROMathPoint p = track->EvalPoint(w0 + (w1 - w0) * i / 4000.0);
    EXPECT_NEAR(p.DistanceTo(centre), 2.0, kTrackSample);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kTrackSample);
    for (int k = 0; k < 2; ++k) nearest[k] = std::min(nearest[k], p.DistanceTo(touches[k]));
  }
  EXPECT_LT(nearest[0], 0.01);
  EXPECT_LT(nearest[1], 0.01);
}

// The point (0, 5) and the segment (-20, 0)-(20, 0), r = 3: the corner
// circle about the point meets the segment's parallel y = 3 at the two
// corners' centres (+-2.2360680, 3).
TEST(EuclidianCorner, PointAndSegment) {
  Factory g;
  KROSurface* floor = Floor(g.f);
  const KROEuclidianCornerTool tool(1, 3.0);
  std::unique_ptr<KROConnect> c(CreateConnect(g.f, KROMathPoint(0, 5, 0), floor, 1, &tool));
  ASSERT_EQ(c->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(c->GetPiece(0));
  KROEdgeCurve* track = CheckedTrack(*piece, 1, floor);
  ASSERT_NE(track, nullptr);
  double w0, w1;
  piece->GetRange(w0, w1);
  // The track's crossings of y = 3, by bisection on its samples.
  std::vector<double> xs;
  const int n = 400;
  for (int i = 0; i < n; ++i) {
    double lo = w0 + (w1 - w0) * i / n, hi = w0 + (w1 - w0) * (i + 1) / n;
    double flo = track->EvalPoint(lo).GetY() - 3.0;
    if ((flo > 0.0) == (track->EvalPoint(hi).GetY() - 3.0 > 0.0)) continue;
    for (int k = 0; k < 60; ++k) {
      const double m = 0.5 * (lo + hi), fm = track->EvalPoint(m).GetY() - 3.0;
      if ((fm > 0.0) == (flo > 0.0)) {
        lo = m;
        flo = fm;
      } else {
        hi = m;
      }
    }
    xs.push_back(track->EvalPoint(lo).GetX());
  }
  ASSERT_EQ(xs.size(), 2u);
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -2.2360680, kTrackSample);
  EXPECT_NEAR(xs[1], 2.2360680, kTrackSample);
}

TEST(EuclidianCorner, BadInput) {
  Factory g, other;
  KROSurface* floor = Floor(g.f);
  KROSurface* foreign = Floor(other.f);
  const KROEuclidianCornerTool tool(1, 2.0);
  const KROEuclidianParallelTool parallel(1, g.f->CreateConstantLaw(1.0), g.f->CreateLinearLaw());
  KROPCurve* segment = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), floor);
  const int before = g.f->GetNbObjects();
  const KROMathPoint o(0, 0, 0);
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { delete CreateConnect(g.f, o, floor, 1, &parallel); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateConnect(g.f, o, floor, 1, nullptr); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateConnect(g.f, segment, 1, floor, 1, &tool); }, "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateConnect(g.f, o, floor, 0, &tool); }, "KROGeoOpInError:GeoOpInOrientation"},
      {[&] { delete CreateConnect(g.f, KROMathPoint(std::nan(""), 0, 0), floor, 1, &tool); },
       "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateConnect(g.f, o, foreign, 1, &tool); }, "KROGeoOpInError:GeoObInForeign"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
  // A point farther from the surface than the radius: no circle.
  std::unique_ptr<KROConnect> far(CreateConnect(g.f, KROMathPoint(0, 0, 3), floor, 1, &tool));
  EXPECT_EQ(far->GetNumberOfSolutions(), 0);
}

}  // namespace
