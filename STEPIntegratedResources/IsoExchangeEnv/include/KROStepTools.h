#ifndef KROStepTools_h
#define KROStepTools_h
#include "KROIsoExchangeEnvExport.h"
#include "StepRuntimeSession.h"

// Writes a filled model to a STEP file with the system's header.
class KRO_ISOEXCHANGEENV_EXPORT KROStepTools {
 public:
  KROStepTools() = default;
  ~KROStepTools() = default;
  // 1 once the file is written, 0 when the exchange structure cannot be made
  // or the file cannot be written (the SDAI error event carries the system's text).
  static int WriteExchangeStructure(SdaiModel* model, SdaiString name);
};

#endif
