// The ball's contact reported onto a border pcurve, against the 90 degree
// wedge of planes z = 0 and y = 0 with r = 2: on the border x = 3 of the
// floor the contact is (3, 2, 0), the other (3, 0, 2). With the radius
// r(x) = 1 + x / 5 along the x axis the ball on the border x = a sits at
// (a, r(a), r(a)) and its spine parameter is a.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROConnect.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint.h"
#include "KROPLine.h"
#include "KROPCurve.h"
#include "KROReportOnPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

struct ReportCase {
  double otherV;  // the start on the wall: (3, 0, otherV)
  int small;
  int sign;
};

using ReportTest = FactoryTest<ReportCase>;

// From (3, 0, 0) on the border and a start on the wall: one point at the
// border's parameter 2; small when the start was the answer, not when it
// was 1.5 off.
TEST_P(ReportTest, BorderOfTheFloor) {
  const ReportCase c = GetParam();
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROPCurve* border = g.f->CreatePLine(KROSurParam(3, 0), KROSurParam(3, 10), floor);
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROReportOnPCurve> report(CreateReportOnPCurve(
      g.f, border, 1, KROMathPoint(3, 0, 0), wall, -1, KROSurParam(3, c.otherV), &tool, c.sign, 1));
  report->SetLimits(KROSurLimits(0, 10, 0, 10), KROCrvLimits(0, 10));
  report->Run();
  ASSERT_EQ(report->GetNumberOfPoints(), 1);
  EXPECT_NEAR(report->GetCrvParam(), 2.0, 1e-9);
  const KROSurParam onFloor = report->GetSurParamOnPCurveSurface(), onWall = report->GetSurParam();
  EXPECT_NEAR(floor->EvalPoint(onFloor.GetU(), onFloor.GetV()).DistanceTo(KROMathPoint(3, 2, 0)), 0.0, 1e-9);
  EXPECT_NEAR(wall->EvalPoint(onWall.GetU(), onWall.GetV()).DistanceTo(KROMathPoint(3, 0, 2)), 0.0, 1e-9);
  EXPECT_NEAR(report->GetCentre().DistanceTo(KROMathPoint(3, 2, 2)), 0.0, 1e-9);
  EXPECT_EQ(report->IsDeformationSmall(), c.small);
}

INSTANTIATE_TEST_SUITE_P(Starts, ReportTest,
                         ::testing::Values(ReportCase{2.0, 1, 1}, ReportCase{3.5, 0, 1}, ReportCase{2.0, 1, -1}));

// A border the ball cannot reach inside the wall's limits answers no point;
// bad input is refused before anything runs.
TEST(ReportOnPCurve, NoPointAndBadInput) {
  Factory g;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROPCurve* border = g.f->CreatePLine(KROSurParam(3, 0), KROSurParam(3, 10), floor);
  const KROConstantFilletTool tool(2.0), flat(0.0);
  std::unique_ptr<KROReportOnPCurve> report(
      CreateReportOnPCurve(g.f, border, 1, KROMathPoint(3, 0, 0), wall, -1, KROSurParam(3, 2), &tool, 1, 1));
  // The wall's limits stop short of the contact's height 2.
  report->SetLimits(KROSurLimits(0, 10, 0, 1), KROCrvLimits(0, 10));
  report->Run();
  EXPECT_EQ(report->GetNumberOfPoints(), 0);
  EXPECT_THROW(report->GetSurParam(), KROErrorThrow);
  KROSurLimits none;
  none.SetEmpty();
  KROCrvLimits noRange(0, 10);
  noRange.SetEmpty();
  EXPECT_THROW(report->SetLimits(none, KROCrvLimits(0, 10)), KROErrorThrow);
  EXPECT_THROW(report->SetLimits(KROSurLimits(0, 10, 0, 10), noRange), KROErrorThrow);
  const int count = g.f->GetNbObjects();
  const KROMathPoint at(3, 0, 0);
  const KROSurParam p(3, 2);
  EXPECT_THROW(CreateReportOnPCurve(g.f, nullptr, 1, at, wall, -1, p, &tool, 1), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 0, at, wall, -1, p, &tool, 1), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, &tool, 2), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, &flat, 1), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, KROSurParam(std::nan(""), 0), &tool, 1),
               KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, nullptr, -1, p, &tool, 1), KROErrorThrow);
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

struct SpineCase {
  double border;      // the border x = border
  double otherV;      // the start on the other support: its parameters (border, otherV)
  double spineStart;  // the start on the spine
  int small;
  bool onWall;  // the border on the wall (the floor the other support)
};

using SpineReportTest = FactoryTest<SpineCase>;

// The ball of radius 1 + x / 5 reported onto the border x = a of either
// plane: one point at the border's parameter r(a), the contacts (a, r(a),
// 0) and (a, 0, r(a)), the spine's parameter a, from starts on the answer
// and away from it.
TEST_P(SpineReportTest, VariableBallOnTheBorder) {
  const SpineCase c = GetParam();
  const VariableWedge v(g.f, {1.0, 2.0});
  const double a = c.border, r = 1.0 + a / 5.0;
  KROSurface* s[2] = {v.floor, v.wall};
  int o[2] = {1, -1};
  KROMathPoint contact[2] = {KROMathPoint(a, r, 0), KROMathPoint(a, 0, r)};
  if (c.onWall) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
    std::swap(contact[0], contact[1]);
  }
  KROPCurve* border = g.f->CreatePLine(KROSurParam(a, 0), KROSurParam(a, 10), s[0]);
  std::unique_ptr<KROReportOnPCurve> report(CreateReportOnPCurve(
      g.f, border, o[0], KROMathPoint(a, 0, 0), s[1], o[1], KROSurParam(a, c.otherV), c.spineStart, &v.tool, 1));
  report->SetLimits(KROSurLimits(0, 10, 0, 10), KROCrvLimits(0, 10));
  report->Run();
  ASSERT_EQ(report->GetNumberOfPoints(), 1);
  EXPECT_NEAR(report->GetCrvParam(), r, 1e-9);
  EXPECT_NEAR(report->GetCrvParamOnSpine(), a, 1e-9);
  const KROSurParam onBorder = report->GetSurParamOnPCurveSurface(), onOther = report->GetSurParam();
  EXPECT_NEAR(s[0]->EvalPoint(onBorder.GetU(), onBorder.GetV()).DistanceTo(contact[0]), 0.0, 1e-9);
  EXPECT_NEAR(s[1]->EvalPoint(onOther.GetU(), onOther.GetV()).DistanceTo(contact[1]), 0.0, 1e-9);
  EXPECT_NEAR(report->GetCentre().DistanceTo(KROMathPoint(a, r, r)), 0.0, 1e-9);
  EXPECT_EQ(report->IsDeformationSmall(), c.small);
}

INSTANTIATE_TEST_SUITE_P(Starts, SpineReportTest,
                         ::testing::Values(SpineCase{5.0, 2.0, 5.0, 1, false},    // (5, 2, 0), spine 5
                                           SpineCase{5.0, 3.5, 3.0, 0, false},    // started off on both
                                           SpineCase{5.0, 2.0, 9.0, 1, false},    // off on the spine only
                                           SpineCase{8.0, 2.6, 8.0, 1, false},    // (8, 2.6, 0)
                                           SpineCase{0.5, 1.0, 10.0, 0, false},   // near the spine's start
                                           SpineCase{5.0, 2.0, 5.0, 1, true},     // (5, 0, 2) on the wall
                                           SpineCase{8.0, 1.0, 2.0, 0, true}));   // the wall, started off

// The variable form answers no point where the wall's limits stop short of
// the contact; a radius law dipping to zero, a spine of another factory,
// a spine start that is not finite and the wrong tool for either form are
// refused, nothing left in the factory; the ball of constant radius has no
// spine parameter.
TEST(ReportOnPCurve, VariableNoPointAndBadInput) {
  Factory g, other;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROPCurve* border = g.f->CreatePLine(KROSurParam(5, 0), KROSurParam(5, 10), floor);
  const Spine ok = MakeSpine(g.f, {1.0, 2.0});
  const Spine dips = MakeSpine(g.f, {1.0, -2.0});  // zero at x = 5
  const Spine foreign = MakeSpine(other.f, {1.0, 2.0});
  const KROVariableFilletTool tool(ok.line, ok.radius, ok.mapping), dipping(dips.line, dips.radius, dips.mapping),
      elsewhere(foreign.line, foreign.radius, foreign.mapping);
  const KROConstantFilletTool ball(2.0);
  const KROMathPoint at(5, 0, 0);
  const KROSurParam p(5, 2);
  {
    std::unique_ptr<KROReportOnPCurve> report(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, 5.0, &tool, 1));
    report->SetLimits(KROSurLimits(0, 10, 0, 1), KROCrvLimits(0, 10));
    report->Run();
    EXPECT_EQ(report->GetNumberOfPoints(), 0);
    EXPECT_THROW(report->GetCrvParamOnSpine(), KROErrorThrow);
    std::unique_ptr<KROReportOnPCurve> constant(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, &ball, 1, 1));
    constant->SetLimits(KROSurLimits(0, 10, 0, 10), KROCrvLimits(0, 10));
    constant->Run();
    ASSERT_EQ(constant->GetNumberOfPoints(), 1);
    EXPECT_EQ(kro_test_support::RaisedError([&] { constant->GetCrvParamOnSpine(); }), "KROGeoOpInError:GeoOpInTool");
  }
  const int before = g.f->GetNbObjects();
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, 5.0, &dipping); },
       "KROGeoOpInError:GeoOpInRadius"},
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, 5.0, &elsewhere); },
       "KROGeoOpInError:GeoObInForeign"},
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, std::nan(""), &tool); },
       "KROGeoOpInError:GeoOpInValue"},
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, 5.0, &ball); },
       "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, &tool, 1); },
       "KROGeoOpInError:GeoOpInTool"},
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, wall, 0, p, 5.0, &tool); },
       "KROGeoOpInError:GeoOpInOrientation"},
      {[&] { delete CreateReportOnPCurve(g.f, border, 1, at, nullptr, -1, p, 5.0, &tool); },
       "KROGeoOpInError:GeoOpInNullSurface"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
}

}  // namespace

namespace {

// The connect's report onto a border pcurve: the ball of radius 2 in the
// 90 degree wedge (floor z = 0, wall y = 0) has its contacts at (x, 2) on
// both planes. A slanted line of the floor's parameters from (0, -3) along
// (1, 1) meets the floor's contact line at x = 5; one of the wall's from
// (1, 0) along (1, 1) at x = 3: the section there is found from a rough
// start, the pcurve's parameter the distance along it. A line running
// along the contacts (v = 5) meets none: nothing found, the start kept. A
// pcurve of another surface cannot be asked; a third support raises.
TEST(ConnectReport, SectionOnABorderPCurve) {
  kro_connect_test::Factory g;
  KROSurface *floor, *wall;
  kro_connect_test::Wedge(g.f, 90.0, floor, wall);
  const KROConstantFilletTool ball(2.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, floor, 1, wall, -1, &ball, 1));
  const double s2 = std::sqrt(2.0);
  struct Case {
    const char* what;
    int support;
    KROPCurve* pcurve;
    std::vector<double> start;
    double p;
    int found;
    std::vector<double> x;
    double at;
  };
  const Case cases[] = {
      {"floor", 0, g.f->CreatePLine(KROSurParam(0, -3), KROSurParam(10, 7), floor), {4.0, 2.3, 4.2, 1.9}, 6.5, 1,
       {5.0, 2.0, 5.0, 2.0}, 5.0 * s2},
      {"wall", 1, g.f->CreatePLine(KROSurParam(1, 0), KROSurParam(9, 8), wall), {3.5, 1.8, 3.1, 2.2}, 2.0, 1,
       {3.0, 2.0, 3.0, 2.0}, 2.0 * s2},
      {"along", 0, g.f->CreatePLine(KROSurParam(0, 5), KROSurParam(10, 5), floor), {4.0, 2.3, 4.2, 1.9}, 6.5, 0,
       {4.0, 2.3, 4.2, 1.9}, 6.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> x = c.start;
    double p = c.p;
    int found = -1;
    EXPECT_EQ(connect->ReportSolutionOnPCurve(c.support, c.pcurve, x, p, found), 1);
    EXPECT_EQ(found, c.found);
    ASSERT_EQ(x.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(x[k], c.x[k], 1e-6);
    EXPECT_NEAR(p, c.at, 1e-6);
  }
  std::vector<double> x{4.0, 2.3, 4.2, 1.9};
  double p = 1.0;
  int found = -1;
  KROPCurve* onWall = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), wall);
  EXPECT_EQ(connect->ReportSolutionOnPCurve(0, onWall, x, p, found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { connect->ReportSolutionOnPCurve(2, onWall, x, p, found); }),
            "KROGeoOpInError:GeoOpInIndex");
}

}  // namespace
