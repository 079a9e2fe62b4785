// The visual debugging of a thickness run (inert until the rebuild).
#include "KROhkVisualDebug.h"

#include <string>

#include "KRODebugAttributes.h"
#include "KRODebugThick.h"
#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROPLXOutput.h"
#include "KROVertex.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"
#include "KROhkX2SRebuild.h"

namespace {

// Shows the state of a thickness run through named debug bodies and through attributes that tie
// cells to their reps. CreateDebugBodiesForBiSurf builds a cloud of the exits and a wire of the
// embryos' edges for one pair of surfaces. The attach methods put an attribute on a vertex or an
// edge, with call-backs that dump the rep on demand, and record it in `_attached`. Reset releases
// what was recorded and drops the context, after which the attach methods do nothing.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkVisualDebug";
const int kVisualDebugRow = 132;

}  // namespace

// ---- call-backs of the debug attributes

void DumpVertexRepCallback(const void* rep, KROPLXOutput& out) {
  // The attribute hands back the untyped pointer it was given, so it must be the vertex rep itself
  // and still be alive when the dump is asked for.
  const KROhkVertexRep* v = static_cast<const KROhkVertexRep*>(rep);
  if (!v) return;
  v->Dump(out, 1, 0);
  auto points = [&out](const KROhkVertexRep* r, const char* heading) {
    // Returning before the heading keeps an empty chain from leaving a title with nothing under
    // it.
    if (!r->GetFirstThkPoint()) return;
    out << heading;
    for (KROhkPoint* p = KROhkPoint::NextInVRep(nullptr, r); p; p = KROhkPoint::NextInVRep(p, r)) p->Dump(out, 1, 0);
  };
  points(v, "\n Liste des KROhkPoint chaines :");
  const KROhkVertexRep* ancestor = v->GetAncestor();
  out << "\n  Vertex-Rep ancetre unique = vrep # " << (ancestor ? ancestor->GetNumber() : 0);
  // A vertex rep that is its own ancestor has been dumped above and is not written twice.
  if (ancestor && ancestor != v) {
    ancestor->Dump(out, 1, 0);
    points(ancestor, "\n Liste des KROhkPoint initiaux:");
  }
}

void DumpEdgeRepCallback(const void* rep, KROPLXOutput& out) {
  if (rep) static_cast<const KROhkEdgeRep*>(rep)->Dump(out, 2, 0);
}

int GetNbSidesEdgeRepCallback(const void* rep) {
  return rep ? static_cast<int>(static_cast<const KROhkEdgeRep*>(rep)->GetNbPCReps()) : 0;
}

// Sides are numbered from 0 along the chain of p-curve reps: index 2 takes two hops from the
// first. A negative index, one past the end, or a null edge rep answers 2 and leaves the surface
// null. The caller must give a valid `surface`, since it is written before anything is tested.
int GetSideEdgeRepCallback(const void* rep, int index, KROSurface** surface) {
  *surface = nullptr;
  const KROhkEdgeRep* e = static_cast<const KROhkEdgeRep*>(rep);
  if (!e || index < 0) return 2;
  KROhkPCurveRep* pc = e->GetFirstPCRep();
  for (int i = 0; pc && i < index; ++i) pc = pc->GetNextInERep();
  if (!pc) return 2;
  KROhkSurfRep* s = pc->GetSurfRep();
  *surface = s ? s->GetImage() : nullptr;
  return pc->GetFaceSideGuess();
}

void KROhkVisualDebug::Reset() {
  // Each pair holds the cell and its attribute, and both are needed for the release; a cell must
  // therefore outlive its entry here.
  for (const auto& a : _attached) KROReleaseAttributeObject(a.first, a.second);
  _attached.clear();
  _context = nullptr;
  _cloud = _wire = _skin = nullptr;
}

int KROhkVisualDebug::IsSurfRepCoupleToDebug(const KROhkSurfRep* first, const KROhkSurfRep* second) const {
  if (!_context) return 0;
  int32_t a = 0, b = 0;
  _context->GetPilot().GetSurfRepCoupleForDebug(a, b);
  // A couple of -1 and -1 in the pilot selects every pair, even one with a null surf rep, which is
  // why it is tested before the null check.
  if (a == -1 && b == -1) return 1;
  if (!first || !second) return 0;
  const int32_t m = first->GetNumber(), n = second->GetNumber();
  // The order does not matter: with 3 and 7 asked for, the pairs (3, 7) and (7, 3) both match.
  return (m == a && n == b) || (m == b && n == a) ? 1 : 0;
}

void KROhkVisualDebug::ShowSurfRepClouds() {
  if (_context && _context->GetPilot().GetCloudDisplay()) KROhkNotImplemented(13305, kUnit);
}

void KROhkVisualDebug::ShowSurfRepWires() {
  if (_context && _context->GetPilot().GetWireDisplay() && KRODebugThick::IsShowWire())
    KROhkNotImplemented(13306, kUnit);
}

void KROhkVisualDebug::ShowSurfRepSkins() {
  if (_context && _context->GetPilot().GetSkinDisplay() && KRODebugThick::IsShowSkin())
    KROhkNotImplemented(13307, kUnit);
}

void KROhkVisualDebug::AttachVertexRepAttribute(KROhkVertexRep* vertexRep, KROVertex* vertex) {
  if (!_context || !KRODebugThick::IsShowWire() || !vertexRep) return;
  if (!vertex) vertex = vertexRep->GetVertex();
  // A vertex keeps the first attribute it receives; a second call for it changes nothing and adds
  // no second entry to `_attached`.
  if (!vertex || KROGetAttributeObject(vertex, &KROAttribVertexRep::_UAID)) return;
  KROAttribVertexRep* a = new KROAttribVertexRep(vertex, vertexRep->GetNumber(), vertexRep, &DumpVertexRepCallback);
  KROPutAttributeObject(vertex, a);
  _attached.emplace_back(vertex, a);
}

// Uses the edge rep's current edge, so an edge rep not yet given one is skipped. As for vertices,
// an attribute already there is kept.
void KROhkVisualDebug::AttachEdgeRepAttribute(KROhkEdgeRep* edgeRep) {
  if (!_context || !KRODebugThick::IsShowWire() || !edgeRep) return;
  KROEdge* edge = edgeRep->GetCurEdge();
  if (!edge || KROGetAttributeObject(edge, &KROAttribEdgeRep::_UAID)) return;
  // The last argument of the attribute is the edge rep only from level 2 of the pilot's number
  // display; below that it is null.
  const void* shown = _context->GetPilot().GetShowNumbersOnWire() >= 2 ? edgeRep : nullptr;
  KROAttribEdgeRep* a = new KROAttribEdgeRep(edge, edgeRep->GetNumber(), edgeRep, &DumpEdgeRepCallback,
                                             &GetNbSidesEdgeRepCallback, &GetSideEdgeRepCallback, shown);
  KROPutAttributeObject(edge, a);
  _attached.emplace_back(edge, a);
}

void KROhkVisualDebug::CreateDebugBodiesForBiSurf(KROhkX2SRebuild* rebuild) {
  KROGeoFactory* factory = _context ? _context->GetFactory() : nullptr;
  // Tested before the guarded block, so this failure reaches the caller and is not swallowed by
  // the general handler below.
  if (!factory || !rebuild) KROhkFail(13304, kUnit);
  const bool trace = KROhkDbgPilot::Get()->GetDbg(kVisualDebugRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  int32_t numbers[2] = {0, 0};
  KROSurface* surfaces[2] = {rebuild->GetImageSurface(0), rebuild->GetImageSurface(1)};
  // A surface without a surf rep keeps the number 0, which then appears in the names: numbers 4
  // and 0 give CloudForBisurf_4_0.
  for (int k = 0; k < 2; ++k)
    if (const KROhkSurfRep* rep = KROhkSurfRep::Find(_context, surfaces[k])) numbers[k] = rep->GetNumber();
  if (trace) {
    out << "KROhkVisualDebug::CreateDebugBodiesForBiSurf -" << " entree - iX2SReb=\n";
    rebuild->Dump(out, 1);
  }
  // Everything built for display stays inside this block, where a general error is traced and
  // dropped while an internal error goes on to the caller.
  KRO_TRY {
    KROBody* cloud = factory->CreateBody();
    int32_t vertices = 0;
    for (KROhkInitExit* p = rebuild->NextInit(nullptr, 0); p; p = rebuild->NextInit(p, 0)) {
      // An exit whose vertex rep went (it ended no edge rep) is shown at
      // its parameters.
      if (!p->GetRelatedTpt() && !p->IsStopPoint()) continue;
      // One point carries both positions of the exit, its parameters on the first surface and on
      // the second, so that either can be read from the same vertex.
      KROPoint* point = factory->CreateMacroPoint(factory->CreatePointOnSurface(surfaces[0], p->GetInitSurp(0)),
                                                  factory->CreatePointOnSurface(surfaces[1], p->GetInitSurp(1)));
      KROVertex* vertex = cloud->CreateVertex();
      vertex->SetPoint(point);
      // Each vertex gets a domain of its own, as the points of the cloud are not connected.
      KRODomain* domain = cloud->CreateDomain(0, 3, 3);
      domain->AddCell(vertex);
      cloud->AddDomain(domain);
      // An exit shown only at its parameters has no vertex rep to attach, and its vertex stays
      // without an attribute.
      if (p->GetRelatedVRep()) AttachVertexRepAttribute(p->GetRelatedVRep(), vertex);
      ++vertices;
    }
    const std::string cloudName =
        "CloudForBisurf_" + std::to_string(numbers[0]) + "_" + std::to_string(numbers[1]);
    KROBodyPutName(cloud, cloudName.c_str());
    cloud->Completed(0, cloudName.c_str());
    if (trace)
      out << "KROhkVisualDebug::CreateDebugBodiesForBiSurf" << " creation du cloud " << cloud->GetPersistentTag()
          << " nomme " << cloudName << " avec " << vertices << " sommets sur les surfaces "
          << surfaces[0]->GetPersistentTag() << " et " << surfaces[1]->GetPersistentTag() << "\n";
    // The edges of the live embryos' edge reps (those of the result come
    // with the rebuild's instantiation).
    KROBody* wire = nullptr;
    int32_t edges = 0;
    for (KROhkEdgeEmbryo* e = rebuild->NextEmbryo(nullptr); e; e = rebuild->NextEmbryo(e)) {
      KROhkEdgeRep* rep = e->GetExistingERep();
      // The edge must already exist: the wire takes the edge reps' own edges and creates none.
      if (e->GetStatus() == KROhkBasicEdgeRep::Dead || !rep || !rep->GetCurEdge()) continue;
      // The body is created at the first edge to show, so a pair without any leaves no empty wire
      // behind.
      if (!wire) wire = factory->CreateBody();
      KRODomain* domain = wire->CreateDomain(1, 3, 3);
      domain->AddCell(rep->GetCurEdge());
      wire->AddDomain(domain);
      ++edges;
    }
    if (wire) {
      const std::string wireName =
          "WireForBisurf_" + std::to_string(numbers[0]) + "_" + std::to_string(numbers[1]);
      wire->Completed(0, wireName.c_str());
      KROBodyPutName(wire, wireName.c_str());
      if (trace)
        out << "KROhkVisualDebug::CreateDebugBodiesForBiSurf" << " creation du wire " << wire->GetPersistentTag()
            << " nomme " << wireName << " avec " << edges << " edges\n";
    }
  }
  KRO_CATCH(KROTopOpIntError, e) { KRO_RETHROW; }
  KRO_AND_CATCH(KROError, e) {
    // A debug body is no reason for the run to fail.
    if (trace) out << "KROhkVisualDebug::CreateDebugBodiesForBiSurf - erreur " << e->GetMsgId() << " ignoree\n";
  }
  KRO_ENDTRY
}
