// Reading and writing a generated CONFIG_CONTROL_DESIGN file of about 50 MB
// (a million instances: points, directions, placements, B-spline curves,
// planes and faces). Counters: bytes per second, and for reading the peak
// memory the read adds, against the file size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "StepDictionaryTables.h"
#include "StepFileForm.h"

namespace {

void Load() { KROStepRestoreAP203(SdaiDictionaryRepo::TheOne()); }

SdaiVolatileModelRepo* Repo() {
  static SdaiVolatileModelRepo* repo = [] {
    SdaiDictionaryRepo::TheOne()->AddPtr(&Load, SdaiString("CONFIG_CONTROL_DESIGN"));
    return SdaiSession::CurrentSession()->OpenVolatileModelRepo("bench");
  }();
  return repo;
}

SdaiAppInstance* Triple(SdaiModel* m, const char* entity, const char* list, double x, double y, double z) {
  SdaiAppInstance* p = m->CreateEntityInstance(entity);
  p->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(""));
  SdaiAggrInstance* c = p->CreateAggrInstance(list);
  c->AddMember(x);
  c->AddMember(y);
  c->AddMember(z);
  return p;
}

// Blocks of 15 instances: 8 control points and their curve, a placement
// (point and two directions), a plane and a face on it.
SdaiModel* Generate(long instances) {
  SdaiModel* m = Repo()->CreateModel("generated", "CONFIG_CONTROL_DESIGN");
  const SdaiEntity* curveE = m->GetEntityDefinition("B_SPLINE_CURVE_WITH_KNOTS");
  const SdaiAttr* form = curveE->AttrDefinition("CURVE_FORM");
  const SdaiAttr* spec = curveE->AttrDefinition("KNOT_SPEC");
  for (long b = 0; b * 15 < instances; ++b) {
    const double o = static_cast<double>(b) * 0.125;
    SdaiAppInstance* curve = m->CreateEntityInstance("B_SPLINE_CURVE_WITH_KNOTS");
    curve->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(""));
    curve->PutAttr("DEGREE", sdaiINTEGER, SdaiPrimitiveH(3));
    SdaiAggrInstance* cps = curve->CreateAggrInstance("CONTROL_POINTS_LIST");
    for (int i = 0; i < 8; ++i)
      // Computed coordinates, as exported models hold them: 15 to 17 digits.
      cps->AddMember(SdaiPrimitiveH(
          Triple(m, "CARTESIAN_POINT", "COORDINATES", o + i * 0.3, std::sin(o + i), 1.75 * i + 1.0 / 3.0)));
    curve->PutAttr("CURVE_FORM", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(form, 4)));
    curve->PutAttr("CLOSED_CURVE", sdaiLOGICAL, SdaiPrimitiveH(SdaiLogical(0)));
    curve->PutAttr("SELF_INTERSECT", sdaiLOGICAL, SdaiPrimitiveH(SdaiLogical(0)));
    SdaiAggrInstance* mult = curve->CreateAggrInstance("KNOT_MULTIPLICITIES");
    for (int k : {4, 1, 1, 1, 1, 4}) mult->AddMember(SdaiPrimitiveH(k));
    SdaiAggrInstance* knots = curve->CreateAggrInstance("KNOTS");
    for (double k : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) knots->AddMember(k);
    curve->PutAttr("KNOT_SPEC", sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(spec, 3)));
    SdaiAppInstance* a = m->CreateEntityInstance("AXIS2_PLACEMENT_3D");
    a->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(""));
    a->PutAttr("LOCATION", sdaiINSTANCE,
               SdaiPrimitiveH(Triple(m, "CARTESIAN_POINT", "COORDINATES", o / 3.0, -o * 0.7, std::cos(o))));
    a->PutAttr("AXIS", sdaiINSTANCE, SdaiPrimitiveH(Triple(m, "DIRECTION", "DIRECTION_RATIOS", 0., 0., 1.)));
    a->PutAttr("REF_DIRECTION", sdaiINSTANCE, SdaiPrimitiveH(Triple(m, "DIRECTION", "DIRECTION_RATIOS", 1., 0., 0.)));
    SdaiAppInstance* plane = m->CreateEntityInstance("PLANE");
    plane->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(""));
    plane->PutAttr("POSITION", sdaiINSTANCE, SdaiPrimitiveH(a));
    SdaiAppInstance* face = m->CreateEntityInstance("ADVANCED_FACE");
    face->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH("face"));
    face->CreateAggrInstance("BOUNDS");
    face->PutAttr("FACE_GEOMETRY", sdaiINSTANCE, SdaiPrimitiveH(plane));
    face->PutAttr("SAME_SENSE", sdaiBOOLEAN, SdaiPrimitiveH(sdaiTRUE));
  }
  return m;
}

struct Fixture {
  std::string path;
  long size = 0;
  SdaiModel* model = nullptr;
  Fixture() {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/step_bench_" + std::to_string(::getpid()) + ".stp";
    model = Generate(1000000);
    StepExchangeStructure s(model);
    s.WriteExchangeStructure(path.c_str());
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) size = static_cast<long>(st.st_size);
  }
  ~Fixture() { std::remove(path.c_str()); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, std::strlen(key), key) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

void ResetPeak() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

// Peak memory a read adds, over the file size: measured on the first read of
// the process only, since later reads reuse memory the allocator kept.
double g_peakRatio = 0;

void BM_ReadFile(benchmark::State& state) {
  Fixture& f = Data();
  long instances = 0;
  for (auto _ : state) {
    const bool first = g_peakRatio == 0;
    if (first) ResetPeak();
    const long base = StatusKb("VmRSS:");
    SdaiModel* m = Repo()->CreateModel("read", "CONFIG_CONTROL_DESIGN");
    if (ReadStepFile(m, f.path.c_str(), 0) != 0) state.SkipWithError("read failed");
    instances = m->GetInstanceCount();
    if (first) g_peakRatio = (StatusKb("VmHWM:") - base) * 1024.0 / static_cast<double>(f.size);
    state.PauseTiming();
    Repo()->DeleteModel(m);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.size);
  state.counters["file_MB"] = f.size / 1e6;
  state.counters["instances"] = static_cast<double>(instances);
  state.counters["peak_mem_over_file"] = g_peakRatio;
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFile(benchmark::State& state) {
  Fixture& f = Data();
  const std::string out = f.path + ".out";
  for (auto _ : state) {
    StepExchangeStructure s(f.model);
    if (s.WriteExchangeStructure(out.c_str()) != 0) state.SkipWithError("write failed");
  }
  std::remove(out.c_str());
  state.SetBytesProcessed(state.iterations() * f.size);
  state.counters["file_MB"] = f.size / 1e6;
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
