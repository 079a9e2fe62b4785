// Distances, inclusions and projections against closed forms.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODraftSurface.h"
#include "KROEdgeCurve.h"
#include "KRODistanceOperators.h"
#include "KROEllipse.h"
#include "KROInclusionOperators.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KROPCurve.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROProjectionOperators.h"
#include "KROSphere.h"
#include "KROTorus.h"

namespace {

using DistanceTest = AnalysisTest;

TEST_F(DistanceTest, PointToSphereReachesThePole) {
  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  std::unique_ptr<KRODistanceMinPtSur> op(CreateDistanceMin(f, KROMathPoint(0, 0, 12), s, 0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  EXPECT_NEAR(op->GetDistance(1), 7.0, 1e-9);
  EXPECT_LT(s->EvalPoint(op->GetParam()).DistanceTo(KROMathPoint(0, 0, 5)), 1e-7);
  // Reused with another point: the distance to a point inside is r - |p|.
  op->SetPoint(KROMathPoint(1, 2, 2));
  op->Run();
  EXPECT_NEAR(op->GetDistance(1), 2.0, 1e-9);
}

// Points with a continuum of nearest places: the centre of a sphere (every
// point), a point on a torus's axis (a whole parallel of its tube). The
// subdivision cannot drop a piece until its pieces are flatter than the
// tolerance; its work is bounded, and what it answers is a nearest place.
TEST_F(DistanceTest, PointsWithAContinuumOfNearestPlaces) {
  struct Case {
    KROSurface* surface;
    KROMathPoint point;
    double distance;
  };
  const double R = 40.0, r = 12.0, h = 9.0;
  const Case cases[] = {
      {f->CreateSphere(KROMathPoint(1, 2, 3), R), KROMathPoint(1, 2, 3), R},
      {f->CreateTorus(KROMathAxis(), R, 0.0, 2.0 * KROPI, r, 0.0, 2.0 * KROPI), KROMathPoint(0, 0, h),
       std::sqrt(R * R + h * h) - r},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KRODistanceMinPtSur> op(CreateDistanceMin(f, c.point, c.surface, 0));
    ASSERT_EQ(op->GetNumberOfSolutions(), 1);
    EXPECT_NEAR(op->GetDistance(1), c.distance, 1e-6);
    EXPECT_NEAR(c.surface->EvalPoint(op->GetParam()).DistanceTo(c.point), c.distance, 1e-6);
  }
}

TEST_F(DistanceTest, SegmentsThreeApart) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(5, 3, 4), KROMathPoint(5, 3, -4));
  std::unique_ptr<KRODistanceMinCrvCrv> op(CreateDistanceMin(f, a, b, 0));
  EXPECT_NEAR(op->GetDistance(1), 3.0, 1e-9);
  KROPoint *pa = nullptr, *pb = nullptr;
  op->GetSolutionPoints(&pa, &pb);
  EXPECT_LT(pa->GetMathPoint().DistanceTo(KROMathPoint(5, 0, 0)), 1e-9);
  EXPECT_LT(pb->GetMathPoint().DistanceTo(KROMathPoint(5, 3, 0)), 1e-9);
  // A second read answers the same objects, which belong to the factory.
  KROPoint *qa = nullptr, *qb = nullptr;
  op->GetSolutionPoints(&qa, &qb);
  EXPECT_EQ(pa, qa);
  op.reset();
  EXPECT_TRUE(f->IsValidObject(pa));
  // Limits: the first segment cut short of x = 5 takes its end.
  op.reset(CreateDistanceMin(f, a, b, 1));
  op->SetLimits(KROCrvLimits(0.0, 2.0), KROCrvLimits(0.0, 8.0));
  op->Run();
  EXPECT_NEAR(op->GetDistance(1), std::sqrt(9.0 + 9.0), 1e-9);
}

TEST_F(DistanceTest, PointToCurveIncludesTheEnds) {
  KROCircle* c = f->CreateCircle(KROMathAxis(), 2.0, 0.0, KROPI / 2.0);  // quarter in the first quadrant
  std::unique_ptr<KRODistanceMinPtCrv> op(CreateDistanceMin(f, KROMathPoint(0, -5, 0), c, 0));
  EXPECT_NEAR(op->GetDistance(1), std::sqrt(4.0 + 25.0), 1e-9);  // to the end (2, 0, 0)
  EXPECT_NEAR(op->GetParam().GetParam(), 0.0, 1e-9);
  op->SetPoint(KROMathPoint(3, 3, 1));
  op->Run();
  EXPECT_NEAR(op->GetDistance(1), std::sqrt(std::pow(3 * std::sqrt(2.0) - 2, 2) + 1), 1e-9);
}

// The nearest point of a segment, an arc or a whole circle (tilted; held
// by an edge curve either way round too) to points around it, beyond its
// ends, on the circle's axis and equally far from both ends of an arc: no
// dense sample comes nearer than the answer, whose distance is its point's.
TEST_F(DistanceTest, PointToLinesAndCirclesIsTheNearestOfAll) {
  const KROMathAxis tilted(KROMathPoint(1, -2, 0.5), KROMathDirection(KROMathVector(1, 1, 0)),
                           KROMathDirection(KROMathVector(-1, 1, 1)), KROMathDirection(KROMathVector(1, -1, 2)));
  KROLine* segment = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 4, -2));
  segment->SetLimits(KROCrvLimits(0.0, std::sqrt(120.0)));
  KROLine* held = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 4, -2));
  held->SetLimits(KROCrvLimits(0.0, std::sqrt(120.0)));
  // Oblique lines of a turned plane's parameters and of a draft surface
  // carried by it (its v scaled): lines in space.
  KROPlane* plane = f->CreatePlane(tilted.GetOrigin(), tilted.GetFirstDirection(), tilted.GetSecondDirection());
  KROPCurve* planeLine = f->CreatePLine(KROSurParam(-1.5, 0.7), KROSurParam(4.0, -2.2), plane);
  KROSurface* draft = KROCreateDraftSurface(f, plane, 0.8, -10.0, 10.0, KROMathVector(tilted.GetSecondDirection()),
                                            0.1, 1, 1);
  KROPCurve* draftLine = f->CreatePLine(KROSurParam(-2.0, -3.0), KROSurParam(3.5, 4.0), draft);
  // A circle of the turned plane's parameters, and a parallel and a ruling
  // of a draft surface carried by a cone: arcs and segments in space.
  KROPCurve* planeCircle = f->CreatePCircle(2.0, KROSurParam(0.5, 0.25), 0.3, 4.0, plane);
  KROCone* cone = f->CreateCone(tilted, 2.0, 0.4, 0.0, KRO2PI, -1.0, 3.0);
  KROSurface* draftCone = KROCreateDraftSurface(f, cone, 0.8, -0.8, 2.4, KROMathVector(tilted.GetThirdDirection()),
                                                0.4, 1, 1);
  KROPCurve* draftParallel = f->CreatePLine(KROSurParam(0.5, 0.8), KROSurParam(6.0, 0.8), draftCone);
  KROPCurve* draftRuling = f->CreatePLine(KROSurParam(1.0, -0.4), KROSurParam(1.0, 2.0), draftCone);
  const struct {
    const char* name;
    KROCurve* curve;
  } curves[] = {{"segment", segment},
                {"arc", f->CreateCircle(tilted, 3.0, 0.4, 2.6)},
                {"whole circle", f->CreateCircle(tilted, 2.0, 0.0, KRO2PI)},
                {"arc past a turn", f->CreateCircle(KROMathAxis(), 1.5, 5.0, 8.5)},
                {"edge curve of an arc", f->CreateEdgeCurve(f->CreateCircle(tilted, 3.0, 0.4, 2.6), 1)},
                {"edge curve against its arc", f->CreateEdgeCurve(f->CreateCircle(tilted, 3.0, 0.4, 2.6), -1)},
                {"edge curve against its segment", f->CreateEdgeCurve(held, -1)},
                {"line of a turned plane's parameters", planeLine},
                {"line of a draft surface over a turned plane", draftLine},
                {"edge curve against a draft surface's line", f->CreateEdgeCurve(draftLine, -1)},
                {"circle of a turned plane's parameters", planeCircle},
                {"edge curve against a plane's circle", f->CreateEdgeCurve(planeCircle, -1)},
                {"parallel of a draft surface over a cone", draftParallel},
                {"edge curve of a drafted cone's parallel", f->CreateEdgeCurve(draftParallel, 1)},
                {"ruling of a draft surface over a cone", draftRuling}};
  for (const auto& c : curves) {
    KROCrvLimits lim;
    c.curve->GetLimits(lim);
    const double t0 = lim.GetLowValue(), t1 = lim.GetHighValue();
    std::vector<KROMathPoint> samples;
    for (int i = 0; i <= 20000; ++i) samples.push_back(c.curve->EvalPoint(t0 + (t1 - t0) * i / 20000.0));
    const KROMathPoint first = c.curve->EvalPoint(t0), last = c.curve->EvalPoint(t1);
    const std::vector<KROMathPoint> targets = {tilted.GetOrigin(),
                                               tilted.GetOrigin() + KROMathVector(1, -1, 2) * 0.7,
                                               c.curve->EvalPoint(0.5 * (t0 + t1)) + KROMathVector(0.3, -0.2, 0.4),
                                               first + KROMathVector(-2.0, 1.0, 0.5),
                                               last + KROMathVector(2.0, 2.0, -1.0),
                                               KROMathPoint(5, 5, 5),
                                               first + (last - first) * 0.5};
    for (const KROMathPoint& p : targets) {
      double nearest = 1e300;
      for (const KROMathPoint& q : samples) nearest = std::min(nearest, q.DistanceTo(p));
      std::unique_ptr<KRODistanceMinPtCrv> op(CreateDistanceMin(f, p, c.curve, 0));
      ASSERT_GE(op->GetNumberOfSolutions(), 1) << c.name;
      const double d = op->GetDistance(1), t = op->GetParam().GetParam();
      EXPECT_LE(d, nearest + 1e-9) << c.name;
      EXPECT_NEAR(d, nearest, 1e-5) << c.name;
      EXPECT_NEAR(c.curve->EvalPoint(t).DistanceTo(p), d, 1e-9) << c.name;
      EXPECT_TRUE(t >= t0 - 1e-12 && t <= t1 + 1e-12) << c.name;
    }
  }
}

TEST_F(DistanceTest, EveryLocalMinimumOfCurveAndSurface) {
  // An ellipse of axes 10 and 6 about a sphere of radius 3: the distance
  // |P| - 3 has its minima at the ends of the minor axis.
  KROEllipse* e = f->CreateEllipse(10.0, 6.0, KROMathPlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)), 0.0,
                                   2.0 * KROPI);
  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 3.0);
  std::unique_ptr<KRODistanceCrvSur> op(CreateDistance(f, e, s, 2, 0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 2);
  op->Beginning();
  int n = 0;
  while (op->NextSolution()) {
    ++n;
    EXPECT_NEAR(op->GetDistance(), 3.0, 1e-9);
    KROPoint *pc = nullptr, *ps = nullptr;
    op->GetSolutionPoints(&pc, &ps);
    EXPECT_NEAR(std::fabs(pc->GetMathPoint().GetY()), 6.0, 1e-7);
    EXPECT_NEAR(std::fabs(ps->GetMathPoint().GetY()), 3.0, 1e-7);
  }
  EXPECT_EQ(n, 2);
  // Surface / surface: two parallel planes limited to overlapping squares
  // and a sphere above one of them.
  KROPlane* p1 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROSphere* s2 = f->CreateSphere(KROMathPoint(2, 3, 10), 4.0);
  std::unique_ptr<KRODistanceSurSur> ss(CreateDistance(f, s2, p1, 2, 1));
  KROSurLimits l1, l2;
  s2->GetLimits(l1);
  l2.SetLimits(-20, 20, -20, 20);
  ss->SetLimits(l1, l2);
  ss->Run();
  ASSERT_GE(ss->GetNumberOfSolutions(), 1);
  double best = 1e100;
  for (int i = 1; i <= ss->GetNumberOfSolutions(); ++i) best = std::min(best, ss->GetDistance(i));
  EXPECT_NEAR(best, 6.0, 1e-9);
  EXPECT_EQ(Raised([&] { CreateDistance(f, e, s, 1, 1); }), "KROGeoOpInError:GeoOpInType");
}

TEST_F(DistanceTest, InclusionsWithinTheTolerance) {
  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  const KROMathPoint onSphere(3, 4, 0);
  std::unique_ptr<KROInclusionPtSur> in(CreateInclusion(f, onSphere + KROMathVector(0, 0, 0.0004), s, Res(), 0, 0));
  ASSERT_EQ(in->GetNumberOfSolutions(), 1);
  KROSurParam uv;
  in->GetParam(1, uv);
  EXPECT_LT(s->EvalPoint(uv).DistanceTo(onSphere), 1e-3);
  in->SetPoint(KROMathPoint(3, 4, 0.1));  // |p| - 5 = 0.001 is beyond the tolerance
  in->SetTolerance(0.0009);
  in->Run();
  EXPECT_EQ(in->GetNumberOfSolutions(), 0);
  // Limited to a box of parameters that does not hold the point.
  in->SetPoint(onSphere);
  in->SetLimits(KROSurLimits(KROPI * 5.0, 2 * KROPI * 5.0, -5.0, 5.0));
  in->Run();
  EXPECT_EQ(in->GetNumberOfSolutions(), 0);
  EXPECT_EQ(Raised([&] { CreateInclusion(f, onSphere, s, 0.0, 0, 1); }), "KROGeoOpInError:GeoOpInTolerance");
  // A surface parameter in a pcurve: the diagonal of a plane.
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* d = f->CreatePLine(KROSurParam(0, 0), KROSurParam(4, 4), p);
  std::unique_ptr<KROInclusionPtPCrv> ip(CreateInclusion(f, KROSurParam(1, 1), d, Res(), 0));
  ASSERT_EQ(ip->GetNumberOfSolutions(), 1);
  KROCrvParam t;
  ip->GetParam(1, t);
  EXPECT_NEAR(t.GetParam(), std::sqrt(2.0), 1e-9);
  ip->SetParam(KROSurParam(1, 1.1));
  ip->Run();
  EXPECT_EQ(ip->GetNumberOfSolutions(), 0);
}

TEST_F(DistanceTest, PointProjections) {
  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  // Normal: the nearest and the farthest points.
  std::unique_ptr<KROProjectionPtSur> n(CreateProjection(f, KROMathPoint(0, 0, 12), s, nullptr, 0));
  ASSERT_GE(n->GetNumberOfSolutions(), 2);
  double dmin = 1e100, dmax = 0;
  for (int i = 1; i <= n->GetNumberOfSolutions(); ++i) {
    dmin = std::min(dmin, n->GetDistance(i));
    dmax = std::max(dmax, n->GetDistance(i));
  }
  EXPECT_NEAR(dmin, 7.0, 1e-9);
  EXPECT_NEAR(dmax, 17.0, 1e-9);
  // Along a direction: the line x = 3, y = 0 meets the sphere at z = +-4.
  const KROMathVector down(0, 0, -1);
  std::unique_ptr<KROProjectionPtSur> d(CreateProjection(f, KROMathPoint(3, 0, 12), s, &down, 0));
  ASSERT_EQ(d->GetNumberOfSolutions(), 2);
  double zs[2];
  for (int i = 1; i <= 2; ++i) {
    KROSurParam uv;
    d->GetParam(i, uv);
    zs[i - 1] = s->EvalPoint(uv).GetZ();
  }
  EXPECT_NEAR(std::max(zs[0], zs[1]), 4.0, 1e-7);
  EXPECT_NEAR(std::min(zs[0], zs[1]), -4.0, 1e-7);
  // Point onto a circle: the nearest and farthest points of the circle.
  KROCircle* c = f->CreateCircle(KROMathAxis(), 2.0, 0.0, 2.0 * KROPI);
  std::unique_ptr<KROProjectionPtCrv> pc(CreateProjection(f, KROMathPoint(5, 0, 1), c, nullptr, 0));
  ASSERT_EQ(pc->GetNumberOfSolutions(), 2);
  EXPECT_NEAR(std::min(pc->GetDistance(1), pc->GetDistance(2)), std::sqrt(10.0), 1e-9);
}

TEST_F(DistanceTest, CurveProjectedOntoSurfaces) {
  // A horizontal circle of radius 3 at height 4 onto a cylinder of radius 2
  // about z: the pcurve is the iso v = 4, at distance 1.
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 4)), 3.0, 0.5, 5.0);
  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, cyl, 0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  KROPCurve* pc = op->GetPCurve(1);
  KROCrvLimits lim;
  pc->GetLimits(lim);
  for (int k = 0; k <= 10; ++k) {
    const KROCrvParam t = lim.GetParamAtRatio(k / 10.0);
    const KROMathPoint p = pc->EvalPoint(t);
    EXPECT_NEAR(p.GetZ(), 4.0, 1e-4);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 2.0, 1e-9);
    // The foot of the circle's point at the same parameter.
    const KROMathPoint q = c->EvalPoint(t);
    EXPECT_LT(p.DistanceTo(KROMathPoint(q.GetX() * 2 / 3, q.GetY() * 2 / 3, 4)), 1e-4);
  }
  op->Beginning();
  op->NextSolution();
  EXPECT_NEAR(op->GetDistance(), 1.0, 1e-7);
  // A pcurve (a circle of radius 1 on the plane z = 3) onto a sphere of
  // radius 5: the foot of each point p is 5 p / |p|.
  KROPlane* high = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
  KROPCircle* ring = f->CreatePCircle(1.0, KROSurParam(0, 0), 0.0, 2.0 * KROPI, high);
  KROSphere* ball = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROSurLimits cap(-5 * KROPI, 5 * KROPI, 0.0, 2.5 * KROPI);
  std::unique_ptr<KROProjectionCrvSur> rp(CreateProjection(f, ring, ball, 0, nullptr, &cap));
  ASSERT_GE(rp->GetNumberOfSolutions(), 1);
  for (int i = 1; i <= rp->GetNumberOfSolutions(); ++i) {
    KROPCurve* fp = rp->GetPCurve(i);
    rp->Beginning();
    for (int k = 0; k < i; ++k) rp->NextSolution();
    KROCrvLimits range;
    rp->GetCurveRange(range);
    for (int k = 0; k <= 8; ++k) {
      const KROCrvParam t = range.GetParamAtRatio(k / 8.0);
      const KROMathPoint p = ring->EvalPoint(t);
      const KROMathPoint foot = KROMathPoint::FromVector(p.ToVector().Normalized() * 5.0);
      EXPECT_LT(fp->EvalPoint(t).DistanceTo(foot), 1e-4);
    }
    EXPECT_NEAR(rp->GetDistance(), 5.0 - std::sqrt(10.0), 1e-6);  // the ring lies inside the sphere
  }
  // A line onto a plane is a line.
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
  KROLine* l = f->CreateLine(KROMathPoint(0, 0, 5), KROMathPoint(3, 4, 7));
  std::unique_ptr<KROProjectionCrvSur> lp(CreateProjection(f, l, p, 0));
  ASSERT_EQ(lp->GetNumberOfSolutions(), 1);
  KROPCurve* pl = lp->GetPCurve(1);
  EXPECT_TRUE(pl->IsATypeOf(KROTypePLine));
  KROCrvLimits ll;
  pl->GetLimits(ll);
  EXPECT_LT(pl->EvalPoint(ll.GetHigh()).DistanceTo(KROMathPoint(3, 4, 1)), 1e-9);
  // Unread solutions go with the operator, read ones stay.
  const int before = f->GetNbObjects();
  std::unique_ptr<KROProjectionCrvSur> unread(CreateProjection(f, l, p, 0));
  unread.reset();
  EXPECT_EQ(f->GetNbObjects(), before);
  EXPECT_TRUE(f->IsValidObject(pl));
}

}  // namespace

// A narrow spike of a polyline spline reaches within 0.1 of a point and of a
// line that otherwise stay 2 away: its parameter stretch (2e-3 of 10) falls
// between any regular sampling, the subdivision finds it.
TEST_F(DistanceTest, NarrowSpikeIsTheMinimum) {
  KROKnotVector k(1, 0, {0.0, 5.099, 5.1, 5.101, 10.0}, {2, 1, 1, 1, 2});
  std::vector<KROMathPoint> poles = {{0, 0, 0}, {5.099, 0, 0}, {5.1, 1.9, 0}, {5.101, 0, 0}, {10, 0, 0}};
  KRONurbsCurve* spiky = f->CreateNurbsCurve(k, poles);
  std::unique_ptr<KRODistanceMinPtCrv> pc(CreateDistanceMin(f, KROMathPoint(5.1, 2, 0), spiky, 0));
  EXPECT_NEAR(pc->GetDistance(), 0.1, 1.0e-9);
  EXPECT_NEAR(pc->GetParam().GetParam(), 5.1, 1.0e-9);
  KROLine* above = f->CreateLine(KROMathPoint(-10, 2, 0), KROMathPoint(20, 2, 0));
  std::unique_ptr<KRODistanceMinCrvCrv> cc(CreateDistanceMin(f, spiky, above, 0));
  EXPECT_NEAR(cc->GetDistance(), 0.1, 1.0e-6);  // at a corner of the spline
}
