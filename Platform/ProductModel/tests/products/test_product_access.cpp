/*
 * Checks what a product tree shows to callers who reach it through interfaces instead of
 * KROPrdProduct itself: its representation file, its automation object, its session shapes and its
 * children by interface name. The tests build a small tree under a Root, ask a product for an
 * interface handle, act through the handle and then look at the product or its reference to see
 * the effect. Names belong to one instance, while part numbers, shapes and files live on the
 * reference and so show through each instance that shares it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROAutomation.h"
#include "KROPrdDocument.h"
#include "KROPrdInterfaces.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROTie.h"

namespace {

// Holds the reference from CreateRoot and drops it at scope end. Declared first in each test, it
// is destroyed last, after the handles on its products have let go.
struct Root {
  KROPrdProduct* p = KROPrdProduct::CreateRoot("Assembly");
  ~Root() { p->Release(); }
};

// The product behind an automation object.
KROBaseUnknown* Impl(KROBaseUnknown* object) { return object ? object->GetImpl(0) : nullptr; }

}  // namespace

TEST(ProductAccess, TheRepresentationDocumentIsTheReferencesFile) {
  Root root;
  KROPrdProduct* a = root.p->AddProduct(nullptr, "A", "Part");
  KROPrdProduct* b = root.p->AddProduct(a->GetReference(), "B");
  KROIPrsRep_var rep(static_cast<KROBaseUnknown*>(a));
  ASSERT_FALSE(rep.IsNull());
  // Having no file is an answer, not an error, hence S_FALSE; the same handle answers S_OK once
  // the reference has a path, without being asked for again.
  EXPECT_EQ(rep->IsARepresentation(), S_FALSE);
  EXPECT_EQ(rep->GetStorageName(), "");
  a->GetReference()->SetRepresentationFile("/models/part.vzm");
  EXPECT_EQ(rep->IsARepresentation(), S_OK);
  EXPECT_EQ(rep->GetStorageName(), "/models/part.vzm");
  // Another instance of the reference has the same document.
  EXPECT_EQ(KROIPrsRep_var(static_cast<KROBaseUnknown*>(b))->GetStorageName(), "/models/part.vzm");
  // A shape alone is no representation document.
  a->GetReference()->SetRepresentationFile("");
  a->GetReference()->SetShape("S", std::make_unique<KRO3DBagRep>());
  EXPECT_EQ(rep->IsARepresentation(), S_FALSE);
}

TEST(ProductAccess, ProductsAndReplaysGiveTheirAutomationObjects) {
  Root root;
  KROPrdProduct* sub = root.p->AddProduct(nullptr, "Sub", "SubAssembly");
  KROPrdProduct* leaf = sub->AddProduct(nullptr, "Leaf", "Bolt");
  ASSERT_TRUE(sub->AddProduct(leaf->GetReference(), "Leaf.2"));

  KROIBaseAccess_var access(static_cast<KROBaseUnknown*>(leaf));
  ASSERT_FALSE(access.IsNull());
  KROBaseUnknown* object = nullptr;
  ASSERT_EQ(access->GetAutomationObject(object), S_OK);
  // KROAdopt takes over the reference that GetAutomationObject handed out, so no Release follows.
  // It also lets the variable object be reused for the replay later on without losing this one.
  KROBaseUnknown_var held = KROAdopt(object);
  NOVRAProduct_var product(object);
  ASSERT_FALSE(product.IsNull());
  EXPECT_EQ(Impl(object), leaf);

  // Names, parents and children, as scripts see them.
  KROUnicodeString text;
  ASSERT_EQ(product->get_Name(text), S_OK);
  EXPECT_EQ(text.ConvertToUTF8(), "Leaf");
  EXPECT_EQ(product->put_Name(KROUnicodeString("Leaf.2")), E_FAIL);  // a brother's name
  EXPECT_EQ(product->put_Name(KROUnicodeString("")), E_INVALIDARG);
  EXPECT_EQ(leaf->GetName(), "Leaf");
  KROBaseUnknown* parent = nullptr;
  ASSERT_EQ(product->get_Parent(parent), S_OK);
  KROBaseUnknown_var heldParent = KROAdopt(parent);
  EXPECT_EQ(Impl(parent), sub);
  EXPECT_FALSE(NOVRAProduct_var(parent).IsNull());
  // Starts as a non-null pointer so that the null seen afterwards proves get_Parent wrote to it.
  KROBaseUnknown* none = leaf;  // emptied on failure
  EXPECT_EQ(NOVRAProduct_var(static_cast<KROBaseUnknown*>(root.p))->get_Parent(none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  NOVRAProduct_var subProduct(static_cast<KROBaseUnknown*>(sub));
  int32_t count = -1;
  ASSERT_EQ(subProduct->get_Count(count), S_OK);
  EXPECT_EQ(count, 2);
  KROBaseUnknown* item = nullptr;
  ASSERT_EQ(subProduct->GetItem(KROUnicodeString("Leaf.2"), item), S_OK);
  KROBaseUnknown_var heldItem = KROAdopt(item);
  EXPECT_EQ(Impl(item), sub->FindChild("Leaf.2"));
  // Overwrites item, which is harmless because heldItem already owns the object found before.
  EXPECT_EQ(subProduct->GetItem(KROUnicodeString("Nut"), item), E_FAIL);
  EXPECT_EQ(item, nullptr);

  // The part number is the reference's: shared by both instances.
  EXPECT_EQ(product->put_PartNumber(KROUnicodeString("")), E_INVALIDARG);
  ASSERT_EQ(product->get_PartNumber(text), S_OK);
  EXPECT_EQ(text.ConvertToUTF8(), "Bolt");
  KROIExecLogEnv::ClearJournal();
  // Recording starts after the refused empty part number and the read, so the journal holds the
  // one successful change.
  KROIExecLogEnv::SetLogOn(1);
  EXPECT_EQ(product->put_PartNumber(KROUnicodeString("Bolt M6")), S_OK);
  KROIExecLogEnv::SetLogOn(0);
  ASSERT_EQ(KROIExecLogEnv::GetJournal().size(), 1u);
  EXPECT_EQ(KROIExecLogEnv::GetJournal()[0], "NOVRAProduct#7");
  KROIExecLogEnv::ClearJournal();
  EXPECT_EQ(sub->FindChild("Leaf.2")->GetReference()->GetPartNumber(), "Bolt M6");

  // No application set: none answered.
  KROBaseUnknown* application = nullptr;
  EXPECT_EQ(product->get_Application(application), E_FAIL);

  // A replay is its own automation object.
  NOVRAReplay* replay = new NOVRAReplay;
  KROIBaseAccess_var replayAccess(static_cast<KROBaseUnknown*>(replay));
  ASSERT_FALSE(replayAccess.IsNull());
  // Here object is not adopted, so it is released by hand below, apart from the reference that new
  // gave to replay.
  ASSERT_EQ(replayAccess->GetAutomationObject(object), S_OK);
  EXPECT_EQ(Impl(object), replay);
  object->Release();
  replay->Release();
}

TEST(ProductAccess, AShapeRemembersTheDocumentItStandsForWhileItIsThere) {
  Root root;
  KROPrdProduct* a = root.p->AddProduct(nullptr, "A", "Part");
  KROIProductInSession_var session(static_cast<KROBaseUnknown*>(a));
  NOVRAReplay* standIn = new NOVRAReplay;  // any component stands for a document here
  ASSERT_EQ(session->AddShape(KROUnicodeString("R"), std::make_unique<KRO3DBagRep>(), standIn), S_OK);
  standIn->Release();  // the reference keeps it
  EXPECT_EQ(session->GetShapeLinkable(KROUnicodeString("R")), standIn);
  EXPECT_EQ(session->GetCurrentShape(), a->GetReference()->GetShape("R"));
  // Replaced without one, the link goes; so it does with the shape.
  ASSERT_EQ(session->AddShape(KROUnicodeString("R"), std::make_unique<KRO3DBagRep>()), S_OK);
  EXPECT_EQ(session->GetShapeLinkable(KROUnicodeString("R")), nullptr);
  NOVRAReplay* other = new NOVRAReplay;
  ASSERT_EQ(session->AddShape(KROUnicodeString("S"), std::make_unique<KRO3DBagRep>(), other), S_OK);
  // The test still holds other at this point, so the null link that follows comes from removing
  // the shape and not from the end of the linked object.
  ASSERT_EQ(session->RemoveShape(KROUnicodeString("S")), S_OK);
  EXPECT_EQ(session->GetShapeLinkable(KROUnicodeString("S")), nullptr);
  other->Release();
  // The current shape falls back on the default one.
  ASSERT_EQ(session->SetDefaultShape(KROUnicodeString("R")), S_OK);
  a->GetReference()->SetActiveShape("none");
  // S is already gone, so this takes away the last shape; with neither an active nor a default one
  // left, the current shape is null.
  ASSERT_EQ(session->RemoveShape(KROUnicodeString("R")), S_OK);
  EXPECT_EQ(session->GetCurrentShape(), nullptr);
}

TEST(ProductAccess, ChildrenByInterfaceNameAtAllLevels) {
  Root root;
  KROPrdProduct* sub = root.p->AddProduct(nullptr, "Sub", "SubAssembly");
  KROPrdProduct* leaf = sub->AddProduct(nullptr, "Leaf", "Bolt");
  KROPrdProduct* other = root.p->AddProduct(nullptr, "Other", "Nut");
  KROIProduct_var product(static_cast<KROBaseUnknown*>(root.p));
  ASSERT_FALSE(product.IsNull());
  // The caller owns the list, so it is deleted here. Its indices run from 1 to Size. The raw
  // pointers returned stay valid because the tree under root still holds the products.
  auto Names = [](KROListValKROBaseUnknown_var* list) {
    std::vector<KROBaseUnknown*> out;
    for (int i = 1; i <= list->Size(); ++i) out.push_back((*list)[i].get());
    delete list;
    return out;
  };
  // The order is depth first, each product before its children: Sub, then its Leaf, then Other.
  // The product asked is not in its own list.
  EXPECT_EQ(Names(product->GetAllChildren("KROIProduct")), (std::vector<KROBaseUnknown*>{sub, leaf, other}));
  EXPECT_EQ(Names(product->GetAllChildren("KROIMovable")), (std::vector<KROBaseUnknown*>{sub, leaf, other}));
  EXPECT_EQ(Names(KROIProduct_var(static_cast<KROBaseUnknown*>(sub))->GetAllChildren("KROIProduct")),
            (std::vector<KROBaseUnknown*>{leaf}));
  // An unknown, empty or null interface name gives an empty list, not a null pointer, which Names
  // relies on when it reads the size.
  EXPECT_TRUE(Names(product->GetAllChildren("KROINoSuchInterface")).empty());
  EXPECT_TRUE(Names(product->GetAllChildren("")).empty());
  EXPECT_TRUE(Names(product->GetAllChildren(nullptr)).empty());
}
