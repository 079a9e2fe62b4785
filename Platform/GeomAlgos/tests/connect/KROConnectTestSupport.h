#ifndef KROConnectTestSupport_h
#define KROConnectTestSupport_h
// What the connect tests share: a factory of resolution 0.001, a fixture
// holding one per parameterised case, the wedge of two planes along the x
// axis, and the orientation putting the ball on a chosen side of a surface.
#include <gtest/gtest.h>

#include <cmath>

#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSurParam.h"
#include "KROSurface.h"

namespace kro_connect_test {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;
  KROGeoFactory* f;
};

template <class Case>
class FactoryTest : public ::testing::TestWithParam<Case> {
 protected:
  Factory g;
};

// Plane A is z = 0 (u along x, v along y, normal +z); plane B holds the x
// axis and (0, cos a, sin a) (normal (0, -sin a, cos a)), a in degrees. The
// wedge between them is reached along +z from A and along -normal from B.
inline void Wedge(KROGeoFactory* f, double degrees, KROSurface*& a, KROSurface*& b) {
  const double t = degrees * KROPI / 180.0;
  a = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  b = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, std::cos(t), std::sin(t)));
}

// The orientation that puts the ball on the side of p away from (or
// towards) the point q.
inline int SideOf(const KROSurface* s, const KROMathPoint& p, const KROMathPoint& q, bool away) {
  KROSurParam uv;
  EXPECT_EQ(s->GetParamOfPoint(p, uv), 1);
  KROMathDirection n;
  EXPECT_EQ(s->EvaluateNormal(uv.GetU(), uv.GetV(), n), 1);
  const int out = n * (p - q) > 0.0 ? 1 : -1;
  return away ? out : -out;
}

}  // namespace kro_connect_test
#endif
