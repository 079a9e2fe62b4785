// Curve projection along a direction and with the lay-on option, against
// closed forms: the feet of a circle projected straight down onto a plane,
// the two sheets met by lines through a cylinder, and a curve lying on (or
// lifted just off) its surface.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"

namespace {

class CurveProjectionTest : public AnalysisTest {
 protected:
  // Largest distance from the z axis, and from the height z, of the pcurve
  // of solution i over its range.
  void Spread(KROProjectionCrvSur* op, int i, double radius, double z, double& dr, double& dz) {
    KROPCurve* pc = op->GetPCurve(i);
    KROCrvLimits lim;
    pc->GetLimits(lim);
    dr = dz = 0.0;
    for (int k = 0; k <= 64; ++k) {
      const KROMathPoint p = pc->EvalPoint(lim.GetParamAtRatio(k / 64.0));
      dr = std::max(dr, std::fabs(std::hypot(p.GetX(), p.GetY()) - radius));
      dz = std::max(dz, std::fabs(p.GetZ() - z));
    }
  }
  // The line y = -10, z = 5 from x0 to x1 projected along +y onto the
  // cylinder of radius r about z (z in [0, 10]).
  KROProjectionCrvSur* AcrossCylinder(double r, double x0, double x1) {
    KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, 0.0, 10.0, 0.0, 2.0 * KROPI);
    KROLine* l = f->CreateLine(KROMathPoint(x0, -10, 5), KROMathPoint(x1, -10, 5));
    const KROMathVector along(0, 1, 0);
    return CreateProjection(f, l, cyl, &along, 0, 0);
  }
  static void Select(KROProjectionCrvSur* op, int i) {
    op->Beginning();
    for (int k = 0; k < i; ++k) op->NextSolution();
  }
};

TEST_F(CurveProjectionTest, CircleAlongDirectionOntoPlane) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, 2.0 * KROPI);
  const KROMathVector down(0, 0, -1);
  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, p, &down, 0, 0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  double dr, dz;
  Spread(op.get(), 1, 3.0, 0.0, dr, dz);
  EXPECT_LT(dr, Res());
  EXPECT_LT(dz, Res());
  Select(op.get(), 1);
  EXPECT_NEAR(op->GetDistance(), 10.0, 1e-9);
  KROCrvLimits range, whole;
  op->GetCurveRange(range);
  c->GetLimits(whole);
  EXPECT_NEAR(range.GetLowValue(), whole.GetLowValue(), 1e-12);
  EXPECT_NEAR(range.GetHighValue(), whole.GetHighValue(), 1e-12);
  // Oblique: each foot is the circle point moved by 10 along (1, 0, -1).
  const KROMathVector oblique(1, 0, -1);
  std::unique_ptr<KROProjectionCrvSur> ob(CreateProjection(f, c, p, &oblique, 0, 0));
  ASSERT_EQ(ob->GetNumberOfSolutions(), 1);
  KROPCurve* pc = ob->GetPCurve(1);
  for (int k = 0; k <= 16; ++k) {
    const KROCrvParam t = whole.GetParamAtRatio(k / 16.0);
    const KROMathPoint q = c->EvalPoint(t);
    EXPECT_LT(pc->EvalPoint(t).DistanceTo(KROMathPoint(q.GetX() + 10.0, q.GetY(), 0.0)), Res());
  }
  Select(ob.get(), 1);
  EXPECT_NEAR(ob->GetDistance(), 10.0 * std::sqrt(2.0), 1e-9);
}

// Lines y = -10, z = 5 projected along +y onto a cylinder of radius 2 about
// z: two branches, the near sheet at distance 10 - sqrt(4 - x^2) and the far
// one at 10 + sqrt(4 - x^2); their largest distances are at x = +-1 (ends).
TEST_F(CurveProjectionTest, LineThroughCylinderMeetsBothSheets) {
  std::unique_ptr<KROProjectionCrvSur> op(AcrossCylinder(2.0, -1.0, 1.0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 2);
  double dmin = 1e100, dmax = 0.0;
  for (int i = 1; i <= 2; ++i) {
    double dr, dz;
    Spread(op.get(), i, 2.0, 5.0, dr, dz);
    EXPECT_LT(dr, Res());
    EXPECT_LT(dz, Res());
    Select(op.get(), i);
    dmin = std::min(dmin, op->GetDistance());
    dmax = std::max(dmax, op->GetDistance());
  }
  EXPECT_NEAR(dmin, 10.0 - std::sqrt(3.0), 1e-7);
  EXPECT_NEAR(dmax, 12.0, 1e-7);
  // A line passing beside the cylinder meets nothing.
  std::unique_ptr<KROProjectionCrvSur> none(AcrossCylinder(2.0, 3.0, 4.0));
  EXPECT_EQ(none->GetNumberOfSolutions(), 0);
}

// Lay-on: a curve lying on the surface answers itself at distance 0, the
// same curve lifted by a hundred resolutions answers nothing, normally and
// along a direction.
struct LayOnCase {
  const char* name;
  bool cylinder;
  bool directional;
};

class LayOnTest : public CurveProjectionTest, public ::testing::WithParamInterface<LayOnCase> {};

TEST_P(LayOnTest, KeepsOnlyWhatLiesOn) {
  const LayOnCase& lc = GetParam();
  KROSurface* s = lc.cylinder ? static_cast<KROSurface*>(f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0,
                                                                            2.0 * KROPI))
                              : f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const double r = lc.cylinder ? 2.0 : 3.0, z = lc.cylinder ? 4.0 : 0.0;
  const KROMathVector down(0, 0, -1), in(1, 0, 0);
  const KROMathVector* d = lc.directional ? (lc.cylinder ? &in : &down) : nullptr;
  const double lift = 100.0 * Res();
  KROCircle* on = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, z)), r, 0.25, 1.25);
  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, on, s, d, 1, 0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  double dr, dz;
  Spread(op.get(), 1, r, z, dr, dz);
  EXPECT_LT(dr, Res());
  EXPECT_LT(dz, Res());
  Select(op.get(), 1);
  EXPECT_LT(op->GetDistance(), Res());
  KROCircle* lifted = lc.cylinder ? f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, z)), r + lift, 0.25, 1.25)
                                  : f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, lift)), r, 0.25, 1.25);
  std::unique_ptr<KROProjectionCrvSur> none(CreateProjection(f, lifted, s, d, 1, 0));
  EXPECT_EQ(none->GetNumberOfSolutions(), 0);
  // Without the option the lifted curve projects.
  std::unique_ptr<KROProjectionCrvSur> all(CreateProjection(f, lifted, s, d, 0, 0));
  EXPECT_EQ(all->GetNumberOfSolutions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Supports, LayOnTest,
                         ::testing::Values(LayOnCase{"PlaneNormal", false, false},
                                           LayOnCase{"PlaneAlong", false, true},
                                           LayOnCase{"CylinderNormal", true, false}),
                         [](const ::testing::TestParamInfo<LayOnCase>& i) { return std::string(i.param.name); });

// Circles onto the plane z = 0 (its normal up or down, so that the image
// runs either way round in the plane's parameters): every point of the
// answer lies on the image's closed form, its ends are the feet of the
// circle's ends taken along the projection, and the distance is the
// largest |s|.
struct ExactCase {
  const char* name;
  bool tilted;            // circle about (1, 0, 1) rather than z
  bool normal;            // normal projection (else along `dir`)
  KROMathVector dir;      // direction of the feet
  double planeNormalZ;    // +1 or -1
  double farthest;        // largest distance
  std::function<double(double, double)> residual;  // 0 on the image
};

class ExactProjectionTest : public CurveProjectionTest, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactProjectionTest, ImageInClosedForm) {
  const ExactCase& ec = GetParam();
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, ec.planeNormalZ));
  const double h = 1.0 / std::sqrt(2.0);
  const KROMathAxis axis = ec.tilted ? KROMathAxis(KROMathPoint(0, 0, 10), KROMathDirection(h, 0, -h),
                                                   KROMathDirection(0, 1, 0), KROMathDirection(h, 0, h))
                                     : KROMathAxis(KROMathPoint(0, 0, 10));
  KROCircle* c = f->CreateCircle(axis, 3.0, 0.5, 5.5);
  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, p, ec.normal ? nullptr : &ec.dir, 0, 0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  KROPCurve* pc = op->GetPCurve(1);
  KROCrvLimits lim, range, whole;
  pc->GetLimits(lim);
  for (int k = 0; k <= 64; ++k) {
    const KROMathPoint q = pc->EvalPoint(lim.GetParamAtRatio(k / 64.0));
    EXPECT_LT(std::fabs(ec.residual(q.GetX(), q.GetY())), Res()) << k;
    EXPECT_LT(std::fabs(q.GetZ()), Res());
  }
  c->GetLimits(whole);
  Select(op.get(), 1);
  op->GetCurveRange(range);
  EXPECT_NEAR(range.GetLowValue(), whole.GetLowValue(), 1e-12);
  EXPECT_NEAR(range.GetHighValue(), whole.GetHighValue(), 1e-12);
  auto foot = [&](double t) {
    const KROMathPoint q = c->EvalPoint(t);
    return q + ec.dir * (-q.GetZ() / ec.dir.GetZ());
  };
  EXPECT_LT(pc->EvalPoint(lim.GetLowValue()).DistanceTo(foot(whole.GetLowValue())), Res());
  EXPECT_LT(pc->EvalPoint(lim.GetHighValue()).DistanceTo(foot(whole.GetHighValue())), Res());
  EXPECT_NEAR(op->GetDistance(), ec.farthest, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Circles, ExactProjectionTest,
    ::testing::Values(
        ExactCase{"Down", false, false, KROMathVector(0, 0, -1), 1.0, 10.0,
                  [](double x, double y) { return std::hypot(x, y) - 3.0; }},
        ExactCase{"DownOntoFlippedPlane", false, false, KROMathVector(0, 0, -1), -1.0, 10.0,
                  [](double x, double y) { return std::hypot(x, y) - 3.0; }},
        ExactCase{"Oblique", false, false, KROMathVector(1, 0, -1), 1.0, 10.0 * std::sqrt(2.0),
                  [](double x, double y) { return std::hypot(x - 10.0, y) - 3.0; }},
        // A circle tilted by 45 degrees: 2 x^2 + y^2 = 9, its top 3 / sqrt(2) above 10.
        ExactCase{"TiltedNormal", true, true, KROMathVector(0, 0, -1), 1.0, 10.0 + 1.5 * std::sqrt(2.0),
                  [](double x, double y) { return std::sqrt(2.0 * x * x + y * y) - 3.0; }},
        ExactCase{"TiltedOntoFlippedPlane", true, false, KROMathVector(0, 0, -1), -1.0, 10.0 + 1.5 * std::sqrt(2.0),
                  [](double x, double y) { return std::sqrt(2.0 * x * x + y * y) - 3.0; }}),
    [](const ::testing::TestParamInfo<ExactCase>& i) { return std::string(i.param.name); });

// The plane's limits cut the image where they cross it: a circle of radius
// 3 over the band |u| <= 1 keeps its two arcs of 2 asin(1/3) each (three
// pieces when the circle's start falls inside the band); a line crossing
// the square [-10, 10]^2 keeps its middle 20.
TEST_F(CurveProjectionTest, LimitsCutTheExactImage) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, 2.0 * KROPI);
  const KROMathVector down(0, 0, -1);
  const KROSurLimits band(-1.0, 1.0, -10.0, 10.0);
  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, p, &down, 0, 0, nullptr, &band));
  ASSERT_GE(op->GetNumberOfSolutions(), 2);
  double covered = 0.0;
  for (int i = 1; i <= op->GetNumberOfSolutions(); ++i) {
    Select(op.get(), i);
    KROCrvLimits range;
    KROSurLimits box;
    op->GetCurveRange(range);
    op->GetParamBox(box);
    covered += range.GetHighValue() - range.GetLowValue();
    double u0, u1, v0, v1;
    box.GetExtremities(u0, u1, v0, v1);
    EXPECT_GE(u0, -1.0 - Res());
    EXPECT_LE(u1, 1.0 + Res());
    double dr, dz;
    Spread(op.get(), i, 3.0, 0.0, dr, dz);
    EXPECT_LT(dr, Res());
  }
  EXPECT_NEAR(covered, 3.0 * 4.0 * std::asin(1.0 / 3.0), 1e-9);

  KROLine* l = f->CreateLine(KROMathPoint(-20, 3, 5), KROMathPoint(20, 3, 5));
  const KROSurLimits square(-10.0, 10.0, -10.0, 10.0);
  std::unique_ptr<KROProjectionCrvSur> lp(CreateProjection(f, l, p, &down, 0, 0, nullptr, &square));
  ASSERT_EQ(lp->GetNumberOfSolutions(), 1);
  KROPCurve* pc = lp->GetPCurve(1);
  KROCrvLimits lim;
  pc->GetLimits(lim);
  const KROMathPoint a = pc->EvalPoint(lim.GetLowValue()), b = pc->EvalPoint(lim.GetHighValue());
  EXPECT_NEAR(a.DistanceTo(b), 20.0, 1e-9);
  EXPECT_NEAR(std::fabs(a.GetY()), 3.0, 1e-9);
  Select(lp.get(), 1);
  EXPECT_NEAR(lp->GetDistance(), 5.0, 1e-9);
}

// Arcs standing on the plane z = 0 with both ends on it, projected
// normally: the largest distance is the arc's height, even where the image
// is a segment whose two ends alone would fit it (the upright ones) or the
// arc rises less than the fit needs to notice.
TEST_F(CurveProjectionTest, DistanceOfArcsStandingOnAPlane) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const double s = std::sqrt(0.5), h = 100 * Res(), r = (9.0 + h * h) / (2.0 * h), half = std::asin(3.0 / r);
  const KROMathDirection x(-1, 0, 0);
  struct Case {
    const char* name;
    KROMathAxis axis;
    double radius, a0, a1, height;
  } cases[] = {
      {"upright half circle", KROMathAxis(KROMathPoint(5, 5, 0), x, KROMathDirection(0, 0, 1), x ^ KROMathDirection(0, 0, 1)),
       3.0, 0.0, KROPI, 3.0},
      {"hanging half circle",
       KROMathAxis(KROMathPoint(5, 5, 0), x, KROMathDirection(0, 0, -1), x ^ KROMathDirection(0, 0, -1)), 3.0, 0.0,
       KROPI, 3.0},
      {"half circle at 45 degrees",
       KROMathAxis(KROMathPoint(5, 5, 0), x, KROMathDirection(0, s, s), x ^ KROMathDirection(0, s, s)), 3.0, 0.0,
       KROPI, 3.0 * s},
      {"upright shallow arc",
       KROMathAxis(KROMathPoint(5, 5, h - r), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0),
                   KROMathDirection(0, 1, 0)),
       r, -half, half, h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROCircle* arc = f->CreateCircle(c.axis, c.radius, c.a0, c.a1);
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, arc, p, nullptr, 0, 0));
    ASSERT_EQ(op->GetNumberOfSolutions(), 1);
    Select(op.get(), 1);
    EXPECT_NEAR(op->GetDistance(), c.height, Res());
  }
}

// A whole circle standing upright on the plane z = 0 (centre (5,5,3),
// radius 3, in the plane y = 5), projected normally or along a direction of
// its own plane, has a segment for image, run there and back: the answer
// is exact, in pieces each running one way between the turning points
// (at angles 0 and pi normally, pi/4 and 5 pi/4 along (1,0,-1)),
// every point of a piece on the segment, its ends the feet of its range's
// ends, and the distance the farthest foot's.
TEST_F(CurveProjectionTest, UprightCircleHasASegmentForImage) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const KROMathDirection x(1, 0, 0), z(0, 0, 1);
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(5, 5, 3), x, z, x ^ z), 3.0, 0.0, 2.0 * KROPI);
  const struct {
    const char* name;
    bool normal;
    KROMathVector dir;
    double farthest;
    int pieces;  // the turning points split the circle's range [0, 2 pi]
  } cases[] = {{"normal", true, KROMathVector(0, 0, -1), 6.0, 2},
               {"along (1,0,-1)", false, KROMathVector(1, 0, -1), 6.0 * std::sqrt(2.0), 3}};
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, p, cs.normal ? nullptr : &cs.dir, 0, 0));
    ASSERT_EQ(op->GetNumberOfSolutions(), cs.pieces);
    double covered = 0.0, farthest = 0.0;
    for (int i = 1; i <= cs.pieces; ++i) {
      Select(op.get(), i);
      KROCrvLimits range;
      op->GetCurveRange(range);
      covered += range.GetHighValue() - range.GetLowValue();
      farthest = std::max(farthest, op->GetDistance());
      // Every point on the segment, the ends the feet of the range's ends.
      KROPCurve* pc = op->GetPCurve(i);
      KROCrvLimits lim;
      pc->GetLimits(lim);
      auto foot = [&](double t) {
        const KROMathPoint q = c->EvalPoint(t);
        return q + cs.dir * (-q.GetZ() / cs.dir.GetZ());
      };
      // x + z along (1,0,-1): 8 + 3 (cos w + sin w).
      const double x0 = cs.normal ? 2.0 : 8.0 - 3.0 * std::sqrt(2.0), x1 = cs.normal ? 8.0 : 8.0 + 3.0 * std::sqrt(2.0);
      for (int k = 0; k <= 16; ++k) {
        const KROMathPoint q = pc->EvalPoint(lim.GetParamAtRatio(k / 16.0));
        EXPECT_NEAR(q.GetY(), 5.0, 1e-12);
        EXPECT_NEAR(q.GetZ(), 0.0, 1e-12);
        EXPECT_GE(q.GetX(), x0 - 1e-9);
        EXPECT_LE(q.GetX(), x1 + 1e-9);
      }
      EXPECT_LT(pc->EvalPoint(lim.GetLowValue()).DistanceTo(foot(range.GetLowValue())), 1e-9);
      EXPECT_LT(pc->EvalPoint(lim.GetHighValue()).DistanceTo(foot(range.GetHighValue())), 1e-9);
    }
    EXPECT_NEAR(covered, 6.0 * KROPI, 1e-9);
    EXPECT_NEAR(farthest, cs.farthest, 1e-9);
  }
}

// Lay-on keeps the stretches within the resolution of the plane: a circle
// of radius 3 about z = 0 tilted so that its height is 2 res sin w keeps
// |sin w| <= 1/2, a third of the turn, in two pieces.
TEST_F(CurveProjectionTest, LayOnKeepsTheStretchesWithinTheResolution) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const double tilt = std::asin(2.0 * Res() / 3.0);
  const KROMathAxis axis(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0),
                         KROMathDirection(0, std::cos(tilt), std::sin(tilt)),
                         KROMathDirection(0, -std::sin(tilt), std::cos(tilt)));
  KROCircle* c = f->CreateCircle(axis, 3.0, -KROPIBY2, 1.5 * KROPI);
  const KROMathVector down(0, 0, -1);
  for (const KROMathVector* d : {static_cast<const KROMathVector*>(nullptr), &down}) {
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, p, d, 1, 0));
    ASSERT_EQ(op->GetNumberOfSolutions(), 2);
    double covered = 0.0;
    for (int i = 1; i <= 2; ++i) {
      Select(op.get(), i);
      KROCrvLimits range;
      op->GetCurveRange(range);
      covered += range.GetHighValue() - range.GetLowValue();
      EXPECT_LE(op->GetDistance(), Res() * (1.0 + 1e-9));
    }
    EXPECT_NEAR(covered, 3.0 * 2.0 * KROPI / 3.0, 1e-9);
  }
}

// A long line passing over a thin cylinder: the stretch where it projects
// is a two-hundredth of the line, away from any even split of the line;
// both sheets are found along the direction, and the normal feet on a
// narrow band of angles are found too.
TEST_F(CurveProjectionTest, ShortBranchesOfALongCurveAreFound) {
  std::unique_ptr<KROProjectionCrvSur> op(AcrossCylinder(0.5, -97.0, 103.0));
  ASSERT_EQ(op->GetNumberOfSolutions(), 2);
  for (int i = 1; i <= 2; ++i) {
    double dr, dz;
    Spread(op.get(), i, 0.5, 5.0, dr, dz);
    EXPECT_LT(dr, Res());
    EXPECT_LT(dz, Res());
    KROPCurve* pc = op->GetPCurve(i);
    KROCrvLimits lim;
    pc->GetLimits(lim);
    // The branches end where the two sheets meet (the line grazes the
    // cylinder): the feet move as the square root of the curve there.
    EXPECT_NEAR(std::fabs(pc->EvalPoint(lim.GetLowValue()).GetX()), 0.5, 10.0 * Res());
    EXPECT_NEAR(std::fabs(pc->EvalPoint(lim.GetHighValue()).GetX()), 0.5, 10.0 * Res());
  }
  // Normal feet: the band of angles pi/2 +- 0.01 about the y axis sees the
  // line at y = 10 where |x| <= 10 tan(0.01).
  KROCylinder* band = f->CreateCylinder(KROMathAxis(), 0.5, 0.0, 10.0, 0.5 * KROPI - 0.01, 0.5 * KROPI + 0.01);
  KROLine* m = f->CreateLine(KROMathPoint(-97, 10, 5), KROMathPoint(103, 10, 5));
  std::unique_ptr<KROProjectionCrvSur> np(CreateProjection(f, m, band, 0));
  ASSERT_EQ(np->GetNumberOfSolutions(), 1);
  Select(np.get(), 1);
  KROCrvLimits range;
  np->GetCurveRange(range);
  const KROMathPoint a = m->EvalPoint(range.GetLowValue()), b = m->EvalPoint(range.GetHighValue());
  EXPECT_NEAR(a.GetX(), -10.0 * std::tan(0.01), 10.0 * Res());
  EXPECT_NEAR(b.GetX(), 10.0 * std::tan(0.01), 10.0 * Res());
}

TEST_F(CurveProjectionTest, BadOptionsLeaveNothing) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROLine* l = f->CreateLine(KROMathPoint(0, 0, 5), KROMathPoint(3, 4, 7));
  const int before = f->GetNbObjects();
  const KROMathVector zero(0, 0, 0), down(0, 0, -1);
  EXPECT_EQ(Raised([&] { delete CreateProjection(f, l, p, &zero, 0, 0); }), "KROGeoOpInError:GeoOpInNullDirection");
  EXPECT_EQ(Raised([&] { delete CreateProjection(f, l, p, &down, 2, 0); }), "KROGeoOpInError:GeoOpInValue");
  EXPECT_EQ(f->GetNbObjects(), before);
  // A direction parallel to the plane meets nothing.
  const KROMathVector flat(1, 0, 0);
  std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, l, p, &flat, 0, 0));
  EXPECT_EQ(op->GetNumberOfSolutions(), 0);
  op.reset();
  EXPECT_EQ(f->GetNbObjects(), before);
}

// Unread solutions go with the operator, but the curve and the surface they
// were made on stay, even when nothing else uses them.
TEST_F(CurveProjectionTest, UnreadSolutionsLeaveTheInputs) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCircle* c = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, 2.0 * KROPI);
  const KROMathVector down(0, 0, -1);
  const int before = f->GetNbObjects();
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(f, c, p, &down, 0, 0));
    ASSERT_EQ(op->GetNumberOfSolutions(), 1);
  }
  EXPECT_TRUE(f->IsValidObject(p));
  EXPECT_TRUE(f->IsValidObject(c));
  EXPECT_EQ(f->GetNbObjects(), before);
}

}  // namespace
