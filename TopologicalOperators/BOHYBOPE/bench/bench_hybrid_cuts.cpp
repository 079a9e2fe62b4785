// Timings of the hybrid cuts and projection: the square skin z = 0,
// [-10,10]^2, split and trimmed by the cylinder skin r = 5 about z, and the
// circle r = 3 at z = 10 projected along -z onto the square. Each iteration
// makes the measured result only; the result goes outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROHybProject.h"
#include "KROHybSplit.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPrimitiveFixtures.h"
#include "KROWireOperator.h"

namespace {

KROBody* Square(KROGeoFactory* f) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                      KROMathBox(KROMathPoint(-10, -10, -1), KROMathPoint(10, 10, 1)));
}

KROBody* Tube(KROGeoFactory* f) {
  return kro_fixtures::MakeSurfaceSkin(
      f, f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, -5)), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
}

// Runs the operator `make` answers, takes its result and removes it.
template <class Make>
void Time(benchmark::State& state, KROGeoFactory* f, Make make) {
  for (auto _ : state) {
    std::unique_ptr<KROHybOperator> op(make());
    KROBody* result = op->GetResult();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    op.reset();
    if (result) f->Remove(result, 0);
    state.ResumeTiming();
  }
}

// A cut of the square by the tube made by `create`.
void TimeCut(benchmark::State& state,
             KROHybOperator* (*create)(KROGeoFactory*, const KROBody*, const KROBody*, KROHybSelectionMode,
                                       KROHybExtrapolationMode, KROSkillValue, KROPLXJournalList*)) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  Time(state, f, [&] { return create(f, square, tube, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr); });
  PLXCloseRootContainer(f);
}

void BM_SplitSquareByCylinder(benchmark::State& state) { TimeCut(state, &CreateHybSplitShell); }
BENCHMARK(BM_SplitSquareByCylinder)->Unit(benchmark::kMillisecond);

void BM_TrimSquareAndCylinder(benchmark::State& state) { TimeCut(state, &CreateHybTrimShell); }
BENCHMARK(BM_TrimSquareAndCylinder)->Unit(benchmark::kMillisecond);

void BM_ProjectCircleOntoSquare(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* square = Square(f);
  KROWireOperator circle(f, f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, KRO2PI));
  circle.Run();
  KROBody* wire = circle.GetResult();
  const KROMathDirection down(KROMathVector(0, 0, -1));
  Time(state, f, [&] {
    KROHybOperator* op = CreateHybProject(f, wire, square, &down, nullptr);
    op->Run();
    return op;
  });
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_ProjectCircleOntoSquare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
