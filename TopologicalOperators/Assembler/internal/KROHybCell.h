#ifndef KROHybCell_h
#define KROHybCell_h
// The assembly graph: a private mirror of the faces, edges and vertices
// that an assembly operator sews, in which coincident vertices and edges
// are merged before any result topology is written.
//
// Every node belongs to one operator (a KROHybOperator), from which it
// takes the tolerance, the factory, the report journal and the working
// body. A node finds its topological cell, and the reverse, through an
// attribute under its class's key. Nodes are never freed while an
// operator's pass may still hold them: a node taken out of the graph
// (Delete) is unlinked and marked removed, and stays readable until the
// operator purges its removed nodes (Purge) once the run is over.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROCartesianPoint;
class KROCell;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROGeometry;
class KROHybEdge;
class KROHybFace;
class KROHybOperator;
class KROHybVertex;
class KROMacroPoint;
class KROMathBox;
class KROMathPoint;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROShell;
class KROVertex;

class KROHybCell;

// A list of nodes (positions from 1; lists never own their nodes).
class KRO_BREPOPS_EXPORT KROHybCells : public KROListPtr<KROHybCell> {
 public:
  // The element after `cell`: the first for null; null after the last or
  // when `cell` is absent.
  KROHybCell* Next(const KROHybCell* cell) const;
  KROHybCell* First() const { return Size() ? (*this)[1] : nullptr; }
  KROHybCell* Last() const { return Size() ? (*this)[Size()] : nullptr; }
  KROHybCell* GetValue(int i) const { return i >= 1 && i <= Size() ? (*this)[i] : nullptr; }
  // Takes every element out of the graph, last first; the list keeps them.
  void ApplyDelete();
};

// An iterator over a node list: positions from 1, 0 before the first.
class KRO_BREPOPS_EXPORT KROHybCellsIter {
 public:
  explicit KROHybCellsIter(const KROHybCells& list) : _list(&list), _size(list.Size()) {}
  virtual ~KROHybCellsIter() = default;
  // The next node; null beyond the size seen at the last reset or update.
  virtual KROHybCell* Next();
  KROHybCell* First();
  KROHybCell* Last();
  KROHybCell* GetValue(int i) const;
  virtual void Reset();
  // Moves to the node, or before the first when it is absent.
  void SetTo(const KROHybCell* cell);
  // Reads the size again and finds the current node again; when it has
  // left the list the iterator goes back before the first.
  virtual void Update();

 private:
  const KROHybCells* _list;
  KROHybCell* _current = nullptr;
  int _size;
  int _index = 0;
};

// The same iterator, typed for a kind of node.
template <class T>
class KROHybTypedIter : public KROHybCellsIter {
 public:
  using KROHybCellsIter::KROHybCellsIter;
  T* Next() override { return static_cast<T*>(KROHybCellsIter::Next()); }
  T* First() { return static_cast<T*>(KROHybCellsIter::First()); }
  T* Last() { return static_cast<T*>(KROHybCellsIter::Last()); }
  T* GetValue(int i) const { return static_cast<T*>(KROHybCellsIter::GetValue(i)); }
};
typedef KROHybTypedIter<KROHybEdge> KROHybEdgesIter;
typedef KROHybTypedIter<KROHybFace> KROHybFacesIter;
typedef KROHybTypedIter<KROHybVertex> KROHybVertexsIter;

// A list of node lists (the loops of the contour search).
class KRO_BREPOPS_EXPORT KROHybCellss : public KROListPtr<KROHybCells> {
 public:
  // The list after `list` (the first for null); null after the last or
  // when absent.
  KROHybCells* Next(const KROHybCells* list) const;
  // The list before `list`: the last for null; null before the first or
  // when absent.
  KROHybCells* Previous(const KROHybCells* list) const;
};

enum KROHybEdgeStatus : int32_t {
  KROHybEdgeFree = 0,
  KROHybEdgeMerged = 1,
  KROHybEdgeInLoop = 2,
  KROHybEdgeDegenerated = 3
};

class KRO_BREPOPS_EXPORT KROHybCell {
 public:
  KROHybCell(const KROHybCell&) = delete;
  KROHybCell& operator=(const KROHybCell&) = delete;

  // Unmarks every node at once.
  static void ResetMark();
  void Mark();
  void UnMark();
  short IsMarked() const;

  KROHybOperator& GetAssembly() const { return _assembly; }
  KROCell* GetCell() const { return _cell; }
  KROCell* GetOriginalCell() const { return _inputCell; }
  short IsTouched() const { return _touched; }
  short IsRemoved() const { return _removed; }
  int32_t Tag() const { return _tag; }
  int32_t CellTag() const;

  // The representative point, made in the factory on first request.
  KROCartesianPoint* GetPoint();
  void GetPoint(KROMathPoint& point);
  void GetCoords(double* xyz);

  // Leaves the input topology: the node gets a new topological cell when
  // the result is written.
  virtual void Touch();
  virtual void Dump() const;
  // Nodes are not found by tag: none is answered, and the dump by tag says
  // so on the error stream.
  static KROHybCell* GetHybCell(long tag);
  static void Dump(long tag);

  // Takes the node out of the graph (each kind unlinks itself from its
  // neighbours); the node stays readable, marked removed, until Purge.
  void Delete();
  // Frees the removed nodes of an operator.
  static void Purge(const KROHybOperator* assembly);
  // Number of nodes of an operator removed and not yet purged.
  static int GetNbRemoved(const KROHybOperator* assembly);

  // The node stored on an object under this node's key (put replaces).
  int PutAttribute(KROGeometry* object);
  void DeleteAttribute(KROGeometry* object);

  virtual ~KROHybCell();

 protected:
  KROHybCell(KROHybOperator& assembly, KROCell* inputCell);
  virtual int32_t GetKey() const = 0;
  virtual void ComputePoint(KROMathPoint& point) = 0;
  // The neighbours forget this node (called once by Delete).
  virtual void Unlink() = 0;
  static KROHybCell* GetAttribute(const KROGeometry* object, int32_t key);
  void SetCell(KROCell* cell);
  double Tolerance() const;

 private:
  KROCartesianPoint* _point = nullptr;
  KROCell* _cell = nullptr;
  KROCell* _inputCell;
  short _touched;
  KROHybOperator& _assembly;
  int32_t _mark = 0;
  short _removed = 0;
  int32_t _tag;
};

class KRO_BREPOPS_EXPORT KROHybVertex : public KROHybCell {
 public:
  // Mirrors an input vertex (its geometry must be a macro point, else
  // KROHybInputError 0x20001); the edge, when given, is recorded.
  KROHybVertex(KROHybOperator& assembly, KROVertex* vertex, KROHybEdge* edge);
  // A new vertex on a new empty macro point (touched).
  KROHybVertex(KROHybOperator& assembly, KROHybEdge* edge);
  // A new vertex on a new macro point holding the point (touched).
  KROHybVertex(KROHybOperator& assembly, KROPointOnEdgeCurve* point);

  static KROHybVertex* GetExistingVertex(const KROVertex* vertex);
  static KROHybVertex* GetHybVertex(const KROGeometry* object);

  // 1 within the tolerance, 2 within ten tolerances, 0 beyond.
  short QuickMatch(KROHybVertex* other);
  // 1 within the tolerance, or within ten tolerances when two of their
  // points on edge curves are within the tolerance.
  short Match(KROHybVertex* other);
  double SquareDistanceTo(KROHybVertex* other);
  // Merges `other` into this vertex (only when they match, unless forced);
  // answers this vertex, or null when nothing was merged.
  KROHybVertex* Merge(KROHybVertex* other, short force);

  KROPointOnEdgeCurve* GetGeometryOnEdge(KROHybEdge* edge);
  void SetGeometryOnEdge(KROPointOnEdgeCurve* point, KROHybEdge* edge);
  void AppendPoec(KROPointOnEdgeCurve* point);
  void AppendMacroPoint(KROMacroPoint* macro);
  void AppendHybVertex(KROHybVertex* other);

  int GetNbBoundedEdge() const { return _edges.Size(); }
  KROHybEdge* GetNextBoundedEdge(const KROHybEdge* edge) const;
  void EdgeCreated(KROHybEdge* edge);
  // 1 when the vertex bounds no edge any more.
  short EdgeDeleted(KROHybEdge* edge);
  // The next free edge around this vertex after `edge`, crossing edges of
  // loops under construction; the vertex reached is answered in `vertex`.
  KROHybEdge* SeekNextUnmergedEdge(KROHybEdge* edge, KROHybVertex*& vertex);

  KROVertex* GetVertex() const;
  KROMacroPoint* GetMacroPoint() const { return _macro; }
  // The vertex this one was merged into, followed to the end (itself when
  // it was never merged).
  KROHybVertex* Survivor();

  void Touch() override;
  void Dump() const override;

 protected:
  int32_t GetKey() const override;
  void ComputePoint(KROMathPoint& point) override;
  void Unlink() override;
  KROHybEdge* NextUnmergedEdge(KROHybEdge* edge);

 private:
  KROHybCells _edges;
  KROMacroPoint* _macro = nullptr;
  KROMacroPoint* _inputMacro = nullptr;
  KROHybVertex* _mergedInto = nullptr;
};

class KRO_BREPOPS_EXPORT KROHybEdge : public KROHybCell {
 public:
  // Mirrors an input edge with its vertices (degenerated when its ends
  // and its length are within the tolerance).
  KROHybEdge(KROHybOperator& assembly, KROEdge& edge);
  // An edge on a curve between two vertices, taking its points from the
  // source edge where the vertices are the source's; degenerated (and its
  // vertices merged) when the two vertices match.
  KROHybEdge(KROHybOperator& assembly, KROEdgeCurve* curve, KROHybVertex* start, KROHybVertex* end,
             short orientation, KROHybEdge* source);
  // An edge on a curve between two vertices at the two points.
  KROHybEdge(KROHybOperator& assembly, KROEdgeCurve* curve, KROHybVertex* start, KROHybVertex* end,
             short orientation, KROPointOnEdgeCurve* p1, KROPointOnEdgeCurve* p2);

  static KROHybEdge* GetHybEdge(const KROGeometry* object);

  KROEdgeCurve* GetEdgeCurve(short& orientation) const;
  KROPointOnEdgeCurve* GetPointOnEdgeCurve(KROHybVertex* vertex) const;
  KROHybEdgeStatus Status() const { return _status; }
  void Status(KROHybEdgeStatus status) { _status = status; }
  KROPointOnEdgeCurve* Poec1() const { return _p1; }
  KROPointOnEdgeCurve* Poec2() const { return _p2; }
  void SetPoec1(KROPointOnEdgeCurve* p) { _p1 = p; }
  void SetPoec2(KROPointOnEdgeCurve* p) { _p2 = p; }
  KROHybVertex* Vertex1() const { return _v1; }
  KROHybVertex* Vertex2() const { return _v2; }
  KROHybVertex* OtherVertex(KROHybVertex* vertex) const;
  KROHybFace* NextBoundedFace(const KROHybFace* face) const;
  int GetNbBoundedFaces() const { return _faces.Size(); }
  KROEdge* GetEdge() const;

  short IsUnmerged() const { return _status != KROHybEdgeMerged; }
  short IsNotDegenerated() const { return _status != KROHybEdgeDegenerated; }
  short IsEdgeValid();
  short BelongsToSameFace(KROHybEdge& other) const;

  void VertexChanged(KROHybVertex* oldVertex, KROHybVertex* newVertex);
  void VertexDeleted(KROHybVertex* vertex);
  void FaceCreated(KROHybFace* face);
  // 1 when the edge bounds no face any more.
  short FaceDeleted(KROHybFace* face);

  static void EnlargeMathBox(KROMathBox& box, double d);
  // The merged edge of the two, or null when they do not merge.
  KROHybEdge* Merge(KROHybEdge& other, KROHybVertex** vertex = nullptr);
  short MergeBoxes(KROHybEdge& other);
  // The common edge curve of the two edges, or null.
  KROEdgeCurve* CreateMergedCurve(KROHybEdge& other);
  void Touch() override;
  void Dump() const override;

 protected:
  int32_t GetKey() const override;
  void ComputePoint(KROMathPoint& point) override;
  void Unlink() override;

 private:
  friend class KROHybFace;
  KROHybEdge* MergeHybTopo(KROHybEdge& other, KROEdgeCurve* curve, KROHybVertex** vertex);
  KROMathBox* GetBoundingBox();
  void Record();  // the vertices record the edge, the curve is kept

  KROHybVertex* _v1 = nullptr;
  KROHybVertex* _v2 = nullptr;
  KROHybEdgeStatus _status = KROHybEdgeFree;
  std::unique_ptr<KROMathBox> _box;
  KROHybCells _faces;
  KROHybCells _tried;
  KROHybFace* _singleFace = nullptr;
  KROEdgeCurve* _curve = nullptr;
  short _orientation = 1;
  KROPointOnEdgeCurve* _p1 = nullptr;
  KROPointOnEdgeCurve* _p2 = nullptr;
};

class KRO_BREPOPS_EXPORT KROHybFace : public KROHybCell {
 public:
  // Mirrors an input face with its orientation in its shell; its edges are
  // the input edges' nodes (shared with faces built before), degenerated
  // ones counted, reported absorbed (26) and dropped.
  KROHybFace(KROHybOperator& assembly, KROFace& face, short orientation);

  static KROHybFace* GetHybFace(const KROGeometry* object);
  KROFace* GetFace() const;
  int32_t GetNumShell() const { return _shell; }
  short GetOrientation() const { return _orientation; }
  // The largest squared distance from the face's point to the start of
  // one of its edges (computed with the point).
  double GetSquareRadius() {
    GetPoint();
    return _squareRadius;
  }
  int GetNbDegenerateEdges() const { return _degenerate; }
  void SetNbDegenerateEdges(int n) { _degenerate = static_cast<short>(n); }

  KROHybEdge* NextBoundingEdge(const KROHybEdge* edge) const;
  int GetNbBoundingEdges() const { return _edges.Size(); }
  KROHybEdge* GetBoundingEdge(int i) const;
  short IsEdgeInFace(KROHybEdge& edge) const;
  // The input edge and its pcurve on the input face that entry i stands for.
  KROEdge* GetInputEdge(int i) const;
  KROPCurve* GetPCurve(int i) const;
  // 0 and the side and loop orientation of the edge; 1 when absent.
  short GetEdgeSideAndOrientation(KROHybEdge* edge, short& side, short& orientation) const;
  // Takes the edge's entry out; answers its former position (0 when absent).
  int EdgeDeleted(KROHybEdge* edge);
  // The first bounding edge that is unmerged and not in a loop.
  KROHybEdge* NextUnmergedEdge() const;
  // 1 when the face shares no edge with another face.
  short IsUnlinked() const;

  short Merge(KROHybFace& other);
  short QuickMerge(KROHybFace& other);
  // Replaces `old` by `merged` in the boundary, with filler edges on the
  // old curve for the parts of `old` outside the merged edge.
  void CutAnEdge(KROHybEdge* old, KROHybEdge* merged, short orientation);
  short CheckOrientation(KROHybFace* other, KROHybEdge* e1, short s1, KROHybEdge* e2, short s2);
  void CutAMonoEdgeLoop();
  void ForceLoopClosure();
  void Touch() override;
  void Dump() const override;

 protected:
  int32_t GetKey() const override;
  void ComputePoint(KROMathPoint& point) override;
  void Unlink() override;
  short MergeEdge(KROHybEdge& edge);
  void ChangeShell(KROHybFace* from, KROHybEdge* through);
  void ForceClosureBetweenEdges(KROHybEdge* a, KROHybEdge* b);

 private:
  struct Entry {
    KROHybEdge* edge;
    short loopOrientation;
    short side;
    KROEdge* inputEdge;
    KROPCurve* pcurve;
  };
  void Insert(int position, const Entry& entry);
  int Position(const KROHybEdge* edge) const;

  double _squareRadius = 0.0;
  KROHybCells _edges;
  std::vector<Entry> _entries;  // parallel to _edges
  int32_t _shell;
  short _orientation;
  short _degenerate = 0;
};

#endif
