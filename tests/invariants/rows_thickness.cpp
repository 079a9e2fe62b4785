// Rows of the thickness operator, on random solids:
// - an offset and back: every face by +d, then the result's every face by
//   -d, gives the solid again (sharp edges are joined by intersecting the
//   offset surfaces, so the way out and the way back meet the same
//   corners); both results pass the body checker and the input stays.
//   Boxes (turned or not) and spheres; cylinders (turned at random) in a
//   row of their own.
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInvariantSolids.h"
#include "KROInvariants.h"
#include "KROPrimitiveFixtures.h"
#include "KROThick.h"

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

void CheckOffsetRoundTripPlanesAndSpheres(Case& c) {
  const SolidKind kinds[] = {SolidKind::Box, SolidKind::TurnedBox, SolidKind::Sphere};
  CheckOffsetRoundTrip(c, kinds, 3);
}
void CheckOffsetRoundTripCylinders(Case& c) {
  const SolidKind kinds[] = {SolidKind::Cylinder};
  CheckOffsetRoundTrip(c, kinds, 1);
}

const bool registered[] = {
    Register({"ThickOffsetRoundTrip", "", Seeds(1, 8), CheckOffsetRoundTripPlanesAndSpheres}),
    Register({"ThickOffsetRoundTripCylinders", "", Seeds(1, 8), CheckOffsetRoundTripCylinders}),
};

}  // namespace
}  // namespace kro_invariants
