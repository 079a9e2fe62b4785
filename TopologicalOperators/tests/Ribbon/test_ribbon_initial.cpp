// The initial nuplets of a ribbon: first steps solved on initial cells with
// both orientations, and the first nuplet made from initial contacts, from
// which the section of B rolls round and closes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROVertex.h"
#include "RibbonBoxSide.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

class RibbonInitial : public ribbon_test::BoxSideTest {
 protected:
  void SetUp() override {
    BoxSideTest::SetUp();
    MakeBoxSide();
    ribbon.reset(new KROTopRib);
    ribbon->SetMacroTool(step->macro.get());
  }
  void TearDown() override {
    ribbon.reset();
    BoxSideTest::TearDown();
  }
  // The edge of B between the two points.
  KROEdge* EdgeBetween(const KROMathPoint& p, const KROMathPoint& q) {
    for (KROEdge* e : box.edges) {
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      if ((At(a).DistanceTo(p) < 1e-9 && At(b).DistanceTo(q) < 1e-9) ||
          (At(a).DistanceTo(q) < 1e-9 && At(b).DistanceTo(p) < 1e-9))
        return e;
    }
    return nullptr;
  }
  // A new vertex of the creation body at the point.
  KROVertex* NewVertex(const KROMathPoint& p) {
    KROVertex* v = step->macro->GetCreationBody()->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
    return v;
  }
  // The first nuplet on B's face x = 0 from a contact at the vertex on the
  // edge.
  unsigned char StartAt(KROVertex* v, KROEdge* link) {
    const int kind = 1, solType = 1, orientation = 1, type = KROContactOnLink;
    KROCell* face = box.faces[2];
    KROCell* linkCell = link;
    return ribbon->MakeAndAddNupletWithInits(1, &kind, &solType, &orientation, &face, &type, &v, &linkCell,
                                             nullptr);
  }

  std::unique_ptr<KROTopRib> ribbon;
};

TEST_F(RibbonInitial, OneFaceTriedWithBothOrientations) {
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KRORawCollint firsts, lasts;
  ribbon->FindInitialNuplet({box.faces[2]}, nullptr, count, lists, firsts, lasts, false, KROTopRib::ArgCells);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(firsts.Size(), 2);
  for (int32_t j = 0; j < count; ++j) {
    ASSERT_EQ(lists[j].Size(), 3) << j;
    EXPECT_EQ(firsts[j + 1], 2) << j;
    EXPECT_EQ(lasts[j + 1], 2) << j;
    // Solved on the copy of the face given.
    EXPECT_EQ(lists[j][2]->GetSupp(1)->GetSuppCell(), copy.faces[2]);
  }
  // The two orientations of the face.
  EXPECT_EQ(lists[0][2]->GetSupp(1)->GetOrientation(), -lists[1][2]->GetSupp(1)->GetOrientation());
  // One orientation given: one trial, appended to the lists held.
  KRORawCollint minus;
  minus.Append(-1);
  ribbon->FindInitialNuplet({box.faces[2]}, &minus, count, lists, firsts, lasts, false, KROTopRib::ArgCells);
  EXPECT_EQ(count, 3);
  // Four initial cells are refused before anything is solved.
  const std::vector<void*> four = {box.faces[0], box.faces[1], box.faces[2], box.faces[3]};
  EXPECT_EQ(ribbon_test::Raised([&] {
              ribbon->FindInitialNuplet(four, nullptr, count, lists, firsts, lasts, false, KROTopRib::ArgCells);
            }),
            0x20002);
  EXPECT_EQ(count, 3);
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
  delete[] lists;
}

// Alternatives at a position: each is solved in turn with its own
// orientation (x = 0 with +1, the top z = 30 with -1, where the section
// z = 15 finds nothing, y = 0 with +1): two lists, in that order. A list
// whose orientations do not match in number offers nothing; collections
// of different lengths and a flag other than 0 or 1 are refused.
TEST_F(RibbonInitial, AlternativesSolvedEachWithItsOrientation) {
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KRORawCollint firsts, lasts;
  const std::vector<std::vector<void*>> alternatives = {{box.faces[2], box.faces[5], box.faces[1]}};
  ribbon->FindInitialNuplet({nullptr}, alternatives, {0}, {{1, -1, 1}}, count, lists, firsts, lasts,
                            KROTopRib::ArgCells, 0);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(firsts.Size(), 2);
  EXPECT_EQ(lists[0][firsts[1]]->GetSupp(1)->GetSuppCell(), copy.faces[2]);
  EXPECT_EQ(lists[1][firsts[2]]->GetSupp(1)->GetSuppCell(), copy.faces[1]);
  // The same as solving each alone with that orientation.
  KRORawCollint plus;
  plus.Append(1);
  int32_t alone = 0;
  KROListPtrKROTopRibNuplet* single = nullptr;
  KRORawCollint f1, l1;
  ribbon->FindInitialNuplet({box.faces[2]}, &plus, alone, single, f1, l1, false, KROTopRib::ArgCells);
  ASSERT_EQ(alone, 1);
  EXPECT_EQ(single[0][f1[1]]->GetSupp(1)->GetOrientation(), lists[0][firsts[1]]->GetSupp(1)->GetOrientation());
  for (int32_t k = 1; k <= single[0].Size(); ++k) delete single[0][k];
  delete[] single;

  ribbon->FindInitialNuplet({nullptr}, alternatives, {0}, {{1}}, count, lists, firsts, lasts, KROTopRib::ArgCells,
                            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ribbon_test::Raised([&] {
              ribbon->FindInitialNuplet({nullptr}, alternatives, {0, 1}, {{1, -1, 1}}, count, lists, firsts, lasts,
                                        KROTopRib::ArgCells, 0);
            }),
            0x20002);
  EXPECT_EQ(ribbon_test::Raised([&] {
              ribbon->FindInitialNuplet({nullptr}, alternatives, {0}, {{1, -1, 1}}, count, lists, firsts, lasts,
                                        KROTopRib::ArgCells, 2);
            }),
            0x20002);
  EXPECT_EQ(count, 2);
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
  delete[] lists;
}

// A parallel-lines tool that solves only faces whose boxes meet.
class BoxedParallelTool : public ribbon_test::FamilyTool<ribbon_test::ParallelNuplet, ribbon_test::ParallelLines> {
 public:
  using FamilyTool::FamilyTool;
  bool DoBoxesIntersect(KROMathBox* const* boxes) override {
    ++asked;
    return boxes[0]->IsIntersecting(*boxes[1]);
  }
  int asked = 0;
};
using BoxedParallelMacroTool =
    ribbon_test::FamilyMacroTool<ribbon_test::ParallelNuplet, ribbon_test::ParallelLines, 2, BoxedParallelTool>;

// Two face supports are solved only when the tool finds their boxes
// meeting: B's faces x = 0 and y = 0 (sharing an edge) give the parallel
// lines; x = 0 and x = 10 (boxes 10 apart) give nothing and no error.
TEST_F(RibbonInitial, FacesWhoseBoxesDoNotMeetGiveNothing) {
  const ribbon_test::ParallelLines lines{KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30),
                                         {KROMathVector(0, 1, 0), KROMathVector(1, 0, 0)}, 2.0};
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int i = 0; i < 2; ++i) {
    bodies.Append(box.body);
    domains.Append(box.shell);
  }
  BoxedParallelMacroTool macro(f->CreateBody(), bodies, domains, lines);
  KROTopRib r;
  r.SetMacroTool(&macro);
  auto* tool = static_cast<BoxedParallelTool*>(macro.GetTool(nullptr, 2));
  KRORawCollint plus;
  plus.Append(1);
  plus.Append(1);
  for (const bool meet : {true, false}) {
    SCOPED_TRACE(meet);
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    KRORawCollint firsts, lasts;
    tool->asked = 0;
    r.FindInitialNuplet({box.faces[2], box.faces[meet ? 1 : 3]}, &plus, count, lists, firsts, lasts, false,
                        KROTopRib::ArgCells);
    EXPECT_EQ(tool->asked, 1);
    EXPECT_EQ(count > 0, meet);
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
    delete[] lists;
  }
}

// A first step solved on a macro tool that has just rolled a ribbon round
// B by the section z = 15: what the tool kept of the ribbon's last step is
// no contact of the new step, which finds the three pieces (below the face,
// the inside piece, beyond it) of a fresh first step, on x = 0 again and on
// x = 10.
TEST_F(RibbonInitial, FirstStepAfterARibbonRolledIgnoresTheToolsLastStep) {
  KRORawCollint plus;
  plus.Append(1);
  auto solve = [&](KROTopRib& r, KROFace* face, int32_t& count, KROListPtrKROTopRibNuplet*& lists) {
    KRORawCollint firsts, lasts;
    r.FindInitialNuplet({face}, &plus, count, lists, firsts, lasts, false, KROTopRib::ArgCells);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(firsts.Size(), 1);
    EXPECT_EQ(firsts[1], 2);
    EXPECT_EQ(lasts[1], 2);
  };
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  solve(*ribbon, box.faces[2], count, lists);
  ASSERT_EQ(lists[0].Size(), 3);
  ribbon->SetList(lists[0], 2, 2, 1);
  delete[] lists;
  ribbon->ContinueRibbon(1, 0);
  ASSERT_EQ(ribbon->IsClosed(), KROTopRib::TypeClosed);
  for (int face : {2, 3}) {
    SCOPED_TRACE(face);
    KROTopRib again;
    again.SetMacroTool(step->macro.get());
    count = 0;
    lists = nullptr;
    solve(again, box.faces[static_cast<size_t>(face)], count, lists);
    ASSERT_EQ(lists[0].Size(), 3);
    // The inside piece spans the face's width at z = 15: 20 on x = 0 and
    // on x = 10.
    KROTopRibNuplet* inside = lists[0][2];
    EXPECT_EQ(inside->GetSupp(1)->GetSuppCell(), copy.faces[static_cast<size_t>(face)]);
    KROCell* track = inside->GetTrack(1);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetDimension(), 1);
    EXPECT_NEAR(ribbon_test::EdgeLength(static_cast<KROEdge*>(track)), 20, 1e-9);
    for (int32_t k = 1; k <= lists[0].Size(); ++k) delete lists[0][k];
    delete[] lists;
  }
}

TEST_F(RibbonInitial, FirstNupletFromInitialContactsThenRollsRound) {
  KROEdge* link = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  ASSERT_NE(link, nullptr);
  KROVertex* start = NewVertex(KROMathPoint(0, 0, 15));
  ASSERT_TRUE(StartAt(start, link));
  KROTopRib& r = *ribbon;
  ASSERT_EQ(r.GetStartOfRib(), r.GetEndOfRib());
  KROTopRibNuplet* first = r.GetNuplet(r.GetStartOfRib());
  EXPECT_EQ(first->GetEndVertex(-1, 1), start);
  EXPECT_NEAR(At(first->GetEndVertex(1, 1)).DistanceTo(KROMathPoint(0, 20, 15)), 0.0, 1e-9);
  EXPECT_TRUE(r.ContinueRibbon(1, 0));
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 4);
}

TEST_F(RibbonInitial, ContactOffTheSolutionStartsNothing) {
  // A contact at z = 10 is not on the section at z = 15.
  KROEdge* link = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(StartAt(NewVertex(KROMathPoint(0, 0, 10)), link));
  EXPECT_EQ(ribbon->GetNbNuplets(), 0);
  EXPECT_EQ(ribbon->GetStartOfRib(), 0);
}

}  // namespace
