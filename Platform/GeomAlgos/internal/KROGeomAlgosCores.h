#ifndef KROGeomAlgosCores_h
#define KROGeomAlgosCores_h
// Internal to the platform libraries: the shared cores of the geometric
// operators that other platform libraries call directly (the topological
// operators classify points in faces and volumes with them). System code
// never includes this file.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KRODomain;
class KROEdge;
class KROFace;
class KROPCurve;
class KROCurve;
class KROSurface;
class KROVolume;

namespace kro_platform {

// One element of a loop: a pcurve run from `start` to `end` (its own
// parameters; start > end runs it backwards), with the edge use it stands
// for when it comes from a face (edge, side in the loop).
struct KROBoundaryElement {
  const KROPCurve* pcurve = nullptr;
  double start = 0.0;
  double end = 0.0;
  KROEdge* edge = nullptr;
  int16_t side = 0;
  int loop = 0;  // index of its loop, from 0
};

// Core 1, the 2D classifier: loops of pcurves on one surface, polygonised
// finely enough that the polygon stays within the tolerance of the loops in
// 3D (an arc of a plane's pcircle by a few chords, the circular segments
// between them and the arc accounted exactly); a point is on the boundary
// when it lies within the tolerance of a loop element in 3D, otherwise
// inside or outside by crossing parity in the parameter plane. On surfaces periodic in a direction the point is first
// shifted by whole periods into the loops' box. Consecutive elements whose
// ends do not meet are joined by straight segments in the parameter plane
// (a side of a face lying on a pole has no edge).
class KRO_GEOMALGOS_EXPORT KROClassifier2D {
 public:
  KROClassifier2D(const KROSurface* surface, double tolerance);
  // The loops of a face (every loop, or only `onlyLoop`), each edge use with
  // its pcurve on the face for its side. Raises KROGeoOpInError
  // "GeoOpInNoPCurve" when an edge has no pcurve on the face.
  KROClassifier2D(const KROFace* face, double tolerance, const KRODomain* onlyLoop = nullptr);
  ~KROClassifier2D();
  KROClassifier2D(const KROClassifier2D&) = delete;
  KROClassifier2D& operator=(const KROClassifier2D&) = delete;

  // Adds a loop (elements in order); answers its index (from 0).
  int AddLoop(const std::vector<KROBoundaryElement>& elements);

  // 1 inside, -1 outside, 0 on the boundary; then `element` (from 0) and
  // `param` (its pcurve parameter) name the nearest boundary point.
  int Classify(const KROSurParam& uv, int* element = nullptr, double* param = nullptr) const;
  int Classify(double u, double v, int* element = nullptr, double* param = nullptr) const;

  int GetNbLoops() const;
  int GetNbElements() const;
  const KROBoundaryElement& GetElement(int i) const;
  // Signed area of the loop's polygon in the parameter plane (an arc of a
  // plane's pcircle with its circular segments): positive for a
  // counter-clockwise loop.
  double GetLoopArea(int loop) const;
  // 1 counter-clockwise, -1 clockwise, 0 undecided (no area).
  int GetLoopOrientation(int loop) const;
  // Box of the loops in the parameter plane (empty when there is none).
  KROSurLimits GetBox() const;
  const KROSurface* GetSurface() const;
  double GetTolerance() const;

 private:
  struct Data;
  std::unique_ptr<Data> _d;
};

// While an object of this class lives, the 2D classifiers made on its
// thread share the polygons of their loop elements: a pcurve run over the
// same range, for a classifier of the same surface and tolerance, is
// polygonised once. The pcurves must not change while it lives (it spans
// one boolean, for instance). Scopes nest: the innermost one serves.
class KRO_GEOMALGOS_EXPORT KROClassifierOutlines {
 public:
  KROClassifierOutlines();
  ~KROClassifierOutlines();
  KROClassifierOutlines(const KROClassifierOutlines&) = delete;
  KROClassifierOutlines& operator=(const KROClassifierOutlines&) = delete;

 private:
  friend class KROClassifier2D;
  struct Data;
  std::unique_ptr<Data> _d;
  KROClassifierOutlines* _outer;
};

// One face of a closed region for core 2: its surface, its classifier (its
// loops) and its box in the surface's parameters; `face` only names it.
struct KROVolumeFace {
  const KROSurface* surface = nullptr;
  const KROClassifier2D* classifier = nullptr;
  KROSurLimits box;
  const KROFace* face = nullptr;
};

// Core 2, the point in volume: 1 inside, -1 outside, 0 on the boundary of
// the region bounded by the faces, by ray casting: hits of half lines in a
// fixed set of directions with the faces' surfaces, each kept when the 2D
// classifier puts it inside its face; a hit on a face's boundary or a
// grazing hit discards the direction; the parity of the hits is confirmed by
// a second direction. On the boundary, `face` (index, from 0) and `uv` name
// the face and surface parameter. Raises KROGeoOpIntError "GeoOpIntNoRay"
// when no direction gives a clean answer.
KRO_GEOMALGOS_EXPORT int KROPointInVolume(const std::vector<KROVolumeFace>& faces, const KROMathPoint& point,
                                          double tolerance, int* face = nullptr, KROSurParam* uv = nullptr);

// The faces bounding a volume cell (every shell, in order).
KRO_GEOMALGOS_EXPORT void KROGetVolumeFaces(const KROVolume* volume, std::vector<const KROFace*>& faces);

// Point in the volume cell: as KROPointInVolume on the volume's faces.
KRO_GEOMALGOS_EXPORT int KROPointInVolumeCell(const KROVolume* volume, const KROMathPoint& point, double tolerance,
                                              const KROFace** face = nullptr, KROSurParam* uv = nullptr);

// A volume cell's faces and their classifiers made once, for classifying
// many points: each answer is KROPointInVolumeCell's. The volume must not
// change while the object lives.
class KRO_GEOMALGOS_EXPORT KROPreparedVolume {
 public:
  KROPreparedVolume(const KROVolume* volume, double tolerance);
  ~KROPreparedVolume();
  KROPreparedVolume(const KROPreparedVolume&) = delete;
  KROPreparedVolume& operator=(const KROPreparedVolume&) = delete;
  int Classify(const KROMathPoint& point, const KROFace** face = nullptr, KROSurParam* uv = nullptr) const;

 private:
  double _tolerance;
  std::vector<std::unique_ptr<KROClassifier2D>> _classifiers;
  std::vector<KROVolumeFace> _faces;
};

// The curvature bounds the coincidence proof works with: the largest normal
// curvature of a surface over a box, the largest curvature of a curve over
// [lo, hi]. Certified upper bounds: closed forms for the elementary kinds,
// control-net bounds of polynomial and rational spans and patches, an edge
// curve's reference's bound, and for curves and surfaces seen only through
// samples (images of pcurves, iso lines, sim curves) a bound from
// certified bounds of their derivatives, each refined by halving; 1e300
// when no bound exists or none is reached (an apex, a pole, a vanishing
// derivative, an object without derivative bounds).
KRO_GEOMALGOS_EXPORT double KROSurfaceBendingBound(const KROSurface* surface, const KROSurLimits& box);
KRO_GEOMALGOS_EXPORT double KROCurveBendingBound(const KROCurve* curve, double lo, double hi);
// The surface's bound read from its derivative bounds alone, as a surface
// seen only through samples gets it (refined by halving); 1e300 when the
// surface has no derivative bounds or no bound follows.
KRO_GEOMALGOS_EXPORT double KROSurfaceDerivativeBendingBound(const KROSurface* surface, const KROSurLimits& box);
// True when every point of surface a over la is proven, by subdivision,
// to lie within tol of surface b over lb (the coincidence proof of the cell
// booleans and of identical surfaces); false when it does not or no proof
// is reached.
KRO_GEOMALGOS_EXPORT bool KROSurfaceWithinSurface(const KROSurface* a, const KROSurLimits& la, const KROSurface* b,
                                                  const KROSurLimits& lb, double tol);

}  // namespace kro_platform
#endif
