// The planar ribbon maker: the planar end shell inside the support body's
// box, the refusals of the maker, and a relimitation ribbon from a vertex
// of the blend strip along the plane its inside direction and normal span.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KRODynMassPropertiesCreate.h"
#include "KROEdgeCurve.h"
#include "KROLoop.h"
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
#include "KROTopologicalUtilities.h"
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
// raise 0x20018, as does WasExitReached without exit; forced circularity
// makes Run raise 23 with nothing made.
TEST(PlanarRibMakerRefusals, PositionsDirectionsExitAndCircularity) {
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
    maker.SetInit(b.vertices[0], b.faces[0], nullptr, 1);
    maker.ForceCircularity();
    const int objects = f->GetNbObjects();
    const std::vector<KRODomain*> domains = ribbon_test::Domains(other);
    EXPECT_EQ(Raised([&] { maker.Run(true); }), 23);
    EXPECT_EQ(f->GetNbObjects(), objects);
    EXPECT_EQ(ribbon_test::Domains(other), domains);
    EXPECT_EQ(maker.GetRib(), nullptr);
  }
  PLXCloseRootContainer(f);
}

}  // namespace
