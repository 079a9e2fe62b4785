// The STEP readers' error and the shared STEP trace.
#include "KROStepError.h"

KRO_IMPLEMENT_CLASS(KROStepError, KROResourceError, "STEPIntegratedResources")

namespace {
const KROErrDsc kStepErrors[] = {{0, "", "", ""}};
KROTrace* g_stepTrace = nullptr;
}  // namespace

void KROStepError::GetErrorTable(int& count, const KROErrDsc*& table) const {
  count = 1;
  table = kStepErrors;
}

int KROStepError::GetErrorTable(unsigned* count, const KROErrDsc** table) const {
  if (count) *count = 1;
  if (table) *table = kStepErrors;
  return 1;
}

KROTrace* GetStepTrace() {
  if (!g_stepTrace) g_stepTrace = new KROTrace("StepTrace", "*** StepTrace ***", 0, "STDERR", 1024);
  return g_stepTrace;
}

void SetStepTrace(KROTrace* trace) { g_stepTrace = trace; }

// The trace for the exchange environment, which finds it by name (it sits
// below this library).
KRO_EXTERN_C_EXPORT KROTrace* KROStepTraceEntry() { return GetStepTrace(); }
