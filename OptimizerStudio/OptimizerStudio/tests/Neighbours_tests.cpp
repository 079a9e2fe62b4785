#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "KROMeshFixtures.h"
#include "KROPrdProduct.h"
#include "KROQTOProgress.h"
#include "KROQTOWorkbench.h"
#include "KROSettingRepository.h"
#include "KROTestTempDir.h"
#include "KROVzmFile.h"
#include "OptimizerFixtures.h"

namespace {

using kro_test_support::BoxBag;

// C at the origin, N1 at x = 1.3, N2 at x = -1.8, N3 at x = 3, N4 at
// (0.5, 0.5, 0), all placing one unit-cube vzm file, and P without one.
class Neighbours : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.path().empty());
    kro_test_support::UsePrivateSettings(_dir.path());
    kro_test_support::AddNeighbourProducts(_root, _dir.File("cube.vzm"));
  }
  void TearDown() override {
    KROQTOMapCache::Clean();
    KROSettingRepository::ResetAll();
    unsetenv("KROPLT_SETTINGS_DIR");
    unsetenv("KROPLT_CACHE_DIR");
    unsetenv("KROPLT_SPATIALMAP_MAX_CELLS");
    _root->Release();
  }
  std::vector<std::string> Found(const KROQTOWorkbench& w) const {
    std::vector<std::string> names;
    for (const KROPrdProduct* p : w.GetListProducts()) names.push_back(p->GetName());
    return names;
  }
  KROPrdProduct* Get(const char* name) const { return _root->FindChild(name); }
  kro_test_support::KROTestTempDir _dir{"neighbours"};
  KROPrdProduct* _root = KROPrdProduct::CreateRoot("Assembly");
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(Neighbours, ModesAndClearancesFromOneMap) {
  KROQTOWorkbench w;
  const struct {
    double clearance;
    int mode;
    Names expected;
  } cases[] = {
      {0.0, 1, {"N4"}},
      {0.5, 1, {"N1", "N4"}},
      {1.0, 1, {"N1", "N2", "N4"}},
      {1.0, 2, {"C", "N1", "N2", "N4"}},
      {1.0, 3, {"N3"}},
      {1.0, 4, {}},
  };
  for (const auto& c : cases) {
    int count = -1;
    ASSERT_EQ(w.QueryNeighbours(_root, 0.1, c.clearance, {Get("C")}, c.mode, count, true), S_OK);
    EXPECT_EQ(Found(w), c.expected) << c.clearance << " mode " << c.mode;
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
  }
  EXPECT_EQ(KROQTOMapCache::GetElementCount(), 1);
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 1);
  EXPECT_GT(KROQTOMapCache::SizeInByte(), 0);
  // Nothing chosen: mode 3 gives every product with a representation.
  int count = 0;
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.0, {}, 3, count, true), S_OK);
  EXPECT_EQ(Found(w), (Names{"C", "N1", "N2", "N3", "N4"}));
  // A chosen product without representation is never answered.
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 1.0, {Get("P")}, 2, count, true), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(Neighbours, AnUnchangedCommandCallAnswersWithoutComputing) {
  auto* progress = new KROQTOProgressFeedBack;
  KROQTOWorkbench w(progress);
  int count = 0;
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {Get("C")}, 1, count, false), S_OK);
  EXPECT_EQ(count, 2);
  const int position = progress->GetPanel()->GetPosition();
  EXPECT_GT(position, 0);  // stepped once per map asked for
  KROQTOMapCache::Clean();
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {Get("C")}, 1, count, false), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(KROQTOMapCache::GetElementCount(), 0);  // nothing looked up
  // A new size empties the cache and computes again.
  ASSERT_EQ(w.QueryNeighbours(_root, 0.25, 0.5, {Get("C")}, 1, count, false), S_OK);
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 1);
  EXPECT_FALSE(progress->GetPanel()->IsVisible());
  progress->Release();
}

TEST_F(Neighbours, ProductsTakenOutOfTheAssemblyStayValidInTheLists) {
  KROQTOWorkbench w;
  int count = 0;
  w.SetListProducts({Get("N2")});
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {Get("C")}, 1, count, false), S_OK);
  EXPECT_EQ(Found(w), (Names{"N1", "N4"}));
  // The products leave the assembly; the lists still name them.
  ASSERT_EQ(_root->RemoveProduct(Get("N1")), S_OK);
  KROPrdProduct* c = Get("C");
  w.SetListProducts({Get("N3")});
  ASSERT_EQ(_root->RemoveProduct(Get("N3")), S_OK);
  EXPECT_EQ(Found(w), (Names{"N1", "N4"}));
  EXPECT_EQ(w.GetListProductsSEL()[0]->GetName(), "N3");
  // C, removed and replaced by a new product of its name, is not the
  // product of the former call: the query computes again.
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {c}, 1, count, false), S_OK);
  ASSERT_EQ(_root->RemoveProduct(c), S_OK);
  KROPrdProduct* again = _root->AddProduct(nullptr, "C", "Cube");
  again->GetReference()->SetRepresentationFile(_dir.File("cube.vzm"));
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {again}, 1, count, false), S_OK);
  EXPECT_EQ(Found(w), (Names{"N4"}));  // N1 is gone from the assembly
}

TEST_F(Neighbours, BadSizesAndFailedComputationsKeepNothing) {
  KROQTOWorkbench w;
  int count = 0;
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.0, {Get("C")}, 1, count, false), S_OK);
  ASSERT_EQ(count, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double size : {0.0, -0.1, nan}) {
    count = -1;
    EXPECT_EQ(w.QueryNeighbours(_root, size, 0.0, {Get("C")}, 1, count, false), E_INVALIDARG) << size;
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(w.QueryNeighbours(nullptr, 0.1, 0.0, {}, 1, count, false), E_INVALIDARG);
  EXPECT_EQ(w.QueryNeighbours(_root, 0.1, nan, {}, 1, count, false), E_INVALIDARG);
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 1);  // the cache as it was
  EXPECT_EQ(w.GetListProductsSEL().size(), 1u);
  // Growing C by 1 passes a budget the cached map fits in.
  setenv("KROPLT_SPATIALMAP_MAX_CELLS", "8000", 1);
  EXPECT_EQ(w.QueryNeighbours(_root, 0.1, 1.0, {Get("C")}, 1, count, false), E_OUTOFMEMORY);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(w.GetListProducts().empty());
  unsetenv("KROPLT_SPATIALMAP_MAX_CELLS");
  // The same call again computes, rather than answering the failure.
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 1.0, {Get("C")}, 1, count, false), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(Neighbours, ProductsShownFromTheirCurrentShapeAreMappedForEachQuery) {
  // K: a unit cube held as a shape only (no representation document), at
  // z = 1.2: 0.2 above C and N4, 0.36 from N1's nearest edge, 0.82 from N2's.
  KROPrdProduct* k = _root->AddProduct(nullptr, "K", "Shape");
  ASSERT_EQ(k->GetReference()->SetShape("Body", BoxBag(0, 0, 0, 1, 1, 1)), S_OK);
  const double above[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1.2};
  ASSERT_EQ(k->SetPosition(above), S_OK);
  KROQTOWorkbench w;
  const struct {
    const char* chosen;
    double clearance;
    int mode;
    Names expected;
  } cases[] = {
      {"K", 0.0, 1, {}},
      {"K", 0.5, 1, {"C", "N1", "N4"}},
      {"K", 0.5, 2, {"C", "N1", "N4", "K"}},
      {"C", 0.5, 1, {"N1", "N4", "K"}},  // a candidate too
      {"C", 0.0, 1, {"N4"}},
  };
  for (const auto& c : cases) {
    int count = -1;
    ASSERT_EQ(w.QueryNeighbours(_root, 0.1, c.clearance, {Get(c.chosen)}, c.mode, count, true), S_OK);
    EXPECT_EQ(Found(w), c.expected) << c.chosen << " " << c.clearance << " mode " << c.mode;
  }
  int count = 0;
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.0, {}, 3, count, true), S_OK);
  EXPECT_EQ(Found(w), (Names{"C", "N1", "N2", "N3", "N4", "K"}));
  EXPECT_EQ(KROQTOMapCache::GetElementCount(), 1);  // only the shared file is cached
  // A quarter turn about z moved back over C keeps K where it was; moved
  // away, it is no neighbour any more.
  const double turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 0, 1.2};
  ASSERT_EQ(k->SetPosition(turned), S_OK);
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {Get("C")}, 1, count, true), S_OK);
  EXPECT_EQ(Found(w), (Names{"N1", "N4", "K"}));
  const double away[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 0, 5};
  ASSERT_EQ(k->SetPosition(away), S_OK);
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {Get("C")}, 1, count, true), S_OK);
  EXPECT_EQ(Found(w), (Names{"N1", "N4"}));
  // The map follows the shape K shows now, not a former one.
  ASSERT_EQ(k->SetPosition(above), S_OK);
  ASSERT_EQ(k->GetReference()->SetShape("Body", std::make_unique<KRO3DBagRep>()), S_OK);
  ASSERT_EQ(w.QueryNeighbours(_root, 0.1, 0.5, {Get("C")}, 1, count, true), S_OK);
  EXPECT_EQ(Found(w), (Names{"N1", "N4"}));  // no triangle: never a neighbour
}
