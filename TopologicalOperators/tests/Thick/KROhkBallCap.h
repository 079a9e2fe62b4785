#ifndef KROhkBallCap_h
#define KROhkBallCap_h
// The cap of the ball of radius R about the origin above the plane z = c
// (|c| < R): the sphere's face over the whole turn, closing on its seam (the
// meridian at longitude 0, from the rim to the north pole), and the disk
// z = c. The rim is split into two half circles at (rho, 0, c) (on the
// seam) and (-rho, 0, c), rho = sqrt(R^2 - c^2). The sphere's parameters
// are (R longitude, R latitude); the disk's (x, y), its normal +z going into
// the matter. Coordinates are those of the frame given (origin, x, y, z).
#include <cmath>
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROVolume.h"

namespace kro_fixtures {

inline KROBody* BallCap(KROGeoFactory* f, double R, double c, const KROMathAxis& frame = KROMathAxis()) {
  using kro_test::BindEdge;
  using kro_test::EdgeGeometry;
  using kro_test::MakeEdgeGeometry;
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  const double rho = std::sqrt(R * R - c * c);
  KROSphere* sphere = f->CreateSphere(frame, R, 0.0, 2.0 * KROPI, -KROPI / 2.0, KROPI / 2.0);
  const KROMathVector x(frame.GetFirstDirection()), y(frame.GetSecondDirection()), z(frame.GetThirdDirection());
  KROPlane* disk = f->CreatePlane(frame.GetOrigin() + z * c, x, y);
  KROFace* faces[2] = {s.body->CreateFace(), s.body->CreateFace()};
  faces[0]->SetSurface(sphere, 1);
  faces[1]->SetSurface(disk, 1);
  KROLoop* loops[2] = {s.body->CreateLoop(1), s.body->CreateLoop(1)};
  for (int k = 0; k < 2; ++k) {
    faces[k]->AddDomain(loops[k]);
    s.faces.push_back(faces[k]);
  }
  // Vertices: 0 (rho, 0, c) on the seam, 1 (-rho, 0, c), 2 the north pole.
  for (int k = 0; k < 3; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  const double v0 = R * std::asin(c / R), top = R * KROPI / 2.0, half = KROPI * R;
  auto line = [&](double u0, double a, double u1, double b) {
    return f->CreatePLine(KROSurParam(u0, a), KROSurParam(u1, b), sphere);
  };
  struct Use {
    int face;
    int16_t orientation;
    KROPCurve* pcurve;
    KROEdge* edge;
    EdgeGeometry geometry;
  };
  std::vector<Use> uses[2];
  // The rim's halves, counter-clockwise in both faces' parameters (the
  // sphere's loop along its bottom, the disk's around its centre).
  for (int k = 0; k < 2; ++k) {
    KROPCurve* onSphere = line(k * half, v0, (k + 1) * half, v0);
    KROPCurve* onDisk = f->CreatePCircle(rho, KROSurParam(0.0, 0.0), k * KROPI, (k + 1) * KROPI, disk);
    KROEdge* e = s.body->CreateEdge();
    s.edges.push_back(e);
    const EdgeGeometry g = MakeEdgeGeometry(f, {onSphere, onDisk});
    BindEdge(e, g, s.vertices[static_cast<size_t>(k)], s.vertices[static_cast<size_t>(1 - k)]);
    uses[0].push_back({0, 1, onSphere, e, g});
    uses[1].push_back({1, 1, onDisk, e, g});
  }
  // The seam from the rim to the pole, up the right border, down the left.
  KROPCurve* right = line(2.0 * half, v0, 2.0 * half, top);
  KROPCurve* left = line(0.0, v0, 0.0, top);
  KROEdge* seam = s.body->CreateEdge();
  s.edges.push_back(seam);
  const EdgeGeometry g = MakeEdgeGeometry(f, {right, left});
  BindEdge(seam, g, s.vertices[0], s.vertices[2]);
  uses[0].push_back({0, 1, right, seam, g});
  uses[0].push_back({0, -1, left, seam, g});
  for (int k = 0; k < 2; ++k) {
    for (const Use& u : uses[k]) {
      faces[k]->AddBoundingCell(u.edge, u.orientation, loops[k], nullptr);
      u.edge->SetGeometryOnFace(faces[k], u.orientation, u.pcurve, u.geometry.start, u.geometry.end);
    }
    loops[k]->Done();
  }
  // The sphere's normal leaves the matter, the disk's enters it.
  s.volume->AddBoundingCell(faces[0], -1, s.shell, nullptr);
  s.volume->AddBoundingCell(faces[1], 1, s.shell, nullptr);
  s.body->Completed(1, "KROTestBallCap");
  return s.body;
}

}  // namespace kro_fixtures

#endif
