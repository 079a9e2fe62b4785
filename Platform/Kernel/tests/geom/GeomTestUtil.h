#ifndef GeomTestUtil_h
#define GeomTestUtil_h
// Shared helpers of the geometry tests: a factory per test and comparisons
// relative to the size of the compared quantity.
#include <gtest/gtest.h>

#include <cmath>

#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class GeomTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// |a - b| within rel * max(1, |b|).
inline ::testing::AssertionResult Near(const KROMathVector& a, const KROMathVector& b, double rel = 1e-12) {
  const double d = (a - b).Norm(), scale = std::max(1.0, b.Norm());
  if (d <= rel * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.GetX() << ", " << a.GetY() << ", " << a.GetZ() << ") vs ("
                                       << b.GetX() << ", " << b.GetY() << ", " << b.GetZ() << "), off by " << d;
}
inline ::testing::AssertionResult Near(const KROMathPoint& a, const KROMathPoint& b, double rel = 1e-12) {
  return Near(a.ToVector(), b.ToVector(), rel);
}

// A tilted, non-trivial axis system (orthonormal, direct) at a given origin.
inline KROMathAxis TiltedAxis(const KROMathPoint& origin) {
  KROMathDirection z(1.0, 2.0, 2.0);
  KROMathDirection x(KROMathVector(2.0, -1.0, 0.0));
  KROMathDirection y(z ^ x);
  return KROMathAxis(origin, x, y, z);
}
#endif
