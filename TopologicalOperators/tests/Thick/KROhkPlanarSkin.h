#ifndef KROhkPlanarSkin_h
#define KROhkPlanarSkin_h
// Skins of planar faces for the thickness tests.
#include <map>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathPlane.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"

namespace kro_fixtures {

// A skin of planar faces, each listing its vertex indices counter-clockwise
// seen from the side its normal points to (the plane through its first,
// second and last vertices); an edge used by two faces is the merged curve
// of their two PLines, a border edge the PLine of its face.
inline KROBody* PlanarSkin(KROGeoFactory* f, const std::vector<KROMathPoint>& points,
                           const std::vector<std::vector<int>>& faces) {
  kro_test::Solid s;
  s.body = f->CreateBody();
  s.shell = s.body->CreateShell(3);
  s.body->AddDomain(s.shell);
  for (size_t i = 0; i < points.size(); ++i) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  std::vector<KROPlane*> planes;
  std::vector<KROLoop*> loops;
  for (const auto& fv : faces) {
    KROFace* face = s.body->CreateFace();
    KROPlane* plane = f->CreatePlane(points[fv[0]], points[fv[1]], points[fv.back()]);
    face->SetSurface(plane, 1);
    s.faces.push_back(face);
    planes.push_back(plane);
    loops.push_back(s.body->CreateLoop(1));
    face->AddDomain(loops.back());
  }
  auto param = [&](size_t face, int vertex) {
    double u = 0, v = 0;
    planes[face]->GetMathPlane().GetParameters(points[vertex], u, v);
    return KROSurParam(u, v);
  };
  // Each edge once, with its uses (face, orientation) in order.
  std::map<std::pair<int, int>, size_t> index;
  std::vector<std::pair<int, int>> ends;
  std::vector<std::vector<std::pair<size_t, int16_t>>> uses;
  for (size_t fi = 0; fi < faces.size(); ++fi)
    for (size_t k = 0; k < faces[fi].size(); ++k) {
      const int a = faces[fi][k], b = faces[fi][(k + 1) % faces[fi].size()];
      auto it = index.find({b, a});
      if (it != index.end()) {
        uses[it->second].push_back({fi, -1});
        continue;
      }
      index[{a, b}] = ends.size();
      ends.push_back({a, b});
      uses.push_back({{fi, 1}});
    }
  std::vector<std::vector<KROPCurve*>> pcurves(ends.size());
  for (size_t e = 0; e < ends.size(); ++e) {
    std::vector<KROCurve*> curves;
    for (const auto& use : uses[e]) {
      KROPLine* line = f->CreatePLine(param(use.first, ends[e].first), param(use.first, ends[e].second),
                                      planes[use.first]);
      pcurves[e].push_back(line);
      curves.push_back(line);
    }
    KROEdge* edge = s.body->CreateEdge();
    s.edges.push_back(edge);
    kro_test::BindEdge(edge, kro_test::MakeEdgeGeometry(f, curves), s.vertices[ends[e].first],
                       s.vertices[ends[e].second]);
  }
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    for (size_t k = 0; k < faces[fi].size(); ++k) {
      const int a = faces[fi][k], b = faces[fi][(k + 1) % faces[fi].size()];
      auto it = index.find({a, b});
      const int16_t o = it != index.end() ? 1 : -1;
      if (it == index.end()) it = index.find({b, a});
      const size_t e = it->second;
      KROPCurve* pc = nullptr;
      for (size_t j = 0; j < uses[e].size(); ++j)
        if (uses[e][j].first == fi) pc = pcurves[e][j];
      s.faces[fi]->AddBoundingCell(s.edges[e], o, loops[fi], pc);
    }
    loops[fi]->Done();
    s.shell->AddCell(s.faces[fi], 1);
  }
  s.body->Completed(1, "KROTestPlanarSkin");
  return s.body;
}

}  // namespace kro_fixtures

#endif
