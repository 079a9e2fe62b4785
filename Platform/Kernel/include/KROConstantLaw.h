#ifndef KROConstantLaw_h
#define KROConstantLaw_h
// The constant law is declared with the law.
#include "KROLaw.h"
#endif
