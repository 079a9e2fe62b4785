#ifndef KROTopOpErrors_h
#define KROTopOpErrors_h
// Every error class of the topological operators and the error converter.
#include "KROOperatorError.h"
#include "KROTopOpErrorConverter.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "TopologicalOperatorsInputError.h"
#include "TopologicalOperatorsInternalError.h"
#endif
