#ifndef KROTopTestRaise_h
#define KROTopTestRaise_h
// The key of the KROTopObInError a call raises (empty when it raises none).
#include <functional>
#include <string>

#include "KROError.h"
#include "KROKernelErrors.h"

inline std::string KROTopRaisedKey(const std::function<void()>& f) {
  std::string key;
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObInError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

#endif
