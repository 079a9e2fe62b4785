// Confusion of two curves: common pieces with their parameters and
// orientation, and the edge curve of the common part.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROCircle.h"
#include "KROConfusionCrvCrv.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KRONurbsCurve.h"
#include "KROPLine.h"
#include "KROSphere.h"
#include "KROSurParam.h"

namespace {

// Ties the root container to the test's scope, so it is closed even when a failed ASSERT_ macro
// returns early. Objects made through f must not be used once this guard is gone.
struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

KROCrvLimits L(double a, double b) { return KROCrvLimits(a, b); }

// Five poles fit the knots: multiplicities 4 + 1 + 4 give 9 knots, less degree 3, less 1. The end
// knots have full multiplicity, so the curve starts and ends on its outer poles whatever bump is;
// bump lifts only the fourth pole in z, and the curve itself rises by less than that.
KRONurbsCurve* Cubic(KROGeoFactory* f, double bump) {
  KROKnotVector knots(3, 0, {0.0, 1.0, 2.0}, {4, 1, 4});
  std::vector<KROMathPoint> poles = {KROMathPoint(0, 0, 0), KROMathPoint(1, 2, 0), KROMathPoint(2, -1, 0),
                                     KROMathPoint(3, 1, bump), KROMathPoint(4, 0, 0)};
  return f->CreateNurbsCurve(knots, poles);
}

}  // namespace

TEST(ConfusionCrvCrv, PiecesOfCommonParts) {
  Factory g;
  const double tol = 0.001;
  KROLine* x = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0));
  // Parameter s lies at x = 10 - s, and the 0.4 tol shift in y keeps the line inside the
  // tolerance, whereas xFar at 3 tol is outside.
  KROLine* xBack = g.f->CreateLine(KROMathPoint(10, 0.4 * tol, 0), KROMathVector(-1, 0, 0));
  KROLine* y = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  KROLine* xFar = g.f->CreateLine(KROMathPoint(0, 3 * tol, 0), KROMathVector(1, 0, 0));
  KROCircle* c = g.f->CreateCircle(KROMathAxis(), 2.0, 0.0, KRO2PI);
  // Same start point (2, 0, 0) as c, but the flipped y and z axes make it turn the other way. Both
  // are compared over 4 pi, the length of a full turn at radius 2.
  KROCircle* cBack = g.f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0),
                                                   KROMathDirection(0, -1, 0), KROMathDirection(0, 0, -1)),
                                       2.0, 0.0, KRO2PI);
  KRONurbsCurve* n = Cubic(g.f, 0.0);
  KRONurbsCurve* nBumped = Cubic(g.f, 20 * tol);  // one pole moved off the plane
  KRONurbsCurve* nSlightly = Cubic(g.f, 0.5 * tol);
  struct Case {
    const char* name;
    KROCurve* a;
    KROCrvLimits la;
    KROCurve* b;
    KROCrvLimits lb;
    // A negative value marks a row whose piece count is only bounded; its orientation is then not
    // checked.
    int pieces;
    int orientation;
    // Expected IsTotal: 1 when the common part covers both given ranges, 0 when some stretch is
    // left over, as in the first row, where x from 6 to 10 has no partner.
    int total;
  };
  const Case cases[] = {
      {"overlap of two lines, opposite", x, L(0, 10), xBack, L(4, 14), 1, -1, 0},
      {"same segment, opposite", x, L(0, 10), xBack, L(0, 10), 1, -1, 1},
      {"crossing lines", x, L(-5, 5), y, L(-5, 5), 0, 0, 0},
      {"parallel lines beyond the tolerance", x, L(0, 10), xFar, L(0, 10), 0, 0, 0},
      {"circle and its reversed copy", c, L(0, 4 * M_PI), cBack, L(0, 4 * M_PI), 1, -1, 1},
      {"cubic and itself", n, L(0, 2), n, L(0, 2), 1, 1, 1},
      {"cubic and a copy within the tolerance", n, L(0, 2), nSlightly, L(0, 2), 1, 1, 1},
      {"cubic and a copy with a moved pole", n, L(0, 2), nBumped, L(0, 2), -1, 1, 0},
  };
  for (const Case& k : cases) {
    KROConfusionCrvCrv op(g.f, k.a, k.la, k.b, k.lb, tol);
    op.Run();
    if (k.pieces < 0) {
      // The moved pole pulls the middle of the span away: the two ends stay.
      EXPECT_LE(op.GetNumberOfPieces(), 2) << k.name;
      EXPECT_EQ(op.IsTotal(), 0) << k.name;
      continue;
    }
    ASSERT_EQ(op.GetNumberOfPieces(), k.pieces) << k.name;
    EXPECT_EQ(op.IsTotal(), k.total) << k.name;
    if (k.pieces == 0) continue;
    double a0, a1, b0, b1;
    int o;
    op.GetPiece(1, a0, a1, b0, b1, o);
    EXPECT_EQ(o, k.orientation) << k.name;
  }
  // The overlap of the two lines runs over [4, 10] on the first.
  KROConfusionCrvCrv op(g.f, x, L(0, 10), xBack, L(4, 14), tol);
  op.Run();
  double a0, a1, b0, b1;
  int o;
  // Limits 4 to 14 on xBack cover x from 6 down to -4, which meets 0 to 10 in 0 to 6. The second
  // curve's values are paired with the first's, so they fall: x = 0 is s = 10 and x = 6 is s = 4.
  op.GetPiece(1, a0, a1, b0, b1, o);
  EXPECT_NEAR(a0, 0.0, 1e-6);
  EXPECT_NEAR(a1, 6.0, 1e-6);
  EXPECT_NEAR(b0, 10.0, 1e-6);
  EXPECT_NEAR(b1, 4.0, 1e-6);
}

TEST(TryConfusionCrvCrv, EdgeCurveOfTheCommonPart) {
  Factory g;
  KROLine* x = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0));
  KROLine* xBack = g.f->CreateLine(KROMathPoint(10, 0, 0), KROMathVector(-1, 0, 0));
  KROLine* y = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  // With x = 10 - s, the range 2 to 8 maps onto itself reversed, so the expected limits are the
  // same on either line.
  KROEdgeCurve* common = KROTryConfusionCrvCrv(g.f, x, L(0, 10), xBack, L(2, 8), 0.0);
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->GetNbCurves(), 2);
  EXPECT_EQ(common->GetOrientation(xBack), -1);
  KROCrvLimits range;
  common->GetCurveRange(1, range);
  EXPECT_NEAR(range.GetLowValue(), 2.0, 1e-6);
  EXPECT_NEAR(range.GetHighValue(), 8.0, 1e-6);
  // The lines share just the origin; a single common point yields no edge curve.
  EXPECT_EQ(KROTryConfusionCrvCrv(g.f, x, L(-1, 1), y, L(-1, 1), 0.0), nullptr);
}

// A pcurve along the equator of a sphere (held by an edge curve) is
// confused with itself.
TEST(ConfusionCrvCrv, DISABLED_PCurveOnSphereWithItself) {
  Factory g;
  KROSphere* sphere = g.f->CreateSphere(KROMathPoint(1, 2, 3), 4.0);
  KROPLine* equator = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(4 * M_PI, 0), sphere);
  KROCurve* members[1] = {equator};
  // An edge curve with the pcurve as its sole member, passed below as both operands over equal
  // limits. The DISABLED_ prefix keeps this test out of a default run.
  KROEdgeCurve* curve = g.f->CreateMergedCurve(1, members, nullptr, 0.0);
  KROConfusionCrvCrv op(g.f, curve, L(0, 4 * M_PI), curve, L(0, 4 * M_PI), 0.001);
  op.Run();
  EXPECT_EQ(op.IsTotal(), 1);
}
