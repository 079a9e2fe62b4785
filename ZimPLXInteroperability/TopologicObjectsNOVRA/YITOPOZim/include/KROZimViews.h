#ifndef KROZimViews_h
#define KROZimViews_h
// Older elements answering the newer topology interfaces in place.
//
// Loading the library registers, for the late types of older elements,
// the views that answer KROBody, KROLump, KROVolume, KROShell, KROFace,
// KROLoop, KROEdge, KROVertex and KRODomain (bind an element with
// NOVRABindInterface, or query the interface on its object):
//   solids 254/1, solids of lump records 17/1 and 17/2, volumes 7/1: KROBody
//   lumps 254/0 and volumes 7/1: KROVolume and KROLump
//   skins 13/1: KROBody and KROShell
//   faces 6/1: KROFace; lines, curves and conics: KROEdge; points: KROVertex
// An edge's geometry on a face is the face use's KROPCurve, a face's
// surface its support's KROSurface (the older-geometry bridge's views).
// The views read the older model on demand and never change it, but for
// KROZimApplyTransformation. Every failure raises the kernel's
// KROTopObIntError "TopObIntSubd" with the older number in decimal.
//
// Cells and domains answered by queries are borrowed, as the platform's
// are: the views of a model keep every element object they reach until the
// model is closed (dropped at the next use of the views) or
// KROZimReleaseViews is called for it. A view a caller holds keeps what it
// is made of (its domains hold their cells).
#include <cstdint>
#include <vector>

#include "KROCell.h"
#include "KROLegacyTopoViewExport.h"
#include "KROMathBox.h"

class KROBaseUnknown;
class KROBody;

// Drops what the views keep for the model (every model for 0). Cells
// answered before are not to be used afterwards.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimReleaseViews(int32_t model);
// Element objects kept for the model's views.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimKeptViewCount(int32_t model);

// The element box of an older body, lump, volume, face or edge view (from
// tpgbox; a solid's is the union of its lumps'), kept until the view
// moves its element. A view that is no older element raises 9514.
KRO_LEGACYTOPOVIEW_EXPORT KROMathBox KROZimBoundingBox(KROBaseUnknown* view);

// Moves the element of an older body, lump or volume view in place with
// everything it is made of (ytelfx: a 3x3 matrix by rows, a rotation times
// a uniform scale above zero, then the translation), lump by lump for a
// solid, and drops the kept boxes. A lump whose face count changed raises
// 9007; a refused transformation raises the older routine's word, nothing
// moved. Another view raises 9004.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimApplyTransformation(KROBaseUnknown* view, const double transformation[12]);

// The common edges of two face lists of an older solid body: those that a
// face of each list uses, in the order the first list meets them (itmxfa
// on the first lump holding the first list's first face), each with one
// value (2: the lists it joins). Null or empty first list: 9500; a face
// that is no older element: 9514; a face of the first list in another
// model, or no lump holding the first face: 27.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimCommonEdges(KROBody* body, const KROListPtrKROCell& faces1,
                                                 const KROListPtrKROCell& faces2, KROListPtrKROCell& edges,
                                                 std::vector<int32_t>& values);

// Faces of an older solid body split into groups connected through shared
// edges, the way the solid groups them: a solid of the solid container
// (254/1) puts each face in the first group touching it (groups never
// merged), a solid of lump records (17) places connected faces depth
// first. The faces group by group in grouped, each group's size in counts.
// No faces: nothing, counts left alone; a face that is no older element of
// the body's model: 9514; another body: 9004.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimGroupCells(KROBody* body, const KROListPtrKROCell& faces,
                                                KROListPtrKROCell& grouped, std::vector<int32_t>& counts);

// A cell's centre: a face's surface point at the centroid of its
// parameters (facpt), an edge's (KROZimEdgeCentre), a vertex's point. A
// volume raises 9000, a cell that is no older element 9514.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimEstimateCenter(const KROCell* cell, double centre[3]);

// Propagations and neighbours within an older solid, volume or skin body
// (KROZimSolidCells.h): the faces reached from faces across tangent joins,
// the edges reached from edges (type 0: themselves; 1: across collinear
// ends), appended to out; the neighbours of cells (a face's faces sharing
// an edge, an edge's faces), their numbers in counts; codes empty or one
// per cell (else 9004). A cell of another model, or none, raises 9514; a
// neighbour that answers no cell 9002; a null body or list 9500.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimFacePropagate(KROBody* body, const KROListPtrKROCell& faces,
                                                   KROListPtrKROCell& out);
KRO_LEGACYTOPOVIEW_EXPORT void KROZimEdgePropagate(KROBody* body, const KROListPtrKROCell& edges, int32_t type,
                                                   KROListPtrKROCell& out);
KRO_LEGACYTOPOVIEW_EXPORT void KROZimCellNeighbours(KROBody* body, const KROListPtrKROCell& cells,
                                                    const std::vector<int32_t>& codes, KROListPtrKROCell& out,
                                                    std::vector<int32_t>& counts);

#endif
