// Loop reps on a plane surface rep: p-curve reps chained by their ends,
// their closure and orientation, the walk over them, the position of a
// point against them, and the appends the ends refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkTestFaceReps.h"

using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::PlaneReps;

namespace {

// The failure point an internal error of the call was raised at (-1 when
// none was).
template <class F>
int Site(F call) {
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError(call);
  quiet.End();
  if (!e.raised) return -1;
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.number, 13);
  const size_t at = quiet.out.find("BFTIER ");
  return at == std::string::npos ? 0 : std::atoi(quiet.out.c_str() + at + 7);
}

// The p-curve reps of a walk with their orientations.
std::vector<std::pair<KROhkPCurveRep*, int16_t>> Walk(KROhkGEdge* edge) {
  std::vector<std::pair<KROhkPCurveRep*, int16_t>> reps;
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = edge->NextPCRep(stack, nullptr, o); p; p = edge->NextPCRep(stack, p, o))
    reps.emplace_back(p, o);
  EXPECT_EQ(stack.GetSize(), 0);
  return reps;
}

const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};

// Four sides appended by their ends close a counter-clockwise loop: open
// until the last one; the walk gives them forwards; a point inside is 1,
// outside -1, on a side 0 with that side's rep and parameter; reversed,
// the loop is clockwise and its inside answers 2; reversed twice it is
// as before. Built the other way round it is the same loop, opposite.
TEST(LoopReps, SquareClosedByItsEnds) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> sides = run.Polygon(kSquare);
  KROhkLoopRep* loop = new KROhkLoopRep(&run.context);
  EXPECT_EQ(loop->IsClosed(), -1);
  for (size_t i = 0; i < sides.size(); ++i) {
    loop->Append(sides[i], 0, 0, 0);
    EXPECT_EQ(loop->IsClosed(), i + 1 == sides.size() ? 1 : 0) << i;
  }
  EXPECT_EQ(loop->GetSurface(), run.plane);
  EXPECT_EQ(loop->GetNbComponents(), 4);
  EXPECT_EQ(loop->GetNbPCReps(), 4);
  const auto walk = Walk(loop);
  ASSERT_EQ(walk.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(walk[i], std::make_pair(sides[i], int16_t{1})) << i;
  int16_t o = 0;
  EXPECT_EQ(loop->GetPCRep(2, o), sides[2]);
  EXPECT_EQ(loop->GetLastPCRep(o), sides[3]);
  EXPECT_EQ(loop->GetPCRep(7, o), nullptr);
  EXPECT_EQ(loop->GetPCRep(-1, o), nullptr);
  KROhkGEdge* g = nullptr;
  EXPECT_EQ(loop->GetStartVRep(), sides[0]->GetEndVRep(0, g, o));
  EXPECT_EQ(loop->GetEndVRep(1, g, o), loop->GetStartVRep());

  EXPECT_EQ(loop->GetCCW(), 1);
  EXPECT_EQ(loop->Position(KROSurParam(1, 3)), 1);
  EXPECT_EQ(loop->Position(KROSurParam(5, 1)), -1);
  KROhkPCurveRep* on = nullptr;
  KROCrvParam t;
  EXPECT_EQ(loop->Position(KROSurParam(4, 1), &on, &t), 0);
  EXPECT_EQ(on, sides[1]);

  loop->Reverse();
  EXPECT_EQ(loop->GetCCW(), -1);
  EXPECT_EQ(loop->Position(KROSurParam(1, 3)), 2);
  loop->Reverse();
  EXPECT_EQ(loop->GetCCW(), 1);
  for (int32_t i = 0; i < 4; ++i) {
    loop->GetComponent(i, o);
    EXPECT_EQ(o, 1);
  }

  KROhkLoopRep* back = run.ReversedLoop(sides);
  EXPECT_EQ(back->IsClosed(), 1);
  const auto backWalk = Walk(back);
  ASSERT_EQ(backWalk.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(backWalk[i], std::make_pair(sides[3 - i], int16_t{-1})) << i;
  EXPECT_EQ(back->GetCCW(), -1);
  int16_t rel = 0;
  EXPECT_EQ(loop->IsSameAs(back, rel), 1);
  EXPECT_EQ(rel, -1);
  EXPECT_EQ(loop->IsSameAs(loop, rel), 1);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(loop->IsSameAs(sides[2], rel), 1);
  EXPECT_EQ(rel, 1);
}

// The neighbours of a contained rep wrap round a closed loop and stop at
// the ends of an open one; a rep of another edge rep is not contained.
TEST(LoopReps, ContainsWithNeighbours) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> sides = run.Polygon(kSquare);
  KROhkLoopRep* closed = run.Loop(sides);
  KROhkLoopRep* open = run.Loop({sides[0], sides[1], sides[2]});
  ASSERT_EQ(open->IsClosed(), 0);
  int16_t rel = 0, ob = 0, oa = 0;
  KROhkGEdge* before = nullptr;
  KROhkGEdge* after = nullptr;
  EXPECT_EQ(closed->Contains(sides[0], rel, before, after, ob, oa), 1);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(before, sides[3]);
  EXPECT_EQ(after, sides[1]);
  EXPECT_EQ(open->Contains(sides[0], rel, before, after, ob, oa), 1);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(after, sides[1]);
  EXPECT_EQ(open->Contains(sides[2], rel, before, after, ob, oa), 1);
  EXPECT_EQ(before, sides[1]);
  EXPECT_EQ(after, nullptr);
  EXPECT_EQ(open->Contains(sides[3], rel, before, after, ob, oa), 0);
  EXPECT_EQ(open->Position(KROSurParam(1, 1)), -2);
  EXPECT_EQ(open->GetCCW(), 0);
}

// A loop holding another loop walks through it depth first; replacing the
// inner loop by its components (walked backwards: reversed order and
// orientations) keeps the walk; SetClosure turns the loop to start at a
// given rep, the current first one changing nothing.
TEST(LoopReps, NestedLoopReplacedAndTurned) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> sides = run.Polygon(kSquare);
  KROhkLoopRep* inner = run.Loop({sides[1], sides[2]});
  KROhkLoopRep* outer = new KROhkLoopRep(&run.context);
  outer->Append(sides[0], 0, 0, 0);
  outer->Append(inner, 0, 0, 0);
  outer->Append(sides[3], 0, 0, 0);
  EXPECT_EQ(outer->IsClosed(), 1);
  EXPECT_EQ(outer->GetNbPCReps(), 4);
  std::vector<std::pair<KROhkPCurveRep*, int16_t>> expected;
  for (KROhkPCurveRep* p : sides) expected.emplace_back(p, 1);
  EXPECT_EQ(Walk(outer), expected);
  EXPECT_EQ(KROhkGEdge::AsLoopRep(inner), inner);
  EXPECT_EQ(KROhkGEdge::AsLoopRep(sides[0]), nullptr);
  EXPECT_EQ(KROhkGEdge::AsPCurveRep(inner), nullptr);

  outer->ReplaceComponent(inner);
  EXPECT_EQ(outer->GetNbComponents(), 4);
  EXPECT_EQ(Walk(outer), expected);

  // Walked backwards, a nested loop gives its reps in reverse.
  KROhkLoopRep* reversedInner = run.ReversedLoop({sides[1], sides[2]});
  KROhkLoopRep* host = new KROhkLoopRep(&run.context);
  host->Append(reversedInner, -1, 0, 0);
  host->ReplaceComponent(reversedInner);
  int16_t o = 0;
  EXPECT_EQ(host->GetComponent(0, o), sides[1]);
  EXPECT_EQ(o, 1);
  EXPECT_EQ(host->GetComponent(1, o), sides[2]);
  EXPECT_EQ(o, 1);

  outer->SetClosure(sides[0]);
  EXPECT_EQ(Walk(outer), expected);
  outer->SetClosure(sides[2]);
  const auto turned = Walk(outer);
  ASSERT_EQ(turned.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(turned[i].first, sides[(i + 2) % 4]) << i;
  KROhkGEdge* g = nullptr;
  EXPECT_EQ(outer->GetStartVRep(), sides[2]->GetEndVRep(0, g, o));
  EXPECT_EQ(Site([&] { outer->ReplaceComponent(inner); }), 8815);
  KROhkLoopRep* elsewhere = run.Loop(run.Polygon({{10, 10}, {11, 10}, {11, 11}}));
  EXPECT_EQ(Site([&] { outer->SetClosure(elsewhere); }), 8814);
  KROhkLoopRep* chain = run.Loop({sides[0]});
  EXPECT_EQ(Site([&] { chain->SetClosure(sides[0]); }), 8813);
}

// The appends the ends refuse, each leaving the loop as it was.
TEST(LoopReps, AppendsTheEndsRefuse) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> sides = run.Polygon(kSquare);
  const std::vector<KROhkPCurveRep*> far = run.Polygon({{10, 10}, {11, 10}, {11, 11}});
  struct Case {
    const char* name;
    std::vector<KROhkPCurveRep*> before;
    KROhkPCurveRep* component;
    int16_t orientation, closure;
    int site;
  } cases[] = {
      {"closed loop", sides, far[0], 0, 0, 8802},
      {"touches neither end", {sides[0]}, far[0], 0, 0, 8806},
      {"touches only the start", {sides[1]}, sides[0], 0, 0, 8808},
      {"orientation against the ends", {sides[0]}, sides[1], -1, 0, 8810},
      {"closure the ends do not give", {sides[0]}, sides[1], 0, 1, 8811},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROhkLoopRep* loop = run.Loop(c.before);
    const int16_t closed = loop->IsClosed();
    EXPECT_EQ(Site([&] { loop->Append(c.component, c.orientation, c.closure, 0); }), c.site);
    EXPECT_EQ(loop->GetNbComponents(), static_cast<int32_t>(c.before.size()));
    EXPECT_EQ(loop->IsClosed(), closed);
    EXPECT_EQ(loop->GetSurface(), run.plane);
  }
  // An explicit closure and orientation are taken as given.
  KROhkLoopRep* loop = new KROhkLoopRep(&run.context);
  loop->Append(sides[0], -1, -1, 0);
  int16_t o = 0;
  loop->GetComponent(0, o);
  EXPECT_EQ(o, -1);
  EXPECT_EQ(loop->IsClosed(), 0);
}

// A loop that goes while a face rep holds it makes the face rep forget
// all its loops (and the sides of their reps); a p-curve rep that goes
// does the same to the face reps on its sides.
TEST(LoopReps, GoingLoopsAndRepsLeaveTheFaceRep) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> outerSides = run.Polygon(kSquare);
  const std::vector<KROhkPCurveRep*> innerSides = run.Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    KROhkFaceRep* face = new KROhkFaceRep(&run.context, run.plane, 1);
    KROhkLoopRep* outer = run.Loop(outerSides);
    KROhkLoopRep* inner = run.ReversedLoop(innerSides);
    face->AddLoop(outer);
    face->AddLoop(inner);
    ASSERT_EQ(face->GetNbLoops(), 2);
    delete (which == 0 ? outer : inner);
    EXPECT_EQ(face->GetNbLoops(), 0);
    KROhkLoopRep* left = which == 0 ? inner : outer;
    EXPECT_EQ(left->GetOwningFRep(), nullptr);
    for (const auto* list : {&outerSides, &innerSides})
      for (KROhkPCurveRep* p : *list) EXPECT_EQ(p->GetSideOfFRep(face, 0), 2);
    delete left;
    delete face;
  }
  KROhkFaceRep* face = new KROhkFaceRep(&run.context, run.plane, 1);
  face->AddLoop(run.Loop(outerSides));
  delete outerSides[0]->GetOwningERep();  // its p-curve reps go with it
  EXPECT_EQ(face->GetNbLoops(), 0);
}

}  // namespace
