#ifndef RibbonWires_h
#define RibbonWires_h
// Checks of the wires a ribbon exports, shared by the ribbon tests.
#include <gtest/gtest.h>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROMassProperties1D.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonTestBodies.h"

namespace ribbon_test {

inline KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }
// The end (-1 or 1) of the nuplet's first track that lies at the point, 0
// when neither does.
inline int EndAt(KROTopRibNuplet* n, const KROMathPoint& p) {
  for (int end : {-1, 1})
    if (At(n->GetEndVertex(end, 1)).DistanceTo(p) < 1e-9) return end;
  return 0;
}

// The live tracks exported: one wire, closed or not, of that many edges
// and that length (relative 1e-9 unless told); each edge's vertices go to
// `visit` when given.
template <class Visit>
void ExpectOneWire(KROTopRib& r, bool closed, int32_t edges, double length, Visit visit, double relative = 1e-9) {
  KROListPtrKRODomain* wires = nullptr;
  r.ExportRibbonTracks(nullptr, wires, false, 0, 0);
  ASSERT_NE(wires, nullptr);
  ASSERT_EQ(wires->Size(), 1);
  KRODomain* wire = (*wires)[1];
  EXPECT_EQ(wire->IsClosed() != 0, closed);
  EXPECT_EQ(wire->GetNbCellUses(), edges);
  double total = 0.0;
  for (int32_t u = 1; u <= wire->GetNbCellUses(); ++u) {
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(u));
    total += EdgeLength(e);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    visit(a, b);
  }
  EXPECT_NEAR(total, length, relative * length);
  delete wires;
}

inline void ExpectOneWire(KROTopRib& r, bool closed, int32_t edges, double length) {
  ExpectOneWire(r, closed, edges, length, [](KROVertex*, KROVertex*) {});
}

}  // namespace ribbon_test

#endif
