#ifndef MathTestUtil_h
#define MathTestUtil_h
#include <gtest/gtest.h>

#include <string>

#include "KROError.h"

// Runs f and answers "<class>:<key>" of the error it raised ("" when none).
template <class F>
std::string RaisedError(F f) {
  std::string what;
  try {
    f();
  } catch (KROErrorThrow& t) {
    what = std::string(t.Get()->IsA()) + ":" + t.Get()->GetMsgId();
  }
  return what;
}

#endif
