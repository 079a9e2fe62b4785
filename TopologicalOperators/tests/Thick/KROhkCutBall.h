#ifndef KROhkCutBall_h
#define KROhkCutBall_h
// The ball of radius R about the origin cut by the plane x = c (0 < c < R),
// the part x >= c kept: the sphere's seam (the meridian at longitude 0)
// runs across the kept cap from rim to rim, so the sphere carries two faces
// meeting along it (y >= 0, longitudes from 0; y <= 0, longitudes up to
// 2 pi), and the disk x = c closes the solid. The rim is the circle of
// radius rho = sqrt(R^2 - c^2) about (c, 0, 0), no iso-curve of the sphere:
// on the disk an arc of a circle, on the sphere a cubic spline through the
// rim's (longitude, latitude) with its exact tangents, its knots graded
// towards the seam (where the longitude turns fast near the poles). The
// rim is split at (c, 0, rho) and (c, 0, -rho), both on the seam.
// Parameters: the sphere's (R longitude, R latitude), the disk's along y
// and z; the sphere's normal leaves the matter, the disk's (+x) enters it.
// Coordinates are those of the frame given (origin, x, y, z).
//
// With a tilt t, the plane's normal turns from x towards the north pole by
// t: n = (cos t, 0, sin t), the part n.p >= c kept, the disk spanned by y
// and (-sin t, 0, cos t), the rim split where it crosses y = 0 (at
// latitudes t - a and t + a, a = acos(c / R)); t + a stays below pi/2, so
// the cap holds no pole and the seam still runs across it.
#include <cmath>
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPSpline.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROVolume.h"

namespace kro_fixtures {

// The rim's point at angle a about (c, 0, 0) in the sphere's parameters,
// the longitude taken in [0, 2 pi) on the side given (0: y >= 0 side from
// 0, 1: y <= 0 side up to 2 pi), with its derivative in a.
inline void CutBallRimOnSphere(double R, double c, double a, int side, KROMathPoint2D& p, KROMathPoint2D& d,
                               double tilt = 0.0) {
  const double rho = std::sqrt(R * R - c * c);
  const double ct = std::cos(tilt), st = std::sin(tilt);
  const double x = c * ct - rho * std::sin(a) * st, y = rho * std::cos(a), z = c * st + rho * std::sin(a) * ct;
  const double dx = -rho * std::cos(a) * st, dy = -rho * std::sin(a), dz = rho * std::cos(a) * ct;
  // On the seam (a = +-pi/2) the longitude is 0 or 2 pi exactly.
  double lon = std::fabs(std::cos(a)) < 1e-15 ? 0.0 : std::atan2(y, x);
  if (side == 1 && lon < KROPI) lon += 2.0 * KROPI;
  const double lat = std::asin(z / R);
  const double dlon = (x * dy - y * dx) / (x * x + y * y);
  const double dlat = dz / std::sqrt(R * R - z * z);
  p = KROMathPoint2D(R * lon, R * lat);
  d = KROMathPoint2D(R * dlon, R * dlat);
}

// The cubic spline (C1, double interior knots) through the rim's points
// from angle a0 to a1 with their exact tangents, n arcs graded towards
// both ends.
inline KROPCurve* CutBallRimSpline(KROGeoFactory* f, KROSurface* sphere, double R, double c, double a0, double a1,
                                   int side, int n, double tilt = 0.0) {
  std::vector<double> knots;
  for (int k = 0; k <= n; ++k) {
    const double s = static_cast<double>(k) / n;
    // Spacing 1/20 of the mean at the ends.
    const double g = s - 0.95 * std::sin(2.0 * KROPI * s) / (2.0 * KROPI);
    knots.push_back(a0 + (a1 - a0) * g);
  }
  std::vector<int> mults(knots.size(), 2);
  mults.front() = mults.back() = 4;
  std::vector<KROMathPoint2D> poles;
  for (int k = 0; k < n; ++k) {
    const double h = knots[static_cast<size_t>(k) + 1] - knots[static_cast<size_t>(k)];
    KROMathPoint2D p0, d0, p1, d1;
    CutBallRimOnSphere(R, c, knots[static_cast<size_t>(k)], side, p0, d0, tilt);
    CutBallRimOnSphere(R, c, knots[static_cast<size_t>(k) + 1], side, p1, d1, tilt);
    if (k == 0) poles.push_back(p0);
    poles.push_back(KROMathPoint2D(p0.GetX() + h / 3.0 * d0.GetX(), p0.GetY() + h / 3.0 * d0.GetY()));
    poles.push_back(KROMathPoint2D(p1.GetX() - h / 3.0 * d1.GetX(), p1.GetY() - h / 3.0 * d1.GetY()));
    if (k == n - 1) poles.push_back(p1);
  }
  return f->CreatePSpline(sphere, KROKnotVector(3, 0, knots, mults), poles);
}

inline KROBody* CutBall(KROGeoFactory* f, double R, double c, const KROMathAxis& frame = KROMathAxis(),
                        double tilt = 0.0) {
  using kro_test::BindEdge;
  using kro_test::EdgeGeometry;
  using kro_test::MakeEdgeGeometry;
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  const double rho = std::sqrt(R * R - c * c);
  KROSphere* sphere = f->CreateSphere(frame, R, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
  const KROMathVector x(frame.GetFirstDirection()), y(frame.GetSecondDirection()), z(frame.GetThirdDirection());
  const KROMathVector n = x * std::cos(tilt) + z * std::sin(tilt), up = z * std::cos(tilt) - x * std::sin(tilt);
  KROPlane* disk = f->CreatePlane(frame.GetOrigin() + n * c, y, up);
  // Faces: 0 the sphere on y >= 0, 1 on y <= 0, 2 the disk.
  KROFace* faces[3];
  KROLoop* loops[3];
  for (int k = 0; k < 3; ++k) {
    faces[k] = s.body->CreateFace();
    faces[k]->SetSurface(k < 2 ? static_cast<KROSurface*>(sphere) : disk, 1);
    loops[k] = s.body->CreateLoop(1);
    faces[k]->AddDomain(loops[k]);
    s.faces.push_back(faces[k]);
  }
  // Vertices: 0 (c, 0, -rho), 1 (c, 0, rho), both on the seam.
  for (int k = 0; k < 2; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  const double alpha = std::asin(rho / R);
  const double low = R * (tilt - alpha), high = R * (tilt + alpha);
  struct Use {
    int face;
    int16_t orientation;
    KROPCurve* pcurve;
    KROEdge* edge;
    EdgeGeometry geometry;
  };
  std::vector<Use> uses;
  // The rim's halves by the angle about the disk's centre: from -pi/2 to
  // pi/2 (y >= 0, vertex 0 to 1), from pi/2 to 3 pi/2 (y <= 0, 1 to 0);
  // counter-clockwise in both faces' parameters.
  for (int k = 0; k < 2; ++k) {
    const double a0 = -KROPI / 2.0 + k * KROPI, a1 = a0 + KROPI;
    KROPCurve* onDisk = f->CreatePCircle(rho, KROSurParam(0.0, 0.0), a0, a1, disk);
    KROPCurve* onSphere = CutBallRimSpline(f, sphere, R, c, a0, a1, k, 48, tilt);
    KROEdge* e = s.body->CreateEdge();
    s.edges.push_back(e);
    const EdgeGeometry g = MakeEdgeGeometry(f, {onDisk, onSphere});
    BindEdge(e, g, s.vertices[static_cast<size_t>(k)], s.vertices[static_cast<size_t>(1 - k)]);
    uses.push_back({k, 1, onSphere, e, g});
    uses.push_back({2, 1, onDisk, e, g});
  }
  // The seam from vertex 0 up to vertex 1: down the low border of face 0,
  // up the high border of face 1.
  KROPCurve* first = f->CreatePLine(KROSurParam(0.0, low), KROSurParam(0.0, high), sphere);
  KROPCurve* last = f->CreatePLine(KROSurParam(2.0 * KROPI * R, low), KROSurParam(2.0 * KROPI * R, high), sphere);
  KROEdge* seam = s.body->CreateEdge();
  s.edges.push_back(seam);
  const EdgeGeometry g = MakeEdgeGeometry(f, {first, last});
  BindEdge(seam, g, s.vertices[0], s.vertices[1]);
  uses.push_back({0, -1, first, seam, g});
  uses.push_back({1, 1, last, seam, g});
  for (const Use& u : uses) {
    faces[u.face]->AddBoundingCell(u.edge, u.orientation, loops[u.face], nullptr);
    u.edge->SetGeometryOnFace(faces[u.face], u.orientation, u.pcurve, u.geometry.start, u.geometry.end);
  }
  for (KROLoop* l : loops) l->Done();
  // The sphere's normal leaves the matter, the disk's enters it.
  s.volume->AddBoundingCell(faces[0], -1, s.shell, nullptr);
  s.volume->AddBoundingCell(faces[1], -1, s.shell, nullptr);
  s.volume->AddBoundingCell(faces[2], 1, s.shell, nullptr);
  s.body->Completed(1, "KROTestCutBall");
  return s.body;
}

}  // namespace kro_fixtures

#endif
