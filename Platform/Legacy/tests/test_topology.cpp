// Reading the older topology of the fixture models: links, skins, volumes,
// the loops of a face as work stacks, loop turns, face centres, and the
// side rule they make together: minus a face's sense in its shell times
// its normal (geometry orientation times the surface's normal) points out
// of the matter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"

namespace {

class Topology : public ::testing::Test {
 protected:
  int32_t Open(const char* name) {
    int32_t err = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    // The fixture's element is the last one made.
    return model ? static_cast<int32_t>(model->Store().elements.size()) : 0;
  }
  void TearDown() override {
    if (model) NOVRAModel::Close(model);
  }
  std::vector<int32_t> PointedTo(int32_t element) {
    int32_t n = 0;
    EXPECT_EQ(lectp0(element, n), 0);
    std::vector<int32_t> out(static_cast<size_t>(n));
    EXPECT_EQ(lectp1(element, n, out.data()), 0);
    return out;
  }
  // The face's geometry orientation from its loop turns.
  int Orientation(int32_t face) {
    std::vector<unsigned char> bytes;
    int32_t err = 0;
    EXPECT_EQ(pptfax(face, bytes, err), 0);
    EXPECT_FALSE(bytes.empty());
    return !bytes.empty() && bytes[0] == 1 ? 1 : -1;
  }
  // Checks the side rule on a face: its surface's normal n at params,
  // where the surface passes through the face's centre; inside a point of
  // the matter on the near side.
  void ExpectOutward(int32_t face, int sense, const double params[2], const double inside[3],
                     const double expectedCentre[3]) {
    int32_t support = 0, kind = 0, err = 0;
    ASSERT_EQ(recfon(face, support, kind), 0);
    double centre[3], values[9];
    ASSERT_EQ(facpt(face, centre, err), 0);
    ASSERT_EQ(ypreva(support, 1, 1, params, 3, values, err), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(centre[k], expectedCentre[k], 1e-9);
      EXPECT_NEAR(values[k], centre[k], 1e-9);
    }
    const double* ds = values + 3;
    const double* dt = values + 6;
    const double n[3] = {ds[1] * dt[2] - ds[2] * dt[1], ds[2] * dt[0] - ds[0] * dt[2], ds[0] * dt[1] - ds[1] * dt[0]};
    const int g = Orientation(face);
    double side = 0;
    for (int k = 0; k < 3; ++k) side += -sense * g * (g * n[k]) * (centre[k] - inside[k]);
    EXPECT_GT(side, 0) << "face " << face;
  }

  NOVRAModel* model = nullptr;
};

TEST_F(Topology, BoxFacesPointOutAtTheirCentres) {
  const int32_t solid = Open("B");
  int32_t lump = 0;
  ASSERT_EQ(lecchn(KROLegacyChainMembers, solid, 0, lump), 0);
  const std::vector<int32_t> faces = PointedTo(lump);
  ASSERT_EQ(faces.size(), 6u);
  std::vector<double> senses;
  int32_t type = 0, err = 0;
  ASSERT_EQ(girmat(model, lump, type, senses, err), 0);
  // Centres in the order the box builder makes its faces, and the plane
  // parameters of each (half its two side lengths).
  const double centres[6][3] = {{5, 10, 0}, {5, 10, 30}, {5, 0, 15}, {5, 20, 15}, {0, 10, 15}, {10, 10, 15}};
  const double params[6][2] = {{10, 5}, {5, 10}, {5, 15}, {15, 5}, {15, 10}, {10, 15}};
  const double inside[3] = {5, 10, 15};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PointedTo(faces[i]).size(), 1u);
    ExpectOutward(faces[i], static_cast<int>(senses[i]), params[i], inside, centres[i]);
  }
}

TEST_F(Topology, CylinderVolumeShellsSensesAndLoopStacks) {
  const int32_t volume = Open("C");
  int32_t shells = 0, uses = 0, other = 0, err = 0;
  ASSERT_EQ(gsrvol(model, volume, shells, uses, err), 0);
  ASSERT_EQ(shells, 1);
  ASSERT_EQ(uses, 3);
  int32_t perShell[1], faces[3], senses[3];
  ASSERT_EQ(gsvofa(model, volume, other, perShell, faces, senses, err), 0);
  EXPECT_EQ(perShell[0], 3);
  EXPECT_EQ(std::vector<int32_t>(senses, senses + 3), (std::vector<int32_t>{1, 2, 2}));
  // The discs about the axis, the lateral face's centre at half turn and
  // half height.
  const double bottom[3] = {0, 0, 0}, top[3] = {0, 0, 10}, lateral[3] = {-5, 0, 5}, axis[3] = {0, 0, 5};
  const double origin[2] = {0, 0}, half[2] = {0.5, 0.5};
  ExpectOutward(faces[0], 1, origin, axis, bottom);
  ExpectOutward(faces[1], -1, origin, axis, top);
  ExpectOutward(faces[2], -1, half, axis, lateral);
  // The lateral loop as work stacks: one loop of 4 uses, the seam's two
  // uses once each way.
  const int32_t areas = KROLegacyWorkAreaCount();
  int32_t loops = 0, value = 0;
  KROLegacyWorkArea counts, useStack, senseStack;
  ASSERT_EQ(gsfaed(model, faces[2], loops, other, counts, useStack, senseStack, err), 0);
  ASSERT_EQ(loops, 1);
  EXPECT_EQ(lecpil(counts, 1, value), 0);
  EXPECT_EQ(value, 4);
  std::vector<int32_t> s;
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(lecpil(senseStack, i, value), 0);
    s.push_back(value);
  }
  EXPECT_EQ(s, (std::vector<int32_t>{1, 1, -1, -1}));
  EXPECT_EQ(lecpil(useStack, 5, value), KROLegacyErrArgument);
  EXPECT_EQ(lecpil(useStack, 0, value), KROLegacyErrArgument);
  int32_t curve[2], existing = 0;
  for (int32_t i = 0; i < 2; ++i) {
    int32_t use = 0;
    ASSERT_EQ(lecpil(useStack, 2 + 2 * i, use), 0);
    ASSERT_EQ(gscted(model, use, curve[i], existing, err), 0);
  }
  EXPECT_EQ(curve[0], curve[1]);
  EXPECT_EQ(finpil(counts), 0);
  EXPECT_EQ(finpil(useStack), 0);
  EXPECT_EQ(finpil(senseStack), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
}

TEST_F(Topology, PlateHoleTurnsClockwiseAndTheCentreIsTheHoleCentre) {
  const int32_t skin = Open("P");
  int32_t count = 0, face = 0, other = 0, err = 0;
  int16_t orientation = 0;
  ASSERT_EQ(skifac(skin, count), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(skirfa(skin, 1, face, orientation, other, err), 0);
  EXPECT_EQ(orientation, 1);
  std::vector<unsigned char> bytes;
  ASSERT_EQ(pptfax(face, bytes, err), 0);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 0}));
  double centre[3];
  ASSERT_EQ(facpt(face, centre, err), 0);
  EXPECT_NEAR(centre[0], 5, 1e-9);
  EXPECT_NEAR(centre[1], 5, 1e-9);
  EXPECT_EQ(centre[2], 0);
  // Errors: out of range, wrong kinds.
  EXPECT_EQ(skirfa(skin, 2, face, orientation, other, err), KROLegacyErrArgument);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(skirfa(skin, 0, face, orientation, other, err), KROLegacyErrArgument);
  ASSERT_EQ(skirfa(skin, 1, face, orientation, other, err), 0);
  int32_t shells = 0, uses = 0;
  EXPECT_EQ(gsrvol(model, skin, shells, uses, err), KROLegacyErrWrongType);
  EXPECT_EQ(pptfax(skin, bytes, err), KROLegacyErrWrongType);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(skifac(face, count), KROLegacyErrWrongType);
  int32_t support = 0, kind = 0;
  ASSERT_EQ(recfon(face, support, kind), 0);
  EXPECT_EQ(lectp0(support, count), KROLegacyErrWrongType);
  int32_t two[2];
  EXPECT_EQ(lectp1(face, 3, two), KROLegacyErrArgument);
}

TEST_F(Topology, SolidOfLumpRecordsPointsToItsLumps) {
  const int32_t solid = Open("T");
  const std::vector<int32_t> lumps = PointedTo(solid);
  ASSERT_EQ(lumps.size(), 2u);
  double centre[3];
  int32_t err = 0;
  // The second lump's bottom face is the first's moved by 50 along x.
  ASSERT_EQ(facpt(PointedTo(lumps[1])[0], centre, err), 0);
  EXPECT_NEAR(centre[0], 55, 1e-9);
  EXPECT_NEAR(centre[1], 10, 1e-9);
  EXPECT_NEAR(centre[2], 0, 1e-9);
}

}  // namespace
