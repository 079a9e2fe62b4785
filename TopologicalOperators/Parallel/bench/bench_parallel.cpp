// Parallels of planar wires on a plane skin beside the peer modeler's wire
// offset (the circle r = 10 by 3, the square [0,10]^2 by 1 mitred, the
// rounded rectangle 20 x 10 of corner radius 2 by 1, each outward), and the
// timings without a peer: a sphere's latitude, the 60 degree corner, a wire
// extrapolation.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAbs_JoinType.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROSphere.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCorner.h"
#include "KROTopParallel.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireExtrapolationOp.h"
#include "KROWireOperator.h"

namespace {

// Times wire operations on small planar and spherical inputs, some beside a second modeler given
// the same shape and distance. The helpers at the top build the input bodies from lines and arcs,
// here by running a wire operator on curves listed in path order and taken in their own direction.
// Inputs, skin and law are made once before the timing loop. On our side an iteration makes the
// operator, runs it, removes the result, destroys the operator and reclaims the memory, in that
// order, so the factory does not fill up with results as iterations go on.
KROBody* WireBody(KROGeoFactory* f, const std::vector<KROCurve*>& curves, bool closed) {
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  if (closed) op.ForceWireClosure();
  op.Run();
  return op.GetResult();
}

// WireBody reads the limits back from the curve, so they must be set here. They run from 0 at a to
// the distance at b: 0 to 16 for (2,0,0) to (18,0,0).
KROCurve* Line(KROGeoFactory* f, const KROMathPoint& a, const KROMathPoint& b) {
  KROLine* line = f->CreateLine(a, b);
  line->SetLimits(KROCrvLimits(0.0, a.DistanceTo(b)));
  return line;
}

// Angles are in radians and the circle lies in the plane z = 0. Centre (18,2), radius 2, from
// -KROPI / 2 to 0 goes from (18,0) to (20,2).
KROCurve* Arc(KROGeoFactory* f, double x, double y, double r, double a0, double a1) {
  return f->CreateCircle(KROMathAxis(KROMathPoint(x, y, 0)), r, a0, a1);
}

// The box leaves room for the results: the circle grows to radius 13 and the rounded rectangle
// reaches x = 21, both well inside -30 to 40.
KROBody* Floor(KROGeoFactory* f) {
  return kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                      KROMathBox(KROMathPoint(-30, -30, -1), KROMathPoint(40, 40, 1)));
}

// One value selects both the wire and the distance, which keeps Ours and Peer on the same problem.
enum Shape { kCircle, kSquare, kRounded };

KROBody* OurWire(KROGeoFactory* f, Shape s) {
  switch (s) {
    case kCircle:
      // Two half circles make the closed wire, where PeerWire uses a single full-circle edge.
      return WireBody(f, {Arc(f, 0, 0, 10, 0, KROPI), Arc(f, 0, 0, 10, KROPI, KRO2PI)}, true);
    case kSquare:
      // The first point is repeated at the end to close the square.
      return kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0),
                                            KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 0)});
    case kRounded:
      // Eight pieces counter-clockwise from (2,0), each starting where the one before ends; the
      // last arc comes back from (0,2) to (2,0). Reversing the path would turn side -1 inward.
      return WireBody(f,
                      {Line(f, KROMathPoint(2, 0, 0), KROMathPoint(18, 0, 0)), Arc(f, 18, 2, 2, -KROPI / 2, 0),
                       Line(f, KROMathPoint(20, 2, 0), KROMathPoint(20, 8, 0)), Arc(f, 18, 8, 2, 0, KROPI / 2),
                       Line(f, KROMathPoint(18, 10, 0), KROMathPoint(2, 10, 0)), Arc(f, 2, 8, 2, KROPI / 2, KROPI),
                       Line(f, KROMathPoint(0, 8, 0), KROMathPoint(0, 2, 0)),
                       Arc(f, 2, 2, 2, KROPI, 1.5 * KROPI)},
                      true);
  }
  return nullptr;
}

double Distance(Shape s) { return s == kCircle ? 3.0 : 1.0; }

// Ours: the parallel outward (side -1 of a counter-clockwise wire).
void Ours(benchmark::State& state, Shape s) {
  kro_fixtures::FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* wire = OurWire(f, s);
  KROLaw* law = f.Get()->CreateConstantLaw(Distance(s));
  KROTopologicalOperator topo(f);
  for (auto _ : state) {
    std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, wire, skin, law, -1, nullptr));
    op->Run();
    KROBody* result = op->GetResult();
    benchmark::DoNotOptimize(result);
    // Done while the operator still exists, because the result pointer comes from it.
    topo.RemoveBody(result);
    // As a host that holds no removed object any longer (the operator gone
    // too): their memory goes back (timed with the rest), as the peer's
    // does when its shapes go.
    op.reset();
    f.Get()->ReclaimRemoved();
  }
}

TopoDS_Wire PeerWire(Shape s) {
  switch (s) {
    case kCircle:
      return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(), 10.0)));
    case kSquare: {
      // The final true closes the polygon, so the first point is not repeated as it is in OurWire.
      BRepBuilderAPI_MakePolygon p(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0), true);
      return p.Wire();
    }
    case kRounded: {
      BRepBuilderAPI_MakeWire w;
      // The return type is deduced as a plain edge, so the edge is copied out before the temporary
      // maker that holds it is destroyed.
      auto arc = [](double x, double y, double a0, double a1) {
        gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), 2.0);
        return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(c, a0, a1, true).Value()).Edge();
      };
      // Edges are added in path order: the wire maker needs a new edge to connect to what it
      // already holds, and these meet at coincident end points.
      w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(2, 0, 0), gp_Pnt(18, 0, 0)).Edge());
      w.Add(arc(18, 2, -M_PI / 2, 0));
      w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(20, 2, 0), gp_Pnt(20, 8, 0)).Edge());
      w.Add(arc(18, 8, 0, M_PI / 2));
      w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(18, 10, 0), gp_Pnt(2, 10, 0)).Edge());
      w.Add(arc(2, 8, M_PI / 2, M_PI));
      w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 8, 0), gp_Pnt(0, 2, 0)).Edge());
      w.Add(arc(2, 2, M_PI, 1.5 * M_PI));
      return w.Wire();
    }
  }
  return TopoDS_Wire();
}

void Peer(benchmark::State& state, Shape s) {
  const TopoDS_Wire wire = PeerWire(s);
  for (auto _ : state) {
    // The intersection join extends neighbouring sides until they meet, so the square by 1 becomes
    // [-1,11]^2 with sharp corners. The builder is made inside the loop, which puts its
    // construction and destruction in the timing.
    BRepOffsetAPI_MakeOffset offset(wire, GeomAbs_Intersection);
    offset.Perform(Distance(s));
    benchmark::DoNotOptimize(offset.Shape());
  }
}

void BM_Ours_CircleBy3(benchmark::State& s) { Ours(s, kCircle); }
void BM_Peer_CircleBy3(benchmark::State& s) { Peer(s, kCircle); }
void BM_Ours_SquareBy1(benchmark::State& s) { Ours(s, kSquare); }
void BM_Peer_SquareBy1(benchmark::State& s) { Peer(s, kSquare); }
void BM_Ours_RoundedRectangleBy1(benchmark::State& s) { Ours(s, kRounded); }
void BM_Peer_RoundedRectangleBy1(benchmark::State& s) { Peer(s, kRounded); }
BENCHMARK(BM_Ours_CircleBy3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_CircleBy3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_SquareBy1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SquareBy1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_RoundedRectangleBy1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_RoundedRectangleBy1)->Unit(benchmark::kMicrosecond);

// No peer: the latitude 30 degrees of the sphere R = 10 at d = 2.
void BM_Ours_SphereLatitude(benchmark::State& state) {
  kro_fixtures::FactoryScope f;
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f.Get()->CreateSphere(KROMathPoint(0, 0, 0), 10.0));
  // At latitude 30 degrees the circle has radius 10 cos 30 = 8.66 and height 10 sin 30 = 5. As
  // 8.66^2 + 5^2 = 100, the guiding wire lies on the sphere.
  const double r = 10.0 * std::cos(KROPI / 6.0);
  KROBody* lifted = WireBody(f, {f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 5)), r, 0, KROPI),
                                 f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 5)), r, KROPI, KRO2PI)},
                             true);
  KROLaw* law = f.Get()->CreateConstantLaw(2.0);
  KROTopologicalOperator topo(f);
  for (auto _ : state) {
    std::unique_ptr<KROTopParallel> op(CreateTopOpParallel(f, lifted, skin, law, 1, nullptr));
    op->Run();
    topo.RemoveBody(op->GetResult());
    op.reset();
    f.Get()->ReclaimRemoved();
  }
}
BENCHMARK(BM_Ours_SphereLatitude)->Unit(benchmark::kMicrosecond);

// No peer: the 60 degree corner of radius 2, trimmed into its two lines.
void BM_Ours_SixtyDegreeCorner(benchmark::State& state) {
  kro_fixtures::FactoryScope f;
  KROBody* skin = Floor(f);
  KROBody* a = WireBody(f, {Line(f, KROMathPoint(0, 0, 0), KROMathPoint(20, 0, 0))}, false);
  // This line runs towards the origin, where the first one starts, so the two follow each other
  // through the corner. Its length is 20, like the other's: sqrt(10^2 + 17.32^2). A circle of
  // radius 2 touching both meets them 2 / tan 30 = 3.46 from the corner, well within their
  // lengths.
  KROBody* b = WireBody(f, {Line(f, KROMathPoint(10, 10.0 * std::sqrt(3.0), 0), KROMathPoint(0, 0, 0))}, false);
  KROTopologicalOperator topo(f);
  for (auto _ : state) {
    std::unique_ptr<KROTopCorner> op(CreateTopOpCorner(f, a, b, skin, 2.0, nullptr));
    op->Run();
    double x = 0, y = 0;
    // The arc choice and the trimming follow Run and precede GetResult, so their cost is part of
    // the time.
    op->SetCircleMode(KROCircleShortArc, x, y);
    op->SetSupportTrimmingMode(1);
    topo.RemoveBody(op->GetResult());
    op.reset();
    f.Get()->ReclaimRemoved();
  }
}
BENCHMARK(BM_Ours_SixtyDegreeCorner)->Unit(benchmark::kMicrosecond);

// No peer: a segment lengthened by 3 at its end.
void BM_Ours_WireExtrapolation(benchmark::State& state) {
  kro_fixtures::FactoryScope f;
  KROBody* wire = WireBody(f, {Line(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0))}, false);
  // The wire has one edge, so vertex 2 is its end at (10,0,0). It is looked up once and passed
  // again in each iteration, which relies on the input wire staying alive throughout.
  KROVertex* end = static_cast<KROWire*>(wire->GetDomain(1))->GetVertex(2);
  KROTopologicalOperator topo(f);
  for (auto _ : state) {
    std::unique_ptr<KROWireExtrapolationOp> op(CreateWireExtrapolationOp(wire, nullptr));
    // Set before Run; the lengthened segment reaches x = 13.
    op->SetExtrapolation(end, 3.0);
    op->Run();
    topo.RemoveBody(op->GetResult());
    op.reset();
    f.Get()->ReclaimRemoved();
  }
}
BENCHMARK(BM_Ours_WireExtrapolation)->Unit(benchmark::kMicrosecond);

}  // namespace

// Outside the unnamed namespace, since the macro defines main, which must be at global scope to be
// the program's entry.
BENCHMARK_MAIN();
