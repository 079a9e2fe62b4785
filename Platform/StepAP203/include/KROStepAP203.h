#ifndef KROStepAP203_h
#define KROStepAP203_h
#include "KROSysCoreExport.h"

// The application-protocol library of CONFIG_CONTROL_DESIGN (AP203): answers
// KROISTEPAPInterface on every exchange environment once loaded. Registered
// at load; a host or a test may switch the registration off (0) and on (1).
KRO_EXTERN_C_EXPORT void KROStepAP203SetRegistered(int registered);
KRO_EXTERN_C_EXPORT int KROStepAP203IsRegistered();

#endif
