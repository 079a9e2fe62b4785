#ifndef KROIntersectionVertexSur_h
#define KROIntersectionVertexSur_h
#include <memory>
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROIntersectionSign.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROSurface;

// Intersection of the neighbourhood of a vertex with a knife surface S.
// The vertex is surrounded by n sides taken as a closed fan (side n - 1
// adjoins side 0): side i lies on surfaces[i]; params[2 i] and
// params[2 i + 1] are the vertex's parameters on it at its start edge
// (shared with side i - 1, direction n(i-1) x n(i)) and at its end edge
// (shared with side i + 1). When the vertex lies on S within the
// resolution, the half-directions along which S leaves the vertex on each
// side (n_S x n_i, or the singular analysis where S touches the side) are
// sorted: strictly inside side i's sector, a vertex-by-face point of side
// i; along the edge at the start of side i on both adjoining sides, a
// vertex-by-edge point of index i; within the angular resolution of an
// edge on one side only, a mixed point of index 2 i (the start edge of
// side i) or 2 i + 1 (its end edge). Each point's signature is the sign of
// (n_i x n_S) . t, t its half-direction. The vertex itself is the
// (compact) solution only when it lies on S and no half-direction decides;
// the lists are then empty. Sectors are the convex cones between their two
// edge directions.
class KRO_GEOMALGOS_EXPORT KROIntersectionVertexSur : public KROGeoOperator {
 public:
  // Null factory, surfaces or knife, or n < 1, raise KROGeoOpInError.
  KROIntersectionVertexSur(KROGeoFactory* factory, int n, KROSurface* const surfaces[], const KROSurParam params[],
                           KROSurface* knife);
  ~KROIntersectionVertexSur() override;
  void HoldDomain(const KROSurLimits& box);
  void Run() override;

  int IsVertexSolution();
  // The knife parameters of the vertex (compact solution) or of the current point.
  void GetSurfaceParam(KROSurParam& onKnife);

  int GetNumberOfVBFPoints();
  void BeginningVBFPoint();
  int NextVBFPoint();
  void GetVBFPoint(int& side, KROSurParam& onSide, KROIntersectionSign& signature);

  int GetNumberOfVBEPoints();
  void BeginningVBEPoint();
  int NextVBEPoint();
  void GetVBEPoint(int& index, KROIntersectionSign& signature);

  int GetNumberOfMixedPoints();
  void BeginningMixedPoint();
  int NextMixedPoint();
  void GetMixedPoint(int& index, KROIntersectionSign& signature);
  // The current mixed point's parameters on its side's surface.
  void GetSurfaceParamMixed(KROSurParam& onSide);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

KRO_GEOMALGOS_EXPORT KROIntersectionVertexSur* CreateIntersection(KROGeoFactory* factory, int n,
                                                                  KROSurface* const surfaces[],
                                                                  const KROSurParam params[], KROSurface* knife,
                                                                  int skill = 1);
#endif
