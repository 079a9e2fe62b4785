// Curved solids built cell by cell: the checker, loop areas and enclosed
// volumes against their closed forms.
#include "BrepFixture.h"

#include <cmath>
#include <vector>

#include "KROBodyChecker.h"
#include "KROKernelErrors.h"
#include "KROLoop.h"
#include "KROMathVector.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROVertexRadialIterator.h"

namespace {

class BrepSolidTest : public BrepTest {};

// The one loop of a face.
KROLoop* LoopOf(KROFace* face) { return static_cast<KROLoop*>(face->GetDomain(1)); }

std::vector<KROCell*> Fan(KROVertex* v, KROBody* body) {
  std::vector<KROCell*> out;
  KROVertexRadialIterator* it = v->CreateRadialIterator(body);
  while (KROCell* c = it->Next()) out.push_back(c);
  delete it;
  return out;
}

TEST_F(BrepSolidTest, CylinderHalvesCloseAroundTheAxis) {
  const double r = 1.5, h = 2.0;
  const KROMathPoint base(1, -2, 0.5);
  kro_test::Solid s = kro_test::BuildCylinder(factory, base, base + KROMathVector(0, 0, h), r);
  KROBodyChecker checker(s.body);
  ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
  EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(s.shell), 2);
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), KROPI * r * r * h, 1e-11 * KROPI * r * r * h);
  const double areas[4] = {KROPI * r * r, KROPI * r * r, KROPI * r * h, KROPI * r * h};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(LoopOf(s.faces[i])->CalcArea(), areas[i], 1e-9 * areas[i]) << "face " << i;
  // The seam at angle 0 bounds both halves, with opposite sides.
  EXPECT_EQ(s.edges[4]->GetSideOnFace(s.faces[2]), -1);
  EXPECT_EQ(s.edges[4]->GetSideOnFace(s.faces[3]), 1);
  // At a bottom vertex: three edges and three faces, alternating.
  std::vector<KROCell*> fan = Fan(s.vertices[0], s.body);
  ASSERT_EQ(fan.size(), 6u);
  for (size_t i = 0; i < fan.size(); ++i) EXPECT_EQ(fan[i]->GetDimension(), i % 2 == 0 ? 1 : 2);
}

TEST_F(BrepSolidTest, SphereTrianglesMeetAtThePoles) {
  const double r = 2.0;
  kro_test::Solid s = kro_test::BuildSphere(factory, KROMathPoint(0.5, 0.25, -1), r);
  KROBodyChecker checker(s.body);
  ASSERT_EQ(checker.Run(), 0) << checker.GetMessage();
  EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(s.shell), 2);
  const double volume = 4.0 / 3.0 * KROPI * r * r * r;
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(s.body), volume, 1e-11 * volume);
  // Each face covers a quarter of the parameter box of the sphere.
  for (KROFace* f : s.faces) EXPECT_NEAR(LoopOf(f)->CalcArea(), KROPI * r * KROPI * r / 2, 1e-9);
  // At the north pole: E1 and E2 with the two northern faces.
  std::vector<KROCell*> fan = Fan(s.vertices[2], s.body);
  ASSERT_EQ(fan.size(), 4u);
  for (KROCell* c : fan) EXPECT_TRUE(c == s.edges[0] || c == s.edges[1] || c == s.faces[0] || c == s.faces[1]);
  // Breaking one face's side is caught here too.
  kro_test::Solid t = kro_test::BuildSphere(factory, KROMathPoint(0, 0, 0), r, 0);
  t.volume->RemoveBoundingCell(t.faces[3]);
  t.volume->AddBoundingCell(t.faces[3], 1, t.shell);
  KROBodyChecker broken(t.body);
  EXPECT_EQ(broken.Run(), 9);
  EXPECT_STREQ(broken.GetKey(), "TopObIntShellOrientation");
}

TEST_F(BrepSolidTest, FullDuplicationOfACylinderStaysValid) {
  kro_test::Solid s = kro_test::BuildCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 3), 1.0);
  KROSmartBodyDuplicator dup(s.body, nullptr);
  dup.SetFullDuplication(1);
  dup.Run();
  KROBodyChecker checker(dup.GetResult());
  EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  EXPECT_NEAR(KROBodyChecker::ComputeVolume(dup.GetResult()), 3.0 * KROPI, 1e-8);
  EXPECT_NE(static_cast<KROFace*>(dup.GetDuplicateCell(s.faces[2]))->GetSurface(), s.faces[2]->GetSurface());
}

}  // namespace
