#ifndef KROHybOperator_h
#define KROHybOperator_h
// The interface through which callers use every hybrid wire and skin
// operator: run it once, take its result body once, delete it.
#include "KROBrepOpsExport.h"
#include "KROGeoOperator.h"  // KROSkillValue: 0 runs an operator at once

class KROBody;
class KRODomain;
class KROExtrapolOperator;
class KROGeoFactory;
class KROPLXJournalList;
class KROSoftwareConfiguration;

// The tolerance, factory, report, configuration and working body are
// abstract with defined bodies (nothing, 0.0 or null) that an override may
// call qualified.
class KRO_BREPOPS_EXPORT KROHybOperator {
 public:
  KROHybOperator() = default;
  KROHybOperator(const KROHybOperator&) = default;
  KROHybOperator& operator=(const KROHybOperator&) = default;
  virtual ~KROHybOperator();

  virtual void Run() = 0;
  virtual KROBody* GetResult() = 0;
  virtual short GetFreezeMode() const = 0;
  virtual void SetFreezeMode(short mode) = 0;
  virtual void SetTolerance(double tolerance) = 0;
  virtual double GetTolerance() const = 0;
  virtual KROGeoFactory* GetFactory() const = 0;
  virtual KROPLXJournalList* GetReport() const = 0;
  virtual void SetSoftwareConfiguration(KROSoftwareConfiguration* configuration) = 0;
  virtual KROSoftwareConfiguration* GetSoftwareConfiguration() const = 0;
  virtual KROBody* GetWorkingBody() const = 0;
  virtual short GetLevel() const;
  virtual void SetExtrapolModeOn();
  virtual void SetExtrapolOperator(KROExtrapolOperator* op);
  virtual double GetDistance(KRODomain* domain);
};


// Propagation mode of the boundary extraction: 0 the whole boundary, 1 the
// boundary wire through one border edge, 2 the same while the border stays
// tangent-continuous.
enum KROHybPropagateMode { KROHybPropagateAll = 0, KROHybPropagateFree = 1, KROHybPropagateTangent = 2 };

#endif
