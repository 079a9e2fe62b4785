// Points on edge curves, the cell attribute, chains of edges and their
// overlap, and the end points of an edge curve.
#include <gtest/gtest.h>

#include <string>

#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROHybAssemblyUtils.h"
#include "KROHybridFixtures.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"

using namespace kro_fixtures;

namespace {

// A vertex of the body holding a new macro point.
KROVertex* NewVertex(KROGeoFactory* f, KROBody* body) {
  KROVertex* v = body->CreateVertex();
  v->SetPoint(f->CreateMacroPoint());
  return v;
}

// An edge of the body, in a wire of its own, on `curve` from parameter t0 (vertex a) to t1
// (vertex b); the vertices are made here unless given.
KROEdge* EdgeOn(KROGeoFactory* f, KROBody* body, KROEdgeCurve* curve, double t0, double t1, KROVertex*& a,
                KROVertex*& b) {
  if (!a) a = NewVertex(f, body);
  if (!b) b = NewVertex(f, body);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(curve, 1);
  KROPointOnEdgeCurve* s = f->CreatePointOnEdgeCurve(curve, KROCrvParam(t0, curve), curve);
  KROPointOnEdgeCurve* t = f->CreatePointOnEdgeCurve(curve, KROCrvParam(t1, curve), curve);
  static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(s);
  static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(t);
  e->AddBoundingCell(a, 1, nullptr, s);
  e->AddBoundingCell(b, -1, nullptr, t);
  KRODomain* wire = body->CreateDomain(1, 3, 3);
  wire->AddCell(e, 1);
  body->AddDomain(wire);
  return e;
}

// The edge curve of the segment from p to q (parameters 0 to |pq|).
KROEdgeCurve* Segment(KROGeoFactory* f, const KROMathPoint& p, const KROMathPoint& q) {
  KROCurve* line = f->CreateLine(p, q);
  return f->CreateMergedCurve(1, &line, nullptr, 0.0);
}

}  // namespace

TEST(HybAssemblyUtils, OverlapOfEdges) {
  FactoryScope f;
  KROBody* body = f.Get()->CreateBody();
  KROEdgeCurve* line = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0));
  const double s = line->GetStartParam().GetParam(), l = line->GetEndParam().GetParam() - s;
  auto at = [&](double x) { return s + l * x / 4.0; };
  struct Case {
    double a0, a1, b0, b1;
    bool overlap;
  } cases[] = {
      {0, 2, 1, 3, true},   // partly over each other
      {0, 1, 1, 2, false},  // end to end
      {0, 1, 1, 0, true},   // the same interval, opposite ways
      {0, 2, 0, 1, true},   // same start, same way
      {2, 0, 2, 3, false},  // same start, opposite ways
      {1, 2, 0, 3, false},  // b strictly contains a without meeting the rules
  };
  for (const Case& c : cases) {
    KROVertex *a = nullptr, *b = nullptr, *p = nullptr, *q = nullptr;
    KROEdge* ea = EdgeOn(f, body, line, at(c.a0), at(c.a1), a, b);
    KROEdge* eb = EdgeOn(f, body, line, at(c.b0), at(c.b1), p, q);
    EXPECT_EQ(EdgesOverlap(f, ea, eb), c.overlap) << c.a0 << c.a1 << c.b0 << c.b1;
    EXPECT_FALSE(EdgesOverlap(f, ea, ea));
  }
  // On different curves the confusion decides: a coincident segment
  // overlaps, a parallel one 1 apart does not.
  KROVertex *a = nullptr, *b = nullptr;
  KROEdge* base = EdgeOn(f, body, line, at(0), at(2), a, b);
  KROEdgeCurve* twin = Segment(f, KROMathPoint(3, 0, 0), KROMathPoint(1, 0, 0));
  KROEdgeCurve* apart = Segment(f, KROMathPoint(0, 1, 0), KROMathPoint(2, 1, 0));
  for (auto c : {std::make_pair(twin, true), std::make_pair(apart, false)}) {
    KROVertex *p = nullptr, *q = nullptr;
    KROEdge* other = EdgeOn(f, body, c.first, c.first->GetStartParam().GetParam(),
                            c.first->GetEndParam().GetParam(), p, q);
    EXPECT_EQ(EdgesOverlap(f, base, other), c.second);
  }
}

TEST(HybAssemblyUtils, LinkedEdgesStopAtBranchesAndDropAnOverlap) {
  FactoryScope f;
  // A T: three edges at one vertex; the chain of an edge stops there.
  KROBody* tee = f.Get()->CreateBody();
  KROVertex* centre = NewVertex(f, tee);
  KROVertex *end1 = nullptr, *end2 = nullptr, *end3 = nullptr, *far = nullptr;
  KROEdge* e1 = EdgeOn(f, tee, Segment(f, KROMathPoint(-1, 0, 0), KROMathPoint(0, 0, 0)), 0, 1, end1, centre);
  EdgeOn(f, tee, Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)), 0, 1, centre, end2);
  EdgeOn(f, tee, Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 1, 0)), 0, 1, centre, end3);
  KROEdge* before = EdgeOn(f, tee, Segment(f, KROMathPoint(-2, 0, 0), KROMathPoint(-1, 0, 0)), 0, 1, far, end1);
  KROListPtrKROCell linked;
  EXPECT_FALSE(EdgesOverlap(f, e1, before));
  CreateLinkedIsoCellsTable(tee, e1, linked);
  ASSERT_EQ(linked.Size(), 2);
  EXPECT_EQ(linked[1], e1);
  EXPECT_EQ(linked[2], before);
  // Two edges over the same interval between the same two vertices: the
  // one that is not the start is left out.
  KROBody* twice = f.Get()->CreateBody();
  KROEdgeCurve* line = Segment(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROVertex *a = nullptr, *b = nullptr;
  KROEdge* there = EdgeOn(f, twice, line, 0, 1, a, b);
  KROEdge* back = EdgeOn(f, twice, line, 1, 0, b, a);
  CreateLinkedIsoCellsTable(twice, back, linked);
  ASSERT_EQ(linked.Size(), 1);
  EXPECT_EQ(linked[1], back);
  (void)there;
}

TEST(HybAssemblyUtils, CellAttributeUnderItsFixedKey) {
  FactoryScope f;
  KROBody* body = f.Get()->CreateBody();
  KROVertex* v = NewVertex(f, body);
  KROGeometry* point = f.Get()->CreateCartesianPoint(KROMathPoint(1, 2, 3));
  EXPECT_EQ(GetCellAttribute(point), nullptr);
  EXPECT_EQ(PutCellAttribute(point, v), 1);
  EXPECT_EQ(GetCellAttribute(point), v);
  EXPECT_EQ(point->GetAttribute(481863), static_cast<void*>(v));
  EXPECT_EQ(DeleteCellAttribute(point), 1);
  EXPECT_EQ(GetCellAttribute(point), nullptr);
  EXPECT_EQ(DeleteCellAttribute(point), 0);
}

TEST(HybAssemblyUtils, PointsOnEdgeCurves) {
  FactoryScope f(0.001);
  // Two coincident segments running opposite ways, merged into one curve.
  KROCurve* l1 = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROCurve* l2 = f.Get()->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(0, 0, 0));
  KROEdgeCurve* c1 = f.Get()->CreateMergedCurve(1, &l1, nullptr, 0.0);
  KROEdgeCurve* c2 = f.Get()->CreateMergedCurve(1, &l2, nullptr, 0.0);
  KROCurve* both[2] = {c1, c2};
  const int16_t ori[2] = {1, -1};
  KROEdgeCurve* merged = f.Get()->CreateMergedCurve(2, both, ori, 0.0);
  KROCrvParam t1, t2;
  l1->GetParamOfPoint(KROMathPoint(3, 0, 0), t1);
  l2->GetParamOfPoint(KROMathPoint(3, 0, 0), t2);
  KROPointOnEdgeCurve* a = f.Get()->CreatePointOnEdgeCurve(l1, t1, c1);
  KROPointOnEdgeCurve* b = f.Get()->CreatePointOnEdgeCurve(l2, t2, c2);
  KROPointOnEdgeCurve* p = BuildPOEC(f, merged, a, b);
  ASSERT_NE(p, nullptr);
  KROCrvParam on1, on2;
  ASSERT_TRUE(p->GetParamOnCurve(l1, on1));
  ASSERT_TRUE(p->GetParamOnCurve(l2, on2));
  EXPECT_DOUBLE_EQ(on1.GetParam(), t1.GetParam());
  EXPECT_DOUBLE_EQ(on2.GetParam(), t2.GetParam());
  EXPECT_NEAR(p->GetMathPoint().DistanceTo(KROMathPoint(3, 0, 0)), 0.0, 1e-9);
  // A point on none of the target's curves gives none.
  KROEdgeCurve* elsewhere = Segment(f, KROMathPoint(0, 5, 0), KROMathPoint(1, 5, 0));
  EXPECT_EQ(BuildPOEC(f, elsewhere, a, b), nullptr);
  // Confusion of two points: within the tolerance or not.
  KROCrvParam near, farther;
  l1->GetParamOfPoint(KROMathPoint(3.0005, 0, 0), near);
  l1->GetParamOfPoint(KROMathPoint(3.002, 0, 0), farther);
  EXPECT_TRUE(AreConfused(f, 0.001, a, f.Get()->CreatePointOnEdgeCurve(l1, near, c1)));
  EXPECT_FALSE(AreConfused(f, 0.001, a, f.Get()->CreatePointOnEdgeCurve(l1, farther, c1)));
  // The end points of the merged curve carry their parameters on both
  // members; the second member runs against the edge curve.
  KROHybCurveBuilder builder(merged);
  builder.BuildPoecs(f);
  ASSERT_NE(builder.GetStartPoec(), nullptr);
  EXPECT_NEAR(builder.GetStartPoec()->GetMathPoint().DistanceTo(KROMathPoint(0, 0, 0)), 0.0, 1e-9);
  EXPECT_NEAR(builder.GetEndPoec()->GetMathPoint().DistanceTo(KROMathPoint(10, 0, 0)), 0.0, 1e-9);
  KROCrvParam endOn2;
  ASSERT_TRUE(builder.GetEndPoec()->GetParamOnCurve(c2, endOn2));
  KROMathPoint x;
  c2->Evaluate(endOn2.GetParam(), &x);
  EXPECT_NEAR(x.DistanceTo(KROMathPoint(10, 0, 0)), 0.0, 1e-9);
  // The end of this curve nearest to another curve that starts at x = 11.
  KROHybCurveBuilder next(Segment(f, KROMathPoint(11, 0, 0), KROMathPoint(20, 0, 0)));
  next.BuildPoecs(f);
  ASSERT_NE(builder.GetIntersectionPoint(next), nullptr);
  EXPECT_NEAR(builder.GetIntersectionPoint(next)->DistanceTo(KROMathPoint(10, 0, 0)), 0.0, 1e-9);
  const KROMathPoint nine(9, 0, 0), one(1, 0, 0);
  EXPECT_EQ(builder.GetMatchingPoec(&nine), builder.GetEndPoec());
  EXPECT_EQ(builder.GetMatchingPoec(&one), builder.GetStartPoec());
  // Limits of an edge on its curve from its start vertex to its end vertex.
  KROBody* body = f.Get()->CreateBody();
  KROVertex *u = nullptr, *w = nullptr;
  KROEdge* e = EdgeOn(f, body, merged, 7.0, 2.0, u, w);
  const KROCrvLimits limits = GetCurveLimits(e);
  EXPECT_DOUBLE_EQ(limits.GetLow().GetParam(), 7.0);
  EXPECT_DOUBLE_EQ(limits.GetHigh().GetParam(), 2.0);
}

TEST(HybAssemblyUtils, DumpsNameCellsByTag) {
  FactoryScope f;
  KROBody* path = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0)});
  KROPLXOutput::std_out.BeginCapture();
  DumpBody(path, "path");
  const std::string text = KROPLXOutput::std_out.EndCapture();
  EXPECT_EQ(text.find(std::string(57, '-') + "\nBody: path @ " + std::to_string(path->GetPersistentTag()) +
                      "  NbMf=1\n"),
            0u);
  EXPECT_NE(text.find("Manif:"), std::string::npos);
  EXPECT_NE(text.find(" Dim=1  NbCell=2\n"), std::string::npos);
  EXPECT_NE(text.find("\t\tBoundary cells: "), std::string::npos);
  EXPECT_EQ(text.find("0x"), std::string::npos);
}
