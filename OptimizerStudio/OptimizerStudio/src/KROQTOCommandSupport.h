#ifndef KROQTOCommandSupport_h
#define KROQTOCommandSupport_h
// Small helpers of the optimizer's commands.
#include <string>

#include "KROMsgCatalog.h"
#include "KROPrdDocument.h"
#include "KROStateCommand.h"

namespace kro_qto {

inline KRODialogAgent* NewAgent(const char* name) { return new KRODialogAgent(name); }

inline void ReleaseAgent(KRODialogAgent*& agent) {
  if (agent) agent->Release();
  agent = nullptr;
}

// The message of a key in a catalog, empty when the catalog has none.
inline std::string Message(const char* catalog, const char* key) {
  return KROMsgCatalog::BuildMessage(key, catalog, "").ConvertToUTF8();
}

// The product an object stands for, or null.
inline KROPrdProduct* AsProduct(KROBaseUnknown* object) {
  KROIProduct_var product(object);
  return product.IsNull() ? nullptr : product->GetProduct();
}

}  // namespace kro_qto
#endif
