// Regular pieces of draft surfaces: circles whose apex lies beyond or
// inside the band of heights, a line, a curve that turns along the pull.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KRODraftCrv.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurParam.h"

namespace {

class DraftCurveTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

const double k5 = 5.0 * KRODegreeToRadian;

TEST_F(DraftCurveTest, CirclesAndTheirApex) {
  // A turned frame: the pull is its third direction.
  const KROMathDirection z(1.0, 2.0, 3.0), x(KROMathVector(3.0, 0.0, -1.0));
  const KROMathDirection y(z ^ x);
  const KROMathAxis axis(KROMathPoint(7.0, -4.0, 2.0), x, y, z);
  // r = 5: apex at 57.15, beyond (-12, 12): one piece over the whole
  // circle, ending with the limits, values the heights.
  KROCircle* c5 = f->CreateCircle(axis, 5.0, 0.0, KRO2PI);
  std::unique_ptr<KRODraftCrv> op(CreateDraftCrv(f, c5, z, k5, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
  ASSERT_EQ(op->GetNbPieces(), 1);
  double s = 0, e = 0, above = 0, below = 0;
  int sf = 0, ef = 0;
  op->GetPiece(1, s, e, sf, ef, above, below);
  EXPECT_NEAR(s, 0.0, 1e-12);
  EXPECT_NEAR(e, 10.0 * KROPI, 1e-9);
  EXPECT_EQ(sf, 1);
  EXPECT_EQ(ef, 1);
  EXPECT_DOUBLE_EQ(above, 12.0);
  EXPECT_DOUBLE_EQ(below, -12.0);
  // Asked up to 80: the apex lies in the band, no piece.
  std::unique_ptr<KRODraftCrv> tall(CreateDraftCrv(f, c5, z, k5, -12.0, 80.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(tall->GetNbPieces(), 0);
  // r = 0.5: the apex at 5.7150262 lies in (-12, 12): no piece; below it
  // (heights up to 5) one piece whose first value is the band's top.
  KROCircle* pin = f->CreateCircle(axis, 0.5, 0.0, KRO2PI);
  std::unique_ptr<KRODraftCrv> small(CreateDraftCrv(f, pin, z, k5, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(small->GetNbPieces(), 0);
  std::unique_ptr<KRODraftCrv> low(CreateDraftCrv(f, pin, z, k5, -12.0, 5.0, KROCrvLimits(), nullptr, 0));
  ASSERT_EQ(low->GetNbPieces(), 1);
  // The other angle: the apex at -5.715, a band from -5 holds no focal height.
  std::unique_ptr<KRODraftCrv> wide(CreateDraftCrv(f, pin, z, -k5, -5.0, 12.0, KROCrvLimits(), nullptr, 0));
  ASSERT_EQ(wide->GetNbPieces(), 1);
  // Restricted limits: one piece over them.
  low->SetLimits(KROCrvLimits(0.2, 1.1));
  low->Run();
  ASSERT_EQ(low->GetNbPieces(), 1);
  EXPECT_NEAR(low->GetPiece(1).start, 0.2, 1e-12);
  EXPECT_NEAR(low->GetPiece(1).end, 1.1, 1e-12);
  EXPECT_THROW(low->GetPiece(2), KROErrorThrow);
}

// A line: regular everywhere, no focal height. A curve rising along the
// pull in its middle: two pieces, each ended there by the loss of
// regularity (flag 0).
TEST_F(DraftCurveTest, LinesAndCurvesTurningAlongThePull) {
  const KROMathVector z(0.0, 0.0, 1.0);
  KROLine* line = f->CreateLine(KROMathPoint(0.0, 0.0, 0.0), KROMathPoint(10.0, 3.0, 1.0));
  std::unique_ptr<KRODraftCrv> op(
      CreateDraftCrv(f, line, z, k5, -12.0, 12.0, KROCrvLimits(0.0, 5.0), nullptr, 0));
  ASSERT_EQ(op->GetNbPieces(), 1);
  EXPECT_EQ(op->GetPiece(1).startFlag, 1);
  EXPECT_DOUBLE_EQ(op->GetPiece(1).above, 12.0);
  // x from 0 to 10 and back, z up in the middle: vertical at t = 0.5.
  const KROKnotVector knots(2, 0, {0.0, 1.0}, {3, 3});
  const std::vector<KROMathPoint> poles = {{0.0, 0.0, 0.0}, {10.0, 0.0, 5.0}, {0.0, 0.0, 10.0}};
  KRONurbsCurve* hook = f->CreateNurbsCurve(knots, poles);
  std::unique_ptr<KRODraftCrv> h(CreateDraftCrv(f, hook, z, k5, -1.0, 1.0, KROCrvLimits(), nullptr, 0));
  ASSERT_EQ(h->GetNbPieces(), 2);
  EXPECT_EQ(h->GetPiece(1).startFlag, 1);
  EXPECT_EQ(h->GetPiece(1).endFlag, 0);
  EXPECT_EQ(h->GetPiece(2).startFlag, 0);
  EXPECT_EQ(h->GetPiece(2).endFlag, 1);
  EXPECT_NEAR(h->GetPiece(1).end, 0.5, 0.01);
  EXPECT_NEAR(h->GetPiece(2).start, 0.5, 0.01);
  EXPECT_THROW(CreateDraftCrv(f, nullptr, z, k5, -1.0, 1.0, KROCrvLimits(), nullptr, 0), KROErrorThrow);
  EXPECT_THROW(CreateDraftCrv(f, hook, z, k5, 1.0, 1.0, KROCrvLimits(), nullptr, 0), KROErrorThrow);
}

// Pcurves whose images are circles in planes normal to the pull and
// segments (a plane's pcircles and plines, on the turned frame): the same
// pieces as the curves themselves, read in closed form. The apex of the
// cone of a circle of radius r lies r / tan 5 degrees along the pull.
TEST_F(DraftCurveTest, PlaneCirclesAndLinesOfParametersAsTheirImages) {
  const KROMathDirection z(1.0, 2.0, 3.0), x(KROMathVector(3.0, 0.0, -1.0));
  const KROMathDirection y(z ^ x);
  KROSurface* plane = f->CreatePlane(KROMathPoint(7.0, -4.0, 2.0), x, y);
  struct Case {
    double radius, angle, low, high;
    int pieces;
    double above, below;
  };
  const double apex5 = 5.0 / std::tan(k5), apexPin = 0.5 / std::tan(k5);
  const Case cases[] = {
      {5.0, k5, -12.0, 12.0, 1, 12.0, -12.0},  {5.0, k5, -12.0, 80.0, 0, 0.0, 0.0},
      {0.5, k5, -12.0, 12.0, 0, 0.0, 0.0},     {0.5, k5, -12.0, 5.0, 1, 5.0, -12.0},
      {0.5, -k5, -5.0, 12.0, 1, 12.0, -5.0},   {5.0, k5, -12.0, apex5 + 1.0, 0, 0.0, 0.0},
      {0.5, k5, -12.0, apexPin - 0.01, 1, apexPin - 0.01, -12.0}};
  for (const Case& c : cases) {
    // A quarter turn off the start: the arc from 1 to 4 radians.
    KROPCircle* arc = f->CreatePCircle(c.radius, KROSurParam(0.5, -0.25), 1.0, 4.0, plane);
    std::unique_ptr<KRODraftCrv> op(CreateDraftCrv(f, arc, z, c.angle, c.low, c.high, KROCrvLimits(), nullptr, 0));
    ASSERT_EQ(op->GetNbPieces(), c.pieces) << c.radius << " " << c.high;
    if (c.pieces == 0) continue;
    const KRODraftCrv::Piece& p = op->GetPiece(1);
    EXPECT_NEAR(p.start, c.radius * 1.0, 1e-12);
    EXPECT_NEAR(p.end, c.radius * 4.0, 1e-12);
    EXPECT_EQ(p.startFlag, 1);
    EXPECT_EQ(p.endFlag, 1);
    EXPECT_NEAR(p.above, c.above, 1e-9);
    EXPECT_NEAR(p.below, c.below, 1e-9);
  }
  // A line of the plane's parameters: regular everywhere, no focal height.
  KROPLine* line = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(3.0, 4.0), plane);
  std::unique_ptr<KRODraftCrv> op(CreateDraftCrv(f, line, z, k5, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
  ASSERT_EQ(op->GetNbPieces(), 1);
  EXPECT_EQ(op->GetPiece(1).startFlag, 1);
  EXPECT_EQ(op->GetPiece(1).endFlag, 1);
  EXPECT_DOUBLE_EQ(op->GetPiece(1).above, 12.0);
  EXPECT_DOUBLE_EQ(op->GetPiece(1).below, -12.0);
  // The pull along the line: no piece.
  const KROMathPoint a = plane->EvalPoint(0.0, 0.0), b = plane->EvalPoint(3.0, 4.0);
  std::unique_ptr<KRODraftCrv> along(CreateDraftCrv(f, line, b - a, k5, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(along->GetNbPieces(), 0);
}

}  // namespace
