// The STEP error class and the shared STEP trace.
#include <gtest/gtest.h>

#include "KROStepError.h"

namespace {

TEST(StepError, CaughtErrorsReportNumberZeroAndOneTableEntry) {
  // Checked after the handler, so the test also fails if the throw never reaches the catch block
  // and none of the expectations inside it run.
  bool caught = false;
  KRO_TRY { KRO_THROW(new KROStepError()); }
  KRO_CATCH(KROStepError, e) {
    caught = true;
    EXPECT_EQ(e->GetNumber(), 0);
    EXPECT_TRUE(e->IsAKindOf("KROResourceError"));
    EXPECT_STREQ(e->IsA(), "KROStepError");
    unsigned count = 0;
    const KROErrDsc* table = nullptr;
    // The entry count comes back twice, as the return value and through the first argument, and
    // both must be 1 before table[0] is read.
    EXPECT_EQ(e->GetErrorTable(&count, &table), 1);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(table[0].number, 0);
    EXPECT_STREQ(table[0].key, "");
    // The caller owns the clone and gives it up with Release, after checking that it kept its
    // dynamic type.
    KROError* copy = e->CloneSelf();
    EXPECT_STREQ(copy->IsA(), "KROStepError");
    copy->Release();
  }
  KRO_ENDTRY
  EXPECT_TRUE(caught);
  EXPECT_STREQ(KROStepError::MetaObject()->GetFramework(), "STEPIntegratedResources");
}

TEST(StepError, TheTraceIsMadeOnceAndCanBeReplaced) {
  KROTrace* t = GetStepTrace();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetStepTrace(), t);
  EXPECT_STREQ(t->GetName(), "StepTrace");
  EXPECT_STREQ(t->GetTitle(), "*** StepTrace ***");
  EXPECT_STREQ(t->GetOutput(), "STDERR");
  EXPECT_EQ(t->IsActive(), 0);  // the environment does not switch it on in tests
  KROTrace mine("MyStepTrace");
  // The replacement lives on this test's stack, so the former trace has to be put back before the
  // function ends, or the global pointer would dangle.
  SetStepTrace(&mine);
  EXPECT_EQ(GetStepTrace(), &mine);
  EXPECT_STREQ(t->GetName(), "StepTrace");  // the former trace still exists
  SetStepTrace(t);
}

}  // namespace
