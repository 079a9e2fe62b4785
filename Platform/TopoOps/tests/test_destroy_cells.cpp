// Destruction of edges and vertices and the recomputation of touched
// cells by the topological operator.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTopTestRaise.h"
#include "KROTopologicalOperator.h"
#include "KROVertexInVolume.h"

namespace {

class DestroyCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }

  // A wire body of one straight edge from (0,0,0) to (len,0,0).
  KROEdge* WireEdge(KROBody*& body, KROWire*& wire, double len = 10.0) {
    body = f->CreateBody();
    wire = body->CreateWire();
    body->AddDomain(wire);
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(len, 0, 0))}),
                       kro_test::NewVertex(f, body), kro_test::NewVertex(f, body));
    wire->AddCell(e, 1);
    return e;
  }
  bool Alive(int32_t tag) const { return f->GetObjectByTag(tag) != nullptr; }
  static bool Bounds(const KROFace* face, const KROCell* cell) { return cell->IsOnBorder(face) != 0; }

  KROGeoFactory* f = nullptr;
};

TEST_F(DestroyCellsTest, EdgeLeavesItsWireAndTheFactoryWithItsVertices) {
  KROBody* body = nullptr;
  KROWire* wire = nullptr;
  KROEdge* e = WireEdge(body, wire);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  const int32_t tags[3] = {e->GetPersistentTag(), v0->GetPersistentTag(), v1->GetPersistentTag()};
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal, body);
  // Held by the wire: mode 1 leaves it.
  EXPECT_EQ(op.DestroyEdge(e, 1), 0);
  EXPECT_EQ(wire->GetNbCellUses(), 1);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  EXPECT_EQ(op.DestroyEdge(e, 0), 1);
  EXPECT_EQ(wire->GetNbCellUses(), 0);
  for (int32_t t : tags) EXPECT_FALSE(Alive(t)) << t;
  ASSERT_EQ(journal.GetNbChildren(), 1);
  EXPECT_EQ(journal.Next()->CastToReportItem()->GetType(), 26);
}

TEST_F(DestroyCellsTest, EdgeWithAFaceLeavesOnlyThatFace) {
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0, 0);
  KROFace* other = s.body->CreateFace();
  other->SetSurface(s.faces[0]->GetSurface(), 1);
  KROEdge* hole = s.edges[4];
  other->AddBoundingCell(hole, 1, nullptr, hole->GetGeometryOnFace(s.faces[0]));
  KROTopologicalOperator op(f, nullptr, s.body);
  // Still bounding the other face: it stays in the factory.
  EXPECT_EQ(op.DestroyEdge(hole, 0, s.faces[0]), 0);
  EXPECT_FALSE(Bounds(s.faces[0], hole));
  EXPECT_TRUE(Bounds(other, hole));
  EXPECT_TRUE(Alive(hole->GetPersistentTag()));
  EXPECT_EQ(op.DestroyEdge(hole, 0, other), 1);
  EXPECT_EQ(other->GetNbDomains() > 0 ? other->GetDomain(1)->GetNbCellUses() : 0, 0);
}

TEST_F(DestroyCellsTest, VertexGoesOnlyWhenItBoundsNoEdge) {
  KROBody* body = nullptr;
  KROWire* wire = nullptr;
  KROEdge* e = WireEdge(body, wire);
  KROVertex* v0 = nullptr;
  e->GetVertices(&v0, nullptr);
  KROVertexInVolume* points = body->CreateVertexInVolume();
  body->AddDomain(points);
  KROVertex* lone = kro_test::NewVertex(f, body);
  points->AddCell(lone, 1);
  KROTopologicalOperator op(f, nullptr, body);
  EXPECT_EQ(op.DestroyVertex(v0, 0), 0);
  EXPECT_TRUE(Alive(v0->GetPersistentTag()));
  EXPECT_EQ(op.DestroyVertex(lone, 1), 0);  // held by the point domain
  EXPECT_EQ(points->GetNbCellUses(), 1);
  const int32_t tag = lone->GetPersistentTag();
  EXPECT_EQ(op.DestroyVertex(lone, 0), 1);
  EXPECT_EQ(points->GetNbCellUses(), 0);
  EXPECT_FALSE(Alive(tag));
}

TEST_F(DestroyCellsTest, BadInputIsRefusedWithNothingChanged) {
  KROBody* body = nullptr;
  KROWire* wire = nullptr;
  KROEdge* e = WireEdge(body, wire);
  KROBody* gone = nullptr;
  KROWire* goneWire = nullptr;
  KROEdge* removed = WireEdge(gone, goneWire);
  f->Remove(removed);
  kro_test::Solid frozen = kro_test::BuildRectangleSkin(f, 0, 0, 1, 1);
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* foreignBody = g->CreateBody();
  KROVertex* foreign = kro_test::NewVertex(g, foreignBody);
  KROTopologicalOperator op(f);
  struct Case {
    const char* key;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"TopObInNull", [&] { op.DestroyEdge(nullptr); }},
      {"TopObInNull", [&] { op.DestroyVertex(nullptr); }},
      {"TopObInNull", [&] { op.RecalculateTouched(static_cast<KROFace*>(nullptr)); }},
      {"TopObInRemoved", [&] { op.DestroyEdge(removed); }},
      {"TopObInForeign", [&] { op.DestroyVertex(foreign); }},
      {"TopObInMode", [&] { op.DestroyEdge(e, 2); }},
      {"TopObInNotBounding", [&] { op.DestroyEdge(e, 0, frozen.faces[0]); }},
      {"TopObInFrozen", [&] { op.DestroyEdge(frozen.edges[0]); }},
      {"TopObInFrozen", [&] { op.DestroyEdge(frozen.edges[0], 0, frozen.faces[0]); }},
  };
  for (const Case& c : cases) EXPECT_EQ(KROTopRaisedKey(c.call), c.key);
  EXPECT_EQ(wire->GetNbCellUses(), 1);
  EXPECT_TRUE(Bounds(frozen.faces[0], frozen.edges[0]));
  PLXCloseRootContainer(g);
}

TEST_F(DestroyCellsTest, RecalculateTouchedClearsTheMarksOfTheDomainAndItsBoundary) {
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0, 0);
  s.faces[0]->Touch(s.body);
  s.edges[2]->Touch(s.body);
  s.vertices[1]->Touch(s.body);
  KROTopologicalOperator op(f, nullptr, s.body);
  op.RecalculateTouched(s.shell);
  EXPECT_EQ(s.faces[0]->IsTouched(), 0);
  EXPECT_EQ(s.edges[2]->IsTouched(), 0);
  EXPECT_EQ(s.vertices[1]->IsTouched(), 0);
  s.edges[4]->Touch(s.body);
  op.RecalculateTouched(s.faces[0]);
  EXPECT_EQ(s.edges[4]->IsTouched(), 0);
}

}  // namespace

namespace {

// A cell leaves the domains of one body: a face of a skin shared with
// another body stays in the factory; a face only that skin held goes, with
// its boundary nothing else holds, reported deleted.
TEST_F(DestroyCellsTest, ACellLeavesTheDomainsOfOneBody) {
  kro_test::Solid skin = kro_test::BuildRectangleSkin(f, 0, 0, 2, 1);
  skin.body->Freeze(KROBodyFreezeOff);
  KROBody* other = f->CreateBody();
  other->AddDomain(skin.shell);
  KROFace* face = skin.faces[0];
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal, skin.body);
  // The shell is other's too: the face leaves it, so both bodies lose it.
  const int32_t faceTag = face->GetPersistentTag(), edgeTag = skin.edges[0]->GetPersistentTag();
  EXPECT_EQ(op.RemoveCellFromBody(skin.body, face), 1);
  EXPECT_EQ(skin.shell->GetNbCellUses(), 0);
  EXPECT_FALSE(skin.body->HoldsCell(face));
  EXPECT_FALSE(Alive(faceTag));
  EXPECT_FALSE(Alive(edgeTag));
  ASSERT_EQ(journal.GetNbChildren(), 1);
  EXPECT_EQ(journal.Next()->CastToReportItem()->GetType(), 26);
  // An edge held by a wire of the body and by a wire of another body: it
  // leaves the first and stays.
  KROBody* body = nullptr;
  KROWire* wire = nullptr;
  KROEdge* e = WireEdge(body, wire);
  KROBody* keeper = f->CreateBody();
  KROWire* kept = keeper->CreateWire();
  keeper->AddDomain(kept);
  kept->AddCell(e, 1);
  KROTopologicalOperator quiet(f, &journal, body);
  quiet.SetEdgeReporting(0);
  EXPECT_EQ(quiet.RemoveCellFromBody(body, e), 1);
  EXPECT_EQ(wire->GetNbCellUses(), 0);
  EXPECT_TRUE(keeper->HoldsCell(e));
  EXPECT_EQ(e->IsValid(), 1);
  // Nothing holds it now but keeper; from keeper it goes, unreported.
  EXPECT_EQ(quiet.RemoveCellFromBody(keeper, e), 1);
  EXPECT_EQ(f->IsValidObject(e), 0);
  EXPECT_EQ(journal.GetNbChildren(), 1);
  // A cell the body does not hold: nothing changes.
  kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                              KROMathPoint(0, 0, 1), 0);
  EXPECT_EQ(quiet.RemoveCellFromBody(keeper, box.faces[0]), 0);
  EXPECT_TRUE(box.body->HoldsCell(box.faces[0]));
  // A vertex bounding edges of a solid leaves no domain (it is held through
  // them), and a face of it leaves its shell.
  EXPECT_EQ(quiet.RemoveCellFromBody(box.body, box.vertices[0]), 0);
  EXPECT_EQ(quiet.RemoveCellFromBody(box.body, box.faces[0]), 1);
  EXPECT_EQ(box.shell->GetNbCellUses(), 5);
}

TEST_F(DestroyCellsTest, RemovingACellRefusesBadInputAndFrozenBodies) {
  kro_test::Solid frozen = kro_test::BuildRectangleSkin(f, 0, 0, 1, 1);  // completed frozen
  KROTopologicalOperator op(f);
  EXPECT_EQ(KROTopRaisedKey([&] { op.RemoveCellFromBody(nullptr, frozen.faces[0]); }), "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] { op.RemoveCellFromBody(frozen.body, nullptr); }), "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] { op.RemoveCellFromBody(frozen.body, frozen.faces[0]); }), "TopObInFrozen");
  EXPECT_EQ(frozen.shell->GetNbCellUses(), 1);
}

}  // namespace
