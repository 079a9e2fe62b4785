// The curve/surface homotopy whose curve lies on a spline support: the
// normal line of a torus's meridian, on the directional surface swept along
// that meridian, carried to the torus's offset. The curve's feet on its
// support follow it step by step; the answer is the closed form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBorderForPocketOffset.h"
#include "KROHomotopy.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROSurface.h"
#include "KROTorus.h"

namespace {

using HomotopyCurveFeet = AnalysisTest;

TEST_F(HomotopyCurveFeet, TheMeridiansNormalLineReachesTheTorusOffset) {
  // The torus (10, 2) about z, its angles over [-pi, pi] so that the
  // outer equator's point V = (12, 0, 0) (outward normal +x) lies inside
  // its limits; its meridian theta = 0, through V at t = 2 pi.
  KROSurface* torus = f->CreateTorus(KROMathAxis(), 10.0, -KROPI, KROPI, 2.0, -KROPI, KROPI);
  KROPCurve* meridian = f->CreatePLine(KROSurParam(0, -KRO2PI), KROSurParam(0, KRO2PI), torus);
  ASSERT_LE(meridian->EvalPoint(KRO2PI).DistanceTo(KROMathPoint(12, 0, 0)), 1e-12);
  const KROMathPoint v(12, 0, 0);
  const KROMathVector n(torus->EvalNormal(KROSurParam(0, 0)));
  ASSERT_LE((n - KROMathVector(1, 0, 0)).Norm(), 1e-12);
  for (double d : {1.0, -1.0, 0.5, -1.5}) {
    SCOPED_TRACE("d=" + std::to_string(d));
    std::unique_ptr<KROBorderForPocketOffset> border(CreateBorderForPocketOffset(f, meridian, nullptr, 0, d, 0));
    KROSurface* swept = border->GetSurface();
    // The line through V along the normal, on the swept surface (which is
    // not a plane: its parameters are polar in the meridian's plane).
    KROCurve* line = f->CreateLine(v, n);
    ASSERT_LE(swept->EvalPoint(border->GetSurParam(KRO2PI, 0.0)).DistanceTo(v), Res());
    KROInitialPointCrvSur start;
    start.curveParam = 0.0;
    start.param = KROSurParam(0, 0);
    start.curveOffset = 0.0;
    start.targetOffset = d;
    for (KROSurface* second : {static_cast<KROSurface*>(nullptr), swept}) {
      std::unique_ptr<KROHomotopyCrvSur> h(CreateHomotopyCrvSur(f, line, swept, second, torus, start));
      EXPECT_EQ(h->GetDiagnostic(), 0);
      EXPECT_LE(h->GetReachedPoint().DistanceTo(v + n * d), 1e-9);
      EXPECT_NEAR(h->GetReachedCurveParam(), d, 1e-9);
      EXPECT_NEAR(h->GetReachedOffset(), d, 1e-12);
      // The reached foot on the support is the sweep's point at s = d.
      EXPECT_LE(swept->EvalPoint(h->GetReachedParam0()).DistanceTo(v + n * d), Res());
      EXPECT_LE(swept->EvalPoint(h->GetReachedParam1()).DistanceTo(v + n * d), Res());
    }
  }
}

}  // namespace
