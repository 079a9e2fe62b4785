/*
 * Lengthens the free ends of a body's wires at the vertices that carry a length mark and returns
 * the outcome as a new body. Run visits the input's cells and only records representations in the
 * shared context: unmarked edges are kept as they are, while a marked vertex has its edge's curve
 * extended and its old end dropped. GetResult then splits the curves, builds the edges and chains
 * them into wires through the vertices they share. Run has to come before GetResult, which works
 * from the chains that Run fills.
 */
#include "KROWireExtrapolationOpImpl.h"

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtrapolationSpecAttr.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireExtrapolModel.h"

namespace {

const char* const kUnit = "KROWireExtrapolationOpImpl";

// Null when the vertex has no such attribute, and the cast also gives null for an attribute object
// of another type.
KROExtrapolationSpecAttr* MarkOf(const KROVertex* vertex) {
  return dynamic_cast<KROExtrapolationSpecAttr*>(KROGetAttributeObject(vertex, &KROExtrapolationSpecAttr::_UAID));
}

}  // namespace

KROWireExtrapolationOp::~KROWireExtrapolationOp() = default;

KROWireExtrapolationOp* CreateWireExtrapolationOp(KROBody* body, KROPLXJournalList* journal) {
  return new KROWireExtrapolationOpImpl(body, journal);
}

KROWireExtrapolationOpImpl::KROWireExtrapolationOpImpl(KROBody* body, KROPLXJournalList* journal)
    : _initial(body), _journal(journal), _context(std::make_unique<KROxtContext>(body)) {
  _context->SetJournal(journal);
}

// A copy is refused: the constructor raises failure point 1101, so no second operator ever shares
// the body and journal.
KROWireExtrapolationOpImpl::KROWireExtrapolationOpImpl(const KROWireExtrapolationOpImpl& other)
    : KROWireExtrapolationOp(), _initial(other._initial), _journal(other._journal) {
  KROxtFail(1101, kUnit);
}

// The context goes first, with its representations; the bodies and the journal are only forgotten,
// not deleted.
KROWireExtrapolationOpImpl::~KROWireExtrapolationOpImpl() {
  _context.reset();
  _initial = nullptr;
  _journal = nullptr;
  _result = nullptr;
}

// The mark belongs to the vertex once it is attached. With a null vertex or a refused attachment
// nobody else holds it, so it is deleted here and the call has no effect.
void KROWireExtrapolationOpImpl::SetExtrapolation(KROVertex* vertex, double length) {
  auto* mark = new KROExtrapolationSpecAttr(length);
  if (vertex == nullptr || KROPutAttributeObject(vertex, mark) != 1) delete mark;
}

// The marks are released only after every cell is visited, since the edge visits read them too.
// When a visit raises, they stay on the vertices.
void KROWireExtrapolationOpImpl::Run() {
  Run(_initial);
  ReleaseAttributes();
}

void KROWireExtrapolationOpImpl::Run(KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* cell = cells[i];
    if (cell->GetDimension() == 1)
      Run(static_cast<KROEdge*>(cell));
    else if (cell->GetDimension() == 0)
      Run(static_cast<KROVertex*>(cell));
  }
}

// Does nothing for an unmarked vertex. A marked one must bound exactly one cell of the input, an
// edge, so an inner vertex of a wire or an isolated vertex raises 1121.
void KROWireExtrapolationOpImpl::Run(KROVertex* vertex) {
  KROExtrapolationSpecAttr* mark = MarkOf(vertex);
  if (mark == nullptr) return;
  KROListPtrKROCell bounded;
  vertex->GetBnddCells(_initial, bounded);
  if (bounded.Size() != 1 || bounded[1]->GetDimension() != 1) KROxtFail(1121, kUnit);
  auto* edge = static_cast<KROEdge*>(bounded[1]);
  const double length = mark->GetLength();
  int16_t onCurve = 1;
  KROEdgeCurve* curve = edge->GetCurve(&onCurve);
  KROVertex* vertices[2] = {nullptr, nullptr};
  edge->GetVertices(&vertices[0], &vertices[1]);
  KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
  edge->GetVerticesPointsOnEdgeCurve(&points[0], &points[1]);
  KROCrvParam params[2];
  edge->GetVerticesParamsOnEdgeCurve(&params[0], &params[1]);
  int processed;
  if (vertex == vertices[0])
    processed = 0;
  else if (vertex == vertices[1])
    processed = 1;
  else
    KROxtFail(1122, kUnit);
  const int other = 1 - processed;
  // The extension runs against the curve's direction at the start vertex and along it at the end
  // vertex.
  const int direction = processed == 0 ? -1 : 1;
  KROxtContext* context = _context.get();
  KROxtEdgeCurveRep* curveRep = KROxtEdgeCurveRep::Get(context, curve, onCurve);
  // The representation of one end of the edge: its vertex's (looked up or
  // made), a point of it, and the point on the curve.
  auto represent = [&](int end, int16_t boundSide) {
    KROxtVertexRep* vertexRep = KROxtVertexRep::Get(context, vertices[end]);
    KROxtPointRep* pointRep = vertexRep->GetPoint();
    if (pointRep == nullptr) {
      pointRep = new KROxtPointRep(context, vertices[end]->GetPoint());
      vertexRep->SetPoint(pointRep);
    }
    // The parameter is converted because the curve representation keeps its points in the
    // reference curve's parameter, not the edge curve's.
    auto* point = new KROxtPoecRep(context, points[end], curveRep->ToReference(params[end]), curveRep, boundSide,
                                   edge, vertices[end]);
    pointRep->AddPoint(point);
    return point;
  };
  // The other end may exist already from its own visit. With both ends marked, the first visit
  // makes both points and drops its own; the second finds both, makes no duplicate and drops the
  // remaining old one.
  if (context->FindRepresentation(points[other], KROxtContext::PoecRep) == nullptr)
    represent(other, static_cast<int16_t>(processed == 0 ? -1 : 1));
  auto* end = static_cast<KROxtPoecRep*>(context->FindRepresentation(points[processed], KROxtContext::PoecRep));
  if (end == nullptr) end = represent(processed, 0);
  // The old end goes, also when the other end's run made it: an edge marked
  // at both ends comes out as one edge.
  end->SetActive(0);
  end->GetPoint()->SetKept(0);
  end->GetPoint()->GetVertex()->SetKept(0);
  KROxtEdgeCurveExtOp extend(context, curveRep, end, length, direction);
  extend.Run();
}

void KROWireExtrapolationOpImpl::Run(KROEdge* edge) {
  KROVertex* start = nullptr;
  KROVertex* end = nullptr;
  edge->GetVertices(&start, &end);
  // An edge with a marked end gets no representation here: the vertex's visit represents its
  // curve, and keeping the old edge as well would put it beside its extended form.
  if ((start != nullptr && MarkOf(start) != nullptr) || (end != nullptr && MarkOf(end) != nullptr)) return;
  int16_t orientation = 0;
  for (int32_t i = 1; i <= _initial->GetNbDomains() && orientation == 0; ++i) {
    KRODomain* domain = _initial->GetDomain(i);
    // Only one-dimensional domains, the wires, can give the edge its orientation; the search stops
    // at the first that owns it. An orientation of 2 is taken as 1, and an edge in no wire raises
    // 1107.
    if (domain->GetLowDimension() != 1) continue;
    int16_t o = 0;
    if (domain->Owns(edge, &o)) orientation = o == 2 ? 1 : o;
  }
  if (orientation == 0) KROxtFail(1107, kUnit);
  auto* rep = new KROxtEdgeRep(_context.get(), edge, nullptr, orientation);
  rep->SetStartVertex(KROxtVertexRep::Get(_context.get(), start));
  rep->SetEndVertex(KROxtVertexRep::Get(_context.get(), end));
}

// Builds on the first call and hands back the same body afterwards.
KROBody* KROWireExtrapolationOpImpl::GetResult() {
  if (_result != nullptr) return _result;
  KROGeoFactory* factory = _initial->GetFactory();
  if (factory == nullptr) KROxtFail(1101, kUnit);
  KROBody* body = factory->CreateBody();
  // Set before any building, because the new cells are made in the target body.
  _context->SetTargetBody(body);
  {
    // A failed build leaves no result body.
    KROScopeExit undo(KROOnError, [&] {
      _context->SetTargetBody(nullptr);
      factory->Remove(body);
    });
    // Curves are split before the edges are built, so that the edges coming from the split are in
    // place for the next loop. The IsToSplit test matters because a second Split raises.
    KROhkChainMaster* curves = _context->GetChain(KROxtContext::ECRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(curves, nullptr); e != nullptr; e = KROhkAlgoElt::Next(curves, e))
      if (static_cast<KROxtEdgeCurveRep*>(e)->IsToSplit()) static_cast<KROxtEdgeCurveRep*>(e)->Split();
    KROhkChainMaster* edges = _context->GetChain(KROxtContext::ERep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(edges, nullptr); e != nullptr; e = KROhkAlgoElt::Next(edges, e))
      if (static_cast<KROxtEdgeRep*>(e)->IsValid()) static_cast<KROxtEdgeRep*>(e)->BuildEdge();
    _result = CreateResultBody();
  }
  // Reported outside the guarded block, once the body is complete; an error from here on no longer
  // removes it.
  if (_journal != nullptr) _journal->ReportCopy(40, _initial, _result);
  if (_freeze) _result->Freeze(KROBodyFreezeOn);
  return _result;
}

KROBody* KROWireExtrapolationOpImpl::CreateResultBody() {
  KROBody* body = _context->GetTargetBody();
  KROhkChainMaster* edges = _context->GetChain(KROxtContext::ERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(edges, nullptr); e != nullptr; e = KROhkAlgoElt::Next(edges, e)) {
    auto* rep = static_cast<KROxtEdgeRep*>(e);
    // Each unused edge starts a wire, and the walks mark what they add as used, so an edge enters
    // one wire only.
    if (!rep->IsValid() || rep->IsUsed()) continue;
    KROWire* wire = body->CreateWire();
    body->AddDomain(wire);
    wire->AddCell(rep->GetEdge(), rep->GetWireOrientation());
    rep->SetUsed();
    const short forward = rep->GetWireOrientation() == 1 ? 1 : -1;
    PropagateWire(rep, forward, forward == 1 ? rep->GetEndVertex() : rep->GetStartVertex(), wire);
    PropagateWire(rep, static_cast<short>(-forward), forward == 1 ? rep->GetStartVertex() : rep->GetEndVertex(),
                  wire);
    wire->Done();
  }
  if (_freeze) body->Freeze(KROBodyFreezeOn);
  body->Completed();
  return body;
}

void KROWireExtrapolationOpImpl::PropagateWire(KROxtEdgeRep* start, short direction, KROxtVertexRep* vertex,
                                               KROWire* wire) {
  // Along the wire (direction 1: past the end of the wire's last edge; -1:
  // before the start of its first), the far vertex at each step.
  KROxtEdgeRep* current = start;
  // direction is the wire's; `vertex` is where the walk leaves `current`.
  while (vertex != nullptr) {
    if (vertex->GetNbEdges() == 0) KROxtFail(1120, kUnit);
    // One edge means a free end and three or more a branching; the wire stops at both.
    if (vertex->GetNbEdges() != 2) return;
    KROxtEdgeRep* next;
    if (vertex->GetEdge(0) == current)
      next = vertex->GetEdge(1);
    else if (vertex->GetEdge(1) == current)
      next = vertex->GetEdge(0);
    else
      KROxtFail(1121, kUnit);
    // Back at the first edge, the wire is closed. The walk the other way then meets a used edge at
    // once and adds nothing.
    if (next == start) return;
    if (!next->IsValid()) KROxtFail(1122, kUnit);
    if (next->IsUsed()) return;
    const bool startsHere = next->GetStartVertex() == vertex;
    // Going forward, an edge entered at its start is added with 1 and one entered at its end with
    // -1. Going backward it is the reverse: an edge whose end is at the vertex leads into the wire
    // and gets 1.
    const int16_t orientation = static_cast<int16_t>((direction == 1) == startsHere ? 1 : -1);
    if (direction == 1)
      wire->AddCell(next->GetEdge(), orientation);
    else
      wire->InsertAt(1, next->GetEdge(), orientation);
    next->SetUsed();
    current = next;
    vertex = startsHere ? next->GetEndVertex() : next->GetStartVertex();
  }
}

void KROWireExtrapolationOpImpl::ReleaseAttributes() {
  KROListPtrKROCell vertices;
  _initial->GetAllCells(vertices, 0);
  for (int i = 1; i <= vertices.Size(); ++i) {
    auto* vertex = static_cast<KROVertex*>(vertices[i]);
    // Run accepts marks only on vertices bounding one cell, so others are passed over. The loop
    // repeats until no mark is found, as a vertex may have been marked more than once.
    if (vertex->GetNbBoundedCells(_initial) != 1) continue;
    while (KROExtrapolationSpecAttr* mark = MarkOf(vertex)) KROReleaseAttributeObject(vertex, mark);
  }
}
