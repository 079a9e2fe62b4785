// Timings of the skin assembly (the six faces of a box, each in its own
// body, sewn into one shell) and of the minimum distance between two solid
// tori 1 apart. Each iteration builds nothing but the measured result.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "KRODistanceMinTopo.h"
#include "KROHybAssembly.h"
#include "KROHybridFixtures.h"
#include "KROMathAxis.h"
#include "KROSolidTorus.h"

namespace {

void BM_BoxSewing(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  std::vector<KROBody*> inputs = hyb_test::BoxFaceBodies(f, 0.5 * 0.001);
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  for (auto _ : state) {
    std::unique_ptr<KROHybOperator> op(CreateHybSkinAssembly(f, &bodies, nullptr));
    op->SetFreezeMode(0);
    op->Run();
    KROBody* result = op->GetResult();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    op.reset();
    f->Remove(result, 0);
    state.ResumeTiming();
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_BoxSewing)->Unit(benchmark::kMicrosecond);

KROBody* Torus(KROGeoFactory* f, const KROMathPoint& c, double R, double m) {
  return KROSolidTorus(f, KROMathAxis(c), c + KROMathVector(R, 0, 0), c + KROMathVector(R + m, 0, 0)).GetResult();
}

void BM_DistanceTwoTori(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  // Radii 10 and 2: the outer equators 1 apart along x.
  KROBody* a = Torus(f, KROMathPoint(0, 0, 0), 10.0, 2.0);
  KROBody* b = Torus(f, KROMathPoint(25, 0, 0), 10.0, 2.0);
  double d = 0.0;
  for (auto _ : state) {
    std::unique_ptr<KRODistanceMinBodyBody> op(CreateDistanceMinTopo(f, a, b, 0));
    d = op->GetDistance();
    benchmark::ClobberMemory();
  }
  state.SetLabel("distance " + std::to_string(d));
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_DistanceTwoTori)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
