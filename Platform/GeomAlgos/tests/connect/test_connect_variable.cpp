// The ball of variable radius along a spine between two planes at 90
// degrees: mapping x / 10, radius 1 + 2t, so the ball of radius r(x) = 1 +
// x / 5 sits at (x, r, r); its blend is a cone of apex (-5, 0, 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROFilletSurface.h"
#include "KROPCurve.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROSplineLaw.h"
#include "KROLine.h"
#include "KROMathPoint.h"
#include "KROMathPolynomX.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

struct VariableCase {
  bool swapped;
  bool started;
};

using VariableTest = FactoryTest<VariableCase>;

TEST_P(VariableTest, ConeBetweenPlanes) {
  const VariableCase c = GetParam();
  const VariableWedge v(g.f, {1.0, 2.0});
  KROSurface *floor = v.floor, *wall = v.wall;
  const KROVariableFilletTool& tool = v.tool;
  KROSurface* s[2] = {floor, wall};
  int o[2] = {1, -1};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  if (c.started) connect->SetStartPoints({{4.1, 1.7, 3.9, 1.9, 4.0}});
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  const std::vector<std::vector<double>>& points = connect->GetSolutionPoints(0);
  for (const std::vector<double>& x : points) {
    ASSERT_EQ(x.size(), 5u);
    const double r = 1.0 + x[4] / 5.0;
    EXPECT_NEAR(connect->GetCentre(x).DistanceTo(KROMathPoint(x[4], r, r)), 0.0, 1e-6);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(x[2 * k], x[4], 1e-6);
      EXPECT_NEAR(x[2 * k + 1], r, 1e-6);
    }
  }
  // The contact lines from x = 0 to 10 (in either sense), sqrt(104) long.
  EXPECT_NEAR(std::min(points.front()[4], points.back()[4]), 0.0, 1e-6);
  EXPECT_NEAR(std::max(points.front()[4], points.back()[4]), 10.0, 1e-6);
  EXPECT_NEAR(std::hypot(points.back()[0] - points.front()[0], points.back()[1] - points.front()[1]),
              std::sqrt(104.0), 1e-6);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), 31.472490, 1e-4 * 31.472490);
  const double wm = 0.5 * (run.w0 + run.w1);
  const KROMathPoint centre = piece->GetCentre(wm);
  EXPECT_NEAR(run.surface->EvalPoint(wm, 0.5).DistanceTo(centre), centre.GetY(), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Orders, VariableTest,
                         ::testing::Values(VariableCase{false, false}, VariableCase{true, false},
                                           VariableCase{false, true}));

// A radius law negative or zero inside the spine's limits, null or foreign
// spines and laws: refused, nothing left in the factory.
TEST(VariableFillet, BadInput) {
  Factory g, other;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  const Spine ok = MakeSpine(g.f, {1.0, 2.0});
  const Spine dips = MakeSpine(g.f, {1.0, -2.0});             // zero at x = 5
  const Spine touches = MakeSpine(g.f, {1.0, -4.0, 4.0});     // zero at x = 5 only
  const Spine foreign = MakeSpine(other.f, {1.0, 2.0});
  const int before = g.f->GetNbObjects();
  auto make = [&](const Spine& s) {
    return [&g, floor, wall, s] {
      const KROVariableFilletTool t(s.line, s.radius, s.mapping);
      delete CreateConnect(g.f, floor, 1, wall, -1, &t, 1);
    };
  };
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {make(dips), "KROGeoOpInError:GeoOpInRadius"},
      {make(touches), "KROGeoOpInError:GeoOpInRadius"},
      {make(foreign), "KROGeoOpInError:GeoObInForeign"},
      {[&] { KROVariableFilletTool t(nullptr, ok.radius, ok.mapping); }, "KROGeoOpInError:GeoOpInNull"},
      {[&] { KROVariableFilletTool t(ok.line, nullptr, ok.mapping); }, "KROGeoOpInError:GeoOpInNull"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
}

}  // namespace

namespace {

// The radius law's sign is proven on its polynomial pieces through the
// mapping law, not sampled: a law dipping below zero over a band of 2e-4
// of its parameter (away from every halving of the spine) is refused at
// once, one staying 1e-6 above zero there is accepted, as are zeros at the
// spine's two ends; a non-linear mapping (x^2 / 100) and a spline radius
// law go through the same proof.
TEST(VariableFillet, RadiusSignProvenOnThePieces) {
  Factory g;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROCurve* line = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLaw* linear = g.f->CreatePolynomialLaw(0.0, 10.0, KROMathPolynomX(std::vector<double>{0.0, 0.1}));
  KROLaw* square = g.f->CreatePolynomialLaw(0.0, 10.0, KROMathPolynomX(std::vector<double>{0.0, 0.0, 0.01}));
  auto poly = [&](std::vector<double> c) { return g.f->CreatePolynomialLaw(0.0, 1.0, KROMathPolynomX(c)); };
  // 100 (t - 0.3)^2 -+ 1e-6, and the same about t = 0.3 through x^2 / 100.
  KROLaw* dip = poly({9.0 - 1e-6, -60.0, 100.0});
  KROLaw* above = poly({9.0 + 1e-6, -60.0, 100.0});
  // Zero at both ends: 4 t (1 - t).
  KROLaw* arch = poly({0.0, 4.0, -4.0});
  // Splines of free ends through positive points: one stays above zero
  // (its least value 1.7e-5 near t = 0.299), the other swings below it
  // between its points (-0.061 near t = 0.249).
  const double sx[4] = {0.0, 0.29, 0.31, 1.0}, sy[4] = {1.0, 0.001, 0.001, 1.0};
  const double wx[4] = {0.0, 0.3, 0.35, 1.0}, wy[4] = {1.0, 0.01, 0.2, 1.0};
  KROLaw* spline = g.f->CreateSplineLaw(4, sx, sy);
  KROLaw* swing = g.f->CreateSplineLaw(4, wx, wy);
  const struct {
    const char* what;
    KROLaw* radius;
    KROLaw* mapping;
    bool accepted;
  } cases[] = {
      {"narrow dip", dip, linear, false},      {"just above", above, linear, true},
      {"zero at both ends", arch, linear, true}, {"dip through x^2", dip, square, false},
      {"above through x^2", above, square, true}, {"spline above", spline, linear, true},
      {"spline swinging below", swing, linear, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = g.f->GetNbObjects();
    const KROVariableFilletTool tool(line, c.radius, c.mapping);
    const std::string raised = kro_test_support::RaisedError([&] { delete CreateConnect(g.f, floor, 1, wall, -1, &tool, 1); });
    EXPECT_EQ(raised, c.accepted ? "" : "KROGeoOpInError:GeoOpInRadius");
    EXPECT_EQ(g.f->GetNbObjects(), before);
  }
}

// Radius 2t: the ball is a point at the spine's start, given as a singular
// point. The solution starts there (pointing byte 1) and the blend surface
// has no pcurve across its start, which is a point.
TEST(VariableFillet, SingularStart) {
  Factory g;
  const VariableWedge v(g.f, {0.0, 2.0});
  KROSurface *floor = v.floor, *wall = v.wall;
  const KROVariableFilletTool& tool = v.tool;
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, floor, 1, wall, -1, &tool, 1));
  for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  connect->SetSingularPoints({{0.0, 0.0, 0.0, 0.0, 0.0}});
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->GetPointingPoint(0), 1);
  const std::vector<std::vector<double>>& points = connect->GetSolutionPoints(0);
  EXPECT_NEAR(std::min(points.front()[4], points.back()[4]), 0.0, 1e-6);
  EXPECT_NEAR(std::max(points.front()[4], points.back()[4]), 10.0, 1e-6);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  double w0, w1;
  piece->GetRange(w0, w1);
  KROPCurve* pcurves[4];
  KROCrvLimits limits[4];
  int orientation = 0;
  KROFilletSurface* surface = piece->ComputeSurface(w0, w1, pcurves, orientation, limits);
  ASSERT_NE(surface, nullptr);
  const bool startsAtZero = points.front()[4] < points.back()[4];
  EXPECT_EQ(pcurves[startsAtZero ? 1 : 3], nullptr);
  EXPECT_NE(pcurves[startsAtZero ? 3 : 1], nullptr);
  EXPECT_NE(pcurves[0], nullptr);
  EXPECT_NE(pcurves[2], nullptr);
  // The radius 2 at the far end: circles of radius r(x) = x / 5.
  const double wm = 0.5 * (w0 + w1);
  const KROMathPoint centre = piece->GetCentre(wm);
  EXPECT_NEAR(centre.GetY(), centre.GetX() / 5.0, 1e-6);
  EXPECT_NEAR(surface->EvalPoint(wm, 0.5).DistanceTo(centre), centre.GetY(), 1e-4);
}

}  // namespace

namespace {

// The spine's range (support 2) bounds w: r = 1 + x/5 along the x axis,
// the planes' limits wide enough. [2, 8] and [-2, 12] (beyond the spine's
// current limits, within its maximal ones) give the sections over exactly
// that range, centres (x, r, r); a range where the radius falls to zero or
// below is refused, as are an empty range and a range on a constant ball.
TEST(VariableFillet, SpineRange) {
  Factory g;
  const VariableWedge v(g.f, {1.0, 2.0});
  const struct {
    double lo, hi;
    const char* error;
  } cases[] = {
      {2.0, 8.0, ""},
      {-2.0, 12.0, ""},
      {-8.0, 8.0, "KROGeoOpInError:GeoOpInRadius"},
      {-6.0, 8.0, "KROGeoOpInError:GeoOpInRadius"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
    std::unique_ptr<KROConnect> connect(CreateConnect(g.f, v.floor, 1, v.wall, -1, &v.tool, 1));
    for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(-20.0, 30.0, 0.0, 20.0));
    EXPECT_EQ(kro_test_support::RaisedError([&] { connect->SetLimits(2, KROCrvLimits(c.lo, c.hi)); }), c.error);
    if (*c.error) continue;
    connect->Run();
    ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
    const std::vector<std::vector<double>>& points = connect->GetSolutionPoints(0);
    for (const std::vector<double>& x : points) {
      const double r = 1.0 + x[4] / 5.0;
      EXPECT_NEAR(connect->GetCentre(x).DistanceTo(KROMathPoint(x[4], r, r)), 0.0, 1e-6);
    }
    EXPECT_NEAR(std::min(points.front()[4], points.back()[4]), c.lo, 1e-6);
    EXPECT_NEAR(std::max(points.front()[4], points.back()[4]), c.hi, 1e-6);
  }
  // The limits of a spine are a variable ball's only.
  KROConstantFilletTool ball(2.0);
  std::unique_ptr<KROConnect> constant(CreateConnect(g.f, v.floor, 1, v.wall, -1, &ball, 1));
  EXPECT_EQ(kro_test_support::RaisedError([&] { constant->SetLimits(2, KROCrvLimits(2.0, 8.0)); }),
            "KROGeoOpInError:GeoOpInIndex");
}

}  // namespace
