#ifndef KROICD03DMAPWorkshopFactory_h
#define KROICD03DMAPWorkshopFactory_h
#include "KROCmdAccess.h"
#include "KROIGenericFactory.h"
#include "OptimizerStudioExport.h"

extern KRO_OPTIMIZERSTUDIO_EXPORT const IID IID_KROICD03DMAPConfiguration;
extern KRO_OPTIMIZERSTUDIO_EXPORT const IID IID_KROICD03DMAPWorkshopFactory;
extern KRO_OPTIMIZERSTUDIO_EXPORT const IID IID_KROI3DMAPAddin;

// The workshop "CD03DMAP" of the 3dmap documents' windows: no commands of its
// own; other libraries add theirs through the add-in interface.
// Its factory, found on the frame.
class KRO_OPTIMIZERSTUDIO_EXPORT KROICD03DMAPWorkshopFactory : public KROIGenericFactory {
  KRO_DECLARE_INTERFACE(KROICD03DMAPWorkshopFactory)
};
KRO_DECLARE_HANDLER(KROICD03DMAPWorkshopFactory);

// The workbench configurations of the workshop (nothing implements it yet).
class KRO_OPTIMIZERSTUDIO_EXPORT KROICD03DMAPConfiguration : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICD03DMAPConfiguration)
};
KRO_DECLARE_HANDLER(KROICD03DMAPConfiguration);

// The interface that add-ins of the workshop implement.
class KRO_OPTIMIZERSTUDIO_EXPORT KROI3DMAPAddin : public KROIWorkbenchAddin {
  KRO_DECLARE_INTERFACE(KROI3DMAPAddin)
};
KRO_DECLARE_HANDLER(KROI3DMAPAddin);
#endif
