// The relimitation of blend ribbons against the body: the blend strip
// r = 2 on B's edge E relimited by B's faces z = 0 and z = 30 through the
// blend driver, in place and turned 30 degrees about (1,2,3)/sqrt(14) and
// moved by (7,-4,2): the relimitation tracks are the quarter circles about
// (8, 18, z) on the end faces, reported created; scar partners; refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../Ribbon/RibbonStrips.h"
#include "../Ribbon/RibbonTestSupport.h"
#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROMathConstants.h"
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
  EXPECT_FALSE(driver.HasSkinToBeSplitted());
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
    EXPECT_TRUE(driver.HasSkinToBeSplitted());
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

}  // namespace
