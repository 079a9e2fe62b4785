// Rows of the wire-on-skin sweep segment: a plane skin turned at random, a
// spine segment on it and a guide segment in the plane normal to the skin
// through the spine, at heights h0 and h1 over the spine's ends. The swept
// faces cover the trapezoid L (|h0| + |h1|) / 2 when the guide stays on one
// side, else the two triangles L h^2 / (2 (|h0| + |h1|)), one on each side;
// the results kept for each side add up to all of them.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMathBox.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopSweepWireSkinSegment.h"

namespace kro_invariants {
namespace {

// Areas relative to their closed form.
constexpr double kArea = 1e-4;

struct Swept {
  double area = 0.0;
  int count = 0;
  double bySide[2] = {0.0, 0.0};  // side -1, side +1
};

Swept Sweep(KROGeoFactory* f, KROBody* skin, KROBody* spine, KROBody* guide, int side) {
  KROTopSweepWireSkinSegment op(f, skin, spine, guide);
  op.SetShellOrientation(side);
  op.Run();
  Swept s;
  op.BeginningResult();
  while (op.NextResult()) {
    int kind, orientation, position;
    op.GetResultInformation(kind, orientation, position);
    double area = 0.0;
    for (KROCell* c : kro_fixtures::CellsOf(op.GetCurrentBody(), 2)) {
      std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(c)));
      area += mp->GetArea();
    }
    s.area += area;
    ++s.count;
    if (kind == 1 || kind == -1) s.bySide[kind == 1 ? 1 : 0] += area;
  }
  return s;
}

void CheckSweepSegmentAreas(Case& c) {
  Random& r = c.Draw();
  const KROMathAxis frame = r.Frame(KROMathPoint(r.Uniform(-5, 5), r.Uniform(-5, 5), r.Uniform(-5, 5)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), w = frame.GetThirdDirection();
  const double length = r.Uniform(2, 12);
  double h0 = r.Uniform(0.5, 4), h1 = r.Uniform(0.5, 4);
  if (r.Pick(2) == 1) h0 = -h0;
  if (r.Pick(2) == 1) h1 = -h1;
  c.Describe("origin " + Code(o) + ", spine " + Code(u) + ", normal " + Code(w) + ", L = " + Code(length) +
             ", h0 = " + Code(h0) + ", h1 = " + Code(h1));
  kro_fixtures::FactoryScope f;
  KROBody* skin =
      kro_fixtures::MakePlanarSkin(f, o, w, KROMathBox(o - KROMathVector(40, 40, 40), o + KROMathVector(40, 40, 40)));
  KROBody* spine = kro_fixtures::MakePolyline(f, {o, o + length * u});
  // The guide reaches a little beyond the spine's ends.
  const double slope = (h1 - h0) / length;
  KROBody* guide = kro_fixtures::MakePolyline(
      f, {o - u + (h0 - slope) * w, o + (length + 1.0) * u + (h1 + slope) * w});
  const double a0 = std::fabs(h0), a1 = std::fabs(h1);
  const bool crossing = (h0 > 0) != (h1 > 0);
  double expected[2] = {0.0, 0.0};  // side -1, side +1
  if (crossing) {
    expected[h0 > 0 ? 1 : 0] = length * h0 * h0 / (2 * (a0 + a1));
    expected[h1 > 0 ? 1 : 0] = length * h1 * h1 / (2 * (a0 + a1));
  } else {
    expected[h0 > 0 ? 1 : 0] = length * (a0 + a1) / 2;
  }
  const Swept all = Sweep(f, skin, spine, guide, 0);
  const Swept above = Sweep(f, skin, spine, guide, 1);
  const Swept below = Sweep(f, skin, spine, guide, -1);
  const double total = expected[0] + expected[1];
  c.Near("area of every result", all.area, total, kArea * total);
  for (int k = 0; k < 2; ++k) c.Near(k ? "area above" : "area below", all.bySide[k], expected[k], kArea * total);
  if (all.count != (crossing ? 2 : 1)) c.Fail("one result per side the guide takes");
  c.Near("the sides add up", above.area + below.area, all.area, kArea * total);
  if (above.count + below.count != all.count) c.Fail("each result is kept for its side only");
  c.Note("areas " + Code(all.bySide[0]) + " below and " + Code(all.bySide[1]) + " above");
}

const bool registered = Register({"SweepSegmentAreas", "", Seeds(1, 3), CheckSweepSegmentAreas});

}  // namespace
}  // namespace kro_invariants
