// Polynomial curves, parabolas and hyperbolas against closed forms and the
// B-spline their arcs came from.
#include <gtest/gtest.h>

#include <cmath>

#include "KROCrvLimits.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KRONurbsCurve.h"
#include "KROZimToPyxBezier.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"
#include "NOVRAModel.h"

namespace {

using PolynomialTest = TranslatorFixture;

}  // namespace

TEST_F(PolynomialTest, ArcsOfAC2CubicBecomeOneC2Curve) {
  KROFrFNurbsMultiForm source = TenArcSource();
  const int32_t e = TenArcCubic(model, source);
  const std::vector<KROGeometry*> results = Translate(e);
  ASSERT_EQ(results.size(), 1u);
  KRONurbsCurve* c = dynamic_cast<KRONurbsCurve*>(results[0]);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetNbPoles(), 13);
  for (int i = 0; i <= 200; ++i) {
    const double t = 0.05 * i;
    double p[3];
    source.Evaluate(t, p);
    EXPECT_LT(c->EvalPoint(t).DistanceTo(KROMathPoint(p[0], p[1], p[2])), 1e-9) << t;
  }
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

TEST_F(PolynomialTest, ArcsOfAStraightLineTakeTheirLengthAsParameter) {
  // Arcs x = 50 (k + s), k = 0, 1, 2.
  const double arcs[18] = {0, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0, 100, 0, 0, 50, 0, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 3, 1, arcs, e, err), 0);
  const std::vector<KROGeometry*> results = Translate(e);
  ASSERT_EQ(results.size(), 1u);
  KROCurve* c = dynamic_cast<KROCurve*>(results[0]);
  KROCrvLimits limits;
  c->GetLimits(limits);
  EXPECT_NEAR(limits.GetLowValue(), 0, 1e-12);
  EXPECT_NEAR(limits.GetHighValue(), 150, 1e-9);
  for (double t : {0.0, 12.5, 75.0, 150.0}) EXPECT_LT(c->EvalPoint(t).DistanceTo(KROMathPoint(t, 0, 0)), 1e-9);
}

TEST_F(PolynomialTest, ParabolaThroughAPolynomialCopyErasedWithItsTranslator) {
  // x = -2 + 4s, y = x^2 / 4 = 1 - 4s + 4s^2.
  const double parabola[9] = {-2, 1, 0, 4, -4, 0, 0, 4, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyParabola, 1, 2, parabola, e, err), 0);
  int32_t copy = 0;
  {
    KROZimToPyxHashTable own;
    std::vector<KROZimToPyx*> list;
    AddObject(model, e, factory, own, list);
    ASSERT_EQ(list.size(), 1u);
    copy = static_cast<KROZimToPyxConicByPolynomial*>(list[0])->GetCopiedElement();
    int32_t type, subtype;
    EXPECT_EQ(giuuty(copy, type, subtype), 0);
    EXPECT_EQ(type, KROLegacyPolynomialCurve);
    list[0]->Run(own);
    ASSERT_EQ(list[0]->GetResults().size(), 1u);
    KROCurve* c = dynamic_cast<KROCurve*>(list[0]->GetResults()[0]);
    KROCrvLimits limits;
    c->GetLimits(limits);
    for (int i = 0; i <= 200; ++i) {
      const KROMathPoint p = c->EvalPoint(limits.GetLowValue() + limits.GetLength() * i / 200);
      EXPECT_NEAR(4 * p.GetY(), p.GetX() * p.GetX(), 1e-9);
    }
  }
  int32_t type, subtype;
  EXPECT_EQ(lectyp(copy, type, subtype), KROLegacyErrErased);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}
