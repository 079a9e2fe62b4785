#ifndef KROZimGroupCells_h
#define KROZimGroupCells_h
// Faces of older solids split into groups connected through shared edges
// (two faces are adjacent when their loops share an edge). The result lists
// the faces group by group; counts receives each group's size. No faces:
// an empty result, counts left alone.
#include <cstdint>
#include <vector>

#include "KROLegacyTopoViewExport.h"

// Connected groups, as an older solid body groups them: the first face not
// yet placed starts a group; placing a face places, in list order, its
// unplaced adjacent faces before it and then those after it, each
// recursively before the next.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimGroupConnected(int32_t model, const std::vector<int32_t>& faces,
                                                                    std::vector<int32_t>& counts);

// Groups as a solid of the solid container forms them: each face in list
// order joins the first group (in creation order) holding a face adjacent
// to it, at its end, else starts a group. Groups are never merged, so a
// face touching two groups joins only the first.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<int32_t> KROZimGroupFirstTouched(int32_t model,
                                                                       const std::vector<int32_t>& faces,
                                                                       std::vector<int32_t>& counts);

#endif
