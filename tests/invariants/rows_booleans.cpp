// Rows of the booleans: two random solids (box, turned box, cylinder, cone
// or frustum, sphere, torus, spline solid) at a random placement where they
// mostly cross. In each argument order:
//   V(A u B) + V(A n B) = V(A) + V(B),   V(A - B) = V(A) - V(A n B),
// every result passes the body checker, its journal the journal checker
// (both operands' cells accounted for), and the operands are left as they
// were; the union and the intersection do not depend on the order. The
// identities hold for a result wrong on both sides alike (an empty
// intersection of solids that cross, the difference then the whole first
// solid): the intersection's volume must also lie between the bounds the
// operands' closed forms certify. Both orders run whatever the first gives,
// and a failing case says which of them fails. The volumes are the body
// checker's flux sums. A second row measures the same results with the mass
// properties, which must agree with the flux sum.
#include <algorithm>
#include <string>

#include "KROEdgeCurveTrees.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInvariantSolids.h"
#include "KROInvariants.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROTestEngines.h"
#include "KROTopCheckJournal.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"

namespace kro_invariants {
namespace {

// The checker's flux sums agree to this fraction of the operands' volumes.
constexpr double kVolumeRelative = 1e-5;
// The precision asked of the mass properties' integration.
constexpr double kMassPrecision = 1e-9;

double Volume(const KROBody* body) { return KROBodyChecker::ComputeVolume(body); }

// The intersection's volume lies within the bounds certified by the
// operands' closed forms, to the tolerance of the flux sums.
void WithinBounds(Case& c, const std::string& what, double volume, const VolumeBounds& bounds, double tolerance) {
  if (volume >= bounds.lower - tolerance && volume <= bounds.upper + tolerance) return;
  c.Fail(what + ": " + Code(volume) + ", outside the bounds [" + Code(bounds.lower) + ", " + Code(bounds.upper) +
         "] the operands' closed forms certify");
}

// After both orders ran: which of them failed.
void SayWhichOrderFails(Case& c, const int failures[2]) {
  if (failures[0] && failures[1])
    c.Fail("both operand orders fail");
  else if (failures[0] || failures[1])
    c.Fail(std::string("only the order ") + (failures[0] ? "(A, B)" : "(B, A)") + " fails, " +
           (failures[0] ? "(B, A)" : "(A, B)") + " passes");
}

const char* const kOperationNames[] = {"", "union", "intersection", "difference"};

struct Pair {
  RandomSolid first, second;
};

Pair DrawPair(Case& c) {
  Random& r = c.Draw();
  Pair p;
  p.first = DrawSolid(r, KROMathPoint(0, 0, 0));
  // The second solid's centre within reach of the first's (solids are 3 to
  // 17 across): most pairs cross, some only touch or miss.
  const double reach = 0.35 * (p.first.size + 8);
  const KROMathPoint centre = KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, reach);
  p.second = DrawSolid(r, centre);
  c.Describe("// " + p.first.kind + " and " + p.second.kind);
  c.Describe("KROBody* A = " + p.first.code + ";");
  c.Describe("KROBody* B = " + p.second.code + ";");
  return p;
}

// Runs one boolean; checks the result with the body checker and its journal
// with the journal checker. Answers the result, null when it raised or the
// checker rejects it (a failure either way).
KROBody* RunBoolean(Case& c, KROGeoFactory* f, int operation, KROBody* a, KROBody* b, const std::string& order) {
  const std::string what = std::string(kOperationNames[operation]) + " " + order;
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal);
  KROBody* r = nullptr;
  try {
    r = operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
  } catch (KROErrorThrow& e) {
    c.Fail(what + " raised " + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return nullptr;
  }
  if (!r) {
    c.Fail(what + " answered no body");
    return nullptr;
  }
  KROTopCheckJournal journalChecker(&journal, r, a, 1);
  journalChecker.AddInputBody(b, 1);
  try {
    journalChecker.Check();
  } catch (KROErrorThrow& e) {
    c.Fail(what + ": the journal checker answers " + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
  }
  KROBodyChecker checker(r);
  if (checker.Run()) {
    c.Fail(what + ": the body checker answers " + checker.GetKey() + " " + checker.GetMessage());
    return nullptr;
  }
  return r;
}

void CheckBooleanVolumes(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  const Pair p = DrawPair(c);
  kro_fixtures::FactoryScope f;
  const RandomSolid* solids[2] = {&p.first, &p.second};
  const VolumeBounds bounds = CommonVolumeBounds(p.first, p.second);
  double unions[2] = {0, 0}, inters[2] = {0, 0};
  int failures[2] = {0, 0};
  for (int order = 0; order < 2; ++order) {
    const std::string name = order ? "(B, A)" : "(A, B)";
    const int before = c.GetNbFailures();
    KROBody* a = solids[order]->build(f);
    KROBody* b = solids[1 - order]->build(f);
    const double va = Volume(a), vb = Volume(b);
    const std::vector<kro_test::EdgeCurveTree> curvesA = kro_test::EdgeCurveTrees(a), curvesB = kro_test::EdgeCurveTrees(b);
    const double tolerance = kVolumeRelative * (va + vb);
    KROBody* results[3];
    for (int operation = 1; operation <= 3; ++operation)
      results[operation - 1] = RunBoolean(c, f, operation, a, b, name);
    if (results[1]) {
      inters[order] = Volume(results[1]);
      WithinBounds(c, "V(A n B) " + name, inters[order], bounds, tolerance);
    }
    failures[order] = c.GetNbFailures() - before;
    if (failures[order]) continue;
    unions[order] = Volume(results[0]);
    const double diff = Volume(results[2]);
    c.Note(solids[order]->kind + " and " + solids[1 - order]->kind + " " + name + ": V(A) " + Code(va) + ", V(B) " +
           Code(vb) + ", union " + Code(unions[order]) + ", intersection " + Code(inters[order]) + ", difference " +
           Code(diff) + ", intersection certified within [" + Code(bounds.lower) + ", " + Code(bounds.upper) + "]");
    c.Near("V(A u B) + V(A n B) = V(A) + V(B) " + name, unions[order] + inters[order], va + vb, tolerance);
    c.Near("V(A - B) = V(A) - V(A n B) " + name, diff, va - inters[order], tolerance);
    c.Near("the first operand unchanged " + name, Volume(a), va, tolerance);
    c.Near("the second operand unchanged " + name, Volume(b), vb, tolerance);
    if (!(kro_test::EdgeCurveTrees(a) == curvesA)) c.Fail("the first operand's edge curves changed " + name);
    if (!(kro_test::EdgeCurveTrees(b) == curvesB)) c.Fail("the second operand's edge curves changed " + name);
    // The results share the operands' uncut cells: once they go, the
    // operands' edge curves are still as they were.
    for (KROBody* r : results)
      if (r) f.Get()->Remove(r, 0);
    if (!(kro_test::EdgeCurveTrees(a) == curvesA))
      c.Fail("the first operand's edge curves changed once the results went " + name);
    if (!(kro_test::EdgeCurveTrees(b) == curvesB))
      c.Fail("the second operand's edge curves changed once the results went " + name);
    failures[order] = c.GetNbFailures() - before;
  }
  SayWhichOrderFails(c, failures);
  if (c.GetNbFailures()) return;
  const double tolerance = kVolumeRelative * (unions[0] + inters[0]);
  c.Near("V(A u B) = V(B u A)", unions[1], unions[0], tolerance);
  c.Near("V(A n B) = V(B n A)", inters[1], inters[0], tolerance);
}

// The mass properties' volume of each result (and of the operands) is the
// checker's flux sum.
void CheckBooleanMassProperties(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  const Pair p = DrawPair(c);
  kro_fixtures::FactoryScope f;
  KROBody* a = p.first.build(f);
  KROBody* b = p.second.build(f);
  const double tolerance = kVolumeRelative * (Volume(a) + Volume(b));
  const std::string names[] = {"A", "B", "A u B", "A n B", "A - B"};
  KROBody* bodies[] = {a, b, RunBoolean(c, f, 1, a, b, ""), RunBoolean(c, f, 2, a, b, ""),
                       RunBoolean(c, f, 3, a, b, "")};
  for (int i = 0; i < 5; ++i) {
    if (!bodies[i]) continue;
    KRODynMassProperties3DPLX mass(bodies[i], kMassPrecision);
    c.Near("the mass properties' volume of " + names[i] + " against the flux sum", mass.GetVolume(),
           Volume(bodies[i]), tolerance);
  }
}

// A random solid S carved out of a turned cube B holding it well inside:
// B - S is B with S as a cavity, whose faces are S's run the other way (the
// normal of each analytic surface, Su x Sv, pointing into the matter). Its
// mass properties are B's less S's: V(B - S) = V(B) - V(S), the first
// moments likewise (the centre (V(B) c(B) - V(S) c(S)) / V(B - S)), and the
// wet area B's (a cavity is not wet); the volume is also the flux sum.
void CheckCavityMassProperties(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  Random& r = c.Draw();
  const KROMathPoint centre = KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 20);
  const RandomSolid solid = DrawSolid(r, centre);
  const KROMathAxis frame = r.Frame(centre);
  const double side = 2 * solid.reach + r.Uniform(2, 6);
  const KROMathVector x = frame.GetFirstDirection(), y = frame.GetSecondDirection(), z = frame.GetThirdDirection();
  const KROMathPoint o = centre - x * (side / 2) - y * (side / 2) - z * (side / 2);
  const KROMathPoint p1 = o + x * side, p2 = o + y * side, p3 = o + z * side;
  c.Describe("// " + solid.kind + " carved out of a turned cube");
  c.Describe("KROBody* B = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(p1) + ", " + Code(p2) + ", " +
             Code(p3) + ").body;");
  c.Describe("KROBody* S = " + solid.code + ";");
  kro_fixtures::FactoryScope f;
  KROBody* box = kro_test::BuildCuboid(f, o, p1, p2, p3).body;
  KROBody* carved = solid.build(f);
  double vb = 0, ab = 0, vs = 0, as = 0, vd = 0, ad = 0;
  KROMathPoint cb, cs, cd;
  {
    KRODynMassProperties3DPLX mass(box, kMassPrecision);
    mass.Get(&vb, &ab, &cb, nullptr);
  }
  {
    KRODynMassProperties3DPLX mass(carved, kMassPrecision);
    mass.Get(&vs, &as, &cs, nullptr);
  }
  KROBody* d = RunBoolean(c, f, 3, box, carved, "");
  if (!d) return;
  {
    KRODynMassProperties3DPLX mass(d, kMassPrecision);
    mass.Get(&vd, &ad, &cd, nullptr);
  }
  c.Note(solid.kind + ": V(S) " + Code(vs) + " in V(B) " + Code(vb) + ": " + Code(vd));
  const double tolerance = kVolumeRelative * vb;
  c.Near("V(B - S) = V(B) - V(S)", vd, vb - vs, tolerance);
  c.Near("V(B - S) against the flux sum", vd, Volume(d), tolerance);
  c.Near("the wet area of B - S is B's", ad, ab, kVolumeRelative * ab);
  const KROMathPoint expected = KROMathPoint(0, 0, 0) + ((cb - KROMathPoint(0, 0, 0)) * vb -
                                                         (cs - KROMathPoint(0, 0, 0)) * vs) * (1.0 / (vb - vs));
  c.Near("the centre of B - S", cd.DistanceTo(expected), 0, kVolumeRelative * side);
}


// on the same pairs: the same volumes, each result passing the checker.
void CheckCellBooleanVolumes(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  const Pair p = DrawPair(c);
  kro_fixtures::FactoryScope f;
  const RandomSolid* solids[2] = {&p.first, &p.second};
  const VolumeBounds bounds = CommonVolumeBounds(p.first, p.second);
  int failures[2] = {0, 0};
  for (int order = 0; order < 2; ++order) {
    const std::string name = order ? "(B, A)" : "(A, B)";
    const int before = c.GetNbFailures();
    double volumes[4] = {0, 0, 0, 0};
    double va = 0, vb = 0;
    bool done[4] = {false, false, false, false};
    for (int type = 1; type <= 3; ++type) {
      KROBody* a = solids[order]->build(f);
      KROBody* b = solids[1 - order]->build(f);
      va = Volume(a);
      vb = Volume(b);
      const std::string what = std::string("the cell ") + kOperationNames[type] + " " + name;
      kro_fixtures::CapturedStreams quiet;
      KROBooleanCell op(f, a, b, type);
      try {
        op.Run();
      } catch (KROErrorThrow& e) {
        quiet.End();
        c.Fail(what + " raised " + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
        continue;
      }
      quiet.End();
      KROBody* r = op.GetResult();
      if (!r) {
        c.Fail(what + " answered no body");
        continue;
      }
      KROBodyChecker checker(r);
      if (checker.Run()) {
        c.Fail(what + ": the body checker answers " + checker.GetKey() + " " + checker.GetMessage());
        continue;
      }
      volumes[type] = Volume(r);
      done[type] = true;
    }
    const double tolerance = kVolumeRelative * (va + vb);
    // The intersection is bounded even when another operation failed (a
    // union raising beside a silently empty intersection).
    if (done[2]) WithinBounds(c, "V(A n B) " + name, volumes[2], bounds, tolerance);
    if (c.GetNbFailures() > before) {
      failures[order] = 1;
      continue;
    }
    c.Note(name + ": union " + Code(volumes[1]) + ", intersection " + Code(volumes[2]) + ", difference " +
           Code(volumes[3]) + ", intersection certified within [" + Code(bounds.lower) + ", " + Code(bounds.upper) +
           "]");
    c.Near("V(A u B) + V(A n B) = V(A) + V(B) " + name, volumes[1] + volumes[2], va + vb, tolerance);
    c.Near("V(A - B) = V(A) - V(A n B) " + name, volumes[3], va - volumes[2], tolerance);
    failures[order] = c.GetNbFailures() - before;
  }
  SayWhichOrderFails(c, failures);
}

const bool registered[] = {
    Register({"BooleanVolumes", "", Seeds(1, 13), CheckBooleanVolumes}),
    Register({"BooleanMassProperties", "", Seeds(1, 4), CheckBooleanMassProperties}),
    Register({"CavityMassProperties", "", Seeds(1, 8), CheckCavityMassProperties}),
    Register({"CellBooleanVolumes", "", Seeds(1, 3), CheckCellBooleanVolumes}),
};

}  // namespace
}  // namespace kro_invariants
