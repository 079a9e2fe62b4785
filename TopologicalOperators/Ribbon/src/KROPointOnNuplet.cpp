/*
 * Keeps the per-support entries of many points in one growing array, and sets, orders and merges
 * those points. A point refers to its run of entries by index, so the array may move while points
 * exist, but it has to outlive their use. SetPointOnSupport fills one entry and records the
 * parameter and support index that the comparison later reads, so it comes first. Merging folds
 * neighbours of a list into one point that reuses the slot of one of them.
 */
#include "KROPointOnNuplet.h"

#include <algorithm>

#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROPLXDebug.h"
#include "KRORibVisualDebug.h"
#include "KROTopRibGeoNuplet.h"
#include "KROVertex.h"

#include "KRORibErrors.h"

namespace {

// Orientation of an edge against the track curve.
int16_t OrientationOnTrack(KROEdge* e, KROCurve* track) {
  // Two reversals cancel: an edge at -1 on its own curve, with that curve at -1 on the track,
  // gives +1.
  int16_t o = 1;
  KROEdgeCurve* curve = e->GetCurve(&o);
  if (curve && track && curve != track) {
    const int16_t relative = curve->GetOrientation(track);
    if (relative == -1) o = static_cast<int16_t>(-o);
  }
  return o;
}

}  // namespace

KROArrayOfPointOnSupport::KROArrayOfPointOnSupport(void*, int32_t perPoint)
    : _entries(new KROPointOnSupport[static_cast<size_t>(8 * std::max(perPoint, 1))]),
      _capacity(8),
      _count(0),
      _perPoint(perPoint) {}

KROArrayOfPointOnSupport::~KROArrayOfPointOnSupport() {
  delete[] _entries;
  _capacity = _count = 0;
}

// Counts are in points, not entries. With capacity 8 and 7 points in use, asking for 3 more grows
// the array to exactly 10; addresses of entries taken earlier then become invalid.
void KROArrayOfPointOnSupport::ReAllocateMemory(int32_t extra) {
  const int32_t needed = _count + extra;
  if (_capacity >= needed) return;
  KROPointOnSupport* grown = new KROPointOnSupport[static_cast<size_t>(needed * std::max(_perPoint, 1))];
  std::copy(_entries, _entries + _count * _perPoint, grown);
  delete[] _entries;
  _entries = grown;
  _capacity = needed;
}

int32_t KROArrayOfPointOnSupport::TakeSlots(int32_t k) {
  ReAllocateMemory(k);
  const int32_t first = _count;
  _count += k;
  return first;
}

KROPointOnNuplet::KROPointOnNuplet(int32_t supports, KROArrayOfPointOnSupport* block, int32_t slot,
                                   KROTopRibGeoNuplet* solution) {
  if (supports <= 0) return;
  _supports = supports;
  _block = block;
  // An entry index, not an address: slot 2 with 3 supports starts at entry 6.
  _first = supports * slot;
  _solution = solution;
}

// Writes the merged entries over the slot of the point with more supports, p's on a tie, so no new
// slot is taken and the old points should not be read afterwards. An entry with a vertex in p wins
// over q's; the parameter comes from p.
KROPointOnNuplet::KROPointOnNuplet(KROPointOnNuplet* p, KROPointOnNuplet* q) {
  if (!p || !q || p->_block != q->_block) KRO_RIB_RAISE(0x20011);
  if (p->_solution != q->_solution) KRO_RIB_RAISE(0x20020);
  const bool fromQ = q->_supports > p->_supports;
  _param = p->_param;
  _block = p->_block;
  _supports = fromQ ? q->_supports : p->_supports;
  _first = fromQ ? q->_first : p->_first;
  _supportIndex = p->_supportIndex;
  _solution = p->_solution;
  for (int i = 1; i <= _supports; ++i) {
    const bool inP = i <= p->_supports, inQ = i <= q->_supports;
    KROPointOnSupport r;
    if (inP && inQ) {
      const KROPointOnSupport& a = p->At(i);
      const KROPointOnSupport& b = q->At(i);
      r = a.vertex ? a : b;
      r.support = a.support ? a.support : b.support;
    } else {
      r = inP ? p->At(i) : q->At(i);
    }
    At(i) = r;
  }
}

// The entries stay in the block, which frees them, so a merged point can go on using the slot of a
// deleted one.
KROPointOnNuplet::~KROPointOnNuplet() {
  _block = nullptr;
  _solution = nullptr;
  _supports = 0;
}

void KROPointOnNuplet::SetPointOnSupport(KROTopRibSupport* support, int i, KROEdge* previous, KROEdge* next,
                                         KROCurve* track) {
  if (i < 1 || i > _supports) KRO_RIB_RAISE(0x20010);
  if (!previous && !next) KRO_RIB_RAISE(0x20020);
  KROVertex* vertex = nullptr;
  int16_t o = 0, oNext = 0, oPrevious = 0;
  KROVertex *ps = nullptr, *pe = nullptr, *ns = nullptr, *ne = nullptr;
  if (next) {
    next->GetVertices(&ns, &ne);
    vertex = ns;
    o = oNext = OrientationOnTrack(next, track);
  }
  if (previous) {
    previous->GetVertices(&ps, &pe);
    oPrevious = OrientationOnTrack(previous, track);
    if (!next) {
      vertex = pe;
      o = oPrevious;
    }
  }
  const bool reversed = _solution && _solution->GetTrackOrientation(i - 1) == -1;
  if (reversed) {
    o = static_cast<int16_t>(-o);
    oNext = static_cast<int16_t>(-oNext);
    oPrevious = static_cast<int16_t>(-oPrevious);
  }
  if (next && previous) {
    if (oNext != oPrevious) KRO_RIB_RAISE(0x20015);
    if (ns != pe) KRO_RIB_RAISE(0x20008);
  }
  // Picks the edge lying ahead in the solution's direction. An edge at -1 on a track that is
  // itself at -1 ends up with o = 1, so next is ahead; it may be null at a border.
  KROEdge* following = nullptr;
  if (o == 1)
    following = next;
  else if (o == -1)
    following = previous;
  else
    KRO_RIB_RAISE(0x20015);
  KROEdge* used = next ? next : previous;
  KROCrvParam onEdge;
  if (vertex && vertex->GetParamOnEdgeCurve(used, onEdge)) {
    KROEdgeCurve* curve = used->GetCurve();
    if (track && curve && curve != track)
      curve->TransferParam(curve, onEdge, track, _param);
    else
      _param = onEdge;
  }
  KROPointOnSupport& entry = At(i);
  entry.vertex = vertex;
  entry.edgeToCut = nullptr;
  entry.nextEdge = following;
  entry.support = support;
  _supportIndex = i;
}

int32_t ComparePointsOnNuplet(const KROPointOnNuplet* p, const KROPointOnNuplet* q) {
  KROTopRibGeoNuplet* s = p ? p->GetGeoNuplet() : nullptr;
  if (!s || !q || s != q->GetGeoNuplet()) KRO_RIB_RAISE(0x20020);
  int track = p->GetSupportIndex() - 1;
  KROCrvParam a = p->GetParam(), b = q->GetParam();
  // Parameters on different tracks can't be compared, so both are first carried to the reference
  // track. Parameters 2 and 5 then give -1, or 1 where that track runs reversed.
  if (p->GetSupportIndex() != q->GetSupportIndex()) {
    if (KROPLXActivateDebug* dbg = GetTopRibDebug(KROTRibR4A)) {
      dbg->CheckPoint("Point a trier");
      dbg->CheckPoint("Second Point a trier");
    }
    const int reference = s->GetSuppReference();
    if (track != reference) s->GetPointOnTrack(track, p->GetParam(), reference, a);
    if (q->GetSupportIndex() - 1 != reference) s->GetPointOnTrack(q->GetSupportIndex() - 1, q->GetParam(), reference, b);
    track = reference;
  }
  int32_t result = a < b ? -1 : (a > b ? 1 : 0);
  if (s->GetTrackOrientation(track) == -1) result = -result;
  return result;
}

void MergePointsOnNuplet(KROListPtrKROPointOnNuplet& points, int32_t p, int32_t n) {
  if (p < 1 || n <= 0 || p + n - 1 > points.Size()) KRO_RIB_RAISE(0x20002);
  // Each pass folds position p + 1 into p and closes the gap. For p = 2 and n = 3, two passes
  // merge the old points 2, 3 and 4; n = 1 changes nothing.
  for (int32_t k = 1; k < n; ++k) {
    KROPointOnNuplet* first = points[p];
    KROPointOnNuplet* second = points[p + 1];
    KROPointOnNuplet* merged = new KROPointOnNuplet(first, second);
    delete first;
    delete second;
    points[p] = merged;
    points.RemovePosition(p + 1);
  }
}
