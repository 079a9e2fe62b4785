// Row of the migration between the model generations: a random solid
// translated into a new older model and migrated back is a valid body with
// the same faces, edges and vertices and, within A t (A its area, t the
// older curve tolerance the fitting keeps), the same volume; the older
// model saves, reads back and saves to the same bytes; once the migration
// ends, the factory holds nothing the body does not use.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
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
  int32_t anchor = 0, err = 0;
  if (giwpt(older.model, 0, 0, 0, anchor, err)) {
    c.Fail("no older point");
    return;
  }
  double point = 0, curve = 0, t3 = 0, t4 = 0, t5 = 0;
  girtol(older.model, point, curve, t3, t4, t5, err);
  KROGeoFactory* zim = KROLegacyContainerFactoryOf(older.model->GetNumber(), anchor);
  KROListPtrKROBaseUnknown objects;
  objects.Append(body);
  int code = -1;
  int32_t element = 0;
  try {
    KROListPtrKROBaseUnknown made = PyxToZimGeometryTranslate(f, objects, 1, 1, zim, code);
    if (made.Size() == 1 && made[1]) {
      element = GetNOVRAJele(made[1]);
      made[1]->Release();
    }
  } catch (KROErrorThrow&) {
    element = 0;
  }
  if (!element || code != 0) {
    c.Fail("the translation into the older model gives no solid (code " + std::to_string(code) + ")");
    return;
  }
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
    return;
  }
  KROBodyChecker checker(migrated);
  if (checker.Run()) c.Fail(std::string("the body checker answers ") + checker.GetKey());
  const Cells after = CellsOf(migrated);
  c.Near("faces kept", after.faces, before.faces, 0);
  c.Near("edges kept", after.edges, before.edges, 0);
  c.Near("vertices kept", after.vertices, before.vertices, 0);
  const double migratedVolume = KROBodyChecker::ComputeVolume(migrated);
  c.Note("volume " + Code(migratedVolume) + " of " + Code(volume) + ", area " + Code(area) + ", " +
         std::to_string(after.faces) + " faces");
  c.Near("volume within A t", migratedVolume, volume, area * curve);
  KROZimReleaseViews(older.model->GetNumber());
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

const bool registered[] = {
    Register({"MigrationRoundTrip", "", Seeds(1, 5), [](Case& c) { CheckMigrationRoundTrip(c, Solids::Primitives); }}),
    Register({"MigrationRoundTripSeamedCylinders", "", Seeds(1, 4),
              [](Case& c) { CheckMigrationRoundTrip(c, Solids::SeamedCylinders); }}),
    Register({"MigrationRoundTripCutSolids", "", Seeds(1, 10),
              [](Case& c) { CheckMigrationRoundTrip(c, Solids::CutSolids); }}),
};

}  // namespace
}  // namespace kro_invariants
