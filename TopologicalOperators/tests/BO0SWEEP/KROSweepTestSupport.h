// Helpers shared by the sweep tests: the body checker's verdict, cell
// counts, volumes, vertex points, the worst gap between an edge's ends, its
// vertices and its pcurves; the fixtures the tests sweep and stop at (open
// polylines, discs, rectangles, blocks, wedges, arcs), each checked as it is
// made; polygon areas and clips of the expected figures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtruder.h"
#include "KROCircle.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROShell.h"
#include "KROSurface.h"
#include "KROSweep.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace kro_sweep_test {

inline std::string Defect(KROBody* body) {
  KROBodyChecker checker(body);
  return checker.Run() ? checker.GetKey() : "";
}

inline int Count(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

inline double Volume(KROBody* body) {
  KRODynMassProperties3DPLX mass(body, 1e-9);
  return mass.GetVolume();
}

inline KROMathPoint At(KROCell* vertex) { return static_cast<KROVertex*>(vertex)->GetPoint()->GetMathPoint(); }

// The open wire through the points, in order: one straight edge between
// each two points. The fixture is checked as it is made: the body checker
// passes it and each vertex lies at its point (a failure is reported in the
// test that asked for it).
inline KROBody* Polyline(KROGeoFactory* f, const std::vector<KROMathPoint>& points) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROVertex*> v;
  for (size_t i = 0; i < points.size(); ++i) v.push_back(kro_test::NewVertex(f, body));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    KROEdge* e = body->CreateEdge();
    KROCurve* line = f->CreateLine(points[i], points[i + 1]);
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {line}), v[i], v[i + 1]);
    wire->AddCell(e, 1);
  }
  body->Completed(1, "polyline");
  const std::string defect = Defect(body);
  if (!defect.empty()) ADD_FAILURE() << "the polyline fixture fails the body checker: " << defect;
  for (size_t i = 0; i < points.size(); ++i)
    if (At(v[i]).DistanceTo(points[i]) > f->GetResolution(0))
      ADD_FAILURE() << "the polyline fixture's vertex " << i << " is off its point";
  return body;
}

// The open wire through the points (x, 0, z) of the xz-plane, in order.
inline KROBody* XZPolyline(KROGeoFactory* f, const std::vector<std::pair<double, double>>& points) {
  std::vector<KROMathPoint> placed;
  for (const auto& p : points) placed.emplace_back(p.first, 0.0, p.second);
  return Polyline(f, placed);
}

// Every edge's ends meet its vertices, and so do the ends of its pcurve on
// each face it bounds (the vertex's parameters through that pcurve,
// evaluated on the face's surface), every pcurve there when asked; else
// the vertex lies on the face's surface: the worst distance.
inline double WorstGap(KROBody* body, bool withPCurves) {
  double worst = 0.0;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(edges[i]);
    KROVertex *s = nullptr, *e = nullptr;
    edge->GetVertices(&s, &e);
    KROCrvParam ps, pe;
    edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
    KROEdgeCurve* curve = edge->GetCurve();
    worst = std::max(worst, (curve->EvalPoint(ps) - At(s)).Norm());
    worst = std::max(worst, (curve->EvalPoint(pe) - At(e)).Norm());
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    for (int32_t k = 1; k <= faces.Size(); ++k) {
      auto* face = static_cast<KROFace*>(faces[k]);
      int16_t side = 1;
      edge->IsOnBorder(face, &side);
      const int16_t use = side < 0 ? -1 : 1;
      KROPCurve* pcurve = nullptr;
      try {
        pcurve = edge->GetGeometryOnFace(face, use);
      } catch (KROError*) {
        pcurve = nullptr;
      }
      for (KROVertex* v : {s, e}) {
        KROSurParam uv;
        if (pcurve && v->GetGeometryOnEdgeAndFace(edge, face, uv, nullptr, use)) {
          KROMathPoint onFace;
          face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &onFace);
          worst = std::max(worst, (onFace - At(v)).Norm());
        } else if (withPCurves) {
          worst = 1.0e300;
        } else {
          // Without pcurves: the vertex on the face's surface.
          double d = 1.0e300;
          face->GetSurface()->GetParamOfPoint(At(v), uv, nullptr, &d);
          worst = std::max(worst, d);
        }
      }
    }
  }
  return worst;
}

// The disc of radius r about the origin of the plane (z = 0 by default),
// bounded by one closed edge (a single vertex at parameter (r, 0)).
inline KROBody* Disc(KROGeoFactory* f, double r, KROPlane* on = nullptr) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  if (on) {
    plane = on;
    s.faces[0]->SetSurface(on, 1);
  }
  KROFace* face = s.faces[0];
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, s.body);
  KROPCircle* circle = f->CreatePCircle(r, KROSurParam(0, 0), 0.0, 2.0 * KROPI, plane);
  KROEdge* e = s.body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
  face->AddBoundingCell(e, 1, loop, circle);
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "disc");
  return s.body;
}

// A point of the model frame, or turned about (1, 2, 3) by 0.7 rad and
// moved by (3, -2, 5).
inline KROMathPoint Placed(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector k = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const KROMathVector x = p - KROMathPoint(0, 0, 0);
  const double c = std::cos(0.7), s = std::sin(0.7);
  const KROMathVector r = x * c + (k ^ x) * s + k * ((k * x) * (1.0 - c));
  return KROMathPoint(3, -2, 5) + r;
}

inline KROMathVector PlacedVector(const KROMathVector& v, bool turned) {
  return Placed(KROMathPoint(0, 0, 0) + v, turned) - Placed(KROMathPoint(0, 0, 0), turned);
}

// The fixture as made, after the body checker passed it (a failure is
// reported in the test that asked for it).
inline KROBody* Checked(KROBody* body, const char* fixture) {
  const std::string defect = Defect(body);
  if (!defect.empty()) ADD_FAILURE() << "the " << fixture << " fixture fails the body checker: " << defect;
  return body;
}

inline kro_test::Solid Checked(kro_test::Solid solid, const char* fixture) {
  Checked(solid.body, fixture);
  return solid;
}

// Live bodies of a factory.
inline int Bodies(KROGeoFactory* f) {
  KROGeometryVector bodies;
  f->GetObjects(bodies, KROTypeBody);
  return static_cast<int>(bodies.size());
}

// The face [u0, u1] x [v0, v1] of the plane through `origin` spanned by
// `u` and `v`.
inline KROBody* PlaneRectangle(KROGeoFactory* f, const KROMathPoint& origin, const KROMathVector& u,
                               const KROMathVector& v, double u0, double v0, double u1, double v1) {
  KROPlane* plane = f->CreatePlane(origin, u, v);
  const KROSurParam corners[4] = {KROSurParam(u0, v0), KROSurParam(u1, v0), KROSurParam(u1, v1), KROSurParam(u0, v1)};
  return Checked(KROPolygon(f, plane, corners, 4, nullptr), "rectangle");
}

// The rectangle [0, w] x [0, h] on z = 0.
inline KROBody* Rectangle(KROGeoFactory* f, double w, double h) {
  return PlaneRectangle(f, KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), 0, 0, w, h);
}

// The rectangle [x0, x1] x [z0, z1] of the xz-plane.
inline KROBody* XZRectangle(KROGeoFactory* f, double x0, double z0, double x1, double z1) {
  return PlaneRectangle(f, KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1), x0, z0, x1, z1);
}

// The sketch face [x0, x1] x [y0, y1] on z = 0, placed.
inline KROBody* Sketch(KROGeoFactory* f, double x0, double y0, double x1, double y1, bool turned) {
  return PlaneRectangle(f, Placed(KROMathPoint(0, 0, 0), turned), PlacedVector(KROMathVector(1, 0, 0), turned),
                        PlacedVector(KROMathVector(0, 1, 0), turned), x0, y0, x1, y1);
}

// The unit square about (10, 0, 0) in the xz-plane, where the quarter
// circle of radius 10 about z starts.
inline KROBody* BarSection(KROGeoFactory* f) {
  return PlaneRectangle(f, KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1), -0.5, -0.5, 0.5,
                        0.5);
}

// The block [low, high] (axis-aligned in the model frame), moved by t (a
// direct frame stays direct), or placed.
inline kro_test::Solid Block(KROGeoFactory* f, const KROMathPoint& low, const KROMathPoint& high,
                             const KROMathTransformation& t) {
  return Checked(kro_test::BuildCuboid(f, t * low, t * KROMathPoint(high.GetX(), low.GetY(), low.GetZ()),
                                       t * KROMathPoint(low.GetX(), high.GetY(), low.GetZ()),
                                       t * KROMathPoint(low.GetX(), low.GetY(), high.GetZ())),
                 "block");
}

inline KROBody* Block(KROGeoFactory* f, const KROMathPoint& low, const KROMathPoint& high, bool turned = false) {
  return Checked(kro_test::BuildCuboid(f, Placed(low, turned),
                                       Placed(KROMathPoint(high.GetX(), low.GetY(), low.GetZ()), turned),
                                       Placed(KROMathPoint(low.GetX(), high.GetY(), low.GetZ()), turned),
                                       Placed(KROMathPoint(low.GetX(), low.GetY(), high.GetZ()), turned)),
                 "block")
      .body;
}

// The box B = [-6,16]^2 x [-1,25] (12584), holding the wedge P and the
// prisms stopped by it.
inline kro_test::Solid Enclosure(KROGeoFactory* f) {
  return Checked(kro_test::BuildCuboid(f, KROMathPoint(-6, -6, -1), KROMathPoint(16, -6, -1),
                                       KROMathPoint(-6, 16, -1), KROMathPoint(-6, -6, 25)),
                 "enclosure");
}

// The wedge P: the prism along y in [-5, 15] of the xz trapezoid (-5, 2.5),
// (15, 12.5), (15, 20), (-5, 20); its bottom is z = 5 + x / 2.
inline kro_test::Solid Wedge(KROGeoFactory* f) {
  const double profile[4][2] = {{-5, 2.5}, {15, 12.5}, {15, 20}, {-5, 20}};
  std::vector<KROMathPoint> points;
  for (double y : {-5.0, 15.0})
    for (const auto& p : profile) points.push_back(KROMathPoint(p[0], y, p[1]));
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {7, 6, 5, 4}};
  for (int i = 0; i < 4; ++i) faces.push_back({i, i + 4, (i + 1) % 4 + 4, (i + 1) % 4});
  return Checked(kro_test::BuildPolyhedron(f, points, faces), "wedge");
}

// The half disc of radius r on x >= 0 of the xz-plane, its diameter on z.
inline KROBody* XZHalfDisc(KROGeoFactory* f, double r) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROFace* face = s.faces[0];
  face->SetSurface(plane, 1);
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* bottom = kro_test::NewVertex(f, s.body);
  KROVertex* top = kro_test::NewVertex(f, s.body);
  KROPCircle* arc = f->CreatePCircle(r, KROSurParam(0, 0), -KROPI / 2.0, KROPI / 2.0, plane);
  KROPLine* diameter = f->CreatePLine(KROSurParam(0, r), KROSurParam(0, -r), plane);
  KROEdge* e1 = s.body->CreateEdge();
  KROEdge* e2 = s.body->CreateEdge();
  kro_test::BindEdge(e1, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(arc)}), bottom, top);
  kro_test::BindEdge(e2, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(diameter)}), top, bottom);
  face->AddBoundingCell(e1, 1, loop, arc);
  face->AddBoundingCell(e2, 1, loop, diameter);
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "half disc");
  return Checked(s.body, "half disc");
}

// The quarter circle of radius 10 about z from (10, 0, 0) to (0, 10, 0),
// one edge entered in its wire with the orientation.
inline KROBody* QuarterCircle(KROGeoFactory* f, int16_t orientation = 1) {
  KROBody* center = f->CreateBody();
  KROWire* wire = center->CreateWire();
  center->AddDomain(wire);
  KROVertex* a = kro_test::NewVertex(f, center);
  KROVertex* b = kro_test::NewVertex(f, center);
  KROEdge* arc = center->CreateEdge();
  kro_test::BindEdge(
      arc, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(f->CreateCircle(KROMathAxis(), 10.0, 0.0, KROPIBY2))}),
      a, b);
  wire->AddCell(arc, orientation);
  center->Completed(1, "arc");
  return Checked(center, "quarter circle");
}

// The type-21 items of a report list.
inline std::vector<KROPLXJournalItem*> Type21Items(KROPLXJournalList* list) {
  std::vector<KROPLXJournalItem*> items;
  for (int i = 1; i <= list->GetNbChildren(); ++i)
    if (KROPLXJournalItem* item = list->GetChild(i)->CastToReportItem())
      if (item->GetType() == 21) items.push_back(item);
  return items;
}

// The shoelace area of a polygon of the xy-plane.
inline double PolygonArea(const std::vector<KROMathPoint>& polygon) {
  double twice = 0.0;
  for (size_t k = 0; k < polygon.size(); ++k) {
    const KROMathPoint& p = polygon[k];
    const KROMathPoint& q = polygon[(k + 1) % polygon.size()];
    twice += p.GetX() * q.GetY() - q.GetX() * p.GetY();
  }
  return 0.5 * std::fabs(twice);
}

// The part of a polygon of the xy-plane with x >= a (Sutherland-Hodgman
// against one line).
inline std::vector<KROMathPoint> ClipRightOf(const std::vector<KROMathPoint>& polygon, double a) {
  std::vector<KROMathPoint> out;
  for (size_t k = 0; k < polygon.size(); ++k) {
    const KROMathPoint& p = polygon[k];
    const KROMathPoint& q = polygon[(k + 1) % polygon.size()];
    const bool pIn = p.GetX() >= a, qIn = q.GetX() >= a;
    if (pIn) out.push_back(p);
    if (pIn != qIn) {
      const double t = (a - p.GetX()) / (q.GetX() - p.GetX());
      out.push_back(KROMathPoint(a, p.GetY() + t * (q.GetY() - p.GetY()), 0.0));
    }
  }
  return out;
}

// The area of the segment of a circle cut off by a chord, on the side of
// height s.
inline double CircularSegment(double chord, double s) {
  const double h = 0.5 * chord, rho = (h * h + s * s) / (2.0 * s);
  return rho * rho * std::acos((rho - s) / rho) - (rho - s) * h;
}

// One body of a face per rectangle [u0, u1] x [v0, v1] of the plane (each
// given as {u0, v0, u1, v1}), each face in a shell of its own.
inline KROBody* RectanglesApart(KROGeoFactory* f, KROPlane* plane, const std::vector<std::array<double, 4>>& rectangles,
                                const char* name) {
  KROBody* body = f->CreateBody();
  for (const auto& r : rectangles) {
    KROShell* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = body->CreateFace();
    face->SetSurface(plane, 1);
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    const double corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
    KROVertex* v[4];
    for (auto& vertex : v) vertex = kro_test::NewVertex(f, body);
    for (int k = 0; k < 4; ++k) {
      KROPLine* pl = f->CreatePLine(KROSurParam(corners[k][0], corners[k][1]),
                                    KROSurParam(corners[(k + 1) % 4][0], corners[(k + 1) % 4][1]), plane);
      KROEdge* e = body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), v[k], v[(k + 1) % 4]);
      face->AddBoundingCell(e, 1, loop, pl);
    }
    loop->Done();
    shell->AddCell(face, 1);
  }
  body->Completed(1, name);
  return Checked(body, name);
}

// The L bracket: the prism along y in [-5, 5] of the xz "L" whose legs,
// 2 thick, run along x and z from the origin to 20; inner corner (2, 2);
// 760, 8 faces. Its corners moved by `place`, or placed.
inline kro_test::Solid LBracket(KROGeoFactory* f, const std::function<KROMathPoint(const KROMathPoint&)>& place) {
  const double profile[6][2] = {{0, 0}, {20, 0}, {20, 2}, {2, 2}, {2, 20}, {0, 20}};
  std::vector<KROMathPoint> points;
  for (double y : {-5.0, 5.0})
    for (const auto& p : profile) points.push_back(place(KROMathPoint(p[0], y, p[1])));
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3, 4, 5}, {11, 10, 9, 8, 7, 6}};
  for (int i = 0; i < 6; ++i) faces.push_back({i, i + 6, (i + 1) % 6 + 6, (i + 1) % 6});
  return Checked(kro_test::BuildPolyhedron(f, points, faces), "L bracket");
}

inline kro_test::Solid LBracket(KROGeoFactory* f, bool turned = false) {
  return LBracket(f, [turned](const KROMathPoint& p) { return Placed(p, turned); });
}

// The one-edge wire on the curve, entered in its wire with the orientation.
inline KROBody* CurveWire(KROGeoFactory* f, KROCurve* curve, int16_t orientation, const char* name) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* a = kro_test::NewVertex(f, body);
  KROVertex* b = kro_test::NewVertex(f, body);
  KROEdge* edge = body->CreateEdge();
  kro_test::BindEdge(edge, kro_test::MakeEdgeGeometry(f, {curve}), a, b);
  wire->AddCell(edge, orientation);
  body->Completed(1, name);
  return Checked(body, name);
}

// The stiffener rib of the open wire on the part: the prism along y
// (placed) from -1 to 1 with the profile closure on the part and the arc on
// `side`, united with the part or alone. The result is valid, of one
// domain, of the rib's volume (the part's more when united), of five faces
// alone; its journal is checked against the wire and the part, and the
// wire keeps its one edge.
inline void ExpectRib(KROGeoFactory* factory, KROBody* wire, KROBody* part, bool turned, unsigned char side,
                      bool unite, double rib, double partVolume) {
  KROPLXJournalList journal;
  KROPrism prism(factory, wire, KROMathDirection(PlacedVector(KROMathVector(0, 1, 0), turned)), -1.0, 1.0, &journal);
  prism.SetProfileClosure(1, part);
  prism.SetStiffenerMode(1, side);
  if (unite) prism.SetBoolean(KROBoolUnion, part);
  prism.Run();
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  const double expected = unite ? partVolume + rib : rib;
  EXPECT_NEAR(Volume(result), expected, expected * 1e-7);
  if (!unite) EXPECT_EQ(Count(result, 2), 5);
  KROTopCheckJournal checker(&journal, result, wire, 0);
  checker.AddInputBody(part, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  EXPECT_EQ(Count(wire, 1), 1);
}

// The journal checker passes the journal of `result`, made from `profile`
// and the other input body.
inline void ExpectJournal(KROPLXJournalList* journal, KROBody* result, KROBody* profile, KROBody* other) {
  KROTopCheckJournal checker(journal, result, profile, 0);
  checker.AddInputBody(other, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

// The body has these numbers of faces, edges and vertices.
inline void ExpectCounts(KROBody* body, int faces, int edges, int vertices) {
  EXPECT_EQ(Count(body, 2), faces);
  EXPECT_EQ(Count(body, 1), edges);
  EXPECT_EQ(Count(body, 0), vertices);
}

// A turn of the model: the identity, or a rotation by 30 degrees about
// (1, 2, 2) / 3.
struct Turn {
  bool on = false;
  KROMathVector Apply(const KROMathVector& v) const {
    if (!on) return v;
    const KROMathVector k(1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
    const double c = std::cos(KROPI / 6.0), s = std::sin(KROPI / 6.0);
    return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c));
  }
  KROMathPoint Apply(const KROMathPoint& p) const { return KROMathPoint(0, 0, 0) + Apply(p - KROMathPoint(0, 0, 0)); }
  KROMathDirection Dir(const KROMathVector& v) const { return KROMathDirection(Apply(v)); }
  KROMathDirection Dir(double x, double y, double z) const { return Dir(KROMathVector(x, y, z)); }
};

// The center limits stopping at a block: at its near face or its far one.
struct StopCase {
  const char* name;
  KROLimitType type;
  bool far;  // stops at the block's far face
};

inline const StopCase kStops[] = {{"Next", NextAlongAxis, false},
                                  {"Until", Until, false},
                                  {"Thru", ThruNextAlongAxis, true},
                                  {"Last", LastAlongAxis, true}};

// The profile swept 4 along z (placed): along the center by the extruder
// when a center is given, else as a prism.
inline std::unique_ptr<KROSweep> SweepUp(KROGeoFactory* f, KROBody* profile, KROBody* center, KROExtruder* extruder,
                                         KROPLXJournalList* journal, bool turned) {
  if (center) return std::make_unique<KROSweepDef>(f, profile, center, extruder, journal);
  return std::make_unique<KROPrism>(f, profile, KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)), 0.0,
                                    4.0, journal);
}

// The full turn about z of the segment x = 3, z in [0, 4] of the xz-plane,
// its profile closed: started at B1 = [-5,5]^2 x [-2,-1] and ended at the
// slab B2 = [-6,6]^2 x [5,6] (Until, closing), united with B1; run.
struct LocatedTurn {
  LocatedTurn(KROGeoFactory* f, KROPLXJournalList* journal)
      : b1(Block(f, KROMathPoint(-5, -5, -2), KROMathPoint(5, 5, -1), KROMathTransformation())),
        b2(Block(f, KROMathPoint(-6, -6, 5), KROMathPoint(6, 6, 6), KROMathTransformation())),
        profile(XZPolyline(f, {{3, 0}, {3, 4}})),
        revol(f, profile, KROMathAxis(), 0.0, 2.0 * KROPI, journal) {
    revol.SetProfileClosure(1, nullptr);
    revol.SetLimit(StartProfile, Until, 0, 0.0, b1.body, nullptr, Closing, 0);
    revol.SetLimit(EndProfile, Until, 0, 0.0, b2.body, nullptr, Closing, 0);
    revol.SetBoolean(KROBoolUnion, b1.body);
    revol.Run();
  }
  kro_test::Solid b1, b2;
  KROBody* profile;
  KRORevol revol;
};

// The general sweep of the profile along the center, its frame from an
// extruder by sweep, run, its journal a child of `journal`; the sweep and
// its extruder live as long as this.
struct SweptAlong {
  SweptAlong(KROGeoFactory* f, KROBody* profile, KROBody* center, KROPLXJournalList* journal)
      : extruder(f), sweep(f, profile, center, &extruder, journal) {
    sweep.Run();
  }
  KROExtruderBySweep extruder;
  KROSweepDef sweep;
};

}  // namespace kro_sweep_test
