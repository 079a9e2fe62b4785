// Boundary extraction of shells and wires.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "KROHybridFixtures.h"
#include "KROPrimitiveFixtures.h"
#include "KROHybAssembly.h"
#include "KROPLXJournalList.h"
#include "KROLoop.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROShell.h"

using namespace hyb_test;
using namespace kro_fixtures;

namespace {

// The first edge of the plate's outer loop (the side y = 0).
KROEdge* OuterEdge(KROFace* face) { return static_cast<KROEdge*>(face->GetDomain(1)->GetCell(1)); }

}  // namespace

// Mode 0: one wire per border loop, made of the plate's own edges.
TEST(ShellBoundary, WholeBorderOfHoledPlate) {
  FactoryScope f;
  KROFace* face = nullptr;
  KROBody* plate = HoledPlate(f, &face);
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybBoundary(f, plate, nullptr, nullptr, KROHybPropagateAll, 0, &journal));
  KROBody* border = op->GetResult();
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(border->GetNbDomains(), 3);
  const double expected[3] = {80.0, 4 * M_PI, 4 * M_PI};
  for (int i = 0; i < 3; ++i) {
    KRODomain* w = border->GetDomain(i + 1);
    EXPECT_TRUE(w->IsClosed());
    EXPECT_NEAR(DomainLength(w), expected[i], 1e-9) << "wire " << i + 1;
    for (int32_t k = 1; k <= w->GetNbCellUses(); ++k) EXPECT_TRUE(plate->HoldsCell(w->GetCell(k)));
  }
  // The outer wire starts with the first free edge, along the border.
  int16_t o = 0;
  EXPECT_EQ(border->GetDomain(1)->GetCell(1, &o), OuterEdge(face));
  EXPECT_EQ(o, 1);
  // Every edge of the result is reported kept.
  KROListPtrKROCell edges;
  border->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROListPtrKROGeometry lasts = journal.FindLasts(edges[i]);
    ASSERT_EQ(lasts.Size(), 1);
    EXPECT_EQ(lasts[1], edges[i]);
  }
}

// Modes 1 and 2 from an outer edge: the outer loop, or that edge alone
// since the plate's corners are sharp.
TEST(ShellBoundary, PropagationFromOneEdge) {
  FactoryScope f;
  KROFace* face = nullptr;
  KROBody* plate = HoledPlate(f, &face);
  struct Case {
    KROHybPropagateMode mode;
    int edges;
    double length;
  };
  for (const Case& c : {Case{KROHybPropagateFree, 4, 80.0}, Case{KROHybPropagateTangent, 1, 20.0}}) {
    std::unique_ptr<KROHybOperator> op(CreateHybBoundary(f, plate, nullptr, OuterEdge(face), c.mode, 0, nullptr));
    KROBody* border = op->GetResult();
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->GetNbDomains(), 1) << "mode " << c.mode;
    EXPECT_EQ(border->GetDomain(1)->GetNbCellUses(), c.edges) << "mode " << c.mode;
    EXPECT_NEAR(DomainLength(border->GetDomain(1)), c.length, 1e-9);
  }
  // Along a hole the border is tangent-continuous: mode 2 goes round it.
  KROEdge* arc = static_cast<KROEdge*>(face->GetDomain(2)->GetCell(1));
  std::unique_ptr<KROHybOperator> op(CreateHybBoundary(f, plate, nullptr, arc, KROHybPropagateTangent, 0, nullptr));
  KROBody* border = op->GetResult();
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->GetDomain(1)->GetNbCellUses(), 2);
  EXPECT_NEAR(DomainLength(border->GetDomain(1)), 4 * M_PI, 1e-9);
}

TEST(WireBoundary, EndVertices) {
  FactoryScope f;
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 3, 0)});
  std::unique_ptr<KROHybOperator> op(CreateHybBoundary(f, wire, nullptr, nullptr, KROHybPropagateAll, 0, nullptr));
  KROBody* ends = op->GetResult();
  ASSERT_NE(ends, nullptr);
  ASSERT_EQ(ends->GetNbDomains(), 2);
  EXPECT_LT(PointOf(static_cast<KROVertex*>(ends->GetDomain(1)->GetCell(1))).DistanceTo(KROMathPoint(0, 0, 0)), 1e-12);
  EXPECT_LT(PointOf(static_cast<KROVertex*>(ends->GetDomain(2)->GetCell(1))).DistanceTo(KROMathPoint(4, 3, 0)), 1e-12);
  // With a reference vertex only the nearer end; a tie keeps the end vertex.
  struct Case {
    KROMathPoint ref;
    KROMathPoint kept;
  };
  for (const Case& c : {Case{KROMathPoint(1, 0, 0), KROMathPoint(0, 0, 0)}, Case{KROMathPoint(4, 2, 0), KROMathPoint(4, 3, 0)},
                        Case{KROMathPoint(2, 1.5, 0), KROMathPoint(4, 3, 0)}}) {
    KROBody* refBody = MakePolyline(f, {c.ref, KROMathPoint(9, 9, 9)});
    KROVertex *r = nullptr, *other = nullptr;
    static_cast<KROEdge*>(refBody->GetDomain(1)->GetCell(1))->GetVertices(&r, &other);
    std::unique_ptr<KROHybOperator> one(CreateHybBoundary(f, wire, nullptr, r, KROHybPropagateAll, 0, nullptr));
    KROBody* kept = one->GetResult();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetNbDomains(), 1);
    EXPECT_LT(PointOf(static_cast<KROVertex*>(kept->GetDomain(1)->GetCell(1))).DistanceTo(c.kept), 1e-12);
  }
}

TEST(Boundary, Errors) {
  FactoryScope f;
  KROFace* face = nullptr;
  KROBody* plate = HoledPlate(f, &face);
  KROBody* closedWire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                         KROMathPoint(0, 0, 0)});
  KROBody* twoDomains = f.Get()->CreateBody();
  twoDomains->AddDomain(plate->GetDomain(1));
  twoDomains->AddDomain(closedWire->GetDomain(1));
  KROBody* bare = f.Get()->CreateBody();
  KRODomain* points = bare->CreateDomain(0, 3, 3);
  bare->AddDomain(points);
  auto boundary = [&](const KROBody* b, const KROCell* c, KROHybPropagateMode m) {
    KROGeoFactory* g = f.Get();
    return [=] { delete CreateHybBoundary(g, b, nullptr, c, m, 0, nullptr); };
  };
  int objects = f.Get()->GetNbObjects();
  EXPECT_EQ(KeyOf(boundary(nullptr, nullptr, KROHybPropagateAll)), "TopOpInNullProfileBody");
  EXPECT_EQ(KeyOf(boundary(twoDomains, nullptr, KROHybPropagateAll)), "TopOpInInvalidBodySize");
  EXPECT_EQ(KeyOf(boundary(bare, nullptr, KROHybPropagateAll)), "TopOpInInvalidDimension");
  EXPECT_EQ(KeyOf(boundary(closedWire, nullptr, KROHybPropagateAll)), "ClosedWireOperatorInput");
  // A cell that is not a border edge, or a reference that is not a vertex.
  KROVertex* corner = nullptr;
  KROVertex* other = nullptr;
  OuterEdge(face)->GetVertices(&corner, &other);
  EXPECT_EQ(KeyOf(boundary(plate, corner, KROHybPropagateFree)), "UnexpectedOperatorInput");
  EXPECT_EQ(KeyOf(boundary(plate, OuterEdge(face), static_cast<KROHybPropagateMode>(3))), "UnexpectedOperatorInput");
  EXPECT_EQ(KeyOf(boundary(closedWire, OuterEdge(face), KROHybPropagateAll)), "ClosedWireOperatorInput");
  // A body removed from the factory is refused without being read.
  KROBody* gone = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  f.Get()->Remove(gone, 0);
  objects = f.Get()->GetNbObjects();
  EXPECT_EQ(KeyOf(boundary(gone, nullptr, KROHybPropagateAll)), "GeoObInRemoved");
  // Nothing is left behind by the failed calls.
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
  // A second run.
  std::unique_ptr<KROHybOperator> op(CreateHybBoundary(f, plate, nullptr, nullptr, KROHybPropagateAll, 0, nullptr));
  EXPECT_EQ(KeyOf([&] { op->Run(); }), "InvalidRunManagement");
}

// Two squares of one shell touching at a corner: the border is ambiguous
// there, and each wire stops on both sides at that vertex.
TEST(ShellBoundary, StopsAtAmbiguousVertex) {
  FactoryScope f;
  KROListPtrKROBody squares;
  squares.Append(hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0), KROMathPoint(0, 1, 0)}));
  squares.Append(hyb_test::PlanarPolygonBody(
      f, {KROMathPoint(1, 1, 0), KROMathPoint(2, 1, 0), KROMathPoint(2, 2, 0), KROMathPoint(1, 2, 0)}));
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &squares, nullptr));
  sew->Run();
  KROBody* sewn = sew->GetResult();
  ASSERT_EQ(sewn->GetNbDomains(), 2);  // no common edge
  KROBody* bowtie = f.Get()->CreateBody();
  KROShell* shell = bowtie->CreateShell(3);
  shell->AddCell(sewn->GetDomain(1)->GetCell(1), 1);
  shell->AddCell(sewn->GetDomain(2)->GetCell(1), 1);
  bowtie->AddDomain(shell);
  std::unique_ptr<KROHybOperator> all(CreateHybBoundary(f, bowtie, nullptr, nullptr, KROHybPropagateAll, 0, nullptr));
  KROBody* border = all->GetResult();
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(border->GetNbDomains(), 2);
  // Each wire keeps to its square: both sides stop at the shared corner,
  // which closes the wire; it starts where its first edge starts.
  for (int i = 1; i <= 2; ++i) {
    KRODomain* w = border->GetDomain(i);
    KROCell* face = sewn->GetDomain(i)->GetCell(1);
    EXPECT_EQ(w->GetNbCellUses(), 4);
    EXPECT_TRUE(w->IsClosed());
    for (int32_t k = 1; k <= 4; ++k) EXPECT_TRUE(w->GetCell(k)->IsOnBorder(face)) << "wire " << i;
  }
}

namespace {

// The half disc of radius 2 about (2,0) in z = 0, bounded by its diameter
// and two quarter arcs meeting at (2,2).
KROBody* HalfDisc(KROGeoFactory* f) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROSurParam p, q, c;
  plane->GetParamOfPoint(KROMathPoint(0, 0, 0), p);
  plane->GetParamOfPoint(KROMathPoint(4, 0, 0), q);
  plane->GetParamOfPoint(KROMathPoint(2, 0, 0), c);
  KROPCurve* diameter = f->CreatePLine(p, q, plane);
  KROPCurve* right = f->CreatePCircle(2.0, c, 0.0, M_PI / 2, plane);
  KROPCurve* left = f->CreatePCircle(2.0, c, M_PI / 2, M_PI, plane);
  KROVertex *vp = nullptr, *vq = nullptr, *vw = nullptr;
  KROEdge* e1 = hyb_test::PCurveEdge(f, body, diameter, vp, vq);
  KROEdge* e2 = hyb_test::PCurveEdge(f, body, right, vq, vw);
  KROEdge* e3 = hyb_test::PCurveEdge(f, body, left, vw, vp);
  face->AddBoundingCell(e1, 1, loop, diameter);
  face->AddBoundingCell(e2, 1, loop, right);
  face->AddBoundingCell(e3, 1, loop, left);
  loop->Done();
  shell->AddCell(face, 1);
  body->AddDomain(shell);
  return body;
}

}  // namespace

// Mode 2 from the right quarter arc: the border goes on tangentially into
// an ambiguous vertex on one side and stops at a sharp corner on the other;
// the forced continuation carries the wire through the ambiguity along the
// tangent arc, up to the next sharp corner.
TEST(ShellBoundary, ForcedContinuationThroughAmbiguity) {
  FactoryScope f;
  KROListPtrKROBody parts;
  parts.Append(HalfDisc(f));
  parts.Append(hyb_test::PlanarPolygonBody(f, {KROMathPoint(2, 2, 0), KROMathPoint(3, 4, 0), KROMathPoint(1, 4, 0)}));
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &parts, nullptr));
  sew->Run();
  KROBody* sewn = sew->GetResult();
  ASSERT_EQ(sewn->GetNbDomains(), 2);
  KROBody* touching = f.Get()->CreateBody();
  KROShell* shell = touching->CreateShell(3);
  KROFace* disc = static_cast<KROFace*>(sewn->GetDomain(1)->GetCell(1));
  shell->AddCell(disc, 1);
  shell->AddCell(sewn->GetDomain(2)->GetCell(1), 1);
  touching->AddDomain(shell);
  KROEdge* rightArc = static_cast<KROEdge*>(disc->GetDomain(1)->GetCell(2));
  struct Case {
    KROHybPropagateMode mode;
    int edges;
    double length;
  };
  for (const Case& c : {Case{KROHybPropagateTangent, 2, 2 * M_PI}, Case{KROHybPropagateFree, 3, 4 + 2 * M_PI}}) {
    std::unique_ptr<KROHybOperator> op(CreateHybBoundary(f, touching, nullptr, rightArc, c.mode, 0, nullptr));
    KROBody* border = op->GetResult();
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->GetNbDomains(), 1);
    EXPECT_EQ(border->GetDomain(1)->GetNbCellUses(), c.edges) << "mode " << c.mode;
    EXPECT_NEAR(DomainLength(border->GetDomain(1)), c.length, 1e-9) << "mode " << c.mode;
  }
}
