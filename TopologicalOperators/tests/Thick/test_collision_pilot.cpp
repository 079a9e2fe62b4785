// The collision pilot (whether the collision pass runs, which surfaces and
// edge-curve reps take part) by its switch and by the anomalies that
// trigger collisions, its place in the edge stage, and the rejection tests
// of candidate pairs on the generated box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "KROBody.h"
#include "KROFace.h"
#include "KROMathBox.h"
#include "KROhkAccuPt.h"
#include "KROhkAnomaly.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomotp.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

const int kSpecialCaseRow = 107;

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

// With the option SearchCollisions the edge stage goes on to a collision
// pass after the generation; the collision vertices are not built, so the
// run stops there (KROTopOpIntError 14 at the stage's own failure point),
// not where the face-rep stage starts.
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
  CapturedStreams quiet;
  const auto error = CatchError([&] { driver.Run(); });
  quiet.End();
  EXPECT_EQ(error.number, 14);
  EXPECT_NE(quiet.out.find("BFTIER 12123"), std::string::npos) << quiet.out;
}
