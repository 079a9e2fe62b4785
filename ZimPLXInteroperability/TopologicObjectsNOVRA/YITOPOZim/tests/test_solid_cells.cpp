// The cells of the kept solids as a newer body holds them: B's box, T's
// two lumps, C's volume with its seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyTopology.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimSolidCells.h"
#include "NOVRAModel.h"

namespace {

// Lengths and boxes of the box fixture agree to this share of their size.
constexpr double kLengthShare = 1.0e-9;

class ZimSolidCells : public ::testing::Test {
 protected:
  // The model's element of that type and subtype (the last one).
  int32_t Open(const char* name, int32_t type, int32_t subtype) {
    int32_t err = 0, found = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    if (!model) return 0;
    for (int32_t e = 1; e < 2000; ++e) {
      int32_t t = 0, s = 0;
      if (model->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == type && s == subtype) found = e;
    }
    return found;
  }
  void TearDown() override {
    if (model) NOVRAModel::Close(model);
  }
  NOVRAModel* model = nullptr;
};

TEST_F(ZimSolidCells, BoxCountsBoxAndEdgeLengths) {
  const int32_t solid = Open("B", KROLegacySolidRoot, 1);
  ASSERT_NE(solid, 0);
  const KROZimSolidCells cells = KROZimReadSolidCells(model->GetNumber(), solid);
  EXPECT_EQ(cells.lumps.size(), 1u);
  EXPECT_EQ(cells.faces.size(), 6u);
  EXPECT_EQ(cells.edges.size(), 12u);
  EXPECT_EQ(cells.vertices.size(), 8u);
  double total = 0;
  for (int32_t use : cells.edgeUses) {
    double length = 0;
    int32_t err = 0;
    ASSERT_EQ(ysismp(use, length, err), 0);
    total += length;
  }
  EXPECT_NEAR(total, 240.0, 240.0 * kLengthShare);
  double box[6];
  int32_t err = 0;
  ASSERT_EQ(tpgbox(solid, 0, box, err), 0);
  const double expected[6] = {0, 10, 0, 20, 0, 30};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], kLengthShare) << i;
  // Asking again: the same vertices, none made anew.
  const KROZimSolidCells again = KROZimReadSolidCells(model->GetNumber(), solid);
  EXPECT_EQ(again.vertices, cells.vertices);
}

TEST_F(ZimSolidCells, TwoLumpsAndAVolumeWithASeam) {
  const int32_t solid = Open("T", KROLegacySolid, 1);
  ASSERT_NE(solid, 0);
  const KROZimSolidCells two = KROZimReadSolidCells(model->GetNumber(), solid);
  EXPECT_EQ(two.lumps.size(), 2u);
  EXPECT_EQ(two.faces.size(), 12u);
  EXPECT_EQ(two.edges.size(), 24u);
  EXPECT_EQ(two.vertices.size(), 16u);
  NOVRAModel::Close(model);
  const int32_t volume = Open("C", KROLegacyVolume, 1);
  ASSERT_NE(volume, 0);
  const KROZimSolidCells c = KROZimReadSolidCells(model->GetNumber(), volume);
  EXPECT_EQ(c.faces.size(), 3u);
  EXPECT_EQ(c.edges.size(), 3u);
  // The seam's two ends are the circles' start points.
  EXPECT_EQ(c.vertices.size(), 2u);
  // Not a solid: a face.
  std::string raised;
  KRO_TRY { KROZimReadSolidCells(model->GetNumber(), c.faces[0]); }
  KRO_CATCH(KROTopObIntError, e) { raised = e->GetNLSParameter(1); }
  KRO_ENDTRY
  EXPECT_EQ(raised, "9514");
}

}  // namespace

namespace {

TEST_F(ZimSolidCells, CommonEdgesOfTwoFaceLists) {
  const int32_t solid = Open("B", KROLegacySolidRoot, 1);
  ASSERT_NE(solid, 0);
  const int32_t m = model->GetNumber();
  const KROZimSolidCells cells = KROZimReadSolidCells(m, solid);
  // The top face (centre at z = 30) and the face y = 0.
  int32_t top = 0, front = 0;
  for (int32_t face : cells.faces) {
    double centre[3];
    int32_t err = 0;
    ASSERT_EQ(facpt(face, centre, err), 0);
    if (std::fabs(centre[2] - 30) < kLengthShare) top = face;
    if (std::fabs(centre[1]) < kLengthShare) front = face;
  }
  ASSERT_NE(top, 0);
  ASSERT_NE(front, 0);
  std::vector<int32_t> values;
  const std::vector<int32_t> common = KROZimCommonEdges(m, solid, {top}, {front}, values);
  ASSERT_EQ(common.size(), 1u);
  EXPECT_EQ(values, std::vector<int32_t>({2}));
  // The edge from (0,0,30) to (10,0,30), either way.
  size_t index = 0;
  while (index < cells.edges.size() && cells.edges[index] != common[0]) ++index;
  ASSERT_LT(index, cells.edges.size());
  double ends[6];
  int32_t err = 0;
  ASSERT_EQ(tmnext(cells.edgeUses[index], ends, err), 0);
  const double lowX = std::min(ends[0], ends[3]), highX = std::max(ends[0], ends[3]);
  EXPECT_NEAR(lowX, 0, kLengthShare);
  EXPECT_NEAR(highX, 10, kLengthShare);
  for (int k : {1, 4}) EXPECT_NEAR(ends[k], 0, kLengthShare);
  for (int k : {2, 5}) EXPECT_NEAR(ends[k], 30, kLengthShare);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

TEST_F(ZimSolidCells, CommonEdgesFromAFaceOfNoLumpRefused) {
  const int32_t solid = Open("T", KROLegacySolid, 1);
  ASSERT_NE(solid, 0);
  const int32_t m = model->GetNumber();
  const std::vector<int32_t> lumps = KROZimSolidLumps(m, solid);
  ASSERT_EQ(lumps.size(), 2u);
  // The lump itself is no face of either lump.
  std::vector<int32_t> values;
  std::string raised;
  KRO_TRY { KROZimCommonEdges(m, solid, {lumps[0]}, {lumps[1]}, values); }
  KRO_CATCH(KROTopObIntError, e) { raised = e->GetNLSParameter(1); }
  KRO_ENDTRY
  EXPECT_EQ(raised, "27");
  raised.clear();
  KRO_TRY { KROZimCommonEdges(m, solid, {}, {lumps[1]}, values); }
  KRO_CATCH(KROTopObIntError, e) { raised = e->GetNLSParameter(1); }
  KRO_ENDTRY
  EXPECT_EQ(raised, "9500");
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

}  // namespace
