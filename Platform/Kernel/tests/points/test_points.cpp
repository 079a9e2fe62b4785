// Points, points on edge curves, macro points and the edge-curve iterator.
#include "PointsFixture.h"

namespace {

// Three edges of a unit cube meeting at the corner (1,0,0), each an edge
// curve of a line and pcurves on the faces' planes (planes with their own
// frames, so that the maps are not all identities).
struct Corner {
  KROPlane* bottom = nullptr;  // origin (1,1,0), u along -x, v along -y
  KROPlane* front = nullptr;   // origin (2,0,0), u along z, v along -x
  KROPlane* right = nullptr;   // origin (1,0,0), u along y, v along z
  KROLine* lx = nullptr;       // (0,0,0) -> (1,0,0)
  KROPLine* xBottom = nullptr; // x = 1 - t
  KROPLine* xFront = nullptr;  // x = t - 0.5
  KROEdgeCurve* ex = nullptr;
  KROLine* ly = nullptr;  // (1,0,0) -> (1,1,0)
  KROPLine* yBottom = nullptr;
  KROEdgeCurve* ey = nullptr;
  KROLine* lz = nullptr;  // (1,0,0) -> (1,0,1)
  KROPLine* zFront = nullptr;
  KROEdgeCurve* ez = nullptr;

  explicit Corner(KROGeoFactory* f) {
    bottom = f->CreatePlane(KROMathPoint(1, 1, 0), KROMathVector(-1, 0, 0), KROMathVector(0, -1, 0));
    front = f->CreatePlane(KROMathPoint(2, 0, 0), KROMathVector(0, 0, 1), KROMathVector(-1, 0, 0));
    right = f->CreatePlane(KROMathPoint(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    lx = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
    xBottom = f->CreatePLine(KROSurParam(0, 1), KROSurParam(1, 1), bottom);
    xFront = f->CreatePLine(KROSurParam(0, 2.5), KROSurParam(0, 0.5), front);
    KROCurve* cx[3] = {lx, xBottom, xFront};
    const int16_t ox[3] = {1, -1, 1};
    ex = f->CreateMergedCurve(3, cx, ox, 0.001);
    ly = f->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0));
    yBottom = f->CreatePLine(KROSurParam(0, 1), KROSurParam(0, 0), bottom);  // (1,y,0) -> (0, 1 - y)
    KROCurve* cy[2] = {ly, yBottom};
    ey = f->CreateMergedCurve(2, cy, nullptr, 0.001);
    lz = f->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(1, 0, 1));
    zFront = f->CreatePLine(KROSurParam(0, 1), KROSurParam(1, 1), front);  // (1,0,z) -> (z, 1)
    KROCurve* cz[2] = {lz, zFront};
    ez = f->CreateMergedCurve(2, cz, nullptr, 0.001);
  }
};

}  // namespace

TEST_F(PointsTest, SimplePointsAnswerTheirPositionAndSupport) {
  KROCartesianPoint* c = f->CreateCartesianPoint(KROMathPoint(1, 2, 3));
  EXPECT_TRUE(c->IsATypeOf(KROTypeCartesianPoint));
  EXPECT_TRUE(c->IsATypeOf(KROTypePointFamily));
  EXPECT_TRUE(c->IsAKindOf("KROPoint"));
  double xyz[3];
  c->GetCoord(xyz);
  EXPECT_EQ(xyz[2], 3.0);
  c->Transform(KROMathTransformation::Translation(KROMathVector(1, 0, 0)));
  EXPECT_EQ(c->GetMathPoint(), KROMathPoint(2, 2, 3));

  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4));
  KROPointOnCurve* pc = f->CreatePointOnCurve(line, KROCrvParam(2.5));
  EXPECT_TRUE(pc->IsATypeOf(KROTypePointOnCurve));
  EXPECT_FALSE(pc->IsATypeOf(KROTypePointOnEdgeCurve));
  EXPECT_EQ(pc->GetCurve(), line);
  EXPECT_LT(Dist(pc->GetMathPoint(), KROMathPoint(0, 0, 2.5)), 1e-15);
  EXPECT_EQ(line->GetUseCount(), 1);

  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROPointOnSurface* ps = f->CreatePointOnSurface(plane, KROSurParam(0.5, 2.0));
  EXPECT_TRUE(ps->IsATypeOf(KROTypePointOnSurface));
  EXPECT_LT(Dist(ps->GetMathPoint(), KROMathPoint(0, 0.5, 3)), 1e-15);
  KROSurParam uv;
  ASSERT_TRUE(ps->GetSurParamOn(plane, uv));
  EXPECT_EQ(uv.GetU(), 0.5);

  // Removing the point releases its curve, which goes with it when unused.
  line->AddRef();
  EXPECT_EQ(f->Remove(pc, 0), 1);
  EXPECT_FALSE(f->IsValidObject(line));
  line->Release();
}

TEST_F(PointsTest, PointOnEdgeCurveKnowsItsParameterOnEveryCurve) {
  Corner k(f);
  KROPointOnEdgeCurve* p = f->CreatePointOnEdgeCurve(k.ex, KROCrvParam(0.3), k.ex);
  EXPECT_TRUE(p->IsATypeOf(KROTypePointOnEdgeCurve));
  EXPECT_TRUE(p->IsATypeOf(KROTypePointOnCurve));
  EXPECT_TRUE(p->IsAKindOf("KROPointOnCurve"));
  EXPECT_EQ(p->GetEdgeCurve(), k.ex);
  EXPECT_EQ(p->GetCurve(), k.ex);
  EXPECT_LT(Dist(p->GetMathPoint(), KROMathPoint(0.3, 0, 0)), 1e-15);
  struct {
    KROCurve* curve;
    double expected;
  } params[] = {{k.ex, 0.3}, {k.lx, 0.3}, {k.xBottom, 0.7}, {k.xFront, 0.8}};
  for (const auto& c : params) {
    KROCrvParam t;
    ASSERT_TRUE(p->GetParamOnCurve(c.curve, t));
    EXPECT_NEAR(t.GetParam(), c.expected, 1e-12);
    EXPECT_LT(Dist(c.curve->EvalPoint(t), p->GetMathPoint()), 1e-12);
  }
  KROCrvParam t;
  EXPECT_FALSE(p->GetParamOnCurve(k.ly, t));

  // Made at a pcurve's parameter: the edge-curve parameter follows.
  KROPointOnEdgeCurve* q = f->CreatePointOnEdgeCurve(k.xFront, KROCrvParam(0.8), k.ex);
  EXPECT_NEAR(q->GetCrvParam().GetParam(), 0.3, 1e-12);

  // Made from (curve, parameter) pairs: the first fixes the position, each
  // is kept as given.
  KROCurve* curves[2] = {k.xBottom, k.xFront};
  const KROCrvParam values[2] = {KROCrvParam(0.7), KROCrvParam(0.8001)};
  KROPointOnEdgeCurve* r = f->CreatePointOnEdgeCurve(k.ex, 2, curves, values);
  EXPECT_NEAR(r->GetCrvParam().GetParam(), 0.3, 1e-12);
  ASSERT_TRUE(r->GetParamOnCurve(k.xFront, t));
  EXPECT_EQ(t.GetParam(), 0.8001);
  r->AddParamOnCurve(k.lx, KROCrvParam(0.2999));
  ASSERT_TRUE(r->GetParamOnCurve(k.lx, t));
  EXPECT_EQ(t.GetParam(), 0.2999);
  EXPECT_EQ(GeoInKey([&] { r->AddParamOnCurve(k.ly, KROCrvParam(0.0)); }), "GeoObInNotHeld");
  EXPECT_EQ(GeoInKey([&] { f->CreatePointOnEdgeCurve(k.ly, KROCrvParam(0.0), k.ex); }), "GeoObInNotHeld");

  // A curve added to the edge curve afterwards.
  KROPLine* again = f->CreatePLine(KROSurParam(1, 1), KROSurParam(0, 1), k.bottom);
  k.ex->AddCurve(again, 0.001, 1);
  ASSERT_TRUE(p->GetParamOnCurve(again, t));
  EXPECT_NEAR(t.GetParam(), 0.3, 1e-12);
  // The point uses its edge curve.
  EXPECT_EQ(f->Remove(k.ex, 1), 0);
}

TEST_F(PointsTest, MacroPointOnSeveralEdgeCurves) {
  Corner k(f);
  KROPointOnEdgeCurve* px = f->CreatePointOnEdgeCurve(k.ex, KROCrvParam(1.0), k.ex);
  KROPointOnEdgeCurve* py = f->CreatePointOnEdgeCurve(k.ey, KROCrvParam(0.0), k.ey);
  KROPointOnEdgeCurve* pz = f->CreatePointOnEdgeCurve(k.lz, KROCrvParam(0.0), k.ez);
  KROMacroPoint* m = f->CreateMacroPoint(px, py);
  EXPECT_TRUE(m->IsATypeOf(KROTypeMacroPoint));
  EXPECT_TRUE(m->IsAKindOf("KROMacroPoint"));
  EXPECT_EQ(m->AddPoint(pz), 1);
  EXPECT_EQ(m->AddPoint(pz), 0);
  ASSERT_EQ(m->GetNbPoints(), 3);
  EXPECT_EQ(m->GetPoint(1), px);
  EXPECT_EQ(m->GetPoint(3), pz);
  EXPECT_EQ(m->GetPoint(4), nullptr);
  EXPECT_LT(Dist(m->GetMathPoint(), KROMathPoint(1, 0, 0)), 1e-12);
  EXPECT_EQ(px->GetUseCount(), 1);

  // The point on a given edge curve, or on a curve of its tree.
  EXPECT_EQ(m->GetPointOnEdgeCurve(k.ey), py);
  EXPECT_EQ(m->GetPointOnEdgeCurve(k.ez), pz);
  EXPECT_EQ(m->GetPointOnEdgeCurve(k.lx), nullptr);
  KROPlane* diagonal = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  KROPLine* onDiagonal = f->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), diagonal);
  KROEdgeCurve* tree = f->CreateEdgeCurveWithPCurve(k.ex, onDiagonal, 1, 0.001);
  EXPECT_EQ(m->GetPointOnEdgeCurve(tree), px);

  // (u, v) on the faces' surfaces, found through the members' pcurves.
  struct {
    KROSurface* surface;
    double u, v;
  } uvs[] = {{k.bottom, 0.0, 1.0}, {k.front, 0.0, 1.0}};
  for (const auto& c : uvs) {
    KROSurParam uv;
    ASSERT_TRUE(m->GetSurParamOn(c.surface, uv));
    EXPECT_NEAR(uv.GetU(), c.u, 1e-12);
    EXPECT_NEAR(uv.GetV(), c.v, 1e-12);
  }
  KROSurParam uv;
  EXPECT_FALSE(m->GetSurParamOn(k.right, uv));
  // A point on the surface among the representations gives it directly.
  m->AddPoint(f->CreatePointOnSurface(k.right, KROSurParam(0.0, 0.0)));
  ASSERT_TRUE(m->GetSurParamOn(k.right, uv));
  EXPECT_EQ(uv.GetU(), 0.0);
  // The parameter on a curve of one of the members' edge curves.
  KROCrvParam t;
  ASSERT_TRUE(m->GetCrvParamOn(k.xBottom, t));
  EXPECT_NEAR(t.GetParam(), 0.0, 1e-12);
  ASSERT_TRUE(m->GetCrvParamOn(k.lz, t));
  EXPECT_NEAR(t.GetParam(), 0.0, 1e-12);

  // A Cartesian point of the scratch factory added to the vertex's point.
  EXPECT_FALSE(m->IncludesCartesianPoint());
  KROCartesianPoint* c = f->GetImplicitFactory()->CreateCartesianPoint(m->GetMathPoint());
  m->AddPoint(c);
  EXPECT_TRUE(m->IncludesCartesianPoint());
  EXPECT_EQ(m->GetCartesianPoint(), c);

  // Removal of a member, refusals.
  EXPECT_EQ(m->RemovePoint(pz), 1);
  EXPECT_EQ(m->RemovePoint(pz), 0);
  EXPECT_FALSE(m->ContainsPoint(pz));
  EXPECT_EQ(pz->GetUseCount(), 0);
  EXPECT_EQ(GeoInKey([&] { m->AddPoint(nullptr); }), "GeoObInNull");
  EXPECT_EQ(GeoInKey([&] { m->AddPoint(m); }), "GeoObInCycle");
  EXPECT_EQ(GeoInKey([&] { px->AttachPoint(m); }), "GeoObInCycle");
  KROMacroPoint* empty = f->CreateMacroPoint();
  EXPECT_EQ(GeoInKey([&] { empty->GetMathPoint(); }), "GeoObInEmptyPoint");
}

TEST_F(PointsTest, RemovingAMacroPointRemovesThePointsOnlyItHolds) {
  Corner k(f);
  KROPointOnEdgeCurve* px = f->CreatePointOnEdgeCurve(k.ex, KROCrvParam(1.0), k.ex);
  KROPointOnEdgeCurve* py = f->CreatePointOnEdgeCurve(k.ey, KROCrvParam(0.0), k.ey);
  KROMacroPoint* m = f->CreateMacroPoint(px, py);
  KROMacroPoint* other = f->CreateMacroPoint(px);
  KROEdgeCurve* keep = f->CreateEdgeCurve(k.ly);  // keeps the line of ey alive
  for (KROGeometry* g : {static_cast<KROGeometry*>(m), static_cast<KROGeometry*>(py), static_cast<KROGeometry*>(k.ey)})
    g->AddRef();  // readable as tombstones
  EXPECT_EQ(f->Remove(m, 0), 1);
  EXPECT_FALSE(f->IsValidObject(m));
  EXPECT_TRUE(f->IsValidObject(px));  // held by the other macro point
  EXPECT_FALSE(f->IsValidObject(py));
  EXPECT_FALSE(f->IsValidObject(k.ey));  // used by py alone
  EXPECT_TRUE(f->IsValidObject(k.ly));
  EXPECT_TRUE(f->IsValidObject(keep));
  EXPECT_EQ(other->GetNbPoints(), 1);
  EXPECT_EQ(m->GetNbPoints(), 0);
  for (KROGeometry* g : {static_cast<KROGeometry*>(m), static_cast<KROGeometry*>(py), static_cast<KROGeometry*>(k.ey)})
    g->Release();
}

TEST_F(PointsTest, CopiesShareTheSupportAndTheMembers) {
  Corner k(f);
  KROPointOnEdgeCurve* px = f->CreatePointOnEdgeCurve(k.ex, KROCrvParam(0.5), k.ex);
  KROMacroPoint* m = f->CreateMacroPoint(px);
  KROPoint* copy = f->CreatePointCopy(m);
  ASSERT_TRUE(copy->IsATypeOf(KROTypeMacroPoint));
  EXPECT_NE(copy, m);
  EXPECT_EQ(copy->GetRepresentation(1), px);
  EXPECT_EQ(px->GetUseCount(), 2);
  KROPoint* pcopy = f->CreatePointCopy(px);
  ASSERT_TRUE(pcopy->IsATypeOf(KROTypePointOnEdgeCurve));
  EXPECT_EQ(static_cast<KROPointOnEdgeCurve*>(pcopy)->GetEdgeCurve(), k.ex);
  EXPECT_LT(Dist(pcopy->GetMathPoint(), px->GetMathPoint()), 1e-15);
}

TEST_F(PointsTest, EdgeCurveConfirmsItsEndPoints) {
  Corner k(f);
  KROPointOnEdgeCurve* start = f->CreatePointOnEdgeCurve(k.ex, KROCrvParam(0.0), k.ex);
  KROPointOnEdgeCurve* end = f->CreatePointOnEdgeCurve(k.xBottom, KROCrvParam(0.0), k.ex);
  EXPECT_EQ(k.ex->ConfirmEndPoints(start, end), 2);
  // A point of another edge curve, and a point given an inconsistent
  // parameter on one curve, are not confirmed.
  KROPointOnEdgeCurve* elsewhere = f->CreatePointOnEdgeCurve(k.ey, KROCrvParam(1.0), k.ey);
  EXPECT_EQ(k.ex->ConfirmEndPoints(start, elsewhere), 1);
  KROCurve* curves[2] = {k.lx, k.xFront};
  const KROCrvParam values[2] = {KROCrvParam(1.0), KROCrvParam(1.2)};
  KROPointOnEdgeCurve* wrong = f->CreatePointOnEdgeCurve(k.ex, 2, curves, values);
  EXPECT_EQ(k.ex->ConfirmEndPoints(wrong, elsewhere), 0);
  EXPECT_EQ(k.ex->ConfirmEndPoints(nullptr, end), 1);
  // The two parameters of the ends are two distinct points of the edge curve.
  EXPECT_EQ(k.ex->CompareParams(KROCrvParam(0.0), KROCrvParam(1.0)), 2);
  EXPECT_EQ(k.ex->CompareParams(KROCrvParam(0.5), KROCrvParam(0.5 + Res() / 2)), 1);
}

// ------------------------------------------------------------ iterator

namespace {
struct Step {
  KROCurve* curve;
  int16_t orientation;
  int32_t pcurves;
};

std::vector<Step> Walk(KROEdgeCurveIterator& it) {
  std::vector<Step> out;
  int16_t o = 0;
  int32_t n = 0;
  while (KROCurve* c = it.Next(&o, &n)) out.push_back({c, o, n});
  return out;
}

std::vector<KROCurve*> Curves(const std::vector<Step>& steps) {
  std::vector<KROCurve*> out;
  for (const Step& s : steps) out.push_back(s.curve);
  return out;
}
}  // namespace

TEST_F(PointsTest, IteratorWalksTheTreeDepthFirst) {
  Corner k(f);
  KROPlane* diagonal = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  KROPLine* q = f->CreatePLine(KROSurParam(1, 0), KROSurParam(0, 0), diagonal);
  // root = {ex = {lx, xBottom(-1), xFront}, q(-1), e2 = {xBottom(-1)}}
  KROEdgeCurve* root = f->CreateEdgeCurveWithPCurve(k.ex, q, -1, 0.001);
  KROEdgeCurve* e2 = f->CreateEdgeCurve(k.xBottom, -1);
  ASSERT_EQ(root->AddCurve(e2, 0.001, 1), 1);

  KROEdgeCurveIterator it(root);
  const std::vector<Step> all = Walk(it);
  const std::vector<Step> expected = {{root, 1, 3},       {k.ex, 1, 2}, {k.lx, 1, 0}, {k.xBottom, -1, 1},
                                      {k.xFront, 1, 1},   {q, -1, 1},   {e2, 1, 1},   {k.xBottom, -1, 1}};
  ASSERT_EQ(all.size(), expected.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].curve, expected[i].curve) << i;
    EXPECT_EQ(all[i].orientation, expected[i].orientation) << i;
    EXPECT_EQ(all[i].pcurves, expected[i].pcurves) << i;
  }
  EXPECT_EQ(it.Next(), nullptr);

  // Each curve once.
  it.SetRepetitions(0);
  it.Reset();
  EXPECT_EQ(Curves(Walk(it)), (std::vector<KROCurve*>{root, k.ex, k.lx, k.xBottom, k.xFront, q, e2}));

  // Edge curves only; with mandatory surfaces, those holding a pcurve on each.
  it.SetTargetType(KROTypeEdgeCurveMerged);
  it.Reset();
  EXPECT_EQ(Curves(Walk(it)), (std::vector<KROCurve*>{root, k.ex, e2}));
  EXPECT_EQ(it.AppendMandatorySurface(k.bottom), 1);
  EXPECT_EQ(it.AppendMandatorySurface(k.front), 2);
  EXPECT_EQ(it.AppendMandatorySurface(k.bottom), 1);
  EXPECT_EQ(it.GetSurfaceNumber(k.front), 2);
  EXPECT_EQ(it.GetSurfaceNumber(diagonal), 0);
  it.Reset();
  EXPECT_EQ(Curves(Walk(it)), (std::vector<KROCurve*>{root, k.ex}));

  // The pcurves of the current curve on a numbered surface.
  it.Reset();
  ASSERT_EQ(it.Next(), root);
  int16_t o = 0;
  EXPECT_EQ(it.NextPCurveOn(1, &o), k.xBottom);
  EXPECT_EQ(o, -1);
  EXPECT_EQ(it.NextPCurveOn(1), nullptr);  // met once, though held twice
  it.LocalReset();
  EXPECT_EQ(it.NextPCurveOn(1), k.xBottom);
  EXPECT_EQ(it.NextPCurveOn(2), k.xFront);
  EXPECT_EQ(it.NextPCurveOn(3), nullptr);  // no such surface number

  // Without leaf scan the walk stops below a curve it gives.
  it.CancelAllMandatorySurfaces();
  it.SetLeafScan(0);
  it.Reset();
  EXPECT_EQ(Curves(Walk(it)), (std::vector<KROCurve*>{root}));
  it.SetLeafScan(1);

  // Mandatory pcurves.
  it.AppendMandatoryPCurve(k.xFront);
  it.Reset();
  EXPECT_EQ(Curves(Walk(it)), (std::vector<KROCurve*>{root, k.ex}));
  it.CancelAllMandatoryPCurves();

  // Pcurves on one surface.
  it.SetTargetType(KROTypePCurve);
  it.AppendMandatorySurface(k.bottom);
  it.Reset();
  EXPECT_EQ(Curves(Walk(it)), (std::vector<KROCurve*>{k.xBottom}));
}

TEST_F(PointsTest, IteratorMakesPointsOnSubCurves) {
  Corner k(f);
  KROEdgeCurve* e2 = f->CreateEdgeCurve(k.xBottom, -1);  // x = 1 + s2
  KROCurve* members[2] = {k.ex, e2};
  KROEdgeCurve* root = f->CreateMergedCurve(2, members, nullptr, 0.001);
  KROPointOnEdgeCurve* old = f->CreatePointOnEdgeCurve(root, KROCrvParam(0.25), root);
  KROEdgeCurveIterator it(root);
  KROPointOnEdgeCurve* made = nullptr;
  ASSERT_EQ(it.MakeSimplifiedPoec(old, &made, e2), 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetEdgeCurve(), e2);
  EXPECT_NEAR(made->GetCrvParam().GetParam(), -0.75, 1e-12);
  EXPECT_LT(Dist(made->GetMathPoint(), old->GetMathPoint()), 1e-12);
  ASSERT_EQ(it.MakeSimplifiedPoec(old, &made, k.ex), 1);
  EXPECT_NEAR(made->GetCrvParam().GetParam(), 0.25, 1e-12);
  // Not an edge curve of the tree.
  EXPECT_EQ(it.MakeSimplifiedPoec(old, &made, k.ey), 0);
  EXPECT_EQ(made, nullptr);
}
