// Surface/surface intersection against closed forms: unseeded (analytic
// pairs, marched pairs), seeded with the contract of the starting points,
// tangent contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionSurSur.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
#include "KROOffsetSurface.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROTangentSurSurSingular.h"

namespace {

const double kPi = 3.14159265358979323846;

struct CurveInfo {
  KROEdgeCurve* edge;
  int start, end;
  int signature;
};

class SurSur : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }

  std::vector<CurveInfo> Curves(KROIntersectionSurSur* op, KROSurface* s1) {
    std::vector<CurveInfo> out;
    op->BeginningCurve();
    while (op->NextCurve()) {
      CurveInfo c;
      c.edge = op->GetEdgeCurve();
      op->GetStartingPointsIndex(c.start, c.end);
      c.signature = op->GetSignatureOn(s1);
      out.push_back(c);
    }
    return out;
  }
  // Samples of an edge curve over its limits.
  static std::vector<KROMathPoint> Samples(const KROEdgeCurve* e, int n = 64) {
    KROCrvLimits l;
    e->GetLimits(l);
    std::vector<KROMathPoint> pts;
    for (int i = 0; i <= n; ++i) pts.push_back(e->EvalPoint(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n));
    return pts;
  }
  // Polygon lengths with n and 2n sides, extrapolated (the chord error
  // falls with the square of the step).
  static double Length(const KROEdgeCurve* e) {
    auto poly = [&](int n) {
      std::vector<KROMathPoint> p = Samples(e, n);
      double len = 0.0;
      for (size_t i = 1; i < p.size(); ++i) len += p[i].DistanceTo(p[i - 1]);
      return len;
    };
    return (4.0 * poly(4000) - poly(2000)) / 3.0;
  }
  // The pcurves evaluated on their surfaces agree with the 3D curve.
  static void CheckPCurves(KROIntersectionSurSur* op, KROSurface* s1, KROSurface* s2, double tol) {
    KROEdgeCurve* e = op->GetEdgeCurve();
    ASSERT_EQ(e->GetNbCurves(), 3);
    EXPECT_TRUE(e->IsATypeOf(KROTypeEdgeCurveMerged));
    // The recorded gap bounds the true one from above, proven within a
    // tenth of the resolution (0.001) of it when not in closed form; the
    // agreement itself is measured below.
    EXPECT_LE(e->GetMaxGap(), tol + 1.0e-4);
    KROPCurve* p1 = op->GetPCurve(s1);
    KROPCurve* p2 = op->GetPCurve(s2);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->GetSurface(), s1);
    EXPECT_EQ(p2->GetSurface(), s2);
    EXPECT_EQ(op->GetPCurve(0), p1);
    EXPECT_EQ(op->GetPCurve(1), p2);
    KROCrvLimits l;
    e->GetLimits(l);
    for (int i = 0; i <= 50; ++i) {
      KROCrvParam t(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / 50.0, e);
      KROMathPoint p = e->EvalPoint(t), q1, q2;
      e->EvaluateCurve(p1, t, &q1);
      e->EvaluateCurve(p2, t, &q2);
      EXPECT_LT(p.DistanceTo(q1), tol);
      EXPECT_LT(p.DistanceTo(q2), tol);
    }
  }
  // Every curve of a plane/sphere intersection a circle with a pcircle on
  // the plane and a pline on the sphere, exact (to rounding) along the whole
  // edge curve; at least one. Answers their total length.
  static double CheckCircleOfPlaneAndSphere(KROIntersectionSurSur* op, KROSurface* plane, KROSurface* sphere,
                                            KROSurface* s1, KROSurface* s2) {
    double total = 0.0;
    int count = 0;
    op->BeginningCurve();
    while (op->NextCurve()) {
      ++count;
      total += Length(op->GetEdgeCurve());
      EXPECT_TRUE(op->GetPCurve(plane)->IsATypeOf(KROTypePCircle));
      EXPECT_TRUE(op->GetPCurve(sphere)->IsATypeOf(KROTypePLine));
      CheckPCurves(op, s1, s2, 1.0e-9);
    }
    EXPECT_GE(count, 1);
    return total;
  }
  KROGeoFactory* f = nullptr;
};

}  // namespace

TEST_F(SurSur, PlaneSphereCircle) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, plane, sphere, 0, 1));
  std::vector<CurveInfo> cs = Curves(op.get(), plane);
  // A closed solution comes as two halves sharing the split point's number.
  ASSERT_EQ(cs.size(), 2u);
  double total = 0.0;
  for (const CurveInfo& c : cs) {
    for (const KROMathPoint& p : Samples(c.edge)) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 4.0, 1.0e-7);
      EXPECT_NEAR(p.GetZ(), 3.0, 1.0e-7);
    }
    total += Length(c.edge);
    EXPECT_EQ(c.signature, 1);
    EXPECT_GE(c.start, 0);
    EXPECT_GE(c.end, 0);
  }
  EXPECT_NEAR(total, 8.0 * kPi, 1.0e-6);
  EXPECT_EQ(cs[0].end, cs[1].start);
  EXPECT_EQ(cs[1].end, cs[0].start);
  EXPECT_NE(cs[0].start, cs[0].end);
  op->BeginningCurve();
  while (op->NextCurve()) CheckPCurves(op.get(), plane, sphere, 0.001);
  // A second read answers the same objects.
  op->BeginningCurve();
  op->NextCurve();
  EXPECT_EQ(op->GetEdgeCurve(), cs[0].edge);
  EXPECT_EQ(op->GetNumberOfPoints(), 0);
}

// Circles whose pcurves are known: a pcircle on the plane and a pline on the
// sphere's parallel, exact (to rounding) along the whole edge curve, for
// planes whose frame turns either way, tilted or not, in both orders.
TEST_F(SurSur, CirclesOfPlanesAndSpheresGetExactPCirclesAndPLines) {
  const KROMathVector tilt(0.3, -0.2, 1.0);
  const KROMathVector a = KROMathVector(1, 0, 0) ^ tilt, b = tilt ^ a;
  const struct {
    KROMathVector first, second;
  } frames[] = {{KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)},
                {KROMathVector(0, 1, 0), KROMathVector(1, 0, 0)},
                {a, b},
                {b, a}};
  for (const auto& fr : frames) {
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(order);
      KROMathVector n = fr.first ^ fr.second;
      n.Normalize();
      KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0) + n * 2.0, fr.first, fr.second);
      // The sphere's axis along the plane's normal: the circle is a parallel.
      KROMathVector x = fr.first / fr.first.Norm();
      KROMathAxis ax(KROMathPoint(0, 0, 0), KROMathDirection(x), KROMathDirection(n ^ x), KROMathDirection(n));
      KROSphere* sphere = f->CreateSphere(ax, 5.0, 0.0, 2 * kPi, -kPi / 2, kPi / 2);
      KROSurface* s1 = order == 0 ? static_cast<KROSurface*>(plane) : sphere;
      KROSurface* s2 = order == 0 ? static_cast<KROSurface*>(sphere) : plane;
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, s1, s2, 0, 1));
      const double total = CheckCircleOfPlaneAndSphere(op.get(), plane, sphere, s1, s2);
      EXPECT_NEAR(total, 2.0 * kPi * std::sqrt(21.0), 1.0e-6);
    }
  }
}

// A meridian ending at a pole, where the solution's (u, v) at the pole may
// be any of the pole's: the plane holding the axis held to a quarter of the
// sphere's circle (as the face of a box), a pline of constant longitude on
// the sphere and a pcircle on the plane, exact along the whole edge curve,
// towards either pole, in both orders; its length a quarter of the circle.
TEST_F(SurSur, MeridianEndingAtAPoleGetsExactPCurves) {
  for (int north = 0; north < 2; ++north) {
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(testing::Message() << "north " << north << " order " << order);
      // u along y, v along z.
      KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
      KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
      KROSurface* s1 = order == 0 ? static_cast<KROSurface*>(plane) : sphere;
      KROSurface* s2 = order == 0 ? static_cast<KROSurface*>(sphere) : plane;
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, s1, s2, 1, 0));
      const KROSurLimits quarter(-10.0, 0.0, north ? 0.0 : -10.0, north ? 10.0 : 0.0);
      KROSurLimits whole;
      sphere->GetLimits(whole);
      op->HoldDomain(order == 0 ? quarter : whole, order == 0 ? whole : quarter);
      op->Run();
      const double total = CheckCircleOfPlaneAndSphere(op.get(), plane, sphere, s1, s2);
      EXPECT_NEAR(total, 2.5 * kPi, 1.0e-6);
    }
  }
}

// The signature of every conic of an analytic pair, in both orders and with
// a frame turned the other way, against its definition: the sign of
// (N1 x N2) . T, N the surfaces' Su x Sv and T the edge curve's tangent.
TEST_F(SurSur, SignaturesOfAnalyticPairsFollowTheNormalsAndTheTangent) {
  const KROMathAxis tilted(KROMathPoint(0.5, -0.2, 0.1), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                           KROMathDirection(1, 0, 0));
  // The same frame with its third direction reversed.
  const KROMathAxis mirrored(KROMathPoint(0.5, -0.2, 0.1), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                             KROMathDirection(-1, 0, 0));
  struct Pair {
    const char* what;
    std::function<KROSurface*()> a, b;
  } pairs[] = {
      {"plane, sphere", [&] { return f->CreatePlane(KROMathPoint(1, 0, 0), KROMathVector(1, 0.2, 0)); },
       [&] { return f->CreateSphere(tilted, 4.0, 0.0, 2 * kPi, -kPi / 2, kPi / 2); }},
      {"plane, cylinder", [&] { return f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 1)); },
       [&] { return f->CreateCylinder(tilted, 3.0, -10.0, 10.0, 0.0, 2 * kPi); }},
      {"plane, mirrored cylinder", [&] { return f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 1)); },
       [&] { return f->CreateCylinder(mirrored, 3.0, -10.0, 10.0, 0.0, 2 * kPi); }},
      {"plane, cone", [&] { return f->CreatePlane(KROMathPoint(2, 0, 0), KROMathVector(1, 0, 0.1)); },
       [&] { return f->CreateCone(tilted, 2.0, kPi / 3, 0.0, 2 * kPi, -5.0, 5.0); }},
      {"plane, torus", [&] { return f->CreatePlane(KROMathPoint(0.5, 0, 0), KROMathVector(1, 0, 0)); },
       [&] { return f->CreateTorus(tilted, 6.0, 0.0, 2 * kPi, 1.5, 0.0, 2 * kPi); }},
  };
  for (const Pair& pr : pairs) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(pr.what) + (swapped ? ", swapped" : ""));
      KROSurface* a = nullptr;
      KROSurface* b = nullptr;
      try {
        a = pr.a();
        b = pr.b();
      } catch (const KROErrorThrow&) {
        continue;  // a frame the factory does not take
      }
      if (swapped) std::swap(a, b);
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
      const std::vector<CurveInfo> curves = Curves(op.get(), a);
      ASSERT_FALSE(curves.empty());
      for (const CurveInfo& c : curves) {
        KROCrvLimits l;
        c.edge->GetLimits(l);
        KROMathPoint p;
        KROMathVector t;
        c.edge->Evaluate(0.5 * (l.GetLowValue() + l.GetHighValue()), &p, &t);
        KROMathVector n[2];
        KROSurface* s[2] = {a, b};
        for (int k = 0; k < 2; ++k) {
          KROSurParam uv;
          ASSERT_TRUE(s[k]->GetParamOfPoint(p, uv));
          KROMathPoint q;
          KROMathVector su, sv;
          s[k]->Evaluate(uv.GetU(), uv.GetV(), &q, &su, &sv);
          n[k] = su ^ sv;
          n[k].Normalize();
        }
        const double side = (n[0] ^ n[1]) * t / t.Norm();
        ASSERT_GT(std::fabs(side), 1.0e-3);
        EXPECT_EQ(c.signature, side > 0.0 ? 1 : -1);
      }
    }
  }
}

TEST_F(SurSur, CylinderPlaneTwoLines) {
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROPlane* plane = f->CreatePlane(KROMathPoint(3, 0, 0), KROMathVector(1, 0, 0));
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, cyl, plane, 0, 1));
  std::vector<CurveInfo> cs = Curves(op.get(), cyl);
  ASSERT_EQ(cs.size(), 2u);
  std::vector<double> ys;
  for (const CurveInfo& c : cs) {
    std::vector<KROMathPoint> s = Samples(c.edge);
    for (const KROMathPoint& p : s) {
      EXPECT_NEAR(p.GetX(), 3.0, 1.0e-9);
      EXPECT_NEAR(std::fabs(p.GetY()), 4.0, 1.0e-9);
    }
    ys.push_back(s[0].GetY());
    EXPECT_NEAR(Length(c.edge), 20.0, 1.0e-6);
  }
  EXPECT_NEAR(ys[0] * ys[1], -16.0, 1.0e-9);
  op->BeginningCurve();
  while (op->NextCurve()) CheckPCurves(op.get(), cyl, plane, 0.001);
}

TEST_F(SurSur, PerpendicularCylinders) {
  KROCylinder* big = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROMathAxis ax(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                 KROMathDirection(1, 0, 0));
  KROCylinder* small = f->CreateCylinder(ax, 3.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, big, small, 0, 1));
  std::vector<CurveInfo> cs = Curves(op.get(), big);
  // Two closed curves, each answered as two halves.
  ASSERT_EQ(cs.size(), 4u);
  int positiveX = 0;
  for (const CurveInfo& c : cs) {
    std::vector<KROMathPoint> s = Samples(c.edge, 200);
    for (const KROMathPoint& p : s) {
      EXPECT_NEAR(p.GetX() * p.GetX() + p.GetY() * p.GetY(), 25.0, 1.0e-6);  // radius 5 within 1e-7
      EXPECT_NEAR(p.GetY() * p.GetY() + p.GetZ() * p.GetZ(), 9.0, 1.0e-6);   // radius 3 within 1e-7
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1.0e-7);
      EXPECT_NEAR(std::hypot(p.GetY(), p.GetZ()), 3.0, 1.0e-7);
    }
    positiveX += s[s.size() / 2].GetX() > 0.0 ? 1 : 0;
  }
  EXPECT_EQ(positiveX, 2);
  // The halves pair up: each loop's two pieces share both ends.
  for (const CurveInfo& c : cs) {
    int partners = 0;
    for (const CurveInfo& d : cs)
      if (&d != &c && d.start == c.end && d.end == c.start) ++partners;
    EXPECT_EQ(partners, 1);
  }
  op->BeginningCurve();
  while (op->NextCurve()) CheckPCurves(op.get(), big, small, 0.001);
}

TEST_F(SurSur, NurbsSurfaceWithPlane) {
  // A bicubic patch over [0, 10] x [0, 10] with a bump in z.
  const int n = 6;
  KROKnotVector k = KROKnotVector::Uniform(3, n - 3, 0.0, 1.0);
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double x = 10.0 * i / (n - 1), y = 10.0 * j / (n - 1);
      double z = 4.0 * std::sin(kPi * i / (n - 1)) * std::sin(kPi * j / (n - 1)) - 0.5 * y / 10.0;
      poles.emplace_back(x, y, z);
    }
  KRONurbsSurface* nurbs = f->CreateNurbsSurface(k, k, poles);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 1.5), KROMathVector(0.1, 0.0, 1.0));
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, nurbs, plane, 0, 1));
  std::vector<CurveInfo> cs = Curves(op.get(), nurbs);
  ASSERT_GE(cs.size(), 1u);
  KROMathPlane mp = plane->GetMathPlane();
  for (const CurveInfo& c : cs) {
    for (const KROMathPoint& p : Samples(c.edge, 40)) {
      EXPECT_LT(std::fabs(mp.GetSignedDistance(p)), 1.0e-7);
      KROSurParam prm;
      double d = 1.0;
      ASSERT_TRUE(nurbs->GetParamOfPoint(p, prm, nullptr, &d));
      EXPECT_LT(d, 1.0e-7);
    }
  }
  op->BeginningCurve();
  while (op->NextCurve()) CheckPCurves(op.get(), nurbs, plane, 0.001);
}

// ---------------------------------------------------------------- seeded

namespace {

// The plane z = 3 (parameters x, y) and the sphere of radius 5 about the
// origin (u = 5 longitude, v = 5 latitude): their circle x^2 + y^2 = 16.
class Seeded : public SurSur {
 protected:
  void SetUp() override {
    SurSur::SetUp();
    plane = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
    sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  }
  // The starting point at longitude a (radians) on the circle.
  void AddStart(double a, KROIntersectionSign sign) {
    set1.AddParam(KROSurParam(4.0 * std::cos(a), 4.0 * std::sin(a), plane));
    double lon = std::fmod(a + 2.0 * kPi, 2.0 * kPi);
    set2.AddParam(KROSurParam(5.0 * lon, 5.0 * std::asin(0.6), sphere));
    signs.push_back(sign);
  }
  std::unique_ptr<KROIntersectionSurSurWithInits> Make() {
    std::unique_ptr<KROIntersectionSurSurWithInits> op(new KROIntersectionSurSurWithInits(f, plane, sphere));
    op->SetStartingPoints(set1, set2, signs.data(), nullptr, 0);
    return op;
  }
  static void OnCircle(KROIntersectionSurSur* op) {
    KROMathSetOfPointsNDTwoTangents pts;
    op->GetDefinitionPoints(pts);
    ASSERT_EQ(pts.GetDimension(), 4);
    for (int i = 1; i <= pts.GetNumberOfPoints(); ++i) {
      const double* x = pts.GetPoint(i);
      EXPECT_NEAR(std::hypot(x[0], x[1]), 4.0, 1.0e-9);
    }
    for (const KROMathPoint& p : Samples(op->GetEdgeCurve())) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 4.0, 1.0e-7);
      EXPECT_NEAR(p.GetZ(), 3.0, 1.0e-7);
    }
  }
  KROPlane* plane = nullptr;
  KROSphere* sphere = nullptr;
  KROSetOfSurParams set1, set2;
  std::vector<KROIntersectionSign> signs;
};

}  // namespace

TEST_F(Seeded, StopsExactlyOnTheBorderOfAHeldBox) {
  AddStart(0.0, KROIntersectionSignPositive);
  auto op = Make();
  KROSurLimits box1(-10.0, 10.0, -10.0, 2.0), box2;
  sphere->GetLimits(box2);
  op->HoldDomain(box1, box2);
  op->Run();
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  ASSERT_TRUE(op->NextCurve());
  int s = -1, e = -1;
  op->GetStartingPointsIndex(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);  // a fresh number: the exit through the box
  EXPECT_EQ(op->GetSignatureOn(plane), KROIntersectionSignPositive);
  EXPECT_EQ(op->GetSignatureOn(sphere), KROIntersectionSignNegative);
  OnCircle(op.get());
  KROMathSetOfPointsNDTwoTangents pts;
  op->GetDefinitionPoints(pts);
  const double* last = pts.GetPoint(pts.GetNumberOfPoints());
  EXPECT_NEAR(last[1], 2.0, 1.0e-9);  // on the side v = 2 of the plane's box
  EXPECT_NEAR(last[0], std::sqrt(12.0), 1.0e-9);
  // The pcurve on the plane ends there too.
  KROPCurve* pc = op->GetPCurve(plane);
  KROEdgeCurve* ec = op->GetEdgeCurve();
  KROSurParam uv = pc->EvalSurParam(ec->GetParamOnCurve(ec->GetEndParam(), pc));
  EXPECT_NEAR(uv.GetV(), 2.0, 1.0e-9);
  KROMathSetOfLongs numbers;
  op->GetExitNumero(numbers);
  ASSERT_EQ(numbers.Size(), 2);
  EXPECT_EQ(numbers[1], 0);
  EXPECT_EQ(numbers[2], 1);
}

TEST_F(Seeded, ConvergesOnASecondStartingPoint) {
  for (int converge : {0, 1}) {
    set1.RemoveAll();
    set2.RemoveAll();
    signs.clear();
    AddStart(0.0, KROIntersectionSignPositive);
    AddStart(0.5 * kPi, KROIntersectionSignNegative);
    auto op = Make();
    op->SetConvergeInit(converge);
    op->Run();
    // One quarter from the first to the second; the second, used, starts nothing.
    ASSERT_EQ(op->GetNumberOfCurves(), 1) << converge;
    ASSERT_TRUE(op->NextCurve());
    int s = -1, e = -1;
    op->GetStartingPointsIndex(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
    EXPECT_NEAR(Length(op->GetEdgeCurve()), 2.0 * kPi, 1.0e-6);
    OnCircle(op.get());
  }
}

// Two planes meet in a line, which has no step limit: a march from one
// starting point is still caught by the next one on the line, converging
// or not, and runs from the first to the second.
TEST_F(SurSur, LineOfTwoPlanesCaughtByTheNextStart) {
  KROPlane* p1 = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 0, 0));
  KROPlane* p2 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  for (int converge : {0, 1}) {
    KROSetOfSurParams set1, set2;
    std::vector<KROIntersectionSign> signs;
    for (double z : {0.0, 32.0}) {
      KROSurParam a, b;
      ASSERT_TRUE(p1->GetParamOfPoint(KROMathPoint(10, 0, z), a));
      ASSERT_TRUE(p2->GetParamOfPoint(KROMathPoint(10, 0, z), b));
      for (KROIntersectionSign sign : {KROIntersectionSignPositive, KROIntersectionSignNegative}) {
        set1.AddParam(a);
        set2.AddParam(b);
        signs.push_back(sign);
      }
    }
    KROIntersectionSurSurWithInits op(f, p1, p2);
    op.SetConvergeInit(converge);
    op.SetStartingPoints(set1, set2, signs.data(), nullptr, 0);
    op.HoldDomain(KROSurLimits(-50, 50, -50, 50), KROSurLimits(-50, 50, -50, 50));
    op.Run();
    int between = 0;
    op.BeginningCurve();
    while (op.NextCurve()) {
      int s = -1, e = -1;
      op.GetStartingPointsIndex(s, e);
      if (s < 0 || s > 3 || e < 0 || e > 3 || s / 2 == e / 2) continue;
      ++between;
      EXPECT_NEAR(Length(op.GetEdgeCurve()), 32.0, 1.0e-9) << converge;
    }
    EXPECT_EQ(between, 1) << converge;
  }
}

TEST_F(Seeded, ExitOnlySignNeverStarts) {
  AddStart(0.0, KROIntersectionSignExitOnly);
  {
    auto op = Make();
    op->Run();
    EXPECT_EQ(op->GetNumberOfCurves(), 0);
  }
  // A march from another point ends there.
  AddStart(0.5 * kPi, KROIntersectionSignNegative);
  auto op = Make();
  op->Run();
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  ASSERT_TRUE(op->NextCurve());
  int s = -1, e = -1;
  op->GetStartingPointsIndex(s, e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(op->GetSignatureOn(plane), KROIntersectionSignNegative);
  EXPECT_NEAR(Length(op->GetEdgeCurve()), 2.0 * kPi, 1.0e-6);
}

TEST_F(Seeded, ClosedLoopThroughOneStartIsSplit) {
  AddStart(0.0, KROIntersectionSignBoth);
  auto op = Make();
  op->Run();
  ASSERT_EQ(op->GetNumberOfCurves(), 2);
  int s0, e0, s1, e1;
  op->NextCurve();
  op->GetStartingPointsIndex(s0, e0);
  double l0 = Length(op->GetEdgeCurve());
  op->NextCurve();
  op->GetStartingPointsIndex(s1, e1);
  double l1 = Length(op->GetEdgeCurve());
  EXPECT_EQ(s0, 0);
  EXPECT_EQ(e0, 1);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(e1, 0);
  EXPECT_NEAR(l0, 4.0 * kPi, 1.0e-3);
  EXPECT_NEAR(l0 + l1, 8.0 * kPi, 1.0e-6);
}

TEST_F(Seeded, NonCuttingRecordsTheStartsPassed) {
  AddStart(0.0, KROIntersectionSignPositive);
  AddStart(0.5 * kPi, KROIntersectionSignNegative);
  AddStart(kPi, KROIntersectionSignPositive);
  auto op = Make();
  op->SetNonCutting(1);
  op->Run();
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  op->NextCurve();
  KROMathSetOfLongs numbers;
  op->GetExitNumero(numbers);
  ASSERT_EQ(numbers.Size(), 4);
  EXPECT_EQ(numbers[1], 0);
  EXPECT_EQ(numbers[2], 1);
  EXPECT_EQ(numbers[3], 2);
  EXPECT_EQ(numbers[4], 0);
  KROSetOfCrvParams params;
  op->GetExitPoints(params);
  ASSERT_EQ(params.Size(), 4);
  KROEdgeCurve* e = op->GetEdgeCurve();
  // The places of the crossings on the curve.
  EXPECT_LT(e->EvalPoint(params[2]).DistanceTo(KROMathPoint(0, 4, 3)), 1.0e-7);
  EXPECT_LT(e->EvalPoint(params[3]).DistanceTo(KROMathPoint(-4, 0, 3)), 1.0e-7);
  EXPECT_EQ(op->AreThereSingularities(), 0);
}

TEST_F(Seeded, OnlyBetweenInits) {
  AddStart(0.0, KROIntersectionSignPositive);
  auto op = Make();
  KROSurLimits box1(-10.0, 10.0, -10.0, 2.0), box2;
  sphere->GetLimits(box2);
  op->HoldDomain(box1, box2);
  op->SetOnlyBetweenInits(0);
  op->Run();
  EXPECT_EQ(op->GetNumberOfCurves(), 0);  // its end is an exit, not a starting point
}

TEST_F(Seeded, BadInputLeavesTheFactoryUnchanged) {
  const int before = f->GetNbObjects();
  // A starting point off both surfaces.
  set1.AddParam(KROSurParam(4.0, 1.0, plane));
  set2.AddParam(KROSurParam(0.0, 5.0 * std::asin(0.6), sphere));
  signs.push_back(KROIntersectionSignPositive);
  auto op = Make();
  EXPECT_THROW(op->Run(), KROErrorThrow);
  KRO_TRY { op->Run(); }
  KRO_CATCH(KROGeoOpInError, e) { EXPECT_STREQ(e->GetMsgId(), "GeoOpInStartPoint"); }
  KRO_ENDTRY
  EXPECT_THROW(op->HoldDomain(KROSurLimits(), KROSurLimits(0, 1, 0, 1)), KROErrorThrow);
  EXPECT_THROW(CreateIntersection(f, plane, nullptr, 0, 0), KROErrorThrow);
  EXPECT_THROW(KROIntersectionSurSurWithInits(nullptr, plane, sphere), KROErrorThrow);
  EXPECT_EQ(f->GetNbObjects(), before);
}

// ---------------------------------------------------------------- tangent contacts

TEST_F(SurSur, TangentPlaneOnSphereGivesAPoint) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, plane, sphere, 0, 1));
  EXPECT_EQ(op->GetNumberOfCurves(), 0);
  ASSERT_EQ(op->GetNumberOfPoints(), 1);
  ASSERT_TRUE(op->NextPoint());
  EXPECT_LT(op->GetPointPosition().DistanceTo(KROMathPoint(0, 0, 5)), 1.0e-9);
  KROSurParam a, b;
  op->GetPointParams(a, b);
  EXPECT_LT(plane->EvalPoint(a).DistanceTo(KROMathPoint(0, 0, 5)), 1.0e-9);
  EXPECT_LT(sphere->EvalPoint(b).DistanceTo(KROMathPoint(0, 0, 5)), 1.0e-9);
}

// A freeform bump touched at its top by a spline copy of the plane through
// it: no curve, one point at the top, whichever surface comes first; the
// same sheet lifted by twice the resolution meets nothing.
TEST_F(SurSur, FreeformBumpTouchedAtItsTopGivesAPoint) {
  const int n = 6;
  KROKnotVector k = KROKnotVector::Uniform(3, n - 3, 0.0, 1.0);
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      poles.emplace_back(10.0 * i / (n - 1), 10.0 * j / (n - 1),
                         4.0 * std::sin(kPi * i / (n - 1)) * std::sin(kPi * j / (n - 1)));
  KRONurbsSurface* bump = f->CreateNurbsSurface(k, k, poles);
  // The patch is symmetric about its middle, where its top is.
  const KROMathPoint top = bump->EvalPoint(KROSurParam(0.5, 0.5, bump));
  KROKnotVector k1(1, 0, {0.0, 1.0}, {2, 2});
  for (double lift : {0.0, 0.002}) {
    const double z = top.GetZ() + lift;
    std::vector<KROMathPoint> corners = {{-1, -1, z}, {-1, 11, z}, {11, -1, z}, {11, 11, z}};
    KRONurbsSurface* sheet = f->CreateNurbsSurface(k1, k1, corners);
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(::testing::Message() << "lift " << lift << " order " << order);
      KROSurface* a = order ? static_cast<KROSurface*>(sheet) : bump;
      KROSurface* b = order ? static_cast<KROSurface*>(bump) : sheet;
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
      EXPECT_EQ(op->GetNumberOfCurves(), 0);
      if (lift > 0.0) {
        EXPECT_EQ(op->GetNumberOfPoints(), 0);
        continue;
      }
      ASSERT_EQ(op->GetNumberOfPoints(), 1);
      op->BeginningPoint();
      ASSERT_TRUE(op->NextPoint());
      EXPECT_LT(op->GetPointPosition().DistanceTo(top), 1.0e-5);
      KROSurParam pa, pb;
      op->GetPointParams(pa, pb);
      EXPECT_LT(a->EvalPoint(pa).DistanceTo(top), 1.0e-5);
      EXPECT_LT(b->EvalPoint(pb).DistanceTo(top), 1.0e-5);
    }
  }
}

TEST_F(SurSur, TangentPlaneOnCylinderGivesTheLineOfContact) {
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROPlane* plane = f->CreatePlane(KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0));
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, plane, cyl, 0, 1));
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  ASSERT_TRUE(op->NextCurve());
  EXPECT_EQ(op->GetSignatureOn(plane), KROIntersectionSignNull);
  KROEdgeCurve* e = op->GetEdgeCurve();
  for (const KROMathPoint& p : Samples(e)) {
    EXPECT_NEAR(p.GetX(), 5.0, 1.0e-9);
    EXPECT_NEAR(p.GetY(), 0.0, 1.0e-9);
  }
  EXPECT_NEAR(Length(e), 20.0, 1.0e-6);
  CheckPCurves(op.get(), plane, cyl, 0.001);
  // The singular analysis at a point of contact: one direction, along z.
  KROSurParam onPlane, onCyl;
  ASSERT_TRUE(plane->GetParamOfPoint(KROMathPoint(5, 0, 2), onPlane));
  ASSERT_TRUE(cyl->GetParamOfPoint(KROMathPoint(5, 0, 2), onCyl));
  KROTangentSurSurSingular t(f, plane, onPlane, cyl, onCyl);
  ASSERT_EQ(t.GetNumberOfTangents(), 1);
  double du1, dv1, du2, dv2;
  t.GetTangent(1, du1, dv1, du2, dv2);
  KROMathPoint p;
  KROMathVector su, sv, cu, cv;
  plane->Evaluate(onPlane.GetU(), onPlane.GetV(), &p, &su, &sv);
  cyl->Evaluate(onCyl.GetU(), onCyl.GetV(), &p, &cu, &cv);
  KROMathVector d1 = su * du1 + sv * dv1, d2 = cu * du2 + cv * dv2;
  EXPECT_NEAR(std::fabs(d1.GetZ()), 1.0, 1.0e-9);
  EXPECT_NEAR(d1.GetX(), 0.0, 1.0e-9);
  EXPECT_NEAR(d1.GetY(), 0.0, 1.0e-9);
  EXPECT_LT((d1 - d2).Norm(), 1.0e-9);
}

TEST_F(SurSur, SingularTangentsAtContacts) {
  // Two spheres touching from outside at (5, 0, 0): an isolated contact, no
  // real direction.
  KROSphere* big = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROSphere* out = f->CreateSphere(KROMathPoint(8, 0, 0), 3.0);
  KROSurParam a, b;
  ASSERT_TRUE(big->GetParamOfPoint(KROMathPoint(5, 0, 0), a));
  ASSERT_TRUE(out->GetParamOfPoint(KROMathPoint(5, 0, 0), b));
  KROTangentSurSurSingular t(f, big, a, out, b);
  EXPECT_EQ(t.GetNumberOfTangents(), 0);
  // Two cylinders of radius 5 about z and about y touch at (5, 0, 0), where
  // x = 5 - y^2 / 10 meets x = 5 - z^2 / 10: the directions y = +-z.
  KROCylinder* c1 = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROMathAxis ay(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0),
                 KROMathDirection(0, 1, 0));
  KROCylinder* c2 = f->CreateCylinder(ay, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  ASSERT_TRUE(c1->GetParamOfPoint(KROMathPoint(5, 0, 0), a));
  ASSERT_TRUE(c2->GetParamOfPoint(KROMathPoint(5, 0, 0), b));
  KROTangentSurSurSingular x(f, c1, a, c2, b);
  ASSERT_EQ(x.GetNumberOfTangents(), 2);
  KROMathPoint p;
  KROMathVector su, sv, cu, cv;
  c1->Evaluate(a.GetU(), a.GetV(), &p, &su, &sv);
  c2->Evaluate(b.GetU(), b.GetV(), &p, &cu, &cv);
  for (int i = 1; i <= 2; ++i) {
    double du, dv, du2, dv2;
    x.GetTangent(i, du, dv, du2, dv2);
    KROMathVector d = su * du + sv * dv;
    EXPECT_NEAR(d.Norm(), 1.0, 1.0e-9);
    EXPECT_NEAR(std::fabs(d.GetY()), std::fabs(d.GetZ()), 1.0e-9);
    EXPECT_LT((cu * du2 + cv * dv2 - d).Norm(), 1.0e-9);
  }
  double q1 = 0.0, q2 = 0.0;
  EXPECT_THROW(x.GetTangent(3, q1, q2), KROErrorThrow);
  // At a pole the analysis refuses.
  KROPlane* top = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  KROSurParam pole(0.0, 5.0 * kPi / 2.0, big), onTop(0.0, 0.0, top);
  EXPECT_THROW(KROTangentSurSurSingular(f, big, pole, top, onTop), KROErrorThrow);
}

// The quiet query answers what the operator answers, and -1 where it
// raises: the contacts above, osculating surfaces (a cylinder and a copy of
// it, as two faces of one surface meet), a pole, a parameter not set.
TEST_F(SurSur, SingularTangentsWithoutRaising) {
  KROSphere* big = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROSphere* out = f->CreateSphere(KROMathPoint(8, 0, 0), 3.0);
  KROCylinder* c1 = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROMathAxis ay(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0),
                 KROMathDirection(0, 1, 0));
  KROCylinder* c2 = f->CreateCylinder(ay, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROCylinder* same = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROPlane* tangent = f->CreatePlane(KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0));
  KROPlane* top = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  auto at = [](KROSurface* s, const KROMathPoint& p) {
    KROSurParam uv;
    EXPECT_TRUE(s->GetParamOfPoint(p, uv));
    return uv;
  };
  const KROMathPoint x5(5, 0, 0), x5z2(5, 0, 2);
  struct Case {
    const char* name;
    KROSurface *s1, *s2;
    KROSurParam uv1, uv2;
    int expected;  // -1: the operator raises
  };
  const Case cases[] = {
      {"spheres touching outside", big, out, at(big, x5), at(out, x5), 0},
      {"crossed cylinders", c1, c2, at(c1, x5), at(c2, x5), 2},
      {"plane on a cylinder", tangent, c1, at(tangent, x5z2), at(c1, x5z2), 1},
      {"one cylinder twice", c1, same, at(c1, x5z2), at(same, x5z2), -1},
      {"pole of a sphere", big, top, KROSurParam(0.0, 5.0 * kPi / 2.0, big), KROSurParam(0.0, 0.0, top), -1},
      {"parameter not set", c1, c2, KROSurParam(), at(c2, x5), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double dirs[2][4];
    const int n = KROTangentSurSurSingular::TryTangents(c.s1, c.uv1, c.s2, c.uv2, dirs);
    ASSERT_EQ(n, c.expected);
    if (n < 0) {
      EXPECT_THROW(KROTangentSurSurSingular(f, c.s1, c.uv1, c.s2, c.uv2), KROErrorThrow);
      continue;
    }
    KROTangentSurSurSingular t(f, c.s1, c.uv1, c.s2, c.uv2);
    ASSERT_EQ(t.GetNumberOfTangents(), n);
    for (int i = 1; i <= n; ++i) {
      double du1, dv1, du2, dv2;
      t.GetTangent(i, du1, dv1, du2, dv2);
      EXPECT_EQ(du1, dirs[i - 1][0]);
      EXPECT_EQ(dv1, dirs[i - 1][1]);
      EXPECT_EQ(du2, dirs[i - 1][2]);
      EXPECT_EQ(dv2, dirs[i - 1][3]);
    }
  }
}

// ---------------------------------------------------------------- marched pairs, seeded

namespace {
// Cylinders of radius 5 about z and of radius 3 about x: two loops at
// x = +-sqrt(25 - y^2). Starting points as (point, sign).
class MarchedSeeded : public SurSur {
 protected:
  void SetUp() override {
    SurSur::SetUp();
    big = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
    KROMathAxis ax(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                   KROMathDirection(1, 0, 0));
    small = f->CreateCylinder(ax, 3.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  }
  void AddStart(const KROMathPoint& p, KROIntersectionSign sign) {
    KROSurParam a, b;
    ASSERT_TRUE(big->GetParamOfPoint(p, a));
    ASSERT_TRUE(small->GetParamOfPoint(p, b));
    set1.AddParam(a);
    set2.AddParam(b);
    signs.push_back(sign);
  }
  static void OnBoth(KROEdgeCurve* e) {
    for (const KROMathPoint& p : Samples(e, 80)) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1.0e-7);
      EXPECT_NEAR(std::hypot(p.GetY(), p.GetZ()), 3.0, 1.0e-7);
    }
  }
  KROCylinder* big = nullptr;
  KROCylinder* small = nullptr;
  KROSetOfSurParams set1, set2;
  std::vector<KROIntersectionSign> signs;
};
}  // namespace

TEST_F(MarchedSeeded, FromOneStartToAnother) {
  AddStart(KROMathPoint(4, 3, 0), KROIntersectionSignPositive);
  AddStart(KROMathPoint(5, 0, 3), KROIntersectionSignNegative);
  KROIntersectionSurSurWithInits op(f, big, small);
  op.SetStartingPoints(set1, set2, signs.data(), nullptr, 0);
  op.Run();
  ASSERT_EQ(op.GetNumberOfCurves(), 1);
  op.NextCurve();
  int s = -1, e = -1;
  op.GetStartingPointsIndex(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
  EXPECT_EQ(op.GetSignatureOn(big), KROIntersectionSignPositive);
  KROEdgeCurve* ec = op.GetEdgeCurve();
  OnBoth(ec);
  EXPECT_LT(ec->EvalPoint(ec->GetStartParam()).DistanceTo(KROMathPoint(4, 3, 0)), 1.0e-9);
  EXPECT_LT(ec->EvalPoint(ec->GetEndParam()).DistanceTo(KROMathPoint(5, 0, 3)), 1.0e-9);
  CheckPCurves(&op, big, small, 0.001);
}

TEST_F(MarchedSeeded, BoxExitOnTheBorder) {
  AddStart(KROMathPoint(4, 3, 0), KROIntersectionSignBoth);
  KROIntersectionSurSurWithInits op(f, big, small);
  op.SetStartingPoints(set1, set2, signs.data(), nullptr, 0);
  KROSurLimits b1(0.0, 10.0 * kPi, -10.0, 1.5), b2;
  small->GetLimits(b2);
  op.HoldDomain(b1, b2);
  op.Run();
  // Both ways to the side z = 1.5 of the big cylinder's box.
  ASSERT_EQ(op.GetNumberOfCurves(), 2);
  while (op.NextCurve()) {
    KROMathSetOfPointsNDTwoTangents pts;
    op.GetDefinitionPoints(pts);
    const double* last = pts.GetPoint(pts.GetNumberOfPoints());
    EXPECT_NEAR(last[1], 1.5, 1.0e-9);
    int s = -1, e = -1;
    op.GetStartingPointsIndex(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_GE(e, 1);
    OnBoth(op.GetEdgeCurve());
  }
}

TEST_F(SurSur, SingularPointWhereTwoBranchesCross) {
  // Cylinders of radius 5 about z and about y meet in two ellipses (y = z
  // and y = -z) crossing at (5, 0, 0) and (-5, 0, 0).
  KROCylinder* c1 = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROMathAxis ay(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0),
                 KROMathDirection(0, 1, 0));
  KROCylinder* c2 = f->CreateCylinder(ay, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  const double h = 5.0 * std::sqrt(0.5);
  KROSurParam a, b;
  ASSERT_TRUE(c1->GetParamOfPoint(KROMathPoint(h, h, h), a));
  ASSERT_TRUE(c2->GetParamOfPoint(KROMathPoint(h, h, h), b));
  KROSetOfSurParams s1, s2;
  s1.AddParam(a);
  s2.AddParam(b);
  KROIntersectionSign sign[1] = {KROIntersectionSignBoth};
  // Cutting mode: each way ends at a crossing, a fresh number each.
  {
    KROIntersectionSurSurWithInits op(f, c1, c2);
    op.SetStartingPoints(s1, s2, sign, nullptr, 0);
    op.Run();
    ASSERT_EQ(op.GetNumberOfCurves(), 2);
    std::vector<int> ends;
    while (op.NextCurve()) {
      int s = -1, e = -1;
      op.GetStartingPointsIndex(s, e);
      EXPECT_EQ(s, 0);
      ends.push_back(e);
      KROEdgeCurve* ec = op.GetEdgeCurve();
      KROMathPoint end = ec->EvalPoint(ec->GetEndParam());
      EXPECT_NEAR(std::fabs(end.GetX()), 5.0, 1.0e-6);
      EXPECT_NEAR(end.GetY(), 0.0, 1.0e-6);
      EXPECT_NEAR(end.GetZ(), 0.0, 1.0e-6);
    }
    EXPECT_NE(ends[0], ends[1]);
    EXPECT_GE(std::min(ends[0], ends[1]), 1);
  }
  // Non-cutting: the march goes through both crossings, recorded.
  {
    KROIntersectionSurSurWithInits op(f, c1, c2);
    op.SetStartingPoints(s1, s2, sign, nullptr, 0);
    op.SetNonCutting(1);
    op.Run();
    ASSERT_GE(op.GetNumberOfCurves(), 1);
    op.NextCurve();
    EXPECT_EQ(op.AreThereSingularities(), 1);
    KROSetOfCrvParams sing;
    op.GetSingularPoints(sing);
    ASSERT_EQ(sing.Size(), 2);
    KROEdgeCurve* ec = op.GetEdgeCurve();
    for (int i = 1; i <= 2; ++i) {
      KROMathPoint p = ec->EvalPoint(sing[i]);
      EXPECT_NEAR(std::fabs(p.GetX()), 5.0, 1.0e-6);
      EXPECT_NEAR(std::hypot(p.GetY(), p.GetZ()), 0.0, 1.0e-6);
    }
    KROMathSetOfLongs numbers;
    op.GetExitNumero(numbers);
    ASSERT_EQ(numbers.Size(), 4);
    EXPECT_EQ(numbers[1], 0);
    EXPECT_GE(numbers[2], 1);
    EXPECT_GE(numbers[3], 1);
    EXPECT_NE(numbers[2], numbers[3]);
    // The other ellipse (y = -z), traced from the first crossing through
    // the second and back: two halves between the two crossings' numbers.
    const int first = numbers[2], second = numbers[3];
    ASSERT_EQ(op.GetNumberOfCurves(), 3);
    double length = 0.0;
    while (op.NextCurve()) {
      int s = -1, e = -1;
      op.GetStartingPointsIndex(s, e);
      EXPECT_TRUE((s == first && e == second) || (s == second && e == first)) << s << " " << e;
      KROEdgeCurve* other = op.GetEdgeCurve();
      for (const KROMathPoint& p : Samples(other)) {
        EXPECT_NEAR(p.GetY(), -p.GetZ(), 1.0e-7);
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1.0e-7);
      }
      length += Length(other);
      op.GetExitNumero(numbers);
      ASSERT_EQ(numbers.Size(), 2);
      EXPECT_EQ(numbers[1], s);
      EXPECT_EQ(numbers[2], e);
    }
    // The ellipse of semi-axes 5 and 5 sqrt(2): its perimeter (series of
    // the complete elliptic integral, to convergence).
    const double a = 5.0 * std::sqrt(2.0), b = 5.0, hh = (a - b) * (a - b) / ((a + b) * (a + b));
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
      term *= (0.5 - (k - 1)) / k;
      sum += term * term * std::pow(hh, k);
    }
    EXPECT_NEAR(length, kPi * (a + b) * sum, 1.0e-6);
  }
}

TEST_F(Seeded, ReachBoundaryOfTheOtherBox) {
  // The plane's box stops the circle at y = 2, the sphere's box keeps y >= 0
  // (longitudes 0 to pi): two arcs; asked to reach the sphere's border, they
  // go on over the plane's box into one half circle.
  KROSurLimits box1(-10.0, 10.0, -10.0, 2.0), box2(0.0, 5.0 * kPi, -2.5 * kPi, 2.5 * kPi);
  for (int reach : {0, 1}) {
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, plane, sphere, 1, 1));
    op->HoldDomain(box1, box2);
    if (reach) op->ReachBoundaryOf(sphere);
    op->Run();
    std::vector<CurveInfo> cs = Curves(op.get(), plane);
    double total = 0.0;
    for (const CurveInfo& c : cs) {
      total += Length(c.edge);
      for (const KROMathPoint& p : Samples(c.edge)) {
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 4.0, 1.0e-7);
        EXPECT_GE(p.GetY(), -1.0e-9);
        if (!reach) {
          EXPECT_LE(p.GetY(), 2.0 + 1.0e-9);
        }
      }
    }
    if (reach) {
      ASSERT_EQ(cs.size(), 1u);
      EXPECT_NEAR(total, 4.0 * kPi, 1.0e-6);
    } else {
      ASSERT_EQ(cs.size(), 2u);
      EXPECT_NEAR(total, 2.0 * 4.0 * std::asin(0.5), 1.0e-6);  // two arcs of 30 degrees
    }
  }
}

TEST_F(Seeded, StartsAlongAGivenTangent) {
  // Sign 14: a tangent pair (a direction on each surface) gives the sense:
  // towards +y on the plane from (4, 0, 3), that is counter-clockwise.
  AddStart(0.0, KROIntersectionSignTangentPair);
  AddStart(0.5 * kPi, KROIntersectionSignNegative);
  const double pair[8] = {0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  std::unique_ptr<KROIntersectionSurSurWithInits> op(new KROIntersectionSurSurWithInits(f, plane, sphere));
  op->SetStartingPoints(set1, set2, signs.data(), pair, 0);
  op->Run();
  ASSERT_EQ(op->GetNumberOfCurves(), 1);
  op->NextCurve();
  int s = -1, e = -1;
  op->GetStartingPointsIndex(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
  EXPECT_NEAR(Length(op->GetEdgeCurve()), 2.0 * kPi, 1.0e-6);
  // Three doubles per point: a 3D direction, here clockwise (towards -y).
  signs[0] = KROIntersectionSignNegative;
  const double dir[6] = {0.0, -1.0, 0.0, 0.0, 0.0, 0.0};
  std::unique_ptr<KROIntersectionSurSurWithInits> op2(new KROIntersectionSurSurWithInits(f, plane, sphere));
  op2->SetStartingPoints(set1, set2, signs.data(), dir, 0);
  op2->Run();
  ASSERT_EQ(op2->GetNumberOfCurves(), 1);
  op2->NextCurve();
  op2->GetStartingPointsIndex(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
  EXPECT_NEAR(Length(op2->GetEdgeCurve()), 6.0 * kPi, 1.0e-6);  // three quarters round
  EXPECT_EQ(op2->GetSignatureOn(plane), KROIntersectionSignNegative);
}

// The plane x = 0 cuts the sphere of radius 5 about the origin along the
// great circle y^2 + z^2 = 25 through both poles; its pcurve on the sphere
// runs up one meridian, along the degenerate border, and down the other.
class SurSurPoles : public SurSur {
 protected:
  // start: 0 unseeded, 1 from (0, 5, 0), 2 from the north pole; answers
  // the number of pole crossings inside the curves.
  int Check(KROSurface* plane, int start);
  void CheckBoth(KROSurface* plane) {
    Check(plane, 0);
    EXPECT_EQ(Check(plane, 1), 2);
    // From a pole: the closed solution's two halves meet at the south pole.
    EXPECT_EQ(Check(plane, 2), 0);
  }
};

TEST_F(SurSurPoles, AnalyticPlane) { CheckBoth(f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0))); }

TEST_F(SurSurPoles, MarchedNurbsPlane) {
  // The same plane as a bilinear patch over y, z in [-6, 6]: traced by
  // marching.
  KROKnotVector k = KROKnotVector::Uniform(1, 1, 0.0, 1.0);
  std::vector<KROMathPoint> poles = {KROMathPoint(0, -6, -6), KROMathPoint(0, -6, 6), KROMathPoint(0, 6, -6),
                                     KROMathPoint(0, 6, 6)};
  CheckBoth(f->CreateNurbsSurface(k, k, poles));
}

int SurSurPoles::Check(KROSurface* plane, int start) {
  SCOPED_TRACE(start);
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROSurLimits ml;
  sphere->GetMaxLimits(ml);
  std::unique_ptr<KROIntersectionSurSur> op;
  if (start == 0) {
    op.reset(CreateIntersection(f, plane, sphere, 0, 1));
  } else {
    const KROMathPoint p = start == 1 ? KROMathPoint(0, 5, 0) : KROMathPoint(0, 0, 5);
    KROSetOfSurParams set1, set2;
    KROSurParam a, b;
    EXPECT_TRUE(plane->GetParamOfPoint(p, a));
    EXPECT_TRUE(sphere->GetParamOfPoint(p, b));
    set1.AddParam(a);
    set2.AddParam(b);
    KROIntersectionSign sign = KROIntersectionSignBoth;
    std::unique_ptr<KROIntersectionSurSurWithInits> w(new KROIntersectionSurSurWithInits(f, plane, sphere));
    w->SetStartingPoints(set1, set2, &sign, nullptr, 0);
    w->Run();
    op.reset(w.release());
  }
  std::vector<CurveInfo> cs = Curves(op.get(), plane);
  EXPECT_EQ(cs.size(), 2u);
  double total = 0.0;
  for (const CurveInfo& c : cs) {
    for (const KROMathPoint& p : Samples(c.edge)) {
      EXPECT_NEAR(p.GetX(), 0.0, 1.0e-7);
      EXPECT_NEAR(std::hypot(p.GetY(), p.GetZ()), 5.0, 1.0e-7);
    }
    total += Length(c.edge);
  }
  EXPECT_NEAR(total, 10.0 * kPi, 1.0e-6);
  int poleCrossings = 0;
  op->BeginningCurve();
  while (op->NextCurve()) {
    CheckPCurves(op.get(), plane, sphere, 1.0e-6);
    KROPCurve* pc = op->GetPCurve(sphere);
    KROCrvLimits l;
    pc->GetLimits(l);
    const int n = 4000;
    KROMathPoint2D prev;
    pc->EvaluateUV(l.GetLowValue(), &prev);
    auto at = [&](int i) { return l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n; };
    auto fast = [&](const KROMathPoint2D& a, const KROMathPoint2D& b) {
      return std::hypot(b.GetX() - a.GetX(), b.GetY() - a.GetY()) > 0.05;
    };
    for (int i = 1; i <= n; ++i) {
      const double t0 = at(i - 1);
      double t1 = at(i);
      KROMathPoint2D cur;
      pc->EvaluateUV(t1, &cur);
      if (fast(prev, cur)) {
        // The whole fast run (it may straddle a sample).
        for (KROMathPoint2D next; i < n; ++i) {
          pc->EvaluateUV(at(i + 1), &next);
          if (!fast(cur, next)) break;
          cur = next;
          t1 = at(i + 1);
        }
        // A fast piece, from one meridian to the opposite one (longitudes
        // pi / 2 and 3 pi / 2): bisecting towards its largest step must
        // shrink the step to nothing (no gap), and the piece lies at the pole.
        ++poleCrossings;
        EXPECT_NEAR(std::fabs(cur.GetX() - prev.GetX()), 5.0 * kPi, 0.05);
        double a = t0, b = t1;
        KROMathPoint2D ua = prev, ub = cur;
        for (int k = 0; k < 80; ++k) {
          const double m = 0.5 * (a + b);
          KROMathPoint2D um;
          pc->EvaluateUV(m, &um);
          if (std::hypot(um.GetX() - ua.GetX(), um.GetY() - ua.GetY()) >=
              std::hypot(ub.GetX() - um.GetX(), ub.GetY() - um.GetY())) {
            b = m;
            ub = um;
          } else {
            a = m;
            ua = um;
          }
        }
        // (The fast piece is very fast: one rounding step of the parameter
        // moves it by about 1e-5.)
        EXPECT_LT(std::hypot(ub.GetX() - ua.GetX(), ub.GetY() - ua.GetY()), 1.0e-4);
        const double vPole = ua.GetY() > 0.0 ? ml.GetVMax() : ml.GetVMin();
        EXPECT_NEAR(ua.GetY(), vPole, 1.0e-6);
        EXPECT_LT(sphere->EvalPoint(ua.GetX(), ua.GetY()).DistanceTo(KROMathPoint(0, 0, vPole > 0 ? 5.0 : -5.0)),
                  1.0e-9);
      }
      prev = cur;
    }
  }
  return poleCrossings;
}

TEST_F(SurSur, ContactAlongALineOfANurbsCylinder) {
  // A rational quadratic copy of the cylinder of radius 5 about z, angles
  // -45 to 45 degrees, z in [-10, 10], touches the plane x = 5 along the
  // line x = 5, y = 0. From a starting point on it at z = 2, the contact is
  // traced both ways to the patch's border: signature 0 on both surfaces.
  const double c = std::sqrt(0.5);
  KROKnotVector ku = KROKnotVector::Uniform(2, 1, 0.0, 1.0), kv = KROKnotVector::Uniform(1, 1, -10.0, 10.0);
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  const KROMathPoint arc[3] = {KROMathPoint(5.0 * c, -5.0 * c, 0), KROMathPoint(5.0 / c, 0, 0),
                               KROMathPoint(5.0 * c, 5.0 * c, 0)};
  for (int i = 0; i < 3; ++i)
    for (double z : {-10.0, 10.0}) {
      poles.emplace_back(arc[i].GetX(), arc[i].GetY(), z);
      weights.push_back(i == 1 ? c : 1.0);
    }
  KRONurbsSurface* cyl = f->CreateNurbsSurface(ku, kv, poles, &weights);
  KROPlane* plane = f->CreatePlane(KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0));
  const KROMathPoint start(5, 0, 2);
  KROSurParam a, b;
  ASSERT_TRUE(cyl->GetParamOfPoint(start, a));
  ASSERT_TRUE(plane->GetParamOfPoint(start, b));
  KROSetOfSurParams s1, s2;
  s1.AddParam(a);
  s2.AddParam(b);
  KROIntersectionSign sign = KROIntersectionSignBoth;
  KROIntersectionSurSurWithInits op(f, cyl, plane);
  op.SetStartingPoints(s1, s2, &sign, nullptr, 0);
  op.Run();
  ASSERT_EQ(op.GetNumberOfCurves(), 2);
  std::vector<double> lengths;
  while (op.NextCurve()) {
    EXPECT_EQ(op.GetSignatureOn(cyl), 0);
    EXPECT_EQ(op.GetSignatureOn(plane), 0);
    int s = -1, e = -1;
    op.GetStartingPointsIndex(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_GE(e, 1);
    KROEdgeCurve* ec = op.GetEdgeCurve();
    for (const KROMathPoint& p : Samples(ec)) {
      EXPECT_NEAR(p.GetX(), 5.0, 1.0e-7);
      EXPECT_NEAR(p.GetY(), 0.0, 1.0e-7);
    }
    EXPECT_LT(ec->EvalPoint(ec->GetStartParam()).DistanceTo(start), 1.0e-9);
    EXPECT_NEAR(std::fabs(ec->EvalPoint(ec->GetEndParam()).GetZ()), 10.0, 1.0e-9);
    lengths.push_back(Length(ec));
    CheckPCurves(&op, cyl, plane, 1.0e-6);
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 8.0, 1.0e-6);
  EXPECT_NEAR(lengths[1], 12.0, 1.0e-6);
}

TEST_F(SurSur, MarchedSingularPointGivesTheOtherBranch) {
  // As above with the cylinder about z as a rational NURBS patch over the
  // angles -100 to 100 degrees (two arcs), traced by marching in
  // non-cutting mode: the march from (h, h, h) passes the crossing at
  // (5, 0, 0), which is recorded, and the other ellipse (y = -z) is traced
  // from it both ways; every curve ends on the patch's border.
  const double r = 5.0, half = 50.0 * kPi / 180.0;
  std::vector<double> knots = {0.0, 1.0, 2.0};
  std::vector<int> mults = {3, 2, 3};
  KROKnotVector ku(2, 0, knots, mults), kv = KROKnotVector::Uniform(1, 1, -10.0, 10.0);
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < 5; ++i) {
    const double a = -2.0 * half + half * i;
    const double rr = (i % 2 == 0) ? r : r / std::cos(half);
    for (double z : {-10.0, 10.0}) {
      poles.emplace_back(rr * std::cos(a), rr * std::sin(a), z);
      weights.push_back(i % 2 == 0 ? 1.0 : std::cos(half));
    }
  }
  KRONurbsSurface* c1 = f->CreateNurbsSurface(ku, kv, poles, &weights);
  KROMathAxis ay(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0),
                 KROMathDirection(0, 1, 0));
  KROCylinder* c2 = f->CreateCylinder(ay, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  const double h = 5.0 * std::sqrt(0.5);
  KROSurParam a, b;
  ASSERT_TRUE(c1->GetParamOfPoint(KROMathPoint(h, h, h), a));
  ASSERT_TRUE(c2->GetParamOfPoint(KROMathPoint(h, h, h), b));
  KROSetOfSurParams s1, s2;
  s1.AddParam(a);
  s2.AddParam(b);
  KROIntersectionSign sign = KROIntersectionSignBoth;
  KROIntersectionSurSurWithInits op(f, c1, c2);
  op.SetStartingPoints(s1, s2, &sign, nullptr, 0);
  op.SetNonCutting(1);
  op.Run();
  ASSERT_EQ(op.GetNumberOfCurves(), 4);
  int onFirst = 0, onSecond = 0, singularNo = -1;
  std::vector<int> secondStarts;
  while (op.NextCurve()) {
    int s = -1, e = -1;
    op.GetStartingPointsIndex(s, e);
    KROMathSetOfLongs numbers;
    op.GetExitNumero(numbers);
    KROEdgeCurve* ec = op.GetEdgeCurve();
    bool first = true, second = true;
    for (const KROMathPoint& p : Samples(ec)) {
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1.0e-7);
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetZ()), 5.0, 1.0e-7);
      // (The marched crossing is located to about 1e-5.)
      first = first && std::fabs(p.GetY() - p.GetZ()) < 1.0e-4;
      second = second && std::fabs(p.GetY() + p.GetZ()) < 1.0e-4;
    }
    // Every curve ends on the patch's border, at 100 degrees either way.
    const KROMathPoint end = ec->EvalPoint(ec->GetEndParam());
    EXPECT_NEAR(std::atan2(std::fabs(end.GetY()), end.GetX()), 2.0 * half, 1.0e-7);
    if (first) {
      ++onFirst;
      EXPECT_EQ(s, 0);
      if (numbers.Size() == 3) {
        // The crossing passed: recorded as a singular point.
        singularNo = numbers[2];
        EXPECT_EQ(op.AreThereSingularities(), 1);
        KROSetOfCrvParams sing;
        op.GetSingularPoints(sing);
        ASSERT_EQ(sing.Size(), 1);
        EXPECT_LT(ec->EvalPoint(sing[1]).DistanceTo(KROMathPoint(5, 0, 0)), 1.0e-4);
      }
    }
    if (second) {
      ++onSecond;
      secondStarts.push_back(s);
      EXPECT_LT(ec->EvalPoint(ec->GetStartParam()).DistanceTo(KROMathPoint(5, 0, 0)), 1.0e-4);
    }
  }
  EXPECT_EQ(onFirst, 2);
  EXPECT_EQ(onSecond, 2);
  EXPECT_GE(singularNo, 1);
  for (int s : secondStarts) EXPECT_EQ(s, singularNo);
}

// A bump of height h on a bicubic patch of 10 x 10 (its knots close
// together under the bump), cut by a spline copy of the plane z = h / 2: a
// closed loop of about 25 resolutions across, far smaller than any grid of
// samples over the patches. Found whichever surface comes first, with every
// sample on both surfaces within the resolution.
TEST_F(SurSur, SmallLoopInsideFreeformPatchesIsFound) {
  const double lift = 0.1;
  // The bump stands at (5.13, 5.13), between the nodes of any regular grid
  // of 2^k cells.
  const double centre = 5.13;
  const std::vector<double> knots = {0.0, centre - 0.03, centre - 0.015, centre, centre + 0.015, centre + 0.03, 10.0};
  const std::vector<int> mult = {4, 1, 1, 1, 1, 1, 4};
  KROKnotVector kv(3, 0, knots, mult);
  std::vector<double> flat;  // every knot with its multiplicity
  for (size_t i = 0; i < knots.size(); ++i)
    for (int m = 0; m < mult[i]; ++m) flat.push_back(knots[i]);
  const int n = static_cast<int>(flat.size()) - 4;
  auto greville = [&](int i) { return (flat[i + 1] + flat[i + 2] + flat[i + 3]) / 3.0; };
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      poles.emplace_back(greville(i), greville(j), i == n / 2 && j == n / 2 ? lift : 0.0);
  KRONurbsSurface* bump = f->CreateNurbsSurface(kv, kv, poles);
  KROSurParam top;
  ASSERT_TRUE(bump->GetParamOfPoint(KROMathPoint(centre, centre, 0), top));
  const double h = bump->EvalPoint(top).GetZ();
  KROKnotVector k1(1, 0, {0.0, 1.0}, {2, 2});
  std::vector<KROMathPoint> corners = {{0, 0, h / 2}, {0, 10, h / 2}, {10, 0, h / 2}, {10, 10, h / 2}};
  KRONurbsSurface* cut = f->CreateNurbsSurface(k1, k1, corners);
  for (int order = 0; order < 2; ++order) {
    KROSurface* a = order ? static_cast<KROSurface*>(cut) : bump;
    KROSurface* b = order ? static_cast<KROSurface*>(bump) : cut;
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
    std::vector<CurveInfo> cs = Curves(op.get(), a);
    // One closed loop: its pieces chain end to start and come back.
    ASSERT_FALSE(cs.empty()) << "order " << order;
    for (size_t i = 0; i < cs.size(); ++i) EXPECT_EQ(cs[i].end, cs[(i + 1) % cs.size()].start);
    double across = 0.0;
    for (const CurveInfo& c : cs)
      for (const KROMathPoint& p : Samples(c.edge)) {
        EXPECT_NEAR(p.GetZ(), h / 2, 1.0e-3);
        KROSurParam uv;
        double d = 1.0;
        KROSurLimits l;
        bump->GetLimits(l);
        ASSERT_TRUE(bump->GetParamOfPoint(p, uv, &l, &d));
        EXPECT_LT(d, 1.0e-3);
        across = std::max(across, std::hypot(p.GetX() - centre, p.GetY() - centre));
      }
    EXPECT_GT(across, 0.005);
    EXPECT_LT(across, 0.03);
  }
}

// A sphere of radius 5 and the cylinder of radius 2.5 through its centre
// parallel to its axis: the figure-eight solution runs through both poles.
// With the sphere's axis turned away from the curve it is the same set of
// curves: the same length (no stretch twice, none missing) and the same
// coverage; every sample lies on both surfaces within a tenth of the
// resolution; in both argument orders.
TEST_F(SurSur, CurveThroughBothPolesAsWithThePolesAway) {
  KROMathAxis cylAxis(KROMathPoint(2.5, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                      KROMathDirection(0, 0, 1));
  KROCylinder* cyl = f->CreateCylinder(cylAxis, 2.5, -6.0, 6.0, 0.0, 2.0 * kPi);
  KROMathAxis turned(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                     KROMathDirection(1, 0, 0));
  // The figure-eight's length: the integral of R sqrt(1 + cos^2 t) over a turn.
  const double truth = 38.201978;
  std::vector<KROMathPoint> samples[2];
  for (int k = 0; k < 2; ++k) {
    KROSphere* sphere = f->CreateSphere(k == 0 ? KROMathAxis() : turned, 5.0);
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(testing::Message() << "sphere " << k << " order " << order);
      KROSurface* a = order ? static_cast<KROSurface*>(cyl) : sphere;
      KROSurface* b = order ? static_cast<KROSurface*>(sphere) : cyl;
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
      double total = 0.0;
      for (const CurveInfo& c : Curves(op.get(), a)) {
        total += Length(c.edge);
        for (const KROMathPoint& p : Samples(c.edge, 200)) {
          EXPECT_NEAR(p.DistanceTo(KROMathPoint(0, 0, 0)), 5.0, 1.0e-4);
          EXPECT_NEAR(std::hypot(p.GetX() - 2.5, p.GetY()), 2.5, 1.0e-4);
          if (order == 0) samples[k].push_back(p);
        }
      }
      EXPECT_NEAR(total, truth, 2.0e-3);
    }
  }
  // Coverage: every sample of one run lies near the curves of the other.
  for (int k = 0; k < 2; ++k)
    for (const KROMathPoint& p : samples[k]) {
      double best = 1.0e300;
      for (const KROMathPoint& q : samples[1 - k]) best = std::min(best, p.DistanceTo(q));
      EXPECT_LT(best, 0.1);
    }
}

namespace {

// Analytic pairs whose solutions are conics: a circle with exact pcurves,
// an ellipse whose pcurve on the cylinder is fitted, meridians and
// parallels of a torus. Every curve's definition points lie on both
// surfaces, follow each other within a sixteenth of a turn, and run from
// the edge curve's start to its end; the pcurves stay within the
// resolution of the 3D curve.
struct ConicCase {
  const char* name;
  int curves;
  double length;  // total, closed form
};

class SurSurConics : public SurSur, public ::testing::WithParamInterface<int> {
 protected:
  void Make(int which, KROSurface*& a, KROSurface*& b, ConicCase& expect) {
    switch (which) {
      case 0:
        a = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
        b = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
        expect = {"latitude circle of a sphere", 2, 8.0 * kPi};
        break;
      case 1: {
        // The plane z = x tan(30 deg) cuts the cylinder of radius 2 along an
        // ellipse of semi-axes 2 / cos(30 deg) and 2.
        a = f->CreateCylinder(KROMathAxis(), 2.0, -10.0, 10.0, 0.0, 2.0 * kPi);
        b = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(-std::sin(kPi / 6), 0, std::cos(kPi / 6)));
        const double A = 2.0 / std::cos(kPi / 6), B = 2.0, h = (A - B) * (A - B) / ((A + B) * (A + B));
        expect = {"ellipse on a cylinder", 2, kPi * (A + B) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)))};
        break;
      }
      case 2:
        a = f->CreateTorus(KROMathAxis(), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
        b = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
        expect = {"meridians of a torus", 4, 2.0 * 2.0 * 2.0 * kPi};
        break;
      default:
        a = f->CreateTorus(KROMathAxis(), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
        b = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
        expect = {"parallels of a torus", 4, 2.0 * kPi * ((10.0 + std::sqrt(3.0)) + (10.0 - std::sqrt(3.0)))};
        break;
    }
  }
};

}  // namespace

TEST_P(SurSurConics, DefinitionPointsAndPCurvesFollowTheConic) {
  KROSurface *a = nullptr, *b = nullptr;
  ConicCase expect;
  Make(GetParam(), a, b, expect);
  SCOPED_TRACE(expect.name);
  std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
  ASSERT_EQ(op->GetNumberOfCurves(), expect.curves);
  double total = 0.0;
  op->BeginningCurve();
  while (op->NextCurve()) {
    CheckPCurves(op.get(), a, b, 0.001);
    KROEdgeCurve* e = op->GetEdgeCurve();
    total += Length(e);
    KROMathSetOfPointsNDTwoTangents pts;
    op->GetDefinitionPoints(pts);
    const int n = pts.GetNumberOfPoints();
    ASSERT_GE(n, 9);
    std::vector<KROMathPoint> on;
    for (int i = 1; i <= n; ++i) {
      const double* x = pts.GetPoint(i);
      const KROMathPoint p = a->EvalPoint(x[0], x[1]);
      EXPECT_LT(p.DistanceTo(b->EvalPoint(x[2], x[3])), 1.0e-7);
      on.push_back(p);
    }
    EXPECT_LT(on.front().DistanceTo(e->EvalPoint(e->GetStartParam())), 1.0e-7);
    EXPECT_LT(on.back().DistanceTo(e->EvalPoint(e->GetEndParam())), 1.0e-7);
    // Each curve is half a turn: its chords span at most a sixteenth of a
    // turn, and their sum is its length up to the chords' shortfall.
    double chords = 0.0;
    for (size_t i = 1; i < on.size(); ++i) {
      EXPECT_LE(on[i].DistanceTo(on[i - 1]), Length(e) / 8.0);
      chords += on[i].DistanceTo(on[i - 1]);
    }
    EXPECT_NEAR(chords, Length(e), 0.01 * Length(e));
  }
  EXPECT_NEAR(total, expect.length, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P(Analytic, SurSurConics, ::testing::Values(0, 1, 2, 3));

// The circle of the plane z = 3 on the sphere of radius 5, held in a small
// square of the plane around a point of it and on the sphere to one side
// of that point's meridian: the stretch inside both boxes is three to four
// resolutions long, less than a six-thousandth of the circle. Wherever it lies
// on the circle, it is found, once, and its ends lie exactly on the
// meridian and on a side of the square.
TEST_F(SurSur, ShortStretchClippedByBothHeldBoxes) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  for (double angle : {0.0, 0.37, 1.1, 2.3, 4.0, 5.9}) {
    const KROMathPoint p(4.0 * std::cos(angle), 4.0 * std::sin(angle), 3);
    KROSurParam onPlane, onSphere;
    ASSERT_TRUE(plane->GetParamOfPoint(p, onPlane));
    ASSERT_TRUE(sphere->GetParamOfPoint(p, onSphere));
    const double h = 0.003, u0 = onSphere.GetU();
    const KROSurLimits square(onPlane.GetU() - h, onPlane.GetU() + h, onPlane.GetV() - h, onPlane.GetV() + h);
    KROSurLimits sphereBox;
    sphere->GetLimits(sphereBox);
    sphereBox = u0 < kPi ? KROSurLimits(u0, u0 + 1.0, sphereBox.GetVMin(), sphereBox.GetVMax())
                         : KROSurLimits(u0 - 1.0, u0, sphereBox.GetVMin(), sphereBox.GetVMax());
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(::testing::Message() << "angle " << angle << (order == 0 ? ", plane first" : ", sphere first"));
      std::unique_ptr<KROIntersectionSurSur> op(order == 0 ? CreateIntersection(f, plane, sphere, 1, 1)
                                                           : CreateIntersection(f, sphere, plane, 1, 1));
      if (order == 0)
        op->HoldDomain(square, sphereBox);
      else
        op->HoldDomain(sphereBox, square);
      op->Run();
      ASSERT_EQ(op->GetNumberOfCurves(), 1);
      ASSERT_TRUE(op->NextCurve());
      KROEdgeCurve* e = op->GetEdgeCurve();
      // From the square's middle to its border along the circle.
      EXPECT_GE(Length(e), 0.99 * h);
      EXPECT_LE(Length(e), 1.01 * std::sqrt(2.0) * h);
      KROPCurve* pp = op->GetPCurve(plane);
      KROPCurve* ps = op->GetPCurve(sphere);
      int onMeridian = 0, onSquare = 0;
      for (const KROCrvParam& t : {e->GetStartParam(), e->GetEndParam()}) {
        const KROSurParam a = pp->EvalSurParam(e->GetParamOnCurve(t, pp));
        const KROSurParam b = ps->EvalSurParam(e->GetParamOnCurve(t, ps));
        if (std::fabs(std::remainder(b.GetU() - u0, 2.0 * kPi)) < 1.0e-9) ++onMeridian;
        const double gap =
            std::min(std::min(std::fabs(a.GetU() - square.GetUMin()), std::fabs(a.GetU() - square.GetUMax())),
                     std::min(std::fabs(a.GetV() - square.GetVMin()), std::fabs(a.GetV() - square.GetVMax())));
        if (gap < 1.0e-9) ++onSquare;
        const KROMathPoint q = e->EvalPoint(t);
        EXPECT_NEAR(std::hypot(q.GetX(), q.GetY()), 4.0, 1.0e-9);
        EXPECT_NEAR(q.GetZ(), 3.0, 1.0e-9);
      }
      EXPECT_EQ(onMeridian, 1);
      EXPECT_EQ(onSquare, 1);
    }
  }
}

// A plane parallel to a cone's axis cuts it along a hyperbola whose vertex
// lies far from the held square of the plane: the branch crossing the
// square is found (its parameter lies well past the vertex), seeded from
// where it enters and unseeded, upright and turned, in both orders.
TEST_F(SurSur, HyperbolaArmFarFromItsVertexInAHeldSquare) {
  const double half = kPi / 6, r0 = 1.0, d = 1.5;  // the plane at distance d from the axis
  const KROMathAxis frames[] = {
      KROMathAxis(KROMathPoint(0, 0, 0)),
      KROMathAxis(KROMathPoint(0.5, -0.2, 0.1), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                  KROMathDirection(1, 0, 0))};
  for (const KROMathAxis& frame : frames) {
    const KROMathVector X = frame.GetFirstDirection(), Y = frame.GetSecondDirection(), Z = frame.GetThirdDirection();
    const KROMathPoint O = frame.GetOrigin();
    KROCone* cone = f->CreateCone(frame, r0, kPi / 2 - half, 0.0, 2 * kPi, 0.0, 20.0);
    KROPlane* plane = f->CreatePlane(O + X * d, X);
    // A point of the arm at height 4.5 (the vertex is at height 0.87).
    const double z = 4.5, r = r0 + z * std::tan(half), y = std::sqrt(r * r - d * d);
    const KROMathPoint p = O + X * d + Y * y + Z * z;
    KROSurParam onPlane;
    ASSERT_TRUE(plane->GetParamOfPoint(p, onPlane));
    const double h = 0.5;
    const KROSurLimits square(onPlane.GetU() - h, onPlane.GetU() + h, onPlane.GetV() - h, onPlane.GetV() + h);
    KROSurLimits coneBox;
    cone->GetLimits(coneBox);
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(::testing::Message() << "origin " << O.GetX() << (order == 0 ? ", plane first" : ", cone first"));
      std::unique_ptr<KROIntersectionSurSur> op(order == 0 ? CreateIntersection(f, plane, cone, 1, 1)
                                                           : CreateIntersection(f, cone, plane, 1, 1));
      if (order == 0)
        op->HoldDomain(square, coneBox);
      else
        op->HoldDomain(coneBox, square);
      op->Run();
      ASSERT_EQ(op->GetNumberOfCurves(), 1);
      ASSERT_TRUE(op->NextCurve());
      KROEdgeCurve* e = op->GetEdgeCurve();
      // Across the square: at least its half-width long.
      EXPECT_GE(Length(e), h);
      for (const KROMathPoint& q : Samples(e)) {
        const KROMathVector v = q - O;
        const double qx = v * X, qy = v * Y, qz = v * Z;
        EXPECT_NEAR(qx, d, 1.0e-9);
        EXPECT_NEAR(std::hypot(qx, qy), r0 + qz * std::tan(half), 1.0e-7);
        EXPECT_GT(qz, 3.0);
      }
    }
  }
}

// The sphere R = 10 about the origin offset by 1 (a marched offset
// surface, not an analytic sphere) against the plane x = c: the circle of
// centre (c, 0, 0) and radius r = sqrt(121 - c²) in that plane, started
// from its two points on the meridian y = 0, (c, 0, ±r), each in both
// senses. With |c| at most 0.5 the starts lie inside the zone where the
// sphere's longitude derivative has shrunk to a twentieth of the other
// (cos latitude = |c| / 11): beside the pole, not on it, they march as any
// start. Each start gives one half circle to the other start, πr long
// (c = -0.5: 34.5218008, the cut ball's offset rim); a march round the
// whole circle closes at its start.
TEST_F(SurSur, OffsetSpherePlaneStartsBesideThePole) {
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 10.0);
  KROSurface* offset = f->CreateOffsetSurface(sphere, 1.0);
  for (const double c : {-0.5, 0.3, -0.05}) {
    SCOPED_TRACE(c);
    KROPlane* plane = f->CreatePlane(KROMathPoint(c, 0, 0), KROMathVector(1, 0, 0));
    const double r = std::sqrt(121.0 - c * c);
    KROSetOfSurParams set1, set2;
    std::vector<KROIntersectionSign> signs;
    for (const double z : {r, -r}) {
      KROSurParam a, b;
      ASSERT_TRUE(plane->GetParamOfPoint(KROMathPoint(c, 0, z), a));
      ASSERT_TRUE(offset->GetParamOfPoint(KROMathPoint(c, 0, z), b));
      for (const KROIntersectionSign sign : {KROIntersectionSignPositive, KROIntersectionSignNegative}) {
        set1.AddParam(a);
        set2.AddParam(b);
        signs.push_back(sign);
      }
    }
    KROIntersectionSurSurWithInits op(f, plane, offset);
    op.SetConvergeInit(1);
    op.SetStartingPoints(set1, set2, signs.data(), nullptr, 0);
    KROSurLimits held;
    offset->GetLimits(held);
    op.HoldDomain(KROSurLimits(-50, 50, -50, 50), held);
    op.Run();
    const std::vector<CurveInfo> curves = Curves(&op, plane);
    ASSERT_EQ(curves.size(), 2u);
    for (const CurveInfo& k : curves) {
      // From a start at one point to one at the other.
      EXPECT_EQ(k.start / 2 + k.end / 2, 1);
      EXPECT_NEAR(Length(k.edge), kPi * r, 1.0e-6 * r);
      for (const KROMathPoint& p : Samples(k.edge)) {
        EXPECT_NEAR(p.GetX(), c, 1.0e-7);
        EXPECT_NEAR(std::hypot(p.GetY(), p.GetZ()), r, 1.0e-7);
      }
    }
    // One half on each side of the meridian plane y = 0.
    std::vector<double> middles;
    for (const CurveInfo& k : curves) middles.push_back(Samples(k.edge, 2)[1].GetY());
    EXPECT_LT(middles[0] * middles[1], 0.0);
    // From the upper point alone, both senses, not cut at starts: the march
    // comes back to its start inside the zone and closes there, once round
    // (2πr), rather than winding on past it.
    KROSetOfSurParams one1, one2;
    one1.AddParam(set1.GetParam(1));
    one2.AddParam(set2.GetParam(1));
    const KROIntersectionSign both = KROIntersectionSignBoth;
    KROIntersectionSurSurWithInits closed(f, plane, offset);
    closed.SetConvergeInit(1);
    closed.SetStartingPoints(one1, one2, &both, nullptr, 0);
    closed.HoldDomain(KROSurLimits(-50, 50, -50, 50), held);
    closed.SetNonCutting(1);
    closed.Run();
    const std::vector<CurveInfo> round = Curves(&closed, plane);
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0].start, 0);
    EXPECT_EQ(round[0].end, 0);
    EXPECT_NEAR(Length(round[0].edge), 2 * kPi * r, 1.0e-6 * r);
  }
}

namespace {

// Bernstein coefficients of the polynomial with the given ascending power
// coefficients (degree n = size - 1).
std::vector<double> Bernstein(const std::vector<double>& a) {
  const int n = static_cast<int>(a.size()) - 1;
  auto choose = [](int m, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (m - k + i) / i;
    return c;
  };
  std::vector<double> b(a.size(), 0.0);
  for (int i = 0; i <= n; ++i)
    for (int k = 0; k <= i; ++k) b[i] += choose(i, k) / choose(n, k) * a[k];
  return b;
}

}  // namespace

// Two splines over the unit square, the first flat, the second off it by
// the quintic (u - 0.1)(u - 0.3)...(u - 0.9), up to 0.0095: they agree at
// every point of a 5 x 5 grid of the square's fifths (which once took them
// for one surface) and cross along the five lines u = 0.1, ..., 0.9, each
// found, in both orders of the surfaces.
TEST_F(SurSur, SplinesAgreeingOnAGridButCrossingAreIntersected) {
  std::vector<double> a = {1.0};
  for (double r : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    std::vector<double> next(a.size() + 1, 0.0);
    for (size_t k = 0; k < a.size(); ++k) {
      next[k + 1] += a[k];
      next[k] -= r * a[k];
    }
    a = next;
  }
  const std::vector<double> z = Bernstein(a);
  std::vector<KROMathPoint> poles;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 1; ++j) poles.push_back(KROMathPoint(i / 5.0, j, z[i]));
  KRONurbsSurface* wavy = f->CreateNurbsSurface(KROKnotVector(5, 0, {0.0, 1.0}, {6, 6}),
                                                KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}), poles);
  KRONurbsSurface* flat =
      f->CreateNurbsSurface(KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}), KROKnotVector(1, 0, {0.0, 1.0}, {2, 2}),
                            {KROMathPoint(0, 0, 0), KROMathPoint(0, 1, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0)});
  // The wave is off the flat square by up to 0.0095 and zero on the grid.
  EXPECT_NEAR(wavy->EvalPoint(0.0, 0.5).GetZ(), -0.00945, 1.0e-12);
  EXPECT_NEAR(wavy->EvalPoint(0.3, 0.7).GetZ(), 0.0, 1.0e-12);
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "wavy first" : "flat first");
    KROSurface* s1 = swapped ? static_cast<KROSurface*>(wavy) : flat;
    KROSurface* s2 = swapped ? static_cast<KROSurface*>(flat) : wavy;
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, s1, s2, 0, 1));
    const std::vector<CurveInfo> curves = Curves(op.get(), s1);
    ASSERT_EQ(curves.size(), 5u);
    std::vector<double> xs;
    for (const CurveInfo& k : curves) {
      const std::vector<KROMathPoint> pts = Samples(k.edge, 8);
      for (const KROMathPoint& p : pts) {
        EXPECT_NEAR(p.GetX(), pts[0].GetX(), 1.0e-3);
        EXPECT_NEAR(p.GetZ(), 0.0, 1.0e-3);
      }
      EXPECT_NEAR(std::fabs(pts.back().GetY() - pts.front().GetY()), 1.0, 1.0e-3);
      xs.push_back(pts[0].GetX());
    }
    std::sort(xs.begin(), xs.end());
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(xs[k], 0.1 + 0.2 * k, 1.0e-3);
  }
}

// One curved spline patch and the same patch written the other way round
// (its poles reversed along u and v): proven to be one surface by
// subdivision, so no curve is traced; the same for a copy of its poles.
TEST_F(SurSur, OneSplineSurfaceWrittenTwiceHasNoCurve) {
  const KROKnotVector k3(3, 0, {0.0, 0.5, 1.0}, {4, 1, 4});
  std::vector<KROMathPoint> poles, reversed(25), copy;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      poles.push_back(KROMathPoint(0.25 * i, 0.25 * j, 0.05 * std::sin(1.3 * i) * std::cos(0.9 * j)));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) reversed[(4 - i) * 5 + (4 - j)] = poles[i * 5 + j];
  KROSurface* s = f->CreateNurbsSurface(k3, k3, poles);
  KROSurface* back = f->CreateNurbsSurface(k3, k3, reversed);
  KROSurface* same = f->CreateNurbsSurface(k3, k3, poles);
  for (KROSurface* other : {back, same}) {
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, s, other, 0, 1));
    EXPECT_EQ(op->GetNumberOfCurves(), 0);
    EXPECT_EQ(op->GetNumberOfPoints(), 0);
  }
}

// A ball whose pole lies a fraction of the resolution off a cylinder or a
// cone crossing it (the pole a vertex the face of the other passes by):
// the start given there, the sphere's parameters at the pole on either
// meridian, is put on the solution beside the pole. Newton in the
// parameters cannot do it: at the pole the longitude does not move the
// point, and its step in the latitude runs out of the sphere's limits. The
// ruling of the cylinder or cone through the start meets the ball at the
// solution in closed form. Every curve lies on both surfaces, and one runs
// from the start.
TEST_F(SurSur, StartAtAPoleBesideTheSolution) {
  const double radius = 2.2, d = 0.0003;
  struct Row {
    const char* name;
    bool cone;
    double offset;     // signed distance of the pole from the other surface, along its normal
    double longitude;  // of the meridian the start's sphere parameters name
  };
  const Row rows[] = {{"cylinder, pole outside", false, d, 0.3},
                      {"cylinder, pole outside, other meridian", false, d, 0.3 + kPi},
                      {"cylinder, pole inside", false, -d, 0.3},
                      {"cylinder, pole inside, other meridian", false, -d, 0.3 + kPi},
                      {"cylinder through the pole", false, 0.0, 2.0},
                      {"cone, pole outside", true, d, 1.1},
                      {"cone, pole inside, other meridian", true, -d, 1.1 + kPi}};
  // The ball turned; the other's axis oblique to the ball's.
  const KROMathDirection n(0.3, -0.5, 0.81), e1 = KROMathDirection(KROMathVector(n) ^ KROMathVector(1, 0, 0)),
                         e2 = KROMathDirection(KROMathVector(n) ^ KROMathVector(e1));
  const KROMathPoint centre(0.4, -1.2, 0.7);
  const KROMathPoint pole = centre + KROMathVector(n) * radius;
  const double a = 1.05, b = 0.5;
  const KROMathVector axis = KROMathVector(n) * std::cos(a) + KROMathVector(e1) * std::sin(a);
  const KROMathVector across = KROMathVector(n) * -std::sin(a) + KROMathVector(e1) * std::cos(a);
  // Normal to the axis: the other surface's normal at the pole.
  const KROMathVector m = KROMathVector(e2) * std::cos(b) + across * std::sin(b);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROSphere* sphere = f->CreateSphere(KROMathAxis(centre, e1, e2, n), radius);
    const double r = 3.1, alpha = 0.35;
    KROSurface* other = nullptr;
    // The point of the other surface beside the pole, and its axis frame.
    const KROMathPoint foot = pole - m * row.offset;
    if (!row.cone) {
      const KROMathPoint o = foot - m * r;
      other = f->CreateCylinder(KROMathAxis(o, KROMathDirection(m), KROMathDirection(KROMathVector(axis) ^ m),
                                            KROMathDirection(axis)),
                                r, -10.0, 10.0, 0.0, 2.0 * kPi);
    } else {
      // The cone's normal at the foot leans from m by alpha: the foot on
      // the circle of radius r, moved so that the pole is off its normal
      // there by the offset.
      const KROMathVector normal = m * std::cos(alpha) - axis * std::sin(alpha);
      const KROMathPoint onCone = pole - normal * row.offset;
      const KROMathPoint o = onCone - m * r;
      other = f->CreateCone(KROMathAxis(o, KROMathDirection(m), KROMathDirection(KROMathVector(axis) ^ m),
                                        KROMathDirection(axis)),
                            r, 0.5 * kPi - alpha, 0.0, 2.0 * kPi, -5.0, 5.0);
    }
    KROSurLimits ml;
    sphere->GetMaxLimits(ml);
    KROSurParam onSphere(radius * row.longitude, ml.GetVMax(), sphere), onOther;
    ASSERT_LT(sphere->EvalPoint(onSphere.GetU(), onSphere.GetV()).DistanceTo(pole), 1.0e-12);
    ASSERT_TRUE(other->GetParamOfPoint(pole, onOther));
    ASSERT_NEAR(other->EvalPoint(onOther.GetU(), onOther.GetV()).DistanceTo(pole), std::fabs(row.offset), 1.0e-9);
    KROSetOfSurParams set1, set2;
    set1.AddParam(onSphere);
    set2.AddParam(onOther);
    const KROIntersectionSign sign = KROIntersectionSignBoth;
    KROIntersectionSurSurWithInits op(f, sphere, other);
    op.SetStartingPoints(set1, set2, &sign, nullptr, 0);
    ASSERT_NO_THROW(op.Run());
    const std::vector<CurveInfo> curves = Curves(&op, sphere);
    ASSERT_FALSE(curves.empty());
    int fromStart = 0;
    for (const CurveInfo& c : curves) {
      for (const KROMathPoint& p : Samples(c.edge)) {
        // The march that closes the loop inside the pole's zone ends on
        // the pole, within the resolution of the solution: the curve's last
        // span bends to it within the fit's half resolution.
        const double tol = p.DistanceTo(pole) <= 0.5 ? 0.0005 : 1.0e-7;
        EXPECT_NEAR(p.DistanceTo(centre), radius, tol);
        KROSurParam q;
        double off = 1.0;
        ASSERT_TRUE(other->GetParamOfPoint(p, q, nullptr, &off));
        EXPECT_LT(off, tol);
      }
      KROCrvLimits l;
      c.edge->GetLimits(l);
      // The pole, a vertex, lies on the curve's end within the resolution.
      if (c.start == 0) {
        ++fromStart;
        EXPECT_LT(c.edge->EvalPoint(l.GetLowValue()).DistanceTo(pole), 0.001);
      }
      if (c.end == 0) EXPECT_LT(c.edge->EvalPoint(l.GetHighValue()).DistanceTo(pole), 0.001);
    }
    EXPECT_GE(fromStart, 1);
  }
}

// Offsets of planes, cylinders, spheres, tori and cones are the same kinds
// of surfaces with other parameters: their intersections are the closed
// forms' lines and circles, with plines exact to rounding on the curved
// offsets, on a plane's offset along a line and round a circle, as for the
// elementary surfaces themselves (a plane's offset is a plane of the same
// parameters). Each offset measures its own
// radius or height at a point (the truth the lengths are written in); one
// pair stands on a turned axis. The offset of a cone whose maximal limits
// run past its apex is two cones (the normal turns over there): it is
// intersected as any other surface, to the resolution.
TEST_F(SurSur, OffsetsOfElementarySurfacesMeetInClosedForm) {
  const double s14 = std::sqrt(14.0);
  const KROMathVector tilt(1 / s14, 2 / s14, 3 / s14);
  KROMathVector tx = KROMathVector(0, 0, 1) ^ tilt;
  tx.Normalize();
  const KROMathVector ty = tilt ^ tx;
  const KROMathAxis turned(KROMathPoint(7, -4, 2), KROMathDirection(tx), KROMathDirection(ty), KROMathDirection(tilt));
  // Distance of p to the axis and height along it.
  auto radial = [](const KROMathAxis& ax, const KROMathPoint& p) {
    const KROMathVector w = p - ax.GetOrigin();
    const double h = w * ax.GetThirdDirection();
    return std::make_pair((w - ax.GetThirdDirection() * h).Norm(), h);
  };
  const KROMathAxis up;
  struct Case {
    const char* name;
    std::function<void(KROGeoFactory*, KROSurface*&, KROSurface*&, double&)> make;
    int curves;
    int32_t curve3d;          // the 3D curve's type, 0 when not a closed form
    int32_t pcurveA, pcurveB;  // the exact pcurves' types, 0 when fitted
  };
  const Case cases[] = {
      {"PlaneCylinderCircle",
       [&](KROGeoFactory* g, KROSurface*& a, KROSurface*& b, double& length) {
         a = g->CreateOffsetSurface(g->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1)), 2.0);
         b = g->CreateOffsetSurface(g->CreateCylinder(up, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi), 1.0);
         length = 2.0 * kPi * radial(up, b->EvalPoint(0.3, 1.0)).first;
       },
       1, KROTypeCircle, KROTypePCircle, KROTypePLine},
      {"LowerPlaneCylinderCircle",
       [&](KROGeoFactory* g, KROSurface*& a, KROSurface*& b, double& length) {
         a = g->CreateOffsetSurface(g->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, -1)), 2.0);
         b = g->CreateOffsetSurface(g->CreateCylinder(up, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi), 1.0);
         length = 2.0 * kPi * radial(up, b->EvalPoint(0.3, 1.0)).first;
       },
       1, KROTypeCircle, KROTypePCircle, KROTypePLine},
      {"PlaneCylinderLines",
       [&](KROGeoFactory* g, KROSurface*& a, KROSurface*& b, double& length) {
         a = g->CreateOffsetSurface(g->CreatePlane(KROMathPoint(2, 0, 0), KROMathVector(1, 0, 0)), 1.0);
         b = g->CreateOffsetSurface(g->CreateCylinder(up, 5.0, -10.0, 10.0, 0.0, 2.0 * kPi), 1.0);
         const double h0 = radial(up, b->EvalPoint(0.0, -10.0)).second, h1 = radial(up, b->EvalPoint(0.0, 10.0)).second;
         length = 2.0 * std::fabs(h1 - h0);
       },
       2, KROTypeLine, KROTypePLine, KROTypePLine},
      {"PlaneSphereCircle",
       [&](KROGeoFactory* g, KROSurface*& a, KROSurface*& b, double& length) {
         a = g->CreateOffsetSurface(g->CreatePlane(KROMathPoint(0, 0, 4), KROMathVector(0, 0, 1)), 2.0);
         b = g->CreateOffsetSurface(g->CreateSphere(KROMathPoint(0, 0, 0), 10.0), 2.0);
         const double R = b->EvalPoint(0.3, 0.2).DistanceTo(KROMathPoint(0, 0, 0));
         const double z = a->EvalPoint(0.0, 0.0).GetZ();
         length = 2.0 * kPi * std::sqrt(R * R - z * z);
       },
       1, KROTypeCircle, KROTypePCircle, KROTypePLine},
      {"TurnedPlaneTorusCircles",
       [&](KROGeoFactory* g, KROSurface*& a, KROSurface*& b, double& length) {
         a = g->CreateOffsetSurface(g->CreatePlane(turned.GetOrigin() - tilt, tilt), 1.0);
         b = g->CreateOffsetSurface(g->CreateTorus(turned, 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi), 1.0);
         const double h = radial(turned, a->EvalPoint(0.0, 0.0)).second;
         // The tube's radius, from a point on its outer equator.
         const double r = radial(turned, b->EvalPoint(0.0, 0.0)).first - 10.0;
         const double w = std::sqrt(r * r - h * h);
         length = 2.0 * kPi * ((10.0 + w) + (10.0 - w));
       },
       2, KROTypeCircle, KROTypePCircle, KROTypePLine},
      {"ConePlaneCircle",
       [&](KROGeoFactory* g, KROSurface*& a, KROSurface*& b, double& length) {
         a = g->CreateOffsetSurface(g->CreateCone(up, 5.0, kPi / 3, 0.0, 2.0 * kPi, -4.0, 4.0), 1.0);
         b = g->CreateOffsetSurface(g->CreatePlane(KROMathPoint(0, 0, -1), KROMathVector(0, 0, 1)), 1.0);
         // The offset cone's radius at height 0, from two of its points on
         // one generatrix.
         const auto p = radial(up, a->EvalPoint(0.5, -2.0)), q = radial(up, a->EvalPoint(0.5, 2.0));
         length = 2.0 * kPi * (p.first + (q.first - p.first) * (0.0 - p.second) / (q.second - p.second));
       },
       1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface *a = nullptr, *b = nullptr;
    double length = 0.0;
    c.make(f, a, b, length);
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
    // A whole circle may come in arcs.
    ASSERT_GE(op->GetNumberOfCurves(), c.curves);
    double total = 0.0;
    op->BeginningCurve();
    while (op->NextCurve()) {
      if (c.pcurveA) EXPECT_TRUE(op->GetPCurve(a)->IsATypeOf(c.pcurveA));
      if (c.pcurveB) EXPECT_TRUE(op->GetPCurve(b)->IsATypeOf(c.pcurveB));
      const KROEdgeCurve* e = op->GetEdgeCurve();
      if (c.curve3d) {
        bool found = false;
        for (int i = 1; i <= e->GetNbCurves(); ++i)
          found = found || e->GetCurve(i)->IsATypeOf(c.curve3d);
        EXPECT_TRUE(found);
      }
      CheckPCurves(op.get(), a, b, c.pcurveA && c.pcurveB ? 1.0e-9 : 1.0e-3);
      total += Length(op->GetEdgeCurve());
    }
    EXPECT_NEAR(total, length, 1.0e-6 * length);
  }
}
