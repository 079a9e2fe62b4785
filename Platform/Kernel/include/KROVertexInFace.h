#ifndef KROVertexInFace_h
#define KROVertexInFace_h
#include "KRODomain.h"
#include "KROKernelExport.h"

// A bounding domain of isolated vertices inside a face.
class KRO_KERNEL_EXPORT KROVertexInFace : public KRODomain {
  KRO_DECLARE_INTERFACE(KROVertexInFace)
 protected:
  KROVertexInFace() = default;
};

#endif
