#ifndef KROTopologicalOperator_h
#define KROTopologicalOperator_h
#include <cstdint>
#include <vector>

#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;
class KROGeometry;
class KROPLXOutput;
class KROVertex;

// The topological operator of the kernel: a service object on a geometry
// factory, with the journal its services report into (may be null) and a
// working body (may be null). Callers create it, call services and delete
// it; it owns nothing of theirs.
class KRO_TOPOOPS_EXPORT KROTopologicalOperator {
 public:
  // Raises KROTopObInError "TopObInNull" for a null factory.
  KROTopologicalOperator(KROGeoFactory* factory, KROPLXJournalList* journal = nullptr, KROBody* body = nullptr);
  virtual ~KROTopologicalOperator();
  KROTopologicalOperator(const KROTopologicalOperator&) = delete;
  KROTopologicalOperator& operator=(const KROTopologicalOperator&) = delete;

  KROGeoFactory* GetFactory() const { return _factory; }
  KROPLXJournalList* GetJournal() const { return _journal; }
  void SetJournal(KROPLXJournalList* journal) { _journal = journal; }
  // The working body: new cells made by the services go into it.
  KROBody* GetBody() const { return _body; }
  void SetBody(KROBody* body) { _body = body; }

  // ---- classification of points and edges against faces
  // Position of a surface parameter of the face's surface in the face: -1
  // inside, 1 outside, 2 on its boundary (within the factory's resolution in
  // 3D). Periodic surfaces: the parameter is taken modulo the periods.
  // Raises KROTopObInError "TopObInNull" for a null face, "TopObInNoSurface"
  // for a face without surface, "TopObInNoPCurve" when a boundary edge has no
  // pcurve on the face.
  int CalculatePosition(KROFace* face, const KROSurParam& uv);
  // The same, answering 0 on the boundary with the boundary edge and the
  // parameter of the point on the edge's curve (the edge curve).
  int CalculatePosition(KROFace* face, const KROSurParam& uv, KROEdge*& edge, KROCrvParam& param);

  // Cuts an edge by a face: the edge's pcurve on the face's surface (or,
  // without one, the edge's curve against the surface) is cut where it
  // crosses, touches or leaves the face's boundary (only the given loop when
  // one is given), and each piece gets the position of its middle point:
  // -1 inside, 0 on the boundary, 1 outside; neighbouring pieces with one
  // position are kept as one. Without a cut the edge itself is the only
  // piece. Otherwise the edge is replaced, in every domain that holds it, by
  // new edges on its edge curve joined by new vertices, created in the body
  // of the domain holding the edge (or the working body); the subdivision is
  // reported in the journal and the old edge is removed from the factory.
  // Answers the pieces in the edge's direction as an array that the caller
  // deletes (delete[]), with `count` and the positions (an array the caller
  // deletes). The three options are accepted and have no effect.
  // Raises KROTopObInError "TopObInNull" for a null edge or face,
  // "TopObInNoCurve" for an edge without curve.
  KROEdge** SplitEdge(KROEdge* edge, KROFace* face, int& count, int16_t*& positions, int option1 = 0,
                      int option2 = 0, int option3 = 0, KRODomain* loop = nullptr);

  // ---- bookkeeping
  // Reporting switches of the services that report into the journal (all on
  // when the operator is made; reports need a journal besides): reports on
  // vertices (merges), edges and faces, and the journal as a whole.
  void SetVertexReporting(int on) { _vertexReporting = on ? 1 : 0; }
  void SetEdgeReporting(int on) { _edgeReporting = on ? 1 : 0; }
  void SetFaceReporting(int on) { _faceReporting = on ? 1 : 0; }
  void SetJournalReporting(int on) { _journalReporting = on ? 1 : 0; }
  int GetVertexReporting() const { return _vertexReporting; }
  int GetEdgeReporting() const { return _edgeReporting; }
  int GetFaceReporting() const { return _faceReporting; }
  int GetJournalReporting() const { return _journalReporting; }
  // The body new cells of the services go into (the working body when none
  // is set), and whether result bodies of the services are frozen.
  void SetCreationBody(KROBody* body) { _creationBody = body; }
  KROBody* GetCreationBody() const { return _creationBody ? _creationBody : _body; }
  void SetFreezeResultBody(int on) { _freezeResult = on ? 1 : 0; }
  int GetFreezeResultBody() const { return _freezeResult; }

  // Removes a body from the factory (mode 0 always, mode 1 only when nothing
  // uses it): the domains no other body holds go with it, and every cell and
  // piece of geometry nothing else reaches. Answers what the factory's
  // Remove answers. A null body does nothing and answers 0.
  int RemoveBody(KROBody* body, int mode = 0);

  // Whether `merged` may be merged into `kept`: two distinct vertices whose
  // bodies are all modifiable.
  int CanMergeVertices(const KROVertex* kept, const KROVertex* merged) const;
  // Merges `merged` into `kept`: every use of `merged` in the boundary of an
  // edge or a face becomes a use of `kept` with the same side and the same
  // geometry on that cell (so an edge keeps its parameters); the points of
  // `merged` join the macro point of `kept`; a domain of isolated vertices
  // of the working body holding `merged` holds `kept` instead (once); then
  // `merged` is removed from the factory. With vertex reporting and a
  // journal, the merge is reported as an absorption of `merged` into
  // `kept`. The flag is accepted and has no effect. Raises KROTopObInError
  // "TopObInNull" for a null vertex and "TopObInFrozen" when a body holding
  // one of them is frozen (nothing changed). Merging a vertex into itself
  // does nothing.
  void MergeVertices(KROVertex* kept, KROVertex* merged, int flag = 0);

  // A new vertex of the creation body on the edge's curve at a parameter of
  // the edge curve, its point a point on that curve joined to a macro
  // point. The edge is left as it is (the vertex does not bound it).
  // Raises KROTopObInError "TopObInNull" for a null edge, "TopObInNoCurve"
  // for an edge without curve, "TopObInNoBody" without a creation body and
  // "TopObInOutOfEdge" for a parameter outside the edge's span.
  KROVertex* CreateVertexOnEdge(KROEdge* edge, const KROCrvParam& param);
  // Splits an edge at a parameter of its edge curve strictly inside it: the
  // edge is replaced, in every domain holding it (wires of the working body
  // and loops of faces, each use keeping its side and pcurve), by two new
  // edges on its edge curve joined by a new vertex, made in the working
  // body; the subdivision is reported in the journal and the old edge is
  // removed from the factory. Answers the new vertex; `first` and `second`
  // receive the pieces in the edge's direction. Raises as
  // CreateVertexOnEdge; a parameter within the resolution (in 3D) of an
  // end of the edge raises "TopObInOutOfEdge" too.
  KROVertex* SplitEdge(KROEdge* edge, const KROCrvParam& param, KROEdge** first = nullptr,
                       KROEdge** second = nullptr);
  // The same at the point of the edge nearest `point`, which must lie on
  // the edge within the resolution ("TopObInOutOfEdge" otherwise).
  KROVertex* SplitEdge(KROEdge* edge, const KROMathPoint& point, KROEdge** first = nullptr,
                       KROEdge** second = nullptr);
  // Appends the distinct cells (of `body`, of every body when null) that
  // `cell` bounds with the given side (+1 / -1; 0 every side), in the order
  // of the bounding relations. Answers how many were appended. Raises
  // KROTopObInError "TopObInNull" for a null cell.
  int GetBoundedCellsOnSide(const KROCell* cell, int side, KROListPtrKROCell& cells, KROBody* body = nullptr) const;

  // Merges `merged` into `kept`, two edges along one curve (`reversed`
  // non-zero when they run against each other): the vertices of `merged`
  // are merged into those of `kept` at the same ends (MergeVertices); every
  // use of `merged` in a loop of a face or in a wire of the working or the
  // creation body becomes a use of `kept` at the same rank, its side
  // reversed with `reversed`, keeping the pcurve on the face (added to
  // the curve of `kept` when it does not hold it yet; a pcurve farther than
  // the resolution from it raises KROGeoObInError and leaves the edges as
  // they are); then `merged` is removed from the factory. With edge
  // reporting and a journal the merge is reported as an absorption of
  // `merged` into `kept`. Answers `kept`. Raises KROTopObInError
  // "TopObInNull" for a null edge, "TopObInNoCurve" for an edge without
  // curve, "TopObInFrozen" when a body holding one is frozen (nothing
  // changed). Merging an edge into itself does nothing.
  KROEdge* MergeEdges(KROEdge* kept, KROEdge* merged, int reversed);

  // Boxes of cells and domains are computed from their geometry on each
  // query, so after geometry moved in place nothing is stale; the call
  // checks its body (KROTopObInError "TopObInNull" for null).
  void ResetBoxes(KROBody* body);

  // Removes from the factory the objects newer than the body (created after
  // it) that nothing uses: no object references them, they are not kept by
  // their owner (mode 1) and they are not bodies. Repeats until nothing more
  // goes (removing a cell may free its geometry). Answers the number of
  // objects removed. Raises KROTopObInError "TopObInNull" for a null body.
  int CleanNewerUnused(KROBody* body);

  // Writes a description of a body, domain or cell to `out` (the standard
  // output stream when null): one line per object with its kind, tag and
  // geometry, and below it, indented, its domains and their cell uses with
  // orientations, down to the vertices. A null object writes "NULL".
  void Dump(const KROGeometry* object, KROPLXOutput* out = nullptr) const;

  // ---- booleans of bodies: the results are new bodies of the factory, the
  // cells reported into the journal. They run on the intersection engine
  // (KROTopEngineRegistry); without one they raise KROTopObIntError
  // "TopObIntNoEngine". Null bodies raise KROTopObInError "TopObInNull".
  KROBody* Union(KROBody* first, KROBody* second);
  KROBody* Inter(KROBody* first, KROBody* second);
  // The first body minus the second.
  KROBody* Diff(KROBody* first, KROBody* second);

  // After a failed call of a kernel service: removes from every cell of the
  // body the attributes under the intersection engine's keys (without
  // reading them) and the cutting marks on its faces. Other attributes stay.
  void CleanTemporaryBoolean(KROBody* body);

  // ---- intersections of domains of bodies: a new body of the factory
  // holding the intersection cells grouped by dimension (a vertex domain per
  // isolated point, a wire per edge, skins of the regions where faces lie
  // on one another). Every cell of it records the input cells it lies on
  // (GetCellSupport). The domains belong to body1 and body2 (accepted for
  // the callers; the domains alone are intersected). The flag is accepted
  // and has no effect. Null domains raise KROTopObInError "TopObInNull", a
  // domain of the wrong dimension "TopObInDimension"; without an engine
  // KROTopObIntError "TopObIntNoEngine".
  KROBody* IntersectShells(KRODomain* shell1, KRODomain* shell2, KROBody* body1, KROBody* body2, int flag = 0);
  KROBody* IntersectWireShell(KRODomain* wire, KRODomain* shell, KROBody* body1, KROBody* body2, int flag = 0);
  KROBody* IntersectWires(KRODomain* wire1, KRODomain* wire2, KROBody* body1, KROBody* body2, int flag = 0);
  // The cell a cell made by an intersection lies on: of the recorded input
  // cells (restricted to `onCell` and the cells bounding it when given), the
  // one of lowest dimension; null when none. `count` receives how many
  // recorded cells qualify.
  KROCell* GetCellSupport(KROCell* cell, KROCell* onCell = nullptr, int* count = nullptr);
  // Appends every recorded input cell the cell lies on.
  void GetAllCellSupports(KROCell* cell, KROListPtrKROCell& supports);

 private:
  // Replaces the edge by pieces on its edge curve between consecutive
  // parameters (its two end parameters first and last, in its direction),
  // made in `body`; see SplitEdge. Answers the pieces; `inner` receives the
  // new vertices.
  std::vector<KROEdge*> ReplaceEdgeByPieces(KROEdge* edge, KROBody* body, const std::vector<double>& params,
                                            std::vector<KROVertex*>* inner = nullptr);

  KROGeoFactory* _factory;
  KROPLXJournalList* _journal;
  KROBody* _body;
  KROBody* _creationBody = nullptr;
  int _vertexReporting = 1;
  int _edgeReporting = 1;
  int _faceReporting = 1;
  int _journalReporting = 1;
  int _freezeResult = 0;
};

// Position of a surface parameter in a face, as an operator: made by
// KROCreatePositionPtFaceOperator, reusable with a new parameter.
class KRO_TOPOOPS_EXPORT KROPositionPtFaceOperator {
 public:
  virtual ~KROPositionPtFaceOperator();
  KROPositionPtFaceOperator(const KROPositionPtFaceOperator&) = delete;
  KROPositionPtFaceOperator& operator=(const KROPositionPtFaceOperator&) = delete;
  void SetParam(const KROSurParam& uv);
  void Run();
  // -1 inside, 1 outside, 2 on the boundary; 10 before Run.
  int GetPosition() const { return _position; }
  // On the boundary: the edge and the parameter on its curve (answers 1).
  int GetPositionOnFrontier(KROEdge*& edge, KROCrvParam& param) const;
  void Remove() { delete this; }

 private:
  friend KRO_TOPOOPS_EXPORT KROPositionPtFaceOperator* KROCreatePositionPtFaceOperator(KROGeoFactory*,
                                                                                       const KROSurParam&, KROFace*);
  KROPositionPtFaceOperator(KROGeoFactory* factory, const KROSurParam& uv, KROFace* face);
  struct Data;
  Data* _d;
  int _position = 10;
};

// The operator positioning uv in the face (the face's factory when factory
// is null); null for a null face or a face without surface.
KRO_TOPOOPS_EXPORT KROPositionPtFaceOperator* KROCreatePositionPtFaceOperator(KROGeoFactory* factory,
                                                                             const KROSurParam& uv, KROFace* face);
KRO_TOPOOPS_EXPORT KROPositionPtFaceOperator* KROCreatePositionPtFaceOperator(const KROSurParam& uv, KROFace* face);

#endif
