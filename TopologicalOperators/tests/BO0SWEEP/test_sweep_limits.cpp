// Sweep limits: their bookkeeping, the evaluations along an axis against
// boxes and planes placed where the answers are known, and the operands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROLine.h"
#include "KROMathBox2D.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROOperatorTestSupport.h"
#include "KROPlane.h"
#include "KROSweep.h"
#include "KROSweepKinds.h"
#include "KROSolidFixtures.h"
#include "KROSweepBoxes.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

using namespace kro_brepops;
using SweepLimitTest = OperatorTest;

// A setter for the limit or the propagation body keeps the value it replaces as the "initial" one,
// while the brep cell lists need a size first or merge what they are given. Each group of calls
// below leans on that order.
TEST_F(SweepLimitTest, BookkeepingOfLimitsAndCells) {
  KROListPtrKROCell none;
  KROSweepLimit empty(StartProfile, Until, 0, 0.0, none, nullptr, Single, 0);
  // A limit built from an empty cell list answers null for both the limit and the list, not an
  // empty list.
  EXPECT_EQ(empty.GetLimit(), nullptr);
  EXPECT_EQ(empty.GetListOfLimitCells(), nullptr);
  kro_test::Solid a = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                            KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  kro_test::Solid b = kro_test::BuildCuboid(factory, KROMathPoint(2, 0, 0), KROMathPoint(3, 0, 0),
                                            KROMathPoint(2, 1, 0), KROMathPoint(2, 0, 1));
  KROSweepLimit limit(End, Until, 0, 0.0, a.body, nullptr, Single, 1);
  limit.SetLimit(b.body);
  limit.SetLimit(a.faces[0]);
  EXPECT_EQ(limit.GetLimitInitial(), b.body);  // the second-to-last, not the constructed one
  limit.SetPropagationBody(a.body);
  limit.SetPropagationBody(b.body);
  // The same rule as for the limit: the constructor gave null, then came a and b, so the one
  // before the last is a.
  EXPECT_EQ(limit.GetPropagationBodyInitial(), a.body);
  // The size is set before an entry is written by index. The list counts from 1, so index 2 is the
  // middle of the three entries.
  limit.SetBrepCellList(3);
  limit.SetBrepCell(2, a.faces[1]);
  EXPECT_EQ(limit.GetBrepCellList().Size(), 3);
  EXPECT_EQ(limit.GetBrepCellList()[2], a.faces[1]);
  auto* first = new KROListPtrKROCell;
  first->Append(a.faces[0]);
  first->Append(a.faces[1]);
  auto* second = new KROListPtrKROCell;
  second->Append(a.faces[1]);
  second->Append(a.faces[2]);
  // A second final list is merged into the first, not put in its place. Faces {0, 1} and then {1,
  // 2} leave three cells, since the shared face 1 is kept once.
  limit.SetFinalBrepCell(first);
  limit.SetFinalBrepCell(second);
  ASSERT_NE(limit.GetFinalBrepCell(), nullptr);
  EXPECT_EQ(limit.GetFinalBrepCell()->Size(), 3);
}

// Each row builds a limit that has both a plane as its limit and a body as its propagation body,
// so the operand returned shows which of the two the type and the propagation select. Until takes
// the plane when Single and the body when Closing; Next and Last take the body even when Single.
TEST_F(SweepLimitTest, OperandsOfEachType) {
  kro_test::Solid a = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                            KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 7), KROMathVector(0, 0, 1));
  struct Row {
    KROLimitType type;
    KROPropagationType propagation;
    KROGeometry* operand;  // expected; null: no operation
    bool none;
  } rows[] = {{OffsetFromProfile, Single, nullptr, true}, {NextAlongAxis, Single, a.body, false},
              {LastAlongAxis, Single, a.body, false},     {Until, Single, plane, false},
              {Until, Closing, a.body, false},            {LocationAlongAxis, Single, nullptr, true}};
  for (const Row& r : rows) {
    KROSweepLimit limit(End, r.type, 0, 0.0, plane, a.body, r.propagation, 0);
    // The caller owns the operation that GetOperation returns, hence the unique_ptr; null is a
    // valid answer for types that need no operation.
    std::unique_ptr<SweepOper> op(limit.GetOperation());
    if (r.none) {
      EXPECT_EQ(op, nullptr) << r.type;
      continue;
    }
    ASSERT_NE(op, nullptr) << r.type;
    EXPECT_EQ(op->GetType(), 4);
    EXPECT_EQ(op->GetBody(), r.operand) << r.type;
  }
}

// The profile [0,10]^2 on z = 0 swept along +z; the axis through its box
// centre.
class SweepEvaluationTest : public OperatorTest {
 protected:
  // The footprint is the profile's flat box seen from the axis. With the axis at (5, 5), its
  // corner lines stand at x = 0 and x = 10, which the slope test relies on for its extent.
  void SetUp() override {
    OperatorTest::SetUp();
    axis = KROMathLine(KROMathPoint(5, 5, 0), KROMathDirection(0, 0, 1));
    footprint = BoxFootprint(KROMathBox(0, 10, 0, 10, 0, 0), axis);
  }
  KROMathLine axis;
  KROMathBox2D footprint;
};

TEST_F(SweepEvaluationTest, OffsetAndPlaneLimits) {
  double low = 0.0, high = 0.0;
  // The 1 after the type reverts the limit, so an offset of 30 is measured as -30. No corner line
  // is intersected here, and low and high both equal the value: the margin of 1.0 is not applied.
  KROSweepLimit offset(End, OffsetFromProfile, 1, 30.0, nullptr, nullptr, Single, 0);
  EXPECT_DOUBLE_EQ(offset.ExtraEvaluation(&footprint, &axis, 1.0, low, high), -30.0);
  EXPECT_DOUBLE_EQ(low, -30.0);
  EXPECT_DOUBLE_EQ(high, -30.0);
  // Until z = 5 + 0.5 x: the corner lines meet it at 5 and 10; mean 7.5,
  // extent [5, 10] widened by the margin.
  KROPlane* slope = factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(-0.5, 0, 1));
  KROSweepLimit until(End, Until, 0, 0.0, slope, nullptr, Single, 0);
  // The mean stays that of the bare hits, (5 + 10) / 2 = 7.5; the margin of 1.0 moves the ends
  // alone, to 5 - 1 = 4 and 10 + 1 = 11.
  EXPECT_NEAR(until.ExtraEvaluation(&footprint, &axis, 1.0, low, high), 7.5, 1e-9);
  EXPECT_NEAR(low, 4.0, 1e-9);
  EXPECT_NEAR(high, 11.0, 1e-9);
}

// InterEvaluation gives a signed distance from the line's origin along its direction. Next takes
// the first crossing ahead and Last the farthest, so from z = 0 the slab between 4 and 6 gives 4
// and 6.
TEST_F(SweepEvaluationTest, NextAndLastOnABody) {
  // Two slabs above the profile: z in [4, 6] and [12, 20].
  kro_test::Solid low = kro_test::BuildCuboid(factory, KROMathPoint(-1, -1, 4), KROMathPoint(11, -1, 4),
                                              KROMathPoint(-1, 11, 4), KROMathPoint(-1, -1, 6));
  double t = 0.0;
  // The body goes in as the propagation body and the limit itself stays null: Next and Last look
  // for their crossings on the propagation body.
  KROSweepLimit next(End, NextAlongAxis, 0, 0.0, nullptr, low.body, Single, 0);
  const KROMathLine centre(KROMathPoint(5, 5, 0), KROMathDirection(0, 0, 1));
  ASSERT_TRUE(next.InterEvaluation(&centre, t));
  EXPECT_NEAR(t, 4.0, 1e-6);
  KROSweepLimit last(End, LastAlongAxis, 0, 0.0, nullptr, low.body, Single, 0);
  ASSERT_TRUE(last.InterEvaluation(&centre, t));
  EXPECT_NEAR(t, 6.0, 1e-6);
  // Everything behind the origin: nothing ahead; reverted, the nearest
  // behind.
  const KROMathLine above(KROMathPoint(5, 5, 10), KROMathDirection(0, 0, 1));
  // From z = 10 both crossings lie at negative distances, -4 and -6, which a limit that is not
  // reverted does not accept. The answer is then false, so t must not be read as a result.
  EXPECT_FALSE(next.InterEvaluation(&above, t));
  KROSweepLimit back(End, NextAlongAxis, 1, 0.0, nullptr, low.body, Single, 0);
  // Reverted, the search runs backwards and the crossing nearest the origin wins: z = 6 at -4, not
  // z = 4 at -6. The sign still refers to the line's own direction.
  ASSERT_TRUE(back.InterEvaluation(&above, t));
  EXPECT_NEAR(t, -4.0, 1e-6);
  // A crossing exactly at the origin counts.
  const KROMathLine onFace(KROMathPoint(5, 5, 4), KROMathDirection(0, 0, 1));
  // Were the origin left out, the answer would be the far face at 2.
  ASSERT_TRUE(next.InterEvaluation(&onFace, t));
  EXPECT_NEAR(t, 0.0, 1e-6);
}

// The arguments are the other limit's position a, then low b, high c and the mean. Next compares a
// with the range, whereas Until compares it with the mean. The one Next limit serves three calls,
// each overwriting its extra value.
TEST_F(SweepEvaluationTest, ExtraCalculationCases) {
  KROSweepLimit next(End, NextAlongAxis, 0, 0.0, nullptr, nullptr, Single, 0);
  // The other limit's position inside [low, high]: high, stored.
  EXPECT_DOUBLE_EQ(next.ExtraCalculation(5.0, 2.0, 8.0, 4.0), 8.0);
  EXPECT_DOUBLE_EQ(next.GetExtraValue(), 8.0);
  // Below [b, c]: c is returned, the extra value c (a when reverted).
  EXPECT_DOUBLE_EQ(next.ExtraCalculation(0.0, 2.0, 8.0, 4.0), 8.0);
  EXPECT_DOUBLE_EQ(next.GetExtraValue(), 8.0);
  // Above: b is returned, the extra value a.
  EXPECT_DOUBLE_EQ(next.ExtraCalculation(10.0, 2.0, 8.0, 4.0), 2.0);
  EXPECT_DOUBLE_EQ(next.GetExtraValue(), 10.0);
  KROSweepLimit until(End, Until, 0, 0.0, nullptr, nullptr, Single, 0);
  // Other types: the end on the side of the mean away from a.
  EXPECT_DOUBLE_EQ(until.ExtraCalculation(5.0, 2.0, 8.0, 4.0), 2.0);
  EXPECT_DOUBLE_EQ(until.ExtraCalculation(5.0, 2.0, 8.0, 6.0), 8.0);
  // Until leaves the extra value at its initial 0, unlike Next, which stores one on each call
  // above.
  EXPECT_DOUBLE_EQ(until.GetExtraValue(), 0.0);
}

TEST_F(SweepEvaluationTest, BodyAgainstAPlane) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0),
                                              KROMathPoint(0, 2, 0), KROMathPoint(0, 0, 2));
  double mean = 0.0;
  // The answer is 1 when the whole body is on the side the normal points to. Four vertices stand 1
  // above the plane and four stand 3 above, hence the mean of 2.
  EXPECT_EQ(BodyVsPlane(KROMathPlane(KROMathPoint(0, 0, -1), KROMathDirection(0, 0, 1)), box.body, mean), 1);
  EXPECT_NEAR(mean, 2.0, 1e-12);
  EXPECT_EQ(BodyVsPlane(KROMathPlane(KROMathPoint(0, 0, 3), KROMathDirection(0, 0, 1)), box.body, mean), -1);
  // Across (some vertices on the plane too): 0 and mean 0.
  EXPECT_EQ(BodyVsPlane(KROMathPlane(KROMathPoint(2, 0, 0), KROMathDirection(1, 1, 0)), box.body, mean), 0);
  EXPECT_EQ(mean, 0.0);
  // Touching counts as across: the bottom face lies in the plane, so the answer is 0 although no
  // vertex is behind it.
  EXPECT_EQ(BodyVsPlane(KROMathPlane(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1)), box.body, mean), 0);
  // The box is enlarged by 0.01 on its sides, so 0 becomes -0.01 and 2 becomes 2.01. Code
  // comparing it with exact coordinates must allow for this.
  const KROMathBox b = BoxCalculation(box.body);
  EXPECT_NEAR(b.GetMin(0), -0.01, 1e-12);
  EXPECT_NEAR(b.GetMax(2), 2.01, 1e-12);
}

// Projections on a center wire of two segments, (0,0,0)-(10,0,0) then
// (10,0,0)-(10,10,0): three points reach the first (a normal foot inside
// it each), two the second, so the first is chosen; run backwards, the
// values turn round.
TEST_F(SweepEvaluationTest, ProjectionOnTheCenterWire) {
  // Builds a fresh body for each call. Vertex b is bound to both edges, which is what joins them
  // at (10, 0, 0).
  auto wireOf = [&](bool backwards) {
    KROBody* body = factory->CreateBody();
    KROWire* wire = body->CreateWire();
    body->AddDomain(wire);
    KROVertex* a = kro_test::NewVertex(factory, body);
    KROVertex* b = kro_test::NewVertex(factory, body);
    KROVertex* c = kro_test::NewVertex(factory, body);
    KROEdge* e1 = body->CreateEdge();
    KROEdge* e2 = body->CreateEdge();
    // Backwards: the first edge is used against its curve in the wire.
    kro_test::BindEdge(
        e1, kro_test::MakeEdgeGeometry(factory, {factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0))}),
        a, b);
    wire->AddCell(e1, backwards ? -1 : 1);
    kro_test::BindEdge(e2, kro_test::MakeEdgeGeometry(factory, {factory->CreateLine(KROMathPoint(10, 0, 0),
                                                                                    KROMathPoint(10, 10, 0))}),
                       b, c);
    wire->AddCell(e2, 1);
    return body;
  };
  KROBody* cloud = factory->CreateBody();
  KROListPtrKROCell cells;
  // The second point decides the choice of edge: its foot on the second segment's line would be at
  // y = -1, before the start. The first point lands at y = 1 and the third at y = 0, the end
  // itself, which counts.
  for (const KROMathPoint& p : {KROMathPoint(2, 1, 0), KROMathPoint(5, -1, 0), KROMathPoint(8, 0, 3)}) {
    KROVertex* v = cloud->CreateVertex();
    v->SetPoint(factory->CreateCartesianPoint(p));
    cells.Append(v);
  }
  int edge = 0;
  double mean = 0, min = 0, max = 0;
  KROCell *atMin = nullptr, *atMax = nullptr;
  ASSERT_TRUE(ProjectOnCenterCurve(cells, wireOf(false), edge, mean, min, max, atMin, atMax));
  EXPECT_EQ(edge, 1);
  EXPECT_NEAR(min, 2.0, 1e-9);
  EXPECT_NEAR(max, 8.0, 1e-9);
  EXPECT_NEAR(mean, 5.0, 1e-9);
  // Besides the values, the call reports which cells gave them. The list counts from 1, so
  // cells[1] is the point at x = 2 and cells[3] the one at x = 8.
  EXPECT_EQ(atMin, cells[1]);
  EXPECT_EQ(atMax, cells[3]);
  ASSERT_TRUE(ProjectOnCenterCurve(cells, wireOf(true), edge, mean, min, max, atMin, atMax));
  // Values are negated, not measured from the other end, so the extremes trade places: the point
  // at 8 becomes the minimum -8, and atMin moves to cells[3].
  EXPECT_NEAR(min, -8.0, 1e-9);
  EXPECT_NEAR(max, -2.0, 1e-9);
  EXPECT_NEAR(mean, -5.0, 1e-9);
  EXPECT_EQ(atMin, cells[3]);
  KROListPtrKROCell none;
  // With no cells there is nothing to project and the answer is false; the outputs still hold the
  // previous call's values in this test, so they are not checked.
  EXPECT_FALSE(ProjectOnCenterCurve(none, wireOf(false), edge, mean, min, max, atMin, atMax));
  // Along a line: the same figures.
  ASSERT_TRUE(ProjectOnCenterLine(cells, KROMathLine(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0)), edge, mean,
                                  min, max, atMin, atMax));
  EXPECT_NEAR(mean, 5.0, 1e-12);
  EXPECT_EQ(atMax, cells[3]);
}

// The analysis before the relimitation, asked of a prism that is never
// run: limits on bodies A, B (Next or Until), the operand, the thickness
// flag, and which Until limits it marks as locations.
class AnalysedPrism : public KROPrism {
 public:
  using KROPrism::KROPrism;
  // Asks the engine directly, so the limits and the operand can be set and analysed without a Run.
  int RelimitAnalyse() { return Engine().RelimitAnalyse(); }
};

struct AnalyseCase {
  const char* name;
  // OffsetFromProfile also tells the test to skip SetLimit for that side, leaving what the
  // constructor made from 0.0 and 1.0.
  KROLimitType end, start;  // OffsetFromProfile: the default limit
  char endBody, startBody, operand;  // 'A', 'B', 'C' or 0
  unsigned char thickness;
  int answer;
  // True when the analysis is expected to change the Start limit's type to LocationAlongAxis.
  bool startMarked;
};

class RelimitAnalysis : public OperatorTest, public ::testing::WithParamInterface<AnalyseCase> {};

// The bodies are empty, so the answers depend on which body is named where and not on any shape.
// All limits and the operand are set before the analysis, which may rewrite a limit's type.
TEST_P(RelimitAnalysis, AnswersAndMarks) {
  const AnalyseCase& c = GetParam();
  KROBody* bodies[3] = {factory->CreateBody(), factory->CreateBody(), factory->CreateBody()};
  // Maps 'A' to 'C' onto the array and 0 to null. A new letter in the table needs a larger array.
  const auto body = [&](char name) { return name ? bodies[name - 'A'] : nullptr; };
  AnalysedPrism prism(factory, factory->CreateBody(), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  // Here the body is the limit itself and the propagation body is null, the reverse of the
  // evaluation tests. Thickness is given to the End limit alone.
  if (c.end != OffsetFromProfile) prism.SetLimit(End, c.end, 0, 0.0, body(c.endBody), nullptr, Single, c.thickness);
  if (c.start != OffsetFromProfile) prism.SetLimit(Start, c.start, 0, 0.0, body(c.startBody), nullptr, Single, 0);
  if (c.operand) prism.SetBoolean(KROBoolUnion, body(c.operand));
  EXPECT_EQ(prism.RelimitAnalyse(), c.answer);
  EXPECT_EQ(prism.GetLimit(Start)->GetType() == LocationAlongAxis, c.startMarked);
  // The mark is for Start in these cases: End keeps a type other than LocationAlongAxis even where
  // both sides are Until.
  EXPECT_NE(prism.GetLimit(End)->GetType(), LocationAlongAxis);
}

// The rows come in near pairs that differ in one input. Thickness turns 0 into 1 for a lone Next,
// and 0 into 2 when the limit body is also the operand. An operand that is another body, C, gives
// 1. Two Untils on A and B give 1, but 2 with Start marked once the operand is A; Next with Until
// gives the same without an operand.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelimitAnalysis,
    ::testing::Values(AnalyseCase{"Offsets", OffsetFromProfile, OffsetFromProfile, 0, 0, 0, 0, 0, false},
                      AnalyseCase{"NextAlone", NextAlongAxis, OffsetFromProfile, 'A', 0, 0, 0, 0, false},
                      AnalyseCase{"NextThick", NextAlongAxis, OffsetFromProfile, 'A', 0, 0, 1, 1, false},
                      AnalyseCase{"NextOnTheOperand", NextAlongAxis, OffsetFromProfile, 'A', 0, 'A', 0, 0, false},
                      AnalyseCase{"NextOnTheOperandThick", NextAlongAxis, OffsetFromProfile, 'A', 0, 'A', 1, 2, false},
                      AnalyseCase{"NextBesideAnOperand", NextAlongAxis, OffsetFromProfile, 'A', 0, 'C', 0, 1, false},
                      AnalyseCase{"TwoUntils", Until, Until, 'A', 'B', 0, 0, 1, false},
                      AnalyseCase{"NextAndUntil", NextAlongAxis, Until, 'A', 'B', 0, 0, 2, true},
                      AnalyseCase{"UntilsWithTheOperand", Until, Until, 'A', 'B', 'A', 0, 2, true},
                      AnalyseCase{"UntilsBesideAnOperand", Until, Until, 'A', 'B', 'C', 0, 1, false},
                      AnalyseCase{"OneBodyTwice", NextAlongAxis, NextAlongAxis, 0, 'A', 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<AnalyseCase>& info) { return std::string(info.param.name); });

// A plane is accepted as an Until limit by SetLimit, which is called outside the guarded lambda;
// the error comes from the analysis, which needs a body there.
TEST_F(SweepLimitTest, RelimitAnalysisRefusesALimitWithoutABody) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  AnalysedPrism prism(factory, factory->CreateBody(), KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  prism.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.RelimitAnalyse(); }),
            "KROTopOpInError:TopOpInInvalidProfileBody");
}

}  // namespace
