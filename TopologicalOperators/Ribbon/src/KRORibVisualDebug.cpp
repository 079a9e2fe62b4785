/*
 * Holds the named debug switches of the ribbon code and one break-point object they share.
 * GetTopRibSwitch finds a switch by its index, and GetTopRibDebug gives out the break-point object
 * only while that switch is active. Both go through a single table, built on first use and forced
 * into being at load time.
 */
#include "KRORibVisualDebug.h"

#include "KROPLXDebug.h"
#include "KROTrace.h"

namespace {

struct SwitchDef {
  const char* name;
  const char* description;
};

// The row number is the index that callers pass, so a new switch needs its row at the matching
// place.
const SwitchDef kSwitches[KROTRibNbSwitches] = {
    {"KROTRib", "View Ribbon Tracks"},
    {"KROTRibFacFac", "Visual Face Face Fillet debug"},
    {"KROTRibSewing", "View Ribbon Sewing on Part"},
    {"KROTRibExport", "View Creation of Topology Exported  by Ribbon"},
    {"KROTRibExtra", "View Extra Nuplets"},
    {"KROTRibInit", "View Initialization"},
    {"KROTRibR4A", "View Relimitation in 4 edges vertex"},
    {"KROTRibCheck", "Activate Ribbon Check"},
    {"KROTRibRwTrack", "View Raw Tracks"},
    {"KROTRibLastSol", "View Last Nuplets"},
    {"KROTRibRlm", "View Relimitation Tracks"},
};

// The switches and the shared break-point object live for the process.
struct Switches {
  Switches() {
    for (int i = 0; i < KROTRibNbSwitches; ++i)
      switches[i] = std::make_unique<KRORibVisualDebug>(kSwitches[i].name, kSwitches[i].description);
  }
  std::unique_ptr<KRORibVisualDebug> switches[KROTRibNbSwitches];
  KROPLXActivateDebug topRib{"TopRib"};
};

// A local static is built at the first call, so a caller running before g_loaded is set still gets
// a complete table.
Switches& TheSwitches() {
  static Switches s;
  return s;
}

// Built when the library loads, so that the environment is read then.
const bool g_loaded = (TheSwitches(), true);

}  // namespace

KRORibVisualDebug::KRORibVisualDebug(const char* name, const char* description)
    : _trace(std::make_unique<KROTrace>(name, description, 0, "STDOUT", 1024)) {
  KROTrace checkPoint("CheckPtDebug", "Arret pour debug", 0, "STDERR", 1024);
}

KRORibVisualDebug::~KRORibVisualDebug() = default;

int16_t KRORibVisualDebug::IsActive() const { return _trace && _trace->IsActive() ? 1 : 0; }

KRORibVisualDebug* GetTopRibSwitch(int index) {
  (void)g_loaded;
  if (index < 0 || index >= KROTRibNbSwitches) return nullptr;
  return TheSwitches().switches[index].get();
}

// Returns null for an index out of range or an inactive switch. Otherwise it also turns the debug
// mode on, and the object stays owned by the table, so the caller must not delete it.
KROPLXActivateDebug* GetTopRibDebug(int index) {
  KRORibVisualDebug* s = GetTopRibSwitch(index);
  if (!s || !s->IsActive()) return nullptr;
  KROPLXActivateDebug::SetDebugMode(1);
  return &TheSwitches().topRib;
}
