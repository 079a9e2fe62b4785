/*
 * Finds the factory's implementation, null without a factory, and hands the check to FactoryImpl.
 */
#include "KROObjectArgument.h"

#include "KROFactoryImpl.h"

using kro_kernel::FactoryImpl;

void KROCheckObjectArgument(const KROGeometry* object, const char* what, const KROGeoFactory* factory) {
  FactoryImpl::CheckArgument(object, what, factory ? const_cast<KROGeoFactory*>(factory)->GetImpl(0) : nullptr);
}
