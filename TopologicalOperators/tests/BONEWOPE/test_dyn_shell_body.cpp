// The shell body of the dynamic layer: the faces of a box sewn into a
// closed shell, three of them into an open one, counts and areas against
// the box's; refusals.
#include <gtest/gtest.h>

#include <memory>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROFace.h"
#include "KROFactoryFailure.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"

namespace {

using DynShellBodyTest = OperatorTest;

// Sews lists of box faces into shell bodies and compares the cell counts, area and journal of each
// result with figures worked out from the box. Count and Area both gather cells by dimension: 2
// for faces, 1 for edges, 0 for vertices. The refusal test instead passes lists that must make Run
// raise, and checks that the factory's live tags are unchanged.
int Count(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

// The mass properties take a list of faces, so the cells are cast one by one; asking for dimension
// 2 is what makes the cast valid. KRO lists are indexed from 1.
double Area(KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 2);
  KROListPtrKROFace faces;
  for (int i = 1; i <= cells.Size(); ++i) faces.Append(static_cast<KROFace*>(cells[i]));
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(faces));
  return mp->GetArea();
}

TEST_F(DynShellBodyTest, TheBoxsFacesSewnWholeAndInPart) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  // The whole box has area 2 * (10*20 + 10*30 + 20*30) = 2200. Three faces meeting at a corner
  // have half of that; their 3 * 4 = 12 sides share 3 edges, leaving 9, and they touch every
  // vertex but the opposite one, leaving 7.
  struct Case {
    int faces, edges, vertices;
    double area;
  };
  // The box's first three faces are those at the origin.
  for (const Case& c : {Case{6, 12, 8, 2200.0}, Case{3, 9, 7, 1100.0}}) {
    KROListPtrKROFace faces;
    for (int i = 0; i < c.faces; ++i) faces.Append(box.faces[i]);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynShellBody> op(KRODynCreateShellBody(factory, faces, &journal));
    op->Run();
    KROBody* shell = op->GetResult();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetNbDomains(), 1);
    EXPECT_EQ(Count(shell, 2), c.faces);
    EXPECT_EQ(Count(shell, 1), c.edges);
    EXPECT_EQ(Count(shell, 0), c.vertices);
    EXPECT_NEAR(Area(shell), c.area, c.area * 1.0e-12);
    KROBodyChecker checker(shell);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, shell, box.body, 0);
    // An empty string means that Check raised nothing.
    EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
    // The box keeps its own faces.
    EXPECT_EQ(Count(box.body, 2), 6);
  }
}

TEST_F(DynShellBodyTest, RefusesEmptyListsAndMissingFaces) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  // A second factory supplies a face that is valid in itself but belongs to another container.
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid foreign = kro_test::BuildCuboid(other, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                  KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  KROListPtrKROFace empty, withNull, withForeign;
  // A good face comes first, so a check of the first entry alone would not refuse this list.
  withNull.Append(box.faces[0]);
  withNull.Append(nullptr);
  withForeign.Append(box.faces[0]);
  withForeign.Append(foreign.faces[0]);
  for (const KROListPtrKROFace* faces : {&empty, &withNull, &withForeign}) {
    std::unique_ptr<KRODynShellBody> op(KRODynCreateShellBody(factory, *faces, nullptr));
    EXPECT_EQ(kro_test_support::RaisedError([&] { op->Run(); }), "TopologicalOperatorsInputError:");
  }
  EXPECT_EQ(KROFactoryLiveTags(factory), before);
  // Closed only after the loop, because withForeign points at a face this factory owns.
  PLXCloseRootContainer(other);
}

}  // namespace
