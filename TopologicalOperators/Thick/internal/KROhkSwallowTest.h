#ifndef KROhkSwallowTest_h
#define KROhkSwallowTest_h
// Whether a face rep lies inside the matter of an outward offset, for the
// selection of the volume reps.
//
// When every face of the domain moves outwards by one value d, the result
// holds every point closer than d to the input body (the offset with
// intersection joins holds the rounded one). The result's boundary is made
// of whole face reps, none of whose points is closer than d to the input:
// a face rep with an inner point closer than d is therefore no boundary,
// and the volume reps on both its sides are matter. Such a face rep (the
// offset of a face swallowed by the collisions around it, or a piece of
// an offset surface carried across the matter) must not vote against the
// volume reps it bounds. The distance is bounded from above by points of
// the input found on its faces and edges, so that a face rep is only said
// swallowed when such a point is certainly closer than d.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "KROBrepOpsExport.h"

class KRODomain;
class KROEdge;
class KROFace;
class KROMathPoint;
class KROhkContext;
class KROhkFaceRep;

class KRO_BREPOPS_EXPORT KROhkSwallowTest {
 public:
  // On the run context and the domain rebuilt (not owned). The test is
  // off (IsSwallowed answers false) unless every face of the domain has
  // one offset value above the run's tolerance.
  KROhkSwallowTest(KROhkContext* context, KRODomain* domain);
  KROhkSwallowTest(const KROhkSwallowTest&) = delete;
  KROhkSwallowTest& operator=(const KROhkSwallowTest&) = delete;

  bool IsOn() const { return _offset > 0; }
  // True when a point inside the face rep is closer to the input body
  // than the offset by more than the run's tolerance (answers kept).
  bool IsSwallowed(KROhkFaceRep* faceRep);
  // An upper bound of the distance from the point to the input body: the
  // nearest point found on its faces (a foot inside the face) and edges.
  double DistanceBound(const KROMathPoint& point) const;

 private:
  KROhkContext* _context;
  double _offset = 0;
  std::vector<KROFace*> _faces;
  std::vector<KROEdge*> _edges;
  std::unordered_map<const KROhkFaceRep*, bool> _answers;
};

#endif
