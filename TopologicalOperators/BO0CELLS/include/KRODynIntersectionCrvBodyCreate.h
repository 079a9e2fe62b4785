#ifndef KRODynIntersectionCrvBodyCreate_h
#define KRODynIntersectionCrvBodyCreate_h
// Curve/body intersection of the dynamic layer, bound to the modeler that
// owns the factory (as KRODynCreateTransformation, KRODynCreate.h).
#include "KROBrepOpsExport.h"
#include "KRODynOperators.h"

class KROBody;
class KROCurve;
class KROGeoFactory;
class KROPLXJournalList;

KRO_BREPOPS_EXPORT KRODynIntersectionCrvBody* KRODynCreateIntersectionCrvBody(KROGeoFactory* factory,
                                                                              KROCurve* curve, KROBody* body,
                                                                              KROPLXJournalList* journal);
// The newer modeler's operator: the points where the curve meets the faces
// of the body (KROIntersectionCurveBody), walked with Beginning and
// NextSolution after Run; GetSolution answers the curve parameter. It makes
// no body. Null curve or body: KROTopOpInError from Run.
extern "C" KRO_BREPOPS_EXPORT KRODynIntersectionCrvBody* KRODynCreateIntersectionCrvBodyNUVO(
    KROGeoFactory* factory, KROCurve* curve, KROBody* body, KROPLXJournalList* journal);
#endif
