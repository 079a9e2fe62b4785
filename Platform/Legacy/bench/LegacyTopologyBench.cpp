// Models of N box solids (N = 10, 100, 1000): read from their member
// records by gimread (bytes per second), and walked face by face through
// the topology routines the front end and the views read (structure,
// shells, loops of each face, loop turns, centres, edge records and ends of
// every face use). Time per face should not grow with N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "NOVRAModel.h"

namespace {

using Records = std::vector<std::vector<unsigned char>>;

// The records of a model of n boxes 10 x 20 x 30 in a row.
Records Boxes(int n, std::vector<int32_t>& solids) {
  NOVRAModel* model = NOVRAModel::Create("boxes");
  const double lengths[3] = {10, 20, 30};
  for (int i = 0; i < n; ++i) {
    const double corner[3] = {15.0 * i, 0, 0};
    int32_t solid = 0, error = 0;
    KROLegacyMakeBox(model, corner, lengths, solid, error);
    solids.push_back(solid);
  }
  Records records;
  int32_t error = 0;
  gimwriteRecords(model, records, error);
  NOVRAModel::Close(model);
  return records;
}

void BM_ReadBoxes(benchmark::State& state) {
  std::vector<int32_t> solids;
  const Records records = Boxes(static_cast<int>(state.range(0)), solids);
  size_t bytes = 0;
  for (const auto& r : records) bytes += r.size();
  for (auto _ : state) {
    NOVRAModel* model = nullptr;
    int32_t error = 0;
    gimreadRecords(records, model, error);
    benchmark::DoNotOptimize(model);
    NOVRAModel::Close(model);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void Release(KROLegacyWorkArea& area) {
  if (area.words[0]) detes(area);
}

void BM_WalkBoxes(benchmark::State& state) {
  std::vector<int32_t> solids;
  const Records records = Boxes(static_cast<int>(state.range(0)), solids);
  NOVRAModel* model = nullptr;
  int32_t error = 0;
  gimreadRecords(records, model, error);
  int64_t faces = 0;
  for (auto _ : state) {
    for (int32_t solid : solids) {
      int32_t structure = 0, shells = 0;
      istini();
      istchx(solid, 0, 0, structure, 3, error);
      KROLegacyWorkArea counts, elements, numbers, senses;
      topfr2(structure, shells, counts, elements, numbers, senses, error);
      for (int32_t f = 1; f <= elements.words[3]; ++f) {
        int32_t face = 0, loops = 0;
        lecpil(elements, f, face);
        KROLegacyWorkArea area;
        topfad(f, loops, area, error);
        int32_t count = 0;
        lecpil(area, 1, count);
        for (int32_t u = 0; u < count; ++u) {
          int32_t use = 0, record = 0;
          lecpil(area, 3 + u, use);
          recbig(use, 124, record);
          double ends[6];
          tmnext(use, ends, error);
          benchmark::DoNotOptimize(ends);
        }
        Release(area);
        std::vector<unsigned char> turns;
        pptfax(face, turns, error);
        double centre[3];
        facpt(face, centre, error);
        benchmark::DoNotOptimize(centre);
        ++faces;
      }
      Release(counts);
      Release(elements);
      Release(numbers);
      Release(senses);
      istdel(structure);
    }
  }
  state.counters["per face"] =
      benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  NOVRAModel::Close(model);
}

}  // namespace

BENCHMARK(BM_ReadBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
