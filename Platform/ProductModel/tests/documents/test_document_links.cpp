/*
 * Tests the links between a product document and what surrounds it: its root product, the result
 * documents saved along with it, and the shape manager that writes its tessellation. Documents are
 * held by a small scope guard, so they are released even when an assertion leaves a test early.
 * The saving tests work with real files in a temporary directory and read them back, rather than
 * trusting return codes alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <memory>
#include <string>

#include "KRODocumentInterfaces.h"
#include "KRODocumentServices.h"
#include "KROMeshFixtures.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROShapeManager.h"
#include "KROSurfacicRep.h"
#include "KROTestTempDir.h"
#include "KROTie.h"
#include "KROVzmDocument.h"
#include "KROVzmFile.h"

namespace {

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Releases the object at the end of the scope, taking over the reference the creator returned.
// ASSERT macros return from the test, so a plain Release at its end could be skipped.
template <class D>
struct Held {
  D* d;
  explicit Held(D* made) : d(made) {}
  ~Held() { d->Release(); }
};

}  // namespace

// Checks the link both ways, from products to the document and from the document's roots interface
// back to the product.
TEST(ProductDocumentLinks, TheRootKnowsItsDocumentWhichAnswersItAsItsRoot) {
  Held<KROPrdDocument> doc(KROPrdDocument::Create("Assembly", KROUnicodeString()));
  KROPrdProduct* root = doc.d->GetRootProduct();
  KROPrdProduct* child = root->AddProduct(nullptr, "Child", "Part");
  EXPECT_EQ(root->GetDocument(), doc.d);
  EXPECT_EQ(child->GetDocument(), doc.d);  // through its root
  KROIDocRoots_var roots(static_cast<KROBaseUnknown*>(doc.d));
  ASSERT_FALSE(roots.IsNull());
  // GiveDocRoots hands over a list the caller deletes, hence the unique_ptr. Its elements are
  // numbered from 1.
  const std::unique_ptr<KROListValKROBaseUnknown_var> list(roots->GiveDocRoots());
  ASSERT_EQ(list->Size(), 1);
  EXPECT_EQ((*list)[1].get(), root);

  // A root held past its document's death answers no document.
  root->AddRef();
  KROPrdDocument* gone = KROPrdDocument::Create("Gone", KROUnicodeString());
  KROPrdProduct* orphan = gone->GetRootProduct();
  // This extra reference keeps the root alive through the document's release, so that it can be
  // questioned afterwards.
  orphan->AddRef();
  gone->Release();
  EXPECT_EQ(orphan->GetDocument(), nullptr);
  orphan->Release();
  root->Release();
  // A product made outside any document has none.
  KROPrdProduct* loose = KROPrdProduct::CreateRoot("Loose");
  EXPECT_EQ(loose->GetDocument(), nullptr);
  loose->Release();
}

// Provokes a failure first, with a result document that cannot be saved, then names it and saves
// again. That the product file is absent after the failure shows that the results are written
// before it.
TEST(ProductDocumentLinks, SavingTheProductDocumentSavesItsResultDocumentsFirst) {
  const kro_test_support::KROTestTempDir dir("product-to-save");
  const std::string productFile = dir.File("Assembly.KROProduct"), resultFile = dir.File("Result.vzm");
  Held<KROPrdDocument> doc(KROPrdDocument::Create("Assembly", KROUnicodeString(productFile)));
  doc.d->GetRootProduct()->AddProduct(nullptr, "Box", "Box");
  Held<KROVzmDocument> result(new KROVzmDocument);
  result.d->SetBag(kro_test_support::BoxBag(0, 0, 0, 1, 2, 3));
  ASSERT_EQ(SetDocumentToSave(doc.d, result.d), S_OK);

  // The result has no file name yet: nothing of the product is written.
  EXPECT_EQ(doc.d->Save(), E_FAIL);
  // A failed save must leave the document marked as changed, or the unsaved work would pass for
  // saved.
  EXPECT_TRUE(doc.d->IsDirty());
  EXPECT_FALSE(Exists(productFile));

  result.d->SetStorageName(KROUnicodeString(resultFile));
  ASSERT_EQ(doc.d->Save(), S_OK);
  EXPECT_FALSE(doc.d->IsDirty());
  EXPECT_FALSE(result.d->IsDirty());
  // The saved result reads back as the box given.
  const std::unique_ptr<KRO3DBagRep> back = KROReadVzmFile(resultFile);
  ASSERT_TRUE(back);
  // Bags are compared through the bytes the same writer makes of them, which covers the whole
  // content at once.
  EXPECT_EQ(KROWriteVzmBytes(*back), KROWriteVzmBytes(*result.d->GetBag()));
  EXPECT_EQ(doc.d->Load(productFile.c_str()), S_OK);
  // The root is fetched again, as a pointer taken before Load may no longer be the document's
  // root.
  EXPECT_EQ(doc.d->GetRootProduct()->GetDocument(), doc.d);  // the root read is linked
  ASSERT_TRUE(doc.d->GetRootProduct()->FindChild("Box"));
}

// Saves an assembly, lets its document go, then has the manager work from the file alone. The
// inner block ends the document's life before the sessions are counted.
TEST(ProductDocumentLinks, TheProductShapeManagerWritesEveryProductInTheRootsFrame) {
  const kro_test_support::KROTestTempDir dir("product-shape-manager");
  const std::string productFile = dir.File("Pair.KROProduct"), tessellation = dir.File("Pair.vzm");
  {
    Held<KROPrdDocument> doc(KROPrdDocument::Create("Pair", KROUnicodeString(productFile)));
    KROPrdProduct* root = doc.d->GetRootProduct();
    KROPrdProduct* a = root->AddProduct(nullptr, "A", "Cube");
    ASSERT_EQ(a->GetReference()->SetShape("Body", kro_test_support::BoxBag(0, 0, 0, 1, 1, 1)), S_OK);
    // B shares A's reference, so the one shape stored as "Body" must be written twice, once per
    // position: 2 times 12 triangles.
    KROPrdProduct* b = root->AddProduct(a->GetReference(), "B");
    // Identity axes followed by a translation of 5 along x.
    const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0};
    ASSERT_EQ(b->SetPosition(moved), S_OK);
    root->AddProduct(nullptr, "Empty", "Nothing");  // no representation: not written
    ASSERT_EQ(doc.d->Save(), S_OK);
  }
  KROIShapeManager_var manager = KROAdopt(KROCreateShapeManager("KROProduct"));
  ASSERT_FALSE(manager.IsNull());
  // Taken as the base for the later comparisons, since other sessions may already be open.
  const int before = KRODocumentServices::GetSessionCount();
  ASSERT_EQ(manager->WriteTessellation(productFile.c_str(), tessellation.c_str()), S_OK);
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), before);  // opened for the call only
  const std::unique_ptr<KRO3DBagRep> bag = KROReadVzmFile(tessellation);
  ASSERT_TRUE(bag);
  // Two unit cubes, the second at x = 5: the box [0,6]x[0,1]x[0,1], 24 triangles.
  double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
  size_t triangles = 0;
  bag->ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation& placement) {
    double c[12];
    placement.GetCoef(c);
    const std::vector<double>& xyz = mesh.GetCoordinates();
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        // Entries k, 3 + k and 6 + k are row k of the axes and 9 + k is the translation. The point
        // (1, 0, 0) of B lands at x = 1 + 5 = 6.
        const double v = c[k] * xyz[i] + c[3 + k] * xyz[i + 1] + c[6 + k] * xyz[i + 2] + c[9 + k];
        low[k] = std::min(low[k], v);
        high[k] = std::max(high[k], v);
      }
    triangles += mesh.GetTriangleCount();
  });
  EXPECT_EQ(triangles, 24u);
  const double expectLow[3] = {0, 0, 0}, expectHigh[3] = {6, 1, 1};
  for (int k = 0; k < 3; ++k) {
    // Exact comparison works here because small whole numbers are represented exactly and stay so
    // through these sums.
    EXPECT_EQ(low[k], expectLow[k]);
    EXPECT_EQ(high[k], expectHigh[k]);
  }
  // A document that cannot be read, or one with nothing to show: no file.
  const std::string none = dir.File("none.vzm");
  EXPECT_EQ(manager->WriteTessellation(dir.File("missing.KROProduct").c_str(), none.c_str()), E_FAIL);
  {
    const std::string emptyFile = dir.File("Empty.KROProduct");
    Held<KROPrdDocument> empty(KROPrdDocument::Create("Empty", KROUnicodeString(emptyFile)));
    ASSERT_EQ(empty.d->Save(), S_OK);
    // The file reads well but its product has no shape, so the call fails for lack of content,
    // unlike the missing file above.
    EXPECT_EQ(manager->WriteTessellation(emptyFile.c_str(), none.c_str()), E_FAIL);
  }
  EXPECT_FALSE(Exists(none));
  // The two failed calls must also have closed whatever they opened.
  EXPECT_EQ(KRODocumentServices::GetSessionCount(), before);
}
