// Point tracks: a nuplet whose track degenerates to a point, as the section
// of B by a plane that only touches it at a corner does on each face and
// edge through that corner. Its track is a vertex located on its support,
// evaluated through its point on the support's geometry, and it follows
// the vertex kept when it is joined to a neighbour.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

constexpr int kBottom = 0, kFaceX0 = 2;

// A solution whose one track is a point.
class PointGeoNuplet : public KROTopRibGeoNuplet {
 public:
  explicit PointGeoNuplet(KROGeometry* point) : _point(point) {}
  int32_t GetDimension() override { return 1; }
  KROGeometry* GetTrack(int) override { return _point; }
  int16_t GetTrackDimension(int) override { return 0; }
  void SetTrack(int, KROGeometry* track) override { _point = track; }
  int32_t GetSide(int) override { return -1; }

 private:
  KROGeometry* _point;
};

// The point of a face or an edge of B at x, as its point on the face's
// surface or on the edge's curve.
KROPoint* PointOn(KROGeoFactory* f, KROCell* cell, const KROMathPoint& x) {
  if (cell->GetDimension() == 2) {
    KROSurface* surface = static_cast<KROFace*>(cell)->GetSurface();
    KROSurParam uv;
    surface->GetParamOfPoint(x, uv);
    return f->CreatePointOnSurface(surface, uv);
  }
  KROEdgeCurve* curve = static_cast<KROEdge*>(cell)->GetCurve();
  KROCrvParam t;
  curve->GetParamOfPoint(x, t);
  return f->CreatePointOnEdgeCurve(curve, t, curve);
}

// A nuplet of the section family on the cell whose solution is the point x
// of the cell, its raw track made. The solution is computed on the
// nuplet's own support, the copy of the cell in the creation body.
KROTopRibNuplet* PointNuplet(ribbon_test::SectionStep& step, KROTopRibSupport& support, const KROMathPoint& x) {
  KROTopRibSupport* supports[1] = {&support};
  KROTopRibNuplet* n = step.tool->CreateNuplet(supports, 1);
  n->SetTool(step.tool);
  n->SetGeoNuplet(new PointGeoNuplet(PointOn(n->GetFactory(), n->GetSupp(1)->GetSuppCell(), x)));
  n->CreateRawTrack(1);
  return n;
}

struct LocatedPoint {
  std::string name;
  int face;  // a face of B, or -1 for the edge x = y = 0
  KROMathPoint at;
  int32_t code;  // its location on the support
  KROMathVector axis;  // the support's normal direction (null on an edge)
};

void PrintTo(const LocatedPoint& c, std::ostream* os) { *os << c.name; }

class RibbonPointTrack : public ribbon_test::WithFactory<::testing::TestWithParam<LocatedPoint>> {};

// The point track is a vertex of the creation body, located inside (1), on
// the boundary (12) or outside (2) its face, or on its edge (1); it
// evaluates to its point and, on a face, to the face's normal.
TEST_P(RibbonPointTrack, LocatedAndEvaluatedOnItsSupport) {
  const LocatedPoint& c = GetParam();
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep step(f, box, kFaceX0, KROMathPoint(0, 0, 0), KROMathVector(1, 1, 1));
  KROCell* cell = nullptr;
  if (c.face >= 0) {
    cell = box.faces[static_cast<size_t>(c.face)];
  } else {
    for (KROEdge* e : box.edges)
      if (e->IsOnBorder(box.faces[kBottom]) == 0 && e->IsOnBorder(box.faces[kFaceX0]) && e->IsOnBorder(box.faces[1]))
        cell = e;
  }
  ASSERT_NE(cell, nullptr);
  KROTopRibSupport support(cell, 1, 1, 1);
  KROTopRibNuplet* n = PointNuplet(step, support, c.at);
  // The nuplet rolls on the cell's copy.
  cell = step.macro->GetSupportImage(cell);
  ASSERT_NE(cell, support.GetSuppCell());
  ASSERT_EQ(n->GetSupp(1)->GetSuppCell(), cell);
  ASSERT_TRUE(n->IsVertexTrack(1));
  KROVertex* v = static_cast<KROVertex*>(n->GetTrack(1));
  EXPECT_TRUE(v->IsModifiable());
  EXPECT_NEAR(At(v).DistanceTo(c.at), 0.0, 1e-12);
  KROListPtrKROCell pieces;
  KRORawCollint codes;
  if (c.face >= 0)
    n->GetVertexLocationInFace(v, static_cast<KROFace*>(cell), pieces, codes);
  else
    n->GetVertexLocationInEdge(v, static_cast<KROEdge*>(cell), pieces, codes);
  ASSERT_EQ(pieces.Size(), 1);
  EXPECT_EQ(pieces[1], v);
  EXPECT_EQ(codes[1], c.code);
  // The solution's point stays what is evaluated once the solution is gone.
  n->UnsetGeoNuplet();
  KROMathPoint p;
  KROMathVector normal;
  if (c.face >= 0) {
    ASSERT_TRUE(n->EvalOnNuplet(1, KROCrvParam(), &p, &normal));
    EXPECT_NEAR((normal ^ c.axis).Norm(), 0.0, 1e-12);
    EXPECT_GT(normal.Norm(), 0.0);
  } else {
    ASSERT_TRUE(n->EvalOnNuplet(1, KROCrvParam(), &p, nullptr));
    EXPECT_FALSE(n->EvalOnNuplet(1, KROCrvParam(), &p, &normal));
  }
  EXPECT_NEAR(p.DistanceTo(c.at), 0.0, 1e-12);
  delete n;
}

INSTANTIATE_TEST_SUITE_P(
    OnB, RibbonPointTrack,
    ::testing::Values(LocatedPoint{"InsideX0", kFaceX0, KROMathPoint(0, 5, 5), 1, KROMathVector(1, 0, 0)},
                      LocatedPoint{"CornerOfX0", kFaceX0, KROMathPoint(0, 0, 0), 12, KROMathVector(1, 0, 0)},
                      LocatedPoint{"BeyondX0", kFaceX0, KROMathPoint(0, -3, 5), 2, KROMathVector(1, 0, 0)},
                      LocatedPoint{"CornerOfBottom", kBottom, KROMathPoint(0, 0, 0), 12, KROMathVector(0, 0, 1)},
                      LocatedPoint{"OnTheEdgeXY0", -1, KROMathPoint(0, 0, 7), 1, KROMathVector()}),
    [](const ::testing::TestParamInfo<LocatedPoint>& i) { return i.param.name; });

// The section of x = 0 by y = z runs from the corner (0, 0, 0); the bottom
// face only touches that plane there, so its nuplet is the point track at
// the corner on a vertex of its own. Joined, one vertex is kept at the
// corner: the point nuplet's track and its solution become that vertex and
// its point, which still holds the point on the bottom's plane, so that the
// nuplet still evaluates to the corner with the bottom's normal. Both
// orders: the section's vertex kept, then the point's.
class RibbonPointJoin : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {};

TEST_P(RibbonPointJoin, PointTrackFollowsTheKeptVertex) {
  const bool pointFirst = GetParam();
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep step(f, box, kFaceX0, KROMathPoint(0, 0, 0), KROMathVector(0, 1, -1));
  KROTopRib rib;
  const int32_t inner = step.SeedInside(rib);
  ASSERT_NE(inner, 0);
  KROTopRibNuplet* section = rib.GetNuplet(inner);
  const KROMathPoint corner(0, 0, 0);
  const int end = ribbon_test::EndAt(section, corner);
  ASSERT_NE(end, 0);
  KROTopRibSupport bottom(box.faces[kBottom], 1, 1, 1);
  KROTopRibNuplet* point = PointNuplet(step, bottom, corner);
  KROVertex* own = point->GetEndVertex(1, 1);
  // Both nuplets roll on the copy of B's bottom.
  KROFace* bottomCopy = step.macro->GetSupportImage(box.faces[kBottom]);
  ASSERT_NE(bottomCopy, box.faces[kBottom]);
  KROPoint* onBottom = KROTopRibNuplet::GetPointOnSupport(own, bottomCopy);
  ASSERT_NE(onBottom, nullptr);
  KROVertex* sectionEnd = section->GetEndVertex(end, 1);
  ASSERT_NE(own, sectionEnd);
  if (pointFirst)
    rib.ConnectNuplet(point, -end, section, end, nullptr);
  else
    rib.ConnectNuplet(section, end, point, -end, nullptr);
  KROVertex* kept = pointFirst ? own : sectionEnd;
  EXPECT_EQ(section->GetEndVertex(end, 1), kept);
  EXPECT_EQ(point->GetEndVertex(1, 1), kept);
  EXPECT_EQ(point->GetEndVertex(-1, 1), kept);
  EXPECT_EQ(point->GetTrack(1), kept);
  EXPECT_EQ(point->GetGeoNuplet()->GetTrack(0), kept->GetPoint());
  EXPECT_NE(KROTopRibNuplet::GetPointOnSupport(kept, bottomCopy), nullptr);
  EXPECT_NEAR(At(kept).DistanceTo(corner), 0.0, 1e-12);
  KROMathPoint p;
  KROMathVector normal;
  ASSERT_TRUE(point->EvalOnNuplet(1, KROCrvParam(), &p, &normal));
  EXPECT_NEAR(p.DistanceTo(corner), 0.0, 1e-12);
  EXPECT_NEAR((normal ^ KROMathVector(0, 0, 1)).Norm(), 0.0, 1e-12);
  delete point;
}

INSTANTIATE_TEST_SUITE_P(BothOrders, RibbonPointJoin, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("PointKept") : std::string("SectionKept");
                         });

}  // namespace
