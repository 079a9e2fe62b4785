#ifndef KROExtrude_h
#define KROExtrude_h
#include <cstdint>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeomAlgosExport.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROSurParam.h"

class KROCurve;
class KROGeoFactory;
class KROGeometry;
class KROPoint;
class KROSurface;

namespace kro_platform {
namespace sweep {
class SweptCell;
}
}  // namespace kro_platform

// How a profile moves along a center: the frame that carries the profile
// from where it lies to its place at a center point. The profile is swept
// cell by cell: a point along a center curve gives a curve, a curve a
// surface; a profile cell at a center point is the profile cell moved by
// the frame there (KROExtrude, KROExtruded).
class KRO_GEOMALGOS_EXPORT KROExtrudeDef {
 public:
  virtual ~KROExtrudeDef();
  KROExtrudeDef(const KROExtrudeDef&) = delete;
  KROExtrudeDef& operator=(const KROExtrudeDef&) = delete;

  // The factory receiving the swept geometry.
  KROGeoFactory* GetFactory() const { return _factory; }
  // 1 linear (translation), 2 circular (rotation about an axis).
  virtual int GetKind() const = 0;
  // The transformation carrying the profile to its place at a center point.
  virtual KROMathTransformation GetFrame(const KROMathPoint& centerPoint) const = 0;
  // The velocity of a point x of the moved profile (already at its place
  // for the center point p) when the center point moves with velocity dp.
  // Raises KROGeoOpInError "GeoOpInOnAxis" for a circular sweep whose
  // center point lies on the axis.
  virtual KROMathVector GetVelocity(const KROMathPoint& x, const KROMathPoint& p, const KROMathVector& dp) const = 0;
  // The sweep direction (unit) at a point of a surface for a center curve:
  // the velocity there when the center runs along the curve in its own
  // sense. Raises KROGeoOpInError for a null surface or curve, and
  // "GeoOpInOnAxis" where the motion is null (a point on a circular
  // sweep's axis).
  KROMathDirection GetDeriv(KROSurface* surface, const KROSurParam& param, KROCurve* center) const;
  // The center curves of a general sweep, each with its orientation in the
  // center (+1 or -1); the same count of each, else KROGeoOpInError.
  // Kept for the caller; the linear and circular kinds do not need them.
  void SetCenterCurves(const KROListPtr<KROCurve>& curves, const std::vector<int>& orientations);
  int GetNbCenterCurves() const { return static_cast<int>(_curves.size()); }
  // Curve i (from 0) and its orientation.
  KROCurve* GetCenterCurve(int i, int* orientation = nullptr) const;
  // The center point where the profile lies (the frame there is the
  // identity), for a general sweep whose chain starts with a straight run
  // before that point; null (the default): the chain's start. Kept until
  // changed; the linear and circular kinds ignore it.
  void SetPlacement(const KROMathPoint* point);
  const KROMathPoint* GetPlacement() const { return _placed ? &_placement : nullptr; }

  // The 3D curves the swept cells make of planar profile and center
  // pcurves, shared by the cells of one definition where the cells only
  // read them (internal).
  struct PlanarImages;
  PlanarImages& GetPlanarImages() const;
  // While on, the swept cells read each profile or center point's position
  // once and keep it: for a caller that makes many cells of the same
  // points and moves none of them meanwhile. Switching it either way
  // forgets the kept positions; off by default.
  void KeepPointPositions(bool keep) const;
  // The position of a profile or center point (kept while asked to).
  KROMathPoint PointPosition(KROPoint* point) const;

 protected:
  // A null factory raises KROGeoOpInError.
  explicit KROExtrudeDef(KROGeoFactory* factory);
  // Called when the center curves change.
  virtual void CenterCurvesChanged() {}

 private:
  KROGeoFactory* _factory;
  std::vector<KROCurve*> _curves;
  std::vector<int> _orientations;
  bool _placed = false;
  KROMathPoint _placement;
  mutable std::unique_ptr<PlanarImages> _images;
  struct KeptPoint {
    const KROPoint* point;
    int32_t tag;
    KROMathPoint at;
  };
  mutable bool _keepPoints = false;
  mutable std::vector<KeptPoint> _points;
};

// Translation along a straight center: at center point p the profile is
// moved by p - origin.
class KRO_GEOMALGOS_EXPORT KROExtrudeDefLinear : public KROExtrudeDef {
 public:
  explicit KROExtrudeDefLinear(KROGeoFactory* factory, const KROMathPoint& origin = KROMathPoint(0.0, 0.0, 0.0));
  int GetKind() const override { return 1; }
  KROMathTransformation GetFrame(const KROMathPoint& centerPoint) const override;
  KROMathVector GetVelocity(const KROMathPoint& x, const KROMathPoint& p, const KROMathVector& dp) const override;
  const KROMathPoint& GetOrigin() const { return _origin; }

 private:
  KROMathPoint _origin;
};

// Rotation about an axis (origin and third direction): at center point p
// the profile is turned by the angle of p about the axis, measured from the
// axis's first direction, so a profile lying in the half plane of the first
// direction is at its place for a center point of angle 0.
class KRO_GEOMALGOS_EXPORT KROExtrudeDefCircular : public KROExtrudeDef {
 public:
  KROExtrudeDefCircular(KROGeoFactory* factory, const KROMathAxis& axis);
  int GetKind() const override { return 2; }
  KROMathTransformation GetFrame(const KROMathPoint& centerPoint) const override;
  KROMathVector GetVelocity(const KROMathPoint& x, const KROMathPoint& p, const KROMathVector& dp) const override;
  const KROMathAxis& GetAxis() const { return _axis; }
  // Angle (radians, in (-pi, pi]) of a point about the axis.
  double GetAngle(const KROMathPoint& p) const;

 private:
  KROMathAxis _axis;
};

// Sweep along a chain of center curves (SetCenterCurves, before any
// frame is asked) with a rotation-minimising moving frame (corrected
// Frenet): at a center point the profile, placed at the start of the first
// center curve, is carried along the chain, the frame continuing across the
// joins. Swept surfaces are NURBS approximations within a tenth of the
// resolution; a profile point's trail likewise.
class KRO_GEOMALGOS_EXPORT KROExtrudeDefSweep : public KROExtrudeDef {
 public:
  explicit KROExtrudeDefSweep(KROGeoFactory* factory);
  ~KROExtrudeDefSweep() override;
  int GetKind() const override { return 4; }
  // The frame turns with the chain where two center curves meet at an
  // angle (see GetCornerMitre); at such a joint it is the later curve's,
  // already turned. Raises KROGeoOpInError "GeoOpInNoCenter" without center
  // curves and "GeoOpInBadCenter" for a point off them (beyond the
  // resolution).
  KROMathTransformation GetFrame(const KROMathPoint& centerPoint) const override;
  KROMathVector GetVelocity(const KROMathPoint& x, const KROMathPoint& p, const KROMathVector& dp) const override;
  // The mitre at the joint between center curves joint - 1 and joint (in
  // the chain's order, 1 <= joint < GetNbCenterCurves()), where the chain
  // turns. `turn` is the rotation about the corner that brings the incoming
  // tangent onto the outgoing one (about their cross product, by their
  // angle). `mitre` carries the start profile onto the bisecting plane of
  // the corner (through the corner, normal to the sum of the two unit
  // tangents): the frame at the end of the incoming curve, then the
  // projection along the incoming tangent. The profile carried by the turned
  // frame, projected along the outgoing tangent, lands on the same points,
  // so two legs cut there meet without a gap. False, with the arguments
  // untouched, where the joint is tangent (within the angular resolution),
  // reverses, or the curves do not meet within the resolution; raises
  // "GeoOpInNoCenter" without center curves and "GeoOpInBadCenter" for a
  // joint out of range.
  bool GetCornerMitre(int joint, KROMathTransformation& turn, KROMathTransformation& mitre) const;

  struct Frames;
  // The frames of the chain, built on first use (internal).
  const Frames& GetFrames() const;

 protected:
  void CenterCurvesChanged() override;

 private:
  mutable std::unique_ptr<Frames> _frames;
};

// One swept cell of an extrusion definition: a profile geometry (a point, a
// curve or edge curve over its current limits, a surface) swept along or
// placed at a center geometry (a point, or a curve over its current
// limits). The geometry is made in the definition's factory on the first
// GetResult and belongs to the factory.
class KRO_GEOMALGOS_EXPORT KROExtrude {
 public:
  // The neighbours are the extrusions of the cells that this one bounds or
  // is bounded by; they are not needed by the linear and circular kinds and
  // are kept for the caller. Raises KROGeoOpInError for a null definition,
  // profile or center, or a profile or center of a kind that cannot be
  // swept.
  KROExtrude(KROGeometry* profile, KROGeometry* center, const KROListPtr<KROExtrude>& neighbours,
             KROExtrudeDef* definition);
  ~KROExtrude();
  KROExtrude(const KROExtrude&) = delete;
  KROExtrude& operator=(const KROExtrude&) = delete;

  // The swept geometry: a Cartesian point (point at a point), an edge curve
  // (point along a curve, curve at a point), a surface (curve along a curve,
  // surface at a point); null for a surface along a curve (a volume) and
  // for a sweep that collapses (a point on a circular sweep's axis, a line
  // along itself).
  KROGeometry* GetResult();
  // The geometry of this cell on a cell it bounds, `other` being that cell's
  // extrusion: for an edge swept from a profile point, g1 the point on the
  // profile curve of `other` and g2 the center curve: its pcurve on
  // other's surface; for an edge placed at a center point, g1 the profile
  // curve and g2 the center point: its pcurve on the surface swept along
  // the center curve, or with g1 a pcurve on the profile surface, that
  // pcurve on the surface placed at the same center point; for a point
  // placed at a center point: its point on other's edge curve. Null when
  // `other` has no result or the pair does not meet.
  KROGeometry* GetResult(KROGeometry* g1, KROGeometry* g2, KROExtrude* other);
  // 1 when the result's own sense (its normal Su x Sv, or its curve's
  // direction) is opposite to the swept sense (profile tangent x sweep
  // velocity, or the profile curve's direction, or the sweep velocity).
  int IsOrientationChanged();
  const KROListPtr<KROExtrude>& GetNeighbours() const { return _neighbours; }

 private:
  std::unique_ptr<kro_platform::sweep::SweptCell> _cell;
  KROListPtr<KROExtrude> _neighbours;
};
#endif
