#ifndef KROSolidTorus_h
#define KROSolidTorus_h
#include "KROSolidPrimitive.h"

class KROMathAxis;
class KROMathPoint;

// Torus about the third direction of the axis: P lies on the centre circle
// of the tube (the major radius is its distance to the axis line), Q on the
// tube (the minor radius is |Q - P|). Four faces on four toroidal surfaces,
// eight edges, four vertices; the faces are reported as created with the
// numbers 0 to 3. The tube must not reach the axis (minor radius below the
// major one).
class KRO_BREPOPS_EXPORT KROSolidTorus : public KROSolidPrimitive {
 public:
  KROSolidTorus(KROGeoFactory* factory, const KROMathAxis& axis, const KROMathPoint& pointOnCenterCircle,
                const KROMathPoint& pointOnTube, KROPLXJournalList* journal = nullptr);
  ~KROSolidTorus() override;
};

#endif
