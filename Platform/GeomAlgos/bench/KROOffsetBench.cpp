// Offsets of a 10 x 10 bicubic patch: the point and first derivatives of
// its offset surface, with OCCT's offset surface of the same patch at the
// same parameters alongside as the reference, and the analysis of both
// offset sides of the patch. The curve/surface homotopy along a curve on a
// spline support.
#include <GeomAPI_IntCS.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_Surface.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBorderForPocketOffset.h"
#include "KROCrossingInterEdgeCrvSur.h"
#include "KROEdgeCurve.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROHomotopy.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROTorus.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROMaxOffset.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROSurLimits.h"

namespace {

const int kPoles = 10;
const double kValue = 0.5;
const int kSamples = 32;

struct Patch {
  KROGeoFactory* f = nullptr;
  KROSurface* base = nullptr;
  KROOffsetSurface* offset = nullptr;
  Patch() {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    std::vector<KROMathPoint> poles;
    for (int i = 0; i < kPoles; ++i)
      for (int j = 0; j < kPoles; ++j)
        poles.emplace_back(i, j, 0.8 * std::sin(0.6 * i) * std::cos(0.5 * j) + 0.05 * i * j);
    base = f->CreateNurbsSurface(KROKnotVector::Uniform(3, kPoles - 3), KROKnotVector::Uniform(3, kPoles - 3), poles);
    offset = f->CreateOffsetSurface(base, kValue);
  }
  ~Patch() { PLXCloseRootContainer(f); }
  // A spread of parameters over the patch's limits.
  std::vector<KROSurParam> Params() const {
    KROSurLimits l;
    base->GetLimits(l);
    std::vector<KROSurParam> ps;
    for (int i = 0; i < kSamples; ++i)
      ps.emplace_back(l.GetUMin() + (l.GetUMax() - l.GetUMin()) * (i + 0.37) / kSamples,
                      l.GetVMin() + (l.GetVMax() - l.GetVMin()) * ((i * 7) % kSamples + 0.61) / kSamples);
    return ps;
  }
};

void OffsetD1Ours(benchmark::State& state) {
  Patch p;
  const std::vector<KROSurParam> ps = p.Params();
  KROMathPoint pt;
  KROMathVector su, sv;
  for (auto _ : state) {
    for (const KROSurParam& uv : ps) {
      p.offset->Eval(uv, &pt, &su, &sv);
      benchmark::DoNotOptimize(pt);
      benchmark::DoNotOptimize(su);
      benchmark::DoNotOptimize(sv);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ps.size()));
}
BENCHMARK(OffsetD1Ours);

void OffsetD1OCCT(benchmark::State& state) {
  Patch p;
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  kro_platform::KROGetOCCTSurface(p.base, g, map);
  Handle(Geom_OffsetSurface) o = new Geom_OffsetSurface(Handle(Geom_Surface)::DownCast(g->Copy()), kValue);
  std::vector<gp_Pnt2d> ps;
  for (const KROSurParam& uv : p.Params()) {
    double U, V;
    map.ToOCCT(uv.GetU(), uv.GetV(), U, V);
    ps.emplace_back(U, V);
  }
  gp_Pnt pt;
  gp_Vec du, dv;
  for (auto _ : state) {
    for (const gp_Pnt2d& uv : ps) {
      o->D1(uv.X(), uv.Y(), pt, du, dv);
      benchmark::DoNotOptimize(pt);
      benchmark::DoNotOptimize(du);
      benchmark::DoNotOptimize(dv);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ps.size()));
}
BENCHMARK(OffsetD1OCCT);

// Both sides of the patch analysed over its limits.
void MaxOffsetRun(benchmark::State& state) {
  Patch p;
  KROSurLimits l;
  p.base->GetLimits(l);
  KROMaxOffset op(p.f, p.base);
  for (auto _ : state) {
    op.HoldDomain(l);
    op.Run(2);
    op.Run(1);
    double t = 0.0;
    benchmark::DoNotOptimize(op.GetThreshold(2, t));
  }
}
BENCHMARK(MaxOffsetRun)->Unit(benchmark::kMillisecond);

// The first half's narrow bump (a bicubic spline of 14 x 14 poles one unit
// apart, pole (4, 4) raised by 1), polynomial or made rational by a weight
// 2 on pole (12, 12): both sides' limits over the whole patch.
void MaxOffsetNarrowBump(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const int n = 14;
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        poles.emplace_back(i, j, i == 3 && j == 3 ? 1.0 : 0.0);
        weights.push_back(i == 11 && j == 11 ? 2.0 : 1.0);
      }
    KROSurface* s = f->CreateNurbsSurface(KROKnotVector::Uniform(3, n - 3), KROKnotVector::Uniform(3, n - 3), poles,
                                          state.range(0) ? &weights : nullptr);
    KROSurLimits l;
    s->GetLimits(l);
    KROMaxOffset op(f, s);
    for (auto _ : state) {
      op.HoldDomain(l);
      op.Run(2);
      op.Run(1);
      double t = 0.0;
      benchmark::DoNotOptimize(op.GetThreshold(2, t));
    }
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(MaxOffsetNarrowBump)->Arg(0)->Arg(1)->ArgNames({"rational"})->Unit(benchmark::kMillisecond);

// The cylinder r = 5's offset lateral line x = 6, y = 0 (z from -1 to 11)
// against the plane z = 4 offset by 1 along +z: ours (the crossing operator
// on the line's edge curve between its ends) beside OCCT's curve/surface
// intersection of the same line and Geom_OffsetSurface.
void CrossingLineOffsetPlaneOurs(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    KROLine* line = f->CreateLine(KROMathPoint(6, 0, -1), KROMathPoint(6, 0, 11));
    KROEdgeCurve* c = f->CreateEdgeCurve(line);
    KROPointOnEdgeCurve* a = f->CreatePointOnEdgeCurve(c, KROCrvParam(0.0, c), c);
    KROPointOnEdgeCurve* b = f->CreatePointOnEdgeCurve(c, KROCrvParam(12.0, c), c);
    KROSurface* plane = f->CreatePlane(KROMathPoint(0, 0, 4), KROMathVector(0, 0, 1));
    KROSurface* knife = f->CreateOffsetSurface(plane, 1.0);
    KROCrossingInterEdgeCrvSur op(f, c, a, b, knife);
    for (auto _ : state) {
      op.Run();
      benchmark::DoNotOptimize(op.GetNbPoints());
    }
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(CrossingLineOffsetPlaneOurs);

void CrossingLineOffsetPlaneOCCT(benchmark::State& state) {
  Handle(Geom_Curve) line = new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(6, 0, -1), gp_Dir(0, 0, 1)), 0.0, 12.0);
  Handle(Geom_Surface) knife = new Geom_OffsetSurface(new Geom_Plane(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1)), 1.0);
  for (auto _ : state) {
    GeomAPI_IntCS inter(line, knife);
    benchmark::DoNotOptimize(inter.NbPoints());
  }
}
BENCHMARK(CrossingLineOffsetPlaneOCCT);

// The normal line of the torus (10, 2) at its outer equator, on the spline
// surface swept along its meridian, carried to the torus's offset by 1: the
// curve's feet on its support are followed at every evaluation.
void HomotopyCrvSurOnASplineSupport(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    KROSurface* torus = f->CreateTorus(KROMathAxis(), 10.0, -KROPI, KROPI, 2.0, -KROPI, KROPI);
    KROPCurve* meridian = f->CreatePLine(KROSurParam(0, -KRO2PI), KROSurParam(0, KRO2PI), torus);
    std::unique_ptr<KROBorderForPocketOffset> border(CreateBorderForPocketOffset(f, meridian, nullptr, 0, 1.0, 0));
    KROCurve* line = f->CreateLine(KROMathPoint(12, 0, 0), KROMathVector(1, 0, 0));
    KROInitialPointCrvSur start;
    start.param = KROSurParam(0, 0);
    start.targetOffset = 1.0;
    std::unique_ptr<KROHomotopyCrvSur> h(
        CreateHomotopyCrvSur(f, line, border->GetSurface(), nullptr, torus, start, 1));
    for (auto _ : state) {
      h->Run();
      benchmark::DoNotOptimize(h->GetDiagnostic());
    }
  }
  PLXCloseRootContainer(f);
}
BENCHMARK(HomotopyCrvSurOnASplineSupport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
