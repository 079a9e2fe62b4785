#ifndef KROLocalSolver_h
#define KROLocalSolver_h
// The shared numeric helpers (declared in the platform's internal folder).
#include "KROGeomAlgosSolver.h"
#endif
