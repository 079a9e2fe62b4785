// Shell reps: their face reps and sides, merging, orientation propagation
// and instantiation.
#include "KROhkShellRep.h"

#include <unordered_map>
#include <utility>

#include "KROBody.h"
#include "KROFace.h"
#include "KROPLXOutput.h"
#include "KROShell.h"
#include "KROVolume.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkVolRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkShellRep";

int64_t TagOf(const KROGeometry* g) { return g ? static_cast<int64_t>(g->GetPersistentTag()) : 0; }

// A mark slot of a chain, reserved for one walk and released however the
// walk ends.
class MarkSlot {
 public:
  explicit MarkSlot(KROhkChainMaster* chain) : _chain(chain), _slot(KROhkAlgoElt::FindFreeMark(chain)) {
    KROhkAlgoElt::ReserveMark(_chain, _slot);
    // Marks left by an earlier user of the slot would make edges look finished, so the slot is
    // cleared before the walk starts.
    KROhkAlgoElt::SetMarkOnAll(_chain, _slot, 0);
  }
  ~MarkSlot() { KROhkAlgoElt::ReleaseMark(_chain, _slot, "KROhkShellRep::PropagateOrientations"); }
  // A copy would release the same slot a second time.
  MarkSlot(const MarkSlot&) = delete;
  MarkSlot& operator=(const MarkSlot&) = delete;
  int Get() const { return _slot; }

 private:
  KROhkChainMaster* _chain;
  int _slot;
};
}  // namespace

KROhkShellRep::KROhkShellRep(KROhkContext* context)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::ShellRep)) {}

KROhkShellRep::~KROhkShellRep() { Clean(); }

KROhkShellRep* KROhkShellRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkShellRep>(element, KROhkContext::ShellRep);
}

void KROhkShellRep::Clean() {
  KROhkContext* context = GetContext();
  // During a bulk delete of the face reps they may already be gone, so their back links are left
  // untouched. The vol rep is guarded in the same way further down.
  if (context && !context->GetChain(KROhkContext::FRep)->GetBulkDelete()) {
    for (size_t i = 0; i < _faceReps.size(); ++i) {
      // A face rep holds the shell rep only on a decided side: one still
      // undecided is not looked at (it may be gone already).
      KROhkFaceRep* f = _faceReps[i];
      const int16_t side = _volSides[i];
      // The link is cut only if it still names this shell rep; after a merge the face rep may
      // already belong to the merged one.
      if (f && (side == 1 || side == -1) && f->GetShellRep(side) == this) f->SetShellRep(nullptr, side, 0);
    }
  }
  // Swapping with an empty vector also gives the memory back, which clear() need not do.
  std::vector<KROhkFaceRep*>().swap(_faceReps);
  std::vector<int16_t>().swap(_volSides);
  // -1 means not computed yet, and makes HasActiveFaceRep look at the faces again.
  _hasActiveFaceRep = -1;
  if (_volRep && context && !context->GetChain(KROhkContext::VolRep)->GetBulkDelete()) _volRep->RemoveShellRep(this);
  _volRep = nullptr;
  _shell = nullptr;
}

void KROhkShellRep::SetFaces(KROhkFaceRep* const* faceReps, const int16_t* sides, int32_t count) {
  if (count > 0 && (!faceReps || !sides)) KROhkFail(11001, kUnit);
  std::vector<KROhkFaceRep*> reps;
  std::vector<int16_t> volSides;
  // Both lists are copied in full before the swap, so a failed allocation leaves the old ones in
  // place. A count of zero or less empties the shell rep.
  if (count > 0) {
    reps.assign(faceReps, faceReps + count);
    volSides.assign(sides, sides + count);
  }
  _faceReps.swap(reps);
  _volSides.swap(volSides);
  _hasActiveFaceRep = -1;
  for (size_t i = 0; i < _faceReps.size(); ++i)
    if (_faceReps[i]) _faceReps[i]->SetShellRep(this, _volSides[i], 1);
}

// Returns the position counted from 1, so a face rep found at index 2 gives 3 and 0 means not
// found. GetFaceRep, by contrast, counts from 0. The face rep's own link to this shell rep is not
// changed here.
int32_t KROhkShellRep::RemoveFaceRep(const KROhkFaceRep* faceRep) {
  for (size_t i = 0; i < _faceReps.size(); ++i) {
    if (_faceReps[i] != faceRep) continue;
    _faceReps.erase(_faceReps.begin() + static_cast<std::ptrdiff_t>(i));
    _volSides.erase(_volSides.begin() + static_cast<std::ptrdiff_t>(i));
    _hasActiveFaceRep = -1;
    return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

KROhkFaceRep* KROhkShellRep::GetFaceRep(int32_t index, int16_t* side) const {
  if (index < 0 || index >= GetNbFaces()) KROhkFail(11006, kUnit);
  if (side) *side = _volSides[static_cast<size_t>(index)];
  return _faceReps[static_cast<size_t>(index)];
}

// Builds a new shell rep from the faces of both that are not common. Neither a nor b is deleted,
// and their own lists keep their entries, though the kept face reps are now tied to the merged
// shell rep.
KROhkShellRep* KROhkShellRep::MergeShells(KROhkShellRep* a, KROhkShellRep* b, KROhkFaceRep* const* common,
                                          int32_t nbCommon) {
  // An external shell in b takes the main role; otherwise a has it, and must not be a cavity.
  KROhkShellRep* main = b->_kind == 1 ? b : a;
  KROhkShellRep* other = main == b ? a : b;
  if (main->_kind == -1) KROhkFail(11002, kUnit);
  // A common face is counted once in each shell, hence the factor of two: 5 and 4 faces with one
  // in common leave 7. A merge that would leave no face is refused.
  const int32_t expected = a->GetNbFaces() + b->GetNbFaces() - 2 * nbCommon;
  if (expected <= 0) KROhkFail(11003, kUnit);
  auto isCommon = [common, nbCommon](const KROhkFaceRep* f) {
    for (int32_t i = 0; i < nbCommon; ++i)
      if (common[i] == f) return true;
    return false;
  };
  std::vector<KROhkFaceRep*> reps;
  std::vector<int16_t> sides;
  reps.reserve(static_cast<size_t>(expected));
  sides.reserve(static_cast<size_t>(expected));
  for (KROhkShellRep* s : {other, main}) {
    for (size_t i = 0; i < s->_faceReps.size(); ++i) {
      KROhkFaceRep* f = s->_faceReps[i];
      const int16_t side = s->_volSides[i];
      if (isCommon(f)) {
        if (f && f->GetShellRep(side) == s) f->SetShellRep(nullptr, side, 0);
        continue;
      }
      // More faces than expected means that a face given as common was not found in both shells;
      // fewer, checked after the loop, means that one was skipped more often than counted.
      if (static_cast<int32_t>(reps.size()) >= expected) KROhkFail(11004, kUnit);
      reps.push_back(f);
      sides.push_back(side);
    }
  }
  if (static_cast<int32_t>(reps.size()) != expected) KROhkFail(11005, kUnit);
  auto* merged = new KROhkShellRep(main->GetContext());
  // The kind comes from the shell that is not the main one: an external shell merged with a cavity
  // gives a cavity.
  merged->_kind = other->_kind;
  merged->SetFaces(reps.data(), sides.data(), expected);
  return merged;
}

int16_t KROhkShellRep::HasActiveFaceRep() {
  // Computed on the first call and then kept. SetFaces, RemoveFaceRep and Clean reset it; a later
  // change of a face rep's trust level does not.
  if (_hasActiveFaceRep < 0) {
    _hasActiveFaceRep = 0;
    for (const KROhkFaceRep* f : _faceReps)
      if (f && f->GetTrustLevel() == 2) _hasActiveFaceRep = 1;
  }
  return _hasActiveFaceRep;
}

// Spreads the known sides over the edges shared by two faces of the shell, pass after pass, until
// no such edge has both sides undecided. A side of 2 means undecided, and at least one decided
// face is needed to start from.
void KROhkShellRep::PropagateOrientations() {
  std::unordered_map<const KROhkFaceRep*, size_t> position;
  bool undecided = false;
  for (size_t i = 0; i < _faceReps.size(); ++i) {
    position.emplace(_faceReps[i], i);
    undecided = undecided || _volSides[i] == 2;
  }
  if (!undecided) return;
  KROhkChainMaster* chain = GetContext()->GetChain(KROhkContext::ERep);
  const MarkSlot mark(chain);
  for (;;) {
    int32_t pending = 0, progress = 0;
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
      if (e->GetMark(mark.Get())) continue;
      KROhkEdgeRep* edgeRep = KROhkEdgeRep::Cast(e);
      size_t at[2] = {0, 0};
      int16_t ori[2] = {0, 0};
      int n = 0;
      for (KROhkPCurveRep* p = edgeRep ? edgeRep->GetFirstPCRep() : nullptr; p; p = p->GetNextInERep()) {
        for (int side : {1, -1}) {
          auto found = position.find(p->GetFRepOnSurf(side));
          // The list may hold null face reps, and a pcurve may have no face on one side; without
          // the second test the two would match each other.
          if (found == position.end() || !found->first) continue;
          // The rule for passing a side on works between two faces only, so a third use of the
          // edge by this shell is a failure.
          if (n == 2) KROhkFail(11007, kUnit);
          at[n] = found->second;
          ori[n] = p->GetOriVsERep() * side == 1 ? 1 : -1;
          ++n;
        }
      }
      // An edge with fewer than two uses in this shell can pass nothing on, and is marked so that
      // later passes skip it.
      if (n < 2) {
        e->SetMark(mark.Get(), 1);
        continue;
      }
      const int16_t s0 = _volSides[at[0]], s1 = _volSides[at[1]];
      // Left unmarked, so that the next pass tries it again once a neighbour has been decided.
      if (s0 == 2 && s1 == 2) {
        ++pending;
        continue;
      }
      if (s0 != 2 && s1 != 2) {
        // Two faces that use the edge in the same direction need opposite sides, and in opposite
        // directions equal sides. Directions 1 and 1 with sides 1 and 1 therefore fail, while
        // directions 1 and -1 with the same sides pass.
        if ((ori[0] == ori[1]) == (s0 == s1)) KROhkFail(11008, kUnit);
        e->SetMark(mark.Get(), 1);
        continue;
      }
      const size_t unknown = s0 == 2 ? at[0] : at[1];
      const int16_t known = s0 == 2 ? s1 : s0;
      // The same rule solved for the missing side: directions 1 and 1 with a known side of 1 give
      // -1.
      const int16_t side = static_cast<int16_t>(ori[0] == ori[1] ? -known : known);
      _volSides[unknown] = side;
      _faceReps[unknown]->SetShellRep(this, side, 1);
      ++progress;
      e->SetMark(mark.Get(), 1);
    }
    if (pending == 0) return;
    // Every further pass must decide at least one side, which makes the loop end. Edges still
    // waiting without progress belong to faces that no decided face reaches.
    if (progress == 0) KROhkFail(11009, kUnit);
  }
}

KROShell* KROhkShellRep::Instanciation(KROBody* body, int16_t location, KROVolume* volume) {
  // A second call returns the shell already built and ignores its arguments, so the faces are not
  // added twice.
  if (_shell) return _shell;
  KROShell* shell = body->CreateShell(location);
  for (size_t i = 0; i < _faceReps.size(); ++i) {
    KROFace* face = _faceReps[i]->Instanciation(body);
    const int16_t side = _volSides[i];
    if (volume) {
      volume->AddBoundingCell(face, side, shell, nullptr);
    } else {
      // Without a volume the side goes straight to the shell, so it must be decided by now;
      // PropagateOrientations has to come first if any side is still 2.
      if (side != 1 && side != -1) KROhkFail(11010, kUnit);
      shell->AddCell(face, side);
    }
  }
  _shell = shell;
  return _shell;
}

int16_t KROhkShellRep::IsInResult() const {
  if (_shell) return 1;
  const int16_t dimension = GetContext()->GetBodyDimension();
  // In a solid body the shell follows its vol rep and is out when it has none; in a surface body
  // it is always in. A shell already built counts as in, whatever the dimension.
  if (dimension == 3) return _volRep && _volRep->GetIncludedInResult() != 0 ? 1 : 0;
  return dimension == 2 ? 1 : 0;
}

void KROhkShellRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "   _Shell = " << TagOf(_shell) << "   _NbFaces = " << GetNbFaces();
  if (_kind == 1) out << " (Shell Externe) ";
  if (_kind == -1) out << " (Cavite) ";
  out << "\n";
  for (size_t i = 0; i < _faceReps.size(); ++i)
    out << "      " << (_faceReps[i] ? _faceReps[i]->GetNumber() : 0) << " "
        << KROhkPCurveRep::SideLetter(_volSides[i]) << "\n";
}
