#ifndef AnalysisTestUtil_h
#define AnalysisTestUtil_h
// Shared set-up of the analysis tests: a factory with the root resolution,
// and the key of a raised error.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"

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

// The frame at origin o about the axis d, its first direction turned by
// `turn` about it from a fixed reference.
inline KROMathAxis TurnedFrame(const KROMathPoint& o, const KROMathVector& d, double turn) {
  const KROMathVector z = d.Normalized();
  const KROMathVector ref = std::fabs(z.GetX()) < 0.9 ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
  const KROMathVector x0 = (ref - z * (ref * z)).Normalized(), y0 = z ^ x0;
  const KROMathVector x = x0 * std::cos(turn) + y0 * std::sin(turn);
  return KROMathAxis(o, KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
}
#endif
