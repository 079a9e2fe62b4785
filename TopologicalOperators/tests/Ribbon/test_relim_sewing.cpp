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
#include "KROBodyChecker.h"
#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROIntersectRib.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KRORibTopoCleanUp.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROTopRibNuplet.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonCrossingRelimitation.h"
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
  // One edge per relimitation track: the closed shell of the block with
  // its edge E replaced by the strip.
  EXPECT_EQ(Count(b.shell, 1), 15);
  EXPECT_EQ(Count(b.shell, 0), 10);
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
  // The faces the cuts replaced by their pieces (B's four, the strip's
  // face before the relimitation) are left to the host's commit: removed
  // then, none of them is left in the factory and every edge of B bounds
  // its two faces and no other.
  auto mostOnAnEdge = [&] {
    KROListPtrKROCell edges;
    b.shell->GetAllCells(edges, 1);
    int most = 0;
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      KROListPtrKROCell bounded;
      edges[k]->GetBnddCells(nullptr, bounded, 2);
      most = std::max(most, static_cast<int>(bounded.Size()));
    }
    return most;
  };
  EXPECT_EQ(mostOnAnEdge(), 3);
  EXPECT_EQ(RemoveReplacedFaces(b.body), 5);
  EXPECT_EQ(RemoveReplacedFaces(b.body), 0);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(f->IsValidObject(b.faces[i]), kept[i] == b.faces[i] ? 1 : 0) << i;
  EXPECT_EQ(mostOnAnEdge(), 2);
  EXPECT_EQ(Count(b.shell, 2), 7);
  KROBodyChecker checker(b.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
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
    EXPECT_EQ(Count(sewn.b.shell, 1), 15);
    EXPECT_EQ(Count(sewn.b.shell, 0), 10);
    const double cut = (1 - KROPI / 4) * r * r, width = KROPI * r / 2;
    EXPECT_NEAR(Volume(sewn.b.body), 6000 - 30 * cut, 30 * width * kResolution / 10);
    EXPECT_NEAR(Area(sewn.face), 30 * width, 1e-4 * 30 * width);
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(FlatAndBlend, RelimAndSew,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2), ::testing::Bool()));

// Two flat strips d = 2 crossing at B's corner (10, 20, 30), one skin shell
// of B's body, relimited by the driver: each of the four relimitation
// ribbons (by z = 0 and z = 30 on the strip along E, by y = 20 and y = 0 on
// the strip along x = 10, z = 30) is solved at once from its seed on x = 10
// to the strip's other track, one nuplet with no free end before the run,
// and the run closes; the closed ribbons are then examined for crossings.
// In place and turned, the ribbons of scar number 0 or 1.
class RelimCrossing : public ::testing::TestWithParam<std::tuple<bool, int>> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  Placement Place() const {
    return std::get<0>(GetParam()) ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                                   KROMathVector(7, -4, 2))
                                   : Placement();
  }
  int Scar() const { return std::get<1>(GetParam()); }
  KROGeoFactory* f = nullptr;
};

TEST_P(RelimCrossing, FourRibbonsFromTrackToTrack) {
  ribbon_test::CrossingStrips scene;
  ASSERT_EQ(ribbon_test::RelimitCrossingStrips(f, Place(), scene, Scar()), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(scene.nuplets[i], 1) << i;
    EXPECT_EQ(scene.freeEnds[i], 0) << i;
  }
}

// The ribbons by z = 30 (on the first strip) and by y = 20 (on the second)
// meet only at their ends at (8, 20, 30), on B's edge between those faces:
// their tracks on B are intersected there, on the border of each support
// face, whichever ribbon is walked. One pair at (8, 20, 30), ribbon 0's
// contact first, each contact on its own ribbon's track and linked to the
// other's; the crossing is an end vertex of the track scanned against the
// walked one. The ribbon by z = 0 meets neither.
TEST_P(RelimCrossing, RibbonsMeetingAtTheirEndsOnTheEdgeBetweenTheirFaces) {
  for (int walked : {0, 1}) {
    SCOPED_TRACE(walked);
    KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    ribbon_test::CrossingStrips scene;
    const Placement place = Place();
    auto check = [&](KROBlendRlm& driver) {
      KRORlmRib* ribbons[2] = {driver.GetRlmRib(2), driver.GetRlmRib(3)};
      KROEdge* tracks[2] = {nullptr, nullptr};
      for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(ribbons[r]->GetNbNuplets(), 1);
        tracks[r] = static_cast<KROEdge*>(ribbons[r]->GetNuplet(ribbons[r]->GetStartOfRib())->GetTrack(2));
      }
      const int32_t i0 = ribbons[0]->GetStartOfRib(), i1 = ribbons[1]->GetStartOfRib();
      // Walked: the ribbon whose step is not 0 when the other's is.
      KROIntersectRib crossing(ribbons[0], walked == 1 ? 0 : 1, i0, i0, 2);
      crossing.SetVsRib(ribbons[1], 1, i1, i1, 2);
      std::vector<KROIntersectRib::ContactPair> contacts;
      KRORawCollint first, second;
      crossing.Run(contacts, first, second);
      EXPECT_EQ(contacts.size(), 1u);
      if (contacts.size() != 1) return false;
      EXPECT_EQ(first[1], i0);
      EXPECT_EQ(second[1], i1);
      KROVertex* v = contacts[0].first.GetEndVertex();
      EXPECT_EQ(contacts[0].second.GetEndVertex(), v);
      EXPECT_LT(v->GetPoint()->GetMathPoint().DistanceTo(place.At(8, 20, 30)), kResolution);
      EXPECT_EQ(contacts[0].first.GetTrackCell(), tracks[0]);
      EXPECT_EQ(contacts[0].second.GetTrackCell(), tracks[1]);
      EXPECT_EQ(contacts[0].first.GetLinkCell(), tracks[1]);
      KROVertex *a = nullptr, *b = nullptr;
      tracks[1 - walked]->GetVertices(&a, &b);
      EXPECT_TRUE(v == a || v == b);
      // The ribbon by z = 0 ends on other edges of B: no crossing with
      // the ribbon by y = 20.
      KRORlmRib* bottom = driver.GetRlmRib(1);
      KROIntersectRib apart(bottom, 1, bottom->GetStartOfRib(), bottom->GetEndOfRib(), 2);
      apart.SetVsRib(ribbons[1], 1, i1, i1, 2);
      std::vector<KROIntersectRib::ContactPair> none;
      KRORawCollint n0, n1;
      apart.Run(none, n0, n1);
      EXPECT_TRUE(none.empty());
      return false;
    };
    EXPECT_EQ(ribbon_test::RelimitCrossingStrips(g, place, scene, Scar(), check), 0);
    PLXCloseRootContainer(g);
  }
}

// The crossing at (8, 20, 30), where the ribbons by z = 30 and by y = 20
// meet on B's edge between those faces, starts one self-relimitation
// ribbon along the strips' intersection, to (10, 18, 28) where their
// tracks on x = 10 cross (2 sqrt(3), ending on the skin's border: end kind
// 1); the two ribbons that met there run into what it cuts away and go,
// the ribbons by z = 0 and by y = 0 stay. In place and turned, either scar
// number (the crossings examined over the whole range).
TEST_P(RelimCrossing, SelfRelimitationRibbonAlongTheStripsIntersection) {
  ribbon_test::CrossingStrips scene;
  const Placement place = Place();
  ASSERT_EQ(ribbon_test::RelimitCrossingStrips(f, place, scene, Scar()), 0);
  ASSERT_EQ(scene.selfRelimitations, 1);
  EXPECT_EQ(scene.selfEndKind, 1);
  EXPECT_EQ(scene.ribbonsLeft, 2);
  const KROMathPoint a = place.At(10, 18, 28), c = place.At(8, 20, 30);
  for (int k = 0; k < 2; ++k) {
    const KROMathPoint* e = scene.selfEnds[k];
    const bool forward = e[0].DistanceTo(a) < e[1].DistanceTo(a);
    EXPECT_LT(e[forward ? 0 : 1].DistanceTo(a), kResolution) << k;
    EXPECT_LT(e[forward ? 1 : 0].DistanceTo(c), kResolution) << k;
    EXPECT_NEAR(e[0].DistanceTo(e[1]), 2 * std::sqrt(3.0), kResolution) << k;
  }
}

// The self-relimitation cuts each strip by the other along
// (10, 18, 28)-(8, 20, 30), leaving the faces P Q C A (2 sqrt(2) x 29) and
// R A C S (2 sqrt(2) x 19) joined along it, and the sewing makes B one
// closed shell of 8 faces, 17 edges and 11 vertices of
// V = 6000 - 60 - 40 + 8 / 3.
TEST_P(RelimCrossing, CutAtTheirCrossingAndSewn) {
  ribbon_test::CrossingStrips scene;
  ASSERT_EQ(ribbon_test::RelimitCrossingStrips(f, Place(), scene, Scar()), 0);
  KROListPtrKROCell left;
  scene.skin->GetAllCells(left, 2);
  ASSERT_EQ(left.Size(), 2);
  const double areas[2] = {2 * std::sqrt(2.0) * 29, 2 * std::sqrt(2.0) * 19};
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(Area(static_cast<KROFace*>(left[i + 1])), areas[i], 1e-4 * areas[i]) << i;
  const kro_test::Solid& b = scene.b;
  {
    KROSewing sewing(scene.skin, b.shell, b.body, b.body, nullptr);
    sewing.Run(1);
  }
  b.body->RemoveDomain(scene.skin);
  f->Remove(scene.skin);
  EXPECT_TRUE(b.shell->IsClosed());
  EXPECT_EQ(Count(b.shell, 2), 8);
  EXPECT_EQ(Count(b.shell, 1), 17);
  EXPECT_EQ(Count(b.shell, 0), 11);
  const double volume = 6000 - 60 - 40 + 8.0 / 3;
  EXPECT_NEAR(Volume(b.body), volume, 100 * kResolution);
}

// The same on curved skins: blend strips r = 2 on E and on the edge
// x = 10, z = 30, cylinders about x = 8, y = 18 and about x = 8, z = 28,
// meet along the quarter ellipse y - 18 = z - 28 from (10, 18, 28) to
// (8, 20, 30). Cut along it, the blend on E keeps 2 (28 pi / 2 + 2) =
// 28 pi + 4 and the other 18 pi + 4; sewn, B is one closed shell of 8
// faces, 17 edges and 11 vertices, V = 6000 - 50 (4 - pi) + (40 / 3 - 4 pi)
// (the two blends' cuts share the corner piece
// integral over [0, 2] of (2 - sqrt(4 - u^2))^2 du = 40 / 3 - 4 pi).
TEST_P(RelimCrossing, BlendStripsCutAlongTheirIntersectionAndSewn) {
  ribbon_test::CrossingStrips scene;
  const Placement place = Place();
  ASSERT_EQ(ribbon_test::RelimitCrossingStrips(f, place, scene, Scar(), nullptr, true), 0);
  ASSERT_EQ(scene.selfRelimitations, 1);
  EXPECT_EQ(scene.ribbonsLeft, 2);
  KROListPtrKROCell left;
  scene.skin->GetAllCells(left, 2);
  ASSERT_EQ(left.Size(), 2);
  const double areas[2] = {28 * KROPI + 4, 18 * KROPI + 4};
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(Area(static_cast<KROFace*>(left[i + 1])), areas[i], 1e-4 * areas[i]) << i;
  const kro_test::Solid& b = scene.b;
  {
    KROSewing sewing(scene.skin, b.shell, b.body, b.body, nullptr);
    sewing.Run(1);
  }
  b.body->RemoveDomain(scene.skin);
  f->Remove(scene.skin);
  EXPECT_TRUE(b.shell->IsClosed());
  EXPECT_EQ(Count(b.shell, 2), 8);
  EXPECT_EQ(Count(b.shell, 1), 17);
  EXPECT_EQ(Count(b.shell, 0), 11);
  const double volume = 6000 - 50 * (4 - KROPI) + (40.0 / 3 - 4 * KROPI);
  EXPECT_NEAR(Volume(b.body), volume, 100 * kResolution);
}

// The skin as support 2: flat and blend strips cut at their crossing and
// sewn as with the skin as support 1 (the selection's anchor is then the
// other strip, and the side the relimitation keeps of the skin, its right,
// turns the sides the faces to delete are read on).
TEST_P(RelimCrossing, SkinAsSupportTwo) {
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend);
    KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    {
      ribbon_test::CrossingStrips scene;
      ASSERT_EQ(ribbon_test::RelimitCrossingStrips(g, Place(), scene, Scar(), nullptr, blend, 2.0, 2), 0);
      EXPECT_EQ(scene.selfRelimitations, 1);
      ribbon_test::SewCrossingStrips(g, scene);
      EXPECT_TRUE(scene.b.shell->IsClosed());
      EXPECT_EQ(Count(scene.b.shell, 2), 8);
      EXPECT_EQ(Count(scene.b.shell, 1), 17);
      EXPECT_EQ(Count(scene.b.shell, 0), 11);
      const double volume =
          blend ? 6000 - 50 * (4 - KROPI) + (40.0 / 3 - 4 * KROPI) : 6000 - 60 - 40 + 8.0 / 3;
      EXPECT_NEAR(Volume(scene.b.body), volume, 100 * kResolution);
    }
    PLXCloseRootContainer(g);
  }
}

// With a journal: the skin faces the self-relimitation cuts away are
// found among the journal's latest images of the strips' faces; the
// result is the same, and the sewing journals each of B's five cut faces
// (x = 10, y = 20, z = 30 and z = 0, y = 0) into its one kept piece (23).
TEST_P(RelimCrossing, WithAJournal) {
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend);
    KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    {
      KROPLXJournalList journal;
      ribbon_test::CrossingStrips scene;
      ASSERT_EQ(ribbon_test::RelimitCrossingStrips(g, Place(), scene, Scar(), nullptr, blend, 2.0, 1, &journal), 0);
      EXPECT_EQ(scene.selfRelimitations, 1);
      KROListPtrKROCell left;
      scene.skin->GetAllCells(left, 2);
      ASSERT_EQ(left.Size(), 2);
      const double areas[2] = {blend ? 28 * KROPI + 4 : 2 * std::sqrt(2.0) * 29,
                               blend ? 18 * KROPI + 4 : 2 * std::sqrt(2.0) * 19};
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(Area(static_cast<KROFace*>(left[i + 1])), areas[i], 1e-4 * areas[i]) << i;
      KROPLXJournalList sewn;
      ribbon_test::SewCrossingStrips(g, scene, &sewn);
      EXPECT_TRUE(scene.b.shell->IsClosed());
      EXPECT_EQ(Count(scene.b.shell, 2), 8);
      int cuts = 0;
      for (KROPLXJournal* child = sewn.Next(); child; child = sewn.Next(child)) {
        const KROPLXJournalItem* item = child->CastToReportItem();
        if (item && item->GetType() == 23) ++cuts;
      }
      EXPECT_EQ(cuts, 5);
      const double volume =
          blend ? 6000 - 50 * (4 - KROPI) + (40.0 / 3 - 4 * KROPI) : 6000 - 60 - 40 + 8.0 / 3;
      EXPECT_NEAR(Volume(scene.b.body), volume, 100 * kResolution);
    }
    PLXCloseRootContainer(g);
  }
}

// The second strip on B's other top edge at the corner, y = 20, z = 30
// (the plane y + z = 48 flat, the cylinder about y = 18, z = 28 blend):
// the ribbons by z = 30 (on the first) and by x = 10 (on the second) meet
// at (10, 18, 30), on B's edge between those faces; the strips are cut
// along (10, 18, 30)-(8, 20, 28) (flat 2 sqrt(2) x 29 and x 9; blend
// 28 pi + 4 and 8 pi + 4) and sewn: 8 faces, 17 edges, 11 vertices,
// V = 6000 - 60 - 20 + 8 / 3 flat, 6000 - 40 (4 - pi) + 40 / 3 - 4 pi blend.
TEST_P(RelimCrossing, OtherCornerEdge) {
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend);
    KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    {
      ribbon_test::CrossingStrips scene;
      const Placement place = Place();
      ASSERT_EQ(
          ribbon_test::RelimitCrossingStrips(g, place, scene, Scar(), nullptr, blend, 2.0, 1, nullptr, true), 0);
      ASSERT_EQ(scene.selfRelimitations, 1);
      const KROMathPoint* e = scene.selfEnds[0];
      const KROMathPoint a = place.At(10, 18, 30), c = place.At(8, 20, 28);
      EXPECT_LT(std::min(e[0].DistanceTo(a) + e[1].DistanceTo(c), e[0].DistanceTo(c) + e[1].DistanceTo(a)),
                2 * kResolution);
      KROListPtrKROCell left;
      scene.skin->GetAllCells(left, 2);
      ASSERT_EQ(left.Size(), 2);
      const double areas[2] = {blend ? 28 * KROPI + 4 : 2 * std::sqrt(2.0) * 29,
                               blend ? 8 * KROPI + 4 : 2 * std::sqrt(2.0) * 9};
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(Area(static_cast<KROFace*>(left[i + 1])), areas[i], 1e-4 * areas[i]) << i;
      ribbon_test::SewCrossingStrips(g, scene);
      EXPECT_TRUE(scene.b.shell->IsClosed());
      EXPECT_EQ(Count(scene.b.shell, 2), 8);
      EXPECT_EQ(Count(scene.b.shell, 1), 17);
      EXPECT_EQ(Count(scene.b.shell, 0), 11);
      const double volume =
          blend ? 6000 - 40 * (4 - KROPI) + (40.0 / 3 - 4 * KROPI) : 6000 - 60 - 20 + 8.0 / 3;
      EXPECT_NEAR(Volume(scene.b.body), volume, 100 * kResolution);
    }
    PLXCloseRootContainer(g);
  }
}

// Blend strips r = 1.9993598819388678 on E and on y = 20, z = 30, B turned
// and moved at random (the invariant harness's seed 28 of
// CrossingStripsSewnIntoB), the skin as support 1: the intersection
// answers the self-relimitation track's pcurve on the second strip's
// cylinder one period (2 pi r) away from the face, which was then not cut
// along it (no face of it deleted, and the sewing met its two border
// pieces on y = 20 with contradictory sides: "Bad side"); the pcurve is
// moved into the face's box first.
TEST(RelimCrossingPlaced, BlendOnTheOtherCornerEdge) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  {
    Placement place;
    place.origin = KROMathPoint(9.4284588531955649, 8.3556044928039732, 2.5564349706336102);
    place.ex = KROMathVector(0.20483540944591591, -0.58208660818880431, -0.78690382868834585);
    place.ey = KROMathVector(0.12868801265332214, -0.78095596011945678, 0.61118506506068671);
    place.ez = KROMathVector(-0.97029987655181238, -0.226457432912128, -0.085059865050367112);
    const double r = 1.9993598819388678;
    ribbon_test::CrossingStrips scene;
    ASSERT_EQ(ribbon_test::RelimitCrossingStrips(f, place, scene, 1, nullptr, true, r, 1, nullptr, true), 0);
    KROListPtrKROCell left;
    scene.skin->GetAllCells(left, 2);
    ASSERT_EQ(left.Size(), 2);
    // Each blend kept up to the mitre (30 - r) + r sin(angle), resp.
    // (10 - r) + r sin(angle), across its quarter circle.
    const double areas[2] = {r * ((30 - r) * KROPI / 2 + r), r * ((10 - r) * KROPI / 2 + r)};
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(Area(static_cast<KROFace*>(left[i + 1])), areas[i], 1e-4 * areas[i]) << i;
    ribbon_test::SewCrossingStrips(f, scene);
    EXPECT_TRUE(scene.b.shell->IsClosed());
    EXPECT_EQ(Count(scene.b.shell, 2), 8);
    const double cut = (1 - KROPI / 4) * r * r, corner = r * r * r * (5.0 / 3 - KROPI / 2);
    EXPECT_NEAR(Volume(scene.b.body), 6000 - 40 * cut + corner, 100 * kResolution);
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, RelimCrossing,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)));

}  // namespace

