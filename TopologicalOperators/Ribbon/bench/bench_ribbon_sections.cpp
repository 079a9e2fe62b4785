// Timings of rolling ribbons of the test section family end to end (seed
// step, propagation until the ribbon closes, export of the tracks): round
// the box [0,10] x [0,20] x [0,30] at z = 15, and round prisms of 100, 200
// and 400 sides at half their height (the propagation is linear: the ring
// of 400 takes at most 4.5 times the ring of 100); the box section again as
// a ribbon operation (initialisation, run, clean-up and completion of the
// body).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "KROPLXJournalList.h"
#include "KROTopRib.h"
#include "RibbonOperatorFamily.h"
#include "RibbonTestFamilies.h"

namespace {

// The prism of `sides` sides of circumradius 10 and height 10 on z = 0.
kro_test::Solid Prism(KROGeoFactory* f, int sides) {
  std::vector<KROMathPoint> points;
  for (int level = 0; level < 2; ++level)
    for (int i = 0; i < sides; ++i) {
      const double a = 2.0 * KROPI * i / sides;
      points.push_back(KROMathPoint(10.0 * std::cos(a), 10.0 * std::sin(a), 10.0 * level));
    }
  std::vector<std::vector<int>> faces;
  std::vector<int> bottom, top;
  for (int i = 0; i < sides; ++i) {
    bottom.push_back(sides - 1 - i);
    top.push_back(sides + i);
    faces.push_back({i, (i + 1) % sides, sides + (i + 1) % sides, sides + i});
  }
  faces.push_back(bottom);
  faces.push_back(top);
  return kro_test::BuildPolyhedron(f, points, faces);
}

// Rolls the section of the face by the plane round the solid; the number
// of live nuplets.
int Roll(KROGeoFactory* f, const kro_test::Solid& s, int face, const KROMathPoint& origin) {
  ribbon_test::SectionStep seed(f, s, face, origin, KROMathVector(0, 0, 1));
  seed.Solve(1);
  const int32_t inner = ribbon_test::InsidePiece(seed.lists[0]);
  KROTopRib ribbon;
  ribbon.SetMacroTool(seed.macro.get());
  ribbon.SetList(seed.lists[0], inner, inner, 1);
  ribbon.ContinueRibbon(1, 0);
  KROPLXJournalList journal;
  KROListPtrKRODomain* wires = nullptr;
  ribbon.ExportRibbonTracks(&journal, wires, false, 0, 0);
  delete wires;
  return ribbon.GetEndOfRib() - ribbon.GetStartOfRib() + 1;
}

void BM_BoxSection(benchmark::State& state) {
  for (auto _ : state) {
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    const kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                      KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
    benchmark::DoNotOptimize(Roll(f, box, 2, KROMathPoint(0, 0, 15)));
    PLXCloseRootContainer(f);
  }
}

void BM_BoxSectionOperation(benchmark::State& state) {
  for (auto _ : state) {
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    const kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                      KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30), 0);
    {
      KROPLXJournalList journal;
      ribbon_test::SectionInit init(&journal, box, 2, ribbon_test::SectionPlane{KROMathPoint(0, 0, 15), {0, 0, 1}});
      ribbon_test::RollingOp op(&journal, box.body);
      op.Append(&init);
      op.AddDomainsToKeep();
      op.Run(1);
      benchmark::DoNotOptimize(op.rolled.size());
    }
    PLXCloseRootContainer(f);
  }
}

void BM_PrismSection(benchmark::State& state) {
  const int sides = static_cast<int>(state.range(0));
  int live = 0;
  for (auto _ : state) {
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    const kro_test::Solid prism = Prism(f, sides);
    live = Roll(f, prism, 0, KROMathPoint(0, 0, 5));
    PLXCloseRootContainer(f);
  }
  state.counters["live"] = live;
}

}  // namespace

BENCHMARK(BM_BoxSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxSectionOperation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrismSection)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
