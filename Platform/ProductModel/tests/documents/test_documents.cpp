/*
 * Checks product documents from two sides: the live object that scripts reach through
 * NOVRADocument, and the file it is saved to and read back from. The first tests build a document,
 * ask it for its root product and named workbench objects, and use a small counter extension,
 * registered during static initialisation, to tell whether two workbench pointers share one
 * object's data. The persistence tests then follow a product tree through Save, Open and Load,
 * watching the saved bytes, the sharing of references and the dirty flag. Objects handed out
 * through raw pointers are released by the test itself, while the _var handles let go on their
 * own. The journal is reached through static calls, so the test that records switches it off and
 * clears it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROAutomation.h"
#include "KRODocument.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROTie.h"

namespace {

// An interface that a library adds to every workbench object through a data
// extension of the workbench late type.
class KROITestCounter : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROITestCounter)
 public:
  virtual int Next() = 0;
};

// The count is a member of the extension, not a static, so two workbench objects share a sequence
// only if they share an extension. That is what lets the numbers returned by Next tell objects
// apart.
class TestCounterExt : public KROExtension {
  KRO_DECLARE_CLASS(TestCounterExt)
 public:
  static KROBaseUnknown* CreateItself() { return new TestCounterExt; }
  int Next() { return ++_n; }

 private:
  // Next increments before it returns, so a fresh extension answers 1 and then 2.
  int _n = 0;
};

// Joins the interface to the extension: a call on KROITestCounter arrives here and is passed on to
// the TestCounterExt in _ext. The tie keeps no count of its own, so several handles on one
// workbench object advance the same number.
class TIETestCounter : public KROExtTie<KROITestCounter, TestCounterExt> {
 public:
  explicit TIETestCounter(KROBaseUnknown* o) : KROExtTie<KROITestCounter, TestCounterExt>(o) {}
  int Next() override { return _ext->Next(); }
};

// Has the plain function form that the dictionary entry below takes the address of.
KROBaseUnknown* CreateTIETestCounter(KROBaseUnknown* o) { return KROMakeTie<TIETestCounter>(o); }

}  // namespace

// Three registrations work together: the interface, the extension class bound to the late type
// NOVRAWorkbenchImpl, and the dictionary entry that names the tie's creation function for that
// pair. They are at namespace scope so that they run before the tests; the type name has to be
// spelled the same in the last two.
KRO_IMPLEMENT_INTERFACE(KROITestCounter, KROBaseUnknown, "ProductModelTests")
KRO_IMPLEMENT_CLASS_KIND(TestCounterExt, KROExtension, KROMetaKindExtension, "NOVRAWorkbenchImpl", "ProductModelTests")
static KROFillLateTypeDictionary kro_test_counter("NOVRAWorkbenchImpl", KROITestCounter::MetaObject(),
                                                  &CreateTIETestCounter);

TEST(ProductDocument, MadeByKindWithItsRootProduct) {
  KRODocument* made = KRODocument::Create("KROProduct", KROUnicodeString("Made.prd"));
  ASSERT_NE(made, nullptr);
  // Create returns the base document type, so the kind is asserted before the static_cast; a wrong
  // kind stops the test here instead of leading to a bad cast.
  ASSERT_TRUE(made->IsAKindOf(KROPrdDocument::MetaObject()));
  KROPrdDocument* document = static_cast<KROPrdDocument*>(made);
  EXPECT_EQ(document->StorageName().ConvertToUTF8(), "Made.prd");
  ASSERT_NE(document->GetRootProduct(), nullptr);
  EXPECT_FALSE(NOVRADocument_var(made).IsNull());
  made->Release();
}

TEST(ProductDocument, ScriptsReachTheRootAndOneWorkbenchObjectPerNameWithItsExtensions) {
  KROPrdDocument* document = KROPrdDocument::Create("Assembly", KROUnicodeString("Assembly.prd"));
  // This handle keeps the document alive as well as the pointer from Create does, which matters at
  // the end of the test, where the document has to go.
  NOVRADocument_var script(document);
  ASSERT_FALSE(script.IsNull());
  EXPECT_TRUE(document->IsAKindOf("KROProduct"));

  KROUnicodeString name;
  EXPECT_EQ(script->get_Name(name), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "Assembly.prd");
  KROBaseUnknown* root = nullptr;
  ASSERT_EQ(script->get_Product(root), S_OK);
  EXPECT_EQ(root, document->GetRootProduct());
  EXPECT_EQ(static_cast<KROPrdProduct*>(root)->GetReference()->GetPartNumber(), "Assembly");
  // Gives back the reference that get_Product handed out. The pointer is still used further down,
  // which works because the document keeps its root product.
  root->Release();

  KROBaseUnknown *first = nullptr, *again = nullptr, *other = nullptr, *none = nullptr;
  ASSERT_EQ(script->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), first), S_OK);
  ASSERT_EQ(script->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), again), S_OK);
  ASSERT_EQ(script->GetWorkbench(KROUnicodeString("Other"), other), S_OK);
  // An empty name is refused and leaves the output null, so there is nothing to release for it.
  EXPECT_EQ(script->GetWorkbench(KROUnicodeString(""), none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  // Asking twice for one name gives the same object, yet each successful call hands out its own
  // reference; hence first and again are both released at the end.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(VMKGiveDocRootProduct(first), document->GetRootProduct());
  EXPECT_EQ(VMKGiveDocRootProduct(script), document->GetRootProduct());
  EXPECT_EQ(VMKGiveDocRootProduct(root), nullptr);  // a product is no document
  // Products answer KROIProduct, by name too (picks look for that name).
  KROIProduct_var asProduct(root);
  ASSERT_FALSE(asProduct.IsNull());
  EXPECT_EQ(asProduct->GetProduct(), document->GetRootProduct());
  void* byName = nullptr;
  ASSERT_EQ(root->QueryInterface("KROIProduct", &byName), S_OK);
  // QueryInterface returned a counted pointer, and it is dropped at once because the test needs no
  // more than the success code.
  static_cast<KROBaseUnknown*>(byName)->Release();

  // Each workbench object keeps its own extension data.
  KROHandle<KROITestCounter> a(first), b(again), c(other);
  ASSERT_FALSE(a.IsNull());
  // a and b came from the same workbench object, so they count together: a gives 1, b gives 2. c
  // belongs to the object named Other and starts its own count at 1.
  EXPECT_EQ(a->Next(), 1);
  EXPECT_EQ(b->Next(), 2);
  EXPECT_EQ(c->Next(), 1);
  EXPECT_EQ(KROPrdFindDocument(a), document);

  // A script holding a workbench object past its document's end finds no
  // document through it.
  script.Reset();
  // The script handle had to be reset first: while it held the document, this Release would not
  // have ended it, and the two lookups that follow would still find it.
  document->Release();
  EXPECT_EQ(KROPrdFindDocument(first), nullptr);
  EXPECT_EQ(VMKGiveDocRootProduct(first), nullptr);
  // The count goes on from 2 to 3, so the workbench object and its extension outlive the document
  // for as long as they are held.
  EXPECT_EQ(a->Next(), 3);
  a.Reset();
  b.Reset();
  c.Reset();
  first->Release();
  again->Release();
  other->Release();
}

TEST(ProductDocument, CallsAreJournaledWhileRecording) {
  KROPrdDocument* document = KROPrdDocument::Create("A", KROUnicodeString("A.prd"));
  // Entries left by earlier calls would upset the exact count checked below, so the journal is
  // emptied before recording starts.
  KROIExecLogEnv::ClearJournal();
  KROIExecLogEnv::SetLogOn(1);
  {
    NOVRADocument_var script(document);
    KROBaseUnknown* workbench = nullptr;
    ASSERT_EQ(script->GetWorkbench(KROUnicodeString("W"), workbench), S_OK);
    workbench->Release();
  }
  KROIExecLogEnv::SetLogOn(0);
  // One entry for the whole recorded stretch: the GetWorkbench call is logged, whereas making the
  // handle and releasing the workbench object add nothing.
  ASSERT_EQ(KROIExecLogEnv::GetJournal().size(), 1u);
  EXPECT_EQ(KROIExecLogEnv::GetJournal()[0], "NOVRADocument#3");
  KROIExecLogEnv::ClearJournal();
  document->Release();
}

// ------------------------------------------------------------ persistence

#include <cmath>
#include <fstream>
#include <iterator>

#include "KRODocumentServices.h"
#include "KROFeatureSpecs.h"
#include "KROIPersistent.h"
#include "KROMeshFixtures.h"
#include "KROTestTempDir.h"
#include "KROVzmFile.h"

namespace {

// Reads in binary mode so that no byte is translated on the way and two files can be compared
// exactly. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies the coefficients into a vector so that == compares all twelve exactly, with no tolerance.
std::vector<double> Position(const KROPrdProduct* p) {
  double c[12];
  p->GetPosition(c);
  return std::vector<double>(c, c + 12);
}

}  // namespace

TEST(ProductDocumentFile, SavedAndReadBackBitForBitThenSavedToTheSameBytes) {
  kro_test_support::KROTestTempDir dir("prd-file");
  const std::string path = dir.File("Assembly.KROProduct");
  KROPrdDocument* document = KROPrdDocument::Create("Assembly", KROUnicodeString(path.c_str()));
  KROPrdProduct* root = document->GetRootProduct();
  root->GetReference()->SetShape("FreeSpace", kro_test_support::BoxBag(-1, -1, -1, 1, 1, 1));
  root->GetReference()->SetActiveShape("FreeSpace");
  // A reference placed twice, at positions no decimal text keeps exactly.
  KROPrdProduct* a = root->AddProduct(nullptr, "A.1", "Bolt");
  a->GetReference()->SetShape("Default", kro_test_support::BoxBag(0, 0, 0, 1, 1, 1));
  a->GetReference()->SetRepresentationFile("/data/bolt.vzm");
  const double c = std::cos(0.1), s = std::sin(0.1);
  // Twelve coefficients: the images of the x, y and z axes, three numbers each, then the
  // translation. Here x goes to (cos 0.1, sin 0.1, 0), a turn about z.
  const double turned[12] = {c, s, 0, -s, c, 0, 0, 0, 1, 1.0 / 3.0, 0.1, -2e10};
  ASSERT_EQ(a->SetPosition(turned), S_OK);
  // Passing an existing reference places it again, while nullptr with a part number, as for A.1,
  // makes a new reference. The sharing set up here is checked after reading back.
  KROPrdProduct* b = root->AddProduct(a->GetReference(), "A.2");
  KROPrdProduct* sub = b->AddProduct(nullptr, "Nut", "Nut");
  sub->GetReference()->SetPartDocument("/parts/Nut.KROPart");  // made from a part document
  EXPECT_TRUE(KROIPersistent_var(document)->IsDirty());
  ASSERT_EQ(KROIPersistent_var(document)->Save(), S_OK);
  EXPECT_FALSE(document->IsDirty());
  // Kept in memory as the yardstick for the second save, which goes to another file.
  const std::string saved = Bytes(path);

  KRODocument* opened = nullptr;
  // The original document stays alive beside the opened one, so the shape read back can later be
  // compared with the one it was written from.
  ASSERT_EQ(KRODocumentServices::Open(path.c_str(), opened), S_OK);
  ASSERT_TRUE(opened->IsAKindOf(KROPrdDocument::MetaObject()));
  auto* back = static_cast<KROPrdDocument*>(opened);
  EXPECT_FALSE(back->IsDirty());
  KROPrdProduct* r = back->GetRootProduct();
  EXPECT_EQ(r->GetReference()->GetPartNumber(), "Assembly");
  EXPECT_EQ(r->GetReference()->GetActiveShape(), "FreeSpace");
  ASSERT_EQ(r->GetChildCount(), 2);
  KROPrdProduct* a1 = r->FindChild("A.1");
  KROPrdProduct* a2 = r->FindChild("A.2");
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(Position(a1), std::vector<double>(turned, turned + 12));  // bit for bit
  EXPECT_EQ(a1->GetReference(), a2->GetReference());                 // still shared
  EXPECT_EQ(a1->GetReference()->GetRepresentationFile(), "/data/bolt.vzm");
  EXPECT_FALSE(KROPrdIsAProductFromKROPart(a1));
  ASSERT_EQ(a2->GetChildCount(), 1);
  EXPECT_EQ(a2->GetChild(0)->GetReference()->GetPartDocument(), "/parts/Nut.KROPart");
  EXPECT_TRUE(KROPrdIsAProductFromKROPart(a2->GetChild(0)));
  // The two shapes are different objects in different documents, so their serialised bytes are
  // compared rather than their pointers.
  EXPECT_EQ(KROWriteVzmBytes(*a1->GetReference()->GetShape("Default")),
            KROWriteVzmBytes(*a->GetReference()->GetShape("Default")));
  ASSERT_NE(a2->FindChild("Nut"), nullptr);
  EXPECT_EQ(a2->FindChild("Nut")->GetReference()->GetPartNumber(), "Nut");
  // Saved again elsewhere: the same bytes.
  const std::string again = dir.File("Again.KROProduct");
  back->SetStorageName(KROUnicodeString(again.c_str()));
  ASSERT_EQ(back->Save(), S_OK);
  EXPECT_EQ(Bytes(again), saved);
  // Remove does not take the place of Release: the reference obtained from Open is still given
  // back on the next line.
  EXPECT_EQ(KRODocumentServices::Remove(opened), S_OK);
  opened->Release();
  (void)sub;
  document->Release();
}

// A saved document becomes dirty again with any change to its products, at
// any depth, or to the part numbers and shapes of their references; a
// refused change leaves it clean; the next save cleans it.
TEST(ProductDocumentFile, ChangesToItsProductsMarkItDirty) {
  kro_test_support::KROTestTempDir dir("prd-dirty");
  const std::string path = dir.File("Dirty.KROProduct");
  KROPrdDocument* document = KROPrdDocument::Create("Root", KROUnicodeString(path.c_str()));
  KROPrdProduct* root = document->GetRootProduct();
  KROPrdProduct* a = root->AddProduct(nullptr, "A", "A");
  KROPrdProduct* b = root->AddProduct(nullptr, "B", "B");
  KROPrdProduct* deep = a->AddProduct(nullptr, "Deep", "Deep");
  const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
  // All zeros, so the three axis images are null vectors and the placement cannot be inverted.
  const double singular[12] = {0};
  const double nan = std::nan("");
  // The axes are those of the identity and just the x translation is NaN, so a check of the axes
  // alone would let this placement through.
  const double notFinite[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, nan, 0, 0};
  // apply returns S_OK when the call behaved as the row expects, so a row for a refused change
  // turns the expected error into S_OK. marks is the dirty state wanted afterwards.
  struct Change {
    const char* what;
    std::function<HRESULT()> apply;
    bool marks;
  };
  // The rows build on each other and must keep their order: C is added before it is removed, Deep
  // is moved and renamed before it is removed, and the shape Box is set before it becomes the
  // default and is then removed. No row may use deep after its removal.
  const std::vector<Change> changes = {
      {"added under the root", [&] { return root->AddProduct(nullptr, "C") ? S_OK : E_FAIL; }, true},
      {"added deep", [&] { return deep->AddProduct(nullptr, "Leaf") ? S_OK : E_FAIL; }, true},
      {"moved", [&] { return b->SetPosition(moved); }, true},
      {"moved deep", [&] { return deep->SetPosition(moved); }, true},
      {"renamed deep", [&] { return deep->SetName("Deeper"); }, true},
      {"removed deep", [&] { return a->RemoveProduct(deep); }, true},
      {"removed", [&] { return root->RemoveProduct(root->FindChild("C")); }, true},
      {"renamed", [&] { return b->SetName("B2"); }, true},
      {"a shape set on a reference", [&] { return a->GetReference()->SetShape("Box", std::make_unique<KRO3DBagRep>()); }, true},
      {"a second shape set on the root's reference",
       [&] { return root->GetReference()->SetShape("FreeSpace", std::make_unique<KRO3DBagRep>()); }, true},
      {"the root's active shape changed", [&] { return root->GetReference()->SetActiveShape("FreeSpace"); }, true},
      {"a default shape changed", [&] { return a->GetReference()->SetDefaultShape("Box"); }, true},
      {"a shape removed", [&] { return a->GetReference()->RemoveShape("Box"); }, true},
      {"a part number changed", [&] { a->GetReference()->SetPartNumber("A-2"); return S_OK; }, true},
      {"a shape without a name",
       [&] { return a->GetReference()->SetShape("", std::make_unique<KRO3DBagRep>()) == E_INVALIDARG ? S_OK : E_FAIL; },
       false},
      {"a missing shape made active", [&] { return a->GetReference()->SetActiveShape("None") == E_FAIL ? S_OK : E_FAIL; }, false},
      {"renamed to a brother's name", [&] { return b->SetName("A") == E_FAIL ? S_OK : E_FAIL; }, false},
      {"renamed to an empty name", [&] { return b->SetName("") == E_INVALIDARG ? S_OK : E_FAIL; }, false},
      {"a singular position", [&] { return a->SetPosition(singular) == E_INVALIDARG ? S_OK : E_FAIL; }, false},
      {"a non-finite position", [&] { return a->SetPosition(notFinite) == E_INVALIDARG ? S_OK : E_FAIL; }, false},
      {"a second child of the same name", [&] { return root->AddProduct(nullptr, "A") ? E_FAIL : S_OK; }, false},
  };
  for (const Change& change : changes) {
    // Saving before each row brings the flag back to clean, so what is read after apply comes from
    // that row alone.
    ASSERT_EQ(document->Save(), S_OK) << change.what;
    ASSERT_FALSE(document->IsDirty()) << change.what;
    ASSERT_EQ(change.apply(), S_OK) << change.what;
    EXPECT_EQ(KROIPersistent_var(document)->IsDirty(), change.marks) << change.what;
  }
  // The two refused renames came after the successful one, so the name must still be B2.
  EXPECT_EQ(b->GetName(), "B2");
  // Read back, the document is clean until its products change.
  ASSERT_EQ(document->Save(), S_OK);
  ASSERT_EQ(document->Load(path.c_str()), S_OK);
  EXPECT_FALSE(document->IsDirty());
  ASSERT_NE(document->GetRootProduct()->FindChild("B2"), nullptr);
  // B2 is looked up afresh, since the earlier pointers date from before Load. It was saved at this
  // very position, so setting a placement equal to the present one also marks the document.
  EXPECT_EQ(document->GetRootProduct()->FindChild("B2")->SetPosition(moved), S_OK);
  EXPECT_TRUE(document->IsDirty());
  document->Release();
}

TEST(ProductDocumentFile, ForeignTruncatedOrUnwritableFilesFailCleanly) {
  kro_test_support::KROTestTempDir dir("prd-bad");
  KROPrdDocument* document = KROPrdDocument::Create("Assembly", KROUnicodeString(dir.File("A.KROProduct").c_str()));
  document->GetRootProduct()->AddProduct(nullptr, "Part", "Part");
  ASSERT_EQ(document->Save(), S_OK);
  // The bytes of a valid file, cut in half below to make the truncated one.
  const std::string good = Bytes(dir.File("A.KROProduct"));
  // A file that cannot be written: still dirty, the former file whole.
  document->SetDirty();
  // The test never makes the folder named missing, so the save has nowhere to write.
  document->SetStorageName(KROUnicodeString(dir.File("missing/B.KROProduct").c_str()));
  EXPECT_EQ(document->Save(), E_FAIL);
  EXPECT_TRUE(document->IsDirty());
  // Foreign, truncated and missing files: the document empty and clean.
  {
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before Load reads them.
    std::ofstream(dir.File("foreign.KROProduct"), std::ios::binary) << "not a product";
    std::ofstream(dir.File("short.KROProduct"), std::ios::binary) << good.substr(0, good.size() / 2);
    // A properly saved container, but not one of a product document, so it tests the check on
    // content rather than on form.
    KROIContainer_var other = KROAdopt(KROCreateSpecContainer("OtherContainer"));
    KROSaveSpecContainer(other, dir.File("other.KROProduct").c_str());
    KRORemoveSpecContainer(other);
  }
  for (const char* name : {"foreign.KROProduct", "short.KROProduct", "other.KROProduct", "none.KROProduct"}) {
    KROPrdDocument* d = KROPrdDocument::Create("Assembly", KROUnicodeString());
    // Gives the document a child and makes it dirty, so the zero count and clean flag below must
    // come from the failed Load and not from the starting state.
    d->GetRootProduct()->AddProduct(nullptr, "Kept", "Kept");
    EXPECT_EQ(d->Load(dir.File(name).c_str()), E_FAIL) << name;
    EXPECT_EQ(d->GetRootProduct()->GetChildCount(), 0) << name;
    EXPECT_FALSE(d->IsDirty()) << name;
    d->Release();
    KRODocument* opened = nullptr;
    // Open goes a step further than Load: on failure it hands out no document at all, so there is
    // nothing to release.
    EXPECT_EQ(KRODocumentServices::Open(dir.File(name).c_str(), opened), E_FAIL) << name;
    EXPECT_EQ(opened, nullptr);
  }
  document->Release();
}
