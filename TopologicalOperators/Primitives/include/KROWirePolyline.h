#ifndef KROWirePolyline_h
#define KROWirePolyline_h
#include "KROSolidPrimitive.h"

class KROMathPoint;

// A polyline wire body: one straight edge per pair of consecutive points,
// closed (the last edge ends on the first vertex) when the first and last
// points coincide within the factory's resolution. Built at construction;
// fewer than two points give no body. Two consecutive points that coincide
// raise KROTopOpInError "TopOpInInvalidGeometry" (10). Nothing is reported
// in the journal.
class KRO_BREPOPS_EXPORT KROWirePolyline : public KROSolidPrimitive {
 public:
  KROWirePolyline(KROGeoFactory* factory, int count, KROMathPoint* const* points,
                  KROPLXJournalList* journal = nullptr);
  ~KROWirePolyline() override;
};

#endif
