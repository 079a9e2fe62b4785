// Members of an "http://" model, downloaded from a loopback server.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "KROHttpClient.h"
#include "KroTestHttp.h"
#include "MemberTestSupport.h"

namespace {

using member_test::Bytes;
using member_test::Records;

// Opens members by URL against a server on this machine and follows the temporary copy from
// download to close. SetUp points TMPDIR at a directory of its own inside the model, so
// TemporaryFiles can count exactly what the open left there, and limits the permitted hosts to
// 127.0.0.1. TearDown undoes both, because the environment and the host list belong to the whole
// process and would affect later tests.
class MemberDownload : public member_test::ModelDir {
 protected:
  void SetUp() override {
    ModelDir::SetUp();
    ASSERT_EQ(mkdir(Path("tmp").c_str(), 0700), 0);
    const char* previous = getenv("TMPDIR");
    // Copied at once, since setenv may invalidate the pointer that getenv returned. _hadTmp keeps
    // an unset variable apart from an empty one.
    _previousTmp = previous ? previous : "";
    _hadTmp = previous != nullptr;
    setenv("TMPDIR", Path("tmp").c_str(), 1);
    KROHttpClient::SetAllowedHosts("127.0.0.1");
  }
  void TearDown() override {
    KROHttpClient::SetAllowedHosts(nullptr);
    if (_hadTmp) setenv("TMPDIR", _previousTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    ModelDir::TearDown();
  }
  // Names starting with a dot are skipped, which leaves out "." and "..".
  int TemporaryFiles() {
    int n = 0;
    if (DIR* d = opendir(Path("tmp").c_str())) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  }
  std::string Url(int port, const std::string& rest) {
    return "http://127.0.0.1:" + std::to_string(port) + rest;
  }
  std::string _previousTmp;
  bool _hadTmp = false;
};

TEST_F(MemberDownload, TheFilteredNameIsFetchedAndTheCopyRemovedAtClose) {
  const Records records = {"remote", std::string(123, 'r')};
  ASSERT_EQ(member_test::WriteMember(Path("A B.dat"), "NEW", records), 0);
  kro_test_http::Server server;
  server.Serve("/models/A%B1B.dat", 200, Bytes(Path("A B.dat")));

  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  ASSERT_EQ(KROZimOpen(Url(server.Port(), "/models/A B.dat").c_str(), "SHR", &m, description, &coding, &value), 0);
  // The plain name is tried first, with its blank as %20; only when the server does not have it is
  // the blank replaced by B1 and asked for again.
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/models/A%20B.dat", "/models/A%B1B.dat"}));
  EXPECT_EQ(TemporaryFiles(), 1);
  Records back;
  EXPECT_EQ(member_test::ReadRecords(m, &back), 3);
  EXPECT_EQ(back, records);
  int zero = 0;
  ASSERT_EQ(KROZimClose(&m, &zero), 0);
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(MemberDownload, RefusedHostsMissingMembersAndServerErrors) {
  kro_test_http::Server server;
  server.Serve("/m/bad.dat", 500, "oops");
  server.Serve("/m/junk.dat", 200, "not a member");
  struct Case {
    std::string url;
    int code;
  } cases[] = {
      {"http://localhost:" + std::to_string(server.Port()) + "/m/X.dat", KROHttpClient::HostRefused},
      {Url(server.Port(), "/m/none.dat"), 2},
      {Url(server.Port(), "/m/bad.dat"), 12},
      {Url(server.Port(), "/m/junk.dat"), 6},
      {"http://127.0.0.1:" + std::to_string(server.Port()) + "nodir.dat", 12},
  };
  // "localhost" is refused although it is the same machine, because only the literal address was
  // allowed. An unknown path gives 2, a server error 12, and the 12 bytes of "not a member" are
  // too short for a header and give 6.
  for (const Case& c : cases) {
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    EXPECT_EQ(KROZimOpen(c.url.c_str(), "SHR", &m, description, &coding, &value), c.code) << c.url;
    EXPECT_EQ(m, nullptr);
    // No copy may stay behind, even for junk.dat, which was downloaded before it was refused.
    EXPECT_EQ(TemporaryFiles(), 0) << c.url;
  }
  // The URL without a slash after the port is not requested either, and none.dat is asked for once
  // since it has no blank to replace.
  EXPECT_EQ(server.Requests(),
            (std::vector<std::string>{"/m/none.dat", "/m/bad.dat", "/m/junk.dat"}))
      << "the refused host was never contacted";
}

}  // namespace
