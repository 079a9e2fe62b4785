// Geometric helpers of the thickness units: points of edge curves as the
// barycentre of their curves, orientations of pcurve pieces, limit sides,
// tangents, plane limits grown to a box, closures of faces, filters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"
#include "KROCircle.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROhkUtil.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

std::vector<KROCell*> Cells(KROBody* body, int16_t dim) { return kro_fixtures::CellsOf(body, dim); }

// A cap arc of the cylinder r = 5, h = 10.
KROEdge* CapArc(KROBody* cyl) {
  for (KROCell* c : Cells(cyl, 1)) {
    KROListPtrKROCell faces;
    static_cast<KROEdge*>(c)->GetBnddFaces(cyl, faces);
    for (int i = 1; i <= faces.Size(); ++i)
      if (static_cast<KROFace*>(faces[i])->GetSurface()->IsATypeOf(KROTypePlane)) return static_cast<KROEdge*>(c);
  }
  return nullptr;
}

// The curves of a cap arc's edge curve agree: the barycentre is the circle
// point. A circle moved by ten resolutions merged with it does not: 0, with
// the two farthest points reported on the error output.
TEST(ThickUtilGeometry, PointOfAnEdgeCurveFromItsCurves) {
  FactoryScope f;
  const double res = 0.001;
  KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROEdge* arc = CapArc(cyl);
  ASSERT_NE(arc, nullptr);
  KROEdgeCurve* ec = arc->GetCurve();
  ASSERT_GE(ec->GetNbCurves(), 2);
  KROCrvParam start, end;
  arc->GetVerticesParamsOnEdgeCurve(&start, &end);
  for (double r : {0.0, 0.37, 1.0}) {
    const KROCrvParam t(start, end, r);
    KROMathPoint p;
    EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(t, ec, p, res, 1.0), 1);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1e-9);
    EXPECT_TRUE(std::fabs(p.GetZ()) < 1e-9 || std::fabs(p.GetZ() - 10.0) < 1e-9);
    EXPECT_LT(p.DistanceTo(ec->EvalPoint(t)), 1e-9);
  }
  KROCurve* circle = f.Get()->CreateCircle(KROMathAxis(), 5.0, 0.0, 6.28318530717958647692);
  KROCurve* moved = f.Get()->CreateCircle(KROMathAxis(KROMathPoint(10 * res, 0, 0)), 5.0, 0.0, 6.28318530717958647692);
  KROCurve* const members[2] = {circle, moved};
  KROEdgeCurve* bad = f.Get()->CreateMergedCurve(2, members, nullptr, 0.0);
  const KROCrvParam t(0.0, bad);
  KROMathPoint p;
  CapturedStreams captured;
  EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(t, bad, p, res, 1.0), 0);
  captured.End();
  EXPECT_NE(captured.err.find("Non matching parameters on "), std::string::npos);
  EXPECT_NE(captured.err.find("times the model resolution"), std::string::npos);
  EXPECT_NEAR(p.GetX(), 5.0 + 5 * res, 1e-6);
  // A larger allowed spread accepts it.
  EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(t, bad, p, res, 20.0), 1);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { KROhkUtil::GetXYZFromCrvParm(KROCrvParam(0.0, circle), bad, p, res, 1.0); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
}

// Pieces of lines in the parameter plane, judged at their nearest ends:
// two starts (or two ends) give 1 only with agreeing tangents, a start and
// an end give -1 only with opposite tangents, anything else 0.
TEST(ThickUtilGeometry, RelativeOrientationOfPCurvePieces) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  auto line = [&](double u0, double v0, double u1, double v1) {
    return f.Get()->CreatePLine(KROSurParam(u0, v0, plane), KROSurParam(u1, v1, plane), plane);
  };
  auto limits = [](KROPCurve* c) {
    KROCrvLimits l;
    c->GetLimits(l);
    return l;
  };
  struct Case {
    double a[4], b[4];
    int expected;
  };
  const Case cases[] = {
      {{0, 0, 1, 0}, {1, 0, 2, 0}, 0},   // end to start, same way
      {{0, 0, 1, 0}, {0, 0, 0, 1}, 0},   // starts meet, tangents orthogonal
      {{0, 0, 1, 0}, {0, 0, 2, 0}, 1},   // starts meet, same way
      {{0, 0, 1, 0}, {1, 0, 0, 0}, -1},  // start meets end, opposite ways
      {{0, 0, 1, 0}, {2, 0, 1, 0}, 0},   // ends meet, opposite tangents
  };
  for (const Case& c : cases) {
    KROPLine* a = line(c.a[0], c.a[1], c.a[2], c.a[3]);
    KROPLine* b = line(c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(KROhkUtil::GetRelativeOrientation(a, limits(a), b, limits(b)), c.expected);
  }
}

TEST(ThickUtilGeometry, LimitSidesTangentsAndPlaneLimits) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const KROSurLimits box(-1, 2, -3, 4, plane);
  const KROSurParam p(0.5, 0.25, plane);
  const double expected[5][2] = {{-1, 0.25}, {2, 0.25}, {0.5, -3}, {0.5, 4}, {0.5, 0.25}};
  for (int side = 0; side < 5; ++side) {
    KROSurParam out;
    KROhkUtil::SetSurParamOnLimitSide(plane, p, side, out, &box);
    EXPECT_DOUBLE_EQ(out.GetU(), expected[side][0]);
    EXPECT_DOUBLE_EQ(out.GetV(), expected[side][1]);
  }
  KROCurve* line = f.Get()->CreateLine(KROMathPoint(1, 1, 1), KROMathPoint(1, 4, 5));
  const KROMathDirection d = KROhkUtil::GetTangentDirection(line, KROCrvParam(0.3, line));
  EXPECT_NEAR(d.GetY(), 0.6, 1e-12);
  EXPECT_NEAR(d.GetZ(), 0.8, 1e-12);
  // Plane limits grow to the box's corners projected; a box inside grows
  // nothing; other surfaces answer 0.
  KROSurLimits l(0, 1, 0, 1, plane);
  EXPECT_EQ(KROhkUtil::ExtendPlaneLimitsToBox(plane, KROMathBox(KROMathPoint(-2, 0, 5), KROMathPoint(3, 7, 9)), l), 1);
  KROSurParam corner;
  plane->GetParamOfPoint(KROMathPoint(-2, 7, 0), corner);
  EXPECT_EQ(l.IsContaining(corner, 1e-9), 1);
  plane->GetParamOfPoint(KROMathPoint(3, 0, 0), corner);
  EXPECT_EQ(l.IsContaining(corner, 1e-9), 1);
  EXPECT_EQ(KROhkUtil::ExtendPlaneLimitsToBox(plane, KROMathBox(KROMathPoint(0, 1, 0), KROMathPoint(1, 2, 3)), l), 0);
  KROSurface* sphere = f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 3.0);
  EXPECT_EQ(KROhkUtil::ExtendPlaneLimitsToBox(sphere, KROMathBox(KROMathPoint(0, 1, 0), KROMathPoint(1, 2, 3)), l), 0);
}

// Faces that do not span a closure of their surface (a half of the
// cylinder's lateral face, a cap) write nothing.
TEST(ThickUtilGeometry, ClosureEdgeCurvesNeedAFaceSpanningTheClosure) {
  FactoryScope f;
  KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  for (KROCell* c : Cells(cyl, 2)) {
    KROSurLimits limits;
    KROEdgeCurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    KROSurClosure closures[4];
    int16_t signs[4] = {7, 7, 7, 7};
    EXPECT_EQ(KROhkUtil::FindClosureEdgeCurves(static_cast<KROFace*>(c), limits, curves, closures, signs), 0);
    EXPECT_EQ(limits.IsEmpty(), 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(curves[i], nullptr);
      EXPECT_EQ(signs[i], 7);
    }
  }
}

TEST(ThickUtilGeometry, CellFilters) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  const int32_t key = KROGiveUniqueAttributeKey();
  KROCell* face = Cells(box, 2)[0];
  KROCell* edge = Cells(box, 1)[0];
  face->PutAttribute(key, static_cast<int32_t>(1));
  int32_t carries[3] = {2, key, 1};
  EXPECT_EQ(KROhkUtilCellAttributeFilter(face, carries), 1);
  EXPECT_EQ(KROhkUtilCellAttributeFilter(Cells(box, 2)[1], carries), 0);
  EXPECT_EQ(KROhkUtilCellAttributeFilter(edge, carries), 0);
  int32_t lacks[3] = {-1, key, 0};
  EXPECT_EQ(KROhkUtilCellAttributeFilter(face, lacks), 0);
  EXPECT_EQ(KROhkUtilCellAttributeFilter(edge, lacks), 1);
  EXPECT_EQ(KROhkUtilRejectAll(face, nullptr), 0);
  EXPECT_EQ(KROhkUtilAcceptAll(face, nullptr), 1);
}

}  // namespace

namespace {

KROMathPoint Pt(KROVertex* v) { return kro_fixtures::VertexPoint(v); }

// The two vertices of a cylinder's cap are joined by its two arcs: the
// walk gives one, then the other, then none; the points answered are the
// vertices' points on each arc.
TEST(ThickUtilTopology, EdgesBetweenTwoVertices) {
  FactoryScope f;
  KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROEdge* arc = CapArc(cyl);
  ASSERT_NE(arc, nullptr);
  KROVertex *v1 = nullptr, *v2 = nullptr;
  arc->GetVertices(&v1, &v2);
  KROBoundedCellsIterator* it = v1->CreateBoundedCellsIterator(cyl);
  std::vector<KROEdge*> joined;
  KROEdge* e = nullptr;
  do {
    int16_t o = 0;
    KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
    e = KROhkUtil::NextBetweenVertices(v1, v2, cyl, e, &o, &p1, &p2, it);
    if (!e) {
      EXPECT_EQ(o, 0);
      break;
    }
    joined.push_back(e);
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    EXPECT_EQ(o, s == v1 ? 1 : -1);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_LT(p1->GetMathPoint().DistanceTo(Pt(v1)), 1e-9);
    EXPECT_LT(p2->GetMathPoint().DistanceTo(Pt(v2)), 1e-9);
  } while (joined.size() < 4);
  delete it;
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_NE(joined[0], joined[1]);
  // Without an iterator: the first only; a previous edge needs one.
  EXPECT_EQ(KROhkUtil::NextBetweenVertices(v1, v2, cyl, nullptr, nullptr, nullptr, nullptr), joined[0]);
  CapturedStreams quiet;
  const CaughtError err = CatchError([&] { KROhkUtil::NextBetweenVertices(v1, v2, cyl, joined[0], nullptr, nullptr, nullptr); });
  quiet.End();
  EXPECT_EQ(err.key, "TopOpIntShell");
}

// Each vertex of each box edge, on each face of the edge: the pcurve at
// the parameter answered is the vertex, whichever way it is asked.
TEST(ThickUtilTopology, VertexOnTheEdgesPCurveOfAFace) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  for (KROCell* c : Cells(box, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    KROListPtrKROCell faces;
    e->GetBnddFaces(box, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      const int16_t side = e->GetSideOnFace(face);
      for (int16_t vs : {1, -1, 0}) {
        for (KROVertex* v : {s, t}) {
          if (vs == 1 && v != s) continue;
          if (vs == -1 && v != t) continue;
          KROPCurve* p = nullptr;
          KROCrvParam param;
          KROhkUtil::GetVtxGeomOnEdgAndFace(v, vs, e, side, face, &p, param);
          ASSERT_NE(p, nullptr);
          EXPECT_LT(p->EvalPoint(param).DistanceTo(Pt(v)), 1e-9);
        }
      }
    }
  }
}

// Circles r = 5 and r = 6 about one axis, both parametrised by arc length:
// the points at 5 theta and 6 theta are one apart.
TEST(ThickUtilTopology, OffsetParameterCheck) {
  FactoryScope f;
  KROGeoFactory* g = f.Get();
  KROEdgeCurve* inner = g->CreateEdgeCurve(g->CreateCircle(KROMathAxis(), 5.0, 0.0, 6.28318530717958647692));
  KROEdgeCurve* outer = g->CreateEdgeCurve(g->CreateCircle(KROMathAxis(), 6.0, 0.0, 6.28318530717958647692));
  const double res = 0.001;
  EXPECT_EQ(KROhkUtil::CheckECrvOffsetParm(KROCrvParam(5.0, inner), inner, KROCrvParam(6.0, outer), outer, 1.0, res, 1.0), 1);
  EXPECT_EQ(KROhkUtil::CheckECrvOffsetParm(KROCrvParam(5.0, inner), inner, KROCrvParam(6.0, outer), outer, 1.0 + 25 * res,
                                           res, 1.0),
            1);
  CapturedStreams captured;
  EXPECT_EQ(KROhkUtil::CheckECrvOffsetParm(KROCrvParam(5.0, inner), inner, KROCrvParam(6.0, outer), outer, 2.0, res, 1.0), 0);
  captured.End();
  EXPECT_NE(captured.err.find("but should be equal to 2"), std::string::npos);
  // Limits from two points of the edge curve, in either order.
  KROPointOnEdgeCurve* a = g->CreatePointOnEdgeCurve(inner, KROCrvParam(7.0, inner), inner);
  KROPointOnEdgeCurve* b = g->CreatePointOnEdgeCurve(inner, KROCrvParam(2.0, inner), inner);
  KROhkUtil::SetECrvLimitsFromPoecs(inner, a, b);
  KROCrvLimits l;
  inner->GetLimits(l);
  EXPECT_DOUBLE_EQ(l.GetLowValue(), 2.0);
  EXPECT_DOUBLE_EQ(l.GetHighValue(), 7.0);
}

}  // namespace

namespace {

// One face covering the whole cylinder r = 5, h = 10, its seam used on
// both borders: the seam's edge curve on both sides of u, the limits
// between u = 0 and 10 pi, both pcurves running along the seam.
TEST(ThickUtilGeometry, ClosureEdgeCurvesOfAFaceSpanningTheClosure) {
  FactoryScope f;
  kro_test::Solid skin = kro_test::BuildCylinderSkin(f, 5.0, 10.0);
  KROFace* face = skin.faces[0];
  KROSurLimits limits;
  KROEdgeCurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
  KROSurClosure closures[4];
  int16_t signs[4] = {7, 7, 7, 7};
  ASSERT_EQ(KROhkUtil::FindClosureEdgeCurves(face, limits, curves, closures, signs), 1);
  KROEdgeCurve* seam = skin.edges[4]->GetCurve();
  EXPECT_EQ(curves[0], seam);
  EXPECT_EQ(curves[1], seam);
  EXPECT_EQ(curves[2], nullptr);
  EXPECT_EQ(curves[3], nullptr);
  EXPECT_EQ(closures[0].GetIsoKind(), 1);
  EXPECT_EQ(closures[1].GetIsoKind(), 1);
  EXPECT_EQ(signs[0], 1);
  EXPECT_EQ(signs[1], 1);
  EXPECT_EQ(signs[2], 7);
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(limits.GetUMin(), 0.0, 1e-12);
  EXPECT_NEAR(limits.GetUMax(), 10.0 * pi, 1e-12);
  EXPECT_NEAR(limits.GetVMin(), 0.0, 1e-12);
  EXPECT_NEAR(limits.GetVMax(), 10.0, 1e-12);
}

}  // namespace
