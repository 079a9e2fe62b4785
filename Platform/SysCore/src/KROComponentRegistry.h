#ifndef KROComponentRegistry_h
#define KROComponentRegistry_h
#include "KRODictionary.h"

namespace kro_platform {
// The process-wide dictionary behind QueryInterface.
class ComponentRegistry {
 public:
  static void RegisterAdapter(const char* classOrLateType, const KROGUID& iid, KROAdapterCreateFct create);
  // The adapter for (object, interface) found through the object's class
  // chain and late types, or null.
  static KROBaseUnknown* QueryAdapter(KROBaseUnknown* object, const KROGUID& iid);
};
}  // namespace kro_platform
#endif
