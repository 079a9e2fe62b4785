// Lengths, parameters from lengths and extremum coordinates, against closed
// forms.
#include <cmath>
#include <memory>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROExtremumCoordCrv.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KRONurbsCurve.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROPLine.h"

namespace {

using MeasureTest = AnalysisTest;

TEST_F(MeasureTest, LengthsOfCurvesAndPCurvesMatchClosedForms) {
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(1, 2, 3)), 3.0, 0.0, 2.0 * KROPI);
  KROEllipse* e = f->CreateEllipse(5.0, 3.0, KROMathPlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)), 0.0,
                                   2.0 * KROPI);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  // A helix: u = r theta is an arc length, v the height.
  KROPLine* helix = f->CreatePLine(KROSurParam(0, 0), KROSurParam(4.0 * KROPI, 3.0), cyl);
  // Ramanujan's second approximation is within 1e-5 relative for these axes.
  const double a = 5, b = 3, h = (a - b) * (a - b) / ((a + b) * (a + b));
  const double ellipse = KROPI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
  struct Case {
    KROCurve* curve;
    double expected, rel;
  } cases[] = {{c, 6.0 * KROPI, 1e-12},
               {e, ellipse, 1e-6},
               {helix, std::sqrt(16.0 * KROPI * KROPI + 9.0), 1e-12}};
  for (const Case& k : cases) {
    KROMassProperties1D mp(k.curve);
    EXPECT_NEAR(mp.GetLength(), k.expected, k.rel * k.expected);
  }
  // Signed lengths between parameters, and back.
  KROMassProperties1D mp(c);
  EXPECT_NEAR(mp.GetLengthFromParams(KROCrvParam(3.0), KROCrvParam(1.0)), -2.0, 1e-12);
  for (double len : {1.5, -2.5, 12.0}) {
    const KROCrvParam t = mp.GetParamFromLength(KROCrvParam(4.0), len);
    EXPECT_NEAR(t.GetParam(), 4.0 + len, 1e-9) << len;  // arc-length parameter
  }
  KROMassProperties1D mh(helix);
  const KROCrvParam th = mh.GetParamFromLength(KROCrvParam(0.0), 5.0);
  EXPECT_NEAR(mh.GetLengthFromParams(KROCrvParam(0.0), th), 5.0, 1e-10);
  EXPECT_EQ(Raised([] { KROMassProperties1D bad(nullptr); }), "KROGeoOpInError:GeoOpInNullCurve");
}

TEST_F(MeasureTest, ExtremumCoordinateOfCurves) {
  // Circle of radius 2 about (0, 0, 1) in the plane y = 0, and a segment.
  KROMathPlane plane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROCircle* c = f->CreateCircle(2.0, plane, 0.0, 2.0 * KROPI);
  KROLine* l = f->CreateLine(KROMathPoint(5, 0, -0.5), KROMathPoint(6, 0, 4));
  KROCurve* curves[2] = {c, l};
  struct Case {
    int axis, minmax;
    double value;
    int index;
    KROMathPoint at;
  } cases[] = {{2, 0, -1.0, 0, KROMathPoint(0, 0, -1)},
               {2, 1, 4.0, 1, KROMathPoint(6, 0, 4)},
               {0, 0, -2.0, 0, KROMathPoint(-2, 0, 1)},
               {0, 1, 6.0, 1, KROMathPoint(6, 0, 4)}};
  for (const Case& k : cases) {
    KROExtremumCoordCrv op(f, curves, 2, nullptr, k.axis, k.minmax);
    EXPECT_NEAR(op.GetExtremum(), k.value, 1e-9);
    int index = -1;
    KROCrvParam t;
    op.GetPointSolution(index, t);
    EXPECT_EQ(index, k.index);
    EXPECT_LT(curves[index]->EvalPoint(t).DistanceTo(k.at), 1e-6);
  }
  // Limits restrict the search: the upper half of the circle only.
  KROCrvLimits half[2] = {KROCrvLimits(0.0, 2.0 * KROPI), KROCrvLimits()};
  KROExtremumCoordCrv top(f, curves, 1, half, 2, 0);
  EXPECT_NEAR(top.GetExtremum(), 1.0, 1e-9);
  EXPECT_EQ(Raised([&] { KROExtremumCoordCrv bad(f, curves, 2, nullptr, 3, 0); }), "KROGeoOpInError:GeoOpInAxis");
}

}  // namespace

// A cubic spline along x whose poles wave in y, one of them lifted: its
// highest point is under the lifted pole, a narrow peak between any two of
// 64 even samples, with the wave's own ups and downs around it.
TEST_F(MeasureTest, ExtremumCoordinateFindsANarrowPeak) {
  const int n = 1000;
  std::vector<double> breaks;
  std::vector<int> mult;
  for (int k = 0; k <= n - 3; ++k) {
    breaks.push_back(k);
    mult.push_back(k == 0 || k == n - 3 ? 4 : 1);
  }
  std::vector<KROMathPoint> poles;
  for (int j = 0; j < n; ++j) poles.emplace_back(0.1 * j, j == 524 ? 2.0 : 0.3 * (j % 2), 0.0);
  KRONurbsCurve* wave = f->CreateNurbsCurve(KROKnotVector(3, 0, breaks, mult), poles);
  KROCurve* curves[1] = {wave};
  KROExtremumCoordCrv op(f, curves, 1, nullptr, 1, 1);
  // The lifted pole's basis function peaks at the knot 523 (2/3 there), its
  // two neighbours' at 1/6: 2 * 2/3 + 0.3 * 1/6 + 0.3 * 1/6 (odd ones).
  EXPECT_NEAR(op.GetExtremum(), 2.0 * 2.0 / 3.0 + 0.3 * (1.0 / 6.0 + 1.0 / 6.0), 1e-9);
  int index = -1;
  KROCrvParam t;
  op.GetPointSolution(index, t);
  EXPECT_EQ(index, 0);
  EXPECT_NEAR(t.GetParam(), 523.0, 1e-6);
}
