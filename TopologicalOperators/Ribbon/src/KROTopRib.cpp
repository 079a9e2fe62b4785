// The ribbon's chain of nuplets: live range, insertion and removal at the
// ends, confused runs, exported part and the alternative solutions of the
// last step.
#include "KROTopRib.h"

#include <algorithm>
#include <cstdlib>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPLXDebug.h"
#include "KRORibErrors.h"
#include "KRORibVisualDebug.h"
#include "KRORlmClasses.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"

KROTopRib::~KROTopRib() {
  try {
    RemoveLastSolNuplet();
    RemoveAllNuplets();
    CleanDebug();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

void KROTopRib::Check() {
  // Positions count from 1 and an empty live range has _start at 0, so the loop then ends at once.
  for (int32_t i = _start; i >= 1 && i <= _end && i <= _nuplets.Size(); ++i)
    if (KROTopRibNuplet* n = _nuplets[i]) n->Check();
}

KROBody* KROTopRib::GetCreationBody() const {
  // Raises rather than returning null, so GetFactory and the other callers can use the body
  // without a test.
  if (!_macroTool) KRO_RIB_RAISE_INTERNAL();
  return _macroTool->GetCreationBody();
}

KROGeoFactory* KROTopRib::GetFactory() const {
  KROGeoFactory* f = GetCreationBody()->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  return f;
}

// ------------------------------------------------------------ indices

void KROTopRib::SetStartOfRib(int32_t index) {
  if (index == _start) return;
  _start = index;
  // The cached type depends on where the live range starts and ends, so moving either bound
  // discards it.
  _type = TypeUnknown;
}

// Any direction other than 1 moves the start and answers 0; the new end index is answered for
// direction 1 alone.
int32_t KROTopRib::SetEndOfRib(int32_t index, int direction) {
  if (direction != 1) {
    SetStartOfRib(index);
    return 0;
  }
  if (index != _end) {
    _end = index;
    _type = TypeUnknown;
  }
  return _end;
}

KROTopRibNuplet* KROTopRib::GetEndNuplet(int direction, int32_t* index) const {
  const int32_t i = GetEndNupletIndex(direction);
  // The index is handed back even when it is out of range and the nuplet returned is null.
  if (index) *index = i;
  return i >= 1 && i <= _nuplets.Size() ? _nuplets[i] : nullptr;
}

KROTopRibNuplet* KROTopRib::GetLastNupletInList(int direction, int32_t* index) const {
  return GetEndNuplet(direction, index);
}

// Steps to the neighbour within the live range and wraps around when the ribbon is closed. With a
// live range 2 to 5, going back from 2 gives 5 on a closed ribbon and 0 on an open one.
int32_t KROTopRib::GetAdjacentNupletIndex(int direction, int32_t index) const {
  if (direction != 1 && index - 1 >= _start && index - 1 >= 1) return index - 1;
  if (direction == 1 && index + 1 <= _end) return index + 1;
  if (_type == TypeClosed) return direction == 1 ? _start : _end;
  return 0;
}

KROTopRibNuplet* KROTopRib::GetNuplet(int32_t index) const {
  if (index < 1 || index > _nuplets.Size()) KRO_RIB_RAISE(KRORibBadNuplet);
  return _nuplets[index];
}

// Slot k holds the joint between nuplets k - 1 and k, so slot 1 has no joint to describe. A null
// answer means an index out of range or a joint without stored data.
KROTopRibNupletConnexion* KROTopRib::GetConnexion(int32_t index) const {
  if (index < 1 || index > _connexions.Size()) return nullptr;
  return static_cast<KROTopRibNupletConnexion*>(_connexions[index]);
}

void KROTopRib::FreeConnexion(int32_t slot) {
  if (slot < 1 || slot > _connexions.Size()) return;
  // The collection does not store the connexion's type, so the cast is needed for the right
  // destructor to run.
  delete static_cast<KROTopRibNupletConnexion*>(_connexions[slot]);
  _connexions[slot] = nullptr;
}

KROTopRibNuplet* KROTopRib::Take(KROListPtrKROTopRibNuplet& list, int32_t position) {
  KROTopRibNuplet* n = list[position];
  // A foreign list gives up its nuplet here, as the chain deletes what it holds. When the run
  // comes from the chain itself, the entry is left in place.
  if (&list != &_nuplets) list[position] = nullptr;
  return n;
}

// ------------------------------------------------------------ filling

void KROTopRib::SetList(KROListPtrKROTopRibNuplet& list, int32_t start, int32_t end, int direction) {
  // Fills an empty ribbon only, in the list's order or reversed. The list keeps its size but its
  // entries become null, since the nuplets now belong to the ribbon.
  if (_nuplets.Size() > 0 || (direction != 1 && direction != -1)) KRO_RIB_RAISE(KRORibBadSize);
  const int32_t count = list.Size();
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t from = direction == 1 ? k : count - k + 1;
    _nuplets.Append(list[from]);
    list[from] = nullptr;
    // Both collections must keep the same length, one slot for each nuplet, because they are
    // indexed together.
    _connexions.Append(nullptr);
  }
  if (direction == 1) {
    SetStartOfRib(start);
    SetEndOfRib(end, 1);
  } else {
    // Reversal mirrors the bounds as well: in a list of 5, the range 1 to 3 becomes 3 to 5.
    SetStartOfRib(count - end + 1);
    SetEndOfRib(count - start + 1, 1);
  }
  if (KROPLXActivateDebug* dbg = GetTopRibDebug(KROTRibTracks)) {
    ShowTrack(GetFactory(), nullptr);
    dbg->CheckPoint("SetList Tracks");
  }
}

void KROTopRib::TransferComplementData(int, KROTopRibNuplet*, KROTopRibNuplet*) {}

// Inserts the run first..last of the list: direction 1 puts it after index, -1 before it, and 2
// between index and its successor. At an end, the nuplets beyond index are first taken off and
// kept as its extra nuplets. The answer is the position of the run's first nuplet, and both
// connexions pass to the ribbon, which stores or deletes them.
int32_t KROTopRib::InsertAt(int32_t index, int direction, KROTopRibNupletConnexion* connexion,
                            KROListPtrKROTopRibNuplet& list, int32_t first, int32_t last,
                            KROTopRibNupletConnexion* farConnexion) {
  if (first < 1 || last < 1 || first > list.Size() || last > list.Size()) KRO_RIB_RAISE(KRORibBadNuplet);
  if (direction != 1 && direction != -1 && direction != 2) KRO_RIB_RAISE(KRORibBadNuplet);
  KROTopRibNuplet* at = index >= 1 && index <= _nuplets.Size() ? _nuplets[index] : nullptr;
  TransferComplementData(direction, at, list[first]);
  const int32_t count = std::abs(last - first) + 1;
  // The run may be read backwards: first 4 and last 2 give a count of 3 and a step of -1, taking
  // 4, 3, 2.
  const int32_t step = last >= first ? 1 : -1;
  // Pointers are kept because RemoveFrom may shift positions when the run lies in the chain
  // itself.
  KROTopRibNuplet* runFirst = list[first];
  KROTopRibNuplet* runLast = list[last];
  if ((direction == 1 || direction == -1) && at) {
    RemoveFrom(index, direction, true);
    if (&list == &_nuplets) {
      first = _nuplets.Locate(runFirst);
      last = _nuplets.Locate(runLast);
      if (first == 0 || last == 0) KRO_RIB_RAISE(KRORibBadNuplet);
    }
    // Removing what precedes the nuplet moves it to position 1, so its old index no longer holds.
    index = _nuplets.Locate(at);
  }
  const int type = runFirst ? runFirst->GetSolType() : 0;
  // True when exactly one of the inside and outside bits is set; a solution with both or neither
  // does not move the live range.
  const bool extends = ((type & KRORibSolInside) != 0) != ((type & KRORibSolOutside) != 0);
  int32_t answer = 0;
  if (direction == -1) {
    for (int32_t k = 0; k < count; ++k) {
      KROTopRibNuplet* n = Take(list, first + k * step);
      _nuplets.InsertAt(1, n);
      _connexions.InsertAt(1, nullptr);
      // Each insertion at the front pushes the live range up by one, while 0 still means no range
      // and must stay 0.
      if (_end != 0) ++_end;
      if (_start != 0) ++_start;
    }
    // The run's first nuplet lies next to the old first one.
    answer = count;
    if (extends) {
      // The range grows by the run's first nuplet, not by the whole run. With a range 1 to 3 and a
      // run of two, the shift gives 3 to 5 and the start then becomes 2.
      _start = answer;
      if (_end == 0) _end = answer;
    }
    _type = TypeUnknown;
  } else {
    const int32_t after = direction == 2 ? index : (at ? index : _nuplets.Size());
    // The old joint between the two neighbours is replaced by a near and a far one. A caller that
    // wants to keep it must empty the slot beforehand, as Split does.
    if (direction == 2) FreeConnexion(after + 1);
    for (int32_t k = 0; k < count; ++k) {
      KROTopRibNuplet* n = Take(list, first + k * step);
      _nuplets.InsertAt(after + k + 1, n);
      _connexions.InsertAt(after + k + 1, nullptr);
    }
    answer = after + 1;
    if (direction == 2) {
      // Bounds behind the insertion point move with their nuplets: inserting one nuplet after 2
      // turns a range 1 to 4 into 1 to 5.
      if (_start > after) _start += count;
      if (_end > after) _end += count;
    } else if (extends) {
      _end = answer;
      if (_start == 0) _start = answer;
    }
    _type = TypeUnknown;
  }
  if (count > 0) {
    // Done once the run is in place, because it reads the neighbours to settle solutions still
    // marked unknown.
    UpdateLocation(direction == -1 ? -1 : 1, answer);
    // At an end, the tracks of the new nuplet and of the one it joins are
    // cut where they meet.
    if (direction == 1 || direction == -1) {
      // The neighbour is at answer - 1 when appending and at answer + 1 when prepending, hence the
      // subtraction.
      const int32_t joined = answer - direction;
      SplitTrackOnNuplet(-direction, answer, false);
      if (joined >= 1 && joined <= _nuplets.Size()) SplitTrackOnNuplet(direction, joined, false);
    }
    // The joint with the nuplet attached to, and the far joint of an
    // inside insertion.
    const int32_t slot = direction == -1 ? answer + 1 : answer;
    if (slot >= 1 && slot <= _connexions.Size())
      _connexions[slot] = connexion;
    else
      delete connexion;
    if (direction == 2) {
      // The far joint belongs to the nuplet following the run: three nuplets inserted after 2
      // occupy 3 to 5, and the slot is 6. If nothing follows, the connexion is deleted.
      const int32_t far = answer + count;
      if (far <= _connexions.Size())
        _connexions[far] = farConnexion;
      else
        delete farConnexion;
    }
  }
  if (KROPLXActivateDebug* dbg = GetTopRibDebug(KROTRibTracks)) {
    ShowTrack(GetFactory(), nullptr);
    dbg->CheckPoint("Inserted Tracks");
  }
  return answer;
}

// Takes off everything beyond index in the given direction, leaving that nuplet as the end of the
// chain. With retain, the removed nuplets pass to it as extra nuplets; without, they are deleted.
void KROTopRib::RemoveFrom(int32_t index, int direction, bool retain) {
  if (index < 1 || index > _nuplets.Size()) KRO_RIB_RAISE(KRORibBadNuplet);
  KROTopRibNuplet* at = _nuplets[index];
  const int32_t count = _nuplets.Size();
  // Looked up before the loop sets entries to null, after which a removed nuplet could not be
  // located.
  const int32_t firstExported = _firstExported ? _nuplets.Locate(_firstExported) : 0;
  const int32_t lastExported = _lastExported ? _nuplets.Locate(_lastExported) : 0;
  // Taken out nearest first, so that the extra chain keeps their order.
  for (int32_t step = 1;; ++step) {
    const int32_t k = index + direction * step;
    if (k < 1 || k > count) break;
    KROTopRibNuplet* n = _nuplets[k];
    _nuplets[k] = nullptr;
    // Frees the joint on the side of the kept nuplet, which is slot k going forward and k + 1
    // going backward.
    FreeConnexion(direction == 1 ? k : k + 1);
    if (!n) continue;
    if (firstExported && lastExported && k >= firstExported && k <= lastExported) n->ClearOutputs();
    if (retain)
      at->SetExtraNuplet(direction, n);
    else
      delete n;
  }
  if (direction == 1) {
    FreeConnexion(index + 1);
    while (_nuplets.Size() > index) {
      _nuplets.RemovePosition(_nuplets.Size());
      _connexions.RemovePosition(_connexions.Size());
    }
    if (_end >= index) {
      // A live range wholly beyond the cut disappears, otherwise its end is pulled in. Cutting
      // after 4 turns 2 to 6 into 2 to 4, and 5 to 6 into an empty range.
      if (_start > index) {
        _start = _end = 0;
      } else {
        _end = std::min(_end, index);
      }
    }
  } else {
    for (int32_t k = 1; k < index; ++k) {
      _nuplets.RemovePosition(1);
      _connexions.RemovePosition(1);
    }
    // The kept nuplet is now first and has no predecessor to be joined to.
    FreeConnexion(1);
    if (_start != 0 && _end != 0) {
      const int32_t end = std::max(0, _end - index + 1);
      // Cutting before 3 turns a range 2 to 6 into 1 to 4, and 4 to 6 into 2 to 4. A range that
      // ended before the kept nuplet becomes 0 and 0.
      _start = index >= _start && end != 0 ? 1 : std::max(0, _start - index + 1);
      _end = end;
    }
  }
  // The exported part ends at the nuplet kept.
  if (_firstExported && _nuplets.Locate(_firstExported) == 0) _firstExported = at;
  if (_lastExported && _nuplets.Locate(_lastExported) == 0) _lastExported = at;
  const int32_t end = GetEndNupletIndex(direction);
  // The new end has lost its neighbour on this side, so its contacts there must be computed again
  // on each of its supports.
  if (KROTopRibNuplet* n = end >= 1 && end <= _nuplets.Size() ? _nuplets[end] : nullptr)
    for (int i = 1; i <= n->GetDimension(); ++i) n->SetContactType(direction, KROTopRibNuplet::ContactNotComputed, i);
  _type = TypeUnknown;
}

void KROTopRib::RemoveAllNuplets() {
  const int32_t firstExported = _firstExported ? _nuplets.Locate(_firstExported) : 0;
  const int32_t lastExported = _lastExported ? _nuplets.Locate(_lastExported) : 0;
  for (int32_t k = 1; k <= _nuplets.Size(); ++k) {
    KROTopRibNuplet* n = _nuplets[k];
    // Emptied before the delete, so the list holds no dangling pointer meanwhile.
    _nuplets[k] = nullptr;
    if (!n) continue;
    if (firstExported && lastExported && k >= firstExported && k <= lastExported) n->ClearOutputs();
    delete n;
  }
  _nuplets.RemoveAll();
  Emptied();
}

// Cuts one nuplet in two at a parameter and reports the positions of the pieces. If no second
// nuplet results, both answers are index, except that the side found degenerate is answered as 0.
void KROTopRib::Split(int32_t index, const KROCrvParam& param, int32_t support, int32_t& first, int32_t& second) {
  KROTopRibNuplet* n = GetNuplet(index);
  KROTopRibNuplet* after = nullptr;
  int degenerate = 0;
  n->SplitAtParam(param, support, after, degenerate);
  first = degenerate == -1 ? 0 : index;
  second = degenerate == 1 ? 0 : index;
  if (!after) return;
  const bool last = _end == index;
  KROListPtrKROTopRibNuplet run;
  run.Append(after);
  // The joint with the next nuplet now follows the second piece.
  KROTopRibNupletConnexion* next = GetConnexion(index + 1);
  // The slot is emptied so that InsertAt does not delete this joint; it is passed in as the far
  // connexion and stored again behind the new piece.
  if (next) _connexions[index + 1] = nullptr;
  InsertAt(index, 2, nullptr, run, 1, 1, next);
  // InsertAt moves _end just when it lies behind the insertion point, so an end at index itself
  // must be extended to the second piece here.
  if (last) SetEndOfRib(index + 1, 1);
  first = index;
  second = index + 1;
}

bool KROTopRib::SplitTrackOnNuplet(int d, int32_t index, bool updateNeighbour) {
  if (d != 1 && d != -1) KRO_RIB_RAISE(KRORibBadDirection);
  KROTopRibNuplet* n = index >= 1 && index <= _nuplets.Size() ? _nuplets[index] : nullptr;
  if (!n) return false;
  // Nuplets already exported keep their tracks as they are, and the caller is told that nothing
  // was cut.
  if (_firstExported && _lastExported && index >= _nuplets.Locate(_firstExported) &&
      index <= _nuplets.Locate(_lastExported))
    return false;
  const int32_t next = index + d;
  // The neighbour is passed on request only, to take the track pieces beyond the cut.
  KROTopRibNuplet* neighbour = updateNeighbour && next >= 1 && next <= _nuplets.Size() ? _nuplets[next] : nullptr;
  n->TrimTracks(d, neighbour);
  return true;
}

void KROTopRib::Emptied() {
  // Resets what goes with the nuplets but deletes none of them: the callers have already deleted
  // them or handed them over.
  for (int32_t k = 1; k <= _connexions.Size(); ++k) FreeConnexion(k);
  _connexions.RemoveAll();
  _start = _end = 0;
  _firstExported = _lastExported = nullptr;
  _type = TypeUnknown;
}

void KROTopRib::ExtractNuplets(KROListPtrKROTopRibNuplet& list) {
  // The caller's list becomes responsible for the nuplets. Null entries are copied too, so the
  // order and spacing are kept.
  for (int32_t k = 1; k <= _nuplets.Size(); ++k) list.Append(_nuplets[k]);
  _nuplets.RemoveAll();
  Emptied();
}

void KROTopRib::UpdateInternalCutting(int32_t first, int32_t last, int32_t support) {
  // A bound of 0 stands for the matching end of the live range.
  if (first == 0) first = _start;
  if (last == 0) last = _end;
  const int32_t count = _nuplets.Size();
  if (first < 1 || last < 1 || first > count || last > count || first > last) KRO_RIB_RAISE(KRORibBadNuplet);
  for (int32_t i = first; i <= last; ++i) _nuplets[i]->ReportCutting(support);
  // A second pass, so that both nuplets of a pair have been through ReportCutting before they are
  // compared.
  for (int32_t i = first; i < last; ++i) UpdateCutting(_nuplets[i], 1, _nuplets[i + 1], -1, support);
}

// ------------------------------------------------------------ runs

void KROTopRib::GetConfusedPart(int direction, int32_t index, int32_t& first, int32_t& last) const {
  // The run starts beside index and is empty when last stays at index. From 3 going forward, with
  // 4 and 5 unknown and compatible, the answer is 4 and 5; with none it is 4 and 3.
  first = index + direction;
  last = index;
  KROTopRibNuplet* head = first >= 1 && first <= _nuplets.Size() ? _nuplets[first] : nullptr;
  for (int32_t k = first; head && k >= 1 && k <= _nuplets.Size(); k += direction) {
    KROTopRibNuplet* n = _nuplets[k];
    if (!n || !(n->GetSolType() & KRORibSolUnknown) || !n->IsSolOk(head, false)) break;
    last = k;
  }
}

// Gives nuplets of unknown solution the type of the first nuplet behind them that is not part of
// their run, then extends the live range over them if that type is inside. The run is searched
// from i against direction d.
void KROTopRib::UpdateLocation(int d, int32_t i) {
  if (i < 1 || i > _nuplets.Size()) return;
  int32_t near = 0, far = 0;
  GetConfusedPart(-d, i, near, far);
  // Multiplying by -d lets one comparison detect the empty run in both directions.
  const bool empty = -d * far < -d * near;
  const bool unknown = _nuplets[i] && (_nuplets[i]->GetSolType() & KRORibSolUnknown);
  if (empty && !unknown) return;
  if (unknown) {
    // An unknown nuplet at i joins the run, or forms it alone when there is nothing confused
    // behind it.
    near = i;
    if (empty) far = i;
  }
  // With d = 1, i = 5 and nuplets 3 and 4 unknown, far is 3 and near is 4, so the type comes from
  // nuplet 2.
  const int32_t source = far - d;
  if (source < 1 || source > _nuplets.Size() || !_nuplets[source]) return;
  KROTopRibNuplet* from = _nuplets[source];
  // From the far end towards the near one (in the direction).
  for (int32_t k = far;; k += d) {
    if (_nuplets[k]) _nuplets[k]->SetSolType(*from);
    if (k == near) break;
  }
  int32_t& end = d == 1 ? _end : _start;
  // The bound moves just when it already reaches the source but falls short of near. In the
  // example above, an _end of 2 or 3 becomes 4.
  if ((from->GetSolType() & KRORibSolInside) && d * (end - source) >= 0 && d * (end - near) < 0) {
    end = near;
    _type = TypeUnknown;
  }
}

KROTopRibGeoNuplet* KROTopRib::SameGeometry(int32_t index, int32_t& last, int direction) {
  KROTopRibGeoNuplet* g = GetNuplet(index)->GetGeoNuplet();
  last = index;
  // Only consecutive nuplets count: the first null entry or different geometry ends the run, even
  // if the same geometry returns later.
  for (int32_t k = index + direction; k >= 1 && k <= _nuplets.Size(); k += direction) {
    if (!_nuplets[k] || _nuplets[k]->GetGeoNuplet() != g) break;
    last = k;
  }
  return g;
}

void KROTopRib::GetParameters(int32_t first, int32_t last, KROCrvParam& start, KROCrvParam& end, int& orientation,
                              std::vector<KROCrvParam>* inner) {
  KROTopRibNuplet* head = GetNuplet(first);
  KROTopRibGeoNuplet* g = head->GetGeoNuplet();
  const int32_t step = last >= first ? 1 : -1;
  // Parameters of different geometries cannot be compared, so the whole run must share one
  // geometric nuplet.
  for (int32_t k = first; k != last + step; k += step)
    if (GetNuplet(k)->GetGeoNuplet() != g) KRO_RIB_RAISE(KRORibBadNuplet);
  int32_t index = 0;
  head->GetEndParam(-1, start, index);
  GetNuplet(last)->GetEndParam(1, end, index);
  if (inner)
    for (int32_t k = first; k != last; k += step) {
      KROCrvParam p;
      GetNuplet(k)->GetEndParam(1, p, index);
      inner->push_back(p);
    }
  const int o = head->GetCommonTrackOrientation();
  if (o == -1) {
    // The chain runs against the tracks, so the values are turned round to follow the tracks. The
    // inner vector is reversed as a whole and should therefore be empty on entry.
    std::swap(start, end);
    if (inner) std::reverse(inner->begin(), inner->end());
  } else if (o != 1) {
    KRO_RIB_RAISE(KRORibBadOrientation);
  }
  orientation = o;
}

void KROTopRib::NupletsUsingCell(const KROCell* cell, KRORawCollint& nuplets, KRORawCollint& supports) const {
  for (int32_t k = 1; k <= _nuplets.Size(); ++k) {
    KROTopRibNuplet* n = _nuplets[k];
    for (int i = 1; n && i <= n->GetDimension(); ++i)
      if (n->GetSupp(i)->GetSuppCell() == cell) {
        nuplets.Append(k);
        supports.Append(i);
      }
  }
}

bool KROTopRib::IsLastIn(int32_t index, int direction, int count, const int* supports) const {
  KROTopRibNuplet* n = GetNuplet(index);
  // On the chosen supports, the nuplet must be inside and its neighbour in this direction outside.
  // At the end of the live range no neighbour is needed unless the ribbon is closed.
  if (!(n->GetSolType(count, supports) & KRORibSolInside)) return false;
  if (index != GetEndNupletIndex(direction)) {
    const int32_t next = index + direction;
    if (next < 1 || next > _nuplets.Size() || !_nuplets[next]) return false;
    return (_nuplets[next]->GetSolType(count, supports) & KRORibSolOutside) != 0;
  }
  if (_type != TypeClosed) return true;
  KROTopRibNuplet* a = GetEndNuplet(-1);
  KROTopRibNuplet* b = GetEndNuplet(1);
  // On a closed ribbon the two ends meet, so if both are inside there is no last one.
  return !(a && b && (a->GetSolType(count, supports) & KRORibSolInside) && (b->GetSolType(count, supports) & KRORibSolInside));
}

// Compares where each ribbon's nuplet stood originally and answers the position of the extreme one
// in the direction. The answer is 0 when the lists differ in length, are empty or cannot be
// ordered.
int KROTopRib::GetSmallestRlmRib(KRORawCollint& sides, KRORawCollPV& ribs, int direction) {
  const int32_t n = ribs.Size();
  if (n == 0 || sides.Size() != n) return 0;
  int best = 0, bestIndex = 0, product = 0;
  for (int32_t i = 1; i <= n; ++i) {
    auto* rib = static_cast<KRORlmRib*>(ribs[i]);
    if (!rib) KRO_RIB_RAISE_INTERNAL();
    int sign = 0;
    const int index = rib->FindOriginalNuplet(sides[i], sign);
    const int p = sign * sides[i];
    if (i == 1) {
      best = 1;
      bestIndex = index;
      product = p;
      continue;
    }
    // Ribbons running in opposite senses, or one sharing the index of the current best, have no
    // order between them.
    if (p != product || index == bestIndex) return 0;
    // With product and direction both 1, an index of 4 after a best of 7 gives -3, so the smaller
    // index wins; if one of the two signs changes, the larger does.
    if (product * direction * (index - bestIndex) < 0) {
      best = i;
      bestIndex = index;
    }
  }
  return best;
}

void KROTopRib::SetExit(int, KROTopRibMacroTool* macroTool, int32_t ribbonNumber) {
  KROTopRibMacroTool* tool = macroTool ? macroTool : _macroTool;
  if (!tool) return;
  // Recorded again, not twice.
  tool->ClearExitNupletsFromRibbon(ribbonNumber);
  // An empty live range records nothing, but the earlier entries of this ribbon have been cleared
  // by then.
  if (_start < 1) return;
  for (int32_t k = _start; k <= _end && k <= _nuplets.Size(); ++k)
    if (_nuplets[k]) tool->SetExitNuplet(_nuplets[k], ribbonNumber, this);
}

int32_t KROTopRib::GetLastIn(int direction) const {
  const int32_t count = _nuplets.Size();
  for (int32_t s = 1; s <= count; ++s) {
    // Scans inwards from the chosen end of the whole list, not just the live range. If 2 to 4 of
    // six nuplets are inside, direction 1 gives 4 and -1 gives 2.
    const int32_t k = direction == -1 ? s : count - s + 1;
    if (_nuplets[k] && (_nuplets[k]->GetSolType() & KRORibSolInside)) return k;
  }
  return 0;
}

bool KROTopRib::IsVertexIn(int32_t index, int32_t support, int direction) const {
  KROTopRibNuplet* n = GetNuplet(index);
  if (n->GetSolTypeOnSupport(support) & KRORibSolInside) return true;
  // The vertex at this end is shared with the next nuplet, so it also counts as inside when that
  // nuplet is.
  const int32_t next = index + direction;
  return next >= 1 && next <= _nuplets.Size() && _nuplets[next] &&
         (_nuplets[next]->GetSolTypeOnSupport(support) & KRORibSolInside);
}

// ------------------------------------------------------------ export

int32_t KROTopRib::LastExported(int direction) const {
  if (!_firstExported || !_lastExported) return 0;
  return _nuplets.Locate(direction == -1 ? _firstExported : _lastExported);
}

bool KROTopRib::PartToExport(int direction, int32_t& first, int32_t& last) const {
  if (direction == -1) {
    first = _start;
    // The part left before the exported one, or the whole live range when nothing has been
    // exported.
    last = _firstExported ? _nuplets.Locate(_firstExported) - 1 : _end;
  } else {
    last = _end;
    // With a live range 2 to 9 exported up to 5, this gives 6 to 9. When nothing has been
    // exported, it gives the last nuplet alone.
    first = _lastExported ? _nuplets.Locate(_lastExported) + 1 : _end;
  }
  return last >= first;
}

void KROTopRib::UpdateExportedPart(int direction, int32_t first, int32_t last, bool drop) {
  // A bound that is not set yet is set whatever the direction, so a first call can fix both. After
  // that the exported part only grows, and an index of 0 leaves its bound alone.
  if ((direction == 1 || !_lastExported) && last != 0) {
    const int32_t current = _lastExported ? _nuplets.Locate(_lastExported) : 0;
    if (!_lastExported || last > current) {
      // The nuplets dropped beyond the exported end become its extra
      // nuplets: its tracks are cut at its stored end vertices first, the
      // next nuplet taking the pieces beyond (so that it keeps live tracks).
      if (drop && last < _nuplets.Size()) {
        SplitTrackOnNuplet(1, last, true);
        RemoveFrom(last, 1, true);
      }
      _lastExported = GetNuplet(last);
    }
  }
  if ((direction == -1 || !_firstExported) && first != 0) {
    const int32_t current = _firstExported ? _nuplets.Locate(_firstExported) : 0;
    if (!_firstExported || first < current) {
      if (drop && first > 1) {
        KROTopRibNuplet* kept = GetNuplet(first);
        if (!_firstExported || !_lastExported || first < _nuplets.Locate(_firstExported) ||
            first > _nuplets.Locate(_lastExported))
          SplitTrackOnNuplet(-1, first, true);
        RemoveFrom(first, -1, true);
        // Dropping the nuplets in front has shifted the kept one, so its position is looked up
        // again.
        first = _nuplets.Locate(kept);
      }
      _firstExported = GetNuplet(first);
    }
  }
}

// ------------------------------------------------------------ last solutions

void KROTopRib::SetLastSolNuplet(KROListPtrKROTopRibNuplet* lists, int32_t count, bool owned, int direction) {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(KRORibBadDirection);
  // The previous alternatives go first. An owned array must come from new[], since it is later
  // released with delete[].
  RemoveLastSolNuplet();
  _lastSol = lists;
  _nbLastSol = count;
  _lastSolOwned = owned ? 1 : 0;
  _lastSolDirection = direction;
}

void KROTopRib::OrderLastSolFor(int direction) {
  if (direction == _lastSolDirection) return;
  for (int32_t j = 0; _lastSol && j < _nbLastSol; ++j)
    for (int32_t p = 1, q = _lastSol[j].Size(); p < q; ++p, --q) std::swap(_lastSol[j][p], _lastSol[j][q]);
  _lastSolDirection = direction;
}

int32_t KROTopRib::GetNbLastSolNuplet() const {
  int32_t total = 0;
  for (int32_t j = 0; _lastSol && j < _nbLastSol; ++j) total += _lastSol[j].Size();
  return total;
}

void KROTopRib::RemoveLastSolNuplet() {
  // Alternatives that are not owned are just forgotten: their nuplets and lists stay with whoever
  // supplied them.
  if (_lastSol && _lastSolOwned) {
    for (int32_t j = 0; j < _nbLastSol; ++j) {
      for (int k = 1; k <= _lastSol[j].Size(); ++k) {
        delete _lastSol[j][k];
        if (KROPLXActivateDebug* dbg = GetTopRibDebug(KROTRibLastSol)) dbg->CheckPoint("Last Nuplet removed");
      }
      _lastSol[j].RemoveAll();
    }
    delete[] _lastSol;
  }
  _lastSol = nullptr;
  _nbLastSol = 0;
}
