// Booleans of solids and skins: selection, sewing of coincident cells,
// cavities, merging of coplanar faces and journals, on bodies that touch or
// nest (the intersection engine then has nothing to cut); the booleans that
// need the engine's cuts run where the engine library is built.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROBoundaryIterator.h"
#include "KROAnalyticPairs.h"
#include "KROClosedFormVolumes.h"
#include "KROEdgeCurveTrees.h"
#include "KROError.h"
#include "KROGeomAlgosCores.h"
#include "KROLoop.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTestEngines.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROVolume.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROTestRaised.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROMathPoint2D.h"
#include "KROSurLimits.h"
#include "KROCrvLimits.h"

namespace {

using kro_fixtures::NoCutEngine;

struct Counts {
  int volumes = 0, shells = 0, faces = 0, edges = 0, vertices = 0, loops = 0;
};

Counts Count(KROBody* b) {
  Counts c;
  KROListPtrKROCell cells;
  b->GetAllCells(cells, -1);
  for (int i = 1; i <= cells.Size(); ++i) {
    switch (cells[i]->GetDimension()) {
      case 0: ++c.vertices; break;
      case 1: ++c.edges; break;
      case 2: ++c.faces; c.loops += cells[i]->GetNbDomains(); break;
      case 3: ++c.volumes; c.shells += cells[i]->GetNbDomains(); break;
    }
  }
  return c;
}

std::string Catch(const std::function<void()>& fn) { return kro_test_support::RaisedError(fn); }

class BooleanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    kro_fixtures::LoadedEngine();
    KROTopEngineRegistry::Register(&engine);
  }
  void TearDown() override {
    KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
    PLXCloseRootContainer(f);
  }
  KROBody* Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return kro_test::BuildCuboid(f, KROMathPoint(x0, y0, z0), KROMathPoint(x1, y0, z0), KROMathPoint(x0, y1, z0),
                                 KROMathPoint(x0, y0, z1))
        .body;
  }
  // Position of a point in the body's volumes: 1 inside one, 0 on a
  // boundary, -1 outside all.
  int Where(KROBody* b, const KROMathPoint& p) {
    KROListPtrKROCell volumes;
    b->GetAllCells(volumes, 3);
    int answer = -1;
    for (int i = 1; i <= volumes.Size(); ++i)
      answer = std::max(answer, kro_platform::KROPointInVolumeCell(static_cast<KROVolume*>(volumes[i]), p, 1e-6));
    return answer;
  }
  void CheckJournal(KROPLXJournalList& journal, KROBody* result, KROBody* a, KROBody* b) {
    KROTopCheckJournal checker(&journal, result, a, 1);
    checker.AddInputBody(b, 0);
    try {
      checker.Check();
    } catch (KROErrorThrow& e) {
      ADD_FAILURE() << e.Get()->GetMsgId() << " " << e.Get()->GetMessageText();
    }
  }

  KROGeoFactory* f = nullptr;
  NoCutEngine engine;
};

TEST_F(BooleanTest, BoxesSharingAFace) {
  struct Case {
    int operation;  // 1 union, 2 intersection, 3 difference
    int volumes, faces;
    double volume;
    std::vector<std::pair<KROMathPoint, int>> probes;
  } cases[] = {
      {1, 1, 6, 2000, {{{5, 5, 5}, 1}, {{15, 5, 5}, 1}, {{10, 5, 5}, 1}, {{25, 5, 5}, -1}}},
      {2, 0, 0, 0, {}},
      {3, 1, 6, 1000, {{{5, 5, 5}, 1}, {{15, 5, 5}, -1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.operation);
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    KROBody* b = Box(10, 0, 0, 20, 10, 10);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = k.operation == 1 ? op.Union(a, b) : k.operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    ASSERT_NE(r, nullptr);
    const Counts c = Count(r);
    EXPECT_EQ(c.volumes, k.volumes) << k.operation;
    EXPECT_EQ(c.faces, k.faces) << k.operation;
    if (c.faces) {
      // Coplanar faces and collinear edges merged: the box [0, 20] x [0, 10]^2.
      EXPECT_EQ(c.edges, 12) << k.operation;
      EXPECT_EQ(c.vertices, 8) << k.operation;
    }
    for (const auto& p : k.probes) EXPECT_EQ(Where(r, p.first), p.second) << k.operation;
    CheckJournal(journal, r, a, b);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), k.volume, 1e-9 * 2000);
    if (c.faces) {
      EXPECT_NO_THROW(r->Check());
    }
  }
}

TEST_F(BooleanTest, NestedAndDisjointBoxes) {
  struct Case {
    int operation;
    bool nested;
    int volumes, shells, faces;
    double volume;
    std::vector<std::pair<KROMathPoint, int>> probes;
  } cases[] = {
      {3, true, 1, 2, 12, 936, {{{1, 1, 1}, 1}, {{5, 5, 5}, -1}}},  // a cavity
      {2, true, 1, 1, 6, 64, {{{5, 5, 5}, 1}, {{1, 1, 1}, -1}}},
      {1, true, 1, 1, 6, 1000, {{{5, 5, 5}, 1}, {{1, 1, 1}, 1}}},
      {1, false, 2, 2, 12, 2000, {{{5, 5, 5}, 1}, {{25, 5, 5}, 1}, {{15, 5, 5}, -1}}},
      {2, false, 0, 0, 0, 0, {}},
      {3, false, 1, 1, 6, 1000, {{{5, 5, 5}, 1}, {{25, 5, 5}, -1}}},
  };
  for (const Case& k : cases) {
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    KROBody* b = k.nested ? Box(3, 3, 3, 7, 7, 7) : Box(20, 0, 0, 30, 10, 10);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = k.operation == 1 ? op.Union(a, b) : k.operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    const Counts c = Count(r);
    EXPECT_EQ(c.volumes, k.volumes) << k.operation << k.nested;
    EXPECT_EQ(c.shells, k.shells) << k.operation << k.nested;
    EXPECT_EQ(c.faces, k.faces) << k.operation << k.nested;
    for (const auto& p : k.probes) EXPECT_EQ(Where(r, p.first), p.second) << k.operation << k.nested;
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), k.volume, 1e-9 * 2000) << k.operation << k.nested;
    CheckJournal(journal, r, a, b);
  }
}

// Pads and pockets sketched on the top face of a box, inside it or touching
// its edge x = 0: only coincident faces and edges meet, no face crosses
// another.
TEST_F(BooleanTest, PadsAndPocketsOnAFace) {
  struct Case {
    const char* name;
    int operation;
    double x0, y0, z0, x1, y1, z1;
    double volume;
    int faces, edges, vertices, loops;
  } cases[] = {
      {"pad inside the top face", 1, 3, 3, 10, 7, 7, 12, 1032, 11, 24, 16, 12},
      {"pocket inside the top face", 3, 3, 3, 8, 7, 7, 10, 968, 11, 24, 16, 12},
      {"pad touching an edge", 1, 0, 3, 10, 4, 7, 12, 1032, 10, 24, 16, 10},
      {"pocket touching an edge", 3, 0, 3, 8, 4, 7, 10, 968, 10, 24, 16, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    KROBody* b = Box(k.x0, k.y0, k.z0, k.x1, k.y1, k.z1);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = nullptr;
    try {
      r = k.operation == 1 ? op.Union(a, b) : op.Diff(a, b);
    } catch (KROErrorThrow& e) {
      ADD_FAILURE() << e.Get()->GetMessageText();
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), k.volume, 1e-9 * 2000);
    const Counts c = Count(r);
    EXPECT_EQ(c.volumes, 1);
    EXPECT_EQ(c.faces, k.faces);
    EXPECT_EQ(c.edges, k.edges);
    EXPECT_EQ(c.vertices, k.vertices);
    EXPECT_EQ(c.loops, k.loops);
    EXPECT_EQ(c.vertices - c.edges + c.faces - (c.loops - c.faces), 2);
    EXPECT_NO_THROW(r->Check());
    CheckJournal(journal, r, a, b);
  }
}

using kro_test::BuildRectangleSkin;

double Area(KROCell* face) {
  double a = 0.0;
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) a += static_cast<KROLoop*>(face->GetDomain(d))->CalcArea();
  return a;
}

TEST_F(BooleanTest, SkinsLyingOnOnePlane) {
  // Two rectangles overlapping on [5, 10] x [0, 10], and a third one only
  // touching the first along x = 10.
  kro_test::Solid a = BuildRectangleSkin(f, 0, 0, 10, 10);
  kro_test::Solid b = BuildRectangleSkin(f, 5, 0, 15, 10);
  kro_test::Solid c = BuildRectangleSkin(f, 10, 0, 20, 10);
  KROTopologicalOperator op(f);
  KROBody* common = op.IntersectShells(a.shell, b.shell, a.body, b.body);
  KROListPtrKROCell faces;
  common->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_NEAR(Area(faces[1]), 50.0, 1e-9);
  KROListPtrKROCell supports;
  op.GetAllCellSupports(faces[1], supports);
  ASSERT_EQ(supports.Size(), 2);
  EXPECT_EQ(supports[1], a.faces[0]);
  EXPECT_EQ(supports[2], b.faces[0]);
  int count = 0;
  EXPECT_EQ(op.GetCellSupport(faces[1], b.faces[0], &count), b.faces[0]);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(op.GetCellSupport(a.faces[0]), nullptr);  // not made by an intersection
  // The region lies on both faces: a mark of a face lying on each, in the
  // context (the face's body, the intersection).
  for (const kro_test::Solid* s : {&a, &b}) {
    std::vector<kro_topoops::KROTopMark> marks;
    kro_topoops::KROTopGetMarks(s->faces[0], marks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, kro_topoops::KROTopMarkLyingFace);
    EXPECT_EQ(marks[0].cell, faces[1]);
    EXPECT_EQ(marks[0].markedBody, s->body);
    EXPECT_EQ(marks[0].markingBody, common);
    EXPECT_EQ(kro_topoops::KROTopGetMarkStatus(s->faces[0]), 32);
  }
  // Skin booleans: union 150, difference 50 (A's piece not under B).
  struct Case {
    int operation;
    double area;
    int faces;
  } cases[] = {{1, 150.0, 1}, {2, 50.0, 1}, {3, 50.0, 1}};  // the union merged into one face
  for (const Case& k : cases) {
    KROBody* r = k.operation == 1 ? op.Union(a.body, b.body) : k.operation == 2 ? op.Inter(a.body, b.body)
                                                                                : op.Diff(a.body, b.body);
    KROListPtrKROCell pieces;
    r->GetAllCells(pieces, 2);
    double total = 0.0;
    for (int i = 1; i <= pieces.Size(); ++i) total += Area(pieces[i]);
    EXPECT_NEAR(total, k.area, 1e-9) << k.operation;
    EXPECT_EQ(pieces.Size(), k.faces) << k.operation;
  }
  // Faces touching along an edge only: no common region.
  KROBody* touching = op.IntersectShells(a.shell, c.shell, a.body, c.body);
  KROListPtrKROCell none;
  touching->GetAllCells(none, 2);
  EXPECT_EQ(none.Size(), 0);
  EXPECT_EQ(Catch([&] { op.IntersectWires(a.shell, c.shell, a.body, c.body); }), "KROTopObInError:TopObInDimension");
}

// A hole in a skin covering a whole cylinder: the difference with a disc
// on the cylinder straddling its seam.
TEST_F(BooleanTest, HoleAcrossTheSeamOfAClosedSkin) {
  const double r = 2.0, h = 10.0;
  kro_test::Solid skin = kro_test::BuildCylinderSkin(f, r, h);
  KROSurface* cyl = skin.faces[0]->GetSurface();
  // The disc: one closed edge, a circle of radius 1 about (0, 5).
  KROBody* disc = f->CreateBody();
  KRODomain* shell = disc->CreateShell(3);
  disc->AddDomain(shell);
  KROFace* face = disc->CreateFace();
  face->SetSurface(cyl, 1);
  KROLoop* loop = disc->CreateLoop(1);
  face->AddDomain(loop);
  KROPCircle* circle = f->CreatePCircle(1.0, KROSurParam(0, 5), 0.0, 2.0 * KROPI, cyl);
  KROEdge* e = disc->CreateEdge();
  KROVertex* v = kro_test::NewVertex(f, disc);
  kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {circle});
  kro_test::BindEdge(e, g, v, v);
  face->AddBoundingCell(e, 1, loop, circle);
  e->SetGeometryOnFace(face, 1, circle, g.start, g.end);
  loop->Done();
  shell->AddCell(face, 1);
  disc->Completed(1, "Disc");
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal);
  KROBody* r1 = op.Diff(skin.body, disc);
  KROListPtrKROCell faces;
  r1->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_NEAR(Area(faces[1]), 2.0 * KROPI * r * h - KROPI, 1e-6);
  CheckJournal(journal, r1, skin.body, disc);
  // The intersection is the disc, in two pieces on either side of the seam.
  KROBody* r2 = op.Inter(skin.body, disc);
  KROListPtrKROCell common;
  r2->GetAllCells(common, 2);
  double area = 0.0;
  for (int i = 1; i <= common.Size(); ++i) area += Area(common[i]);
  EXPECT_NEAR(area, KROPI, 1e-6);
}

// The operands may be removed after the boolean: the result keeps every
// cell it holds.
TEST_F(BooleanTest, ResultOutlivesItsOperands) {
  for (int operation : {1, 3}) {
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    KROBody* b = Box(3, 3, 10, 7, 7, 12);
    KROTopologicalOperator op(f);
    KROBody* r = operation == 1 ? op.Union(a, b) : op.Diff(a, b);
    const double volume = KROBodyChecker::ComputeVolume(r);
    op.RemoveBody(a);
    op.RemoveBody(b);
    EXPECT_NO_THROW(r->Check()) << operation;
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), volume, 1e-9) << operation;
    EXPECT_EQ(Count(r).faces, operation == 1 ? 11 : 6) << operation;
  }
}

TEST_F(BooleanTest, BadInputLeavesNothing) {
  KROBody* a = Box(0, 0, 0, 10, 10, 10);
  KROBody* empty = f->CreateBody();
  KROTopologicalOperator op(f);
  const int before = f->GetNbObjects();
  auto key = Catch;
  EXPECT_EQ(key([&] { op.Union(a, nullptr); }), "KROTopObInError:TopObInNull");
  EXPECT_EQ(key([&] { op.Diff(a, empty); }), "KROTopObInError:TopObInDimension");
  EXPECT_EQ(key([&] { op.Inter(a, a); }), "KROTopObInError:TopObInSameBody");
  // A body of another factory, a removed body.
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* foreign = g->CreateBody();
  EXPECT_EQ(key([&] { op.Union(a, foreign); }), "KROTopObInError:TopObInForeign");
  PLXCloseRootContainer(g);
  KROBody* removed = f->CreateBody();
  op.RemoveBody(removed);
  EXPECT_EQ(key([&] { op.Union(removed, a); }), "KROTopObInError:TopObInRemoved");
  EXPECT_EQ(f->GetNbObjects(), before);
  KROTopEngineRegistry::Register(nullptr);
  KROBody* b = Box(20, 0, 0, 30, 10, 10);
  const int withB = f->GetNbObjects();
  EXPECT_EQ(key([&] { op.Union(a, b); }), "KROTopObIntError:TopObIntNoEngine");
  EXPECT_EQ(f->GetNbObjects(), withB);
}

// An engine answering, for a wire and a skin, a vertex on the first
// boundary edge of the skin's face and an edge inside the face.
class PointAndEdgeEngine : public KROTopEngine {
 public:
  void Intersect(KROGeoFactory* f, KROBody*, KROBody* skin, KROPLXJournalList*, KROTopEngineIntersection& out) override {
    out.result = f->CreateBody();
    KROListPtrKROCell faces, edges;
    skin->GetAllCells(faces, 2);
    skin->GetAllCells(edges, 1);
    vertex = out.result->CreateVertex();
    edge = out.result->CreateEdge();
    KROTopEngineCell v, e;
    v.cell = vertex;
    v.supports = {{edges[1], 1}, {faces[1], 2}};
    e.cell = edge;
    e.supports = {{faces[1], -1}};
    out.cells = {v, e};
  }
  KROVertex* vertex = nullptr;
  KROEdge* edge = nullptr;
};

TEST_F(BooleanTest, WireAndSkinIntersectionRecordsAndMarks) {
  kro_test::Solid skin = BuildRectangleSkin(f, 0, 0, 10, 10);
  kro_test::Solid wire = BuildRectangleSkin(f, 20, 0, 30, 10);  // an edge of it makes the wire
  PointAndEdgeEngine points;
  KROTopEngineRegistry::Register(&points);
  KROTopologicalOperator op(f);
  KROBody* tool = f->CreateBody();
  KRODomain* chain = tool->CreateWire();
  tool->AddDomain(chain);
  chain->AddCell(wire.edges[0], 1);
  KROBody* r = op.IntersectWireShell(chain, skin.shell, tool, skin.body);
  ASSERT_NE(r, nullptr);
  int count = 0;
  EXPECT_EQ(op.GetCellSupport(points.vertex), skin.edges[0]);
  EXPECT_EQ(op.GetCellSupport(points.vertex, skin.faces[0], &count), skin.edges[0]);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(op.GetCellSupport(points.edge), skin.faces[0]);
  std::vector<kro_topoops::KROTopMark> marks;
  kro_topoops::KROTopGetMarks(skin.faces[0], marks);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].kind, kro_topoops::KROTopMarkBoundaryCut);
  EXPECT_EQ(marks[0].along, skin.edges[0]);
  EXPECT_EQ(marks[1].kind, kro_topoops::KROTopMarkInside);
  EXPECT_EQ(marks[1].side, -1);
  EXPECT_EQ(kro_topoops::KROTopGetMarkStatus(skin.faces[0]), 3);
  kro_topoops::KROTopRemoveMarks(skin.body, r);
  EXPECT_EQ(kro_topoops::KROTopGetMarkStatus(skin.faces[0]), 0);
  KROTopEngineRegistry::Register(&engine);
}

// An engine that keeps values under one key of its own during a call.
class KeyedEngine : public NoCutEngine {
 public:
  void GetAttributeKeys(std::vector<int32_t>& keys) const override { keys = {key}; }
  int32_t key = 2000001;
};

TEST_F(BooleanTest, CleanTemporaryBooleanRemovesTheEngineKeysOnly) {
  KeyedEngine keyed;
  KROTopEngineRegistry::Register(&keyed);
  kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                              KROMathPoint(0, 0, 1));
  const int32_t other = 2000002;
  for (KROFace* face : box.faces) {
    face->PutAttribute(keyed.key, int32_t(1));
    face->PutAttribute(other, int32_t(2));
    kro_topoops::KROTopMark m;
    m.cell = box.edges[0];
    kro_topoops::KROTopAddMark(face, m);
  }
  box.edges[0]->PutAttribute(keyed.key, static_cast<void*>(nullptr));
  KROTopologicalOperator op(f);
  op.CleanTemporaryBoolean(box.body);
  for (KROFace* face : box.faces) {
    EXPECT_EQ(face->HasAttribute(keyed.key), 0);
    EXPECT_EQ(face->HasAttribute(other), 1);
    EXPECT_EQ(kro_topoops::KROTopGetMarkStatus(face), 0);
  }
  EXPECT_EQ(box.edges[0]->HasAttribute(keyed.key), 0);
  EXPECT_EQ(Catch([&] { op.CleanTemporaryBoolean(nullptr); }), "KROTopObInError:TopObInNull");
  KROTopEngineRegistry::Register(&engine);
}

// An engine handing over an intersection edge without geometry lying on a
// face of the first body: the boolean fails while cutting.
class BrokenEngine : public KROTopEngine {
 public:
  void Intersect(KROGeoFactory* f, KROBody* a, KROBody*, KROPLXJournalList*, KROTopEngineIntersection& out) override {
    out.result = f->CreateBody();
    KROEdge* e = out.result->CreateEdge();
    KRODomain* wire = out.result->CreateWire();
    out.result->AddDomain(wire);
    wire->AddCell(e, 1);
    KROListPtrKROCell faces;
    a->GetAllCells(faces, 2);
    KROTopEngineCell c;
    c.cell = e;
    c.supports.push_back({faces[1], -1});
    out.cells.push_back(c);
  }
};

TEST_F(BooleanTest, FailureInsideTheBooleanLeavesNothing) {
  KROBody* a = Box(0, 0, 0, 10, 10, 10);
  KROBody* b = Box(20, 0, 0, 30, 10, 10);
  BrokenEngine broken;
  KROTopEngineRegistry::Register(&broken);
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal);
  const int before = f->GetNbObjects();
  EXPECT_EQ(Catch([&] { op.Union(a, b); }), "KROTopObIntError:TopObIntNoPCurve");
  EXPECT_EQ(f->GetNbObjects(), before);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  EXPECT_EQ(Count(a).faces, 6);
  EXPECT_NO_THROW(a->Check());
  KROTopEngineRegistry::Register(&engine);
}

// With the intersection engine: pads, pockets, a through hole and boxes in
// general position. Enabled once the engine library is built.
class EngineBooleanTest : public BooleanTest {
 protected:
  void SetUp() override {
#ifdef KRO_WITHOUT_ENGINE_LIBRARY
    // The engine library is built with the system's operators, which a
    // build of the platform alone leaves out.
    GTEST_SKIP() << "the intersection engine is not part of this build";
#endif
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  }
  void TearDown() override {
    if (f) PLXCloseRootContainer(f);
  }
  // Every face of the result comes from a face of an operand.
  void NamesInputFaces(KROPLXJournalList& journal, KROBody* r, KROBody* a, KROBody* b) {
    KROListPtrKROCell faces;
    r->GetAllCells(faces, 2);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROListPtrKROGeometry firsts = journal.FindFirsts(faces[i]);
      bool fromInput = false;
      for (int k = 1; k <= firsts.Size(); ++k) {
        const KROCell* c = dynamic_cast<const KROCell*>(firsts[k]);
        fromInput = fromInput || (c && c->GetDimension() == 2 && (a->HoldsCell(c) || b->HoldsCell(c)));
      }
      EXPECT_TRUE(fromInput) << "face " << faces[i]->GetPersistentTag();
    }
  }
};

// Two boxes in general position (the second turned about two axes, its
// corner inside the first): the volumes satisfy |A u B| + |A n B| = |A| + |B|
// and |A - B| = |A| - |A n B|.
TEST_F(EngineBooleanTest, BoxesInGeneralPosition) {
  ASSERT_NE(KROTopEngineRegistry::Find(), nullptr);
  const double a1 = 0.3, a2 = 0.2;
  const KROMathVector u(std::cos(a1) * 10, std::sin(a1) * 10, 0);
  const KROMathVector v(-std::sin(a1) * std::cos(a2) * 10, std::cos(a1) * std::cos(a2) * 10, std::sin(a2) * 10);
  const KROMathVector w = (u ^ v) * (10.0 / (u ^ v).Norm());
  double volume[4] = {};
  for (int operation = 1; operation <= 3; ++operation) {
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    const KROMathPoint o(6, 5, 4);
    KROBody* b = kro_test::BuildCuboid(f, o, o + u, o + v, o + w).body;
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    ASSERT_NE(r, nullptr);
    volume[operation] = KROBodyChecker::ComputeVolume(r);
    EXPECT_EQ(Count(r).volumes, 1) << operation;
    EXPECT_NO_THROW(r->Check()) << operation;
    CheckJournal(journal, r, a, b);
  }
  EXPECT_GT(volume[2], 0.0);
  EXPECT_NEAR(volume[1] + volume[2], 2000.0, 1e-6);
  EXPECT_NEAR(volume[3], 1000.0 - volume[2], 1e-6);
}

// A session running booleans of one frozen box and one turned box over and
// over, each result removed and the removed objects reclaimed: the cutting
// records (marks, contexts, origins of the frozen box's duplicates,
// disconnection data), the lying-on records and the factory's live objects
// are the same after every run as after the first.
TEST_F(EngineBooleanTest, RepeatedBooleansKeepTheRecordsBounded) {
  ASSERT_NE(KROTopEngineRegistry::Find(), nullptr);
  const kro_test::Solid frozen = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                       KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 10), 1);
  const double a1 = 0.4, a2 = 0.25;
  const KROMathVector u(std::cos(a1) * 8, std::sin(a1) * 8, 0);
  const KROMathVector v(-std::sin(a1) * std::cos(a2) * 8, std::cos(a1) * std::cos(a2) * 8, std::sin(a2) * 8);
  const KROMathVector w = (u ^ v) * (8.0 / (u ^ v).Norm());
  const KROMathPoint o(6, 5, 4);
  KROBody* turned = kro_test::BuildCuboid(f, o, o + u, o + v, o + w).body;
  kro_topoops::KROTopCuttingSizes first;
  size_t firstLyingOn = 0;
  int firstObjects = 0;
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    const int operation = 1 + run % 3;
    {
      KROPLXJournalList journal;
      KROTopologicalOperator op(f, &journal);
      KROBody* r = operation == 1 ? op.Union(frozen.body, turned)
                                  : operation == 2 ? op.Inter(frozen.body, turned) : op.Diff(frozen.body, turned);
      ASSERT_NE(r, nullptr);
      EXPECT_GT(KROBodyChecker::ComputeVolume(r), 0.0);
      op.RemoveBody(r);
    }
    f->ReclaimRemoved();
    const kro_topoops::KROTopCuttingSizes now = kro_topoops::KROTopGetCuttingSizes(f);
    if (run == 0) {
      first = now;
      firstLyingOn = kro_topoops::KROTopCountLyingOn(f);
      firstObjects = f->GetNbObjects();
      continue;
    }
    EXPECT_EQ(now.carriers, first.carriers);
    EXPECT_EQ(now.marks, first.marks);
    EXPECT_EQ(now.contexts, first.contexts);
    EXPECT_EQ(now.origins, first.origins);
    EXPECT_EQ(now.disconnect, first.disconnect);
    EXPECT_EQ(kro_topoops::KROTopCountLyingOn(f), firstLyingOn);
    EXPECT_EQ(f->GetNbObjects(), firstObjects);
  }
}

// The edges of a body's spherical faces are circles: every curve of their
// edge curves is a circle, a circle of a parameter plane or a line of a
// parameter plane (a meridian or a parallel on the sphere), the section by
// the plane holding a circle in space. Answers the number of 3D circles.
int CirclesOnSpheres(KROBody* body) {
  int circles = 0;
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    if (!static_cast<KROFace*>(faces[i])->GetSurface()->IsATypeOf(KROTypeSphere)) continue;
    std::unique_ptr<KROBoundaryIterator> it(faces[i]->CreateBoundaryIterator());
    while (KROCell* c = it->Next()) {
      if (c->GetDimension() != 1) continue;
      KROEdgeCurve* ec = static_cast<KROEdge*>(c)->GetCurve();
      EXPECT_TRUE(ec);
      if (!ec) continue;
      for (int k = 1; k <= ec->GetNbCurves(); ++k) {
        const KROCurve* curve = ec->GetCurve(k);
        EXPECT_TRUE(curve->IsATypeOf(KROTypeCircle) || curve->IsATypeOf(KROTypePCircle) ||
                    curve->IsATypeOf(KROTypePLine))
            << std::hex << curve->GetTypeCode();
        circles += curve->IsATypeOf(KROTypeCircle) ? 1 : 0;
      }
    }
  }
  return circles;
}

TEST_F(EngineBooleanTest, BoxAndSphere) {
  ASSERT_NE(KROTopEngineRegistry::Find(), nullptr);
  // The sphere of radius 6 about the corner (10, 10, 10): an eighth of it
  // inside the box.
  const double eighth = 4.0 / 3.0 * KROPI * 216.0 / 8.0;
  struct Case {
    int operation;
    double volume;
  } cases[] = {{2, eighth}, {3, 1000.0 - eighth}, {1, 1000.0 + 7.0 * eighth}};
  for (const Case& k : cases) {
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    KROBody* b = kro_test::BuildSphere(f, KROMathPoint(10, 10, 10), 6.0).body;
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = k.operation == 1 ? op.Union(a, b) : k.operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), k.volume, 1e-6 * k.volume) << k.operation;
    EXPECT_EQ(Count(r).volumes, 1) << k.operation;
    EXPECT_GT(CirclesOnSpheres(r), 0) << k.operation;
    // The meridians and the equator of the sphere lie in the box's faces:
    // each shared arc is made once, so the result is a valid body of genus 0;
    // the octant is bounded by 3 quarter discs and 1 spherical triangle, and
    // the notched box keeps 12 edges and 7 of its corners.
    const Counts c = Count(r);
    EXPECT_NO_THROW(r->Check()) << k.operation;
    EXPECT_EQ(c.vertices - c.edges + c.faces, 2) << k.operation;
    if (k.operation == 2) {
      EXPECT_EQ(c.faces, 4);
      EXPECT_EQ(c.edges, 6);
      EXPECT_EQ(c.vertices, 4);
    }
    if (k.operation == 3) {
      EXPECT_EQ(c.faces, 7);
      EXPECT_EQ(c.edges, 15);
      EXPECT_EQ(c.vertices, 10);
    }
    CheckJournal(journal, r, a, b);
  }
}

// A box [0,10]^3 whose edge along z at x = y = 0 is two edges on one line
// (split at z = 4, as a relimitation may leave it), frozen or not, with a
// small box [4,6] x [-1,1] x [2,3] across its face y = 0: the result's face
// x = 0 is the operand's own, so the two edges stay as they are (joining
// them would edit that face: a frozen operand refuses, another would
// change). Union 1002, removal 998; the operand is as it was.
TEST_F(EngineBooleanTest, OperandEdgesOnOneLineStayApart) {
  for (int freeze : {1, 0})
    for (int operation : {1, 3}) {
      SCOPED_TRACE(std::to_string(freeze) + " " + std::to_string(operation));
      std::vector<KROMathPoint> points =
          kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 10, 0),
                               KROMathVector(0, 0, 10));
      points.push_back(KROMathPoint(0, 0, 4));
      std::vector<std::vector<int>> faces = kro_test::BoxFaces();
      faces[1] = {0, 1, 5, 3, 8};
      faces[2] = {0, 8, 3, 6, 2};
      KROBody* a = kro_test::BuildPolyhedron(f, points, faces, freeze).body;
      KROBody* b = Box(4, -1, 2, 6, 1, 3);
      KROPLXJournalList journal;
      KROTopologicalOperator op(f, &journal);
      KROBody* r = nullptr;
      EXPECT_EQ(Catch([&] { r = operation == 1 ? op.Union(a, b) : op.Diff(a, b); }), "");
      ASSERT_NE(r, nullptr);
      EXPECT_NO_THROW(r->Check());
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), operation == 1 ? 1002.0 : 998.0, 1e-9 * 1000.0);
      CheckJournal(journal, r, a, b);
      const Counts c = Count(a);
      EXPECT_EQ(c.faces, 6);
      EXPECT_EQ(c.edges, 13);
      EXPECT_EQ(c.vertices, 9);
      EXPECT_NO_THROW(a->Check());
      EXPECT_NEAR(KROBodyChecker::ComputeVolume(a), 1000.0, 1e-9 * 1000.0);
    }
}

// The result holds its operands' uncut cells, and the pieces of their cut
// edges share their edge curves: pcurves the result's faces need there go
// on edge curves of their own, and both operands' edge curves stay as they
// were (no curve joins them), while the result exists and after it goes.
// The cut: boxes sharing a face (the first's edges around it stand for the
// second's and take its planes' pcurves; the second's sides merge into the
// first's planes), the same turned and sharing part of a face only, a
// torus and a quarter of itself either way (the quarter a boolean's result,
// its cut planes holding the torus's meridian seam on curves of their own,
// read again by the second boolean). The merge: a ball less a concentric ball (the cavity's
// faces lie on two spheres of one geometry; nothing is cut), the same
// turned, and cylinders stacked on one axis (their sides merge on a longer
// cylinder).
TEST_F(EngineBooleanTest, MergedFacesLeaveTheOperandsEdgeCurves) {
  const KROMathAxis tilted(KROMathPoint(-2, 1, 4), KROMathVector(1, 0, 0), KROMathVector(0, 0.6, 0.8),
                           KROMathVector(0, -0.8, 0.6));
  const auto turnedBox = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
    return kro_test::BuildCuboid(f, kro_test::Turned(x0, y0, z0), kro_test::Turned(x1, y0, z0),
                                 kro_test::Turned(x0, y1, z0), kro_test::Turned(x0, y0, z1))
        .body;
  };
  const double torus = kro_test::TorusVolume(6.0, 2.0);
  // A quarter of the torus (6, 2): itself a boolean's result.
  const auto quarter = [&] {
    KROTopologicalOperator op(f);
    return op.Inter(kro_test::BuildTorus(f, KROMathAxis(), 6.0, 2.0).body,
                    kro_test::BuildCuboid(f, KROMathPoint(0, 0, -3), KROMathPoint(10, 0, -3), KROMathPoint(0, 10, -3),
                                          KROMathPoint(0, 0, 3))
                        .body);
  };
  struct Case {
    const char* name;
    int operation;
    std::function<KROBody*()> a, b;
    double volume;
  } cases[] = {
      {"boxes sharing a face", 1, [&] { return Box(0, 0, 0, 10, 10, 10); }, [&] { return Box(10, 0, 0, 20, 10, 10); },
       2000},
      {"turned boxes sharing part of a face", 1, [&] { return turnedBox(0, 0, 0, 10, 10, 10); },
       [&] { return turnedBox(10, 4, 3, 16, 14, 8); }, 1300},
      {"turned boxes sharing part of a face, difference", 3, [&] { return turnedBox(0, 0, 0, 10, 10, 10); },
       [&] { return turnedBox(6, 4, 0, 16, 14, 5); }, 1000 - 4 * 6 * 5},
      {"a quarter of a torus and the torus", 1,
       quarter,
       [&] { return kro_test::BuildTorus(f, KROMathAxis(), 6.0, 2.0).body; }, torus},
      {"torus less a quarter of itself", 3, [&] { return kro_test::BuildTorus(f, KROMathAxis(), 6.0, 2.0).body; },
       quarter,
       torus * 3 / 4},
      {"ball less a concentric ball", 3, [&] { return kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 10).body; },
       [&] { return kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 9).body; }, 4 * KROPI * (1000 - 729) / 3},
      {"turned ball less a concentric ball", 3, [&] { return kro_test::BuildSphere(f, tilted, 10).body; },
       [&] { return kro_test::BuildSphere(f, tilted, 9).body; }, 4 * KROPI * (1000 - 729) / 3},
      {"stacked cylinders", 1,
       [&] { return kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5).body; },
       [&] { return kro_test::BuildCylinder(f, KROMathPoint(0, 0, 10), KROMathPoint(0, 0, 20), 5).body; },
       500 * KROPI},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROBody* a = k.a();
    KROBody* b = k.b();
    const std::vector<kro_test::EdgeCurveTree> beforeA = kro_test::EdgeCurveTrees(a),
                                               beforeB = kro_test::EdgeCurveTrees(b);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = nullptr;
    EXPECT_EQ(Catch([&] { r = k.operation == 1 ? op.Union(a, b) : op.Diff(a, b); }), "");
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), k.volume, 1e-9 * k.volume);
    EXPECT_NO_THROW(r->Check());
    CheckJournal(journal, r, a, b);
    EXPECT_TRUE(kro_test::EdgeCurveTrees(a) == beforeA);
    EXPECT_TRUE(kro_test::EdgeCurveTrees(b) == beforeB);
    f->Remove(r, 0);
    EXPECT_TRUE(kro_test::EdgeCurveTrees(a) == beforeA);
    EXPECT_TRUE(kro_test::EdgeCurveTrees(b) == beforeB);
    EXPECT_NO_THROW(a->Check());
    EXPECT_NO_THROW(b->Check());
  }
}

TEST_F(EngineBooleanTest, PadsPocketsAndAThroughHole) {
  ASSERT_NE(KROTopEngineRegistry::Find(), nullptr);
  struct Case {
    const char* name;
    int operation;
    double x0, y0, z0, x1, y1, z1;  // the tool box (or the cylinder's axis box)
    bool cylinder;
    double volume;
    int faces, edges, vertices, loops;  // -1: not checked
  } cases[] = {
      {"shared face", 1, 10, 0, 0, 20, 10, 10, false, 2000, 6, -1, -1, -1},
      {"pad inside the top face", 1, 3, 3, 10, 7, 7, 12, false, 1032, 11, 24, 16, 12},
      {"pocket inside the top face", 3, 3, 3, 8, 7, 7, 10, false, 968, 11, 24, 16, 12},
      {"pad touching an edge", 1, 0, 3, 10, 4, 7, 12, false, 1032, 10, 24, 16, -1},
      {"pocket touching an edge", 3, 0, 3, 8, 4, 7, 10, false, 968, 10, 24, 16, -1},
      {"through hole", 3, 5, 5, -1, 5, 5, 11, true, 1000 - 40 * KROPI, -1, -1, -1, -1},
      {"general union", 1, 5, 5, 5, 15, 15, 15, false, 1875, 12, -1, -1, -1},
      {"general intersection", 2, 5, 5, 5, 15, 15, 15, false, 125, 6, -1, -1, -1},
      {"general difference", 3, 5, 5, 5, 15, 15, 15, false, 875, 9, -1, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KROBody* a = Box(0, 0, 0, 10, 10, 10);
    KROBody* b = k.cylinder ? kro_test::BuildCylinder(f, KROMathPoint(k.x0, k.y0, k.z0),
                                                      KROMathPoint(k.x1, k.y1, k.z1), 2.0)
                                  .body
                            : Box(k.x0, k.y0, k.z0, k.x1, k.y1, k.z1);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = k.operation == 1 ? op.Union(a, b) : k.operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), k.volume, 1e-9 * 2000);
    const Counts c = Count(r);
    EXPECT_EQ(c.volumes, 1);
    if (k.faces >= 0) {
      EXPECT_EQ(c.faces, k.faces);
    }
    if (k.edges >= 0) {
      EXPECT_EQ(c.edges, k.edges);
    }
    if (k.vertices >= 0) {
      EXPECT_EQ(c.vertices, k.vertices);
    }
    if (k.loops >= 0) {
      EXPECT_EQ(c.loops, k.loops);
    }
    // Euler-Poincare with loops: V - E + F - (L - F) = 2 (1 - genus).
    const int genus = k.cylinder ? 1 : 0;
    EXPECT_EQ(c.vertices - c.edges + c.faces - (c.loops - c.faces), 2 * (1 - genus));
    EXPECT_NO_THROW(r->Check());
    CheckJournal(journal, r, a, b);
    NamesInputFaces(journal, r, a, b);
  }
}

}  // namespace

namespace {

// Volumes, lumps and genus of each result, shell by shell: V - E + F - (L - F)
// = 2 (1 - g) for a shell of genus g.
struct Shape {
  double volume;
  int lumps;
  int genus;  // of every shell; -1 when the shells differ
};

class AnalyticBooleanTest : public EngineBooleanTest {
 protected:
  // Runs the operation and checks the result against the expected shape;
  // answers the result (null when the operation raised).
  KROBody* Run(int operation, KROBody* a, KROBody* b, const Shape& expected, double relative = 1e-6) {
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal);
    KROBody* r = nullptr;
    try {
      r = operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    } catch (KROErrorThrow& e) {
      ADD_FAILURE() << "operation " << operation << " raised " << e.Get()->GetMsgId() << " "
                    << e.Get()->GetMessageText();
      return nullptr;
    }
    // The checker's flux sum; the volumes of the crossing pairs at precision
    // 1e-9 are checked with the mass properties of the analysis tools
    // (CrossingAnalyticPairMassTest in test_mass_properties.cpp).
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), expected.volume, relative * std::max(1.0, expected.volume))
        << "operation " << operation;
    KROListPtrKROCell volumes;
    r->GetAllCells(volumes, 3);
    int lumps = 0;
    for (int i = 1; i <= r->GetNbDomains(); ++i) lumps += r->GetDomain(i)->GetLowDimension() == 3 ? 1 : 0;
    EXPECT_EQ(lumps, expected.lumps) << "operation " << operation;
    for (int i = 1; i <= volumes.Size() && expected.genus >= 0; ++i)
      for (int s = 1; s <= volumes[i]->GetNbDomains(); ++s)
        EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(volumes[i]->GetDomain(s)), 2 * (1 - expected.genus))
            << "operation " << operation;
    try {
      r->Check();
    } catch (KROErrorThrow& e) {
      ADD_FAILURE() << "operation " << operation << ": " << e.Get()->GetMsgId() << " " << e.Get()->GetMessageText();
    }
    CheckJournal(journal, r, a, b);
    return r;
  }
};

// A pair of solids, the volume they share and the shape of each result:
// union, intersection, first minus second, second minus first. Each pair
// runs in both argument orders.
using Pair = kro_test::AnalyticPair;
using kro_test::kPi;
using kro_test::Turned;
using kro_test::UnitBox;

class AnalyticPairTest : public AnalyticBooleanTest, public ::testing::WithParamInterface<Pair> {};

TEST_P(AnalyticPairTest, VolumesLumpsAndGenus) {
  const Pair& p = GetParam();
  const double volumes[4] = {p.first_volume + p.second_volume - p.common, p.common, p.first_volume - p.common,
                             p.second_volume - p.common};
  for (int order = 0; order < 2; ++order) {
    for (int operation = 1; operation <= 3; ++operation) {
      SCOPED_TRACE(std::string(order ? "swapped, " : "") + "operation " + std::to_string(operation));
      KROBody* a = (order ? p.second : p.first)(f);
      KROBody* b = (order ? p.first : p.second)(f);
      const int k = operation < 3 ? operation - 1 : 2 + order;
      Run(operation, a, b, {volumes[k], p.lumps[k], p.genus[k]});
    }
  }
}

// The pairs whose solids cross; their volumes at fine precision are
// checked with the mass properties of the analysis tools.
INSTANTIATE_TEST_SUITE_P(Solids, AnalyticPairTest, ::testing::ValuesIn(kro_test::CrossingAnalyticPairs()),
                         kro_test::AnalyticPairName);

// A sphere whose poles lie on the direction (1, 2, 3) and whose meridian
// of longitude 0 runs towards (-2, 1, 0): the points of the sphere towards
// the axes lie inside its faces, off its edges.
KROBody* TiltedSphere(KROGeoFactory* f, const KROMathPoint& c, double r) {
  const KROMathDirection third(KROMathVector(1, 2, 3)), first(KROMathVector(-2, 1, 0));
  return kro_test::BuildSphere(f, KROMathAxis(c, first, KROMathDirection(third ^ first), third), r).body;
}

// A cone of radius 2 and height 6 lying on the unit box's top face: its
// apex at (2, 5, 10), its axis raised by the half angle atan(1/3), so that
// the generatrix below it runs along the face in x.
KROBody* ConeLyingOnTheBox(KROGeoFactory* f) {
  const double a = std::atan(1.0 / 3.0);
  const KROMathPoint apex(2, 5, 10);
  return kro_test::BuildCone(f, apex + KROMathVector(6 * std::cos(a), 0, 6 * std::sin(a)), apex, 2.0).body;
}

// Solids whose faces touch tangentially at a point or along a line, from
// outside or from inside: the contact cuts nothing, so every volume is
// that of the solids or their nesting.
INSTANTIATE_TEST_SUITE_P(
    TangentContacts, AnalyticPairTest,
    ::testing::Values(
        Pair{"sphere resting on the box", UnitBox,
             [](KROGeoFactory* f) { return TiltedSphere(f, KROMathPoint(5, 5, 13), 3.0); }, 1000,
             36 * kPi, 0, {2, 0, 1, 1}, {0, 0, 0, 0}},
        Pair{"spheres touching outside", [](KROGeoFactory* f) { return TiltedSphere(f, KROMathPoint(0, 0, 0), 5.0); },
             [](KROGeoFactory* f) { return TiltedSphere(f, KROMathPoint(10, 0, 0), 5.0); },
             500 * kPi / 3, 500 * kPi / 3, 0, {2, 0, 1, 1}, {0, 0, 0, 0}},
        Pair{"sphere inside the box touching its top", UnitBox,
             [](KROGeoFactory* f) { return TiltedSphere(f, KROMathPoint(5, 5, 7), 3.0); }, 1000,
             36 * kPi, 36 * kPi, {1, 1, 1, 0}, {0, 0, -1, 0}},
        Pair{"sphere inscribed in the cube", UnitBox,
             [](KROGeoFactory* f) { return TiltedSphere(f, KROMathPoint(5, 5, 5), 5.0); }, 1000,
             500 * kPi / 3, 500 * kPi / 3, {1, 1, 1, 0}, {0, 0, -1, 0}},
        Pair{"cylinder lying on the box", UnitBox,
             [](KROGeoFactory* f) {
               return kro_test::BuildCylinder(f, KROMathPoint(2, 5, 12), KROMathPoint(8, 5, 12), 2.0).body;
             },
             1000, 24 * kPi, 0, {2, 0, 1, 1}, {0, 0, 0, 0}},
        Pair{"cylinder inside the box along its top", UnitBox,
             [](KROGeoFactory* f) {
               return kro_test::BuildCylinder(f, KROMathPoint(2, 5, 8), KROMathPoint(8, 5, 8), 2.0).body;
             },
             1000, 24 * kPi, 24 * kPi, {1, 1, 1, 0}, {0, 0, -1, 0}},
        Pair{"cone lying on the box", UnitBox, ConeLyingOnTheBox, 1000, 8 * kPi, 0, {2, 0, 1, 1}, {0, 0, 0, 0}},
        // The box [-2,2] x [-5,0] x [2,8] over half of the cylinder of
        // radius 2 about z, heights [0, 10]: its faces x = -2 and x = 2
        // touch the cylinder along two of its lines; they share the half
        // disc y <= 0 over 6 of height, 12 pi. In the model frame and turned.
        Pair{"box half over a cylinder",
             [](KROGeoFactory* f) {
               return kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 2.0).body;
             },
             [](KROGeoFactory* f) {
               return kro_test::BuildCuboid(f, KROMathPoint(-2, -5, 2), KROMathPoint(2, -5, 2), KROMathPoint(-2, 0, 2),
                                            KROMathPoint(-2, -5, 8))
                   .body;
             },
             40 * kPi, 120, 12 * kPi, {1, 1, 1, 1}, {-1, -1, -1, -1}},
        Pair{"turned box half over a cylinder",
             [](KROGeoFactory* f) { return kro_test::BuildCylinder(f, Turned(0, 0, 0), Turned(0, 0, 10), 2.0).body; },
             [](KROGeoFactory* f) {
               return kro_test::BuildCuboid(f, Turned(-2, -5, 2), Turned(2, -5, 2), Turned(-2, 0, 2), Turned(-2, -5, 8))
                   .body;
             },
             40 * kPi, 120, 12 * kPi, {1, 1, 1, 1}, {-1, -1, -1, -1}},
        Pair{"sphere touching a cylinder",
             [](KROGeoFactory* f) {
               return kro_test::BuildCylinder(f, KROMathPoint(0, 0, -5), KROMathPoint(0, 0, 5), 2.0).body;
             },
             [](KROGeoFactory* f) { return TiltedSphere(f, KROMathPoint(0, 5, 1), 3.0); }, 40 * kPi,
             36 * kPi, 0, {2, 0, 1, 1}, {0, 0, 0, 0}}),
    kro_test::AnalyticPairName);


// Boxes meeting along an edge or at a corner only: the union keeps two
// lumps, the intersection has no volume, the difference is the first box.
TEST_F(AnalyticBooleanTest, BoxesTouchingAlongAnEdgeOrAtACorner) {
  const struct {
    const char* name;
    double z0, z1;
  } contacts[] = {{"edge", 0, 10}, {"corner", 10, 20}};
  for (const auto& c : contacts)
    for (int order = 0; order < 2; ++order)
      for (int operation = 1; operation <= 3; ++operation) {
        SCOPED_TRACE(std::string(c.name) + (order ? ", swapped" : "") + ", operation " + std::to_string(operation));
        KROBody* a = Box(0, 0, 0, 10, 10, 10);
        KROBody* b = Box(10, 10, c.z0, 20, 20, c.z1);
        if (order) std::swap(a, b);
        const Shape expected[3] = {{2000, 2, 0}, {0, 0, 0}, {1000, 1, 0}};
        Run(operation, a, b, expected[operation - 1]);
      }
}

// A hole refilled by a cylinder of its radius: the faces on the hole's
// cylinder lie on the plug's.
TEST_F(AnalyticBooleanTest, HoleRefilledByItsCylinder) {
  const double r = 2.0;
  KROBody* box = Box(0, 0, 0, 10, 10, 10);
  KROBody* drill = kro_test::BuildCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), r).body;
  KROBody* holed = Run(3, box, drill, {1000 - 40 * KROPI, 1, 1});
  ASSERT_TRUE(holed);
  for (int operation = 1; operation <= 3; ++operation) {
    SCOPED_TRACE("refilled hole, operation " + std::to_string(operation));
    KROBody* plug = kro_test::BuildCylinder(f, KROMathPoint(5, 5, 0), KROMathPoint(5, 5, 10), r).body;
    const Shape expected[3] = {{1000, 1, 0}, {0, 0, 0}, {1000 - 40 * KROPI, 1, 1}};
    KROBody* result = Run(operation, holed, plug, expected[operation - 1]);
    if (result && operation == 1) {
      EXPECT_EQ(Count(result).faces, 6);
    }
  }
}

// Two cylinders on one axis overlapping over half their height: every
// result is a cylinder, of two discs and the two halves of its side (the
// sides of the two cylinders joined in the union).
TEST_F(AnalyticBooleanTest, CoaxialCylinders) {
  const auto run = [&](bool turned, int order, int operation) {
    SCOPED_TRACE(std::string("coaxial cylinders") + (turned ? ", turned" : "") + (order ? ", swapped" : "") +
                 ", operation " + std::to_string(operation));
    const auto at = [turned](double z) { return turned ? Turned(0, 0, z) : KROMathPoint(0, 0, z); };
    KROBody* a = kro_test::BuildCylinder(f, at(0), at(10), 3.0).body;
    KROBody* b = kro_test::BuildCylinder(f, at(5), at(15), 3.0).body;
    if (order) std::swap(a, b);
    const Shape expected[3] = {{135 * KROPI, 1, 0}, {45 * KROPI, 1, 0}, {45 * KROPI, 1, 0}};
    KROBody* r = Run(operation, a, b, expected[operation - 1]);
    if (r) {
      EXPECT_EQ(Count(r).faces, 4);
    }
  };
  for (int order = 0; order < 2; ++order)
    for (int operation = 1; operation <= 3; ++operation) run(false, order, operation);
  run(true, 0, 1);
}

// Faces coinciding on a cylinder, cone or sphere, decided from the surfaces
// and their parameter ranges in closed form, in the model frame and turned:
// frustums of one cone sharing part of their side, a cap on its own ball,
// a torus with a quarter of itself (its meridians the cuts), a hole of a
// box refilled by its cylinder (the cylinders' seams shared). The first operand is made by a boolean where
// given a cutter; volumes of the union, intersection and difference.
TEST_F(AnalyticBooleanTest, CoincidentCurvedFacesInClosedForm) {
  const auto frustum = [](double z0, double z1) {
    const auto radius = [](double z) { return 4.0 - z / 4.0; };
    const double a = radius(z0), b = radius(z1);
    return KROPI / 3.0 * (z1 - z0) * (a * a + a * b + b * b);
  };
  const double ball = 500 * KROPI / 3, cap = 52 * KROPI / 3, hole = 40 * KROPI;
  const double torus = kro_test::TorusVolume(6.0, 2.0);
  using Make = std::function<KROBody*(bool turned)>;
  const auto at = [](bool turned, double x, double y, double z) {
    return turned ? Turned(x, y, z) : KROMathPoint(x, y, z);
  };
  const struct Case {
    const char* name;
    Make first, cutter, second;
    int cut;  // the boolean making the first operand with the cutter
    Shape expected[3];
    bool modelFrame;  // run in the model frame too (the cap and the hole
                      // are the tests above there)
  } cases[] = {
      {"frustums of one cone",
       [&](bool t) { return kro_test::BuildCylinder(f, at(t, 0, 0, 0), at(t, 0, 0, 8), 4.0, 1, 2.0).body; }, nullptr,
       [&](bool t) { return kro_test::BuildCylinder(f, at(t, 0, 0, 4), at(t, 0, 0, 12), 3.0, 1, 1.0).body; }, 0,
       {{frustum(0, 12), 1, 0}, {frustum(4, 8), 1, 0}, {frustum(0, 4), 1, 0}}, true},
      {"cap on its ball",
       [&](bool t) { return kro_test::BuildSphere(f, t ? kro_test::TurnedAxis(0, 0, 0) : KROMathAxis(), 5.0).body; },
       [&](bool t) {
         return kro_test::BuildCuboid(f, at(t, -10, -10, 3), at(t, 10, -10, 3), at(t, -10, 10, 3), at(t, -10, -10, 10))
             .body;
       },
       [&](bool t) { return kro_test::BuildSphere(f, t ? kro_test::TurnedAxis(0, 0, 0) : KROMathAxis(), 5.0).body; },
       2, {{ball, 1, 0}, {cap, 1, 0}, {0, 0, 0}}, false},
      {"torus and a quarter of itself",
       [&](bool t) { return kro_test::BuildTorus(f, t ? kro_test::TurnedAxis(0, 0, 0) : KROMathAxis(), 6.0, 2.0).body; },
       [&](bool t) {
         return kro_test::BuildCuboid(f, at(t, 0, 0, -3), at(t, 10, 0, -3), at(t, 0, 10, -3), at(t, 0, 0, 3)).body;
       },
       [&](bool t) { return kro_test::BuildTorus(f, t ? kro_test::TurnedAxis(0, 0, 0) : KROMathAxis(), 6.0, 2.0).body; },
       2, {{torus, 1, 1}, {torus / 4, 1, 0}, {0, 0, 0}}, true},
      {"hole refilled by its cylinder",
       [&](bool t) {
         return kro_test::BuildCuboid(f, at(t, 0, 0, 0), at(t, 10, 0, 0), at(t, 0, 10, 0), at(t, 0, 0, 10)).body;
       },
       [&](bool t) { return kro_test::BuildCylinder(f, at(t, 5, 5, -1), at(t, 5, 5, 11), 2.0).body; },
       [&](bool t) { return kro_test::BuildCylinder(f, at(t, 5, 5, 0), at(t, 5, 5, 10), 2.0).body; }, 3,
       {{1000, 1, 0}, {0, 0, 0}, {1000 - hole, 1, 1}}, false},
  };
  for (const Case& k : cases)
    for (bool turned : {false, true})
      for (int operation = 1; operation <= 3 && (turned || k.modelFrame); ++operation) {
        SCOPED_TRACE(std::string(k.name) + (turned ? ", turned" : "") + ", operation " + std::to_string(operation));
        KROBody* a = k.first(turned);
        if (k.cutter) {
          KROTopologicalOperator op(f);
          KROBody* c = k.cutter(turned);
          a = k.cut == 2 ? op.Inter(a, c) : op.Diff(a, c);
        }
        Run(operation, a, k.second(turned), k.expected[operation - 1]);
      }
}

// Curved solids apart from the box: the intersection is a body without
// domains (no error), the union keeps both, the difference the box.
TEST_F(AnalyticBooleanTest, CurvedSolidsApartFromABox) {
  const std::function<KROBody*()> apart[] = {
      [&] { return kro_test::BuildSphere(f, KROMathPoint(20, 5, 5), 4.0).body; },
      [&] { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(25, 5, 5)), 3.0, 1.0).body; },
      [&] { return kro_test::BuildCone(f, KROMathPoint(5, 5, 12), KROMathPoint(5, 5, 20), 3.0).body; }};
  const double volumes[] = {256 * KROPI / 3, 6 * KROPI * KROPI, 24 * KROPI};
  for (int k = 0; k < 3; ++k)
    for (int operation = 1; operation <= 3; ++operation) {
      SCOPED_TRACE("solid " + std::to_string(k) + ", operation " + std::to_string(operation));
      const Shape expected[3] = {{1000 + volumes[k], 2, k == 1 ? -1 : 0}, {0, 0, 0}, {1000, 1, 0}};
      KROBody* r = Run(operation, Box(0, 0, 0, 10, 10, 10), apart[k](), expected[operation - 1]);
      if (r && operation == 2) {
        EXPECT_EQ(r->GetNbDomains(), 0);
      }
    }
}

// A cone (radius 4 at its base, apex 8 above) and a ball of radius 3 centred
// on its axis 3 above the base, upright and with the pair turned about two
// axes while the ball keeps the world's frame: the surfaces meet along two
// circles of the axis in both placements. The common part in closed form:
// the ball's slices below and above the circles, the cone's between them.
TEST_F(AnalyticBooleanTest, ConeAndBallOnItsAxisUprightAndTurned) {
  const double base = 4.0, apex = 8.0, radius = 3.0, centre = 3.0;
  // r_cone(z)^2 = (4 - z/2)^2 meets r_ball(z)^2 = 6z - z^2 where 5z^2 - 40z + 64 = 0.
  const double low = 4.0 - 0.8 * std::sqrt(5.0), high = 4.0 + 0.8 * std::sqrt(5.0);
  const auto ball = [&](double z) { return centre * z * z - z * z * z / 3.0; };  // of 6z - z^2 over 2
  const auto cone = [&](double z) { return -std::pow(base - z / 2.0, 3) * 2.0 / 3.0; };
  const double common = KROPI * (ball(low) - ball(0.0) + cone(high) - cone(low) + ball(2.0 * centre) - ball(high));
  const double vCone = KROPI * base * base * apex / 3.0, vBall = 4.0 * KROPI * radius * radius * radius / 3.0;
  const double a = 0.4, b = 0.7;
  const KROMathVector x(std::cos(b), std::sin(b), 0);
  const KROMathVector y(-std::sin(b) * std::cos(a), std::cos(b) * std::cos(a), std::sin(a));
  const KROMathAxis frames[] = {
      KROMathAxis(KROMathPoint(0, 0, 0)),
      KROMathAxis(KROMathPoint(1, 2, 3), KROMathDirection(x), KROMathDirection(y), KROMathDirection(x ^ y))};
  for (const KROMathAxis& frame : frames)
    for (int operation = 1; operation <= 3; ++operation) {
      SCOPED_TRACE(::testing::Message() << "origin x " << frame.GetOrigin().GetX() << ", operation " << operation);
      const KROMathPoint o = frame.GetOrigin();
      const KROMathVector w(frame.GetThirdDirection());
      KROBody* coneBody = kro_test::BuildCone(f, o, o + w * apex, base).body;
      KROBody* ballBody = kro_test::BuildSphere(f, o + w * centre, radius).body;
      const Shape expected[3] = {{vCone + vBall - common, 1, -1}, {common, 1, -1}, {vCone - common, 2, -1}};
      Run(operation, coneBody, ballBody, expected[operation - 1]);
    }
}

// A cap cut from a sphere, against a sphere of the same centre and radius:
// the cap's spherical face lies on the sphere's.
TEST_F(AnalyticBooleanTest, SphereCapOnItsSphere) {
  const double sphere = 500 * KROPI / 3, cap = 52 * KROPI / 3;  // the cap of height 2
  KROBody* cut = Run(2, kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 5.0).body, Box(-10, -10, 3, 10, 10, 10),
                     {cap, 1, 0});
  ASSERT_TRUE(cut);
  EXPECT_GT(CirclesOnSpheres(cut), 0);
  // Swapped, only the difference, whose result changes with the order.
  for (int order = 0; order < 2; ++order)
    for (int operation = order ? 3 : 1; operation <= 3; ++operation) {
      SCOPED_TRACE(std::string(order ? "swapped, " : "") + "operation " + std::to_string(operation));
      KROBody* whole = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 5.0).body;
      KROBody* a = order ? cut : whole;
      KROBody* b = order ? whole : cut;
      const Shape expected[4] = {{sphere, 1, 0}, {cap, 1, 0}, {sphere - cap, 1, 0}, {0, 0, 0}};
      Run(operation, a, b, expected[operation < 3 ? operation - 1 : 2 + order]);
    }
}

// Pieces of one ball (one pair of sphere objects) meeting along its
// seam, the meridian of longitude 0 on the half plane y = 0, x > 0: the
// halves y >= 0 and y <= 0 (meeting along the whole plane y = 0), the
// quarters x, y >= 0 and x >= 0 >= y (meeting along the seam's half plane
// only), the half x >= 0 they unite into, and the box x >= r - h whose
// cap crosses the seam: pi h^2 (3r - h) / 3. In the model frame and
// turned.
TEST_F(AnalyticBooleanTest, PiecesOfABallMeetingAlongItsSeam) {
  const double r = 5.0, h = 2.0;
  const double ball = 4.0 * KROPI * r * r * r / 3.0, cap = KROPI * h * h * (3.0 * r - h) / 3.0;
  for (bool turned : {false, true}) {
    const auto at = [&](double x, double y, double z) { return turned ? Turned(x, y, z) : KROMathPoint(x, y, z); };
    const auto box = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
      return kro_test::BuildCuboid(f, at(x0, y0, z0), at(x1, y0, z0), at(x0, y1, z0), at(x0, y0, z1)).body;
    };
    KROBody* whole = kro_test::BuildSphere(f, turned ? kro_test::TurnedAxis(0, 0, 0) : KROMathAxis(), r).body;
    KROTopologicalOperator cut(f);
    KROBody* up = cut.Inter(whole, box(-10, 0, -10, 10, 10, 10));
    KROBody* down = cut.Inter(whole, box(-10, -10, -10, 10, 0, 10));
    KROBody* q1 = cut.Inter(whole, box(0, 0, -10, 10, 10, 10));
    KROBody* q4 = cut.Inter(whole, box(0, -10, -10, 10, 0, 10));
    const struct {
      const char* name;
      int operation;
      KROBody *a, *b;
      Shape expected;
    } cases[] = {
        {"halves united", 1, up, down, {ball, 1, 0}},
        {"halves intersected", 2, up, down, {0, 0, 0}},
        {"half less the other", 3, down, up, {ball / 2, 1, 0}},
        {"quarters united", 1, q1, q4, {ball / 2, 1, 0}},
        {"quarters intersected", 2, q4, q1, {0, 0, 0}},
        {"quarter less the other", 3, q4, q1, {ball / 4, 1, 0}},
        {"half and the cap's box", 2, up, box(r - h, -10, -10, 10, 10, 10), {cap / 2, 1, 0}},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (turned ? ", turned" : ""));
      Run(k.operation, k.a, k.b, k.expected);
    }
    SCOPED_TRACE(turned ? "the united quarters, turned" : "the united quarters");
    KROBody* half = Run(1, q1, q4, {ball / 2, 1, 0});
    ASSERT_TRUE(half);
    Run(2, half, box(r - h, -10, -10, 10, 10, 10), {cap, 1, 0});
    Run(3, half, box(r - h, -10, -10, 10, 10, 10), {ball / 2 - cap, 1, 0});
    Run(1, half, up, {0.75 * ball, 1, 0});
  }
}

// Two tori in one plane whose centres are 2.5 apart: no closed form for
// the common part, so the volumes must add up. Each torus less the other
// keeps an arc of its ring outside the other's and a crescent inside the
// other's hole.
TEST_F(AnalyticBooleanTest, ToriInOnePlane) {
  const double torus = kro_test::TorusVolume(5.0, 1.5);
  auto make = [&](double x) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(x, 0, 0)), 5.0, 1.5).body; };
  KROBody* common = Run(2, make(0), make(2.5), {torus / 2, 1, -1}, 1.0);  // the volume checked below
  ASSERT_TRUE(common);
  const double shared = KROBodyChecker::ComputeVolume(common);
  EXPECT_GT(shared, 0.3 * torus);
  EXPECT_LT(shared, 0.5 * torus);
  Run(1, make(0), make(2.5), {2 * torus - shared, 1, -1});
  Run(3, make(2.5), make(0), {torus - shared, 2, 0});
}

// The box with corner o and edges p1 - o, p2 - o, p3 - o: |det|.
double CuboidVolume(const KROMathPoint& o, const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3) {
  return std::fabs(((p1 - o) ^ (p2 - o)) * (p3 - o));
}

// The box on orthogonal edges x, y, z whose top is the bicubic patch with its
// four inner poles raised by `bulge` along z: above the point s x + t y of
// the base the top stands at |z| + bulge (B1 + B2)(s) (B1 + B2)(t) (the
// patch has linear precision), and each Bernstein cubic integrates to 1/4,
// so the volume is |x ^ y| (|z| + bulge / 4).
double SplineTopBoxVolume(const KROMathVector& x, const KROMathVector& y, const KROMathVector& z, double bulge) {
  return (x ^ y).Norm() * (z.Norm() + bulge / 4);
}

// Seed 97's solids: a turned box and a spline-top box crossing it.
const KROMathPoint kSeed97BoxCorner(5.3521112609501618, -2.7826954182979149, -2.0397042505234495),
    kSeed97BoxX(6.3430601103353981, 0.56077380226903717, -0.0018301829902100941),
    kSeed97BoxY(1.2501074997590811, 0.95114176395904915, -6.1710163469324995),
    kSeed97BoxZ(-2.2410563491443183, -4.2946109845260017, 4.1331422793992596),
    kSeed97SplineCorner(-0.6686702018360331, 5.4548090850025286, -0.064688255620793722);
const KROMathVector kSeed97SplineX(0.53040601311714997, -6.968761054810189, 6.8576488098090058),
    kSeed97SplineY(-7.7604618429473939, -0.83009536373611392, -0.24331088727241229),
    kSeed97SplineZ(0.93098524703636387, -6.6899012657650019, -6.8703027642869579);
const double kSeed97Bulge = -0.25371848984598788;

// Pairs the invariant harness found (tests/invariants, BooleanVolumes with
// the seed named): no closed form, so in both orders the union's volume is
// V(A) + V(B) - V(A n B) and the differences' V(A) - V(A n B).
struct HarnessPair {
  const char* seed;
  std::function<KROBody*(KROGeoFactory*)> first, second;
  int differenceLumps[2] = {1, 1};  // the lumps of A - B, of B - A
  double volumes[2] = {0, 0};       // V(A), V(B) in closed form where known (0: not given)
};

inline void PrintTo(const HarnessPair& p, std::ostream* os) { *os << p.seed; }

class HarnessPairTest : public AnalyticBooleanTest, public ::testing::WithParamInterface<HarnessPair> {};

TEST_P(HarnessPairTest, VolumesAddUp) {
  const HarnessPair& p = GetParam();
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(std::string(p.seed) + (order ? ", swapped" : ""));
    KROBody* a = (order ? p.second : p.first)(f);
    KROBody* b = (order ? p.first : p.second)(f);
    const double va = KROBodyChecker::ComputeVolume(a), vb = KROBodyChecker::ComputeVolume(b);
    const double closedA = p.volumes[order], closedB = p.volumes[1 - order];
    if (closedA > 0) EXPECT_NEAR(va, closedA, 1e-9 * closedA);
    if (closedB > 0) EXPECT_NEAR(vb, closedB, 1e-9 * closedB);
    KROPLXJournalList journal;
    KROBody* common = KROTopologicalOperator(f, &journal).Inter(a, b);
    ASSERT_TRUE(common);
    EXPECT_NO_THROW(common->Check());
    CheckJournal(journal, common, a, b);
    const double shared = KROBodyChecker::ComputeVolume(common);
    EXPECT_GT(shared, 0.0);
    Run(1, a, b, {va + vb - shared, 1, -1}, 1e-5);
    Run(3, a, b, {va - shared, p.differenceLumps[order], -1}, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, HarnessPairTest,
    ::testing::Values(
        // A turned box and a cylinder across a corner of it: the union's one
        // shell was taken for a cavity (the point tried beyond a face lay
        // inside the cylinder, past a concave edge) and dropped, the union
        // left empty.
        HarnessPair{"seed 206",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(f,
                                                   KROMathPoint(-2.3792583210759766, 1.6412598509164289,
                                                                -5.156532526517414),
                                                   KROMathPoint(2.5011292710943005, 5.0608654615239015,
                                                                1.7539740315356225),
                                                   KROMathPoint(-5.5092740138900709, 0.01824445920621165,
                                                                -2.1428949421881192),
                                                   KROMathPoint(0.62888642171979381, -3.4378500698136847,
                                                                -4.7676116158649169))
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-3.8597259698799569, 2.890943323058019, -3.4125901481510934),
                                 KROMathPoint(-3.4867739762336454, -8.7455433140691525, -1.5519291279285876),
                                 2.324631939696598)
                          .body;
                    }},
        // Two cylinders closing on seams, crossing: the intersection drops
        // the part of a seam outside the other cylinder, and the journal
        // reports that edge (it bounds one face: it stands for itself).
        HarnessPair{"seed 13",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSeamedCylinder(
                                 f, KROMathPoint(2.1430458936454087, 2.3656868211611544, 1.1641321471215613),
                                 KROMathPoint(-2.1430458936454087, -2.3656868211611544, -1.1641321471215613),
                                 3.5414418861422319)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSeamedCylinder(
                                 f, KROMathPoint(4.5631790540141317, 7.3886743212147232, -1.0953474151288058),
                                 KROMathPoint(-2.7813723596102009, -0.11604119161517623, -0.53826577775456119),
                                 3.9163593651614925)
                          .body;
                    }},
        // A plane cutting a cone along a hyperbola whose vertex lies outside
        // both faces (a frustum's side against a box's face, a cone's cap
        // against a cone's side): the arm crossing the faces was clipped to
        // the parameters near the vertex, so no curve was found there and a
        // face stayed whole (a shell left open).
        HarnessPair{"seed 187",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(0.55157835096250107, 2.6591762254118403, -0.0428805414092144),
                                 KROMathPoint(-0.55157835096250107, -2.6591762254118403, 0.0428805414092144),
                                 3.8478170677728687, 1, 1.2305722473604161)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(0.3681563668228458, -1.0512909258069909, -1.9032589443209786),
                                 KROMathPoint(6.8362899931309427, -1.0512909258069909, -1.9032589443209786),
                                 KROMathPoint(0.3681563668228458, 6.6904707640267924, -1.9032589443209786),
                                 KROMathPoint(0.3681563668228458, -1.0512909258069909, 4.3422702689225279))
                          .body;
                    }},
        HarnessPair{"seed 285",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCone(
                                 f, KROMathPoint(-0.11132534703525214, -0.63016162843498169, 3.501482108590134),
                                 KROMathPoint(0.11132534703525214, 0.63016162843498169, -3.501482108590134),
                                 3.4597274014107366)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-0.73303667086232327, -1.1532518671470631, 2.1986800195371821),
                                 KROMathPoint(3.0244157172747754, 5.268636875001663, 4.252830551219418),
                                 2.3335254620142654, 1, 1.6113470419526228)
                          .body;
                    },
                    {1, 2}},
        HarnessPair{"seed 286",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(-4.6167531931502914, -1.5121665167540779, -4.4777073493820705),
                                 KROMathPoint(4.6167531931502914, -1.5121665167540779, -4.4777073493820705),
                                 KROMathPoint(-4.6167531931502914, 1.5121665167540779, -4.4777073493820705),
                                 KROMathPoint(-4.6167531931502914, -1.5121665167540779, 4.4777073493820705))
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(2.2101124140693695, -0.055958390066208175, -3.587815384025272),
                                 KROMathPoint(-1.2818915930539938, 1.0681927335803523, 4.8204080453413409),
                                 2.3691427733531345, 1, 0.92608702597981063)
                          .body;
                    },
                    {1, 3}},
        HarnessPair{"seed 1000",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(-3.8784412342218184, -4.433235280987045, -1.7712097415072794),
                                 KROMathPoint(3.8784412342218184, -4.433235280987045, -1.7712097415072794),
                                 KROMathPoint(-3.8784412342218184, 4.433235280987045, -1.7712097415072794),
                                 KROMathPoint(-3.8784412342218184, -4.433235280987045, 1.7712097415072794))
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCone(
                                 f, KROMathPoint(-3.6300106568563972, -1.6137503110968678, -2.001584891262254),
                                 KROMathPoint(-3.7637574057421777, 3.6052734775533182, 2.3520576145547714),
                                 2.9149494962506921)
                          .body;
                    }},
        HarnessPair{"seed 1027",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(-2.9865708681973113, -2.7290845517397138, -1.5776303802696905),
                                 KROMathPoint(2.9865708681973113, -2.7290845517397138, -1.5776303802696905),
                                 KROMathPoint(-2.9865708681973113, 2.7290845517397138, -1.5776303802696905),
                                 KROMathPoint(-2.9865708681973113, -2.7290845517397138, 1.5776303802696905))
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-2.4673070801766626, -2.3378504595537311, -0.99415932507660365),
                                 KROMathPoint(3.6333031094320223, -0.69363743165479308, -1.1015760343528171),
                                 3.8704867870312478, 1, 0.54622343965876641)
                          .body;
                    },
                    {2, 1}},
        HarnessPair{"seed 1110",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(1.2605149565729283, -4.3072990589474944, 1.0241693041695594),
                                 KROMathPoint(-1.2605149565729283, 4.3072990589474944, -1.0241693041695594),
                                 1.6614610771293201)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(1.3677602639171464, -2.6688618309935741, 5.5149441607140668),
                                 KROMathPoint(2.2565534287864981, -3.3605410823535653, 1.0616894390323264),
                                 2.7195062680293471, 1, 1.9076229547830772)
                          .body;
                    }},
        // A piece of a face whose first interior point lay next to the other
        // operand's surface: next to the far side of a sliver cut off the
        // face (frustum and box, torus and box), or beside a curve where a
        // face crosses the other operand nearly tangent to it (sphere and
        // cone, frustum and cylinder), classified outside where it lies
        // inside; the shell was left open.
        HarnessPair{"seed 126",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-2.4886277231477631, -0.37770515842025271, -0.44894007134634062),
                                 KROMathPoint(2.4886277231477631, 0.37770515842025271, 0.44894007134634062),
                                 2.3928490839134158, 1, 0.66815072968751532)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(2.9121250092490873, 1.7098128378084836, -3.9407023497465308),
                                 KROMathPoint(-0.37121495262999682, 3.1115751332466948, -2.1532080909008506),
                                 KROMathPoint(1.1856895023998757, -0.75925153166919723, -5.1756340661296436),
                                 KROMathPoint(4.7047211088605625, -3.0622504652887423, 3.0942857386681308))
                          .body;
                    }},
        HarnessPair{
            "seed 390",
            [](KROGeoFactory* f) {
              return kro_test::BuildTorus(
                         f,
                         KROMathAxis(
                             KROMathPoint(0, 0, 0),
                             KROMathDirection(-0.79469745096663702, -0.29987647428043757, -0.52775947324540151),
                             KROMathDirection(-0.50067581491147961, -0.16774169034553407, 0.84922697418461046),
                             KROMathDirection(-0.34319045702037754, 0.93911491602101449, -0.016837004394708591)),
                         4.7746089636317324, 1.4948294232672286)
                  .body;
            },
            [](KROGeoFactory* f) {
              return kro_test::BuildCuboid(f,
                                           KROMathPoint(-3.6578060020051533, -4.1342155057444838, -2.763169682046839),
                                           KROMathPoint(1.6790909574773449, -4.1342155057444838, -2.763169682046839),
                                           KROMathPoint(-3.6578060020051533, 4.2294703369413575, -2.763169682046839),
                                           KROMathPoint(-3.6578060020051533, -4.1342155057444838, 5.7282019167993381))
                  .body;
            }},
        HarnessPair{
            "seed 397",
            [](KROGeoFactory* f) {
              return kro_test::BuildSphere(
                         f,
                         KROMathAxis(KROMathPoint(0, 0, 0),
                                     KROMathDirection(-0.74131647632217679, -0.35334652346428147, -0.57061030159731396),
                                     KROMathDirection(0.37079258252919911, 0.49304249987875004, -0.78703364226355665),
                                     KROMathDirection(0.55943073089936579, -0.79501907377686165, -0.23448225872415707)),
                         2.2959648599939988)
                  .body;
            },
            [](KROGeoFactory* f) {
              return kro_test::BuildCone(f, KROMathPoint(0.5552886594505243, -2.220281391466485, -0.22013998676209798),
                                         KROMathPoint(-1.6785310653604721, 3.1310180432330252, 0.51395859607901639),
                                         3.5170255786031435)
                  .body;
            },
            {2, 2}},
        HarnessPair{"seed 399",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-3.992486544408095, -0.46310292370924971, -0.55079167570796361),
                                 KROMathPoint(3.992486544408095, 0.46310292370924971, 0.55079167570796361),
                                 2.7826745719158543, 1, 0.98043199117852564)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSeamedCylinder(
                                 f, KROMathPoint(-4.4735487830213039, -1.2418163597659455, 2.2872856258667111),
                                 KROMathPoint(3.1876808964291445, 6.0155063995892455, -1.7984431004992558),
                                 3.9802557981517421)
                          .body;
                    },
                    {3, 1}},
        // A torus and a turned box whose intersection passes 0.003 from a
        // vertex of the torus: the corner it cuts off a face holds no point
        // clear of its boundary by the resolution and was dropped, leaving
        // the torus edge beside it bounding one face.
        HarnessPair{"seed 253",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildTorus(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(0.088061629959336946, -0.54641410766951315, 0.83287260266419783),
                                     KROMathDirection(0.53678716865150478, -0.67830222409020902, -0.50176252188199255),
                                     KROMathDirection(0.8391094594270796, 0.49126135176096014, 0.23357568230872916)),
                                 4.9483265009906914, 1.4687733959535745)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(1.1388476994362546, -2.2713416495598855, -5.6382108310877221),
                                 KROMathPoint(6.638650122521164, -2.0009391091319291, 0.84623772556548893),
                                 KROMathPoint(1.148087994404597, 2.5043873736811442, -5.8451966750203859),
                                 KROMathPoint(-4.8321941899425607, -2.0407101888675059, -0.58347301763972403))
                          .body;
                    }},
        // A sphere crossed by a frustum or a cylinder along a curve passing
        // beside its pole (0.05 to 0.15 of a radian away), into the zone where
        // the march takes the sphere for degenerate: the march stopped there
        // and no pole lay on the curve to cross, so the curve kept a gap (at a
        // seam of the sphere crossed inside the zone, too) and the faces it
        // should have cut stayed whole.
        HarnessPair{"seed 44",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(2.5005968968056185, -2.0954904098950711, -0.43638241220784441),
                                 KROMathPoint(-2.5005968968056185, 2.0954904098950711, 0.43638241220784441),
                                 2.7231414333602944, 1, 1.7861033383401954)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSphere(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(-0.16191612220376353, 0.062760243134586197, 1.5444344484863652),
                                     KROMathDirection(-0.0010962634979028562, 0.23139156377061545, 0.97286008368219756),
                                     KROMathDirection(-0.046404379706656125, -0.97182441097896743, 0.23109294184250567),
                                     KROMathDirection(0.99892213497868976, -0.04489162996787302, 0.01180295761425576)),
                                 2.5426762223092507)
                          .body;
                    }},
        HarnessPair{"seed 82",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSphere(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(-0.77772022084613879, 0.5144673888497735, -0.36121262975860807),
                                     KROMathDirection(-0.089689733889337958, -0.6595573369061547, -0.74628404174826146),
                                     KROMathDirection(-0.62217924243893985, -0.54800312512188942, 0.55909352092002451)),
                                 4.5286314104986038)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-1.6632659165137436, -5.434535068269855, 1.6136293578203078),
                                 KROMathPoint(0.93932611990396364, 5.520266065954968, -1.2993622922151735),
                                 2.4059830479560604)
                          .body;
                    },
                    {1, 2}},
        HarnessPair{"seed 241",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSphere(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(0.86169071437405409, -0.4630246910046194, -0.2075987675339358),
                                     KROMathDirection(-0.49296828495762468, -0.86085199948055657, -0.12615904650981613),
                                     KROMathDirection(-0.12029706059364287, 0.21104968730231388, -0.97004466222031493)),
                                 3.701106423851189)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSeamedCylinder(
                                 f, KROMathPoint(-3.587984066090633, -3.0318180762075588, -4.107461376589149),
                                 KROMathPoint(2.8026416957991964, -2.4398641183391385, 2.8379205143568278),
                                 3.9828084406018109)
                          .body;
                    }},
        HarnessPair{"seed 1138",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSphere(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(0.59047697409375388, 0.77823407576674652, 0.21374907340281563),
                                     KROMathDirection(-0.404648426094675, 0.056331605182513733, 0.91273566902836878),
                                     KROMathDirection(0.69828117139458001, -0.62544262212695356, 0.3481737096662727)),
                                 2.730000109597901)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSeamedCylinder(
                                 f, KROMathPoint(4.4084476742350107, 0.416388049457036, -3.0082556136510248),
                                 KROMathPoint(3.5988835638119641, 0.34739038985605619, 1.7048807354717641),
                                 2.7946520151659016)
                          .body;
                    }},
        // Two faces of a torus kept whole beside a piece of a third, merged
        // after the boolean through the face splitter: the merged face lost
        // the whole meridian on its border (a loop once round the tube adds
        // no area, so the areas still added up), and the faces across that
        // meridian were left with an edge used once.
        HarnessPair{"seed 51",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(-3.3443208368413275, -4.6306725904151866, -2.067984910828121),
                                 KROMathPoint(3.3443208368413275, -4.6306725904151866, -2.067984910828121),
                                 KROMathPoint(-3.3443208368413275, 4.6306725904151866, -2.067984910828121),
                                 KROMathPoint(-3.3443208368413275, -4.6306725904151866, 2.067984910828121))
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildTorus(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(2.7273246939834519, -0.058744069151575248, -4.8458418978995708),
                                     KROMathDirection(-0.58395804384844985, -0.71207345409082901, -0.38980046049722439),
                                     KROMathDirection(0.53818186802209578, 0.019896600832876369, -0.8425938536492803),
                                     KROMathDirection(0.60774441993073003, -0.70182299852203001, 0.37160624158994837)),
                                 4.2031315941171483, 1.1379880504424764)
                          .body;
                    }},
        HarnessPair{"seed 280",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCone(
                                 f, KROMathPoint(-3.6837204130743406, -0.48015887149701419, 0.59457888998036657),
                                 KROMathPoint(3.6837204130743406, 0.48015887149701419, -0.59457888998036657),
                                 2.7431653310698123)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildTorus(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(-4.3177020322904287, 0.61226545718189318, -2.7781737601209864),
                                     KROMathDirection(0.086591702652100588, -0.98449182749356667, -0.15257037271432361),
                                     KROMathDirection(-0.45157614562906651, 0.097722054409064535, -0.88686491912853782),
                                     KROMathDirection(0.88802075523638879, 0.14569228421728192, -0.43611110578491852)),
                                 3.9975597994228926, 1.5093210928716627)
                          .body;
                    }},
        HarnessPair{"seed 295",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-0.49811497088067963, -2.603887711340195, -0.26677508444780273),
                                 KROMathPoint(0.49811497088067963, 2.603887711340195, 0.26677508444780273),
                                 2.5521613490753801, 1, 1.1285586102997227)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildTorus(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(2.1558243928762439, 0.61053144533830106, -1.9148670298647428),
                                     KROMathDirection(0.70290079280908846, -0.36486513543656773, 0.61057670149720744),
                                     KROMathDirection(0.66527217267580019, 0.033498078380960805, -0.74584905645043453),
                                     KROMathDirection(0.25168117079268204, 0.93045758188519168, 0.26628044723709388)),
                                 3.2372635905025584, 0.80598156459714654)
                          .body;
                    }},
        HarnessPair{"seed 1193",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildTorus(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(-0.81075662573729779, -0.57789046837038316, 0.093361128901329415),
                                     KROMathDirection(0.5852737016062366, -0.80331607064745458, 0.11017252310657027),
                                     KROMathDirection(0.011330844240623691, 0.14396491658106544, 0.98951792038477082)),
                                 5.1377736663083509, 1.6836876631838456)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(0.90062897697020272, 2.22319862802091, -4.1154665886853836),
                                 KROMathPoint(5.5948532506468975, 1.2808430082417934, 2.1177882277677416),
                                 KROMathPoint(1.5411063001596532, 9.7116057786940218, -3.4656939604776063),
                                 KROMathPoint(-5.6229750443021622, 2.3531589921364056, 0.8170654725467088))
                          .body;
                    }},
        // A ball and a turned box whose face cuts the ball 0.002 from its
        // pole: the arcs of the ball's closing meridian either side of the
        // pole are straight to the resolution, and merging them into one
        // edge raised "GeoObInNotMonotone" (the lines on the ball's two
        // faces ran across the parameter window from either side of it) in
        // the intersection and B - A. B - A is three pieces of the box.
        HarnessPair{"seed 637",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSphere(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(-0.88037412092351108, 0.31360988447668808, 0.35579523263623625),
                                     KROMathDirection(0.42325048543050181, 0.18099408949619644, 0.88775005837808174),
                                     KROMathDirection(0.21401035907404031, 0.93214268217154461, -0.29207804827312711)),
                                 4.7974448208300373)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(
                                 f, KROMathPoint(-4.2632300041452487, -0.25333536296192261, -0.73318461695063708),
                                 KROMathPoint(-3.4274543604007759, -0.48358628452683122, 3.9745425563678705),
                                 KROMathPoint(-0.27485564313342348, -4.8477393440457863, -1.665959975013545),
                                 KROMathPoint(1.0755659567710811, 4.5262101326950246, -1.4472321291069639))
                          .body;
                    },
                    {1, 3}},
        // A ball and a cylinder of two halves: the ball passes 0.003 from
        // the cylinder's bottom vertex where its halves meet, cutting the
        // circle 0.006 from it and the line between the halves 0.0013 from
        // it. The corner of that half cut off is a triangle of three edges
        // and of height 0.0013 in the face, of area within the resolution
        // times its extent: the face splitter took it for a slit and dropped
        // it, so its three edges were used once in the union and in B - A
        // ("TopObIntOpenShell"). Its far vertex lies 0.0013 from the
        // opposite edge, so it is a piece; B - A keeps the chip of the
        // cylinder's corner outside the ball as a second lump.
        HarnessPair{"seed 663",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSphere(
                                 f,
                                 KROMathAxis(
                                     KROMathPoint(0, 0, 0),
                                     KROMathDirection(-0.49517001449392622, 0.75456402173868187, 0.43062720982728314),
                                     KROMathDirection(-0.57600918915061017, 0.085930995244431513, -0.81291406561232415),
                                     KROMathDirection(-0.65039993139616914, -0.6505758996103741, 0.39208535816325885)),
                                 4.2003224938159835)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCylinder(
                                 f, KROMathPoint(-0.957587142447752, -0.69333293716821709, -3.1023702352084879),
                                 KROMathPoint(3.6240309829335167, 1.8023715818417014, 4.8386822305784731),
                                 2.7423413371071388)
                          .body;
                    },
                    {1, 2}},
        // A torus and a cone: every result passed the checker, but A - B
        // came out 0.0063 larger than V(A) less the intersection. The
        // torus's pcurves of a loop at its seam meet within the resolution
        // in space but 1e-4 apart in the parameters; the enclosed volume's
        // loop integral left that gap open, and it weighs the integral in u
        // from the face's own start, so the holed face and the piece that
        // fills it disagreed. The gaps are now closed in the parameters.
        HarnessPair{
                    "seed 802",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildTorus(
                                 f,
                                 KROMathAxis(KROMathPoint(0, 0, 0),
                                             KROMathDirection(-0.19091798797247461, 0.68969741689787079, 0.69847533599472689),
                                             KROMathDirection(-0.68617030596865658, -0.60260488020861969, 0.40747720127098563),
                                             KROMathDirection(0.70194061933715046, -0.40147830759975034, 0.58829799885042788)),
                                 4.624491957963377, 1.8041074692483778)
                          .body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCone(f, KROMathPoint(-0.77204329134066663, 2.1165815858069079, 0.32171466726210873),
                                                 KROMathPoint(0.33322124232660821, -2.5028609806767319, -0.31635077745857276),
                                                 2.7318939391610182)
                          .body;
                    }},
        // A turned box and a spline-top box, both volumes in closed form.
        // A corner of the box pokes 0.0023 out through a planar side of the
        // spline solid: the side's piece over that corner (0.011 across)
        // has every point within the tolerance of the box's faces, and was
        // taken for outside the box, so the intersection lost it and every
        // operation in both orders was refused with "TopObIntOpenShell".
        // The corner is a lump of its own in A - B.
        HarnessPair{"seed 97",
                    [](KROGeoFactory* f) {
                      return kro_test::BuildCuboid(f, kSeed97BoxCorner, kSeed97BoxX, kSeed97BoxY, kSeed97BoxZ).body;
                    },
                    [](KROGeoFactory* f) {
                      return kro_test::BuildSplineTopBox(f, kSeed97SplineCorner, kSeed97SplineX, kSeed97SplineY,
                                                         kSeed97SplineZ, kSeed97Bulge)
                          .body;
                    },
                    {3, 1},
                    {CuboidVolume(kSeed97BoxCorner, kSeed97BoxX, kSeed97BoxY, kSeed97BoxZ),
                     SplineTopBoxVolume(kSeed97SplineX, kSeed97SplineY, kSeed97SplineZ, kSeed97Bulge)}}),
    [](const ::testing::TestParamInfo<HarnessPair>& info) {
      std::string n = info.param.seed;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// A cylinder and a sphere whose intersection curve crosses a line edge of
// the cylinder and two edges of the sphere close together (harness seed
// 155): the intersection leaves a gap in the curve there, a cut of a face
// then ends inside it and the face stays whole. Until that is mended, every
// boolean either answers a valid solid or raises "TopObIntOpenShell",
// leaving the factory as it was; never a solid whose shell is open.
TEST_F(AnalyticBooleanTest, LostPiecesRaiseRatherThanOpenTheShell) {
  auto cylinder = [&] {
    return kro_test::BuildCylinder(f, KROMathPoint(4.3217744725951039, 2.4393309415469142, 1.7780399024735045),
                                   KROMathPoint(-4.3217744725951039, -2.4393309415469142, -1.7780399024735045),
                                   3.8924092679644096)
        .body;
  };
  auto sphere = [&] {
    return kro_test::BuildSphere(
               f,
               KROMathAxis(KROMathPoint(-0.33217110478381184, -2.4868848414941009, -0.652379546274236),
                           KROMathDirection(-0.81087480230992837, 0.44116136053011368, 0.38452400309220436),
                           KROMathDirection(0.55764725276935956, 0.78177548439802935, 0.27902801557014406),
                           KROMathDirection(-0.17751505980513493, 0.44068554091261664, -0.87993446208961146)),
               4.4018528957946366)
        .body;
  };
  for (int order = 0; order < 2; ++order)
    for (int operation = 1; operation <= 3; ++operation) {
      SCOPED_TRACE(std::to_string(order) + " " + std::to_string(operation));
      KROBody* a = order ? sphere() : cylinder();
      KROBody* b = order ? cylinder() : sphere();
      KROTopologicalOperator op(f);
      const int before = f->GetNbObjects();
      KROBody* r = nullptr;
      const std::string raised = Catch([&] {
        r = operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
      });
      if (!raised.empty()) {
        EXPECT_EQ(raised, "KROTopObIntError:TopObIntOpenShell");
        EXPECT_EQ(f->GetNbObjects(), before);
        continue;
      }
      ASSERT_TRUE(r);
      KROBodyChecker checker(r);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    }
}

// Every use of an edge in the result ends on points of an edge curve that
// know their parameters on the pcurve the face uses (what a translation of
// the face's loop into another model reads). A turned cone less a spline
// solid (the invariant harness's seed 138 of its cut solids): a cut edge
// 0.003 long bounding a three-sided piece of the solid's planar side keeps
// the edge curve of the whole intersection curve; the pcurve the splitter
// cut the side with covers that piece only, the whole curve's edge curve
// cannot hold it, and the use's ends had no parameter on it.
TEST_F(AnalyticBooleanTest, EveryUseEndsOnItsPCurve) {
  auto cone = [&] {
    return kro_test::BuildCone(f, KROMathPoint(0.50394808985110018, -1.9207810361495792, 1.8295378287484416),
                               KROMathPoint(-0.50394808985110018, 1.9207810361495792, -1.8295378287484416),
                               3.4988977222365625)
        .body;
  };
  auto spline = [&] {
    return kro_test::BuildSplineTopBox(
               f, KROMathPoint(-8.2933755554104938, -1.3767122627850581, -2.1772212727911127),
               KROMathVector(4.1137766174242607, 2.7217353651634353, -4.3268067417776868),
               KROMathVector(1.1497894677476963, 3.7971167444304181, 3.4817187028238461),
               KROMathVector(7.0551761099569683, -5.2556099713083686, 3.4018249177656315), -1.1135353574596891)
        .body;
  };
  for (int operation = 1; operation <= 3; ++operation) {
    SCOPED_TRACE(operation);
    KROBody* a = cone();
    KROBody* b = spline();
    KROBody* r = nullptr;
    ASSERT_TRUE(Catch([&] {
                  KROTopologicalOperator op(f);
                  r = operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
                }).empty());
    ASSERT_TRUE(r);
    KROBodyChecker checker(r);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    KROListPtrKROCell faces;
    r->GetAllCells(faces, 2);
    int uses = 0;
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
      int16_t side = 1;
      while (KROCell* c = it->Next(&side)) {
        if (c->GetDimension() != 1) continue;
        KROEdge* e = static_cast<KROEdge*>(c);
        KROPCurve* pc = e->GetGeometryOnFace(face, side);
        ASSERT_TRUE(pc);
        KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
        e->GetPointsOnFace(face, side, &p0, &p1);
        if (!p0 || !p1) e->GetVerticesPointsOnEdgeCurve(&p0, &p1);
        ASSERT_TRUE(p0 && p1);
        KROCrvParam t;
        EXPECT_TRUE(p0->GetParamOnCurve(pc, t)) << "face " << i;
        EXPECT_TRUE(p1->GetParamOnCurve(pc, t)) << "face " << i;
        ++uses;
      }
    }
    EXPECT_GT(uses, 0);
  }
}

// What a boolean refuses leaves both operands as they were and nothing new
// in the factory.
class RefusedBooleanTest : public AnalyticBooleanTest {
 protected:
  // The operand's cells and volume, to compare before and after.
  struct Snapshot {
    Counts counts;
    double volume = 0.0;
  };
  Snapshot Take(KROBody* b) { return {Count(b), KROBodyChecker::ComputeVolume(b)}; }
  void ExpectSame(const Snapshot& before, KROBody* b) {
    const Snapshot after = Take(b);
    EXPECT_EQ(after.counts.faces, before.counts.faces);
    EXPECT_EQ(after.counts.edges, before.counts.edges);
    EXPECT_EQ(after.counts.vertices, before.counts.vertices);
    EXPECT_EQ(after.volume, before.volume);
    EXPECT_NO_THROW(b->Check());
  }
  // Runs the first `runs` of the union, the intersection and the difference
  // in both orders, and expects the error `key`; the second operand is
  // compared too when it is a valid solid.
  void ExpectRefused(KROBody* a, KROBody* b, const std::string& key, bool solids = true, int runs = 4) {
    const Snapshot sa = Take(a), sb = solids ? Take(b) : Snapshot();
    KROTopologicalOperator op(f);
    const int before = f->GetNbObjects();
    for (int order = 0; order < 2; ++order)
      for (int operation = order ? 3 : 1; operation <= 3 && operation + order <= runs; ++operation) {
        SCOPED_TRACE(std::string(order ? "swapped, " : "") + "operation " + std::to_string(operation));
        KROBody* x = order ? b : a;
        KROBody* y = order ? a : b;
        EXPECT_EQ(Catch([&] { operation == 1 ? op.Union(x, y) : operation == 2 ? op.Inter(x, y) : op.Diff(x, y); }),
                  key);
        EXPECT_EQ(f->GetNbObjects(), before);
      }
    ExpectSame(sa, a);
    if (solids) ExpectSame(sb, b);
  }
};

// A sphere of radius R and a cylinder of radius R / 2 through its centre
// touch inside at a point of the sphere's equator, where the two loops of
// their curve of intersection cross; tori in one plane whose tubes touch
// where their curves cross likewise. The contact is refused.
TEST_F(RefusedBooleanTest, SurfacesTouchingWhereTheirCurvesCross) {
  ExpectRefused(kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 5.0).body,
                kro_test::BuildCylinder(f, KROMathPoint(2.5, 0, -8), KROMathPoint(2.5, 0, 8), 2.5).body,
                "KROTopOpIntError:TopOpIntNotImplemented");
  ExpectRefused(kro_test::BuildTorus(f, KROMathAxis(), 5.0, 1.5).body,
                kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(3, 0, 0)), 5.0, 1.5).body,
                "KROTopOpIntError:TopOpIntNotImplemented", true, 1);
}

// Curved operands with a removed body, a body of another factory and a
// body without volume or face; a sphere or torus below the resolution is
// never made.
TEST_F(RefusedBooleanTest, BadInputWithCurvedOperands) {
  KROBody* sphere = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 5.0).body;
  KROBody* torus = kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(3, 0, 0)), 5.0, 1.0).body;
  KROTopologicalOperator op(f);
  KROBody* removed = kro_test::BuildSphere(f, KROMathPoint(1, 0, 0), 5.0).body;
  op.RemoveBody(removed);
  KROBody* empty = f->CreateBody();
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* foreign = kro_test::BuildSphere(g, KROMathPoint(1, 0, 0), 5.0).body;
  for (KROBody* operand : {sphere, torus}) {
    ExpectRefused(operand, removed, "KROTopObInError:TopObInRemoved", false);
    ExpectRefused(operand, foreign, "KROTopObInError:TopObInForeign", false);
    ExpectRefused(operand, empty, "KROTopObInError:TopObInDimension", false);
  }
  PLXCloseRootContainer(g);
  const int before = f->GetNbObjects();
  const double small = 0.1 * f->GetResolution();
  const std::string radius = "KROGeoObInError:GeoObInRadius";
  EXPECT_EQ(Catch([&] { f->CreateSphere(KROMathPoint(0, 0, 0), small); }), radius);
  EXPECT_EQ(Catch([&] { f->CreateTorus(KROMathAxis(), 5.0, 0.0, 2 * KROPI, small, 0.0, 2 * KROPI); }), radius);
  EXPECT_EQ(Catch([&] { f->CreateTorus(KROMathAxis(), small, 0.0, 2 * KROPI, 1.0, 0.0, 2 * KROPI); }), radius);
  // Nor one placed at a point that is not finite.
  const std::string value = "KROGeoObInError:GeoObInValue";
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Catch([&] { f->CreateSphere(KROMathPoint(nan, 0, 0), 5.0); }), value);
  const KROMathAxis away(KROMathPoint(0, inf, 0));
  EXPECT_EQ(Catch([&] { f->CreateTorus(away, 5.0, 0.0, 2 * KROPI, 1.0, 0.0, 2 * KROPI); }), value);
  EXPECT_EQ(f->GetNbObjects(), before);
}

}  // namespace

namespace {

// Whether the edge runs along a ruling or a circle of the cylinder, read
// from its ends and middle (only to pick the uses tested below).
bool IsRulingOrCircleOf(KROEdge* e, const KROCylinder* c, double tol) {
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  KROEdgeCurve* ec = e->GetCurve();
  KROCrvParam a, b;
  if (!ec || !v0 || !v1 || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
  const KROMathAxis axis = c->GetAxis();
  const KROMathVector z(axis.GetThirdDirection());
  const KROMathPoint p0 = v0->GetPoint()->GetMathPoint(), p1 = v1->GetPoint()->GetMathPoint();
  const KROMathPoint mid = ec->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
  const KROMathVector chord = p1 - p0;
  // A ruling: the chord along the axis and the middle on it.
  if (v0 != v1 && (chord ^ z).Norm() <= tol && ((mid - p0) ^ z).Norm() <= tol) return true;
  // A circle: the ends and the middle at one height.
  return std::fabs(chord * z) <= tol && std::fabs((mid - p0) * z) <= tol;
}

}  // namespace

// A seamed cylinder less a turned box crossing it (the invariant harness's
// cut solids, seed 7): a sliver of the lateral face (area 0.048) is left
// between a ruling, an arc of the end circle and an ellipse where a box
// face cuts the cylinder. Every use of an edge along a ruling or a circle
// of a cylinder face has the exact line of the cylinder's parameters for
// pcurve, the sliver's among them; the result checks.
TEST_F(EngineBooleanTest, RulingsOfACylinderLessATurnedBoxKeepExactPCurves) {
  KROTopologicalOperator op(f);
  KROBody* cylinder = kro_test::BuildSeamedCylinder(
                          f, KROMathPoint(-0.62532663534503463, 0.44977576298155919, 2.8970726721328366),
                          KROMathPoint(0.62532663534503463, -0.44977576298155919, -2.8970726721328366),
                          2.6311047375286707)
                          .body;
  KROBody* box = kro_test::BuildCuboid(f, KROMathPoint(-8.206068309768348, 3.7308109686078819, -1.357314740659318),
                                       KROMathPoint(-1.8131905582548162, 9.0130151517936383, 2.3879622436085608),
                                       KROMathPoint(-4.6076342063724995, -3.5070987924810035, 2.7085441962423977),
                                       KROMathPoint(-4.1708695611506368, 2.6913442104890399, -6.7790383488866262))
                     .body;
  KROBody* r = nullptr;
  ASSERT_EQ(kro_test_support::RaisedError([&] { r = op.Diff(cylinder, box); }), "");
  ASSERT_NE(r, nullptr);
  KROBodyChecker checker(r);
  EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  KROListPtrKROCell faces;
  r->GetAllCells(faces, 2);
  int tested = 0;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    const KROCylinder* c = dynamic_cast<const KROCylinder*>(face->GetSurface());
    if (!c) continue;
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    while (KROCell* cell = it->Next()) {
      if (cell->GetDimension() != 1) continue;
      KROEdge* e = static_cast<KROEdge*>(cell);
      if (!IsRulingOrCircleOf(e, c, f->GetResolution())) continue;
      KROPCurve* pc = e->GetGeometryOnFace(face, 0);
      if (!pc) continue;
      ++tested;
      EXPECT_TRUE(pc->IsATypeOf(KROTypePLine)) << "edge " << e->GetPersistentTag() << " face "
                                                << face->GetPersistentTag() << " kind " << pc->IsA();
    }
  }
  EXPECT_GE(tested, 3);
}

// The largest step in the face's parameters between one use of its loops
// and the next (the end of one pcurve's span and the start of the next
// one's), the number of uses read, and the farthest any use's span reaches
// past the surface's limits in a periodic direction: a loop built from
// pcurves lying in different periods of the surface steps by a whole
// period there, or reaches past the limits.
struct LoopSteps {
  double largest = 0.0;
  int uses = 0;
  double past = 0.0;
};
LoopSteps StepsInParameters(KROFace* face) {
  LoopSteps out;
  for (int32_t l = 1; l <= face->GetNbDomains(); ++l) {
    KRODomain* loop = face->GetDomain(l);
    std::vector<std::pair<KROMathPoint2D, KROMathPoint2D>> ends;
    for (int32_t r = 1; r <= loop->GetNbCellUses(); ++r) {
      int16_t side = 1;
      KROEdge* e = static_cast<KROEdge*>(loop->GetCell(r, &side));
      KROCrvParam ps, pe;
      KROPCurve* pc = e->GetGeometryOnFace(face, side, nullptr, &ps, &pe);
      if (!pc) continue;
      if (!ps.IsValuable() || !pe.IsValuable()) {
        KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
        e->GetPointsOnFace(face, side, &p0, &p1);
        if (!p0 || !p1) e->GetVerticesPointsOnEdgeCurve(&p0, &p1);
        if (!p0 || !p1 || !p0->GetParamOnCurve(pc, ps) || !p1->GetParamOnCurve(pc, pe)) continue;
      }
      KROSurLimits box, limits;
      const KROCrvLimits span(KROCrvParam(std::min(ps.GetParam(), pe.GetParam()), pc),
                              KROCrvParam(std::max(ps.GetParam(), pe.GetParam()), pc));
      pc->GetParamBox(box, &span);
      face->GetSurface()->GetLimits(limits);
      if (face->GetSurface()->IsUPeriodic())
        out.past = std::max({out.past, limits.GetUMin() - box.GetUMin(), box.GetUMax() - limits.GetUMax()});
      if (face->GetSurface()->IsVPeriodic())
        out.past = std::max({out.past, limits.GetVMin() - box.GetVMin(), box.GetVMax() - limits.GetVMax()});
      KROMathPoint2D a, b;
      pc->EvaluateUV(side > 0 ? ps.GetParam() : pe.GetParam(), &a);
      pc->EvaluateUV(side > 0 ? pe.GetParam() : ps.GetParam(), &b);
      ends.push_back({a, b});
    }
    for (size_t i = 0; i < ends.size(); ++i) {
      const KROMathPoint2D& a = ends[i].second;
      const KROMathPoint2D& b = ends[(i + 1) % ends.size()].first;
      out.largest = std::max(out.largest, std::hypot(b.GetX() - a.GetX(), b.GetY() - a.GetY()));
    }
    out.uses += static_cast<int>(ends.size());
  }
  return out;
}

// A ring standing out of a block's top face, turned at random: the torus of
// major radius M and minor m about the axis through `centre` along w, its
// middle circle d above the top face of the block [-L, L]^2 x [0, 10] of the
// frame (u, v, w), united with it. The union's rims cross the tube's faces;
// every loop of the result runs on in its face's parameters from one edge
// to the next within the limits of its surface (the rim's pcurve on the
// face of the tube it bounds, merged from two of the tube's faces, in the
// period of the loop's other pcurves), the body checker passes and the
// volume is the block's and the tube's segment above the face swept round
// the axis (Pappus).
TEST_F(EngineBooleanTest, RingInATurnedSlotKeepsItsLoopsInOnePeriod) {
  struct Row {
    const char* name;
    KROMathPoint centre;
    KROMathVector u, v, w;
    KROMathPoint corners[4];  // (-L, -L, 0) and the ends of the three sides from it
    double M, m, d;
  };
  const Row rows[] = {
      {"seed 16",
       {-11.885027288987143, -25.146074361199929, 15.893705376108628},
       {-0.37332047484107544, 0.076642513537392765, -0.92453109638513764},
       {0.70047853593532949, -0.63011720106916547, -0.33508526319529236},
       {-0.60824472357623571, -0.77270837839085948, 0.18154921703559368},
       {{-10.216627887864956, -8.5548578269268258, 32.747633721775429},
        {-21.366393374809419, -6.2658163468534891, 5.1351516727524418},
        {10.704194651112999, -27.374235532373831, 22.739819110618459},
        {-16.299075123627311, -16.281941610835421, 34.563125892131367}},
       9.3633517457607987,
       1.5000255067525745,
       0.77514966115029982},
      {"seed 22",
       {16.469548770899319, 8.3152965550187492, -13.077925377593857},
       {0.20570724672093157, -0.27936550563267787, -0.93789095470054096},
       {0.86076085853528062, 0.50761983849830539, 0.037587816863460966},
       {0.46559131549042071, -0.81503190969774464, 0.34488797183193687},
       {{-4.6784541020406731, 14.02649581920797, -3.4842306514170454},
        {1.4695796899784899, 5.677015689884672, -31.515257144861945},
        {21.047362219353168, 29.197881224121513, -2.3608323660941628},
        {-0.022540947136466372, 5.8761767222305235, -0.035350933097676673}},
       8.5503187088210328,
       1.88752550874253,
       1.1923862040779525},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kro_test::Solid ring =
        kro_test::BuildTorus(f, KROMathAxis(row.centre, KROMathDirection(row.u), KROMathDirection(row.v),
                                            KROMathDirection(row.w)),
                             row.M, row.m, 0);
    const kro_test::Solid block =
        kro_test::BuildCuboid(f, row.corners[0], row.corners[1], row.corners[2], row.corners[3], 0);
    KROTopologicalOperator op(f);
    KROBody* r = nullptr;
    ASSERT_EQ(Catch([&] { r = op.Union(block.body, ring.body); }), "");
    ASSERT_NE(r, nullptr);
    KROBodyChecker checker(r);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    const double side = (row.corners[1] - row.corners[0]).Norm();
    const double h = row.m + row.d;  // the segment's height: the tube above the top face
    const double segment = row.m * row.m * std::acos((row.m - h) / row.m) -
                           (row.m - h) * std::sqrt(2 * row.m * h - h * h);
    const double volume = side * side * 10 + 2 * KROPI * row.M * segment;
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(r), volume, 1e-9 * volume);
    KROListPtrKROCell faces;
    r->GetAllCells(faces, 2);
    int onTorus = 0;
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      const LoopSteps steps = StepsInParameters(face);
      EXPECT_GT(steps.uses, 0);
      EXPECT_LE(steps.largest, 1e-6) << "face " << face->GetPersistentTag();
      EXPECT_LE(steps.past, 1e-9) << "face " << face->GetPersistentTag();
      onTorus += face->GetSurface()->IsATypeOf(KROTypeTorus) ? 1 : 0;
    }
    EXPECT_GE(onTorus, 2);
  }
}
