// Bi-points: plain points on two surfaces and their poecs, sharp bi-points
// run through a tri-point with a work plane across the edge, and
// curve/surface bi-points carried along an edge curve onto the offset of
// another surface.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSharpTriPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

using kro_fixtures::Box;
using kro_fixtures::Cylinder;

// A run whose surfaces get their offset-surface attributes, as the offset
// stage leaves them.
struct BiRun : kro_fixtures::ThickRun {
  using ThickRun::ThickRun;
  void Attach(KROSurface* const s[2]) {
    for (int i = 0; i < 2; ++i)
      if (!KROOffSurAtt::Find(&context, s[i])) new KROOffSurAtt(&context, s[i]);
  }
};

using kro_fixtures::ImageOf;
using kro_fixtures::ParamOf;
using kro_fixtures::Signed;

// The box edge x = 10, y = 20 between its faces' planes moved outward by 2:
// the point at z = 15 goes to (12, 22, 15), Waiting, through a tri-point on
// a work plane across the edge (normal along z) that a second point at the
// same place reuses.
TEST(SharpBiPoint, BoxEdgeMovedOntoBothOffsets) {
  BiRun run(Box);
  const KROMathPoint at(10, 20, 15);
  KROSurface* s[2] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface()};
  run.Attach(s);
  const KROSurParam p[2] = {ParamOf(s[0], at), ParamOf(s[1], at)};
  const double targets[2] = {Signed(s[0], p[0], KROMathVector(1, 0, 0), 2.0),
                             Signed(s[1], p[1], KROMathVector(0, 1, 0), 2.0)};
  KROhkHomSharpBiPoint* point = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets);
  point->SetStatus(KROhkPoint::Initial);
  point->Run(1);
  KROhkPoint* result = point->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(KROhkBiPoint::Cast(result), nullptr);
  EXPECT_EQ(result->GetStatus(), KROhkPoint::Waiting);
  double spread = 1.0;
  const KROMathPoint image = ImageOf(result, &spread);
  EXPECT_LT(image.DistanceTo(KROMathPoint(12, 22, 15)), 1e-9);
  EXPECT_LT(spread, run.context.GetTolerance());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(result->GetSurface(i), s[i]);
    EXPECT_NEAR(result->GetDoneOffset(i), targets[i], KROEpsg);
    EXPECT_LT(std::fabs(result->GetTargetOffset(i)), KROEpsg);
  }
  KROPlane* plane = point->GetWorkPlane();
  ASSERT_NE(plane, nullptr);
  const KROMathVector n(plane->EvalNormal(ParamOf(plane, at)));
  EXPECT_NEAR(std::fabs(n.GetZ()), 1.0, 1e-12);
  EXPECT_LT(plane->EvalPoint(ParamOf(plane, at)).DistanceTo(at), 1e-9);
  ASSERT_NE(KROOffSurAtt::Find(&run.context, plane), nullptr);
  EXPECT_EQ(KROOffSurAtt::Find(&run.context, plane)->GetCreationMode(), KROOffSurAtt::ForHomotopy);
  // The tri-point's own result stood on the plane: it is put aside.
  ASSERT_NE(point->GetHomologousTriPoint(), nullptr);
  ASSERT_NE(point->GetHomologousTriPoint()->GetResult(), nullptr);
  EXPECT_EQ(point->GetHomologousTriPoint()->GetResult()->GetStatus(), KROhkPoint::Work);
  EXPECT_EQ(result->GetPairSharpness(0, 1), 1);
  EXPECT_EQ(result->AreAdjacent(0, 1), 1);

  KROhkHomSharpBiPoint* again = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets);
  again->SetStatus(KROhkPoint::ExTrigger);
  again->Run(1);
  EXPECT_EQ(again->GetWorkPlane(), plane);
  ASSERT_NE(again->GetResult(), nullptr);
  EXPECT_EQ(again->GetResult()->GetStatus(), KROhkPoint::ExTrigger);
}

// Nothing to offset: a copy, Final without done offsets, Waiting with one;
// two parallel planes: a Stop copy and no tri-point.
TEST(SharpBiPoint, StillAndTangentCases) {
  BiRun run(Box);
  const KROMathPoint at(10, 20, 15);
  KROSurface* s[2] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface()};
  run.Attach(s);
  const KROSurParam p[2] = {ParamOf(s[0], at), ParamOf(s[1], at)};
  const double zero[2] = {0.0, 0.0};
  const double done[2] = {1.0, 0.0};
  struct Case {
    const double* done;
    int32_t status;
  };
  for (const Case& c : {Case{nullptr, KROhkPoint::Final}, Case{done, KROhkPoint::Waiting}}) {
    KROhkHomSharpBiPoint* point = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, zero, c.done);
    point->Run(1);
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), c.status);
    EXPECT_EQ(point->GetHomologousTriPoint(), nullptr);
    EXPECT_EQ(point->IsClone(), 1);
  }
  KROSurface* parallel[2] = {s[0], run.FaceAt(0, 0.0)->GetSurface()};
  run.Attach(parallel);
  const KROSurParam q[2] = {p[0], ParamOf(parallel[1], KROMathPoint(0, 20, 15))};
  const double targets[2] = {2.0, 2.0};
  KROhkHomSharpBiPoint* tangent = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, parallel, q, targets);
  tangent->Run(1);
  ASSERT_NE(tangent->GetResult(), nullptr);
  EXPECT_EQ(tangent->GetResult()->GetStatus(), KROhkPoint::Stop);
  EXPECT_EQ(tangent->GetHomologousTriPoint(), nullptr);
  EXPECT_EQ(tangent->GetWorkPlane(), nullptr);
}

// The cylinder's seam line carried outward by 1 along the lateral surface
// meets the bottom plane moved outward (down) by 1 at (6, 0, -1).
TEST(CrvSurBiPoint, SeamAgainstTheBottomPlane) {
  BiRun run(Cylinder);
  KROFace* bottom = run.FaceAt(2, 0.0);
  ASSERT_NE(bottom, nullptr);
  KROEdge* seam = nullptr;
  KROFace* lateral = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROMathBox b;
    e->GetBoundingBox(b);
    if (b.GetMax(2) - b.GetMin(2) > 9.0 && b.GetMin(0) > 4.9) seam = e;
  }
  ASSERT_NE(seam, nullptr);
  for (KROFace* face : kro_fixtures::FacesOf(run.body))
    if (!face->GetSurface()->IsATypeOf(KROTypePlane) && seam->IsOnBorder(face)) lateral = face;
  ASSERT_NE(lateral, nullptr);
  const KROMathPoint at(5, 0, 0);
  KROEdgeCurve* curve = seam->GetCurve();
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(at, t));
  KROSurface* s[2] = {lateral->GetSurface(), bottom->GetSurface()};
  run.Attach(s);
  const KROSurParam p[2] = {ParamOf(s[0], at), ParamOf(s[1], at)};
  const double targets[2] = {Signed(s[0], p[0], KROMathVector(1, 0, 0), 1.0),
                             Signed(s[1], p[1], KROMathVector(0, 0, -1), 1.0)};
  KROhkHomCrvSurBiPoint* point =
      new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), targets);
  EXPECT_EQ(point->IsClone(), 1);
  point->Run(1);
  EXPECT_EQ(point->IsClone(), 0);
  EXPECT_EQ(point->GetDiag() & KROhkPoint::NoIntersection, 0);
  KROhkPoint* result = point->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetStatus(), KROhkPoint::Waiting);
  double spread = 1.0;
  EXPECT_LT(ImageOf(result, &spread).DistanceTo(KROMathPoint(6, 0, -1)), 1e-6);
  EXPECT_LT(spread, run.context.GetTolerance());
  EXPECT_EQ(point->GetCurveStop(-1), 0);
}

// Without a homotopy: both targets zero gives a Final (or Waiting) copy; a
// target towards a surface the curve already lies on, a Stop copy.
TEST(CrvSurBiPoint, CopiesWithoutHomotopy) {
  BiRun run(Cylinder);
  KROEdge* edge = static_cast<KROEdge*>(kro_fixtures::CellsOf(run.body, 1).front());
  KROEdgeCurve* curve = edge->GetCurve();
  KROFace* face = nullptr;
  for (KROFace* f : kro_fixtures::FacesOf(run.body))
    if (edge->IsOnBorder(f)) face = f;
  ASSERT_NE(face, nullptr);
  KROSurface* s[2] = {face->GetSurface(), face->GetSurface()};
  run.Attach(s);
  KROVertex* v0 = nullptr;
  KROVertex* v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  ASSERT_NE(v0, nullptr);
  const KROMathPoint start = v0->GetPoint()->GetMathPoint();
  const KROSurParam p[2] = {ParamOf(s[0], start), ParamOf(s[1], start)};
  KROCrvParam t;
  curve->GetParamOfPoint(start, t);
  const double zero[2] = {0.0, 0.0};
  const double one[2] = {1.0, 1.0};
  struct Case {
    const double* targets;
    const double* done;
    int32_t status;
  };
  for (const Case& c : {Case{zero, nullptr, KROhkPoint::Final}, Case{zero, one, KROhkPoint::Waiting},
                        Case{one, nullptr, KROhkPoint::Stop}}) {
    KROhkHomCrvSurBiPoint* point =
        new KROhkHomCrvSurBiPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), c.targets, c.done);
    point->Run(1);
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), c.status);
    EXPECT_EQ(point->IsClone(), 1);
    EXPECT_EQ(point->GetDiag(), 0);
  }
}

// A plain bi-point does not move; its indexes are 0 or 1; a poec that ends
// surface 0 and starts surface 1 is their common poec and is met once by
// the walk, with both surfaces.
TEST(BiPoint, PlainPointIndexesAndPoecs) {
  BiRun run(Box);
  KROEdge* edge = static_cast<KROEdge*>(kro_fixtures::CellsOf(run.body, 1).front());
  KROPointOnEdgeCurve* start = nullptr;
  KROPointOnEdgeCurve* end = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&start, &end);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  KROSurface* s[2] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface()};
  const KROSurParam p[2] = {ParamOf(s[0], KROMathPoint(10, 20, 0)), ParamOf(s[1], KROMathPoint(10, 20, 0))};
  KROhkBiPoint* point = new KROhkBiPoint(&run.context, s, p);
  point->Run(1);
  EXPECT_EQ(point->GetResult(), nullptr);
  EXPECT_EQ(point->GetPairSharpness(0, 1), 0);
  KROPointOnEdgeCurve* first[2] = {start, end};
  KROPointOnEdgeCurve* second[2] = {end, nullptr};
  const int16_t sides0[4] = {1, -1, 1, -1};
  const int16_t sides1[4] = {-1, 1, 2, 2};
  point->SetPoec(0, first, sides0);
  point->SetPoec(1, second, sides1);
  EXPECT_EQ(point->GetCommonPoec(0), end);
  EXPECT_EQ(point->GetCommonPoec(1), nullptr);
  int it = 0;
  int indexes[2];
  int16_t sides[2];
  std::vector<KROPointOnEdgeCurve*> walked;
  std::vector<std::vector<int>> seen;
  while (KROPointOnEdgeCurve* q = point->NextPoec(it, indexes, sides)) {
    walked.push_back(q);
    seen.push_back({indexes[0], indexes[1], sides[0], sides[1]});
  }
  ASSERT_EQ(walked.size(), 3u);
  EXPECT_EQ(walked[0], start);
  EXPECT_EQ(seen[0], (std::vector<int>{-1, 0, 2, -1}));
  EXPECT_EQ(walked[1], end);
  EXPECT_EQ(seen[1], (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(walked[2], end);
  EXPECT_EQ(seen[2], (std::vector<int>{0, 1, 1, 1}));
  CapturedStreams quiet;
  for (const auto& e : {CatchError([&] { point->SetSurParam(2, p[0]); }), CatchError([&] { point->SetSurf(-1, s[0]); }),
                        CatchError([&] { point->SetPoec(2, first, sides0); })})
    EXPECT_EQ(e.key, "TopOpIntShell");
  quiet.End();
}

}  // namespace
