// The ribbon's chain of nuplets, on the three nuplets of the section of B's
// face x = 0 by z = 15 (outside, inside, outside): filling, live range,
// insertion at both ends, removal, confused runs, exported part,
// parameters of a run sharing one solution, alternative solutions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROCurve.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

class RibbonChain : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    box = ribbon_test::BoxB(f);
    step.reset(new ribbon_test::SectionStep(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1)));
    step->Solve(1);
    ASSERT_EQ(step->count, 1);
    ASSERT_EQ(step->lists[0].Size(), 3);
    for (int k = 1; k <= 3; ++k) pieces[k - 1] = step->lists[0][k];
  }
  void TearDown() override {
    ribbon.reset();
    step.reset();
    PLXCloseRootContainer(f);
  }
  // A list holding the pieces at the given positions (from 0).
  KROListPtrKROTopRibNuplet List(std::vector<int> which) {
    KROListPtrKROTopRibNuplet l;
    for (int k : which) l.Append(pieces[k]);
    return l;
  }
  KROTopRib& Ribbon() {
    if (!ribbon) {
      ribbon.reset(new KROTopRib);
      ribbon->SetMacroTool(step->macro.get());
    }
    return *ribbon;
  }

  KROGeoFactory* f = nullptr;
  kro_test::Solid box;
  std::unique_ptr<ribbon_test::SectionStep> step;
  std::unique_ptr<KROTopRib> ribbon;
  KROTopRibNuplet* pieces[3] = {nullptr, nullptr, nullptr};
};

TEST_F(RibbonChain, FilledForwardOrBackward) {
  KROListPtrKROTopRibNuplet l = List({0, 1, 2});
  KROTopRib& r = Ribbon();
  r.SetList(l, 1, 2, -1);
  // Reversed, the range mirrored; the list gave its nuplets away.
  ASSERT_EQ(r.GetNbNuplets(), 3);
  EXPECT_EQ(r.GetNuplet(1), pieces[2]);
  EXPECT_EQ(r.GetNuplet(3), pieces[0]);
  EXPECT_EQ(r.GetStartOfRib(), 2);
  EXPECT_EQ(r.GetEndOfRib(), 3);
  EXPECT_EQ(l[1], nullptr);
  EXPECT_EQ(r.GetEndNuplet(-1), pieces[1]);
  EXPECT_EQ(ribbon_test::Raised([&] { r.GetNuplet(4); }), 0x20011);
  KROListPtrKROTopRibNuplet more;
  EXPECT_EQ(ribbon_test::Raised([&] { r.SetList(more, 1, 1, 1); }), 0x20012);
  // Past the last live nuplet: nothing on an open ribbon, the other end on
  // a closed one.
  EXPECT_EQ(r.GetAdjacentNupletIndex(1, 3), 0);
  EXPECT_EQ(r.GetAdjacentNupletIndex(-1, 3), 2);
  EXPECT_EQ(r.GetAdjacentNupletIndex(-1, 2), 0);
  r.SetType(KROTopRib::TypeClosed);
  EXPECT_EQ(r.GetAdjacentNupletIndex(1, 3), 2);
  EXPECT_EQ(r.GetAdjacentNupletIndex(-1, 2), 3);
  // Setting an index to its value keeps the closure state.
  r.SetStartOfRib(2);
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  r.SetEndOfRib(2, 1);
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeUnknown);
}

TEST_F(RibbonChain, InsertedAtBothEndsAndRemoved) {
  KROTopRib& r = Ribbon();
  KROListPtrKROTopRibNuplet middle = List({1});
  r.SetList(middle, 1, 1, 1);
  KROListPtrKROTopRibNuplet after = List({2});
  EXPECT_EQ(r.InsertAt(1, 1, nullptr, after, 1, 1), 2);
  KROListPtrKROTopRibNuplet before = List({0});
  EXPECT_EQ(r.InsertAt(1, -1, nullptr, before, 1, 1), 1);
  ASSERT_EQ(r.GetNbNuplets(), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(r.GetNuplet(k), pieces[k - 1]) << k;
  // Outside pieces extend the live range onto themselves.
  EXPECT_EQ(r.GetStartOfRib(), 1);
  EXPECT_EQ(r.GetEndOfRib(), 3);
  EXPECT_EQ(after[1], nullptr);
  EXPECT_TRUE(r.IsLastIn(2, 1, 0, nullptr));
  EXPECT_TRUE(r.IsLastIn(2, -1, 0, nullptr));
  EXPECT_FALSE(r.IsLastIn(1, 1, 0, nullptr));
  EXPECT_EQ(r.GetLastIn(-1), 2);
  EXPECT_TRUE(r.IsVertexIn(1, 1, 1));
  KRORawCollint nuplets, supports;
  // The ribbon rolls on the copy of x = 0 in its creation body.
  r.NupletsUsingCell(ribbon_test::InCreationBody(box, *step->macro).faces[2], nuplets, supports);
  EXPECT_EQ(nuplets.Size(), 3);

  // Kept beyond the end as an extra nuplet; dropped at the start.
  r.RemoveFrom(2, 1, true);
  ASSERT_EQ(r.GetNbNuplets(), 2);
  EXPECT_EQ(r.GetEndOfRib(), 2);
  EXPECT_EQ(pieces[1]->NextExtraNuplet(1), pieces[2]);
  r.RemoveFrom(2, -1, false);
  ASSERT_EQ(r.GetNbNuplets(), 1);
  EXPECT_EQ(r.GetNuplet(1), pieces[1]);
  EXPECT_EQ(r.GetStartOfRib(), 1);
  EXPECT_EQ(r.GetEndOfRib(), 1);
  // The nuplet kept forgot its contacts at the end cut.
  EXPECT_EQ(pieces[1]->ReadContactType(-1, 1), KROTopRibNuplet::ContactNotComputed);
}

TEST_F(RibbonChain, ExportedPartAndRunsSharingTheSolution) {
  KROListPtrKROTopRibNuplet l = List({0, 1, 2});
  KROTopRib& r = Ribbon();
  r.SetList(l, 1, 3, 1);
  int32_t first = 0, last = 0;
  EXPECT_TRUE(r.PartToExport(-1, first, last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  EXPECT_TRUE(r.PartToExport(1, first, last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
  r.UpdateExportedPart(1, 1, 3, false);
  EXPECT_EQ(r.LastExported(1), 3);
  EXPECT_EQ(r.LastExported(-1), 1);
  EXPECT_FALSE(r.PartToExport(-1, first, last));
  EXPECT_FALSE(r.PartToExport(1, first, last));

  // One solution for the three pieces: the run's ends are the track's, the
  // inner parameters the joints', each at the vertex there.
  int32_t same = 0;
  EXPECT_EQ(r.SameGeometry(1, same, 1), pieces[0]->GetGeoNuplet());
  EXPECT_EQ(same, 3);
  KROCrvParam start, end;
  int orientation = 0;
  std::vector<KROCrvParam> inner;
  r.GetParameters(1, 3, start, end, orientation, &inner);
  EXPECT_EQ(orientation, 1);
  ASSERT_EQ(inner.size(), 2u);
  KROCurve* track = static_cast<KROCurve*>(pieces[0]->GetGeoNuplet()->GetTrack(0));
  EXPECT_NEAR(track->EvalPoint(start).DistanceTo(At(pieces[0]->GetEndVertex(-1, 1))), 0.0, 1e-9);
  EXPECT_NEAR(track->EvalPoint(end).DistanceTo(At(pieces[2]->GetEndVertex(1, 1))), 0.0, 1e-9);
  for (int k = 0; k < 2; ++k)
    EXPECT_NEAR(track->EvalPoint(inner[static_cast<size_t>(k)]).DistanceTo(At(pieces[k]->GetEndVertex(1, 1))), 0.0,
                1e-9);

  // A piece on the boundary takes the type of the piece before it.
  pieces[2]->SetSolType(8);
  r.GetConfusedPart(1, 2, first, last);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
  r.UpdateLocation(1, 3);
  EXPECT_EQ(pieces[2]->GetSolTypeOnSupport(1), 9);
}

TEST_F(RibbonChain, SplitInsideTheRibbon) {
  KROListPtrKROTopRibNuplet l = List({0, 1, 2});
  KROTopRib& r = Ribbon();
  r.SetList(l, 2, 2, 1);
  KROCrvParam p0, p1;
  KROCurve* curve = nullptr;
  ASSERT_TRUE(pieces[1]->GetEndParam(-1, 1, p0, curve));
  ASSERT_TRUE(pieces[1]->GetEndParam(1, 1, p1, curve));
  int32_t first = -1, second = -1;
  // At an end: no split, nothing on that side.
  r.Split(2, p1, 1, first, second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(r.GetNbNuplets(), 3);
  r.Split(2, KROCrvParam(p0, p1, 0.25), 1, first, second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 3);
  ASSERT_EQ(r.GetNbNuplets(), 4);
  EXPECT_EQ(r.GetNuplet(4), pieces[2]);
  // The live range takes both parts.
  EXPECT_EQ(r.GetStartOfRib(), 2);
  EXPECT_EQ(r.GetEndOfRib(), 3);
  EXPECT_EQ(r.GetNuplet(2)->GetEndVertex(1, 1), r.GetNuplet(3)->GetEndVertex(-1, 1));
  EXPECT_NEAR(At(r.GetNuplet(3)->GetEndVertex(-1, 1)).DistanceTo(At(r.GetNuplet(3)->GetEndVertex(1, 1))), 15.0,
              1e-9);
  // Inside its face and off any cutting edge: inside, not confused.
  KROEdge* along = nullptr;
  EXPECT_FALSE(r.GetNuplet(2)->IsConfused(1, &along));
  EXPECT_EQ(ribbon_test::Raised([&] { r.GetNuplet(2)->IsConfused(2, &along); }), 0x20002);
  KROListPtrKROCell cells;
  EXPECT_TRUE(r.GetNuplet(2)->IsInOrTotallyConfused(0, &cells));
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_EQ(cells[1], nullptr);
  EXPECT_FALSE(r.GetNuplet(1)->IsInOrTotallyConfused(0, nullptr));
}

TEST_F(RibbonChain, AlternativeSolutionsGoWithTheRibbon) {
  KROTopRib& r = Ribbon();
  KROListPtrKROTopRibNuplet* lists = new KROListPtrKROTopRibNuplet[2];
  lists[0].Append(step->tool->CloneNuplet(pieces[0]));
  lists[1].Append(step->tool->CloneNuplet(pieces[1]));
  lists[1].Append(step->tool->CloneNuplet(pieces[2]));
  r.SetLastSolNuplet(lists, 2, true);
  EXPECT_EQ(r.GetNbLastSolNuplet(), 3);
  r.RemoveLastSolNuplet();
  EXPECT_EQ(r.GetNbLastSolNuplet(), 0);
  // The clones shared the pieces' tracks; the pieces keep them.
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(pieces[1]->GetTrack(1)), 1);
}

}  // namespace
