#ifndef KROSweepTrace_h
#define KROSweepTrace_h
// The sweeps' dumps and running messages print only at modeler trace level
// -10 or lower.
#include "KROPLXDebug.h"

namespace kro_brepops {

constexpr int kSweepTraceLevel = -10;
inline bool SweepTraceOn() { return KROPLXDebug::TraceOn <= kSweepTraceLevel; }
// The far start of a search for the smallest or largest projection.
constexpr double kSweepFar = 1.0e10;

}  // namespace kro_brepops
#endif
