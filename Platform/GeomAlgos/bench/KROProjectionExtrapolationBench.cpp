// Time of a curve projection along a direction (a circle onto a plane, a
// line through a cylinder), of the lay-on of a curve lying on a surface, and
// of the extrapolation of a NURBS curve by a length, with OCCT's projection
// of the circle onto the plane along the direction and its extension of the
// B-spline to a point alongside as references.
#include <GeomLib.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <benchmark/benchmark.h>

#include <memory>

#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"

namespace {

// Ties the root container to a scope: the constructor opens it and the destructor closes it. Each
// benchmark declares its Scene first and its operators inside the loop, so every operator is
// destroyed before the container it was created with is closed.
struct Scene {
  Scene() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Scene() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

void BM_CircleAlongDirectionOntoPlane(benchmark::State& state) {
  Scene s;
  KROPlane* p = s.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROCircle* c = s.f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, 2.0 * KROPI);
  const KROMathVector down(0, 0, -1);
  for (auto _ : state) {
    // The operator is built, queried and destroyed within the iteration, so the timing covers its
    // whole life and not just the projection.
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(s.f, c, p, &down, 0, 0));
    benchmark::DoNotOptimize(op->GetNumberOfSolutions());
  }
}
BENCHMARK(BM_CircleAlongDirectionOntoPlane);

void BM_OcctCircleAlongDirectionOntoPlane(benchmark::State& state) {
  Handle(Geom_Circle) c = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 3.0);
  Handle(Geom_Plane) p = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  for (auto _ : state) {
    // The last argument asks OCCT to keep the circle's parametrization on the projected curve.
    Handle(Geom_Curve) r = GeomProjLib::ProjectOnPlane(c, p, gp_Dir(0, 0, -1), Standard_True);
    benchmark::DoNotOptimize(r.get());
  }
}
BENCHMARK(BM_OcctCircleAlongDirectionOntoPlane);

void BM_LineThroughCylinder(benchmark::State& state) {
  Scene s;
  KROCylinder* cyl = s.f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  // At y = -10 the segment lies outside the cylinder of radius 2, and moving it along +y meets the
  // wall twice: at x = 0 at y = -2 and y = 2, at x = 1 at about y = -1.73 and y = 1.73.
  KROLine* l = s.f->CreateLine(KROMathPoint(-1, -10, 5), KROMathPoint(1, -10, 5));
  const KROMathVector along(0, 1, 0);
  for (auto _ : state) {
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(s.f, l, cyl, &along, 0, 0));
    benchmark::DoNotOptimize(op->GetNumberOfSolutions());
  }
}
BENCHMARK(BM_LineThroughCylinder);

void BM_LayOnCircleOnCylinder(benchmark::State& state) {
  Scene s;
  KROCylinder* cyl = s.f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  // The radius equals the cylinder's, so the arc of one radian already lies on the wall; the
  // lay-on below therefore gets no direction.
  KROCircle* c = s.f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 4)), 2.0, 0.25, 1.25);
  for (auto _ : state) {
    std::unique_ptr<KROProjectionCrvSur> op(CreateProjection(s.f, c, cyl, nullptr, 1, 0));
    benchmark::DoNotOptimize(op->GetNumberOfSolutions());
  }
}
BENCHMARK(BM_LayOnCircleOnCylinder);

// A fresh curve per iteration: the extrapolation changes it in place.
void BM_ExtrapolateNurbs(benchmark::State& state) {
  Scene s;
  // The multiplicities add up to 9, which is 5 poles + degree 3 + 1; a change to the poles below
  // must keep this balance.
  const KROKnotVector k(3, 0, {0.0, 1.0, 2.0}, {4, 1, 4});
  for (auto _ : state) {
    // Creating the curve and reading its limits stay untimed; the operator's destruction at the
    // end of the iteration is timed.
    state.PauseTiming();
    KRONurbsCurve* c = s.f->CreateNurbsCurve(k, {{0, 0, 0}, {2, 1, 0}, {4, -1, 1}, {6, 2, 0}, {8, 0, 0}});
    KROCrvLimits max;
    c->GetMaxLimits(max);
    state.ResumeTiming();
    std::unique_ptr<KROExtrapolCrv> op(CreateExtrapolation(s.f, c, max.GetHigh(), 5.0, 0));
    benchmark::DoNotOptimize(op->GetSolutionDiagnostic());
  }
}
BENCHMARK(BM_ExtrapolateNurbs);

void BM_OcctExtendBSplineToPoint(benchmark::State& state) {
  TColgp_Array1OfPnt poles(1, 5);
  const double xyz[5][3] = {{0, 0, 0}, {2, 1, 0}, {4, -1, 1}, {6, 2, 0}, {8, 0, 0}};
  // OCCT arrays start at 1 here, hence the shift.
  for (int i = 0; i < 5; ++i) poles.SetValue(i + 1, gp_Pnt(xyz[i][0], xyz[i][1], xyz[i][2]));
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  knots.SetValue(3, 2.0);
  mults.SetValue(1, 4);
  mults.SetValue(2, 1);
  mults.SetValue(3, 4);
  Handle(Geom_BSplineCurve) base = new Geom_BSplineCurve(poles, knots, mults, 3);
  gp_Pnt e;
  gp_Vec d;
  base->D1(base->LastParameter(), e, d);
  // The curve ends at (8, 0, 0) heading along (1, -1, 0), so 5 units along the unit tangent give
  // about (11.54, -3.54, 0). Normalizing needs a nonzero end derivative.
  const gp_Pnt target = e.Translated(d.Normalized() * 5.0);
  for (auto _ : state) {
    // The extension replaces the curve held by the handle, so each iteration starts from a copy of
    // the same base; the copy is timed.
    Handle(Geom_BoundedCurve) c = Handle(Geom_BSplineCurve)::DownCast(base->Copy());
    // Continuity order 2 is requested at the joint, and the last argument extends past the curve's
    // end rather than before its start.
    GeomLib::ExtendCurveToPoint(c, target, 2, Standard_True);
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_OcctExtendBSplineToPoint);

}  // namespace

BENCHMARK_MAIN();
