// Bookkeeping services of the topological operator and the engine registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROCubeFixture.h"
#include "KROBodyChecker.h"
#include "KROBoundedCellsIterator.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopEngineRegistry.h"
#include "KROTopReplayItems.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROWire.h"

namespace {

// Exercises a topological operator's housekeeping: removing bodies, merging vertices, cleaning
// unused objects, dumping cells, reporting to a journal, handing booleans to a registered engine
// and writing replay text. Each test gets a fresh factory from the fixture, whose helpers build
// line or circle edges with their own vertices. Expected failures go through a catcher that turns
// a raised error into a flag and a message key. The engine registry and the log book are shared
// between tests, so the tests that change them put them back or reset them.
struct Raised {
  bool caught = false;
  std::string key;
};
// Runs f and records whether an error of type Kind came out. When f raises nothing, caught stays
// false and key stays empty, so a test can check the key alone to prove both the raise and its
// reason.
template <class Kind, class F>
Raised Catch(F f) {
  Raised r;
  KRO_TRY { f(); }
  KRO_CATCH(Kind, e) {
    r.caught = true;
    r.key = e->GetMsgId();
  }
  KRO_ENDTRY
  return r;
}

class BookkeepingTest : public ::testing::Test {
 protected:
  void SetUp() override { factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(factory); }

  // A line edge from a to b with its two vertices, each with a macro point
  // holding the edge's end point on its curve.
  KROEdge* LineEdge(KROBody* body, const KROMathPoint& a, const KROMathPoint& b) {
    return CurveEdge(body, factory->CreateLine(a, b));
  }
  // Whether the object with this tag is still in the factory (removed
  // objects may be freed, so they are looked up by tag).
  bool Alive(int32_t tag) const { return factory->GetObjectByTag(tag) != nullptr; }
  // An edge on a curve of its own, bounded by two vertices.
  KROEdge* CurveEdge(KROBody* body, KROCurve* c) {
    // The edge gets a curve of its own, so two edges built this way share no vertex or curve even
    // where their ends coincide. The merge tests rely on this.
    KROEdgeCurve* curve = factory->CreateEdgeCurve(c);
    KROEdge* e = body->CreateEdge();
    e->SetCurve(curve, 1);
    const KROCrvParam ends[2] = {curve->GetStartParam(), curve->GetEndParam()};
    for (int k = 0; k < 2; ++k) {
      KROPointOnEdgeCurve* p = factory->CreatePointOnEdgeCurve(curve, ends[k], curve);
      KROVertex* v = body->CreateVertex();
      v->SetPoint(factory->CreateMacroPoint(p));
      // The first vertex is added with side 1 at the curve's start and the second with -1 at its
      // end. Start and End read the vertices back in that order.
      e->AddBoundingCell(v, k == 0 ? 1 : -1, nullptr, p);
    }
    return e;
  }
  static KROVertex* Start(KROEdge* e) {
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    return s;
  }
  static KROVertex* End(KROEdge* e) {
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    return t;
  }

  KROGeoFactory* factory = nullptr;
};

TEST_F(BookkeepingTest, RemoveBodyTakesItsCellsAlong) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROTopologicalOperator op(factory);
  EXPECT_EQ(op.RemoveBody(nullptr), 0);
  // One cell of each kind, body, face, edge and vertex, stands for the whole cube. The tags are
  // read now because the pointers must not be used after the removal.
  const int32_t tags[4] = {c.body->GetPersistentTag(), c.faces[0]->GetPersistentTag(),
                           c.edges[11]->GetPersistentTag(), c.vertices[7]->GetPersistentTag()};
  KROBody* other = factory->CreateBody();
  op.RemoveBody(c.body);
  for (int32_t tag : tags) EXPECT_FALSE(Alive(tag)) << tag;
  EXPECT_TRUE(Alive(other->GetPersistentTag()));
}

TEST_F(BookkeepingTest, MergedVertexIsReplacedInEveryEdgeItBounds) {
  KROBody* body = factory->CreateBody();
  KROEdge* first = LineEdge(body, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROEdge* second = LineEdge(body, KROMathPoint(1, 0, 0), KROMathPoint(1, 2, 0));
  KROVertex* kept = End(first);
  KROVertex* merged = Start(second);
  // The parameter is read before the merge, while the merged vertex still exists, to show later
  // that the kept vertex sits at the same place on the second edge's curve.
  KROCrvParam before;
  ASSERT_TRUE(merged->GetParamOnEdgeCurve(second, before, 1));
  const int32_t mergedTag = merged->GetPersistentTag();

  KROPLXJournalList journal;
  KROTopologicalOperator op(factory, &journal, body);
  EXPECT_EQ(op.CanMergeVertices(kept, merged), 1);
  // A vertex cannot be merged with itself.
  EXPECT_EQ(op.CanMergeVertices(kept, kept), 0);
  op.MergeVertices(kept, merged, 0);

  EXPECT_EQ(Start(second), kept);
  EXPECT_EQ(End(first), kept);
  EXPECT_FALSE(Alive(mergedTag));
  KROCrvParam after;
  ASSERT_TRUE(kept->GetParamOnEdgeCurve(second, after, 1));
  EXPECT_NEAR(after.GetParam(), before.GetParam(), 1e-12);  // the edge keeps its parameters
  // The kept vertex now bounds both edges: the first as its end and the second as its start.
  EXPECT_EQ(kept->GetNbBoundedCells(nullptr), 2);
  // The kept vertex's point gathers the point on the second edge's curve.
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  second->GetVerticesPointsOnEdgeCurve(&p0, &p1);
  EXPECT_EQ(kept->GetPoint()->HasRepresentation(p0), 1);

  // The two edges now chain into a wire.
  KROWire* wire = body->CreateWire();
  wire->AddCell(first, 1);
  wire->AddCell(second, 1);
  EXPECT_NO_THROW(wire->Done());

  // One merge gives one journal item. Its old side is checked by tag, since the merged vertex is
  // gone, and its new side by pointer.
  ASSERT_EQ(journal.GetNbChildren(), 1);
  const KROPLXJournalItem* item = journal.GetChild(1)->CastToReportItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetType(), KROPLXJournal::Absorption);
  EXPECT_EQ(item->GetOldTag(1), mergedTag);
  EXPECT_EQ(item->GetNewObjects()[1], kept);
}

// A vertex of a duplicate shares its point with the original's vertex:
// merging another edge's end into it leaves the original's point as it
// was, and once the duplicate and the other edge's body go, nothing of
// them is left (the merged end's point on its edge's curve, that curve).
TEST_F(BookkeepingTest, MergeIntoADuplicateLeavesTheOriginalsPoint) {
  KROBody* original = factory->CreateBody();
  KROEdge* first = LineEdge(original, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROWire* wire = original->CreateWire();
  wire->AddCell(first, 1);
  original->AddDomain(wire);
  // The count is taken after the original is complete and before the copy is made, so whatever the
  // copy, the other body and the merge add must be gone again for the last check to hold.
  const int before = factory->GetNbObjects();
  KROBody* copy = factory->CreateBody();
  KROSmartBodyDuplicator dup(original, copy);
  dup.Run();
  KROVertex* kept = static_cast<KROVertex*>(dup.GetDuplicateCell(End(first)));
  ASSERT_NE(kept, nullptr);
  // The test means something only while the point is shared: the merge then has to give the copy's
  // vertex a point of its own before adding to it.
  ASSERT_EQ(kept->GetPoint(), End(first)->GetPoint());  // shared
  KROBody* other = factory->CreateBody();
  KROEdge* second = LineEdge(other, KROMathPoint(1, 0, 0), KROMathPoint(1, 2, 0));
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  second->GetVerticesPointsOnEdgeCurve(&p0, &p1);
  KROTopologicalOperator op(factory);
  op.MergeVertices(kept, Start(second), 1);
  // The point on the second edge's curve is found in the copy's point and not in the original's,
  // which proves that the two were separated.
  EXPECT_EQ(kept->GetPoint()->HasRepresentation(p0), 1);
  EXPECT_EQ(End(first)->GetPoint()->HasRepresentation(p0), 0);
  op.RemoveBody(copy);
  op.RemoveBody(other);
  EXPECT_EQ(factory->GetNbObjects(), before);
}

TEST_F(BookkeepingTest, MergingTheEndsOfOneEdgeClosesIt) {
  KROBody* body = factory->CreateBody();
  // A whole circle: both ends at one place.
  KROEdge* e = CurveEdge(body, factory->CreateCircle(KROMathAxis(), 3.0, 0.0, 2.0 * M_PI));
  KROVertex* start = Start(e);
  KROTopologicalOperator op(factory);
  op.SetVertexReporting(0);
  op.MergeVertices(start, End(e), 1);
  EXPECT_EQ(Start(e), start);
  EXPECT_EQ(End(e), start);
  EXPECT_EQ(start->GetMatterSide(e), 2);  // both sides
}

TEST_F(BookkeepingTest, IsolatedVerticesOfTheWorkingBodyFollowTheMerge) {
  KROBody* body = factory->CreateBody();
  KROEdge* e = LineEdge(body, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROVertex* lone = body->CreateVertex();
  lone->SetPoint(factory->CreateMacroPoint(factory->CreateCartesianPoint(KROMathPoint(1, 0, 0))));
  KRODomain* points = body->CreateDomain(0, 3, 3);
  points->AddCell(lone, 1);
  body->AddDomain(points);
  // The lone vertex bounds no edge, so it is reached only through the body's point domain. Passing
  // the body to the operator lets the merge find that use.
  KROTopologicalOperator op(factory, nullptr, body);
  const int32_t loneTag = lone->GetPersistentTag();
  op.MergeVertices(End(e), lone, 0);
  // The domain's use is redirected to the kept vertex, not dropped, so the count stays at one.
  ASSERT_EQ(points->GetNbCellUses(), 1);
  EXPECT_EQ(points->GetCell(1), End(e));
  EXPECT_FALSE(Alive(loneTag));
}

TEST_F(BookkeepingTest, MergeRefusesNullAndFrozenVerticesWithoutChange) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);  // completed and frozen
  KROTopologicalOperator op(factory);
  // The query answers 0 for frozen vertices, while the merge itself raises.
  EXPECT_EQ(op.CanMergeVertices(c.vertices[0], c.vertices[1]), 0);
  Raised r = Catch<KROTopObInError>([&] { op.MergeVertices(c.vertices[0], c.vertices[1], 0); });
  EXPECT_TRUE(r.caught);
  EXPECT_EQ(r.key, "TopObInFrozen");
  // The refusal must come before any change: the second vertex is still valid and still starts its
  // edge.
  EXPECT_EQ(c.vertices[1]->IsValid(), 1);
  KROVertex *s = nullptr, *t = nullptr;
  c.edges[0]->GetVertices(&s, &t);
  EXPECT_EQ(s, c.vertices[1]);  // E1 still runs from N2 to N1
  r = Catch<KROTopObInError>([&] { op.MergeVertices(nullptr, c.vertices[1], 0); });
  EXPECT_EQ(r.key, "TopObInNull");
}

TEST_F(BookkeepingTest, CleanNewerUnusedKeepsWhatIsUsedOrOlder) {
  // Creation order is what this test depends on. This line comes before the body and so is too old
  // to be cleaned, although nothing uses it.
  KROLine* older = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROBody* body = factory->CreateBody();
  KROEdge* used = LineEdge(body, KROMathPoint(0, 0, 0), KROMathPoint(0, 1, 0));
  KROWire* wire = body->CreateWire();
  wire->AddCell(used, 1);
  body->AddDomain(wire);
  KROLine* scratch = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1));
  // The edge is created through the body but put in no wire or domain, so nothing uses it.
  KROEdge* loose = body->CreateEdge();
  KROLine* kept = factory->CreateLine(KROMathPoint(2, 0, 0), KROMathPoint(3, 0, 0));
  // The mode alone saves this line: like the scratch line, it is newer than the body and unused.
  kept->SetMode(1);
  KROBody* other = factory->CreateBody();

  const int32_t scratchTag = scratch->GetPersistentTag(), looseTag = loose->GetPersistentTag();
  KROTopologicalOperator op(factory);
  // Exactly two objects go, the scratch line and the loose edge. The used edge is reached from the
  // body through its wire, and its vertex and curve through the edge; the newer empty body stays
  // as well.
  EXPECT_EQ(op.CleanNewerUnused(body), 2);
  EXPECT_FALSE(Alive(scratchTag));
  EXPECT_FALSE(Alive(looseTag));
  EXPECT_EQ(older->IsValid(), 1);
  EXPECT_EQ(kept->IsValid(), 1);
  EXPECT_EQ(other->IsValid(), 1);
  EXPECT_EQ(used->IsValid(), 1);
  EXPECT_EQ(Start(used)->IsValid(), 1);
  EXPECT_EQ(used->GetCurve()->IsValid(), 1);
  EXPECT_TRUE(Catch<KROTopObInError>([&] { op.CleanNewerUnused(nullptr); }).caught);
}

TEST_F(BookkeepingTest, DumpDescribesTheBoundaryDownToVertices) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROTopologicalOperator op(factory);
  KROPLXOutput out;
  op.Dump(c.faces[0], &out);
  const std::string text = out.GetText();
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this face.
  EXPECT_EQ(text.rfind("Face " + std::to_string(c.faces[0]->GetPersistentTag()) + " ori 1", 0), 0u) << text;
  for (int e : {0, 1, 2, 3})
    EXPECT_NE(text.find("Edge " + std::to_string(c.edges[e]->GetPersistentTag()) + " ori "), std::string::npos);
  EXPECT_NE(text.find("Vertex " + std::to_string(c.vertices[0]->GetPersistentTag()) + " ori 1"), std::string::npos);
  EXPECT_NE(text.find("at (0, 0, 0)"), std::string::npos);
  // The output is cleared between dumps because the next check looks at the start of the text.
  out.Clear();
  op.Dump(c.body, &out);
  EXPECT_EQ(out.GetText().rfind("Body ", 0), 0u);
  EXPECT_NE(out.GetText().find("Volume "), std::string::npos);
  out.Clear();
  op.Dump(nullptr, &out);
  EXPECT_EQ(out.GetText(), "NULL\n");
}

TEST_F(BookkeepingTest, ResetBoxesChecksItsBody) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROTopologicalOperator op(factory);
  EXPECT_NO_THROW(op.ResetBoxes(c.body));
  EXPECT_EQ(Catch<KROTopObInError>([&] { op.ResetBoxes(nullptr); }).key, "TopObInNull");
}

TEST_F(BookkeepingTest, ReportingSwitches) {
  KROBody* body = factory->CreateBody();
  KROBody* creation = factory->CreateBody();
  KROTopologicalOperator op(factory, nullptr, body);
  EXPECT_EQ(op.GetVertexReporting(), 1);
  EXPECT_EQ(op.GetEdgeReporting(), 1);
  EXPECT_EQ(op.GetFaceReporting(), 1);
  EXPECT_EQ(op.GetJournalReporting(), 1);
  EXPECT_EQ(op.GetFreezeResultBody(), 0);
  // Until a creation body is set, the working body takes that role.
  EXPECT_EQ(op.GetCreationBody(), body);
  op.SetCreationBody(creation);
  EXPECT_EQ(op.GetCreationBody(), creation);

  // A merge with the journal switched off reports nothing.
  KROPLXJournalList journal;
  // The journal is attached and edge ends are merged, so only the switch can explain the empty
  // journal.
  op.SetJournal(&journal);
  op.SetJournalReporting(0);
  KROEdge* e = LineEdge(body, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROEdge* f = LineEdge(body, KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0));
  op.MergeVertices(End(e), Start(f));
  EXPECT_EQ(journal.GetNbChildren(), 0);
}

// An engine answering an empty intersection, and counting its calls.
class CountingEngine : public KROTopEngine {
 public:
  void Intersect(KROGeoFactory* f, KROBody*, KROBody*, KROPLXJournalList*, KROTopEngineIntersection& out) override {
    ++calls;
    out.result = f->CreateBody();
  }
  int calls = 0;
};

TEST_F(BookkeepingTest, BooleansNeedTheEngine) {
  KROBody* a = kro_fixtures::BuildCube(factory).body;
  // This cube spans x from 5 to 6, clear of the first one, which agrees with the empty
  // intersection that the counting engine answers.
  KROBody* b = kro_fixtures::BuildCube(factory, KROMathPoint(5, 0, 0), KROMathPoint(6, 0, 0), KROMathPoint(5, 1, 0),
                                       KROMathPoint(5, 0, 1))
                   .body;
  KROTopologicalOperator op(factory);
  // The engine library may be built beside the platform: its engine is taken
  // away for the engine-less path and given back at the end.
  KROTopEngine* loaded = KROTopEngineRegistry::Find();
  KROTopEngineRegistry::Register(nullptr);
  ASSERT_EQ(KROTopEngineRegistry::Find(), nullptr);
  for (int k = 0; k < 3; ++k) {
    Raised r = Catch<KROTopObIntError>([&] {
      if (k == 0) op.Union(a, b);
      if (k == 1) op.Inter(a, b);
      if (k == 2) op.Diff(a, b);
    });
    EXPECT_TRUE(r.caught);
    EXPECT_EQ(r.key, "TopObIntNoEngine");
  }
  // No engine is registered here either, yet the key is the null one: the operands are checked
  // before the engine is looked up.
  EXPECT_EQ(Catch<KROTopObInError>([&] { op.Inter(a, nullptr); }).key, "TopObInNull");

  CountingEngine engine;
  KROTopEngineRegistry::Register(&engine);
  KROBody* result = op.Diff(a, b);
  EXPECT_NE(result, nullptr);
  op.Union(a, b);
  op.Inter(a, b);
  // Each boolean asks the engine for one intersection, so the three calls, Diff, Union and Inter,
  // count to 3.
  EXPECT_EQ(engine.calls, 3);
  // The registry holds the address of a local object, so it must be taken out before the test
  // returns.
  KROTopEngineRegistry::Register(nullptr);
  EXPECT_TRUE(Catch<KROTopObIntError>([&] { op.Union(a, b); }).caught);
  KROTopEngineRegistry::Register(loaded);
}

TEST_F(BookkeepingTest, ReplayTextOfFaceAndEdgeLists) {
  // The reset empties the stream and restarts the numbering, on which the names ending in 1 and 2
  // below depend.
  KROPLXLogBook::Reset();
  KROBody* body = factory->CreateBody();
  KROFace* face = body->CreateFace();
  KROEdge* edge = body->CreateEdge();
  KROPLXLogBook::StoreRef(face, "F");
  KROPLXLogBook::StoreRef(edge, "E");
  KROListPtrKROFace faces;
  faces.Append(face);
  // A null entry is kept in the replay text as an Append of NULL, so the replayed list has the
  // same length.
  faces.Append(nullptr);
  KROListPtrKROEdge edges;
  edges.Append(edge);
  EXPECT_EQ(KROPLXInitItem(faces, body).str(), "ListFace_1");
  // The number runs on across list kinds: the face list took 1, so the edge list gets 2.
  EXPECT_EQ(KROPLXInitItem(edges, body).str(), "ListEdge_2");
  EXPECT_EQ(KROPLXLogBook::GetStream().GetText(),
            "    KROLISTP(KROFace) ListFace_1;\n    ListFace_1.Append(F);\n    ListFace_1.Append(NULL);\n"
            "    KROLISTP(KROEdge) ListEdge_2;\n    ListEdge_2.Append(E);\n");
  EXPECT_EQ(KROPLXInitItem(KROBody::KROPropagationNone).str(), "KROBody::KROPropagationNone");
  EXPECT_EQ(KROPLXInitItem(KROBody::KROPropagationTangent).str(), "KROBody::KROPropagationTangent");
  // A value without a name of its own is written as a cast of its number, here 3.
  EXPECT_EQ(KROPLXInitItem(static_cast<KROBody::KROPropagationTypePr3>(3)).str(),
            "(KROBody::KROPropagationTypePr3) 3");
  KROPLXLogBook::Reset();
}

}  // namespace

namespace {

// Unit cubes overlapping by half: four faces of each are coplanar with faces
// of the other and edges of each lie on faces of the other, some crossing an
// edge of the other within resolution.
TEST_F(BookkeepingTest, BooleansOfTwoOverlappingBoxesHaveTheExpectedVolumes) {
  // These cases need a real engine, so the test stops at once when none is registered.
  ASSERT_NE(KROTopEngineRegistry::Find(), nullptr);
  struct Case {
    int operation;
    double volume;
  };
  // The second cube is shifted by 0.5 in x, so the shared part is 0.5 x 1 x 1 = 0.5. The union is
  // 1 + 1 - 0.5 = 1.5, the intersection 0.5 and the difference 1 - 0.5 = 0.5.
  for (const Case& c : {Case{1, 1.5}, Case{2, 0.5}, Case{3, 0.5}}) {
    kro_fixtures::Cube a = kro_fixtures::BuildCube(factory);
    kro_fixtures::Cube b = kro_fixtures::BuildCube(factory, KROMathPoint(0.5, 0, 0), KROMathPoint(1.5, 0, 0),
                                                   KROMathPoint(0.5, 1, 0), KROMathPoint(0.5, 0, 1));
    KROPLXJournalList journal;
    KROTopologicalOperator op(factory, &journal);
    KROBody* result = c.operation == 1   ? op.Union(a.body, b.body)
                      : c.operation == 2 ? op.Inter(a.body, b.body)
                                         : op.Diff(a.body, b.body);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(result), c.volume, 1e-6) << c.operation;
    KROBodyChecker checker(result);
    // The intersection and the difference have equal volumes, and a right volume does not prove a
    // sound boundary, so the checker must also find no error.
    EXPECT_EQ(checker.Run(), 0) << c.operation;
    EXPECT_GT(journal.GetNbChildren(), 0);
    // Every edge is a straight piece on planes: its curve and pcurves stay
    // exact lines, never a fitted spline.
    KROListPtrKROCell edges;
    // Dimension 1 asks for edges only, which is what makes the cast to an edge below valid.
    result->GetAllCells(edges, 1);
    for (int i = 1; i <= edges.Size(); ++i) {
      KROEdgeCurve* curve = static_cast<KROEdge*>(edges[i])->GetCurve();
      // An edge curve can gather several curves, and each one is tested. Both this index and the
      // list's start at 1.
      for (int k = 1; k <= curve->GetNbCurves(); ++k) {
        KROCurve* piece = curve->GetCurve(k);
        EXPECT_TRUE(piece->IsATypeOf(KROTypeLine) || piece->IsATypeOf(KROTypePLine))
            << c.operation << " edge " << i << " curve " << k;
      }
    }
  }
}

}  // namespace
