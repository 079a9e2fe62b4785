#ifndef KROStepTraceLine_h
#define KROStepTraceLine_h
// One line of the shared STEP trace at a level, written only while the trace
// is active.
#include "KROIsoExchangeEnvExport.h"

KRO_ISOEXCHANGEENV_EXPORT void KROStepTraceLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif
