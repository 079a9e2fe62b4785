#ifndef KROSurSurTestFixture_h
#define KROSurSurTestFixture_h
// A factory of resolution 0.001 for the surface/surface tests, and the
// distance from a point to a surface by the surface's own projection.
#include <gtest/gtest.h>

#include "KROGeoFactory.h"
#include "KROSurface.h"

class SurSurFactoryTest : public ::testing::Test {
 protected:
  static constexpr double kRes = 0.001;
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kRes); }
  void TearDown() override { PLXCloseRootContainer(f); }

  static double Off(KROSurface* s, const KROMathPoint& p) {
    KROSurParam prm;
    double d = 1.0;
    if (!s->GetParamOfPoint(p, prm, nullptr, &d)) return 1.0;
    return d;
  }

  KROGeoFactory* f = nullptr;
};

#endif
