// Extension of an open wire along its end curves, against closed forms:
// straight wires extended by lengths within their curves' limits and past
// them, towards a limiting segment, along a circle; replaced and added end
// edges; the journal through the checker; refused input leaving nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROHybTestShapes.h"
#include "KROHybWireExtrapolation.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KROPLXJournalList.h"
#include "KROLine.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPrimitiveFixtures.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"

using namespace kro_fixtures;

namespace {

class HybWireExtrapolationTest : public kro_hyb_test::CheckedJournalTest {};

constexpr double kTol = 1e-9;

KROWire* OnlyWire(const KROBody* body) { return dynamic_cast<KROWire*>(body->GetDomain(1)); }

void ExpectPoint(const KROMathPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.GetX(), x, kTol);
  EXPECT_NEAR(p.GetY(), y, kTol);
  EXPECT_NEAR(p.GetZ(), z, kTol);
}

// The result of the operator run by its creation function (skill 0).
KROBody* ResultOf(KROHybOperator* made) {
  std::unique_ptr<KROHybOperator> op(made);
  EXPECT_NE(op, nullptr);
  return op ? op->GetResult() : nullptr;
}

// A wire of one edge on the straight NURBS curve from (0,0,0) to (x,0,0),
// the edge from x = 0 to 10.
KROBody* OnStraightNurbs(KROGeoFactory* f, double x) {
  KROKnotVector knots(1, 0, {0.0, 1.0}, {2, 2});
  KROCurve* curve = f->CreateNurbsCurve(knots, {KROMathPoint(0, 0, 0), KROMathPoint(x, 0, 0)});
  KROWireOperator op(f, curve, KROCrvLimits(0.0, 10.0 / x), 1, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetWire()->GetBody(1);
}

// The segment (0,0,0)-(10,0,0) extended at its end by 5: length 15 up to
// (15,0,0), an edge added or the end edge replaced; on a curve whose
// limits reach x = 20 the extension stays inside them, on one reaching
// x = 12 it goes 2 inside and 3 by extrapolating the curve.
TEST_F(HybWireExtrapolationTest, EndExtendedByLength) {
  FactoryScope f;
  const struct {
    const char* what;
    double reach;  // 0: a line
    KROHybExtrapolReplaceMode replace;
    int edges;
  } cases[] = {{"line, added", 0.0, KROHybReplaceNone, 2},
               {"line, replaced", 0.0, KROHybReplaceEnd, 1},
               {"nurbs to 20", 20.0, KROHybReplaceNone, 2},
               {"nurbs to 12", 12.0, KROHybReplaceEnd, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROBody* segment = c.reach > 0.0 ? OnStraightNurbs(f, c.reach)
                                     : MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
    KROPLXJournalList journal;
    KROBody* result = ResultOf(
        CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 5.0, KROHybExtrapolEnd, c.replace, 0, &journal));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(CountCells(result, 1), c.edges);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 15.0, kTol);
    const KROWireStatus status(OnlyWire(result));
    ExpectPoint(status.GetFirstCoord(), 0, 0, 0);
    ExpectPoint(status.GetLastCoord(), 15, 0, 0);
    if (c.reach > 0.0) {
      // The curve's maximal limits reach x = 20 still, or were carried on
      // to x = 15.
      int16_t o = 1;
      KROCrvLimits max;
      status.GetFirstEdge(&o)->GetCurve()->GetReferenceCurve()->GetMaxLimits(max);
      KROMathPoint high;
      status.GetFirstEdge(&o)->GetCurve()->GetReferenceCurve()->Evaluate(max.GetHighValue(), &high);
      EXPECT_NEAR(high.GetX(), std::max(c.reach, 15.0), 1e-6);
    }
    EXPECT_EQ(CountCells(segment, 1), 1);
  }
}

// A three-edge polyline extended at both ends by 2 and 3, the end edges
// replaced or not: the ends move out along the end edges, the inner
// vertices stay.
TEST_F(HybWireExtrapolationTest, BothEndsOfAPolyline) {
  FactoryScope f;
  KROBody* polyline =
      MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 4, 0), KROMathPoint(8, 4, 0)});
  for (KROHybExtrapolReplaceMode replace : {KROHybReplaceBoth, KROHybReplaceNone}) {
    KROPLXJournalList journal;
    KROBody* result = ResultOf(
        CreateHybWireExtrapolation(f, polyline, nullptr, 2.0, 3.0, KROHybExtrapolBoth, replace, 0, &journal));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(CountCells(result, 1), replace == KROHybReplaceBoth ? 3 : 5);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 17.0, kTol);
    const KROWireStatus status(OnlyWire(result));
    ExpectPoint(status.GetFirstCoord(), -2, 0, 0);
    ExpectPoint(status.GetLastCoord(), 11, 4, 0);
  }
  EXPECT_EQ(CountCells(polyline, 1), 3);
}

// One edge replaced from both ends: one edge over both extensions.
TEST_F(HybWireExtrapolationTest, OneEdgeReplacedFromBothEnds) {
  FactoryScope f;
  KROBody* segment = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROPLXJournalList journal;
  KROBody* result = ResultOf(
      CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 4.0, KROHybExtrapolBoth, KROHybReplaceBoth, 0, &journal));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(CountCells(result, 1), 1);
  const KROWireStatus status(OnlyWire(result));
  ExpectPoint(status.GetFirstCoord(), -1, 0, 0);
  ExpectPoint(status.GetLastCoord(), 14, 0, 0);
}

// Towards the limiting segment (20,-5,0)-(20,5,0): the segment's start
// looks away from it and stays; its end goes 1.5 times the reach to the
// limiting segment's far corner, to x = 10 + 1.5 sqrt(125).
TEST_F(HybWireExtrapolationTest, TowardsALimitingSegment) {
  FactoryScope f;
  KROBody* segment = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* limit = MakePolyline(f, {KROMathPoint(20, -5, 0), KROMathPoint(20, 5, 0)});
  KROPLXJournalList journal;
  KROBody* result = ResultOf(
      CreateHybWireExtrapolation(f, segment, nullptr, OnlyWire(limit), KROHybReplaceNone, 0, &journal));
  ASSERT_NE(result, nullptr);
  const KROWireStatus status(OnlyWire(result));
  ExpectPoint(status.GetFirstCoord(), 0, 0, 0);
  ExpectPoint(status.GetLastCoord(), 10 + 1.5 * std::sqrt(125.0), 0, 0);
  // A limiting segment behind both ends (beside the wire): nothing to do.
  KROBody* beside = MakePolyline(f, {KROMathPoint(5, 5, 0), KROMathPoint(5, 6, 0)});
  EXPECT_EQ(ResultOf(CreateHybWireExtrapolation(f, segment, nullptr, OnlyWire(beside), KROHybReplaceNone, 0, nullptr)),
            nullptr);
}

// A quarter of the unit circle extended at its end by a quarter turn runs
// on along the circle to the half turn, never off it.
TEST_F(HybWireExtrapolationTest, AlongAClosedCurve) {
  FactoryScope f;
  KROCurve* circle = f.Get()->CreateCircle(1.0, KROMathPlane(), 0.0, 2.0 * KROPI);
  KROWireOperator op(f, circle, KROCrvLimits(0.0, 0.5 * KROPI), 1, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  KROBody* arc = op.GetWire()->GetBody(1);
  KROPLXJournalList journal;
  KROBody* result = ResultOf(CreateHybWireExtrapolation(f, arc, nullptr, 1.0, 0.5 * KROPI, KROHybExtrapolEnd,
                                                        KROHybReplaceNone, 0, &journal));
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(result), KROPI, kTol);
  ExpectPoint(KROWireStatus(OnlyWire(result)).GetLastCoord(), -1, 0, 0);
}

// A hook-shaped wire whose end extensions would cross: the start goes down
// from (0,2) along x = 0, the end back from (8,8) along y = x, both through
// the origin when long enough. Crossing is refused and leaves nothing;
// shorter extensions that stop before the origin are built.
TEST_F(HybWireExtrapolationTest, CrossingExtensionsRefused) {
  FactoryScope f;
  KROBody* hook = MakePolyline(
      f, {KROMathPoint(0, 2, 0), KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0), KROMathPoint(8, 8, 0)});
  const int before = f.Get()->GetNbObjects();
  for (KROHybExtrapolReplaceMode replace : {KROHybReplaceNone, KROHybReplaceBoth}) {
    SCOPED_TRACE(replace);
    EXPECT_EQ(CatchError([&] {
                delete CreateHybWireExtrapolation(f, hook, nullptr, 5.0, 15.0, KROHybExtrapolBoth, replace, 0,
                                                  nullptr);
              }).number,
              0x20006);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  KROBody* result = ResultOf(
      CreateHybWireExtrapolation(f, hook, nullptr, 1.0, 5.0, KROHybExtrapolBoth, KROHybReplaceNone, 0, nullptr));
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 18.0 + 2.0 * std::sqrt(2.0) + 6.0, kTol);
  EXPECT_EQ(CountCells(hook, 1), 3);
}

// A one-edge wire on the pcurve, the edge over [t0, t1] of the pcurve's
// parameter. With `curve3d` (parametrised like the pcurve) the edge's
// reference curve is that 3D curve and the pcurve is held beside it.
KROBody* OnPCurve(KROGeoFactory* f, KROPCurve* pcurve, double t0, double t1, KROCurve* curve3d = nullptr) {
  const KROCrvLimits limits(t0, t1);
  pcurve->SetLimits(limits);
  KROCurve* curve = pcurve;
  if (curve3d) {
    curve3d->SetLimits(limits);
    KROCurve* both[2] = {curve3d, pcurve};
    curve = f->CreateMergedCurve(2, both, nullptr, 0.0);
  }
  KROWireOperator op(f, curve, limits, 1, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetWire()->GetBody(1);
}

// The straight pcurve from `origin` along the unit `direction` (its
// parameter the distance in the surface's parameters).
KROPCurve* PLine(KROGeoFactory* f, KROSurface* surface, double u, double v, double du, double dv) {
  return f->CreatePLine(surface, KROSurParam(u, v), KROMathVector2D(du, dv));
}

// The straight NURBS pcurve of degree 1 from (u0, v0) to (u1, v1), its
// parameter from 0 to 1.
KROPCurve* StraightPNurbs(KROGeoFactory* f, KROSurface* surface, double u0, double v0, double u1, double v1) {
  return f->CreatePNurbs(surface, KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}),
                         {KROMathPoint2D(u0, v0), KROMathPoint2D(u1, v1)});
}

// The largest distance to the surface (given by its closed form) of the
// points of the body's edges at 64 steps along each.
double LargestDistance(const KROBody* body, const std::function<double(const KROMathPoint&)>& distance) {
  double largest = 0.0;
  for (KROCell* cell : CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(cell);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (int k = 0; k <= 64; ++k) {
      const double t = a.GetParam() + (b.GetParam() - a.GetParam()) * k / 64.0;
      largest = std::max(largest, distance(e->GetCurve()->EvalPoint(t)));
    }
  }
  return largest;
}

// With a support surface, an end whose edge is kept goes on along the end
// edge's pcurve, so the extension stays on the surface; the parameters of
// the surfaces below are lengths along their isos (a plane's x and y, a
// cylinder's r * angle and height, a sphere's r * longitude and r *
// latitude), which gives each case its closed form. Within the surface's
// maximal box the pcurve is followed; it stops where the box ends (the
// sphere's pole), and an iso line round a closed direction stops after one
// turn.
TEST_F(HybWireExtrapolationTest, AlongPCurvesOnASupportSurface) {
  FactoryScope f;
  const double r = 2.0, R = 5.0, s2 = std::sqrt(0.5);
  KROSurface* plane = f.Get()->CreatePlane(KROMathPlane());
  KROSurface* cylinder = f.Get()->CreateCylinder(KROMathAxis(), r, -10.0, 10.0, 0.0, 2.0 * KROPI);
  KROSurface* sphere = f.Get()->CreateSphere(KROMathPoint(0, 0, 0), R);
  auto onPlane = [](const KROMathPoint& p) { return std::fabs(p.GetZ()); };
  auto onCylinder = [r](const KROMathPoint& p) { return std::fabs(std::hypot(p.GetX(), p.GetY()) - r); };
  auto onSphere = [R](const KROMathPoint& p) { return std::fabs(p.DistanceTo(KROMathPoint(0, 0, 0)) - R); };
  // The iso v = 1 of the cylinder as a circle of the same parameter.
  KROCurve* ring = f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, 0.0, 2.0 * KROPI);
  const double lat = 0.5 * KROPI - 0.1, rho = R * std::cos(lat);  // a parallel near the north pole
  const double meridian = R * lat;                                  // from the equator up to that parallel
  auto helix = [r](double t) {
    const double u = t * std::sqrt(0.5);
    return KROMathPoint(r * std::cos(u / r), r * std::sin(u / r), u);
  };
  const struct {
    const char* what;
    KROSurface* surface;
    std::function<double(const KROMathPoint&)> distance;
    KROPCurve* pcurve;
    double t0, t1;
    KROCurve* curve3d;
    double start, end;
    KROHybExtrapolSelectionMode selection;
    double length;
    KROMathPoint first, last;
    double tol = 1e-9;  // a pcurve leaving the surface's box other than straight: where found by halving
  } cases[] = {
      {"plane, both ends", plane, onPlane, PLine(f, plane, 0, 0, 1, 0), 0.0, 10.0, nullptr, 2.0, 5.0,
       KROHybExtrapolBoth, 17.0, KROMathPoint(-2, 0, 0), KROMathPoint(15, 0, 0)},
      {"plane, slanted", plane, onPlane, PLine(f, plane, 1, 1, 0.6, 0.8), 0.0, 5.0, nullptr, 1.0, 5.0,
       KROHybExtrapolEnd, 10.0, KROMathPoint(1, 1, 0), KROMathPoint(7, 9, 0)},
      // The pcurve's own limits reach x = 12: 2 inside, 3 by carrying it on.
      {"plane, nurbs pcurve carried on", plane, onPlane, StraightPNurbs(f, plane, 0, 0, 12, 0), 0.0, 10.0 / 12.0,
       nullptr, 1.0, 5.0, KROHybExtrapolEnd, 15.0, KROMathPoint(0, 0, 0), KROMathPoint(15, 0, 0)},
      {"cylinder, iso line a quarter turn further", cylinder, onCylinder, PLine(f, cylinder, 0, 1, 1, 0), 0.0,
       0.5 * KROPI * r, ring, 1.0, 0.5 * KROPI * r, KROHybExtrapolEnd, KROPI * r, KROMathPoint(r, 0, 1),
       KROMathPoint(-r, 0, 1)},
      {"cylinder, iso line backwards", cylinder, onCylinder, PLine(f, cylinder, 0, 1, 1, 0), 0.5 * KROPI * r,
       KROPI * r, nullptr, 0.5 * KROPI * r, 1.0, KROHybExtrapolStart, KROPI * r, KROMathPoint(r, 0, 1),
       KROMathPoint(-r, 0, 1)},
      {"cylinder, iso line at most one turn", cylinder, onCylinder, PLine(f, cylinder, 0, 1, 1, 0), 0.0,
       0.5 * KROPI * r, ring, 1.0, 100.0, KROHybExtrapolEnd, 2.0 * KROPI * r, KROMathPoint(r, 0, 1),
       KROMathPoint(r, 0, 1)},
      {"cylinder, helix", cylinder, onCylinder, PLine(f, cylinder, 0, 0, s2, s2), 0.0, 4.0, nullptr, 2.0, 3.0,
       KROHybExtrapolBoth, 9.0, helix(-2.0), helix(7.0)},
      {"sphere, meridian short of the pole", sphere, onSphere, PLine(f, sphere, 0, 0, 0, 1), 0.0, meridian,
       nullptr, 1.0, 0.3, KROHybExtrapolEnd, meridian + 0.3, KROMathPoint(R, 0, 0),
       KROMathPoint(R * std::cos(lat + 0.3 / R), 0, R * std::sin(lat + 0.3 / R))},
      {"sphere, meridian stopped at the pole", sphere, onSphere, PLine(f, sphere, 0, 0, 0, 1), 0.0, meridian,
       nullptr, 1.0, 2.0, KROHybExtrapolEnd, 0.5 * KROPI * R, KROMathPoint(R, 0, 0), KROMathPoint(0, 0, R)},
      // Carried on past its own limits, then stopped at the pole.
      {"sphere, nurbs meridian carried on to the pole", sphere, onSphere,
       StraightPNurbs(f, sphere, 0, 0, 0, meridian), 0.0, 1.0, nullptr, 1.0, 2.0, KROHybExtrapolEnd,
       0.5 * KROPI * R, KROMathPoint(R, 0, 0), KROMathPoint(0, 0, R), 1e-7},
      {"sphere, parallel near the pole", sphere, onSphere, PLine(f, sphere, 0, meridian, 1, 0), 0.0,
       0.5 * KROPI * R, nullptr, 1.0, 0.5 * KROPI * rho, KROHybExtrapolEnd, KROPI * rho,
       KROMathPoint(rho, 0, R * std::sin(lat)), KROMathPoint(-rho, 0, R * std::sin(lat))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROBody* wire = OnPCurve(f, c.pcurve, c.t0, c.t1, c.curve3d);
    const double before = kro_hyb_test::EdgesLength(wire);
    const int objects = f.Get()->GetNbObjects();
    KROPLXJournalList journal;
    std::unique_ptr<KROHybOperator> op(CreateHybWireExtrapolation(f, wire, c.surface, c.start, c.end, c.selection,
                                                                  KROHybReplaceNone, 0, &journal));
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), c.length, c.tol * c.length);
    EXPECT_LT(LargestDistance(result, c.distance), 1e-9);
    const KROWireStatus status(OnlyWire(result));
    EXPECT_LT(status.GetFirstCoord().DistanceTo(c.first), c.tol);
    EXPECT_LT(status.GetLastCoord().DistanceTo(c.last), c.tol);
    // The extensions are edges on the surface's pcurve.
    int16_t o = 1;
    if (c.selection != KROHybExtrapolStart) {
      EXPECT_NE(status.GetLastEdge(&o)->GetCurve()->GetPCurveOn(c.surface), nullptr);
    }
    if (c.selection != KROHybExtrapolEnd) {
      EXPECT_NE(status.GetFirstEdge(&o)->GetCurve()->GetPCurveOn(c.surface), nullptr);
    }
    // The input is as it was.
    EXPECT_EQ(CountCells(wire, 1), 1);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(wire), before, 1e-12 * before);
    op.reset();
    f.Get()->Remove(result, 0);
    EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  }
}

// With a support surface and the end edge replaced, the end's 3D curve is
// carried on (a line along the plane, a circle round the cylinder) and the
// extension replaces the end edge, which still lies on the surface.
TEST_F(HybWireExtrapolationTest, ReplacedEndEdgeOnASupportSurface) {
  FactoryScope f;
  const double r = 2.0;
  KROSurface* plane = f.Get()->CreatePlane(KROMathPlane());
  KROSurface* cylinder = f.Get()->CreateCylinder(KROMathAxis(), r, -10.0, 10.0, 0.0, 2.0 * KROPI);
  KROCurve* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROCurve* ring = f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, 0.0, 2.0 * KROPI);
  const struct {
    const char* what;
    KROBody* wire;
    KROSurface* surface;
    double length;
    KROMathPoint last;
  } cases[] = {
      {"line on the plane", OnPCurve(f, PLine(f, plane, 0, 0, 1, 0), 0.0, 10.0, line), plane, 15.0,
       KROMathPoint(15, 0, 0)},
      {"circle on the cylinder", OnPCurve(f, PLine(f, cylinder, 0, 1, 1, 0), 0.0, KROPI, ring), cylinder,
       KROPI + 5.0, KROMathPoint(r * std::cos(0.5 * KROPI + 2.5), r * std::sin(0.5 * KROPI + 2.5), 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROPLXJournalList journal;
    KROBody* result = ResultOf(CreateHybWireExtrapolation(f, c.wire, c.surface, 1.0, 5.0, KROHybExtrapolEnd,
                                                          KROHybReplaceEnd, 0, &journal));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(CountCells(result, 1), 1);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), c.length, 1e-9 * c.length);
    ExpectPoint(KROWireStatus(OnlyWire(result)).GetLastCoord(), c.last.GetX(), c.last.GetY(), c.last.GetZ());
  }
}

// Bad input: the input errors, nothing left in the factory, the input kept.
// The kept edges keep their pcurves: the segment of the plane z = 0 from
// (0, 0) to (10, 0) (a 3D line with its pcurve) and the arc of the cylinder
// r = 2 (a circle with its pcurve), each extended at its end by 3 without a
// support surface: the edge kept holds its pcurve on its surface, at the
// same points; the lengths add up.
TEST_F(HybWireExtrapolationTest, KeptEdgesKeepTheirPCurves) {
  FactoryScope f;
  KROSurface* plane = f.Get()->CreatePlane(KROMathPlane());
  KROSurface* cylinder = f.Get()->CreateCylinder(KROMathAxis(), 2.0, -10.0, 10.0, 0.0, 2.0 * KROPI);
  KROCurve* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROCurve* ring = f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), 2.0, 0.0, 2.0 * KROPI);
  const struct {
    const char* what;
    KROBody* wire;
    KROSurface* surface;
    KROHybExtrapolSelectionMode side;
    double length;
  } cases[] = {
      {"line on the plane", OnPCurve(f, PLine(f, plane, 0, 0, 1, 0), 0.0, 10.0, line), plane, KROHybExtrapolEnd,
       13.0},
      {"arc on the cylinder", OnPCurve(f, PLine(f, cylinder, 0, 1, 1, 0), 0.0, KROPI, ring), cylinder,
       KROHybExtrapolEnd, KROPI + 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROPLXJournalList journal;
    KROBody* result = ResultOf(
        CreateHybWireExtrapolation(f, c.wire, nullptr, 3.0, 3.0, c.side, KROHybReplaceNone, 0, &journal));
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), c.length, kTol * 10.0);
    const KROWireStatus status(OnlyWire(result));
    ASSERT_EQ(OnlyWire(result)->GetNbCellUses(), 2);
    int16_t o = 1;
    KROEdge* kept = c.side == KROHybExtrapolEnd ? status.GetFirstEdge(&o) : status.GetLastEdge(&o);
    KROPCurve* pcurve = kept->GetCurve()->GetPCurveOn(c.surface);
    ASSERT_NE(pcurve, nullptr);
    KROCrvParam a, b;
    kept->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (double t : {0.25, 0.5, 0.75}) {
      const KROCrvParam p(a.GetParam() + t * (b.GetParam() - a.GetParam()));
      const KROMathPoint onEdge = kept->GetCurve()->EvalPoint(p);
      const KROCrvParam q = kept->GetCurve()->GetParamOnCurve(p, pcurve);
      EXPECT_LE(pcurve->EvalPoint(q).DistanceTo(onEdge), 1e-9) << t;
    }
  }
}

TEST_F(HybWireExtrapolationTest, BadInputLeavesNothing) {
  FactoryScope f;
  KROBody* segment = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* ring = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                   KROMathPoint(0, 0, 0)});
  KROBody* square = kro_hyb_test::Square(f);
  KROBody* other = MakePolyline(f, {KROMathPoint(0, 5, 0), KROMathPoint(10, 5, 0)});
  const int before = f.Get()->GetNbObjects();
  auto number = [](auto call) { return CatchError(call).number; };
  auto byLength = [&](const KROBody* body, double start, double end, int selection, int replace) {
    delete CreateHybWireExtrapolation(f, body, nullptr, start, end, static_cast<KROHybExtrapolSelectionMode>(selection),
                                      static_cast<KROHybExtrapolReplaceMode>(replace), 0, nullptr);
  };
  const struct {
    double start, end;
    int selection, replace, error;
  } options[] = {{0.0, 5.0, 0, 3, 0x20007}, {5.0, -1.0, 1, 3, 0x20007}, {0.0, 5.0, 2, 3, 0x20007},
                 {5.0, 5.0, 1, 0, 0x20007}, {5.0, 5.0, 0, 1, 0x20007},  {5.0, 5.0, 1, 2, 0x20007},
                 {5.0, 5.0, 3, 3, 0x20007}};
  for (const auto& o : options)
    EXPECT_EQ(number([&] { byLength(segment, o.start, o.end, o.selection, o.replace); }), o.error)
        << o.selection << " " << o.replace;
  EXPECT_EQ(number([&] { byLength(nullptr, 1, 1, 2, 3); }), 0x20002);
  EXPECT_EQ(number([&] { byLength(square, 1, 1, 2, 3); }), 0x20002);
  // A closed wire, refused by the run.
  EXPECT_EQ(number([&] { byLength(ring, 1, 1, 2, 3); }), 0x20002);
  EXPECT_EQ(number([&] {
              delete CreateHybWireExtrapolation(f, segment, OnlyWire(other), nullptr, 1.0, 1.0, KROHybExtrapolBoth,
                                                KROHybReplaceNone, 0, nullptr);
            }),
            0x20002);
  EXPECT_EQ(number([&] {
              delete CreateHybWireExtrapolation(f, segment, nullptr, nullptr, KROHybReplaceNone, 0, nullptr);
            }),
            0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // A second run; the first one's result is whole.
  std::unique_ptr<KROHybOperator> op(CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 1.0, KROHybExtrapolBoth,
                                                                KROHybReplaceNone, 1, nullptr));
  op->Run();
  EXPECT_EQ(number([&] { op->Run(); }), 0x20008);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(op->GetResult()), 12.0, kTol);
  EXPECT_EQ(CountCells(segment, 1), 1);
}

}  // namespace
