// Timings of the volume calculator on the cuboid and the sphere: each
// iteration computes volume, wet area, centre and inertia from scratch.
#include <benchmark/benchmark.h>

#include "KRODynMassProperties3DPLX.h"
#include "KROSolidFixtures.h"

namespace {

void RunAll(KROBody* body) {
  KRODynMassProperties3DPLX mp(body, 0.01);
  double v = 0, a = 0;
  KROMathPoint c;
  KROMath3x3Matrix m;
  mp.Get(&v, &a, &c, &m);
  benchmark::DoNotOptimize(v);
  benchmark::DoNotOptimize(m);
}

void BM_MassPropertiesCuboid(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid s = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                            KROMathPoint(0, 0, 30));
  for (auto _ : state) RunAll(s.body);
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_MassPropertiesCuboid)->Unit(benchmark::kMicrosecond);

void BM_MassPropertiesSphere(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid s = kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 5.0);
  for (auto _ : state) RunAll(s.body);
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_MassPropertiesSphere)->Unit(benchmark::kMicrosecond);

void BM_VolumeOnlySphere(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid s = kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 5.0);
  for (auto _ : state) {
    KRODynMassProperties3DPLX mp(s.body, 0.01);
    benchmark::DoNotOptimize(mp.GetVolume());
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_VolumeOnlySphere)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
