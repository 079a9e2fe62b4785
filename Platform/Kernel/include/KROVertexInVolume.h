#ifndef KROVertexInVolume_h
#define KROVertexInVolume_h
#include "KRODomain.h"
#include "KROKernelExport.h"

// A body-level domain of isolated vertices.
class KRO_KERNEL_EXPORT KROVertexInVolume : public KRODomain {
  KRO_DECLARE_INTERFACE(KROVertexInVolume)
 protected:
  KROVertexInVolume() = default;
};

#endif
