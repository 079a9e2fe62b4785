// The sim curve of a pcurve, against the closed form of a helix drawn on a
// cylinder; the polynomial pieces of laws against their values.
#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROLaw.h"
#include "KROLawPieces.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROMathPolynomX.h"
#include "KROPLine.h"
#include "KROSimCurve.h"
#include "KROSplineLaw.h"
#include "KROSurParam.h"
#include "KROTypeCodes.h"

namespace {

// The line from (0, 0) to (10 pi, 8) of the cylinder R = 5 about z (u its
// arc length, v its height): the helix (5 cos s, 5 sin s, 8 s / 2 pi), s =
// u / 5 = t cos b / 5 with t the line's length and tan b = 8 / (10 pi).
TEST_F(GeomTest, SimCurveIsTheHelixOfItsPCurve) {
  KROCylinder* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  KROPCurve* line = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(10.0 * KROPI, 8.0), cylinder);
  KROSimCurve* sim = KROCreateSimCurve(f, line);
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->GetTypeCode(), KROTypeSimCurve);
  EXPECT_TRUE(sim->IsATypeOf(KROTypeCurve));
  EXPECT_EQ(sim->GetPCurve(), line);
  const double length = std::hypot(10.0 * KROPI, 8.0), cu = 10.0 * KROPI / length, cv = 8.0 / length;
  KROCrvLimits limits;
  sim->GetLimits(limits);
  EXPECT_NEAR(limits.GetLowValue(), 0.0, 1e-12);
  EXPECT_NEAR(limits.GetHighValue(), length, 1e-12);
  for (double t : {0.0, 1.5, 7.0, length}) {
    KROMathPoint p;
    KROMathVector d1, d2;
    sim->Evaluate(t, &p, &d1, &d2);
    const double s = t * cu / 5.0;
    EXPECT_LE(p.DistanceTo(KROMathPoint(5.0 * std::cos(s), 5.0 * std::sin(s), t * cv)), 1e-12) << t;
    EXPECT_NEAR(d1.GetX(), -cu * std::sin(s), 1e-12);
    EXPECT_NEAR(d1.GetY(), cu * std::cos(s), 1e-12);
    EXPECT_NEAR(d1.GetZ(), cv, 1e-12);
    EXPECT_NEAR(d2.GetX(), -cu * cu / 5.0 * std::cos(s), 1e-12);
  }
  // Limits within the pcurve's maximal ones; a point found back.
  sim->SetLimits(KROCrvLimits(1.0, 9.0));
  KROCrvParam at;
  const double s = 4.0 * cu / 5.0;
  EXPECT_EQ(sim->GetParamOfPoint(KROMathPoint(5.0 * std::cos(s), 5.0 * std::sin(s), 4.0 * cv), at), 1);
  EXPECT_NEAR(at.GetParam(), 4.0, 1e-9);
  EXPECT_EQ(sim->IsClosed(), 0);
  // Null and foreign pcurves.
  struct Other {
    Other() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
    ~Other() { PLXCloseRootContainer(f); }
    KROGeoFactory* f;
  } other;
  KROPCurve* foreign =
      other.f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(1.0, 1.0),
                           other.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI));
  EXPECT_THROW(KROCreateSimCurve(f, nullptr), KROErrorThrow);
  EXPECT_THROW(KROCreateSimCurve(f, foreign), KROErrorThrow);
}

// The pieces of each kind of law over an interval reproduce its values: a
// spline inside its points and held beyond them, a polynomial, the
// identity, a constant, and the clamp of an extended law.
TEST_F(GeomTest, LawPiecesReproduceTheLaws) {
  const double x[3] = {0.0, 1.0, 3.0}, y[3] = {1.0, -2.0, 4.0};
  KROSplineLaw* spline = f->CreateSplineLaw(3, x, y);
  KROLaw* poly = f->CreatePolynomialLaw(0.0, 2.0, KROMathPolynomX(std::vector<double>{1.0, -3.0, 0.5}, 1.0));
  KROLaw* extended = f->CreateExtendedLaw(spline, -1.0, 3.5, 0);
  const std::vector<KROLaw*> laws = {spline, poly, f->CreateLinearLaw(), f->CreateConstantLaw(2.5), extended};
  for (size_t k = 0; k < laws.size(); ++k) {
    KROLawPieces pieces;
    ASSERT_EQ(KROGetLawPieces(laws[k], -2.0, 5.0, pieces), 1) << k;
    ASSERT_EQ(pieces.knots.size(), pieces.polynomials.size() + 1);
    EXPECT_EQ(pieces.knots.front(), -2.0);
    EXPECT_EQ(pieces.knots.back(), 5.0);
    EXPECT_EQ(pieces.clamped, k == 4);
    for (double t = -2.0; t <= 5.0; t += 0.125) {
      size_t i = 0;
      while (i + 1 < pieces.polynomials.size() && t > pieces.knots[i + 1]) ++i;
      double v = pieces.polynomials[i].Eval(t);
      if (pieces.clamped) v = std::min(std::max(v, pieces.low), pieces.high);
      EXPECT_NEAR(v, laws[k]->Evaluate(t), 1e-12) << k << " at " << t;
    }
  }
  KROLawPieces none;
  EXPECT_EQ(KROGetLawPieces(spline, 1.0, 1.0, none), 0);
  EXPECT_EQ(KROGetLawPieces(nullptr, 0.0, 1.0, none), 0);
}

}  // namespace
