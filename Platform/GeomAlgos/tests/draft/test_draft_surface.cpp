// Draft surfaces against closed forms: the plane of a box side drafted
// about its bottom edge, the cone of a cylinder's bottom circle, a spline
// over a curved generator; in a turned frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KRODraftSurface.h"
#include "KRODraftSurfaceComputer.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KRONurbsSurface.h"
#include "KROMathSetOfPointsND.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROTypeCodes.h"

namespace {

const double kT5 = std::tan(5.0 * KRODegreeToRadian);

class DraftTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      // 30 degrees about (1, 2, 3), moved by (7, -4, 2).
      const KROMathVector k = KROMathVector(1.0, 2.0, 3.0).Normalized();
      const double c = std::cos(KROPI / 6.0), s = std::sin(KROPI / 6.0);
      auto turn = [&](const KROMathVector& v) { return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c)); };
      x = turn(KROMathVector(1, 0, 0)), y = turn(KROMathVector(0, 1, 0)), z = turn(KROMathVector(0, 0, 1));
      o = KROMathPoint(7.0, -4.0, 2.0);
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// The bottom edge of the face x = 0 of [0,10]x[0,20]x[0,30], run from y =
// 20 to y = 0 (so that P x G' = +x: a positive angle narrows): the plane
// through it at 5 degrees to z, reaching x = 30 t at the top.
TEST_P(DraftTest, StraightGeneratorGivesThePlane) {
  KROPlane* side = f->CreatePlane(At(0, 0, 0), y, z);  // (u, v) = (y, z)
  KROPCurve* edge = f->CreatePLine(KROSurParam(20.0, 0.0), KROSurParam(0.0, 0.0), side);
  std::unique_ptr<KRODraftSurfaceComputer> c(
      CreateDraftSurfaceComputer(f, edge, 1, z, 5.0 * KRODegreeToRadian, -12.0, 30.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(c->GetBasisKind(), 1);
  EXPECT_EQ(c->GetDiagnostic(0), 0);
  EXPECT_EQ(c->GetDiagnostic(1), 0);
  KROMathSetOfPointsND* map = nullptr;
  KRODraftSurface* s = c->GetSurface(&map);
  std::unique_ptr<KROMathSetOfPointsND> owned(map);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetTypeCode(), KROTypeDraftSurface);
  EXPECT_TRUE(s->IsATypeOf(KROTypeBasedSurface));
  EXPECT_TRUE(s->GetBase(0)->IsATypeOf(KROTypePlane));
  EXPECT_EQ(s->GetBase(1), nullptr);
  EXPECT_EQ(c->GetSurface(), s);
  int s1 = 0, s2 = 0;
  s->GetSigns(s1, s2);
  EXPECT_EQ(s1, 1);
  // The normal: (cos 5, 0, -sin 5) up to its sign, within 1e-12 rad.
  const KROMathVector expected = (x * std::cos(5.0 * KRODegreeToRadian) - z * std::sin(5.0 * KRODegreeToRadian));
  KROSurLimits lim;
  s->GetLimits(lim);
  EXPECT_DOUBLE_EQ(lim.GetVMin(), -12.0);
  EXPECT_DOUBLE_EQ(lim.GetVMax(), 30.0);
  for (double t : {0.0, 7.0, 20.0}) {
    const KROSurParam p = c->GetSurfaceParam(KROCrvParam(t));
    KROMathDirection n;
    ASSERT_EQ(s->EvaluateNormal(p.GetU(), 15.0, n), 1);
    EXPECT_LE((n ^ expected).Norm(), 1e-12);
    // The generator's point at height 0; the ruling reaches x = 30 t at 30.
    EXPECT_LE(s->EvalPoint(p).DistanceTo(At(0, 20.0 - t, 0)), 1e-9);
    const KROMathVector d = c->GetRuling(t);
    EXPECT_LE((d - (x * kT5 + z)).Norm(), 1e-12);
    KROMathPoint top = At(0, 20.0 - t, 0) + d * 30.0;
    KROSurParam q;
    double dist = 1.0;
    ASSERT_EQ(s->GetParamOfPoint(top, q, nullptr, &dist), 1);
    EXPECT_LE(dist, 1e-9);
    EXPECT_NEAR(q.GetV(), 30.0, 1e-9);
    EXPECT_NEAR((top - o) * x, 30.0 * kT5, 1e-9);
  }
  // The map: pcurve parameter to u, linear here.
  ASSERT_GE(map->GetNumberOfPoints(), 2);
  double first[2], last[2];
  map->GetPoint(1, first);
  map->GetPoint(map->GetNumberOfPoints(), last);
  EXPECT_NEAR(first[0], 0.0, 1e-12);
  EXPECT_NEAR(last[0], 20.0, 1e-12);
  EXPECT_NEAR(std::fabs(last[1] - first[1]), 20.0, 1e-9);
  // New limits for a point beyond the top and the side.
  double nl[4];
  EXPECT_EQ(c->GetNewLimits(At(0, 0, 0) + (x * kT5 + z) * 40.0 - y * 3.0, nl), 1);
  EXPECT_NEAR(nl[3], 40.0, 1e-9);
  EXPECT_EQ(c->GetNewLimits(At(0, 10, 0), nl), 0);
  // New heights follow on the surface.
  c->SetHeights(-5.0, 35.0);
  s->GetLimits(lim);
  EXPECT_DOUBLE_EQ(lim.GetVMax(), 35.0);
}

// The bottom circle of the cylinder r = 5 (counter-clockwise about the
// pull): the cone of half-angle 5 degrees narrowing upwards, apex at
// Arcs of a circle normal to the pull, read as their circle: one whose
// sagitta r (1 - cos(a / 2)) stays within a tenth of the resolution is
// straight (the plane through its chord), a longer one the cone; an arc of
// a circle tilted off the normal plane neither (a spline of rulings).
TEST_P(DraftTest, ArcsAreStraightWithinTheirSagittaElseConesOnlyNormalToThePull) {
  KROPlane* bottom = f->CreatePlane(At(0, 0, 0), x, y);
  struct Case {
    double sweep;
    int basis;
  };
  // 2 acos(1 - 1e-4 / 5) = 0.012649: the sagitta's bound.
  for (const Case& k : {Case{0.0125, 1}, Case{0.0128, 2}, Case{1.5, 2}}) {
    KROPCurve* arc = f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), 0.4, 0.4 + k.sweep, bottom);
    std::unique_ptr<KRODraftSurfaceComputer> c(
        CreateDraftSurfaceComputer(f, arc, 1, z, 5.0 * KRODegreeToRadian, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
    EXPECT_EQ(c->GetBasisKind(), k.basis) << k.sweep;
  }
  KROPlane* tilted = f->CreatePlane(At(0, 0, 0), x, y * std::cos(0.3) + z * std::sin(0.3));
  KROPCurve* arc = f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), 0.4, 1.9, tilted);
  std::unique_ptr<KRODraftSurfaceComputer> c(
      CreateDraftSurfaceComputer(f, arc, 1, z, 5.0 * KRODegreeToRadian, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(c->GetBasisKind(), 4);
}

// 5 / tan 5 = 57.150262, radius 4.1251134 at height 10; asked above the
// apex, the high height is cut there.
TEST_P(DraftTest, CircleNormalToThePullGivesTheCone) {
  KROPlane* bottom = f->CreatePlane(At(0, 0, 0), x, y);
  KROPCurve* circle = f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), 0.0, KRO2PI, bottom);
  std::unique_ptr<KRODraftSurfaceComputer> c(
      CreateDraftSurfaceComputer(f, circle, 1, z, 5.0 * KRODegreeToRadian, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(c->GetBasisKind(), 2);
  EXPECT_EQ(c->GetDiagnostic(1), 0);
  KRODraftSurface* s = c->GetSurface();
  ASSERT_TRUE(s->GetBase(0)->IsATypeOf(KROTypeCone));
  int s1 = 0, s2 = 0;
  s->GetSigns(s1, s2);
  EXPECT_EQ(s1, 1);
  for (double t : {0.0, 4.0, 20.0, 31.0}) {
    const KROSurParam p = c->GetSurfaceParam(KROCrvParam(t));
    const double a = t / 5.0;
    EXPECT_LE(s->EvalPoint(p).DistanceTo(At(5.0 * std::cos(a), 5.0 * std::sin(a), 0.0)), 1e-9) << t;
    const KROMathPoint q = s->EvalPoint(p.GetU(), 10.0);
    const KROMathVector r = q - o;
    EXPECT_NEAR(r * z, 10.0, 1e-9);
    EXPECT_NEAR((r - z * (r * z)).Norm(), 4.1251134, 1e-7);
  }
  std::unique_ptr<KRODraftSurfaceComputer> far(
      CreateDraftSurfaceComputer(f, circle, 1, z, 5.0 * KRODegreeToRadian, -12.0, 80.0, KROCrvLimits(), nullptr, 0));
  double low = 0.0, high = 0.0;
  far->GetHeights(low, high);
  EXPECT_NEAR(high, 57.150262, 1e-6);
  EXPECT_DOUBLE_EQ(low, -12.0);
  EXPECT_EQ(far->GetDiagnostic(1), 3);
  EXPECT_EQ(far->GetDiagnostic(0), 0);
  // Widening (the other angle): the apex below, cut on the low side.
  std::unique_ptr<KRODraftSurfaceComputer> wide(
      CreateDraftSurfaceComputer(f, circle, 1, z, -5.0 * KRODegreeToRadian, -80.0, 12.0, KROCrvLimits(), nullptr, 0));
  wide->GetHeights(low, high);
  EXPECT_NEAR(low, -57.150262, 1e-6);
  EXPECT_EQ(wide->GetDiagnostic(0), 3);
  const KROSurParam p0 = wide->GetSurfaceParam(KROCrvParam(0.0));
  const KROMathVector r = wide->GetSurface()->EvalPoint(p0.GetU(), 10.0) - o;
  EXPECT_NEAR((r - z * (r * z)).Norm(), 5.0 + 10.0 * kT5, 1e-7);
  // The circle run clockwise about the pull: P x G' points outwards, a
  // positive angle widens, and u still runs with the pcurve's parameter.
  KROPlane* flipped = f->CreatePlane(At(0, 0, 0), y, x);
  KROPCurve* cw = f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), 0.0, KRO2PI, flipped);
  std::unique_ptr<KRODraftSurfaceComputer> out(
      CreateDraftSurfaceComputer(f, cw, 1, z, 5.0 * KRODegreeToRadian, -12.0, 80.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(out->GetBasisKind(), 2);
  out->GetHeights(low, high);
  EXPECT_DOUBLE_EQ(high, 80.0);
  EXPECT_EQ(out->GetDiagnostic(1), 0);
  KRODraftSurface* os = out->GetSurface();
  int f1 = 0, f2 = 0;
  os->GetSigns(f1, f2);
  EXPECT_EQ(f1, 1);
  const double ua = out->GetSurfaceParam(KROCrvParam(1.0)).GetU(), ub = out->GetSurfaceParam(KROCrvParam(2.0)).GetU();
  EXPECT_GT(ub, ua);
  const KROMathVector ro = os->EvalPoint(ua, 10.0) - o;
  EXPECT_NEAR((ro - z * (ro * z)).Norm(), 5.0 + 10.0 * kT5, 1e-7);
}

// Half circles starting anywhere round the axis: wherever the cone's seam
// falls, the map of u along the generator runs on without a jump and the
// surface spans the half circle (5 pi of u), whose points it meets.
TEST_P(DraftTest, ConeMapRunsOnAcrossTheSeam) {
  KROPlane* bottom = f->CreatePlane(At(0, 0, 0), x, y);
  for (double a : {0.0, 0.5, 2.0, 3.5, 5.0}) {
    SCOPED_TRACE(a);
    KROPCurve* arc = f->CreatePCircle(5.0, KROSurParam(0.0, 0.0), a, a + KROPI, bottom);
    std::unique_ptr<KRODraftSurfaceComputer> c(
        CreateDraftSurfaceComputer(f, arc, 1, z, 5.0 * KRODegreeToRadian, -12.0, 12.0, KROCrvLimits(), nullptr, 0));
    KROMathSetOfPointsND* raw = nullptr;
    KRODraftSurface* s = c->GetSurface(&raw);
    std::unique_ptr<KROMathSetOfPointsND> map(raw);
    ASSERT_GE(map->GetNumberOfPoints(), 2);
    const double sense = map->GetPoint(map->GetNumberOfPoints())[1] > map->GetPoint(1)[1] ? 1.0 : -1.0;
    for (int i = 2; i <= map->GetNumberOfPoints(); ++i) {
      EXPECT_GT((map->GetPoint(i)[1] - map->GetPoint(i - 1)[1]) * sense, 0.0) << i;
      const double* p = map->GetPoint(i);
      EXPECT_LE(s->EvalPoint(p[1], 0.0).DistanceTo(arc->EvalPoint(p[0])), 1e-6) << i;
    }
    KROSurLimits limits;
    s->GetLimits(limits);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    limits.GetExtremities(u0, u1, v0, v1);
    EXPECT_NEAR(u1 - u0, 5.0 * KROPI, 1e-9);
  }
}

// A curved generator that is no circle (a parabola-like spline in the
// bottom plane): every point of the spline surface is G(t) + v d(t) within
// a tenth of the resolution; linking two computers makes their junction
// rulings equal.
TEST_P(DraftTest, CurvedGeneratorGivesASplineOfRulings) {
  KROPlane* bottom = f->CreatePlane(At(0, 0, 0), x, y);
  const KROKnotVector knots(3, 0, {0.0, 10.0}, {4, 4});
  const std::vector<KROMathPoint2D> poles = {{0.0, 0.0}, {3.0, 4.0}, {7.0, 4.0}, {10.0, -1.0}};
  KROPCurve* arc = f->CreatePNurbs(bottom, knots, poles);
  std::unique_ptr<KRODraftSurfaceComputer> c(
      CreateDraftSurfaceComputer(f, arc, 1, z, 3.0 * KRODegreeToRadian, -4.0, 6.0, KROCrvLimits(), nullptr, 0));
  EXPECT_EQ(c->GetBasisKind(), 4);
  KRODraftSurface* s = c->GetSurface();
  ASSERT_TRUE(s->GetBase(0)->IsATypeOf(KROTypeNurbsSurface));
  const double tan3 = std::tan(3.0 * KRODegreeToRadian);
  for (double t : {0.0, 1.3, 5.0, 8.7, 10.0}) {
    KROMathPoint g;
    KROMathVector g1;
    arc->Evaluate(t, &g, &g1);
    const KROMathVector d = z + (z ^ g1).Normalized() * tan3;
    for (double v : {-4.0, 0.0, 6.0}) EXPECT_LE(s->EvalPoint(t, v).DistanceTo(g + d * v), 0.0001) << t << " " << v;
  }
  // Beyond the generator: its end tangent carried on, the ruling of the end.
  KROSurLimits max;
  s->GetMaxLimits(max);
  EXPECT_LE(max.GetUMin(), -1000.0 + 1e-9);
  EXPECT_GE(max.GetUMax(), 1010.0 - 1e-9);
  {
    KROMathPoint g;
    KROMathVector g1;
    arc->Evaluate(10.0, &g, &g1);
    const KROMathVector d = z + (z ^ g1).Normalized() * tan3;
    EXPECT_LE(s->EvalPoint(60.0, 5.0).DistanceTo(g + g1 * 50.0 + d * 5.0), 0.0001);
  }
  // Two computers meeting at a point: after linking, one ruling there.
  KROPCurve* next = f->CreatePLine(KROSurParam(10.0, -1.0), KROSurParam(14.0, -8.0), bottom);
  std::unique_ptr<KRODraftSurfaceComputer> c2(
      CreateDraftSurfaceComputer(f, next, 1, z, 3.0 * KRODegreeToRadian, -4.0, 6.0, KROCrvLimits(), nullptr, 0));
  c->Link(c2.get(), 0.0, 10.0);
  const KROMathVector a = c->GetRuling(10.0), b = c2->GetRuling(0.0);
  EXPECT_LE((a - b).Norm(), 1e-12);
  EXPECT_NEAR(a * z, 1.0, 1e-12);
  KRODraftSurface* relinked = c->GetSurface();
  KROMathPoint g;
  arc->Evaluate(10.0, &g);
  EXPECT_LE(relinked->EvalPoint(10.0, 6.0).DistanceTo(g + a * 6.0), 0.0001);
  // Bad input.
  KROCrvLimits none;
  EXPECT_THROW(CreateDraftSurfaceComputer(nullptr, arc, 1, z, 0.1, -1.0, 1.0, none, nullptr, 0), KROErrorThrow);
  EXPECT_THROW(CreateDraftSurfaceComputer(f, arc, 1, KROMathVector(), 0.1, -1.0, 1.0, none, nullptr, 0),
               KROErrorThrow);
  EXPECT_THROW(CreateDraftSurfaceComputer(f, arc, 1, z, 0.1, 1.0, -1.0, none, nullptr, 0), KROErrorThrow);
  EXPECT_THROW(CreateDraftSurfaceComputer(f, arc, 1, z, 2.0, -1.0, 1.0, none, nullptr, 0), KROErrorThrow);
  // A generator along the pull cannot be drafted.
  KROPlane* wall = f->CreatePlane(At(0, 0, 0), x, z);
  KROPCurve* upright = f->CreatePLine(KROSurParam(1.0, 0.0), KROSurParam(1.0, 5.0), wall);
  std::unique_ptr<KRODraftSurfaceComputer> bad(
      CreateDraftSurfaceComputer(f, upright, 1, z, 0.1, -1.0, 1.0, none, nullptr, 1));
  EXPECT_THROW(bad->Run(), KROErrorThrow);
}

INSTANTIATE_TEST_SUITE_P(Placements, DraftTest, ::testing::Values(false, true));

}  // namespace
