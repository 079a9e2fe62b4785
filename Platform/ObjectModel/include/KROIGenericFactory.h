#ifndef KROIGenericFactory_h
#define KROIGenericFactory_h
#include "KROBaseUnknown.h"
#include "KROObjectModelExport.h"
#include "KROUnicodeString.h"

// A factory of components chosen by name.
class KRO_OBJECTMODEL_EXPORT KROIGenericFactory : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIGenericFactory)
 public:
  // True when the factory makes what the name names.
  virtual bool Support(const KROUnicodeString& name) = 0;
  // A new component answered through the interface named (one reference for
  // the caller), or null.
  virtual KROBaseUnknown* Create(const KROUnicodeString& name) = 0;
};
KRO_DECLARE_HANDLER(KROIGenericFactory);

#endif
