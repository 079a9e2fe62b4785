// Coincidence of two points on curves: the ends of a closed circle, a
// period apart, two curves meeting, points apart by more or less than the
// tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROCircle.h"
#include "KROConfusionPtOnCrvPtOnCrv.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPointOnCurve.h"
#include "KROTestRaised.h"

namespace {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

TEST(ConfusionPtOnCrv, PointsComparedWhereTheCurvesPutThem) {
  Factory g;
  KROCurve* circle = g.f->CreateCircle(KROMathAxis(), 5.0, 0.0, KRO2PI);
  KROCurve* line = g.f->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 10, 0));
  const double r = 0.001;
  // The circle's parameter runs over its whole turn between its limits.
  KROCrvLimits turn;
  circle->GetLimits(turn);
  const double t0 = turn.GetLow().GetParam(), t1 = turn.GetHigh().GetParam();
  // A parameter step of `a` turns by the angle a * 2 pi / (t1 - t0).
  const double small = r * (t1 - t0) / KRO2PI;
  struct Case {
    const char* name;
    KROCurve* a;
    double ta;
    KROCurve* b;
    double tb;
    double tolerance;
    int confused;
    double distance;
  } cases[] = {
      {"ends of the closed circle", circle, t0, circle, t1, 0.0, 1, 0.0},
      {"circle meets the line's start", circle, t0, line, 0.0, 0.0, 1, 0.0},
      // An angle r apart on the circle of radius 5: a chord of 10 sin(r / 2),
      // about five resolutions.
      {"apart by five resolutions", circle, t0, circle, t0 + small, 0.0, 0, 10.0 * std::sin(r / 2.0)},
      {"within a wider tolerance", circle, t0, circle, t0 + small, 10.0 * r, 1, 10.0 * std::sin(r / 2.0)},
      {"half a turn apart", circle, t0, circle, 0.5 * (t0 + t1), 0.0, 0, 10.0},
  };
  for (const Case& c : cases) {
    KROPointOnCurve* pa = g.f->CreatePointOnCurve(c.a, KROCrvParam(c.ta, c.a));
    KROPointOnCurve* pb = g.f->CreatePointOnCurve(c.b, KROCrvParam(c.tb, c.b));
    KROConfusionPtOnCrvPtOnCrv* op = CreateConfusion(pa, pb, c.tolerance);
    ASSERT_NE(op, nullptr) << c.name;
    EXPECT_EQ(op->IsConfused(), c.confused) << c.name;
    EXPECT_NEAR(op->GetDistance(), c.distance, 1e-9) << c.name;
    op->Remove();
  }
  KROPointOnCurve* p = g.f->CreatePointOnCurve(circle, KROCrvParam(0.0, circle));
  EXPECT_EQ(kro_test_support::RaisedError([&] { CreateConfusion(p, nullptr, 0.0); }),
            "KROGeoOpInError:GeoOpInNullPoint");
  EXPECT_EQ(kro_test_support::RaisedError([&] { CreateConfusion(p, p, -1.0); }), "KROGeoOpInError:GeoOpInTolerance");
}

}  // namespace
