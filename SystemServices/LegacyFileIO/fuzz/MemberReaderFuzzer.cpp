// libFuzzer target over the member reader: the input (after one control
// byte) is a member file; it is opened, read record by record to its end,
// and, when the control byte asks, appended to ("MOD") or replaced ("REPL")
// and read again. Nothing may crash, and every reading must stop with a code.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "KROZimFile.h"

namespace {

const std::string& Directory() {
  static const std::string dir = [] {
    std::string pattern = (getenv("TMPDIR") ? std::string(getenv("TMPDIR")) : std::string("/tmp")) +
                          "/kro_member_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) abort();
    return pattern;
  }();
  return dir;
}

void ReadThrough(const std::string& path) {
  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  if (KROZimOpen(path.c_str(), "SHR", &m, description, &coding, &value) != 0) return;
  for (int records = 0;; ++records) {
    int32_t length = 0, four = 4;
    if (KROZimRead(m, &length, &four) != 0) break;
    if (length < 0) abort();  // refused by the reader
    std::string data(static_cast<size_t>(length), '\0');
    int32_t whole = 0;
    if (KROZimRead(m, &data[0], &whole) != 0) break;
    if (whole != length) abort();
  }
  int zero = 0;
  if (KROZimClose(&m, &zero) != 0 || m) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::string path = Directory() + ((control & 1) ? "/F.clfile" : "/F.dat");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  ReadThrough(path);
  if (control & 6) {
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    if (KROZimOpen(path.c_str(), (control & 2) ? "MOD" : "REPL", &m, description, &coding, &value) == 0) {
      int32_t length = 3, four = 4;
      KROZimWrite(m, &length, &four);
      KROZimWrite(m, "new", &length);
      int zero = 0;
      KROZimClose(&m, &zero);
      ReadThrough(path);
    }
  }
  unlink(path.c_str());
  return 0;
}
