#ifndef KROhkHoledBox_h
#define KROhkHoledBox_h
// A box with a round hole through it: [-a, a] x [-a, a] x [0, h] less the
// cylinder of radius r about the z axis. Faces: top, bottom (each with the
// hole's two half circles as an inner loop), the four sides, and the hole's
// whole cylindrical face closing on a seam at angle 0.
#include <vector>

#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROVolume.h"

namespace kro_fixtures {

inline KROBody* HoledBox(KROGeoFactory* f, double a, double h, double r) {
  using kro_test::BindEdge;
  using kro_test::EdgeGeometry;
  using kro_test::MakeEdgeGeometry;
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  // The faces' surfaces: a plane with its origin and two directions, whose
  // parameters are the coordinates along them; the cylinder's are (r t, z).
  struct PlaneFace {
    KROMathPoint o;
    KROMathVector d1, d2;
    int16_t side;  // -1: its normal d1 x d2 leaves the matter
  };
  const PlaneFace planes[6] = {
      {{0, 0, h}, {1, 0, 0}, {0, 1, 0}, -1},  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1},   // top, bottom
      {{a, 0, 0}, {0, 1, 0}, {0, 0, 1}, -1},  {{-a, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},  // x = a, x = -a
      {{0, a, 0}, {0, 0, 1}, {1, 0, 0}, -1},  {{0, -a, 0}, {0, 0, 1}, {1, 0, 0}, 1},  // y = a, y = -a
  };
  std::vector<KROSurface*> surfaces;
  for (const PlaneFace& p : planes) surfaces.push_back(f->CreatePlane(p.o, p.d1, p.d2));
  KROCylinder* cyl =
      f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0),
                                    KROMathVector(0, 0, 1)),
                        r, 0.0, h, 0.0, 2.0 * KROPI);
  surfaces.push_back(cyl);
  std::vector<KROLoop*> outer;
  for (int i = 0; i < 7; ++i) {
    s.faces.push_back(s.body->CreateFace());
    s.faces[i]->SetSurface(surfaces[static_cast<size_t>(i)], 1);
    outer.push_back(s.body->CreateLoop(1));
    s.faces[i]->AddDomain(outer.back());
  }
  KROLoop* holeLoop[2] = {s.body->CreateLoop(-1), s.body->CreateLoop(-1)};
  s.faces[0]->AddDomain(holeLoop[0]);
  s.faces[1]->AddDomain(holeLoop[1]);
  auto uv = [&](int face, const KROMathPoint& p) {
    const KROMathVector d = p - planes[face].o;
    return KROSurParam(d * planes[face].d1, d * planes[face].d2);
  };
  // Box corners 0..7: (x, y, z) with x, y in {-a, a}, z in {0, h}; the hole's
  // points 8..11: (r, 0, 0), (-r, 0, 0), (r, 0, h), (-r, 0, h).
  std::vector<KROMathPoint> pts;
  for (int k = 0; k < 8; ++k) pts.emplace_back(k & 1 ? a : -a, k & 2 ? a : -a, k & 4 ? h : 0.0);
  pts.emplace_back(r, 0, 0);
  pts.emplace_back(-r, 0, 0);
  pts.emplace_back(r, 0, h);
  pts.emplace_back(-r, 0, h);
  for (size_t k = 0; k < pts.size(); ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  struct Use {
    int face;
    KROLoop* loop;
    int16_t orientation;
    KROPCurve* pcurve;
  };
  // The uses of the edges, put in their loops head to tail at the end.
  struct Pending {
    Use use;
    KROEdge* edge;
    EdgeGeometry geometry;
    int from, to;  // vertex indexes along the loop
  };
  std::vector<Pending> pending;
  auto record = [&](const Use& u, KROEdge* e, const EdgeGeometry& g, int v0, int v1) {
    pending.push_back({u, e, g, u.orientation > 0 ? v0 : v1, u.orientation > 0 ? v1 : v0});
  };
  // A straight edge between two corners, on two planar faces with its
  // orientation in each one's loop.
  auto straight = [&](int v0, int v1, int fa, int16_t oa, int fb, int16_t ob) {
    KROPCurve* pa = f->CreatePLine(uv(fa, pts[v0]), uv(fa, pts[v1]), surfaces[fa]);
    KROPCurve* pb = f->CreatePLine(uv(fb, pts[v0]), uv(fb, pts[v1]), surfaces[fb]);
    KROEdge* e = s.body->CreateEdge();
    s.edges.push_back(e);
    const EdgeGeometry g = MakeEdgeGeometry(f, {pa, pb});
    BindEdge(e, g, s.vertices[v0], s.vertices[v1]);
    for (const Use& u : {Use{fa, outer[fa], oa, pa}, Use{fb, outer[fb], ob, pb}}) record(u, e, g, v0, v1);
  };
  // Loops run counter-clockwise in their surface's parameters (inner ones
  // clockwise). Bottom (x, y): 0 1 3 2; top the same at z = h; x = a
  // (y, z): 1 3 7 5; x = -a: 0 2 6 4; y = a (z, x): 2 6 7 3; y = -a: 0 4 5 1.
  straight(0, 1, 1, 1, 5, -1);
  straight(1, 3, 1, 1, 2, 1);
  straight(3, 2, 1, 1, 4, 1);
  straight(2, 0, 1, 1, 3, -1);
  straight(4, 5, 0, 1, 5, 1);
  straight(5, 7, 0, 1, 2, -1);
  straight(7, 6, 0, 1, 4, -1);
  straight(6, 4, 0, 1, 3, 1);
  straight(0, 4, 3, -1, 5, 1);
  straight(1, 5, 2, -1, 5, -1);
  straight(3, 7, 2, 1, 4, -1);
  straight(2, 6, 3, 1, 4, 1);
  // The hole: half circles at z = 0 and h (angles 0 to pi, pi to 2 pi), and
  // the seam at angle 0 used twice by the cylinder's face.
  const double pr = KROPI * r, tr = 2.0 * KROPI * r;
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), cyl);
  };
  for (int level = 0; level < 2; ++level) {
    const int face = level == 0 ? 1 : 0;
    const double z = level == 0 ? 0.0 : h;
    const int v0 = level == 0 ? 8 : 10, v1 = v0 + 1;
    const int ends[2][2] = {{v0, v1}, {v1, v0}};
    for (int half = 0; half < 2; ++half) {
      KROPCurve* onPlane = f->CreatePCircle(r, KROSurParam(0.0, 0.0), half * KROPI, (half + 1) * KROPI, surfaces[face]);
      KROPCurve* onCyl = line(half * pr, z, (half + 1) * pr, z);
      KROEdge* e = s.body->CreateEdge();
      s.edges.push_back(e);
      const EdgeGeometry g = MakeEdgeGeometry(f, {onPlane, onCyl});
      BindEdge(e, g, s.vertices[ends[half][0]], s.vertices[ends[half][1]]);
      // Clockwise in the plane's inner loop; along the cylinder's loop at
      // its bottom (v = 0), against it at its top.
      for (const Use& u : {Use{face, holeLoop[face], -1, onPlane},
                           Use{6, outer[6], static_cast<int16_t>(level == 0 ? 1 : -1), onCyl}})
        record(u, e, g, ends[half][0], ends[half][1]);
    }
  }
  KROPCurve* seamLeft = line(0, 0, 0, h);
  KROPCurve* seamRight = line(tr, 0, tr, h);
  KROEdge* seam = s.body->CreateEdge();
  s.edges.push_back(seam);
  const EdgeGeometry g = MakeEdgeGeometry(f, {seamLeft, seamRight});
  BindEdge(seam, g, s.vertices[8], s.vertices[10]);
  for (const Use& u : {Use{6, outer[6], 1, seamRight}, Use{6, outer[6], -1, seamLeft}}) record(u, seam, g, 8, 10);
  std::vector<KROLoop*> loops = outer;
  loops.push_back(holeLoop[0]);
  loops.push_back(holeLoop[1]);
  for (KROLoop* l : loops) {
    std::vector<Pending*> uses;
    for (Pending& p : pending)
      if (p.use.loop == l) uses.push_back(&p);
    // Head to tail from the first.
    std::vector<Pending*> chain{uses.front()};
    std::vector<bool> taken(uses.size(), false);
    taken[0] = true;
    while (chain.size() < uses.size()) {
      size_t next = 0;
      while (next < uses.size() && (taken[next] || uses[next]->from != chain.back()->to)) ++next;
      if (next == uses.size()) break;
      taken[next] = true;
      chain.push_back(uses[next]);
    }
    for (Pending* p : chain) {
      s.faces[p->use.face]->AddBoundingCell(p->edge, p->use.orientation, l, nullptr);
      p->edge->SetGeometryOnFace(s.faces[p->use.face], p->use.orientation, p->use.pcurve, p->geometry.start,
                                 p->geometry.end);
    }
    l->Done();
  }
  for (int i = 0; i < 6; ++i) s.volume->AddBoundingCell(s.faces[i], planes[i].side, s.shell, nullptr);
  // The hole's surface normal points away from its axis, into the matter.
  s.volume->AddBoundingCell(s.faces[6], 1, s.shell, nullptr);
  s.body->Completed(1, "KROTestHoledBox");
  return s.body;
}

}  // namespace kro_fixtures

#endif
