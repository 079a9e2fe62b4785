#ifndef KROTopSimplify_h
#define KROTopSimplify_h
// The face-merging core of the simplification: neighbouring faces of one
// shell on the same surface become one face.
#include <cstdint>
#include <set>
#include <vector>

#include "KROTopoOpsExport.h"

class KROBody;
class KROCell;
class KRODomain;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;

namespace kro_topoops {

// Whether two faces lie on one surface with the same sense: the same
// surface object with the same orientation, or coincident planes whose
// face normals agree, or surfaces the coincidence test finds identical.
KRO_TOPOOPS_EXPORT int KROTopSameSupport(KROGeoFactory* factory, KROFace* a, int16_t sideA, KROFace* b, int16_t sideB);

// Whether the surfaces of two faces coincide, in either sense: the same
// object, coincident planes, or surfaces the coincidence test finds
// identical (no face normal is read).
KRO_TOPOOPS_EXPORT int KROTopCoincidentSupports(KROGeoFactory* factory, KROFace* a, KROFace* b);

// Merges, in every shell and skin of the body, two faces that share an
// edge and lie on the same support (KROTopSameSupport with their sides),
// repeatedly: the new face takes the first face's surface, orientation and
// side, the shared edges go, and the merge is reported as an absorption
// of the two faces and of those shared edges the journal already names.
// Answers the number of merges. With `only`, just faces of that set are
// merged (a merged face joins the set in place of its two faces); with
// `shell`, just in that shell or skin. With `seams`, faces join as
// KROTopJoinFaces does with seams.
KRO_TOPOOPS_EXPORT int KROTopMergeFaces(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal,
                                        std::set<KROFace*>* only = nullptr, const KRODomain* shell = nullptr,
                                        bool seams = false);

// Two faces on one surface object with one orientation joined into a new
// face of `body` without re-splitting: the edges they share (each used once
// by either face, both ways, with its pcurves at one place of the parameter
// plane) go, every other use keeps its pcurve and side, and the loops are
// joined across the shared edges. The faces themselves are not changed and
// the new face is in no shell. Null when the faces do not join this way
// (different surface objects or orientations, no shared edge, an edge
// shared across a seam, a join that is not one way at some vertex, an outer
// loop not found without the splitter's classification). With `seams`, an
// edge shared across a seam (its two pcurves a whole period apart, ends
// and middle) stays, used by the new face on both sides as its seam, when
// another edge is shared at one place: two pieces of a cylinder side by
// side across both their rulings become one band round the axis.
KRO_TOPOOPS_EXPORT KROFace* KROTopJoinFaces(KROGeoFactory* factory, KROBody* body, KROFace* a, KROFace* b,
                                            bool seams = false);

// Merges, in the body, two straight edges meeting end to end at a vertex
// that bounds no other edge of the body, lying on one line and bounding the
// same faces: one new edge on a line from the far ends replaces them in
// every loop, with line pcurves on each face's surface, reported as an
// absorption of the two edges (and of the vertex between them when the
// journal already names it). Answers the number of merges. With `untouched`, two edges
// bounding a face one of those bodies holds stay as they are (the merge
// would edit that face's loop: the body would change, or a frozen one
// refuse the edit). With `only`, just two edges of that set merge (the new
// edge joins the set in place of its two). With `at`, only at vertices of
// that set.
KRO_TOPOOPS_EXPORT int KROTopMergeEdges(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal,
                                        const std::vector<const KROBody*>* untouched = nullptr,
                                        std::set<KROEdge*>* only = nullptr,
                                        const std::set<const KROCell*>* at = nullptr);

// Merges, in the body, two edges meeting end to end at a vertex that bounds
// no other edge of the body, lying on one circle (the same centre, plane
// and radius within the resolution, read from pcurves whose kind makes
// their image a circle: circles of a plane's parameters, lines of constant
// height on cylinders and cones) and bounding the same faces once each:
// one new edge along the circle from the far ends replaces them in every
// loop, with one pcurve on each face joined from the two (two lines into a
// line, two arcs of one parameter circle into an arc, the second moved by
// a period where the two meet across a seam of the surface). Two pieces
// between the same two vertices close into one edge round the whole
// circle, from and to one vertex. Each merge is reported as an absorption
// into the new edge of those of the two edges the journal already names
// (and of the vertex between them when it names that too); a piece an
// operator made and never reported is not named, and a merge of two such
// pieces is not reported. `untouched` and `only` as for KROTopMergeEdges.
// Answers the number of merges.
KRO_TOPOOPS_EXPORT int KROTopMergeCircularEdges(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal,
                                                const std::vector<const KROBody*>* untouched = nullptr,
                                                std::set<KROEdge*>* only = nullptr);

}  // namespace kro_topoops
#endif
