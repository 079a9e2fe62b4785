// Confused face reps: two square face reps on two coincident plane surface
// reps, bounded by the same four edge reps (each edge rep holding one
// p-curve rep per surface). On the same side of their edges they are
// confused and at most one stays; on opposite sides they are
// complementary and both stay.
#include <gtest/gtest.h>

#include <vector>

#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkSurfRep.h"
#include "KROhkTestFaceReps.h"

using kro_fixtures::PlaneReps;

namespace {

struct TwoSquares {
  PlaneReps run;
  KROSurface* other;
  KROhkSurfRep* otherRep;
  std::vector<KROhkPCurveRep*> first, second;
  KROhkFaceRep* a;
  KROhkFaceRep* b;
  // The second face rep walks its p-curve reps forwards (the same side of
  // the edge reps as the first) or backwards; the second plane has the
  // first's normal or the opposite one.
  TwoSquares(bool secondForwards, bool sameNormal) {
    other = run.context.GetFactory()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, sameNormal ? 1 : -1));
    KROOffSurAtt* att = new KROOffSurAtt(&run.context, other);
    otherRep = new KROhkSurfRep(&run.context, att, other);
    att->AppendSurfRep(otherRep, 0.0);
    otherRep->SetStatus(KROhkSurfRep::Final);
    first = run.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1);
    for (KROhkPCurveRep* p : first) {
      // The same segment on the other plane (its parameters may run
      // otherwise: the ends are taken from the 3D points).
      KROSurParam ends[2];
      for (int k = 0; k < 2; ++k) {
        const KROMathPoint xyz = run.plane->EvalPoint(p->GetPCurve()->EvalSurParam(p->GetEndCrvParm(k)));
        other->GetParamOfPoint(xyz, ends[k]);
        ends[k].SetReference(other);
      }
      KROPCurve* pc = run.context.GetFactory()->CreatePLine(ends[0], ends[1], other);
      KROhkPCurveRep* q = new KROhkPCurveRep(&run.context, nullptr, pc, 1, 2, nullptr, nullptr, 0, nullptr, 0, 0, 0);
      p->GetOwningERep()->AttachPCRep(q, 1);
      second.push_back(q);
    }
    a = new KROhkFaceRep(&run.context, run.plane, 1);
    a->AddLoop(run.Loop(first));
    run.surfRep->AddFaceRep(a);
    b = new KROhkFaceRep(&run.context, other, 1);
    b->AddLoop(secondForwards ? run.Loop(second) : run.ReversedLoop(second));
    otherRep->AddFaceRep(b);
  }
  bool Alive(KROhkFaceRep* f) {
    KROhkChainMaster* chain = run.context.GetChain(KROhkContext::FRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      if (e == f) return true;
    return false;
  }
};

// Opposite sides of their edge reps, one normal: complementary, both stay.
// The same side: confused, one pair; the sided rule keeps the older, a
// single initial face keeps its holder, and trusted members putting the
// matter on both sides lose the whole group.
TEST(ConfusedFaceReps, ComplementaryOrConfused) {
  {
    TwoSquares s(false, true);
    EXPECT_EQ(KROhkFaceRep::EliminateConfusedFaces(&s.run.context), 0);
    EXPECT_TRUE(s.Alive(s.a) && s.Alive(s.b));
  }
  struct Case {
    const char* name;
    bool secondSingleAncestor;
    int16_t secondVSide;
    bool aStays, bStays;
  } cases[] = {{"sided, the older", false, 1, true, false},
               {"single initial face", true, 1, false, true},
               {"matter on both sides", false, -1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoSquares s(true, true);
    if (c.secondSingleAncestor) s.b->AddInitialFace(s.run.FaceAt(2, 0));
    s.a->SetTrustLevel(c.secondSingleAncestor ? 4 : 3);
    s.b->SetVSideVsFRep(c.secondVSide);
    EXPECT_EQ(KROhkFaceRep::EliminateConfusedFaces(&s.run.context), 1);
    EXPECT_EQ(s.Alive(s.a), c.aStays);
    EXPECT_EQ(s.Alive(s.b), c.bStays);
    EXPECT_EQ(s.run.surfRep->GetNbFaceReps(), c.aStays ? 1 : 0);
    EXPECT_EQ(s.otherRep->GetNbFaceReps(), c.bStays ? 1 : 0);
    EXPECT_EQ(s.run.context.GetChain(KROhkContext::FRep)->IsMarkReserved(1), 0);
  }
}

// A face rep of two loops is never compared with one of one loop.
TEST(ConfusedFaceReps, DifferentLoopsAreNotCompared) {
  TwoSquares s(true, true);
  s.b->AddLoop(s.run.ReversedLoop(s.run.Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}})));
  EXPECT_EQ(KROhkFaceRep::EliminateConfusedFaces(&s.run.context), 0);
  EXPECT_TRUE(s.Alive(s.a) && s.Alive(s.b));
}

}  // namespace
