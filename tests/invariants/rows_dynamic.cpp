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
//   them;
// - the dynamic fillet and chamfer of an edge of a box turned at random,
//   and the dynamic draft of a seamed cylinder's lateral face about its
//   bottom, answer their closed forms with a new body and a journal that
//   pass the checkers, the box or cylinder unchanged.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBodyMove.h"
#include "ConvexPolyhedron.h"
#include "KRODomain.h"
#include "KRODynDraftDomain.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynFilletRibbon.h"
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
#include "KROSolidFixtures.h"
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

// The result is one domain of one volume bounded by one closed shell of
// `faces` faces; its faces in `cells`. False when it has not one volume.
bool OneClosedShell(Case& c, KROBody* result, int32_t faces, KROListPtrKROCell& cells) {
  c.Near("one domain", result->GetNbDomains(), 1, 0);
  if (result->GetNbDomains() != 1) return false;
  KROListPtrKROCell volumes;
  result->GetDomain(1)->GetAllCells(volumes, 3);
  c.Near("one volume", volumes.Size(), 1, 0);
  if (volumes.Size() != 1) return false;
  c.Near("one shell", volumes[1]->GetNbDomains(), 1, 0);
  c.Near("the shell closed", volumes[1]->GetDomain(1)->IsClosed() ? 1 : 0, 1, 0);
  result->GetDomain(1)->GetAllCells(cells, 2);
  c.Near("faces", cells.Size(), faces, 0);
  return true;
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

// The edge x = a, y = b of the box a x b x h at o along u, v, w, and its
// face x = a (or y = b); null when not found.
KROEdge* FarEdge(const kro_test::Solid& box, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                 double a, double b) {
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off = 0;
    for (KROVertex* x : {v0, v1}) {
      const KROMathVector d = x->GetPoint()->GetMathPoint() - o;
      off += std::fabs(d * u - a) + std::fabs(d * v - b);
    }
    if (off < 1e-6) return e;
  }
  return nullptr;
}

KROFace* FaceOn(const kro_test::Solid& box, const KROMathPoint& o, const KROMathVector& n, double at) {
  for (KROFace* face : box.faces) {
    KROListPtrKROCell vertices;
    face->GetDomain(1)->GetAllCells(vertices, 0);
    double off = 0;
    for (int32_t i = 1; i <= vertices.Size(); ++i)
      off += std::fabs((static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint() - o) * n - at);
    if (off < 1e-6) return face;
  }
  return nullptr;
}

// A dynamic fillet or chamfer's volumes agree to this fraction (the blend
// surface of a straight edge between planes is a cylinder).
constexpr double kBlendRelative = 1e-9;
// Plane faces' areas, to this fraction of the largest face's.
constexpr double kFaceAreaRelative = 1e-7;

// The edge x = a, y = b of a box turned at random filleted by r through
// KRODynCreateFillet: V = a b h - h r^2 (1 - pi / 4); the box unchanged.
void CheckDynFilletOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.5, 0.45 * std::min(a, b));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// the edge x = a, y = b filleted through KRODynCreateFillet");
  c.Describe("kro_test::Solid box = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(o + a * u) + ", " +
             Code(o + b * v) + ", " + Code(o + h * w) + ");  // r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w);
  KROEdge* edge = FarEdge(box, o, u, v, a, b);
  if (!edge) {
    c.Fail("the edge x = a, y = b");
    return;
  }
  const double before = Measured(box.body).volume;
  KRODynFilletRadius radius(r, edge, nullptr, nullptr);
  KROListPtrKRODynFilletRadius radii;
  radii.Append(&radius);
  KROListPtrKROEdge edges;
  edges.Append(edge);
  KRODynEdgeFilletRibbon record(edges, radii, KROBody::KROPropagationTangent, KROListPtrKROEdge(), KRODynRolling);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, box.body, &journal));
  op->Append(&record);
  KROBody* result = RunChecked(c, "the dynamic fillet", op.get(), &journal, {box.body}, 0);
  if (!result) return;
  const double volume = a * b * h - h * r * r * (1 - KROPI / 4);
  c.Note("r " + Code(r) + ": V " + Code(Measured(result).volume) + " against " + Code(volume));
  c.Near("V = a b h - h r^2 (1 - pi / 4)", Measured(result).volume, volume, kBlendRelative * volume);
  c.Near("the box unchanged", Measured(box.body).volume, before, kBlendRelative * before);
}

// The three edges at the corner (a, b, h) filleted with one radius through
// KRODynCreateFillet (a record each, from a random one): the
// ball corner, V = a b h - r^2 (1 - pi / 4)(a + b + h - 3 r) - r^3 (1 -
// pi / 6), a new body and its journal passing the checkers, the box
// unchanged.
void CheckDynBallCornerOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double r = rnd.Uniform(0.5, 0.45 * std::min(a, std::min(b, h)));
  const int order = static_cast<int>(rnd.Uniform(0, 3));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// the three edges at (a, b, h) filleted through KRODynCreateFillet, from edge " + std::to_string(order));
  c.Describe("kro_test::Solid box = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(o + a * u) + ", " +
             Code(o + b * v) + ", " + Code(o + h * w) + ");  // r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w);
  std::vector<KROEdge*> corner = {FarEdge(box, o, u, v, a, b), FarEdge(box, o, v, w, b, h),
                                  FarEdge(box, o, u, w, a, h)};
  for (KROEdge* edge : corner)
    if (!edge) {
      c.Fail("the edges at (a, b, h)");
      return;
    }
  std::rotate(corner.begin(), corner.begin() + order, corner.end());
  const double before = Measured(box.body).volume;
  // One record per edge (a record is one chain).
  std::vector<std::unique_ptr<KRODynFilletRadius>> owned;
  std::vector<std::unique_ptr<KRODynEdgeFilletRibbon>> records;
  KROPLXJournalList journal;
  std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, box.body, &journal));
  for (KROEdge* edge : corner) {
    owned.push_back(std::make_unique<KRODynFilletRadius>(r, edge, nullptr, nullptr));
    KROListPtrKRODynFilletRadius radii;
    radii.Append(owned.back().get());
    KROListPtrKROEdge edges;
    edges.Append(edge);
    records.push_back(std::make_unique<KRODynEdgeFilletRibbon>(edges, radii, KROBody::KROPropagationTangent,
                                                               KROListPtrKROEdge(), KRODynRolling));
    op->Append(records.back().get());
  }
  KROBody* result = RunChecked(c, "the dynamic fillet", op.get(), &journal, {box.body}, 0);
  if (!result) return;
  const double volume = a * b * h - r * r * (1 - KROPI / 4) * (a + b + h - 3 * r) - r * r * r * (1 - KROPI / 6);
  c.Note("r " + Code(r) + ": V " + Code(Measured(result).volume) + " against " + Code(volume));
  c.Near("V = a b h - r^2 (1 - pi / 4)(a + b + h - 3 r) - r^3 (1 - pi / 6)", Measured(result).volume, volume,
         kBlendRelative * volume);
  c.Near("the box unchanged", Measured(box.body).volume, before, kBlendRelative * before);
}

// The same edge chamfered through KRODynCreateChamfer: two distances, or a
// distance and an angle (degrees), the first measured on a reference face
// drawn at random: V = a b h - h d1 d2 / 2.
void CheckDynChamferOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const bool onX = rnd.Coin();
  const double reference = onX ? b : a, other = onX ? a : b;
  const double d1 = rnd.Uniform(0.5, 0.45 * reference);
  const bool angle = rnd.Coin();
  double second = 0, d2 = 0;
  if (angle) {
    second = rnd.Uniform(10, std::min(80.0, std::atan(0.45 * other / d1) * 180 / KROPI));
    d2 = d1 * std::tan(second * KROPI / 180);
  } else {
    second = d2 = rnd.Uniform(0.5, 0.45 * other);
  }
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// the edge x = a, y = b chamfered through KRODynCreateChamfer, " + Code(d1) +
             (angle ? " and the angle " : " and ") + Code(second) + " from the face " + (onX ? "x = a" : "y = b"));
  c.Describe("kro_test::Solid box = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(o + a * u) + ", " +
             Code(o + b * v) + ", " + Code(o + h * w) + ");");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w);
  KROEdge* edge = FarEdge(box, o, u, v, a, b);
  KROFace* face = onX ? FaceOn(box, o, u, a) : FaceOn(box, o, v, b);
  if (!edge || !face) {
    c.Fail("the edge x = a, y = b and the reference face");
    return;
  }
  const double before = Measured(box.body).volume;
  KROListPtrKROEdge edges;
  edges.Append(edge);
  KROListPtrKROFace faces;
  faces.Append(face);
  KRODynChamferRibbon record(edges, faces, angle ? KRODynd1a1 : KRODynd1d2, d1, second,
                             KROBody::KROPropagationTangent);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynChamfer> op(KRODynCreateChamfer(f, box.body, &journal));
  op->Append(&record);
  KROBody* result = RunChecked(c, "the dynamic chamfer", op.get(), &journal, {box.body}, 0);
  if (!result) return;
  const double volume = a * b * h - h * d1 * d2 / 2;
  c.Note("d1 " + Code(d1) + ", d2 " + Code(d2) + ": V " + Code(Measured(result).volume));
  c.Near("V = a b h - h d1 d2 / 2", Measured(result).volume, volume, kBlendRelative * volume);
  c.Near("the box unchanged", Measured(box.body).volume, before, kBlendRelative * before);
}

// Two or three edges at the corner (a, b, h) of a box turned at random
// chamfered through KRODynCreateChamfer, a record per edge, the same
// distance d on both faces, in a random order: x = a, y = b (length h),
// x = a, z = h (length b) and, for three, y = b, z = h (length a). With u,
// v, w the distances from the three faces at the corner, the prisms cut
// off the edges, d^2 / 2 over each length, overlap pairwise in
// { u + v < d, u + w < d }, of volume d^3 / 3, and all three in d^3 / 4 (six
// times the part u >= v >= w, bounded by u + v < d alone):
// V = a b h - d^2 / 2 (h + b) + d^3 / 3 for two (one mitre), and
// V = a b h - d^2 / 2 (a + b + h) + 3 d^3 / 4 for three (three mitres
// ending where the three planes meet); a new body and its journal passing
// the checkers, the box unchanged.
void CheckDynChamfersAtACorner(Case& c, int count) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double d = rnd.Uniform(0.5, 0.45 * std::min(a, std::min(b, h)));
  const int order = static_cast<int>(rnd.Uniform(0, 6));  // one of the orders of the records
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// " + std::to_string(count) + " edges at (a, b, h) chamfered by " + Code(d) +
             " through KRODynCreateChamfer, a record each, order " + std::to_string(order));
  c.Describe("kro_test::Solid box = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(o + a * u) + ", " +
             Code(o + b * v) + ", " + Code(o + h * w) + ");");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w);
  std::vector<std::pair<KROEdge*, KROFace*>> corner = {{FarEdge(box, o, u, v, a, b), FaceOn(box, o, u, a)},
                                                       {FarEdge(box, o, u, w, a, h), FaceOn(box, o, u, a)},
                                                       {FarEdge(box, o, v, w, b, h), FaceOn(box, o, v, b)}};
  corner.resize(static_cast<size_t>(count));
  for (const auto& edge : corner)
    if (!edge.first || !edge.second) {
      c.Fail("the edges at (a, b, h) and their reference faces");
      return;
    }
  std::rotate(corner.begin(), corner.begin() + order % count, corner.end());
  if (order >= 3) std::swap(corner[0], corner[1]);
  const double before = Measured(box.body).volume;
  std::vector<std::unique_ptr<KRODynChamferRibbon>> records;
  KROPLXJournalList journal;
  std::unique_ptr<KRODynChamfer> op(KRODynCreateChamfer(f, box.body, &journal));
  for (const auto& edge : corner) {
    KROListPtrKROEdge edges;
    edges.Append(edge.first);
    KROListPtrKROFace faces;
    faces.Append(edge.second);
    records.push_back(std::make_unique<KRODynChamferRibbon>(edges, faces, KRODynd1d2, d, d,
                                                            KROBody::KROPropagationTangent));
    op->Append(records.back().get());
  }
  KROBody* result = RunChecked(c, "the dynamic chamfer", op.get(), &journal, {box.body}, 0);
  if (!result) return;
  const double volume = count == 2 ? a * b * h - d * d / 2 * (h + b) + d * d * d / 3
                                   : a * b * h - d * d / 2 * (a + b + h) + 0.75 * d * d * d;
  c.Note("d " + Code(d) + ": V " + Code(Measured(result).volume) + " against " + Code(volume));
  c.Near(count == 2 ? "V = a b h - d^2 / 2 (h + b) + d^3 / 3" : "V = a b h - d^2 / 2 (a + b + h) + 3 d^3 / 4",
         Measured(result).volume, volume, kBlendRelative * volume);
  c.Near("the box unchanged", Measured(box.body).volume, before, kBlendRelative * before);
}

// The three edges at the corner (a, b, h) of a box turned at random
// chamfered through KRODynCreateChamfer, a record per edge in a random
// order, each with one distance on both faces: d0 on x = a, y = b, d1 on
// x = a, z = h, d2 on y = b, z = h, two of them p and q drawn at random
// and the third p + q, in a random place. With u, v, w the distances from
// the three faces at the corner they keep u + v >= d0, u + w >= d1 and
// v + w >= d2, and the three planes meet on a face of the box, where two
// relimitation tracks cross. Two prisms overlap over I(s, t) = s t m -
// (s + t) m^2 / 2 + m^3 / 3, m = min(s, t), and the overlap of the two
// smaller lies inside the third prism: V = a b h - (d0^2 h + d1^2 b +
// d2^2 a) / 2 + I(d0, d1) + I(d0, d2) + I(d1, d2) - I(p, q); a new body
// and its journal passing the checkers, the box unchanged.
void CheckDynChamfersMeetingOnAFace(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double most = 0.45 * std::min(a, std::min(b, h));
  const double p = rnd.Uniform(0.2, most / 2), q = rnd.Uniform(0.2, most / 2);
  const int sum = static_cast<int>(rnd.Uniform(0, 3));    // which edge takes p + q
  const int order = static_cast<int>(rnd.Uniform(0, 6));  // one of the orders of the records
  double d[3] = {p, q, p + q};
  std::swap(d[2], d[sum]);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// 3 edges at (a, b, h) chamfered by " + Code(d[0]) + ", " + Code(d[1]) + ", " + Code(d[2]) +
             " through KRODynCreateChamfer, a record each, order " + std::to_string(order));
  c.Describe("kro_test::Solid box = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(o + a * u) + ", " +
             Code(o + b * v) + ", " + Code(o + h * w) + ");");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w);
  struct Edge {
    KROEdge* edge;
    KROFace* face;
    double d;
  };
  std::vector<Edge> corner = {{FarEdge(box, o, u, v, a, b), FaceOn(box, o, u, a), d[0]},
                              {FarEdge(box, o, u, w, a, h), FaceOn(box, o, u, a), d[1]},
                              {FarEdge(box, o, v, w, b, h), FaceOn(box, o, v, b), d[2]}};
  for (const Edge& edge : corner)
    if (!edge.edge || !edge.face) {
      c.Fail("the edges at (a, b, h) and their reference faces");
      return;
    }
  std::rotate(corner.begin(), corner.begin() + order % 3, corner.end());
  if (order >= 3) std::swap(corner[0], corner[1]);
  const double before = Measured(box.body).volume;
  std::vector<std::unique_ptr<KRODynChamferRibbon>> records;
  KROPLXJournalList journal;
  std::unique_ptr<KRODynChamfer> op(KRODynCreateChamfer(f, box.body, &journal));
  for (const Edge& edge : corner) {
    KROListPtrKROEdge edges;
    edges.Append(edge.edge);
    KROListPtrKROFace faces;
    faces.Append(edge.face);
    records.push_back(std::make_unique<KRODynChamferRibbon>(edges, faces, KRODynd1d2, edge.d, edge.d,
                                                            KROBody::KROPropagationTangent));
    op->Append(records.back().get());
  }
  KROBody* result = RunChecked(c, "the dynamic chamfer", op.get(), &journal, {box.body}, 0);
  if (!result) return;
  auto overlap = [](double s, double t) {
    const double m = std::min(s, t);
    return s * t * m - (s + t) * m * m / 2 + m * m * m / 3;
  };
  const double volume = a * b * h - (d[0] * d[0] * h + d[1] * d[1] * b + d[2] * d[2] * a) / 2 + overlap(d[0], d[1]) +
                        overlap(d[0], d[2]) + overlap(d[1], d[2]) - overlap(p, q);
  c.Note("V " + Code(Measured(result).volume) + " against " + Code(volume));
  c.Near("V = a b h - (d0^2 h + d1^2 b + d2^2 a) / 2 + I(d0, d1) + I(d0, d2) + I(d1, d2) - I(p, q)",
         Measured(result).volume, volume, kBlendRelative * volume);
  c.Near("the box unchanged", Measured(box.body).volume, before, kBlendRelative * before);
}

// The three edges at the corner (a, b, h) of a box turned at random
// chamfered through KRODynCreateChamfer, a record per edge in a random
// order, of unequal distances: one distance each, or two each, the first
// on a reference face drawn at random; every distance drawn in [s, 1.8 s],
// so that the planes meet inside the box. A chamfer of distances e1 on the
// face n1 . p = c1 and e2 on the face n2 . p = c2 (outward normals) keeps
// (c1 - n1 . p) / e2 + (c2 - n2 . p) / e1 >= 1: the solid left is the box
// cut by three planes, convex, and its volume and its nine faces' areas
// come from its vertices. One closed shell of nine faces, a new body and
// its journal passing the checkers, the box unchanged.
void CheckDynUnequalChamfersAtACorner(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double s = rnd.Uniform(0.3, 0.25 * std::min(a, std::min(b, h)));
  const bool two = rnd.Coin();
  const int order = static_cast<int>(rnd.Uniform(0, 6));  // one of the orders of the records
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector axis[3] = {frame.GetFirstDirection(), frame.GetSecondDirection(), frame.GetThirdDirection()};
  const double far[3] = {a, b, h};
  struct Chamfer {
    int faces[2];     // the local axes of its faces' outward normals
    int reference;    // 0 or 1: which of them takes `first`
    double first, second;  // on the reference face, on the other
  };
  std::vector<Chamfer> corner = {{{0, 1}, 0, 0, 0}, {{0, 2}, 0, 0, 0}, {{1, 2}, 0, 0, 0}};
  for (Chamfer& chamfer : corner) {
    chamfer.first = rnd.Uniform(s, 1.8 * s);
    chamfer.second = two ? rnd.Uniform(s, 1.8 * s) : chamfer.first;
    chamfer.reference = rnd.Coin() ? 1 : 0;
  }
  std::rotate(corner.begin(), corner.begin() + order % 3, corner.end());
  if (order >= 3) std::swap(corner[0], corner[1]);
  std::string drawn;
  for (const Chamfer& chamfer : corner) {
    const char reference = "xyz"[chamfer.faces[chamfer.reference]], other = "xyz"[chamfer.faces[1 - chamfer.reference]];
    drawn += std::string(" (") + reference + other + ": " + Code(chamfer.first) + " on " + reference + ", " +
             Code(chamfer.second) + " on " + other + ")";
  }
  c.Describe("// the 3 edges at (a, b, h) chamfered through KRODynCreateChamfer, a record each in the order" + drawn +
             " (the edge between the faces x = a, y = b, z = h named, distances on them)");
  c.Describe("kro_test::Solid box = kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(o + a * axis[0]) + ", " +
             Code(o + b * axis[1]) + ", " + Code(o + h * axis[2]) + ");");
  // The solid in the box's frame: the box, then the three chamfers.
  const KROMathVector unit[3] = {KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)};
  std::vector<fillet_test::HalfSpace> planes;
  for (int k = 0; k < 3; ++k) {
    planes.push_back({-unit[k], 0});
    planes.push_back({unit[k], far[k]});
  }
  for (const Chamfer& chamfer : corner) {
    const int i = chamfer.faces[0], j = chamfer.faces[1];
    const double e1 = chamfer.reference == 0 ? chamfer.first : chamfer.second;  // on the face i
    const double e2 = chamfer.reference == 0 ? chamfer.second : chamfer.first;  // on the face j
    planes.push_back({unit[i] / e2 + unit[j] / e1, far[i] / e2 + far[j] / e1 - 1});
  }
  std::vector<double> expected;
  const double volume = fillet_test::ConvexVolume(planes, &expected);
  expected.erase(std::remove(expected.begin(), expected.end(), 0.0), expected.end());
  std::sort(expected.begin(), expected.end());
  if (expected.size() != 9) {
    c.Fail("the convex solid has " + std::to_string(expected.size()) + " faces");
    return;
  }
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * axis[0], o + b * axis[1], o + h * axis[2]);
  const double before = Measured(box.body).volume;
  std::vector<std::unique_ptr<KRODynChamferRibbon>> records;
  KROPLXJournalList journal;
  std::unique_ptr<KRODynChamfer> op(KRODynCreateChamfer(f, box.body, &journal));
  for (const Chamfer& chamfer : corner) {
    const int i = chamfer.faces[0], j = chamfer.faces[1], r = chamfer.faces[chamfer.reference];
    KROEdge* edge = FarEdge(box, o, axis[i], axis[j], far[i], far[j]);
    KROFace* face = FaceOn(box, o, axis[r], far[r]);
    if (!edge || !face) {
      c.Fail("the edges at (a, b, h) and their reference faces");
      return;
    }
    KROListPtrKROEdge edges;
    edges.Append(edge);
    KROListPtrKROFace faces;
    faces.Append(face);
    records.push_back(std::make_unique<KRODynChamferRibbon>(edges, faces, KRODynd1d2, chamfer.first, chamfer.second,
                                                            KROBody::KROPropagationTangent));
    op->Append(records.back().get());
  }
  KROBody* result = RunChecked(c, "the dynamic chamfer", op.get(), &journal, {box.body}, 0);
  if (!result) return;
  KROListPtrKROCell cells;
  if (!OneClosedShell(c, result, 9, cells)) return;
  c.Note("V " + Code(Measured(result).volume) + " against " + Code(volume));
  c.Near("V of the convex solid from its vertices", Measured(result).volume, volume, kBlendRelative * volume);
  c.Near("the box unchanged", Measured(box.body).volume, before, kBlendRelative * before);
  if (cells.Size() != 9) return;
  std::vector<double> areas;
  for (int32_t k = 1; k <= cells.Size(); ++k) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(cells[k])));
    areas.push_back(mp->GetArea());
  }
  std::sort(areas.begin(), areas.end());
  for (size_t k = 0; k < 9; ++k)
    c.Near("face area " + std::to_string(k) + ", smallest first", areas[k], expected[k], kFaceAreaRelative * expected[8]);
}

// The box [0, a] x [0, b] x [0, h] (far) along the axes from o less its
// octant beyond (a1, b1, h1) (inner): 14 vertices, 9 faces, each loop
// counter-clockwise seen from outside; the vertex at `inner` joins three
// concave edges.
kro_test::Solid BuildConcaveCorner(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector (&axis)[3],
                                   const double (&inner)[3], const double (&far)[3]) {
  // Each vertex by its coordinates: 0, the inner one (1) or the far one (2).
  const int corners[14][3] = {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}, {2, 2, 0},
                              {2, 2, 1}, {2, 1, 1}, {2, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 1, 2}, {1, 1, 1}};
  std::vector<KROMathPoint> points;
  for (const auto& q : corners) {
    KROMathPoint p = o;
    for (int k = 0; k < 3; ++k) p = p + (q[k] == 0 ? 0.0 : q[k] == 1 ? inner[k] : far[k]) * axis[k];
    points.push_back(p);
  }
  const std::vector<std::vector<int>> loops = {{3, 2, 1, 0},       {0, 4, 5, 3},         {1, 6, 4, 0},
                                               {4, 6, 7, 8, 9, 5}, {2, 11, 10, 7, 6, 1}, {3, 5, 9, 12, 11, 2},
                                               {13, 10, 11, 12},   {12, 9, 8, 13},       {13, 8, 7, 10}};
  return kro_test::BuildPolyhedron(f, points, loops);
}

// The box [0, a] x [0, b] x [0, h] less its octant beyond (a1, b1, h1), turned
// at random: the three edges at that concave corner chamfered through
// KRODynCreateChamfer, a record per edge in a random order, of one distance
// each or two (the first on a reference face drawn at random), every
// distance drawn in [s, 1.8 s]. The matter the chamfers add fills the
// octant's box [0, a - a1] x [0, b - b1] x [0, h - h1] (offsets from the
// corner) but for the convex polyhedron the chamfer planes leave: with
// offsets p_i, p_j on the edge's faces i and j and distances e_i on face i,
// e_j on face j, the polyhedron keeps p_i / e_j + p_j / e_i >= 1, and
// V = a b h less its volume from its vertices. One closed shell of twelve
// faces, a new body and its journal passing the checkers, the solid
// unchanged.
void CheckDynChamfersAtAConcaveCorner(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double far[3] = {rnd.Uniform(10, 30), rnd.Uniform(10, 30), rnd.Uniform(10, 30)};
  const double inner[3] = {far[0] * rnd.Uniform(0.3, 0.7), far[1] * rnd.Uniform(0.3, 0.7), far[2] * rnd.Uniform(0.3, 0.7)};
  double room = far[0];
  for (int k = 0; k < 3; ++k) room = std::min(room, std::min(inner[k], far[k] - inner[k]));
  const double s = rnd.Uniform(0.2, 0.25 * room);
  const bool two = rnd.Coin();
  const int order = static_cast<int>(rnd.Uniform(0, 6));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector axis[3] = {frame.GetFirstDirection(), frame.GetSecondDirection(), frame.GetThirdDirection()};
  struct Chamfer {
    int faces[2];  // the local axes of its faces' normals
    int reference;
    double first, second;  // on the reference face, on the other
  };
  std::vector<Chamfer> corner = {{{1, 2}, 0, 0, 0}, {{0, 2}, 0, 0, 0}, {{0, 1}, 0, 0, 0}};
  for (Chamfer& chamfer : corner) {
    chamfer.first = rnd.Uniform(s, 1.8 * s);
    chamfer.second = two ? rnd.Uniform(s, 1.8 * s) : chamfer.first;
    chamfer.reference = rnd.Coin() ? 1 : 0;
  }
  std::rotate(corner.begin(), corner.begin() + order % 3, corner.end());
  if (order >= 3) std::swap(corner[0], corner[1]);
  std::string drawn;
  for (const Chamfer& chamfer : corner) {
    const char reference = "xyz"[chamfer.faces[chamfer.reference]], other = "xyz"[chamfer.faces[1 - chamfer.reference]];
    drawn += std::string(" (") + reference + other + ": " + Code(chamfer.first) + " on " + reference + ", " +
             Code(chamfer.second) + " on " + other + ")";
  }
  c.Describe("// the 3 edges at the concave corner (a1, b1, h1) chamfered through KRODynCreateChamfer, a record each "
             "in the order" + drawn + " (the edge between the faces x = a1, y = b1, z = h1 named, distances on them)");
  c.Describe("// [0, a] x [0, b] x [0, h] less [a1, a] x [b1, b] x [h1, h] at " + Code(o) + " along " + Code(axis[0]) +
             ", " + Code(axis[1]) + ", " + Code(axis[2]) + ": a, b, h " + Code(far[0]) + ", " + Code(far[1]) + ", " +
             Code(far[2]) + ", a1, b1, h1 " + Code(inner[0]) + ", " + Code(inner[1]) + ", " + Code(inner[2]));
  const KROMathVector unit[3] = {KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)};
  std::vector<fillet_test::HalfSpace> planes;
  for (int k = 0; k < 3; ++k) {
    planes.push_back({-unit[k], 0});
    planes.push_back({unit[k], far[k] - inner[k]});
  }
  for (const Chamfer& chamfer : corner) {
    const int i = chamfer.faces[0], j = chamfer.faces[1];
    const double onI = chamfer.reference == 0 ? chamfer.first : chamfer.second;
    const double onJ = chamfer.reference == 0 ? chamfer.second : chamfer.first;
    planes.push_back({-(unit[i] / onJ + unit[j] / onI), -1});
  }
  const double volume = far[0] * far[1] * far[2] - fillet_test::ConvexVolume(planes);
  kro_fixtures::FactoryScope f;
  const kro_test::Solid solid = BuildConcaveCorner(f, o, axis, inner, far);
  const double before = Measured(solid.body).volume;
  std::vector<std::unique_ptr<KRODynChamferRibbon>> records;
  KROPLXJournalList journal;
  std::unique_ptr<KRODynChamfer> op(KRODynCreateChamfer(f, solid.body, &journal));
  for (const Chamfer& chamfer : corner) {
    const int i = chamfer.faces[0], j = chamfer.faces[1], r = chamfer.faces[chamfer.reference];
    KROEdge* edge = FarEdge(solid, o, axis[i], axis[j], inner[i], inner[j]);
    KROFace* face = FaceOn(solid, o, axis[r], inner[r]);
    if (!edge || !face) {
      c.Fail("the edges at the concave corner and their reference faces");
      return;
    }
    KROListPtrKROEdge edges;
    edges.Append(edge);
    KROListPtrKROFace faces;
    faces.Append(face);
    records.push_back(std::make_unique<KRODynChamferRibbon>(edges, faces, KRODynd1d2, chamfer.first, chamfer.second,
                                                            KROBody::KROPropagationTangent));
    op->Append(records.back().get());
  }
  KROBody* result = RunChecked(c, "the dynamic chamfer", op.get(), &journal, {solid.body}, 0);
  if (!result) return;
  KROListPtrKROCell cells;
  if (!OneClosedShell(c, result, 12, cells)) return;
  c.Note("V " + Code(Measured(result).volume) + " against " + Code(volume));
  c.Near("V = a b h less the polyhedron the chamfer planes leave in the octant", Measured(result).volume, volume,
         kBlendRelative * volume);
  c.Near("the solid unchanged", Measured(solid.body).volume, before, kBlendRelative * before);
}

// The same concave corner (random proportions, turned at random): one, two
// or three of its edges filleted by r through KRODynCreateFillet, a record
// per edge in a random order. The added matter mirrors the convex corner:
// each edge adds (1 - pi / 4) r^2 over its length L = far - inner, two
// meeting in a mitre give back r^3 (5/3 - pi/2) (the overlap of their
// added sections), three close round the ball's octant:
// (1 - pi / 4) r^2 (L1 + L2 + L3 - 3 r) + r^3 (1 - pi / 6). A new body and
// its journal passing the checkers, the solid unchanged.
void CheckDynFilletsAtAConcaveCorner(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double far[3] = {rnd.Uniform(10, 30), rnd.Uniform(10, 30), rnd.Uniform(10, 30)};
  const double inner[3] = {far[0] * rnd.Uniform(0.3, 0.7), far[1] * rnd.Uniform(0.3, 0.7), far[2] * rnd.Uniform(0.3, 0.7)};
  double room = far[0];
  for (int k = 0; k < 3; ++k) room = std::min(room, std::min(inner[k], far[k] - inner[k]));
  const double r = rnd.Uniform(0.3, 0.4 * room);
  const int count = 1 + static_cast<int>(rnd.Uniform(0, 3));
  const int order = static_cast<int>(rnd.Uniform(0, 6));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector axis[3] = {frame.GetFirstDirection(), frame.GetSecondDirection(), frame.GetThirdDirection()};
  // Edge k runs along the axis k, between the faces of the two others.
  std::vector<int> edges = {0, 1, 2};
  std::rotate(edges.begin(), edges.begin() + order % 3, edges.end());
  if (order >= 3) std::swap(edges[0], edges[1]);
  edges.resize(static_cast<size_t>(count));
  std::string drawn;
  for (int k : edges) drawn += std::string(" ") + "xyz"[k];
  c.Describe("// edges at the concave corner (a1, b1, h1) along" + drawn + " filleted by " + Code(r) +
             " through KRODynCreateFillet, a record each");
  c.Describe("// [0, a] x [0, b] x [0, h] less [a1, a] x [b1, b] x [h1, h] at " + Code(o) + " along " + Code(axis[0]) +
             ", " + Code(axis[1]) + ", " + Code(axis[2]) + ": a, b, h " + Code(far[0]) + ", " + Code(far[1]) + ", " +
             Code(far[2]) + ", a1, b1, h1 " + Code(inner[0]) + ", " + Code(inner[1]) + ", " + Code(inner[2]));
  const double q = 1 - KROPI / 4;
  double lengths = 0;
  for (int k : edges) lengths += far[k] - inner[k];
  double volume = far[0] * far[1] * far[2] - (far[0] - inner[0]) * (far[1] - inner[1]) * (far[2] - inner[2]);
  if (count == 1) volume += q * r * r * lengths;
  if (count == 2) volume += q * r * r * lengths - r * r * r * (5.0 / 3 - KROPI / 2);
  if (count == 3) volume += q * r * r * (lengths - 3 * r) + r * r * r * (1 - KROPI / 6);
  kro_fixtures::FactoryScope f;
  const kro_test::Solid solid = BuildConcaveCorner(f, o, axis, inner, far);
  const double before = Measured(solid.body).volume;
  std::vector<std::unique_ptr<KRODynFilletRadius>> owned;
  std::vector<std::unique_ptr<KRODynEdgeFilletRibbon>> records;
  KROPLXJournalList journal;
  std::unique_ptr<KRODynFillet> op(KRODynCreateFillet(f, solid.body, &journal));
  for (int k : edges) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    KROEdge* edge = FarEdge(solid, o, axis[i], axis[j], inner[i], inner[j]);
    if (!edge) {
      c.Fail("the edges at the concave corner");
      return;
    }
    owned.push_back(std::make_unique<KRODynFilletRadius>(r, edge, nullptr, nullptr));
    KROListPtrKRODynFilletRadius radii;
    radii.Append(owned.back().get());
    KROListPtrKROEdge list;
    list.Append(edge);
    records.push_back(std::make_unique<KRODynEdgeFilletRibbon>(list, radii, KROBody::KROPropagationTangent,
                                                               KROListPtrKROEdge(), KRODynRolling));
    op->Append(records.back().get());
  }
  KROBody* result = RunChecked(c, "the dynamic fillet", op.get(), &journal, {solid.body}, 0);
  if (!result) return;
  c.Note(std::to_string(count) + " edges, r " + Code(r) + ": V " + Code(Measured(result).volume) + " against " +
         Code(volume));
  c.Near("V of the mirrored closed form", Measured(result).volume, volume, kBlendRelative * volume);
  c.Near("the solid unchanged", Measured(solid.body).volume, before, kBlendRelative * before);
}

void CheckDynTwoChamfersAtACorner(Case& c) { CheckDynChamfersAtACorner(c, 2); }
void CheckDynThreeChamfersAtACorner(Case& c) { CheckDynChamfersAtACorner(c, 3); }

// A seamed cylinder of radius R and height h turned at random, its lateral
// face drafted by an angle (either sign, the top never collapsing) about
// its bottom disc along its axis through KRODynCreateDraft: the frustum of
// top radius r = R - h tan(angle), V = pi h / 3 (R^2 + R r + r^2).
void CheckDynDraftOfACylinder(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(2, 10), h = rnd.Uniform(2, 15);
  const double most = std::min(8.0, std::atan(0.6 * R / h) * 180 / KROPI);
  const double angle = rnd.Uniform(1, most) * (rnd.Coin() ? 1 : -1);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe("// the lateral face drafted by " + Code(angle) + " degrees about the bottom through KRODynCreateDraft");
  c.Describe("kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, " + Code(o) + ", " + Code(o + h * w) +
             ", " + Code(R) + ");");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, o + h * w, R);
  const double before = Measured(cylinder.body).volume;
  KROListPtrKROFace lateral;
  lateral.Append(cylinder.faces[2]);
  KRODynDraftAngle record(lateral, angle);
  KROListPtrKRODynDraftAngle angles;
  angles.Append(&record);
  KRODynDraftRibbon ribbon(angles);
  KROListPtrKRODynDraftRibbon ribbons;
  ribbons.Append(&ribbon);
  KRODynDraftDomain domain(KROMathDirection(w), ribbons, KRODynDraftDomainNeutral, cylinder.faces[1]);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynDraft> op(KRODynCreateDraft(f, cylinder.body, KRODynDraftDefault, &journal));
  op->Add(&domain);
  KROBody* result = RunChecked(c, "the dynamic draft", op.get(), &journal, {cylinder.body}, 0);
  if (!result) return;
  const double r = R - h * std::tan(angle * KROPI / 180);
  const double volume = KROPI * h / 3 * (R * R + R * r + r * r);
  c.Note("R " + Code(R) + ", h " + Code(h) + ", angle " + Code(angle) + ": V " + Code(Measured(result).volume));
  c.Near("V = pi h / 3 (R^2 + R r + r^2)", Measured(result).volume, volume, 1e-7 * volume);
  c.Near("the cylinder unchanged", Measured(cylinder.body).volume, before, 1e-9 * before);
}

const bool registered[] = {
    Register({"DynBooleanVolumes", "", Seeds(1, 6), CheckDynBoolean}),
    Register({"DynSplitSidesAddUp", "", Seeds(1, 10), CheckDynSplit}),
    Register({"BodyMoveRigid", "", Seeds(1, 12), CheckBodyMove}),
    Register({"DynFilletOfABox", "", Seeds(1, 8), CheckDynFilletOfABox}),
    Register({"DynBallCornerOfABox", "", Seeds(1, 8), CheckDynBallCornerOfABox}),
    Register({"DynChamferOfABox", "", Seeds(1, 8), CheckDynChamferOfABox}),
    Register({"DynTwoChamfersAtACorner", "", Seeds(1, 8), CheckDynTwoChamfersAtACorner}),
    Register({"DynThreeChamfersAtACorner", "", Seeds(1, 8), CheckDynThreeChamfersAtACorner}),
    Register({"DynChamfersMeetingOnAFace", "", Seeds(1, 8), CheckDynChamfersMeetingOnAFace}),
    Register({"DynUnequalChamfersAtACorner", "", Seeds(1, 12), CheckDynUnequalChamfersAtACorner}),
    Register({"DynChamfersAtAConcaveCorner", "", Seeds(1, 8), CheckDynChamfersAtAConcaveCorner}),
    Register({"DynFilletsAtAConcaveCorner", "", Seeds(1, 8), CheckDynFilletsAtAConcaveCorner}),
    Register({"DynDraftOfACylinder", "", Seeds(1, 6), CheckDynDraftOfACylinder}),
};

}  // namespace
}  // namespace kro_invariants
