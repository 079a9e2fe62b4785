// The planar ribbon maker: the planar end shell inside the support body's
// box, the refusals of the maker, and a relimitation ribbon from a vertex
// of the blend strip along the plane its inside direction and normal span.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdgeCurve.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROPointOnSurface.h"
#include "KROMathDirection.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROPlanarRibMaker.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

double Area(const KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  return mp->GetArea();
}

KROMathPoint Turn(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const double a = KROPI / 6.0, c = std::cos(a), s = std::sin(a);
  const KROMathVector v = p - KROMathPoint(0, 0, 0);
  return KROMathPoint(7, -4, 2) + v * c + (axis ^ v) * s + axis * ((axis * v) * (1.0 - c));
}
KROMathVector TurnV(const KROMathVector& v, bool turned) {
  return Turn(KROMathPoint(0, 0, 0) + v, turned) - Turn(KROMathPoint(0, 0, 0), turned);
}

class PlanarRibMaker : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {};

// The default ending shell through (5, 10, 15) of B spanned by x and y:
// one face of the other body, the plane z = 15 cut by B's box (200), the
// parameter of the point on it, the first vector handed back.
TEST_P(PlanarRibMaker, PlanarShellInsideTheSupportBodysBox) {
  const bool t = GetParam();
  kro_test::Solid b = kro_test::BuildCuboid(f, Turn(KROMathPoint(0, 0, 0), t), Turn(KROMathPoint(10, 0, 0), t),
                                            Turn(KROMathPoint(0, 20, 0), t), Turn(KROMathPoint(0, 0, 30), t), 0);
  KROBody* other = f->CreateBody();
  KRODomain* shell = nullptr;
  KROFace* face = nullptr;
  KROSurParam at;
  KROMathVector out(0, 0, 0);
  const KROMathPoint p = Turn(KROMathPoint(5, 10, 15), t);
  const KROMathVector u = TurnV(KROMathVector(1, 0, 0), t), w = TurnV(KROMathVector(0, 1, 0), t);
  KROPlanarRibMaker::CreatePlanarShell(p, u, w, 0, b.body, other, shell, face, at, out);
  ASSERT_NE(shell, nullptr);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(other->HoldsDomain(shell));
  EXPECT_EQ(shell->GetNbCellUses(), 1);
  EXPECT_LE(face->GetSurface()->EvalPoint(at).DistanceTo(p), f->GetResolution());
  EXPECT_LE((out - u).Norm(), KROEpsg);
  // B's box is B itself only in place; turned, the box is larger.
  if (!t) EXPECT_NEAR(Area(face), 200.0, 1e-4 * 200.0);
  // Parallel vectors, or a missing body, make nothing.
  const int objects = f->GetNbObjects();
  EXPECT_EQ(Raised([&] { KROPlanarRibMaker::CreatePlanarShell(p, u, u, 0, b.body, other, shell, face, at, out); }),
            23);
  EXPECT_EQ(Raised([&] { KROPlanarRibMaker::CreatePlanarShell(p, u, w, 0, nullptr, other, shell, face, at, out); }),
            23);
  EXPECT_EQ(f->GetNbObjects(), objects);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, PlanarRibMaker, ::testing::Values(false, true));

// A support position other than 1 or 2 and a second SetSecondDirection
// raise 0x20018, as does WasExitReached without exit; a direction other
// than +1 or -1 raises 0x20013.
TEST(PlanarRibMakerRefusals, PositionsDirectionsAndExit) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid b = ribbon_test::BoxB(f, 0);
    KROBody* other = f->CreateBody();
    const KROMathVector y(0, 1, 0);
    EXPECT_EQ(Raised([&] { KROPlanarRibMaker m(b.body, b.shell, 3, other, y, 1); }), 0x20018);
    EXPECT_EQ(Raised([&] { KROPlanarRibMaker m(b.body, b.shell, 1, other, y, 0); }), 0x20013);
    KROPlanarRibMaker maker(b.body, b.shell, 1, other, y, 1);
    maker.SetSecondDirection(KROMathVector(1, 0, 0));
    EXPECT_EQ(Raised([&] { maker.SetSecondDirection(KROMathVector(0, 0, 1)); }), 0x20018);
    EXPECT_EQ(Raised([&] { (void)maker.WasExitReached(); }), 0x20018);
    EXPECT_EQ(maker.GetRib(), nullptr);
  }
  PLXCloseRootContainer(f);
}

// The blend strip r = 2 about x = 8, y = 18 from its track on x = 10 to
// its track on y = 20, running 3 beyond z = 0 and z = 30: a skin of one
// face on the quarter cylinder.
struct BlendStrip {
  KROBody* body = nullptr;
  KROShell* skin = nullptr;
  KROFace* face = nullptr;
  std::vector<KROEdge*> edges;  // on x = 10, z = 33, y = 20, z = -3
};

BlendStrip MakeBlendStrip(KROGeoFactory* f) {
  BlendStrip b;
  b.body = f->CreateBody();
  KROSurface* cyl = f->CreateCylinder(KROMathAxis(KROMathPoint(8, 18, 0), KROMathDirection(1, 0, 0),
                                                  KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1)),
                                      2.0, -3.0, 33.0, 0.0, KROPI / 2.0);
  const std::vector<KROMathPoint> corners = {KROMathPoint(10, 18, -3), KROMathPoint(10, 18, 33),
                                             KROMathPoint(8, 20, 33), KROMathPoint(8, 20, -3)};
  std::vector<KROVertex*> v;
  for (int i = 0; i < 4; ++i) v.push_back(kro_test::NewVertex(f, b.body));
  std::vector<KROPCurve*> lines;
  for (size_t i = 0; i < 4; ++i) {
    KROSurParam a, c;
    cyl->GetParamOfPoint(corners[i], a);
    cyl->GetParamOfPoint(corners[(i + 1) % 4], c);
    lines.push_back(f->CreatePLine(a, c, cyl));
    KROEdge* e = b.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {lines.back()}), v[i], v[(i + 1) % 4]);
    b.edges.push_back(e);
  }
  b.face = b.body->CreateFace();
  b.face->SetSurface(cyl, 1);
  KROLoop* loop = b.body->CreateLoop(1);
  b.face->AddDomain(loop);
  for (size_t i = 4; i-- > 0;) b.face->AddBoundingCell(b.edges[i], -1, loop, lines[i]);
  loop->Done();
  b.skin = b.body->CreateShell(3);
  b.skin->AddCell(b.face, 1);
  b.body->AddDomain(b.skin);
  return b;
}

// From (10, 18, 15) on the blend strip's track on x = 10: the plane the
// inside direction (0, 1, 0) and the skin's normal (1, 0, 0) span is
// z = 15; the ribbon along it is the quarter arc of length pi.
TEST(PlanarRibMakerOnBlend, QuarterArcAlongThePlaneZ15) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    BlendStrip strip = MakeBlendStrip(f);
    KROBody* other = f->CreateBody();
    KROVertex* v = kro_test::NewVertex(f, strip.body);
    static_cast<KROMacroPoint*>(v->GetPoint())->AddPoint(f->CreateCartesianPoint(KROMathPoint(10, 18, 15)));
    KROPlanarRibMaker maker(strip.body, strip.skin, 1, other, KROMathVector(0, 1, 0), 1);
    maker.SetInit(v, strip.face, strip.edges[0], 1);
    maker.Run(true);
    KRORlmRib* rib = maker.GetRib();
    ASSERT_NE(rib, nullptr);
    KROFace* plane = maker.GetPlanarFace();
    ASSERT_NE(plane, nullptr);
    KROMathVector n;
    KROSurParam at;
    ASSERT_TRUE(plane->GetSurface()->GetParamOfPoint(KROMathPoint(9, 19, 15), at));
    ASSERT_TRUE(EvalOnFace(at, plane, KROEvalVector, nullptr, &n));
    EXPECT_NEAR(std::fabs(n.GetZ()), 1.0, 1e-9);
    double length = 0.0;
    for (int32_t i = 1; i <= rib->GetNbNuplets(); ++i) {
      KROTopRibNuplet* nuplet = rib->GetNuplet(i);
      if (KROEdge* e = nuplet ? dynamic_cast<KROEdge*>(nuplet->GetTrack(1)) : nullptr)
        length += ribbon_test::EdgeLength(e);
    }
    EXPECT_NEAR(length, KROPI, 1e-4 * KROPI);
    // The plane carries no cutting mark of the ribbon.
    KROTopologicalOperator op(f, nullptr, other);
    EXPECT_EQ(op.RetrieveCuttingStatus(plane), 0);
    // Run once only.
    maker.Run(true);
    EXPECT_EQ(maker.GetRib(), rib);
    // A ribbon of one nuplet is not trimmed.
    const int32_t start = rib->GetStartOfRib(), end = rib->GetEndOfRib();
    maker.TrimRib();
    EXPECT_EQ(rib->GetStartOfRib(), start);
    EXPECT_EQ(rib->GetEndOfRib(), end);
    // Read on this ribbon at the vertex, whose track runs along the circle
    // through it, the inside direction is the circle's tangent towards the
    // rest of the blend: (0, 1, 0); the second vector on the cylinder; the
    // plane has no circular isos (0x20018).
    KROMathVector inside, second;
    KROPlanarRibMaker::GetFilletInsideDirection(rib, rib->GetStartOfRib(), v, 1, inside, second);
    ASSERT_GT(inside.Norm(), 0.0);
    EXPECT_NEAR(inside.GetY() / inside.Norm(), 1.0, 1e-9);
    EXPECT_GT(second.Norm(), 0.0);
    EXPECT_EQ(Raised([&] { KROPlanarRibMaker::GetFilletInsideDirection(rib, 1, v, 2, inside, second); }), 0x20018);
    EXPECT_EQ(Raised([&] { KROPlanarRibMaker::GetFilletInsideDirection(nullptr, 1, v, 1, inside, second); }),
              0x20018);
    delete rib;
  }
  PLXCloseRootContainer(f);
}

// The same ribbon given the exit (8, 20, 15) on the strip's track on
// y = 20, a vertex on the strip's surface (the maker gives it its point on
// the plane): the ribbon ends on that vertex, the exit is reached, and its
// track is the quarter arc.
TEST(PlanarRibMakerOnBlend, ExitOnTheOtherTrackIsReached) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    BlendStrip strip = MakeBlendStrip(f);
    KROBody* other = f->CreateBody();
    KROVertex* v = kro_test::NewVertex(f, strip.body);
    static_cast<KROMacroPoint*>(v->GetPoint())->AddPoint(f->CreateCartesianPoint(KROMathPoint(10, 18, 15)));
    KROSurParam uv;
    ASSERT_TRUE(strip.face->GetSurface()->GetParamOfPoint(KROMathPoint(8, 20, 15), uv));
    KROVertex* exit = strip.body->CreateVertex();
    exit->SetPoint(f->CreateMacroPoint(f->CreatePointOnSurface(strip.face->GetSurface(), uv)));
    KROPlanarRibMaker maker(strip.body, strip.skin, 1, other, KROMathVector(0, 1, 0), 1);
    maker.SetExit(exit, strip.face, strip.edges[2], strip.edges[2], KROContactOnLink);
    maker.SetInit(v, strip.face, strip.edges[0], 1);
    maker.Run(true);
    EXPECT_TRUE(maker.WasExitReached());
    KRORlmRib* rib = maker.GetRib();
    ASSERT_NE(rib, nullptr);
    EXPECT_EQ(rib->GetEndNuplet(1)->GetEndVertex(1, 1), exit);
    double length = 0.0;
    for (int32_t i = rib->GetStartOfRib(); i >= 1 && i <= rib->GetEndOfRib(); ++i)
      if (KROEdge* e = dynamic_cast<KROEdge*>(rib->GetNuplet(i)->GetTrack(1))) length += ribbon_test::EdgeLength(e);
    EXPECT_NEAR(length, KROPI, 1e-4 * KROPI);
    // At the exit on the other track the blend lies back towards x = 10.
    KROMathVector inside, second;
    KROPlanarRibMaker::GetFilletInsideDirection(rib, rib->GetEndOfRib(), exit, 1, inside, second);
    ASSERT_GT(inside.Norm(), 0.0);
    EXPECT_NEAR(inside.GetX() / inside.Norm(), 1.0, 1e-9);
    delete rib;
  }
  PLXCloseRootContainer(f);
}

}  // namespace
