/*
 * Geometry and topology helpers for assembling edges: they build points on edge curves, test
 * whether two edges overlap, tie a cell to a geometry object through an attribute, print bodies
 * and cells, and order chains of edges. The curve builder must run BuildPoecs first; until that
 * has produced its two end points, the matching queries return null. Chain work takes two steps:
 * one function spreads from an edge through its vertices to gather a table, and another puts such
 * a table in walking order, using GetSafeNeighborCell to step across a vertex. Lists and numbered
 * getters of the kernel are read from index 1, unlike the standard vectors beside them.
 */
#include "KROHybAssemblyUtils.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROConfusionCrvCrv.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveIterator.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"

namespace {

// The put, get and delete functions for cell attributes must share this key, or a stored cell
// would not be found again.
const int32_t kCellAttributeKey = 481863;

std::string TagOf(const KROGeometry* g) { return g ? std::to_string(g->GetPersistentTag()) : std::string("0"); }

}  // namespace

// Gathers at most one parameter per underlying curve of the target, trying a before b, so a wins
// where both have one. If a has parameters on C1 and b on C1 and C2, the new point takes C1 from a
// and C2 from b. Returns null when neither point has a parameter on the target's curves.
KROPointOnEdgeCurve* BuildPOEC(KROGeoFactory* factory, KROEdgeCurve* target, KROPointOnEdgeCurve* a,
                               KROPointOnEdgeCurve* b) {
  if (!factory || !target) return nullptr;
  std::vector<KROCurve*> curves;
  std::vector<KROCrvParam> params;
  for (KROPointOnEdgeCurve* p : {a, b}) {
    if (!p) continue;
    KROEdgeCurveIterator it(target);
    it.SetRepetitions(0);
    for (KROCurve* c = it.Next(); c; c = it.Next()) {
      bool known = false;
      for (KROCurve* k : curves) known = known || k == c;
      KROCrvParam t;
      if (known || !p->GetParamOnCurve(c, t)) continue;
      curves.push_back(c);
      // Rebuilt on c so that entry i of params belongs to entry i of curves, as the parallel
      // arrays passed to the factory require.
      params.push_back(KROCrvParam(t.GetParam(), c));
    }
  }
  if (curves.empty()) return nullptr;
  return factory->CreatePointOnEdgeCurve(target, static_cast<int>(curves.size()), curves.data(), params.data());
}

// The comparison is strict: points exactly one tolerance apart are not confused, and a missing
// point gives false.
bool AreConfused(KROGeoFactory*, double tolerance, KROPointOnCurve* a, KROPointOnCurve* b) {
  if (!a || !b) return false;
  return a->GetMathPoint().DistanceTo(b->GetMathPoint()) < tolerance;
}

// Reads the parameters of the edge's two vertex points on the given curve, or on the edge's own
// curve when none is given. They stay in start-to-end order and are not sorted. Default limits
// come back when either point is missing or has no parameter on that curve, so a caller cannot
// tell this from a result by an error.
KROCrvLimits GetCurveLimits(KROEdge* edge, KROPCurve* curve) {
  KROPointOnEdgeCurve *s = nullptr, *e = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&s, &e);
  KROCurve* on = curve ? static_cast<KROCurve*>(curve) : static_cast<KROCurve*>(edge->GetCurve());
  KROCrvParam low, high;
  if (!s || !e || !s->GetParamOnCurve(on, low) || !e->GetParamOnCurve(on, high)) return KROCrvLimits();
  return KROCrvLimits(KROCrvParam(low.GetParam(), on), KROCrvParam(high.GetParam(), on));
}

int PutCellAttribute(KROGeometry* object, KROCell* cell) {
  if (!object) return 0;
  object->PutAttribute(kCellAttributeKey, static_cast<void*>(cell));
  return 1;
}

KROCell* GetCellAttribute(KROGeometry* object) {
  return object ? static_cast<KROCell*>(object->GetAttribute(kCellAttributeKey)) : nullptr;
}

int DeleteCellAttribute(KROGeometry* object) { return object ? object->DeleteAttribute(kCellAttributeKey) : 0; }

bool EdgesOverlap(KROGeoFactory* factory, KROCell* a, KROCell* b) {
  if (!a || !b || a == b || a->GetDimension() != 1 || b->GetDimension() != 1) return false;
  KROEdge* ea = static_cast<KROEdge*>(a);
  KROEdge* eb = static_cast<KROEdge*>(b);
  // Edges on one and the same curve object are decided by comparing parameters alone, without the
  // costlier curve confusion below.
  if (ea->GetCurve() && ea->GetCurve() == eb->GetCurve()) {
    KROCrvParam A, B, C, D;
    ea->GetVerticesParamsOnEdgeCurve(&A, &B);
    eb->GetVerticesParamsOnEdgeCurve(&C, &D);
    auto strictlyIn = [](const KROCrvParam& x, const KROCrvParam& lo, const KROCrvParam& hi) {
      return lo < x && x < hi;
    };
    // A range with equal ends is neither up nor down, which makes every test below fail and the
    // answer false.
    const bool aUp = A < B, aDown = B < A, bUp = C < D, bDown = D < C;
    const bool same = (aUp && bUp) || (aDown && bDown), opposite = (aUp && bDown) || (aDown && bUp);
    // With A=0, B=10, C=5 and D=15, C falls strictly inside and the edges overlap. Strictness
    // keeps a mere shared end out of this test.
    if (aUp && (strictlyIn(C, A, B) || strictlyIn(D, A, B))) return true;
    if (aDown && (strictlyIn(C, B, A) || strictlyIn(D, B, A))) return true;
    // A shared end counts only if both ranges leave it towards the same side. Ranges 0 to 5 and 5
    // to 10 touch at 5 but run the same way, so C == B fails for want of opposite directions; 0 to
    // 5 against 5 to 0 passes.
    if (C == A && same) return true;
    if (C == B && opposite) return true;
    if (D == A && opposite) return true;
    return D == B && same;
  }
  if (!factory || !ea->GetCurve() || !eb->GetCurve()) return false;
  bool overlap = false;
  KRO_TRY {
    KROConfusionCrvCrv confusion(factory, ea->GetCurve(), GetCurveLimits(ea), eb->GetCurve(), GetCurveLimits(eb),
                                 factory->GetResolution());
    confusion.Run();
    for (int i = 1; i <= confusion.GetNumberOfPieces() && !overlap; ++i) {
      double a0, a1, b0, b1;
      int o;
      confusion.GetPiece(i, a0, a1, b0, b1, o);
      KROMathPoint p0, p1;
      ea->GetCurve()->Evaluate(a0, &p0);
      ea->GetCurve()->Evaluate(a1, &p1);
      // The distance between the piece's ends on the first curve must exceed the resolution, so a
      // piece reduced to a contact point does not count. The first piece long enough ends the
      // loop.
      overlap = p0.DistanceTo(p1) > factory->GetResolution();
    }
  }
  KRO_CATCH(KROError, e) {
    // A pair the confusion cannot decide does not overlap.
    overlap = false;
  }
  KRO_ENDTRY
  return overlap;
}

// The separator line is printed even for a null body, and nothing else is then.
void DumpBody(KROBody* body, const char* name) {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << std::string(57, '-') << "\n";
  if (!body) return;
  out << "Body: " << (name ? name : "") << " @ " << TagOf(body) << "  NbMf=" << body->GetNbDomains() << "\n";
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    out << "Manif:" << TagOf(domain) << " Dim=" << static_cast<int>(domain->GetLowDimension())
        << "  NbCell=" << domain->GetNbCellUses() << "\n";
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) DumpCell(body, domain->GetCell(i), nullptr, 0);
  }
}

// Prints the cell, the cells it bounds in the body, and its boundary, then recurses into the
// boundary. A cell shared by several others is printed again under each of them.
void DumpCell(KROBody* body, KROCell* cell, const char* prefix, int level) {
  if (!cell) return;
  if (level < 0) level = 0;
  // The limit applies to the indentation only; the recursion still goes down until it reaches
  // cells of dimension 0.
  if (level > 6) level = 6;
  KROPLXOutput& out = KROPLXOutput::std_out;
  const std::string indent(static_cast<size_t>(level), '\t');
  out << indent << "\tCell:";
  if (prefix) out << prefix << " @ ";
  out << TagOf(cell) << "\tDimension :" << static_cast<int>(cell->GetDimension()) << "\n";
  out << indent << "\t\tBounded  cells: ";
  if (body) {
    KROListPtrKROCell bounded;
    cell->GetBnddCells(body, bounded);
    for (int i = 1; i <= bounded.Size(); ++i) out << TagOf(bounded[i]) << " - ";
  }
  out << "\n";
  if (cell->GetDimension() < 1) return;
  std::vector<KROCell*> boundary;
  // An edge gives its boundary through its two vertices, while cells of higher dimension give
  // theirs through the cell uses of their domains.
  if (cell->GetDimension() == 1) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
    for (KROVertex* v : {a, b})
      if (v) boundary.push_back(v);
  } else {
    for (int32_t d = 1; d <= cell->GetNbDomains(); ++d) {
      KRODomain* domain = cell->GetDomain(d);
      for (int32_t i = 1; domain && i <= domain->GetNbCellUses(); ++i) boundary.push_back(domain->GetCell(i));
    }
  }
  out << indent << "\t\tBoundary cells: ";
  for (KROCell* c : boundary) out << TagOf(c) << " - ";
  out << "\n";
  for (KROCell* c : boundary) DumpCell(body, c, nullptr, level + 1);
}

KROHybCurveBuilder::KROHybCurveBuilder(KROEdgeCurve* curve) : _curve(curve) {}

KROHybCurveBuilder::~KROHybCurveBuilder() = default;

// Builds one point for each end of the edge curve, each carrying a parameter on every non-null
// underlying curve. The first usable curve creates both points and the later ones add to them.
// Once _end is set, further calls do nothing.
void KROHybCurveBuilder::BuildPoecs(KROGeoFactory* factory) {
  if (_end || !_curve || !factory) return;
  for (int i = 1; i <= _curve->GetNbCurves(); ++i) {
    KROCurve* c = _curve->GetCurve(i);
    if (!c) continue;
    KROCrvLimits limits;
    c->GetLimits(limits);
    double t0 = limits.GetLow().GetParam(), t1 = limits.GetHigh().GetParam();
    // A reversed curve with limits 0 to 10 starts the edge curve at 10 and ends it at 0, so the
    // swap keeps all start parameters on the same point.
    if (_curve->GetCurveOrientation(i) == -1) std::swap(t0, t1);
    if (!_start) {
      KROCrvParam p0(t0, c), p1(t1, c);
      _start = factory->CreatePointOnEdgeCurve(_curve, 1, &c, &p0);
      _end = factory->CreatePointOnEdgeCurve(_curve, 1, &c, &p1);
    } else {
      _start->AddParamOnCurve(c, KROCrvParam(t0, c));
      _end->AddParamOnCurve(c, KROCrvParam(t1, c));
    }
  }
  // No usable curve was found: both positions stay null, which is what the queries below test.
  if (!_start) return;
  _startPosition = std::make_unique<KROMathPoint>(_start->GetMathPoint());
  _endPosition = std::make_unique<KROMathPoint>(_end->GetMathPoint());
}

// Computes no intersection: it picks whichever of this builder's own ends lies nearest to an end
// of the other. With ss=4, se=0, es=9 and ee=25 the start wins by 0 against 9; a tie also gives
// the start. The builder owns the returned point, so it must not outlive the builder.
const KROMathPoint* KROHybCurveBuilder::GetIntersectionPoint(const KROHybCurveBuilder& other) const {
  if (!_startPosition || !other._startPosition) return nullptr;
  const double ss = _startPosition->SquareDistanceTo(*other._startPosition);
  const double se = _startPosition->SquareDistanceTo(*other._endPosition);
  const double es = _endPosition->SquareDistanceTo(*other._startPosition);
  const double ee = _endPosition->SquareDistanceTo(*other._endPosition);
  const double fromStart = std::min(ss, se), fromEnd = std::min(es, ee);
  return fromStart <= fromEnd ? _startPosition.get() : _endPosition.get();
}

// Turns a position, such as the one from GetIntersectionPoint, back into the end point it belongs
// to. When both ends are equally near, the end is chosen, not the start.
KROPointOnEdgeCurve* KROHybCurveBuilder::GetMatchingPoec(const KROMathPoint* p) const {
  if (!p || !_startPosition) return nullptr;
  return _endPosition->SquareDistanceTo(*p) <= _startPosition->SquareDistanceTo(*p) ? _end : _start;
}

KROCell* GetSafeNeighborCell(KROCell* cell, KROCell* boundary, KROBody* body) {
  if (!cell || !boundary || !body) return nullptr;
  KROListPtrKROCell bounded;
  // Only cells of the same dimension as the given one are counted, so for an edge and its vertex a
  // third edge there makes the answer null and stops a chain.
  boundary->GetBnddCells(body, bounded, cell->GetDimension());
  if (bounded.Size() != 2) return nullptr;
  if (bounded[1] == cell) return bounded[2];
  if (bounded[2] == cell) return bounded[1];
  return nullptr;
}

// Spreads breadth-first from the start; linked is both the result and the record of visited edges,
// so closed chains terminate.
void CreateLinkedIsoCellsTable(KROBody* body, KROCell* start, KROListPtrKROCell& linked) {
  linked.RemoveAll();
  if (!start) return;
  linked.Append(start);
  KROListPtrKROCell work;
  work.Append(start);
  while (work.Size() > 0) {
    KROCell* c = work[1];
    work.RemovePosition(1);
    if (c->GetDimension() != 1) continue;
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&a, &b);
    for (KROVertex* v : {a, b}) {
      if (!v) continue;
      KROListPtrKROCell bounded;
      v->GetBnddCells(body, bounded, 1);
      // A vertex where three or more edges meet is a barrier: nothing is collected across it.
      if (bounded.Size() > 2) continue;
      for (int i = 1; i <= bounded.Size(); ++i)
        if (!linked.Locate(bounded[i])) {
          linked.Append(bounded[i]);
          work.Append(bounded[i]);
        }
    }
  }
  // Two edges lying over each other are no chain, so only the start is kept.
  if (linked.Size() == 2 && EdgesOverlap(start->GetFactory(), linked[1], linked[2]))
    linked.RemovePosition(linked[1] == start ? 2 : 1);
}

// Finds an edge to begin with, then walks from neighbour to neighbour. The chain is emptied first
// and again on failure, so an error never leaves a partial order behind.
void SortLinkedEdgesTable(KROBody* body, const KROListPtrKROCell& table, std::vector<KROEdge*>& chain,
                          int16_t& orientation) {
  chain.clear();
  if (table.Size() == 0) KRO_HYB_RAISE_INPUT(0x20001);
  auto inTable = [&](KROCell* c) { return c && table.Locate(c) != 0; };
  // The start: an edge with an end across which the chain does not go on.
  KROEdge* start = nullptr;
  for (int i = 1; i <= table.Size() && !start; ++i) {
    KROEdge* e = static_cast<KROEdge*>(table[i]);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if (!inTable(GetSafeNeighborCell(e, a, body)) || !inTable(GetSafeNeighborCell(e, b, body))) start = e;
  }
  // No edge has an open end, as in a closed chain, so the first of the table serves as well as
  // another.
  if (!start) start = static_cast<KROEdge*>(table[1]);
  KROVertex *a = nullptr, *b = nullptr;
  start->GetVertices(&a, &b);
  KROVertex* from = nullptr;
  orientation = 1;
  // The walk leaves through the first vertex here, against the edge's own direction, hence -1. In
  // a closed chain both ends have neighbours and this branch is taken.
  if (inTable(GetSafeNeighborCell(start, a, body))) {
    orientation = -1;
    from = b;
  } else if (inTable(GetSafeNeighborCell(start, b, body))) {
    from = a;
  }
  KROEdge* current = start;
  while (current) {
    chain.push_back(current);
    KROVertex *p = nullptr, *q = nullptr;
    current->GetVertices(&p, &q);
    KROVertex* exit = (p != from) ? p : q;
    // For a lone edge from is still null and the rule above would choose p, so the orientation
    // decides the first exit.
    if (chain.size() == 1) exit = orientation == 1 ? q : p;
    KROCell* next = GetSafeNeighborCell(current, exit, body);
    from = exit;
    if (!inTable(next)) break;
    bool seen = false;
    for (KROEdge* e : chain) seen = seen || e == next;
    // A closed chain has come back to an edge already taken; without this stop the walk would go
    // round forever.
    if (seen) break;
    current = static_cast<KROEdge*>(next);
  }
  // A table of five edges from which the walk reaches only three is not one chain, and is refused.
  if (static_cast<int>(chain.size()) != table.Size()) {
    chain.clear();
    KRO_HYB_RAISE_INTERNAL(0x20009);
  }
}
