/*
 * Stores the topological result of a nuplet: per support a track cell and, optionally, explicit
 * start and end vertices. Three parallel lists, sized once at construction and indexed from 1,
 * hold them. Reading a bound falls back on the track when no vertex is stored. Destroying the
 * object leaves the track edges alone; Clear with a body destroys them.
 */
#include "KROTopRibTopNuplet.h"

#include <memory>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROTopologicalOperator.h"

// Null entries are made up front because later calls assign by index and never append.
KROTopRibTopNuplet::KROTopRibTopNuplet(int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    _tracks.Append(static_cast<KROCell*>(nullptr));
    _starts.Append(static_cast<KROVertex*>(nullptr));
    _ends.Append(static_cast<KROVertex*>(nullptr));
  }
}

KROTopRibTopNuplet::~KROTopRibTopNuplet() = default;

void KROTopRibTopNuplet::Clear(KROBody* body) {
  const int32_t n = _tracks.Size();
  // With two tracks, the comparison with the previous one below is enough. With three, A B A would
  // slip past it, hence this pass.
  if (n > 2)
    // A track held twice is destroyed once.
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = i + 1; j <= n; ++j)
        if (_tracks[j] == _tracks[i]) _tracks[j] = nullptr;
  // Without a body the tracks are forgotten but not destroyed.
  std::unique_ptr<KROTopologicalOperator> op(body ? new KROTopologicalOperator(body->GetFactory(), nullptr, body)
                                                  : nullptr);
  KROCell* previous = nullptr;
  for (int32_t i = 1; i <= n; ++i) {
    KROCell* track = _tracks[i];
    // Only edges are destroyed; a track reduced to a vertex is just released.
    if (op && track && track->GetDimension() == 1 && track != previous) {
      op->DestroyEdge(static_cast<KROEdge*>(track), 0, nullptr);
      previous = track;
    }
    _tracks[i] = nullptr;
  }
}

void KROTopRibTopNuplet::AddTrack(KROCell* cell, int32_t index) { _tracks[index] = cell; }

// Swaps the track only if the current one is the expected one; a null expected skips the test. A
// null result means either a refusal or that no track was there.
KROCell* KROTopRibTopNuplet::ChangeTrack(KROCell* cell, int32_t index, KROCell* expected) {
  KROCell* old = _tracks[index];
  if (expected && expected != old) return nullptr;
  _tracks[index] = cell;
  return old;
}

// Side -1 selects the start and any other value the end. The former vertex is returned.
KROVertex* KROTopRibTopNuplet::ChangeEndVertex(KROVertex* vertex, int32_t index, int side) {
  KROListPtrKROVertex& list = side == -1 ? _starts : _ends;
  KROVertex* old = list[index];
  list[index] = vertex;
  return old;
}

void KROTopRibTopNuplet::AddStartVertex(KROVertex* vertex, int32_t index) { _starts[index] = vertex; }
void KROTopRibTopNuplet::AddEndVertex(KROVertex* vertex, int32_t index) { _ends[index] = vertex; }
void KROTopRibTopNuplet::SetOrientation(int32_t orientation) { _orientation = orientation; }
int32_t KROTopRibTopNuplet::GetNumberOfTracks() const { return _tracks.Size(); }
int32_t KROTopRibTopNuplet::GetOrientation() const { return _orientation; }

KROCell* KROTopRibTopNuplet::GetTrack(int32_t index) const { return InRange(index) ? _tracks[index] : nullptr; }

KROVertex* KROTopRibTopNuplet::Bound(int32_t index, bool start) const {
  if (!InRange(index)) return nullptr;
  if (KROVertex* stored = start ? _starts[index] : _ends[index]) return stored;
  KROCell* track = _tracks[index];
  if (!track) return nullptr;
  if (track->GetDimension() == 1) {
    KROVertex *vs = nullptr, *ve = nullptr;
    static_cast<KROEdge*>(track)->GetVertices(&vs, &ve);
    // The track's orientation decides which vertex comes first: with 1 the start is vs, with -1 it
    // is ve.
    return (start == (_orientation == 1)) ? vs : ve;
  }
  // A track reduced to a vertex is its own start and end.
  return track->GetDimension() == 0 ? static_cast<KROVertex*>(track) : nullptr;
}

KROVertex* KROTopRibTopNuplet::GetStartVertex(int32_t index) const { return Bound(index, true); }
KROVertex* KROTopRibTopNuplet::GetEndVertex(int32_t index) const { return Bound(index, false); }

// Answers the stored vertex alone, without the fallback of Bound, so null means none was set for
// that side.
KROVertex* KROTopRibTopNuplet::IsTrackToSplit(int side, int32_t index) const {
  if (!InRange(index)) return nullptr;
  return side == -1 ? _starts[index] : _ends[index];
}
