// Crossings and confusions of an edge curve with a knife surface: points
// numbered from 1 in the curve's order with their knife parameters and the
// ends they relate to, pieces lying on the knife with their ends and
// pcurves, against closed forms; bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCrossingInterEdgeCrvSur.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KRONurbsCurve.h"
#include "KROOffsetSurface.h"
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
  const int before = f->GetNbObjects();
  op.Run();
  EXPECT_EQ(f->GetNbObjects(), before);  // the piece is made when asked for
  EXPECT_EQ(op.GetNbPoints(), 0);
  ASSERT_EQ(op.GetNbCurves(), 1);
  EXPECT_EQ(op.GetCurveEndRelated(1, 0), KROCrossingInterEdgeCrvSur::kStartEnd);
  EXPECT_EQ(f->GetNbObjects(), before);
  KROEdgeCurve* piece = op.GetCurve(1);
  ASSERT_NE(piece, nullptr);
  EXPECT_GT(f->GetNbObjects(), before);
  EXPECT_EQ(op.GetCurve(1), piece);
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

// A frame: local (a, b, c) taken to o + a x + b y + c z.
struct Frame {
  KROMathPoint o;
  KROMathVector x, y, z;
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
};

Frame InPlace() { return {KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)}; }

// Turned off every axis and moved.
Frame Turned() {
  const KROMathVector z = KROMathVector(1, 2, 2) / 3.0;
  const KROMathVector x = KROMathVector(2, -1, 0) / std::sqrt(5.0);
  return {KROMathPoint(3, -2, 7), x, z ^ x, z};
}

// The height of p over a knife that is a plane or its offset, from the
// knife's own points (its offset side is the knife's, whatever its sign).
double HeightOver(const KROSurface* knife, const KROMathVector& n, const KROMathPoint& p) {
  return (p - knife->EvalPoint(KROSurParam(0.0, 0.0, knife))) * n;
}

// An edge curve as a crossing reads it: between points at its limits.
struct EdgeOf {
  KROEdgeCurve* c;
  KROPointOnEdgeCurve* ends[2];
  EdgeOf(KROGeoFactory* f, KROCurve* curve) {
    c = f->CreateEdgeCurve(curve);
    KROCrvLimits lim;
    c->GetLimits(lim);
    ends[0] = f->CreatePointOnEdgeCurve(c, lim.GetLow(), c);
    ends[1] = f->CreatePointOnEdgeCurve(c, lim.GetHigh(), c);
  }
};

// A segment against an offset plane (and an offset of that offset), in
// place and turned: the crossing is the root of the segment's height over
// the offset plane, to the rounding; the knife's parameters give it back;
// the same point as against the plane built where the offset lies. The
// run leaves the factory as it was: the point on the edge curve is made
// when asked, once.
TEST_F(Crossing, ASegmentCutByAnOffsetPlane) {
  struct Case {
    Frame fr;
    double offsets[2];  // the second 0: a single offset
    KROMathPoint a, b;  // local ends of the segment
  };
  const Case cases[] = {
      {InPlace(), {1.0, 0.0}, KROMathPoint(6, 0, -1), KROMathPoint(6, 0, 11)},
      {Turned(), {-0.5, 0.0}, KROMathPoint(-3, 2, -6), KROMathPoint(5, -1, 9)},
      {Turned(), {1.5, -0.25}, KROMathPoint(1, 1, 8), KROMathPoint(2, -3, -2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsets[0] + c.offsets[1]);
    const KROMathPoint a = c.fr.At(c.a.GetX(), c.a.GetY(), c.a.GetZ());
    const KROMathPoint b = c.fr.At(c.b.GetX(), c.b.GetY(), c.b.GetZ());
    Segment s(f, a, b);
    KROSurface* knife = f->CreateOffsetSurface(f->CreatePlane(c.fr.At(0, 0, 4), c.fr.z), c.offsets[0]);
    if (c.offsets[1] != 0.0) knife = f->CreateOffsetSurface(knife, c.offsets[1]);
    const double ha = HeightOver(knife, c.fr.z, a), hb = HeightOver(knife, c.fr.z, b);
    ASSERT_LT(ha * hb, 0.0);
    const KROMathPoint truth = a + (b - a) * (ha / (ha - hb));
    ASSERT_LE(std::fabs(HeightOver(knife, c.fr.z, truth)), 1e-9);

    const int before = f->GetNbObjects();
    KROCrossingInterEdgeCrvSur op(f, s.c, s.ends[0], s.ends[1], knife);
    op.Run();
    EXPECT_EQ(f->GetNbObjects(), before);
    ASSERT_EQ(op.GetNbPoints(), 1);
    EXPECT_EQ(op.GetNbCurves(), 0);
    EXPECT_LE(op.GetPoint(1).DistanceTo(truth), 1e-9);
    EXPECT_LE(knife->EvalPoint(op.GetKnifeParam(1)).DistanceTo(truth), 1e-9);
    KROCrvParam t;
    ASSERT_TRUE(op.GetParamOn(1, s.line, t));
    EXPECT_NEAR(t.GetParam(), a.DistanceTo(truth), 1e-9);
    EXPECT_EQ(f->GetNbObjects(), before);
    KROPointOnEdgeCurve* p = op.GetPointOnEdgeCurve(1);
    EXPECT_EQ(f->GetNbObjects(), before + 1);
    EXPECT_EQ(op.GetPointOnEdgeCurve(1), p);
    EXPECT_LE(p->GetMathPoint().DistanceTo(truth), 1e-9);

    KROPlane* plain = f->CreatePlane(truth, c.fr.z);
    KROCrossingInterEdgeCrvSur ref(f, s.c, s.ends[0], s.ends[1], plain);
    ref.Run();
    ASSERT_EQ(ref.GetNbPoints(), 1);
    EXPECT_LE(ref.GetPoint(1).DistanceTo(op.GetPoint(1)), 1e-9);
  }
}

// A cubic (a parabola z = (x - 5)^2 + m raised to degree 3) dipping under
// an offset plane z = 5 by `dip`, in place and turned: shallow crossings
// at x = 5 -+ sqrt(dip) found by subdivision, one point where it touches,
// none where it stays clear.
TEST_F(Crossing, ACubicNearlyTangentToAnOffsetPlane) {
  struct Case {
    double dip;
    int points;
  };
  const Case cases[] = {{0.01, 2}, {0.003, 2}, {0.0, 1}, {-0.01, 0}};
  for (const Frame& fr : {InPlace(), Turned()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.dip);
      const double m = 5.0 - c.dip;
      const KROMathPoint q0(3, 0, 4 + m), q1(5, 0, -4 + m), q2(7, 0, 4 + m);
      std::vector<KROMathPoint> poles;
      for (const KROMathPoint& q : {q0, q0 + (q1 - q0) * (2.0 / 3.0), q2 + (q1 - q2) * (2.0 / 3.0), q2})
        poles.push_back(fr.At(q.GetX(), q.GetY(), q.GetZ()));
      EdgeOf e(f, f->CreateNurbsCurve(KROKnotVector::Uniform(3, 1), poles));
      KROSurface* knife = f->CreateOffsetSurface(f->CreatePlane(fr.At(0, 0, 4), fr.z), 1.0);
      ASSERT_NEAR(HeightOver(knife, fr.z, fr.At(0, 0, 5)), 0.0, 1e-12);
      KROCrossingInterEdgeCrvSur op(f, e.c, e.ends[0], e.ends[1], knife);
      op.Run();
      EXPECT_EQ(op.GetNbCurves(), 0);
      ASSERT_EQ(op.GetNbPoints(), c.points);
      if (c.points == 2) {
        const double w = std::sqrt(c.dip);
        EXPECT_LE(op.GetPoint(1).DistanceTo(fr.At(5 - w, 0, 5)), Res());
        EXPECT_LE(op.GetPoint(2).DistanceTo(fr.At(5 + w, 0, 5)), Res());
      } else if (c.points == 1) {
        EXPECT_LE(op.GetPoint(1).DistanceTo(fr.At(5, 0, 5)), Res());
      }
      for (int n = 1; n <= c.points; ++n)
        EXPECT_LE(knife->EvalPoint(op.GetKnifeParam(n)).DistanceTo(op.GetPoint(n)), Res());
    }
  }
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
