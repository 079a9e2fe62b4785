// Domains and the geometry of cells on cells: kinds, uses, ranks,
// inversion, loop neighbours, loop areas and the face check.
#include "BrepFixture.h"

#include <cmath>

#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCubeFixture.h"
#include "KROEdgeCurve.h"
#include "KROKernelErrors.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPCurveRun.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROSurLimits.h"
#include "KROVertexInFace.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"

namespace {

class BrepDomainTest : public BrepTest {};

TEST_F(BrepDomainTest, CreateDomainMapsDimensionsAndLocationToKinds) {
  struct Case {
    int16_t low, high, location;
    const char* kind;
    int32_t code;
    int16_t answeredHigh;
  } cases[] = {
      {0, 3, 3, "KROVertexInVolume", KROTypeVertexDomain, 3}, {0, 2, 1, "KROVertexInFace", KROTypeVertexDomain, 2},
      {0, 1, 1, "KRODomain", KROTypeVertexDomain, 1},         {1, 3, 3, "KROWire", KROTypeWire, 3},
      {1, 2, 1, "KROLoop", KROTypeLoop, 2},                   {1, 2, -1, "KROLoop", KROTypeLoop, 2},
      {2, 3, 3, "KROShell", KROTypeShell, 3},                 {2, 3, 1, "KROShell", KROTypeShell, 3},
      {2, 3, -1, "KROShell", KROTypeShell, 3},                {3, 3, 3, "KROLump", KROTypeLump, 3},
  };
  KROBody* body = factory->CreateBody();
  for (const Case& k : cases) {
    KRODomain* d = body->CreateDomain(k.low, k.high, k.location);
    EXPECT_TRUE(d->IsAKindOf(k.kind)) << k.kind;
    EXPECT_TRUE(d->IsAKindOf("KRODomain"));
    EXPECT_TRUE(d->GetImpl(0)->IsAKindOf("KROPLXObject"));
    EXPECT_EQ(d->GetTypeCode(), k.code);
    EXPECT_TRUE(d->IsATypeOf(KROTypeDomain));
    EXPECT_FALSE(d->IsATypeOf(KROTypeCell));
    EXPECT_EQ(d->GetLowDimension(), k.low);
    EXPECT_EQ(d->GetHighDimension(), k.answeredHigh);
    EXPECT_EQ(d->GetLocation(), k.location);
    EXPECT_EQ(d->GetOwningCell(), nullptr);
  }
  KROHandle<KROLoop> loop(static_cast<KROBaseUnknown*>(body->CreateLoop(-1)));
  EXPECT_FALSE(loop.IsNull());
  KROHandle<KROWire> notWire(static_cast<KROBaseUnknown*>(body->CreateShell(3)));
  EXPECT_TRUE(notWire.IsNull());
  const char* cellKinds[4] = {"KROVertex", "KROEdge", "KROFace", "KROVolume"};
  for (int16_t dim = 0; dim < 4; ++dim) {
    KROCell* c = body->CreateCell(dim);
    EXPECT_EQ(c->GetDimension(), dim);
    EXPECT_TRUE(c->IsAKindOf(cellKinds[dim]));
    EXPECT_TRUE(c->IsATypeOf(KROTypeCell));
  }
}

// A chain of edges v0 -> v1 -> ... (topology only).
struct Chain {
  KROVertex* v[5];
  KROEdge* e[4];
};
Chain MakeChain(KROBody* body) {
  Chain c;
  for (KROVertex*& x : c.v) x = body->CreateVertex();
  for (int i = 0; i < 4; ++i) {
    c.e[i] = body->CreateEdge();
    c.e[i]->AddBoundingCell(c.v[i], 1);
    c.e[i]->AddBoundingCell(c.v[i + 1], -1);
  }
  return c;
}

TEST_F(BrepDomainTest, WireUsesRanksAndExtremities) {
  KROBody* body = factory->CreateBody();
  Chain c = MakeChain(body);
  KROWire* wire = body->CreateWire();
  wire->AddCell(c.e[0]);
  wire->AddCell(c.e[2]);
  wire->InsertAt(2, c.e[1], 1);
  wire->InsertEdge(c.e[3], 4, 1);
  body->AddDomain(wire);
  ASSERT_EQ(wire->GetNbCellUses(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wire->GetCell(i + 1), c.e[i]);
  int16_t o = 0;
  EXPECT_EQ(wire->GetCellRank(c.e[2], &o), 3);
  EXPECT_EQ(o, 1);
  EXPECT_EQ(wire->GetCellRank(c.v[0]), 0);
  KROVertex *s = nullptr, *e = nullptr;
  wire->GetExtremities(&s, &e);
  EXPECT_EQ(s, c.v[0]);
  EXPECT_EQ(e, c.v[4]);
  EXPECT_EQ(wire->GetNbVertices(), 5);
  EXPECT_EQ(wire->GetVertex(5), c.v[4]);
  EXPECT_EQ(wire->IsClosed(), 0);
  EXPECT_NO_THROW(wire->Done());
  // Inverted: reversed order and orientations, ends exchanged.
  wire->Invert();
  EXPECT_EQ(wire->GetCell(1, &o), c.e[3]);
  EXPECT_EQ(o, -1);
  wire->GetExtremities(&s, &e);
  EXPECT_EQ(s, c.v[4]);
  EXPECT_EQ(e, c.v[0]);
  // A cell held twice answers 2; removal takes every use.
  wire->AddCell(c.e[0], 1);
  EXPECT_TRUE(wire->Owns(c.e[0], &o));
  EXPECT_EQ(o, 2);
  EXPECT_EQ(wire->RemoveCell(c.e[0]), 2);
  EXPECT_FALSE(wire->Owns(c.e[0]));
  EXPECT_EQ(wire->RemoveCell(c.e[0]), 0);
  // Closed wire.
  KROEdge* back = body->CreateEdge();
  back->AddBoundingCell(c.v[3], 1);
  back->AddBoundingCell(c.v[0], -1);
  KROWire* ring = body->CreateWire();
  for (int i = 0; i < 3; ++i) ring->AddCell(c.e[i]);
  ring->AddCell(back);
  EXPECT_EQ(ring->IsClosed(), 1);
  ring->GetExtremities(&s, &e);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(ring->GetNbVertices(), 4);
}

TEST_F(BrepDomainTest, LoopNeighboursWrapAround) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // F1: E4, E3, E2, E1; F2: E1 (-1), E10, E5, E9 (-1).
  struct Case {
    int edge, face;
    int16_t direction;
    bool previous;
    int expected;
    int16_t orientation;
  } cases[] = {
      {2, 0, 1, false, 1, 1}, {2, 0, 1, true, 3, 1}, {0, 0, 1, false, 3, 1},
      {3, 0, 1, true, 0, 1},  {9, 1, -1, false, 0, -1}, {9, 1, -1, true, 4, 1},
  };
  for (const Case& k : cases) {
    KROEdge* next = nullptr;
    int16_t o = 0;
    if (k.previous)
      c.edges[k.edge]->GetPreviousInLoop(k.direction, c.faces[k.face], &next, &o);
    else
      c.edges[k.edge]->GetNextInLoop(k.direction, c.faces[k.face], &next, &o);
    EXPECT_EQ(next, c.edges[k.expected]) << "edge " << k.edge;
    EXPECT_EQ(o, k.orientation) << "edge " << k.edge;
  }
  EXPECT_EQ(c.faces[1]->GetDomainOfBorderCell(c.edges[9]), c.loops[1]);
  EXPECT_EQ(c.edges[9]->GetSideOnFace(c.faces[1]), 1);
  EXPECT_EQ(c.edges[0]->GetSideOnFace(c.faces[1]), -1);
  KROListPtrKROCell common;
  c.faces[0]->GetCommonBorderCells(c.faces[1], common, 1);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(common[1], c.edges[0]);
  common.RemoveAll();
  c.faces[0]->GetCommonBorderCells(c.faces[5], common, 0);
  EXPECT_EQ(common.Size(), 0);  // bottom and top share nothing
  KROListPtrKROCell faces;
  c.edges[0]->GetBnddFaces(c.body, faces);
  EXPECT_EQ(faces.Size(), 2);
}

TEST_F(BrepDomainTest, InvertKeepsEachUsesGeometryWithTheUse) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* a = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane);
  KROPLine* b = factory->CreatePLine(KROSurParam(0, 1), KROSurParam(1, 1), plane);
  KROBody* body = factory->CreateBody();
  KROFace* face = body->CreateFace();
  face->SetSurface(plane);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROEdge* seam = body->CreateEdge();
  face->AddBoundingCell(seam, 1, loop, a);
  face->AddBoundingCell(seam, -1, loop, b);
  EXPECT_EQ(seam->GetGeometryOnFace(face, 1), a);
  EXPECT_EQ(seam->GetGeometryOnFace(face, -1), b);
  loop->Invert();
  // The pcurves exchange sides.
  EXPECT_EQ(seam->GetGeometryOnFace(face, 1), b);
  EXPECT_EQ(seam->GetGeometryOnFace(face, -1), a);
  EXPECT_EQ(seam->GetGeometryOnCell(face, -1), a);
}

TEST_F(BrepDomainTest, GeometryGivenBeforeTheRelationIsAttachedToIt) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
  KROPLine* line = factory->CreatePLine(KROSurParam(0, 0), KROSurParam(2, 0), plane);
  KROEdgeCurve* curve = factory->CreateEdgeCurve(line);
  KROPointOnEdgeCurve* p0 = factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
  KROPointOnEdgeCurve* p1 = factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
  KROBody* body = factory->CreateBody();
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, 1);
  KROVertex* v0 = body->CreateVertex();
  KROVertex* v1 = body->CreateVertex();
  v0->SetPoint(factory->CreateMacroPoint(p0));
  v1->SetPoint(factory->CreateMacroPoint(p1));
  v0->SetGeometryOnEdge(edge, 1, p0);
  edge->AddBoundingCell(v0, 1);
  edge->AddBoundingCell(v1, -1);
  v1->SetGeometryOnEdge(edge, -1, p1);
  KROFace* face = body->CreateFace();
  face->SetSurface(plane);
  edge->SetGeometryOnFace(face, 1, line, p0, p1);
  EXPECT_EQ(edge->GetGeometryOnFace(face, 1), line);  // kept for the relation
  face->AddBoundingCell(edge, 1);                     // into a new outer loop
  ASSERT_EQ(face->GetNbDomains(), 1);
  EXPECT_EQ(face->GetDomain(1)->GetLocation(), 1);
  EXPECT_EQ(edge->GetGeometryOnCell(face, 1), line);
  EXPECT_EQ(v0->GetGeometryOnEdge(edge, 1), p0);
  EXPECT_EQ(v1->GetGeometryOnEdge(edge), p1);
  KROPointOnEdgeCurve *s = nullptr, *e = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&s, &e);
  EXPECT_EQ(s, p0);
  EXPECT_EQ(e, p1);
  edge->GetPointsOnFace(face, 1, &s, &e);
  EXPECT_EQ(s, p0);
  EXPECT_EQ(e, p1);
  KROCrvParam t0, t1;
  ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&t0, &t1));
  EXPECT_NEAR(t0.GetParam(), 0.0, 1e-12);
  EXPECT_NEAR(t1.GetParam(), 2.0, 1e-12);
  KROSurParam uv;
  ASSERT_TRUE(v1->GetGeometryOnEdgeAndFace(edge, face, uv));
  EXPECT_NEAR(uv.GetU(), 2.0, 1e-12);
  EXPECT_NEAR(uv.GetV(), 0.0, 1e-12);
  // The edge's box spans its curve between its vertices.
  KROMathBox box;
  edge->GetBoundingBox(box);
  EXPECT_NEAR(box.GetMax(0) - box.GetMin(0), 2.0, 1e-9);
}

// A planar annulus: outer circle of radius 2, inner circle of radius 1,
// each a closed edge on one vertex.
struct Annulus {
  KROBody* body;
  KROFace* face;
  KROLoop* outer;
  KROLoop* inner;
  KROEdge* edges[2];
  KROPCircle* circles[2];
};

Annulus MakeAnnulus(KROGeoFactory* factory, int16_t faceOrientation, bool innerCounterClockwise = false) {
  Annulus a;
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  a.body = factory->CreateBody();
  a.face = a.body->CreateFace();
  a.face->SetSurface(plane, faceOrientation);
  a.outer = a.body->CreateLoop(1);
  a.inner = a.body->CreateLoop(-1);
  a.face->AddDomain(a.outer);
  a.face->AddDomain(a.inner);
  for (int k = 0; k < 2; ++k) {
    a.circles[k] = factory->CreatePCircle(2.0 - k, KROSurParam(0, 0), 0.0, KRO2PI, plane);
    KROEdgeCurve* curve = factory->CreateEdgeCurve(a.circles[k]);
    KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
    KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
    KROVertex* v = a.body->CreateVertex();
    v->SetPoint(factory->CreateMacroPoint(start, end));
    a.edges[k] = a.body->CreateEdge();
    a.edges[k]->SetCurve(curve, 1);
    a.edges[k]->AddBoundingCell(v, 1, nullptr, start);
    a.edges[k]->AddBoundingCell(v, -1, nullptr, end);
    // Outer counter-clockwise and inner clockwise on a face of orientation
    // +1; the other way round for -1.
    int16_t side = static_cast<int16_t>((k == 0 ? 1 : -1) * faceOrientation);
    if (k == 1 && innerCounterClockwise) side = static_cast<int16_t>(-side);
    a.face->AddBoundingCell(a.edges[k], side, k == 0 ? a.outer : a.inner, a.circles[k]);
  }
  KROShell* skin = a.body->CreateShell(3);
  skin->AddCell(a.face);
  a.body->AddDomain(skin);
  return a;
}

TEST_F(BrepDomainTest, LoopAreasByGreenFormulaMatchTheDiscs) {
  for (int16_t orientation : {int16_t(1), int16_t(-1)}) {
    Annulus a = MakeAnnulus(factory, orientation);
    EXPECT_NEAR(a.outer->CalcArea(), 4.0 * KROPI, 1e-10 * 4.0 * KROPI) << orientation;
    EXPECT_NEAR(a.inner->CalcArea(), -KROPI, 1e-10 * KROPI) << orientation;
    EXPECT_EQ(a.face->Check(), 0) << orientation;
    EXPECT_NO_THROW(a.body->Check());
    KROSurLimits box;
    a.face->Get2DBoundingBox(box);
    EXPECT_NEAR(box.GetUMin(), -2.0, 1e-9);
    EXPECT_NEAR(box.GetVMax(), 2.0, 1e-9);
    // The circle's parameter is radius times angle; the edge runs along it.
    int16_t o = 0;
    KROCrvParam start, end;
    EXPECT_EQ(a.edges[0]->GetGeometryOnFace(a.face, 0, &o, &start, &end), a.circles[0]);
    EXPECT_EQ(o, 1);
    EXPECT_NEAR(start.GetParam(), 0.0, 1e-12);
    EXPECT_NEAR(end.GetParam(), 4.0 * KROPI, 1e-9);
  }
}

// A face of the plane bounded by one closed edge along the pcurve; answers
// its loop.
KROLoop* OneEdgeLoop(KROGeoFactory* factory, KROPlane* plane, KROPCurve* pcurve) {
  KROBody* body = factory->CreateBody();
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROEdgeCurve* curve = factory->CreateEdgeCurve(pcurve);
  KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
  KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
  KROVertex* v = body->CreateVertex();
  v->SetPoint(factory->CreateMacroPoint(start, end));
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, 1);
  edge->AddBoundingCell(v, 1, nullptr, start);
  edge->AddBoundingCell(v, -1, nullptr, end);
  face->AddBoundingCell(edge, 1, loop, pcurve);
  return loop;
}

// Loops along splines of several spans: a polynomial one (the parabola
// y = x^2 from -1 to 1, a knot put inside it, closed along y = 1 by a
// straight quadratic span) and a rational one (the circle of radius 2 in
// four quarters), against the areas 4/3 and 4 pi.
TEST_F(BrepDomainTest, LoopAreasAlongSplinesOfSeveralSpansMatchTheClosedForms) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const double a = 0.3;  // the knot put into the parabola
  const std::vector<KROMathPoint2D> parabola = {
      KROMathPoint2D(-1, 1), KROMathPoint2D(-1 + a, 1 - 2 * a), KROMathPoint2D(a, -1 + 2 * a),
      KROMathPoint2D(1, 1),  KROMathPoint2D(0, 1),               KROMathPoint2D(-1, 1)};
  KROPNurbs* polynomial =
      factory->CreatePNurbs(plane, KROKnotVector(2, 0, {0.0, a, 1.0, 2.0}, {3, 1, 2, 3}), parabola);
  const double w = std::sqrt(0.5);
  const std::vector<KROMathPoint2D> square = {KROMathPoint2D(2, 0),  KROMathPoint2D(2, 2),   KROMathPoint2D(0, 2),
                                              KROMathPoint2D(-2, 2), KROMathPoint2D(-2, 0),  KROMathPoint2D(-2, -2),
                                              KROMathPoint2D(0, -2), KROMathPoint2D(2, -2),  KROMathPoint2D(2, 0)};
  const std::vector<double> weights = {1, w, 1, w, 1, w, 1, w, 1};
  KROPNurbs* rational = factory->CreatePNurbs(
      plane, KROKnotVector(2, 0, {0.0, 1.0, 2.0, 3.0, 4.0}, {3, 2, 2, 2, 3}), square, &weights);
  const struct {
    KROPCurve* pcurve;
    double area;
  } cases[] = {{polynomial, 4.0 / 3.0}, {rational, 4.0 * KROPI}};
  for (const auto& c : cases)
    EXPECT_NEAR(OneEdgeLoop(factory, plane, c.pcurve)->CalcArea(), c.area, 1e-13 * c.area) << c.area;
}

// A face of the plane bounded by an arc of the circle of centre c and
// radius r from angle a0 to a1 (counter-clockwise) and the chord back; the
// loop runs along the arc for side +1, against it for -1. Answers the loop.
KROLoop* ArcAndChordLoop(KROGeoFactory* factory, KROPlane* plane, const KROSurParam& c, double r, double a0,
                         double a1, int16_t side) {
  KROBody* body = factory->CreateBody();
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  const KROSurParam p0(c.GetU() + r * std::cos(a0), c.GetV() + r * std::sin(a0));
  const KROSurParam p1(c.GetU() + r * std::cos(a1), c.GetV() + r * std::sin(a1));
  KROPCurve* pcurves[2] = {factory->CreatePCircle(r, c, a0, a1, plane), factory->CreatePLine(p1, p0, plane)};
  KROVertex* vertices[2] = {body->CreateVertex(), body->CreateVertex()};
  KROPointOnEdgeCurve* ends[2][2];
  KROEdge* edges[2];
  for (int k = 0; k < 2; ++k) {
    KROEdgeCurve* curve = factory->CreateEdgeCurve(pcurves[k]);
    ends[k][0] = factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
    ends[k][1] = factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
    edges[k] = body->CreateEdge();
    edges[k]->SetCurve(curve, 1);
  }
  // The arc runs from vertex 0 to vertex 1, the chord back.
  vertices[0]->SetPoint(factory->CreateMacroPoint(ends[0][0], ends[1][1]));
  vertices[1]->SetPoint(factory->CreateMacroPoint(ends[0][1], ends[1][0]));
  for (int k = 0; k < 2; ++k) {
    edges[k]->AddBoundingCell(vertices[k], 1, nullptr, ends[k][0]);
    edges[k]->AddBoundingCell(vertices[1 - k], -1, nullptr, ends[k][1]);
    face->AddBoundingCell(edges[k], side, loop, pcurves[k]);
  }
  return loop;
}

// Circular segments off the origin, minor and major, one across the angle
// where atan2 jumps, run both ways: r^2 (t - sin t) / 2 for the arc of
// angle t, negative against the arc.
TEST_F(BrepDomainTest, LoopAreasOfArcsAndChordsMatchTheCircularSegments) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const struct {
    double cu, cv, r, a0, a1;
  } cases[] = {
      {1.0, 2.0, 3.0, 0.2, 1.4},                       // minor
      {-4.0, 0.5, 0.25, -0.3, 4.1},                    // major, more than half a turn
      {10.0, -7.0, 2.0, 0.75 * KROPI, 1.4 * KROPI},    // across the angle pi
      {0.0, 0.0, 5.0, 0.0, 0.5 * KROPI},               // a quarter about the origin
  };
  for (const auto& c : cases)
    for (int16_t side : {int16_t(1), int16_t(-1)}) {
      const double t = c.a1 - c.a0, expected = side * 0.5 * c.r * c.r * (t - std::sin(t));
      KROLoop* loop = ArcAndChordLoop(factory, plane, KROSurParam(c.cu, c.cv), c.r, c.a0, c.a1, side);
      EXPECT_NEAR(loop->CalcArea(), expected, 1e-12 * std::fabs(expected)) << c.cu << " " << c.r << " " << side;
    }
}

// The closed forms of single runs, both ways along each: the integral of
// u dv (for an arc from a0 to a1 counter-clockwise, cu r (sin a1 - sin a0)
// + r^2 ((a1 - a0) + (sin 2a1 - sin 2a0) / 2) / 2, negated the other way)
// and the box, which holds the extreme points of the circle the arc passes.
TEST_F(BrepDomainTest, ExactRunsOfLinesAndArcsGiveTheIntegralAndTheBox) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const double s = std::sin(1.4 * KROPI), c = std::cos(1.4 * KROPI), h = std::sqrt(0.5);
  const struct {
    double cu, cv, r, a0, a1;
    double uMin, uMax, vMin, vMax;
  } arcs[] = {
      // inside one quarter: the box of the ends
      {1.0, 2.0, 3.0, 0.2, 1.4, 1.0 + 3.0 * std::cos(1.4), 1.0 + 3.0 * std::cos(0.2), 2.0 + 3.0 * std::sin(0.2),
       2.0 + 3.0 * std::sin(1.4)},
      // past the angles 0, pi/2 and pi
      {-4.0, 0.5, 0.25, -0.3, 4.1, -4.25, -3.75, 0.5 + 0.25 * std::sin(4.1), 0.75},
      // across the angle pi, where atan2 jumps
      {10.0, -7.0, 2.0, 0.75 * KROPI, 1.4 * KROPI, 8.0, 10.0 + 2.0 * c, -7.0 + 2.0 * s, -7.0 + 2.0 * h},
      // a whole turn
      {0.0, 0.0, 5.0, 0.0, 2.0 * KROPI, -5.0, 5.0, -5.0, 5.0},
      // a whole turn from an angle off the axes
      {1.0, 1.0, 2.0, 1.0, 1.0 + 2.0 * KROPI, -1.0, 3.0, -1.0, 3.0},
  };
  for (const auto& a : arcs) {
    KROPCircle* arc = factory->CreatePCircle(a.r, KROSurParam(a.cu, a.cv), a.a0, a.a1, plane);
    KROCrvLimits limits;
    arc->GetLimits(limits);
    const double t0 = limits.GetLowValue(), t1 = limits.GetHighValue();
    const double udv = a.cu * a.r * (std::sin(a.a1) - std::sin(a.a0)) +
                       0.5 * a.r * a.r * ((a.a1 - a.a0) + 0.5 * (std::sin(2.0 * a.a1) - std::sin(2.0 * a.a0)));
    for (int way : {1, -1}) {
      KROPCurveRun run;
      ASSERT_TRUE(way > 0 ? KROExactPCurveRun(arc, t0, t1, run) : KROExactPCurveRun(arc, t1, t0, run));
      const double scale = a.r * (a.r + std::fabs(a.cu));
      EXPECT_NEAR(run.udv, way * udv, 1e-13 * scale) << a.cu << " " << way;
      EXPECT_NEAR(run.uMin, a.uMin, 1e-13 * scale) << a.cu << " " << way;
      EXPECT_NEAR(run.uMax, a.uMax, 1e-13 * scale) << a.cu << " " << way;
      EXPECT_NEAR(run.vMin, a.vMin, 1e-13 * scale) << a.cu << " " << way;
      EXPECT_NEAR(run.vMax, a.vMax, 1e-13 * scale) << a.cu << " " << way;
    }
  }
  // A segment from (1, 2) to (4, -3): the trapezoid (1 + 4) / 2 (-3 - 2).
  KROPLine* line = factory->CreatePLine(KROSurParam(1, 2), KROSurParam(4, -3), plane);
  KROCrvLimits limits;
  line->GetLimits(limits);
  for (int way : {1, -1}) {
    KROPCurveRun run;
    ASSERT_TRUE(way > 0 ? KROExactPCurveRun(line, limits.GetLowValue(), limits.GetHighValue(), run)
                        : KROExactPCurveRun(line, limits.GetHighValue(), limits.GetLowValue(), run));
    EXPECT_NEAR(run.udv, way * -12.5, 1e-13);
    EXPECT_NEAR(run.uMin, 1.0, 1e-13);
    EXPECT_NEAR(run.uMax, 4.0, 1e-13);
    EXPECT_NEAR(run.vMin, -3.0, 1e-13);
    EXPECT_NEAR(run.vMax, 2.0, 1e-13);
  }
  // Other pcurves have no closed form here, and leave the run as it was.
  KROPCurve* others[] = {
      factory->CreatePEllipse(3.0, 1.0, 0.3, KROSurParam(0, 0), 0.0, 1.0, plane),
      factory->CreatePNurbs(plane, KROKnotVector(2, 0, {0.0, 1.0}, {3, 3}),
                            {KROMathPoint2D(0, 0), KROMathPoint2D(1, 1), KROMathPoint2D(2, 0)}),
  };
  for (KROPCurve* other : others) {
    KROPCurveRun run;
    run.udv = 7.0;
    other->GetLimits(limits);
    EXPECT_FALSE(KROExactPCurveRun(other, limits.GetLowValue(), limits.GetHighValue(), run));
    EXPECT_EQ(run.udv, 7.0);
  }
}

TEST_F(BrepDomainTest, FaceCheckAnswersTheDefectWithoutRaising) {
  Annulus bad = MakeAnnulus(factory, 1, true);
  EXPECT_NEAR(bad.inner->CalcArea(), KROPI, 1e-9);
  EXPECT_EQ(bad.face->Check(), 6);
  KROBody* body = factory->CreateBody();
  KROFace* bare = body->CreateFace();
  EXPECT_EQ(bare->Check(), 1);  // no surface
  bare->SetSurface(factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)));
  EXPECT_EQ(bare->Check(), 2);  // no loop
  KROLoop* loop = body->CreateLoop(1);
  bare->AddBoundingCell(bad.edges[0], 1, loop);
  EXPECT_EQ(bare->Check(), 4);  // an edge without pcurve there
}

TEST_F(BrepDomainTest, IsolatedVerticesLiveInVertexDomains) {
  KROBody* body = factory->CreateBody();
  KROVertexInVolume* points = body->CreateVertexInVolume();
  KROVertex* v = body->CreateVertex();
  v->SetPoint(factory->CreateCartesianPoint(KROMathPoint(1, 2, 3)));
  points->AddCell(v);
  body->AddDomain(points);
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 0);
  ASSERT_EQ(cells.Size(), 1);
  KROMathBox box;
  body->GetBoundingBox(box);
  EXPECT_NEAR(box.GetMin(2), 3.0, 1e-12);
  // A face takes isolated vertices in a vertex domain of its own.
  KROFace* face = body->CreateFace();
  KROVertex* w = body->CreateVertex();
  face->AddBoundingCell(w, 1);
  ASSERT_EQ(face->GetNbDomains(), 1);
  EXPECT_TRUE(face->GetDomain(1)->IsAKindOf("KROVertexInFace"));
  EXPECT_TRUE(w->IsOnBorder(face));
}

}  // namespace
