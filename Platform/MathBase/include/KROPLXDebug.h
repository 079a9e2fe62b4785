#ifndef KROPLXDebug_h
#define KROPLXDebug_h
#include "KROMathBaseExport.h"

class KROBaseUnknown;

// Process-wide trace and debug state of the modeler (unguarded: one thread).
//  TraceOn: the global trace level, read from KROPLT_TRACE_LEVEL when the
//    library loads (0 when unset). Callers compare it with thresholds such as
//    -10 and -20 or 0.
//  Development stage: from KROPLT_DEV_STAGE (non-empty and not "0" is on).
//  Debug colours, implicit display events and the replay hook krocxitf have
//  no interactive side here: colours and events are recorded only, krocxitf
//  answers its argument.
class KRO_MATHBASE_EXPORT KROPLXDebug {
 public:
  static int TraceOn;

  static int IsDevelopmentStage();
  static void SetDevelopmentStage(int on);

  static void PutColor(int red, int green, int blue);
  // Colours the object (and records the colour as the last one given).
  static void PutColor(const void* object, int red, int green, int blue);
  // Last colour given (components 0 to 15), for checks.
  static void GetLastColor(int& red, int& green, int& blue);
  // The object's present colour: 1 with its components when it was
  // coloured, 0 (components untouched) when not, so that a display can put
  // back what it found.
  static int GetColor(const void* object, int& red, int& green, int& blue);
  // The object loses its colour (a display undone, an object deleted).
  static void ForgetColor(const void* object);

  static void ActivateImplicitEvents();
  static void DesactivateImplicitEvents();
  static int AreImplicitEventsActive();

  template <class T>
  static T* krocxitf(T* object) {
    return object;
  }
};

// A named debug switch with check points ("HybridImp", "Hyb", "TopRib", ...).
// A check point is active when it was activated for the switch's name (by
// ActivateCheckPoint, or for every point with the point name "*"); nothing
// is active unless activated. CheckPoint answers non-zero for an active
// point and, with a command text, writes the switch name, the point and the
// text to the trace stream.
//
// The modeler's debug mode (SetDebugMode / GetDebugMode) is one
// process-wide value, 0 by default.
class KRO_MATHBASE_EXPORT KROPLXActivateDebug {
 public:
  explicit KROPLXActivateDebug(const char* name);
  KROPLXActivateDebug(const KROPLXActivateDebug&) = delete;
  KROPLXActivateDebug& operator=(const KROPLXActivateDebug&) = delete;
  virtual ~KROPLXActivateDebug();

  const char* GetName() const;
  int CheckPoint(const char* point, const char* command = nullptr);
  // Number of CheckPoint calls that answered non-zero on this object.
  int GetNumberOfBreaks() const { return _breaks; }

  static void SetDebugMode(int mode);
  static int GetDebugMode();
  static void ActivateCheckPoint(const char* debugName, const char* point, int on);
  static void ResetCheckPoints();

 private:
  char* _name;
  int _breaks;
};

// Named debug hooks of the modeler ("Centre de gravite", "Thick", "Close",
// ...). A hook is registered under a name by a debugging host; GetDebug
// answers it, or null when none is registered (the normal case: code that
// asks for a hook does nothing more when it gets none).
class KRO_MATHBASE_EXPORT KROCX_NPLXDebugEntry {
 public:
  virtual ~KROCX_NPLXDebugEntry();
  // Hands an object (a body, an edge curve, a plane, a pcurve) to the hook
  // with an optional second object, a text and a flag.
  virtual void Run(KROBaseUnknown* object, KROBaseUnknown* other, const char* text, int flag) = 0;
};

class KRO_MATHBASE_EXPORT KROCX_NPLX {
 public:
  static KROCX_NPLXDebugEntry* GetDebug(const char* name);
  // Registers (or with null removes) the hook of a name; the caller keeps
  // ownership of the hook and removes it before deleting it.
  static void SetDebug(const char* name, KROCX_NPLXDebugEntry* entry);
};

#endif
