#ifndef KROM2PyxBorder_h
#define KROM2PyxBorder_h
// Where a contour of a grid surface is open, the stretch of the surface's
// parameter box from where it leaves the interior to where it comes back
// closes it. A border is that stretch as a chain of couples, each one
// straight piece along one side of the box between two surface parameters,
// with the contour v-edges touching its two ends. Two neighbour surfaces
// pair their facing couples and share one v-edge on the merged p-lines of
// both. Couples are numbered from 0 in counterclockwise order.
#include <vector>

#include "KROListPtr.h"
#include "KROM2PyxExport.h"
#include "KROM2PyxSurfUtility.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROPLine;
class KROSurface;
class KROM2PyxEngine;
class KROM2PyxFace;
class KROM2PyxSurfaceSkip;
class KROM2PyxVContour;
class KROM2PyxVEdge;
class KROM2PyxVFace;

class KRO_M2PYX_EXPORT KROM2PyxCouple {
 public:
  // A piece on a side of the box (none: across the interior); degenerate
  // when the surface collapses its side to a point.
  KROM2PyxCouple(KROSurface* surface, KROM2PyxSide side, KROM2PyxVEdge* startVEdge, const KROSurParam& start,
                 KROM2PyxVEdge* endVEdge, const KROSurParam& end);
  KROM2PyxCouple(const KROM2PyxCouple&) = delete;
  KROM2PyxCouple& operator=(const KROM2PyxCouple&) = delete;

  bool IsDegenerated() const { return _degenerated != 0; }
  // Whether the parameter lies on the piece (within 1e-9 squared of an end
  // always).
  bool IsParamInCouple(const KROSurParam& p) const;
  // The p-line from start to end, made in the surface's factory.
  KROPLine* MakePLine(KROSurface* surface) const;

  KROSurface* _surface;
  KROSurParam _start;
  KROSurParam _end;
  KROM2PyxVEdge* _startVEdge;
  KROM2PyxVEdge* _endVEdge;
  KROM2PyxVEdge* _borderVEdge = nullptr;
  KROM2PyxSide _side;
  char _degenerated = 0;
  char _prevDegenerated = 0;
  char _nextDegenerated = 0;
};

class KRO_M2PYX_EXPORT KROM2PyxBorder {
 public:
  // The whole box: four couples without v-edges, side by side.
  explicit KROM2PyxBorder(KROSurface* surface);
  // From start (where the contour's last v-edge leaves the interior)
  // counterclockwise to end (where its first v-edge enters, moved onto the
  // boundary); a walk of more than ten couples raises
  // KROInteropInternalError 0x20001.
  KROM2PyxBorder(KROSurface* surface, KROM2PyxVEdge* startVEdge, const KROSurParam& start, KROM2PyxVEdge* endVEdge,
                 const KROSurParam& end);
  // Releases the border v-edges.
  ~KROM2PyxBorder();
  KROM2PyxBorder(const KROM2PyxBorder&) = delete;
  KROM2PyxBorder& operator=(const KROM2PyxBorder&) = delete;

  KROSurface* GetSurface() const { return _surface; }
  int GetNbCouples() const { return static_cast<int>(_couples.size()); }
  KROM2PyxCouple* GetCouple(int index) const;

  // The border v-edge of couple k paired with couple j of the neighbour's
  // border (once): the merged curve of both p-lines (else a plain edge
  // curve over both, the neighbour's father face then unsuccessful), each
  // p-line reported with it.
  KROM2PyxVEdge* MakeVEdge(KROM2PyxEngine* engine, int k, KROM2PyxBorder& neighbour, int j,
                           KROM2PyxFace* neighbourFace);
  // The border v-edge of couple k of the contour's border on the side,
  // paired with the facing couple of the neighbour v-face (found by the
  // v-edges next to its ends, or the ones it owns). Null with cleaned set
  // when a border was simplified instead (the caller runs the side again);
  // no facing couple raises 0x20001.
  KROM2PyxVEdge* MakeVEdge(KROM2PyxVContour* contour, int k, KROM2PyxSide side, KROM2PyxVFace* neighbour,
                           bool& cleaned);
  int IndexOf(const KROM2PyxCouple* couple) const;

  // Enter another contour at p1 (its v-edge e1) and leave it at p2 (e2).
  void Include(KROM2PyxVEdge* e1, const KROSurParam& p1, KROM2PyxVEdge* e2, const KROSurParam& p2);
  bool IsIncluding(const KROSurParam& p1, const KROSurParam& p2) const;
  // The couples between each skip's two parameters become one degenerate
  // interior couple.
  void Relimit(const KROListPtr<KROM2PyxSurfaceSkip>* skips);

  // Couple lookups on a side: the couple whose ends touch a and b (partial
  // when only one does and the other is open), the couple owning a and b;
  // both may merge a neighbour couple into the answer. Null when none.
  KROM2PyxCouple* GetCoupleNextTo(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side, int& partial,
                                  bool lenient);
  KROM2PyxCouple* GetCoupleOwning(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side, bool loose);
  KROM2PyxCouple* GetCoupleOnSide(KROM2PyxSide side) const;
  // Couples on the side with one v-edge merged into their open neighbour.
  void SuppressEdgesOn(KROM2PyxSide side);
  // Couple r merged into its neighbour k unless a contour v-edge would be
  // lost; answers the couple count.
  int TryToRemove(int r, int k);

  void GetAdjEdges(int index, KROM2PyxVEdge*& start, KROM2PyxVEdge*& end) const;
  void GetAdjEdges(const KROM2PyxVEdge* borderVEdge, KROM2PyxVEdge*& start, KROM2PyxVEdge*& end) const;
  void GetNearestEdges(int index, KROM2PyxVEdge*& before, KROM2PyxVEdge*& after) const;
  int GetNextCornerEdges(int from, KROM2PyxVEdge* out[2]) const;
  int GetCornerEdges(KROM2PyxSide side1, KROM2PyxSide side2, KROM2PyxVEdge* out[2]) const;
  KROM2PyxVEdge* GetCornerEdge(KROM2PyxSide side, KROM2PyxSide other) const;

  bool IsContaining(const KROM2PyxVEdge* borderVEdge, int& index) const;
  KROM2PyxSide GetSide(const KROM2PyxVEdge* borderVEdge) const;
  bool IsOnSide(KROM2PyxSide side) const { return GetCoupleOnSide(side) != nullptr; }
  int NextCoupleOn(KROM2PyxSide side, int from) const;
  int NextBorderEdge(int index, KROM2PyxVEdge*& out) const;
  bool ContainsDegenerated() const;
  bool IsNextToDegeneratedOn(int index) const;
  KROM2PyxVEdge* GetAdjToDegenerated(KROM2PyxSide side) const;
  void SetStartEdgeOn(const KROM2PyxVEdge* borderVEdge, KROM2PyxVEdge* vEdge);
  void SetEndEdgeOn(const KROM2PyxVEdge* borderVEdge, KROM2PyxVEdge* vEdge);
  void Dump() const;

 private:
  void Init(KROM2PyxVEdge* startVEdge, const KROSurParam& start, KROM2PyxVEdge* endVEdge, KROSurParam end);
  void Finish();
  void Insert(int position, KROM2PyxCouple* couple);
  void Erase(int position);
  int Prev(int i) const;
  int Next(int i) const;
  KROM2PyxCouple* TryToGetCoupleNextTo(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side);
  KROM2PyxCouple* TryToGetCoupleOwning(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side);
  KROM2PyxVEdge* Pair(KROM2PyxEngine* engine, KROM2PyxCouple* c, KROM2PyxCouple* d, KROSurface* theirSurface,
                      KROM2PyxFace* neighbourFace);
  KROM2PyxCouple* GetCoupleOnAdjFace(KROM2PyxVContour* contour, int k, KROM2PyxSide side, KROM2PyxVFace* neighbour,
                                     bool& cleaned, KROM2PyxBorder*& owner);
  bool TryToCleanBorder(int k, KROM2PyxSide side, KROM2PyxVFace* neighbour);

  std::vector<KROM2PyxCouple*> _couples;
  int _max;
  KROSurface* _surface;
};

#endif
