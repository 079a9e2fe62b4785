#ifndef KROExtandLimits_h
#define KROExtandLimits_h
// Widening of curve and surface parameter limits by a ratio of their size,
// kept within containing limits.
#include "KROBrepOpsExport.h"

class KROBody;
class KROCrvLimits;
class KROEdge;
class KROFace;
class KROPCurve;
class KROSupContact;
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
// and otherwise the surface is extrapolated beyond the containing limits
// as far as the box needs (a NURBS surface open there is carried on, its
// existing parameters kept; other surfaces keep their maximal limits) and
// the box is cut to the surface's maximal limits. A surface without
// factory raises KROTopOpIntError 23.
KRO_BREPOPS_EXPORT void KROExtandSurLimits(const KROSurLimits& limits, const KROSurLimits& containing, double ratio,
                                           KROSurLimits& result, KROSurface* surface = nullptr, int sides = 0,
                                           int extendSurface = 0);

// Kinds of the edge joining two contacts on a face.
enum KROHybFilletEdgeKind { KROHybEdgeStraight = 1, KROHybEdgeStraight2 = 2, KROHybEdgeTangent = 4 };

// The edge of the body joining the end vertices of contacts A and B on the
// face, with its pcurve there: a straight pcurve (kinds 1 and 2), or for
// kind 4 a cubic leaving and reaching the vertices along the contacts' link
// edges (straight when both run along the chord). A pcurve that leaves the
// surface's limits is removed again and raises KROTopOpInError 32
// "TopOpIntRibbonNoExtrapolation"; another kind raises 0x20010.
KRO_BREPOPS_EXPORT KROEdge* CreateHybFilletEdge(KROSupContact* a, KROSupContact* b, KROFace* face, KROFace* other,
                                                KROBody* body, int kind, KROPCurve*& pcurve);

#endif
