// Anomalies of degenerate surface reps and the tri-surface points they
// trigger: the planes x = 10, y = 20, z = 30 of the box meet at (10, 20, 30).
#include <gtest/gtest.h>

#include <vector>

#include "KROMathBox.h"
#include "KROOffSurAtt.h"
#include "KROSurface.h"
#include "KROhkAnomaly.h"
#include "KROhkDegenPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;

namespace {

// The zero-offset rep of the plane of the box face where coordinate `axis`
// has `value`, its box the face's.
KROhkSurfRep* PlaneRep(kro_fixtures::ThickRun& run, int axis, double value) {
  KROFace* face = run.FaceAt(axis, value);
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, face->GetSurface());
  KROhkSurfRep* rep = att->GetSurfRep(0.0, 1);
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  rep->ExtendUVBox(box);
  return rep;
}

// A degenerate rep (no image) of the bottom plane at a value.
KROhkSurfRep* DegenerateRep(kro_fixtures::ThickRun& run, double value = -7.0) {
  KROSurface* plane = run.FaceAt(2, 0)->GetSurface();
  KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, plane);
  if (!att) att = new KROOffSurAtt(&run.context, plane);
  KROhkSurfRep* rep = att->GetSurfRep(value, 1);
  rep->SetStatus(KROhkSurfRep::Degener);
  return rep;
}

size_t CountChain(kro_fixtures::ThickRun& run, KROhkContext::Chain chain) {
  return static_cast<size_t>(KROhkAlgoElt::GetNbElements(run.context.GetChain(chain)));
}

// Triggers: level 0 sets neither flag, level 2 both (and they stay).
TEST(Anomaly, TriggersFollowTheLevel) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROhkDegenSurfAnomaly* a = new KROhkDegenSurfAnomaly(&run.context, DegenerateRep(run));
  KROhkDegenOffsetPt* d = new KROhkDegenOffsetPt(&run.context, KROMathPoint(0, 0, 0));
  a->AddDegenOffsetPt(d, 0);
  EXPECT_EQ(a->IsCollisionTrigger(), 0);
  EXPECT_EQ(a->IsTriSurfTrigger(), 0);
  a->AddDegenOffsetPt(d, 2);
  EXPECT_EQ(a->IsCollisionTrigger(), 1);
  EXPECT_EQ(a->IsTriSurfTrigger(), 1);
  a->AddDegenOffsetPt(d, 0);
  EXPECT_EQ(a->IsTriSurfTrigger(), 1);
  EXPECT_EQ(a->GetDegenOffsetPts().size(), 1u);
  EXPECT_EQ(KROhkDegenSurfAnomaly::Of(a->GetDegenSRep()), a);
  // A rep without image is no neighbour of its own anomaly.
  EXPECT_TRUE(a->GetNeighbourSReps().empty());
}

// Two triggering anomalies sharing the three planes as neighbours: one
// operator with both as triggers, one Final tri-point at the corner given
// to both; a second run makes no duplicate. Fewer than three usable
// neighbours (a rep with an anomaly of its own is not usable) make none.
TEST(Anomaly, TriSurfacePointsOfThreeNeighbours) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROhkSurfRep* planes[3] = {PlaneRep(run, 0, 10), PlaneRep(run, 1, 20), PlaneRep(run, 2, 30)};
  KROhkDegenOffsetPt* d = new KROhkDegenOffsetPt(&run.context, KROMathPoint(0, 0, 0));
  std::vector<KROhkDegenSurfAnomaly*> anomalies;
  for (int k = 0; k < 2; ++k) {
    KROhkDegenSurfAnomaly* a = new KROhkDegenSurfAnomaly(&run.context, DegenerateRep(run, -7.0 - k));
    a->AddDegenOffsetPt(d, 2);
    for (KROhkSurfRep* r : planes) a->AddNeighbourSRep(r);
    anomalies.push_back(a);
  }
  CapturedStreams quiet;
  EXPECT_EQ(KROhkTriSurPtGen(&run.context).Run(), 1);
  ASSERT_EQ(CountChain(run, KROhkContext::TriSurPt), 1u);
  KROhkTriSurPtOp* op = KROhkTriSurPtOp::AlreadyExists(planes, &run.context);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetTriggerAnomalies().size(), 2u);
  ASSERT_EQ(op->GetNbIntersectionPoints(), 1);
  KROhkPoint* t = op->GetIntersectionPoint(0);
  EXPECT_EQ(t->GetStatus(), KROhkPoint::Final);
  for (int k = 0; k < 3; ++k)
    EXPECT_LE(t->GetSurface(k)->EvalPoint(t->GetSurParam(k)).DistanceTo(KROMathPoint(10, 20, 30)), 1e-9);
  for (KROhkDegenSurfAnomaly* a : anomalies) EXPECT_EQ(a->GetTriSurPts(), std::vector<KROhkPoint*>{t});
  ASSERT_NE(t->GetDegenPt(), nullptr);
  EXPECT_LE(t->GetDegenPt()->GetPointXYZ().DistanceTo(KROMathPoint(10, 20, 30)), 1e-9);
  // Again: the same operator finds an equivalent point and makes none.
  EXPECT_EQ(KROhkTriSurPtGen(&run.context).Run(), 0);
  EXPECT_EQ(op->GetNbIntersectionPoints(), 0);
  // A plane with an anomaly of its own leaves two usable neighbours.
  kro_fixtures::ThickRun other(kro_fixtures::Box);
  KROhkSurfRep* few[3] = {PlaneRep(other, 0, 10), PlaneRep(other, 1, 20), PlaneRep(other, 2, 30)};
  KROhkDegenSurfAnomaly* own = new KROhkDegenSurfAnomaly(&other.context, few[2]);
  EXPECT_EQ(own->GetNeighbourSReps().size(), 1u);
  KROhkDegenSurfAnomaly* a = new KROhkDegenSurfAnomaly(&other.context, DegenerateRep(other));
  a->AddDegenOffsetPt(new KROhkDegenOffsetPt(&other.context, KROMathPoint(0, 0, 0)), 2);
  for (KROhkSurfRep* r : few) a->AddNeighbourSRep(r);
  EXPECT_EQ(KROhkTriSurPtGen(&other.context).Run(), 0);
  EXPECT_EQ(CountChain(other, KROhkContext::TriSurPt), 0u);
}

}  // namespace
