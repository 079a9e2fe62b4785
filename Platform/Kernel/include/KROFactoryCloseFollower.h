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

// The same services forget what they keep about removed objects through
// reclaim followers: each is called at the end of
// KROGeoFactory::ReclaimRemoved (once for the factory, once for its implicit
// factory), when the host holds no pointer to a removed object any longer,
// so that a long session in one factory keeps only what its live objects
// need. A removed object's tag is never given again: what is kept under it
// is dead for good.
using KROFactoryReclaimFollower = void (*)(const KROGeoFactory* factory);
// Adds a follower (once; the same follower added again is ignored).
KRO_KERNEL_EXPORT void KROAddFactoryReclaimFollower(KROFactoryReclaimFollower follower);
KRO_KERNEL_EXPORT void KRORemoveFactoryReclaimFollower(KROFactoryReclaimFollower follower);

#endif
