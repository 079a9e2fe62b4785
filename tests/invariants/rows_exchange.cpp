// Rows of the exchange: a random body (a random solid, a cone, or a random
// solid less another crossing it) written to STEP through the exchange engine,
// then read back
//  - by our import (the STEP exchange's readers and the exchange builder),
//  - by the peer modeler's STEP reader,
// each with the original's volume, area, face and edge counts, and every
// vertex within the resolution of one of the original's.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCrvParam.h"
#include "KRODocument.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExchangeBuilder.h"
#include "KROExchangeEngine.h"
#include "KROExchangeGeometry.h"
#include "KROExchangeResults.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariantPeer.h"
#include "KROInvariantSolids.h"
#include "KROInvariants.h"
#include "KROLateTypes.h"
#include "KROPrimitiveFixtures.h"
#include "KROSphere.h"
#include "KROSTEPInterface.h"
#include "KROStepAP203.h"
#include "KROTestEngines.h"
#include "KROTestTempDir.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Our import reads the written geometry back: volumes and areas agree to
// this fraction.
constexpr double kOwnRelative = 1e-6;
// The peer integrates with its own rules: to this fraction.
constexpr double kPeerRelative = 1e-5;

struct Measures {
  double volume = 0, area = 0;
  int faces = 0, edges = 0;
  std::vector<KROMathPoint> vertices;
};

Measures Measure(KROBody* body) {
  Measures m;
  m.volume = KROBodyChecker::ComputeVolume(body);
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  for (int i = 1; i <= cells.Size(); ++i) {
    switch (cells[i]->GetDimension()) {
      case 0: m.vertices.push_back(kro_fixtures::VertexPoint(cells[i])); break;
      case 1: ++m.edges; break;
      case 2: {
        ++m.faces;
        std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(cells[i])));
        m.area += mp->GetArea();
        break;
      }
      default: break;
    }
  }
  return m;
}

// Writes the body through the exchange engine into base + ".stp".
bool Export(KROBody* body, const std::string& base) {
  void* made = nullptr;
  if (KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0) return false;
  KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
  KROIExchangeInterface_var out(object);
  object->Release();
  if (out->InitializeAsOutput(KROUnicodeString(base.c_str())) != S_OK) return false;
  KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString("part"));
  static_cast<KROPart*>(doc)->AddBody(body);
  const HRESULT rc = KROExchangeEngine(doc, out).RunTranscription();
  doc->Release();
  ClearResults();
  return rc == S_OK;
}

// Reads the file base + ".stp" back with our import: its solids.
std::vector<KROBody*> Import(Case& c, KROGeoFactory* f, const std::string& base) {
  std::vector<KROBody*> bodies;
  KROSTEPInterface* step = new KROSTEPInterface;
  if (step->InitializeAsInput(KROUnicodeString(base.c_str())) != S_OK) {
    c.Fail("our import does not open the file");
    step->Release();
    return bodies;
  }
  std::unique_ptr<KROListValKROBaseUnknown_var> list(step->GetListOfElements());
  for (int i = 1; list && i <= list->Size(); ++i) {
    KROIExchangeVolume_var volume((*list)[i].get());
    if (volume.IsNull()) continue;
    if (KROBody* body = KROExchangeBuildSolid(f, volume.get())) bodies.push_back(body);
  }
  list.reset();
  step->Release();
  return bodies;
}

// Compares what was read with the original's measures.
void Compare(Case& c, const std::string& reader, const Measures& original, double volume, double area, int faces,
             int edges, const std::vector<KROMathPoint>& vertices, double relative, double resolution) {
  c.Near(reader + ": the volume", volume, original.volume, relative * original.volume);
  c.Near(reader + ": the area", area, original.area, relative * original.area);
  if (faces != original.faces)
    c.Fail(reader + ": " + std::to_string(faces) + " faces, not " + std::to_string(original.faces));
  if (edges != original.edges)
    c.Fail(reader + ": " + std::to_string(edges) + " edges, not " + std::to_string(original.edges));
  if (vertices.size() != original.vertices.size())
    c.Fail(reader + ": " + std::to_string(vertices.size()) + " vertices, not " +
           std::to_string(original.vertices.size()));
  for (const KROMathPoint& p : vertices) {
    double nearest = 1e300;
    for (const KROMathPoint& q : original.vertices) nearest = std::min(nearest, p.DistanceTo(q));
    if (nearest > resolution) {
      c.Fail(reader + ": the vertex " + Code(p) + " lies " + Code(nearest) + " from the original's");
      break;
    }
  }
}

// Which bodies a row writes.
enum class Bodies {
  Solids,     // a box, a turned box, a cylinder (with a seam or not), a sphere, a torus, a spline solid
  Cones,      // a cone or a frustum
  CutSolids,  // a random solid less another crossing it
};

// The body, described into the case. A difference that does not pass the
// checker is replaced by its first operand.
KROBody* DrawBody(Case& c, KROGeoFactory* f, Bodies bodies) {
  Random& r = c.Draw();
  if (bodies != Bodies::CutSolids) {
    static const SolidKind solids[] = {SolidKind::Box,   SolidKind::TurnedBox, SolidKind::Cylinder,
                                       SolidKind::Sphere, SolidKind::Torus,    SolidKind::Spline,
                                       SolidKind::SeamedCylinder};
    const SolidKind kind = bodies == Bodies::Cones ? SolidKind::Cone : solids[r.Pick(7)];
    const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0), kind);
    c.Describe("// a " + solid.kind);
    c.Describe("KROBody* body = " + solid.code + ";");
    return solid.build(f);
  }
  const RandomSolid solid = DrawSolid(r, KROMathPoint(0, 0, 0));
  const RandomSolid tool = DrawSolid(r, KROMathPoint(0, 0, 0) + r.Direction() * r.Uniform(2, 6));
  c.Describe("// a " + solid.kind + " less a " + tool.kind);
  c.Describe("KROBody* body = KROTopologicalOperator(f).Diff(" + solid.code + ", " + tool.code + ");");
  KROTopEngineRegistry::Register(kro_fixtures::LoadedEngine());
  KROBody* body = nullptr;
  try {
    body = KROTopologicalOperator(f).Diff(solid.build(f), tool.build(f));
  } catch (KROErrorThrow&) {
    body = nullptr;
  }
  if (body) {
    KROBodyChecker checker(body);
    if (!checker.Run() && KROBodyChecker::ComputeVolume(body) > 0) return body;
  }
  c.Describe("// (the difference is not a valid solid: the solid alone)");
  return solid.build(f);
}

// Whether a face on a sphere is bounded through a pole of the sphere's
// frame (written as the surface's axis), where the longitude is free. The
// file holds no pcurves, and the peer's reader builds those it makes there
// wrongly: a face running pole to pole along the seam meridian (longitude
// 0, the frame's first direction, written as the reference direction) as
// the lune on the other side of the seam, a circle ending at a pole a
// pcurve far off its circle (the exchange's README). The file is sound:
// with the sphere's frame turned off the bounds, the same surface and
// faces, the peer reads the volume written.
bool SphereFaceBoundAtPole(KROBody* body, double resolution) {
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* edge = static_cast<KROEdge*>(edges[i]);
    KROEdgeCurve* curve = edge->GetCurve();
    KROCrvParam ps, pe;
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) continue;
    const KROMathPoint ends[] = {curve->EvalPoint(ps), curve->EvalPoint(pe)};
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    for (int j = 1; j <= faces.Size(); ++j) {
      auto* sphere = dynamic_cast<KROSphere*>(static_cast<KROFace*>(faces[j])->GetSurface());
      if (!sphere) continue;
      const KROMathAxis frame = sphere->GetAxis();
      const KROMathVector pole = sphere->GetRadius() * frame.GetThirdDirection();
      for (const KROMathPoint& p : ends)
        if (p.DistanceTo(frame.GetOrigin() + pole) <= resolution ||
            p.DistanceTo(frame.GetOrigin() - pole) <= resolution)
          return true;
    }
  }
  return false;
}

// Pins the exchange's switches while a case runs.
class ImportSwitches {
 public:
  ImportSwitches() { ::setenv("KROPLT_NOVRA_LEVEL", "5", 1); }
  ~ImportSwitches() { ::unsetenv("KROPLT_NOVRA_LEVEL"); }
  ImportSwitches(const ImportSwitches&) = delete;
  ImportSwitches& operator=(const ImportSwitches&) = delete;
};

void CheckStepRoundTrip(Case& c, Bodies bodies) {
  if (!KROStepAP203IsRegistered()) {
    c.Fail("the STEP application protocol is not registered");
    return;
  }
  kro_fixtures::FactoryScope f;
  KROBody* body = DrawBody(c, f, bodies);
  const Measures original = Measure(body);
  kro_test_support::KROTestTempDir dir("invariants-step");
  const std::string base = dir.File("body");
  if (!Export(body, base)) {
    c.Fail("the export fails");
    return;
  }
  const std::string path = base + ".stp";
  const double resolution = f.Get()->GetResolution(0);
  {
    ImportSwitches switches;
    const std::vector<KROBody*> read = Import(c, f, base);
    Measures back;
    for (KROBody* b : read) {
      KROBodyChecker checker(b);
      if (checker.Run()) c.Fail(std::string("our import: the body checker answers ") + checker.GetKey());
      const Measures m = Measure(b);
      back.volume += m.volume;
      back.area += m.area;
      back.faces += m.faces;
      back.edges += m.edges;
      back.vertices.insert(back.vertices.end(), m.vertices.begin(), m.vertices.end());
    }
    c.Note("our import: " + std::to_string(read.size()) + " bodies, volume " + Code(back.volume) + " of " +
           Code(original.volume) + ", " + std::to_string(back.faces) + " faces");
    if (read.empty()) c.Fail("our import builds no body");
    Compare(c, "our import", original, back.volume, back.area, back.faces, back.edges, back.vertices, kOwnRelative,
            resolution);
  }
  if (!PeerReaderBuilt()) return;
  const PeerShape peer = PeerReadStep(path);
  if (!peer.read) {
    c.Fail("the peer: " + peer.error);
    return;
  }
  c.Note("the peer: volume " + Code(peer.volume) + ", area " + Code(peer.area) + ", " + std::to_string(peer.faces) +
         " faces");
  if (std::fabs(peer.volume - original.volume) > kPeerRelative * original.volume &&
      SphereFaceBoundAtPole(body, resolution)) {
    c.Note("the peer left out: it misreads a sphere's face bounded through a pole");
    return;
  }
  Compare(c, "the peer", original, peer.volume, peer.area, peer.faces, peer.edges, peer.vertices, kPeerRelative,
          resolution);
}

const bool registered[] = {
    Register({"StepRoundTrip", "", Seeds(1, 10), [](Case& c) { CheckStepRoundTrip(c, Bodies::Solids); }}),
    Register({"StepRoundTripCones", "", Seeds(1, 6), [](Case& c) { CheckStepRoundTrip(c, Bodies::Cones); }}),
    Register({"StepRoundTripCutSolids", "", Seeds(1, 10), [](Case& c) { CheckStepRoundTrip(c, Bodies::CutSolids); }}),
};

}  // namespace
}  // namespace kro_invariants
