// libFuzzer target: any bytes through the physical-file reader into a fresh
// model of the CONFIG_CONTROL_DESIGN schema, then written back out.
#include <cstddef>
#include <cstdint>

#include "StepDictionaryTables.h"
#include "StepFileForm.h"

namespace {
void Load() { KROStepRestoreAP203(SdaiDictionaryRepo::TheOne()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SdaiVolatileModelRepo* repo = [] {
    SdaiDictionaryRepo::TheOne()->AddPtr(&Load, SdaiString("CONFIG_CONTROL_DESIGN"));
    return SdaiSession::CurrentSession()->OpenVolatileModelRepo("fuzz");
  }();
  SdaiModel* model = repo->CreateModel("fuzz", "CONFIG_CONTROL_DESIGN");
  if (ReadStepBuffer(model, reinterpret_cast<const char*>(data), size) == 0) {
    StepExchangeStructure s(model);
    (void)s.ToText("t");
  }
  repo->DeleteModel(model);
  return 0;
}
