// Surface reps: their face reps, the deletion of the reps that are not
// final, the seam queries on the ends of their edge reps, and their dumps.
#include "KROhkSurfRep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkAnomaly.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkUtilDump.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSurfRep";

// The words are padded to ten characters, the length of "Unexpected", to keep the dump in columns.
const char* StatusWord(int s) {
  switch (s) {
    case KROhkSurfRep::Unknown: return "Unknown   ";
    case KROhkSurfRep::Degener: return "Degener   ";
    case KROhkSurfRep::Waiting: return "Waiting   ";
    case KROhkSurfRep::Work: return "Work      ";
    case KROhkSurfRep::Final: return "Final     ";
    default: return "Unexpected";
  }
}

int32_t TagOf(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

void DumpBox(KROPLXOutput& out, const KROSurLimits& l) {
  // An empty box is reported as such, without reading its bounds.
  if (l.IsEmpty()) {
    out << "(vide)";
    return;
  }
  out << "[";
  KROhkUtilDump::DumpDouble(out, l.GetUMin(), 10);
  out << " , ";
  KROhkUtilDump::DumpDouble(out, l.GetUMax(), 10);
  out << "] x [";
  KROhkUtilDump::DumpDouble(out, l.GetVMin(), 10);
  out << " , ";
  KROhkUtilDump::DumpDouble(out, l.GetVMax(), 10);
  out << "]";
}
}  // namespace

// ---------------------------------------------------------------- face reps

void KROhkSurfRep::AddFaceRep(KROhkFaceRep* faceRep) {
  // Null and already listed face reps are ignored. RemoveFaceRep counts on this: it erases a
  // single occurrence.
  if (!faceRep || std::find(_faceReps.begin(), _faceReps.end(), faceRep) != _faceReps.end()) return;
  _faceReps.push_back(faceRep);
}

int KROhkSurfRep::RemoveFaceRep(const KROhkFaceRep* faceRep) {
  auto it = std::find(_faceReps.begin(), _faceReps.end(), faceRep);
  if (it == _faceReps.end()) return 0;
  _faceReps.erase(it);
  // The reset runs only when the last face rep has gone. The result is 1 for a removal and 0 when
  // the face rep was not in the list.
  if (_faceReps.empty()) ResetFaceReps();
  return 1;
}

// ---------------------------------------------------------------- chain

void KROhkSurfRep::DeleteNonFinal(KROhkChainMaster* chain) {
  // Reps that are not final are destroyed; final ones stay in the chain but give up their tables.
  // Pointers to non-final reps are dangling after this call.
  if (!chain) KROhkFail(5220, kUnit);
  // Collected first: a rep that goes takes its accumulation points along,
  // never another rep.
  std::vector<KROhkSurfRep*> reps;
  // Next needs the current element to find the following one, so deleting inside this walk would
  // cut it off.
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkSurfRep* rep = Cast(e);
    // The chain must hold surface reps and nothing else.
    if (!rep) KROhkFail(5220, kUnit);
    reps.push_back(rep);
  }
  for (KROhkSurfRep* rep : reps) {
    if (rep->IsNotFinal())
      delete rep;
    else
      rep->FreeTables();
  }
}

// ---------------------------------------------------------------- seam

int KROhkSurfRep::GetSeamSide(int entry, int end, int pcIndex, int16_t& side) const {
  // Returns the closed direction, 0 for u and 1 for v, or -1 when there is none. The side is a
  // separate answer: 0 on the low border, 1 on the high one, -1 on neither. A returned direction
  // therefore does not mean that the end lies on the seam.
  side = -1;
  if (entry < 0 || entry >= GetNbEReps()) KROhkFail(5221, kUnit);
  const ERepEntry& e = _eReps[static_cast<size_t>(entry)];
  if ((end != 0 && end != 1) || pcIndex < 0 || pcIndex >= e.count || !e.pcReps[pcIndex]) KROhkFail(5222, kUnit);
  const int direction = GetClosedDirection(0);
  if (direction < 0) return -1;
  const KROhkPCurveRep* pc = e.pcReps[pcIndex];
  // The p-curve rep's end at the edge rep's end.
  const int pcEnd = pc->GetOriVsERep() < 0 ? 1 - end : end;
  // What the accumulation point knows comes before measuring. Borders are numbered two per
  // direction: 0 and 1 for u, 2 and 3 for v, low before high.
  if (KROhkAccuPt* point = pc->GetEndAccuPt(pcEnd)) {
    const int16_t low = point->IsOnBorder(2 * direction), high = point->IsOnBorder(2 * direction + 1);
    if (low == 1 || high == 1) {
      side = static_cast<int16_t>(low == 1 ? 0 : 1);
      return direction;
    }
    // Two zeros are a definite "on neither border", so side stays -1. If either answer is
    // something else, the geometry below decides.
    if (low == 0 && high == 0) return direction;
  }
  // The p-curve's point at that end against the borders of the reference
  // limits, measured in 3D along the direction.
  KROPCurve* pcurve = pc->GetPCurve();
  KROSurface* surface = pcurve ? pcurve->GetSurface() : nullptr;
  if (!surface || !_attribute) KROhkFail(5223, kUnit);
  const KROSurParam uv = pcurve->EvalSurParam(pc->GetEndCrvParm(pcEnd));
  KROMathPoint p;
  KROMathVector su, sv;
  surface->Evaluate(uv.GetU(), uv.GetV(), &p, &su, &sv);
  // The derivative's length turns a gap in parameter into a distance in space, to first order. A
  // gap of 0.001 at speed 50 is 0.05 long, and that is what the tolerance is compared with.
  const double speed = (direction == 0 ? su : sv).Norm();
  const double at = direction == 0 ? uv.GetU() : uv.GetV();
  const KROSurLimits& ref = _attribute->GetReferenceLimits();
  const double lowBorder = direction == 0 ? ref.GetUMin() : ref.GetVMin();
  const double highBorder = direction == 0 ? ref.GetUMax() : ref.GetVMax();
  const double r = GetContext()->GetTolerance();
  // The low border is tested first, so an end within tolerance of both is given side 0.
  if (std::fabs(at - lowBorder) * speed <= r)
    side = 0;
  else if (std::fabs(at - highBorder) * speed <= r)
    side = 1;
  return direction;
}

// Sorts the entry's p-curve reps at one end by the border they lie on. The result is the number of
// borders served, from 0 to 2, and a pointer stays null for a border without a p-curve.
int KROhkSurfRep::GetSeamPCurves(int entry, int end, KROhkPCurveRep*& low, KROhkPCurveRep*& high) const {
  low = high = nullptr;
  if (entry < 0 || entry >= GetNbEReps()) KROhkFail(5221, kUnit);
  const ERepEntry& e = _eReps[static_cast<size_t>(entry)];
  int found = 0;
  for (int k = 0; k < e.count; ++k) {
    int16_t side = -1;
    // The returned direction is not needed: on a surface with no closed direction side comes back
    // as -1 and the p-curve is passed over.
    GetSeamSide(entry, end, k, side);
    // The first p-curve found on a border keeps it; a later one on the same border is not counted.
    if (side == 0 && !low) {
      low = e.pcReps[k];
      ++found;
    } else if (side == 1 && !high) {
      high = e.pcReps[k];
      ++found;
    }
  }
  return found;
}

// ---------------------------------------------------------------- dumps

void KROhkSurfRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  const KROSurface* init = _attribute ? _attribute->GetInitSurface() : nullptr;
  out << "    (surface) initSurf   = (tag) " << TagOf(init) << "   ref = (tag) " << TagOf(_uvBox.GetReference())
      << "   _Status = " << StatusWord(_status) << "\n";
  out << "              _Image      = (tag) " << TagOf(_image) << "\n";
  out << "    _NbAccuPt = " << GetNbAccuPts() << "   _NbEReps = " << GetNbEReps() << "\n";
  for (size_t i = 0; i < _accuPts.size(); ++i) {
    const KROhkAccuPt* a = _accuPts[i];
    out << "   accupt #" << static_cast<int>(i) << " : " << a->GetShortClassName() << "#" << a->GetNumber()
        << " (VRep #" << (a->GetVRep() ? a->GetVRep()->GetNumber() : 0) << ") " << a->GetNbThkPoints() << " Tpt";
    // The first thickness point is asked for only when the accumulation point has one, and the
    // index is printed only along with it.
    int32_t index = -1;
    if (const KROhkPoint* t = a->GetNbThkPoints() ? a->GetThkPoint(0, &index) : nullptr)
      out << " Tp#" << t->GetNumber() << "[" << index << "]";
    const KROSurParam p = a->GetSurParam();
    out << " u=";
    KROhkUtilDump::DumpDouble(out, p.GetU(), 10);
    out << ", v=";
    KROhkUtilDump::DumpDouble(out, p.GetV(), 10);
    out << "\n";
  }
  out << "   Liste des EReps poses (indice de Pcurve/surface):";
  for (size_t i = 0; i < _eReps.size(); ++i) {
    // A new line starts before entries 0, 4, 8 and so on.
    if (i % 4 == 0) out << "\n     ";
    out << " ERep#" << (_eReps[i].edgeRep ? _eReps[i].edgeRep->GetNumber() : 0) << "(" << _eReps[i].count << ")";
  }
  out << "\n";
  if (_dgnSurfAnomaly)
    out << "   _DgnSurfAnomaly = " << _dgnSurfAnomaly->GetShortClassName() << "#" << _dgnSurfAnomaly->GetNumber()
        << "\n";
  out << "   boite = ";
  DumpBox(out, _uvBox);
  out << "\n";
}

void KROhkSurfRep::DumpERepsOnSRep(KROPLXOutput& out, int level) const {
  out << "KROhkSurfRep::DumpERepsOnSRep : " << GetShortClassName() << "#" << GetNumber() << " " << GetNbEReps()
      << " ERep(s)\n";
  std::vector<const KROhkEdgeRep*> done;
  for (const ERepEntry& e : _eReps) {
    // An edge rep may fill more than one entry; it is dumped at its first.
    if (!e.edgeRep || std::find(done.begin(), done.end(), e.edgeRep) != done.end()) continue;
    done.push_back(e.edgeRep);
    e.edgeRep->Dump(out, level, 0);
  }
}

void KROhkSurfRep::DumpPCRepsOnSRep(KROPLXOutput& out, int level) const {
  out << "KROhkSurfRep::DumpPCRepsOnSRep : " << GetShortClassName() << "#" << GetNumber() << "\n";
  // At most two p-curve reps are printed per entry, whatever its count, and empty slots are
  // skipped.
  for (const ERepEntry& e : _eReps)
    for (int k = 0; k < e.count && k < 2; ++k)
      if (e.pcReps[k]) e.pcReps[k]->Dump(out, level, 0);
}

void KROhkSurfRep::DumpVRepsOnSRep(KROPLXOutput& out, int level) const {
  KROhkChainMaster* chain = GetContext()->GetChain(KROhkContext::VRep);
  // Several accumulation points may share a vertex rep, so a mark on the vertex reps records which
  // are printed. Slot 0 means that no mark is free, and the dump then gives up with a message.
  const int slot = KROhkAlgoElt::FindFreeMark(chain);
  if (!slot) {
    out << "KROhkSurfRep::DumpVRepsOnSRep impossible: ztrs saturees\n";
    return;
  }
  KROhkAlgoElt::ReserveMark(chain, slot);
  // The marks are cleared on the whole chain first, since one left standing would hide its vertex
  // rep from the dump.
  KROhkAlgoElt::SetMarkOnAll(chain, slot, 0);
  out << "KROhkSurfRep::DumpVRepsOnSRep : " << GetShortClassName() << "#" << GetNumber() << "\n";
  for (const KROhkAccuPt* a : _accuPts) {
    KROhkVertexRep* v = a->GetVRep();
    if (!v || v->GetMark(slot)) continue;
    v->SetMark(slot, 1);
    v->Dump(out, level, 0);
  }
  // Cleared again before the release, so that the slot is handed back with its marks at zero.
  KROhkAlgoElt::SetMarkOnAll(chain, slot, 0);
  KROhkAlgoElt::ReleaseMark(chain, slot, "KROhkSurfRep::DumpVRepsOnSRep");
}
