#ifndef MathTestUtil_h
#define MathTestUtil_h
#include <gtest/gtest.h>

#include <string>

#include "KROTestRaised.h"

// Runs f and answers "<class>:<key>" of the error it raised ("" when none).
using kro_test_support::RaisedError;

#endif
