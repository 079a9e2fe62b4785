/*
 * Reads a wire as a numbered path: n edges counted from 1, and n + 1 vertex positions from 0 to n.
 * Position i is the end of edge i in the wire's direction, and position 0 is the start of edge 1.
 * Vertices, points, parameters and tangents are found by combining that position with the edge's
 * orientation in the wire, so a reversed edge is read from its other end. The number of edges is
 * taken once, at construction, so a wire whose edges are added or removed later needs a new status
 * object. Lengths and boxes are gathered edge by edge, and DoInvert is the one operation here that
 * builds topology.
 */
#include "KROWireStatus.h"

#include <algorithm>
#include <cmath>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMassProperties1D.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopBodyTools.h"
#include "KROVertex.h"
#include "KROWire.h"

// A null wire counts as zero edges, and the range tests on _count then keep the null pointer from
// being read. The wire is not owned: the destructor only drops the pointer.
KROWireStatus::KROWireStatus(KROWire* wire)
    : _wire(wire), _count(wire ? wire->GetNbCellUses() : 0), _traceLevel(0) {}

KROWireStatus::~KROWireStatus() { _wire = nullptr; }

KROEdge* KROWireStatus::Edge(int32_t i, int16_t* orientation) const {
  // Out of range, the caller's orientation is left untouched; an empty wire therefore answers null
  // for both its first and its last edge.
  if (i < 1 || i > _count) return nullptr;
  int16_t o = 1;
  KROEdge* edge = dynamic_cast<KROEdge*>(_wire->GetCell(i, &o));
  if (orientation) *orientation = o;
  return edge;
}

KROEdge* KROWireStatus::GetFirstEdge(int16_t* orientation) const { return Edge(1, orientation); }

KROEdge* KROWireStatus::GetLastEdge(int16_t* orientation) const { return Edge(_count, orientation); }

// Index 0 is read on edge 1 at its start in the wire's direction; index i
// (1 to n) on edge i at its end in the wire's direction.
int KROWireStatus::VertexOnEdge(int32_t index, KROMathPoint* point, KROCrvParam* param) const {
  if (_count == 0 || index < 0 || index > _count) return 0;
  int16_t o = 1;
  KROEdge* edge = Edge(index == 0 ? 1 : index, &o);
  if (!edge) return 0;
  // The wire's direction is turned into the edge's own. Index 3 on an edge used with -1 is the
  // wire's end of that edge, which is the edge's own start, so atStart is true.
  const bool atStart = index == 0 ? o == 1 : o != 1;
  KROPointOnEdgeCurve* start = nullptr;
  KROPointOnEdgeCurve* end = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&start, &end);
  KROCrvParam ps, pe;
  edge->GetVerticesParamsOnEdgeCurve(&ps, &pe);
  KROPointOnEdgeCurve* chosen = atStart ? start : end;
  if (point) {
    if (chosen) {
      *point = chosen->GetMathPoint();
    } else {
      // Without a point on the edge curve, the position comes from the vertex itself, and from a
      // default point when the vertex has none.
      KROVertex* vs = nullptr;
      KROVertex* ve = nullptr;
      edge->GetVertices(&vs, &ve);
      KROVertex* v = atStart ? vs : ve;
      *point = v && v->GetPoint() ? v->GetPoint()->GetMathPoint() : KROMathPoint();
    }
  }
  if (param) *param = atStart ? ps : pe;
  return 1;
}

// Uses the same numbering as VertexOnEdge, so an inner vertex is read on the edge that ends there,
// not on the one that starts there.
KROVertex* KROWireStatus::GetVertex(int32_t index) const {
  if (_count == 0 || index < 0 || index > _count) return nullptr;
  int16_t o = 1;
  KROEdge* edge = Edge(index == 0 ? 1 : index, &o);
  if (!edge) return nullptr;
  KROVertex* start = nullptr;
  KROVertex* end = nullptr;
  edge->GetVertices(&start, &end);
  const bool atStart = index == 0 ? o == 1 : o != 1;
  return atStart ? start : end;
}

KROVertex* KROWireStatus::GetFirstVertex() const { return GetVertex(0); }

KROVertex* KROWireStatus::GetLastVertex() const { return GetVertex(_count); }

KROMathPoint KROWireStatus::GetVertexCoord(int32_t index) const {
  KROMathPoint p(0.0, 0.0, 0.0);
  // An index out of range gives the origin.
  if (!VertexOnEdge(index, &p, nullptr)) return KROMathPoint(0.0, 0.0, 0.0);
  return p;
}

KROMathPoint KROWireStatus::GetFirstCoord() const { return GetVertexCoord(0); }

KROMathPoint KROWireStatus::GetLastCoord() const { return GetVertexCoord(_count); }

KROCrvParam KROWireStatus::GetFirstParamOnEdgeCurve() const {
  KROCrvParam p;
  VertexOnEdge(0, nullptr, &p);
  return p;
}

KROCrvParam KROWireStatus::GetLastParamOnEdgeCurve() const {
  KROCrvParam p;
  if (_count > 0) VertexOnEdge(_count, nullptr, &p);
  return p;
}

// An inner vertex has a parameter on each of its two edges: params[0] on the edge arriving,
// params[1] on the edge leaving. At the two ends of the wire there is one edge, so both entries
// are equal. An index out of range leaves the array as it was.
void KROWireStatus::GetVertexParamOnEdgeCurve(int32_t index, KROCrvParam params[2]) const {
  if (_count == 0 || index < 0 || index > _count || !params) return;
  if (index == 0) {
    params[0] = params[1] = GetFirstParamOnEdgeCurve();
    return;
  }
  if (index == _count) {
    params[0] = params[1] = GetLastParamOnEdgeCurve();
    return;
  }
  VertexOnEdge(index, nullptr, &params[0]);
  // On edge index + 1: its start in the wire's direction.
  int16_t o = 1;
  KROEdge* next = Edge(index + 1, &o);
  KROCrvParam ps, pe;
  if (next && next->GetVerticesParamsOnEdgeCurve(&ps, &pe)) params[1] = o == 1 ? ps : pe;
}

// The tangent of edge i at its start or end in the wire's direction, along
// the wire (the edge curve's derivative, turned with the edge's
// orientation on its curve and in the wire).
KROMathVector KROWireStatus::TangentAt(int32_t i, bool atWireEnd) const {
  int16_t o = 1;
  KROEdge* edge = Edge(i, &o);
  if (!edge) return KROMathVector(0.0, 0.0, 0.0);
  int16_t oc = 1;
  KROEdgeCurve* curve = edge->GetCurve(&oc);
  KROCrvParam ps, pe;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return KROMathVector(0.0, 0.0, 0.0);
  const bool atStart = atWireEnd ? o != 1 : o == 1;
  // The derivative is not normalised, so its length depends on how the curve is parameterised.
  KROMathVector t = curve->EvalFirstDeriv(atStart ? ps : pe);
  // Two reversals cancel: with oc = -1 and o = -1 the product is 1 and the derivative already
  // points along the wire. With just one of them at -1 it points backwards and is turned.
  if (oc * o < 0) t = -t;
  return t;
}

KROMathVector KROWireStatus::GetFirstTangent() const { return _count ? TangentAt(1, false) : KROMathVector(); }

KROMathVector KROWireStatus::GetLastTangent() const { return _count ? TangentAt(_count, true) : KROMathVector(); }

void KROWireStatus::GetTangent(int32_t index, KROMathVector tangents[2]) const {
  if (_count == 0 || index < 0 || index > _count || !tangents) return;
  if (index == 0) {
    tangents[0] = tangents[1] = GetFirstTangent();
  } else if (index == _count) {
    tangents[0] = tangents[1] = GetLastTangent();
  } else {
    // At an inner vertex, the tangent arriving on edge index comes first and the one leaving on
    // edge index + 1 second; the two differ where the wire has a corner.
    tangents[0] = TangentAt(index, true);
    tangents[1] = TangentAt(index + 1, false);
  }
}

double KROWireStatus::GetLength() const {
  double length = 0.0;
  for (int32_t i = 1; i <= _count; ++i) {
    KROEdge* edge = Edge(i, nullptr);
    KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
    KROCrvParam ps, pe;
    // An edge without a curve or without vertex parameters adds nothing to the length.
    if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) continue;
    KROMassProperties1D measure(curve);
    // The absolute value keeps the sum independent of the order of the two parameters.
    length += std::fabs(measure.GetLengthFromParams(ps, pe));
  }
  return length;
}

int16_t KROWireStatus::IsBodyValid(KROBody* body) const {
  if (_count == 0 || !body) return 0;
  KROCellHashTable* edges = body->GetAllCells(1);
  int16_t valid = 1;
  // The loop ends through the flag instead of returning, so the table, which the caller has to
  // delete, is freed on both outcomes. An empty wire or a null body is refused beforehand.
  for (int32_t i = 1; i <= _count && valid; ++i)
    if (edges->Locate(_wire->GetCell(i))) valid = 0;
  delete edges;
  return valid;
}

KROWire* KROWireStatus::DoInvert(KROBody* body) const {
  if (!IsBodyValid(body)) return nullptr;
  KROGeoFactory* factory = body->GetFactory();
  KROBody* temporary = factory->CreateBody();
  // InvertWire takes its input as a body, so the wire is lent to a temporary one.
  temporary->AddDomain(_wire);
  KROBody* result = body;
  KROTopBodyTools::InvertWire(factory, temporary, result);
  // The wire must leave the temporary body before that body is removed, so that it does not go
  // with it.
  temporary->RemoveDomain(_wire);
  factory->Remove(temporary, 0);
  return result ? dynamic_cast<KROWire*>(result->GetDomain(1)) : nullptr;
}

KROMathBox KROWireStatus::GetBoundingBox(int32_t index) const {
  KROMathBox box;
  KROEdge* edge = Edge(index, nullptr);
  if (!edge) return box;
  KROEdgeCurve* curve = edge->GetCurve();
  KROCrvParam ps, pe;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return box;
  const double a = ps.GetParam(), b = pe.GetParam();
  // An edge may run against its curve's parameter: ps = 5 and pe = 2 must give the limits 2 to 5.
  const KROCrvLimits limits(std::min(a, b), std::max(a, b));
  curve->GetBoundingBox(box, &limits);
  return box;
}

KROMathBox KROWireStatus::GetBoundingBox() const {
  KROMathBox box;
  for (int32_t i = 1; i <= _count; ++i) box.AddInside(GetBoundingBox(i));
  return box;
}

// The longest side of the box along the axes, not a diagonal: sides of 3, 7 and 2 give 7. An empty
// wire or an empty box gives 0.
double KROWireStatus::GetMaxDimension() const {
  if (_count == 0) return 0.0;
  const KROMathBox box = GetBoundingBox();
  if (box.IsEmpty()) return 0.0;
  return std::max(box.GetSize(0), std::max(box.GetSize(1), box.GetSize(2)));
}
