#include "KROStepTraceLine.h"

#include <cstdarg>

#include "KROEntryPoint.h"
#include "KROTrace.h"

namespace {
// The shared STEP trace, kept by the geometry library above this one.
KROTrace* StepTrace() {
  typedef KROTrace* (*TraceFct)();
  static const TraceFct fct = reinterpret_cast<TraceFct>(KROGetEntryPoint("IsoShapeExchange", "KROStepTraceEntry"));
  return fct ? fct() : nullptr;
}
}  // namespace

void KROStepTraceLine(int level, const char* format, ...) {
  KROTrace* t = StepTrace();
  if (!t || !t->IsActive()) return;
  va_list args;
  va_start(args, format);
  t->TraVPrint(level, format, args);
  va_end(args);
}
