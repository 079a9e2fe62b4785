// A ribbon that runs back over itself: the section of B by z = 15, seeded
// on the face x = 0 from a quarter of its width, rolled round the box
// without the closure test, comes back over its seed. The overlap is cut
// where the ribbon began, and the ribbon closes with the box's perimeter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROCrvParam.h"
#include "KROMassProperties1D.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonBoxSide.h"
#include "RibbonRunningSeed.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;
using ribbon_test::EdgeLength;

using ribbon_test::RunningRibbon;

int32_t SeedFromAQuarter(KROTopRib& r, ribbon_test::SectionStep& step) {
  return ribbon_test::SeedFromAQuarter(r, step.macro.get(), step.lists[0]);
}

class RibbonSelfOverlap : public ribbon_test::BoxSideTest {
 protected:
  // The inner piece of the section on x = 0 split at a quarter of its
  // length; only the part after the split is live (the seed).
  void Seed() {
    SolveBoxSide();
    if (HasFatalFailure()) return;
    ribbon.reset(new RunningRibbon);
    ASSERT_EQ(SeedFromAQuarter(*ribbon, *step), 3);
    seed = ribbon->GetNuplet(3);
    ASSERT_NEAR(Length(seed), 15.0, 1e-9);
    ASSERT_NEAR(EdgeLength(static_cast<KROEdge*>(seed->GetTrack(1))), 15.0, 1e-9);
  }
  static double Length(KROTopRibNuplet* n) {
    return At(n->GetEndVertex(-1, 1)).DistanceTo(At(n->GetEndVertex(1, 1)));
  }
  KROCell* Face(int32_t index) const { return ribbon->GetNuplet(index)->GetSupp(1)->GetSuppCell(); }
  void TearDown() override {
    ribbon.reset();
    BoxSideTest::TearDown();
  }
  std::unique_ptr<KROTopRib> ribbon;
  KROTopRibNuplet* seed = nullptr;
};

// Rolled forward round the box and onto x = 0 again: the last nuplet runs
// over the seed. It is cut back to the seed's start, where the ribbon
// closes: 15 + 10 + 20 + 10 + 5 = 60, B's perimeter at z = 15.
TEST_F(RibbonSelfOverlap, OneEndCutBackToWhereTheRibbonBegan) {
  Seed();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  ASSERT_TRUE(r.StepOver(1, 4));
  ASSERT_EQ(r.GetEndOfRib(), 7);
  const int32_t end = r.GetEndOfRib();
  KROTopRibNuplet* last = r.GetNuplet(end);
  ASSERT_EQ(Face(end), Face(3));
  // Before the cut the last track crosses the whole face, past the seed's
  // start.
  EXPECT_NEAR(Length(last), 20.0, 1e-9);
  EXPECT_NE(last->GetEndVertex(1, 1), seed->GetEndVertex(-1, 1));

  // More than two ends, or nothing running over anything: no change.
  int directions[3] = {1, -1, 1};
  int32_t ranges[6] = {4, end, 3, 3, 4, end};
  EXPECT_FALSE(r.RemoveSelfIntersecting(3, directions, ranges, false));
  int32_t early[2] = {4, end - 1};
  EXPECT_FALSE(r.RemoveSelfIntersecting(1, directions, early, false));
  EXPECT_EQ(r.GetEndOfRib(), end);
  EXPECT_EQ(early[0], 4);
  EXPECT_EQ(early[1], end - 1);
  // Two ends whose other range is empty in its direction (its bounds
  // outside the list, never read): nothing to compare with.
  const int both[2] = {1, -1};
  int32_t emptyOther[4] = {4, end, 0, 99};
  EXPECT_FALSE(r.RemoveSelfIntersecting(2, both, emptyOther, false));
  EXPECT_EQ(emptyOther[2], 0);
  EXPECT_EQ(emptyOther[3], 99);
  // Bad arguments are refused before anything changes.
  int wrong[1] = {0};
  EXPECT_EQ(ribbon_test::Raised([&] { r.RemoveSelfIntersecting(1, wrong, ranges, false); }), 0x20013);
  int32_t outside[2] = {4, r.GetNbNuplets() + 1};
  EXPECT_EQ(ribbon_test::Raised([&] { r.RemoveSelfIntersecting(1, directions, outside, false); }), 0x20011);
  EXPECT_EQ(r.GetEndOfRib(), end);
  EXPECT_NEAR(Length(last), 20.0, 1e-9);

  int32_t range[2] = {4, end};
  EXPECT_TRUE(r.RemoveSelfIntersecting(1, directions, range, false));
  EXPECT_EQ(r.GetEndOfRib(), end);
  EXPECT_EQ(r.GetNuplet(end), last);
  EXPECT_EQ(range[0], 4);
  EXPECT_EQ(range[1], end);
  // The last track now ends at the seed's start vertex, 5 from the corner.
  EXPECT_EQ(last->GetEndVertex(1, 1), seed->GetEndVertex(-1, 1));
  EXPECT_NEAR(Length(last), 5.0, 1e-9);
  EXPECT_NEAR(EdgeLength(static_cast<KROEdge*>(last->GetTrack(1))), 5.0, 1e-9);
  // One end only: the closure is the caller's.
  EXPECT_NE(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_TRUE(r.CheckIfClosed(0, true));
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  ribbon_test::ExpectOneWire(r, true, 5, 60.0);
}

// Rolled three faces forward and two steps backward (the first quarter of
// x = 0, then y = 20 again): both ends lie on y = 20. The forward one runs
// wholly over the backward one and goes; the ribbon closes with the
// backward one at its start: 60 again, over five tracks.
TEST_F(RibbonSelfOverlap, TwoEndsMeetAndClose) {
  Seed();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  ASSERT_TRUE(r.StepOver(1, 3));
  KROTopRibNuplet* firstForward = r.GetNuplet(4);
  KROTopRibNuplet* forwardEnd = r.GetNuplet(r.GetEndOfRib());
  ASSERT_TRUE(r.StepOver(-1, 2));
  KROTopRibNuplet* backwardEnd = r.GetNuplet(r.GetStartOfRib());
  ASSERT_EQ(backwardEnd->GetSupp(1)->GetSuppCell(), forwardEnd->GetSupp(1)->GetSuppCell());
  ASSERT_NE(backwardEnd, forwardEnd);
  const int32_t live = r.GetEndOfRib() - r.GetStartOfRib() + 1;
  ASSERT_EQ(live, 6);
  const int directions[2] = {1, -1};
  int32_t ranges[4] = {r.GetNupletIndex(firstForward), r.GetEndOfRib(), r.GetStartOfRib(), r.GetStartOfRib()};
  EXPECT_TRUE(r.RemoveSelfIntersecting(2, directions, ranges, false));
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 5);
  EXPECT_EQ(r.GetNuplet(r.GetStartOfRib()), backwardEnd);
  EXPECT_NE(r.GetNuplet(r.GetEndOfRib()), forwardEnd);
  // The ranges follow the nuplets; the dropped end gives way to the new one.
  EXPECT_EQ(ranges[0], r.GetNupletIndex(firstForward));
  EXPECT_EQ(ranges[1], r.GetEndOfRib());
  EXPECT_EQ(ranges[2], r.GetStartOfRib());
  EXPECT_EQ(r.GetNuplet(r.GetEndOfRib())->GetEndVertex(1, 1), backwardEnd->GetEndVertex(-1, 1));
  ribbon_test::ExpectOneWire(r, true, 5, 60.0);
}

// Sections round closed chains of faces, seeded from a quarter of their
// first track and rolled forward one step at a time: the ribbon is cut
// once, on the step that comes back over the seed (not on the steps that
// merely follow it, across a seam too), and then closes with the section's
// whole length. The step that comes back lies on the seed's face, or on
// another face over it (`over`, the solid's face index; -1 the seed's).
struct OverlapCase : ribbon_test::SectionCase {
  int over;
};

// A strip of faces lying round B's sides at x = 0, y = 20, x = 10, y = 0
// and on x = 0 again: the last face covers the first, each on a plane of
// its own, and the strip's ends are free. Faces: 0 the first x = 0, 1
// y = 20, 2 x = 10, 3 y = 0, 4 the second x = 0.
kro_test::Solid StripRoundB(KROGeoFactory* f) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  std::vector<KROMathPoint> corners = kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                           KROMathVector(0, 20, 0), KROMathVector(0, 0, 30));
  // The second x = 0 has its own corners 8 to 11 over 0, 3, 6, 2.
  for (int k : {0, 3, 6, 2}) corners.push_back(corners[static_cast<size_t>(k)]);
  kro_test::AddPolyhedronShell(f, s, s.shell, corners, {{0, 3, 6, 2}, {7, 4, 2, 6}, {7, 5, 1, 4}, {8, 1, 5, 9}, {8, 9, 10, 11}});
  s.body->Completed(1, "RibbonStrip");
  return s;
}

class RibbonSelfOverlapRound : public ribbon_test::WithFactory<::testing::TestWithParam<OverlapCase>> {};

TEST_P(RibbonSelfOverlapRound, CutOnceWhereTheSeedBegan) {
  const OverlapCase& c = GetParam();
  kro_test::Solid s = c.solid(f);
  ribbon_test::SectionStep step(f, s, c.face, c.origin, c.normal);
  step.Solve(1);
  ASSERT_EQ(step.count, 1);
  {
    RunningRibbon r;
    const int32_t second = SeedFromAQuarter(r, step);
    ASSERT_NE(second, 0);
    KROTopRibNuplet* seed = r.GetNuplet(second);
    KROCell* seedFace = seed->GetSupp(1)->GetSuppCell();
    const int directions[1] = {1};
    bool cut = false;
    int steps = 0;
    for (; steps < 8 && !cut; ++steps) {
      ASSERT_TRUE(r.StepOver(1, 1)) << steps;
      int32_t range[2] = {second + 1, r.GetEndOfRib()};
      KROTopRibNuplet* end = r.GetNuplet(r.GetEndOfRib());
      cut = r.RemoveSelfIntersecting(1, directions, range, false) != 0;
      if (cut) {
        EXPECT_EQ(end->GetSupp(1)->GetSuppCell(),
                  c.over < 0 ? seedFace : step.macro->GetSupportImage(s.faces[static_cast<size_t>(c.over)]));
        EXPECT_EQ(r.GetNuplet(r.GetEndOfRib()), end);
        EXPECT_EQ(end->GetEndVertex(1, 1), seed->GetEndVertex(-1, 1));
      }
    }
    ASSERT_TRUE(cut);
    EXPECT_TRUE(r.CheckIfClosed(0, true));
    ribbon_test::ExpectOneWire(r, true, steps + 1, c.length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Solids, RibbonSelfOverlapRound,
    ::testing::Values(
        OverlapCase{{"Box", [](KROGeoFactory* g) { return ribbon_test::BoxB(g); }, 2, {0, 0, 15}, {0, 0, 1}, 60.0}, -1},
        OverlapCase{{"CylinderOfTwoHalves",
                    [](KROGeoFactory* g) {
                      return kro_test::BuildCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                    },
                    2, {0, 0, 5}, {0, 0, 1}, 10.0 * KROPI},
                    -1},
        // One lateral face closing on one seam: every step lies on the
        // seed's face; only the step back over the seed is an overlap.
        OverlapCase{{"CylinderOnOneSeam",
                    [](KROGeoFactory* g) {
                      return kro_test::BuildSeamedCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                    },
                    2, {0, 0, 5}, {0, 0, 1}, 10.0 * KROPI},
                    -1},
        // A sphere r = 5 cut by z = 3: a circle of radius 4.
        OverlapCase{{"Sphere", [](KROGeoFactory* g) { return kro_test::BuildSphere(g, KROMathPoint(0, 0, 0), 5.0); },
                     0, {0, 0, 3}, {0, 0, 1}, 8.0 * KROPI},
                    -1},
        // The strip round B: the step that comes back lies on the last
        // face, over the seed's on another plane of the same place.
        OverlapCase{{"StripOfTwoPlanesOverEachOther", StripRoundB, 0, {0, 0, 15}, {0, 0, 1}, 60.0}, 4}),
    [](const ::testing::TestParamInfo<OverlapCase>& i) { return std::string(i.param.name); });

}  // namespace
