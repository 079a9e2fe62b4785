// Confusion groups of close points (tolerance 1 unless said): the groups
// and the distance left between them, on lines and in the plane; and the
// two accumulation points of one 3D point seen from both sides of the
// cylinder's seam, which gathering keeps apart as twins.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkPtConfusion.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"

namespace {

struct Points {
  std::vector<std::vector<double>> at;
  std::vector<std::pair<int, int>> forced;
};
void Coordinates(void* data, int i, double* c) {
  const std::vector<double>& p = static_cast<Points*>(data)->at[static_cast<size_t>(i - 1)];
  for (size_t k = 0; k < p.size(); ++k) c[k] = p[k];
}
int8_t Forced(void* data, int i, int j) {
  for (const auto& p : static_cast<Points*>(data)->forced)
    if ((p.first == i && p.second == j) || (p.first == j && p.second == i)) return 1;
  return 0;
}

// Each case: the points, the groups (size, then the indexes), and the
// smallest distance between two points of different groups that stayed
// unlinked (1e10 when there is none).
TEST(PointConfusionCases, GroupsAndTheDistanceBetweenThem) {
  struct Case {
    const char* what;
    double tolerance;
    Points points;
    std::vector<int> groups;
    double distance;
  };
  const Case cases[] = {
      // (1,2) and (2,3) linked, (1,3) not: the longer link (2,3) is cut.
      {"0 0.7 1.6", 1.0, {{{0}, {0.7}, {1.6}}, {}}, {2, 1, 2, 1, 3}, 0.9},
      // Both links as long: both cut.
      {"0 0.8 1.6", 1.0, {{{0}, {0.8}, {1.6}}, {}}, {1, 1, 1, 2, 1, 3}, 0.8},
      // The forced link (1,2) stays, the short (1,3) goes.
      {"forced", 1.0, {{{0}, {2.5}, {0.5}}, {{1, 2}}}, {2, 1, 2, 1, 3}, 0.5},
      // The longest link of a chain of four is cut: two pairs remain.
      {"0 0.5 1.2 1.8", 1.0, {{{0}, {0.5}, {1.2}, {1.8}}, {}}, {2, 1, 2, 2, 3, 4}, 0.7},
      // A chain of equal links falls apart.
      {"0 0.6 1.2 1.8", 1.0, {{{0}, {0.6}, {1.2}, {1.8}}, {}}, {1, 1, 1, 2, 1, 3, 1, 4}, 0.6},
      // A distance equal to the tolerance does not link.
      {"at the tolerance", 0.5, {{{0}, {0.5}}, {}}, {1, 1, 1, 2}, 0.5},
      // In the plane the distance counts both coordinates: x alone would
      // put the three together.
      {"plane chain", 1.0, {{{0, 0}, {0.1, 0.95}, {0.2, 1.9}}, {}}, {1, 1, 1, 2, 1, 3}, std::sqrt(0.01 + 0.9025)},
      // Three points pairwise 0.9 apart are one group.
      {"triangle", 1.0, {{{0, 0}, {0.9, 0}, {0.45, 0.45 * std::sqrt(3.0)}}, {}}, {3, 1, 2, 3}, 1e10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points points = c.points;
    std::vector<int> groups;
    double distance = -1.0;
    const int n = FindPtConfusions(c.tolerance, static_cast<int16_t>(points.at[0].size()),
                                   static_cast<int>(points.at.size()), &points, Coordinates, KROhkUtilAlwaysTrue,
                                   Forced, groups, &distance);
    EXPECT_EQ(groups, c.groups);
    int count = 0;
    for (size_t k = 0; k < groups.size(); k += static_cast<size_t>(groups[k]) + 1) ++count;
    EXPECT_EQ(n, count);
    EXPECT_NEAR(distance, c.distance, 1e-12 * c.distance);
  }
  // No point: no group, distance 0.
  Points none;
  std::vector<int> groups = {7};
  double distance = -1.0;
  EXPECT_EQ(FindPtConfusions(1.0, 1, 0, &none, Coordinates, KROhkUtilAlwaysTrue, Forced, groups, &distance), 0);
  EXPECT_TRUE(groups.empty());
  EXPECT_EQ(distance, 0.0);
}

// The lateral surface of the cylinder r = 5, h = 10 has u in [0, 10 pi]
// (its seam at u = 0 and 10 pi). Accumulation points at u = 0 and
// u = 10 pi, v = 3, are one 3D point on two borders: gathering merges
// neither into the other; they stay two twins, each the other's, also
// after a second gathering and after a point of the rep at a distance.
TEST(PointConfusionCases, SeamPointsStayTwoTwins) {
  kro_fixtures::ThickRun run(kro_fixtures::Cylinder);
  KROSurface* s = nullptr;
  for (KROFace* face : kro_fixtures::FacesOf(run.body))
    if (!face->GetSurface()->IsATypeOf(KROTypePlane)) s = face->GetSurface();
  ASSERT_NE(s, nullptr);
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, s);
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
  ASSERT_NE(rep, nullptr);
  KROSurLimits l;
  s->GetMaxLimits(l);
  ASSERT_NEAR(l.GetUMin(), 0.0, 1e-12);
  ASSERT_NEAR(l.GetUMax(), 10 * KROPI, 1e-9);
  const double us[] = {0.0, 10 * KROPI};
  std::vector<kro_fixtures::StillPoint*> points;
  for (double u : us) {
    auto* p = new kro_fixtures::StillPoint(&run.context, 1);
    p->SetSurface(0, s, KROSurParam(u, 3.0, s), 0.0);
    p->RecordOffSurParam(0);
    points.push_back(p);
  }
  EXPECT_LT(s->EvalPoint(KROSurParam(0.0, 3.0)).DistanceTo(s->EvalPoint(KROSurParam(10 * KROPI, 3.0))), 1e-9);
  const double tolerance = run.context.GetPilot().GetHomTptMaxDiam() * run.context.GetTolerance();
  auto twins = [&](const char* when) {
    SCOPED_TRACE(when);
    KROhkAccuPt* low = points[0]->GetAccuPt(0);
    KROhkAccuPt* high = points[1]->GetAccuPt(0);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_NE(low, high);
    EXPECT_EQ(low->GetNextTwin(), high);
    EXPECT_EQ(high->GetNextTwin(), low);
    EXPECT_NEAR(low->GetSurParam().GetU(), 0.0, 1e-12);
    EXPECT_NEAR(high->GetSurParam().GetU(), 10 * KROPI, 1e-9);
    EXPECT_NEAR(low->GetSurParam().GetV(), 3.0, 1e-12);
    EXPECT_NEAR(high->GetSurParam().GetV(), 3.0, 1e-12);
  };
  EXPECT_EQ(rep->GatherCoincidentThkPoints(tolerance), 0);
  EXPECT_EQ(rep->GetNbAccuPts(), 2);
  twins("first gathering");
  EXPECT_EQ(rep->GatherCoincidentThkPoints(tolerance), 0);
  EXPECT_EQ(rep->GetNbAccuPts(), 2);
  twins("second gathering");
  auto* far = new kro_fixtures::StillPoint(&run.context, 1);
  far->SetSurface(0, s, KROSurParam(5 * KROPI, 3.0, s), 0.0);
  far->RecordOffSurParam(0);
  EXPECT_EQ(rep->GatherCoincidentThkPoints(tolerance), 0);
  EXPECT_EQ(rep->GetNbAccuPts(), 3);
  twins("with a third point");
  ASSERT_NE(far->GetAccuPt(0), nullptr);
  EXPECT_EQ(far->GetAccuPt(0)->IsAlone(), 1);
}

}  // namespace
