// Time of one closure query (position and normal continuity, both senses
// as needed) per kind of surface, with OCCT's position-only closure test of
// the same surface alongside as a reference.
#include <GeomLib.hxx>
#include <Geom_Surface.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "KROCylinder.h"
#include "KRORevolutionSurface.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROSurLimits.h"
#include "KROSurfaceClosure.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Case {
  KROGeoFactory* f;
  KROSurface* s;
  int iso;
};

// The nine poles and weights of a whole circle of quadratic arcs.
const double kCx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, kCy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
const KROKnotVector kCircle(2, 0, {0.0, 0.25, 0.5, 0.75, 1.0}, {3, 2, 2, 2, 3});


Case Make(int which) {
  Case c;
  c.f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROGeoFactory* f = c.f;
  const double h = 1.0 / std::sqrt(2.0);
  switch (which) {
    case 0:
      c.s = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
      c.iso = 1;
      break;
    case 1: {  // a rational torus, R 10, r 2
      std::vector<KROMathPoint> poles;
      std::vector<double> weights;
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
          const double rr = 10.0 + 2.0 * kCx[j];
          poles.emplace_back(rr * kCx[i], rr * kCy[i], 2.0 * kCy[j]);
          weights.push_back((i % 2 ? h : 1.0) * (j % 2 ? h : 1.0));
        }
      c.s = f->CreateNurbsSurface(kCircle, kCircle, poles, &weights);
      c.iso = 1;
      break;
    }
    case 2: {  // a bicubic tube of 12 x 10 poles, its last rows the first ones
      const int nu = 12, nv = 10;
      std::vector<KROMathPoint> poles;
      for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
          // Rows nu - 3 .. nu - 1 repeat rows 0 .. 2: closed, tangent.
          const int k = i >= nu - 3 ? i - (nu - 3) : i;
          const double t = 2.0 * kPi * k / (nu - 3), z = j;
          poles.emplace_back(4.0 * std::cos(t), 4.0 * std::sin(t) + 0.3 * std::sin(z), z);
        }
      c.s = f->CreateNurbsSurface(KROKnotVector::Uniform(3, nu - 3), KROKnotVector::Uniform(3, nv - 3), poles);
      c.iso = 1;
      break;
    }
    case 3:    // a whole revolution of a cubic profile of 20 poles: one meridian twice
    case 4: {  // short of a whole turn by 1e-5: the meridians bounded apart
      std::vector<KROMathPoint> poles;
      for (int j = 0; j < 20; ++j) poles.emplace_back(3.0 + std::sin(0.7 * j), 0.0, j);
      KRONurbsCurve* profile = f->CreateNurbsCurve(KROKnotVector::Uniform(3, 17), poles);
      c.s = f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0,
                                       2.0 * kPi - (which == 4 ? 1.0e-5 : 0.0));
      c.iso = 2;
      break;
    }
  }
  return c;
}

void BM_Closure(benchmark::State& state) {
  Case c = Make(static_cast<int>(state.range(0)));
  KROSurLimits lim;
  c.s->GetLimits(lim);
  KROSurfaceClosure closure(c.f, c.s, &lim, c.iso);
  int g1 = 0;
  for (auto _ : state) {
    closure.SetLimits(lim);
    g1 = closure.IsClosedG1();
    benchmark::DoNotOptimize(g1);
  }
  state.counters["G1"] = g1;
}

void BM_Reference(benchmark::State& state) {
  Case c = Make(static_cast<int>(state.range(0)));
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  kro_platform::KROGetOCCTSurface(c.s, g, map);
  Standard_Boolean uc = Standard_False, vc = Standard_False;
  for (auto _ : state) {
    GeomLib::IsClosed(g, 0.001, uc, vc);
    benchmark::DoNotOptimize(uc);
  }
  state.counters["closed"] = (uc || vc) ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_Closure)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
