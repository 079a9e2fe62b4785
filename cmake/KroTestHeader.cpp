// Holds the precompiled GoogleTest header the test programs share; the
// program itself runs no test.
#include <gtest/gtest.h>
