// The relimitation ribbon: its ends' bookkeeping, clones and splits, and
// the nuplet of the ribbon to relimit its exported tracks touch.
#include "KRORlmRib.h"

#include <algorithm>
#include <memory>

#include "KROEdge.h"
#include "KRORibErrors.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"

KRO_DEFINE_CLASS_POOL(KRORlmRib, 10)

KRORlmRib::KRORlmRib(KROTopRib* toRelimit, int relativeOrientation)
    : _relative(relativeOrientation), _toRelimit(toRelimit) {}

KRORlmRib::~KRORlmRib() {
  _toRelimit = nullptr;
  _candidates[0] = _candidates[1] = nullptr;
}

void KRORlmRib::UnsetFreeDir(int d) {
  _free &= ~Bit(d);
  UnsetDirection(d);
}

void KRORlmRib::SetInvalidEnd(int d, int reason) {
  if (reason != 1 && reason != 2 && reason != 4) return;
  _invalid |= reason * reason * Bit(d);
}

void KRORlmRib::UnsetInvalidEnd(int d, int mask) {
  for (int reason : {1, 2, 4})
    if (mask == 0 || (mask & reason)) _invalid &= ~(reason * reason * Bit(d));
}

bool KRORlmRib::HasValidEnd(int d, int mask) const {
  if (_invalid == 0) return true;
  for (int reason : {1, 2, 4})
    if ((mask == 0 || (mask & reason)) && (_invalid & (reason * reason * Bit(d)))) return false;
  return true;
}

bool KRORlmRib::HasValidEndExceptFor(int d, int mask) const {
  if (_invalid == 0) return true;
  for (int reason : {1, 2, 4})
    if (!(mask & reason) && (_invalid & (reason * reason * Bit(d)))) return false;
  return true;
}

void KRORlmRib::SetInactiveBecauseOfSpecs(int d) {
  _inactive = 1;
  _inactiveEnds |= d == 0 ? 3 : Bit(d);
}

void KRORlmRib::UnsetInactiveBecauseOfSpecs(int d) {
  if (d == 0) {
    _inactive = 0;
    _inactiveEnds = 0;
    return;
  }
  _inactiveEnds &= ~Bit(d);
}

int KRORlmRib::IsInactiveBecauseOfSpecs(int d) const {
  if (d == 0) return _inactive;
  return (_inactiveEnds & Bit(d)) ? 1 : 0;
}

void KRORlmRib::SetRelimCandidateFaces(int d, KRORelimCandidateFaces* faces, int border) {
  _candidates[d == -1 ? 0 : 1] = faces;
  _borders[d == -1 ? 0 : 1] = border;
}

KRORelimCandidateFaces* KRORlmRib::GetRelimCandidateFaces(int d, int* border) const {
  if (border) *border = _borders[d == -1 ? 0 : 1];
  return _candidates[d == -1 ? 0 : 1];
}

// ------------------------------------------------------------ clones and splits

void KRORlmRib::CopyStateTo(KRORlmRib& clone) const {
  for (int d : {-1, 1}) {
    if (HasToPropag(d)) clone.SetDirection(d);
    if (!HasFreeEnd(d)) clone.UnsetFreeDir(d);
    if (IsInactiveBecauseOfSpecs(d)) clone.SetInactiveBecauseOfSpecs(d);
  }
  clone._scar = _scar;
  clone._type = _type;
  clone._orientation = _orientation;
  if (_touched) clone.SetTouched();
}

KRORlmRib* KRORlmRib::CloneRlmRib() { return CloneRlmRib(1, GetNbNuplets()); }

KRORlmRib* KRORlmRib::CloneRlmRib(int32_t first, int32_t last) {
  const int32_t lo = std::max<int32_t>(1, std::min(first, last));
  const int32_t hi = std::min(GetNbNuplets(), std::max(first, last));
  std::unique_ptr<KRORlmRib> clone(new KRORlmRib(_toRelimit, _relative));
  clone->SetMacroTool(GetMacroTool());
  if (lo <= hi) {
    KROListPtrKROTopRibNuplet copies;
    for (int32_t k = lo; k <= hi; ++k) {
      KROTopRibNuplet* n = GetNuplet(k);
      copies.Append(n ? n->GetTool()->CloneNuplet(n) : nullptr);
    }
    // The live range within the clones.
    const int32_t start = std::max(GetStartOfRib(), lo) - lo + 1;
    const int32_t end = std::min(GetEndOfRib(), hi) - lo + 1;
    clone->SetList(copies, start <= end ? start : 0, start <= end ? end : 0, 1);
  }
  CopyStateTo(*clone);
  return clone.release();
}

void KRORlmRib::SplitRibbonAtIndex(int32_t k, KRORlmRib*& second) {
  second = nullptr;
  if (k < GetStartOfRib() || k >= GetEndOfRib()) KRO_RIB_RAISE(KRORibBadTopology);
  std::unique_ptr<KRORlmRib> clone(CloneRlmRib());
  const int32_t lo = LastExported(-1), hi = LastExported(1);
  if (lo > 0 && hi > 0) {
    UpdateExportedPart(1, lo, std::min(k, hi), false);
    if (hi > k) clone->UpdateExportedPart(-1, std::max(k + 1, lo), hi, false);
  }
  RemoveFrom(k, 1, false);
  clone->RemoveFrom(k + 1, -1, false);
  UnsetFreeDir(1);
  clone->UnsetFreeDir(-1);
  second = clone.release();
}

void KRORlmRib::MultiSplitRibbonAtIndex(const std::vector<int32_t>& indices, std::vector<KRORlmRib*>& pieces) {
  pieces.push_back(this);
  std::vector<int32_t> at(indices);
  KRORlmRib* current = this;
  for (size_t i = 0; i + 1 < at.size(); i += 2) {
    const int32_t k = at[i];
    KRORlmRib* next = nullptr;
    current->SplitRibbonAtIndex(k, next);
    if (!next) continue;
    // The later indices as positions in the new piece.
    for (size_t j = i + 1; j < at.size(); ++j) at[j] -= k;
    pieces.push_back(next);
    current = next;
  }
}

int KRORlmRib::FindOriginalNuplet(int d, int& direction, int* index) {
  direction = 0;
  if (index) *index = 0;
  const int32_t b = LastExported(d);
  if (b <= 0 || !_toRelimit) return 0;
  KROTopRibNuplet* n = GetNuplet(b);
  int o = 1;
  KROCell* track = n ? n->GetTrack(1, &o) : nullptr;
  KROVertex* vertex = n ? n->GetEndVertex(d, 1) : nullptr;
  if (!track || track->GetDimension() != 1 || !vertex) return 0;
  int32_t support = 0, found = 0;
  int t = 0;
  if (!_toRelimit->TouchRib(static_cast<KROEdge*>(track), vertex, support, found, t, true)) return 0;
  direction = o * t;
  if (index) *index = found;
  return found;
}
