// Rows of the booleans: two random solids (box, turned box, cylinder, cone
// or frustum, sphere, torus, spline solid) at a random placement where they
// mostly cross. In each argument order:
//   V(A u B) + V(A n B) = V(A) + V(B),   V(A - B) = V(A) - V(A n B),
// every result passes the body checker, its journal the journal checker
// (both operands' cells accounted for), and the operands are left as they
// were; the union and the intersection do not depend on the order. The
// volumes are the body checker's flux sums. A second row measures the same
// results with the mass properties, which must agree with the flux sum.
#include <algorithm>
#include <string>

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
  double unions[2] = {0, 0}, inters[2] = {0, 0};
  for (int order = 0; order < 2; ++order) {
    const std::string name = order ? "(B, A)" : "(A, B)";
    KROBody* a = solids[order]->build(f);
    KROBody* b = solids[1 - order]->build(f);
    const double va = Volume(a), vb = Volume(b);
    const double tolerance = kVolumeRelative * (va + vb);
    KROBody* results[3];
    for (int operation = 1; operation <= 3; ++operation)
      results[operation - 1] = RunBoolean(c, f, operation, a, b, name);
    if (c.GetNbFailures()) return;
    unions[order] = Volume(results[0]);
    inters[order] = Volume(results[1]);
    const double diff = Volume(results[2]);
    c.Note(solids[order]->kind + " and " + solids[1 - order]->kind + " " + name + ": V(A) " + Code(va) + ", V(B) " +
           Code(vb) + ", union " + Code(unions[order]) + ", intersection " + Code(inters[order]) + ", difference " +
           Code(diff));
    c.Near("V(A u B) + V(A n B) = V(A) + V(B) " + name, unions[order] + inters[order], va + vb, tolerance);
    c.Near("V(A - B) = V(A) - V(A n B) " + name, diff, va - inters[order], tolerance);
    c.Near("the first operand unchanged " + name, Volume(a), va, tolerance);
    c.Near("the second operand unchanged " + name, Volume(b), vb, tolerance);
    if (c.GetNbFailures()) return;
  }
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

// The cell boolean of the operators (union 1, intersection 2, difference 3)
// on the same pairs: the same volumes, each result passing the checker.
void CheckCellBooleanVolumes(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  const Pair p = DrawPair(c);
  kro_fixtures::FactoryScope f;
  const RandomSolid* solids[2] = {&p.first, &p.second};
  for (int order = 0; order < 2; ++order) {
    const std::string name = order ? "(B, A)" : "(A, B)";
    double volumes[4] = {0, 0, 0, 0};
    double va = 0, vb = 0;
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
        return;
      }
      quiet.End();
      KROBody* r = op.GetResult();
      if (!r) {
        c.Fail(what + " answered no body");
        return;
      }
      KROBodyChecker checker(r);
      if (checker.Run()) {
        c.Fail(what + ": the body checker answers " + checker.GetKey() + " " + checker.GetMessage());
        return;
      }
      volumes[type] = Volume(r);
    }
    const double tolerance = kVolumeRelative * (va + vb);
    c.Note(name + ": union " + Code(volumes[1]) + ", intersection " + Code(volumes[2]) + ", difference " +
           Code(volumes[3]));
    c.Near("V(A u B) + V(A n B) = V(A) + V(B) " + name, volumes[1] + volumes[2], va + vb, tolerance);
    c.Near("V(A - B) = V(A) - V(A n B) " + name, volumes[3], va - volumes[2], tolerance);
    if (c.GetNbFailures()) return;
  }
}

const bool registered[] = {
    Register({"BooleanVolumes", "", Seeds(1, 13), CheckBooleanVolumes}),
    Register({"BooleanMassProperties", "", Seeds(1, 4), CheckBooleanMassProperties}),
    Register({"CellBooleanVolumes", "", Seeds(1, 3), CheckCellBooleanVolumes}),
};

}  // namespace
}  // namespace kro_invariants
