// Initial edge reps of a thickness run.
#include "KROhkInitEdgeRep.h"

#include "KROBody.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkInitEdgeRep";

// The edge, refused when null or already holding a rep of the context.
KROEdge* Checked(KROhkContext* context, KROEdge* edge) {
  // Find serves as the duplicate test, so an edge gets at most one initial rep per context. The
  // constructor calls this while building the base's arguments, so the check comes before the base
  // receives the edge.
  if (!edge || KROhkInitEdgeRep::Find(context, edge)) KROhkFail(11601, kUnit);
  return edge;
}
}  // namespace

KROhkInitEdgeRep::KROhkInitEdgeRep(KROhkContext* context, KROEdge* edge)
    : KROhkBasicEdgeRep(context, context->GetChain(KROhkContext::IERep), nullptr, Checked(context, edge)) {
  SetStatus(Initial);
}

KROhkInitEdgeRep* KROhkInitEdgeRep::Find(const KROhkContext* context, const KROEdge* edge) {
  // A null context or edge counts as having no rep, not as an error; ForgetVRep can therefore pass
  // list entries straight in and skip whatever yields null.
  if (!context || !edge) return nullptr;
  return Cast(const_cast<KROhkContext*>(context)->GetChain(KROhkContext::IERep)->GetElementOfObject(edge));
}

KROhkInitEdgeRep* KROhkInitEdgeRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkInitEdgeRep>(element, KROhkContext::IERep);
}

// The context comes as a void pointer and is cast unchecked, so callers must pass a KROhkContext.
// An edge without a rep is a failure (11602) and is not reported as 0, which means a rep that is
// not smooth.
int16_t KROhkInitEdgeRep::IsSmoothEdge(KROEdge* edge, void* context) {
  KROhkInitEdgeRep* rep = Find(static_cast<KROhkContext*>(context), edge);
  if (!rep) KROhkFail(11602, kUnit);
  return rep->IsSmooth() ? 1 : 0;
}

int16_t KROhkInitEdgeRep::GetSmoothEnd(int end) const {
  // The end indexes a two-element array directly, so anything but 0 or 1 is refused first.
  if (end != 0 && end != 1) KROhkFail(11603, kUnit);
  return _smoothEnd[end];
}

void KROhkInitEdgeRep::SetSmoothEnd(int end, int16_t value) {
  if (end != 0 && end != 1) KROhkFail(11604, kUnit);
  _smoothEnd[end] = value;
}

// Clears references to a vertex rep from the initial edge reps around its vertex, so that none
// keeps pointing at it. Missing arguments, an invalid vertex or no initial body make it a silent
// no-op.
void KROhkInitEdgeRep::ForgetVRep(const KROhkContext* context, const KROhkVertexRep* vertexRep, KROVertex* vertex) {
  if (!context || !vertexRep || !vertex || !context->IsValidObject(vertex) || !context->GetInitialBody()) return;
  KROListPtrKROCell edges;
  // Dimension 1 asks for edges only, which the static_cast to KROEdge below relies on.
  vertex->GetBnddCells(context->GetInitialBody(), edges, 1);
  // The list counts from 1. Both ends are tested without stopping at the first match, because a
  // closed edge can hold the same vertex rep twice.
  for (int i = 1; i <= edges.Size(); ++i)
    if (KROhkInitEdgeRep* rep = Find(context, static_cast<KROEdge*>(edges[i])))
      for (int end = 0; end < 2; ++end)
        if (rep->GetEndVRep(end) == vertexRep) rep->SetEndVRepField(end, nullptr);
}

namespace {
const char* SharpnessWord(int16_t s) { return s == 1 ? "SHARP  " : s == 2 ? "SMOOTH " : "UNKNOWN"; }
const char* ConvexityWord(int16_t c) {
  return c == 1 ? "CONVEX " : c == -1 ? "CONCAVE " : c == 2 ? "RAZOR-BL" : "UNKNOWN";
}
}  // namespace

void KROhkInitEdgeRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _CurEdge = (tag) " << (GetCurEdge() ? GetCurEdge()->GetPersistentTag() : 0) << "  _EndVRep = [ ";
  for (int end = 0; end < 2; ++end) {
    const KROhkVertexRep* v = GetEndVRep(end);
    if (end) out << " , ";
    if (v)
      out << "VRep#" << v->GetNumber();
    else
      out << "NULL";
  }
  out << " ]\n";
  out << "             _Sharpness . _GeoContinuity = " << SharpnessWord(_sharpness)
      << "     . _Convexity = " << ConvexityWord(_convexity) << "\n";
  out << "             _SmoothEnd = [ " << _smoothEnd[0] << " , " << _smoothEnd[1] << " ] \n";
}
