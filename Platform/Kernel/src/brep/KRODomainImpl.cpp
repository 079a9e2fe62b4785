// Domains: ordered cell uses with their geometry on the owning cell.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "KROBrepInternal.h"
#include "KROEdgeCurve.h"
#include "KROMathBox.h"
#include "KROPCurve.h"

namespace kro_kernel {

namespace {

// Builds and edits domains, which are ordered lists of cell uses, each pairing a cell with an
// orientation and up to three geometry objects. The small classes fix the dimensions and kind for
// the shared DomainCore, and NewDomain picks one from the dimensions and location asked for.
// Insertions pass the checks in CheckedInsert before InsertUse changes anything; InsertUse and
// EraseUse keep the use counts and the cells' holder lists in step with the list. Both also clear
// the done flag, which Done sets again once the edges of a loop or wire meet head to tail. Counts
// of frozen paths travel from bodies and owning cells through a domain down to its cells.
class EdgeVertexDomainImpl : public DomainImpl<KRODomain> {
  KRO_DECLARE_CLASS(EdgeVertexDomainImpl)
 public:
  EdgeVertexDomainImpl(FactoryImpl* f, int16_t loc)
      : DomainImpl<KRODomain>(f, KROTypeVertexDomain, KindEdgeVertices, 0, 1, loc) {}
};

class VertexInFaceImpl : public DomainImpl<KROVertexInFace> {
  KRO_DECLARE_CLASS(VertexInFaceImpl)
 public:
  VertexInFaceImpl(FactoryImpl* f, int16_t loc)
      : DomainImpl<KROVertexInFace>(f, KROTypeVertexDomain, KindVertexInFace, 0, 2, loc) {}
};

class VertexInVolumeImpl : public DomainImpl<KROVertexInVolume> {
  KRO_DECLARE_CLASS(VertexInVolumeImpl)
 public:
  explicit VertexInVolumeImpl(FactoryImpl* f)
      : DomainImpl<KROVertexInVolume>(f, KROTypeVertexDomain, KindVertexInVolume, 0, 3, 3) {}
};

class WireImpl : public DomainImpl<KROWire> {
  KRO_DECLARE_CLASS(WireImpl)
 public:
  explicit WireImpl(FactoryImpl* f) : DomainImpl<KROWire>(f, KROTypeWire, KindWire, 1, 3, 3) {}
  // The qualified call picks the shared DomainCore version; an unqualified one would call this
  // override again without end.
  void InsertEdge(KROEdge* e, int32_t r, int16_t o) override { DomainCore::InsertEdge(e, r, o); }
  void GetExtremities(KROVertex** s, KROVertex** e) const override { DomainCore::GetExtremities(s, e); }
  KROVertex* GetVertex(int32_t i) const override { return DomainCore::GetVertex(i); }
  int32_t GetNbVertices() const override { return DomainCore::GetNbVertices(); }
};

class LoopImpl : public DomainImpl<KROLoop> {
  KRO_DECLARE_CLASS(LoopImpl)
 public:
  LoopImpl(FactoryImpl* f, int16_t loc) : DomainImpl<KROLoop>(f, KROTypeLoop, KindLoop, 1, 2, loc) {}
  void InsertEdge(KROEdge* e, int32_t r, int16_t o) override { DomainCore::InsertEdge(e, r, o); }
  double CalcArea() const override { return DomainCore::CalcArea(); }
};

class ShellImpl : public DomainImpl<KROShell> {
  KRO_DECLARE_CLASS(ShellImpl)
 public:
  ShellImpl(FactoryImpl* f, int16_t loc) : DomainImpl<KROShell>(f, KROTypeShell, KindShell, 2, 3, loc) {}
};

class LumpImpl : public DomainImpl<KROLump> {
  KRO_DECLARE_CLASS(LumpImpl)
 public:
  explicit LumpImpl(FactoryImpl* f) : DomainImpl<KROLump>(f, KROTypeLump, KindLump, 3, 3, 3) {}
};

}  // namespace

KRO_IMPLEMENT_KERNEL_CLASS(EdgeVertexDomainImpl, KRODomain)
KRO_IMPLEMENT_KERNEL_CLASS(VertexInFaceImpl, KROVertexInFace)
KRO_IMPLEMENT_KERNEL_CLASS(VertexInVolumeImpl, KROVertexInVolume)
KRO_IMPLEMENT_KERNEL_CLASS(WireImpl, KROWire)
KRO_IMPLEMENT_KERNEL_CLASS(LoopImpl, KROLoop)
KRO_IMPLEMENT_KERNEL_CLASS(ShellImpl, KROShell)
KRO_IMPLEMENT_KERNEL_CLASS(LumpImpl, KROLump)

DomainCore* NewDomain(FactoryImpl* factory, int16_t lowDim, int16_t highDim, int16_t location) {
  // The location is tested before the dimensions, so a bad location is reported first even when
  // the dimensions are wrong too.
  const bool located = location == 1 || location == -1 || location == 3;
  if (!located) KRORaiseTopObIn("TopObInDomainKind", "a domain location is 1, -1 or 3");
  switch (lowDim) {
    case 0:
      // This test has to stay above the edge-vertex one, which also accepts a high dimension of 3:
      // the request (0, 3, 3) must end here.
      if (location == 3 && highDim == 3) return new (factory) VertexInVolumeImpl(factory);
      if (highDim == 2) return new (factory) VertexInFaceImpl(factory, location);
      if (highDim == 1 || highDim == 3) return new (factory) EdgeVertexDomainImpl(factory, location);
      break;
    case 1:
      if (location == 3 && highDim == 3) return new (factory) WireImpl(factory);
      // Location tells a loop from a wire: (1, 3, 3) gives a wire and (1, 3, -1) a loop, while (1,
      // 2, 3) matches neither and reaches the raise at the end.
      if (location != 3 && (highDim == 2 || highDim == 3)) return new (factory) LoopImpl(factory, location);
      break;
    case 2:
      if (highDim == 3) return new (factory) ShellImpl(factory, location);
      break;
    case 3:
      if (highDim == 3 && location == 3) return new (factory) LumpImpl(factory);
      break;
    default:
      break;
  }
  // No return follows, so the function relies on this raise not coming back.
  KRORaiseTopObIn("TopObInDomainKind", "no domain has these dimensions and location");
}

// ------------------------------------------------------------------ uses

void DomainCore::InsertUse(size_t position, CellCore* cell, int16_t orientation, KROGeometry* g, KROGeometry* p1,
                           KROGeometry* p2) {
  // Nothing is checked here; a caller must already have settled dimension, orientation and whether
  // the domain may change. The domain takes its own use of the cell and of each geometry given, so
  // the caller keeps whatever uses it had.
  CellUse use;
  use.cell = cell;
  use.orient = orientation;
  use.geom = g;
  use.p1 = p1;
  use.p2 = p2;
  cell->Node()->AddUse();
  if (g) UseGeometry(g);
  if (p1) UseGeometry(p1);
  if (p2) UseGeometry(p2);
  // Loops, shells and an edge's vertices hold a few uses: room for four
  // at the first, instead of growing by one, two, four (unless room was
  // made beforehand, as a copy makes it for all its uses).
  if (_uses.capacity() == 0) _uses.reserve(4);
  // A position at or past the end appends, so passing the current size is a valid way to add at
  // the back.
  if (position >= _uses.size())
    _uses.push_back(use);
  else
    _uses.insert(_uses.begin() + static_cast<std::ptrdiff_t>(position), use);
  // One holder entry is added per use, so a cell used twice is listed twice, and EraseUse takes
  // one entry away each time.
  cell->AddHolder(this);
  _done = false;
}

void DomainCore::EraseUse(size_t position) {
  // A copy is needed because the erase below destroys the entry while its cell and geometry still
  // have to be released.
  CellUse use = _uses[position];
  _uses.erase(_uses.begin() + static_cast<std::ptrdiff_t>(position));
  // The holder entry goes while the domain still has its use of the cell; that use is given up
  // last, so the cell is not released before its list is edited.
  use.cell->RemoveHolder(this);
  if (use.geom) ObjectNode::Unuse(use.geom);
  if (use.p1) ObjectNode::Unuse(use.p1);
  if (use.p2) ObjectNode::Unuse(use.p2);
  ObjectNode::Unuse(use.cell->Cell());
  _done = false;
}

void DomainCore::SetUseGeometry(CellUse& use, KROGeometry* g, KROGeometry* p1, KROGeometry* p2) {
  // Take the new uses first: the old and new geometry may be the same objects.
  if (g) UseGeometry(g);
  if (p1) UseGeometry(p1);
  if (p2) UseGeometry(p2);
  // The old pointers are saved before they are overwritten, as their uses can be given up only
  // after the new ones are in place.
  KROGeometry* old[3] = {use.geom, use.p1, use.p2};
  use.geom = g;
  use.p1 = p1;
  use.p2 = p2;
  for (KROGeometry* o : old)
    if (o) ObjectNode::Unuse(o);
}

// Gives the vertex where travel along the use begins: side 1 of the edge, or side -1 when the use
// is reversed. The result can be null when the edge has no vertex there, so callers test it.
CellCore* DomainCore::UseStart(const CellUse& use) {
  // A cell that is not an edge serves as both its own start and its own end.
  if (use.cell->Dim() != 1) return use.cell;
  return use.cell->EdgeVertex(use.orient == -1 ? -1 : 1);
}

CellCore* DomainCore::UseEnd(const CellUse& use) {
  if (use.cell->Dim() != 1) return use.cell;
  return use.cell->EdgeVertex(use.orient == -1 ? 1 : -1);
}

void DomainCore::CheckedInsert(size_t position, KROCell* cell, int16_t orientation) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the domain was removed from its factory");
  CellCore* c = CheckCell(Factory(), cell, "the cell");
  CheckOrientation(orientation, "the orientation of a cell in a domain");
  if (c->Dim() != _low)
    KRORaiseTopObIn("TopObInDimension", "the cell's dimension is not the dimension of the domain's cells");
  if (_owner && c == _owner) KRORaiseTopObIn("TopObInDimension", "a cell cannot bound itself");
  // This must come before TakePending, which hands geometry over from the cell, so that a refused
  // insertion leaves that geometry where it was.
  CheckModifiable(this);
  KROGeometry *g = nullptr, *p1 = nullptr, *p2 = nullptr;
  // Pending geometry is looked up by owner and orientation, so a domain without an owner inserts
  // the cell with no geometry.
  if (_owner) c->TakePending(_owner, orientation, g, p1, p2);
  InsertUse(position, c, orientation, g, p1, p2);
  // TakePending handed over its uses; InsertUse took new ones.
  if (g) ObjectNode::Unuse(g);
  if (p1) ObjectNode::Unuse(p1);
  if (p2) ObjectNode::Unuse(p2);
}

// ------------------------------------------------------------------ KRODomain

void DomainCore::SetLocation(int16_t location) {
  if (location != 1 && location != -1 && location != 3)
    KRORaiseTopObIn("TopObInDomainKind", "a domain location is 1, -1 or 3");
  CheckModifiable(this);
  _location = location;
}

KROCell* DomainCore::GetOwningCell() const { return _owner ? _owner->Cell() : nullptr; }

KROCell* DomainCore::GetCell(int32_t i, int16_t* orientation) const {
  // Ranks start at 1 and positions in the list at 0, hence the subtraction below.
  if (i < 1 || i > Size()) KRORaiseTopObIn("TopObInRank", "the rank is outside the domain's cell uses");
  const CellUse& u = _uses[static_cast<size_t>(i - 1)];
  if (orientation) *orientation = u.orient;
  return u.cell->Cell();
}

int DomainCore::Owns(const KROCell* cell, int16_t* orientation) const {
  const CellCore* c = CoreOf(cell);
  int count = 0;
  int16_t o = 0;
  for (const CellUse& u : _uses)
    if (u.cell == c) {
      // A second use turns the reported orientation into 2, even if both uses have the same one:
      // uses +1 and -1 give 1, then 2. Further uses leave it at 2.
      o = count == 0 ? u.orient : 2;
      ++count;
    }
  // When the cell is not found, the caller's variable is left untouched.
  if (count && orientation) *orientation = o;
  return count ? 1 : 0;
}

// Reports the first use when the cell occurs several times. The rank is the one GetCell takes, and
// 0 means the cell is absent.
int32_t DomainCore::GetCellRank(const KROCell* cell, int16_t* orientation) const {
  const CellCore* c = CoreOf(cell);
  for (size_t i = 0; i < _uses.size(); ++i)
    if (_uses[i].cell == c) {
      if (orientation) *orientation = _uses[i].orient;
      return static_cast<int32_t>(i + 1);
    }
  return 0;
}

void DomainCore::AddCell(KROCell* cell, int16_t orientation) { CheckedInsert(_uses.size(), cell, orientation); }

void DomainCore::InsertAt(int32_t rank, KROCell* cell, int16_t orientation) {
  // The rank count + 1 is allowed and appends: with three uses, rank 4 becomes position 3, the end
  // of the list.
  if (rank < 1 || rank > Size() + 1) KRORaiseTopObIn("TopObInRank", "the rank is outside 1 .. count + 1");
  CheckedInsert(static_cast<size_t>(rank - 1), cell, orientation);
}

int DomainCore::RemoveCell(KROCell* cell) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the domain was removed from its factory");
  CellCore* c = CheckCell(Factory(), cell, "the cell");
  bool found = false;
  for (const CellUse& u : _uses) found = found || u.cell == c;
  // An absent cell returns 0 before the modifiable check, so asking to remove it from a frozen
  // domain is no error.
  if (!found) return 0;
  CheckModifiable(this);
  int n = 0;
  // Running from the back keeps the positions still to be visited valid while uses are erased. The
  // decrement sits in the test because the index is unsigned: with three uses the body sees 2, 1,
  // 0.
  for (size_t i = _uses.size(); i-- > 0;)
    if (_uses[i].cell == c) {
      EraseUse(i);
      ++n;
    }
  return n;
}

// Order and signs must change together to keep the chain joined. Uses a+, b+ become b-, a-: b- now
// ends at the vertex where b+ began, which is where a- starts.
void DomainCore::Invert() {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the domain was removed from its factory");
  CheckModifiable(this);
  std::reverse(_uses.begin(), _uses.end());
  for (CellUse& u : _uses) u.orient = static_cast<int16_t>(-u.orient);
  // The holders lists keep one entry per use; their order per domain does
  // not change with the order of the uses.
}

void DomainCore::Done() {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the domain was removed from its factory");
  if (_kind == KindLoop || _kind == KindWire) {
    const size_t n = _uses.size();
    // A loop also pairs its last edge with its first, a wire does not: four edges give 4 pairs in
    // a loop and 3 in a wire. The test for an empty wire keeps the unsigned n - 1 from wrapping
    // round.
    const size_t pairs = _kind == KindLoop ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < pairs; ++i) {
      CellCore* end = UseEnd(_uses[i]);
      CellCore* start = UseStart(_uses[(i + 1) % n]);
      // A missing vertex on either side is let through here, whereas IsClosed counts it as not
      // closed.
      if (end && start && end != start) {
        std::string text = "edges " + std::to_string(_uses[i].cell->Tag()) + " and " +
                           std::to_string(_uses[(i + 1) % n].cell->Tag()) + " do not share a vertex";
        KRORaiseTopObIn("TopObInNotHeadToTail", text.c_str());
      }
    }
  }
  _done = true;
}

// Works from the current uses and does not look at the done flag. An empty domain is not closed,
// and kinds other than loop, wire and shell give 0.
int DomainCore::IsClosed() const {
  switch (_kind) {
    case KindLoop: {
      if (_uses.empty()) return 0;
      for (size_t i = 0; i < _uses.size(); ++i) {
        CellCore* end = UseEnd(_uses[i]);
        CellCore* start = UseStart(_uses[(i + 1) % _uses.size()]);
        // A null start is caught too, since it differs from an end that is not null.
        if (!end || end != start) return 0;
      }
      return 1;
    }
    case KindWire: {
      if (_uses.empty()) return 0;
      CellCore* start = UseStart(_uses.front());
      // For a wire just the two extremes are compared; the joints in between are left to Done.
      return start && start == UseEnd(_uses.back()) ? 1 : 0;
    }
    case KindShell: {
      if (_uses.empty()) return 0;
      // Every edge of the faces used twice, with opposite orientations once
      // the faces' orientations in the shell are applied.
      std::vector<std::pair<CellCore*, int>> balance;
      for (const CellUse& fu : _uses)
        for (const DomainCore* loop : fu.cell->Domains()) {
          // Domains of a face that hold no edges, such as a vertex in the face, have no part in
          // the balance.
          if (loop->Low() != 1) continue;
          for (const CellUse& eu : loop->Uses()) {
            auto it = std::find_if(balance.begin(), balance.end(),
                                   [&](const std::pair<CellCore*, int>& p) { return p.first == eu.cell; });
            // The product is the edge's direction as seen from the shell: a reversed edge in a
            // reversed face counts as +1.
            int s = eu.orient * fu.orient;
            // One number holds both the sign sum and the count of uses. A forward use adds 1001
            // and a reversed one -999, so an opposite pair gives 2, two forward uses 2002 and a
            // single forward use 1001.
            if (it == balance.end())
              balance.emplace_back(eu.cell, s * 1000 + 1);
            else
              it->second += s * 1000 + 1;
          }
        }
      for (const auto& p : balance)
        if (p.second != 2) return 0;  // two uses whose signed sum is 0
      return 1;
    }
    default:
      return 0;
  }
}

// The set answers whether a cell was met before and the vector keeps the order of first meeting,
// so a vertex shared by two edges is listed once. Results are added to whatever the list already
// holds, and a negative dim selects all dimensions.
void DomainCore::GetAllCells(KROListPtrKROCell& cells, int16_t dim) const {
  std::unordered_set<const CellCore*> seen;
  std::vector<CellCore*> order;
  for (const CellUse& u : _uses) {
    if (seen.insert(u.cell).second) order.push_back(u.cell);
    std::vector<CellCore*> closure;
    u.cell->CollectClosure(closure);
    for (CellCore* c : closure)
      if (seen.insert(c).second) order.push_back(c);
  }
  for (CellCore* c : order)
    if (dim < 0 || c->Dim() == dim) cells.Append(c->Cell());
}

KROBody* DomainCore::GetBody(int32_t i) const {
  // Unlike GetCell, a rank out of range gives null here instead of raising.
  if (i < 1 || i > GetNbBodies()) return nullptr;
  return _bodies[static_cast<size_t>(i - 1)];
}

int DomainCore::IsModifiable() const { return HeldByFrozenBody(this) ? 0 : 1; }

void DomainCore::GetBoundingBox(KROMathBox& box) const {
  box.SetToEmpty();
  for (const CellUse& u : _uses) {
    KROMathBox b;
    u.cell->GetBoundingBox(b);
    box.AddInside(b);
  }
}

void DomainCore::SetOwner(CellCore* owner) {
  // The difference is worked out before the owner changes, with no owner counting as 0. Moving
  // from an owner with 2 frozen paths to one with 3 passes on 1; losing that second owner passes
  // on -3.
  const int delta = (owner ? owner->FrozenPaths() : 0) - (_owner ? _owner->FrozenPaths() : 0);
  _owner = owner;
  AddFrozenPaths(delta);
}

void DomainCore::AddBody(BodyImpl* body) {
  _bodies.push_back(body);
  if (body->Frozen()) AddFrozenPaths(1);
}

void DomainCore::RemoveBody(BodyImpl* body) {
  auto it = std::find(_bodies.begin(), _bodies.end(), body);
  // A body that is not listed must not lower the count, so this returns before the frozen test.
  if (it == _bodies.end()) return;
  _bodies.erase(it);
  if (body->Frozen()) AddFrozenPaths(-1);
}

void DomainCore::CarryFrozenPaths(int delta) {
  _frozenPaths += delta;
  // The change goes down once per use, so a cell used twice in this domain receives it twice.
  for (const CellUse& u : _uses) u.cell->AddFrozenPaths(delta);
}

// ------------------------------------------------------------------ wires

void DomainCore::GetExtremities(KROVertex** start, KROVertex** end) const {
  CellCore* s = _uses.empty() ? nullptr : UseStart(_uses.front());
  CellCore* e = _uses.empty() ? nullptr : UseEnd(_uses.back());
  if (s && s == e) s = e = nullptr;  // closed
  if (start) *start = s ? static_cast<KROVertex*>(s->Cell()) : nullptr;
  if (end) *end = e ? static_cast<KROVertex*>(e->Cell()) : nullptr;
}

int32_t DomainCore::GetNbVertices() const {
  if (_uses.empty()) return 0;
  // An open wire of 3 edges has 4 vertices; a closed one has 3, because the last edge ends on the
  // first vertex.
  return Size() + (IsClosed() ? 0 : 1);
}

KROVertex* DomainCore::GetVertex(int32_t i) const {
  if (i < 1 || i > GetNbVertices()) KRORaiseTopObIn("TopObInRank", "the rank is outside the wire's vertices");
  // Vertex i is the start of use i. The extra rank of an open wire, 4 for 3 edges, has no use of
  // its own and is the end of the last one.
  CellCore* v = i <= Size() ? UseStart(_uses[static_cast<size_t>(i - 1)]) : UseEnd(_uses.back());
  return v ? static_cast<KROVertex*>(v->Cell()) : nullptr;
}

// ------------------------------------------------------------------ loops

double DomainCore::CalcArea() const {
  if (_kind != KindLoop) KRORaiseTopObIn("TopObInDomainKind", "only a loop has an area");
  if (!_owner) KRORaiseTopObIn("TopObInNoFace", "the loop bounds no face");
  int16_t faceOrient = 1;
  KROSurface* surface = _owner->Surface(&faceOrient);
  // Sums the integral of u dv over the edges. For a unit square run counter-clockwise, the side at
  // u = 1 gives 1, the side at u = 0 gives 0, and the other two give 0 as v does not change, so
  // the total is 1. Run clockwise it is -1, and a face orientation of -1 flips the sign.
  double area = 0.0;
  for (const CellUse& u : _uses) {
    // The cast relies on the first geometry of a use in a loop being a pcurve.
    KROPCurve* pc = static_cast<KROPCurve*>(u.geom);
    if (!pc) {
      // A pcurve given to the edge for this face and side.
      pc = u.cell->GetGeometryOnFace(static_cast<KROFace*>(_owner->Cell()), u.orient, nullptr, nullptr, nullptr);
    }
    // A pcurve lying on another surface would give an area in unrelated coordinates, so it is
    // refused like a missing one. When the face has no surface this comparison is skipped.
    if (!pc || (surface && pc->GetSurface() != surface)) {
      std::string text = "edge " + std::to_string(u.cell->Tag()) + " has no pcurve on the face";
      KRORaiseTopObIn("TopObInNoPCurve", text.c_str());
    }
    double t0 = 0.0, t1 = 0.0;
    // The limits come in the edge's own direction; swapping them for a reversed use negates its
    // share of the sum.
    u.cell->PCurveEndParams(u, pc, t0, t1);
    // Along the loop: from the edge's start to its end for orientation +1.
    area += u.orient == -1 ? IntegrateUdV(pc, t1, t0) : IntegrateUdV(pc, t0, t1);
  }
  // Green: the area enclosed counter-clockwise is the integral of u dv.
  return area * faceOrient;
}

// ------------------------------------------------------------------ removal

void DomainCore::CollectLinks(std::vector<KROGeometry*>& out) const {
  for (const CellUse& u : _uses) {
    // A cell or geometry is listed once per use, so repeats are possible.
    out.push_back(const_cast<CellCore*>(u.cell)->Cell());
    if (u.geom) out.push_back(u.geom);
    if (u.p1) out.push_back(u.p1);
    if (u.p2) out.push_back(u.p2);
  }
}

void DomainCore::OnRemove() {
  // Nothing has changed yet: a domain a frozen body holds cannot go.
  CheckModifiable(this);
  // Out of the bodies and the cell that hold it, with their uses.
  std::vector<BodyImpl*> bodies = _bodies;
  // The loop walks a copy because RemoveBody erases from _bodies, which would upset a walk over
  // the list itself.
  for (BodyImpl* b : bodies) b->DetachDomain(this);
  // The uses themselves stay in place here; DropLinks is what gives them up.
  if (_owner) _owner->ForgetDomain(this);
}

// Erasing from the back means no remaining use has to be moved, and going through EraseUse
// releases cells, geometry and holder entries together.
void DomainCore::DropLinks() {
  while (!_uses.empty()) EraseUse(_uses.size() - 1);
}

}  // namespace kro_kernel

namespace kro_kernel {

// Swaps the cell under a use while its orientation, geometry and place in the order stay as they
// are. The caller must pass a valid position and a cell that fits, as nothing is checked.
void DomainCore::ReplaceUseCell(size_t position, CellCore* cell) {
  CellUse& use = _uses[position];
  CellCore* old = use.cell;
  // The new cell is taken before the old one is released, so passing the same cell again never
  // drops its last use midway.
  ObjectNode::Use(cell->Cell());
  cell->AddHolder(this);
  use.cell = cell;
  old->RemoveHolder(this);
  ObjectNode::Unuse(old->Cell());
}

}  // namespace kro_kernel
