#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KRO3DPlanRep.h"
#include "KROFileCache.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROStorageName.h"
#include "KROMeshFixtures.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "KROSurfacicRep.h"
#include "KROTestTempDir.h"
#include "KROVzmFile.h"

namespace {

using kro_test_support::BoxBag;

// Settings and cache in a folder of the test's own, removed at the end.
class Optimizer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.path().empty());
    _root = _dir.path();
    mkdir((_root + "/settings").c_str(), 0700);
    setenv("KROPLT_SETTINGS_DIR", (_root + "/settings").c_str(), 1);
    setenv("KROPLT_CACHE_DIR", (_root + "/cache").c_str(), 1);
    KROSettingRepository::ResetAll();
  }
  void TearDown() override {
    KROSettingRepository::ResetAll();
    unsetenv("KROPLT_SETTINGS_DIR");
    unsetenv("KROPLT_CACHE_DIR");
  }
  void Cache(int on) {
    KROSettingRepository::GetRepository("NOVRAPyxCache")->WriteSetting("CacheActivation", on);
  }
  kro_test_support::KROTestTempDir _dir{"optimizer"};
  std::string _root;
};

}  // namespace

TEST_F(Optimizer, SettingsReadTheirDefaultsAndKeepWhatIsWritten) {
  double d = 0;
  float f = 0;
  int i = 0;
  GetValFromSettings("Thickness2", &d, 0);
  EXPECT_EQ(d, -2.0);
  GetValFromSettings("Wrapping_ratio", &f, 0);
  EXPECT_EQ(f, 0.1f);
  GetValFromSettings("FreeSpace_type", &i, 0);
  EXPECT_EQ(i, 1);
  GetValFromSettings("FreeSpace_xmax", &d, 0);
  EXPECT_EQ(d, 10.0);
  d = 0.3;
  GetValFromSettings("FreeSpace_xmin", &d, 1);
  f = 3.0f;
  GetValFromSettings("Offset", &f, 1);
  i = 5;
  GetValFromSettings("Compar_type", &i, 1);
  // Saved at once: read again from the file.
  KROSettingRepository::ResetAll();
  d = 0, f = 0, i = 0;
  GetValFromSettings("FreeSpace_xmin", &d, 0);
  GetValFromSettings("Offset", &f, 0);
  GetValFromSettings("Compar_type", &i, 0);
  EXPECT_EQ(d, 0.3);
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(i, 5);
  // Unknown keys read and write nothing.
  int untouched = 7;
  GetValFromSettings("NoSuchKey", &untouched, 1);
  GetValFromSettings("NoSuchKey", &untouched, 0);
  GetValFromSettings(nullptr, &untouched, 0);
  GetValFromSettings("Offset", nullptr, 0);
  EXPECT_EQ(untouched, 7);
  int stored = 0;
  EXPECT_EQ(KROSettingRepository::GetRepository("VMKOptimizer")->ReadSetting("NoSuchKey", &stored), 0);
}

TEST_F(Optimizer, MapsOfRepresentationFilesWithAndWithoutTheCache) {
  const std::string vzm = _root + "/cube.vzm";
  KROWriteVzmFile(*BoxBag(0, 0, 0, 10, 10, 10), vzm);
  std::string cachedName;
  ASSERT_EQ(OpenToWriteInCache(vzm.c_str(), "3dmap", cachedName), KROFileCacheOk);
  // Cache off: computed, nothing cached.
  std::unique_ptr<KROSiIn3DMap> m(Compute3DmapFromDoc(vzm.c_str(), 1.0f));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 1000u);
  struct stat st;
  EXPECT_NE(stat(cachedName.c_str(), &st), 0);
  // Cache on: computed and saved, then read back without voxelising (a
  // cached map of other cells planted under the name is what comes back).
  Cache(1);
  m.reset(Compute3DmapFromDoc(vzm.c_str(), 1.0f));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 1000u);
  std::unique_ptr<KROSiIn3DMap> saved(CreateKROSiIn3DMapFromMarshalledDataInFile(cachedName.c_str()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetCellCount(), 1000u);
  KRO3DBagRep planted;
  planted.AddChild(BoxBag(0, 0, 0, 2, 2, 2));
  ASSERT_EQ(KROSiIn3DMap(&planted, 1, 2, 3, 1.0, nullptr, nullptr, 1).SaveToFile(cachedName.c_str()), S_OK);
  m.reset(Compute3DmapFromDoc(vzm.c_str(), 1.0f));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 8u);
  // Another size recomputes and replaces the cached map.
  m.reset(Compute3DmapFromDoc(vzm.c_str(), 0.5f));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 8000u);
  saved.reset(CreateKROSiIn3DMapFromMarshalledDataInFile(cachedName.c_str()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetUnitSize(), 0.5);
  EXPECT_EQ(saved->GetCellCount(), 8000u);
}

TEST_F(Optimizer, A3dmapFileOfAnotherSizeIsResampled) {
  const std::string file = _root + "/cells.3dmap";
  KRO3DBagRep cube;
  cube.AddChild(BoxBag(0, 0, 0, 4, 4, 4));
  ASSERT_EQ(KROSiIn3DMap(&cube, 1, 2, 3, 1.0, nullptr, nullptr, 1).SaveToFile(file.c_str()), S_OK);
  for (int cache : {0, 1}) {
    Cache(cache);
    std::unique_ptr<KROSiIn3DMap> same(Compute3DmapFromDoc(file.c_str(), 1.0f));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetCellCount(), 64u);
    std::unique_ptr<KROSiIn3DMap> finer(Compute3DmapFromDoc(file.c_str(), 0.5f));
    ASSERT_TRUE(finer);
    EXPECT_EQ(finer->GetUnitSize(), 0.5);
    EXPECT_EQ(finer->GetCellCount(), 512u);
  }
}

TEST_F(Optimizer, BadFilesAndSizesGiveNoMap) {
  const std::string vzm = _root + "/cube.vzm";
  KROWriteVzmFile(*BoxBag(-10, -10, -10, 10, 10, 10), vzm);
  std::ifstream in(vzm, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string truncated = _root + "/truncated.vzm", foreign = _root + "/foreign.3dmap",
                    other = _root + "/cube.stp";
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() - 5);
  std::ofstream(foreign, std::ios::binary) << bytes;
  std::ofstream(other, std::ios::binary) << bytes;
  for (int cache : {0, 1}) {
    Cache(cache);
    for (const std::string& f : {truncated, foreign, other, _root + "/missing.vzm"})
      EXPECT_EQ(Compute3DmapFromDoc(f.c_str(), 1.0f), nullptr) << f;
    for (float size : {0.0f, -1.0f, float(NAN), float(INFINITY), 1e-4f})
      EXPECT_EQ(Compute3DmapFromDoc(vzm.c_str(), size), nullptr) << size;
    EXPECT_EQ(Compute3DmapFromDoc(nullptr, 1.0f), nullptr);
  }
  // Nothing was cached for the failures.
  std::string name;
  bool found = true;
  ASSERT_EQ(OpenToReadInCache(vzm.c_str(), "3dmap", name, found), KROFileCacheOk);
  EXPECT_FALSE(found);
}

namespace {

// A box shown by the bag under a placement, as the render measures it: a
// quarter turn about z then the move (5, 0, 0) takes [0,1]x[0,2]x[0,3] to
// [3,5]x[0,1]x[0,3]; a plane square reaches out past the mesh; hidden
// representations count for nothing.
TEST(RepBox, MeasuredAsTheBoundingBoxRenderShowsTheBag) {
  KRO3DBagRep bag;
  const double quarter[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
  bag.SetMatrix(quarter);
  bag.AddChild(BoxBag(0, 0, 0, 1, 2, 3));
  double low[3], high[3];
  ASSERT_TRUE(KROQTORepBox(bag, low, high));
  EXPECT_EQ((std::vector<double>{low[0], low[1], low[2], high[0], high[1], high[2]}),
            (std::vector<double>{3, 0, 0, 5, 1, 3}));
  // A plane of side 20 centred at the origin, x and z: its corners come out
  // at x = 5 -+ 0 (turned to y) and y from -10 to 10, z from -10 to 10.
  const double origin[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 0, 1};
  auto plane = std::make_unique<KRO3DPlanRep>(origin, u, w, 20.0);
  KRO3DPlanRep* shown = plane.get();
  bag.AddChild(std::move(plane));
  ASSERT_TRUE(KROQTORepBox(bag, low, high));
  EXPECT_EQ((std::vector<double>{low[0], low[1], low[2], high[0], high[1], high[2]}),
            (std::vector<double>{3, -10, -10, 5, 10, 10}));
  shown->GetGraphicAttributeSet().SetHidden(1);
  ASSERT_TRUE(KROQTORepBox(bag, low, high));
  EXPECT_EQ(high[1], 1.0);
  // Nothing shown: no box, the corners untouched.
  bag.GetGraphicAttributeSet().SetHidden(1);
  low[0] = 42;
  EXPECT_FALSE(KROQTORepBox(bag, low, high));
  EXPECT_EQ(low[0], 42);
  EXPECT_FALSE(KROQTORepBox(KRO3DBagRep(), low, high));
}

}  // namespace

TEST_F(Optimizer, ManageRepresentationMakesTheShapeAndLinksItsDocumentToTheProductDocument) {
  KROPrdDocument* product = KROPrdDocument::Create("Root", KROUnicodeString((_root + "/p.KROProduct").c_str()));
  KROPrdProduct* a = product->GetRootProduct()->AddProduct(nullptr, "A", "A");
  ASSERT_EQ(a->GetReference()->SetShape("Own", BoxBag(0, 0, 0, 1, 1, 1)), S_OK);
  KRODocument* first = KRODocument::Create("vzm", KROUnicodeString((_root + "/first.vzm").c_str()));
  KRODocument* second = KRODocument::Create("vzm", KROUnicodeString((_root + "/second.vzm").c_str()));
  ASSERT_EQ(AddRepToDocument(BoxBag(0, 0, 0, 2, 2, 2), first), S_OK);
  ASSERT_EQ(AddRepToDocument(BoxBag(0, 0, 0, 3, 3, 3), second), S_OK);
  EXPECT_EQ(AddRepToDocument(nullptr, first), E_INVALIDARG);
  EXPECT_EQ(AddRepToDocument(BoxBag(0, 0, 0, 1, 1, 1), product), S_FALSE);  // takes no representation
  EXPECT_EQ(AddRepToDocument(BoxBag(0, 0, 0, 1, 1, 1), nullptr), S_FALSE);

  // Refusals change nothing.
  const struct {
    KROBaseUnknown* product;
    KROBaseUnknown* document;
    const char* name;
    bool shape;
    int code;
  } refused[] = {
      {product, first, "R", true, kManageNoSession},  // a document is no product
      {nullptr, first, "R", true, kManageNoSession},
      {a, nullptr, "R", true, kManageNoDocument},
      {a, first, "R", false, kManageNoDocument},
      {a, first, "   ", true, kManageEmptyName},
      {a, first, "", true, kManageEmptyName},
  };
  for (const auto& r : refused)
    EXPECT_EQ(ManageRepresentation(r.product, r.document, KROUnicodeString(r.name), 1, 1,
                                   r.shape ? BoxBag(0, 0, 0, 2, 2, 2) : nullptr),
              r.code)
        << r.name;
  EXPECT_EQ(a->GetReference()->ListShapes(), (std::vector<std::string>{"Own"}));
  EXPECT_TRUE(product->GetDocumentsToSave().empty());

  // Made, not active: the document is saved with the product's.
  ASSERT_EQ(ManageRepresentation(a, first, KROUnicodeString("R"), 0, 0, BoxBag(0, 0, 0, 2, 2, 2)), kManageDone);
  EXPECT_EQ(a->GetReference()->GetActiveShape(), "Own");
  EXPECT_EQ(a->GetReference()->GetShapeLinkable("R"), first);
  ASSERT_EQ(product->GetDocumentsToSave().size(), 1u);
  // Replaced, active and default: the former document is forgotten.
  ASSERT_EQ(ManageRepresentation(a, second, KROUnicodeString("R"), 1, 1, BoxBag(0, 0, 0, 3, 3, 3)), kManageDone);
  EXPECT_EQ(a->GetReference()->GetActiveShape(), "R");
  EXPECT_EQ(a->GetReference()->GetDefaultShape(), "R");
  ASSERT_EQ(product->GetDocumentsToSave().size(), 1u);
  EXPECT_EQ(product->GetDocumentsToSave()[0], second);
  // Saving the product writes the result first.
  ASSERT_EQ(product->Save(), S_OK);
  struct stat st;
  EXPECT_EQ(stat((_root + "/second.vzm").c_str(), &st), 0);
  EXPECT_NE(stat((_root + "/first.vzm").c_str(), &st), 0);
  // A product of no document gets its shape, and nothing is linked.
  KROPrdProduct* loose = KROPrdProduct::CreateRoot("Loose");
  EXPECT_EQ(ManageRepresentation(loose, first, KROUnicodeString("R"), 1, 0, BoxBag(0, 0, 0, 2, 2, 2)), kManageDone);
  EXPECT_EQ(loose->GetReference()->GetActiveShape(), "R");
  loose->Release();
  first->Release();
  second->Release();
  product->Release();
}

TEST_F(Optimizer, AHintStandsForATessellationTheCacheKeepsOrTheShapeManagerWrites) {
  // A product document of one 2x2x2 box, and a storage name whose file does
  // not exist but whose hint names the document's shape manager.
  const std::string productFile = _root + "/Box.KROProduct";
  {
    KROPrdDocument* product = KROPrdDocument::Create("Box", KROUnicodeString(productFile.c_str()));
    KROPrdProduct* box = product->GetRootProduct()->AddProduct(nullptr, "B", "B");
    ASSERT_EQ(box->GetReference()->SetShape("Body", BoxBag(0, 0, 0, 2, 2, 2)), S_OK);
    ASSERT_EQ(product->Save(), S_OK);
    product->Release();
  }
  auto Name = [&](const std::string& kind, const std::string& document) {
    const std::string hintParts[4] = {kind, document, "", ""};
    std::string hint, name;
    EXPECT_TRUE(KROMakeHint_B(hintParts, hint));
    const std::string parts[4] = {_root + "/not-there.vzm", "", "", hint};
    EXPECT_TRUE(KROMakeStorageName_B(parts, name));
    return name;
  };
  std::unique_ptr<KROSiIn3DMap> m(Compute3DmapFromDoc(Name("KROProduct", productFile).c_str(), 0.5f));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 64u);  // (2 / 0.5)^3
  std::string cached;
  bool found = false;
  ASSERT_EQ(OpenToReadInCache(productFile.c_str(), "vzm", cached, found), KROFileCacheOk);
  EXPECT_TRUE(found);
  // The cached tessellation serves once the document is gone.
  ASSERT_EQ(std::remove(productFile.c_str()), 0);
  m.reset(Compute3DmapFromDoc(Name("KROProduct", productFile).c_str(), 1.0f));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCellCount(), 8u);
  // Kinds off the list, malformed hints or names, and documents that cannot
  // be read give no map and write nothing.
  const std::string hintless[4] = {_root + "/not-there.vzm", "", "", ""};
  std::string plain;
  ASSERT_TRUE(KROMakeStorageName_B(hintless, plain));
  for (const std::string& name : {Name("../KROProduct", productFile), Name("ShapeMng_KROProduct", productFile),
                                  Name("KROProduct", ""), Name("", productFile),
                                  Name("KROProduct", _root + "/missing.KROProduct"), plain,
                                  _root + "/a\x1f" + "b"})
    EXPECT_EQ(Compute3DmapFromDoc(name.c_str(), 1.0f), nullptr);
  ASSERT_EQ(OpenToReadInCache((_root + "/missing.KROProduct").c_str(), "vzm", cached, found), KROFileCacheOk);
  EXPECT_FALSE(found);
}
