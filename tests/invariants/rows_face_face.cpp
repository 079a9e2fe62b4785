// Face-face fillet rows: the constant fillet between the two faces of a
// re-entrant corner, and of a convex corner, of prisms turned at random,
// round a rim of cylinders turned at random, and round the rims of cones,
// frustums and a block's holes and bosses, through the fillet driver.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FilletRimSolids.h"
#include "FilletTestChecks.h"
#include "KROBodyChecker.h"
#include "KROBoolType.h"
#include "KRODomain.h"
#include "KRODynSolidCreate.h"
#include "KROEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROTestEngines.h"
#include "KROTopEngineRegistry.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace kro_invariants {
namespace {

using fillet_test::Meridian;

// Positions on exact planes; volumes relative.
constexpr double kOnPlane = 1e-6;
constexpr double kVolume = 1e-4;
// The rim's volume, the blend on its exact torus: relative.
constexpr double kRimVolume = 1e-8;

double VolumeOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

double AreaOf(KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  return mp->GetArea();
}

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

// A rim of a solid of revolution between a plane and a cone or a cylinder,
// turned and moved at random, filleted between the rim's plane face and
// every curved face, either set given first: the cone's base rim, the
// frustum's obtuse top rim or acute bottom rim, and the block [-L, L]^2 x
// [0, h] drilled through by the radius a (the hole's mouth, convex),
// drilled down to the depth d (the floor's rim, concave) or with a boss of
// radius a standing hb above it (its foot, concave). The ball rolls round
// the axis in the meridian half-planes: what the fillet takes off or adds
// is the region between the rim's corner, both contacts and the ball's arc
// swept round the axis (Pappus), its blend that arc swept (on the floor:
// 4 L^2 h - pi a^2 d + 2 pi (a - c) r^2 (1 - pi/4), c = r (5/6 - pi/4) /
// (1 - pi/4)). r keeps each contact within 0.45 of the room its face
// leaves (at the mouth and the foot the ball may be wider than the hole or
// the boss). One closed shell passing the body checker, the volume to 1e-8
// of it, the faces the journal reports made adding up to the arc swept.
// Both ends of the hole drilled through at once: the wall against the top
// and bottom faces as one set, one request rounding both rims (the same
// section mirrored, each contact within 0.45 of half the block's height).
enum class RimOf { kCone, kFrustum, kHoleMouth, kBossFoot, kHoleFloor, kHoleBothEnds };

void CheckFaceFaceRoundARevolutionsRim(Case& c, RimOf shape) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  auto at = [&](double x, double y, double z) { return o + x * u + y * v + z * w; };
  const bool planeFirst = rnd.Coin();
  kro_fixtures::FactoryScope f;
  // The solid, its volume, the rim's corner in the meridian half-plane
  // and the directions its faces leave it along, the room along each.
  kro_test::Solid solid;
  KROBody* body = nullptr;
  double full = 0, sign = -1, room = 0;
  Meridian corner{0, 0}, d1{0, -1}, d2{0, 0};
  std::string made;
  if (shape == RimOf::kCone || shape == RimOf::kFrustum) {
    const double R = rnd.Uniform(5, 20), H = rnd.Uniform(5, 30);
    const double top = shape == RimOf::kCone ? 0 : rnd.Uniform(0.3, 0.9) * R;
    const bool upper = shape == RimOf::kFrustum && rnd.Coin();
    const double slant = std::hypot(H, R - top);
    corner = upper ? Meridian{H, top} : Meridian{0, R};
    d2 = upper ? fillet_test::Along(-H, R - top) : fillet_test::Along(H, top - R);
    room = std::min(upper ? top : R, slant);
    full = KROPI * H * (R * R + R * top + top * top) / 3;
    if (shape == RimOf::kCone) {
      solid = kro_test::BuildCone(f, o, o + H * w, R, 0);
      made = "kro_test::BuildCone(f, " + Code(o) + ", " + Code(o + H * w) + ", " + Code(R) + ", 0), its base rim";
    } else {
      solid = kro_test::BuildCylinder(f, o, o + H * w, R, 0, top);
      made = "kro_test::BuildCylinder(f, " + Code(o) + ", " + Code(o + H * w) + ", " + Code(R) + ", 0, " +
             Code(top) + "), its " + (upper ? "top" : "bottom") + " rim";
    }
    body = solid.body;
  } else {
    const double a = rnd.Uniform(2, 8), L = a + rnd.Uniform(3, 10), h = rnd.Uniform(5, 20);
    const double depth = rnd.Uniform(0.3, 0.8) * h, hb = rnd.Uniform(3, 15);
    const bool through = shape == RimOf::kHoleMouth || shape == RimOf::kHoleBothEnds;
    const double bottom = through ? -1 : shape == RimOf::kHoleFloor ? h - depth : h / 2;
    const double top = shape == RimOf::kBossFoot ? h + hb : h + 1;
    const kro_test::Solid block = kro_test::BuildCuboid(f, at(-L, -L, 0), at(L, -L, 0), at(-L, L, 0), at(-L, -L, h), 0);
    const kro_test::Solid pin = kro_test::BuildCylinder(f, at(0, 0, bottom), at(0, 0, top), a, 0);
    made = "kro_test::BuildCuboid(f, " + Code(at(-L, -L, 0)) + ", " + Code(at(L, -L, 0)) + ", " + Code(at(-L, L, 0)) +
           ", " + Code(at(-L, -L, h)) + ", 0) " + (shape == RimOf::kBossFoot ? "united with" : "less") +
           " kro_test::BuildCylinder(f, " + Code(at(0, 0, bottom)) + ", " + Code(at(0, 0, top)) + ", " + Code(a) +
           ", 0), the " + (shape == RimOf::kHoleMouth      ? "hole's mouth"
                           : shape == RimOf::kHoleBothEnds ? "hole's two ends"
                           : shape == RimOf::kBossFoot     ? "boss's foot"
                                                           : "hole's floor");
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(
        f, shape == RimOf::kBossFoot ? KROBoolUnion : KROBoolRemoval, block.body, pin.body, nullptr));
    try {
      op->Run();
      body = op->GetResult();
    } catch (const KROErrorThrow& e) {
      c.Fail(std::string("the boolean raised ") + e.Get()->GetMsgId());
      return;
    }
    if (!body) {
      c.Fail("the boolean made no body");
      return;
    }
    full = 4 * L * L * h + (through                     ? -KROPI * a * a * h
                            : shape == RimOf::kBossFoot ? KROPI * a * a * hb
                                                        : -KROPI * a * a * depth);
    if (shape == RimOf::kHoleFloor) {
      corner = {h - depth, a}, d1 = {0, -1}, d2 = {1, 0}, sign = 1, room = std::min(a, depth);
    } else if (through) {
      corner = {h, a}, d1 = {0, 1}, d2 = {-1, 0}, room = std::min(L - a, shape == RimOf::kHoleMouth ? h : h / 2);
    } else {
      corner = {h, a}, d1 = {0, 1}, d2 = {1, 0}, sign = 1, room = std::min(L - a, hb);
    }
  }
  // The contacts stand r / tan(angle / 2) from the corner.
  const double halfTan = std::tan(std::acos(d1.x * d2.x + d1.rho * d2.rho) / 2);
  const double r = rnd.Uniform(0.05, 0.45) * room * halfTan;
  c.Describe(made + " by r = " + Code(r) + (planeFirst ? ", the plane's set first" : ", the curved set first"));
  c.Near("the solid's volume", VolumeOf(body), full, kRimVolume * full);
  const fillet_test::RimSection section = fillet_test::FilletAtCorner(corner, d1, d2, r);
  // Both ends: the bottom rim is the top one mirrored about the block's
  // middle, its section the same.
  const bool bothEnds = shape == RimOf::kHoleBothEnds;
  const double rims = bothEnds ? 2 : 1;
  // The sets: the plane faces bounded by the rims, every curved face.
  KROListPtrKROFace plane, curved;
  std::vector<KROFace*> given;
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 2);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    auto* face = static_cast<KROFace*>(cells[i]);
    given.push_back(face);
    if (!dynamic_cast<KROPlane*>(face->GetSurface())) {
      curved.Append(face);
      continue;
    }
    KROListPtrKROCell edges;
    for (int32_t d = 1; d <= face->GetNbDomains(); ++d) face->GetDomain(d)->GetAllCells(edges, 1);
    for (int32_t k = 1; k <= edges.Size() && plane.Locate(face) == 0; ++k) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      static_cast<KROEdge*>(edges[k])->GetVertices(&v0, &v1);
      bool on = v0 && v1;
      for (KROVertex* vertex : {v0, v1}) {
        if (!on) break;
        const KROMathVector q = vertex->GetPoint()->GetMathPoint() - o;
        const double x = q * w;
        const bool level = std::fabs(x - corner.x) < kOnPlane || (bothEnds && std::fabs(x) < kOnPlane);
        on = level && std::fabs((q - w * x).Norm() - corner.rho) < kOnPlane;
      }
      if (on) plane.Append(face);
    }
  }
  if (plane.Size() != static_cast<int32_t>(rims) || curved.Size() == 0) {
    c.Fail("the rim's faces");
    return;
  }
  KROPLXJournalList journal;
  try {
    KROMultiRibbonFillet driver(body, body, &journal);
    driver.AppendFaceFaceFillet(r, body, planeFirst ? plane : curved, body, planeFirst ? curved : plane, nullptr,
                                KROBody::KROPropagationTangent);
    driver.Run(false);
  } catch (const KROErrorThrow& e) {
    c.Fail(std::string("the driver raised ") + e.Get()->GetMsgId() + " " + std::to_string(e.Get()->GetNumber()));
    return;
  }
  const double volume = full + sign * rims * section.volume;
  c.Near("one domain", body->GetNbDomains(), 1, 0);
  KROListPtrKROCell volumes;
  body->GetAllCells(volumes, 3);
  KROShell* shell = volumes.Size() == 1 ? dynamic_cast<KROShell*>(static_cast<KROVolume*>(volumes[1])->GetDomain(1))
                                        : nullptr;
  c.Near("the shell closed", shell && shell->IsClosed() ? 1 : 0, 1, 0);
  KROBodyChecker checker(body);
  c.Near("body checker", checker.Run(), 0, 0);
  c.Near("volume", VolumeOf(body), volume, kRimVolume * volume);
  double blend = 0;
  KROListPtrKROCell after;
  body->GetAllCells(after, 2);
  for (int32_t i = 1; i <= after.Size(); ++i)
    if (fillet_test::JournalOrigin(journal, after[i], given) == 21) blend += AreaOf(static_cast<KROFace*>(after[i]));
  c.Near("the blend's area", blend, rims * section.area, kRimVolume * rims * section.area);
}

void CheckFaceFaceAtAReEntrantCorner(Case& c) { CheckFaceFace(c, false); }
void CheckFaceFaceAtAConvexCorner(Case& c) { CheckFaceFace(c, true); }

const bool registeredReEntrant =
    Register({"FaceFaceAtAReEntrantCorner", "", Seeds(1, 8), CheckFaceFaceAtAReEntrantCorner});
const bool registeredConvex = Register({"FaceFaceAtAConvexCorner", "", Seeds(1, 8), CheckFaceFaceAtAConvexCorner});
const bool registeredRim =
    Register({"FaceFaceRoundACylindersRim", "", Seeds(1, 8), CheckFaceFaceRoundACylindersRim});
const bool registeredRevolutionRims[] = {
    Register({"FaceFaceRoundAConesBase", "", Seeds(1, 3),
              [](Case& c) { CheckFaceFaceRoundARevolutionsRim(c, RimOf::kCone); }}),
    Register({"FaceFaceRoundAFrustumsRim", "", Seeds(1, 4),
              [](Case& c) { CheckFaceFaceRoundARevolutionsRim(c, RimOf::kFrustum); }}),
    Register({"FaceFaceRoundAHolesMouth", "", Seeds(1, 3),
              [](Case& c) { CheckFaceFaceRoundARevolutionsRim(c, RimOf::kHoleMouth); }}),
    Register({"FaceFaceRoundABossesFoot", "", Seeds(1, 3),
              [](Case& c) { CheckFaceFaceRoundARevolutionsRim(c, RimOf::kBossFoot); }}),
    Register({"FaceFaceRoundAHolesFloor", "", Seeds(1, 3),
              [](Case& c) { CheckFaceFaceRoundARevolutionsRim(c, RimOf::kHoleFloor); }}),
    Register({"FaceFaceRoundBothEndsOfAHole", "", Seeds(1, 3),
              [](Case& c) { CheckFaceFaceRoundARevolutionsRim(c, RimOf::kHoleBothEnds); }}),
};

}  // namespace
}  // namespace kro_invariants
