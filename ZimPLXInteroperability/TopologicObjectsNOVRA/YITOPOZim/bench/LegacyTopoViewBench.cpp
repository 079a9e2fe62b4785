// Models of N box solids (N = 10, 100, 1000) walked through the views of
// older topology: each solid's lumps, faces, loops, edges and vertices (the
// vertex cache), each lump's shell with its face orientations, the face
// uses of every edge. Reported per face: the time should not grow with N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROZimEdgeUses.h"
#include "KROZimSolidCells.h"
#include "KROZimTopGeometry.h"
#include "NOVRAModel.h"

namespace {

void WalkBoxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  NOVRAModel* model = NOVRAModel::Create("boxes");
  const double lengths[3] = {10, 20, 30};
  std::vector<int32_t> solids;
  for (int i = 0; i < n; ++i) {
    const double corner[3] = {15.0 * i, 0, 0};
    int32_t solid = 0, error = 0;
    KROLegacyMakeBox(model, corner, lengths, solid, error);
    solids.push_back(solid);
  }
  const int32_t m = model->GetNumber();
  int64_t faces = 0;
  for (auto _ : state) {
    for (int32_t solid : solids) {
      const KROZimSolidCells cells = KROZimReadSolidCells(m, solid);
      for (int32_t lump : cells.lumps) {
        KROZimVolumeShells view(m, lump);
        benchmark::DoNotOptimize(view.GetDomain(1).orientations.data());
      }
      for (int32_t edge : cells.edges) benchmark::DoNotOptimize(KROZimEdgeFaceUses(m, edge).data());
      faces += static_cast<int64_t>(cells.faces.size());
    }
  }
  state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
  NOVRAModel::Close(model);
}

}  // namespace

BENCHMARK(WalkBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
