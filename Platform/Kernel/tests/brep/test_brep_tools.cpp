// Duplication with images and journal; bodies made from cells; wire inversion.
#include "BrepFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCubeFixture.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROPLXAttribute.h"
#include "KROPLXJournalList.h"
#include "KROSmartBodyDuplicator.h"
#include "KROMacroPoint.h"
#include "KROCartesianPoint.h"
#include "KROVertex.h"
#include "KROTopBodyTools.h"
#include "KROWire.h"

namespace {

class BrepToolsTest : public BrepTest {};

// A cell shared by several others is listed once: the cube gives 12 edges although each of them
// bounds two faces.
int CountCells(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

// Adds no identity of its own, so the test finds it through the base class's
// KROPLXAttribute::_UAID.
class MarkAttribute : public KROPLXAttribute {};

// Without a call to SetFullDuplication the cells are new but the geometry is shared. Each source
// cell is checked in three ways: through the duplicator's lookup, through which body holds it, and
// through the journal.
TEST_F(BrepToolsTest, DuplicationCopiesEveryCellWithImagesAndLeavesTheSource) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // Lives by its reference count: the source face and its image each hold one reference, and the
  // two releases at the end give them back.
  MarkAttribute* mark = new MarkAttribute;
  KROPutAttributeObject(c.faces[3], mark);
  const int32_t key = KROGiveUniqueAttributeKey();
  c.faces[3]->PutAttribute(key, int32_t(7));
  KROPLXJournalList journal;
  KROBody* target = factory->CreateBody();
  // The caller owns the returned duplicator and deletes it. Result and images are asked for after
  // Run, which does the copying.
  KROSmartBodyDuplicator* dup = target->CreateSmartDuplicator(c.body, &journal);
  dup->Run();
  ASSERT_EQ(dup->GetResult(), target);
  // Indexed by dimension: 8 vertices, 12 edges, 6 faces and 1 volume. The source must show the
  // same numbers, so a cell moved instead of copied would fail here.
  const int counts[4] = {8, 12, 6, 1};
  for (int16_t dim = 0; dim < 4; ++dim) {
    EXPECT_EQ(CountCells(target, dim), counts[dim]);
    EXPECT_EQ(CountCells(c.body, dim), counts[dim]);
  }
  EXPECT_NO_THROW(target->Check());
  EXPECT_NO_THROW(c.body->Check());
  KROListPtrKROCell sources;
  c.body->GetAllCells(sources);
  for (int i = 1; i <= sources.Size(); ++i) {
    KROCell* s = sources[i];
    KROCell* image = dup->GetDuplicateCell(s);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image, s);
    EXPECT_EQ(image->GetDimension(), s->GetDimension());
    EXPECT_EQ(image->GetGeometry(), s->GetGeometry());  // shared geometry
    EXPECT_TRUE(target->HoldsCell(image));
    EXPECT_FALSE(c.body->HoldsCell(image));
    EXPECT_FALSE(target->HoldsCell(s));
    // The journal maps each source cell to its image.
    KROListPtrKROGeometry lasts = journal.FindLasts(s);
    ASSERT_EQ(lasts.Size(), 1);
    EXPECT_EQ(lasts[1], image);
  }
  // Relations copied: the image of F2's loop runs over the images of E1, E10, E5, E9.
  KRODomain* loop = dup->GetDuplicateDomain(c.loops[1]);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->GetOwningCell(), dup->GetDuplicateCell(c.faces[1]));
  // Zero-based indices into c.edges, so 0, 9, 4, 8 stand for E1, E10, E5, E9. E1 and E9, at i = 0
  // and 3, have orientation -1 in the loop and the other two have 1. GetCell counts from 1, hence
  // i + 1.
  const int order[4] = {0, 9, 4, 8};
  for (int i = 0; i < 4; ++i) {
    int16_t o = 0;
    EXPECT_EQ(loop->GetCell(i + 1, &o), dup->GetDuplicateCell(c.edges[order[i]]));
    EXPECT_EQ(o, i == 0 || i == 3 ? -1 : 1);
  }
  KROEdge* e1 = static_cast<KROEdge*>(dup->GetDuplicateCell(c.edges[0]));
  KROFace* f2 = static_cast<KROFace*>(dup->GetDuplicateCell(c.faces[1]));
  // Compared by pointer: the image edge refers to the very geometry that the source edge has on
  // F2.
  EXPECT_EQ(e1->GetGeometryOnFace(f2, -1), c.edges[0]->GetGeometryOnFace(c.faces[1], -1));
  EXPECT_EQ(c.edges[0]->GetNbBoundedCells(nullptr), 2);  // the source gained no relation
  // Attribute objects follow the images; keyed values stay behind.
  KROCell* f4 = dup->GetDuplicateCell(c.faces[3]);
  EXPECT_EQ(KROGetAttributeObject(f4, &KROPLXAttribute::_UAID), mark);
  EXPECT_EQ(mark->GetNbAttrRef(), 2);
  EXPECT_EQ(f4->HasAttribute(key), 0);
  // Takes the count from 2 to 1, so mark is still alive for the second release and must not be
  // used after that one.
  KROReleaseAttributeObject(f4, mark);
  KROReleaseAttributeObject(c.faces[3], mark);  // the last reference: deleted
  delete dup;
}

// With no target given, the duplicator makes the result body itself. Mode 1 copies surfaces and
// curves along with the cells, so the result does not rest on the source's planes.
TEST_F(BrepToolsTest, FullDuplicationCopiesTheGeometryToo) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROSmartBodyDuplicator dup(c.body, nullptr);
  dup.SetFullDuplication(1);
  dup.Run();
  KROBody* result = dup.GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, c.body);
  {
    // The block ends the checker's life before the body it was built on is removed.
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  }
  for (int f = 0; f < 6; ++f) {
    KROFace* image = static_cast<KROFace*>(dup.GetDuplicateCell(c.faces[f]));
    KROSurface* s = image->GetSurface();
    EXPECT_NE(s, c.planes[f]);
    // GetDuplicate maps geometry as GetDuplicateCell maps cells, so the image face must lie on
    // exactly the surface recorded for the source plane.
    EXPECT_EQ(dup.GetDuplicate(c.planes[f]), s);
    // Equal parameters must give equal points, so the copy has to keep the parametrization and not
    // just the position of the plane.
    EXPECT_LT(s->EvalPoint(0.3, 0.7).DistanceTo(c.planes[f]->EvalPoint(0.3, 0.7)), 1e-12);
  }
  EXPECT_NE(static_cast<KROEdge*>(dup.GetDuplicateCell(c.edges[0]))->GetCurve(), c.curves[0]);
  // Removing the copy leaves the source whole.
  factory->Remove(result, 0);
  EXPECT_NO_THROW(c.body->Check());
  EXPECT_EQ(c.planes[0]->IsValid(), 1);
}

// Mode 2 copies what a vertex's geometry is made of (its macro point and
// the points in it) and shares the curves and surfaces: a point added to a
// copied vertex's macro point leaves the source's alone.
TEST_F(BrepToolsTest, VertexPointDuplicationSharesTheCurves) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROSmartBodyDuplicator dup(c.body, nullptr);
  dup.SetFullDuplication(2);
  dup.Run();
  KROBody* result = dup.GetResult();
  ASSERT_NE(result, nullptr);
  {
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  }
  for (int f = 0; f < 6; ++f)
    EXPECT_EQ(static_cast<KROFace*>(dup.GetDuplicateCell(c.faces[f]))->GetSurface(), c.planes[f]) << f;
  for (int e = 0; e < 12; ++e)
    EXPECT_EQ(static_cast<KROEdge*>(dup.GetDuplicateCell(c.edges[e]))->GetCurve(), c.curves[e]) << e;
  for (int v = 0; v < 8; ++v) {
    SCOPED_TRACE(v);
    KROVertex* image = static_cast<KROVertex*>(dup.GetDuplicateCell(c.vertices[v]));
    // The cast gives null for any other kind of point, and the ASSERT then stops the test before
    // mp is used.
    KROMacroPoint* mp = dynamic_cast<KROMacroPoint*>(image->GetPoint());
    ASSERT_NE(mp, nullptr);
    EXPECT_NE(mp, c.points[v]);
    // An ASSERT, because the loop runs to the copy's count and reads the source with the same
    // index.
    ASSERT_EQ(mp->GetNbPoints(), c.points[v]->GetNbPoints());
    for (int i = 1; i <= mp->GetNbPoints(); ++i) {
      EXPECT_NE(mp->GetPoint(i), c.points[v]->GetPoint(i));
      EXPECT_LT(mp->GetPoint(i)->GetMathPoint().DistanceTo(c.corners[v]), 1e-12);
    }
  }
  // Taken before the copy changes: if both vertices shared one macro point, AddPoint would raise
  // this count by one.
  const int before = c.points[0]->GetNbPoints();
  KROMacroPoint* copied = dynamic_cast<KROMacroPoint*>(
      static_cast<KROVertex*>(dup.GetDuplicateCell(c.vertices[0]))->GetPoint());
  copied->AddPoint(factory->CreateCartesianPoint(c.corners[0]));
  EXPECT_EQ(c.points[0]->GetNbPoints(), before);
  factory->Remove(result, 0);
  EXPECT_NO_THROW(c.body->Check());
}

TEST_F(BrepToolsTest, FullDuplicationCopiesCompositeAndTwoCurveEdgeCurves) {
  // A wire A -> C -> D: the first edge on a composite edge curve (two lines
  // meeting at B), the second on an edge curve of two lines with limits and
  // a linear correspondence; the vertices' macro points hold the points on
  // the edge curves.
  KROLine* ab = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* bc = factory->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0));
  KROCurve* pieces[2] = {ab, bc};
  // A line made from two points has parameter 0 at the first and 1 at the second, so these ranges
  // take both pieces whole: A to B, then B to C.
  const KROCrvLimits ranges[2] = {KROCrvLimits(0.0, 1.0), KROCrvLimits(0.0, 1.0)};
  KROEdgeCurve* chain = factory->CreateCompositeEdgeCurve(2, pieces, nullptr, ranges);
  KROLine* cd = factory->CreateLine(KROMathPoint(1, 1, 0), KROMathPoint(2, 1, 0));              // t = x - 1
  KROLine* along = factory->CreateLine(KROMathPoint(0, 1, 0), KROMathVector(1, 0, 0), nullptr);  // t = x
  // The ranges correspond linearly, 0 to 1 on cd against 1 to 2 on along. At parameter 0.5 cd is
  // at x = 1.5, which along reaches at its own parameter 1.5.
  KROEdgeCurve* pair =
      factory->CreateEdgeCurveFromTwoCurves(cd, KROCrvLimits(0.0, 1.0), along, KROCrvLimits(1.0, 2.0), 1);
  // Serves to create the cells; BuildBody gathers them into the wire's own body later.
  KROBody* scratch = factory->CreateBody();
  KROEdge* edges[2] = {scratch->CreateEdge(), scratch->CreateEdge()};
  KROEdgeCurve* curves[2] = {chain, pair};
  KROVertex* vertices[3];
  KROMacroPoint* points[3];
  // Three vertices serve two edges: vertices[1] ends the first and starts the second, which joins
  // the wire at C.
  for (int i = 0; i < 3; ++i) {
    vertices[i] = scratch->CreateVertex();
    points[i] = factory->CreateMacroPoint();
    vertices[i]->SetPoint(points[i]);
  }
  for (int e = 0; e < 2; ++e) {
    edges[e]->SetCurve(curves[e], 1);
    // The start point goes to the macro point of vertex e and the end point to that of vertex e +
    // 1. So points[1] receives two points, the end of chain and the start of pair, while points[0]
    // and points[2] receive one each.
    KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(curves[e], curves[e]->GetStartParam(), curves[e]);
    KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(curves[e], curves[e]->GetEndParam(), curves[e]);
    points[e]->AddPoint(start);
    points[e + 1]->AddPoint(end);
    // Orientation 1 marks the start vertex and -1 the end vertex. The point passed is the one
    // already in the vertex's macro point, so edge and vertex agree on the geometry.
    edges[e]->AddBoundingCell(vertices[e], 1, nullptr, start);
    edges[e]->AddBoundingCell(vertices[e + 1], -1, nullptr, end);
  }
  KROListPtrKROCell cells;
  for (KROEdge* e : edges) cells.Append(e);
  KROBody* wire = KROTopBodyTools::BuildBody(factory, cells);
  ASSERT_NO_THROW(wire->Check());

  KROSmartBodyDuplicator dup(wire, nullptr);
  dup.SetFullDuplication(1);
  dup.Run();
  KROBody* result = dup.GetResult();
  EXPECT_NO_THROW(result->Check());
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    KROEdgeCurve* image = static_cast<KROEdge*>(dup.GetDuplicateCell(edges[e]))->GetCurve();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image, curves[e]);
    EXPECT_EQ(image->GetTypeCode(), curves[e]->GetTypeCode());
    ASSERT_EQ(image->GetNbCurves(), 2);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_NE(image->GetCurve(i), curves[e]->GetCurve(i));
      // The component must be the duplicate recorded for the source's component, not a further
      // copy made for this edge curve alone.
      EXPECT_EQ(image->GetCurve(i), dup.GetDuplicate(curves[e]->GetCurve(i)));
      EXPECT_EQ(image->GetMapKind(i), curves[e]->GetMapKind(i));
    }
    KROCrvLimits l;
    curves[e]->GetLimits(l);
    for (double r : {0.0, 0.3, 0.5, 0.8, 1.0}) {
      // The parameter comes from the source's limits and is used on both curves, so the copy must
      // keep the parametrization as well as the shape.
      const KROCrvParam s = l.GetParamAtRatio(r);
      EXPECT_LT(image->EvalPoint(s).DistanceTo(curves[e]->EvalPoint(s)), 1e-12) << r;
      // Tests the link between the two components: on pair, parameter 0.3 of cd corresponds to 1.3
      // of along, and the copy must answer the same.
      EXPECT_NEAR(image->GetParamOnCurve(s, image->GetCurve(2)).GetParam(),
                  curves[e]->GetParamOnCurve(s, curves[e]->GetCurve(2)).GetParam(), 1e-12);
    }
  }
  // The middle vertex's copy gathers points on both copied edge curves.
  auto* middle = dynamic_cast<KROMacroPoint*>(static_cast<KROVertex*>(dup.GetDuplicateCell(vertices[1]))->GetPoint());
  ASSERT_NE(middle, nullptr);
  EXPECT_NE(middle, points[1]);
  ASSERT_EQ(middle->GetNbPoints(), 2);
  for (int e = 0; e < 2; ++e) {
    KROEdgeCurve* image = static_cast<KROEdge*>(dup.GetDuplicateCell(edges[e]))->GetCurve();
    // Looked up by the copied edge curve: a point still lying on the source's curve would not be
    // found, and p would be null.
    KROPointOnEdgeCurve* p = middle->GetPointOnEdgeCurve(image);
    ASSERT_NE(p, nullptr) << e;
    EXPECT_LT(p->GetMathPoint().DistanceTo(KROMathPoint(1, 1, 0)), 1e-12);
  }
}

TEST_F(BrepToolsTest, AFaceOfAFrozenBodyIsReplacedByACopyInTheShell) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);  // frozen
  KROListPtrKROCell faces;
  for (KROFace* f : c.faces) faces.Append(f);
  // The new shell holds the frozen body's own faces, not copies, so skin and c.shell share
  // c.faces[0] until it is replaced.
  KROBody* work = KROTopBodyTools::BuildBody(factory, faces);
  KRODomain* skin = work->GetDomain(1);
  KROPLXJournalList journal;
  KROFace* image = c.faces[0]->SmartDuplicationReplace(work, skin, &journal);
  ASSERT_NE(image, c.faces[0]);
  int16_t before = 0, after = 0;
  EXPECT_TRUE(skin->Owns(image, &after));
  EXPECT_FALSE(skin->Owns(c.faces[0]));
  EXPECT_TRUE(c.shell->Owns(c.faces[0], &before));
  EXPECT_EQ(after, -before);  // the skin's orientation (minus the side) is kept
  EXPECT_EQ(image->GetSurface(), c.planes[0]);
  EXPECT_EQ(image->IsModifiable(), 1);
  KROListPtrKROCell common;
  // Asks for common cells of dimension 1. The copy is bounded by the same four edge objects as the
  // source face, so it still meets its neighbours and the skin stays closed.
  image->GetCommonBorderCells(c.faces[0], common, 1);
  EXPECT_EQ(common.Size(), 4);  // the same edges
  EXPECT_EQ(skin->IsClosed(), 1);
  KROListPtrKROGeometry lasts = journal.FindLasts(c.faces[0]);
  ASSERT_EQ(lasts.Size(), 1);
  EXPECT_EQ(lasts[1], image);
  // A face no frozen body holds is its own answer.
  EXPECT_EQ(image->SmartDuplicationReplace(work, skin, nullptr), image);
}

// A duplicator refusing the bodies it is given raises from its constructor
// and keeps nothing (the leak checker watches the refused constructions).
TEST_F(BrepToolsTest, ARefusedDuplicationRaisesAndKeepsNothing) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROGeoFactory* foreign = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* alien = foreign->CreateBody();
  KROBody* target = factory->CreateBody();
  KROBody* removed = factory->CreateBody();
  factory->Remove(removed, 0);
  // Counted after the set-up, so the comparison at the end concerns the refused calls alone.
  const int before = factory->GetNbObjects();
  // Each call is wrapped in a function so that it runs inside InputErrorKey, which returns the key
  // of the error raised.
  const std::vector<std::pair<std::function<void()>, const char*>> cases = {
      {[&] { KROSmartBodyDuplicator dup(alien, target); }, "TopObInForeign"},
      {[&] { KROSmartBodyDuplicator dup(c.body, alien); }, "TopObInForeign"},
      {[&] { delete target->CreateSmartDuplicator(alien, nullptr); }, "TopObInForeign"},
      {[&] { KROSmartBodyDuplicator dup(removed, nullptr); }, "TopObInRemoved"},
      {[&] { KROSmartBodyDuplicator dup(c.body, removed); }, "TopObInRemoved"},
      // Refused by the body added later, with the duplicator kept.
      {[&] {
         // Construction over c.body succeeds and AddInitialBody raises; the duplicator is
         // destroyed as the error leaves the lambda.
         KROSmartBodyDuplicator dup(c.body, nullptr);
         dup.AddInitialBody(alien);
       },
       "TopObInForeign"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(InputErrorKey(cases[i].first), cases[i].second) << "case " << i;
  EXPECT_EQ(factory->GetNbObjects(), before);
  EXPECT_EQ(target->GetNbDomains(), 0);
  EXPECT_EQ(CountCells(c.body, 2), 6);
  // Closed last, because alien belongs to this factory and the cases above use it.
  PLXCloseRootContainer(foreign);
}

TEST_F(BrepToolsTest, BuildBodyGroupsCellsIntoConnectedDomains) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // F1's edges in scrambled order: one closed wire, head to tail.
  KROListPtrKROCell edges;
  for (int e : {1, 3, 0, 2}) edges.Append(c.edges[e]);
  KROBody* ring = KROTopBodyTools::BuildBody(factory, edges);
  ASSERT_EQ(ring->GetNbDomains(), 1);
  KRODomain* wire = ring->GetDomain(1);
  EXPECT_TRUE(wire->IsAKindOf("KROWire"));
  EXPECT_EQ(wire->GetNbCellUses(), 4);
  EXPECT_EQ(wire->IsClosed(), 1);
  EXPECT_NO_THROW(ring->Check());
  // Two chains apart, vertices, faces and the volume together.
  KROListPtrKROCell mixed;
  mixed.Append(c.edges[0]);
  mixed.Append(c.vertices[7]);
  mixed.Append(c.edges[6]);
  for (KROFace* f : c.faces) mixed.Append(f);
  mixed.Append(c.volume);
  mixed.Append(c.edges[0]);  // repeats are ignored
  KROBody* target = factory->CreateBody();
  KROListPtrKRODomain domains;
  // The null orientations leave the directions to BuildBody. The given target is filled and
  // returned instead of a new body, and domains receives the domains in the body's order.
  KROBody* body = KROTopBodyTools::BuildBody(factory, mixed, nullptr, target, KROBodyFreezeOn, &domains);
  EXPECT_EQ(body, target);
  EXPECT_EQ(body->GetFreezeMode(), KROBodyFreezeOn);
  ASSERT_EQ(domains.Size(), 5);
  ASSERT_EQ(body->GetNbDomains(), 5);
  // Domains come by rising dimension, not in input order: an edge was appended first, yet the
  // vertex leads.
  const char* kinds[5] = {"KROVertexInVolume", "KROWire", "KROWire", "KROShell", "KROLump"};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(domains[i], body->GetDomain(i));
    EXPECT_TRUE(domains[i]->IsAKindOf(kinds[i - 1])) << i;
  }
  EXPECT_EQ(domains[4]->GetNbCellUses(), 6);
  EXPECT_EQ(domains[4]->GetLocation(), 3);
  EXPECT_EQ(domains[4]->IsClosed(), 1);  // faces oriented outwards, as in the solid
  // Fixed orientations decide the chain's direction.
  KROListPtrKROCell two;
  two.Append(c.edges[3]);  // E4: N1 -> N3
  two.Append(c.edges[2]);  // E3: N3 -> N5
  // One sign per cell, in list order. Reversed, E3 runs N5 -> N3 and E4 runs N3 -> N1, so the wire
  // must begin with E3 although E4 was appended first. It goes from N5, vertices[4], to N1,
  // vertices[0].
  const int16_t back[2] = {-1, -1};
  KROBody* reversed = KROTopBodyTools::BuildBody(factory, two, back, nullptr, KROBodyFreezeOff);
  KROWire* w = static_cast<KROWire*>(reversed->GetDomain(1));
  int16_t o = 0;
  EXPECT_EQ(w->GetCell(1, &o), c.edges[2]);
  EXPECT_EQ(o, -1);
  KROVertex *s = nullptr, *e = nullptr;
  w->GetExtremities(&s, &e);
  EXPECT_EQ(s, c.vertices[4]);
  EXPECT_EQ(e, c.vertices[0]);
  // Bad input makes nothing.
  const int before = factory->GetNbObjects();
  KROListPtrKROCell withNull;
  withNull.Append(c.edges[0]);
  withNull.Append(nullptr);
  // The null follows a good edge, so the unchanged object count shows that nothing made for that
  // edge remains.
  EXPECT_EQ(InputErrorKey([&] { KROTopBodyTools::BuildBody(factory, withNull); }), "TopObInNull");
  EXPECT_EQ(factory->GetNbObjects(), before);
}

TEST_F(BrepToolsTest, InvertWireMakesAReversedWireOverTheSameEdges) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROListPtrKROCell chain;
  for (int e : {3, 2, 1}) chain.Append(c.edges[e]);  // N1 -> N3 -> N5 -> N2
  KROBody* body = KROTopBodyTools::BuildBody(factory, chain);
  KROWire* wire = static_cast<KROWire*>(body->GetDomain(1));
  KROBody* inverted = nullptr;
  KROTopBodyTools::InvertWire(factory, body, inverted);
  ASSERT_NE(inverted, nullptr);
  ASSERT_EQ(inverted->GetNbDomains(), 1);
  KROWire* back = static_cast<KROWire*>(inverted->GetDomain(1));
  ASSERT_EQ(back->GetNbCellUses(), 3);
  for (int i = 1; i <= 3; ++i) {
    int16_t o1 = 0, o2 = 0;
    // Positions 1, 2, 3 are matched with 3, 2, 1. The signs must flip too, otherwise the edges
    // would no longer run head to tail.
    EXPECT_EQ(back->GetCell(i, &o1), wire->GetCell(4 - i, &o2));
    EXPECT_EQ(o1, -o2);
  }
  KROVertex *s1, *e1, *s2, *e2;
  wire->GetExtremities(&s1, &e1);
  back->GetExtremities(&s2, &e2);
  EXPECT_EQ(s1, c.vertices[0]);
  EXPECT_EQ(e1, c.vertices[1]);
  EXPECT_EQ(s2, e1);
  EXPECT_EQ(e2, s1);
  // The caller's swap: the old wire goes, the inverted one moves over, the
  // helper body goes; the edges stay.
  body->RemoveDomain(wire);
  factory->Remove(wire, 0);
  body->AddDomain(back);
  // By now body holds back as well, so the wire outlives the removal of its helper body, as the
  // next checks confirm.
  factory->Remove(inverted, 0);
  EXPECT_EQ(back->IsValid(), 1);
  EXPECT_EQ(body->GetDomain(1), back);
  EXPECT_EQ(c.edges[3]->IsValid(), 1);
  EXPECT_EQ(InputErrorKey([&] { KROTopBodyTools::InvertWire(factory, c.body, inverted); }), "TopObInNoWire");
}

}  // namespace
