#ifndef BrepFixture_h
#define BrepFixture_h
// Shared set-up of the B-rep tests: a factory with the root resolution, and
// the key of the input error a call raises.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROGeoFactory.h"
#include "KROKernelErrors.h"

class BrepTest : public ::testing::Test {
 protected:
  void SetUp() override { factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(factory); }
  KROGeoFactory* factory = nullptr;
};

// Key of the KROTopObInError raised by f, or "" when nothing is raised.
inline std::string InputErrorKey(const std::function<void()>& f) {
  std::string key;
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObInError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

#endif
