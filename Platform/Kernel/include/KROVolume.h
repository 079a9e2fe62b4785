#ifndef KROVolume_h
#define KROVolume_h
#include "KROCell.h"
#include "KROKernelExport.h"

class KROVolume;
KRO_DECLARE_LISTPTR(KROVolume);

// A volume: the region bounded by its shells (the outer shell first, then
// cavities). It has no geometry of its own.
class KRO_KERNEL_EXPORT KROVolume : public KROCell {
  KRO_DECLARE_INTERFACE(KROVolume)
 protected:
  KROVolume() = default;
};

#endif
