// The relimitation of blend ribbons against the body: the blend strip
// r = 2 on B's edge E relimited by B's faces z = 0 and z = 30 through the
// blend driver, in place and turned 30 degrees about (1,2,3)/sqrt(14) and
// moved by (7,-4,2): the relimitation tracks are the quarter circles about
// (8, 18, z) on the end faces, reported created; scar partners; refusals;
// the relimited blend sewn into B.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../Ribbon/RibbonStrips.h"
#include "../Ribbon/RibbonTestSupport.h"
#include "FilCstTools.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROCartesianPoint.h"
#include "KRODomain.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROShell.h"
#include "KROSewing.h"
#include "KROSupContact.h"
#include "KROTopRibNuplet.h"
#include "KROEdge.h"
#include "KROMathConstants.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KRORlmBlend.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROVertex.h"

namespace {

using ribbon_test::Placement;
using ribbon_test::Raised;

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;  // areas, relative

Placement Turned() {
  return ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6, KROMathVector(7, -4, 2));
}

class RlmBlendStrip : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// The blend strip (skin 1) against B: on each end face one relimitation
// ribbon seeded half way round the quarter circle, propagated by the blend
// driver up to the strip's tracks. Run answers 1; no end lies on a free
// border of B, so no planar ribbon is made and no vertex comes out; no end
// is an exit nuplet; the tracks on B are reported created, each edge with
// both ends on the quarter circle about (8, 18, z) on z = 0 or z = 30.
TEST_P(RlmBlendStrip, RelimitedByTheEndsOfE) {
  const Placement place = GetParam() ? Turned() : Placement();
  const double size = 2.0;
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  const kro_test::Solid strip = ribbon_test::BlendStrip(f, size, place);
  const int skin = 1;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(strip.body);
  bodies.Append(b.body);
  domains.Append(strip.shell);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), skin, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KRORlmBlend driver(0, nullptr);
  EXPECT_FALSE(driver.GetRelimitSkinMode());
  driver.SetSelfIntersectMode(0);
  for (KROEdge* e : ribbon_test::StripTracks(sc)) driver.SetStoppingEdge(sc.faces[0], e, 1, macro.get());
  const double half = size * (1 - std::sqrt(0.5));
  for (int end : {0, 1}) {
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetMacroTool(macro.get());
    ribbon->SetTypeOfRlmRib(4);
    driver.Append(ribbon);
    KROVertex* mid = macro->GetCreationBody()->CreateVertex();
    mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(10 - half, 20 - half, end ? 30 : 0))));
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
    int orientations[2] = {-1, 1};
    KROCell* faces[2] = {sc.faces[0], bc.faces[end ? 5 : 0]};
    KROVertex* vertices[2] = {mid, mid};
    KROCell* links[2] = {nullptr, nullptr};
    int seeded = 0;
    for (int d : {1, -1})
      if (!seeded &&
          ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
        seeded = d;
    ASSERT_NE(seeded, 0) << end;
    ribbon->SetDirection(-seeded);
  }
  ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  EXPECT_TRUE(driver.RemoveOutEndings());
  KRORawCollPV ribs;
  KRORawCollint sides;
  for (int i = 1; i <= driver.GetNumberOfRibs(); ++i)
    for (int d : {-1, 1}) {
      ribs.Append(driver.GetRlmRib(i));
      sides.Append(d);
    }
  KROListPtrKROVertex vertices;
  driver.ConvertRibAndDirToVertex(ribs, sides, vertices);
  EXPECT_EQ(vertices.Size(), 0);
  EXPECT_TRUE(driver.CompleteSupportRelimitation());
  EXPECT_EQ(driver.GetSupportClosingRibs().Size(), 0);
  EXPECT_FALSE(driver.HasSplittingEdges());

  KROPLXJournalList journal;
  KROListPtrKROEdge edges;
  driver.RecordCreatedInEdges(&journal, edges);
  ASSERT_GE(edges.Size(), 2);
  int created = 0;
  for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
    if (const KROPLXJournalItem* item = child->CastToReportItem())
      if (item->GetType() == 21) ++created;
  EXPECT_GE(created, edges.Size());
  bool low = false, high = false;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROVertex *a = nullptr, *c = nullptr;
    edges[i]->GetVertices(&a, &c);
    for (KROVertex* v : {a, c}) {
      ASSERT_NE(v, nullptr);
      const KROMathPoint p = v->GetPoint()->GetMathPoint();
      const KROMathVector q = p - place.origin;
      const double x = q * place.ex, y = q * place.ey, z = q * place.ez;
      EXPECT_NEAR(std::hypot(x - 8, y - 18), size, kResolution) << i;
      EXPECT_TRUE(std::fabs(z) <= kResolution || std::fabs(z - 30) <= kResolution) << z;
      (z < 15 ? low : high) = true;
    }
  }
  EXPECT_TRUE(low && high);
}

INSTANTIATE_TEST_SUITE_P(Placements, RlmBlendStrip, ::testing::Bool());

// Scar numbers 2k - 1 and 2k are partners (3 and 4, not 4 and 5); equal
// scars need one relative orientation; scar 0 goes with any. Compatible
// ribbons answer 1 only when their macro tools share support domain 1 or 2
// (every tool makes its supports in B's body, where B's shell is itself
// and each strip a copy of its own).
TEST(RlmBlend, ScarPartnersOnSharedSupportDomains) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  {
    const kro_test::Solid b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                    KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30), 0);
    const kro_test::Solid s1 = ribbon_test::BlendStrip(f, 2.0);
    const kro_test::Solid s2 = ribbon_test::FlatStrip(f, 2.0);
    auto tool = [&](const kro_test::Solid& first, const kro_test::Solid& second) {
      KROListPtrKROBody bodies;
      KROListPtrKRODomain domains;
      bodies.Append(first.body);
      bodies.Append(second.body);
      domains.Append(first.shell);
      domains.Append(second.shell);
      return std::unique_ptr<KRORlmMacroTool>(new KRORlmMacroTool(b.body, 1, 1, bodies, &domains, nullptr));
    };
    std::unique_ptr<KRORlmMacroTool> s1B = tool(s1, b), s2B = tool(s2, b), bS1 = tool(b, s1), bS2 = tool(b, s2),
                                     apart = tool(s1, s2);
    struct Row {
      int scarA, scarB, orientA, orientB;
      KRORlmMacroTool *toolA, *toolB;
      int expected;
    };
    const Row rows[] = {{3, 4, 1, 1, s1B.get(), s2B.get(), 1},   {4, 3, 1, -1, s1B.get(), s2B.get(), 1},
                        {4, 5, 1, 1, s1B.get(), s2B.get(), 0},   {5, 5, 1, 1, s1B.get(), s2B.get(), 1},
                        {5, 5, 1, -1, s1B.get(), s2B.get(), 0},  {0, 7, 1, -1, s1B.get(), s2B.get(), 1},
                        {3, 4, 1, 1, bS1.get(), bS2.get(), 1},   {2, 3, 1, 1, s1B.get(), s1B.get(), 0},
                        {3, 4, 1, 1, apart.get(), s2B.get(), 0}, {0, 0, 1, 1, apart.get(), bS1.get(), 0},
                        {6, 6, 1, 1, s1B.get(), s1B.get(), 1}};
    KRORlmBlend driver;
    EXPECT_TRUE(driver.GetRelimitSkinMode());
    for (const Row& row : rows) {
      std::unique_ptr<KRORlmRib> a(new KRORlmRib(nullptr, row.orientA)), c(new KRORlmRib(nullptr, row.orientB));
      a->SetMacroTool(row.toolA);
      c->SetMacroTool(row.toolB);
      a->SetNumScar(row.scarA);
      c->SetNumScar(row.scarB);
      EXPECT_EQ(driver.HasCompatibleNumScar(a.get(), c.get()), row.expected) << row.scarA << " " << row.scarB;
      EXPECT_EQ(driver.HasCompatibleNumScar(c.get(), a.get()), row.expected) << row.scarB << " " << row.scarA;
      EXPECT_EQ(driver.HasCompatibleNumScar(a.get(), nullptr), 0);
    }
  }
  PLXCloseRootContainer(f);
}

// An empty driver has nothing to trim or close; lists of ribbons and ends
// of different sizes are refused with 0x20006, the vertex list untouched.
TEST(RlmBlend, EmptyDriverAndMismatchedLists) {
  KRORlmBlend driver;
  EXPECT_TRUE(driver.RemoveOutEndings());
  EXPECT_TRUE(driver.CompleteSkinRelimitation());
  EXPECT_TRUE(driver.CompleteSupportRelimitation());
  EXPECT_EQ(driver.GetNextRib(1, nullptr, true), nullptr);
  int status = -1;
  EXPECT_EQ(driver.CheckIfClosed(status), 1);
  KRORawCollPV ribs;
  KRORawCollint sides;
  sides.Append(1);
  KROListPtrKROVertex vertices;
  EXPECT_EQ(Raised([&] { driver.ConvertRibAndDirToVertex(ribs, sides, vertices); }), 0x20006);
  EXPECT_EQ(vertices.Size(), 0);
  EXPECT_EQ(sides.Size(), 1);
  driver.ConvertVertexToRibAndDir(vertices, ribs, sides);
  EXPECT_EQ(ribs.Size(), 0);
}

// E's constant fillet r = 2 (its ribbon seeded on the faces x = 10 and
// y = 20 of B, propagated and exported into a skin of B's body, the
// ribbon's creation body), with one relimitation macro tool per border:
// B's shell against the blend skin.
struct RelimitedFillet {
  RelimitedFillet(KROGeoFactory* f, const Placement& place) {
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    creation = b.body;
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    KRORawCollint orientations;
    for (int i = 0; i < 2; ++i) {
      bodies.Append(b.body);
      domains.Append(b.shell);
      orientations.Append(1);
    }
    macro = std::make_unique<FilCstMacroTool>(2.0, creation, &bodies, &domains, &orientations, nullptr);
    rib = std::make_unique<KROBlendRib>(macro.get(), KROBody::KROPropagationNone, 0);
    KROListPtrKROCell cells;
    cells.Append(b.faces[3]);
    cells.Append(b.faces[4]);
    seeded = rib->Init(&cells, KROTopRib::ArgCells) != 0;
    if (!seeded) return;
    rib->Run(0, 0);
    shell = creation->CreateShell(3);
    rib->ExportSkinBlend(shell, nullptr, 1);
    creation->AddDomain(shell);
    for (int border = 1; border <= 2; ++border) {
      KROListPtrKROBody rb;
      KROListPtrKRODomain rd;
      rb.Append(creation);
      rb.Append(creation);
      rd.Append(b.shell);
      rd.Append(shell);
      tools[border - 1].reset(new KRORlmMacroTool(creation, rib->GetSkinToRlm(), 1, rb, &rd, nullptr));
      toolList.Append(tools[border - 1].get());
    }
  }
  kro_test::Solid b;
  KROBody* creation = nullptr;
  KROShell* shell = nullptr;
  bool seeded = false;
  std::unique_ptr<FilCstMacroTool> macro;
  std::unique_ptr<KROBlendRib> rib;
  std::unique_ptr<KRORlmMacroTool> tools[2];
  KRORawCollPV toolList;
};

class RlmBlendBorders : public RlmBlendStrip {};

// The relimitation ribbons along the borders of E's blend face: one per
// border (scars 1 and 2, relative orientations +1 and -1, type 4), on the
// tracks inside the faces: the lines x = 10, y = 18 and x = 8, y = 20 from
// z = 0 to z = 30; both ends of each to propagate (the tracks leave their
// faces across the edges at z = 0 and z = 30); the steps beyond the faces
// become special nuplets of the border's macro tool. Every live blend step
// inside records its border's ribbon; the end contacts of the ribbons'
// free ends lie on the border faces' edges at z = 0 and z = 30.
TEST_P(RlmBlendBorders, RibbonsAlongTheBordersOfE) {
  const Placement place = GetParam() ? Turned() : Placement();
  RelimitedFillet r(f, place);
  ASSERT_TRUE(r.seeded);
  ASSERT_EQ(r.shell->GetNbCellUses(), 1);
  // Everything in B's body: no support copied.
  EXPECT_FALSE(r.macro->HasSupportCopies());
  EXPECT_FALSE(r.tools[0]->HasSupportCopies());
  {
    KRORlmBlend driver(0, nullptr);
    r.rib->GetNupletOfRlm(&driver, r.toolList, 0, 0);
    ASSERT_EQ(driver.GetNumberOfRibs(), 2);
    int out = 0;
    for (int32_t k = r.rib->GetStartOfRib(); k <= r.rib->GetEndOfRib(); ++k)
      if (!(r.rib->GetNuplet(k)->GetSolType() & KROBlendNuplet::SolIn)) ++out;
    for (int border = 1; border <= 2; ++border) {
      SCOPED_TRACE(border);
      KRORlmRib* rlm = driver.GetRlmRib(border);
      EXPECT_EQ(rlm->GetNumScar(), border);
      EXPECT_EQ(rlm->GetRelativeOrientation(), border == 1 ? 1 : -1);
      EXPECT_EQ(rlm->GetTypeOfRlmRib(), 4);
      EXPECT_EQ(rlm->GetRibToRelimit(), r.rib.get());
      EXPECT_EQ(rlm->GetMacroTool(), r.tools[border - 1].get());
      EXPECT_TRUE(rlm->HasToPropag(-1));
      EXPECT_TRUE(rlm->HasToPropag(1));
      EXPECT_EQ(r.tools[border - 1]->GetNbSpecialNuplet(), out);
      double low = 1e9, high = -1e9;
      for (int32_t k = rlm->GetStartOfRib(); k >= 1 && k <= rlm->GetEndOfRib(); ++k) {
        KROCell* track = rlm->GetNuplet(k)->GetTrack(1);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->GetDimension(), 1);
        KROVertex *v0 = nullptr, *v1 = nullptr;
        static_cast<KROEdge*>(track)->GetVertices(&v0, &v1);
        for (KROVertex* v : {v0, v1}) {
          const KROMathVector q = v->GetPoint()->GetMathPoint() - place.origin;
          EXPECT_NEAR(q * place.ex, border == 1 ? 10.0 : 8.0, kResolution / 10);
          EXPECT_NEAR(q * place.ey, border == 1 ? 18.0 : 20.0, kResolution / 10);
          low = std::min(low, q * place.ez);
          high = std::max(high, q * place.ez);
        }
      }
      EXPECT_NEAR(low, 0.0, kResolution / 10);
      EXPECT_NEAR(high, 30.0, kResolution / 10);
      for (int32_t k = r.rib->GetStartOfRib(); k <= r.rib->GetEndOfRib(); ++k) {
        auto* n = dynamic_cast<KROBlendNuplet*>(r.rib->GetNuplet(k));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->GetRlmRib(border), n->GetSolType() & KROBlendNuplet::SolIn ? rlm : nullptr) << k;
      }
      KRORawCollPV contacts, all, selected;
      KRORawCollint allSides, selectedSides;
      KROListPtrKROFace faces;
      r.rib->GetEndContacts(border, contacts, faces, &all, &allSides, &selected, &selectedSides);
      EXPECT_EQ(all.Size(), 2);
      ASSERT_EQ(contacts.Size(), 2);
      ASSERT_EQ(faces.Size(), 2);
      for (int32_t i = 1; i <= contacts.Size(); ++i) {
        std::unique_ptr<KROSupContact> c(static_cast<KROSupContact*>(contacts[i]));
        EXPECT_EQ(faces[i], static_cast<KROFace*>(r.shell->GetCell(1)));
        ASSERT_NE(c->GetEndVertex(), nullptr);
        const KROMathVector q = c->GetEndVertex()->GetPoint()->GetMathPoint() - place.origin;
        const double z = q * place.ez;
        EXPECT_TRUE(std::fabs(z) <= kResolution / 10 || std::fabs(z - 30) <= kResolution / 10) << z;
        EXPECT_TRUE(c->GetContactType() & 16);
      }
    }
  }
}

// The blend driver closes the relimitation round E's blend face: the
// ribbon of the border on x = 10 runs on over z = 30 and z = 0 (the quarter
// circles of radius 2 about (8, 18, z)) to the ribbon of the border on
// y = 20, two connexions, no end left to propagate or free; the skin, split
// along the tracks, keeps the blend face between z = 0 and z = 30: area
// 30 pi, bounded by the four tracks.
TEST_P(RlmBlendBorders, DriverClosesRoundTheBlendFace) {
  const Placement place = GetParam() ? Turned() : Placement();
  RelimitedFillet r(f, place);
  ASSERT_TRUE(r.seeded);
  KRORlmBlend driver(1, nullptr);
  driver.SetSelfIntersectMode(0);
  r.rib->GetNupletOfRlm(&driver, r.toolList, 0, 0);
  KROPLXJournalList journal;
  ASSERT_EQ(driver.Run(&journal, true, false), 1);
  EXPECT_EQ(driver.GetNbConnexion(), 2);
  auto local = [&](KROVertex* v) {
    const KROMathVector q = v->GetPoint()->GetMathPoint() - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  };
  auto onRim = [&](const KROMathPoint& p) {
    EXPECT_NEAR(std::hypot(p.GetX() - 8, p.GetY() - 18), 2.0, kResolution / 10);
    EXPECT_TRUE(std::fabs(p.GetZ()) <= kResolution / 10 || std::fabs(p.GetZ() - 30) <= kResolution / 10)
        << p.GetZ();
  };
  int arcs = 0;
  for (int i = 1; i <= driver.GetNumberOfRibs(); ++i) {
    KRORlmRib* rlm = driver.GetRlmRib(i);
    for (int d : {-1, 1}) {
      EXPECT_FALSE(rlm->HasToPropag(d));
      EXPECT_FALSE(rlm->HasFreeEnd(d));
    }
    for (int32_t k = rlm->GetStartOfRib(); k >= 1 && k <= rlm->GetEndOfRib(); ++k) {
      KROCell* track = rlm->GetNuplet(k)->GetTrack(1);
      ASSERT_TRUE(track && track->GetDimension() == 1);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      static_cast<KROEdge*>(track)->GetVertices(&v0, &v1);
      const KROMathPoint a = local(v0), c = local(v1);
      onRim(a);
      onRim(c);
      if (std::fabs(a.GetZ() - c.GetZ()) <= kResolution) ++arcs;
    }
  }
  EXPECT_EQ(arcs, 2);
  // The tracks of the steps beyond the faces (two per border), each
  // reported created once from its border face.
  int out = 0;
  for (int32_t k = r.rib->GetStartOfRib(); k <= r.rib->GetEndOfRib(); ++k)
    if (!(r.rib->GetNuplet(k)->GetSolType() & KROBlendNuplet::SolIn)) ++out;
  KROPLXJournalList outJournal;
  KROListPtrKROEdge outEdges;
  driver.RecordCreatedOutEdges(&outJournal, outEdges);
  EXPECT_EQ(outEdges.Size(), 2 * out);
  for (int32_t i = 1; i <= outEdges.Size(); ++i) {
    const KROPLXJournalItem* made = outJournal.TrackObjectCreation(outEdges[i]);
    ASSERT_NE(made, nullptr) << i;
    ASSERT_EQ(made->GetOldObjects().Size(), 1);
    const KROGeometry* from = made->GetOldObjects()[1];
    EXPECT_TRUE(from == r.b.faces[3] || from == r.b.faces[4]) << i;
  }
  ASSERT_EQ(r.shell->GetNbCellUses(), 1);
  KROFace* blend = static_cast<KROFace*>(r.shell->GetCell(1));
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(blend));
  EXPECT_NEAR(mp->GetArea(), 30 * KROPI, kAreaRelative * 30 * KROPI);
  KROListPtrKROCell edges;
  blend->GetDomain(1)->GetAllCells(edges, 1);
  EXPECT_EQ(edges.Size(), 4);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    static_cast<KROEdge*>(edges[i])->GetVertices(&v0, &v1);
    onRim(local(v0));
    onRim(local(v1));
  }
}

// An end of the blend left alone: its ribbons are not propagated there
// (the blend's end e is the end e of the first border's ribbon and the end
// -e of the second's), the other ends are.
TEST_P(RlmBlendBorders, ExcludedEndNotPropagated) {
  const Placement place = GetParam() ? Turned() : Placement();
  for (int excluded : {-1, 1}) {
    SCOPED_TRACE(excluded);
    RelimitedFillet r(f, place);
    ASSERT_TRUE(r.seeded);
    KRORlmBlend driver(0, nullptr);
    r.rib->GetNupletOfRlm(&driver, r.toolList, excluded, 0);
    ASSERT_EQ(driver.GetNumberOfRibs(), 2);
    for (int border = 1; border <= 2; ++border) {
      KRORlmRib* rlm = driver.GetRlmRib(border);
      const int left = border == 1 ? excluded : -excluded;
      EXPECT_FALSE(rlm->HasToPropag(left)) << border;
      EXPECT_TRUE(rlm->HasToPropag(-left)) << border;
    }
  }
}

// The relimited blend face sewn into B (side 1): B's faces cut along its
// four tracks (the marks the rolling and the relimitation left on them),
// the pieces beyond removed, the emptied skin shell dropped: one closed
// shell of 7 faces, B less the corner 30 (4 - pi) round E.
TEST_P(RlmBlendBorders, SewnIntoOneClosedShell) {
  const Placement place = GetParam() ? Turned() : Placement();
  RelimitedFillet r(f, place);
  ASSERT_TRUE(r.seeded);
  {
    KRORlmBlend driver(1, nullptr);
    driver.SetSelfIntersectMode(0);
    r.rib->GetNupletOfRlm(&driver, r.toolList, 0, 0);
    ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  }
  for (auto& t : r.tools) t.reset();
  KROFace* blend = static_cast<KROFace*>(r.shell->GetCell(1));
  KROPLXJournalList journal;
  {
    KROSewing sewing(r.shell, r.b.shell, r.creation, r.creation, &journal);
    sewing.Run(1);
  }
  EXPECT_EQ(r.shell->GetNbCellUses(), 0);
  r.creation->RemoveDomain(r.shell);
  f->Remove(r.shell);
  EXPECT_EQ(r.creation->GetNbDomains(), 1);
  EXPECT_TRUE(r.b.shell->IsClosed());
  EXPECT_TRUE(r.b.shell->Owns(blend));
  KROListPtrKROCell faces;
  r.b.shell->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), 7);
  std::vector<double> areas;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(faces[i])));
    areas.push_back(mp->GetArea());
  }
  std::sort(areas.begin(), areas.end());
  const double expected[7] = {30 * KROPI, 196 + KROPI, 196 + KROPI, 240, 300, 540, 600};
  ASSERT_EQ(areas.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(areas[i], expected[i], kAreaRelative * expected[i]) << i;
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(r.creation));
  const double volume = 6000 - 30 * (4 - KROPI);
  EXPECT_NEAR(mp->GetVolume(), volume, kAreaRelative * volume);
  // The cut faces z = 0, x = 10, y = 20 and z = 30 each journaled (23)
  // into their one kept piece, owned by the shell.
  std::vector<const KROGeometry*> cut;
  for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child)) {
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item || item->GetType() != 23) continue;
    ASSERT_EQ(item->GetOldObjects().Size(), 1);
    ASSERT_EQ(item->GetNewObjects().Size(), 1);
    cut.push_back(item->GetOldObjects()[1]);
    EXPECT_TRUE(r.b.shell->Owns(static_cast<const KROCell*>(item->GetNewObjects()[1])));
  }
  std::sort(cut.begin(), cut.end());
  std::vector<const KROGeometry*> expectedCut = {r.b.faces[0], r.b.faces[3], r.b.faces[4], r.b.faces[5]};
  std::sort(expectedCut.begin(), expectedCut.end());
  EXPECT_EQ(cut, expectedCut);
}

INSTANTIATE_TEST_SUITE_P(Placements, RlmBlendBorders, ::testing::Bool());

}  // namespace
