// Polynomial and NURBS surfaces against the B-spline their patches came
// from and against the sphere; nets through the surface made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROFrFNurbsBipar.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMathPoint.h"
#include "KROZimToPyxSurface.h"
#include "KROMathVector.h"
#include "KROMathConstants.h"
#include "KROKnotVector.h"
#include "KRONurbsSurface.h"
#include "KROSurLimits.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxNurbs.h"
#include "NOVRAModel.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

namespace {

using SurfaceTest = TranslatorFixture;

// Hands the limits out in the order u min, u max, v min, v max. The tests below read them in that
// order, both to check spans and to place their samples.
void LimitsOf(const KROSurface& s, double& u0, double& u1, double& v0, double& v1) {
  KROSurLimits limits;
  s.GetLimits(limits);
  limits.GetExtremities(u0, u1, v0, v1);
}

// Gives null when the result is some other kind of geometry, so callers assert on the pointer
// before they use it.
KRONurbsSurface* Nurbs(KROGeometry* g) { return dynamic_cast<KRONurbsSurface*>(g); }

// Largest distance from the source over 20 x 20 samples of the result's
// own limits, the result taking the source's parameters.
double Deviation(const KRONurbsSurface& s, const KROFrFNurbsBipar& source) {
  // Dividing by 19 makes the 20 samples include both ends of each range: i = 0 gives u0 and i = 19
  // gives u1. Both surfaces are evaluated at the same (u, v), so a result that had the right shape
  // but other knots would show up as a deviation too.
  double u0, u1, v0, v1, worst = 0;
  LimitsOf(s, u0, u1, v0, v1);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const double u = u0 + (u1 - u0) * i / 19, v = v0 + (v1 - v0) * j / 19;
      double p[3];
      source.Evaluate(u, v, p);
      worst = std::max(worst, s.EvalPoint(u, v).DistanceTo(KROMathPoint(p[0], p[1], p[2])));
    }
  return worst;
}

}  // namespace

// The source has four spans each way over [0, 4], which arrive as 4 x 4 patches. The merge has to
// remove every inner boundary and still keep the source's parameters, or Deviation would compare
// different points.
TEST_F(SurfaceTest, PatchesOfAC2BicubicBecomeOneSurface) {
  const KROFrFNurbsBipar source = Bicubic(1);
  KROZimToPyxBezierSurface t(model, PolynomialSurfaceOf(model, source), factory);
  t.Run(*table);
  ASSERT_EQ(t.GetResults().size(), 1u);
  KRONurbsSurface* s = Nurbs(t.GetResults()[0]);
  ASSERT_NE(s, nullptr);
  double u0, u1, v0, v1;
  LimitsOf(*s, u0, u1, v0, v1);
  EXPECT_NEAR(u0, 0, 1e-12);
  EXPECT_NEAR(u1, 4, 1e-9);
  EXPECT_NEAR(v0, 0, 1e-12);
  EXPECT_NEAR(v1, 4, 1e-9);
  EXPECT_LT(Deviation(*s, source), 1e-9);
  EXPECT_EQ(t.GetNbSurfaceInU(), 1);
  EXPECT_EQ(t.GetNbSurfaceInV(), 1);
  EXPECT_TRUE(t.GetIthNodalCutU().empty());
  EXPECT_TRUE(t.GetIthNodalCutV().empty());
  // Patches and result surfaces are both numbered from 1. With a single result, all 16 patches map
  // to surface 1.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(t.GetNumExplodedSupport(i, j), 1);
  EXPECT_EQ(t.GetDiscontinuity(), 0);
  // A run has to close each bracket it opens in the older kernel and give back its work areas, so
  // both counts are back at zero here.
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

TEST_F(SurfaceTest, ADoubledKnotCutsTheSurfaceInTwo) {
  const KROFrFNurbsBipar source = Bicubic(2);
  KROZimToPyxBezierSurface t(model, PolynomialSurfaceOf(model, source), factory);
  t.Run(*table);
  ASSERT_EQ(t.GetResults().size(), 2u);
  EXPECT_EQ(t.GetNbSurfaceInU(), 2);
  EXPECT_EQ(t.GetNbSurfaceInV(), 1);
  // The cut is kept in two forms: as a patch index, here 2 for the boundary after the second
  // patch, and as the knot value there, 2.0. V has no cut, so the surface count along V stays 1.
  ASSERT_EQ(t.GetIthNodalCutU(), std::vector<int>{2});
  ASSERT_EQ(t.GetRthNodalCutU().size(), 1u);
  EXPECT_NEAR(t.GetRthNodalCutU()[0], 2, 1e-9);
  // Patches 1 and 2 along U lie before the cut and belong to surface 1; patches 3 and 4 belong to
  // surface 2, whatever their place along V.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(t.GetNumExplodedSupport(i, j), i <= 2 ? 1 : 2) << i << " " << j;
  for (int k = 0; k < 2; ++k) {
    KRONurbsSurface* s = Nurbs(t.GetResults()[static_cast<size_t>(k)]);
    ASSERT_NE(s, nullptr);
    double u0, u1, v0, v1;
    LimitsOf(*s, u0, u1, v0, v1);
    // Each half keeps its own part of the source's range, [0, 2] and then [2, 4], and is not
    // started again from 0. That is what lets Deviation evaluate the source at the same
    // parameters.
    EXPECT_NEAR(u0, 2.0 * k, 1e-9);
    EXPECT_NEAR(u1, 2.0 * k + 2, 1e-9);
    EXPECT_LT(Deviation(*s, source), 1e-9);
  }
}

TEST_F(SurfaceTest, PatchesThatDoNotJoinKeepTheirOwnPoles) {
  // Two bilinear patches side by side in U, the second lifted by 0.5.
  const double coefficients[24] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0,  // x = s, y = t
                                   1, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  int32_t e = 0, err = 0;
  // Each patch takes four coefficient triples, in the order constant, s, t and st, so two patches
  // need 2 x 4 x 3 = 24 numbers. The leading 2 is the count of patches along U.
  ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 2, 1, 1, 1, coefficients, e, err), 0);
  KROZimToPyxBezierSurface t(model, e, factory);
  t.Run(*table);
  ASSERT_EQ(t.GetResults().size(), 2u);
  // The flag is 1 when patches had to be kept apart, and 0 when they all joined, as for the
  // bicubic above.
  EXPECT_EQ(t.GetDiscontinuity(), 1);
  for (int k = 0; k < 2; ++k) {
    KRONurbsSurface* s = Nurbs(t.GetResults()[static_cast<size_t>(k)]);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNbUPoles(), 2);
    ASSERT_EQ(s->GetNbVPoles(), 2);
    // Poles are numbered from 1. For the second patch (k = 1), pole (2, 1) must be (2, 0, 0.5):
    // the step of 0.5 stays whole and is not averaged between the neighbours.
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j)
        EXPECT_LT(s->GetPole(i, j).DistanceTo(KROMathPoint(k + i - 1, j - 1, 0.5 * k)), 1e-12) << k << i << j;
  }
}

TEST_F(SurfaceTest, UnitSpansOverLongPatchesTakeThePolygonLengths) {
  // Two bilinear patches 50 long in U over unit spans.
  const double coefficients[24] = {0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0,
                                   50, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 2, 1, 1, 1, coefficients, e, err), 0);
  KROZimToPyxBezierSurface t(model, e, factory);
  t.Run(*table);
  // Two patches have three knots. Each unit span is replaced by the 50 its control polygon
  // measures, so the knots become 0, 50 and 100.
  ASSERT_EQ(t.GetKnotsBeforeU().size(), 3u);
  EXPECT_NEAR(t.GetKnotsBeforeU()[1], 50, 1e-9);
  EXPECT_NEAR(t.GetKnotsBeforeU()[2], 100, 1e-9);
  // The repair keeps the patches apart: one surface each, on its own poles.
  EXPECT_EQ(t.GetDiscontinuity(), 1);
  ASSERT_EQ(t.GetResults().size(), 2u);
  EXPECT_EQ(t.GetNumExplodedSupport(1, 1), 1);
  EXPECT_EQ(t.GetNumExplodedSupport(2, 1), 2);
  KRONurbsSurface* second = Nurbs(t.GetResults()[1]);
  ASSERT_NE(second, nullptr);
  // The far corner of the second patch: the constant 50 plus the s term 50 gives x = 100, and the
  // t term gives y = 1. The new knots must not move the poles.
  EXPECT_LT(second->GetPole(2, 2).DistanceTo(KROMathPoint(100, 1, 0)), 1e-12);
}

TEST(SurfacePatchOffsets, FollowTheRemovedKnots) {
  // One offset per old patch, to be added to its number to get the number of the span that now
  // holds it. With knot 1 removed, patches 1, 2 and 3 become 1 + 0 = 1, 2 - 1 = 1 and 3 - 1 = 2.
  // In the last case all four patches fall into span 1.
  EXPECT_EQ(KROZimToPyxBezierSurface::ComputePartNumberOffset({0, 1, 2, 3}, {0, 2, 3}), (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(KROZimToPyxBezierSurface::ComputePartNumberOffset({0, 1, 2, 3}, {0, 1, 2, 3}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(KROZimToPyxBezierSurface::ComputePartNumberOffset({0, 1, 2, 3, 4}, {0, 4}), (std::vector<int>{0, -1, -2, -3}));
}


class OctantTest : public TranslatorFixture, public ::testing::WithParamInterface<bool> {};

// Inserting the knot leaves the shape as it was but makes the translation cut along U. The sphere
// must therefore be met by one surface in one case and by both of two surfaces in the other.
TEST_P(OctantTest, LiesOnTheSphere) {
  const bool inserted = GetParam();
  const int32_t e = Octant(model, inserted);
  const std::vector<KROGeometry*> results = Translate(e);
  ASSERT_EQ(results.size(), inserted ? 2u : 1u);
  // The table still holds the translator that Translate ran for this element, so its surface
  // counts can be read after the run.
  KROZimToPyxSurface* t = static_cast<KROZimToPyxSurface*>(table->RetrieveKROZimToPyx(e));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetNbSurfaceInU(), inserted ? 2 : 1);
  EXPECT_EQ(t->GetNbSurfaceInV(), 1);
  for (KROGeometry* g : results) {
    KRONurbsSurface* s = Nurbs(g);
    ASSERT_NE(s, nullptr);
    double u0, u1, v0, v1;
    LimitsOf(*s, u0, u1, v0, v1);
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const KROMathPoint p = s->EvalPoint(u0 + (u1 - u0) * i / 19, v0 + (v1 - v0) * j / 19);
        // The tolerance is near rounding because the octant is a weighted quadratic form, which
        // represents the sphere of radius 3 exactly. The sign checks below keep the samples inside
        // the octant, since distance alone would accept any other part of the sphere.
        EXPECT_NEAR(p.DistanceTo(KROMathPoint(0, 0, 0)), 3, 1e-10);
        EXPECT_GE(p.GetX(), -1e-12);
        EXPECT_GE(p.GetY(), -1e-12);
        EXPECT_GE(p.GetZ(), -1e-12);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(KnotInserted, OctantTest, ::testing::Bool());

TEST_F(SurfaceTest, ASurfaceWithoutPolynomialViewGivesNoResultAndLeavesTheFactory) {
  // A tabulated cylinder has no polynomial view here: the run fails inside
  // and is discarded.
  int32_t a = 0, b = 0, line = 0, cyl = 0, err = 0;
  const double first[3] = {0, 0, 0}, second[3] = {1, 0, 0};
  ASSERT_EQ(giwpt(model, 0, 0, 0, a, err), 0);
  ASSERT_EQ(giwpt(model, 0, 0, 5, b, err), 0);
  ASSERT_EQ(gcwln(model, first, 1, second, 1, line, err), 0);
  ASSERT_EQ(KROLegacyMakeTabulatedCylinder(model, line, a, b, cyl, err), 0);
  // The object count and the global level are taken before the run, because a failed translation
  // has to restore both: no half-made object stays in the factory and the level does not drift for
  // later translations.
  const int before = factory->GetNbObjects();
  const long level = ZimToPyx_Level;
  EXPECT_TRUE(Translate(cyl).empty());
  EXPECT_EQ(factory->GetNbObjects(), before);
  EXPECT_EQ(ZimToPyx_Level, level);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

TEST_F(SurfaceTest, NetBecomesTheSurfaceThroughItsPoints) {
  const int32_t net = GraphNet(model);
  std::vector<KROZimToPyx*> list;
  AddObject(model, net, factory, *table, list);
  ASSERT_EQ(list.size(), 1u);
  KROZimToPyxNet* t = dynamic_cast<KROZimToPyxNet*>(list[0]);
  ASSERT_NE(t, nullptr);
  t->Run(*table);
  // The net's splines reproduce its cubic height: one C2 surface on the
  // graph, from corner (0, 0) to corner (5, 4).
  ASSERT_EQ(t->GetResults().size(), 1u);
  KRONurbsSurface* s = Nurbs(t->GetResults()[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(t->GetNbSurfaceInU(), 1);
  EXPECT_EQ(t->GetNbSurfaceInV(), 1);
  ASSERT_NE(t->GetEffectiveSupport(), nullptr);
  // The net is first turned into an older surface element, and the translator of that element is
  // the effective support that gives the results.
  EXPECT_EQ(t->GetEffectiveSupport()->GetElement(), t->GetSurfaceElement());
  // The extents start reversed, the minima at the far corner and the maxima at 0, so that only the
  // samples can bring them to the expected bounds. Starting x0 at 0 would let its check pass
  // without any sample near 0.
  double u0, u1, v0, v1, x0 = 5, x1 = 0, y0 = 4, y1 = 0;
  LimitsOf(*s, u0, u1, v0, v1);
  const double resolution = factory->GetResolution(0);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const KROMathPoint p = s->EvalPoint(u0 + (u1 - u0) * i / 19, v0 + (v1 - v0) * j / 19);
      // The height is compared at the sample's own x and y, so the check does not depend on how
      // the new surface is parametrised.
      EXPECT_NEAR(p.GetZ(), NetHeight(p.GetX(), p.GetY()), resolution);
      x0 = std::min(x0, p.GetX());
      x1 = std::max(x1, p.GetX());
      y0 = std::min(y0, p.GetY());
      y1 = std::max(y1, p.GetY());
    }
  EXPECT_NEAR(x0, 0, resolution);
  EXPECT_NEAR(x1, 5, resolution);
  EXPECT_NEAR(y0, 0, resolution);
  EXPECT_NEAR(y1, 4, resolution);
  // Translated once per table.
  std::vector<KROZimToPyx*> again;
  AddObject(model, net, factory, *table, again);
  ASSERT_EQ(again.size(), 1u);
  // The second request must return the very same translator object from the table, not an equal
  // one that would translate the net again.
  EXPECT_EQ(again[0], list[0]);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

TEST_F(SurfaceTest, ANetTranslatorOnAnotherElementRaisesMiscError) {
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  try {
    // The constructor itself has to reject the element, so FAIL is reached only if it accepts a
    // point.
    KROZimToPyxNet t(model, point, factory);
    FAIL() << "no error";
  } catch (KROErrorThrow& thrown) {
    EXPECT_TRUE(thrown.Get()->IsAKindOf("KROInteropInternalError"));
    EXPECT_EQ(thrown.Get()->GetId(), static_cast<int>(KROInteropMiscError));
  }
  // A constructor that throws never gets its own destructor run, so any bracket opened during
  // construction must already be closed by the time the error arrives here.
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}

namespace {

// The surface translator of element, run.
KROZimToPyxSurface* SurfaceTranslator(NOVRAModel* model, int32_t element, KROGeoFactory* factory,
                                      KROZimToPyxHashTable& table) {
  std::vector<KROZimToPyx*> list;
  AddObject(model, element, factory, table, list);
  // A helper that returns a value cannot use ASSERT, and EXPECT carries on after a failure. The
  // separate test for an empty list is what protects list[0]; callers then assert on the null.
  EXPECT_EQ(list.size(), 1u);
  if (list.empty()) return nullptr;
  list[0]->Run(table);
  return dynamic_cast<KROZimToPyxSurface*>(list[0]);
}

// The form of NURBS data (poles U fastest) back in the kernel's rows.
KROFrFNurbsBipar FormOf(const KROZimToPyxNurbsSurData& d) {
  std::vector<double> rows(d.poles.size()), w(d.weights.size());
  for (int u = 0; u < d.count[0]; ++u)
    for (int v = 0; v < d.count[1]; ++v) {
      // The data stores poles with U fastest, the kernel's form with V fastest. With counts 4 and
      // 2, the pole u = 1, v = 1 moves from 1 * 4 + 1 = 5 to 1 * 2 + 1 = 3.
      const size_t from = static_cast<size_t>(v * d.count[0] + u), to = static_cast<size_t>(u * d.count[1] + v);
      for (size_t c = 0; c < 3; ++c) rows[3 * to + c] = d.poles[3 * from + c];
      if (!w.empty()) w[to] = d.weights[from];
    }
  // Data without weights is passed as non-rational, with the flag at 0.
  return KROFrFNurbsBipar(rows, w.empty() ? 0 : 1, KROKnotVector(d.degree[0], 0, d.knots[0], d.mults[0]),
                          KROKnotVector(d.degree[1], 0, d.knots[1], d.mults[1]), d.count[0], d.count[1], &w);
}

// Three bilinear patches along U, one along V, from rows of 4 poles along
// U: (0,0,0)..(3,0,0) evenly, and x = 0, 1, 3, 6 at y = z = 1 (evenly when
// even, x = 0, 2, 4, 6).
int32_t Strip(NOVRAModel* model, bool even) {
  const double x1[4] = {0, even ? 2.0 : 1.0, even ? 4.0 : 3.0, 6};
  std::vector<double> c;
  for (int p = 0; p < 3; ++p) {
    const KROMathPoint p00(p, 0, 0), p10(p + 1, 0, 0), p01(x1[p], 1, 1), p11(x1[p + 1], 1, 1);
    // The patch is p00 + s cu + t cv + st cuv, so cuv is what remains at the fourth corner. In the
    // uneven strip, p = 1 gives cu = (1, 0, 0), cv = (0, 1, 1) and cuv = (1, 0, 0), which add up
    // to p11 = (3, 1, 1).
    const KROMathVector cu = p10 - p00, cv = p01 - p00, cuv = (p11 - p10) - (p01 - p00);
    for (const KROMathVector& k : {p00 - KROMathPoint(0, 0, 0), cu, cv, cuv})
      c.insert(c.end(), {k.GetX(), k.GetY(), k.GetZ()});
  }
  int32_t e = 0, err = 0;
  EXPECT_EQ(KROLegacyMakePolynomialSurface(model, 3, 1, 1, 1, c.data(), e, err), 0);
  return e;
}

}  // namespace

// The NURBS data of older surfaces: the octant's weights are the products
// of its quarter circles' (1, sqrt 2 / 2, 1) and its form lies on the
// sphere; the bicubic's form passes through the source at the patch
// corners, its knots spaced by the control polygon; a strip whose pole
// rows along U are straight and evenly divided is ruled along U (one span
// after the filter), unevenly divided it is not; a cylinder has no data; a
// torus off its major radius has its polynomial view's.
TEST_F(SurfaceTest, NurbsDataOfOlderSurfaces) {
  const double h = std::sqrt(2.0) / 2;
  KROZimToPyxSurface* octant = SurfaceTranslator(model, Octant(model, false), factory, *table);
  ASSERT_NE(octant, nullptr);
  octant->ComputeNurbsSurData();
  const KROZimToPyxNurbsSurData& o = octant->GetNurbsSurData();
  // Three kinds occur in this test: 1 for this weighted form, 2 for the strip ruled along U, and 0
  // for the other polynomial data.
  EXPECT_EQ(o.kind, 1);
  EXPECT_EQ(o.degree[0], 2);
  EXPECT_EQ(o.degree[1], 2);
  ASSERT_EQ(o.weights.size(), 9u);
  const double w[3] = {1, h, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(o.weights[static_cast<size_t>(3 * j + i)], w[i] * w[j], 1e-15);
  const KROFrFNurbsBipar sphere = FormOf(o);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      double p[3];
      sphere.Evaluate(i / 10.0, j / 10.0, p);
      EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 3, 1e-12);
    }

  const KROFrFNurbsBipar source = Bicubic(1);
  KROZimToPyxSurface* bicubic = SurfaceTranslator(model, PolynomialSurfaceOf(model, source), factory, *table);
  ASSERT_NE(bicubic, nullptr);
  bicubic->ComputeNurbsSurData();
  const KROZimToPyxNurbsSurData& b = bicubic->GetNurbsSurData();
  EXPECT_EQ(b.kind, 0);
  // Four cubic patches that share their boundary poles give 4 * 3 + 1 = 13 poles. The
  // multiplicities agree: 4 + 3 + 3 + 3 + 4 = 17 = 13 + degree 3 + 1.
  EXPECT_EQ(b.count[0], 13);
  EXPECT_EQ(b.mults[0], (std::vector<int>{4, 3, 3, 3, 4}));
  ASSERT_EQ(b.knots[0].size(), 5u);
  ASSERT_EQ(b.knots[1].size(), 5u);
  const KROFrFNurbsBipar back = FormOf(b);
  for (int p = 0; p <= 4; ++p)
    for (int q = 0; q <= 4; ++q) {
      if (p > 0) {
        EXPECT_GT(b.knots[0][static_cast<size_t>(p)], b.knots[0][static_cast<size_t>(p - 1)]);
      }
      double a[3], c[3];
      source.Evaluate(p, q, a);
      // The respaced knots no longer equal the source's parameters, so the corners are matched by
      // knot index: corner (p, q) of the source against the p-th and q-th knots of the data.
      back.Evaluate(b.knots[0][static_cast<size_t>(p)], b.knots[1][static_cast<size_t>(q)], c);
      EXPECT_NEAR(KROMathPoint(a[0], a[1], a[2]).DistanceTo(KROMathPoint(c[0], c[1], c[2])), 0, 1e-9);
    }

  for (const bool even : {true, false}) {
    SCOPED_TRACE(even);
    KROZimToPyxSurface* strip = SurfaceTranslator(model, Strip(model, even), factory, *table);
    ASSERT_NE(strip, nullptr);
    strip->ComputeNurbsSurData();
    const KROZimToPyxNurbsSurData& s = strip->GetNurbsSurData();
    // Being straight is not enough: the rows must also be divided in the same proportions. The
    // even strip has steps 1, 1, 1 and 2, 2, 2, while the uneven one has 1, 1, 1 against 1, 2, 3.
    EXPECT_EQ(s.kind, even ? 2 : 0);
    EXPECT_EQ(strip->Is_Ruled_A(), even ? 1 : 0);
    // These are the steps of the row at y = 0, which both strips share, so the chords alone do not
    // tell the two strips apart.
    EXPECT_EQ(s.chords[0], (std::vector<double>{1, 1, 1}));
    std::vector<double> knots;
    std::vector<int> mults;
    strip->GetKnots_Filter(0, knots, mults);
    EXPECT_EQ(knots.size(), even ? 2u : 4u);
    // The ruled strip loses its two inner knots and keeps the ends with multiplicity degree + 1 =
    // 2. The range still covers all three spans: 3 * 1.5 = 4.5.
    if (even) {
      EXPECT_EQ(mults, (std::vector<int>{2, 2}));
      // Spans of mean polygon length (1 + 2) / 2.
      EXPECT_NEAR(knots.back(), 4.5, 1e-12);
    }
  }

  const double cylinderDef[12] = {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0}, cylinderLim[4] = {0, KRO2PI, 0, 0};
  int32_t e = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyCylinder, cylinderDef, cylinderLim, e, err), 0);
  KROZimToPyxSurface* cylinder = SurfaceTranslator(model, e, factory, *table);
  ASSERT_NE(cylinder, nullptr);
  cylinder->ComputeNurbsSurData();
  // A surface without such data is no error: the pole count stays 0 and the arrays empty, so a
  // caller has to look at the count before using them.
  EXPECT_EQ(cylinder->GetNurbsSurData().count[0], 0);
  EXPECT_TRUE(cylinder->GetNurbsSurData().poles.empty());

  // The angle-0 point lies at 4.5 while the major radius is 4, which sends the torus through its
  // polynomial approximation.
  const double torusDef[12] = {0, 0, 0, 0, 1, 4, 0, 0, 1, 4.5, 0, 0}, torusLim[4] = {0, KROPI, 0, KROPI};
  ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyTorus, torusDef, torusLim, e, err), 0);
  KROZimToPyxSurface* torus = SurfaceTranslator(model, e, factory, *table);
  ASSERT_NE(torus, nullptr);
  torus->ComputeNurbsSurData();
  EXPECT_EQ(torus->GetNurbsSurData().kind, 0);
  // Degree 5 comes from the quintic patches of that approximation.
  EXPECT_EQ(torus->GetNurbsSurData().degree[0], 5);
}
