#ifndef MemberTestSupport_h
#define MemberTestSupport_h
// Shared helpers of the member tests: a private model directory, members
// written and read through the member routines, raw file bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KROZimFile.h"

namespace member_test {

typedef std::vector<std::string> Records;

class ModelDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kro_model_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir = pattern;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
  std::string Path(const std::string& leaf) const { return dir + "/" + leaf; }
  std::string dir;
};

inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes records (card, then data) into an open member; the first failing code.
inline int WriteRecords(KROZimFile* m, const Records& records) {
  for (const std::string& r : records) {
    int32_t length = static_cast<int32_t>(r.size());
    int32_t four = 4;
    if (int rc = KROZimWrite(m, &length, &four)) return rc;
    int32_t n = length;
    if (int rc = KROZimWrite(m, r.data(), &n)) return rc;
  }
  return 0;
}

// Opens path in mode, writes records, closes; the first failing code.
inline int WriteMember(const std::string& path, const char* mode, const Records& records, int coding = 1,
                       int32_t value = 0) {
  KROZimFile* m = nullptr;
  char description[80] = "description";
  if (int rc = KROZimOpen(path.c_str(), mode, &m, description, &coding, &value)) return rc;
  const int written = WriteRecords(m, records);
  int zero = 0;
  const int closed = KROZimClose(&m, &zero);
  return written ? written : closed;
}

// Reads records until a read fails; the records and the code that ended.
inline int ReadRecords(KROZimFile* m, Records* records) {
  for (;;) {
    int32_t length = 0;
    int32_t card = 4;
    if (int rc = KROZimRead(m, &length, &card)) return rc;
    std::string data(static_cast<size_t>(length), '\0');
    int32_t whole = 0;
    if (int rc = KROZimRead(m, &data[0], &whole)) return rc;
    records->push_back(data);
  }
}

// Opens path "SHR" and reads it through; the code that ended the reading
// (3 for a member read to its end), or the open's code.
inline int ReadMember(const std::string& path, Records* records) {
  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  if (int rc = KROZimOpen(path.c_str(), "SHR", &m, description, &coding, &value)) return rc;
  const int rc = ReadRecords(m, records);
  int zero = 0;
  KROZimClose(&m, &zero);
  return rc;
}

}  // namespace member_test

#endif
