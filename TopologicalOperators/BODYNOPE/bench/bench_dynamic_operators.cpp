// Timings of the dynamic layer on the plate with 497 holes (1,000 faces,
// made once per program by our booleans, and by the peer modeler's for its
// rows):
//   Move/plate           KROBodyMove of the plate in place by a translation
//                        (the next iteration moves it back);
//   DynTransform/plate   the dynamic transformation: a moved copy of the
//                        plate (the copy removed and the factory's removed
//                        objects reclaimed outside the timing, so that each
//                        run starts from the same factory, as the peer's
//                        starts from the same heap);
//   Peer/transform       the peer's transformation of its plate with a copy
//                        (target: Move and DynTransform at most its time);
// and the cost of binding:
//   DynBoolean/boxes     KRODynCreateBoolean and Run on two boxes;
//   Union/boxes          the kernel's Union of the same boxes (target: the
//                        dynamic boolean at most 2% above it).
// Results are removed with the timing paused.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "KROBody.h"
#include "KROError.h"
#include "KROBodyMove.h"
#include "KRODynCreate.h"
#include "KRODynSolidCreate.h"
#include "KROGeoFactory.h"
#include "KROMathTransformation.h"
#include "KROPLXOutput.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROTopologicalOperator.h"

namespace {

const int kHoles = 497;

// The number of holes: KRO_BENCH_HOLES when set (a smaller plate for runs
// under a profiler), else kHoles.
int Holes() {
  static const int holes = [] {
    const char* v = std::getenv("KRO_BENCH_HOLES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : kHoles;
  }();
  return holes;
}

// The plate 500 x 440 x 10 with holes of radius 4 on a grid of 20, 24 to a row.
KROBody* Plate(KROGeoFactory* f) {
  KROBody* plate =
      KROSolidCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(500, 0, 0), KROMathPoint(0, 440, 0), KROMathPoint(0, 0, 10))
          .GetResult();
  KROTopologicalOperator op(f);
  for (int k = 0; k < Holes(); ++k) {
    const double x = 10 + 20 * (k % 24), y = 10 + 20 * (k / 24);
    KROBody* hole = KROSolidCylinder(f, KROMathPoint(x, y, -1), KROMathPoint(x, y, 11), 4).GetResult();
    KROBody* cut = op.Diff(plate, hole);
    op.RemoveBody(plate);
    op.RemoveBody(hole);
    plate = cut;
  }
  return plate;
}

TopoDS_Shape PeerPlate() {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(500, 440, 10).Shape();
  for (int k = 0; k < Holes(); ++k) {
    const double x = 10 + 20 * (k % 24), y = 10 + 20 * (k / 24);
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1)), 4, 12).Shape())
                .Shape();
  }
  return plate;
}

struct Plates {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* plate = Plate(factory);
  ~Plates() { PLXCloseRootContainer(factory); }
};

Plates& OurPlate() {
  static Plates plates;
  return plates;
}

void Move(benchmark::State& state) {
  Plates& p = OurPlate();
  const KROMathTransformation there = KROMathTransformation::Translation(KROMathVector(3, -2, 1));
  const KROMathTransformation back = KROMathTransformation::Translation(KROMathVector(-3, 2, -1));
  KROPLXOutput::_std_out.BeginCapture();  // the check lines
  bool away = false;
  for (auto _ : state) {
    KROBodyMove move(p.factory, p.plate, away ? &back : &there);
    move.Run();
    away = !away;
  }
  KROPLXOutput::_std_out.EndCapture();
}
BENCHMARK(Move)->Name("Move/plate")->Unit(benchmark::kMillisecond);

// The isolation test alone, the first step of a move.
void Isolated(benchmark::State& state) {
  Plates& p = OurPlate();
  for (auto _ : state) {
    KROBodyMove move(p.factory, p.plate, nullptr);
    benchmark::DoNotOptimize(move.IsIsolated());
  }
}
BENCHMARK(Isolated)->Name("Isolated/plate")->Unit(benchmark::kMillisecond);

void DynTransform(benchmark::State& state) {
  Plates& p = OurPlate();
  const KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(3, -2, 1));
  // Without reclaiming, every run's copy stays as removed objects: the
  // factory and its registry grow run after run and each copy is made in
  // memory never touched before.
  const bool reclaim = state.range(0) != 0;
  if (reclaim) p.factory->ReclaimRemoved();
  for (auto _ : state) {
    std::unique_ptr<KRODynTransformation> op(KRODynCreateTransformation(p.factory, p.plate, nullptr));
    op->SetTransformation(t);
    op->Run();
    state.PauseTiming();
    KROTopologicalOperator(p.factory).RemoveBody(op->GetResult());
    if (reclaim) p.factory->ReclaimRemoved();
    state.ResumeTiming();
  }
}
// Argument: 1 to reclaim the removed copies between runs, 0 to keep them.
BENCHMARK(DynTransform)->Name("DynTransform/plate")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void PeerTransform(benchmark::State& state) {
  static const TopoDS_Shape plate = PeerPlate();
  gp_Trsf t;
  t.SetTranslation(gp_Vec(3, -2, 1));
  for (auto _ : state) {
    BRepBuilderAPI_Transform moved(plate, t, Standard_True);
    benchmark::DoNotOptimize(moved.Shape());
  }
}
BENCHMARK(PeerTransform)->Name("Peer/transform")->Unit(benchmark::kMillisecond);

struct Boxes {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROBody* a = KROSolidCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                              KROMathPoint(0, 0, 10))
                   .GetResult();
  KROBody* b = KROSolidCuboid(factory, KROMathPoint(5, 0, 0), KROMathPoint(15, 0, 0), KROMathPoint(5, 10, 0),
                              KROMathPoint(5, 0, 10))
                   .GetResult();
  ~Boxes() { PLXCloseRootContainer(factory); }
};

void DynBoolean(benchmark::State& state) {
  Boxes boxes;
  for (auto _ : state) {
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(boxes.factory, KROBoolUnion, boxes.a, boxes.b, nullptr));
    op->Run();
    state.PauseTiming();
    KROTopologicalOperator(boxes.factory).RemoveBody(op->GetResult());
    state.ResumeTiming();
  }
}
BENCHMARK(DynBoolean)->Name("DynBoolean/boxes")->Unit(benchmark::kMicrosecond);

void Union(benchmark::State& state) {
  Boxes boxes;
  for (auto _ : state) {
    KROTopologicalOperator op(boxes.factory);
    KROBody* result = op.Union(boxes.a, boxes.b);
    state.PauseTiming();
    op.RemoveBody(result);
    state.ResumeTiming();
  }
}
BENCHMARK(Union)->Name("Union/boxes")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (KROErrorThrow& e) {
    fprintf(stderr, "raised: %s at %s:%d\n", e.what(), e.Get()->GetFileName(), e.Get()->GetLine());
    return 1;
  }
  return 0;
}
