// Time per face of the rebuild: N boxes of six plane faces, each an
// intermediate body (a volume of one shell), transferred through the
// intermediate model's transfer into newer solids. No peer solves this.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROM2PyxEngine.h"
#include "KROMMMEngine.h"
#include "KROMMMObject.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

namespace {

// Builds boxes as linked intermediate objects and times only their transfer by the engine. Surface
// and parameter-curve adapters hand ready-made geometry from the factory to the engine through
// MakeC2, so no geometry conversion is needed in the adapters. A holder owns every intermediate
// object while raw pointers link them into bodies. Each iteration starts from a new container and
// engine, with construction and closing kept off the clock. The resolution below serves the
// container, the engine and the matching of edge ends alike.
constexpr double kResolution = 0.001;

// Keeps a borrowed pointer to a plane made by the factory; the adapter never deletes it.
class PlaneSurface : public KROMMMSurface {
 public:
  PlaneSurface(KROMMMEngine* engine, KROSurface* patch) : KROMMMSurface(engine, 0), _patch(patch) {}
  void MakeC2(KROListPtrKROSurface& surfaces, int& u, int& v, int16_t& orientation) override {
    surfaces.Append(_patch);
    // A single patch is a one by one grid, so both counts are 1.
    u = v = 1;
    orientation = 1;
  }

 private:
  KROSurface* _patch;
};

class LinePCurve : public KROMMMPCurve {
 public:
  LinePCurve(KROMMMEngine* engine, KROPCurve* piece) : KROMMMPCurve(engine, 0), _piece(piece) {}
  void MakeC2(KROListPtrKROPCurve& list, int& orientation) override {
    list.Append(_piece);
    orientation = 1;
  }

 private:
  KROPCurve* _piece;
};

// The intermediate objects of boxes, owned.
struct Boxes {
  // Owns through pointers, so growth of the vector leaves the addresses returned by Make valid.
  std::vector<std::unique_ptr<KROMMMObject>> objects;
  std::vector<KROMMMBody*> bodies;

  template <class T, class... A>
  T* Make(KROMMMEngine* engine, A... args) {
    auto* object = new T(engine, args...);
    objects.emplace_back(object);
    return object;
  }

  void Add(KROMMMEngine* engine, KROGeoFactory* factory, const KROMathPoint& o) {
    const double a = 10, b = 20, c = 30;
    const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct F {
      KROMathPoint origin;
      KROMathVector d1, d2;
      double l1, l2;
    };
    // In every row d1 x d2 points out of the box: the first has z x y = -x at the x = 0 side.
    // Swapping two directions would turn that face inward and break the opposite running of shared
    // edges.
    const F faces[6] = {{o, z, y, c, b}, {o + a * x, y, z, b, c}, {o, x, z, a, c},
                        {o + b * y, z, x, c, a}, {o, y, x, b, a}, {o + c * z, x, y, a, b}};
    struct Edge {
      KROMathPoint p, q;
      KROMMMEdge* edge;
    };
    // Local to one call, so edges are shared within a box and never between boxes.
    std::vector<Edge> edges;
    KROMMMShell* shell = Make<KROMMMShell>(engine, 0u);
    for (const F& d : faces) {
      KROPlane* plane = factory->CreatePlane(d.origin, d.d1, d.d2);
      plane->SetLimits(KROSurLimits(0, d.l1, 0, d.l2, plane));
      KROMMMFace* face = Make<KROMMMFace>(engine, 0u);
      face->SetSurface(Make<PlaneSurface>(engine, static_cast<KROSurface*>(plane)), 1);
      KROMMMLoop* loop = Make<KROMMMLoop>(engine, face, 0u);
      face->AddLoop(loop);
      // Counterclockwise in the plane's parameters, matching the limits set above.
      const double corners[4][2] = {{0, 0}, {d.l1, 0}, {d.l1, d.l2}, {0, d.l2}};
      for (int k = 0; k < 4; ++k) {
        const double* s = corners[k];
        const double* e = corners[(k + 1) % 4];
        const KROMathPoint p = d.origin + s[0] * d.d1 + s[1] * d.d2;
        const KROMathPoint q = d.origin + e[0] * d.d1 + e[1] * d.d2;
        KROMMMEdge* edge = nullptr;
        int side = 1;
        // Neighbouring faces run along a common edge in opposite directions, so the 24 sides give
        // 12 edges. With o at the origin, the first face makes (0,0,0) to (0,0,30); the third
        // face's last side goes back from (0,0,30) to (0,0,0), reuses that edge and gets side -1.
        for (const Edge& known : edges) {
          if ((known.p - p).Norm() < kResolution && (known.q - q).Norm() < kResolution) edge = known.edge;
          if ((known.p - q).Norm() < kResolution && (known.q - p).Norm() < kResolution) {
            edge = known.edge;
            side = -1;
          }
        }
        if (!edge) {
          edge = Make<KROMMMEdge>(engine, 0u);
          edges.push_back({p, q, edge});
        }
        KROPCurve* line = factory->CreatePLine(KROSurParam(s[0], s[1]), KROSurParam(e[0], e[1]), plane);
        // Each face adds its own curve to the shared edge, with the same sense the loop receives.
        edge->AddPCurve(Make<LinePCurve>(engine, line), side);
        loop->AddEdge(edge, static_cast<int16_t>(side));
      }
      shell->AddFace(face, -1);
    }
    KROMMMVolume* volume = Make<KROMMMVolume>(engine, 0u);
    volume->AddShell(shell);
    KROMMMBody* body = Make<KROMMMBody>(engine, 0u);
    body->AddShell(volume);
    bodies.push_back(body);
  }
};

void BM_BoxesMigrated(benchmark::State& state) {
  // The rebuild library registers the transfer when it loads: use it.
  KROM2PyxNbFacesTotal(-1);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    {
      KROMMMEngine engine(factory, kResolution, 100 * kResolution);
      // Declared after the engine, so destroyed before it; the objects were constructed with its
      // address.
      Boxes boxes;
      for (int i = 0; i < n; ++i) boxes.Add(&engine, factory, KROMathPoint(40.0 * i, 0, 0));
      state.ResumeTiming();
      int made = 0;
      for (KROMMMBody* body : boxes.bodies) made += engine.Transfer(body) != nullptr;
      state.PauseTiming();
      // A null result leaves made short of n, and the run is reported as an error instead of a
      // timing.
      if (made != n) {
        state.SkipWithError("a box was not migrated");
        PLXCloseRootContainer(factory);
        return;
      }
    }
    PLXCloseRootContainer(factory);
    state.ResumeTiming();
  }
  // Per face: six a box.
  state.SetItemsProcessed(state.iterations() * 6 * n);
  // Faces per iteration, not a rate: 60, 600 and 6000 for the three sizes.
  state.counters["faces"] = 6.0 * n;
}

}  // namespace

BENCHMARK(BM_BoxesMigrated)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
