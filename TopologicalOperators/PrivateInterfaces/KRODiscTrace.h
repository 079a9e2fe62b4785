#ifndef KRODiscTrace_h
#define KRODiscTrace_h
// The trace of the cell disconnection and of the location data, switched on
// by the environment variable "Disc".
#include "KROTrace.h"

inline KROTrace& KRODiscTrace() {
  static KROTrace trace("Disc", nullptr, KROTraModeImmediate, "STDOUT");
  return trace;
}

#endif
