// Products and replays as navigation objects, and the search of a
// navigation tree for objects of a class.
#include "KROPrdNavigation.h"

#include <memory>
#include <set>
#include <vector>

#include "KROApplicationFrame.h"
#include "KRONavigation.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROTie.h"

namespace {

// Product() casts `_impl` unchecked, which holds because this tie is registered below for the late
// type "KROPrdProduct" and no other.
class TIEKROINavigateObjectKROPrdProduct : public KROTieBase<KROINavigateObject> {
 public:
  explicit TIEKROINavigateObjectKROPrdProduct(KROBaseUnknown* o) : KROTieBase<KROINavigateObject>(o) {}
  KROListValKROUnicodeString* GetIdentificators() override {
    auto* ids = new KROListValKROUnicodeString;
    ids->Append(KROUnicodeString(Product()->GetName()));
    ids->Append(KROUnicodeString(Product()->GetReference()->GetPartNumber()));
    return ids;
  }
  KROListValKROBaseUnknown_var* GetChildren() override {
    auto* children = new KROListValKROBaseUnknown_var;
    for (int i = 0; i < Product()->GetChildCount(); ++i)
      children->Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(Product()->GetChild(i))));
    // A product with a father skips the document, so replays appear at the top and not again under
    // each sub-assembly. A root that no document holds gets null here and lists its child products
    // alone.
    if (!Product()->GetFather())
      if (KROPrdDocument* document = KROPrdFindDocument(Product()->GetDocument()))
        for (NOVRAReplay* replay : document->GetReplays())
          children->Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(replay)));
    return children;
  }

 private:
  KROPrdProduct* Product() const { return static_cast<KROPrdProduct*>(_impl); }
};

class TIEKROINavigateObjectNOVRAReplay : public KROTieBase<KROINavigateObject> {
 public:
  explicit TIEKROINavigateObjectNOVRAReplay(KROBaseUnknown* o) : KROTieBase<KROINavigateObject>(o) {}
  KROListValKROUnicodeString* GetIdentificators() override {
    auto* ids = new KROListValKROUnicodeString;
    ids->Append(KROUnicodeString(static_cast<NOVRAReplay*>(_impl)->GetAlias()));
    return ids;
  }
  KROListValKROBaseUnknown_var* GetChildren() override { return new KROListValKROBaseUnknown_var; }
};

// Depth first from `object`, `above` holding the objects from the start
// down to it.
int LookFor(KROBaseUnknown* object, const char* className, std::vector<KROBaseUnknown*>& above,
            std::set<KROBaseUnknown*>& seen, KROSO* found) {
  // The walk records implementations, so an object reached through different interfaces still
  // counts as one.
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  // `seen` lasts for the whole walk while `above` follows the current branch, so an object shared
  // by two branches gets a path through the first one only. Returning before the push keeps
  // `above` balanced.
  if (!impl || !seen.insert(impl).second) return 0;
  above.push_back(impl);
  int count = 0;
  // Matching comes before the descent, so a parent precedes its children in `found`, and a match
  // does not stop the search below it.
  if (impl->IsAKindOf(className)) {
    KROPathElement* path = new KROPathElement;
    for (KROBaseUnknown* o : above) path->AddChildElement(o);
    found->AddElement(path);
    // Gives up the creation reference; the path lives on through `found`.
    path->Release();
    ++count;
  }
  // An object that does not answer the interface may still have matched; it just ends its branch.
  KROINavigateObject_var navigate(impl);
  if (!navigate.IsNull()) {
    const std::unique_ptr<KROListValKROBaseUnknown_var> children(navigate->GetChildren());
    for (int i = 1; children && i <= children->Size(); ++i)
      count += LookFor((*children)[i].get(), className, above, seen, found);
  }
  // Restores the branch for the next sibling: for sub with children a and b, `above` goes {sub},
  // {sub, a}, {sub}, {sub, b}.
  above.pop_back();
  return count;
}

}  // namespace

int KROVMKLookFor(KROINavigateObject* from, const char* className, KROSO* found) {
  if (!from || !className || !*className || !found) return 0;
  std::vector<KROBaseUnknown*> above;
  std::set<KROBaseUnknown*> seen;
  return LookFor(from, className, above, seen, found);
}

KRO_PRODUCTFRAME_EXPORT KROBaseUnknown* CreateTIEKROINavigateObjectKROPrdProduct(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROINavigateObjectKROPrdProduct>(o);
}
// Without this entry a product would not answer the interface, and a walk would end at the first
// product it met.
static KROFillLateTypeDictionary kro_product_navigation("KROPrdProduct", KROINavigateObject::MetaObject(),
                                                        &CreateTIEKROINavigateObjectKROPrdProduct);
KRO_PRODUCTFRAME_EXPORT KROBaseUnknown* CreateTIEKROINavigateObjectNOVRAReplay(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROINavigateObjectNOVRAReplay>(o);
}
static KROFillLateTypeDictionary kro_replay_navigation("NOVRAReplay", KROINavigateObject::MetaObject(),
                                                       &CreateTIEKROINavigateObjectNOVRAReplay);
