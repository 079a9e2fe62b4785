#ifndef KROPointOnNuplet_h
#define KROPointOnNuplet_h
// Points on a nuplet while its tracks are cut: a parameter on one track and,
// per support, the vertex of that support's track there, the piece to split
// when it has no vertex yet, the piece that follows and the support. The
// per-support entries of one cutting run live in one growable block.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROCrvParam.h"

class KROCurve;
class KROEdge;
class KROTopRibGeoNuplet;
class KROTopRibSupport;
class KROVertex;

struct KRO_BREPOPS_EXPORT KROPointOnSupport {
  KROVertex* vertex = nullptr;
  KROEdge* edgeToCut = nullptr;
  KROEdge* nextEdge = nullptr;
  KROTopRibSupport* support = nullptr;
};

// Entries of p points of n supports in one block (slot k: entries k n to
// k n + n - 1). The block is owned and not copied.
class KRO_BREPOPS_EXPORT KROArrayOfPointOnSupport {
 public:
  KROArrayOfPointOnSupport(void* unused, int32_t perPoint);
  ~KROArrayOfPointOnSupport();
  KROArrayOfPointOnSupport(const KROArrayOfPointOnSupport&) = delete;
  KROArrayOfPointOnSupport& operator=(const KROArrayOfPointOnSupport&) = delete;

  // Room for `extra` more point slots (the slots in use are kept).
  void ReAllocateMemory(int32_t extra);
  // Hands out `k` slots after the ones in use; answers the first.
  int32_t TakeSlots(int32_t k);
  int32_t GetCapacity() const { return _capacity; }
  int32_t GetCount() const { return _count; }
  int32_t GetEntriesPerPoint() const { return _perPoint; }
  KROPointOnSupport& Entry(int32_t i) { return _entries[i]; }

 private:
  KROPointOnSupport* _entries;
  int32_t _capacity;
  int32_t _count;
  int32_t _perPoint;
};

class KRO_BREPOPS_EXPORT KROPointOnNuplet {
 public:
  KROPointOnNuplet() = default;
  KROPointOnNuplet(int32_t supports, KROArrayOfPointOnSupport* block, int32_t slot, KROTopRibGeoNuplet* solution);
  // The merge of two points of one block (written into the entries of the
  // point with more supports; the caller deletes both afterwards).
  KROPointOnNuplet(KROPointOnNuplet* first, KROPointOnNuplet* second);
  // Copies share the entries.
  KROPointOnNuplet(const KROPointOnNuplet&) = default;
  KROPointOnNuplet& operator=(const KROPointOnNuplet&) = default;
  virtual ~KROPointOnNuplet();

  // Support i (1..n) of the point.
  void SetVertex(int i, KROVertex* v) { At(i).vertex = v; }
  void SetEdgeToCut(int i, KROEdge* e) { At(i).edgeToCut = e; }
  void SetNextEdge(int i, KROEdge* e) { At(i).nextEdge = e; }
  void SetSupport(int i, KROTopRibSupport* s) { At(i).support = s; }
  KROVertex* GetVertex(int i) const { return At(i).vertex; }
  KROEdge* GetEdgeToCut(int i) const { return At(i).edgeToCut; }
  KROEdge* GetNextEdge(int i) const { return At(i).nextEdge; }
  KROTopRibSupport* GetSupport(int i) const { return At(i).support; }
  int32_t GetNumberOfSupports() const { return _supports; }
  int32_t GetSupportIndex() const { return _supportIndex; }
  const KROCrvParam& GetParam() const { return _param; }
  void SetParam(int32_t supportIndex, const KROCrvParam& p) {
    _supportIndex = supportIndex;
    _param = p;
  }
  KROTopRibGeoNuplet* GetGeoNuplet() const { return _solution; }

  // Places the point between two consecutive pieces of support i's track
  // (a previous and / or a next edge) on the track curve.
  virtual void SetPointOnSupport(KROTopRibSupport* support, int i, KROEdge* previous, KROEdge* next,
                                 KROCurve* track);

 private:
  KROPointOnSupport& At(int i) const { return _block->Entry(_first + i - 1); }

  int32_t _supports = 0;
  KROArrayOfPointOnSupport* _block = nullptr;
  int32_t _first = 0;
  int32_t _supportIndex = 0;
  KROCrvParam _param;
  KROTopRibGeoNuplet* _solution = nullptr;
};
KRO_DECLARE_LISTPTR(KROPointOnNuplet);

// Order of two points along the nuplet (-1, 0, +1).
KRO_BREPOPS_EXPORT int32_t ComparePointsOnNuplet(const KROPointOnNuplet* p, const KROPointOnNuplet* q);
// Replaces the n consecutive points from position p (from 1) by their merge.
KRO_BREPOPS_EXPORT void MergePointsOnNuplet(KROListPtrKROPointOnNuplet& points, int32_t p, int32_t n);

#endif
