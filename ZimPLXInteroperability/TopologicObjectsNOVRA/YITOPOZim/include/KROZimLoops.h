#ifndef KROZimLoops_h
#define KROZimLoops_h
// The loops of an older face as its edges go round them, and the walk from
// an edge to the next or previous one in its loop.
#include <cstdint>
#include <vector>

#include "KROLegacyTopoViewExport.h"

// One loop of a face: its face uses in loop order, the edge (curve) of
// each, and each use's sense in the loop (+1 along the edge's curve).
struct KROZimFaceLoop {
  std::vector<int32_t> uses;
  std::vector<int32_t> edges;
  std::vector<int16_t> senses;
};

// The loops of the face, the outer one first (gsfaed); the older routine's
// error word is raised as it comes.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<KROZimFaceLoop> KROZimFaceLoops(int32_t model, int32_t face);

// The edge of a face use: its record's curve. Raises 9003 when the use
// leads to no edge record or the record to no curve.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimUseEdge(int32_t model, int32_t use);

// The edge after (direction 1) or before (direction -1) the edge in the
// first loop of the face that holds it, the loop's last edge followed by
// its first. orientation, when asked: the edge's sense in that loop, 2
// when the loop holds it twice (a seam). No loop of the face holding the
// edge, or a direction other than 1 and -1, raises 9510.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimNextInLoop(int32_t model, int32_t edge, int32_t face, int16_t direction,
                                                   int16_t* orientation = nullptr);

#endif
