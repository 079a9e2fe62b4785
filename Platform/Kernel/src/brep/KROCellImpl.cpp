// Cells: geometry, bounding domains, bounding relations and the queries
// specific to vertices, edges and faces.
#include <algorithm>
#include <cmath>
#include <string>

#include "KROBrepInternal.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROKindCast.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_kernel {

namespace {

// The typed face of a cell of dimension 0. The work is done in CellCore, which keeps the data for
// cells of all dimensions, and the calls here only pass on to it.
class VertexImpl : public CellImpl<KROVertex> {
  KRO_DECLARE_CLASS(VertexImpl)
 public:
  explicit VertexImpl(FactoryImpl* f) : CellImpl<KROVertex>(f, KROTypeVertex, 0) {}
  // A point has no direction, so the orientation is simply 1.
  void SetPoint(KROPoint* p) override { CellCore::SetGeometry(p, 1); }
  KROPoint* GetPoint() const override { return Point(); }
  void SetGeometryOnEdge(KROEdge* e, int16_t s, KROPointOnEdgeCurve* p) override {
    CellCore::SetGeometryOnEdge(e, s, p);
  }
  KROPointOnEdgeCurve* GetGeometryOnEdge(KROEdge* e, int16_t s = 0) const override {
    return CellCore::GetGeometryOnEdge(e, s);
  }
  int GetParamOnEdgeCurve(KROEdge* e, KROCrvParam& p, int16_t s = 0) const override {
    return CellCore::GetParamOnEdgeCurve(e, p, s);
  }
  int GetGeometryOnEdgeAndFace(KROEdge* e, KROFace* f, KROSurParam& p, KROPCurve** pc = nullptr,
                               int16_t s = 0) const override {
    return CellCore::GetGeometryOnEdgeAndFace(e, f, p, pc, s);
  }
  KROVertexRadialIterator* CreateRadialIterator(KROBody* b) const override {
    return CellCore::CreateRadialIterator(b);
  }
};

// The typed face of a cell of dimension 1. Throughout, side 1 of a vertex on the edge is its start
// and side -1 its end.
class EdgeImpl : public CellImpl<KROEdge> {
  KRO_DECLARE_CLASS(EdgeImpl)
 public:
  explicit EdgeImpl(FactoryImpl* f) : CellImpl<KROEdge>(f, KROTypeEdge, 1) {}
  void SetCurve(KROEdgeCurve* c, int16_t o = 1) override { CellCore::SetGeometry(c, o); }
  KROEdgeCurve* GetCurve(int16_t* o = nullptr) const override { return EdgeCurve(o); }
  // An end without a vertex gives null. On a closed edge both ends can give the same vertex, used
  // once with each side.
  void GetVertices(KROVertex** s, KROVertex** e) const override {
    CellCore* a = EdgeVertex(1);
    CellCore* b = EdgeVertex(-1);
    if (s) *s = a ? static_cast<KROVertex*>(a->Cell()) : nullptr;
    if (e) *e = b ? static_cast<KROVertex*>(b->Cell()) : nullptr;
  }
  void GetVerticesPointsOnEdgeCurve(KROPointOnEdgeCurve** s, KROPointOnEdgeCurve** e) const override {
    if (s) *s = EdgeVertexPoint(1);
    if (e) *e = EdgeVertexPoint(-1);
  }
  int GetVerticesParamsOnEdgeCurve(KROCrvParam* s, KROCrvParam* e) const override {
    KROCrvParam a, b;
    // The end is not looked for when the start has no parameter. Both outputs are written all the
    // same, so they count only when the result is 1.
    int ok = EdgeVertexParam(1, a) && EdgeVertexParam(-1, b);
    if (s) *s = a;
    if (e) *e = b;
    return ok;
  }
  void SetGeometryOnFace(KROFace* f, int16_t s, KROPCurve* pc, KROPointOnEdgeCurve* p1 = nullptr,
                         KROPointOnEdgeCurve* p2 = nullptr) override {
    CellCore::SetGeometryOnFace(f, s, pc, p1, p2);
  }
  KROPCurve* GetGeometryOnFace(KROFace* f, int16_t s = 0, int16_t* o = nullptr, KROCrvParam* p1 = nullptr,
                               KROCrvParam* p2 = nullptr) const override {
    return CellCore::GetGeometryOnFace(f, s, o, p1, p2);
  }
  void GetPointsOnFace(KROFace* f, int16_t s, KROPointOnEdgeCurve** p1, KROPointOnEdgeCurve** p2) const override {
    CellCore::GetPointsOnFace(f, s, p1, p2);
  }
  void SetGeometryOnSupport(KROPCurve* pc, int16_t o, KROPointOnEdgeCurve* p1 = nullptr,
                            KROPointOnEdgeCurve* p2 = nullptr) override {
    CellCore::SetGeometryOnSupport(pc, o, p1, p2);
  }
  KROPCurve* GetGeometryOnSupport(int16_t* o = nullptr, KROPointOnEdgeCurve** p1 = nullptr,
                                  KROPointOnEdgeCurve** p2 = nullptr) const override {
    return CellCore::GetGeometryOnSupport(o, p1, p2);
  }
  int16_t GetSideOnFace(KROFace* f) const override { return CellCore::GetSideOnFace(f); }
  void SetSideOnFace(KROFace* f, int16_t s) override { CellCore::SetSideOnFace(f, s); }
  void GetNextInLoop(int16_t d, KROFace* f, KROEdge** n, int16_t* o = nullptr) const override {
    CellCore::GetNextInLoop(d, f, n, o);
  }
  void GetPreviousInLoop(int16_t d, KROFace* f, KROEdge** n, int16_t* o = nullptr) const override {
    // The previous edge in one direction is the next one in the other.
    CellCore::GetNextInLoop(static_cast<int16_t>(-d), f, n, o);
  }
  // Only the bounded cells of dimension 2. A null body does not restrict them.
  void GetBnddFaces(KROBody* b, KROListPtrKROCell& faces) const override { CellCore::GetBnddCells(b, faces, 2); }
  void Completed() override { SetCompleted(); }
  int IsCompleted() const override { return CellCore::IsCompleted(); }
};

// The typed face of a cell of dimension 2. The orientation given with the surface says whether the
// face's normal follows the surface's or is opposite to it.
class FaceImpl : public CellImpl<KROFace> {
  KRO_DECLARE_CLASS(FaceImpl)
 public:
  explicit FaceImpl(FactoryImpl* f) : CellImpl<KROFace>(f, KROTypeFace, 2) {}
  void SetSurface(KROSurface* s, int16_t o = 1) override { CellCore::SetGeometry(s, o); }
  KROSurface* GetSurface(int16_t* o = nullptr) const override { return Surface(o); }
  int EvalNormal(const KROSurParam& p, KROMathDirection& n) const override { return CellCore::EvalNormal(p, n); }
  void Get2DBoundingBox(KROSurLimits& box) const override { CellCore::Get2DBoundingBox(box); }
  int Check() const override { return CheckFace(); }
  KROFace* SmartDuplicationReplace(KROBody* b, KRODomain* s, KROPLXJournalList* j) override {
    return CellCore::SmartDuplicationReplace(b, s, j);
  }
};

// A volume adds nothing to the common cell: it is known by its shells alone, and SetGeometry
// refuses it any geometry.
class VolumeImpl : public CellImpl<KROVolume> {
  KRO_DECLARE_CLASS(VolumeImpl)
 public:
  explicit VolumeImpl(FactoryImpl* f) : CellImpl<KROVolume>(f, KROTypeVolume, 3) {}
};

std::string TagText(const char* what, int32_t tag) { return std::string(what) + " " + std::to_string(tag); }

// Called first by the methods that change a cell, before they check their arguments or touch any
// link.
void CheckAlive(const CellCore* c) {
  if (c->Removed()) KRORaiseTopObIn("TopObInRemoved", "the cell was removed from its factory");
}

}  // namespace

KRO_IMPLEMENT_KERNEL_CLASS(VertexImpl, KROVertex)
KRO_IMPLEMENT_KERNEL_CLASS(EdgeImpl, KROEdge)
KRO_IMPLEMENT_KERNEL_CLASS(FaceImpl, KROFace)
KRO_IMPLEMENT_KERNEL_CLASS(VolumeImpl, KROVolume)

CellCore* NewCell(FactoryImpl* factory, int16_t dim) {
  // Each class is allocated on the factory given to new, and the dimension also picks the typed
  // interface behind the CellCore returned.
  switch (dim) {
    case 0:
      return new (factory) VertexImpl(factory);
    case 1:
      return new (factory) EdgeImpl(factory);
    case 2:
      return new (factory) FaceImpl(factory);
    case 3:
      return new (factory) VolumeImpl(factory);
    // There is no cell to return here, so this relies on the raise not coming back.
    default:
      KRORaiseTopObIn("TopObInDimension", "a cell has a dimension from 0 to 3");
  }
}

// ------------------------------------------------------------------ geometry

void CellCore::SetGeometry(KROGeometry* geometry, int16_t orientation) {
  // All checks come before the first change, so a refused call leaves the cell as it was.
  CheckAlive(this);
  // Indexed by the dimension: points for vertices, curves for edges, surfaces for faces. The last
  // entry stands for volumes, which have been refused by then unless the geometry is null.
  static const int32_t kinds[4] = {KROTypePointFamily, KROTypeCurveFamily, KROTypeSurface, 0};
  if (_dim == 3 && geometry) KRORaiseTopObIn("TopObInGeometryKind", "a volume has no geometry");
  CheckGeometry(Factory(), geometry, kinds[_dim], "the cell's geometry", true);
  CheckOrientation(orientation, "the orientation of a cell on its geometry");
  CheckModifiable(this);
  // The new geometry is counted before the old one is given up. When both are the same object, its
  // count thus cannot fall to zero in between.
  if (geometry) UseGeometry(geometry);
  KROGeometry* old = _geometry;
  _geometry = geometry;
  _geomOrient = orientation;
  if (old) ObjectNode::Unuse(old);
}

KROGeometry* CellCore::GetGeometry(int16_t* orientation) const {
  if (orientation) *orientation = _geomOrient;
  return _geometry;
}

// Only the orientation changes. The geometry and its use count stay.
void CellCore::SetGeometryOrientation(int16_t orientation) {
  CheckAlive(this);
  CheckOrientation(orientation, "the orientation of a cell on its geometry");
  CheckModifiable(this);
  _geomOrient = orientation;
}

// Appends a pair of domain and rank for each place where the owner's domains use this cell, in the
// order of domains and uses. An edge that is a seam of a face gives two pairs. The ranks hold only
// until uses are added to or erased from that domain.
void CellCore::FindUsesIn(const CellCore* owner, UseList& uses) const {
  for (DomainCore* d : owner->Domains()) {
    // The bounds read once: adding to `uses` leaves the domain alone.
    const CellUse* const first = d->Uses().data();
    const CellUse* const last = first + d->Uses().size();
    for (const CellUse* u = first; u != last; ++u)
      if (u->cell == this) uses.emplace_back(d, static_cast<int>(u - first));
  }
}

// Side 0 takes the first use whatever its orientation, while 1 or -1 takes the first use with that
// one. A use without geometry falls back on what is pending for the same owner and side.
KROGeometry* CellCore::GetGeometryOnCell(const KROCell* bounded, int16_t side, int16_t* orientation) const {
  const CellCore* owner = CheckCell(Factory(), bounded, "the bounded cell");
  UseList uses;
  FindUsesIn(owner, uses);
  for (const auto& u : uses) {
    const CellUse& use = u.first->Uses()[static_cast<size_t>(u.second)];
    if (side != 0 && use.orient != side) continue;
    if (orientation) *orientation = use.orient;
    if (use.geom) return use.geom;
    const PendingGeometry* p = FindPending(owner, use.orient);
    return p ? p->geom : nullptr;
  }
  // Not bounding (yet): geometry kept for the relation.
  for (int16_t s : {int16_t(1), int16_t(-1)}) {
    // With side 0 the pending geometry of side 1 is preferred to that of side -1.
    if (side != 0 && s != side) continue;
    if (const PendingGeometry* p = FindPending(owner, s)) {
      if (orientation) *orientation = s;
      return p->geom;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------------ domains

void CellCore::AddDomain(KRODomain* domain) {
  CheckAlive(this);
  DomainCore* d = CheckDomain(Factory(), domain, "the domain");
  // Adding the cell's own domain again does nothing, so the domain is not listed or counted twice.
  if (d->Owner() == this) return;
  if (d->Owner()) KRORaiseTopObIn("TopObInDomainOwner", "the domain already bounds another cell");
  if (!d->Bodies().empty()) KRORaiseTopObIn("TopObInDomainHeld", "the domain is held by a body");
  // What may bound what: vertices an edge, loops and single vertices a face, shells a volume.
  // Nothing bounds a vertex, so there it stays false.
  bool fits = false;
  switch (_dim) {
    case 1:
      fits = d->Kind() == KindEdgeVertices;
      break;
    case 2:
      fits = d->Kind() == KindLoop || d->Kind() == KindVertexInFace;
      break;
    case 3:
      fits = d->Kind() == KindShell;
      break;
    default:
      break;
  }
  if (!fits) KRORaiseTopObIn("TopObInDimension", "the domain cannot bound a cell of this dimension");
  CheckModifiable(this);
  // Three things go together: the list entry, the owner link back and the use count. ForgetDomain
  // undoes all three.
  _domains.push_back(d);
  d->SetOwner(this);
  d->Node()->AddUse();
  // Geometry kept for uses the domain already holds.
  for (CellUse& u : d->Uses()) {
    // Geometry already on the use wins, and the pending one then stays where it is.
    if (u.geom) continue;
    KROGeometry *g = nullptr, *p1 = nullptr, *p2 = nullptr;
    // TakePending hands its use counts over, so they are given up here, after the geometry has
    // been put on the use.
    if (u.cell->TakePending(this, u.orient, g, p1, p2)) {
      d->SetUseGeometry(u, g, p1, p2);
      for (KROGeometry* x : {g, p1, p2})
        if (x) ObjectNode::Unuse(x);
    }
  }
}

void CellCore::RemoveDomain(KRODomain* domain) {
  CheckAlive(this);
  DomainCore* d = CheckDomain(Factory(), domain, "the domain");
  if (d->Owner() != this) KRORaiseTopObIn("TopObInDomainOwner", "the domain does not bound this cell");
  CheckModifiable(this);
  ForgetDomain(d);
}

// A domain that is not in the list is ignored. The list entry and the owner link go first, and the
// count taken when the domain was added goes last, as the domain may not outlive it.
void CellCore::ForgetDomain(DomainCore* domain) {
  auto it = std::find(_domains.begin(), _domains.end(), domain);
  if (it == _domains.end()) return;
  _domains.erase(it);
  domain->SetOwner(nullptr);
  ObjectNode::Unuse(domain->Domain());
}

// Ranks count from 1, and one out of range gives null.
KRODomain* CellCore::GetDomain(int32_t i) const {
  if (i < 1 || i > GetNbDomains()) return nullptr;
  return _domains[static_cast<size_t>(i - 1)]->Domain();
}

// The first domain that uses the cell, even if others use it too.
KRODomain* CellCore::GetDomainOfBorderCell(const KROCell* boundingCell) const {
  const CellCore* c = CoreOf(boundingCell);
  for (DomainCore* d : _domains)
    for (const CellUse& u : d->Uses())
      if (u.cell == c) return d->Domain();
  return nullptr;
}

// Finds the first domain that holds cells of the given dimension, and makes one only when create
// is set.
DomainCore* CellCore::DefaultDomain(int16_t lowDim, bool create) {
  for (DomainCore* d : _domains)
    if (d->Low() == lowDim) return d;
  if (!create) return nullptr;
  // An edge can get a domain of vertices, a face one of vertices or edges, a volume one of faces.
  // Asking for edges in a volume raises.
  const bool allowed = (_dim == 1 && lowDim == 0) || (_dim == 2 && lowDim <= 1) || (_dim == 3 && lowDim == 2);
  if (!allowed) KRORaiseTopObIn("TopObInDimension", "no bounding domain of this cell holds cells of that dimension");
  DomainCore* d = NewDomain(Factory(), lowDim, _dim, 1);
  _domains.push_back(d);
  d->SetOwner(this);
  d->Node()->AddUse();
  return d;
}

// ------------------------------------------------------------------ bounding relations

void CellCore::AddBoundingCell(KROCell* cell, int16_t side, KRODomain* domain, KROGeometry* geometry) {
  // Nothing is changed until the cell, its side, its geometry and the domain have been checked.
  CheckAlive(this);
  CellCore* c = CheckCell(Factory(), cell, "the bounding cell");
  if (c->Dim() >= _dim) KRORaiseTopObIn("TopObInDimension", "a cell is bounded by cells of lower dimension");
  CheckOrientation(side, "the side of the bounding cell");
  // The kind asked of the geometry: a pcurve for an edge in a face, a point for a vertex in
  // anything. It stays 0 for the other pairs, such as a face in a volume.
  int32_t kind = 0;
  if (c->Dim() == 1 && _dim == 2) kind = KROTypePCurve;
  if (c->Dim() == 0) kind = KROTypePointFamily;
  CheckGeometry(Factory(), geometry, kind, "the geometry of the bounding cell", true);
  DomainCore* d = nullptr;
  if (domain) {
    d = CheckDomain(Factory(), domain, "the domain");
    if (d->Low() != c->Dim())
      KRORaiseTopObIn("TopObInDimension", "the domain does not hold cells of the bounding cell's dimension");
  }
  CheckModifiable(this);
  if (d && d->Owner() != this) AddDomain(domain);  // refuses domains owned or held elsewhere
  // Without a given domain the cell goes to the first one of its dimension. A second loop
  // therefore needs its own domain passed in.
  if (!d) d = DefaultDomain(c->Dim(), true);
  KROGeometry *g = geometry, *p1 = nullptr, *p2 = nullptr;
  // Pending geometry is looked for only when the caller gives none.
  bool pending = !g && c->TakePending(this, side, g, p1, p2);
  // The use goes to the end of the domain, so edges added one by one come in a loop in the order
  // of the calls.
  d->InsertUse(d->Uses().size(), c, side, g, p1, p2);
  // The counts that came from the pending entry are given up only now that the use has been made
  // with the geometry.
  if (pending)
    for (KROGeometry* x : {g, p1, p2})
      if (x) ObjectNode::Unuse(x);
}

// Returns how many uses were erased, 0 when the cell was not there. A null domain means all the
// domains of this cell.
int CellCore::RemoveBoundingCell(KROCell* cell, KRODomain* domain) {
  CheckAlive(this);
  CellCore* c = CheckCell(Factory(), cell, "the bounding cell");
  DomainCore* only = nullptr;
  if (domain) {
    only = CheckDomain(Factory(), domain, "the domain");
    if (only->Owner() != this) KRORaiseTopObIn("TopObInDomainOwner", "the domain does not bound this cell");
  }
  CheckModifiable(this);
  int n = 0;
  for (DomainCore* d : _domains) {
    if (only && d != only) continue;
    // From the last use down, as erasing moves the later ones: with the cell at ranks 1 and 3 of
    // 4, rank 3 goes first and rank 1 is still right.
    for (size_t i = d->Uses().size(); i-- > 0;)
      if (d->Uses()[i].cell == c) {
        d->EraseUse(i);
        ++n;
      }
  }
  return n;
}

namespace {
// The side of the matter for a cell's uses in one bounded cell: their
// common orientation, 2 when they differ or there is none.
int16_t MatterSideOf(const UseList& uses) {
  // An edge used once with 1 gives 1. A seam, used with 1 and -1, gives 2, the same answer as for
  // a cell that does not bound at all.
  if (uses.empty()) return 2;
  int16_t side = uses.front().first->Uses()[static_cast<size_t>(uses.front().second)].orient;
  for (const auto& u : uses)
    if (u.first->Uses()[static_cast<size_t>(u.second)].orient != side) return 2;
  return side;
}
}  // namespace

// A null bounded cell gives 0 and does not raise. The orientation is written only when the result
// is 1, and is 2 for a cell used with both sides.
int CellCore::IsOnBorder(const KROCell* bounded, int16_t* orientation) const {
  const CellCore* owner = CoreOf(bounded);
  if (!owner) return 0;
  UseList uses;
  FindUsesIn(owner, uses);
  if (uses.empty()) return 0;
  if (orientation) *orientation = MatterSideOf(uses);
  return 1;
}

int16_t CellCore::GetMatterSide(const KROCell* bounded) const {
  const CellCore* owner = CoreOf(bounded);
  if (!owner) return 2;
  UseList uses;
  FindUsesIn(owner, uses);
  return MatterSideOf(uses);
}

// Climbs one level, through the domains that hold this cell to their owners, and lists each owner
// once. Domains without an owner and removed owners are passed over. With a body, only cells it
// holds are kept.
void CellCore::GetBounded(const BodyImpl* body, std::vector<Bounded>& out) const {
  out.reserve(out.size() + _holders.size());
  for (DomainCore* d : _holders) {
    CellCore* owner = d->Owner();
    if (!owner || owner->Removed()) continue;
    if (body && !BodyHoldsCell(body, owner)) continue;
    // The owner was already reached through another domain. The entry keeps its first domain and
    // only its orientation is cleared.
    auto it = std::find_if(out.begin(), out.end(), [&](const Bounded& b) { return b.cell == owner; });
    if (it != out.end()) {
      it->orient = 0;  // bounded twice by this cell
      continue;
    }
    int count = 0;
    int16_t orient = 0;
    for (const CellUse& u : d->Uses())
      if (u.cell == this) {
        orient = u.orient;
        ++count;
      }
    // A single use in the domain gives its orientation, several give 0: a seam edge in one loop
    // counts 2 and so has no single side.
    out.push_back(Bounded{owner, count == 1 ? orient : int16_t(0), d});
  }
}

namespace {
// The bounded cells of one call, in a list the thread keeps from call to
// call (its room stays): the two callers below read it before they return
// and call nothing that could use it again.
std::vector<CellCore::Bounded>& BoundedScratch() {
  static thread_local std::vector<CellCore::Bounded> scratch;
  scratch.clear();
  return scratch;
}
}  // namespace

// Counts distinct cells: a face with this edge as a seam counts once.
int32_t CellCore::GetNbBoundedCells(KROBody* body) const {
  const BodyImpl* b = body ? CheckBody(Factory(), body, "the body") : nullptr;
  std::vector<Bounded>& out = BoundedScratch();
  GetBounded(b, out);
  return static_cast<int32_t>(out.size());
}

// A negative dim lets all dimensions through. The cells are appended to the list, which is not
// emptied first.
void CellCore::GetBnddCells(KROBody* body, KROListPtrKROCell& cells, int16_t dim) const {
  const BodyImpl* b = body ? CheckBody(Factory(), body, "the body") : nullptr;
  std::vector<Bounded>& out = BoundedScratch();
  GetBounded(b, out);
  for (const Bounded& x : out)
    if (dim < 0 || x.cell->Dim() == dim) cells.Append(x.cell->Cell());
}

// Goes down through all dimensions, depth first, and leaves out the cell it starts from. Looking
// in `out` before going down keeps a shared cell from being listed or entered twice.
void CellCore::CollectClosure(std::vector<CellCore*>& out) const {
  for (const DomainCore* d : _domains)
    for (const CellUse& u : d->Uses()) {
      if (std::find(out.begin(), out.end(), u.cell) != out.end()) continue;
      out.push_back(u.cell);
      u.cell->CollectClosure(out);
    }
}

// The cells come in the order of this cell's own boundary. Two faces that share one edge with two
// vertices give, with a negative dim, the edge and both vertices, and with dim 1 the edge alone.
void CellCore::GetCommonBorderCells(const KROCell* other, KROListPtrKROCell& cells, int16_t dim) const {
  const CellCore* o = CheckCell(Factory(), other, "the other cell");
  std::vector<CellCore*> mine, theirs;
  CollectClosure(mine);
  o->CollectClosure(theirs);
  for (CellCore* c : mine)
    if ((dim < 0 || c->Dim() == dim) && std::find(theirs.begin(), theirs.end(), c) != theirs.end())
      cells.Append(c->Cell());
}

void CellCore::AddHolder(DomainCore* domain) {
  if (_holders.empty()) _holders.reserve(4);  // a cell bounds a few cells
  _holders.push_back(domain);
  // The cell inherits the domain's count of frozen paths. RemoveHolder takes off the same number,
  // so the domain's count must be the current one at both moments.
  AddFrozenPaths(domain->FrozenPaths());
}

// Takes out one entry. A domain that is not a holder changes nothing, so its frozen paths are not
// taken off without having been added.
void CellCore::RemoveHolder(DomainCore* domain) {
  auto it = std::find(_holders.begin(), _holders.end(), domain);
  if (it == _holders.end()) return;
  _holders.erase(it);
  AddFrozenPaths(-domain->FrozenPaths());
}

// The count changes here and the same delta goes down to each bounding domain. A negative delta
// undoes an earlier positive one.
void CellCore::CarryFrozenPaths(int delta) {
  _frozenPaths += delta;
  for (DomainCore* d : _domains) d->AddFrozenPaths(delta);
}

// ------------------------------------------------------------------ states

void CellCore::Touch(KROBody* body) {
  // The body's tag is kept and not a pointer, so the mark does not hold the body. Touching twice
  // leaves one mark.
  BodyImpl* b = CheckBody(Factory(), body, "the body");
  if (std::find(_touched.begin(), _touched.end(), b->Tag()) == _touched.end()) _touched.push_back(b->Tag());
}

int CellCore::IsTouched(KROBody* body) const {
  // A null body asks whether any body has touched the cell.
  if (!body) return _touched.empty() ? 0 : 1;
  const BodyImpl* b = CoreOf(body);
  if (!b) return 0;
  return std::find(_touched.begin(), _touched.end(), b->Tag()) != _touched.end() ? 1 : 0;
}

// A null body clears the marks of all bodies, another one only its own.
void CellCore::ClearTouch(KROBody* body) {
  if (!body) {
    _touched.clear();
    return;
  }
  const BodyImpl* b = CoreOf(body);
  if (b) _touched.erase(std::remove(_touched.begin(), _touched.end(), b->Tag()), _touched.end());
}

int CellCore::IsModifiable() const { return HeldByFrozenBody(this) ? 0 : 1; }

void CellCore::GetBoundingBox(KROMathBox& box) const {
  // The box starts empty and is only widened, so a cell without usable geometry or boundary leaves
  // it empty.
  box.SetToEmpty();
  switch (_dim) {
    case 0: {
      KROMathPoint p;
      if (PointPosition(_geometry, p)) box.AddInside(p);
      break;
    }
    case 1: {
      KROCurve* curve = KROKindCast<KROCurve>(_geometry);
      if (curve) {
        KROCrvParam a, b;
        // The curve is cut at the vertices only when both ends have a parameter. With one missing
        // the box is that of the whole curve, larger but still around the edge.
        if (EdgeVertexParam(1, a) && EdgeVertexParam(-1, b)) {
          KROCrvLimits limits(a, b, 1);
          curve->GetBoundingBox(box, &limits);
        } else {
          curve->GetBoundingBox(box, nullptr);
        }
      }
      // The vertices are added even with a curve, as they may lie slightly off it. Without a curve
      // they alone make the box.
      for (int16_t s : {int16_t(1), int16_t(-1)})
        if (CellCore* v = EdgeVertex(s)) {
          KROMathBox vb;
          v->GetBoundingBox(vb);
          box.AddInside(vb);
        }
      break;
    }
    case 2: {
      for (const DomainCore* d : _domains) {
        KROMathBox db;
        d->GetBoundingBox(db);
        box.AddInside(db);
      }
      // On a plane the face's extent along any direction is reached on its
      // loops: their box is the face's. The surface over the face's box in
      // (u, v) is a parallelogram that sticks out past an oblique face's
      // corners. A face without loops (a whole plane within its limits)
      // takes the surface's box.
      KROSurface* surface = Surface(nullptr);
      if (surface && !(KROKindCast<KROPlane>(surface) && !box.IsEmpty())) {
        KROSurLimits uv;
        Get2DBoundingBox(uv);
        // An empty range in (u, v) says nothing about the surface, and the box from the loops is
        // left as it is.
        if (!uv.IsEmpty()) {
          KROMathBox sb;
          surface->GetBoundingBox(sb, &uv);
          box.AddInside(sb);
        }
      }
      break;
    }
    default:
      // A volume has no geometry of its own, so its box is the union of those of its shells.
      for (const DomainCore* d : _domains) {
        KROMathBox db;
        d->GetBoundingBox(db);
        box.AddInside(db);
      }
  }
}

// ------------------------------------------------------------------ pending geometry

const PendingGeometry* CellCore::FindPending(const CellCore* owner, int16_t side) const {
  // An entry is known by the owner's tag and the side together. The pointer leads into the vector,
  // so it holds only until the next change of the pending list.
  if (_pending.empty()) return nullptr;
  for (const PendingGeometry& p : _pending)
    if (p.ownerTag == owner->Tag() && p.side == side) return &p;
  return nullptr;
}

// Puts the geometry on all uses of this cell in the owner with that side. When there is none, it
// is kept pending on this cell until AddBoundingCell or AddDomain makes the relation.
void CellCore::SetGeometryOnUses(CellCore* owner, int16_t side, KROGeometry* g, KROGeometry* p1, KROGeometry* p2) {
  UseList uses;
  FindUsesIn(owner, uses);
  bool set = false;
  for (const auto& u : uses) {
    CellUse& use = u.first->Uses()[static_cast<size_t>(u.second)];
    if (use.orient != side) continue;
    u.first->SetUseGeometry(use, g, p1, p2);
    set = true;
  }
  if (!set) SetPending(owner, side, g, p1, p2);
}

// Keeps at most one entry per owner and side: an older one is replaced. Three nulls only take the
// old entry away.
void CellCore::SetPending(const CellCore* owner, int16_t side, KROGeometry* g, KROGeometry* p1, KROGeometry* p2) {
  // Counted before the old entry is released, as both may hold the same geometry.
  for (KROGeometry* x : {g, p1, p2})
    if (x) ObjectNode::Use(x);
  auto it = std::find_if(_pending.begin(), _pending.end(), [&](const PendingGeometry& p) {
    return p.ownerTag == owner->Tag() && p.side == side;
  });
  if (it != _pending.end()) {
    // Copied, because the iterator is of no use after the erase and the geometries are released
    // only once the entry is gone.
    PendingGeometry old = *it;
    _pending.erase(it);
    for (KROGeometry* x : {old.geom, old.p1, old.p2})
      if (x) ObjectNode::Unuse(x);
  }
  if (!g && !p1 && !p2) return;
  PendingGeometry p;
  p.ownerTag = owner->Tag();
  p.side = side;
  p.geom = g;
  p.p1 = p1;
  p.p2 = p2;
  _pending.push_back(p);
}

// Takes the entry out together with its use counts: the caller must put the geometry somewhere and
// then give up one count for each non-null pointer. On false the three outputs are untouched.
bool CellCore::TakePending(const CellCore* owner, int16_t side, KROGeometry*& g, KROGeometry*& p1, KROGeometry*& p2) {
  if (_pending.empty()) return false;
  auto it = std::find_if(_pending.begin(), _pending.end(), [&](const PendingGeometry& p) {
    return p.ownerTag == owner->Tag() && p.side == side;
  });
  if (it == _pending.end()) return false;
  g = it->geom;
  p1 = it->p1;
  p2 = it->p2;
  _pending.erase(it);  // the uses go to the caller
  return true;
}

// ------------------------------------------------------------------ removal

void CellCore::CollectLinks(std::vector<KROGeometry*>& out) const {
  // Lists what this cell keeps a use count on, the same links that DropLinks gives up. The domains
  // that hold the cell are not among them. A geometry used in two places comes twice.
  if (_geometry) out.push_back(_geometry);
  for (DomainCore* d : _domains) out.push_back(d->Domain());
  for (const PendingGeometry& p : _pending)
    for (KROGeometry* x : {p.geom, p.p1, p.p2})
      if (x) out.push_back(x);
  for (KROGeometry* x : {_support, _supportP1, _supportP2})
    if (x) out.push_back(x);
}

void CellCore::OnRemove() {
  // Nothing has changed yet: a cell a frozen body holds cannot go.
  CheckModifiable(this);
  // Out of every domain that uses the cell.
  while (!_holders.empty()) {
    // Taken from the back each time, as the list of holders can shrink while the uses are erased.
    DomainCore* d = _holders.back();
    bool erased = false;
    // Downwards, so that erasing does not shift the ranks still to be looked at. A seam edge loses
    // both its uses in one pass.
    for (size_t i = d->Uses().size(); i-- > 0;)
      if (d->Uses()[i].cell == this) {
        d->EraseUse(i);
        erased = true;
      }
    // A holder without any use of the cell is taken out by hand, with its frozen paths, as
    // RemoveHolder would do. This also makes sure that the loop ends.
    if (!erased) {
      _holders.pop_back();
      AddFrozenPaths(-d->FrozenPaths());
    }
  }
  _touched.clear();
}

void CellCore::DropLinks() {
  if (_geometry) {
    // Here and below a link is cleared in the cell before its count is given up, so the cell does
    // not point to an object that may be gone.
    KROGeometry* g = _geometry;
    _geometry = nullptr;
    ObjectNode::Unuse(g);
  }
  DomainRefs domains;
  // The list is moved out first: the cell already has no domains while they are released one by
  // one.
  domains.swap(_domains);
  for (DomainCore* d : domains) {
    // The owner link must go too, as a domain that lives on elsewhere would otherwise point to
    // this cell.
    d->SetOwner(nullptr);
    ObjectNode::Unuse(d->Domain());
  }
  std::vector<PendingGeometry> pending;
  pending.swap(_pending);
  for (const PendingGeometry& p : pending)
    for (KROGeometry* x : {p.geom, p.p1, p.p2})
      if (x) ObjectNode::Unuse(x);
  KROGeometry* support[3] = {_support, _supportP1, _supportP2};
  _support = _supportP1 = _supportP2 = nullptr;
  for (KROGeometry* x : support)
    if (x) ObjectNode::Unuse(x);
}

// ------------------------------------------------------------------ edges

KROEdgeCurve* CellCore::EdgeCurve(int16_t* orientation) const {
  // The orientation is written even when there is no edge curve and the result is null.
  if (orientation) *orientation = _geomOrient;
  return KROKindCast<KROEdgeCurve>(_geometry);
}

// The same search, with the rank worked out from the use's place in the domain's array. Both
// outputs are optional and are written only on success.
bool CellCore::FindVertexUse(int16_t side, DomainCore** domain, int* index) const {
  DomainCore* d = nullptr;
  const CellUse* u = FindVertexUse(side, &d);
  if (!u) return false;
  if (domain) *domain = d;
  if (index) *index = static_cast<int>(u - d->Uses().data());
  return true;
}

// The first use with that orientation among the domains that hold vertices. The pointer leads into
// the domain's array and holds only until its uses change.
const CellUse* CellCore::FindVertexUse(int16_t side, DomainCore** domain) const {
  for (DomainCore* d : _domains) {
    if (d->Low() != 0) continue;
    // The bounds read once (an edge's vertex domain holds two uses).
    const CellUse* const first = d->Uses().data();
    const CellUse* const last = first + d->Uses().size();
    for (const CellUse* u = first; u != last; ++u)
      if (u->orient == side) {
        if (domain) *domain = d;
        return u;
      }
  }
  return nullptr;
}

// 1 gives the start vertex and -1 the end vertex, null when the edge is open on that side.
CellCore* CellCore::EdgeVertex(int16_t side) const {
  const CellUse* u = FindVertexUse(side, nullptr);
  return u ? u->cell : nullptr;
}

KROPointOnEdgeCurve* CellCore::EdgeVertexPoint(int16_t side) const {
  const CellUse* found = FindVertexUse(side, nullptr);
  if (!found) return nullptr;
  const CellUse& u = *found;
  // Geometry on the use is final: if it is not a point on an edge curve the result is null, and
  // what is pending is not asked.
  if (u.geom) return KROKindCast<KROPointOnEdgeCurve>(u.geom);
  // Pending geometry is kept on the bounding cell, so it is the vertex that is asked, with this
  // edge as the owner.
  const PendingGeometry* p = u.cell->FindPending(this, side);
  return p ? KROKindCast<KROPointOnEdgeCurve>(p->geom) : nullptr;
}

// Tries the sources from the most exact to the least: the point on the edge curve for this side,
// then the vertex's own point, then its position in space looked up on the curve.
int CellCore::EdgeVertexParam(int16_t side, KROCrvParam& param) const {
  KROCurve* curve = KROKindCast<KROCurve>(_geometry);
  if (!curve) return 0;
  // On a closed edge both ends have the same vertex, and only this point, kept by side, can tell
  // the start parameter from the end one.
  if (KROPointOnEdgeCurve* poec = EdgeVertexPoint(side))
    if (PointParamOnCurve(poec, curve, param)) return 1;
  CellCore* v = EdgeVertex(side);
  if (!v) return 0;
  if (v->Point() && PointParamOnCurve(v->Point(), curve, param)) return 1;
  KROMathPoint position;
  if (!PointPosition(v->Geometry(), position)) return 0;
  KROCrvLimits max;
  // The position is searched for within the curve's largest limits and not its current ones, so a
  // vertex beyond the current ends can still be found.
  curve->GetMaxLimits(max);
  return curve->GetParamOfPoint(position, param, &max);
}

void CellCore::SetGeometryOnFace(KROFace* face, int16_t side, KROPCurve* pcurve, KROPointOnEdgeCurve* start,
                                 KROPointOnEdgeCurve* end) {
  CheckAlive(this);
  CellCore* f = CheckCell(Factory(), face, "the face");
  if (f->Dim() != 2) KRORaiseTopObIn("TopObInDimension", "the cell given as face is not a face");
  CheckOrientation(side, "the side of the edge on the face");
  CheckGeometry(Factory(), pcurve, KROTypePCurve, "the pcurve", true);
  CheckGeometry(Factory(), start, KROTypePointFamily, "the start point", true);
  CheckGeometry(Factory(), end, KROTypePointFamily, "the end point", true);
  // The pcurve is stored on the face's use of the edge, so it is the face that must be modifiable.
  CheckModifiable(f);
  // When the edge does not bound the face yet, the pcurve waits on the edge until it does.
  SetGeometryOnUses(f, side, pcurve, start, end);
}

// Works out the pcurve's parameters at the edge's start and end vertices. Both outputs are set in
// all cases, and true means that both came from points and none from the limits. They follow the
// edge, so start can be greater than end.
bool CellCore::PCurveEndParams(const CellUse& use, KROPCurve* pcurve, double& start, double& end) const {
  // The use's own points come first, and the edge's points on its curve stand in for a missing
  // one.
  KROGeometry* ends[2] = {use.p1, use.p2};
  if (!ends[0]) ends[0] = EdgeVertexPoint(1);
  if (!ends[1]) ends[1] = EdgeVertexPoint(-1);
  double values[2] = {0.0, 0.0};
  bool found[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    KROCrvParam p;
    if (ends[k] && PointParamOnCurve(ends[k], pcurve, p)) {
      values[k] = p.GetParam();
      found[k] = true;
      continue;
    }
    CellCore* v = EdgeVertex(k == 0 ? 1 : -1);
    // Next the vertex's own point is tried, which helps when it is known on the pcurve itself.
    if (v && v->Point() && PointParamOnCurve(v->Point(), pcurve, p)) {
      values[k] = p.GetParam();
      found[k] = true;
    }
  }
  if (!found[0] || !found[1]) {
    // The pcurve's own limits, in the edge's direction.
    KROCrvLimits limits;
    pcurve->GetLimits(limits);
    int16_t dir = 1;
    if (KROEdgeCurve* ec = UseHolder(EdgeCurve(nullptr), use.p1, pcurve)) {
      // The direction is the pcurve's along the edge curve times the edge's along that curve. With
      // o = -1 and an edge orientation of 1, dir is -1, and limits 2 to 5 give start 5 and end 2.
      // A 0 leaves dir at 1.
      int16_t o = ec->GetOrientation(pcurve);
      if (o != 0) dir = static_cast<int16_t>(o * _geomOrient);
    }
    double lo = limits.GetLowValue(), hi = limits.GetHighValue();
    // Only the end that was not found is taken from the limits, and the other keeps its exact
    // value.
    if (!found[0]) values[0] = dir == 1 ? lo : hi;
    if (!found[1]) values[1] = dir == 1 ? hi : lo;
  }
  start = values[0];
  end = values[1];
  return found[0] && found[1];
}

// Finds the pcurve on the use in the face, or pending for it. With side 0 the first use counts, or
// side 1 before -1 among the pending ones. Null comes back when there is no pcurve, and the
// outputs are then not written.
KROPCurve* CellCore::GetGeometryOnFace(KROFace* face, int16_t side, int16_t* orientation, KROCrvParam* start,
                                       KROCrvParam* end) const {
  const CellCore* f = CheckCell(Factory(), face, "the face");
  UseList uses;
  FindUsesIn(f, uses);
  // A copy of the use, so that pending geometry can be filled in below without changing the face.
  CellUse found;
  bool have = false;
  for (const auto& u : uses) {
    const CellUse& use = u.first->Uses()[static_cast<size_t>(u.second)];
    if (side != 0 && use.orient != side) continue;
    found = use;
    have = true;
    break;
  }
  // The edge bounds the face but its use has no pcurve: the pending entry must be for the same
  // orientation as that use.
  if (have && !found.geom) {
    if (const PendingGeometry* p = FindPending(f, found.orient)) {
      found.geom = p->geom;
      found.p1 = p->p1;
      found.p2 = p->p2;
    }
  }
  // The edge does not bound the face with that side, and only pending geometry can answer.
  if (!have) {
    for (int16_t s : {int16_t(1), int16_t(-1)}) {
      if (side != 0 && s != side) continue;
      if (const PendingGeometry* p = FindPending(f, s)) {
        found.geom = p->geom;
        found.p1 = p->p1;
        found.p2 = p->p2;
        found.orient = s;
        have = true;
        break;
      }
    }
  }
  KROPCurve* pcurve = have ? KROKindCast<KROPCurve>(found.geom) : nullptr;
  if (!pcurve) return nullptr;
  // The end parameters may take a search on the curves, so they are worked out only when one of
  // the outputs is asked for.
  if (orientation || start || end) {
    double t0 = 0.0, t1 = 0.0;
    PCurveEndParams(found, pcurve, t0, t1);
    if (orientation) {
      // Stays 0 when no edge curve holds the pcurve. The order of the two parameters then decides:
      // from 5 to 2 gives -1, from 2 to 5 gives 1.
      int16_t o = 0;
      // Along the edge curve holding it: the edge's, or the use's own
      // (whose parameters are the edge curve's).
      if (KROEdgeCurve* ec = UseHolder(EdgeCurve(nullptr), found.p1, pcurve)) o = ec->GetOrientation(pcurve);
      *orientation = o != 0 ? static_cast<int16_t>(o * _geomOrient) : (t1 >= t0 ? int16_t(1) : int16_t(-1));
    }
    if (start) *start = KROCrvParam(t0, pcurve);
    if (end) *end = KROCrvParam(t1, pcurve);
  }
  return pcurve;
}

// Gives the points kept with the pcurve and not parameters. An end for which no point on an edge
// curve was set comes out as null.
void CellCore::GetPointsOnFace(KROFace* face, int16_t side, KROPointOnEdgeCurve** start,
                               KROPointOnEdgeCurve** end) const {
  const CellCore* f = CheckCell(Factory(), face, "the face");
  KROGeometry *a = nullptr, *b = nullptr;
  UseList uses;
  FindUsesIn(f, uses);
  bool have = false;
  for (const auto& u : uses) {
    const CellUse& use = u.first->Uses()[static_cast<size_t>(u.second)];
    if (side != 0 && use.orient != side) continue;
    a = use.p1;
    b = use.p2;
    have = true;
    break;
  }
  if (!have)
    if (const PendingGeometry* p = FindPending(f, side)) {
      a = p->p1;
      b = p->p2;
    }
  if (start) *start = KROKindCast<KROPointOnEdgeCurve>(a);
  if (end) *end = KROKindCast<KROPointOnEdgeCurve>(b);
}

void CellCore::SetGeometryOnSupport(KROPCurve* pcurve, int16_t orientation, KROPointOnEdgeCurve* start,
                                    KROPointOnEdgeCurve* end) {
  CheckAlive(this);
  CheckGeometry(Factory(), pcurve, KROTypePCurve, "the pcurve", true);
  CheckGeometry(Factory(), start, KROTypePointFamily, "the start point", true);
  CheckGeometry(Factory(), end, KROTypePointFamily, "the end point", true);
  CheckOrientation(orientation, "the orientation of the pcurve");
  // Unlike the pcurve on a face, this one belongs to the edge itself, so the edge must be
  // modifiable.
  CheckModifiable(this);
  KROGeometry* fresh[3] = {pcurve, start, end};
  // The new three are counted before the old three are given up, as the same pcurve or point may
  // be in both sets.
  for (KROGeometry* x : fresh)
    if (x) ObjectNode::Use(x);
  KROGeometry* old[3] = {_support, _supportP1, _supportP2};
  _support = pcurve;
  _supportP1 = start;
  _supportP2 = end;
  _supportOrient = orientation;
  for (KROGeometry* x : old)
    if (x) ObjectNode::Unuse(x);
}

KROPCurve* CellCore::GetGeometryOnSupport(int16_t* orientation, KROPointOnEdgeCurve** start,
                                          KROPointOnEdgeCurve** end) const {
  // The orientation is written even when no support pcurve has been set.
  if (orientation) *orientation = _supportOrient;
  if (start) *start = KROKindCast<KROPointOnEdgeCurve>(_supportP1);
  if (end) *end = KROKindCast<KROPointOnEdgeCurve>(_supportP2);
  return KROKindCast<KROPCurve>(_support);
}

int16_t CellCore::GetSideOnFace(KROFace* face) const {
  const CellCore* f = CheckCell(Factory(), face, "the face");
  UseList uses;
  FindUsesIn(f, uses);
  if (uses.empty())
    KRORaiseTopObIn("TopObInNotBounding", (TagText("the edge", Tag()) + " does not bound the face").c_str());
  // 1 or -1 for an edge used with one side only, 2 for a seam. Not bounding was ruled out above,
  // so 2 can only mean both sides here.
  return GetMatterSide(face);
}

void CellCore::SetSideOnFace(KROFace* face, int16_t side) {
  CellCore* f = CheckCell(Factory(), face, "the face");
  CheckOrientation(side, "the side of the edge on the face");
  UseList uses;
  FindUsesIn(f, uses);
  if (uses.empty())
    KRORaiseTopObIn("TopObInNotBounding", (TagText("the edge", Tag()) + " does not bound the face").c_str());
  // With several uses it would not be clear which one to turn, so the call is refused.
  if (uses.size() > 1) KRORaiseTopObIn("TopObInSeveralUses", "the edge is used several times in the face");
  CheckModifiable(f);
  // The use is turned where it stands: its rank in the loop and its geometry stay.
  uses.front().first->Uses()[static_cast<size_t>(uses.front().second)].orient = side;
  // The domain's done mark is taken back, since one of its uses has changed.
  uses.front().first->SetDone(false);
}

// Steps from this edge to its neighbour in the loop, forwards for 1 and backwards for -1. The
// orientation is read as well as written: on entry it can say which use of this edge to start
// from.
void CellCore::GetNextInLoop(int16_t direction, KROFace* face, KROEdge** next, int16_t* orientation) const {
  const CellCore* f = CheckCell(Factory(), face, "the face");
  if (direction != 1 && direction != -1) KRORaiseTopObIn("TopObInDirection", "the direction must be +1 or -1");
  // The use asked for by its orientation (a seam has one of each), else
  // the first use.
  const int16_t wanted = orientation && (*orientation == 1 || *orientation == -1) ? *orientation : 0;
  const DomainCore* loop = nullptr;
  const DomainCore* firstLoop = nullptr;
  size_t rank = 0, firstRank = 0;
  for (const DomainCore* d : f->Domains()) {
    if (d->Low() != 1) continue;
    const CellUses& uses = d->Uses();
    for (size_t r = 0; r < uses.size() && !loop; ++r) {
      if (uses[r].cell != this) continue;
      // The first use is remembered, in case none has the orientation asked for.
      if (!firstLoop) {
        firstLoop = d;
        firstRank = r;
      }
      if (wanted != 0 && uses[r].orient == wanted) {
        loop = d;
        rank = r;
      }
    }
    if (loop) break;
  }
  if (!loop) {
    loop = firstLoop;
    rank = firstRank;
  }
  if (loop) {
    const CellUses& uses = loop->Uses();
    const int n = static_cast<int>(uses.size());
    // The rank wraps at both ends, and n is added because the remainder of a negative number is
    // negative: rank 0 with direction -1 and 4 uses gives (-1 + 4) % 4 = 3. In a loop of one edge
    // the edge is its own neighbour.
    const CellUse& u = uses[static_cast<size_t>(((static_cast<int>(rank) + direction) % n + n) % n)];
    if (next) *next = static_cast<KROEdge*>(u.cell->Cell());
    // The orientation of the use reached: passed in again with the next edge, it keeps the walk on
    // the right use of a seam.
    if (orientation) *orientation = u.orient;
    return;
  }
  KRORaiseTopObIn("TopObInNotBounding", (TagText("the edge", Tag()) + " is in no loop of the face").c_str());
}

// ------------------------------------------------------------------ vertices

KROPoint* CellCore::Point() const { return KROKindCast<KROPoint>(_geometry); }

void CellCore::SetGeometryOnEdge(KROEdge* edge, int16_t side, KROPointOnEdgeCurve* point) {
  CheckAlive(this);
  CellCore* e = CheckCell(Factory(), edge, "the edge");
  if (e->Dim() != 1) KRORaiseTopObIn("TopObInDimension", "the cell given as edge is not an edge");
  CheckOrientation(side, "the side of the vertex on the edge");
  CheckGeometry(Factory(), point, KROTypePointFamily, "the point on the edge curve", true);
  // The point is stored on the edge's use of the vertex, so it is the edge that must be
  // modifiable.
  CheckModifiable(e);
  // A vertex use needs one geometry only, so the two places for end points stay null.
  SetGeometryOnUses(e, side, point, nullptr, nullptr);
}

KROPointOnEdgeCurve* CellCore::GetGeometryOnEdge(KROEdge* edge, int16_t side) const {
  int16_t o = 0;
  // Null also when the geometry kept for the use is not a point on an edge curve, as
  // SetGeometryOnEdge is not the only way to set it.
  return KROKindCast<KROPointOnEdgeCurve>(GetGeometryOnCell(edge, side, &o));
}

// Seen from the vertex, with the same order of sources as EdgeVertexParam. Side 0 takes the first
// use, so on a closed edge the side is needed to choose between the two ends.
int CellCore::GetParamOnEdgeCurve(KROEdge* edge, KROCrvParam& param, int16_t side) const {
  const CellCore* e = CheckCell(Factory(), edge, "the edge");
  KROCurve* curve = KROKindCast<KROCurve>(e->Geometry());
  if (!curve) return 0;
  if (KROPointOnEdgeCurve* poec = GetGeometryOnEdge(edge, side))
    if (PointParamOnCurve(poec, curve, param)) return 1;
  // The vertex's own point knows nothing of sides: it is asked only when the point kept for the
  // edge gave no parameter.
  if (Point() && PointParamOnCurve(Point(), curve, param)) return 1;
  KROMathPoint position;
  if (!PointPosition(_geometry, position)) return 0;
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  return curve->GetParamOfPoint(position, param, &max);
}

// Finds where the vertex lies in the face's (u, v), by way of the pcurve of the edge. The edge
// side chooses the pcurve when the edge is a seam. The pcurve is given back even when no
// parameters are found.
int CellCore::GetGeometryOnEdgeAndFace(KROEdge* edge, KROFace* face, KROSurParam& param, KROPCurve** pcurve,
                                       int16_t edgeSide) const {
  const CellCore* e = CheckCell(Factory(), edge, "the edge");
  KROPCurve* pc = e->GetGeometryOnFace(face, edgeSide, nullptr, nullptr, nullptr);
  if (pcurve) *pcurve = pc;
  if (!pc) return 0;
  KROCrvParam t;
  bool found = false;
  // The point on the edge curve may be known on the pcurve too. If not, the vertex's own point is
  // tried on it.
  if (KROPointOnEdgeCurve* poec = GetGeometryOnEdge(edge, 0)) found = PointParamOnCurve(poec, pc, t);
  if (!found && Point()) found = PointParamOnCurve(Point(), pc, t);
  if (found) {
    param = pc->EvalSurParam(t);
    return 1;
  }
  // Last resort: the point's own parameters on the pcurve's surface, without going through the
  // pcurve.
  if (Point() && Point()->GetSurParamOn(pc->GetSurface(), param)) return 1;
  return 0;
}

// ------------------------------------------------------------------ faces

KROSurface* CellCore::Surface(int16_t* orientation) const {
  // The orientation is written even when the face has no surface.
  if (orientation) *orientation = _geomOrient;
  return KROKindCast<KROSurface>(_geometry);
}

int CellCore::EvalNormal(const KROSurParam& param, KROMathDirection& normal) const {
  KROSurface* s = Surface(nullptr);
  if (!s) return 0;
  KROMathDirection n;
  double u = 0.0, v = 0.0;
  param.GetParams(u, v);
  if (!s->EvaluateNormal(u, v, n)) return 0;
  // The face's normal is opposite to the surface's when the face is set on it with -1. When the
  // evaluation fails, the caller's normal is left alone.
  normal = _geomOrient == -1 ? -n : n;
  return 1;
}

// The union of the boxes of the pcurves in the face's loops, each cut at the edge's two ends. Only
// domains of edges count, so a single vertex inside the face adds nothing.
void CellCore::Get2DBoundingBox(KROSurLimits& box) const {
  box.SetEmpty();
  KROSurface* surface = Surface(nullptr);
  for (const DomainCore* d : _domains) {
    if (d->Low() != 1) continue;
    for (const CellUse& u : d->Uses()) {
      KROPCurve* pc = KROKindCast<KROPCurve>(u.geom);
      // The pcurve may be pending on the edge for this face, so the edge is asked as well. One
      // without any pcurve is left out of the box.
      if (!pc) pc = u.cell->GetGeometryOnFace(static_cast<KROFace*>(const_cast<CellCore*>(this)->Cell()), u.orient,
                                              nullptr, nullptr, nullptr);
      if (!pc) continue;
      double t0 = 0.0, t1 = 0.0;
      // The result is not needed: for an end without a point the pcurve's own limit has been
      // filled in.
      u.cell->PCurveEndParams(u, pc, t0, t1);
      KROCrvLimits limits(t0, t1, 1);
      KROSurLimits b;
      pc->GetParamBox(b, &limits);
      box.Widen(b);
    }
  }
  // Without loops, or without pcurves in them, the range is that of the surface itself.
  if (box.IsEmpty() && surface) surface->GetLimits(box);
  if (surface) box.SetReference(surface);
}

// Returns the first trouble met, or 0: 1 for no surface, 2 for no loop, 3 for a loop that is not
// closed, 4 for a pcurve that is missing or on another surface, or an area that cannot be
// computed, 5 for a vertex away from the pcurve's end, 6 for an area whose sign does not match the
// loop's location.
int CellCore::CheckFace() const {
  KROSurface* surface = Surface(nullptr);
  if (!surface) return 1;
  bool loops = false;
  const double resolution = Factory()->GetResolution(0);
  for (const DomainCore* d : _domains) {
    if (d->Kind() != KindLoop) continue;
    loops = true;
    if (!d->IsClosed()) return 3;
    for (const CellUse& u : d->Uses()) {
      KROPCurve* pc = KROKindCast<KROPCurve>(u.geom);
      if (!pc) pc = u.cell->GetGeometryOnFace(static_cast<KROFace*>(const_cast<CellCore*>(this)->Cell()), u.orient,
                                              nullptr, nullptr, nullptr);
      // Compared by address: a pcurve on an equal surface that is another object gives 4 as well.
      if (!pc || pc->GetSurface() != surface) return 4;
      double t[2] = {0.0, 0.0};
      u.cell->PCurveEndParams(u, pc, t[0], t[1]);
      for (int k = 0; k < 2; ++k) {
        CellCore* v = u.cell->EdgeVertex(k == 0 ? 1 : -1);
        KROMathPoint vp;
        // A vertex that is missing or has no position cannot be compared, and this end is passed
        // over.
        if (!v || !PointPosition(v->Geometry(), vp)) continue;
        // The end of the pcurve, taken to space through its surface, must meet the vertex within
        // the factory's resolution.
        if (pc->EvalPoint(t[k]).DistanceTo(vp) > resolution) return 5;
      }
    }
    // Location 1 asks for an area above zero and -1 for one below, so a zero area fails both.
    // Other locations are not tested.
    double area = 0.0;
    KRO_TRY { area = d->CalcArea(); }
    KRO_CATCH(KROError, e) {
      // The raise from the area ends here and becomes a result code, so checking a bad face does
      // not stop the caller.
      e->Flush();
      return 4;
    }
    KRO_ENDTRY
    if ((d->Location() == 1 && !(area > 0.0)) || (d->Location() == -1 && !(area < 0.0))) return 6;
  }
  // The domains were all gone through without a loop among them when the flag is still false.
  return loops ? 0 : 2;
}

}  // namespace kro_kernel

namespace kro_kernel {

// Copies the cell's own data: geometry, orientations, flags and support pcurve. The map turns each
// geometry into the one to use here. Domains, pending geometry and touch marks are not copied.
// CopyPendingFrom and AttachBoundingDomain bring in the first two.
void CellCore::CopyFrom(const CellCore& source, KROGeometry* (*map)(void*, KROGeometry*), void* context) {
  auto mapped = [&](KROGeometry* g) { return g ? map(context, g) : nullptr; };
  KROGeometry* g = mapped(source._geometry);
  // Counted before the old geometry is given up, as the map may return the one already held.
  if (g) ObjectNode::Use(g);
  if (_geometry) ObjectNode::Unuse(_geometry);
  _geometry = g;
  _geomOrient = source._geomOrient;
  _infinite = source._infinite;
  _completed = source._completed;
  // All three are mapped and counted before any field changes, and the old ones are released while
  // the fields still name them.
  KROGeometry* support[3] = {mapped(source._support), mapped(source._supportP1), mapped(source._supportP2)};
  for (KROGeometry* x : support)
    if (x) ObjectNode::Use(x);
  for (KROGeometry* x : {_support, _supportP1, _supportP2})
    if (x) ObjectNode::Unuse(x);
  _support = support[0];
  _supportP1 = support[1];
  _supportP2 = support[2];
  _supportOrient = source._supportOrient;
}

void CellCore::CopyPendingFrom(const CellCore& source, KROGeometry* (*map)(void*, KROGeometry*),
                               const CellCore* (*owner)(void*, int32_t), void* context) {
  // The entries know their owner by tag, and the owner function turns it into the cell that stands
  // for it here. That cell must therefore exist by now, as an entry without one is left out.
  for (const PendingGeometry& p : source._pending) {
    const CellCore* o = owner(context, p.ownerTag);
    if (!o) continue;
    auto mapped = [&](KROGeometry* g) { return g ? map(context, g) : nullptr; };
    // SetPending takes its own use counts and replaces an entry for the same owner and side, so a
    // second copy does not pile up entries.
    SetPending(o, p.side, mapped(p.geom), mapped(p.p1), mapped(p.p2));
  }
}

// Makes the same three links as AddDomain but without its checks, and takes no pending geometry
// for the uses. The caller must see to it that the domain has no other owner and fits this
// dimension.
void CellCore::AttachBoundingDomain(DomainCore* domain) {
  _domains.push_back(domain);
  domain->SetOwner(this);
  ObjectNode::Use(domain->Domain());
}

}  // namespace kro_kernel
