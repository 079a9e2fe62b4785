// The complementary faces of a relimitation, with their cutting edges.
#include <algorithm>

#include "KROComplFace.h"
#include "KROLoop.h"
#include "KROSewing.h"

// Keeps five parallel vectors in which one slot ties an initial face to its complementary face,
// link loop, cutting edges and edge kinds. AddComplFace finds or opens the entry by the
// complement's initial loop, and RemoveEdge drops it once both its lists are empty. Positions
// handed out count from 1, so 0 means not found.
KROSewingCompl::~KROSewingCompl() = default;

// Copies the list pointers, not the lists: an edge added to an existing entry through one object
// shows in the other. The owning vectors are left out.
KROSewingCompl::KROSewingCompl(const KROSewingCompl& other)
    : _initialFaces(other._initialFaces),
      _complFaces(other._complFaces),
      _linkLoops(other._linkLoops),
      _edges(other._edges),
      _kinds(other._kinds) {}

KROSewingCompl& KROSewingCompl::operator=(const KROSewingCompl& other) {
  if (this == &other) return *this;
  _initialFaces = other._initialFaces;
  _complFaces = other._complFaces;
  _linkLoops = other._linkLoops;
  _edges = other._edges;
  _kinds = other._kinds;
  return *this;
}

int KROSewingCompl::FindByLinkLoop(const KRODomain* loop) const {
  if (!loop) return 0;
  for (size_t i = 0; i < _linkLoops.size(); ++i)
    if (_linkLoops[i] == loop) return static_cast<int>(i + 1);
  return 0;
}

int KROSewingCompl::FindByInitialFace(const KROFace* face) const {
  if (!face) return 0;
  for (size_t i = 0; i < _initialFaces.size(); ++i)
    if (_initialFaces[i] == face) return static_cast<int>(i + 1);
  return 0;
}

// All five vectors must grow together, or later slots would pair the wrong faces and lists.
void KROSewingCompl::Append(KROFace* initial, KROFace* complement, KRODomain* loop, KROListPtrKROEdge* edges,
                            KRORawCollint* kinds) {
  _initialFaces.push_back(initial);
  _complFaces.push_back(complement);
  _linkLoops.push_back(loop);
  _edges.push_back(edges);
  _kinds.push_back(kinds);
}

// Later entries move down by one, so positions obtained earlier go stale. The owned lists
// themselves are not freed here.
void KROSewingCompl::RemoveEntry(int i) {
  const auto at = static_cast<std::ptrdiff_t>(Index(i));
  _initialFaces.erase(_initialFaces.begin() + at);
  _complFaces.erase(_complFaces.begin() + at);
  _linkLoops.erase(_linkLoops.begin() + at);
  _edges.erase(_edges.begin() + at);
  _kinds.erase(_kinds.begin() + at);
}

int KROSewingCompl::AddComplFace(KROComplFace& complement, KROEdge* edge, short kind) {
  const int found = FindByLinkLoop(complement.GetInitialLoop());
  if (!found) {
    auto edges = std::make_unique<KROListPtrKROEdge>();
    auto kinds = std::make_unique<KRORawCollint>();
    edges->Append(edge);
    kinds->Append(kind);
    // The raw pointers are taken before the moves below; moving a unique_ptr leaves its list at
    // the same address.
    Append(complement.GetInitialFace(), complement.GetComplementaryFace(), complement.GetInitialLoop(), edges.get(),
           kinds.get());
    _ownedEdges.push_back(std::move(edges));
    _ownedKinds.push_back(std::move(kinds));
    return GetNbEntries();
  }
  if (!edge) return found;
  KROListPtrKROEdge& edges = *GetCuttingEdges(found);
  KRORawCollint& kinds = *GetEdgeKinds(found);
  // An edge cuts its complementary face once.
  if (edges.Locate(edge)) return found;
  // With kinds 1, 2, 1, a new edge of kind 2 removes positions 3 and 1, leaving 2, 2 after the
  // append. Going backwards keeps the positions still to visit unchanged.
  if (kind == 2) {
    // A side computed while sewing replaces the sides given.
    for (int32_t k = kinds.Size(); k >= 1; --k)
      if (kinds[k] != 2) {
        if (k <= edges.Size()) edges.RemovePosition(k);
        kinds.RemovePosition(k);
      }
  }
  edges.Append(edge);
  kinds.Append(kind);
  return found;
}

// True means that the whole entry went, not merely that the edge was removed.
bool KROSewingCompl::RemoveEdge(KROEdge* edge, KROComplFace& complement) {
  const int found = FindByLinkLoop(complement.GetInitialLoop());
  if (!found) return false;
  KROListPtrKROEdge& edges = *GetCuttingEdges(found);
  KRORawCollint& kinds = *GetEdgeKinds(found);
  const int32_t at = edges.Locate(edge);
  if (at >= 1) {
    edges.RemovePosition(at);
    if (at <= kinds.Size()) kinds.RemovePosition(at);
  }
  if (edges.Size() != 0 || kinds.Size() != 0) return false;
  RemoveEntry(found);
  return true;
}

bool KROSewingCompl::IsSharedByCuttingEdges(KROEdge* edge) const {
  for (const KROListPtrKROEdge* edges : _edges)
    if (edges && edges->Locate(edge) >= 1) return true;
  return false;
}

bool KROSewingCompl::IsSharedByCuttingEdges(const KROListPtrKROEdge* edges) const {
  if (!edges) return false;
  for (int32_t i = 1; i <= edges->Size(); ++i)
    if (IsSharedByCuttingEdges((*edges)[i])) return true;
  return false;
}
