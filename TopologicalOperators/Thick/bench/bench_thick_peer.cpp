// The thickness and shell operators timed beside the peer modeler's
// offsets on the same solids and values, sharp edges joined by
// intersection on both sides: every face of the box [0,10]x[0,20]x[0,30]
// by +2, of the ball R = 10 by +2, of the cylinder r = 5, h = 10 by +1,
// of the ring R = 10, r = 2 by +1 (the peer's offset shape by join), and the box and the cylinder hollowed
// by -1 with their top open (the peer's thick solid by join). Each
// iteration runs the operator on a solid built once and removes its
// result.
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepPrim_Cylinder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <benchmark/benchmark.h>

#include <cmath>

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROPrimitiveFixtures.h"
#include "KROShellOperator.h"
#include "KROThick.h"

namespace {

// The peer's tolerance: the factory's resolution.
constexpr double kPeerTolerance = 0.001;

KROBody* Box(KROGeoFactory* f) { return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }
KROBody* Ball(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10); }
KROBody* Cylinder(KROGeoFactory* f) {
  return kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
}

// The face of the body lying in the plane z = value.
KROFace* TopFace(KROBody* body, double z) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 2)) {
    KROMathBox b;
    c->GetBoundingBox(b);
    if (std::fabs(b.GetMin(2) - z) < kPeerTolerance && std::fabs(b.GetMax(2) - z) < kPeerTolerance)
      return static_cast<KROFace*>(c);
  }
  return nullptr;
}

KROBody* Ring(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10, 2); }

KROBody* (*const kSolids[])(KROGeoFactory*) = {Box, Ball, Cylinder, Ring};
const double kOffsets[] = {2, 2, 1, 1};
const double kTops[] = {30, 0, 10, 0};

void OffsetOurs(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  kro_fixtures::FactoryScope f;
  KROBody* body = kSolids[k](f);
  for (auto _ : state) {
    KROThick thick(body);
    thick.SetDefaultOffsetValue(kOffsets[k]);
    thick.Run();
    benchmark::DoNotOptimize(thick.GetResult());
    static_cast<KROGeoFactory*>(f)->Remove(thick.GetResult(), 0);
  }
}

TopoDS_Shape PeerSolid(int k) {
  switch (k) {
    case 0:
      return BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    case 1:
      return BRepPrimAPI_MakeSphere(10).Shape();
    case 3:
      return BRepPrimAPI_MakeTorus(10, 2).Shape();
    default:
      return BRepPrimAPI_MakeCylinder(5, 10).Shape();
  }
}

void OffsetPeer(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const TopoDS_Shape solid = PeerSolid(k);
  for (auto _ : state) {
    BRepOffsetAPI_MakeOffsetShape offset;
    offset.PerformByJoin(solid, kOffsets[k], kPeerTolerance, BRepOffset_Skin, Standard_False, Standard_False,
                         GeomAbs_Intersection);
    benchmark::DoNotOptimize(offset.Shape());
  }
}

// The box (0) or the cylinder (2) by -1, open at its top.
void ShellOurs(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  kro_fixtures::FactoryScope f;
  KROBody* body = kSolids[k](f);
  KROListPtrKROFace openings;
  openings.Append(TopFace(body, kTops[k]));
  for (auto _ : state) {
    KROShellOperator shell(body, -1, 0);
    shell.AppendOpening(openings);
    shell.Run();
    benchmark::DoNotOptimize(shell.GetResult());
    static_cast<KROGeoFactory*>(f)->Remove(shell.GetResult(), 0);
  }
}

void ShellPeer(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  BRepPrimAPI_MakeBox box(10, 20, 30);
  BRepPrimAPI_MakeCylinder cylinder(5, 10);
  const TopoDS_Shape solid = k == 0 ? box.Shape() : cylinder.Shape();
  TopTools_ListOfShape openings;
  openings.Append(k == 0 ? box.TopFace() : cylinder.Cylinder().TopFace());
  for (auto _ : state) {
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidByJoin(solid, openings, -1, kPeerTolerance, BRepOffset_Skin, Standard_False, Standard_False,
                               GeomAbs_Intersection);
    benchmark::DoNotOptimize(thick.Shape());
  }
}

}  // namespace

BENCHMARK(OffsetOurs)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OffsetPeer)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ShellOurs)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(ShellPeer)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
