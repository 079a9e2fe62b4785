// Edge curves: merging, parameter maps, queries, removal.
#include "KROAddCurveAlong.h"

#include <vector>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODraftSurface.h"
#include "KROMergedCurveMaps.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROSimCurve.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROTransfoManager.h"
#include "PointsFixture.h"

namespace {

// The edge of a unit cube along the x axis, between the bottom face and the
// front face: a line and one PLine on each face's plane, each plane with its
// own frame so that the maps are a reversal and a shift.
struct CubeEdge {
  KROLine* line = nullptr;      // (0,0,0) -> (1,0,0), t = x
  KROPlane* bottom = nullptr;   // origin (1,1,0), u along -x, v along -y: (x,0,0) -> (1 - x, 1)
  KROPlane* front = nullptr;    // origin (2,0,0), u along z, v along -x: (x,0,0) -> (0, 2 - x)
  KROPLine* onBottom = nullptr; // (0,1) -> (1,1): x = 1 - t
  KROPLine* onFront = nullptr;  // (0,2.5) -> (0,0.5): x = t - 0.5
  KROEdgeCurve* edge = nullptr;

  explicit CubeEdge(KROGeoFactory* f) {
    line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
    bottom = f->CreatePlane(KROMathPoint(1, 1, 0), KROMathVector(-1, 0, 0), KROMathVector(0, -1, 0));
    front = f->CreatePlane(KROMathPoint(2, 0, 0), KROMathVector(0, 0, 1), KROMathVector(-1, 0, 0));
    onBottom = f->CreatePLine(KROSurParam(0, 1), KROSurParam(1, 1), bottom);
    onFront = f->CreatePLine(KROSurParam(0, 2.5), KROSurParam(0, 0.5), front);
    KROCurve* curves[3] = {line, onBottom, onFront};
    const int16_t orientations[3] = {1, -1, 1};
    edge = f->CreateMergedCurve(3, curves, orientations, 0.001);
  }
};

}  // namespace

TEST_F(PointsTest, CubeEdgeMapsCarryParametersOntoTheSamePoint) {
  CubeEdge c(f);
  KROEdgeCurve* e = c.edge;
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsATypeOf(KROTypeEdgeCurveMerged));
  EXPECT_TRUE(e->IsATypeOf(KROTypeCurve));
  EXPECT_FALSE(e->IsATypeOf(KROTypeEdgeCurveOneCurve));
  EXPECT_TRUE(e->IsAKindOf("KROEdgeCurve"));
  EXPECT_TRUE(e->IsAKindOf("KROCurve"));
  EXPECT_TRUE(e->GetImpl(0)->IsAKindOf("KROPLXObject"));
  ASSERT_EQ(e->GetNbCurves(), 3);
  EXPECT_EQ(e->GetReferenceCurve(), c.line);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(e->GetMapKind(i), KROEdgeCurve::MapAffine) << i;
  EXPECT_EQ(e->GetOrientation(c.onBottom), -1);
  EXPECT_EQ(e->GetOrientation(c.onFront), 1);
  EXPECT_EQ(e->GetOrientation(e), 1);
  EXPECT_LT(e->GetMaxGap(), 1e-12);
  EXPECT_NEAR(e->GetTolerance(), 0.001, 1e-15);

  // The edge curve's parameter is the line's: limits [0, 1].
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_NEAR(l.GetLowValue(), 0.0, 1e-15);
  EXPECT_NEAR(l.GetHighValue(), 1.0, 1e-15);

  for (double s : {0.0, 0.1, 0.37, 0.5, 0.93, 1.0}) {
    const KROCrvParam ps(s, e);
    // Closed forms of the two maps.
    const KROCrvParam tb = e->GetParamOnCurve(ps, c.onBottom);
    const KROCrvParam tf = e->GetParamOnCurve(ps, c.onFront);
    EXPECT_NEAR(tb.GetParam(), 1.0 - s, 1e-12);
    EXPECT_NEAR(tf.GetParam(), s + 0.5, 1e-12);
    // Carried from one pcurve to the other and evaluated: one 3D point.
    KROCrvParam across;
    e->TransferParam(c.onBottom, tb, c.onFront, across, 1);
    const KROMathPoint p = c.line->EvalPoint(s);
    EXPECT_LT(Dist(c.onBottom->EvalPoint(tb), p), 1e-12);
    EXPECT_LT(Dist(c.onFront->EvalPoint(across), p), 1e-12);
    EXPECT_LT(Dist(e->EvalPoint(ps), p), 1e-12);
    KROCrvParam back;
    e->TransferParam(c.onFront, across, c.onBottom, back, 0);
    EXPECT_NEAR(back.GetParam(), tb.GetParam(), 1e-12);
    EXPECT_NEAR(e->GetParamFromCurve(c.onFront, across).GetParam(), s, 1e-12);
    // Each member evaluated at the matching parameter.
    for (KROCurve* m : {static_cast<KROCurve*>(c.line), static_cast<KROCurve*>(c.onBottom),
                        static_cast<KROCurve*>(c.onFront)}) {
      KROMathPoint q;
      e->EvaluateCurve(m, ps, &q);
      EXPECT_LT(Dist(q, p), 1e-12);
    }
  }
  // The derivative of the edge curve is the line's; its box over a range
  // is the segment's.
  KROMathPoint p;
  KROMathVector d;
  e->Evaluate(0.25, &p, &d);
  EXPECT_NEAR(d.GetX(), 1.0, 1e-12);
  KROMathBox box;
  const KROCrvLimits range(0.25, 0.75);
  e->GetBoundingBox(box, &range);
  EXPECT_NEAR(box.GetMin(0), 0.25, 1e-9);
  EXPECT_NEAR(box.GetMax(0), 0.75, 1e-9);
  EXPECT_NEAR(box.GetMax(1), 0.0, 1e-9);
}

TEST_F(PointsTest, PCurveLookupBySurface) {
  CubeEdge c(f);
  KROPlane* other = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  EXPECT_EQ(c.edge->GetPCurveOn(c.bottom), c.onBottom);
  EXPECT_EQ(c.edge->GetPCurveOn(c.front), c.onFront);
  EXPECT_EQ(c.edge->GetPCurveOn(other), nullptr);
  EXPECT_EQ(c.edge->GetPCurveOn(c.bottom, c.onBottom), nullptr);
  EXPECT_FALSE(c.edge->HasSecondPCurveOn(c.bottom));
  // A second pcurve on the bottom plane (the same segment, run the other way).
  KROPLine* again = f->CreatePLine(KROSurParam(1, 1), KROSurParam(0, 1), c.bottom);
  EXPECT_EQ(c.edge->AddCurve(again, 0.001, 1), 1);
  EXPECT_EQ(c.edge->AddCurve(again, 0.001, 1), 0);
  EXPECT_TRUE(c.edge->HasSecondPCurveOn(c.bottom));
  KROListPtr<KROPCurve> all;
  EXPECT_EQ(c.edge->GetPCurvesOn(c.bottom, all), 2);
  EXPECT_EQ(all[1], c.onBottom);
  EXPECT_EQ(all[2], again);
  EXPECT_EQ(c.edge->GetPCurveOn(c.bottom, c.onBottom), again);
  EXPECT_TRUE(c.edge->HoldsExactlyTwoCurves(KROTypePLine, KROTypeLine) == 0);  // four curves now
  EXPECT_NEAR(c.edge->GetParamOnCurve(KROCrvParam(0.2), again).GetParam(), 0.2, 1e-12);
}

TEST_F(PointsTest, CircleMergedWithPLineOnCylinderIsAffine) {
  const double r = 2.0;
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -1.0, 3.0, 0.0, 2 * KROPI);
  KROCircle* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, KROPI / 4, 3 * KROPI / 4);
  // The same arc at height 1 in the cylinder's (u = r theta, v = height), run backwards.
  KROPLine* pl = f->CreatePLine(KROSurParam(r * 3 * KROPI / 4, 1.0), KROSurParam(r * KROPI / 4, 1.0), cyl);
  KROCurve* curves[2] = {circle, pl};
  const int16_t orientations[2] = {1, -1};
  KROEdgeCurve* e = f->CreateMergedCurve(2, curves, orientations, 0.001);
  EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapAffine);
  EXPECT_LT(e->GetMaxGap(), 1e-9);
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_NEAR(l.GetLowValue(), r * KROPI / 4, 1e-12);
  EXPECT_NEAR(l.GetHighValue(), r * 3 * KROPI / 4, 1e-12);
  for (double ratio : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    const double s = l.GetLowValue() + ratio * (l.GetHighValue() - l.GetLowValue());
    const KROCrvParam t = e->GetParamOnCurve(KROCrvParam(s), pl);
    // PLine parameter = distance from its start at u = 3 pi r / 4.
    EXPECT_NEAR(t.GetParam(), r * 3 * KROPI / 4 - s, 1e-12);
    EXPECT_LT(Dist(pl->EvalPoint(t), circle->EvalPoint(s)), 1e-12);
  }
}

TEST_F(PointsTest, NonAffineParametrisationGivesATabulatedMap) {
  // A straight pcurve whose parameter does not run at constant speed:
  // x(t) = 1.6 t - 0.6 t^2 on [0, 1], against the line t = x.
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROKnotVector knots(2, 0, {0.0, 1.0}, {3, 3});
  KROPNurbs* q = f->CreatePNurbs(plane, knots, {KROMathPoint2D(0, 0), KROMathPoint2D(0.8, 0), KROMathPoint2D(1, 0)});
  KROCurve* curves[2] = {line, q};
  KROEdgeCurve* e = f->CreateMergedCurve(2, curves, nullptr, 0.001);
  ASSERT_EQ(e->GetMapKind(2), KROEdgeCurve::MapTabulated);
  // The curves are one: the recorded gap is a bound proven within a tenth
  // of the resolution of that.
  EXPECT_LE(e->GetMaxGap(), Res() / 10);
  auto exact = [](double s) { return (1.6 - std::sqrt(2.56 - 2.4 * s)) / 1.2; };
  for (double s : {0.0, 0.05, 0.3, 0.5, 0.71, 0.99, 1.0}) {
    const KROCrvParam refined = e->GetParamOnCurve(KROCrvParam(s), q, 1);
    EXPECT_NEAR(refined.GetParam(), exact(s), 1e-9) << s;
    // The interpolated map stays within a tenth of the resolution in 3D.
    const KROCrvParam interpolated = e->GetParamOnCurve(KROCrvParam(s), q, 0);
    EXPECT_LE(Dist(q->EvalPoint(interpolated), line->EvalPoint(s)), Res() / 10) << s;
    // And back.
    const double t = exact(s);
    EXPECT_NEAR(e->GetParamFromCurve(q, KROCrvParam(t), 1).GetParam(), s, 1e-9);
    EXPECT_NEAR(e->GetParamFromCurve(q, KROCrvParam(t), 0).GetParam(), s, Res() / 10);
  }
}

TEST_F(PointsTest, MergingBeyondTheToleranceRaisesAndMakesNothing) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(0, 0.01, 0), KROMathPoint(1, 0.01, 0));
  KROCurve* curves[2] = {a, b};
  const int before = f->GetNbObjects();
  EXPECT_EQ(GeoInKey([&] { f->CreateMergedCurve(2, curves, nullptr, 0.001); }), "GeoObInGap");
  EXPECT_EQ(f->GetNbObjects(), before);
  EXPECT_EQ(a->GetUseCount(), 0);
  // An edge curve refuses a further curve the same way, and keeps its curves.
  KROEdgeCurve* one = f->CreateEdgeCurve(a);
  EXPECT_EQ(GeoInKey([&] { one->AddCurve(b, 0.005, 1); }), "GeoObInGap");
  EXPECT_EQ(one->GetNbCurves(), 1);
  EXPECT_EQ(b->GetUseCount(), 0);
  // Tolerance 0 trusts the caller: the gap is only measured.
  KROEdgeCurve* trusted = f->CreateMergedCurve(2, curves, nullptr, 0.0);
  EXPECT_NEAR(trusted->GetMaxGap(), 0.01, 1e-12);
  EXPECT_NEAR(trusted->GetTolerance(), 0.01, 1e-12);
  // A positive tolerance below the resolution counts as the resolution.
  KROLine* c = f->CreateLine(KROMathPoint(0, 0.0005, 0), KROMathPoint(1, 0.0005, 0));
  KROCurve* near[2] = {a, c};
  KROEdgeCurve* e = f->CreateMergedCurve(2, near, nullptr, 1e-10);
  EXPECT_NEAR(e->GetMaxGap(), 0.0005, 1e-12);
  EXPECT_NEAR(e->GetTolerance(), Res(), 1e-15);
}

// Two pcurves of a plane, one straight and one with a narrow bump between
// two of 32 even samples of the range: the recorded gap still bounds the
// bump, in the plane's own axes and in a turned plane.
TEST_F(PointsTest, GapPeakingBetweenSamplesIsBounded) {
  struct Frame {
    KROMathPoint o;
    KROMathVector u, v;
  };
  const Frame frames[] = {{KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)},
                          {KROMathPoint(3, -2, 5), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1)}};
  // x(t) = t (the poles at the Greville abscissae of the knots), y(t) = H
  // times the quadratic basis function on the even knots 0.505 to 0.52,
  // largest (3/4) at 0.5125; the samples at 16/32 and 17/32 see nothing.
  const double H = 0.0008;
  const std::vector<double> knots = {0.0, 0.5, 0.505, 0.51, 0.515, 0.52, 1.0};
  const KROKnotVector kv(2, 0, knots, {3, 1, 1, 1, 1, 1, 3});
  const std::vector<double> flat = {0, 0, 0, 0.5, 0.505, 0.51, 0.515, 0.52, 1, 1, 1};
  for (const Frame& fr : frames) {
    KROPlane* plane = f->CreatePlane(fr.o, fr.u, fr.v);
    std::vector<KROMathPoint2D> poles;
    for (size_t i = 0; i + 3 <= flat.size() - 1; ++i) {
      const double x = 0.5 * (flat[i + 1] + flat[i + 2]);
      poles.push_back(KROMathPoint2D(x, i == 4 ? H : 0.0));  // support [0.505, 0.52]
    }
    KROPNurbs* bump = f->CreatePNurbs(plane, kv, poles);
    KROPNurbs* flatLine = f->CreatePNurbs(plane, KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}),
                                          {KROMathPoint2D(0, 0), KROMathPoint2D(1, 0)});
    KROCurve* curves[2] = {flatLine, bump};
    KROEdgeCurve* e = f->CreateMergedCurve(2, curves, nullptr, 0.0);
    const double truth = 0.75 * H;
    EXPECT_NEAR(Dist(bump->EvalPoint(KROCrvParam(0.5125)), flatLine->EvalPoint(KROCrvParam(0.5125))), truth, 1e-12);
    EXPECT_GE(e->GetMaxGap(), truth - 1e-12);
    EXPECT_LE(e->GetMaxGap(), truth + Res() / 10);
  }
}

TEST_F(PointsTest, GapOfACurvedMemberIsItsLargestDistance) {
  // A line against a slightly tilted line from the same start; a circle of
  // radius 1 against one of radius 1.002 about the same axis.
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0.003));
  KROCurve* curves[2] = {a, b};
  KROEdgeCurve* e = f->CreateMergedCurve(2, curves, nullptr, 0.0);
  // The far end of the reference projects onto the tilted line: the largest
  // distance is there, the distance from (1, 0, 0) to that line.
  EXPECT_NEAR(e->GetMaxGap(), 0.003 * std::sqrt(1.0 / (1.0 + 0.003 * 0.003)), 1e-9);

  // A cubic running along the line (x(t) = t) and off it by
  // y(t) = 3 a t (1 - t)^2, largest at t = 1/3, between the samples: the
  // recorded gap bounds the maximum 4 a / 9 within a tenth of the
  // resolution.
  const double h = 0.00225;
  KRONurbsCurve* bump = f->CreateNurbsCurve(
      KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}),
      {KROMathPoint(0, 0, 0), KROMathPoint(1.0 / 3, h, 0), KROMathPoint(2.0 / 3, 0, 0), KROMathPoint(1, 0, 0)});
  KROCurve* withBump[2] = {a, bump};
  KROEdgeCurve* eb = f->CreateMergedCurve(2, withBump, nullptr, 0.0);
  EXPECT_GE(eb->GetMaxGap(), 4 * h / 9 - 1e-12);
  EXPECT_LE(eb->GetMaxGap(), 4 * h / 9 + Res() / 10);

  KROCircle* c1 = f->CreateCircle(KROMathAxis(), 1.0, 0.0, KROPI);
  KROCircle* c2 = f->CreateCircle(KROMathAxis(), 1.002, 0.0, KROPI);
  KROCurve* arcs[2] = {c1, c2};
  KROEdgeCurve* arc = f->CreateMergedCurve(2, arcs, nullptr, 0.01);
  EXPECT_NEAR(arc->GetMaxGap(), 0.002, 1e-9);
  EXPECT_EQ(arc->GetMapKind(2), KROEdgeCurve::MapAffine);  // t2 = 1.002 t1
  EXPECT_NEAR(arc->GetParamOnCurve(KROCrvParam(1.0), c2).GetParam(), 1.002, 1e-12);
}

TEST_F(PointsTest, OneCurveEdgeCurveRunsWithItsOrientation) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0));
  KROEdgeCurve* e = f->CreateEdgeCurve(a, -1);
  EXPECT_TRUE(e->IsATypeOf(KROTypeEdgeCurveOneCurve));
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_DOUBLE_EQ(l.GetLowValue(), -2.0);
  EXPECT_DOUBLE_EQ(l.GetHighValue(), 0.0);
  KROMathPoint p;
  KROMathVector d;
  e->Evaluate(-0.5, &p, &d);
  EXPECT_LT(Dist(p, KROMathPoint(0.5, 0, 0)), 1e-15);
  EXPECT_NEAR(d.GetX(), -1.0, 1e-15);
  EXPECT_EQ(e->GetOrientation(a), -1);
  EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(-0.5), a).GetParam(), 0.5, 1e-15);
  // A further curve keeps the kind.
  KROLine* b = f->CreateLine(KROMathPoint(2, 0, 0), KROMathPoint(0, 0, 0));
  EXPECT_EQ(e->AddCurve(b, 0.001, 1), 1);
  EXPECT_TRUE(e->IsATypeOf(KROTypeEdgeCurveOneCurve));
  EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(-0.5), b).GetParam(), 1.5, 1e-12);
  EXPECT_TRUE(e->HoldsExactlyTwoCurves(KROTypeLine, KROTypeLine));
  EXPECT_FALSE(e->HoldsExactlyTwoCurves(KROTypeLine, KROTypePLine));
  // The projection of a point answers the edge curve's parameter.
  KROCrvParam t;
  double dist = -1;
  ASSERT_TRUE(e->GetParamOfPoint(KROMathPoint(1.5, 0.1, 0), t, nullptr, &dist));
  EXPECT_NEAR(t.GetParam(), -1.5, 1e-9);
  EXPECT_NEAR(dist, 0.1, 1e-9);
}

// A curve added in the sense its ends (or, on a closed edge curve, its
// middle tangent) give gets the same member as one added with that sense
// given: the same orientation and the same parameter map.
TEST_F(PointsTest, CurveAddedWithAGivenMapFollowsItAndIsRefusedWhenItLies) {
  // The straight pcurve x(t) = 1.6 t - 0.6 t^2 (t on [0, 1]) against the
  // line s = x, in either sense: the caller's pairs are its exact inverse.
  auto exact = [](double s) { return (1.6 - std::sqrt(2.56 - 2.4 * s)) / 1.2; };
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROKnotVector knots(2, 0, {0.0, 1.0}, {3, 3});
  for (const int16_t sense : {int16_t(1), int16_t(-1)}) {
    SCOPED_TRACE(sense);
    KROLine* line = sense > 0 ? f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0))
                              : f->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(0, 0, 0));
    KROPNurbs* q = f->CreatePNurbs(plane, knots, {KROMathPoint2D(0, 0), KROMathPoint2D(0.8, 0), KROMathPoint2D(1, 0)});
    KROEdgeCurve* e = f->CreateEdgeCurve(line);
    std::vector<double> pairs;
    for (int i = 0; i <= 20; ++i) {
      const double x = i / 20.0;
      pairs.push_back(sense > 0 ? x : 1.0 - x);  // the line's parameter at x
      pairs.push_back(exact(x));
    }
    ASSERT_EQ(KROAddCurveWithMap(e, q, sense, 21, pairs.data(), Res()), 1);
    EXPECT_EQ(e->GetOrientation(q), sense);
    EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapTabulated);
    EXPECT_LE(e->GetMaxGap(), Res());
    for (double x : {0.0, 0.13, 0.5, 0.77, 1.0}) {
      const double s = sense > 0 ? x : 1.0 - x;
      EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(s), q, 1).GetParam(), exact(x), 1e-9) << x;
      EXPECT_LE(Dist(q->EvalPoint(e->GetParamOnCurve(KROCrvParam(s), q, 0)), line->EvalPoint(s)), Res()) << x;
    }
    EXPECT_EQ(KROAddCurveWithMap(e, q, sense, 21, pairs.data(), Res()), 0);
  }
  // Two pairs are an affine map; a lying map, pairs against the
  // orientation or too few are refused and the edge curve keeps its curves.
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0));
  KROPLine* along = f->CreatePLine(KROSurParam(0, 0), KROSurParam(2, 0), plane);
  KROEdgeCurve* e = f->CreateEdgeCurve(line);
  const double affine[4] = {0.0, 0.0, 1.0, 1.0};
  const double wrong[6] = {0.0, 0.0, 0.5, 0.7, 1.0, 1.0};  // s = 0.5 at x = 1.4
  const double against[4] = {0.0, 1.0, 1.0, 0.0};
  KROPLine* other = f->CreatePLine(KROSurParam(0, 0), KROSurParam(2, 0), plane);
  EXPECT_EQ(GeoInKey([&] { KROAddCurveWithMap(e, other, 1, 3, wrong, Res()); }), "GeoObInGap");
  EXPECT_EQ(GeoInKey([&] { KROAddCurveWithMap(e, other, 1, 2, against, 0.0); }), "GeoObInNotMonotone");
  EXPECT_EQ(GeoInKey([&] { KROAddCurveWithMap(e, other, 1, 1, affine, 0.0); }), "GeoObInCount");
  EXPECT_EQ(GeoInKey([&] { KROAddCurveWithMap(e, other, 2, 2, affine, 0.0); }), "GeoObInOrientation");
  EXPECT_EQ(e->GetNbCurves(), 1);
  EXPECT_EQ(other->GetUseCount(), 0);
  ASSERT_EQ(KROAddCurveWithMap(e, along, 1, 2, affine, Res()), 1);
  EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapAffine);
  EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(0.25), along, 0).GetParam(), 0.25, 1e-15);
  // Tolerance 0 trusts the caller: the wrong map is taken, its gap measured
  // (0.2 at s = 0.5, a little more where the interpolation bulges).
  ASSERT_EQ(KROAddCurveWithMap(e, other, 1, 3, wrong, 0.0), 1);
  EXPECT_GE(e->GetMaxGap(), 0.2 - 1e-12);
  EXPECT_LT(e->GetMaxGap(), 0.3);
}

TEST_F(PointsTest, CurveAddedAlongTakesTheSenseOfItsEndsOrItsTangent) {
  const double r = 2.0;
  KROPlane* ground = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -1.0, 3.0, 0.0, 2 * KROPI);
  struct Case {
    const char* name;
    bool closed;       // full circle at height 1, else the segment (0,0,0)-(2,0,0)
    KROSurParam from, to;
    int16_t sense;     // by construction
  };
  const Case cases[] = {
      {"segment, same way", false, KROSurParam(0, 0), KROSurParam(2, 0), 1},
      {"segment, reversed", false, KROSurParam(2, 0), KROSurParam(0, 0), -1},
      {"full circle, same way", true, KROSurParam(0, 1), KROSurParam(2 * KROPI * r, 1), 1},
      {"full circle, reversed", true, KROSurParam(2 * KROPI * r, 1), KROSurParam(0, 1), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reference = [&]() -> KROCurve* {
      if (c.closed) return f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, 0.0, 2 * KROPI);
      return f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0));
    };
    KROSurface* surface = c.closed ? static_cast<KROSurface*>(cyl) : ground;
    KROPLine* along = f->CreatePLine(c.from, c.to, surface);
    KROPLine* given = f->CreatePLine(c.from, c.to, surface);
    KROEdgeCurve* found = f->CreateEdgeCurve(reference());
    KROEdgeCurve* told = f->CreateEdgeCurve(reference());
    EXPECT_EQ(KROAddCurveAlong(found, along, Res()), c.sense);
    ASSERT_EQ(told->AddCurve(given, Res(), c.sense), 1);
    EXPECT_EQ(found->GetOrientation(along), c.sense);
    EXPECT_EQ(found->GetMapKind(2), told->GetMapKind(2));
    EXPECT_NEAR(found->GetMaxGap(), told->GetMaxGap(), 1e-15);
    KROCrvLimits l;
    found->GetLimits(l);
    for (double ratio : {0.0, 0.3, 0.5, 1.0}) {
      const KROCrvParam s(l.GetLowValue() + ratio * l.GetLength());
      EXPECT_DOUBLE_EQ(found->GetParamOnCurve(s, along).GetParam(), told->GetParamOnCurve(s, given).GetParam());
      EXPECT_LT(Dist(along->EvalPoint(found->GetParamOnCurve(s, along)), found->EvalPoint(s)), 1e-12);
    }
    // Held already: nothing added.
    EXPECT_EQ(KROAddCurveAlong(found, along, Res()), 0);
    EXPECT_EQ(found->GetNbCurves(), 2);
  }
  // Beyond the tolerance: the merge's error, nothing added.
  KROEdgeCurve* one = f->CreateEdgeCurve(f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0)));
  KROPLine* off = f->CreatePLine(KROSurParam(0, 0.01), KROSurParam(2, 0.01), ground);
  EXPECT_EQ(GeoInKey([&] { KROAddCurveAlong(one, off, 0.005); }), "GeoObInGap");
  EXPECT_EQ(one->GetNbCurves(), 1);
  EXPECT_EQ(off->GetUseCount(), 0);
}

// Pcurves added together get the members they get one after the other, and
// those they get added with their sense given (the merge then measures the
// ends itself): the same senses, map kinds, gaps and parameter transfers,
// on a segment (its pcurves' ends on the line or a little off it),
// an arc (circles of a plane and parallels of a cylinder, both senses) and
// a full circle; a pcurve listed twice is added once.
TEST_F(PointsTest, CurvesAddedTogetherMatchTheCurvesAddedOneByOne) {
  const double r = 2.0;
  KROPlane* ground = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* wall = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  KROPlane* top = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -1.0, 3.0, 0.0, 2 * KROPI);
  struct Case {
    const char* name;
    int shape;  // 0 the segment (0,0,0)-(2,0,0), 1 the arc of angles [0.5, 2.5] at z = 1, 2 the full circle there
    std::vector<int16_t> senses;  // of the pcurves made below, by construction
  };
  const Case cases[] = {
      {"segment on two planes", 0, {1, -1, 1}},
      {"arc on a plane and a cylinder", 1, {1, -1, -1, 1}},
      {"full circle on a plane and a cylinder", 2, {1, -1}},
      {"segment, ends off the line within the tolerance", 3, {1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reference = [&]() -> KROCurve* {
      if (c.shape == 0 || c.shape == 3) return f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0));
      return f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, c.shape == 1 ? 0.5 : 0.0,
                             c.shape == 1 ? 2.5 : 2 * KROPI);
    };
    // Two sets of the same pcurves: one added together, one one by one.
    auto pcurves = [&]() {
      std::vector<KROCurve*> out;
      if (c.shape == 0) {
        out.push_back(f->CreatePLine(KROSurParam(0, 0), KROSurParam(2, 0), ground));
        out.push_back(f->CreatePLine(KROSurParam(0, 2), KROSurParam(0, 0), wall));
        out.push_back(f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 2), wall));
      } else if (c.shape == 1) {
        out.push_back(f->CreatePCircle(r, KROSurParam(0, 0), 0.5, 2.5, top));
        out.push_back(f->CreatePLine(KROSurParam(2.5 * r, 1), KROSurParam(0.5 * r, 1), cyl));
        out.push_back(f->CreatePLine(KROSurParam(2.5 * r, 1), KROSurParam(0.5 * r, 1), cyl));
        out.push_back(f->CreatePLine(KROSurParam(0.5 * r, 1), KROSurParam(2.5 * r, 1), cyl));
      } else if (c.shape == 3) {
        // Ends a fraction of the resolution away: across the line, and
        // along it at the start of the reversed one.
        const double off = 0.25 * Res();
        out.push_back(f->CreatePLine(KROSurParam(0, off), KROSurParam(2, -0.5 * off), ground));
        out.push_back(f->CreatePLine(KROSurParam(2, 0.75 * off), KROSurParam(off, 0), ground));
      } else {
        out.push_back(f->CreatePCircle(r, KROSurParam(0, 0), 0.0, 2 * KROPI, top));
        out.push_back(f->CreatePLine(KROSurParam(2 * KROPI * r, 1), KROSurParam(0, 1), cyl));
      }
      return out;
    };
    const std::vector<KROCurve*> together = pcurves(), single = pcurves(), plain = pcurves();
    ASSERT_EQ(together.size(), c.senses.size());
    KROEdgeCurve* joined = f->CreateEdgeCurve(reference());
    KROEdgeCurve* stepped = f->CreateEdgeCurve(reference());
    // And a third set added with its sense given, the merge measuring every
    // end itself.
    KROEdgeCurve* given = f->CreateEdgeCurve(reference());
    // The first pcurve listed again at the end is already held by then.
    std::vector<KROCurve*> list = together;
    list.push_back(together.front());
    std::vector<int16_t> senses(list.size(), 7);
    KROAddCurvesAlong(joined, list.data(), static_cast<int>(list.size()), Res(), senses.data());
    for (size_t i = 0; i < single.size(); ++i) {
      EXPECT_EQ(senses[i], c.senses[i]) << i;
      EXPECT_EQ(KROAddCurveAlong(stepped, single[i], Res()), c.senses[i]) << i;
      EXPECT_EQ(given->AddCurve(plain[i], Res(), c.senses[i]), 1) << i;
    }
    EXPECT_EQ(senses.back(), 0);
    ASSERT_EQ(joined->GetNbCurves(), static_cast<int>(together.size()) + 1);
    ASSERT_EQ(stepped->GetNbCurves(), joined->GetNbCurves());
    EXPECT_EQ(joined->GetMaxGap(), stepped->GetMaxGap());
    EXPECT_EQ(joined->GetMaxGap(), given->GetMaxGap());
    EXPECT_EQ(joined->GetTolerance(), given->GetTolerance());
    if (c.shape == 3) EXPECT_GT(joined->GetMaxGap(), 0.0);
    KROCrvLimits l;
    joined->GetLimits(l);
    for (size_t i = 0; i < together.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(joined->GetCurve(static_cast<int>(i) + 2), together[i]);
      EXPECT_EQ(joined->GetOrientation(together[i]), c.senses[i]);
      EXPECT_EQ(joined->GetMapKind(static_cast<int>(i) + 2), stepped->GetMapKind(static_cast<int>(i) + 2));
      EXPECT_EQ(joined->GetMapKind(static_cast<int>(i) + 2), given->GetMapKind(static_cast<int>(i) + 2));
      for (double ratio : {0.0, 0.3, 0.5, 1.0}) {
        const KROCrvParam s(l.GetLowValue() + ratio * l.GetLength());
        const KROCrvParam t = joined->GetParamOnCurve(s, together[i]);
        EXPECT_EQ(t.GetParam(), stepped->GetParamOnCurve(s, single[i]).GetParam());
        EXPECT_EQ(t.GetParam(), given->GetParamOnCurve(s, plain[i]).GetParam());
        // An independent truth: the pcurve's point is the edge curve's (as
        // far as the pcurve's ends stand off the line).
        EXPECT_LT(Dist(together[i]->EvalPoint(t), joined->EvalPoint(s)), joined->GetMaxGap() + 1e-12);
      }
    }
  }
}

// A pcurve of the list beyond the tolerance raises the merge's error: the
// pcurves before it stay added, the ones after it are not.
TEST_F(PointsTest, CurvesAddedTogetherStopAtTheFirstRefusal) {
  KROPlane* ground = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROEdgeCurve* one = f->CreateEdgeCurve(f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0)));
  KROCurve* list[3] = {f->CreatePLine(KROSurParam(2, 0), KROSurParam(0, 0), ground),
                       f->CreatePLine(KROSurParam(0, 0.01), KROSurParam(2, 0.01), ground),
                       f->CreatePLine(KROSurParam(0, 0), KROSurParam(2, 0), ground)};
  int16_t senses[3] = {7, 7, 7};
  EXPECT_EQ(GeoInKey([&] { KROAddCurvesAlong(one, list, 3, 0.005, senses); }), "GeoObInGap");
  EXPECT_EQ(senses[0], -1);
  EXPECT_EQ(one->GetNbCurves(), 2);
  EXPECT_EQ(one->GetOrientation(list[0]), -1);
  EXPECT_EQ(list[1]->GetUseCount(), 0);
  EXPECT_EQ(list[2]->GetUseCount(), 0);
  // No list, or a negative count: refused, nothing added.
  EXPECT_EQ(GeoInKey([&] { KROAddCurvesAlong(one, nullptr, 2, 0.005); }), "GeoObInNull");
  EXPECT_EQ(GeoInKey([&] { KROAddCurvesAlong(one, list, -1, 0.005); }), "GeoObInNull");
  KROAddCurvesAlong(one, list, 0, 0.005);
  EXPECT_EQ(one->GetNbCurves(), 2);
}

TEST_F(PointsTest, BadInputIsRefusedBeforeAnythingIsMade) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* reversed = f->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(0, 0, 0));
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROLine* foreign = other->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  const int before = f->GetNbObjects();
  KROCurve* withNull[2] = {a, nullptr};
  KROCurve* withForeign[2] = {a, foreign};
  KROCurve* twice[2] = {a, a};
  KROCurve* opposite[2] = {a, reversed};
  const int16_t bad[2] = {1, 3};
  const int16_t same[2] = {1, 1};
  struct Case {
    const char* key;
    std::function<void()> call;
  } cases[] = {
      {"GeoObInNull", [&] { f->CreateEdgeCurve(nullptr); }},
      {"GeoObInNull", [&] { f->CreateMergedCurve(2, withNull, nullptr, 0.0); }},
      {"GeoObInForeign", [&] { f->CreateMergedCurve(2, withForeign, nullptr, 0.0); }},
      {"GeoObInDuplicate", [&] { f->CreateMergedCurve(2, twice, nullptr, 0.0); }},
      {"GeoObInCount", [&] { f->CreateMergedCurve(0, withNull, nullptr, 0.0); }},
      {"GeoObInOrientation", [&] { f->CreateMergedCurve(2, opposite, bad, 0.0); }},
      {"GeoObInOrientation", [&] { f->CreateMergedCurve(2, opposite, same, 0.0); }},
      {"GeoObInTolerance", [&] { f->CreateMergedCurve(1, opposite, nullptr, -1.0); }},
      {"GeoObInNotValuable", [&] { f->CreatePointOnCurve(a, KROCrvParam()); }},
  };
  for (const Case& c : cases) EXPECT_EQ(GeoInKey(c.call), c.key) << c.key;
  EXPECT_EQ(f->GetNbObjects(), before);
  EXPECT_EQ(a->GetUseCount(), 0);
  PLXCloseRootContainer(other);
}

TEST_F(PointsTest, RemovingAnEdgeCurveRemovesTheCurvesOnlyItUses) {
  CubeEdge c(f);
  // References keep the removed objects readable (as tombstones).
  for (KROGeometry* g : {static_cast<KROGeometry*>(c.line), static_cast<KROGeometry*>(c.onBottom),
                         static_cast<KROGeometry*>(c.onFront)})
    g->AddRef();
  // The line is shared with a second edge curve; the pcurves are not.
  KROEdgeCurve* second = f->CreateEdgeCurve(c.line);
  EXPECT_EQ(c.line->GetUseCount(), 2);
  EXPECT_EQ(f->Remove(c.line, 1), 0);  // still used
  EXPECT_TRUE(c.line->IsValid());
  EXPECT_EQ(f->Remove(c.edge, 0), 1);
  EXPECT_FALSE(f->IsValidObject(c.onBottom));
  EXPECT_FALSE(f->IsValidObject(c.onFront));
  EXPECT_TRUE(f->IsValidObject(c.line));
  EXPECT_EQ(c.line->GetUseCount(), 1);
  EXPECT_EQ(f->Remove(second, 1), 1);
  EXPECT_FALSE(f->IsValidObject(c.line));
  EXPECT_FALSE(c.onBottom->IsValid());
  for (KROGeometry* g : {static_cast<KROGeometry*>(c.line), static_cast<KROGeometry*>(c.onBottom),
                         static_cast<KROGeometry*>(c.onFront)})
    g->Release();
}

TEST_F(PointsTest, RemovedEdgeCurveHeldByAPointRaisesInsteadOfDangling) {
  CubeEdge c(f);
  KROPointOnEdgeCurve* p = f->CreatePointOnEdgeCurve(c.edge, KROCrvParam(0.5), c.edge);
  c.edge->AddRef();
  EXPECT_EQ(f->Remove(c.edge, 0), 1);
  EXPECT_FALSE(c.edge->IsValid());
  EXPECT_EQ(c.edge->GetNbCurves(), 0);
  EXPECT_EQ(GeoInKey([&] { c.edge->EvalPoint(0.5); }), "GeoObInRemoved");
  EXPECT_EQ(GeoInKey([&] { p->GetMathPoint(); }), "GeoObInRemoved");
  c.edge->Release();
}

TEST_F(PointsTest, EdgeCurveOfAnEdgeCurveAndAPCurveIsATree) {
  CubeEdge c(f);
  // A third plane through the edge, x along its u: (x,0,0) -> (x, 0).
  KROPlane* diagonal = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  KROPLine* onDiagonal = f->CreatePLine(KROSurParam(1, 0), KROSurParam(0, 0), diagonal);
  KROEdgeCurve* tree = f->CreateEdgeCurveWithPCurve(c.edge, onDiagonal, -1, 0.001);
  EXPECT_TRUE(tree->IsATypeOf(KROTypeEdgeCurveMerged));
  EXPECT_EQ(tree->GetNbCurves(), 2);
  EXPECT_EQ(tree->GetOrientation(c.onBottom), -1);
  EXPECT_EQ(tree->GetOrientation(onDiagonal), -1);
  KROListPtr<KROCurve> all;
  tree->GetAllCurves(all);
  ASSERT_EQ(all.Size(), 5);
  EXPECT_EQ(all[1], c.edge);
  EXPECT_EQ(all[2], c.line);
  EXPECT_EQ(all[3], c.onBottom);
  EXPECT_EQ(all[4], c.onFront);
  EXPECT_EQ(all[5], onDiagonal);
  // From a pcurve deep in the tree to the new pcurve, through both levels.
  KROCrvParam t;
  tree->TransferParam(c.onBottom, KROCrvParam(0.25), onDiagonal, t, 1);
  EXPECT_NEAR(t.GetParam(), 0.25, 1e-12);  // x = 0.75 on both
  EXPECT_LT(Dist(onDiagonal->EvalPoint(t), KROMathPoint(0.75, 0, 0)), 1e-12);
  EXPECT_EQ(tree->GetPCurveOn(c.front), c.onFront);
  // A cycle is refused.
  EXPECT_EQ(GeoInKey([&] { c.edge->AddCurve(tree, 0.001, 1); }), "GeoObInCycle");
}

TEST_F(PointsTest, TwoCurvesWithLimitsCorrespondLinearly) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0));
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPLine* p = f->CreatePLine(KROSurParam(0, 0), KROSurParam(4, 0), plane);
  // The line over [1, 3] against the pcurve over [3, 1] read backwards.
  KROEdgeCurve* e = f->CreateEdgeCurveFromTwoCurves(a, KROCrvLimits(1.0, 3.0), p, KROCrvLimits(1.0, 3.0), -1);
  EXPECT_TRUE(e->IsATypeOf(KROTypeEdgeCurveTwoCurves));
  EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapLinear);
  EXPECT_TRUE(e->HoldsExactlyTwoCurves(KROTypePLine, KROTypeLine));
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_DOUBLE_EQ(l.GetLowValue(), 1.0);
  EXPECT_DOUBLE_EQ(l.GetHighValue(), 3.0);
  EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(1.5), p).GetParam(), 2.5, 1e-15);
  // The correspondence pairs opposite points: the gap is measured, not refused.
  EXPECT_NEAR(e->GetMaxGap(), 2.0, 1e-12);
  // A correspondence by pairs.
  const double pairs[] = {1.0, 1.0, 2.0, 2.0, 3.0, 3.0};
  KROEdgeCurve* g = f->CreateEdgeCurveFromTwoCurves(a, KROCrvLimits(1.0, 3.0), p, KROCrvLimits(1.0, 3.0), 1, 0.0, 3, pairs);
  EXPECT_EQ(g->GetMapKind(2), KROEdgeCurve::MapTabulated);
  EXPECT_NEAR(g->GetParamOnCurve(KROCrvParam(2.5), p).GetParam(), 2.5, 1e-12);
  EXPECT_LT(g->GetMaxGap(), 1e-12);
  const double badPairs[] = {1.0, 3.0, 3.0, 1.0};
  EXPECT_EQ(GeoInKey([&] { f->CreateEdgeCurveFromTwoCurves(a, KROCrvLimits(1.0, 3.0), p, KROCrvLimits(1.0, 3.0), 1, 0.0, 2, badPairs); }),
            "GeoObInNotMonotone");
}

TEST_F(PointsTest, CompositeEdgeCurveChainsItsPieces) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(1, 2, 0), KROMathPoint(1, 0, 0));  // run backwards
  KROCurve* curves[2] = {a, b};
  const int16_t orientations[2] = {1, -1};
  const KROCrvLimits limits[2] = {KROCrvLimits(0.0, 1.0), KROCrvLimits(0.0, 2.0)};
  KROEdgeCurve* e = f->CreateCompositeEdgeCurve(2, curves, orientations, limits);
  EXPECT_TRUE(e->IsATypeOf(KROTypeEdgeCurveComposite));
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_DOUBLE_EQ(l.GetLowValue(), 0.0);
  EXPECT_DOUBLE_EQ(l.GetHighValue(), 3.0);
  e->GetCurveRange(2, l);
  EXPECT_DOUBLE_EQ(l.GetLowValue(), 1.0);
  struct {
    double s;
    KROMathPoint p;
  } expect[] = {{0.0, {0, 0, 0}}, {0.5, {0.5, 0, 0}}, {1.0, {1, 0, 0}}, {1.5, {1, 0.5, 0}}, {3.0, {1, 2, 0}}};
  for (const auto& x : expect) EXPECT_LT(Dist(e->EvalPoint(x.s), x.p), 1e-15) << x.s;
  EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(1.5), b).GetParam(), 1.5, 1e-15);
  EXPECT_NEAR(e->GetParamFromCurve(b, KROCrvParam(0.5)).GetParam(), 2.5, 1e-15);
  EXPECT_EQ(e->IsClosed(), 0);
  KROMathBox box;
  e->GetBoundingBox(box);
  EXPECT_NEAR(box.GetMax(1), 2.0, 1e-9);
  EXPECT_EQ(GeoInKey([&] { e->AddCurve(a, 0.0, 1); }), "GeoObInComposite");
  // Pieces that do not meet.
  const int16_t forward[2] = {1, 1};
  EXPECT_EQ(GeoInKey([&] { f->CreateCompositeEdgeCurve(2, curves, forward, limits); }), "GeoObInChain");
}

TEST_F(PointsTest, MergedPCurvesAloneTakeTheFirstAsReference) {
  CubeEdge c(f);
  // The two pcurves of the edge without its line, with the platform's
  // numeric zero as tolerance (taken as the resolution).
  KROCurve* curves[2] = {c.onBottom, c.onFront};
  const int16_t orientations[2] = {1, -1};
  KROEdgeCurve* e = f->CreateMergedCurve(2, curves, orientations, KROEpsg);
  EXPECT_EQ(e->GetReferenceCurve(), c.onBottom);
  EXPECT_NEAR(e->GetTolerance(), Res(), 1e-15);
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_NEAR(l.GetLowValue(), 0.0, 1e-15);
  EXPECT_NEAR(l.GetHighValue(), 1.0, 1e-15);
  // x = 1 - s on the bottom, t = x + 0.5 on the front.
  for (double s : {0.0, 0.4, 1.0}) {
    EXPECT_NEAR(e->GetParamOnCurve(KROCrvParam(s), c.onFront).GetParam(), 1.5 - s, 1e-12);
    EXPECT_LT(Dist(e->EvalPoint(s), KROMathPoint(1 - s, 0, 0)), 1e-12);
  }
  EXPECT_EQ(e->GetPCurveOn(c.front), c.onFront);
}

// A member map known by construction is taken when it holds, and searched
// when it is wrong: either way the edge curve carries the circle's points
// onto the pline's (t = 3 pi r / 4 - s).
TEST_F(PointsTest, KnownMapsAreTakenWhenRightAndSearchedWhenWrong) {
  const double r = 2.0;
  const double t0 = r * 3 * KROPI / 4;
  // Exact maps (verified by their maker) are taken without evaluations but
  // still searched when they run the wrong way or are not finite.
  struct Case {
    const char* what;
    double scale, offset;
    bool exact;
  } cases[] = {{"right", -1.0, t0, false},          {"shifted", -1.0, t0 + 0.5, false},
               {"wrong sense", 1.0, -t0, false},     {"off the limits", -1.0, t0 + 10.0, false},
               {"not finite", std::nan(""), t0, false}, {"right, exact", -1.0, t0, true},
               {"exact, wrong sense", 1.0, -t0, true},
               {"exact, not finite", -1.0, std::nan(""), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -1.0, 3.0, 0.0, 2 * KROPI);
    KROCircle* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, KROPI / 4, 3 * KROPI / 4);
    KROPLine* pl = f->CreatePLine(KROSurParam(t0, 1.0), KROSurParam(r * KROPI / 4, 1.0), cyl);
    KROCurve* curves[2] = {circle, pl};
    const int16_t orientations[2] = {1, -1};
    kro_platform::KROKnownParamMap maps[2];
    maps[1].known = true;
    maps[1].scale = c.scale;
    maps[1].offset = c.offset;
    maps[1].exact = c.exact;
    KROEdgeCurve* e = kro_platform::KROCreateMergedCurveAlong(f, 2, curves, orientations, maps, 0.001);
    EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapAffine);
    EXPECT_LT(e->GetMaxGap(), 1e-9);
    for (double s : {r * KROPI / 4, r * KROPI / 2, t0}) {
      const KROCrvParam t = e->GetParamOnCurve(KROCrvParam(s), pl);
      EXPECT_NEAR(t.GetParam(), t0 - s, 1e-9);
    }
  }
  // A curve beside the first one beyond the tolerance is refused as before,
  // even under a map that would be right for its parameters.
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(0, 0.01, 0), KROMathPoint(1, 0.01, 0));
  KROCurve* curves[2] = {a, b};
  kro_platform::KROKnownParamMap maps[2];
  maps[1].known = true;
  const int before = f->GetNbObjects();
  EXPECT_EQ(GeoInKey([&] { kro_platform::KROCreateMergedCurveAlong(f, 2, curves, nullptr, maps, 0.001); }),
            "GeoObInGap");
  EXPECT_EQ(f->GetNbObjects(), before);
}

// The first curve under a map of its own: the circle r = 2 (angles pi/4 to
// 3pi/4) run at twice its length, t = 2 s + 1, with the cylinder's pline
// read from s. The edge curve runs on s: its range is the circle's limits
// mapped back, its points and derivatives the circle's at 2 s + 1 (the
// derivative doubled), the pline's points there too with no gap (the pair
// is a closed form). A map running backwards, or with another first
// orientation, is refused and makes nothing.
TEST_F(PointsTest, FirstCurveRunsUnderItsOwnMap) {
  const double r = 2.0, a = 2.0, b = 1.0;
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, -1.0, 3.0, 0.0, 2 * KROPI);
  KROCircle* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), r, KROPI / 4, 3 * KROPI / 4);
  const double t0 = r * KROPI / 4, t1 = r * 3 * KROPI / 4;
  KROPLine* pl = f->CreatePLine(KROSurParam(t0, 1.0), KROSurParam(t1, 1.0), cyl);
  KROCurve* curves[2] = {circle, pl};
  kro_platform::KROKnownParamMap maps[2];
  maps[0].known = true;
  maps[0].scale = a;
  maps[0].offset = b;
  // The pline's parameter (its length from t0) at s: 2 s + 1 - t0.
  maps[1].known = true;
  maps[1].scale = a;
  maps[1].offset = b - t0;
  KROEdgeCurve* e = kro_platform::KROCreateMergedCurveAlong(f, 2, curves, nullptr, maps, 0.001);
  KROCrvLimits l;
  e->GetLimits(l);
  EXPECT_NEAR(l.GetLowValue(), (t0 - b) / a, 1e-12);
  EXPECT_NEAR(l.GetHighValue(), (t1 - b) / a, 1e-12);
  EXPECT_LT(e->GetMaxGap(), 1e-9);
  for (double s : {(t0 - b) / a, 0.5 * ((t0 + t1) / 2 - b), (t1 - b) / a}) {
    KROMathPoint p, q;
    KROMathVector dp, dq;
    e->Evaluate(s, &p, &dp);
    circle->Evaluate(a * s + b, &q, &dq);
    EXPECT_NEAR(p.DistanceTo(q), 0.0, 1e-12);
    EXPECT_NEAR((dp - dq * a).Norm(), 0.0, 1e-12);
    const KROCrvParam t = e->GetParamOnCurve(KROCrvParam(s), pl);
    EXPECT_NEAR(t.GetParam(), a * s + b - t0, 1e-9);
  }
  const int before = f->GetNbObjects();
  maps[0].scale = -a;
  EXPECT_EQ(GeoInKey([&] { kro_platform::KROCreateMergedCurveAlong(f, 2, curves, nullptr, maps, 0.001); }),
            "GeoObInMap");
  maps[0].scale = a;
  const int16_t turned[2] = {-1, 1};
  EXPECT_EQ(GeoInKey([&] { kro_platform::KROCreateMergedCurveAlong(f, 2, curves, turned, maps, 0.001); }),
            "GeoObInMap");
  EXPECT_EQ(f->GetNbObjects(), before);
}

// A circle of radius 3 about z (angles 0.4 to 2.9) against circles, circles
// of planes' parameters and parallels of surfaces about z, each of which
// runs at the circle's own angle: the gap has a closed form (the offset of
// two coaxial circles, or nothing), the map stays affine and carries each
// parameter onto a point within the gap.
TEST_F(PointsTest, CirclesAgainstCoaxialCirclesHaveTheirClosedFormGaps) {
  const double R = 3.0, a0 = 0.4, a1 = 2.9;
  const KROMathAxis z;
  const KROMathVector x(1, 0, 0), y(0, 1, 0);
  KROCircle* circle = f->CreateCircle(z, R, a0, a1);
  // The sphere of radius 5 about (0, 0, -4) and the torus of radii 2 and 1
  // about the origin both hold the circle as a parallel.
  const double rho = 5.0, lat = std::asin(4.0 / 5.0);
  KROSphere* sphere = f->CreateSphere(KROMathAxis(KROMathPoint(0, 0, -4)), rho);
  KROTorus* torus = f->CreateTorus(z, 2.0, 0.0, KRO2PI, 1.0, -KROPI, KROPI);
  KROCylinder* cylinder = f->CreateCylinder(z, R, -1.0, 1.0, 0.0, KRO2PI);
  KROCylinder* wider = f->CreateCylinder(z, R + 0.001, -1.0, 1.0, 0.0, KRO2PI);
  KROSurface* draftedPlane = KROCreateDraftSurface(f, f->CreatePlane(KROMathPoint(0, 0, 0), x, y * -1.0), -1.0, -5.0,
                                                   5.0, y, 0.0, 1, 1);
  struct Case {
    const char* name;
    KROCurve* member;
    int16_t orientation;
    double gap;
  };
  const Case cases[] = {
      {"pcircle of a turned plane",
       f->CreatePCircle(R, KROSurParam(0, 0), a0 - KROPIBY2, a1 - KROPIBY2,
                        f->CreatePlane(KROMathPoint(0, 0, 0), y, x * -1.0)),
       1, 0.0},
      {"pcircle of a raised plane", f->CreatePCircle(R, KROSurParam(0, 0), a0, a1, f->CreatePlane(KROMathPoint(0, 0, 0.001), x, y)),
       1, 0.001},
      {"pcircle of the plane facing down",
       f->CreatePCircle(R, KROSurParam(0, 0), -a1, -a0, f->CreatePlane(KROMathPoint(0, 0, 0), x, y * -1.0)), -1,
       0.0},
      {"wider circle, raised", f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0.0015)), R + 0.002, a0, a1), 1, 0.0025},
      {"parallel of a cylinder", f->CreatePLine(KROSurParam(R * a0, 0.5), KROSurParam(R * a1, 0.5), cylinder), 1,
       0.5},
      {"parallel of a wider cylinder",
       f->CreatePLine(KROSurParam((R + 0.001) * a0, 0.0), KROSurParam((R + 0.001) * a1, 0.0), wider), 1, 0.001},
      {"parallel of a sphere", f->CreatePLine(KROSurParam(rho * a0, rho * lat), KROSurParam(rho * a1, rho * lat), sphere),
       1, 0.0},
      {"parallel of a torus, run backwards", f->CreatePLine(KROSurParam(2 * a1, 0), KROSurParam(2 * a0, 0), torus), -1,
       0.0},
      // Offsets keep their bases' parameters: a plane's offset is a plane,
      // a cylinder's or a torus's a surface about the same axis.
      {"pcircle of an offset plane",
       f->CreatePCircle(R, KROSurParam(0, 0), a0, a1,
                        f->CreateOffsetSurface(f->CreatePlane(KROMathPoint(0, 0, 0), x, y), 0.001)),
       1, 0.001},
      {"parallel of an offset cylinder",
       f->CreatePLine(KROSurParam((R - 0.5) * a0, 0.0), KROSurParam((R - 0.5) * a1, 0.0),
                      f->CreateOffsetSurface(f->CreateCylinder(z, R - 0.5, -1.0, 1.0, 0.0, KRO2PI), 0.5)),
       1, 0.0},
      {"parallel of an offset torus, run backwards",
       f->CreatePLine(KROSurParam(2 * a1, 0), KROSurParam(2 * a0, 0),
                      f->CreateOffsetSurface(f->CreateTorus(z, 2.0, 0.0, KRO2PI, 0.25, -KROPI, KROPI), 0.75)),
       -1, 0.0},
      {"parallel of an offset sphere",
       f->CreatePLine(KROSurParam((rho - 0.5) * a0, (rho - 0.5) * lat), KROSurParam((rho - 0.5) * a1, (rho - 0.5) * lat),
                      f->CreateOffsetSurface(f->CreateSphere(KROMathAxis(KROMathPoint(0, 0, -4)), rho - 0.5), 0.5)),
       1, 0.0},
      // The cone's normal leans 0.6 out and 0.8 down: its offset by 0.5
      // carries the radius 2.7 at the axis origin to 3 at the height -0.4.
      {"parallel of an offset cone",
       f->CreatePLine(KROSurParam(2.7 * a0, 0.0), KROSurParam(2.7 * a1, 0.0),
                      f->CreateOffsetSurface(f->CreateCone(z, 2.7, std::asin(0.6), 0.0, KRO2PI, -1.0, 1.0), 0.5)),
       1, 0.4},
      // A draft along a straight generator is its plane with the height
      // as v (here the plane's v reversed, the height along y): its circles
      // and those of its offsets are circles.
      {"pcircle of a drafted plane", f->CreatePCircle(R, KROSurParam(0, 0), a0, a1, draftedPlane), 1, 0.0},
      {"pcircle of an offset drafted plane",
       f->CreatePCircle(R, KROSurParam(0, 0), a0, a1, f->CreateOffsetSurface(draftedPlane, 0.001)), 1, 0.001},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROCurve* curves[2] = {circle, k.member};
    const int16_t orientations[2] = {1, k.orientation};
    KROEdgeCurve* e = f->CreateMergedCurve(2, curves, orientations, 0.6);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->GetMaxGap(), k.gap, 1e-12);
    EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapAffine);
    for (double a : {a0, 1.1, 2.0, a1}) {
      const double t = e->GetParamOnCurve(KROCrvParam(R * a), k.member).GetParam();
      EXPECT_NEAR(k.member->EvalPoint(t).DistanceTo(circle->EvalPoint(R * a)), k.gap, 1e-12) << a;
    }
    // Against an edge curve holding the circle, either way round: the same
    // closed form (the edge curve is its circle under its map).
    for (int16_t o : {1, -1}) {
      SCOPED_TRACE(o);
      KROCurve* held[2] = {f->CreateEdgeCurve(circle, o), k.member};
      const int16_t heldOrientations[2] = {1, static_cast<int16_t>(k.orientation * o)};
      KROEdgeCurve* h = f->CreateMergedCurve(2, held, heldOrientations, 0.6);
      ASSERT_NE(h, nullptr);
      EXPECT_NEAR(h->GetMaxGap(), k.gap, 1e-12);
      EXPECT_EQ(h->GetMapKind(2), KROEdgeCurve::MapAffine);
    }
  }
}

// A map given as a table of pairs lying on one line is that line: a parallel
// of a cylinder, and of a draft surface carried by a coaxial cylinder,
// added under such a table have the closed-form gap of their circles (the
// table kept as given); pairs that bend are measured as a table.
TEST_F(PointsTest, CollinearTablesHaveTheGapsOfTheirLines) {
  const double R = 3.0, a0 = 0.4, a1 = 2.9, height = 0.5;
  const KROMathAxis z;
  KROCylinder* cylinder = f->CreateCylinder(z, R, -1.0, 1.0, 0.0, KRO2PI);
  KROSurface* drafted = KROCreateDraftSurface(f, cylinder, 0.8, -0.8, 0.8, KROMathVector(0, 0, 1), 0.4, 1, 1);
  KROCircle* circle = f->CreateCircle(z, R, a0, a1);
  struct Case {
    const char* name;
    KROSurface* surface;
  };
  for (const Case& k : {Case{"parallel of a cylinder", cylinder}, Case{"parallel of a drafted cylinder", drafted}}) {
    SCOPED_TRACE(k.name);
    // The member's parameter at the circle's points, read from two of its
    // own points (its u runs affinely with the angle).
    KROPLine* member = f->CreatePLine(KROSurParam(0.0, height), KROSurParam(1.0, height), k.surface);
    KROSurLimits limits;
    k.surface->GetLimits(limits);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    limits.GetExtremities(u0, u1, v0, v1);
    member->SetLimits(KROCrvLimits(u0, u1));
    const double step = 0.1;
    const KROMathPoint p0 = member->EvalPoint(u0), p1 = member->EvalPoint(u0 + step);
    const double angle0 = std::atan2(p0.GetY(), p0.GetX());
    const double rate = std::atan2(p0.GetX() * p1.GetY() - p0.GetY() * p1.GetX(),
                                   p0.GetX() * p1.GetX() + p0.GetY() * p1.GetY()) / step;
    ASSERT_GT(rate, 0.0);
    const double gap = std::hypot(std::hypot(p0.GetX(), p0.GetY()) - R, p0.GetZ());
    for (const bool bend : {false, true}) {
      SCOPED_TRACE(bend);
      std::vector<double> pairs;
      for (int i = 0; i <= 8; ++i) {
        const double s = R * (a0 + (a1 - a0) * i / 8.0);
        pairs.push_back(s);
        const double turn = std::fmod(s / R - angle0 + 2.0 * KRO2PI, KRO2PI);
        pairs.push_back(u0 + turn / rate + (bend && i == 4 ? 0.1 : 0.0));
      }
      KROEdgeCurve* e = f->CreateEdgeCurve(circle);
      ASSERT_EQ(KROAddCurveWithMap(e, member, 1, 9, pairs.data(), 0.0), 1);
      EXPECT_EQ(e->GetMapKind(2), KROEdgeCurve::MapTabulated);
      if (!bend) {
        EXPECT_NEAR(e->GetMaxGap(), gap, 1e-12);
        continue;
      }
      // The bent pair moves the member's point there along its circle by
      // the angle 0.1 rate: the gap reaches the hypotenuse over that chord.
      const double chord = 2.0 * std::sqrt(R * std::hypot(p0.GetX(), p0.GetY())) * std::sin(0.05 * rate);
      EXPECT_GE(e->GetMaxGap(), std::hypot(gap, chord) - 1e-9);
    }
  }
}

// Curves whose circle forms are read through their surfaces (a meridian of
// an offset ring, a sim curve of it, a parallel of a ring, a circle of a
// plane's parameters), each on one of twin surfaces about a turned axis,
// merge with no gap. Once the second surface has moved in place by h along
// the axis of its curve's circle, every point of the curve has moved by h,
// and so has the gap of the two merged again: the forms read before the move
// do not stand.
TEST_F(PointsTest, CircleFormsFollowTheirSurfacesMovedInPlace) {
  const KROMathVector third = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const KROMathVector first = KROMathVector(3, 0, -1) * (1.0 / std::sqrt(10.0));
  const KROMathAxis axis(KROMathPoint(1, -2, 0.5), first, third ^ first, third);
  const double R = 10.0, r = 2.0, offset = 1.0, h = 0.004, u = R * 0.7;
  const auto ring = [&] { return f->CreateOffsetSurface(f->CreateTorus(axis, R, 0.0, KRO2PI, r, -KROPI, KROPI), offset); };
  const auto meridian = [&](KROSurface* s) -> KROCurve* {
    return f->CreatePLine(KROSurParam(u, r * -2.5), KROSurParam(u, r * 2.0), s);
  };
  // A meridian's circle turns about the ring's tangent along u there.
  const auto acrossMeridian = [&](KROSurface* s) {
    KROMathPoint p;
    KROMathVector su, sv;
    s->Evaluate(u, 0.0, &p, &su, &sv);
    return su * (1.0 / su.Norm());
  };
  const auto alongAxis = [&](KROSurface*) { return third; };
  struct Case {
    const char* name;
    std::function<KROSurface*()> surface;
    std::function<KROCurve*(KROSurface*)> curve;
    std::function<KROMathVector(KROSurface*)> along;
  };
  const Case cases[] = {
      {"meridian of an offset ring", ring, meridian, acrossMeridian},
      {"sim curve of a meridian of an offset ring", ring,
       [&](KROSurface* s) -> KROCurve* { return KROCreateSimCurve(f, static_cast<KROPCurve*>(meridian(s))); },
       acrossMeridian},
      {"parallel of a ring", [&] { return f->CreateTorus(axis, R, 0.0, KRO2PI, r, -KROPI, KROPI); },
       [&](KROSurface* s) -> KROCurve* {
         return f->CreatePLine(KROSurParam(R * 0.4, r * 0.5), KROSurParam(R * 2.9, r * 0.5), s);
       },
       alongAxis},
      {"circle of a plane", [&] { return f->CreatePlane(axis.GetOrigin(), first, third ^ first); },
       [&](KROSurface* s) -> KROCurve* { return f->CreatePCircle(3.0, KROSurParam(0.5, -1.0), 0.4, 2.9, s); },
       alongAxis},
  };
  const int16_t orientations[2] = {1, 1};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROSurface* moved = k.surface();
    KROCurve* curves[2] = {k.curve(k.surface()), k.curve(moved)};
    KROEdgeCurve* before = nullptr;
    ASSERT_EQ(GeoInKey([&] { before = f->CreateMergedCurve(2, curves, orientations, 0.6); }), "");
    EXPECT_LT(before->GetMaxGap(), 1e-12);
    KROCrvLimits l;
    curves[1]->GetLimits(l);
    const double mid = 0.5 * (l.GetLowValue() + l.GetHighValue());
    const KROMathPoint at = curves[1]->EvalPoint(mid);
    KROTransfoManager mover(KROMathTransformation::Translation(k.along(moved) * h), nullptr, 2);
    mover.Add(moved);
    mover.Run();
    ASSERT_EQ(mover.IsInPlace(), 1);
    EXPECT_NEAR(Dist(curves[1]->EvalPoint(mid), at), h, 1e-12);
    KROEdgeCurve* after = nullptr;
    ASSERT_EQ(GeoInKey([&] { after = f->CreateMergedCurve(2, curves, orientations, 0.6); }), "");
    EXPECT_NEAR(after->GetMaxGap(), h, 1e-9);
    EXPECT_EQ(after->GetMapKind(2), KROEdgeCurve::MapAffine);
  }
}

// Equal circles in one plane, the second moved within that plane by h: a
// meridian of a ring (offset or not) moved along the ring's axis, a meridian
// of a sphere moved towards its equator point, a parallel of a cylinder moved
// across the axis, all in a turned frame. The curves still correspond point
// by point: the points of one angle are h apart, and the nearest points are
// |sqrt(rho^2 + h^2 - 2 rho h cos(alpha)) - rho| apart, alpha the angle from
// the move, so h where the range holds the direction of the move or its
// opposite (as every range here does). Either way the gap is h.
TEST_F(PointsTest, EqualCirclesMovedInTheirPlaneMergeWithTheMoveAsGap) {
  const KROMathVector third = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const KROMathVector first = KROMathVector(3, 0, -1) * (1.0 / std::sqrt(10.0));
  const KROMathVector second = third ^ first;
  const KROMathAxis axis(KROMathPoint(1, -2, 0.5), first, second, third);
  const double R = 10.0, r = 2.0, rho = 4.0, angle = 0.7, h = 0.004;
  const KROMathVector towards = first * std::cos(angle) + second * std::sin(angle);
  const auto torus = [&] { return f->CreateTorus(axis, R, 0.0, KRO2PI, r, -KROPI, KROPI); };
  const auto meridian = [&](KROSurface* s) -> KROCurve* {
    return f->CreatePLine(KROSurParam(R * angle, r * -2.5), KROSurParam(R * angle, r * 2.0), s);
  };
  struct Case {
    const char* name;
    std::function<KROSurface*()> surface;
    std::function<KROCurve*(KROSurface*)> curve;
    KROMathVector along;
    int16_t orientation;
  };
  const Case cases[] = {
      {"meridian of an offset ring", [&] { return f->CreateOffsetSurface(torus(), 1.0); }, meridian, third, 1},
      {"meridian of a ring", torus, meridian, third * -1.0, 1},
      {"meridian of a ring, run backwards", torus,
       [&](KROSurface* s) -> KROCurve* {
         return f->CreatePLine(KROSurParam(R * angle, r * 2.0), KROSurParam(R * angle, r * -2.5), s);
       },
       third, -1},
      {"meridian of a sphere", [&] { return f->CreateSphere(axis, rho); },
       [&](KROSurface* s) -> KROCurve* {
         return f->CreatePLine(KROSurParam(rho * angle, rho * -1.2), KROSurParam(rho * angle, rho * 1.4), s);
       },
       towards, 1},
      {"parallel of a cylinder", [&] { return f->CreateCylinder(axis, rho, -1.0, 1.0, 0.0, KRO2PI); },
       [&](KROSurface* s) -> KROCurve* {
         return f->CreatePLine(KROSurParam(rho * 0.4, 0.5), KROSurParam(rho * 2.9, 0.5), s);
       },
       first * std::cos(1.0) + second * std::sin(1.0), 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROSurface* moved = k.surface();
    // The reference runs forward: the meridian of the first surface.
    KROCurve* curves[2] = {k.orientation > 0 ? k.curve(k.surface()) : meridian(k.surface()), k.curve(moved)};
    const int16_t orientations[2] = {1, k.orientation};
    KROTransfoManager mover(KROMathTransformation::Translation(k.along * h), nullptr, 2);
    mover.Add(moved);
    mover.Run();
    ASSERT_EQ(mover.IsInPlace(), 1);
    KROEdgeCurve* e = nullptr;
    EXPECT_EQ(GeoInKey([&] { e = f->CreateMergedCurve(2, curves, orientations, 0.6); }), "");
    if (!e) continue;
    EXPECT_NEAR(e->GetMaxGap(), h, 1e-9);
    // The map carries each reference point to a point of the member no
    // further than h.
    KROCrvLimits l;
    e->GetLimits(l);
    for (double share : {0.0, 0.3, 0.5, 0.8, 1.0}) {
      const double s = l.GetLowValue() + share * (l.GetHighValue() - l.GetLowValue());
      const double t = e->GetParamOnCurve(KROCrvParam(s), curves[1]).GetParam();
      EXPECT_LE(Dist(curves[1]->EvalPoint(t), e->EvalPoint(s)), h + 1e-9) << share;
    }
  }
}
