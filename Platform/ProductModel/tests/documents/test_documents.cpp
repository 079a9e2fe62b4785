#include <gtest/gtest.h>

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

class TestCounterExt : public KROExtension {
  KRO_DECLARE_CLASS(TestCounterExt)
 public:
  static KROBaseUnknown* CreateItself() { return new TestCounterExt; }
  int Next() { return ++_n; }

 private:
  int _n = 0;
};

class TIETestCounter : public KROExtTie<KROITestCounter, TestCounterExt> {
 public:
  explicit TIETestCounter(KROBaseUnknown* o) : KROExtTie<KROITestCounter, TestCounterExt>(o) {}
  int Next() override { return _ext->Next(); }
};

KROBaseUnknown* CreateTIETestCounter(KROBaseUnknown* o) { return KROMakeTie<TIETestCounter>(o); }

}  // namespace

KRO_IMPLEMENT_INTERFACE(KROITestCounter, KROBaseUnknown, "ProductModelTests")
KRO_IMPLEMENT_CLASS_KIND(TestCounterExt, KROExtension, KROMetaKindExtension, "NOVRAWorkbenchImpl", "ProductModelTests")
static KROFillLateTypeDictionary kro_test_counter("NOVRAWorkbenchImpl", KROITestCounter::MetaObject(),
                                                  &CreateTIETestCounter);

TEST(ProductDocument, MadeByKindWithItsRootProduct) {
  KRODocument* made = KRODocument::Create("KROProduct", KROUnicodeString("Made.prd"));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsAKindOf(KROPrdDocument::MetaObject()));
  KROPrdDocument* document = static_cast<KROPrdDocument*>(made);
  EXPECT_EQ(document->StorageName().ConvertToUTF8(), "Made.prd");
  ASSERT_NE(document->GetRootProduct(), nullptr);
  EXPECT_FALSE(NOVRADocument_var(made).IsNull());
  made->Release();
}

TEST(ProductDocument, ScriptsReachTheRootAndOneWorkbenchObjectPerNameWithItsExtensions) {
  KROPrdDocument* document = KROPrdDocument::Create("Assembly", KROUnicodeString("Assembly.prd"));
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
  root->Release();

  KROBaseUnknown *first = nullptr, *again = nullptr, *other = nullptr, *none = nullptr;
  ASSERT_EQ(script->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), first), S_OK);
  ASSERT_EQ(script->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), again), S_OK);
  ASSERT_EQ(script->GetWorkbench(KROUnicodeString("Other"), other), S_OK);
  EXPECT_EQ(script->GetWorkbench(KROUnicodeString(""), none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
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
  static_cast<KROBaseUnknown*>(byName)->Release();

  // Each workbench object keeps its own extension data.
  KROHandle<KROITestCounter> a(first), b(again), c(other);
  ASSERT_FALSE(a.IsNull());
  EXPECT_EQ(a->Next(), 1);
  EXPECT_EQ(b->Next(), 2);
  EXPECT_EQ(c->Next(), 1);
  EXPECT_EQ(KROPrdFindDocument(a), document);

  // A script holding a workbench object past its document's end finds no
  // document through it.
  script.Reset();
  document->Release();
  EXPECT_EQ(KROPrdFindDocument(first), nullptr);
  EXPECT_EQ(VMKGiveDocRootProduct(first), nullptr);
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
  KROIExecLogEnv::ClearJournal();
  KROIExecLogEnv::SetLogOn(1);
  {
    NOVRADocument_var script(document);
    KROBaseUnknown* workbench = nullptr;
    ASSERT_EQ(script->GetWorkbench(KROUnicodeString("W"), workbench), S_OK);
    workbench->Release();
  }
  KROIExecLogEnv::SetLogOn(0);
  ASSERT_EQ(KROIExecLogEnv::GetJournal().size(), 1u);
  EXPECT_EQ(KROIExecLogEnv::GetJournal()[0], "NOVRADocument#3");
  KROIExecLogEnv::ClearJournal();
  document->Release();
}
