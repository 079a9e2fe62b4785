#ifndef KROIPLXDomainBinder_h
#define KROIPLXDomainBinder_h
#include "KROBaseUnknown.h"
#include "KROKernelExport.h"

// The modeler's binding of an attribute domain to a late type: the libraries
// that define attribute classes register, for each class's domain name (a
// late type), an extension implementing this interface, so that the modeler
// finds the domain of objects of that late type through the dictionary.
class KRO_KERNEL_EXPORT KROIPLXDomainBinder : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIPLXDomainBinder)
 public:
  // The domain name bound (the late type the binder was registered for).
  virtual const char* GetDomainName() = 0;
};
KRO_DECLARE_HANDLER(KROIPLXDomainBinder);

#endif
