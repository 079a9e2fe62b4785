// Points on nuplets, their blocks of per-support entries, their order and
// merging, and the framework's pointer lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RibbonTestSupport.h"
#include "KROCrvLimits.h"
#include "KROError.h"
#include "KROLine.h"
#include "KRORibLists.h"
#include "KROSolidFixtures.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopTools.h"

namespace {

using ribbon_test::Raised;

// The class (internal error or not) and the key of the error a call
// raises, "" when it returns.
std::string RaisedKey(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return std::string(e.Get()->IsAKindOf("KROInternalError") ? "KROInternalError " : "other ") + e.Get()->GetMsgId();
  }
  return "";
}

// Tracks given by the test, with an orientation per track; track 0 is the
// reference and the map between tracks keeps the value.
class Tracks : public KROTopRibGeoNuplet {
 public:
  std::vector<KROGeometry*> tracks;
  std::vector<int16_t> orientations;
  int32_t GetDimension() override { return static_cast<int32_t>(tracks.size()); }
  KROGeometry* GetTrack(int i) override { return tracks[i]; }
  int16_t GetTrackDimension(int) override { return 1; }
  void SetTrack(int i, KROGeometry* g) override { tracks[i] = g; }
  int32_t GetSide(int) override { return 1; }
  int16_t GetTrackOrientation(int i) override { return orientations[i]; }
};

KROTopRibSupport* FakeSupport(int k) { return reinterpret_cast<KROTopRibSupport*>(static_cast<intptr_t>(16 * k)); }

}  // namespace

TEST(RibbonPointsOnNuplets, BlocksGrowKeepingTheirSlots) {
  KROArrayOfPointOnSupport block(nullptr, 3);
  EXPECT_EQ(block.GetCapacity(), 8);
  EXPECT_EQ(block.TakeSlots(6), 0);
  for (int k = 0; k < 18; ++k) block.Entry(k).support = FakeSupport(k + 1);
  block.ReAllocateMemory(3);
  EXPECT_EQ(block.GetCapacity(), 9);
  EXPECT_EQ(block.GetCount(), 6);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(block.Entry(k).support, FakeSupport(k + 1));
  EXPECT_EQ(block.Entry(20).support, nullptr);
  block.ReAllocateMemory(2);  // room enough
  EXPECT_EQ(block.GetCapacity(), 9);
}

TEST(RibbonPointsOnNuplets, MergingAndOrder) {
  Tracks s;
  s.tracks = {nullptr, nullptr, nullptr};
  s.orientations = {1, 1, 1};
  KROArrayOfPointOnSupport block(nullptr, 3);
  const int first = block.TakeSlots(2);
  KROPointOnNuplet* p = new KROPointOnNuplet(2, &block, first, &s);
  KROPointOnNuplet* q = new KROPointOnNuplet(3, &block, first + 1, &s);
  EXPECT_EQ(KROPointOnNuplet(0, &block, 0, &s).GetNumberOfSupports(), 0);
  p->SetParam(1, KROCrvParam(2.0));
  q->SetParam(2, KROCrvParam(5.0));
  p->SetSupport(1, FakeSupport(1));
  q->SetSupport(1, FakeSupport(9));
  q->SetSupport(2, FakeSupport(2));
  q->SetSupport(3, FakeSupport(3));
  p->SetNextEdge(2, reinterpret_cast<KROEdge*>(FakeSupport(7)));
  KROPointOnNuplet merged(p, q);
  EXPECT_EQ(merged.GetNumberOfSupports(), 3);
  EXPECT_EQ(merged.GetSupportIndex(), 1);
  EXPECT_EQ(merged.GetParam().GetParam(), 2.0);
  EXPECT_EQ(merged.GetSupport(1), FakeSupport(1));  // the first point's when set
  EXPECT_EQ(merged.GetSupport(2), FakeSupport(2));
  EXPECT_EQ(merged.GetSupport(3), FakeSupport(3));
  EXPECT_EQ(merged.GetNextEdge(2), nullptr);  // neither has a vertex there: the second's entry

  // Order: along one track, reversed when the track is; across tracks on
  // the reference track.
  KROPointOnNuplet a(3, &block, 0, &s), b(3, &block, 1, &s), c(3, &block, 1, &s);
  a.SetParam(1, KROCrvParam(1.0));
  b.SetParam(1, KROCrvParam(3.0));
  c.SetParam(3, KROCrvParam(3.0));
  EXPECT_EQ(ComparePointsOnNuplet(&a, &b), -1);
  EXPECT_EQ(ComparePointsOnNuplet(&b, &a), 1);
  EXPECT_EQ(ComparePointsOnNuplet(&b, &c), 0);
  s.orientations = {-1, -1, -1};
  EXPECT_EQ(ComparePointsOnNuplet(&a, &b), 1);
  Tracks other;
  KROPointOnNuplet foreign(3, &block, 0, &other);
  EXPECT_EQ(Raised([&] { ComparePointsOnNuplet(&a, &foreign); }), 0x20020);
  KROArrayOfPointOnSupport elsewhere(nullptr, 3);
  KROPointOnNuplet outside(3, &elsewhere, 0, &s);
  EXPECT_EQ(Raised([&] { KROPointOnNuplet m(&a, &outside); }), 0x20011);
  EXPECT_EQ(Raised([&] { KROPointOnNuplet m(&a, nullptr); }), 0x20011);
  delete p;
  delete q;
}

TEST(RibbonPointsOnNuplets, MergingRunsOfAList) {
  Tracks s;
  s.tracks = {nullptr};
  s.orientations = {1};
  KROArrayOfPointOnSupport block(nullptr, 1);
  const int first = block.TakeSlots(5);
  KROListPtrKROPointOnNuplet points;
  for (int k = 0; k < 5; ++k) {
    points.Append(new KROPointOnNuplet(1, &block, first + k, &s));
    points[k + 1]->SetParam(1, KROCrvParam(static_cast<double>(k)));
  }
  KROPointOnNuplet* firstPoint = points[1];
  KROPointOnNuplet* lastPoint = points[5];
  MergePointsOnNuplet(points, 2, 1);  // one point: unchanged
  EXPECT_EQ(points.Size(), 5);
  MergePointsOnNuplet(points, 2, 3);
  ASSERT_EQ(points.Size(), 3);
  EXPECT_EQ(points[1], firstPoint);
  EXPECT_EQ(points[3], lastPoint);
  EXPECT_EQ(points[2]->GetParam().GetParam(), 1.0);
  EXPECT_EQ(Raised([&] { MergePointsOnNuplet(points, 0, 1); }), 0x20002);
  EXPECT_EQ(Raised([&] { MergePointsOnNuplet(points, 1, 0); }), 0x20002);
  EXPECT_EQ(Raised([&] { MergePointsOnNuplet(points, 2, 3); }), 0x20002);
  EXPECT_EQ(points.Size(), 3);
  // Out-of-range positions raise the internal error "PositionOutOfRange"
  // instead of stopping the process, the list unchanged.
  EXPECT_EQ(RaisedKey([&] { points.RemovePosition(4); }), "KROInternalError PositionOutOfRange");
  EXPECT_EQ(RaisedKey([&] { points.InsertAt(5, nullptr); }), "KROInternalError PositionOutOfRange");
  EXPECT_EQ(RaisedKey([&] { points.RemovePosition(0); }), "KROInternalError PositionOutOfRange");
  EXPECT_EQ(points.Size(), 3);
  EXPECT_EQ(points.Locate(nullptr), 0);
  EXPECT_EQ(points.RemoveValue(nullptr), 0);
  for (int k = 1; k <= points.Size(); ++k) delete points[k];
}

TEST(RibbonPointsOnNuplets, PlacedBetweenTwoPiecesOfATrack) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30), 0);
    // Two consecutive edges of the bottom loop as the pieces of a track.
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(b.faces[0], edges);
    KROEdge* e1 = static_cast<KROEdge*>(edges[1]);
    KROEdge* e2 = nullptr;
    KROVertex *s1, *t1;
    e1->GetVertices(&s1, &t1);
    for (int i = 2; i <= 4; ++i) {
      KROVertex *s, *t;
      static_cast<KROEdge*>(edges[i])->GetVertices(&s, &t);
      if (s == t1) e2 = static_cast<KROEdge*>(edges[i]);
    }
    Tracks sol;
    sol.tracks = {e1->GetCurve()};
    sol.orientations = {1};
    KROArrayOfPointOnSupport block(nullptr, 1);
    KROPointOnNuplet only(1, &block, block.TakeSlots(1), &sol);
    // Only a previous piece: its end is the point.
    only.SetPointOnSupport(FakeSupport(1), 1, e1, nullptr, e1->GetCurve());
    EXPECT_EQ(only.GetVertex(1), t1);
    EXPECT_EQ(only.GetSupportIndex(), 1);
    EXPECT_EQ(only.GetSupport(1), FakeSupport(1));
    KROCrvParam end;
    t1->GetParamOnEdgeCurve(e1, end);
    EXPECT_EQ(only.GetParam().GetParam(), end.GetParam());
    ASSERT_NE(e2, nullptr);
    {
      KROPointOnNuplet both(1, &block, block.TakeSlots(1), &sol);
      both.SetPointOnSupport(nullptr, 1, e1, e2, e2->GetCurve());
      EXPECT_EQ(both.GetVertex(1), t1);
      EXPECT_EQ(both.GetNextEdge(1), e2);  // both run along the track: the next piece follows
      // Pieces that do not follow each other.
      KROPointOnNuplet bad(1, &block, block.TakeSlots(1), &sol);
      EXPECT_NE(Raised([&] { bad.SetPointOnSupport(nullptr, 1, e2, e1, e1->GetCurve()); }), -1);
    }
    EXPECT_EQ(Raised([&] { only.SetPointOnSupport(nullptr, 2, e1, nullptr, nullptr); }), 0x20010);
    EXPECT_EQ(Raised([&] { only.SetPointOnSupport(nullptr, 1, nullptr, nullptr, nullptr); }), 0x20020);
  }
  PLXCloseRootContainer(f);
}
