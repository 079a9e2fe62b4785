// Older bodies, solids and lump records duplicated through the component
// model into older containers: the copies are whole bodies, and a volume's
// copy reports its faces in the current journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODuplicate.h"
#include "KROGeoFactory.h"
#include "KROMetaClass.h"
#include "KROLegacyBridge.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROZimDupliExt.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

// A container of newer geometry (a kind of "PLXGeom") over a factory.
class GeometryContainer final : public KROIContainer {
 public:
  explicit GeometryContainer(KROGeoFactory* factory) : _factory(factory) {}
  const KROMetaClass* GetMetaObject() const override {
    static const KROMetaClass* meta = [] {
      const KROMetaClass* plx =
          fct_RetrieveMetaObject("PLXGeom", KROMetaKindClass, KROBaseUnknown::MetaObject(), "KRONull", "Tests");
      return fct_RetrieveMetaObject("TestGeometryContainer", KROMetaKindClass, plx, "KRONull", "Tests");
    }();
    return meta;
  }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (iid == KROGeoFactory::ClassId()) return _factory->QueryInterface(iid, out);
    return KROBaseUnknown::QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  std::string GetContainerType() const override { return "PLXGeom"; }
  KROListValKROISpecObject_var* ListMembers() const override { return new KROListValKROISpecObject_var; }

 private:
  KROGeoFactory* _factory;
};

class ZimDupliExt : public ::testing::Test {
 protected:
  void TearDown() override {
    KROPLXJournalList::SetJournal(nullptr);
    for (NOVRAModel** m : {&source, &target})
      if (*m) NOVRAModel::Close(*m);
  }
  // The fixture read, and its first element of the type.
  int32_t Open(const char* name, int32_t type, int32_t subtype) {
    int32_t err = 0, found = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), source, err), 0);
    for (int32_t e = 1; source && e < 2000 && !found; ++e) {
      int32_t t = 0, s = 0;
      if (source->EntityFromJele(e) && lectyp(e, t, s) == 0 && t == type && s == subtype) found = e;
    }
    target = NOVRAModel::Create("target");
    return found;
  }
  template <class I>
  static KROHandle<I> As(NOVRAModel* model, int32_t element) {
    return KROHandle<I>(static_cast<I*>(NOVRABindInterface(element, I::ClassName(), model->GetNumber())), 0);
  }
  KROIContainer_var Into() { return As<KROIContainer>(target, target->GetCurrentWorkspace()); }
  static std::vector<int32_t> Lumps(NOVRAModel* model, int32_t solid) {
    int32_t err = 0;
    giuchg(model, err);
    std::vector<int32_t> lumps;
    int32_t next = 0, previous = 0;
    while (lecchn(KROLegacyChainMembers, solid, previous, next) == 0 && next != solid && lumps.size() < 10)
      lumps.push_back(previous = next);
    return lumps;
  }
  static void Box(KROBaseUnknown* object, double box[6]) {
    KROHandle<KROBody> body(object);
    ASSERT_TRUE(body);
    KROZimBoundingBox(body).GetExtremities(box);
  }
  static int32_t Count(NOVRAModel* model) {
    int32_t n = 0;
    for (int32_t e = 1; e < 5000; ++e) n += model->EntityFromJele(e) ? 1 : 0;
    return n;
  }
  NOVRAModel* source = nullptr;
  NOVRAModel* target = nullptr;
};

// B's solid: its copy is a 254/1 whose chain 122 holds one copied lump,
// the intermediate solid gone; the copy answers the views as B does.
TEST_F(ZimDupliExt, SolidCopyHoldsItsCopiedLump) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  ASSERT_NE(solid, 0);
  KROINewDuplicate_var dupl = As<KROINewDuplicate>(source, solid);
  ASSERT_TRUE(dupl);
  EXPECT_EQ(std::string(static_cast<KROBaseUnknown*>(dupl.get())->IsA()), "KRONewDupliBodyExt");
  const int32_t before = Count(target);
  std::unique_ptr<KROListValKROBaseUnknown_var> copies(dupl->Duplicate(Into(), nullptr));
  ASSERT_EQ(copies->Size(), 1);
  const int32_t copy = GetNOVRAJele((*copies)[1]);
  int32_t type = 0, subtype = 0, err = 0;
  giuchg(target, err);
  ASSERT_EQ(lectyp(copy, type, subtype), 0);
  EXPECT_EQ(type, KROLegacySolidRoot);
  EXPECT_EQ(subtype, KROLegacySolidSubtype);
  const std::vector<int32_t> lumps = Lumps(target, copy);
  ASSERT_EQ(lumps.size(), 1u);
  giuchg(target, err);
  ASSERT_EQ(lectyp(lumps[0], type, subtype), 0);
  EXPECT_EQ(type, KROLegacySolidRoot);
  EXPECT_EQ(subtype, KROLegacyLumpSubtype);
  // No other solid is left in the target: the solid, its lump and what
  // the lump is made of.
  int32_t solids = 0;
  for (int32_t e = 1; e < 5000; ++e)
    if (target->EntityFromJele(e) && lectyp(e, type, subtype) == 0 && type == KROLegacySolidRoot &&
        subtype == KROLegacySolidSubtype)
      ++solids;
  EXPECT_EQ(solids, 1);
  EXPECT_GT(Count(target), before);
  double a[6], b[6];
  Box(As<KROBody>(source, solid), a);
  Box(As<KROBody>(target, copy), b);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]) << i;
  EXPECT_EQ(Lumps(source, solid).size(), 1u);
  // The copy saves and reads back.
  std::vector<std::vector<unsigned char>> records;
  ASSERT_EQ(gimwriteRecords(target, records, err), 0);
  NOVRAModel* again = nullptr;
  ASSERT_EQ(gimreadRecords(records, again, err), 0);
  NOVRAModel::Close(again);
}

// B's lump record: wrapped in a new solid of its own, both ways.
TEST_F(ZimDupliExt, LumpRecordWrappedInANewSolid) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  const int32_t lump = Lumps(source, solid).at(0);
  KROIDuplicate_var one = As<KROIDuplicate>(source, lump);
  ASSERT_TRUE(one);
  KROBaseUnknown_var wrapped = one->Duplicate(Into());
  ASSERT_TRUE(wrapped);
  ASSERT_TRUE(KROHandle<KROBody>(wrapped));
  EXPECT_EQ(Lumps(target, GetNOVRAJele(wrapped)).size(), 1u);

  KROINewDuplicate_var many = As<KROINewDuplicate>(source, lump);
  ASSERT_TRUE(many);
  // The format given changes nothing.
  const KROFormat other("OTHER");
  std::unique_ptr<KROListValKROBaseUnknown_var> solids(many->Duplicate(Into(), &other));
  ASSERT_EQ(solids->Size(), 1);
  const int32_t second = GetNOVRAJele((*solids)[1]);
  EXPECT_NE(second, GetNOVRAJele(wrapped));
  ASSERT_EQ(Lumps(target, second).size(), 1u);
  double a[6], b[6];
  Box(As<KROBody>(source, solid), a);
  Box((*solids)[1], b);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

// C's volume with a journal current: its copy's three faces each reported
// as made from their source face (type 23). P's skin: one. With no journal:
// the copy alone.
TEST_F(ZimDupliExt, VolumeAndSkinCopiesReportTheirFaces) {
  struct Row {
    const char* fixture;
    int32_t type;
    int faces;
  };
  for (const Row& row : {Row{"C", KROLegacyVolume, 3}, Row{"P", KROLegacySkin, 1}}) {
    SCOPED_TRACE(row.fixture);
    TearDown();
    const int32_t body = Open(row.fixture, row.type, 1);
    ASSERT_NE(body, 0);
    KROPLXJournalList journal;
    KROPLXJournalList::SetJournal(&journal);
    KROINewDuplicate_var dupl = As<KROINewDuplicate>(source, body);
    std::unique_ptr<KROListValKROBaseUnknown_var> copies(dupl->Duplicate(Into(), nullptr));
    ASSERT_EQ(copies->Size(), 1);
    const int32_t copy = GetNOVRAJele((*copies)[1]);
    std::vector<int32_t> from, to;
    int32_t err = 0;
    giuchg(source, err);
    KROLegacyLinks(body, from);
    giuchg(target, err);
    KROLegacyLinks(copy, to);
    ASSERT_EQ(static_cast<int>(to.size()), row.faces);
    ASSERT_EQ(journal.GetNbChildren(), row.faces);
    for (int i = 1; i <= row.faces; ++i) {
      const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
      ASSERT_TRUE(item);
      EXPECT_EQ(item->GetType(), 23);
      ASSERT_EQ(item->GetOldObjects().Size(), 1);
      ASSERT_EQ(item->GetNewObjects().Size(), 1);
      EXPECT_EQ(GetNOVRAJele(item->GetOldObjects()[1]), from[static_cast<size_t>(i - 1)]);
      EXPECT_EQ(GetNOVRAMnum(item->GetOldObjects()[1]), source->GetNumber());
      EXPECT_EQ(GetNOVRAJele(item->GetNewObjects()[1]), to[static_cast<size_t>(i - 1)]);
      EXPECT_EQ(GetNOVRAMnum(item->GetNewObjects()[1]), target->GetNumber());
    }
    KROPLXJournalList::SetJournal(nullptr);
    // The old interface: the copy, nothing reported.
    KROIDuplicate_var one = As<KROIDuplicate>(source, body);
    EXPECT_EQ(std::string(static_cast<KROBaseUnknown*>(one.get())->IsA()), "KRODupliBodyExt");
    KROBaseUnknown_var again = one->Duplicate(Into());
    ASSERT_TRUE(again);
    int32_t type = 0, subtype = 0;
    giuchg(target, err);
    ASSERT_EQ(lectyp(GetNOVRAJele(again), type, subtype), 0);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(journal.GetNbChildren(), row.faces);
    KROListPtrKROBaseUnknown none;
    EXPECT_FALSE(static_cast<KRODupliBodyExt*>(one.get())->KROZimPLXCopy(none, nullptr));
  }
}

// A null target gives nothing; the target holds what it held.
TEST_F(ZimDupliExt, MissingTargetsGiveNothing) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  const int32_t lump = Lumps(source, solid).at(0);
  const int32_t held = Count(target);
  EXPECT_FALSE(As<KROIDuplicate>(source, lump)->Duplicate(KROIContainer_var()));
  std::unique_ptr<KROListValKROBaseUnknown_var> none(
      As<KROINewDuplicate>(source, lump)->Duplicate(KROIContainer_var(), nullptr));
  EXPECT_EQ(none->Size(), 0);
  std::unique_ptr<KROListValKROBaseUnknown_var> nothing(
      As<KROINewDuplicate>(source, solid)->Duplicate(KROIContainer_var(), nullptr));
  EXPECT_EQ(nothing->Size(), 0);
  EXPECT_EQ(Count(target), held);
}

// Into a container of newer geometry B's solid and its lump are not copied
// as older elements: the old interface answers a null handle, the new one
// the body the migration makes (6 faces), the lump's passed on as it is.
TEST_F(ZimDupliExt, SolidAndLumpIntoNewerGeometryAreMigrated) {
  const int32_t solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  const int32_t lump = Lumps(source, solid).at(0);
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    KROIContainer_var geometry(static_cast<KROIContainer*>(new GeometryContainer(factory)), 0);
    for (int32_t element : {solid, lump}) {
      EXPECT_FALSE(As<KROIDuplicate>(source, element)->Duplicate(geometry));
      std::unique_ptr<KROListValKROBaseUnknown_var> made(
          As<KROINewDuplicate>(source, element)->Duplicate(geometry, nullptr));
      ASSERT_EQ(made->Size(), 1) << element;
      KROHandle<KROBody> body((*made)[1]);
      ASSERT_TRUE(body);
      KROListPtrKROCell faces;
      body->GetAllCells(faces, 2);
      faces.RemoveDuplicates();
      EXPECT_EQ(faces.Size(), 6);
    }
  }
  PLXCloseRootContainer(factory);
}

}  // namespace
