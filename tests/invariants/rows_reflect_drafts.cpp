// Rows of the reflect drafts: a barrel (the sphere of radius R cut by the
// planes at heights -h and h along its axis, its zone one face closing on
// a seam) turned and moved at random, its zone drafted from its reflect
// line by an angle a under the pull along the axis, either way. The
// reflect line is the circle at the height z0 = R sin a along the pull
// (radius r0 = R cos a); below it the zone goes, replaced by the cone
// tangent to the sphere along the circle, of half-angle a, which meets the
// far cap at rf = r0 + (z0 + h) tan a: V = pi (R^2 (h - z0) - (h^3 -
// z0^3) / 3) + pi (z0 + h) / 3 (rf^2 + rf r0 + r0^2). The draft works in
// place: the barrel's body is the result; it passes the body checker and
// keeps one lump. At the angle asin(h / R) the circle is the near cap's
// edge: the whole zone goes, the cone from that edge to the far cap (the
// same closed form, z0 = h).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODraft.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"

namespace kro_invariants {
namespace {

// Volumes of results with drafted cones agree to this fraction of the
// closed form's.
constexpr double kCurvedVolumeRelative = 1e-7;

void CheckBarrelReflectDraft(Case& c, bool atTheCapsEdge) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(5, 20);
  const double h = rnd.Uniform(0.3, 0.8) * R;
  // The reflect circle well inside the zone: z0 up to 0.8 h.
  const double largest = std::asin(0.8 * h / R) * 180.0 / KROPI;
  const double degrees =
      atTheCapsEdge ? std::asin(h / R) * 180.0 / KROPI : rnd.Uniform(1, std::min(20.0, largest));
  const double sense = rnd.Coin() ? 1.0 : -1.0;
  const bool negative = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe("// the zone drafted from its reflect line, pull sense * w, by the angle (degrees; a negative angle");
  c.Describe("// turns the pull over)");
  c.Describe("kro_test::BuildBarrel(f, o, w, R, h, 0) with o = " + Code(o) + ", w = " + Code(w) + ";");
  c.Describe("double R = " + Code(R) + ", h = " + Code(h) + ", sense = " + Code(sense) +
             ", angle = " + Code(negative ? -degrees : degrees) + ";");
  const double a = degrees * KROPI / 180.0;
  const double z0 = R * std::sin(a), r0 = R * std::cos(a), rf = r0 + (z0 + h) * std::tan(a);
  const double closed = KROPI * (R * R * (h - z0) - (h * h * h - z0 * z0 * z0) / 3.0) +
                        KROPI * (z0 + h) / 3.0 * (rf * rf + rf * r0 + r0 * r0);

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid barrel = kro_test::BuildBarrel(f, o, w, R, h, 0);
  KROPLXJournalList journal;
  try {
    KROMultiDraft multi(barrel.body, barrel.body, &journal);
    multi.AppendMonoDraft({barrel.faces[2]}, w * sense, negative ? -degrees : degrees, KRODraft::Reflect, nullptr,
                          nullptr);
    multi.Run(1);
    if (multi.GetNbQueued() != 0) c.Fail("the draft left queued");
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the draft raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return;
  }
  KROBodyChecker checker(barrel.body);
  if (checker.Run()) {
    c.Fail("the body checker answers " + std::string(checker.GetKey()));
    return;
  }
  if (barrel.body->GetNbDomains() != 1) c.Fail("one lump");
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(barrel.body));
  const double volume = mass->GetVolume();
  c.Note("R " + Code(R) + ", h " + Code(h) + ", angle " + Code(degrees) + ": V " + Code(volume) + " for " +
         Code(closed));
  c.Near("the segment and the frustum's volume", volume, closed, kCurvedVolumeRelative * closed);
}

void CheckBarrelReflectDraftInside(Case& c) { CheckBarrelReflectDraft(c, false); }
void CheckBarrelReflectDraftAtTheCapsEdge(Case& c) { CheckBarrelReflectDraft(c, true); }

const bool registered[] = {
    Register({"ReflectDraftOfABarrel", "", Seeds(5, 6), CheckBarrelReflectDraftInside}),
    Register({"ReflectDraftOfABarrelAtItsCapsEdge", "", Seeds(5, 6), CheckBarrelReflectDraftAtTheCapsEdge}),
};

}  // namespace
}  // namespace kro_invariants
