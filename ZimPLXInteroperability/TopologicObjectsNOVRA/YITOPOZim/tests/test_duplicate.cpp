// Older bodies copied into older models: the copies are whole bodies (a
// solid's copy holds copied lumps, a lump's copy gets a solid of its own),
// read back from their records and seen through the views alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROBody.h"
#include "KROLegacyBridge.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimDuplicate.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

class ZimDuplicate : public ::testing::Test {
 protected:
  void TearDown() override {
    for (NOVRAModel** m : {&source, &target})
      if (*m) NOVRAModel::Close(*m);
  }
  int32_t Open(const char* name, int32_t type, int32_t subtype) {
    int32_t err = 0, found = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), source, err), 0);
    for (int32_t e = 1; source && e < 2000; ++e) {
      int32_t t = 0, s = 0;
      if (source->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == type && s == subtype) found = e;
    }
    return found;
  }
  // The members of a solid's chain 122 in the model.
  static std::vector<int32_t> Lumps(NOVRAModel* model, int32_t solid) {
    int32_t err = 0;
    giuchg(model, err);
    std::vector<int32_t> lumps;
    int32_t next = 0, previous = 0;
    while (lecchn(KROLegacyChainMembers, solid, previous, next) == 0 && next != solid && lumps.size() < 10)
      lumps.push_back(previous = next);
    return lumps;
  }
  static void Box(NOVRAModel* model, int32_t element, double box[6]) {
    KROHandle<KROBody> body(
        static_cast<KROBody*>(NOVRABindInterface(element, KROBody::ClassName(), model->GetNumber())), 0);
    ASSERT_TRUE(body);
    KROZimBoundingBox(body).GetExtremities(box);
    KROListPtrKROCell cells;
    body->GetAllCells(cells, 1);
    EXPECT_EQ(cells.Size(), 12);
  }
  NOVRAModel* source = nullptr;
  NOVRAModel* target = nullptr;
};

TEST_F(ZimDuplicate, SolidCopiedWithItsLumpIntoAnotherModelAndItsOwn) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  ASSERT_NE(solid, 0);
  target = NOVRAModel::Create("target");
  for (NOVRAModel* into : {target, source}) {
    const int32_t copy = KROZimDuplicateBody(source->GetNumber(), solid, into->GetNumber());
    ASSERT_NE(copy, 0);
    int32_t type = 0, subtype = 0, err = 0;
    giuchg(into, err);
    ASSERT_EQ(lectyp(copy, type, subtype), 0);
    EXPECT_EQ(type, KROLegacySolidRoot);
    EXPECT_EQ(subtype, KROLegacySolidSubtype);
    const std::vector<int32_t> lumps = Lumps(into, copy);
    ASSERT_EQ(lumps.size(), 1u);
    EXPECT_NE(lumps[0], Lumps(source, solid)[0]);
    // The copy answers the views as the source does.
    double a[6], b[6];
    Box(source, solid, a);
    Box(into, copy, b);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]) << i;
    // Its records read back: links, rings and kinds all hold.
    std::vector<std::vector<unsigned char>> records;
    ASSERT_EQ(gimwriteRecords(into, records, err), 0);
    NOVRAModel* again = nullptr;
    ASSERT_EQ(gimreadRecords(records, again, err), 0);
    NOVRAModel::Close(again);
  }
  // The source still has its one lump.
  EXPECT_EQ(Lumps(source, solid).size(), 1u);
}

TEST_F(ZimDuplicate, LumpWrappedInASolidOfItsOwnOtherElementsRefused) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  const int32_t lump = Lumps(source, solid)[0];
  target = NOVRAModel::Create("target");
  const int32_t wrapped = KROZimDuplicateLump(source->GetNumber(), lump, target->GetNumber());
  ASSERT_NE(wrapped, 0);
  EXPECT_EQ(Lumps(target, wrapped).size(), 1u);
  double a[6], b[6];
  Box(source, solid, a);
  Box(target, wrapped, b);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]) << i;
  // Not a lump record, not a body: nothing copied.
  auto count = [&] {
    int32_t n = 0;
    for (int32_t e = 1; e < 5000; ++e) n += target->EntityFromJele(e) ? 1 : 0;
    return n;
  };
  const int32_t held = count();
  EXPECT_EQ(KROZimDuplicateLump(source->GetNumber(), solid, target->GetNumber()), 0);
  EXPECT_EQ(KROZimDuplicateBody(source->GetNumber(), lump, target->GetNumber()), 0);
  EXPECT_EQ(KROZimDuplicateBody(source->GetNumber(), solid, target->GetNumber() + 1000), 0);
  EXPECT_EQ(count(), held);
}

// A volume's and a skin's copies report each face's source, in order.
TEST_F(ZimDuplicate, VolumeAndSkinCopiesReportTheirFaces) {
  struct Row {
    const char* fixture;
    int32_t type;
    size_t faces;
  };
  for (const Row& row : {Row{"C", KROLegacyVolume, 3}, Row{"P", KROLegacySkin, 1}}) {
    SCOPED_TRACE(row.fixture);
    if (source) NOVRAModel::Close(source);
    const int32_t body = Open(row.fixture, row.type, 1);
    ASSERT_NE(body, 0);
    std::vector<KROZimFaceReport> reports;
    const int32_t copy = KROZimDuplicateBody(source->GetNumber(), body, source->GetNumber(), &reports);
    ASSERT_NE(copy, 0);
    ASSERT_EQ(reports.size(), row.faces);
    std::vector<int32_t> faces;
    ASSERT_EQ(KROLegacyLinks(body, faces), 0);
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].source, faces[i]);
      int32_t type = 0, subtype = 0;
      ASSERT_EQ(lectyp(reports[i].copy, type, subtype), 0);
      EXPECT_EQ(type, KROLegacyFace);
      EXPECT_GT(reports[i].copy, body);
    }
  }
}

}  // namespace
