// Older solids assembled from the older lumps of a body's domains; mixed
// kinds refused.
#include <gtest/gtest.h>

#include <vector>

#include "KRODowngradeErrors.h"
#include "KROError.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimBodyBuild.h"
#include "NOVRAModel.h"

namespace {

class BodyBuild : public ::testing::Test {
 protected:
  void SetUp() override { model = NOVRAModel::Create("build"); }
  void TearDown() override { NOVRAModel::Close(model); }
  int Lump(double x) {
    const double corner[3] = {x, 0, 0}, lengths[3] = {10, 20, 30};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeBoxLump(model, corner, lengths, e, err), 0);
    return e;
  }
  // The members of the solid's chain 122.
  std::vector<int32_t> Members(int32_t solid) {
    std::vector<int32_t> out;
    model->EntityFromJele(solid)->MakeCurrent();
    int32_t previous = 0, next = 0;
    for (int guard = 0; guard < 100; ++guard) {
      if (lecchn(KROLegacyChainMembers, solid, previous, next) || next == solid) break;
      out.push_back(next);
      previous = next;
    }
    return out;
  }
  int Raised(ZimBodyBuild& build) {
    int id = 0;
    KRO_TRY { build.Build(); }
    KRO_CATCH(PyxToZimGeometryInternalError, e) { id = e->GetNumber(); }
    KRO_ENDTRY
    return id;
  }
  NOVRAModel* model = nullptr;
};

}  // namespace

TEST_F(BodyBuild, LumpsBecomeTheMembersOfOneSolid) {
  const int lumps[2] = {Lump(0), Lump(50)};
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(2, lumps);
  const int solid = build.Build();
  ASSERT_NE(solid, 0);
  int32_t type = 0, subtype = 0;
  lectyp(solid, type, subtype);
  EXPECT_EQ(type, 254);
  EXPECT_EQ(subtype, 1);
  const std::vector<int32_t> members = Members(solid);
  EXPECT_EQ(members, (std::vector<int32_t>{lumps[0], lumps[1]}));
  // A lump already in that solid cannot go into another: no solid.
  ZimBodyBuild again(model->GetNumber());
  again.SetElements(1, lumps);
  EXPECT_EQ(again.Build(), 0);
}

TEST_F(BodyBuild, MixedKindsRefused) {
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  const int mixed[2] = {Lump(0), point};
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(2, mixed);
  EXPECT_EQ(Raised(build), 0x20003);
}

TEST_F(BodyBuild, ModelMadeSavesReadsAndSavesToTheSameBytes) {
  const int lumps[1] = {Lump(0)};
  ZimBodyBuild build(model->GetNumber());
  build.SetElements(1, lumps);
  ASSERT_NE(build.Build(), 0);
  std::vector<std::vector<unsigned char>> first, second;
  int32_t err = 0;
  ASSERT_EQ(gimwriteRecords(model, first, err), 0);
  NOVRAModel* read = nullptr;
  ASSERT_EQ(gimreadRecords(first, read, err), 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(gimwriteRecords(read, second, err), 0);
  EXPECT_EQ(first, second);
  NOVRAModel::Close(read);
}
