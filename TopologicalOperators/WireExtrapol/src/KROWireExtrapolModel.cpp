/*
 * Holds the working graph of a wire extrapolation: representations of vertices, edges, edge curves
 * and points, kept in the chains of one context and linked from the modeler objects by an
 * attribute. The extension operator finds where an edge's reference curve meets the plane at the
 * asked length and adds a new end point to the curve's representation. Split then turns the
 * curve's points into edge representations, and BuildEdge creates the modeler edge, building its
 * points and vertices on demand. The context must have its target body before edges or vertices
 * are built.
 */
#include "KROWireExtrapolModel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvSur.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROObjectHasRepAttr.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROScopeExit.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"

namespace {

const char* const kUnitPrefix = "TopologicalOperators/WireExtrapol.m/src/";

KROListPtrKROGeometry ListOf(KROGeometry* object) {
  KROListPtrKROGeometry list;
  list.Append(object);
  return list;
}

}  // namespace

void KROxtFail(int number, const char* unit) { KROhkFail(number, (std::string(kUnitPrefix) + unit).c_str()); }

// ---- context

KROxtContext::KROxtContext(KROBody* body) : _factory(nullptr), _body(body), _tolerance(0.0), _chains{} {
  if (body == nullptr) KROxtFail(1001, "KROxtContext");
  _factory = body->GetFactory();
  _tolerance = _factory != nullptr ? _factory->GetResolution(0) : 0.0;
  // Both tables are read by chain index, so a new chain needs its name and its mark at that same
  // index.
  static const char* const names[NbChains] = {"VRep", "ERep", "ECRep", "PoecRep", "PtRep", "Algo"};
  static const int16_t marks[NbChains] = {3, 2, 1, 1, 1, 1};
  for (int i = 0; i < NbChains; ++i) _chains[i] = new KROhkChainMaster(marks[i], names[i]);
}

KROxtContext::~KROxtContext() {
  // The elements go while their chains still exist; destroying one also takes its attribute off
  // the modeler object.
  Empty();
  for (KROhkChainMaster*& chain : _chains) {
    delete chain;
    chain = nullptr;
  }
}

KROhkChainMaster* KROxtContext::GetChain(int index) const {
  return index >= 0 && index < NbChains ? _chains[index] : nullptr;
}

void KROxtContext::Empty() {
  for (KROhkChainMaster* chain : _chains)
    if (chain != nullptr) KROhkAlgoElt::DeleteAll(chain);
}

// Follows the attribute from the object to its representation. Comparing chains rejects a link
// made by another context or for another kind of representation, which is what lets the Get
// methods cast the result statically. The chain is used directly as an index, so it must be a
// valid one.
KROhkAlgoElt* KROxtContext::FindRepresentation(const KROGeometry* object, int chain) const {
  if (object == nullptr) return nullptr;
  // Only a representation of this context's chain counts.
  auto* link = dynamic_cast<KROObjectHasRepAttr*>(KROGetAttributeObject(object, &KROObjectHasRepAttr::_UAID));
  if (link == nullptr) return nullptr;
  KROhkAlgoElt* rep = link->GetRepresentation();
  if (rep == nullptr || rep->GetChain() != _chains[chain]) return nullptr;
  return rep;
}

// ---- representations

KROxtRep::KROxtRep(KROxtContext* context, int chain, KROGeometry* object)
    : KROhkAlgoElt(nullptr, context->GetChain(chain)), _xt(context), _object(object) {
  if (_object != nullptr) {
    _link = new KROObjectHasRepAttr(this);
    // If the object does not take the attribute, _link goes back to null: the representation stays
    // usable, and the destructor has nothing to release.
    if (KROPutAttributeObject(_object, _link) != 1) {
      delete _link;
      _link = nullptr;
    }
  }
}

KROxtRep::~KROxtRep() {
  if (_link != nullptr) KROReleaseAttributeObject(_object, _link);
}

KROxtEdgeCurveRep::KROxtEdgeCurveRep(KROxtContext* context, KROEdgeCurve* curve, int16_t orientation)
    : KROxtRep(context, KROxtContext::ECRep, curve),
      _curve(curve),
      _reference(curve->GetCurve(1)),
      _orientation(static_cast<int16_t>(orientation * curve->GetCurveOrientation(1))) {}

// The orientation counts only when the representation is created; a later call for the same curve
// returns the first one with the orientation it already has. The constructor multiplies it by the
// curve's own orientation, so -1 on a curve of orientation -1 gives 1 against the reference curve.
KROxtEdgeCurveRep* KROxtEdgeCurveRep::Get(KROxtContext* context, KROEdgeCurve* curve, int16_t edgeOrientation) {
  if (auto* rep = static_cast<KROxtEdgeCurveRep*>(context->FindRepresentation(curve, KROxtContext::ECRep)))
    return rep;
  return new KROxtEdgeCurveRep(context, curve, edgeOrientation);
}

KROCrvParam KROxtEdgeCurveRep::ToReference(const KROCrvParam& param) const {
  return _curve->GetParamOnCurve(param, _reference);
}

// Cuts the curve at its active points, in increasing parameter. The first point always opens an
// edge, active or not; inactive points after it are skipped. With points at 0, 10 (inactive) and
// 12, one edge runs from 0 to 12. Inactive points at the tail make no edge, and fewer than two
// points give none.
void KROxtEdgeCurveRep::Split() {
  if (_toSplit == 0) KROxtFail(9018, "KROxtEdgeCurveRep");
  std::stable_sort(_points.begin(), _points.end(), [](const KROxtPoecRep* a, const KROxtPoecRep* b) {
    return a->GetParam().GetParam() < b->GetParam().GetParam();
  });
  _edges.clear();
  size_t current = 0;
  while (current < _points.size()) {
    size_t next = current + 1;
    while (next < _points.size() && !_points[next]->IsActive()) ++next;
    if (next >= _points.size()) break;
    auto* edge = new KROxtEdgeRep(GetXtContext(), nullptr, this, _orientation);
    edge->SetPoints(_points[current], _points[next]);
    // Both ends give their input edge. A point made by an extension has none, and AddOrigin drops
    // nulls and duplicates, so an extended edge is reported from the input edge of its other end.
    edge->AddOrigin(_points[current]->GetInputEdge());
    edge->AddOrigin(_points[next]->GetInputEdge());
    _edges.push_back(edge);
    current = next;
  }
}

KROxtEdgeRep::KROxtEdgeRep(KROxtContext* context, KROEdge* edge, KROxtEdgeCurveRep* curve, int16_t wireOrientation)
    : KROxtRep(context, KROxtContext::ERep, nullptr), _edge(edge), _curve(curve), _wireOrientation(wireOrientation) {}

void KROxtEdgeRep::SetPoints(KROxtPoecRep* start, KROxtPoecRep* end) {
  _startPoint = start;
  _endPoint = end;
}

void KROxtEdgeRep::AddOrigin(KROEdge* edge) {
  if (edge != nullptr && std::find(_origins.begin(), _origins.end(), edge) == _origins.end())
    _origins.push_back(edge);
}

// The old vertex lets go of the edge before the new one takes it, so both edge lists stay in step
// with the edge. Side 1 stands for the start, -1 for the end.
void KROxtEdgeRep::SetStartVertex(KROxtVertexRep* vertex) {
  if (vertex == _startVertex) return;
  if (_startVertex != nullptr) _startVertex->RemoveEdge(this);
  _startVertex = vertex;
  if (vertex != nullptr) vertex->AddEdge(this, 1);
}

void KROxtEdgeRep::SetEndVertex(KROxtVertexRep* vertex) {
  if (vertex == _endVertex) return;
  if (_endVertex != nullptr) _endVertex->RemoveEdge(this);
  _endVertex = vertex;
  if (vertex != nullptr) vertex->AddEdge(this, -1);
}

// Does nothing once the edge exists. SetPoints must have been called, and each point must already
// be tied to a point representation that has a vertex, since both are followed here without a
// test.
void KROxtEdgeRep::BuildEdge() {
  if (_edge != nullptr) return;
  if (_curve == nullptr || _curve->GetReference() == nullptr) KROxtFail(9018, "KROxtEdgeRep");
  KROxtContext* context = GetXtContext();
  KROBody* body = context->GetTargetBody();
  if (body == nullptr) KROxtFail(9001, "KROxtEdgeRep");
  KROGeoFactory* factory = context->GetFactory();
  // The new edge runs along the reference curve between its two points.
  KROEdgeCurve* curve = factory->CreateEdgeCurve(_curve->GetReference(), 1);
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, _curveOrientation);
  KROxtPoecRep* points[2] = {_startPoint, _endPoint};
  for (int i = 0; i < 2; ++i) {
    KROPointOnEdgeCurve* at = points[i]->Build(curve);
    KROxtVertexRep* vertexRep = points[i]->GetPoint()->GetVertex();
    KROVertex* vertex = vertexRep->Build();
    // The sides match those SetStartVertex and SetEndVertex record in the vertex representation.
    edge->AddBoundingCell(vertex, static_cast<int16_t>(i == 0 ? 1 : -1), nullptr, at);
    if (i == 0)
      SetStartVertex(vertexRep);
    else
      SetEndVertex(vertexRep);
  }
  if (KROPLXJournalList* journal = context->GetJournal()) {
    if (_origins.empty()) {
      journal->ReportCreation(edge);
    } else {
      KROListPtrKROGeometry origins;
      for (KROEdge* origin : _origins) origins.Append(origin);
      journal->Report(23, origins, ListOf(edge));
    }
  }
  // Stored last, so the early return at the top only ever sees an edge with both its ends.
  _edge = edge;
}

KROxtPoecRep::KROxtPoecRep(KROxtContext* context, KROPointOnEdgeCurve* object, const KROCrvParam& param,
                           KROxtEdgeCurveRep* curve, int16_t boundSide, KROEdge* inputEdge, KROVertex* inputVertex)
    : KROxtRep(context, KROxtContext::PoecRep, object),
      _param(param),
      _curve(curve),
      _boundSide(boundSide),
      _inputEdge(inputEdge),
      _inputVertex(inputVertex) {
  // Registering here is what brings the point, including a new end, into the curve's next Split.
  curve->AddPoint(this);
}

// Makes a new point on the given edge curve at each call, while the underlying point is shared
// through _point. Only a macro point collects the new point; a point of another kind is used as it
// stands.
KROPointOnEdgeCurve* KROxtPoecRep::Build(KROEdgeCurve* on) {
  if (_curve == nullptr || _curve->GetReference() == nullptr) KROxtFail(9018, "KROxtPoecRep");
  KROPointOnEdgeCurve* point = GetXtContext()->GetFactory()->CreatePointOnEdgeCurve(_curve->GetReference(), _param, on);
  if (point == nullptr) KROxtFail(9001, "KROxtPoecRep");
  KROPoint* macro = _point->Build();
  if (auto* m = dynamic_cast<KROMacroPoint*>(macro)) m->AddPoint(point);
  return point;
}

KROxtPointRep::KROxtPointRep(KROxtContext* context, KROPoint* point)
    : KROxtRep(context, KROxtContext::PtRep, point), _point(point) {}

void KROxtPointRep::AddPoint(KROxtPoecRep* point) {
  _points.push_back(point);
  point->SetPoint(this);
}

// This and KROxtVertexRep::Build call each other, so whichever is asked first builds both. The
// recursion ends because each stores its new object before calling the other; moving that
// assignment below the call would make it endless.
KROPoint* KROxtPointRep::Build() {
  if (_point != nullptr) return _point;
  KROMacroPoint* macro = GetXtContext()->GetFactory()->CreateMacroPoint();
  if (macro == nullptr) KROxtFail(9001, "KROxtPointRep");
  _point = macro;
  if (_vertex != nullptr) _vertex->Build()->SetPoint(macro);
  return _point;
}

KROxtVertexRep::KROxtVertexRep(KROxtContext* context, KROVertex* vertex, KROVertex* origin)
    : KROxtRep(context, KROxtContext::VRep, vertex), _vertex(vertex), _origin(origin) {
  _edges.reserve(4);
  _sides.reserve(4);
}

KROxtVertexRep* KROxtVertexRep::Get(KROxtContext* context, KROVertex* vertex) {
  if (auto* rep = static_cast<KROxtVertexRep*>(context->FindRepresentation(vertex, KROxtContext::VRep))) return rep;
  return new KROxtVertexRep(context, vertex, nullptr);
}

void KROxtVertexRep::SetPoint(KROxtPointRep* point) {
  _point = point;
  if (point != nullptr) point->SetVertex(this);
}

// A vertex with an origin is journaled as a modification of the old end, one without as a
// creation.
KROVertex* KROxtVertexRep::Build() {
  if (_vertex != nullptr) return _vertex;
  KROxtContext* context = GetXtContext();
  KROBody* body = context->GetTargetBody();
  if (body == nullptr) KROxtFail(9001, "KROxtVertexRep");
  _vertex = body->CreateVertex();
  if (_point != nullptr) _vertex->SetPoint(_point->Build());
  if (KROPLXJournalList* journal = context->GetJournal()) {
    if (_origin != nullptr)
      journal->Report(23, ListOf(_origin), ListOf(_vertex));
    else
      journal->ReportCreation(_vertex);
  }
  return _vertex;
}

// _edges and _sides are parallel lists. An edge is held once, so one that starts and ends at this
// vertex keeps the side it was first added with.
void KROxtVertexRep::AddEdge(KROxtEdgeRep* edge, int16_t side) {
  if (std::find(_edges.begin(), _edges.end(), edge) != _edges.end()) return;
  _edges.push_back(edge);
  _sides.push_back(side);
}

void KROxtVertexRep::RemoveEdge(KROxtEdgeRep* edge) {
  auto at = std::find(_edges.begin(), _edges.end(), edge);
  if (at == _edges.end()) KROxtFail(9001, "KROxtVertexRep");
  // The side goes first, because erasing from _edges invalidates the iterator its index is
  // computed from.
  _sides.erase(_sides.begin() + (at - _edges.begin()));
  _edges.erase(at);
}

KROxtEdgeRep* KROxtVertexRep::GetEdge(int i, int16_t* side) const {
  if (i < 0 || i >= GetNbEdges()) KROxtFail(9001, "KROxtVertexRep");
  if (side != nullptr) *side = _sides[static_cast<size_t>(i)];
  return _edges[static_cast<size_t>(i)];
}

// ---- extension of an edge curve

KROxtEdgeCurveExtOp::KROxtEdgeCurveExtOp(KROxtContext* context, KROxtEdgeCurveRep* curve, KROxtPoecRep* end,
                                         double length, int direction)
    : KROxtRep(context, KROxtContext::Algo, nullptr),
      _curve(curve),
      _end(end),
      _direction(direction),
      _length(length) {}

// Looks for the meeting point nearest to the end, strictly beyond it in the sense of along.
// Returns false when the curve has no room left or does not meet the plane, which tells Run to
// carry the curve on; found is then left untouched.
bool KROxtEdgeCurveExtOp::Search(KROCurve* curve, KROGeometry* plane, double end, int along, double& found) const {
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  // A periodic curve goes on round itself: its whole window is searched,
  // each meeting point taken at its first turn past the end (a circle's
  // start carried back past its parameter origin).
  const double period = curve->IsPeriodic() ? curve->GetPeriod() : 0.0;
  const double low = along > 0 && period <= 0.0 ? end : max.GetLow().GetParam();
  const double high = along > 0 || period > 0.0 ? max.GetHigh().GetParam() : end;
  if (!(high > low)) return false;
  std::unique_ptr<KROIntersectionCrvSur> cut(
      CreateIntersection(GetXtContext()->GetFactory(), curve, static_cast<KROSurface*>(plane), 1));
  if (!cut) KROxtFail(1107, "KROxtEdgeCurveExtOp");
  cut->SetCurveLimits(KROCrvLimits(low, high));
  cut->Run();
  if (cut->GetNumberOfPoints() == 0) return false;
  bool any = false;
  cut->BeginningPoint();
  while (cut->NextPoint()) {
    KROCrvParam t;
    cut->GetCrvParam(t);
    double u = t.GetParam();
    // With period 6 and end 5 going forward, a meeting at 1 becomes 7, and one at 5 itself becomes
    // 11, a full turn on. Going back from end 1, a meeting at 5 becomes -1.
    if (period > 0.0) {
      // Into the turn (end, end + period] along, [end - period, end) back.
      if (along > 0)
        u -= period * (std::ceil((u - end) / period) - 1.0);
      else
        u -= period * (std::floor((u - end) / period) + 1.0);
    }
    if ((along > 0 && u <= end) || (along < 0 && u >= end)) continue;
    if (!any || (along > 0 ? u < found : u > found)) found = u;
    any = true;
  }
  // The curve meets the plane, but only at or behind the end: this is a failure, not a reason to
  // carry the curve on.
  if (!any) KROxtFail(1105, "KROxtEdgeCurveExtOp");
  return true;
}

void KROxtEdgeCurveExtOp::Run() {
  KROCurve* curve = _curve->GetReference();
  KROGeoFactory* factory = GetXtContext()->GetFactory();
  if (factory == nullptr) KROxtFail(1101, "KROxtEdgeCurveExtOp");
  const double end = _end->GetParam().GetParam();
  // Turns the direction into a sense of parameter on the reference curve: direction -1 on a curve
  // of orientation -1 goes towards increasing parameters.
  const int along = _direction == _curve->GetOrientation() ? 1 : -1;
  KROMathPoint p;
  KROMathVector d;
  curve->Evaluate(end, &p, &d);
  const double speed = d.Norm();
  if (speed < KROEpsg) KROxtFail(1105, "KROxtEdgeCurveExtOp");
  // Dividing by the speed makes the offset a true length whatever the parametrization: a
  // derivative of norm 4 and a length of 10 going back give a factor of -2.5 and a vector 10 long.
  // The speed test above keeps this division away from zero.
  const KROMathVector v = d * (along * _length / speed);
  KROPlane* plane = factory->CreatePlane(p + v, v);
  if (plane == nullptr) KROxtFail(1106, "KROxtEdgeCurveExtOp");
  double found = 0.0;
  bool reached = false;
  {
    // The scratch plane goes however the extension ends.
    KROScopeExit removePlane([&] { factory->Remove(plane); });
    reached = Search(curve, plane, end, along, found);
    if (!reached) {
      KROCrvLimits max;
      curve->GetMaxLimits(max);
      // The curve is carried on from its own limit, which may lie past the edge's end. Twice the
      // length leaves a margin for a continuation that bends before it meets the plane.
      const KROCrvParam far = along > 0 ? max.GetHigh() : max.GetLow();
      std::unique_ptr<KROExtrapolCrv> carry(CreateExtrapolation(factory, curve, far, 2.0 * _length, 0));
      if (carry->GetSolutionDiagnostic() != 1) KROxtFail(1102, "KROxtEdgeCurveExtOp");
      // Search reads the curve's limits afresh, so this second call covers the part just added.
      reached = Search(curve, plane, end, along, found);
      if (!reached) KROxtFail(1102, "KROxtEdgeCurveExtOp");
    }
  }
  // The new end: a point of the curve, a point and a vertex to build.
  KROxtContext* context = GetXtContext();
  // Nothing is built in the body yet. The old end's vertex is passed on as origin so that the new
  // vertex can be journaled from it, and the context's chains hold the three representations.
  auto* point = new KROxtPoecRep(context, nullptr, KROCrvParam(found), _curve, static_cast<int16_t>(-_direction), nullptr,
                                 _end->GetInputVertex());
  auto* pointRep = new KROxtPointRep(context, nullptr);
  auto* vertexRep = new KROxtVertexRep(context, nullptr, _end->GetInputVertex());
  // Both links are needed before any Build: BuildEdge goes from the point on the curve to the
  // point representation and from there to the vertex.
  vertexRep->SetPoint(pointRep);
  pointRep->AddPoint(point);
}
