#ifndef KRODebugThick_h
#define KRODebugThick_h
// Process-wide switches of the thickness runs' display debugging: the wire
// and skin displays (set from a run's options, kept for the next runs) and
// the collision search (-1 while nobody set it; otherwise the default of a
// run's collision option). Unguarded, like the platform's other debug
// switches.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KRO_BREPOPS_EXPORT KRODebugThick {
 public:
  // 1 for any non-zero value.
  static int16_t IsShowWire();
  static int16_t IsShowSkin();
  static void SetShowWire(int16_t value);
  static void SetShowSkin(int16_t value);
  // The stored value unchanged (-1: not set).
  static int16_t AreCollisionsProcessed();
  static void SetCollisions(int16_t value);
};

#endif
