// The relimitation ribbon: its ends' bookkeeping, clones and splits, and
// the nuplet of the ribbon to relimit its exported tracks touch.
#include "KRORlmRib.h"

#include <algorithm>
#include <memory>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KRORibErrors.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"

// Keeps the marks of a ribbon's two ends, called -1 and 1, and makes new ribbons out of it by
// cloning, splitting at a nuplet or cutting at vertices. Splits and cuts both go through
// CloneRlmRib, which copies the nuplets and then hands the state over with CopyStateTo. The
// exported range is not part of that handover, so the callers set it on the pieces themselves.
// Nuplet positions count from 1, and 0 stands for no position. The ribbons handed out belong to
// the caller.
KRO_DEFINE_CLASS_POOL(KRORlmRib, 10)

KRORlmRib::KRORlmRib(KROTopRib* toRelimit, int relativeOrientation)
    : _relative(relativeOrientation), _toRelimit(toRelimit) {}

KRORlmRib::~KRORlmRib() {
  _toRelimit = nullptr;
  _candidates[0] = _candidates[1] = nullptr;
}

// The direction goes with the freedom, so an end closed here does not stay marked for propagation.
void KRORlmRib::UnsetFreeDir(int d) {
  _free &= ~Bit(d);
  UnsetDirection(d);
}

// Squaring gives each reason its own pair of bits: with an end bit of 1 or 2, reason 2 takes 4 or
// 8 and reason 4 takes 16 or 32. Unsquared, reason 2 at one end would share a bit with reason 1 at
// the other. Any other value, a sum such as 3 included, is ignored.
void KRORlmRib::SetInvalidEnd(int d, int reason) {
  if (reason != 1 && reason != 2 && reason != 4) return;
  _invalid |= reason * reason * Bit(d);
}

void KRORlmRib::UnsetInvalidEnd(int d, int mask) {
  for (int reason : {1, 2, 4})
    if (mask == 0 || (mask & reason)) _invalid &= ~(reason * reason * Bit(d));
}

// Mask 0 asks about every reason. Mask 3 asks about reasons 1 and 2, so an end marked only for
// reason 4 still counts as valid.
bool KRORlmRib::HasValidEnd(int d, int mask) const {
  if (_invalid == 0) return true;
  for (int reason : {1, 2, 4})
    if ((mask == 0 || (mask & reason)) && (_invalid & (reason * reason * Bit(d)))) return false;
  return true;
}

// Here the mask names the reasons to overlook; mask 0 overlooks none and gives the same answer as
// HasValidEnd with mask 0.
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

// Only d 0 lowers the ribbon-wide flag; clearing a single end leaves it as it was.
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
  // UnsetFreeDir must follow SetDirection, because it also clears the direction. Invalid marks and
  // candidate faces are not handed over.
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
  // The bounds may come in either order and are clamped to the list. If nothing is left between
  // them, the clone has state but no nuplets.
  const int32_t lo = std::max<int32_t>(1, std::min(first, last));
  const int32_t hi = std::min(GetNbNuplets(), std::max(first, last));
  std::unique_ptr<KRORlmRib> clone(new KRORlmRib(_toRelimit, _relative));
  clone->SetMacroTool(GetMacroTool());
  if (lo <= hi) {
    KROListPtrKROTopRibNuplet copies;
    for (int32_t k = lo; k <= hi; ++k) {
      KROTopRibNuplet* n = GetNuplet(k);
      // A null nuplet is copied as null, so that positions in the clone stay aligned with those of
      // this ribbon.
      copies.Append(n ? n->GetTool()->CloneNuplet(n) : nullptr);
    }
    // The live range within the clones.
    const int32_t start = std::max(GetStartOfRib(), lo) - lo + 1;
    // Cloning 3..6 of a ribbon live on 4..9 gives a start of 4 - 3 + 1 = 2 and an end of 6 - 3 + 1
    // = 4. Without any live nuplet in the range, start exceeds end and both are passed as 0.
    const int32_t end = std::min(GetEndOfRib(), hi) - lo + 1;
    clone->SetList(copies, start <= end ? start : 0, start <= end ? end : 0, 1);
  }
  CopyStateTo(*clone);
  return clone.release();
}

void KRORlmRib::SplitRibbonAtIndex(int32_t k, KRORlmRib*& second) {
  second = nullptr;
  // The cut falls between k and k + 1, so both have to be live.
  if (k < GetStartOfRib() || k >= GetEndOfRib()) KRO_RIB_RAISE(KRORibBadTopology);
  std::unique_ptr<KRORlmRib> clone(CloneRlmRib());
  const int32_t lo = LastExported(-1), hi = LastExported(1);
  if (lo > 0 && hi > 0) {
    // The exported range is shared out while both lists still have the same numbering, which
    // removal at the front of the clone would upset. With 2..7 exported and k = 4, this ribbon
    // keeps 2..4 and the clone 5..7.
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
  // Only entries at even places that have a follower are cut at. For 3, 5, 8, 9 the first cut is
  // at 3; the rest become 2, 5, 6, and the second piece is cut at 5, which was nuplet 8. The cut
  // positions must therefore ascend.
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

// Looks up, on the ribbon to relimit, the nuplet touched by the last exported track at end d.
// Returns 0 when nothing is exported there, or when the track is no edge or has no end vertex. The
// direction combines the track's orientation with the one TouchRib reports.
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

// ------------------------------------------------------------ cuts at vertices

namespace {

// Whether two vertices on the track of support 1 of a nuplet coincide.
bool Coincide(KROTopRibNuplet* n, KROVertex* a, KROVertex* b) {
  // Distinct vertex objects may lie at one place, so the gap is measured only after the pointers
  // differ.
  if (!a || !b) return false;
  if (a == b) return true;
  KROCell* track = n->GetTrack(1);
  KROCell* face = n->GetSupp(1)->GetSuppCell();
  double gap = 0.0, gapMax = 0.0;
  return ComputeGap(a, track, face, b, track, face, gap, gapMax);
}

}  // namespace

KRORlmRib** KRORlmRib::CutRib(const std::vector<std::pair<int32_t, KROVertex*>>& pairs, int& count) {
  count = 0;
  std::vector<std::pair<int32_t, KROVertex*>> sorted(pairs);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::pair<int32_t, KROVertex*>& a, const std::pair<int32_t, KROVertex*>& b) {
                     return a.first < b.first;
                   });
  // Within a nuplet, the vertices along its track.
  for (size_t g = 0; g < sorted.size();) {
    size_t h = g;
    while (h < sorted.size() && sorted[h].first == sorted[g].first) ++h;
    KROTopRibNuplet* n = sorted[g].first >= 1 && sorted[g].first <= GetNbNuplets() ? GetNuplet(sorted[g].first) : nullptr;
    KROCell* face = n ? n->GetSupp(1)->GetSuppCell() : nullptr;
    KROCell* track = n ? n->GetTrack(1) : nullptr;
    KROCrvParam a, b;
    KROCurve *ca = nullptr, *cb = nullptr;
    // Checked for each group, even one with a single vertex, because the ordering below casts the
    // track to an edge and needs both end parameters.
    if (!face || face->GetDimension() != 2 || !track || track->GetDimension() != 1 ||
        !n->GetEndParam(-1, 1, a, ca) || !n->GetEndParam(1, 1, b, cb))
      KRO_RIB_RAISE(KRORibBadTopology);
    KROEdge* edge = static_cast<KROEdge*>(track);
    // If the parameter runs from 10 at end -1 to 2 at end 1, a vertex at 8 must come before one at
    // 3, so the comparison is reversed.
    const bool increasing = a.GetParam() < b.GetParam();
    auto at = [edge](KROVertex* v) {
      KROCrvParam t;
      if (!v || !v->GetParamOnEdgeCurve(edge, t)) KRO_RIB_RAISE(KRORibBadTopology);
      return t.GetParam();
    };
    std::stable_sort(sorted.begin() + static_cast<long>(g), sorted.begin() + static_cast<long>(h),
                     [&](const std::pair<int32_t, KROVertex*>& x, const std::pair<int32_t, KROVertex*>& y) {
                       return increasing ? at(x.second) < at(y.second) : at(x.second) > at(y.second);
                     });
    g = h;
  }
  KROTopRibNuplet* first = GetLastNupletInList(-1);
  KROTopRibNuplet* last = GetLastNupletInList(1);
  KROVertex* s = first ? first->GetEndVertex(-1, 1) : nullptr;
  KROVertex* e = last ? last->GetEndVertex(1, 1) : nullptr;
  if (!s || !e) KRO_RIB_RAISE(KRORibBadTopology);
  if (sorted.empty()) return nullptr;
  const int32_t startIndex = GetStartOfRib(), endIndex = GetEndOfRib();
  std::vector<std::unique_ptr<KRORlmRib>> pieces;
  // A piece keeps what was exported of its steps (the skin holds them):
  // only what lies beyond the exported part stays to export.
  const int32_t exportedFrom = LastExported(-1), exportedTo = LastExported(1);
  auto clone = [&](int32_t from, int32_t to) {
    KRORlmRib* piece = CloneRlmRib(from, to);
    // With 2..6 exported, a piece cloned from 4..8 has a shift of 3 and keeps 4..6 as its own
    // 1..3.
    const int32_t lo = std::max(std::min(from, to), exportedFrom), hi = std::min(std::max(from, to), exportedTo);
    if (exportedFrom > 0 && exportedTo > 0 && lo <= hi) {
      const int32_t shift = std::min(from, to) - 1;
      piece->UpdateExportedPart(1, lo - shift, hi - shift, false);
    }
    return piece;
  };
  auto setEnd = [](KRORlmRib& piece, int side, KROVertex* v) {
    KROTopRibNuplet* n = piece.GetLastNupletInList(side);
    if (!n) return;
    for (int32_t i = 1; i <= n->GetDimension(); ++i) n->SwapEndVertex(v, i, side);
  };
  const auto& head = sorted.front();
  // A first cut on the ribbon's own start vertex leaves nothing before it, hence no head piece.
  if (!(head.first == startIndex && Coincide(GetNuplet(head.first), head.second, s))) {
    pieces.emplace_back(clone(startIndex, head.first));
    setEnd(*pieces.back(), 1, head.second);
  }
  for (size_t k = 0; k + 1 < sorted.size(); ++k) {
    const int32_t a = sorted[k].first, b = sorted[k + 1].first;
    KROVertex* p = sorted[k].second;
    KROVertex* q = sorted[k + 1].second;
    KROTopRibNuplet* na = GetNuplet(a);
    KROTopRibNuplet* nb = GetNuplet(b);
    KROVertex* aEnd = na->GetEndVertex(1, 1);
    KROVertex* bStart = nb->GetEndVertex(-1, 1);
    if (!aEnd || !bStart) KRO_RIB_RAISE(KRORibBadTopology);
    // A vertex at the far end of its nuplet leaves that nuplet out of the piece. With p at the end
    // of nuplet 3 and q at the start of 4, from is 4 and to is 3, so there is no piece. A nuplet
    // cut in its interior is cloned into both neighbours.
    const int32_t from = Coincide(na, aEnd, p) ? a + 1 : a;
    const int32_t to = Coincide(nb, bStart, q) ? b - 1 : b;
    if (from > to) continue;
    pieces.emplace_back(clone(from, to));
    setEnd(*pieces.back(), -1, p);
    setEnd(*pieces.back(), 1, q);
  }
  const auto& tail = sorted.back();
  if (!(tail.first == endIndex && Coincide(GetNuplet(tail.first), tail.second, e))) {
    pieces.emplace_back(clone(tail.first, endIndex));
    setEnd(*pieces.back(), -1, tail.second);
  }
  count = static_cast<int>(pieces.size());
  // The caller frees the array as well as the ribbons. It exists even when count is 0, whereas an
  // empty list of pairs gives nullptr.
  KRORlmRib** result = new KRORlmRib*[pieces.size() > 0 ? pieces.size() : 1];
  for (size_t k = 0; k < pieces.size(); ++k) result[k] = pieces[k].release();
  return result;
}
