// The develop operator: a wire drawn on a skin carried onto another skin
// through the two skins' flat images, against closed forms: a segment of a
// plane onto a cylinder is a helix, onto a cone a curve of the same length
// whose points keep their distance from the apex; the creator's refusals
// and a failed run leave the inputs and the factory as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROLine.h"
#include "KROSkinOperator.h"
#include "KROShell.h"
#include "KROFace.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurTo2DMapping.h"
#include "KROTopDevelop.h"
#include "KROVertex.h"
#include "KROPoint.h"
#include "KROWireOperator.h"

using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// Points of a developed curve against their closed form; lengths of the
// developed wires against the source's (both within the length tolerance
// of the march, well inside the resolution 1e-3).
constexpr double kPointTol = 1e-3;
constexpr double kLengthTol = 1e-4;
// The length of the helix z = 10 theta / pi on the cylinder R = 5 over a
// half turn: sqrt(25 pi^2 + 100).
const double kHelixLength = std::sqrt(25.0 * KROPI * KROPI + 100.0);

// The plane z = 0 over [-30, 40]^2, its parameters x and y.
KROSurface* FloorSurface(KROGeoFactory* f) {
  KROSurface* s = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  s->SetLimits(KROSurLimits(-30.0, 40.0, -30.0, 40.0));
  return s;
}

// A wire of the curves, each over its limits, in their order.
KROBody* WireOf(KROGeoFactory* f, std::vector<KROCurve*> curves, KROBody* target = nullptr) {
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), target,
                     KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetResult();
}

// A wire of straight segments of the surface's parameter plane, joined end
// to end (closed when the last end is the first start).
KROBody* WireOn(KROGeoFactory* f, KROSurface* surface, const std::vector<std::pair<double, double>>& uvs) {
  std::vector<KROCurve*> curves;
  for (size_t i = 0; i + 1 < uvs.size(); ++i)
    curves.push_back(f->CreatePLine(KROSurParam(uvs[i].first, uvs[i].second),
                                    KROSurParam(uvs[i + 1].first, uvs[i + 1].second), surface));
  return WireOf(f, curves);
}

double WireLength(KROBody* body) {
  double total = 0.0;
  for (KROCell* e : kro_fixtures::CellsOf(body, 1)) {
    KROCrvParam a, b;
    static_cast<KROEdge*>(e)->GetVerticesParamsOnEdgeCurve(&a, &b);
    KROMassProperties1D m(static_cast<KROEdge*>(e)->GetCurve());
    total += std::fabs(m.GetLengthFromParams(a, b));
  }
  return total;
}

// Every edge of the body sampled (its ends included).
template <class Check>
void ForEachSample(KROBody* body, Check check) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    for (int k = 0; k <= 40; ++k) {
      const double t = a.GetParam() + (b.GetParam() - a.GetParam()) * k / 40.0;
      check(e->GetCurve()->EvalPoint(KROCrvParam(t, e->GetCurve())));
    }
  }
}

std::vector<KROMathPoint> VertexPoints(KROBody* body) {
  std::vector<KROMathPoint> points;
  for (KROCell* v : kro_fixtures::CellsOf(body, 0))
    points.push_back(static_cast<KROVertex*>(v)->GetPoint()->GetMathPoint());
  return points;
}

bool HasPointNear(const std::vector<KROMathPoint>& points, const KROMathPoint& p) {
  for (const KROMathPoint& q : points)
    if (q.DistanceTo(p) <= kPointTol) return true;
  return false;
}

// Develops the wire from the first skin onto the second; the result.
KROBody* Develop(KROGeoFactory* f, KROBody* wire, KROBody* first, KROBody* second, KROFace* start = nullptr) {
  KROSurTo2DGlobalMapping in(f), out(f);
  std::unique_ptr<KROTopDevelop> op(CreateTopOpDevelop(f, wire, first, second, &in, &out, nullptr));
  if (start) op->SetStartFace(start);
  op->Run();
  return op->GetResult();
}

// The segment (0, 0)-(5 pi, 10) of the plane z = 0 onto the cylinder R = 5
// about z developed from its seam: the helix z = 10 theta / pi from (5, 0,
// 0) to (-5, 0, 10), sqrt(25 pi^2 + 100) long; the segment either way.
TEST(TopDevelop, SegmentOntoACylinderIsAHelix) {
  for (bool reversed : {false, true}) {
    FactoryScope f;
    KROSurface* floor = FloorSurface(f);
    KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
    const std::pair<double, double> a(0.0, 0.0), b(5.0 * KROPI, 10.0);
    KROBody* wire = reversed ? WireOn(f, floor, {b, a}) : WireOn(f, floor, {a, b});
    KROBody* cylinder =
        kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
    KROBody* result = Develop(f, wire, skin, cylinder);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(result->GetDomain(1)->GetLowDimension(), 1);
    EXPECT_EQ(kro_fixtures::CountCells(result, 1), 1) << reversed;
    EXPECT_NEAR(WireLength(result), kHelixLength, kLengthTol * kHelixLength);
    EXPECT_NEAR(kHelixLength, 18.620959, 1e-6);
    ForEachSample(result, [&](const KROMathPoint& p) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPointTol);
      const double theta = std::atan2(std::fabs(p.GetY()), p.GetX());
      EXPECT_NEAR(p.GetZ(), 10.0 * theta / KROPI, kPointTol);
    });
    const std::vector<KROMathPoint> ends = VertexPoints(result);
    EXPECT_TRUE(HasPointNear(ends, KROMathPoint(5, 0, 0)));
    EXPECT_TRUE(HasPointNear(ends, KROMathPoint(-5, 0, 10)));
    // The inputs are untouched.
    EXPECT_EQ(wire->GetNbDomains(), 1);
    EXPECT_EQ(kro_fixtures::CountCells(wire, 1), 1);
  }
}

// The point of the cylinder R about the axis whose flat image (arc length
// from the seam, height) is (x, y), on the side `side` of the seam.
KROMathPoint OnCylinder(const KROMathAxis& axis, double r, double x, double y, int side) {
  const double a = x / r;
  return axis.GetOrigin() + (r * std::cos(a)) * KROMathVector(axis.GetFirstDirection()) +
         (side * r * std::sin(a)) * KROMathVector(axis.GetSecondDirection()) +
         y * KROMathVector(axis.GetThirdDirection());
}

double DistanceToAxis(const KROMathAxis& axis, const KROMathPoint& p) {
  const KROMathVector d = p - axis.GetOrigin();
  const KROMathVector n(axis.GetThirdDirection());
  const double h = d * n;
  return std::sqrt(std::max(0.0, d * d - h * h));
}

// A polyline of the plane onto cylinders R = 5 about the z axis and about a
// turned axis: every vertex goes to its image (arc length from the seam,
// height), every point on the cylinder, the length kept; an open wire of
// several edges gives one wire of as many edges or more (cut where its
// image crosses a face border), a closed polygon a closed wire; images
// running either way along the seam's direction.
TEST(TopDevelop, PolylinesOntoCylinders) {
  const KROMathAxis turned(KROMathPoint(1, -2, 3), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                           KROMathDirection(1, 0, 0));
  const struct {
    std::vector<std::pair<double, double>> uvs;
    bool closed;
  } cases[] = {
      {{{1.0, 0.0}, {4.0, 0.0}, {4.0, 6.0}, {10.0, 8.0}}, false},
      {{{1.0, 0.0}, {12.0, 5.0}}, false},
      {{{2.0, 1.0}, {9.0, 1.0}, {9.0, 7.0}, {2.0, 7.0}, {2.0, 1.0}}, true},
      {{{10.0, 5.0}, {6.0, 9.0}}, false},
      {{{20.0, 2.0}, {6.0, 12.0}}, false},
      // A turn of 160 degrees at the middle corner.
      {{{10.83, 8.85}, {3.17, 14.79}, {3.51, 11.40}}, false},
  };
  int index = 0;
  for (const KROMathAxis& axis : {KROMathAxis(), turned}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(index++);
      FactoryScope f;
      KROSurface* floor = FloorSurface(f);
      KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
      KROBody* wire = WireOn(f, floor, c.uvs);
      KROBody* cylinder =
          kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(axis, 5.0, -1.0, 20.0, 0.0, KRO2PI));
      KROBody* result = nullptr;
      const kro_fixtures::CaughtError e = CatchError([&] { result = Develop(f, wire, skin, cylinder); });
      ASSERT_FALSE(e.raised) << e.key;
      ASSERT_NE(result, nullptr);
      ASSERT_EQ(result->GetNbDomains(), 1) << kro_fixtures::CountCells(result, 1);
      EXPECT_EQ(result->GetDomain(1)->IsClosed() ? 1 : 0, c.closed ? 1 : 0);
      EXPECT_GE(kro_fixtures::CountCells(result, 1), static_cast<int>(c.uvs.size()) - 1);
      EXPECT_NEAR(WireLength(result), WireLength(wire), kLengthTol * WireLength(wire));
      ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR(DistanceToAxis(axis, p), 5.0, kPointTol); });
      // The side the plane's y turns to is the same for every vertex.
      const std::vector<KROMathPoint> points = VertexPoints(result);
      int side = 0;
      for (int s : {1, -1})
        if (HasPointNear(points, OnCylinder(axis, 5.0, c.uvs[1].first, c.uvs[1].second, s))) side = s;
      ASSERT_NE(side, 0);
      for (const auto& uv : c.uvs) EXPECT_TRUE(HasPointNear(points, OnCylinder(axis, 5.0, uv.first, uv.second, side)));
    }
  }
}

// A polyline turning back by 160 degrees at its middle corner, onto a
// cylinder of radius 4.438 in a turned frame (a seed of the harness's
// row): one wire through the corner's image, as long as the polyline.
TEST(TopDevelop, SharpTurnInATurnedFrame) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  const KROMathVector w(0.66156144571057374, 0.58035587668125943, -0.4748931563529446);
  const KROMathVector u(-0.17552099077040517, -0.49585261612538151, -0.85048372405390005);
  const KROMathAxis axis(KROMathPoint(2.5069489295827871, -2.3467755940081672, 2.8481369246509791), u, w ^ u, w);
  const double radius = 4.4380711626623173;
  const std::vector<std::pair<double, double>> corners = {{10.829468550792713, 8.8460660520163668},
                                                          {3.1655971069373714, 14.786271078844605},
                                                          {3.5064941584132825, 11.400539655751329}};
  KROBody* wire = WireOn(f, floor, corners);
  KROBody* cylinder =
      kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(axis, radius, -1.0, 20.0, 0.0, KRO2PI));
  KROBody* result = Develop(f, wire, skin, cylinder);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(WireLength(result), WireLength(wire), kLengthTol * WireLength(wire));
  ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR(DistanceToAxis(axis, p), radius, kPointTol); });
  const std::vector<KROMathPoint> points = VertexPoints(result);
  for (const auto& uv : corners)
    EXPECT_TRUE(HasPointNear(points, OnCylinder(axis, radius, uv.first, uv.second, 1)));
}

// A circle of the plane (two half circles) onto the cylinder: a closed
// curve of the same length, 2 pi r, whose points' heights stay within the
// circle's and whose arc lengths from the seam within its abscissae.
TEST(TopDevelop, CircleOntoACylinderIsClosed) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  const double r = 3.0, cx = 10.0, cy = 5.0;
  KROBody* wire = WireOf(f, {f.Get()->CreatePCircle(r, KROSurParam(cx, cy), 0.0, KROPI, floor),
                             f.Get()->CreatePCircle(r, KROSurParam(cx, cy), KROPI, KRO2PI, floor)});
  KROBody* cylinder =
      kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
  KROBody* result = Develop(f, wire, skin, cylinder);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_TRUE(result->GetDomain(1)->IsClosed());
  EXPECT_NEAR(WireLength(result), KRO2PI * r, kLengthTol * KRO2PI * r);
  ForEachSample(result, [&](const KROMathPoint& p) {
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kPointTol);
    EXPECT_GE(p.GetZ(), cy - r - kPointTol);
    EXPECT_LE(p.GetZ(), cy + r + kPointTol);
    const double theta = std::atan2(std::fabs(p.GetY()), p.GetX());
    EXPECT_LE(std::fabs(5.0 * theta - cx), r + kPointTol);
    // On the circle's image: (x - cx)^2 + (z - cy)^2 = r^2, x = 5 theta.
    EXPECT_NEAR(std::hypot(5.0 * theta - cx, p.GetZ() - cy), r, kPointTol);
  });
}

// A segment of the plane onto a cone of half-angle 30 degrees developed
// from its seam: the cone lays flat as a sector about its apex, so the
// image keeps its length and every point its distance from the apex; the
// ends are at the segment ends' distances from the plane's origin.
TEST(TopDevelop, SegmentOntoAConeKeepsLengthAndApexDistance) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  const double half = KROPI / 6.0;
  KROBody* cone = kro_fixtures::MakeSurfaceSkin(
      f, f.Get()->CreateCone(KROMathAxis(), 2.0, KROPI / 2.0 - half, 0.0, KRO2PI, 0.0, 12.0));
  const KROMathPoint apex(0, 0, -2.0 / std::tan(half));
  const std::pair<double, double> a(6.0 * std::cos(0.3), 6.0 * std::sin(0.3)), b(9.0 * std::cos(1.2), 9.0 * std::sin(1.2));
  KROBody* wire = WireOn(f, floor, {a, b});
  KROBody* result = Develop(f, wire, skin, cone);
  ASSERT_NE(result, nullptr);
  const double length = std::hypot(b.first - a.first, b.second - a.second);
  EXPECT_NEAR(WireLength(result), length, kLengthTol * length);
  // The nearest the segment comes to the plane's origin (the apex's image).
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double s = std::max(0.0, std::min(1.0, -(a.first * dx + a.second * dy) / (length * length)));
  const double nearest = std::hypot(a.first + s * dx, a.second + s * dy);
  ForEachSample(result, [&](const KROMathPoint& p) {
    const double rho = p.DistanceTo(apex);
    EXPECT_GE(rho, nearest - kPointTol);
    EXPECT_LE(rho, 9.0 + kPointTol);
    // On the cone: the distance to the axis is the height over the apex
    // times tan(half).
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), (p.GetZ() - apex.GetZ()) * std::tan(half), kPointTol);
  });
  std::vector<double> apexDistances;
  for (const KROMathPoint& p : VertexPoints(result)) apexDistances.push_back(p.DistanceTo(apex));
  ASSERT_EQ(apexDistances.size(), 2u);
  EXPECT_NEAR(std::min(apexDistances[0], apexDistances[1]), 6.0, kPointTol);
  EXPECT_NEAR(std::max(apexDistances[0], apexDistances[1]), 9.0, kPointTol);
}

// Onto a plane in a turned frame the develop is the rigid motion taking
// the plane's coordinates to the target's: every corner of a polyline goes
// to origin + x e1 + y e2, and the result is as long as the polyline.
TEST(TopDevelop, OntoATurnedPlaneIsARigidMotion) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  const KROMathPoint origin(1, 2, 3);
  const KROMathVector e1 = KROMathVector(1, 1, 0) * (1.0 / std::sqrt(2.0));
  const KROMathVector e2 = KROMathVector(-1, 1, 2) * (1.0 / std::sqrt(6.0));
  KROSurface* plane = f.Get()->CreatePlane(origin, e1, e2);
  plane->SetLimits(KROSurLimits(-30.0, 40.0, -30.0, 40.0));
  KROBody* target = kro_fixtures::MakeSurfaceSkin(f, plane);
  const std::vector<std::pair<double, double>> corners = {{1.0, 2.0}, {7.0, -3.0}, {12.0, 4.0}};
  KROBody* wire = WireOn(f, floor, corners);
  KROBody* result = Develop(f, wire, skin, target);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(WireLength(result), WireLength(wire), kLengthTol * WireLength(wire));
  const KROMathVector normal = e1 ^ e2;
  ForEachSample(result, [&](const KROMathPoint& p) { EXPECT_NEAR((p - origin) * normal, 0.0, kPointTol); });
  const std::vector<KROMathPoint> points = VertexPoints(result);
  for (const auto& uv : corners) EXPECT_TRUE(HasPointNear(points, origin + uv.first * e1 + uv.second * e2));
}

// A free border of the target ends the ribbon where the image leaves the
// skin: the segment x = 2, 2 <= y <= 30 onto the cylinder of heights -1 to
// 20 is the ruling at arc length 2 from z = 2 up to the border z = 20.
TEST(TopDevelop, ImageLeavingTheTargetStopsAtItsBorder) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  KROBody* wire = WireOn(f, floor, {{2.0, 2.0}, {2.0, 30.0}});
  KROBody* cylinder =
      kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
  KROBody* result = Develop(f, wire, skin, cylinder);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(WireLength(result), 18.0, kLengthTol * 18.0);
  const double a = 2.0 / 5.0;
  ForEachSample(result, [&](const KROMathPoint& p) {
    EXPECT_NEAR(p.GetX(), 5.0 * std::cos(a), kPointTol);
    EXPECT_NEAR(std::fabs(p.GetY()), 5.0 * std::sin(a), kPointTol);
  });
  const std::vector<KROMathPoint> ends = VertexPoints(result);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(std::fmin(ends[0].GetZ(), ends[1].GetZ()), 2.0, kPointTol);
  EXPECT_NEAR(std::fmax(ends[0].GetZ(), ends[1].GetZ()), 20.0, kPointTol);
}

// The start face: each face of the cylinder given as the face the ribbon
// starts on gives the same helix.
TEST(TopDevelop, StartFaceGivesTheSameHelix) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  KROBody* wire = WireOn(f, floor, {{0.0, 0.0}, {5.0 * KROPI, 10.0}});
  KROBody* cylinder =
      kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
  KRODomain* shell = cylinder->GetDomain(1);
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROBody* result = Develop(f, wire, skin, cylinder, static_cast<KROFace*>(shell->GetCell(i)));
    ASSERT_NE(result, nullptr) << i;
    EXPECT_NEAR(WireLength(result), kHelixLength, kLengthTol * kHelixLength) << i;
  }
}

// The creator's refusals, in their order (null bodies first, then the
// domain counts, then the dimensions); nothing is made and the bodies keep
// their domains.
TEST(TopDevelop, CreatorRefusals) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  KROBody* wire = WireOn(f, floor, {{0.0, 0.0}, {5.0, 1.0}});
  KROBody* twoWires = WireOn(f, floor, {{0.0, 0.0}, {5.0, 1.0}});
  {
    WireOf(f, {f.Get()->CreatePLine(KROSurParam(8, 8), KROSurParam(9, 9), floor)}, twoWires);
  }
  KROBody* twoShells = kro_fixtures::MakeSurfaceSkin(f, floor);
  {
    KROSurface* other = f.Get()->CreatePlane(KROMathPoint(0, 0, 50), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    other->SetLimits(KROSurLimits(0.0, 1.0, 0.0, 1.0));
    KROSkinOperator op(f, other, twoShells);
    op.Run();
  }
  ASSERT_EQ(twoWires->GetNbDomains(), 2);
  ASSERT_EQ(twoShells->GetNbDomains(), 2);
  KROSurTo2DGlobalMapping in(f), out(f);
  const struct {
    KROBody *w, *s1, *s2;
    const char* key;
    unsigned int number;
    const char* parameter;
  } cases[] = {
      {nullptr, skin, skin, "TopOpInNull", 0, nullptr},
      {wire, nullptr, skin, "TopOpInNull", 0, nullptr},
      {twoWires, skin, nullptr, "TopOpInNull", 0, nullptr},
      {twoWires, skin, skin, "TopOpInNonConnectedBody", 12, nullptr},
      {wire, twoShells, skin, "TopOpInNonConnectedBody", 12, nullptr},
      {wire, skin, twoShells, "TopOpInNonConnectedBody", 12, nullptr},
      {skin, skin, skin, "TopOpInInvalidDimension", 7, "1"},
      {wire, wire, skin, "TopOpInInvalidDimension", 7, "2"},
      {wire, skin, wire, "TopOpInInvalidDimension", 7, "2"},
  };
  for (const auto& c : cases) {
    const int objects = f.Get()->GetNbObjects();
    std::string parameter;
    bool raised = false;
    KRO_TRY { delete CreateTopOpDevelop(f, c.w, c.s1, c.s2, &in, &out, nullptr); }
    KRO_CATCH(KROError, e) {
      raised = true;
      EXPECT_STREQ(e->IsA(), "KROTopOpInError");
      EXPECT_STREQ(e->GetMsgId(), c.key);
      EXPECT_STREQ(e->GetCatalogName(), "BrepOps");
      EXPECT_EQ(static_cast<unsigned int>(e->GetId()), c.number) << c.key;
      EXPECT_EQ(e->GetNLSParameterCount(), c.parameter ? 1 : 0);
      if (c.parameter && e->GetNLSParameter(1)) parameter = e->GetNLSParameter(1);
    }
    KRO_ENDTRY
    EXPECT_TRUE(raised) << c.key;
    if (c.parameter) EXPECT_EQ(parameter, c.parameter);
    EXPECT_EQ(f.Get()->GetNbObjects(), objects) << c.key;
  }
  EXPECT_EQ(twoWires->GetNbDomains(), 2);
  EXPECT_EQ(twoShells->GetNbDomains(), 2);
  EXPECT_EQ(wire->GetNbDomains(), 1);
  EXPECT_EQ(skin->GetNbDomains(), 1);
}

// Runs that fail: a target that cannot be laid flat (a sphere) gives no
// step, so no ribbon; a wire whose curve has no pcurve on the source skin
// (a line in space) cannot be read flat: the ribbon's internal error 23.
// Either way GetResult is null, the factory holds its former objects and the
// inputs keep their cells.
TEST(TopDevelop, FailedRunsLeaveNothing) {
  FactoryScope f;
  KROSurface* floor = FloorSurface(f);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, floor);
  KROBody* onFloor = WireOn(f, floor, {{1.0, 0.0}, {4.0, 2.0}});
  KROBody* inSpace = nullptr;
  {
    KROLine* line = f.Get()->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(4, 2, 0));
    line->SetLimits(KROCrvLimits(0.0, std::hypot(3.0, 2.0)));
    inSpace = WireOf(f, {line});
  }
  KROBody* sphere = kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateSphere(KROMathAxis(), 5.0));
  KROBody* cylinder =
      kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
  const struct {
    KROBody *wire, *target;
    const char* key;
  } cases[] = {
      {onFloor, sphere, "TopOpInInitialization_ERR_5004"},
      {inSpace, cylinder, "TopOpIntRibbonInternalError"},
  };
  for (const auto& c : cases) {
    const int objects = f.Get()->GetNbObjects();
    const int cells = kro_fixtures::CountCells(c.target, -1) + kro_fixtures::CountCells(c.wire, -1);
    KROSurTo2DGlobalMapping in(f), out(f);
    std::unique_ptr<KROTopDevelop> op(CreateTopOpDevelop(f, c.wire, skin, c.target, &in, &out, nullptr));
    const kro_fixtures::CaughtError e = CatchError([&] { op->Run(); });
    EXPECT_TRUE(e.raised) << c.key;
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(op->GetResult(), nullptr);
    EXPECT_EQ(f.Get()->GetNbObjects(), objects) << c.key;
    EXPECT_EQ(kro_fixtures::CountCells(c.target, -1) + kro_fixtures::CountCells(c.wire, -1), cells);
  }
}

}  // namespace
