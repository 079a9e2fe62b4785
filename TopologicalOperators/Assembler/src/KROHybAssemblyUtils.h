#ifndef KROHybAssemblyUtils_h
#define KROHybAssemblyUtils_h
// Chains of edges: the edges linked to one edge through vertices where at
// most two edges of the body meet, and their order along the chain.
#include <cstdint>
#include <vector>

#include "KROCell.h"

class KROBody;
class KROEdge;
class KROGeoFactory;

// The other cell of the body bounded by `boundary` besides `cell`, when the
// boundary cell bounds exactly two cells of the body; else null.
KROCell* GetSafeNeighborCell(KROCell* cell, KROCell* boundary, KROBody* body);

// The edges of the body reachable from `start` through vertices bounding at
// most two cells of the body, the start first.
void CreateLinkedIsoCellsTable(KROBody* body, KROCell* start, KROListPtrKROCell& linked);

// The edges of the table in chain order, with the orientation the first
// edge takes in the chain. Raises KROHybInputError 0x20001 for an empty
// table and KROHybInternalError 0x20009 "InvalidWireError" when the edges
// do not make one chain.
void SortLinkedEdgesTable(KROBody* body, const KROListPtrKROCell& table, std::vector<KROEdge*>& chain,
                          int16_t& orientation);

#endif
