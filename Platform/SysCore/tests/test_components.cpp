#include <gtest/gtest.h>

#include "KROBaseUnknown.h"
#include "KRODictionary.h"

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
  explicit TestSquareColorAdapter(KROBaseUnknown* impl) : _impl(impl) { _impl->AddRef(); }
  ~TestSquareColorAdapter() override { _impl->Release(); }
  int Color() override { return 3; }
  KROBaseUnknown* GetImpl(int) override { return _impl; }

 private:
  KROBaseUnknown* _impl;
};
KRO_IMPLEMENT_CLASS(TestSquareColorAdapter, KROITestColor, "Tests")
KROBaseUnknown* CreateTIEKROITestColorTestSquare(KROBaseUnknown* impl) { return new TestSquareColorAdapter(impl); }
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
    EXPECT_EQ(s->GetRefCount(), 2u);
    KROITestColor_var color(s);  // through the registered adapter
    ASSERT_FALSE(color.IsNull());
    EXPECT_EQ(color->Color(), 3);
    EXPECT_EQ(color->GetImpl(0), s);
    KROBaseUnknown_var a(s), b(color);
    EXPECT_TRUE(a == b);  // component identity through the adapter
    void* out = nullptr;
    EXPECT_EQ(s->QueryInterface("KROITestColor", &out), S_OK);
    static_cast<KROBaseUnknown*>(out)->Release();
    EXPECT_EQ(s->QueryInterface("KRONoSuchInterface", &out), E_NOINTERFACE);
  }
  EXPECT_EQ(s->GetRefCount(), 1u);
  s->Release();
}

}  // namespace
