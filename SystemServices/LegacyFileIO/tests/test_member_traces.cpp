// The reports of both layers on their traces, in a fresh process where the
// traces are switched on before their first use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "KROFMServices.h"
#include "MemberTestSupport.h"

namespace {

// Run in a fresh process by the test below (the traces read their switches
// once, when first used): reports a few failures with both traces on.
TEST(MemberTraceWriter, DISABLED_WriteReports) {
  const char* dir = getenv("KRO_TEST_TRACE_DIR");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(fmopen(dir, "x", 9, 0600, 0), nullptr);
  EXPECT_EQ(fmerror(), 1);
  EXPECT_EQ(fmopen(dir, "missing", 4, 0600, 0), nullptr);
  EXPECT_EQ(fmerror(), 3);
  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  EXPECT_EQ(KROZimOpen((std::string(dir) + "/nodir/A.dat").c_str(), "SHR", &m, description, &coding, &value), 10);
  EXPECT_EQ(KROZimOpen((std::string(dir) + "/A.dat").c_str(), "XYZ", &m, description, &coding, &value), 24);
  fflush(stdout);
}

class MemberTraces : public member_test::ModelDir {};

TEST_F(MemberTraces, FailuresAreReportedInFrench) {
  const std::string out = Path("trace.txt");
  ASSERT_EQ(member_test::InChild([&] {
              const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
              if (fd < 0 || dup2(fd, 1) < 0) return 1;
              setenv("FMServices", "3", 1);
              setenv("KROZimFile", "3", 1);
              setenv("KRO_TEST_TRACE_DIR", dir.c_str(), 1);
              execl("/proc/self/exe", "LegacyFileIO_tests", "--gtest_filter=MemberTraceWriter.DISABLED_WriteReports",
                    "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
              return 2;
            }),
            0);
  const std::string text = member_test::Bytes(out);
  for (const char* expected :
       {"function name : FM_OPEN\n", "le mode de fonctionnement demande est inconnu du service\n",
        "existence fichier attendue mais fichier non trouve \n", "function name : FILOPE\n",
        "la directory n'a pas ete creee \n  system call access :  \n  No such file or directory\n",
        "function name : KROZimOpen\n",
        "le mode de fonctionnement demande est inconnu du service ou incompatible avec les options deja en place \n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
}

}  // namespace
