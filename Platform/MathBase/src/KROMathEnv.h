#ifndef KROMathEnv_h
#define KROMathEnv_h
// Environment reading of the mathematics base library (private).
#include <cstdlib>
#include <cstring>

#include "KROEnvironment.h"

namespace kro_platform {
// The variable's text, null when unset.
inline const char* MathEnvText(const char* name) { return KROGetEnv(name); }
// A switch: set to a non-empty value other than "0".
inline int MathEnvSwitch(const char* name) {
  const char* v = MathEnvText(name);
  return (v && *v && std::strcmp(v, "0") != 0) ? 1 : 0;
}
// An integer value (decimal, optional sign); def when unset or not a number.
inline int MathEnvInt(const char* name, int def) {
  const char* v = MathEnvText(name);
  if (!v || !*v) return def;
  char* end = nullptr;
  long x = std::strtol(v, &end, 10);
  if (end == v) return def;
  return static_cast<int>(x);
}
}  // namespace kro_platform

#endif
