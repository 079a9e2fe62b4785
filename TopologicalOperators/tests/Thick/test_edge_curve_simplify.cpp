// Edge-curve simplification on a unit square face whose every edge curve
// wraps a simpler edge curve holding the side's pline: with an order that
// prefers the inner curves every edge moves onto its inner curve, keeps its
// pline and gets new points at its vertices; the default order (the root
// first among equals) changes nothing; edges bounding no face never change.
// Two edges on one inner curve share their point at the vertex between
// them, made once or found there from an earlier run; a seam edge keeps
// each side's pcurve on its own border; the traces follow the debug row.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveSimplify.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KROSolidFixtures.h"
#include "KROhkDbgPilot.h"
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

// Each side: root = merged(inner), inner = merged(pline). With `split`,
// the side from (0,0,0) to (1,0,0) is two edges meeting at (0.5,0,0), each
// on a root of its own wrapping the side's one inner curve (the last
// vertex of `vertices`).
Square MakeSquare(KROGeoFactory* f, bool split = false, std::vector<KROVertex*>* vertices = nullptr) {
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
    s.inner.insert(inner);
    KROVertex* middle = nullptr;
    if (split && i == 0) {
      middle = s.body->CreateVertex();
      middle->SetPoint(f->CreateMacroPoint());
      v.push_back(middle);
    }
    // The pieces of the side: [0, 1] of its parameter, or [0, 1/2], [1/2, 1].
    const double cuts[3] = {0.0, middle ? 0.5 : 1.0, 1.0};
    KROVertex* at[3] = {v[i], middle ? middle : v[(i + 1) % 4], v[(i + 1) % 4]};
    for (int k = 0; k < (middle ? 2 : 1); ++k) {
      KROCurve* m2[1] = {inner};
      KROEdgeCurve* root = f->CreateMergedCurve(1, m2, nullptr, 0.0);
      s.roots.insert(root);
      KROEdge* e = s.body->CreateEdge();
      e->SetCurve(root, 1);
      const KROCrvParam a0 = root->GetStartParam(), b0 = root->GetEndParam();
      KROPointOnEdgeCurve* ps = f->CreatePointOnEdgeCurve(root, KROCrvParam(a0, b0, cuts[k]), root);
      KROPointOnEdgeCurve* pt = f->CreatePointOnEdgeCurve(root, KROCrvParam(a0, b0, cuts[k + 1]), root);
      static_cast<KROMacroPoint*>(at[k]->GetPoint())->AddPoint(ps);
      static_cast<KROMacroPoint*>(at[k + 1]->GetPoint())->AddPoint(pt);
      e->AddBoundingCell(at[k], 1, nullptr, ps);
      e->AddBoundingCell(at[k + 1], -1, nullptr, pt);
      s.face->AddBoundingCell(e, 1, loop, side);
      s.edges.push_back(e);
    }
  }
  if (vertices) *vertices = v;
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

namespace {

// Points of a vertex's macro point.
int NbPointsAt(KROVertex* v) { return static_cast<KROMacroPoint*>(v->GetPoint())->GetNbPoints(); }

}  // namespace

// The split side's two edges move onto their one inner curve: the vertex
// between them gets one new point, used by both (the first edge's end is
// the second's start); each other vertex of the side one new point.
TEST(EdgeCurveSimplify, EdgesOnOneCurveShareTheirPointAtAVertex) {
  FactoryScope f;
  std::vector<KROVertex*> v;
  Square s = MakeSquare(f, true, &v);
  ASSERT_EQ(s.edges.size(), 5u);
  KROEdgeCurve* inner = static_cast<KROEdgeCurve*>(s.edges[0]->GetCurve()->GetCurve(1));
  ASSERT_EQ(s.inner.count(inner), 1u);
  std::set<KROEdgeCurve*> preferred = {inner};
  const int before[3] = {NbPointsAt(v[0]), NbPointsAt(v[4]), NbPointsAt(v[1])};
  KROEdgeCurveSimplify op(s.body, nullptr, nullptr, nullptr);
  op.SetComparator(InnerFirst, &preferred);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 2);
  EXPECT_EQ(op.GetNumberOfChangedCoEdges(), 2);
  EXPECT_EQ(op.GetNumberOfChangedMacroPoints(), 3);
  EXPECT_EQ(s.edges[0]->GetCurve(), inner);
  EXPECT_EQ(s.edges[1]->GetCurve(), inner);
  KROPointOnEdgeCurve* shared = v[4]->GetGeometryOnEdge(s.edges[0], -1);
  EXPECT_EQ(shared->GetEdgeCurve(), inner);
  EXPECT_EQ(v[4]->GetGeometryOnEdge(s.edges[1], 1), shared);
  EXPECT_EQ(NbPointsAt(v[0]), before[0] + 1);
  EXPECT_EQ(NbPointsAt(v[4]), before[1] + 1);
  EXPECT_EQ(NbPointsAt(v[1]), before[2] + 1);
  ExpectValid(s.body);
}

// One edge of the split side first, then the other in a second run: the
// point the first run made at the vertex between them exists when the
// second runs, and is taken rather than made again.
TEST(EdgeCurveSimplify, APointThatExistedBeforeTheRunIsTaken) {
  FactoryScope f;
  std::vector<KROVertex*> v;
  Square s = MakeSquare(f, true, &v);
  KROEdgeCurve* inner = static_cast<KROEdgeCurve*>(s.edges[0]->GetCurve()->GetCurve(1));
  std::set<KROEdgeCurve*> preferred = {inner};
  KROEdgeCurveSimplify op(s.body, s.edges[0]);
  op.SetComparator(InnerFirst, &preferred);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 1);
  EXPECT_EQ(op.GetNumberOfChangedMacroPoints(), 2);
  KROPointOnEdgeCurve* made = v[4]->GetGeometryOnEdge(s.edges[0], -1);
  ASSERT_EQ(made->GetEdgeCurve(), inner);
  const int middle = NbPointsAt(v[4]);
  op.SetSingle(s.edges[1]);
  op.SetComparator(InnerFirst, &preferred);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 1);
  EXPECT_EQ(s.edges[1]->GetCurve(), inner);
  EXPECT_EQ(v[4]->GetGeometryOnEdge(s.edges[1], 1), made);
  EXPECT_EQ(NbPointsAt(v[4]), middle);
  // Only the far end of the second edge took a new point.
  EXPECT_EQ(op.GetNumberOfChangedMacroPoints(), 3);
  ExpectValid(s.body);
}

// The seam of a cylinder skin (pcurve u = 2 pi r on side +1, u = 0 on
// side -1) wrapped in a root of its own, then simplified back onto its
// curve: each side keeps the pcurve on its own border of the closure,
// though the first pcurve the curve gives on the surface is the u = 0 one.
TEST(EdgeCurveSimplify, ASeamKeepsEachSideOnItsBorder) {
  FactoryScope f;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, 5.0, 10.0, 0);
  KROEdge* seam = s.edges[4];
  KROFace* face = s.faces[0];
  KROPCurve* right = seam->GetGeometryOnFace(face, 1);
  KROPCurve* left = seam->GetGeometryOnFace(face, -1);
  ASSERT_NE(right, left);
  int16_t ori = 0;
  KROEdgeCurve* curve = seam->GetCurve(&ori);
  KROCurve* m[1] = {curve};
  KROEdgeCurve* root = f.Get()->CreateMergedCurve(1, m, nullptr, 0.0);
  KROPointOnEdgeCurve* ends[2] = {f.Get()->CreatePointOnEdgeCurve(root, root->GetStartParam(), root),
                                  f.Get()->CreatePointOnEdgeCurve(root, root->GetEndParam(), root)};
  KROVertex *a = nullptr, *b = nullptr;
  seam->GetVertices(&a, &b);
  seam->SetCurve(root, ori);
  for (int16_t side : {int16_t(1), int16_t(-1)})
    seam->SetGeometryOnFace(face, side, side > 0 ? right : left, ends[0], ends[1]);
  a->SetGeometryOnEdge(seam, 1, ends[0]);
  b->SetGeometryOnEdge(seam, -1, ends[1]);
  std::set<KROEdgeCurve*> preferred = {curve};
  KROEdgeCurveSimplify op(s.body, seam);
  op.SetComparator(InnerFirst, &preferred);
  op.Run();
  EXPECT_EQ(op.GetNumberOfChangedEdges(), 1);
  EXPECT_EQ(op.GetNumberOfChangedCoEdges(), 2);
  EXPECT_EQ(seam->GetCurve(), curve);
  EXPECT_EQ(seam->GetGeometryOnFace(face, 1), right);
  EXPECT_EQ(seam->GetGeometryOnFace(face, -1), left);
  EXPECT_EQ(a->GetGeometryOnEdge(seam, 1)->GetEdgeCurve(), curve);
  EXPECT_EQ(b->GetGeometryOnEdge(seam, -1)->GetEdgeCurve(), curve);
}

// The run's traces go to the standard trace stream only while the unit's
// debug row is on.
TEST(EdgeCurveSimplify, TracesFollowTheDebugRow) {
  KROhkDbgPilot* pilot = KROhkDbgPilot::Get();
  const int16_t saved = pilot->GetDbg(81);
  for (int16_t level : {int16_t(0), int16_t(1)}) {
    FactoryScope f;
    Square s = MakeSquare(f);
    KROEdgeCurveSimplify op(s.body, nullptr, nullptr, nullptr);
    op.SetComparator(InnerFirst, &s.inner);
    pilot->SetDbg(81, level);
    CapturedStreams out;
    op.Run();
    out.End();
    pilot->SetDbg(81, saved);
    EXPECT_EQ(op.GetNumberOfChangedEdges(), 4);
    if (!level) {
      EXPECT_EQ(out.out, "");
      continue;
    }
    for (const char* line :
         {"KROEdgeCurveSimplify::FindQualifyingECrv(iEdge=", "KROEdgeCurveSimplify::VAtt::AppendECrv( iECrv=",
          "InitializeChosenMaps - VAtt attache au sommet ", "KROEdgeCurveSimplify::Run() - avant update topo",
          "KROEdgeCurveSimplify::EdgAtt::UpdateTopo(iEdge=", "KROEdgeCurveSimplify::Run() - sortie :",
          " ----------------- KROEdgeCurveSimplify --------------------", "   _NbChangedEdges =4"})
      EXPECT_NE(out.out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.out.find("poec / edge curve mismatch"), std::string::npos);
  }
}
