// A nuplet re-based on a new solution: B's section by z = 15 on the face
// x = 0, its track edge carried onto the section by z = 16. The new track is
// the old one moved by (0, 0, 1) and parametrised alike, so the edge's
// bound points, kept at the same numeric parameters, move by exactly that.
#include <gtest/gtest.h>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using RibbonRebase = ribbon_test::WithFactory<::testing::Test>;

TEST_F(RibbonRebase, TrackEdgeFollowsTheNewSolution) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep seed(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  KROTopRib rib;
  const int32_t inner = seed.SeedInside(rib);
  ASSERT_NE(inner, 0);
  KROTopRibNuplet* n = rib.GetNuplet(inner);
  ASSERT_NE(n->GetTrack(1), nullptr);
  ASSERT_EQ(n->GetTrack(1)->GetDimension(), 1);
  auto* edge = static_cast<KROEdge*>(n->GetTrack(1));
  auto* before = dynamic_cast<KROPCurve*>(n->GetGeoNuplet()->GetTrack(0));
  ASSERT_NE(before, nullptr);
  KROPointOnEdgeCurve* was[2] = {nullptr, nullptr};
  edge->GetVerticesPointsOnEdgeCurve(&was[0], &was[1]);
  ASSERT_TRUE(was[0] && was[1]);
  const KROMathPoint from[2] = {was[0]->GetMathPoint(), was[1]->GetMathPoint()};
  const double length = ribbon_test::EdgeLength(edge);

  // The old track's ends moved up by 1, as a line of the same surface.
  KROSurface* surface = before->GetSurface();
  KROCrvLimits l;
  before->GetLimits(l);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  KROSurParam p, q;
  surface->GetParamOfPoint(before->EvalPoint(l.GetLow()) + KROMathVector(0, 0, 1), p, &max);
  surface->GetParamOfPoint(before->EvalPoint(l.GetHigh()) + KROMathVector(0, 0, 1), q, &max);
  KROPLine* after = f->CreatePLine(p, q, surface);
  auto* solution = new ribbon_test::SectionGeoNuplet(after);
  n->SwitchToNewGeoNuplet(solution);

  EXPECT_EQ(n->GetGeoNuplet(), solution);
  EXPECT_EQ(n->GetTrack(1), edge);
  KROEdgeCurve* image = edge->GetCurve();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image == static_cast<KROCurve*>(after) || (image->GetNbCurves() == 1 && image->GetCurve(1) == after));
  KROPointOnEdgeCurve* now[2] = {nullptr, nullptr};
  edge->GetVerticesPointsOnEdgeCurve(&now[0], &now[1]);
  ASSERT_TRUE(now[0] && now[1]);
  for (int k = 0; k < 2; ++k)
    EXPECT_NEAR(now[k]->GetMathPoint().DistanceTo(from[k] + KROMathVector(0, 0, 1)), 0.0, 1e-9) << k;
  EXPECT_NEAR(ribbon_test::EdgeLength(edge), length, 1e-9);
  // The same solution again changes nothing.
  n->SwitchToNewGeoNuplet(solution);
  EXPECT_EQ(n->GetGeoNuplet(), solution);
  EXPECT_EQ(edge->GetCurve(), image);
  // No solution is refused.
  EXPECT_EQ(ribbon_test::Raised([&] { n->SwitchToNewGeoNuplet(nullptr); }), 0x20009);
  EXPECT_EQ(n->GetGeoNuplet(), solution);
}

}  // namespace
