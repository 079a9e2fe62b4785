#ifndef KRODynMassProperties1DOnEdge_h
#define KRODynMassProperties1DOnEdge_h
#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"

// Abstract mass-property calculator of the dynamic operator layer (made by
// its creation function, KRODynMassPropertiesCreate.h; deleted by the
// caller).
// Length of an edge.
// No data; copies copy nothing.
class KRO_BREPOPS_EXPORT KRODynMassProperties1DOnEdge {
 public:
  KRODynMassProperties1DOnEdge() {}
  virtual ~KRODynMassProperties1DOnEdge() {}
  KRODynMassProperties1DOnEdge(const KRODynMassProperties1DOnEdge&) {}
  KRODynMassProperties1DOnEdge& operator=(const KRODynMassProperties1DOnEdge&) { return *this; }
  // Length of the edge's curve between the two parameters.
  virtual double GetLengthFromParams(const KROCrvParam& first, const KROCrvParam& second) = 0;
  // Length of the whole edge.
  virtual double GetLength() = 0;
};

#endif
