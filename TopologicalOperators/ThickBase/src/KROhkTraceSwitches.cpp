// Process-wide trace switches of the thickness rebuild's disconnections.
#include "KROhkTraceSwitches.h"

namespace {
// Zero at start, so the traces are off until a setter is called.
int16_t g_disconnect2D = 0, g_disconnect2DCallBacks = 0;
int16_t g_disconnect3D = 0, g_disconnect3DCallBacks = 0;
}  // namespace

void KROhkDisconnect2DSwitches::SetDisconnect2DTraces(int16_t on) { g_disconnect2D = on; }
int16_t KROhkDisconnect2DSwitches::GetDisconnect2DTraces() { return g_disconnect2D; }
// KROhkPilot reads this switch as the default of its option and writes the result back, so a value
// from the pilot file stays in force for later runs, even if the file no longer names it.
void KROhkDisconnect2DSwitches::SetDisconnect2DCallBacksTraces(int16_t on) { g_disconnect2DCallBacks = on; }
int16_t KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces() { return g_disconnect2DCallBacks; }

void KROhkDisconnect3DSwitches::SetDisconnect3DTraces(int16_t on) { g_disconnect3D = on; }
int16_t KROhkDisconnect3DSwitches::GetDisconnect3DTraces() { return g_disconnect3D; }
// Handled by KROhkPilot like its 2D counterpart.
void KROhkDisconnect3DSwitches::SetDisconnect3DCallBacksTraces(int16_t on) { g_disconnect3DCallBacks = on; }
int16_t KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces() { return g_disconnect3DCallBacks; }
