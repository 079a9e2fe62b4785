#ifndef KROFactoryCloseFollower_h
#define KROFactoryCloseFollower_h
// Services that keep data by factory outside the kernel (cutting marks, for
// one) forget it through close followers: each is called once when a
// factory closes, before its objects go, so that a factory made later at
// the same address inherits nothing.
#include "KROKernelExport.h"

class KROGeoFactory;

using KROFactoryCloseFollower = void (*)(const KROGeoFactory* factory);
// Adds a follower (once; the same follower added again is ignored).
KRO_KERNEL_EXPORT void KROAddFactoryCloseFollower(KROFactoryCloseFollower follower);
KRO_KERNEL_EXPORT void KRORemoveFactoryCloseFollower(KROFactoryCloseFollower follower);

#endif
