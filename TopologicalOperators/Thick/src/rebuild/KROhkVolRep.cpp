// Volume reps: their shell reps, and the volumes and lumps of the result.
#include "KROhkVolRep.h"

#include <algorithm>

#include "KROBody.h"
#include "KRODisconnectEngine.h"
#include "KRODomain.h"
#include "KROPLXOutput.h"
#include "KROShell.h"
#include "KROVolume.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkFaceRep.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkShellRep.h"

namespace {
// A volume rep stands for one region of the result and holds its shell reps, the one at index 0
// being the outer shell and the others cavities. SetShellsAndFaces builds them from a disconnect
// engine's skin cells, or SetShells takes ready ones. InstanciateLumps then runs over the
// context's chain, groups the included volume reps by lump number and has InstanciateVolRep create
// their volumes. A shell rep belongs to the volume rep it points back to, and is deleted by
// ClearShells only then.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkVolRep";

int64_t TagOf(const KROGeometry* g) { return g ? static_cast<int64_t>(g->GetPersistentTag()) : 0; }

// The unit's trace level, read once.
int16_t TraceLevel() {
  // The static is initialised on the first call; a later change of the pilot's level is not seen.
  static const int16_t level = KROhkDbgPilot::InitDbg(54);
  return level;
}
}  // namespace

// The context is used at once to find the chain, so it must not be null.
KROhkVolRep::KROhkVolRep(KROhkContext* context, KRODisconnectCell* region)
    : KROhkCellRep(context, context->GetChain(KROhkContext::VolRep)), _region(region) {}

KROhkVolRep::~KROhkVolRep() { Clean(); }

KROhkVolRep* KROhkVolRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkVolRep>(element, KROhkContext::VolRep);
}

// Counts uses, not distinct face reps: one that lies in two of the shells counts twice.
int32_t KROhkVolRep::GetNbBoundingCells() const {
  int32_t n = 0;
  for (const KROhkShellRep* s : _shells)
    if (s) n += s->GetNbFaces();
  return n;
}

KROhkCellRep* KROhkVolRep::NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  // The iterator remembers only a running index, and the shells are counted through again at each
  // call. The shells must therefore not change during a walk, or face reps would be skipped or
  // repeated.
  KROhkCellRepIter* it = BeginWalk(iter, KROhkCellRepIter::Bounding);
  // The running index counts the face reps already given.
  int32_t at = it->GetIndex();
  for (const KROhkShellRep* s : _shells) {
    const int32_t n = s ? s->GetNbFaces() : 0;
    // With shells of 4 and 3 faces, running index 5 is not below 4, becomes 1, and gives the
    // second face of the second shell.
    if (at < n) {
      int16_t side = 0;
      KROhkFaceRep* f = s->GetFaceRep(at, &side);
      Put(orientation, side);
      // The flag is 1 on the first face rep of each shell, which lets the caller see where a new
      // shell begins.
      Put(flag, static_cast<int16_t>(at == 0 ? 1 : 0));
      it->SetIndex(it->GetIndex() + 1);
      return f;
    }
    at -= n;
  }
  Put(orientation, 0);
  Put(flag, 0);
  return EndWalk(iter);
}

// Nothing is bounded by a volume rep, so the walk ends at its first call.
KROhkCellRep* KROhkVolRep::NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(orientation, 0);
  Put(flag, 0);
  return EndWalk(iter);
}

void KROhkVolRep::SetShellsAndFaces(KRODisconnectEngine* engine) {
  // The former shell reps go first, as the slots are refilled from nothing and a region can be
  // read again.
  ClearShells(1);
  const long n = engine->GetNumberOfSkinCells(_region);
  std::vector<long> shellOf(static_cast<size_t>(n));
  std::vector<KROhkFaceRep*> reps;
  std::vector<int16_t> sides;
  long nbShells = 0;
  for (long i = 0; i < n; ++i) {
    long shell = 0, orientation = 0;
    KROSkinCell* skin = engine->GetSkinCell(_region, i, shell, orientation);
    shellOf[static_cast<size_t>(i)] = shell;
    // Shell indexes start at 0, so the highest one plus 1 is the number of slots. Negative indexes
    // do not raise it.
    nbShells = std::max(nbShells, shell + 1);
    auto* faceRep = static_cast<KROhkFaceRep*>(engine->GetSkinCellClientId(skin));
    // Only skins with a shell index enter `reps` and `sides`, so these can be shorter than
    // `shellOf`. The face rep of another skin is deleted here and must not be used afterwards.
    if (shell >= 0) {
      reps.push_back(faceRep);
      sides.push_back(static_cast<int16_t>(orientation ? 1 : -1));
    } else {
      if (TraceLevel() > 0)
        KROPLXOutput::std_out << "KROhkVolRep::SetShellsAndFaces: a skin inside the region, shell index " << shell
                              << "\n";
      delete faceRep;
    }
  }
  _shells.assign(static_cast<size_t>(nbShells), nullptr);
  // The skin cells of one shell come as one run of equal shell indexes.
  size_t from = 0, next = 0;
  // `from` and `next` are positions in `reps`, while i runs over all the skin cells. For the
  // indexes 0, 0, -1, 1 the first shell takes positions 0 to 1, the negative one is passed over,
  // and the second shell takes position 2.
  long current = -1;
  for (long i = 0; i <= n; ++i) {
    // The extra turn at i = n gives an index that no skin has, which closes the last run.
    const long shell = i < n ? shellOf[static_cast<size_t>(i)] : nbShells;
    if (shell < 0) continue;
    if (shell != current) {
      if (current >= 0 && next > from) {
        // A filled slot means that the same shell index came back in a second run, against the
        // order this loop relies on.
        if (_shells[static_cast<size_t>(current)]) KROhkFail(5401, kUnit);
        auto* shellRep = new KROhkShellRep(GetContext());
        shellRep->SetVolRep(this);
        shellRep->SetKind(static_cast<int16_t>(current == 0 ? 1 : -1));
        _shells[static_cast<size_t>(current)] = shellRep;
        shellRep->SetFaces(reps.data() + from, sides.data() + from, static_cast<int32_t>(next - from));
      }
      current = shell;
      from = next;
    }
    if (i < n) ++next;
  }
}

// Fills an empty volume rep only. Null entries are kept, so that the positions stay those of the
// given array; the first position counts as the outer shell when the volume is created.
void KROhkVolRep::SetShells(KROhkShellRep* const* shellReps, int32_t count) {
  if (!_shells.empty()) KROhkFail(5411, kUnit);
  if (count > 0 && !shellReps) KROhkFail(5412, kUnit);
  if (count <= 0) return;
  _shells.assign(shellReps, shellReps + count);
  for (KROhkShellRep* s : _shells)
    if (s) s->SetVolRep(this);
}

// Takes the shell rep out of the list without deleting it or touching its link back; the shells
// after it move down by one index.
void KROhkVolRep::RemoveShellRep(const KROhkShellRep* shellRep) {
  auto at = std::find(_shells.begin(), _shells.end(), shellRep);
  if (at != _shells.end()) _shells.erase(at);
  if (_shells.empty()) std::vector<KROhkShellRep*>().swap(_shells);
}

KROhkShellRep* KROhkVolRep::GetShellRep(int32_t index) const {
  return index >= 0 && index < GetNbShells() ? _shells[static_cast<size_t>(index)] : nullptr;
}

void KROhkVolRep::ClearShells(int16_t remove) {
  std::vector<KROhkShellRep*> shells;
  // The list is emptied before anything is deleted, so a RemoveShellRep called meanwhile finds
  // nothing to erase.
  shells.swap(_shells);
  KROhkContext* context = GetContext();
  // During a bulk delete of the shell rep chain the pointers are dropped unread, as the shell reps
  // may be gone already.
  if (context && !context->GetChain(KROhkContext::ShellRep)->GetBulkDelete()) {
    for (KROhkShellRep* s : shells) {
      // A shell rep that has passed to another volume rep is left alone.
      if (!s || s->GetVolRep() != this) continue;
      s->SetVolRep(nullptr);
      if (remove) delete s;
    }
  }
}

void KROhkVolRep::Clean() {
  ClearShells(1);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<KROhkFaceRep*>().swap(_singleFaces);
  std::vector<KROhkEdgeRep*>().swap(_singleEdges);
  _commonAncestorVRep = nullptr;
  _region = nullptr;
  _volume = nullptr;
}

// Without `allowTwice` a face rep already listed is silently ignored.
void KROhkVolRep::AddSingleImageFRep(KROhkFaceRep* faceRep, int16_t allowTwice) {
  if (!allowTwice && std::find(_singleFaces.begin(), _singleFaces.end(), faceRep) != _singleFaces.end()) return;
  _singleFaces.push_back(faceRep);
}

// Each turn takes the first lump number still waiting and builds that lump whole. Volume reps
// numbered 2, 1, 2 give a lump of two volumes, then a lump of one, and the answer 2. Those not
// included, or with a lump number of 0 or less, are left out.
int32_t KROhkVolRep::InstanciateLumps(KROhkContext* context, KROBody* body) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::VolRep);
  int32_t lumps = 0;
  for (;;) {
    int32_t number = 0;
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e && !number; e = KROhkAlgoElt::Next(chain, e)) {
      const KROhkVolRep* v = Cast(e);
      if (v && v->_includedInResult > 0 && !v->_volume && v->_lumpNumber > 0) number = v->_lumpNumber;
    }
    if (!number) return lumps;
    KRODomain* lump = body->CreateDomain(3, 3, 3);
    body->AddDomain(lump);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
      KROhkVolRep* v = Cast(e);
      if (!v || v->_includedInResult <= 0 || v->_lumpNumber != number) continue;
      // This sets `_volume`, which keeps the volume rep from being picked again and so ends the
      // outer loop.
      lump->AddCell(v->InstanciateVolRep(body, lump), 1);
    }
    ++lumps;
  }
}

KROVolume* KROhkVolRep::InstanciateVolRep(KROBody* body, KRODomain* lump) {
  // A second call gives the same volume and does not create the shells again.
  if (_volume) return _volume;
  KROVolume* volume = body->CreateVolume();
  for (size_t i = 0; i < _shells.size(); ++i) {
    if (!_shells[i]) continue;
    // The sign follows the slot and not the shell rep's kind; a null slot is skipped but still
    // counts as a position.
    KROShell* shell = _shells[i]->Instanciation(body, static_cast<int16_t>(i == 0 ? 1 : -1), volume);
    volume->AddDomain(shell);
    if (TraceLevel() > 0)
      KROPLXOutput::std_out << "KROhkVolRep::InstanciateVolRep body " << TagOf(body) << " lump " << TagOf(lump)
                            << " volume " << TagOf(volume) << " shell " << TagOf(shell) << "\n";
  }
  _volume = volume;
  return _volume;
}

void KROhkVolRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "   _Volume = " << TagOf(_volume) << "   _LumpNumber = " << _lumpNumber
      << "   _NbShells = " << GetNbShells() << "\n";
  for (size_t i = 0; i < _shells.size(); ++i) {
    const KROhkShellRep* s = _shells[i];
    if (!s) continue;
    out << "   _NbFacesPerShell[" << static_cast<int32_t>(i) << "] = " << s->GetNbFaces();
    if (s->GetKind() == 1) out << " (Shell Externe) ";
    if (s->GetKind() == -1) out << " (Cavite) ";
    out << "\n";
    for (int32_t j = 0; j < s->GetNbFaces(); ++j) {
      int16_t side = 0;
      const KROhkFaceRep* f = s->GetFaceRep(j, &side);
      // The neighbour is the volume rep across the face: the shell rep on the opposite side is
      // asked for, and 0 is printed when there is none.
      const KROhkShellRep* other = f && (side == 1 || side == -1) ? f->GetShellRep(-side) : nullptr;
      const KROhkVolRep* neighbour = other ? other->GetVolRep() : nullptr;
      out << "      " << (f ? f->GetNumber() : 0) << " " << KROhkPCurveRep::SideLetter(side)
          << "  NeighborVol = " << (neighbour ? neighbour->GetNumber() : 0) << "\n";
    }
  }
  out << "   _NbSingleFaces = " << GetNbSingleFaces() << " {";
  for (const KROhkFaceRep* f : _singleFaces) out << " " << (f ? f->GetNumber() : 0);
  out << " }\n   _NbSingleEdges = " << static_cast<int32_t>(_singleEdges.size()) << " {";
  for (const KROhkEdgeRep* e : _singleEdges) out << " " << (e ? e->GetNumber() : 0);
  out << " }\n   _CommonAncestorVRep = " << (_commonAncestorVRep ? 1 : 0)
      << "   _IncludedInResult = " << _includedInResult << "\n";
}
