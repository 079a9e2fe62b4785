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
//             the cube [0,10]^3 (peer: MakePrism, then Cut from the cube);
//   oblique   the L (0,0), (10,0), (10,3), (3,3), (3,8), (0,8) of the
//             xy-plane swept by 30 along (1, 1, 2) (peer: MakePrism);
//   cone      the right triangle (0,0), (5,0), (0,10) of the xz-plane, a
//             leg on the axis, turned a full turn about z (peer: MakeRevol);
//   torus     the disc of radius 1 about (5, 0) of the xz-plane turned a
//             full turn about z (peer: MakeRevol);
//   hexagon   the regular hexagon of radius 5 about the origin of the
//             xy-plane swept by 20 (peer: MakePrism).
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
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <time.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROTopEngineRegistry.h"
#include "KROVertex.h"

namespace {

enum Case { kPrism, kRing, kCylinder, kNext, kPocket, kOblique, kCone, kTorus, kHexagon, kCaseCount };
const char* const kCaseNames[kCaseCount] = {"prism", "ring",  "cylinder", "next",   "pocket",
                                            "oblique", "cone", "torus",    "hexagon"};

// The L of the oblique prism, the hexagon's corners, the oblique direction.
const double kL[6][2] = {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 8}, {0, 8}};
const double kObliqueDirection[3] = {1, 1, 2};
std::vector<std::pair<double, double>> HexagonCorners() {
  std::vector<std::pair<double, double>> corners;
  for (int k = 0; k < 6; ++k) corners.emplace_back(5.0 * std::cos(k * KROPI / 3.0), 5.0 * std::sin(k * KROPI / 3.0));
  return corners;
}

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

// The disc of radius r about (cx, 0) of the xz-plane, one closed edge.
KROBody* Disc(KROGeoFactory* f, double cx, double r) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  s.faces[0]->SetSurface(plane, 1);
  KROLoop* loop = s.body->CreateLoop(1);
  s.faces[0]->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, s.body);
  KROPCircle* circle = f->CreatePCircle(r, KROSurParam(cx, 0), 0.0, 2.0 * KROPI, plane);
  KROEdge* e = s.body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
  s.faces[0]->AddBoundingCell(e, 1, loop, circle);
  loop->Done();
  s.shell->AddCell(s.faces[0], 1);
  s.body->Completed(1, "disc");
  return s.body;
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
    case kOblique: {
      std::vector<KROSurParam> corners;
      for (const auto& p : kL) corners.push_back(KROSurParam(p[0], p[1]));
      const KROMathVector d(kObliqueDirection[0], kObliqueDirection[1], kObliqueDirection[2]);
      return new KROPrism(f, Polygon(f, o, x, y, corners), KROMathDirection(d), 0.0, 30.0, nullptr);
    }
    case kCone:
      return new KRORevol(f, Polygon(f, o, x, z, {KROSurParam(0, 0), KROSurParam(5, 0), KROSurParam(0, 10)}),
                          KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
    case kTorus:
      return new KRORevol(f, Disc(f, 5.0, 1.0), KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
    case kHexagon: {
      std::vector<KROSurParam> corners;
      for (const auto& p : HexagonCorners()) corners.push_back(KROSurParam(p.first, p.second));
      return new KROPrism(f, Polygon(f, o, x, y, corners), up, 0.0, 20.0, nullptr);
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
    case kOblique: {
      std::vector<gp_Pnt> corners;
      for (const auto& p : kL) corners.push_back(gp_Pnt(p[0], p[1], 0));
      in.profile = PeerPolygon(corners);
      break;
    }
    case kCone:
      in.profile = PeerPolygon({gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(0, 0, 10)});
      break;
    case kTorus: {
      const gp_Circ circle(gp_Ax2(gp_Pnt(5, 0, 0), gp_Dir(0, 1, 0)), 1.0);
      in.profile = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire(),
                                           Standard_True)
                       .Face();
      break;
    }
    case kHexagon: {
      std::vector<gp_Pnt> corners;
      for (const auto& p : HexagonCorners()) corners.push_back(gp_Pnt(p.first, p.second, 0));
      in.profile = PeerPolygon(corners);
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
  if (which == kRing || which == kCylinder || which == kCone || which == kTorus) {
    BRepPrimAPI_MakeRevol revol(in.profile, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    benchmark::DoNotOptimize(revol.Shape());
    return;
  }
  gp_Vec along = which == kPrism ? gp_Vec(0, 0, 30) : which == kNext ? gp_Vec(0, 0, 21) : gp_Vec(0, 0, -15);
  if (which == kHexagon) along = gp_Vec(0, 0, 20);
  if (which == kOblique)
    along = 30.0 * gp_Vec(kObliqueDirection[0], kObliqueDirection[1], kObliqueDirection[2]).Normalized();
  BRepPrimAPI_MakePrism prism(in.profile, along);
  if (which == kPrism || which == kOblique || which == kHexagon) {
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
