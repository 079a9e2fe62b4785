#ifndef KROPyxToZimBind_h
#define KROPyxToZimBind_h
// An older element bound as a newer object under the interface name, or
// as plain geometry when the element does not answer it (one reference for
// the caller; null when nothing answers).
#include "KROGeometry.h"
#include "KROLegacyBridge.h"

inline KROGeometry* PyxToZimBind(int element, const char* name, int model) {
  if (KROBaseUnknown* bound = NOVRABindInterface(element, name, model)) {
    if (auto* g = dynamic_cast<KROGeometry*>(bound)) return g;
    bound->Release();
  }
  return static_cast<KROGeometry*>(NOVRABindInterface(element, KROGeometry::ClassName(), model));
}

#endif
