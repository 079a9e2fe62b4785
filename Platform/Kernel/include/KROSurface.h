#ifndef KROSurface_h
#define KROSurface_h
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathTransformation1D.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

// A surface of the kernel. (u, v) parameters; maximal limits (the domain
// where the surface exists) and current limits inside them. Derivatives are
// taken with respect to the surface's own parameters, and the normal is
// Su x Sv for every kind of surface.
class KROMathCircle;

class KRO_KERNEL_EXPORT KROSurface : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROSurface)
 public:
  virtual void GetLimits(KROSurLimits& limits) const = 0;
  // Raises KROGeoObInError "GeoObInLimits" for empty limits or limits
  // outside the maximal ones (beyond the factory resolution).
  virtual void SetLimits(const KROSurLimits& limits) = 0;
  virtual void GetMaxLimits(KROSurLimits& limits) const = 0;

  // Point, first and second derivatives at (u, v); null outputs are skipped.
  virtual void Evaluate(double u, double v, KROMathPoint* point, KROMathVector* su = nullptr,
                        KROMathVector* sv = nullptr, KROMathVector* suu = nullptr, KROMathVector* suv = nullptr,
                        KROMathVector* svv = nullptr) const = 0;
  // Unit normal along Su x Sv (at a pole, its limit). Answers 0 when the
  // normal is not defined there (normal left unchanged).
  virtual int EvaluateNormal(double u, double v, KROMathDirection& normal) const = 0;

  // Closure and periodicity per direction; periods are 0 in directions
  // that are not periodic.
  virtual int IsUClosed() const = 0;
  virtual int IsVClosed() const = 0;
  virtual int IsUPeriodic() const = 0;
  virtual int IsVPeriodic() const = 0;
  virtual double GetUPeriod() const = 0;
  virtual double GetVPeriod() const = 0;

  // Parameters of the point of the surface closest to p within the limits
  // (the current limits when null). Answers 1 when found; distance
  // (optional) is the distance from p.
  virtual int GetParamOfPoint(const KROMathPoint& p, KROSurParam& param, const KROSurLimits* limits = nullptr,
                              double* distance = nullptr) const = 0;

  // 1 when the side of the parameter box between the two corners (which
  // share u or v) collapses to one point (a pole), 0 when it is a true curve.
  virtual int IsDegenerateSide(const KROSurParam& corner1, const KROSurParam& corner2) const = 0;

  // 3D box over the given limits (the current limits when null).
  virtual void GetBoundingBox(KROMathBox& box, const KROSurLimits* limits = nullptr) const = 0;

  // Parameter transformations x -> a x + b in u and v: a is the 3D length of
  // one unit of parameter in that direction, b is 0. Answered (1) by planes,
  // offset surfaces of planes and cylinders; other kinds answer 0 and leave
  // the outputs as the identity.
  virtual int GetParamTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const = 0;

  // Which iso lines are circles: 0 none, 1 those at constant u, 2 those at
  // constant v, 3 both. Cylinders and cones (2), spheres and tori (3),
  // surfaces of revolution (1, and 3 when the profile is a circle in a
  // plane through the axis), blend surfaces of a ball (1), offsets as their
  // base, extrusions of a circle (2); other kinds 0.
  virtual int GetCircularIsos() const;
  // The circle carrying the iso line of the kind (1 constant u, 2 constant
  // v) through p, centred on its centre, its first direction towards the
  // point at p and its normal turning it in the sense of the running
  // parameter; a new object the caller deletes. Null where that iso is not
  // an exact circle (a kind whose isos are not circles, or a pole where the
  // circle shrinks to a point).
  virtual KROMathCircle* CreateIsoCircle(int kind, const KROSurParam& p) const;

  // ---- helpers built on the operations above
  void SetLimitsToMax();
  void Eval(const KROSurParam& p, KROMathPoint* point, KROMathVector* su = nullptr, KROMathVector* sv = nullptr,
            KROMathVector* suu = nullptr, KROMathVector* suv = nullptr, KROMathVector* svv = nullptr) const;
  KROMathPoint EvalPoint(double u, double v) const;
  KROMathPoint EvalPoint(const KROSurParam& p) const;
  // Unit normal; raises KROGeoObIntError "GeoObIntNoNormal" where undefined.
  KROMathDirection EvalNormal(const KROSurParam& p) const;
  // Moves a parameter by whole periods into the limits (the maximal limits
  // when null). Answers 1 when the parameter lies in the limits afterwards.
  int AdjustParamInSurface(KROSurParam& p, const KROSurLimits* limits = nullptr) const;
  // "Degenerate near this parameter": a first derivative shorter than the
  // factory resolution.
  int IsDegenerateNear(const KROSurParam& p) const;
  // "Normal unstable near this parameter": the normal turns by more than
  // half a degree within one resolution around it (or is undefined).
  int IsNormalUnstableNear(const KROSurParam& p) const;

 protected:
  KROSurface() = default;
};

KRO_DECLARE_LISTPTR(KROSurface);
#endif
