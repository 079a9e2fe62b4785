// The swept faces that lie on a surface of the operand take that surface
// object itself: pads on a face of the cube A = [0,10]^3, united with it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTopCheckJournal.h"
#include "KROTestRaised.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using CoOperandTest = OperatorTest;

// The face of the body on the plane through `point` with normal along
// `normal` (either way); null when none.
KROFace* FaceOn(KROBody* body, const KROMathPoint& point, const KROMathVector& normal) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    auto* face = static_cast<KROFace*>(faces[i]);
    auto* plane = dynamic_cast<KROPlane*>(face->GetSurface());
    if (!plane) continue;
    const KROMathVector n(plane->GetNormal());
    if ((n ^ normal).Norm() < 1e-12 && std::fabs((point - plane->GetOrigin()) * n) < 1e-9) return face;
  }
  return nullptr;
}

// The square [lo, hi]^2 at z = 10 as a face of `plane` (corners given by
// their parameters on it).
KROBody* SquareOn(KROGeoFactory* f, KROPlane* plane, double lo, double hi) {
  const double xy[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  KROSurParam corners[4];
  for (int k = 0; k < 4; ++k) {
    KROSurParam uv;
    double dist = 1.0;
    EXPECT_TRUE(plane->GetParamOfPoint(KROMathPoint(xy[k][0], xy[k][1], 10.0), uv, nullptr, &dist));
    corners[k] = uv;
  }
  // Counter-clockwise seen from above, whichever way the plane faces.
  if (plane->GetNormal().GetZ() < 0.0) std::swap(corners[1], corners[3]);
  return KROPolygon(f, plane, corners, 4, nullptr);
}

struct PadCase {
  const char* name;
  bool onTheFace;  // the profile on the top face's own plane, else on a plane of its own
  double lo, hi, height;
};

class Pad : public OperatorTest, public ::testing::WithParamInterface<PadCase> {};

// The square swept up by `height` from z = 10 and united with A. The
// swept body alone (a virtual union with both results): its bottom face,
// on the top face's plane, takes that plane object when the profile lies
// on it (same parameters), and keeps a plane of its own when the profile's
// plane is charted otherwise. The union: 1000 + (hi - lo)^2 height, its
// journal accounting for it from the cube and the profile.
TEST_P(Pad, OnTheTopFace) {
  const PadCase& c = GetParam();
  kro_test::Solid cube = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                               KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 10));
  KROFace* top = FaceOn(cube.body, KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1));
  ASSERT_NE(top, nullptr);
  auto* topPlane = static_cast<KROPlane*>(top->GetSurface());
  // A plane of its own at z = 10: turned a quarter about z and moved, so
  // that its parameters are not the top face's.
  KROPlane* own = factory->CreatePlane(KROMathPoint(3, -2, 10), KROMathVector(0, 1, 0), KROMathVector(-1, 0, 0));
  KROBody* profile = SquareOn(factory, c.onTheFace ? topPlane : own, c.lo, c.hi);
  const double side = c.hi - c.lo;
  {
    KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, c.height, nullptr);
    prism.SetBoolean(KROBoolUnion, cube.body);
    prism.SetVirtualBoolean(1);
    prism.SetBothResult(1);
    prism.Run();
    KROBody* swept = prism.GetResult();
    KROBodyChecker checker(swept);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    KRODynMassProperties3DPLX mass(swept, 1e-9);
    EXPECT_NEAR(mass.GetVolume(), side * side * c.height, side * side * c.height * 1e-7);
    KROFace* bottom = FaceOn(swept, KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1));
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->GetSurface() == topPlane, c.onTheFace);
    // The top cap at 10 + height is a plane of its own.
    KROFace* cap = FaceOn(swept, KROMathPoint(0, 0, 10 + c.height), KROMathVector(0, 0, 1));
    ASSERT_NE(cap, nullptr);
    EXPECT_NE(cap->GetSurface(), topPlane);
    KRODynMassProperties3DPLX combined(prism.GetBooleanResult(), 1e-9);
    const double volume = 1000.0 + side * side * c.height;
    EXPECT_NEAR(combined.GetVolume(), volume, volume * 1e-7);
  }
  // The union itself, the cube unchanged by the virtual one.
  EXPECT_EQ(Count(cube.body, 2), 6);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, c.height, &journal);
  prism.SetBoolean(KROBoolUnion, cube.body);
  prism.Run();
  KROBody* result = prism.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  KRODynMassProperties3DPLX mass(result, 1e-9);
  const double volume = 1000.0 + side * side * c.height;
  EXPECT_NEAR(mass.GetVolume(), volume, volume * 1e-7);
  EXPECT_EQ(result->GetNbDomains(), 1);
  KROTopCheckJournal check(&journal, result, cube.body, 1);
  check.AddInputBody(profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Squares, Pad,
                         ::testing::Values(PadCase{"Inside", true, 3.0, 7.0, 5.0},
                                           PadCase{"InsideOnAPlaneOfItsOwn", false, 3.0, 7.0, 5.0},
                                           PadCase{"WholeFace", true, 0.0, 10.0, 5.0},
                                           PadCase{"WholeFaceOnAPlaneOfItsOwn", false, 0.0, 10.0, 2.0}),
                         [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

// A ring turned a full turn about z on the top of the box [-5,5]^2 x
// [0,10]: its bottom ring lies on the box's top plane and takes it; the
// union is 1000 + 36 pi.
TEST_F(CoOperandTest, RingOnTheTopFace) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(-5, -5, 0), KROMathPoint(5, -5, 0),
                                              KROMathPoint(-5, 5, 0), KROMathPoint(-5, -5, 10));
  KROFace* top = FaceOn(box.body, KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1));
  ASSERT_NE(top, nullptr);
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(2, 10), KROSurParam(4, 10), KROSurParam(4, 13), KROSurParam(2, 13)};
  KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
  KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
  revol.SetBoolean(KROBoolUnion, box.body);
  revol.SetVirtualBoolean(1);
  revol.SetBothResult(1);
  revol.Run();
  KROBody* swept = revol.GetResult();
  KROBodyChecker checker(swept);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  KRODynMassProperties3DPLX mass(swept, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), 36.0 * KROPI, 36.0 * KROPI * 1e-7);
  // The bottom ring, one face, on the box's top plane; the top ring on a
  // plane of its own.
  KROFace* bottom = FaceOn(swept, KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1));
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetSurface(), top->GetSurface());
  EXPECT_EQ(bottom->GetNbDomains(), 2);
  KROFace* upper = FaceOn(swept, KROMathPoint(0, 0, 13), KROMathVector(0, 0, 1));
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(upper->GetSurface(), top->GetSurface());
  EXPECT_EQ(Count(swept, 2), 6);
  KRODynMassProperties3DPLX combined(revol.GetBooleanResult(), 1e-9);
  EXPECT_NEAR(combined.GetVolume(), 1000.0 + 36.0 * KROPI, (1000.0 + 36.0 * KROPI) * 1e-7);
}

}  // namespace
