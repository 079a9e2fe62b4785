// The fillet operators' trace switch.
#include "KROFilletTraces.h"

#include <cerrno>
#include <cstdlib>

#include "KROEnvironment.h"
#include "KROTopRibObject.h"

// Parses a decimal trace level once for both queries to share; null, negative, overflowing or
// partly numeric text such as "2x" counts as 0.
long KROFilletParseTraceLevel(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const long level = std::strtol(text, &end, 10);
  if (errno == ERANGE || end == text || *end != '\0' || level < 0) return 0;
  return level;
}

namespace {

// Set during static initialisation, so later environment changes go unseen.
const long kFilletTraceLevel = KROFilletParseTraceLevel(KROGetEnv("KROFilTraces"));

}  // namespace

long KROFilletTraceLevel() { return kFilletTraceLevel; }

// A nonzero rib option turns tracing on even at level 0.
bool KROFilletTracing() { return kFilletTraceLevel != 0 || KROTopRibObject::GetTraceOption() != 0; }
