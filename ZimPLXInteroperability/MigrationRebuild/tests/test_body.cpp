// Bodies from the intermediate model: the box 10 x 20 x 30 as a body of one
// lump, one volume and one shell of six plane faces, its corners older
// vertices; a shell whose second face cannot be made (in the first, second
// or last pass) keeps the others as a connected shell; a wire of curves,
// one against it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLine.h"
#include "KROM2PyxBody.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSurface.h"
#include "KROM2PyxVertex.h"
#include "KROMMMObject.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROWire.h"


namespace {

constexpr double kResolution = 0.001;
// Measures agree with their closed forms to this share.
constexpr double kShare = 1.0e-6;

class GivenSurface : public KROMMMSurface {
 public:
  GivenSurface() : KROMMMSurface(nullptr, 0) {}
  KROSurface* patch = nullptr;
  void MakeC2(KROListPtrKROSurface& surfaces, int& u, int& v, int16_t& orientation) override {
    surfaces.Append(patch);
    u = v = 1;
    orientation = 1;
  }
};

class GivenPCurve : public KROMMMPCurve {
 public:
  GivenPCurve() : KROMMMPCurve(nullptr, 0) {}
  KROPCurve* piece = nullptr;
  void MakeC2(KROListPtrKROPCurve& list, int& orientation) override {
    list.Append(piece);
    orientation = 1;
  }
};

class GivenCurve : public KROMMMCurve {
 public:
  GivenCurve() : KROMMMCurve(nullptr, 0) {}
  std::vector<KROCurve*> curves;
  void MakeC2(KROListPtrKROCurve& list, int16_t& orientation) override {
    for (KROCurve* c : curves) list.Append(c);
    orientation = 1;
  }
};

// A curve whose translation fails as the older front end's does.
class RaisingCurve : public KROMMMCurve {
 public:
  RaisingCurve() : KROMMMCurve(nullptr, 0) {}
  void MakeC2(KROListPtrKROCurve&, int16_t&) override {
    (new KROInteropInternalError(KROInteropCurveError))->Throw(__FILE__, __LINE__);
  }
};

// A face of the box: a plane through a corner spanned by two axes whose
// cross product points out, its box the face.
struct BoxFace {
  KROMathPoint origin;
  KROMathVector d1, d2;
  double l1, l2;
};

class M2PyxBody : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    engine = std::make_unique<KROM2PyxEngine>(factory, kResolution, 100 * kResolution);
  }
  void TearDown() override {
    objects.clear();
    engine.reset();
    PLXCloseRootContainer(factory);
  }
  // Migrates the box's faces z low, `second`, y low and x high as one shell
  // whose second face fails: the progress steps counted, `second` the one
  // failure, recorded with its error, and the three others kept as one
  // connected shell round the corner (10, 0, 0). Answers the shell.
  KROM2PyxShell* ExpectSecondFaceFails(const std::vector<KROM2PyxFace*>& box, KROM2PyxFace* second, int steps,
                                       unsigned error) {
    KROM2PyxShell* shell = Make<KROM2PyxShell>(static_cast<KROMMMShell*>(nullptr), 0u);
    shell->AddFace(box[4], 1);
    shell->AddFace(second, 1);
    shell->AddFace(box[2], 1);
    shell->AddFace(box[1], 1);
    KROM2PyxBody* body = Make<KROM2PyxBody>(static_cast<KROMMMBody*>(nullptr), 0u);
    body->AddShell(shell);
    KROBody* target = factory->CreateBody();
    const int before = engine->GetProgressSteps();
    body->Migrate(target);
    EXPECT_EQ(engine->GetProgressSteps() - before, steps);
    KROListPtrKROGeometry geometry;
    KROListPtrKROError* errors = nullptr;
    KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
    if (!failed || !errors || failed->Size() != 1 || !(*errors)[1]) {
      ADD_FAILURE() << "one failure expected";
      return shell;
    }
    EXPECT_EQ((*failed)[1], second);
    EXPECT_EQ((*errors)[1]->GetNumber(), error);
    EXPECT_EQ(target->GetNbDomains(), 1);
    EXPECT_EQ(Count(target, 2), 3);
    EXPECT_EQ(Count(target, 1), 9);
    EXPECT_EQ(Count(target, 0), 7);
    return shell;
  }
  template <class T, class... A>
  T* Make(A... args) {
    auto* object = new T(engine.get(), args...);
    objects.emplace_back(object);
    return object;
  }
  // The six faces of [0,a] x [0,b] x [0,c] (x low, x high, y low, y high,
  // z low, z high), their edges shared, their corners older vertices.
  // Placed at o along the right-handed unit axes x, y, z.
  std::vector<KROM2PyxFace*> Box(double a, double b, double c, const KROMathPoint& o = KROMathPoint(0, 0, 0),
                                 const KROMathVector& x = KROMathVector(1, 0, 0),
                                 const KROMathVector& y = KROMathVector(0, 1, 0),
                                 const KROMathVector& z = KROMathVector(0, 0, 1)) {
    const BoxFace faces[6] = {{o, z, y, c, b}, {o + a * x, y, z, b, c}, {o, x, z, a, c},
                              {o + b * y, z, x, c, a}, {o, y, x, b, a}, {o + c * z, x, y, a, b}};
    std::vector<KROM2PyxFace*> made;
    for (const BoxFace& f : faces) {
      KROPlane* plane = factory->CreatePlane(f.origin, f.d1, f.d2);
      plane->SetLimits(KROSurLimits(0, f.l1, 0, f.l2, plane));
      auto* given = new GivenSurface();
      given->patch = plane;
      givenSurfaces.emplace_back(given);
      KROM2PyxFace* face = Make<KROM2PyxFace>(static_cast<KROMMMFace*>(nullptr), 0u);
      face->SetSurface(Make<KROM2PyxSurface>(static_cast<KROMMMSurface*>(given), 0u), 1);
      KROM2PyxLoop* loop = Make<KROM2PyxLoop>(face, static_cast<KROMMMLoop*>(nullptr), 0u);
      face->AddLoop(loop);
      const double corners[4][2] = {{0, 0}, {f.l1, 0}, {f.l1, f.l2}, {0, f.l2}};
      for (int k = 0; k < 4; ++k) {
        const double* s = corners[k];
        const double* e = corners[(k + 1) % 4];
        const KROMathPoint p = f.origin + s[0] * f.d1 + s[1] * f.d2;
        const KROMathPoint q = f.origin + e[0] * f.d1 + e[1] * f.d2;
        int side = 1;
        KROM2PyxEdge* edge = EdgeBetween(p, q, side);
        auto* pc = new GivenPCurve();
        pc->piece = factory->CreatePLine(KROSurParam(s[0], s[1]), KROSurParam(e[0], e[1]), plane);
        givenPCurves.emplace_back(pc);
        edge->AddPCurve(Make<KROM2PyxPCurve>(static_cast<KROMMMPCurve*>(pc), 0u), side);
        loop->AddEdge(edge, static_cast<short>(side));
      }
      made.push_back(face);
    }
    return made;
  }
  // The edge from p to q (made once, from its first use's direction): side
  // -1 when the use runs against it.
  KROM2PyxEdge* EdgeBetween(const KROMathPoint& p, const KROMathPoint& q, int& side) {
    for (auto& e : boxEdges) {
      if ((e.p - p).Norm() < kResolution && (e.q - q).Norm() < kResolution) {
        side = 1;
        return e.edge;
      }
      if ((e.p - q).Norm() < kResolution && (e.q - p).Norm() < kResolution) {
        side = -1;
        return e.edge;
      }
    }
    KROM2PyxEdge* edge = Make<KROM2PyxEdge>(static_cast<KROMMMEdge*>(nullptr), 0u);
    edge->SetVertices(Corner(p), Corner(q));
    boxEdges.push_back({p, q, edge});
    side = 1;
    return edge;
  }
  KROM2PyxVertex* Corner(const KROMathPoint& p) {
    for (auto& c : corners)
      if ((c.first - p).Norm() < kResolution) return c.second;
    KROM2PyxVertex* v = Make<KROM2PyxVertex>(static_cast<KROMMMObject*>(nullptr), 0u);
    corners.emplace_back(p, v);
    return v;
  }
  int Count(KROBody* body, int dim) {
    KROListPtrKROCell cells;
    for (int d = 1; d <= body->GetNbDomains(); ++d) body->GetDomain(d)->GetAllCells(cells, static_cast<int16_t>(dim));
    cells.RemoveDuplicates();
    return cells.Size();
  }
  void ExpectBox(bool turned);
  struct Edge {
    KROMathPoint p, q;
    KROM2PyxEdge* edge;
  };
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngine> engine;
  std::vector<std::unique_ptr<KROM2PyxObject>> objects;
  std::vector<std::unique_ptr<GivenSurface>> givenSurfaces;
  std::vector<std::unique_ptr<GivenPCurve>> givenPCurves;
  std::vector<Edge> boxEdges;
  std::vector<std::pair<KROMathPoint, KROM2PyxVertex*>> corners;
};

TEST_F(M2PyxBody, TheBox) { ExpectBox(false); }
TEST_F(M2PyxBody, TheBoxTurned) { ExpectBox(true); }

// The box 10 x 20 x 30 as a body, in place or turned about an oblique axis.
void M2PyxBody::ExpectBox(bool turned) {
  const KROMathVector x = turned ? KROMathVector(2, -1, 2) * (1.0 / 3.0) : KROMathVector(1, 0, 0);
  const KROMathVector y = turned ? KROMathVector(2, 2, -1) * (1.0 / 3.0) : KROMathVector(0, 1, 0);
  const KROMathVector z = x ^ y;
  const KROMathPoint o = turned ? KROMathPoint(-4, 7, 2) : KROMathPoint(0, 0, 0);
  const std::vector<KROM2PyxFace*> faces = Box(10, 20, 30, o, x, y, z);
  KROM2PyxShell* shell = Make<KROM2PyxShell>(static_cast<KROMMMShell*>(nullptr), 0u);
  // The faces' normals point out of the material: side -1 in the shell.
  for (KROM2PyxFace* f : faces) shell->AddFace(f, -1);
  KROM2PyxVolume* volume = Make<KROM2PyxVolume>(static_cast<KROMMMVolume*>(nullptr), 0u);
  volume->AddShell(shell);
  KROM2PyxLump* lump = Make<KROM2PyxLump>(static_cast<KROMMMObject*>(nullptr), 0u);
  lump->AddVolume(volume);
  KROM2PyxBody* body = Make<KROM2PyxBody>(static_cast<KROMMMBody*>(nullptr), 0u);
  body->AddLump(lump);
  KROBody* target = factory->CreateBody();
  body->Migrate(target);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  EXPECT_EQ(engine->GetUnsuccessfullObjects(geometry, errors), nullptr);
  ASSERT_EQ(target->GetNbDomains(), 1);
  EXPECT_EQ(Count(target, 2), 6);
  EXPECT_EQ(Count(target, 1), 12);
  EXPECT_EQ(Count(target, 0), 8);
  // Each edge bounds two faces with opposite sides.
  KROListPtrKROCell edges;
  target->GetDomain(1)->GetAllCells(edges, 1);
  edges.RemoveDuplicates();
  for (int k = 1; k <= edges.Size(); ++k) EXPECT_EQ(static_cast<KROEdge*>(edges[k])->GetNbBoundedCells(target), 2);
  target->Check();
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(target));
  EXPECT_NEAR(mass->GetVolume(), 6000, 6000 * kShare);
  const KROMathPoint g = mass->GetCenterOfGravity();
  EXPECT_LT((g - (o + 5 * x + 10 * y + 15 * z)).Norm(), 1.0e-6);
  KROListPtrKROCell faceCells;
  target->GetDomain(1)->GetAllCells(faceCells, 2);
  faceCells.RemoveDuplicates();
  KROListPtrKROFace asFaces;
  for (int k = 1; k <= faceCells.Size(); ++k) asFaces.Append(static_cast<KROFace*>(faceCells[k]));
  std::unique_ptr<KRODynMassProperties2D> area(KRODynCreateMassProperties2D(asFaces));
  EXPECT_NEAR(area->GetArea(), 2200, 2200 * kShare);
  // The corners' older vertices hold the vertices made.
  for (auto& c : corners) {
    ASSERT_NE(c.second->PeekVertex(), nullptr);
    EXPECT_LT((c.second->PeekVertex()->GetPoint()->GetMathPoint() - c.first).Norm(), kResolution);
  }
}

TEST_F(M2PyxBody, AShellWhoseSecondFaceFails) {
  const std::vector<KROM2PyxFace*> box = Box(10, 20, 30);
  // A face whose loop misses an edge across a wide gap.
  KROM2PyxFace* broken = Make<KROM2PyxFace>(static_cast<KROMMMFace*>(nullptr), 0u);
  KROM2PyxLoop* loop = Make<KROM2PyxLoop>(broken, static_cast<KROMMMLoop*>(nullptr), 0u);
  broken->AddLoop(loop);
  for (int k = 0; k < 3; ++k) loop->AddEdge(Make<KROM2PyxEdge>(static_cast<KROMMMEdge*>(nullptr), 0u), 1);
  // Four faces in the first pass, three in the others.
  KROM2PyxShell* shell = ExpectSecondFaceFails(box, broken, 10, 0x20002u);
  EXPECT_EQ(shell->GetFaces().size(), 3u);
}

TEST_F(M2PyxBody, AShellWhoseSecondFaceCrossesItself) {
  const std::vector<KROM2PyxFace*> box = Box(10, 20, 30);
  // A bow tie on a plane away from the box: it fails once its face is made.
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 100), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  plane->SetLimits(KROSurLimits(0, 10, 0, 4, plane));
  auto* given = new GivenSurface();
  given->patch = plane;
  givenSurfaces.emplace_back(given);
  KROM2PyxFace* crossed = Make<KROM2PyxFace>(static_cast<KROMMMFace*>(nullptr), 0u);
  crossed->SetSurface(Make<KROM2PyxSurface>(static_cast<KROMMMSurface*>(given), 0u), 1);
  KROM2PyxLoop* loop = Make<KROM2PyxLoop>(crossed, static_cast<KROMMMLoop*>(nullptr), 0u);
  crossed->AddLoop(loop);
  const double tie[4][2] = {{1, 1}, {9, 1}, {1, 3}, {9, 3}};
  std::vector<KROM2PyxVertex*> ends;
  for (int k = 0; k < 4; ++k) ends.push_back(Make<KROM2PyxVertex>(static_cast<KROMMMObject*>(nullptr), 0u));
  for (int k = 0; k < 4; ++k) {
    const double* s = tie[k];
    const double* e = tie[(k + 1) % 4];
    auto* pc = new GivenPCurve();
    pc->piece = factory->CreatePLine(KROSurParam(s[0], s[1]), KROSurParam(e[0], e[1]), plane);
    givenPCurves.emplace_back(pc);
    KROM2PyxEdge* edge = Make<KROM2PyxEdge>(static_cast<KROMMMEdge*>(nullptr), 0u);
    edge->SetVertices(ends[static_cast<size_t>(k)], ends[static_cast<size_t>((k + 1) % 4)]);
    edge->AddPCurve(Make<KROM2PyxPCurve>(static_cast<KROMMMPCurve*>(pc), 0u), 1);
    loop->AddEdge(edge, 1);
  }
  // Four faces in each pass: it fails in the last.
  ExpectSecondFaceFails(box, crossed, 12, 0x20003u);
}

TEST_F(M2PyxBody, AShellWhoseSecondFaceFailsInItsSecondPass) {
  const std::vector<KROM2PyxFace*> box = Box(10, 20, 30);
  // A face on a plane whose only loop holds no edge: its loops are made,
  // but its v-faces find nothing to bound them.
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 100), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  plane->SetLimits(KROSurLimits(0, 10, 0, 10, plane));
  auto* given = new GivenSurface();
  given->patch = plane;
  givenSurfaces.emplace_back(given);
  KROM2PyxFace* empty = Make<KROM2PyxFace>(static_cast<KROMMMFace*>(nullptr), 0u);
  empty->SetSurface(Make<KROM2PyxSurface>(static_cast<KROMMMSurface*>(given), 0u), 1);
  empty->AddLoop(Make<KROM2PyxLoop>(empty, static_cast<KROMMMLoop*>(nullptr), 0u));
  // Four faces in the first two passes, the three kept in the last.
  KROM2PyxShell* shell = ExpectSecondFaceFails(box, empty, 11, static_cast<unsigned>(KROInteropMiscError));
  EXPECT_EQ(shell->GetFaces().size(), 3u);
}

TEST_F(M2PyxBody, AFaceOfAnEmptyLoopMigratedAloneIsRecorded) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  plane->SetLimits(KROSurLimits(0, 4, 0, 4, plane));
  auto* given = new GivenSurface();
  given->patch = plane;
  givenSurfaces.emplace_back(given);
  KROM2PyxFace* empty = Make<KROM2PyxFace>(static_cast<KROMMMFace*>(nullptr), 0u);
  empty->SetSurface(Make<KROM2PyxSurface>(static_cast<KROMMMSurface*>(given), 0u), 1);
  empty->AddLoop(Make<KROM2PyxLoop>(empty, static_cast<KROMMMLoop*>(nullptr), 0u));
  KROBody* target = factory->CreateBody();
  const int before = engine->GetProgressSteps();
  // The failure's analysis raises nothing of its own: the face is recorded.
  EXPECT_NO_THROW(empty->Migrate(target));
  EXPECT_EQ(engine->GetProgressSteps() - before, 1);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ((*failed)[1], empty);
  ASSERT_NE((*errors)[1], nullptr);
  EXPECT_EQ((*errors)[1]->GetNumber(), static_cast<unsigned>(KROInteropMiscError));
  EXPECT_EQ(target->GetNbDomains(), 0);
}

TEST_F(M2PyxBody, AWireOfCurvesEitherWay) {
  GivenCurve first, second;
  first.curves.push_back(factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)));
  // Pieces of a curve given against the wire, from its end.
  second.curves.push_back(factory->CreateLine(KROMathPoint(3, 0, 0), KROMathPoint(2, 0, 0)));
  second.curves.push_back(factory->CreateLine(KROMathPoint(2, 0, 0), KROMathPoint(1, 0, 0)));
  KROM2PyxCurve* a = Make<KROM2PyxCurve>(static_cast<KROMMMCurve*>(&first), 0u);
  KROM2PyxCurve* b = Make<KROM2PyxCurve>(static_cast<KROMMMCurve*>(&second), 0u);
  KROM2PyxWire* wire = Make<KROM2PyxWire>(static_cast<KROMMMWire*>(nullptr), 0u);
  wire->AddCurve(a, 1);
  wire->AddCurve(b, -1);
  KROWire* made = nullptr;
  ASSERT_EQ(wire->Make(made), 1);
  ASSERT_NE(made, nullptr);
  KROListPtrKROCell cells;
  made->GetAllCells(cells, 1);
  EXPECT_EQ(cells.Size(), 3);
  // Nothing to make: no wire, nothing recorded.
  KROM2PyxWire* empty = Make<KROM2PyxWire>(static_cast<KROMMMWire*>(nullptr), 0u);
  EXPECT_EQ(empty->Make(made), 0);
  EXPECT_EQ(made, nullptr);
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  EXPECT_EQ(engine->GetUnsuccessfullObjects(geometry, errors), nullptr);
}

// A body of two wires apart (a segment 3 long; two segments 4 and 5 long
// meeting at a corner) and a third whose second curve cannot be translated
// (its translation raises the curve error, as the older front end does):
// the target holds the two wires, 3 and 9 long, each its own domain; the
// third is recorded as failed with that error, nothing of it left.
TEST_F(M2PyxBody, EveryWireOfABodyIsMadeAndAFailedOneRecorded) {
  GivenCurve single, first, second, good;
  RaisingCurve bad;
  single.curves.push_back(factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(3, 0, 0)));
  first.curves.push_back(factory->CreateLine(KROMathPoint(0, 5, 0), KROMathPoint(0, 9, 0)));
  second.curves.push_back(factory->CreateLine(KROMathPoint(0, 9, 0), KROMathPoint(3, 13, 0)));
  good.curves.push_back(factory->CreateLine(KROMathPoint(0, 0, 7), KROMathPoint(2, 0, 7)));
  const auto wireOf = [&](std::vector<KROMMMCurve*> curves) {
    KROM2PyxWire* wire = Make<KROM2PyxWire>(static_cast<KROMMMWire*>(nullptr), 0u);
    for (KROMMMCurve* c : curves) wire->AddCurve(Make<KROM2PyxCurve>(c, 0u), 1);
    return wire;
  };
  KROM2PyxWire* broken = wireOf({&good, &bad});
  KROM2PyxBody* body = Make<KROM2PyxBody>(static_cast<KROMMMBody*>(nullptr), 0u);
  body->AddWire(wireOf({&single}));
  body->AddWire(broken);
  body->AddWire(wireOf({&first, &second}));
  KROBody* target = factory->CreateBody();
  body->Migrate(target);
  ASSERT_EQ(target->GetNbDomains(), 2);
  const double lengths[2] = {3, 9};
  const int sizes[2] = {1, 2};
  for (int w = 1; w <= 2; ++w) {
    ASSERT_NE(dynamic_cast<KROWire*>(target->GetDomain(w)), nullptr);
    KROListPtrKROCell cells;
    target->GetDomain(w)->GetAllCells(cells, 1);
    ASSERT_EQ(cells.Size(), sizes[w - 1]);
    double length = 0;
    for (int k = 1; k <= cells.Size(); ++k) {
      KROVertex *s = nullptr, *f = nullptr;
      static_cast<KROEdge*>(cells[k])->GetVertices(&s, &f);
      double a[3], b[3];
      s->GetPoint()->GetCoord(a);
      f->GetPoint()->GetCoord(b);
      length += KROMathPoint(a[0], a[1], a[2]).DistanceTo(KROMathPoint(b[0], b[1], b[2]));
    }
    EXPECT_NEAR(length, lengths[w - 1], lengths[w - 1] * kShare);
  }
  KROListPtrKROGeometry geometry;
  KROListPtrKROError* errors = nullptr;
  KROM2PyxObjects* failed = engine->GetUnsuccessfullObjects(geometry, errors);
  ASSERT_NE(failed, nullptr);
  ASSERT_EQ(failed->Size(), 1);
  EXPECT_EQ((*failed)[1], broken);
  ASSERT_NE((*errors)[1], nullptr);
  EXPECT_TRUE((*errors)[1]->IsAKindOf(KROInteropInternalError::ClassName()));
  EXPECT_EQ((*errors)[1]->GetNumber(), static_cast<unsigned>(KROInteropCurveError));
}
}  // namespace
