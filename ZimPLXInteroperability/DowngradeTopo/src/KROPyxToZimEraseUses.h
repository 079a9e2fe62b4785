#ifndef KROPyxToZimEraseUses_h
#define KROPyxToZimEraseUses_h
// Older edges made for an element that is not completed are erased, each
// with the edge record and curve no other use shares.
#include <cstdint>
#include <vector>

class NOVRAModel;

void PyxToZimEraseEdgeUses(NOVRAModel* m, const std::vector<int32_t>& uses);

#endif
