// Fitting to NURBS in the input's own parameters: exact conversions of
// lines, conics and B-splines, approximations of surfaces and pcurves
// within tolerance, on turned axes, across seams and up to poles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROCrvLimits.h"
#include "KROEllipse.h"
#include "KROError.h"
#include "KROFittingOperators.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCircle.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"

namespace {

// Fits NURBS curves, pcurves and surfaces to analytic inputs and measures each fit against its
// input. Each test makes its input in a fresh factory, hands it to a fitting operator with a
// tolerance, then evaluates input and fit at matching parameters, so a fit with the right shape
// but shifted parameters also fails. Curve fits in space are read through the operator's
// MapParameter, while surface and pcurve fits are evaluated at the input's own parameters. The
// last test checks that bad tolerances and results read too early raise errors.
constexpr double kTolerance = 0.001;
// Bound for conversions that should be exact: a million times tighter than kTolerance, it leaves
// room for rounding only.
constexpr double kExact = 1.0e-9;

// The operators are released through Remove() instead of delete, so unique_ptr needs these
// deleters. The operators go at the end of the test body, before TearDown closes the factory they
// were made with.
struct CurveOpDeleter {
  void operator()(KROCrvFittingToNurbsCrv* op) const { op->Remove(); }
};
struct SurfaceOpDeleter {
  void operator()(KROSurFittingToNurbsSur* op) const { op->Remove(); }
};

class Fitting : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// The two vectors are perpendicular (1*2 - 2*1 + 2*0 = 0), so z ^ x = (-2, 4, 5) completes a
// right-handed frame. No axis of it lies along a world axis, so a fit that ignored the input's
// placement would show.
KROMathAxis Turned(const KROMathPoint& origin) {
  const KROMathVector z(1, -2, 2), x(2, 1, 0);
  return KROMathAxis(origin, KROMathDirection(x), KROMathDirection(z ^ x), KROMathDirection(z));
}

// Largest distance between the fitted surface and the input at the same
// (u, v) over an n x n grid of the input's limits, its edges included.
double SurfaceDeviation(const KROSurface* input, const KROSurface* fit, int n) {
  KROSurLimits lim;
  input->GetLimits(lim);
  const double u0 = lim.GetLow().GetU(), v0 = lim.GetLow().GetV();
  const double du = lim.GetHigh().GetU() - u0, dv = lim.GetHigh().GetV() - v0;
  double worst = 0.0;
  // Both loops run to n inclusive so that the limits themselves are sampled: n = 16 gives 17 x 17
  // = 289 points.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double u = u0 + du * i / n, v = v0 + dv * j / n;
      worst = std::fmax(worst, input->EvalPoint(u, v).DistanceTo(fit->EvalPoint(u, v)));
    }
  return worst;
}

}  // namespace

TEST_F(Fitting, LinesAndEllipsesConvertExactly) {
  const KROCrvLimits lim(KROCrvParam(-2.0), KROCrvParam(7.0));
  KROLine* line = f->CreateLine(KROMathPoint(1, 2, 3), KROMathVector(0, 0.6, -0.8), &lim);
  // With a last argument of 0 the operator runs on creation, which is why its results are read
  // below without a Run call.
  std::unique_ptr<KROCrvFittingToNurbsCrv, CurveOpDeleter> op(CreateCrvFittingToNurbsCrv(f, line, kTolerance, 0, 0));
  KRONurbsCurve* n = op->GetNurbsCurve();
  EXPECT_EQ(n->GetDegree(), 1);
  // Both ends and one inner parameter are compared; MapParameter turns the line's parameter into
  // the fit's.
  for (double t : {-2.0, 0.5, 7.0}) EXPECT_LT(n->EvalPoint(op->MapParameter(t)).DistanceTo(line->EvalPoint(t)), kExact);

  // An ellipse on a turned plane over 300 degrees: rational, exact, its
  // parameters found by points.
  const KROMathAxis axis = Turned(KROMathPoint(-1, 0, 2));
  KROEllipse* ellipse = f->CreateEllipse(5.0, 2.0, KROMathPlane(axis.GetOrigin(), axis.GetFirstDirection(),
                                                                 axis.GetSecondDirection()),
                                         0.3, 0.3 + 300.0 * KRODegreeToRadian);
  std::unique_ptr<KROCrvFittingToNurbsCrv, CurveOpDeleter> eop(
      CreateCrvFittingToNurbsCrv(f, ellipse, kTolerance, 0, 0));
  KRONurbsCurve* en = eop->GetNurbsCurve();
  EXPECT_TRUE(en->IsRational());
  // Compared with exactly 0.0, not a tolerance: an exact conversion has no approximation error to
  // report.
  EXPECT_EQ(eop->GetMaxError(), 0.0);
  KROCrvLimits el;
  ellipse->GetLimits(el);
  for (int i = 0; i <= 10; ++i) {
    // Eleven parameters 30 degrees apart, both ends of the arc among them.
    const double t = el.GetLowValue() + el.GetLength() * i / 10.0;
    EXPECT_LT(en->EvalPoint(eop->MapParameter(t)).DistanceTo(ellipse->EvalPoint(t)), kExact) << i;
  }
  // A NURBS curve is its own fit.
  KRONurbsCurve* given = f->CreateNurbsCurve(KROKnotVector(2, 0, {0, 1}, {3, 3}), {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  std::unique_ptr<KROCrvFittingToNurbsCrv, CurveOpDeleter> gop(CreateCrvFittingToNurbsCrv(f, given, kTolerance, 0, 0));
  // Pointer equality: the operator hands back the given curve itself, not an equal copy.
  EXPECT_EQ(gop->GetNurbsCurve(), given);
}

TEST_F(Fitting, SurfacesKeepTheirParametersAcrossSeamsAndToPoles) {
  // A torus piece about a turned axis crossing its u seam, and a whole
  // sphere (its poles included).
  KROTorus* torus = f->CreateTorus(Turned(KROMathPoint(2, 0, 1)), 6.0, -1.0, 2.5, 1.5, -2.0, 3.0);
  std::unique_ptr<KROSurFittingToNurbsSur, SurfaceOpDeleter> top(CreateSurFittingToNurbsSur(f, torus, kTolerance, 0, 0));
  KRONurbsSurface* tn = top->GetNurbsSurface();
  // The operator's own error figure is checked first, then the deviation is measured
  // independently, so a wrong figure cannot hide a bad fit.
  EXPECT_LE(top->GetMaxError(), kTolerance);
  EXPECT_LT(SurfaceDeviation(torus, tn, 16), kTolerance);
  // C2: degree 3 at least in both directions.
  EXPECT_GE(tn->GetUDegree(), 3);
  EXPECT_GE(tn->GetVDegree(), 3);

  KROSphere* sphere = f->CreateSphere(Turned(KROMathPoint(0, 0, 0)), 7.0);
  std::unique_ptr<KROSurFittingToNurbsSur, SurfaceOpDeleter> sop(CreateSurFittingToNurbsSur(f, sphere, kTolerance, 0, 0));
  // The grid takes in the edges of the limits, so the rows where the sphere shrinks to a pole are
  // measured too.
  EXPECT_LT(SurfaceDeviation(sphere, sop->GetNurbsSurface(), 16), kTolerance);
}

TEST_F(Fitting, PCurvesInTheirSurfaceParameters) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 1, 1));
  KROPCircle* circle = f->CreatePCircle(2.0, KROSurParam(1, -1), 0.5, 4.0, plane);
  std::unique_ptr<KROCrvFittingToNurbsCrv, CurveOpDeleter> op(CreateCrvFittingToNurbsCrv(f, circle, kTolerance, 0, 0));
  KROPNurbs* pn = op->GetNurbsPCurve();
  // An assertion that stops the test, since pn is dereferenced from here on.
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(pn->GetSurface(), static_cast<KROSurface*>(plane));
  KROCrvLimits lim;
  circle->GetLimits(lim);
  double worst = 0.0;
  for (int i = 0; i <= 40; ++i) {
    const double t = lim.GetLowValue() + lim.GetLength() * i / 40.0;
    // The pcurve fit is evaluated at t itself, without MapParameter, so it has to share the
    // circle's parameter.
    const KROSurParam a = circle->EvalSurParam(t), b = pn->EvalSurParam(t);
    // This distance is in the plane's (u, v), not in space; the space curve is measured separately
    // below.
    worst = std::fmax(worst, std::hypot(a.GetU() - b.GetU(), a.GetV() - b.GetV()));
  }
  EXPECT_LT(worst, kTolerance);
  // In space too, in the same parameter.
  KRONurbsCurve* space = op->GetNurbsCurve();
  for (int i = 0; i <= 10; ++i) {
    const double t = lim.GetLowValue() + lim.GetLength() * i / 10.0;
    EXPECT_LT(space->EvalPoint(op->MapParameter(t)).DistanceTo(circle->EvalPoint(t)), kTolerance) << i;
  }
}

TEST_F(Fitting, Refusals) {
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  // Zero is the boundary case: a tolerance has to be strictly positive, even for a line that
  // converts exactly.
  for (double tolerance : {0.0, -1.0}) {
    bool refused = false;
    // The result is dropped because creation itself should raise; if it does not, refused stays
    // false and the check after the block fails.
    KRO_TRY { CreateCrvFittingToNurbsCrv(f, line, tolerance, 0, 0); }
    KRO_CATCH(KROError, e) { refused = e != nullptr; }
    KRO_ENDTRY
    EXPECT_TRUE(refused) << tolerance;
  }
  // Read before a run.
  std::unique_ptr<KROCrvFittingToNurbsCrv, CurveOpDeleter> op(CreateCrvFittingToNurbsCrv(f, line, kTolerance, 0, 1));
  // The last argument 1 creates the operator without running it, so it has no result yet.
  bool refused = false;
  KRO_TRY { op->GetNurbsCurve(); }
  KRO_CATCH(KROError, e) { refused = e != nullptr; }
  KRO_ENDTRY
  EXPECT_TRUE(refused);
}
