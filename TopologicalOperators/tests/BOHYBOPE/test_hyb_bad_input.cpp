// Bad input shared by every hybrid operator: bodies removed from their
// factory and bodies without domains, refused before anything is made; and
// compositions failing after their cutting element has marked the inputs,
// which must leave neither marks nor made cells behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROHybIntersect.h"
#include "KROHybProject.h"
#include "KROHybRegularize.h"
#include "KROHybSegmentation.h"
#include "KROHybSplit.h"
#include "KROHybTestShapes.h"
#include "KROHybWireExtrapolation.h"
#include "KROExtrapolWireOnShell.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"

using namespace kro_fixtures;
using kro_hyb_test::Square;
using kro_hyb_test::Tube;

namespace {

class HybBadInputTest : public kro_hyb_test::CheckedJournalTest {};

// The marks of every kind left on the faces and shells of a body.
int MarksOn(KROGeoFactory* f, KROBody* body) {
  KROTopologicalOperator top(f, nullptr, nullptr);
  int marks = 0;
  for (KROCell* face : CellsOf(body, 2)) marks |= top.RetrieveCuttingStatus(face) & 0xff;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) marks |= top.RetrieveCuttingStatus(body->GetDomain(i)) & 0xff;
  return marks;
}

struct Call {
  const char* what;
  std::function<KROHybOperator*()> make;
};

// Each creation function given a removed body, or a body without domains
// where a cutting or supporting body is expected: the input error, the
// factory as it was, the other inputs untouched.
TEST_F(HybBadInputTest, RemovedAndEmptyBodiesRefused) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
  KROBody* gone = Square(f, 50.0);
  KROBody* goneWire = MakePolyline(f, {KROMathPoint(0, 50, 0), KROMathPoint(5, 50, 0)});
  KROTopologicalOperator(f).RemoveBody(gone);
  KROTopologicalOperator(f).RemoveBody(goneWire);
  KROBody* empty = f.Get()->CreateBody();
  const int before = f.Get()->GetNbObjects();
  const KROHybSelectionMode one = KROHybSelection1;
  const KROHybExtrapolationMode none = KROHybExtrapolationNone;
  const std::vector<Call> removed = {
      {"intersect", [&] { return CreateHybIntersect(f, square, gone, nullptr); }},
      {"project", [&] { return CreateHybProject(f, goneWire, square, nullptr, nullptr); }},
      {"lay-on", [&] { return CreateHybPoseSur(f, segment, gone, nullptr, nullptr); }},
      {"split", [&] { return CreateHybSplit(f, square, -1, tube, gone, nullptr); }},
      {"trim", [&] { return CreateHybTrim(f, square, -1, tube, 1, gone, nullptr); }},
      {"disconnect", [&] { return CreateHybDisconnect(f, square, tube, gone, nullptr); }},
      {"split shell", [&] { return CreateHybSplitShell(f, gone, tube, one, none, 0, nullptr); }},
      {"split shell by removed", [&] { return CreateHybSplitShell(f, square, gone, one, none, 0, nullptr); }},
      {"trim shell", [&] { return CreateHybTrimShell(f, square, gone, one, none, 0, nullptr); }},
      {"split wire", [&] { return CreateHybSplitWire(f, goneWire, square, one, 0, nullptr); }},
      {"trim wire", [&] { return CreateHybTrimWire(f, segment, goneWire, one, 0, nullptr); }},
      {"disconnect shell", [&] { return CreateHybDisconnectShell(f, square, goneWire, nullptr); }},
      {"disconnect wire", [&] { return CreateHybDisconnectWire(f, goneWire, segment, nullptr); }},
      {"extrapolate", [&] {
         return CreateHybWireExtrapolation(f, goneWire, nullptr, 1.0, 1.0, KROHybExtrapolBoth, KROHybReplaceNone, 0,
                                           nullptr);
       }},
      {"extrapolate towards", [&] {
         return CreateHybWireExtrapolation(f, segment, nullptr, dynamic_cast<KROWire*>(goneWire->GetDomain(1)),
                                           KROHybReplaceNone, 0, nullptr);
       }},
      {"invert", [&] { return CreateHybInvert(f, gone, nullptr, 0, nullptr); }},
      {"regularize", [&] { return CreateHybRegularize(f, gone, nullptr); }},
      {"simplify", [&] { return CreateHybWireSimplification(f, goneWire, nullptr, nullptr, 1); }},
  };
  for (const Call& c : removed) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CatchError([&] { delete c.make(); }).number, 0x20002);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  EXPECT_EQ(CatchError([&] { KROExtrapolOpWireOnShell op(f, goneWire, square, nullptr); }).number, 0x20002);
  EXPECT_EQ(CatchError([&] { KROExtrapolOpWireOnShell op(f, segment, gone, nullptr); }).number, 0x20002);
  EXPECT_EQ(CatchError([&] {
              delete CreateHybSegmentation(f, goneWire, segment, nullptr, KROHybSegmentationKeepAll, 0, nullptr);
            }).key,
            "TopOpInNull");
  // An empty body where a cutting or supporting body is expected.
  const std::vector<Call> emptied = {
      {"split", [&] { return CreateHybSplit(f, square, -1, tube, empty, nullptr); }},
      {"trim", [&] { return CreateHybTrim(f, square, -1, tube, 1, empty, nullptr); }},
      {"disconnect", [&] { return CreateHybDisconnect(f, square, tube, empty, nullptr); }},
      {"split shell", [&] { return CreateHybSplitShell(f, square, empty, one, none, 0, nullptr); }},
      {"trim shell", [&] { return CreateHybTrimShell(f, square, empty, one, none, 0, nullptr); }},
      {"split wire", [&] { return CreateHybSplitWire(f, segment, empty, one, 0, nullptr); }},
      {"disconnect shell", [&] { return CreateHybDisconnectShell(f, square, empty, nullptr); }},
      {"disconnect wire", [&] { return CreateHybDisconnectWire(f, segment, empty, nullptr); }},
  };
  for (const Call& c : emptied) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CatchError([&] { delete c.make(); }).number, 0x20002);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  EXPECT_EQ(CountCells(square, 2), 1);
  EXPECT_EQ(CountCells(segment, 1), 1);
  EXPECT_EQ(MarksOn(f, square) | MarksOn(f, tube), 0);
}

// A composition whose cutting element has been made, and has marked the
// two bodies, then fails (a selection mode out of range is found only
// when the operator is made): the marks go with the cutting element, and
// nothing made stays. Both argument orders.
TEST_F(HybBadInputTest, FailedCompositionsLeaveNoMarks) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROBody* plate = MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0),
                                  KROMathBox(KROMathPoint(-5, -1, -5), KROMathPoint(5, 1, 5)));
  const int before = f.Get()->GetNbObjects();
  const auto bad = static_cast<KROHybSelectionMode>(5);
  const KROHybExtrapolationMode none = KROHybExtrapolationNone;
  const std::vector<Call> calls = {
      {"split square by tube", [&] { return CreateHybSplitShell(f, square, tube, bad, none, 0, nullptr); }},
      {"split tube by square", [&] { return CreateHybSplitShell(f, tube, square, bad, none, 0, nullptr); }},
      {"trim square and tube", [&] { return CreateHybTrimShell(f, square, tube, bad, none, 0, nullptr); }},
      {"trim tube and square", [&] { return CreateHybTrimShell(f, tube, square, bad, none, 0, nullptr); }},
      {"split square by plate", [&] { return CreateHybSplitShell(f, square, plate, bad, none, 0, nullptr); }},
      {"trim square and plate", [&] { return CreateHybTrimShell(f, square, plate, bad, none, 0, nullptr); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CatchError([&] { delete c.make(); }).number, 0x20002);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
    EXPECT_EQ(MarksOn(f, square), 0);
    EXPECT_EQ(MarksOn(f, tube), 0);
    EXPECT_EQ(MarksOn(f, plate), 0);
  }
  // The inputs still split as before.
  std::unique_ptr<KROHybOperator> op(CreateHybSplitShell(f, square, tube, KROHybSelection1, none, 0, nullptr));
  ASSERT_NE(op, nullptr);
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(CountCells(result, 2), 1);
}

}  // namespace
