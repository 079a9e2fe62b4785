// Validation of curves: sound curves pass; a curve that stops and an edge
// curve whose curves lie apart are reported.
#include <gtest/gtest.h>

#include <vector>

#include "KROCheckCurve.h"
#include "KROCircle.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KROTestRaised.h"

namespace {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

// A Bezier curve of the given poles as a NURBS curve over [0, 1].
KROCurve* Bezier(KROGeoFactory* f, const std::vector<KROMathPoint>& poles) {
  const int degree = static_cast<int>(poles.size()) - 1;
  return f->CreateNurbsCurve(KROKnotVector(degree, 0, {0.0, 1.0}, {degree + 1, degree + 1}), poles);
}

TEST(CheckCurve, DefectsOfCurves) {
  Factory g;
  struct Case {
    const char* name;
    KROCurve* curve;
    std::vector<int> kinds;
  } cases[] = {
      {"line", g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)), {}},
      {"circle", g.f->CreateCircle(KROMathAxis(), 5.0, 0.0, KRO2PI), {}},
      {"cubic", Bezier(g.f, {{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}}), {}},
      // Out and back along one line: C(t) = 2 t (1 - t) (4, 0, 0) stops at
      // t = 1/2.
      {"stops where it turns back", Bezier(g.f, {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}}), {KROCurveDefect::ZeroDerivative}},
      {"edge curve of two lines apart", nullptr, {KROCurveDefect::PCurveGap}},
  };
  // The last case: an edge curve holding a line and a copy shifted by ten
  // resolutions, trusted when added.
  KROLine* a = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* b = g.f->CreateLine(KROMathPoint(0, 0.01, 0), KROMathPoint(10, 0.01, 0));
  KROEdgeCurve* ec = g.f->CreateEdgeCurve(a, 1);
  ec->AddCurve(b, 0.0, 1);
  cases[4].curve = ec;
  for (const Case& c : cases) {
    std::vector<KROCurveDefect> defects;
    const int n = KROCheckCurve(c.curve, KROCrvLimits(), defects);
    ASSERT_EQ(n, static_cast<int>(c.kinds.size())) << c.name;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(defects[i].kind, c.kinds[i]) << c.name;
      EXPECT_FALSE(defects[i].message.empty());
    }
  }
  // Where the stop is found.
  std::vector<KROCurveDefect> defects;
  KROCheckCurve(cases[3].curve, KROCrvLimits(), defects);
  ASSERT_EQ(defects.size(), 1u);
  EXPECT_NEAR(defects[0].param, 0.5, 1e-9);
  // A range off the stop: sound.
  defects.clear();
  EXPECT_EQ(KROCheckCurve(cases[3].curve, KROCrvLimits(KROCrvParam(0.0), KROCrvParam(0.4)), defects), 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { KROCheckCurve(nullptr, KROCrvLimits(), defects); }),
            "KROGeoOpInError:GeoOpInNullCurve");
}

}  // namespace
