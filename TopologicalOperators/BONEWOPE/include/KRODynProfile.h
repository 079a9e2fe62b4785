#ifndef KRODynProfile_h
#define KRODynProfile_h
// The profile of the dynamic prism, revolution and sweep (and of the sweep
// library loaded by name): curves laid on the profile plane, chained into
// one closed wire, checked as the extrude operators check wires, and filled
// with a face on the plane.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROBody;
class KROCurve;
class KROGeoFactory;
class KROPlane;
class KROPLXJournalList;
KRO_DECLARE_LISTPTR(KROCurve);

namespace kro_dyn_solid {

// Raises before anything is made TopologicalOperatorsInputError 0x20003 for
// an empty list, a null, removed or foreign curve, or a null plane; then,
// for curves that do not chain into a closed wire or that cross, the
// profile checker's error; curves that leave the plane raise
// TopologicalOperatorsInputError 0x20003. The wire and face bodies it makes
// are the caller's (inside the caller's transaction).
struct Profile {
  KROBody* wire = nullptr;  // the chained wire, on pcurves of the plane
  KROBody* face = nullptr;  // the faces it bounds
};
KRO_BREPOPS_EXPORT Profile MakeProfileFace(KROGeoFactory* factory, const KROListPtrKROCurve& curves, KROPlane* plane);
// Removes the profile's bodies and what only they used.
// The center of a sweep: the curves chained end to end into one wire
// (closed only when they close). Raises TopologicalOperatorsInputError
// 0x20005 for an empty list, a null or removed curve, or curves that do not
// chain.
KRO_BREPOPS_EXPORT KROBody* MakeCenterWire(KROGeoFactory* factory, const KROListPtrKROCurve& curves);

// The caller's curves and plane stay.
KRO_BREPOPS_EXPORT void RemoveProfile(KROGeoFactory* factory, const Profile& profile, const KROListPtrKROCurve& curves,
                   KROPlane* plane);

// Removes what was made after the tag `mark` and nothing uses (geometry
// the run made and left behind; bodies stay).
KRO_BREPOPS_EXPORT void RemoveScratchSince(KROGeoFactory* factory, int32_t mark);

// Reports as created into `journal` every volume and face of `result`, and
// every edge and vertex bounding at most one cell (free borders, seams).
KRO_BREPOPS_EXPORT void ReportCreated(KROBody* result, KROPLXJournalList* journal);

}  // namespace kro_dyn_solid
#endif
