// Timings of the cell-by-cell intersection and of the cell boolean: two
// boxes in general position (union, intersection, difference), and the
// intersection of a box with a cylinder through it and with a sphere on
// one of its faces. Each iteration runs from scratch in a fresh factory
// (bodies built outside the timing); the running accounts are silenced.
#include <benchmark/benchmark.h>

#include "KROBody.h"
#include "KROBooleanCell.h"
#include "KROGeoFactory.h"
#include "KROInter.h"
#include "KROPLXOutput.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROSolidSphere.h"

namespace {

struct Quiet {
  Quiet() {
    KROPLXOutput::_std_out.SetActive(0);
    KROPLXOutput::_std_err.SetActive(0);
  }
  ~Quiet() {
    KROPLXOutput::_std_out.SetActive(1);
    KROPLXOutput::_std_err.SetActive(1);
  }
};

KROBody* Box(KROGeoFactory* f, const KROMathPoint& o, double d) {
  return KROSolidCuboid(f, o, o + KROMathVector(d, 0, 0), o + KROMathVector(0, d, 0), o + KROMathVector(0, 0, d))
      .GetResult();
}

// The second box is turned and shifted so that no faces are parallel.
KROBody* TurnedBox(KROGeoFactory* f) {
  const KROMathPoint o(5, 4, 3);
  const KROMathVector u(8, 3, 1), v(-3, 8, 2), w = (u ^ v) * (10.0 / (8.0 * 8.0 + 3.0 * 3.0 + 1.0));
  return KROSolidCuboid(f, o, o + u, o + v, o + w).GetResult();
}

void BM_CellBoolean(benchmark::State& state) {
  Quiet quiet;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROBody* a = Box(f, KROMathPoint(0, 0, 0), 10);
    KROBody* b = TurnedBox(f);
    state.ResumeTiming();
    KROBooleanCell op(f, a, b, static_cast<int32_t>(state.range(0)));
    op.Run();
    benchmark::DoNotOptimize(op.GetResult());
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CellBoolean)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Intersection(benchmark::State& state) {
  Quiet quiet;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROBody* a = Box(f, KROMathPoint(0, 0, 0), 10);
    KROBody* b = nullptr;
    switch (state.range(0)) {
      case 0: b = TurnedBox(f); break;
      case 1: b = KROSolidCylinder(f, KROMathPoint(5, 5, -5), KROMathPoint(5, 5, 15), 2).GetResult(); break;
      default: b = KROSolidSphere(f, KROMathPoint(10, 5, 5), 3).GetResult(); break;
    }
    state.ResumeTiming();
    {
      KROInter inter(f, a, b, nullptr);
      inter.Run();
      inter.CompleteResult();
      benchmark::DoNotOptimize(inter.GetResult());
    }
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}
// 0: turned box, 1: cylinder through the box, 2: sphere on a face.
BENCHMARK(BM_Intersection)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
