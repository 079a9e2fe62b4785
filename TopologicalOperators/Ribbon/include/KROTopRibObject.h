#ifndef KROTopRibObject_h
#define KROTopRibObject_h
// Root of every object of the ribbon framework (ribbons, nuplets, geometric
// solutions, tools, macro tools, supports, contacts, initialisations and the
// ribbon operator): a virtual dump and self-check, the process-wide trace
// and check levels, and the framework's generic internal error.
#include "KROBrepOpsExport.h"

class KROPLXOutput;

class KRO_BREPOPS_EXPORT KROTopRibObject {
 public:
  KROTopRibObject() = default;
  // Copies copy nothing: the root holds no state.
  KROTopRibObject(const KROTopRibObject&) = default;
  KROTopRibObject& operator=(const KROTopRibObject&) = default;
  virtual ~KROTopRibObject();

  // Writes a description of the object; the root writes
  // "Method Dump not implemented for this class.\n".
  virtual void Dump(KROPLXOutput& out);
  // Verifies the object's invariants; the root verifies nothing.
  virtual void Check();

  // Trace level: "KROTopRibTrace" read when the library loads; while it is
  // 0, an active switch "KROTRib" raises it to 1 for good.
  static int GetTraceOption();
  // Check level: "KROTopRibCheck" read when the library loads; while it is
  // 0, an active switch "KROTRibCheck" raises it to 2 for good.
  static int GetCheckOption();

  // Reports a failed check of this object on the standard output stream
  // with the object's dump; raises the internal error when the stored
  // check level (unsigned) is above 1.
  void CheckKO(const char* message);

  // Raises KROTopOpIntError 23 "TopOpIntRibbonInternalError" (BrepOps).
  [[noreturn]] static void ThrowInternalError();

  static unsigned int _TraceOption;
  static unsigned int _CheckOption;
};

#endif
