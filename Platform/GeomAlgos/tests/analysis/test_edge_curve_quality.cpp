// Quality of edge curves against closed forms: the circle where a plane
// cuts a sphere (constant normal angle), a plane moved off the circle (a
// known gap, within and beyond the tester's search), the right angles of a
// turned box; the curvature of curves.
#include <cmath>
#include <memory>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveQuality.h"
#include "KROFace.h"
#include "KROIsoCurve.h"
#include "KROLine.h"
#include "KROLocalAnalysis1D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROTorus.h"

namespace {

struct SphereCut {
  KROEdgeCurve* curve;
  KROCurve* onPlane;
  KROCurve* onSphere;
};

// The circle where the plane z = h (of the turned frame) cuts the sphere
// of radius 5, held with its pcurves on the sphere and on the plane z = h
// + lift (the same circle lifted, a gap of |lift|).
SphereCut CutSphere(KROGeoFactory* f, double h, double lift) {
  const KROMathDirection z(1.0, 2.0, 2.0), x(KROMathVector(2.0, -1.0, 0.0));
  const KROMathDirection y(z ^ x);
  const KROMathPoint o(7.0, -4.0, 2.0);
  const KROMathAxis axis(o, x, y, z);
  const double r = std::sqrt(25.0 - h * h);
  KROSphere* sphere = f->CreateSphere(axis, 5.0);
  KROPlane* plane = f->CreatePlane(o + z * (h + lift), x, y);
  KROCircle* circle = f->CreateCircle(KROMathAxis(o + z * h, x, y, z), r, 0.0, KRO2PI);
  const double v = 5.0 * std::asin(h / 5.0);
  KROCurve* onSphere = f->CreatePLine(KROSurParam(0.0, v), KROSurParam(KRO2PI * 5.0, v), sphere);
  KROCurve* onPlane = f->CreatePCircle(r, KROSurParam(0.0, 0.0), 0.0, KRO2PI, plane);
  KROCurve* curves[3] = {circle, onSphere, onPlane};
  KROEdgeCurve* e = f->CreateMergedCurve(3, curves, nullptr, 0.0);
  return {e, onPlane, onSphere};
}

TEST_F(AnalysisTest, EdgeCurveQualityOfACutSphere) {
  // On the circle the sphere's normal makes acos(h / 5) with the plane's.
  SphereCut cut = CutSphere(f, 3.0, 0.0);
  KROEdgeCurveQuality q(cut.curve, cut.onPlane, cut.onSphere);
  EXPECT_LE(q.GetMaxGap(), 1e-9);
  double lo = 0.0, hi = 0.0;
  ASSERT_EQ(q.ComputeMinMaxAngle(lo, hi), 1);
  EXPECT_NEAR(std::fabs(lo), std::acos(0.6), 1e-9);
  EXPECT_NEAR(hi, lo, 1e-9);
  // Swapping the surfaces flips the sign.
  KROEdgeCurveQuality swapped(cut.curve, cut.onSphere, cut.onPlane);
  double lo2 = 0.0, hi2 = 0.0;
  ASSERT_EQ(swapped.ComputeMinMaxAngle(lo2, hi2), 1);
  EXPECT_NEAR(lo2, -hi, 1e-9);
  // The plane lifted: a constant gap, small (inside the tester's ranges)
  // and large (beyond them).
  for (double lift : {0.0005, -2.0}) {
    SphereCut off = CutSphere(f, 3.0, lift);
    KROEdgeCurveQuality g(off.curve, off.onPlane, off.onSphere);
    EXPECT_NEAR(g.GetMaxGap(), std::fabs(lift), 1e-7) << lift;
  }
  // Points bounding a part of the range; a curve the edge curve does not hold.
  KROPointOnEdgeCurve* a = f->CreatePointOnEdgeCurve(cut.curve, KROCrvParam(1.0, cut.curve), cut.curve);
  KROPointOnEdgeCurve* b = f->CreatePointOnEdgeCurve(cut.curve, KROCrvParam(3.0, cut.curve), cut.curve);
  KROEdgeCurveQuality part(cut.curve, cut.onPlane, cut.onSphere, a, b);
  EXPECT_LE(part.GetMaxGap(), 1e-9);
  KROCurve* stranger = f->CreateLine(KROMathPoint(0.0, 0.0, 0.0), KROMathPoint(1.0, 0.0, 0.0));
  EXPECT_EQ(Raised([&] { KROEdgeCurveQuality(cut.curve, stranger, nullptr); }), "KROGeoOpInError:GeoOpInNotHeld");
  EXPECT_EQ(Raised([&] { KROEdgeCurveQuality(nullptr, nullptr, nullptr); }), "KROGeoOpInError:GeoOpInNullCurve");
}

TEST_F(AnalysisTest, EdgeCurveQualityOfATurnedBox) {
  const KROMathPoint o(7.0, -4.0, 2.0);
  const KROMathVector u = KROMathVector(1.0, 2.0, 2.0) * (10.0 / 3.0);
  const KROMathVector v = KROMathVector(2.0, -1.0, 0.0) * (20.0 / std::sqrt(5.0));
  const KROMathVector w = (u ^ v).Normalized() * 30.0;
  kro_test::Solid box = kro_test::BuildCuboid(f, o, o + u, o + v, o + w);
  for (KROEdge* e : box.edges) {
    KROListPtrKROCell faces;
    e->GetBnddFaces(box.body, faces);
    ASSERT_EQ(faces.Size(), 2);
    KROPCurve* p0 = e->GetGeometryOnFace(static_cast<KROFace*>(faces[1]));
    KROPCurve* p1 = e->GetGeometryOnFace(static_cast<KROFace*>(faces[2]));
    KROPointOnEdgeCurve *s = nullptr, *t = nullptr;
    e->GetVerticesPointsOnEdgeCurve(&s, &t);
    KROEdgeCurveQuality q(e->GetCurve(), p0, p1, s, t);
    EXPECT_LE(q.GetMaxGap(), 1e-9);
    double lo = 0.0, hi = 0.0;
    ASSERT_EQ(q.ComputeMinMaxAngle(lo, hi), 1);
    EXPECT_NEAR(std::fabs(lo), KROPIBY2, 1e-9);
    EXPECT_NEAR(hi, lo, 1e-9);
  }
}

// Curvature: 1/r on circles, the torus's isos, 0 on lines.
TEST_F(AnalysisTest, CurvatureOfCurves) {
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(1.0, 2.0, 3.0)), 4.0, 0.0, KRO2PI);
  EXPECT_NEAR(KROLocalAnalysis1D::GetCurvature(c, 2.0), 0.25, 1e-12);
  KROCurve* line = f->CreateLine(KROMathPoint(0.0, 0.0, 0.0), KROMathPoint(1.0, 1.0, 0.0));
  EXPECT_NEAR(KROLocalAnalysis1D(line, 0.5).GetCurvature(), 0.0, 1e-12);
  KROTorus* torus = f->CreateTorus(KROMathAxis(), 10.0, 0.0, KRO2PI, 2.0, 0.0, KRO2PI);
  // Across: the minor circle; along at the outer equator: 1/12.
  EXPECT_NEAR(KROLocalAnalysis1D::GetCurvature(KROCreateIsoCurve(f, torus, 1, KROSurParam(1.0, 0.0)), 0.7), 0.5,
              1e-9);
  EXPECT_NEAR(KROLocalAnalysis1D::GetCurvature(KROCreateIsoCurve(f, torus, 2, KROSurParam(1.0, 0.0)), 3.0),
              1.0 / 12.0, 1e-9);
  EXPECT_EQ(Raised([&] { KROLocalAnalysis1D(nullptr, 0.0); }), "KROGeoOpInError:GeoOpInNullCurve");
}

}  // namespace
