// Timings of the optimizer's script-level computations on a product of about
// 100,000 triangles (a sphere of radius 1) at a cell of a hundredth of its
// size: the neighbour query (cold: the map cache empty; warm: the maps
// cached), the free-space, offset and thickness collections' Add, and the
// comparison of two such shapes (voxelising both and taking the added and
// removed cells). Peak memory is the counter "peak_MB" (the process's
// maximum resident size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOCompute.h"
#include "KROQTOWorkbench.h"
#include "KROSiIn3DMap.h"
#include "KROSiTestMeshes.h"
#include "KROSurfacicRep.h"
#include "KROTie.h"
#include "KROVzmFile.h"
#include "NOVRASpaceTools.h"

using namespace kro_si_test;

namespace {

const int kRings = 158;         // 4 * 158^2 = 99,856 triangles
const double kCell = 2.0 / 100;  // a hundredth of the sphere's size

double PeakMB() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

const KRO3DBagRep& Sphere() {
  static std::unique_ptr<KRO3DBagRep> bag = Bag(SphereMesh(0, 0, 0, 1.0, kRings));
  return *bag;
}

// A document of five products placing the sphere's vzm file in a row 1.5
// apart, the sphere also a shape of their reference; its optimizer
// workbench object.
struct Assembly {
  Assembly() {
    char folder[] = "/tmp/kro-optimizer-bench-XXXXXX";
    dir = mkdtemp(folder) ? folder : ".";
    setenv("QBL_ZRT_TMP", dir.c_str(), 1);
    setenv("KROPLT_SETTINGS_DIR", dir.c_str(), 1);
    setenv("KROPLT_CACHE_DIR", (dir + "/cache").c_str(), 1);
    const std::string file = dir + "/sphere.vzm";
    KROWriteVzmFile(Sphere(), file.c_str());
    document = KROPrdDocument::Create("Assembly", KROUnicodeString("Assembly.prd"));
    KROPrdReference* shared = nullptr;
    for (int i = 0; i < 5; ++i) {
      KROPrdProduct* p = document->GetRootProduct()->AddProduct(shared, "S" + std::to_string(i), "Sphere");
      if (!shared) {
        shared = p->GetReference();
        shared->SetRepresentationFile(file);
        shared->SetShape("Default", std::make_unique<KRO3DBagRep>(Sphere()));
      }
      const double at[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1.5 * i, 0, 0};
      p->SetPosition(at);
      products.push_back(p);
    }
    KROBaseUnknown* w = nullptr;
    NOVRADocument_var(document)->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), w);
    workbench = KROAdopt(w);
    optimizer = workbench;
  }
  std::string dir;
  KROPrdDocument* document;
  std::vector<KROPrdProduct*> products;
  KROBaseUnknown_var workbench;
  KROHandle<NOVRAOptimizerWorkBench> optimizer;
};

Assembly& TheAssembly() {
  static Assembly a;
  return a;
}

void QueryNeighbours(benchmark::State& state) {
  Assembly& a = TheAssembly();
  KROVariant chosen;
  KROBaseUnknown* first = a.products[0];
  BuildSafeArrayVariant(&first, 1, chosen);
  const bool warm = state.range(0) != 0;
  KROQTOMapCache::Clean();
  int32_t count = 0;
  if (warm) a.optimizer->QueryNeighbours(kCell, 0.6, chosen, 1, count);
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      KROQTOMapCache::Clean();
      state.ResumeTiming();
    }
    a.optimizer->QueryNeighbours(kCell, 0.6, chosen, 1, count);  // a script's call: computes each time
    benchmark::DoNotOptimize(count);
  }
  state.counters["found"] = count;
  state.counters["peak_MB"] = PeakMB();
}

void FreeSpace(benchmark::State& state) {
  Assembly& a = TheAssembly();
  NOVRAFreeSpaces* spaces = nullptr;
  a.optimizer->get_FreeSpaces(spaces);
  for (auto _ : state) {
    NOVRAFreeSpace* item = nullptr;
    const HRESULT status = spaces->AddAroundAny(kCell, -1.2, 7.2, -1.2, 1.2, -1.2, 1.2,
                                                KROUnicodeString("FreeSpace"), 1, KROVariant(), item);
    if (item) item->Release();
    benchmark::DoNotOptimize(status);
  }
  spaces->Release();
  state.counters["peak_MB"] = PeakMB();
}

void Offset(benchmark::State& state) {
  Assembly& a = TheAssembly();
  NOVRAQTOOffsets* offsets = nullptr;
  a.optimizer->get_Offsets(offsets);
  KROQTOComputeFlags::SetFirstTime(1);  // every call computes
  for (auto _ : state) {
    NOVRAQTOOffset* item = nullptr;
    const HRESULT status = offsets->Add(a.products[0], 4 * kCell, 0, KROVariant(), KROUnicodeString(""), 1, 0, item);
    if (item) item->Release();
    benchmark::DoNotOptimize(status);
  }
  offsets->Release();
  state.counters["peak_MB"] = PeakMB();
}

void Thickness(benchmark::State& state) {
  Assembly& a = TheAssembly();
  NOVRAQTOThicknesses* thicknesses = nullptr;
  a.optimizer->get_Thicknesses(thicknesses);
  KROQTOComputeFlags::SetFirstTime(1);
  for (auto _ : state) {
    NOVRAQTOThickness* item = nullptr;
    const HRESULT status = thicknesses->Add(a.products[0], 4 * kCell, -4 * kCell, 0, KROVariant(),
                                            KROUnicodeString(""), 1, 0, item);
    if (item) item->Release();
    benchmark::DoNotOptimize(status);
  }
  thicknesses->Release();
  state.counters["peak_MB"] = PeakMB();
}

// The sphere moved by 0.3 along x: the shape the comparisons set against the
// sphere.
const KRO3DBagRep& Moved() {
  static std::unique_ptr<KRO3DBagRep> bag = Bag(SphereMesh(0.3, 0, 0, 1.0, kRings));
  return *bag;
}

void Compare(benchmark::State& state) {
  double added = 0, removed = 0;
  for (auto _ : state) {
    KROSiIn3DMap *a = nullptr, *r = nullptr;
    KROSiIn3DMapCompar2(&Sphere(), &Moved(), kCell, nullptr, nullptr, &a, &r, &added, &removed, 1, 0, nullptr);
    delete a;
    delete r;
  }
  state.counters["added"] = added;
  state.counters["removed"] = removed;
  state.counters["peak_MB"] = PeakMB();
}

}  // namespace

BENCHMARK(QueryNeighbours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FreeSpace)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Offset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Thickness)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Compare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
