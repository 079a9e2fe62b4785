// Images of edge curves on the offsets of their surfaces.
#include <gtest/gtest.h>

#include <memory>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROOffsetSurface.h"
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

}  // namespace
