#ifndef KROOperatorError_h
#define KROOperatorError_h
#include "KROListPtr.h"
#include "KROTopOpErrorCommon.h"

class KROGeometry;
typedef KROListPtr<KROGeometry> KROListPtrKROGeometry;

// Internal error able to carry the geometry involved in the failure. Its
// table holds one all-zero record. The converter passes it through.
class KRO_BREPOPS_EXPORT KROOperatorError : public KROInternalError {
  KRO_TOPOP_ERROR_MEMBERS(KROOperatorError)
  KROOperatorError();
  explicit KROOperatorError(unsigned int number);
  KROOperatorError(unsigned int number, const char* key, const char* catalog);

  // Appends the geometry of the failure to the two lists. This class carries
  // none, so the lists stay as they are.
  virtual void GetGeometry(KROListPtrKROGeometry& first, KROListPtrKROGeometry& second);
};

#endif
