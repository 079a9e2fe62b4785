// Enumeration of candidate tuples at a nuplet's end. Each set has an index
// (0 the nuplet's own support, 1.. its candidates). The modes run in order,
// each falling through to the next when exhausted:
//   1 the free (not frozen) sets step together;
//   2 the free sets run as an odometer (the last support fastest), keeping
//     combinations where the free sets' indices are not all equal;
//   3 every set steps together;
//   4 every set runs as an odometer, keeping combinations where two
//     consecutive sets differ, one of them is not at its last candidate,
//     and a frozen set (if any) has left the nuplet's support.
// A save point taken before each step lets the caller go back one step.
#include "KROTopRibNupletCand.h"

#include <algorithm>

#include "KRORibErrors.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"

namespace {

constexpr unsigned int kBadTopology = 0x20002;
constexpr int kUnlocked = 4;

}  // namespace

KRO_DEFINE_CLASS_POOL(KROTopRibNupletCand, 50)

KROTopRibNupletCand::KROTopRibNupletCand(int side, KROTopRibNuplet* nuplet)
    : _n(nuplet ? nuplet->GetDimension() : 0), _nuplet(nuplet), _side(side) {
  // The sets are owned here and one exists per support of the nuplet, so every loop up to _n may
  // index _sets, _indices and _savedIndices without a further check. A null nuplet gives _n = 0
  // and no sets.
  for (int j = 0; j < _n; ++j) _sets.push_back(new KROTopRibSupCand);
  _indices.assign(static_cast<size_t>(_n), 1);
  _savedIndices.assign(static_cast<size_t>(_n), 0);
}

KROTopRibNupletCand::~KROTopRibNupletCand() {
  for (KROTopRibSupCand* s : _sets) delete s;
  DeleteCurrent();
  _nuplet = nullptr;
  _savedCurrent = nullptr;
}

// Frees the clones held in the tuple and then the array. Resetting _current to null matters beyond
// the deletion: GetNextCandidate takes null to mean that enumeration has not started.
void KROTopRibNupletCand::DeleteCurrent() {
  if (!_current) return;
  for (int j = 0; j < _n; ++j) delete _current[j];
  delete[] _current;
  _current = nullptr;
}

KROTopRibSupCand* KROTopRibNupletCand::ReadSupCandidate(int position) const {
  return position >= 0 && position < _n ? _sets[static_cast<size_t>(position)] : nullptr;
}

// The index is 1-based here, whereas ReadSupCandidate takes a 0-based position. The tuple's entry
// is deleted along with the set's content, leaving a null slot that GetNextCandidate can fill
// again with a clone.
void KROTopRibNupletCand::ClearSupCand(int index) {
  if (index < 1 || index > _n) return;
  _sets[static_cast<size_t>(index - 1)]->Clear();
  if (_current) {
    delete _current[index - 1];
    _current[index - 1] = nullptr;
  }
  _indices[static_cast<size_t>(index - 1)] = 0;
}

bool KROTopRibNupletCand::IsUpToDate(int mode) const {
  // all_of is true on an empty range, so without this test a nuplet with no supports would count
  // as up to date.
  if (_sets.empty()) return false;
  return std::all_of(_sets.begin(), _sets.end(), [mode](const KROTopRibSupCand* s) { return s->IsUpToDate(mode); });
}

void KROTopRibNupletCand::UnLock() { _lock = kUnlocked; }

int KROTopRibNupletCand::GetNbSupportCandidates(int index) const {
  if (index < 1 || index > _n) KRO_RIB_RAISE(kBadTopology);
  return Count(index - 1);
}

bool KROTopRibNupletCand::GetSupportCandidate(int position, int index, KROTopRibSupport*& support) const {
  if (index < 1 || index > _n || Count(index - 1) < position) return false;
  support = _sets[static_cast<size_t>(index - 1)]->GetSupportCandidateOnly(position, index, _nuplet, _side);
  return true;
}

// Stores a clone, so the caller keeps its own support. An equivalent of a candidate already in the
// set is refused with false, as is an index outside 1.._n.
bool KROTopRibNupletCand::Insert(int index, const KROTopRibSupport& support) {
  if (index < 1 || index > _n) return false;
  KROTopRibSupCand* set = _sets[static_cast<size_t>(index - 1)];
  for (int p = 1; p <= set->GetNbSupportCandidates(); ++p)
    if (set->ReadSupportCandidate(p)->IsEquivalentTo(support)) return false;
  KROTopRibSupport* copy = support.Clone();
  // The copy goes in at the set's current position when that lies in 1..count; otherwise, as with
  // an empty set, it is appended.
  const int at = set->GetCurrentSupportPosition();
  if (at >= 1 && at <= set->GetNbSupportCandidates())
    set->InsertSupportCandidate(at, copy);
  else
    set->GetSupportCandidatesList()->Append(copy);
  return true;
}

bool KROTopRibNupletCand::Frozen(int j) const { return _sets[static_cast<size_t>(j)]->IsFrozen(); }

int KROTopRibNupletCand::Count(int j) const { return _sets[static_cast<size_t>(j)]->GetNbSupportCandidates(); }

bool KROTopRibNupletCand::AnyCandidate() const {
  for (int j = 0; j < _n; ++j)
    if (Count(j) > 0) return true;
  return false;
}

KROTopRibSupport* KROTopRibNupletCand::CandidateOf(int j) const {
  return _sets[static_cast<size_t>(j)]->GetSupportCandidate(_indices[static_cast<size_t>(j)], j + 1, _nuplet, _side);
}

// The tuple handed out is _current itself, which this object owns and frees, so the caller must
// not delete it. An entry is null where CandidateOf finds no support.
bool KROTopRibNupletCand::GetFirstCandidate(KROTopRibSupport**& tuple) {
  if (!AnyCandidate()) return false;
  // Must run before _current is allocated: its save point then records a null tuple, which tells
  // ResetToPrevCandidate to drop the tuple and return to the state before the first candidate.
  FirstIndex();
  _current = new KROTopRibSupport*[static_cast<size_t>(_n)];
  for (int j = 0; j < _n; ++j) {
    KROTopRibSupport* c = CandidateOf(j);
    _current[j] = c ? c->Clone() : nullptr;
  }
  tuple = _current;
  return true;
}

void KROTopRibNupletCand::FirstIndex() {
  SaveIndex();
  int frozen = 0;
  for (int j = 0; j < _n; ++j) {
    if (Frozen(j)) ++frozen;
    _indices[static_cast<size_t>(j)] = Frozen(j) || Count(j) == 0 ? 0 : 1;
  }
  // Mode 1 needs both kinds of set. With three sets, one or two frozen start in mode 1; none or
  // all three frozen start in mode 3.
  _mode = frozen >= 1 && frozen < _n ? 1 : 3;
}

// Reuses the array of the previous tuple, so a caller wanting to keep a combination must copy it
// before the next call. When the modes are exhausted it returns false and leaves the last tuple as
// it was.
bool KROTopRibNupletCand::GetNextCandidate(KROTopRibSupport**& tuple) {
  if (!_current) return GetFirstCandidate(tuple);
  if (!NextIndex()) return false;
  for (int j = 0; j < _n; ++j) {
    KROTopRibSupport* c = CandidateOf(j);
    if (!c) {
      delete _current[j];
      _current[j] = nullptr;
    } else if (_current[j]) {
      *_current[j] = *c;
    } else {
      _current[j] = c->Clone();
    }
  }
  tuple = _current;
  return true;
}

void KROTopRibNupletCand::ZeroIndices() { std::fill(_indices.begin(), _indices.end(), 0); }

// A shorter set waits at its last candidate while longer ones go on. Counts 2 and 3 starting from
// (1,1) give (2,2), then (2,3), then false because nothing moved.
bool KROTopRibNupletCand::ParallelStep(bool all) {
  bool moved = false;
  for (int j = 0; j < _n; ++j) {
    if (!all && Frozen(j)) continue;
    int32_t& i = _indices[static_cast<size_t>(j)];
    if (i < Count(j)) {
      ++i;
      moved = true;
    } else {
      i = Count(j);
    }
  }
  return moved;
}

// Recursion reaches the last support first; a depth moves only once all deeper ones have wrapped
// to 0. With counts 2 and 2, (0,2) is followed by (1,0), and (2,2) wraps to (0,0) and returns
// false.
bool KROTopRibNupletCand::NextCrossingIndex(int depth) {
  if (depth < _n - 1 && NextCrossingIndex(depth + 1)) return true;
  // A frozen set keeps its index in mode 2 and passes the carry on to the support before it.
  if (_mode == 2 && Frozen(depth)) return false;
  int32_t& i = _indices[static_cast<size_t>(depth)];
  const int count = Count(depth);
  if (i < count) {
    ++i;
    return true;
  }
  if (count > 0) i = 0;
  return false;
}

bool KROTopRibNupletCand::NextIndex() {
  // Taken before any mode change, so going back restores the mode along with the indices, even
  // when this step falls through to another mode.
  SaveIndex();
  if (_mode == 1) {
    if (ParallelStep(false)) return true;
    int free = 0;
    for (int j = 0; j < _n; ++j)
      if (!Frozen(j) && Count(j) > 0) ++free;
    // With a single free set no two free indices can differ, so mode 2 would find nothing and is
    // skipped.
    _mode = free <= 1 ? 3 : 2;
    ZeroIndices();
  }
  if (_mode == 2) {
    while (NextCrossingIndex(0)) {
      bool differs = false;
      // Sets without candidates are passed over, so each index is compared with that of the
      // nearest earlier free set that has some. One unequal pair is enough to show the indices are
      // not all equal.
      int previous = -1;
      for (int j = 0; j < _n; ++j) {
        if (Frozen(j) || Count(j) == 0) continue;
        if (previous >= 0 && _indices[static_cast<size_t>(j)] != _indices[static_cast<size_t>(previous)])
          differs = true;
        previous = j;
      }
      if (differs && Count(_n - 1) > 0) return true;
    }
    _mode = 3;
    ZeroIndices();
  }
  if (_mode == 3) {
    if (ParallelStep(true)) return true;
    int with = 0;
    for (int j = 0; j < _n; ++j)
      if (Count(j) > 0) ++with;
    if (with <= 1) return false;
    _mode = 4;
    ZeroIndices();
  }
  // On exhaustion the odometer has wrapped to zeros; putting these indices back keeps a further
  // call from starting the walk over and returning old combinations again.
  const std::vector<int32_t> remembered = _indices;
  bool anyFrozen = false;
  for (int j = 0; j < _n; ++j) anyFrozen = anyFrozen || Frozen(j);
  while (NextCrossingIndex(0)) {
    bool accepted = false;
    int previous = -1;
    for (int j = 0; j < _n && !accepted; ++j) {
      if (Count(j) == 0) continue;
      if (previous >= 0) {
        const int a = _indices[static_cast<size_t>(previous)], b = _indices[static_cast<size_t>(j)];
        // With counts 2 and 3, (1,2) is accepted, (1,1) is refused as equal, and (2,3) is refused
        // because both are at their last candidate, a combination the parallel steps already
        // reached.
        accepted = a != b && (a != Count(previous) || b != Count(j));
      }
      previous = j;
    }
    // While every frozen set stays at 0, only free sets vary, which is the ground modes 1 and 2
    // cover.
    if (accepted && anyFrozen) {
      bool left = false;
      for (int j = 0; j < _n; ++j) left = left || (Frozen(j) && _indices[static_cast<size_t>(j)] != 0);
      accepted = left;
    }
    if (accepted) return true;
  }
  _indices = remembered;
  return false;
}

void KROTopRibNupletCand::SaveIndex() {
  _savedCurrent = _current;
  _savedMode = _mode;
  _savedIndices = _indices;
  _saved = true;
}

// Goes back one step only, since the save point is used up. The indices and mode are restored but
// an existing tuple's supports are not rewritten; the next GetNextCandidate refreshes them.
bool KROTopRibNupletCand::ResetToPrevCandidate() {
  if (!_saved) return false;
  if (!_savedCurrent) DeleteCurrent();
  _indices = _savedIndices;
  _mode = _savedMode;
  _saved = false;
  return true;
}

// Answers whether GetNextCandidate would succeed. Once a tuple exists it performs a real NextIndex
// and then puts back the mode and indices that the trial changed.
bool KROTopRibNupletCand::HasCandidate() {
  if (!_current || _mode == 0) return AnyCandidate();
  const int32_t mode = _mode;
  const std::vector<int32_t> indices = _indices;
  const bool next = NextIndex();
  _mode = mode;
  _indices = indices;
  return next;
}

// ---------------------------------------------------------------- connexion

KROTopRibNupletConnexion::KROTopRibNupletConnexion(int32_t n) : _n(n) {}

KROTopRibNupletConnexion::KROTopRibNupletConnexion(const KROTopRibNupletConnexion* other)
    : _n(other->_n), _tangency(other->_tangency), _completed(other->_completed), _second(other->_second) {
  for (int i = 0; i < 3; ++i) {
    _status[i] = other->_status[i];
    _gaps[i] = other->_gaps[i];
  }
  // Each connexion is duplicated because the destructor deletes them; sharing pointers would free
  // them twice.
  for (KROTopRibSuppConnexion* c : other->_supports) _supports.push_back(c ? new KROTopRibSuppConnexion(*c) : nullptr);
}

KROTopRibNupletConnexion::~KROTopRibNupletConnexion() {
  for (KROTopRibSuppConnexion* c : _supports) delete c;
}

// A zero status is absorbing: 1 then 2 gives 3, but a later 0 makes it 0 for good. Gaps and
// tangency keep the largest value, so merging order does not matter.
void KROTopRibNupletConnexion::Combine(KROTopRibSuppConnexion& c) {
  for (int i = 0; i < 3; ++i) {
    if (_status[i] != 0) _status[i] = c.Status(i + 1) == 0 ? 0 : (_status[i] | c.Status(i + 1));
    _gaps[i] = std::max(_gaps[i], c.Gap(i + 1));
  }
  _tangency = std::max(_tangency, c.Gap(4));
}

// Takes ownership of the connexion and deletes the one it replaces, unless the same pointer is set
// again. The array is created on first use, which is why GetSupp and RemoveSupp test its size and
// not _n.
void KROTopRibNupletConnexion::SetSupp(int position, KROTopRibSuppConnexion* connexion) {
  if (position < 0 || position >= _n) KRO_RIB_RAISE(kBadTopology);
  if (_supports.empty()) _supports.assign(static_cast<size_t>(_n), nullptr);
  KROTopRibSuppConnexion*& slot = _supports[static_cast<size_t>(position)];
  if (slot != connexion) delete slot;
  slot = connexion;
  if (connexion) Combine(*connexion);
}

KROTopRibSuppConnexion* KROTopRibNupletConnexion::GetSupp(int position) const {
  if (position < 0 || position >= static_cast<int>(_supports.size())) return nullptr;
  return _supports[static_cast<size_t>(position)];
}

void KROTopRibNupletConnexion::RemoveSupp(int position) {
  if (position < 0 || position >= static_cast<int>(_supports.size())) return;
  delete _supports[static_cast<size_t>(position)];
  _supports[static_cast<size_t>(position)] = nullptr;
  // A maximum or an OR cannot be undone for one support, so the flag is cleared to make Completed
  // recompute from those that remain.
  _completed = 0;
}

void KROTopRibNupletConnexion::Completed() {
  if (_completed) return;
  for (int i = 0; i < 3; ++i) {
    // Starts from 1 because Combine never leaves 0. Without any connexion the statuses stay 1 and
    // the gaps 0.
    _status[i] = 1;
    _gaps[i] = 0.0;
  }
  _tangency = 0.0;
  for (KROTopRibSuppConnexion* c : _supports)
    if (c) Combine(*c);
  _completed = 1;
}

// Tests bit 2 of the merged statuses: 3 qualifies and 1 does not. A status forced to 0 by one
// support hides the bit set by another.
bool KROTopRibNupletConnexion::HasDefGeo() const {
  for (unsigned int s : _status)
    if (s & 2) return true;
  return false;
}
