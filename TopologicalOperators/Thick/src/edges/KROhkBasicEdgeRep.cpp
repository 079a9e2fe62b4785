// The base of the edge-like reps of a thickness run: its current edge, its
// end vertex reps and its status, and its walks as a cell of dimension 1.
#include "KROEdge.h"
#include "KROPLXOutput.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkBasicEdgeRep";

const char* StatusWord(int32_t s) {
  switch (s) {
    case KROhkBasicEdgeRep::Final: return "Final";
    case KROhkBasicEdgeRep::Initial: return "Initial";
    case KROhkBasicEdgeRep::Dangling: return "Dangling";
    case KROhkBasicEdgeRep::Dead: return "Dead";
    case KROhkBasicEdgeRep::Unknown: return "Unknown";
    default: return "Unexpected";
  }
}
}  // namespace

// The two ends may be missing, but one vertex rep given for both is refused here. A closed rep
// gets its shared end through SetEndVRep, which makes no such test.
KROhkBasicEdgeRep::KROhkBasicEdgeRep(KROhkContext* context, KROhkChainMaster* chain, KROhkVertexRep* const* endVReps,
                                     KROEdge* edge)
    : KROhkCellRep(context, chain) {
  if (endVReps) {
    if (endVReps[0] && endVReps[0] == endVReps[1]) KROhkFail(12201, kUnit);
    _endVRep[0] = endVReps[0];
    _endVRep[1] = endVReps[1];
  }
  if (edge) SetCurEdge(edge);
}

KROhkBasicEdgeRep::~KROhkBasicEdgeRep() { Clean(); }

// Links rep and edge both ways: _curEdge points to the edge, and the edge carries this rep as an
// attribute under the chain's key. The former link is undone first, so a null edge just leaves the
// rep without one.
void KROhkBasicEdgeRep::SetCurEdge(KROEdge* edge) {
  if (edge == _curEdge) return;
  Clean();
  if (!edge) return;
  const uint32_t key = GetChain()->GetAttributeKey();
  // The attribute is an untyped pointer, so it is stored as a KROhkAlgoElt and compared as one
  // here and in Clean; another base class could give a different address.
  edge->PutAttribute(static_cast<int32_t>(key), static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
  if (edge->GetAttribute(static_cast<int32_t>(key)) != static_cast<KROhkAlgoElt*>(this)) KROhkFail(12202, kUnit);
  _curEdge = edge;
  GetContext()->LockGeometry(edge);
}

// The edge is touched only while the context still holds it valid, and its attribute is deleted
// only if it still names this rep, so a link since taken over by another rep survives.
void KROhkBasicEdgeRep::Clean() {
  const KROhkContext* context = GetContext();
  if (_curEdge && context && context->IsValidObject(_curEdge)) {
    const uint32_t key = GetChain()->GetAttributeKey();
    if (_curEdge->GetAttribute(static_cast<int32_t>(key)) == static_cast<KROhkAlgoElt*>(this)) _curEdge->DeleteAttribute(static_cast<int32_t>(key));
  }
  _curEdge = nullptr;
}

KROhkVertexRep* KROhkBasicEdgeRep::GetEndVRep(int end) const {
  if (end != 0 && end != 1) KROhkFail(12203, kUnit);
  return _endVRep[end];
}

void KROhkBasicEdgeRep::SetEndVRep(int end, KROhkVertexRep* rep) {
  if (end != 0 && end != 1) KROhkFail(12205, kUnit);
  _endVRep[end] = rep;
}

int32_t KROhkBasicEdgeRep::GetNbBoundingCells() const {
  if (!_endVRep[0] || !_endVRep[1]) KROhkFail(12204, kUnit);
  return _endVRep[0] == _endVRep[1] ? 1 : 2;
}

// The iterator keeps the index of the next end to try. With end 0 missing, the first call skips to
// end 1, stores 2 and answers it with orientation -1; the next call finds 2, gives orientation 2
// and ends the walk. A closed rep answers its vertex rep once, with orientation 0.
KROhkCellRep* KROhkBasicEdgeRep::NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(flag, 0);
  const bool closed = _endVRep[0] && _endVRep[0] == _endVRep[1];
  // The index of the next end to answer, skipping missing ends (and the
  // second end of a closed rep).
  int32_t i = iter ? iter->GetIndex() : 0;
  while (i < 2 && (!_endVRep[i] || (closed && i == 1))) ++i;
  if (i >= 2) {
    Put(orientation, 2);
    return EndWalk(iter);
  }
  BeginWalk(iter, KROhkCellRepIter::Bounding)->SetIndex(i + 1);
  Put(orientation, closed ? 0 : i == 0 ? 1 : -1);
  return _endVRep[i];
}

// At this level the walk ends on its first call, with orientation 2 as at the end of the bounding
// walk.
KROhkCellRep* KROhkBasicEdgeRep::NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(orientation, 2);
  Put(flag, 0);
  return EndWalk(iter);
}

void KROhkBasicEdgeRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "          _CurEdge = (tag) " << (_curEdge ? _curEdge->GetPersistentTag() : 0) << "  _Status = "
      << StatusWord(_status) << "\n          _EndVRep = [ ";
  for (int i = 0; i < 2; ++i) {
    if (i) out << " , ";
    if (_endVRep[i])
      out << "<" << _endVRep[i]->GetShortClassName() << "#" << _endVRep[i]->GetNumber() << ">";
    else
      out << "0";
  }
  out << " ]\n";
}
