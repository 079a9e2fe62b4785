#ifndef KROPlane_h
#define KROPlane_h
#include "KROMathPlane.h"
#include "KROSurface.h"

// Plane; (u, v) are coordinates along the two orthonormal directions of its
// frame, in length units (scaled by the ratio of any similitude applied
// since creation: see GetParamTransformations).
class KRO_KERNEL_EXPORT KROPlane : public KROSurface {
  KRO_DECLARE_INTERFACE(KROPlane)
 public:
  // Origin (parameters (0, 0)), unit directions of u and v, normal = first ^ second.
  virtual KROMathPlane GetMathPlane() const = 0;

  KROMathPoint GetOrigin() const { return GetMathPlane().GetOrigin(); }
  KROMathDirection GetNormal() const { return GetMathPlane().GetNormal(); }

 protected:
  KROPlane() = default;
};
#endif
