#ifndef KROWireStatus_h
#define KROWireStatus_h
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROBody;
class KROEdge;
class KROVertex;
class KROWire;

// Read-only end data of one wire, in the wire's order and direction. Edges
// have indices 1 to n; vertices 0 to n (0 the start of the wire, n its end,
// i the vertex between edges i and i + 1; on a closed wire 0 and n name the
// same vertex). The edge count is taken at construction. Out-of-range
// indices and a null wire answer null, zero, the zero vector, a default
// parameter or an empty box, and write nothing.
class KRO_BREPOPS_EXPORT KROWireStatus {
 public:
  explicit KROWireStatus(KROWire* wire);
  ~KROWireStatus();
  KROWireStatus(const KROWireStatus& other) = default;
  KROWireStatus& operator=(const KROWireStatus& other) = default;

  // Edge 1 (edge n) and its orientation in the wire (1 along, -1 against).
  KROEdge* GetFirstEdge(int16_t* orientation) const;
  KROEdge* GetLastEdge(int16_t* orientation) const;
  KROVertex* GetFirstVertex() const;
  KROVertex* GetLastVertex() const;
  KROVertex* GetVertex(int32_t index) const;
  KROMathPoint GetFirstCoord() const;
  KROMathPoint GetLastCoord() const;
  KROMathPoint GetVertexCoord(int32_t index) const;
  KROCrvParam GetFirstParamOnEdgeCurve() const;
  KROCrvParam GetLastParamOnEdgeCurve() const;
  // params[0]: on edge index (its end in the wire's direction), params[1]:
  // on edge index + 1 (its start); both the same at the wire's ends.
  void GetVertexParamOnEdgeCurve(int32_t index, KROCrvParam params[2]) const;
  // Tangents along the wire's direction (not normalised).
  KROMathVector GetFirstTangent() const;
  KROMathVector GetLastTangent() const;
  // tangents[0] at the end of edge index, tangents[1] at the start of edge
  // index + 1; both the same at the wire's ends.
  void GetTangent(int32_t index, KROMathVector tangents[2]) const;
  // Sum of the edges' lengths.
  double GetLength() const;
  // The reversed wire, in a new body of the factory; null when the body is
  // null or already holds an edge of the wire (the wire is unchanged).
  KROWire* DoInvert(KROBody* body) const;
  // Box of edge index (1 to n), and of the whole wire.
  KROMathBox GetBoundingBox(int32_t index) const;
  KROMathBox GetBoundingBox() const;
  // Largest side of the wire's box.
  double GetMaxDimension() const;

 private:
  int16_t IsBodyValid(KROBody* body) const;
  KROEdge* Edge(int32_t i, int16_t* orientation) const;
  // Point and parameter of vertex index on the edge read for it; 0 when none.
  int VertexOnEdge(int32_t index, KROMathPoint* point, KROCrvParam* param) const;
  KROMathVector TangentAt(int32_t edgeIndex, bool atEnd) const;

  KROWire* _wire;
  int32_t _count;
  [[maybe_unused]] int16_t _traceLevel;  // kept in the layout; traces read the environment
};

#endif
