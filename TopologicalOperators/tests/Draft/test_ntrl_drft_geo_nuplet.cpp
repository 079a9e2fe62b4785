// The neutral-line step's solution on the bottom edge of the face x = 0 of
// [0,10]x[0,20]x[0,30] (left: that face's plane, right: the bottom z = 0),
// in place and turned 30 degrees about (1, 2, 3) / sqrt(14), moved by
// (7, -4, 2): its pcurves, the side the draft surface rises from, the
// draft surface computer shared by copies and released once, the
// orientations inverted once per side.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "KROCrvLimits.h"
#include "KRODraftSurfaceComputer.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

const double kFive = 5.0 * KRODegreeToRadian;

class NtrlDrftGeoNuplet : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
    side = f->CreatePlane(o, y, z);     // (u, v) = (y, z)
    bottom = f->CreatePlane(o, x, y);   // (u, v) = (x, y)
    // The bottom edge run from y = 20 to y = 0 on both planes.
    left = f->CreatePLine(KROSurParam(20.0, 0.0), KROSurParam(0.0, 0.0), side);
    right = f->CreatePLine(KROSurParam(0.0, 20.0), KROSurParam(0.0, 0.0), bottom);
    KROCrvLimits l, r;
    left->GetLimits(l);
    right->GetLimits(r);
    edge = f->CreateEdgeCurveFromTwoCurves(left, l, right, r, 1);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  std::unique_ptr<KRONtrlDrftRibGeoNuplet> Solution(bool leftInverted = false, bool rightInverted = false) {
    std::unique_ptr<KRONtrlDrftRibGeoNuplet> g(new KRONtrlDrftRibGeoNuplet(leftInverted, rightInverted));
    g->SetGeoFactory(f);
    g->SetLeftSurface(side);
    g->SetRightSurface(bottom);
    g->SetLeftSurfaceOrientation(1);
    g->SetRightSurfaceOrientation(-1);
    return g;
  }
  KRODraftSurfaceComputer* Computer(KROSkillValue skill = 0) {
    return CreateDraftSurfaceComputer(f, left, 1, z, kFive, -12.0, 30.0, KROCrvLimits(), nullptr, skill);
  }
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  KROPlane *side = nullptr, *bottom = nullptr;
  KROPCurve *left = nullptr, *right = nullptr;
  KROEdgeCurve* edge = nullptr;
};

TEST_P(NtrlDrftGeoNuplet, PCurvesAndTheSideTheSurfaceRisesFrom) {
  auto g = Solution();
  EXPECT_EQ(g->GetPCurve(), nullptr);
  EXPECT_EQ(g->GetSupportForDraftSurf(), -1);
  g->SetEdgeCurve(static_cast<KROCurve*>(edge));
  EXPECT_EQ(g->GetEdgeCurve(), edge);
  EXPECT_EQ(g->GetLeftPCurve(), left);
  EXPECT_EQ(g->GetRightPCurve(), right);
  EXPECT_EQ(g->GetInitialSurface(), side);
  EXPECT_EQ(g->GetInitialSurfaceOrientation(), 1);
  // The left pcurve while none is chosen.
  EXPECT_EQ(g->GetPCurve(), left);
  EXPECT_EQ(g->GetEdgeCurveOrient(), 1);
  // Each parameter of the edge curve lands on the same point of either
  // pcurve, and the generator runs along -y at unit speed per unit of y.
  KROCrvLimits lim;
  edge->GetLimits(lim);
  for (int s : {0, 1}) {
    g->SetSupportForDraftSurf(s);
    EXPECT_EQ(g->GetSupportForDraftSurf(), s);
    EXPECT_EQ(g->GetPCurve(), s == 0 ? static_cast<KROCurve*>(left) : static_cast<KROCurve*>(right));
    EXPECT_EQ(g->GetEdgeCurveOrient(), 1);
    for (double r : {0.0, 0.25, 1.0}) {
      const KROCrvParam t(lim.GetLowValue() + r * lim.GetLength());
      const KROCrvParam on = g->GetParameterOnPCurve(t);
      KROMathPoint p, q;
      edge->Evaluate(t.GetParam(), &p);
      g->GetPCurve()->Evaluate(on.GetParam(), &q);
      EXPECT_LT(p.DistanceTo(q), 1e-9) << s << " " << r;
      EXPECT_LT(std::fabs(((q - o) * x)), 1e-9);
      EXPECT_LT(std::fabs(((q - o) * z)), 1e-9);
      KROMathVector d1;
      const double n = g->ComputeFirstDerivNormOfPCurve(on, &d1);
      EXPECT_NEAR(n, d1.Norm(), 1e-12);
      EXPECT_NEAR(std::fabs(d1 * y), n, 1e-9 * n);
    }
  }
  EXPECT_EQ(Raised([&] { g->SetSupportForDraftSurf(2); }), 15);
  EXPECT_EQ(Raised([&] { g->SetSupportForDraftSurf(-1); }), 15);
  EXPECT_EQ(g->GetSupportForDraftSurf(), 1);
  // A single pcurve: an edge curve of its own, the other pcurve none.
  auto single = Solution();
  single->SetEdgeCurve(static_cast<KROCurve*>(left));
  ASSERT_NE(single->GetEdgeCurve(), nullptr);
  EXPECT_EQ(single->GetEdgeCurve()->GetOrientation(left), 1);
  EXPECT_EQ(single->GetLeftPCurve(), left);
  EXPECT_EQ(single->GetRightPCurve(), nullptr);
  // A curve the edge curve does not hold.
  single->SetPCurve(right);
  EXPECT_EQ(Raised([&] { single->GetEdgeCurveOrient(); }), 15);
  EXPECT_EQ(Raised([&] { Solution()->SetEdgeCurve(static_cast<KROCurve*>(nullptr)); }), 15);
}

// The computer: its diagnostics read once it has run (the plane reaches
// both heights), shared by a copy that outlives the source and released
// once with the last holder (the sanitizers see a double release or a
// leak).
TEST_P(NtrlDrftGeoNuplet, ComputerSharedByCopiesReleasedOnce) {
  auto g = Solution();
  g->SetEdgeCurve(static_cast<KROCurve*>(edge));
  EXPECT_EQ(g->GetDSCDiag(0), -1);
  EXPECT_EQ(Raised([&] { g->GetDSCDiag(2); }), 15);
  EXPECT_EQ(Raised([&] { g->SetDSCDiags(); }), 15);
  EXPECT_EQ(Raised([&] { g->RemoveDSC(); }), 15);
  // Not run yet: no diagnostics to read.
  g->SetDSC(Computer(1));
  EXPECT_EQ(Raised([&] { g->SetDSCDiags(); }), 15);
  g->SetDSC(Computer());  // the former one goes
  EXPECT_EQ(g->SetDSCDiags(), 0);
  EXPECT_EQ(g->GetDSCDiag(0), 0);
  EXPECT_EQ(g->GetDSCDiag(1), 0);
  g->SetDraftDirection(z);
  g->SetDraftAngle(5.0);
  g->SetHeight(-12.0, 30.0);
  g->SetSupportForDraftSurf(1);
  KRODraftSurfaceComputer* shared = g->GetDSC();
  auto copy = std::make_unique<KRONtrlDrftRibGeoNuplet>(g.get(), true, true);
  auto second = std::make_unique<KRONtrlDrftRibGeoNuplet>(copy.get(), false, false);
  EXPECT_EQ(copy->GetDSC(), shared);
  EXPECT_EQ(second->GetDSC(), shared);
  EXPECT_EQ(copy->GetEdgeCurve(), edge);
  EXPECT_EQ(copy->GetLeftPCurve(), left);
  EXPECT_EQ(copy->GetRightPCurve(), right);
  EXPECT_EQ(copy->GetSupportForDraftSurf(), 1);
  EXPECT_EQ(copy->GetPCurve(), right);
  EXPECT_EQ(copy->GetDSCDiag(1), 0);
  double low = 0, high = 0;
  copy->GetHeight(low, high);
  EXPECT_EQ(low, -12.0);
  EXPECT_EQ(high, 30.0);
  EXPECT_EQ(copy->GetDraftAngle(), 5.0);
  EXPECT_LT((copy->GetDraftDirection() - z).Norm(), 1e-15);
  // The source goes first; the copies still read the computer.
  g.reset();
  EXPECT_EQ(copy->GetDSC()->GetBasisKind(), 1);
  copy->RemoveDSC();
  EXPECT_EQ(copy->GetDSC(), nullptr);
  EXPECT_EQ(Raised([&] { copy->RemoveDSC(); }), 15);
  EXPECT_EQ(second->GetDSC()->GetDiagnostic(1), 0);
  second.reset();  // the last share: removed here
}

// Each side inverts once; a side made inverted never does.
TEST_P(NtrlDrftGeoNuplet, OrientationsInvertedOncePerSide) {
  auto g = Solution();
  g->InvertSurfaceOrientations(1);
  EXPECT_EQ(g->GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(g->GetRightSurfaceOrientation(), -1);
  g->InvertSurfaceOrientations(3);
  EXPECT_EQ(g->GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(g->GetRightSurfaceOrientation(), 1);
  g->InvertSurfaceOrientations(3);
  EXPECT_EQ(g->GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(g->GetRightSurfaceOrientation(), 1);
  auto fixed = Solution(true, true);
  fixed->InvertSurfaceOrientations(3);
  EXPECT_EQ(fixed->GetLeftSurfaceOrientation(), 1);
  EXPECT_EQ(fixed->GetRightSurfaceOrientation(), -1);
  auto copy = std::make_unique<KRONtrlDrftRibGeoNuplet>(fixed.get(), false, true);
  EXPECT_EQ(copy->GetLeftSurfaceOrientation(), 1);
  copy->InvertSurfaceOrientations(3);
  EXPECT_EQ(copy->GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(copy->GetRightSurfaceOrientation(), -1);
}

INSTANTIATE_TEST_SUITE_P(Placements, NtrlDrftGeoNuplet, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });

}  // namespace
