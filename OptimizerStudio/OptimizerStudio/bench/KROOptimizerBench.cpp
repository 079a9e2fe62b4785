// Timings of the optimizer's script-level computations on a product of about
// 100,000 triangles (a sphere of radius 1) at a cell of a hundredth of its
// size: the neighbour query (cold: the map cache empty; warm: the maps
// cached), every collection's Add (free space, offset, thickness,
// silhouette, wrapping, part comparison, and the sweep of the sphere over
// ten diameters, the heaviest), the comparison of two such shapes
// (voxelising both and taking the added and removed cells), and a peer
// made with the grid library's own tools (the sphere's level set at the
// same cell, dilated by the offset's distance and meshed). Peak memory is
// the counter "peak_MB" (the process's maximum resident size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROQTOCompute.h"
#include "KROQTOWorkbench.h"
#include "KROSiIn3DMap.h"
#include "KROSiTestMeshes.h"
#include "KROSurfacicRep.h"
#include "KROTie.h"
#include "KROVzmFile.h"
#include "NOVRASpaceTools.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetFilter.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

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

template <class Collection, class Item, class... Args>
void TimeAdd(benchmark::State& state, HRESULT (NOVRAOptimizerWorkBench::*get)(Collection*&), Args... args) {
  Assembly& a = TheAssembly();
  Collection* collection = nullptr;
  (a.optimizer.get()->*get)(collection);
  KROQTOComputeFlags::SetFirstTime(1);
  HRESULT status = E_FAIL;
  for (auto _ : state) {
    Item* item = nullptr;
    status = collection->Add(args..., item);
    if (item) item->Release();
    benchmark::DoNotOptimize(status);
  }
  collection->Release();
  state.counters["ok"] = status == S_OK;
  state.counters["peak_MB"] = PeakMB();
}

void Offset(benchmark::State& state) {
  TimeAdd<NOVRAQTOOffsets, NOVRAQTOOffset>(state, &NOVRAOptimizerWorkBench::get_Offsets,
                                           static_cast<KROBaseUnknown*>(TheAssembly().products[0]), 4 * kCell, 0,
                                           KROVariant(), KROUnicodeString(""), 1, 0);
}

void Thickness(benchmark::State& state) {
  TimeAdd<NOVRAQTOThicknesses, NOVRAQTOThickness>(state, &NOVRAOptimizerWorkBench::get_Thicknesses,
                                                  static_cast<KROBaseUnknown*>(TheAssembly().products[0]), 4 * kCell,
                                                  -4 * kCell, 0, KROVariant(), KROUnicodeString(""), 1, 0);
}

void Silhouette(benchmark::State& state) {
  KROVariant directions;
  double along[3] = {0, 0, 1};
  BuildSafeArrayVariant(along, 3, directions);
  TimeAdd<NOVRASilhouettes, NOVRASilhouette>(state, &NOVRAOptimizerWorkBench::get_Silhouettes,
                                             static_cast<KROBaseUnknown*>(TheAssembly().products[0]), kCell,
                                             directions, KROUnicodeString(""), 1, 0);
}

void Wrapping(benchmark::State& state) {
  TimeAdd<NOVRAQTOWrappings, NOVRAQTOWrapping>(state, &NOVRAOptimizerWorkBench::get_Wrappings,
                                               static_cast<KROBaseUnknown*>(TheAssembly().products[0]), kCell, 1.0,
                                               KROUnicodeString(""), 1, 0);
}

void PartComparison(benchmark::State& state) {
  Assembly& a = TheAssembly();
  NOVRAPartComps* comparisons = nullptr;
  a.optimizer->get_PartComps(comparisons);
  double accuracy = kCell;
  for (auto _ : state) {
    NOVRAPartComp* item = nullptr;
    accuracy = accuracy == kCell ? kCell * (1 + 1.0 / 1024) : kCell;  // never the former inputs
    const HRESULT status = comparisons->Add(a.products[0], a.products[1], accuracy, accuracy, 5, item);
    if (item) item->Release();
    benchmark::DoNotOptimize(status);
  }
  comparisons->Release();
  state.counters["peak_MB"] = PeakMB();
}

// The first sphere moved over ten diameters in ten steps by a replay.
void Sweep(benchmark::State& state) {
  Assembly& a = TheAssembly();
  NOVRASweptVolumes* sweeps = nullptr;
  a.optimizer->get_SweptVolumes(sweeps);
  NOVRAReplay* replay = new NOVRAReplay;
  KROPrdProduct* moved = a.products[0];
  NOVRASiSiLaw::Position from = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, to = from;
  to[9] = 20.0;
  std::vector<double> samples;
  for (int i = 1; i <= 10; ++i) samples.push_back(i);
  NOVRASiSiLaw* law = new NOVRASiSiLaw(moved, {0.0, 10.0}, {from, to}, samples);
  replay->GetStoryBoard()->AddLaw(replay->GetStoryBoard()->AddObject(moved, "Position"), law);
  law->Release();
  KROVariant products;
  KROBaseUnknown* first = moved;
  BuildSafeArrayVariant(&first, 1, products);
  KROQTOComputeFlags::SetFirstTime(1);
  HRESULT status = E_FAIL;
  for (auto _ : state) {
    NOVRASweptVolume* item = nullptr;
    status = sweeps->Add(replay, products, a.document->GetRootProduct(), 1, KROUnicodeString(""), 1, 0, item);
    if (item) item->Release();
    benchmark::DoNotOptimize(status);
  }
  replay->Release();
  sweeps->Release();
  state.counters["ok"] = status == S_OK;
  state.counters["peak_MB"] = PeakMB();
}

// The peer of the offset: the grid library's level set of the sphere's
// mesh at the same cell, dilated by the same distance, meshed.
void GridPeerOffset(benchmark::State& state) {
  openvdb::initialize();
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec3I> triangles;
  Sphere().ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation&) {
    const size_t base = points.size();
    const std::vector<double>& c = mesh.GetCoordinates();
    for (size_t i = 0; i + 2 < c.size(); i += 3)
      points.emplace_back(static_cast<float>(c[i]), static_cast<float>(c[i + 1]), static_cast<float>(c[i + 2]));
    const std::vector<uint32_t>& t = mesh.GetTriangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      triangles.emplace_back(static_cast<openvdb::Index32>(base + t[i]), static_cast<openvdb::Index32>(base + t[i + 1]),
                             static_cast<openvdb::Index32>(base + t[i + 2]));
  });
  size_t quads = 0;
  for (auto _ : state) {
    const openvdb::math::Transform::Ptr transform = openvdb::math::Transform::createLinearTransform(kCell);
    const float band = 3.0f + 4.0f;  // the narrow band, widened by the distance in cells
    openvdb::FloatGrid::Ptr grid =
        openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, band);
    openvdb::tools::LevelSetFilter<openvdb::FloatGrid> filter(*grid);
    filter.offset(static_cast<float>(-4 * kCell));  // grown by four cells
    std::vector<openvdb::Vec3s> outPoints;
    std::vector<openvdb::Vec4I> outQuads;
    openvdb::tools::volumeToMesh(*grid, outPoints, outQuads);
    quads = outQuads.size();
    benchmark::DoNotOptimize(quads);
  }
  state.counters["quads"] = static_cast<double>(quads);
  state.counters["peak_MB"] = PeakMB();
}

}  // namespace

BENCHMARK(QueryNeighbours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FreeSpace)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Offset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Thickness)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Compare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Silhouette)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Wrapping)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PartComparison)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Sweep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GridPeerOffset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
