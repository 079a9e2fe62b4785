#ifndef StepTestSupport_h
#define StepTestSupport_h
// Shared by the run time's tests: the CONFIG_CONTROL_DESIGN schema registered
// from the generated tables, a fresh model per test, and the error events
// raised meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StepDictionaryTables.h"
#include "StepFileForm.h"
#include "StepModelCompare.h"
#include "StepRuntimeSession.h"

namespace step_test {

inline void LoadAP203() { KROStepRestoreAP203(SdaiDictionaryRepo::TheOne()); }

inline std::vector<SdaiErrorEvent>& Events() {
  static std::vector<SdaiErrorEvent> events;
  return events;
}

inline void Collect(const SdaiErrorEvent& e) { Events().push_back(e); }

// A model of CONFIG_CONTROL_DESIGN in a new repository; events collected.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int registered = SdaiDictionaryRepo::TheOne()->AddPtr(&LoadAP203, SdaiString("CONFIG_CONTROL_DESIGN"));
    (void)registered;
    Events().clear();
    SdaiErrorEvent::SetErrorHandler(&Collect);
    repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("test repo");
    model = repo->CreateModel("test", "CONFIG_CONTROL_DESIGN");
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override {
    SdaiErrorEvent::SetErrorHandler(nullptr);
    repo->Close();
  }
  size_t EventCount() const { return Events().size(); }
  bool SawEvent(int code) const {
    for (auto& e : Events())
      if (e.Code() == code) return true;
    return false;
  }
  SdaiAppInstance* Make(const char* entity) { return model->CreateEntityInstance(entity); }
  // A cartesian point with a name and coordinates.
  SdaiAppInstance* Point(const char* name, double x, double y, double z) {
    return MakeTriple(model, "CARTESIAN_POINT", name, "COORDINATES", x, y, z);
  }
  SdaiVolatileModelRepo* repo = nullptr;
  SdaiModel* model = nullptr;
};

}  // namespace step_test

#endif
