// The section ribbon family solved in closed form: the track of a face cut
// by a plane runs over the face's box widened by 0.2 on each side, within
// the surface's valid box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROSolidFixtures.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::SectionCase;

// Each case carries a function that builds its solid, so the solid is made by the fixture's own
// factory inside the test body.
class RibbonSection : public ribbon_test::WithFactory<::testing::TestWithParam<SectionCase>> {};

kro_test::Solid Box(KROGeoFactory* f) {
  return ribbon_test::BoxB(f);
}

// The lateral surface is two half faces, so a cut across the axis at radius 5 follows an arc of 5
// pi on one of them.
kro_test::Solid Cylinder(KROGeoFactory* f) {
  return kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
}

// Solves a single nuplet with one support directly through its tool, with no ribbon around it,
// then measures the geometric track before any trimming to the face.
TEST_P(RibbonSection, TrackCutsTheWidenedFaceBox) {
  const SectionCase& sc = GetParam();
  kro_test::Solid s = sc.solid(f);
  KROListPtrKROBody bodies;
  bodies.Append(s.body);
  KROListPtrKRODomain domains;
  domains.Append(s.shell);
  ribbon_test::SectionMacroTool macro(f->CreateBody(), bodies, domains, {sc.origin, sc.normal});
  KROTopRibSupport support(s.faces[static_cast<size_t>(sc.face)], 1, 1, 1);
  KROTopRibSupport* supports[1] = {&support};
  KROTopRibTool* tool = macro.GetTool(supports, 1);
  KROTopRibNuplet* n = tool->CreateNuplet(supports, 1);
  n->SetTool(tool);
  // Stays null when the solve finds one solution; a list here would mean the plane cut the face in
  // several tracks.
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t init = 0, exit = 0;
  n->ComputeSolOnNuplet(1, further, init, exit);
  EXPECT_EQ(further, nullptr);
  ASSERT_NE(n->GetGeoNuplet(), nullptr);
  EXPECT_EQ(n->GetGeoNuplet()->GetNbOfUsers(), 1);
  EXPECT_EQ(n->ComputeConventionalOrientation(), 1);
  KROCurve* track = static_cast<KROCurve*>(n->GetGeoTrack(1));
  KROMassProperties1D length(track);
  // The tolerance is relative to the expected length.
  EXPECT_NEAR(length.GetLength(), sc.length, 1e-9 * sc.length);
  KROCrvLimits l;
  track->GetLimits(l);
  // Samples both ends, the middle and the quarters; the normals are unit vectors, so the dot
  // product is the distance to the plane.
  for (int k = 0; k <= 4; ++k)
    EXPECT_NEAR((track->EvalPoint(l.GetParamAtRatio(k / 4.0)) - sc.origin) * sc.normal, 0.0, 1e-9) << k;
  // The solution goes with the nuplet's last user.
  n->UnsetGeoNuplet();
  EXPECT_EQ(n->GetGeoNuplet(), nullptr);
}

// A width of 20 gives 20 + 2 * 0.2 * 20 = 28, and 10 gives 14. The half cylinder would give 7 pi,
// but the surface's valid box stops one side, leaving 5 pi + pi = 6 pi.
INSTANTIATE_TEST_SUITE_P(
    Faces, RibbonSection,
    ::testing::Values(SectionCase{"BoxSideAcross", Box, 2, {0, 0, 15}, {0, 0, 1}, 28.0},
                      SectionCase{"BoxBottomAlongY", Box, 0, {3, 0, 0}, {1, 0, 0}, 28.0},
                      SectionCase{"BoxBottomAlongX", Box, 0, {0, 5, 0}, {0, 1, 0}, 14.0},
                      SectionCase{"CylinderHalf", Cylinder, 2, {0, 0, 5}, {0, 0, 1}, 6.0 * KROPI}),
    [](const ::testing::TestParamInfo<SectionCase>& i) { return std::string(i.param.name); });

}  // namespace
