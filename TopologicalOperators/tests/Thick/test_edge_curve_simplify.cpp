// Edge-curve simplification on a unit square face whose every edge curve
// wraps a simpler edge curve holding the side's pline: with an order that
// prefers the inner curves every edge moves onto its inner curve, keeps its
// pline and gets new points at its vertices; the default order (the root
// first among equals) changes nothing; edges bounding no face never change.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveSimplify.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROVertex.h"

using namespace kro_fixtures;

namespace {

struct Square {
  KROBody* body;
  KROFace* face;
  std::vector<KROEdge*> edges;
  std::set<KROEdgeCurve*> roots, inner;
};

// Each side: root = merged(inner), inner = merged(pline).
Square MakeSquare(KROGeoFactory* f) {
  Square s;
  const std::vector<KROMathPoint> p = {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0),
                                       KROMathPoint(0, 1, 0)};
  KROPlane* plane = f->CreatePlane(p[0], p[1], p[3]);
  s.body = f->CreateBody();
  KROShell* shell = s.body->CreateShell(3);
  s.body->AddDomain(shell);
  s.face = s.body->CreateFace();
  s.face->SetSurface(plane, 1);
  KROLoop* loop = s.body->CreateLoop(1);
  s.face->AddDomain(loop);
  std::vector<KROVertex*> v(4, nullptr);
  for (auto& x : v) {
    x = s.body->CreateVertex();
    x->SetPoint(f->CreateMacroPoint());
  }
  for (size_t i = 0; i < 4; ++i) {
    KROSurParam a, b;
    plane->GetParamOfPoint(p[i], a);
    plane->GetParamOfPoint(p[(i + 1) % 4], b);
    KROPLine* side = f->CreatePLine(a, b, plane);
    KROCurve* m1[1] = {side};
    KROEdgeCurve* inner = f->CreateMergedCurve(1, m1, nullptr, 0.0);
    KROCurve* m2[1] = {inner};
    KROEdgeCurve* root = f->CreateMergedCurve(1, m2, nullptr, 0.0);
    s.inner.insert(inner);
    s.roots.insert(root);
    KROEdge* e = s.body->CreateEdge();
    e->SetCurve(root, 1);
    KROPointOnEdgeCurve* ps = f->CreatePointOnEdgeCurve(root, root->GetStartParam(), root);
    KROPointOnEdgeCurve* pt = f->CreatePointOnEdgeCurve(root, root->GetEndParam(), root);
    KROVertex* a0 = v[i];
    KROVertex* b0 = v[(i + 1) % 4];
    static_cast<KROMacroPoint*>(a0->GetPoint())->AddPoint(ps);
    static_cast<KROMacroPoint*>(b0->GetPoint())->AddPoint(pt);
    e->AddBoundingCell(a0, 1, nullptr, ps);
    e->AddBoundingCell(b0, -1, nullptr, pt);
    s.face->AddBoundingCell(e, 1, loop, side);
    s.edges.push_back(e);
  }
  loop->Done();
  shell->AddCell(s.face, 1);
  s.body->Completed(0, "square");
  return s;
}

// The inner curves go first.
int InnerFirst(KROEdgeCurve* a, KROEdgeCurve* b, void* context) {
  const auto* inner = static_cast<std::set<KROEdgeCurve*>*>(context);
  return inner->count(a) && !inner->count(b) ? 1 : 0;
}

}  // namespace

TEST(EdgeCurveSimplify, InnerCurvesTaken) {
  FactoryScope f;
  Square s = MakeSquare(f);
  KROEdgeCurveSimplify op(s.body, nullptr, nullptr, nullptr);
  op.SetComparator(InnerFirst, &s.inner);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 4);
  EXPECT_EQ(op.GetNumberOfChangedCoEdges(), 4);
  EXPECT_EQ(op.GetNumberOfChangedMacroPoints(), 4);
  for (KROEdge* e : s.edges) {
    int16_t changed = 0;
    KROEdgeCurve* old = op.GetOldEdgeCurve(e, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(s.roots.count(old), 1u);
    EXPECT_EQ(s.inner.count(e->GetCurve()), 1u);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    EXPECT_EQ(a->GetGeometryOnEdge(e, 1)->GetEdgeCurve(), e->GetCurve());
    EXPECT_EQ(b->GetGeometryOnEdge(e, -1)->GetEdgeCurve(), e->GetCurve());
    EXPECT_NE(e->GetGeometryOnFace(s.face, 1), nullptr);
  }
  ExpectValid(s.body);
  // A new single-mode setting forgets the old curves.
  op.SetSingle(s.edges[0]);
  int16_t changed = 1;
  EXPECT_EQ(op.GetOldEdgeCurve(s.edges[0], &changed), s.edges[0]->GetCurve());
  EXPECT_EQ(changed, 0);
}

TEST(EdgeCurveSimplify, RootFirstAmongEqualsChangesNothing) {
  FactoryScope f;
  Square s = MakeSquare(f);
  KROEdgeCurveSimplify op(s.body, s.edges[1]);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 0);
  EXPECT_EQ(op.GetNumberOfChangedMacroPoints(), 0);
  int16_t changed = 1;
  EXPECT_EQ(op.GetOldEdgeCurve(s.edges[1], &changed), s.edges[1]->GetCurve());
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(s.roots.count(s.edges[1]->GetCurve()), 1u);
}

TEST(EdgeCurveSimplify, EdgesWithoutFacesKeepTheirCurves) {
  FactoryScope f;
  KROBody* line = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0)});
  KROListPtrKROCell edges;
  line->GetAllCells(edges, 1);
  std::vector<KROEdgeCurve*> before;
  for (int i = 1; i <= edges.Size(); ++i) before.push_back(static_cast<KROEdge*>(edges[i])->GetCurve());
  std::set<KROEdgeCurve*> none;
  KROEdgeCurveSimplify op(line, nullptr, nullptr, nullptr);
  op.SetComparator(InnerFirst, &none);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 0);
  for (int i = 1; i <= edges.Size(); ++i)
    EXPECT_EQ(static_cast<KROEdge*>(edges[i])->GetCurve(), before[static_cast<size_t>(i - 1)]);
}

TEST(EdgeCurveSimplify, ImposedPCurves) {
  FactoryScope f;
  Square s = MakeSquare(f);
  KROPCurve* p = s.edges[0]->GetGeometryOnFace(s.face, 1);
  KROPCurve* q = s.edges[1]->GetGeometryOnFace(s.face, 1);
  KROEdgeCurveSimplify op(s.body, s.edges[0]);
  EXPECT_EQ(op.AppendMandatoryPCurve(s.edges[0], p, s.face), 1);
  EXPECT_EQ(op.AppendMandatoryPCurve(s.edges[0], p, s.face), 0);
  EXPECT_EQ(op.AppendMandatoryPCurve(s.edges[1], p, s.face), 1);
  EXPECT_EQ(op.RemoveMandatoryPCurve(q), 0);
  EXPECT_EQ(op.RemoveMandatoryPCurve(p), 1);
  EXPECT_EQ(op.RemoveMandatoryPCurve(p), 0);
}

// Every edge is checked before any changes: a vertex of the last edge
// without a macro point stops the run with the body as it was.
TEST(EdgeCurveSimplify, CheckedBeforeAnyChange) {
  FactoryScope f;
  Square s = MakeSquare(f);
  KROVertex *a = nullptr, *b = nullptr;
  s.edges[2]->GetVertices(&a, &b);
  b->SetPoint(f.Get()->CreateCartesianPoint(KROMathPoint(0, 1, 0)));
  KROEdgeCurveSimplify op(s.body, nullptr, nullptr, nullptr);
  op.SetComparator(InnerFirst, &s.inner);
  const CaughtError e = CatchError([&] { op.Run(); });
  EXPECT_EQ(e.key, "TopOpIntBadTopology");
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 0);
  for (KROEdge* edge : s.edges) EXPECT_EQ(s.roots.count(edge->GetCurve()), 1u);
}
