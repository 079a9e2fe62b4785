#ifndef KRODynMassProperties3D_h
#define KRODynMassProperties3D_h
#include "KROBrepOpsExport.h"
#include "KROMath3x3Matrix.h"
#include "KROMathPoint.h"

// Abstract mass-property calculator of the dynamic operator layer (made by
// its creation function, KRODynMassPropertiesCreate.h; deleted by the
// caller).
// Volume, wet area, centre of gravity and inertia matrix of a body.
// No data; copies copy nothing.
class KRO_BREPOPS_EXPORT KRODynMassProperties3D {
 public:
  KRODynMassProperties3D() {}
  virtual ~KRODynMassProperties3D() {}
  KRODynMassProperties3D(const KRODynMassProperties3D&) {}
  KRODynMassProperties3D& operator=(const KRODynMassProperties3D&) { return *this; }
  virtual double GetVolume() = 0;
  virtual double GetWetArea() = 0;
  virtual KROMathPoint GetCenterOfGravity() = 0;
  virtual KROMath3x3Matrix GetInertiaMatrix() = 0;
};

#endif
