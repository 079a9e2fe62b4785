// Relimiting and sewing skins: the flat strip d = 2 and the blend strip
// r = 2 on B's edge x = 10, y = 20 relimited by z = 0 and z = 30 (the
// relimitation driver, the skin as support 1), the skins so cut sewn into
// B, and both in one run; the ring of a cylinder's top rim blend r = 2 sewn into its
// shell, and the crossing flat strips on that edge and on x = 10, z = 30
// (cut at their crossing) sewn into B, and the crossing strips (flat and
// blend) relimited, cut at their crossing and sewn in one run; beside them
// the peer modeler's whole chamfer and fillet of the same edges of the
// same solids (its topological fillet is linked into this timing only).
// No operation of the peer does the sewing alone: the sewing is to take
// at most half of the peer's whole fillet.
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "KROGeoFactory.h"
#include "KROSewing.h"
#include "RibbonCrossingRelimitation.h"
#include "RibbonSewingSkins.h"
#include "RibbonStripRelimitation.h"
#include "RibbonStripSewing.h"

namespace {

// The strip (flat or blend) relimited on B, sewn.
void StripOurs(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    ribbon_test::SewingScene scene;
    ribbon_test::StartB(f, scene, ribbon_test::Identity());
    if (!ribbon_test::AddStrip(f, scene, ribbon_test::Identity(), 2.0, false, blend, false)) std::abort();
    state.ResumeTiming();
    {
      KROSewing sewing(scene.skin, scene.b.shell, scene.b.body, scene.b.body, nullptr);
      sewing.Run(1);
    }
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

// The strip (flat or blend) relimited on B by the driver, cut in place:
// both relimitation ribbons seeded where the strip's track on x = 10 meets
// the end faces, their ends through the end test.
void RelimitStripOurs(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    state.ResumeTiming();
    if (ribbon_test::RelimitStrip(f, blend, 1, ribbon_test::Placement()) != 1) std::abort();
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

// Relimitation and sewing in one run: the strip made in B's body, relimited
// there by the driver (its own self-intersection analysis on) and sewn
// into B's shell.
void RelimitAndSewStripOurs(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    state.ResumeTiming();
    ribbon_test::SewnStrip sewn;
    if (ribbon_test::RelimitAndSewStrip(f, blend, 2.0, 1, ribbon_test::Placement(), nullptr, sewn) != 0) std::abort();
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

// The two strips (flat or blend) crossing at B's corner, made in B's body,
// relimited by the driver, cut along their intersection and sewn into B's
// shell.
void RelimitAndSewCrossingOurs(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    state.ResumeTiming();
    ribbon_test::CrossingStrips scene;
    if (ribbon_test::RelimitCrossingStrips(f, ribbon_test::Placement(), scene, 0, nullptr, blend) != 0 ||
        scene.selfRelimitations != 1)
      std::abort();
    ribbon_test::SewCrossingStrips(f, scene);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

// The two flat strips cut at their crossing, sewn.
void CrossingOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    ribbon_test::SewingScene scene;
    ribbon_test::StartB(f, scene, ribbon_test::Identity());
    if (!ribbon_test::AddCrossingStrips(f, scene, ribbon_test::Identity())) std::abort();
    state.ResumeTiming();
    {
      KROSewing sewing(scene.skin, scene.b.shell, scene.b.body, scene.b.body, nullptr);
      sewing.Run(1);
    }
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}


void RingOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    ribbon_test::RingScene scene;
    if (!ribbon_test::BuildRing(f, scene)) std::abort();
    state.ResumeTiming();
    {
      KROSewing sewing(scene.skin, scene.c.shell, scene.c.body, scene.c.body, nullptr);
      sewing.Run(1);
    }
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

TopoDS_Edge EdgeBetween(const TopoDS_Shape& s, const gp_Pnt& a, const gp_Pnt& b) {
  for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), q = BRep_Tool::Pnt(TopExp::LastVertex(edge));
    const double near = 1.0e-7;
    if ((p.Distance(a) < near && q.Distance(b) < near) || (p.Distance(b) < near && q.Distance(a) < near))
      return edge;
  }
  return TopoDS_Edge();
}

// The peer's chamfer d = 2 (flat) or fillet r = 2 (blend) of B's edge.
void StripPeer(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  const TopoDS_Edge edge = EdgeBetween(box, gp_Pnt(10, 20, 0), gp_Pnt(10, 20, 30));
  for (auto _ : state) {
    if (blend) {
      BRepFilletAPI_MakeFillet fillet(box);
      fillet.Add(2.0, edge);
      fillet.Build();
      benchmark::DoNotOptimize(fillet.Shape());
    } else {
      BRepFilletAPI_MakeChamfer chamfer(box);
      chamfer.Add(2.0, edge);
      chamfer.Build();
      benchmark::DoNotOptimize(chamfer.Shape());
    }
  }
}

// The peer's chamfer d = 2 (flat) or fillet r = 2 (blend) of B's edges
// x = 10, y = 20 and x = 10, z = 30.
void CrossingPeer(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  const TopoDS_Edge e = EdgeBetween(box, gp_Pnt(10, 20, 0), gp_Pnt(10, 20, 30));
  const TopoDS_Edge top = EdgeBetween(box, gp_Pnt(10, 0, 30), gp_Pnt(10, 20, 30));
  for (auto _ : state) {
    if (blend) {
      BRepFilletAPI_MakeFillet fillet(box);
      fillet.Add(2.0, e);
      fillet.Add(2.0, top);
      fillet.Build();
      benchmark::DoNotOptimize(fillet.Shape());
    } else {
      BRepFilletAPI_MakeChamfer chamfer(box);
      chamfer.Add(2.0, e);
      chamfer.Add(2.0, top);
      chamfer.Build();
      benchmark::DoNotOptimize(chamfer.Shape());
    }
  }
}


// The peer's fillet r = 2 of the cylinder R = 10, H = 20's top rim.
void RingPeer(benchmark::State& state) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(10.0, 20.0).Shape();
  TopoDS_Edge rim;
  for (TopExp_Explorer e(cylinder, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    Standard_Real a, b;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, a, b);
    if (!c.IsNull() && std::fabs(c->Value(a).Z() - 20.0) < 1.0e-7 &&
        std::fabs(c->Value(0.5 * (a + b)).Z() - 20.0) < 1.0e-7)
      rim = edge;
  }
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(cylinder);
    fillet.Add(2.0, rim);
    fillet.Build();
    benchmark::DoNotOptimize(fillet.Shape());
  }
}

}  // namespace

BENCHMARK(StripOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelimitStripOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelimitAndSewStripOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(StripPeer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrossingOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelimitAndSewCrossingOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrossingPeer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RingOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(RingPeer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
