// The migration traces: texts and geometric values after their titles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEnvironment.h"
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

// With "KROM2PyxTracesInFile" set when the library loads (a run of its
// own, see CMakeLists.txt), the two traces are one, written to
// "FICm2pyxout.txt" in the debug directory: a new file of mode 0600, never
// one in the working directory.
TEST(M2PyxTraceFile, OneTraceWrittenToTheDebugDirectory) {
  if (!KROGetEnv("KROM2PyxTracesInFile")) GTEST_SKIP() << "runs with KROM2PyxTracesInFile set";
  KROM2PyxTrace* out = KROM2PyxObject::GetTrace();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out, KROM2PyxObject::GetErrorTrace());
  EXPECT_STREQ(out->GetSysTrace()->GetName(), "M2ToPyx");
  EXPECT_STREQ(out->GetSysTrace()->GetOutput(), "FICm2pyxout.txt");
  out->GetSysTrace()->SetActivation(1);
  out->Print(1, "written %d\n", 1);
  out->GetSysTrace()->Flush();
  const std::filesystem::path path(out->GetSysTrace()->GetFilePath());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.parent_path(), std::filesystem::path(KROGetDebugDirectory()));
  EXPECT_EQ(path.filename().string().compare(0, std::strlen("FICm2pyxout"), "FICm2pyxout"), 0);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists("FICm2pyxout.txt"));
  out->GetSysTrace()->SetActivation(0);
  std::filesystem::remove(path);
}

}  // namespace
