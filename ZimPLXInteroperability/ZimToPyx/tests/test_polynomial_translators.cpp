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

// The 10 cubic arcs of a C2 B-spline over the knots 0..10: one C2 curve of
// 13 poles and 9 simple interior knots, equal to the source at the same
// parameters. With the knot 5 doubled (C1 there): two curves meeting at 5,
// each C2 and equal to the source.
TEST_F(PolynomialTest, ArcsOfACubicBecomeOneCurvePerC2Stretch) {
  for (const int mult5 : {1, 2}) {
    SCOPED_TRACE(mult5);
    KROFrFNurbsMultiForm source = TenArcSource(0, mult5);
    const int32_t e = TenArcCubic(model, source);
    const std::vector<KROGeometry*> results = Translate(e);
    ASSERT_EQ(results.size(), mult5 == 1 ? 1u : 2u);
    double previous = 0;
    for (KROGeometry* g : results) {
      KRONurbsCurve* c = dynamic_cast<KRONurbsCurve*>(g);
      ASSERT_NE(c, nullptr);
      KROCrvLimits limits;
      c->GetLimits(limits);
      EXPECT_NEAR(limits.GetLowValue(), previous, 1e-12);
      previous = limits.GetHighValue();
      const KROKnotVector k = c->GetKnotVector();
      for (int i = 2; i < k.GetNbKnots(); ++i) EXPECT_EQ(k.GetKnotMultiplicity(i), 1) << i;
      if (mult5 == 1) {
        EXPECT_EQ(c->GetNbPoles(), 13);
        EXPECT_EQ(k.GetNbKnots(), 11);  // 9 interior
      }
      for (int i = 0; i <= 200; ++i) {
        const double t = limits.GetLowValue() + limits.GetLength() * i / 200;
        double p[3];
        source.Evaluate(t, p);
        EXPECT_LT(c->EvalPoint(t).DistanceTo(KROMathPoint(p[0], p[1], p[2])), 1e-9) << t;
      }
    }
    EXPECT_NEAR(previous, 10, 1e-12);
    if (mult5 == 2) {
      KROCrvLimits first;
      dynamic_cast<KROCurve*>(results[0])->GetLimits(first);
      EXPECT_NEAR(first.GetHighValue(), 5, 1e-12);
    }
    EXPECT_EQ(KROLegacyBracketDepth(), 0);
  }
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

// Two straight arcs that do not join (the second starts 1 beyond the end
// of the first): the translator raises CurveError with nothing made, the
// older calls balanced, and the next element still translates.
TEST_F(PolynomialTest, ArcsThatDoNotJoinRaiseCurveError) {
  const double arcs[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 2, 1, arcs, e, err), 0);
  const int before = factory->GetNbObjects();
  std::vector<KROZimToPyx*> list;
  AddObject(model, e, factory, *table, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(InternalErrorOf([&] { list[0]->Run(*table); }), KROInteropCurveError);
  EXPECT_TRUE(list[0]->GetResults().empty());
  EXPECT_EQ(factory->GetNbObjects(), before);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  int32_t type = 0, subtype = 0;
  EXPECT_EQ(lectyp(e, type, subtype), 0);
  EXPECT_EQ(Translate(TenArcCubic(model, TenArcSource())).size(), 1u);
}
