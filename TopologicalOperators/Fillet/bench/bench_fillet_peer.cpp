// Fillets and chamfers through the fillet driver beside the peer modeler's
// fillet and chamfer makers on the same solids (its topological fillet is
// linked into this timing only). B = [0,10]x[0,20]x[0,30] and its edge E
// (x = 10, y = 20): E filleted by 2 and by 9.9, E and the edge along y at
// (10, 20, 30) by 2 (a mitre), the three edges there by 2 (a ball corner),
// E chamfered by (2, 3) and by (3, 30 degrees) from the face x = 10; the
// cylinder R = 10, H = 20 (two lateral halves) with its top rim filleted
// by 2; E from radius 1 at z = 0 to 3 at z = 30. Each run builds its
// solid outside the timing. Before its timing each row of ours checks its
// result's volume (a row whose volume disagrees reports an error).
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROBlendParams.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROMultiRibbonFillet.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace {

constexpr double kResolution = 1.0e-3;
// Our volume and the peer's agree to this share.
constexpr double kVolumeAgreement = 1.0e-6;

struct Segment {
  double a[3], b[3];
};
const Segment kE = {{10, 20, 0}, {10, 20, 30}};
const Segment kTopAlongY = {{10, 0, 30}, {10, 20, 30}};
const Segment kTopAlongX = {{0, 20, 30}, {10, 20, 30}};

bool Near(const KROMathPoint& p, const double (&q)[3]) {
  return std::fabs(p.GetX() - q[0]) + std::fabs(p.GetY() - q[1]) + std::fabs(p.GetZ() - q[2]) < kResolution;
}

// Our edge of the solid between the two points, either way.
KROEdge* OurEdge(const kro_test::Solid& s, const Segment& g) {
  for (KROEdge* e : s.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    const KROMathPoint p0 = v0->GetPoint()->GetMathPoint(), p1 = v1->GetPoint()->GetMathPoint();
    if ((Near(p0, g.a) && Near(p1, g.b)) || (Near(p0, g.b) && Near(p1, g.a))) return e;
  }
  std::abort();
}

// Our face of B on the plane x = 10.
KROFace* OurFaceX10(const kro_test::Solid& s) {
  for (KROFace* face : s.faces) {
    KROMathBox box;
    face->GetBoundingBox(box);
    if (box.GetMin(0) > 10 - kResolution && box.GetMax(0) < 10 + kResolution) return face;
  }
  std::abort();
}

// The peer's edge between the two points, either way.
TopoDS_Edge PeerEdge(const TopoDS_Shape& shape, const Segment& g) {
  for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    const gp_Pnt p0 = BRep_Tool::Pnt(TopExp::FirstVertex(e)), p1 = BRep_Tool::Pnt(TopExp::LastVertex(e));
    auto at = [](const gp_Pnt& p, const double (&q)[3]) {
      return std::fabs(p.X() - q[0]) + std::fabs(p.Y() - q[1]) + std::fabs(p.Z() - q[2]) < kResolution;
    };
    if ((at(p0, g.a) && at(p1, g.b)) || (at(p0, g.b) && at(p1, g.a))) return e;
  }
  std::abort();
}

// The peer's face of the shape on the plane x = 10 holding the edge.
TopoDS_Face PeerFaceX10(const TopoDS_Shape& shape, const TopoDS_Edge& edge) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map);
  for (TopTools_ListOfShape::Iterator it(map.FindFromKey(edge)); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Value());
    bool onX10 = true;
    for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More() && onX10; v.Next())
      onX10 = std::fabs(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).X() - 10) < kResolution;
    if (onX10) return face;
  }
  std::abort();
}

enum Row { kE2, kE99, kTwoCorner, kThreeCorner, kChamfer23, kChamfer3At30, kCylinderRim, kVariable13 };

// Our fillet or chamfer of the row on the solid s.
void RunOurs(Row row, const kro_test::Solid& s) {
  KROMultiRibbonFillet driver(s.body, s.body, nullptr);
  std::vector<KROChamferRibbon*> chamfers;
  switch (row) {
    case kE2:
      driver.AppendEdgeFilletLazy(2.0, OurEdge(s, kE), KROBody::KROPropagationTangent);
      break;
    case kE99:
      driver.AppendEdgeFilletLazy(9.9, OurEdge(s, kE), KROBody::KROPropagationTangent);
      break;
    case kTwoCorner:
    case kThreeCorner: {
      driver.AppendEdgeFilletLazy(2.0, OurEdge(s, kE), KROBody::KROPropagationTangent);
      driver.AppendEdgeFilletLazy(2.0, OurEdge(s, kTopAlongY), KROBody::KROPropagationTangent);
      if (row == kThreeCorner)
        driver.AppendEdgeFilletLazy(2.0, OurEdge(s, kTopAlongX), KROBody::KROPropagationTangent);
      break;
    }
    case kChamfer23:
    case kChamfer3At30: {
      KROEdge* e = OurEdge(s, kE);
      const bool angle = row == kChamfer3At30;
      auto* request = new KROChamferRibbon(angle ? 3.0 : 2.0, e, s.body, nullptr, angle ? KRODynd1a1 : KRODynd1d2,
                                           KROBody::KROPropagationTangent, nullptr);
      if (!request->AddSpec(angle ? 30.0 : 3.0, e)) std::abort();
      KROListPtrKROFace refs;
      refs.Append(OurFaceX10(s));
      request->SetRefElements(refs);
      driver.AppendChamfer(request, nullptr);
      chamfers.push_back(request);
      break;
    }
    case kCylinderRim: {
      KROEdge* rim = nullptr;
      for (KROEdge* e : s.edges) {
        KROVertex *v0 = nullptr, *v1 = nullptr;
        e->GetVertices(&v0, &v1);
        if (std::fabs(v0->GetPoint()->GetMathPoint().GetZ() - 20) < kResolution &&
            std::fabs(v1->GetPoint()->GetMathPoint().GetZ() - 20) < kResolution)
          rim = e;
      }
      if (!rim) std::abort();
      driver.AppendEdgeFilletLazy(2.0, rim, KROBody::KROPropagationTangent);
      break;
    }
    case kVariable13:
      break;
  }
  // E from radius 1 at z = 0 to 3 at z = 30 (the ratios along the edge
  // from its first vertex).
  std::unique_ptr<KROFilletRadius> low, high;
  std::unique_ptr<KROEdgeFilletRibbon> variable;
  double atLow = 0, atHigh = 1;
  if (row == kVariable13) {
    KROEdge* e = OurEdge(s, kE);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    if (v0->GetPoint()->GetMathPoint().GetZ() > 15) atLow = 1, atHigh = 0;
    low = std::make_unique<KROFilletRadius>(1.0, e, &atLow);
    high = std::make_unique<KROFilletRadius>(3.0, e, &atHigh);
    variable = std::make_unique<KROEdgeFilletRibbon>(low.get(), s.body, nullptr, KROBody::KROPropagationTangent,
                                                     nullptr);
    if (!variable->AddSpec(high.get())) std::abort();
    driver.AppendEdgeFillet(variable.get(), nullptr);
  }
  driver.Run(false);
  for (KROChamferRibbon* c : chamfers) delete c;
}

// The row's solid in a new factory.
kro_test::Solid OurSolid(Row row, KROGeoFactory* f) {
  return row == kCylinderRim ? kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 20), 10.0, 0)
                             : kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                     KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30), 0);
}

TopoDS_Shape PeerResult(Row row, const TopoDS_Shape& solid);

// Our result's volume against the peer's on the row (untimed), or against
// the closed form where the peer's result is another shape: the two agree
// to a millionth.
bool VolumesAgree(Row row, std::string& why) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  const kro_test::Solid s = OurSolid(row, f);
  RunOurs(row, s);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(s.body));
  const double ours = mp->GetVolume();
  mp.reset();
  PLXCloseRootContainer(f);
  double reference = 0.0;
  if (row == kVariable13) {
    // The peer's radius runs along E by its own law: ours, linear in z,
    // is checked against its closed form, B less (1 - pi/4) times the
    // integral of r^2 = 30 (1 + 3 + 9) / 3.
    reference = 6000.0 - (1.0 - KROPI / 4.0) * 130.0;
  } else {
    const TopoDS_Shape solid = row == kCylinderRim ? BRepPrimAPI_MakeCylinder(10.0, 20.0).Shape()
                                                   : BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    GProp_GProps props;
    BRepGProp::VolumeProperties(PeerResult(row, solid), props);
    reference = props.Mass();
  }
  if (std::fabs(ours - reference) <= kVolumeAgreement * std::fabs(reference)) return true;
  why = "volumes differ: ours " + std::to_string(ours) + ", the reference " + std::to_string(reference);
  return false;
}

void Ours(benchmark::State& state) {
  const Row row = static_cast<Row>(state.range(0));
  std::string why;
  if (!VolumesAgree(row, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    kro_test::Solid s = OurSolid(row, f);
    state.ResumeTiming();
    RunOurs(row, s);
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
  }
}

TopoDS_Shape PeerResult(Row row, const TopoDS_Shape& solid) {
  TopoDS_Shape result;
  if (row == kChamfer23 || row == kChamfer3At30) {
    BRepFilletAPI_MakeChamfer maker(solid);
    const TopoDS_Edge e = PeerEdge(solid, kE);
    const TopoDS_Face face = PeerFaceX10(solid, e);
    if (row == kChamfer23)
      maker.Add(2.0, 3.0, e, face);
    else
      maker.AddDA(3.0, 30.0 * KROPI / 180.0, e, face);
    maker.Build();
    if (!maker.IsDone()) std::abort();
    result = maker.Shape();
  } else {
    BRepFilletAPI_MakeFillet maker(solid);
    switch (row) {
      case kE2:
        maker.Add(2.0, PeerEdge(solid, kE));
        break;
      case kE99:
        maker.Add(9.9, PeerEdge(solid, kE));
        break;
      case kTwoCorner:
      case kThreeCorner:
        maker.Add(2.0, PeerEdge(solid, kE));
        maker.Add(2.0, PeerEdge(solid, kTopAlongY));
        if (row == kThreeCorner) maker.Add(2.0, PeerEdge(solid, kTopAlongX));
        break;
      case kVariable13: {
        const TopoDS_Edge e = PeerEdge(solid, kE);
        const bool firstLow = BRep_Tool::Pnt(TopExp::FirstVertex(e)).Z() < 15;
        maker.Add(firstLow ? 1.0 : 3.0, firstLow ? 3.0 : 1.0, e);
        break;
      }
      case kCylinderRim:
        for (TopExp_Explorer x(solid, TopAbs_EDGE); x.More(); x.Next()) {
          const TopoDS_Edge& e = TopoDS::Edge(x.Current());
          if (BRep_Tool::Degenerated(e)) continue;
          const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(e)), q = BRep_Tool::Pnt(TopExp::LastVertex(e));
          if (std::fabs(p.Z() - 20) < kResolution && std::fabs(q.Z() - 20) < kResolution) maker.Add(2.0, e);
        }
        break;
      default:
        break;
    }
    maker.Build();
    if (!maker.IsDone()) std::abort();
    result = maker.Shape();
  }
return result;
}

void Peer(benchmark::State& state) {
  const Row row = static_cast<Row>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const TopoDS_Shape solid = row == kCylinderRim ? BRepPrimAPI_MakeCylinder(10.0, 20.0).Shape()
                                                   : BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    state.ResumeTiming();
    const TopoDS_Shape result = PeerResult(row, solid);
    benchmark::DoNotOptimize(result);
  }
}

}  // namespace

// Rows: 0 E r = 2, 1 E r = 9.9, 2 two corner edges, 3 three corner edges,
// 4 chamfer (2, 3), 5 chamfer (3, 30 degrees), 6 the cylinder's top rim,
// 7 E from radius 1 to 3.
BENCHMARK(Ours)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
