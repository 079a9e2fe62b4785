// Timings of the kernel booleans: union, difference and intersection of two
// boxes in general position, a box minus a cylinder through it, a box
// intersected with a sphere. Each iteration builds the operands in a new
// factory (not timed) and runs one boolean.
#include <benchmark/benchmark.h>

#include <cmath>

#include "KROGeoFactory.h"
#include "KROSolidFixtures.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"

namespace {

KROBody* Box(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
             const KROMathVector& w) {
  return kro_test::BuildCuboid(f, o, o + u, o + v, o + w).body;
}

// Operands of each case: 0-2 boxes in general position, 3 box and
// cylinder, 4 box and sphere.
void Operands(KROGeoFactory* f, int which, KROBody*& a, KROBody*& b) {
  a = Box(f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 10, 0), KROMathVector(0, 0, 10));
  switch (which) {
    case 3:
      b = kro_test::BuildCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2.0).body;
      break;
    case 4:
      b = kro_test::BuildSphere(f, KROMathPoint(10, 10, 10), 6.0).body;
      break;
    default: {
      // A box turned about two axes, its corner inside the first box.
      const double a1 = 0.3, a2 = 0.2;
      const KROMathVector u(std::cos(a1) * 10, std::sin(a1) * 10, 0);
      const KROMathVector v(-std::sin(a1) * std::cos(a2) * 10, std::cos(a1) * std::cos(a2) * 10, std::sin(a2) * 10);
      const KROMathVector w = (u ^ v) * (10.0 / (u ^ v).Norm());
      b = Box(f, KROMathPoint(6, 5, 4), u, v, w);
      break;
    }
  }
}

void BM_Boolean(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int operation = which < 3 ? which + 1 : (which == 3 ? 3 : 2);
  if (!KROTopEngineRegistry::Find()) {
    state.SkipWithError("no intersection engine");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROBody *a = nullptr, *b = nullptr;
    Operands(f, which, a, b);
    KROTopologicalOperator op(f);
    state.ResumeTiming();
    KROBody* r = operation == 1 ? op.Union(a, b) : operation == 2 ? op.Inter(a, b) : op.Diff(a, b);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

}  // namespace

// 0 union, 1 intersection, 2 difference of the boxes; 3 box minus
// cylinder; 4 box intersect sphere.
BENCHMARK(BM_Boolean)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
