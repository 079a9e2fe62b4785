// Timings of the first stages of a thickness run on the box
// [0,10]x[0,20]x[0,30] with every face offset by 2: the offset-surface
// stage alone, and the offset surfaces with the vertex homotopy (the
// counter gives the time per input vertex); the same homotopy on the cone
// of base radius 5 and height 10 offset by +1 and -1 (its apex moved to
// the offset cone's apex), on the cylinder r = 5, h = 10 by +1 and -1 and
// on the sphere R = 10 by +2; the edge generation after the homotopy on
// the box, the cylinder and the cone (the counter gives the time per edge
// rep).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomotp.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"

namespace {

KROBody* Box(KROGeoFactory* f) { return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }
KROBody* Cylinder(KROGeoFactory* f) {
  return kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
}
KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}
KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }

// A run with every face of the body given one offset (the box's by 2).
struct BoxRun {
  kro_fixtures::FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context{body, 1, &debug};
  KROManThick driver{&context, body->GetDomain(1)};
  explicit BoxRun(KROBody* (*make)(KROGeoFactory*) = Box, double offset = 2.0) : body(make(f)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROCell* c : kro_fixtures::CellsOf(body, 2))
      KROhkUtilAttrib::SetOffset(&context, static_cast<KROFace*>(c), visit, offset, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
  }
};

void OffsetSurfaceStage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BoxRun run;
    state.ResumeTiming();
    benchmark::DoNotOptimize(run.driver.MakeOffSur());
    run.driver.Clean();
  }
}
BENCHMARK(OffsetSurfaceStage)->Unit(benchmark::kMicrosecond);

// The offset surfaces and the vertex homotopy of a body's run, the input
// prepared as the domain driver prepares it (the edges' initial edge-curve
// objects, which the inward offsets of smooth edges read); the counter
// gives the time per input vertex.
void TimeHomotopy(benchmark::State& state, KROBody* (*make)(KROGeoFactory*), double offset) {
  size_t vertices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BoxRun run(make, offset);
    vertices = kro_fixtures::CellsOf(run.body, 0).size();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&run.context, run.body->GetDomain(1));
    state.ResumeTiming();
    run.driver.MakeOffSur();
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
  }
  state.counters["per_vertex"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(vertices),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void VertexHomotopyPerVertex(benchmark::State& state) { TimeHomotopy(state, Box, 2.0); }
BENCHMARK(VertexHomotopyPerVertex)->Unit(benchmark::kMillisecond);

// The cone's three vertices: the apex's multi-normal point and the base
// vertices' curve/surface tri-points; argument 1 outwards, -1 inwards.
void ConeHomotopyPerVertex(benchmark::State& state) {
  TimeHomotopy(state, Cone, static_cast<double>(state.range(0)));
}
BENCHMARK(ConeHomotopyPerVertex)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

// The cylinder r = 5, h = 10's four vertices (closed edges split in two);
// argument 1 outwards, -1 inwards.
void CylinderHomotopyPerVertex(benchmark::State& state) {
  TimeHomotopy(state, Cylinder, static_cast<double>(state.range(0)));
}
BENCHMARK(CylinderHomotopyPerVertex)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

// The sphere R = 10 by +2: every vertex, the poles too, to 12 from the
// centre.
void SphereHomotopyPerVertex(benchmark::State& state) { TimeHomotopy(state, Sphere, 2.0); }
BENCHMARK(SphereHomotopyPerVertex)->Unit(benchmark::kMillisecond);

// The edge generation after the homotopy, the couples walked by the
// couples' iterator with the generator each asks for: the box's 12 offset
// edges (+2, argument 0, each sharp edge rebuilt from the seeded
// intersection of its two offset planes), the cylinder's 6 (+1, argument
// 1: the arcs from the intersection, the laterals offset as smooth
// curves) and the cone's 4 (+1, argument 2); the counter gives the time
// per edge rep.
//
// Edge-curve offsets used to search the feet of the edge's points on the
// offset surfaces about 20 times per sharp edge (each search builds and
// frees a grid); they now take them from the edge's pcurves on the base
// surfaces, reuse them for the boxes and find the other offset's feet
// locally. Per edge rep, processor 4, load about 19, three alternating
// runs of the two builds (median), when sharp edges were recomputed by the
// edge-curve offset:
//   box      +2: 46.8 ms (42.2 to 46.8) before, 0.80 ms (0.80 to 0.83) after
//   cylinder +1: 67.4 ms (66.5 to 76.3) before, 11.3 ms (7.2 to 11.6) after
// What remains on the cylinder is the intersection of the offsets itself.
// With the sharp edges rebuilt from the seeded intersection (processor 4,
// load about 14): box 0.30 ms, cylinder 1.50 ms, cone 1.67 ms per edge rep.
// Argument 3: the box again through the rebuild by segments (the option
// PlugWithInits). Processor 4, load about 8.7, median of three: box 0.34
// ms, cylinder 1.54 ms, cone 1.84 ms per edge rep; the box by segments
// 0.48 ms (one operator per couple marching both ways from its first
// init, its solutions cut at the inits they cross).
void EdgeGenerationPerEdge(benchmark::State& state) {
  const bool bySegments = state.range(0) == 3;
  const int which = bySegments ? 0 : static_cast<int>(state.range(0));
  if (bySegments) {
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv("KROPLXDebugThickPlugWithInits", "1", 1);
  }
  KROBody* (*make)(KROGeoFactory*) = which == 0 ? Box : which == 1 ? Cylinder : Cone;
  const double offset = which == 0 ? 2.0 : 1.0;
  const int reps = which == 0 ? 12 : which == 1 ? 6 : 4;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<BoxRun>(make, offset);
    run->driver.MakeOffSur();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&run->context, run->body->GetDomain(1));
    KROhkHomotp homotopy(&run->driver, run->body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
    state.ResumeTiming();
    benchmark::DoNotOptimize(KROhkHomEdgGen2Sur::GenerateAllCouples(&run->context));
    // The run's teardown is not timed.
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  if (bySegments) {
    unsetenv("KROPLXDebugThickPlugWithInits");
    unsetenv("KROPLXDebugThickPilot");
  }
  state.counters["per_edge"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * reps,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(EdgeGenerationPerEdge)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
