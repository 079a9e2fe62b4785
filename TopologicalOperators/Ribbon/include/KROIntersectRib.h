#ifndef KROIntersectRib_h
#define KROIntersectRib_h
// Where the tracks of a ribbon cross an edge, or the tracks of a second
// ribbon: each crossing becomes a vertex shared by both, a pair of contacts
// (the first on the ribbon's support, the second on the edge or on the
// second ribbon's support) and the cutting records of the face. A short-
// lived value: made with the ribbon to walk and its settings, given what to
// intersect with, run once.
//
// A walk takes every step-th nuplet of its range (1 forward from the start,
// -1 backward from the end, 0 forward without stopping early); a directed
// walk stops after the first nuplet that gives crossings and keeps only
// the best vertex on the edge. Only nuplets whose walked support is a face
// not beyond its border (no solution flag 2) with an edge track, and that
// are no transition, are intersected.
#include <cstdint>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORawColl.h"
#include "KROSupContact.h"

class KROCell;
class KROEdge;
class KROFace;
class KROTopRib;
class KROTopRibNuplet;
class KROVertex;

class KRO_BREPOPS_EXPORT KROIntersectRib {
 public:
  // One crossing: the contact on ribbon 0's support, then the other's.
  using ContactPair = std::pair<KROSupContact, KROSupContact>;

  KROIntersectRib(KROTopRib* ribbon, int step, int32_t start, int32_t end, int32_t support);
  KROIntersectRib(const KROIntersectRib&) = default;
  KROIntersectRib& operator=(const KROIntersectRib&) = default;
  virtual ~KROIntersectRib();

  // Also walk the extra nuplets chained at the two ends of the range (while
  // their walked support is inside its cell and their track lies on a cell
  // of the body).
  void SetExtrapol(bool flag) { _extrapolate = flag; }
  void SetSameRib(bool flag) { _same = flag; }
  void SetVsRib(KROTopRib* ribbon, int step, int32_t start, int32_t end, int32_t support);
  void SetVsEdge(KROEdge* edge, int step, KROVertex* start, KROVertex* end, KROFace* face);
  // The edge is the support's track in the nuplet (with its orientation o),
  // walked with step x o: its ends are the support's contacts at ends
  // -step and step (their link cells the end cells, the face the track
  // cell of the contact at end step when it is a face); with step 0 the
  // face is the support's cell and the ends its end vertices.
  void SetVsEdgeOfNuplet(KROTopRibNuplet* nuplet, int32_t support, int step);

  // The ribbon against the edge: one pair per crossing, with the index of
  // the crossing nuplet. The body of the second ribbon's macro tool (that
  // of the ribbon against an edge) must exist: KROTopOpIntError 23.
  void Run(std::vector<ContactPair>& contacts, KRORawCollint& indices);
  // The two ribbons: the pairs, with the index of the crossing nuplet of
  // ribbon 0 (when it was walked) or of ribbon 1.
  void Run(std::vector<ContactPair>& contacts, KRORawCollint& indices0, KRORawCollint& indices1);

 private:
  std::vector<int32_t> WalkedIndices(int which) const;
  std::vector<KROTopRibNuplet*> WalkedNuplets(int which, std::vector<int32_t>& indices) const;
  bool Qualifies(KROTopRibNuplet* n, int32_t support) const;

  KROTopRib* _ribbons[2];
  int _steps[2];
  int32_t _starts[2];
  int32_t _ends[2];
  int32_t _supports[2];
  bool _extrapolate = false;
  bool _same = false;
  KROTopRibNuplet* _nuplet = nullptr;
  KROEdge* _edge = nullptr;
  int _edgeStep = 0;
  KROVertex* _edgeStart = nullptr;
  KROVertex* _edgeEnd = nullptr;
  KROFace* _face = nullptr;
  KROCell* _startLink = nullptr;
  KROCell* _endLink = nullptr;
};

#endif
