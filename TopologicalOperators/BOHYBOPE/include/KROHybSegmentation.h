#ifndef KROHybSegmentation_h
#define KROHybSegmentation_h
// Segmentation of a wire at vertices: every edge a cutting vertex lies
// inside is cut there, and the pieces are chained again into one wire in
// the direction of the input, built anew in the result body (the input is
// unchanged). In the trimming mode (1) the result keeps only the part
// between the first and the last cutting vertex met along the wire.
// Cutting vertices off the wire, or at one of its vertices, cut nothing
// (the latter still bound the trimmed part), unless the cut is forced
// there (below). Edges shorter than the factory's resolution are left out;
// a cutting vertex lying on one is moved to the nearer vertex of the
// regular edges around it (the one after it on a tie). The journal names the result's edges
// from the input edges they lie on, its vertices from the input's
// vertices, or, at a cut, from the edge cut.
//
// Errors (KROTopOpInError): a missing body, wire or vertex array
// "TopOpInNull"; a wire body without exactly one domain or a points body
// without domains "TopOpInInvalidProfileBody"; a wire body's domain that is
// not a wire, or a points body without vertices, "TopOpInInvalidDimension";
// one cutting vertex in the trimming mode "TopOpInInvalidGeometry". Run
// when the skill value is 0; a second run raises KROHybInputError 0x20008.
#include "KROBody.h"
#include "KROHybOperator.h"

class KROGeoFactory;
class KROPLXJournalList;
class KROVertex;
class KROWire;

enum KROHybSegmentationMode { KROHybSegmentationKeepAll = 0, KROHybSegmentationTrim = 1 };

// The cutting vertices are the vertices of the points body's vertex
// domains, in order. The last body and the flag are accepted for callers.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSegmentation(KROGeoFactory* factory, const KROBody* wireBody,
                                                         const KROBody* pointsBody, KROBody* unused,
                                                         KROHybSegmentationMode mode, KROSkillValue skill,
                                                         KROPLXJournalList* journal, short flag = 0);
// The first body of the list holds the cutting vertices; a second one
// holds vertices at which a cut is forced: those of them that are cutting
// vertices cut the first edge they end, once, leaving an edge of no length
// there.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSegmentation(KROGeoFactory* factory, const KROBody* wireBody,
                                                         KROListPtrKROBody* pointBodies, KROBody* unused,
                                                         KROHybSegmentationMode mode, KROSkillValue skill,
                                                         KROPLXJournalList* journal, short flag = 0);
// The wire and the cutting vertices given; the bodies serve the journal.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSegmentation(KROGeoFactory* factory, const KROBody* wireBody,
                                                         const KROBody* pointsBody, const KROWire* wire,
                                                         KROVertex** vertices, int count, KROBody* unused,
                                                         KROHybSegmentationMode mode, KROSkillValue skill,
                                                         KROPLXJournalList* journal);

#endif
