// Boundary, bounded-cells and radial iterators.
#include <algorithm>

#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROBrepInternal.h"
#include "KROVertexRadialIterator.h"

namespace kro_kernel {

namespace {

// ------------------------------------------------------------------ boundary

class BoundaryIteratorImpl : public KROBoundaryIterator {
 public:
  explicit BoundaryIteratorImpl(const CellCore* cell) : _cell(cell) {}
  // Made and deleted at every walk of a boundary: in the thread's kept
  // blocks.
  static void* operator new(size_t bytes) { return SmallBlocks::Take(bytes); }
  static void operator delete(void* p, size_t bytes) noexcept { SmallBlocks::Give(p, bytes); }
  // The duplicate gets the same cell but not the position: it starts again at the first use of the
  // first domain.
  KROBoundaryIterator* Duplicate() const override { return new BoundaryIteratorImpl(_cell); }
  KROCell* GetElement() const override { return _cell ? const_cast<CellCore*>(_cell)->Cell() : nullptr; }
  // A null cell leaves the iterator without an element, and Next then returns null at once. The
  // cursor goes back to the start, since its two indices mean nothing in another cell's domains.
  void SetElement(KROCell* cell) override {
    _cell = cell ? CheckCell(nullptr, cell, "the cell") : nullptr;
    Reset();
  }
  void Reset() override {
    _domain = 0;
    _use = 0;
  }
  // Walks with a two-level cursor, a domain and a use within it. The cell's domains are read live
  // and not from a copy, so uses added or erased between two calls shift what comes next. At the
  // end null is returned and the output arguments keep their former values.
  KROCell* Next(int16_t* orientation, KRODomain** domain, int16_t* newDomain) override {
    if (!_cell || _cell->Removed()) return nullptr;
    const DomainRefs& domains = _cell->Domains();
    while (_domain < domains.size()) {
      const DomainCore* d = domains[_domain];
      if (_use < d->Uses().size()) {
        const CellUse& u = d->Uses()[_use];
        if (orientation) *orientation = u.orient;
        if (domain) *domain = const_cast<DomainCore*>(d)->Domain();
        // Set on the first use of a domain: with loops of 4 and 3 edges, calls 1 and 5 give 1 and
        // the others 0. A domain without uses gives no call at all, so nothing marks it.
        if (newDomain) *newDomain = _use == 0 ? 1 : 0;
        ++_use;
        return u.cell->Cell();
      }
      ++_domain;
      _use = 0;
    }
    return nullptr;
  }

 private:
  const CellCore* _cell;
  size_t _domain = 0;
  size_t _use = 0;
};

// ------------------------------------------------------------------ bounded cells

class BoundedCellsIteratorImpl : public KROBoundedCellsIterator {
 public:
  BoundedCellsIteratorImpl(const CellCore* cell, BodyImpl* body) : _cell(cell), _body(body) { Reset(); }
  void SetElement(KROCell* cell, KROBody* body) override {
    _cell = cell ? CheckCell(nullptr, cell, "the cell") : nullptr;
    _body = body ? CheckBody(nullptr, body, "the body") : nullptr;
    Reset();
  }
  // Takes the bounded cells once, as a list that Next replays. Cells bounded after this call show
  // up only after another Reset. A null or removed cell gives an empty list.
  void Reset() override {
    _entries.clear();
    _next = 0;
    if (_cell && !_cell->Removed()) _cell->GetBounded(_body, _entries);
  }
  KROCell* Next(int16_t* orientation, KRODomain** domain) override {
    while (_next < _entries.size()) {
      const CellCore::Bounded& b = _entries[_next++];
      // The list can be older than the model: a cell removed since Reset is passed over.
      if (b.cell->Removed()) continue;
      // The orientation is 0 when the cell is used more than once by the bounded one, as
      // GetBounded sets it. The domain is the first one found for that bounded cell.
      if (orientation) *orientation = b.orient;
      if (domain) *domain = b.domain->Domain();
      return b.cell->Cell();
    }
    return nullptr;
  }
  KROBoundedCellsIterator* Duplicate() const override { return new BoundedCellsIteratorImpl(_cell, _body); }
  KROBody* GetBody() const override { return _body; }
  KROCell* GetElement() const override { return _cell ? const_cast<CellCore*>(_cell)->Cell() : nullptr; }

 private:
  const CellCore* _cell;
  BodyImpl* _body;
  std::vector<CellCore::Bounded> _entries;
  size_t _next = 0;
};

// ------------------------------------------------------------------ radial

class RadialIteratorImpl : public KROVertexRadialIterator {
 public:
  // The fan is worked out here already, so Next can be called without a Reset.
  RadialIteratorImpl(const CellCore* vertex, BodyImpl* body) : _vertex(vertex), _body(body) { Reset(); }
  KROVertex* GetElement() const override { return static_cast<KROVertex*>(const_cast<CellCore*>(_vertex)->Cell()); }
  KROBody* GetBody() const override { return _body; }

  // A null edge drops the chosen start, whatever the face. Otherwise both are needed, and some
  // corner of that face must leave the vertex along that edge.
  void SetStart(KROEdge* edge, KROFace* face) override {
    if (!edge) {
      _startEdge = _startFace = nullptr;
      Reset();
      return;
    }
    const CellCore* e = CheckCell(_vertex->Factory(), edge, "the start edge");
    const CellCore* f = CheckCell(_vertex->Factory(), face, "the start face");
    // The corners are rebuilt before the search, as the topology may have changed since the last
    // Reset. The start fields are set only after the check, so a refused start leaves the former
    // one in place.
    BuildCorners();
    if (FindCorner(e, f, nullptr) < 0)
      KRORaiseTopObIn("TopObInRadialStart", "the face's loop does not leave the vertex along the edge");
    _startEdge = e;
    _startFace = f;
    Reset();
  }

  // Computes the whole fan in advance and puts it in _out. A start given to SetStart is kept and
  // used again.
  void Reset() override {
    _out.clear();
    _next = 0;
    if (!_vertex || _vertex->Removed()) return;
    BuildCorners();
    Walk();
  }

  KROCell* Next(int16_t* orientation) override {
    if (_next >= _out.size()) return nullptr;
    const Item& it = _out[_next++];
    if (orientation) *orientation = it.orient;
    return it.cell->Cell();
  }

 private:
  // A face's passage through the vertex: its loop arrives along one edge and
  // leaves along the next (taken along the face's orientation in its shell).
  struct Corner {
    CellCore* face;
    // The edges in the order of the walk: Walk steps from one corner to the corner whose leaving
    // edge is this one's arriving edge.
    CellCore* leaving;
    CellCore* arriving;
    // Null when no shell of the body holds the face. Such faces are linked among themselves, as
    // Walk compares shells for equality.
    const DomainCore* shell;
    int16_t orient;  // the face's orientation in its shell
  };
  struct Item {
    CellCore* cell;
    int16_t orient;
  };

  // Climbs from the vertex to its edges and from these to their faces, within the body when there
  // is one.
  void BuildCorners() {
    _edges.clear();
    _corners.clear();
    std::vector<CellCore::Bounded> edges;
    _vertex->GetBounded(_body, edges);
    for (const CellCore::Bounded& b : edges)
      if (b.cell->Dim() == 1) _edges.push_back(b);
    // A face usually comes up through two edges of the vertex. It is kept once, or its corners
    // would be entered twice.
    std::vector<CellCore*> faces;
    for (const CellCore::Bounded& e : _edges) {
      std::vector<CellCore::Bounded> around;
      e.cell->GetBounded(_body, around);
      for (const CellCore::Bounded& f : around)
        if (f.cell->Dim() == 2 && std::find(faces.begin(), faces.end(), f.cell) == faces.end())
          faces.push_back(f.cell);
    }
    for (CellCore* f : faces) AddCorners(f);
  }

  void AddCorners(CellCore* face) {
    // The face's shell in the body and its orientation there.
    const DomainCore* shell = nullptr;
    // Stays 1 for a face that is in no shell of the body.
    int16_t orient = 1;
    // The first shell that fits is taken and the search ends there.
    for (const DomainCore* h : face->Holders()) {
      if (h->Kind() != KindShell) continue;
      if (_body && !BodyHoldsDomain(_body, h)) continue;
      shell = h;
      for (const CellUse& u : h->Uses())
        if (u.cell == face) orient = u.orient;
      break;
    }
    // Normals outwards for the shell of a volume (side -1 is outwards).
    const int16_t along = shell && shell->Location() != 3 ? static_cast<int16_t>(-orient) : orient;
    for (const DomainCore* loop : face->Domains()) {
      if (loop->Kind() != KindLoop) continue;
      const CellUses& uses = loop->Uses();
      const size_t n = uses.size();
      // Pairs each use with the one after it, the last with the first: with 4 uses, i = 3 pairs
      // use 3 with use 0. A loop of one closed edge pairs its use with itself.
      for (size_t i = 0; i < n; ++i) {
        const CellUse& in = uses[i];
        const CellUse& out = uses[(i + 1) % n];
        if (DomainCore::UseEnd(in) != _vertex || DomainCore::UseStart(out) != _vertex) continue;
        Corner c{face, out.cell, in.cell, shell, orient};
        // Run backwards, the loop comes in along the edge it would have left by, so the two edges
        // change places.
        if (along == -1) std::swap(c.leaving, c.arriving);
        _corners.push_back(c);
      }
    }
  }

  // The first corner that leaves along the edge, or -1. A null face accepts corners of any face,
  // and a null not_ excludes none.
  int FindCorner(const CellCore* leaving, const CellCore* face, const Corner* not_) const {
    for (size_t i = 0; i < _corners.size(); ++i) {
      const Corner& c = _corners[i];
      if (c.leaving != leaving || (face && c.face != face) || &c == not_) continue;
      return static_cast<int>(i);
    }
    return -1;
  }

  // 0 stands both for an edge that is not at the vertex and for one that meets it at both ends.
  int16_t SideOf(const CellCore* edge) const {
    for (const CellCore::Bounded& b : _edges)
      if (b.cell == edge) return b.orient;
    return 0;
  }

  // Counts distinct faces: a face that uses the edge twice, across a seam, comes once from
  // GetBounded.
  int NbFaces(const CellCore* edge) const {
    std::vector<CellCore::Bounded> around;
    edge->GetBounded(_body, around);
    int n = 0;
    for (const CellCore::Bounded& f : around) n += f.cell->Dim() == 2 ? 1 : 0;
    return n;
  }

  // Fills _out with edge, face, edge, face and so on around the vertex. Three faces in a closed
  // fan give 6 items. In an open fan they give 7, as the last free edge is added.
  void Walk() {
    // Without a face there is nothing to turn around: the edges alone are listed, in the order
    // found.
    if (_corners.empty()) {
      for (const CellCore::Bounded& e : _edges) _out.push_back(Item{e.cell, e.orient});
      return;
    }
    int start = -1;
    if (_startEdge) start = FindCorner(_startEdge, _startFace, nullptr);
    // Without a chosen start, an edge with a single face is preferred. The walk goes one way only,
    // so starting an open fan in its middle would lose the faces before it. A free edge that only
    // arrives has no corner leaving along it, and the next edge is tried.
    for (size_t i = 0; start < 0 && i < _edges.size(); ++i)
      if (NbFaces(_edges[i].cell) == 1) start = FindCorner(_edges[i].cell, nullptr, nullptr);
    for (size_t i = 0; start < 0 && i < _edges.size(); ++i) start = FindCorner(_edges[i].cell, nullptr, nullptr);
    if (start < 0) start = 0;
    // Ends the walk when a closed fan comes back to a corner already listed, which would otherwise
    // go round forever.
    std::vector<bool> visited(_corners.size(), false);
    int current = start;
    while (current >= 0 && !visited[static_cast<size_t>(current)]) {
      visited[static_cast<size_t>(current)] = true;
      const Corner& c = _corners[static_cast<size_t>(current)];
      _out.push_back(Item{c.leaving, SideOf(c.leaving)});
      _out.push_back(Item{c.face, c.orient});
      // The other face of the arriving edge in the same shell.
      // (The same face again only across a seam.)
      int next = -1, same = -1;
      // Another face wins at once. A corner of the same face is only remembered, and used when no
      // other face leaves along the arriving edge.
      for (size_t i = 0; i < _corners.size(); ++i) {
        const Corner& k = _corners[i];
        if (static_cast<int>(i) == current || k.leaving != c.arriving || k.shell != c.shell) continue;
        if (k.face != c.face) {
          next = static_cast<int>(i);
          break;
        }
        if (same < 0) same = static_cast<int>(i);
      }
      if (next < 0) next = same;
      if (next < 0) {
        _out.push_back(Item{c.arriving, SideOf(c.arriving)});  // a free edge ends the fan
        break;
      }
      current = next;
    }
  }

  const CellCore* _vertex;
  BodyImpl* _body;
  const CellCore* _startEdge = nullptr;
  const CellCore* _startFace = nullptr;
  std::vector<CellCore::Bounded> _edges;
  // Rebuilt by SetStart and Reset. Walk links its corners by their index here.
  std::vector<Corner> _corners;
  std::vector<Item> _out;
  size_t _next = 0;
};

}  // namespace

KROBoundaryIterator* CellCore::CreateBoundaryIterator() const { return new BoundaryIteratorImpl(this); }

KROBoundedCellsIterator* CellCore::CreateBoundedCellsIterator(KROBody* body) const {
  // A null body means no restriction: cells bounded in any body, or in none, are then visited.
  BodyImpl* b = body ? CheckBody(Factory(), body, "the body") : nullptr;
  return new BoundedCellsIteratorImpl(this, b);
}

KROVertexRadialIterator* CellCore::CreateRadialIterator(KROBody* body) const {
  BodyImpl* b = body ? CheckBody(Factory(), body, "the body") : nullptr;
  return new RadialIteratorImpl(this, b);
}

}  // namespace kro_kernel
