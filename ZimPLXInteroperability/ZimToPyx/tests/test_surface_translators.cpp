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
#include "KRONurbsSurface.h"
#include "KROSurLimits.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxNurbs.h"
#include "NOVRAModel.h"
#include "LegacyGeometryFixtures.h"
#include "TranslatorFixture.h"

namespace {

using SurfaceTest = TranslatorFixture;

void LimitsOf(const KROSurface& s, double& u0, double& u1, double& v0, double& v1) {
  KROSurLimits limits;
  s.GetLimits(limits);
  limits.GetExtremities(u0, u1, v0, v1);
}

KRONurbsSurface* Nurbs(KROGeometry* g) { return dynamic_cast<KRONurbsSurface*>(g); }

// Largest distance from the source over 20 x 20 samples of the result's
// own limits, the result taking the source's parameters.
double Deviation(const KRONurbsSurface& s, const KROFrFNurbsBipar& source) {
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
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(t.GetNumExplodedSupport(i, j), 1);
  EXPECT_EQ(t.GetDiscontinuity(), 0);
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
  ASSERT_EQ(t.GetIthNodalCutU(), std::vector<int>{2});
  ASSERT_EQ(t.GetRthNodalCutU().size(), 1u);
  EXPECT_NEAR(t.GetRthNodalCutU()[0], 2, 1e-9);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(t.GetNumExplodedSupport(i, j), i <= 2 ? 1 : 2) << i << " " << j;
  for (int k = 0; k < 2; ++k) {
    KRONurbsSurface* s = Nurbs(t.GetResults()[static_cast<size_t>(k)]);
    ASSERT_NE(s, nullptr);
    double u0, u1, v0, v1;
    LimitsOf(*s, u0, u1, v0, v1);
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
  ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 2, 1, 1, 1, coefficients, e, err), 0);
  KROZimToPyxBezierSurface t(model, e, factory);
  t.Run(*table);
  ASSERT_EQ(t.GetResults().size(), 2u);
  EXPECT_EQ(t.GetDiscontinuity(), 1);
  for (int k = 0; k < 2; ++k) {
    KRONurbsSurface* s = Nurbs(t.GetResults()[static_cast<size_t>(k)]);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNbUPoles(), 2);
    ASSERT_EQ(s->GetNbVPoles(), 2);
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
  EXPECT_LT(second->GetPole(2, 2).DistanceTo(KROMathPoint(100, 1, 0)), 1e-12);
}

TEST(SurfacePatchOffsets, FollowTheRemovedKnots) {
  EXPECT_EQ(KROZimToPyxBezierSurface::ComputePartNumberOffset({0, 1, 2, 3}, {0, 2, 3}), (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(KROZimToPyxBezierSurface::ComputePartNumberOffset({0, 1, 2, 3}, {0, 1, 2, 3}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(KROZimToPyxBezierSurface::ComputePartNumberOffset({0, 1, 2, 3, 4}, {0, 4}), (std::vector<int>{0, -1, -2, -3}));
}


class OctantTest : public TranslatorFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(OctantTest, LiesOnTheSphere) {
  const bool inserted = GetParam();
  const int32_t e = Octant(model, inserted);
  const std::vector<KROGeometry*> results = Translate(e);
  ASSERT_EQ(results.size(), inserted ? 2u : 1u);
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
  EXPECT_EQ(t->GetEffectiveSupport()->GetElement(), t->GetSurfaceElement());
  double u0, u1, v0, v1, x0 = 5, x1 = 0, y0 = 4, y1 = 0;
  LimitsOf(*s, u0, u1, v0, v1);
  const double resolution = factory->GetResolution(0);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const KROMathPoint p = s->EvalPoint(u0 + (u1 - u0) * i / 19, v0 + (v1 - v0) * j / 19);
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
  EXPECT_EQ(again[0], list[0]);
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
}

TEST_F(SurfaceTest, ANetTranslatorOnAnotherElementRaisesMiscError) {
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  try {
    KROZimToPyxNet t(model, point, factory);
    FAIL() << "no error";
  } catch (KROErrorThrow& thrown) {
    EXPECT_TRUE(thrown.Get()->IsAKindOf("KROInteropInternalError"));
    EXPECT_EQ(thrown.Get()->GetId(), static_cast<int>(KROInteropMiscError));
  }
  EXPECT_EQ(KROLegacyBracketDepth(), 0);
}
