// The 2D rebuild of one plane surface rep from edge reps laid by hand: the
// simple mode walking one closed chain, the general mode through the
// region engine (an annulus: one face rep of two loops), and the engine's
// questions answered on the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "KROhkAccuPt.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkRebuild2D.h"
#include "KROhkSubset.h"
#include "KROhkTestFaceReps.h"

using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::PlaneReps;

namespace {

template <class F>
int Site(F call) {
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError(call);
  quiet.End();
  if (!e.raised) return -1;
  EXPECT_EQ(e.className, "KROTopOpIntError");
  const size_t at = quiet.out.find("BFTIER ");
  return at == std::string::npos ? 0 : std::atoi(quiet.out.c_str() + at + 7);
}

double UVArea(KROhkFaceRep* face) {
  double twice = 0;
  for (int32_t i = 0; i < face->GetNbLoops(); ++i) {
    std::vector<KROPCurve*> pcurves;
    std::vector<KROCrvParam> starts, ends;
    face->GetLoop(i)->GetPCurves(pcurves, starts, ends);
    for (size_t k = 0; k < pcurves.size(); ++k) {
      const KROSurParam a = pcurves[k]->EvalSurParam(starts[k]), b = pcurves[k]->EvalSurParam(ends[k]);
      twice += a.GetU() * b.GetV() - b.GetU() * a.GetV();
    }
  }
  return 0.5 * twice;
}

KROhkSubset1DOnSRep* LaidEdges(PlaneReps& run) {
  KROhkSubset1DOnSRep* s = new KROhkSubset1DOnSRep(&run.context, run.surfRep);
  s->Initialize(nullptr, nullptr);
  return s;
}

const std::vector<std::pair<double, double>> kOuter = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const std::vector<std::pair<double, double>> kInner = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};

// A square whose guesses put the face inside gives one counter-clockwise
// loop of four, the trust level kept; with the face outside, the walk is
// clockwise, the loop reversed and the trust level 1.
TEST(Rebuild2D, SimpleSquare) {
  for (int16_t guess : {int16_t{1}, int16_t{-1}}) {
    SCOPED_TRACE(guess);
    PlaneReps run;
    run.LaidPolygon(kOuter, guess);
    KROhkRebuild2D rebuild(&run.context, LaidEdges(run));
    ASSERT_EQ(rebuild.Run(KROhkRebuild2D::Simple), 1);
    ASSERT_EQ(rebuild.GetNbFaceReps(), 1);
    KROhkFaceRep* face = rebuild.GetFaceRep(0);
    ASSERT_EQ(face->GetNbLoops(), 1);
    EXPECT_EQ(face->GetLoop(0)->GetNbPCReps(), 4);
    EXPECT_EQ(face->GetLoop(0)->GetCCW(), 1);
    EXPECT_NEAR(UVArea(face), 16.0, 1e-12);
    EXPECT_EQ(face->GetTrustLevel(), guess == 1 ? 3 : 1);
    EXPECT_EQ(face->GetInitMatterRelativeOri(), guess == 1 ? 1 : -1);
    EXPECT_EQ(face->IsIsoTopological(), 0);
    EXPECT_EQ(Site([&] { rebuild.GetFaceRep(1); }), 10302);
    EXPECT_EQ(Site([&] { rebuild.Run(2); }), 10301);
  }
}

// The annulus: the simple mode walks one square and answers 0; the general
// mode gives one face rep of two loops (the outer one first), of UV area
// 16 - 4 = 12, whose guesses agree with it; the engine's other region, the
// hole's inside, is a face rep of one loop whose guesses are all opposite
// (its matter side turned, for the trust pass to set aside). No connector,
// skin cell nor mark is left behind.
TEST(Rebuild2D, AnnulusSimpleThenGeneral) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> outer = run.LaidPolygon(kOuter, 1);
  const std::vector<KROhkPCurveRep*> inner = run.LaidPolygon(kInner, -1);
  KROhkRebuild2D rebuild(&run.context, LaidEdges(run));
  EXPECT_EQ(rebuild.Run(KROhkRebuild2D::Simple), 0);
  EXPECT_EQ(rebuild.GetNbFaceReps(), 0);
  ASSERT_EQ(rebuild.Run(KROhkRebuild2D::General), 1);
  ASSERT_EQ(rebuild.GetNbFaceReps(), 2);
  KROhkFaceRep* ring = rebuild.GetFaceRep(0)->GetNbLoops() == 2 ? rebuild.GetFaceRep(0) : rebuild.GetFaceRep(1);
  KROhkFaceRep* hole = ring == rebuild.GetFaceRep(0) ? rebuild.GetFaceRep(1) : rebuild.GetFaceRep(0);
  ASSERT_EQ(ring->GetNbLoops(), 2);
  EXPECT_EQ(ring->GetLoop(0)->GetNbPCReps(), 4);
  EXPECT_EQ(ring->GetLoop(1)->GetNbPCReps(), 4);
  int16_t o = 0;
  for (KROhkPCurveRep* p : outer) EXPECT_EQ(ring->GetLoop(0)->Find(p, o) >= 0, true);
  EXPECT_NEAR(UVArea(ring), 12.0, 1e-12);
  EXPECT_EQ(ring->GetInitMatterRelativeOri(), 1);
  EXPECT_EQ(ring->PointIsInside(KROSurParam(0.5, 0.5, run.plane)), 1);
  EXPECT_EQ(ring->PointIsInside(KROSurParam(2, 2, run.plane)), -1);
  ASSERT_EQ(hole->GetNbLoops(), 1);
  EXPECT_NEAR(std::fabs(UVArea(hole)), 4.0, 1e-12);
  EXPECT_EQ(hole->GetInitMatterRelativeOri(), -1);
  for (KROhkPCurveRep* p : inner) {
    EXPECT_EQ(p->GetSideOfFRep(ring, 0), -1);
    EXPECT_EQ(p->GetSideOfFRep(hole, 0), 1);
    EXPECT_EQ(p->GetSkinCell(), nullptr);
  }
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::GAcPt)), 0);
  rebuild.Reset();
  EXPECT_EQ(run.context.GetChain(KROhkContext::AcPt)->IsMarkReserved(1), 0);
}

// A hole touching the outer loop at one corner: the loops meeting there
// are sewn into one, the hole inserted into the outer loop at the shared
// point (as one component by default, as its p-curve reps with the
// option's value 2); the face keeps its area 16 - 1.5.
TEST(Rebuild2D, HoleTouchingTheOuterLoopIsSewnIn) {
  for (const char* option : {"1", "2"}) {
    SCOPED_TRACE(option);
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv("KROPLXDebugThickAvoidSharedVerticesBetweenLoops", option, 1);
    PlaneReps run;
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickAvoidSharedVerticesBetweenLoops");
    const std::vector<KROhkPCurveRep*> outer = run.LaidPolygon(kOuter, 1);
    KROhkGEdge* g = nullptr;
    int16_t o = 0;
    KROhkVertexRep* corner = outer[0]->GetEndVRep(0, g, o);
    KROhkVertexRep* b = run.Point(2, 1);
    KROhkVertexRep* c = run.Point(1, 2);
    run.Laid(corner, b, -1);
    run.Laid(b, c, -1);
    run.Laid(c, corner, -1);
    KROhkRebuild2D rebuild(&run.context, LaidEdges(run));
    ASSERT_EQ(rebuild.Run(KROhkRebuild2D::General), 1);
    KROhkFaceRep* face = nullptr;
    for (int32_t i = 0; i < rebuild.GetNbFaceReps(); ++i)
      if (rebuild.GetFaceRep(i)->GetInitMatterRelativeOri() == 1) face = rebuild.GetFaceRep(i);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->GetNbLoops(), 1);
    KROhkLoopRep* loop = face->GetLoop(0);
    EXPECT_EQ(loop->GetNbPCReps(), 7);
    EXPECT_EQ(loop->GetNbComponents(), option[0] == '1' ? 5 : 7);
    EXPECT_NEAR(UVArea(face), 14.5, 1e-12);
    EXPECT_EQ(face->PointIsInside(KROSurParam(1, 1, run.plane)), -1);
    EXPECT_EQ(face->PointIsInside(KROSurParam(3, 3, run.plane)), 1);
  }
}

// An edge rep lying along a side of the square for its whole range: the
// engine's containment question has no answer; the pair of edge reps is
// left on the surface rep, KROTopOpIntError 41 is raised, and the run
// leaves no connector, skin cell nor mark.
TEST(Rebuild2D, EdgeRepAlongACycleIsRefusedWithItsPair) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> square = run.LaidPolygon(kOuter, 1);
  const std::vector<KROhkPCurveRep*> inner = run.LaidPolygon(kInner, -1);
  KROhkGEdge* g = nullptr;
  int16_t o = 0;
  // A second copy of the hole's first side, between the same points.
  KROhkPCurveRep* twin = run.Laid(inner[0]->GetEndVRep(0, g, o), inner[0]->GetEndVRep(1, g, o), -1);
  KROhkRebuild2D rebuild(&run.context, LaidEdges(run));
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError([&] { rebuild.Run(KROhkRebuild2D::General); });
  quiet.End();
  ASSERT_TRUE(e.raised);
  EXPECT_EQ(e.number, 41);
  EXPECT_EQ(e.key, "TopOpIntShell");
  const KROhkEdgeRep* pair[2] = {run.surfRep->GetContainmentFailure(0), run.surfRep->GetContainmentFailure(1)};
  const KROhkEdgeRep* expected[2] = {twin->GetOwningERep(), inner[0]->GetOwningERep()};
  EXPECT_TRUE((pair[0] == expected[0] && pair[1] == expected[1]) || (pair[0] == expected[1] && pair[1] == expected[0]));
  EXPECT_EQ(rebuild.GetNbFaceReps(), 0);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::GAcPt)), 0);
  EXPECT_EQ(run.context.GetChain(KROhkContext::AcPt)->IsMarkReserved(1), 0);
  EXPECT_EQ(twin->GetSkinCell(), nullptr);
  (void)square;
}

// The instantiation of a surface rep: a closed chain by the simple run, an
// annulus by the general run (its two face reps trusted 3 and 1, as their
// guesses agree or not, and simplifiable partners across the hole), a
// containment failure tolerated (no face rep,
// answer 0); edge reps outside the allowed subset are ignored. One rebuild
// serves the successive surface reps.
TEST(Rebuild2D, SurfaceRepInstantiation) {
  struct Case {
    const char* name;
    bool hole, twin, allowHole;
    int16_t answer;
    int nbFaceReps;
  } cases[] = {{"square", false, false, true, 1, 1},
               {"annulus", true, false, true, 1, 2},
               {"hole not allowed", true, false, false, 1, 1},
               {"edge rep along the hole", true, true, true, 0, 0}};
  KROhkRebuild2D* rebuild = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneReps run;
    const std::vector<KROhkPCurveRep*> outer = run.LaidPolygon(kOuter, 1);
    std::vector<KROhkPCurveRep*> inner;
    if (c.hole) inner = run.LaidPolygon(kInner, -1);
    KROhkGEdge* g = nullptr;
    int16_t o = 0;
    if (c.twin) run.Laid(inner[0]->GetEndVRep(0, g, o), inner[0]->GetEndVRep(1, g, o), -1);
    KROhkSubset1D* allowed = new KROhkSubset1D(&run.context, run.context.GetChain(KROhkContext::ERep));
    allowed->Initialize(nullptr, nullptr);
    if (!c.allowHole)
      for (KROhkPCurveRep* p : inner) allowed->RemoveCellRep(p->GetOwningERep());
    // Each case has its own run: the rebuild of the former one goes.
    delete rebuild;
    rebuild = nullptr;
    kro_fixtures::CapturedStreams quiet;
    const int16_t answer = run.surfRep->Instanciation(rebuild, allowed);
    quiet.End();
    EXPECT_EQ(answer, c.answer);
    ASSERT_NE(rebuild, nullptr);
    ASSERT_EQ(run.surfRep->GetNbFaceReps(), c.nbFaceReps);
    run.surfRep->ComputeTrustLevels();
    for (int i = 0; i < run.surfRep->GetNbFaceReps(); ++i) {
      KROhkFaceRep* f = run.surfRep->GetFaceRep(i);
      EXPECT_EQ(f->GetTrustLevel(), f->GetInitMatterRelativeOri() == 1 ? 3 : 1) << i;
      // The hole's edge reps (of no input edge) let the two be joined.
      EXPECT_EQ(f->GetNbSimplifiableFaces(), c.nbFaceReps == 2 ? 1 : 0);
    }
  }
  delete rebuild;
}

// Connectors and skin cells on their own: a skin cell listed twice with
// one side keeps one entry, with the other side is refused; the vertex rep
// of a connector skips points without one and refuses two different ones;
// of coincident p-curve reps of one edge rep, the one whose face side
// against the edge rep matches best is chosen.
TEST(Rebuild2D, ConnectorsAndSkinCells) {
  PlaneReps run;
  KROhkDisconnect2D engine(&run.context, nullptr);
  KROhkVertexRep* a = run.Point(0, 0);
  KROhkVertexRep* b = run.Point(1, 0);
  KROhkPCurveRep* left = run.Laid(a, b, 1);
  KROhkEdgeRep* e = left->GetOwningERep();
  KROhkPCurveRep* both =
      new KROhkPCurveRep(&run.context, nullptr, left->GetPCurve(), 0, 2, nullptr, nullptr, 0, nullptr, 0, 0, 0);
  KROhkPCurveRep* right =
      new KROhkPCurveRep(&run.context, nullptr, left->GetPCurve(), -1, 2, nullptr, nullptr, 0, nullptr, 0, 0, 0);
  e->AttachPCRep(both, 1);
  e->AttachPCRep(right, 1);
  KROhkSkinCell2D cell(&engine);
  for (KROhkPCurveRep* p : {right, both, left}) cell.AppendPCRep(p);
  EXPECT_EQ(left->GetSkinCell(), &cell);
  EXPECT_EQ(cell.FindBestPCRep(e, 1), left);
  EXPECT_EQ(cell.FindBestPCRep(e, -1), right);
  EXPECT_EQ(cell.FindBestPCRep(e, 0), both);
  EXPECT_EQ(cell.FindBestPCRep(nullptr, 1), nullptr);
  EXPECT_EQ(Site([&] { cell.GetPCRep(3); }), 10201);

  KROhkConnector2D* c = new KROhkConnector2D(&run.context, nullptr);
  c->AddBoundedSkinCell(&cell, 1);
  c->AddBoundedSkinCell(&cell, 1);
  EXPECT_EQ(c->GetNbBoundedSkinCells(), 1);
  EXPECT_EQ(Site([&] { c->AddBoundedSkinCell(&cell, -1); }), 10106);
  EXPECT_EQ(Site([&] { c->GetBoundedSkinCell(1); }), 10105);
  KROhkAccuPt* bare = new KROhkAccuPt(&run.context, run.surfRep, 0);
  c->AppendAccuPt(bare);
  EXPECT_EQ(c->GetVertexRep(), nullptr);
  c->AppendAccuPt(run.points.at(a));
  EXPECT_EQ(c->GetVertexRep(), a);
  c->AppendAccuPt(run.points.at(b));
  EXPECT_EQ(Site([&] { c->GetVertexRep(); }), 10107);
  EXPECT_EQ(Site([&] { c->GetAccuPt(3); }), 10101);
  for (KROhkPCurveRep* p : {right, both, left}) p->SetSkinCell(nullptr);
  delete c;
  delete bare;
}

}  // namespace
