#ifndef KROLoop_h
#define KROLoop_h
#include <cstdint>

#include "KRODomain.h"
#include "KROKernelExport.h"

class KROEdge;
class KROLoop;
KRO_DECLARE_LISTPTR(KROLoop);

// A loop of edges bounding a face: location 1 outer, -1 inner.
class KRO_KERNEL_EXPORT KROLoop : public KRODomain {
  KRO_DECLARE_INTERFACE(KROLoop)
 public:
  // Inserts an edge at position rank (1..count+1).
  virtual void InsertEdge(KROEdge* edge, int32_t rank, int16_t orientation) = 0;
  // Signed area enclosed in the face's parameter plane, times the face's
  // orientation on its surface, by Green's formula on the pcurves: positive
  // for an outer loop, negative for an inner one. Raises KROTopObInError
  // "TopObInNoPCurve" when an edge has no pcurve on the face.
  virtual double CalcArea() const = 0;

 protected:
  KROLoop() = default;
};

#endif
