// Rows of the dynamic operators and the body move, on the random solids of
// the booleans' rows:
// - the dynamic boolean answers the kernel boolean's volumes (the same
//   identities: V(A u B) + V(A n B) = V(A) + V(B), V(A - B) = V(A) - V(A n B),
//   and V(A n B) within the bounds the operands' closed forms certify) with
//   its result and journal passing the checkers, the operands unchanged;
// - the dynamic split by a random plane through the solid keeps sides whose
//   volumes add up to the solid's, whichever side is kept;
// - a rigid move keeps volume and wet area and carries the centre of
//   gravity and every vertex by the transformation; moving back restores
//   them.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBodyMove.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynSolidCreate.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInvariantSolids.h"
#include "KROInvariants.h"
#include "KROMathTransformation.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROTestEngines.h"
#include "KROTopCheckJournal.h"
#include "KROTopEngineRegistry.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Volumes agree to this fraction of the operands' (the booleans' rows').
constexpr double kVolumeRelative = 1e-5;
// A rigid move is exact up to rounding: points to this fraction of the
// solid's size, volumes and areas to this fraction of themselves.
constexpr double kMoveRelative = 1e-9;

struct Measure {
  double volume = 0, area = 0;
  KROMathPoint centre;
};

// The mass properties at a precision finer than the move's tolerance: the
// creator's calculator asks 0.01 and returns a centre coordinate below it
// as 0, which a move need not keep (a frustum's centre 0.0038 off a plane
// of the axes before the move, not after).
constexpr double kMassPrecision = 1e-10;

Measure Measured(KROBody* body) {
  KRODynMassProperties3DPLX mp(body, kMassPrecision);
  return {mp.GetVolume(), mp.GetWetArea(), mp.GetCenterOfGravity()};
}

double Volume(const KROBody* body) { return KROBodyChecker::ComputeVolume(body); }

// Runs a dynamic operator to its result, checked with the body checker and
// its journal with the journal checker against the inputs. Null (and a
// failure) when it raised, answered nothing or a checker rejects it.
// `inherited` as the journal checker's: 1 when the inputs' cells may live on
// in the result (the booleans), 0 when the result is made anew (the split).
template <class Op>
KROBody* RunChecked(Case& c, const std::string& what, Op* op, KROPLXJournalList* journal,
                    const std::vector<KROBody*>& inputs, int inherited) {
  try {
    op->Run();
  } catch (KROErrorThrow& e) {
    c.Fail(what + " raised " + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return nullptr;
  }
  KROBody* r = op->GetResult();
  if (!r) {
    c.Fail(what + " answered no body");
    return nullptr;
  }
  KROBodyChecker checker(r);
  if (checker.Run()) {
    c.Fail(what + ": the body checker answers " + checker.GetKey() + " " + checker.GetMessage());
    return nullptr;
  }
  KROTopCheckJournal journalChecker(journal, r, inputs[0], inherited);
  for (size_t i = 1; i < inputs.size(); ++i) journalChecker.AddInputBody(inputs[i], inherited);
  try {
    journalChecker.Check();
  } catch (KROErrorThrow& e) {
    c.Fail(what + ": the journal checker raised " + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return nullptr;
  }
  return r;
}

void CheckDynBoolean(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  Random& r = c.Draw();
  const RandomSolid first = DrawSolid(r, KROMathPoint(0, 0, 0));
  const RandomSolid second =
      DrawSolid(r, KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 0.35 * (first.size + 8)));
  c.Describe("// " + first.kind + " and " + second.kind + ", through KRODynCreateBoolean");
  c.Describe("KROBody* A = " + first.code + ";");
  c.Describe("KROBody* B = " + second.code + ";");
  kro_fixtures::FactoryScope f;
  KROBody* a = first.build(f);
  KROBody* b = second.build(f);
  const double va = Volume(a), vb = Volume(b), tolerance = kVolumeRelative * (va + vb);
  static const KRODynBooleanType types[3] = {KROBoolUnion, KROBoolIntersection, KROBoolRemoval};
  static const char* const names[3] = {"union", "intersection", "removal"};
  double v[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    KROPLXJournalList journal;
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(f, types[i], a, b, &journal));
    KROBody* result = RunChecked(c, std::string("the dynamic ") + names[i], op.get(), &journal, {a, b}, 1);
    if (!result) return;
    v[i] = Volume(result);
  }
  c.Note(first.kind + " and " + second.kind + ": union " + Code(v[0]) + ", intersection " + Code(v[1]) +
         ", removal " + Code(v[2]));
  c.Near("V(A u B) + V(A n B) = V(A) + V(B)", v[0] + v[1], va + vb, tolerance);
  c.Near("V(A - B) = V(A) - V(A n B)", v[2], va - v[1], tolerance);
  // The identities hold for a result wrong on both sides alike: the
  // intersection also lies within the bounds the operands' closed forms
  // certify.
  const VolumeBounds bounds = CommonVolumeBounds(first, second);
  if (v[1] < bounds.lower - tolerance || v[1] > bounds.upper + tolerance)
    c.Fail("V(A n B): " + Code(v[1]) + ", outside the bounds [" + Code(bounds.lower) + ", " + Code(bounds.upper) +
           "] the operands' closed forms certify");
  c.Near("the first operand unchanged", Volume(a), va, tolerance);
  c.Near("the second operand unchanged", Volume(b), vb, tolerance);
}

void CheckDynSplit(Case& c) {
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  Random& r = c.Draw();
  const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0));
  // A plane through a point near the centre, in a random direction.
  const KROMathPoint through = KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 0.3 * solid.size);
  const KROMathVector normal = r.Direction();
  c.Describe("// " + solid.kind + " split through KRODynCreateSplit");
  c.Describe("KROBody* A = " + solid.code + ";");
  c.Describe("KROPlane* P = f->CreatePlane(" + Code(through) + ", " + Code(normal) + ");");
  kro_fixtures::FactoryScope f;
  KROBody* body = solid.build(f);
  const double v = Volume(body), tolerance = kVolumeRelative * v;
  KROPlane* plane = f.Get()->CreatePlane(through, normal);
  double sides[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    KROPLXJournalList journal;
    std::unique_ptr<KRODynSplit> op(KRODynCreateSplit(f, body, static_cast<KRODynSplitType>(side), &journal));
    op->SetSplit(plane);
    KROBody* result = RunChecked(c, side ? "the split keeping the back" : "the split", op.get(), &journal, {body}, 0);
    if (!result) return;
    sides[side] = Volume(result);
  }
  c.Note(solid.kind + ": V " + Code(v) + ", sides " + Code(sides[0]) + " and " + Code(sides[1]));
  c.Near("the two sides add up to the solid", sides[0] + sides[1], v, tolerance);
  c.Near("the solid unchanged", Volume(body), v, tolerance);
}

std::vector<KROMathPoint> VertexPoints(KROBody* body) {
  KROListPtrKROCell vertices;
  body->GetAllCells(vertices, 0);
  std::vector<KROMathPoint> points;
  for (int i = 1; i <= vertices.Size(); ++i)
    points.push_back(static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint());
  return points;
}

void CheckBodyMove(Case& c) {
  Random& r = c.Draw();
  const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0));
  const KROMathPoint pivot = KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 20);
  const KROMathVector axis = r.Direction(), shift = r.Direction() * r.Uniform(0, 50);
  const double angle = r.Uniform(-KROPI, KROPI);
  const KROMathTransformation t =
      KROMathTransformation::Translation(shift) * KROMathTransformation::Rotation(pivot, axis, angle);
  c.Describe("// " + solid.kind + " moved by KROBodyMove");
  c.Describe("KROBody* A = " + solid.code + ";");
  c.Describe("KROMathTransformation t = KROMathTransformation::Translation(" + Code(shift) +
             ") * KROMathTransformation::Rotation(" + Code(pivot) + ", " + Code(axis) + ", " + Code(angle) + ");");
  kro_fixtures::FactoryScope f;
  KROBody* body = solid.build(f);
  const Measure before = Measured(body);
  const std::vector<KROMathPoint> points = VertexPoints(body);
  const double reach = kMoveRelative * (solid.size + 70);
  try {
    KROBodyMove(f, body, &t).Run();
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the move raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return;
  }
  const Measure after = Measured(body);
  c.Near("the volume kept", after.volume, before.volume, kMoveRelative * before.volume);
  c.Near("the wet area kept", after.area, before.area, kMoveRelative * before.area);
  c.Near("the centre carried", after.centre.DistanceTo(t * before.centre), 0, reach);
  const std::vector<KROMathPoint> moved = VertexPoints(body);
  if (moved.size() != points.size()) {
    c.Fail("the move changed the vertex count from " + std::to_string(points.size()) + " to " +
           std::to_string(moved.size()));
    return;
  }
  double worst = 0;
  for (size_t i = 0; i < points.size(); ++i) worst = std::max(worst, moved[i].DistanceTo(t * points[i]));
  c.Near("every vertex carried", worst, 0, reach);
  KROBodyChecker checker(body);
  if (checker.Run()) c.Fail("the moved body: the body checker answers " + std::string(checker.GetKey()));
  // And back: where it was.
  const KROMathTransformation back = t.Inverse();
  KROBodyMove(f, body, &back).Run();
  worst = 0;
  const std::vector<KROMathPoint> home = VertexPoints(body);
  for (size_t i = 0; i < points.size(); ++i) worst = std::max(worst, home[i].DistanceTo(points[i]));
  c.Near("moved back, every vertex home", worst, 0, reach);
}

const bool registered[] = {
    Register({"DynBooleanVolumes", "", Seeds(1, 6), CheckDynBoolean}),
    Register({"DynSplitSidesAddUp", "", Seeds(1, 10), CheckDynSplit}),
    Register({"BodyMoveRigid", "", Seeds(1, 12), CheckBodyMove}),
};

}  // namespace
}  // namespace kro_invariants
