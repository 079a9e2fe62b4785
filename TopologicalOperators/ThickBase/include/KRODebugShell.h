#ifndef KRODebugShell_h
#define KRODebugShell_h
// Process-wide switch of the shell operator's debugging: keep the bodies
// made for its boolean and stop before the boolean. Set from a run's
// options, kept for the next runs; unguarded, like the platform's other
// debug switches.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KRO_BREPOPS_EXPORT KRODebugShell {
 public:
  // 1 for any non-zero value.
  static int16_t IsCreateBodiesForBoolean();
  static void SetCreateBodiesForBoolean(int16_t value);
};

#endif
