// The cells of the kept solids as a newer body holds them: B's box, T's
// two lumps, C's volume with its seam.
#include <gtest/gtest.h>

#include <string>

#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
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
