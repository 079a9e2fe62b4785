// The constant ball traced between curved supports, against closed forms:
// a plane and a cylinder (tori), two parallel cylinders (two straight
// pieces), with the supports swapped and from start points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROBezierSurface.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSurParam.h"
#include "KROSurLimits.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROTorus.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROSurface.h"

using namespace kro_connect_test;

namespace {

constexpr double kSample = 1e-4;  // a tenth of the resolution

struct Contacts {
  KROMathPoint centre, c[2];
};

Contacts Evaluate(const KROConnect& connect, KROSurface* const s[2], const std::vector<double>& x) {
  Contacts k;
  k.centre = connect.GetCentre(x);
  for (int i = 0; i < 2; ++i) s[i]->Evaluate(x[2 * i], x[2 * i + 1], &k.c[i]);
  return k;
}

struct TorusCase {
  bool sphere;  // else a cylinder
  bool outside;
  double major;  // closed forms for R = 5, r = 1: the centre's circle
  double wallZ, wallRho;  // the contact circle on the curved support
  bool swapped;
  bool started;
};

using PlaneRevolutionTest = FactoryTest<TorusCase>;

// Plane z = 0 and the cylinder or sphere R = 5 about the z axis, r = 1: one
// loop, the centre on a circle z = 1, the plane contact under it, the
// curved support's contact on its own circle.
TEST_P(PlaneRevolutionTest, OneLoopOnTheTorus) {
  const TorusCase c = GetParam();
  const double r = 1.0, radius = 5.0;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = c.sphere ? static_cast<KROSurface*>(g.f->CreateSphere(KROMathAxis(), radius))
                                  : g.f->CreateCylinder(KROMathAxis(), radius, -10.0, 10.0, 0.0, KRO2PI);
  const KROMathPoint wallPoint(c.wallRho, 0, c.wallZ);
  const int oc = SideOf(cylinder, wallPoint, c.sphere ? KROMathPoint(0, 0, 0) : KROMathPoint(0, 0, c.wallZ),
                        c.outside);
  KROSurface* s[2] = {plane, cylinder};
  int o[2] = {1, oc};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  const int count = g.f->GetNbObjects();
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  const int onPlane = c.swapped ? 1 : 0;
  connect->SetLimits(onPlane, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  if (c.started) {
    // Near the section over (0, major): the plane contact there, the
    // curved support's contact beside it.
    KROSurParam onCylinder, onFloor;
    ASSERT_EQ(cylinder->GetParamOfPoint(KROMathPoint(0, c.wallRho, c.wallZ), onCylinder), 1);
    ASSERT_EQ(plane->GetParamOfPoint(KROMathPoint(0, c.major, 0), onFloor), 1);
    std::vector<double> x = {onFloor.GetU() + 0.05, onFloor.GetV() - 0.05, onCylinder.GetU() + 0.01,
                             onCylinder.GetV() + 0.05};
    if (c.swapped) x = {x[2], x[3], x[0], x[1]};
    connect->SetStartPoints({x});
  }
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), 1);
  const std::vector<std::vector<double>>& pts = connect->GetSolutionPoints(0);
  ASSERT_GT(pts.size(), 8u);
  double turn = 0.0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Contacts k = Evaluate(*connect, s, pts[i]);
    EXPECT_NEAR(std::hypot(k.centre.GetX(), k.centre.GetY()), c.major, kSample);
    EXPECT_NEAR(k.centre.GetZ(), r, kSample);
    const KROMathPoint& floor = k.c[onPlane];
    const KROMathPoint& wall = k.c[1 - onPlane];
    EXPECT_NEAR(floor.GetZ(), 0.0, kSample);
    EXPECT_NEAR(std::hypot(floor.GetX(), floor.GetY()), c.major, kSample);
    EXPECT_NEAR(wall.GetZ(), c.wallZ, kSample);
    EXPECT_NEAR(std::hypot(wall.GetX(), wall.GetY()), c.wallRho, kSample);
    if (i > 0) {
      const KROMathPoint prev = connect->GetCentre(pts[i - 1]);
      turn += std::remainder(std::atan2(k.centre.GetY(), k.centre.GetX()) - std::atan2(prev.GetY(), prev.GetX()),
                             KRO2PI);
    }
  }
  // Once round.
  EXPECT_NEAR(std::fabs(turn), KRO2PI, kSample);
  connect.reset();
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, PlaneRevolutionTest,
    ::testing::Values(TorusCase{false, true, 6.0, 1.0, 5.0, false, false}, TorusCase{false, false, 4.0, 1.0, 5.0, false, false},
                      TorusCase{false, true, 6.0, 1.0, 5.0, true, false}, TorusCase{false, false, 4.0, 1.0, 5.0, true, false},
                      TorusCase{false, true, 6.0, 1.0, 5.0, false, true}, TorusCase{false, false, 4.0, 1.0, 5.0, true, true},
                      TorusCase{true, true, 5.916080, 5.0 / 6.0, 4.930066, false, false},
                      TorusCase{true, false, 3.872983, 1.25, 4.841229, false, false},
                      TorusCase{true, true, 5.916080, 5.0 / 6.0, 4.930066, true, true},
                      TorusCase{true, false, 3.872983, 1.25, 4.841229, true, false}));

struct ArcCase {
  bool outside;
  double from, to;  // the cylinder's window, as angles about the axis
  bool swapped;
  double start;  // the start's angle, or negative for none
  bool cut;      // the solutions cut at the start
  std::vector<double> ends;  // the angles the pieces run between, sorted
};

using PlaneCylinderArcTest = FactoryTest<ArcCase>;

// Plane z = 0 and the cylinder R = 5 about an oblique axis through
// (1, 2, 3), r = 1, the cylinder's window part of a turn: the solution is
// the arc of the torus's centre circle (radius 6 or 4, height 1 over the
// plane) over the window, cut at a start where asked; the pieces' ends on
// the window's angles and the start's.
TEST_P(PlaneCylinderArcTest, ArcOverThePartOfATurn) {
  const ArcCase c = GetParam();
  const double r = 1.0, radius = 5.0, major = c.outside ? 6.0 : 4.0;
  const KROMathPoint origin(1, 2, 3);
  const KROMathVector z = KROMathVector(1, 2, 2) * (1.0 / 3.0), x = KROMathVector(2, -2, 1) * (1.0 / 3.0);
  const KROMathVector y = z ^ x;
  const KROMathAxis frame(origin, KROMathDirection(x), KROMathDirection(y), KROMathDirection(z));
  KROSurface* plane = g.f->CreatePlane(origin, x, y);
  KROSurface* cylinder = g.f->CreateCylinder(frame, radius, -10.0, 10.0, 0.0, KRO2PI);
  auto at = [&](double rho, double angle, double h) {
    return origin + x * (rho * std::cos(angle)) + y * (rho * std::sin(angle)) + z * h;
  };
  const int oc = SideOf(cylinder, at(radius, 0.0, r), at(0.0, 0.0, r), c.outside);
  KROSurface* s[2] = {plane, cylinder};
  int o[2] = {1, oc};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  const int onPlane = c.swapped ? 1 : 0;
  connect->SetLimits(onPlane, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  const double scale = cylinder->GetUPeriod() / KRO2PI;
  KROSurParam p;
  ASSERT_EQ(cylinder->GetParamOfPoint(at(radius, 0.5, 1.0), p), 1);
  ASSERT_NEAR(p.GetU(), 0.5 * scale, kSample);
  connect->SetLimits(1 - onPlane, KROSurLimits(c.from * scale, c.to * scale, -10.0, 10.0));
  if (c.start >= 0.0) {
    // The section at that angle.
    KROSurParam onCylinder, onFloor;
    ASSERT_EQ(cylinder->GetParamOfPoint(at(radius, c.start, r), onCylinder), 1);
    ASSERT_EQ(plane->GetParamOfPoint(at(major, c.start, 0.0), onFloor), 1);
    std::vector<double> x0 = {onFloor.GetU(), onFloor.GetV(), onCylinder.GetU(), onCylinder.GetV()};
    if (c.swapped) x0 = {x0[2], x0[3], x0[0], x0[1]};
    connect->SetStartPoints({x0}, c.cut ? KROConnect::kCutAtStartPoints : 0);
  }
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), static_cast<int>(c.ends.size()) - 1);
  // Each piece's angles, from its centres; together they tile the window.
  std::vector<std::pair<double, double>> spans;
  for (int i = 0; i < connect->GetNumberOfSolutions(); ++i) {
    EXPECT_EQ(connect->IsClosed(i), 0);
    const std::vector<std::vector<double>>& pts = connect->GetSolutionPoints(i);
    ASSERT_GE(pts.size(), 2u);
    std::vector<double> angles;
    for (const std::vector<double>& q : pts) {
      const Contacts k = Evaluate(*connect, s, q);
      const KROMathVector w = k.centre - origin;
      EXPECT_NEAR(w * z, r, kSample);
      EXPECT_NEAR(std::hypot(w * x, w * y), major, kSample);
      const KROMathVector f = k.c[onPlane] - origin, wall = k.c[1 - onPlane] - origin;
      EXPECT_NEAR(f * z, 0.0, kSample);
      EXPECT_NEAR(std::hypot(f * x, f * y), major, kSample);
      EXPECT_NEAR(wall * z, r, kSample);
      EXPECT_NEAR(std::hypot(wall * x, wall * y), radius, kSample);
      // Unwrapped along the piece.
      const double a = std::atan2(w * y, w * x);
      angles.push_back(angles.empty() ? a : angles.back() + std::remainder(a - angles.back(), KRO2PI));
    }
    std::pair<double, double> span(*std::min_element(angles.begin(), angles.end()),
                                   *std::max_element(angles.begin(), angles.end()));
    const double shift = KRO2PI * std::floor((span.first - c.from + kSample) / KRO2PI);
    spans.emplace_back(span.first - shift, span.second - shift);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 0; i < spans.size(); ++i) {
    EXPECT_NEAR(spans[i].first * major, c.ends[i] * major, kSample);
    EXPECT_NEAR(spans[i].second * major, c.ends[i + 1] * major, kSample);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaneCylinderArcTest,
    ::testing::Values(ArcCase{true, 0.0, KROPI, false, -1.0, false, {0.0, KROPI}},
                      ArcCase{false, 0.5 * KROPI, KRO2PI, true, -1.0, false, {0.5 * KROPI, KRO2PI}},
                      ArcCase{true, 0.0, KROPI, false, 0.5 * KROPI, true, {0.0, 0.5 * KROPI, KROPI}},
                      ArcCase{false, 0.0, KROPI, true, 0.75 * KROPI, true, {0.0, 0.75 * KROPI, KROPI}},
                      ArcCase{true, KROPI, 1.75 * KROPI, true, 1.25 * KROPI, false, {KROPI, 1.75 * KROPI}},
                      ArcCase{true, 0.0, KRO2PI, false, 0.5 * KROPI, true, {0.5 * KROPI, 2.5 * KROPI}}));

struct ParallelCase {
  bool swapped;
  bool started;
};

using ParallelCylindersTest = FactoryTest<ParallelCase>;

// Cylinders of radius 4 about parallel axes through (0, 0) and (6, 0), the
// ball r = 1 outside both: two straight pieces over the heights, centres at
// (3, +-4), contacts (2.4, +-3.2) and (3.6, +-3.2), the section an arc of
// 2 atan(3/4).
TEST_P(ParallelCylindersTest, TwoStraightPieces) {
  const ParallelCase c = GetParam();
  const double r = 1.0, height = 10.0;
  KROSurface* a = g.f->CreateCylinder(KROMathAxis(), 4.0, 0.0, height, 0.0, KRO2PI);
  KROSurface* b = g.f->CreateCylinder(KROMathAxis(KROMathPoint(6, 0, 0)), 4.0, 0.0, height, 0.0, KRO2PI);
  const int oa = SideOf(a, KROMathPoint(4, 0, 1), KROMathPoint(0, 0, 1), true);
  const int ob = SideOf(b, KROMathPoint(2, 0, 1), KROMathPoint(6, 0, 1), true);
  KROSurface* s[2] = {a, b};
  int o[2] = {oa, ob};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  const int count = g.f->GetNbObjects();
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  std::vector<std::vector<double>> starts;
  if (c.started) {
    for (double side : {1.0, -1.0}) {
      KROSurParam p0, p1;
      ASSERT_EQ(s[0]->GetParamOfPoint(KROMathPoint(c.swapped ? 3.6 : 2.4, 3.2 * side, 5.0), p0), 1);
      ASSERT_EQ(s[1]->GetParamOfPoint(KROMathPoint(c.swapped ? 2.4 : 3.6, 3.2 * side, 5.0), p1), 1);
      starts.push_back({p0.GetU() + 0.02, p0.GetV() + 0.1, p1.GetU() - 0.02, p1.GetV()});
    }
    connect->SetStartPoints(starts);
  }
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 2);
  double sides = 0.0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(connect->IsClosed(i), 0);
    const std::vector<std::vector<double>>& pts = connect->GetSolutionPoints(i);
    ASSERT_GE(pts.size(), 2u);
    const KROMathPoint first = connect->GetCentre(pts.front()), last = connect->GetCentre(pts.back());
    EXPECT_NEAR(std::fabs(last.GetZ() - first.GetZ()), height, kSample);
    const double side = first.GetY() > 0.0 ? 1.0 : -1.0;
    sides += side;
    for (const std::vector<double>& x : pts) {
      const Contacts k = Evaluate(*connect, s, x);
      EXPECT_NEAR(k.centre.GetX(), 3.0, kSample);
      EXPECT_NEAR(k.centre.GetY(), 4.0 * side, kSample);
      const KROMathPoint& onA = k.c[c.swapped ? 1 : 0];
      const KROMathPoint& onB = k.c[c.swapped ? 0 : 1];
      EXPECT_NEAR(onA.GetX(), 2.4, kSample);
      EXPECT_NEAR(onA.GetY(), 3.2 * side, kSample);
      EXPECT_NEAR(onB.GetX(), 3.6, kSample);
      EXPECT_NEAR(onB.GetY(), 3.2 * side, kSample);
      const KROMathVector da = onA - k.centre, db = onB - k.centre;
      EXPECT_NEAR(std::acos(da * db / (da.Norm() * db.Norm())), 2.0 * std::atan(0.75), kSample);
    }
  }
  EXPECT_EQ(sides, 0.0);
  connect.reset();
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

INSTANTIATE_TEST_SUITE_P(Orders, ParallelCylindersTest,
                         ::testing::Values(ParallelCase{false, false}, ParallelCase{true, false},
                                           ParallelCase{false, true}, ParallelCase{true, true}));

// No section: a ball larger than the concave cylinder, balls that fit
// nowhere between coaxial cylinders, or exactly between them (the offsets
// coincide: no section is isolated), a plane touching the cylinder along a
// line with the ball outside both (the offsets touch along the line).
TEST(ConnectTraced, NoSectionAnswersNothing) {
  Factory g;
  KROSurface* inner = g.f->CreateCylinder(KROMathAxis(), 3.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSurface* outer = g.f->CreateCylinder(KROMathAxis(), 7.0, 0.0, 10.0, 0.0, KRO2PI);
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const int oi = SideOf(inner, KROMathPoint(3, 0, 1), KROMathPoint(0, 0, 1), true);
  const int oo = SideOf(outer, KROMathPoint(7, 0, 1), KROMathPoint(0, 0, 1), false);
  struct Row {
    KROSurface* s1;
    int o1;
    KROSurface* s2;
    int o2;
    double r;
  };
  // The plane x = 7 (normal +x), tangent to the outer cylinder.
  KROSurface* touching = g.f->CreatePlane(KROMathPoint(7, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  const int ot = SideOf(outer, KROMathPoint(7, 0, 1), KROMathPoint(0, 0, 1), true);
  const std::vector<Row> rows = {{floor, 1, outer, oo, 8.0},
                                 {inner, oi, outer, oo, 1.0},
                                 {inner, oi, outer, oo, 2.0},
                                 {touching, 1, outer, ot, 1.0}};
  const int count = g.f->GetNbObjects();
  for (size_t i = 0; i < rows.size(); ++i) {
    const KROConstantFilletTool tool(rows[i].r);
    std::unique_ptr<KROConnect> connect(CreateConnect(g.f, rows[i].s1, rows[i].o1, rows[i].s2, rows[i].o2, &tool, 1));
    if (rows[i].s1 == floor || rows[i].s1 == touching) connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
    connect->Run();
    EXPECT_EQ(connect->GetNumberOfSolutions(), 0) << "row " << i;
    connect.reset();
    EXPECT_EQ(g.f->GetNbObjects(), count) << "row " << i;
  }
}

// A start point no section passes near raises and makes nothing; the
// operator stays usable.
TEST(ConnectTraced, StartPointOffEverySection) {
  Factory g;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(cylinder, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), true);
  const KROConstantFilletTool tool(1.0);
  const int count = g.f->GetNbObjects();
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, plane, 1, cylinder, oc, &tool, 1));
  connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  KROSurParam far;
  ASSERT_EQ(cylinder->GetParamOfPoint(KROMathPoint(5, 0, 9), far), 1);
  // The cylinder held to a patch far up its wall: no section reaches it.
  connect->SetLimits(1, KROSurLimits(far.GetU() - 0.1, far.GetU() + 0.1, far.GetV() - 0.1, far.GetV() + 0.1));
  connect->SetStartPoints({{6.0, 0.0, far.GetU(), far.GetV()}});
  EXPECT_THROW(connect->Run(), KROErrorThrow);
  EXPECT_THROW(connect->GetNumberOfSolutions(), KROErrorThrow);
  EXPECT_THROW(connect->SetStartPoints({{1.0, 2.0, 3.0}}), KROErrorThrow);
  EXPECT_THROW(connect->SetStartPoints({{1.0, 2.0, 3.0, std::nan("")}}), KROErrorThrow);
  connect.reset();
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

// A start point on the cylinder's seam handed with the periodic parameter
// at the period's end while the cylinder's limits start at the seam (or at
// the period's start while they end there, or a hair off the seam on the
// far side of the period): it is the seam's section all the same. Plane
// z = 0 and the cylinder R = 5 about the z axis held to half a turn from
// the seam, the ball r = 1 outside (the centre on the circle of radius 6)
// or inside (radius 4), at z = 1: one open piece, half the centre's
// circle, its contacts on their circles.
TEST(ConnectTraced, StartPointOnTheSeamFromEitherEnd) {
  struct Row {
    bool outside;
    bool firstHalf;  // the limits from the seam, else up to it
    double u;        // the start's parameter in periods
    double off;      // and its shift off that, in the parameter's units
  };
  const Row rows[] = {
      {true, true, 1.0, 0.0},  {false, true, 1.0, 0.0},  {true, true, 1.0, -1e-7}, {true, true, -1.0, 0.0},
      {true, false, 0.0, 0.0}, {false, false, 0.0, 0.0}, {true, false, 0.0, 1e-7}, {false, false, 2.0, 0.0},
      {false, true, 1.0, -1e-13}, {false, true, 3.0, -1e-9},
  };
  const double r = 1.0, radius = 5.0;
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(::testing::Message() << "row " << i);
    Factory g;
    KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), radius, -10.0, 10.0, 0.0, KRO2PI);
    ASSERT_TRUE(cylinder->IsUPeriodic());
    const double period = cylinder->GetUPeriod();
    const double major = row.outside ? radius + r : radius - r;
    const int oc = SideOf(cylinder, KROMathPoint(radius, 0, r), KROMathPoint(0, 0, r), row.outside);
    const KROConstantFilletTool tool(r);
    const int count = g.f->GetNbObjects();
    std::unique_ptr<KROConnect> connect(CreateConnect(g.f, plane, 1, cylinder, oc, &tool, 1));
    connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
    KROSurParam seam, onFloor;
    ASSERT_EQ(cylinder->GetParamOfPoint(KROMathPoint(radius, 0, r), seam), 1);
    ASSERT_EQ(plane->GetParamOfPoint(KROMathPoint(major, 0, 0), onFloor), 1);
    // The seam at the period's start.
    const double u0 = seam.GetU() - std::round(seam.GetU() / period) * period;
    ASSERT_NEAR(u0, 0.0, 1e-12);
    const double half = 0.5 * period;
    connect->SetLimits(1, row.firstHalf ? KROSurLimits(0.0, half, -10.0, 10.0)
                                        : KROSurLimits(half, period, -10.0, 10.0));
    connect->SetStartPoints({{onFloor.GetU(), onFloor.GetV(), row.u * period + row.off, seam.GetV()}});
    bool ran = true;
    try {
      connect->Run();
    } catch (const KROErrorThrow& e) {
      ADD_FAILURE() << "raised " << e.Get()->GetMsgId();
      ran = false;
    }
    if (!ran) continue;
    ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
    EXPECT_EQ(connect->IsClosed(0), 0);
    KROSurface* s[2] = {plane, cylinder};
    const std::vector<std::vector<double>>& pts = connect->GetSolutionPoints(0);
    ASSERT_GT(pts.size(), 4u);
    double turn = 0.0;
    for (size_t k = 0; k < pts.size(); ++k) {
      const Contacts c = Evaluate(*connect, s, pts[k]);
      EXPECT_NEAR(std::hypot(c.centre.GetX(), c.centre.GetY()), major, kSample);
      EXPECT_NEAR(c.centre.GetZ(), r, kSample);
      EXPECT_NEAR(c.c[0].GetZ(), 0.0, kSample);
      EXPECT_NEAR(std::hypot(c.c[0].GetX(), c.c[0].GetY()), major, kSample);
      EXPECT_NEAR(c.c[1].GetZ(), r, kSample);
      EXPECT_NEAR(std::hypot(c.c[1].GetX(), c.c[1].GetY()), radius, kSample);
      if (k > 0) {
        const KROMathPoint prev = connect->GetCentre(pts[k - 1]);
        turn += std::remainder(std::atan2(c.centre.GetY(), c.centre.GetX()) - std::atan2(prev.GetY(), prev.GetX()),
                               KRO2PI);
      }
    }
    // Half round, from the seam to the opposite line.
    EXPECT_NEAR(std::fabs(turn), KROPI, kSample);
    connect.reset();
    EXPECT_EQ(g.f->GetNbObjects(), count);
  }
}

}  // namespace

namespace {

// Plane z = 0 and the cylinder R = 5, the ball r = 1 outside: singular
// points at the sections over the x axis cut the loop there; the pieces,
// half the centre's circle of radius 6 each, start and end at them.
TEST(ConnectTraced, SingularPointsCutTheLoop) {
  Factory g;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(cylinder, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), true);
  const KROConstantFilletTool tool(1.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, plane, 1, cylinder, oc, &tool, 1));
  connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->GetPointingPoint(0), 0);
  std::vector<std::vector<double>> singular;
  for (double x : {6.0, -6.0}) {
    KROSurParam p;
    ASSERT_EQ(cylinder->GetParamOfPoint(KROMathPoint(x * 5.0 / 6.0, 0, 1), p), 1);
    singular.push_back({x, 0.0, p.GetU(), p.GetV()});
  }
  connect->SetSingularPoints(singular);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(connect->IsClosed(i), 0);
    EXPECT_EQ(connect->GetPointingPoint(i), 1);
    std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(i));
    double w0, w1;
    piece->GetRange(w0, w1);
    EXPECT_NEAR(w1 - w0, 6.0 * KROPI, 1e-3);
    for (double w : {w0, w1}) {
      const KROSurParam p = piece->GetPointOnTrack(0, w);
      EXPECT_NEAR(std::fabs(p.GetU()), 6.0, 1e-4);
      EXPECT_NEAR(p.GetV(), 0.0, 1e-4);
    }
  }
  EXPECT_THROW(connect->GetPointingPoint(2), KROErrorThrow);
  EXPECT_THROW(connect->SetSingularPoints({{1.0, 2.0, 3.0}}), KROErrorThrow);
  // Two surfaces take the support tables (0, 1) and (1, 0) only.
  connect->SetSupportOrder({0, 1});
  for (const std::vector<int>& bad : {std::vector<int>{0, 2, 1}, std::vector<int>{0}, std::vector<int>{1, 1}})
    EXPECT_THROW(connect->SetSupportOrder(bad), KROErrorThrow);
  EXPECT_EQ(connect->GetSupportOrder(), (std::vector<int>{0, 1}));
  EXPECT_THROW(connect->SetSingularPoints({{1.0, 2.0, 3.0, std::nan("")}}), KROErrorThrow);
}

// The support table (1, 0) numbers the second surface first: the ball of
// radius 1 rolling round the cylinder R = 5 on the plane z = 0 gives the
// same loop with the cylinder's parameters first (its contacts at radius 5
// and height 1, the plane's at radius 6), track 0 on the cylinder, the
// plane's limits given as support 1; the table (0, 1) numbers them back.
TEST(ConnectTraced, SupportOrderOneZero) {
  Factory g;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(cylinder, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), true);
  const KROConstantFilletTool tool(1.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, plane, 1, cylinder, oc, &tool, 1));
  EXPECT_EQ(connect->GetConnectIndex(0), 0);
  connect->SetSupportOrder({1, 0});
  EXPECT_EQ(connect->GetSupportOrder(), (std::vector<int>{1, 0}));
  EXPECT_EQ(connect->GetConnectIndex(0), 1);
  EXPECT_EQ(connect->GetConnectIndex(1), 0);
  EXPECT_THROW(connect->GetConnectIndex(2), KROErrorThrow);
  connect->SetLimits(1, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), 1);
  for (const std::vector<double>& x : connect->GetSolutionPoints(0)) {
    const KROMathPoint onCylinder = cylinder->EvalPoint(x[0], x[1]);
    const KROMathPoint onPlane = plane->EvalPoint(x[2], x[3]);
    EXPECT_NEAR(std::hypot(onCylinder.GetX(), onCylinder.GetY()), 5.0, 1e-6);
    EXPECT_NEAR(onCylinder.GetZ(), 1.0, 1e-6);
    EXPECT_NEAR(std::hypot(onPlane.GetX(), onPlane.GetY()), 6.0, 1e-6);
    EXPECT_NEAR(onPlane.GetZ(), 0.0, 1e-9);
  }
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  double w0, w1;
  piece->GetRange(w0, w1);
  const KROSurParam t0 = piece->GetPointOnTrack(0, 0.5 * (w0 + w1));
  EXPECT_NEAR(cylinder->EvalPoint(t0).GetZ(), 1.0, 1e-6);
  // Numbered back: the plane first again.
  connect->SetSupportOrder({0, 1});
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  const std::vector<double>& x = connect->GetSolutionPoints(0).front();
  EXPECT_NEAR(std::hypot(x[0], x[1]), 6.0, 1e-6);
}

}  // namespace

namespace {

// The extension option lets the sections run beyond a support's limits by
// the ball's diameter, the support's current limits kept: the wedge's
// solution grows from 10 to 18 long once both planes are extended; the
// plane's contact circle of radius 6 about the cylinder R = 5 (ball
// outside), cut by the plane's limits [-5, 5]^2, closes once the plane is.
TEST(ConnectExtension, LimitsGrowByTheReach) {
  Factory g;
  KROSurface *a, *b;
  Wedge(g.f, 90.0, a, b);
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROConnect> wedge(CreateConnect(g.f, a, 1, b, -1, &tool, 1));
  for (int k = 0; k < 2; ++k) wedge->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  KROSurLimits before;
  a->GetLimits(before);
  const double lengths[3] = {10.0, 10.0, 18.0};
  for (int extended = 0; extended <= 2; ++extended) {
    if (extended > 0) wedge->SetExtension(extended - 1, 1);
    wedge->Run();
    ASSERT_EQ(wedge->GetNumberOfSolutions(), 1);
    const std::vector<std::vector<double>>& x = wedge->GetSolutionPoints(0);
    EXPECT_NEAR(std::fabs(x.back()[0] - x.front()[0]), lengths[extended], 1e-9) << extended;
  }
  EXPECT_EQ(wedge->GetExtension(0), 1);
  KROSurLimits after;
  a->GetLimits(after);
  EXPECT_TRUE(after.IsEqual(before));
  EXPECT_THROW(wedge->SetExtension(2, 1), KROErrorThrow);
  EXPECT_THROW(wedge->SetExtension(0, 2), KROErrorThrow);

  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(cylinder, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), true);
  const KROConstantFilletTool ball(1.0);
  std::unique_ptr<KROConnect> loop(CreateConnect(g.f, plane, 1, cylinder, oc, &ball, 1));
  loop->SetLimits(0, KROSurLimits(-5.0, 5.0, -5.0, 5.0));
  loop->Run();
  EXPECT_GT(loop->GetNumberOfSolutions(), 1);
  for (int i = 0; i < loop->GetNumberOfSolutions(); ++i) EXPECT_EQ(loop->IsClosed(i), 0);
  loop->SetExtension(0, 1);
  loop->Run();
  ASSERT_EQ(loop->GetNumberOfSolutions(), 1);
  EXPECT_EQ(loop->IsClosed(0), 1);
}

// A hole's mouth: the plane z = 0 and the cylinder R = 4 about the z axis
// (u its arc length, a turn 2 pi R long), limited to its half turn
// 0 <= u <= pi R, both extended, the ball in the material (below the
// plane, outside the cylinder). Grown by the reach (twice the ball's
// radius) the half turn stays open: a small ball's sections run on by the
// reach beyond the half turn's end (the window clipped at the seam u = 0);
// a ball wider than the hole, whose reach spans the half turn left, still
// stops short of a whole turn instead of closing round the axis as a loop.
// Every section touches the plane on the circle of radius R + r and the
// cylinder r below the plane.
TEST(ConnectExtension, PeriodicLimitsStayShortOfATurn) {
  const double R = 4.0, turn = KRO2PI * R;
  const struct {
    double r;
    double span;  // the sections' span in u, 0: less than a turn only
  } rows[] = {{1.0, 0.5 * turn + 2.0}, {8.0, 0.0}, {12.0, 0.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.r);
    Factory g;
    KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), R, -20.0, 20.0, 0.0, KRO2PI);
    const int op = SideOf(plane, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1), true);
    const int oc = SideOf(cylinder, KROMathPoint(R, 0, -1), KROMathPoint(0, 0, -1), true);
    const KROConstantFilletTool ball(row.r);
    std::unique_ptr<KROConnect> connect(CreateConnect(g.f, plane, op, cylinder, oc, &ball, 1));
    connect->SetLimits(0, KROSurLimits(-40.0, 40.0, -40.0, 40.0));
    connect->SetLimits(1, KROSurLimits(0.0, 0.5 * turn, -20.0, 20.0));
    for (int k = 0; k < 2; ++k) connect->SetExtension(k, 1);
    connect->Run();
    ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
    EXPECT_EQ(connect->IsClosed(0), 0);
    const std::vector<std::vector<double>>& x = connect->GetSolutionPoints(0);
    double low = x.front()[2], high = low;
    for (const std::vector<double>& p : x) {
      low = std::min(low, p[2]);
      high = std::max(high, p[2]);
      EXPECT_NEAR(std::hypot(p[0], p[1]), R + row.r, 1e-6);
      EXPECT_NEAR(cylinder->EvalPoint(p[2], p[3]).GetZ(), -row.r, 1e-6);
    }
    if (row.span > 0.0)
      EXPECT_NEAR(high - low, row.span, 1e-6);
    else
      EXPECT_LT(high - low, turn);
  }
}

}  // namespace

namespace {

// Two patches whose parameter boxes are their whole domains, meeting at a
// right angle along the x axis from x = 0 to 10: the floor z = 0 over y in
// [0, 10] and the wall y = 0 over z in [0, 10], each a bicubic Bezier patch
// with u = x / 10. The ball r = 2 in their wedge rolls along the whole
// common edge: its contacts (x, 2, 0) and (x, 0, 2) run from border to
// border of both patches, where their equations end; the solution ends on
// those borders exactly. Also with the supports swapped and from a start
// point.
struct PatchBorderCase {
  bool swapped;
  bool started;
};

using PatchBorderTest = FactoryTest<PatchBorderCase>;

// A Bezier patch, or the same patch as a NURBS surface of one span.
KROSurface* FlatPatch(KROGeoFactory* f, bool wall, bool nurbs = false) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double x = 10.0 * i / 3.0, t = 10.0 * j / 3.0;
      poles.push_back(wall ? KROMathPoint(x, 0.0, t) : KROMathPoint(x, t, 0.0));
    }
  if (!nurbs) return f->CreateBezierSurface(4, 4, poles);
  const KROKnotVector span(3, 0, {0.0, 1.0}, {4, 4});
  return f->CreateNurbsSurface(span, span, poles);
}

TEST_P(PatchBorderTest, EndsOnTheBordersOfBothPatches) {
  const PatchBorderCase& c = GetParam();
  KROSurface* floor = FlatPatch(g.f, false);
  KROSurface* wall = FlatPatch(g.f, true);
  // Floor normal +z (ball above), wall normal -y (ball at +y).
  KROSurface* s[2] = {floor, wall};
  int o[2] = {1, -1};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  if (c.started) connect->SetStartPoints({{0.37, 0.2, 0.37, 0.2}});
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), 0);
  const std::vector<std::vector<double>>& x = connect->GetSolutionPoints(0);
  ASSERT_GE(x.size(), 2u);
  for (const std::vector<double>& p : x) {
    const Contacts k = Evaluate(*connect, s, p);
    const double along = k.centre.GetX();
    EXPECT_LT(k.centre.DistanceTo(KROMathPoint(along, 2.0, 2.0)), kSample);
    EXPECT_LT(k.c[c.swapped ? 1 : 0].DistanceTo(KROMathPoint(along, 2.0, 0.0)), kSample);
    EXPECT_LT(k.c[c.swapped ? 0 : 1].DistanceTo(KROMathPoint(along, 0.0, 2.0)), kSample);
  }
  // From u = 0 to u = 1 on both patches, in either sense.
  EXPECT_NEAR(std::min(x.front()[0], x.back()[0]), 0.0, 1e-9);
  EXPECT_NEAR(std::max(x.front()[0], x.back()[0]), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(x.back()[2] - x.front()[2]), 1.0, 1e-9);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  // A quarter cylinder of radius 2 and length 10.
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), 0.5 * KROPI * 2.0 * 10.0, 1e-4 * 10.0 * KROPI);
}

INSTANTIATE_TEST_SUITE_P(Orders, PatchBorderTest,
                         ::testing::Values(PatchBorderCase{false, false}, PatchBorderCase{true, false},
                                           PatchBorderCase{false, true}));

// The extension option on spline supports: the patches above, Bezier or
// NURBS, are carried on past their borders by the ball's diameter (0.4 in
// u), their current limits kept. Extended on one support the solution
// still ends on the other's border; on both it runs from u = -0.4 to 1.4,
// on the same lines.
using SplineExtensionTest = FactoryTest<bool>;

TEST_P(SplineExtensionTest, PatchesCarriedOn) {
  KROSurface* s[2] = {FlatPatch(g.f, false, GetParam()), FlatPatch(g.f, true, GetParam())};
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], 1, s[1], -1, &tool, 1));
  const double ends[3][2] = {{0.0, 1.0}, {0.0, 1.0}, {-0.4, 1.4}};
  for (int extended = 0; extended <= 2; ++extended) {
    if (extended > 0) connect->SetExtension(extended - 1, 1);
    connect->Run();
    ASSERT_EQ(connect->GetNumberOfSolutions(), 1) << extended;
    const std::vector<std::vector<double>>& x = connect->GetSolutionPoints(0);
    EXPECT_NEAR(std::min(x.front()[0], x.back()[0]), ends[extended][0], 1e-6) << extended;
    EXPECT_NEAR(std::max(x.front()[0], x.back()[0]), ends[extended][1], 1e-6) << extended;
    for (const std::vector<double>& p : x) {
      const Contacts k = Evaluate(*connect, s, p);
      EXPECT_LT(k.centre.DistanceTo(KROMathPoint(k.centre.GetX(), 2.0, 2.0)), kSample);
      EXPECT_LT(k.c[0].DistanceTo(KROMathPoint(k.centre.GetX(), 2.0, 0.0)), kSample);
    }
  }
  for (KROSurface* patch : s) {
    KROSurLimits current, most;
    patch->GetLimits(current);
    patch->GetMaxLimits(most);
    EXPECT_TRUE(current.IsEqual(KROSurLimits(0.0, 1.0, 0.0, 1.0)));
    EXPECT_LE(most.GetUMin(), -0.4 + 1e-9);
    EXPECT_GE(most.GetUMax(), 1.4 - 1e-9);
  }
}
INSTANTIATE_TEST_SUITE_P(Kinds, SplineExtensionTest, ::testing::Values(false, true));


}  // namespace

namespace {

// A common curve seeds the ball in closed form: the cylinder R = 5 on the
// floor z = 0, the ball r = 1 inside, their common circle z = 0 given: the
// same loop as the offsets' intersection gives (centres at radius 4,
// height 1), from a seed on the circle; the curve and flags are kept. Bad
// curves, ranges and flags raise, the curve kept.
TEST(ConnectTraced, CommonCurveSeedsTheBall) {
  Factory g;
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  floor->SetLimits(KROSurLimits(-5, 5, -5, 5));
  KROSurface* side = g.f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, KRO2PI);
  const int inside = SideOf(side, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), false);
  KROCurve* circle = g.f->CreateCircle(KROMathAxis(), 5.0, 0.0, KRO2PI);
  const KROConstantFilletTool tool(1.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, floor, 1, side, inside, &tool, 1));
  connect->SetCommonCurve(circle, nullptr, 1, -1);
  EXPECT_EQ(connect->GetNbCommonCurves(), 1);
  KROCrvLimits range;
  int o1 = 0, o2 = 0;
  EXPECT_EQ(connect->GetCommonCurve(0, range, o1, o2), circle);
  EXPECT_EQ(o1 * 10 + o2, 9);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), 1);
  for (const std::vector<double>& x : connect->GetSolutionPoints(0)) {
    const KROMathPoint c = connect->GetCentre(x);
    EXPECT_NEAR(std::hypot(c.GetX(), c.GetY()), 4.0, 1e-6);
    EXPECT_NEAR(c.GetZ(), 1.0, 1e-6);
  }
  Factory other;
  KROCurve* foreign = other.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  const KROCrvLimits empty(1.0, 1.0);
  for (const auto& bad : std::vector<std::function<void()>>{
           [&] { connect->SetCommonCurve(nullptr, nullptr, 1, 1); },
           [&] { connect->SetCommonCurve(foreign, nullptr, 1, 1); },
           [&] { connect->SetCommonCurve(circle, &empty, 1, 1); },
           [&] { connect->SetCommonCurve(circle, nullptr, 0, 1); },
           [&] { connect->GetCommonCurve(1, range, o1, o2); }})
    EXPECT_THROW(bad(), KROErrorThrow);
  EXPECT_EQ(connect->GetCommonCurve(0, range, o1, o2), circle);
}

}  // namespace

namespace {

// Cones, spheres and tori offset as surfaces of their kind seed the ball
// in closed form; the loops against closed forms: the ball r = 1 on the
// floor inside the cone narrowing from radius 5 to 2 over 10 (centres on
// the circle of radius 4.7 - sqrt(1.09) at height 1); the ball r = 0.5 in
// the rim of a ball R = 5 holed by the cylinder R = 3 (radius 3.5, height
// sqrt(8)); the ball r = 1 under a torus R = 5, m = 1 at height 2 on the
// floor (two loops, radii 5 -+ sqrt(3), height 1).
TEST(ConnectTraced, AnalyticOffsetsSeedCurvedPairs) {
  struct Loop {
    double radius, height;
  };
  struct Case {
    const char* what;
    std::function<void(KROGeoFactory*, KROSurface*&, int&, KROSurface*&, int&)> make;
    double r;
    std::vector<Loop> loops;
  };
  const double half = std::atan2(-3.0, 10.0);
  const Case cases[] = {
      {"plane and cone",
       [half](KROGeoFactory* f, KROSurface*& a, int& oa, KROSurface*& b, int& ob) {
         a = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
         a->SetLimits(KROSurLimits(-5, 5, -5, 5));
         oa = 1;
         b = f->CreateCone(KROMathAxis(), 5.0, 0.5 * KROPI - half, 0.0, KRO2PI, 0.0, std::hypot(3.0, 10.0));
         ob = SideOf(b, KROMathPoint(4.7, 0, 1), KROMathPoint(0, 0, 1), false);
       },
       1.0,
       {{4.7 - std::sqrt(1.09), 1.0}}},
      {"sphere and cylinder",
       [](KROGeoFactory* f, KROSurface*& a, int& oa, KROSurface*& b, int& ob) {
         a = f->CreateSphere(KROMathAxis(), 5.0, 0.0, KRO2PI, 0.0, 0.5 * KROPI);
         oa = SideOf(a, KROMathPoint(3, 0, 4), KROMathPoint(0, 0, 0), false);
         b = f->CreateCylinder(KROMathAxis(), 3.0, 0.0, 6.0, 0.0, KRO2PI);
         ob = SideOf(b, KROMathPoint(3, 0, 4), KROMathPoint(0, 0, 4), true);
       },
       0.5,
       {{3.5, std::sqrt(8.0)}}},
      {"plane and torus",
       [](KROGeoFactory* f, KROSurface*& a, int& oa, KROSurface*& b, int& ob) {
         a = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
         a->SetLimits(KROSurLimits(-10, 10, -10, 10));
         oa = 1;
         b = f->CreateTorus(KROMathAxis(KROMathPoint(0, 0, 2)), 5.0, 0.0, KRO2PI, 1.0, 0.0, KRO2PI);
         ob = SideOf(b, KROMathPoint(6, 0, 2), KROMathPoint(5, 0, 2), true);
       },
       1.0,
       {{5.0 - std::sqrt(3.0), 1.0}, {5.0 + std::sqrt(3.0), 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Factory g;
    KROSurface *a = nullptr, *b = nullptr;
    int oa = 1, ob = 1;
    c.make(g.f, a, oa, b, ob);
    const KROConstantFilletTool tool(c.r);
    std::unique_ptr<KROConnect> connect(CreateConnect(g.f, a, oa, b, ob, &tool, 1));
    const int before = g.f->GetNbObjects();
    connect->Run();
    EXPECT_EQ(g.f->GetNbObjects(), before);
    ASSERT_EQ(connect->GetNumberOfSolutions(), static_cast<int>(c.loops.size()));
    std::vector<double> radii;
    for (int i = 0; i < connect->GetNumberOfSolutions(); ++i) {
      EXPECT_EQ(connect->IsClosed(i), 1);
      const KROMathPoint first = connect->GetCentre(connect->GetSolutionPoints(i).front());
      radii.push_back(std::hypot(first.GetX(), first.GetY()));
      for (const std::vector<double>& x : connect->GetSolutionPoints(i)) {
        const KROMathPoint centre = connect->GetCentre(x);
        EXPECT_NEAR(std::hypot(centre.GetX(), centre.GetY()), radii.back(), 1e-6);
        EXPECT_NEAR(centre.GetZ(), c.loops.front().height, 1e-6);
      }
    }
    std::sort(radii.begin(), radii.end());
    for (size_t i = 0; i < radii.size(); ++i) EXPECT_NEAR(radii[i], c.loops[i].radius, 1e-6);
  }
}

}  // namespace

namespace {

// Start points with the mode that cuts there: the ball r = 2 in the 90
// degree wedge through a start near x = 4 gives the two parts [0, 4] and
// [4, 10], each with an end at the start; the loop round the cylinder R = 5
// on the plane opens at its start, both its ends there. Without the mode
// the solution stays whole; another mode raises.
TEST(ConnectTraced, StartPointsCutTheSolutions) {
  Factory g;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  const KROConstantFilletTool ball(2.0);
  std::unique_ptr<KROConnect> wedge(CreateConnect(g.f, floor, 1, wall, -1, &ball, 1));
  for (int k = 0; k < 2; ++k) wedge->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  wedge->SetStartPoints({{4.1, 1.9, 3.9, 2.1}}, KROConnect::kCutAtStartPoints);
  wedge->Run();
  ASSERT_EQ(wedge->GetNumberOfSolutions(), 2);
  std::vector<std::pair<double, double>> spans;
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::vector<double>>& x = wedge->GetSolutionPoints(i);
    spans.emplace_back(std::min(x.front()[0], x.back()[0]), std::max(x.front()[0], x.back()[0]));
  }
  std::sort(spans.begin(), spans.end());
  EXPECT_NEAR(spans[0].first, 0.0, 1e-6);
  EXPECT_NEAR(spans[0].second, 4.0, 1e-6);
  EXPECT_NEAR(spans[1].first, 4.0, 1e-6);
  EXPECT_NEAR(spans[1].second, 10.0, 1e-6);
  wedge->SetStartPoints({{4.1, 1.9, 3.9, 2.1}});
  wedge->Run();
  EXPECT_EQ(wedge->GetNumberOfSolutions(), 1);
  EXPECT_THROW(wedge->SetStartPoints({{4.1, 1.9, 3.9, 2.1}}, 3), KROErrorThrow);

  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(cylinder, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), true);
  const KROConstantFilletTool one(1.0);
  std::unique_ptr<KROConnect> loop(CreateConnect(g.f, plane, 1, cylinder, oc, &one, 1));
  loop->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  KROSurParam p;
  ASSERT_EQ(cylinder->GetParamOfPoint(KROMathPoint(0, 5, 1), p), 1);
  loop->SetStartPoints({{0.0, 6.0, p.GetU(), p.GetV()}}, KROConnect::kCutAtStartPoints);
  loop->Run();
  ASSERT_EQ(loop->GetNumberOfSolutions(), 1);
  EXPECT_EQ(loop->IsClosed(0), 0);
  const std::vector<std::vector<double>>& x = loop->GetSolutionPoints(0);
  for (const std::vector<double>* end : {&x.front(), &x.back()})
    EXPECT_LE(loop->GetCentre(*end).DistanceTo(KROMathPoint(0, 6, 1)), 1e-6);
}

}  // namespace
