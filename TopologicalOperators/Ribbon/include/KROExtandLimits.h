#ifndef KROExtandLimits_h
#define KROExtandLimits_h
// Widening of curve and surface parameter limits by a ratio of their size,
// kept within containing limits.
#include "KROBrepOpsExport.h"

class KROCrvLimits;
class KROSurLimits;
class KROSurface;

// Sides of surface limits (bit mask; 0 means all sides).
enum KROLimitSide { KROLowU = 1, KROHighU = 2, KROLowV = 4, KROHighV = 8 };

// [low - ratio L, high + ratio L] (L the length of the limits), cut to the
// containing limits when they contain the limits.
KRO_BREPOPS_EXPORT void KROExtandCrvLimits(const KROCrvLimits& limits, const KROCrvLimits& containing, double ratio,
                                           KROCrvLimits& result);
// The box widened by the ratio on the sides of the mask, cut to the
// containing limits; with a surface and `extendSurface`, limits that pass
// beyond the containing ones where the surface is closed are kept whole,
// and otherwise the box is cut to the surface's maximal limits. A surface
// without factory raises KROTopOpIntError 23.
KRO_BREPOPS_EXPORT void KROExtandSurLimits(const KROSurLimits& limits, const KROSurLimits& containing, double ratio,
                                           KROSurLimits& result, const KROSurface* surface = nullptr, int sides = 0,
                                           int extendSurface = 0);

#endif
