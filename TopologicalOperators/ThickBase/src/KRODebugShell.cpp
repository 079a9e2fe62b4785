// Process-wide switch of the shell operator's debugging.
#include "KRODebugShell.h"

namespace {

int16_t g_createBodiesForBoolean = 0;

}  // namespace

int16_t KRODebugShell::IsCreateBodiesForBoolean() { return g_createBodiesForBoolean ? 1 : 0; }
void KRODebugShell::SetCreateBodiesForBoolean(int16_t value) { g_createBodiesForBoolean = value; }
