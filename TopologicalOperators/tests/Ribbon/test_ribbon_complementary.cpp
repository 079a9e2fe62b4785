// The complement of a cell across its link: of an edge beyond one of its
// end vertices, of a face beyond one of its loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "RibbonTestSupport.h"
#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROHybridFixtures.h"
#include "KROLoop.h"
#include "KROPCurve.h"
#include "KROSurParam.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROMathConstants.h"
#include "KROSolidFixtures.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

using hyb_test::PointOf;

struct ComplCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> build;
  KROMathPoint link, other;  // the edge's vertices: the link, the other one
};

void PrintTo(const ComplCase& c, std::ostream* os) { *os << c.name; }

// The edge of the solid joining the two points (either way).
KROEdge* EdgeBetween(const kro_test::Solid& s, const KROMathPoint& a, const KROMathPoint& b, double tol) {
  for (KROEdge* e : s.edges) {
    KROVertex *vs = nullptr, *ve = nullptr;
    e->GetVertices(&vs, &ve);
    if (!vs || !ve) continue;
    if ((PointOf(vs).DistanceTo(a) <= tol && PointOf(ve).DistanceTo(b) <= tol) ||
        (PointOf(vs).DistanceTo(b) <= tol && PointOf(ve).DistanceTo(a) <= tol))
      return e;
  }
  return nullptr;
}

class RibbonComplementary : public ribbon_test::WithFactory<::testing::TestWithParam<ComplCase>> {};

TEST_P(RibbonComplementary, EdgeBeyondAVertex) {
  const ComplCase& c = GetParam();
  const double r = f->GetResolution(0);
  kro_test::Solid s = c.build(f);
  KROEdge* edge = EdgeBetween(s, c.link, c.other, 10 * r);
  ASSERT_NE(edge, nullptr);
  KROVertex *vs = nullptr, *ve = nullptr;
  edge->GetVertices(&vs, &ve);
  const bool atStart = PointOf(vs).DistanceTo(c.link) <= 10 * r;
  KROVertex* link = atStart ? vs : ve;
  KROListPtrKROCell result;
  GetComplementaryCell(s.body, edge, link, result);
  ASSERT_EQ(result.Size(), 1);
  KROEdge* e = static_cast<KROEdge*>(result[1]);
  ASSERT_EQ(e->GetDimension(), 1);
  int16_t o = 0, o0 = 0;
  KROEdgeCurve* curve = e->GetCurve(&o);
  EXPECT_EQ(curve, edge->GetCurve(&o0));
  EXPECT_EQ(o, o0);
  KROVertex *ns = nullptr, *ne = nullptr;
  e->GetVertices(&ns, &ne);
  // The link bounds the complement on the side facing the edge.
  EXPECT_EQ(atStart ? ne : ns, link);
  KROVertex* far = atStart ? ns : ne;
  ASSERT_NE(far, link);
  // The far vertex sits at the curve's maximal limit on the other side.
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  KROCrvParam a, b;
  ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&a, &b));
  const double farParam = atStart ? a.GetParam() : b.GetParam();
  // Either the curve ends there, or one of its pcurves reaches a side of
  // its surface's maximal limits (and all stay within them).
  bool onSide = std::fabs(farParam - max.GetLowValue()) <= r || std::fabs(farParam - max.GetHighValue()) <= r;
  for (int i = 1; i <= curve->GetNbCurves(); ++i) {
    KROPCurve* p = dynamic_cast<KROPCurve*>(curve->GetCurve(i));
    if (!p) continue;
    KROCrvParam t;
    curve->TransferParam(curve, KROCrvParam(farParam, curve), p, t);
    const KROSurParam uv = p->EvalSurParam(t);
    KROSurLimits m;
    p->GetSurface()->GetMaxLimits(m);
    const double tol = 1e-9 * (1 + m.GetUMax() - m.GetUMin() + m.GetVMax() - m.GetVMin());
    EXPECT_TRUE(uv.GetU() >= m.GetUMin() - tol && uv.GetU() <= m.GetUMax() + tol && uv.GetV() >= m.GetVMin() - tol &&
                uv.GetV() <= m.GetVMax() + tol);
    onSide = onSide || std::fabs(uv.GetU() - m.GetUMin()) <= tol || std::fabs(uv.GetU() - m.GetUMax()) <= tol ||
             std::fabs(uv.GetV() - m.GetVMin()) <= tol || std::fabs(uv.GetV() - m.GetVMax()) <= tol;
  }
  EXPECT_TRUE(onSide);
  // The complement and the edge lie on opposite sides of the link.
  KROMathVector away = PointOf(far) - PointOf(link);
  KROMathVector back = PointOf(atStart ? ve : vs) - PointOf(link);
  const KROMathPoint mid = curve->EvalPoint(0.5 * (a.GetParam() + b.GetParam()));
  EXPECT_LT((mid - PointOf(link)) * back, 0.0);
  EXPECT_GT(away.Norm(), r);
}

const double kR = 5.0;
kro_test::Solid Box(KROGeoFactory* f) { return ribbon_test::BoxB(f, 0); }

INSTANTIATE_TEST_SUITE_P(
    Solids, RibbonComplementary,
    ::testing::Values(
        ComplCase{"BoxEdgeOrigin", Box, {0, 0, 0}, {10, 0, 0}},
        ComplCase{"BoxEdgeFarEnd", Box, {10, 0, 0}, {0, 0, 0}},
        ComplCase{"BoxEdgeVertical", Box, {10, 20, 30}, {10, 20, 0}},
        ComplCase{"CylinderSeamAtStart",
                  [](KROGeoFactory* f) {
                    return kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), kR, 0);
                  },
                  {kR, 0, 0}, {kR, 0, 10}},
        ComplCase{"SphereMeridianAtEquator",
                  [](KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), kR, 0); },
                  {kR, 0, 0}, {0, 0, kR}}),
    [](const ::testing::TestParamInfo<ComplCase>& i) { return std::string(i.param.name); });

class RibbonComplementaryInput : public ribbon_test::WithFactory<::testing::Test> {};

// A link off the edge and a cell of another dimension are refused, nothing
// made.
TEST_F(RibbonComplementaryInput, BadCellsAreRefused) {
  kro_test::Solid s = Box(f);
  const double r = f->GetResolution(0);
  KROEdge* edge = EdgeBetween(s, {0, 0, 0}, {10, 0, 0}, 10 * r);
  KROEdge* other = EdgeBetween(s, {0, 20, 30}, {10, 20, 30}, 10 * r);
  ASSERT_TRUE(edge && other);
  KROVertex *vs = nullptr, *ve = nullptr;
  other->GetVertices(&vs, &ve);
  KROListPtrKROCell result;
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, edge, vs, result); }), 0x20008);
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, edge, other, result); }), 0x20014);
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, edge, nullptr, result); }), 0x20020);
  EXPECT_EQ(result.Size(), 0);
}

// On a sphere (r = 5, poles on z) the meridian from the equator point
// (5, 0, 0) to the north pole: its curve's maximal limits run far beyond the
// sphere, but the complement stops where its pcurves leave the sphere's
// parameter box. Beyond the pole nothing is left; beyond the equator point
// it runs down to the south pole, a quarter circle.
TEST_F(RibbonComplementaryInput, SphereMeridianStopsAtThePoles) {
  const double r = f->GetResolution(0);
  kro_test::Solid s = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), kR, 0);
  KROEdge* meridian = EdgeBetween(s, {kR, 0, 0}, {0, 0, kR}, 10 * r);
  ASSERT_NE(meridian, nullptr);
  KROVertex *vs = nullptr, *ve = nullptr;
  meridian->GetVertices(&vs, &ve);
  KROVertex* pole = PointOf(vs).DistanceTo(KROMathPoint(0, 0, kR)) <= 10 * r ? vs : ve;
  KROVertex* equator = pole == vs ? ve : vs;
  KROListPtrKROCell result;
  const int before = f->GetNbObjects();
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, meridian, pole, result); }), 0x20008);
  EXPECT_EQ(result.Size(), 0);
  EXPECT_EQ(f->GetNbObjects(), before);
  GetComplementaryCell(s.body, meridian, equator, result);
  ASSERT_EQ(result.Size(), 1);
  KROEdge* e = static_cast<KROEdge*>(result[1]);
  KROVertex *ns = nullptr, *ne = nullptr;
  e->GetVertices(&ns, &ne);
  KROVertex* far = ns == equator ? ne : ns;
  ASSERT_NE(far, equator);
  EXPECT_LE(PointOf(far).DistanceTo(KROMathPoint(0, 0, -kR)), r);
  // Every point of it lies on the sphere, in the half plane y = 0, x >= 0.
  KROCrvParam a, b;
  ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&a, &b));
  for (double t : {0.1, 0.37, 0.5, 0.81, 0.99}) {
    const KROMathPoint p = e->GetCurve()->EvalPoint(a.GetParam() + t * (b.GetParam() - a.GetParam()));
    EXPECT_NEAR(p.DistanceTo(KROMathPoint(0, 0, 0)), kR, r) << t;
    EXPECT_NEAR(p.GetY(), 0.0, r) << t;
    EXPECT_GT(p.GetX(), -r) << t;
    EXPECT_LT(p.GetZ(), r) << t;
  }
}

// The loop of a face holding an edge, and the signed area of a loop.
KROLoop* LoopOf(KROFace* face, KROCell* edge) { return static_cast<KROLoop*>(face->GetDomainOfBorderCell(edge)); }

using ribbon_test::LoopAt;

// The copy of `loop` of `face` in `copy` of `made`: the same edges, last
// first, each with the opposite orientation and the same pcurve.
void ExpectReversedCopy(KROFace* face, KRODomain* loop, KROFace* made, KRODomain* copy) {
  const int n = loop->GetNbCellUses();
  ASSERT_EQ(copy->GetNbCellUses(), n);
  for (int i = 1; i <= n; ++i) {
    int16_t o = 0, oc = 0;
    KROCell* edge = loop->GetCell(i, &o);
    KROCell* copied = copy->GetCell(n + 1 - i, &oc);
    EXPECT_EQ(copied, edge) << i;
    EXPECT_EQ(oc, -o) << i;
    EXPECT_EQ(edge->GetGeometryOnCell(made, oc), edge->GetGeometryOnCell(face, o)) << i;
  }
}

struct FaceComplCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> build;
  int face;
  int location;    // the loop crossed: its first edge is the link
  bool viaVertex;  // the link is that edge's start vertex
  double loopArea;  // closed-form area of the face inside the loop crossed
};

void PrintTo(const FaceComplCase& c, std::ostream* os) { *os << c.name; }

class RibbonComplementaryFace : public ribbon_test::WithFactory<::testing::TestWithParam<FaceComplCase>> {};

// The complement of a face across a loop: on the same surface with the
// same sense, bounded by the loop walked backwards (a hole's copy is the
// outer loop: the disc; the outer loop's copy is a hole inside the border
// of the surface's maximal limits). The copy's signed area is the loop's
// with the other sign.
TEST_P(RibbonComplementaryFace, AcrossTheLoopOfTheLink) {
  const FaceComplCase& c = GetParam();
  kro_test::Solid s = c.build(f);
  KROFace* face = s.faces[static_cast<size_t>(c.face)];
  KROLoop* loop = LoopAt(face, c.location);
  ASSERT_NE(loop, nullptr);
  KROEdge* edge = static_cast<KROEdge*>(loop->GetCell(1));
  KROVertex *vs = nullptr, *ve = nullptr;
  edge->GetVertices(&vs, &ve);
  KROCell* link = c.viaVertex ? static_cast<KROCell*>(vs) : edge;
  ASSERT_EQ(LoopOf(face, edge), loop);
  KROBody* creation = f->CreateBody();
  KRODomain* skin = creation->CreateShell(3);
  creation->AddDomain(skin);
  KROListPtrKROCell result;
  GetComplementaryCell(s.body, face, link, result, creation, skin);
  ASSERT_EQ(result.Size(), 1);
  ASSERT_EQ(result[1]->GetDimension(), 2);
  KROFace* made = static_cast<KROFace*>(result[1]);
  EXPECT_EQ(skin->Owns(made), 1);
  int16_t o = 0, om = 0;
  EXPECT_EQ(made->GetSurface(&om), face->GetSurface(&o));
  EXPECT_EQ(om, o);
  const int location = loop->GetLocation();
  KROLoop* copy = LoopAt(made, -location);
  ASSERT_NE(copy, nullptr);
  ExpectReversedCopy(face, loop, made, copy);
  EXPECT_NEAR(copy->CalcArea(), -location * c.loopArea, 1e-9 * c.loopArea);
  EXPECT_NEAR(loop->CalcArea(), location * c.loopArea, 1e-9 * c.loopArea);
  if (location == 1) {
    // The border of the maximal limits: 4 edges around their whole box.
    KROLoop* border = LoopAt(made, 1);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetNbCellUses(), 4);
    // The maximal limits, cut to the model size around the face where the
    // surface has no end: a closed cylinder's whole turn.
    KROSurLimits max;
    face->GetSurface()->GetMaxLimits(max);
    const double model = f->GetModelSize();
    const double du = std::min(max.GetUMax() - max.GetUMin(), model);
    const double dv = std::min(max.GetVMax() - max.GetVMin(), model);
    EXPECT_NEAR(border->CalcArea(), du * dv, 1e-9 * du * dv);
    EXPECT_GT(border->CalcArea(), c.loopArea);
  } else {
    EXPECT_EQ(made->GetNbDomains(), 1);
  }
  EXPECT_EQ(made->Check(), 0);
}

kro_test::Solid HoledPlate(KROGeoFactory* f) { return kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0); }
kro_test::Solid SeamedCylinder(KROGeoFactory* f) {
  return kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), kR, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, RibbonComplementaryFace,
    ::testing::Values(FaceComplCase{"HoleByEdge", HoledPlate, 0, -1, false, 4 * KROPI},
                      FaceComplCase{"HoleByVertex", HoledPlate, 0, -1, true, 4 * KROPI},
                      FaceComplCase{"PlateOuterByEdge", HoledPlate, 0, 1, false, 400},
                      FaceComplCase{"BoxSideByVertex", Box, 2, 1, true, 600},
                      FaceComplCase{"CylinderSideByVertex", SeamedCylinder, 2, 1, true, 2 * KROPI * kR * 10}),
    [](const ::testing::TestParamInfo<FaceComplCase>& i) { return std::string(i.param.name); });

// A complement that cannot join the domain asked (a wire of a frozen body)
// is not made: the factory holds what it held.
TEST_F(RibbonComplementaryInput, NothingStaysWhenTheDomainRefuses) {
  kro_test::Solid s = Box(f);
  const double r = f->GetResolution(0);
  KROEdge* edge = EdgeBetween(s, {0, 0, 0}, {10, 0, 0}, 10 * r);
  ASSERT_NE(edge, nullptr);
  KROVertex *vs = nullptr, *ve = nullptr;
  edge->GetVertices(&vs, &ve);
  KROBody* creation = f->CreateBody();
  KROBody* frozen = f->CreateBody();
  KRODomain* wire = frozen->CreateWire();
  frozen->AddDomain(wire);
  frozen->Freeze();
  KROListPtrKROCell result;
  const int before = f->GetNbObjects();
  EXPECT_NE(ribbon_test::Raised([&] { GetComplementaryCell(s.body, edge, ve, result, creation, wire); }), -1);
  EXPECT_EQ(result.Size(), 0);
  EXPECT_EQ(f->GetNbObjects(), before);
  EXPECT_EQ(wire->GetNbCellUses(), 0);
}

// A link on another face, a face as link: refused, nothing made.
TEST_F(RibbonComplementaryInput, FaceLinksMustBoundTheFace) {
  kro_test::Solid s = HoledPlate(f);
  kro_test::Solid other = Box(f);
  KROListPtrKROCell result;
  const int before = f->GetNbObjects();
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, s.faces[0], other.edges[0], result); }), 0x20008);
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, s.faces[0], other.faces[0], result); }),
            0x20014);
  EXPECT_EQ(ribbon_test::Raised([&] { GetComplementaryCell(s.body, s.vertices[0], s.vertices[1], result); }),
            0x20014);
  EXPECT_EQ(result.Size(), 0);
  EXPECT_EQ(f->GetNbObjects(), before);
}

}  // namespace
