// The vertex operator (one vertex from one point) and the edge operator (one
// edge on one curve).
#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeOperator.h"
#include "KRODynInitItem.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpArguments.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVertexOperator.h"
#include "KROWire.h"

// ---------------------------------------------------------------- vertex

KROVertexOperator::KROVertexOperator(KROGeoFactory* factory, KROPoint* point, KROBody* target,
                                     KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  if (!point) KRO_PRIMS_RAISE_NULL();
  KROTopOpCheckArgument(point, "the point of the vertex");
  _point = KROPLXDebug::krocxitf(point);
  // The point kept by the operator is the one returned by the call above, so it is tested again
  // even though the argument was not null.
  if (!_point) KRO_PRIMS_RAISE_NULL();
  DropFreshResult();
}

KROVertexOperator::~KROVertexOperator() = default;

// Builds a domain holding one vertex whose macro point wraps the given point. Setting _done here
// is what keeps a later Run from building a second vertex.
void KROVertexOperator::MakeVertex() {
  KROGeoFactory* factory = GetFactory();
  _builtDomain = _workingBody->CreateDomain(0, 3, 3);
  _workingBody->AddDomain(_builtDomain);
  KROMacroPoint* macro = factory->CreateMacroPoint();
  macro->AddPoint(_point);
  _vertex = _workingBody->CreateVertex();
  _vertex->SetGeometry(macro, 1);
  _builtDomain->AddCell(_vertex, 1);
  _done = 1;
  Report(KROPLXJournal::Creation, _point, _vertex, nullptr);
}

// The target is checked and the result handed over on every call, but the point is checked and the
// vertex built only on the first.
int KROVertexOperator::Run() {
  CheckTarget();
  if (!_done) KROTopOpCheckArgument(_point, "the point of the vertex");
  if (!_done) MakeVertex();
  HandOver();
  return 0;
}

KROVertex* KROVertexOperator::GetVertex() const {
  // Asking for the vertex freezes the result, so this getter is more than a plain read despite
  // being const.
  FreezeResult("KROVertexOperator");
  return _vertex;
}

// ---------------------------------------------------------------- edge

KROEdgeOperator::KROEdgeOperator(KROGeoFactory* factory, KROCurve* curve, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal), _curve(curve) {
  kro_prims::LogItem item;
  NameOperator("KROEdgeOperator");
  // The argument strings are built only when the log records. The line is written before the curve
  // is tested, so a call that raises on a null curve can still appear in the log.
  if (item.Records()) {
    const KROString f = KROPLXInitItem(factory), c = KROPLXInitItem(curve), t = KROPLXInitItem(target),
                    m = KROPLXInitItem(freeze);
    KROPLXLogBook::GetStream() << "    KROEdgeOperator *" << Identifier() << " = new KROEdgeOperator(" << f.c_str()
                               << ", " << c.c_str() << ", " << t.c_str() << ", " << m.c_str() << ", Report);"
                               << "\n";
  }
  KROPLXOutput::std_out << "\033[41m******************* WARNING *******************\033[0m" << "\n";
  KROPLXOutput::std_out << "\033[41mKROEdgeOperator will disappear soon. "
                        << "Use KROWireOperator instead.\033[0m" << "\n";
  KROPLXOutput::std_out << "\033[41m***********************************************\033[0m" << "\n";
  DropFreshResult();
  if (!curve) KRO_PRIMS_RAISE_NULL();
  KROTopOpCheckArgument(curve, "the curve of the edge");
  KROCrvLimits current, maximal;
  curve->GetLimits(current);
  curve->GetMaxLimits(maximal);
  // Only a line that still spans its maximal limits makes an infinite edge; a line trimmed at
  // either end gives an ordinary one.
  if (curve->IsAKindOf("KROLine") && current.IsEqual(maximal)) _infinite = 1;
}

KROEdgeOperator::~KROEdgeOperator() = default;

// Builds a one-edge wire over the curve's current range, with the first vertex at the low
// parameter and the second at the high one. The edge always follows the curve's direction; this
// operator takes no orientation.
void KROEdgeOperator::MakeEdge() {
  kro_prims::LogItem item;
  if (item.Records()) KROPLXLogBook::GetStream() << "    " << Identifier() << "->MakeEdge();" << "\n";
  KROGeoFactory* factory = GetFactory();
  KROWire* wire = _workingBody->CreateWire();
  _builtDomain = wire;
  _workingBody->AddDomain(wire);
  // A curve that is already an edge curve is used directly, and only other curves get a new one
  // around them.
  KROEdgeCurve* curve = dynamic_cast<KROEdgeCurve*>(_curve);
  if (!curve) curve = factory->CreateEdgeCurve(_curve, 1);
  const KROCrvParam low = _curve->GetStartParam(), high = _curve->GetEndParam();
  KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(_curve, low, curve);
  KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(_curve, high, curve);
  KROMacroPoint* m1 = factory->CreateMacroPoint();
  KROMacroPoint* m2 = factory->CreateMacroPoint();
  m1->AddPoint(start);
  m2->AddPoint(end);
  KROVertex* v1 = _workingBody->CreateVertex();
  KROVertex* v2 = _workingBody->CreateVertex();
  v1->SetGeometry(m1, 1);
  v2->SetGeometry(m2, 1);
  _edge = _workingBody->CreateEdge();
  // An infinite edge still receives two vertices, placed at the limits of the line.
  if (_infinite) _edge->SetInfinite(1);
  _edge->SetGeometry(curve, 1);
  // A curve lying on a surface also gives the edge its geometry on that support, bounded by the
  // same two points as the vertices.
  if (KROPCurve* pcurve = dynamic_cast<KROPCurve*>(_curve)) _edge->SetGeometryOnSupport(pcurve, 1, start, end);
  _edge->AddBoundingCell(v1, 1);
  _edge->AddBoundingCell(v2, -1);
  wire->AddCell(_edge, 1);
  // The sides match the bounding calls above, 1 for the start and -1 for the end. Each vertex is
  // tied to the very point its macro point holds, so that vertex and edge agree on the parameter.
  v1->SetGeometryOnEdge(_edge, 1, start);
  v2->SetGeometryOnEdge(_edge, -1, end);
  _done = 1;
  Report(KROPLXJournal::Creation, _curve, _edge, nullptr);
}

int KROEdgeOperator::Run() {
  return RunRecorded(KROOperEdge, [this]() {
    // A repeated Run builds nothing more, and the edge returned by GetEdge stays the same.
    if (_done) return;
    KROTopOpCheckArgument(_curve, "the curve of the edge");
    MakeEdge();
  });
}

KROEdge* KROEdgeOperator::GetEdge() const {
  kro_prims::LogItem item;
  KROString name;
  if (item.Records()) {
    // The name is taken and the call logged before the result is frozen, while the reference is
    // stored after it, under the same name.
    name = KROPLXLogBook::GetPersistentId(_edge);
    KROPLXLogBook::GetStream() << "    " << name.c_str() << " = " << Identifier() << "->GetEdge();" << "\n";
  }
  FreezeResult("KROEdgeOperator");
  if (item.Opened() && _edge) KROPLXLogBook::StoreRef(_edge, name.c_str());
  return _edge;
}
