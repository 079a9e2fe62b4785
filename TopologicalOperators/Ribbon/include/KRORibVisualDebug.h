#ifndef KRORibVisualDebug_h
#define KRORibVisualDebug_h
// The eleven named debug switches of the ribbon framework and the shared
// break-point object "TopRib" they hand out.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"

class KROTrace;
class KROPLXActivateDebug;

// One named switch: a trace of the system core (mode 0, "STDOUT", 1024
// bytes), active when the environment variable of its name is set when the
// switch is built.
class KRO_BREPOPS_EXPORT KRORibVisualDebug {
 public:
  KRORibVisualDebug(const char* name, const char* description);
  virtual ~KRORibVisualDebug();
  KRORibVisualDebug(const KRORibVisualDebug&) = delete;
  KRORibVisualDebug& operator=(const KRORibVisualDebug&) = delete;

  int16_t IsActive() const;
  KROTrace* GetTrace() const { return _trace.get(); }

 private:
  std::unique_ptr<KROTrace> _trace;
};

// Switch indices (names "KROTRib", "KROTRibFacFac", ..., "KROTRibRlm").
enum KROTopRibDebugIndex {
  KROTRibTracks = 0,
  KROTRibFacFac = 1,
  KROTRibSewing = 2,
  KROTRibExport = 3,
  KROTRibExtra = 4,
  KROTRibInit = 5,
  KROTRibR4A = 6,
  KROTRibCheck = 7,
  KROTRibRwTrack = 8,
  KROTRibLastSol = 9,
  KROTRibRlm = 10,
  KROTRibNbSwitches = 11
};

// The switch of an index 0..10 (built on first use), null otherwise.
KRO_BREPOPS_EXPORT KRORibVisualDebug* GetTopRibSwitch(int index);
// For an index whose switch is active: sets the platform's debug mode on and
// returns the shared "TopRib" break-point object; null otherwise.
KRO_BREPOPS_EXPORT KROPLXActivateDebug* GetTopRibDebug(int index);

#endif
