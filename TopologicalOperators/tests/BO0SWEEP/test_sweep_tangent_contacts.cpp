// Closures and booleans where the swept solid touches the closing solid
// tangentially: extended ends lying on the solid's faces, a wall tangent
// along a line to one of its plane faces, a sketch edge tangent to the
// profile in its plane.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KROCircle.h"
#include "KROEdge.h"
#include "KROEllipse.h"
#include "KROError.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

enum Kind { Circle, Ellipse, RationalCircle, TangentBezier, Square };

// The kind's arc from (5, 0) to (-5, 0) over y >= 0 on z = 0, placed.
KROCurve* Arc(KROGeoFactory* f, Kind kind, bool turned) {
  const auto at = [&](double x, double y) { return Placed(KROMathPoint(x, y, 0), turned); };
  const KROMathVector ex = PlacedVector(KROMathVector(1, 0, 0), turned), ey = PlacedVector(KROMathVector(0, 1, 0), turned);
  switch (kind) {
    case Circle:
      return f->CreateCircle(5.0, KROMathPlane(at(0, 0), ex, ey), 0.0, KROPI);
    case Ellipse:
      return f->CreateEllipse(5.0, 3.0, KROMathPlane(at(0, 0), ex, ey), 0.0, KROPI);
    case RationalCircle: {
      const double w = std::sqrt(0.5);
      const std::vector<double> weights = {1, w, 1, w, 1};
      return f->CreateNurbsCurve(KROKnotVector(2, 0, {0, 1, 2}, {3, 2, 3}),
                                 {at(5, 0), at(5, 5), at(0, 5), at(-5, 5), at(-5, 0)}, &weights);
    }
    default:
      return f->CreateNurbsCurve(KROKnotVector(3, 0, {0, 1}, {4, 4}),
                                 {at(5, 0), at(5, 8.0 / 3.0), at(-5, 8.0 / 3.0), at(-5, 0)});
  }
}

double Area(Kind kind) {
  switch (kind) {
    case Circle:
    case RationalCircle:
      return 12.5 * KROPI;
    case Ellipse:
      return 7.5 * KROPI;
    case Square:
      return 50.0;
    default:
      return 16.0;
  }
}

// The one-edge wire on the kind's arc from (5, 0) to (-5, 0), or
// backwards; for `Square`, the three sides (5,0), (5,5), (-5,5), (-5,0).
KROBody* ArcWire(KROGeoFactory* f, Kind kind, bool reversed, bool turned) {
  KROBody* body = f->CreateBody();
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  std::vector<KROCurve*> curves;
  if (kind == Square) {
    const KROMathPoint p[4] = {KROMathPoint(5, 0, 0), KROMathPoint(5, 5, 0), KROMathPoint(-5, 5, 0),
                               KROMathPoint(-5, 0, 0)};
    for (int k = 0; k < 3; ++k) curves.push_back(f->CreateLine(Placed(p[k], turned), Placed(p[k + 1], turned)));
  } else {
    curves.push_back(Arc(f, kind, turned));
  }
  std::vector<KROVertex*> v;
  for (size_t k = 0; k <= curves.size(); ++k) v.push_back(kro_test::NewVertex(f, body));
  std::vector<KROEdge*> edges;
  for (size_t k = 0; k < curves.size(); ++k) {
    edges.push_back(body->CreateEdge());
    kro_test::BindEdge(edges.back(), kro_test::MakeEdgeGeometry(f, {curves[k]}), v[k], v[k + 1]);
  }
  if (reversed)
    for (auto e = edges.rbegin(); e != edges.rend(); ++e) wire->AddCell(*e, -1);
  else
    for (KROEdge* e : edges) wire->AddCell(e, 1);
  body->Completed(1, "arc");
  return body;
}

// The prism of the kind's wire from z = 0 to 4, closed against the
// solid or the sketch; the operation with it when not 0.
struct Closed {
  std::unique_ptr<KROPLXJournalList> journal = std::make_unique<KROPLXJournalList>();
  std::unique_ptr<KROPrism> prism;
  KROBody* profile = nullptr;
};

Closed ClosedPrism(KROGeoFactory* f, Kind kind, bool reversed, bool turned, KROBody* part, int operation = 0) {
  Closed c;
  c.profile = ArcWire(f, kind, reversed, turned);
  c.prism = std::make_unique<KROPrism>(f, c.profile, KROMathDirection(PlacedVector(KROMathVector(0, 0, 1), turned)), 0.0,
                                       4.0, c.journal.get());
  c.prism->SetProfileClosure(1, part);
  if (operation) c.prism->SetBoolean(static_cast<KROBoolType>(operation), part);
  return c;
}

// ------------------------------------------------------ legs on the faces

// The wire's ends leave (5, 0) and (-5, 0) along -y, on the faces x = 5
// and x = -5 of the block Q = [-5,5] x [-6,2] x [-1,5]: the extended ends
// lie on Q's faces, and the arc's wall (a cylinder, or the extrusion of an
// ellipse or of a rational spline) touches them along its end lines.
// Closed at Q's face y = -6, the prism is the arc's region and the
// rectangle [-5,5] x [-6,0], 4 high: 4 (60 + A), 6 faces. The three sides
// of a square, whose walls lie on Q's faces without touching them
// tangentially (its walls along the legs merge with theirs), go alongside.
struct LegsCase {
  const char* name;
  Kind kind;
  bool reversed, turned;
};

class TangentLegs : public OperatorTest, public ::testing::WithParamInterface<LegsCase> {};

TEST_P(TangentLegs, StopAtTheBlocksFarFace) {
  const LegsCase& c = GetParam();
  KROBody* part = Block(factory, KROMathPoint(-5, -6, -1), KROMathPoint(5, 2, 5), c.turned);
  Closed closed = ClosedPrism(factory, c.kind, c.reversed, c.turned, part);
  closed.prism->Run();
  KROBody* result = closed.prism->GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  const double volume = 4.0 * (60.0 + Area(c.kind));
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(Count(result, 2), 6);
  EXPECT_EQ(Count(result, 0) - Count(result, 1) + Count(result, 2), 2);
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), 480.0, 480.0 * 1e-7);
  KROTopCheckJournal checker(closed.journal.get(), result, closed.profile, 0);
  checker.AddInputBody(part, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Arcs, TangentLegs,
                         ::testing::Values(LegsCase{"Circle", Circle, false, false},
                                           LegsCase{"CircleReversed", Circle, true, false},
                                           LegsCase{"CircleTurned", Circle, false, true},
                                           LegsCase{"CircleReversedTurned", Circle, true, true},
                                           LegsCase{"Ellipse", Ellipse, false, false},
                                           LegsCase{"EllipseReversedTurned", Ellipse, true, true},
                                           LegsCase{"RationalCircle", RationalCircle, false, false},
                                           LegsCase{"RationalCircleReversedTurned", RationalCircle, true, true},
                                           LegsCase{"Square", Square, false, false},
                                           LegsCase{"SquareReversedTurned", Square, true, true}),
                         [](const ::testing::TestParamInfo<LegsCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------- a wall tangent to a face

// The arc's wall touches the closing block's face y = top along the line
// through the arc's top point: the Bezier of height 8/3 (top y = 2)
// against P = [-10,10] x [-6,2] x [-1,5], a half circle of radius 5 (a
// rational spline, or a circle: a cylinder's wall) against
// [-10,10] x [-6,5] x [-1,5]. The prism, 4 (60 + A), lies inside the
// block: the union is the block, the intersection the prism, the removal
// the block less the prism.
struct WallCase {
  const char* name;
  Kind kind;
  bool reversed, turned;
  int operation;  // 0 none, else a KROBoolType
};

class TangentWall : public OperatorTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(TangentWall, TouchesTheBlocksFace) {
  const WallCase& c = GetParam();
  const double top = c.kind == TangentBezier ? 2.0 : 5.0;
  KROBody* part = Block(factory, KROMathPoint(-10, -6, -1), KROMathPoint(10, top, 5), c.turned);
  const double block = 20.0 * (top + 6.0) * 6.0, prism = 4.0 * (60.0 + Area(c.kind));
  Closed closed = ClosedPrism(factory, c.kind, c.reversed, c.turned, part, c.operation);
  closed.prism->Run();
  KROBody* result = closed.prism->GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  const double volume = c.operation == KROBoolUnion ? block : c.operation == KROBoolRemoval ? block - prism : prism;
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  if (!c.operation) EXPECT_EQ(Count(result, 2), 6);
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), block, block * 1e-7);
  KROTopCheckJournal checker(closed.journal.get(), result, closed.profile, 0);
  checker.AddInputBody(part, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, TangentWall,
    ::testing::Values(WallCase{"Bezier", TangentBezier, false, false, 0},
                      WallCase{"BezierReversedTurned", TangentBezier, true, true, 0},
                      WallCase{"BezierIntersection", TangentBezier, false, false, KROBoolIntersection},
                      WallCase{"BezierUnionTurned", TangentBezier, false, true, KROBoolUnion},
                      WallCase{"BezierRemovalReversed", TangentBezier, true, false, KROBoolRemoval},
                      WallCase{"RationalCircle", RationalCircle, false, false, 0},
                      WallCase{"RationalCircleReversedTurned", RationalCircle, true, true, 0},
                      WallCase{"RationalCircleIntersection", RationalCircle, false, false, KROBoolIntersection},
                      WallCase{"RationalCircleIntersectionTurned", RationalCircle, true, true, KROBoolIntersection},
                      WallCase{"RationalCircleUnion", RationalCircle, false, false, KROBoolUnion},
                      WallCase{"RationalCircleRemovalTurned", RationalCircle, false, true, KROBoolRemoval},
                      WallCase{"Circle", Circle, false, false, 0},
                      WallCase{"CircleIntersectionTurned", Circle, true, true, KROBoolIntersection}),
    [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

// The booleans themselves on a spline wall: the closed prism of the
// Bezier of height 8/3 against P (304) and the box [-10,10] x [-1,2] x
// [1,3] (120), whose face y = 2 touches the wall along the line through
// (0, 2). They share the arc's region (16) and the strip [-5,5] x [-1,0]
// over 2 of height: 52; A u B = 372, A - B = 252, B - A = 68 (two
// lumps touching along the contact line, the others one). Each row
// runs some of the operations (swapped: the box first) with the
// operator's booleans or with the cell booleans; a row running the union
// and the intersection checks the sum rule V(A u B) + V(A n B) = V(A) +
// V(B) as well, and each the operands unchanged.
struct WallBooleanCase {
  const char* name;
  bool cells, turned;
  std::vector<std::pair<bool, int>> runs;  // (swapped, KROBoolType)
};

class TangentWallBoolean : public OperatorTest, public ::testing::WithParamInterface<WallBooleanCase> {};

TEST_P(TangentWallBoolean, SumRuleAndClosedForms) {
  const WallBooleanCase& c = GetParam();
  KROBody* part = Block(factory, KROMathPoint(-10, -6, -1), KROMathPoint(10, 2, 5), c.turned);
  Closed closed = ClosedPrism(factory, TangentBezier, false, c.turned, part);
  closed.prism->Run();
  KROBody* wall = closed.prism->GetResult();
  ASSERT_NEAR(Volume(wall), 304.0, 304.0 * 1e-7);
  double sum = 0.0;
  int summed = 0;
  for (const auto& run : c.runs) {
    const bool swapped = run.first;
    const int type = run.second;
    SCOPED_TRACE(std::string(swapped ? "swapped, " : "") + "type " + std::to_string(type));
    KROBody* box = Block(factory, KROMathPoint(-10, -1, 1), KROMathPoint(10, 2, 3), c.turned);
    KROBody* first = swapped ? box : wall;
    KROBody* second = swapped ? wall : box;
    const double volume = type == 1 ? 372.0 : type == 2 ? 52.0 : swapped ? 68.0 : 252.0;
    KROPLXJournalList journal;
    KROBody* result = nullptr;
    std::unique_ptr<KROBooleanCell> op;
    std::unique_ptr<KROTopologicalOperator> top;
    const std::string raised = kro_test_support::RaisedError([&] {
      if (c.cells) {
        op = std::make_unique<KROBooleanCell>(factory, first, second, type, &journal);
        op->Run();
        result = op->GetResult();
      } else {
        top = std::make_unique<KROTopologicalOperator>(factory, &journal);
        result = type == 1 ? top->Union(first, second) : type == 2 ? top->Inter(first, second) : top->Diff(first, second);
      }
    });
    EXPECT_EQ(raised, "");
    if (!result) continue;
    EXPECT_EQ(Defect(result), "");
    EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
    // B - A: the box's parts either side of the wall, touching along the
    // contact line.
    EXPECT_EQ(result->GetNbDomains(), swapped && type == 3 ? 2 : 1);
    if (type != 3) {
      sum += Volume(result);
      ++summed;
    }
    KROTopCheckJournal checker(&journal, result, first, 1);
    checker.AddInputBody(second, 1);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
    EXPECT_NEAR(Volume(wall), 304.0, 304.0 * 1e-7);
    EXPECT_NEAR(Volume(box), 120.0, 120.0 * 1e-7);
  }
  if (summed == 2) EXPECT_NEAR(sum, 304.0 + 120.0, 424.0 * 1e-7);
}

// The cell booleans, whose walks turn about the contact line: in the
// wall's face where the line meets the box's cuts across the wall, and
// about the line itself among the faces tangent there (the union with the
// wall first left an open shell, the intersection with the box first came
// back empty without an error); union and intersection give the sum rule.
// B - A is two lumps touching along the contact line (it was built as one
// shell using the line four times: "TopObIntOpenShell").
INSTANTIATE_TEST_SUITE_P(
    Bezier, TangentWallBoolean,
    ::testing::Values(WallBooleanCase{"CellBooleans", true, false, {{false, 1}, {true, 2}, {true, 3}}}),
    [](const ::testing::TestParamInfo<WallBooleanCase>& info) { return std::string(info.param.name); });

// The other rows, which pass and are left out of the runs for their time
// (each boolean of the spline wall takes seconds under the sanitizers):
// the operator's booleans in the model frame and turned (the closure's own
// cut of the same contact runs turned above), the cell booleans' union
// with the box first, intersection and removal with the wall first, and
// B - A turned (two lumps, 16 s under the sanitizers).
INSTANTIATE_TEST_SUITE_P(
    DISABLED_Slow, TangentWallBoolean,
    ::testing::Values(WallBooleanCase{"Operator", false, false, {{false, 1}, {false, 2}, {false, 3}, {true, 3}}},
                      WallBooleanCase{"OperatorTurned", false, true, {{false, 1}, {false, 2}, {true, 3}}},
                      WallBooleanCase{"CellBooleans", true, false, {{true, 1}, {false, 2}, {false, 3}}},
                      WallBooleanCase{"CellBooleansTurned", true, true, {{true, 3}}}),
    [](const ::testing::TestParamInfo<WallBooleanCase>& info) { return std::string(info.param.name); });

}  // namespace
