// The gap and angle check of an edge against its faces: the right angles of
// a box, the smooth seam and the sharp rims of a cylinder.
#include <gtest/gtest.h>

#include <cmath>

#include "KROBody.h"
#include "KROCheckAttribute.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROSolidFixtures.h"

namespace {

using namespace kro_test;

class CheckAttributeTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

TEST_F(CheckAttributeTest, BoxEdgesAreSharpAndClosed) {
  // A turned box: every edge a right angle, no gap.
  const KROMathPoint o(7.0, -4.0, 2.0);
  const KROMathVector u = KROMathVector(1.0, 2.0, 2.0) * (10.0 / 3.0), v = KROMathVector(2.0, -1.0, 0.0) * (20.0 / std::sqrt(5.0));
  const KROMathVector w = (u ^ v).Normalized() * 30.0;
  Solid box = BuildCuboid(f, o, o + u, o + v, o + w);
  for (KROEdge* e : box.edges) {
    KROCheckAttribute* c = KROCreateCheckAttribute(e, 0.001, 0.001, box.body);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(e->GetAttribute(&KROCheckAttribute::_UAID), c);
    EXPECT_EQ(c->HasAngle(), 1);
    EXPECT_NEAR(c->GetAngle(), KROPIBY2, 1e-9);
    EXPECT_LE(c->GetGap(), 1e-9);
    EXPECT_EQ(c->GetNbResults(KROCheckAttribute::kGap), 0);
    // The whole edge is one stretch above the angle's maximum.
    ASSERT_EQ(c->GetNbResults(KROCheckAttribute::kAngle), 1);
    EXPECT_NEAR(c->GetResult(1)->value, KROPIBY2, 1e-9);
    c->DeleteResults();
    EXPECT_EQ(c->GetNbResults(), 0);
    // A second check beside it; both released.
    KROCheckAttribute* loose = KROCreateCheckAttribute(e, 0.001, 2.0, box.body);
    EXPECT_EQ(loose->GetNbResults(), 0);
    EXPECT_EQ(e->ReleaseAttribute(c), 1);
    EXPECT_EQ(e->ReleaseAttribute(loose), 1);
    EXPECT_EQ(e->GetAttribute(&KROCheckAttribute::_UAID), nullptr);
  }
  EXPECT_THROW(KROCreateCheckAttribute(nullptr, 0.001, 0.001), KROErrorThrow);
  EXPECT_THROW(KROCreateCheckAttribute(box.edges[0], NAN, 0.001), KROErrorThrow);
}

TEST_F(CheckAttributeTest, SeamIsSmoothRimsAreSharp) {
  Solid cyl = BuildSeamedCylinder(f, KROMathPoint(1.0, 2.0, 3.0), KROMathPoint(4.0, 6.0, 15.0), 5.0);
  int smooth = 0, sharp = 0;
  for (KROEdge* e : cyl.edges) {
    KROCheckAttribute* c = KROCreateCheckAttribute(e, 0.001, 0.001);
    EXPECT_LE(c->GetGap(), 0.0001);
    if (c->GetAngle() < 1e-9) {
      ++smooth;
      EXPECT_EQ(c->GetNbResults(), 0);
    } else {
      ++sharp;
      EXPECT_NEAR(c->GetAngle(), KROPIBY2, 1e-9);
    }
    EXPECT_EQ(e->ReleaseAttribute(c), 1);
  }
  EXPECT_EQ(smooth, 1);
  EXPECT_EQ(sharp, 4);
}

}  // namespace
