// Extrapolation of curves by a length: the arc added has the length asked
// (measured by the length operator), the old part does not move, and
// curves that cannot be carried on are left as they were.
#include <cmath>
#include <memory>

#include "AnalysisTestUtil.h"
#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROExtrapolation.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROCylinder.h"

namespace {

// Exercises the operators that lengthen curves and enlarge surfaces, and the ratio that compares a
// track's overshoot with the size of a patch. The operators have done their work when the create
// call returns, with no separate run, and they change the geometry they are given in place. The
// tests therefore sample points and limits first, create the operator, read its diagnostic (1 for
// done, 0 for left alone) and compare. Invalid arguments raise an error instead of giving a
// diagnostic. The container, the tolerance and the helper that turns a raised error into text come
// from the base fixture.
class ExtrapolationTest : public AnalysisTest {};

// One end of the curve and the arc length to add there; the length is positive at the low end too,
// where the parameter goes down.
struct EndCase {
  const char* name;
  bool high;
  double length;
};

class NurbsExtrapolationTest : public ExtrapolationTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(NurbsExtrapolationTest, AddsTheLengthAndKeepsTheCurve) {
  const EndCase& ec = GetParam();
  // The multiplicities add up to 9, which is the 5 poles plus degree 3 plus 1, as a cubic needs.
  KROKnotVector k(3, 0, {0.0, 1.0, 2.0}, {4, 1, 4});
  KRONurbsCurve* c = f->CreateNurbsCurve(k, {{0, 0, 0}, {2, 1, 0}, {4, -1, 1}, {6, 2, 0}, {8, 0, 0}});
  KROCrvLimits max0, cur0;
  c->GetMaxLimits(max0);
  c->GetLimits(cur0);
  // These samples have to be taken before the operator exists, because it modifies the curve
  // itself.
  KROMathPoint before[9];
  for (int i = 0; i <= 8; ++i) before[i] = c->EvalPoint(max0.GetParamAtRatio(i / 8.0));
  const KROCrvParam end = ec.high ? max0.GetHigh() : max0.GetLow();
  const KROMathVector tangent = c->EvalTangent(end);
  std::unique_ptr<KROExtrapolCrv> op(CreateExtrapolation(f, c, end, ec.length, 0));
  ASSERT_EQ(op->GetSolutionDiagnostic(), 1);
  const double t = op->GetEndParam().GetParam();
  KROCrvLimits max1, cur1;
  c->GetMaxLimits(max1);
  c->GetLimits(cur1);
  // The maximal limit on the extended side must be exactly the parameter the operator returns,
  // while the opposite limit stays where it was.
  EXPECT_DOUBLE_EQ(ec.high ? max1.GetHighValue() : max1.GetLowValue(), t);
  EXPECT_DOUBLE_EQ(ec.high ? max1.GetLowValue() : max1.GetHighValue(),
                   ec.high ? max0.GetLowValue() : max0.GetHighValue());
  // The current limits do not follow the maximal ones: the curve gains room to be used, but its
  // active window stays the same.
  EXPECT_DOUBLE_EQ(cur1.GetLowValue(), cur0.GetLowValue());
  EXPECT_DOUBLE_EQ(cur1.GetHighValue(), cur0.GetHighValue());
  KROMassProperties1D mp(c);
  // The length between parameters is signed and comes out negative at the low end, where t is
  // below the start, hence the absolute value.
  EXPECT_NEAR(std::fabs(mp.GetLengthFromParams(end.GetParam(), t)), ec.length, Res());
  // The ratios are applied to the old limits max0, so the same nine parameters are evaluated again
  // although the maximal range has grown.
  for (int i = 0; i <= 8; ++i) EXPECT_LT(c->EvalPoint(max0.GetParamAtRatio(i / 8.0)).DistanceTo(before[i]), 1e-12);
  // The extension leaves along the end tangent.
  const KROMathVector ahead = c->EvalTangent(KROCrvParam(end.GetParam() + (ec.high ? 1e-6 : -1e-6), c));
  // The product is the cosine of the angle between the two unit tangents; a tolerance of 1e-6 lets
  // them differ by about 0.0014 radians.
  EXPECT_NEAR(ahead * tangent, 1.0, 1e-6);
}

// The last argument turns the case name into the test name, which googletest requires to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ends, NurbsExtrapolationTest,
                         ::testing::Values(EndCase{"High", true, 5.0}, EndCase{"Low", false, 3.0},
                                           EndCase{"Short", true, 0.01}),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(ExtrapolationTest, LinesCirclesAndBadInput) {
  KROLine* l = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(3, 4, 0));
  KROCrvLimits max;
  l->GetMaxLimits(max);
  std::unique_ptr<KROExtrapolCrv> op(CreateExtrapolation(f, l, max.GetHigh(), 10.0, 0));
  ASSERT_EQ(op->GetSolutionDiagnostic(), 1);
  // On a straight line the distance between the end points equals the arc length, so no length
  // operator is needed here.
  EXPECT_NEAR(l->EvalPoint(op->GetEndParam()).DistanceTo(l->EvalPoint(max.GetHigh())), 10.0, 1e-9);
  // A circle is closed: nothing to carry on.
  KROCircle* c = f->CreateCircle(KROMathAxis(), 2.0, 0.0, KROPI);
  KROCrvLimits cmax;
  c->GetMaxLimits(cmax);
  std::unique_ptr<KROExtrapolCrv> cop(CreateExtrapolation(f, c, cmax.GetHigh(), 1.0, 0));
  // A closed curve is a regular outcome and not an error: nothing is raised, and the maximal
  // limits checked below are unchanged, although the circle was created over half a turn.
  EXPECT_EQ(cop->GetSolutionDiagnostic(), 0);
  KROCrvLimits after;
  c->GetMaxLimits(after);
  EXPECT_DOUBLE_EQ(after.GetHighValue(), cmax.GetHighValue());
  // Bad input.
  EXPECT_EQ(Raised([&] { delete CreateExtrapolation(f, nullptr, max.GetHigh(), 1.0, 0); }),
            "KROGeoOpInError:GeoOpInNullCurve");
  // The delete would free the operator if the call returned one; when it raises, as expected,
  // there is nothing to delete.
  EXPECT_EQ(Raised([&] { delete CreateExtrapolation(f, l, max.GetHigh(), 0.0, 0); }), "KROGeoOpInError:GeoOpInValue");
  // The parameter 1.0 lies inside the line, and a start that is not an end of the curve is
  // refused.
  EXPECT_EQ(Raised([&] { delete CreateExtrapolation(f, l, KROCrvParam(1.0, l), 1.0, 0); }),
            "KROGeoOpInError:GeoOpInValue");
}

// A bicubic patch over [0, 1]^2, not flat.
KRONurbsSurface* Patch(KROGeoFactory* f) {
  // A single span with fourfold end knots makes a patch of 4 by 4 poles that passes through its
  // corner poles.
  KROKnotVector k(3, 0, {0.0, 1.0}, {4, 4});
  std::vector<KROMathPoint> poles;
  // The u index is the outer loop, the order in which the surface expects its poles. The height
  // mixes a repeating step with a product term: pole (1, 1) lies at 1 - 0.083 = 0.917, pole (3, 3)
  // at 0 - 0.75 = -0.75.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) poles.emplace_back(i, j, ((i + j) % 3) * 0.5 - 0.25 * i * j / 3.0);
  return f->CreateNurbsSurface(k, k, poles);
}

// The side code picks the borders to move: 1 is low u, 2 high u, 3 low v, 5 both low ones and 8
// both high ones. The growths du and dv are positive parameter lengths counted from the corner
// point, whatever the side.
struct SurfaceCase {
  const char* name;
  int side;
  double corner;  // both coordinates of the corner
  double du, dv;
  double u0, u1, v0, v1;  // the maximal limits after
};

class SurfaceExtrapolationTest : public ExtrapolationTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceExtrapolationTest, GrowsTheSidesAskedAndKeepsThePatch) {
  const SurfaceCase& sc = GetParam();
  KRONurbsSurface* s = Patch(f);
  KROSurLimits cur0;
  s->GetLimits(cur0);
  KROMathPoint before[5][5];
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) s->Evaluate(i / 4.0, j / 4.0, &before[i][j]);
  // The call enlarges the patch itself, so the limits and the 25 points compared below had to be
  // saved above.
  std::unique_ptr<KROExtrapolSurface> op(
      KROCreateExtrapolSurface(f, s, KROSurParam(sc.corner, sc.corner), sc.side, sc.du, sc.dv, 0));
  ASSERT_EQ(op->GetSolutionDiagnostic(), 1);
  KROSurLimits max, cur;
  s->GetMaxLimits(max);
  s->GetLimits(cur);
  double u0, u1, v0, v1;
  max.GetExtremities(u0, u1, v0, v1);
  EXPECT_NEAR(u0, sc.u0, 1e-12);
  EXPECT_NEAR(u1, sc.u1, 1e-12);
  EXPECT_NEAR(v0, sc.v0, 1e-12);
  EXPECT_NEAR(v1, sc.v1, 1e-12);
  double c0, c1, c2, c3, d0, d1, d2, d3;
  cur.GetExtremities(c0, c1, c2, c3);
  cur0.GetExtremities(d0, d1, d2, d3);
  // Exact equality is meant here: the current window must be left alone, not recomputed to nearly
  // the same values.
  EXPECT_EQ(c0, d0);
  EXPECT_EQ(c1, d1);
  EXPECT_EQ(c2, d2);
  EXPECT_EQ(c3, d3);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      KROMathPoint p;
      s->Evaluate(i / 4.0, j / 4.0, &p);
      EXPECT_LT(p.DistanceTo(before[i][j]), Res()) << i << " " << j;
    }
  // The new part joins the old one with the tangent plane of the border.
  const double out = sc.side == 1 || sc.side == 5 || sc.side == 3 ? -1e-6 : 1.0 + 1e-6;
  // One parameter lies on the old border and the other 1e-6 beyond it, on the low or the high side
  // depending on the side code.
  const double in = out < 0.0 ? 0.0 : 1.0;
  KROMathDirection n0, n1;
  ASSERT_TRUE(s->EvaluateNormal(in, in, n0));
  // Just the directions that grow step outside. For LowU the normal at (0, 0) is compared with the
  // one at (-1e-6, 0).
  ASSERT_TRUE(s->EvaluateNormal(sc.du > 0 ? out : in, sc.dv > 0 ? out : in, n1));
  EXPECT_NEAR(n0 * n1, 1.0, 1e-4);
}

// A limit moves to the corner plus or minus the growth if that passes the old border: HighU gives
// 1 + 0.3 = 1.3. In Within the target 0.5 + 0.2 = 0.7 is already covered, so the limits stay at 1
// and the diagnostic is still 1.
INSTANTIATE_TEST_SUITE_P(
    Sides, SurfaceExtrapolationTest,
    ::testing::Values(SurfaceCase{"LowU", 1, 0.0, 0.2, 0.0, -0.2, 1.0, 0.0, 1.0},
                      SurfaceCase{"LowV", 3, 0.0, 0.0, 0.5, 0.0, 1.0, -0.5, 1.0},
                      SurfaceCase{"LowBoth", 5, 0.0, 0.2, 0.2, -0.2, 1.0, -0.2, 1.0},
                      SurfaceCase{"HighU", 2, 1.0, 0.3, 0.0, 0.0, 1.3, 0.0, 1.0},
                      SurfaceCase{"HighBoth", 8, 1.0, 0.2, 0.2, 0.0, 1.2, 0.0, 1.2},
                      SurfaceCase{"Within", 8, 0.5, 0.2, 0.2, 0.0, 1.0, 0.0, 1.0}),
    [](const ::testing::TestParamInfo<SurfaceCase>& i) { return std::string(i.param.name); });

TEST_F(ExtrapolationTest, AnalyticAndClosedSurfacesKeepTheirLimits) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurLimits max0, max1;
  plane->GetMaxLimits(max0);
  // The target (10 + 2, 20 + 4) = (12, 24) already lies in the plane's maximal limits, so the
  // request counts as met.
  std::unique_ptr<KROExtrapolSurface> in(KROCreateExtrapolSurface(f, plane, KROSurParam(10, 20), 8, 2, 4, 0));
  EXPECT_EQ(in->GetSolutionDiagnostic(), 1);  // within the model
  // Four model sizes below u = 0 is past what the plane may cover; the diagnostic is then 0 and
  // the low u limit must not have moved.
  const double far = 4.0 * f->GetModelSize();
  std::unique_ptr<KROExtrapolSurface> out(KROCreateExtrapolSurface(f, plane, KROSurParam(0, 0), 1, far, 0, 0));
  EXPECT_EQ(out->GetSolutionDiagnostic(), 0);
  plane->GetMaxLimits(max1);
  EXPECT_EQ(max1.GetLow().GetU(), max0.GetLow().GetU());
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, KROPI);
  // The parameter u is an arc length, so a full turn at radius 5 is about 31.4; the 100 asked for
  // cannot fit and is turned down.
  std::unique_ptr<KROExtrapolSurface> around(KROCreateExtrapolSurface(f, cyl, KROSurParam(0, 0), 1, 100.0, 0, 0));
  EXPECT_EQ(around->GetSolutionDiagnostic(), 0);
  // Bad input.
  EXPECT_EQ(Raised([&] { delete KROCreateExtrapolSurface(f, nullptr, KROSurParam(0, 0), 1, 1, 0, 0); }),
            "KROGeoOpInError:GeoOpInNullSurface");
  EXPECT_EQ(Raised([&] { delete KROCreateExtrapolSurface(f, plane, KROSurParam(0, 0), 6, 1, 0, 0); }),
            "KROGeoOpInError:GeoOpInValue");
  // The growth is a magnitude and the side gives its direction, so a negative value is refused.
  EXPECT_EQ(Raised([&] { delete KROCreateExtrapolSurface(f, plane, KROSurParam(0, 0), 1, -1, 0, 0); }),
            "KROGeoOpInError:GeoOpInValue");
}

struct RatioCase {
  const char* name;
  KROMathPoint a, b;  // the track
  double u, v;        // the vertex
  double ratio;
};

class HeuristicRatioTest : public ExtrapolationTest, public ::testing::WithParamInterface<RatioCase> {};

// On the plane z = 0 over [0, 10] x [0, 20]: the track's length beyond the
// nearest border over the box's size across it.
TEST_P(HeuristicRatioTest, TrackBeyondOverPatchAcross) {
  const RatioCase& rc = GetParam();
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  // The plane's axes are x and y from the origin, so the box and the track's coordinates can be
  // compared directly.
  KROSurLimits box(0, 10, 0, 20, plane);
  KROLine* track = f->CreateLine(rc.a, rc.b);
  KROCrvLimits tl;
  track->GetLimits(tl);
  KROSurParam exit;
  EXPECT_NEAR(GetExtrapolSurfaceHeuristicRatio(plane, box, track, tl, KROSurParam(rc.u, rc.v), exit), rc.ratio,
              1e-9);
}

// HighU runs 14 - 10 = 4 beyond a patch 10 wide, giving 0.4; LowV runs 5 beyond one 20 high,
// giving 0.25. Inside stops 2 short of the border and still counts 2 / 10 = 0.2. Clamped would
// give 85 / 10 = 8.5 but is held at 4.
INSTANTIATE_TEST_SUITE_P(
    Tracks, HeuristicRatioTest,
    ::testing::Values(RatioCase{"HighU", {4, 10, 0}, {14, 10, 0}, 10, 10, 0.4},
                      RatioCase{"LowV", {5, 3, 0}, {5, -5, 0}, 5, 0, 0.25},
                      RatioCase{"Inside", {2, 2, 0}, {8, 2, 0}, 10, 2, 0.2},
                      RatioCase{"Clamped", {5, 10, 0}, {95, 10, 0}, 10, 10, 4.0}),
    [](const ::testing::TestParamInfo<RatioCase>& i) { return std::string(i.param.name); });

TEST_F(ExtrapolationTest, HeuristicRatioAcrossACylinder) {
  // Around a half cylinder r = 5 (u the arc length), a vertical track
  // leaving the top at u = 2 by 3: across the top the patch measures 10.
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, KROPI);
  KROSurLimits box;
  cyl->GetLimits(box);
  KROMathPoint top;
  cyl->Evaluate(2.0, 10.0, &top);
  KROLine* track = f->CreateLine(top - KROMathVector(0, 0, 4), top + KROMathVector(0, 0, 3));
  KROCrvLimits tl;
  track->GetLimits(tl);
  KROSurParam exit;
  EXPECT_NEAR(GetExtrapolSurfaceHeuristicRatio(cyl, box, track, tl, KROSurParam(2.0, 10.0), exit), 0.3, 1e-9);
  // The exit parameter is that of the track's far end, 10 + 3, on the surface carried on past the
  // box and not on its border.
  EXPECT_NEAR(exit.GetV(), 13.0, 1e-9);
  EXPECT_EQ(Raised([&] { GetExtrapolSurfaceHeuristicRatio(cyl, box, nullptr, tl, KROSurParam(0, 0), exit); }),
            "KROGeoOpInError:GeoOpInNullCurve");
}

}  // namespace

TEST_F(ExtrapolationTest, ANurbsSurfaceIsCarriedOnPastOneSide) {
  // A gently curved bicubic patch over [0, 1]^2 about 10 across.
  const KROKnotVector k(3, 0, {0.0, 1.0}, {4, 4});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) poles.emplace_back(10.0 * i / 3, 10.0 * j / 3, 0.3 * std::sin(i + j));
  KRONurbsSurface* s = f->CreateNurbsSurface(k, k, poles);
  KROMathPoint before[5][5];
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) before[i][j] = s->EvalPoint(i / 4.0, j / 4.0);
  const KROMathPoint edge = s->EvalPoint(1.0, 0.5);
  // This operator takes one side and a vector in space whose length, 4, says how far to go; side 2
  // is high u, where the patch faces along x.
  std::unique_ptr<KROExtrapolSurfSide> op(CreateExtrapolation(f, s, 2, KROMathVector(4, 0, 0)));
  ASSERT_EQ(op->GetSolutionDiagnostic(), 1);
  KROSurLimits limits, max;
  s->GetLimits(limits);
  s->GetMaxLimits(max);
  // Unlike KROCreateExtrapolSurface, this operator moves the current limits along with the maximal
  // ones. The new u value itself is left open, and the distance in space below checks the length.
  EXPECT_GT(limits.GetUMax(), 1.0);
  EXPECT_DOUBLE_EQ(limits.GetUMin(), 0.0);
  EXPECT_DOUBLE_EQ(limits.GetVMin(), 0.0);
  EXPECT_DOUBLE_EQ(limits.GetVMax(), 1.0);
  EXPECT_DOUBLE_EQ(max.GetUMax(), limits.GetUMax());
  // The old window is kept; the new border lies about the length beyond.
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) EXPECT_LT(s->EvalPoint(i / 4.0, j / 4.0).DistanceTo(before[i][j]), 1e-9);
  // The straight distance to the old border point only approximates the length along the slightly
  // curved patch, hence the wide tolerance.
  EXPECT_NEAR(s->EvalPoint(limits.GetUMax(), 0.5).DistanceTo(edge), 4.0, 0.1);
}

TEST_F(ExtrapolationTest, AnalyticSurfacesGrowTheirLimits) {
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  // The plane is first cut down to a unit square, so that growth on one side shows in its current
  // limits.
  p->SetLimits(KROSurLimits(0, 1, 0, 1));
  std::unique_ptr<KROExtrapolSurfSide> low(CreateExtrapolation(f, p, 3, KROMathVector(0, -2, 0)));
  ASSERT_EQ(low->GetSolutionDiagnostic(), 1);
  KROSurLimits limits;
  p->GetLimits(limits);
  EXPECT_NEAR(limits.GetVMin(), -2, 1e-12);
  EXPECT_DOUBLE_EQ(limits.GetVMax(), 1);
  EXPECT_DOUBLE_EQ(limits.GetUMax(), 1);
  // A cylinder grows around by the length (its parameter runs as arc
  // length), up to one turn.
  KROCylinder* c = f->CreateCylinder(KROMathAxis(), 2, 0, 5, 0, KROPIBY2);
  c->GetLimits(limits);
  // A quarter turn at radius 2 spans 2 * pi / 2, about 3.14; the first extension should bring it
  // to about 4.14.
  const double quarter = limits.GetUMax();
  std::unique_ptr<KROExtrapolSurfSide> around(CreateExtrapolation(f, c, 2, KROMathVector(0, 1, 0)));
  c->GetLimits(limits);
  EXPECT_NEAR(limits.GetUMax(), quarter + 1, 1e-12);
  // This starts from the cylinder already grown by 1. A further 100 would wrap around many times,
  // so the range is held at one period, about 12.57.
  std::unique_ptr<KROExtrapolSurfSide> far(CreateExtrapolation(f, c, 2, KROMathVector(0, 100, 0)));
  c->GetLimits(limits);
  EXPECT_NEAR(limits.GetUMax() - limits.GetUMin(), c->GetUPeriod(), 1e-12);
  EXPECT_NEAR(c->GetUPeriod(), 4 * KROPI, 1e-12);
  // Side 5, a corner for KROCreateExtrapolSurface, is not accepted here, where one side is
  // extended at a time.
  EXPECT_THROW(CreateExtrapolation(f, c, 5, KROMathVector(0, 1, 0)), KROErrorThrow);
  EXPECT_THROW(CreateExtrapolation(f, c, 1, KROMathVector()), KROErrorThrow);
  // The cast gives the null pointer a surface type, as CreateExtrapolation is also overloaded for
  // curves.
  EXPECT_THROW(CreateExtrapolation(f, static_cast<KROSurface*>(nullptr), 1, KROMathVector(1, 0, 0)), KROErrorThrow);
}
