// Surfaces migrated from intermediate surfaces whose C2 decomposition is
// given: a cylinder in three patches, one plane patch either way, a
// decomposition that fails; pcurve pieces folding back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCylinder.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxSurface.h"
#include "KROMMMObject.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

namespace {

// Drives surface and pcurve migration with stub inputs that hand back preset pieces, so no source
// model is read. A test fills a stub, wraps it with the fixture's engine in a KROM2PyxSurface or
// KROM2PyxPCurve, then calls Migrate or MakeC2. Surface results are read back by counting the
// cells in the target body, and surface failures from the engine's record. A refused pcurve
// instead throws to the caller. The engine works on the fixture's factory, so it must be gone
// before that container closes.
constexpr double kResolution = 0.001;
constexpr double kPi = 3.14159265358979323846;

// An intermediate surface answering a given decomposition, or failing.
class GivenSurface : public KROMMMSurface {
 public:
  GivenSurface() : KROMMMSurface(nullptr, 0) {}
  // Raw pointers that the stub never deletes; the tests fill it with surfaces created by the
  // factory.
  std::vector<KROSurface*> patches;
  int nbU = 0, nbV = 0;
  int16_t sense = 1;
  bool fail = false;
  // The grid size is reported as set, independently of how many patches are appended, so a test
  // can describe a grid that its patches do not fill.
  void MakeC2(KROListPtrKROSurface& surfaces, int& u, int& v, int16_t& orientation) override {
    // Thrown before any output is written, so the caller's list and counts stay as they were.
    if (fail) (new KROInteropInternalError(KROInteropSurfaceError))->Throw(__FILE__, __LINE__);
    for (KROSurface* s : patches) surfaces.Append(s);
    u = nbU;
    v = nbV;
    orientation = sense;
  }
};

class GivenPCurve : public KROMMMPCurve {
 public:
  GivenPCurve() : KROMMMPCurve(nullptr, 0) {}
  std::vector<KROPCurve*> pieces;
  void MakeC2(KROListPtrKROPCurve& list, int& orientation) override {
    for (KROPCurve* p : pieces) list.Append(p);
    orientation = 1;
  }
};

class M2PyxSurfaceMigration : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
  }
  void TearDown() override {
    // Reset explicitly because the member would otherwise outlive the container closed on the next
    // line.
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // Faces and edges of the body's domains.
  void Counts(KROBody* body, int& domains, int& faces, int& edges) {
    domains = body->GetNbDomains();
    KROListPtrKROCell cells;
    faces = edges = 0;
    // Domains are numbered from 1. An edge shared by two faces of a domain is expected to count
    // once.
    for (int d = 1; d <= domains; ++d) {
      cells.RemoveAll();
      body->GetDomain(d)->GetAllCells(cells, 2);
      faces += cells.Size();
      cells.RemoveAll();
      body->GetDomain(d)->GetAllCells(cells, 1);
      edges += cells.Size();
    }
  }
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
};

TEST_F(M2PyxSurfaceMigration, CylinderOfThreePatchesBecomesOneShell) {
  // The two directions must be perpendicular, and (0,1,1) . (1,0,0) = 0. The second axis z ^ x
  // then runs along (0,1,-1), making the frame right-handed.
  const KROMathDirection z(KROMathVector(0, 1, 1)), x(KROMathVector(1, 0, 0));
  const KROMathAxis axis(KROMathPoint(2, 0, -1), x, KROMathDirection(z ^ x), z);
  GivenSurface given;
  // Each patch spans 120 degrees: 0 to 120, 120 to 240, 240 to 360. The last therefore ends where
  // the first begins and the ring closes.
  for (int k = 0; k < 3; ++k) given.patches.push_back(factory->CreateCylinder(axis, 5, 0, 10, k * 2 * kPi / 3, (k + 1) * 2 * kPi / 3));
  given.nbU = 3;
  given.nbV = 1;
  KROM2PyxSurface surface(engine.get(), &given, 7);
  KROBody* body = factory->CreateBody();
  surface.Migrate(body);
  int domains = 0, faces = 0, edges = 0;
  Counts(body, domains, faces, edges);
  EXPECT_EQ(domains, 1);
  EXPECT_EQ(faces, 3);
  // Three patches of four sides give 12; the three seams are each shared by two patches, leaving 3
  // seams + 6 arcs = 9.
  EXPECT_EQ(edges, 9);
  KROListPtrKROGeometry failed;
  KROListPtrKROError* errors = nullptr;
  // A null return means the engine recorded no failure.
  EXPECT_EQ(engine->GetUnsuccessfullObjects(failed, errors), nullptr);
}

TEST_F(M2PyxSurfaceMigration, OnePatchIsASkinEitherWay) {
  for (int16_t sense : {1, -1}) {
    GivenSurface given;
    KROPlane* plane = factory->CreatePlane(KROMathPoint(1, 1, 1), KROMathVector(1, 1, 0), KROMathVector(0, 0, 1));
    plane->SetLimits(KROSurLimits(0, 4, 0, 3, plane));
    given.patches.push_back(plane);
    given.nbU = given.nbV = 1;
    given.sense = sense;
    KROM2PyxSurface surface(engine.get(), &given, 0);
    KROBody* body = factory->CreateBody();
    surface.Migrate(body);
    int domains = 0, faces = 0, edges = 0;
    Counts(body, domains, faces, edges);
    EXPECT_EQ(domains, 1);
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(edges, 4);
    int16_t orientation = 0;
    // The requested sense must show up on the face's cell, so the -1 pass expects a reversed cell.
    body->GetDomain(1)->GetCell(1, &orientation);
    EXPECT_EQ(orientation, sense) << sense;
  }
}

TEST_F(M2PyxSurfaceMigration, FailedDecompositionRecordedAndNothingMade) {
  GivenSurface given;
  given.fail = true;
  KROM2PyxSurface surface(engine.get(), &given, 3);
  KROBody* body = factory->CreateBody();
  // Taken after the body is created, so that only objects made by Migrate could change the count.
  const int before = factory->GetNbObjects();
  surface.Migrate(body);
  EXPECT_EQ(body->GetNbDomains(), 0);
  EXPECT_EQ(factory->GetNbObjects(), before);
  KROListPtrKROGeometry failed;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* objects = engine->GetUnsuccessfullObjects(failed, errors);
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(errors, nullptr);
  ASSERT_EQ(errors->Size(), 1);
  // The error list is indexed from 1. Migrate returned normally, so the stub's throw is seen only
  // through this record.
  EXPECT_EQ(static_cast<unsigned>((*errors)[1]->GetNumber()), 0x20003u);
  // Fewer patches than the grid.
  GivenSurface broken;
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  broken.patches = {plane};
  // A 2 x 1 grid needs two patches and only one is given; the body, still empty from the first
  // half, must gain no domain.
  broken.nbU = 2;
  broken.nbV = 1;
  KROM2PyxSurface short1(engine.get(), &broken, 4);
  short1.Migrate(body);
  EXPECT_EQ(body->GetNbDomains(), 0);
}

TEST_F(M2PyxSurfaceMigration, PiecesFoldingBack) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  plane->SetMode(1);
  // Three pieces: out along u, back at pi - 0.05 or pi - 0.2, out again.
  struct Row {
    double turn;
    bool raises;
  };
  for (const Row row : {Row{kPi - 0.05, false}, Row{kPi - 0.2, false}}) {
    GivenPCurve given;
    // The second piece has unit length: for pi - 0.05 it ends near (0.001, 0.050), for pi - 0.2
    // near (0.020, 0.199). Neither turn may be refused.
    const double dx = std::cos(row.turn), dy = std::sin(row.turn);
    given.pieces = {factory->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane),
                    factory->CreatePLine(KROSurParam(1, 0), KROSurParam(1 + dx, dy), plane),
                    factory->CreatePLine(KROSurParam(1 + dx, dy), KROSurParam(1 + dx, dy + 1), plane)};
    KROM2PyxPCurve pcurve(engine.get(), &given, 0);
    KROListPtrKROPCurve pieces;
    int sense = 0;
    pcurve.MakeC2(pieces, sense);
    EXPECT_EQ(pieces.Size(), 3);
    EXPECT_EQ(sense, 1);
  }
  // Two folds not covering every piece: refused as a ZEdge.
  GivenPCurve folded;
  // The first two joints turn by about pi - 0.01 and pi - 0.02, the last by only about a quarter
  // turn.
  folded.pieces = {factory->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane),
                   factory->CreatePLine(KROSurParam(1, 0), KROSurParam(0, 0.01), plane),
                   factory->CreatePLine(KROSurParam(0, 0.01), KROSurParam(1, 0.02), plane),
                   factory->CreatePLine(KROSurParam(1, 0.02), KROSurParam(1, 1), plane)};
  KROM2PyxPCurve pcurve(engine.get(), &folded, 0);
  KROListPtrKROPCurve pieces;
  int sense = 0;
  // Zero stands for nothing caught, so a call that returns normally fails the check below.
  unsigned raised = 0;
  KRO_TRY { pcurve.MakeC2(pieces, sense); }
  KRO_CATCH(KROInteropInputError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, 0x20001u);
}

}  // namespace
