// The offsets at which surfaces degenerate, against their closed forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROParaboloidPatch.h"
#include "KROBezierSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROGeomAlgosErrors.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMaxOffset.h"
#include "KROSurLimits.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kNone = 0.0;

// The paraboloid patch of the fixtures (radius 4 at its vertex, sqrt 17
// one unit away).
KROSurface* Paraboloid(KROGeoFactory* f) { return kro_test::MakeParaboloidPatch(f); }
// The patch parameter of the point above (x, y).
KROSurParam PatchParam(double x, double y) { return KROSurParam((x + 10.0) / 20.0, (y + 10.0) / 20.0); }

// A cone with its apex at (0, 0, 10) and a base of radius 5 on z = 0, its
// slant from the base circle (0) towards the apex (sqrt 125), cut at
// `slantEnd`: a cone angle past pi/2 narrows along the axis.
KROSurface* Cone(KROGeoFactory* f, double slantEnd) {
  return f->CreateCone(KROMathAxis(), 5.0, kPi - std::atan2(10.0, 5.0), 0.0, 2 * kPi, 0.0, slantEnd);
}

struct ThresholdCase {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  // Held limits, or none (the surface's limits).
  std::function<KROSurLimits(KROSurface*)> limits;
  // Threshold of each side; kNone when that side does not degenerate.
  double negative;
  double positive;
};

std::vector<ThresholdCase> Cases() {
  const double cosHalf = 2.0 / std::sqrt(5.0);  // cosine of the cone's half-angle
  return {
      {"plane", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
       },
       nullptr, kNone, kNone},
      {"cylinder r 5", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2 * kPi);
       },
       nullptr, -5.0, kNone},
      {"sphere R 10", [](KROGeoFactory* f) -> KROSurface* { return f->CreateSphere(KROMathPoint(), 10.0); }, nullptr,
       -10.0, kNone},
      {"torus (10, 2)", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateTorus(KROMathAxis(), 10.0, 0.0, 2 * kPi, 2.0, 0.0, 2 * kPi);
       },
       nullptr, -2.0, 8.0},
      // The outer half, minor angle in [-pi/2, pi/2] (v = 2 phi), held.
      {"outer half of the torus", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateTorus(KROMathAxis(), 10.0, 0.0, 2 * kPi, 2.0, -kPi, kPi);
       },
       [](KROSurface*) { return KROSurLimits(0.0, 20 * kPi, -kPi, kPi); }, -2.0, kNone},
      // Its inner quarter above the equator: the parallel shrinks fastest at
      // the inner equator (radius 8), the meridian everywhere (radius 2).
      {"inner quarter of the torus", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateTorus(KROMathAxis(), 10.0, 0.0, 2 * kPi, 2.0, 0.0, 2 * kPi);
       },
       [](KROSurface*) { return KROSurLimits(0.0, 20 * kPi, kPi, 2 * kPi); }, -2.0, 8.0},
      // Up to the apex: the apex is a singular point, resolved by the callers.
      {"cone to its apex", [](KROGeoFactory* f) { return Cone(f, std::sqrt(125.0)); }, nullptr, kNone, kNone},
      // Its frustum up to half height: the top circle of radius 2.5 has its
      // focal points on the axis, 2.5 / cos(half-angle) away.
      {"cone frustum", [](KROGeoFactory* f) { return Cone(f, std::sqrt(125.0) / 2.0); }, nullptr, -2.5 / cosHalf,
       kNone},
      {"biquadratic patch", Paraboloid, nullptr, kNone, 4.0},
      // Away from the vertex the smallest radius is at the piece's corner
      // nearest to it, (1.1, 1.7): the parallel's radius sqrt 17.
      {"patch above the vertex", Paraboloid,
       [](KROSurface*) {
         const KROSurParam a = PatchParam(-5.0, 1.7), b = PatchParam(5.0, 10.0);
         return KROSurLimits(a.GetU(), b.GetU(), a.GetV(), b.GetV());
       },
       kNone, std::sqrt(17.0)},
  };
}

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class Thresholds : public AnalysisTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Thresholds, AreTheFocalOffsetsNearestToZero) {
  const ThresholdCase& c = GetParam();
  KROSurface* s = c.make(f);
  KROMaxOffset op(f, s);
  if (c.limits) op.HoldDomain(c.limits(s));
  op.Run(2);
  op.Run(1);
  const double expected[2] = {c.negative, c.positive};
  for (int side : {1, 2}) {
    SCOPED_TRACE(side == 2 ? "positive side" : "negative side");
    double t = 0.0;
    const int has = op.GetThreshold(side, t);
    const double e = expected[side - 1];
    EXPECT_EQ(has, e == kNone ? 0 : 1);
    if (e != kNone) {
      EXPECT_NEAR(t, e, 1e-6);
      // Up to the threshold the offset is admitted (there it collapses),
      // past it by more than the resolution it is refused.
      EXPECT_EQ(op.CheckOffset(e * (1.0 - 1e-3)), 1);
      EXPECT_EQ(op.CheckOffset(e), 1);
      EXPECT_EQ(op.CheckOffset(e + (e > 0 ? 10.0 : -10.0) * Res()), 0);
    } else {
      EXPECT_EQ(op.CheckOffset(side == 2 ? 1000.0 : -1000.0), 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MaxOffset, Thresholds, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ThresholdCase>& info) {
                           std::string n;
                           for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

using MaxOffsetTest = AnalysisTest;

// The smallest radius lies between the nodes of any regular grid: a 9 x 9
// grid's nodes see sqrt 17.7 = 4.2071 at best, and would admit 4.1.
TEST_F(MaxOffsetTest, ThePatchRefusesAnOffsetPastItsVertexRadius) {
  KROMaxOffset op(f, Paraboloid(f));
  EXPECT_EQ(op.CheckOffset(4.1), 0);
  EXPECT_EQ(op.CheckOffset(3.9), 1);
  EXPECT_EQ(op.CheckOffset(-100.0), 1);
}

// Local answers: the patch's vertex and points one unit from it, and
// elementary surfaces, poles and apexes included.
TEST_F(MaxOffsetTest, LocalAnswers) {
  KROSurface* patch = Paraboloid(f);
  KROSurface* torus = f->CreateTorus(KROMathAxis(), 10.0, 0.0, 2 * kPi, 2.0, 0.0, 2 * kPi);
  KROSurface* sphere = f->CreateSphere(KROMathPoint(), 10.0);
  KROSurface* plane = f->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
  KROSurface* cone = Cone(f, std::sqrt(125.0));
  struct Local {
    KROSurface* s;
    KROSurParam uv;
    double offset;
    int type;
    double threshold;
  };
  const Local cases[] = {
      {patch, PatchParam(1.1, 0.7), 1.0, KROMaxOffset::kFocal, 4.0},
      {patch, PatchParam(2.1, 0.7), 1.0, KROMaxOffset::kFocal, std::sqrt(17.0)},
      {patch, PatchParam(1.1, -0.3), 2.0, KROMaxOffset::kFocal, std::sqrt(17.0)},
      // The convex side never degenerates.
      {patch, PatchParam(1.1, 0.7), -1.0, KROMaxOffset::kNone, 0.0},
      {plane, KROSurParam(1.0, 2.0), 3.0, KROMaxOffset::kNone, 0.0},
      // Torus: inner equator (minor angle pi, v = 2 pi) on the positive side
      // at its parallel's radius 8; the meridian's radius 2 inwards.
      {torus, KROSurParam(0.0, 2 * kPi), 1.0, KROMaxOffset::kFocal, 8.0},
      {torus, KROSurParam(0.0, 0.0), 1.0, KROMaxOffset::kNone, 0.0},
      {torus, KROSurParam(5.0, 1.0), -1.0, KROMaxOffset::kFocal, -2.0},
      // Sphere, its poles too.
      {sphere, KROSurParam(3.0, 10.0 * kPi / 2), -1.0, KROMaxOffset::kFocal, -10.0},
      {sphere, KROSurParam(3.0, 1.0), -1.0, KROMaxOffset::kFocal, -10.0},
      {sphere, KROSurParam(3.0, 1.0), 1.0, KROMaxOffset::kNone, 0.0},
      // Cone: the apex is singular inwards, a point of the base circle has
      // its focal point on the axis.
      {cone, KROSurParam(0.0, std::sqrt(125.0)), -1.0, KROMaxOffset::kSingular, 0.0},
      {cone, KROSurParam(0.0, 0.0), -1.0, KROMaxOffset::kFocal, -5.0 * std::sqrt(5.0) / 2.0},
      {cone, KROSurParam(0.0, 0.0), 1.0, KROMaxOffset::kNone, 0.0},
  };
  for (const Local& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.uv.GetU() << ", " << c.uv.GetV() << ") by " << c.offset);
    KROMaxOffset op(f, c.s);
    int type = 0;
    double t = -1.0;
    op.LocalMaxOffset(c.uv, c.offset, type, t);
    EXPECT_EQ(type, c.type);
    EXPECT_NEAR(t, c.threshold, 1e-9);
  }
}

// A segment parallel to the axis turned about it is a cylinder of radius
// 5 whose parameters are exchanged against the backing surface's: its
// threshold is -5 along an outward normal, +5 along an inward one, and the
// local answer agrees.
TEST_F(MaxOffsetTest, ARevolvedCylinderFollowsItsOwnNormal) {
  KROCurve* profile = f->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
  KROSurface* s = f->CreateRevolutionSurface(profile, KROMathPoint(), KROMathVector(0, 0, 1), 0.0, 2 * kPi);
  KROSurLimits l;
  s->GetLimits(l);
  const KROSurParam mid((l.GetUMin() + l.GetUMax()) / 2, (l.GetVMin() + l.GetVMax()) / 2);
  const KROMathPoint p = s->EvalPoint(mid);
  const double outward = KROMathVector(s->EvalNormal(mid)) * KROMathVector(p.GetX(), p.GetY(), 0.0) > 0 ? 1.0 : -1.0;
  KROMaxOffset op(f, s);
  op.Run();
  double t = 0.0;
  EXPECT_EQ(op.GetThreshold(outward > 0 ? 1 : 2, t), 1);
  EXPECT_NEAR(t, -5.0 * outward, 1e-6);
  EXPECT_EQ(op.GetThreshold(outward > 0 ? 2 : 1, t), 0);
  int type = 0;
  op.LocalMaxOffset(mid, -outward, type, t);
  EXPECT_EQ(type, KROMaxOffset::kFocal);
  EXPECT_NEAR(t, -5.0 * outward, 1e-9);
}

TEST_F(MaxOffsetTest, RefusesBadSurfacesAndSides) {
  KROSurface* s = f->CreateSphere(KROMathPoint(), 1.0);
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROSurface* foreign = other->CreateSphere(KROMathPoint(), 1.0);
  KROSurface* removed = f->CreateSphere(KROMathPoint(), 2.0);
  f->Remove(removed, 0);
  EXPECT_EQ(Raised([&] { KROMaxOffset op(f, nullptr); }), "KROGeoOpInError:GeoObInNull");
  EXPECT_EQ(Raised([&] { KROMaxOffset op(f, removed); }), "KROGeoOpInError:GeoObInRemoved");
  EXPECT_EQ(Raised([&] { KROMaxOffset op(f, foreign); }), "KROGeoOpInError:GeoObInForeign");
  KROMaxOffset op(f, s);
  EXPECT_EQ(Raised([&] { op.Run(3); }), "KROGeoOpInError:GeoOpInSide");
  double t = 0.0;
  EXPECT_EQ(Raised([&] { op.GetThreshold(2, t); }), "KROGeoOpInError:GeoOpInNotRun");
  EXPECT_EQ(Raised([&] { op.HoldDomain(KROSurLimits(0.0, 100.0, 0.0, 1.0)); }), "KROGeoOpInError:GeoOpInLimits");
  PLXCloseRootContainer(other);
}

}  // namespace
