#ifndef KROHybDebug_h
#define KROHybDebug_h
// The named traces that switch the debug output of the hybrid operators.
// Each operator base keeps one process-wide instance.
#include <memory>

#include "KROBrepOpsExport.h"

class KROTrace;

class KRO_BREPOPS_EXPORT KROHybDebug {
 public:
  KROHybDebug();
  virtual ~KROHybDebug();
  KROHybDebug(const KROHybDebug&) = delete;
  KROHybDebug& operator=(const KROHybDebug&) = delete;

  // Number of traces and the name of trace i (from 1), in declaration order.
  static int GetNbTraces();
  static const char* GetTraceName(int i);

  // 1 when the trace "KROHybDump" is active, else whether the environment
  // variable "KROHybridDump" is set (read once per process, announced once).
  short GetHybridDump() const;
  short GetBodyOrientation() const;
  short GetCheckJournal() const;
  short GetAssembleDump() const;
  short GetAssembleBoundaryMode() const;
  short GetProjectPosageMode() const;
  short GetProjectCellInput() const;
  short GetProjectGeometricalInput() const;
  short GetProjectGeometricalError() const;
  short GetProjectRelimitInput() const;
  short GetProjectRelimitError() const;
  short GetProjectAssemblyInput() const;
  short GetProjectAssemblyError() const;
  short GetIntersectCellInput() const;
  short GetIntersectGeometricalInput() const;
  short GetIntersectGeometricalError() const;
  short GetIntersectRelimitInput() const;
  short GetIntersectRelimitError() const;
  short GetIntersectAssemblyInput() const;
  short GetIntersectAssemblyError() const;
  short GetBooleanDisconnectError() const;

  // Forgets the environment value read by GetHybridDump (for tests).
  static void ResetEnvironmentCache();

 private:
  short Active(int i) const;
  std::unique_ptr<KROTrace> _traces[21];
};

#endif
