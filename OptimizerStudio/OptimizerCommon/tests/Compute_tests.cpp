/*
 * Checks the two kinds of state that commands and collections share: the process-wide compute
 * flags, and the result documents kept per workbench object. The flag test reads the starting
 * values, so it needs them untouched by earlier tests in the same process. The list test follows
 * one document's reference count from its creator to the list and on to a caller's copy.
 */
#include <gtest/gtest.h>

#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOCompute.h"

TEST(ComputeFlags, ARequestHoldsForItsScopeAndNests) {
  EXPECT_EQ(KROQTOComputeFlags::GetComputeToDoFlag(), -1);  // no command computing
  {
    KROQTOComputeRequest command(1);
    EXPECT_EQ(KROQTOComputeFlags::GetComputeToDoFlag(), 1);
    {
      // The inner scope saves 1, not -1, which is why leaving it brings back the outer request.
      KROQTOComputeRequest inner(0);
      EXPECT_EQ(KROQTOComputeFlags::GetComputeToDoFlag(), 0);
    }
    EXPECT_EQ(KROQTOComputeFlags::GetComputeToDoFlag(), 1);
  }
  EXPECT_EQ(KROQTOComputeFlags::GetComputeToDoFlag(), -1);
  EXPECT_EQ(KROQTOComputeFlags::GetFirstTime(), 1);
}

// Each workbench object holds its own result documents, keeping them alive
// while listed.
TEST(ResultDocuments, OneListPerWorkbenchObjectHoldingItsDocuments) {
  KROPrdDocument* first = KROPrdDocument::Create("A", KROUnicodeString("A.prd"));
  KROPrdDocument* second = KROPrdDocument::Create("B", KROUnicodeString("B.prd"));
  KROIQTOListDocuments_var a(first->GetWorkbench(KROUnicodeString("OptimizerWorkBench")));
  KROIQTOListDocuments_var b(second->GetWorkbench(KROUnicodeString("OptimizerWorkBench")));
  ASSERT_FALSE(a.IsNull());
  ASSERT_FALSE(b.IsNull());

  KRODocument* result = KRODocument::Create("vzm", KROUnicodeString("result.vzm"));
  ASSERT_NE(result, nullptr);
  a->SetListDocuments({KROBaseUnknown_var(result)});
  // Read while both the creator and the list hold the document, hence 2; after the Release below
  // only the list keeps it alive.
  const unsigned long held = result->GetRefCount();
  result->Release();
  EXPECT_EQ(held, 2u);

  KROQTOObjectList listed, other;
  a->GetListDocuments(listed);
  b->GetListDocuments(other);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].get(), static_cast<KROBaseUnknown*>(result));
  EXPECT_TRUE(other.empty());
  // A second query of the same workbench object reaches the same list.
  KROIQTOListDocuments_var again(first->GetWorkbench(KROUnicodeString("OptimizerWorkBench")));
  KROQTOObjectList seen;
  again->GetListDocuments(seen);
  EXPECT_EQ(seen.size(), 1u);
  a->SetListDocuments({});
  // Refilling the list also drops the reference it held from the former query, without which the
  // count below would be 2.
  again->GetListDocuments(seen);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(listed[0]->GetRefCount(), 1u);  // only `listed` holds it now

  a.Reset();
  b.Reset();
  again.Reset();
  first->Release();
  second->Release();
}
