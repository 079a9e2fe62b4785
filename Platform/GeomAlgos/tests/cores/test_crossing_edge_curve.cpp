// Crossings and confusions of an edge curve with a knife surface: points
// numbered from 1 in the curve's order with their knife parameters and the
// ends they relate to, pieces lying on the knife with their ends and
// pcurves, against closed forms; bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCrossingInterEdgeCrvSur.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"

namespace {

using Crossing = AnalysisTest;

// The segment a-b as an edge curve with its two end points.
struct Segment {
  KROLine* line;
  KROEdgeCurve* c;
  KROPointOnEdgeCurve* ends[2];
  Segment(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) {
    line = f->CreateLine(a, b);
    c = f->CreateEdgeCurve(line);
    ends[0] = f->CreatePointOnEdgeCurve(c, KROCrvParam(0.0, c), c);
    ends[1] = f->CreatePointOnEdgeCurve(c, KROCrvParam(a.DistanceTo(b), c), c);
  }
};

// (0,0,0)-(10,0,0) against the knife x = k: one crossing at (k, 0, 0),
// related to the end it falls on.
TEST_F(Crossing, ASegmentCutByAPlane) {
  Segment s(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  struct Case {
    double k;
    int related;
  };
  for (const Case& c : {Case{4.0, KROCrossingInterEdgeCrvSur::kNoEnd}, Case{0.0, KROCrossingInterEdgeCrvSur::kStartEnd},
                        Case{10.0, KROCrossingInterEdgeCrvSur::kEndEnd}}) {
    SCOPED_TRACE(c.k);
    KROPlane* knife = f->CreatePlane(KROMathPoint(c.k, 0, 0), KROMathVector(1, 0, 0));
    KROCrossingInterEdgeCrvSur op(f, s.c, s.ends[0], s.ends[1], knife);
    op.Run();
    ASSERT_EQ(op.GetNbPoints(), 1);
    EXPECT_EQ(op.GetNbCurves(), 0);
    EXPECT_LE(op.GetPoint(1).DistanceTo(KROMathPoint(c.k, 0, 0)), Res());
    EXPECT_LE(knife->EvalPoint(op.GetKnifeParam(1)).DistanceTo(KROMathPoint(c.k, 0, 0)), Res());
    KROCrvParam t;
    ASSERT_TRUE(op.GetParamOn(1, s.line, t));
    EXPECT_NEAR(t.GetParam(), c.k, Res());
    EXPECT_EQ(op.GetPointOnEdgeCurve(1)->GetEdgeCurve(), s.c);
    EXPECT_EQ(op.GetRelatedEnd(1), c.related);
  }
}

// A line through a cylinder r = 5 about an axis turned off z, crossing it
// twice: the points come in the line's order, 2 r / sin(angle) apart along
// it when the line meets the axis at that angle.
TEST_F(Crossing, ALineThroughATurnedCylinder) {
  const KROMathVector axisDir = KROMathVector(1, 2, 3) / std::sqrt(14.0);
  const KROMathVector x = KROMathVector(2, -1, 0) / std::sqrt(5.0);
  const KROMathAxis axis(KROMathPoint(7, -4, 2), KROMathDirection(x), KROMathDirection(axisDir ^ x),
                         KROMathDirection(axisDir));
  KROCylinder* knife = f->CreateCylinder(axis, 5.0, -50.0, 50.0, 0.0, 2 * 3.14159265358979323846);
  // Along x through the axis' origin: at right angles to the axis.
  const KROMathPoint o(7, -4, 2);
  Segment s(f, o - x * 20.0, o + x * 20.0);
  KROCrossingInterEdgeCrvSur op(f, s.c, s.ends[0], s.ends[1], knife);
  op.Run();
  ASSERT_EQ(op.GetNbPoints(), 2);
  EXPECT_LE(op.GetPoint(1).DistanceTo(o - x * 5.0), Res());
  EXPECT_LE(op.GetPoint(2).DistanceTo(o + x * 5.0), Res());
  KROCrvParam t1, t2;
  ASSERT_TRUE(op.GetParamOn(1, s.line, t1));
  ASSERT_TRUE(op.GetParamOn(2, s.line, t2));
  EXPECT_NEAR(t2.GetParam() - t1.GetParam(), 10.0, Res());
  for (int n = 1; n <= 2; ++n) EXPECT_EQ(op.GetRelatedEnd(n), KROCrossingInterEdgeCrvSur::kNoEnd);
}

// A segment lying on the knife: one piece from end to end, related to both
// ends, with its pcurve on the knife; held to a box, the piece ends at the
// box. The confusion operator answers the same piece.
TEST_F(Crossing, ASegmentLyingOnTheKnife) {
  Segment s(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROPlane* knife = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCrossingInterEdgeCrvSur op(f, s.c, s.ends[0], s.ends[1], knife);
  op.Run();
  EXPECT_EQ(op.GetNbPoints(), 0);
  ASSERT_EQ(op.GetNbCurves(), 1);
  EXPECT_LE(op.GetCurveEnd(1, 0)->GetMathPoint().DistanceTo(KROMathPoint(0, 0, 0)), Res());
  EXPECT_LE(op.GetCurveEnd(1, 1)->GetMathPoint().DistanceTo(KROMathPoint(10, 0, 0)), Res());
  EXPECT_EQ(op.GetCurveEndRelated(1, 0), KROCrossingInterEdgeCrvSur::kStartEnd);
  EXPECT_EQ(op.GetCurveEndRelated(1, 1), KROCrossingInterEdgeCrvSur::kEndEnd);
  ASSERT_NE(op.GetCurvePCurve(1), nullptr);
  EXPECT_EQ(op.GetCurvePCurve(1)->GetSurface(), knife);
  EXPECT_LE(knife->EvalPoint(op.GetCurveEndKnifeParam(1, 1)).DistanceTo(KROMathPoint(10, 0, 0)), Res());

  KROConfusionEdgeCurveSur conf(f, s.c, s.ends[0], s.ends[1], knife);
  conf.Run();
  ASSERT_EQ(conf.GetNbConfusions(), 1);
  EXPECT_LE(conf.GetConfusion(1)->EvalPoint(conf.GetConfusion(1)->GetEndParam()).DistanceTo(KROMathPoint(10, 0, 0)),
            Res());
}

TEST_F(Crossing, BadInput) {
  Segment s(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  Segment other(f, KROMathPoint(0, 1, 0), KROMathPoint(10, 1, 0));
  KROPlane* knife = f->CreatePlane(KROMathPoint(4, 0, 0), KROMathVector(1, 0, 0));
  const int before = f->GetNbObjects();
  EXPECT_EQ(Raised([&] { KROCrossingInterEdgeCrvSur(f, s.c, s.ends[0], s.ends[1], nullptr); }),
            "KROGeoOpInError:GeoObInNull");
  EXPECT_EQ(Raised([&] { KROCrossingInterEdgeCrvSur(f, nullptr, s.ends[0], s.ends[1], knife); }),
            "KROGeoOpInError:GeoObInNull");
  EXPECT_EQ(Raised([&] { KROConfusionEdgeCurveSur(f, s.c, s.ends[0], other.ends[1], knife); }),
            "KROGeoOpInError:GeoOpInInput");
  EXPECT_EQ(f->GetNbObjects(), before);
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROPlane* foreign = g->CreatePlane(KROMathPoint(4, 0, 0), KROMathVector(1, 0, 0));
  EXPECT_EQ(Raised([&] { KROCrossingInterEdgeCrvSur(f, s.c, s.ends[0], s.ends[1], foreign); }),
            "KROGeoOpInError:GeoObInForeign");
  PLXCloseRootContainer(g);
  KROCrossingInterEdgeCrvSur op(f, s.c, s.ends[0], s.ends[1], knife);
  EXPECT_EQ(Raised([&] { op.GetNbPoints(); }), "KROGeoOpInError:GeoOpInNotRun");
  op.Run();
  EXPECT_EQ(Raised([&] { op.GetPoint(0); }), "KROGeoOpInError:GeoOpInIndex");
  EXPECT_EQ(Raised([&] { op.GetCurve(1); }), "KROGeoOpInError:GeoOpInIndex");
}

}  // namespace
