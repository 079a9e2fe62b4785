#ifndef HybridTestFixtures_h
#define HybridTestFixtures_h
// Small skins and wires built cell by cell for the hybrid operators' tests:
// planar faces each in a body of their own (own edges and vertices), a
// holed plate, and readings of lengths. Header only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROVertex.h"

namespace hyb_test {

// An edge on one pcurve of `plane` (the edge curve holds the pcurve), from
// vertex a (its start) to vertex b, both made here unless given.
inline KROEdge* PCurveEdge(KROGeoFactory* f, KROBody* body, KROPCurve* pcurve, KROVertex*& a, KROVertex*& b) {
  KROCurve* members[1] = {pcurve};
  KROEdgeCurve* curve = f->CreateMergedCurve(1, members, nullptr, 0.0);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(curve, 1);
  auto vertex = [&](KROVertex*& v) {
    if (!v) {
      v = body->CreateVertex();
      v->SetPoint(f->CreateMacroPoint());
    }
  };
  vertex(a);
  vertex(b);
  KROPointOnEdgeCurve* s = f->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
  KROPointOnEdgeCurve* t = f->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
  static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(s);
  static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(t);
  e->AddBoundingCell(a, 1, nullptr, s);
  e->AddBoundingCell(b, -1, nullptr, t);
  return e;
}

// A body holding one skin shell with one planar face bounded by the
// polygon p[0], ..., p[n-1] (counter-clockwise about the face normal, which
// is (p1 - p0) x (p[n-1] - p0)), each side an edge of its own.
inline KROBody* PlanarPolygonBody(KROGeoFactory* f, const std::vector<KROMathPoint>& p, KROFace** face = nullptr) {
  const size_t n = p.size();
  KROPlane* plane = f->CreatePlane(p[0], p[1], p[n - 1]);
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* fc = body->CreateFace();
  fc->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  fc->AddDomain(loop);
  std::vector<KROVertex*> v(n, nullptr);
  for (size_t i = 0; i < n; ++i) {
    KROSurParam a, b;
    plane->GetParamOfPoint(p[i], a);
    plane->GetParamOfPoint(p[(i + 1) % n], b);
    KROPLine* side = f->CreatePLine(a, b, plane);
    KROEdge* e = PCurveEdge(f, body, side, v[i], v[(i + 1) % n]);
    fc->AddBoundingCell(e, 1, loop, side);
  }
  loop->Done();
  shell->AddCell(fc, 1);
  body->Completed(1, "PlanarPolygonBody");
  if (face) *face = fc;
  return body;
}

// The six faces of the box [0,10] x [0,20] x [0,30], each in its own body,
// normals out of the box; the top face (z = 30) raised by `lift`.
inline std::vector<KROBody*> BoxFaceBodies(KROGeoFactory* f, double lift = 0.0) {
  const double top = 30.0 + lift;
  using P = KROMathPoint;
  const std::vector<std::vector<P>> faces = {
      {P(0, 0, 0), P(0, 0, 30), P(0, 20, 30), P(0, 20, 0)},       // x = 0
      {P(10, 0, 0), P(10, 20, 0), P(10, 20, 30), P(10, 0, 30)},   // x = 10
      {P(0, 0, 0), P(10, 0, 0), P(10, 0, 30), P(0, 0, 30)},       // y = 0
      {P(0, 20, 0), P(0, 20, 30), P(10, 20, 30), P(10, 20, 0)},   // y = 20
      {P(0, 0, 0), P(0, 20, 0), P(10, 20, 0), P(10, 0, 0)},       // z = 0
      {P(0, 0, top), P(10, 0, top), P(10, 20, top), P(0, 20, top)}  // z = 30
  };
  std::vector<KROBody*> bodies;
  for (const auto& q : faces) bodies.push_back(PlanarPolygonBody(f, q));
  return bodies;
}

// The plate [0,20] x [0,20] in the plane z = 0 with two holes of radius 2
// about (6,10) and (14,10), each hole bounded by two half circles.
inline KROBody* HoledPlate(KROGeoFactory* f, KROFace** face = nullptr) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* fc = body->CreateFace();
  fc->SetSurface(plane, 1);
  KROLoop* outer = body->CreateLoop(1);
  fc->AddDomain(outer);
  const KROMathPoint c[4] = {KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0), KROMathPoint(20, 20, 0),
                             KROMathPoint(0, 20, 0)};
  std::vector<KROVertex*> v(4, nullptr);
  for (int i = 0; i < 4; ++i) {
    KROSurParam a, b;
    plane->GetParamOfPoint(c[i], a);
    plane->GetParamOfPoint(c[(i + 1) % 4], b);
    KROPLine* side = f->CreatePLine(a, b, plane);
    KROEdge* e = PCurveEdge(f, body, side, v[static_cast<size_t>(i)], v[static_cast<size_t>((i + 1) % 4)]);
    fc->AddBoundingCell(e, 1, outer, side);
  }
  outer->Done();
  for (double cx : {6.0, 14.0}) {
    KROLoop* hole = body->CreateLoop(-1);
    fc->AddDomain(hole);
    KROSurParam centre;
    plane->GetParamOfPoint(KROMathPoint(cx, 10, 0), centre);
    KROVertex* h0 = nullptr;
    KROVertex* h1 = nullptr;
    // Counter-clockwise halves run clockwise in the loop (side -1).
    KROPCircle* upper = f->CreatePCircle(2.0, centre, 0.0, M_PI, plane);
    KROPCircle* lower = f->CreatePCircle(2.0, centre, M_PI, 2.0 * M_PI, plane);
    KROEdge* e1 = PCurveEdge(f, body, upper, h0, h1);
    KROEdge* e2 = PCurveEdge(f, body, lower, h1, h0);
    fc->AddBoundingCell(e2, -1, hole, lower);
    fc->AddBoundingCell(e1, -1, hole, upper);
    hole->Done();
  }
  shell->AddCell(fc, 1);
  body->Completed(1, "HoledPlate");
  if (face) *face = fc;
  return body;
}

// Length of an edge: its curve's parameter length between its vertices
// (the pcurves used here are lines and circles of the plane's length
// parameters, parameterised by arc length).
inline double EdgeLength(KROEdge* e) {
  KROCrvParam a, b;
  e->GetVerticesParamsOnEdgeCurve(&a, &b);
  return std::fabs(b.GetParam() - a.GetParam());
}

inline double DomainLength(KRODomain* d) {
  double l = 0.0;
  for (int32_t i = 1; i <= d->GetNbCellUses(); ++i) l += EdgeLength(static_cast<KROEdge*>(d->GetCell(i)));
  return l;
}

inline int CountCells(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

inline KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

}  // namespace hyb_test

#endif
