// Piecewise NURBS curve forms: arcs to poles and back, knot removal,
// reparametrisation, splitting into C2 curves, inversion, concatenation,
// each held to the B-spline it came from or to a closed form.
#include <cmath>
#include <memory>
#include <vector>

#include "GeomTestUtil.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROCrvLimits.h"
#include "KRONurbsCurve.h"

namespace {

// A cubic B-spline of 13 poles about 2 apart in general position over the
// knots 0..10, with the interior knot at 5 of multiplicity mult5.
KROFrFNurbsMultiForm CubicSpline(int mult5 = 1) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 0; i <= 10; ++i) {
    knots.push_back(i);
    mults.push_back(i == 0 || i == 10 ? 4 : (i == 5 ? mult5 : 1));
  }
  const int n = 12 + mult5;
  std::vector<double> poles;
  for (int i = 0; i < n; ++i) {
    poles.push_back(2.0 * i + 0.3 * std::sin(i));
    poles.push_back(1.7 * std::sin(1.3 * i));
    poles.push_back(0.9 * std::cos(0.7 * i));
  }
  return KROFrFNurbsMultiForm(3, poles, KROKnotVector(3, 0, knots, mults));
}

// The same curve rebuilt from its arcs' polynomials.
KROFrFNurbsMultiForm FromArcs(const KROFrFNurbsMultiForm& source) {
  std::vector<double> coefficients;
  for (int arc = 1; arc <= source.GetNbArcs(); ++arc) {
    const std::vector<double> c = source.GetArcPolynomial(arc);
    coefficients.insert(coefficients.end(), c.begin(), c.end());
  }
  return KROFrFNurbsMultiForm(source.GetNbArcs(), 3, source.GetDegree(), coefficients.data());
}

KROMathPoint At(const KROFrFNurbsMultiForm& form, double t) {
  double p[3];
  form.Evaluate(t, p);
  return KROMathPoint(p[0], p[1], p[2]);
}

}  // namespace

TEST(FrFNurbsMultiForm, ArcsOfAC2SplineBecomeOneC2Spline) {
  const KROFrFNurbsMultiForm source = CubicSpline();
  KROFrFNurbsMultiForm form = FromArcs(source);
  EXPECT_EQ(form.GetNbArcs(), 10);
  // The arcs meet with C0 knots until the removable multiplicities go.
  EXPECT_GT(form.GetNbPoles(), 13);
  form.OptimiseContinuities(1e-9, 0, 0, nullptr);
  EXPECT_EQ(form.GetNbPoles(), 13);
  const KROKnotVector k = form.GetKnotVector();
  ASSERT_EQ(k.GetNbKnots(), 11);
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(k.GetKnotMultiplicity(i), 1);
  for (int i = 0; i <= 100; ++i) EXPECT_TRUE(Near(At(form, 0.1 * i), At(source, 0.1 * i), 1e-10));
}

TEST_F(GeomTest, FrFFormWithADoubledKnotSplitsIntoTwoC2Curves) {
  const KROFrFNurbsMultiForm source = CubicSpline(2);
  KROFrFNurbsMultiForm form = FromArcs(source);
  form.OptimiseContinuities(1e-9, 0, 0, nullptr);
  EXPECT_EQ(form.GetKnotVector().GetKnotMultiplicity(6), 2);
  int count = 0;
  std::vector<KRONurbsCurve*> curves = form.ConvertToC2NurbsCurves(f, count, 0);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(curves.size(), 2u);
  KROCrvLimits a, b;
  curves[0]->GetLimits(a);
  curves[1]->GetLimits(b);
  EXPECT_DOUBLE_EQ(a.GetHighValue(), 5.0);
  EXPECT_DOUBLE_EQ(b.GetLowValue(), 5.0);
  EXPECT_TRUE(Near(curves[0]->EvalPoint(5.0), curves[1]->EvalPoint(5.0), 1e-12));
  for (double t : {0.0, 2.5, 4.9})
    EXPECT_TRUE(Near(curves[0]->EvalPoint(t), At(source, t), 1e-10));
  for (double t : {5.1, 7.5, 10.0})
    EXPECT_TRUE(Near(curves[1]->EvalPoint(t), At(source, t), 1e-10));
}

TEST(FrFNurbsMultiForm, ArcsReparametrisedForC1) {
  // Arcs x = 50 (k + s) over unit spans are C1 already: nothing moves, and
  // knot removal makes one straight arc.
  const double uniform[18] = {0, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0, 100, 0, 0, 50, 0, 0};
  KROFrFNurbsMultiForm form(3, 3, 1, uniform);
  form.NormalReparametrisationForC1(0);
  form.OptimiseContinuities(1e-9, 0, 0, nullptr);
  double start, end;
  form.GetLimits(start, end);
  EXPECT_DOUBLE_EQ(start, 0.0);
  EXPECT_DOUBLE_EQ(end, 3.0);
  EXPECT_EQ(form.GetNbArcs(), 1);
  for (double t : {0.0, 0.25, 1.0, 2.5, 3.0}) EXPECT_TRUE(Near(At(form, t), KROMathPoint(50 * t, 0, 0), 1e-12));
  // Speeds 50 then 100: the second arc's span doubles, the start stays.
  const double uneven[12] = {0, 0, 0, 50, 0, 0, 50, 0, 0, 100, 0, 0};
  KROFrFNurbsMultiForm two(2, 3, 1, uneven);
  two.NormalReparametrisationForC1(0);
  two.GetLimits(start, end);
  EXPECT_DOUBLE_EQ(start, 0.0);
  EXPECT_DOUBLE_EQ(end, 3.0);
  double p[3], d1[3], d2[3];
  two.Evaluate(2.0, p, d1, d2);
  EXPECT_NEAR(p[0], 100, 1e-12);
  EXPECT_NEAR(d1[0], 50, 1e-12);
  two.OptimiseContinuities(1e-9, 0, 0, nullptr);
  EXPECT_EQ(two.GetNbArcs(), 1);
}

TEST(FrFNurbsMultiForm, InvertLimitsExplodeAndPolygonLength) {
  const KROFrFNurbsMultiForm source = CubicSpline();
  KROFrFNurbsMultiForm inverted(source);
  inverted.Invert();
  for (double t : {0.0, 3.3, 10.0}) EXPECT_TRUE(Near(At(inverted, t), At(source, 10.0 - t), 1e-12));

  KROFrFNurbsMultiForm limited(source);
  limited.SetLimits(2.5, 7.5);
  EXPECT_TRUE(Near(At(limited, 4.0), At(source, 4.0), 1e-12));
  EXPECT_THROW(limited.SetLimits(0.0, 9.0), KROErrorThrow);

  const std::vector<KROFrFNurbsMultiForm> pieces = source.Explode({4.0, -1.0, 6.0, 4.0});
  ASSERT_EQ(pieces.size(), 3u);
  double s, e;
  pieces[1].GetLimits(s, e);
  EXPECT_EQ(s, 4.0);
  EXPECT_EQ(e, 6.0);

  const double line[12] = {0, 0, 0, 50, 0, 0, 50, 0, 0, 50, 0, 0};
  const std::vector<double> lengths = KROFrFNurbsMultiForm(2, 3, 1, line).Get3DPolygonLength();
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths[0], 50.0, 1e-12);
  EXPECT_NEAR(lengths[1], 50.0, 1e-12);
}

TEST(FrFNurbsMultiForm, ConcatenationOfFormsThatMeet) {
  // Segments 3, 4 and 5 long, corner to corner.
  const double a[6] = {0, 0, 0, 3, 0, 0}, b[6] = {3, 0, 0, 0, 4, 0}, c[6] = {3, 4, 0, -3, -4, 0};
  const KROFrFNurbsMultiForm fa(1, 3, 1, a), fb(1, 3, 1, b), fc(1, 3, 1, c);
  const KROFrFNurbsMultiForm* forms[3] = {&fa, &fb, &fc};
  std::unique_ptr<KROFrFNurbsMultiForm> all(KROConcatenateNurbsMultiForm(1e-9, 3, forms, nullptr));
  ASSERT_NE(all, nullptr);
  double s, e;
  all->GetLimits(s, e);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, 3.0);
  EXPECT_TRUE(Near(At(*all, 1.5), KROMathPoint(3, 2, 0), 1e-12));
  EXPECT_TRUE(Near(At(*all, 3.0), KROMathPoint(0, 0, 0), 1e-12));
  // Out of order, they do not meet.
  const int order[3] = {0, 2, 1};
  EXPECT_EQ(KROConcatenateNurbsMultiForm(1e-9, 3, forms, order), nullptr);
}

TEST(FrFNurbsMultiForm, BadDataRaises) {
  const double c[6] = {0, 0, 0, 1, 0, 0};
  EXPECT_THROW(KROFrFNurbsMultiForm(1, 4, 1, c), KROErrorThrow);
  EXPECT_THROW(KROFrFNurbsMultiForm(0, 3, 1, c), KROErrorThrow);
  const KROKnotVector k(1, 0, {0.0, 1.0}, {2, 2});
  EXPECT_THROW(KROFrFNurbsMultiForm(3, {0, 0, 0}, k), KROErrorThrow);
  const std::vector<double> w{1.0, -1.0};
  EXPECT_THROW(KROFrFNurbsMultiForm(3, {0, 0, 0, 1, 0, 0}, k, &w), KROErrorThrow);
  // A 2D form evaluates in two values.
  const KROFrFNurbsMultiForm planar(2, {0, 0, 2, 4}, k);
  double p[2];
  planar.Evaluate(0.5, p);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 2.0);
}

// A rational half circle of two quarter arcs: whatever the removal takes
// away, the curve stays on the unit circle with its ends, and a kept knot
// is left alone.
TEST(FrFNurbsMultiForm, KnotRemovalOnARationalCurveKeepsItsCircle) {
  const double w = std::sqrt(0.5);
  const std::vector<double> poles = {1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0, -1, 0, 0};
  const std::vector<double> weights = {1, w, 1, w, 1};
  const KROKnotVector knots(2, 0, std::vector<double>{0, 1, 2}, std::vector<int>{3, 2, 3});
  auto radius = [](const KROFrFNurbsMultiForm& f, double t) {
    double p[3];
    f.Evaluate(t, p, nullptr, nullptr);
    return std::hypot(p[0], p[1]);
  };
  KROFrFNurbsMultiForm kept(3, poles, knots, &weights);
  const double keep = 1.0;
  EXPECT_EQ(kept.OptimiseContinuities(1e-9, 0, 1, &keep), 0);
  EXPECT_EQ(kept.GetNbPoles(), 5);
  EXPECT_EQ(kept.GetKnotVector().GetKnotMultiplicity(2), 2);

  KROFrFNurbsMultiForm form(3, poles, knots, &weights);
  const int removed = form.OptimiseContinuities(1e-9, 0, 0, nullptr);
  EXPECT_EQ(form.GetNbPoles(), 5 - removed);
  EXPECT_EQ(form.IsRational(), 1);
  for (int i = 0; i <= 40; ++i) EXPECT_NEAR(radius(form, 0.05 * i), 1.0, 1e-9);
  double p[3];
  form.Evaluate(0.0, p, nullptr, nullptr);
  EXPECT_NEAR(p[0], 1.0, 1e-12);
  form.Evaluate(2.0, p, nullptr, nullptr);
  EXPECT_NEAR(p[0], -1.0, 1e-12);
}
