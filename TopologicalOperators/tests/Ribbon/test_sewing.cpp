// Sewing relimited skins into the shell they roll on: the flat and blend
// strips on B's vertical edge x = 10, y = 20, cut at z = 0 and z = 30, sewn
// into B (one closed shell and its volume), in place and turned; the
// journal of the cut faces; the refusals, each leaving the body and the
// factory as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "KRODynMassPropertiesCreate.h"
#include "KROEdgeCurve.h"
#include "KROBodyChecker.h"
#include "KROComplFace.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"
#include "RibbonSewingSkins.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

// A sewing owns its lists and work shells: it is not copied.
static_assert(!std::is_copy_constructible<KROSewing>::value && !std::is_copy_assignable<KROSewing>::value,
              "a sewing is not copied");

using ribbon_test::Identity;
using Placement = ribbon_test::RigidPlacement;
using ribbon_test::Turned;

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

// B with a strip of width d on its edge x = 10, y = 20, already
// relimited by z = 0 and z = 30: a skin of one planar face whose four
// edges lie on B's faces x = 10, z = 30, y = 20 and z = 0 (their lying-on
// records) and mark those faces for cutting, as the relimitation ribbons
// leave them.
class SewStripIntoB : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  enum { Z0, Y0, X0, X10, Y20, Z30 };

  // With `onlyX10`, only the face x = 10 carries the marks of its track.
  // With `blend`, the skin is the quarter cylinder of radius d about the
  // line x = 10 - d, y = 20 - d instead of the plane.
  void Build(const Placement& place, double d = 2.0, bool onlyX10 = false, bool blend = false) {
    r = f->GetResolution();
    b = kro_test::BuildCuboid(f, place(KROMathPoint(0, 0, 0)), place(KROMathPoint(10, 0, 0)),
                              place(KROMathPoint(0, 20, 0)), place(KROMathPoint(0, 0, 30)), 0);
    skin = nullptr;
    track.clear();
    AddStrip(place, d, onlyX10, blend, false);
  }

  // A further face of the skin (see ribbon_test::AddStrip).
  void AddStrip(const Placement& place, double d, bool onlyX10, bool blend, bool atOrigin, bool bulge = false) {
    ribbon_test::SewingScene sc;
    sc.b = b;
    sc.skin = skin;
    sc.track = track;
    ASSERT_TRUE(ribbon_test::AddStrip(f, sc, place, d, onlyX10, blend, atOrigin, bulge));
    skin = sc.skin;
    strip = sc.strip;
    track = sc.track;
  }

  // The faces of the shell whose points lie on the plane of B's face i.
  KROFace* KeptOn(int i) {
    KROSurface* s = faceSurface[static_cast<size_t>(i)];
    KROFace* found = nullptr;
    for (int32_t k = 1; k <= b.shell->GetNbCellUses(); ++k) {
      KROFace* face = static_cast<KROFace*>(b.shell->GetCell(k));
      if (face->GetSurface() == s) {
        EXPECT_EQ(found, nullptr);
        found = face;
      }
    }
    return found;
  }

  void KeepSurfaces() {
    faceSurface.clear();
    for (KROFace* face : b.faces) faceSurface.push_back(face->GetSurface());
  }

  double r = 0.0;
  kro_test::Solid b;
  std::vector<KROEdge*> track;
  KROFace* strip = nullptr;
  KROShell* skin = nullptr;
  std::vector<KROSurface*> faceSurface;
};

// The strip d = 2 sewn into B, in place and turned: one closed shell of 7
// faces, 15 edges and 10 vertices; V = 6000 - d^2 L / 2 = 5940; the strip
// face 60 sqrt(2); the four cut faces z = 0, z = 30 (200 - 2), x = 10
// (600 - 60) and y = 20 (300 - 60), each journaled 23 into its kept piece;
// the pieces cut away and the edge they held gone, unreported (the journal
// never made them: the cut faces went on in their kept pieces).
TEST_F(SewStripIntoB, ClosedShellOfSevenFacesAndItsVolume) {
  for (const Placement& place : {Identity(), Turned()}) {
    SCOPED_TRACE(place.angle);
    Build(place);
    KeepSurfaces();
    KROFace* before[6];
    for (int i = 0; i < 6; ++i) before[i] = b.faces[static_cast<size_t>(i)];
    KROPLXJournalList journal;
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, &journal);
      sewing.Run(1);
    }
    EXPECT_EQ(skin->GetNbCellUses(), 0);
    b.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_EQ(Count(b.shell, 2), 7);
    EXPECT_EQ(Count(b.shell, 1), 15);
    EXPECT_EQ(Count(b.shell, 0), 10);
    EXPECT_TRUE(b.shell->IsClosed());
    EXPECT_TRUE(b.shell->Owns(strip));
    EXPECT_NEAR(Volume(b.body), 5940.0, 1e-6);
    EXPECT_NEAR(Area(strip), 60.0 * std::sqrt(2.0), 1e-4 * 84.85);
    const double areas[6] = {198.0, 300.0, 600.0, 540.0, 240.0, 198.0};
    for (int i = 0; i < 6; ++i) {
      KROFace* kept = KeptOn(i);
      ASSERT_NE(kept, nullptr) << i;
      EXPECT_NEAR(Area(kept), areas[i], 1e-4 * areas[i]) << i;
      EXPECT_EQ(kept->Check(), 0) << i;
    }
    // The journal: each cut face into its kept piece (23), nothing else.
    int cuts = 0, deleted = 0;
    for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child)) {
      const KROPLXJournalItem* item = child->CastToReportItem();
      if (!item) continue;
      if (item->GetType() == 23) {
        ++cuts;
        ASSERT_EQ(item->GetOldObjects().Size(), 1);
        ASSERT_EQ(item->GetNewObjects().Size(), 1);
        const KROGeometry* old = item->GetOldObjects()[1];
        const int i = static_cast<int>(std::find(before, before + 6, old) - before);
        ASSERT_LT(i, 6);
        EXPECT_TRUE(i == Z0 || i == Z30 || i == X10 || i == Y20) << i;
        EXPECT_EQ(item->GetNewObjects()[1], KeptOn(i)) << i;
      } else if (item->GetType() == 26) {
        ++deleted;
      }
    }
    EXPECT_EQ(cuts, 4);
    EXPECT_EQ(deleted, 0);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    track.clear();
  }
}

// The body's domains, the shell's faces and the factory's objects.
struct State {
  std::vector<KRODomain*> domains;
  std::vector<KROCell*> faces;
  int objects = 0;
  bool operator==(const State& o) const {
    return domains == o.domains && faces == o.faces && objects == o.objects;
  }
};

State StateOf(KROGeoFactory* f, KROBody* body, KRODomain* shell) {
  State s;
  s.domains = ribbon_test::Domains(body);
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) s.faces.push_back(shell->GetCell(i));
  s.objects = f->GetNbObjects();
  return s;
}

std::string KeyRaised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetMsgId();
  }
  return "";
}

// Two flat strips d = 2 in one skin, on E and on the edge x = 0, y = 0,
// sewn at once, in place and turned: 8 faces, 18 edges, 12 vertices,
// V = 6000 - 2 x 60; the faces z = 0 and z = 30 lose a corner at each
// end (200 - 4), x = 0 and y = 0 their strips (540, 240).
TEST_F(SewStripIntoB, TwoStripsInOneSkin) {
  for (const Placement& place : {Identity(), Turned()}) {
    SCOPED_TRACE(place.angle);
    Build(place);
    KROFace* first = strip;
    AddStrip(place, 2.0, false, false, true);
    KeepSurfaces();
    ASSERT_EQ(skin->GetNbCellUses(), 2);
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, nullptr);
      sewing.Run(1);
    }
    b.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(Count(b.shell, 2), 8);
    EXPECT_EQ(Count(b.shell, 1), 18);
    EXPECT_EQ(Count(b.shell, 0), 12);
    EXPECT_TRUE(b.shell->IsClosed());
    EXPECT_TRUE(b.shell->Owns(first) && b.shell->Owns(strip));
    EXPECT_NEAR(Volume(b.body), 5880.0, 1e-6);
    const double areas[6] = {196.0, 240.0, 540.0, 540.0, 240.0, 196.0};
    for (int i = 0; i < 6; ++i) {
      KROFace* kept = KeptOn(i);
      ASSERT_NE(kept, nullptr) << i;
      EXPECT_NEAR(Area(kept), areas[i], 1e-4 * areas[i]) << i;
    }
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
}

// The crossing strips on E and on the edge x = 10, z = 30, cut at their
// crossing A C = (10, 18, 28)-(8, 20, 30) (2 sqrt 3), sewn in place and
// turned: one closed shell of 8 faces, 17 edges, 11 vertices;
// V = 6000 - 60 - 40 + 8/3; the strip faces 58 sqrt 2 and 38 sqrt 2; x = 10
// keeps the rectangle 18 x 28 inside the two tracks that meet at A.
TEST_F(SewStripIntoB, CrossingStripsCutAtTheirCrossing) {
  for (const Placement& place : {Identity(), Turned()}) {
    SCOPED_TRACE(place.angle);
    ribbon_test::SewingScene sc;
    ribbon_test::StartB(f, sc, place);
    ASSERT_TRUE(ribbon_test::AddCrossingStrips(f, sc, place));
    b = sc.b;
    skin = sc.skin;
    KeepSurfaces();
    ASSERT_EQ(skin->GetNbCellUses(), 2);
    std::vector<KROFace*> strips = {static_cast<KROFace*>(skin->GetCell(1)), static_cast<KROFace*>(skin->GetCell(2))};
    // The shared side: 2 sqrt 3.
    KROListPtrKROCell edges;
    skin->GetAllCells(edges, 1);
    int sharedSides = 0;
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      auto* e = static_cast<KROEdge*>(edges[i]);
      const double length =
          ribbon_test::At(ribbon_test::End(e, true)).DistanceTo(ribbon_test::At(ribbon_test::End(e, false)));
      if (std::fabs(length - 2.0 * std::sqrt(3.0)) < 1e-6) ++sharedSides;
    }
    EXPECT_EQ(sharedSides, 1);
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, nullptr);
      sewing.Run(1);
    }
    b.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(Count(b.shell, 2), 8);
    EXPECT_EQ(Count(b.shell, 1), 17);
    EXPECT_EQ(Count(b.shell, 0), 11);
    EXPECT_TRUE(b.shell->IsClosed());
    EXPECT_TRUE(b.shell->Owns(strips[0]) && b.shell->Owns(strips[1]));
    EXPECT_NEAR(Volume(b.body), 6000.0 - 60.0 - 40.0 + 8.0 / 3.0, 1e-6);
    EXPECT_NEAR(Area(strips[0]), 58.0 * std::sqrt(2.0), 1e-4 * 82.0);
    EXPECT_NEAR(Area(strips[1]), 38.0 * std::sqrt(2.0), 1e-4 * 53.7);
    const double areas[6] = {198.0, 298.0, 600.0, 504.0, 240.0, 160.0};
    for (int i = 0; i < 6; ++i) {
      KROFace* kept = KeptOn(i);
      ASSERT_NE(kept, nullptr) << i;
      EXPECT_NEAR(Area(kept), areas[i], 1e-4 * areas[i]) << i;
      EXPECT_EQ(kept->Check(), 0) << i;
    }
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
}

// The bulging skin from (9, 0) to (9, 20) (leaning towards x = 10 at both
// ends): the slices beyond it of y = 0 and y = 20 are cut away and reach
// the face x = 10 and the outer pieces of z = 0 and z = 30, which go too;
// of those only x = 10 is reported deleted (the pieces were never reported
// made: their faces go on in the pieces that stay); with KeepCoveredFaces,
// a face that an earlier item (23, with information) covers is removed
// without a deletion report. 6 faces, 12
// edges, 8 vertices; V = 6000 - 30 (20 - s), s the circular segment
// between the chord x = 9 and the arc.
TEST_F(SewStripIntoB, FaceReachedByTheCutAwayPiecesGoesToo) {
  for (bool keepCovered : {false, true}) {
    SCOPED_TRACE(keepCovered);
    r = f->GetResolution();
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30), 0);
    skin = nullptr;
    track.clear();
    AddStrip(Identity(), 0.0, false, false, false, true);
    KROFace* x10 = b.faces[X10];
    KROPLXJournalList journal;
    if (keepCovered) {
      KROListPtrKROGeometry old, made;
      old.Append(x10);
      made.Append(b.faces[X0]);
      journal.Report(23, old, made, new KROPLXJournalInfo());
    }
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, &journal);
      if (keepCovered) sewing.KeepCoveredFaces();
      sewing.Run(1);
    }
    b.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(Count(b.shell, 2), 6);
    EXPECT_EQ(Count(b.shell, 1), 12);
    EXPECT_EQ(Count(b.shell, 0), 8);
    EXPECT_TRUE(b.shell->IsClosed());
    const double radius = std::hypot(109.0, 10.0), half = std::asin(10.0 / radius);
    const double segment = radius * radius * (half - std::sin(half) * std::cos(half));
    EXPECT_NEAR(Volume(b.body), 6000.0 - 30.0 * (20.0 - segment), 1e-6);
    EXPECT_EQ(x10->IsValid(), 0);
    std::vector<const KROGeometry*> deleted;
    for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
      if (const KROPLXJournalItem* item = child->CastToReportItem())
        if (item->GetType() == 26) deleted.push_back(item->GetOldObjects()[1]);
    // Reached: x = 10 and the outer pieces of z = 0 and z = 30 (both
    // pieces of those faces stay at first: the skin stands on them); cut
    // away: the slices of y = 0 and y = 20. Only x = 10 was a face of the
    // shell before the sewing.
    ASSERT_EQ(deleted.size(), keepCovered ? 0u : 1u);
    if (!keepCovered) EXPECT_EQ(deleted[0], x10);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  }
}

// The blend strip r = 2 sewn into B, in place and turned: the blend face
// 30 pi, its points within resolution / 10 of the cylinder; V = 6000 -
// (1 - pi / 4) r^2 L = 5974.247780; the faces z = 0 and z = 30 each
// 200 - (4 - pi), x = 10 540 and y = 20 240, each journaled 23 into its
// kept piece.
TEST_F(SewStripIntoB, BlendStripClosedShellAndItsVolume) {
  for (const Placement& place : {Identity(), Turned()}) {
    SCOPED_TRACE(place.angle);
    Build(place, 2.0, false, true);
    KeepSurfaces();
    KROPLXJournalList journal;
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, &journal);
      sewing.Run(1);
    }
    b.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(Count(b.shell, 2), 7);
    EXPECT_EQ(Count(b.shell, 1), 15);
    EXPECT_EQ(Count(b.shell, 0), 10);
    EXPECT_TRUE(b.shell->IsClosed());
    const double blendArea = 30.0 * KROPI;
    EXPECT_NEAR(Volume(b.body), 6000.0 - (1.0 - KROPI / 4.0) * 4.0 * 30.0, blendArea * r / 10.0);
    EXPECT_NEAR(Area(strip), blendArea, 1e-4 * blendArea);
    // Points of the blend face on its cylinder.
    KROSurface* cylinder = strip->GetSurface();
    for (double u : {0.1, 0.7, 1.4})
      for (double z : {1.0, 15.0, 29.0}) {
        const KROMathPoint local(8.0 + 2.0 * std::cos(u), 18.0 + 2.0 * std::sin(u), z);
        KROSurParam uv;
        ASSERT_TRUE(cylinder->GetParamOfPoint(place(local), uv));
        EXPECT_LE(cylinder->EvalPoint(uv).DistanceTo(place(local)), r / 10.0);
      }
    const double corner = 200.0 - (4.0 - KROPI);
    const double areas[6] = {corner, 300.0, 600.0, 540.0, 240.0, corner};
    int cuts = 0;
    for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
      if (const KROPLXJournalItem* item = child->CastToReportItem())
        if (item->GetType() == 23) {
          ++cuts;
          EXPECT_EQ(item->GetNewObjects().Size(), 1);
        }
    EXPECT_EQ(cuts, 4);
    for (int i = 0; i < 6; ++i) {
      KROFace* kept = KeptOn(i);
      ASSERT_NE(kept, nullptr) << i;
      EXPECT_NEAR(Area(kept), areas[i], 1e-4 * areas[i]) << i;
    }
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    track.clear();
  }
}

// A complement entry on B's face y = 0 (or z = 0, which the strip cuts),
// across its outer loop, with one cutting edge of the complementary face's
// copy of that loop. Kept with the edge's own side, the complementary face
// comes back across that loop as one merged face that replaces the face
// (journaled 23 against it; on z = 0 the merged face takes over the cutting
// marks and is cut in turn); with the other side it is given up and the
// face comes back to be split with the others. Either way the strip is
// sewn as before: 7 faces, V = 5940, the complementary face gone.
TEST_F(SewStripIntoB, ComplementaryFaceMergedOrGivenUp) {
  struct Case {
    int face;
    bool keep;
    double area;
    KROMathPoint p, q;  // two points of the face's plane
  };
  const Case cases[] = {{Y0, true, 300.0, {1, 0, 1}, {9, 0, 29}},
                        {Y0, false, 300.0, {1, 0, 1}, {9, 0, 29}},
                        {Z0, true, 198.0, {1, 1, 0}, {5, 15, 0}},
                        {Z0, false, 198.0, {1, 1, 0}, {5, 15, 0}}};
  for (const Case& c : cases) {
    const bool keep = c.keep;
    SCOPED_TRACE(::testing::Message() << c.face << " " << keep);
    Build(Identity());
    KROFace* y0 = b.faces[static_cast<size_t>(c.face)];
    KROLoop* outer = ribbon_test::LoopAt(y0, 1);
    KROComplFace complement(b.body, y0, outer);
    KROFace* made = complement.ExportComplementaryFace();
    KROLoop* copy = ribbon_test::LoopAt(made, -1);
    ASSERT_NE(copy, nullptr);
    KROEdge* e1 = static_cast<KROEdge*>(copy->GetCell(1));
    int16_t o = 0;
    ASSERT_TRUE(e1->IsOnBorder(made, &o));
    KROSewingCompl entries;
    EXPECT_EQ(entries.AddComplFace(complement, e1, static_cast<short>(keep ? o : -o)), 1);
    KROPLXJournalList journal;
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, &journal);
      sewing.SetComplement(entries);
      sewing.Run(1);
    }
    b.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(b.body->GetNbDomains(), 1);
    EXPECT_EQ(Count(b.shell, 2), 7);
    EXPECT_TRUE(b.shell->IsClosed());
    EXPECT_NEAR(Volume(b.body), 5940.0, 1e-6);
    EXPECT_EQ(made->IsValid(), 0);
    // The face (or the merged face replacing it, or its piece that stays).
    KROFace* front = nullptr;
    for (int32_t k = 1; k <= b.shell->GetNbCellUses(); ++k) {
      KROFace* face = static_cast<KROFace*>(b.shell->GetCell(k));
      KROSurParam uv;
      double gap = 1.0;
      for (const KROMathPoint& p : {c.p, c.q})
        if (!face->GetSurface()->GetParamOfPoint(p, uv, nullptr, &gap) || gap > r) gap = 1.0;
      if (gap <= r) front = face;
    }
    ASSERT_NE(front, nullptr);
    EXPECT_NEAR(Area(front), c.area, 1e-4 * c.area);
    // The journal leads from the face to it through one-piece reports (23):
    // y = 0 straight (into the merged face, or into itself when given up);
    // z = 0, cut by the strip, through the merged face when kept.
    std::vector<const KROGeometry*> chain = {y0};
    for (bool more = true; more;) {
      more = false;
      for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
        if (const KROPLXJournalItem* item = child->CastToReportItem())
          if (item->GetType() == 23 && item->GetOldObjects()[1] == chain.back() &&
              item->GetNewObjects()[1] != chain.back()) {
            EXPECT_EQ(item->GetNewObjects().Size(), 1);
            chain.push_back(item->GetNewObjects()[1]);
            more = true;
            break;
          }
    }
    EXPECT_EQ(chain.back(), front);
    const size_t steps = c.face == Y0 ? (keep ? 2u : 1u) : (keep ? 3u : 2u);
    EXPECT_EQ(chain.size(), steps);
    EXPECT_EQ(front == y0, c.face == Y0 && !keep);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    track.clear();
  }
}

// A closed ring across a seam: the cylinder R = 10, H = 20 of one lateral
// face closing on its seam at angle 0, and its top rim's blend r = 2 (the
// torus 8, 2 about the axis at z = 18, seam at angle 0 too): the skin's
// free border is the circle r = 10 at z = 18 on the lateral face (its
// vertex on the lateral face's seam) and the circle r = 8 on the top face,
// each a closed edge. Sewn with an empty complement: 4 faces, the top a
// disc of radius 8, the ring pi^2 r (R - r) + 2 pi r^2, V = 2000 pi -
// 2 pi [(R - r)(1 - pi / 4) r^2 + r^3 / 6].
TEST(SewRing, ClosedRingAcrossTheSeam) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const double R = 10.0, rr = 2.0;
    ribbon_test::RingScene scene;
    ASSERT_TRUE(ribbon_test::BuildRing(f, scene));
    kro_test::Solid& c = scene.c;
    KROShell* skin = scene.skin;
    KROFace* ring = scene.ring;
    KROFace* top = scene.top;

    KROPLXJournalList journal;
    {
      KROSewing sewing(skin, c.shell, c.body, c.body, &journal);
      sewing.Run(1);
    }
    c.body->RemoveDomain(skin);
    f->Remove(skin);
    EXPECT_EQ(Count(c.shell, 2), 4);
    EXPECT_TRUE(c.shell->IsClosed());
    const double ringArea = KROPI * KROPI * rr * (R - rr) + 2.0 * KROPI * rr * rr;
    EXPECT_NEAR(Area(ring), ringArea, 1e-4 * ringArea);
    EXPECT_NEAR(Volume(c.body),
                2000.0 * KROPI - 2.0 * KROPI * ((R - rr) * (1.0 - KROPI / 4.0) * rr * rr + rr * rr * rr / 6.0),
                ringArea * f->GetResolution() / 10.0);
    for (int32_t k = 1; k <= c.shell->GetNbCellUses(); ++k) {
      KROFace* face = static_cast<KROFace*>(c.shell->GetCell(k));
      if (face->GetSurface() == top->GetSurface()) EXPECT_NEAR(Area(face), KROPI * 64.0, 1e-4 * KROPI * 64.0);
    }
  }
  PLXCloseRootContainer(f);
}

// Refused before the body changes: a complement entry without cutting
// edge (0x20006), a skin holding a face twice (0x20008), a skin without
// free border (23), a side other than +1 or -1, additional splitting edges
// without as many kinds (0x20006); null domains or body at construction
// (23). The body keeps its domains and faces, the factory
// its objects, the faces their marks.
TEST_F(SewStripIntoB, RefusalsLeaveEverythingAsItWas) {
  Build(Identity());
  KROComplFace complement(b.body, b.faces[Z0], ribbon_test::LoopAt(b.faces[Z0], 1));
  KROSewingCompl noEdge;
  noEdge.AddComplFace(complement, nullptr, 1);
  ASSERT_EQ(noEdge.GetNbEntries(), 1);
  KROTopologicalOperator op(f, nullptr, b.body);
  const int marks = op.RetrieveCuttingStatus(b.faces[X10]);
  ASSERT_NE(marks, 0);
  const State before = StateOf(f, b.body, b.shell);
  {
    KROSewing sewing(skin, b.shell, b.body, b.body, nullptr);
    sewing.SetComplement(noEdge);
    EXPECT_EQ(Raised([&] { sewing.Run(1); }), 0x20006);
  }
  EXPECT_TRUE(StateOf(f, b.body, b.shell) == before);
  {
    KROSewing sewing(skin, b.shell, b.body, b.body, nullptr);
    EXPECT_EQ(Raised([&] { sewing.Run(0); }), 0x20016);
    // Additional splitting edges and kinds of different sizes.
    KROListPtrKROEdge edges;
    edges.Append(track[0]);
    KRORawCollint kinds;
    EXPECT_EQ(Raised([&] { sewing.SetAdditionalSplittingEdges(&edges, &kinds); }), 0x20006);
    EXPECT_TRUE(sewing.GetSplittingEdges().empty());
  }
  EXPECT_TRUE(StateOf(f, b.body, b.shell) == before);

  KROShell* empty = b.body->CreateShell(3);
  b.body->AddDomain(empty);
  const State withEmpty = StateOf(f, b.body, b.shell);
  {
    KROSewing sewing(empty, b.shell, b.body, b.body, nullptr);
    EXPECT_EQ(Raised([&] { sewing.Run(1); }), 23);
  }
  EXPECT_TRUE(StateOf(f, b.body, b.shell) == withEmpty);
  KROFace* twice = b.body->CreateFace();
  twice->SetSurface(strip->GetSurface(), 1);
  empty->AddCell(twice, 1);
  empty->AddCell(twice, -1);
  ASSERT_EQ(empty->GetNbCellUses(), 2);
  {
    const State withTwice = StateOf(f, b.body, b.shell);
    KROSewing sewing(empty, b.shell, b.body, b.body, nullptr);
    EXPECT_EQ(Raised([&] { sewing.Run(1); }), 0x20008);
    EXPECT_TRUE(StateOf(f, b.body, b.shell) == withTwice);
  }
  EXPECT_EQ(Raised([&] { KROSewing sewing(nullptr, b.shell, b.body, b.body, nullptr); }), 23);
  EXPECT_EQ(Raised([&] { KROSewing sewing(skin, nullptr, b.body, b.body, nullptr); }), 23);
  EXPECT_EQ(Raised([&] { KROSewing sewing(skin, b.shell, nullptr, b.body, nullptr); }), 23);
  EXPECT_EQ(op.RetrieveCuttingStatus(b.faces[X10]), marks);
}

// A track that cuts only the face x = 10: whichever side is kept, the
// removed piece reaches every face of B around the track's ends, so the
// cut would leave nothing of the shell: "TopOpInFilletTooLargeImpact_ERR_6100".
// The sewing's work shells go with the error; B's faces, which it had
// taken out of the shell as cut away, stay in the factory with their loops
// for the caller to put back (they were removed with the work shells).
TEST_F(SewStripIntoB, CutAwaySideCoveringTheWholeShell) {
  for (int side : {1, -1}) {
    SCOPED_TRACE(side);
    Build(Identity(), 2.0, true);
    const std::vector<KRODomain*> domains = ribbon_test::Domains(b.body);
    {
      KROSewing sewing(skin, b.shell, b.body, b.body, nullptr);
      EXPECT_EQ(KeyRaised([&] { sewing.Run(side); }), "TopOpInFilletTooLargeImpact_ERR_6100");
    }
    for (KROFace* face : b.faces) {
      ASSERT_TRUE(f->IsValidObject(face));
      EXPECT_EQ(face->GetNbDomains(), 1);
    }
    EXPECT_EQ(ribbon_test::Domains(b.body), domains);
    EXPECT_EQ(skin->GetNbCellUses(), 1);
    PLXCloseRootContainer(f);
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    track.clear();
  }
}

// The complement of an edge beyond its vertex, and of a face across a
// loop, warn on the trace stream only under the ribbon trace: the edge
// "Complementary : Attention : Complementaire d'edge", the face the note
// to use the complementary face instead, each with no address.
TEST(SewingComplementaryCell, WarningsOnlyUnderTheTrace) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid b = ribbon_test::BoxB(f, 0);
    KROEdge* edge = b.edges[0];
    KROVertex *vs = nullptr, *ve = nullptr;
    edge->GetVertices(&vs, &ve);
    KROListPtrKROCell result;
    for (unsigned int level : {0u, 1u}) {
      ribbon_test::Trace trace(level);
      const std::string edgeText = ribbon_test::Written([&] { GetComplementaryCell(b.body, edge, ve, result); });
      const std::string faceText =
          ribbon_test::Written([&] { GetComplementaryCell(b.body, b.faces[0], edge, result); });
      if (level == 0) {
        EXPECT_EQ(edgeText, "");
        EXPECT_EQ(faceText, "");
      } else {
        EXPECT_EQ(edgeText, "\nComplementary : Attention : Complementaire d'edge\n\n");
        EXPECT_EQ(faceText, "\nComplementary : Use GetComplementaryFace instead of GetComplementaryCell\n\n");
      }
    }
    EXPECT_EQ(result.Size(), 4);
    // A link that does not bound the cell, or of another dimension.
    EXPECT_EQ(Raised([&] { GetComplementaryCell(b.body, edge, b.vertices[7], result); }), 0x20008);
    EXPECT_EQ(Raised([&] { GetComplementaryCell(b.body, edge, b.edges[1], result); }), 0x20014);
    EXPECT_EQ(Raised([&] { GetComplementaryCell(b.body, b.vertices[0], b.vertices[1], result); }), 0x20014);
    EXPECT_EQ(result.Size(), 4);
  }
  PLXCloseRootContainer(f);
}

// The entries of a complement: found by link loop; a kind-2 edge takes
// out the edges of given sides; an entry left without edge goes; a copy
// shares the entries' lists without owning them.
TEST(SewingComplement, EntriesKindsAndCopies) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid b = ribbon_test::BoxB(f, 0);
    KROComplFace onZ0(b.body, b.faces[0], ribbon_test::LoopAt(b.faces[0], 1));
    KROComplFace onX10(b.body, b.faces[3], ribbon_test::LoopAt(b.faces[3], 1));
    KROEdge* e[4] = {b.edges[0], b.edges[1], b.edges[2], b.edges[3]};
    auto copy = std::make_unique<KROSewingCompl>();
    {
      KROSewingCompl c;
      EXPECT_EQ(c.AddComplFace(onZ0, e[0], 1), 1);
      EXPECT_EQ(c.AddComplFace(onZ0, e[1], -1), 1);
      EXPECT_EQ(c.AddComplFace(onZ0, e[2], 1), 1);
      EXPECT_EQ(c.AddComplFace(onZ0, nullptr, 1), 1);
      EXPECT_EQ(c.GetCuttingEdges(1)->Size(), 3);
      EXPECT_EQ(c.AddComplFace(onZ0, e[3], 2), 1);
      ASSERT_EQ(c.GetCuttingEdges(1)->Size(), 1);
      EXPECT_EQ((*c.GetCuttingEdges(1))[1], e[3]);
      EXPECT_EQ((*c.GetEdgeKinds(1))[1], 2);
      EXPECT_EQ(c.AddComplFace(onX10, e[0], -1), 2);
      EXPECT_EQ(c.GetInitialFace(2), b.faces[3]);
      EXPECT_EQ(c.GetComplFace(2), onX10.GetComplementaryFace());
      EXPECT_EQ(c.GetLinkLoop(2), onX10.GetInitialLoop());
      EXPECT_TRUE(c.IsSharedByCuttingEdges(e[3]));
      EXPECT_FALSE(c.IsSharedByCuttingEdges(e[1]));
      KROListPtrKROEdge some;
      some.Append(e[1]);
      EXPECT_FALSE(c.IsSharedByCuttingEdges(&some));
      some.Append(e[0]);
      EXPECT_TRUE(c.IsSharedByCuttingEdges(&some));
      EXPECT_FALSE(c.RemoveEdge(e[1], onX10));
      {
        // A copy reads the same lists and frees none of them.
        KROSewingCompl shared(c);
        EXPECT_EQ(shared.GetCuttingEdges(1), c.GetCuttingEdges(1));
      }
      EXPECT_EQ(c.GetCuttingEdges(1)->Size(), 1);
      *copy = c;
      EXPECT_TRUE(c.RemoveEdge(e[0], onX10));
      EXPECT_EQ(c.GetNbEntries(), 1);
      EXPECT_EQ(copy->GetNbEntries(), 2);
      EXPECT_EQ(copy->FindByLinkLoop(onZ0.GetInitialLoop()), 1);
      EXPECT_EQ(copy->FindByInitialFace(b.faces[3]), 2);
    }
  }
  PLXCloseRootContainer(f);
}

// Faces the shell shares with a frozen body (a skin body of its own holding
// them, frozen) that the sewing changes without cutting them: the complement
// entry's initial face y = 0 (across its outer loop, kept or given up as in
// ComplementaryFaceMergedOrGivenUp), on B in place and turned. The sewing
// puts a copy of its own in the shell and goes on with it: 7 faces, one
// closed shell passing the body checker, V = 5940, the face's copy (or what
// replaces it) 300, reported from the frozen face (23). With x = 0 frozen
// too (across the edge the complement's cutting edge runs along, which the
// cut leaves whole) that face stays in the shell as it is, uncopied. The
// frozen body is as it was: its faces in its shell, valid, on their planes,
// its cells (one face: 4 edges, 4 vertices; two faces sharing an edge: 7
// and 6) and corners where they were, 300 and 600, without cutting marks.
TEST_F(SewStripIntoB, FrozenComplementInitialFaceCopied) {
  struct Row {
    std::vector<int> frozenFaces;
    double areas[2];
    size_t cells;
  };
  const Row rows[] = {{{Y0}, {300.0, 0.0}, 9u}, {{Y0, X0}, {300.0, 600.0}, 15u}};
  for (const Row& row : rows)
    for (const Placement& place : {Identity(), Turned()})
      for (bool keep : {true, false}) {
        SCOPED_TRACE(::testing::Message() << row.frozenFaces.size() << " " << place.angle << " " << keep);
        Build(place);
        KROFace* y0 = b.faces[Y0];
        KROBody* frozen = f->CreateBody();
        KROShell* frozenShell = frozen->CreateShell(3);
        frozen->AddDomain(frozenShell);
        std::vector<KROFace*> held;
        for (int i : row.frozenFaces) {
          held.push_back(b.faces[static_cast<size_t>(i)]);
          frozenShell->AddCell(held.back(), 1);
        }
        frozen->Completed(1, "KROTestFrozenSkin");
        std::vector<KROSurface*> surfaces;
        for (KROFace* face : held) {
          ASSERT_EQ(face->IsModifiable(), 0);
          surfaces.push_back(face->GetSurface());
        }
        std::vector<KROCell*> cellsBefore;
        std::vector<KROMathPoint> cornersBefore;
        {
          KROListPtrKROCell cells;
          frozenShell->GetAllCells(cells, -1);
          for (int32_t k = 1; k <= cells.Size(); ++k) {
            cellsBefore.push_back(cells[k]);
            if (auto* v = dynamic_cast<KROVertex*>(cells[k])) cornersBefore.push_back(v->GetPoint()->GetMathPoint());
          }
        }
        ASSERT_EQ(cellsBefore.size(), row.cells);
        KROLoop* outer = ribbon_test::LoopAt(y0, 1);
        KROComplFace complement(b.body, y0, outer);
        KROFace* made = complement.ExportComplementaryFace();
        KROLoop* copy = ribbon_test::LoopAt(made, -1);
        ASSERT_NE(copy, nullptr);
        KROEdge* e1 = static_cast<KROEdge*>(copy->GetCell(1));
        int16_t o = 0;
        ASSERT_TRUE(e1->IsOnBorder(made, &o));
        KROSewingCompl entries;
        ASSERT_EQ(entries.AddComplFace(complement, e1, static_cast<short>(keep ? o : -o)), 1);
        KROPLXJournalList journal;
        {
          KROSewing sewing(skin, b.shell, b.body, b.body, &journal);
          sewing.SetComplement(entries);
          sewing.Run(1);
        }
        b.body->RemoveDomain(skin);
        f->Remove(skin);
        EXPECT_EQ(Count(b.shell, 2), 7);
        EXPECT_TRUE(b.shell->IsClosed());
        EXPECT_NEAR(Volume(b.body), 5940.0, 1e-6);
        {
          KROBodyChecker checker(b.body);
          EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
        }
        EXPECT_FALSE(b.shell->Owns(y0));
        for (size_t i = 1; i < held.size(); ++i) EXPECT_TRUE(b.shell->Owns(held[i]));
        // The face of the shell on y = 0 and the journal's way to it.
        KROFace* front = nullptr;
        for (int32_t k = 1; k <= b.shell->GetNbCellUses(); ++k) {
          KROFace* face = static_cast<KROFace*>(b.shell->GetCell(k));
          KROSurParam uv;
          double gap = 1.0;
          for (const KROMathPoint& p : {place(KROMathPoint(1, 0, 1)), place(KROMathPoint(9, 0, 29))})
            if (!face->GetSurface()->GetParamOfPoint(p, uv, nullptr, &gap) || gap > r) gap = 1.0;
          if (gap <= r) front = face;
        }
        ASSERT_NE(front, nullptr);
        EXPECT_NEAR(Area(front), 300.0, 1e-4 * 300.0);
        std::vector<const KROGeometry*> chain = {y0};
        for (bool more = true; more;) {
          more = false;
          for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
            if (const KROPLXJournalItem* item = child->CastToReportItem())
              if (item->GetType() == 23 && item->GetOldObjects()[1] == chain.back() &&
                  item->GetNewObjects()[1] != chain.back()) {
                EXPECT_EQ(item->GetNewObjects().Size(), 1);
                chain.push_back(item->GetNewObjects()[1]);
                more = true;
                break;
              }
        }
        EXPECT_EQ(chain.back(), front);
        EXPECT_GE(chain.size(), 2u);
        // The frozen body as it was.
        {
          KROTopologicalOperator marks(f, nullptr, frozen);
          for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_NE(held[i]->IsValid(), 0);
            EXPECT_EQ(held[i]->GetSurface(), surfaces[i]);
            EXPECT_TRUE(frozenShell->Owns(held[i]));
            EXPECT_NEAR(Area(held[i]), row.areas[i], 1e-9 * row.areas[i]);
            EXPECT_EQ(marks.RetrieveCuttingStatus(held[i]), 0);
          }
        }
        {
          KROListPtrKROCell cells;
          frozenShell->GetAllCells(cells, -1);
          std::vector<KROCell*> cellsAfter;
          std::vector<KROMathPoint> cornersAfter;
          for (int32_t k = 1; k <= cells.Size(); ++k) {
            cellsAfter.push_back(cells[k]);
            EXPECT_NE(cells[k]->IsValid(), 0);
            if (auto* v = dynamic_cast<KROVertex*>(cells[k])) cornersAfter.push_back(v->GetPoint()->GetMathPoint());
          }
          EXPECT_EQ(cellsAfter, cellsBefore);
          ASSERT_EQ(cornersAfter.size(), cornersBefore.size());
          for (size_t k = 0; k < cornersAfter.size(); ++k) EXPECT_LE(cornersAfter[k].DistanceTo(cornersBefore[k]), 0.0);
        }
        {
          KROBodyChecker checker(frozen);
          EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
        }
        PLXCloseRootContainer(f);
        f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
        track.clear();
      }
}

}  // namespace
