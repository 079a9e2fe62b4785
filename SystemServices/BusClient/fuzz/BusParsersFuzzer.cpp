// libFuzzer target over what the bus client reads from other processes
// (KROBusFuzzHarness.cpp says what each input goes through).
#include <cstddef>
#include <cstdint>

#include "KROBusFuzzHarness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KROBusFuzzRegister();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return KROBusFuzzOneInput(data, size); }
