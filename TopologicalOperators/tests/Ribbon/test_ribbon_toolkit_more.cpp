// The ribbon toolkit's edges on edge curves: boxes and limits of an edge,
// same vertices on an edge, edges made and moved on edge curves, further
// pcurves, extension of cells, copies of domains and the sewing of a face
// along a wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <memory>
#include <vector>

#include "RibbonTestSupport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KRORibGeomUtilities.h"

namespace {

using ribbon_test::Raised;

constexpr double kExact = 1e-12;

KROVertex* StartOf(const KROEdge* e) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return s;
}
KROVertex* EndOf(const KROEdge* e) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return t;
}
KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The point of V on the edge, through its parameter on the edge's curve.
KROMathPoint PointOnEdge(KROVertex* v, KROEdge* e) {
  KROCrvParam t;
  EXPECT_TRUE(v->GetParamOnEdgeCurve(e, t));
  return e->GetCurve()->EvalPoint(t);
}

class RibbonEdgeCurves : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    r = f->GetResolution();
  }
  // B = [0,10] x [0,20] x [0,30], frozen or not.
  kro_test::Solid Box(int freeze = 1) { return ribbon_test::BoxB(f, freeze); }
  // The faces of the solid holding the edge.
  static std::vector<KROFace*> FacesOf(const kro_test::Solid& s, KROEdge* e) {
    std::vector<KROFace*> out;
    for (KROFace* x : s.faces)
      if (e->IsOnBorder(x)) out.push_back(x);
    return out;
  }
  // A straight edge of its own body from p to q on the plane z = 0 (x, y
  // as its parameters), on a one-curve edge curve of that PLine.
  KROEdge* PlaneLine(KROBody* b, KROPlane* plane, double px, double py, double qx, double qy) {
    KROPLine* pl = f->CreatePLine(KROSurParam(px, py), KROSurParam(qx, qy), plane);
    KROEdge* e = b->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), kro_test::NewVertex(f, b), kro_test::NewVertex(f, b));
    return e;
  }
  KROPlane* PlaneZ0() { return f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)); }
  double r = 0.0;
};

// ---------------------------------------------------------------- limits and boxes

TEST_F(RibbonEdgeCurves, LimitsAndParameterBoxesOfTheBoxEdges) {
  kro_test::Solid b = Box();
  ASSERT_EQ(b.edges.size(), 12u);
  for (KROEdge* e : b.edges) {
    SCOPED_TRACE(::testing::Message() << "edge " << e->GetPersistentTag());
    // On its edge curve: the parameters of its two vertices, start first;
    // they evaluate at the vertices' points.
    KROCrvLimits lim;
    GetLimits(e, lim);
    KROEdgeCurve* curve = e->GetCurve();
    EXPECT_NEAR(curve->EvalPoint(lim.GetLow()).DistanceTo(PointOf(StartOf(e))), 0.0, kExact);
    EXPECT_NEAR(curve->EvalPoint(lim.GetHigh()).DistanceTo(PointOf(EndOf(e))), 0.0, kExact);
    const std::vector<KROFace*> faces = FacesOf(b, e);
    ASSERT_EQ(faces.size(), 2u);
    for (KROFace* x : faces) {
      // Independent truth: a plane face's edge is straight in its
      // parameters, so the box spans the parameters of the two ends.
      KROSurface* s = x->GetSurface();
      KROSurParam a, c;
      ASSERT_TRUE(s->GetParamOfPoint(PointOf(StartOf(e)), a));
      ASSERT_TRUE(s->GetParamOfPoint(PointOf(EndOf(e)), c));
      KROSurLimits box;
      Get2DBoundingBox(e, x, box);
      ASSERT_FALSE(box.IsEmpty());
      EXPECT_NEAR(box.GetUMin(), std::min(a.GetU(), c.GetU()), 1e-9);
      EXPECT_NEAR(box.GetUMax(), std::max(a.GetU(), c.GetU()), 1e-9);
      EXPECT_NEAR(box.GetVMin(), std::min(a.GetV(), c.GetV()), 1e-9);
      EXPECT_NEAR(box.GetVMax(), std::max(a.GetV(), c.GetV()), 1e-9);
      // On the face's pcurve: its parameters of the two ends map to the
      // vertices' points through the surface.
      KROPCurve* pc = curve->GetPCurveOn(s);
      ASSERT_NE(pc, nullptr);
      KROCrvLimits onPc;
      GetLimits(e, onPc, pc);
      EXPECT_NEAR(s->EvalPoint(pc->EvalSurParam(onPc.GetLow())).DistanceTo(PointOf(StartOf(e))), 0.0, 1e-9);
      EXPECT_NEAR(s->EvalPoint(pc->EvalSurParam(onPc.GetHigh())).DistanceTo(PointOf(EndOf(e))), 0.0, 1e-9);
    }
    // A face whose surface carries no curve of the edge leaves the box as it was.
    for (KROFace* x : b.faces) {
      if (e->IsOnBorder(x)) continue;
      KROSurLimits box(-7, -6, -5, -4);
      Get2DBoundingBox(e, x, box);
      EXPECT_EQ(box.GetUMin(), -7.0);
      EXPECT_EQ(box.GetVMax(), -4.0);
      break;
    }
  }
  KROCrvLimits lim;
  EXPECT_EQ(Raised([&] { GetLimits(nullptr, lim); }), 0x20020);
  KROSurLimits box;
  EXPECT_EQ(Raised([&] { Get2DBoundingBox(b.edges[0], nullptr, box); }), 0x20020);
}

// ---------------------------------------------------------------- same vertices

TEST_F(RibbonEdgeCurves, SameVerticesOnOneEdgeCurve) {
  kro_test::Solid b = Box();
  KROEdge* e = b.edges[0];
  KROEdgeCurve* curve = e->GetCurve();
  KROCrvLimits lim;
  GetLimits(e, lim);
  // A second edge on the same edge curve, in a body of its own: from the
  // curve's point at e's start (a new vertex there) to its middle.
  KROBody* other = f->CreateBody();
  KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(curve, lim.GetLow(), curve);
  KROPointOnEdgeCurve* p2 =
      f->CreatePointOnEdgeCurve(curve, KROCrvParam(0.5 * (lim.GetLowValue() + lim.GetHighValue()), curve), curve);
  KROVertex* w1 = other->CreateVertex();
  KROVertex* w2 = other->CreateVertex();
  KROEdge* e2 = CreateEdge(other, curve, 1, p1, w1, p2, w2);
  // The other edge's vertices, on another edge curve.
  KROEdge* far = nullptr;
  for (KROEdge* x : b.edges)
    if (x != e && x->GetCurve() != curve && (StartOf(x) == StartOf(e) || EndOf(x) == StartOf(e))) far = x;
  ASSERT_NE(far, nullptr);
  struct Case {
    const char* what;
    KROVertex* v1;
    KROEdge* e1;
    KROVertex* v2;
    KROEdge* e2;
    bool same;
  } cases[] = {
      {"one vertex on one edge", StartOf(e), e, StartOf(e), e, true},
      {"the two ends of an edge", StartOf(e), e, EndOf(e), e, false},
      {"two vertices at one point of the curve", StartOf(e), e, w1, e2, true},
      {"the same, the other order", w1, e2, StartOf(e), e, true},
      {"a vertex in the middle", EndOf(e), e, w2, e2, false},
      {"edges on different curves", StartOf(e), e, StartOf(e), far, false},
      {"a vertex not bounding its edge", w1, e, StartOf(e), e, false},
      {"a null edge", StartOf(e), e, w1, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreSameVerticesOnEdge(f, c.v1, c.e1, c.v2, c.e2), c.same) << c.what;
}

// ---------------------------------------------------------------- edges on edge curves

TEST_F(RibbonEdgeCurves, EdgeMadeOnAnEdgeCurveLiesOnTheFace) {
  kro_test::Solid b = Box();
  KROEdge* e = b.edges[0];
  KROEdgeCurve* curve = e->GetCurve();
  KROCrvLimits lim;
  GetLimits(e, lim);
  KROFace* face = FacesOf(b, e)[0];
  for (int16_t o : {int16_t(1), int16_t(-1)}) {
    SCOPED_TRACE(o);
    KROBody* body = f->CreateBody();
    KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(curve, o == 1 ? lim.GetLow() : lim.GetHigh(), curve);
    KROPointOnEdgeCurve* p2 = f->CreatePointOnEdgeCurve(curve, o == 1 ? lim.GetHigh() : lim.GetLow(), curve);
    KROVertex* v1 = kro_test::NewVertex(f, body);
    KROVertex* v2 = body->CreateVertex();  // without point: it gets one
    KROEdge* made = CreateEdge(body, curve, o, p1, v1, p2, v2, face);
    int16_t got = 0;
    EXPECT_EQ(made->GetCurve(&got), curve);
    EXPECT_EQ(got, o);
    EXPECT_EQ(StartOf(made), v1);
    EXPECT_EQ(EndOf(made), v2);
    EXPECT_EQ(v1->GetGeometryOnEdge(made), p1);
    EXPECT_EQ(v2->GetGeometryOnEdge(made), p2);
    EXPECT_NEAR(PointOf(v1).DistanceTo(PointOf(o == 1 ? StartOf(e) : EndOf(e))), 0.0, kExact);
    EXPECT_NEAR(PointOf(v2).DistanceTo(PointOf(o == 1 ? EndOf(e) : StartOf(e))), 0.0, kExact);
    EXPECT_EQ(made->GetGeometryOnSupport(), curve->GetPCurveOn(face->GetSurface()));
    // Its length is the box edge's.
    EXPECT_NEAR(PointOf(v1).DistanceTo(PointOf(v2)), PointOf(StartOf(e)).DistanceTo(PointOf(EndOf(e))), 1e-9);
  }
  KROBody* body = f->CreateBody();
  KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(curve, lim.GetLow(), curve);
  KROPointOnEdgeCurve* p2 = f->CreatePointOnEdgeCurve(curve, lim.GetHigh(), curve);
  KROVertex* v1 = body->CreateVertex();
  KROVertex* v2 = body->CreateVertex();
  KROFace* across = nullptr;
  for (KROFace* x : b.faces)
    if (!e->IsOnBorder(x)) across = x;
  EXPECT_EQ(Raised([&] { CreateEdge(body, curve, 1, p1, v1, p2, v2, across); }), 0x2001e);
  EXPECT_EQ(Raised([&] { CreateEdge(body, curve, 0, p1, v1, p2, v2); }), 0x20015);
  EXPECT_EQ(Raised([&] { CreateEdge(body, b.edges[1]->GetCurve(), 1, p1, v1, p2, v2); }), 0x20009);
  EXPECT_EQ(Raised([&] { CreateEdge(body, curve, 1, p1, nullptr, p2, v2); }), 0x20020);
}

TEST_F(RibbonEdgeCurves, VertexGetsItsPointOnAnEdgeCurve) {
  KROPlane* plane = PlaneZ0();
  KROBody* body = f->CreateBody();
  KROEdge* e = PlaneLine(body, plane, 0, 0, 3, 4);
  KROEdgeCurve* curve = e->GetCurve();
  KROPCurve* pl = curve->GetPCurveOn(plane);
  ASSERT_NE(pl, nullptr);
  // A vertex already there: its own point, nothing made.
  KROPointOnEdgeCurve* point = nullptr;
  UpdateVertexOnEdgeCurve(f, StartOf(e), curve, KROCrvParam(0.5, curve), nullptr, point);
  EXPECT_EQ(point, StartOf(e)->GetGeometryOnEdge(e));
  // A vertex without point: a macro point holding the new point, at the
  // parameter given on the PLine (mapped onto the edge curve).
  KROCrvLimits pll;
  pl->GetLimits(pll);
  const KROCrvParam mid(0.5 * (pll.GetLowValue() + pll.GetHighValue()), pl);
  KROVertex* bare = body->CreateVertex();
  UpdateVertexOnEdgeCurve(f, bare, curve, mid, pl, point);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetEdgeCurve(), curve);
  KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(bare->GetPoint());
  ASSERT_NE(macro, nullptr);
  EXPECT_TRUE(macro->ContainsPoint(point));
  EXPECT_NEAR(point->GetMathPoint().DistanceTo(KROMathPoint(1.5, 2, 0)), 0.0, 1e-9);
  // A curve the edge curve does not hold.
  KROPLine* stranger = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane);
  EXPECT_EQ(Raised([&] { UpdateVertexOnEdgeCurve(f, body->CreateVertex(), curve, mid, stranger, point); }), 0x20009);
  EXPECT_EQ(Raised([&] { UpdateVertexOnEdgeCurve(f, nullptr, curve, mid, nullptr, point); }), 0x20020);
}

TEST_F(RibbonEdgeCurves, EdgeMovedOntoAnEdgeCurveHoldingItsOwn) {
  for (int16_t turn : {int16_t(1), int16_t(-1)}) {
    SCOPED_TRACE(turn);
    KROPlane* plane = PlaneZ0();
    KROBody* body = f->CreateBody();
    KROEdge* e = PlaneLine(body, plane, 0, 0, 3, 4);
    KROEdgeCurve* old = e->GetCurve();
    KROPointOnEdgeCurve *o0 = nullptr, *o1 = nullptr;
    e->GetVerticesPointsOnEdgeCurve(&o0, &o1);
    const KROMathPoint a = PointOf(StartOf(e)), c = PointOf(EndOf(e));
    KROMathVector before;
    KROCrvParam t0;
    ASSERT_TRUE(StartOf(e)->GetParamOnEdgeCurve(e, t0));
    ASSERT_TRUE(EvalOnEdge(t0, e, KROEvalVector, nullptr, &before, true));
    // The new edge curve holds the old one, the same way or turned round.
    KROCurve* held[1] = {old};
    const int16_t orientations[1] = {turn};
    KROEdgeCurve* bigger = f->CreateMergedCurve(1, held, orientations, 0.0);
    UpdateEdgeOnEdgeCurve(f, e, bigger);
    int16_t o = 0;
    EXPECT_EQ(e->GetCurve(&o), bigger);
    EXPECT_EQ(o, turn);
    // The vertices keep their places; their points are on the new curve.
    EXPECT_EQ(StartOf(e)->GetGeometryOnEdge(e)->GetEdgeCurve(), bigger);
    EXPECT_EQ(EndOf(e)->GetGeometryOnEdge(e)->GetEdgeCurve(), bigger);
    EXPECT_NEAR(PointOnEdge(StartOf(e), e).DistanceTo(a), 0.0, 1e-9);
    EXPECT_NEAR(PointOnEdge(EndOf(e), e).DistanceTo(c), 0.0, 1e-9);
    // The edge runs the same way in space.
    KROMathVector after;
    KROCrvParam t1;
    ASSERT_TRUE(StartOf(e)->GetParamOnEdgeCurve(e, t1));
    ASSERT_TRUE(EvalOnEdge(t1, e, KROEvalVector, nullptr, &after, true));
    EXPECT_NEAR((after - before).Norm(), 0.0, 1e-9);
    EXPECT_NEAR(after * KROMathVector(0.6, 0.8, 0), 1.0, 1e-9);
    // The old points are gone; the old curve stays while the new one holds it.
    EXPECT_FALSE(f->IsValidObject(o0));
    EXPECT_FALSE(f->IsValidObject(o1));
    EXPECT_TRUE(f->IsValidObject(old));
  }
  // Refused before anything changes: curves that hold neither the other.
  KROPlane* plane = PlaneZ0();
  KROBody* body = f->CreateBody();
  KROEdge* e = PlaneLine(body, plane, 0, 0, 3, 4);
  KROEdge* elsewhere = PlaneLine(body, plane, 0, 0, 3, 4);
  KROEdgeCurve* old = e->GetCurve();
  EXPECT_EQ(Raised([&] { UpdateEdgeOnEdgeCurve(f, e, elsewhere->GetCurve()); }), 0x20009);
  EXPECT_EQ(e->GetCurve(), old);
  EXPECT_EQ(StartOf(e)->GetGeometryOnEdge(e)->GetEdgeCurve(), old);
  EXPECT_EQ(Raised([&] { UpdateEdgeOnEdgeCurve(f, e, nullptr); }), 0x20020);
}

TEST_F(RibbonEdgeCurves, FurtherPCurveOnABoxEdge) {
  kro_test::Solid b = Box(0);
  // The edge along x from the origin: (0,0,0)-(10,0,0), either way.
  KROEdge* e = nullptr;
  for (KROEdge* x : b.edges) {
    const KROMathPoint a = PointOf(StartOf(x)), c = PointOf(EndOf(x));
    const KROMathPoint o0(0, 0, 0), o1(10, 0, 0);
    if ((a.DistanceTo(o0) < r && c.DistanceTo(o1) < r) || (a.DistanceTo(o1) < r && c.DistanceTo(o0) < r)) e = x;
  }
  ASSERT_NE(e, nullptr);
  int16_t o = 0;
  KROEdgeCurve* curve = e->GetCurve(&o);
  const int before = curve->GetNbCurves();
  KROCrvLimits cl;
  curve->GetLimits(cl);
  const KROMathPoint from = curve->EvalPoint(cl.GetLow()), to = curve->EvalPoint(cl.GetHigh());
  // A plane through the edge, tilted between the two faces: z = y.
  KROPlane* tilted = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  // A line of the plane along the edge curve (shifted across when asked).
  auto lineOn = [&](KROPlane* p, double shift) {
    KROSurParam a, c;
    EXPECT_TRUE(p->GetParamOfPoint(from, a));
    EXPECT_TRUE(p->GetParamOfPoint(to, c));
    return f->CreatePLine(KROSurParam(a.GetU(), a.GetV() + shift), KROSurParam(c.GetU(), c.GetV() + shift), p);
  };
  // Refused, nothing changes: an orientation not +1 / -1, one other than
  // the edge's on its own curve, a pcurve away from the edge.
  KROPLine* good = lineOn(tilted, 0.0);
  EXPECT_EQ(Raised([&] { AddPCurveToEdge(f, e, nullptr, good, 0); }), 0x20015);
  EXPECT_EQ(Raised([&] { AddPCurveToEdge(f, e, nullptr, good, static_cast<int16_t>(-o)); }), 0x20015);
  KROPlane* tilted2 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  EXPECT_EQ(Raised([&] { AddPCurveToEdge(f, e, nullptr, lineOn(tilted2, 1.0), o); }), 0x20009);
  EXPECT_EQ(curve->GetNbCurves(), before);
  // Added on the merged edge curve, with its orientation; the edge's points
  // carry to it.
  AddPCurveToEdge(f, e, nullptr, good, o);
  EXPECT_EQ(curve->GetNbCurves(), before + 1);
  EXPECT_EQ(curve->GetPCurveOn(tilted), good);
  EXPECT_EQ(curve->GetOrientation(good), 1);
  KROCrvLimits onGood;
  GetLimits(e, onGood, good);
  EXPECT_NEAR(tilted->EvalPoint(good->EvalSurParam(onGood.GetHigh())).DistanceTo(PointOf(EndOf(e))), 0.0, 1e-9);
  // Again on that surface, or on a face's own surface: nothing changes.
  AddPCurveToEdge(f, e, curve, lineOn(tilted, 0.0), 1);
  AddPCurveToEdge(f, e, curve, lineOn(static_cast<KROPlane*>(FacesOf(b, e)[0]->GetSurface()), 0.0), 1);
  EXPECT_EQ(curve->GetNbCurves(), before + 1);
  // Other kinds of edge curve: a pcurve as the edge curve is no edge curve
  // here; a one-curve edge curve refuses.
  KROPlane* z0 = PlaneZ0();
  KROEdge* single = PlaneLine(f->CreateBody(), z0, 0, 0, 10, 0);
  EXPECT_EQ(Raised([&] { AddPCurveToEdge(f, single, nullptr, good, 1); }), 0x20009);
  EXPECT_EQ(single->GetCurve()->GetNbCurves(), 1);
}

TEST_F(RibbonEdgeCurves, PCurveComputedOntoAnEdgeBothWays) {
  // The edge (0,0,0)-(3,4,0) on the plane z = 0; the vertical plane through
  // it carries the new pcurves: run along the edge, against it, or 1 away.
  struct Case {
    const char* what;
    bool reversed;
    double shift;
    int form;  // 1 computation, 2 confusion with the surface's curve, 3 with the edge curve,
               // 4 computation over the edge's stretch of a pcurve reaching half the edge beyond
               // either end
    int raised;
  } cases[] = {
      {"a stretch of a longer pcurve", false, 0.0, 4, -1},
      {"a stretch of a longer pcurve, crossed", true, 0.0, 4, -1},
      {"a stretch of a longer pcurve, away", false, 1.0, 4, 0x20006},
      {"computed, same way", false, 0.0, 1, -1},
      {"computed, crossed ends", true, 0.0, 1, -1},
      {"computed, away", false, 1.0, 1, 0x20006},
      {"confusion with the PLine", false, 0.0, 2, -1},
      {"confusion with the PLine, against", true, 0.0, 2, -1},
      {"confusion with the edge curve", false, 0.0, 3, -1},
      {"confusion, away", false, 1.0, 2, 0x20006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KROPlane* z0 = PlaneZ0();
    KROBody* body = f->CreateBody();
    KROEdge* e = PlaneLine(body, z0, 0, 0, 3, 4);
    KROEdgeCurve* old = e->GetCurve();
    KROPCurve* base = old->GetPCurveOn(z0);
    const KROMathPoint a = PointOf(StartOf(e)), b = PointOf(EndOf(e));
    KROPlane* wall = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0.6, 0.8, 0), KROMathVector(0, 0, 1));
    KROSurParam pa, pb;
    ASSERT_TRUE(wall->GetParamOfPoint(c.reversed ? b : a, pa));
    ASSERT_TRUE(wall->GetParamOfPoint(c.reversed ? a : b, pb));
    const double reach = c.form == 4 ? 0.5 : 0.0;
    const double du = pb.GetU() - pa.GetU(), dv = pb.GetV() - pa.GetV();
    KROPLine* pc = f->CreatePLine(KROSurParam(pa.GetU() - reach * du, pa.GetV() - reach * dv + c.shift),
                                  KROSurParam(pb.GetU() + reach * du, pb.GetV() + reach * dv + c.shift), wall);
    KROCrvLimits whole;
    pc->GetLimits(whole);
    auto run = [&] {
      if (c.form == 1)
        AddPCurveToEdge(pc, e);
      else if (c.form == 4)
        AddPCurveToEdge(pc, e, whole);
      else
        AddPCurveToEdge_2(pc, e, c.form == 2 ? z0 : nullptr);
    };
    EXPECT_EQ(Raised(run), c.raised);
    if (c.raised != -1) {
      EXPECT_EQ(e->GetCurve(), old);
      EXPECT_EQ(StartOf(e)->GetGeometryOnEdge(e)->GetEdgeCurve(), old);
      continue;
    }
    KROEdgeCurve* now = e->GetCurve();
    EXPECT_NE(now, old);
    EXPECT_EQ(now->GetPCurveOn(wall), pc);
    EXPECT_EQ(now->GetPCurveOn(z0), base);
    // The new pcurve runs the edge curve's way, or against it.
    EXPECT_EQ(now->GetOrientation(pc), c.reversed ? -1 : 1);
    EXPECT_EQ(StartOf(e)->GetGeometryOnEdge(e)->GetEdgeCurve(), now);
    EXPECT_NEAR(PointOnEdge(StartOf(e), e).DistanceTo(a), 0.0, 1e-9);
    EXPECT_NEAR(PointOnEdge(EndOf(e), e).DistanceTo(b), 0.0, 1e-9);
    // The edge still runs from a to b, and its ends on the new pcurve are
    // the vertices' points.
    KROMathVector t;
    KROCrvParam t0;
    ASSERT_TRUE(StartOf(e)->GetParamOnEdgeCurve(e, t0));
    ASSERT_TRUE(EvalOnEdge(t0, e, KROEvalVector, nullptr, &t, true));
    EXPECT_NEAR(t * KROMathVector(0.6, 0.8, 0), 1.0, 1e-9);
    KROCrvLimits onPc;
    GetLimits(e, onPc, pc);
    EXPECT_NEAR(wall->EvalPoint(pc->EvalSurParam(onPc.GetLow())).DistanceTo(a), 0.0, 1e-9);
    EXPECT_NEAR(wall->EvalPoint(pc->EvalSurParam(onPc.GetHigh())).DistanceTo(b), 0.0, 1e-9);
  }
  EXPECT_EQ(Raised([&] { AddPCurveToEdge(nullptr, static_cast<KROEdge*>(nullptr)); }), 0x20020);
}

// ---------------------------------------------------------------- extension

TEST_F(RibbonEdgeCurves, ExtensionOfAnEdgeAndOfAFace) {
  kro_test::Solid b = Box();
  KROEdge* e = b.edges[0];
  KROFace* face = b.faces[0];
  // Within the maximal limits (a line and a plane reach beyond their
  // limits): the cell itself, the position as given.
  for (int position : {0, 1, 2}) {
    int p = position;
    EXPECT_EQ(Extrapol(b.body, p, e), e) << position;
    EXPECT_EQ(p, position);
  }
  for (int position : {0, 1, 2, 4, 8, 1 | 4, 2 | 8}) {
    int p = position;
    EXPECT_EQ(Extrapol(b.body, p, face), face) << position;
  }
  // Bits beyond the four of a position; a V limit on a curve.
  struct Case {
    int position;
    bool edge;
  } refused[] = {{16, true}, {16 | 1, false}, {32, false}, {4, true}, {8, true}, {15, true}};
  for (const Case& c : refused) {
    int p = c.position;
    EXPECT_EQ(Raised([&] { c.edge ? Extrapol(b.body, p, e) : Extrapol(b.body, p, face); }), 0x20018) << c.position;
  }
  // An edge along a whole circle: its curve is at its maximal limits
  // ([0, 2 pi]), so neither end can reach beyond them; a half circle can.
  KROBody* body = f->CreateBody();
  for (double end : {2 * KROPI, KROPI}) {
    SCOPED_TRACE(end);
    KROCurve* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0)), 2.0, 0.0, end);
    KROEdge* arc = body->CreateEdge();
    kro_test::BindEdge(arc, kro_test::MakeEdgeGeometry(f, {circle}), kro_test::NewVertex(f, body),
                       kro_test::NewVertex(f, body));
    KROCrvLimits max;
    arc->GetCurve()->GetMaxLimits(max);
    ASSERT_TRUE(std::isfinite(max.GetLowValue()) && std::isfinite(max.GetHighValue()));
    for (int position : {1, 2}) {
      int q = position;
      if (end == KROPI && position == 2)
        EXPECT_EQ(Extrapol(body, q, arc), arc);
      else
        EXPECT_EQ(Raised([&] { Extrapol(body, q, arc); }), 0x20018) << position;
    }
  }
  int p = 1;
  EXPECT_EQ(Raised([&] { Extrapol(b.body, p, static_cast<KROEdge*>(nullptr)); }), 0x20020);
}

// ---------------------------------------------------------------- copies of domains

TEST_F(RibbonEdgeCurves, DomainCopiedIntoAnotherBodyAndBack) {
  kro_test::Solid b = Box();
  KROBody* target = f->CreateBody();
  EXPECT_EQ(DuplicateDomain(b.body, b.body, b.shell), b.shell);
  KRODomain* copy = DuplicateDomain(b.body, target, b.shell);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, static_cast<KRODomain*>(b.shell));
  EXPECT_TRUE(target->HoldsDomain(copy));
  EXPECT_FALSE(b.body->HoldsDomain(copy));
  // The shell's cells with the volume it bounds (the lump reaching it);
  // the source as it was.
  const int counts[4] = {8, 12, 6, 1};
  auto count = [](KROBody* x, int16_t dim) {
    KROListPtrKROCell cells;
    x->GetAllCells(cells, dim);
    return cells.Size();
  };
  for (int16_t dim = 0; dim < 4; ++dim) {
    EXPECT_EQ(count(target, dim), counts[dim]) << dim;
    EXPECT_EQ(count(b.body, dim), counts[dim]) << dim;
  }
  EXPECT_EQ(copy->GetNbCellUses(), b.shell->GetNbCellUses());
  // Round trip: copied back into a third body, the same shell again, on
  // the same geometry face by face.
  KROBody* third = f->CreateBody();
  KRODomain* back = DuplicateDomain(target, third, copy);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetNbCellUses(), b.shell->GetNbCellUses());
  for (int32_t i = 1; i <= back->GetNbCellUses(); ++i) {
    int16_t o1 = 0, o2 = 0;
    KROCell* x = back->GetCell(i, &o1);
    KROCell* y = b.shell->GetCell(i, &o2);
    EXPECT_NE(x, y);
    EXPECT_EQ(x->GetGeometry(), y->GetGeometry());
    EXPECT_EQ(o1, o2);
  }
  for (int16_t dim = 0; dim < 4; ++dim) EXPECT_EQ(count(third, dim), counts[dim]) << dim;
  // Only the domain went: the intermediate bodies hold nothing else.
  EXPECT_EQ(target->GetNbDomains(), 1);
  EXPECT_EQ(third->GetNbDomains(), 1);
  // Of a body of two wires, one wire: its edge and vertices alone.
  KROPlane* z0 = PlaneZ0();
  KROBody* wires = f->CreateBody();
  KROWire* w[2];
  for (int k = 0; k < 2; ++k) {
    w[k] = wires->CreateWire();
    wires->AddDomain(w[k]);
    w[k]->AddCell(PlaneLine(wires, z0, 0, k, 3, 4 + k), 1);
  }
  KROBody* one = f->CreateBody();
  KRODomain* wire = DuplicateDomain(wires, one, w[1]);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(one->GetNbDomains(), 1);
  EXPECT_EQ(count(one, 1), 1);
  EXPECT_EQ(count(one, 0), 2);
  EXPECT_EQ(wire->GetCell(1)->GetGeometry(), w[1]->GetCell(1)->GetGeometry());
  EXPECT_EQ(wires->GetNbDomains(), 2);
  // A domain the body does not hold; null arguments.
  EXPECT_EQ(Raised([&] { DuplicateDomain(third, target, b.shell); }), 0x20008);
  EXPECT_EQ(Raised([&] { DuplicateDomain(b.body, nullptr, b.shell); }), 0x20020);
  EXPECT_EQ(target->GetNbDomains(), 1);
}

// ---------------------------------------------------------------- sewing

class RibbonSewing : public RibbonEdgeCurves {
 protected:
  // The square [0,10]^2 of the plane z = 0 as an open skin, not frozen.
  kro_test::Solid Square() {
    kro_test::Solid s;
    plane = kro_test::StartPlanarSkin(f, s);
    KROLoop* loop = s.body->CreateLoop(1);
    s.faces[0]->AddDomain(loop);
    const double c[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
    for (int k = 0; k < 4; ++k) {
      KROPLine* pl = f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[(k + 1) % 4][0], c[(k + 1) % 4][1]),
                                    plane);
      KROEdge* e = s.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[k], s.vertices[(k + 1) % 4]);
      s.edges.push_back(e);
      s.faces[0]->AddBoundingCell(e, 1, loop, pl);
    }
    loop->Done();
    s.shell->AddCell(s.faces[0], 1);
    s.body->Completed(0, "Square");
    return s;
  }
  // The chord x = 4 from the bottom edge up to the top edge as a wire of
  // its own body, laid on the square's shell (the copy records the face it
  // lies on), with the two boundary cuts marked at its ends.
  KRODomain* Chord(const kro_test::Solid& s, KROTopologicalOperator& op, double x = 4) {
    KROBody* tracks = f->CreateBody();
    KROWire* wire = tracks->CreateWire();
    tracks->AddDomain(wire);
    wire->AddCell(PlaneLine(tracks, plane, x, 0, x, 10), 1);
    KROListPtrKROCell toProject, references, results, supports;
    KRORawColldouble distances;
    KROBody* holder = nullptr;
    EXPECT_EQ(op.DuplicateLyingEdges(wire, s.shell, toProject, references, results, supports, distances, &holder),
              KROTopLyingOnSome);
    EXPECT_EQ(results.Size(), 1);
    if (results.Size() != 1) return nullptr;
    EXPECT_EQ(supports[1], s.faces[0]);
    KROEdge* chord = static_cast<KROEdge*>(results[1]);
    KROWire* laid = holder->CreateWire();
    holder->AddDomain(laid);
    laid->AddCell(chord, 1);
    op.SetCutting(s.faces[0], s.edges[0], 2, StartOf(chord), nullptr, chord);
    op.SetCutting(s.faces[0], s.edges[2], 2, EndOf(chord), nullptr, chord);
    return laid;
  }
  KROPlane* plane = nullptr;
};

TEST_F(RibbonSewing, FaceCutAlongAWireKeepsThePiecesOnOneSide) {
  // The chord runs up x = 4: the piece [0,4] lies on its left (+1), the
  // piece [4,10] on its right; a list's side keeps the pieces whose side is
  // its opposite.
  struct Case {
    int side;
    double xMin, xMax;
  } cases[] = {{1, 4, 10}, {-1, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    kro_test::Solid s = Square();
    KROTopologicalOperator op(f, nullptr, s.body);
    KRODomain* laid = Chord(s, op);
    ASSERT_NE(laid, nullptr);
    // Two lists: the chord's wire, and an empty list.
    KROListPtrKRODomain lists[2];
    lists[0].Append(laid);
    const int sides[2] = {c.side, -c.side};
    KROShell* output = s.body->CreateShell(3);
    Sewing(s.body, nullptr, nullptr, lists, sides, 2, output);
    ASSERT_EQ(output->GetNbCellUses(), 1);
    KROMathBox box;
    output->GetCell(1)->GetBoundingBox(box);
    EXPECT_NEAR(box.GetLow().GetX(), c.xMin, 1e-9);
    EXPECT_NEAR(box.GetHigh().GetX(), c.xMax, 1e-9);
    EXPECT_NEAR(box.GetLow().GetY(), 0.0, 1e-9);
    EXPECT_NEAR(box.GetHigh().GetY(), 10.0, 1e-9);
    // The shell now holds both pieces.
    EXPECT_EQ(s.shell->GetNbCellUses(), 2);
  }
}

TEST_F(RibbonSewing, TwoListsOfWiresOnOneFace) {
  // Chords x = 4 (first list) and x = 7 (second list): pieces [0,4],
  // [4,7], [7,10]. The first chord bounds the first two pieces and decides
  // for them (left +1, right -1); the second decides for [7,10] (right).
  struct Case {
    int sides[2];
    std::vector<std::pair<double, double>> kept;
  } cases[] = {{{1, -1}, {{4, 7}}}, {{-1, 1}, {{0, 4}, {7, 10}}}, {{1, 1}, {{4, 7}, {7, 10}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sides[0] << " " << c.sides[1]);
    kro_test::Solid s = Square();
    KROTopologicalOperator op(f, nullptr, s.body);
    KROListPtrKRODomain lists[2];
    KRODomain* first = Chord(s, op, 4);
    KRODomain* second = Chord(s, op, 7);
    ASSERT_TRUE(first && second);
    lists[0].Append(first);
    lists[1].Append(second);
    KROShell* output = s.body->CreateShell(3);
    Sewing(s.body, nullptr, nullptr, lists, c.sides, 2, output);
    EXPECT_EQ(s.shell->GetNbCellUses(), 3);
    ASSERT_EQ(output->GetNbCellUses(), static_cast<int32_t>(c.kept.size()));
    std::vector<std::pair<double, double>> got;
    for (int32_t i = 1; i <= output->GetNbCellUses(); ++i) {
      KROMathBox box;
      output->GetCell(i)->GetBoundingBox(box);
      got.emplace_back(box.GetLow().GetX(), box.GetHigh().GetX());
    }
    std::sort(got.begin(), got.end());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k].first, c.kept[k].first, 1e-9);
      EXPECT_NEAR(got[k].second, c.kept[k].second, 1e-9);
    }
  }
}

TEST_F(RibbonSewing, BadSidesAreRefusedBeforeAnyCut) {
  kro_test::Solid s = Square();
  KROListPtrKRODomain lists[1];
  const int bad[1] = {0};
  KROShell* output = s.body->CreateShell(3);
  EXPECT_EQ(Raised([&] { Sewing(s.body, nullptr, nullptr, lists, bad, 1, output); }), 0x20016);
  EXPECT_EQ(Raised([&] { Sewing(s.body, nullptr, nullptr, lists, bad, 1, nullptr); }), 0x20020);
  EXPECT_EQ(s.shell->GetNbCellUses(), 1);
}

}  // namespace
