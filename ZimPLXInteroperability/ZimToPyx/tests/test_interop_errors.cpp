// The interoperability errors: message tables, class kinds, raising and
// catching, copies, the routine parameters of the older-geometry error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KROInteropErrors.h"

namespace {

// One error class with its whole table length and one sample message: the key and text are
// expected at index number - 0x20001 of that class's table.
struct TableCase {
  const char* className;
  KROError* (*make)(unsigned);
  int length;
  unsigned number;
  const char* key;
  const char* text;
};

// The address of a constructor can't be taken, so this wraps each one in a function of the same
// signature, and one array can then hold a maker for each class.
template <class C>
KROError* Make(unsigned number) {
  return new C(number);
}

// For NoResultForCurve, 0x20006 - 0x20001 = 5, the sixth of eight entries; a message added or
// moved in a table changes these lengths and numbers.
const TableCase kTables[] = {
    {"KROInteropInputError", &Make<KROInteropInputError>, 5, 0x20004, "MisOrientedFace", "Mis-oriented face detected"},
    {"KROInteropInternalError", &Make<KROInteropInternalError>, 8, 0x20006, "NoResultForCurve",
     "No output given when computing the Curve"},
    {"KROInteropKrogeoError", &Make<KROInteropKrogeoError>, 2, 0x20001, "MiscUnknown", "Error in Krogeo software"},
};

class InteropTable : public ::testing::TestWithParam<TableCase> {};

}  // namespace

TEST_P(InteropTable, NumberedFromTheFirstMessage) {
  const TableCase& c = GetParam();
  KROError* e = c.make(c.number);
  EXPECT_STREQ(e->GetMetaObject()->ClassName(), c.className);
  int length = 0;
  const KROErrDsc* table = nullptr;
  e->GetErrorTable(length, table);
  // Stops the test on a wrong length, since the loop and the index below rely on it.
  ASSERT_EQ(length, c.length);
  for (int i = 0; i < length; ++i) EXPECT_EQ(table[i].number, 0x20001 + i);
  const KROErrDsc& entry = table[c.number - 0x20001];
  EXPECT_STREQ(entry.key, c.key);
  EXPECT_STREQ(entry.text, c.text);
  EXPECT_EQ(e->GetMessageText(), c.text);
  e->Flush();
}

INSTANTIATE_TEST_SUITE_P(Classes, InteropTable, ::testing::ValuesIn(kTables));

TEST(InteropErrors, RaisedAndCaughtByKind) {
  try {
    (new KROInteropInternalError(KROInteropMiscError))->Setup(__FILE__, __LINE__)->Throw(__FILE__, __LINE__);
    // Reached only if Throw returns; FAIL leaves the test by a return, so the handler below
    // doesn't catch it.
    FAIL() << "not raised";
  } catch (KROErrorThrow& t) {
    KROError* e = t.Get();
    EXPECT_TRUE(e->IsAKindOf("KROInteropInternalError"));
    EXPECT_TRUE(e->IsAKindOf("KROInternalError"));
    EXPECT_FALSE(e->IsAKindOf("KROInputError"));
    EXPECT_EQ(e->GetId(), 0x20001);
    // Searched rather than compared whole, because __FILE__ may carry a directory.
    EXPECT_NE(std::string(e->GetFileName()).find("test_interop_errors.cpp"), std::string::npos);
  }
  KROInteropInputError* input = new KROInteropInputError(KROInteropZEdge);
  EXPECT_TRUE(input->IsAKindOf("KROInputError"));
  EXPECT_EQ(input->Self(), input);
  KROError* copy = input->CloneSelf();
  EXPECT_STREQ(copy->GetMetaObject()->ClassName(), "KROInteropInputError");
  // The same id as KROInteropMiscError above: each class numbers from 0x20001, so an id identifies
  // a message only together with its class.
  EXPECT_EQ(copy->GetId(), 0x20001);
  copy->Flush();
  input->Flush();
}

TEST(InteropErrors, KrogeoMiscErrorNamesTheRoutine) {
  KROInteropKrogeoError* e = new KROInteropKrogeoError(KROInteropKrogeoMiscError);
  KROInteropSetRoutine(e, 2434, "gssbsp");
  // The parameters count from 1, the routine's number first, as text; they match /p1 and /p2 in
  // the advice below.
  ASSERT_EQ(e->GetNLSParameterCount(), 2);
  EXPECT_STREQ(e->GetNLSParameter(1), "2434");
  EXPECT_STREQ(e->GetNLSParameter(2), "gssbsp");
  int length = 0;
  const KROErrDsc* table = nullptr;
  e->GetErrorTable(length, table);
  EXPECT_STREQ(table[1].advice, "Internal error /p1 in routine /p2");
  e->Flush();
}
