/*
 * Exercises the automation layer from its caller's side: values and object pointers packed into
 * variants and taken out again, the journal of outer calls, and the name, parent and application
 * of objects. The checks look at return codes, at outputs after a refusal and at which calls hand
 * over a reference to release. The journal and the application object are shared by the whole
 * process, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include "KROAutomation.h"

namespace {

class Item : public KROBaseUnknown {
 public:
  Item() = default;
};

TEST(AutomationValues, ArraysOfObjectsAndDoubles) {
  Item *a = new Item, *b = new Item;
  KROBaseUnknown* objects[] = {a, b};
  KROVariant array;
  ASSERT_EQ(BuildSafeArrayVariant(objects, 2, array), 0);
  EXPECT_EQ(GetVariantArraySize(array), 2);
  int count = 0;
  ASSERT_EQ(ConvertSafeArrayVariant(array, nullptr, count), 0);  // first call: the count
  ASSERT_EQ(count, 2);
  KROBaseUnknown* back[2] = {nullptr, nullptr};
  ASSERT_EQ(ConvertSafeArrayVariant(array, back, count), 0);
  EXPECT_EQ(back[0], a);
  EXPECT_EQ(back[1], b);
  // The conversion hands out one reference for each element, apart from the two the test holds on
  // a and b until the end.
  for (KROBaseUnknown* o : back) o->Release();

  const double values[] = {1.5, -2.0, 1e-300};
  KROVariant doubles;
  ASSERT_EQ(BuildSafeArrayVariant(values, 3, doubles), 0);
  KROVariant each[3];
  ASSERT_EQ(ConvertToVariantArray(doubles, each, 3), 0);
  for (int i = 0; i < 3; ++i) {
    double d = 0;
    ASSERT_EQ(BuildAnyFromVariant(each[i], d), 0);
    // Compared exactly: 1e-300 is too small for a float, so a detour through single precision
    // would give 0.
    EXPECT_EQ(d, values[i]);
  }
  // Wrong kinds are refused and leave the output alone.
  double untouched = 7;
  EXPECT_EQ(BuildAnyFromVariant(KROVariant(KROUnicodeString("x")), untouched), E_INVALIDARG);
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(ConvertSafeArrayVariant(doubles, nullptr, count), E_INVALIDARG);
  EXPECT_EQ(GetVariantArraySize(KROVariant(3.0)), 0);
  // The cast picks the overload for doubles, since a bare nullptr would also fit the one for
  // objects.
  EXPECT_EQ(BuildSafeArrayVariant(static_cast<const double*>(nullptr), 2, doubles), E_INVALIDARG);
  a->Release();
  b->Release();
}

TEST(ExecutionLog, RecordsOuterCallsWhileOnAndNotForbidden) {
  KROIExecLogEnv::ClearJournal();
  KROIExecLogEnv::SetLogOn(1);
  // An entry is the name, '#' and the last argument, here NOVRAThing#1. Call 4 falls inside call
  // 1, call 2 comes while logging is forbidden and call 5 after it is switched off, so 1 and 3
  // remain.
  ExitBeforeCall(nullptr, "NOVRAThing", 1);
  ExitBeforeCall(nullptr, "NOVRAThing", 4);  // nested: not recorded again
  ExitAfterCall(nullptr, "NOVRAThing", 4);
  ExitAfterCall(nullptr, "NOVRAThing", 1);
  KROIExecLogEnv::LogForbidden();
  EXPECT_EQ(KROIExecLogEnv::IsLogActive(), 0);
  ExitBeforeCall(nullptr, "NOVRAThing", 2);
  ExitAfterCall(nullptr, "NOVRAThing", 2);
  KROIExecLogEnv::LogAuthorized();
  EXPECT_EQ(KROIExecLogEnv::IsLogActive(), 1);
  ExitBeforeCall(nullptr, "NOVRAThing", 3);
  ExitAfterCall(nullptr, "NOVRAThing", 3);
  KROIExecLogEnv::SetLogOn(0);
  ExitBeforeCall(nullptr, "NOVRAThing", 5);
  ExitAfterCall(nullptr, "NOVRAThing", 5);
  const std::vector<std::string> expected = {"NOVRAThing#1", "NOVRAThing#3"};
  EXPECT_EQ(KROIExecLogEnv::GetJournal(), expected);
  KROIExecLogEnv::ClearJournal();
}

TEST(AutomationObjects, NameParentApplicationAndCollections) {
  KROBaseObject* o = new KROBaseObject;
  KROBaseUnknown* got = nullptr;
  EXPECT_EQ(o->get_Parent(got), E_FAIL);
  Item* parent = new Item;
  o->SetParent(parent);
  ASSERT_EQ(o->get_Parent(got), 0);
  EXPECT_EQ(got, parent);
  got->Release();
  o->put_Name("Offsets");
  KROUnicodeString name;
  o->get_Name(name);
  EXPECT_EQ(name, "Offsets");
  KROBaseObject::SetApplication(parent);
  ASSERT_EQ(o->get_Application(got), 0);
  EXPECT_EQ(got, parent);
  got->Release();
  // The application is static and would outlast parent, which is released below.
  KROBaseObject::SetApplication(nullptr);
  EXPECT_EQ(o->GetItem("x", got), E_FAIL);
  KROBaseCollection* c = new KROBaseCollection;
  // Starts at -1 so that the 0 below shows get_Count wrote it.
  int32_t n = -1;
  EXPECT_EQ(c->get_Count(n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(c->IsAKindOf("KROBaseObject"));
  c->Release();
  o->Release();
  parent->Release();
}

}  // namespace
