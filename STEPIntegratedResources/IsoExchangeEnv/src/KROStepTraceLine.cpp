#include "KROStepTraceLine.h"

#include <cstdarg>

#include "KROStepError.h"

void KROStepTraceLine(int level, const char* format, ...) {
  KROTrace* t = GetStepTrace();
  if (!t || !t->IsActive()) return;
  va_list args;
  va_start(args, format);
  t->TraVPrint(level, format, args);
  va_end(args);
}
