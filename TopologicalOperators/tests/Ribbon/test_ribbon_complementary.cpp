// The complement of an edge beyond one of its end vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "RibbonTestSupport.h"
#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROHybridFixtures.h"
#include "KROMathConstants.h"
#include "KROSolidFixtures.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

using hyb_test::PointOf;

struct ComplCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> build;
  KROMathPoint link, other;  // the edge's vertices: the link, the other one
};

void PrintTo(const ComplCase& c, std::ostream* os) { *os << c.name; }

// The edge of the solid joining the two points (either way).
KROEdge* EdgeBetween(const kro_test::Solid& s, const KROMathPoint& a, const KROMathPoint& b, double tol) {
  for (KROEdge* e : s.edges) {
    KROVertex *vs = nullptr, *ve = nullptr;
    e->GetVertices(&vs, &ve);
    if (!vs || !ve) continue;
    if ((PointOf(vs).DistanceTo(a) <= tol && PointOf(ve).DistanceTo(b) <= tol) ||
        (PointOf(vs).DistanceTo(b) <= tol && PointOf(ve).DistanceTo(a) <= tol))
      return e;
  }
  return nullptr;
}

class RibbonComplementary : public ribbon_test::WithFactory<::testing::TestWithParam<ComplCase>> {};

TEST_P(RibbonComplementary, EdgeBeyondAVertex) {
  const ComplCase& c = GetParam();
  const double r = f->GetResolution(0);
  kro_test::Solid s = c.build(f);
  KROEdge* edge = EdgeBetween(s, c.link, c.other, 10 * r);
  ASSERT_NE(edge, nullptr);
  KROVertex *vs = nullptr, *ve = nullptr;
  edge->GetVertices(&vs, &ve);
  const bool atStart = PointOf(vs).DistanceTo(c.link) <= 10 * r;
  KROVertex* link = atStart ? vs : ve;
  KROListPtrKROCell result;
  GetComplementaryCell(s.body, edge, link, result);
  ASSERT_EQ(result.Size(), 1);
  KROEdge* e = static_cast<KROEdge*>(result[1]);
  ASSERT_EQ(e->GetDimension(), 1);
  int16_t o = 0, o0 = 0;
  KROEdgeCurve* curve = e->GetCurve(&o);
  EXPECT_EQ(curve, edge->GetCurve(&o0));
  EXPECT_EQ(o, o0);
  KROVertex *ns = nullptr, *ne = nullptr;
  e->GetVertices(&ns, &ne);
  // The link bounds the complement on the side facing the edge.
  EXPECT_EQ(atStart ? ne : ns, link);
  KROVertex* far = atStart ? ns : ne;
  ASSERT_NE(far, link);
  // The far vertex sits at the curve's maximal limit on the other side.
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  KROCrvParam a, b;
  ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&a, &b));
  const double farParam = atStart ? a.GetParam() : b.GetParam();
  EXPECT_TRUE(std::fabs(farParam - max.GetLowValue()) <= r || std::fabs(farParam - max.GetHighValue()) <= r);
  // The complement and the edge lie on opposite sides of the link.
  KROMathVector away = PointOf(far) - PointOf(link);
  KROMathVector back = PointOf(atStart ? ve : vs) - PointOf(link);
  const KROMathPoint mid = curve->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
  EXPECT_LT((mid - PointOf(link)) * back, 0.0);
  EXPECT_GT(away.Norm(), r);
}

const double kR = 5.0;
kro_test::Solid Box(KROGeoFactory* f) { return ribbon_test::BoxB(f, 0); }

INSTANTIATE_TEST_SUITE_P(
    Solids, RibbonComplementary,
    ::testing::Values(
        ComplCase{"BoxEdgeOrigin", Box, {0, 0, 0}, {10, 0, 0}},
        ComplCase{"BoxEdgeFarEnd", Box, {10, 0, 0}, {0, 0, 0}},
        ComplCase{"BoxEdgeVertical", Box, {10, 20, 30}, {10, 20, 0}},
        ComplCase{"CylinderSeamAtStart",
                  [](KROGeoFactory* f) {
                    return kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), kR, 0);
                  },
                  {kR, 0, 0}, {kR, 0, 10}}),
    [](const ::testing::TestParamInfo<ComplCase>& i) { return std::string(i.param.name); });

class RibbonComplementaryInput : public ribbon_test::WithFactory<::testing::Test> {};

// A link off the edge and a cell of another dimension are refused, nothing
// made.
TEST_F(RibbonComplementaryInput, BadCellsAreRefused) {
  kro_test::Solid s = Box(f);
  const double r = f->GetResolution(0);
  KROEdge* edge = EdgeBetween(s, {0, 0, 0}, {10, 0, 0}, 10 * r);
  KROEdge* other = EdgeBetween(s, {0, 20, 30}, {10, 20, 30}, 10 * r);
  ASSERT_TRUE(edge && other);
  KROVertex *vs = nullptr, *ve = nullptr;
  other->GetVertices(&vs, &ve);
  KROListPtrKROCell result;
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, edge, vs, result); }), 0x20008);
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, s.faces[0], edge, result); }), 0x20014);
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, edge, nullptr, result); }), 0x20020);
  EXPECT_EQ(result.Size(), 0);
}

}  // namespace
