// Process-wide display and collision switches of the thickness runs.
#include "KRODebugThick.h"

namespace {

int16_t g_showWire = 0;
int16_t g_showSkin = 0;
// Starts at -1, which is non-zero, so a bare truth test succeeds until SetCollisions stores 0.
int16_t g_collisions = -1;

}  // namespace

int16_t KRODebugThick::IsShowWire() { return g_showWire ? 1 : 0; }
int16_t KRODebugThick::IsShowSkin() { return g_showSkin ? 1 : 0; }
void KRODebugThick::SetShowWire(int16_t value) { g_showWire = value; }
void KRODebugThick::SetShowSkin(int16_t value) { g_showSkin = value; }
// Returns the stored value as it is, unlike the two display switches, which reduce any non-zero
// value to 1.
int16_t KRODebugThick::AreCollisionsProcessed() { return g_collisions; }
void KRODebugThick::SetCollisions(int16_t value) { g_collisions = value; }
