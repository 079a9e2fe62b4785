// Row of the migration between the model generations: a random solid
// translated into a new older model and migrated back is a valid body with
// the same faces, edges and vertices and, within A t (A its area, t the
// older curve tolerance the fitting keeps), the same volume; the older
// model saves, reads back and saves to the same bytes; once the migration
// ends, the factory holds nothing the body does not use. A helix of more
// than a turn given by itself comes back as wires along it.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROMathConstants.h"
#include "KROTorus.h"
#include "KROSurParam.h"
#include "KROSurLimits.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPLine.h"
#include "KROEdgeCurve.h"
#include "KROEdge.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROHybridFixtures.h"
#include "KROLegacySolidBuild.h"
#include "KROLoop.h"
#include "KROShell.h"
#include "KROVertex.h"
#include "KROCrvLimits.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariantSolids.h"
#include "KROInvariants.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROM2PyxEngineZim.h"
#include "KROPrimitiveFixtures.h"
#include "KROPyxToZimTranslate.h"
#include "KROTestEngines.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace kro_invariants {
namespace {

struct Cells {
  int faces = 0, edges = 0, vertices = 0;
};

Cells CellsOf(const KROBody* body) {
  return {kro_fixtures::CountCells(body, 2), kro_fixtures::CountCells(body, 1), kro_fixtures::CountCells(body, 0)};
}

double Area(const KROBody* body) {
  double area = 0;
  for (KROCell* face : kro_fixtures::CellsOf(body, 2)) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(face)));
    area += mp->GetArea();
  }
  return area;
}

// The objects of a factory that no body there uses: neither a body nor
// reached from one.
int UnusedObjects(KROGeoFactory* f) {
  KROGeometryVector all;
  f->GetObjects(all);
  std::set<const KROGeometry*> used;
  for (KROGeometry* g : all)
    if (dynamic_cast<KROBody*>(g)) {
      used.insert(g);
      std::vector<KROGeometry*> links;
      g->GetLinks(links, 1);
      used.insert(links.begin(), links.end());
    }
  int unused = 0;
  for (KROGeometry* g : all)
    if (g && !used.count(g)) ++unused;
  return unused;
}

// The older model, closed on every way out.
struct OlderModel {
  NOVRAModel* model = NOVRAModel::Create("migration row");
  ~OlderModel() { NOVRAModel::Close(model); }
  OlderModel() = default;
  OlderModel(const OlderModel&) = delete;
  OlderModel& operator=(const OlderModel&) = delete;
};

enum class Solids { Primitives, SeamedCylinders, CutSolids };

// Translates one object of f into a new older model (its factory anchored at
// a point of the model): the older element, or 0 after a failure reported
// as "the translation into the older model gives no <what>".
int32_t TranslateDown(Case& c, KROGeoFactory* f, KROBaseUnknown* object, int whole, OlderModel& older,
                      const std::string& what) {
  int32_t anchor = 0, err = 0;
  if (giwpt(older.model, 0, 0, 0, anchor, err)) {
    c.Fail("no older point");
    return 0;
  }
  KROGeoFactory* zim = KROLegacyContainerFactoryOf(older.model->GetNumber(), anchor);
  KROListPtrKROBaseUnknown objects;
  objects.Append(object);
  int code = -1;
  int32_t element = 0;
  try {
    KROListPtrKROBaseUnknown made = PyxToZimGeometryTranslate(f, objects, whole, whole, zim, code);
    if (made.Size() == 1 && made[1]) {
      element = GetNOVRAJele(made[1]);
      made[1]->Release();
    }
  } catch (KROErrorThrow&) {
    element = 0;
  }
  if (!element || code != 0) {
    c.Fail("the translation into the older model gives no " + what + " (code " + std::to_string(code) + ")");
    return 0;
  }
  return element;
}

// Migrates the older element back into the factory: the body, passing the
// body checker, with nothing else left in the factory; null after a failure.
KROBody* MigrateBack(Case& c, OlderModel& older, KROGeoFactory* back, int32_t element) {
  KROBody* migrated = nullptr;
  {
    KROM2PyxEngineZim engine(older.model, back, 0.001);
    try {
      migrated = engine.Transfer(element);
    } catch (KROErrorThrow&) {
      migrated = nullptr;
    }
    std::vector<int> failed;
    KROListPtrKROGeometry geometries;
    if (engine.GetUnsuccessfullJeles(failed, geometries)) c.Fail("unsuccessful older elements");
    engine.LeastTransferDone();
  }
  // The migration over, the factory holds the body and what it uses.
  if (const int unused = UnusedObjects(back))
    c.Fail(std::to_string(unused) + " objects left in the factory that no body uses");
  if (!migrated) {
    c.Fail("the migration back gives no body");
    return nullptr;
  }
  KROBodyChecker checker(migrated);
  if (checker.Run()) c.Fail(std::string("the body checker answers ") + checker.GetKey());
  return migrated;
}

// The older model, its views released, saves, reads back and saves to the
// same bytes.
void ExpectSavesToTheSameBytes(Case& c, OlderModel& older) {
  KROZimReleaseViews(older.model->GetNumber());
  int32_t err = 0;
  std::vector<std::vector<unsigned char>> first, second;
  NOVRAModel* read = nullptr;
  if (gimwriteRecords(older.model, first, err) || gimreadRecords(first, read, err) || !read) {
    c.Fail("the older model does not save and read back");
    return;
  }
  gimwriteRecords(read, second, err);
  NOVRAModel::Close(read);
  if (first != second) c.Fail("the older model read back saves to other bytes");
}

void CheckMigrationRoundTrip(Case& c, Solids solids) {
  Random& r = c.Draw();
  const SolidKind kinds[] = {SolidKind::Box,    SolidKind::TurnedBox, SolidKind::Cylinder, SolidKind::Cone,
                             SolidKind::Sphere, SolidKind::Torus,     SolidKind::Spline};
  const SolidKind kind = solids == Solids::SeamedCylinders ? SolidKind::SeamedCylinder : kinds[r.Pick(7)];
  const KROMathVector shift = solids == Solids::CutSolids ? KROMathVector(0, 0, 0) : r.Direction() * r.Uniform(0, 20);
  const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0) + shift, kind);
  c.Describe("// a " + solid.kind);
  c.Describe("KROBody* body = " + solid.code + ";");
  kro_fixtures::FactoryScope f;
  kro_fixtures::FactoryScope back;
  KROBody* body = solid.build(f);
  if (solids == Solids::CutSolids) {
    // Less another solid crossing it (the solid alone where the difference
    // is no valid solid).
    const RandomSolid tool = DrawSolid(r, KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(2, 6));
    c.Describe("// less a " + tool.kind);
    c.Describe("body = KROTopologicalOperator(f).Diff(body, " + tool.code + ");");
    KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
    try {
      KROBody* cut = KROTopologicalOperator(f).Diff(body, tool.build(f));
      KROBodyChecker valid(cut);
      if (cut && !valid.Run() && KROBodyChecker::ComputeVolume(cut) > 0) body = cut;
    } catch (KROErrorThrow&) {
      c.Describe("// (the difference raises: the solid alone)");
    }
  }
  const Cells before = CellsOf(body);
  const double volume = KROBodyChecker::ComputeVolume(body), area = Area(body);
  OlderModel older;
  const int32_t element = TranslateDown(c, f, body, 1, older, "solid");
  if (!element) return;
  int32_t err = 0;
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  girtol(older.model, point, curve, t3, t4, t5, err);
  KROBody* migrated = MigrateBack(c, older, back, element);
  if (!migrated) return;
  const Cells after = CellsOf(migrated);
  c.Near("faces kept", after.faces, before.faces, 0);
  c.Near("edges kept", after.edges, before.edges, 0);
  c.Near("vertices kept", after.vertices, before.vertices, 0);
  const double migratedVolume = KROBodyChecker::ComputeVolume(migrated);
  c.Note("volume " + Code(migratedVolume) + " of " + Code(volume) + ", area " + Code(area) + ", " +
         std::to_string(after.faces) + " faces");
  c.Near("volume within A t", migratedVolume, volume, area * curve);
  ExpectSavesToTheSameBytes(c, older);
}

// A helix of a random number of turns (a third to four) on a cylinder or a
// torus in a random frame, given by itself: translated into a new older
// model (one older edge per period crossed) and migrated back, it is a
// valid body of wires whose edges lie on the helix within the resolution,
// whose loose ends are the helix's ends; nothing recorded, the factory
// holding nothing the body does not use, the older model saving alike.
void CheckHelixRoundTrip(Case& c) {
  Random& r = c.Draw();
  const bool torus = r.Coin();
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 20));
  const double turns = r.Uniform(1.0 / 3, 4), start = r.Uniform(0, 1), rise = r.Uniform(0.5, 3);
  c.Describe(std::string("// a helix of ") + Code(turns) + " turns from " + Code(start) + " of a period on a " +
             (torus ? "torus" : "cylinder") + ", rising " + Code(rise) + (torus ? " turns" : "") + " in all");
  kro_fixtures::FactoryScope f;
  kro_fixtures::FactoryScope back;
  KROSurface* surface = torus ? static_cast<KROSurface*>(f.Get()->CreateTorus(frame, 5, 0, 2 * KROPI, 1.5, 0, 2 * KROPI))
                              : f.Get()->CreateCylinder(frame, 2, 0, 10, 0, 2 * KROPI);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double pu = surface->GetUPeriod(), pv = torus ? surface->GetVPeriod() : 1.0;
  const double u0 = max.GetLow().GetU() + start * pu, v0 = torus ? max.GetLow().GetV() : 1.0;
  KROPLine* helix = f.Get()->CreatePLine(KROSurParam(u0, v0), KROSurParam(u0 + turns * pu, v0 + rise * pv), surface);
  KROCrvLimits lim;
  helix->GetLimits(lim);
  OlderModel older;
  const int32_t element = TranslateDown(c, f, helix, 0, older, "curve");
  if (!element) return;
  KROBody* migrated = MigrateBack(c, older, back, element);
  if (!migrated) return;
  const double resolution = 0.001;
  double farthest = 0;
  std::vector<KROMathPoint> loose;
  const std::vector<KROCell*> edges = kro_fixtures::CellsOf(migrated, 1);
  for (KROCell* cell : edges) {
    auto* edge = static_cast<KROEdge*>(cell);
    KROEdgeCurve* edgeCurve = edge->GetCurve(nullptr);
    KROPointOnEdgeCurve* first = nullptr;
    KROPointOnEdgeCurve* second = nullptr;
    edge->GetVerticesPointsOnEdgeCurve(&first, &second);
    const KROCurve* along = edgeCurve ? edgeCurve->GetCurve(1) : nullptr;
    KROCrvParam a, b;
    if (!along || !first || !second || !first->GetParamOnCurve(along, a) || !second->GetParamOnCurve(along, b)) {
      c.Fail("an edge without its curve or its ends");
      return;
    }
    const int samples = 8;
    for (int k = 0; k <= samples; ++k) {
      const KROMathPoint p = along->EvalPoint(a.GetParam() + k * (b.GetParam() - a.GetParam()) / samples);
      KROCrvParam nearest;
      helix->GetParamOfPoint(p, nearest);
      farthest = std::fmax(farthest, helix->EvalPoint(nearest).DistanceTo(p));
    }
    for (const KROCrvParam* end : {&a, &b}) {
      const KROMathPoint p = along->EvalPoint(*end);
      bool shared = false;
      for (size_t i = 0; i < loose.size() && !shared; ++i)
        if (loose[i].DistanceTo(p) < resolution) {
          loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(i));
          shared = true;
        }
      if (!shared) loose.push_back(p);
    }
  }
  c.Note(std::to_string(edges.size()) + " edges, farthest " + Code(farthest) + " from the helix");
  c.Near("edges on the helix", farthest, 0, resolution);
  const KROMathPoint from = helix->EvalPoint(lim.GetLowValue()), to = helix->EvalPoint(lim.GetHighValue());
  if (loose.size() != 2) {
    c.Fail(std::to_string(loose.size()) + " loose ends");
  } else {
    c.Near("loose ends at the helix's ends",
           std::fmin(loose[0].DistanceTo(from) + loose[1].DistanceTo(to), loose[1].DistanceTo(from) + loose[0].DistanceTo(to)),
           0, 2 * resolution);
  }
  ExpectSavesToTheSameBytes(c, older);
}

// A band's face translated into the older model and back: one older face
// per piece of it the row counts (`per` names them), as many faces back,
// the area within A t of `expected` (t the older curve tolerance), the
// older model saving to the same bytes; `note` said after the area.
void ExpectBandTranslatedAndBack(Case& c, KROGeoFactory* f, KROGeoFactory* back, KROFace* face, int pieces,
                                 double expected, const std::string& per, const std::string& note) {
  OlderModel older;
  const int32_t element = TranslateDown(c, f, face, 0, older, "skin");
  if (!element) return;
  int32_t err = 0;
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  girtol(older.model, point, curve, t3, t4, t5, err);
  std::vector<int32_t> perShell, faces, senses;
  older.model->EntityFromJele(element)->MakeCurrent();
  if (expfr2(older.model, element, perShell, faces, senses, err)) {
    c.Fail("the translation gives no older skin");
    return;
  }
  c.Near("older faces, one per " + per, static_cast<double>(faces.size()), pieces, 0);
  KROBody* migrated = MigrateBack(c, older, back, element);
  if (!migrated) return;
  c.Near("faces back, one per " + per, CellsOf(migrated).faces, pieces, 0);
  const double area = Area(migrated);
  c.Note("area " + Code(area) + " of " + Code(expected) + ", " + std::to_string(pieces) + " faces" + note);
  c.Near("area within A t", area, expected, expected * curve);
  ExpectSavesToTheSameBytes(c, older);
}

// A helical band of a random number of turns (1.05 to 3.5, or 2 or 3
// whole) from a random start (or the seam line), either way round, with
// a hole or not, on a cylinder, a cone or a torus in a random frame, given by
// itself: translated into a new older model, one older skin of one face
// per period the band covers, cut along the seam lines; migrated back, a
// valid body of as many faces whose areas add up to the band's closed form
// within A t; nothing recorded, the factory holding nothing the body does
// not use, the older model saving alike. Some bands on a torus wind round
// its tube too (all of them, on a torus, with roundTheTube): one older face
// per cell of the seam lines of both directions.
void CheckBandRoundTrip(Case& c, bool roundTheTube) {
  Random& r = c.Draw();
  const int drawn = r.Pick(3), kind = roundTheTube ? 2 : drawn;
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 20));
  // A quarter of the bands start on the seam line, a quarter run whole
  // turns (from the seam line to the seam line when both).
  double start = r.Pick(4) == 0 ? 0.0 : r.Uniform(0, 1);
  const double turns = r.Pick(4) == 0 ? 2.0 + r.Pick(2) : r.Uniform(1.05, 3.5);
  const double w = r.Uniform(0.3, 0.8), gap = r.Uniform(0.2, 0.6);
  double rise = turns * (w + gap);
  // Cylinder of radius 2 (u and v lengths); cone of radius 3 at its origin,
  // 1.2 between generatrix and the plane normal to the axis (u = 3 x the
  // angle, v the slant length); torus of radii 5 and 1.5 (u = 5 x the
  // major angle, v = 1.5 x the minor).
  const double coneRadius = 3, coneAngle = 1.2, major = 5, minor = 1.5;
  // A third of the bands on a torus also wind round its tube, 1.05 to 2.5
  // turns: they are cut along the seam lines of both directions. Their
  // ends are kept off the seam lines (but where drawn on them, below), and
  // their slope keeps every copy of the band moved by whole periods of both
  // directions off it by a thousandth of a period (a band lying over itself
  // is no face).
  const double pv = 2 * KROPI * minor, apart = 1e-3;
  double v0 = 1.0;
  auto offLines = [&](double x) { return std::fabs(x - std::round(x)) > apart; };
  bool both = false;
  const bool tube = kind == 2 && (roundTheTube || r.Pick(3) == 0);
  // A quarter of the bands wound round the tube start on a u seam line (an
  // eighth from a grid corner), a quarter have a helix run through a grid
  // corner (placed below, once the way round is drawn); the others start
  // off the seam lines.
  enum Special { kOffTheLines, kOnASeamLine, kFromAGridCorner, kThroughAGridCorner };
  const int drawnSpecial = tube ? r.Pick(8) : -1;
  Special special = drawnSpecial < 0    ? kOffTheLines
                          : drawnSpecial == 0 ? kOnASeamLine
                          : drawnSpecial == 1 ? kFromAGridCorner
                          : drawnSpecial < 4  ? kThroughAGridCorner
                                              : kOffTheLines;
  const bool onLine = special == kOnASeamLine || special == kFromAGridCorner;
  if (onLine) start = 0.0;
  if (special == kFromAGridCorner) v0 = 0.0;
  // Bands made to wind round the tube off the seam lines start a quarter
  // of a period on from one, and may try a few windings.
  auto endsFit = [&] { return onLine ? offLines(start + turns) || start + turns == std::round(start + turns)
                                     : offLines(start) && offLines(start + turns); };
  if (tube && roundTheTube && !onLine && !endsFit()) start += 0.25;
  for (int tries = 0; tube && !both && tries < (roundTheTube ? 8 : 1) && endsFit(); ++tries) {
    const double round = r.Uniform(1.05, 2.5);
    both = offLines((v0 + round * pv) / pv) && offLines((v0 + round * pv + w) / pv);
    // Its copies moved by whole turns round the axis, up to one whose
    // start lies on the band's end line, off it.
    for (int a = 1; both && a <= turns; ++a) {
      const double b = a * round / turns;
      both = std::fabs(b - std::round(b)) * pv > w + apart * pv;
    }
    if (both) rise = round * pv;
  }
  if (roundTheTube && !both) {
    c.Note("no winding round the tube found for this seed");
    return;
  }
  const char* names[] = {"cylinder", "cone", "torus"};
  const char* specials[] = {"", ", from a seam line", ", from a grid corner", ", a helix through a grid corner"};
  c.Describe(std::string("// a band of ") + Code(turns) + " turns from " + Code(start) + " of a period on a " +
             names[kind] + ", " + Code(w) + " wide, rising " + Code(rise) + " in all" +
             (both ? std::string(", round the tube too") + specials[special] : ""));
  kro_fixtures::FactoryScope f;
  kro_fixtures::FactoryScope back;
  KROSurface* surface = nullptr;
  if (kind == 0) surface = f.Get()->CreateCylinder(frame, 2, 0, 20, 0, 2 * KROPI);
  if (kind == 1) surface = f.Get()->CreateCone(frame, coneRadius, coneAngle, 0, 2 * KROPI, 0, 10);
  if (kind == 2) surface = f.Get()->CreateTorus(frame, major, 0, 2 * KROPI, minor, 0, 2 * KROPI);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double p = surface->GetUPeriod(), U = turns * p, k = rise / U;
  const double u0 = max.GetLow().GetU() + start * p;
  // Half the bands run the other way round the axis: their loop turns
  // clockwise in the parameters, the face against the surface's normal.
  const int way = r.Coin() ? 1 : -1;
  if (way < 0) c.Describe("// run the other way round the axis, against the surface's normal");
  // A helix through a grid corner: the lower one, or the upper one, passes
  // the first seam line in u the band crosses on a seam line in v (the
  // band's corners kept off the seam lines in v).
  if (both && special == kThroughAGridCorner) {
    const bool upper = r.Coin();
    const double d = way > 0 ? std::floor(start) + 1 - start : start - (std::ceil(start) - 1);
    const double up = k * d * p;
    const double moved = (std::ceil(up / pv) + 1) * pv - up - (upper ? w : 0);
    if (offLines(moved / pv) && offLines((moved + w) / pv) && offLines((moved + rise) / pv) &&
        offLines((moved + rise + w) / pv)) {
      v0 = moved;
      c.Describe(std::string("// the ") + (upper ? "upper" : "lower") + " helix through a grid corner, from v " +
                 Code(v0));
    } else {
      special = kOffTheLines;
    }
  }
  // The band's area: |Su x Sv|, a function of v alone, over the band.
  double expected = U * w;
  if (kind == 1) {
    const double density = std::cos(coneAngle) / coneRadius;
    expected += density * (w * v0 * U + w * k * U * U / 2 + w * w * U / 2);
  }
  if (kind == 2)
    expected += minor / major * (minor * minor / k) *
                (std::cos((v0 + w) / minor) - std::cos((v0 + w + rise) / minor) + std::cos((v0 + rise) / minor) -
                 std::cos(v0 / minor));
  const KROSurParam corners[4] = {KROSurParam(u0, v0), KROSurParam(u0 + way * U, v0 + rise),
                                  KROSurParam(u0 + way * U, v0 + rise + w), KROSurParam(u0, v0 + w)};
  KROBody* body = f.Get()->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* face = body->CreateFace();
  face->SetSurface(surface, static_cast<int16_t>(way));
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    KROPLine* side = f.Get()->CreatePLine(corners[i], corners[(i + 1) % 4], surface);
    face->AddBoundingCell(hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 4]), 1, loop, side);
  }
  loop->Done();
  // Half the bands have a hole: a rectangle inside the band somewhere along
  // it, its pcurves given 0 to 2 periods back (the translation carries it
  // into the band), run against the outer loop.
  if (r.Coin()) {
    double along = r.Uniform(0.05, 0.8) * U;
    // Round the tube too, the band rises steeply: the hole is kept narrow
    // enough to lie inside it (the band rising a quarter of its width
    // across the hole).
    const double drawn = r.Uniform(0.05, 0.15) * p, du = both ? std::fmin(drawn, 0.25 * w / k) : drawn;
    // Its sides kept off the seam lines by a thousandth of a period: a
    // vertex closer to one than the older point tolerance is refused.
    const double margin = 1e-3 * p;
    auto offLine = [&](double u) {
      const double t = (u - max.GetLow().GetU()) / p;
      return std::fabs(t - std::round(t)) * p > 2 * margin;
    };
    for (int tries = 0; tries < 3 && !(offLine(u0 + way * along) && offLine(u0 + way * (along + du))); ++tries)
      along += 4 * margin;
    const double below = v0 + k * (along + du), above = v0 + k * along + w;
    const double v1 = below + 0.25 * (above - below), v2 = above - 0.25 * (above - below);
    const double back = r.Pick(3) * p;
    const double ua = u0 + way * along - back, ub = u0 + way * (along + du) - back;
    c.Describe("// a hole from " + Code(ua) + ", " + Code(v1) + " to " + Code(ub) + ", " + Code(v2));
    const KROSurParam hole[4] = {KROSurParam(ua, v1), KROSurParam(ua, v2), KROSurParam(ub, v2), KROSurParam(ub, v1)};
    KROLoop* inner = body->CreateLoop(-1);
    face->AddDomain(inner);
    KROVertex* h[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
      KROPLine* side = f.Get()->CreatePLine(hole[i], hole[(i + 1) % 4], surface);
      face->AddBoundingCell(hyb_test::PCurveEdge(f, body, side, h[i], h[(i + 1) % 4]), 1, inner, side);
    }
    inner->Done();
    // Its area: du times the density integrated from v1 to v2.
    double across = v2 - v1;
    if (kind == 1) across += std::cos(coneAngle) / coneRadius * (v2 * v2 - v1 * v1) / 2;
    if (kind == 2) across += minor / major * minor * (std::sin(v2 / minor) - std::sin(v1 / minor));
    expected -= du * across;
  }
  shell->AddCell(face, 1);
  // The periods covered: from start to start + turns, or back to
  // start - turns. Wound round the tube too, the cells (a period of each
  // direction) covered: the band meets each cell in one convex piece; over
  // the column of cells between two seam lines in u it runs from its lower
  // helix where it enters the column to its upper one where it leaves.
  int pieces = way > 0 ? static_cast<int>(std::ceil(start + turns))
                       : static_cast<int>(std::ceil(start)) - static_cast<int>(std::floor(start - turns));
  if (both) {
    pieces = 0;
    // Column by column (whole periods of u from the start of the maximal
    // limits), the stretch [enter, leave] of the band in it, in periods of
    // u along the band from its start.
    const double from = way > 0 ? start : start - turns, to = way > 0 ? start + turns : start;
    for (double column = std::floor(from); column < to; ++column) {
      const double a = std::fmax(column, from), b = std::fmin(column + 1, to);
      const double enter = way > 0 ? a - start : start - b, leave = way > 0 ? b - start : start - a;
      // A cell the band touches at a grid corner only is none of them.
      const double lowest = v0 + k * enter * p, highest = v0 + k * leave * p + w, touch = apart * apart;
      pieces += static_cast<int>(std::floor(highest / pv - touch) - std::floor(lowest / pv + touch)) + 1;
    }
  }
  ExpectBandTranslatedAndBack(c, f, back, face, pieces, expected, "period",
                              both ? std::string(", round the tube too") + specials[special] : std::string());
}

// The area of a polygon of a torus's parameters (u = major x the angle
// round the axis, v = minor x the angle round the tube, v = 0 on the outer
// equator): the density |Su x Sv| = 1 + (minor / major) cos(v / minor)
// integrated by Green's theorem, -H(v) du round the boundary with
// H(v) = v + minor^2 / major sin(v / minor) (H' the density).
double TorusPolygonArea(const std::vector<KROSurParam>& corners, double major, double minor) {
  const double c = minor / major;
  const auto H = [&](double v) { return v + c * minor * std::sin(v / minor); };
  // The integral of H, whose derivative is H.
  const auto I = [&](double v) { return v * v / 2 - c * minor * minor * std::cos(v / minor); };
  double area = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const KROSurParam& p = corners[i];
    const KROSurParam& q = corners[(i + 1) % corners.size()];
    const double du = q.GetU() - p.GetU(), dv = q.GetV() - p.GetV();
    if (du == 0) continue;
    area -= dv == 0 ? H(p.GetV()) * du : du / dv * (I(q.GetV()) - I(p.GetV()));
  }
  return area;
}

// The area of the part of a polygon inside the rectangle [u0, u1] x [v0,
// v1] of its plane (the polygon clipped to each side in turn), by the
// shoelace formula: the share of a cell of the seam lines a band covers.
double ClippedArea(std::vector<KROSurParam> polygon, double u0, double u1, double v0, double v1) {
  const auto clip = [&](int axis, double bound, bool above) {
    std::vector<KROSurParam> out;
    const auto inside = [&](const KROSurParam& p) {
      const double x = axis == 0 ? p.GetU() : p.GetV();
      return above ? x >= bound : x <= bound;
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
      const KROSurParam& p = polygon[i];
      const KROSurParam& q = polygon[(i + 1) % polygon.size()];
      if (inside(p)) out.push_back(p);
      if (inside(p) != inside(q)) {
        const double a = axis == 0 ? p.GetU() : p.GetV(), b = axis == 0 ? q.GetU() : q.GetV();
        const double t = (bound - a) / (b - a);
        out.emplace_back(p.GetU() + t * (q.GetU() - p.GetU()), p.GetV() + t * (q.GetV() - p.GetV()));
      }
    }
    polygon = out;
  };
  clip(0, u0, true);
  clip(0, u1, false);
  clip(1, v0, true);
  clip(1, v1, false);
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const KROSurParam& p = polygon[i];
    const KROSurParam& q = polygon[(i + 1) % polygon.size()];
    twice += p.GetU() * q.GetV() - q.GetU() * p.GetV();
  }
  return std::fabs(twice) / 2;
}

// A band winding 1.05 to 2.5 turns round a torus's tube and 1.05 to 2.2
// turns round its axis, either way round each, whose ends lie along lines
// of constant v (a width in u): a quarter of them start on a v seam line
// (an eighth from a grid corner), a quarter of those end on one too,
// running whole turns round the tube; the others start and end off the
// seam lines. Half of them run down round the tube (their loop clockwise
// in the parameters, the face against the surface's normal), half have a
// small hole inside one cell, its pcurves given 0 to 2 periods back.
// Translated into a new older model: one older face per cell (a period of
// each direction) the band covers with some area, the pieces along a v
// seam line written on the border of the cell on the face's side; migrated
// back, as many faces, their areas adding up to the band's closed form
// within A t; nothing recorded, the factory holding nothing the body does
// not use, the older model saving alike.
void CheckTubeBandRoundTrip(Case& c) {
  Random& r = c.Draw();
  const double major = 5, minor = 1.5, apart = 1e-3;
  const KROMathAxis frame = r.Frame(KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(0, 20));
  const int way = r.Coin() ? 1 : -1;
  const int special = r.Pick(8);  // 0: from a grid corner, 1: from a v seam line
  const bool onLine = special < 2, wholeTurns = onLine && r.Coin();
  const double w = r.Uniform(0.3, 0.8);
  kro_fixtures::FactoryScope f;
  kro_fixtures::FactoryScope back;
  KROSurface* surface = f.Get()->CreateTorus(frame, major, 0, 2 * KROPI, minor, 0, 2 * KROPI);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double pu = surface->GetUPeriod(), pv = surface->GetVPeriod(), wu = w / pu;
  const auto offLine = [&](double x) { return std::fabs(x - std::round(x)) > apart; };
  // In periods from the start of the maximal limits: the first corner (a,
  // b), the run round the axis du and round the tube dv (signed by way).
  double a = 0, b = 0, du = 0, dv = 0;
  bool found = false;
  for (int tries = 0; tries < 8 && !found; ++tries) {
    a = special == 0 ? 0.0 : r.Uniform(0, 1);
    b = onLine ? static_cast<double>(r.Pick(2)) : r.Uniform(0, 1);
    dv = way * (wholeTurns ? 1.0 + r.Pick(2) : r.Uniform(1.05, 2.5));
    du = (r.Coin() ? 1 : -1) * r.Uniform(1.05, 2.2);
    found = offLine(a + wu) && offLine(a + du) && offLine(a + du + wu) && (special == 0 || offLine(a)) &&
            (onLine || (offLine(b) && offLine(b + dv)));
    // Its copies moved by whole periods of both directions off it: one
    // moved by n turns round the tube lies n du / dv round the axis on.
    for (int n = 1; found && n <= std::fabs(dv); ++n) {
      const double s = n * du / std::fabs(dv);
      found = std::fabs(s - std::round(s)) > wu + apart;
    }
  }
  if (!found) {
    c.Note("no band kept off its copies for this seed");
    return;
  }
  const double umin = max.GetLow().GetU(), vmin = max.GetLow().GetV();
  const double unit[4][2] = {{a, b}, {a + wu, b}, {a + wu + du, b + dv}, {a + du, b + dv}};
  std::vector<KROSurParam> corners, inPeriods;
  for (const auto& k : unit) {
    corners.emplace_back(umin + k[0] * pu, vmin + k[1] * pv);
    inPeriods.emplace_back(k[0], k[1]);
  }
  const char* specials[] = {", from a grid corner", ", from a v seam line"};
  c.Describe("// a band on a torus (5, 1.5) from (" + Code(a) + ", " + Code(b) + ") periods of (u, v), " + Code(wu) +
             " of a period wide in u, running " + Code(du) + " periods round the axis and " + Code(dv) +
             " round the tube" + (onLine ? specials[special] : "") + (wholeTurns ? ", whole turns" : ""));
  c.Describe("KROSurface* torus = f->CreateTorus(" + Code(frame) + ", 5, 0, 2 * KROPI, 1.5, 0, 2 * KROPI);");
  double expected = std::fabs(TorusPolygonArea(corners, major, minor));
  KROBody* body = f.Get()->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROFace* face = body->CreateFace();
  face->SetSurface(surface, static_cast<int16_t>(way));
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    KROPLine* side = f.Get()->CreatePLine(corners[i], corners[(i + 1) % 4], surface);
    face->AddBoundingCell(hyb_test::PCurveEdge(f, body, side, v[i], v[(i + 1) % 4]), 1, loop, side);
  }
  loop->Done();
  // Half the bands have a hole about the band's middle line somewhere
  // along it, a tenth of its width across and short enough in v to stay
  // inside it, kept inside one cell (else none).
  bool holed = false;
  if (r.Coin()) {
    const double hu = 0.1 * wu, hv = std::fmin(0.1 * wu * std::fabs(dv / du), 0.02);
    for (int tries = 0; tries < 4; ++tries) {
      const double s = r.Uniform(0.05, 0.95);
      const double cu = a + s * du + wu / 2, cv = b + s * dv;
      const double u1 = cu - hu, u2 = cu + hu, v1 = cv - hv, v2 = cv + hv;
      if (std::floor(u1 - apart) != std::floor(u2 + apart) || std::floor(v1 - apart) != std::floor(v2 + apart)) continue;
      const double shift = r.Pick(3);
      // Against the outer loop: clockwise in the parameters where the band
      // runs up round the tube, counterclockwise where it runs down.
      const double ua = way > 0 ? u1 : u2, ub = way > 0 ? u2 : u1;
      const KROSurParam hole[4] = {KROSurParam(umin + (ua - shift) * pu, vmin + v1 * pv),
                                   KROSurParam(umin + (ua - shift) * pu, vmin + v2 * pv),
                                   KROSurParam(umin + (ub - shift) * pu, vmin + v2 * pv),
                                   KROSurParam(umin + (ub - shift) * pu, vmin + v1 * pv)};
      c.Describe("// a hole from " + Code(hole[0].GetU()) + ", " + Code(hole[0].GetV()) + " to " +
                 Code(hole[2].GetU()) + ", " + Code(hole[2].GetV()));
      KROLoop* inner = body->CreateLoop(-1);
      face->AddDomain(inner);
      KROVertex* h[4] = {nullptr, nullptr, nullptr, nullptr};
      for (int i = 0; i < 4; ++i) {
        KROPLine* side = f.Get()->CreatePLine(hole[i], hole[(i + 1) % 4], surface);
        face->AddBoundingCell(hyb_test::PCurveEdge(f, body, side, h[i], h[(i + 1) % 4]), 1, inner, side);
      }
      inner->Done();
      expected -= std::fabs(TorusPolygonArea({hole[0], hole[1], hole[2], hole[3]}, major, minor));
      holed = true;
      break;
    }
  }
  shell->AddCell(face, 1);
  // The cells the band covers with some area, however small (a sliver cut
  // off near a grid corner is one; a cell touched at a grid corner or along
  // a seam line only, where the clipped area is zero or rounding, is none).
  int pieces = 0;
  const double lowU = std::floor(std::fmin(a, a + du)), highU = std::ceil(std::fmax(a, a + du) + wu);
  const double lowV = std::floor(std::fmin(b, b + dv)), highV = std::ceil(std::fmax(b, b + dv));
  for (double i = lowU; i < highU; ++i)
    for (double j = lowV; j < highV; ++j)
      if (ClippedArea(inPeriods, i, i + 1, j, j + 1) > 1e-12) ++pieces;
  ExpectBandTranslatedAndBack(c, f, back, face, pieces, expected, "cell",
                              std::string(onLine ? specials[special] : "") + (way < 0 ? ", down round the tube" : "") +
                                  (holed ? ", a hole" : ""));
}

const bool registered[] = {
    Register({"MigrationRoundTrip", "", Seeds(1, 5), [](Case& c) { CheckMigrationRoundTrip(c, Solids::Primitives); }}),
    Register({"MigrationRoundTripSeamedCylinders", "", Seeds(1, 4),
              [](Case& c) { CheckMigrationRoundTrip(c, Solids::SeamedCylinders); }}),
    Register({"MigrationRoundTripCutSolids", "", Seeds(1, 10),
              [](Case& c) { CheckMigrationRoundTrip(c, Solids::CutSolids); }}),
    Register({"MigrationRoundTripHelices", "", Seeds(1, 10), [](Case& c) { CheckHelixRoundTrip(c); }}),
    Register({"MigrationRoundTripBands", "", Seeds(1, 10), [](Case& c) { CheckBandRoundTrip(c, false); }}),
    Register({"MigrationRoundTripTorusBandsBothWays", "", Seeds(1, 4),
              [](Case& c) { CheckBandRoundTrip(c, true); }}),
    Register({"MigrationRoundTripTorusBandsRoundTheTube", "", Seeds(1, 4), CheckTubeBandRoundTrip}),
};

}  // namespace
}  // namespace kro_invariants
