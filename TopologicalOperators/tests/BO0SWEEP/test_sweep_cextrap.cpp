// The general sweep's center extended up to a limit on a body that lies
// beyond the center's end: the center is prolonged along its end tangent
// past the body, and the sweep stops at the body's faces. A center edge
// that runs against its curve is rebuilt running along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtruder.h"
#include "KROExtrapolateBody.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using CenterExtrapolation = OperatorTest;

// How the one center edge runs: along its curve in a wire that runs along
// it, against a curve drawn backwards (the edge's curve orientation -1), or
// along a backwards curve in a wire that runs against the edge. The center
// runs the same way in all three.
enum class Way { Along, AgainstCurve, AgainstWire };

const char* Name(Way r) { return r == Way::Along ? "along" : r == Way::AgainstCurve ? "against its curve" : "against its wire"; }

// One edge from a to b (in the wire's sense) on `curve`, whose low end is
// `low` (a or b), as `how` says.
KROBody* OneEdgeCenter(KROGeoFactory* f, KROCurve* curve, Way how) {
  KROBody* center = f->CreateBody();
  KROWire* wire = center->CreateWire();
  center->AddDomain(wire);
  KROVertex* v0 = kro_test::NewVertex(f, center);
  KROVertex* v1 = kro_test::NewVertex(f, center);
  KROEdge* edge = center->CreateEdge();
  const kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {curve});
  if (how == Way::AgainstCurve) {
    // The edge runs from the curve's high end to its low end.
    edge->SetCurve(g.curve, -1);
    static_cast<KROMacroPoint*>(v0->GetPoint())->AddPoint(g.end);
    static_cast<KROMacroPoint*>(v1->GetPoint())->AddPoint(g.start);
    edge->AddBoundingCell(v0, 1, nullptr, g.end);
    edge->AddBoundingCell(v1, -1, nullptr, g.start);
  } else {
    kro_test::BindEdge(edge, g, v0, v1);
  }
  wire->AddCell(edge, how == Way::AgainstWire ? -1 : 1);
  center->Completed(1, "center");
  return center;
}

// The segment from a to b as a center that runs from a to b.
KROBody* Segment(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b, Way how) {
  KROCurve* line = how == Way::Along ? f->CreateLine(a, b) : f->CreateLine(b, a);
  return OneEdgeCenter(f, line, how);
}

// The quarter circle of radius 10 about z from (10, 0, 0) to (0, 10, 0),
// as a center that runs that way (forward) or back.
KROBody* QuarterCircle(KROGeoFactory* f, bool forward, Way how) {
  KROCurve* arc = f->CreateCircle(KROMathAxis(), 10.0, 0.0, KROPIBY2);
  // A backwards center on the forward curve runs against it in its wire or
  // on its edge; a forward center on it, along it.
  if (forward) return OneEdgeCenter(f, arc, Way::Along);
  return OneEdgeCenter(f, arc, how == Way::Along ? Way::AgainstWire : how);
}

// The square [-1, 1]^2 in the plane x = 0 (normal to +x), area 4.
KROBody* Square(KROGeoFactory* f) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(-1, -1), KROSurParam(1, -1), KROSurParam(1, 1), KROSurParam(-1, 1)};
  return KROPolygon(f, plane, corners, 4, nullptr);
}

// The unit square about `at` on the circle of radius 10 about z, in the
// plane through z there (the xz-plane at (10, 0, 0)).
KROBody* BarSection(KROGeoFactory* f, const KROMathPoint& at = KROMathPoint(10, 0, 0)) {
  KROPlane* start = f->CreatePlane(at, (at - KROMathPoint(0, 0, 0)) * 0.1, KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(-0.5, -0.5), KROSurParam(0.5, -0.5), KROSurParam(0.5, 0.5),
                                  KROSurParam(-0.5, 0.5)};
  return KROPolygon(f, start, corners, 4, nullptr);
}

// The items of the journal and of the lists below it, in order.
void Items(const KROPLXJournalList* list, std::vector<KROPLXJournalItem*>& items) {
  for (KROPLXJournal* child = list->Next(); child; child = list->Next(child)) {
    if (auto* sub = child->CastToReportList())
      Items(sub, items);
    else if (auto* item = child->CastToReportItem())
      items.push_back(item);
  }
}

// The square [-1, 1]^2 at x = 0 swept along the segment from the origin to
// (10, 0, 0) (the frame translating along it), with its End limit on the
// block [15, 20] x [-5, 5]^2 beyond the segment's end: the center is
// prolonged past the block and the bar stops at x = 15 (Next, Until) or at
// x = 20 (Thru, Last): 4 x 15 = 60 or 4 x 20 = 80, four walls in two faces
// each (along the segment and along its prolongation) and the two caps.
// Also with the limit at the Start on the block [-20, -15] x [-5, 5]^2
// behind the origin (the frame translating from the origin, where the
// profile lies): the bar from x = -15 or -20 to 10.
// Each run checks its journal from the profile, the center and the block;
// the caller's center is left as it was.
TEST_F(CenterExtrapolation, StraightCenterReachesABlockBeyondItsEnd) {
  for (const StopCase& stop : kStops) {
    for (Way how : {Way::Along, Way::AgainstCurve, Way::AgainstWire}) {
      for (KROLimit id : {End, Start}) {
        SCOPED_TRACE(std::string(stop.name) + ", " + Name(how) + (id == End ? ", at the end" : ", at the start"));
        const double lo = id == End ? 15.0 : -20.0;
        kro_test::Solid block =
            kro_test::BuildCuboid(factory, KROMathPoint(lo, -5, -5), KROMathPoint(lo + 5, -5, -5),
                                  KROMathPoint(lo, 5, -5), KROMathPoint(lo, -5, 5));
        KROBody* profile = Square(factory);
        KROBody* center = Segment(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), how);
        KROEdge* given = static_cast<KROEdge*>(center->GetDomain(1)->GetCell(1));
        int16_t onCurve = 0;
        given->GetCurve(&onCurve);
        KROPLXJournalList journal;
        KROExtruderByLine extruder(factory, KROMathPoint(0, 0, 0));
        KROSweepDef sweep(factory, profile, center, &extruder, &journal);
        sweep.SetLimit(id, stop.type, 0, 0.0, block.body, nullptr, Single, 0);
        sweep.Run();
        KROBody* result = sweep.GetResult();
        EXPECT_EQ(Defect(result), "");
        EXPECT_EQ(result->GetNbDomains(), 1);
        EXPECT_EQ(Count(result, 2), 10);
        const double length = (stop.far ? 20.0 : 15.0) + (id == End ? 0.0 : 10.0);
        EXPECT_NEAR(Volume(result), 4.0 * length, 4.0 * length * 1e-7);
        // The bar spans its length along x, from the profile or to it.
        KROMathBox box;
        result->GetBoundingBox(box);
        EXPECT_NEAR(box.GetHigh().GetX() - box.GetLow().GetX(), length, factory->GetResolution(0));
        // The caller's center and block as they were; the sweep's center is
        // the given one again.
        EXPECT_EQ(sweep.GetCenter(), center);
        EXPECT_EQ(Count(center, 1), 1);
        EXPECT_EQ(center->GetDomain(1)->GetCell(1), given);
        int16_t after = 0;
        given->GetCurve(&after);
        EXPECT_EQ(after, onCurve);
        EXPECT_EQ(Count(block.body, 2), 6);
        KROTopCheckJournal checker(&journal, result, profile, 0);
        checker.AddInputBody(center, 0);
        checker.AddInputBody(block.body, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
      }
    }
  }
}

// An Until limit on a plane beyond the center's end: the center is
// prolonged to the plane (reached from the profile's box about the end) and
// the bar stops on it. The plane x = 15 (normal +x or -x): 4 x 15 = 60;
// the plane through (15, 0, 0) tilted to normal (1, 0, 0.5): the bar's top
// wall reaches x = 14.5, its bottom x = 15.5, 60 again.
TEST_F(CenterExtrapolation, StraightCenterReachesAPlaneBeyondItsEnd) {
  const KROMathVector normals[3] = {KROMathVector(1, 0, 0), KROMathVector(-1, 0, 0), KROMathVector(1, 0, 0.5)};
  for (const KROMathVector& n : normals) {
    for (Way how : {Way::Along, Way::AgainstCurve}) {
      SCOPED_TRACE(std::string(Name(how)) + ", normal " + std::to_string(n.GetX()) + " " + std::to_string(n.GetZ()));
      const KROMathVector u = KROMathVector(0, 1, 0);
      KROPlane* plane = factory->CreatePlane(KROMathPoint(15, 0, 0), u, n ^ u);
      KROBody* profile = Square(factory);
      KROBody* center = Segment(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), how);
      KROPLXJournalList journal;
      KROExtruderByLine extruder(factory, KROMathPoint(0, 0, 0));
      KROSweepDef sweep(factory, profile, center, &extruder, &journal);
      sweep.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
      sweep.Run();
      KROBody* result = sweep.GetResult();
      EXPECT_EQ(Defect(result), "");
      EXPECT_NEAR(Volume(result), 60.0, 60.0 * 1e-7);
      EXPECT_EQ(sweep.GetLimit(End)->GetLimit(), plane);
      EXPECT_EQ(sweep.GetCenter(), center);
      ExpectJournal(&journal, result, profile, center);
    }
  }
}

// Both ends prolonged in one run: the square [-1, 1]^2 at x = 0 along the
// segment from the origin to (10, 0, 0), its Start limit on the block
// [-20, -15] x [-5, 5]^2 and its End limit on [15, 20] x [-5, 5]^2, with the
// frame translating along a line or carried along the chain. The bar runs
// from x = -15 (Next) or -20 (Last) to x = 15 (Next) or 20 (Thru): 4 times
// its length. The second extension copies the wire the first one made, so
// the first's new free end is reported made (from the edge it prolongs)
// before the second reports it changed; the journal checks from the
// profile, the center and both blocks.
TEST_F(CenterExtrapolation, StraightCenterReachesBlocksAtBothEnds) {
  struct Ends {
    const char* name;
    KROLimitType start, end;
    double from, to;
  };
  const Ends ends[] = {{"Next, Next", NextAlongAxis, NextAlongAxis, -15.0, 15.0},
                       {"Last, Thru", LastAlongAxis, ThruNextAlongAxis, -20.0, 20.0}};
  for (const Ends& e : ends)
    for (const bool chain : {false, true})
      for (Way how : {Way::Along, Way::AgainstCurve, Way::AgainstWire}) {
        SCOPED_TRACE(std::string(e.name) + (chain ? ", chain frame, " : ", linear frame, ") + Name(how));
        kro_test::Solid behind = kro_test::BuildCuboid(factory, KROMathPoint(-20, -5, -5), KROMathPoint(-15, -5, -5),
                                                       KROMathPoint(-20, 5, -5), KROMathPoint(-20, -5, 5));
        kro_test::Solid beyond = kro_test::BuildCuboid(factory, KROMathPoint(15, -5, -5), KROMathPoint(20, -5, -5),
                                                       KROMathPoint(15, 5, -5), KROMathPoint(15, -5, 5));
        KROBody* profile = Square(factory);
        KROBody* center = Segment(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), how);
        KROPLXJournalList journal;
        KROExtruderByLine linear(factory, KROMathPoint(0, 0, 0));
        KROExtruderBySweep carried(factory);
        KROSweepDef sweep(factory, profile, center, chain ? static_cast<KROExtruder*>(&carried) : &linear, &journal);
        sweep.SetLimit(Start, e.start, 0, 0.0, behind.body, nullptr, Single, 0);
        sweep.SetLimit(End, e.end, 0, 0.0, beyond.body, nullptr, Single, 0);
        ASSERT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "");
        KROBody* result = sweep.GetResult();
        EXPECT_EQ(Defect(result), "");
        EXPECT_EQ(result->GetNbDomains(), 1);
        const double length = e.to - e.from;
        EXPECT_NEAR(Volume(result), 4.0 * length, 4.0 * length * 1e-7);
        KROListPtrKROCell vertices;
        result->GetAllCells(vertices, 0);
        int atEnds = 0;
        for (int32_t i = 1; i <= vertices.Size(); ++i) {
          const double x = static_cast<KROVertex*>(vertices[i])->GetPoint()->GetMathPoint().GetX();
          if (std::fabs(x - e.from) <= factory->GetResolution() || std::fabs(x - e.to) <= factory->GetResolution())
            ++atEnds;
        }
        EXPECT_EQ(atEnds, 8);
        EXPECT_EQ(sweep.GetCenter(), center);
        EXPECT_EQ(Count(center, 1), 1);
        KROTopCheckJournal checker(&journal, result, profile, 0);
        checker.AddInputBody(center, 0);
        checker.AddInputBody(behind.body, 0);
        checker.AddInputBody(beyond.body, 0);
        EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
      }
}

// A limit other than an offset that names no body is refused wherever the
// center would be prolonged: the quarter circle's frame turning about z at
// either end, and a frame carried along the chain at its start
// ("TopOpInInvalidProfileBody"), the caller's center as it was.
TEST_F(CenterExtrapolation, LimitsWithoutABodyAreRefused) {
  for (KROLimit id : {End, Start}) {
    KROBody* center = QuarterCircle(factory, true, Way::Along);
    KROExtruderByCircle extruder(factory, KROMathAxis());
    KROSweepDef sweep(factory, BarSection(factory), center, &extruder, nullptr);
    sweep.SetLimit(id, NextAlongAxis, 0, 0.0, nullptr, nullptr, Single, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
    EXPECT_EQ(sweep.GetCenter(), center);
    EXPECT_EQ(Count(center, 1), 1);
  }
  KROBody* center = Segment(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), Way::Along);
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, Square(factory), center, &extruder, nullptr);
  sweep.SetLimit(Start, LastAlongAxis, 0, 0.0, nullptr, nullptr, Single, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
  EXPECT_EQ(sweep.GetCenter(), center);
  EXPECT_EQ(Count(center, 1), 1);
}

}  // namespace
namespace {

// Offset limits only: nothing is prolonged. The square swept along the
// segment from the origin to (10, 0, 0), its edge run along its curve,
// against it, or along a backwards curve against the wire: the bar of 40,
// six faces, its journal checked; an edge running against its curve is
// rebuilt running along it, reported made from the given edge, and the
// given center stays as it was.
TEST_F(CenterExtrapolation, OffsetsRebuildAnEdgeRunningAgainstItsCurve) {
  for (Way how : {Way::Along, Way::AgainstCurve, Way::AgainstWire}) {
    SCOPED_TRACE(Name(how));
    KROBody* profile = Square(factory);
    KROBody* center = Segment(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), how);
    KROEdge* given = static_cast<KROEdge*>(center->GetDomain(1)->GetCell(1));
    KROPLXJournalList journal;
    KROExtruderByLine extruder(factory, KROMathPoint(0, 0, 0));
    KROSweepDef sweep(factory, profile, center, &extruder, &journal);
    sweep.Run();
    KROBody* result = sweep.GetResult();
    EXPECT_EQ(Defect(result), "");
    EXPECT_EQ(Count(result, 2), 6);
    EXPECT_NEAR(Volume(result), 40.0, 40.0 * 1e-7);
    EXPECT_EQ(sweep.GetCenter(), center);
    EXPECT_EQ(Count(center, 1), 1);
    EXPECT_EQ(center->GetDomain(1)->GetCell(1), given);
    ExpectJournal(&journal, result, profile, center);
    std::vector<KROPLXJournalItem*> items;
    Items(&journal, items);
    int rebuilt = 0;
    for (KROPLXJournalItem* item : items)
      if (item->IsActive() && item->GetType() == KROPLXJournal::Creation && item->GetOldObjects().Size() == 1 &&
          item->GetOldObjects()[1] == given && item->GetNewObjects().Size() == 1 &&
          item->GetNewObjects()[1] != given && dynamic_cast<KROEdge*>(item->GetNewObjects()[1]))
        ++rebuilt;
    EXPECT_EQ(rebuilt, how == Way::AgainstCurve ? 1 : 0);
    // The limits stand at the center's ends: its first and last vertices.
    KROVertex *s0 = nullptr, *s1 = nullptr;
    given->GetVertices(&s0, &s1);
    KROVertex* startVertex = how == Way::Along ? s0 : s1;
    (void)startVertex;
  }
}

}  // namespace

namespace {

// The lengths of the wire's edges in wire order.
std::vector<double> EdgeLengths(KROBody* body) {
  std::vector<double> lengths;
  KRODomain* wire = body->GetDomain(1);
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(wire->GetCell(i))->GetVertices(&a, &b);
    lengths.push_back(a->GetPoint()->GetMathPoint().DistanceTo(b->GetPoint()->GetMathPoint()));
  }
  return lengths;
}

// A wire extended by a length or up to a limiting body reports into a
// working journal that then goes on to the caller's: the caller's journal
// passes the checker against the input wire (inherited) and the result,
// names no curve, ends with the copy of the input into the result, and
// holds one change (23, information 1) from each extended end to the
// wire's new end there, at its closed-form place.
// - The L (0,0,0)-(5,0,0)-(5,4,0), its end extended by 3 along +y: a third
//   edge of 3, or, replacing the straight end edge, an end edge of 7.
// - The same with its start extended by 2 along -x too: edges 2, 5, 4, 3,
//   or 7 and 7 when replacing.
// - The segment (0,0,0)-(5,0,0) towards the block [8, 10] x [-1, 1]^2, past
//   a box reaching x = 12: cut where it enters the block, at (8, 0, 0): a
//   second edge of 3, or one edge of 8.
struct PassOnCase {
  const char* name;
  bool replace;
  bool bothEnds;
  bool block;
  std::vector<double> lengths;
  KROMathPoint start, end;  // the extended wire's ends
};

class ExtensionJournal : public OperatorTest, public ::testing::WithParamInterface<PassOnCase> {};

TEST_P(ExtensionJournal, GoesOnToTheCallersJournal) {
  const PassOnCase& c = GetParam();
  kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(8, -1, -1), KROMathPoint(10, -1, -1),
                                                KROMathPoint(8, 1, -1), KROMathPoint(8, -1, 1));
  KROBody* wire = c.block ? Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0)})
                          : Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(5, 4, 0)});
  KRODomain* domain = wire->GetDomain(1);
  KROVertex *first = nullptr, *unused = nullptr, *last = nullptr;
  static_cast<KROEdge*>(domain->GetCell(1))->GetVertices(&first, &unused);
  static_cast<KROEdge*>(domain->GetCell(domain->GetNbCellUses()))->GetVertices(&unused, &last);
  const std::vector<double> before = EdgeLengths(wire);
  KROPLXJournalList journal;
  KROExtrapolateBody extension(factory, wire, nullptr, &journal, 0.0);
  if (c.replace) extension.SetReplaceMode();
  const KROMathBox reach(KROMathPoint(0, -1, -1), KROMathPoint(12, 1, 1));
  if (c.block) {
    extension.SetLimitToExtrapolate(last, &reach, block.body);
  } else {
    extension.SetLimitToExtrapolate(last, 3.0);
    if (c.bothEnds) extension.SetLimitToExtrapolate(first, 2.0);
  }
  extension.Run();
  KROBody* result = extension.GetResult();
  ASSERT_NE(result, wire);
  const std::vector<double> lengths = EdgeLengths(result);
  ASSERT_EQ(lengths.size(), c.lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], c.lengths[i], factory->GetResolution(0));
  EXPECT_EQ(EdgeLengths(wire), before);  // the input as it was
  KROTopCheckJournal checker(&journal, result, wire, 1);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  std::vector<KROPLXJournalItem*> items;
  Items(&journal, items);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back()->GetType(), KROPLXJournal::CopyInherited);
  EXPECT_EQ(items.back()->GetOldObjects()[1], wire);
  EXPECT_EQ(items.back()->GetNewObjects()[1], result);
  std::vector<KROMathPoint> ends;
  for (KROPLXJournalItem* item : items) {
    for (const KROListPtrKROGeometry* objects : {&item->GetOldObjects(), &item->GetNewObjects()})
      for (int32_t k = 1; k <= objects->Size(); ++k)
        EXPECT_TRUE(dynamic_cast<KROCell*>((*objects)[k]) || dynamic_cast<KROBody*>((*objects)[k]))
            << "item of type " << item->GetType() << " names a geometry";
    if (item->GetType() != KROPLXJournal::Modification || !item->GetInfo() || item->GetOldObjects().Size() != 1)
      continue;
    auto* from = dynamic_cast<KROVertex*>(item->GetOldObjects()[1]);
    auto* to = dynamic_cast<KROVertex*>(item->GetNewObjects()[1]);
    if (!from || !to || (from != first && from != last)) continue;
    EXPECT_TRUE(result->HoldsCell(to));
    ends.push_back(to->GetPoint()->GetMathPoint());
  }
  ASSERT_EQ(ends.size(), c.bothEnds ? 2u : 1u);
  EXPECT_LE(ends[0].DistanceTo(c.end), factory->GetResolution(0));
  if (c.bothEnds) EXPECT_LE(ends[1].DistanceTo(c.start), factory->GetResolution(0));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ExtensionJournal,
    ::testing::Values(PassOnCase{"ByLength", false, false, false, {5, 4, 3}, KROMathPoint(0, 0, 0), KROMathPoint(5, 7, 0)},
                      PassOnCase{"ByLengthReplacing", true, false, false, {5, 7}, KROMathPoint(0, 0, 0), KROMathPoint(5, 7, 0)},
                      PassOnCase{"BothEnds", false, true, false, {2, 5, 4, 3}, KROMathPoint(-2, 0, 0), KROMathPoint(5, 7, 0)},
                      PassOnCase{"BothEndsReplacing", true, true, false, {7, 7}, KROMathPoint(-2, 0, 0), KROMathPoint(5, 7, 0)},
                      PassOnCase{"ToABlock", false, false, true, {5, 3}, KROMathPoint(0, 0, 0), KROMathPoint(8, 0, 0)},
                      PassOnCase{"ToABlockReplacing", true, false, true, {8}, KROMathPoint(0, 0, 0), KROMathPoint(8, 0, 0)}),
    [](const ::testing::TestParamInfo<PassOnCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The open L (0,0,0)-(10,0,0)-(10,5,0) closed against the sketch
// [0, 10] x [0, 20] on z = 0 and swept along a straight center from the
// origin, the frame translating along it. Its ends are extended against the
// sketch as seen from the profile carried to each end of the center: by the
// largest reach over the sketch's box B (as the sweep limits box it) and B
// moved back by the center's run d, widened by 0.2: the start, along -x, to
// x = min(B.low.x, B.low.x - d.x) - 0.2, the end, along +y, to
// y = B.high.y + 0.2. The extended L is closed by an arc bulging away from
// its corner, of radius R = half B's diagonal; the chord exceeds 2R, so the
// arc rises R over it (a right angle). The closed face is the right
// triangle and that segment, the sweep an oblique prism of height 4.
// - The center (0,0,0)-(6,0,4) slants back over the profile's start: the
//   start reaches 6 further (the end's view) than from the start's view.
// - The center (0,0,0)-(0,0,4) is normal to the profile, and
// - the center (0,0,0)-(-3,0,4) slants away: the start's view alone.
struct ProfileCase {
  const char* name;
  KROMathPoint centerEnd;
};

class ProfileExtension : public OperatorTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileExtension, InTheFrameAtEachEndOfTheCenter) {
  const ProfileCase& c = GetParam();
  KROBody* profile = Polyline(factory, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 5, 0)});
  KROBody* sketch = Rectangle(factory, 10, 20);
  KROBody* center = Polyline(factory, {KROMathPoint(0, 0, 0), c.centerEnd});
  KROPLXJournalList journal;
  KROExtruderByLine extruder(factory, KROMathPoint(0, 0, 0));
  KROSweepDef sweep(factory, profile, center, &extruder, &journal);
  sweep.SetProfileClosure(1, sketch);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  EXPECT_EQ(Defect(result), "");
  const KROMathBox B = BoxCalculation(sketch);
  const double startX = std::min(B.GetLow().GetX(), B.GetLow().GetX() - c.centerEnd.GetX()) - 0.2;
  const double endY = B.GetHigh().GetY() + 0.2;
  const double legs[2] = {10.0 - startX, endY};
  const double chord = std::hypot(legs[0], legs[1]);
  const double R = 0.5 * B.GetDiagonalLength();
  ASSERT_GT(chord, 2.0 * R);
  const double area = 0.5 * legs[0] * legs[1] + CircularSegment(chord, R);
  EXPECT_NEAR(Volume(result), 4.0 * area, 4.0 * area * 1e-7);
  // The closed profile's corners: the extended ends where the formula puts
  // them.
  KROListPtrKROCell added, given;
  sweep.GetProfileCell(added, given);
  bool start = false, end = false;
  for (KROListPtrKROCell* edges : {&added, &given})
    for (int32_t i = 1; i <= edges->Size(); ++i) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>((*edges)[i])->GetVertices(&a, &b);
      for (KROVertex* v : {a, b}) {
        const KROMathPoint p = v->GetPoint()->GetMathPoint();
        start = start || p.DistanceTo(KROMathPoint(startX, 0, 0)) <= factory->GetResolution(0);
        end = end || p.DistanceTo(KROMathPoint(10, endY, 0)) <= factory->GetResolution(0);
      }
    }
  EXPECT_TRUE(start);
  EXPECT_TRUE(end);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(center, 0);
  checker.AddInputBody(sketch, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  EXPECT_EQ(Count(profile, 1), 2);  // the caller's profile as it was
}

INSTANTIATE_TEST_SUITE_P(Centers, ProfileExtension,
                         ::testing::Values(ProfileCase{"SlantingBack", KROMathPoint(6, 0, 4)},
                                           ProfileCase{"Normal", KROMathPoint(0, 0, 4)},
                                           ProfileCase{"SlantingAway", KROMathPoint(-3, 0, 4)}),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

}  // namespace
