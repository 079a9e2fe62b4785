// Face confusion of an intersection with a covering plane: a face lying on
// the plane joins whole, holes included, in place of the pieces and edges
// the intersection made on it.
#include <gtest/gtest.h>

#include <cmath>

#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROSolidFixtures.h"
#include "KROTestEngines.h"
#include "KROTopCuttingContext.h"
#include "KROTopEngineRegistry.h"
#include "KROTopTestRaise.h"
#include "KROTopologicalOperator.h"

namespace {

double Area(const KROCell* face) {
  double a = 0.0;
  for (int32_t i = 1; i <= face->GetNbDomains(); ++i)
    if (const KROLoop* loop = dynamic_cast<const KROLoop*>(face->GetDomain(i))) a += loop->CalcArea();
  return a;
}

class FaceConfusionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    kro_fixtures::LoadedEngine();
    KROTopEngineRegistry::Register(&engine);
  }
  void TearDown() override {
    KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
    PLXCloseRootContainer(f);
  }
  KROGeoFactory* f = nullptr;
  kro_fixtures::NoCutEngine engine;
};

// The plate's face [0, 10]^2 with a hole of radius 2, against planes that
// cover it wholly or in part: the contact is the plate's own face with its
// hole, whatever part of it the intersection made.
TEST_F(FaceConfusionTest, FaceLyingOnThePlaneJoinsWholeWithItsHole) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
  } cases[] = {{"covering plane", -20, -20, 30, 30}, {"plane over part of the face", 5, -5, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid plate = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
    kro_test::Solid plane = kro_test::BuildRectangleSkin(f, c.x0, c.y0, c.x1, c.y1);
    KROTopBooleanOperator op(f);
    KROBody* x = op.IntersectShells(plate.shell, plane.shell, plate.body, plane.body);
    ASSERT_TRUE(x);
    KROBody* contact = op.BuildFaceConfusion(x, plate.body);
    ASSERT_TRUE(contact);
    EXPECT_NE(contact, x);
    KROListPtrKROCell faces, edges, vertices;
    contact->GetAllCells(faces, 2);
    contact->GetAllCells(edges, 1);
    contact->GetAllCells(vertices, 0);
    ASSERT_EQ(faces.Size(), 1);
    EXPECT_EQ(faces[1], plate.faces[0]);
    EXPECT_EQ(faces[1]->GetNbDomains(), 2);
    EXPECT_NEAR(Area(faces[1]), 100.0 - 4.0 * KROPI, 1e-9);
    // Only the face's own boundary: four sides and two half circles.
    EXPECT_EQ(edges.Size(), 6);
    EXPECT_EQ(vertices.Size(), 6);
    for (int i = 1; i <= edges.Size(); ++i) EXPECT_TRUE(plate.body->HoldsCell(edges[i]));
    // The inputs are unchanged.
    EXPECT_NEAR(Area(plate.faces[0]), 100.0 - 4.0 * KROPI, 1e-9);
    EXPECT_EQ(plate.body->GetNbDomains(), 1);
  }
}

TEST_F(FaceConfusionTest, ResultLyingOnNoSupportIsAnsweredItself) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  // A body whose cells lie on nothing: no face joins.
  kro_test::Solid other = kro_test::BuildRectangleSkin(f, 0, 0, 10, 10);
  KROTopBooleanOperator op(f);
  EXPECT_EQ(op.BuildFaceConfusion(other.body, plate.body), other.body);
  EXPECT_EQ(KROTopRaisedKey([&] { op.BuildFaceConfusion(nullptr, plate.body); }), "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] { op.BuildFaceConfusion(other.body, nullptr); }), "TopObInNull");
  op.RemoveBody(other.body);
  EXPECT_EQ(KROTopRaisedKey([&] { op.BuildFaceConfusion(other.body, plate.body); }), "TopObInRemoved");
}

}  // namespace
