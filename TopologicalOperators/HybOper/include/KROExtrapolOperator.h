#ifndef KROExtrapolOperator_h
#define KROExtrapolOperator_h
// The interface of the extrapolation operators: run once, take the result
// body once, delete. The result body is the caller's from GetResult on.
#include "KROBrepOpsExport.h"

class KROBody;

class KRO_BREPOPS_EXPORT KROExtrapolOperator {
 public:
  KROExtrapolOperator() = default;
  KROExtrapolOperator(const KROExtrapolOperator&) = default;
  KROExtrapolOperator& operator=(const KROExtrapolOperator&) = default;
  virtual ~KROExtrapolOperator();

  virtual void Run() = 0;
  virtual KROBody* GetResult() = 0;
  virtual short GetFreezeMode() const = 0;
  virtual void SetFreezeMode(short mode) = 0;
};

#endif
