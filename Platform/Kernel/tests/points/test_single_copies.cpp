// One copy made at once (KROTransformedCopy, KROCopyPCurveOn) against the
// managers it stands for: the same objects, the same sharing of what they
// depend on, the same refusals, nothing left behind by a failure.
#include <algorithm>
#include <vector>

#include "KROCylinder.h"
#include "KROFactoryFailure.h"
#include "KROMathTransformation.h"
#include "KROPCircle.h"
#include "KROTransfoManager.h"
#include "PointsFixture.h"

namespace {

// The message key of any error fn raises, "" when nothing is raised.
std::string AnyKey(const std::function<void()>& fn) {
  try {
    fn();
  } catch (KROErrorThrow& e) {
    return e.Get() ? e.Get()->GetMsgId() : "<none>";
  }
  return "";
}

// Objects of every family a copy handles, with dependencies: a line and an
// arc, a plane and a cylinder (r = 2), a PLine on the plane and a PCircle on
// it, a parallel of the cylinder, the edge curve of the line and the PLine
// (its pcurve carries the plane along), a point on that edge curve and a
// macro point holding it with a point on the plane.
struct Sources {
  KROLine* line;
  KROCircle* arc;
  KROPlane* plane;
  KROCylinder* cylinder;
  KROPLine* pline;
  KROPCircle* pcircle;
  KROPLine* parallel;
  KROEdgeCurve* edge;
  KROPointOnEdgeCurve* onEdge;
  KROMacroPoint* vertex;

  explicit Sources(KROGeoFactory* f) {
    line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0));
    arc = f->CreateCircle(KROMathAxis(KROMathPoint(1, 2, 3)), 1.5, 0.2, 2.9);
    plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    cylinder = f->CreateCylinder(KROMathAxis(), 2.0, -1.0, 3.0, 0.0, 2 * KROPI);
    pline = f->CreatePLine(KROSurParam(0, 0), KROSurParam(4, 0), plane);
    pcircle = f->CreatePCircle(0.75, KROSurParam(1, -1), -0.4, 2.2, plane);
    parallel = f->CreatePLine(KROSurParam(0.5, 1.25), KROSurParam(5.5, 1.25), cylinder);
    KROCurve* curves[2] = {line, pline};
    edge = f->CreateMergedCurve(2, curves, nullptr, 0.001);
    KROCurve* on[1] = {pline};
    const KROCrvParam at[1] = {KROCrvParam(1.7)};
    onEdge = f->CreatePointOnEdgeCurve(edge, 1, on, at);
    vertex = f->CreateMacroPoint(onEdge, f->CreatePointOnSurface(plane, KROSurParam(1.7, 0.0)));
  }
  std::vector<KROGeometry*> All() const {
    return {line, arc, plane, cylinder, pline, pcircle, parallel, edge, onEdge, vertex};
  }
};

// Points read off an object: a point's position, a curve's points at five
// places of its limits, a surface's on a 3 x 3 grid of a window of its
// limits.
std::vector<KROMathPoint> Probe(KROGeometry* g) {
  std::vector<KROMathPoint> out;
  if (auto* p = dynamic_cast<KROPoint*>(g)) {
    out.push_back(p->GetMathPoint());
  } else if (auto* c = dynamic_cast<KROCurve*>(g)) {
    KROCrvLimits l;
    c->GetLimits(l);
    for (double share : {0.0, 0.1, 0.5, 0.77, 1.0})
      out.push_back(c->EvalPoint(l.GetLowValue() + share * (l.GetHighValue() - l.GetLowValue())));
  } else if (auto* s = dynamic_cast<KROSurface*>(g)) {
    KROSurLimits l;
    s->GetLimits(l);
    double u0, u1, v0, v1;
    l.GetExtremities(u0, u1, v0, v1);
    // Planes have the model's size: a window of a few units near the origin.
    const double ua = std::max(u0, -3.0), va = std::max(v0, -3.0);
    const double du = std::min(u1 - ua, 6.0), dv = std::min(v1 - va, 6.0);
    for (double a : {0.0, 0.35, 1.0})
      for (double b : {0.0, 0.6, 1.0}) out.push_back(s->EvalPoint(ua + a * du, va + b * dv));
  }
  return out;
}

// A rigid motion followed by a scaling of ratio 2.
KROMathTransformation Similitude() {
  return KROMathTransformation::Scaling(KROMathPoint(0.5, -1.0, 2.0), 2.0) *
         KROMathTransformation::Translation(KROMathVector(1.0, 2.0, -3.0)) *
         KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(1, 2, 2), 0.9);
}

}  // namespace

TEST_F(PointsTest, AMovedCopyMadeAloneIsTheManagersCopy) {
  const struct {
    const char* name;
    KROMathTransformation t;
  } moves[] = {{"similitude", Similitude()},
               {"translation", KROMathTransformation::Translation(KROMathVector(0, 0, 30))},
               {"identity", KROMathTransformation()}};
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  Sources s(f);
  const std::vector<KROGeometry*> all = s.All();
  for (const auto& move : moves)
    for (KROGeoFactory* target : {static_cast<KROGeoFactory*>(nullptr), other})
      for (size_t k = 0; k < all.size(); ++k) {
        KROGeometry* source = all[k];
        SCOPED_TRACE(std::string(move.name) + (target ? ", other factory, " : ", same factory, ") + source->IsA());
        KROGeoFactory* into = target ? target : f;
        // The manager's copy (type 1: always a copy).
        int count = into->GetNbObjects();
        KROTransfoManager tm(move.t, target, 1);
        tm.Add(source);
        tm.Run();
        KROGeometry* theirs = tm.GetImage(source);
        const int theirsMade = into->GetNbObjects() - count;
        // The copy made alone.
        count = into->GetNbObjects();
        KROGeometry* ours = KROTransformedCopy(source, move.t, target);
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(into->GetNbObjects() - count, theirsMade);
        EXPECT_NE(ours, source);
        EXPECT_EQ(ours->GetFactory(), into);
        EXPECT_STREQ(ours->IsA(), theirs->IsA());
        // What the copy depends on is shared or copied as the manager does.
        std::vector<KROGeometry*> from, mine, manager;
        source->GetLinks(from, 0);
        ours->GetLinks(mine, 0);
        theirs->GetLinks(manager, 0);
        ASSERT_EQ(mine.size(), from.size());
        ASSERT_EQ(manager.size(), from.size());
        for (size_t i = 0; i < from.size(); ++i) {
          EXPECT_EQ(mine[i] == from[i], manager[i] == from[i]) << i;
          EXPECT_EQ(mine[i]->GetFactory(), into) << i;
        }
        // Where it lies: as the manager's copy, bit for bit, and where the
        // transformation puts the source.
        const std::vector<KROMathPoint> a = Probe(source), b = Probe(ours), c = Probe(theirs);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(b.size(), a.size());
        ASSERT_EQ(c.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) {
          EXPECT_EQ(b[i].GetX(), c[i].GetX()) << i;
          EXPECT_EQ(b[i].GetY(), c[i].GetY()) << i;
          EXPECT_EQ(b[i].GetZ(), c[i].GetZ()) << i;
          EXPECT_LT(Dist(b[i], move.t * a[i]), 1e-11) << i;
        }
      }
  PLXCloseRootContainer(other);
}

TEST_F(PointsTest, AMovedCopyMadeAloneRefusesAndLeavesNothingBehind) {
  Sources s(f);
  const KROMathTransformation t = Similitude();
  const int count = f->GetNbObjects();
  EXPECT_EQ(GeoInKey([&] { KROTransformedCopy(nullptr, t); }), "GeoObInNull");
  // Not a similitude: a shear.
  const KROMathTransformation shear(KROMathVector(1, 0, 0), KROMathVector(0.5, 1, 0), KROMathVector(0, 0, 1),
                                    KROMathVector(0, 0, 0));
  EXPECT_EQ(GeoInKey([&] { KROTransformedCopy(s.edge, shear); }), "GeoObInTransformation");
  EXPECT_EQ(f->GetNbObjects(), count);
  // A creation failing inside the copy: the copies made before it go too
  // (the edge curve's line, plane and PLine come before the edge curve).
  for (int nth = 1; nth <= 4; ++nth) {
    KROFactoryRaiseAtCreation(f, nth);
    EXPECT_EQ(AnyKey([&] { KROTransformedCopy(s.edge, t); }), "GeoObIntForcedFailure") << nth;
    EXPECT_EQ(f->GetNbObjects(), count) << nth;
  }
  KROFactoryRaiseAtCreation(f, 0);
  auto* copy = dynamic_cast<KROEdgeCurve*>(KROTransformedCopy(s.edge, t));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(f->GetNbObjects(), count + 4);
  EXPECT_LT(Dist(copy->EvalPoint(KROCrvParam(1.7)), t * KROMathPoint(1.7, 0, 0)), 1e-11);
  // A removed object.
  KROLine* gone = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  f->Remove(gone);
  const int after = f->GetNbObjects();
  EXPECT_EQ(GeoInKey([&] { KROTransformedCopy(gone, t); }), "GeoObInRemoved");
  EXPECT_EQ(f->GetNbObjects(), after);
}

TEST_F(PointsTest, APCurveCopiedOntoAnotherSurfaceKeepsItsParameters) {
  Sources s(f);
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  const KROMathTransformation t = Similitude();
  // Each pcurve onto a moved copy of its surface, in this factory and in
  // another one: the copy lies where the transformation puts the source.
  const struct {
    KROPCurve* pcurve;
    KROSurface* surface;
  } cases[] = {{s.pline, s.plane}, {s.pcircle, s.plane}, {s.parallel, s.cylinder}};
  for (const auto& c : cases)
    for (KROGeoFactory* into : {f, other}) {
      SCOPED_TRACE(std::string(c.pcurve->IsA()) + (into == f ? ", same factory" : ", other factory"));
      auto* moved = static_cast<KROSurface*>(KROTransformedCopy(c.surface, t, into));
      const int count = into->GetNbObjects();
      KROPCurve* ours = KROCopyPCurveOn(c.pcurve, moved);
      ASSERT_NE(ours, nullptr);
      EXPECT_EQ(into->GetNbObjects(), count + 1);
      EXPECT_EQ(ours->GetFactory(), into);
      EXPECT_EQ(ours->GetSurface(), moved);
      EXPECT_STREQ(ours->IsA(), c.pcurve->IsA());
      EXPECT_EQ(moved->GetUseCount(), 1);
      // The clone manager with the surface's image given.
      KROCloneManager cm(into);
      cm.Add(c.surface, moved);
      auto* theirs = static_cast<KROPCurve*>(cm.Clone(c.pcurve));
      KROCrvLimits a, b, m;
      c.pcurve->GetLimits(a);
      ours->GetLimits(b);
      theirs->GetLimits(m);
      EXPECT_EQ(b.GetLowValue(), a.GetLowValue());
      EXPECT_EQ(b.GetHighValue(), a.GetHighValue());
      c.pcurve->GetMaxLimits(a);
      ours->GetMaxLimits(b);
      EXPECT_EQ(b.GetLowValue(), a.GetLowValue());
      EXPECT_EQ(b.GetHighValue(), a.GetHighValue());
      for (double share : {0.0, 0.3, 0.5, 1.0}) {
        const double at = m.GetLowValue() + share * (m.GetHighValue() - m.GetLowValue());
        const KROSurParam uv = c.pcurve->EvalSurParam(at), mine = ours->EvalSurParam(at),
                         manager = theirs->EvalSurParam(at);
        EXPECT_EQ(mine.GetU(), uv.GetU());
        EXPECT_EQ(mine.GetV(), uv.GetV());
        EXPECT_EQ(mine.GetU(), manager.GetU());
        EXPECT_EQ(mine.GetV(), manager.GetV());
        EXPECT_LT(Dist(ours->EvalPoint(at), t * c.pcurve->EvalPoint(at)), 1e-11) << share;
      }
      // The source is left as it was.
      EXPECT_EQ(c.pcurve->GetSurface(), c.surface);
    }
  // Refusals leave nothing.
  const int count = f->GetNbObjects();
  EXPECT_EQ(GeoInKey([&] { KROCopyPCurveOn(nullptr, s.plane); }), "GeoObInNull");
  EXPECT_EQ(GeoInKey([&] { KROCopyPCurveOn(s.pline, nullptr); }), "GeoObInNull");
  KROPlane* gone = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
  f->Remove(gone);
  EXPECT_EQ(GeoInKey([&] { KROCopyPCurveOn(s.pline, gone); }), "GeoObInRemoved");
  EXPECT_EQ(f->GetNbObjects(), count);
  KROFactoryRaiseAtCreation(f, 1);
  EXPECT_EQ(AnyKey([&] { KROCopyPCurveOn(s.pline, s.cylinder); }), "GeoObIntForcedFailure");
  EXPECT_EQ(f->GetNbObjects(), count);
  PLXCloseRootContainer(other);
}

TEST_F(PointsTest, APointOnAnEdgeCurveOfManyCurvesKeepsEveryParameter) {
  // The segment x in [0, 4] of the x axis: the line t = x, PLines t = x on
  // the planes z = 0 and y = 0, and a PLine run backwards (t = 4 - x) on a
  // plane leaning on the axis. A point given on one curve has its parameter
  // computed on the three others; more given later are kept too.
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0));
  KROPlane* flat = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* upright = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROPlane* leaning = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  KROPLine* a = f->CreatePLine(KROSurParam(0, 0), KROSurParam(4, 0), flat);
  KROPLine* b = f->CreatePLine(KROSurParam(0, 0), KROSurParam(4, 0), upright);
  KROPLine* back = f->CreatePLine(KROSurParam(4, 0), KROSurParam(0, 0), leaning);
  KROCurve* curves[4] = {line, a, b, back};
  const int16_t orientations[4] = {1, 1, 1, -1};
  KROEdgeCurve* edge = f->CreateMergedCurve(4, curves, orientations, 0.001);
  const double x = 1.5;
  // The parameter of x on each curve, and on the edge curve (its line's).
  auto expected = [](const KROCurve* c, const KROCurve* reversed, double at) { return c == reversed ? 4.0 - at : at; };
  KROCurve* on[1] = {a};
  const KROCrvParam at[1] = {KROCrvParam(x)};
  KROPointOnEdgeCurve* p = f->CreatePointOnEdgeCurve(edge, 1, on, at);
  auto check = [&](KROPointOnEdgeCurve* q, double where, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_LT(Dist(q->GetMathPoint(), KROMathPoint(where, 0, 0)), 1e-12);
    const std::vector<KROCurve*> all = {edge, line, a, b, back};
    for (KROCurve* c : all) {
      KROCrvParam t;
      ASSERT_TRUE(q->GetParamOnCurve(c, t)) << c->IsA();
      EXPECT_NEAR(t.GetParam(), expected(c, back, where), 1e-12) << c->IsA();
    }
  };
  check(p, x, "given on one curve");
  // Given on three curves (more than a point keeps in place), one of them
  // given again.
  p->AddParamOnCurve(b, KROCrvParam(1.25));
  p->AddParamOnCurve(back, KROCrvParam(2.5));
  p->AddParamOnCurve(b, KROCrvParam(x));
  check(p, x, "given on three curves");
  KROCrvParam t;
  ASSERT_TRUE(p->GetParamOnCurve(b, t));
  EXPECT_EQ(t.GetParam(), x);
  // Copies keep what was given and compute the rest again.
  auto* copy = dynamic_cast<KROPointOnEdgeCurve*>(f->CreatePointCopy(p));
  ASSERT_NE(copy, nullptr);
  check(copy, x, "a point copy");
  KROCloneManager cm(f);
  auto* clone = dynamic_cast<KROPointOnEdgeCurve*>(cm.Clone(p));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetEdgeCurve(), edge);
  check(clone, x, "a clone on the same edge curve");
  // A point given on the reversed curve alone.
  KROCurve* onBack[1] = {back};
  const KROCrvParam atBack[1] = {KROCrvParam(4.0 - 3.2)};
  check(f->CreatePointOnEdgeCurve(edge, 1, onBack, atBack), 3.2, "given on the reversed curve");
}

// The objects added are checked again when the manager runs (all at once):
// one removed since, or whose factory closed since, is refused as its check
// alone refuses it, before anything moves.
TEST_F(PointsTest, AManagerRefusesAnObjectGoneSinceItWasAdded) {
  const KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(1, 2, 3));
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROLine* first = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* gone = f->CreateLine(KROMathPoint(0, 1, 0), KROMathPoint(1, 1, 0));
  KROLine* last = f->CreateLine(KROMathPoint(0, 2, 0), KROMathPoint(1, 2, 0));
  KROLine* foreign = other->CreateLine(KROMathPoint(0, 3, 0), KROMathPoint(1, 3, 0));
  const KROMathPoint firstAt = first->EvalPoint(KROCrvParam(0.5)), lastAt = last->EvalPoint(KROCrvParam(0.5));
  {
    KROTransfoManager tm(t, nullptr, 2);
    for (KROGeometry* g : std::vector<KROGeometry*>{first, gone, last}) tm.Add(g);
    f->Remove(gone);
    EXPECT_EQ(GeoInKey([&] { tm.Run(); }), "GeoObInRemoved");
  }
  {
    KROTransfoManager tm(t, nullptr, 2);
    for (KROGeometry* g : std::vector<KROGeometry*>{first, foreign, last}) tm.Add(g);
    PLXCloseRootContainer(other);
    EXPECT_EQ(GeoInKey([&] { tm.Run(); }), "GeoObInForeign");
  }
  // Nothing moved.
  EXPECT_EQ(Dist(first->EvalPoint(KROCrvParam(0.5)), firstAt), 0.0);
  EXPECT_EQ(Dist(last->EvalPoint(KROCrvParam(0.5)), lastAt), 0.0);
}
