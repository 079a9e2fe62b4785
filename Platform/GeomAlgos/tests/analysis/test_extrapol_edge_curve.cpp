// Extrapolation of an edge curve past a vertex along its pcurve: to the
// first exit point reached, or to where the pcurve leaves a box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtrapolation.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"

namespace {

// Checks the operator that carries an edge curve on past one of its ends, on a straight edge in a
// plane and on a cylinder's bottom arc. The fixture builds a surface, a pcurve on it and an edge
// curve on that pcurve; a test hands these with a start point, an orientation and a box to
// CreateExtrapolation, calls Run, and only then reads the diagnostic and the end parameter. The
// resolution below both creates the container and serves as the tolerance of the checks.
constexpr double kResolution = 0.001;

class ExtrapolEdgeCurve : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    pline = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), plane);
    ec = f->CreateEdgeCurve(pline, 1);
  }
  // The operators are held by unique_ptr inside the test bodies, so they are gone before the
  // container they were created from is closed here.
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
  KROPlane* plane = nullptr;
  KROPLine* pline = nullptr;
  KROEdgeCurve* ec = nullptr;
};

// The edge (x, 0, 0), 0 <= x <= 10, on z = 0, past (10, 0, 0) in the box
// [0, 14] x [-1, 1]: it leaves the box at x = 14; the exit point (12, 0)
// is reached at x = 12; an exit outside the box or off the line is not.
TEST_F(ExtrapolEdgeCurve, ALineGoesOnToTheExitPointOrTheBox) {
  const KROSurLimits box(0, 14, -1, 1);
  std::unique_ptr<KROExtrapolEdgeCrv> free(
      CreateExtrapolation(f, ec, pline, KROMathPoint(10, 0, 0), 1, plane, box));
  free->Run();
  EXPECT_EQ(free->GetSolutionDiagnostic(), 0);
  EXPECT_LT(ec->EvalPoint(free->ComputeEndParam()).DistanceTo(KROMathPoint(14, 0, 0)), kResolution);
  // Two exit points are given, the farther one first: (20, 0) lies beyond the border at 14, so the
  // result has to come from the second, (12, 0).
  std::unique_ptr<KROExtrapolEdgeCrv> exit(CreateExtrapolation(f, ec, pline, KROMathPoint(10, 0, 0), 1, plane,
                                                               KROSurParam(20, 0), KROSurParam(12, 0), box));
  exit->Run();
  // Diagnostic 1 means an exit point was reached; it is asserted because GetEndParam raises when
  // there is none, as the next operator shows.
  ASSERT_EQ(exit->GetSolutionDiagnostic(), 1);
  EXPECT_LT(ec->EvalPoint(exit->GetEndParam()).DistanceTo(KROMathPoint(12, 0, 0)), kResolution);
  // Each exit point fails for one reason: (12, 0.5) is in the box but half a unit off the line v =
  // 0, and (16, 0) is on the line but past u = 14.
  std::unique_ptr<KROExtrapolEdgeCrv> off(CreateExtrapolation(f, ec, pline, KROMathPoint(10, 0, 0), 1, plane,
                                                              KROSurParam(12, 0.5), KROSurParam(16, 0), box));
  off->Run();
  EXPECT_EQ(off->GetSolutionDiagnostic(), 0);
  EXPECT_THROW(off->GetEndParam(), KROErrorThrow);
  // Backward past (0, 0, 0), in the box [-3, 14] x [-1, 1]: x = -3.
  std::unique_ptr<KROExtrapolEdgeCrv> back(
      CreateExtrapolation(f, ec, pline, KROMathPoint(0, 0, 0), -1, plane, KROSurLimits(-3, 14, -1, 1)));
  back->Run();
  EXPECT_LT(ec->EvalPoint(back->ComputeEndParam()).DistanceTo(KROMathPoint(-3, 0, 0)), kResolution);
}

// A cylinder's bottom arc carried on along its pcurve on the lateral face
// stays on the circle.
TEST_F(ExtrapolEdgeCurve, ACapArcStaysOnItsCircle) {
  const kro_test::Solid c = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 3.0, 0);
  KROFace* lateral = c.faces[2];
  KROEdge* arc = nullptr;
  for (KROEdge* e : c.edges) {
    KROMathBox box;
    e->GetBoundingBox(box);
    // An edge that climbs to the top has a box reaching z = 10, so a maximum z near 0 leaves just
    // the bottom border of the lateral face.
    if (e->IsOnBorder(lateral) && std::fabs(box.GetMax(2)) < kResolution) arc = e;
  }
  ASSERT_NE(arc, nullptr);
  KROPCurve* onSide = arc->GetGeometryOnFace(lateral);
  ASSERT_NE(onSide, nullptr);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  arc->GetVertices(&v0, &v1);
  KROSurLimits box;
  lateral->Get2DBoundingBox(box);
  double u0, u1, w0, w1;
  box.GetExtremities(u0, u1, w0, w1);
  // The box gets half the u range more on either side, so a range of 0 to 6 would become -3 to 9,
  // and one unit below w0. Without this room the arc could not run past the ends of the face.
  const KROSurLimits wider(u0 - 0.5 * (u1 - u0), u1 + 0.5 * (u1 - u0), w0 - 1, w1);
  for (int orientation : {1, -1}) {
    KROEdgeCurve* curve = arc->GetCurve();
    KROCrvParam a, b;
    arc->GetVerticesParamsOnEdgeCurve(&a, &b);
    // Orientation 1 starts at the vertex with the larger parameter and -1 at the one with the
    // smaller, whichever order the edge returns them in.
    const KROMathPoint from = curve->EvalPoint(orientation == 1 ? (a.GetParam() > b.GetParam() ? a : b)
                                                                : (a.GetParam() > b.GetParam() ? b : a));
    std::unique_ptr<KROExtrapolEdgeCrv> op(
        CreateExtrapolation(f, curve, onSide, from, orientation, lateral->GetSurface(), wider));
    op->Run();
    const KROMathPoint end = curve->EvalPoint(op->ComputeEndParam());
    EXPECT_NEAR(std::hypot(end.GetX(), end.GetY()), 3.0, kResolution) << orientation;
    EXPECT_NEAR(end.GetZ(), 0.0, kResolution) << orientation;
    // Without this check an end left at the start point would pass, since that point is on the
    // circle too.
    EXPECT_GT(end.DistanceTo(from), 1.0) << orientation;
  }
}

TEST_F(ExtrapolEdgeCurve, BadArgumentsAreRefused) {
  const KROSurLimits box(0, 14, -1, 1);
  // This plane differs from the pcurve's own by its height alone, so the third call below tests
  // for the wrong surface and not for wrong parameters.
  KROPlane* other = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  EXPECT_THROW(CreateExtrapolation(f, nullptr, pline, KROMathPoint(10, 0, 0), 1, plane, box), KROErrorThrow);
  EXPECT_THROW(CreateExtrapolation(f, ec, pline, KROMathPoint(10, 0, 0), 0, plane, box), KROErrorThrow);
  EXPECT_THROW(CreateExtrapolation(f, ec, pline, KROMathPoint(10, 0, 0), 1, other, box), KROErrorThrow);
  EXPECT_THROW(CreateExtrapolation(f, ec, pline, KROMathPoint(10, 0, 0), 1, plane, KROSurLimits()), KROErrorThrow);
}

}  // namespace
