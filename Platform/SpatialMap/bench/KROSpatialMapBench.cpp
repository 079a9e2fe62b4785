// Timings of the voxel maps on a mesh of about a million triangles (a sphere
// of radius 1) at a cell of a thousandth of its size: building the map,
// growing it, and a clash query between two such maps. Peak memory is
// reported as the counter "peak_MB" (the process's maximum resident size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "KROSiTestMeshes.h"
#include "KROSiIn3DMap.h"

using namespace kro_si_test;

namespace {

const double kCell = 2.0 / 1000.0;

const KRO3DBagRep& Sphere() {
  static std::unique_ptr<KRO3DBagRep> bag = Bag(SphereMesh(0, 0, 0, 1.0, 500));  // 4 * 500^2 triangles
  return *bag;
}

double PeakMB() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

void Voxelise(benchmark::State& state) {
  for (auto _ : state) {
    KROSiIn3DMap map(&Sphere(), 1, 2, 3, kCell, nullptr, nullptr, 1);
    benchmark::DoNotOptimize(map.GetCellCount());
  }
  state.counters["peak_MB"] = PeakMB();
}

void Grow(benchmark::State& state) {
  const KROSiIn3DMap map(&Sphere(), 1, 2, 3, kCell, nullptr, nullptr, 1);
  for (auto _ : state) {
    KROSiIn3DMap grown(map);
    grown.ExpandGrow(10 * kCell);
    benchmark::DoNotOptimize(grown.GetCellCount());
  }
  state.counters["peak_MB"] = PeakMB();
}

void Clash(benchmark::State& state) {
  const KROSiIn3DMap map(&Sphere(), 1, 2, 3, kCell, nullptr, nullptr, 1);
  const double apart[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2.01, 0, 0};  // just apart: every cell is looked at
  const double touching[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1.9, 0, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(KROSiIn3DMapClash(&map, nullptr, &map, state.range(0) ? touching : apart));
  }
  state.counters["peak_MB"] = PeakMB();
}

}  // namespace

BENCHMARK(Voxelise)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Grow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Clash)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
