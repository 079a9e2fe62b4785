#include "KROObjectArgument.h"

#include <string>

#include "KROFactoryImpl.h"
#include "KROKernelErrors.h"

using kro_kernel::FactoryImpl;
using kro_kernel::ObjectNode;

void KROCheckObjectArgument(const KROGeometry* object, const char* what, const KROGeoFactory* factory) {
  // The message is only made when the check fails.
  auto raise = [what](const char* key, const char* tail) {
    KRORaiseGeoObIn(key, (std::string(what ? what : "the object") + tail).c_str());
  };
  if (!object) raise("GeoObInNull", " is null");
  FactoryImpl* holder = FactoryImpl::Holder(object);
  if (!holder) raise("GeoObInForeign", " is not an object of an open factory");
  if (factory && holder != const_cast<KROGeoFactory*>(factory)->GetImpl(0))
    raise("GeoObInForeign", " belongs to another factory");
  if (ObjectNode::Of(object)->Removed()) raise("GeoObInRemoved", " was removed from its factory");
}
