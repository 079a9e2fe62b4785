#ifndef KROSolidPrimitive_h
#define KROSolidPrimitive_h
#include "KROBrepOpsExport.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;

// Base of the solid primitives (and of the wire polyline): the factory in
// which the body is made, the body built by the derived constructor and the
// caller's report journal. A primitive is complete when its constructor
// returns; there is nothing to run. The body belongs to the factory:
// deleting the primitive leaves it in place.
//
// Bad input (a degenerate shape: zero lengths, coincident or aligned points,
// radii that are not positive; points or radii that are not finite) raises
// KROTopOpInError "TopOpInInvalidGeometry" (10) before anything is made; an
// error raised by the kernel while building (such as "GeoObInLimits" for a
// shape beyond the model size)
// removes the partly built body from the factory and is raised again after
// conversion (KROTopOpErrorConverter). So a failed constructor leaves the
// factory as it was.
class KRO_BREPOPS_EXPORT KROSolidPrimitive {
 public:
  KROSolidPrimitive(KROGeoFactory* factory, KROPLXJournalList* journal);
  // The body is not removed.
  virtual ~KROSolidPrimitive();
  // Copies share the factory, the body and the journal.
  KROSolidPrimitive(const KROSolidPrimitive& other) = default;
  KROSolidPrimitive& operator=(const KROSolidPrimitive& other) = default;

  // The body built (null when none was).
  KROBody* GetResult() const { return _result; }
  operator KROBody*() const { return _result; }
  KROGeoFactory* GetFactory() const { return _factory; }
  KROPLXJournalList* GetReport() const { return _report; }

 protected:
  // Removes the body built so far from the factory and forgets it.
  void AbandonResult();

  KROGeoFactory* _factory;
  KROBody* _result;
  KROPLXJournalList* _report;
};

#endif
