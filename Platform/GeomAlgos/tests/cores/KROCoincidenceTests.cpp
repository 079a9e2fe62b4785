// The coincidence tester: common ranges of curves and of a curve with a
// surface, against exact constructions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROTorus.h"
#include "KROCoincidence.h"

using namespace kro_platform;

namespace {

const double kPi = 3.14159265358979323846;

class Coincidence : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The quarter of the circle of radius r about z from angle 0 to pi/2, as
  // an exact rational quadratic B-spline over [0, 1].
  KRONurbsCurve* QuarterArc(double r, double dz = 0.0) {
    KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
    std::vector<KROMathPoint> poles = {{r, 0.0, dz}, {r, r, dz}, {0.0, r, dz}};
    std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
    return f->CreateNurbsCurve(k, poles, &w);
  }
  KROGeoFactory* f = nullptr;
};

}  // namespace

TEST_F(Coincidence, SplineCopyOfAnArcLiesOnTheCircle) {
  const double r = 5.0;
  KROCircle* circle = f->CreateCircle(r, KROMathPlane(), 0.0, 2.0 * kPi);
  KRONurbsCurve* arc = QuarterArc(r);
  KROCoincidenceCrvCrv t(arc, KROCrvLimits(), circle, KROCrvLimits(), 1.0e-9);
  t.Run();
  ASSERT_EQ(t.GetNbRanges(), 1);
  const KROCoincidenceRange& g = t.GetRange(0);
  EXPECT_FALSE(t.IsAnalytic());
  EXPECT_NEAR(g.a0, 0.0, 1.0e-9);
  EXPECT_NEAR(g.a1, 1.0, 1.0e-9);
  EXPECT_NEAR(g.b0, 0.0, 1.0e-9);
  EXPECT_NEAR(g.b1, r * kPi / 2.0, 1.0e-9);
  EXPECT_EQ(g.orientation, 1);
  EXPECT_LT(g.maxGap, 1.0e-12);
  // Correspondence: the rational quadratic passes 45 degrees at 1/2, and
  // angle(s) = 2 atan(sqrt(2) s / (2 - (2 - sqrt(2)) s)) ... checked through the points.
  for (double a : {0.1, 0.5, 0.77}) {
    double b = t.MapParam(0, a);
    KROMathPoint pa, pb;
    arc->Evaluate(a, &pa);
    circle->Evaluate(b, &pb);
    EXPECT_LT(pa.DistanceTo(pb), 1.0e-12) << a;
  }
  EXPECT_NEAR(t.MapParam(0, 0.5), r * kPi / 4.0, 1.0e-12);

  // The other way round: the circle lies on the arc over the quarter only,
  // the range ends exact where the circle leaves the arc's range.
  KROCoincidenceCrvCrv u(circle, KROCrvLimits(), arc, KROCrvLimits(), 0.001);
  u.Run();
  ASSERT_EQ(u.GetNbRanges(), 1);
  EXPECT_NEAR(u.GetRange(0).a0, 0.0, 1.0e-9);
  EXPECT_NEAR(u.GetRange(0).a1, r * kPi / 2.0, 1.0e-9);
}

TEST_F(Coincidence, OffsetCopyIsNotCoincident) {
  const double r = 5.0;
  KROCircle* circle = f->CreateCircle(r, KROMathPlane(), 0.0, 2.0 * kPi);
  KRONurbsCurve* lifted = QuarterArc(r, 2.0 * 0.001);  // twice the resolution above
  KROCoincidenceCrvCrv t(lifted, KROCrvLimits(), circle, KROCrvLimits(), 0.0);
  t.Run();
  EXPECT_EQ(t.GetNbRanges(), 0);
  // Within a looser tolerance it is.
  KROCoincidenceCrvCrv loose(lifted, KROCrvLimits(), circle, KROCrvLimits(), 3.0e-3);
  loose.Run();
  EXPECT_EQ(loose.GetNbRanges(), 1);
}

TEST_F(Coincidence, OverlappingSegmentsOnOneLine) {
  struct Case {
    KROMathPoint b0, b1;   // second segment
    int ranges;
    double a0, a1;         // common range on the first
    int orientation;
  } cases[] = {
      {{4.0, 0.0, 0.0}, {15.0, 0.0, 0.0}, 1, 4.0, 10.0, 1},
      {{15.0, 0.0, 0.0}, {4.0, 0.0, 0.0}, 1, 4.0, 10.0, -1},
      {{-3.0, 0.0, 0.0}, {2.5, 0.0, 0.0}, 1, 0.0, 2.5, 1},
      {{12.0, 0.0, 0.0}, {15.0, 0.0, 0.0}, 0, 0, 0, 0},      // same line, apart
      {{4.0, 0.002, 0.0}, {15.0, 0.002, 0.0}, 0, 0, 0, 0},   // parallel at twice the resolution
      {{4.0, 0.0005, 0.0}, {15.0, 0.0005, 0.0}, 1, 4.0, 10.0, 1},  // within the resolution
  };
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  for (const Case& c : cases) {
    KROLine* b = f->CreateLine(c.b0, c.b1);
    KROCoincidenceCrvCrv t(a, KROCrvLimits(), b, KROCrvLimits(), 0.0);
    t.Run();
    EXPECT_TRUE(t.IsAnalytic());
    ASSERT_EQ(t.GetNbRanges(), c.ranges);
    if (!c.ranges) continue;
    const KROCoincidenceRange& g = t.GetRange(0);
    EXPECT_NEAR(g.a0, c.a0, 1.0e-12);
    EXPECT_NEAR(g.a1, c.a1, 1.0e-12);
    EXPECT_EQ(g.orientation, c.orientation);
    // The matching parameters give the same points.
    EXPECT_LT(a->EvalPoint(g.a0).DistanceTo(b->EvalPoint(g.b0)), 0.001);
    EXPECT_LT(a->EvalPoint(g.a1).DistanceTo(b->EvalPoint(g.b1)), 0.001);
  }
}

TEST_F(Coincidence, CirclesSameAndReversed) {
  KROMathAxis axis;  // world frame
  KROCircle* a = f->CreateCircle(axis, 3.0, 0.0, kPi);  // upper half, counter-clockwise
  // The same circle about -z, whole: parameters run the other way.
  KROMathAxis down(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, -1, 0),
                   KROMathDirection(0, 0, -1));
  KROCircle* b = f->CreateCircle(down, 3.0, 0.0, 2.0 * kPi);
  KROCoincidenceCrvCrv t(a, KROCrvLimits(), b, KROCrvLimits(), 0.0);
  t.Run();
  EXPECT_TRUE(t.IsAnalytic());
  ASSERT_GE(t.GetNbRanges(), 1);
  double total = 0.0;
  for (int i = 0; i < t.GetNbRanges(); ++i) {
    const KROCoincidenceRange& g = t.GetRange(i);
    EXPECT_EQ(g.orientation, -1);
    total += g.a1 - g.a0;
    EXPECT_LT(a->EvalPoint(g.a0).DistanceTo(b->EvalPoint(g.b0)), 1.0e-12);
    EXPECT_LT(a->EvalPoint(g.a1).DistanceTo(b->EvalPoint(g.b1)), 1.0e-12);
  }
  EXPECT_NEAR(total, 3.0 * kPi, 1.0e-12);
  // A smaller concentric circle is not coincident.
  KROCircle* c = f->CreateCircle(axis, 2.99, 0.0, 2.0 * kPi);
  KROCoincidenceCrvCrv n(a, KROCrvLimits(), c, KROCrvLimits(), 0.0);
  n.Run();
  EXPECT_EQ(n.GetNbRanges(), 0);
}

TEST_F(Coincidence, CurvesOnSurfaces) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROLine* inPlane = f->CreateLine(KROMathPoint(-3, 1, 0), KROMathPoint(3, 1, 0));
  KROLine* onCyl = f->CreateLine(KROMathPoint(5, 0, -4), KROMathPoint(5, 0, 4));
  KROCircle* latitude = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 3)), 4.0, 0.0, 2.0 * kPi);
  KROLine* across = f->CreateLine(KROMathPoint(0, 0, -1), KROMathPoint(0, 0, 1));
  struct Case {
    KROCurve* c;
    KROSurface* s;
    int ranges;
    double length;
  } cases[] = {
      {inPlane, plane, 1, 6.0},  {onCyl, cyl, 1, 8.0},        {latitude, sphere, 1, 8.0 * kPi},
      {latitude, cyl, 0, 0.0},   {across, plane, 0, 0.0},      {onCyl, plane, 0, 0.0},
  };
  for (const Case& k : cases) {
    KROCoincidenceCrvSur t(k.c, KROCrvLimits(), k.s, KROSurLimits(), 0.0);
    t.Run();
    ASSERT_EQ(t.GetNbRanges(), k.ranges) << (&k - cases);
    if (!k.ranges) continue;
    EXPECT_NEAR(t.GetRange(0).a1 - t.GetRange(0).a0, k.length, 1.0e-9);
    EXPECT_LT(t.GetRange(0).maxGap, 1.0e-9);
    KROMathPoint p0 = k.c->EvalPoint(t.GetRange(0).a0);
    EXPECT_LT(p0.DistanceTo(k.s->EvalPoint(t.GetRange(0).u0, t.GetRange(0).v0)), 1.0e-9);
  }
  // A box cuts the line lying in the plane at u = 1 exactly.
  KROCoincidenceCrvSur boxed(inPlane, KROCrvLimits(), plane, KROSurLimits(-10.0, 1.0, -10.0, 10.0), 0.0);
  boxed.Run();
  ASSERT_EQ(boxed.GetNbRanges(), 1);
  EXPECT_NEAR(inPlane->EvalPoint(boxed.GetRange(0).a1).GetX(), 1.0, 1.0e-9);
}

// Pcurves running along lines and circles (a meridian and the equator of a
// sphere, a line and a circle of a plane, a section of a cylinder) against
// surfaces and against each other: the same ranges as the lines and circles
// they run along, decided apart in closed form where they cannot share a
// stretch.
TEST_F(Coincidence, PCurvesAlongLinesAndCircles) {
  const double r = 5.0;
  KROSphere* sphere = f->CreateSphere(KROMathAxis(), r, 0.0, 2.0 * kPi, -kPi / 2.0, kPi / 2.0);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROPlane* xy = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* xz = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROPlane* shifted = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  // The meridian at longitude 0 (in the plane y = 0), the half equator,
  // a circle of radius 5 about the origin in the plane z = 0, a segment of
  // the plane z = 0 through the sphere, a section of the cylinder at z = 0.
  KROPLine* meridian = f->CreatePLine(KROSurParam(0, -kPi / 2.0 * r), KROSurParam(0, kPi / 2.0 * r), sphere);
  KROPLine* equator = f->CreatePLine(KROSurParam(0, 0), KROSurParam(kPi * r, 0), sphere);
  KROPCircle* flatCircle = f->CreatePCircle(r, KROSurParam(0, 0), 0.0, kPi, xy);
  KROPLine* chord = f->CreatePLine(KROSurParam(-8, 1), KROSurParam(8, 1), xy);
  KROPLine* section = f->CreatePLine(KROSurParam(0, 0), KROSurParam(kPi * r, 0), cyl);
  struct Case {
    const char* name;
    KROCurve* c;
    KROSurface* s;
    int ranges;
    double length;
    bool decidedApart;
  } cases[] = {
      {"meridian on its plane", meridian, xz, 1, kPi * r, false},
      {"meridian across the equator's plane", meridian, xy, 0, 0.0, true},
      {"equator on its plane", equator, xy, 1, kPi * r, false},
      {"equator off a parallel plane", equator, shifted, 0, 0.0, true},
      {"equator on the cylinder", equator, cyl, 1, kPi * r, false},
      {"plane's circle on the sphere", flatCircle, sphere, 1, kPi * r, false},
      {"plane's line through the sphere", chord, sphere, 0, 0.0, true},
      {"plane's line across the cylinder", chord, cyl, 0, 0.0, true},
      {"section on the sphere", section, sphere, 1, kPi * r, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROCoincidenceCrvSur t(k.c, KROCrvLimits(), k.s, KROSurLimits(), 0.0);
    t.Run();
    ASSERT_EQ(t.GetNbRanges(), k.ranges);
    if (k.decidedApart) {
      EXPECT_TRUE(t.IsAnalytic());
    }
    if (!k.ranges) continue;
    // The parameters of these pcurves are lengths: the whole half turn.
    const KROCoincidenceSurRange& g = t.GetRange(0);
    EXPECT_NEAR(g.a1 - g.a0, k.length, 1.0e-9);
    EXPECT_LT(g.maxGap, 1.0e-9);
  }
  // Against each other: the half equator of the sphere and of the cylinder
  // are one arc; the meridian and the plane's circle share no stretch (two
  // points only), nor do the equator and the chord.
  struct Pair {
    const char* name;
    KROCurve* a;
    KROCurve* b;
    int ranges;
  } pairs[] = {
      {"equator and section", equator, section, 1},
      {"meridian and plane's circle", meridian, flatCircle, 0},
      {"two parallel chords", chord, f->CreatePLine(KROSurParam(-8, 2), KROSurParam(8, 2), xy), 0},
  };
  for (const Pair& k : pairs) {
    SCOPED_TRACE(k.name);
    KROCoincidenceCrvCrv t(k.a, KROCrvLimits(), k.b, KROCrvLimits(), 0.0);
    t.Run();
    EXPECT_EQ(t.GetNbRanges(), k.ranges);
  }
}

// A segment and a circle share no stretch unless the segment runs along
// the circle's tangent: crossings at a steep angle (in the circle's plane or
// through it) and misses are decided in closed form, near-tangent lines are
// left to the subdivision. The circle is the 3D circle of radius 5 about z
// or the tube circle of a torus (R 6, tube 2) at angle 0, a parameter line.
TEST_F(Coincidence, SegmentAgainstCircle) {
  KROCircle* circle = f->CreateCircle(KROMathAxis(), 5.0, 0.0, 2.0 * kPi);
  KROTorus* torus = f->CreateTorus(KROMathAxis(), 6.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
  KROPLine* tube = f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 4.0 * kPi), torus);
  auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
    return f->CreateLine(KROMathPoint(x0, y0, z0), KROMathPoint(x1, y1, z1));
  };
  struct Case {
    const char* name;
    KROCurve* a;
    KROCurve* b;
    bool decided;
  } cases[] = {
      {"chord across the circle", line(-8, 1, 0, 8, 1, 0), circle, true},
      {"chord near the rim", line(-8, 4, 0, 8, 4, 0), circle, true},
      {"segment through the circle's plane", line(3, 0, -2, 3, 0, 2), circle, true},
      {"slanted segment through the rim", line(5, 0, -1, 5, 0.8, 1), circle, true},
      {"segment missing the circle", line(-8, 6, 0, 8, 6, 0), circle, true},
      {"tangent segment", line(-8, 5, 0, 8, 5, 0), circle, false},
      {"segment across the tube", line(6.5, 0, -5, 6.5, 0, 5), tube, true},
  };
  for (const Case& k : cases) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (swapped ? ", swapped" : ""));
      KROCoincidenceCrvCrv t(swapped ? k.b : k.a, KROCrvLimits(), swapped ? k.a : k.b, KROCrvLimits(), 0.0);
      t.Run();
      EXPECT_EQ(t.IsAnalytic(), k.decided);
      if (k.decided) {
        EXPECT_EQ(t.GetNbRanges(), 0);
      }
    }
  }
  // The chord y = 1 still meets the circle at x = +-sqrt(24).
  std::unique_ptr<KROIntersectionCrvCrv> op(CreateIntersection(f, cases[0].a, circle));
  ASSERT_EQ(op->GetNumberOfPoints(), 2);
  EXPECT_EQ(op->GetNumberOfCurves(), 0);
  double xs[2];
  op->BeginningPoint();
  for (double& x : xs) {
    op->NextPoint();
    x = op->GetPointPosition().GetX();
    EXPECT_NEAR(op->GetPointPosition().GetY(), 1.0, 1.0e-9);
  }
  EXPECT_NEAR(std::fabs(xs[0]), std::sqrt(24.0), 1.0e-9);
  EXPECT_NEAR(xs[0] + xs[1], 0.0, 1.0e-9);
}

// Lines and circles against a torus (R 6, tube 2, about z): a line never
// lies on it and a circle clearly off it somewhere shares nothing; its top
// circle (a parallel) and a tube circle (a meridian) lie on it whole: all
// decided in closed form.
TEST_F(Coincidence, LinesAndCirclesAgainstATorus) {
  KROTorus* torus = f->CreateTorus(KROMathAxis(), 6.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
  const KROMathAxis meridianPlane(KROMathPoint(6, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 0, 1),
                                  KROMathDirection(0, -1, 0));
  struct Case {
    const char* name;
    KROCurve* c;
    int ranges;
    bool decided;
  } cases[] = {
      {"line across the tube", f->CreateLine(KROMathPoint(8, -3, 0), KROMathPoint(8, 3, 0)), 0, true},
      {"circle through the tube", f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), 7.0, 0.0, 2.0 * kPi), 0, true},
      {"top circle", f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 2)), 6.0, 0.0, 2.0 * kPi), 1, true},
      {"tube circle", f->CreateCircle(meridianPlane, 2.0, 0.0, 2.0 * kPi), 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROCoincidenceCrvSur t(k.c, KROCrvLimits(), torus, KROSurLimits(), 0.0);
    t.Run();
    EXPECT_EQ(t.IsAnalytic(), k.decided);
    EXPECT_EQ(t.GetNbRanges(), k.ranges);
  }
}

// Lines and circles lying on a plane, clipped by the plane's box: each
// stretch ends on a side of the box (or at the curve's end) and its middle
// lies inside, whatever the plane's parameterisation. The circle of radius
// 5 about z against the strip |u| <= 3 keeps two arcs of pi - 2 acos(3/5)
// each, as it does on the plane whose axes are turned by 45 degrees.
TEST_F(Coincidence, ConicsOnAPlaneClippedByItsBox) {
  KROCircle* circle = f->CreateCircle(KROMathAxis(), 5.0, 0.0, 2.0 * kPi);
  KROCircle* arc = f->CreateCircle(KROMathAxis(), 5.0, 0.25 * kPi, 1.25 * kPi);
  KROLine* slanted = f->CreateLine(KROMathPoint(-8, -4, 0), KROMathPoint(8, 4, 0));
  KROPlane* xy = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* turned = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 1, 0), KROMathVector(-1, 1, 0));
  const KROSurLimits strip(-3.0, 3.0, -10.0, 10.0);
  const double kept = kPi - 2.0 * std::acos(0.6);
  struct Case {
    const char* name;
    KROCurve* c;
    KROPlane* s;
    KROSurLimits box;
    int ranges;
    double angle;  // the angle each arc spans (0 for the segment)
  } cases[] = {
      {"circle in the strip", circle, xy, strip, 2, kept},
      {"half circle from 45 degrees", arc, xy, strip, 1, kept},
      {"circle in the turned strip", circle, turned, strip, 2, kept},
      {"segment across the square", slanted, xy, KROSurLimits(-2.0, 2.0, -2.0, 2.0), 1, 0.0},
      {"segment beside the square", slanted, xy, KROSurLimits(-2.0, 2.0, 3.0, 5.0), 0, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROCoincidenceCrvSur t(k.c, KROCrvLimits(), k.s, k.box, 0.0);
    t.Run();
    ASSERT_EQ(t.GetNbRanges(), k.ranges);
    KROCrvLimits whole;
    k.c->GetLimits(whole);
    for (int i = 0; i < t.GetNbRanges(); ++i) {
      const KROCoincidenceSurRange& r = t.GetRange(i);
      EXPECT_LT(r.maxGap, 1.0e-9);
      for (double a : {r.a0, r.a1}) {
        // The parameters of the plane at this end.
        KROSurParam uv;
        ASSERT_TRUE(k.s->GetParamOfPoint(k.c->EvalPoint(a), uv));
        const bool atEnd = std::fabs(a - whole.GetLowValue()) <= 1.0e-9 || std::fabs(a - whole.GetHighValue()) <= 1.0e-9;
        const bool onSide = std::fabs(std::fabs(uv.GetU()) - k.box.GetUMax()) <= 1.0e-9 ||
                            std::fabs(uv.GetV() - k.box.GetVMin()) <= 1.0e-9 ||
                            std::fabs(uv.GetV() - k.box.GetVMax()) <= 1.0e-9;
        EXPECT_TRUE(atEnd || onSide) << a;
      }
      KROSurParam mid;
      ASSERT_TRUE(k.s->GetParamOfPoint(k.c->EvalPoint(0.5 * (r.a0 + r.a1)), mid));
      EXPECT_LT(std::fabs(mid.GetU()), k.box.GetUMax());
      EXPECT_TRUE(mid.GetV() > k.box.GetVMin() && mid.GetV() < k.box.GetVMax());
      if (k.angle > 0.0) {
        const KROMathVector e0 = k.c->EvalPoint(r.a0) - KROMathPoint(0, 0, 0);
        const KROMathVector e1 = k.c->EvalPoint(r.a1) - KROMathPoint(0, 0, 0);
        EXPECT_NEAR(std::acos((e0 * e1) / 25.0), k.angle, 1.0e-9);
      }
    }
  }
}

// A common stretch of 1/300 of a spline polyline (a segment lying on its
// first leg, between any two of 64 even samples) is found in both orders,
// its ends exact; a spline lying on a surface along such a stretch only is
// found there too.
TEST_F(Coincidence, StretchFarShorterThanTheCurveIsFound) {
  KRONurbsCurve* poly = f->CreateNurbsCurve(KROKnotVector(1, 0, {0.0, 100.0, 150.0}, {2, 1, 2}),
                                            {KROMathPoint(0, 0, 0), KROMathPoint(100, 0, 0), KROMathPoint(100, 50, 0)});
  KROLine* piece = f->CreateLine(KROMathPoint(40.1, 0, 0), KROMathPoint(40.6, 0, 0));
  KROCoincidenceCrvCrv t(poly, KROCrvLimits(), piece, KROCrvLimits(), 0.0);
  t.Run();
  ASSERT_EQ(t.GetNbRanges(), 1);
  EXPECT_NEAR(poly->EvalPoint(t.GetRange(0).a0).GetX(), 40.1, 1.0e-9);
  EXPECT_NEAR(poly->EvalPoint(t.GetRange(0).a1).GetX(), 40.6, 1.0e-9);
  KROCoincidenceCrvCrv back(piece, KROCrvLimits(), poly, KROCrvLimits(), 0.0);
  back.Run();
  ASSERT_EQ(back.GetNbRanges(), 1);
  EXPECT_NEAR(back.GetRange(0).a1 - back.GetRange(0).a0, 0.5, 1.0e-9);
  // The polyline against a plane it touches along [40.1, 40.6] only: a
  // plane would hold the first leg whole, so a narrow strip stands in,
  // the bottom of a degree-1 spline surface folded up on both sides.
  KROMathPoint pts[4][2] = {{{0, -1, 5}, {0, 1, 5}},
                            {{40.1, -1, 0}, {40.1, 1, 0}},
                            {{40.6, -1, 0}, {40.6, 1, 0}},
                            {{150, -1, 5}, {150, 1, 5}}};
  std::vector<KROMathPoint> poles;
  for (auto& row : pts) poles.insert(poles.end(), row, row + 2);
  KROSurface* trough = f->CreateNurbsSurface(KROKnotVector(1, 0, {0.0, 40.1, 40.6, 150.0}, {2, 1, 1, 2}),
                                             KROKnotVector(1, 0, {-1.0, 1.0}, {2, 2}), poles);
  KROCoincidenceCrvSur s(poly, KROCrvLimits(), trough, KROSurLimits(), 0.0);
  s.Run();
  ASSERT_EQ(s.GetNbRanges(), 1);
  // The range reaches where the leg leaves the folds by the resolution.
  EXPECT_NEAR(poly->EvalPoint(s.GetRange(0).a0).GetX(), 40.1 - 0.001 / std::sin(std::atan(5.0 / 40.1)), 1.0e-7);
  EXPECT_NEAR(poly->EvalPoint(s.GetRange(0).a1).GetX(), 40.6 + 0.001 / std::sin(std::atan(5.0 / 109.4)), 1.0e-7);
}

// Lines and circles lying on a cylinder, cone or sphere along an iso (a
// parallel, a generatrix, a meridian), in a turned frame, clipped by the
// surface's box in closed form: the stretches in the box, by their count
// and length, each end's parameters on the surface at the curve's point.
// The box across the cylinder's seam keeps the circle's two ends.
TEST_F(Coincidence, IsosOfCurvedSurfacesClippedByTheirBox) {
  const KROMathVector e1(0.6, 0.8, 0), e2(-0.48, 0.36, 0.8), e3(0.64, -0.48, 0.6);
  const KROMathPoint o(1, -2, 3);
  const auto at = [&](double x, double y, double z) { return o + e1 * x + e2 * y + e3 * z; };
  const auto frame = [&](const KROMathPoint& origin, const KROMathVector& a, const KROMathVector& b) {
    return KROMathAxis(origin, KROMathDirection(a), KROMathDirection(b), KROMathDirection(a ^ b));
  };
  const double r = 3.0, r0 = 4.0, alpha = std::atan(0.25), sa = std::sin(alpha), ca = std::cos(alpha);
  KROCylinder* cylinder = f->CreateCylinder(frame(o, e1, e2), r, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROCone* cone = f->CreateCone(frame(o, e1, e2), r0, 0.5 * kPi - alpha, 0.0, 2.0 * kPi, -2.0, 12.0);
  KROSphere* sphere = f->CreateSphere(frame(o, e1, e2), 5.0);
  KROCircle* parallel = f->CreateCircle(frame(at(0, 0, 2), e1, e2), r, 0.0, 2.0 * kPi);
  KROCircle* offAxis = f->CreateCircle(frame(at(0.1, 0, 2), e1, e2), r, 0.0, 2.0 * kPi);
  // The cone's generatrix at angle 0.7 from slant 1 to 9, its parallel at
  // slant 3, the sphere's meridian of longitude 0 between latitudes -1.2
  // and 1.2.
  const auto onCone = [&](double angle, double slant) {
    const double rho = r0 + slant * sa;
    return at(rho * std::cos(angle), rho * std::sin(angle), slant * ca);
  };
  KROLine* generatrix = f->CreateLine(onCone(0.7, 1.0), onCone(0.7, 9.0));
  KROCircle* coneParallel = f->CreateCircle(frame(at(0, 0, 3 * ca), e1, e2), r0 + 3 * sa, 0.0, 2.0 * kPi);
  KROCircle* meridian = f->CreateCircle(frame(o, e1, e3), 5.0, -1.2, 1.2);
  struct Case {
    const char* name;
    KROCurve* c;
    KROSurface* s;
    KROSurLimits box;
    int ranges;
    double length;  // of all the stretches
  } cases[] = {
      {"cylinder parallel, box across the seam", parallel, cylinder, KROSurLimits(-r, r, -10.0, 10.0), 2, 2.0 * r},
      {"cylinder parallel, box inside", parallel, cylinder, KROSurLimits(r, 2.5 * r, -10.0, 10.0), 1, 1.5 * r},
      {"cylinder parallel, box below", parallel, cylinder, KROSurLimits(0.0, 2.0 * kPi * r, -10.0, 1.0), 0, 0.0},
      {"circle off the cylinder's axis", offAxis, cylinder, KROSurLimits(0.0, 2.0 * kPi * r, -10.0, 10.0), 0, 0.0},
      {"cone generatrix", generatrix, cone, KROSurLimits(0.0, 2.0 * kPi * r0, 2.0, 5.0), 1, 3.0},
      {"cone parallel, half", coneParallel, cone, KROSurLimits(0.0, kPi * r0, -2.0, 12.0), 1, kPi * (r0 + 3 * sa)},
      {"sphere meridian", meridian, sphere, KROSurLimits(-1.0, 1.0, -2.5, 2.5), 1, 5.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROCoincidenceCrvSur t(k.c, KROCrvLimits(), k.s, k.box, 0.0);
    t.Run();
    ASSERT_EQ(t.GetNbRanges(), k.ranges);
    double length = 0.0;
    for (int i = 0; i < t.GetNbRanges(); ++i) {
      const KROCoincidenceSurRange& g = t.GetRange(i);
      EXPECT_LT(g.maxGap, 1.0e-9);
      EXPECT_LT(k.s->EvalPoint(g.u0, g.v0).DistanceTo(k.c->EvalPoint(g.a0)), 1.0e-9);
      EXPECT_LT(k.s->EvalPoint(g.u1, g.v1).DistanceTo(k.c->EvalPoint(g.a1)), 1.0e-9);
      EXPECT_GE(g.u0, k.box.GetUMin() - 1.0e-9);
      EXPECT_LE(g.u0, k.box.GetUMax() + 1.0e-9);
      EXPECT_GE(g.v0, k.box.GetVMin() - 1.0e-9);
      EXPECT_LE(g.v0, k.box.GetVMax() + 1.0e-9);
      // Lines and circles run by their length.
      length += std::fabs(g.a1 - g.a0);
    }
    EXPECT_NEAR(length, k.length, 1.0e-9);
  }
}

// A bicubic patch over the rectangle l x w, its inner poles raised (its
// border rows of poles in line), and lines along its border: each lies on
// the patch over the part of the border the box holds, one range by the
// border's length, placed on the axes or turned about (1, 2, 3) by 0.7 and
// moved. Turned, the border poles stray from the line by rounding to either
// side of the patch's border, and the line was cut into slivers there.
TEST_F(Coincidence, LinesAlongThePatchBorderOneRangeEach) {
  const double l = 8.0, w = 6.0, h = 4.0, bulge = 2.0;
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "on the axes");
    const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
    const auto turn = [&](const KROMathVector& v) {
      if (!turned) return v;
      return v * std::cos(0.7) + (k ^ v) * std::sin(0.7) + k * ((k * v) * (1.0 - std::cos(0.7)));
    };
    const KROMathPoint o = turned ? KROMathPoint(3, -2, 5) : KROMathPoint(0, 0, 0);
    const KROMathVector u = turn(KROMathVector(l, 0, 0)), v = turn(KROMathVector(0, w, 0)),
                        up = turn(KROMathVector(0, 0, h));
    std::vector<KROMathPoint> poles;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
        poles.push_back(o + up * (inner ? (h + bulge) / h : 1.0) + u * (i / 3.0) + v * (j / 3.0));
      }
    const KROKnotVector bezier = KROKnotVector::Uniform(3, 1);
    KROSurface* patch = f->CreateNurbsSurface(bezier, bezier, poles);
    const auto at = [&](double s, double t) { return o + up + u * s + v * t; };
    struct Case {
      const char* name;
      KROCurve* c;
      KROSurLimits box;
      double length;
    } cases[] = {
        {"t = 1, whole", f->CreateLine(at(0, 1), at(1, 1)), KROSurLimits(0.0, 1.0, 0.0, 1.0), l},
        {"t = 1, box from s = 0.625", f->CreateLine(at(0, 1), at(1, 1)), KROSurLimits(0.625, 1.0, 0.0, 1.0),
         0.375 * l},
        {"s = 1, box from s = 0.625", f->CreateLine(at(1, 1), at(1, 0)), KROSurLimits(0.625, 1.0, 0.0, 1.0), w},
        {"t = 0 reaching a quarter beyond both corners", f->CreateLine(at(-0.25, 0), at(1.25, 0)),
         KROSurLimits(0.0, 1.0, 0.0, 1.0), l},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      KROCoincidenceCrvSur t(c.c, KROCrvLimits(), patch, c.box, 0.0);
      t.Run();
      ASSERT_EQ(t.GetNbRanges(), 1);
      const KROCoincidenceSurRange& g = t.GetRange(0);
      EXPECT_LT(g.maxGap, 1.0e-9);
      EXPECT_NEAR(std::fabs(g.a1 - g.a0), c.length, 1.0e-7);
    }
  }
}

// Pcurves along one circle or one line of two surface objects of one
// turned cylinder or cone (as the faces of two solids on one surface give
// them): their common stretches in closed form, each range's ends the same
// point on both curves, the sense read from both. The arcs on the cylinder
// pass its seam on the second object.
TEST_F(Coincidence, PCurvesAlongOneConicOfTwoSurfaces) {
  const KROMathVector e1(0.6, 0.8, 0), e2(-0.48, 0.36, 0.8), e3(0.64, -0.48, 0.6);
  const KROMathAxis axis(KROMathPoint(1, -2, 3), KROMathDirection(e1), KROMathDirection(e2), KROMathDirection(e3));
  const KROMathAxis half(KROMathPoint(1, -2, 3), KROMathDirection(e1 * -1.0), KROMathDirection(e2 * -1.0),
                         KROMathDirection(e3));
  const double r = 3.0, alpha = std::atan(0.25);
  KROCylinder* c1 = f->CreateCylinder(axis, r, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROCylinder* c2 = f->CreateCylinder(half, r, -10.0, 10.0, 0.0, 2.0 * kPi);  // angle 0 at the first's pi
  KROCone* k1 = f->CreateCone(axis, 4.0, 0.5 * kPi - alpha, 0.0, 2.0 * kPi, -2.0, 12.0);
  KROCone* k2 = f->CreateCone(axis, 4.0, 0.5 * kPi - alpha, 0.0, 2.0 * kPi, -2.0, 12.0);
  // Arcs at height 2 between angles (of their own surface object); the
  // second object's angle a is the first's a + pi.
  auto arc = [&](KROSurface* s, double a0, double a1) {
    return f->CreatePLine(KROSurParam(a0 * r, 2.0), KROSurParam(a1 * r, 2.0), s);
  };
  auto gen = [&](KROSurface* s, double angle, double v0, double v1) {
    return f->CreatePLine(KROSurParam(angle * 4.0, v0), KROSurParam(angle * 4.0, v1), s);
  };
  struct Pair {
    const char* name;
    KROCurve* a;
    KROCurve* b;
    int ranges;
    double length;  // shared, in space
    int orientation;
  } pairs[] = {
      {"arcs of one object", arc(c1, 0.5, 2.5), arc(c1, 1.5, 3.5), 1, 1.0 * r, 1},
      {"arc against a reversed arc", arc(c1, 0.5, 2.5), arc(c1, 3.0, 1.0), 1, 1.5 * r, -1},
      {"arc across the other's seam", arc(c1, kPi - 0.5, kPi + 1.5), arc(c2, -1.0, 0.5), 1, 1.0 * r, 1},
      {"arcs apart", arc(c1, 0.5, 2.5), arc(c2, 2.0, 3.0), 0, 0.0, 0},
      {"generatrices of two cones", gen(k1, 0.7, 1.0, 6.0), gen(k2, 0.7, 8.0, 3.0), 1, 3.0, -1},
  };
  for (const Pair& k : pairs) {
    SCOPED_TRACE(k.name);
    KROCoincidenceCrvCrv t(k.a, KROCrvLimits(), k.b, KROCrvLimits(), 0.0);
    t.Run();
    ASSERT_EQ(t.GetNbRanges(), k.ranges);
    if (!k.ranges) continue;
    const KROCoincidenceRange& g = t.GetRange(0);
    EXPECT_TRUE(t.IsAnalytic());
    EXPECT_EQ(g.orientation, k.orientation);
    EXPECT_LT(k.a->EvalPoint(g.a0).DistanceTo(k.b->EvalPoint(g.b0)), 1.0e-9);
    EXPECT_LT(k.a->EvalPoint(g.a1).DistanceTo(k.b->EvalPoint(g.b1)), 1.0e-9);
    // The pcurves' parameters are lengths in the parameter plane, lengths
    // in space on these isos.
    EXPECT_NEAR(g.a1 - g.a0, k.length, 1.0e-9);
  }
}
