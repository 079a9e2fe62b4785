// Timings of the sweeps, each beside the peer modeler's sweep of the same
// profile in the same binary:
//   prism     the rectangle 10 x 20 swept by 30 (peer: MakePrism);
//   ring      the rectangle [2,4] x [0,3] of the xz-plane turned a full turn
//             about z (peer: MakeRevol);
//   cylinder  the rectangle [0,5] x [0,10] of the xz-plane, an edge on the
//             axis, turned a full turn (peer: MakeRevol);
//   next      the square [0,10]^2 swept up to the next face of the wedge P
//             (peer: MakePrism through P, then Cut by P);
//   pocket    the square [3,7]^2 at z = 12 swept down by 15 and taken from
//             the cube [0,10]^3 (peer: MakePrism, then Cut from the cube).
//
// Sweep/<case> times our sweep: each iteration builds the inputs in a new
// factory (not timed) and runs the sweep. Its counters:
//   ours_ms  our mean processor time;
//   peer_ms  the peer's mean processor time on the same inputs (built once,
//            not timed);
//   ratio    ours_ms over peer_ms (target: at most 1).
// Peer/<case> times the peer alone, for reference.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <time.h>

#include <string>
#include <vector>

#include "KROBody.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTopEngineRegistry.h"

namespace {

enum Case { kPrism, kRing, kCylinder, kNext, kPocket, kCaseCount };
const char* const kCaseNames[kCaseCount] = {"prism", "ring", "cylinder", "next", "pocket"};

// The wedge P: the prism along y in [-5, 15] of the xz trapezoid below.
const double kWedge[4][2] = {{-5, 2.5}, {15, 12.5}, {15, 20}, {-5, 20}};

// ---- ours

// The polygon of (u, v) corners on the plane through o along u and v.
KROBody* Polygon(KROGeoFactory* f, const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v,
                 const std::vector<KROSurParam>& corners) {
  KROPlane* plane = f->CreatePlane(o, u, v);
  return KROPolygon(f, plane, corners.data(), static_cast<int>(corners.size()), nullptr);
}

std::vector<KROSurParam> Rect(double u0, double v0, double u1, double v1) {
  return {KROSurParam(u0, v0), KROSurParam(u1, v0), KROSurParam(u1, v1), KROSurParam(u0, v1)};
}

KROBody* Wedge(KROGeoFactory* f) {
  std::vector<KROMathPoint> points;
  for (double y : {-5.0, 15.0})
    for (const auto& p : kWedge) points.push_back(KROMathPoint(p[0], y, p[1]));
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {7, 6, 5, 4}};
  for (int i = 0; i < 4; ++i) faces.push_back({i, i + 4, (i + 1) % 4 + 4, (i + 1) % 4});
  return kro_test::BuildPolyhedron(f, points, faces).body;
}

// The sweep of a case, its inputs made in the factory.
KROSweep* OurSweep(KROGeoFactory* f, int which) {
  const KROMathPoint o(0, 0, 0);
  const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const KROMathDirection up(z), down(-z);
  switch (which) {
    case kPrism:
      return new KROPrism(f, Polygon(f, o, x, y, Rect(0, 0, 10, 20)), up, 0.0, 30.0, nullptr);
    case kRing:
      return new KRORevol(f, Polygon(f, o, x, z, Rect(2, 0, 4, 3)), KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
    case kCylinder:
      return new KRORevol(f, Polygon(f, o, x, z, Rect(0, 0, 5, 10)), KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
    case kNext: {
      auto* prism = new KROPrism(f, Polygon(f, o, x, y, Rect(0, 0, 10, 10)), up, 0.0, 1.0, nullptr);
      prism->SetLimit(End, NextAlongAxis, 0, 0.0, Wedge(f), nullptr, Single, 0);
      return prism;
    }
    default: {
      KROBody* cube = kro_test::BuildCuboid(f, o, KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                                            KROMathPoint(0, 0, 10)).body;
      auto* prism = new KROPrism(f, Polygon(f, KROMathPoint(0, 0, 12), x, y, Rect(3, 3, 7, 7)), down, 0.0, 15.0,
                                 nullptr);
      prism->SetBoolean(KROBoolRemoval, cube);
      return prism;
    }
  }
}

// ---- the peer

TopoDS_Face PeerPolygon(const std::vector<gp_Pnt>& points) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const gp_Pnt& p : points) polygon.Add(p);
  polygon.Close();
  return BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
}

// The peer's inputs of a case: the profile and, for the cuts, the other
// solid.
struct PeerInputs {
  TopoDS_Face profile;
  TopoDS_Shape other;
};

PeerInputs PeerOperands(int which) {
  PeerInputs in;
  switch (which) {
    case kPrism:
      in.profile = PeerPolygon({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 20, 0), gp_Pnt(0, 20, 0)});
      break;
    case kRing:
      in.profile = PeerPolygon({gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 0, 3), gp_Pnt(2, 0, 3)});
      break;
    case kCylinder:
      in.profile = PeerPolygon({gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 10), gp_Pnt(0, 0, 10)});
      break;
    case kNext: {
      in.profile = PeerPolygon({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)});
      std::vector<gp_Pnt> section;
      for (const auto& p : kWedge) section.push_back(gp_Pnt(p[0], -5, p[1]));
      in.other = BRepPrimAPI_MakePrism(PeerPolygon(section), gp_Vec(0, 20, 0)).Shape();
      break;
    }
    default:
      in.profile = PeerPolygon({gp_Pnt(3, 3, 12), gp_Pnt(7, 3, 12), gp_Pnt(7, 7, 12), gp_Pnt(3, 7, 12)});
      in.other = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
      break;
  }
  return in;
}

void PeerSweep(int which, const PeerInputs& in) {
  if (which == kRing || which == kCylinder) {
    BRepPrimAPI_MakeRevol revol(in.profile, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    benchmark::DoNotOptimize(revol.Shape());
    return;
  }
  const gp_Vec along = which == kPrism ? gp_Vec(0, 0, 30) : which == kNext ? gp_Vec(0, 0, 21) : gp_Vec(0, 0, -15);
  BRepPrimAPI_MakePrism prism(in.profile, along);
  if (which == kPrism) {
    benchmark::DoNotOptimize(prism.Shape());
    return;
  }
  BRepAlgoAPI_Cut cut = which == kNext ? BRepAlgoAPI_Cut(prism.Shape(), in.other) : BRepAlgoAPI_Cut(in.other, prism.Shape());
  benchmark::DoNotOptimize(cut.Shape());
}

// The thread's processor time in milliseconds.
double ThreadMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The peer's mean processor time: at least three runs, until a fifth of a
// second has passed.
double PeerMilliseconds(int which) {
  const PeerInputs in = PeerOperands(which);
  const double start = ThreadMilliseconds(), budget = 200.0;
  int runs = 0;
  while (runs < 3 || ThreadMilliseconds() - start < budget) {
    PeerSweep(which, in);
    ++runs;
  }
  return (ThreadMilliseconds() - start) / runs;
}

void BM_Sweep(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  if ((which == kNext || which == kPocket) && !KROTopEngineRegistry::Find()) {
    state.SkipWithError("no intersection engine");
    return;
  }
  double total = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROSweep* sweep = OurSweep(f, which);
    std::string failure;
    state.ResumeTiming();
    const double start = ThreadMilliseconds();
    try {
      sweep->Run();
      benchmark::DoNotOptimize(sweep->GetResult());
    } catch (KROErrorThrow& e) {
      failure = std::string(e.Get()->GetMsgId()) + ": " + e.Get()->GetMessageText();
    }
    total += ThreadMilliseconds() - start;
    state.PauseTiming();
    delete sweep;
    PLXCloseRootContainer(f);
    state.ResumeTiming();
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  const double peer = PeerMilliseconds(which);
  const double ours = total / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours;
  state.counters["peer_ms"] = peer;
  state.counters["ratio"] = ours / peer;
}

void BM_Peer(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const PeerInputs in = PeerOperands(which);
  for (auto _ : state) PeerSweep(which, in);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* family : {"Sweep", "Peer"})
    for (int c = 0; c < kCaseCount; ++c) {
      const std::string name = std::string(family) + "/" + kCaseNames[c];
      auto* bench = family[0] == 'S' ? benchmark::RegisterBenchmark(name.c_str(), BM_Sweep)
                                     : benchmark::RegisterBenchmark(name.c_str(), BM_Peer);
      bench->Arg(c)->Unit(benchmark::kMillisecond);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
