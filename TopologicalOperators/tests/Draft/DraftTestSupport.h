// What the draft tests read of a call that raises.
#ifndef KRO_DRAFT_TEST_SUPPORT_H
#define KRO_DRAFT_TEST_SUPPORT_H

#include <functional>
#include <string>

#include "KROError.h"
#include "KROTopOpErrors.h"

namespace draft_test {

// What a call raised: its number and message key (-1 and "" for none).
struct Raise {
  int number = -1;
  std::string key;
  bool internal = false;  // of the operators' internal error class
};

inline Raise Raised(const std::function<void()>& call) {
  Raise r;
  try {
    call();
  } catch (const KROErrorThrow& e) {
    r.number = e.Get()->GetNumber();
    r.key = e.Get()->GetMsgId();
    r.internal = dynamic_cast<TopologicalOperatorsInternalError*>(e.Get()) != nullptr;
  }
  return r;
}

}  // namespace draft_test

#endif
