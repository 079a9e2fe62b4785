// Nuplets, tools and macro tools: support slots, solution types, the link
// of nuplets to their macro tool, shared tracks and stored end vertices.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"
#include "RibbonTestSupport.h"

namespace {

// A nuplet of two supports whose solving step finds nothing.
class PairNuplet : private KROTopRibNupletStorage<2>, public KROTopRibNuplet {
 public:
  PairNuplet() : KROTopRibNuplet(2, _nupletSlots) {}
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t&, int32_t&) override {
    further = nullptr;
  }
  using KROTopRibNuplet::AddTrack;
};

class PairTool : public KROTopRibTool {
 public:
  using KROTopRibTool::KROTopRibTool;
  KROTopRibNuplet* CreateNuplet() override { return new PairNuplet; }
};

class PairMacroTool : public KROTopRibMacroTool {
 public:
  PairMacroTool(KROBody* body, const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains)
      : KROTopRibMacroTool(body, 2, bodies, &domains, nullptr) {}
  KROTopRibTool* GetTool(KROTopRibSupport**, int32_t) override {
    if (!_tool) {
      _tool = new PairTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
      AddTool(_tool);
    }
    return _tool;
  }

 private:
  KROTopRibTool* _tool = nullptr;
};

class RibbonNuplets : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    box = ribbon_test::BoxB(f, 0);
    creation = f->CreateBody();
    bodies.Append(box.body);
    bodies.Append(box.body);
    domains.Append(box.shell);
    domains.Append(box.shell);
    macro.reset(new PairMacroTool(creation, bodies, domains));
    tool = macro->GetTool(nullptr, 2);
  }
  void TearDown() override {
    macro.reset();
    PLXCloseRootContainer(f);
  }
  // A nuplet of the tool on two faces of the box with the given types.
  KROTopRibNuplet* Nuplet(int type1, int type2) {
    KROTopRibSupport s1(box.faces[0], 1, 1, type1), s2(box.faces[1], 1, 1, type2);
    KROTopRibSupport* supports[2] = {&s1, &s2};
    KROTopRibNuplet* n = tool->CreateNuplet(supports, 2);
    n->SetTool(tool);
    return n;
  }

  KROGeoFactory* f = nullptr;
  kro_test::Solid box;
  KROBody* creation = nullptr;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<PairMacroTool> macro;
  KROTopRibTool* tool = nullptr;
};

struct TypeCase {
  int a, b, combined;
};

TEST_F(RibbonNuplets, SolutionTypesCombineTwoOverEightOverOne) {
  const TypeCase cases[] = {{1, 8, 8}, {8, 2, 2}, {5, 1, 5}, {1, 1, 1}, {12, 1, 12}, {6, 8, 6}};
  for (const TypeCase& c : cases) {
    KROTopRibNuplet* n = Nuplet(c.a, c.b);
    EXPECT_EQ(n->GetSolType(), c.combined) << c.a << " " << c.b;
    const int second[1] = {2};
    EXPECT_EQ(n->GetSolType(1, second), n->GetSolTypeOnSupport(2));
  }
  KROTopRibNuplet* n = Nuplet(1, 2);
  // An actual type 8 or 12 meets any expectation.
  for (int expected : {1, 2, 4})
    for (int actual : {8, 12}) EXPECT_TRUE(n->IsSolOkOnSupport(1, expected, actual));
  EXPECT_FALSE(n->IsSolOkOnSupport(1, 1, 2));
  EXPECT_TRUE(n->IsSolOkOnSupport(1, 8, 2));
  // Positions count from 0 and stop at n - 1.
  n->SetSolType(2, 1);
  EXPECT_EQ(n->GetSolTypeOnSupport(2), 2);
  EXPECT_EQ(ribbon_test::Raised([&] { n->SetSolType(1, 2); }), 0x2001a);
  EXPECT_EQ(ribbon_test::Raised([&] { n->SetSolType(1, -1); }), 0x2001a);
  EXPECT_EQ(n->GetSolTypeOnSupport(1), 1);  // nothing changed
  EXPECT_EQ(ribbon_test::Raised([&] { n->GetSupp(3); }), 0x2001a);
  EXPECT_EQ(ribbon_test::Raised([&] { n->SetSupport(0, n->GetSupp(1)); }), 0x2001a);
  // A support both inside and outside cannot take another's types.
  KROTopRibNuplet* mixed = Nuplet(3, 1);
  EXPECT_EQ(ribbon_test::Raised([&] { mixed->SetSolType(*n); }), 0x20019);
  KROTopRibNuplet* unknown = Nuplet(8, 1);
  unknown->SetSolType(*n);
  EXPECT_EQ(unknown->GetSolTypeOnSupport(1), 1 | 8);
  EXPECT_EQ(unknown->GetSolTypeOnSupport(2), 2);
  unknown->UpdateConfusionSolTypes(1);
  EXPECT_EQ(unknown->GetSolTypeOnSupport(1), 9);
  n->SetSolType(5);
  unknown->SetSolType(4, 1);
  unknown->UpdateConfusionSolTypes(1);
  EXPECT_EQ(unknown->GetSolTypeOnSupport(2), 5);
  EXPECT_TRUE(n->IsSolOk(unknown, true));
}

TEST_F(RibbonNuplets, NupletsLiveInTheirMacroTool) {
  KROTopRibNuplet* a = Nuplet(1, 1);
  KROTopRibNuplet* b = Nuplet(1, 1);
  // B was copied into the creation body: the supports are on the copy.
  EXPECT_EQ(a->GetTool()->GetMacroTool()->GetSupportBody(1), creation);
  EXPECT_EQ(a->GetCreationBody(), creation);
  EXPECT_EQ(a->GetFactory(), f);
  delete a;  // unlinks itself
  EXPECT_EQ(macro->UnLinkNuplet(1), nullptr);
  EXPECT_EQ(macro->UnLinkNuplet(2), b);
  EXPECT_EQ(ribbon_test::Raised([&] { macro->UnLinkNuplet(3); }), 0x20010);
  delete b;
  // A nuplet without tool has no creation body.
  PairNuplet lone;
  EXPECT_EQ(ribbon_test::Raised([&] { lone.GetCreationBody(); }), 23);
  // Nuplets still linked when the macro tool goes are deleted with it
  // (the sanitizer build sees a leak otherwise).
  Nuplet(2, 2);
}

TEST_F(RibbonNuplets, TracksAreSharedAndEndVerticesStored) {
  KROTopRibNuplet* n = Nuplet(1, 1);
  KROEdge* e = box.edges[0];
  KROVertex *start = nullptr, *end = nullptr;
  e->GetVertices(&start, &end);
  EXPECT_EQ(n->SwapTrack(1, e), nullptr);
  EXPECT_EQ(n->GetTrack(1), e);
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(e), 1);
  unsigned char bounding = 0;
  EXPECT_EQ(n->GetEndVertex(-1, 1, &bounding), start);
  EXPECT_EQ(bounding, 1);
  EXPECT_EQ(n->GetEndVertex(1, 1), end);
  n->SetOrientation(-1);
  EXPECT_EQ(n->GetEndVertex(1, 1), start);
  n->SetOrientation(1);
  // A stored vertex wins over the track's bound and clears the contact.
  n->SetContactType(1, 16, 1);
  n->SetLinkCell(1, box.faces[3], 1);
  KROVertex* other = box.vertices[6];
  n->SwapEndVertex(other, 1, 1);
  EXPECT_EQ(n->GetEndVertex(1, 1, &bounding), other);
  EXPECT_EQ(bounding, 0);
  EXPECT_EQ(n->ReadContactType(1, 1), KROTopRibNuplet::ContactNotComputed);
  EXPECT_EQ(n->ReadLinkCell(1, 1), nullptr);
  n->UpdateEndVertex(other, box.vertices[7]);
  EXPECT_EQ(n->GetEndVertex(1, 1), box.vertices[7]);
  // Along its edge track the nuplet spans 10.
  EXPECT_FALSE(n->IsDegenerate(1.0));
  EXPECT_TRUE(n->IsDegenerate(100.0));
  KROListPtrKROCell pieces;
  KRORawCollint codes;
  n->GetVertexLocationInEdge(start, e, pieces, codes);
  n->GetVertexLocationInEdge(box.vertices[6] == start || box.vertices[6] == end ? box.vertices[7] : box.vertices[6], e,
                             pieces, codes);
  ASSERT_EQ(pieces.Size(), 2);
  EXPECT_EQ(pieces[1], start);
  EXPECT_EQ(codes[1], 1);
  EXPECT_EQ(codes[2], 2);
  // A vertex track.
  n->SwapTrack(2, box.vertices[3]);
  EXPECT_TRUE(n->IsVertexTrack(2));
  EXPECT_EQ(n->GetTrack(2), box.vertices[3]);
  EXPECT_EQ(n->GetEndVertex(-1, 2), box.vertices[3]);
  // A clone shares the tracks and the stored vertices.
  KROTopRibNuplet* copy = tool->CloneNuplet(n);
  EXPECT_EQ(copy->GetTrack(1), e);
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(e), 2);
  EXPECT_EQ(copy->GetEndVertex(1, 1, &bounding), box.vertices[7]);
  EXPECT_EQ(bounding, 0);
  EXPECT_EQ(copy->GetTrack(2), box.vertices[3]);
  EXPECT_TRUE(copy->IsVertexTrack(2));
  delete copy;
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(e), 1);
  // The box's cells outlive every track and stored vertex.
  n->ClearOutputs();
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(e), 0);
  EXPECT_EQ(n->GetTrack(1), nullptr);
  EXPECT_EQ(n->GetEndVertex(1, 1), nullptr);
  EXPECT_TRUE(f->IsValidObject(e));
  EXPECT_TRUE(f->IsValidObject(box.vertices[3]));
  EXPECT_TRUE(f->IsValidObject(box.vertices[7]));
  delete n;
}

TEST_F(RibbonNuplets, ToolQualitiesAndExits) {
  EXPECT_EQ(tool->GetNbExitContact(), 0);
  EXPECT_EQ(tool->GetNbNotValidMathContact(), 0);
  tool->SetTopQuality(0, true);
  tool->SetStatus(0, true);
  EXPECT_EQ(tool->GetQuality(0), 1);
  tool->SetStatus(0, false);
  bool top = false, math = true, singular = true, status = true;
  tool->GetQuality(0, top, math, singular, status);
  EXPECT_TRUE(top);
  EXPECT_FALSE(math);
  EXPECT_FALSE(singular);
  EXPECT_FALSE(status);
  EXPECT_EQ(tool->GetQuality(5), 0);
  // Exits of the macro tool count when the tool holds none of its own.
  KROTopRibNuplet* n = Nuplet(1, 1);
  macro->SetExitNuplet(n, 1, nullptr);
  macro->SetExitNuplet(n, 2, nullptr);
  macro->SetExitContact(new KROSupContact[2]);
  tool->Clear();
  EXPECT_EQ(tool->GetNbExitContact(), 3);
  EXPECT_EQ(tool->GetNbNotValidMathContact(), 0);
  tool->SetTopQuality(2, true);
  EXPECT_EQ(tool->GetNbNotValidMathContact(), 1);
  EXPECT_EQ(tool->SetExitContact(new KROSupContact[2], true), 1);
  EXPECT_EQ(tool->GetNbExitContact(), 1);
  // One initial contact array only.
  KROSupContact* init = new KROSupContact[2];
  EXPECT_EQ(tool->SetInitContact(init, nullptr), 0);
  KROSupContact* second = new KROSupContact[2];
  EXPECT_EQ(ribbon_test::Raised([&] { tool->SetInitContact(second, nullptr); }), 0x20002);
  delete[] second;
  EXPECT_EQ(tool->GetInitContact(), init);
  EXPECT_EQ(tool->GetSideToKeep(1), 1);
  EXPECT_EQ(tool->GetSideToKeep(2), -1);
  // The previous solution is reused only on the same supports.
  tool->SetPrevNuplet(n);
  EXPECT_EQ(tool->ReUsePrevSol(Nuplet(1, 1)), nullptr);  // no solution yet
  macro->ClearExitNuplet();
  EXPECT_EQ(macro->GetNbExitNuplet(), 0);
  // Propagation and the default type.
  EXPECT_EQ(macro->GetSuppPropagType(2), 2);
  macro->SetSuppPropagType(2, 1);
  EXPECT_EQ(macro->GetSuppPropagType(2), 1);
  EXPECT_EQ(ribbon_test::Raised([&] { macro->SetSuppPropagType(3, 1); }), 0x20010);
  EXPECT_EQ(ribbon_test::Raised([&] { macro->SetDefaultTypeSol(3); }), 0x20019);
  EXPECT_EQ(macro->GetDefaultTypeSol(), 4);
  macro->UnsetPropag(1);
  EXPECT_FALSE(macro->HasToPropag(1));
  EXPECT_TRUE(macro->HasToPropag(2));
}

struct OrderCase {
  const char* name;
  bool firstFrozen;
  std::vector<std::pair<int, int>> order;
};

class RibbonCandidateOrder : public RibbonNuplets, public ::testing::WithParamInterface<OrderCase> {};

// Two supports with 2 and 3 candidates: the tuples that move fewest
// supports together come first; index 0 is the nuplet's own support.
TEST_P(RibbonCandidateOrder, TuplesComeInTheDocumentedOrder) {
  const OrderCase& oc = GetParam();
  KROTopRibNuplet* n = Nuplet(1, 1);
  KROTopRibNupletCand* cand = n->GetNupletCand(1);
  EXPECT_EQ(cand, n->GetNupletCand(1));
  KROTopRibSupport** tuple = nullptr;
  EXPECT_FALSE(cand->HasCandidate());
  EXPECT_FALSE(cand->GetNextCandidate(tuple));  // no candidate at all
  // The nuplet's supports are on the copy of B the macro tool made.
  const kro_test::Solid copy = ribbon_test::InCreationBody(box, *macro);
  KROFace* first[2] = {copy.faces[2], copy.faces[3]};
  KROFace* second[3] = {copy.faces[3], copy.faces[4], copy.faces[5]};
  for (KROFace* face : first) EXPECT_TRUE(cand->Insert(1, KROTopRibSupport(face, 1, 1, 1)));
  for (KROFace* face : second) EXPECT_TRUE(cand->Insert(2, KROTopRibSupport(face, 1, 1, 1)));
  EXPECT_FALSE(cand->Insert(2, KROTopRibSupport(copy.faces[4], 1, 1, 1)));  // already there
  EXPECT_EQ(cand->GetNbSupportCandidates(1), 2);
  EXPECT_EQ(cand->GetNbSupportCandidates(2), 3);
  EXPECT_EQ(ribbon_test::Raised([&] { cand->GetNbSupportCandidates(3); }), 0x20002);
  if (oc.firstFrozen) cand->ReadSupCandidate(0)->Freeze();
  std::vector<std::pair<int, int>> got;
  while (cand->HasCandidate()) {
    ASSERT_TRUE(cand->GetNextCandidate(tuple));
    const int i1 = cand->GetCurrentIndex(1), i2 = cand->GetCurrentIndex(2);
    got.emplace_back(i1, i2);
    EXPECT_EQ(tuple[0]->GetSuppCell(), i1 == 0 ? static_cast<KROCell*>(copy.faces[0]) : first[i1 - 1]);
    EXPECT_EQ(tuple[1]->GetSuppCell(), i2 == 0 ? static_cast<KROCell*>(copy.faces[1]) : second[i2 - 1]);
    ASSERT_LT(got.size(), 20u);
  }
  EXPECT_FALSE(cand->GetNextCandidate(tuple));
  EXPECT_EQ(got, oc.order);
  // Back one step, then on again: the same tuple.
  EXPECT_TRUE(cand->ResetToPrevCandidate());
  EXPECT_FALSE(cand->ResetToPrevCandidate());
  // Back from the first tuple: the enumeration starts again.
  KROTopRibNuplet* m = Nuplet(1, 1);
  KROTopRibNupletCand* again = m->GetNupletCand(-1);
  again->Insert(1, KROTopRibSupport(box.faces[2], 1, 1, 1));
  ASSERT_TRUE(again->GetNextCandidate(tuple));
  EXPECT_TRUE(again->ResetToPrevCandidate());
  ASSERT_TRUE(again->GetNextCandidate(tuple));
  EXPECT_EQ(tuple[0]->GetSuppCell(), box.faces[2]);
  // A changed contact forgets that support's candidates.
  m->ClearContact(-1, 1);
  EXPECT_EQ(again->GetNbSupportCandidates(1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RibbonCandidateOrder,
    ::testing::Values(OrderCase{"Free",
                                false,
                                {{1, 1}, {2, 2}, {2, 3}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}}},
                      OrderCase{"FirstFrozen",
                                true,
                                {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 2}, {2, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}}}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST(RibbonNupletConnexion, StatusAndGapsCombineOverSupports) {
  KROTopRibNupletConnexion joint(2);
  KROTopRibSuppConnexion* a = new KROTopRibSuppConnexion;
  a->Status(1) = 0;
  a->Gap(2) = 0.5;
  KROTopRibSuppConnexion* b = new KROTopRibSuppConnexion;
  b->Status(2) = 2;
  b->Gap(2) = 0.25;
  b->Gap(4) = 0.125;
  joint.SetSupp(0, a);
  joint.SetSupp(1, b);
  EXPECT_EQ(joint.GetStatus(1), 0u);
  EXPECT_EQ(joint.GetStatus(2), 3u);
  EXPECT_EQ(joint.GetGap(2), 0.5);
  EXPECT_EQ(joint.GetTangencyGap(), 0.125);
  EXPECT_TRUE(joint.HasDefGeo());
  KROTopRibNupletConnexion copy(&joint);
  EXPECT_NE(copy.GetSupp(0), joint.GetSupp(0));
  joint.RemoveSupp(0);
  EXPECT_EQ(joint.GetStatus(1), 0u);  // until recomputed
  joint.Completed();
  EXPECT_EQ(joint.GetStatus(1), 1u);
  EXPECT_EQ(joint.GetGap(2), 0.25);
  EXPECT_EQ(copy.GetStatus(1), 0u);
}

}  // namespace
