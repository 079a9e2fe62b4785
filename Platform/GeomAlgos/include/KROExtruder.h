#ifndef KROExtruder_h
#define KROExtruder_h
#include <cstddef>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROExtrude.h"
#include "KROGeomAlgosExport.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"

class KROBody;
class KROEdge;
class KROExtruded;
class KROSetOfCrvParams;
class KROVertex;

// Maker of swept cells (KROExtruded) for a whole sweep: it knows the profile
// and center bodies, reuses the surfaces of co-operands that a swept
// surface coincides with, and tells which center vertices are corners (not
// tangent continuous). The frame is that of its extrusion definition.
class KRO_GEOMALGOS_EXPORT KROExtruder {
 public:
  virtual ~KROExtruder();
  KROExtruder(const KROExtruder&) = delete;
  KROExtruder& operator=(const KROExtruder&) = delete;

  KROGeoFactory* GetFactory() const { return _def->GetFactory(); }
  const KROExtrudeDef& GetDefinition() const { return *_def; }
  void SetCenterBody(KROBody* center) { _center = center; }
  void SetProfileBody(KROBody* profile) { _profile = profile; }
  KROBody* GetCenterBody() const { return _center; }
  KROBody* GetProfileBody() const { return _profile; }
  // Surfaces that a swept surface may be replaced by when identical (the
  // list is copied; null clears it).
  void SetExistingSurfaces(const KROListPtr<KROSurface>* surfaces);
  void SetCenterCurves(const KROListPtr<KROCurve>& curves, const std::vector<int>& orientations) {
    _def->SetCenterCurves(curves, orientations);
  }
  void SetPlacement(const KROMathPoint* point) { _def->SetPlacement(point); }
  KROMathDirection GetDeriv(KROSurface* surface, const KROSurParam& param, KROCurve* center) const {
    return _def->GetDeriv(surface, param, center);
  }
  KROMathTransformation GetFrame(const KROMathPoint& centerPoint) const { return _def->GetFrame(centerPoint); }
  // The vertices of the center body's first domain where two of its edges
  // meet without a common tangent (angular resolution), in wire order, and
  // the edges at them with the parameter ranges of their vertices. Empty
  // without a center body.
  void GetDiscontinuityVerticesOnCenter(KROListPtr<KROVertex>& vertices, KROListPtr<KROEdge>& edges,
                                        std::vector<KROCrvLimits>& limits) const;
  // One swept cell: profile and center geometry with their limits (null:
  // the curve's current ones; used for curves only), the extruded cells
  // around it with their geometries and signs (kept for the caller), and
  // whether the center is tangent continuous at a center point. The caller
  // owns the result. Raises as KROExtrude's constructor.
  KROExtruded* CreateExtruded(KROGeometry* profile, const KROCrvLimits* profileLimits, KROGeometry* center,
                              const KROCrvLimits* centerLimits, const KROListPtr<KROExtruded>& neighbours,
                              const KROListPtr<KROGeometry>& geometries, const std::vector<int>& signs,
                              int continuity);

 protected:
  explicit KROExtruder(std::unique_ptr<KROExtrudeDef> definition);

 private:
  std::unique_ptr<KROExtrudeDef> _def;
  KROBody* _center = nullptr;
  KROBody* _profile = nullptr;
  std::vector<KROSurface*> _existing;
};

// Translation along a straight center, the profile at `origin` (as
// KROExtrudeDefLinear).
class KRO_GEOMALGOS_EXPORT KROExtruderByLine : public KROExtruder {
 public:
  KROExtruderByLine(KROGeoFactory* factory, const KROMathPoint& origin);
};

// Rotation about an axis (as KROExtrudeDefCircular).
class KRO_GEOMALGOS_EXPORT KROExtruderByCircle : public KROExtruder {
 public:
  KROExtruderByCircle(KROGeoFactory* factory, const KROMathAxis& axis);
};

// Sweep along center curves with a rotation-minimising frame (as
// KROExtrudeDefSweep); give the curves with SetCenterCurves.
class KRO_GEOMALGOS_EXPORT KROExtruderBySweep : public KROExtruder {
 public:
  explicit KROExtruderBySweep(KROGeoFactory* factory);
};

// One cell made by an extruder; its answers are KROExtrude's.
class KRO_GEOMALGOS_EXPORT KROExtruded {
 public:
  ~KROExtruded();
  KROExtruded(const KROExtruded&) = delete;
  KROExtruded& operator=(const KROExtruded&) = delete;

  // Without arguments: the swept geometry; with them, the geometry of this
  // cell on the neighbouring cell `other` (g3 is the geometry linking the
  // two cells, not needed by the linear and circular kinds).
  KROGeometry* GetResult(KROGeometry* g1 = nullptr, KROGeometry* g2 = nullptr, KROExtruded* other = nullptr,
                         KROGeometry* g3 = nullptr);
  int IsOrientationChanged();
  // The parameters of the result curve at which the result edge is to be
  // split, in increasing order; null when it is not. Only a profile curve
  // placed at a corner of the center (continuity 0) is split: where it
  // crosses the corner's hinge plane, the plane through the corner that
  // holds the incoming tangent and the normal of the plane of the two
  // tangents. On one side of it the walls of the two center edges overlap
  // (inside the bend), on the other they open (outside), so a curve that
  // crosses it changes how its walls meet. Crossings within the resolution
  // of the plane at the curve's ends count (the caller keeps those strictly
  // inside its edge). The set is kept by the extruded cell.
  KROSetOfCrvParams* GetCuttingParams() const;
  int GetContinuity() const { return _continuity; }
  // A sweep makes and drops its extruded cells by the dozen: their blocks
  // are kept for reuse.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;

 private:
  friend class KROExtruder;
  KROExtruded(std::unique_ptr<kro_platform::sweep::SweptCell> cell, int continuity);
  std::unique_ptr<kro_platform::sweep::SweptCell> _cell;
  int _continuity;
  // The hinge plane of the corner the cell is placed at (unit normal), when
  // it is at one.
  bool _atCorner = false;
  KROMathPoint _corner;
  KROMathVector _hingeNormal;
  mutable bool _cutsDone = false;
  mutable std::unique_ptr<KROSetOfCrvParams> _cuts;
};
#endif
