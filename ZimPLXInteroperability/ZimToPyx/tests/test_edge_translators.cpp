// Older edges on planes: lines, circles and ellipses rebuilt exactly as
// PLine, PCircle and PEllipse, full turns halved in mode 1, reversed planes
// reversing the orientation; iso-parametric edges on other surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROZimToPyxPCurve.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

namespace {

class EdgeTest : public TranslatorFixture {
 protected:
  // The plane z = 0 with directions x and y.
  int32_t Plane() {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    int32_t e = 0, err = 0;
    EXPECT_EQ(gcwpln(model, o, x, y, e, err), 0);
    return e;
  }
  // An edge of curve on support (its own pcurve record is not read here).
  int32_t Edge(int32_t support, int32_t curve) {
    const double poles[4] = {0, 0, 1, 0}, knots[2] = {0, 1};
    const int32_t mults[2] = {2, 2};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeEdge(model, support, curve, 1, 2, poles, nullptr, 2, knots, mults, 0, 1, e, err), 0);
    return e;
  }
  // A circle r = 4 about the origin in the plane of directions d1, d2.
  int32_t Circle(const double d1[3], const double d2[3], double a0, double a1) {
    const double axis[9] = {0, d1[0], d2[0], 0, d1[1], d2[1], 0, d1[2], d2[2]}, centre[3] = {0, 0, 0};
    int32_t e = 0, err = 0;
    EXPECT_EQ(giwcir(model, axis, centre, 4, a0, a1, e, err), 0);
    return e;
  }
};

// The length of a pcurve: its parameter runs as arc length.
double ParamLength(KROGeometry* g) {
  KROCurve* c = dynamic_cast<KROCurve*>(g);
  KROCrvLimits limits;
  c->GetLimits(limits);
  return limits.GetLength();
}

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kMinusY[3] = {0, -1, 0};

}  // namespace

TEST_F(EdgeTest, AFullCircleIsOnePCircleOrTwoHalves) {
  const int32_t edge = Edge(Plane(), Circle(kX, kY, 0, 360));
  int orientation = 0;
  std::vector<KROGeometry*> whole = Transfer(edge, orientation, KROGeomZimToPyx::Default);
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_NE(dynamic_cast<KROPCircle*>(whole[0]), nullptr);
  EXPECT_NEAR(ParamLength(whole[0]), 8 * KROPI, 1e-9);
  EXPECT_EQ(orientation, 1);
  // In mode 1 a new front translates the same edge again, as two halves.
  const int32_t again = Edge(Plane(), Circle(kX, kY, 0, 360));
  std::vector<KROGeometry*> halves = Transfer(again, orientation, KROGeomZimToPyx::SplitClosed);
  ASSERT_EQ(halves.size(), 2u);
  for (KROGeometry* g : halves) EXPECT_NEAR(ParamLength(g), 4 * KROPI, 1e-9);
  KROCurve* first = dynamic_cast<KROCurve*>(halves[0]);
  KROCurve* second = dynamic_cast<KROCurve*>(halves[1]);
  KROCrvLimits a, b;
  first->GetLimits(a);
  second->GetLimits(b);
  EXPECT_LT(first->EvalPoint(a.GetHighValue()).DistanceTo(second->EvalPoint(b.GetLowValue())), 1e-9);
}

TEST_F(EdgeTest, AnArcOnAReversedPlaneRunsAgainstTheEdge) {
  // r = 4, 30..120 degrees, the circle's plane of directions x, -y.
  const int32_t edge = Edge(Plane(), Circle(kX, kMinusY, 30, 120));
  int orientation = 0;
  std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
  ASSERT_EQ(results.size(), 1u);
  KROPCircle* c = dynamic_cast<KROPCircle*>(results[0]);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(orientation, -1);
  EXPECT_NEAR(c->GetStartAngle(), 4 * KROPI / 3, 1e-12);
  EXPECT_NEAR(c->GetEndAngle(), 11 * KROPI / 6, 1e-12);
  EXPECT_NEAR(ParamLength(c), 2 * KROPI, 1e-9);
  // The pcurve runs from the older end to the older start.
  KROCrvLimits limits;
  c->GetLimits(limits);
  const double a0 = 30 * KRODegreeToRadian, a1 = 120 * KRODegreeToRadian;
  EXPECT_LT(c->EvalPoint(limits.GetLowValue()).DistanceTo(KROMathPoint(4 * std::cos(a1), -4 * std::sin(a1), 0)), 1e-9);
  EXPECT_LT(c->EvalPoint(limits.GetHighValue()).DistanceTo(KROMathPoint(4 * std::cos(a0), -4 * std::sin(a0), 0)), 1e-9);
}

TEST_F(EdgeTest, ALineIsOnePLineBetweenItsEnds) {
  const int32_t edge = Edge(Plane(), Segment(model, KROMathPoint(1, 2, 0), KROMathPoint(4, 6, 0)));
  int orientation = 0;
  std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_NE(dynamic_cast<KROPLine*>(results[0]), nullptr);
  EXPECT_NEAR(ParamLength(results[0]), 5, 1e-9);
}

TEST_F(EdgeTest, AnEllipseOnItsPlaneIsOnePEllipse) {
  const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0}, centre[3] = {1, 1, 0};
  int32_t ellipse = 0, err = 0;
  ASSERT_EQ(giwell(model, axis, centre, 6, 3, 0.3, 30, 150, ellipse, err), 0);
  int orientation = 0;
  std::vector<KROGeometry*> results = Transfer(Edge(Plane(), ellipse), orientation, KROGeomZimToPyx::Default);
  ASSERT_EQ(results.size(), 1u);
  KROCurve* c = dynamic_cast<KROPEllipse*>(results[0]);
  ASSERT_NE(c, nullptr);
  const KROMathVector x(std::cos(0.3), std::sin(0.3), 0), y(-std::sin(0.3), std::cos(0.3), 0);
  KROCrvLimits limits;
  c->GetLimits(limits);
  for (int i = 0; i <= 200; ++i) {
    const KROMathVector p = c->EvalPoint(limits.GetLowValue() + limits.GetLength() * i / 200) - KROMathPoint(1, 1, 0);
    EXPECT_NEAR(std::pow(p * x / 6, 2) + std::pow(p * y / 3, 2), 1, 1e-9);
  }
}

TEST_F(EdgeTest, ACircleOnATiltedPlaneIsNotACircleOfThePlane) {
  const double tilted[3] = {0, std::cos(0.1), std::sin(0.1)};
  int orientation = 0;
  const int32_t edge = Edge(Plane(), Circle(kX, tilted, 0, 90));
  const long level = ZimToPyx_Level;
  KROGeomZimToPyx front(model, factory);
  int element = edge;
  EXPECT_THROW(front.TransfertEdge(element, orientation, KROGeomZimToPyx::Default), KROErrorThrow);
  EXPECT_EQ(ZimToPyx_Level, level);
  int curve = 0, type = 0, subtype = 0;
  FindCurve(edge, curve, type, subtype);
  EXPECT_EQ(type, KROLegacyCircle);
  FindCurve(Plane(), curve, type, subtype);
  EXPECT_EQ(curve, 0);
}

TEST_F(EdgeTest, AFullTurnOnACylinderFromTheSeamIsOnePLineOrTwoHalves) {
  // Cylinder r = 5 from (0,0,0) to (0,0,10), a full turn; the edge z = 4
  // starting on the seam (angle 0). In mode 1 the closed PLine is split at
  // half its length.
  const double def[12] = {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0};
  const double lim[4] = {0, KRO2PI, 0, 0};
  int32_t cylinder = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyCylinder, def, lim, cylinder, err), 0);
  const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0}, centre[3] = {0, 0, 4};
  struct Case {
    KROGeomZimToPyx::TransfertMode mode;
    std::vector<double> us;  // the U of the pieces' ends, in order
  };
  for (const Case& c : {Case{KROGeomZimToPyx::Default, {0, 10 * KROPI}},
                        Case{KROGeomZimToPyx::SplitClosed, {0, 5 * KROPI, 5 * KROPI, 10 * KROPI}}}) {
    SCOPED_TRACE(c.mode);
    int32_t circle = 0;
    ASSERT_EQ(giwcir(model, axis, centre, 5, 0, 360, circle, err), 0);
    int orientation = 0;
    const std::vector<KROGeometry*> results = Transfer(Edge(cylinder, circle), orientation, c.mode);
    ASSERT_EQ(2 * results.size(), c.us.size());
    for (size_t i = 0; i < results.size(); ++i) {
      KROPLine* line = dynamic_cast<KROPLine*>(results[i]);
      ASSERT_NE(line, nullptr);
      KROCrvLimits limits;
      line->GetLimits(limits);
      const KROSurParam a = line->EvalSurParam(limits.GetLowValue()), b = line->EvalSurParam(limits.GetHighValue());
      EXPECT_NEAR(a.GetU(), c.us[2 * i], 1e-9);
      EXPECT_NEAR(a.GetV(), 4, 1e-9);
      EXPECT_NEAR(b.GetU(), c.us[2 * i + 1], 1e-9);
      EXPECT_NEAR(b.GetV(), 4, 1e-9);
    }
  }
}

// Each of the 12 edges of a 10 x 20 x 30 box, translated on each of its two
// faces, is one PLine of the edge's length; the two face uses of an edge
// run along its one line, so their images run the same way over the same
// segment.
TEST_F(EdgeTest, EveryEdgeOfABoxIsOnePLineOnEachOfItsTwoFaces) {
  const double corner[3] = {0, 0, 0}, lengths[3] = {10, 20, 30};
  int32_t solid = 0, lump = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeBox(model, corner, lengths, solid, err), 0);
  ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, 0, lump), 0);
  std::vector<int32_t> faces;
  ASSERT_EQ(KROLegacyLinks(lump, faces), 0);
  std::vector<KROCurve*> images;
  for (int32_t face : faces) {
    std::vector<int32_t> loops, edges;
    ASSERT_EQ(KROLegacyLinks(face, loops), 0);
    ASSERT_EQ(KROLegacyLinks(loops.at(0), edges), 0);
    for (int32_t edge : edges) {
      int orientation = 0;
      std::vector<KROGeometry*> results = Transfer(edge, orientation, KROGeomZimToPyx::Default);
      ASSERT_EQ(results.size(), 1u);
      ASSERT_NE(dynamic_cast<KROPLine*>(results[0]), nullptr);
      images.push_back(dynamic_cast<KROCurve*>(results[0]));
    }
  }
  ASSERT_EQ(images.size(), 24u);
  const double resolution = factory->GetResolution(0);
  double total = 0;
  int pairs = 0;
  for (size_t i = 0; i < images.size(); ++i)
    for (size_t j = i + 1; j < images.size(); ++j) {
      KROCrvLimits a, b;
      images[i]->GetLimits(a);
      images[j]->GetLimits(b);
      if (images[i]->EvalPoint(a.GetLowValue()).DistanceTo(images[j]->EvalPoint(b.GetLowValue())) > resolution ||
          images[i]->EvalPoint(a.GetHighValue()).DistanceTo(images[j]->EvalPoint(b.GetHighValue())) > resolution)
        continue;
      ++pairs;
      // The two pcurves make one merged edge curve.
      KROCurve* const two[2] = {images[i], images[j]};
      const int16_t senses[2] = {1, 1};
      KROEdgeCurve* merged = factory->CreateMergedCurve(2, two, senses, resolution);
      ASSERT_NE(merged, nullptr);
      EXPECT_LT(merged->GetMaxGap(), resolution);
      EXPECT_NEAR(a.GetLength(), b.GetLength(), resolution);
      const double length = images[i]->EvalPoint(a.GetLowValue()).DistanceTo(images[i]->EvalPoint(a.GetHighValue()));
      EXPECT_NEAR(a.GetLength(), length, 1e-9);
      total += length;
      for (int k = 0; k <= 50; ++k) {
        const double s = k / 50.0;
        EXPECT_LT(images[i]
                      ->EvalPoint(a.GetLowValue() + s * a.GetLength())
                      .DistanceTo(images[j]->EvalPoint(b.GetLowValue() + s * b.GetLength())),
                  resolution);
      }
    }
  EXPECT_EQ(pairs, 12);
  EXPECT_NEAR(total, 240, 1e-9);
}

// The release of unused results after edges on a plane: the plane's
// translation (an earlier element, so looked at first) is used by the
// pcurves and goes only with the last of them, through the removal's
// cascade. Cases: one or two edges on the plane, one edge kept through an
// edge curve (the plane kept with it), the plane itself asked for too,
// and hidden edges, whose pcurves go to the implicit factory with the
// plane they need (a pcurve is made on a surface of its own factory: a
// hidden edge on a plane the main factory holds has no translation).
// Every result nothing uses goes: the released count is each result the
// release removes itself (cascades aside), the kept ones and what they
// reach stay, and a second release finds nothing left.
TEST_F(EdgeTest, ReleasingUnusedResultsTakesThePlaneWithItsLastPCurve) {
  struct Case {
    int edges;
    bool keepOne;
    bool askPlane;
    bool hidden;
    int released;
  };
  const Case cases[] = {{1, false, false, false, 1}, {2, false, false, false, 2}, {2, true, false, false, 1},
                        {3, true, true, false, 2},   {1, false, false, true, 1},  {2, false, true, true, 2}};
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edges << " " << c.keepOne << " " << c.askPlane << " " << c.hidden);
    if (!first) TearDown(), SetUp();
    first = false;
    const int32_t plane = Plane();
    std::vector<int32_t> edges;
    for (int i = 0; i < c.edges; ++i)
      edges.push_back(Edge(plane, Segment(model, KROMathPoint(1 + i, 2, 0), KROMathPoint(4 + i, 6, 0))));
    if (c.hidden)
      for (int32_t e : edges) ASSERT_EQ(ecrivi(e, 0), 0);
    KROGeomZimToPyx front(model, factory);
    std::vector<KROGeometry*> pcurves;
    for (int32_t e : edges) {
      int orientation = 0, element = e;
      const std::vector<KROGeometry*> r = front.TransfertEdge(element, orientation, KROGeomZimToPyx::Default);
      ASSERT_EQ(r.size(), 1u);
      pcurves.push_back(r[0]);
    }
    if (c.askPlane) {
      long nbU = 0, nbV = 0;
      int orientation = 0, element = plane;
      ASSERT_EQ(front.TransfertSurface(element, nbU, nbV, orientation).size(), 1u);
    }
    EXPECT_EQ(factory->GetImplicitFactory()->GetNbObjects() > 0, c.hidden);
    std::vector<KROGeometry*> reached;
    if (c.keepOne) {
      KROGeometry* edgeCurve = factory->CreateEdgeCurve(static_cast<KROCurve*>(pcurves[0]), 1);
      edgeCurve->GetLinks(reached, 1);
      reached.push_back(edgeCurve);
    }
    EXPECT_EQ(front.ReleaseUnused(), c.released);
    for (size_t i = 0; i < pcurves.size(); ++i) EXPECT_EQ(pcurves[i]->IsValid(), c.keepOne && i == 0) << i;
    for (KROGeometry* g : reached) EXPECT_TRUE(g->IsValid());
    EXPECT_EQ(factory->GetNbObjects(), static_cast<int>(reached.size()));
    EXPECT_EQ(factory->GetImplicitFactory()->GetNbObjects(), 0);
    EXPECT_EQ(front.ReleaseUnused(), 0);
  }
}
