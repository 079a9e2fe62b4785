#ifndef LegacyGeometryFixtures_h
#define LegacyGeometryFixtures_h
// Older elements with known closed forms, shared by the translator tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "LegacyGeometrySources.h"
#include "KROLegacyCreate.h"
#include "KROMathPoint.h"
#include "NOVRAModel.h"

// A line element from a to b (parameters 0 to 1).
inline int32_t Segment(NOVRAModel* model, const KROMathPoint& a, const KROMathPoint& b) {
  const double line[8] = {0, 1, b.GetX() - a.GetX(), b.GetY() - a.GetY(), b.GetZ() - a.GetZ(),
                          a.GetX(), a.GetY(), a.GetZ()};
  int32_t e = 0, err = 0;
  EXPECT_EQ(giwln(model, line, e, err), 0);
  return e;
}

// Distance between the ends of a curve result (the length of a segment).
inline double Length(KROGeometry* g) {
  KROCurve* c = dynamic_cast<KROCurve*>(g);
  KROCrvLimits limits;
  c->GetLimits(limits);
  return c->EvalPoint(limits.GetLowValue()).DistanceTo(c->EvalPoint(limits.GetHighValue()));
}

// A composite curve of the segments 3, 4 and 5 of a right triangle, the
// second stored reversed.
inline int32_t Composite345(NOVRAModel* model) {
  const KROMathPoint o(0, 0, 0), x(3, 0, 0), y(3, 4, 0);
  const int32_t curves[3] = {Segment(model, o, x), Segment(model, y, x), Segment(model, y, o)};
  const int32_t senses[3] = {0, 1, 0};
  int32_t ccv = 0, err = 0;
  EXPECT_EQ(gcwccv(model, 3, curves, senses, ccv, err), 0);
  return ccv;
}

// Its 10 arcs as an older polynomial curve.
inline int32_t TenArcCubic(NOVRAModel* model, const KROFrFNurbsMultiForm& source) {
  std::vector<double> coefficients;
  for (int a = 1; a <= 10; ++a) {
    const std::vector<double> c = source.GetArcPolynomial(a);
    coefficients.insert(coefficients.end(), c.begin(), c.end());
  }
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 10, 3, coefficients.data(), e, err), 0);
  return e;
}

// The form's 4 x 4 unit patches as an older polynomial surface.
inline int32_t PolynomialSurfaceOf(NOVRAModel* model, const KROFrFNurbsBipar& form) {
  std::vector<double> coefficients;
  for (int q = 1; q <= 4; ++q)
    for (int p = 1; p <= 4; ++p) {
      const std::vector<double> c = form.GetPatchPolynomial(p, q);
      coefficients.insert(coefficients.end(), c.begin(), c.end());
    }
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakePolynomialSurface(model, 4, 4, 3, 3, coefficients.data(), e, err), 0);
  return e;
}

// The sphere octant r = 3 about the origin as a biquadratic rational
// B-spline: equator quarter circle (U) times meridian quarter circle (V),
// with the U knot 1/2 inserted when asked. Poles and weights V outer.
inline int32_t Octant(NOVRAModel* model, bool inserted) {
  const double h = std::sqrt(2.0) / 2;
  // Homogeneous quarter circles: (x, y, w) along U, (rho, z, w) along V.
  std::vector<std::vector<double>> a = {{1, 0, 1}, {h, h, h}, {0, 1, 1}};
  const std::vector<std::vector<double>> b = {{1, 0, 1}, {h, h, h}, {0, 1, 1}};
  if (inserted) a = {a[0], {(a[0][0] + a[1][0]) / 2, (a[0][1] + a[1][1]) / 2, (a[0][2] + a[1][2]) / 2},
                     {(a[1][0] + a[2][0]) / 2, (a[1][1] + a[2][1]) / 2, (a[1][2] + a[2][2]) / 2}, a[2]};
  const int nU = static_cast<int>(a.size());
  std::vector<double> poles, weights;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < nU; ++i) {
      const double w = a[static_cast<size_t>(i)][2] * b[static_cast<size_t>(j)][2];
      const double x = a[static_cast<size_t>(i)][0] / a[static_cast<size_t>(i)][2];
      const double y = a[static_cast<size_t>(i)][1] / a[static_cast<size_t>(i)][2];
      const double rho = b[static_cast<size_t>(j)][0] / b[static_cast<size_t>(j)][2];
      const double z = b[static_cast<size_t>(j)][1] / b[static_cast<size_t>(j)][2];
      poles.insert(poles.end(), {3 * x * rho, 3 * y * rho, 3 * z});
      weights.push_back(w);
    }
  const double knotsU3[3] = {0, 0.5, 1}, knots2[2] = {0, 1};
  const int32_t multsU3[3] = {3, 1, 3}, mults2[2] = {3, 3};
  const double limits[4] = {0, 1, 0, 1};
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakeNurbsSurface(model, 2, 2, nU, 3, poles.data(), weights.data(), inserted ? 3 : 2,
                                      inserted ? knotsU3 : knots2, inserted ? multsU3 : mults2, 2, knots2, mults2,
                                      limits, e, err),
            0);
  return e;
}

// The height over (x, y) of the net below: of degree 3 in x and in y, so
// the net's cubic splines reproduce it.
inline double NetHeight(double x, double y) {
  return 0.01 * x * x * x - 0.05 * x * y + 0.004 * x * x * y * y * y - 0.05 * y * y;
}

// A 6 x 5 net over x = 0 .. 5, y = 0 .. 4 on the graph of NetHeight.
inline int32_t GraphNet(NOVRAModel* model) {
  std::vector<double> points;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) points.insert(points.end(), {double(x), double(y), NetHeight(x, y)});
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakeNet(model, 6, 5, points.data(), e, err), 0);
  return e;
}

#endif
