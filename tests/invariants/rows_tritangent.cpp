// Rows of the tritangent fillet: the full round of a slab's top face
// between its two side faces through the fillet driver, the slab of width
// w, height h and length L turned and moved at random. The ball touching
// the three faces has r = w / 2 at every step; the top face goes and the
// blend (a half cylinder) replaces it: one closed shell of 6 faces,
// V = w h L - (2 - pi / 2) r^2 L (each top corner loses r^2 (1 - pi / 4)).
#include <cmath>
#include <memory>
#include <string>

#include "KROBodyChecker.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Positions of the box's vertices.
constexpr double kPosition = 1e-6;
// Volumes on the approximated blend surface, relative.
constexpr double kVolume = 1e-4;

// The face of the box whose vertices all lie at `value` along the unit u
// from o.
KROFace* FaceWhere(const kro_test::Solid& box, const KROMathPoint& o, const KROMathVector& u, double value) {
  for (KROFace* face : box.faces) {
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    bool on = vertices.Size() > 0;
    for (int32_t i = 1; i <= vertices.Size() && on; ++i) {
      const KROMathPoint p = static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint();
      on = std::fabs((p - o) * u - value) < kPosition;
    }
    if (on) return face;
  }
  return nullptr;
}

void CheckFullRoundOfASlab(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double w = rnd.Uniform(1, 12), L = rnd.Uniform(5, 40);
  const double h = rnd.Uniform(0.6 * w, 30);
  const bool swapped = rnd.Coin();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), n = frame.GetThirdDirection();
  c.Describe("slab " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(n) + " of " + Code(w) + " x " +
             Code(L) + " x " + Code(h) + (swapped ? ", the sides swapped" : "") + ", its top's full round");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + w * u, o + L * v, o + h * n, 0);
  KROFace* left = FaceWhere(box, o, u, 0);
  KROFace* right = FaceWhere(box, o, u, w);
  KROFace* top = FaceWhere(box, o, n, h);
  if (!left || !right || !top) {
    c.Fail("the slab's side and top faces");
    return;
  }
  if (swapped) std::swap(left, right);
  KROListPtrKROFace sets[3];
  sets[0].Append(left);
  sets[1].Append(top);
  sets[2].Append(right);
  {
    KROMultiRibbonFillet driver(box.body, box.body, nullptr);
    driver.AppendTritgFillet(box.body, sets[0], sets[1], sets[2], KROBody::KROPropagationTangent);
    driver.Run(false);
  }
  const double r = w / 2;
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 6, 0);
  c.Near("the top gone", faces.Locate(top), 0, 0);
  KROBodyChecker checker(box.body);
  c.Near("body checker", checker.Run(), 0, 0);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double volume = w * h * L - (2 - KROPI / 2) * r * r * L;
  c.Near("volume", mp->GetVolume(), volume, kVolume * volume);
}

const bool registered = Register({"FullRoundOfASlab", "", Seeds(1, 6), CheckFullRoundOfASlab});

}  // namespace
}  // namespace kro_invariants
