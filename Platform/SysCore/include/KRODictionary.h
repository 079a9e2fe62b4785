#ifndef KRODictionary_h
#define KRODictionary_h
#include "KROBaseUnknown.h"
#include "KROSysCoreExport.h"

// Creates the adapter that serves one interface for an implementation object.
// The answer carries one reference for the caller.
typedef KROBaseUnknown* (*KROAdapterCreateFct)(KROBaseUnknown* impl);

// Load-time registration: the class (or late type) named implements the
// interface through the given adapter creation function. A class inherits the
// adapters registered for its bases and for its late types.
class KRO_SYSCORE_EXPORT KROFillDictionary {
 public:
  KROFillDictionary(const char* classOrLateType, const char* interfaceName, KROAdapterCreateFct create);
  KROFillDictionary(const KROMetaClass* classMeta, const KROMetaClass* interfaceMeta, KROAdapterCreateFct create);
};

#endif
