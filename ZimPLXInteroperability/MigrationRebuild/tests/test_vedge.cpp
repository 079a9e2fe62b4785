// V-edges on a turned plane and a cylinder about an oblique axis: chains on
// two faces, the third v-edge at a shared end, vertices collapsing a short
// v-edge, the seam of the cylinder, sides and borders of the plane, the
// newer edge made of a v-edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLine.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSurfUtility.h"
#include "KROM2PyxVEdge.h"
#include "KROM2PyxVertex.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTorus.h"
#include "KROVertex.h"

namespace {

constexpr double kResolution = 0.001;
constexpr double kPi = 3.14159265358979323846;

unsigned RaisedNumber(const std::function<void()>& call) {
  unsigned raised = 0;
  KRO_TRY { call(); }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  return raised;
}

// A face using edges with given sides in one loop.
struct TestFace {
  TestFace(KROM2PyxEngine* engine) : face(engine, nullptr, 0), loop(engine, &face, nullptr, 0) {
    face.AddLoop(&loop);
  }
  KROM2PyxFace face;
  KROM2PyxLoop loop;
};

class M2PyxVEdge : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
    const KROMathDirection first(KROMathVector(1, 1, 0)), second(KROMathVector(-1, 1, 1));
    plane = factory->CreatePlane(KROMathPoint(3, -2, 7), first, second);
    plane->SetLimits(KROSurLimits(0, 10, 0, 4, plane));
    const KROMathDirection z(KROMathVector(1, 2, 2)), x(KROMathVector(2, -1, 0));
    axis = KROMathAxis(KROMathPoint(1, 1, 1), x, KROMathDirection(z ^ x), z);
    cylinder = factory->CreateCylinder(axis, 5, 0, 10, 0, 2 * kPi);
  }
  void TearDown() override {
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // A v-edge on a p-line of the surface.
  KROM2PyxVEdge* OnPLine(KROSurface* surface, KROSurParam a, KROSurParam b, int orientation,
                         KROM2PyxEdge* father) {
    KROPLine* line = factory->CreatePLine(a, b, surface);
    return new KROM2PyxVEdge(engine.get(), factory->CreateEdgeCurve(line, 1), orientation, father);
  }
  KROM2PyxVEdge* OnPlane(double x0, double y0, double x1, double y1, KROM2PyxEdge* father = nullptr,
                         int orientation = 1) {
    return OnPLine(plane, KROSurParam(x0, y0), KROSurParam(x1, y1), orientation, father);
  }
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
  KROPlane* plane = nullptr;
  KROCylinder* cylinder = nullptr;
  KROMathAxis axis;
};

TEST_F(M2PyxVEdge, ChainsPerFaceAndTheirConflicts) {
  KROM2PyxEdge father(engine.get(), nullptr, 0);
  TestFace a(engine.get()), b(engine.get());
  a.loop.AddEdge(&father, 1);
  b.loop.AddEdge(&father, -1);
  KROM2PyxVEdge* v = OnPlane(1, 1, 5, 1, &father);
  KROM2PyxVEdge* p = OnPlane(1, 3, 1, 1);
  KROM2PyxVEdge* n = OnPlane(5, 1, 5, 3);
  v->SetPrev(p, &a.face);
  v->SetNext(n, &a.face);
  // The same neighbour again changes nothing; another one is refused.
  v->SetNext(n, &a.face);
  EXPECT_EQ(v->GetNbFaces(), 1);
  EXPECT_EQ(RaisedNumber([&] { v->SetNext(p, &a.face); }), 0x20001u);
  EXPECT_EQ(v->Next(&a.face), n);
  // A second face gets its own link.
  v->SetNext(p, &b.face);
  EXPECT_EQ(v->GetNbFaces(), 2);
  EXPECT_EQ(v->GetFace(1), &b.face);
  EXPECT_EQ(v->GetFace(2), nullptr);
  EXPECT_EQ(v->Prev(&b.face), nullptr);
  // Oriented neighbours follow each face's sense of the father edge.
  EXPECT_EQ(v->GetVEdgeOrientation(&a.face), 1);
  EXPECT_EQ(v->GetVEdgeOrientation(&b.face), -1);
  EXPECT_EQ(v->OrientedNext(&a.face), n);
  EXPECT_EQ(v->OrientedPrev(&b.face), p);
  EXPECT_TRUE(v->IsNextTo(n));
  EXPECT_FALSE(v->IsNextTo(v));
  v->ReplaceLink(n, p, &a.face);
  EXPECT_EQ(v->Next(&a.face), p);
  v->Unlink(&a.face);
  EXPECT_FALSE(v->IsOnFace(&a.face));
  EXPECT_EQ(v->GetFace(0), &b.face);
  for (KROM2PyxVEdge* e : {v, p, n}) e->Delete();
}

TEST_F(M2PyxVEdge, ThirdVEdgeAtASharedEndThroughTheOtherFace) {
  // v on faces A (+1) and B (-1); its neighbours' edges run on B either way.
  for (int side : {1, -1}) {
    KROM2PyxEdge e(engine.get(), nullptr, 0), ea(engine.get(), nullptr, 0), eb(engine.get(), nullptr, 0);
    TestFace a(engine.get()), b(engine.get());
    a.loop.AddEdge(&e, 1);
    a.loop.AddEdge(&ea, 1);
    b.loop.AddEdge(&e, -1);
    b.loop.AddEdge(&eb, static_cast<short>(side));
    KROM2PyxVEdge* v = OnPlane(1, 1, 5, 1, &e);
    KROM2PyxVEdge* pa = OnPlane(1, 3, 1, 1, &ea);
    KROM2PyxVEdge* na = OnPlane(5, 1, 5, 3, &ea);
    KROM2PyxVEdge* pb = OnPlane(1, 1, 0, 0, &eb);
    KROM2PyxVEdge* nb = OnPlane(5, 1, 6, 0, &eb);
    int code = -1;
    EXPECT_EQ(v->GetOtherNextMatching(pa, code), nullptr);
    EXPECT_EQ(code, 10);
    v->SetPrev(pa, &a.face);
    v->SetNext(na, &a.face);
    v->SetPrev(pb, &b.face);
    v->SetNext(nb, &b.face);
    // Same sense on B (-1 and -1): the code flips.
    const bool same = side == -1;
    EXPECT_EQ(v->GetOtherNextMatching(pa, code), pb);
    EXPECT_EQ(code, same ? 1 : 0);
    EXPECT_EQ(v->GetOtherNextMatching(na, code), nb);
    EXPECT_EQ(code, same ? 0 : 1);
    EXPECT_EQ(v->GetOtherNextMatching(v, code), nullptr);
    for (KROM2PyxVEdge* x : {v, pa, na, pb, nb}) x->Delete();
  }
}

TEST_F(M2PyxVEdge, OneVertexAtBothEnds) {
  KROM2PyxEdge father(engine.get(), nullptr, 0);
  TestFace a(engine.get());
  a.loop.AddEdge(&father, 1);
  // A short straight v-edge between two others: suppressed, its
  // neighbours joined.
  KROM2PyxVEdge* p = OnPlane(1, 1, 4, 1);
  KROM2PyxVEdge* s = OnPlane(4, 1, 4.0005, 1, &father);
  KROM2PyxVEdge* n = OnPlane(4.0005, 1, 8, 1);
  s->SetPrev(p, &a.face);
  s->SetNext(n, &a.face);
  p->SetNext(s, &a.face);
  n->SetPrev(s, &a.face);
  KROM2PyxVertex input(engine.get(), nullptr, 0);
  KROVertex* vertex = input.GetVertex();
  int suppressed = -1;
  EXPECT_EQ(s->SetVertex(vertex, 10, suppressed), 0);
  EXPECT_EQ(s->SetVertex(vertex, 0, suppressed), 1);
  EXPECT_EQ(suppressed, 0);
  EXPECT_EQ(s->SetVertex(vertex, *s->GetEndPoint(), suppressed), 1);
  EXPECT_EQ(suppressed, 1);
  EXPECT_EQ(p->Next(&a.face), n);
  EXPECT_EQ(n->Prev(&a.face), p);

  // A whole circle is a closed edge: one vertex at both ends, the face kept.
  const KROMathDirection z(KROMathVector(0, 1, 1)), x(KROMathVector(1, 0, 0));
  const KROMathAxis frame(KROMathPoint(2, 2, 2), x, KROMathDirection(z ^ x), z);
  KROCircle* circle = factory->CreateCircle(frame, 3, 0, 2 * kPi);
  KROM2PyxVEdge* c = new KROM2PyxVEdge(engine.get(), factory->CreateEdgeCurve(circle, 1), 1, &father);
  c->SetPrev(n, &a.face);
  EXPECT_FALSE(c->IsSmall());
  EXPECT_TRUE(c->IsClosed());
  EXPECT_EQ(c->SetVertex(vertex, 0, suppressed), 1);
  KROVertex* other = nullptr;
  int checked = -1;
  // Replacing a vertex no end holds changes nothing.
  EXPECT_EQ(c->SetVertex(other, vertex, checked, suppressed), 1);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(suppressed, 0);
  EXPECT_EQ(a.face.IsStillOK(), 1);
  // Three quarters of it cannot collapse: its ends 3 sqrt(2) apart given
  // one vertex disable the face.
  KROCircle* half = factory->CreateCircle(frame, 3, 0, 1.5 * kPi);
  KROM2PyxVEdge* h = new KROM2PyxVEdge(engine.get(), factory->CreateEdgeCurve(half, 1), 1, &father);
  h->SetPrev(c, &a.face);
  EXPECT_FALSE(h->IsSmall());
  EXPECT_FALSE(h->IsClosed());
  EXPECT_EQ(h->SetVertex(vertex, 0, suppressed), 1);
  EXPECT_EQ(h->SetVertex(other, vertex, checked, suppressed), 1);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(a.face.IsStillOK(), 0);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ((*failed)[1], &a.face);
  for (KROM2PyxVEdge* e : {p, s, n, c, h}) e->Delete();
}

TEST_F(M2PyxVEdge, HoldersAndExactEnds) {
  KROM2PyxVEdge* v = OnPlane(1, 1, 5, 2);
  v->AddRef();
  v->Delete();
  EXPECT_EQ(v->GetReferences(), 1);
  const KROMathPoint end = *v->GetEndPoint();
  const KROMathVector off = KROMathVector(1, 2, 2) * (1.0 / 3.0);
  KROPointOnEdgeCurve* poec = v->GetExactMatchingPoec(end + off * 1.0e-8);
  ASSERT_NE(poec, nullptr);
  EXPECT_EQ(poec, v->GetMatchingPoec(1));
  EXPECT_EQ(v->GetExactMatchingPoec(end + off * 1.0e-6), nullptr);
  EXPECT_EQ(v->GetMatchingPoec(2), nullptr);
  EXPECT_NEAR(v->GetLength(), std::sqrt(17.0), 1.0e-9);
  v->Delete();
}

TEST_F(M2PyxVEdge, SeamOfTheCylinderAndTheMaterialSide) {
  const double top = 10 * kPi;
  for (int side : {1, -1}) {
    KROM2PyxEdge father(engine.get(), nullptr, 0);
    TestFace a(engine.get());
    a.loop.AddEdge(&father, static_cast<short>(side));
    // One pcurve, on the low-u side of the closure.
    KROM2PyxVEdge* v = OnPLine(cylinder, KROSurParam(0, 2), KROSurParam(0, 8), 1, &father);
    const KROMathPoint start = *v->GetStartPoint();
    EXPECT_EQ(v->IsOnSeamOld(cylinder), 0);
    EXPECT_EQ(v->IsOnSeam(cylinder), 1);
    KROListPtr<KROPCurve> pcurves;
    ASSERT_EQ(v->GetEdgeCurve()->GetPCurvesOn(cylinder, pcurves), 2);
    const int s1 = KROM2PyxSurfaceUtility->GetSide(pcurves[1]), s2 = KROM2PyxSurfaceUtility->GetSide(pcurves[2]);
    EXPECT_EQ(s1 + s2, KROM2PyxSideUMax + KROM2PyxSideUMin);
    EXPECT_EQ(v->IsOnSeamOld(cylinder), 1);
    EXPECT_LT((*v->GetStartPoint() - start).Norm(), kResolution);
    EXPECT_NEAR(v->GetLength(), 6.0, kResolution);
    // The material lies to the left of the edge about the normal: for a
    // face using the edge along +v, toward -u when the normal is Su x Sv.
    KROMathPoint at;
    KROMathVector su, sv;
    cylinder->Evaluate(0, 5, &at, &su, &sv);
    const double normalSense = cylinder->EvalNormal(KROSurParam(0, 5)) * (su ^ sv) > 0 ? 1 : -1;
    const int expected = normalSense * side > 0 ? KROM2PyxSideUMax : KROM2PyxSideUMin;
    KROPCurve* chosen = v->GetPCurve(&a.face, cylinder);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(KROM2PyxSurfaceUtility->GetSide(chosen), expected);
    KROSurParam s0, s1p;
    v->GetSurParams(&a.face, cylinder, s0, s1p);
    EXPECT_NEAR(s0.GetU(), expected == KROM2PyxSideUMax ? top : 0.0, kResolution);
    EXPECT_NEAR(s0.GetV(), 2.0, kResolution);
    EXPECT_NEAR(s1p.GetV(), 8.0, kResolution);
    v->Delete();
  }
  // Away from the closure: no seam.
  KROM2PyxVEdge* w = OnPLine(cylinder, KROSurParam(3, 2), KROSurParam(3, 8), 1, nullptr);
  EXPECT_EQ(w->IsOnSeam(cylinder), 0);
  EXPECT_EQ(w->IsOnSeam(plane), 0);
  w->Delete();
}

TEST_F(M2PyxVEdge, SidesAndBordersOfThePlane) {
  struct Row {
    double x0, y0, x1, y1;
    KROM2PyxSide hint, border, nearest;
  };
  const Row rows[] = {
      {1, 0, 9, 0, KROM2PyxSideNone, KROM2PyxSideVMin, KROM2PyxSideVMin},
      {10, 1, 10, 3, KROM2PyxSideNone, KROM2PyxSideUMax, KROM2PyxSideUMax},
      // Thin across v, inside: the nearer side, on no border.
      {2, 1.5, 8, 1.5, KROM2PyxSideNone, KROM2PyxSideNone, KROM2PyxSideVMin},
      // Within the tolerance of the border: on it; only within a hundred
      // tolerances: not.
      {9, 3.9995, 1, 3.9995, KROM2PyxSideNone, KROM2PyxSideVMax, KROM2PyxSideVMax},
      {9, 3.95, 1, 3.95, KROM2PyxSideNone, KROM2PyxSideNone, KROM2PyxSideVMax},
      // A short pcurve takes the hint.
      {5, 1, 5.05, 1, KROM2PyxSideUMin, KROM2PyxSideUMin, KROM2PyxSideVMin},
      // An oblique one lies on no side.
      {1, 1, 8, 3, KROM2PyxSideNone, KROM2PyxSideNone, KROM2PyxSideNone},
  };
  for (const Row& r : rows) {
    KROM2PyxVEdge* v = OnPlane(r.x0, r.y0, r.x1, r.y1);
    EXPECT_EQ(v->IsOnBorder(plane, r.hint), r.border) << r.x0 << " " << r.y0;
    EXPECT_EQ(v->GetNearestSide(plane), r.nearest) << r.x0 << " " << r.y0;
    EXPECT_EQ(v->IsOnSurface(plane), 1);
    EXPECT_EQ(v->IsOnSurface(cylinder), 0);
    v->Delete();
  }
}

TEST_F(M2PyxVEdge, CarriedOntoASideEitherWay) {
  for (int orientation : {1, -1}) {
    KROM2PyxVEdge* v = OnPlane(1, 0.0004, 9, 0.0004, nullptr, orientation);
    const KROMathPoint start = *v->GetStartPoint(), end = *v->GetEndPoint();
    v->MigrOnSurface(plane, KROM2PyxSideVMin);
    KROListPtr<KROPCurve> pcurves;
    v->GetEdgeCurve()->GetPCurvesOn(plane, pcurves);
    bool onSide = false;
    for (int k = 1; k <= pcurves.Size(); ++k) onSide |= KROM2PyxSurfaceUtility->GetSide(pcurves[k]) == KROM2PyxSideVMin;
    EXPECT_TRUE(onSide);
    EXPECT_LT((*v->GetStartPoint() - start).Norm(), 2 * kResolution);
    EXPECT_LT((*v->GetEndPoint() - end).Norm(), 2 * kResolution);
    EXPECT_NEAR(v->GetLength(), 8.0, 2 * kResolution);
    EXPECT_EQ(v->IsOnBorder(plane), KROM2PyxSideVMin);
    v->Delete();
  }
}

// A torus is closed both ways: each side of its box closes on itself, its
// two ends one point in space, so an end of a v-edge at a corner projects
// onto either end of the opposite side. A v-edge along each side, from a
// corner a share of the way along it, or from there to the corner, either
// way, is carried onto the opposite side over its own stretch: the same
// ends and length (the corner end once landed on the side's far end, the
// rest of the side taken instead).
TEST_F(M2PyxVEdge, CarriedAcrossATorusFromItsCorners) {
  KROTorus* torus = factory->CreateTorus(axis, 6, 0, 2 * kPi, 2, 0, 2 * kPi);
  const KROM2PyxSide sides[] = {KROM2PyxSideVMin, KROM2PyxSideUMax, KROM2PyxSideVMax, KROM2PyxSideUMin};
  for (const KROM2PyxSide side : sides)
    for (const double share : {0.3, -0.3, 0.8})
      for (const int orientation : {1, -1}) {
        SCOPED_TRACE(testing::Message() << "side " << side << ", share " << share << ", orientation "
                                        << orientation);
        // The v-edge on the opposite side: from its start (a corner) a
        // share of the way, or (negative) from there to its end.
        KROSurParam a, b;
        KROM2PyxSurfaceUtility->GetSurfBorderParams(torus, KROM2PyxSurfaceUtility->Opposite(side), a, b);
        const double t = std::fabs(share);
        const KROSurParam along(a.GetU() + t * (b.GetU() - a.GetU()), a.GetV() + t * (b.GetV() - a.GetV()));
        KROM2PyxVEdge* v = share > 0 ? OnPLine(torus, a, along, orientation, nullptr)
                                     : OnPLine(torus, along, b, orientation, nullptr);
        const KROMathPoint start = *v->GetStartPoint(), end = *v->GetEndPoint();
        const double length = v->GetLength();
        v->MigrOnSurface(torus, side);
        KROListPtr<KROPCurve> pcurves;
        v->GetEdgeCurve()->GetPCurvesOn(torus, pcurves);
        KROPCurve* carried = nullptr;
        for (int k = 1; k <= pcurves.Size(); ++k)
          if (KROM2PyxSurfaceUtility->GetSide(pcurves[k]) == side) carried = pcurves[k];
        ASSERT_NE(carried, nullptr);
        EXPECT_NEAR(KROM2PyxCurveBuilder::GetCurveLength(carried), length, 2 * kResolution);
        EXPECT_LT((*v->GetStartPoint() - start).Norm(), 2 * kResolution);
        EXPECT_LT((*v->GetEndPoint() - end).Norm(), 2 * kResolution);
        v->Delete();
      }
}

TEST_F(M2PyxVEdge, CarriedOntoASideOnceItsEdgeExists) {
  KROM2PyxEdge father(engine.get(), nullptr, 0);
  KROM2PyxVEdge* v = OnPlane(1, 0.0004, 9, 0.0004, &father);
  KROM2PyxVertex first(engine.get(), nullptr, 0), second(engine.get(), nullptr, 0);
  v->SetInputStartVertex(&first);
  v->SetInputEndVertex(&second);
  int suppressed = 0;
  v->SetVertex(first.GetVertex(), 0, suppressed);
  v->SetVertex(second.GetVertex(), 1, suppressed);
  v->MakeEdge();
  KROEdge* before = v->GetEdge();
  v->MigrOnSurface(plane, KROM2PyxSideVMin);
  KROEdge* after = v->GetEdge();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->GetCurve(), v->GetEdgeCurve());
  // The new edge's vertices are the v-edge's and its input vertices'.
  KROVertex* a = nullptr;
  KROVertex* b = nullptr;
  after->GetVertices(&a, &b);
  EXPECT_EQ(v->GetStartVertex(), a);
  EXPECT_EQ(v->GetEndVertex(), b);
  EXPECT_EQ(first.PeekVertex(), a);
  EXPECT_EQ(second.PeekVertex(), b);
  v->UpdateVertices();
  v->Delete();
}

TEST_F(M2PyxVEdge, TheNewerEdge) {
  KROM2PyxEdge father(engine.get(), nullptr, 0);
  for (int orientation : {1, -1}) {
    KROM2PyxVEdge* v = OnPlane(1, 1, 7, 3, &father, orientation);
    EXPECT_EQ(RaisedNumber([&] { v->MakeEdge(); }), 0x20001u);
    KROM2PyxVertex first(engine.get(), nullptr, 0), second(engine.get(), nullptr, 0);
    v->SetInputStartVertex(&first);
    v->SetInputEndVertex(&second);
    KROVertex* v0 = engine->GetWorkingBody()->CreateVertex();
    KROVertex* v1 = second.GetVertex();
    int suppressed = 0;
    EXPECT_EQ(v->GetStartVertex(), nullptr);
    EXPECT_EQ(v->GetEndVertex(), v1);
    v->SetVertex(v0, *v->GetStartPoint(), suppressed);
    EXPECT_EQ(first.PeekVertex(), v0);
    // The input vertex accepts no other.
    EXPECT_EQ(RaisedNumber([&] { first.CheckVertex(v1); }), 0x20001u);
    v->MakeEdge();
    KROEdge* edge = v->GetEdge();
    ASSERT_NE(edge, nullptr);
    KROVertex* a = nullptr;
    KROVertex* b = nullptr;
    edge->GetVertices(&a, &b);
    EXPECT_EQ(a, v0);
    EXPECT_EQ(b, v1);
    int16_t sense = 0;
    EXPECT_EQ(edge->GetCurve(&sense), v->GetEdgeCurve());
    EXPECT_EQ(sense, orientation);
    KROPointOnEdgeCurve* p0 = nullptr;
    KROPointOnEdgeCurve* p1 = nullptr;
    edge->GetVerticesPointsOnEdgeCurve(&p0, &p1);
    ASSERT_TRUE(p0 && p1);
    EXPECT_LT((p0->GetMathPoint() - *v->GetStartPoint()).Norm(), 1.0e-12);
    EXPECT_LT((p1->GetMathPoint() - *v->GetEndPoint()).Norm(), 1.0e-12);
    EXPECT_EQ(v->GetVertex(*v->GetEndPoint()), v1);
    // Once made, made once.
    v->MakeEdge();
    EXPECT_EQ(v->GetEdge(), edge);
    v->Delete();
  }
}

// A seam used twice by one face's loop: the loop takes the second use as an
// edge of its own standing for it; that use's v-edge, the twin of the first
// use's on the same edge curve, has its own side in the face, so its own
// pcurve across the closure, shares its ends (a vertex given to either is
// both's, and a replaced one is replaced in both) and makes the same newer
// edge.
TEST_F(M2PyxVEdge, TwinsOfASeamUsedTwiceByOneFace) {
  KROM2PyxEdge seam(engine.get(), nullptr, 0);
  TestFace a(engine.get());
  a.loop.AddEdge(&seam, 1);
  a.loop.AddEdge(&seam, -1);
  ASSERT_EQ(a.loop.GetEdges().size(), 2u);
  KROM2PyxEdge* second = a.loop.GetEdges()[1];
  EXPECT_NE(second, &seam);
  EXPECT_EQ(second->GetFirstUse(), &seam);
  EXPECT_EQ(a.loop.Contains(&seam), 1);
  EXPECT_EQ(a.loop.GetEdgeSide(second), -1);
  KROM2PyxVEdge* v = OnPLine(cylinder, KROSurParam(0, 2), KROSurParam(0, 8), 1, &seam);
  ASSERT_EQ(v->IsOnSeam(cylinder), 1);
  auto* twin = new KROM2PyxVEdge(engine.get(), v->GetEdgeCurve(), 1, second);
  twin->SetTwin(v);
  EXPECT_EQ(v->GetTwin(), twin);
  EXPECT_EQ(v->GetVEdgeOrientation(&a.face), 1);
  EXPECT_EQ(twin->GetVEdgeOrientation(&a.face), -1);
  // Each use its own side of the closure, the material on its left.
  KROMathPoint at;
  KROMathVector su, sv;
  cylinder->Evaluate(0, 5, &at, &su, &sv);
  const double normalSense = cylinder->EvalNormal(KROSurParam(0, 5)) * (su ^ sv) > 0 ? 1 : -1;
  const int up = normalSense > 0 ? KROM2PyxSideUMax : KROM2PyxSideUMin;
  KROPCurve* first = v->GetPCurve(&a.face, cylinder);
  KROPCurve* other = twin->GetPCurve(&a.face, cylinder);
  ASSERT_TRUE(first && other);
  EXPECT_EQ(KROM2PyxSurfaceUtility->GetSide(first), up);
  EXPECT_EQ(KROM2PyxSurfaceUtility->GetSide(other), KROM2PyxSideUMax + KROM2PyxSideUMin - up);
  // Shared ends, one newer edge.
  KROVertex* v0 = engine->GetWorkingBody()->CreateVertex();
  KROVertex* v1 = engine->GetWorkingBody()->CreateVertex();
  KROVertex* v2 = engine->GetWorkingBody()->CreateVertex();
  int suppressed = 0;
  v->SetVertex(v0, 0, suppressed);
  twin->SetVertex(v1, 1, suppressed);
  EXPECT_EQ(twin->GetStartVertex(), v0);
  EXPECT_EQ(v->GetEndVertex(), v1);
  EXPECT_EQ(twin->ReplaceVertex(v0, v2, suppressed), 1);
  EXPECT_EQ(v->GetStartVertex(), v2);
  twin->MakeEdge();
  ASSERT_NE(twin->GetEdge(), nullptr);
  EXPECT_EQ(v->GetEdge(), twin->GetEdge());
  v->MakeEdge();
  EXPECT_EQ(v->GetEdge(), twin->GetEdge());
  KROVertex* a0 = nullptr;
  KROVertex* a1 = nullptr;
  v->GetEdge()->GetVertices(&a0, &a1);
  EXPECT_EQ(a0, v2);
  EXPECT_EQ(a1, v1);
  twin->Delete();
  EXPECT_EQ(v->GetTwin(), nullptr);
  v->Delete();
}

}  // namespace
