// Corners through the operator, against closed forms: the circle of a
// radius tangent to two lines at 60 degrees (the circle, its short and long
// arcs, the trimmed wire), to a point and a segment, to a circle and a
// generator of a cylinder; the refusals and the modes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROError.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROFace.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"
#include "KROHybAssembly.h"
#include "KROHybOperator.h"
#include "KROParallelRibbon.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCorner.h"
#include "KROVertex.h"
#include "KROVertexOperator.h"
#include "KROWire.h"
#include "KROWireOperator.h"

using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

constexpr double kPointTol = 0.001;
constexpr double kLengthTol = 1e-5;
// A tangent-continuous joint: the arc is the connect solver's track, within
// a tenth of the resolution of the circle, so its end tangent is within
// the resolution over the radius (2) of the exact one.
constexpr double kG1Angle = 0.001 / 2.0;

KROBody* Segment(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) {
  KROLine* line = f->CreateLine(a, b);
  line->SetLimits(KROCrvLimits(0.0, a.DistanceTo(b)));
  KROCurve* curves[1] = {line};
  KROCrvLimits limits[1];
  line->GetLimits(limits[0]);
  const int16_t orientations[1] = {1};
  KROWireOperator op(f, 1, curves, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetResult();
}

KROBody* Point(KROGeoFactory* f, const KROMathPoint& p) {
  KROVertexOperator op(f, f->CreateCartesianPoint(p));
  op.Run();
  return op.GetResult();
}

KROBody* Floor(KROGeoFactory* f) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                      KROMathBox(KROMathPoint(-20, -20, -1), KROMathPoint(30, 30, 1)));
}

double Length(KROBody* body) {
  double total = 0.0;
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    total += std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(a, b));
  }
  return total;
}

template <class Check>
void ForEachSample(KROBody* body, Check check) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (int k = 0; k <= 20; ++k)
      check(e->GetCurve()->EvalPoint(a.GetParam() + (b.GetParam() - a.GetParam()) * k / 20.0));
  }
}

struct Corner {
  std::unique_ptr<KROTopCorner> op;
  KROBody* first;
  KROBody* second;
};

// The 60 degree corner: lines (0,0)-(20,0) and (10, 17.3205081)-(0,0).
Corner SixtyDegrees(KROGeoFactory* f, KROBody* skin, int side1, int side2) {
  Corner c;
  c.first = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0));
  c.second = Segment(f, KROMathPoint(10, 10.0 * std::sqrt(3.0), 0), KROMathPoint(0, 0, 0));
  c.op.reset(CreateTopOpCorner(f, c.first, c.second, skin, 2.0, nullptr));
  c.op->SetOffsetOrientation(side1, side2, 1);
  c.op->Run();
  return c;
}

// The circle r = 2 tangent to both lines: centre (3.4641016, 2), the
// tangency points (3.4641016, 0) and (1.7320508, 3), the circle 4 pi.
TEST(TopCorner, SixtyDegreesCircle) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  Corner c = SixtyDegrees(f, skin, 1, 1);
  ASSERT_EQ(c.op->GetNumberOfCorners(), 1);
  ASSERT_TRUE(c.op->BeginningCorner());
  ASSERT_TRUE(c.op->NextCorner());
  KROMathPoint centre;
  double radius = 0.0;
  c.op->GetCenterRadius(centre, radius);
  EXPECT_NEAR(centre.DistanceTo(KROMathPoint(2.0 * std::sqrt(3.0), 2, 0)), 0.0, kPointTol);
  EXPECT_DOUBLE_EQ(radius, 2.0);
  short s1 = 0, s2 = 0, s3 = 0;
  c.op->GetCurOrients(s1, s2, s3);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(s3, 1);
  KROPLXJournalList journal;
  KROBody* circle = c.op->GetCorner(&journal);
  ASSERT_NE(circle, nullptr);
  // The corner's edges are made from nothing.
  EXPECT_NO_THROW(KROTopCheckJournal(&journal, circle).Check());
  EXPECT_TRUE(circle->GetDomain(1)->IsClosed());
  EXPECT_NEAR(Length(circle), 4.0 * KROPI, kLengthTol * 4.0 * KROPI);
  ForEachSample(circle, [&](const KROMathPoint& p) { EXPECT_NEAR(p.DistanceTo(centre), 2.0, kPointTol); });
  KROBody* all = c.op->GetResult();
  ASSERT_NE(all, nullptr);
  EXPECT_NEAR(Length(all), 4.0 * KROPI, kLengthTol * 4.0 * KROPI);
}

// The short arc r (pi - a) = 4.1887902 and the long one 8.3775804; the
// trimmed wire: the arc and the two lines beyond their tangency points,
// 2 (20 - 3.4641016) + 4 pi / 3, validated.
TEST(TopCorner, SixtyDegreesArcsAndTrimming) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  Corner c = SixtyDegrees(f, skin, 1, 1);
  ASSERT_EQ(c.op->GetNumberOfCorners(), 1);
  double x = 0.0, y = 0.0;
  EXPECT_EQ(c.op->SetCircleMode(KROCircleShortArc, x, y), 0);
  KROBody* shortArc = c.op->GetResult();
  ASSERT_NE(shortArc, nullptr);
  EXPECT_NEAR(Length(shortArc), 2.0 * KROPI / 3.0 * 2.0, kLengthTol * 5.0);
  // Its ends are the tangency points (3.4641016, 0) and (1.7320508, 3).
  {
    KROVertex *s = nullptr, *e = nullptr;
    static_cast<KROWire*>(shortArc->GetDomain(1))->GetExtremities(&s, &e);
    ASSERT_TRUE(s && e);
    const KROMathPoint t1(2.0 * std::sqrt(3.0), 0, 0), t2(std::sqrt(3.0), 3, 0);
    const KROMathPoint p = s->GetPoint()->GetMathPoint(), q = e->GetPoint()->GetMathPoint();
    EXPECT_NEAR(std::min(p.DistanceTo(t1) + q.DistanceTo(t2), p.DistanceTo(t2) + q.DistanceTo(t1)), 0.0, kPointTol);
  }
  EXPECT_EQ(c.op->SetCircleMode(KROCircleLongArc, x, y), 0);
  KROBody* longArc = c.op->GetResult();
  ASSERT_NE(longArc, nullptr);
  EXPECT_NEAR(Length(longArc), 8.0 * KROPI / 3.0, kLengthTol * 10.0);
  c.op->SetCircleMode(KROCircleShortArc, x, y);
  c.op->SetSupportTrimmingMode(1);
  KROBody* trimmed = c.op->GetResult();
  ASSERT_NE(trimmed, nullptr);
  ASSERT_EQ(trimmed->GetNbDomains(), 1);
  const double length = 2.0 * (20.0 - 2.0 * std::sqrt(3.0)) + 4.0 * KROPI / 3.0;
  EXPECT_NEAR(Length(trimmed), length, kLengthTol * length);
  EXPECT_EQ(SmoothValidation(f, trimmed, c.first, c.second), 0);
  // Tangent-continuous at every inner vertex.
  KROWire* w = static_cast<KROWire*>(trimmed->GetDomain(1));
  for (int32_t i = 1; i < w->GetNbCellUses(); ++i) {
    KROMathVector d[2];
    for (int k = 0; k < 2; ++k) {
      int16_t o = 1;
      KROEdge* e = static_cast<KROEdge*>(w->GetCell(i + k, &o));
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      KROMathPoint p;
      e->GetCurve()->Evaluate(((o == 1) == (k == 0) ? b : a).GetParam(), &p, &d[k]);
      if (o == -1) d[k] = -d[k];
    }
    const double angle = std::acos(std::min(1.0, d[0] * d[1] / (d[0].Norm() * d[1].Norm())));
    EXPECT_LT(angle, kG1Angle) << i;
  }
}

// Sides (+1, -1) at the 60 degree corner, and two parallel lines: the
// parallels do not meet, no corner and no error.
TEST(TopCorner, ParallelsThatDoNotMeet) {
  {
    FactoryScope f;
    KROBody* skin = Floor(f);
    Corner c = SixtyDegrees(f, skin, 1, -1);
    EXPECT_EQ(c.op->GetNumberOfCorners(), 0);
  }
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* a = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0));
  KROBody* b = Segment(f, KROMathPoint(0, 10, 0), KROMathPoint(20, 10, 0));
  std::unique_ptr<KROTopCorner> op(CreateTopOpCorner(f, a, b, skin, 2.0, nullptr));
  op->SetOffsetOrientation(1, 1, 1);
  op->Run();
  EXPECT_EQ(op->GetNumberOfCorners(), 0);
  EXPECT_EQ(op->GetResult(), nullptr);
}

// The point (0,5) and the segment (-20,0)-(20,0), r = 3: two corners,
// centres (+-2.2360680, 3); the tangency on the point is the point.
TEST(TopCorner, PointAndSegment) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* point = Point(f, KROMathPoint(0, 5, 0));
  KROBody* segment = Segment(f, KROMathPoint(-20, 0, 0), KROMathPoint(20, 0, 0));
  std::unique_ptr<KROTopCorner> op(CreateTopOpCorner(f, point, segment, skin, 3.0, nullptr));
  op->SetOffsetOrientation(1, 1, 1);
  op->Run();
  ASSERT_EQ(op->GetNumberOfCorners(), 2);
  std::vector<double> xs;
  op->BeginningCorner();
  while (op->NextCorner()) {
    KROMathPoint centre;
    double r = 0.0;
    op->GetCenterRadius(centre, r);
    EXPECT_NEAR(centre.GetY(), 3.0, kPointTol);
    EXPECT_NEAR(centre.DistanceTo(KROMathPoint(0, 5, 0)), 3.0, kPointTol);
    xs.push_back(centre.GetX());
  }
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(std::fabs(xs[0]), std::sqrt(5.0), kPointTol);
  EXPECT_NEAR(xs[0] + xs[1], 0.0, kPointTol);
  // The tangency on the point is the point: each short arc ends there.
  double x = 0.0, y = 0.0;
  op->SetCircleMode(KROCircleShortArc, x, y);
  KROBody* arcs = op->GetResult();
  ASSERT_NE(arcs, nullptr);
  ASSERT_EQ(arcs->GetNbDomains(), 2);
  for (int32_t d = 1; d <= 2; ++d) {
    KROVertex *s = nullptr, *e = nullptr;
    static_cast<KROWire*>(arcs->GetDomain(d))->GetExtremities(&s, &e);
    ASSERT_TRUE(s && e);
    const KROMathPoint p(0, 5, 0);
    EXPECT_NEAR(std::fmin(s->GetPoint()->GetMathPoint().DistanceTo(p), e->GetPoint()->GetMathPoint().DistanceTo(p)),
                0.0, kPointTol);
  }
  // Trimming a corner among two is refused, at the end of a run as on
  // taking the result.
  op->SetSupportTrimmingMode(1);
  const kro_fixtures::CaughtError e = CatchError([&] { op->GetResult(); });
  EXPECT_EQ(e.key, "TopOpInTrimmedCorner_ERR_6300");
  const kro_fixtures::CaughtError atRun = CatchError([&] { op->Run(); });
  EXPECT_EQ(atRun.key, "TopOpInTrimmedCorner_ERR_6300");
}

// Modes: 2 is refused, the mode kept; 4 makes GetResult fail with 45.
TEST(TopCorner, CircleModes) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  Corner c = SixtyDegrees(f, skin, 1, 1);
  double x = 0.0, y = 0.0;
  int32_t mode = -1;
  EXPECT_EQ(c.op->SetCircleMode(2, x, y), 2);
  c.op->GetCircleMode(mode, x, y);
  EXPECT_EQ(mode, KROCircleFull);
  EXPECT_EQ(c.op->SetCircleMode(4, x, y), 0);
  const kro_fixtures::CaughtError e = CatchError([&] { c.op->GetResult(); });
  EXPECT_EQ(e.number, 45);
  EXPECT_EQ(e.key, "TopOpInCornerNotAvailable");
  // Without a current corner: 15, for the centre and for the sides.
  c.op->BeginningCorner();
  const kro_fixtures::CaughtError none = CatchError([&] {
    KROMathPoint p;
    double r;
    c.op->GetCenterRadius(p, r);
  });
  EXPECT_EQ(none.number, 15);
  EXPECT_EQ(none.key, "TopOpIntBadTopology");
  short s1 = 7, s2 = 7, s3 = 7;
  const kro_fixtures::CaughtError noSides = CatchError([&] { c.op->GetCurOrients(s1, s2, s3); });
  EXPECT_EQ(noSides.number, 15);
  EXPECT_EQ(noSides.key, "TopOpIntBadTopology");
  // The sides as given: any first value but 1 is -1.
  int o1 = 0, o2 = 0, o3 = 5;
  c.op->SetOffsetOrientation(0, 1, 9);
  c.op->GetOffsetOrientation(o1, o2, o3);
  EXPECT_EQ(o1, -1);
  EXPECT_EQ(o2, 1);
  EXPECT_EQ(o3, 0);
}

// The operator holds per-corner arrays it does not share: it is not copied.
static_assert(!std::is_copy_constructible<KROTopCorner>::value, "a corner operator is not copied");
static_assert(!std::is_copy_assignable<KROTopCorner>::value, "a corner operator is not copied");

// The 60 degree corner on the plane through (1, 2, 3) normal to (1, 1, 1):
// the same centre, tangency points and trimmed length in the plane's frame.
TEST(TopCorner, SixtyDegreesOnATurnedPlane) {
  FactoryScope f;
  const KROMathPoint o(1, 2, 3);
  const KROMathVector d1 = KROMathVector(1, -1, 0).Normalized(), d2 = KROMathVector(1, 1, -2).Normalized(),
                      n = KROMathVector(1, 1, 1).Normalized();
  auto at = [&](double x, double y) { return o + x * d1 + y * d2; };
  KROBody* skin =
      kro_fixtures::MakePlanarSkin(f, o, n, KROMathBox(o - KROMathVector(40, 40, 40), o + KROMathVector(40, 40, 40)));
  KROBody* first = Segment(f, at(0, 0), at(20, 0));
  KROBody* second = Segment(f, at(10, 10.0 * std::sqrt(3.0)), at(0, 0));
  std::unique_ptr<KROTopCorner> op(CreateTopOpCorner(f, first, second, skin, 2.0, nullptr));
  op->SetOffsetOrientation(1, 1, 1);
  op->Run();
  ASSERT_EQ(op->GetNumberOfCorners(), 1);
  op->BeginningCorner();
  ASSERT_TRUE(op->NextCorner());
  KROMathPoint centre;
  double radius = 0.0;
  op->GetCenterRadius(centre, radius);
  EXPECT_NEAR(centre.DistanceTo(at(2.0 * std::sqrt(3.0), 2.0)), 0.0, kPointTol);
  double x = 0.0, y = 0.0;
  op->SetCircleMode(KROCircleShortArc, x, y);
  op->SetSupportTrimmingMode(1);
  KROBody* trimmed = op->GetResult();
  ASSERT_NE(trimmed, nullptr);
  ASSERT_EQ(trimmed->GetNbDomains(), 1);
  const double length = 2.0 * (20.0 - 2.0 * std::sqrt(3.0)) + 4.0 * KROPI / 3.0;
  EXPECT_NEAR(Length(trimmed), length, kLengthTol * length);
  EXPECT_EQ(SmoothValidation(f, trimmed, first, second), 0);
  ForEachSample(trimmed, [&](const KROMathPoint& p) { EXPECT_NEAR((p - o) * n, 0.0, kPointTol); });
}

// The cylinder r = 5, z in [0, 20]: the circle z = 10 and the generator
// (5, 0, z), r = 2: the corner of each pair of sides centred at
// (4.6, +-1.9595918, 10 +- 2), tangent at (5, 0, 10 +- 2) and
// (4.6, +-1.9595918, 10); every point 2 from the centre and 5 from the axis.
TEST(TopCorner, OnACylinder) {
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, 0.0, 20.0, 0.0, KRO2PI));
  KROCurve* halves[2] = {f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 5.0, 0.0, KROPI),
                         f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 5.0, KROPI, KRO2PI)};
  KROCrvLimits limits[2];
  halves[0]->GetLimits(limits[0]);
  halves[1]->GetLimits(limits[1]);
  const int16_t orientations[2] = {1, 1};
  KROWireOperator wires(f, 2, halves, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
  wires.ForceWireClosure();
  wires.Run();
  KROBody* circle = wires.GetResult();
  KROBody* generator = Segment(f, KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 20));
  const double y = 5.0 * std::sin(2.0 * std::asin(0.2)), x = 5.0 * std::cos(2.0 * std::asin(0.2));
  int found = 0;
  for (int s1 : {1, -1}) {
    for (int s2 : {1, -1}) {
      std::unique_ptr<KROTopCorner> op(CreateTopOpCorner(f, circle, generator, skin, 2.0, nullptr));
      op->SetOffsetOrientation(s1, s2, 1);
      op->Run();
      op->BeginningCorner();
      while (op->NextCorner()) {
        ++found;
        KROMathPoint centre;
        double r = 0.0;
        op->GetCenterRadius(centre, r);
        EXPECT_NEAR(centre.GetX(), x, kPointTol);
        EXPECT_NEAR(std::fabs(centre.GetY()), y, kPointTol);
        EXPECT_NEAR(std::fabs(centre.GetZ() - 10.0), 2.0, kPointTol);
        KROBody* corner = op->GetCorner(nullptr);
        ASSERT_NE(corner, nullptr);
        ForEachSample(corner, [&](const KROMathPoint& p) {
          EXPECT_NEAR(p.DistanceTo(centre), 2.0, kPointTol);
          EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPointTol);
        });
      }
      // The short arcs end at the tangency points: (5, 0, z) on the
      // generator at the centre's height, (x, y, 10) on the circle at the
      // centre's angle.
      double a = 0.0, b = 0.0;
      op->SetCircleMode(KROCircleShortArc, a, b);
      op->BeginningCorner();
      while (op->NextCorner()) {
        KROMathPoint centre;
        double r = 0.0;
        op->GetCenterRadius(centre, r);
        KROBody* arc = op->GetCorner(nullptr);
        ASSERT_NE(arc, nullptr);
        ASSERT_EQ(arc->GetNbDomains(), 1);
        KROVertex *s = nullptr, *e = nullptr;
        static_cast<KROWire*>(arc->GetDomain(1))->GetExtremities(&s, &e);
        ASSERT_TRUE(s && e);
        const KROMathPoint onGenerator(5, 0, centre.GetZ()), onCircle(x, centre.GetY(), 10);
        const KROMathPoint p = s->GetPoint()->GetMathPoint(), q = e->GetPoint()->GetMathPoint();
        EXPECT_NEAR(std::fmin(p.DistanceTo(onGenerator) + q.DistanceTo(onCircle),
                              p.DistanceTo(onCircle) + q.DistanceTo(onGenerator)),
                    0.0, kPointTol);
      }
    }
  }
  EXPECT_EQ(found, 4);
}

// A skin of the floor [0,20]^2 and the wall y = 20 (z in [0, 20]), the
// lines x = 2 and y = 15 on the floor, sides (-1, +1) (x > 2, y > 15): at
// r = 3 the circle about (5, 18) crosses the sharp edge, 43
// "TopOpInCornerOutsideSupport", the factory as it was; at r = 1.5 the
// circle about (3.5, 16.5) is built. On the sides (+1, +1) at r = 1.5 the
// circle about (0.5, 16.5) leaves the floor over its free border: 43.
TEST(TopCorner, CircleAcrossASharpEdge) {
  FactoryScope f;
  KROListPtrKROBody faces;
  faces.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                            KROMathBox(KROMathPoint(0, 0, -1), KROMathPoint(20, 20, 1))));
  faces.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 20, 0), KROMathVector(0, -1, 0),
                                            KROMathBox(KROMathPoint(0, 19, 0), KROMathPoint(20, 21, 20))));
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &faces, nullptr));
  sew->Run();
  KROBody* skin = sew->GetResult();
  ASSERT_NE(skin, nullptr);
  KROBody* a = Segment(f, KROMathPoint(2, 0, 0), KROMathPoint(2, 20, 0));
  KROBody* b = Segment(f, KROMathPoint(0, 15, 0), KROMathPoint(20, 15, 0));
  struct Case {
    int s1, s2;
    double r;
    bool built;
    KROMathPoint centre;
  } cases[] = {{-1, 1, 3.0, false, KROMathPoint()},
               {-1, 1, 1.5, true, KROMathPoint(3.5, 16.5, 0)},
               {1, 1, 1.5, false, KROMathPoint()}};
  for (const Case& c : cases) {
    std::unique_ptr<KROTopCorner> op(CreateTopOpCorner(f, a, b, skin, c.r, nullptr));
    op->SetOffsetOrientation(c.s1, c.s2, 1);
    const int objects = f.Get()->GetNbObjects();
    const kro_fixtures::CaughtError e = CatchError([&] { op->Run(); });
    if (!c.built) {
      EXPECT_EQ(e.number, 43) << c.r;
      EXPECT_EQ(e.key, "TopOpInCornerOutsideSupport") << c.r;
      EXPECT_EQ(f.Get()->GetNbObjects(), objects) << c.r;
      EXPECT_EQ(op->GetNumberOfCorners(), 0);
      continue;
    }
    ASSERT_FALSE(e.raised) << e.key;
    ASSERT_EQ(op->GetNumberOfCorners(), 1);
    op->BeginningCorner();
    op->NextCorner();
    KROMathPoint centre;
    double radius = 0.0;
    op->GetCenterRadius(centre, radius);
    EXPECT_NEAR(centre.DistanceTo(c.centre), 0.0, kPointTol);
  }
}

// Refusals at creation.
// The circle r = 2 about the point (0, 5, 19) of the cylinder r = 5,
// z in [0, 20], leaves the cylinder's limits through z = 20: its part on
// the cylinder is an arc, which a start point on it, (0, 5, 17), cuts in
// two, so the seed step gives two solutions and the initialisation hands
// out the first. Cleaned up before the second is handed out, the
// initialisation deletes that one's nuplets before the macro tool they are
// linked to goes (which deletes the nuplets still linked to it): each
// nuplet is deleted once, and the initialisation keeps no solution nor
// ribbon.
TEST(TopCorner, InitialisationCleanedUpWithASolutionLeft) {
  FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, 0.0, 20.0, 0.0, KRO2PI));
  KROBody* centre = Point(f, KROMathPoint(0, 5, 19));
  KROShell* shell = static_cast<KROShell*>(skin->GetDomain(1));
  KROSurParam uv;
  ASSERT_TRUE(static_cast<KROFace*>(kro_fixtures::CellsOf(skin, 2).front())
                  ->GetSurface()
                  ->GetParamOfPoint(KROMathPoint(0, 5, 17), uv));
  KROBody* circle = f.Get()->CreateBody();
  const int32_t objects = f.Get()->GetNbObjects();
  {
    KROCornerInit init(nullptr, circle, centre, centre->GetDomain(1), skin, shell, 2.0);
    init.SetStartingPoints({{uv.GetU(), uv.GetV()}});
    init.Run();
    ASSERT_EQ(init.GetRibs().size(), 1u);
    EXPECT_EQ(init.GetNbSolutions(), 2);
    init.CleanUp();
    EXPECT_EQ(init.GetNbSolutions(), 0);
    EXPECT_TRUE(init.GetRibs().empty());
    init.CleanBodies();
  }
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
}

TEST(TopCorner, BadInput) {
  FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* a = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0));
  KROBody* two = Segment(f, KROMathPoint(0, 5, 0), KROMathPoint(20, 5, 0));
  two->AddDomain(Segment(f, KROMathPoint(0, 8, 0), KROMathPoint(20, 8, 0))->GetDomain(1));
  struct Case {
    KROBody *first, *second, *support;
    int number;
    const char* key;
  } cases[] = {{nullptr, a, skin, 0, "TopOpInNull"},
               {a, a, nullptr, 0, "TopOpInNull"},
               {two, a, skin, 12, "TopOpInNonConnectedBody"},
               {skin, a, skin, 7, "TopOpInInvalidDimension"},
               {a, a, a, 7, "TopOpInInvalidDimension"}};
  for (const Case& c : cases) {
    const int objects = f.Get()->GetNbObjects();
    const kro_fixtures::CaughtError e =
        CatchError([&] { delete CreateTopOpCorner(f, c.first, c.second, c.support, 2.0, nullptr); });
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.className, "KROTopOpInError");
    EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  }
  // The dimension refusals name the dimension expected: 1 for a curve (a
  // point is allowed), 2 for the support.
  KROBody* point = Point(f, KROMathPoint(0, 5, 0));
  const struct {
    KROBody *first, *support;
    const char* expected;
  } dimensions[] = {{skin, skin, "1"}, {a, a, "2"}, {point, point, "2"}};
  for (const auto& d : dimensions) {
    std::string parameter;
    KRO_TRY { delete CreateTopOpCorner(f, d.first, a, d.support, 2.0, nullptr); }
    KRO_CATCH(KROError, e) {
      if (e->GetNLSParameterCount() == 1) parameter = e->GetNLSParameter(1);
    }
    KRO_ENDTRY
    EXPECT_EQ(parameter, d.expected);
  }
  EXPECT_NO_THROW(delete CreateTopOpCorner(f, point, a, skin, 2.0, nullptr));
}

}  // namespace
