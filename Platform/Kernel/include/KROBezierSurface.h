#ifndef KROBezierSurface_h
#define KROBezierSurface_h
// The Bezier surface is declared with the NURBS surface it specialises.
#include "KRONurbsSurface.h"
#endif
