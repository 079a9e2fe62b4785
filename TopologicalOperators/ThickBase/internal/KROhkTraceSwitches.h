#ifndef KROhkTraceSwitches_h
#define KROhkTraceSwitches_h
// Process-wide trace switches of the thickness rebuild, shared by every run
// (shorts, 0 when the library is loaded): the traces of the 2D and 3D
// disconnections and of their call-backs. They live beside the options of
// a run, which set the call-back switches from the debug pilot's named
// values "KROThickDisconnect2DCallBacksOn" and
// "KROThickDisconnect3DCallBacksOn" when they are built; the run context
// sets the disconnection switches from "KROThickDisconnect2DTracesOn" and
// "KROThickDisconnect3DTracesOn" (a value the pilot does not name keeps
// its switch as it is). The rebuild's disconnection engines
// (`KROhkDisconnect2D`, `KROhkDisconnect3D`) inherit these holders, so the
// switches read as their static members there.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KRO_BREPOPS_EXPORT KROhkDisconnect2DSwitches {
 public:
  static void SetDisconnect2DTraces(int16_t on);
  static int16_t GetDisconnect2DTraces();
  static void SetDisconnect2DCallBacksTraces(int16_t on);
  static int16_t GetDisconnect2DCallBacksTraces();
};

class KRO_BREPOPS_EXPORT KROhkDisconnect3DSwitches {
 public:
  static void SetDisconnect3DTraces(int16_t on);
  static int16_t GetDisconnect3DTraces();
  static void SetDisconnect3DCallBacksTraces(int16_t on);
  static int16_t GetDisconnect3DCallBacksTraces();
};

#endif
