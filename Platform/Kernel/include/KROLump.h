/*
 * Marks out one kind of KRODomain as its own type, constructed only as part of a derived class.
 */
#ifndef KROLump_h
#define KROLump_h
#include "KRODomain.h"
#include "KROKernelExport.h"

class KROLump;
KRO_DECLARE_LISTPTR(KROLump);

// A body-level domain of volumes.
class KRO_KERNEL_EXPORT KROLump : public KRODomain {
  KRO_DECLARE_INTERFACE(KROLump)
 protected:
  KROLump() = default;
};

#endif
