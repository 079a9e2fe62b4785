#ifndef RibbonTestBodies_h
#define RibbonTestBodies_h
// Bodies and measures shared by the ribbon tests: a planar face whose loop
// joins straight edges and half circles tangentially, an L-shaped prism,
// a sphere of one face on one seam, the length of an edge, and the
// sections that close round a solid.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROLoop.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "RibbonTestSupport.h"

namespace ribbon_test {

// A skin of one face on the plane z = 0: the stadium of the rectangle
// [-5, 5] x [-2, 2] capped by half circles of radius 2 about (+-5, 0),
// run counter-clockwise: the line y = -2, the right half circle, the line
// y = 2, the left half circle.
inline kro_test::Solid Stadium(KROGeoFactory* f) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  KROFace* face = s.faces[0];
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  std::vector<KROPCurve*> curves = {
      f->CreatePLine(KROSurParam(-5, -2), KROSurParam(5, -2), plane),
      f->CreatePCircle(2.0, KROSurParam(5, 0), -0.5 * KROPI, 0.5 * KROPI, plane),
      f->CreatePLine(KROSurParam(5, 2), KROSurParam(-5, 2), plane),
      f->CreatePCircle(2.0, KROSurParam(-5, 0), 0.5 * KROPI, 1.5 * KROPI, plane),
  };
  for (int k = 0; k < 4; ++k) {
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {curves[static_cast<size_t>(k)]}), s.vertices[k],
                       s.vertices[(k + 1) % 4]);
    s.edges.push_back(e);
    face->AddBoundingCell(e, 1, loop, curves[static_cast<size_t>(k)]);
  }
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(0, "RibbonStadium");
  return s;
}

// The stadium prism of height 3 over the stadium above: faces top (z = 3),
// bottom, the plane y = -2, the right half cylinder, the plane y = 2, the
// left half cylinder; vertices bottom then top, each from (-5, -2)
// counter-clockwise; edges the top rim (line y = -2, right arc, line
// y = 2, left arc), the bottom rim likewise, then the four vertical edges
// from the bottom vertices, where the planes meet the cylinders
// tangentially.
inline kro_test::Solid StadiumPrism(KROGeoFactory* f, int freeze = 1) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  const double h = 3.0, r = 2.0, pi = KROPI;
  const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  KROSurface* top = f->CreatePlane(KROMathPoint(0, 0, h), x, y);
  KROSurface* bottom = f->CreatePlane(KROMathPoint(0, 0, 0), x, y);
  KROSurface* front = f->CreatePlane(KROMathPoint(0, -2, 0), x, z);  // (x, z), normal -y
  KROSurface* back = f->CreatePlane(KROMathPoint(0, 2, 0), -x, z);   // (-x, z), normal +y
  // Each cap from angle 0 at its first direction to pi, u = r angle.
  KROSurface* right = f->CreateCylinder(
      KROMathAxis(KROMathPoint(5, 0, 0), KROMathDirection(-y), KROMathDirection(x), KROMathDirection(z)), r, 0.0, h,
      0.0, 2.0 * pi);
  KROSurface* left = f->CreateCylinder(
      KROMathAxis(KROMathPoint(-5, 0, 0), KROMathDirection(y), KROMathDirection(-x), KROMathDirection(z)), r, 0.0, h,
      0.0, 2.0 * pi);
  for (int level = 0; level < 2; ++level)
    for (int k = 0; k < 4; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  auto pl = [&](KROSurface* surface, double u0, double v0, double u1, double v1) -> KROPCurve* {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), surface);
  };
  auto arc = [&](KROSurface* plane, double cx, double a0) -> KROPCurve* {
    return f->CreatePCircle(r, KROSurParam(cx, 0), a0, a0 + pi, plane);
  };
  enum { Top, Bottom, Front, Right, Back, Left };
  KROSurface* surfaces[6] = {top, bottom, front, right, back, left};
  const int16_t sides[6] = {-1, 1, -1, -1, -1, -1};
  struct Use {
    int face;
    int16_t o;
    KROPCurve* c;
  };
  struct Row {
    int from, to;
    Use a, b;
  };
  const double w = 2.0 * pi;  // a cap's u range
  const std::vector<Row> rows = {
      // top rim
      {4, 5, {Top, 1, pl(top, -5, -2, 5, -2)}, {Front, -1, pl(front, -5, h, 5, h)}},
      {5, 6, {Top, 1, arc(top, 5, -pi / 2)}, {Right, -1, pl(right, 0, h, w, h)}},
      {6, 7, {Top, 1, pl(top, 5, 2, -5, 2)}, {Back, -1, pl(back, -5, h, 5, h)}},
      {7, 4, {Top, 1, arc(top, -5, pi / 2)}, {Left, -1, pl(left, 0, h, w, h)}},
      // bottom rim
      {0, 1, {Bottom, 1, pl(bottom, -5, -2, 5, -2)}, {Front, 1, pl(front, -5, 0, 5, 0)}},
      {1, 2, {Bottom, 1, arc(bottom, 5, -pi / 2)}, {Right, 1, pl(right, 0, 0, w, 0)}},
      {2, 3, {Bottom, 1, pl(bottom, 5, 2, -5, 2)}, {Back, 1, pl(back, -5, 0, 5, 0)}},
      {3, 0, {Bottom, 1, arc(bottom, -5, pi / 2)}, {Left, 1, pl(left, 0, 0, w, 0)}},
      // vertical edges
      {0, 4, {Front, -1, pl(front, -5, 0, -5, h)}, {Left, 1, pl(left, w, 0, w, h)}},
      {1, 5, {Front, 1, pl(front, 5, 0, 5, h)}, {Right, -1, pl(right, 0, 0, 0, h)}},
      {2, 6, {Right, 1, pl(right, w, 0, w, h)}, {Back, -1, pl(back, -5, 0, -5, h)}},
      {3, 7, {Back, 1, pl(back, 5, 0, 5, h)}, {Left, -1, pl(left, 0, 0, 0, h)}},
  };
  std::vector<kro_test::EdgeGeometry> geo;
  for (const Row& row : rows) {
    KROEdge* e = s.body->CreateEdge();
    s.edges.push_back(e);
    geo.push_back(kro_test::MakeEdgeGeometry(f, {row.a.c, row.b.c}));
    kro_test::BindEdge(e, geo.back(), s.vertices[static_cast<size_t>(row.from)],
                       s.vertices[static_cast<size_t>(row.to)]);
  }
  // Loops, counter-clockwise about each surface's normal.
  const std::vector<std::vector<int>> loops = {
      {0, 1, 2, 3}, {4, 5, 6, 7}, {4, 9, 0, 8}, {5, 10, 1, 9}, {6, 11, 2, 10}, {7, 8, 3, 11}};
  for (int fi = 0; fi < 6; ++fi) {
    KROFace* face = s.body->CreateFace();
    face->SetSurface(surfaces[fi], 1);
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    s.faces.push_back(face);
    for (int e : loops[static_cast<size_t>(fi)]) {
      const Row& row = rows[static_cast<size_t>(e)];
      const Use& use = row.a.face == fi ? row.a : row.b;
      face->AddBoundingCell(s.edges[static_cast<size_t>(e)], use.o, loop, nullptr);
      s.edges[static_cast<size_t>(e)]->SetGeometryOnFace(face, use.o, use.c, geo[static_cast<size_t>(e)].start,
                                                         geo[static_cast<size_t>(e)].end);
    }
    loop->Done();
    s.volume->AddBoundingCell(face, sides[fi], s.shell, nullptr);
  }
  s.body->Completed(freeze, "RibbonStadiumPrism");
  return s;
}

// The L-shaped prism: profile (x, z) (0,0) (2,0) (2,1) (1,1) (1,2) (0,2),
// y in [0, 1]; its first face is the L (re-entrant at (1, 0, 1)).
inline kro_test::Solid LBlock(KROGeoFactory* f) {
  const double profile[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<KROMathPoint> points;
  for (double y : {0.0, 1.0})
    for (const auto& p : profile) points.push_back(KROMathPoint(p[0], y, p[1]));
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3, 4, 5}, {11, 10, 9, 8, 7, 6}};
  for (int i = 0; i < 6; ++i) faces.push_back({i, i + 6, (i + 1) % 6 + 6, (i + 1) % 6});
  return kro_test::BuildPolyhedron(f, points, faces);
}

// The edge's length along its curve between its vertices.
inline double EdgeLength(KROEdge* e) {
  KROCrvParam a, b;
  e->GetVerticesParamsOnEdgeCurve(&a, &b);
  KROMassProperties1D m(e->GetCurve());
  return m.GetLengthFromParams(a, b);
}

// A sphere about the origin of radius r whose one face closes on one seam:
// the meridian at longitude 0 from the south pole to the north pole, used
// twice (side +1 with its pcurve at u = 2 pi r, side -1 at u = 0); the
// poles end the parameter box without edges. Vertices: the south pole,
// the north pole.
inline kro_test::Solid SeamedSphere(KROGeoFactory* f, double r, int freeze = 1) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  KROSphere* sphere = f->CreateSphere(KROMathAxis(), r, 0.0, 2.0 * KROPI, -0.5 * KROPI, 0.5 * KROPI);
  KROFace* face = s.body->CreateFace();
  face->SetSurface(sphere, 1);
  s.faces.push_back(face);
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  for (int k = 0; k < 2; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  const double tr = 2.0 * KROPI * r, hr = 0.5 * KROPI * r;
  KROPLine* left = f->CreatePLine(KROSurParam(0, -hr), KROSurParam(0, hr), sphere);
  KROPLine* right = f->CreatePLine(KROSurParam(tr, -hr), KROSurParam(tr, hr), sphere);
  KROEdge* seam = s.body->CreateEdge();
  s.edges.push_back(seam);
  const kro_test::EdgeGeometry geo = kro_test::MakeEdgeGeometry(f, {left, right});
  kro_test::BindEdge(seam, geo, s.vertices[0], s.vertices[1]);
  face->AddBoundingCell(seam, 1, loop, nullptr);
  seam->SetGeometryOnFace(face, 1, right, geo.start, geo.end);
  face->AddBoundingCell(seam, -1, loop, nullptr);
  seam->SetGeometryOnFace(face, -1, left, geo.start, geo.end);
  loop->Done();
  s.volume->AddBoundingCell(face, -1, s.shell, nullptr);
  s.body->Completed(freeze, "RibbonSeamedSphere");
  return s;
}

// A section that goes round a closed chain of faces (its closed length the
// case's), with the number of live nuplets it closes with.
struct ClosingCase : SectionCase {
  int live;
  int direction = 1;  // the way the ribbon rolls from the seed
};

// B turned and moved: its frame (2, 2, -1)/3, (-1, 2, 2)/3, (2, -1, 2)/3 at
// (1, 2, 3).
const KROMathPoint kTurnedOrigin(1, 2, 3);
const KROMathVector kTurned1(2.0 / 3, 2.0 / 3, -1.0 / 3), kTurned2(-1.0 / 3, 2.0 / 3, 2.0 / 3),
    kTurned3(2.0 / 3, -1.0 / 3, 2.0 / 3);
inline kro_test::Solid TurnedB(KROGeoFactory* g) {
  return kro_test::BuildCuboid(g, kTurnedOrigin, kTurnedOrigin + kTurned1 * 10.0, kTurnedOrigin + kTurned2 * 20.0,
                               kTurnedOrigin + kTurned3 * 30.0);
}

// The closing sections, all or those named.
inline std::vector<ClosingCase> ClosingCases(const std::vector<std::string>& names = {}) {
  const std::vector<ClosingCase> all = {
      ClosingCase{{"BoxAcrossItsSides", [](KROGeoFactory* g) { return BoxB(g); }, 2, {0, 0, 15}, {0, 0, 1}, 60.0}, 4},
      ClosingCase{{"CylinderOfTwoHalves",
                   [](KROGeoFactory* g) {
                     return kro_test::BuildCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                   },
                   2, {0, 0, 5}, {0, 0, 1}, 10.0 * KROPI},
                  2},
      // One lateral face closing on one seam: its section comes in two half
      // circles, one across the seam, which cuts it into two quarters (a
      // track crossing its face's seam leaves the face there); the ribbon
      // goes on over the same face from the end of each and closes with
      // three live nuplets.
      ClosingCase{{"CylinderOnOneSeam",
                   [](KROGeoFactory* g) {
                     return kro_test::BuildSeamedCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                   },
                   2, {0, 0, 5}, {0, 0, 1}, 10.0 * KROPI},
                  3},
      // A sphere r = 5 cut by z = 3: a circle of radius 4, over two faces.
      ClosingCase{{"Sphere", [](KROGeoFactory* g) { return kro_test::BuildSphere(g, KROMathPoint(0, 0, 0), 5.0); },
                   0, {0, 0, 3}, {0, 0, 1}, 8.0 * KROPI},
                  2},
      // A sphere r = 5 of one face on one seam, cut by z = 3: a circle of
      // radius 4 crossing the seam, over the same face on both sides of it.
      ClosingCase{{"SphereOnOneSeam", [](KROGeoFactory* g) { return SeamedSphere(g, 5.0); }, 0, {0, 0, 3}, {0, 0, 1},
                   8.0 * KROPI},
                  3},
      // The same rolled the other way.
      ClosingCase{{"BoxBackward", [](KROGeoFactory* g) { return BoxB(g); }, 2, {0, 0, 15}, {0, 0, 1}, 60.0}, 4, -1},
      ClosingCase{{"CylinderOnOneSeamBackward",
                   [](KROGeoFactory* g) {
                     return kro_test::BuildSeamedCylinder(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                   },
                   2, {0, 0, 5}, {0, 0, 1}, 10.0 * KROPI},
                  3, -1},
      ClosingCase{{"SphereOnOneSeamBackward", [](KROGeoFactory* g) { return SeamedSphere(g, 5.0); }, 0, {0, 0, 3},
                   {0, 0, 1}, 8.0 * KROPI},
                  3, -1},
      // B turned, cut half way up its third side: the same wire of 20, 10,
      // 20, 10, either way round.
      ClosingCase{{"TurnedBox", TurnedB, 2, kTurnedOrigin + kTurned3 * 15.0, kTurned3, 60.0}, 4},
      ClosingCase{{"TurnedBoxBackward", TurnedB, 2, kTurnedOrigin + kTurned3 * 15.0, kTurned3, 60.0}, 4, -1},
      // A cone, base radius 5 on z = 0, apex (0, 0, 10), of two lateral
      // halves, cut half way up: a circle of radius 2.5.
      ClosingCase{{"Cone",
                   [](KROGeoFactory* g) {
                     return kro_test::BuildCone(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                   },
                   1, {0, 0, 5}, {0, 0, 1}, 5.0 * KROPI},
                  2},
      ClosingCase{{"ConeBackward",
                   [](KROGeoFactory* g) {
                     return kro_test::BuildCone(g, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
                   },
                   1, {0, 0, 5}, {0, 0, 1}, 5.0 * KROPI},
                  2, -1},
      // A torus R = 10, m = 3 about z, cut by the plane x = 0 through its
      // axis: on the first face (angles 0 to pi round the axis) only the
      // meridian circle at y = 10, of radius 3, over two faces.
      ClosingCase{{"TorusMeridian", [](KROGeoFactory* g) { return kro_test::BuildTorus(g, KROMathAxis(), 10.0, 3.0); },
                   0, {0, 0, 0}, {1, 0, 0}, 6.0 * KROPI},
                  2},
      ClosingCase{{"TorusMeridianBackward",
                   [](KROGeoFactory* g) { return kro_test::BuildTorus(g, KROMathAxis(), 10.0, 3.0); }, 0, {0, 0, 0},
                   {1, 0, 0}, 6.0 * KROPI},
                  2, -1}};
  std::vector<ClosingCase> chosen;
  for (const ClosingCase& c : all)
    if (names.empty() || std::find(names.begin(), names.end(), c.name) != names.end()) chosen.push_back(c);
  return chosen;
}

}  // namespace ribbon_test

#endif
