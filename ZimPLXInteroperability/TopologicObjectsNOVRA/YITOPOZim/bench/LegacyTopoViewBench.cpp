// Models of N box solids (N = 10, 100, 1000) walked through the views of
// older topology: each solid's lumps, faces, loops, edges and vertices (the
// vertex cache), each lump's shell with its face orientations, the face
// uses of every edge; then the same solids bound as KROBody and walked
// through the component model (every cell, each face's side in its shell
// and normal, each loop's edges with their vertices, each edge's bounded
// faces), the views dropped after each walk (untimed) so that every walk
// reads the model again. Reported per face: the time should not grow with N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROMathDirection.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "KROZimViews.h"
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

void WalkBodies(benchmark::State& state) {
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
  const KROSurParam middle(0.5, 0.5);
  for (auto _ : state) {
    for (int32_t solid : solids) {
      KROHandle<KROBody> body(static_cast<KROBody*>(NOVRABindInterface(solid, "KROBody", m)), 0);
      KROListPtrKROCell cells;
      body->GetAllCells(cells, -1);
      KROListPtrKROCell volumes;
      body->GetAllCells(volumes, 3);
      KRODomain* shell = volumes[1]->GetDomain(1);
      for (int i = 1; i <= cells.Size(); ++i) {
        KROCell* cell = cells[i];
        if (cell->GetDimension() == 2) {
          int16_t side = 0;
          benchmark::DoNotOptimize(shell->Owns(cell, &side));
          KROMathDirection normal;
          benchmark::DoNotOptimize(static_cast<KROFace*>(cell)->EvalNormal(middle, normal));
          for (int32_t l = 1; l <= cell->GetNbDomains(); ++l) {
            KRODomain* loop = cell->GetDomain(l);
            for (int32_t k = 1; k <= loop->GetNbCellUses(); ++k) {
              KROVertex *start = nullptr, *end = nullptr;
              static_cast<KROEdge*>(loop->GetCell(k))->GetVertices(&start, &end);
              benchmark::DoNotOptimize(end);
            }
          }
          ++faces;
        } else if (cell->GetDimension() == 1) {
          std::unique_ptr<KROBoundedCellsIterator> it(cell->CreateBoundedCellsIterator(body));
          while (KROCell* face = it->Next()) benchmark::DoNotOptimize(face);
        }
      }
    }
    state.PauseTiming();
    KROZimReleaseViews(m);
    state.ResumeTiming();
  }
  state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
  NOVRAModel::Close(model);
}

}  // namespace

BENCHMARK(WalkBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkBodies)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
