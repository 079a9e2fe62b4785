// Piecewise NURBS surface forms: patches to poles and back, knot removal,
// the C2 split into factory surfaces, rational data.
#include <cmath>
#include <vector>

#include "GeomTestUtil.h"
#include "KROFrFNurbsBipar.h"
#include "KRONurbsSurface.h"
#include "KROSurLimits.h"

namespace {

// A bicubic B-spline surface over [0, 4]^2 with 7 x 7 poles (8 x 7 when
// the U knot 2 is doubled).
KROFrFNurbsBipar Bicubic(int multU2 = 1) {
  std::vector<double> knots{0, 1, 2, 3, 4};
  std::vector<int> plain{4, 1, 1, 1, 4}, doubled{4, 1, multU2, 1, 4};
  // The pole count is the sum of the multiplicities less the degree less one: 4+1+1+1+4 = 11 gives
  // 7, and a doubled U knot makes it 12 and gives 8.
  const KROKnotVector u(3, 0, knots, doubled), v(3, 0, knots, plain);
  const int nU = u.GetNbControlPoints(), nV = v.GetNbControlPoints();
  std::vector<double> poles;
  // The V index runs fastest in the pole array, three coordinates per pole. The sine term bends
  // the surface in both directions, so a swap of U and V would show in the comparisons.
  for (int i = 0; i < nU; ++i)
    for (int j = 0; j < nV; ++j) poles.insert(poles.end(), {1.0 * i, 1.1 * j, 0.4 * std::sin(i + 2.0 * j)});
  return KROFrFNurbsBipar(poles, 0, u, v, nU, nV, nullptr);
}

// Rebuilds a form from the polynomial of each patch, so the result has the shape of the source but
// none of its knowledge of how smoothly the patches join. The degrees are fixed at 3 by 3 and no
// knots are passed, so the source must be bicubic with unit spans from 0 for both forms to agree
// at equal parameters.
KROFrFNurbsBipar FromPatches(const KROFrFNurbsBipar& source) {
  const int pu = source.GetUKnotVector().GetNbArcs(), pv = source.GetVKnotVector().GetNbArcs();
  std::vector<double> coefficients;
  // Patch numbers start at 1 and U runs fastest, the order in which the constructor reads the
  // patches.
  for (int q = 1; q <= pv; ++q)
    for (int p = 1; p <= pu; ++p) {
      const std::vector<double> c = source.GetPatchPolynomial(p, q);
      coefficients.insert(coefficients.end(), c.begin(), c.end());
    }
  return KROFrFNurbsBipar(pu, pv, 3, 3, coefficients.data());
}

KROMathPoint At(const KROFrFNurbsBipar& form, double u, double v) {
  double p[3];
  form.Evaluate(u, v, p);
  return KROMathPoint(p[0], p[1], p[2]);
}

}  // namespace

TEST_F(GeomTest, FrFSurfaceFromPatchesOfAC2SplineIsOneSurface) {
  const KROFrFNurbsBipar source = Bicubic();
  KROFrFNurbsBipar form = FromPatches(source);
  // Knot removal has to come before the split: the patches arrive as independent pieces, and only
  // the merged knots show where the surface is really C2.
  form.OptimiseContinuities(1e-9, 0);
  EXPECT_EQ(form.GetNbUPoles(), 7);
  EXPECT_EQ(form.GetNbVPoles(), 7);
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j)
      EXPECT_TRUE(Near(At(form, 0.2 * i, 0.2 * j), At(source, 0.2 * i, 0.2 * j), 1e-10));
  int count = 0;
  std::vector<KRONurbsSurface*> surfaces = form.ConvertToC2NurbsSurfaces(f, count);
  EXPECT_EQ(count, 1);
}

TEST_F(GeomTest, FrFSurfaceWithADoubledUKnotSplitsInU) {
  const KROFrFNurbsBipar source = Bicubic(2);
  KROFrFNurbsBipar form = FromPatches(source);
  form.OptimiseContinuities(1e-9, 0);
  // Knot indices start at 1, so index 3 is the value 2. A cubic with a double knot is only C1
  // there, which is why removal must stop at 2 and the split must fall at U = 2.
  EXPECT_EQ(form.GetUKnotVector().GetKnotMultiplicity(3), 2);
  int count = 0;
  std::vector<KRONurbsSurface*> surfaces = form.ConvertToC2NurbsSurfaces(f, count);
  ASSERT_EQ(count, 2);
  KROSurLimits first, second;
  surfaces[0]->GetLimits(first);
  surfaces[1]->GetLimits(second);
  EXPECT_DOUBLE_EQ(first.GetUMax(), 2.0);
  EXPECT_DOUBLE_EQ(second.GetUMin(), 2.0);
  // Both pieces keep the parameters of the source, so U = 1 is looked up in the first and U = 3.5
  // in the second without any shift.
  for (double v : {0.0, 1.3, 4.0}) {
    EXPECT_TRUE(Near(surfaces[0]->EvalPoint(KROSurParam(1.0, v)), At(source, 1.0, v), 1e-10));
    EXPECT_TRUE(Near(surfaces[1]->EvalPoint(KROSurParam(3.5, v)), At(source, 3.5, v), 1e-10));
  }
}

TEST_F(GeomTest, FrFSurfaceRationalOctantAndLimits) {
  // The sphere octant of radius 3 as a biquadratic rational form.
  const double h = std::sqrt(0.5);
  const double r = 3;
  std::vector<double> poles, weights;
  const double arc[3][2] = {{1, 0}, {1, 1}, {0, 1}};
  const double wa[3] = {1, h, 1};
  for (int i = 0; i < 3; ++i)      // around the pole axis
    for (int j = 0; j < 3; ++j) {  // from the equator to the pole
      const double cx = arc[i][0], cy = arc[i][1];
      const double rho = arc[j][0], z = arc[j][1];
      // Poles go in as plain coordinates, not multiplied by their weights. For j = 2 rho is 0, so
      // the three poles of that row coincide at (0, 0, 3).
      poles.insert(poles.end(), {r * cx * rho, r * cy * rho, r * z});
      // The weights are products of the two arcs' weights; the middle pole gets h * h = 0.5.
      weights.push_back(wa[i] * wa[j]);
    }
  const KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  KROFrFNurbsBipar form(poles, 1, k, k, 3, 3, &weights);
  EXPECT_EQ(form.IsRational(), 1);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) EXPECT_NEAR(At(form, 0.1 * i, 0.1 * j).ToVector().Norm(), r, 1e-12);
  form.SetULimits(0.25, 0.75);
  double u0, u1, v0, v1;
  form.GetLimits(u0, u1, v0, v1);
  EXPECT_EQ(u0, 0.25);
  EXPECT_EQ(v1, 1.0);
  // The knots end at 1, so an upper limit of 2 lies outside them and is refused.
  EXPECT_THROW(form.SetVLimits(0.5, 2.0), KROErrorThrow);
  // The rational flag is set without weights here, and the next case asks for zero patches in U.
  EXPECT_THROW(KROFrFNurbsBipar(poles, 1, k, k, 3, 3, nullptr), KROErrorThrow);
  EXPECT_THROW(KROFrFNurbsBipar(0, 1, 3, 3, poles.data()), KROErrorThrow);
}

TEST_F(GeomTest, FrFSurfaceSpansFollowTheSpeedsAndThePolygons) {
  // Two bilinear patches in U, the second twice as wide (x = 1 + 2s), over
  // unit spans: C1 in the geometry, not in the parameter.
  const double coefficients[24] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0,
                                   1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0};
  // Each patch holds four coefficient triples: constant, U term, V term and cross term. The second
  // patch therefore reads x = 1 + 2s, y = t.
  KROFrFNurbsBipar form(2, 1, 1, 1, coefficients);
  const std::vector<double> lengths = form.Get3DPolygonLength(0);
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths[0], 1, 1e-12);
  EXPECT_NEAR(lengths[1], 2, 1e-12);
  EXPECT_NEAR(form.Get3DPolygonLength(1)[0], 1, 1e-12);
  // The speeds in U at the join are 1 and 2. Stretching the second span from 1 to 2 brings its
  // speed down to 2 / 2 = 1, which puts the knots at 0, 1, 3.
  form.NormalReparametrisationForC1(0, 0);
  const KROKnotVector u = form.GetUKnotVector();
  ASSERT_EQ(u.GetNbKnots(), 3);
  EXPECT_NEAR(u.GetKnot(2), 1, 1e-12);
  EXPECT_NEAR(u.GetKnot(3), 3, 1e-12);
  double u0, u1, v0, v1;
  form.GetLimits(u0, u1, v0, v1);
  EXPECT_NEAR(u1, 3, 1e-12);
  // The parameter is now the abscissa.
  for (double x : {0.0, 0.5, 1.0, 2.2, 3.0}) EXPECT_TRUE(Near(At(form, x, 0.5), KROMathPoint(x, 0.5, 0), 1e-12));
  // Knot values replaced: same shape, limits carried along.
  form.SetKnotValues(1, {10, 12});
  form.GetLimits(u0, u1, v0, v1);
  EXPECT_NEAR(v0, 10, 1e-12);
  EXPECT_NEAR(v1, 12, 1e-12);
  // V = 11 is halfway through 10..12, where 0.5 was before, so y stays 0.5.
  EXPECT_TRUE(Near(At(form, 2.2, 11), KROMathPoint(2.2, 0.5, 0), 1e-12));
  // Equal knot values would leave an empty span; the case after it gives two values for the three
  // U knots.
  EXPECT_THROW(form.SetKnotValues(1, {1, 1}), KROErrorThrow);
  EXPECT_THROW(form.SetKnotValues(0, {0, 1}), KROErrorThrow);
}
