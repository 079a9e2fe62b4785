#include "KROObjectArgument.h"

#include <string>

#include "KROFactoryImpl.h"
#include "KROKernelErrors.h"

using kro_kernel::FactoryImpl;
using kro_kernel::ObjectNode;

void KROCheckObjectArgument(const KROGeometry* object, const char* what, const KROGeoFactory* factory) {
  const std::string text = what ? what : "the object";
  if (!object) KRORaiseGeoObIn("GeoObInNull", (text + " is null").c_str());
  FactoryImpl* holder = FactoryImpl::Holder(object);
  if (!holder) KRORaiseGeoObIn("GeoObInForeign", (text + " is not an object of an open factory").c_str());
  if (factory && holder != const_cast<KROGeoFactory*>(factory)->GetImpl(0))
    KRORaiseGeoObIn("GeoObInForeign", (text + " belongs to another factory").c_str());
  if (ObjectNode::Of(object)->Removed())
    KRORaiseGeoObIn("GeoObInRemoved", (text + " was removed from its factory").c_str());
}
