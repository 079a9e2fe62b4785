// Iteration orders: boundary, bounded cells, radial; cell tables.
#include "BrepFixture.h"

#include <vector>

#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROCellHashTable.h"
#include "KROCubeFixture.h"
#include "KROKernelErrors.h"
#include "KROTopBodyTools.h"
#include "KROVertexRadialIterator.h"

namespace {

// These tests drain the topology iterators and the cell table into plain sequences and compare
// them, step by step, with orders worked out by hand on a cube or on small bodies built in place.
// Boundary and Bounded create, drain and delete their own iterator, while Radial only drains one
// that the caller made, so that a start can be set first and the caller deletes it. The expected
// orders follow the order in which relations were added, so moving a construction call changes the
// results. Comments number cells from one and the fixture arrays from zero: E1 is c.edges[0].
class BrepIteratorTest : public BrepTest {};

// One answer of an iterator. Only Boundary fills newDomain; in steps from Bounded it keeps the
// zero it was initialised with.
struct Step {
  KROCell* cell;
  int16_t orientation;
  KRODomain* domain;
  int16_t newDomain;
};

std::vector<Step> Boundary(KROCell* cell) {
  std::vector<Step> out;
  KROBoundaryIterator* it = cell->CreateBoundaryIterator();
  Step s{};
  while ((s.cell = it->Next(&s.orientation, &s.domain, &s.newDomain))) out.push_back(s);
  // Past the end it stays at the end; Reset starts again.
  EXPECT_EQ(it->Next(), nullptr);
  it->Reset();
  // The test for an empty result comes first because front() on an empty vector is undefined; a
  // cell without boundary must answer null again after Reset.
  EXPECT_EQ(it->Next(), out.empty() ? nullptr : out.front().cell);
  delete it;
  return out;
}

// Lists the cells that the given cell bounds, limited to those held by the body; a null body lifts
// the limit.
std::vector<Step> Bounded(KROCell* cell, KROBody* body) {
  std::vector<Step> out;
  KROBoundedCellsIterator* it = cell->CreateBoundedCellsIterator(body);
  Step s{};
  while ((s.cell = it->Next(&s.orientation, &s.domain))) out.push_back(s);
  delete it;
  return out;
}

TEST_F(BrepIteratorTest, BoundaryGoesDomainByDomainInDomainOrder) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // F1's loop: E4, E3, E2, E1, all along the loop.
  std::vector<Step> f1 = Boundary(c.faces[0]);
  ASSERT_EQ(f1.size(), 4u);
  KROEdge* expected[4] = {c.edges[3], c.edges[2], c.edges[1], c.edges[0]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f1[i].cell, expected[i]);
    EXPECT_EQ(f1[i].orientation, 1);
    EXPECT_EQ(f1[i].domain, c.loops[0]);
    // The flag is 1 only on the step that enters a domain, so a single loop of four edges gives 1,
    // 0, 0, 0.
    EXPECT_EQ(f1[i].newDomain, i == 0 ? 1 : 0);
  }
  // The volume: its faces in the order they were bounded, each with side -1.
  std::vector<Step> v = Boundary(c.volume);
  ASSERT_EQ(v.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].cell, c.faces[i]);
    EXPECT_EQ(v[i].orientation, -1);
    EXPECT_EQ(v[i].domain, c.shell);
  }
  // An edge: its start vertex, then its end vertex.
  std::vector<Step> e = Boundary(c.edges[0]);
  ASSERT_EQ(e.size(), 2u);
  // E1 runs from vertices[1] to vertices[0]: the start vertex carries orientation 1 and the end
  // vertex -1.
  EXPECT_EQ(e[0].cell, c.vertices[1]);
  EXPECT_EQ(e[0].orientation, 1);
  EXPECT_EQ(e[1].cell, c.vertices[0]);
  EXPECT_EQ(e[1].orientation, -1);
}

TEST_F(BrepIteratorTest, BoundaryOfTwoLoopsMarksEachNewLoop) {
  KROBody* body = factory->CreateBody();
  KROFace* face = body->CreateFace();
  KROLoop* outer = body->CreateLoop(1);
  KROLoop* inner = body->CreateLoop(-1);
  face->AddDomain(outer);
  face->AddDomain(inner);
  KROEdge* e[5];
  // The loop variable is a reference to the pointer, so the new edges land in the array itself.
  for (KROEdge*& x : e) x = body->CreateEdge();
  for (int i = 0; i < 3; ++i) face->AddBoundingCell(e[i], 1, outer);
  face->AddBoundingCell(e[3], -1, inner);
  face->AddBoundingCell(e[4], -1, inner);
  std::vector<Step> b = Boundary(face);
  ASSERT_EQ(b.size(), 5u);
  // Three edges in the first loop and two in the second put the flag at steps 0 and 3.
  const int16_t flags[5] = {1, 0, 0, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(b[i].cell, e[i]);
    EXPECT_EQ(b[i].newDomain, flags[i]);
    EXPECT_EQ(b[i].domain, i < 3 ? static_cast<KRODomain*>(outer) : inner);
  }
}

TEST_F(BrepIteratorTest, BoundedCellsFollowTheRelationsAndFilterByBody) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // N1 ends E1 and starts E4 and E9, in that order of relations.
  std::vector<Step> n1 = Bounded(c.vertices[0], c.body);
  ASSERT_EQ(n1.size(), 3u);
  EXPECT_EQ(n1[0].cell, c.edges[0]);
  EXPECT_EQ(n1[0].orientation, -1);
  EXPECT_EQ(n1[1].cell, c.edges[3]);
  EXPECT_EQ(n1[1].orientation, 1);
  EXPECT_EQ(n1[2].cell, c.edges[8]);
  // E1 bounds F1 (+1) then F2 (-1), each through its loop.
  std::vector<Step> e1 = Bounded(c.edges[0], c.body);
  ASSERT_EQ(e1.size(), 2u);
  EXPECT_EQ(e1[0].cell, c.faces[0]);
  EXPECT_EQ(e1[0].domain, c.loops[0]);
  EXPECT_EQ(e1[1].cell, c.faces[1]);
  EXPECT_EQ(e1[1].orientation, -1);
  // Another body holding only F1 (a skin) sees one face; an empty body none.
  KROListPtrKROCell one;
  one.Append(c.faces[0]);
  KROBody* skin = KROTopBodyTools::BuildBody(factory, one);
  EXPECT_EQ(Bounded(c.edges[0], skin).size(), 1u);
  EXPECT_EQ(c.edges[0]->GetNbBoundedCells(skin), 1);
  EXPECT_TRUE(Bounded(c.edges[0], factory->CreateBody()).empty());
  // F1 is now held by two bodies but still counts once, so E1 has two bounded faces, not three.
  EXPECT_EQ(c.edges[0]->GetNbBoundedCells(nullptr), 2);
}

TEST_F(BrepIteratorTest, DoubleUsesComeOnceWithOrientationZero) {
  KROBody* body = factory->CreateBody();
  // A closed edge: one vertex at both ends.
  KROEdge* closed = body->CreateEdge();
  KROVertex* v = body->CreateVertex();
  closed->AddBoundingCell(v, 1);
  closed->AddBoundingCell(v, -1);
  // A face whose loop runs along an edge both ways (a slit).
  KROFace* face = body->CreateFace();
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROEdge* slit = body->CreateEdge();
  KROEdge* other = body->CreateEdge();
  face->AddBoundingCell(other, 1, loop);
  face->AddBoundingCell(slit, 1, loop);
  face->AddBoundingCell(slit, -1, loop);
  std::vector<Step> onV = Bounded(v, nullptr);
  ASSERT_EQ(onV.size(), 1u);
  EXPECT_EQ(onV[0].cell, closed);
  // The uses +1 and -1 of the same vertex are merged into one step, and 0 tells that neither
  // orientation holds alone.
  EXPECT_EQ(onV[0].orientation, 0);
  std::vector<Step> onSlit = Bounded(slit, nullptr);
  ASSERT_EQ(onSlit.size(), 1u);
  EXPECT_EQ(onSlit[0].orientation, 0);
  // Other queries answer 2 for the several uses.
  int16_t o = 0;
  EXPECT_TRUE(loop->Owns(slit, &o));
  EXPECT_EQ(o, 2);
  EXPECT_EQ(slit->GetSideOnFace(face), 2);
  EXPECT_EQ(v->GetMatterSide(closed), 2);
  KROVertex *start = nullptr, *end = nullptr;
  closed->GetVertices(&start, &end);
  EXPECT_EQ(start, v);
  EXPECT_EQ(end, v);
}

// Direction from a vertex along an edge of the box.
KROMathVector Leaving(const kro_fixtures::Cube& c, KROCell* edge, KROCell* vertex) {
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(edge)->GetVertices(&a, &b);
  int ia = 0, ib = 0;
  for (int i = 0; i < 8; ++i) {
    if (c.vertices[i] == a) ia = i;
    if (c.vertices[i] == b) ib = i;
  }
  return a == vertex ? c.corners[ib] - c.corners[ia] : c.corners[ia] - c.corners[ib];
}

std::vector<KROCell*> Radial(KROVertexRadialIterator* it) {
  std::vector<KROCell*> out;
  while (KROCell* x = it->Next()) out.push_back(x);
  return out;
}

TEST_F(BrepIteratorTest, RadialAtABoxCornerTurnsCounterClockwiseAboutTheOutwardNormals) {
  // The three box directions are oblique and of unequal length, so the turning test does not
  // depend on right angles.
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0),
                                                  KROMathPoint(0.3, 1, 0), KROMathPoint(0.2, 0.4, 1.5));
  for (int n = 0; n < 8; ++n) {
    KROVertexRadialIterator* it = c.vertices[n]->CreateRadialIterator(c.body);
    std::vector<KROCell*> fan = Radial(it);
    delete it;
    // This must stop the test on a wrong size, because the loop below reads fan[i + 1] without a
    // further check.
    ASSERT_EQ(fan.size(), 6u) << "vertex " << n;
    for (size_t i = 0; i < fan.size(); i += 2) {
      KROCell* e = fan[i];
      KROCell* f = fan[i + 1];
      // The fan alternates edge and face, and the modulo closes it: at i = 4 the next edge is
      // fan[0].
      KROCell* next = fan[(i + 2) % fan.size()];
      ASSERT_EQ(e->GetDimension(), 1);
      ASSERT_EQ(f->GetDimension(), 2);
      // f's loop leaves the vertex along e and comes back along the next edge.
      EXPECT_TRUE(e->IsOnBorder(f));
      EXPECT_TRUE(next->IsOnBorder(f));
      KROMathDirection normal;
      ASSERT_TRUE(static_cast<KROFace*>(f)->EvalNormal(KROSurParam(0.1, 0.1), normal));
      const KROMathVector a = Leaving(c, e, c.vertices[n]);
      const KROMathVector b = Leaving(c, next, c.vertices[n]);
      // The cross product of the two leaving directions must point to the same side as the face
      // normal. With a = (1,0,0), b = (0,1,0) and normal (0,0,1) the value is 1; swapping the
      // edges gives -1, a clockwise turn.
      EXPECT_GT((a ^ b) * normal, 0.0) << "vertex " << n << " step " << i / 2;
    }
  }
}

TEST_F(BrepIteratorTest, RadialStartsWhereAskedAndRefusesABadStart) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROVertexRadialIterator* it = c.vertices[0]->CreateRadialIterator(c.body);
  // F1 leaves N1 along E4 (and F3 comes back along it).
  it->SetStart(c.edges[3], c.faces[0]);
  std::vector<KROCell*> fan = Radial(it);
  ASSERT_EQ(fan.size(), 6u);
  EXPECT_EQ(fan[0], c.edges[3]);
  EXPECT_EQ(fan[1], c.faces[0]);
  EXPECT_EQ(fan[2], c.edges[0]);
  EXPECT_EQ(fan[3], c.faces[1]);
  EXPECT_EQ(fan[4], c.edges[8]);
  EXPECT_EQ(fan[5], c.faces[2]);
  bool raised = false;
  // E4 does border F3, but F3 comes back along it instead of leaving, so the pair is not a valid
  // start although the cells are adjacent.
  KRO_TRY { it->SetStart(c.edges[3], c.faces[2]); }
  KRO_CATCH(KROTopObInError, e) {
    // Without this flag the test would also pass if nothing were raised, as the handler would
    // simply not run.
    raised = true;
    EXPECT_STREQ(e->GetMsgId(), "TopObInRadialStart");
  }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
  delete it;
}

TEST_F(BrepIteratorTest, RadialInAnOpenSkinRunsFromFreeEdgeToFreeEdge) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  KROListPtrKROCell faces;
  for (int f = 0; f < 3; ++f) faces.Append(c.faces[f]);
  KROBody* skin = KROTopBodyTools::BuildBody(factory, faces);
  ASSERT_EQ(skin->GetNbDomains(), 1);
  // At N2 = O + u the skin holds F1 and F2; E2 and E10 are free there.
  KROVertexRadialIterator* it = c.vertices[1]->CreateRadialIterator(skin);
  std::vector<KROCell*> fan = Radial(it);
  delete it;
  // Two faces lie between three edges, an odd count, because an open fan does not return to its
  // first edge.
  const std::vector<KROCell*> expected = {c.edges[9], c.faces[1], c.edges[0], c.faces[0], c.edges[1]};
  EXPECT_EQ(fan, expected);
}

TEST_F(BrepIteratorTest, CellTableKeepsInsertionOrderWhateverTheHash) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // A constant hash makes every cell collide, so order and lookup must then rest on the comparison
  // alone.
  auto constant = [](const KROCell*) -> unsigned int { return 7u; };
  KROCellHashTable tables[2] = {KROCellHashTable(KROCellHashTable::HashKeyFunction, KROCellHashTable::CompareFunction, 3),
                                KROCellHashTable(constant, KROCellHashTable::CompareFunction, 1)};
  const int order[12] = {11, 3, 7, 0, 5, 9, 1, 10, 2, 8, 4, 6};
  for (KROCellHashTable& t : tables) {
    // Insert answers 1 for a new cell and 0 for a duplicate or null, neither of which changes the
    // size.
    for (int i : order) EXPECT_EQ(t.Insert(c.edges[i]), 1);
    EXPECT_EQ(t.Insert(c.edges[order[4]]), 0);
    EXPECT_EQ(t.Insert(nullptr), 0);
    ASSERT_EQ(t.Size(), 12);
    // Ranks in the table start at 1, hence k + 1 against the zero-based array.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(t.Get(k + 1), c.edges[order[k]]);
    EXPECT_EQ(t.Locate(c.edges[5]), c.edges[5]);
    EXPECT_EQ(t.Locate(c.faces[0]), nullptr);
    EXPECT_EQ(t.Remove(c.edges[order[2]]), 1);
    EXPECT_EQ(t.Remove(c.edges[order[2]]), 0);
    t.Reset();
    int k = 0;
    while (KROCell* x = t.Next()) {
      // order[2], edge 7, was removed, so after two cells the index jumps from 2 to 3 and the next
      // cell expected is edge 0. The jump also makes k end at 12 although only 11 cells are
      // returned.
      if (k == 2) ++k;  // the removed one
      EXPECT_EQ(x, c.edges[order[k++]]);
    }
    EXPECT_EQ(k, 12);
    KROListPtrKROCell list;
    t.GetList(list);
    EXPECT_EQ(list.Size(), 11);
  }
  // The body's table of a dimension comes in creation order.
  KROCellHashTable* faces = c.body->GetAllCells(2);
  ASSERT_EQ(faces->Size(), 6);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(faces->Get(f + 1), c.faces[f]);
  // GetAllCells hands over a table that the caller must delete.
  delete faces;
}

}  // namespace
