/*
 * Checks integration in one and two variables, default derivatives and polynomials against closed
 * forms. Small adapters turn lambdas into the library's function classes, and the tests call the
 * integration methods inherited by them, which depend on the adapters' Eval for values. Two more
 * helpers model a boundary curve and the integrand of Green's formula, so that areas and moments
 * can be compared with known results. Expected failures go through RaisedError, whose answer is
 * compared with a string of error class and error name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KROMathConstants.h"
#include "KROMathFunctionX.h"
#include "KROMathFunctionXY.h"
#include "KROMathPolynomX.h"
#include "KROTestRaised.h"

namespace {

using kro_test_support::RaisedError;

// Adapter that overrides only Eval and IsA, so derivatives, integration and Duplicate are the
// inherited ones. The call counter is mutable because Eval is const, and it lets a test bound the
// cost of an integration.
class LambdaX : public KROMathFunctionX {
 public:
  explicit LambdaX(std::function<double(double)> f) : _f(std::move(f)) {}
  double Eval(double x) const override {
    ++_calls;
    return _f(x);
  }
  const char* IsA() const override { return "LambdaX"; }
  mutable long _calls = 0;

 private:
  std::function<double(double)> _f;
};

// Two-variable counterpart of LambdaX. It leaves IsA alone, so the inherited class name shows
// through and can be tested.
class LambdaXY : public KROMathFunctionXY {
 public:
  explicit LambdaXY(std::function<double(double, double)> f) : _f(std::move(f)) {}
  double Eval(double u, double v) const override {
    ++_calls;
    return _f(u, v);
  }
  mutable long _calls = 0;

 private:
  std::function<double(double, double)> _f;
};

// The integrand of Green's formula as the mass-properties code builds it:
// called with (t, s), it evaluates f(s, v(t)) v'(t), caching v(t), v'(t).
class GreenIntegrand : public KROMathFunctionXY {
 public:
  GreenIntegrand(std::function<double(double, double)> f, const KROMathFunctionX& v) : _f(std::move(f)), _v(v) {}
  double Eval(double t, double s) const override {
    // The inner integral varies s at a fixed t, so v and its derivative are computed once per t.
    // _lastT starts as NaN, which compares unequal to everything, so the first call fills the
    // cache.
    if (t != _lastT) {
      double d[2];
      _v.EvalDerivatives(t, 1, d);
      _lastT = t;
      _vt = d[0];
      _dvt = d[1];
    }
    // Where the boundary runs at constant v the product is zero anyway, so f is not called.
    if (_dvt == 0.0) return 0.0;
    return _f(s, _vt) * _dvt;
  }
  const char* IsA() const override { return "GreenIntegrand"; }

 private:
  std::function<double(double, double)> _f;
  // Held by reference: the function passed to the constructor must outlive this object.
  const KROMathFunctionX& _v;
  mutable double _lastT = std::nan(""), _vt = 0.0, _dvt = 0.0;
};

// cos and sin with exact derivatives (a pcurve's u(t) and v(t)).
class Trig : public KROMathFunctionX {
 public:
  Trig(double amplitude, bool sine) : _a(amplitude), _sine(sine) {}
  double Eval(double t) const override { return _a * (_sine ? std::sin(t) : std::cos(t)); }
  // Fills values up to the second order only; entries above v[2] are not written. The second
  // derivative of both a sin t and a cos t is minus the function.
  void EvalDerivatives(double t, int n, double* v) const override {
    v[0] = Eval(t);
    if (n >= 1) v[1] = _a * (_sine ? std::cos(t) : -std::sin(t));
    if (n >= 2) v[2] = -v[0];
  }

 private:
  double _a;
  bool _sine;
};

}  // namespace

TEST(MathIntegration, OneVariableClosedForms) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double a, b, precision, expected;
  } cases[] = {
      {"sin over [0, pi]", [](double x) { return std::sin(x); }, 0.0, KROPI, 1e-10, 2.0},
      {"reversed bounds", [](double x) { return std::sin(x); }, KROPI, 0.0, 1e-10, -2.0},
      {"exp over [0, 1]", [](double x) { return std::exp(x); }, 0.0, 1.0, 1e-12, std::exp(1.0) - 1.0},
      {"sqrt, singular slope", [](double x) { return std::sqrt(x); }, 0.0, 1.0, 1e-10, 2.0 / 3.0},
      {"peak 1/(1+100x^2)", [](double x) { return 1.0 / (1.0 + 100.0 * x * x); }, -1.0, 1.0, 1e-10,
       0.2 * std::atan(10.0)},
      {"oscillating, zero sum", [](double x) { return std::sin(x); }, -3.0, 3.0, 1e-10, 0.0},
      {"empty interval", [](double x) { return x; }, 2.0, 2.0, 1e-10, 0.0},
  };
  for (const Case& c : cases) {
    LambdaX f(c.f);
    double r = f.Integrate(c.a, c.b, c.precision);
    // Relative tolerance with an absolute floor, needed because two cases expect 0. For the first
    // case it is 2 x 1e-10 = 2e-10, for the zero cases 1e-12.
    double tol = std::max(std::fabs(c.expected) * c.precision, 1e-12);
    EXPECT_NEAR(r, c.expected, tol) << c.name;
  }
  LambdaX sinf([](double x) { return std::sin(x); });
  EXPECT_NEAR(sinf.Integrate(KROMathInterval(0.0, KROPIBY2), 1e-10), 1.0, 1e-10);
  // A modest precision needs few evaluations.
  LambdaX cheap([](double x) { return std::exp(-x) * std::cos(3 * x); });
  cheap.Integrate(0.0, 2.0, 1e-6);
  EXPECT_LT(cheap._calls, 200);
}

TEST(MathIntegration, BadInputAndFailures) {
  LambdaX f([](double x) { return x; });
  EXPECT_EQ(RaisedError([&] { f.Integrate(0.0, 1.0, 0.0); }), "KROMathInError:MathInBadArgument");
  // The pole sits at the midpoint of the interval, which is a node of a 15-point Kronrod rule, so
  // 1/x is evaluated at 0 and is infinite.
  LambdaX pole([](double x) { return 1.0 / x; });
  EXPECT_EQ(RaisedError([&] { pole.Integrate(-1.0, 1.0, 1e-8); }), "KROMathIntError:MathIntNotFinite");
  // A non-integrable spike that never settles.
  LambdaX wild([](double x) { return std::sin(1.0 / (x * x + 1e-300)) / (std::fabs(x) + 1e-300); });
  // The lower bound keeps x away from 0, so the values stay finite and the failure is one of
  // convergence.
  EXPECT_EQ(RaisedError([&] { wild.Integrate(1e-12, 1.0, 1e-12); }), "KROMathIntError:MathIntNoConvergence");
  // LambdaX does not override Duplicate; the inherited one answers null.
  EXPECT_EQ(f.Duplicate(), nullptr);
}

TEST(MathIntegration, DefaultDerivativesAreFiniteDifferences) {
  LambdaX f([](double x) { return std::sin(2 * x); });
  double d[3];
  f.EvalDerivatives(0.4, 2, d);
  EXPECT_NEAR(d[0], std::sin(0.8), 1e-15);
  EXPECT_NEAR(d[1], 2 * std::cos(0.8), 1e-8);
  // Second differences divide rounding error by the square of the step, hence the looser tolerance
  // than for the first derivative.
  EXPECT_NEAR(d[2], -4 * std::sin(0.8), 1e-5);
  LambdaXY g([](double u, double v) { return std::sin(u) * std::cos(2 * v); });
  double e[6];
  // The checks fix the order of the results: e[1] by u, e[2] by v, then e[3] by uu, e[4] by uv and
  // e[5] by vv.
  g.EvalDerivatives(0.3, 0.2, 2, e);
  EXPECT_NEAR(e[1], std::cos(0.3) * std::cos(0.4), 1e-8);
  EXPECT_NEAR(e[2], -2 * std::sin(0.3) * std::sin(0.4), 1e-8);
  EXPECT_NEAR(e[3], -std::sin(0.3) * std::cos(0.4), 1e-5);
  EXPECT_NEAR(e[4], -2 * std::cos(0.3) * std::sin(0.4), 1e-5);
  EXPECT_NEAR(e[5], -4 * std::sin(0.3) * std::cos(0.4), 1e-5);
  EXPECT_STREQ(g.IsA(), "KROMathFunctionXY");
}

TEST(MathIntegration, RectangleForm) {
  struct Case {
    const char* name;
    std::function<double(double, double)> f;
    double u0, u1, v0, v1, expected;
  } cases[] = {
      {"x y over the unit square", [](double u, double v) { return u * v; }, 0, 1, 0, 1, 0.25},
      {"exp(u) cos(v)", [](double u, double v) { return std::exp(u) * std::cos(v); }, 0, 1, 0, KROPIBY2,
       std::exp(1.0) - 1.0},
      {"reversed v range", [](double u, double v) { return u * v; }, 0, 1, 1, 0, -0.25},
      {"u^2 + v^2 on [-1, 2] x [0, 3]", [](double u, double v) { return u * u + v * v; }, -1, 2, 0, 3,
       3.0 * 3.0 + 3.0 * 9.0},
  };
  for (const Case& c : cases) {
    LambdaXY f(c.f);
    double r = f.IntegrateRelative(c.u0, c.u1, c.v0, c.v1, 1e-10);
    // A purely relative tolerance works here because no case expects 0. The last one expects 9 +
    // 27 = 36.
    EXPECT_NEAR(r, c.expected, 1e-10 * std::fabs(c.expected)) << c.name;
  }
  LambdaXY xy([](double u, double v) { return u * v; });
  EXPECT_NEAR(xy.IntegrateRelative(KROMathInterval(0, 1), KROMathInterval(0, 1), 1e-10), 0.25, 2.5e-11);
  EXPECT_EQ(RaisedError([&] { xy.IntegrateRelative(0, 1, 0, 1, -1.0); }), "KROMathInError:MathInBadArgument");
}

TEST(MathIntegration, GreenFormAgainstAreasAndMoments) {
  // Boundary of the ellipse (a cos t, b sin t), t in [0, 2 pi]; u0 = 0.
  // Green: the integral over the domain of f equals the boundary integral of
  // F(u, v) dv with F the integral of f(s, v) ds from u0 to u.
  struct Case {
    const char* name;
    double a, b, u0;
    std::function<double(double, double)> f;
    double expected;
  } cases[] = {
      {"unit disc area", 1.0, 1.0, 0.0, [](double, double) { return 1.0; }, KROPI},
      {"ellipse area", 2.0, 1.0, 0.0, [](double, double) { return 1.0; }, 2.0 * KROPI},
      {"ellipse area, u0 off centre", 2.0, 1.0, 0.7, [](double, double) { return 1.0; }, 2.0 * KROPI},
      {"disc second moment x^2", 1.0, 1.0, 0.0, [](double s, double) { return s * s; }, KROPI / 4.0},
      {"ellipse moment x^2 y^2", 2.0, 1.0, -0.3, [](double s, double v) { return s * s * v * v; },
       KROPI * 8.0 * 1.0 / 24.0},
  };
  // For the unit disc with f = 1 and u0 = 0 the inner integral is cos t and v'(t) is cos t, so the
  // outer one is that of cos^2 over a full turn, which is pi. Changing u0 adds a multiple of the
  // integral of dv, which is 0 on a closed boundary.
  for (const Case& c : cases) {
    Trig u(c.a, false), v(c.b, true);
    GreenIntegrand g(c.f, v);
    double r = g.IntegrateRelative(0.0, KRO2PI, c.u0, u, 1e-10);
    EXPECT_NEAR(r, c.expected, 1e-9 * std::fabs(c.expected)) << c.name;
  }
  // The interval form and the orientation: the reversed boundary gives the opposite.
  Trig u(1.0, false), v(1.0, true);
  GreenIntegrand g([](double, double) { return 1.0; }, v);
  // Running t from 2 pi down to 0 reverses the boundary, so the area comes out as -pi.
  EXPECT_NEAR(g.IntegrateRelative(KROMathInterval(KRO2PI, 0.0), 0.0, u, 1e-10), -KROPI, 1e-9);
}

TEST(MathPolynomX, ValuesDerivativesAndIntegrals) {
  const double c[] = {1.0, -2.0, 0.0, 3.0};  // 1 - 2x + 3x^3
  KROMathPolynomX p(3, c);
  EXPECT_EQ(p.GetDegree(), 3);
  EXPECT_DOUBLE_EQ(p.Eval(2.0), 1 - 4 + 24);
  double d[4];
  p.EvalDerivatives(2.0, 3, d);
  EXPECT_DOUBLE_EQ(d[1], -2 + 9 * 4);
  EXPECT_DOUBLE_EQ(d[2], 18 * 2);
  EXPECT_DOUBLE_EQ(d[3], 18);
  EXPECT_DOUBLE_EQ(p.Derivative().Eval(2.0), d[1]);
  EXPECT_NEAR(p.IntegrateExactly(0.0, 2.0), 2 - 4 + 12, 1e-13);
  // The numerical integral of the same polynomial must agree with the exact one, 2 - 4 + 12 = 10.
  EXPECT_NEAR(p.Integrate(0.0, 2.0, 1e-12), 10.0, 1e-11);
  KROMathFunctionX* copy = p.Duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->IsA(), "KROMathPolynomX");
  EXPECT_DOUBLE_EQ(copy->Eval(-1.0), p.Eval(-1.0));
  // The copy was allocated with new by Duplicate and belongs to the caller.
  delete copy;
  // The coefficients multiply powers of (x - 5), so the value at 7 is 2^2 = 4.
  KROMathPolynomX shifted(std::vector<double>{0.0, 0.0, 1.0}, 5.0);  // (x - 5)^2
  EXPECT_DOUBLE_EQ(shifted.Eval(7.0), 4.0);
}

TEST(MathPolynomX, HermiteQuinticMeetsItsEndConditions) {
  struct Case {
    double x0, f0, d0, s0, x1, f1, d1, s1;
  } cases[] = {
      {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 1.0, 0.0},      // reproduces x
      {2.0, 1.0, -1.0, 3.0, 2.5, 0.2, 0.7, -4.0},
      {1e4, 3.0, 0.1, 0.0, 1e4 + 0.01, 3.001, 0.1, 0.2},  // short interval far from 0
      {1.0, 0.0, 0.0, 0.0, -1.0, 5.0, 0.0, 0.0},     // decreasing abscissa
  };
  for (const Case& c : cases) {
    KROMathHermiteQuintic q(c.x0, c.f0, c.d0, c.s0, c.x1, c.f1, c.d1, c.s1);
    EXPECT_EQ(q.GetDegree(), 5);
    double a[3], b[3];
    q.EvalDerivatives(c.x0, 2, a);
    q.EvalDerivatives(c.x1, 2, b);
    double h = std::fabs(c.x1 - c.x0);
    EXPECT_NEAR(a[0], c.f0, 1e-12);
    EXPECT_NEAR(a[1], c.d0, 1e-12);
    EXPECT_NEAR(a[2], c.s0, 1e-12);
    EXPECT_NEAR(b[0], c.f1, 1e-12);
    // Rounding in the derivatives grows as the interval shrinks, by 1/h for the first and 1/h^2
    // for the second. With h = 0.01 the tolerances become about 1e-8 and 1e-5; for h above 1 they
    // stay at their base values.
    EXPECT_NEAR(b[1], c.d1, 1e-10 / std::min(1.0, h));
    EXPECT_NEAR(b[2], c.s1, 1e-9 / std::min(1.0, h * h));
  }
  KROMathHermiteQuintic line(0, 0, 1, 0, 1, 1, 1, 0);
  EXPECT_NEAR(line.Eval(0.37), 0.37, 1e-14);
  EXPECT_STREQ(line.IsA(), "KROMathHermiteQuintic");
  // Both abscissas are 1, so h is 0 and the constructor raises.
  EXPECT_EQ(RaisedError([] { KROMathHermiteQuintic bad(1, 0, 0, 0, 1, 1, 0, 0); }), "KROMathInError:MathInBadArgument");
}
