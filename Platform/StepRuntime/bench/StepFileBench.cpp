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

// Text of B-rep solids in the form other systems write: instances numbered
// from 1, reals short ("10.", "2.5", "-5.").
class BrepText {
 public:
  long Count() const { return _next - 1; }
  const std::string& Text() const { return _text; }

  void Header() {
    _text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
            "FILE_NAME('brep','2026-01-01T00:00:00',(''),(''),'','','');\n"
            "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n";
    _mm = Add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    long rad = Add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    long sr = Add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    long unc = Add("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07)," + Ref(_mm) +
                   ",'distance_accuracy_value','')");
    _ctx = Add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" + Ref(unc) +
               "))GLOBAL_UNIT_ASSIGNED_CONTEXT((" + Ref(_mm) + "," + Ref(rad) + "," + Ref(sr) +
               "))REPRESENTATION_CONTEXT('',''))");
  }
  void Footer(const std::vector<long>& solids) {
    std::string items;
    for (long s : solids) items += (items.empty() ? "" : ",") + Ref(s);
    Add("ADVANCED_BREP_SHAPE_REPRESENTATION('',(" + items + ")," + Ref(_ctx) + ")");
    _text += "ENDSEC;\nEND-ISO-10303-21;\n";
  }

  // An axis-aligned box of sides a, b, c at (x, y, z).
  long Box(double x, double y, double z, double a, double b, double c) {
    long v[8];
    for (int i = 0; i < 8; ++i) v[i] = Vertex(x + (i & 1 ? a : 0), y + (i & 2 ? b : 0), z + (i & 4 ? c : 0));
    // Faces: -z, +z, -y, +y, -x, +x, each with its plane and four corners.
    const int corners[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const double normal[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    long planes[6];
    for (int f = 0; f < 6; ++f) {
      const int k = corners[f][0];
      const double p[3] = {x + (k & 1 ? a : 0), y + (k & 2 ? b : 0), z + (k & 4 ? c : 0)};
      planes[f] = Add("PLANE(''," + Placement(p, normal[f], Perpendicular(normal[f])) + ")");
    }
    std::map<std::pair<int, int>, long> edges;
    std::vector<long> faces;
    for (int f = 0; f < 6; ++f) {
      std::string loop;
      for (int e = 0; e < 4; ++e) {
        int from = corners[f][e], to = corners[f][(e + 1) % 4];
        const bool forward = from < to;
        auto key = std::make_pair(std::min(from, to), std::max(from, to));
        auto it = edges.find(key);
        long edge;
        if (it == edges.end()) {
          int s = key.first, t = key.second;
          const double ps[3] = {x + (s & 1 ? a : 0), y + (s & 2 ? b : 0), z + (s & 4 ? c : 0)};
          const double d[3] = {double((t & 1) - (s & 1)), double(((t & 2) - (s & 2)) / 2),
                               double(((t & 4) - (s & 4)) / 4)};
          long line = Add("LINE(''," + Point(ps) + "," + Vector(d, a) + ")");
          const int other = OtherFace(corners, f, s, t);
          edge = Add("EDGE_CURVE(''," + Ref(v[s]) + "," + Ref(v[t]) + "," +
                     SurfaceCurve(line, planes[f], planes[other]) + ",.T.)");
          edges[key] = edge;
        } else {
          edge = it->second;
        }
        long oe = Add("ORIENTED_EDGE('',*,*," + Ref(edge) + (forward ? ",.T.)" : ",.F.)"));
        loop += (loop.empty() ? "" : ",") + Ref(oe);
      }
      faces.push_back(Face(loop, planes[f]));
    }
    return Solid(faces);
  }

  // A cylinder of radius r and height h standing on (x, y, z): two planes
  // and the side, bounded by two circles and a seam.
  long Cylinder(double x, double y, double z, double r, double h) {
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, ref[3] = {1, 0, 0};
    const double base[3] = {x, y, z}, top[3] = {x, y, z + h};
    const double p0[3] = {x + r, y, z}, p1[3] = {x + r, y, z + h};
    long v0 = Vertex(p0[0], p0[1], p0[2]), v1 = Vertex(p1[0], p1[1], p1[2]);
    long side = Add("CYLINDRICAL_SURFACE(''," + Placement(base, up, ref) + "," + Real(r) + ")");
    long bottom = Add("PLANE(''," + Placement(base, down, ref) + ")");
    long topPlane = Add("PLANE(''," + Placement(top, up, ref) + ")");
    long c0 = Add("CIRCLE(''," + Placement(base, up, ref) + "," + Real(r) + ")");
    long c1 = Add("CIRCLE(''," + Placement(top, up, ref) + "," + Real(r) + ")");
    long e0 = Add("EDGE_CURVE(''," + Ref(v0) + "," + Ref(v0) + "," + SurfaceCurve(c0, side, bottom) + ",.T.)");
    long e1 = Add("EDGE_CURVE(''," + Ref(v1) + "," + Ref(v1) + "," + SurfaceCurve(c1, side, topPlane) + ",.T.)");
    const double d[3] = {0, 0, 1};
    long seamLine = Add("LINE(''," + Point(p0) + "," + Vector(d, h) + ")");
    long seam = Add("EDGE_CURVE(''," + Ref(v0) + "," + Ref(v1) + "," + SurfaceCurve(seamLine, side, side, true) +
                    ",.T.)");
    std::vector<long> faces;
    faces.push_back(Face(Oriented(e0, false), bottom));
    faces.push_back(Face(Oriented(e1, true), topPlane));
    faces.push_back(Face(Oriented(e0, true) + "," + Oriented(seam, true) + "," + Oriented(e1, false) + "," +
                             Oriented(seam, false),
                         side));
    return Solid(faces);
  }

  // A sphere of radius r about (x, y, z): one face bounded by a seam from
  // pole to pole.
  long Sphere(double x, double y, double z, double r) {
    const double c[3] = {x, y, z}, up[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
    const double south[3] = {x, y, z - r}, north[3] = {x, y, z + r};
    long vs = Vertex(south[0], south[1], south[2]), vn = Vertex(north[0], north[1], north[2]);
    long surface = Add("SPHERICAL_SURFACE(''," + Placement(c, up, ref) + "," + Real(r) + ")");
    const double side[3] = {0, -1, 0};
    long arc = Add("CIRCLE(''," + Placement(c, side, ref) + "," + Real(r) + ")");
    long seam = Add("EDGE_CURVE(''," + Ref(vs) + "," + Ref(vn) + "," + SurfaceCurve(arc, surface, surface, true) +
                    ",.T.)");
    std::vector<long> faces{Face(Oriented(seam, true) + "," + Oriented(seam, false), surface)};
    return Solid(faces);
  }

 private:
  static std::string Ref(long n) { return "#" + std::to_string(n); }
  // Short reals: at most a few decimals, written like "10.", "-2.5".
  static std::string Real(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += '.';
    return s;
  }
  long Add(const std::string& record) {
    long n = _next++;
    _text += '#';
    _text += std::to_string(n);
    _text += '=';
    _text += record;
    _text += ";\n";
    return n;
  }
  std::string Point(const double* p) {
    return Ref(Add("CARTESIAN_POINT('',(" + Real(p[0]) + "," + Real(p[1]) + "," + Real(p[2]) + "))"));
  }
  std::string Direction(const double* d) {
    return Ref(Add("DIRECTION('',(" + Real(d[0]) + "," + Real(d[1]) + "," + Real(d[2]) + "))"));
  }
  std::string Vector(const double* d, double length) {
    return Ref(Add("VECTOR(''," + Direction(d) + "," + Real(length) + ")"));
  }
  std::string Placement(const double* p, const double* axis, const double* ref) {
    return Ref(Add("AXIS2_PLACEMENT_3D(''," + Point(p) + "," + Direction(axis) + "," + Direction(ref) + ")"));
  }
  static const double* Perpendicular(const double* n) {
    static const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    return n[0] != 0 ? y : x;
  }
  long Vertex(double x, double y, double z) {
    const double p[3] = {x, y, z};
    return Add("VERTEX_POINT(''," + Point(p) + ")");
  }
  // A pcurve: a line in the surface's parameters, in its own parametric context.
  std::string Pcurve(long surface, double u, double v) {
    long ctx = Add("(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()"
                   "REPRESENTATION_CONTEXT('2D SPACE',''))");
    long p = Add("CARTESIAN_POINT('',(" + Real(u) + "," + Real(v) + "))");
    long d = Add("DIRECTION('',(1.,0.))");
    long vec = Add("VECTOR(''," + Ref(d) + ",1.)");
    long line = Add("LINE(''," + Ref(p) + "," + Ref(vec) + ")");
    long rep = Add("DEFINITIONAL_REPRESENTATION('',(" + Ref(line) + ")," + Ref(ctx) + ")");
    return Ref(Add("PCURVE(''," + Ref(surface) + "," + Ref(rep) + ")"));
  }
  std::string SurfaceCurve(long curve, long s1, long s2, bool seam = false) {
    std::string p1 = Pcurve(s1, 0, 0), p2 = Pcurve(s2, seam ? 6.2832 : 1, 0);
    return Ref(Add(std::string(seam ? "SEAM_CURVE" : "SURFACE_CURVE") + "(''," + Ref(curve) + ",(" + p1 + "," + p2 +
                   "),.PCURVE_S1.)"));
  }
  std::string Oriented(long edge, bool forward) {
    return Ref(Add("ORIENTED_EDGE('',*,*," + Ref(edge) + (forward ? ",.T.)" : ",.F.)")));
  }
  long Face(const std::string& orientedEdges, long surface) {
    long loop = Add("EDGE_LOOP('',(" + orientedEdges + "))");
    long bound = Add("FACE_OUTER_BOUND(''," + Ref(loop) + ",.T.)");
    return Add("ADVANCED_FACE('',(" + Ref(bound) + ")," + Ref(surface) + ",.T.)");
  }
  long Solid(const std::vector<long>& faces) {
    std::string list;
    for (long f : faces) list += (list.empty() ? "" : ",") + Ref(f);
    long shell = Add("CLOSED_SHELL('',(" + list + "))");
    return Add("MANIFOLD_SOLID_BREP(''," + Ref(shell) + ")");
  }
  // The face other than f that holds the edge s-t of a box.
  static int OtherFace(const int (&corners)[6][4], int f, int s, int t) {
    for (int g = 0; g < 6; ++g) {
      if (g == f) continue;
      int hits = 0;
      for (int k = 0; k < 4; ++k) hits += (corners[g][k] == s || corners[g][k] == t) ? 1 : 0;
      if (hits == 2) return g;
    }
    return f;
  }

  std::string _text;
  long _next = 1;
  long _mm = 0, _ctx = 0;
};

// Boxes, cylinders and spheres in turn, placed on a grid, until the file
// holds the given number of instances.
std::string GenerateBrep(long instances) {
  BrepText t;
  t.Header();
  std::vector<long> solids;
  for (long b = 0; t.Count() < instances; ++b) {
    const double x = static_cast<double>(b % 100) * 20, y = static_cast<double>((b / 100) % 100) * 20,
                 z = static_cast<double>(b / 10000) * 20;
    switch (b % 3) {
      case 0: solids.push_back(t.Box(x, y, z, 10, 5 + b % 7, 2.5)); break;
      case 1: solids.push_back(t.Cylinder(x, y, z, 4 + 0.5 * (b % 5), 10)); break;
      default: solids.push_back(t.Sphere(x, y, z, 5 + 0.25 * (b % 9))); break;
    }
  }
  t.Footer(solids);
  return t.Text();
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
      std::ofstream(path) << GenerateBrep(1000000);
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
