#ifndef KROIComputationProgressFeedBack_h
#define KROIComputationProgressFeedBack_h
#include "KROBaseUnknown.h"
#include "KROMetaClass.h"
#include "KROSpatialMapExport.h"

// Progress of a long voxel-map computation. The caller switches it on
// (SetProgressFeedBack(1)) before the computation and off after; the
// computation gives it a range, then steps forward through that range.
class KRO_SPATIALMAP_EXPORT KROIComputationProgressFeedBack : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIComputationProgressFeedBack)
 public:
  virtual HRESULT SetProgressFeedBack(int on) = 0;
  virtual HRESULT SetRange(int minimum, int maximum) = 0;
  virtual HRESULT StepForward(int step) = 0;
};
KRO_DECLARE_HANDLER(KROIComputationProgressFeedBack);
#endif
