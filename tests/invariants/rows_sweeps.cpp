// Rows of the sweeps.
//  - A prism of a random planar profile (one to three star-shaped polygons,
//    each a domain) along a random direction tilted from the profile's
//    normal: V = area x length x |cos tilt|; the result passes the body
//    checker; GetLength along the prism's own direction is the extent of
//    the result along it (the profile's own extent plus the offsets), 0.1
//    in from each end.
//  - A revolution of a profile in a plane through the axis, on one side of
//    it (off the axis, touching it at a vertex, or along an edge), by a
//    random angle or a full turn (a row of its own for a full turn of a
//    profile touching the axis at a vertex): V = angle x area x distance of the
//    centroid from the axis (Pappus); the result passes the body checker;
//    GetLength along the axis is the profile's extent along it, 0.1 in from
//    each end. A profile that the axis pierces is refused with
//    "TopOpInAxisProfileIntersection" (20), the profile and the factory as
//    they were.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInvariantProfiles.h"
#include "KROInvariants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSweep.h"
#include "KROTestRaised.h"

namespace kro_invariants {
namespace {

// The mass properties integrate to this fraction of the volume.
constexpr double kVolumeRelative = 1e-6;
// The precision of the mass properties' integration.
constexpr double kMassPrecision = 1e-9;
// GetLength answers the extent of a box of the result: tight for the
// corners of a polygon's prism, to this much.
constexpr double kLengthTolerance = 1e-3;
// How far in from each end of the extent GetLength answers.
constexpr double kLengthInset = 0.1;

double Volume(KROBody* body) {
  KRODynMassProperties3DPLX mass(body, kMassPrecision);
  return mass.GetVolume();
}

void CheckBody(Case& c, const std::string& what, KROBody* body) {
  KROBodyChecker checker(body);
  if (checker.Run()) c.Fail(what + ": the body checker answers " + checker.GetKey() + " " + checker.GetMessage());
}

// The corners of the profile in space.
std::vector<KROMathPoint> Corners(const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                                  const std::vector<Polygon>& polygons) {
  std::vector<KROMathPoint> points;
  for (const Polygon& p : polygons)
    for (const auto& q : p) points.push_back(o + u * q.first + v * q.second);
  return points;
}

void Extent(const std::vector<KROMathPoint>& points, const KROMathPoint& from, const KROMathVector& along,
            double& low, double& high) {
  low = std::numeric_limits<double>::max();
  high = -low;
  for (const KROMathPoint& p : points) {
    low = std::min(low, (p - from) * along);
    high = std::max(high, (p - from) * along);
  }
}

// ---- prisms

struct PrismCase {
  KROMathPoint o;
  KROMathVector u, v, direction;
  std::vector<Polygon> polygons;
  double start, end, area, cosine;
  KROMathPoint from;  // the point GetLength measures from
};

PrismCase DrawPrism(Case& c) {
  Random& r = c.Draw();
  PrismCase k;
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  k.o = frame.GetOrigin();
  k.u = frame.GetFirstDirection();
  k.v = frame.GetSecondDirection();
  const int domains = 1 + r.Pick(3);
  k.area = 0;
  for (int i = 0; i < domains; ++i) {
    const double radius = r.Uniform(1, 4);
    // Side by side along u, 9 apart: the domains never meet.
    k.polygons.push_back(DrawStar(r, 9.0 * i, r.Uniform(-1, 1), radius));
    k.area += PolygonArea(k.polygons.back());
  }
  // The normal tilted by up to 1.2 rad about a direction of the plane, and
  // reversed half the time.
  const double tilt = r.Uniform(0, 1.2), turn = r.Uniform(0, 2 * KROPI);
  const KROMathVector n = frame.GetThirdDirection();
  const KROMathVector t = k.u * std::cos(turn) + k.v * std::sin(turn);
  k.direction = (n * std::cos(tilt) + t * std::sin(tilt)) * (r.Coin() ? 1.0 : -1.0);
  k.cosine = std::fabs(std::cos(tilt));
  k.start = r.Coin() ? 0.0 : r.Uniform(-5, 5);
  k.end = k.start + r.Uniform(1, 15);
  k.from = KROMathPoint(r.Uniform(-10, 10), r.Uniform(-10, 10), r.Uniform(-10, 10));
  c.Describe("// a prism of " + std::to_string(domains) + " polygons, tilted by " + Code(tilt));
  c.Describe("KROBody* profile = " + PolygonsCode(k.o, k.u, k.v, k.polygons) + ";");
  c.Describe("KROPrism prism(f, profile, KROMathDirection(" + Code(k.direction) + "), " + Code(k.start) + ", " +
             Code(k.end) + ", nullptr);");
  c.Describe("// GetLength from " + Code(k.from));
  return k;
}

// Runs the prism; answers its result (null when it raised, a failure).
KROBody* RunPrism(Case& c, KROGeoFactory* f, const PrismCase& k, double lengths[2]) {
  KROBody* profile = PolygonsOnPlane(f, k.o, k.u, k.v, k.polygons);
  KROPrism prism(f, profile, KROMathDirection(k.direction), k.start, k.end, nullptr);
  try {
    prism.Run();
    KROBody* result = prism.GetResult();
    prism.GetLength(k.from, KROMathDirection(k.direction), lengths[0], lengths[1]);
    return result;
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the prism raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
  }
  return nullptr;
}

void CheckPrismVolume(Case& c) {
  const PrismCase k = DrawPrism(c);
  kro_fixtures::FactoryScope f;
  double lengths[2];
  KROBody* result = RunPrism(c, f, k, lengths);
  if (!result) return;
  CheckBody(c, "the prism", result);
  const double expected = k.area * (k.end - k.start) * k.cosine;
  c.Note("volume " + Code(expected));
  c.Near("V = area x length x cos(tilt)", Volume(result), expected, kVolumeRelative * expected);
}

void CheckPrismLength(Case& c) {
  const PrismCase k = DrawPrism(c);
  kro_fixtures::FactoryScope f;
  double lengths[2];
  if (!RunPrism(c, f, k, lengths)) return;
  double low, high;
  const KROMathVector d = KROMathDirection(k.direction);
  Extent(Corners(k.o, k.u, k.v, k.polygons), k.from, d, low, high);
  c.Near("GetLength's minimum", lengths[0], low + k.start + kLengthInset, kLengthTolerance);
  c.Near("GetLength's maximum", lengths[1], high + k.end - kLengthInset, kLengthTolerance);
}

// ---- revolutions

enum class AxisContact { Off, Vertex, Edge, Pierced };

struct RevolCase {
  KROMathAxis axis;  // origin and third direction: the axis; first: the profile's radial direction
  std::vector<Polygon> polygons;  // in (distance from the axis, height along it)
  double start, end;
  double moment;  // sum of area x centroid distance
  AxisContact contact;
};

// A polygon about (c, z) on the side x > 0 of the axis x = 0, with corners
// on the axis: none, the point (0, z), or the side from (0, z + h2) to
// (0, z - h1). The corners off the axis, at angles within a quarter turn of
// the +x direction seen from (c, z), lie at x > c.
Polygon DrawAxisPolygon(Random& r, double c, double z, double radius, AxisContact contact) {
  Polygon p;
  const int n = 2 + r.Pick(4);
  for (int i = 0; i < n; ++i) {
    const double a = -KROPI / 2 + KROPI * (i + r.Uniform(0.1, 0.9)) / n;
    const double d = r.Uniform(0.4, 1.0) * radius;
    p.emplace_back(c + d * std::cos(a), z + d * std::sin(a));
  }
  if (contact == AxisContact::Vertex) {
    p.emplace_back(0.0, z);
  } else {
    p.emplace_back(0.0, z + r.Uniform(0.3, 1.0) * radius);
    p.emplace_back(0.0, z - r.Uniform(0.3, 1.0) * radius);
  }
  return p;
}

// Which revolutions a row draws: any profile on one side of the axis (a
// profile touching the axis at a vertex turned less than a full turn), a
// profile touching it at a vertex turned a full turn (a pinched apex), or a
// profile the axis pierces.
enum class Revolutions { OneSide, PinchedFullTurn, Pierced };

RevolCase DrawRevol(Case& c, Revolutions kind) {
  const bool pierced = kind == Revolutions::Pierced;
  Random& r = c.Draw();
  RevolCase k;
  k.axis = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  k.contact = pierced ? AxisContact::Pierced : static_cast<AxisContact>(r.Pick(3));
  if (kind == Revolutions::PinchedFullTurn) k.contact = AxisContact::Vertex;
  const double radius = r.Uniform(1, 4);
  switch (k.contact) {
    case AxisContact::Off:
      k.polygons.push_back(DrawStar(r, radius + r.Uniform(0.2, 4), 0, radius));
      break;
    case AxisContact::Pierced:
      // The axis runs through the star's centre, inside it.
      k.polygons.push_back(DrawStar(r, r.Uniform(-0.03, 0.03) * radius, 0, radius));
      break;
    default:
      k.polygons.push_back(DrawAxisPolygon(r, r.Uniform(0.2, 1.0) * radius, 0, radius, k.contact));
      break;
  }
  // Half the time a second domain off the axis, above the first.
  if (r.Coin()) {
    const double second = r.Uniform(1, 3);
    k.polygons.push_back(DrawStar(r, second + r.Uniform(0.2, 4), radius + second + 1, second));
  }
  k.moment = 0;
  for (const Polygon& p : k.polygons) {
    double cx;
    k.moment += PolygonArea(p, &cx) * cx;
  }
  k.start = r.Uniform(-KROPI, KROPI);
  const bool full = r.Coin(0.3);
  const double partial = r.Uniform(0.3, 2 * KROPI - 0.3);
  const bool turn = kind == Revolutions::PinchedFullTurn || (full && k.contact != AxisContact::Vertex);
  k.end = k.start + (turn ? 2 * KROPI : partial);
  static const char* const contacts[] = {"off the axis", "touching the axis at a vertex",
                                         "with an edge on the axis", "pierced by the axis"};
  c.Describe("// a revolution of a profile " + std::string(contacts[static_cast<int>(k.contact)]) + ", " +
             std::to_string(k.polygons.size()) + " domains");
  c.Describe("const KROMathAxis axis = " + Code(k.axis) + ";");
  c.Describe("KROBody* profile = " +
             PolygonsCode(k.axis.GetOrigin(), k.axis.GetFirstDirection(), k.axis.GetThirdDirection(), k.polygons) +
             ";");
  c.Describe("KRORevol revol(f, profile, axis, " + Code(k.start) + ", " + Code(k.end) + ", nullptr);");
  return k;
}

KROBody* Profile(KROGeoFactory* f, const RevolCase& k) {
  return PolygonsOnPlane(f, k.axis.GetOrigin(), k.axis.GetFirstDirection(), k.axis.GetThirdDirection(), k.polygons);
}

KROBody* RunRevol(Case& c, KROGeoFactory* f, const RevolCase& k, double lengths[2]) {
  KRORevol revol(f, Profile(f, k), k.axis, k.start, k.end, nullptr);
  try {
    revol.Run();
    KROBody* result = revol.GetResult();
    revol.GetLength(k.axis.GetOrigin(), k.axis.GetThirdDirection(), lengths[0], lengths[1]);
    return result;
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the revolution raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
  }
  return nullptr;
}

void CheckRevolVolume(Case& c, Revolutions kind) {
  const RevolCase k = DrawRevol(c, kind);
  kro_fixtures::FactoryScope f;
  double lengths[2];
  KROBody* result = RunRevol(c, f, k, lengths);
  if (!result) return;
  CheckBody(c, "the revolution", result);
  const double expected = (k.end - k.start) * k.moment;
  c.Note("contact " + std::to_string(static_cast<int>(k.contact)) + ", volume " + Code(expected));
  c.Near("V = angle x area x centroid distance (Pappus)", Volume(result), expected, kVolumeRelative * expected);
}

void CheckRevolLength(Case& c) {
  const RevolCase k = DrawRevol(c, Revolutions::OneSide);
  kro_fixtures::FactoryScope f;
  double lengths[2];
  if (!RunRevol(c, f, k, lengths)) return;
  double low, high;
  Extent(Corners(k.axis.GetOrigin(), k.axis.GetFirstDirection(), k.axis.GetThirdDirection(), k.polygons),
         k.axis.GetOrigin(), k.axis.GetThirdDirection(), low, high);
  c.Near("GetLength's minimum", lengths[0], low + kLengthInset, kLengthTolerance);
  c.Near("GetLength's maximum", lengths[1], high - kLengthInset, kLengthTolerance);
}

void CheckRevolPierced(Case& c) {
  const RevolCase k = DrawRevol(c, Revolutions::Pierced);
  kro_fixtures::FactoryScope f;
  KROBody* profile = Profile(f, k);
  const int faces = static_cast<int>(k.polygons.size());
  KRORevol revol(f, profile, k.axis, k.start, k.end, nullptr);
  // The sweep makes its empty result body when made: the refused run adds
  // nothing to it.
  const int before = f.Get()->GetNbObjects();
  const std::string raised = kro_test_support::RaisedError([&] { revol.Run(); });
  if (raised != "KROTopOpInError:TopOpInAxisProfileIntersection")
    c.Fail("the revolution of a pierced profile answers \"" + raised +
           "\", not KROTopOpInError:TopOpInAxisProfileIntersection");
  if (f.Get()->GetNbObjects() != before)
    c.Fail("the refused revolution left " + std::to_string(f.Get()->GetNbObjects() - before) + " objects");
  KROListPtrKROCell cells;
  profile->GetAllCells(cells, 2);
  if (cells.Size() != faces) c.Fail("the refused revolution's profile has " + std::to_string(cells.Size()) + " faces");
  CheckBody(c, "the refused revolution's profile", profile);
}

const bool registered[] = {
    Register({"PrismVolume", "", Seeds(1, 16), CheckPrismVolume}),
    Register({"PrismLength", "", Seeds(1, 16), CheckPrismLength}),
    Register({"RevolutionVolume", "", Seeds(1, 16), [](Case& c) { CheckRevolVolume(c, Revolutions::OneSide); }}),
    Register({"RevolutionPinchedFullTurn", "", Seeds(1, 8),
              [](Case& c) { CheckRevolVolume(c, Revolutions::PinchedFullTurn); }}),
    Register({"RevolutionLength", "", Seeds(1, 16), CheckRevolLength}),
    Register({"RevolutionAxisThroughProfile", "", Seeds(1, 8), CheckRevolPierced}),
};

}  // namespace
}  // namespace kro_invariants
