// Evaluation of surfaces and curves against closed forms of their
// parameterisations: lengths as parameters (r * angle) on the elementary
// surfaces, knot parameters on NURBS.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODraftSurface.h"
#include "KROEllipse.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathBox.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"
#include "KROTransfoManager.h"

namespace {

struct Frame {
  KROMathPoint O;
  KROMathVector X, Y, Z;
};
Frame FrameOf(const KROMathAxis& a) {
  return {a.GetOrigin(), a.GetFirstDirection(), a.GetSecondDirection(), a.GetThirdDirection()};
}

struct Closed {
  KROMathPoint p;
  KROMathVector su, sv;
};

struct SurfaceCase {
  const char* name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  std::function<Closed(double, double)> truth;
  std::vector<std::pair<double, double>> samples;
};

double Bern2(int i, double t) {
  const double s = 1.0 - t;
  return i == 0 ? s * s : (i == 1 ? 2.0 * s * t : t * t);
}
double DBern2(int i, double t) {
  return i == 0 ? -2.0 * (1.0 - t) : (i == 1 ? 2.0 - 4.0 * t : 2.0 * t);
}

}  // namespace

TEST_F(GeomTest, SurfacesMatchTheirClosedForms) {
  const KROMathAxis axis = TiltedAxis(KROMathPoint(1.0, -2.0, 0.5));
  const Frame F = FrameOf(axis);
  const double r = 2.5, R = 4.0, m = 1.25, r0 = 1.5, coneAngle = 1.1, alpha = KROPIBY2 - coneAngle;
  // Biquadratic NURBS poles (Bezier patch on [0,1]^2).
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.emplace_back(i * 1.0, j * 1.5, std::sin(i + 2.0 * j));

  const KROMathPoint p1(0.5, 0.2, -1.0), p2(3.0, 1.0, 0.0), p3(1.0, 2.0, 4.0);
  const KROMathVector e1 = (p2 - p1) / (p2 - p1).Norm();
  const KROMathVector d3 = p3 - p1;
  const KROMathVector e2 = (d3 - e1 * (d3 * e1)) / (d3 - e1 * (d3 * e1)).Norm();

  const std::vector<SurfaceCase> cases = {
      {"plane through three points", [&](KROGeoFactory* g) -> KROSurface* { return g->CreatePlane(p1, p2, p3); },
       [&](double u, double v) { return Closed{p1 + e1 * u + e2 * v, e1, e2}; },
       {{0.0, 0.0}, {2.0, -3.0}, {-7.5, 11.0}}},
      {"cylinder",
       [&](KROGeoFactory* g) -> KROSurface* { return g->CreateCylinder(axis, r, -3.0, 5.0, 0.3, 4.0); },
       [&](double u, double v) {
         const double t = u / r;
         KROMathVector radial = F.X * std::cos(t) + F.Y * std::sin(t);
         return Closed{F.O + radial * r + F.Z * v, F.X * -std::sin(t) + F.Y * std::cos(t), F.Z};
       },
       {{1.0, 0.0}, {5.0, -2.0}, {9.5, 4.5}}},
      {"cone",
       [&](KROGeoFactory* g) -> KROSurface* {
         return g->CreateCone(axis, r0, coneAngle, 0.0, KRO2PI, -1.0, 6.0);
       },
       [&](double u, double v) {
         const double t = u / r0, rho = r0 + v * std::sin(alpha);
         KROMathVector radial = F.X * std::cos(t) + F.Y * std::sin(t);
         KROMathVector tang = F.X * -std::sin(t) + F.Y * std::cos(t);
         return Closed{F.O + radial * rho + F.Z * (v * std::cos(alpha)), tang * (rho / r0),
                       radial * std::sin(alpha) + F.Z * std::cos(alpha)};
       },
       {{0.5, 0.0}, {3.0, 2.0}, {7.0, 5.5}}},
      {"sphere",
       [&](KROGeoFactory* g) -> KROSurface* {
         return g->CreateSphere(axis, r, 0.0, KRO2PI, -KROPIBY2, KROPIBY2);
       },
       [&](double u, double v) {
         const double lam = u / r, phi = v / r;
         KROMathVector radial = F.X * std::cos(lam) + F.Y * std::sin(lam);
         KROMathVector tang = F.X * -std::sin(lam) + F.Y * std::cos(lam);
         return Closed{F.O + radial * (r * std::cos(phi)) + F.Z * (r * std::sin(phi)), tang * std::cos(phi),
                       radial * -std::sin(phi) + F.Z * std::cos(phi)};
       },
       {{0.0, 0.0}, {4.0, 1.0}, {12.0, -3.0}}},
      {"torus",
       [&](KROGeoFactory* g) -> KROSurface* { return g->CreateTorus(axis, R, 0.0, KRO2PI, m, 0.0, KRO2PI); },
       [&](double u, double v) {
         const double t = u / R, phi = v / m;
         KROMathVector radial = F.X * std::cos(t) + F.Y * std::sin(t);
         KROMathVector tang = F.X * -std::sin(t) + F.Y * std::cos(t);
         return Closed{F.O + radial * (R + m * std::cos(phi)) + F.Z * (m * std::sin(phi)),
                       tang * ((R + m * std::cos(phi)) / R), radial * -std::sin(phi) + F.Z * std::cos(phi)};
       },
       {{0.0, 0.0}, {6.0, 2.0}, {20.0, 7.0}}},
      {"NURBS surface (Bezier patch)",
       [&](KROGeoFactory* g) -> KROSurface* {
         KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
         return g->CreateNurbsSurface(k, k, poles);
       },
       [&](double u, double v) {
         Closed c{KROMathPoint(), KROMathVector(), KROMathVector()};
         KROMathVector p;
         for (int i = 0; i < 3; ++i)
           for (int j = 0; j < 3; ++j) {
             const KROMathVector q = poles[i * 3 + j].ToVector();
             p += q * (Bern2(i, u) * Bern2(j, v));
             c.su += q * (DBern2(i, u) * Bern2(j, v));
             c.sv += q * (Bern2(i, u) * DBern2(j, v));
           }
         c.p = KROMathPoint::FromVector(p);
         return c;
       },
       {{0.0, 0.0}, {0.3, 0.7}, {1.0, 0.45}}},
  };

  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* s = c.make(f);
    ASSERT_NE(s, nullptr);
    for (const auto& uv : c.samples) {
      const Closed t = c.truth(uv.first, uv.second);
      KROMathPoint p;
      KROMathVector su, sv;
      s->Evaluate(uv.first, uv.second, &p, &su, &sv);
      EXPECT_TRUE(Near(p, t.p)) << "point at " << uv.first << ", " << uv.second;
      EXPECT_TRUE(Near(su, t.su)) << "Su at " << uv.first << ", " << uv.second;
      EXPECT_TRUE(Near(sv, t.sv)) << "Sv at " << uv.first << ", " << uv.second;
      KROMathDirection n;
      ASSERT_TRUE(s->EvaluateNormal(uv.first, uv.second, n));
      EXPECT_TRUE(Near(n, (t.su ^ t.sv).Normalized())) << "normal at " << uv.first << ", " << uv.second;
      // Second derivatives agree with central differences of the first.
      KROMathVector suu, suv, svv, a, b;
      s->Evaluate(uv.first, uv.second, nullptr, nullptr, nullptr, &suu, &suv, &svv);
      const double h = 1e-5;
      s->Evaluate(uv.first + h, uv.second, nullptr, &a);
      s->Evaluate(uv.first - h, uv.second, nullptr, &b);
      EXPECT_TRUE(Near(suu, (a - b) / (2 * h), 1e-7));
      s->Evaluate(uv.first, uv.second + h, nullptr, nullptr, &a);
      s->Evaluate(uv.first, uv.second - h, nullptr, nullptr, &b);
      EXPECT_TRUE(Near(svv, (a - b) / (2 * h), 1e-7));
      s->Evaluate(uv.first, uv.second + h, nullptr, &a);
      s->Evaluate(uv.first, uv.second - h, nullptr, &b);
      EXPECT_TRUE(Near(suv, (a - b) / (2 * h), 1e-7));
      // Inversion finds the parameters back.
      KROSurParam back;
      KROSurLimits max;
      s->GetMaxLimits(max);
      double dist = -1;
      ASSERT_TRUE(s->GetParamOfPoint(t.p, back, &max, &dist));
      EXPECT_LT(dist, 1e-9);
      EXPECT_TRUE(Near(s->EvalPoint(back), t.p, 1e-9));
    }
  }
}

TEST_F(GeomTest, RevolutionExchangesTheDirectionsAndReversesTheNormal) {
  // A line parallel to the axis at distance R, turned about it: u runs along
  // the profile, v is the angle, so Su x Sv points towards the axis, the
  // opposite of the cylinder of the same axis.
  const double R = 3.0;
  KROLine* profile = f->CreateLine(KROMathPoint(R, 0.0, 0.0), KROMathVector(0.0, 0.0, 1.0));
  KRORevolutionSurface* s =
      f->CreateRevolutionSurface(profile, KROMathPoint(0.0, 0.0, 0.0), KROMathVector(0.0, 0.0, 1.0), 0.0, KRO2PI);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), R, -5.0, 5.0, 0.0, KRO2PI);
  for (double u : {-2.0, 0.0, 1.5}) {
    for (double v : {0.0, 1.0, 4.0}) {
      const KROMathVector radial(std::cos(v), std::sin(v), 0.0);
      KROMathPoint p;
      KROMathVector su, sv;
      s->Evaluate(u, v, &p, &su, &sv);
      EXPECT_TRUE(Near(p, KROMathPoint(R * std::cos(v), R * std::sin(v), u)));
      EXPECT_TRUE(Near(su, KROMathVector(0.0, 0.0, 1.0)));
      EXPECT_TRUE(Near(sv, KROMathVector(-R * std::sin(v), R * std::cos(v), 0.0)));
      EXPECT_TRUE(Near(s->EvalNormal(KROSurParam(u, v)), -radial));
      EXPECT_TRUE(Near(cyl->EvalNormal(KROSurParam(R * v, u)), radial));
    }
  }
  EXPECT_TRUE(s->IsVPeriodic());
  EXPECT_FALSE(s->IsUPeriodic());
  EXPECT_DOUBLE_EQ(s->GetVPeriod(), KRO2PI);
  EXPECT_EQ(s->GetProfile(), profile);
  EXPECT_TRUE(s->IsAKindOf("KROAxialSurface"));
  EXPECT_TRUE(s->IsATypeOf(0x60A0004));
  EXPECT_FALSE(s->IsATypeOf(KROTypeAxialSurface));
}

TEST_F(GeomTest, TabulatedCylinderFollowsItsDirectrix) {
  KROCircle* c = f->CreateCircle(KROMathAxis(), 2.0, 0.0, KROPI);
  KROTabulatedCylinder* s = f->CreateTabulatedCylinder(c, KROMathVector(0.0, 1.0, 3.0), -1.0, 2.0);
  const KROMathVector d = KROMathVector(0.0, 1.0, 3.0).Normalized();
  for (double u : {0.0, 1.0, 3.0})
    for (double v : {-1.0, 0.5, 2.0}) {
      KROMathPoint p;
      KROMathVector su, sv;
      s->Evaluate(u, v, &p, &su, &sv);
      EXPECT_TRUE(Near(p, c->EvalPoint(u) + d * v));
      EXPECT_TRUE(Near(su, c->EvalFirstDeriv(KROCrvParam(u))));
      EXPECT_TRUE(Near(sv, d));
    }
  KROSurLimits l;
  s->GetLimits(l);
  EXPECT_TRUE(l.IsEqual(KROSurLimits(0.0, 2.0 * KROPI, -1.0, 2.0), 1e-12));
}

TEST_F(GeomTest, CircleParameterIsArcLength) {
  const KROMathAxis axis = TiltedAxis(KROMathPoint(0.0, 1.0, 2.0));
  const Frame F = FrameOf(axis);
  const double r = 3.0, a0 = 0.5, a1 = 2.0;
  KROCircle* c = f->CreateCircle(axis, r, a0, a1);
  KROCrvLimits l;
  c->GetLimits(l);
  EXPECT_NEAR(l.GetLowValue(), r * a0, 1e-14);
  EXPECT_NEAR(l.GetHighValue(), r * a1, 1e-14);
  EXPECT_NEAR(c->GetStartAngle(), a0, 1e-14);
  EXPECT_NEAR(c->GetEndAngle(), a1, 1e-14);
  for (double t : {1.5, 2.0, 4.5, 6.0}) {
    const double th = t / r;
    KROMathPoint p;
    KROMathVector d1, d2, d3;
    c->Evaluate(t, &p, &d1, &d2, &d3);
    EXPECT_TRUE(Near(p, F.O + (F.X * std::cos(th) + F.Y * std::sin(th)) * r));
    EXPECT_TRUE(Near(d1, F.X * -std::sin(th) + F.Y * std::cos(th)));
    EXPECT_NEAR(d1.Norm(), 1.0, 1e-14);
    EXPECT_TRUE(Near(d2, (F.X * std::cos(th) + F.Y * std::sin(th)) * (-1.0 / r)));
    EXPECT_TRUE(Near(d3, (F.X * std::sin(th) - F.Y * std::cos(th)) * (1.0 / (r * r))));
  }
  KROCrvLimits max;
  c->GetMaxLimits(max);
  EXPECT_NEAR(max.GetLowValue(), r * a0, 1e-14);
  EXPECT_NEAR(max.GetHighValue(), r * a0 + KRO2PI * r, 1e-12);
  EXPECT_TRUE(c->IsClosed());
  EXPECT_NEAR(c->GetPeriod(), KRO2PI * r, 1e-12);
  EXPECT_NEAR(c->GetRadius(), r, 1e-15);
  // The inverse: the parameter of a point of the circle.
  KROCrvParam t;
  ASSERT_TRUE(c->GetParamOfPoint(c->EvalPoint(3.7), t));
  EXPECT_NEAR(t.GetParam(), 3.7, 1e-9);
}

TEST_F(GeomTest, EllipseWithTheSmallerFirstAxisTurnsItsFrame) {
  // Semi-axes 1 along x and 2 along y: the major axis is y, angles are
  // measured from it, and points are those of the given construction.
  KROMathPlane plane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROEllipse* e = f->CreateEllipse(1.0, 2.0, plane, 0.0, KROPI);
  EXPECT_DOUBLE_EQ(e->GetMajorRadius(), 2.0);
  EXPECT_DOUBLE_EQ(e->GetMinorRadius(), 1.0);
  EXPECT_TRUE(Near(e->GetAxis().GetFirstDirection(), KROMathVector(0, 1, 0)));
  EXPECT_NEAR(e->GetStartAngle(), -KROPIBY2, 1e-14);
  for (double th : {0.0, 0.4, 1.0, 2.5}) {
    const double t = 2.0 * (th - KROPIBY2);
    EXPECT_TRUE(Near(e->EvalPoint(t), KROMathPoint(std::cos(th), 2.0 * std::sin(th), 0.0)));
  }
}

// The parameter of a point of an arc of a circle or an ellipse lying before
// the start of the backing curve's own period (negative angles) or across
// it: found on the arc, within its own limits and within the curve's whole
// period, and within a range of several periods. An ellipse much longer
// than wide (a plane nearly along a cylinder) had its foot taken on the
// mirror arc, 2.3 away.
TEST_F(GeomTest, APointOfAnArcBeforeOrAcrossThePeriodsStartIsFoundOnIt) {
  const KROMathPlane plane(KROMathPoint(-1.2, 9.8, 8.3), KROMathVector(0, -0.7615558728623568, -0.6480992613086779),
                           KROMathVector(0, 0.6480992613086779, -0.7615558728623568));
  struct Arc {
    const char* name;
    KROCurve* curve;
  };
  const Arc arcs[] = {
      {"ellipse before the start", f->CreateEllipse(18.462049824998562, 1.7304542939137018, plane, -1.05, -0.43)},
      {"ellipse across the start", f->CreateEllipse(18.462049824998562, 1.7304542939137018, plane, -0.9, 0.2)},
      {"circle before the start", f->CreateCircle(TiltedAxis(KROMathPoint(0, 1, 2)), 3.0, -2.0, -0.5)},
  };
  for (const Arc& arc : arcs) {
    KROCrvLimits own, whole;
    arc.curve->GetLimits(own);
    arc.curve->GetMaxLimits(whole);
    const double period = arc.curve->GetPeriod();
    KROCrvLimits several(KROCrvParam(own.GetLowValue() - 2.5 * period), KROCrvParam(own.GetHighValue()));
    for (double share : {0.1, 0.5, 0.9}) {
      const double t = own.GetLowValue() + share * (own.GetHighValue() - own.GetLowValue());
      const KROMathPoint p = arc.curve->EvalPoint(t);
      for (const KROCrvLimits* range : {&own, &whole, &several}) {
        KROCrvParam back;
        double distance = -1;
        ASSERT_TRUE(arc.curve->GetParamOfPoint(p, back, range, &distance)) << arc.name;
        EXPECT_LT(distance, 1e-9) << arc.name << " at " << share;
        EXPECT_TRUE(Near(arc.curve->EvalPoint(back), p)) << arc.name << " at " << share;
        EXPECT_GE(back.GetParam(), range->GetLowValue() - 1e-9) << arc.name;
        EXPECT_LE(back.GetParam(), range->GetHighValue() + 1e-9) << arc.name;
      }
    }
  }
}

TEST_F(GeomTest, NurbsCurveRationalQuarterCircle) {
  KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  std::vector<KROMathPoint> poles = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
  KRONurbsCurve* c = f->CreateNurbsCurve(k, poles, &w);
  EXPECT_TRUE(c->IsRational());
  EXPECT_EQ(c->GetNbPoles(), 3);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    KROMathPoint p = c->EvalPoint(t);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 1.0, 1e-14);
    // Closed form of the rational quadratic and its derivative.
    const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t), b2 = t * t;
    const double W = b0 + w[1] * b1 + b2;
    const KROMathVector N = poles[0].ToVector() * b0 + poles[1].ToVector() * (w[1] * b1) + poles[2].ToVector() * b2;
    const double db0 = -2 * (1 - t), db1 = 2 - 4 * t, db2 = 2 * t;
    const double dW = db0 + w[1] * db1 + db2;
    const KROMathVector dN =
        poles[0].ToVector() * db0 + poles[1].ToVector() * (w[1] * db1) + poles[2].ToVector() * db2;
    EXPECT_TRUE(Near(p.ToVector(), N / W));
    EXPECT_TRUE(Near(c->EvalFirstDeriv(KROCrvParam(t)), (dN * W - N * dW) / (W * W)));
  }
  KROCrvLimits l;
  c->GetMaxLimits(l);
  EXPECT_DOUBLE_EQ(l.GetLowValue(), 0.0);
  EXPECT_DOUBLE_EQ(l.GetHighValue(), 1.0);
}

TEST_F(GeomTest, PCurvesEvaluateThroughTheirSurface) {
  const double R = 2.0;
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), R, -10.0, 10.0, 0.0, KRO2PI);
  // An iso PLine of constant height is the circle of that height, with the
  // same parameter (arc length on both).
  const double h = 1.5;
  KROPLine* iso = f->CreatePLine(KROSurParam(0.0, h), KROSurParam(KRO2PI * R, h), cyl);
  double value = 0;
  EXPECT_EQ(iso->GetIsoType(&value), 2);
  EXPECT_DOUBLE_EQ(value, h);
  KROCircle* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, h)), R, 0.0, KRO2PI);
  for (double t : {0.0, 1.0, 5.5, 12.0}) {
    KROMathVector d1a, d1b, d2a, d2b;
    KROMathPoint pa, pb;
    iso->Evaluate(t, &pa, &d1a, &d2a);
    circle->Evaluate(t, &pb, &d1b, &d2b);
    EXPECT_TRUE(Near(pa, pb));
    EXPECT_TRUE(Near(d1a, d1b));
    EXPECT_TRUE(Near(d2a, d2b));
  }

  // A PCircle in (u, v) maps to S(uc + rho cos(t/rho), vc + rho sin(t/rho)).
  const double rho = 0.75, uc = 1.0, vc = -0.5;
  KROPCircle* pc = f->CreatePCircle(rho, KROSurParam(uc, vc), 0.0, KRO2PI, cyl);
  EXPECT_EQ(pc->GetSurface(), cyl);
  EXPECT_TRUE(pc->IsATypeOf(0x3740004));
  EXPECT_FALSE(pc->IsATypeOf(KROTypeCurve));
  EXPECT_TRUE(pc->IsAKindOf("KROCurve"));
  for (double t : {0.0, 0.3, 2.0, 4.0}) {
    const double a = t / rho, u = uc + rho * std::cos(a), v = vc + rho * std::sin(a);
    const double du = -std::sin(a), dv = std::cos(a);
    const double ddu = -std::cos(a) / rho, ddv = -std::sin(a) / rho;
    const double dddu = std::sin(a) / (rho * rho), dddv = -std::cos(a) / (rho * rho);
    const double th = u / R;
    // C = (R cos th, R sin th, v), th = u / R.
    const KROMathPoint P(R * std::cos(th), R * std::sin(th), v);
    const KROMathVector T(-std::sin(th), std::cos(th), 0.0), Nr(std::cos(th), std::sin(th), 0.0);
    const KROMathVector C1 = T * du + KROMathVector(0, 0, dv);
    const KROMathVector C2 = Nr * (-du * du / R) + T * ddu + KROMathVector(0, 0, ddv);
    const KROMathVector C3 =
        T * (-du * du * du / (R * R)) + Nr * (-3.0 * du * ddu / R) + T * dddu + KROMathVector(0, 0, dddv);
    KROMathPoint p;
    KROMathVector d1, d2, d3;
    pc->Evaluate(t, &p, &d1, &d2, &d3);
    EXPECT_TRUE(Near(p, P));
    EXPECT_TRUE(Near(d1, C1));
    EXPECT_TRUE(Near(d2, C2));
    EXPECT_TRUE(Near(d3, C3));
    KROSurParam uv = pc->EvalSurParam(t);
    EXPECT_NEAR(uv.GetU(), u, 1e-14);
    EXPECT_NEAR(uv.GetV(), v, 1e-14);
    EXPECT_EQ(uv.GetReference(), cyl);
  }
  // Projections through the OCCT view of the pcurve on its (anisotropic) surface.
  KROCrvParam t;
  double dist = -1;
  ASSERT_TRUE(pc->GetParamOfPoint(pc->EvalPoint(2.2), t, nullptr, &dist));
  EXPECT_NEAR(t.GetParam(), 2.2, 1e-7);
  EXPECT_LT(dist, 1e-9);
  ASSERT_TRUE(pc->GetParamOfSurParam(pc->EvalSurParam(3.1), t));
  EXPECT_NEAR(t.GetParam(), 3.1, 1e-9);
  KROSurLimits box;
  pc->GetParamBox(box);
  EXPECT_TRUE(box.IsEqual(KROSurLimits(uc - rho, uc + rho, vc - rho, vc + rho), 1e-7));
  KROMathBox b3;
  pc->GetBoundingBox(b3);
  double x0, x1, y0, y1, z0, z1;
  b3.GetExtremities(x0, x1, y0, y1, z0, z1);
  EXPECT_NEAR(z0, vc - rho, 1e-6);
  EXPECT_NEAR(z1, vc + rho, 1e-6);

  // On a plane, a PCircle is a 3D circle of radius rho.
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, 1, 1), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROPCircle* flat = f->CreatePCircle(2.0, KROSurParam(0.5, 0.25), 0.0, KRO2PI, plane);
  for (double t2 : {0.0, 1.0, 3.0})
    EXPECT_TRUE(Near(flat->EvalPoint(t2), KROMathPoint(1.0, 1.5 + 2.0 * std::cos(t2 / 2.0), 1.25 + 2.0 * std::sin(t2 / 2.0))));
}

TEST_F(GeomTest, PEllipseAndPNurbsInTheParameterPlane) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // Semi-axes 1 and 3 at axis angle 0.2: the major axis is at 0.2 + pi/2.
  KROPEllipse* e = f->CreatePEllipse(1.0, 3.0, 0.2, KROSurParam(1.0, 2.0), 0.0, KRO2PI, plane);
  EXPECT_DOUBLE_EQ(e->GetMajorRadius(), 3.0);
  EXPECT_NEAR(e->GetAxisAngle(), 0.2 + KROPIBY2, 1e-14);
  for (double th : {0.0, 1.0, 2.0}) {
    const double t = 3.0 * (th - KROPIBY2);
    const double x = std::cos(th), y = 3.0 * std::sin(th);
    KROSurParam uv = e->EvalSurParam(t);
    EXPECT_NEAR(uv.GetU(), 1.0 + x * std::cos(0.2) - y * std::sin(0.2), 1e-13);
    EXPECT_NEAR(uv.GetV(), 2.0 + x * std::sin(0.2) + y * std::cos(0.2), 1e-13);
  }
  KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  KROPNurbs* n = f->CreatePNurbs(plane, k, {{0, 0}, {1, 2}, {2, 0}});
  KROSurParam uv = n->EvalSurParam(0.5);
  EXPECT_NEAR(uv.GetU(), 1.0, 1e-14);
  EXPECT_NEAR(uv.GetV(), 1.0, 1e-14);
  EXPECT_EQ(n->GetDegree(), 2);
}

TEST_F(GeomTest, PNurbsReadAcrossCurvesAndSpansInAnyOrderKeepTheirPoints) {
  // Degree-1 pcurves are their control polygons: read six of them in turn,
  // jumping between spans forwards and backwards, each reading must be the
  // polygon's point of its own curve (a reading never answered from another
  // curve or another span).
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const KROKnotVector k(1, 0, {0.0, 1.0, 2.0, 3.0, 4.0}, {2, 1, 1, 1, 2});
  const int curves = 6, poles = 5;
  auto pole = [](int c, int i) { return KROSurParam(i + 0.5 * c, c + 0.25 * i * i - 0.1 * c * i); };
  std::vector<KROPNurbs*> pcs;
  for (int c = 0; c < curves; ++c) {
    std::vector<KROMathPoint2D> p;
    for (int i = 0; i < poles; ++i) p.emplace_back(pole(c, i).GetU(), pole(c, i).GetV());
    pcs.push_back(f->CreatePNurbs(plane, k, p));
  }
  for (double t : {0.3, 3.7, 1.5, 0.0, 2.25, 4.0, 1.0, 3.1, 0.9, 2.6}) {
    const int i = std::min(static_cast<int>(t), poles - 2);
    const double s = t - i;
    for (int c = 0; c < curves; ++c) {
      const KROSurParam a = pole(c, i), b = pole(c, i + 1);
      const KROSurParam uv = pcs[c]->EvalSurParam(t);
      EXPECT_NEAR(uv.GetU(), a.GetU() + s * (b.GetU() - a.GetU()), 1e-14) << "curve " << c << " at " << t;
      EXPECT_NEAR(uv.GetV(), a.GetV() + s * (b.GetV() - a.GetV()), 1e-14) << "curve " << c << " at " << t;
    }
  }
}

TEST_F(GeomTest, PCurvesSeenByOCCTAlgorithmsKeepTheirParameters) {
  // Inversion and boxes of pcurves go through the OCCT view of the pcurve on
  // its surface (the surface's inverse map applied, directions exchanged on
  // revolutions): a point of parameter t must come back as t.
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, 0, 0), KROMathVector(0, 0, 1));
  KROCylinder* cyl = f->CreateCylinder(TiltedAxis(KROMathPoint(0, 0, 1)), 2.0, -5.0, 5.0, 0.0, KRO2PI);
  KROSphere* sph = f->CreateSphere(KROMathPoint(1, 2, 3), 1.5);
  KROLine* profile = f->CreateLine(KROMathPoint(2, 0, 0), KROMathPoint(3, 0, 4));
  KRORevolutionSurface* rev =
      f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, KRO2PI);
  KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  struct Case {
    const char* name;
    KROPCurve* pc;
  } cases[] = {
      {"pline on a plane", f->CreatePLine(KROSurParam(0, 0), KROSurParam(3, 4), plane)},
      {"pline along v on a cylinder", f->CreatePLine(KROSurParam(1, -2), KROSurParam(1, 3), cyl)},
      {"pline along u on a cylinder", f->CreatePLine(KROSurParam(0, 1), KROSurParam(9, 1), cyl)},
      {"slanted pline on a cylinder", f->CreatePLine(KROSurParam(0, -1), KROSurParam(5, 2), cyl)},
      {"pcircle on a sphere", f->CreatePCircle(0.5, KROSurParam(1.0, 0.2), 0.0, 3.0, sph)},
      {"pnurbs on a cylinder", f->CreatePNurbs(cyl, k, {{0, 0}, {2, 3}, {4, -1}})},
      {"pline on a revolution", f->CreatePLine(KROSurParam(0.5, 0.2), KROSurParam(3.0, 2.5), rev)},
      {"pnurbs on a revolution", f->CreatePNurbs(rev, k, {{0.5, 0.0}, {2.0, 3.0}, {4.0, 1.0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROCrvLimits l;
    c.pc->GetLimits(l);
    KROMathBox box;
    c.pc->GetBoundingBox(box);
    for (double r : {0.1, 0.5, 0.85}) {
      const double t = l.GetParamAtRatio(r).GetParam();
      const KROMathPoint p = c.pc->EvalPoint(t);
      EXPECT_TRUE(box.IsContaining(p, 1e-7));
      KROCrvParam back;
      double d = -1;
      ASSERT_TRUE(c.pc->GetParamOfPoint(p, back, nullptr, &d));
      EXPECT_LT(d, 1e-7);
      EXPECT_NEAR(back.GetParam(), t, 1e-6);
    }
  }
}

// A spline surface evaluated, changed in place, then evaluated again in the
// same span answers its new shape (nothing stale is kept between the two).
TEST_F(GeomTest, NurbsSurfaceAnswersItsNewPoleAtOnce) {
  KROKnotVector k(2, 0, {0.0, 1.0}, {3, 3});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.emplace_back(i, j, 0.0);
  KRONurbsSurface* s = f->CreateNurbsSurface(k, k, poles);
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(0.5, 0.5, &p, &su, &sv);
  EXPECT_NEAR(p.GetZ(), 0.0, 1e-15);
  s->SetPole(2, 2, KROMathPoint(1, 1, 4.0));
  // The middle pole weighs (1/2)^2 at the middle: z = 4 / 4.
  s->Evaluate(0.5, 0.5, &p, &su, &sv);
  EXPECT_NEAR(p.GetZ(), 1.0, 1e-12);
  EXPECT_NEAR(s->EvalPoint(0.25, 0.5).GetZ(), 4.0 * 0.375 * 0.5, 1e-12);
}

// Points projected one after another on a spline surface, over its whole
// box and over a smaller one, then again once a pole has moved: each answer
// is the one a fresh copy of the surface gives (the projector kept for a
// box serves only that box and that shape).
TEST_F(GeomTest, NurbsSurfaceProjectionsStayFreshAcrossPointsBoxesAndPoles) {
  KROKnotVector k(3, 0, {0.0, 0.5, 1.0}, {4, 1, 4});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) poles.emplace_back(i, j, 0.3 * ((i * j) % 3) - 0.2 * i);
  KRONurbsSurface* s = f->CreateNurbsSurface(k, k, poles);
  const KROSurLimits part(0.1, 0.6, 0.2, 0.9);
  const KROMathPoint points[] = {KROMathPoint(1.2, 2.3, 1.0), KROMathPoint(3.1, 0.4, -0.7),
                                 KROMathPoint(-1.0, 5.0, 0.2), KROMathPoint(2.0, 2.0, 3.0)};
  auto same = [&](KRONurbsSurface* a, const KROSurLimits* limits) {
    KRONurbsSurface* fresh = f->CreateNurbsSurface(k, k, poles);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) fresh->SetPole(i + 1, j + 1, a->GetPole(i + 1, j + 1));
    for (const KROMathPoint& p : points) {
      KROSurParam kept, anew;
      double dk = -1.0, dn = -1.0;
      ASSERT_TRUE(a->GetParamOfPoint(p, kept, limits, &dk));
      ASSERT_TRUE(fresh->GetParamOfPoint(p, anew, limits, &dn));
      EXPECT_EQ(dk, dn);
      EXPECT_EQ(kept.GetU(), anew.GetU());
      EXPECT_EQ(kept.GetV(), anew.GetV());
    }
  };
  same(s, nullptr);
  same(s, &part);
  same(s, nullptr);
  s->SetPole(3, 3, KROMathPoint(2.0, 2.0, 2.5));
  same(s, nullptr);
  same(s, &part);
}

namespace {

struct NamedPCurve {
  const char* name;
  KROPCurve* pc;
};

// Lines, arcs and ellipses of a tilted plane's parameters, and parameter
// lines of a tilted sphere, cylinder, torus and cone and of their offsets
// either way, covering whole turns, arcs past a turn, small arcs and
// backward runs.
std::vector<NamedPCurve> LineAndArcPCurves(KROGeoFactory* f) {
  const KROMathAxis ax = TiltedAxis(KROMathPoint(3.0, -2.0, 1.0));
  KROPlane* plane = f->CreatePlane(ax.GetOrigin(), ax.GetFirstDirection(), ax.GetSecondDirection());
  const double r = 2.5;
  KROSphere* sph = f->CreateSphere(ax, r, 0.0, KRO2PI, -KROPIBY2, KROPIBY2);
  KROCylinder* cyl = f->CreateCylinder(ax, r, -3.0, 5.0, 0.0, KRO2PI);
  const KROMathAxis turned = TiltedAxis(KROMathPoint(-1.0, 2.0, 0.5));
  KROTorus* torus = f->CreateTorus(turned, 4.0, 0.0, KRO2PI, 1.5, 0.0, KRO2PI);
  KROCone* cone = f->CreateCone(turned, 2.0, 0.4, 0.0, KRO2PI, -1.0, 3.0);
  // A draft surface carried by the cone (v the height, the cone's v scaled).
  KROSurface* drafted =
      KROCreateDraftSurface(f, cone, 0.8, -0.8, 2.4, KROMathVector(turned.GetThirdDirection()), 0.4, 1, 1);
  // A draft surface carried by the plane (its v scaled): every line of its
  // parameters is straight.
  KROSurface* draftedPlane =
      KROCreateDraftSurface(f, plane, 0.8, -10.0, 10.0, KROMathVector(ax.GetSecondDirection()), 0.1, 1, 1);
  auto pline = [&](double u0, double v0, double u1, double v1, KROSurface* s) {
    return f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), s);
  };
  return {
      {"whole circle", f->CreatePCircle(2.0, KROSurParam(0.5, 0.25), 0.0, KRO2PI, plane)},
      {"quarter arc", f->CreatePCircle(1.5, KROSurParam(-1.0, 2.0), 0.3, 0.3 + KROPI / 2.0, plane)},
      {"arc past a turn", f->CreatePCircle(0.7, KROSurParam(0.0, 0.0), 5.0, 8.5, plane)},
      {"small arc", f->CreatePCircle(3.0, KROSurParam(1.0, 1.0), 1.0, 1.05, plane)},
      {"whole ellipse", f->CreatePEllipse(1.0, 3.0, 0.2, KROSurParam(1.0, 2.0), 0.0, KRO2PI, plane)},
      {"ellipse arc past a turn", f->CreatePEllipse(2.5, 0.8, -0.7, KROSurParam(-1.0, 0.5), 4.0, 7.5, plane)},
      // Ellipses of equal semi-axes (a laid circle's pcurve): circles in space.
      {"round ellipse", f->CreatePEllipse(1.5, 1.5, 0.4, KROSurParam(0.5, -1.0), 0.0, KRO2PI, plane)},
      {"round ellipse arc past a turn", f->CreatePEllipse(2.0, 2.0, -1.1, KROSurParam(1.0, 0.5), 4.0, 7.5, plane)},
      {"line", f->CreatePLine(KROSurParam(-1.0, 2.0), KROSurParam(4.0, -3.0), plane)},
      {"meridian arc", pline(1.0, -3.0, 1.0, 2.0, sph)},
      {"half meridian, downwards", pline(4.0, KROPIBY2 * r, 4.0, -KROPIBY2 * r, sph)},
      {"parallel arc", pline(0.5, 1.2, 12.0, 1.2, sph)},
      {"equator, backwards", pline(KRO2PI * r, 0.0, 0.0, 0.0, sph)},
      {"section circle", pline(0.0, 1.5, KRO2PI * r, 1.5, cyl)},
      {"section arc", pline(2.0, -1.0, 7.0, -1.0, cyl)},
      {"ruling", pline(3.0, -2.5, 3.0, 4.0, cyl)},
      {"torus tube arc", pline(2.0, 0.5, 2.0, 7.0, torus)},
      {"torus parallel arc", pline(1.0, 3.0, 20.0, 3.0, torus)},
      {"cone ruling", pline(1.0, -0.5, 1.0, 2.5, cone)},
      {"cone section arc", pline(0.5, 1.0, 6.0, 1.0, cone)},
      {"offset plane's circle", f->CreatePCircle(2.0, KROSurParam(0.5, 0.25), 0.0, KRO2PI, f->CreateOffsetSurface(plane, 1.0))},
      {"offset plane's line", f->CreatePLine(KROSurParam(-1.0, 2.0), KROSurParam(4.0, -3.0), f->CreateOffsetSurface(plane, -0.5))},
      {"outer offset sphere's meridian", pline(1.0, -3.0, 1.0, 2.0, f->CreateOffsetSurface(sph, 0.5))},
      {"inner offset sphere's parallel", pline(0.5, 1.2, 12.0, 1.2, f->CreateOffsetSurface(sph, -0.8))},
      {"offset cylinder's section arc", pline(2.0, -1.0, 7.0, -1.0, f->CreateOffsetSurface(cyl, 0.7))},
      {"offset cylinder's ruling", pline(3.0, -2.5, 3.0, 4.0, f->CreateOffsetSurface(cyl, -0.7))},
      {"offset torus tube arc", pline(2.0, 0.5, 2.0, 7.0, f->CreateOffsetSurface(torus, 0.4))},
      {"offset torus parallel arc", pline(1.0, 3.0, 20.0, 3.0, f->CreateOffsetSurface(torus, -0.4))},
      {"offset cone ruling", pline(1.0, -0.5, 1.0, 2.5, f->CreateOffsetSurface(cone, 0.3))},
      {"offset of an offset cone's section", pline(0.5, 1.0, 6.0, 1.0, f->CreateOffsetSurface(f->CreateOffsetSurface(cone, 0.3), 0.2))},
      {"drafted cone ruling", pline(1.0, -0.4, 1.0, 2.0, drafted)},
      {"drafted cone section arc", pline(0.5, 0.8, 6.0, 0.8, drafted)},
      {"drafted plane's oblique line", pline(-2.0, -3.0, 3.5, 4.0, draftedPlane)},
  };
}

// Dense samples of a pcurve's points over its limits.
std::vector<KROMathPoint> Samples(const KROPCurve* pc, int n) {
  KROCrvLimits lim;
  pc->GetLimits(lim);
  std::vector<KROMathPoint> out;
  for (int i = 0; i <= n; ++i)
    out.push_back(pc->EvalPoint(lim.GetLowValue() + (lim.GetHighValue() - lim.GetLowValue()) * i / n));
  return out;
}

}  // namespace

// Boxes of lines and arcs of a tilted plane's parameters, and of parameter
// lines of tilted elementary surfaces: tight about the curve (every point
// inside, every side reached), whatever the part of the circle an arc
// covers.
TEST_F(GeomTest, LineAndArcPCurveBoxesAreTight) {
  std::vector<NamedPCurve> cases = LineAndArcPCurves(f);
  // A circle of the parameters of a plane's draft surface (its v scaled):
  // an ellipse in space, boxed through the carrier plane's affine map.
  const KROMathAxis ax = TiltedAxis(KROMathPoint(3.0, -2.0, 1.0));
  KROPlane* plane = f->CreatePlane(ax.GetOrigin(), ax.GetFirstDirection(), ax.GetSecondDirection());
  KROSurface* draftedPlane =
      KROCreateDraftSurface(f, plane, 0.8, -10.0, 10.0, KROMathVector(ax.GetSecondDirection()), 0.1, 1, 1);
  cases.push_back(
      {"drafted plane's arc past a turn", f->CreatePCircle(1.2, KROSurParam(0.5, 0.5), 4.0, 7.5, draftedPlane)});
  for (const NamedPCurve& k : cases) {
    SCOPED_TRACE(k.name);
    KROMathBox box;
    k.pc->GetBoundingBox(box);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const KROMathPoint& p : Samples(k.pc, 20000)) {
      const double c[3] = {p.GetX(), p.GetY(), p.GetZ()};
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
      }
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(box.GetMin(a), lo[a] + 1e-12) << a;
      EXPECT_GE(box.GetMax(a), hi[a] - 1e-12) << a;
      EXPECT_NEAR(box.GetMin(a), lo[a], 1e-6) << a;
      EXPECT_NEAR(box.GetMax(a), hi[a], 1e-6) << a;
    }
  }
}

// The boxes of line and arc pcurves asked again after their surfaces moved
// in place (offsets and drafts with their bases): the old boxes moved, a
// translation and a quarter turn about z mapping a box onto a box; and the
// line or circle each is read as, read again, runs through the moved
// pcurve's points.
TEST_F(GeomTest, LineAndArcPCurveBoxesFollowTheirSurfacesMovedInPlace) {
  const std::vector<NamedPCurve> cases = LineAndArcPCurves(f);
  std::vector<bool> read;
  const auto expectImages = [&](bool first) {
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      KROCrvLimits lim;
      cases[i].pc->GetLimits(lim);
      const double t0 = lim.GetLowValue(), t1 = lim.GetHighValue();
      Handle(Geom_Curve) image;
      kro_platform::KROParamMap1D map;
      const bool now = kro_platform::KROGetPCurveConicImage(cases[i].pc, t0, t1, image, map);
      if (first) read.push_back(now);
      EXPECT_EQ(now, read[i]);
      if (!now) continue;
      for (int j = 0; j <= 8; ++j) {
        const double t = t0 + (t1 - t0) * j / 8.0;
        const gp_Pnt q = image->Value(map.ToOCCT(t));
        EXPECT_LE(cases[i].pc->EvalPoint(t).DistanceTo(KROMathPoint(q.X(), q.Y(), q.Z())), 1e-9) << t;
      }
    }
  };
  expectImages(true);
  std::vector<KROMathBox> before;
  for (const NamedPCurve& k : cases) {
    KROMathBox box, again;
    k.pc->GetBoundingBox(box);
    k.pc->GetBoundingBox(again);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(again.GetMin(a), box.GetMin(a)) << k.name;
      EXPECT_EQ(again.GetMax(a), box.GetMax(a)) << k.name;
    }
    before.push_back(box);
  }
  const auto moveAll = [&](const KROMathTransformation& t) {
    KROTransfoManager m(t, nullptr, 2);
    for (const NamedPCurve& k : cases) m.Add(k.pc->GetSurface());
    m.Run();
    ASSERT_EQ(m.IsInPlace(), 1);
  };
  // Translated by (7, -4, 2).
  moveAll(KROMathTransformation::Translation(KROMathVector(7.0, -4.0, 2.0)));
  expectImages(false);
  const double shift[3] = {7.0, -4.0, 2.0};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    KROMathBox box;
    cases[i].pc->GetBoundingBox(box);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(box.GetMin(a), before[i].GetMin(a) + shift[a], 1e-9) << a;
      EXPECT_NEAR(box.GetMax(a), before[i].GetMax(a) + shift[a], 1e-9) << a;
    }
  }
  // Then a quarter turn about the z axis: (x, y, z) -> (-y, x, z).
  moveAll(KROMathTransformation::Rotation(KROMathPoint(0.0, 0.0, 0.0), KROMathVector(0.0, 0.0, 1.0), KROPI / 2.0));
  expectImages(false);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    KROMathBox box;
    cases[i].pc->GetBoundingBox(box);
    EXPECT_NEAR(box.GetMin(0), -(before[i].GetMax(1) + shift[1]), 1e-9);
    EXPECT_NEAR(box.GetMax(0), -(before[i].GetMin(1) + shift[1]), 1e-9);
    EXPECT_NEAR(box.GetMin(1), before[i].GetMin(0) + shift[0], 1e-9);
    EXPECT_NEAR(box.GetMax(1), before[i].GetMax(0) + shift[0], 1e-9);
    EXPECT_NEAR(box.GetMin(2), before[i].GetMin(2) + shift[2], 1e-9);
    EXPECT_NEAR(box.GetMax(2), before[i].GetMax(2) + shift[2], 1e-9);
  }
}

// The line or circle a line or arc pcurve is read as runs through the
// pcurve's own points under the map it answers, all along the pcurve; the
// ellipses that are not circles in space are not read so.
TEST_F(GeomTest, LineAndArcPCurvesAreReadAsTheirLinesAndCircles) {
  for (const NamedPCurve& k : LineAndArcPCurves(f)) {
    SCOPED_TRACE(k.name);
    KROCrvLimits lim;
    k.pc->GetLimits(lim);
    const double t0 = lim.GetLowValue(), t1 = lim.GetHighValue();
    Handle(Geom_Curve) image;
    kro_platform::KROParamMap1D map;
    const bool read = kro_platform::KROGetPCurveConicImage(k.pc, t0, t1, image, map);
    const std::string name = k.name;
    EXPECT_EQ(read, name != "whole ellipse" && name != "ellipse arc past a turn");
    if (!read) continue;
    ASSERT_FALSE(image.IsNull());
    for (int i = 0; i <= 200; ++i) {
      const double t = t0 + (t1 - t0) * i / 200.0;
      const gp_Pnt q = image->Value(map.ToOCCT(t));
      EXPECT_LE(k.pc->EvalPoint(t).DistanceTo(KROMathPoint(q.X(), q.Y(), q.Z())), 1e-9) << t;
    }
  }
}

// The point of a line or arc pcurve nearest to points off it (beside it,
// across its circle's centre, beyond its ends) is the nearest of all: no
// dense sample comes closer, and the answered distance is the distance to
// the answered parameter's point.
TEST_F(GeomTest, LineAndArcPCurvesProjectToTheirNearestPoint) {
  const std::vector<NamedPCurve> cases = LineAndArcPCurves(f);
  const KROMathVector offsets[] = {{0.3, -0.2, 0.4}, {-1.0, 0.5, 0.2}, {2.0, 2.0, -1.0}, {0.0, 0.0, 0.0}};
  for (const NamedPCurve& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<KROMathPoint> samples = Samples(k.pc, 20000);
    KROCrvLimits lim;
    k.pc->GetLimits(lim);
    std::vector<KROMathPoint> targets;
    for (double r : {0.0, 0.3, 0.5, 1.0})
      for (const KROMathVector& o : offsets) targets.push_back(k.pc->EvalPoint(lim.GetParamAtRatio(r).GetParam()) + o);
    KROMathBox box;
    k.pc->GetBoundingBox(box);
    targets.push_back(KROMathPoint(0.5 * (box.GetMin(0) + box.GetMax(0)), 0.5 * (box.GetMin(1) + box.GetMax(1)),
                                   0.5 * (box.GetMin(2) + box.GetMax(2))));
    for (const KROMathPoint& p : targets) {
      double nearest = 1e300;
      for (const KROMathPoint& q : samples) nearest = std::min(nearest, q.DistanceTo(p));
      KROCrvParam back;
      double d = -1.0;
      ASSERT_TRUE(k.pc->GetParamOfPoint(p, back, nullptr, &d));
      EXPECT_LE(d, nearest + 1e-12);
      EXPECT_NEAR(d, nearest, 1e-5);
      EXPECT_NEAR(k.pc->EvalPoint(back.GetParam()).DistanceTo(p), d, 1e-12);
      EXPECT_TRUE(back.GetParam() >= lim.GetLowValue() - 1e-12 && back.GetParam() <= lim.GetHighValue() + 1e-12);
    }
  }
}

// Points projected on a limited patch of a sphere and of a cylinder, the
// angle's range off [0, 2 pi) or a whole turn from the seam: the answer lies
// in the patch, at the distance it tells, and no point of a dense grid of
// the patch is nearer (a foot outside the patch falls back on the patch's
// border). Points on the surface, within half the radius of it and farther
// out are all tried, and some lie on the seam.
TEST_F(GeomTest, PointsProjectOnLimitedSpheresAndCylindersToTheirNearestPoint) {
  const double r = 2.0, P = 2 * KROPI * r;
  KROSurface* sphere = f->CreateSphere(KROMathPoint(1, 2, 3), r);
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(KROMathPoint(1, 2, 3)), r, -3.0, 3.0, 0.0, 2 * KROPI);
  // A plane turned off the axes, and offsets of it and of the cylinder
  // (the same kinds of surface, read through their bases' parameters).
  KROSurface* plane = f->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 1) * (1.0 / std::sqrt(3.0)),
                                     KROMathVector(1, -1, 0) * (1.0 / std::sqrt(2.0)));
  KROSurface* raised = f->CreateOffsetSurface(plane, 0.7);
  KROSurface* wider = f->CreateOffsetSurface(cylinder, 0.5);
  struct Case {
    const char* name;
    KROSurface* s;
    KROSurLimits patch;
  };
  const Case cases[] = {
      {"sphere, a quarter turn", sphere, KROSurLimits(0.25 * P, 0.5 * P, -0.25 * KROPI * r, 0.3 * KROPI * r)},
      {"sphere, across the seam", sphere, KROSurLimits(0.75 * P, 1.2 * P, -0.5 * KROPI * r, 0.5 * KROPI * r)},
      {"sphere, below zero", sphere, KROSurLimits(-0.4 * P, 0.1 * P, 0.0, 0.4 * KROPI * r)},
      {"cylinder, across the seam", cylinder, KROSurLimits(0.6 * P, 1.3 * P, -1.0, 2.0)},
      {"cylinder, below zero", cylinder, KROSurLimits(-0.3 * P, 0.2 * P, -2.0, 1.0)},
      {"cylinder, a whole turn", cylinder, KROSurLimits(0.0, P, -2.0, 1.0)},
      {"cylinder, a half turn", cylinder, KROSurLimits(0.5 * P, P, -1.5, 0.5)},
      {"turned plane", plane, KROSurLimits(-1.0, 1.5, -0.5, 2.0)},
      {"offset of the turned plane", raised, KROSurLimits(-1.5, 0.5, -2.0, 1.0)},
      {"offset of the cylinder, a half turn", wider, KROSurLimits(0.0, 0.5 * P, -1.0, 2.0)},
      {"offset of the cylinder, across the seam", wider, KROSurLimits(0.7 * P, 1.1 * P, -2.0, 0.5)},
  };
  const int n = 120;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    double u0, u1, v0, v1;
    k.patch.GetExtremities(u0, u1, v0, v1);
    std::vector<KROMathPoint> grid;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) grid.push_back(k.s->EvalPoint(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n));
    for (double a : {0.0, 0.7, 1.9, 3.4, 4.6, 5.8})
      for (double h : {-2.5, -0.4, 0.8, 2.2})
        for (double d : {0.3, 1.0, 1.6, 2.0, 2.7, 3.5}) {
          const KROMathPoint p(1 + d * std::cos(a), 2 + d * std::sin(a), 3 + h);
          KROSurParam back;
          double dist = -1;
          ASSERT_TRUE(k.s->GetParamOfPoint(p, back, &k.patch, &dist));
          double u, v;
          back.GetParams(u, v);
          EXPECT_TRUE(u >= u0 - 1e-12 && u <= u1 + 1e-12 && v >= v0 - 1e-12 && v <= v1 + 1e-12) << u << " " << v;
          EXPECT_NEAR(k.s->EvalPoint(u, v).DistanceTo(p), dist, 1e-12);
          double nearest = 1e300;
          for (const KROMathPoint& q : grid) nearest = std::min(nearest, q.DistanceTo(p));
          EXPECT_LE(dist, nearest + 1e-12);
        }
  }
}

// Points a cylinder answers through its general search (on the seam of a
// whole turn, far from the surface, beyond its height) asked again get the
// same answer to the bit; once the cylinder is turned in place the answers
// are the turned cylinder's (its point at the answer is at the told
// distance), not the ones remembered before.
TEST_F(GeomTest, RepeatedPointSearchesFollowTheSurfaceWhenItMoves) {
  KROCylinder* cyl = f->CreateCylinder(TiltedAxis(KROMathPoint(1.0, 2.0, 3.0)), 2.0, -3.0, 5.0, 0.0, KRO2PI);
  const KROMathPoint seam = cyl->EvalPoint(0.0, 1.0);
  const KROMathPoint points[] = {seam, cyl->EvalPoint(KRO2PI * 2.0, 4.0), seam + (seam - cyl->EvalPoint(KROPI * 2.0, 1.0)),
                                 cyl->EvalPoint(1.0, 5.0) + KROMathVector(0.3, -9.0, 7.0)};
  std::vector<KROSurParam> first;
  for (const KROMathPoint& p : points) {
    KROSurParam a, b;
    double da = -1.0, db = -1.0;
    ASSERT_TRUE(cyl->GetParamOfPoint(p, a, nullptr, &da));
    ASSERT_TRUE(cyl->GetParamOfPoint(p, b, nullptr, &db));
    EXPECT_EQ(a.GetU(), b.GetU());
    EXPECT_EQ(a.GetV(), b.GetV());
    EXPECT_EQ(da, db);
    EXPECT_NEAR(cyl->EvalPoint(a.GetU(), a.GetV()).DistanceTo(p), da, 1e-9);
    first.push_back(a);
  }
  KROTransfoManager m(KROMathTransformation::Rotation(KROMathPoint(0.5, -1.0, 2.0), KROMathVector(1.0, 2.0, -2.0), 0.9),
                      nullptr, 2);
  m.Add(cyl);
  m.Run();
  ASSERT_EQ(m.GetImage(cyl), cyl);
  for (size_t i = 0; i < first.size(); ++i) {
    KROSurParam a;
    double d = -1.0;
    ASSERT_TRUE(cyl->GetParamOfPoint(points[i], a, nullptr, &d));
    EXPECT_NEAR(cyl->EvalPoint(a.GetU(), a.GetV()).DistanceTo(points[i]), d, 1e-9) << i;
    EXPECT_FALSE(a.GetU() == first[i].GetU() && a.GetV() == first[i].GetV()) << i;
  }
}

// A spindle torus (tube radius 2 about a centre circle of radius 1) on a
// tilted axis: pieces on its outer sheet (an apple, minor angles about 0)
// and on its inner sheet (a lemon, minor angles about pi, where the tube
// lies beyond the axis, in the meridian half plane opposite the point's
// own). Every point of a piece projects back to its own parameters within
// the piece's limits.
TEST_F(GeomTest, SpindleTorusPointsProjectBackOnBothSheets) {
  const KROMathAxis axis = TiltedAxis(KROMathPoint(1.0, -0.5, 2.0));
  const struct {
    const char* name;
    double u0, u1, v0, v1;  // angles
  } pieces[] = {{"apple", 0.3, 2.5, -2.0, 2.0},
                {"lemon", 0.3, 2.5, 2.2, 4.0},
                {"lemon below -pi", 4.0, 6.0, -4.0, -2.3},
                {"lemon to its poles, half a turn", 0.0, KROPI, -4.0 * KROPI / 3.0, -2.0 * KROPI / 3.0}};
  for (const auto& p : pieces) {
    KROTorus* torus = f->CreateTorus(axis, 1.0, p.u0, p.u1, 2.0, p.v0, p.v1);
    KROSurLimits lim;
    torus->GetLimits(lim);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        const double u = lim.GetUMin() + (lim.GetUMax() - lim.GetUMin()) * i / 4.0;
        const double v = lim.GetVMin() + (lim.GetVMax() - lim.GetVMin()) * j / 4.0;
        const KROMathPoint at = torus->EvalPoint(u, v);
        // The points on the axis (the poles of the pieces that reach it)
        // have every u.
        const bool pole = std::fabs(1.0 + 2.0 * std::cos(v / 2.0)) < 1e-9;
        KROSurParam back;
        double dist = -1.0;
        ASSERT_TRUE(torus->GetParamOfPoint(at, back, nullptr, &dist)) << p.name;
        EXPECT_LT(dist, 1e-9) << p.name << " " << i << " " << j;
        if (!pole) {
          EXPECT_NEAR(back.GetU(), u, 1e-9) << p.name << " " << i << " " << j;
          EXPECT_NEAR(back.GetV(), v, 1e-9) << p.name << " " << i << " " << j;
        }
      }
  }
}
