// System-information record, login name, identifiers and mutexes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KROMutex.h"
#include "KROSystemInfo.h"
#include "KROUuid.h"

namespace {

TEST(SystemInfo, RecordBeginsWithTheHostNameZeroPadded) {
  KROSystemInfo info;
  // The 0xCC fill makes any byte that the call leaves untouched show up in the padding check.
  std::memset(&info, 0xCC, sizeof info);
  ASSERT_EQ(KROGetSystemInfo(&info), 0);
  // One byte more than is passed to gethostname, so the name stays terminated at full length.
  char host[257] = {0};
  ASSERT_EQ(gethostname(host, 256), 0);
  EXPECT_STREQ(info.HostName, host);
  // Every byte after the name up to 256 is zero: the first 256 bytes are sent as they are.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&info);
  for (size_t i = std::strlen(host); i < 256; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_GE(info.NumberOfProcessors, 1);
  EXPECT_GT(std::strlen(info.SystemName), 0u);
  EXPECT_NE(KROGetSystemInfo(nullptr), 0);
}

TEST(SystemInfo, LoginNameIsTheUsersAccountCutToTheBuffer) {
  char name[50];
  std::memset(name, 0x7F, sizeof name);
  ASSERT_EQ(KROGetLoginName(name, 50), 0);
  struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  // A buffer of n bytes holds n - 1 characters and the terminator: 49 here, and 2 for the
  // three-byte buffer below, where "root" would become "ro".
  EXPECT_EQ(std::string(name), std::string(pw->pw_name).substr(0, 49));
  for (size_t i = std::strlen(name); i < 50; ++i) ASSERT_EQ(name[i], 0);
  char tiny[3];
  ASSERT_EQ(KROGetLoginName(tiny, 3), 0);
  EXPECT_EQ(std::string(tiny), std::string(pw->pw_name).substr(0, 2));
  EXPECT_NE(KROGetLoginName(nullptr, 10), 0);
  EXPECT_NE(KROGetLoginName(name, 0), 0);
}

TEST(Uuid, IdentifiersAreFreshAndMarkedRandom) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    unsigned char id[16];
    ASSERT_EQ(getuuid(id), 0);
    // In a random UUID the high half of byte 6 is the version, 4, and the top two bits of byte 8
    // are the variant, binary 10.
    EXPECT_EQ(id[6] >> 4, 4);
    EXPECT_EQ(id[8] >> 6, 2);
    seen.insert(std::string(reinterpret_cast<char*>(id), 16));
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_NE(getuuid(nullptr), 0);
}

TEST(Mutex, ExcludesOtherThreads) {
  KROMutex m;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        KROMutexLocker hold(&m);
        // A plain long without atomics: lost updates would leave the total below 4 * 20000 = 80000
        // if the lock let two threads in.
        counter = counter + 1;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  ASSERT_EQ(m.Lock(), 0);
  bool other = true;
  // The attempt is made from a second thread, since the owner's own retry would not show
  // exclusion. The join makes the result ready to read.
  std::thread([&] { other = m.TryLock() == 0; }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(m.Unlock(), 0);
  EXPECT_EQ(m.TryLock(), 0);
  EXPECT_EQ(m.Unlock(), 0);
}

}  // namespace
