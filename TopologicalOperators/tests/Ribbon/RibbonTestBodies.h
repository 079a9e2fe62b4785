#ifndef RibbonTestBodies_h
#define RibbonTestBodies_h
// Bodies and measures shared by the ribbon tests: a planar face whose loop
// joins straight edges and half circles tangentially, an L-shaped prism,
// the length of an edge.
#include <vector>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROLoop.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"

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

}  // namespace ribbon_test

#endif
