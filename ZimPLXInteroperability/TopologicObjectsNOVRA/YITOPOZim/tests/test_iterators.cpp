// The iterators of the older cells over domains of the kernel's box: cell
// by cell, domain after domain, the walk ending at the first empty domain.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCubeFixture.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLoop.h"
#include "KROZimIterators.h"

namespace {

class ZimIterators : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    cube = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                   KROMathPoint(0, 0, 1), false);
  }
  void TearDown() override { PLXCloseRootContainer(factory); }
  // A loop of the first face's edges from..to-1 (none when equal).
  KRODomain* Loop(int from, int to) {
    KROLoop* loop = cube.body->CreateLoop(1);
    const int* edges = kro_fixtures::GetCubeTable().loops[0];
    for (int i = from; i < to; ++i) loop->AddCell(cube.edges[edges[i]], 1);
    return loop;
  }
  KROGeoFactory* factory = nullptr;
  kro_fixtures::Cube cube;
};

struct Walked {
  std::vector<KROCell*> cells;
  std::vector<int16_t> newDomain;
  std::vector<KRODomain*> domains;
};

Walked Walk(KROBoundaryIterator& it) {
  Walked w;
  int16_t fresh = -1;
  KRODomain* d = nullptr;
  while (KROCell* c = it.Next(nullptr, &d, &fresh)) {
    w.cells.push_back(c);
    w.newDomain.push_back(fresh);
    w.domains.push_back(d);
  }
  return w;
}

TEST_F(ZimIterators, DomainsWalkedCellByCell) {
  struct Case {
    const char* name;
    std::vector<int> lengths;
    std::vector<int16_t> newDomain;
  } cases[] = {
      {"3 and 2 cells", {3, 2}, {0, 0, 0, 1, 0}},
      {"empty second domain ends the walk", {3, 0, 2}, {0, 0, 0}},
      {"empty first domain passed over", {0, 2}, {1, 0}},
      {"no domain", {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<KRODomain*> domains;
    for (int n : k.lengths) domains.push_back(Loop(0, n));
    KROZimBoundaryIterator it(domains, cube.faces[0]);
    EXPECT_EQ(it.GetNbrOfDomain(), static_cast<int32_t>(domains.size()));
    Walked w = Walk(it);
    EXPECT_EQ(w.newDomain, k.newDomain);
    // Past the end it stays at the end; Reset walks the same again.
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    it.Reset();
    Walked again = Walk(it);
    EXPECT_EQ(again.cells, w.cells);
    std::unique_ptr<KROBoundaryIterator> copy(it.Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Walk(*copy).cells, w.cells);
    KROZimBoundedCellsIterator bounded(domains, cube.faces[0], cube.body);
    std::vector<KROCell*> cells;
    while (KROCell* c = bounded.Next()) cells.push_back(c);
    EXPECT_EQ(cells, w.cells);
  }
}

TEST_F(ZimIterators, OrientationsAndDomainsAnswered) {
  // The face's own loop: each edge's matter side in the face, the loop as
  // its domain; the bounded-cells form asks the element's side in the cell.
  std::vector<KRODomain*> domains = {cube.loops[0]};
  KROZimBoundaryIterator it(domains, cube.faces[0]);
  int16_t orientation = 0;
  KRODomain* domain = nullptr;
  int count = 0;
  while (KROCell* c = it.Next(&orientation, &domain)) {
    EXPECT_EQ(orientation, c->GetMatterSide(cube.faces[0]));
    EXPECT_EQ(domain, cube.loops[0]);
    ++count;
  }
  EXPECT_EQ(count, 4);
  std::vector<KRODomain*> shells = {cube.shell};
  KROZimBoundedCellsIterator bounded(shells, cube.edges[0], cube.body);
  EXPECT_EQ(bounded.GetBody(), cube.body);
  EXPECT_EQ(bounded.GetElement(), cube.edges[0]);
  KROCell* first = bounded.Next(&orientation, &domain);
  ASSERT_EQ(first, cube.faces[0]);
  EXPECT_EQ(orientation, cube.edges[0]->GetMatterSide(first));
  EXPECT_EQ(domain, cube.shell);
}

TEST_F(ZimIterators, ResetDataAndSetElement) {
  std::vector<KRODomain*> two = {cube.loops[0], cube.loops[1]}, one = {cube.loops[2]};
  KROZimBoundaryIterator a(two, cube.faces[0]), b(one, cube.faces[2]);
  a.Next();
  a.ResetData(b);
  EXPECT_EQ(a.GetElement(), cube.faces[2]);
  EXPECT_EQ(a.GetNbrOfDomain(), 1);
  EXPECT_EQ(Walk(a).cells.size(), 4u);
  // A kernel cell's iterator is not an older one: refused, nothing changed.
  bool raised = false;
  KRO_TRY { a.SetElement(cube.faces[1]); }
  KRO_CATCH(KROTopObIntError, e) {
    raised = true;
    EXPECT_STREQ(e->GetNLSParameter(1), "9004");
  }
  KRO_ENDTRY
  EXPECT_TRUE(raised);
  EXPECT_EQ(a.GetElement(), cube.faces[2]);
  KROZimBoundaryIterator empty;
  EXPECT_EQ(empty.Next(), nullptr);
  EXPECT_EQ(empty.GetElement(), nullptr);
}

}  // namespace
