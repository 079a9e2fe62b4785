// Face-face fillet rows: the constant fillet between the two faces of a
// re-entrant corner, and of a convex corner, of prisms turned at random,
// and round a rim of cylinders turned at random, through the fillet driver.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBodyChecker.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Positions on exact planes; volumes relative.
constexpr double kOnPlane = 1e-6;
constexpr double kVolume = 1e-4;
// The rim's volume, the blend on its exact torus: relative.
constexpr double kRimVolume = 1e-8;

// A prism of height h over the profile (counter-clockwise in the frame's
// first two axes).
kro_test::Solid Prism(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                      const KROMathVector& w, const std::vector<std::pair<double, double>>& xy, double h) {
  std::vector<KROMathPoint> points;
  const int n = static_cast<int>(xy.size());
  for (double z : {0.0, h})
    for (const auto& [x, y] : xy) points.push_back(o + x * u + y * v + z * w);
  std::vector<std::vector<int>> faces(2);
  for (int i = n - 1; i >= 0; --i) faces[0].push_back(i);
  for (int i = 0; i < n; ++i) faces[1].push_back(n + i);
  for (int i = 0; i < n; ++i) faces.push_back({i, (i + 1) % n, (i + 1) % n + n, i + n});
  return kro_test::BuildPolyhedron(f, points, faces, 0);
}

// The face whose vertices all lie on the plane through p with normal n.
KROFace* FaceOn(const kro_test::Solid& s, const KROMathPoint& p, const KROMathVector& n) {
  for (KROFace* face : s.faces) {
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    bool on = vertices.Size() > 0;
    for (int32_t i = 1; i <= vertices.Size() && on; ++i)
      on = std::fabs((static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint() - p) * n) < kOnPlane;
    if (on) return face;
  }
  return nullptr;
}

// An L-profile (0,0) (a,0) (a,s) (t,s) (t,b) (0,b), h high, turned at
// random; its re-entrant corner's faces y = s and x = t given as the two
// sets (in a random order), r below the room each face leaves: the fillet
// adds the section r^2 (1 - pi / 4) along the corner, V = h (a s + t (b -
// s)) + h r^2 (1 - pi / 4). Or, with `convex`, the rectangle a x b and its
// faces x = a and y = b: V = a b h - h r^2 (1 - pi / 4). One closed shell
// (9 faces for the L, 7 for the rectangle) passing the body checker.
void CheckFaceFace(Case& c, bool convex) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(10, 30), b = rnd.Uniform(10, 30), h = rnd.Uniform(5, 30);
  const double s = rnd.Uniform(0.3, 0.7) * b, t = rnd.Uniform(0.3, 0.7) * a;
  const double room = convex ? std::min(a, b) : std::min(a - t, b - s);
  const double r = rnd.Uniform(0.5, 0.4 * std::min(room, 10.0));
  const bool swapped = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe(std::string(convex ? "rectangle " : "L-profile ") + Code(a) + " x " + Code(b) +
             (convex ? "" : " less " + Code(a - t) + " x " + Code(b - s)) + ", " + Code(h) + " high at " + Code(o) +
             " along " + Code(u) + ", " + Code(v) + ", r = " + Code(r) + (swapped ? ", sets swapped" : ""));
  kro_fixtures::FactoryScope f;
  const std::vector<std::pair<double, double>> profile =
      convex ? std::vector<std::pair<double, double>>{{0, 0}, {a, 0}, {a, b}, {0, b}}
             : std::vector<std::pair<double, double>>{{0, 0}, {a, 0}, {a, s}, {t, s}, {t, b}, {0, b}};
  const kro_test::Solid prism = Prism(f, o, u, v, w, profile, h);
  KROFace* first = convex ? FaceOn(prism, o + a * u, u) : FaceOn(prism, o + s * v, v);
  KROFace* second = convex ? FaceOn(prism, o + b * v, v) : FaceOn(prism, o + t * u, u);
  if (!first || !second) {
    c.Fail("the corner's faces");
    return;
  }
  if (swapped) std::swap(first, second);
  {
    KROListPtrKROFace left, right;
    left.Append(first);
    right.Append(second);
    KROMultiRibbonFillet driver(prism.body, prism.body, nullptr);
    driver.AppendFaceFaceFillet(r, prism.body, left, prism.body, right, nullptr, KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  const double section = h * r * r * (1 - KROPI / 4);
  const double volume = convex ? a * b * h - section : h * (a * s + t * (b - s)) + section;
  c.Near("one domain", prism.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", prism.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  prism.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), convex ? 7 : 9, 0);
  KROBodyChecker checker(prism.body);
  c.Near("body checker", checker.Run(), 0, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(prism.body));
  c.Near("volume", mp->GetVolume(), volume, kVolume * volume);
}

// The cylinder of radius R and height H (the primitive's two lateral
// halves) turned and moved at random, its lateral faces against its top
// or bottom disc in a random order, r from 0.05 to 0.45 of min(R, H / 2):
// the ring closes round the rim on the torus (R - r, r). One closed shell
// of 6 faces passing the body checker, V = pi R^2 H - 2 pi (R - c) r^2
// (1 - pi/4), c = r (5/6 - pi/4) / (1 - pi/4) (Pappus).
void CheckFaceFaceRoundACylindersRim(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(5, 20), H = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.05, 0.45) * std::min(R, H / 2);
  const bool bottom = rnd.Coin(), discFirst = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe("kro_test::BuildCylinder(f, " + Code(o) + ", " + Code(o + H * w) + ", " + Code(R) + ", 0), its " +
             (bottom ? "bottom" : "top") + " disc against its lateral faces by r = " + Code(r) +
             (discFirst ? ", the disc first" : ", the lateral faces first"));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid cylinder = kro_test::BuildCylinder(f, o, o + H * w, R, 0);
  KROListPtrKROFace disc, lateral;
  for (KROFace* face : cylinder.faces) {
    if (!dynamic_cast<KROPlane*>(face->GetSurface()))
      lateral.Append(face);
    else if (FaceOn(cylinder, bottom ? o : o + H * w, w) == face)
      disc.Append(face);
  }
  if (disc.Size() != 1 || lateral.Size() == 0) {
    c.Fail("the rim's faces");
    return;
  }
  try {
    KROMultiRibbonFillet driver(cylinder.body, cylinder.body, nullptr);
    driver.AppendFaceFaceFillet(r, cylinder.body, discFirst ? disc : lateral, cylinder.body,
                                discFirst ? lateral : disc, nullptr, KROBody::KROPropagationTangent);
    driver.Run(false);
  } catch (const KROErrorThrow& e) {
    c.Fail(std::string("the driver raised ") + e.Get()->GetMsgId() + " " + std::to_string(e.Get()->GetNumber()));
    return;
  }
  const double section = r * r * (1 - KROPI / 4), centroid = r * (5.0 / 6 - KROPI / 4) / (1 - KROPI / 4);
  const double volume = KROPI * R * R * H - 2 * KROPI * (R - centroid) * section;
  c.Near("one domain", cylinder.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", cylinder.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  cylinder.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 6, 0);
  KROBodyChecker checker(cylinder.body);
  c.Near("body checker", checker.Run(), 0, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(cylinder.body));
  c.Near("volume", mp->GetVolume(), volume, kRimVolume * volume);
}

void CheckFaceFaceAtAReEntrantCorner(Case& c) { CheckFaceFace(c, false); }
void CheckFaceFaceAtAConvexCorner(Case& c) { CheckFaceFace(c, true); }

const bool registeredReEntrant =
    Register({"FaceFaceAtAReEntrantCorner", "", Seeds(1, 8), CheckFaceFaceAtAReEntrantCorner});
const bool registeredConvex = Register({"FaceFaceAtAConvexCorner", "", Seeds(1, 8), CheckFaceFaceAtAConvexCorner});
const bool registeredRim =
    Register({"FaceFaceRoundACylindersRim", "", Seeds(1, 8), CheckFaceFaceRoundACylindersRim});

}  // namespace
}  // namespace kro_invariants
