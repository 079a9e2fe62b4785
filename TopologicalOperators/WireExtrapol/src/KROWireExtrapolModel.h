#ifndef KROWireExtrapolModel_h
#define KROWireExtrapolModel_h
// The representation model of a wire extrapolation run: a representation of
// every modeler object the run touches (edge curves, edges, points on edge
// curves, points, vertices), numbered in per-class chains of the run
// context, found again from the object through a KROObjectHasRepAttr. The
// new ends are added as representations; geometry and topology are made
// only when the result is asked for.
//
// Failures raise KROTopOpIntError 13 "TopOpIntShell" at a numbered failure
// point.
#include <vector>

#include "KROCrvParam.h"
#include "KROPLXAttribute.h"
#include "KROhkAlgoElt.h"

class KROBody;
class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROGeoFactory;
class KROGeometry;
class KROPLXJournalList;
class KROPoint;
class KROPointOnEdgeCurve;
class KROVertex;
class KROxtEdgeRep;
class KROxtPoecRep;
class KROxtPointRep;
class KROxtVertexRep;

// Raises KROTopOpIntError 13 "TopOpIntShell" at failure point `number` of
// the unit (the class that raises).
[[noreturn]] void KROxtFail(int number, const char* unit);

// The run context: the body's factory, the body, the resolution, the six
// chains (vertex, edge, edge-curve, point-on-edge-curve, point
// representations, algorithms) and the journal.
class KROxtContext {
 public:
  enum Chain { VRep = 0, ERep, ECRep, PoecRep, PtRep, Algo, NbChains };
  // Raises failure point 1001 without a body.
  explicit KROxtContext(KROBody* body);
  virtual ~KROxtContext();
  KROxtContext(const KROxtContext&) = delete;
  KROxtContext& operator=(const KROxtContext&) = delete;
  virtual void Check(int) const {}

  KROGeoFactory* GetFactory() const { return _factory; }
  KROBody* GetBody() const { return _body; }
  double GetTolerance() const { return _tolerance; }
  // The chain of index 0 to 5; null otherwise.
  KROhkChainMaster* GetChain(int index) const;
  KROPLXJournalList* GetJournal() const { return _journal; }
  void SetJournal(KROPLXJournalList* journal) { _journal = journal; }
  // The body in which the new cells are made (the result body).
  KROBody* GetTargetBody() const { return _target; }
  void SetTargetBody(KROBody* body) { _target = body; }
  // Deletes every element of the chains, in chain order.
  void Empty();

  // The representation of this context made for the object, or null.
  KROhkAlgoElt* FindRepresentation(const KROGeometry* object, int chain) const;

 private:
  KROGeoFactory* _factory;
  KROBody* _body;
  KROBody* _target = nullptr;
  double _tolerance;
  KROhkChainMaster* _chains[NbChains];
  KROPLXJournalList* _journal = nullptr;
};

// The base of the representations: its context, and the modeler object it
// stands for (which carries the link attribute while it lives).
class KROxtRep : public KROhkAlgoElt {
 public:
  KROxtRep(KROxtContext* context, int chain, KROGeometry* object);
  ~KROxtRep() override;
  void Dump(KROPLXOutput&, int, int) const override {}
  KROxtContext* GetXtContext() const { return _xt; }

 private:
  KROxtContext* _xt;
  KROGeometry* _object;
  KROPLXAttribute* _link = nullptr;
};

// An edge curve, with the points of it the run keeps, split into edges at
// its active points. The orientation is the represented edge's relative to
// the curve's reference curve, in whose parameter the points are given.
class KROxtEdgeCurveRep : public KROxtRep {
 public:
  KROxtEdgeCurveRep(KROxtContext* context, KROEdgeCurve* curve, int16_t orientation);
  // The edge curve's representation, or a new one (orientation that of the
  // edge on the edge curve).
  static KROxtEdgeCurveRep* Get(KROxtContext* context, KROEdgeCurve* curve, int16_t edgeOrientation);

  // Splits at the active points in parameter order (inactive ones are
  // skipped); failure point 9018 when done already.
  void Split();
  void AddPoint(KROxtPoecRep* point) { _points.push_back(point); }
  int16_t IsToSplit() const { return _toSplit; }
  KROEdgeCurve* GetEdgeCurve() const { return _curve; }
  KROCurve* GetReference() const { return _reference; }
  int16_t GetOrientation() const { return _orientation; }
  // A parameter of the edge curve as a parameter of the reference curve.
  KROCrvParam ToReference(const KROCrvParam& param) const;

 private:
  int16_t _toSplit = 1;
  std::vector<KROxtEdgeRep*> _edges;
  std::vector<KROxtPoecRep*> _points;
  KROEdgeCurve* _curve;
  KROCurve* _reference;
  int16_t _orientation;
};

// An edge of the result: an input edge kept, or an edge to build between
// two points of an edge-curve representation.
class KROxtEdgeRep : public KROxtRep {
 public:
  KROxtEdgeRep(KROxtContext* context, KROEdge* edge, KROxtEdgeCurveRep* curve, int16_t wireOrientation);
  // Builds the edge when it has none (failure point 9018 without a curve).
  void BuildEdge();
  void SetStartVertex(KROxtVertexRep* vertex);
  void SetEndVertex(KROxtVertexRep* vertex);
  void SetPoints(KROxtPoecRep* start, KROxtPoecRep* end);
  void AddOrigin(KROEdge* edge);

  KROEdge* GetEdge() const { return _edge; }
  KROxtVertexRep* GetStartVertex() const { return _startVertex; }
  KROxtVertexRep* GetEndVertex() const { return _endVertex; }
  int16_t IsValid() const { return _valid; }
  int16_t GetWireOrientation() const { return _wireOrientation; }
  int16_t IsUsed() const { return _used; }
  void SetUsed() { _used = 1; }

 private:
  KROEdge* _edge;
  KROxtVertexRep* _startVertex = nullptr;
  KROxtVertexRep* _endVertex = nullptr;
  KROxtPoecRep* _startPoint = nullptr;
  KROxtPoecRep* _endPoint = nullptr;
  KROxtEdgeCurveRep* _curve;
  int16_t _valid = 1;
  int16_t _curveOrientation = 1;
  int16_t _wireOrientation;
  int16_t _used = 0;
  std::vector<KROEdge*> _origins;
};

// A point of an edge curve at a parameter of its reference curve.
class KROxtPoecRep : public KROxtRep {
 public:
  KROxtPoecRep(KROxtContext* context, KROPointOnEdgeCurve* object, const KROCrvParam& param,
               KROxtEdgeCurveRep* curve, int16_t boundSide, KROEdge* inputEdge, KROVertex* inputVertex);
  // The point on the edge curve `on` (built when missing), joined to its
  // point's representation.
  KROPointOnEdgeCurve* Build(KROEdgeCurve* on);

  const KROCrvParam& GetParam() const { return _param; }
  // +1 at an edge's start, -1 at its end, 0 at a dropped end.
  int16_t GetBoundSide() const { return _boundSide; }
  KROxtPointRep* GetPoint() const { return _point; }
  void SetPoint(KROxtPointRep* point) { _point = point; }
  int16_t IsActive() const { return _active; }
  void SetActive(int16_t active) { _active = active; }
  KROEdge* GetInputEdge() const { return _inputEdge; }
  KROVertex* GetInputVertex() const { return _inputVertex; }

 private:
  KROxtPointRep* _point = nullptr;
  KROCrvParam _param;
  KROxtEdgeCurveRep* _curve;
  int16_t _boundSide;
  int16_t _active = 1;
  KROEdge* _inputEdge;
  KROVertex* _inputVertex;
};

// A point: the vertex's point, or one to build.
class KROxtPointRep : public KROxtRep {
 public:
  KROxtPointRep(KROxtContext* context, KROPoint* point);
  // The point, built when missing (a macro point, given to the vertex).
  KROPoint* Build();
  void AddPoint(KROxtPoecRep* point);
  KROxtVertexRep* GetVertex() const { return _vertex; }
  void SetVertex(KROxtVertexRep* vertex) { _vertex = vertex; }
  void SetKept(int16_t kept) { _kept = kept; }

 private:
  KROPoint* _point;
  KROxtVertexRep* _vertex = nullptr;
  std::vector<KROxtPoecRep*> _points;
  int16_t _kept = 1;
};

// A vertex: an input vertex, or one to build; the edge representations it
// bounds with their sides (+1 start, -1 end).
class KROxtVertexRep : public KROxtRep {
 public:
  KROxtVertexRep(KROxtContext* context, KROVertex* vertex, KROVertex* origin);
  // The vertex's representation, or a new one.
  static KROxtVertexRep* Get(KROxtContext* context, KROVertex* vertex);
  // The vertex, built when missing.
  KROVertex* Build();
  void SetPoint(KROxtPointRep* point);
  KROxtPointRep* GetPoint() const { return _point; }
  void AddEdge(KROxtEdgeRep* edge, int16_t side);
  void RemoveEdge(KROxtEdgeRep* edge);
  int GetNbEdges() const { return static_cast<int>(_edges.size()); }
  // Failure point 9001 outside 0 to the count.
  KROxtEdgeRep* GetEdge(int i, int16_t* side = nullptr) const;
  void SetKept(int16_t kept) { _kept = kept; }

 private:
  int16_t _kept = 1;
  KROVertex* _vertex;
  KROxtPointRep* _point = nullptr;
  KROVertex* _origin;
  std::vector<KROxtEdgeRep*> _edges;
  std::vector<int16_t> _sides;
};

// Extension of an edge curve at one end by a length along the end tangent:
// the new end is where the curve meets the plane through P + V normal to V
// (V the end tangent of that length, pointing out of the edge); the curve
// is carried on when it does not reach the plane. Adds the representation
// of the new end.
class KROxtEdgeCurveExtOp : public KROxtRep {
 public:
  KROxtEdgeCurveExtOp(KROxtContext* context, KROxtEdgeCurveRep* curve, KROxtPoecRep* end, double length,
                      int direction);
  void Run();

 private:
  // The intersection's nearest parameter beyond the end, false when the
  // curve does not reach the plane; failure point 1105 when it does only on
  // the other side.
  bool Search(KROCurve* curve, KROGeometry* plane, double end, int along, double& found) const;

  KROxtEdgeCurveRep* _curve;
  KROxtPoecRep* _end;
  int _direction;
  double _length;
};

#endif
