// Timings (microseconds) of what the thickness edge stage asks of the
// geometry, beside OCCT on the same curves and surfaces:
// - the crossing of an edge curve with a knife (KROCrossingInterEdgeCrvSur)
//   beside GeomAPI_IntCS: the cylinder r = 5's lateral line offset by 1
//   (x = 6, y = 0, z in [-1, 11]) and a cubic spline curve, each against
//   the plane z = 4 offset by 1;
// - the seeded intersection of an offset bicubic patch and an offset plane
//   (KROIntersectionSurSurWithInits from one seed, as the intersection case
//   runs it) beside GeomAPI_IntSS on the same Geom_OffsetSurfaces.
// Release, processor 3, load about 12, medians of five: the crossing of the
// line 2.9 us (OCCT 629 us; the offset plane taken as the moved plane, the
// line crossing it in closed form), of the cubic 74.5 us (OCCT 201 us; the
// hulls' heights over the plane prune the subdivision), both one point;
// the seeded patch/plane 5.3 ms (2 curves) beside OCCT's 78.3 ms (1 curve).
// A run of the crossing makes nothing in the factory.
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "KROBenchSurfaces.h"
#include "KROCrossingInterEdgeCrvSur.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROIntersectionSurSur.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathSetOfPointsND.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSetOfSurParams.h"
#include "KROSurLimits.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Setup {
  KROGeoFactory* f = nullptr;
  KROCurve* curve = nullptr;
  KROEdgeCurve* edgeCurve = nullptr;
  KROPointOnEdgeCurve* ends[2] = {nullptr, nullptr};
  KROSurface* knife = nullptr;
  KROSurface* patch = nullptr;
};

// which 0: the offset lateral line; 1: the cubic spline curve; 2: the
// offset patch (and the knife).
Setup Make(int which) {
  Setup s;
  s.f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROGeoFactory* f = s.f;
  s.knife = f->CreateOffsetSurface(f->CreatePlane(KROMathPoint(0, 0, 4), KROMathVector(0, 0, 1)), 1.0);
  if (which == 0) {
    KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * kPi);
    (void)f->CreateOffsetSurface(cyl, 1.0);
    s.curve = f->CreateLine(KROMathPoint(6, 0, -1), KROMathPoint(6, 0, 11));
  } else if (which == 1) {
    s.curve = f->CreateNurbsCurve(KROKnotVector::Uniform(3, 1),
                                  {KROMathPoint(0, 0, 0), KROMathPoint(3, 2, 4), KROMathPoint(6, -2, 6),
                                   KROMathPoint(9, 0, 10)});
  } else {
    std::vector<KROMathPoint> poles;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        poles.emplace_back(3.0 * i, 3.0 * j, (i == 1 || i == 2) && (j == 1 || j == 2) ? 7.0 : 3.0);
    s.patch = f->CreateOffsetSurface(
        f->CreateNurbsSurface(KROKnotVector::Uniform(3, 1, 0.0, 1.0), KROKnotVector::Uniform(3, 1, 0.0, 1.0), poles),
        1.0);
  }
  if (s.curve) {
    s.edgeCurve = f->CreateEdgeCurve(s.curve, 1);
    KROCrvLimits lim;
    s.edgeCurve->GetLimits(lim);
    s.ends[0] = f->CreatePointOnEdgeCurve(s.edgeCurve, lim.GetLow(), s.edgeCurve);
    s.ends[1] = f->CreatePointOnEdgeCurve(s.edgeCurve, lim.GetHigh(), s.edgeCurve);
  }
  return s;
}

Handle(Geom_Curve) OCCTCurve(const KROCurve* c) {
  Handle(Geom_Curve) g;
  kro_platform::KROParamMap1D map;
  kro_platform::KROGetOCCTCurve(c, g, map);
  KROCrvLimits l;
  c->GetLimits(l);
  const double a = map.ToOCCT(l.GetLow().GetParam()), b = map.ToOCCT(l.GetHigh().GetParam());
  return new Geom_TrimmedCurve(g, std::min(a, b), std::max(a, b));
}

Handle(Geom_Surface) OCCTSurface(const KROSurface* s) {
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  kro_platform::KROGetOCCTSurface(s, g, map);
  return g;
}

void BM_Crossing(benchmark::State& state) {
  Setup s = Make(static_cast<int>(state.range(0)));
  int points = 0;
  for (auto _ : state) {
    KROCrossingInterEdgeCrvSur op(s.f, s.edgeCurve, s.ends[0], s.ends[1], s.knife, nullptr);
    op.Run();
    points = op.GetNbPoints();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = points;
  PLXCloseRootContainer(s.f);
}
BENCHMARK(BM_Crossing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CrossingReference(benchmark::State& state) {
  Setup s = Make(static_cast<int>(state.range(0)));
  const Handle(Geom_Curve) c = OCCTCurve(s.curve);
  const Handle(Geom_Surface) k = OCCTSurface(s.knife);
  int points = 0;
  for (auto _ : state) {
    GeomAPI_IntCS op(c, k);
    points = op.IsDone() ? op.NbPoints() : -1;
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = points;
  PLXCloseRootContainer(s.f);
}
BENCHMARK(BM_CrossingReference)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SeededPatchPlane(benchmark::State& state) {
  Setup s = Make(2);
  // The seed: a marched point of an unseeded run, as a thick point would
  // give it.
  KROSetOfSurParams seeds[2];
  {
    std::unique_ptr<KROIntersectionSurSur> first(CreateIntersection(s.f, s.patch, s.knife, 1));
    first->Run();
    first->BeginningCurve();
    if (!first->NextCurve()) {
      state.SkipWithError("no intersection to seed from");
      PLXCloseRootContainer(s.f);
      return;
    }
    KROMathSetOfPointsNDTwoTangents pts;
    first->GetDefinitionPoints(pts);
    const double* x = pts.GetPoint(1);
    seeds[0].SetReference(s.patch);
    seeds[1].SetReference(s.knife);
    seeds[0].AddParam(KROSurParam(x[0], x[1], s.patch));
    seeds[1].AddParam(KROSurParam(x[2], x[3], s.knife));
  }
  const KROIntersectionSign sign = static_cast<KROIntersectionSign>(5);
  int curves = 0;
  for (auto _ : state) {
    KROIntersectionSurSurWithInits op(s.f, s.patch, s.knife);
    op.SetConvergeInit(1);
    op.SetStartingPoints(seeds[0], seeds[1], &sign, nullptr, 0);
    op.Run();
    curves = op.GetNumberOfCurves();
    benchmark::DoNotOptimize(curves);
  }
  state.counters["curves"] = curves;
  PLXCloseRootContainer(s.f);
}
BENCHMARK(BM_SeededPatchPlane)->Unit(benchmark::kMicrosecond);

void BM_PatchPlaneReference(benchmark::State& state) {
  Setup s = Make(2);
  const Handle(Geom_Surface) a = OCCTSurface(s.patch), b = OCCTSurface(s.knife);
  int curves = 0;
  for (auto _ : state) {
    GeomAPI_IntSS op(a, b, 1e-7);
    curves = op.IsDone() ? op.NbLines() : -1;
    benchmark::DoNotOptimize(curves);
  }
  state.counters["curves"] = curves;
  PLXCloseRootContainer(s.f);
}
BENCHMARK(BM_PatchPlaneReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
