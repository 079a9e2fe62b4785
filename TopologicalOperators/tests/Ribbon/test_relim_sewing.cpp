// The strips on B's edge E relimited by the driver and sewn into B in one
// run: the skin is a shell of B's body (as the rolling leaves it), the
// driver cuts it to its limits and marks B's faces, and the sewing puts it
// into B's shell. In place and turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "KROBlendRlm.h"
#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonSewingSkins.h"
#include "RibbonStripSewing.h"
#include "RibbonStrips.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Placement;

constexpr double kResolution = 0.001;

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

double Area(const KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  return mp->GetArea();
}

int Count(KRODomain* shell, int16_t dim) {
  KROListPtrKROCell cells;
  shell->GetAllCells(cells, dim);
  return cells.Size();
}

class RelimAndSew : public ::testing::TestWithParam<std::tuple<bool, int, bool>> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

TEST_P(RelimAndSew, OneClosedShellOfSevenFaces) {
  const bool blend = std::get<0>(GetParam());
  const int skin = std::get<1>(GetParam());
  const Placement place = std::get<2>(GetParam())
                              ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                             KROMathVector(7, -4, 2))
                              : Placement();
  const double size = 2.0;
  KROPLXJournalList journal;
  ribbon_test::SewnStrip sewn;
  ASSERT_EQ(ribbon_test::RelimitAndSewStrip(f, blend, size, skin, place, &journal, sewn), 0);
  const kro_test::Solid& b = sewn.b;
  KROFace* stripFace = sewn.face;
  const std::vector<KROSurface*>& surfaces = sewn.surfaces;
  EXPECT_EQ(b.body->GetNbDomains(), 1);
  EXPECT_TRUE(b.shell->IsClosed());
  EXPECT_TRUE(b.shell->Owns(stripFace));
  EXPECT_EQ(Count(b.shell, 2), 7);
  // Each relimitation track is two edges, joined where the test seeded its
  // ribbon (half way along): that vertex bounds those two edges only.
  EXPECT_EQ(Count(b.shell, 1), 15 + 2);
  KROListPtrKROCell vertices;
  b.shell->GetAllCells(vertices, 0);
  EXPECT_EQ(vertices.Size(), 10 + 2);
  int seeds = 0;
  const double half = blend ? size * (1 - std::sqrt(0.5)) : size / 2;
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    auto* v = static_cast<KROVertex*>(vertices[i]);
    for (double z : {0.0, 30.0})
      if (ribbon_test::At(v).DistanceTo(place.At(10 - half, 20 - half, z)) <= kResolution) {
        ++seeds;
        KROListPtrKROCell edges;
        b.shell->GetAllCells(edges, 1);
        int at = 0;
        for (int32_t k = 1; k <= edges.Size(); ++k)
          at += ribbon_test::End(static_cast<KROEdge*>(edges[k]), true) == v ||
                ribbon_test::End(static_cast<KROEdge*>(edges[k]), false) == v;
        EXPECT_EQ(at, 2) << z;
      }
  }
  EXPECT_EQ(seeds, 2);
  const double cut = blend ? 4 - KROPI : 2;
  EXPECT_NEAR(Volume(b.body), 6000 - cut * 30, 30 * cut * kResolution / 10);
  const double stripArea = blend ? 30 * KROPI : 60 * std::sqrt(2.0);
  EXPECT_NEAR(Area(stripFace), stripArea, 1e-4 * stripArea);
  // The cut faces z = 0, x = 10, y = 20 and z = 30, each journaled (23)
  // into its kept piece, the others as they were.
  const double areas[6] = {200 - cut, 300, 600, 540, 240, 200 - cut};
  std::vector<KROFace*> kept(6, nullptr);
  for (int32_t k = 1; k <= b.shell->GetNbCellUses(); ++k) {
    auto* face = static_cast<KROFace*>(b.shell->GetCell(k));
    for (size_t i = 0; i < 6; ++i)
      if (face->GetSurface() == surfaces[i]) {
        EXPECT_EQ(kept[i], nullptr) << i;
        kept[i] = face;
      }
  }
  for (size_t i = 0; i < 6; ++i) {
    ASSERT_NE(kept[i], nullptr) << i;
    EXPECT_NEAR(Area(kept[i]), areas[i], 1e-4 * areas[i]) << i;
    EXPECT_EQ(kept[i] == b.faces[i], i == ribbon_test::Y0 || i == ribbon_test::X0) << i;
  }
  int cuts = 0;
  for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child)) {
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item || item->GetType() != 23) continue;
    ++cuts;
    ASSERT_EQ(item->GetOldObjects().Size(), 1);
    ASSERT_EQ(item->GetNewObjects().Size(), 1);
    const auto at = std::find(b.faces.begin(), b.faces.end(), item->GetOldObjects()[1]);
    ASSERT_NE(at, b.faces.end());
    EXPECT_EQ(item->GetNewObjects()[1], kept[static_cast<size_t>(at - b.faces.begin())]);
  }
  EXPECT_EQ(cuts, 4);
}

// A blend strip r = 0.66767668742115682 on B turned and moved at random
// (the invariant harness's seed 119), the skin as support 1: each
// relimitation track leaves B's end face's border tangentially, which the
// face's cut orders by curvature; B is one closed shell of 7 faces and
// keeps its volume.
TEST(RelimAndSewPlaced, BlendTrackTangentToTheEndFacesBorder) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  {
    Placement place;
    place.origin = KROMathPoint(-9.4738473861766295, -16.854916343803975, -13.350522958256779);
    place.ex = KROMathVector(-0.56431595642828913, 0.65890859730862061, 0.49738009782580922);
    place.ey = KROMathVector(0.81226609396728477, 0.55082876269720837, 0.19186314595719717);
    place.ez = KROMathVector(-0.14755098749773099, 0.51227642399221207, -0.84605057266702199);
    const double r = 0.66767668742115682;
    ribbon_test::SewnStrip sewn;
    ASSERT_EQ(ribbon_test::RelimitAndSewStrip(f, true, r, 1, place, nullptr, sewn), 0);
    EXPECT_TRUE(sewn.b.shell->IsClosed());
    EXPECT_EQ(Count(sewn.b.shell, 2), 7);
    const double cut = (1 - KROPI / 4) * r * r, width = KROPI * r / 2;
    EXPECT_NEAR(Volume(sewn.b.body), 6000 - 30 * cut, 30 * width * kResolution / 10);
    EXPECT_NEAR(Area(sewn.face), 30 * width, 1e-4 * 30 * width);
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(FlatAndBlend, RelimAndSew,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2), ::testing::Bool()));

}  // namespace
