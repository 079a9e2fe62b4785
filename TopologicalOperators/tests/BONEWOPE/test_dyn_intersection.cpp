// The surface/body intersection of the dynamic layer: pcurves on the
// surface limited to the section, their lengths against closed forms (a
// plane across a cylinder, across a box), and refusals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryFailure.h"
#include "KROMassProperties1D.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"

namespace {

// Runs the intersection operator on a surface and a body, and reduces each section to a list of
// pcurve lengths that the tests can add up or count. SectionLengths does the running and walking,
// Sum adds, and the first test compares the totals with perimeters known beforehand. The second
// test expects Run to raise and compares the factory's live tags from before and after.
const double kPi = 3.14159265358979323846;

using DynIntersectionTest = OperatorTest;

// The section is read by iteration, since GetResult must stay null here. Run comes first, then
// BeginningPCurve, and each nonzero NextPCurve makes the next curve available to GetPCurve. A
// surface that misses the body gives an empty vector.
std::vector<double> SectionLengths(KROGeoFactory* factory, KROSurface* surface, KROBody* body) {
  std::unique_ptr<KRODynIntersectionSurBody> op(KRODynCreateIntersectionSurBody(factory, surface, body, nullptr));
  op->Run();
  EXPECT_EQ(op->GetResult(), nullptr);
  std::vector<double> lengths;
  op->BeginningPCurve();
  while (op->NextPCurve()) {
    KROPCurve* pcurve = op->GetPCurve();
    EXPECT_EQ(pcurve->GetSurface(), surface);
    lengths.push_back(KROMassProperties1D(pcurve).GetLength());
  }
  return lengths;
}

double Sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

TEST_F(DynIntersectionTest, APlaneAcrossACylinderAndAcrossABox) {
  // In place and turned together about an oblique axis.
  const KROMathTransformation turns[] = {
      KROMathTransformation(), KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 3), 0.9)};
  // Points and normals all go through t, a rigid motion, so the expected lengths are the same in
  // both placements.
  for (const KROMathTransformation& t : turns) {
    kro_test::Solid cyl = kro_test::BuildCylinder(factory, t * KROMathPoint(0, 0, 0), t * KROMathPoint(0, 0, 10), 5.0);
    KROPlane* z5 = factory->CreatePlane(t * KROMathPoint(0, 0, 5), t * KROMathVector(0, 0, 1));
    // The section is a circle of radius 5, so 2 * pi * 5 = 10 pi. Comparing the sum leaves open
    // how many arcs make up the circle.
    EXPECT_NEAR(Sum(SectionLengths(factory, z5, cyl.body)), 10 * kPi, 1.0e-7);

    kro_test::Solid box = kro_test::BuildCuboid(factory, t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0),
                                                t * KROMathPoint(0, 20, 0), t * KROMathPoint(0, 0, 30));
    KROPlane* z15 = factory->CreatePlane(t * KROMathPoint(0, 0, 15), t * KROMathVector(0, 0, 1));
    const std::vector<double> sides = SectionLengths(factory, z15, box.body);
    // One pcurve for each side face crossed: 10 + 20 + 10 + 20 = 60.
    EXPECT_EQ(sides.size(), 4u);
    EXPECT_NEAR(Sum(sides), 60.0, 1.0e-7);
    KROPlane* above = factory->CreatePlane(t * KROMathPoint(0, 0, 40), t * KROMathVector(0, 0, 1));
    EXPECT_TRUE(SectionLengths(factory, above, box.body).empty());
  }
}

TEST_F(DynIntersectionTest, RefusesMissingInputsBeforeMakingAnything) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  // Taken after the box and plane exist, so that only objects left by the refused operators could
  // change the list.
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  std::unique_ptr<KRODynIntersectionSurBody> noSurface(
      KRODynCreateIntersectionSurBody(factory, nullptr, box.body, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { noSurface->Run(); }), "TopologicalOperatorsInputError:");
  std::unique_ptr<KRODynIntersectionSurBody> noBody(KRODynCreateIntersectionSurBody(factory, plane, nullptr, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { noBody->Run(); }), "TopologicalOperatorsInputError:");
  EXPECT_EQ(noBody->NextPCurve(), 0);
  EXPECT_EQ(KROFactoryLiveTags(factory), before);
}

}  // namespace
