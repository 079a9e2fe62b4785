#ifndef KROCircRib_h
#define KROCircRib_h
// The circular relimitation ribbon: a relimitation ribbon between a skin
// (support 1) and a plane that rolls on the skin only over faces the plane
// cuts along circles of one radius. The planar ribbon maker builds it when
// circularity is forced, to follow a circular section across faces; the
// untwisting of a fillet restarts from where it stopped.
//
// Only the choice of the next face differs from a relimitation ribbon. The
// radius is measured on the face the ribbon stands on at its first rolling
// decision: the radius of the circular iso line of that face's surface
// through the contact's end vertex, taken among the surface's two iso
// kinds as the one the plane cuts (the parameter whose derivative runs
// further along the plane's direction is constant on the section). A
// candidate face across the link edge carries the rolling on when its own
// circle there has the same radius (within KROEpsg, relatively); otherwise
// the ribbon stops and the candidate, the link edge and the end vertex are
// recorded as a stop.
//
// Errors: TopologicalOperatorsInternalError 0x20008 ("FilletBadTopology")
// when support 1 does not stand on a face, the contact's link cell is no
// edge or the candidate is no face at a rolling decision of support 1, and
// from GetLastSupport when the end contact's base cell is no face or its
// link cell no edge.
#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROListPtr.h"
#include "KROMathDirection.h"
#include "KRORlmRib.h"
#include "KROTopRibPool.h"
#include "KROVertex.h"

class KROTopRibMacroTool;

class KRO_BREPOPS_EXPORT KROCircRib : public KRORlmRib {
  KRO_DECLARE_CLASS_POOL(KROCircRib)
 public:
  // A relimitation ribbon with no ribbon to relimit and relative
  // orientation 0 on the macro tool; `direction` is the normal of the
  // cutting plane. The radius is not measured yet, no stop is recorded.
  KROCircRib(KROTopRibMacroTool* macroTool, const KROMathDirection& direction);
  ~KROCircRib() override;
  // A ribbon owns its nuplets: never copied.
  KROCircRib(const KROCircRib&) = delete;
  KROCircRib& operator=(const KROCircRib&) = delete;

  // Support 1 only, across a link edge onto a face cut along a circle of
  // the ribbon's radius; `orientation` 1 when the candidate continues the
  // orientation of the face the contact stands on (the link edge bounds
  // the two faces in opposite senses, or the candidate is that face
  // itself, across its seam), else -1. Every other support: false.
  unsigned char IsNextRolling(int direction, KROTopRibNuplet* nuplet, int32_t index, const KROSupContact& contact,
                              KROCell* candidate, int flag, int& orientation) override;

  // The edge and face of every recorded stop at the vertex, appended in
  // the order they were recorded.
  void GetNextSupports(const KROVertex* vertex, KROListPtrKROEdge& edges, KROListPtrKROFace& faces) const;
  // The face (base cell) and the edge (link cell) of the contact on
  // support 1 of the ribbon's end nuplet at `side` (-1 start, +1 end);
  // 0x20008 when there is no such nuplet, face or edge.
  void GetLastSupport(int side, KROEdge*& edge, KROFace*& face);

  // The radius of the section (0 until the first rolling decision).
  double GetRadius() const { return _radius; }
  const KROMathDirection& GetPlaneDirection() const { return _direction; }
  // The stops, parallel lists in the order of the refusals (one entry per
  // distinct vertex, edge and face).
  const KROListPtrKROVertex& GetStopVertices() const { return _stopVertices; }
  const KROListPtrKROEdge& GetStopEdges() const { return _stopEdges; }
  const KROListPtrKROFace& GetStopFaces() const { return _stopFaces; }

  // The radius of the circle the plane of normal `direction` cuts on the
  // face through the vertex, read at the vertex's parameter on the edge's
  // pcurve in the face: the exact iso circle's radius when the surface
  // gives one, else the radius of curvature of its iso line there; 0 when
  // the iso kind the plane cuts is not circular on that surface, when the
  // plane through the vertex does not hold that circle (its normal off the
  // circle's axis by more than the factory's angular resolution, or the
  // circle's centre off the plane by more than its resolution), or the
  // vertex has no parameter on the edge in the face.
  static double CheckCircularity(KROVertex* vertex, KROEdge* edge, KROFace* face, const KROMathDirection& direction);

 private:
  void RecordStop(KROVertex* vertex, KROEdge* edge, KROFace* face);

  double _radius = 0.0;
  KROMathDirection _direction;
  KROListPtrKROVertex _stopVertices;
  KROListPtrKROEdge _stopEdges;
  KROListPtrKROFace _stopFaces;
};

#endif
