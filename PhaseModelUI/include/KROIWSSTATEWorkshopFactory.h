#ifndef KROIWSSTATEWorkshopFactory_h
#define KROIWSSTATEWorkshopFactory_h
#include "KROCmdAccess.h"
#include "KROIGenericFactory.h"
#include "PhaseWorkshopExport.h"

extern KRO_PHASEWORKSHOP_EXPORT const IID IID_KROIWSSTATEWorkshopFactory;
extern KRO_PHASEWORKSHOP_EXPORT const IID IID_KROIWSSTATEAddin;

// The factory of the states workshop "WSSTATE", found on the frame.
class KRO_PHASEWORKSHOP_EXPORT KROIWSSTATEWorkshopFactory : public KROIGenericFactory {
  KRO_DECLARE_INTERFACE(KROIWSSTATEWorkshopFactory)
};
KRO_DECLARE_HANDLER(KROIWSSTATEWorkshopFactory);

// The interface that add-ins of the states workshop implement.
class KRO_PHASEWORKSHOP_EXPORT KROIWSSTATEAddin : public KROIWorkbenchAddin {
  KRO_DECLARE_INTERFACE(KROIWSSTATEAddin)
};

#endif
