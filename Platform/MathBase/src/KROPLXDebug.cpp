/*
 * Keeps the debugging state of the library: trace level, development stage, colours, check points
 * and named debug hooks. All of it is shared by the whole process. The switches start from
 * environment variables, while the registries are lists or maps searched by name or address. A
 * check point reports only after ActivateCheckPoint has registered its switch name with that point
 * or with "*".
 */
#include "KROPLXDebug.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KROMathEnv.h"
#include "KROPLXMutex.h"
#include "KROPLXOutput.h"

// Read once during static initialization, so changing the environment variable later has no effect
// on this value.
int KROPLXDebug::TraceOn = kro_platform::MathEnvInt("KROPLT_TRACE_LEVEL", 0);
int KROPLXThreadManager::_mode = kro_platform::MathEnvSwitch("KROPLT_MT_MODE");

namespace {
int g_devStage = kro_platform::MathEnvSwitch("KROPLT_DEV_STAGE");
int g_implicitEvents = 0;
int g_color[3] = {0, 0, 0};
int g_debugMode = 0;

// The colour of each coloured object.
std::unordered_map<const void*, std::array<int, 3>>& ObjectColors() {
  // Created on first use, so the map is ready even when called from another file's static
  // initialization. ActivePoints and Hooks work the same way.
  static std::unordered_map<const void*, std::array<int, 3>> colors;
  return colors;
}

// Active check points as (switch name, point name); "*" stands for every point.
std::vector<std::pair<std::string, std::string>>& ActivePoints() {
  static std::vector<std::pair<std::string, std::string>> points;
  return points;
}

// A null point can match only the "*" entry.
bool IsActive(const char* debugName, const char* point) {
  for (const auto& p : ActivePoints())
    if (p.first == debugName && (p.second == "*" || (point && p.second == point))) return true;
  return false;
}
}  // namespace

int KROPLXDebug::IsDevelopmentStage() { return g_devStage; }
void KROPLXDebug::SetDevelopmentStage(int on) { g_devStage = on ? 1 : 0; }

void KROPLXDebug::PutColor(int red, int green, int blue) {
  g_color[0] = red;
  g_color[1] = green;
  g_color[2] = blue;
}

// Also changes the last colour, which GetLastColor returns; a null object changes only that.
void KROPLXDebug::PutColor(const void* object, int red, int green, int blue) {
  PutColor(red, green, blue);
  if (object) ObjectColors()[object] = {red, green, blue};
}

// Returns 0 and leaves the three outputs untouched when the object has no colour.
int KROPLXDebug::GetColor(const void* object, int& red, int& green, int& blue) {
  const auto found = ObjectColors().find(object);
  if (!object || found == ObjectColors().end()) return 0;
  red = found->second[0];
  green = found->second[1];
  blue = found->second[2];
  return 1;
}

// Colours are filed by address and stay until removed here. An object later created at the same
// address would otherwise take over the old colour.
void KROPLXDebug::ForgetColor(const void* object) { ObjectColors().erase(object); }

void KROPLXDebug::GetLastColor(int& red, int& green, int& blue) {
  red = g_color[0];
  green = g_color[1];
  blue = g_color[2];
}

void KROPLXDebug::ActivateImplicitEvents() { g_implicitEvents = 1; }
void KROPLXDebug::DesactivateImplicitEvents() { g_implicitEvents = 0; }
int KROPLXDebug::AreImplicitEventsActive() { return g_implicitEvents; }

// ---------------------------------------------------------- KROPLXActivateDebug

KROPLXActivateDebug::KROPLXActivateDebug(const char* name) : _name(nullptr), _breaks(0) {
  // A null name becomes an empty string, so _name can always be compared and printed. The object
  // owns this copy and frees it in the destructor.
  const char* n = name ? name : "";
  _name = new char[std::strlen(n) + 1];
  std::strcpy(_name, n);
}

KROPLXActivateDebug::~KROPLXActivateDebug() { delete[] _name; }

const char* KROPLXActivateDebug::GetName() const { return _name; }

// Returns 1 when the point is active. Each such hit is counted in _breaks, but text is written
// only if a command is given.
int KROPLXActivateDebug::CheckPoint(const char* point, const char* command) {
  if (!IsActive(_name, point)) return 0;
  ++_breaks;
  if (command)
    KROPLXOutput::_std_out << "Check point " << _name << "::" << (point ? point : "") << " : " << command << "\n";
  return 1;
}

void KROPLXActivateDebug::SetDebugMode(int mode) { g_debugMode = mode; }
int KROPLXActivateDebug::GetDebugMode() { return g_debugMode; }

// Each pair is stored at most once, since it is added only after the search fails. "*" is an entry
// of its own: switching off a named point leaves it active while "*" is set for that name.
void KROPLXActivateDebug::ActivateCheckPoint(const char* debugName, const char* point, int on) {
  if (!debugName || !point) return;
  auto& points = ActivePoints();
  for (auto it = points.begin(); it != points.end(); ++it)
    if (it->first == debugName && it->second == point) {
      // Erasing invalidates the iterator, so the function returns at once and does not continue
      // the loop.
      if (!on) points.erase(it);
      return;
    }
  if (on) points.emplace_back(debugName, point);
}

void KROPLXActivateDebug::ResetCheckPoints() { ActivePoints().clear(); }

// ------------------------------------------------------------------ KROCX_NPLX

namespace {
// Entries are kept as plain pointers and are not deleted here, so whoever registers one must keep
// it alive until it is removed.
std::vector<std::pair<std::string, KROCX_NPLXDebugEntry*>>& Hooks() {
  static std::vector<std::pair<std::string, KROCX_NPLXDebugEntry*>> hooks;
  return hooks;
}
}  // namespace

KROCX_NPLXDebugEntry::~KROCX_NPLXDebugEntry() = default;

KROCX_NPLXDebugEntry* KROCX_NPLX::GetDebug(const char* name) {
  if (!name) return nullptr;
  for (const auto& h : Hooks())
    if (h.first == name) return h.second;
  return nullptr;
}

// Replaces the entry filed under the name, or adds it; a null entry removes the name, after which
// GetDebug returns null for it.
void KROCX_NPLX::SetDebug(const char* name, KROCX_NPLXDebugEntry* entry) {
  if (!name) return;
  auto& hooks = Hooks();
  for (auto it = hooks.begin(); it != hooks.end(); ++it)
    if (it->first == name) {
      if (entry)
        it->second = entry;
      else
        hooks.erase(it);
      return;
    }
  if (entry) hooks.emplace_back(name, entry);
}
