#ifndef KROPLXLogBookOper_h
#define KROPLXLogBookOper_h
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROTopOperator;

// Operator type codes: each selects the naming class of the result cells of
// an operator. Codes 5, 6 and 16 have no naming class.
enum E_Operators : int32_t {
  KROOperPrism = 0,
  KROOperRevol = 1,
  KROOperDraft = 2,
  KROOperFillet = 3,
  KROOperBoolean = 4,
  KROOperSweep = 7,
  KROOperTransfo = 8,
  KROOperShell = 9,
  KROOperSplit = 10,
  KROOperChamfer = 11,
  KROOperThickness = 12,
  KROOperIntersectionSurBody = 13,
  KROOperIntersectionCrvBody = 14,
  KROOperShellBody = 15,
  KROOperFace = 17,
  KROOperEdge = 18,
  KROOperSkin = 19
};

// Entry of the result-cell naming.
class KRO_BREPOPS_EXPORT KROPLXLogBookOper {
 public:
  KROPLXLogBookOper() = default;
  KROPLXLogBookOper(const KROPLXLogBookOper&) = default;
  KROPLXLogBookOper& operator=(const KROPLXLogBookOper&) { return *this; }

  // Names the cells of the operator's result through the naming class
  // registered under the type code. Does nothing for a null operator, an
  // operator without result (read with its GetResult) or without identifier,
  // or a code without naming class. The operator's report journal is
  // normalised first (Tass). The naming object made for the operator lives
  // as long as the names refer to it.
  static void StoreJournal(E_Operators type, KROTopOperator* op);
};

#endif
