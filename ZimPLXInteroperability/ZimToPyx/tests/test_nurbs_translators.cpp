// NURBS curves: one curve when C2, cut at knots below C2, only the pieces
// between the limits, older pieces erased with the translator.
#include <gtest/gtest.h>

#include <cmath>

#include "KROCrvLimits.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KRONurbsCurve.h"
#include "KROZimToPyxNurbs.h"
#include "TranslatorFixture.h"
#include "NOVRAModel.h"

namespace {

// Cubic stores the definition it builds in the members and Source evaluates that same definition
// directly, which gives the tests a reference that doesn't pass through the translator. Source
// therefore describes the last curve made, over its full knots and not just its limits.
class NurbsTest : public TranslatorFixture {
 protected:
  // A cubic over the knots 0..10 with the knot 5 of multiplicity mult5,
  // limited to [start, end].
  int32_t Cubic(int mult5, double start, double end) {
    knots.clear();
    mults.clear();
    for (int i = 0; i <= 10; ++i) {
      knots.push_back(i);
      // End knots of multiplicity 4, the degree plus one, clamp the curve to its end poles. At
      // knot 5 a cubic is C(3 - mult5): C2 for 1, C1 for 2.
      mults.push_back(i == 0 || i == 10 ? 4 : (i == 5 ? mult5 : 1));
    }
    poles.clear();
    // The multiplicities add up to 4 + 4 + 8 + mult5, and taking off degree + 1 = 4 leaves 12 +
    // mult5 poles, so 14 when knot 5 is doubled.
    for (int i = 0; i < 12 + mult5; ++i) poles.insert(poles.end(), {2.0 * i, std::sin(1.3 * i), 0.5 * std::cos(i)});
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeNurbsCurve(model, 3, 12 + mult5, poles.data(), nullptr, 11, knots.data(), mults.data(),
                                      start, end, e, err),
              0);
    return e;
  }
  KROMathPoint Source(double t) const {
    const std::vector<int> m(mults.begin(), mults.end());
    const KROFrFNurbsMultiForm form(3, poles, KROKnotVector(3, 0, knots, m));
    double p[3];
    form.Evaluate(t, p);
    return KROMathPoint(p[0], p[1], p[2]);
  }

  std::vector<double> knots, poles;
  std::vector<int32_t> mults;
};

}  // namespace

TEST_F(NurbsTest, C2CurveIsOneCurve) {
  KROZimToPyxNurbsCurve t(model, Cubic(1, 0, 10), factory);
  t.Run(*table);
  ASSERT_EQ(t.GetResults().size(), 1u);
  // With no knot below C2 there is nothing to cut, so no older piece is made.
  EXPECT_EQ(t.GetNbPieces(), 0);
}

TEST_F(NurbsTest, C1KnotCutsIntoTwoCurves) {
  // Declared outside the block so that the numbers outlive the translator, whose destruction
  // erases the pieces.
  int32_t pieces[2] = {0, 0};
  {
    KROZimToPyxNurbsCurve t(model, Cubic(2, 0, 10), factory);
    t.Run(*table);
    ASSERT_EQ(t.GetResults().size(), 2u);
    EXPECT_EQ(t.GetNbPieces(), 2);
    for (int i = 0; i < 2; ++i) {
      KROCurve* c = dynamic_cast<KROCurve*>(t.GetResults()[static_cast<size_t>(i)]);
      KROCrvLimits limits;
      c->GetLimits(limits);
      EXPECT_DOUBLE_EQ(limits.GetLowValue(), 5.0 * i);
      EXPECT_DOUBLE_EQ(limits.GetHighValue(), 5.0 * (i + 1));
      // Steps of 0.1 over a length of 5 include both ends, so the joint at 5 is checked from each
      // side.
      for (int k = 0; k <= 50; ++k) {
        const double u = limits.GetLowValue() + 0.1 * k;
        EXPECT_LT(c->EvalPoint(u).DistanceTo(Source(u)), 1e-12);
      }
    }
    // The older pieces are the elements made after the curve.
    pieces[0] = 3;
    // Fixed numbers: they depend on how many elements exist before the translator makes its
    // pieces.
    pieces[1] = 4;
    int32_t type, subtype;
    EXPECT_EQ(giuuty(pieces[0], type, subtype), 0);
    EXPECT_EQ(type, KROLegacyNurbsCurve);
  }
  int32_t type, subtype;
  EXPECT_EQ(lectyp(pieces[0], type, subtype), KROLegacyErrErased);
  EXPECT_EQ(lectyp(pieces[1], type, subtype), KROLegacyErrErased);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

TEST_F(NurbsTest, LimitedCurveKeepsOnlyThePiecesBetweenItsLimits) {
  KROZimToPyxNurbsCurve t(model, Cubic(2, 2.5, 7.5), factory);
  t.Run(*table);
  EXPECT_EQ(t.GetNbPieces(), 2);
  ASSERT_EQ(t.GetResults().size(), 2u);
  // Piece i runs from entry i to entry i + 1: [2.5, 5], then [5, 7.5].
  const double expected[3] = {2.5, 5, 7.5};
  for (int i = 0; i < 2; ++i) {
    KROCrvLimits limits;
    dynamic_cast<KROCurve*>(t.GetResults()[static_cast<size_t>(i)])->GetLimits(limits);
    EXPECT_DOUBLE_EQ(limits.GetLowValue(), expected[i]);
    EXPECT_DOUBLE_EQ(limits.GetHighValue(), expected[i + 1]);
  }
}

TEST(NurbsNodalCut, LimitsJoinTheCuts) {
  const double knots[3] = {0, 5, 10};
  struct Case {
    double start, end;
    std::vector<double> cuts, expected;
    int startOnKnot, endOnKnot;
  };
  // Cuts outside the limits are dropped, and a limit that is not on a knot is added: 2.5 and 7.5
  // around the cut 5 give {2.5, 5, 7.5}. Limits 0 and 10 are knots, so they set their flags and
  // add nothing. A limit 1e-11 from the cut 5 is merged with it, yet its flag stays 0.
  const Case cases[] = {
      {0, 10, {5}, {5}, 1, 1},
      {2.5, 7.5, {5}, {2.5, 5, 7.5}, 0, 0},
      {0, 4, {5}, {4}, 1, 0},                     // every cut beyond the end
      {6, 10, {5}, {6}, 0, 1},                    // every cut before the start
      {5 + 1e-11, 7, {5}, {5, 7}, 0, 0},          // a limit within 1e-10 of a cut is not cut twice
      {1, 5 - 1e-11, {2, 5}, {1, 2, 5}, 0, 0},
  };
  for (const Case& c : cases) {
    // A copy, because the call rewrites the list in place.
    std::vector<double> cuts = c.cuts;
    // Starting at -1, neither 0 nor 1, makes a flag left unset fail the checks.
    int s = -1, e = -1;
    KROZimToPyxNurbsCurve::ConstructNodalCut(c.start, c.end, 3, knots, cuts, s, e);
    EXPECT_EQ(cuts, c.expected) << c.start << " " << c.end;
    EXPECT_EQ(s, c.startOnKnot);
    EXPECT_EQ(e, c.endOnKnot);
  }
}
