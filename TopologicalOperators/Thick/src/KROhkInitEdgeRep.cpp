// Initial edge reps of a thickness run.
#include "KROhkInitEdgeRep.h"

#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkInitEdgeRep";

int32_t KeyOf(const KROhkContext* context) { return context->GetKey(KROhkContext::InitERepKey); }
}  // namespace

// An edge carries at most one rep per context: a null edge, or one for which Find already returns
// a rep, fails before the attribute is written.
KROhkInitEdgeRep::KROhkInitEdgeRep(KROhkContext* context, KROEdge* edge)
    : KROhkCellRep(context, context->GetChain(KROhkContext::IERep)), _edge(edge) {
  if (!edge || Find(context, edge)) KROhkFail(11601, kUnit);
  // The pointer is cast to KROhkAlgoElt before it becomes void*, because a void* has to be read
  // back as the very type it was stored from.
  edge->PutAttribute(KeyOf(context), static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
}

KROhkInitEdgeRep::~KROhkInitEdgeRep() {
  const KROhkContext* context = GetContext();
  // IsValidObject comes first so that an edge the context no longer knows is not dereferenced. The
  // attribute is deleted only while it still points to this rep.
  if (context && context->IsValidObject(_edge) && _edge->GetAttribute(KeyOf(context)) == static_cast<KROhkAlgoElt*>(this))
    _edge->DeleteAttribute(KeyOf(context));
}

KROhkInitEdgeRep* KROhkInitEdgeRep::Find(const KROhkContext* context, const KROEdge* edge) {
  if (!context || !edge) return nullptr;
  return Cast(const_cast<KROhkContext*>(context)->GetChain(KROhkContext::IERep)->GetElementOfObject(edge));
}

KROhkInitEdgeRep* KROhkInitEdgeRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkInitEdgeRep>(element, KROhkContext::IERep);
}

// The untyped context must be a KROhkContext. An edge without a rep is a failure here, not an
// answer of 0.
int16_t KROhkInitEdgeRep::IsSmoothEdge(KROEdge* edge, void* context) {
  KROhkInitEdgeRep* rep = Find(static_cast<KROhkContext*>(context), edge);
  if (!rep) KROhkFail(11602, kUnit);
  return rep->IsSmooth() ? 1 : 0;
}

int16_t KROhkInitEdgeRep::GetSmoothEnd(int end) const {
  if (end != 0 && end != 1) KROhkFail(11603, kUnit);
  return _smoothEnd[end];
}

void KROhkInitEdgeRep::SetSmoothEnd(int end, int16_t value) {
  if (end != 0 && end != 1) KROhkFail(11604, kUnit);
  _smoothEnd[end] = value;
}

int32_t KROhkInitEdgeRep::GetNbBoundingCells() const { KROhkFail(11605, kUnit); }

// The walk is empty: both outputs are still written, then EndWalk closes the iterator.
// NextIncidentCell does the same but reports orientation 2.
KROhkCellRep* KROhkInitEdgeRep::NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(orientation, 0);
  Put(flag, 0);
  return EndWalk(iter);
}

KROhkCellRep* KROhkInitEdgeRep::NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(orientation, 2);
  Put(flag, 0);
  return EndWalk(iter);
}

namespace {
// Words are padded to seven characters so the dump columns line up; values other than 1 and 2
// print as UNKNOWN.
const char* SharpnessWord(int16_t s) { return s == 1 ? "SHARP  " : s == 2 ? "SMOOTH " : "UNKNOWN"; }
const char* ConvexityWord(int16_t c) {
  return c == 1 ? "CONVEX " : c == -1 ? "CONCAVE " : c == 2 ? "RAZOR-BL" : "UNKNOWN";
}
}  // namespace

void KROhkInitEdgeRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _CurEdge = (tag) " << (_edge ? _edge->GetPersistentTag() : 0) << "\n";
  out << "             _Sharpness . _GeoContinuity = " << SharpnessWord(_sharpness)
      << "     . _Convexity = " << ConvexityWord(_convexity) << "\n";
  out << "             _SmoothEnd = [ " << _smoothEnd[0] << " , " << _smoothEnd[1] << " ] \n";
}
