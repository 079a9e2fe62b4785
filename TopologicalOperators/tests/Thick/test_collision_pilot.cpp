// The collision pilot (whether the collision pass runs, which surfaces and
// edge-curve reps take part) by its switch and by the anomalies that
// trigger collisions, its place in the edge stage, and the rejection tests
// of candidate pairs on the generated box; an edge-rep break cutting a
// rep of the box into its segments.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROMathBox.h"
#include "KROhkAccuPt.h"
#include "KROhkAnomaly.h"
#include "KROhkBiPoint.h"
#include "KROhkRepBreak.h"
#include "KROhkUtilRun.h"
#include "KROhkCollVert.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomotp.h"
#include "KROhkInitEdgCrv.h"
#include "KROOffSurAtt.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

const int kSpecialCaseRow = 107;
// The edge stage's row of the debug pilot.
const int kEdgeOffRow = 24;

// An anomaly of the run whose triggers are set as asked.
class TriggerAnomaly : public KROhkAnomaly {
 public:
  TriggerAnomaly(KROhkContext* context, int16_t flag) : KROhkAnomaly(context) { SetTriggers(flag); }
  void TreatTriSurPt(KROhkPoint*) override {}
};

// The box (+2) through the homotopy and the edge generation.
struct GeneratedBox : kro_fixtures::OffsetFacesRun {
  GeneratedBox() : OffsetFacesRun(kro_fixtures::Box, 2.0) {
    KROhkHomotp homotopy(&driver, body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
    made = KROhkHomEdgGen2Sur::GenerateAllCouples(&context);
  }
  template <class T>
  std::vector<T*> All(KROhkContext::Chain which, T* (*cast)(KROhkAlgoElt*)) {
    std::vector<T*> all;
    KROhkChainMaster* chain = context.GetChain(which);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      if (T* t = cast(e)) all.push_back(t);
    return all;
  }
  int32_t made = 0;
};

}  // namespace

// The switch answers everything; without it, nothing is required until an
// anomaly triggers collisions (special case 26); then only its neighbour
// surface reps' images take part, and an edge-curve rep takes part when
// its first edge rep with p-curve reps lies on them only.
TEST(CollisionPilot, SwitchOrTriggerAnomalies) {
  GeneratedBox run;
  ASSERT_EQ(run.made, 12);
  const std::vector<KROhkSurfRep*> sreps = run.All(KROhkContext::SRep, KROhkSurfRep::Cast);
  const std::vector<KROhkEdgeRep*> ereps = run.All(KROhkContext::ERep, KROhkEdgeRep::Cast);
  ASSERT_GE(sreps.size(), 6u);
  const KROhkPilotCollisions on(1), off(0);
  EXPECT_EQ(on.CollisionsRequired(&run.context), 1);
  EXPECT_EQ(on.CheckSurfaceForCollisions(&run.context, sreps[0]->GetImage()), 1);
  EXPECT_EQ(on.CheckEdgCrvRepForCollisions(ereps[0]->GetECrvRep()), 1);
  EXPECT_EQ(off.CollisionsRequired(&run.context), 0);
  EXPECT_EQ(off.CheckSurfaceForCollisions(&run.context, sreps[0]->GetImage()), 0);
  EXPECT_EQ(off.CheckEdgCrvRepForCollisions(ereps[0]->GetECrvRep()), 0);

  // An anomaly without triggers changes nothing.
  new TriggerAnomaly(&run.context, 0);
  EXPECT_EQ(off.CollisionsRequired(&run.context), 0);
  // One that triggers, beside the two surface reps of the first edge rep.
  TriggerAnomaly* trigger = new TriggerAnomaly(&run.context, 1);
  KROhkEdgeRep* e = ereps[0];
  KROhkSurfRep* sides[2] = {e->GetFirstPCRep()->GetSurfRep(), e->GetFirstPCRep()->GetNextInERep()->GetSurfRep()};
  trigger->AddNeighbourSRep(sides[0]);
  KROhkDbgPilot::Get()->SetDbg(kSpecialCaseRow, 1);
  CapturedStreams quiet;
  EXPECT_EQ(off.CollisionsRequired(&run.context), 1);
  quiet.End();
  KROhkDbgPilot::Get()->SetDbg(kSpecialCaseRow, 0);
  EXPECT_NE(quiet.out.find("HandleSpecialCase - number  26"), std::string::npos) << quiet.out;
  EXPECT_EQ(off.CheckSurfaceForCollisions(&run.context, sides[0]->GetImage()), 1);
  EXPECT_EQ(off.CheckSurfaceForCollisions(&run.context, sides[1]->GetImage()), 0);
  // Only one of the edge rep's surfaces takes part: refused; with both, taken.
  EXPECT_EQ(off.CheckEdgCrvRepForCollisions(e->GetECrvRep()), 0);
  trigger->AddNeighbourSRep(sides[1]);
  EXPECT_EQ(off.CheckEdgCrvRepForCollisions(e->GetECrvRep()), 1);
}

// Rejections on the generated box: a vertex rep on the surface rep, an
// edge rep laid on it, a rep whose box misses the other's; the no-box flag
// keeps the pairs the boxes alone would reject.
TEST(CollisionRejection, ByTopologyThenByBoxes) {
  GeneratedBox run;
  ASSERT_EQ(run.made, 12);
  const std::vector<KROhkSurfRep*> sreps = run.All(KROhkContext::SRep, KROhkSurfRep::Cast);
  const std::vector<KROhkEdgeRep*> ereps = run.All(KROhkContext::ERep, KROhkEdgeRep::Cast);
  // The offset face z = -2 and its opposite z = 32.
  KROhkSurfRep* bottom = nullptr;
  KROhkSurfRep* top = nullptr;
  for (KROhkSurfRep* s : sreps) {
    if (!s->GetImage() || !s->GetNbAccuPts()) continue;
    const KROMathPoint p = s->GetAccuPt(0)->GetPoint();
    bool flat = true;
    for (int i = 1; i < s->GetNbAccuPts(); ++i) flat = flat && std::fabs(s->GetAccuPt(i)->GetPoint().GetZ() - p.GetZ()) < 1e-9;
    if (flat && std::fabs(p.GetZ() + 2) < 1e-9) bottom = s;
    if (flat && std::fabs(p.GetZ() - 32) < 1e-9) top = s;
  }
  ASSERT_TRUE(bottom && top);
  KROhkVertexRep* low = bottom->GetAccuPt(0)->GetVRep();
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(KROhkUtilCollisions::RejectVRepBySRep(bottom, low, 0), 1);
  EXPECT_EQ(KROhkUtilCollisions::RejectVRepBySRep(top, low, 0), 1);
  EXPECT_EQ(KROhkUtilCollisions::RejectVRepBySRep(top, low, 1), 0);
  int onBottom = 0;
  for (KROhkEdgeRep* e : ereps) {
    const KROMathBox& box = e->GetBoundingBox();
    const bool lies = bottom->FindERep(e) == 1;
    onBottom += lies;
    if (lies) {
      EXPECT_EQ(KROhkUtilCollisions::RejectERepBySRep(bottom, e, 0), 1);
      // A bottom edge lies far below the top face's box.
      EXPECT_EQ(KROhkUtilCollisions::RejectERepBySRep(top, e, 0), 1);
      EXPECT_EQ(KROhkUtilCollisions::RejectERepBySRep(top, e, 1), 0);
      EXPECT_EQ(KROhkUtilCollisions::RejectEdgeCurveBySRep(top, e->GetEdgeCurve(), 1), 0);
    } else if (box.GetSize(2) > 1.0) {
      // A vertical edge meets both caps' boxes.
      EXPECT_EQ(KROhkUtilCollisions::RejectERepBySRep(top, e, 0), 0);
    }
  }
  EXPECT_EQ(onBottom, 4);
}

// The candidates of the collision vertices on the generated box (+2): in
// edge mode each offset plane meets exactly the 4 edge curves across it
// (the 4 lying on it are rejected by topology, the 4 parallel ones beyond
// it by boxes), so 24 pairs, each once, on the plane's surface rep and its
// box; in vertex mode every corner lies on 3 planes and far from the 3
// others: none. Without the search switch (and no anomaly) no surface
// takes part. The iterator's mark slots are free again once it goes.
std::vector<std::pair<KROSurface*, KROhkEdgCrvRep*>> Candidates(KROhkContext& context, int& vertexCandidates) {
  std::vector<std::pair<KROSurface*, KROhkEdgCrvRep*>> pairs;
  {
    KROhkCollVertIter it(&context, KROhkCollVertIter::EdgeMode);
    while (it.Next()) {
      KROhkCollVertGenData& d = it.GetData();
      EXPECT_EQ(d.GetVRep(), nullptr);
      EXPECT_NE(d.GetSRep(), nullptr);
      EXPECT_EQ(d.AreThereUntouchedFaces(), 0);
      KROSurLimits box;
      d.GetSurLimits(box);
      EXPECT_FALSE(box.IsEmpty());
      pairs.emplace_back(d.GetSurface(), d.GetECrvRep());
    }
    EXPECT_EQ(it.Next(), 0);
  }
  vertexCandidates = 0;
  {
    KROhkCollVertIter it(&context, KROhkCollVertIter::VertexMode);
    while (it.Next()) ++vertexCandidates;
  }
  for (KROhkContext::Chain chain : {KROhkContext::ECvRp, KROhkContext::VRep})
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(context.GetChain(chain)->IsMarkReserved(i), 0);
  return pairs;
}

TEST(CollisionCandidates, EdgeCurvesAcrossEachOffsetPlane) {
  setenv("KROPLXDebugThickPilot", "GetEnv", 1);
  setenv("KROPLXDebugThickSearchCollisions", "1", 1);
  GeneratedBox run;
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickSearchCollisions");
  ASSERT_EQ(run.made, 12);
  int vertexCandidates = -1;
  const auto pairs = Candidates(run.context, vertexCandidates);
  EXPECT_EQ(vertexCandidates, 0);
  ASSERT_EQ(pairs.size(), 24u);
  for (const auto& [surface, curveRep] : pairs) {
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), std::make_pair(surface, curveRep)), 1);
    // The plane's fixed coordinate, from its accumulation points.
    KROhkSurfRep* rep = KROhkSurfRep::Find(&run.context, surface);
    ASSERT_TRUE(rep && rep->GetNbAccuPts() > 0);
    int fixed = -1;
    for (int k = 0; k < 3 && fixed < 0; ++k) {
      bool same = true;
      const double c = rep->GetAccuPt(0)->GetPoint().GetCoord(k);
      for (int i = 1; i < rep->GetNbAccuPts(); ++i)
        same = same && std::fabs(rep->GetAccuPt(i)->GetPoint().GetCoord(k) - c) < 1e-9;
      if (same) fixed = k;
    }
    ASSERT_GE(fixed, 0);
    const KROMathBox& box = KROhkEdgeRep::Cast(curveRep->GetRootERep())->GetBoundingBox();
    for (int k = 0; k < 3; ++k)
      if (k == fixed)
        EXPECT_GT(box.GetSize(k), 1.0);
      else
        EXPECT_LT(box.GetSize(k), 1e-6);
  }
  GeneratedBox quiet;
  EXPECT_TRUE(Candidates(quiet.context, vertexCandidates).empty());
  // With a single free slot on the edge-curve reps the edge mode is
  // refused, and the slot it took is free again.
  KROhkChainMaster* curves = quiet.context.GetChain(KROhkContext::ECvRp);
  std::vector<int> held;
  while (KROhkAlgoElt::FindFreeMark(curves) > 0 && held.size() + 1 < static_cast<size_t>(curves->GetNbMarkSlots())) {
    held.push_back(KROhkAlgoElt::FindFreeMark(curves));
    KROhkAlgoElt::ReserveMark(curves, held.back());
  }
  const int spare = KROhkAlgoElt::FindFreeMark(curves);
  ASSERT_GT(spare, 0);
  CapturedStreams silent;
  const auto refused = CatchError([&] { KROhkCollVertIter it(&quiet.context, KROhkCollVertIter::EdgeMode); });
  silent.End();
  EXPECT_EQ(refused.number, 13);
  EXPECT_EQ(curves->IsMarkReserved(spare), 0);
  for (int mark : held) KROhkAlgoElt::ReleaseMark(curves, mark, "test");
}

// The crossings of the box's edge rep along x (y = z = -2, x from -2 to
// 12) with a knife: the plane x = 5 with a surface rep of offset 0 whose
// box misses the point gives none; over a wide box, one break point at
// (5, -2, -2) on the knife, related to no end, without vertex rep, kept
// with its crossing operator. The pass's steps then make its sharp
// tri-point in a vertex rep and cut the rep there into two of 7. The
// offset plane x = 12, through the end whose vertex rep lies on it,
// gives none.
TEST(CollisionCandidates, CrossingsOfAnEdgeRepWithAKnife) {
  GeneratedBox run;
  ASSERT_EQ(run.made, 12);
  KROhkEdgeRep* owner = nullptr;
  for (KROhkEdgeRep* e : run.All(KROhkContext::ERep, KROhkEdgeRep::Cast)) {
    const KROMathPoint a = e->GetEndVRep(0)->GetBarycenter(), b = e->GetEndVRep(1)->GetBarycenter();
    if (std::fabs(a.GetY() + 2) < 1e-9 && std::fabs(b.GetY() + 2) < 1e-9 && std::fabs(a.GetZ() + 2) < 1e-9 &&
        std::fabs(b.GetZ() + 2) < 1e-9)
      owner = e;
  }
  ASSERT_NE(owner, nullptr);
  // The end at x = 12 lies on the offset plane x = 12.
  KROSurface* endPlane = nullptr;
  for (KROhkSurfRep* s : run.All(KROhkContext::SRep, KROhkSurfRep::Cast)) {
    bool atTwelve = s->GetImage() && s->GetNbAccuPts() > 0;
    for (int i = 0; atTwelve && i < s->GetNbAccuPts(); ++i)
      atTwelve = std::fabs(s->GetAccuPt(i)->GetPoint().GetX() - 12) < 1e-9;
    if (atTwelve) endPlane = s->GetImage();
  }
  ASSERT_NE(endPlane, nullptr);
  struct Knife {
    double x;
    double half;  // of the surface rep's box
    int crossings;
  };
  for (const Knife& k : {Knife{5, 1, 0}, Knife{5, 50, 1}}) {
    SCOPED_TRACE(k.half);
    KROSurface* plane = run.context.GetFactory()->CreatePlane(KROMathPoint(k.x, 0, 0), KROMathVector(1, 0, 0));
    KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
    KROhkSurfRep* rep = new KROhkSurfRep(&run.context, att, plane);
    att->AppendSurfRep(rep, 0.0);
    rep->SetStatus(KROhkSurfRep::Final);
    rep->ExtendUVBox(KROSurLimits(-k.half, k.half, -k.half, k.half, plane));
    KROhkCollVertGenData data(&run.context);
    data.SetOffSurObj(att, rep);
    data.SetECrvRep(owner->GetECrvRep());
    KROhkCollVertGen generator(&run.context, &data);
    EXPECT_EQ(generator.GenerateCollisionVReps(), k.crossings);
    if (!k.crossings) {
      EXPECT_EQ(owner->GetBreak(), nullptr);
      continue;
    }
    ASSERT_NE(owner->GetBreak(), nullptr);
    ASSERT_EQ(owner->GetBreak()->GetNbBkPoecs(), 1);
    const KROhkEdgeRepBreak::BreakPoint& b = owner->GetBreak()->GetBkPoec(0);
    KROCrvParam t;
    ASSERT_TRUE(b.poec->GetParamOnCurve(owner->GetEdgeCurve(), t));
    EXPECT_LT(owner->GetEdgeCurve()->EvalPoint(t).DistanceTo(KROMathPoint(5, -2, -2)), 1e-9);
    EXPECT_EQ(b.surf, plane);
    EXPECT_EQ(b.srep, rep);
    EXPECT_EQ(b.init, nullptr);
    EXPECT_EQ(b.vrep, nullptr);
    EXPECT_NE(b.crossing, nullptr);
    EXPECT_EQ(b.pointNumber, 1);
    // The pass's steps: a sharp tri-point on the two side planes and the
    // knife at the crossing, in a vertex rep of its own, and the owner cut
    // there into two reps of 7.
    KROhkEdgeRepBreak* cut = owner->GetBreak();
    KROhkCollVertGen::SortAllBreakPoecs(&run.context);
    KROhkCollVertGen::CreateMissingTptAndVReps(&run.context);
    ASSERT_EQ(cut->GetNbBkPoecs(), 1);
    const KROhkEdgeRepBreak::BreakPoint& made = cut->GetBkPoec(0);
    ASSERT_EQ(made.tpts.size(), 1u);
    EXPECT_EQ(made.tpts[0]->GetNbSurfaces(), 3);
    EXPECT_EQ(made.tpts[0]->GetStatus(), KROhkPoint::Final);
    ASSERT_NE(made.vrep, nullptr);
    EXPECT_EQ(made.tpts[0]->GetVertexRep(), made.vrep);
    EXPECT_LT(made.vrep->GetBarycenter(true).DistanceTo(KROMathPoint(5, -2, -2)), 1e-9);
    EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 2);
    EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
    ASSERT_EQ(cut->GetSegments().size(), 2u);
    for (KROhkEdgeRep* seg : cut->GetSegments()) {
      EXPECT_EQ(seg->GetStatus(), KROhkBasicEdgeRep::Final);
      EXPECT_NEAR(seg->GetEndVRep(0)->GetBarycenter().DistanceTo(seg->GetEndVRep(1)->GetBarycenter()), 7.0, 1e-9);
      EXPECT_EQ(seg->GetNbPCReps(), 2);
    }
  }
  // Through the end already on the knife: nothing.
  KROhkSurfRep* endRep = KROhkSurfRep::Find(&run.context, endPlane);
  ASSERT_NE(endRep, nullptr);
  KROhkCollVertGenData data(&run.context);
  data.SetOffSurObj(endRep->GetOffSurAtt(), endRep);
  data.SetECrvRep(owner->GetECrvRep());
  KROhkCollVertGen generator(&run.context, &data);
  EXPECT_EQ(generator.GenerateCollisionVReps(), 0);
  ASSERT_NE(owner->GetBreak(), nullptr);
  EXPECT_EQ(owner->GetBreak()->GetNbBkPoecs(), 1);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::ERBk)), 1);
}

// With the option SearchCollisions the edge stage goes on to a collision
// pass after the generation: on the offset box every candidate edge meets
// its plane at an end already on it, so the pass records no crossing, cuts
// nothing, and the run goes through (its face reps generated at once in
// total mode, special case 22) to the offset box.
TEST(CollisionPilot, SearchCollisionsRunsACollisionPass) {
  setenv("KROPLXDebugThickPilot", "GetEnv", 1);
  setenv("KROPLXDebugThickSearchCollisions", "1", 1);
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickSearchCollisions");
  ASSERT_EQ(run.context.GetPilot().GetSearchCollisions(), 1);
  KROManThick driver(&run.context, run.body->GetDomain(1));
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
  kro_fixtures::SetOffsetsByBox(run.context, run.body, [](const KROMathBox&) { return 2.0; });
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, run.body);
  KROhkUtilOffset::CreateInitEdgCrvObjects(&run.context, run.body->GetDomain(1));
  KROhkDbgPilot::Get()->SetDbg(kEdgeOffRow, 1);
  CapturedStreams quiet;
  const auto error = CatchError([&] { driver.Run(); });
  quiet.End();
  KROhkDbgPilot::Get()->SetDbg(kEdgeOffRow, 0);
  EXPECT_EQ(error.number, -1) << error.key;
  EXPECT_EQ(quiet.out.find("BFTIER 12123"), std::string::npos) << quiet.out;
  EXPECT_EQ(quiet.out.find("BFTIER 308"), std::string::npos) << quiet.out;
  ASSERT_NE(driver.GetResult(), nullptr);
  EXPECT_NO_THROW(driver.GetResult()->Check());
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(driver.GetResult()));
  EXPECT_NEAR(mass->GetVolume(), 14 * 24 * 34, 1e-6 * 14 * 24 * 34);
  EXPECT_NE(quiet.out.find("apres FindEdgeSurfaceCollisions() -> 0 collisions"), std::string::npos) << quiet.out;
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::ERBk)), 0);
}

// An edge rep of the box (+2) along x, from x = -2 to 12 on y = z = -2,
// cut by the knives x = 8 and x = 2 (appended in that order): each cut a
// vertex rep holding a bi-point on the rep's two offset planes. Sorted
// along the rep and broken, it gives three Final reps of 4, 6 and 4
// between the owner's ends and the cuts, each with the owner's two p-curve
// reps (their ends at the owner's accumulation points or the bi-points'),
// laid on both surface reps in place of the owner, which turns Dead. The
// walk over the breaks' thick points meets the two bi-points.
TEST(EdgeRepBreak, KnivesCutTheRepIntoItsSegments) {
  GeneratedBox run;
  ASSERT_EQ(run.made, 12);
  KROhkEdgeRep* owner = nullptr;
  for (KROhkEdgeRep* e : run.All(KROhkContext::ERep, KROhkEdgeRep::Cast)) {
    const KROMathPoint a = e->GetEndVRep(0)->GetBarycenter(), b = e->GetEndVRep(1)->GetBarycenter();
    if (std::fabs(a.GetY() + 2) < 1e-9 && std::fabs(b.GetY() + 2) < 1e-9 && std::fabs(a.GetZ() + 2) < 1e-9 &&
        std::fabs(b.GetZ() + 2) < 1e-9)
      owner = e;
  }
  ASSERT_NE(owner, nullptr);
  KROEdgeCurve* curve = owner->GetEdgeCurve();
  KROhkSurfRep* sides[2] = {owner->GetFirstPCRep()->GetSurfRep(), owner->GetFirstPCRep()->GetNextInERep()->GetSurfRep()};
  KROhkEdgeRepBreak* cut = new KROhkEdgeRepBreak(&run.context, owner);
  EXPECT_EQ(owner->GetBreak(), cut);
  std::vector<KROhkVertexRep*> knives;
  for (double x : {8.0, 2.0}) {
    const KROMathPoint p(x, -2, -2);
    KROSurface* surfaces[2] = {sides[0]->GetImage(), sides[1]->GetImage()};
    KROSurParam params[2];
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(surfaces[k]->GetParamOfPoint(p, params[k]));
      params[k].SetReference(surfaces[k]);
    }
    KROhkVertexRep* v = new KROhkVertexRep(&run.context, nullptr, 1);
    KROhkBiPoint* bp = new KROhkBiPoint(&run.context, surfaces, params, nullptr, v);
    bp->SetStatus(KROhkPoint::Final);
    bp->RecordAllOffSurParams(false);
    KROCrvParam t;
    ASSERT_TRUE(curve->GetParamOfPoint(p, t));
    KROPointOnEdgeCurve* poec = run.context.GetFactory()->CreatePointOnEdgeCurve(curve, t, curve);
    KROSurface* knife = run.context.GetFactory()->CreatePlane(p, KROMathVector(1, 0, 0));
    const int32_t record = cut->AppendPoec(poec, nullptr, knife, nullptr, nullptr, 0, nullptr, v, 0);
    cut->AppendTpt(record, bp);
    knives.push_back(v);
  }
  EXPECT_EQ(cut->HasNothingToCut(), 0);
  cut->SortPoecs();
  ASSERT_EQ(cut->GetNbBkPoecs(), 2);
  EXPECT_LE(cut->GetBkPoec(0).crvparm, cut->GetBkPoec(1).crvparm);
  EXPECT_EQ(cut->BreakERep(), 3);
  EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
  for (KROhkSurfRep* s : sides) EXPECT_EQ(s->FindERep(owner), 0);
  ASSERT_EQ(cut->GetSegments().size(), 3u);
  std::vector<double> lengths;
  for (KROhkEdgeRep* seg : cut->GetSegments()) {
    EXPECT_EQ(seg->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_EQ(seg->GetBreak(), cut);
    EXPECT_EQ(seg->GetInitERep(), owner->GetInitERep());
    KROMathPoint ends[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      ASSERT_TRUE(seg->GetEndPOEC(k)->GetParamOnCurve(curve, t));
      ends[k] = curve->EvalPoint(t);
      EXPECT_LT(ends[k].DistanceTo(seg->GetEndVRep(k)->GetBarycenter()), 1e-9);
    }
    lengths.push_back(ends[0].DistanceTo(ends[1]));
    ASSERT_EQ(seg->GetNbPCReps(), 2);
    for (KROhkPCurveRep* pc = seg->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
      EXPECT_EQ(pc->GetOwningERep(), seg);
      EXPECT_EQ(pc->GetSurfRep()->FindERep(seg), 1);
      for (int end = 0; end < 2; ++end) {
        KROhkGEdge* self = nullptr;
        int16_t so = 0;
        ASSERT_NE(pc->GetEndAccuPt(end), nullptr);
        EXPECT_EQ(pc->GetEndAccuPt(end)->GetVRep(), pc->GetEndVRep(end, self, so));
      }
    }
    EXPECT_NO_THROW(seg->CheckValid(1));
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 4, 1e-9);
  EXPECT_NEAR(lengths[1], 4, 1e-9);
  EXPECT_NEAR(lengths[2], 6, 1e-9);
  // The breaks' thick points: the two bi-points, then the end.
  KROhkCollisionTptsCursor cursor;
  int met = 0;
  while (KROhkPoint* p = KROhkUtilScanCollisionTpts(&run.context, cursor)) {
    EXPECT_NE(std::find(knives.begin(), knives.end(), p->GetVertexRep()), knives.end());
    ++met;
  }
  EXPECT_EQ(met, 2);
}

// The grouping of a break's points within the run's resolution, on the
// box's edge rep along x from -2 to 12 (y = z = -2): the points at x = 5
// and 5 + res / 3 form one group, x = 8 another; with sticky vertices the
// point res / 2 before the end at x = 12 joins that end's sticky record,
// takes its vertex rep and its point as related point, and the sticky
// records (both ends) go, leaving the 4 points. Without sticky vertices
// the point near the end stays on its own, without vertex rep.
TEST(EdgeRepBreak, PointsWithinTheResolutionGrouped) {
  for (int16_t sticky : {1, 0}) {
    SCOPED_TRACE(sticky);
    GeneratedBox run;
    ASSERT_EQ(run.made, 12);
    KROhkEdgeRep* owner = nullptr;
    for (KROhkEdgeRep* e : run.All(KROhkContext::ERep, KROhkEdgeRep::Cast)) {
      const KROMathPoint a = e->GetEndVRep(0)->GetBarycenter(), b = e->GetEndVRep(1)->GetBarycenter();
      if (std::fabs(a.GetY() + 2) < 1e-9 && std::fabs(b.GetY() + 2) < 1e-9 && std::fabs(a.GetZ() + 2) < 1e-9 &&
          std::fabs(b.GetZ() + 2) < 1e-9)
        owner = e;
    }
    ASSERT_NE(owner, nullptr);
    const int far = owner->GetEndVRep(0)->GetBarycenter().GetX() > 5 ? 0 : 1;
    KROEdgeCurve* curve = owner->GetEdgeCurve();
    const double res = run.context.GetTolerance();
    KROhkEdgeRepBreak* cut = new KROhkEdgeRepBreak(&run.context, owner);
    KROSurface* knife = run.context.GetFactory()->CreatePlane(KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0));
    const double xs[] = {5.0, 5.0 + res / 3, 8.0, 12.0 - res / 2};
    for (double x : xs) {
      KROCrvParam t;
      ASSERT_TRUE(curve->GetParamOfPoint(KROMathPoint(x, -2, -2), t));
      cut->AppendPoec(run.context.GetFactory()->CreatePointOnEdgeCurve(curve, t, curve), nullptr, knife, nullptr,
                      nullptr, 0, nullptr, nullptr, 0);
    }
    cut->GatherNonSeparablePoecs(sticky);
    ASSERT_EQ(cut->GetNbBkPoecs(), 4);
    const auto& p = [&](int i) -> const KROhkEdgeRepBreak::BreakPoint& { return cut->GetBkPoec(i); };
    for (int i = 0; i < 4; ++i) EXPECT_GT(p(i).eq, 0);
    EXPECT_EQ(p(0).eq, p(1).eq);
    EXPECT_NE(p(0).eq, p(2).eq);
    EXPECT_NE(p(2).eq, p(3).eq);
    EXPECT_NE(p(0).eq, p(3).eq);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p(i).vrep, nullptr);
    EXPECT_EQ(p(3).vrep, sticky ? owner->GetEndVRep(far) : nullptr);
    EXPECT_EQ(p(3).init, sticky ? owner->GetEndPOEC(far) : nullptr);
  }
}

// A cut whose vertex rep holds no thick point on the rep's surfaces: the
// segments' p-curve reps get new accumulation points at the cut, on their
// surface reps, given the cut's vertex rep.
TEST(EdgeRepBreak, NewAccumulationPointsAtACutWithoutThem) {
  GeneratedBox run;
  ASSERT_EQ(run.made, 12);
  KROhkEdgeRep* owner = run.All(KROhkContext::ERep, KROhkEdgeRep::Cast).front();
  KROEdgeCurve* curve = owner->GetEdgeCurve();
  KROCrvParam p0, p1;
  ASSERT_TRUE(owner->GetEndPOEC(0)->GetParamOnCurve(curve, p0));
  ASSERT_TRUE(owner->GetEndPOEC(1)->GetParamOnCurve(curve, p1));
  const KROCrvParam middle(0.5 * (p0.GetParam() + p1.GetParam()), curve);
  KROPointOnEdgeCurve* poec = run.context.GetFactory()->CreatePointOnEdgeCurve(curve, middle, curve);
  KROhkVertexRep* v = new KROhkVertexRep(&run.context, nullptr, 1);
  KROhkEdgeRepBreak* cut = new KROhkEdgeRepBreak(&run.context, owner);
  cut->AppendPoec(poec, nullptr, nullptr, nullptr, nullptr, 0, nullptr, v, 0);
  cut->SortPoecs();
  EXPECT_EQ(cut->BreakERep(), 2);
  EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
  const KROMathPoint at = curve->EvalPoint(middle);
  int cuts = 0;
  for (KROhkEdgeRep* seg : cut->GetSegments())
    for (KROhkPCurveRep* pc = seg->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
      for (int end = 0; end < 2; ++end) {
        KROhkAccuPt* a = pc->GetEndAccuPt(end);
        ASSERT_NE(a, nullptr);
        if (a->GetVRep() != v) continue;
        ++cuts;
        EXPECT_EQ(a->GetSurfRep(), pc->GetSurfRep());
        EXPECT_LT(a->GetPoint().DistanceTo(at), 1e-9);
      }
  EXPECT_EQ(cuts, 4);
}
