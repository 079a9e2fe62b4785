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

// A piece of a solid: the solid cut by the cell intersection with a box
// one of whose faces (or two, a slab) lies on a plane drawn at random, off
// the solid's centre and axis. Its distance bound is the solid's and the
// planes' maximum.
struct Piece {
  RandomSolid solid;  // the piece (its build left empty)
  std::string cut;    // what the cut is, for the notes
  // Cuts the piece from the solid given (the solid kept); whole when empty.
  std::function<KROBody*(KROGeoFactory*, KROBody*)> cutFrom;
};

// Draws a cut of the solid s: a half-space n . (p - centre) >= d or a slab
// between two such planes, n at random (or, with `acrossTheTop`, mostly in
// the plane of the frame's first two directions, so that the cut crosses a
// spline solid's top), the planes off the centre by 0.05 to 0.3 of the
// solid's reach.
Piece DrawPiece(Random& r, const RandomSolid& s, const std::string& name, const KROMathAxis* acrossTheTop) {
  KROMathVector n = r.Direction();
  if (acrossTheTop) {
    const double a = r.Uniform(0, 2 * KROPI), tilt = r.Uniform(-0.3, 0.3);
    n = acrossTheTop->GetFirstDirection() * std::cos(a) + acrossTheTop->GetSecondDirection() * std::sin(a) +
        acrossTheTop->GetThirdDirection() * tilt;
    n = n * (1 / n.Norm());
  }
  // A frame whose third direction is n.
  KROMathVector t = std::fabs(n.GetX()) < 0.6 ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
  KROMathVector u = t - n * (t * n);
  u = u * (1 / u.Norm());
  const KROMathVector v = n ^ u;
  const double sign = r.Coin() ? 1 : -1;
  const double d = sign * r.Uniform(0.05, 0.3) * s.reach;
  const bool slab = r.Coin();
  // A slab reaches from d to d + 0.4 to 1.2 of the solid's reach, past it
  // or not; a half-space to past the solid's ball.
  const double far = 2 * s.reach + 2, thick = slab ? r.Uniform(0.4, 1.2) * s.reach : far + s.reach;
  const KROMathPoint o = s.centre + n * d - u * far - v * far;
  const KROMathPoint p1 = o + u * (2 * far), p2 = o + v * (2 * far), p3 = o + n * thick;
  const KROMathPoint centre = s.centre;
  Piece piece;
  piece.cut = std::string(slab ? "a slab" : "a half-space") + " at " + Code(d) + " along " + Code(n);
  piece.solid.kind = "piece of a " + s.kind + " (" + piece.cut + ")";
  piece.solid.code = "KROBooleanCell cut" + name + "(f, S, kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(p1) +
                     ", " + Code(p2) + ", " + Code(p3) + ").body, 2); cut" + name + ".Run(); KROBody* " + name +
                     " = cut" + name + ".GetResult();";
  piece.solid.size = s.size;
  piece.solid.centre = s.centre;
  piece.solid.reach = s.reach;
  const std::function<double(const KROMathPoint&)> whole = s.distance;
  piece.solid.distance = [=](const KROMathPoint& p) {
    const double z = (p - centre) * n;
    return std::max({whole(p), d - z, slab ? z - d - thick : -far});
  };
  piece.cutFrom = [=](KROGeoFactory* f, KROBody* body) -> KROBody* {
    KROBody* cutter = kro_test::BuildCuboid(f, o, p1, p2, p3).body;
    kro_fixtures::CapturedStreams quiet;
    KROBooleanCell op(f, body, cutter, 2);
    op.Run();
    quiet.End();
    return op.GetResult();
  };
  return piece;
}

// Cell booleans of two pieces of one curved solid whose faces on its
// surfaces overlap irregularly (a ball, a cylinder of two halves or
// seamed, a torus, cut by half-spaces and slabs off its centre and axis),
// or, with `spline`, of a spline solid (whole or a piece) and a piece of
// it cut across its top: the pieces cut from one solid (sharing its
// surfaces) or from equal ones, in both argument orders,
//   V(A u B) + V(A n B) = V(A) + V(B),   V(A - B) = V(A) - V(A n B),
// V(A n B) within the bounds the closed forms certify, every result
// passing the body checker, the operands unchanged; where A is the whole
// solid, A n B is B and A u B is A.
void CheckCellBooleanPieces(Case& c, bool spline) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  Random& r = c.Draw();
  const SolidKind curved[] = {SolidKind::Sphere, SolidKind::Cylinder, SolidKind::SeamedCylinder, SolidKind::Torus};
  const KROMathPoint origin(0, 0, 0);
  // The spline solid's frame is drawn first by DrawSolid: drawn again from
  // a copy of the numbers, the cuts know its top's directions.
  Random copy = r;
  const KROMathAxis frame = copy.Frame(origin);
  const RandomSolid s = DrawSolid(r, origin, spline ? SolidKind::Spline : curved[r.Pick(4)]);
  const bool wholeFirst = spline && r.Coin(), shared = r.Coin();
  const Piece first = wholeFirst ? Piece{s, "whole", nullptr} : DrawPiece(r, s, "A", spline ? &frame : nullptr);
  const Piece second = DrawPiece(r, s, "B", spline ? &frame : nullptr);
  c.Describe("// " + first.solid.kind + " and " + second.solid.kind + (shared ? ", cut from one solid" : ""));
  c.Describe("KROBody* S = " + s.code + ";");
  c.Describe(wholeFirst ? "KROBody* A = S;" : first.solid.code);
  c.Describe(second.solid.code);
  kro_fixtures::FactoryScope f;
  // Cut from one solid, both pieces are cut from the same one.
  KROBody* one = shared ? s.build(f) : nullptr;
  KROBody* pieces[2] = {nullptr, nullptr};
  const Piece* drawn[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    KROBody* solid = one ? one : s.build(f);
    if (!drawn[i]->cutFrom) {
      pieces[i] = solid;
      continue;
    }
    try {
      pieces[i] = drawn[i]->cutFrom(f, solid);
    } catch (KROErrorThrow& e) {
      c.Fail(std::string("cutting piece ") + (i ? "B" : "A") + " raised " + e.Get()->GetMsgId() + " " +
             e.Get()->GetMessageText());
      return;
    }
    if (!pieces[i] || kro_fixtures::CountTopology(pieces[i]).volumes == 0) {
      c.Note(std::string("piece ") + (i ? "B" : "A") + " empty: nothing to check");
      return;
    }
    KROBodyChecker checker(pieces[i]);
    if (checker.Run()) {
      c.Fail(std::string("piece ") + (i ? "B" : "A") + ": the body checker answers " + checker.GetKey() + " " +
             checker.GetMessage());
      return;
    }
  }
  const RandomSolid* solids[2] = {&first.solid, &second.solid};
  const double volumes[2] = {Volume(pieces[0]), Volume(pieces[1])};
  const VolumeBounds bounds = CommonVolumeBounds(first.solid, second.solid);
  int failures[2] = {0, 0};
  for (int order = 0; order < 2; ++order) {
    const std::string name = order ? "(B, A)" : "(A, B)";
    const int before = c.GetNbFailures();
    KROBody* a = pieces[order];
    KROBody* b = pieces[1 - order];
    const double va = volumes[order], vb = volumes[1 - order];
    const double tolerance = kVolumeRelative * (va + vb);
    double results[4] = {0, 0, 0, 0};
    bool done[4] = {false, false, false, false};
    for (int type = 1; type <= 3; ++type) {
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
      KROBody* result = op.GetResult();
      if (!result || kro_fixtures::CountTopology(result).volumes == 0) {
        // Nothing left: an empty result.
        done[type] = true;
        continue;
      }
      KROBodyChecker checker(result);
      if (checker.Run()) {
        c.Fail(what + ": the body checker answers " + checker.GetKey() + " " + checker.GetMessage());
        continue;
      }
      results[type] = Volume(result);
      done[type] = true;
    }
    if (done[2]) WithinBounds(c, "V(A n B) " + name, results[2], bounds, tolerance);
    c.Near("the first operand unchanged " + name, Volume(a), va, tolerance);
    c.Near("the second operand unchanged " + name, Volume(b), vb, tolerance);
    if (c.GetNbFailures() > before) {
      failures[order] = 1;
      continue;
    }
    c.Note(solids[order]->kind + " and " + solids[1 - order]->kind + " " + name + ": V(A) " + Code(va) + ", V(B) " +
           Code(vb) + ", union " + Code(results[1]) + ", intersection " + Code(results[2]) + ", difference " +
           Code(results[3]) + ", intersection certified within [" + Code(bounds.lower) + ", " + Code(bounds.upper) +
           "]");
    c.Near("V(A u B) + V(A n B) = V(A) + V(B) " + name, results[1] + results[2], va + vb, tolerance);
    c.Near("V(A - B) = V(A) - V(A n B) " + name, results[3], va - results[2], tolerance);
    if (wholeFirst) {
      c.Near("V(S n B) = V(B), B a piece of S " + name, results[2], volumes[1], tolerance);
      c.Near("V(S u B) = V(S), B a piece of S " + name, results[1], volumes[0], tolerance);
    }
    failures[order] = c.GetNbFailures() - before;
  }
  SayWhichOrderFails(c, failures);
}

const bool registered[] = {
    Register({"BooleanVolumes", "", Seeds(1, 13), CheckBooleanVolumes}),
    Register({"BooleanMassProperties", "", Seeds(1, 4), CheckBooleanMassProperties}),
    Register({"CavityMassProperties", "", Seeds(1, 8), CheckCavityMassProperties}),
    Register({"CellBooleanVolumes", "", Seeds(1, 3), CheckCellBooleanVolumes}),
    // Faces of one surface overlapping along cuts off its closing lines and
    // axis (the pieces' unit tests in tests/BO0CELLS; seeds 10 and 14 are
    // seamed cylinders whose common parts lie across the seam, seed 16 a
    // torus whose pieces keep their own copies of its surface).
    Register({"CellBooleanPiecesOfACurvedSolid", "", {1, 2, 3, 10, 14, 16},
              [](Case& c) { CheckCellBooleanPieces(c, false); }}),
    Register({"CellBooleanPiecesOfASplineSolid", "", Seeds(1, 3), [](Case& c) { CheckCellBooleanPieces(c, true); }}),
};

}  // namespace
}  // namespace kro_invariants
