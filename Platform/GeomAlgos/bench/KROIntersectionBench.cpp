// Timings (microseconds) of the unseeded surface/surface intersections: the computation
// alone (Run), with the edge curves built (RunAndBuild), and OCCT's own
// surface intersection on the same trimmed surfaces at 1e-7 as a reference
// (Reference, its curves read).
#include <GeomAPI_IntSS.hxx>
#include <Geom_Curve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "KROBenchSurfaces.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"
#include "KROGeomOCCT.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Pair {
  KROGeoFactory* f;
  KROSurface* a;
  KROSurface* b;
};

Pair Make(int which) {
  Pair p;
  p.f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROGeoFactory* f = p.f;
  switch (which) {
    case 0:
      p.a = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
      p.b = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
      break;
    case 1:
      p.a = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
      p.b = f->CreatePlane(KROMathPoint(3, 0, 0), KROMathVector(1, 0, 0));
      break;
    case 2: {
      p.a = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
      KROMathAxis ax(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                     KROMathDirection(1, 0, 0));
      p.b = f->CreateCylinder(ax, 3.0, -10.0, 10.0, 0.0, 2.0 * kPi);
      break;
    }
    case 3: {
      KROMathAxis ax;
      p.a = f->CreateTorus(ax, 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
      p.b = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
      break;
    }
    case 6:
      p.a = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
      p.b = f->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1));
      break;
    case 7:
    case 8: {
      // The figure-eight of a sphere and a cylinder touching it inside:
      // the sphere's axis along z puts both poles on the curve (7), along
      // y none (8).
      const KROMathAxis axis = which == 7 ? KROMathAxis()
                                          : KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1),
                                                        KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0));
      p.a = f->CreateSphere(axis, 5.0);
      p.b = f->CreateCylinder(KROMathAxis(KROMathPoint(2.5, 0, 0)), 2.5, -6.0, 6.0, 0.0, 2.0 * kPi);
      break;
    }
    case 10: {
      // Plane/sphere in a turned frame: the sphere's poles off every axis,
      // the plane oblique to them.
      const KROMathAxis axis(KROMathPoint(1, -2, 0.5), KROMathDirection(0.6, 0.8, 0), KROMathDirection(-0.48, 0.36, 0.8),
                             KROMathDirection(0.64, -0.48, 0.6));
      p.a = f->CreatePlane(KROMathPoint(2, -1, 2), KROMathVector(0.3, 0.5, 1.0));
      p.b = f->CreateSphere(axis, 5.0);
      break;
    }
    case 9:
      // Two overlapping spheres: a circle.
      p.a = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
      p.b = f->CreateSphere(KROMathPoint(3, 2, 1), 4.0);
      break;
    default: {
      const int n = 6;
      KROKnotVector k = KROKnotVector::Uniform(3, n - 3, 0.0, 1.0);
      std::vector<KROMathPoint> poles;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double x = 10.0 * i / (n - 1), y = 10.0 * j / (n - 1);
          double z = 4.0 * std::sin(kPi * i / (n - 1)) * std::sin(kPi * j / (n - 1)) - 0.5 * y / 10.0;
          poles.emplace_back(x, y, z);
        }
      p.a = f->CreateNurbsSurface(k, k, poles);
      if (which == 4) {
        p.b = f->CreatePlane(KROMathPoint(0, 0, 1.5), KROMathVector(0.1, 0.0, 1.0));
      } else {
        // A second patch: a gently tilted, waved sheet across the bump.
        std::vector<KROMathPoint> sheet;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            double x = -1.0 + 12.0 * i / (n - 1), y = -1.0 + 12.0 * j / (n - 1);
            sheet.emplace_back(x, y, 1.5 + 0.05 * x + 0.4 * std::cos(kPi * j / (n - 1)));
          }
        p.b = f->CreateNurbsSurface(k, k, sheet);
      }
      break;
    }
  }
  // Kept by their owner: removing the results never takes them along.
  p.a->SetMode(1);
  p.b->SetMode(1);
  return p;
}

void Intersect(benchmark::State& state, bool build) {
  Pair p = Make(static_cast<int>(state.range(0)));
  int curves = 0;
  for (auto _ : state) curves = kro_bench::IntersectOnce(p.f, p.a, p.b, build);
  state.counters["curves"] = curves;
  PLXCloseRootContainer(p.f);
}

void BM_Reference(benchmark::State& state) {
  Pair p = Make(static_cast<int>(state.range(0)));
  Handle(Geom_Surface) a = kro_bench::Trimmed(p.a), b = kro_bench::Trimmed(p.b);
  int curves = 0;
  for (auto _ : state) {
    GeomAPI_IntSS inter(a, b, 1.0e-7);
    curves = inter.IsDone() ? inter.NbLines() : -1;
    for (int i = 1; i <= curves; ++i) benchmark::DoNotOptimize(inter.Line(i));
  }
  state.counters["curves"] = curves;
  PLXCloseRootContainer(p.f);
}

void BM_Run(benchmark::State& state) { Intersect(state, false); }
void BM_RunAndBuild(benchmark::State& state) { Intersect(state, true); }

// 0 plane/sphere, 1 cylinder/plane, 2 perpendicular cylinders, 3 torus/plane,
// 4 NURBS/plane, 5 NURBS/NURBS, 6 sphere/plane (the first case, swapped),
// 7 sphere/cylinder through the sphere's poles, 8 the same with the poles
// away, 9 sphere/sphere, 10 plane/sphere in a turned frame.
BENCHMARK(BM_Run)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunAndBuild)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
