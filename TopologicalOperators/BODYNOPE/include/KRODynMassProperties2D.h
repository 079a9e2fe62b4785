#ifndef KRODynMassProperties2D_h
#define KRODynMassProperties2D_h
#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"

// Abstract mass-property calculator of the dynamic operator layer (made by
// its creation function, KRODynMassPropertiesCreate.h; deleted by the
// caller).
// Area and centre of gravity of a list of faces.
// No data; copies copy nothing.
class KRO_BREPOPS_EXPORT KRODynMassProperties2D {
 public:
  KRODynMassProperties2D() {}
  virtual ~KRODynMassProperties2D() {}
  KRODynMassProperties2D(const KRODynMassProperties2D&) {}
  KRODynMassProperties2D& operator=(const KRODynMassProperties2D&) { return *this; }
  virtual double GetArea() = 0;
  virtual KROMathPoint GetCenterOfGravity() = 0;
};

#endif
