// The entry and exit nuplets of a neutral-line draft: their cone data
// carried by the duplication of outputs in both directions (and not from
// another kind of nuplet), the kinds of solution each makes, the track
// along a shared edge, the take-over from a completion ribbon.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KROPLine.h"
#include "KROPlane.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

template <class T>
struct PoolDelete {
  void operator()(T* t) const { delete t; }
};
template <class T>
using Owned = std::unique_ptr<T, PoolDelete<T>>;

TEST(NtrlDrftNuplets, FreshNupletsAndWhatTheyAnswer) {
  Owned<KRONtrlDrftRibNuplet> in(new KRONtrlDrftRibNuplet);
  Owned<KRONtrlDrftOutNuplet> out(new KRONtrlDrftOutNuplet);
  EXPECT_TRUE(in->GetUseCommonEdges());
  EXPECT_TRUE(out->GetUseCommonEdges());
  EXPECT_EQ(in->GetRlmType(), 1);
  EXPECT_EQ(out->GetRlmType(), 2);
  EXPECT_EQ(in->GetStandardDisplay(), 2);
  EXPECT_EQ(out->GetStandardDisplay(), 3);
  EXPECT_EQ(in->GetExtrapolRatio(), 0.2);
  EXPECT_EQ(out->GetExtrapolRatio(), 0.2);
  EXPECT_EQ(in->GetCheckCode(0, 0, 0, true), 0);
  EXPECT_EQ(in->GetCheckCode(0, 0, 0, false), 10);
  EXPECT_EQ(in->GetStoredEdgeType(), 3);
  EXPECT_FALSE(in->IsNupletUsedInRelim());
  EXPECT_FALSE(in->IsNupletFromOut());
  for (const KRONtrlDrftConeData& c : {in->GetConeData(), out->GetConeData()}) {
    EXPECT_FALSE(c.upToDate);
    EXPECT_EQ(c.location, 0);
    EXPECT_FALSE(c.twistAbove);
    EXPECT_FALSE(c.twistBelow);
  }
  // The entry nuplet's solutions never invert their orientations, the
  // exit nuplet's invert each side once.
  std::unique_ptr<KROIntRibGeoNuplet> a(in->CreateGeoNuplet());
  std::unique_ptr<KROIntRibGeoNuplet> b(out->CreateGeoNuplet());
  auto* da = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(a.get());
  auto* db = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(b.get());
  ASSERT_TRUE(da && db);
  EXPECT_TRUE(da->IsLeftOrientationInverted() && da->IsRightOrientationInverted());
  EXPECT_FALSE(db->IsLeftOrientationInverted() || db->IsRightOrientationInverted());
  std::unique_ptr<KROIntRibGeoNuplet> c(in->CreateGeoNuplet(db));
  auto* dc = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(c.get());
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(dc->IsLeftOrientationInverted() && dc->IsRightOrientationInverted());
}

TEST(NtrlDrftNuplets, ConeDataFollowTheOutputs) {
  Owned<KRONtrlDrftRibNuplet> in(new KRONtrlDrftRibNuplet);
  Owned<KRONtrlDrftOutNuplet> out(new KRONtrlDrftOutNuplet);
  Owned<KRONtrlDrftRibNuplet> again(new KRONtrlDrftRibNuplet);
  Owned<KRORlmInNuplet> other(new KRORlmInNuplet);
  in->SetTrackVsConeLocation(-1);
  in->SetTwistAboveTrack(true);
  in->SetConeDateIsUpToDate(true);
  out->DuplicateOutputs(in.get());
  EXPECT_EQ(out->GetTrackVsConeLocation(), -1);
  EXPECT_TRUE(out->GetTwistAboveTrack());
  EXPECT_FALSE(out->GetTwistBelowTrack());
  EXPECT_TRUE(out->GetConeDateIsUpToDate());
  out->SetTwistBelowTrack(true);
  out->SetTrackVsConeLocation(1);
  again->DuplicateOutputs(out.get());
  EXPECT_EQ(again->GetTrackVsConeLocation(), 1);
  EXPECT_TRUE(again->GetTwistAboveTrack());
  EXPECT_TRUE(again->GetTwistBelowTrack());
  // Another kind of nuplet carries no cone data: they stay.
  again->DuplicateOutputs(other.get());
  EXPECT_EQ(again->GetTrackVsConeLocation(), 1);
  EXPECT_TRUE(again->GetConeDateIsUpToDate());
}

// The bottom edge of a box side: its curve on the side plane is held by
// the edge curve of the edge the two faces share; the track keeps that
// edge curve with the orientation given. A curve outside it is refused.
TEST(NtrlDrftNuplets, TrackAlongASharedEdgeKeepsItsCurve) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    KROPlane* side = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    KROPlane* bottom = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROPCurve* left = f->CreatePLine(KROSurParam(20.0, 0.0), KROSurParam(0.0, 0.0), side);
    KROPCurve* right = f->CreatePLine(KROSurParam(0.0, 20.0), KROSurParam(0.0, 0.0), bottom);
    KROPCurve* elsewhere = f->CreatePLine(KROSurParam(0.0, 5.0), KROSurParam(20.0, 5.0), side);
    KROCrvLimits l, r;
    left->GetLimits(l);
    right->GetLimits(r);
    KROEdgeCurve* edge = f->CreateEdgeCurveFromTwoCurves(left, l, right, r, 1);
    Owned<KRONtrlDrftRibNuplet> in(new KRONtrlDrftRibNuplet);
    for (KROCurve* track : {static_cast<KROCurve*>(edge), static_cast<KROCurve*>(left),
                            static_cast<KROCurve*>(right)})
      for (int o : {1, -1}) {
        KROCurve* out = nullptr;
        int orientation = 0;
        EXPECT_TRUE(in->GetTrackCurveForEdgeOnEdge(edge, track, o, out, orientation));
        EXPECT_EQ(out, edge);
        EXPECT_EQ(orientation, o);
      }
    KROCurve* out = nullptr;
    int orientation = 0;
    EXPECT_EQ(Raised([&] { in->GetTrackCurveForEdgeOnEdge(edge, elsewhere, 1, out, orientation); }), 15);
    EXPECT_EQ(Raised([&] { in->GetTrackCurveForEdgeOnEdge(left, right, 1, out, orientation); }), 15);
    EXPECT_EQ(Raised([&] { in->GetTrackCurveForEdgeOnEdge(nullptr, left, 1, out, orientation); }), 15);
    EXPECT_EQ(out, nullptr);
  }
  PLXCloseRootContainer(f);
}

// A completion ribbon's exit nuplet handed over: its solution (shared),
// cone data and the edge type given; the left orientation inverted once.
TEST(NtrlDrftNuplets, TakeOverFromCompletion) {
  Owned<KRONtrlDrftOutNuplet> source(new KRONtrlDrftOutNuplet);
  Owned<KRONtrlDrftRibNuplet> in(new KRONtrlDrftRibNuplet);
  auto* geo = static_cast<KRONtrlDrftRibGeoNuplet*>(source->CreateGeoNuplet());
  geo->SetLeftSurfaceOrientation(1);
  geo->SetRightSurfaceOrientation(-1);
  source->SetGeoNuplet(geo);
  source->SetTrackVsConeLocation(1);
  source->SetConeDateIsUpToDate(true);
  in->TakeOverFromCompletion(source.get(), 0, 1);
  EXPECT_EQ(in->GetGeoNuplet(), geo);
  EXPECT_EQ(geo->GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(geo->GetRightSurfaceOrientation(), -1);
  EXPECT_EQ(in->GetTrackVsConeLocation(), 1);
  EXPECT_TRUE(in->GetConeDateIsUpToDate());
  EXPECT_EQ(in->GetStoredEdgeType(), 0);
  in->InvertEdgeType();
  EXPECT_EQ(in->GetStoredEdgeType(), 1);
  in->InvertEdgeType();
  EXPECT_EQ(in->GetStoredEdgeType(), 0);
  // Once per side: a second take-over leaves the left as it is.
  in->TakeOverFromCompletion(source.get(), 2, 3);
  EXPECT_EQ(geo->GetLeftSurfaceOrientation(), -1);
  EXPECT_EQ(geo->GetRightSurfaceOrientation(), 1);
  in->InvertEdgeType();
  EXPECT_EQ(in->GetStoredEdgeType(), 2);
}

}  // namespace
