#ifndef RibbonTestSupport_h
#define RibbonTestSupport_h
// Helpers shared by the ribbon tests.
#include <functional>

#include "KROError.h"

namespace ribbon_test {

// The number of the error a call raises, -1 when it returns.
inline int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

}  // namespace ribbon_test

#endif
