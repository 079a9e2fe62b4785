#ifndef KROTopRibTopNuplet_h
#define KROTopRibTopNuplet_h
// The topological outputs of one nuplet as plain data: per support (from
// 1) the track cell and the vertices where the track starts and ends when
// they are not its own bounds, and the nuplet's orientation along its
// tracks. Code handling tracks without a full nuplet derives from it.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROVertex.h"

class KROBody;

class KRO_BREPOPS_EXPORT KROTopRibTopNuplet {
 public:
  // n supports, every entry null, orientation +1.
  explicit KROTopRibTopNuplet(int32_t n);
  KROTopRibTopNuplet(const KROTopRibTopNuplet& other) = default;
  KROTopRibTopNuplet& operator=(const KROTopRibTopNuplet& other) = default;
  virtual ~KROTopRibTopNuplet();

  // Destroys the edge tracks in the body (each edge once) and nulls every
  // track; the start and end vertices stay.
  virtual void Clear(KROBody* body);
  // The caller keeps the index within 1..n.
  virtual void AddTrack(KROCell* cell, int32_t index);
  // Replaces the track unless an expected cell is given and differs (then
  // null); answers the former track.
  virtual KROCell* ChangeTrack(KROCell* cell, int32_t index, KROCell* expected = nullptr);
  // Side -1 the start vertex, any other the end vertex; answers the former.
  virtual KROVertex* ChangeEndVertex(KROVertex* vertex, int32_t index, int side);
  virtual void AddStartVertex(KROVertex* vertex, int32_t index);
  virtual void AddEndVertex(KROVertex* vertex, int32_t index);
  virtual void SetOrientation(int32_t orientation);
  virtual int32_t GetNumberOfTracks() const;
  // Null outside 1..n.
  virtual KROCell* GetTrack(int32_t index) const;
  // The stored vertex, else an edge track's bound at that end (taking the
  // orientation), else the track itself (a vertex track, or null).
  virtual KROVertex* GetStartVertex(int32_t index) const;
  virtual KROVertex* GetEndVertex(int32_t index) const;
  virtual int32_t GetOrientation() const;
  // The stored vertex of that end (side -1 start), null when the track ends
  // on its own bound.
  virtual KROVertex* IsTrackToSplit(int side, int32_t index) const;

 private:
  KROVertex* Bound(int32_t index, bool start) const;
  bool InRange(int32_t index) const { return index >= 1 && index <= _tracks.Size(); }

  KROListPtrKROCell _tracks;
  KROListPtrKROVertex _starts;
  KROListPtrKROVertex _ends;
  int32_t _orientation = 1;
};

#endif
