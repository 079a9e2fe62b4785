// Rows of the thickness operator, on random solids:
// - an offset and back: every face by +d, then the result's every face by
//   -d, gives the solid again (sharp edges are joined by intersecting the
//   offset surfaces, so the way out and the way back meet the same
//   corners); both results pass the body checker and the input stays.
//   Boxes (turned or not) and spheres; cylinders (turned at random) in a
//   row of their own.
// - an offset twice: every face by +d, then the result's every face by +d
//   again, gives the volume every face by +2d at once gives; cylinders
//   turned at random.
// - a box with a round hole through it offset outwards past the hole's
//   radius: the hole closes, the box grown by d.
// - a box with a round hole through it, every face by d of either sign:
//   sharp edges joined, the offset is the box grown by d less the hole
//   shrunk by d, both the height h + 2d; it passes the body checker and
//   the input stays. So does a cylinder closing on a seam: r + d, L + 2d,
//   and a ball cut by a plane: the ball R + d beyond the plane moved by d.
// - a planar skin (one to three random star-shaped polygons on a random
//   plane, a skin each) offset by d of either sign: the same area, every
//   vertex at the height d over the plane, one shell per polygon and its
//   border mapped one to one; the open cylinder skin (turned at random)
//   offset by d has its area times (r + d) / r (off while the offset of a
//   skin's seam is not built).
#include <cmath>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROFace.h"
#include "KROInvariantSolids.h"
#include "KROInvariants.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROThick.h"
#include "KROInvariantProfiles.h"
#include "KROhkCutBall.h"
#include "KROhkHoledBox.h"

namespace kro_invariants {
namespace {

// Volumes agree to this fraction of the solid's (the acceptance's).
constexpr double kVolumeRelative = 1e-6;

double Volume(const KROBody* body) { return KROBodyChecker::ComputeVolume(body); }

// Every face of the body by d; null (and a failure) when the run raised,
// answered nothing or the checker rejects the result.
KROBody* Thickened(Case& c, const std::string& what, KROBody* body, double d) {
  KROThick thick(body);
  thick.SetDefaultOffsetValue(d);
  try {
    thick.Run();
  } catch (KROErrorThrow& e) {
    c.Fail(what + " raised " + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return nullptr;
  }
  KROBody* r = thick.GetResult();
  if (!r) {
    c.Fail(what + " answered no body");
    return nullptr;
  }
  KROBodyChecker checker(r);
  if (checker.Run()) {
    c.Fail(what + ": the body checker answers " + std::string(checker.GetKey()));
    return nullptr;
  }
  return r;
}

void CheckOffsetRoundTrip(Case& c, const SolidKind* kinds, int count) {
  Random& r = c.Draw();
  const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0), kinds[r.Pick(count)]);
  const double d = r.Uniform(0.25, 1.0);
  c.Describe("// " + solid.kind + ", every face by +d, then back by -d");
  c.Describe("KROBody* A = " + solid.code + ";");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* body = solid.build(f);
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by +d", body, d);
  if (!out) return;
  const double grown = Volume(out);
  if (!(grown > v)) c.Fail("the offset by +d did not grow the solid: " + Code(grown) + " for " + Code(v));
  KROBody* back = Thickened(c, "the offset back by -d", out, -d);
  if (!back) return;
  c.Note(solid.kind + ": V " + Code(v) + ", out " + Code(grown) + ", back " + Code(Volume(back)));
  c.Near("the offset back gives the solid's volume", Volume(back), v, kVolumeRelative * v);
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

// Every face by +d, then the result's every face by +d again, gives what
// every face of the solid by +2d at once gives (sharp edges joined: the
// second run meets the corners the first one made, grown by d).
void CheckOffsetTwice(Case& c, const SolidKind* kinds, int count) {
  Random& r = c.Draw();
  const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0), kinds[r.Pick(count)]);
  const double d = r.Uniform(0.25, 1.0);
  c.Describe("// " + solid.kind + ", every face by +d, that by +d again, against the solid by +2d");
  c.Describe("KROBody* A = " + solid.code + ";");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* body = solid.build(f);
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by +d", body, d);
  if (!out) return;
  KROBody* twice = Thickened(c, "the offset by +d again", out, d);
  KROBody* once = Thickened(c, "the offset by +2d", body, 2 * d);
  if (!twice || !once) return;
  c.Note(solid.kind + ": V " + Code(v) + ", +d twice " + Code(Volume(twice)) + ", +2d " + Code(Volume(once)));
  c.Near("+d twice gives +2d's volume", Volume(twice), Volume(once), kVolumeRelative * Volume(once));
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

void CheckOffsetTwiceCylinders(Case& c) {
  const SolidKind kinds[] = {SolidKind::Cylinder};
  CheckOffsetTwice(c, kinds, 1);
}

void CheckOffsetRoundTripPlanesAndSpheres(Case& c) {
  const SolidKind kinds[] = {SolidKind::Box, SolidKind::TurnedBox, SolidKind::Sphere};
  CheckOffsetRoundTrip(c, kinds, 3);
}
void CheckOffsetRoundTripCylinders(Case& c) {
  const SolidKind kinds[] = {SolidKind::Cylinder};
  CheckOffsetRoundTrip(c, kinds, 1);
}

// The box [-a, a]² x [0, h] less the cylinder of radius r about its axis,
// placed by a random frame, every face by d (|d| from 0.25 to 1, either
// sign): (2(a + d))²(h + 2d) - π(r - d)²(h + 2d).
void CheckHoledBoxOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0));
  const double a = r.Uniform(4, 9), h = r.Uniform(3, 9), radius = r.Uniform(1.5, a - 2.5);
  const double d = (r.Coin() ? 1 : -1) * r.Uniform(0.25, 1.0);
  c.Describe("// the box [-a, a]² x [0, h] less the hole of radius r, placed by the frame, every face by d");
  c.Describe("KROMathAxis frame = " + Code(frame) + ";");
  c.Describe("KROBody* A = kro_fixtures::HoledBox(f, " + Code(a) + ", " + Code(h) + ", " + Code(radius) +
             ", [&](const KROMathPoint& p) { return frame.GetOrigin() + frame.GetFirstDirection() * p.GetX() + "
             "frame.GetSecondDirection() * p.GetY() + frame.GetThirdDirection() * p.GetZ(); });");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const auto place = [frame](const KROMathPoint& p) {
    return frame.GetOrigin() + KROMathVector(frame.GetFirstDirection()) * p.GetX() +
           KROMathVector(frame.GetSecondDirection()) * p.GetY() + KROMathVector(frame.GetThirdDirection()) * p.GetZ();
  };
  KROBody* body = kro_fixtures::HoledBox(f, a, h, radius, place);
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by d", body, d);
  if (!out) return;
  const double side = 2 * (a + d), height = h + 2 * d, hole = radius - d;
  const double expected = side * side * height - KROPI * hole * hole * height;
  c.Note("V " + Code(v) + ", offset " + Code(Volume(out)) + ", closed form " + Code(expected));
  c.Near("the offset's volume is the closed form's", Volume(out), expected, kVolumeRelative * expected);
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

// The same holed box offset outwards past its hole's radius (d from
// 1.1 r to 1.6 r, below a): the hole's offset cylinder collapses and the
// offset closes the hole; the result is the box grown by d, (2(a + d))²
// (h + 2d), one lump.
void CheckHoledBoxClosed(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0));
  const double a = r.Uniform(6, 10), h = r.Uniform(3, 9), radius = r.Uniform(1, 3);
  const double d = r.Uniform(1.1, 1.6) * radius;
  c.Describe("// the box [-a, a]² x [0, h] less the hole of radius r, placed by the frame, every face by d > r");
  c.Describe("KROMathAxis frame = " + Code(frame) + ";");
  c.Describe("KROBody* A = kro_fixtures::HoledBox(f, " + Code(a) + ", " + Code(h) + ", " + Code(radius) +
             ", [&](const KROMathPoint& p) { return frame.GetOrigin() + frame.GetFirstDirection() * p.GetX() + "
             "frame.GetSecondDirection() * p.GetY() + frame.GetThirdDirection() * p.GetZ(); });");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const auto place = [frame](const KROMathPoint& p) {
    return frame.GetOrigin() + KROMathVector(frame.GetFirstDirection()) * p.GetX() +
           KROMathVector(frame.GetSecondDirection()) * p.GetY() + KROMathVector(frame.GetThirdDirection()) * p.GetZ();
  };
  KROBody* body = kro_fixtures::HoledBox(f, a, h, radius, place);
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by d", body, d);
  if (!out) return;
  const double side = 2 * (a + d), height = h + 2 * d;
  const double expected = side * side * height;
  c.Note("V " + Code(v) + ", offset " + Code(Volume(out)) + ", closed form " + Code(expected));
  c.Near("the offset's volume is the closed form's", Volume(out), expected, kVolumeRelative * expected);
  if (out->GetNbDomains() != 1) c.Fail("the offset has " + std::to_string(out->GetNbDomains()) + " lumps, not one");
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

// A cylinder whose lateral face closes on a seam, radius from 1.5 to 4,
// length from 4 to 12, about a random axis, every face by d (|d| from 0.25
// to 1, either sign): π(r + d)²(L + 2d).
void CheckSeamedCylinderOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0));
  const KROMathVector w(frame.GetThirdDirection());
  const double radius = r.Uniform(1.5, 4), length = r.Uniform(4, 12);
  const double d = (r.Coin() ? 1 : -1) * r.Uniform(0.25, 1.0);
  const KROMathPoint b = frame.GetOrigin() - w * (length / 2), t = frame.GetOrigin() + w * (length / 2);
  c.Describe("// a cylinder closing on a seam, every face by d");
  c.Describe("KROBody* A = kro_test::BuildSeamedCylinder(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) +
             ").body;");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* body = kro_test::BuildSeamedCylinder(f, b, t, radius).body;
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by d", body, d);
  if (!out) return;
  const double expected = KROPI * (radius + d) * (radius + d) * (length + 2 * d);
  c.Note("V " + Code(v) + ", offset " + Code(Volume(out)) + ", closed form " + Code(expected));
  c.Near("the offset's volume is the closed form's", Volume(out), expected, kVolumeRelative * expected);
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

// The cone of base radius r and height h (apex t, base centre b) about a
// random axis, its lateral surface limited as built, reaching past the
// apex as far as the model goes, or over its whole limits (the middle of
// the limits then lies on the far nappe, where the normal turns over),
// every face by d: the cone of the same half-angle a (tan a = r / h) whose
// apex moves d / sin a along the axis and whose base moves d, of height
// H = h + d + d / sin a, pi tan^2 a H^3 / 3.
void CheckConeOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0));
  const KROMathVector w(frame.GetThirdDirection());
  const double radius = r.Uniform(2, 5), height = r.Uniform(4, 12);
  const double d = (r.Coin() ? 1 : -1) * r.Uniform(0.25, 1.0);
  const int reach = r.Pick(3);  // 0 as built, 1 past the apex, 2 whole
  const KROMathPoint b = frame.GetOrigin() - w * (height / 2), t = frame.GetOrigin() + w * (height / 2);
  c.Describe("// a cone, its surface's limits as built (0), past its apex (1) or whole (2), every face by d");
  c.Describe("kro_test::Solid A = kro_test::BuildCone(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ");");
  c.Describe("int reach = " + std::to_string(reach) + ";");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  kro_test::Solid cone = kro_test::BuildCone(f, b, t, radius);
  KROSurface* side = cone.faces.back()->GetSurface();
  if (reach == 2) {
    side->SetLimitsToMax();
  } else if (reach == 1) {
    KROSurLimits current, maximal;
    side->GetLimits(current);
    side->GetMaxLimits(maximal);
    side->SetLimits(KROSurLimits(current.GetUMin(), current.GetUMax(), current.GetVMin(), maximal.GetVMax(), side));
  }
  KROBody* body = cone.body;
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by d", body, d);
  if (!out) return;
  const double slope = radius / height, sine = radius / std::hypot(radius, height);
  const double h = height + d + d / sine;
  const double expected = KROPI * slope * slope * h * h * h / 3;
  c.Note("reach " + std::to_string(reach) + ", V " + Code(v) + ", offset " + Code(Volume(out)) + ", closed form " +
         Code(expected));
  c.Near("the offset's volume is the closed form's", Volume(out), expected, kVolumeRelative * expected);
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

// The ball of radius R cut by the plane x = c (the part x >= c kept, its
// sphere in two faces meeting along the seam across the cap), in a random
// frame, every face by d (|d| from 0.25 to 1, either sign): the ball of
// radius R + d beyond the plane x = c - d, a cap of height
// h = R + 2d - c, πh²(3(R + d) - h)/3. Offsets outwards past c carry the
// seam over the sphere's poles; half the draws cut nearer the centre than
// |d|, so that about a quarter do.
void CheckCutBallOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0));
  const double radius = r.Uniform(4, 10);
  const double d = (r.Coin() ? 1 : -1) * r.Uniform(0.25, 1.0);
  // Half the draws cut nearer the centre than |d|.
  const double cut = r.Coin() ? r.Uniform(0.1, 0.9 * std::fabs(d)) : r.Uniform(0.2, 0.5 * radius);
  c.Describe("// the ball of radius R cut by x = c in the frame, every face by d");
  c.Describe("KROBody* A = kro_fixtures::CutBall(f, " + Code(radius) + ", " + Code(cut) + ", " + Code(frame) + ");");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* body = kro_fixtures::CutBall(f, radius, cut, frame);
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by d", body, d);
  if (!out) return;
  const double h = radius + 2 * d - cut;
  const double expected = KROPI * h * h * (3 * (radius + d) - h) / 3;
  c.Note(std::string(cut < d ? "over the poles: " : "") + "V " + Code(v) + ", offset " + Code(Volume(out)) +
         ", closed form " + Code(expected));
  c.Near("the offset's volume is the closed form's", Volume(out), expected, kVolumeRelative * expected);
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

// The ball cut by a plane tilted towards a pole (the seam across the cap
// from rim to rim), offset outwards, up to several radii: the seam's ends
// go over one pole or both, and on past the far meridian's middle.
void CheckTiltedCutBallOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  const double radius = r.Uniform(2, 6);
  const double cap = r.Uniform(10, 40) * KROPI / 180;
  // The cap holds no pole: tilt + cap below a right angle.
  const double tilt = r.Uniform(0, KROPI / 2 - cap - 5 * KROPI / 180);
  const double d = r.Uniform(0.25, 4 * radius);
  const double cut = radius * std::cos(cap);
  c.Describe("// the ball of radius R cut by a plane at c tilted towards the pole, every face by d");
  c.Describe("KROBody* A = kro_fixtures::CutBall(f, " + Code(radius) + ", " + Code(cut) + ", " + Code(frame) + ", " +
             Code(tilt) + ");");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* body = kro_fixtures::CutBall(f, radius, cut, frame, tilt);
  const double v = Volume(body);
  KROBody* out = Thickened(c, "the offset by d", body, d);
  if (!out) return;
  const double h = radius + 2 * d - cut;
  const double expected = KROPI * h * h * (3 * (radius + d) - h) / 3;
  c.Note("V " + Code(v) + ", offset " + Code(Volume(out)) + ", closed form " + Code(expected));
  c.Near("the offset's volume is the closed form's", Volume(out), expected, kVolumeRelative * expected);
  c.Near("the solid unchanged", Volume(body), v, kVolumeRelative * v * 1e-3);
}

double Area(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  return mass->GetWetArea();
}

// The skin's every face by d with a journal; the result (null and a
// failure when the run raised, answered nothing, or the body or journal
// checker rejects it) and the run's border mapping.
KROBody* ThickenedSkin(Case& c, KROBody* skin, double d, std::vector<int32_t>& components,
                       std::vector<int32_t>& cycles, std::vector<int32_t>& first, std::vector<int32_t>& last) {
  KROPLXJournalList journal;
  KROThick thick(skin, &journal);
  thick.SetDefaultOffsetValue(d);
  try {
    thick.Run();
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the offset raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return nullptr;
  }
  KROBody* r = thick.GetResult();
  if (!r) {
    c.Fail("the offset answered no body");
    return nullptr;
  }
  KROBodyChecker checker(r);
  if (checker.Run()) {
    c.Fail("the body checker answers " + std::string(checker.GetKey()));
    return nullptr;
  }
  KROTopCheckJournal check(&journal, r, skin, 0);
  try {
    check.Check();
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the journal checker answers ") + e.Get()->GetMsgId());
  }
  std::vector<KROCell*> initial, images;
  GetSkinBorderMapping(&thick, components, cycles, initial, images, first, last);
  return r;
}

void CheckPlanarSkinOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), n = frame.GetThirdDirection();
  const int domains = 1 + r.Pick(3);
  std::vector<Polygon> polygons;
  double area = 0;
  for (int i = 0; i < domains; ++i) {
    // Side by side along u, 9 apart: neither the skins nor their offsets
    // meet.
    polygons.push_back(DrawStar(r, 9.0 * i, r.Uniform(-1, 1), r.Uniform(1, 4)));
    area += PolygonArea(polygons.back());
  }
  const double d = (r.Coin() ? 1.0 : -1.0) * r.Uniform(0.25, 3.0);
  c.Describe("// " + std::to_string(domains) + " planar skins, every face by d");
  c.Describe("KROBody* A = " + PolygonsCode(o, u, v, polygons) + ";");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* skin = PolygonsOnPlane(f, o, u, v, polygons);
  std::vector<int32_t> components, cycles, first, last;
  KROBody* out = ThickenedSkin(c, skin, d, components, cycles, first, last);
  if (!out) return;
  c.Note("area " + Code(area) + ", offset " + Code(Area(out)) + ", d " + Code(d));
  c.Near("the offset's area is the skin's", Area(out), area, kVolumeRelative * area);
  c.Near("the skin unchanged", Area(skin), area, kVolumeRelative * area);
  for (KROCell* vertex : kro_fixtures::CellsOf(out, 0))
    c.Near("a vertex at the height d", (kro_fixtures::VertexPoint(vertex) - o) * n, d, kVolumeRelative * 10);
  c.Near("one shell per skin", kro_fixtures::CountTopology(out).shells, domains, 0);
  c.Near("one border cycle per skin", static_cast<double>(cycles.size()), domains, 0);
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i] != last[i]) c.Fail("a border cell of the input with several images");
}

void CheckCylinderSkinOffset(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  const double radius = r.Uniform(2, 6), height = r.Uniform(2, 12);
  const double d = (r.Coin() ? 1.0 : -1.0) * r.Uniform(0.25, 0.8 * radius);
  c.Describe("// the open cylinder skin, every face by d");
  c.Describe("KROBody* A = kro_fixtures::MakeSurfaceSkin(f, f->CreateCylinder(" + Code(frame) + ", " +
             Code(radius) + ", 0.0, " + Code(height) + ", 0.0, 2.0 * KROPI));");
  c.Describe("double d = " + Code(d) + ";");
  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateCylinder(frame, radius, 0.0, height, 0.0, 2.0 * KROPI));
  const double area = Area(skin);
  std::vector<int32_t> components, cycles, first, last;
  KROBody* out = ThickenedSkin(c, skin, d, components, cycles, first, last);
  if (!out) return;
  const double expected = area * (radius + d) / radius;
  c.Note("area " + Code(area) + ", offset " + Code(Area(out)) + ", scaled " + Code(expected));
  c.Near("the offset's area scales as (r + d) / r", Area(out), expected, kVolumeRelative * expected);
}

const bool registered[] = {
    Register({"ThickPlanarSkinOffset", "", Seeds(1, 8), CheckPlanarSkinOffset}),
    Register({"ThickCylinderSkinOffset", "", Seeds(1, 8), CheckCylinderSkinOffset}),
    Register({"ThickOffsetRoundTrip", "", Seeds(1, 8), CheckOffsetRoundTripPlanesAndSpheres}),
    Register({"ThickOffsetRoundTripCylinders", "", Seeds(1, 8), CheckOffsetRoundTripCylinders}),
    Register({"ThickOffsetTwiceCylinders", "", Seeds(1, 8), CheckOffsetTwiceCylinders}),
    Register({"ThickHoledBoxOffset", "", Seeds(1, 8), CheckHoledBoxOffset}),
    Register({"ThickHoledBoxClosed", "", Seeds(1, 8), CheckHoledBoxClosed}),
    Register({"ThickSeamedCylinderOffset", "", Seeds(1, 8), CheckSeamedCylinderOffset}),
    Register({"ThickCutBallOffset", "", Seeds(1, 8), CheckCutBallOffset}),
    Register({"ThickTiltedCutBallOffset", "", Seeds(1, 8), CheckTiltedCutBallOffset}),
    Register({"ThickConeOffset", "", Seeds(1, 4), CheckConeOffset}),
};

}  // namespace
}  // namespace kro_invariants
