// The migration traces: texts and geometric values after their titles.
#include <gtest/gtest.h>

#include <string>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxTrace.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurParam.h"
#include "KROTrace.h"

namespace {

// What f writes on a trace of the error stream, written at once.
template <class F>
std::string Written(F f, bool on = true) {
  KROM2PyxTrace trace("M2PyxTraceTest", "", 1, "STDERR");
  if (on) trace.GetSysTrace()->SetActivation(2);
  testing::internal::CaptureStderr();
  f(trace);
  return testing::internal::GetCapturedStderr();
}

TEST(M2PyxTrace, ValuesAfterTheirTitles) {
  const KROMathPoint p(1, 2, 3);
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print(2, "pt\n", p); }), "pt (1.00,2.00,3.00)\n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("pt", p); }), "pt(1.00,2.00,3.00)");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print(" v:", KROMathVector(-1, 0.5, 0)); }), " v:(-1.00,0.50,0.00)");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("c ", KROCrvParam(0.25)); }), "c (0,0.25)");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("s\n", KROSurParam(2, 0.5, 3, 0.75)); }),
            "s [u(2,0.50):v(3,0.75)]\n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("lim\n", KROCrvLimits(0.0, 1.0)); }),
            "lim s:(0,0.00) e:(0,1.00) \n");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print("g", static_cast<const KROGeometry*>(nullptr)); }), "g ");
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { t.Print(2, "Element already stored :%u\n", 7u); }),
            "Element already stored :7\n");
  // Off: nothing written, 0 answered.
  int answered = -1;
  EXPECT_EQ(Written([&](KROM2PyxTrace& t) { answered = t.Print("pt", p); }, false), "");
  EXPECT_EQ(answered, 0);
}

TEST(M2PyxTrace, TheTwoMigrationTraces) {
  EXPECT_EQ(KROM2PyxObject::KROM2PyxTracesInit(), 1);
  KROM2PyxTrace* out = KROM2PyxObject::GetTrace();
  KROM2PyxTrace* err = KROM2PyxObject::GetErrorTrace();
  ASSERT_TRUE(out && err);
  EXPECT_STREQ(out->GetSysTrace()->GetName(), "M2ToPyx");
  if (out != err) {
    EXPECT_STREQ(err->GetSysTrace()->GetName(), "M2ToPyxError");
    EXPECT_STREQ(err->GetSysTrace()->GetTitle(), "Interoperability errors");
  }
  EXPECT_EQ(out->IsActive(), 0);
}

}  // namespace
