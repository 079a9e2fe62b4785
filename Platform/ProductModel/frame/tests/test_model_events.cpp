#include <gtest/gtest.h>

#include "KROApplicationFrame.h"
#include "KROManipulator.h"
#include "KROMeshFixtures.h"
#include "KROPathElement.h"
#include "KROPrdInterfaces.h"
#include "KROPrdProduct.h"

namespace {
template <class T>
struct Ref {  // releases the creation reference
  explicit Ref(T* p) : p(p) {}
  ~Ref() { p->Release(); }
  T* p;
};

KROPathElement* PathOf(std::initializer_list<KROBaseUnknown*> objects) {
  auto* path = new KROPathElement;
  for (KROBaseUnknown* o : objects) path->AddChildElement(o);
  return path;
}
}  // namespace

// A product's events put a selector on what the products below it show
// (a selector asking for KROI3DGeoVisu): picks of a product reach it, and
// the same channel takes it off again.
TEST(ProductEvents, ASelectorPutOnTheRootTakesPicksOfWhatProductsShow) {
  Ref<KROPrdProduct> root(KROPrdProduct::CreateRoot("Assembly"));
  KROPrdProduct* part = root.p->AddProduct(nullptr, "Part", "Part");
  ASSERT_EQ(part->GetReference()->SetShape("Unit", kro_test_support::BoxBag(0, 0, 0, 1, 1, 1)), S_OK);

  KROIModelEvents_var events(static_cast<KROBaseUnknown*>(root.p));
  ASSERT_FALSE(events.IsNull());
  // One channel per product, whichever component asks.
  KROIProductInSession_var inSession(static_cast<KROBaseUnknown*>(root.p));
  EXPECT_TRUE(KROIModelEvents_var(inSession->GetImpl(0)) == events);
  EXPECT_FALSE(KROIModelEvents_var(static_cast<KROBaseUnknown*>(part)) == events);

  Ref<KROCommand> father(new KROCommand(nullptr, "Father"));
  auto* selector = new KROSelector("selector", father.p);
  Ref<KROPathElement> rootPath(PathOf({root.p}));
  Ref<KROPathElement> partPath(PathOf({root.p, part}));
  Ref<KROAddManipulatorOnPath> add(new KROAddManipulatorOnPath(selector, rootPath.p, {"KROI3DGeoVisu"}));
  events->Dispatch(add.p);

  KROPickPath onPart;
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, onPart), nullptr);  // no object
  onPart.SetObjectPath(partPath.p);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, onPart), selector);

  Ref<KRORemoveManipulatorOnPath> remove(new KRORemoveManipulatorOnPath(selector, rootPath.p));
  events->Dispatch(remove.p);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, onPart), nullptr);
  selector->Destroy();
}
