// Edges on a ruled NURBS support and the knots filtered from it. The
// support is degree 1 along U with pole rows at x = 0, 1, 3, 6 (knots 0, 1,
// 2, 3) and a parabola along V: S(u, v) = (X(u), 2v, 4v(1 - v)), X linear
// in each U span. Its translation is cut at its C2 breaks u = 1 and u = 2
// into three surfaces; an edge crossing them is one pcurve per surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeomZimToPyx.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROZimToPyxPNurbs.h"
#include "KROZimToPyxSurface.h"
#include "TranslatorFixture.h"

namespace {

// Linear between the values at 0, 1, 2, ...
double Rows(const std::vector<double>& rows, double t) {
  const int last = static_cast<int>(rows.size()) - 2;
  const int i = std::min(std::max(static_cast<int>(std::floor(t)), 0), last);
  return rows[static_cast<size_t>(i)] + (t - i) * (rows[static_cast<size_t>(i) + 1] - rows[static_cast<size_t>(i)]);
}

class RuledSupportTest : public TranslatorFixture {
 protected:
  // The support's closed form: the parabola along V, or (grid) rows
  // y = 0, 2, 3 and z = 0, 1, 1 at v = 0, 1, 2 of degree 1, kinked at v = 1.
  KROMathPoint S(double u, double v) const {
    const double x = Rows({0, 1, 3, 6}, u);
    return grid ? KROMathPoint(x, Rows({0, 2, 3}, v), Rows({0, 1, 1}, v)) : KROMathPoint(x, 2 * v, 4 * v * (1 - v));
  }
  // The ruled support, its rows along U divided as (1, 2, 3), or unevenly
  // from row to row when skewed (then not ruled).
  int32_t Support(bool skewed = false) {
    std::vector<double> poles;
    const double xs[4] = {0, 1, 3, 6};
    const double ys[3] = {0, grid ? 2.0 : 1.0, grid ? 3.0 : 2.0}, zs[3] = {0, grid ? 1.0 : 2.0, grid ? 1.0 : 0.0};
    for (int v = 0; v < 3; ++v)
      for (int u = 0; u < 4; ++u)
        poles.insert(poles.end(), {xs[u] + (skewed && v == 1 && u == 1 ? 0.5 : 0), ys[v], zs[v]});
    const double ku[4] = {0, 1, 2, 3}, kv[3] = {0, 1, 2}, limits[4] = {0, 3, 0, grid ? 2.0 : 1.0};
    const int32_t mu[4] = {2, 1, 1, 2}, mv[3] = {grid ? 2 : 3, grid ? 1 : 3, 2};
    int32_t e = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeNurbsSurface(model, 1, grid ? 1 : 2, 4, 3, poles.data(), nullptr, 4, ku, mu, grid ? 3 : 2,
                                        kv, mv, limits, e, err),
              0);
    return e;
  }
  // The edge (u, v) = (u0 + du s, v0 + dv s), s in [0, 1], with its exact 3D
  // curve: quadratic in s between the knots it crosses.
  int32_t StraightEdge(int32_t support, double u0, double v0, double du, double dv) {
    std::vector<double> breaks{0};
    for (double k : {1.0, 2.0}) {
      const double s = (k - u0) / du;
      if (s > 0 && s < 1) breaks.push_back(s);
    }
    if (grid && ((v0 < 1) != (v0 + dv < 1))) breaks.push_back((1 - v0) / dv);
    breaks.push_back(1);
    std::sort(breaks.begin(), breaks.end());
    auto f = [&](double s) { return S(u0 + du * s, v0 + dv * s); };
    std::vector<double> poles;
    std::vector<int32_t> mults;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
      const double a = breaks[i], b = breaks[i + 1], m = (a + b) / 2;
      // The quadratic's middle pole from its ends and its middle point.
      const KROMathPoint pa = f(a), pm = f(m), pb = f(b);
      const double mid[3] = {2 * pm.GetX() - (pa.GetX() + pb.GetX()) / 2, 2 * pm.GetY() - (pa.GetY() + pb.GetY()) / 2,
                             2 * pm.GetZ() - (pa.GetZ() + pb.GetZ()) / 2};
      if (i == 0) poles.insert(poles.end(), {pa.GetX(), pa.GetY(), pa.GetZ()});
      poles.insert(poles.end(), {mid[0], mid[1], mid[2], pb.GetX(), pb.GetY(), pb.GetZ()});
      mults.push_back(i == 0 ? 3 : 2);
    }
    mults.push_back(3);
    int32_t curve = 0, err = 0;
    EXPECT_EQ(KROLegacyMakeNurbsCurve(model, 2, static_cast<int32_t>(poles.size() / 3), poles.data(), nullptr,
                                      static_cast<int32_t>(breaks.size()), breaks.data(), mults.data(), 0, 1, curve,
                                      err),
              0);
    return Edge(support, curve, Straight(u0, v0, u0 + du, v0 + dv));
  }

  bool grid = false;
};

// Edges crossing none, one and both breaks, both ways: one pcurve per
// surface crossed, each on the surface holding its stretch of the edge, in
// order, meeting at the breaks; 101 samples of each inside its surface's
// box and on the closed form within the resolution, and the chain from the
// edge's start to its end. Through the front, the same edges pass its end
// check. On the grid support (also cut at v = 1, where it is kinked) the
// six surfaces are numbered U index inner. (Before, such an edge got no
// result: its arcs all went onto the first surface.)
TEST_F(RuledSupportTest, AnEdgeIsCutAtTheSupportsC2Breaks) {
  struct Case {
    double u0, v0, du, dv;
    std::vector<int> on;  // the surfaces crossed, in order (from 0)
  };
  const std::vector<Case> ruled = {
      {0.5, 0.1, 2, 0.8, {0, 1, 2}}, {2.5, 0.9, -2, -0.8, {2, 1, 0}}, {0.2, 0.5, 1.5, 0.3, {0, 1}},
      {1.2, 0.2, 0.6, 0.6, {1}},     {2.9, 0.1, -1.4, 0.1, {2, 1}},
  };
  const std::vector<Case> grid = {
      {0.5, 0.2, 2, 1.6, {0, 1, 4, 5}}, {2.5, 1.8, -2, -1.6, {5, 4, 1, 0}}, {2.8, 0.1, -0.4, 1.8, {2, 5}},
  };
  const double resolution = factory->GetResolution(0);
  for (const bool g : {false, true}) {
    this->grid = g;
    const int32_t support = Support();
    const std::vector<KROGeometry*> surfaces = Translate(support);
    ASSERT_EQ(surfaces.size(), g ? 6u : 3u);
    for (const Case& c : g ? grid : ruled) {
      SCOPED_TRACE(testing::Message() << (g ? "grid" : "ruled") << " from (" << c.u0 << ", " << c.v0 << ") by ("
                                      << c.du << ", " << c.dv << ")");
      const int32_t edge = StraightEdge(support, c.u0, c.v0, c.du, c.dv);
      const int before = factory->GetNbObjects();
      // In the support's table: its surfaces are those above.
      const std::vector<KROGeometry*> results = Translate(edge);
      ASSERT_EQ(results.size(), c.on.size());
      EXPECT_EQ(factory->GetNbObjects(), before + static_cast<int>(results.size()));
      KROMathPoint previous = S(c.u0, c.v0);
      for (size_t i = 0; i < results.size(); ++i) {
        KROPCurve* p = dynamic_cast<KROPCurve*>(results[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetSurface(), surfaces[static_cast<size_t>(c.on[i])]);
        KROCrvLimits limits;
        p->GetLimits(limits);
        KROSurLimits box;
        p->GetSurface()->GetLimits(box);
        for (int k = 0; k <= 100; ++k) {
          const KROSurParam uv = p->EvalSurParam(limits.GetParamAtRatio(k / 100.0));
          // On the edge's line in the older parameters, inside its surface.
          EXPECT_NEAR((uv.GetU() - c.u0) * c.dv - (uv.GetV() - c.v0) * c.du, 0, resolution);
          EXPECT_GE(uv.GetU(), box.GetUMin() - resolution);
          EXPECT_LE(uv.GetU(), box.GetUMax() + resolution);
          EXPECT_GE(uv.GetV(), box.GetVMin() - resolution);
          EXPECT_LE(uv.GetV(), box.GetVMax() + resolution);
          const KROMathPoint q = p->EvalPoint(limits.GetParamAtRatio(k / 100.0));
          EXPECT_LT(q.DistanceTo(S(uv.GetU(), uv.GetV())), resolution);
        }
        KROMathPoint a, b;
        GetCurveEnds(p, a, b);
        EXPECT_LT(a.DistanceTo(previous), resolution);
        previous = b;
      }
      EXPECT_LT(previous.DistanceTo(S(c.u0 + c.du, c.v0 + c.dv)), resolution);
      int orientation = 0;
      EXPECT_EQ(Transfer(edge, orientation, KROGeomZimToPyx::Default).size(), c.on.size());
    }
  }
}

// The support's NURBS data: ruled along U (kind 2); the knots filtered
// from it again space U's inner knots by the chord lengths of the pole
// rows, 1, 2 and 3 over [0, 3]: 0, 0.5, 1.5, 3 with multiplicities 2, 1,
// 1, 2; V keeps its knots. Skewed (a middle row divided otherwise) it is
// not ruled and keeps its knots both ways.
TEST_F(RuledSupportTest, TheKnotsFilteredFromANewSurfaceFollowTheChords) {
  for (const bool skewed : {false, true}) {
    SCOPED_TRACE(skewed ? "skewed" : "ruled");
    const int32_t support = Support(skewed);
    std::vector<KROZimToPyx*> list;
    AddObject(model, support, factory, *table, list);
    ASSERT_EQ(list.size(), 1u);
    list[0]->Run(*table);
    KROZimToPyxSurface* translator = dynamic_cast<KROZimToPyxSurface*>(list[0]);
    ASSERT_NE(translator, nullptr);
    std::vector<double> knots;
    std::vector<int> mults;
    // Read from the older surface, whether the data was computed before or
    // not.
    translator->GetKnots_Filter_From_NewSur(0, knots, mults);
    translator->ComputeNurbsSurData();
    EXPECT_EQ(translator->Is_Ruled_A(), skewed ? 0 : 1);
    std::vector<double> again;
    translator->GetKnots_Filter_From_NewSur(0, again, mults);
    EXPECT_EQ(again, knots);
    const std::vector<double> u = skewed ? std::vector<double>{0, 1, 2, 3} : std::vector<double>{0, 0.5, 1.5, 3};
    ASSERT_EQ(knots.size(), u.size());
    for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(knots[i], u[i], 1e-12);
    EXPECT_EQ(mults, (std::vector<int>{2, 1, 1, 2}));
    translator->GetKnots_Filter_From_NewSur(1, knots, mults);
    EXPECT_EQ(knots, (std::vector<double>{0, 1}));
    EXPECT_EQ(mults, (std::vector<int>{3, 3}));
  }
}

}  // namespace
