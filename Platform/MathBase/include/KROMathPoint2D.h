#ifndef KROMathPoint2D_h
#define KROMathPoint2D_h
// The 2D point lives with the 2D vector.
#include "KROMathVector2D.h"
#endif
