// Booleans of solids and skins: selection, sewing of coincident cells,
// cavities, merging of coplanar faces and journals, on bodies that touch or
// nest (the intersection engine then has nothing to cut); the booleans that
// need the engine's cuts run where the engine library is built.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "KROBodyChecker.h"
#include "KROBoundaryIterator.h"
#include "KROError.h"
#include "KROGeomAlgosCores.h"
#include "KROLoop.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROVolume.h"

namespace {

// An engine that finds no intersection cell: right for bodies that only
// touch along whole faces or nest without meeting.
class NoCutEngine : public KROTopEngine {
 public:
  void Intersect(KROGeoFactory* f, KROBody*, KROBody*, KROPLXJournalList*, KROTopEngineIntersection& out) override {
    out.result = f->CreateBody();
  }
};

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

class BooleanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROTopEngineRegistry::Register(&engine);
  }
  void TearDown() override {
    KROTopEngineRegistry::Register(nullptr);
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
      EXPECT_EQ(c.vertices - c.edges + c.faces, 2) << k.operation;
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

TEST_F(BooleanTest, BadInputLeavesNothing) {
  KROBody* a = Box(0, 0, 0, 10, 10, 10);
  KROBody* empty = f->CreateBody();
  KROTopologicalOperator op(f);
  const int before = f->GetNbObjects();
  auto key = [&](const std::function<void()>& fn) {
    try {
      fn();
    } catch (KROErrorThrow& e) {
      return std::string(e.Get()->ClassName()) + ":" + e.Get()->GetMsgId();
    }
    return std::string();
  };
  EXPECT_EQ(key([&] { op.Union(a, nullptr); }), "KROTopObInError:TopObInNull");
  EXPECT_EQ(key([&] { op.Diff(a, empty); }), "KROTopObInError:TopObInDimension");
  EXPECT_EQ(key([&] { op.Inter(a, a); }), "KROTopObInError:TopObInSameBody");
  EXPECT_EQ(f->GetNbObjects(), before);
  KROTopEngineRegistry::Register(nullptr);
  KROBody* b = Box(20, 0, 0, 30, 10, 10);
  const int withB = f->GetNbObjects();
  EXPECT_EQ(key([&] { op.Union(a, b); }), "KROTopObIntError:TopObIntNoEngine");
  EXPECT_EQ(f->GetNbObjects(), withB);
}

}  // namespace
