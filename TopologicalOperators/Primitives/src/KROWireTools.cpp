/*
 * Lengthens a wire at one of its end vertices by an edge on a given curve, or puts such an edge in
 * place of the wire's first or last edge. Run first finds where the vertex and the edge lie in the
 * input wire, then works on a duplicate of the body. A wire operator makes the new edge in a body
 * of its own; the edge is moved into the duplicated wire and its vertex there is merged with the
 * copy of the given vertex. Bad input or a curve that misses the vertex is raised as an error, not
 * returned.
 */
#include "KROWireTools.h"

#include <memory>

#include "KROBody.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpArguments.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"

// The edge is optional: null means extend, otherwise it is the edge to replace. _newVertex holds
// the input vertex until Run puts the duplicate's vertex there.
KROWireTools::KROWireTools(KROGeoFactory* factory, KROBody* body, KROVertex* vertex, KROCurve* curve, KROEdge* edge,
                           KROPLXJournalList* journal)
    : KRODynOperator(factory, journal), _body(body), _vertex(vertex), _newVertex(vertex), _edge(edge), _curve(curve) {
  if (!factory || !body || !vertex || !curve) KRO_PRIMS_RAISE_NULL();
  CheckArguments();
}

void KROWireTools::CheckArguments() const {
  KROTopOpCheckArgument(_body, "the body of the wire");
  KROTopOpCheckArgument(_vertex, "the vertex to extend from");
  KROTopOpCheckArgument(_curve, "the curve of the extension");
  if (_edge) KROTopOpCheckArgument(_edge, "the edge to replace");
}

KROWireTools::~KROWireTools() = default;

int KROWireTools::Run() {
  CheckArguments();
  KROGeoFactory* factory = GetFactory();
  KROTopologicalOperator topo(factory, nullptr, nullptr);
  if (_body->GetNbDomains() != 1 || _body->GetDomain(1)->GetLowDimension() != 1) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  KROWire* wire = dynamic_cast<KROWire*>(_body->GetDomain(1));
  if (!wire) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  KROWireStatus status(wire);
  const int32_t n = wire->GetNbCellUses();
  int32_t r = -1;
  // The search stops at the first match, so a vertex that both starts and ends the wire gets rank
  // 0. A vertex outside the wire leaves r at -1.
  for (int32_t i = 0; i <= n && r < 0; ++i)
    if (status.GetVertex(i) == _vertex) r = i;

  bool atStart = false;
  int32_t position = 0;
  if (!_edge) {
    // In a wire of 3 edges, vertex 0 inserts at position 1 and vertex 3 at position 4; vertices 1
    // and 2 are refused.
    if (r == 0) {
      atStart = true;
      position = 1;
    } else if (r == n && n > 0) {
      position = n + 1;
    } else {
      KRO_PRIMS_RAISE_BAD_TOPOLOGY();
    }
  } else {
    const int32_t k = wire->GetCellRank(_edge);
    // Edge k lies between vertices k - 1 and k, so the vertex must be one of its two ends.
    if ((k != 1 && k != n) || k < 1 || (r != k - 1 && r != k)) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
    atStart = n == 1 ? r == 0 : k == 1;
    position = k;
  }

  // The result: a duplicate of the input body.
  _vertex->Touch(_body);
  _resultBody = factory->CreateBody();
  std::unique_ptr<KROSmartBodyDuplicator> duplicator(_resultBody->CreateSmartDuplicator(_body, GetJournal()));
  duplicator->Run();
  _resultWire = _resultBody->GetDomain(1);
  if (_edge) {
    KROEdge* copy = static_cast<KROEdge*>(duplicator->GetDuplicateCell(_edge));
    _resultWire->RemoveCell(copy);
    KROVertex* s = nullptr;
    KROVertex* e = nullptr;
    copy->GetVertices(&s, &e);
    if (s) copy->RemoveBoundingCell(s);
    // A closed edge has one vertex at both ends, which must not be removed twice.
    if (e && e != s) copy->RemoveBoundingCell(e);
    if (KROPLXJournalList* journal = GetJournal()) {
      KROListPtrKROGeometry olds, news;
      olds.Append(copy);
      journal->Report(KROPLXJournal::Deletion, olds, news, nullptr);
    }
  }

  // The new edge on the whole curve.
  KROCrvLimits whole;
  _curve->GetLimits(whole);
  KROWireOperator op(factory, _curve, whole, 1, nullptr, KROBodyFreezeOff, GetJournal());
  op.Run();
  KROWire* opWire = op.GetWire();
  KROEdge* edge = static_cast<KROEdge*>(opWire->GetCell(1));
  KROVertex* vs = nullptr;
  KROVertex* ve = nullptr;
  edge->GetVertices(&vs, &ve);
  const double res = factory->GetResolution(0);
  const KROMathPoint p = _vertex->GetPoint()->GetMathPoint();
  const bool endMeets = _curve->EvalPoint(_curve->GetEndParam()).DistanceTo(p) <= res;
  const bool startMeets = _curve->EvalPoint(_curve->GetStartParam()).DistanceTo(p) <= res;
  int16_t orientation = 1;
  KROVertex* junction = nullptr;
  // Before the wire's start the new edge has to arrive at the vertex, so it is used with 1 if the
  // curve ends there and with -1 if it starts there. After the wire's end it has to leave, and the
  // signs swap. If both curve ends meet the vertex, the curve's end is taken.
  if (atStart) {
    if (endMeets) {
      orientation = 1;
      junction = ve;
      _otherVertex = vs;
    } else if (startMeets) {
      orientation = -1;
      junction = vs;
      _otherVertex = ve;
    }
  } else {
    if (endMeets) {
      orientation = -1;
      junction = ve;
      _otherVertex = vs;
    } else if (startMeets) {
      orientation = 1;
      junction = vs;
      _otherVertex = ve;
    }
  }
  // The curve touches the vertex with neither end: the duplicator is released first, then both new
  // bodies are removed before the error is raised.
  if (!junction) {
    duplicator.reset();
    KROBody* opBody = op.GetResult();
    if (opBody) topo.RemoveBody(opBody);
    topo.RemoveBody(_resultBody);
    _resultBody = nullptr;
    KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  }
  // With the only edge replaced, the vertex keeps its role in the wire. For r = 0 and a curve
  // ending at the vertex, 1 becomes -1, so the wire still starts there.
  if (_edge && n == 1) orientation = static_cast<int16_t>(-orientation);
  _newVertex = static_cast<KROVertex*>(duplicator->GetDuplicateCell(_vertex));
  // The edge is taken out of the operator's wire before that body is removed below, so that it
  // lives on in the result.
  opWire->RemoveCell(edge);
  _resultWire->InsertAt(position, edge, orientation);
  if (KROBody* opBody = op.GetResult()) topo.RemoveBody(opBody);
  // Up to here the junction is two separate vertices at the same place; the merge is what connects
  // the new edge to the wire.
  topo.MergeVertices(_newVertex, junction, 0);
  if (KROPLXJournalList* journal = GetJournal()) journal->ReportCopy(KROPLXJournal::CopyOther, _body, _resultBody);
  _resultBody->Completed(1, "KROWireTools");
  SetResult(_resultBody);
  return 0;
}
