// Dumps and display geometry of cells, for debugging. The dumps are text
// lines on the standard output stream, written only under the ribbon
// trace. Show makes its display geometry whatever the trace (it is what
// the caller asked for) and writes its tangent lines only under the trace;
// NoShow removes what Show made.
#include "KROTopologicalDumps.h"

#include <algorithm>
#include <memory>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KROShowGeometry.h"
#include "KROSurface.h"
#include "KROTopRibObject.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

// Zero and negative options count as off.
bool Tracing() { return KROTopRibObject::GetTraceOption() > 0; }

// An object's persistent tag, 0 for none.
long long Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

// Implicit debug events on for a scope.
struct ImplicitEvents {
  ImplicitEvents() { KROPLXDebug::ActivateImplicitEvents(); }
  // Runs on every way out of the scope, an exception included, so a raise in Show or NoShow still
  // switches the events off.
  ~ImplicitEvents() { KROPLXDebug::DesactivateImplicitEvents(); }
};

// The display geometry made is coloured by a display object that keeps
// the colours (un-colour mode 0) and removes nothing: what Show makes stays
// until NoShow. The display object switches the implicit events off once
// it has coloured; they stay on for the rest of Show.
KROGeometry* Coloured(KROShowGeometry& display, KROGeometry* g) {
  display.Show(g);
  KROPLXDebug::ActivateImplicitEvents();
  return g;
}

// Appends to out in a fixed order: the display curve, the vertex points that mode asks for, then
// the arrow point.
void ShowEdge(KROGeoFactory* f, KROEdge* edge, int mode, KROShowGeometry& shown, KROListPtrKROGeometry& out) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam a, b;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) KRO_RIB_RAISE(KRORibNullCell);
  // The display curve runs on the edge's reference curve between the
  // vertices' parameters, the lower first.
  KROCurve* base = curve->GetCurve(1);
  // The parameters a and b belong to the edge curve, while the limits of the display curve are set
  // from parameters of the reference curve, so both are transferred first.
  KROCrvParam ba, bb;
  curve->TransferParam(curve, a, base, ba);
  curve->TransferParam(curve, b, base, bb);
  // The reference curve may run against the edge curve, so the order can flip: parameters 2 and 5
  // that transfer to -2 and -5 give lo = -5 and hi = -2.
  const double lo = std::min(ba.GetParam(), bb.GetParam()), hi = std::max(ba.GetParam(), bb.GetParam());
  KROEdgeCurve* display = f->CreateEdgeCurve(base, curve->GetCurveOrientation(1));
  // The limits go on the new edge curve, not on the one the edge lies on.
  display->SetLimits(KROCrvLimits(lo, hi));
  out.Append(Coloured(shown, display));
  // Takes parameters of the edge's own curve, not of the reference curve, so a, b and arrow are
  // passed untransferred.
  auto point = [&](const KROCrvParam& p) { out.Append(Coloured(shown, f->CreateCartesianPoint(curve->EvalPoint(p)))); };
  // Mode 0 shows neither end, 1 the first, 2 the second and 3 both.
  if (mode == 1 || mode == 3) point(a);
  if (mode == 2 || mode == 3) point(b);
  // Nine tenths of the way from a to b, so the point tells the edge's direction whichever
  // parameter is larger: 2 to 12 gives 11, and 12 to 2 gives 3.
  const KROCrvParam arrow(a.GetParam() + 0.9 * (b.GetParam() - a.GetParam()), curve);
  point(arrow);
  KROMathVector tangent;
  const bool ok = EvalOnEdge(arrow, edge, KROEvalVector, nullptr, &tangent, true);
  if (!Tracing()) return;
  KROPLXOutput& o = KROPLXOutput::_std_out;
  // A zero tangent has no direction and would divide by zero below, so it is reported like a
  // failed evaluation.
  if (ok && tangent.Norm() > 0.0) {
    tangent = tangent / tangent.Norm();
    o << " Tangent to Edge at arrow point: Tx = " << tangent.GetX() << "\n";
    o << "                                 Ty = " << tangent.GetY() << "\n";
    o << "                                 Tz = " << tangent.GetZ() << "\n";
  } else {
    o << " Tangent to Edge at arrow point: Error in EvalOnEdge!"
      << "\n";
  }
}

}  // namespace

// Checks as well as dumps: a null vertex, or one without a point on the edge, raises even with the
// trace off. A null edge just returns.
void DumpGeometryOnVertex(KROVertex* vertex, KROEdge* edge) {
  if (!edge) return;
  KROPointOnEdgeCurve* p = vertex ? vertex->GetGeometryOnEdge(edge) : nullptr;
  if (Tracing()) {
    KROPLXOutput& o = KROPLXOutput::_std_out;
    o << "\n";
    o << "   ---> Dump du vertex " << Tag(vertex) << "\n";
    o << "                poec   " << Tag(p) << "\n";
    if (p) {
      KROCrvParam t;
      p->GetParam(t);
      o << "                parm   " << t.GetParam() << "\n";
    }
  }
  // Raised only after the lines above are written, so a traced run shows the tag 0 of what is
  // absent.
  if (!p) KRO_RIB_RAISE(KRORibNullCell);
}

// With the trace off this returns before the vertices are looked at, so their check runs from here
// only under the trace. There, a vertex without its point ends the dump before the curve lines.
void DumpGeometryOnEdge(KROEdge* edge) {
  if (!edge || !Tracing()) return;
  KROPLXOutput& o = KROPLXOutput::_std_out;
  int16_t orientation = 0;
  KROEdgeCurve* curve = edge->GetCurve(&orientation);
  o << "\n";
  o << "   ---> Dump de l'edge " << Tag(edge) << "\n";
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  DumpGeometryOnVertex(start, edge);
  DumpGeometryOnVertex(end, edge);
  if (curve) {
    o << " Edge pointe sur une Edge Curve d'adresse " << Tag(curve) << "\n";
    o << " Orientation de l'edge curve              " << orientation << "\n";
    for (int i = 1; i <= curve->GetNbCurves(); ++i) {
      KROCurve* c = curve->GetCurve(i);
      o << " Addresse de la PCurve                    " << Tag(c) << "\n";
      // Only a pcurve has a surface to name; another kind of curve gets its tag line alone.
      if (KROPCurve* pc = dynamic_cast<KROPCurve*>(c))
        o << " Addresse de la surface pointee           " << Tag(pc->GetSurface()) << "\n";
    }
  } else {
    o << " Edge pointe sur une Curve d'adresse      " << 0 << "\n";
    o << " Orientation de l'edge curve              " << orientation << "\n";
  }
  o << "\n";
}

void DumpGeometryOnFace(KROFace* face) {
  if (!face || !Tracing()) return;
  KROPLXOutput& o = KROPLXOutput::_std_out;
  int16_t orientation = 0;
  KROSurface* surface = face->GetSurface(&orientation);
  o << "\n";
  o << "   ---> Dump de la face " << Tag(face) << "\n";
  o << " Face pointe sur une surface d'adresse    " << Tag(surface) << "\n";
  o << " Orientation de la surface                " << orientation << "\n";
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  // A raise from one edge ends the loop, and the edges after it are not dumped.
  for (int32_t i = 1; i <= edges.Size(); ++i) DumpGeometryOnEdge(static_cast<KROEdge*>(edges[i]));
}

// Mode is tested before the body is used, so a bad mode is the error raised when both are wrong.
KROListPtrKROGeometry Show(KROBody* body, KROCell* cell, int mode, int red, int green, int blue) {
  if (mode < 0 || mode > 3) KRO_RIB_RAISE(KRORibBadIndex);
  if (!body) KRO_RIB_RAISE(KRORibNullCell);
  return Show(body->GetFactory(), cell, mode, red, green, blue);
}

// Handles a face as the sum of its edges and an edge or vertex directly; dimension 3 is refused.
KROListPtrKROGeometry Show(KROGeoFactory* factory, KROCell* cell, int mode, int red, int green, int blue) {
  if (mode < 0 || mode > 3) KRO_RIB_RAISE(KRORibBadIndex);
  if (!factory || !cell) KRO_RIB_RAISE(KRORibNullCell);
  if (cell->GetDimension() == 3) KRO_RIB_RAISE(KRORibBadDimension);
  KROListPtrKROGeometry out;
  if (cell->GetDimension() == 2) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(cell), edges);
    // Each edge gets an event scope and display object of its own. This branch returns before the
    // scope below opens, so the scopes never nest.
    for (int32_t i = 1; i <= edges.Size(); ++i) out.Append(Show(factory, edges[i], mode, red, green, blue));
    return out;
  }
  ImplicitEvents events;
  KROShowGeometry shown(nullptr, red, green, blue);
  if (cell->GetDimension() == 1) {
    ShowEdge(factory, static_cast<KROEdge*>(cell), mode, shown, out);
  } else {
    // Mode has no effect on a vertex, though it must still be in range.
    KROVertex* v = static_cast<KROVertex*>(cell);
    if (!v->GetPoint()) KRO_RIB_RAISE(KRORibNullCell);
    out.Append(Coloured(shown, factory->CreateCartesianPoint(v->GetPoint()->GetMathPoint())));
  }
  return out;
}

void NoShow(KROBody* body, KROListPtrKROGeometry& geometry) {
  if (!body) KRO_RIB_RAISE(KRORibFilletBadTopology);
  ImplicitEvents events;
  KROGeoFactory* f = body->GetFactory();
  // Entries that are null or no longer valid in this body's factory are passed over, so geometry
  // deleted elsewhere in the meantime does no harm.
  for (int32_t i = 1; i <= geometry.Size(); ++i)
    if (geometry[i] && f->IsValidObject(geometry[i])) {
      // The colour is dropped while the object still exists, hence before Remove.
      KROPLXDebug::ForgetColor(geometry[i]);
      f->Remove(geometry[i], 0);
    }
  // Empties the caller's own list, which would otherwise keep pointers to removed objects.
  geometry.RemoveAll();
}
