// The maximum offset of surfaces of revolution whose profile lies in a
// plane through the axis, against the closed forms of the same surfaces
// made by the elementary classes: a quarter arc about its centre's axis is
// a sphere cap (R = 10: inwards -10, poles included), a segment through
// the axis is a cone (its apex sets no limit, its frustum's top circle
// does: 2.5 sqrt 5 / 2), and an arc meeting the axis obliquely is limited
// by its own radius only (its apex, as a cone's, sets no limit).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMaxOffset.h"
#include "KRORevolutionSurface.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace {

const double kPi = 3.14159265358979323846;

KROSurface* Revolve(KROGeoFactory* f, KROCurve* profile) {
  return f->CreateRevolutionSurface(profile, KROMathPoint(), KROMathVector(0, 0, 1), 0.0, 2 * kPi);
}

// The quarter of the circle of radius 10 about the origin in y = 0, from
// the equator (10, 0, 0) to the pole (0, 0, 10).
KROSurface* Cap(KROGeoFactory* f) {
  const KROMathAxis plane(KROMathPoint(), KROMathDirection(1, 0, 0), KROMathDirection(0, 0, 1),
                          KROMathDirection(0, -1, 0));
  return Revolve(f, f->CreateCircle(plane, 10.0, 0.0, 0.5 * kPi));
}
// The generatrix from the apex (0, 0, 10) to (5, 0, 0), or the part of it
// below half height.
KROSurface* ConeOf(KROGeoFactory* f, double top) {
  return Revolve(f, f->CreateLine(KROMathPoint(5.0 * (1.0 - top / 10.0), 0, top), KROMathPoint(5, 0, 0)));
}
// The arc of centre (-2.5, 0, 2.5) and radius sqrt 62.5 from (5, 0, 0) to
// the apex (0, 0, 10), bulging outwards.
KROSurface* Bulge(KROGeoFactory* f) {
  const KROMathVector x(1, 0, 0), down(0, 0, -1);
  const KROMathAxis axis(KROMathPoint(-2.5, 0, 2.5), KROMathDirection(x), KROMathDirection(down),
                         KROMathDirection(x ^ down));
  return Revolve(f, f->CreateCircle(axis, std::sqrt(62.5), std::atan2(-7.5, 2.5), std::atan2(2.5, 7.5)));
}

// +1 when the surface's normal at the middle of its limits points away
// from the axis z.
double Outward(KROSurface* s) {
  KROSurLimits l;
  s->GetLimits(l);
  const KROSurParam mid((l.GetUMin() + l.GetUMax()) / 2, (l.GetVMin() + l.GetVMax()) / 2);
  const KROMathPoint p = s->EvalPoint(mid);
  return KROMathVector(s->EvalNormal(mid)) * KROMathVector(p.GetX(), p.GetY(), 0.0) > 0 ? 1.0 : -1.0;
}

struct RevolvedCase {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  double inward;  // the inward limit as a distance, 0 when none
};

void PrintTo(const RevolvedCase& c, std::ostream* os) { *os << c.name; }

class RevolvedThresholds : public AnalysisTest, public ::testing::WithParamInterface<RevolvedCase> {};

// Inwards the threshold is the closed form's, outwards there is none.
TEST_P(RevolvedThresholds, MatchTheElementarySurfaces) {
  const RevolvedCase& c = GetParam();
  KROSurface* s = c.make(f);
  const double out = Outward(s);
  KROMaxOffset op(f, s);
  op.Run(2);
  op.Run(1);
  const int inwardSide = out > 0 ? 1 : 2, outwardSide = 3 - inwardSide;
  double t = 0.0;
  EXPECT_EQ(op.GetThreshold(outwardSide, t), 0);
  EXPECT_EQ(op.CheckOffset(1000.0 * out), 1);
  if (c.inward == 0.0) {
    EXPECT_EQ(op.GetThreshold(inwardSide, t), 0);
    EXPECT_EQ(op.CheckOffset(-1000.0 * out), 1);
    return;
  }
  ASSERT_EQ(op.GetThreshold(inwardSide, t), 1);
  EXPECT_NEAR(t, -c.inward * out, 1e-6);
  EXPECT_EQ(op.CheckOffset(-c.inward * out), 1);
  EXPECT_EQ(op.CheckOffset(-(c.inward + 10.0 * Res()) * out), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MaxOffset, RevolvedThresholds,
    ::testing::Values(RevolvedCase{"sphere_cap", Cap, 10.0},
                      RevolvedCase{"cone_to_its_apex", [](KROGeoFactory* f) { return ConeOf(f, 10.0); }, 0.0},
                      RevolvedCase{"cone_frustum", [](KROGeoFactory* f) { return ConeOf(f, 5.0); },
                                   2.5 * std::sqrt(5.0) / 2.0},
                      RevolvedCase{"arc_to_its_apex", Bulge, std::sqrt(62.5)}),
    [](const ::testing::TestParamInfo<RevolvedCase>& info) { return info.param.name; });

using RevolvedMaxOffset = AnalysisTest;

// Local answers: the cap's pole is a regular point (both curvatures 1/10),
// the cone's apex made by revolution is singular as the cone class's, a
// point of its base circle has its focal point on the axis.
TEST_F(RevolvedMaxOffset, LocalAnswersAtPolesAndApexes) {
  KROSurface* cap = Cap(f);
  KROSurface* cone = ConeOf(f, 10.0);
  KROSurParam pole, apex, rim;
  ASSERT_TRUE(cap->GetParamOfPoint(KROMathPoint(0, 0, 10), pole));
  ASSERT_TRUE(cone->GetParamOfPoint(KROMathPoint(0, 0, 10), apex));
  ASSERT_TRUE(cone->GetParamOfPoint(KROMathPoint(5, 0, 0), rim));
  const double capOut = Outward(cap), coneOut = Outward(cone);
  struct Local {
    KROSurface* s;
    KROSurParam uv;
    double offset;
    int type;
    double threshold;
  };
  const Local cases[] = {
      {cap, pole, -capOut, KROMaxOffset::kFocal, -10.0 * capOut},
      {cap, KROSurParam(pole.GetU(), 2.0), -capOut, KROMaxOffset::kFocal, -10.0 * capOut},
      {cap, pole, capOut, KROMaxOffset::kNone, 0.0},
      {cone, apex, -coneOut, KROMaxOffset::kSingular, 0.0},
      {cone, rim, -coneOut, KROMaxOffset::kFocal, -5.0 * std::sqrt(5.0) / 2.0 * coneOut},
      {cone, rim, coneOut, KROMaxOffset::kNone, 0.0},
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

}  // namespace
