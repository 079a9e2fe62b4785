// The constant ball's blend: connect, run, both tracks and the blend
// surface, on a box's edge (two planes), on a cylinder's and a cone's
// bottom edge (a plane and a cylinder or a cone) and on the rim of a
// ball holed by a cylinder (a sphere and a cylinder), with OCCT's fillet
// of the same edge of the same solid alongside as the reference (OCCT's
// topological fillet is linked into this benchmark only). Then the blend surface intersected with its
// support: read on the contact track the blend keeps, by the general
// route on a twin of the blend that keeps none, and by OCCT's surface
// intersection on the same spline surface and support.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <gp_Ax2.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopExp.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROBezierSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROFilletSurface.h"
#include "KROBenchSurfaces.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROIntersectionSurSur.h"
#include "KROKnotVector.h"
#include "KROGeometry.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

namespace {

// One blend from the supports: connect and run, the piece, its two tracks
// and its surface (stage 0: all; 1: the run only; 2: up to the tracks).
void Blend(KROGeoFactory* f, KROSurface* a, int oa, KROSurface* b, int ob, double r, int stage = 0) {
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(f, a, oa, b, ob, &tool, 1));
  connect->Run();
  if (stage == 1) return;
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  benchmark::DoNotOptimize(piece->BuildTrack(0));
  benchmark::DoNotOptimize(piece->BuildTrack(1));
  if (stage == 2) return;
  double w0, w1;
  piece->GetRange(w0, w1);
  KROPCurve* pcurves[4];
  KROCrvLimits limits[4];
  int orientation = 0;
  benchmark::DoNotOptimize(piece->ComputeSurface(w0, w1, pcurves, orientation, limits));
}

// The box [0, 10] x [0, 20] x [0, 30], its edge along z through the
// origin, r = 2: the faces x = 0 and y = 0, the ball inside.
void BoxEdgeOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROSurface* x0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(0, 1, 0));
    KROSurface* y0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
    x0->SetLimits(KROSurLimits(0, 30, 0, 20));
    y0->SetLimits(KROSurLimits(0, 30, 0, 10));
    state.ResumeTiming();
    Blend(f, x0, -1, y0, 1, 2.0);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

TopoDS_Edge EdgeBetween(const TopoDS_Shape& s, const gp_Pnt& a, const gp_Pnt& b) {
  for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), q = BRep_Tool::Pnt(TopExp::LastVertex(edge));
    if ((p.Distance(a) < 1e-7 && q.Distance(b) < 1e-7) || (p.Distance(b) < 1e-7 && q.Distance(a) < 1e-7)) return edge;
  }
  return TopoDS_Edge();
}

void BoxEdgeOcct(benchmark::State& state) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  const TopoDS_Edge edge = EdgeBetween(box, gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 30));
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(box);
    fillet.Add(2.0, edge);
    fillet.Build();
    benchmark::DoNotOptimize(fillet.Shape());
  }
}

// The cylinder R = 5 about z from 0 to 10, its bottom edge, r = 1: the
// plane z = 0 and the cylinder, the ball inside.
void CylinderEdgeOurs(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROSurface* floor = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    floor->SetLimits(KROSurLimits(-5, 5, -5, 5));
    KROSurface* side = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, KRO2PI);
    KROMathDirection n;
    side->EvaluateNormal(0.0, 1.0, n);
    const int inside = n * (side->EvalPoint(0.0, 1.0) - KROMathPoint(0, 0, 1)) > 0.0 ? -1 : 1;
    state.ResumeTiming();
    Blend(f, floor, 1, side, inside, 1.0, stage);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

void CylinderEdgeOcct(benchmark::State& state) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape();
  TopoDS_Edge bottom;
  for (TopExp_Explorer e(cylinder, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    Standard_Real a, b;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, a, b);
    if (!c.IsNull() && std::fabs(c->Value(a).Z()) < 1e-7 && std::fabs(c->Value(0.5 * (a + b)).Z()) < 1e-7)
      bottom = edge;
  }
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(cylinder);
    fillet.Add(1.0, bottom);
    fillet.Build();
    benchmark::DoNotOptimize(fillet.Shape());
  }
}

// Two bicubic patches meeting along a curved edge (x, 0, h(x)), h a cubic
// arch: a floor rising in y in the middle and a wall leaning back over it;
// the ball r = 1 above the floor, in front of the wall. Poles (i, j), i
// along x, j across: the floor at y_j, the wall at height t_j.
std::vector<KROMathPoint> PatchPoles(bool wall) {
  const double arch[4] = {0.0, 2.0, 2.0, 0.0}, rise[4] = {0.0, 0.5, 0.5, 0.0};
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double x = 10.0 * i / 3.0, t = 10.0 * j / 3.0;
      poles.push_back(wall ? KROMathPoint(x, -0.3 * t, arch[i] + t) : KROMathPoint(x, t, arch[i] + rise[j]));
    }
  return poles;
}

void BicubicEdgeOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROSurface* floor = f->CreateBezierSurface(4, 4, PatchPoles(false));
    KROSurface* wall = f->CreateBezierSurface(4, 4, PatchPoles(true));
    state.ResumeTiming();
    bool failed = false;
    try {
      Blend(f, floor, 1, wall, -1, 1.0);
    } catch (...) {
      failed = true;
    }
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
    if (failed) {
      state.SkipWithError("our blend failed");
      return;
    }
  }
}

void BicubicEdgeOcct(benchmark::State& state) {
  BRepBuilderAPI_Sewing sewing;
  for (bool wall : {false, true}) {
    const std::vector<KROMathPoint> poles = PatchPoles(wall);
    TColgp_Array2OfPnt grid(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const KROMathPoint& p = poles[static_cast<size_t>(4 * i + j)];
        grid(i + 1, j + 1) = gp_Pnt(p.GetX(), p.GetY(), p.GetZ());
      }
    sewing.Add(BRepBuilderAPI_MakeFace(new Geom_BezierSurface(grid), 1e-7).Face());
  }
  sewing.Perform();
  const TopoDS_Shape shell = sewing.SewedShape();
  const TopoDS_Edge edge = EdgeBetween(shell, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
  if (edge.IsNull()) {
    state.SkipWithError("no common edge");
    return;
  }
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(shell);
    fillet.Add(1.0, edge);
    fillet.Build();
    if (!fillet.IsDone()) {
      state.SkipWithError("the peer's fillet failed");
      return;
    }
    benchmark::DoNotOptimize(fillet.Shape());
  }
}

// A blend and the support it is intersected with, made once: the box's
// 30-long edge (case 0, the face x = 0) or the cylinder's bottom edge (case
// 1, the floor z = 0); `twin` is the same surface keeping no contact track.
struct BlendOnSupport {
  KROGeoFactory* f = nullptr;
  KROSurface* support = nullptr;
  KROFilletSurface* blend = nullptr;
  KROFilletSurface* twin = nullptr;
  bool ok = false;
};

BlendOnSupport MakeBlendOnSupport(int which) {
  BlendOnSupport b;
  b.f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROGeoFactory* f = b.f;
  KROSurface *s0, *s1;
  int o0, o1;
  double r;
  if (which == 0) {
    s0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(0, 1, 0));
    s1 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
    s0->SetLimits(KROSurLimits(0, 30, 0, 20));
    s1->SetLimits(KROSurLimits(0, 30, 0, 10));
    o0 = -1;
    o1 = 1;
    r = 2.0;
  } else {
    s0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    s0->SetLimits(KROSurLimits(-5, 5, -5, 5));
    s1 = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, KRO2PI);
    KROMathDirection n;
    s1->EvaluateNormal(0.0, 1.0, n);
    o0 = 1;
    o1 = n * (s1->EvalPoint(0.0, 1.0) - KROMathPoint(0, 0, 1)) > 0.0 ? -1 : 1;
    r = 1.0;
  }
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(f, s0, o0, s1, o1, &tool, 1));
  connect->Run();
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  double w0, w1;
  piece->GetRange(w0, w1);
  KROPCurve* pcurves[4];
  KROCrvLimits limits[4];
  int orientation = 0;
  b.blend = piece->ComputeSurface(w0, w1, pcurves, orientation, limits);
  b.support = s0;
  // The twin: the blend's own spline, made again without tracks.
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(b.blend, g, map) || map.exchange) return b;
  Handle(Geom_BSplineSurface) spline = Handle(Geom_BSplineSurface)::DownCast(g);
  if (spline.IsNull()) return b;
  auto knots = [](const TColStd_Array1OfReal& k, const TColStd_Array1OfInteger& m, int degree,
                  const kro_platform::KROParamMap1D& pm) {
    std::vector<double> values;
    std::vector<int> mults;
    for (int i = k.Lower(); i <= k.Upper(); ++i) {
      values.push_back(pm.FromOCCT(k(i)));
      mults.push_back(m(i));
    }
    return KROKnotVector(degree, 0, values, mults);
  };
  const KROKnotVector ku = knots(spline->UKnots(), spline->UMultiplicities(), spline->UDegree(), map.mu);
  const KROKnotVector kv = knots(spline->VKnots(), spline->VMultiplicities(), spline->VDegree(), map.mv);
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 1; i <= spline->NbUPoles(); ++i)
    for (int j = 1; j <= spline->NbVPoles(); ++j) {
      const gp_Pnt& p = spline->Pole(i, j);
      poles.emplace_back(p.X(), p.Y(), p.Z());
      weights.push_back(spline->Weight(i, j));
    }
  b.twin = f->CreateFilletSurface(ku, kv, poles, &weights, s0, o0 * r, s1, o1 * r, 1);
  KROSurLimits l;
  b.blend->GetLimits(l);
  b.twin->SetLimits(l);
  // The twin must be the same surface.
  b.ok = b.twin->HasContactTracks() == 0;
  for (double t : {0.1, 0.5, 0.9})
    for (double v : {0.0, 0.3, 1.0}) {
      const double u = l.GetUMin() + t * (l.GetUMax() - l.GetUMin());
      b.ok = b.ok && b.twin->EvalPoint(u, v).DistanceTo(b.blend->EvalPoint(u, v)) < 1e-9;
    }
  return b;
}

// Argument 0: the case; argument 1: 0 read on the blend's track, 1 the
// general route (the twin without tracks).
void BlendSupportOurs(benchmark::State& state) {
  BlendOnSupport b = MakeBlendOnSupport(static_cast<int>(state.range(0)));
  if (!b.ok) {
    state.SkipWithError("the blend's twin differs");
    PLXCloseRootContainer(b.f);
    return;
  }
  KROSurface* blend = state.range(1) == 0 ? static_cast<KROSurface*>(b.blend) : b.twin;
  int curves = 0;
  for (auto _ : state) {
    try {
      curves = kro_bench::IntersectOnce(b.f, blend, b.support, true);
    } catch (const KROErrorThrow& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.counters["curves"] = curves;
  PLXCloseRootContainer(b.f);
}

// OCCT's surface intersection of the same spline surface and support, both
// trimmed to their current limits.
void BlendSupportOcct(benchmark::State& state) {
  BlendOnSupport b = MakeBlendOnSupport(static_cast<int>(state.range(0)));
  const Handle(Geom_Surface) a = kro_bench::Trimmed(b.blend), s = kro_bench::Trimmed(b.support);
  int curves = 0;
  for (auto _ : state) {
    GeomAPI_IntSS inter(a, s, 1.0e-7);
    curves = inter.IsDone() ? inter.NbLines() : -1;
    for (int i = 1; i <= curves; ++i) benchmark::DoNotOptimize(inter.Line(i));
  }
  state.counters["curves"] = curves;
  PLXCloseRootContainer(b.f);
}

// The orientation of support s putting the ball on the side of its point
// at (u, v) towards the point q.
int Towards(const KROSurface* s, double u, double v, const KROMathPoint& q) {
  KROMathDirection n;
  s->EvaluateNormal(u, v, n);
  return n * (q - s->EvalPoint(u, v)) > 0.0 ? 1 : -1;
}

// The cone of base radius 5 narrowing to 2 at height 10 about z, its bottom
// edge, r = 1: the plane z = 0 and the cone, the ball inside.
void PlaneConeOurs(benchmark::State& state) {
  const double half = std::atan2(-3.0, 10.0);
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROSurface* floor = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    floor->SetLimits(KROSurLimits(-5, 5, -5, 5));
    KROSurface* side =
        f->CreateCone(KROMathAxis(), 5.0, 0.5 * KROPI - half, 0.0, KRO2PI, 0.0, std::hypot(3.0, 10.0));
    const int inside = Towards(side, 0.0, 1.0, KROMathPoint(0, 0, 1));
    state.ResumeTiming();
    Blend(f, floor, 1, side, inside, 1.0);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

// The solid's edge lying on the plane z = h, on a circle about z.
TopoDS_Edge CircleEdgeAt(const TopoDS_Shape& s, double h) {
  for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    Standard_Real a, b;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, a, b);
    if (!c.IsNull() && std::fabs(c->Value(a).Z() - h) < 1e-7 && std::fabs(c->Value(0.5 * (a + b)).Z() - h) < 1e-7)
      return edge;
  }
  return TopoDS_Edge();
}

void PlaneConeOcct(benchmark::State& state) {
  int done = 0;
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(5.0, 2.0, 10.0).Shape();
  const TopoDS_Edge bottom = CircleEdgeAt(cone, 0.0);
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(cone);
    fillet.Add(1.0, bottom);
    fillet.Build();
    done = fillet.IsDone() ? 1 : 0;
    benchmark::DoNotOptimize(fillet.Shape());
  }
  state.counters["done"] = done;
  state.counters["edge"] = bottom.IsNull() ? 0 : 1;
}

// A ball R = 5 holed through along z by the cylinder R = 3: its upper edge,
// the circle z = 4, r = 0.5: the upper half sphere and the hole's upper
// part, the ball inside the sphere and outside the hole.
void SphereCylinderOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROSurface* ball = f->CreateSphere(KROMathAxis(), 5.0, 0.0, KRO2PI, 0.0, 0.5 * KROPI);
    KROSurface* hole = f->CreateCylinder(KROMathAxis(), 3.0, 0.0, 6.0, 0.0, KRO2PI);
    const int os = Towards(ball, 0.0, 2.0, KROMathPoint(0, 0, 0));
    const int oc = Towards(hole, 0.0, 4.0, KROMathPoint(10, 0, 4));
    state.ResumeTiming();
    Blend(f, ball, os, hole, oc, 0.5);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

void SphereCylinderOcct(benchmark::State& state) {
  int done = 0;
  const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(5.0).Shape();
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -6), gp_Dir(0, 0, 1)), 3.0, 12.0).Shape();
  const TopoDS_Shape holed = BRepAlgoAPI_Cut(ball, hole).Shape();
  const TopoDS_Edge top = CircleEdgeAt(holed, 4.0);
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(holed);
    fillet.Add(0.5, top);
    fillet.Build();
    done = fillet.IsDone() ? 1 : 0;
    benchmark::DoNotOptimize(fillet.Shape());
  }
  state.counters["done"] = done;
  state.counters["edge"] = top.IsNull() ? 0 : 1;
}

}  // namespace

BENCHMARK(BoxEdgeOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoxEdgeOcct)->Unit(benchmark::kMicrosecond);
// Argument: 0 the whole blend, 1 the run only, 2 the run and the tracks.
BENCHMARK(CylinderEdgeOurs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(CylinderEdgeOcct)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneConeOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaneConeOcct)->Unit(benchmark::kMicrosecond);
BENCHMARK(SphereCylinderOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(SphereCylinderOcct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BicubicEdgeOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BicubicEdgeOcct)->Unit(benchmark::kMicrosecond);
// The blend against its support: case 0 the box's edge (the face x = 0),
// 1 the cylinder's bottom edge (the floor); route 0 the blend's track, 1 the
// general route. The general route takes minutes on these tangent contacts
// (its curve fit runs to its last pass): it is timed once, and only when
// KRO_BENCH_GENERAL_ROUTE is set in the environment.
BENCHMARK(BlendSupportOurs)->ArgsProduct({{0, 1}, {0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BlendSupportOcct)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::getenv("KRO_BENCH_GENERAL_ROUTE"))
    benchmark::RegisterBenchmark("BlendSupportOurs/general", BlendSupportOurs)
        ->ArgsProduct({{0, 1}, {1}})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
