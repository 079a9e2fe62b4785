#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "KROSiIn3DMap.h"
#include "KROSiTestMeshes.h"

using namespace kro_si_test;

namespace {
const double kPi = std::acos(-1.0);
}

TEST(Orientation, TrianglesTurnConsistentAndOutward) {
  auto box = BoxMesh(0, 0, 0, 2, 3, 4);
  for (size_t t = 0; t < box->GetTriangleCount(); t += 3) box->InvertTriangle(t);
  box->Invert();  // mostly inward now
  auto bag = Bag(std::move(box));
  int status = -1, turned = -1;
  std::unique_ptr<KRO3DBagRep> fixed(InversionNormalesBagRep(bag.get(), 5.0, nullptr, 0, &status, nullptr, nullptr, &turned));
  ASSERT_TRUE(fixed);
  EXPECT_NEAR(BagVolume(*fixed), 24.0, 1e-12);
  EXPECT_EQ(status, 1);
  EXPECT_GT(turned, 0);
  // The original is untouched.
  EXPECT_NE(BagVolume(*bag), 24.0);
}

TEST(Orientation, AConstraintOverrulesTheOutwardRuleAndFillsTheWarningBag) {
  auto bag = Bag(BoxMesh(0, 0, 0, 2, 2, 2));
  // At the centre of the face z = 2, asking for the normal -z: the part turns inwards.
  const KROSiOffsetConst inward[] = {{{1, 1, 2}, {0, 0, -1}, 0, {0, 0}}};
  KRO3DBagRep warning;
  int status = -1, turned = -1;
  std::unique_ptr<KRO3DBagRep> fixed(InversionNormalesBagRep(bag.get(), 5.0, inward, 1, &status, &warning, nullptr, &turned));
  ASSERT_TRUE(fixed);
  EXPECT_NEAR(BagVolume(*fixed), -8.0, 1e-12);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(warning.GetChildCount(), 1);
  // Agreeing or far constraints change nothing.
  const KROSiOffsetConst agree[] = {{{1, 1, 2}, {0, 0, 1}, 0, {0, 0}}, {{50, 50, 50}, {0, 0, -1}, 0, {0, 0}}};
  KRO3DBagRep none;
  std::unique_ptr<KRO3DBagRep> same(InversionNormalesBagRep(bag.get(), 5.0, agree, 2, &status, &none, nullptr, &turned));
  EXPECT_NEAR(BagVolume(*same), 8.0, 1e-12);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(turned, 0);
  EXPECT_EQ(none.GetChildCount(), 0);
  EXPECT_EQ(InversionNormalesBagRep(bag.get(), 0.0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(RepList, MeshesWithTheirComposedPlacements) {
  KRO3DBagRep outer;
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  outer.SetMatrix(t);
  outer.AddChild(BoxMesh(0, 0, 0, 1, 1, 1));
  auto inner = std::make_unique<KRO3DBagRep>();
  const double rz[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  inner->SetMatrix(rz);
  inner->AddChild(BoxMesh(0, 0, 0, 1, 1, 1));
  outer.AddChild(std::move(inner));
  const double start[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  std::vector<KROSiRepTransf> records;
  ASSERT_EQ(ListeTransfSurfacicRep(&outer, start, 0, records), 2);
  EXPECT_EQ(records[0].placement[9], 11.0);
  EXPECT_EQ(records[1].placement[1], 1.0);  // first column of the rotation about z
  EXPECT_EQ(records[1].placement[10], 2.0);
  EXPECT_EQ(ListeTransfSurfacicRep(nullptr, start, 0, records), -1);
}

TEST(Silhouette, SphereSeenAlongTheAxesIsTheTricylinder) {
  auto sphere = Bag(SphereMesh(0, 0, 0, 5, 96));
  const double axes[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double volume = 0;
  KROSiIn3DMap* hull = nullptr;
  std::unique_ptr<KRO3DBagRep> rep(ComputeSilhouette(sphere.get(), 0.25, axes, 3, &hull, &volume, nullptr));
  std::unique_ptr<KROSiIn3DMap> owned(hull);
  ASSERT_TRUE(rep);
  // Intersection of three orthogonal cylinders of radius r: 8 (2 - sqrt 2) r^3.
  const double tricylinder = 8.0 * (2.0 - std::sqrt(2.0)) * 125.0;
  EXPECT_NEAR(volume, tricylinder, 0.05 * tricylinder);
  EXPECT_NEAR(BagVolume(*rep), volume, 1e-6 * volume);
  // Seen along z alone: the cylinder over the disc, within the sphere's box.
  std::unique_ptr<KRO3DBagRep> one(ComputeSilhouette(sphere.get(), 0.25, axes + 6, 1, nullptr, &volume, nullptr));
  EXPECT_NEAR(volume, kPi * 25.0 * 10.0, 0.03 * kPi * 250.0);
  EXPECT_EQ(ComputeSilhouette(sphere.get(), 0.25, axes, 0, nullptr, nullptr, nullptr), nullptr);
}

TEST(Envelope, ClosingFillsANarrowSlotAndACavity) {
  auto slotted = Bag(BoxMesh(0, 0, 0, 4, 4, 4), BoxMesh(4.5, 0, 0, 8.5, 4, 4));
  double volume = 0;
  std::unique_ptr<KRO3DBagRep> rep(ComputeEnveloppe(slotted.get(), 0.25, 1.0, nullptr, &volume, nullptr, nullptr));
  ASSERT_TRUE(rep);
  EXPECT_NEAR(volume, 8.5 * 16.0, 0.03 * 8.5 * 16.0);
  // A closed cavity is filled whatever the radius.
  auto shell = BoxMesh(-4, -4, -4, 4, 4, 4);
  auto inner = BoxMesh(-2, -2, -2, 2, 2, 2, true);
  const uint32_t base = static_cast<uint32_t>(shell->GetVertexCount());
  for (size_t i = 0; i < inner->GetCoordinates().size(); i += 3)
    shell->AddVertex(inner->GetCoordinates()[i], inner->GetCoordinates()[i + 1], inner->GetCoordinates()[i + 2]);
  for (size_t i = 0; i < inner->GetTriangles().size(); i += 3)
    shell->AddTriangle(base + inner->GetTriangles()[i], base + inner->GetTriangles()[i + 1], base + inner->GetTriangles()[i + 2]);
  auto hollow = Bag(std::move(shell));
  std::unique_ptr<KRO3DBagRep> full(ComputeEnveloppe(hollow.get(), 0.5, 0.0, nullptr, &volume, nullptr, nullptr));
  EXPECT_NEAR(volume, 512.0, 1e-9);
}

TEST(Sweep, TranslationAndRotationSweeps) {
  auto cube = Bag(BoxMesh(0, 0, 0, 1, 1, 1));
  const double path[24] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
  // Cells of 1/32 of the cube: a move by whole cells sweeps the box exactly,
  // the rotation held as it is or a quarter turn about z (the cube then on
  // [-1, 0] across x).
  std::unique_ptr<KRO3DBagRep> swept(ComputeInterpolationRep(cube.get(), 2, path, 0, 1, 1, 0, nullptr));
  ASSERT_TRUE(swept);
  EXPECT_NEAR(BagVolume(*swept), 3.0, 1e-12);
  std::unique_ptr<KRO3DBagRep> elbows(ComputeElbowsRep(cube.get(), 2, path, 0, 1, 1, nullptr));
  EXPECT_NEAR(BagVolume(*elbows), 2.0, 1e-12);
  const double turned[24] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1, 2, 0, 0};
  std::unique_ptr<KRO3DBagRep> turnedSweep(ComputeInterpolationRep(cube.get(), 2, turned, 0, 1, 1, 0, nullptr));
  ASSERT_TRUE(turnedSweep);
  EXPECT_NEAR(BagVolume(*turnedSweep), 3.0, 1e-12);
  // A move of no whole number of cells, diagonal: within a layer of cells of
  // the prism the square section sweeps (1 + the move's length * its
  // spread across the move, here sqrt 2 for a diagonal in the plane).
  const double diagonal[24] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1.3, 1.3, 0};
  std::unique_ptr<KRO3DBagRep> slanted(ComputeInterpolationRep(cube.get(), 2, diagonal, 0, 1, 1, 0, nullptr));
  ASSERT_TRUE(slanted);
  const double prism = 1.0 + 1.3 * std::sqrt(2.0) * std::sqrt(2.0);
  EXPECT_NEAR(BagVolume(*slanted), prism, 2.0 * (1.0 / 32) * (4 + 2 * 1.3 * std::sqrt(2.0)));
  // Past the voxel budget the sweep says so.
  setenv("KROPLT_SPATIALMAP_MAX_CELLS", "1000", 1);
  EXPECT_THROW(ComputeInterpolationRep(cube.get(), 2, path, 0, 1, 1, 0, nullptr), KROErrorThrow);
  EXPECT_THROW(ComputeElbowsRep(cube.get(), 2, path, 0, 1, 1, nullptr), KROErrorThrow);
  unsetenv("KROPLT_SPATIALMAP_MAX_CELLS");
  // A cube turned a quarter about its own vertical axis sweeps every
  // orientation of its square section: the disc of radius sqrt(2)/2.
  auto centred = Bag(BoxMesh(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5));
  const double turn[24] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  std::unique_ptr<KRO3DBagRep> disc(ComputeInterpolationRep(centred.get(), 2, turn, 0, 1, 1, 0, nullptr));
  ASSERT_TRUE(disc);
  EXPECT_NEAR(BagVolume(*disc), kPi * 0.5, 0.03 * kPi * 0.5);
  const double sheared[12] = {1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(ComputeInterpolationRep(cube.get(), 1, sheared, 0, 1, 1, 0, nullptr), nullptr);
  EXPECT_EQ(ComputeElbowsRep(cube.get(), 0, path, 0, 1, 1, nullptr), nullptr);
}
