#ifndef KROVXL3dmapFileSelection_h
#define KROVXL3dmapFileSelection_h
#include "KROPrdCommonFileSelection.h"
#include "OptimizerStudioExport.h"

// The file selection of the voxel-map documents: files with the suffix
// "3dmap" become products standing for their map.
class KRO_OPTIMIZERSTUDIO_EXPORT KROVXL3dmapFileSelection : public KROPrdCommonFileSelection {
  KRO_DECLARE_CLASS(KROVXL3dmapFileSelection)
 public:
  KROVXL3dmapFileSelection() : KROPrdCommonFileSelection({"3dmap"}) {}

 protected:
  ~KROVXL3dmapFileSelection() override;
};
#endif
