// The migration engine: its table of migration objects by id, the record
// of failures, the progress count and the transfer of a top object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLump.h"
#include "KROM2PyxEngine.h"
#include "KROPLXOutput.h"
#include "KROShell.h"
#include "KROVolume.h"

namespace {

// A migration object of the tests: Migrate adds a lump to the body when
// asked (behaviour 1), or a lump the body checker refuses (behaviour 2).
class TestObject : public KROM2PyxMigrObject {
 public:
  // Construction alone enters an object with a non-zero id in the engine's table; no test adds one
  // by hand. Destruction takes it out again, so the engine has to outlive its objects, and each
  // test declares it first.
  TestObject(KROM2PyxEngine* engine, unsigned id, int behaviour = 0)
      : KROM2PyxMigrObject(engine, nullptr, id), _behaviour(behaviour) {}
  // With behaviour 0 nothing is added, which leaves the body without domains: the case in which
  // MakeTransfer returns null.
  void Migrate(KROBody* body) override {
    KROM2PyxMigrObject::Migrate(body);
    if (_behaviour == 1) body->AddDomain(body->CreateLump());
    if (_behaviour == 2) {
      // A lump of one volume whose first shell is a cavity.
      KROLump* lump = body->CreateLump();
      KROVolume* volume = body->CreateVolume();
      // The -1 makes the volume's only shell a cavity, so no outer shell bounds it.
      volume->AddDomain(body->CreateShell(-1));
      lump->AddCell(volume);
      body->AddDomain(lump);
    }
  }

 private:
  int _behaviour;
};

class M2PyxEngine : public ::testing::Test {
 protected:
  void SetUp() override { factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  // Runs after the test body's locals are destroyed, so engines and migration objects go while the
  // factory still exists.
  void TearDown() override { PLXCloseRootContainer(factory); }
  static constexpr double kResolution = 0.001;
  KROGeoFactory* factory = nullptr;
};

TEST(M2PyxNiceModulo, SmallestWithoutSmallPrimeFactors) {
  // Zero and negative input give 0. 24 gives 29 because 25 and 27 have the factors 5 and 3. The
  // result need not be prime: 2021 is 43 * 47 and is accepted, while 1007 = 19 * 53 is passed over
  // on the way from 1000 to 1009. The rows from 2018 on each double an earlier result, as a
  // growing table does.
  const int rows[][2] = {{-5, 0}, {0, 0}, {2, 2}, {24, 29}, {48, 53}, {58, 59}, {1000, 1009}, {2018, 2021},
                         {4042, 4049}, {8098, 8101}};
  for (const auto& row : rows) EXPECT_EQ(KROM2PyxNiceModulo(row[0]), row[1]) << row[0];
}

TEST_F(M2PyxEngine, TableGrowsFrom1009To2021AndFindsEveryObject) {
  KROM2PyxEngine engine(factory, kResolution, 100 * kResolution);
  EXPECT_EQ(engine.GetTable().GetDimension(), 1009);
  std::vector<std::unique_ptr<TestObject>> objects;
  for (unsigned id = 1; id <= 1009; ++id) objects.emplace_back(new TestObject(&engine, id));
  EXPECT_EQ(engine.GetTable().GetDimension(), 1009);
  // The table fills all 1009 slots before growing. One more entry doubles the size to 2018, which
  // rounds up to 2021, and objects stored under the old modulo must still be found.
  objects.emplace_back(new TestObject(&engine, 1010));
  EXPECT_EQ(engine.GetTable().GetDimension(), 2021);
  for (unsigned id = 1; id <= 1010; ++id) ASSERT_EQ(engine.Find(id), objects[id - 1].get()) << id;
  EXPECT_EQ(engine.Find(0), nullptr);
  EXPECT_EQ(engine.Find(1011), nullptr);
  // Removing from the middle keeps the entries without gaps.
  objects.erase(objects.begin() + 500);
  const KROM2PyxMigrObjectHTab& table = engine.GetTable();
  ASSERT_EQ(table.Size(), 1009);
  for (int i = 0; i < table.Size(); ++i) ASSERT_NE(table.Get(i), nullptr) << i;
  // Get counts from 0 and returns null just past the last entry.
  EXPECT_EQ(table.Get(table.Size()), nullptr);
  EXPECT_EQ(engine.Find(501), nullptr);
  for (unsigned id = 1; id <= 1010; ++id)
    if (id != 501) ASSERT_NE(engine.Find(id), nullptr) << id;
  // Next walks the entries in order.
  int walked = 0;
  for (KROM2PyxMigrObject* o = table.Next(nullptr); o; o = table.Next(o)) ++walked;
  EXPECT_EQ(walked, 1009);
  objects.clear();
  EXPECT_EQ(table.Size(), 0);
}

TEST_F(M2PyxEngine, IdsStoredOnceAndObjectsWithoutIdNever) {
  KROM2PyxEngine engine(factory, kResolution, 100 * kResolution);
  // The second object finds id 7 taken and the third has id 0, so neither is stored and the size
  // stays 1.
  TestObject first(&engine, 7), second(&engine, 7), none(&engine, 0);
  EXPECT_EQ(engine.Find(7), &first);
  EXPECT_EQ(engine.GetTable().Size(), 1);
  // Removing the second by pointer leaves the first; removing an id twice
  // does nothing the second time.
  engine.Remove(&second);
  EXPECT_EQ(engine.Find(7), &first);
  engine.Remove(7u);
  EXPECT_EQ(engine.Find(7), nullptr);
  engine.Remove(7u);
  // The suffix matters: Remove accepts a pointer or an id, and a plain 0 would convert equally
  // well to both.
  engine.Remove(0u);
  EXPECT_EQ(engine.GetTable().Size(), 0);
  KROPLXOutput out;
  TestObject third(&engine, 9);
  engine.GetTable().PrintStats(out);
  const std::string text = out.GetText();
  EXPECT_NE(text.find(" DimArray = 1009"), std::string::npos);
  // The object with id 9 is the sole entry by now, hence exactly one bucket of one element.
  EXPECT_NE(text.find("nombre de buckets  avec 1 elements  =1"), std::string::npos);
}

TEST_F(M2PyxEngine, FailuresKeepTheirFirstErrorAndProgressCountsFaces) {
  KROM2PyxEngine engine(factory, kResolution, 100 * kResolution);
  TestObject o(&engine, 1), p(&engine, 2);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  EXPECT_EQ(engine.GetUnsuccessfullObjects(geometry, errors), nullptr);
  EXPECT_EQ(errors, nullptr);
  KROError* e = new KROInternalError(1, "First", "Tests");
  KROError* f = new KROInternalError(2, "Second", "Tests");
  engine.AddUnsuccessfullObject(&o, nullptr);
  // The object was first recorded without an error, so this call fills the gap in its entry; the
  // next one finds an error there and changes nothing.
  engine.AddUnsuccessfullObject(&o, e);
  engine.AddUnsuccessfullObject(&o, f);
  engine.AddUnsuccessfullObject(&p, nullptr);
  KROM2PyxObjects* failed = engine.GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  ASSERT_EQ(failed->Size(), 2);
  // Both lists count from 1 and run in parallel: an object's error has the same index, null if
  // none was given.
  EXPECT_EQ((*failed)[1], &o);
  EXPECT_EQ((*errors)[1], e);
  EXPECT_EQ((*errors)[2], nullptr);
  e->Release();
  f->Release();
  // Progress: none made, done; 15 steps over 10 faces, half.
  double fraction = 0;
  engine.GetProgressStatus(fraction);
  // With no faces counted the fraction is 1, not a division by zero.
  EXPECT_EQ(fraction, 1.0);
  for (int i = 0; i < 10; ++i) KROM2PyxNbFacesTotal(1);
  for (int i = 0; i < 15; ++i) engine.UpdateProgressStatus();
  engine.GetProgressStatus(fraction);
  // 15 steps over 10 faces make one half, which is three steps to a face: 15 / (3 * 10).
  EXPECT_EQ(fraction, 0.5);
}

TEST_F(M2PyxEngine, TransferKeepsBodiesWithDomainsOnly) {
  const int before = factory->GetNbObjects();
  {
    KROM2PyxEngine engine(factory, kResolution, 100 * kResolution);
    ASSERT_NE(engine.GetWorkingBody(), nullptr);
    TestObject empty(&engine, 1), lump(&engine, 2, 1);
    // A migration adding nothing: no body, none left in the factory.
    const int objects = factory->GetNbObjects();
    EXPECT_EQ(engine.MakeTransfer(&empty, nullptr), nullptr);
    EXPECT_EQ(factory->GetNbObjects(), objects);
    // The lump gives the body a domain, so this one is kept, returned and made the target body.
    KROBody* body = engine.MakeTransfer(&lump, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetNbDomains(), 1);
    EXPECT_EQ(engine.GetTargetBody(), body);
    engine.LeastTransferDone();
    EXPECT_EQ(body->GetFreezeMode(), KROBodyFreezeOn);
  }
  // The working body went with the engine; the body made stays.
  EXPECT_GT(factory->GetNbObjects(), before);
}

TEST_F(M2PyxEngine, TransferRecordsABodyTheCheckerRefuses) {
  KROM2PyxEngine engine(factory, kResolution, 100 * kResolution);
  TestObject invalid(&engine, 1, 2);
  // Counted after the engine is built, so its working body is part of the baseline and the refused
  // body must be gone again.
  const int objects = factory->GetNbObjects();
  EXPECT_EQ(engine.MakeTransfer(&invalid, nullptr), nullptr);
  EXPECT_EQ(factory->GetNbObjects(), objects);
  EXPECT_EQ(engine.GetTargetBody(), nullptr);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine.GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  ASSERT_EQ(failed->Size(), 1);
  EXPECT_EQ((*failed)[1], &invalid);
  ASSERT_NE((*errors)[1], nullptr);
  // The transfer records the failure and its error itself; the caller just gets null.
  EXPECT_EQ((*errors)[1]->GetNumber(), 0x20001);
}

TEST(M2PyxObjectsIter, WalksSurviveRemovalAndEnds) {
  KROM2PyxObject a(nullptr), b(nullptr), c(nullptr);
  KROM2PyxObjects list;
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);
  // Positions count from 1. A new iterator stands at 0, before the first object, so Next starts
  // with a.
  KROM2PyxObjectsIter it(list);
  EXPECT_EQ(it.Next(), &a);
  EXPECT_EQ(it.Next(), &b);
  // b removed while current: Prev then Update keep the walk on c.
  list.RemoveValue(&b);
  // Removing b moves c to position 2, where the walk stood, and Next from there would pass over c.
  // Back at 1, Next returns it.
  it.Prev();
  it.Update();
  EXPECT_EQ(it.Next(), &c);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Next(), nullptr);
  // Repeated Next calls at the end move no further than one past the last object, so a single Prev
  // is enough to return to c.
  EXPECT_EQ(it.Prev(), &c);
  EXPECT_EQ(it.First(), &a);
  EXPECT_EQ(it.Last(), &c);
  EXPECT_EQ(it.GetValue(3), nullptr);
  it.SetTo(&b);
  // An object not in the list puts the iterator at 0, with no current object.
  EXPECT_EQ(it.Position(), 0);
  EXPECT_EQ(it.GetCurrent(), nullptr);
  it.End();
  // Two objects are left, so the end is position 3, one past the last.
  EXPECT_EQ(it.Position(), 3);
  EXPECT_EQ(it.Prev(), &c);
  KROM2PyxObjectsIter from(list, &c);
  EXPECT_EQ(from.Position(), 2);
  EXPECT_EQ(from.Next(), nullptr);
}

}  // namespace
