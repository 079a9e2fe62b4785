#ifndef KROShell_h
#define KROShell_h
#include "KRODomain.h"
#include "KROKernelExport.h"

class KROShell;
KRO_DECLARE_LISTPTR(KROShell);

// A shell of faces: bounding a volume (location 1 outer, -1 cavity; a face's
// side is -1 when its normal points out of the material) or a skin at body
// level (location 3; a face's orientation orients the skin).
class KRO_KERNEL_EXPORT KROShell : public KRODomain {
  KRO_DECLARE_INTERFACE(KROShell)
 protected:
  KROShell() = default;
};

#endif
