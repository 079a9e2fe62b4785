// Circular isos of every surface kind against the surfaces' own points;
// factory iso lines; interpolation of points with tangents.
#include <cmath>
#include <memory>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROOffsetSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROFilletSurface.h"
#include "KROKnotVector.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROIsoCurve.h"
#include "KROKernelErrors.h"
#include "KROInterpolation.h"
#include "KROLine.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPointsND.h"
#include "KRONurbsCurve.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

namespace {

const double kTight = 1e-9;

// Every point of the iso line through p lies on the circle, the circle
// starts at p and turns in the sense of the iso's parameter.
void ExpectIsoOnCircle(const KROSurface* s, int kind, const KROSurParam& p, const char* name) {
  std::unique_ptr<KROMathCircle> c(s->CreateIsoCircle(kind, p));
  ASSERT_TRUE(c) << name << " kind " << kind;
  KROMathPoint at;
  KROMathVector su, sv;
  s->Evaluate(p.GetU(), p.GetV(), &at, &su, &sv);
  EXPECT_LE(c->EvalPoint(0.0).DistanceTo(at), kTight) << name;
  const KROMathVector t = kind == 1 ? sv : su;
  EXPECT_GT(c->EvalTangent(0.0) * t, 0.0) << name;
  for (double d : {-0.7, 0.3, 1.1}) {
    const KROMathPoint q = kind == 1 ? s->EvalPoint(p.GetU(), p.GetV() + d) : s->EvalPoint(p.GetU() + d, p.GetV());
    const KROMathVector r = q - c->GetCenter();
    EXPECT_NEAR(r.Norm(), c->GetRadius(), kTight) << name << " " << d;
    EXPECT_NEAR(r * c->GetNormal(), 0.0, kTight) << name << " " << d;
  }
}

TEST_F(GeomTest, CircularIsosOfEverySurfaceKind) {
  const KROMathAxis axis = TiltedAxis(KROMathPoint(3.0, -2.0, 5.0));
  KROCylinder* cyl = f->CreateCylinder(axis, 4.0, -5.0, 5.0, 0.0, KRO2PI);
  KROCone* cone = f->CreateCone(axis, 3.0, KROPIBY2 - 0.4, 0.0, KRO2PI, -2.0, 6.0);
  KROSphere* sphere = f->CreateSphere(axis, 6.0);
  KROTorus* torus = f->CreateTorus(axis, 10.0, 0.0, KRO2PI, 2.0, 0.0, KRO2PI);
  KROPlane* plane = f->CreatePlane(KROMathPoint(1.0, 2.0, 3.0), KROMathVector(1.0, 1.0, 0.0));
  // A slanted line and a meridian circle turned about the axis.
  KROLine* line = f->CreateLine(KROMathPoint(3.0, 0.0, 0.0), KROMathPoint(5.0, 0.0, 4.0));
  KROCircle* meridian = f->CreateCircle(KROMathAxis(KROMathPoint(8.0, 0.0, 1.0), KROMathDirection(1.0, 0.0, 0.0),
                                                    KROMathDirection(0.0, 0.0, 1.0), KROMathDirection(0.0, -1.0, 0.0)),
                                        2.0, 0.0, KRO2PI);
  KRORevolutionSurface* cup =
      f->CreateRevolutionSurface(line, KROMathPoint(0.0, 0.0, 0.0), KROMathVector(0.0, 0.0, 1.0), 0.0, KRO2PI);
  KRORevolutionSurface* ring =
      f->CreateRevolutionSurface(meridian, KROMathPoint(0.0, 0.0, 0.0), KROMathVector(0.0, 0.0, 1.0), 0.0, KRO2PI);
  KROOffsetSurface* fatTorus = f->CreateOffsetSurface(torus, 0.5);
  KROOffsetSurface* thinCone = f->CreateOffsetSurface(cone, -0.3);
  KROCircle* round = f->CreateCircle(axis, 2.5, 0.0, KRO2PI);
  KROTabulatedCylinder* tube = f->CreateTabulatedCylinder(round, KROMathVector(1.0, 0.0, 1.0), -2.0, 4.0);
  struct Row {
    const KROSurface* s;
    int code;
    KROSurParam p;
    const char* name;
  };
  const Row rows[] = {{cyl, 2, KROSurParam(5.0, 1.5), "cylinder"}, {cone, 2, KROSurParam(2.0, 3.0), "cone"},
                      {sphere, 3, KROSurParam(4.0, 2.0), "sphere"},  {torus, 3, KROSurParam(7.0, 1.0), "torus"},
                      {plane, 0, KROSurParam(1.0, 1.0), "plane"},    {cup, 1, KROSurParam(1.5, 2.0), "cup"},
                      {ring, 3, KROSurParam(1.0, 0.8), "ring"},      {fatTorus, 3, KROSurParam(7.0, 1.0), "offset torus"},
                      {thinCone, 2, KROSurParam(2.0, 3.0), "offset cone"}, {tube, 2, KROSurParam(1.0, 1.5), "extruded circle"}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.s->GetCircularIsos(), r.code) << r.name;
    for (int kind : {1, 2}) {
      if (r.code & kind) {
        ExpectIsoOnCircle(r.s, kind, r.p, r.name);
      } else {
        EXPECT_EQ(r.s->CreateIsoCircle(kind, r.p), nullptr) << r.name << " kind " << kind;
      }
    }
  }
  // Radii in closed form: the sphere's latitude circle at v = r phi, its
  // meridian; the torus's parallel and meridian.
  std::unique_ptr<KROMathCircle> c(sphere->CreateIsoCircle(2, KROSurParam(1.0, 6.0 * 0.5)));
  EXPECT_NEAR(c->GetRadius(), 6.0 * std::cos(0.5), kTight);
  c.reset(sphere->CreateIsoCircle(1, KROSurParam(1.0, 6.0 * 0.5)));
  EXPECT_NEAR(c->GetRadius(), 6.0, kTight);
  EXPECT_LE(c->GetCenter().DistanceTo(axis.GetOrigin()), kTight);
  c.reset(torus->CreateIsoCircle(2, KROSurParam(0.0, 0.0)));
  EXPECT_NEAR(c->GetRadius(), 12.0, kTight);
  c.reset(torus->CreateIsoCircle(1, KROSurParam(0.0, 0.0)));
  EXPECT_NEAR(c->GetRadius(), 2.0, kTight);
  // Poles: the sphere's latitude circle and the cone's at its apex shrink
  // to points; the meridians stay.
  EXPECT_EQ(sphere->CreateIsoCircle(2, KROSurParam(1.0, 6.0 * KROPIBY2)), nullptr);
  c.reset(sphere->CreateIsoCircle(1, KROSurParam(1.0, 6.0 * KROPIBY2)));
  EXPECT_TRUE(c);
  const double apex = -3.0 / std::sin(0.4);  // slant length from the origin to the apex
  KROCone* full = f->CreateCone(axis, 3.0, KROPIBY2 - 0.4, 0.0, KRO2PI, apex, 6.0);
  EXPECT_EQ(full->CreateIsoCircle(2, KROSurParam(1.0, apex)), nullptr);
  EXPECT_EQ(sphere->CreateIsoCircle(3, KROSurParam(1.0, 1.0)), nullptr);
}

TEST_F(GeomTest, IsoCurveIsTheSurfaceLine) {
  KROTorus* torus = f->CreateTorus(TiltedAxis(KROMathPoint(1.0, 1.0, 1.0)), 10.0, 0.0, KRO2PI, 2.0, 0.0,
                                   KRO2PI);
  for (int kind : {1, 2}) {
    KROIsoCurve* iso = KROCreateIsoCurve(f, torus, kind, KROSurParam(3.0, 1.5));
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->GetTypeCode(), KROTypeIsoCurve);
    EXPECT_EQ(iso->GetIsoKind(), kind);
    EXPECT_EQ(iso->GetSurface(), torus);
    EXPECT_EQ(iso->IsPeriodic(), 1);
    const KROCrvParam t = iso->GetEquivalentParam(KROSurParam(3.0, 1.5));
    EXPECT_DOUBLE_EQ(t.GetParam(), kind == 1 ? 1.5 : 3.0);
    KROMathPoint p;
    KROMathVector d1, d2;
    iso->Evaluate(t.GetParam(), &p, &d1, &d2);
    KROMathVector su, sv;
    torus->Evaluate(3.0, 1.5, nullptr, &su, &sv);
    EXPECT_LE(p.DistanceTo(torus->EvalPoint(3.0, 1.5)), kTight);
    EXPECT_TRUE(Near(d1, kind == 1 ? sv : su));
    // Curvature of the line: 1/2 across, 1/(10 + 2 cos(0.75)) / ... along:
    // |d1 x d2| / |d1|^3 against the circle's radius.
    std::unique_ptr<KROMathCircle> c(torus->CreateIsoCircle(kind, KROSurParam(3.0, 1.5)));
    EXPECT_NEAR((d1 ^ d2).Norm() / std::pow(d1.Norm(), 3), 1.0 / c->GetRadius(), 1e-9);
    KROCrvParam back;
    double dist = 1.0;
    EXPECT_EQ(iso->GetParamOfPoint(p, back, nullptr, &dist), 1);
    EXPECT_LE(dist, kTight);
  }
  KROSurParam p(0.0, 0.0);
  EXPECT_THROW(KROCreateIsoCurve(f, torus, 3, p), KROErrorThrow);
  EXPECT_THROW(KROCreateIsoCurve(f, nullptr, 1, p), KROErrorThrow);
}

// Points of the circle of radius 5 about z with their unit tangents, at
// arc-length parameters: the periodic cubic stays within the chordal error
// of the circle and leaves each point along its tangent at unit speed.
TEST_F(GeomTest, InterpolationThroughPointsWithTangents) {
  const int n = 12;
  KROMathSetOfPointsND set(3);
  std::vector<double> params;
  for (int i = 0; i <= n; ++i) {
    const double a = KRO2PI * i / n;
    const double p[3] = {5.0 * std::cos(a), 5.0 * std::sin(a), 1.0};
    const double t[3] = {-std::sin(a), std::cos(a), 0.0};
    set.AddPoint(p, t);
    params.push_back(5.0 * a);
  }
  set.SetPeriodic(1);
  KRONurbsCurve* c = KROCreateInterpolatedCurve(f, set, params.data(), 0, 1, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->IsPeriodic(), 1);
  EXPECT_NEAR(c->GetPeriod(), 10.0 * KROPI, 1e-9);
  for (int i = 0; i < n; ++i) {
    const double a = KRO2PI * i / n;
    KROMathPoint p;
    KROMathVector d1;
    c->Evaluate(5.0 * a, &p, &d1);
    EXPECT_LE(p.DistanceTo(KROMathPoint(5.0 * std::cos(a), 5.0 * std::sin(a), 1.0)), 1e-9);
    // The speed of the chord over the arc: 2 sin(h/2)/h for h the step angle.
    const double h = KRO2PI / n;
    EXPECT_TRUE(Near(d1, KROMathVector(-std::sin(a), std::cos(a), 0.0) * (2.0 * std::sin(h / 2) / h), 1e-9));
    KROMathPoint mid;
    c->Evaluate(5.0 * (a + h / 2), &mid);
    EXPECT_NEAR(std::hypot(mid.GetX(), mid.GetY()), 5.0, 0.01);
  }
  // Two points, two end tangents: the cubic Hermite segment, here a line
  // walked at constant speed.
  KROMathSetOfPointsNDTwoTangents two(3);
  const double a[3] = {1.0, 2.0, 3.0}, b[3] = {4.0, 6.0, 3.0}, t[3] = {3.0, 4.0, 0.0};
  two.AddPoint(a);
  two.AddPoint(b);
  two.SetStartTangent(t);
  two.SetEndTangent(t);
  KRONurbsCurve* seg = KROCreateInterpolatedCurve(f, two, nullptr, 0, 1, 2);
  KROCrvLimits lim;
  seg->GetLimits(lim);
  EXPECT_NEAR(lim.GetHighValue() - lim.GetLowValue(), 5.0, 1e-12);
  KROMathPoint q;
  KROMathVector d;
  seg->Evaluate(lim.GetLowValue() + 2.0, &q, &d);
  EXPECT_LE(q.DistanceTo(KROMathPoint(1.0 + 1.2, 2.0 + 1.6, 3.0)), 1e-12);
  EXPECT_TRUE(Near(d, KROMathVector(0.6, 0.8, 0.0), 1e-12));
  // Bad sets: one point, coincident points, decreasing parameters.
  KROMathSetOfPointsND one(3);
  one.AddPoint(a);
  EXPECT_THROW(KROCreateInterpolatedCurve(f, one, nullptr, 0, 1, 2), KROErrorThrow);
  KROMathSetOfPointsND same(3);
  same.AddPoint(a);
  same.AddPoint(a);
  EXPECT_THROW(KROCreateInterpolatedCurve(f, same, nullptr, 0, 1, 2), KROErrorThrow);
  KROMathSetOfPointsND back(3);
  back.AddPoint(a);
  back.AddPoint(b);
  const double down[2] = {1.0, 0.0};
  EXPECT_THROW(KROCreateInterpolatedCurve(f, back, down, 0, 1, 2), KROErrorThrow);
  EXPECT_THROW(KROCreateInterpolatedCurve(nullptr, back, nullptr, 0, 1, 2), KROErrorThrow);
}

}  // namespace

namespace {

// A blend surface of a ball of radius 3 between the planes y = 0 and
// x = 0 (a quarter of the cylinder about z): its u isos are the circles
// about (0, 0, u), its v isos no circles.
TEST_F(GeomTest, CircularIsosOfABlendSurface) {
  KROPlane* s0 = f->CreatePlane(KROMathPoint(0.0, 0.0, 0.0), KROMathVector(0.0, 1.0, 0.0));
  KROPlane* s1 = f->CreatePlane(KROMathPoint(0.0, 0.0, 0.0), KROMathVector(1.0, 0.0, 0.0));
  const KROKnotVector uk(1, 0, {0.0, 10.0}, {2, 2}), vk(2, 0, {0.0, 1.0}, {3, 3});
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (double z : {0.0, 10.0}) {
    poles.insert(poles.end(), {{3.0, 0.0, z}, {3.0, 3.0, z}, {0.0, 3.0, z}});
    weights.insert(weights.end(), {1.0, std::sqrt(0.5), 1.0});
  }
  KROFilletSurface* blend = f->CreateFilletSurface(uk, vk, poles, &weights, s0, 3.0, s1, 3.0, 1);
  EXPECT_EQ(blend->GetCircularIsos(), 1);
  const KROSurface* asSurface = blend;
  EXPECT_EQ(asSurface->GetCircularIsos(), 1);
  ExpectIsoOnCircle(blend, 1, KROSurParam(4.0, 0.3), "blend");
  std::unique_ptr<KROMathCircle> c(blend->CreateIsoCircle(1, KROSurParam(4.0, 0.3)));
  EXPECT_NEAR(c->GetRadius(), 3.0, 1e-9);
  EXPECT_LE(c->GetCenter().DistanceTo(KROMathPoint(0.0, 0.0, 4.0)), 1e-9);
  EXPECT_EQ(blend->CreateIsoCircle(2, KROSurParam(4.0, 0.3)), nullptr);
}

}  // namespace
