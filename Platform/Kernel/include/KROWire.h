#ifndef KROWire_h
#define KROWire_h
#include <cstdint>

#include "KRODomain.h"
#include "KROKernelExport.h"

class KROEdge;
class KROVertex;
class KROWire;
KRO_DECLARE_LISTPTR(KROWire);

// A body-level chain of edges, head to tail in order.
class KRO_KERNEL_EXPORT KROWire : public KRODomain {
  KRO_DECLARE_INTERFACE(KROWire)
 public:
  virtual void InsertEdge(KROEdge* edge, int32_t rank, int16_t orientation) = 0;
  // The start vertex of the first edge and the end vertex of the last one,
  // along the wire; both null when the wire is closed or empty.
  virtual void GetExtremities(KROVertex** start, KROVertex** end) const = 0;
  // Vertex i of the wire (1..count+1 for an open wire, 1..count closed):
  // the start of use i, the end of the last use for count+1.
  virtual KROVertex* GetVertex(int32_t i) const = 0;
  virtual int32_t GetNbVertices() const = 0;

 protected:
  KROWire() = default;
};

#endif
