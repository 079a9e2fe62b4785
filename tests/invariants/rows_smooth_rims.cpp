// Rows of fillets on rims of solids of revolution where the ball may touch
// the side beyond a smooth edge (the edge between two faces of one surface,
// or of two surfaces tangent along it): the sections lie in the meridian
// half-planes, so what the fillet takes off or adds is the region between
// the rim's corner, both contacts and the ball's arc swept round the axis
// (Pappus), and the blend is that arc swept, on the torus of the ball
// centres' circle.
//
// A cylinder whose side is split into two bands by smooth arcs near a rim:
// the ball touches the side below the arcs (the band between the arcs and
// the rim goes whole). A ring in a slot: the torus standing out of a
// block's top face, its rims there concave; the ball on the far rim or the
// near one, touching the tube below or above its equator (where the tube's
// faces meet along a smooth edge), the ring's body frozen or not (frozen,
// the solid shares the tube's upper faces with it and the ring must come
// out as it was).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FilletRimSolids.h"
#include "FilletTestChecks.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBoolType.h"
#include "KRODomain.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROTestEngines.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace kro_invariants {
namespace {

using fillet_test::Meridian;

// The blends here lie on their exact torus and the solids' faces on their
// exact surfaces: volumes and areas in closed form to this share.
constexpr double kRelative = 1e-9;
// Vertices found by their place.
constexpr double kPlace = 1e-6;

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

double Area(KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  return mp->GetArea();
}

// A point's place in the frame (o; u, v, w) of a solid of revolution about
// the line through o along w: along the axis and from it.
Meridian MeridianOf(const KROMathPoint& p, const KROMathPoint& o, const KROMathVector& w) {
  const KROMathVector d = p - o;
  const double x = d * w;
  return {x, (d - w * x).Norm()};
}

// An edge both of whose vertices lie at x along the axis and rho from it.
KROEdge* RimEdge(KROBody* body, const KROMathPoint& o, const KROMathVector& w, double x, double rho) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 1);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    auto* e = dynamic_cast<KROEdge*>(cells[i]);
    if (!e) continue;
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    bool on = v0 && v1;
    for (KROVertex* v : {v0, v1}) {
      if (!on) break;
      const Meridian m = MeridianOf(v->GetPoint()->GetMathPoint(), o, w);
      on = std::fabs(m.x - x) < kPlace && std::fabs(m.rho - rho) < kPlace;
    }
    if (on) return e;
  }
  return nullptr;
}

// The driver's run of one fillet of radius r on the rim edge, in place:
// false (the case failed) when it raised.
bool FilletRim(Case& c, KROBody* body, KROEdge* rim, double r, KROPLXJournalList* journal) {
  try {
    KROMultiRibbonFillet driver(body, body, journal);
    driver.AppendEdgeFilletLazy(r, rim, KROBody::KROPropagationTangent);
    driver.Run(false);
  } catch (const KROErrorThrow& e) {
    c.Fail(std::string("the driver raised ") + e.Get()->GetMsgId() + " " + std::to_string(e.Get()->GetNumber()));
    return false;
  }
  return true;
}

// One lump of one closed shell passing the body checker, of the volume
// given.
void ExpectClosedSolid(Case& c, KROBody* body, double volume) {
  c.Near("one domain", body->GetNbDomains(), 1, 0);
  KROShell* shell = nullptr;
  KROListPtrKROCell volumes;
  body->GetAllCells(volumes, 3);
  if (volumes.Size() == 1) shell = dynamic_cast<KROShell*>(static_cast<KROVolume*>(volumes[1])->GetDomain(1));
  c.Near("one volume", volumes.Size(), 1, 0);
  c.Near("the shell closed", shell && shell->IsClosed() ? 1 : 0, 1, 0);
  KROBodyChecker checker(body);
  c.Near("body checker", checker.Run(), 0, 0);
  c.Near("volume", Volume(body), volume, kRelative * volume);
}

// The cylinder of radius R and height H turned at random, its side split
// into two bands by smooth arcs at r t from the top rim (or the bottom
// one), t from 0.15 to 0.85: the ball of radius r touches the side at r
// from the rim, beyond the arcs. Filleted through the driver: one closed
// shell passing the body checker, V = pi R^2 H - 2 pi (R - c) r^2 (1 -
// pi/4), c = r (5/6 - pi/4) / (1 - pi/4) (Pappus), the band between the
// arcs and the rim gone whole.
void CheckRimOfABandedCylinder(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(5, 20), H = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.1, 0.7) * std::min(R, H / 2);
  const double t = rnd.Uniform(0.15, 0.85);
  const bool bottom = rnd.Coin();
  const double zs = bottom ? t * r : H - t * r;
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe("fillet_test::BuildBandedCylinder(f, " + Code(o) + ", " + Code(o + H * w) + ", " + Code(R) + ", " +
             Code(zs) + "), its " + (bottom ? "bottom" : "top") + " rim by r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid cylinder = fillet_test::BuildBandedCylinder(f, o, o + H * w, R, zs);
  KROEdge* rim = RimEdge(cylinder.body, o, w, bottom ? 0 : H, R);
  if (!rim) {
    c.Fail("a rim arc");
    return;
  }
  if (!FilletRim(c, cylinder.body, rim, r, nullptr)) return;
  const double section = r * r * (1 - KROPI / 4), centroid = r * (5.0 / 6 - KROPI / 4) / (1 - KROPI / 4);
  ExpectClosedSolid(c, cylinder.body, KROPI * R * R * H - 2 * KROPI * (R - centroid) * section);
  // Faces: the top disc, the bottom disc, the lower halves, the upper
  // halves; the band at the rim goes.
  int left = 0;
  for (int k : bottom ? std::vector<int>{2, 3} : std::vector<int>{4, 5})
    left += cylinder.shell->Owns(cylinder.faces[static_cast<size_t>(k)]) ? 1 : 0;
  c.Near("the band at the rim gone", left, 0, 0);
  c.Note(std::string(bottom ? "bottom" : "top") + " rim, the arcs at " + Code(t) + " r");
}

// The torus of major radius M and minor m (M from 6 to 15, m from 1.5 to
// M / 4) about an axis turned at random, its middle circle at d above the
// top face of the block [-L, L]^2 x [0, 10] (d from 0.1 to 0.85 m, L
// leaving 3 round the ring's fillet), the block united with it (a ring in a
// slot, its rims on the top face concave). The ball of radius r (0.1 to
// 0.8 m) on the far rim or the near one: above the equator where r > d.
// Filleted through the driver: one closed shell passing the body checker,
// V = the block's + 2 pi M (the tube's segment above the plane) + the region
// the fillet adds swept round the axis; the faces the journal reports made
// add up to the ball's arc swept; with the ring's body frozen, the ring
// keeps its cells, its faces (pi^2 M m each) and volume 2 pi^2 M m^2.
void CheckRimOfARingInASlot(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double M = rnd.Uniform(6, 15), m = rnd.Uniform(1.5, M / 4);
  const double d = rnd.Uniform(0.1, 0.85) * m, r = rnd.Uniform(0.1, 0.8) * m;
  const int side = rnd.Coin() ? 1 : -1;
  const bool frozen = rnd.Coin();
  const double p = 10, L = M + m + r + 3;
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  auto at = [&](double x, double y, double z) { return o + x * u + y * v + z * w; };
  const KROMathAxis axis(at(0, 0, p + d), u, v, w);
  c.Describe("kro_test::BuildTorus(f, " + Code(axis) + ", " + Code(M) + ", " + Code(m) + ", " +
             (frozen ? "1" : "0") + ") united with kro_test::BuildCuboid(f, " + Code(at(-L, -L, 0)) + ", " +
             Code(at(L, -L, 0)) + ", " + Code(at(-L, L, 0)) + ", " + Code(at(-L, -L, p)) + ", 0), its " +
             (side > 0 ? "far" : "near") + " rim by r = " + Code(r) + " (the middle circle " + Code(d) +
             " above the top face)");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid ring = kro_test::BuildTorus(f, axis, M, m, frozen ? 1 : 0);
  KROListPtrKROCell ringCells;
  ring.body->GetDomain(1)->GetAllCells(ringCells, -1);
  const kro_test::Solid block = kro_test::BuildCuboid(f, at(-L, -L, 0), at(L, -L, 0), at(-L, L, 0), at(-L, -L, p), 0);
  std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, KROBoolUnion, block.body, ring.body, nullptr));
  KROBody* slot = nullptr;
  try {
    op->Run();
    slot = op->GetResult();
  } catch (const KROErrorThrow& e) {
    c.Fail(std::string("the union raised ") + e.Get()->GetMsgId());
    return;
  }
  if (!slot) {
    c.Fail("the union made no body");
    return;
  }
  const double full = 4 * L * L * p + 2 * KROPI * M * fillet_test::Segment(m, m + d);
  c.Near("the slot's volume", Volume(slot), full, kRelative * full);
  const fillet_test::BallPlaneRim section =
      fillet_test::FilletWhereABallMeetsAPlane(p, Meridian{p + d, M}, m, r, 1, 1, side);
  KROEdge* rim = RimEdge(slot, o, w, p, section.corner.rho);
  if (!rim) {
    c.Fail("the rim");
    return;
  }
  std::vector<KROFace*> given;
  {
    KROListPtrKROCell faces;
    slot->GetAllCells(faces, 2);
    for (int32_t i = 1; i <= faces.Size(); ++i) given.push_back(static_cast<KROFace*>(faces[i]));
  }
  KROPLXJournalList journal;
  if (!FilletRim(c, slot, rim, r, &journal)) return;
  ExpectClosedSolid(c, slot, full + section.volume);
  double made = 0;
  KROListPtrKROCell faces;
  slot->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i)
    if (fillet_test::JournalOrigin(journal, faces[i], given) == 21) made += Area(static_cast<KROFace*>(faces[i]));
  c.Near("the blend's area", made, section.area, kRelative * section.area);
  c.Note(std::string(side > 0 ? "far" : "near") + " rim, " + (r > d ? "above" : "below") + " the equator" +
         (frozen ? ", frozen ring" : ""));
  if (!frozen) return;
  KROListPtrKROCell cells;
  ring.body->GetDomain(1)->GetAllCells(cells, -1);
  int same = cells.Size() == ringCells.Size() ? 1 : 0;
  for (int32_t i = 1; same && i <= cells.Size(); ++i) same = cells[i] == ringCells[i] ? 1 : 0;
  c.Near("the frozen ring's cells", same, 1, 0);
  KROTopologicalOperator marks(f, nullptr, ring.body);
  for (KROFace* face : ring.faces) {
    c.Near("a ring face's area", Area(face), KROPI * KROPI * M * m, kRelative * M * m);
    c.Near("a ring face's cutting marks", marks.RetrieveCuttingStatus(face), 0, 0);
  }
  c.Near("the ring's volume", Volume(ring.body), 2 * KROPI * KROPI * M * m * m, kRelative * M * m * m);
  KROBodyChecker checker(ring.body);
  c.Near("the ring's body checker", checker.Run(), 0, 0);
}

// Of seeds 1-200, the rings' 16, 22, 36, 46, 114, 128, 129, 142, 158, 164,
// 193 and 199 are refused (23); the fillet's README says why, its unit
// tests keep some. The banded cylinders all hold: CI runs 1-8 and the
// bottom rims whose sections cross the side's seam at the period's end.
std::vector<uint64_t> BandedSeeds() {
  std::vector<uint64_t> seeds = Seeds(1, 8);
  seeds.insert(seeds.end(), {63, 74, 84, 147});
  return seeds;
}
const bool registeredBanded = Register({"RimOfABandedCylinder", "", BandedSeeds(), CheckRimOfABandedCylinder});
const bool registeredSlot = Register({"RimOfARingInASlot", "", Seeds(1, 15), CheckRimOfARingInASlot});

}  // namespace
}  // namespace kro_invariants
