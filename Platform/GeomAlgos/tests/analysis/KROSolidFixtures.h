#ifndef KROSolidFixtures_h
#define KROSolidFixtures_h
// Test bodies built cell by cell with the kernel's construction calls, the
// way the solid primitives build them: a closed polyhedron of planar faces
// (the cuboid among them), the cylinder and the sphere split into faces as
// the primitives split them, a square face with a round hole, and a full
// cylindrical skin whose seam edge is used twice. Shared by the tests of
// the geometric operators, the topological operator and the analysis tools.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROLump.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROVolume.h"
#include "KROWire.h"

namespace kro_test {

// The cells of a test body, in creation order.
struct Solid {
  KROBody* body = nullptr;
  KROShell* shell = nullptr;
  KROVolume* volume = nullptr;
  std::vector<KROVertex*> vertices;
  std::vector<KROEdge*> edges;
  std::vector<KROFace*> faces;
};

// An edge curve merged from the pcurves given (at least one), and its two
// end points on it at the first pcurve's current limits.
struct EdgeGeometry {
  KROEdgeCurve* curve = nullptr;
  KROPointOnEdgeCurve* start = nullptr;
  KROPointOnEdgeCurve* end = nullptr;
};

inline EdgeGeometry MakeEdgeGeometry(KROGeoFactory* f, const std::vector<KROCurve*>& curves) {
  EdgeGeometry g;
  g.curve = curves.size() == 1 ? f->CreateEdgeCurve(curves[0], 1)
                               : f->CreateMergedCurve(static_cast<int>(curves.size()), curves.data(), nullptr, 0.0);
  KROCrvLimits lim;
  g.curve->GetLimits(lim);
  g.start = f->CreatePointOnEdgeCurve(g.curve, lim.GetLow(), g.curve);
  g.end = f->CreatePointOnEdgeCurve(g.curve, lim.GetHigh(), g.curve);
  return g;
}

// Binds the edge to its curve and to its two vertices (+1 start, -1 end);
// each end point joins its vertex's macro point.
inline void BindEdge(KROEdge* e, const EdgeGeometry& g, KROVertex* v0, KROVertex* v1) {
  e->SetCurve(g.curve, 1);
  static_cast<KROMacroPoint*>(v0->GetPoint())->AddPoint(g.start);
  static_cast<KROMacroPoint*>(v1->GetPoint())->AddPoint(g.end);
  e->AddBoundingCell(v0, 1, nullptr, g.start);
  e->AddBoundingCell(v1, -1, nullptr, g.end);
}

inline KROVertex* NewVertex(KROGeoFactory* f, KROBody* b) {
  KROVertex* v = b->CreateVertex();
  v->SetPoint(f->CreateMacroPoint());
  return v;
}

inline void StartSolid(KROGeoFactory* f, Solid& s) {
  s.body = f->CreateBody();
  KROLump* lump = s.body->CreateLump();
  s.volume = s.body->CreateVolume();
  s.shell = s.body->CreateShell(1);
  lump->AddCell(s.volume, 1);
  s.body->AddDomain(lump);
  s.volume->AddDomain(s.shell);
}

// Adds to the solid a closed shell of planar faces: each face lists its
// vertex indices counter-clockwise seen from the side its normal points to
// (out of the material: outwards for an outer shell, into the hole for a
// cavity). Each face lies on the plane through its first, second and last
// vertices, with side -1 in the volume; each edge is a merged edge curve of
// its two PLines.
inline void AddPolyhedronShell(KROGeoFactory* f, Solid& s, KROShell* shell, const std::vector<KROMathPoint>& points,
                               const std::vector<std::vector<int>>& faceVertices) {
  const size_t v0 = s.vertices.size(), f0 = s.faces.size(), e0 = s.edges.size();
  for (size_t i = 0; i < points.size(); ++i) s.vertices.push_back(NewVertex(f, s.body));
  std::vector<KROPlane*> planes;
  std::vector<KROLoop*> loops;
  for (const auto& fv : faceVertices) {
    KROFace* face = s.body->CreateFace();
    KROPlane* plane = f->CreatePlane(points[fv[0]], points[fv[1]], points[fv.back()]);
    face->SetSurface(plane, 1);
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    s.faces.push_back(face);
    planes.push_back(plane);
    loops.push_back(loop);
  }
  // Edges keyed by (start, end) as met first; each gets the PLine of both faces.
  struct EdgeUse {
    int face;
    int16_t orient;
  };
  std::map<std::pair<int, int>, int> edgeIndex;
  std::vector<std::pair<int, int>> edgeEnds;
  std::vector<std::vector<EdgeUse>> edgeUses;
  for (size_t fi = 0; fi < faceVertices.size(); ++fi) {
    const auto& fv = faceVertices[fi];
    for (size_t k = 0; k < fv.size(); ++k) {
      int a = fv[k], b = fv[(k + 1) % fv.size()];
      auto it = edgeIndex.find({b, a});
      if (it != edgeIndex.end()) {
        edgeUses[it->second].push_back({static_cast<int>(fi), -1});
      } else {
        edgeIndex[{a, b}] = static_cast<int>(edgeEnds.size());
        edgeEnds.push_back({a, b});
        edgeUses.push_back({{static_cast<int>(fi), 1}});
      }
    }
  }
  std::vector<std::vector<KROPCurve*>> pcurves(edgeEnds.size());
  for (size_t e = 0; e < edgeEnds.size(); ++e) {
    KROEdge* edge = s.body->CreateEdge();
    s.edges.push_back(edge);
    std::vector<KROCurve*> curves;
    for (const EdgeUse& u : edgeUses[e]) {
      const KROMathPlane mp = planes[u.face]->GetMathPlane();
      double u0, v0p, u1, v1p;
      mp.GetParameters(points[edgeEnds[e].first], u0, v0p);
      mp.GetParameters(points[edgeEnds[e].second], u1, v1p);
      KROPLine* pl = f->CreatePLine(KROSurParam(u0, v0p), KROSurParam(u1, v1p), planes[u.face]);
      pcurves[e].push_back(pl);
      curves.push_back(pl);
    }
    BindEdge(edge, MakeEdgeGeometry(f, curves), s.vertices[v0 + edgeEnds[e].first],
             s.vertices[v0 + edgeEnds[e].second]);
  }
  for (size_t fi = 0; fi < faceVertices.size(); ++fi) {
    const auto& fv = faceVertices[fi];
    for (size_t k = 0; k < fv.size(); ++k) {
      int a = fv[k], b = fv[(k + 1) % fv.size()];
      auto it = edgeIndex.find({a, b});
      int16_t o = 1;
      if (it == edgeIndex.end()) {
        it = edgeIndex.find({b, a});
        o = -1;
      }
      const int e = it->second;
      KROPCurve* pc = nullptr;
      for (size_t j = 0; j < edgeUses[e].size(); ++j)
        if (edgeUses[e][j].face == static_cast<int>(fi)) pc = pcurves[e][j];
      s.faces[f0 + fi]->AddBoundingCell(s.edges[e0 + e], o, loops[fi], pc);
    }
    loops[fi]->Done();
    s.volume->AddBoundingCell(s.faces[f0 + fi], -1, shell, nullptr);
  }
}

// A closed polyhedron: each face lists its vertex indices counter-clockwise
// seen from outside.
inline Solid BuildPolyhedron(KROGeoFactory* f, const std::vector<KROMathPoint>& points,
                             const std::vector<std::vector<int>>& faceVertices, int freeze = 1) {
  Solid s;
  StartSolid(f, s);
  AddPolyhedronShell(f, s, s.shell, points, faceVertices);
  s.body->Completed(freeze, "KROTestPolyhedron");
  return s;
}

// Corners and faces (counter-clockwise seen from outside) of the
// parallelepiped spanned from o by u, v, w.
inline std::vector<KROMathPoint> BoxCorners(const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                                            const KROMathVector& w) {
  return {o, o + u, o + v, o + w, o + u + v, o + u + w, o + v + w, o + u + v + w};
}
inline std::vector<std::vector<int>> BoxFaces(bool reversed = false) {
  std::vector<std::vector<int>> faces = {
      {0, 2, 4, 1},  // F1 (opposite w)
      {0, 1, 5, 3},  // F2 (opposite v)
      {0, 3, 6, 2},  // F3 (opposite u)
      {7, 5, 1, 4},  // F4 (far u)
      {7, 4, 2, 6},  // F5 (far v)
      {7, 6, 3, 5},  // F6 (far w)
  };
  if (reversed)
    for (auto& fv : faces) std::reverse(fv.begin(), fv.end());
  return faces;
}

// The parallelepiped spanned from o by p1 - o, p2 - o, p3 - o (a direct
// frame expected), with the faces of the cuboid primitive: F1 at o opposite
// p3, F2 at o opposite p2, F3 at o opposite p1, then the three faces at the
// far corner. Vertices: o, o+u, o+v, o+w, o+u+v, o+u+w, o+v+w, o+u+v+w.
inline Solid BuildCuboid(KROGeoFactory* f, const KROMathPoint& o, const KROMathPoint& p1, const KROMathPoint& p2,
                         const KROMathPoint& p3, int freeze = 1) {
  return BuildPolyhedron(f, BoxCorners(o, p1 - o, p2 - o, p3 - o), BoxFaces(), freeze);
}

// A box with a box-shaped cavity: the outer box from o along u, v, w and the
// cavity from c along a, b, d (inside it), a second shell of the volume.
inline Solid BuildBoxWithCavity(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u,
                                const KROMathVector& v, const KROMathVector& w, const KROMathPoint& c,
                                const KROMathVector& a, const KROMathVector& b, const KROMathVector& d) {
  Solid s;
  StartSolid(f, s);
  AddPolyhedronShell(f, s, s.shell, BoxCorners(o, u, v, w), BoxFaces());
  KROShell* cavity = s.body->CreateShell(-1);
  s.volume->AddDomain(cavity);
  AddPolyhedronShell(f, s, cavity, BoxCorners(c, a, b, d), BoxFaces(true));
  s.body->Completed(1, "KROTestBoxWithCavity");
  return s;
}

// The cylinder primitive: base centre b, top centre t, radius r. Faces: F1
// top disc, F2 bottom disc, F3 lateral half for angles 0 to pi, F4 for pi
// to 2 pi; edges E1..E6 and vertices N1..N4 as the primitive makes them.
inline Solid BuildCylinder(KROGeoFactory* f, const KROMathPoint& b, const KROMathPoint& t, double r, int freeze = 1) {
  Solid s;
  StartSolid(f, s);
  const double h = (t - b).Norm();
  const KROMathDirection d(t - b);
  const KROMathPlane mpb(b, d), mpt(t, d);
  KROPlane* pb = f->CreatePlane(mpb);
  KROPlane* pt = f->CreatePlane(mpt);
  const KROMathAxis axis(b, mpb.GetFirstDirection(), mpb.GetSecondDirection(), d);
  KROCylinder* cyl = f->CreateCylinder(axis, r, 0.0, h, 0.0, 2.0 * KROPI);
  for (int i = 0; i < 4; ++i) s.faces.push_back(s.body->CreateFace());
  s.faces[0]->SetSurface(pt, 1);
  s.faces[1]->SetSurface(pb, 1);
  s.faces[2]->SetSurface(cyl, 1);
  s.faces[3]->SetSurface(cyl, 1);
  std::vector<KROLoop*> loops;
  for (KROFace* face : s.faces) {
    loops.push_back(s.body->CreateLoop(1));
    face->AddDomain(loops.back());
  }
  for (int i = 0; i < 6; ++i) s.edges.push_back(s.body->CreateEdge());
  for (int i = 0; i < 4; ++i) s.vertices.push_back(NewVertex(f, s.body));
  const double pr = KROPI * r, tr = 2.0 * KROPI * r;
  auto circ = [&](KROPlane* p, double a0, double a1) {
    return f->CreatePCircle(r, KROSurParam(0.0, 0.0), a0, a1, p);
  };
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), cyl);
  };
  struct Row {
    int from, to, f1;
    int16_t o1;
    KROPCurve* c1;
    int f2;
    int16_t o2;
    KROPCurve* c2;
  };
  const Row rows[6] = {
      {0, 1, 1, 1, circ(pb, 0.0, KROPI), 2, 1, line(0, 0, pr, 0)},
      {1, 0, 1, 1, circ(pb, KROPI, 2 * KROPI), 3, 1, line(pr, 0, tr, 0)},
      {2, 3, 0, 1, circ(pt, 0.0, KROPI), 2, -1, line(0, h, pr, h)},
      {3, 2, 0, 1, circ(pt, KROPI, 2 * KROPI), 3, -1, line(pr, h, tr, h)},
      {0, 2, 2, -1, line(0, 0, 0, h), 3, 1, line(tr, 0, tr, h)},
      {1, 3, 2, 1, line(pr, 0, pr, h), 3, -1, line(pr, 0, pr, h)},
  };
  std::vector<EdgeGeometry> geo;
  for (int e = 0; e < 6; ++e) {
    geo.push_back(MakeEdgeGeometry(f, {rows[e].c1, rows[e].c2}));
    BindEdge(s.edges[e], geo[e], s.vertices[rows[e].from], s.vertices[rows[e].to]);
  }
  // Loops: F1 E3, E4; F2 E1, E2; F3 E1, E6, E3, E5; F4 E2, E5, E4, E6.
  const std::vector<std::vector<int>> loopEdges = {{2, 3}, {0, 1}, {0, 5, 2, 4}, {1, 4, 3, 5}};
  for (int fi = 0; fi < 4; ++fi) {
    for (int e : loopEdges[fi]) {
      const Row& r0 = rows[e];
      const bool first = r0.f1 == fi;
      s.faces[fi]->AddBoundingCell(s.edges[e], first ? r0.o1 : r0.o2, loops[fi], nullptr);
      s.edges[e]->SetGeometryOnFace(s.faces[fi], first ? r0.o1 : r0.o2, first ? r0.c1 : r0.c2, geo[e].start,
                                    geo[e].end);
    }
    loops[fi]->Done();
  }
  const int16_t sides[4] = {-1, 1, -1, -1};
  for (int fi = 0; fi < 4; ++fi) s.volume->AddBoundingCell(s.faces[fi], sides[fi], s.shell, nullptr);
  s.body->Completed(freeze, "KROTestCylinder");
  return s;
}

// The sphere primitive: centre c, radius r; four faces on two spheres, each
// a triangle whose fourth parameter side lies on a pole (no edge there).
inline Solid BuildSphere(KROGeoFactory* f, const KROMathPoint& c, double r, int freeze = 1) {
  Solid s;
  StartSolid(f, s);
  const KROMathAxis axis(c);
  KROSphere* s1 = f->CreateSphere(axis, r, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
  KROSphere* s2 = f->CreateSphere(axis, r, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
  for (int i = 0; i < 4; ++i) s.vertices.push_back(NewVertex(f, s.body));
  // E1 N1->N3, E2 N2->N3, E3 N1->N4, E4 N2->N4, E5 N1->N2, E6 N2->N1.
  const int ends[6][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 1}, {1, 0}};
  for (int i = 0; i < 6; ++i) s.edges.push_back(s.body->CreateEdge());
  const double pr = KROPI * r, hr = KROPI * r / 2.0;
  struct FaceRow {
    KROSphere* surf;
    double c[4][2];
    int edge[3];
    int16_t orient[3];
  };
  const FaceRow rows[4] = {
      {s1, {{0, 0}, {pr, 0}, {pr, hr}, {0, hr}}, {4, 1, 0}, {1, 1, -1}},
      {s1, {{pr, 0}, {2 * pr, 0}, {2 * pr, hr}, {pr, hr}}, {5, 0, 1}, {1, 1, -1}},
      {s2, {{pr, 0}, {0, 0}, {0, -hr}, {pr, -hr}}, {4, 2, 3}, {-1, 1, -1}},
      {s2, {{2 * pr, 0}, {pr, 0}, {pr, -hr}, {2 * pr, -hr}}, {5, 3, 2}, {-1, 1, -1}},
  };
  std::vector<KROEdgeCurve*> curves(6, nullptr);
  for (int fi = 0; fi < 4; ++fi) {
    KROFace* face = s.body->CreateFace();
    s.faces.push_back(face);
    face->SetSurface(rows[fi].surf, 1);
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    const int sideCorners[3][2] = {{0, 1}, {1, 2}, {3, 0}};
    for (int k = 0; k < 3; ++k) {
      const double* a = rows[fi].c[sideCorners[k][0]];
      const double* b = rows[fi].c[sideCorners[k][1]];
      const int16_t o = rows[fi].orient[k];
      KROPLine* pl = o > 0 ? f->CreatePLine(KROSurParam(a[0], a[1]), KROSurParam(b[0], b[1]), rows[fi].surf)
                           : f->CreatePLine(KROSurParam(b[0], b[1]), KROSurParam(a[0], a[1]), rows[fi].surf);
      const int e = rows[fi].edge[k];
      if (!curves[e]) {
        curves[e] = f->CreateEdgeCurve(pl, 1);
        s.edges[e]->SetGeometry(curves[e], 1);
      } else {
        curves[e]->AddCurve(pl, 0.0, 1);
      }
      face->AddBoundingCell(s.edges[e], o, loop, pl);
    }
    loop->Done();
  }
  for (int e = 0; e < 6; ++e) {
    KROCrvLimits lim;
    curves[e]->GetLimits(lim);
    KROPointOnEdgeCurve* p0 = f->CreatePointOnEdgeCurve(curves[e], lim.GetLow(), curves[e]);
    KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(curves[e], lim.GetHigh(), curves[e]);
    static_cast<KROMacroPoint*>(s.vertices[ends[e][0]]->GetPoint())->AddPoint(p0);
    static_cast<KROMacroPoint*>(s.vertices[ends[e][1]]->GetPoint())->AddPoint(p1);
    s.edges[e]->AddBoundingCell(s.vertices[ends[e][0]], 1, nullptr, p0);
    s.edges[e]->AddBoundingCell(s.vertices[ends[e][1]], -1, nullptr, p1);
  }
  for (KROFace* face : s.faces) s.volume->AddBoundingCell(face, -1, s.shell, nullptr);
  s.body->Completed(freeze, "KROTestSphere");
  return s;
}

// A skin body of one face on the plane z = 0: the square [0, a] x [0, a]
// (outer loop, 4 edges) with a round hole of centre (cx, cy) and radius r
// (inner loop of two half circles run clockwise). Vertices: the 4 corners,
// then the hole's points at angles 0 and pi.
inline Solid BuildHoledSquare(KROGeoFactory* f, double a, double cx, double cy, double r, int freeze = 1) {
  Solid s;
  s.body = f->CreateBody();
  s.shell = s.body->CreateShell(3);
  s.body->AddDomain(s.shell);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROFace* face = s.body->CreateFace();
  face->SetSurface(plane, 1);
  s.faces.push_back(face);
  KROLoop* outer = s.body->CreateLoop(1);
  KROLoop* inner = s.body->CreateLoop(-1);
  face->AddDomain(outer);
  face->AddDomain(inner);
  for (int i = 0; i < 6; ++i) s.vertices.push_back(NewVertex(f, s.body));
  const double corners[4][2] = {{0, 0}, {a, 0}, {a, a}, {0, a}};
  for (int k = 0; k < 4; ++k) {
    const double* p = corners[k];
    const double* q = corners[(k + 1) % 4];
    KROPLine* pl = f->CreatePLine(KROSurParam(p[0], p[1]), KROSurParam(q[0], q[1]), plane);
    KROEdge* e = s.body->CreateEdge();
    s.edges.push_back(e);
    BindEdge(e, MakeEdgeGeometry(f, {pl}), s.vertices[k], s.vertices[(k + 1) % 4]);
    face->AddBoundingCell(e, 1, outer, pl);
  }
  outer->Done();
  KROPCircle* c0 = f->CreatePCircle(r, KROSurParam(cx, cy), 0.0, KROPI, plane);
  KROPCircle* c1 = f->CreatePCircle(r, KROSurParam(cx, cy), KROPI, 2.0 * KROPI, plane);
  KROEdge* h0 = s.body->CreateEdge();
  KROEdge* h1 = s.body->CreateEdge();
  s.edges.push_back(h0);
  s.edges.push_back(h1);
  BindEdge(h0, MakeEdgeGeometry(f, {c0}), s.vertices[4], s.vertices[5]);
  BindEdge(h1, MakeEdgeGeometry(f, {c1}), s.vertices[5], s.vertices[4]);
  face->AddBoundingCell(h0, -1, inner, c0);
  face->AddBoundingCell(h1, -1, inner, c1);
  inner->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(freeze, "KROTestHoledSquare");
  return s;
}

// A skin body of one face covering a whole cylinder (axis z through the
// origin, radius r, heights 0 to h): bottom arcs E1, E2, top arcs E3, E4,
// seam E5 used twice (side +1 with its pcurve at u = 2 pi r, side -1 at u = 0).
inline Solid BuildCylinderSkin(KROGeoFactory* f, double r, double h, int freeze = 1) {
  Solid s;
  s.body = f->CreateBody();
  s.shell = s.body->CreateShell(3);
  s.body->AddDomain(s.shell);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, 0.0, h, 0.0, 2.0 * KROPI);
  KROFace* face = s.body->CreateFace();
  face->SetSurface(cyl, 1);
  s.faces.push_back(face);
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  for (int i = 0; i < 4; ++i) s.vertices.push_back(NewVertex(f, s.body));  // (0,0) (pi,0) (0,h) (pi,h)
  const double pr = KROPI * r, tr = 2.0 * KROPI * r;
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), cyl);
  };
  for (int i = 0; i < 5; ++i) s.edges.push_back(s.body->CreateEdge());
  KROPLine* l[5] = {line(0, 0, pr, 0), line(pr, 0, tr, 0), line(0, h, pr, h), line(pr, h, tr, h), line(0, 0, 0, h)};
  KROPLine* seamRight = line(tr, 0, tr, h);
  const int ends[5][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {0, 2}};
  std::vector<EdgeGeometry> geo;
  for (int e = 0; e < 5; ++e) {
    std::vector<KROCurve*> cs = {l[e]};
    if (e == 4) cs.push_back(seamRight);
    geo.push_back(MakeEdgeGeometry(f, cs));
    BindEdge(s.edges[e], geo[e], s.vertices[ends[e][0]], s.vertices[ends[e][1]]);
  }
  // E1 +1, E2 +1, E5 +1 (u = 2 pi r, upwards), E4 -1, E3 -1, E5 -1 (u = 0, downwards).
  const int order[6] = {0, 1, 4, 3, 2, 4};
  const int16_t orient[6] = {1, 1, 1, -1, -1, -1};
  for (int k = 0; k < 6; ++k) {
    const int e = order[k];
    KROPCurve* pc = (e == 4) ? (orient[k] > 0 ? static_cast<KROPCurve*>(seamRight) : l[4]) : l[e];
    face->AddBoundingCell(s.edges[e], orient[k], loop, nullptr);
    s.edges[e]->SetGeometryOnFace(face, orient[k], pc, geo[e].start, geo[e].end);
  }
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(freeze, "KROTestCylinderSkin");
  return s;
}

}  // namespace kro_test
#endif
