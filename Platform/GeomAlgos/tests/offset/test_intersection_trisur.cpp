// Points common to three surfaces, against their closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCylinder.h"
#include "KROIntersectionTriSur.h"
#include "KROMathAxis.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

namespace {

using IntersectionTriSurTest = AnalysisTest;

// Boxes of [-100, 100]^2 on planes (whose limits are the model's).
void HoldPlanes(KROIntersectionTriSur& op, KROSurface* const* s) {
  // A surface that is not a plane keeps the limits read from it; they are passed back unchanged
  // because HoldDomain takes all three domains at once, in the order the surfaces were given at
  // creation.
  KROSurLimits box[3];
  for (int k = 0; k < 3; ++k) {
    s[k]->GetLimits(box[k]);
    if (s[k]->IsATypeOf(KROTypePlane)) box[k] = KROSurLimits(-100.0, 100.0, -100.0, 100.0);
  }
  op.HoldDomain(box[0], box[1], box[2]);
}

// The domains are held before Run, so planes are searched in finite boxes. The caller owns the
// returned operator, and the surfaces in s must outlive its use.
std::unique_ptr<KROIntersectionTriSur> HeldRun(KROGeoFactory* f, KROSurface* const* s) {
  std::unique_ptr<KROIntersectionTriSur> op(CreateIntersectionTriSur(f, s[0], s[1], s[2], 1));
  HoldPlanes(*op, s);
  op->Run();
  return op;
}

// Each solution lies on the three surfaces at its parameters.
void ExpectOnAll(const KROIntersectionTriSur& op, KROSurface* const* s) {
  // With no solutions this checks nothing, so callers assert the count first.
  for (int i = 0; i < op.GetNumberOfSolutions(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_LE(s[k]->EvalPoint(op.GetSolutionParam(i, k)).DistanceTo(op.GetSolutionPoint(i)), 1e-9);
}

TEST_F(IntersectionTriSurTest, ThreePlanesMeetAtOneCorner) {
  KROSurface* s[3] = {f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0)),
                      f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 1, 0)),
                      f->CreatePlane(KROMathPoint(0, 0, 30), KROMathVector(0, 0, 1))};
  std::unique_ptr<KROIntersectionTriSur> op = HeldRun(f, s);
  // Fatal on a mismatch, since GetSolutionPoint(0) raises when there is no solution.
  ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  EXPECT_LE(op->GetSolutionPoint(0).DistanceTo(KROMathPoint(10, 20, 30)), 1e-9);
  ExpectOnAll(*op, s);
}

TEST_F(IntersectionTriSurTest, ACylinderAndTwoPlanesMeetTwice) {
  // The cylinder r = 5 about z, the plane z = 3 and the plane y = 0:
  // (5, 0, 3) and (-5, 0, 3).
  KROSurface* s[3] = {f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * 3.14159265358979323846),
                      f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1)),
                      f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0))};
  std::unique_ptr<KROIntersectionTriSur> op = HeldRun(f, s);
  // (5, 0, 3) lies on the seam of the full turn, at angle 0 and at 2 pi, and must be counted once.
  ASSERT_EQ(op->GetNumberOfSolutions(), 2);
  const KROMathPoint a = op->GetSolutionPoint(0), b = op->GetSolutionPoint(1);
  // The order of the two solutions is left open: each expected point needs one of them nearby, and
  // as the points are 10 apart, one solution cannot serve both.
  EXPECT_LE(std::min(a.DistanceTo(KROMathPoint(5, 0, 3)), b.DistanceTo(KROMathPoint(5, 0, 3))), 1e-9);
  EXPECT_LE(std::min(a.DistanceTo(KROMathPoint(-5, 0, 3)), b.DistanceTo(KROMathPoint(-5, 0, 3))), 1e-9);
  ExpectOnAll(*op, s);
}

TEST_F(IntersectionTriSurTest, ParallelPlanesDoNotMeet) {
  // The plane x = 0 cuts z = 0 and z = 5 in two parallel lines, so two pairs of surfaces do meet,
  // yet no point is common to all three.
  KROSurface* s[3] = {f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)),
                      f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0)),
                      f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1))};
  std::unique_ptr<KROIntersectionTriSur> op = HeldRun(f, s);
  EXPECT_EQ(op->GetNumberOfSolutions(), 0);
  EXPECT_EQ(Raised([&] { op->GetSolutionPoint(0); }), "KROGeoOpInError:GeoOpInIndex");
  // The null surface is refused at creation, before any Run; the delete frees the operator should
  // nothing be raised.
  EXPECT_EQ(Raised([&] { delete CreateIntersectionTriSur(f, s[0], nullptr, s[2]); }),
            "KROGeoOpInError:GeoObInNull");
}

}  // namespace
