#ifndef KROInit_h
#define KROInit_h
#include "KROBaseUnknown.h"
#include "KROObjectModelExport.h"

// Initialisation of a container by the extensions of its late type.
class KRO_OBJECTMODEL_EXPORT KROInit : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROInit)
 public:
  // flag false: nothing is to be created.
  virtual void Init(bool flag) = 0;
  // The container queried for the interface named (one reference for the
  // caller), or null when it does not answer it.
  virtual KROBaseUnknown* GetRootContainer(const char* interfaceName) = 0;
};
KRO_DECLARE_HANDLER(KROInit);

// Removal of an object by its own life-cycle rules.
class KRO_OBJECTMODEL_EXPORT LifeCycleObject : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(LifeCycleObject)
 public:
  virtual void remove(int mode) = 0;
};
KRO_DECLARE_HANDLER(LifeCycleObject);

#endif
