#ifndef KROOptimizerStudioTrace_h
#define KROOptimizerStudioTrace_h
#include "KROTrace.h"
#include "OptimizerStudioExport.h"

// The module's trace, "KROKROOptimizerStudioTrace" (traces for module
// KROOptimizerStudio): immediate mode, standard error, built when the library
// loads and destroyed when it unloads. Quiet unless switched on (its
// environment variable, or SetActivation).
KRO_OPTIMIZERSTUDIO_EXPORT KROTrace* KROOptimizerStudioTrace();

#endif
