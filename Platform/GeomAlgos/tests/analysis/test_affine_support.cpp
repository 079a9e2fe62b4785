// Affine support of curves: the dimension against constructions whose
// support is known, with a pole lifted just inside or just outside the
// tolerance where no end or middle point of the span shows it.
#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCurveAffineSupport.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"

namespace {

class AffineSupportTest : public AnalysisTest {
 protected:
  int Dimension(const std::vector<KROCurve*>& cs, KROMathPlane* plane = nullptr) {
    std::unique_ptr<KROCurveAffineSupport> op(
        CreateCurveAffineSupport(f, static_cast<int>(cs.size()), cs.data(), nullptr, 0.0, 0));
    if (plane && op->GetDimension() <= 2) op->GetPlane(*plane);
    return op->GetDimension();
  }
  // A cubic span in z = 0 from (0,0,0) to (10,0,0) whose third pole is
  // lifted by h: its largest height is 4/9 h (at t = 2/3), its middle point
  // only 3/8 h high.
  KROCurve* LiftedCubic(double h) {
    KROKnotVector k(3, 0, {0.0, 1.0}, {4, 4});
    return f->CreateNurbsCurve(k, {{0, 0, 0}, {3, 0, 0}, {6, 3, h}, {10, 0, 0}});
  }
};

TEST_F(AffineSupportTest, DimensionOfKnownSets) {
  // A tilted circle and a chord of it: their plane.
  const KROMathDirection n = KROMathVector(1, 1, 1).Normalized();
  const KROMathVector a = KROMathVector(1, -1, 0).Normalized();
  const KROMathVector b = (KROMathVector(n) ^ a).Normalized();
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(1, 2, 3), a, b, n), 4.0, 0.0, 2.0 * KROPI);
  KROLine* chord = f->CreateLine(c->EvalPoint(0.0), c->EvalPoint(5.0));
  KROMathPlane plane;
  EXPECT_EQ(Dimension({c, chord}, &plane), 2);
  EXPECT_NEAR(std::fabs(plane.GetNormal() * KROMathVector(n)), 1.0, 1e-12);
  EXPECT_NEAR(plane.DistanceTo(KROMathPoint(1, 2, 3)), 0.0, 1e-9);
  // Two pieces of one line.
  KROLine* l1 = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 2, 3));
  KROLine* l2 = f->CreateLine(KROMathPoint(2, 4, 6), KROMathPoint(5, 10, 15));
  EXPECT_EQ(Dimension({l1, l2}), 1);
  std::unique_ptr<KROCurveAffineSupport> line(CreateCurveAffineSupport(f, 2, std::vector<KROCurve*>{l1, l2}.data(),
                                                                       nullptr, 0.0, 0));
  EXPECT_NEAR(std::fabs(line->GetDirection() * KROMathVector(1, 2, 3).Normalized()), 1.0, 1e-12);
  // A segment shorter than the tolerance: a point.
  KROLine* tiny = f->CreateLine(KROMathPoint(1, 1, 1), KROMathPoint(1, 1, 2));
  KROCrvLimits start;
  tiny->GetLimits(start);
  start = KROCrvLimits(start.GetLowValue(), start.GetLowValue() + 0.5 * Res());
  KROCurve* tc[1] = {tiny};
  std::unique_ptr<KROCurveAffineSupport> point(CreateCurveAffineSupport(f, 1, tc, &start, 0.0, 0));
  EXPECT_EQ(point->GetDimension(), 0);
  EXPECT_LT(point->GetPoint().DistanceTo(KROMathPoint(1, 1, 1)), Res());
  // A circle and its axis: space.
  KROLine* axis = f->CreateLine(KROMathPoint(1, 2, 3), KROMathPoint(1, 2, 3) + KROMathVector(n));
  EXPECT_EQ(Dimension({c, axis}), 3);
}

TEST_F(AffineSupportTest, LiftedPoleIsDecidedBySubdivision) {
  KROLine* x = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* y = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 10, 0));
  // Largest height 0.89 tolerance: on the plane z = 0.
  EXPECT_EQ(Dimension({x, y, LiftedCubic(2.0 * Res())}), 2);
  // Largest height 1.11 tolerance, middle point 0.94: off it.
  EXPECT_EQ(Dimension({x, y, LiftedCubic(2.5 * Res())}), 3);
  // A larger tolerance takes it back.
  KROCurve* cs[3] = {x, y, LiftedCubic(2.5 * Res())};
  std::unique_ptr<KROCurveAffineSupport> op(CreateCurveAffineSupport(f, 3, cs, nullptr, 2.0 * Res(), 0));
  EXPECT_EQ(op->GetDimension(), 2);
}

TEST_F(AffineSupportTest, BadInput) {
  KROLine* x = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROCurve* none[1] = {nullptr};
  EXPECT_EQ(Raised([&] { delete CreateCurveAffineSupport(f, 1, none, nullptr, 0.0, 0); }),
            "KROGeoOpInError:GeoOpInNull");
  KROCurve* one[1] = {x};
  EXPECT_EQ(Raised([&] { delete CreateCurveAffineSupport(f, 0, one, nullptr, 0.0, 0); }),
            "KROGeoOpInError:GeoOpInNull");
  std::unique_ptr<KROCurveAffineSupport> space(CreateCurveAffineSupport(f, 1, one, nullptr, 0.0, 1));
  EXPECT_EQ(Raised([&] { space->GetDimension(); }), "KROGeoOpInError:GeoOpInNotRun");
  space->Run();
  EXPECT_EQ(Raised([&] { KROMathPlane p; space->GetPlane(p); }), "");
  EXPECT_EQ(Raised([&] { space->GetDirection(); }), "");
}

}  // namespace
