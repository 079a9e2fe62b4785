// Copies and moves of points, macro points and edge curves through the
// transformation and clone managers.
#include "KROMathTransformation.h"
#include "KROTransfoManager.h"
#include "PointsFixture.h"

namespace {

// An edge along the x axis: the line t = x and a PLine on the plane z = 0
// (u = x, v = y) with the same parameter, merged; a point at x = 0.3 given
// on the PLine; the vertex's macro point gathering it, a point on the plane
// and a Cartesian point there. A second edge curve merges the line with a
// parallel line 0.0004 away (its gap).
struct Scene {
  KROLine* line = nullptr;
  KROPlane* plane = nullptr;
  KROPLine* pline = nullptr;
  KROEdgeCurve* edge = nullptr;
  KROPointOnEdgeCurve* onEdge = nullptr;
  KROPointOnSurface* onPlane = nullptr;
  KROCartesianPoint* cartesian = nullptr;
  KROMacroPoint* vertex = nullptr;
  KROEdgeCurve* offsetEdge = nullptr;

  explicit Scene(KROGeoFactory* f) {
    line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
    plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    pline = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane);
    KROCurve* curves[2] = {line, pline};
    edge = f->CreateMergedCurve(2, curves, nullptr, 0.001);
    KROCurve* on[1] = {pline};
    const KROCrvParam at[1] = {KROCrvParam(0.3)};
    onEdge = f->CreatePointOnEdgeCurve(edge, 1, on, at);
    onPlane = f->CreatePointOnSurface(plane, KROSurParam(0.3, 0.0));
    cartesian = f->CreateCartesianPoint(KROMathPoint(0.3, 0, 0));
    vertex = f->CreateMacroPoint(onEdge, onPlane);
    vertex->AddPoint(cartesian);
    KROLine* parallel = f->CreateLine(KROMathPoint(0, 0.0004, 0), KROMathPoint(1, 0.0004, 0));
    KROCurve* pair[2] = {line, parallel};
    offsetEdge = f->CreateMergedCurve(2, pair, nullptr, 0.001);
  }
};

const double kSamples[] = {0.0, 0.25, 0.6, 1.0};

// A rigid motion followed by a scaling of ratio 2.
KROMathTransformation Similitude() {
  return KROMathTransformation::Scaling(KROMathPoint(0.5, -1.0, 2.0), 2.0) *
         KROMathTransformation::Translation(KROMathVector(1.0, 2.0, -3.0)) *
         KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(1, 2, 2), 0.9);
}

}  // namespace

TEST_F(PointsTest, CopiesIntoAnotherFactoryCarryEdgeCurvesAndPointsAlong) {
  Scene s(f);
  const KROMathTransformation t = Similitude();
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    KROTransfoManager tm(t, other, 2);
    tm.Add(s.vertex);
    tm.Add(s.offsetEdge);
    EXPECT_FALSE(tm.IsInPlace());
    tm.Run();

    // The macro point: copies of its members, each where T puts the source.
    auto* vertex = dynamic_cast<KROMacroPoint*>(tm.GetImage(s.vertex));
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetFactory(), other);
    ASSERT_EQ(vertex->GetNbPoints(), 3);
    for (int i = 1; i <= 3; ++i) {
      KROPoint* source = s.vertex->GetPoint(i);
      KROPoint* copy = vertex->GetPoint(i);
      EXPECT_EQ(tm.GetImage(source), copy);
      EXPECT_STREQ(copy->IsA(), source->IsA());
      EXPECT_EQ(copy->GetFactory(), other);
      EXPECT_LT(Dist(copy->GetMathPoint(), t * source->GetMathPoint()), 1e-12) << i;
    }

    // The point on the edge curve is on the edge curve's image, at the same
    // parameters, on the edge curve and on the image of the PLine.
    auto* edge = dynamic_cast<KROEdgeCurve*>(tm.GetImage(s.edge));
    auto* pline = dynamic_cast<KROPLine*>(tm.GetImage(s.pline));
    auto* onEdge = dynamic_cast<KROPointOnEdgeCurve*>(vertex->GetPoint(1));
    ASSERT_TRUE(edge && pline && onEdge);
    EXPECT_EQ(onEdge->GetEdgeCurve(), edge);
    KROCrvParam p;
    ASSERT_TRUE(onEdge->GetParamOnCurve(pline, p));
    EXPECT_NEAR(p.GetParam(), 0.3, 1e-14);
    EXPECT_NEAR(onEdge->GetCrvParam().GetParam(), 0.3, 1e-14);
    auto* onPlane = dynamic_cast<KROPointOnSurface*>(vertex->GetPoint(2));
    ASSERT_NE(onPlane, nullptr);
    EXPECT_EQ(onPlane->GetSurface(), tm.GetImage(s.plane));
    EXPECT_EQ(onPlane->GetSurParam().GetU(), 0.3);

    // The edge curve's copy: the same kind, the images of its curves with
    // the same orientations and maps, every point moved by T.
    EXPECT_EQ(edge->GetTypeCode(), s.edge->GetTypeCode());
    ASSERT_EQ(edge->GetNbCurves(), 2);
    EXPECT_EQ(edge->GetCurve(1), tm.GetImage(s.line));
    EXPECT_EQ(edge->GetCurve(2), pline);
    EXPECT_EQ(pline->GetSurface(), tm.GetImage(s.plane));
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(edge->GetCurveOrientation(i), s.edge->GetCurveOrientation(i));
      EXPECT_EQ(edge->GetMapKind(i), s.edge->GetMapKind(i));
    }
    for (double x : kSamples) {
      EXPECT_LT(Dist(edge->EvalPoint(KROCrvParam(x)), t * s.edge->EvalPoint(KROCrvParam(x))), 1e-12) << x;
      EXPECT_NEAR(edge->GetParamOnCurve(KROCrvParam(x), pline).GetParam(),
                  s.edge->GetParamOnCurve(KROCrvParam(x), s.pline).GetParam(), 1e-12);
    }
    // Lengths scale with the similitude: the gap of the parallel pair, and
    // the tolerance.
    auto* offsetEdge = dynamic_cast<KROEdgeCurve*>(tm.GetImage(s.offsetEdge));
    ASSERT_NE(offsetEdge, nullptr);
    EXPECT_EQ(offsetEdge->GetCurve(1), edge->GetCurve(1));  // the line is copied once
    EXPECT_NEAR(s.offsetEdge->GetMaxGap(), 0.0004, 1e-12);
    EXPECT_NEAR(offsetEdge->GetMaxGap(), 0.0008, 1e-11);
    EXPECT_NEAR(offsetEdge->GetTolerance(), 0.002, 1e-12);
  }
  PLXCloseRootContainer(other);
}

TEST_F(PointsTest, ASimilitudeInPlaceMovesTheSupportsAndThePointsFollow) {
  Scene s(f);
  const KROMathTransformation t = Similitude();
  std::vector<KROPoint*> points = {s.onEdge, s.onPlane, s.cartesian, s.vertex};
  std::vector<KROMathPoint> before;
  for (KROPoint* p : points) before.push_back(p->GetMathPoint());
  const int count = f->GetNbObjects();

  // The macro point brings its members and their supports; the plane of the
  // PLine is moved with it (nothing is followed through a pcurve).
  KROTransfoManager tm(t, nullptr, 2);
  tm.Add(s.vertex);
  tm.Add(s.plane);
  tm.Add(s.offsetEdge);
  EXPECT_TRUE(tm.IsInPlace());
  tm.Run();
  EXPECT_EQ(f->GetNbObjects(), count);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(tm.GetImage(points[i]), points[i]);
    EXPECT_LT(Dist(points[i]->GetMathPoint(), t * before[i]), 1e-12) << i;
  }
  // Parameters never change; the edge curve's curves still agree.
  EXPECT_EQ(s.onEdge->GetCrvParam().GetParam(), 0.3);
  EXPECT_EQ(s.onPlane->GetSurParam().GetU(), 0.3);
  for (double x : kSamples) {
    const KROCrvParam onPLine = s.edge->GetParamOnCurve(KROCrvParam(x), s.pline);
    EXPECT_LT(Dist(s.pline->EvalPoint(onPLine), s.edge->EvalPoint(KROCrvParam(x))), 1e-12);
  }
  EXPECT_LT(s.edge->GetMaxGap(), 1e-12);
  EXPECT_NEAR(s.offsetEdge->GetMaxGap(), 0.0008, 1e-11);
}

TEST_F(PointsTest, TheCloneManagerSharesSupportsInItsFactoryUnlessDeep) {
  Scene s(f);
  {
    // A macro point's copy holds copies of its members, on the same supports.
    KROCloneManager cm(f);
    const int count = f->GetNbObjects();
    auto* vertex = dynamic_cast<KROMacroPoint*>(cm.Clone(s.vertex));
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(f->GetNbObjects(), count + 4);
    ASSERT_EQ(vertex->GetNbPoints(), 3);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NE(vertex->GetPoint(i), s.vertex->GetPoint(i));
      EXPECT_LT(Dist(vertex->GetPoint(i)->GetMathPoint(), KROMathPoint(0.3, 0, 0)), 1e-14);
    }
    auto* onEdge = static_cast<KROPointOnEdgeCurve*>(vertex->GetPoint(1));
    EXPECT_EQ(onEdge->GetEdgeCurve(), s.edge);
    EXPECT_EQ(static_cast<KROPointOnSurface*>(vertex->GetPoint(2))->GetSurface(), s.plane);
    // An edge curve's copy shares its curves; a point copied after it
    // follows it.
    auto* edge = dynamic_cast<KROEdgeCurve*>(cm.Clone(s.edge));
    ASSERT_NE(edge, nullptr);
    EXPECT_NE(edge, s.edge);
    EXPECT_EQ(edge->GetCurve(1), s.line);
    EXPECT_EQ(edge->GetCurve(2), s.pline);
    EXPECT_EQ(s.pline->GetUseCount(), 2);  // the two edge curves
    EXPECT_EQ(s.line->GetUseCount(), 3);   // and the edge curve of the parallel lines
  }
  {
    KROCloneManager cm(f);
    auto* edge = static_cast<KROEdgeCurve*>(cm.Clone(s.edge));
    auto* onEdge = static_cast<KROPointOnEdgeCurve*>(cm.Clone(s.onEdge));
    EXPECT_EQ(onEdge->GetEdgeCurve(), edge);
    KROCrvParam p;
    ASSERT_TRUE(onEdge->GetParamOnCurve(s.pline, p));
    EXPECT_NEAR(p.GetParam(), 0.3, 1e-14);
  }
  {
    // Deep: the point's edge curve, its curves and the PLine's plane too.
    KROCloneManager cm(f);
    cm.SetDeepCopy(1);
    EXPECT_EQ(cm.IsDeepCopy(), 1);
    auto* onEdge = static_cast<KROPointOnEdgeCurve*>(cm.Clone(s.onEdge));
    KROEdgeCurve* edge = onEdge->GetEdgeCurve();
    EXPECT_EQ(edge, cm.ReadImage(s.edge));
    EXPECT_NE(edge, s.edge);
    EXPECT_NE(edge->GetCurve(1), s.line);
    auto* pline = static_cast<KROPLine*>(edge->GetCurve(2));
    EXPECT_NE(pline, s.pline);
    EXPECT_NE(pline->GetSurface(), s.plane);
    EXPECT_EQ(pline->GetSurface(), cm.ReadImage(s.plane));
    EXPECT_LT(Dist(onEdge->GetMathPoint(), KROMathPoint(0.3, 0, 0)), 1e-14);
  }
}

TEST_F(PointsTest, ACopyWithACurveReplacedMapsTheNewCurve) {
  Scene s(f);
  // x(t) = 1.6 t - 0.6 t^2 on the plane: the same segment, another speed.
  const KROKnotVector knots(2, 0, {0.0, 1.0}, {3, 3});
  KROPNurbs* q = f->CreatePNurbs(s.plane, knots, {KROMathPoint2D(0, 0), KROMathPoint2D(0.8, 0), KROMathPoint2D(1, 0)});
  auto exact = [](double x) { return (1.6 - std::sqrt(2.56 - 2.4 * x)) / 1.2; };
  KROPLine* reversed = f->CreatePLine(KROSurParam(1, 0), KROSurParam(0, 0), s.plane);
  {
    KROCloneManager cm(f);
    cm.Add(s.pline, q);
    auto* edge = static_cast<KROEdgeCurve*>(cm.Clone(s.edge));
    ASSERT_EQ(edge->GetNbCurves(), 2);
    EXPECT_EQ(edge->GetCurve(1), s.line);
    EXPECT_EQ(edge->GetCurve(2), q);
    EXPECT_EQ(edge->GetCurveOrientation(2), 1);
    EXPECT_EQ(edge->GetMapKind(2), KROEdgeCurve::MapTabulated);
    for (double x : {0.05, 0.3, 0.71, 0.99})
      EXPECT_NEAR(edge->GetParamOnCurve(KROCrvParam(x), q).GetParam(), exact(x), 1e-9) << x;
    // The point given on the replaced PLine knows its parameter on q.
    auto* onEdge = static_cast<KROPointOnEdgeCurve*>(cm.Clone(s.onEdge));
    EXPECT_EQ(onEdge->GetEdgeCurve(), edge);
    KROCrvParam p;
    ASSERT_TRUE(onEdge->GetParamOnCurve(q, p));
    EXPECT_NEAR(p.GetParam(), exact(0.3), 1e-9);
  }
  {
    // A replacing curve running the other way gets the opposite orientation.
    KROCloneManager cm(f);
    cm.Add(s.pline, reversed);
    auto* edge = static_cast<KROEdgeCurve*>(cm.Clone(s.edge));
    EXPECT_EQ(edge->GetCurveOrientation(2), -1);
    EXPECT_EQ(edge->GetOrientation(reversed), -1);
    for (double x : kSamples) EXPECT_NEAR(edge->GetParamOnCurve(KROCrvParam(x), reversed).GetParam(), 1.0 - x, 1e-12);
  }
  {
    // One that does not run along the edge curve is refused; nothing is made.
    KROPLine* away = f->CreatePLine(KROSurParam(0, 0.5), KROSurParam(1, 0.5), s.plane);
    KROCloneManager cm(f);
    cm.Add(s.pline, away);
    const int count = f->GetNbObjects();
    EXPECT_EQ(GeoInKey([&] { cm.Clone(s.edge); }), "GeoObInGap");
    EXPECT_EQ(f->GetNbObjects(), count);
    EXPECT_EQ(cm.ReadImage(s.edge), nullptr);
  }
  {
    // A deep copy refused part way: the images of what it had already made
    // (the line, copied before the PLine's replacement failed) are forgotten
    // with their copies, and the manager copies them again afterwards.
    KROPLine* away = f->CreatePLine(KROSurParam(0, 0.5), KROSurParam(1, 0.5), s.plane);
    KROCloneManager cm(f);
    cm.SetDeepCopy(1);
    cm.Add(s.pline, away);
    const int count = f->GetNbObjects();
    EXPECT_EQ(GeoInKey([&] { cm.Clone(s.edge); }), "GeoObInGap");
    EXPECT_EQ(f->GetNbObjects(), count);
    for (KROGeometry* g : std::initializer_list<KROGeometry*>{s.edge, s.line, s.plane})
      EXPECT_EQ(cm.ReadImage(g), nullptr) << g->IsA();
    EXPECT_EQ(cm.ReadImage(s.pline), away);  // the caller's image stays
    KROGeometry* line = cm.Clone(s.line);
    EXPECT_NE(line, s.line);
    EXPECT_TRUE(f->IsValidObject(line));
    EXPECT_EQ(cm.ReadImage(s.line), line);
    EXPECT_EQ(f->GetNbObjects(), count + 1);
  }
  {
    // A support replaced by an object of another kind.
    KROCloneManager cm(f);
    cm.Add(s.plane, s.line);
    const int count = f->GetNbObjects();
    EXPECT_EQ(GeoInKey([&] { cm.Clone(s.onPlane); }), "GeoObInImage");
    EXPECT_EQ(f->GetNbObjects(), count);
  }
}
