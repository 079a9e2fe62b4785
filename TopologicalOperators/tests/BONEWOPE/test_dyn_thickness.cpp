// The dynamic thickness and shell on the newer modeler, over the thickness
// units' operators: the box [0,10]x[0,20]x[0,30] offset by +2 (11424) and
// hollowed by -1 with its top open (1824), each result checked by the body
// and journal checkers; a bad request raises the operators' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROMathBox.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"

namespace {

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

using DynThicknessTest = OperatorTest;

kro_test::Solid Box(KROGeoFactory* f) {
  return kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                               KROMathPoint(0, 0, 30));
}

KROFace* Top(const kro_test::Solid& s) {
  for (KROFace* face : s.faces) {
    KROMathBox b;
    face->GetBoundingBox(b);
    if (std::fabs(b.GetMin(2) - 30) < 1e-9) return face;
  }
  return nullptr;
}

// Every face by +2 (14·24·34), the top alone by +2 given as a list
// (10·20·32), and the top by +2 over a default of +1 (12·22·33), whatever
// the order of the calls.
TEST_F(DynThicknessTest, OffsetsTheBox) {
  struct Case {
    double top, others;
    double volume;
    bool defaultLast;
  };
  for (const Case& c : {Case{0, 2, 14 * 24 * 34, false}, Case{2, 0, 10 * 20 * 32, false},
                        Case{2, 1, 12 * 22 * 33, false}, Case{2, 1, 12 * 22 * 33, true}}) {
    kro_test::Solid box = Box(factory);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynThickness> op(KRODynCreateThickness(factory, box.body, &journal));
    KROListPtrKROFace faces;
    faces.Append(Top(box));
    if (!c.defaultLast) op->SetDefaultOffsetValue(c.others);
    if (c.top) op->Append(faces, c.top);
    if (c.defaultLast) op->SetDefaultOffsetValue(c.others);
    EXPECT_EQ(op->Run(), 1);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-6);
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal check(&journal, result, box.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
  }
}

// Internal -1, external 0, the top open: 6000 - 8·18·29 = 1824; the
// internal offset not below the external one is refused.
TEST_F(DynThicknessTest, HollowsTheBox) {
  kro_test::Solid box = Box(factory);
  KROPLXJournalList journal;
  std::unique_ptr<KRODynShell> op(KRODynCreateShell(factory, box.body, -1.0, 0.0, &journal));
  KROListPtrKROFace openings;
  openings.Append(Top(box));
  op->Append(openings);
  EXPECT_EQ(op->Run(), 1);
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(Volume(result), 1824, 1824 * 1e-6);
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
  KROTopCheckJournal check(&journal, result, box.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");

  std::unique_ptr<KRODynShell> bad(KRODynCreateShell(factory, box.body, 1.0, 0.0, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { bad->Run(); }), "KROTopOpIntError:TopOpIntShell");
  EXPECT_EQ(bad->GetResult(), nullptr);
}

}  // namespace
