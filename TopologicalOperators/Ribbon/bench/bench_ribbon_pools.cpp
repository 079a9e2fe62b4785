// Timings of the class node pools of the ribbon objects against the general
// heap: 10^6 allocations and releases, in bursts of live objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "KROCGAMEM.h"
#include "KROXParam.h"

namespace {

// The same object from the general heap.
struct HeapParam {
  KROXParam value;
  static void* operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void* p) { ::operator delete(p); }
};

template <class T>
void Churn(benchmark::State& state) {
  const int burst = static_cast<int>(state.range(0));
  const int rounds = 1000000 / burst;
  std::vector<T*> live(static_cast<size_t>(burst));
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      for (int i = 0; i < burst; ++i) live[i] = new T;
      benchmark::DoNotOptimize(live.data());
      for (int i = burst - 1; i >= 0; --i) delete live[i];
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rounds) * burst);
}

void BM_PooledXParam(benchmark::State& state) {
  KROCGAMEM::strategy = KROCGAMEM::KeepInClass;
  Churn<KROXParam>(state);
}
void BM_HeapXParam(benchmark::State& state) { Churn<HeapParam>(state); }

}  // namespace

BENCHMARK(BM_PooledXParam)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapXParam)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
