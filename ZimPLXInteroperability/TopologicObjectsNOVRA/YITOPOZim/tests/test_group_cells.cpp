// Faces grouped through shared edges, both ways the older solids group
// them: connected groups, and groups that never merge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROLegacyFixtures.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROZimGroupCells.h"
#include "KROZimSolidCells.h"
#include "NOVRAModel.h"

namespace {

// Every test starts from fixture T, whose last element of solid type must hold exactly two lumps.
// Of each lump, three faces are kept, told apart by their centre points, so the tests can name
// faces by position instead of by element number. Index 0 or 1 is the lump's place in the list of
// lumps.
class ZimGroupCells : public ::testing::Test {
 protected:
  void SetUp() override {
    int32_t err = 0;
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath("T").c_str(), model, err), 0);
    int32_t solid = 0;
    for (int32_t e = 1; e < 2000; ++e) {
      int32_t t = 0, s = 0;
      // No break here, so with several solids the one with the highest element number would be
      // kept.
      if (model->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == KROLegacySolid) solid = e;
    }
    ASSERT_NE(solid, 0);
    const std::vector<int32_t> lumps = KROZimSolidLumps(model->GetNumber(), solid);
    ASSERT_EQ(lumps.size(), 2u);
    // Each lump's top (z = 30), bottom (z = 0) and front (y = 0) face.
    for (int l = 0; l < 2; ++l) {
      std::vector<int32_t> faces;
      ASSERT_EQ(KROLegacyLinks(lumps[static_cast<size_t>(l)], faces), 0);
      for (int32_t face : faces) {
        double centre[3];
        ASSERT_EQ(facpt(face, centre, err), 0);
        // A face is matched by one coordinate of its centre, within 1e-9; a centre of (x, y, 30)
        // makes it the top whatever x and y are.
        if (std::fabs(centre[2] - 30) < 1.0e-9) top[l] = face;
        if (std::fabs(centre[2]) < 1.0e-9) bottom[l] = face;
        if (std::fabs(centre[1]) < 1.0e-9) front[l] = face;
      }
    }
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when no model may have been read.
    if (model) NOVRAModel::Close(model);
  }
  NOVRAModel* model = nullptr;
  int32_t top[2] = {0, 0}, bottom[2] = {0, 0}, front[2] = {0, 0};
};

// Both groupings return one flat list, group after group, with the group sizes in counts: {top,
// front, bottom} with {2, 1} means top and front together, bottom alone. In the second case front
// comes last and touches two faces already apart: the connected form joins all three, while the
// other puts front with top and leaves bottom by itself.
TEST_F(ZimGroupCells, ConnectedAndNeverMergedGroups) {
  const int32_t m = model->GetNumber();
  struct Case {
    const char* name;
    std::vector<int32_t> faces;
    std::vector<int32_t> connected, connectedCounts, firstTouched, firstTouchedCounts;
  } cases[] = {
      // a touches c, b (the other lump's) touches nothing.
      {"a, b, c: a touches c",
       {top[0], bottom[1], front[0]},
       {top[0], front[0], bottom[1]},
       {2, 1},
       {top[0], front[0], bottom[1]},
       {2, 1}},
      // C touches both A and B, A and B do not touch.
      {"A, B, C: C touches both",
       {top[0], bottom[0], front[0]},
       {top[0], front[0], bottom[0]},
       {3},
       {top[0], front[0], bottom[0]},
       {2, 1}},
      {"one face", {front[1]}, {front[1]}, {1}, {front[1]}, {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The 7 is a marker: it must be gone from the result, so counts has to be replaced, not
    // appended to.
    std::vector<int32_t> counts = {7};
    EXPECT_EQ(KROZimGroupConnected(m, k.faces, counts), k.connected);
    EXPECT_EQ(counts, k.connectedCounts);
    counts = {7};
    EXPECT_EQ(KROZimGroupFirstTouched(m, k.faces, counts), k.firstTouched);
    EXPECT_EQ(counts, k.firstTouchedCounts);
  }
  // With no faces the marker must survive, since an empty input leaves counts untouched.
  std::vector<int32_t> counts = {7};
  EXPECT_TRUE(KROZimGroupConnected(m, {}, counts).empty());
  EXPECT_EQ(counts, std::vector<int32_t>({7}));
  EXPECT_TRUE(KROZimGroupFirstTouched(m, {}, counts).empty());
  EXPECT_EQ(counts, std::vector<int32_t>({7}));
}

}  // namespace
