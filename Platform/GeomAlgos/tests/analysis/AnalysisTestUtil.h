#ifndef AnalysisTestUtil_h
#define AnalysisTestUtil_h
// Shared set-up of the analysis tests: a factory with the root resolution,
// and the key of a raised error.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROError.h"
#include "KROGeoFactory.h"

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  double Res() const { return f->GetResolution(0); }

  // "<class>:<key>" of the error raised by fn, "" when nothing is raised.
  static std::string Raised(const std::function<void()>& fn) {
    try {
      fn();
    } catch (KROErrorThrow& e) {
      KROError* err = e.Get();
      return err ? std::string(err->IsA()) + ":" + err->GetMsgId() : "<null>";
    }
    return "";
  }

  KROGeoFactory* f = nullptr;
};
#endif
