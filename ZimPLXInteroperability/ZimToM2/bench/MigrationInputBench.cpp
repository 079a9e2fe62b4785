// Models of N box solids (N = 10, 100, 1000) read by the front end: an
// engine per pass, every solid transferred with a recording driver that
// asks every surface and pcurve of the intermediate tree for its newer
// geometry once; and the same solids written as a member's records, read
// back by gimread and migrated whole (the rebuild's own driver) into newer
// solids. Reported per face: the time should not grow with N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyCreate.h"
#include "KROM2PyxEngineZim.h"
#include "KROMMMObject.h"
#include "NOVRAModel.h"

namespace {

int64_t gFaces = 0;

KROBody* Record(KROMMMEngine&, KROMMMObject& object) {
  if (object.GetType() != KROMMMVolumeType) return nullptr;
  KROMMMObjects shells;
  static_cast<KROMMMVolume&>(object).GetShells(shells);
  std::set<KROMMMObject*> seen;
  for (int s = 1; s <= shells.Size(); ++s) {
    KROMMMObjects faces;
    static_cast<KROMMMShell*>(shells[s])->GetFaces(faces);
    for (int f = 1; f <= faces.Size(); ++f) {
      auto* face = static_cast<KROMMMFace*>(faces[f]);
      ++gFaces;
      KROListPtrKROSurface surfaces;
      int nu = 0, nv = 0;
      int16_t o = 0;
      if (seen.insert(face->GetSurface()).second) face->GetSurface()->MakeC2(surfaces, nu, nv, o);
      KROMMMObjects loops;
      face->GetLoops(loops);
      for (int l = 1; l <= loops.Size(); ++l) {
        KROMMMObjects edges;
        static_cast<KROMMMLoop*>(loops[l])->GetEdges(edges);
        for (int e = 1; e <= edges.Size(); ++e) {
          KROMMMObjects pcurves;
          static_cast<KROMMMEdge*>(edges[e])->GetPCurves(pcurves);
          for (int p = 1; p <= pcurves.Size(); ++p) {
            if (!seen.insert(pcurves[p]).second) continue;
            KROListPtrKROPCurve made;
            int orientation = 0;
            static_cast<KROMMMPCurve*>(pcurves[p])->MakeC2(made, orientation);
          }
        }
      }
    }
  }
  return nullptr;
}

void FrontEndBoxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  NOVRAModel* model = NOVRAModel::Create("boxes");
  const double lengths[3] = {10, 20, 30};
  std::vector<int> solids;
  for (int i = 0; i < n; ++i) {
    const double corner[3] = {15.0 * i, 0, 0};
    int32_t solid = 0, error = 0;
    KROLegacyMakeBox(model, corner, lengths, solid, error);
    solids.push_back(solid);
  }
  const KROMMMTransferDriver former = KROMMMRegisterTransfer(&Record);
  gFaces = 0;
  for (auto _ : state) {
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    {
      KROM2PyxEngineZim engine(model, factory, 0.001);
      KROListPtrKROBody bodies;
      engine.Transfer(solids, bodies);
      benchmark::DoNotOptimize(bodies.Size());
    }
    PLXCloseRootContainer(factory);
  }
  KROMMMRegisterTransfer(former);
  state.counters["faces"] =
      benchmark::Counter(static_cast<double>(gFaces), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  NOVRAModel::Close(model);
}

BENCHMARK(FrontEndBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The member's records of N boxes read by gimread and every solid migrated
// by the rebuild (the driver its library registers), then the engine, the
// factory with the new solids and the model closed: all of it timed.
void MigratedBoxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  NOVRAModel* source = NOVRAModel::Create("boxes");
  const double lengths[3] = {10, 20, 30};
  std::vector<int> solids;
  for (int i = 0; i < n; ++i) {
    const double corner[3] = {15.0 * i, 0, 0};
    int32_t solid = 0, error = 0;
    KROLegacyMakeBox(source, corner, lengths, solid, error);
    solids.push_back(solid);
  }
  std::vector<std::vector<unsigned char>> records;
  int32_t error = 0;
  gimwriteRecords(source, records, error);
  NOVRAModel::Close(source);
  int64_t faces = 0;
  for (auto _ : state) {
    NOVRAModel* model = nullptr;
    gimreadRecords(records, model, error);
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    int made = 0;
    {
      KROM2PyxEngineZim engine(model, factory, 0.001);
      KROListPtrKROBody bodies;
      engine.Transfer(solids, bodies);
      for (int i = 1; i <= bodies.Size(); ++i) made += bodies[i] != nullptr;
    }
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
    if (made != n) {
      state.SkipWithError("a box was not migrated");
      return;
    }
    faces += 6 * n;
  }
  state.counters["faces"] =
      benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(MigratedBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
