// libFuzzer target past the reader: any bytes as a STEP file imported by the
// exchange engine into a part document (readers, builder, checks), solids
// whole and then face by face. Nothing may crash, leak or run without end;
// a failed import makes no document.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KRODocument.h"
#include "KROExchangeEngine.h"
#include "KROStepAP203.h"
#include "StepRuntimeSession.h"

namespace {

// The folder of the file each input is written to, under TMPDIR.
const std::string& Directory() {
  static const std::string dir = [] {
    std::string pattern = (getenv("TMPDIR") ? std::string(getenv("TMPDIR")) : std::string("/tmp")) +
                          "/kro_step_import_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) abort();
    return pattern;
  }();
  return dir;
}

void Import(const std::string& base, const char* level) {
  setenv("KROPLT_NOVRA_LEVEL", level, 1);
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  const HRESULT rc = engine.RunTranscription();
  if ((rc == S_OK) != (engine.GetDoc() != nullptr)) abort();
}

}  // namespace

// The kernel keeps each thread's freed small blocks for reuse, chained
// through the blocks themselves, which the address sanitizer poisons: the
// leak checks libFuzzer runs between inputs take the chained blocks for
// leaks. They are checked at exit instead, once the threads have given their
// blocks back (-detect_leaks=0 is added to the arguments).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!KROStepAP203IsRegistered()) abort();
  static std::vector<char*> args;
  static char noMidRunLeakChecks[] = "-detect_leaks=0";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, noMidRunLeakChecks);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string base = Directory() + "/input";
  FILE* f = std::fopen((base + ".stp").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  Import(base, "5");  // solids and shells whole
  Import(base, "3");  // face by face
  SdaiErrorEvent::SetErrorHandler(nullptr);
  unlink((base + ".stp").c_str());
  return 0;
}
