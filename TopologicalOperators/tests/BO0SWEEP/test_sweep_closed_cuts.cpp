// Prisms of open wires closed against their profile limits, cut by blocks:
// the kernel's cut of the closed prism by a block, the prism stopped at the
// next or the last face of a block, and beside that a location among the
// profile limits. The closed faces have thin corners where a chord meets an
// extended end at a small angle (the block's face keeps them as a hole).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROLine.h"
#include "KROMathBox.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

// The spiral wire (0,0), (20,0), (20,20), (0,20), (0,10), (10,10): both
// ends run along +x, so the closure joins the extended ends by the chord.
// Against the sketch the start is extended to x = -0.41 (the sketch's box,
// 0.01 larger, grown by 0.2, and 0.2 beyond), the end, already past the
// box, by 0.2 alone. The chord meets the extensions at about 43 degrees:
// thin corners of the closed face.
const std::vector<KROMathPoint> kSpiral = {KROMathPoint(0, 0, 0),  KROMathPoint(20, 0, 0), KROMathPoint(20, 20, 0),
                                           KROMathPoint(0, 20, 0), KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0)};
const std::vector<KROMathPoint> kSpiralClosed = {KROMathPoint(-0.41, 0, 0), KROMathPoint(20, 0, 0),
                                                 KROMathPoint(20, 20, 0),   KROMathPoint(0, 20, 0),
                                                 KROMathPoint(0, 10, 0),    KROMathPoint(10.2, 10, 0)};
// The L wire (0,10), (0,0), (10,0): its end tangents turn a right angle, so
// the closure joins the extended ends (0,10.2) and (10.2,0) by an arc
// bulging away from the corner (within [0,12]^2).
const std::vector<KROMathPoint> kL = {KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)};

// The prism along +z, offsets 0 and `height`, of the wire closed against
// the sketch.
KROBody* ClosedPrism(KROGeoFactory* f, const std::vector<KROMathPoint>& wire, double height) {
  KROPrism prism(f, Polyline(f, wire), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, height, nullptr);
  prism.SetProfileClosure(1, Rectangle(f, 1, 2));
  prism.Run();
  return prism.GetResult();
}

// The volume of one cell of a cut, through a body of its own holding it.
double CellVolume(KROGeoFactory* f, KROCell* cell) {
  KROBody* b = f->CreateBody();
  KRODomain* lump = b->CreateDomain(3, 3, 3);
  b->AddDomain(lump);
  lump->AddCell(cell, 1);
  const double v = KROBodyChecker::ComputeVolume(b);
  lump->RemoveCell(cell);
  return v;
}

std::vector<double> Volumes(KROGeoFactory* f, const KROListPtrKROCell& cells) {
  std::vector<double> v;
  for (int i = 1; i <= cells.Size(); ++i) v.push_back(CellVolume(f, cells[i]));
  std::sort(v.begin(), v.end());
  return v;
}

void ExpectVolumes(const std::vector<double>& got, std::vector<double> expected) {
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-7 * expected[i]) << i;
}

// The closed faces' caps are boxed as tightly as the faces: the spiral's
// closed face spans [-0.41,20] x [0,20], the L's [0,12]^2 at most (its
// arc bulges away from the corner within it), each cap at z = 0 or 4. A
// box from the plane's parameters in a frame turned along the chord was
// [-10,30]^2 for the spiral.
using ClosedCapBox = OperatorTest;

TEST_F(ClosedCapBox, CapsBoxedAsTheFaces) {
  for (const std::vector<KROMathPoint>* wire : {&kSpiral, &kL}) {
    const bool spiral = wire == &kSpiral;
    KROBody* prism = ClosedPrism(factory, *wire, 4.0);
    KROListPtrKROCell faces;
    prism->GetAllCells(faces, 2);
    int caps = 0;
    for (int32_t i = 1; i <= faces.Size(); ++i) {
      KROMathBox box;
      faces[i]->GetBoundingBox(box);
      if (box.GetHigh().GetZ() - box.GetLow().GetZ() > 1.0) continue;  // a wall
      ++caps;
      const double z = box.GetLow().GetZ() > 2.0 ? 4.0 : 0.0;
      // Boxes may be a little larger than the face (a margin of a few
      // resolutions), never the chord's turned frame's.
      const double slack = 0.05;
      EXPECT_NEAR(box.GetLow().GetZ(), z, slack);
      EXPECT_NEAR(box.GetHigh().GetZ(), z, slack);
      if (spiral) {
        EXPECT_NEAR(box.GetLow().GetX(), -0.41, slack);
        EXPECT_NEAR(box.GetHigh().GetX(), 20.0, slack);
        EXPECT_NEAR(box.GetLow().GetY(), 0.0, slack);
        EXPECT_NEAR(box.GetHigh().GetY(), 20.0, slack);
      } else {
        EXPECT_GT(box.GetLow().GetX(), -slack);
        EXPECT_GT(box.GetLow().GetY(), -slack);
        EXPECT_LT(box.GetHigh().GetX(), 12.0);
        EXPECT_LT(box.GetHigh().GetY(), 12.0);
      }
    }
    EXPECT_EQ(caps, 2);
  }
}

// The closed prism of height 4 (volume V) cut by a block: a slab z in [1,2]
// wider than the profile parts it into V/4 and V/2 outside the slab and
// V/4 inside, the slab keeping the rest, a ring; a block holding the whole
// prism keeps V inside and its own volume less V outside. Both argument
// orders (the prism trimmed by the block, the block by the prism). V is the
// closed polygon's area times 4 for the spiral; for the L, whose arc the
// closure derives from the sketch's box, the prism's own volume.
struct CutCase {
  const char* name;
  const std::vector<KROMathPoint>* wire;
  bool slab;          // the slab, else the block around the prism
  bool prismTrimmed;  // the prism is the body to trim
};

class ClosedPrismCut : public OperatorTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ClosedPrismCut, PartsThePrismAndTheBlock) {
  const CutCase& c = GetParam();
  const bool spiral = c.wire == &kSpiral;
  KROBody* prism = ClosedPrism(factory, *c.wire, 4.0);
  ASSERT_EQ(Defect(prism), "");
  const double v = Volume(prism);
  if (spiral) {
    EXPECT_NEAR(v, 4.0 * PolygonArea(kSpiralClosed), 4.0 * PolygonArea(kSpiralClosed) * 1e-7);
  }
  KROBody* block = c.slab ? Block(factory, KROMathPoint(-5, -5, 1), KROMathPoint(25, 25, 2))
                          : Block(factory, KROMathPoint(-50, -50, -10), KROMathPoint(50, 50, 20));
  const double blockVolume = c.slab ? 900.0 : 300000.0;
  std::vector<double> prismCells = {v / 4.0, v / 2.0}, common = {v / 4.0}, blockCells = {blockVolume - v / 4.0};
  if (!c.slab) {
    prismCells.clear();
    common = {v};
    blockCells = {blockVolume - v};
  }
  KROTopologicalOperator op(factory);
  KROListPtrKROBody toTrim, tools;
  toTrim.Append(c.prismTrimmed ? prism : block);
  tools.Append(c.prismTrimmed ? block : prism);
  KROListPtrKROCell cells1, cells2, cells12;
  KROBody* cut = op.CutBodies(toTrim, tools, cells1, cells2, cells12);
  ASSERT_NE(cut, nullptr);
  ExpectVolumes(Volumes(factory, cells1), c.prismTrimmed ? prismCells : blockCells);
  ExpectVolumes(Volumes(factory, cells12), common);
  ExpectVolumes(Volumes(factory, cells2), c.prismTrimmed ? blockCells : prismCells);
  // The block's cells alone make a body of its volume less the prism's.
  KROListPtrKROCell* ofPrism = c.prismTrimmed ? &cells1 : &cells2;
  for (const KROListPtrKROCell* list : {ofPrism, &cells12})
    for (int i = 1; i <= list->Size(); ++i) op.ToggleSelection((*list)[i]);
  KROBody* built = factory->CreateBody();
  op.BuildTrimmedBody(built);
  EXPECT_EQ(Defect(built), "");
  EXPECT_NEAR(Volume(built), blockCells[0], blockCells[0] * 1e-7);
  EXPECT_EQ(built->GetNbDomains(), 1);
  op.RemoveBody(cut);
  // The bodies are as they were.
  EXPECT_NEAR(Volume(prism), v, v * 1e-9);
  EXPECT_EQ(Count(block, 2), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ClosedPrismCut,
    ::testing::Values(CutCase{"SpiralSlab", &kSpiral, true, true}, CutCase{"SpiralSlabAsTool", &kSpiral, true, false},
                      CutCase{"SpiralAround", &kSpiral, false, true},
                      CutCase{"SpiralAroundAsTool", &kSpiral, false, false}, CutCase{"LSlab", &kL, true, true},
                      CutCase{"LSlabAsTool", &kL, true, false}, CutCase{"LAround", &kL, false, true},
                      CutCase{"LAroundAsTool", &kL, false, false}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// The closed prism from z = 0 stopped by the block B = [-5,25]^2 x [6,8]
// at its next face (z = 6) or its last (z = 8): the closed face's area
// times the height, one lump, the closed face's 8 walls (5 for the L) and
// two caps. Stopped at the last face, the walls went through the near face
// (z = 6): each edge along z is still one edge from the bottom to the top,
// so the prism of the closed face's n corners has 3n edges and 2n vertices
// (spiral 24 and 16, L 15 and 10), n of them from the bottom to the top.
// Beside it, for the spiral, the start's profile limit an Until limit on the slab S = [-3,-2] x [-5,5] x [-1,10] (not the sketch: a
// location): the start is extended past S (to x = -3.41), and the trim by
// S takes off the tip beyond it (x < -3), the part inside S staying: the
// area is the closed face's with x >= -3, S's face x = -3 one face more.
// The limits keep their types and bodies, the bodies are as they were, and
// the whole journal names the result from the wire and the bodies.
struct LimitCase {
  const char* name;
  const std::vector<KROMathPoint>* wire;
  KROLimitType type;
  double height;
  bool location;
};

class ClosedPrismLimit : public OperatorTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ClosedPrismLimit, StopsAtTheBlock) {
  const LimitCase& c = GetParam();
  const bool spiral = c.wire == &kSpiral;
  KROBody* block = Block(factory, KROMathPoint(-5, -5, 6), KROMathPoint(25, 25, 8));
  KROBody* slab = Block(factory, KROMathPoint(-3, -5, -1), KROMathPoint(-2, 5, 10));
  KROBody* profile = Polyline(factory, *c.wire);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, &journal);
  KROBody* sketch = Rectangle(factory, 1, 2);
  prism.SetProfileClosure(1, sketch);
  if (c.location) prism.SetLimit(StartProfile, Until, 0, 0.0, slab, nullptr, Closing, 0);
  prism.SetLimit(End, c.type, 0, 0.0, block, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  // The closed face's area: the polygon's for the spiral (clipped at the
  // slab's near face with the location); for the L, from a closed prism
  // of height 1 of the same wire.
  double area = 0.0;
  if (!spiral) {
    area = Volume(ClosedPrism(factory, *c.wire, 1.0));
  } else if (c.location) {
    std::vector<KROMathPoint> closed = kSpiralClosed;
    closed.front() = KROMathPoint(-3.41, 0, 0);
    area = PolygonArea(ClipRightOf(closed, -3.0));
  } else {
    area = PolygonArea(kSpiralClosed);
  }
  const double volume = c.height * area;
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(Count(result, 2), (spiral ? 10 : 7) + (c.location ? 1 : 0));
  // The location's trim adds a corner: the tip's two at x = -3 for the
  // extension's.
  const int corners = (spiral ? 8 : 5) + (c.location ? 1 : 0);
  const int edges = Count(result, 1), vertices = Count(result, 0);
  {
    EXPECT_EQ(edges, 3 * corners);
    EXPECT_EQ(vertices, 2 * corners);
    // Every edge is a cap's (both ends at z = 0 or at the height) or runs
    // from the bottom to the top.
    KROListPtrKROCell all;
    result->GetAllCells(all, 1);
    int along = 0;
    for (int32_t i = 1; i <= all.Size(); ++i) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(all[i])->GetVertices(&a, &b);
      const double za = a->GetPoint()->GetMathPoint().GetZ(), zb = b->GetPoint()->GetMathPoint().GetZ();
      if (std::fabs(za - zb) <= 1e-9) continue;
      EXPECT_NEAR(std::fabs(za - zb), c.height, 1e-9) << i;
      ++along;
    }
    EXPECT_EQ(along, corners);
  }
  // One closed shell of genus 0.
  EXPECT_EQ(vertices - edges + Count(result, 2), 2);
  EXPECT_EQ(prism.GetLimit(End)->GetType(), c.type);
  EXPECT_EQ(prism.GetLimit(End)->GetLimit(), block);
  if (c.location) {
    EXPECT_EQ(prism.GetLimit(StartProfile)->GetType(), Until);
    EXPECT_EQ(prism.GetLimit(StartProfile)->GetLimit(), slab);
  }
  EXPECT_NEAR(Volume(block), 1800.0, 1800.0 * 1e-7);
  EXPECT_EQ(Count(block, 2), 6);
  EXPECT_NEAR(Volume(slab), 110.0, 110.0 * 1e-7);
  EXPECT_EQ(Count(slab, 2), 6);
  // The sketch is a tool of the cut too (the closure's limits).
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(block, 0);
  checker.AddInputBody(sketch, 0);
  if (c.location) checker.AddInputBody(slab, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ClosedPrismLimit,
    ::testing::Values(LimitCase{"SpiralNext", &kSpiral, NextAlongAxis, 6.0, false},
                      LimitCase{"SpiralLast", &kSpiral, LastAlongAxis, 8.0, false},
                      LimitCase{"SpiralNextBesideALocation", &kSpiral, NextAlongAxis, 6.0, true},
                      LimitCase{"SpiralLastBesideALocation", &kSpiral, LastAlongAxis, 8.0, true},
                      LimitCase{"LNext", &kL, NextAlongAxis, 6.0, false},
                      LimitCase{"LLast", &kL, LastAlongAxis, 8.0, false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The spiral's prism stopped at the block's last face (its walls through
// the block's near face, z = 6, one face each with edges from the bottom to
// the top). The frozen result is then united with the box
// [5,6] x [-1,1] x [2,3] across its wall y = 0 by the kernel: 8 A + 1 (the
// half of the box with y < 0), the prism as it was.
TEST_F(ClosedPrismLimit, FrozenResultUnitedAfterwards) {
  KROBody* block = Block(factory, KROMathPoint(-5, -5, 6), KROMathPoint(25, 25, 8));
  KROPrism prism(factory, Polyline(factory, kSpiral), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, nullptr);
  prism.SetProfileClosure(1, Rectangle(factory, 1, 2));
  prism.SetLimit(End, LastAlongAxis, 0, 0.0, block, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  ASSERT_EQ(result->GetFreezeMode(), KROBodyFreezeOn);
  const double volume = 8.0 * PolygonArea(kSpiralClosed);
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  const int edges = Count(result, 1), vertices = Count(result, 0);
  KROBody* box = Block(factory, KROMathPoint(5, -1, 2), KROMathPoint(6, 1, 3));
  KROTopologicalOperator op(factory);
  KROBody* united = nullptr;
  EXPECT_EQ(kro_test_support::RaisedError([&] { united = op.Union(result, box); }), "");
  ASSERT_NE(united, nullptr);
  EXPECT_EQ(Defect(united), "");
  EXPECT_NEAR(Volume(united), volume + 1.0, volume * 1e-7);
  EXPECT_EQ(Defect(result), "");
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(Count(result, 1), edges);
  EXPECT_EQ(Count(result, 0), vertices);
}

}  // namespace
