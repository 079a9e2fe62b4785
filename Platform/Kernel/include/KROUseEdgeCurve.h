#ifndef KROUseEdgeCurve_h
#define KROUseEdgeCurve_h
// Where an edge's use in a face holds its pcurve.
//
// A use's pcurve is held by the edge's curve, or, where that curve is
// shared with cells another body holds and is to stay as it is (a
// boolean's result holding its operands' edges), by an edge curve of the
// use's own: the one its end points lie on, whose reference (its first
// curve, in its sense) is the edge's curve, so that its parameters are the
// edge curve's.
#include <cstdint>

#include "KROCrvParam.h"
#include "KROKernelExport.h"

class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROPointOnEdgeCurve;

// The edge curve holding the pcurve of the edge's use of that side in the
// face (0: the first use): the edge's curve when it holds it, else the
// use's own edge curve as above. Null when the use has no pcurve or
// neither holds it.
KRO_KERNEL_EXPORT KROEdgeCurve* KROGetUseEdgeCurve(const KROEdge* edge, KROFace* face, int16_t side);

// The parameter on `curve` (a curve `holder` holds) of a point of `holder`
// or of a curve holder holds (the edge's curve, for a use's own edge
// curve), through holder's maps. Answers 0, leaving param as it is, when
// the point is on neither or holder does not hold `curve`.
KRO_KERNEL_EXPORT int KROParamOnHeldCurve(const KROEdgeCurve* holder, const KROPointOnEdgeCurve* point,
                                          const KROCurve* curve, KROCrvParam& param);

#endif
