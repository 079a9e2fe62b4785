#ifndef KROPocketBorderSurface_h
#define KROPocketBorderSurface_h
#include <vector>

#include "KROKernelExport.h"
#include "KROKnotVector.h"
#include "KROMathPoint.h"

class KROGeoFactory;
class KRONurbsSurface;

// A pocket-border surface: the directional surface swept along a face
// border by the pocket-border operator, when it is not a plane. It is a
// spline surface (a KRONurbsSurface, poles in rows of constant u) whose
// kind is KROTypePocketBorderSurface, so that IsATypeOf(0x6130004) tells
// it from other spline surfaces. Arguments and failures as the factory's
// CreateNurbsSurface without weights; a null or foreign factory raises
// KROGeoObInError "GeoObInNull" or "GeoObInForeign".
KRO_KERNEL_EXPORT KRONurbsSurface* KROCreatePocketBorderSurface(KROGeoFactory* factory, const KROKnotVector& uKnots,
                                                                const KROKnotVector& vKnots,
                                                                const std::vector<KROMathPoint>& poles);
#endif
