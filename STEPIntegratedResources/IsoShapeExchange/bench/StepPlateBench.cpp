// Export of a plate with through holes (a 500 x 440 x 10 plate less a grid of
// cylinders, two faces each) through the exchange engine into a STEP file,
// and its import back into a part. The plate is built once per hole count;
// each iteration writes the file, or reads it and builds the solid.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "KROBody.h"
#include "KRODocument.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROGeoFactory.h"
#include "KROLateTypes.h"
#include "KROMathPoint.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROStepAP203.h"
#include "KROTopologicalOperator.h"
#include "StepBrepText.h"

namespace {

// The plate with holes of radius 4 on a grid of 20 mm, 24 to a row.
KROBody* Plate(KROGeoFactory* f, int holes) {
  // The sides start at the origin, so the plate fills x 0 to 500, y 0 to 440 and z 0 to 10.
  const KROMathPoint o(0, 0, 0);
  KROBody* plate =
      KROSolidCuboid(f, o, KROMathPoint(500, 0, 0), KROMathPoint(0, 440, 0), KROMathPoint(0, 0, 10)).GetResult();
  KROTopologicalOperator op(f);
  for (int k = 0; k < holes; ++k) {
    // Column is k % 24 and row k / 24, so hole 25 sits at (30, 30) and hole 496, the last of the
    // largest run, at (330, 410). Holes stay 12 mm apart and inside the plate up to 528 of them; a
    // 23rd row would be centred at y = 450, off the plate.
    const double x = 10 + 20 * (k % 24), y = 10 + 20 * (k / 24);
    // The cylinder runs from z = -1 to 11, past both plate faces, so no end cap lies in a face of
    // the plate and each cut goes right through.
    KROBody* hole = KROSolidCylinder(f, KROMathPoint(x, y, -1), KROMathPoint(x, y, 11), 4).GetResult();
    // Each cut starts from the result of the one before, so the holes add up in one body.
    plate = op.Diff(plate, hole);
  }
  return plate;
}

// Building the plate stays outside the timed loop; an iteration covers making the exporter, the
// transcription and the look at the file's size.
void BM_ExportPlate(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* plate = Plate(f, holes);
  KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString("plate"));
  static_cast<KROPart*>(doc)->AddBody(plate);
  const char* tmp = getenv("TMPDIR");
  // The process id keeps runs side by side from sharing a file. The base has no extension: the
  // export is given it bare, and the file is then looked for under base + ".stp".
  const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kro_plate_" + std::to_string(getpid());
  long bytes = 0;
  for (auto _ : state) {
    void* made = nullptr;
    if (!KROStepAP203IsRegistered() ||
        KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0) {
      state.SkipWithError("no STEP exchange");
      break;
    }
    KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
    KROIExchangeInterface_var out(object);
    // Released only after out has been made from it, so the object has a holder throughout.
    object->Release();
    out->InitializeAsOutput(KROUnicodeString(base.c_str()));
    if (KROExchangeEngine(doc, out).RunTranscription() != S_OK) {
      state.SkipWithError("the export failed");
      break;
    }
    ClearResults();
    if (FILE* file = std::fopen((base + ".stp").c_str(), "rb")) {
      std::fseek(file, 0, SEEK_END);
      bytes = std::ftell(file);
      std::fclose(file);
    }
  }
  // Reached after a failed iteration too, since break leaves only the loop.
  std::remove((base + ".stp").c_str());
  // Six plate faces and two per hole: 24 holes give 54 faces, 497 give 1000.
  state.counters["faces"] = 6 + 2 * holes;
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  // The document goes before the container in which its body was built.
  doc->Release();
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_ExportPlate)->Arg(24)->Arg(120)->Arg(497)->Unit(benchmark::kMillisecond);

void BM_ImportPlate(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  const char* tmp = getenv("TMPDIR");
  const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kro_plate_in_" + std::to_string(getpid());
  {
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString("plate"));
    static_cast<KROPart*>(doc)->AddBody(Plate(f, holes));
    void* made = nullptr;
    // Starts as a failure, so a missing or uncreated exporter ends in the same error as a failed
    // transcription.
    HRESULT rc = E_FAIL;
    if (KROStepAP203IsRegistered() &&
        KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) == 0) {
      KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
      KROIExchangeInterface_var out(object);
      object->Release();
      out->InitializeAsOutput(KROUnicodeString(base.c_str()));
      rc = KROExchangeEngine(doc, out).RunTranscription();
    }
    ClearResults();
    // Document and container are closed before rc is tested, so both outcomes release them and the
    // timed imports start from the file alone.
    doc->Release();
    PLXCloseRootContainer(f);
    if (rc != S_OK) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  long bytes = 0;
  if (FILE* file = std::fopen((base + ".stp").c_str(), "rb")) {
    std::fseek(file, 0, SEEK_END);
    bytes = std::ftell(file);
    std::fclose(file);
  }
  for (auto _ : state) {
    KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
    const HRESULT rc = engine.RunTranscription();
    auto* part = static_cast<KROPart*>(engine.GetDoc());
    // The plate was exported as one body, so any other count is a failed import; the null test
    // must precede the call on part.
    if (rc != S_OK || !part || part->GetBodyCount() != 1) {
      state.SkipWithError("the import failed");
      break;
    }
    ClearResults();
  }
  std::remove((base + ".stp").c_str());
  state.counters["faces"] = 6 + 2 * holes;
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_ImportPlate)->Arg(24)->Arg(120)->Arg(497)->Unit(benchmark::kMillisecond);

// The reader benchmark's B-rep file of a million instances (about 46 MB:
// boxes, cylinders and spheres as other systems write them) imported whole:
// every solid of it must come in.
void BM_ImportBrepFile(benchmark::State& state) {
  const char* tmp = getenv("TMPDIR");
  const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kro_brep_in_" + std::to_string(getpid());
  const std::string text = kro_step_bench::GenerateBrep(state.range(0));
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the first import.
  std::ofstream(base + ".stp", std::ios::binary) << text;
  int solids = 0;
  // The opening parenthesis keeps longer entity names with the same beginning out of the count.
  for (size_t at = text.find("MANIFOLD_SOLID_BREP("); at != std::string::npos;
       at = text.find("MANIFOLD_SOLID_BREP(", at + 1))
    ++solids;
  int bodies = 0;
  for (auto _ : state) {
    KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
    const HRESULT rc = engine.RunTranscription();
    auto* part = static_cast<KROPart*>(engine.GetDoc());
    // A null part counts as no bodies, which the comparison with solids then rejects.
    bodies = part ? part->GetBodyCount() : 0;
    if (rc != S_OK || bodies != solids) {
      state.SkipWithError("a solid of the file did not come in");
      break;
    }
  }
  std::remove((base + ".stp").c_str());
  state.counters["solids"] = solids;
  state.counters["bodies"] = bodies;
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ImportBrepFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
