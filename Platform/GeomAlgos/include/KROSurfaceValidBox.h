#ifndef KROSurfaceValidBox_h
#define KROSurfaceValidBox_h
// The part of a surface's maximal limits worth working in: cut to the model
// size around a parameter (for surfaces without end in a direction) and
// kept away from poles.
#include "KROGeomAlgosExport.h"

class KROSurface;
class KROSurLimits;
class KROSurParam;

// The surface's maximal limits, each direction cut to the factory's model
// size on either side of `around`, and moved off a side that collapses to a
// pole by the factory's resolution. Answers 0 (and the maximal limits) for
// a surface without factory.
KRO_GEOMALGOS_EXPORT int GetSurfaceValidMaxBox(const KROSurface* surface, const KROSurParam& around,
                                               KROSurLimits& box);

#endif
