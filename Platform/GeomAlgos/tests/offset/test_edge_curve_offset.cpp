// Images of edge curves on the offsets of their surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurface.h"

namespace {

using EdgeCurveOffsetTest = AnalysisTest;

// The seam x = 5, y = 0 of the cylinder r = 5 about z (its line and its
// pline u = 0, both parameterised by z) between the offsets by 1 of the
// cylinder's two halves: the line x = 6, y = 0, same parameter.
TEST_F(EdgeCurveOffsetTest, TheSeamOfACylinderStaysOnItsPcurve) {
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * 3.14159265358979323846);
  KROCurve* curves[2] = {f->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10)),
                         f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 10), cylinder)};
  KROEdgeCurve* seam = f->CreateMergedCurve(2, curves, nullptr, Res());
  KROSurface* halves[2] = {f->CreateOffsetSurface(cylinder, 1.0), f->CreateOffsetSurface(cylinder, 1.0)};
  std::unique_ptr<KROEdgeCurveOffset> op(CreateEdgeCurveOffset(f, seam, halves[0], halves[1], 0));
  KROEdgeCurve* j = op->GetEdgeCurve();
  EXPECT_EQ(op->GetRelativeOrientation(), 1);
  for (double z : {0.0, 3.0, 10.0}) {
    EXPECT_NEAR(op->Report(z), z, 1e-12);
    EXPECT_LE(j->EvalPoint(op->Report(z)).DistanceTo(KROMathPoint(6, 0, z)), 1e-9);
    for (KROSurface* h : halves) {
      double p = -1.0;
      KROPCurve* pc = op->ReportPCurve(h, z, p);
      ASSERT_NE(pc, nullptr);
      EXPECT_LE(pc->EvalPoint(p).DistanceTo(KROMathPoint(6, 0, z)), 1e-9);
    }
  }
}

// The box edge x = 10, y = 20 between its faces' offsets by 2: the line
// x = 12, y = 22, (10, 20, z) reported at (12, 22, z).
TEST_F(EdgeCurveOffsetTest, ASharpEdgeGoesToTheOffsetsIntersection) {
  KROSurface* px = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROSurface* py = f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  KROCurve* curves[3] = {f->CreateLine(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30)),
                         f->CreatePLine(KROSurParam(20, 0), KROSurParam(20, 30), px),
                         f->CreatePLine(KROSurParam(0, 10), KROSurParam(30, 10), py)};
  KROEdgeCurve* edge = f->CreateMergedCurve(3, curves, nullptr, Res());
  KROSurface* ox = f->CreateOffsetSurface(px, 2.0);
  KROSurface* oy = f->CreateOffsetSurface(py, 2.0);
  std::unique_ptr<KROEdgeCurveOffset> op(CreateEdgeCurveOffset(f, edge, ox, oy, 0));
  KROEdgeCurve* j = op->GetEdgeCurve();
  for (double z : {0.0, 15.0, 30.0}) {
    EXPECT_LE(j->EvalPoint(op->Report(z)).DistanceTo(KROMathPoint(12, 22, z)), Res());
    double p = -1.0;
    KROPCurve* pc = op->ReportPCurve(oy, z, p);
    ASSERT_NE(pc, nullptr);
    EXPECT_LE(pc->EvalPoint(p).DistanceTo(KROMathPoint(12, 22, z)), Res());
  }
  EXPECT_NE(op->GetRelativeOrientation(), 0);
  EXPECT_EQ(Raised([&] { CreateEdgeCurveOffset(f, nullptr, ox, oy, 0); }), "KROGeoOpInError:GeoObInNull");
}

// The rim arc x^2 + y^2 = 25, y >= 0 on the cap z = 10 of the cylinder
// r = 5 (its circle, its pline v = 10 on the cylinder and its pcircle on
// the cap), between the offsets by 1 of the cylinder and of the cap
// (normal +z), in both orders: the arc of radius 6 on z = 11. The same arc
// carried by its circle alone (no pcurve gives its feet: they are
// searched) has the same image.
TEST_F(EdgeCurveOffsetTest, ARimArcGoesToTheOffsetsCircleWithOrWithoutPcurves) {
  const double pi = 3.14159265358979323846;
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * pi);
  KROSurface* cap = f->CreatePlane(KROMathPoint(0, 0, 10), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROMathAxis top(KROMathPoint(0, 0, 10), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                        KROMathDirection(0, 0, 1));
  KROCurve* withPcurves[3] = {f->CreateCircle(top, 5.0, 0.0, pi),
                              f->CreatePLine(KROSurParam(0, 10), KROSurParam(pi, 10), cylinder),
                              f->CreatePCircle(5.0, KROSurParam(0, 0), 0.0, pi, cap)};
  KROCurve* alone[1] = {f->CreateCircle(top, 5.0, 0.0, pi)};
  KROEdgeCurve* arcs[2] = {f->CreateMergedCurve(3, withPcurves, nullptr, Res()),
                           f->CreateMergedCurve(1, alone, nullptr, Res())};
  KROSurface* offsets[2] = {f->CreateOffsetSurface(cylinder, 1.0), f->CreateOffsetSurface(cap, 1.0)};
  for (KROEdgeCurve* arc : arcs)
    for (int order = 0; order < 2; ++order) {
      std::unique_ptr<KROEdgeCurveOffset> op(
          CreateEdgeCurveOffset(f, arc, offsets[order], offsets[1 - order], 0));
      KROEdgeCurve* j = op->GetEdgeCurve();
      KROCrvLimits l;
      arc->GetLimits(l);
      for (double r : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double t = l.GetLowValue() + r * (l.GetHighValue() - l.GetLowValue());
        const KROMathPoint p = arc->EvalPoint(t);
        const KROMathPoint q = j->EvalPoint(op->Report(t));
        EXPECT_NEAR(q.GetZ(), 11.0, Res());
        EXPECT_NEAR(std::hypot(q.GetX(), q.GetY()), 6.0, Res());
        // Along the same radius as the arc's point.
        EXPECT_NEAR(q.GetX() * p.GetY() - q.GetY() * p.GetX(), 0.0, Res());
      }
      EXPECT_NE(op->GetRelativeOrientation(), 0);
    }
}

// The seam of the cylinder r = 5 onto surfaces that are not offsets of its
// own: its normal lines (along +x) meet the plane x = 7 at (7, 0, z), and
// a coaxial cylinder of radius 6 at (6, 0, z), same parameter.
TEST_F(EdgeCurveOffsetTest, ASeamMeetsOtherSurfacesAlongItsNormals) {
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * 3.14159265358979323846);
  KROCurve* curves[2] = {f->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10)),
                         f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 10), cylinder)};
  KROEdgeCurve* seam = f->CreateMergedCurve(2, curves, nullptr, Res());
  struct Target {
    KROSurface* s;
    double x;
  };
  const Target targets[] = {
      {f->CreatePlane(KROMathPoint(7, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)), 7.0},
      {f->CreateCylinder(KROMathAxis(), 6.0, -5.0, 15.0, -1.0, 1.0), 6.0},
  };
  for (const Target& g : targets) {
    SCOPED_TRACE(g.x);
    std::unique_ptr<KROEdgeCurveOffset> op(CreateEdgeCurveOffset(f, seam, g.s, nullptr, 0));
    for (double z : {0.0, 2.5, 10.0}) {
      EXPECT_NEAR(op->Report(z), z, 1e-12);
      double p = -1.0;
      KROPCurve* pc = op->ReportPCurve(g.s, z, p);
      ASSERT_NE(pc, nullptr);
      EXPECT_LE(pc->EvalPoint(p).DistanceTo(KROMathPoint(g.x, 0, z)), Res());
      EXPECT_LE(op->GetEdgeCurve()->EvalPoint(z).DistanceTo(KROMathPoint(g.x, 0, z)), Res());
    }
  }
}

// The base arc x^2 + y^2 = 25, y >= 0 on z = 0 of the cone with apex
// (0, 0, 10) (half-angle atan 1/2; its circle, its pline v = 0 on the cone
// and its pcircle on the base plane), between the cone's offset by d
// outwards and the base plane's offset by d downwards, in both orders. The
// offset cone has its apex at 10 + d sqrt 5 and radius (10 + d sqrt 5 -
// z) / 2 at height z, so the image is the arc of radius 5 + d phi on
// z = -d (phi the golden ratio), each point along the radius of the arc's
// point. Those points lie outside the cone's offset near the arc's own
// feet (d phi along its generatrix), which the intersection's domain must
// reach.
TEST_F(EdgeCurveOffsetTest, AConesBaseArcGoesToTheOffsetsCircleAwayFromItsFeet) {
  const double pi = 3.14159265358979323846, phi = 0.5 * (1.0 + std::sqrt(5.0));
  KROSurface* cone = f->CreateCone(KROMathAxis(), 5.0, 0.5 * pi + std::atan(0.5), 0.0, 2.0 * pi, 0.0,
                                   std::sqrt(125.0));
  KROSurface* base = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROCurve* curves[3] = {f->CreateCircle(KROMathAxis(), 5.0, 0.0, pi),
                         f->CreatePLine(KROSurParam(0, 0), KROSurParam(5.0 * pi, 0), cone),
                         f->CreatePCircle(5.0, KROSurParam(0, 0), 0.0, pi, base)};
  KROEdgeCurve* arc = f->CreateMergedCurve(3, curves, nullptr, Res());
  // The cone's own normal at (5, 0, 0) against the outward (2, 0, 1) / sqrt 5.
  const KROMathVector n(cone->EvalNormal(KROSurParam(0, 0)));
  const double outward = n * KROMathVector(2, 0, 1) > 0 ? 1.0 : -1.0;
  for (double d : {1.0, -1.0}) {
    KROSurface* offsets[2] = {f->CreateOffsetSurface(cone, outward * d), f->CreateOffsetSurface(base, -d)};
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(testing::Message() << "d " << d << " order " << order);
      std::unique_ptr<KROEdgeCurveOffset> op(CreateEdgeCurveOffset(f, arc, offsets[order], offsets[1 - order], 0));
      KROEdgeCurve* j = op->GetEdgeCurve();
      for (double t : {0.0, 0.25 * pi, 0.5 * pi, 0.75 * pi, pi}) {
        const KROMathPoint p = arc->EvalPoint(t);
        const KROMathPoint q = j->EvalPoint(op->Report(t));
        EXPECT_NEAR(q.GetZ(), -d, Res());
        EXPECT_NEAR(std::hypot(q.GetX(), q.GetY()), 5.0 + d * phi, Res());
        EXPECT_NEAR(q.GetX() * p.GetY() - q.GetY() * p.GetX(), 0.0, Res());
        for (KROSurface* o : offsets) {
          double w = -1.0;
          KROPCurve* pc = op->ReportPCurve(o, t, w);
          ASSERT_NE(pc, nullptr);
          EXPECT_LE(pc->EvalPoint(w).DistanceTo(q), Res());
        }
      }
      EXPECT_NE(op->GetRelativeOrientation(), 0);
    }
  }
}

}  // namespace
