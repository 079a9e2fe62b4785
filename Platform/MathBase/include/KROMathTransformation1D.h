#ifndef KROMathTransformation1D_h
#define KROMathTransformation1D_h
// The one-dimensional transformation is declared with the 3D one.
#include "KROMathTransformation.h"
#endif
