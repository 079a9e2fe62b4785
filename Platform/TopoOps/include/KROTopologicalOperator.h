#ifndef KROTopologicalOperator_h
#define KROTopologicalOperator_h
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KRORawColl.h"
#include "KROSurParam.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;
class KROGeometry;
class KROPCurve;
class KROPLXOutput;
class KROPointOnEdgeCurve;
class KROSurface;
class KROVertex;
struct KROTopCutState;

// The topological operator of the kernel: a service object on a geometry
// factory, with the journal its services report into (may be null) and a
// working body (may be null). Callers create it, call services and delete
// it; it owns nothing of theirs.
// What DuplicateLyingEdges found: no edge of the wire lies on the support,
// or some do.
enum KROTopLyingOnDiagnostic { KROTopLyingOnNone = 0, KROTopLyingOnSome = 1 };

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
  // position are kept as one, but where the edge crosses a seam of the
  // face (an edge the face uses with both sides). Without a cut the edge
  // itself is the only piece. Otherwise the edge is replaced, in every domain that holds it, by
  // new edges on its edge curve joined by new vertices, created in the body
  // of the domain holding the edge (or the working body); the subdivision is
  // reported in the journal and the old edge is removed from the factory.
  // Each new vertex records the boundary cells of the face it lies on (the
  // loop's vertex there, else the boundary edge: GetCellSupport).
  // Answers the pieces in the edge's direction as an array that the caller
  // deletes (delete[]), with `count` and the positions (an array the caller
  // deletes). With `option1` set, every piece inside the face is recorded
  // as a cutting edge of the face (with the edge's pcurve on its surface);
  // the cuts of the boundary at its ends are left to the caller. The other
  // two options are accepted and have no effect.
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
  // they are); the cutting marks `merged` makes or is named in pass to
  // `kept` (an inside cut keeping its pcurve, added to the curve of `kept`),
  // once; then `merged` is removed from the factory. With edge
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

  // ---- destruction of cells and the touched state
  // Destroys an edge. Mode 0: with a face, the edge leaves that face's
  // loops and is removed from the factory only when nothing else holds it;
  // without one it leaves every loop and wire holding it and is removed
  // from the factory (its vertices go with it when nothing else uses
  // them). Mode 1: the edge is removed only when nothing holds it or uses
  // it (a free edge left over); otherwise nothing changes. Its cutting
  // marks and disconnection data go with it. With edge reporting and a
  // journal a removed edge is reported deleted (26). Answers 1 when the
  // edge was removed from the factory, else 0. Raises KROTopObInError
  // "TopObInNull", "TopObInForeign" or "TopObInRemoved" for a bad edge or
  // face, "TopObInMode" for a mode other than 0 or 1, "TopObInNotBounding"
  // when the face is not bounded by the edge and "TopObInFrozen" when a
  // frozen body holds what would change (nothing changed).
  int DestroyEdge(KROEdge* edge, int mode = 0, KROFace* face = nullptr);
  // Destroys a vertex that bounds no edge: it leaves the vertex domains
  // holding it (isolated points of bodies and faces) and the factory. A
  // vertex bounding an edge stays (answer 0): its edges need it. Mode 1
  // removes it only when nothing holds it. Answers 1 when it was removed.
  // Raises as DestroyEdge.
  int DestroyVertex(KROVertex* vertex, int mode = 0);
  // Takes the cell out of every domain of space of the body that holds it
  // (wires, shells, lumps, isolated points, reached from the body's domains
  // through the cells they hold; the boundaries of other cells, loops and
  // an edge's vertices, are left as they are); when nothing
  // holds or uses it any more it leaves the factory, reported deleted (26)
  // under the reporting switch of its dimension (vertices, edges, faces),
  // and its boundary goes with it where nothing else holds it. Answers the
  // number of domains it left. Raises KROTopObInError for a bad body or
  // cell and "TopObInFrozen" when a domain to change belongs to a frozen
  // body (nothing changed).
  int RemoveCellFromBody(KROBody* body, KROCell* cell);
  // Recomputes what derives from the geometry of the touched cells of a
  // domain (its cells and their boundaries) or of a face and its boundary,
  // and clears their touch marks. Boxes are computed on each query, so
  // nothing else is kept. Raises KROTopObInError "TopObInNull",
  // "TopObInForeign" or "TopObInRemoved" for a bad domain or face.
  void RecalculateTouched(KRODomain* domain);
  void RecalculateTouched(KROFace* face);

  // ---- cutting marks. A mark is recorded on a face (or a shell) in the
  // context of the body holding that face and the body holding the cutting
  // cell (the working body, then any body of the factory, is looked for);
  // the disconnection services cut along the marks of active contexts
  // (KROTopCutting). Every form checks its arguments first and raises
  // KROTopObInError "TopObInNull", "TopObInForeign" or "TopObInRemoved" for
  // a bad cell, "TopObInNotBounding" when a boundary edge or vertex named
  // does not bound the face, "TopObInSide" for a side other than -1, 1 or
  // 2, "TopObInDimension" for a domain that is not a shell; nothing is
  // recorded then.
  // (a) The edge cuts the face inside; its pcurve on the face's surface
  // (found from the edge when null).
  void SetCutting(KROFace* face, KROEdge* edge, KROPCurve* pcurve);
  // (b) The boundary edge is cut at the vertex, at the point on its curve
  // (the vertex's point projected onto it when null); the track (may be
  // null) is the cutting edge ending there.
  void SetCutting(KROFace* face, KROEdge* edge, int16_t side, KROVertex* vertex, KROPointOnEdgeCurve* point,
                  KROEdge* track);
  // (c) The vertex (an end of the track) is the face's vertex `faceVertex`.
  void SetCutting(KROFace* face, KROVertex* faceVertex, KROVertex* vertex, KROEdge* track);
  // (d) The track runs along the boundary edge E0 of the face between the
  // first and the second vertex (each a vertex of E0 or an end of the
  // track), at the points on E0's curve (found from the vertices when
  // null); cutting the face replaces that part of E0 by the track.
  void SetCutting(KROFace* face, KROEdge* e0, int16_t side, KROEdge* track, KROVertex* first, KROVertex* second,
                  KROPointOnEdgeCurve* firstPoint, KROPointOnEdgeCurve* secondPoint);
  // (e) The piece runs along the support edge of the shell between its end
  // cells (the support edge itself or one of its vertices); applied as (d)
  // on every face of the shell the support edge bounds.
  void SetCutting(KRODomain* shell, KROEdge* support, int16_t side, KROEdge* piece, KROCell* firstEnd,
                  KROCell* secondEnd, KROPointOnEdgeCurve* firstPoint, KROPointOnEdgeCurve* secondPoint);
  // Removal of marks; each answers the number of records removed.
  // The face's records made by the track (the cutting cell or the track).
  int UnsetCutting(KROFace* face, KROCell* track);
  // On a shell: a face removes the (f) records of that face on the shell's
  // faces; an edge removes the shell's own records naming it (the (e) cuts
  // along it or made by it), leaving the marks on the shell's faces.
  int UnsetCutting(KRODomain* shell, KROCell* cell);
  // The (d) and (e) records of the track along E0, on every face and shell.
  int UnsetCutting(KROEdge* e0, KROEdge* track);
  // The (b) records of the face cutting the edge at the vertex.
  int UnsetCutting(KROFace* face, KROEdge* edge, int16_t side, KROVertex* vertex);
  // The (c) records of the face linking the two vertices.
  int UnsetCutting(KROFace* face, KROVertex* faceVertex, KROVertex* vertex);
  // A bit set whose low byte says which kinds are present: 1 (a), 2 (b),
  // 4 (c), 8 (d), 16 (e), 32 (f); on a face or a shell, on a face for the
  // cut of an edge at a vertex, on a face for a link of two vertices.
  int RetrieveCuttingStatus(KROGeometry* faceOrShell);
  int RetrieveCuttingStatus(KROFace* face, KROEdge* edge, int16_t side, KROVertex* vertex);
  int RetrieveCuttingStatus(KROFace* face, KROVertex* faceVertex, KROVertex* vertex);
  // Writes the marks naming the cell, or carried by it (a face or a
  // shell), one line each, to `out` (the standard output when null).
  void ReportContents(KROGeometry* object, KROPLXOutput* out = nullptr);
  // Merges the marks that name the vertex: records repeating an earlier one
  // on the same face or shell are removed. Answers how many went.
  int EliminateCuttingRedondancies(KROVertex* vertex);
  // Whether the wire's edges (or vertices) make marks on the shell or its
  // faces (1) or not (0). The body and the flag are accepted for callers.
  int IsCutting(KROBody* shellBody, KRODomain* shell, KRODomain* wire, int flag = 0);

  // ---- disconnection along the marks of active contexts
  // Cuts the face along its marks (and along the given edges lying on it,
  // each with its pcurve on the face's surface): boundary edges are split
  // at the marked vertices, a track along a boundary edge replaces that
  // part of it, a linked vertex becomes the face's vertex, and the pieces
  // replace the face in its shells (reported as a subdivision with face
  // reporting and a journal; each boundary edge cut, with edge reporting).
  // The marks used are removed. Answers the pieces (an array the caller
  // deletes with delete[]) with their count; a face without marks is its
  // own single piece. Raises KROTopObInError
  // "TopObInNull", "TopObInForeign" or "TopObInRemoved" for a bad face or
  // lying cell, "TopObInDimension" for a lying cell that is not an edge,
  // "TopObInFrozen" when the face's body is frozen, and KROTopObIntError
  // "TopObIntSplit" when the cutting edges do not close into loops; the
  // face and its marks are unchanged then, and everything made is removed
  // (a linked vertex already merged into the face's vertex stays merged).
  KROFace** DisconnectFace(KROFace* face, int& count, const KROListPtrKROCell* lyingCells = nullptr);
  // The same in one domain: the pieces replace the face in that shell or
  // skin only (boundary edges cut along the marks are cut in every face
  // of the body); another domain holding the face keeps it. A null domain
  // is every domain. Raises as above, and "TopObInNotBounding" when the
  // domain does not hold the face.
  KROFace** DisconnectFace(KROFace* face, KRODomain* domain, int& count,
                           const KROListPtrKROCell* lyingCells = nullptr);
  // Cuts every face of the shell along its marks and the shell's own cuts
  // along support edges. With mode 1, each cutting edge keeps, for every
  // piece it bounds, the side of that piece (see GetDisconnectSide); with
  // mode 0 nothing is kept. b1 and b2 are accepted for callers. Answers
  // the number of faces cut. Raises as DisconnectFace, and
  // "TopObInDimension" for a domain that is not a shell, "TopObInMode" for
  // a mode other than 0 or 1.
  int DisconnectShell(KRODomain* shell, int mode = 0, KROBody* b1 = nullptr, KROBody* b2 = nullptr);
  // The side kept on a cutting edge for a piece it bounds: +1 when the
  // piece lies on the left of the edge (its loop runs along the edge), -1
  // on its right, each times the side the mark was given with when that
  // was -1; 0 when nothing is kept (answer 0 too).
  int GetDisconnectSide(KROEdge* edge, KROFace* piece, int16_t& side);
  // Removes the disconnection data of every edge and vertex of the shell,
  // or of one edge (the two integers are accepted for callers).
  void CleanDisconnectInfo(KRODomain* shell);
  void CleanDisconnectInfo(KROCell* edge, int a = 0, int b = 0);
  // The group of faces of a shell (edges of a wire) reached from the start
  // face (edge) without crossing a disconnecting cell: without a
  // disconnector, an edge (vertex) carrying disconnection data; with one, a
  // cell of the disconnector or lying on one of its cells. Answers the
  // group in reach order (an array the caller deletes with delete[]), its
  // count, and the position of the group: without a disconnector the side
  // its bounding cutting edges kept for it (+1, -1, or 0 with the
  // orientation for pieces lying on the other shell); with one, the side of
  // the group against the disconnector's cells (+1 when the group lies on
  // the left of them, -1 on their right); 0 when no side can be read; 10
  // when the group touches no disconnecting cell. Raises KROTopObInError
  // "TopObInNull", "TopObInForeign" or "TopObInRemoved" for bad input,
  // "TopObInNotBounding" when the start cell is not in the domain,
  // "TopObInDimension" for a domain that is neither shell nor wire, and
  // KROSubdPropagatePositionIntError 0x20008 when the group's cutting edges
  // give contradictory sides.
  KROCell** PropagatePositionVsDisconnector(KROCell* start, int& count, KRODomain* shellOrWire, int& position,
                                            KROBody* disconnector = nullptr, int16_t* orientation = nullptr);
  // Whether cutting the shell along the wire's edges (the wire lying on it
  // through cutting marks or shared edges) separates it: answers 1 with a
  // face of the shell on each side of the wire, else 0 with nulls. Works on
  // a copy; the shell is not changed. Raises KROTopObInError as the other
  // services for a bad shell or wire, "TopObInDimension" for domains of
  // the wrong dimension.
  int ShellDisconnectable(KRODomain* shell, KRODomain* wire, KROCell** leftCell = nullptr,
                          KROCell** rightCell = nullptr);
  // Splits the shell's edges at the vertices its active marks name on them
  // (edge cuts, ends of tracks along edges), in place in every face and
  // wire of the body holding the shell; no face is cut. With mode 1 each
  // vertex inserted keeps disconnection data. Answers the number of edges
  // split. Raises as DisconnectShell.
  int DisconnectShellEdges(KRODomain* shell, int mode = 1);
  // Splits the wire's edges at the vertices of `cutter` lying on them (its
  // vertices whose lying-on records name an edge or vertex of the wire, or
  // whose points lie on the edges within the resolution), in place. With
  // mode 1 every cutting vertex keeps disconnection data, so that position
  // propagation along the wire stops there, with the sides of the pieces:
  // from the wire's start (a closed wire's first cutting vertex) the pieces
  // lie on the sides -1, +1, -1, ... in turn. Answers the number of cutting
  // vertices. Raises KROTopObInError "TopObInNull", "TopObInForeign",
  // "TopObInRemoved", "TopObInDimension" for a domain that is not a wire,
  // "TopObInMode", "TopObInFrozen" for a frozen wire.
  int DisconnectWire(KRODomain* wire, int mode = 1, KROBody* cutter = nullptr);
  // Puts the isolated vertex into the support cell, at its point (on the
  // edge's curve when given): into an edge, splitting it in place (or
  // merged into the end vertex it coincides with); into a face, as an
  // isolated vertex of the face (or into the boundary edge it lies on);
  // onto a vertex it coincides with, merged. Answers 0 when the vertex was
  // put, 1 when its point lies outside the cell (nothing changed). Raises
  // KROTopObInError for bad cells, "TopObInFrozen" for a frozen support.
  int SplitVertex(KROCell* support, KROVertex* vertex, KROPointOnEdgeCurve* point = nullptr);
  // Chains the cutting edges marked on the support shell and its faces
  // (inside, along boundary edges, along support edges), in mark order,
  // into wires of the working body: one wire per chain, a chain running
  // through vertices where exactly two of the edges meet. Answers the
  // number of wires made. Raises KROTopObInError for bad input.
  int CreateWiresFromCuttings(KROBody* supportBody, KRODomain* supportShell, KROBody* workingBody);
  // Intersects two cutting edges of the face in its parameter plane: a
  // vertex at each crossing (an end vertex of either edge when the crossing
  // is there, else a new vertex of the creation body), recorded on the first
  // edge (flag1) and on the second (flag2) for SplitCuttingEdge. Answers the
  // vertices (an array the caller deletes with delete[]) with their count.
  // Raises KROTopObInError for bad cells, "TopObInNoPCurve" when an edge
  // has no pcurve on the face's surface.
  KROVertex** IntersectCuttingEdges(KROFace* face, KROEdge* e1, KROEdge* e2, int& count, int flag1 = 1,
                                    int flag2 = 1);
  // Splits the cutting edge in place at the vertices recorded on it; its
  // marks on faces pass to its pieces. Answers the pieces in the edge's
  // direction (an array the caller deletes with delete[]) and the position
  // of each against the face by its middle (-1 inside, 0 on the boundary,
  // 1 outside; an array the caller deletes). Without a recorded vertex the
  // edge is its only piece. The flag is accepted for callers.
  KROEdge** SplitCuttingEdge(KROFace* face, KROEdge* edge, int& count, int16_t*& positions, int flag = 1);

  // ---- simplification of a wire of the body: two consecutive edges of the
  // wire meeting at a vertex that bounds no other edge of the body become
  // one edge, as the option byte asks:
  //   bit 1 (value 1): edges on one edge curve, run the same way on it (the
  //                    new edge keeps that curve);
  //   bit 2 (value 2): straight edges on one line (the new edge gets a line
  //                    between the far ends);
  //   0 changes nothing; other bits are refused.
  // The merged edges and their common vertex leave the factory; with edge
  // reporting and a journal each merge is reported as an absorption (25).
  // The surface is accepted for callers. Answers the number of merges, and
  // sets `simplified` (when given) to 1 when there was one. Raises
  // KROTopObInError "TopObInNull", "TopObInForeign" or "TopObInRemoved" for
  // bad input, "TopObInDimension" for a domain that is not a wire,
  // "TopObInOption" for an option byte with other bits, "TopObInFrozen" for
  // a frozen wire.
  int Simplify(KROBody* body, KRODomain* wire, KROSurface* surface, unsigned char option, int* simplified = nullptr);
  // ---- simplification of chosen cells of a domain of a body (a lump, a
  // shell or skin, or a wire), on the same merges as KROSimplifyOperator:
  //   edges: the faces of the domain the edges bound merge, two faces that
  //          share an edge and lie on one surface with one sense becoming
  //          one face (the shared edges go);
  //   vertices: at each, two straight edges meeting end to end on one line,
  //          the vertex bounding no other edge, become one edge.
  // Each merge is reported into the operator's journal as an absorption
  // (25). `faces`, when given, gets the faces left of those the edges
  // bounded (the unmerged ones and the merged faces); nothing for vertices.
  // Answers the number of merges. Raises KROTopObInError "TopObInNull",
  // "TopObInForeign" or "TopObInRemoved" for a bad domain or cell,
  // "TopObInDimension" for cells other than all edges or all vertices,
  // "TopObInFrozen" for a domain of a frozen body.
  int Simplify(KRODomain* domain, const KROListPtrKROCell& cells, KROListPtrKROCell* faces = nullptr);

  // ---- booleans of bodies: the results are new bodies of the factory, the
  // cells reported into the journal. They run on the intersection engine
  // (KROTopEngineRegistry); without one they raise KROTopObIntError
  // "TopObIntNoEngine". Null bodies raise KROTopObInError "TopObInNull".
  KROBody* Union(KROBody* first, KROBody* second);
  KROBody* Inter(KROBody* first, KROBody* second);
  // The first body minus the second.
  KROBody* Diff(KROBody* first, KROBody* second);

  // ---- cuts of bodies into cells. CutBodies cuts the bodies to trim (solids)
  // by the trimming bodies (solids or skins): the faces of all the bodies,
  // cut where they meet, divide space into regions; each region is a volume
  // cell of the answered body (made in the factory, the caller's to
  // remove), whose neighbouring cells share face pieces. A cell inside a
  // body to trim and no solid trimming body goes to `cells1`, inside a body
  // to trim and a solid trimming body to `cells12`, inside a solid trimming
  // body only to `cells2`; a skin only splits regions (its pieces outside
  // the solids, and those with a free edge, go). The cut is reported in the
  // journal, and kept by the operator (every cell selected) until the next
  // cut or the operator's end. Raises KROTopObInError "TopObInNull" for a
  // null body or without a body to trim or trimming body, "TopObInForeign"
  // or "TopObInRemoved" for a bad one, "TopObInDimension" for a body to trim
  // that is not a solid or a trimming body that is neither a solid nor a
  // skin; without an engine KROTopObIntError "TopObIntNoEngine".
  KROBody* CutBodies(const KROListPtrKROBody& toTrim, const KROListPtrKROBody& trimming, KROListPtrKROCell& cells1,
                     KROListPtrKROCell& cells2, KROListPtrKROCell& cells12);
  // Appends the cells of the last cut sharing a face piece with `cell`;
  // answers how many. Raises KROTopObInError "TopObInNotFound" for a cell
  // that is not a cell of the last cut (or without a cut).
  int GetAdjacentTrimmedCells(KROCell* cell, KROListPtrKROCell& adjacent);
  // Flips the selection of a cell of the last cut (a selected cell is
  // deselected). Raises as GetAdjacentTrimmedCells.
  void ToggleSelection(KROCell* cell);
  // Whether a cell of the last cut is selected (raises as above).
  int IsSelected(KROCell* cell);
  // Builds the selected cells of the last cut into lumps of `body` (a body
  // other than the cut's): the face pieces two selected cells share go,
  // neighbouring faces on one surface are merged. Raises KROTopObInError
  // "TopObInNull" for a null body, "TopObInNotFound" without a cut,
  // "TopObInSameBody" for the cut's own body.
  void BuildTrimmedBody(KROBody* body);
  // Cuts as CutBodies and builds, of the selected cells, the intermediate
  // body (the cells of the bodies to trim, into `intermediate`) and the
  // result of the operation with the trimming bodies' cells into `result`:
  // 1 intersection (the cells in both), 2 union (every cell), 3 difference
  // (the trimming bodies' cells outside the bodies to trim), 4 none (the
  // intermediate cells again). The cell lists say which cells belong where
  // (the cut's lists when given empty: every cell starts selected); the
  // intermediate body's reports, from the cells of the bodies to trim, are
  // in GetIntermediateJournal. Raises as CutBodies and BuildTrimmedBody, and
  // KROTopObInError "TopObInMode" for another operation.
  void BuildTrimmedAndIntermediateBodies(KROBody* result, const KROListPtrKROBody& toTrim,
                                         const KROListPtrKROBody& trimming, KROListPtrKROCell& cells1,
                                         KROListPtrKROCell& cells2, KROListPtrKROCell& cells12, int32_t operation,
                                         KROBody*& intermediate);
  // The reports of the last intermediate body (owned by the operator until
  // the next cut; null before one).
  KROPLXJournalList* GetIntermediateJournal();
  // Cuts as CutBodies and answers a new body of the cells inside the bodies
  // to trim, less those whose boundary holds a piece of a cell of `cellsA`,
  // and less those whose boundary holds a piece of a cell of `cellsB` only
  // while another cell of the same body to trim stays. A piece of a cell is
  // a face, edge or vertex of the cut lying on it (a face by an interior
  // point, an edge by its middle, a vertex by its point). The cut's body
  // is removed. Raises as CutBodies.
  KROBody* Trim(const KROListPtrKROBody& toTrim, const KROListPtrKROBody& trimming, const KROListPtrKROCell& cellsA,
                const KROListPtrKROCell& cellsB);

  // After a failed call of a kernel service: removes from every cell of the
  // body the attributes under the intersection engine's keys (without
  // reading them), the cutting marks on its faces and shells and those its
  // cells made, and the disconnection data of its cells. Other attributes
  // stay.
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

  // ---- lying on a support. A cell lies on a support (a domain, or every
  // domain of a body) when it is a cell of it or bounds one, when a
  // lying-on record names such a cell, or, for an edge or a vertex, when
  // its geometry lies on the surface of a face of the support inside the
  // face (boundary included).
  // Relation of a domain or body to a support: 2 when every cell of it lies
  // on the support, 1 when some do, 0 when none does (or it has no cell).
  // Raises KROTopObInError "TopObInNull", "TopObInForeign" or
  // "TopObInRemoved" for a bad argument and "TopObInDimension" for an
  // object that is neither a domain nor a body.
  int IsLyingOn(KROGeometry* laid, KROGeometry* support);
  // Duplicates the edges of the wire that lie on the shell (or on any
  // domain given as support): for each, in the wire's order, appends the
  // edge to `references`, its duplicate to `results`, the face or edge it
  // lies on to `supports` and 0 to `distances`; the other edges go to
  // `toProject`. Duplicates of consecutive edges share their vertex; they
  // are held by a new body of the factory and record the cell they lie on
  // (GetCellSupport). Answers KROTopLyingOnSome when an edge lies on the
  // shell, else KROTopLyingOnNone (nothing is made then). The new body is
  // the caller's to remove: it is answered in `holder` when given (null
  // when nothing is made); RemoveBody leaves the duplicates the caller has
  // put into bodies of its own. Raises as IsLyingOn, and "TopObInDimension"
  // for a wire without edges.
  KROTopLyingOnDiagnostic DuplicateLyingEdges(KRODomain* wire, KRODomain* shell, KROListPtrKROCell& toProject,
                                              KROListPtrKROCell& references, KROListPtrKROCell& results,
                                              KROListPtrKROCell& supports, KRORawColldouble& distances,
                                              KROBody** holder = nullptr);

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
  KROTopCutState* _cut = nullptr;  // the last cut of CutBodies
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
