#ifndef KROZimSolidCells_h
#define KROZimSolidCells_h
// The cells of an older solid, lump or volume as a newer body holds them:
// its lumps (its domains), its faces, its edges and its vertices, each once
// and in the order met.
#include <cstdint>
#include <vector>

#include "KROLegacyTopoViewExport.h"

struct KROZimSolidCells {
  std::vector<int32_t> lumps;     // the lumps, or the volume itself
  std::vector<int32_t> faces;     // lump after lump, as each links them
  std::vector<int32_t> edges;     // the edges (curves) of the faces' loops
  std::vector<int32_t> edgeUses;  // per edge, the face use first met
  std::vector<int32_t> vertices;  // the cached points of the edges' ends
};

// A solid 254/1 (the lumps of its chain 122), a solid of lump records
// (17/1, its linked lumps), a lump (254/0) or a volume (7/1). Another
// element raises 9514; the older routines' error words are raised as they
// come. The vertices come from the model's vertex cache.
KRO_LEGACYTOPOVIEW_EXPORT KROZimSolidCells KROZimReadSolidCells(int32_t model, int32_t element);

// The lumps alone, as above.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimSolidLumps(int32_t model, int32_t element);

// The common edges (curves) of two lists of faces of the solid, in the
// order the first list meets them, with one value per edge (2, the lists
// it joins; itmxfa). The lump searched is the first holding the first
// face of faces1: none raises 27, an empty faces1 9500.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimCommonEdges(int32_t model, int32_t solid,
                                                                 const std::vector<int32_t>& faces1,
                                                                 const std::vector<int32_t>& faces2,
                                                                 std::vector<int32_t>& values);

// Propagations within the lump holding the cells (the first of the
// solid's lumps whose faces hold every face, or whose faces' edges hold
// every edge; an empty list never qualifies): none raises 9515 for faces,
// 9514 for edges. The faces reached across tangent joins (ytfrvi), or the
// edges reached across collinear ends (ytpoed, type 1; type 0 gives the
// edges themselves), the seeds first, each once.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimFacePropagate(int32_t model, int32_t solid,
                                                                   const std::vector<int32_t>& faces);
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimEdgePropagate(int32_t model, int32_t solid,
                                                                   const std::vector<int32_t>& edges, int32_t type);

// The neighbours of cells of the solid (itmlim): per cell, with its code
// (codes empty: 1 each; another size than the cells' raises 9004), its
// neighbours appended to the answer and their number to counts: a face's
// the faces sharing an edge with it, an edge's the faces it bounds.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimCellNeighbours(int32_t model, int32_t solid,
                                                                    const std::vector<int32_t>& cells,
                                                                    const std::vector<int32_t>& codes,
                                                                    std::vector<int32_t>& counts);

#endif
