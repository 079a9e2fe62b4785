// The parameter box of a spline pcurve over ranges asked in turn (the faces
// ask for the same ranges of their edges again and again): each answer is
// the closed form of its own range, whatever was asked before, and after
// the pcurve's window is carried on by a new 2D curve (the parabola u = 2t,
// v = 4t(1 - t) on [0, 1], then its tangent line up to t = 2).
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCrvLimits.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSurLimits.h"

namespace {

using PCurveParamBoxTest = GeomTest;

// The box of the parabola over [a, b] within [0, 1], carried on by its
// tangent line at t = 1 (u = 2t, v = 4 (1 - t)) beyond.
void Truth(double a, double b, double& u0, double& u1, double& v0, double& v1) {
  auto v = [](double t) { return t <= 1.0 ? 4.0 * t * (1.0 - t) : 4.0 * (1.0 - t); };
  u0 = 2.0 * a;
  u1 = 2.0 * b;
  v0 = std::min(v(a), v(b));
  v1 = std::max(v(a), v(b));
  if (a < 0.5 && b > 0.5) v1 = 1.0;
}

void ExpectBox(const KROPNurbs* pc, double a, double b) {
  SCOPED_TRACE(testing::Message() << "[" << a << ", " << b << "]");
  const KROCrvLimits limits(a, b, 1);
  KROSurLimits box;
  pc->GetParamBox(box, &limits);
  double u0, u1, v0, v1, tu0, tu1, tv0, tv1;
  box.GetExtremities(u0, u1, v0, v1);
  Truth(a, b, tu0, tu1, tv0, tv1);
  EXPECT_NEAR(u0, tu0, 1e-9);
  EXPECT_NEAR(u1, tu1, 1e-9);
  EXPECT_NEAR(v0, tv0, 1e-9);
  EXPECT_NEAR(v1, tv1, 1e-9);
}

TEST_F(PCurveParamBoxTest, RangesAskedInTurnAnswerTheirOwnBoxes) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPNurbs* pc = f->CreatePNurbs(plane, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}), {{0, 0}, {1, 2}, {2, 0}});
  const double ranges[][2] = {{0.0, 1.0}, {0.0, 0.3}, {0.0, 1.0}, {0.6, 0.9}, {0.6, 0.9}, {0.2, 0.7}, {0.0, 0.3}};
  for (const auto& r : ranges) ExpectBox(pc, r[0], r[1]);
  // Carried on to t = 2 by the tangent line: the parabola's span, then
  // the line's (C1 at t = 1).
  TColgp_Array1OfPnt2d poles(1, 5);
  const double p[5][2] = {{0, 0}, {1, 2}, {2, 0}, {3, -2}, {4, -4}};
  for (int i = 0; i < 5; ++i) poles(i + 1) = gp_Pnt2d(p[i][0], p[i][1]);
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0.0, knots(2) = 1.0, knots(3) = 2.0;
  mults(1) = 3, mults(2) = 2, mults(3) = 3;
  ASSERT_TRUE(kro_platform::KROExtendPCurveWindow(pc, 0.0, 2.0, new Geom2d_BSplineCurve(poles, knots, mults, 2)));
  const double after[][2] = {{0.0, 1.0}, {0.5, 2.0}, {0.0, 1.0}, {1.2, 1.8}, {0.0, 0.3}, {0.5, 2.0}};
  for (const auto& r : after) ExpectBox(pc, r[0], r[1]);
}

// The cubic u = 3t, v = 9t(1 - t)(1 - 2t) (poles (0, 0), (1, 3), (2, -3),
// (3, 0)), whose v peaks inside its span at t = 1/2 -+ sqrt(3)/6 with
// v = +-sqrt(3)/2: each range's box holds the curve and meets its extremes
// to the rounding.
TEST_F(PCurveParamBoxTest, CubicBoxesHoldTheirInnerExtremes) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPNurbs* pc =
      f->CreatePNurbs(plane, KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}), {{0, 0}, {1, 3}, {2, -3}, {3, 0}});
  auto v = [](double t) { return 9.0 * t * (1.0 - t) * (1.0 - 2.0 * t); };
  const double peaks[2] = {0.5 - std::sqrt(3.0) / 6.0, 0.5 + std::sqrt(3.0) / 6.0};
  const double ranges[][2] = {{0.0, 1.0}, {0.0, 0.5}, {0.3, 0.9}, {0.25, 0.7}, {0.0, 0.1}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << "[" << r[0] << ", " << r[1] << "]");
    double tv0 = std::min(v(r[0]), v(r[1])), tv1 = std::max(v(r[0]), v(r[1]));
    for (double t : peaks)
      if (t > r[0] && t < r[1]) tv0 = std::min(tv0, v(t)), tv1 = std::max(tv1, v(t));
    const KROCrvLimits limits(r[0], r[1], 1);
    KROSurLimits box;
    pc->GetParamBox(box, &limits);
    double u0, u1, v0, v1;
    box.GetExtremities(u0, u1, v0, v1);
    // Held to the rounding of the curve's own values at the ends.
    const double rounding = 1e-12, ends = 1e-15;
    EXPECT_NEAR(u0, 3.0 * r[0], rounding);
    EXPECT_NEAR(u1, 3.0 * r[1], rounding);
    EXPECT_LE(v0, tv0 + ends);
    EXPECT_GE(v1, tv1 - ends);
    EXPECT_NEAR(v0, tv0, rounding);
    EXPECT_NEAR(v1, tv1, rounding);
  }
}

}  // namespace
