// Time per face of the way back: a part of N newer boxes (six plane faces
// each, every box with its B-rep scope) translated into its older model,
// one older solid per box, and the model saved and read back. No peer
// solves this.
#include <benchmark/benchmark.h>

#include <vector>

#include "KROBody.h"
#include "KRODocument.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyRoutines.h"
#include "KROMathPoint.h"
#include "KROPartDocument.h"
#include "KROPrimitiveFixtures.h"
#include "KROPyxToZimPart.h"
#include "NOVRAModel.h"

namespace {

constexpr double kResolution = 0.001;

void BM_BoxesTranslatedBack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    NOVRAModel* model = NOVRAModel::Create("bench");
    int32_t root = 0, error = 0;
    gircur(model, root, error);
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    auto* part = static_cast<KROPart*>(KRODocument::Create("KROPart", KROUnicodeString("bench")));
    part->SetFactory(factory);
    KROImplementationNOVRA* rootObject = KROLegacyBindElement(model, root);
    part->SetRootContainer(rootObject);
    rootObject->Release();
    part->CreateVisuBodyContainer();
    KROBrpGraph* graph = part->CreateBrepContainer();
    for (int i = 0; i < n; ++i) {
      KROBody* box = kro_fixtures::MakeBox(factory, KROMathPoint(40.0 * i, 0, 0), KROMathPoint(40.0 * i + 10, 20, 30));
      part->AddVisuBody(1, box);
      KROListPtrKROBaseUnknown named;
      named.Append(box);
      graph->CreateScope()->SetAssociatedObjects(named);
    }
    state.ResumeTiming();
    int code = -1;
    PyxToZimPartMigrate(part, code);
    std::vector<std::vector<unsigned char>> records;
    NOVRAModel* read = nullptr;
    const bool saved = gimwriteRecords(model, records, error) == 0 && gimreadRecords(records, read, error) == 0;
    state.PauseTiming();
    const bool ok = code == 0 && saved && read;
    if (read) NOVRAModel::Close(read);
    part->Release();
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
    if (!ok) {
      state.SkipWithError("the part was not translated, saved and read");
      return;
    }
    state.ResumeTiming();
  }
  // Per face: six a box.
  state.SetItemsProcessed(state.iterations() * 6 * n);
  state.counters["faces"] = 6.0 * n;
}

}  // namespace

BENCHMARK(BM_BoxesTranslatedBack)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
