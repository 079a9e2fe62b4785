#ifndef KROSolidSphere_h
#define KROSolidSphere_h
#include "KROSolidPrimitive.h"

class KROMathPoint;

// Sphere of centre C and radius r: four faces (two on each of two spherical
// surfaces), each bounded by an equator arc and two meridian halves meeting
// at a pole; four vertices (two on the equator, the poles), six edges. The
// faces are reported as created with the numbers 1 to 4.
class KRO_BREPOPS_EXPORT KROSolidSphere : public KROSolidPrimitive {
 public:
  KROSolidSphere(KROGeoFactory* factory, const KROMathPoint& center, double radius,
                 KROPLXJournalList* journal = nullptr);
  ~KROSolidSphere() override;
};

#endif
