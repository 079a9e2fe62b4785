// The relimitation driver: its connexions, the bound of its main loop, the
// end test's refusals, the cut of a ribbon into chained pieces (traced by
// tags), and the relimitation ribbon's propagation bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBlendRlm.h"
#include "KROSelfIntersect.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopRibUtilities.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonStrips.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

constexpr unsigned kBadTopology = 0x20002;
constexpr unsigned kBadDirection = 0x20013;

// A connexion of a ribbon with itself is completed by the next one; a
// ribbon already first (or second) is not recorded twice.
TEST(RelimDriver, Connexions) {
  KROBlendRlm driver;
  auto* a = new KRORlmRib(nullptr, 1);
  auto* b = new KRORlmRib(nullptr, 1);
  auto* c = new KRORlmRib(nullptr, 1);
  EXPECT_EQ(driver.Append(a), 1);
  EXPECT_EQ(driver.Append(b), 2);
  EXPECT_EQ(driver.Append(c), 3);
  EXPECT_EQ(driver.GetPosSkinToRlm(), 0);  // no relimitation macro tool
  driver.SetConnexion(a, a);
  driver.SetConnexion(a, b);
  ASSERT_EQ(driver.GetNbConnexion(), 1);
  KRORlmRib *first = nullptr, *second = nullptr;
  int shared = 5;
  driver.GetConnexion(1, first, second, &shared);
  EXPECT_EQ(first, a);
  EXPECT_EQ(second, b);
  EXPECT_EQ(shared, 0);  // no nuplets: no shared vertex
  driver.SetConnexion(a, c);  // a is a first ribbon already
  EXPECT_EQ(driver.GetNbConnexion(), 1);
  driver.SetConnexion(b, c);
  EXPECT_EQ(driver.GetNbConnexion(), 2);
  EXPECT_EQ(driver.GetNextRib(1, a, false), b);
  EXPECT_EQ(driver.GetNextRib(-1, c, false), b);
  EXPECT_EQ(driver.GetNextRib(-1, a, false), nullptr);
  // With the shared vertex required, ribbons without end nuplets share none.
  EXPECT_EQ(driver.GetNextRib(1, a, true), nullptr);
  EXPECT_EQ(driver.GetNextRib(1, nullptr, false), nullptr);
  driver.SwapConnexion(2, c, a);
  driver.GetConnexion(2, first, second);
  EXPECT_EQ(first, c);
  EXPECT_EQ(second, a);
  for (int bad : {0, 3, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Raised([&] { driver.RemoveConnexion(bad); }), kBadTopology);
  }
  EXPECT_EQ(driver.GetNbConnexion(), 2);
  driver.RemoveConnexion(1);
  ASSERT_EQ(driver.GetNbConnexion(), 1);
  driver.GetConnexion(1, first, second);
  EXPECT_EQ(first, c);
  // Positions removed are not deleted; the driver deletes what it holds.
  driver.RemovePosition(2);
  EXPECT_EQ(driver.GetNumberOfRibs(), 2);
  EXPECT_EQ(driver.Locate(b), 0);
  EXPECT_EQ(driver.Locate(c), 2);
  delete b;
}

// The end test refuses a direction other than +-1 before anything else.
TEST(RelimDriver, EndTestDirection) {
  KROBlendRlm driver;
  KRORlmRib r(nullptr, 1);
  KROSupContact contact;
  for (int s : {0, 2, -2}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Raised([&] { driver.CheckIfValid(s, nullptr, &r, 1, nullptr, contact); }), kBadDirection);
  }
  EXPECT_EQ(driver.CheckIfValid(1, nullptr, &r, 1, nullptr, contact), 0);
  EXPECT_TRUE(r.HasValidEnd(1, 0));
  // Without stopping edges nothing stops.
  EXPECT_EQ(driver.IsStoppedByCuttingEdges(1, &r, 1, contact), 0);
  // Ribbons of different macro tools are never joined by the base driver.
  KRORlmRib other(nullptr, 1);
  EXPECT_EQ(driver.HasCompatibleNumScar(&r, &other), 1);  // both without
}

// A driver whose open ends are always rewound: Run stops after its bound
// and answers as for ribbons that stay open.
class EndlessRewind : public KROBlendRlm {
 public:
  int CheckIfClosed(int& status) override {
    ++calls;
    status = 1;
    return 0;
  }
  int calls = 0;
};

class NoSelfIntersect : public KROBlendRlm {
 public:
  KROSelfIntersect* CreateSelfIntersect() override { return nullptr; }
};

TEST(RelimDriver, RunIsBounded) {
  {
    EndlessRewind driver;
    driver.SetSelfIntersectMode(0);
    EXPECT_EQ(Raised([&] { driver.Run(nullptr, true, true); }), kBadDirection);
    // The check after the short runs, then one per round.
    EXPECT_EQ(driver.calls, KROBlendRlm::kMaxPropagationRounds + 1);
  }
  {
    EndlessRewind driver;
    driver.SetSelfIntersectMode(0);
    EXPECT_EQ(driver.Run(nullptr, false, false), 0);
    EXPECT_FALSE(driver.GetRelimitSkinMode());
  }
  {
    // No ribbon: closed at once.
    KROBlendRlm driver(true);
    driver.SetSelfIntersectMode(0);
    EXPECT_EQ(driver.Run(nullptr, true, true), 1);
    EXPECT_TRUE(driver.GetRelimitSkinMode());
    // With the self-intersection mode the driver makes its analysis once
    // and runs it (nothing to cross here).
    driver.SetSelfIntersectMode(1);
    EXPECT_EQ(driver.GetSelfIntersect(), nullptr);
    EXPECT_EQ(driver.Run(nullptr, true, true), 1);
    KROSelfIntersect* self = driver.GetSelfIntersect();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetDriver(), &driver);
    EXPECT_EQ(self->GetNumberOfSelfRelimRibs(), 0);
    EXPECT_EQ(driver.Run(nullptr, true, true), 1);
    EXPECT_EQ(driver.GetSelfIntersect(), self);
    KROListPtrKROFace faces;
    driver.ComputeSelfRelimFacesToDelete(nullptr, faces);
    EXPECT_EQ(faces.Size(), 0);
    driver.RemoveSelfRelimVertices();  // nothing left to remove
  }
  {
    // A driver that makes no self-intersection analysis is refused.
    NoSelfIntersect driver;
    EXPECT_EQ(Raised([&] { driver.Run(nullptr, true, true); }), kBadTopology);
    EXPECT_EQ(driver.GetSelfIntersect(), nullptr);
  }
}

// The relimitation ribbon's spreading over the same support refuses a
// state and a cell at once; the handover from a nuplet to its replacement
// does nothing for d = 2.
TEST(RelimDriver, PropagationRefusals) {
  KRORlmRib r(nullptr, 1);
  int state = 0;
  KROCell* cell = reinterpret_cast<KROCell*>(&state);
  EXPECT_EQ(Raised([&] { r.UpdateNupletsOnSameSupport(1, -1, 1, &state, cell); }), kBadTopology);
  r.UpdateNupletsOnSameSupport(1, -1, 1, &state, nullptr);  // no nuplet: nothing
  KRORlmInNuplet a, b;
  r.TransferComplementData(2, &a, &b);
  EXPECT_EQ(r.GetBestDirection(), 0);
  EXPECT_FALSE(r.Rewind(1));
  EXPECT_EQ(Raised([&] { r.RewindFrom(1, 1); }), kBadTopology);
  KROTopRibSupport* none = nullptr;
  EXPECT_EQ(Raised([&] { r.GetNextRelimSupportFromIsotopCandidates(0, nullptr, nullptr, none); }), kBadTopology);
  // The wire export wants a wire, then a relimitation macro tool with a
  // skin.
  EXPECT_EQ(Raised([&] { r.PutEdgesInWire(nullptr); }), 0x2001d);
  EXPECT_EQ(Raised([&] { r.PutEdgesInWire(reinterpret_cast<KRODomain*>(&state)); }), 0x20010);
}

class RelimDriverRolled : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// The section x = 5 of B's face z = 0 as a relimitation ribbon, cut by the
// driver at two vertices: three pieces chained by two connexions, the cut
// ends neither free nor to propagate; under the ribbon trace the pieces
// are named by their first track's tag.
TEST_F(RelimDriverRolled, CutChainsThePieces) {
  const kro_test::Solid b = ribbon_test::BoxB(f, 0);
  int index = -1;
  for (size_t k = 0; k < b.faces.size(); ++k) {
    KROMathBox box;
    b.faces[k]->GetBoundingBox(box);
    if (std::fabs(box.GetMax(2)) < 0.001) index = static_cast<int>(k);
  }
  ASSERT_GE(index, 0);
  ribbon_test::SectionStep seed(f, b, index, KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0));
  auto* ribbon = new KRORlmRib(nullptr, 1);
  KROBlendRlm driver;
  driver.Append(ribbon);
  ASSERT_GT(seed.SeedInside(*ribbon), 0);
  ribbon->SetDirection(-1);
  ribbon->SetDirection(1);
  const int32_t n = ribbon->GetStartOfRib();
  KROEdge* track = static_cast<KROEdge*>(ribbon->GetNuplet(n)->GetTrack(1));
  KROTopologicalOperator op(f, nullptr, seed.macro->GetCreationBody());
  auto vertexAt = [&](double y) {
    KROCrvParam t;
    EXPECT_TRUE(track->GetCurve()->GetParamOfPoint(KROMathPoint(5, y, 0), t));
    return op.CreateVertexOnEdge(track, t);
  };
  KROVertex* p = vertexAt(12);
  KROVertex* q = vertexAt(5);
  // Without the trace nothing is written.
  {
    KROBlendRlm quiet;
    KRORlmRib* clone = ribbon->CloneRlmRib();
    quiet.Append(clone);
    testing::internal::CaptureStdout();
    int again = 0;
    std::unique_ptr<KRORlmRib*[]> more(quiet.CutRlmRib(clone, {{n, p}, {n, q}}, again));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(again, 3);
    for (int k = 0; k < again; ++k) quiet.Append(more[k]);
  }
  const unsigned saved = KROTopRibObject::_TraceOption;
  KROTopRibObject::_TraceOption = 1;
  testing::internal::CaptureStdout();
  int count = 0;
  std::unique_ptr<KRORlmRib*[]> pieces(driver.CutRlmRib(ribbon, {{n, p}, {n, q}}, count));
  const std::string trace = testing::internal::GetCapturedStdout();
  KROTopRibObject::_TraceOption = saved;
  ASSERT_EQ(count, 3);
  for (int k = 0; k < count; ++k) driver.Append(pieces[k]);
  ASSERT_EQ(driver.GetNbConnexion(), 2);
  for (int k = 0; k < 2; ++k) {
    KRORlmRib *a = nullptr, *c = nullptr;
    int shared = 0;
    driver.GetConnexion(k + 1, a, c, &shared);
    EXPECT_EQ(a, pieces[k]);
    EXPECT_EQ(c, pieces[k + 1]);
  }
  EXPECT_TRUE(pieces[0]->HasToPropag(-1));
  EXPECT_FALSE(pieces[0]->HasToPropag(1));
  EXPECT_FALSE(pieces[0]->HasFreeEnd(1));
  EXPECT_FALSE(pieces[1]->HasFreeEnd(-1));
  EXPECT_FALSE(pieces[1]->HasFreeEnd(1));
  EXPECT_TRUE(pieces[2]->HasToPropag(1));
  EXPECT_FALSE(pieces[2]->HasFreeEnd(-1));
  // One line: the three pieces by their tags, no address.
  const std::string tag0 =
      std::to_string(pieces[0]->GetNuplet(pieces[0]->GetStartOfRib())->GetTrack(1)->GetPersistentTag());
  EXPECT_NE(trace.find(" (Rib[0] = " + tag0 + ")"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" =>  (Rib[2] = "), std::string::npos) << trace;
  EXPECT_EQ(trace.find("0x"), std::string::npos) << trace;
}

// Two relimitation ribbons whose facing exit nuplets leave B's face z = 30
// (the relimiting support, outside its face) from the skin x = 10: their
// extrapolation edge ribbons go with their macro tools and the ends'
// states become 0; facing nuplets on different relimiting faces keep them.
TEST_F(RelimDriverRolled, FacingExitNupletsLoseTheirEdgeRibbons) {
  const kro_test::Solid box = ribbon_test::BoxB(f);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 0; k < 2; ++k) {
    bodies.Append(box.body);
    domains.Append(box.shell);
  }
  KRORlmMacroTool macro(f->CreateBody(), 1, 1, bodies, &domains, nullptr);
  const kro_test::Solid copy = ribbon_test::InCreationBody(box, macro);
  for (bool sameCell : {true, false}) {
    SCOPED_TRACE(sameCell);
    KRORlmRib ribbons[2] = {KRORlmRib(nullptr, 1), KRORlmRib(nullptr, 1)};
    KRORlmOutNuplet* exits[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
      KROTopRibSupport skin(copy.faces[3], 1, 2, 1), outside(copy.faces[i == 1 && !sameCell ? 4 : 5], 1, 2, 2);
      KROTopRibSupport* supports[2] = {&skin, &outside};
      KROTopRibTool* tool = macro.GetTool(supports, 2);
      exits[i] = dynamic_cast<KRORlmOutNuplet*>(tool->CreateNuplet(supports, 2));
      ASSERT_NE(exits[i], nullptr);
      exits[i]->SetTool(tool);
      KROListPtrKROTopRibNuplet list;
      list.Append(exits[i]);
      ribbons[i].SetMacroTool(&macro);
      ribbons[i].SetList(list, 1, 1, 1);
      auto* edge = new KRORlmRib(nullptr, 1);
      edge->SetMacroTool(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
      exits[i]->SetExtrapolationEdgeRibbon(i == 0 ? 1 : -1, edge, 1, 1);
      exits[i]->SetRelimState(i == 0 ? 1 : -1, 1);
    }
    CleanExtrapolationRib(&ribbons[0], 1, 1, &ribbons[1], 1, -1);
    for (int i = 0; i < 2; ++i) {
      const int end = i == 0 ? 1 : -1;
      int d = 0;
      int16_t o = 0;
      EXPECT_EQ(exits[i]->GetExtrapolationEdgeRibbon(end, d, o) == nullptr, sameCell) << i;
      EXPECT_EQ(exits[i]->GetRelimState(end), sameCell ? 0 : 1) << i;
    }
    EXPECT_EQ(Raised([&] { CleanExtrapolationRib(&ribbons[0], 2, 1, &ribbons[1], 1, -1); }), 0x20006);
  }
}

// A Run that raises (the flat strip on B's edge E against B's face z = 0,
// the ribbon propagated from the middle of its track, the ends rewound
// without end), then the driver, its ribbons and their macro tool
// deleted: the factory holds its former objects and the bodies their
// former domains.
TEST_F(RelimDriverRolled, FailedRunLeavesTheFactoryAsItWas) {
  const kro_test::Solid box = ribbon_test::BoxB(f);
  const kro_test::Solid strip = ribbon_test::FlatStrip(f, 2.0);
  const int before = f->GetNbObjects();
  const int domainsBefore = box.body->GetNbDomains() + strip.body->GetNbDomains();
  {
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    bodies.Append(strip.body);
    bodies.Append(box.body);
    domains.Append(strip.shell);
    domains.Append(box.shell);
    KROBody* creation = f->CreateBody();
    std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(creation, 1, 1, bodies, &domains, nullptr));
    const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
    const kro_test::Solid bc = ribbon_test::InCreationBody(box, *macro);
    {
      EndlessRewind driver;
      driver.SetSelfIntersectMode(0);
      auto* ribbon = new KRORlmRib(nullptr, 1);
      ribbon->SetMacroTool(macro.get());
      driver.Append(ribbon);
      KROVertex* mid = creation->CreateVertex();
      mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(9, 19, 0))));
      const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, orientations[2] = {-1, 1}, types[2] = {0, 0};
      KROCell* faces[2] = {sc.faces[0], bc.faces[0]};
      KROVertex* vertices[2] = {mid, mid};
      KROCell* links[2] = {nullptr, nullptr};
      ASSERT_TRUE(
          ribbon->MakeAndAddNupletWithInits(1, kinds, solTypes, orientations, faces, types, vertices, links, nullptr));
      ribbon->SetDirection(-1);
      ribbon->SetDirection(1);
      EXPECT_EQ(Raised([&] { driver.Run(nullptr, true, false); }), kBadDirection);
      // The end -1 went round the strip's section of B (the rest of the
      // bottom, x = 10, the top, y = 20) back to the start: the ribbon's
      // two ends one step apart on the same supports are not taken for a
      // closed ribbon because both supports share their gap.
      EXPECT_EQ(ribbon->GetNbNuplets(), 5);
    }
    macro.reset();
    if (f->IsValidObject(creation)) f->Remove(creation);
  }
  EXPECT_EQ(box.body->GetNbDomains() + strip.body->GetNbDomains(), domainsBefore);
  EXPECT_EQ(f->GetNbObjects(), before);
}

}  // namespace
