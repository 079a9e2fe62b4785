#ifndef KROInvariantProfiles_h
#define KROInvariantProfiles_h
// Random planar profiles for the sweeps' rows: star-shaped polygons (every
// corner seen from the centre in turn, so never self-crossing, often not
// convex) laid on a plane, one face per polygon, each face in a shell of
// its own (a profile of several domains). The area and the centroid in the
// plane's parameters come with them (the plane's directions are
// orthonormal, so they are the area and centroid in space).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROLoop.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"

namespace kro_invariants {

using Polygon = std::vector<std::pair<double, double>>;

// A star-shaped polygon of 3 to 8 corners (a random start angle) about (cx, cy), its corners at
// distances in [0.4 radius, radius], counter-clockwise.
inline Polygon DrawStar(Random& r, double cx, double cy, double radius) {
  const int n = 3 + r.Pick(6);
  // Corner i within the i-th n-th of the turn, no two more than half a turn
  // apart in angle: the centre sees every side from inside.
  const double start = r.Uniform(0, 2 * KROPI);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(start + 2 * KROPI * (i + r.Uniform(0, 0.4)) / n);
  Polygon p;
  for (double a : angles) {
    const double d = r.Uniform(0.4, 1.0) * radius;
    p.emplace_back(cx + d * std::cos(a), cy + d * std::sin(a));
  }
  return p;
}

// Signed area and centroid (shoelace).
inline double PolygonArea(const Polygon& p, double* cx = nullptr, double* cy = nullptr) {
  double a = 0, x = 0, y = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& s = p[i];
    const auto& t = p[(i + 1) % p.size()];
    const double cross = s.first * t.second - t.first * s.second;
    a += cross;
    x += (s.first + t.first) * cross;
    y += (s.second + t.second) * cross;
  }
  a /= 2;
  if (cx) *cx = x / (6 * a);
  if (cy) *cy = y / (6 * a);
  return a;
}

inline std::string Code(const Polygon& p) {
  std::string s = "{";
  for (size_t i = 0; i < p.size(); ++i)
    s += (i ? ", {" : "{") + Code(p[i].first) + ", " + Code(p[i].second) + "}";
  return s + "}";
}

// A skin body of the polygons (counter-clockwise, disjoint) on the plane
// through o spanned by the orthonormal u, v: one face per polygon, each in
// a shell of its own.
inline KROBody* PolygonsOnPlane(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u,
                                const KROMathVector& v, const std::vector<Polygon>& polygons) {
  KROBody* body = f->CreateBody();
  KROPlane* plane = f->CreatePlane(o, u, v);
  for (const Polygon& p : polygons) {
    KRODomain* shell = body->CreateShell(3);
    body->AddDomain(shell);
    KROFace* face = body->CreateFace();
    face->SetSurface(plane, 1);
    KROLoop* loop = body->CreateLoop(1);
    face->AddDomain(loop);
    std::vector<KROVertex*> corners;
    for (size_t i = 0; i < p.size(); ++i) corners.push_back(kro_test::NewVertex(f, body));
    for (size_t i = 0; i < p.size(); ++i) {
      const size_t j = (i + 1) % p.size();
      KROPLine* line =
          f->CreatePLine(KROSurParam(p[i].first, p[i].second), KROSurParam(p[j].first, p[j].second), plane);
      KROEdge* e = body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {line}), corners[i], corners[j]);
      face->AddBoundingCell(e, 1, loop, line);
    }
    loop->Done();
    shell->AddCell(face, 1);
  }
  body->Completed(1, "polygons");
  return body;
}

inline std::string PolygonsCode(const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                                const std::vector<Polygon>& polygons) {
  std::string s = "kro_invariants::PolygonsOnPlane(f, " + Code(o) + ", " + Code(u) + ", " + Code(v) + ", {";
  for (size_t i = 0; i < polygons.size(); ++i) s += (i ? ", " : "") + Code(polygons[i]);
  return s + "})";
}

}  // namespace kro_invariants

#endif
