// Timings of the hybrid cuts, projection and extension: the square skin
// z = 0, [-10,10]^2, split and trimmed by the cylinder skin r = 5 about z;
// a skin of 50 square faces (a 5 x 10 grid of 4 x 4 tiles) split by that
// cylinder; the circle r = 3 at z = 10 projected along -z onto the square;
// the segment (-5,0,0)-(5,0,0) extended on the square to its border, and
// the square split by that segment; the square split by the plate y = 0,
// [-5,5] x [-5,5] (their intersection extended on the square); the
// segment (0,0,0)-(10,0,0) extended at its end by 5 along its line; the
// contact of the plate [0,10]^2 x [0,2] with a through hole r = 2 at its
// minimum along z (its bottom face with the hole, edges and vertices); the
// lay-down onto the skin of the box [0,10] x [0,20] x [0,30] of a 3-edge
// wire on its top face whose middle edge arches 1 above it. Each iteration
// makes the measured result only; the result goes outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "KROBodyExtremumCoord.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROExtrapolWireOnShell.h"
#include "KROHybAssembly.h"
#include "KROHybProject.h"
#include "KROHybSplit.h"
#include "KROHybWireExtrapolation.h"
#include "KROLayDownOperator.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTopBodyTools.h"
#include "KROWireOperator.h"

namespace {

KROBody* Square(KROGeoFactory* f) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                      KROMathBox(KROMathPoint(-10, -10, -1), KROMathPoint(10, 10, 1)));
}

KROBody* Tube(KROGeoFactory* f) {
  return kro_fixtures::MakeSurfaceSkin(
      f, f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, -5)), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
}

// Runs the operator `make` answers, takes its result and removes it.
template <class Make>
void Time(benchmark::State& state, KROGeoFactory* f, Make make) {
  for (auto _ : state) {
    std::unique_ptr<KROHybOperator> op(make());
    KROBody* result = op->GetResult();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    op.reset();
    if (result) f->Remove(result, 0);
    state.ResumeTiming();
  }
}

// A cut made by `create` of the body `first` makes by the one `second`
// makes (the square and the tube by default).
void TimeCut(benchmark::State& state,
             KROHybOperator* (*create)(KROGeoFactory*, const KROBody*, const KROBody*, KROHybSelectionMode,
                                       KROHybExtrapolationMode, KROSkillValue, KROPLXJournalList*),
             KROBody* (*first)(KROGeoFactory*) = &Square, KROBody* (*second)(KROGeoFactory*) = &Tube) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* a = first(f);
  KROBody* b = second(f);
  Time(state, f, [&] { return create(f, a, b, KROHybSelection1, KROHybExtrapolationNone, 0, nullptr); });
  PLXCloseRootContainer(f);
}

void BM_SplitSquareByCylinder(benchmark::State& state) { TimeCut(state, &CreateHybSplitShell); }
BENCHMARK(BM_SplitSquareByCylinder)->Unit(benchmark::kMillisecond);

void BM_TrimSquareAndCylinder(benchmark::State& state) { TimeCut(state, &CreateHybTrimShell); }
BENCHMARK(BM_TrimSquareAndCylinder)->Unit(benchmark::kMillisecond);

// The 50 tiles sewn into one skin.
KROBody* Tiles(KROGeoFactory* f) {
  KROListPtrKROBody tiles;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 10; ++j) {
      const double x = -10.0 + 4.0 * i, y = -20.0 + 4.0 * j;
      tiles.Append(kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                                KROMathBox(KROMathPoint(x, y, -1), KROMathPoint(x + 4, y + 4, 1))));
    }
  std::unique_ptr<KROHybOperator> sew(CreateHybSkinAssembly(f, &tiles, nullptr));
  sew->SetFreezeMode(0);
  sew->Run();
  return sew->GetResult();
}

void BM_SplitFiftyFacesByCylinder(benchmark::State& state) { TimeCut(state, &CreateHybSplitShell, &Tiles); }
BENCHMARK(BM_SplitFiftyFacesByCylinder)->Unit(benchmark::kMillisecond);

void BM_TrimFiftyFacesAndCylinder(benchmark::State& state) { TimeCut(state, &CreateHybTrimShell, &Tiles); }
BENCHMARK(BM_TrimFiftyFacesAndCylinder)->Unit(benchmark::kMillisecond);

KROBody* ShortPlate(KROGeoFactory* f) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0),
                                      KROMathBox(KROMathPoint(-5, -1, -5), KROMathPoint(5, 1, 5)));
}

void BM_SplitSquareByShortPlate(benchmark::State& state) { TimeCut(state, &CreateHybSplitShell, &Square, &ShortPlate); }
BENCHMARK(BM_SplitSquareByShortPlate)->Unit(benchmark::kMillisecond);

void BM_ExtendSegmentByLength(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* segment = kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  Time(state, f, [&] {
    return CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 5.0, KROHybExtrapolEnd, KROHybReplaceNone, 0, nullptr);
  });
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_ExtendSegmentByLength)->Unit(benchmark::kMillisecond);

KROBody* Segment(KROGeoFactory* f) { return kro_fixtures::MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)}); }

void BM_ExtendSegmentOnSquare(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* square = Square(f);
  KROBody* segment = Segment(f);
  for (auto _ : state) {
    KROExtrapolOpWireOnShell op(f, segment, square, nullptr);
    op.Run();
    KROBody* result = op.GetResult();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (result) f->Remove(result, 0);
    state.ResumeTiming();
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_ExtendSegmentOnSquare)->Unit(benchmark::kMillisecond);

void BM_SplitSquareByLyingSegment(benchmark::State& state) {
  TimeCut(state, &CreateHybSplitShell, &Square, &Segment);
}
BENCHMARK(BM_SplitSquareByLyingSegment)->Unit(benchmark::kMillisecond);

void BM_ProjectCircleOntoSquare(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* square = Square(f);
  KROWireOperator circle(f, f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, KRO2PI));
  circle.Run();
  KROBody* wire = circle.GetResult();
  const KROMathDirection down(KROMathVector(0, 0, -1));
  Time(state, f, [&] {
    KROHybOperator* op = CreateHybProject(f, wire, square, &down, nullptr);
    op->Run();
    return op;
  });
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_ProjectCircleOntoSquare)->Unit(benchmark::kMillisecond);

// The makers go before the factory closes: each lives in its function.
KROBody* HoledPlate(KROGeoFactory* f) {
  kro_test::Solid profile = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROPrism prism(f, profile.body, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 2.0, nullptr);
  prism.Run();
  return prism.GetResult();
}

void BM_LowestContactOfHoledPlate(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* plate = HoledPlate(f);
  for (auto _ : state) {
    std::unique_ptr<KROBodyExtremumCoord> op(
        KROCreateAllBodyExtremumCoord(f, plate, KROMinMaxMin, KRODirAxisZ, nullptr));
    KROBody* result = op->GetResult();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (result) f->Remove(result, 0);
    op.reset();
    state.ResumeTiming();
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_LowestContactOfHoledPlate)->Unit(benchmark::kMillisecond);

// Three edges on the box's top face z = 30 from (2,2) to (8,2), the middle
// one a half circle of radius sqrt 2 in the plane through y = 2 tilted by
// 45 degrees, its top 1 above the face.
KROBody* ArchingWire(KROGeoFactory* f) {
  const double h = std::sqrt(2.0);
  const KROMathPlane tilted(KROMathPoint(5, 2, 30), KROMathVector(1, 0, 0), KROMathVector(0, 1, 1));
  KROCurve* curves[3] = {f->CreateLine(KROMathPoint(2, 2, 30), KROMathPoint(5 - h, 2, 30)),
                         f->CreateCircle(h, tilted, 0.0, KROPI),
                         f->CreateLine(KROMathPoint(5 + h, 2, 30), KROMathPoint(8, 2, 30))};
  KROCrvLimits limits[3];
  for (int i = 0; i < 3; ++i) limits[i] = KROCrvLimits(curves[i]->GetStartParam(), curves[i]->GetEndParam());
  int16_t orientations[3] = {1, -1, 1};
  KROWireOperator make(f, 3, curves, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
  make.Run();
  return make.GetResult();
}

void BM_LayDownArchingWireOnBox(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  KROBody* support = KROTopBodyTools::BuildBody(f, faces);
  KROBody* arching = ArchingWire(f);
  for (auto _ : state) {
    auto op = std::make_unique<KROLayDownOperator>(f, arching, support, nullptr);
    op->Run();
    KROBody* result = op->GetResult();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    op.reset();
    if (result && result != arching && f->IsValidObject(result)) f->Remove(result, 0);
    state.ResumeTiming();
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(BM_LayDownArchingWireOnBox)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
