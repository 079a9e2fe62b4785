// Timings of the volume calculator on the five solid primitives (cuboid,
// pyramid, cylinder, sphere, torus) at a precision of 1e-6: the volume
// alone, and every result (volume, wet area, centre, inertia), each
// iteration from scratch; then every result at a precision of 1e-9 on a
// sphere and on a box turned about two axes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "KRODynMassProperties3DPLX.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROSolidPyramid.h"
#include "KROSolidSphere.h"
#include "KROSolidTorus.h"

namespace {

const double kPrecision = 1.0e-6;

KROBody* Make(KROGeoFactory* f, int which) {
  switch (which) {
    case 0:
      return KROSolidCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                            KROMathPoint(0, 0, 30))
          .GetResult();
    case 1:
      return KROSolidPyramid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                             KROMathPoint(2, 2, 8))
          .GetResult();
    case 2: return KROSolidCylinder(f, KROMathPoint(1, 2, 3), KROMathPoint(1, 2, 13), 4.0).GetResult();
    case 3: return KROSolidSphere(f, KROMathPoint(1, 2, 3), 5.0).GetResult();
    case 4:
      return KROSolidTorus(f, KROMathAxis(), KROMathPoint(10, 0, 0), KROMathPoint(12, 0, 0)).GetResult();
    default: {
      // A box 10 x 7 x 3 turned about z by 0.3 and about x by 0.2.
      const double a = 0.3, b = 0.2, ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
      const KROMathPoint o(6, 5, 4);
      return KROSolidCuboid(f, o, o + KROMathVector(ca, cb * sa, sb * sa) * 10.0,
                            o + KROMathVector(-sa, cb * ca, sb * ca) * 7.0, o + KROMathVector(0, -sb, cb) * 3.0)
          .GetResult();
    }
  }
}

void Run(benchmark::State& state, bool all, double precision = kPrecision) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* body = Make(f, static_cast<int>(state.range(0)));
  double v = 0.0;
  for (auto _ : state) {
    KRODynMassProperties3DPLX mp(body, precision);
    if (all) {
      double a = 0;
      KROMathPoint c;
      KROMath3x3Matrix m;
      mp.Get(&v, &a, &c, &m);
      benchmark::DoNotOptimize(m);
    } else {
      v = mp.GetVolume();
      if (v == 0.0) state.SkipWithError("zero volume");
    }
    benchmark::DoNotOptimize(v);
  }
  state.counters["volume"] = v;
  PLXCloseRootContainer(f);
}

void BM_Volume(benchmark::State& state) { Run(state, false); }
void BM_AllResults(benchmark::State& state) { Run(state, true); }
void BM_AllResultsFine(benchmark::State& state) { Run(state, true, 1.0e-9); }

// 0 cuboid, 1 pyramid, 2 cylinder, 3 sphere, 4 torus.
BENCHMARK(BM_Volume)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllResults)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
// 3 sphere, 5 turned box.
BENCHMARK(BM_AllResultsFine)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
