// Reading and writing generated CONFIG_CONTROL_DESIGN files of a million
// instances each:
// - "model": made through the SDAI (points, directions, placements, B-spline
//   curves, planes and faces), written with computed coordinates;
// - "brep": B-rep solids as other systems write them (boxes, cylinders and
//   spheres, every edge a surface curve with two pcurves, each pcurve in its
//   own complex parametric context, short reals), written as text.
// Counters: bytes per second, and for reading the peak memory the read adds,
// against the file size. The B-rep file's first read is also reported
// apart, with the share of its time that the system takes to hand out as
// much fresh memory as the read's peak (touching each page of a block
// advised for huge pages, as the model's arena is): memory already given
// back by earlier models costs nothing of it.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "StepBrepText.h"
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

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds the first touch of that many bytes of fresh memory takes.
double FreshMemorySeconds(double bytes) {
  const size_t huge = size_t(2) << 20;
  const size_t size = (static_cast<size_t>(bytes) + huge - 1) / huge * huge;
  char* p = size ? static_cast<char*>(std::aligned_alloc(huge, size)) : nullptr;
  if (!p) return 0;
  ::madvise(p, size, MADV_HUGEPAGE);
  const double start = CpuSeconds();
  for (size_t i = 0; i < size; i += 4096) static_cast<volatile char*>(p)[i] = 1;
  const double seconds = CpuSeconds() - start;
  std::free(p);
  return seconds;
}

struct Fixture {
  std::string path;
  long size = 0;
  SdaiModel* model = nullptr;  // what the write benchmark writes
  // The B-rep file's first read, into memory fresh from the system: CPU
  // seconds and the peak memory it adds over the file size.
  double coldSeconds = 0, coldPeak = 0, coldFresh = 0;
  explicit Fixture(bool brep) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/step_bench_" + std::to_string(::getpid()) +
           (brep ? "_brep" : "_model") + ".stp";
    if (brep) {
      std::ofstream(path) << kro_step_bench::GenerateBrep(1000000);
      model = Repo()->CreateModel("brep", "CONFIG_CONTROL_DESIGN");
      ResetPeak();
      const long base = StatusKb("VmRSS:");
      const double start = CpuSeconds();
      if (ReadStepFile(model, path.c_str(), 0) != 0) std::fprintf(stderr, "the generated file does not read\n");
      coldSeconds = CpuSeconds() - start;
      coldPeak = static_cast<double>(StatusKb("VmHWM:") - base) * 1024.0;
      coldFresh = FreshMemorySeconds(coldPeak);
    } else {
      model = Generate(1000000);
      StepExchangeStructure s(model);
      s.WriteExchangeStructure(path.c_str());
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) size = static_cast<long>(st.st_size);
    if (size) coldPeak /= static_cast<double>(size);
  }
  ~Fixture() { std::remove(path.c_str()); }
};

// Both files are made on first use, the B-rep file first, so that its first
// read meets a process that has not yet given back any memory.
Fixture& Data(bool brep) {
  static Fixture solids(true);
  static Fixture model(false);
  return brep ? solids : model;
}

// Peak memory a read adds, over the file size: measured on the first read of
// each file only, since later reads reuse memory given back by earlier models.
double g_peakRatio[2] = {0, 0};

// Argument: 0 the model file, 1 the B-rep file. A read outside the timing
// comes first (the one that measures the peak memory), so that the timed
// reads reuse the memory it gives back, as reading file after file does.
void BM_ReadFile(benchmark::State& state) {
  const bool brep = state.range(0) != 0;
  Fixture& f = Data(brep);
  double& peak = g_peakRatio[brep ? 1 : 0];
  {
    const bool first = peak == 0;
    if (first) ResetPeak();
    const long base = StatusKb("VmRSS:");
    SdaiModel* m = Repo()->CreateModel("read", "CONFIG_CONTROL_DESIGN");
    if (ReadStepFile(m, f.path.c_str(), 0) != 0) state.SkipWithError("read failed");
    if (first) peak = (StatusKb("VmHWM:") - base) * 1024.0 / static_cast<double>(f.size);
    Repo()->DeleteModel(m);
  }
  long instances = 0;
  long events = 0;
  for (auto _ : state) {
    const long before = SdaiSession::CurrentSession()->GetEventCount();
    SdaiModel* m = Repo()->CreateModel("read", "CONFIG_CONTROL_DESIGN");
    if (ReadStepFile(m, f.path.c_str(), 0) != 0) state.SkipWithError("read failed");
    instances = m->GetInstanceCount();
    events = SdaiSession::CurrentSession()->GetEventCount() - before;
    state.PauseTiming();
    Repo()->DeleteModel(m);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.size);
  state.counters["file_MB"] = f.size / 1e6;
  state.counters["instances"] = static_cast<double>(instances);
  state.counters["events"] = static_cast<double>(events);
  state.counters["peak_mem_over_file"] = peak;
  if (brep && f.coldSeconds > 0) {
    state.counters["first_read_MB_per_s"] = f.size / 1e6 / f.coldSeconds;
    state.counters["first_read_peak_mem_over_file"] = f.coldPeak;
    state.counters["first_read_fresh_memory_share"] = f.coldFresh / f.coldSeconds;
  }
}
BENCHMARK(BM_ReadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFile(benchmark::State& state) {
  Fixture& f = Data(state.range(0) != 0);
  const std::string out = f.path + ".out";
  for (auto _ : state) {
    StepExchangeStructure s(f.model);
    if (s.WriteExchangeStructure(out.c_str()) != 0) state.SkipWithError("write failed");
  }
  std::remove(out.c_str());
  state.SetBytesProcessed(state.iterations() * f.size);
  state.counters["file_MB"] = f.size / 1e6;
}
BENCHMARK(BM_WriteFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
