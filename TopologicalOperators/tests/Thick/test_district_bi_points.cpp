// The initial points of vertices where only two surfaces meet, as the
// vertex rep makes them from its district, and their runs against closed
// forms: a folded skin's corner (the border edge of each face carried onto
// the other face's offset: curve/surface bi-points), a vertex in the
// middle of a box edge (two one-face sectors and nothing else: a sharp
// bi-point), and a box whose face is split in two on one plane (an edge
// inside a sector whose two faces are the same surface, carried onto the
// top's offset: a curve/surface tri-point of two identical surfaces).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSharpTriPoint.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROhkPlanarSkin.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::ImageOf;
using kro_fixtures::ParamOf;

namespace {

using kro_fixtures::PlanarSkin;


// Two squares folded along the y axis: A on z = 0 (normal +z) over
// [0, 10]^2, B on x = 0 (normal +x) over y, z in [0, 10]. The corner
// (0, 0, 0) lies on the skin's border: A's border along x, B's along z.
KROBody* FoldedSkin(KROGeoFactory* f) {
  return PlanarSkin(f, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {0, 10, 10}},
                    {{0, 1, 2, 3}, {0, 3, 5, 4}});
}

// The box [0,10]x[0,20]x[0,30] with a vertex M = (10, 20, 15) in the middle
// of its edge x = 10, y = 20: M has two faces and two sharp edges.
KROBody* SplitEdgeBox(KROGeoFactory* f) {
  std::vector<KROMathPoint> points =
      kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 20, 0),
                           KROMathVector(0, 0, 30));
  points.push_back(KROMathPoint(10, 20, 15));
  std::vector<std::vector<int>> faces = kro_test::BoxFaces();
  faces[3] = {7, 5, 1, 4, 8};  // x = 10
  faces[4] = {7, 8, 4, 2, 6};  // y = 20
  return kro_test::BuildPolyhedron(f, points, faces).body;
}

// The same box with its face x = 10 split along y = 10 into two faces that
// lie on one plane (one surface object): the split edge from (10, 10, 0)
// to (10, 10, 30) is smooth, and its top end (10, 10, 30) has the two
// halves in one sector and the top face in another.
KROBody* SplitFaceBox(KROGeoFactory* f) {
  std::vector<KROMathPoint> points =
      kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 20, 0),
                           KROMathVector(0, 0, 30));
  points.push_back(KROMathPoint(10, 10, 0));   // 8
  points.push_back(KROMathPoint(10, 10, 30));  // 9
  std::vector<std::vector<std::vector<int>>> loops;
  for (const std::vector<int>& fv : kro_test::BoxFaces()) loops.push_back({fv});
  loops[0] = {{0, 2, 4, 8, 1}};   // z = 0
  loops[3] = {{7, 9, 8, 4}};      // x = 10, y >= 10
  loops[5] = {{7, 6, 3, 5, 9}};   // z = 30
  loops.push_back({{9, 5, 1, 8}});  // x = 10, y <= 10
  KROPlane* plane = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0));
  const KROMathPlane m = plane->GetMathPlane();
  auto params = [m](const KROMathPoint& p) {
    double u = 0, v = 0;
    m.GetParameters(p, u, v);
    return KROSurParam(u, v);
  };
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(f, s, s.shell, points, loops, {{3, plane, params}, {6, plane, params}});
  s.body->Completed(1, "KROTestSplitFaceBox");
  return s.body;
}

// A run on the body whose faces are offset by the rule on their boxes,
// with the initial edge reps and the offset-surface attributes made.
struct PairRun : kro_fixtures::ThickRun {
  template <class Rule>
  PairRun(KROBody* (*make)(KROGeoFactory*), Rule rule) : ThickRun(make) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
    for (KROFace* face : kro_fixtures::FacesOf(body))
      if (!KROOffSurAtt::Find(&context, face->GetSurface())) new KROOffSurAtt(&context, face->GetSurface());
  }
  KROVertex* VertexAt(const KROMathPoint& p) const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0))
      if (kro_fixtures::VertexPoint(c).DistanceTo(p) < 1e-9) return static_cast<KROVertex*>(c);
    return nullptr;
  }
  // The initial points the vertex rep of the vertex at p makes, oldest
  // first.
  std::vector<KROhkPoint*> InitialPoints(const KROMathPoint& p) {
    KROVertex* v = VertexAt(p);
    EXPECT_NE(v, nullptr);
    KROhkVertexRep* rep = new KROhkVertexRep(&context, v, 0);
    rep->SetThkPoints(nullptr);
    std::vector<KROhkPoint*> points;
    for (KROhkPoint* q = rep->GetFirstThkPoint(); q; q = q->GetNextFromVRep()) {
      EXPECT_EQ(q->GetVertexRep(), rep);
      points.insert(points.begin(), q);
    }
    return points;
  }
  // The edge between the two points (either direction).
  KROEdge* EdgeBetween(const KROMathPoint& a, const KROMathPoint& b) const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
      KROEdge* e = static_cast<KROEdge*>(c);
      KROVertex* v0 = nullptr;
      KROVertex* v1 = nullptr;
      e->GetVertices(&v0, &v1);
      const KROMathPoint p0 = kro_fixtures::VertexPoint(v0), p1 = kro_fixtures::VertexPoint(v1);
      if ((p0.DistanceTo(a) < 1e-9 && p1.DistanceTo(b) < 1e-9) || (p0.DistanceTo(b) < 1e-9 && p1.DistanceTo(a) < 1e-9))
        return e;
    }
    return nullptr;
  }
};

// Face offsets: 2 for the faces flat in z, 3 for the faces flat in x, 5
// for the others.
double ByFlatAxis(const KROMathBox& b) {
  if (b.GetMax(2) - b.GetMin(2) < 1e-9) return 2.0;
  if (b.GetMax(0) - b.GetMin(0) < 1e-9) return 3.0;
  return 5.0;
}
double Two(const KROMathBox&) { return 2.0; }

// The point of a poec, on its edge curve.
KROMathPoint PoecPoint(KROPointOnEdgeCurve* poec) {
  KROCrvParam t;
  EXPECT_TRUE(poec->GetParamOnCurve(poec->GetEdgeCurve(), t));
  return poec->GetEdgeCurve()->EvalPoint(t);
}

// At the fold's corner both faces are one-face sectors (the fold is
// sharp) ending on the skin's border, so each border edge, carried along
// its face's offset (A by 2 along z, B by 3 along x), meets the offset of
// the other face: two curve/surface bi-points and, those made, no sharp
// bi-point. Each holds its border face as surface 0, the border's curve at
// the corner, the two faces' offsets as targets, no done offsets, and the
// fold's poec between its two surfaces. Both runs end at (3, 0, 2), on the
// border carried (its point x = 3, resp. z = 2), Waiting, with their
// targets done.
TEST(DistrictBiPoints, FoldedSkinBordersMeetTheOtherFace) {
  PairRun run(FoldedSkin, ByFlatAxis);
  const KROMathPoint corner(0, 0, 0);
  KROFace* a = run.FaceAt(2, 0.0);
  KROFace* b = run.FaceAt(0, 0.0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  KROEdge* fold = run.EdgeBetween(corner, KROMathPoint(0, 10, 0));
  KROEdge* borderA = run.EdgeBetween(corner, KROMathPoint(10, 0, 0));
  KROEdge* borderB = run.EdgeBetween(corner, KROMathPoint(0, 0, 10));
  ASSERT_NE(fold, nullptr);
  ASSERT_NE(borderA, nullptr);
  ASSERT_NE(borderB, nullptr);
  CapturedStreams quiet;
  const std::vector<KROhkPoint*> points = run.InitialPoints(corner);
  quiet.End();
  ASSERT_EQ(points.size(), 2u);
  std::vector<bool> seen(2, false);
  const double res = run.context.GetTolerance();
  for (KROhkPoint* p : points) {
    auto* bi = dynamic_cast<KROhkHomCrvSurBiPoint*>(p);
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->GetStatus(), KROhkPoint::Initial);
    const bool fromA = bi->GetSurface(0) == a->GetSurface();
    seen[fromA ? 0 : 1] = true;
    KROFace* other = fromA ? b : a;
    SCOPED_TRACE(fromA ? "border of A" : "border of B");
    EXPECT_EQ(bi->GetSurface(1), other->GetSurface());
    EXPECT_EQ(bi->GetEdgeCurve(), (fromA ? borderA : borderB)->GetCurve());
    EXPECT_LT(bi->GetEdgeCurve()->EvalPoint(bi->GetCrvParam()).DistanceTo(corner), 1e-9);
    for (int i = 0; i < 2; ++i) {
      EXPECT_LT(bi->GetSurface(i)->EvalPoint(bi->GetSurParam(i)).DistanceTo(corner), 1e-9) << i;
      EXPECT_EQ(bi->GetDoneOffset(i), 0.0) << i;
    }
    EXPECT_EQ(bi->GetTargetOffset(0), fromA ? 2.0 : 3.0);
    EXPECT_EQ(bi->GetTargetOffset(1), fromA ? 3.0 : 2.0);
    // The fold's poec joins the two surfaces: the end of one, the start of
    // the other.
    KROPointOnEdgeCurve* common[2] = {bi->GetCommonPoec(0), bi->GetCommonPoec(1)};
    ASSERT_NE(common[0] == nullptr, common[1] == nullptr);
    KROPointOnEdgeCurve* joint = common[0] ? common[0] : common[1];
    EXPECT_EQ(joint->GetEdgeCurve(), fold->GetCurve());
    EXPECT_LT(PoecPoint(joint).DistanceTo(corner), 1e-9);
    EXPECT_EQ(bi->GetPairSharpness(0, 1), 1);
    EXPECT_EQ(bi->GetJoiningEdgeCurve(-1, 0), bi->GetEdgeCurve());
    EXPECT_EQ(bi->GetJoiningEdgeCurve(0, 1), nullptr);

    bi->Run(1);
    EXPECT_EQ(bi->IsClone(), 0);
    EXPECT_EQ(bi->GetDiag(), 0);
    auto* son = dynamic_cast<KROhkHomCrvSurBiPoint*>(bi->GetResult());
    ASSERT_NE(son, nullptr);
    EXPECT_EQ(son->GetFatherTpt(), bi);
    EXPECT_EQ(son->GetStatus(), KROhkPoint::Waiting);
    EXPECT_EQ(son->IsClone(), 1);
    double spread = 1.0;
    EXPECT_LT(ImageOf(son, &spread).DistanceTo(KROMathPoint(3, 0, 2)), 1e-6);
    EXPECT_LT(spread, res);
    EXPECT_EQ(son->GetEdgeCurve(), bi->GetEdgeCurve());
    KROCrvParam t;
    ASSERT_EQ(son->GetJoiningCrvParam(0, -1, t), 1);
    EXPECT_LT(son->GetEdgeCurve()->EvalPoint(t).DistanceTo(fromA ? KROMathPoint(3, 0, 0) : KROMathPoint(0, 0, 2)),
              1e-6);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(son->GetDoneOffset(i), bi->GetTargetOffset(i), KROEpsg) << i;
      EXPECT_LT(std::fabs(son->GetTargetOffset(i)), KROEpsg) << i;
      EXPECT_EQ(son->GetOffsetDegenState(i), 0) << i;
    }
  }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[1]);
}

// In the middle of a box edge only the two faces meet, one sector each,
// across sharp edges on both sides: the last resort, one sharp bi-point on
// the two planes with their offsets (2 outward). Each surface's end poec
// starts the other: both poecs of M, distinct, one on each half of the
// edge. The run puts M on both offsets at (12, 22, 15).
TEST(DistrictBiPoints, MidEdgeVertexGivesOneSharpBiPoint) {
  PairRun run(SplitEdgeBox, Two);
  const KROMathPoint m(10, 20, 15);
  KROSurface* x = run.FaceAt(0, 10.0)->GetSurface();
  KROSurface* y = run.FaceAt(1, 20.0)->GetSurface();
  CapturedStreams quiet;
  const std::vector<KROhkPoint*> points = run.InitialPoints(m);
  quiet.End();
  ASSERT_EQ(points.size(), 1u);
  auto* bi = dynamic_cast<KROhkHomSharpBiPoint*>(points[0]);
  ASSERT_NE(bi, nullptr);
  EXPECT_EQ(bi->GetStatus(), KROhkPoint::Initial);
  EXPECT_TRUE((bi->GetSurface(0) == x && bi->GetSurface(1) == y) || (bi->GetSurface(0) == y && bi->GetSurface(1) == x));
  for (int i = 0; i < 2; ++i) {
    KROSurface* s = bi->GetSurface(i);
    const KROMathVector outward = s == x ? KROMathVector(1, 0, 0) : KROMathVector(0, 1, 0);
    EXPECT_EQ(bi->GetTargetOffset(i), kro_fixtures::Signed(s, bi->GetSurParam(i), outward, 2.0)) << i;
    EXPECT_LT(s->EvalPoint(bi->GetSurParam(i)).DistanceTo(m), 1e-9) << i;
  }
  KROPointOnEdgeCurve* common[2] = {bi->GetCommonPoec(0), bi->GetCommonPoec(1)};
  ASSERT_NE(common[0], nullptr);
  ASSERT_NE(common[1], nullptr);
  EXPECT_NE(common[0], common[1]);
  EXPECT_NE(common[0]->GetEdgeCurve(), common[1]->GetEdgeCurve());
  for (KROPointOnEdgeCurve* poec : common) {
    EXPECT_LT(PoecPoint(poec).DistanceTo(m), 1e-9);
    KROCrvParam t;
    ASSERT_TRUE(poec->GetParamOnCurve(poec->GetEdgeCurve(), t));
    EXPECT_NEAR(std::fabs(poec->GetEdgeCurve()->EvalFirstDeriv(t).Normalized().GetZ()), 1.0, 1e-12);
  }
  EXPECT_EQ(bi->GetPairSharpness(0, 1), 1);
  EXPECT_EQ(bi->GetJoiningEdgeCurve(0, 1), nullptr);

  bi->Run(1);
  KROhkPoint* result = bi->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(dynamic_cast<KROhkHomSharpBiPoint*>(result), nullptr);
  EXPECT_EQ(result->GetStatus(), KROhkPoint::Waiting);
  double spread = 1.0;
  EXPECT_LT(ImageOf(result, &spread).DistanceTo(KROMathPoint(12, 22, 15)), 1e-9);
  EXPECT_LT(spread, run.context.GetTolerance());
  ASSERT_NE(bi->GetHomologousTriPoint(), nullptr);
  EXPECT_EQ(bi->GetHomologousTriPoint()->GetSurface(2), bi->GetWorkPlane());
}

// At the top end of the split edge the two halves of x = 10 (one plane)
// make one sector whose inner edge, carried with that plane by 2, meets
// the top moved up by 2: one curve/surface tri-point whose surfaces 0 and
// 1 are the same plane, and no bi-point. The run finds the parameters of
// both halves on the one plane from the edge's two pcurves and ends at
// (12, 10, 32), Waiting, its three targets done.
TEST(DistrictBiPoints, SplitFaceCurveMeetsTheTop) {
  PairRun run(SplitFaceBox, Two);
  const KROMathPoint top(10, 10, 30);
  KROEdge* split = run.EdgeBetween(top, KROMathPoint(10, 10, 0));
  ASSERT_NE(split, nullptr);
  CapturedStreams quiet;
  const std::vector<KROhkPoint*> points = run.InitialPoints(top);
  quiet.End();
  ASSERT_EQ(points.size(), 1u);
  auto* tri = dynamic_cast<KROCrvSurTriPoint*>(points[0]);
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->GetSurface(0), tri->GetSurface(1));
  EXPECT_TRUE(tri->GetSurface(0)->IsATypeOf(KROTypePlane));
  EXPECT_EQ(tri->GetEdgeCurve(), split->GetCurve());
  EXPECT_EQ(tri->GetPairSharpness(0, 1), -1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(tri->GetTargetOffset(i)), 2.0, 1e-12) << i;
  KROSurParam both[2];
  tri->FindCorrespHomotpParms(tri->GetCurveParam(), both);
  for (int i = 0; i < 2; ++i) EXPECT_LT(tri->GetSurface(0)->EvalPoint(both[i]).DistanceTo(top), 1e-9) << i;

  tri->Run(1);
  KROhkPoint* result = tri->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(dynamic_cast<KROCrvSurTriPoint*>(result), nullptr);
  EXPECT_EQ(result->GetStatus(), KROhkPoint::Waiting);
  double spread = 1.0;
  EXPECT_LT(ImageOf(result, &spread).DistanceTo(KROMathPoint(12, 10, 32)), 1e-6);
  EXPECT_LT(spread, run.context.GetTolerance());
  for (int i = 0; i < 3; ++i) EXPECT_LT(std::fabs(result->GetTargetOffset(i)), KROEpsg) << i;
  // The son stands on the edge's line carried to x = 12.
  const KROMathPoint onCurve = split->GetCurve()->EvalPoint(KROCrvParam(
      static_cast<KROCrvSurTriPoint*>(result)->GetCurveParam(), split->GetCurve()));
  EXPECT_LT(onCurve.DistanceTo(KROMathPoint(10, 10, 32)), 1e-6);
}

}  // namespace
