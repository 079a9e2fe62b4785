/*
 * Builds a small family of test components and checks how metaobjects, handles, adapters and ties
 * answer interface queries. The square implements its shape interface itself, while its color
 * interface comes from a separate adapter object, found through a dictionary entry registered at
 * static initialization. A tie built on the library's template then shows the same idea without a
 * dictionary entry. Reference counts run through the checks, since a successful query hands out a
 * reference that must be given back before the counts are compared.
 */
#include <gtest/gtest.h>

#include "KROBaseUnknown.h"
#include "KRODictionary.h"
#include "KROTieBase.h"

namespace {

class KROITestShape : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROITestShape)
 public:
  virtual int Sides() = 0;
};
KRO_IMPLEMENT_INTERFACE(KROITestShape, KROBaseUnknown, "Tests")
KRO_DECLARE_HANDLER(KROITestShape);

class KROITestColor : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROITestColor)
 public:
  virtual int Color() = 0;
};
KRO_IMPLEMENT_INTERFACE(KROITestColor, KROBaseUnknown, "Tests")
KRO_DECLARE_HANDLER(KROITestColor);

class TestSquare : public KROITestShape {
  KRO_DECLARE_CLASS(TestSquare)
 public:
  int Sides() override { return 4; }
};
KRO_IMPLEMENT_CLASS(TestSquare, KROITestShape, "Tests")

// Adapter serving the color interface for a square.
class TestSquareColorAdapter : public KROITestColor {
  KRO_DECLARE_CLASS(TestSquareColorAdapter)
 public:
  // The adapter holds one reference on its implementation from here to its destructor, so a client
  // that keeps only the color pointer still keeps the square alive.
  explicit TestSquareColorAdapter(KROBaseUnknown* impl) : _impl(impl) { _impl->AddRef(); }
  ~TestSquareColorAdapter() override { _impl->Release(); }
  int Color() override { return 3; }
  // Returns the pointer without adding a reference, so a caller must not release it.
  KROBaseUnknown* GetImpl(int) override { return _impl; }

 private:
  KROBaseUnknown* _impl;
};
KRO_IMPLEMENT_CLASS(TestSquareColorAdapter, KROITestColor, "Tests")
KROBaseUnknown* CreateTIEKROITestColorTestSquare(KROBaseUnknown* impl) { return new TestSquareColorAdapter(impl); }
// Constructed during static initialization, so the pair is registered before a test body runs.
// TestSquare derives only from the shape interface and could not answer a color query by itself.
KROFillDictionary kroFillSquareColor("TestSquare", "KROITestColor", CreateTIEKROITestColorTestSquare);

TEST(Components, MetaobjectsAnswerAlongTheChain) {
  TestSquare* s = new TestSquare;
  EXPECT_STREQ(s->IsA(), "TestSquare");
  EXPECT_TRUE(s->IsAKindOf("KROITestShape"));
  EXPECT_TRUE(s->IsAKindOf("KROBaseUnknown"));
  EXPECT_FALSE(s->IsAKindOf("KROITestColor"));
  EXPECT_EQ(KROMetaClass::Find("TestSquare"), TestSquare::MetaObject());
  EXPECT_EQ(fct_RetrieveMetaObject("TestSquare", 1, nullptr, nullptr, nullptr), TestSquare::MetaObject());
  s->Release();
}

TEST(Components, HandlesQueryAndReleaseInterfaces) {
  TestSquare* s = new TestSquare;
  {
    KROITestShape_var shape(s);
    ASSERT_FALSE(shape.IsNull());
    EXPECT_EQ(shape->Sides(), 4);
    // One reference comes from new and the other from the shape handle.
    EXPECT_EQ(s->GetRefCount(), 2u);
    KROITestColor_var color(s);  // through the registered adapter
    ASSERT_FALSE(color.IsNull());
    EXPECT_EQ(color->Color(), 3);
    EXPECT_EQ(color->GetImpl(0), s);
    // One handle starts from the square and the other from its adapter, two distinct objects, so
    // equality cannot come from comparing the starting addresses.
    KROBaseUnknown_var a(s), b(color);
    EXPECT_TRUE(a == b);  // component identity through the adapter
    void* out = nullptr;
    EXPECT_EQ(s->QueryInterface("KROITestColor", &out), S_OK);
    // The raw query handed out a reference that no handle owns. Left unreleased, it would keep the
    // adapter and through it the square, and the count of one after this block would fail.
    static_cast<KROBaseUnknown*>(out)->Release();
    EXPECT_EQ(s->QueryInterface("KRONoSuchInterface", &out), E_NOINTERFACE);
  }
  EXPECT_EQ(s->GetRefCount(), 1u);
  s->Release();
}

// The tie template: its interface and the interfaces that one derives from
// answer the tie; every other query goes to the implementation; the
// implementation and the object it stands for live as long as the tie.
class KROITestShade : public KROITestColor {
  KRO_DECLARE_INTERFACE(KROITestShade)
 public:
  virtual int Shade() = 0;
};
KRO_IMPLEMENT_INTERFACE(KROITestShade, KROITestColor, "Tests")

class TestShadeTie : public KROTieBase<KROITestShade> {
 public:
  explicit TestShadeTie(KROBaseUnknown* impl) : KROTieBase<KROITestShade>(impl) {}
  int Color() override { return 5; }
  int Shade() override { return 7; }
};

// An implementation standing for another object, as an extension does.
class TestFacet : public KROBaseUnknown {
 public:
  // The owner is stored without a reference, so whoever creates a facet must keep the owner alive
  // longer; the test releases the facet before the square.
  explicit TestFacet(KROBaseUnknown* owner) : _owner(owner) {}
  KROBaseUnknown* GetImpl(int) override { return _owner; }

 private:
  KROBaseUnknown* _owner;
};

TEST(Components, TiesAnswerTheirInterfacesAndForwardTheRest) {
  TestSquare* square = new TestSquare;
  TestFacet* facet = new TestFacet(square);
  // The first pass ties the square directly, the second ties a facet that stands for it.
  for (KROBaseUnknown* impl : {static_cast<KROBaseUnknown*>(square), static_cast<KROBaseUnknown*>(facet)}) {
    // The later checks are relative to these counts. In the first pass both belong to the same
    // object, so the tie may add one reference there and not two; in the second it adds one to the
    // facet and one to the square.
    const unsigned long squareRefs = square->GetRefCount(), implRefs = impl->GetRefCount();
    TestShadeTie* tie = new TestShadeTie(impl);
    EXPECT_EQ(impl->GetRefCount(), implRefs + 1);
    EXPECT_EQ(square->GetRefCount(), squareRefs + 1) << "the object the implementation stands for is kept too";
    EXPECT_EQ(tie->GetImpl(0), square);
    // The tie has no class macro of its own and reports the metaobject of the interface it serves.
    EXPECT_EQ(tie->GetMetaObject(), KROITestShade::MetaObject());
    const struct {
      const KROGUID& iid;
      KROBaseUnknown* answer;
    } queries[] = {{KROITestShade::ClassId(), tie}, {KROITestColor::ClassId(), tie}};
    for (const auto& q : queries) {
      void* out = nullptr;
      ASSERT_EQ(tie->QueryInterface(q.iid, &out), S_OK);
      EXPECT_EQ(out, q.answer);
      static_cast<KROBaseUnknown*>(out)->Release();
    }
    void* out = nullptr;
    if (impl == square) {
      ASSERT_EQ(tie->QueryInterface(KROITestShape::ClassId(), &out), S_OK) << "forwarded to the implementation";
      EXPECT_EQ(out, square);
      static_cast<KROBaseUnknown*>(out)->Release();
    } else {
      // The facet derives from KROBaseUnknown alone. Naming the square in GetImpl does not make it
      // answer the square's interfaces, so the forwarded query finds nothing.
      EXPECT_EQ(tie->QueryInterface(KROITestShape::ClassId(), &out), E_NOINTERFACE);
    }
    tie->Release();
    EXPECT_EQ(impl->GetRefCount(), implRefs);
    EXPECT_EQ(square->GetRefCount(), squareRefs);
  }
  facet->Release();
  square->Release();
}

}  // namespace
