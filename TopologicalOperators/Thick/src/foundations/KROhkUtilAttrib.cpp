// Requests of a thickness run written on the input cells.
#include "KROhkUtilAttrib.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBorderForPocketOffset.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROFace.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROSurClosure.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROCrvParam.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkUtil.h"

namespace {
// The way the body holds the face: its orientation in its shell or volume
// (1 when the body does not hold it).
int16_t HeldWay(KROFace* face, KROBody* body) {
  // Every answer but -1 counts as 1, which keeps the sign product in SetOffset from becoming zero
  // through a face the body does not hold.
  return KROhkUtil::GetFaceOrientationInBody(face, body, 0) == -1 ? -1 : 1;
}


const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUtilAttrib";
// The unit's row in the debug pilot's table.
const int kDebugRow = 48;
// Tests on this value use it as a level: nonzero gives the ordinary trace, above 1 also the face
// count of each edge in CreateInitEdgeRepsWithAcuteness.
int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kDebugRow); }
long TagOf(const KROGeometry* object) { return object ? static_cast<long>(object->GetPersistentTag()) : 0L; }
const char* SharpnessName(const KROhkInitEdgeRep* rep) {
  return rep->IsSmooth() ? "lisse" : rep->GetSharpness() == KROhkInitEdgeRep::Sharp ? "vive" : "inconnue";
}

// Touch code of the neighbours of a moved face, and of every cell when all
// are touched.
const int16_t kNeighbourCode = 6;
// The codes are bits that add up on a cell. The neighbours' 6 is 4 and 2 together, the codes
// SetExtrapolationValue uses for a positive and a negative value; 8 is a bit of its own, so a
// moved face that is also a neighbour ends with 14.
const int16_t kMovedFaceCode = 8;
// A vertex of this many edges or more spreads the neighbours' code to
// every face around it.
const int kManyEdges = 4;

// The abort keeps the promise of [[noreturn]] should the thrower ever come back.
[[noreturn]] void NonManifold(int point) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpInError(6, "TopOpInNonManifold", KRO_BREPOPS_CATALOG));
  std::abort();
}

// The edges of the face's boundary, in order, up to the first bounding
// domain that holds no edges.
void BoundingEdges(KROFace* face, std::vector<KROEdge*>& edges) {
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    if (!loop || loop->GetLowDimension() != 1) break;
    for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
      KROCell* c = loop->GetCell(i);
      // A cell that is not an edge ends the whole collection, and the edges gathered so far are
      // kept.
      if (!c || c->GetDimension() != 1) return;
      edges.push_back(static_cast<KROEdge*>(c));
    }
  }
}

// The faces of the edge, one entry per use: a face using the edge on both
// sides (the seam of a face covering a closed surface) comes twice.
void FacesOfEdge(KROEdge* edge, KROBody* body, std::vector<KROFace*>& faces) {
  KROListPtrKROCell cells;
  edge->GetBnddFaces(body, cells);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROFace* f = static_cast<KROFace*>(cells[i]);
    faces.push_back(f);
    if (edge->GetMatterSide(f) == 2) faces.push_back(f);
  }
}

void EdgesOfVertex(KROVertex* vertex, KROBody* body, std::vector<KROEdge*>& edges) {
  KROListPtrKROCell cells;
  vertex->GetBnddCells(body, cells, 1);
  for (int i = 1; i <= cells.Size(); ++i) edges.push_back(static_cast<KROEdge*>(cells[i]));
}

// The faces around the vertex (of its edges), each once.
void FacesAroundVertex(KROVertex* vertex, KROBody* body, std::vector<KROFace*>& faces) {
  // Goes through the edges because adjacent edges share faces; the search in the list built so far
  // keeps each face single, in the order first met.
  std::vector<KROEdge*> edges;
  EdgesOfVertex(vertex, body, edges);
  for (KROEdge* e : edges) {
    std::vector<KROFace*> around;
    FacesOfEdge(e, body, around);
    for (KROFace* f : around) {
      bool known = false;
      for (KROFace* g : faces) known = known || g == f;
      if (!known) faces.push_back(f);
    }
  }
}

// True for a straight p-curve whose direction has no u component, one along which u is constant.
// Null and other curve types give false.
bool IsUIsoPLine(const KROPCurve* pcurve) {
  if (!pcurve || !pcurve->IsATypeOf(KROTypePLine)) return false;
  const KROPLine* line = static_cast<const KROPLine*>(pcurve);
  return std::fabs(line->GetDirection().GetX()) <= KROEpsg;
}

}  // namespace

// Bits are only added, and only the low four of the new code count: 2 then 4 gives 6, and 6 then 8
// gives 14. The order of the requests on a cell does not matter.
int16_t KROhkUtilAttrib::CombineTouchCodes(int16_t old, int16_t code) {
  return static_cast<int16_t>(old | (code & 0xF));
}

// The code starts at 0, which the callers read as "not touched"; a null object fails.
int16_t KROhkUtilAttrib::GetTouchFlag(const KROhkContext* context, const KROGeometry* object) {
  if (!object) KROhkFail(4822, kUnit);
  int32_t code = 0;
  object->GetAttribute(context->GetKey(KROhkContext::TouchedKey), code);
  return static_cast<int16_t>(code);
}

// Adds the code to what the object already carries and returns its persistent tag. A code of 0
// asks for nothing and writes no attribute.
int32_t KROhkUtilAttrib::UpdateTouchFlag(KROhkContext* context, KROGeometry* object, int16_t code) {
  if (!object) KROhkFail(4822, kUnit);
  if (code == 0) return object->GetPersistentTag();
  const int16_t old = GetTouchFlag(context, object);
  const int16_t combined = object->HasAttribute(context->GetKey(KROhkContext::TouchedKey))
                               ? CombineTouchCodes(old, code)
                               : code;
  // The attribute is written only when it is missing or its value changes, so repeating a request
  // leaves the object alone. The validity check applies just to those writes.
  if (combined != old || !object->HasAttribute(context->GetKey(KROhkContext::TouchedKey))) {
    if (!object->IsValid()) KROhkFail(4816, kUnit);
    object->PutAttribute(context->GetKey(KROhkContext::TouchedKey), static_cast<int32_t>(combined));
  }
  return object->GetPersistentTag();
}

// Writes the offset on the face, touches the neighbours that do not follow it, and with propagate
// set carries the value across smooth edges by recursion. The initial edge reps must exist
// beforehand, since each boundary edge is looked up. The optional list collects the faces reached.
void KROhkUtilAttrib::SetOffset(KROhkContext* context, KROFace* face, int32_t visitKey, double value,
                                int16_t propagate, KROListPtrKROCell* faces) {
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (trace) {
    out << "SetOffset : Entree, face ";
    KROhkTraceAddress(out, face, "Face");
    out << " tag=" << TagOf(face) << " iKey=" << visitKey << " iVal=" << value << " iPropag=" << propagate << "\n";
  }
  // The first value to reach a face stands for this visit key: a later call with another value
  // changes nothing. A new run over the same faces needs another key or the old one removed.
  if (face->HasAttribute(visitKey)) {
    if (trace) out << " SetOffset sur face " << TagOf(face) << " neutre car deja flagguee\n";
    return;
  }
  if (!face->IsValid()) KROhkFail(4811, kUnit);
  face->PutAttribute(context->GetKey(KROhkContext::FaceOffsetKey), value);
  if (faces && faces->Locate(face) == 0) faces->Append(face);
  // Marked before the edges are walked. Neighbours lead back to this face, and without the mark
  // the recursion would not end.
  face->PutAttribute(visitKey, static_cast<int32_t>(1));
  // A zero offset is recorded on the face but does not count as touching it.
  if (value != 0.0) UpdateTouchFlag(context, face, kMovedFaceCode);
  KROBody* body = context->GetInitialBody();
  std::vector<KROEdge*> edges;
  BoundingEdges(face, edges);
  for (KROEdge* e : edges) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(context, e);
    if (!rep) KROhkFail(4815, kUnit);
    if (trace) out << " SetOffset - balayage des voisines: pEdge=" << TagOf(e) << " " << SharpnessName(rep) << "\n";
    std::vector<KROFace*> around;
    FacesOfEdge(e, body, around);
    KROFace* other = nullptr;
    for (KROFace* g : around)
      if (g != face && !other) other = g;
    // The neighbour keeps its place while this face moves, because the edge is sharp or
    // propagation is off, so their common border changes and the neighbour has to be touched.
    // Across a smooth edge with propagation the neighbour gets its own value below instead.
    if (other && value != 0.0 && (!rep->IsSmooth() || propagate == 0)) {
      KROVertex* ends[2] = {nullptr, nullptr};
      e->GetVertices(&ends[0], &ends[1]);
      bool crowded = false;
      for (KROVertex* v : ends) {
        if (!v) continue;
        std::vector<KROEdge*> atVertex;
        EdgesOfVertex(v, body, atVertex);
        // At a corner of a box three edges meet and only the face across the edge is touched. At
        // the tip of a four-sided pyramid four edges meet, and the code goes to all the faces
        // around the tip.
        if (static_cast<int>(atVertex.size()) < kManyEdges) continue;
        crowded = true;
        std::vector<KROFace*> spread;
        FacesAroundVertex(v, body, spread);
        // The face itself is left out; it already carries the moved-face code.
        for (KROFace* g : spread)
          if (g != face) UpdateTouchFlag(context, g, kNeighbourCode);
      }
      // A crowded vertex has already served this neighbour, as it is one of the faces around that
      // vertex.
      if (!crowded) UpdateTouchFlag(context, other, kNeighbourCode);
    }
    if (rep->IsSmooth() && propagate != 0) {
      // A smooth edge must have two face uses; a free border cannot be smooth.
      if (around.size() < 2) KROhkFail(4814, kUnit);
      // The seam of a face covering its closed surface leads back to the
      // face itself, which has its value.
      if (!other) continue;
      if (trace) out << " SetOffset - arete morte => propagation sur pAdjFac=" << TagOf(other) << "\n";
      // Values go along the outward normal: neighbours held the same way
      // by the body run the edge in opposite senses and keep the value; a
      // neighbour held the other way runs it in the same sense and keeps it
      // too.
      const int16_t r = static_cast<int16_t>(-e->GetMatterSide(face) * e->GetMatterSide(other) *
                                             HeldWay(face, body) * HeldWay(other, body));
      // With matter sides 1 and -1 and both faces held at 1, r is 1 and an offset of 5 stays 5.
      // With sides 1 and 1 and ways 1 and -1, r is 1 again. Sides 1 and 1 with both held at 1 give
      // -1, and the neighbour gets -5.
      SetOffset(context, other, visitKey, r * value, propagate, faces);
    } else if (trace) {
      out << " SetOffset - pas de propagation car arete" << " vive ou bord de skin ou iPropag=0\n";
    }
  }
}

// Gives a free border edge its extrapolation value and follows the border from both ends, or from
// one when called from a neighbouring edge. Where the border goes on tangentially the value is
// passed on; elsewhere the next edge receives a zero. The faces met on the way are touched.
void KROhkUtilAttrib::SetExtrapolationValue(KROhkContext* context, KROEdge* edge, int32_t visitKey, double value,
                                            int16_t propagate, KROVertex* from) {
  if (!edge) KROhkFail(4801, kUnit);
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (trace) {
    out << "\nSetExtrapolationValue : Entree, edge-bord ";
    KROhkTraceAddress(out, edge, "Edge");
    out << " tag=" << TagOf(edge) << " iKey=" << visitKey << " iVal=" << value << " iPropag=" << propagate;
    if (propagate != 0 && from) out << " Extrapolation non demandee pour le vertex " << TagOf(from);
    out << "\n";
  }
  KROBody* body = context->GetInitialBody();
  const int32_t key = context->GetKey(KROhkContext::EdgeExtrapolKey);
  double current = 0.0;
  edge->GetAttribute(key, current);
  // An edge already visited can still be taken if it holds zero and a nonzero value arrives. This
  // lets a real request replace the zero left by a neighbour: 0 then 3 becomes 3, while 3 then 5
  // stays 3.
  const bool open = !edge->HasAttribute(visitKey) ||
                    (std::fabs(current) < KROEpsg && std::fabs(value) > KROEpsg);
  std::vector<KROFace*> faces;
  FacesOfEdge(edge, body, faces);
  // Only an edge with a single face use is a free border. A seam is listed twice for its face and
  // is therefore left out as well.
  if (!open || faces.size() != 1) return;
  if (!edge->IsValid()) KROhkFail(4802, kUnit);
  edge->PutAttribute(key, value);
  if (trace)
    out << "\nSetExtrapolationValue - edge-bord non flagguee " << "=> init de l attribut offset valeur = " << value
        << "\n";
  // Marked before going on along the border, so that a closed contour of tangent edges stops when
  // it comes back to an edge already done.
  edge->PutAttribute(visitKey, static_cast<int32_t>(1));
  if (trace)
    out << "\nSetExtrapolationValue - flaggage de l'edge " << TagOf(edge) << " qui recoit le flag iKey=" << visitKey
        << "\n";
  KROFace* own = faces[0];
  if (!own) KROhkFail(4804, kUnit);
  const bool moved = std::fabs(value) > KROEpsg;
  // The code tells the sign of the value. A value of practically zero would also get 2, but no
  // face is touched in that case.
  const int16_t code = value > 0.0 ? 4 : 2;
  if (moved) UpdateTouchFlag(context, own, code);
  KROVertex* ends[2] = {nullptr, nullptr};
  edge->GetVertices(&ends[0], &ends[1]);
  for (KROVertex* w : ends) {
    // The vertex the call came through is skipped; its other edge has just been handled.
    if (!w || (from && w == from)) continue;
    std::vector<KROEdge*> atVertex;
    EdgesOfVertex(w, body, atVertex);
    KROEdge* next = nullptr;
    for (KROEdge* e : atVertex) {
      if (e == edge) continue;
      std::vector<KROFace*> around;
      FacesOfEdge(e, body, around);
      // Among the other edges at the vertex, those with two or more face uses lie inside and their
      // faces are touched, while the one with a single use is the continuation of the border.
      if (around.size() >= 2) {
        if (moved)
          for (KROFace* g : around)
            if (g != own) UpdateTouchFlag(context, g, code);
      } else if (around.size() == 1) {
        next = e;
      }
    }
    // A free border has to go on at each end, so a vertex without another border edge is refused.
    if (!next) KROhkFail(4805, kUnit);
    // Only the answer 2 lets the value pass to the next edge. Otherwise a moved edge gives its
    // neighbour a zero, unless that one already holds a value. The zero call has propagation off
    // and does not count as moved, so it goes no further than that edge.
    if (propagate != 0 && KROTopTools::CheckTangencyContinuity(edge, next, w) == 2)
      SetExtrapolationValue(context, next, visitKey, value, propagate, w);
    else if (moved && !next->HasAttribute(key))
      SetExtrapolationValue(context, next, visitKey, 0.0, 0, w);
  }
}

// Holds when both surfaces are closed and the edge has p-curves on each, all of them straight
// lines of constant u. The two surfaces may be the same object, as for a face that meets itself.
bool KROhkUtilAttrib::IsSeamEdge(KROEdge* edge, KROSurface* first, KROSurface* second) {
  if (!edge || !first || !second) return false;
  if (KROSurClosure::GetNbClosures(first) == 0 || KROSurClosure::GetNbClosures(second) == 0) return false;
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) return false;
  KROSurface* surfaces[2] = {first, second};
  for (KROSurface* s : surfaces) {
    KROEdgeCurveIterator it(curve);
    it.SetTargetType(KROTypePCurve);
    it.SetRepetitions(0);
    bool found = false;
    while (KROCurve* c = it.Next()) {
      KROPCurve* p = static_cast<KROPCurve*>(c);
      if (p->GetSurface() != s) continue;
      // One p-curve of another shape is enough to refuse the edge.
      if (!IsUIsoPLine(p)) return false;
      found = true;
    }
    // The edge must be laid on each surface; a surface with none of its p-curves proves nothing.
    if (!found) return false;
  }
  return true;
}

// Creates the initial edge rep of each edge of the domain that has none yet, with its sharpness,
// its convexity and the state of its two ends. SetOffset and the border treatment below fail on an
// edge that they look up without finding a rep.
void KROhkUtilAttrib::CreateInitEdgeRepsWithAcuteness(KROhkContext* context, KROBody* body, KRODomain* domain) {
  KROListPtrKROCell edges;
  domain->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    // An edge met earlier, through another domain, keeps the rep it got then.
    if (KROhkInitEdgeRep::Find(context, e)) continue;
    std::vector<KROFace*> faces;
    // Face uses are counted in the whole body, not just in the domain, so an edge where two shells
    // meet may exceed the limit of two below.
    FacesOfEdge(e, body, faces);
    if (Trace() > 1)
      KROPLXOutput::std_out << "KROhkUtilAttrib::CreateInitEdgeReps.. - edge " << TagOf(e) << " a "
                            << static_cast<long>(faces.size()) << " face(s) adjacente(s)\n";
    int16_t sharpness = 0, convexity = 0;
    int16_t ends[2] = {0, 0};
    if (faces.empty()) NonManifold(4820);
    if (faces.size() > 2) NonManifold(4821);
    // A free border has no second face to compare with: its convexity says razor blade, and its
    // sharpness and ends stay 0.
    if (faces.size() == 1) {
      convexity = KROhkInitEdgeRep::RazorBlade;
    } else if (IsSeamEdge(e, faces[0]->GetSurface(), faces[1]->GetSurface())) {
      // A seam is set smooth over its whole length and at both ends without evaluating the faces.
      sharpness = ends[0] = ends[1] = KROhkInitEdgeRep::Smooth;
    } else {
      KROTopSharpness s;
      KROEvalGlobalSharpness(e, faces[0], faces[1], s, nullptr, domain);
      sharpness = s.sharpness;
      convexity = s.convexity;
      // Each end by the faces' normals at its vertex: smooth where they
      // agree (a sharp edge fading out there), unknown when not answered.
      KROCrvParam at[2];
      // If the vertices' parameters are not available, both ends stay at 0, as does an end whose
      // own evaluation fails.
      if (e->GetVerticesParamsOnEdgeCurve(&at[0], &at[1]))
        for (int end = 0; end < 2; ++end) {
          KROTopSharpness local;
          if (KROEvalSharpness(e, faces[0], faces[1], at[end], local, domain)) ends[end] = local.sharpness;
        }
    }
    if (Trace())
      KROPLXOutput::std_out << "KROhkUtilAttrib::CreateInitEdgeRepsWithAcuteness vivic(arete " << TagOf(e)
                            << " ) = continuite:" << sharpness << " convexite: " << convexity << "\n";
    KROhkInitEdgeRep* rep = new KROhkInitEdgeRep(context, e);
    rep->SetSharpness(sharpness);
    rep->SetConvexity(convexity);
    for (int end = 0; end < 2; ++end) rep->SetSmoothEnd(end, ends[end]);
  }
}

// Visits the body's domains down to the shells. It belongs before SetOffset, which needs a rep on
// each edge it meets.
void KROhkUtilAttrib::CreateInitEdgeReps(KROhkContext* context, KROBody* body) {
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    if (!domain) KROhkFail(4817, kUnit);
    // A domain of faces is handled directly and a domain of volumes shell by shell; domains of
    // edges or vertices are not accepted.
    if (domain->GetLowDimension() == 2) {
      CreateInitEdgeRepsWithAcuteness(context, body, domain);
      continue;
    }
    if (domain->GetLowDimension() != 3) KROhkFail(4817, kUnit);
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      KROCell* volume = domain->GetCell(i);
      // Cells of lower dimension held by a volume domain are passed over.
      if (!volume || volume->GetDimension() != 3) continue;
      for (int32_t s = 1; s <= volume->GetNbDomains(); ++s) {
        KRODomain* shell = volume->GetDomain(s);
        if (!shell) KROhkFail(4818, kUnit);
        if (shell->GetLowDimension() != 2) KROhkFail(4819, kUnit);
        CreateInitEdgeRepsWithAcuteness(context, body, shell);
      }
    }
  }
}

// Each edge collects the codes of the touched faces it bounds: between a face with 8 and one with
// 6 it ends with 14. Without a domain the whole body is treated. The faces' codes must be complete
// before this runs, as later ones do not reach the edges.
void KROhkUtilAttrib::PropagateTouchFlagsToEdges(KROhkContext* context, KROBody* body, KRODomain* domain) {
  KROListPtrKROCell faces;
  if (domain)
    domain->GetAllCells(faces, 2);
  else
    body->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    KROFace* f = static_cast<KROFace*>(faces[i]);
    const int16_t code = GetTouchFlag(context, f);
    if (code == 0) continue;
    std::vector<KROEdge*> edges;
    BoundingEdges(f, edges);
    for (KROEdge* e : edges) UpdateTouchFlag(context, e, code);
  }
}

// Puts a zero extrapolation on touched border edges of a skin whose face is offset. In mode 2 each
// such edge qualifies; in mode 1 only those ending at a vertex where an inner edge is sharp or
// separates different offsets. It reads the touch codes of the edges, so
// PropagateTouchFlagsToEdges has to come first.
void KROhkUtilAttrib::PutDirectionalSurfacesOnOffsetBorderEdges(KROhkContext* context, KRODomain* domain) {
  const int16_t mode = context->GetPilot().GetDirSurfOnOffsetBorder();
  if ((mode != 1 && mode != 2) || !domain || domain->GetLowDimension() != 2) return;
  KROBody* body = context->GetInitialBody();
  const int32_t offsetKey = context->GetKey(KROhkContext::FaceOffsetKey);
  const int32_t extrapolKey = context->GetKey(KROhkContext::EdgeExtrapolKey);
  // The faces of the edge that the domain holds, with their orientation
  // there.
  auto facesInDomain = [&](KROEdge* edge, std::vector<std::pair<KROFace*, int16_t>>& out) {
    out.clear();
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    for (int i = 1; i <= faces.Size(); ++i) {
      int16_t o = 0;
      // Faces of the body outside the domain do not count, so an edge can be a border of this
      // domain and still have other faces elsewhere.
      if (!domain->Owns(faces[i], &o)) continue;
      KROFace* f = static_cast<KROFace*>(faces[i]);
      out.emplace_back(f, o);
      // A face on both sides of the edge (a seam) counts twice.
      if (edge->GetMatterSide(f) == 2) out.emplace_back(f, o);
    }
  };
  // The value starts at 0, so a face that received no offset is treated as staying in place.
  auto offsetOf = [&](const KROFace* face) {
    double d = 0.0;
    face->GetAttribute(offsetKey, d);
    return d;
  };
  KROListPtrKROCell vertices, domainEdges;
  domain->GetAllCells(vertices, 0);
  domain->GetAllCells(domainEdges, 1);
  auto inDomain = [&](const KROCell* e) {
    for (int i = 1; i <= domainEdges.Size(); ++i)
      if (domainEdges[i] == e) return true;
    return false;
  };
  std::vector<std::pair<KROFace*, int16_t>> faces;
  for (int v = 1; v <= vertices.Size(); ++v) {
    KROVertex* vertex = static_cast<KROVertex*>(vertices[v]);
    KROListPtrKROCell edges;
    vertex->GetBnddCells(body, edges, 1);
    KROEdge* border[2] = {nullptr, nullptr};
    int nbBorders = 0;
    KROEdge* trigger = nullptr;
    std::vector<KROEdge*> inner;
    // Sorts the domain's edges at the vertex by their face uses: one makes a border edge, any
    // other number an inner one.
    for (int i = 1; i <= edges.Size(); ++i) {
      KROEdge* e = static_cast<KROEdge*>(edges[i]);
      if (!inDomain(e)) continue;
      facesInDomain(e, faces);
      if (faces.size() == 1) {
        // The border passes a vertex exactly once, hence two border edges or none; a third one, or
        // a single one, is reported as non-manifold.
        if (nbBorders == 2) NonManifold(4806);
        border[nbBorders++] = e;
      } else {
        inner.push_back(e);
      }
    }
    if (nbBorders == 0) continue;
    if (nbBorders == 1) NonManifold(4807);
    if (mode == 1)
      for (KROEdge* e : inner) {
        KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(context, e);
        if (!rep) KROhkFail(4808, kUnit);
        // A sharp inner edge triggers at once, whatever the offsets of its faces.
        if (!rep->IsSmooth()) {
          trigger = e;
          break;
        }
        facesInDomain(e, faces);
        if (faces.size() != 2) NonManifold(4807);
        // Offsets are brought to the domain's sense before they are compared. An offset of 2 on a
        // face held at 1 and -2 on a face held at -1 both give 2, which is no trigger; 2 against 0
        // is one.
        const double a = faces[0].second == 1 ? offsetOf(faces[0].first) : -offsetOf(faces[0].first);
        const double b = faces[1].second == 1 ? offsetOf(faces[1].first) : -offsetOf(faces[1].first);
        if (std::fabs(a - b) > KROEpsg) {
          trigger = e;
          break;
        }
      }
    if (mode == 1 && !trigger) continue;
    for (KROEdge* e : border) {
      // A border edge is met again from its other vertex, and the attribute stops the second pass.
      // It also protects a value that SetExtrapolationValue has already put there.
      if (e->HasAttribute(extrapolKey) || GetTouchFlag(context, e) == 0) continue;
      facesInDomain(e, faces);
      if (faces.empty()) KROhkFail(4809, kUnit);
      // The single face of the edge does not move, so its border needs nothing.
      if (std::fabs(offsetOf(faces[0].first)) < KROEpsg) continue;
      // The value is zero, but the attribute is now present, and HasAttribute is what the test
      // above looks at.
      e->PutAttribute(extrapolKey, 0.0);
      if (!e->HasAttribute(extrapolKey)) KROhkFail(4810, kUnit);
      if (KROhkDbgPilot::Get()->GetDbg(kDebugRow)) {
        std::string text = "DirectionalSurface on BorderEdge to be offset (Tag  " + std::to_string(e->GetPersistentTag()) +
                           "  )";
        if (trigger)
          text += "\nbecause of SharpEdgeTrigger (Tag  " + std::to_string(trigger->GetPersistentTag()) + "  )";
        KROPLXOutput::std_out << "KROhkUtilAttrib::PutDirectionalSurfacesOnOffsetBorderEdges - " << text.c_str() << "\n";
        // The pointer leads into the local string, which ends with this block; the text is only
        // good for the duration of the call.
        const char* comment = text.c_str();
        KROhkSpecialCase::SpecialCase0032(context, &comment);
      } else {
        KROhkSpecialCase::SpecialCase0032(context, nullptr);
      }
    }
  }
}

// Touches the edges and faces of the initial body, and the faces' surfaces, with the neighbours'
// code. Vertices and volumes are left out.
void KROhkUtilAttrib::TouchAllInputCells(KROhkContext* context) {
  KROListPtrKROCell cells;
  context->GetInitialBody()->GetAllCells(cells);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    if (c->GetDimension() != 1 && c->GetDimension() != 2) continue;
    UpdateTouchFlag(context, c, kNeighbourCode);
    // Faces may share a surface; adding the same bits again changes nothing.
    if (c->GetDimension() == 2) UpdateTouchFlag(context, static_cast<KROFace*>(c)->GetSurface(), kNeighbourCode);
  }
}

// Removes an attribute key from the body's cells of one dimension. Level 0 strips the cells
// themselves, level 1 their geometry instead, and level 2 also the p-curves of the edges. The
// callback, if given, sees each value before it goes.
void KROhkUtilAttrib::RemoveKeyOnCells(KROBody* body, int level, int32_t key, int16_t dimension, ValueFct callback,
                                       void* data) {
  auto strip = [&](KROGeometry* object) {
    // Geometry shared by several cells is reached more than once. The key is gone after the first
    // time, so the callback does not get the same object's value twice.
    if (!object || !object->HasAttribute(key)) return;
    // The callback comes before the deletion, while the attribute still holds the value it has to
    // release.
    if (callback) callback(object->GetAttribute(key), sizeof(void*), data);
    object->DeleteAttribute(key);
  };
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dimension);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    if (level == 0) {
      strip(c);
      continue;
    }
    strip(c->GetGeometry());
    // Only edges have p-curves to go through, and only from level 2 on.
    if (level < 2 || c->GetDimension() != 1) continue;
    KROEdgeCurve* curve = static_cast<KROEdge*>(c)->GetCurve();
    if (!curve) continue;
    KROEdgeCurveIterator it(curve);
    // The iteration is limited to the p-curves of the edge curve; they lose the attribute and stay
    // in place.
    it.SetTargetType(KROTypePCurve);
    it.SetRepetitions(0);
    while (KROCurve* p = it.Next()) strip(p);
  }
}

// A callback to pass to RemoveKeyOnCells with a key whose values point to KROBorderForPocketOffset
// objects. With another key the cast would be wrong. The size and the user data are not used, and
// a null value is skipped.
void KROhkUtilAttrib::ReleasePocketOffsetBorder(void* value, size_t, void*) {
  if (value) static_cast<KROBorderForPocketOffset*>(value)->Remove();
}
