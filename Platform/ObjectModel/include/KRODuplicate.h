#ifndef KRODuplicate_h
#define KRODuplicate_h
// Duplication of an object into another container: one copy
// (KROIDuplicate), or a list of new objects made under a paste format
// (KROINewDuplicate). Libraries answer them for their objects through
// extensions found by late type.
#include "KROBaseUnknown.h"
#include "KROCutAndPaste.h"
#include "KROFeatureSpecs.h"
#include "KROListVal.h"
#include "KROObjectModelExport.h"

class KRO_OBJECTMODEL_EXPORT KROIDuplicate : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIDuplicate)
 public:
  // The object's copy in the target container, or a null handle.
  virtual KROBaseUnknown_var Duplicate(KROIContainer_var target) = 0;
};
KRO_DECLARE_HANDLER(KROIDuplicate);

class KRO_OBJECTMODEL_EXPORT KROINewDuplicate : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROINewDuplicate)
 public:
  // The new objects made from the object in the target container (a new
  // list, the caller's); a null format asks for the answering library's
  // own format.
  virtual KROListValKROBaseUnknown_var* Duplicate(KROIContainer_var target, const KROFormat* format) = 0;
};
KRO_DECLARE_HANDLER(KROINewDuplicate);

#endif
