// Extension of wires lying on a shell, against closed forms: a segment on
// the square skin z = 0, [-10,10]^2, extended to the square's border or by
// a length; a segment on the top of the box [0,10]^3 extended by a length
// over the box's edge onto its side; ends on the border, closed wires, the
// wires' orientations, the journal through the checker, refused input
// leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROExtrapolWireOnShell.h"
#include "KROShell.h"
#include "KROWire.h"
#include "KROWireOnShellExtrSpecAttr.h"
#include "KROHybTestShapes.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"

using namespace kro_fixtures;
using kro_hyb_test::Square;

namespace {

class ExtrapolOnShellTest : public kro_hyb_test::CheckedJournalTest {};

double Length(KROCell* e) {
  std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(static_cast<KROEdge*>(e)));
  return mp->GetLength();
}

// The vertices where an open wire starts and ends.
void WireEnds(KRODomain* wire, KROVertex*& start, KROVertex*& end) {
  int16_t o1 = 1, o2 = 1;
  KROEdge* first = static_cast<KROEdge*>(wire->GetCell(1, &o1));
  KROEdge* last = static_cast<KROEdge*>(wire->GetCell(wire->GetNbCellUses(), &o2));
  KROVertex *a = nullptr, *b = nullptr;
  first->GetVertices(&a, &b);
  start = o1 > 0 ? a : b;
  last->GetVertices(&a, &b);
  end = o2 > 0 ? b : a;
}

// A wire of the result: its length and the points of its ends in its own
// direction.
struct WireShape {
  double length = 0.0;
  KROMathPoint start, end;
};

std::vector<WireShape> Wires(const KROBody* body) {
  std::vector<WireShape> out;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* wire = body->GetDomain(i);
    WireShape w;
    for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) w.length += Length(wire->GetCell(k));
    KROVertex *start = nullptr, *end = nullptr;
    WireEnds(wire, start, end);
    w.start = VertexPoint(start);
    w.end = VertexPoint(end);
    out.push_back(w);
  }
  return out;
}

// The end vertex of the wire body's only wire.
KROVertex* EndOf(KROBody* wireBody, bool start) {
  KROVertex *s = nullptr, *e = nullptr;
  WireEnds(wireBody->GetDomain(1), s, e);
  return start ? s : e;
}

constexpr double kTol = 1e-9;

void ExpectPoint(const KROMathPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.GetX(), x, kTol);
  EXPECT_NEAR(p.GetY(), y, kTol);
  EXPECT_NEAR(p.GetZ(), z, kTol);
}

// By default both free ends go to the border: the extension at the start
// runs towards the wire's start, the one at the end away from its end.
TEST_F(ExtrapolOnShellTest, SegmentOnSquareToTheBorder) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
  KROPLXJournalList journal;
  KROExtrapolOpWireOnShell op(f, segment, square, &journal);
  op.Run();
  KROBody* result = op.GetResult();
  ASSERT_NE(result, nullptr);
  const std::vector<WireShape> wires = Wires(result);
  ASSERT_EQ(wires.size(), 3u);
  ExpectValid(result);
  EXPECT_NEAR(wires[0].length, 10.0, kTol);
  EXPECT_NEAR(wires[1].length, 5.0, kTol);
  ExpectPoint(wires[1].start, -10, 0, 0);
  ExpectPoint(wires[1].end, -5, 0, 0);
  EXPECT_NEAR(wires[2].length, 5.0, kTol);
  ExpectPoint(wires[2].start, 5, 0, 0);
  ExpectPoint(wires[2].end, 10, 0, 0);
  // The inputs are unchanged.
  EXPECT_EQ(CountCells(segment, 1), 1);
  EXPECT_EQ(CountCells(square, 2), 1);
}

// Only the end asked for, by the length asked for; an end on the border
// and a closed wire are never extended.
TEST_F(ExtrapolOnShellTest, OnlyTheEndsAskedForAndNeverFromTheBorder) {
  FactoryScope f;
  KROBody* square = Square(f);
  {
    KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
    KROExtrapolOpWireOnShell op(f, segment, square, nullptr);
    op.Append(EndOf(segment, false), 3.0);
    op.Run();
    const std::vector<WireShape> wires = Wires(op.GetResult());
    ASSERT_EQ(wires.size(), 2u);
    EXPECT_NEAR(wires[1].length, 3.0, kTol);
    ExpectPoint(wires[1].end, 8, 0, 0);
  }
  {
    KROBody* fromBorder = MakePolyline(f, {KROMathPoint(-10, 2, 0), KROMathPoint(0, 2, 0)});
    KROExtrapolOpWireOnShell op(f, fromBorder, square, nullptr);
    op.Run();
    const std::vector<WireShape> wires = Wires(op.GetResult());
    ASSERT_EQ(wires.size(), 2u);
    ExpectPoint(wires[1].start, 0, 2, 0);
    ExpectPoint(wires[1].end, 10, 2, 0);
  }
  {
    KROBody* ring = MakePolyline(f, {KROMathPoint(-1, -1, 0), KROMathPoint(1, -1, 0), KROMathPoint(1, 1, 0),
                                     KROMathPoint(-1, -1, 0)});
    KROExtrapolOpWireOnShell op(f, ring, square, nullptr);
    op.Run();
    EXPECT_EQ(Wires(op.GetResult()).size(), 1u);
  }
}

// The extension specifications on a vertex: border, length.
std::pair<KROPLXAttribute*, KROPLXAttribute*> SpecsOn(const KROGeometry* v) {
  return {KROGetAttributeObject(v, &KROWireOnShellExtrSpecBorderAttr::_UAID),
          KROGetAttributeObject(v, &KROWireOnShellExtrSpecLengthAttr::_UAID)};
}

// The ends asked for carry their specification until the run: an end asked
// both to the border and by a length goes to the border, the length left
// on the input until the operator goes; the result carries none, and an
// operator deleted unrun takes its specifications off.
TEST_F(ExtrapolOnShellTest, SpecificationsOnTheEnds) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
  KROVertex* end = EndOf(segment, false);
  {
    KROExtrapolOpWireOnShell op(f, segment, square, nullptr);
    op.Append(end, 3.0);
    op.Append(end, 0.0);
    const auto specs = SpecsOn(end);
    ASSERT_NE(specs.first, nullptr);
    ASSERT_NE(specs.second, nullptr);
    auto* length = dynamic_cast<KROWireOnShellExtrSpecAttr*>(specs.second);
    ASSERT_NE(length, nullptr);
    EXPECT_DOUBLE_EQ(length->GetLengthToAchieve(), 3.0);
    EXPECT_NE(length->GetWire(), nullptr);
    EXPECT_EQ(length->GetWire(), dynamic_cast<KROWire*>(segment->GetDomain(1)));
    EXPECT_NE(length->GetShell(), nullptr);
    EXPECT_EQ(length->GetShell(), dynamic_cast<KROShell*>(square->GetDomain(1)));
    op.Run();
    KROBody* result = op.GetResult();
    const std::vector<WireShape> wires = Wires(result);
    ASSERT_EQ(wires.size(), 2u);
    ExpectPoint(wires[1].end, 10, 0, 0);
    for (KROCell* v : CellsOf(result, 0)) {
      EXPECT_EQ(SpecsOn(v).first, nullptr);
      EXPECT_EQ(SpecsOn(v).second, nullptr);
    }
    EXPECT_EQ(SpecsOn(end).first, nullptr);
    EXPECT_EQ(SpecsOn(end).second, specs.second);
  }
  EXPECT_EQ(SpecsOn(end).second, nullptr);
  {
    KROExtrapolOpWireOnShell op(f, segment, square, nullptr);
    op.Append(end, 2.0);
    EXPECT_NE(SpecsOn(end).second, nullptr);
  }
  EXPECT_EQ(SpecsOn(end).second, nullptr);
}

// The cells a journal reports created (type 21) from `origin`, nested
// lists included.
int CreatedFrom(const KROPLXJournal* journal, const KROGeometry* origin) {
  if (const KROPLXJournalItem* item = journal->CastToReportItem()) {
    if (item->GetType() != 21) return 0;
    const KROListPtrKROGeometry& olds = item->GetOldObjects();
    for (int k = 1; k <= olds.Size(); ++k)
      if (olds[k] == origin) return item->GetNewObjects().Size();
    return 0;
  }
  const KROPLXJournalList* list = journal->CastToReportList();
  int n = 0;
  for (int i = 1; list && i <= list->GetNbChildren(); ++i) n += CreatedFrom(list->GetChild(i), origin);
  return n;
}

// The extension's edge and far vertex are named from the wire's end
// vertex, or from its end edge once asked.
TEST_F(ExtrapolOnShellTest, ExtensionsNamedFromTheEndVertexOrEdge) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
  KROVertex* end = EndOf(segment, false);
  KROCell* edge = CellsOf(segment, 1).front();
  for (bool fromEdges : {false, true}) {
    KROPLXJournalList journal;
    KROExtrapolOpWireOnShell op(f, segment, square, &journal);
    if (fromEdges) op.SetJournalFromEdges();
    op.Append(end, 2.0);
    op.Run();
    ASSERT_NE(op.GetResult(), nullptr);
    EXPECT_EQ(CreatedFrom(&journal, end), fromEdges ? 0 : 2);
    EXPECT_EQ(CreatedFrom(&journal, edge), fromEdges ? 2 : 0);
  }
}

// Over the box's edge: 6 on the top, then down the side x = 10; the
// extension is exactly the length asked for.
TEST_F(ExtrapolOnShellTest, ByLengthAcrossTwoFaces) {
  FactoryScope f;
  KROBody* box = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* segment = MakePolyline(f, {KROMathPoint(2, 5, 10), KROMathPoint(4, 5, 10)});
  KROPLXJournalList journal;
  KROExtrapolOpWireOnShell op(f, segment, box, &journal);
  op.Append(EndOf(segment, false), 13.0);
  op.Run();
  KROBody* result = op.GetResult();
  const std::vector<WireShape> wires = Wires(result);
  ASSERT_EQ(wires.size(), 2u);
  EXPECT_NEAR(wires[1].length, 13.0, kTol);
  ExpectPoint(wires[1].start, 4, 5, 10);
  ExpectPoint(wires[1].end, 10, 5, 3);
  ExpectValid(result);
}

// Two segments whose extensions cross at the origin: the run fails, and
// the operator deleted leaves nothing.
TEST_F(ExtrapolOnShellTest, CrossingExtensionsAreRefused) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* wires = f.Get()->CreateBody();
  for (KROBody* one : {MakePolyline(f, {KROMathPoint(0, -5, 0), KROMathPoint(0, -4, 0)}),
                       MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(-4, 0, 0)})})
    wires->AddDomain(one->GetDomain(1));
  const int before = f.Get()->GetNbObjects();
  EXPECT_EQ(CatchError([&] {
              KROExtrapolOpWireOnShell op(f, wires, square, nullptr);
              op.Run();
            }).key,
            "TopOpInExtrapolWireOnShellSelfIntersection_ERR_6051");
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_EQ(CountCells(wires, 1), 2);
}

// Bad input: the errors, nothing left in the factory, the inputs kept.
TEST_F(ExtrapolOnShellTest, BadInputLeavesNothing) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0)});
  KROBody* lifted = MakePolyline(f, {KROMathPoint(-5, 0, 1), KROMathPoint(5, 0, 1)});
  const int before = f.Get()->GetNbObjects();
  auto error = [](auto call) { return CatchError(call); };
  EXPECT_EQ(error([&] { KROExtrapolOpWireOnShell op(f, nullptr, square, nullptr); }).number, 0x20002);
  EXPECT_EQ(error([&] { KROExtrapolOpWireOnShell op(f, square, segment, nullptr); }).number, 0x20002);
  EXPECT_EQ(error([&] { KROExtrapolOpWireOnShell op(f, segment, segment, nullptr); }).number, 0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // The middle vertex of the polyline is no free end.
  KROVertex* middle = nullptr;
  for (KROCell* v : CellsOf(segment, 0))
    if (VertexPoint(v).DistanceTo(KROMathPoint(0, 0, 0)) < kTol) middle = static_cast<KROVertex*>(v);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(error([&] {
              KROExtrapolOpWireOnShell op(f, segment, square, nullptr);
              op.Append(middle, 1.0);
            }).key,
            "TopOpInExtrapolWireOnShellInvalidWire_ERR_6050");
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // A wire off the shell.
  EXPECT_EQ(error([&] {
              KROExtrapolOpWireOnShell op(f, lifted, square, nullptr);
              op.Run();
            }).key,
            "TopOpInExtrapolWireOnShellInvalidWire_ERR_6050");
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // A second run; a result never taken goes with the operator.
  {
    KROExtrapolOpWireOnShell op(f, segment, square, nullptr);
    op.Run();
    EXPECT_EQ(error([&] { op.Run(); }).number, 0x20008);
  }
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_EQ(CountCells(segment, 1), 2);
}

}  // namespace
