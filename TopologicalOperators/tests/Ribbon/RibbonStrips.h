#ifndef RibbonStrips_h
#define RibbonStrips_h
// Test-only skins on B's edge E (x = 10, y = 20, 0 <= z <= 30), each
// running 3 beyond the ends of E: the flat strip at distance d (the plane
// face between the tracks (10, 20 - d, z) on x = 10 and (10 - d, 20, z) on
// y = 20), and the blend strip of radius r (the quarter cylinder about
// x = 10 - r, y = 20 - r between the same tracks). Each track is three
// edges, parted at z = 0 and z = 30. A placement (a rotation and a move)
// carries B and the strip alike.
#include <cmath>
#include <vector>

#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"

namespace ribbon_test {

// Where B and its strip stand: p -> origin + x * ex + y * ey + z * ez.
struct Placement {
  KROMathPoint origin{0, 0, 0};
  KROMathVector ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
  KROMathPoint At(double x, double y, double z) const { return origin + ex * x + ey * y + ez * z; }
  KROMathVector Along(double x, double y, double z) const { return ex * x + ey * y + ez * z; }
};

// Turned by an angle about a unit axis (through the origin), then moved.
inline Placement TurnedPlacement(const KROMathVector& axis, double angle, const KROMathVector& move) {
  auto turn = [&](const KROMathVector& v) {
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.CrossProduct(v) * s + axis * (axis.DotProduct(v) * (1 - c));
  };
  Placement p;
  p.origin = KROMathPoint(move.GetX(), move.GetY(), move.GetZ());
  p.ex = turn(KROMathVector(1, 0, 0));
  p.ey = turn(KROMathVector(0, 1, 0));
  p.ez = turn(KROMathVector(0, 0, 1));
  return p;
}

// B in the placement.
inline kro_test::Solid PlacedB(KROGeoFactory* f, const Placement& p) {
  return kro_test::BuildCuboid(f, p.At(0, 0, 0), p.At(10, 0, 0), p.At(0, 20, 0), p.At(0, 0, 30), 1);
}

// Reach of the strips beyond each end of E.
constexpr double kStripBeyond = 3.0;

// A skin of one face on the surface, bounded by the tracks at u = 0 and
// u = w (each three edges parted at v = 3 and v = 3 + length, length 30
// unless given) and the two ends v = 0 and v = 6 + length, in the
// surface's parameters (u across, v along the edge). Vertices 0..7 run
// round the loop from (0, 0): (w, 0), (w, 3), (w, 33), (w, 36), (0, 36),
// (0, 33), (0, 3) for the length 30; edge k goes from vertex k to k + 1.
// Given a body, the skin is a further shell of it (the body left as it
// is, open to change), as a rolling leaves its skin in the body it rolls
// on.
inline kro_test::Solid StripOn(KROGeoFactory* f, KROSurface* surface, double w, KROBody* into = nullptr,
                               double length = 30) {
  kro_test::Solid s;
  s.body = into ? into : f->CreateBody();
  s.shell = s.body->CreateShell(3);
  s.body->AddDomain(s.shell);
  KROFace* face = s.body->CreateFace();
  face->SetSurface(surface, 1);
  s.faces.push_back(face);
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  const double l = length + 2 * kStripBeyond;
  const double c[8][2] = {{0, 0}, {w, 0}, {w, kStripBeyond}, {w, l - kStripBeyond},
                          {w, l}, {0, l}, {0, l - kStripBeyond}, {0, kStripBeyond}};
  for (int k = 0; k < 8; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  for (int k = 0; k < 8; ++k) {
    KROPLine* pl =
        f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[(k + 1) % 8][0], c[(k + 1) % 8][1]), surface);
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[k], s.vertices[(k + 1) % 8]);
    s.edges.push_back(e);
    face->AddBoundingCell(e, 1, loop, pl);
  }
  loop->Done();
  s.shell->AddCell(face, 1);
  if (!into) s.body->Completed(1, "RibbonStrip");
  return s;
}

// The flat strip at distance d: u from the track on x = 10 towards the
// track on y = 20, v along E from z = -3 (E of the length given, 30
// unless given).
inline kro_test::Solid FlatStrip(KROGeoFactory* f, double d, const Placement& p = Placement(),
                                 KROBody* into = nullptr, double length = 30) {
  const double w = d * std::sqrt(2.0);
  KROMathVector u = p.Along(-d, d, 0);
  u.Normalize();
  KROPlane* plane = f->CreatePlane(p.At(10, 20 - d, -kStripBeyond), u, p.Along(0, 0, 1));
  return StripOn(f, plane, w, into, length);
}

// The blend strip of radius r: the quarter cylinder about the line
// x = 10 - r, y = 20 - r (u = r * angle from x = 10 towards y = 20; E of
// the length given, 30 unless given).
inline kro_test::Solid BlendStrip(KROGeoFactory* f, double r, const Placement& p = Placement(),
                                  KROBody* into = nullptr, double length = 30) {
  const KROMathAxis axis(p.At(10 - r, 20 - r, -kStripBeyond), p.ex, p.ey, p.ez);
  KROCylinder* cylinder = f->CreateCylinder(axis, r, 0.0, length + 2 * kStripBeyond, 0.0, KROPI / 2);
  return StripOn(f, cylinder, r * KROPI / 2, into, length);
}

// The strip's track edges on x = 10 (edges 5, 6, 7 from z = 33 down) and
// on y = 20 (edges 1, 2, 3 from z = -3 up); the middle ones lie along E.
inline std::vector<KROEdge*> StripTracks(const kro_test::Solid& strip) {
  return {strip.edges[1], strip.edges[2], strip.edges[3], strip.edges[5], strip.edges[6], strip.edges[7]};
}

}  // namespace ribbon_test

#endif
