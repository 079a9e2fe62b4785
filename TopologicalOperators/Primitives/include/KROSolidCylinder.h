#ifndef KROSolidCylinder_h
#define KROSolidCylinder_h
#include "KROSolidPrimitive.h"

class KROMathPoint;

// Circular cylinder from the base centre B to the top centre T: a top and a
// bottom disc on planes normal to the axis and two lateral halves (angles 0
// to pi and pi to 2 pi about the axis) on one cylindrical surface; four
// vertices, six edges (two arcs at each end, the seam at angle 0 and the
// line at angle pi). The faces are reported as created with the numbers
// 0 (first lateral half), 1 (second half), 2 (top), 3 (bottom).
class KRO_BREPOPS_EXPORT KROSolidCylinder : public KROSolidPrimitive {
 public:
  // The radius is the distance from Q to the line BT, whatever Q's height.
  KROSolidCylinder(KROGeoFactory* factory, const KROMathPoint& base, const KROMathPoint& top,
                   const KROMathPoint& pointOnSide, KROPLXJournalList* journal = nullptr);
  KROSolidCylinder(KROGeoFactory* factory, const KROMathPoint& base, const KROMathPoint& top, double radius,
                   KROPLXJournalList* journal = nullptr);
  ~KROSolidCylinder() override;

 protected:
  // The construction shared by both constructors.
  void SetUp(const KROMathPoint& base, const KROMathPoint& top, double radius);
};

#endif
