#ifndef KROParallelJoin_h
#define KROParallelJoin_h
// The joining of the parallels of consecutive tangent-continuous pieces of
// a wire: at a corner the two parallels either overlap (they are trimmed
// against each other) or leave a gap (each is extended along the shell
// until they meet). Bodies of one wire each, in the factory.
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROEdge;
class KROGeoFactory;
class KROLaw;
class KROMathPoint;
class KROMathVector;
class KROPLXJournalList;
class KROWire;

// The tangent of the body's first wire at its start (end 1, with its first
// edge) or at its end (end 2, with its last edge), along the wire.
KRO_BREPOPS_EXPORT void GetMathWireTangent(KROBody* wireBody, long end, KROMathVector& tangent, KROEdge*& edge);
// The wire's start (end 1) or end (end 2) in `first`; both (end 3), the
// end in `second`. Points not asked for are the origin.
KRO_BREPOPS_EXPORT void GetMathWireExtremity(KROWire* wire, long end, KROMathPoint& first, KROMathPoint& second);

// At the corner between pieces A and B (consecutive): when their parallels
// leave a gap (the side's normal direction at B's start points along A's
// end tangent), the end extension of A's parallel and the start extension
// of B's parallel that close it, cut where they meet; null otherwise.
// KROTopOpInError 46 "TopOpInParallelExtrapolation" when the extensions
// cannot be made or do not meet. The law is not used.
KRO_BREPOPS_EXPORT void ComputeExtrapol(KROGeoFactory* factory, KROBody* shell, KROBody* pieceA, KROBody* pieceB,
                                        KROLaw* law, short side, KROBody* parallelA, KROBody* parallelB,
                                        KROBody*& endOfA, KROBody*& startOfB, KROPLXJournalList* journal);
// The parallel assembled with its extensions into one wire (the parallel
// body replaced when they are added); 46 when the extensions cross the
// parallel more than once or each other.
KRO_BREPOPS_EXPORT void AssWire(KROGeoFactory* factory, KROBody* start, KROBody*& parallel, KROBody* end,
                                KROPLXJournalList* journal);
// The accumulated wire trimmed with the next parallel at their one meeting
// point (two when closing the wire), or a closed parallel with itself:
// one wire; KROTopOpInError 48 "TopOpInParallelLoop" otherwise.
KRO_BREPOPS_EXPORT void TrimParallel(KROGeoFactory* factory, KROBody* shell, KROBody* pieceA, KROBody* pieceB,
                                     KROLaw* law, short side, long closing, KROBody* accumulated, KROBody* next,
                                     KROBody*& result, KROPLXJournalList* journal);
// The parallels of consecutive pieces with their extensions (the start and
// end extensions of each, null where there is none) chained at once (their
// edges copied, the copies' vertices merged where the parts join) into the
// wire that AssWire and TrimParallel make of them corner by corner, when
// every part is one open wire of straight edges, each
// start extension meets its parallel at most once and its end extension
// not at all, and each piece meets the pieces before it once, where they
// join end to start (the last of a closed wire twice, at both ends); the
// meetings counted in closed form. Null, nothing kept, otherwise: the
// caller then joins them corner by corner. Each edge of the wire is
// reported made (21) from the part's edge it copies.
KRO_BREPOPS_EXPORT KROBody* JoinStraightParallels(KROGeoFactory* factory, const std::vector<KROBody*>& starts,
                                                  const std::vector<KROBody*>& parallels,
                                                  const std::vector<KROBody*>& ends, bool closed,
                                                  KROPLXJournalList* journal);

#endif
