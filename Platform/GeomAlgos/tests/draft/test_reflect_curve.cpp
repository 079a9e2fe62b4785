// Reflect lines against closed forms: spheres and tori pulled along their
// axis (parallels), a sphere pulled across it (a traced circle),
// cylinders and cones (generators), planes (none), a small closed line on
// the top of a bump; reflect points along an edge curve.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROBezierSurface.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODraftSurface.h"
#include "KRODraftSurfaceComputer.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROReflectCurve.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

namespace {

class ReflectTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // Every point of every curve (at the ends and a few inside) meets the
  // condition; g > 0 lies on the side the orientation says.
  void ExpectReflect(const KROReflectCurve& op, const KROSurface* s, const KROMathVector& pull, double beta) {
    for (int i = 0; i < op.GetNbCurves(); ++i) {
      KROPCurve* c = op.GetCurve(i);
      KROCrvLimits lim;
      c->GetLimits(lim);
      for (double w : {0.0, 0.3, 0.5, 0.8, 1.0}) {
        const double t = lim.GetLowValue() + w * (lim.GetHighValue() - lim.GetLowValue());
        const KROSurParam uv = c->EvalSurParam(t);
        KROMathDirection n;
        ASSERT_EQ(s->EvaluateNormal(uv.GetU(), uv.GetV(), n), 1);
        EXPECT_NEAR(n * pull.Normalized(), std::cos(beta), 0.0001) << i << " " << w;
      }
      const double tm = 0.5 * (lim.GetLowValue() + lim.GetHighValue());
      KROMathPoint p;
      KROMathVector d1;
      c->Evaluate(tm, &p, &d1);
      const KROSurParam uv = c->EvalSurParam(tm);
      KROMathDirection n;
      s->EvaluateNormal(uv.GetU(), uv.GetV(), n);
      const KROMathVector left = n ^ d1;
      KROSurParam q;
      s->GetParamOfPoint(p + left.Normalized() * 0.05, q);
      KROMathDirection nq;
      s->EvaluateNormal(q.GetU(), q.GetV(), nq);
      const double g = nq * pull.Normalized() - std::cos(beta);
      EXPECT_EQ(g > 0.0 ? 1 : -1, op.GetOrientation(i)) << i;
    }
  }
  KROGeoFactory* f = nullptr;
};

TEST_F(ReflectTest, SpheresAndToriPulledAlongTheirAxis) {
  // Sphere R = 10, pull z, 95 degrees: the parallel z = -0.8715574.
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0.0, 0.0, 0.0), 10.0);
  const KROMathVector z(0.0, 0.0, 1.0);
  const double b95 = 95.0 * KRODegreeToRadian;
  std::unique_ptr<KROReflectCurve> op(CreateReflectCurve(f, sphere, z, b95, 0));
  ASSERT_EQ(op->GetNbCurves(), 1);
  KROPCurve* c = op->GetCurve(0);
  EXPECT_TRUE(c->IsATypeOf(KROTypePLine));
  for (double t : {0.0, 17.0, 40.0}) {
    KROMathPoint p;
    c->Evaluate(t, &p);
    EXPECT_NEAR(p.GetZ(), -0.8715574, 1e-7);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 9.9619470, 1e-7);
  }
  ExpectReflect(*op, sphere, z, b95);
  // Turned, pulled along its axis: the same circle in the turned frame.
  const KROMathDirection a(1.0, 2.0, 3.0), x(KROMathVector(3.0, 0.0, -1.0));
  const KROMathAxis turned(KROMathPoint(7.0, -4.0, 2.0), x, KROMathDirection(a ^ x), a);
  KROSphere* ts = f->CreateSphere(turned, 10.0);
  std::unique_ptr<KROReflectCurve> top(CreateReflectCurve(f, ts, a, b95, 0));
  ASSERT_EQ(top->GetNbCurves(), 1);
  KROMathPoint p;
  top->GetCurve(0)->Evaluate(3.0, &p);
  EXPECT_NEAR((p - turned.GetOrigin()) * a, -0.8715574, 1e-7);
  // Torus (10, 2), pull z, 60 degrees: the circles z = 1 of radii
  // 11.7320508 and 8.2679492.
  KROTorus* torus = f->CreateTorus(KROMathAxis(), 10.0, 0.0, KRO2PI, 2.0, 0.0, KRO2PI);
  const double b60 = 60.0 * KRODegreeToRadian;
  std::unique_ptr<KROReflectCurve> tor(CreateReflectCurve(f, torus, z, b60, 0));
  ASSERT_EQ(tor->GetNbCurves(), 2);
  double radii[2];
  for (int i = 0; i < 2; ++i) {
    tor->GetCurve(i)->Evaluate(1.0, &p);
    EXPECT_NEAR(p.GetZ(), 1.0, 0.001);
    radii[i] = std::hypot(p.GetX(), p.GetY());
  }
  EXPECT_NEAR(std::max(radii[0], radii[1]), 11.7320508, 0.001);
  EXPECT_NEAR(std::min(radii[0], radii[1]), 8.2679492, 0.001);
  ExpectReflect(*tor, torus, z, b60);
}

TEST_F(ReflectTest, GeneratorsOfCylindersAndConesNoneOnPlanes) {
  const double b60 = 60.0 * KRODegreeToRadian;
  const KROMathVector x(1.0, 0.0, 0.0), z(0.0, 0.0, 1.0);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, -3.0, 3.0, 0.0, KRO2PI);
  std::unique_ptr<KROReflectCurve> op(CreateReflectCurve(f, cyl, x, b60, 0));
  ASSERT_EQ(op->GetNbCurves(), 2);
  for (int i = 0; i < 2; ++i) {
    KROMathPoint p;
    op->GetCurve(i)->Evaluate(0.5, &p);
    EXPECT_NEAR(std::fabs(std::atan2(p.GetY(), p.GetX())), KROPI / 3.0, 1e-9);
  }
  ExpectReflect(*op, cyl, x, b60);
  std::unique_ptr<KROReflectCurve> along(CreateReflectCurve(f, cyl, z, b60, 0));
  EXPECT_EQ(along->GetNbCurves(), 0);
  KROCone* cone = f->CreateCone(KROMathAxis(), 3.0, KROPI / 3.0, 0.0, KRO2PI, 0.0, 4.0);
  std::unique_ptr<KROReflectCurve> gen(CreateReflectCurve(f, cone, x, b60, 0));
  EXPECT_EQ(gen->GetNbCurves(), 2);
  ExpectReflect(*gen, cone, x, b60);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0.0, 0.0, 0.0), KROMathVector(0.0, 1.0, 1.0));
  std::unique_ptr<KROReflectCurve> none(CreateReflectCurve(f, plane, z, KROPI / 4.0, 0));
  EXPECT_EQ(none->GetNbCurves(), 0);
  EXPECT_THROW(CreateReflectCurve(f, nullptr, z, 0.5, 0), KROErrorThrow);
  EXPECT_THROW(CreateReflectCurve(f, plane, KROMathVector(), 0.5, 0), KROErrorThrow);
  EXPECT_THROW(none->GetCurve(0), KROErrorThrow);
}

// Traced lines: the sphere pulled across its axis (the circle y = 5) and
// a small closed line around the top of a bump (the paraboloid
// z = -(x^2 + y^2) at 3 degrees: the circle of radius tan 3 / 2).
TEST_F(ReflectTest, TracedLinesAndSmallClosedOnes) {
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0.0, 0.0, 0.0), 10.0);
  const KROMathVector y(0.0, 1.0, 0.0), z(0.0, 0.0, 1.0);
  const double b60 = 60.0 * KRODegreeToRadian;
  std::unique_ptr<KROReflectCurve> op(CreateReflectCurve(f, sphere, y, b60, 0));
  ASSERT_GE(op->GetNbCurves(), 1);
  for (int i = 0; i < op->GetNbCurves(); ++i) {
    KROCrvLimits lim;
    op->GetCurve(i)->GetLimits(lim);
    for (double w : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      KROMathPoint p;
      op->GetCurve(i)->Evaluate(lim.GetLowValue() + w * (lim.GetHighValue() - lim.GetLowValue()), &p);
      EXPECT_NEAR(p.GetY(), 5.0, 0.001);
    }
  }
  ExpectReflect(*op, sphere, y, b60);
  // Pulled along x the circle x = 5 crosses the seam (longitude 0): two
  // pieces, each ending on the seam's two sides at the same points.
  const KROMathVector x(1.0, 0.0, 0.0);
  std::unique_ptr<KROReflectCurve> seam(CreateReflectCurve(f, sphere, x, b60, 0));
  ASSERT_EQ(seam->GetNbCurves(), 2);
  ExpectReflect(*seam, sphere, x, b60);
  std::vector<KROMathPoint> ends;
  for (int i = 0; i < 2; ++i) {
    KROCrvLimits lim;
    seam->GetCurve(i)->GetLimits(lim);
    for (double t : {lim.GetLowValue(), lim.GetHighValue()}) {
      KROMathPoint p;
      seam->GetCurve(i)->Evaluate(t, &p);
      EXPECT_NEAR(p.GetX(), 5.0, 0.001);
      EXPECT_NEAR(p.GetY(), 0.0, 0.001);  // on the seam's half plane
      ends.push_back(p);
    }
  }
  // The two crossings z = +-8.66, each reached by both pieces.
  int high = 0;
  for (const KROMathPoint& p : ends) high += p.GetZ() > 0.0 ? 1 : 0;
  EXPECT_EQ(high, 2);
  std::vector<KROMathPoint> poles;
  const double c[3] = {1.0, -1.0, 1.0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.emplace_back(i - 1.0, j - 1.0, -(c[i] + c[j]));
  KROBezierSurface* bump = f->CreateBezierSurface(3, 3, poles);
  const double b3 = 3.0 * KRODegreeToRadian;
  std::unique_ptr<KROReflectCurve> top(CreateReflectCurve(f, bump, z, b3, 0));
  ASSERT_EQ(top->GetNbCurves(), 1);
  KROCrvLimits lim;
  top->GetCurve(0)->GetLimits(lim);
  KROMathPoint first, last;
  top->GetCurve(0)->Evaluate(lim.GetLowValue(), &first);
  top->GetCurve(0)->Evaluate(lim.GetHighValue(), &last);
  EXPECT_LE(first.DistanceTo(last), 0.001);
  for (double w : {0.0, 0.2, 0.45, 0.7}) {
    KROMathPoint p;
    top->GetCurve(0)->Evaluate(lim.GetLowValue() + w * (lim.GetHighValue() - lim.GetLowValue()), &p);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), std::tan(b3) / 2.0, 0.0001);
  }
}

// Along the meridian of the sphere from the south pole to the north pole:
// the one point at latitude -5 degrees for 95, answered from either end.
TEST_F(ReflectTest, ReflectPointsAlongAnEdgeCurve) {
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0.0, 0.0, 0.0), 10.0);
  KROPCurve* meridian =
      f->CreatePLine(KROSurParam(3.0, -10.0 * KROPIBY2), KROSurParam(3.0, 10.0 * KROPIBY2), sphere);
  KROCurve* curves[1] = {meridian};
  KROEdgeCurve* e = f->CreateMergedCurve(1, curves, nullptr, 0.0);
  KROCrvLimits lim;
  e->GetLimits(lim);
  KROPointOnEdgeCurve* south = f->CreatePointOnEdgeCurve(e, lim.GetLow(), e);
  KROPointOnEdgeCurve* north = f->CreatePointOnEdgeCurve(e, lim.GetHigh(), e);
  const KROMathVector z(0.0, 0.0, 1.0);
  for (int sense : {1, -1}) {
    KROReflectCurveInit init(f, e, sense > 0 ? south : north, sense > 0 ? north : south, sphere, z,
                             95.0 * KRODegreeToRadian);
    ASSERT_EQ(init.GetNbPoints(), 1);
    EXPECT_NEAR(init.GetPoint(1).GetZ(), -0.8715574, 1e-7);
  }
  // 30 degrees: the one point at latitude 60.
  KROReflectCurveInit two(f, e, south, north, sphere, z, 30.0 * KRODegreeToRadian);
  ASSERT_EQ(two.GetNbPoints(), 1);
  EXPECT_NEAR(two.GetPoint(1).GetZ(), 10.0 * std::sin(KROPI / 3.0), 1e-7);
  EXPECT_THROW(KROReflectCurveInit(f, e, nullptr, north, sphere, z, 0.5), KROErrorThrow);
}

}  // namespace

namespace {

// The barrel's reflect circle drafted: the cone tangent to the sphere
// along the circle z = -0.8715574, widening upwards at 5 degrees, reaches
// the cap z = 5 at radius 10.4756417.
TEST_F(ReflectTest, TheConeTangentAlongABarrelsReflectCircle) {
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0.0, 0.0, 0.0), 10.0);
  const KROMathVector z(0.0, 0.0, 1.0);
  std::unique_ptr<KROReflectCurve> op(CreateReflectCurve(f, sphere, z, 95.0 * KRODegreeToRadian, 0));
  ASSERT_EQ(op->GetNbCurves(), 1);
  KROPCurve* circle = op->GetCurve(0);
  std::unique_ptr<KRODraftSurfaceComputer> c(CreateDraftSurfaceComputer(
      f, circle, 1, z, -5.0 * KRODegreeToRadian, -1.0, 6.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(c->GetBasisKind(), 2);
  KRODraftSurface* cone = c->GetSurface();
  KROCrvLimits lim;
  circle->GetLimits(lim);
  for (double w : {0.0, 0.4, 0.9}) {
    const double t = lim.GetLowValue() + w * (lim.GetHighValue() - lim.GetLowValue());
    const KROSurParam on = circle->EvalSurParam(t);
    KROMathDirection n;
    sphere->EvaluateNormal(on.GetU(), on.GetV(), n);
    EXPECT_NEAR(n * c->GetRuling(t), 0.0, 1e-9);
    const KROSurParam p = c->GetSurfaceParam(KROCrvParam(t));
    const KROMathPoint top = cone->EvalPoint(p.GetU(), 5.0 + 0.8715574);
    EXPECT_NEAR(top.GetZ(), 5.0, 1e-6);
    EXPECT_NEAR(std::hypot(top.GetX(), top.GetY()), 10.4756417, 1e-6);
  }
}

}  // namespace
