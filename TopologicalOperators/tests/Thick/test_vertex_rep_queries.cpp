// Two queries of the vertex reps: the vertex rep of a clone's result (what
// the untouched edge reps' ends will be replaced by), and whether a rep
// lies on a surface (with its parameter there), on the box offset by +2
// and -2 against the corners of the offset box.
#include <gtest/gtest.h>

#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkHomotp.h"
#include "KROhkPoint.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

using kro_fixtures::StillPoint;

namespace {

KROVertex* VertexAt(KROBody* body, const KROMathPoint& p) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 0))
    if (kro_fixtures::VertexPoint(c).DistanceTo(p) < 1e-9) return static_cast<KROVertex*>(c);
  return nullptr;
}

// An initial rep whose thick points are, newest first: c (a clone whose
// result lies in F1), b (a clone, its result in F2 once put there), a (not
// a clone, its result in F1). The first clone with a result in a rep
// answers, in the rep's order; a final rep answers none.
TEST(VertexRepCloneResult, FirstCloneWhoseResultHasARep) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROhkContext* context = &run.context;
  KROhkVertexRep* initial = new KROhkVertexRep(context, VertexAt(run.body, KROMathPoint(0, 0, 0)), 0);
  KROhkVertexRep* f1 = new KROhkVertexRep(context, nullptr, 1);
  KROhkVertexRep* f2 = new KROhkVertexRep(context, nullptr, 1);
  EXPECT_EQ(initial->GetCloneResultVRep(), nullptr);

  StillPoint* a = new StillPoint(context, 1, nullptr, initial, 0);
  a->Run(0);
  a->GetResult()->PutInVRep(f1);
  EXPECT_EQ(initial->GetCloneResultVRep(), nullptr);

  StillPoint* b = new StillPoint(context, 1, nullptr, initial, 1);
  EXPECT_EQ(initial->GetCloneResultVRep(), nullptr);
  b->Run(0);
  EXPECT_EQ(initial->GetCloneResultVRep(), nullptr);
  b->GetResult()->PutInVRep(f2);
  EXPECT_EQ(initial->GetCloneResultVRep(), f2);

  StillPoint* c = new StillPoint(context, 1, nullptr, initial, 1);
  c->Run(0);
  c->GetResult()->PutInVRep(f1);
  ASSERT_EQ(initial->GetFirstThkPoint(), c);
  EXPECT_EQ(initial->GetCloneResultVRep(), f1);
  EXPECT_EQ(f1->GetCloneResultVRep(), nullptr);
  EXPECT_EQ(f2->GetCloneResultVRep(), nullptr);
}

// After the homotopy of the box (every face by d) no initial point is a
// clone: no initial rep answers a clone's result.
TEST(VertexRepCloneResult, NoneAfterTheBoxHomotopy) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  ASSERT_EQ(homotopy.Init(), 8);
  homotopy.Run();
  int initial = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkVertexRep* v = KROhkVertexRep::Cast(e);
    if (v->IsFinal()) continue;
    ++initial;
    EXPECT_EQ(v->GetCloneResultVRep(), nullptr);
  }
  EXPECT_EQ(initial, 8);
}

class VertexRepBelongsTo : public ::testing::TestWithParam<double> {};

// Box faces by d: the final rep at the corner image of (10, 20, 30) lies on
// the offsets of its three faces (x = 10 + d, y = 20 + d, z = 30 + d), its
// parameter there giving that corner, never on the input planes nor on the
// offset of an opposite face; the initial rep of (10, 20, 30) lies on the
// input planes at the vertex, not on their offsets. Never by collision.
TEST_P(VertexRepBelongsTo, OffsetPlanesOfTheCorner) {
  const double d = GetParam();
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, d);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  const KROMathPoint vertex(10, 20, 30), image(10 + d, 20 + d, 30 + d);
  KROhkVertexRep* final = nullptr;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context))
    if (v->GetBarycenter(true).DistanceTo(image) < 1e-9) final = v;
  ASSERT_NE(final, nullptr);
  KROhkVertexRep* initial = KROhkVertexRep::GetInitVRep(&run.context, VertexAt(run.body, vertex));
  ASSERT_NE(initial, nullptr);
  ASSERT_FALSE(initial->IsFinal());
  for (int axis = 0; axis < 3; ++axis) {
    const double at = axis == 0 ? 10 : axis == 1 ? 20 : 30;
    KROFace* face = run.FaceAt(axis, at);
    KROFace* opposite = run.FaceAt(axis, 0.0);
    KROSurface* offset = KROhkUtilOffset::GetFaceOffsetSurface(&run.context, face);
    KROSurface* oppositeOffset = KROhkUtilOffset::GetFaceOffsetSurface(&run.context, opposite);
    ASSERT_NE(offset, nullptr);
    int16_t collision = 5;
    KROSurParam param;
    EXPECT_EQ(final->BelongsTo(offset, &collision, &param), 1) << axis;
    EXPECT_EQ(collision, 0);
    EXPECT_LT(offset->EvalPoint(param).DistanceTo(image), 1e-9) << axis;
    EXPECT_EQ(final->BelongsTo(face->GetSurface(), &collision, nullptr), 0);
    EXPECT_EQ(final->BelongsTo(oppositeOffset, nullptr, nullptr), 0);
    collision = 5;
    EXPECT_EQ(initial->BelongsTo(face->GetSurface(), &collision, &param), 1) << axis;
    EXPECT_EQ(collision, 0);
    EXPECT_LT(face->GetSurface()->EvalPoint(param).DistanceTo(vertex), 1e-9) << axis;
    EXPECT_EQ(initial->BelongsTo(offset, nullptr, nullptr), 0);
  }
  EXPECT_EQ(final->BelongsTo(nullptr, nullptr, nullptr), 0);
  KROhkVertexRep* empty = new KROhkVertexRep(&run.context, nullptr, 1);
  EXPECT_EQ(empty->BelongsTo(run.FaceAt(0, 10)->GetSurface(), nullptr, nullptr), 0);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusTwo, VertexRepBelongsTo, ::testing::Values(2.0, -2.0));

}  // namespace
