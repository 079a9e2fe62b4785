// Planes of a sweep's faces made ready for a merge.
#ifndef KROSweepPlanes_h
#define KROSweepPlanes_h

#include "KROCell.h"
#include "KROListPtr.h"

class KROGeoFactory;

namespace kro_brepops {

// The faces' straight edges given pcurves on the plane of `target`, one of
// them, whose limits grow over the faces' corners: a merge of two of the
// faces then makes the merged face on that plane (each swept plane is
// bounded to its own face).
void OntoPlaneOf(KROGeoFactory* factory, KROCell* target, const KROListPtrKROCell& faces);

}  // namespace kro_brepops
#endif
