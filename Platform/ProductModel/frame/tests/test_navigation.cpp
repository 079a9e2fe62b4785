/*
 * Checks what products and replays answer as navigation objects, and which paths KROVMKLookFor
 * collects from a tree of them. The helpers turn the lists and path sets into plain vectors, so
 * that order and identity are compared in one expectation. One test builds a document with nested
 * products and two replays and searches it from several starting points; the other feeds the
 * search an object that is its own child, to show that it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROApplicationFrame.h"
#include "KRONavigation.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdNavigation.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"

namespace {

// An object that does not answer the interface gives an empty vector, the same as one without
// identifiers.
std::vector<std::string> Ids(KROBaseUnknown* object) {
  KROINavigateObject_var navigate(object);
  std::vector<std::string> out;
  if (navigate.IsNull()) return out;
  const std::unique_ptr<KROListValKROUnicodeString> ids(navigate->GetIdentificators());
  for (int i = 1; i <= ids->Size(); ++i) out.push_back((*ids)[i].ConvertToUTF8());
  return out;
}

// The object must answer the interface, as nothing is checked here. The pointers returned are
// borrowed: the list is deleted on return, so the document or the test has to keep the objects
// alive.
std::vector<KROBaseUnknown*> Children(KROBaseUnknown* object) {
  KROINavigateObject_var navigate(object);
  const std::unique_ptr<KROListValKROBaseUnknown_var> children(navigate->GetChildren());
  std::vector<KROBaseUnknown*> out;
  for (int i = 1; i <= children->Size(); ++i) out.push_back((*children)[i].get());
  return out;
}

// The objects of each path found, from the top.
std::vector<std::vector<KROBaseUnknown*>> Paths(const KROSO& set) {
  std::vector<std::vector<KROBaseUnknown*>> out;
  for (int i = 1; i <= set.GetSize(); ++i) {
    const KROPathElement* path = set.GetElement(i);
    std::vector<KROBaseUnknown*> objects;
    for (int k = 1; k <= path->GetSize(); ++k) objects.push_back((*path)[k]);
    out.push_back(objects);
  }
  return out;
}

// A navigation object whose only child is itself.
class KROTestLoop : public KROINavigateObject {
  KRO_DECLARE_CLASS(KROTestLoop)
 public:
  KROListValKROUnicodeString* GetIdentificators() override { return new KROListValKROUnicodeString; }
  KROListValKROBaseUnknown_var* GetChildren() override {
    auto* children = new KROListValKROBaseUnknown_var;
    children->Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(this)));
    return children;
  }
};

}  // namespace

KRO_IMPLEMENT_CLASS(KROTestLoop, KROINavigateObject, "ProductNavigationTests")

TEST(ProductNavigation, ProductsListTheirChildrenAndTheRootItsDocumentsReplays) {
  KROPrdDocument* document = KROPrdDocument::Create("Assembly", KROUnicodeString());
  KROPrdProduct* root = document->GetRootProduct();
  KROPrdProduct* sub = root->AddProduct(nullptr, "Sub", "SubAssembly");
  KROPrdProduct* leaf = sub->AddProduct(nullptr, "Leaf", "Bolt");
  // Shares the reference of `leaf` but is an object of its own, so the search gives it a separate
  // path.
  KROPrdProduct* again = sub->AddProduct(leaf->GetReference(), "Leaf.2");
  NOVRAReplay* first = new NOVRAReplay;
  NOVRAReplay* second = new NOVRAReplay;
  // `first` stays unnamed, so adding it as the document's first replay names it "Replay.1".
  second->SetAlias("Docking");
  document->AddReplay(first);
  document->AddReplay(second);

  EXPECT_EQ(Ids(leaf), (std::vector<std::string>{"Leaf", "Bolt"}));
  EXPECT_EQ(Ids(first), (std::vector<std::string>{"Replay.1"}));
  EXPECT_EQ(Children(root), (std::vector<KROBaseUnknown*>{sub, first, second}));
  EXPECT_EQ(Children(sub), (std::vector<KROBaseUnknown*>{leaf, again}));  // no replays below the root
  EXPECT_TRUE(Children(first).empty());

  // The replays, found from the root: a path root -> replay each.
  KROINavigateObject_var fromRoot(static_cast<KROBaseUnknown*>(root));
  KROSO replays;
  EXPECT_EQ(KROVMKLookFor(fromRoot.get(), "NOVRAReplay", &replays), 2);
  EXPECT_EQ(Paths(replays), (std::vector<std::vector<KROBaseUnknown*>>{{root, first}, {root, second}}));
  // Products, from the sub-assembly: itself first, then depth first.
  KROSO products;
  // The temporary handler lives until the end of the full expression, so the pointer from get()
  // stays valid during the search.
  EXPECT_EQ(KROVMKLookFor(KROINavigateObject_var(static_cast<KROBaseUnknown*>(sub)).get(), "KROPrdProduct", &products), 3);
  EXPECT_EQ(Paths(products), (std::vector<std::vector<KROBaseUnknown*>>{{sub}, {sub, leaf}, {sub, again}}));
  // Nothing found or bad arguments: the set unchanged.
  EXPECT_EQ(KROVMKLookFor(fromRoot.get(), "KROPrdDocument", &replays), 0);
  EXPECT_EQ(KROVMKLookFor(fromRoot.get(), "", &replays), 0);
  EXPECT_EQ(KROVMKLookFor(fromRoot.get(), nullptr, &replays), 0);
  EXPECT_EQ(KROVMKLookFor(nullptr, "NOVRAReplay", &replays), 0);
  EXPECT_EQ(KROVMKLookFor(fromRoot.get(), "NOVRAReplay", nullptr), 0);
  // Still the two paths of the first search, since the same set was handed to the calls that
  // answered 0.
  EXPECT_EQ(replays.GetSize(), 2);

  // A root no document holds has no replays.
  KROPrdProduct* loose = KROPrdProduct::CreateRoot("Loose");
  KROSO none;
  EXPECT_EQ(KROVMKLookFor(KROINavigateObject_var(static_cast<KROBaseUnknown*>(loose)).get(), "NOVRAReplay", &none), 0);
  // CreateRoot gave the test a reference to release, unlike `root`, which is borrowed from its
  // document.
  loose->Release();
  first->Release();
  second->Release();
  document->Release();
}

TEST(ProductNavigation, ATreeLeadingBackToAnObjectEndsThere) {
  KROTestLoop* loop = new KROTestLoop;
  KROSO found;
  // The first visit records the loop and counts 1; its child is the same object, already in
  // `seen`, and adds 0. Without that check the recursion would not end.
  EXPECT_EQ(KROVMKLookFor(loop, "KROTestLoop", &found), 1);
  ASSERT_EQ(found.GetSize(), 1);
  EXPECT_EQ(found.GetElement(1)->GetLeaf(), loop);
  // The path in the set still leads to the loop, so the set is emptied while the loop is alive.
  found.Empty();
  loop->Release();
}
