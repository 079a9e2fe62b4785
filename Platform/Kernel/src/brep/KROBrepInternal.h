#ifndef KROBrepInternal_h
#define KROBrepInternal_h
// The B-rep data structure behind KROBody, KRODomain and the cells.
//
// A domain holds an ordered list of cell uses; each use carries the cell,
// its orientation and its geometry on the cell that owns the domain (a
// pcurve and two points on the edge curve for an edge in a loop, a point on
// the edge curve for a vertex of an edge). The downward relation lives in
// the domains; each cell keeps the upward list of the domains that use it
// (one entry per use, in creation order): the cells it bounds are the owners
// of those domains.
//
// Uses (ObjectNode::Use) follow the references downwards: a body uses its
// domains, a domain its cells and the geometry of each use, a cell its
// geometry and its bounding domains. Removal then cascades through the
// factory's rules.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROFactoryImpl.h"
#include "KROLoop.h"
#include "KROLump.h"
#include "KROMathGaussKronrod.h"
#include "KROObjectNode.h"
#include "KROShell.h"
#include "KROSmallBlocks.h"
#include "KROVertex.h"
#include "KROVertexInFace.h"
#include "KROVertexInVolume.h"
#include "KROVolume.h"
#include "KROWire.h"

class KROPoint;
class KROPointOnEdgeCurve;
class KROEdgeCurve;
class KROPCurve;
class KROSurface;

namespace kro_kernel {

class CellCore;
class DomainCore;
class BodyImpl;

// One use of a cell in a domain.
struct CellUse {
  CellCore* cell = nullptr;
  int16_t orient = 1;
  KROGeometry* geom = nullptr;  // geometry of the cell on the owner
  KROGeometry* p1 = nullptr;    // an edge's start and end points on its curve for this use
  KROGeometry* p2 = nullptr;
};

// A domain's uses, and a cell's domains and holders: a few entries each,
// made and dropped by the hundred in one operation, in blocks the thread
// keeps for reuse.
using CellUses = std::vector<CellUse, SmallBlockAllocator<CellUse>>;
using DomainRefs = std::vector<DomainCore*, SmallBlockAllocator<DomainCore*>>;

// Geometry given for a bounding relation that does not exist yet (an edge's
// pcurve on a face it does not bound yet); attached when the relation is
// made. The owner is known by tag so that a removed owner is never touched.
struct PendingGeometry {
  int32_t ownerTag = 0;
  int16_t side = 0;
  KROGeometry* geom = nullptr;
  KROGeometry* p1 = nullptr;
  KROGeometry* p2 = nullptr;
};

// A use taken on / given back from an object (ObjectNode::Use / Unuse, in
// line: the topology takes several for every relation it makes).
inline void UseGeometry(KROGeometry* g) {
  if (ObjectNode* n = ObjectNode::Of(g)) n->AddUse();
}

// ------------------------------------------------------------------ checks

// The kernel cell / domain / body behind an interface pointer, or null for
// objects of another implementation.
inline CellCore* CoreOf(const KROCell* cell) {
  ObjectNode* node = ObjectNode::Of(cell);
  return node ? node->CellCoreOf() : nullptr;
}
inline DomainCore* CoreOf(const KRODomain* domain) {
  ObjectNode* node = ObjectNode::Of(domain);
  return node ? node->DomainCoreOf() : nullptr;
}
inline BodyImpl* CoreOf(const KROBody* body) {
  ObjectNode* node = ObjectNode::Of(body);
  return node ? node->AsBodyImpl() : nullptr;
}
// Same, raising KROTopObInError "TopObInNull" / "TopObInForeign" /
// "TopObInRemoved" for a null, foreign (other implementation or factory) or
// removed object. `factory` null skips the factory test.
// (The tests in line; the message made out of line, only when one fails.)
[[noreturn, gnu::cold, gnu::noinline]] void RaiseBadNode(const FactoryImpl* factory, const void* object,
                                                         const ObjectNode* node, const char* what);
inline CellCore* CheckCell(const FactoryImpl* factory, const KROCell* cell, const char* what) {
  ObjectNode* node = ObjectNode::Of(cell);
  CellCore* c = node ? node->CellCoreOf() : nullptr;
  if (!c || (factory && node->Factory() != factory) || node->Removed())
    RaiseBadNode(factory, cell, c ? node : nullptr, what);
  return c;
}
inline DomainCore* CheckDomain(const FactoryImpl* factory, const KRODomain* domain, const char* what) {
  ObjectNode* node = ObjectNode::Of(domain);
  DomainCore* d = node ? node->DomainCoreOf() : nullptr;
  if (!d || (factory && node->Factory() != factory) || node->Removed())
    RaiseBadNode(factory, domain, d ? node : nullptr, what);
  return d;
}
BodyImpl* CheckBody(const FactoryImpl* factory, const KROBody* body, const char* what);
// A geometry of the factory, live, of the given kind (0: any); null allowed
// when `optional` (answered in line: most bounding relations come without
// geometry).
void CheckGivenGeometry(const FactoryImpl* factory, const KROGeometry* geometry, int32_t kind, const char* what,
                        bool optional);
inline void CheckGeometry(const FactoryImpl* factory, const KROGeometry* geometry, int32_t kind, const char* what,
                          bool optional) {
  if (!geometry && optional) return;
  CheckGivenGeometry(factory, geometry, kind, what, optional);
}
void CheckOrientation(int16_t orientation, const char* what);
// Raises "TopObInFrozen" when a frozen body holds the object.
void CheckModifiable(const CellCore* cell);
void CheckModifiable(const DomainCore* domain);

// Bodies holding the cell or domain (directly or through the cells it bounds).
void CollectBodies(const CellCore* cell, std::vector<BodyImpl*>& bodies);
void CollectBodies(const DomainCore* domain, std::vector<BodyImpl*>& bodies);
// True when one of those bodies is frozen.
bool HeldByFrozenBody(const CellCore* cell);
bool HeldByFrozenBody(const DomainCore* domain);
bool BodyHoldsCell(const BodyImpl* body, const CellCore* cell);
bool BodyHoldsDomain(const BodyImpl* body, const DomainCore* domain);

// ------------------------------------------------------------------ cells

// The uses of a cell in the bounding domains of one cell, as (domain, index
// of the use). A cell is used there once or twice, seldom more: the first
// few are kept in place, without allocating.
class UseList {
 public:
  // (domain, index of the use); the places not filled yet are left
  // unwritten.
  struct Entry {
    DomainCore* first;
    int second;
  };
  UseList() {}
  void emplace_back(DomainCore* domain, int index) {
    if (_n < kInPlace) {
      _inPlace[_n] = Entry{domain, index};
    } else {
      if (_n == kInPlace) _more.assign(_inPlace, _inPlace + kInPlace);
      _more.push_back(Entry{domain, index});
    }
    ++_n;
  }
  size_t size() const { return _n; }
  bool empty() const { return _n == 0; }
  const Entry* begin() const { return _n <= kInPlace ? _inPlace : _more.data(); }
  const Entry* end() const { return begin() + _n; }
  const Entry& front() const { return *begin(); }

 private:
  static constexpr size_t kInPlace = 4;
  Entry _inPlace[kInPlace];
  std::vector<Entry> _more;
  size_t _n = 0;
};

class CellCore {
 public:
  explicit CellCore(int16_t dim) : _dim(dim) {}
  virtual ~CellCore() = default;
  CellCore(const CellCore&) = delete;
  CellCore& operator=(const CellCore&) = delete;

  // The cell's interface and bookkeeping node (the same object), kept at
  // construction: asked on every check and walk, without a virtual call.
  KROCell* Cell() { return _self; }
  ObjectNode* Node() { return _node; }
  const KROCell* Cell() const { return _self; }
  const ObjectNode* Node() const { return _node; }
  FactoryImpl* Factory() const { return Node()->Factory(); }
  int32_t Tag() const { return Node()->Tag(); }
  bool Removed() const { return Node()->Removed(); }

  int16_t Dim() const { return _dim; }
  KROGeometry* Geometry() const { return _geometry; }
  int16_t GeometryOrientation() const { return _geomOrient; }
  const DomainRefs& Domains() const { return _domains; }
  const DomainRefs& Holders() const { return _holders; }

  // ---- KROCell
  void SetGeometry(KROGeometry* geometry, int16_t orientation);
  KROGeometry* GetGeometry(int16_t* orientation) const;
  void SetGeometryOrientation(int16_t orientation);
  KROGeometry* GetGeometryOnCell(const KROCell* bounded, int16_t side, int16_t* orientation) const;
  void AddDomain(KRODomain* domain);
  void RemoveDomain(KRODomain* domain);
  int32_t GetNbDomains() const { return static_cast<int32_t>(_domains.size()); }
  KRODomain* GetDomain(int32_t i) const;
  KRODomain* GetDomainOfBorderCell(const KROCell* boundingCell) const;
  void AddBoundingCell(KROCell* cell, int16_t side, KRODomain* domain, KROGeometry* geometry);
  int RemoveBoundingCell(KROCell* cell, KRODomain* domain);
  int IsOnBorder(const KROCell* bounded, int16_t* orientation) const;
  int16_t GetMatterSide(const KROCell* bounded) const;
  KROBoundaryIterator* CreateBoundaryIterator() const;
  KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody* body) const;
  int32_t GetNbBoundedCells(KROBody* body) const;
  void GetBnddCells(KROBody* body, KROListPtrKROCell& cells, int16_t dim) const;
  void GetCommonBorderCells(const KROCell* other, KROListPtrKROCell& cells, int16_t dim) const;
  void Touch(KROBody* body);
  int IsTouched(KROBody* body) const;
  void ClearTouch(KROBody* body);
  int IsModifiable() const;
  void SetInfinite(int infinite) { _infinite = infinite != 0; }
  int GetInfinite() const { return _infinite ? 1 : 0; }
  void GetBoundingBox(KROMathBox& box) const;

  // ---- bookkeeping
  void CollectLinks(std::vector<KROGeometry*>& out) const;
  void OnRemove();
  void DropLinks();

  // Upward entries (called by domains).
  void AddHolder(DomainCore* domain);
  void RemoveHolder(DomainCore* domain);
  // The number of ways up from this cell to a frozen body (through its
  // holders, their owners and the bodies of the domains met): kept as the
  // relations change, so that the frozen check reads it instead of walking.
  int FrozenPaths() const { return _frozenPaths; }
  // Adds `delta` ways to this cell and to everything below it (nothing to
  // do for 0, every link made under unfrozen bodies: answered in line).
  void AddFrozenPaths(int delta) {
    if (delta != 0) CarryFrozenPaths(delta);
  }
  void CarryFrozenPaths(int delta);
  // The domain's owner was removed.
  void ForgetDomain(DomainCore* domain);

  // Distinct bounded cells (owners of the domains using this cell), in the
  // order of the relations, filtered by body (null: all); orientation 0 for
  // a cell bounded twice.
  struct Bounded {
    CellCore* cell;
    int16_t orient;
    DomainCore* domain;
  };
  void GetBounded(const BodyImpl* body, std::vector<Bounded>& out) const;
  // The uses of this cell in the bounding domains of `owner`.
  void FindUsesIn(const CellCore* owner, UseList& uses) const;
  // Every cell on this cell's boundary, recursively, each once, in boundary order.
  void CollectClosure(std::vector<CellCore*>& out) const;

  // Copies the geometry, orientation and flags of another cell (geometry
  // through map), for duplication.
  void CopyFrom(const CellCore& source, KROGeometry* (*map)(void*, KROGeometry*), void* context);
  // Copies the pending geometry of another cell, owners through map (null
  // when the owner has no image).
  void CopyPendingFrom(const CellCore& source, KROGeometry* (*map)(void*, KROGeometry*),
                       const CellCore* (*owner)(void*, int32_t), void* context);
  // Makes a free domain a bounding domain of this cell (no checks).
  void AttachBoundingDomain(DomainCore* domain);

  // Pending geometry (edges on faces, vertices on edges).
  void SetPending(const CellCore* owner, int16_t side, KROGeometry* g, KROGeometry* p1, KROGeometry* p2);
  // Puts the geometry on every use of this cell with that side in the
  // bounding domains of `owner`; kept pending when there is none yet.
  void SetGeometryOnUses(CellCore* owner, int16_t side, KROGeometry* g, KROGeometry* p1, KROGeometry* p2);
  bool TakePending(const CellCore* owner, int16_t side, KROGeometry*& g, KROGeometry*& p1, KROGeometry*& p2);
  const PendingGeometry* FindPending(const CellCore* owner, int16_t side) const;

  // ---- edges
  KROEdgeCurve* EdgeCurve(int16_t* orientation) const;
  // The vertex use of the +1 / -1 side in the edge's vertex domains (null
  // domain when missing).
  bool FindVertexUse(int16_t side, DomainCore** domain, int* index) const;
  // Same, answering the use (null when missing); `domain` may be null.
  const CellUse* FindVertexUse(int16_t side, DomainCore** domain) const;
  CellCore* EdgeVertex(int16_t side) const;
  KROPointOnEdgeCurve* EdgeVertexPoint(int16_t side) const;
  int EdgeVertexParam(int16_t side, KROCrvParam& param) const;
  void SetGeometryOnFace(KROFace* face, int16_t side, KROPCurve* pcurve, KROPointOnEdgeCurve* start,
                         KROPointOnEdgeCurve* end);
  KROPCurve* GetGeometryOnFace(KROFace* face, int16_t side, int16_t* orientation, KROCrvParam* start,
                               KROCrvParam* end) const;
  void GetPointsOnFace(KROFace* face, int16_t side, KROPointOnEdgeCurve** start, KROPointOnEdgeCurve** end) const;
  void SetGeometryOnSupport(KROPCurve* pcurve, int16_t orientation, KROPointOnEdgeCurve* start,
                            KROPointOnEdgeCurve* end);
  KROPCurve* GetGeometryOnSupport(int16_t* orientation, KROPointOnEdgeCurve** start, KROPointOnEdgeCurve** end) const;
  int16_t GetSideOnFace(KROFace* face) const;
  void SetSideOnFace(KROFace* face, int16_t side);
  void GetNextInLoop(int16_t direction, KROFace* face, KROEdge** next, int16_t* orientation) const;
  void SetCompleted() { _completed = true; }
  int IsCompleted() const { return _completed ? 1 : 0; }
  // Parameters on the pcurve at the edge's start and end for one use (from
  // the use's points, else the vertex points, else the pcurve's limits).
  bool PCurveEndParams(const CellUse& use, KROPCurve* pcurve, double& start, double& end) const;

  // ---- vertices
  KROPoint* Point() const;
  void SetGeometryOnEdge(KROEdge* edge, int16_t side, KROPointOnEdgeCurve* point);
  KROPointOnEdgeCurve* GetGeometryOnEdge(KROEdge* edge, int16_t side) const;
  int GetParamOnEdgeCurve(KROEdge* edge, KROCrvParam& param, int16_t side) const;
  int GetGeometryOnEdgeAndFace(KROEdge* edge, KROFace* face, KROSurParam& param, KROPCurve** pcurve,
                               int16_t edgeSide) const;
  KROVertexRadialIterator* CreateRadialIterator(KROBody* body) const;

  // ---- faces
  KROSurface* Surface(int16_t* orientation) const;
  int EvalNormal(const KROSurParam& param, KROMathDirection& normal) const;
  void Get2DBoundingBox(KROSurLimits& box) const;
  int CheckFace() const;
  KROFace* SmartDuplicationReplace(KROBody* body, KRODomain* shell, KROPLXJournalList* journal);

 private:
  // The first bounding domain of the given low dimension, created when
  // missing and `create`.
  DomainCore* DefaultDomain(int16_t lowDim, bool create);

 protected:
  void Bind(KROCell* self, ObjectNode* node) {
    _self = self;
    _node = node;
  }

 private:
  KROCell* _self = nullptr;
  ObjectNode* _node = nullptr;
  int16_t _dim;
  KROGeometry* _geometry = nullptr;
  int16_t _geomOrient = 1;
  DomainRefs _domains;  // bounding domains, in order
  DomainRefs _holders;  // one entry per use of this cell, in creation order
  std::vector<int32_t> _touched;      // tags of the bodies in which the cell is touched
  std::vector<PendingGeometry> _pending;
  // An edge's geometry on its support surface.
  KROGeometry* _support = nullptr;
  int16_t _supportOrient = 1;
  KROGeometry* _supportP1 = nullptr;
  KROGeometry* _supportP2 = nullptr;
  bool _infinite = false;
  bool _completed = false;
  int _frozenPaths = 0;
};

// Implementation of the KROCell operations for each cell interface.
template <class I>
class CellImpl : public ObjectImpl<I>, public CellCore {
 public:
  CellCore* AsCellCore() override { return this; }

  int16_t GetDimension() const override { return Dim(); }
  void SetGeometry(KROGeometry* g, int16_t o = 1) override { CellCore::SetGeometry(g, o); }
  KROGeometry* GetGeometry(int16_t* o = nullptr) const override { return CellCore::GetGeometry(o); }
  int16_t GetGeometryOrientation() const override { return GeometryOrientation(); }
  void SetGeometryOrientation(int16_t o) override { CellCore::SetGeometryOrientation(o); }
  KROGeometry* GetGeometryOnCell(const KROCell* b, int16_t s = 0, int16_t* o = nullptr) const override {
    return CellCore::GetGeometryOnCell(b, s, o);
  }
  void AddDomain(KRODomain* d) override { CellCore::AddDomain(d); }
  void RemoveDomain(KRODomain* d) override { CellCore::RemoveDomain(d); }
  int32_t GetNbDomains() const override { return CellCore::GetNbDomains(); }
  KRODomain* GetDomain(int32_t i) const override { return CellCore::GetDomain(i); }
  KRODomain* GetDomainOfBorderCell(const KROCell* c) const override { return CellCore::GetDomainOfBorderCell(c); }
  using KROCell::AddBoundingCell;
  void AddBoundingCell(KROCell* c, int16_t s, KRODomain* d, KROGeometry* g = nullptr) override {
    CellCore::AddBoundingCell(c, s, d, g);
  }
  int RemoveBoundingCell(KROCell* c, KRODomain* d = nullptr) override { return CellCore::RemoveBoundingCell(c, d); }
  int IsOnBorder(const KROCell* b, int16_t* o = nullptr) const override { return CellCore::IsOnBorder(b, o); }
  int16_t GetMatterSide(const KROCell* b) const override { return CellCore::GetMatterSide(b); }
  KROBoundaryIterator* CreateBoundaryIterator() const override { return CellCore::CreateBoundaryIterator(); }
  KROBoundedCellsIterator* CreateBoundedCellsIterator(KROBody* b) const override {
    return CellCore::CreateBoundedCellsIterator(b);
  }
  int32_t GetNbBoundedCells(KROBody* b) const override { return CellCore::GetNbBoundedCells(b); }
  void GetBnddCells(KROBody* b, KROListPtrKROCell& l, int16_t d = -1) const override {
    CellCore::GetBnddCells(b, l, d);
  }
  void GetCommonBorderCells(const KROCell* o, KROListPtrKROCell& l, int16_t d = -1) const override {
    CellCore::GetCommonBorderCells(o, l, d);
  }
  void Touch(KROBody* b) override { CellCore::Touch(b); }
  int IsTouched(KROBody* b = nullptr) const override { return CellCore::IsTouched(b); }
  void ClearTouch(KROBody* b = nullptr) override { CellCore::ClearTouch(b); }
  int IsModifiable() const override { return CellCore::IsModifiable(); }
  void SetInfinite(int i) override { CellCore::SetInfinite(i); }
  int GetInfinite() const override { return CellCore::GetInfinite(); }
  void GetBoundingBox(KROMathBox& box) const override { CellCore::GetBoundingBox(box); }

  void CollectLinks(std::vector<KROGeometry*>& out) const override { CellCore::CollectLinks(out); }
  void OnRemove() override { CellCore::OnRemove(); }
  void DropLinks() override { CellCore::DropLinks(); }

 protected:
  CellImpl(FactoryImpl* f, int32_t type, int16_t dim) : ObjectImpl<I>(f, type), CellCore(dim) {
    Bind(this, this);
    ObjectNode::SetBrepCore(static_cast<CellCore*>(this));
  }
};

// A new cell of the given dimension in the factory (no checks).
CellCore* NewCell(FactoryImpl* factory, int16_t dim);

// ------------------------------------------------------------------ domains

enum DomainKind { KindEdgeVertices, KindVertexInFace, KindVertexInVolume, KindWire, KindLoop, KindShell, KindLump };

class DomainCore {
 public:
  DomainCore(DomainKind kind, int16_t lowDim, int16_t highDim, int16_t location)
      : _kind(kind), _low(lowDim), _high(highDim), _location(location) {}
  virtual ~DomainCore() = default;
  DomainCore(const DomainCore&) = delete;
  DomainCore& operator=(const DomainCore&) = delete;

  // The domain's interface and bookkeeping node (the same object), kept at
  // construction (see CellCore).
  KRODomain* Domain() { return _self; }
  ObjectNode* Node() { return _node; }
  const KRODomain* Domain() const { return _self; }
  const ObjectNode* Node() const { return _node; }
  FactoryImpl* Factory() const { return Node()->Factory(); }
  int32_t Tag() const { return Node()->Tag(); }
  bool Removed() const { return Node()->Removed(); }

  DomainKind Kind() const { return _kind; }
  int16_t Low() const { return _low; }
  int16_t High() const { return _high; }
  int16_t Location() const { return _location; }
  CellCore* Owner() const { return _owner; }
  void SetOwner(CellCore* owner);
  const std::vector<BodyImpl*>& Bodies() const { return _bodies; }
  void AddBody(BodyImpl* body);
  void RemoveBody(BodyImpl* body);
  // The ways up from this domain to a frozen body (see CellCore).
  int FrozenPaths() const { return _frozenPaths; }
  void AddFrozenPaths(int delta) {
    if (delta != 0) CarryFrozenPaths(delta);
  }
  void CarryFrozenPaths(int delta);
  CellUses& Uses() { return _uses; }
  const CellUses& Uses() const { return _uses; }
  int Size() const { return static_cast<int>(_uses.size()); }

  // ---- KRODomain
  void SetLocation(int16_t location);
  KROCell* GetOwningCell() const;
  int IsClosed() const;
  KROCell* GetCell(int32_t i, int16_t* orientation) const;
  int Owns(const KROCell* cell, int16_t* orientation) const;
  int32_t GetCellRank(const KROCell* cell, int16_t* orientation) const;
  void AddCell(KROCell* cell, int16_t orientation);
  void InsertAt(int32_t rank, KROCell* cell, int16_t orientation);
  int RemoveCell(KROCell* cell);
  void Invert();
  void Done();
  int IsDone() const { return _done ? 1 : 0; }
  void GetAllCells(KROListPtrKROCell& cells, int16_t dim) const;
  int32_t GetNbBodies() const { return static_cast<int32_t>(_bodies.size()); }
  KROBody* GetBody(int32_t i) const;
  int IsModifiable() const;
  void GetBoundingBox(KROMathBox& box) const;

  // ---- loops and wires
  void InsertEdge(KROEdge* edge, int32_t rank, int16_t orientation) { InsertAt(rank, edge, orientation); }
  double CalcArea() const;
  void GetExtremities(KROVertex** start, KROVertex** end) const;
  KROVertex* GetVertex(int32_t i) const;
  int32_t GetNbVertices() const;

  // ---- internal
  // Inserts a use at a 0-based position (checks done by the caller).
  void InsertUse(size_t position, CellCore* cell, int16_t orientation, KROGeometry* g, KROGeometry* p1,
                 KROGeometry* p2);
  // Removes the use at a 0-based position.
  void EraseUse(size_t position);
  // Puts another cell in the use at a 0-based position (orientation and
  // geometry kept).
  void ReplaceUseCell(size_t position, CellCore* cell);
  void SetDone(bool done) { _done = done; }
  // Replaces the geometry of a use (uses moved accordingly).
  void SetUseGeometry(CellUse& use, KROGeometry* g, KROGeometry* p1, KROGeometry* p2);
  // Start and end vertex of an edge use along the domain.
  static CellCore* UseStart(const CellUse& use);
  static CellCore* UseEnd(const CellUse& use);
  // Checks the use (dimension, orientation, modifiability) and adds it.
  void CheckedInsert(size_t position, KROCell* cell, int16_t orientation);

  void CollectLinks(std::vector<KROGeometry*>& out) const;
  void OnRemove();
  void DropLinks();

 protected:
  void Bind(KRODomain* self, ObjectNode* node) {
    _self = self;
    _node = node;
  }

 private:
  KRODomain* _self = nullptr;
  ObjectNode* _node = nullptr;
  DomainKind _kind;
  int16_t _low;
  int16_t _high;
  int16_t _location;
  CellCore* _owner = nullptr;
  std::vector<BodyImpl*> _bodies;
  CellUses _uses;
  bool _done = false;
  int _frozenPaths = 0;
};

template <class I>
class DomainImpl : public ObjectImpl<I>, public DomainCore {
 public:
  DomainCore* AsDomainCore() override { return this; }

  int16_t GetLowDimension() const override { return Low(); }
  int16_t GetHighDimension() const override { return High(); }
  int16_t GetLocation() const override { return Location(); }
  void SetLocation(int16_t l) override { DomainCore::SetLocation(l); }
  KROCell* GetOwningCell() const override { return DomainCore::GetOwningCell(); }
  int IsClosed() const override { return DomainCore::IsClosed(); }
  int32_t GetNbCellUses() const override { return static_cast<int32_t>(Size()); }
  KROCell* GetCell(int32_t i, int16_t* o = nullptr) const override { return DomainCore::GetCell(i, o); }
  int Owns(const KROCell* c, int16_t* o = nullptr) const override { return DomainCore::Owns(c, o); }
  int32_t GetCellRank(const KROCell* c, int16_t* o = nullptr) const override { return DomainCore::GetCellRank(c, o); }
  void AddCell(KROCell* c, int16_t o = 1) override { DomainCore::AddCell(c, o); }
  void InsertAt(int32_t r, KROCell* c, int16_t o = 1) override { DomainCore::InsertAt(r, c, o); }
  int RemoveCell(KROCell* c) override { return DomainCore::RemoveCell(c); }
  void Invert() override { DomainCore::Invert(); }
  void Done() override { DomainCore::Done(); }
  int IsDone() const override { return DomainCore::IsDone(); }
  void GetAllCells(KROListPtrKROCell& l, int16_t d = -1) const override { DomainCore::GetAllCells(l, d); }
  int32_t GetNbBodies() const override { return DomainCore::GetNbBodies(); }
  KROBody* GetBody(int32_t i) const override { return DomainCore::GetBody(i); }
  int IsModifiable() const override { return DomainCore::IsModifiable(); }
  void GetBoundingBox(KROMathBox& box) const override { DomainCore::GetBoundingBox(box); }

  void CollectLinks(std::vector<KROGeometry*>& out) const override { DomainCore::CollectLinks(out); }
  void OnRemove() override { DomainCore::OnRemove(); }
  void DropLinks() override { DomainCore::DropLinks(); }

 protected:
  DomainImpl(FactoryImpl* f, int32_t type, DomainKind kind, int16_t low, int16_t high, int16_t loc)
      : ObjectImpl<I>(f, type), DomainCore(kind, low, high, loc) {
    Bind(this, this);
    ObjectNode::SetBrepCore(static_cast<DomainCore*>(this));
  }
};

// A new domain for (lowDim, highDim, location); raises KROTopObInError
// "TopObInDomainKind" for a combination that names no domain.
DomainCore* NewDomain(FactoryImpl* factory, int16_t lowDim, int16_t highDim, int16_t location);

// ------------------------------------------------------------------ bodies

class BodyImpl : public ObjectImpl<KROBody> {
  KRO_DECLARE_CLASS(BodyImpl)
 public:
  explicit BodyImpl(FactoryImpl* factory);
  BodyImpl* AsBodyImpl() override { return this; }

  KRODomain* CreateDomain(int16_t lowDim, int16_t highDim, int16_t location) override;
  KROCell* CreateCell(int16_t dim) override;
  KROVertex* CreateVertex() override;
  KROEdge* CreateEdge() override;
  KROFace* CreateFace() override;
  KROVolume* CreateVolume() override;
  KROLump* CreateLump() override;
  KROShell* CreateShell(int16_t location) override;
  KROLoop* CreateLoop(int16_t location) override;
  KROWire* CreateWire() override;
  KROVertexInVolume* CreateVertexInVolume() override;
  KROVertexInFace* CreateVertexInFace() override;
  void AddDomain(KRODomain* domain) override;
  void RemoveDomain(KRODomain* domain) override;
  int32_t GetNbDomains() const override { return static_cast<int32_t>(_domains.size()); }
  KRODomain* GetDomain(int32_t i) const override;
  void GetAllCells(KROListPtrKROCell& cells, int16_t dim = -1) const override;
  KROCellHashTable* GetAllCells(int16_t dim) const override;
  int HoldsCell(const KROCell* cell) const override;
  int HoldsDomain(const KRODomain* domain) const override;
  void SelectEdgesFromFaces(const KROListPtrKROCell& faces, KROListPtrKROCell& edges) const override;
  void Completed(int freeze = 0, const char* name = nullptr) override;
  int IsCompleted() const override { return _completed ? 1 : 0; }
  const char* GetName() const override { return _name.c_str(); }
  void PutName(const char* name) { _name = name ? name : ""; }
  void Freeze(KROBodyFreezeMode mode = KROBodyFreezeOn) override;
  KROBodyFreezeMode GetFreezeMode() const override { return _frozen ? KROBodyFreezeOn : KROBodyFreezeOff; }
  void Check() const override;
  void GetBoundingBox(KROMathBox& box) const override;
  void ForceActivate() override { _active = true; }
  void Inactivate() override { _active = false; }
  int IsActive() const override { return _active ? 1 : 0; }
  KROSmartBodyDuplicator* CreateSmartDuplicator(KROBody* source, KROPLXJournalList* journal = nullptr) override;

  void CollectLinks(std::vector<KROGeometry*>& out) const override;
  void DropLinks() override;

  bool Frozen() const { return _frozen; }
  const std::vector<DomainCore*>& Domains() const { return _domains; }
  // Every cell reached from the body's domains, each once, by increasing tag
  // (in the order met when not `sorted`).
  void CollectCells(std::vector<CellCore*>& cells, int16_t dim, bool sorted = true) const;
  // Appends a domain (checks done by the caller) / takes it out (no checks).
  void AttachDomain(DomainCore* domain);
  void DetachDomain(DomainCore* domain);

 private:
  void CheckOpen() const;
  // Freezes or thaws, counting the body in the frozen paths of what it holds.
  void SetFrozen(bool frozen);
  // Remembers an object created through this body.
  void Created(ObjectNode* node) {
    if (_created.empty()) _created.reserve(32);  // a body is made of tens of cells and domains
    _created.push_back(node->Tag());
  }

  std::vector<DomainCore*> _domains;
  std::vector<int32_t> _created;  // tags of the cells and domains created through the body
  std::string _name;
  bool _frozen = false;
  bool _completed = false;
  bool _active = true;
};

// ------------------------------------------------------------------ geometry helpers

// Parameter of a point on a curve held by an edge curve (the point's own
// record, else carried through the edge curve); false when unknown.
bool PointParamOnCurve(const KROGeometry* point, const KROCurve* curve, KROCrvParam& param);
// 3D position of a point geometry.
bool PointPosition(const KROGeometry* point, KROMathPoint& position);
// Sampled polygon of a pcurve in (u, v) between two parameters (n + 1 points).
void SamplePCurve(const KROPCurve* pcurve, double t0, double t1, int n, std::vector<double>& u,
                  std::vector<double>& v);
// Integral of u dv along a pcurve between two parameters (closed form along
// lines and circles, `KROExactPCurveRun`; exact along polynomial splines;
// adaptive otherwise).
double IntegrateUdV(const KROPCurve* pcurve, double t0, double t1);

// Integral of f over [a, b] by the 7/15-point Gauss-Kronrod pair, halving
// each piece until the two rules agree within `relTol` of the integral of |f|
// over it, or within its share of `absTol` (the caller's scale of the whole
// integral: where f is rounding about zero, a relative test never passes),
// never asking below the rounding of the sums. A piece stops halving past
// 2^-40 of the interval, and the run past 1024 pieces, answering what it
// reached.
template <class F>
double IntegrateAdaptive(F&& f, double a, double b, double relTol, double absTol) {
  if (a == b) return 0.0;
  using kro_math::kGaussWeights;
  using kro_math::kKronrodNodes;
  using kro_math::kKronrodWeights;
  struct Estimate {
    double kronrod, gauss, absolute;
  };
  auto rule = [&](double lo, double hi) {
    const double centre = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
    const double fc = f(centre);
    Estimate e{kKronrodWeights[7] * fc, kGaussWeights[3] * fc, kKronrodWeights[7] * std::fabs(fc)};
    for (int i = 0; i < 7; ++i) {
      const double dx = half * kKronrodNodes[i];
      const double f1 = f(centre - dx), f2 = f(centre + dx);
      e.kronrod += kKronrodWeights[i] * (f1 + f2);
      e.absolute += kKronrodWeights[i] * (std::fabs(f1) + std::fabs(f2));
      if (i % 2 == 1) e.gauss += kGaussWeights[(i - 1) / 2] * (f1 + f2);
    }
    const double scale = std::fabs(half);
    return Estimate{e.kronrod * half, e.gauss * half, e.absolute * scale};
  };
  const Estimate whole = rule(a, b);
  const double floorPerLength = std::max(relTol * whole.absolute, absTol) / std::fabs(b - a);
  const double shortest = std::ldexp(std::fabs(b - a), -40);
  const double rounding = 64.0 * std::numeric_limits<double>::epsilon();
  struct Piece {
    double lo, hi;
    Estimate e;
  };
  std::vector<Piece> pending{{a, b, whole}};
  double sum = 0.0;
  int pieces = 1;
  while (!pending.empty()) {
    const Piece p = pending.back();
    pending.pop_back();
    const double length = std::fabs(p.hi - p.lo);
    const bool agreed = std::fabs(p.e.kronrod - p.e.gauss) <=
                        std::max(std::max(relTol, rounding) * p.e.absolute, floorPerLength * length);
    if (agreed || length <= shortest || pieces >= 1024) {
      sum += p.e.kronrod;
      continue;
    }
    const double mid = 0.5 * (p.lo + p.hi);
    pending.push_back({p.lo, mid, rule(p.lo, mid)});
    pending.push_back({mid, p.hi, rule(mid, p.hi)});
    ++pieces;
  }
  return sum;
}

// The edge curve holding a use's pcurve (see KROUseEdgeCurve.h): `curve`
// (the edge's) when it holds it, else the edge curve `start` (the use's end
// point) lies on when that holds `curve` as its reference in its sense and
// the pcurve; null otherwise.
KROEdgeCurve* UseHolder(KROEdgeCurve* curve, const KROGeometry* start, const KROCurve* pcurve);

}  // namespace kro_kernel
#endif
