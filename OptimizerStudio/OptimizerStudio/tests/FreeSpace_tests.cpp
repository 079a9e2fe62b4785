/*
 * Runs the free-space computation on a small assembly inside a region 20 units wide on each axis,
 * and checks the map of empty cells, the shape shown on the root and the file the map is saved to.
 * The fixture builds a new root and temporary folder for each test, and sets the environment
 * variable for that folder before a computation starts, since the result's storage name lies
 * there. Results come back as documents that the caller must release.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DMAPDocument.h"
#include "KROMeshFixtures.h"
#include "OptimizerFixtures.h"
#include "KROPrdProduct.h"
#include "KROQTOFreeSpace.h"
#include "KROSiIn3DMap.h"
#include "KROTestTempDir.h"

namespace {

using kro_test_support::BoxBag;
using kro_test_support::HollowBag;

// An assembly of A = [-8,-4]x[-2,2]x[-2,2], the hollow B, D = [20,22]^3
// outside the region, and P without representation.
class FreeSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.path().empty());
    setenv("QBL_ZRT_TMP", _dir.path().c_str(), 1);
    Add("A", BoxBag(-8, -2, -2, -4, 2, 2));
    Add("B", HollowBag());
    Add("D", BoxBag(20, 20, 20, 22, 22, 22));
    Add("P", nullptr);
  }
  void TearDown() override {
    unsetenv("QBL_ZRT_TMP");
    _root->Release();
  }
  void Add(const char* name, std::unique_ptr<KRO3DBagRep> shape) {
    KROPrdProduct* p = _root->AddProduct(nullptr, name, name);
    // P comes with a null bag and keeps a reference without shape; otherwise the bag's ownership
    // moves to the reference.
    if (shape) p->GetReference()->SetShape("Default", std::move(shape));
  }
  std::vector<KROPrdProduct*> All() const { return _root->ListDescendants(true); }
  HRESULT Run(int type, KRO3DMAPDocument** doc, double accuracy = 1.0) const {
    return KROQTOComputeFreeSpace(_root, All(), accuracy, kRegion, "FreeSpace", type, doc);
  }
  static constexpr double kRegion[6] = {-10, 10, -10, 10, -10, 10};
  kro_test_support::KROTestTempDir _dir{"free-space"};
  KROPrdProduct* _root = KROPrdProduct::CreateRoot("Assembly");
};

// Releases the document at the end of the scope, even when a failed ASSERT returns early; a
// pointer left null is skipped.
struct Held {
  KRO3DMAPDocument* d = nullptr;
  ~Held() {
    if (d) d->Release();
  }
};

}  // namespace

TEST_F(FreeSpace, EveryEmptyCellOrOnlyThoseReachedFromTheBorder) {
  // 8000 cells, less A's 64 and B's shell of 512 - 64; the cavity's 64 are
  // reached from nowhere.
  const struct {
    // Type 1 counts every empty cell, 8000 - 64 - 448 = 7488; type 2 also drops the sealed cavity,
    // 7488 - 64 = 7424.
    int type;
    uint64_t cells;
  } cases[] = {{1, 7488}, {2, 7424}};
  for (const auto& c : cases) {
    Held doc;
    ASSERT_EQ(Run(c.type, &doc.d), S_OK) << c.type;
    ASSERT_NE(doc.d->GetMap(), nullptr);
    EXPECT_EQ(doc.d->GetMap()->GetCellCount(), c.cells) << c.type;
    EXPECT_EQ(doc.d->GetMap()->GetUnitSize(), 1.0);
    EXPECT_TRUE(doc.d->IsDirty());
    EXPECT_EQ(doc.d->StorageName().ConvertToUTF8(), _dir.path() + "/FreeSpace.3dmap");
  }
}

TEST_F(FreeSpace, RunTwiceLeavesOneActiveShapeAndTheFileReloads) {
  Held first, second;
  ASSERT_EQ(Run(1, &first.d), S_OK);
  // The root now shows the result: it is left out of the second run.
  ASSERT_EQ(Run(1, &second.d), S_OK);
  EXPECT_EQ(second.d->GetMap()->GetCellCount(), 7488u);
  const KROPrdReference* ref = _root->GetReference();
  EXPECT_EQ(ref->ListShapes(), std::vector<std::string>{"FreeSpace"});
  EXPECT_EQ(ref->GetActiveShape(), "FreeSpace");
  ASSERT_EQ(second.d->Save(), S_OK);
  Held back;
  back.d = new KRO3DMAPDocument;
  ASSERT_EQ(back.d->Load((_dir.path() + "/FreeSpace.3dmap").c_str()), S_OK);
  EXPECT_EQ(back.d->GetMap()->GetCellCount(), 7488u);
  EXPECT_EQ(back.d->GetMap()->GetUnitSize(), 1.0);
}

TEST_F(FreeSpace, BadInputChangesNothing) {
  // NaN compares false with everything, so a plain "accuracy <= 0" test would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Minimum and maximum y are both 5, so the region has no volume.
  const double flat[6] = {-10, 10, 5, 5, -10, 10};
  const double far[6] = {100, 110, 100, 110, 100, 110};
  const double* region = kRegion;
  struct Case {
    double accuracy;
    const double* box;
    int type;
    const char* name;
    HRESULT expected;
  };
  // An accuracy of 1e-4 is valid in itself but asks for 20 / 1e-4 = 200000 cells per axis, 8e15 in
  // all, hence the memory error. The far region is well formed too, but no product reaches it.
  const Case cases[] = {
      {0.0, region, 1, "FreeSpace", E_INVALIDARG},  {-1.0, region, 1, "FreeSpace", E_INVALIDARG},
      {nan, region, 1, "FreeSpace", E_INVALIDARG},  {1.0, region, 3, "FreeSpace", E_INVALIDARG},
      {1.0, flat, 1, "FreeSpace", E_INVALIDARG},    {1.0, region, 1, "", E_INVALIDARG},
      {1e-4, region, 1, "FreeSpace", E_OUTOFMEMORY}, {1.0, far, 1, "FreeSpace", E_FAIL},
  };
  for (const Case& c : cases) {
    // Starts as a non-null pointer that is never dereferenced, so the null check below proves that
    // the failing call itself cleared it.
    KRO3DMAPDocument* doc = reinterpret_cast<KRO3DMAPDocument*>(this);
    EXPECT_EQ(KROQTOComputeFreeSpace(_root, All(), c.accuracy, c.box, c.name, c.type, &doc), c.expected)
        << c.accuracy << " " << c.type;
    EXPECT_EQ(doc, nullptr);
  }
  KRO3DMAPDocument* doc = nullptr;
  EXPECT_EQ(KROQTOComputeFreeSpace(nullptr, All(), 1.0, kRegion, "FreeSpace", 1, &doc), E_INVALIDARG);
  // Only P and D: nothing with a representation inside the region.
  const std::vector<KROPrdProduct*> outside = {_root->FindChild("P"), _root->FindChild("D")};
  EXPECT_EQ(KROQTOComputeFreeSpace(_root, outside, 1.0, kRegion, "FreeSpace", 1, &doc), E_FAIL);
  // None of the failed calls may leave a shape on the root.
  EXPECT_TRUE(_root->GetReference()->ListShapes().empty());
}
