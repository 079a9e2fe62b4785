// The border elements that relimit a ribbon: order, walks, location,
// sharpness and extrapolation vertices.
#include "KRORelimCandidateFaces.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORlmClasses.h"
#include "KROSupContact.h"
#include "KROTopOpIntError.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROBoundaryIterator.h"
#include "KROVertex.h"

namespace {

// The index walks add the direction to an index, so another value would skip elements or stand
// still.
[[noreturn]] void BadDirection() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

// Merges a record into the running value; false once both are 0.
bool Merge(const KROTopSharpness& r, KROTopSharpness& running, bool& first) {
  // The first record is copied whole. After that a field that disagrees drops to 0 and can't
  // recover, which is why callers may stop on false. For example (sharpness 2, convexity 1) merged
  // with (2, -1) gives (2, 0), and merging (1, -1) into that gives (0, 0).
  if (first) {
    running = r;
    first = false;
  } else {
    if (r.convexity != running.convexity) running.convexity = 0;
    if (r.sharpness != running.sharpness) running.sharpness = 0;
  }
  return running.sharpness != 0 || running.convexity != 0;
}

}  // namespace

// Only the sharpness records are owned here. Edges, faces, body, shell and parting element are
// just referenced and are not deleted.
KRORelimCandidateFaces::~KRORelimCandidateFaces() {
  for (int32_t i = 1; i <= _sharpness.Size(); ++i) delete static_cast<KROTopSharpness*>(_sharpness[i]);
  _body = nullptr;
  _shell = nullptr;
  _parting = nullptr;
}

// The four lists run in parallel with indices from 1, so they must grow together. The object takes
// over the sharpness record and deletes it later; a null one is evaluated by Record on first use.
void KRORelimCandidateFaces::AddBorderElement(KROEdge* edge, KROFace* initialFace, KROFace* relimFace,
                                              KROTopSharpness* sharpness) {
  _edges.Append(edge);
  _initial.Append(initialFace);
  _relim.Append(relimFace);
  _sharpness.Append(sharpness);
}

// The edge list sets the number of elements and shorter lists are padded with null: 3 edges with 2
// relimiting faces give a third element without one. Sharpness records are copied because each
// object deletes its own.
void KRORelimCandidateFaces::AddBorderElementsLists(const KROListPtrKROEdge& edges, const KROListPtrKROFace& initialFaces,
                                                    const KROListPtrKROFace& relimFaces,
                                                    const KRORawCollPV* sharpnesses) {
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    const KROTopSharpness* r =
        sharpnesses && i <= sharpnesses->Size() ? static_cast<const KROTopSharpness*>((*sharpnesses)[i]) : nullptr;
    AddBorderElement(edges[i], i <= initialFaces.Size() ? initialFaces[i] : nullptr,
                     i <= relimFaces.Size() ? relimFaces[i] : nullptr, r ? new KROTopSharpness(*r) : nullptr);
  }
}

// Elements are appended to whatever this object already holds, while the sort state, closure and
// global sharpness are taken over from the other object instead of being worked out again.
void KRORelimCandidateFaces::DuplicateContents(const KRORelimCandidateFaces& other) {
  _shell = other._shell;
  _body = other._body;
  _parting = other._parting;
  AddBorderElementsLists(other._edges, other._initial, other._relim, &other._sharpness);
  _sort = other._sort;
  _used = other._used;
  _closure = other._closure;
  _global = other._global;
  _globalKnown = other._globalKnown;
}

void KRORelimCandidateFaces::GetBorderElementsLists(KROListPtrKROEdge& edges, KROListPtrKROFace& initialFaces,
                                                    KROListPtrKROFace& relimFaces) const {
  edges = _edges;
  initialFaces = _initial;
  relimFaces = _relim;
}

// Counts distinct faces in order of first appearance, so A, A, B, A gives 2 and the list A, B. The
// list output is optional.
int KRORelimCandidateFaces::GetNumberOfDifferentRelimFaces(KROListPtrKROFace* faces) {
  KROListPtrKROFace distinct;
  for (int32_t i = 1; i <= _relim.Size(); ++i)
    if (distinct.Locate(_relim[i]) == 0) distinct.Append(_relim[i]);
  if (faces) *faces = distinct;
  return distinct.Size();
}

bool KRORelimCandidateFaces::IsSpecialFace(KROFace* face) {
  return _parting && _parting->IsPartingFace(face) != 0;
}

// ------------------------------------------------------------ sharpness

KROTopSharpness* KRORelimCandidateFaces::Record(int32_t i) {
  KROTopSharpness* r = static_cast<KROTopSharpness*>(_sharpness[i]);
  // Records are evaluated once and then served from the list, so later changes to the geometry
  // don't reach them.
  if (r) return r;
  r = new KROTopSharpness;
  KROEvalGlobalSharpness(_edges[i], _initial[i], _relim[i], *r, nullptr, _shell);
  // A record with sharpness 2 but no convexity gets a second evaluation, made on the relimiting
  // face.
  if (r->sharpness == 2 && r->convexity == 0) EvalGlobalConvexityOnFace(_edges[i], _relim[i], r->convexity, _shell);
  _sharpness[i] = r;
  return r;
}

// Overrides every element as well as the global value, so local queries give the same answer and
// Record has nothing left to evaluate. Each element needs its own copy because each is deleted
// separately.
void KRORelimCandidateFaces::SetGlobalSharpness(const KROTopSharpness& sharpness) {
  _global = sharpness;
  _globalKnown = 1;
  for (int32_t i = 1; i <= _sharpness.Size(); ++i) {
    delete static_cast<KROTopSharpness*>(_sharpness[i]);
    _sharpness[i] = new KROTopSharpness(sharpness);
  }
}

// The merged value is computed on the first call and kept. With no border element nothing is kept
// and the caller gets a default record.
void KRORelimCandidateFaces::GetGlobalSharpness(KROTopSharpness& sharpness) {
  if (!_globalKnown) {
    KROTopSharpness running;
    bool first = true;
    for (int32_t i = 1; i <= _edges.Size(); ++i) {
      const bool go = Merge(*Record(i), running, first);
      _global = running;
      _globalKnown = 1;
      // Both fields are 0 and stay so, hence the remaining elements need no evaluation.
      if (!go) break;
    }
  }
  sharpness = _globalKnown ? _global : KROTopSharpness();
}

// Merges the unbroken run of elements around index that share its relimiting face. With faces A,
// B, B, C and index 2, elements 2 and 3 count. An index out of range gives a default record.
void KRORelimCandidateFaces::GetLocalSharpness(int32_t index, KROTopSharpness& sharpness) {
  sharpness = KROTopSharpness();
  const int32_t n = _edges.Size();
  if (index < 1 || index > n) return;
  KROFace* face = _relim[index];
  KROTopSharpness running;
  bool first = true, go = true;
  for (int32_t i = index; i <= n && go && _relim[i] == face; ++i) go = Merge(*Record(i), running, first);
  // This walk starts at index again; merging the same record a second time changes nothing.
  for (int32_t i = index; i >= 1 && go && _relim[i] == face; --i) go = Merge(*Record(i), running, first);
  sharpness = running;
}

void KRORelimCandidateFaces::GetRelimCandidateFace(int32_t index, KROFace*& face, KROTopSharpness& sharpness) {
  face = nullptr;
  sharpness = KROTopSharpness();
  if (index < 1 || index > _edges.Size()) return;
  face = _relim[index];
  GetLocalSharpness(index, sharpness);
}

// ------------------------------------------------------------ order

int KRORelimCandidateFaces::Orientation(int32_t i, int16_t direction) {
  // The value 2 marks a side or orientation that could not be found, and leads to the result 0. A
  // usable result is 1 or -1: it tells whether a walk in the given direction leaves the edge by
  // its end or its start vertex.
  int16_t side = 2;
  KROCell* support = nullptr;
  int16_t cut = 2;
  // The side recorded by the parting element wins over the one read from the edge and its initial
  // face.
  if (_parting && _parting->IsCuttingEdge(_edges[i], support, &cut))
    side = cut;
  else if (_initial[i] && _edges[i]->IsOnBorder(_initial[i]))
    side = _edges[i]->GetSideOnFace(_initial[i]);
  int16_t inShell = 2;
  if (!_shell || !_initial[i] || !_shell->Owns(_initial[i], &inShell)) return 0;
  if ((side != 1 && side != -1) || (inShell != 1 && inShell != -1)) return 0;
  // Direction 1, side -1 and shell orientation -1 give 1; reversing the direction reverses the
  // result.
  return direction * side * inShell;
}

// Swaps all four lists so that an element never gets mixed with another one's faces or record.
// Equal or out of range indices change nothing.
void KRORelimCandidateFaces::SwapBorderElements(int32_t a, int32_t b) {
  const int32_t n = _edges.Size();
  if (a < 1 || b < 1 || a > n || b > n || a == b) return;
  std::swap(_edges[a], _edges[b]);
  std::swap(_initial[a], _initial[b]);
  std::swap(_relim[a], _relim[b]);
  std::swap(_sharpness[a], _sharpness[b]);
}

// Moves the block between a and b, given in either order, to just behind element m and keeps the
// order inside both parts. With A B C D E, a = 1, b = 2 and m = 5, the result is C D E A B. A
// block that reaches m or beyond is left alone.
void KRORelimCandidateFaces::MoveBorderElementsToEnd(int32_t a, int32_t b, int32_t m) {
  const int32_t n = _edges.Size();
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo < 1 || hi > n || m < 1 || m > n || hi >= m) return;
  // Rotate lo..m left by the count taken.
  const int32_t count = hi - lo + 1;
  for (int32_t r = 0; r < count; ++r)
    for (int32_t k = lo; k < m; ++k) SwapBorderElements(k, k + 1);
}

// Chains the elements so that each edge continues from the vertex where the one before it leaves.
// Orientations are all found first, so a failure returns false before anything has moved. Edges
// a-b, c-d, b-c, all with orientation 1, become a-b, b-c, c-d by one swap.
bool KRORelimCandidateFaces::SortBorderElements(int16_t direction) {
  if (direction != 1 && direction != -1) return false;
  if (_sort == direction) return true;
  const int32_t n = _edges.Size();
  std::vector<int> o(static_cast<size_t>(n + 1), 0);
  for (int32_t i = 1; i <= n; ++i) {
    o[static_cast<size_t>(i)] = Orientation(i, direction);
    if (o[static_cast<size_t>(i)] == 0) return false;
  }
  // The orientations must follow each swap of elements, or the exit vertex would be read from the
  // wrong end.
  auto swapO = [&o](int32_t a, int32_t b) { std::swap(o[static_cast<size_t>(a)], o[static_cast<size_t>(b)]); };
  int32_t m = n;
  // Every restart moves at least one element behind the chain being built:
  // at most n restarts.
  int restarts = 0;
  for (int32_t i = 1; i < m;) {
    KROVertex *start = nullptr, *end = nullptr;
    _edges[i]->GetVertices(&start, &end);
    // This is the vertex by which the walk leaves element i, and the next edge has to touch it.
    KROVertex* v = o[static_cast<size_t>(i)] == 1 ? end : start;
    int32_t j = 0;
    for (int32_t k = i + 1; k <= m && !j; ++k)
      if (v && v->IsOnBorder(_edges[k])) j = k;
    if (!j) {
      if (++restarts > n) break;
      // The chain 1..i can't be continued, so it is rotated behind the elements still to be
      // chained and m shrinks to protect it. For c-d, a-b, b-c the first pass finds nothing at d
      // and gives a-b, b-c, c-d with m = 2, and the next pass chains the first two.
      for (int32_t r = 0; r < i; ++r)
        for (int32_t k = 1; k < m; ++k) {
          SwapBorderElements(k, k + 1);
          swapO(k, k + 1);
        }
      m -= i;
      i = 1;
      continue;
    }
    if (j != i + 1) {
      SwapBorderElements(i + 1, j);
      swapO(i + 1, j);
    }
    ++i;
  }
  _sort = direction;
  // The first and last elements may have changed, so IsClosed has to look again.
  _closure = 0;
  return true;
}

// An unsorted list counts as open, since its first and last elements say nothing about the chain.
// _closure caches the answer: 0 unknown, 1 closed, 2 open. The list is closed when its first and
// last edges have a vertex in common.
bool KRORelimCandidateFaces::IsClosed() {
  if (_sort != 1 && _sort != -1) return false;
  if (_closure == 0) {
    const int32_t n = _edges.Size();
    bool closed = false;
    if (n > 0) {
      KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
      _edges[1]->GetVertices(&a0, &a1);
      _edges[n]->GetVertices(&b0, &b1);
      for (KROVertex* a : {a0, a1})
        for (KROVertex* b : {b0, b1}) closed = closed || (a && a == b);
    }
    _closure = closed ? 1 : 2;
  }
  return _closure == 1;
}

// Steps one element on, wrapping round only in a closed chain. With 4 elements, going from 4 in
// direction 1 gives 1 when closed and 5 when open. Outside 1..n the face is null, so callers must
// check the index before using it.
int32_t KRORelimCandidateFaces::GetNextIndexAndFace(int direction, int32_t index, KROFace** face) {
  if (direction != 1 && direction != -1) BadDirection();
  const int32_t n = _edges.Size();
  int32_t next = index + direction;
  if (IsClosed()) {
    if (next > n) next = 1;
    if (next < 1) next = n;
  }
  if (face) *face = next >= 1 && next <= n ? _relim[next] : nullptr;
  return next;
}

// Finds the next element with another relimiting face: for A, A, B, index 1 and direction 1 give
// 3. On an open chain next may become 0 or n + 1 when the walk runs off an end.
void KRORelimCandidateFaces::GetNextRelimCandidateIndex(int direction, int32_t index, int32_t& next) {
  if (direction != 1 && direction != -1) BadDirection();
  next = 0;
  const int32_t n = _edges.Size();
  if (index < 1 || index > n) return;
  KROFace* face = _relim[index];
  int32_t k = index;
  for (int32_t steps = 0; steps <= n; ++steps) {
    KROFace* at = nullptr;
    k = GetNextIndexAndFace(direction, k, &at);
    if (k < 1 || k > n) {
      next = k;
      return;
    }
    // A full turn met no other face, so next stays 0.
    if (k == index) return;
    if (at != face) {
      next = k;
      return;
    }
  }
}

// ------------------------------------------------------------ location

int32_t KRORelimCandidateFaces::LocateBorderCell(int direction, KROCell* cell) {
  if ((direction != 1 && direction != -1) || !cell) return 0;
  const int16_t dim = cell->GetDimension();
  if (dim == 1) {
    // An edge is found by identity, whatever the direction and the sort state.
    for (int32_t i = 1; i <= _edges.Size(); ++i)
      if (_edges[i] == cell) return i;
    return 0;
  }
  if (dim != 0) return 0;
  for (int32_t i = 1; i <= _edges.Size(); ++i) {
    int16_t inShell = 2;
    if (!_shell || !_initial[i] || !_shell->Owns(_initial[i], &inShell)) continue;
    const int o = Orientation(i, static_cast<int16_t>(direction));
    if (o == 0) continue;
    KROVertex *start = nullptr, *end = nullptr;
    _edges[i]->GetVertices(&start, &end);
    // Orientation works from the direction in which the list was sorted, so multiplying by the
    // sort makes direction relative to list order: 1 looks for the vertex by which an element is
    // left, -1 for the one by which it is entered. An unsorted list counts as sorted by 1.
    const int sort = _sort == 1 || _sort == -1 ? _sort : 1;
    if ((o * sort == 1 ? end : start) == cell) return i;
  }
  return 0;
}

// Tries the contact's link cell first, then its base face among the relimiting faces, and last the
// vertices next to the link. The result is an index from 1, 0 for nothing found, or -1 when
// several elements share the base face and there is no link to tell them apart.
int32_t KRORelimCandidateFaces::LocateContact(int direction, KROSupContact* contact, KROTopRibNuplet*) {
  if (!contact) return 0;
  KROCell* c = contact->GetLinkCell();
  int32_t r = LocateBorderCell(direction, c);
  if (r != 0) return r;
  r = 0;
  // r holds the index after a single match and -1 from the second match on.
  for (int32_t i = 1; i <= _relim.Size(); ++i)
    if (_relim[i] && _relim[i] == contact->GetBaseCell()) r = r == 0 ? i : -1;
  if (r >= 0 || !c) return r;
  KROCell* neighbours[2] = {nullptr, nullptr};
  if (c->GetDimension() == 1) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&a, &b);
    neighbours[0] = a;
    neighbours[1] = b;
  } else if (c->GetDimension() == 0 && contact->GetBaseCell() && contact->GetBaseCell()->GetDimension() == 2) {
    KROListPtrKROCell edges;
    KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(c), static_cast<KROFace*>(contact->GetBaseCell()), edges);
    if (edges.Size() != 2) return 0;
    for (int k = 0; k < 2; ++k) {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(edges[k + 1])->GetVertices(&a, &b);
      if (a != c && b != c) return 0;
      neighbours[k] = a == c ? b : a;
    }
  }
  const int32_t a = LocateBorderCell(direction, neighbours[0]);
  const int32_t b = LocateBorderCell(direction, neighbours[1]);
  // The answer counts only if exactly one neighbour leads to an element; two hits or none decide
  // nothing.
  if (a && !b) return a;
  if (b && !a) return b;
  return 0;
}

// Collects the edges of the body at the vertex that are not border elements themselves, each with
// one of its faces at the same position in the second list. Both outputs are cleared first and
// stay empty without a vertex or a body.
void KRORelimCandidateFaces::GetBnddEdges(KROVertex* vertex, KROFace*, KROListPtrKROEdge& edges,
                                          KROListPtrKROFace& faces) {
  edges.RemoveAll();
  faces.RemoveAll();
  if (!vertex || !_body) return;
  KROListPtrKROCell bounded;
  vertex->GetBnddCells(_body, bounded, 1);
  for (int32_t i = 1; i <= bounded.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(bounded[i]);
    if (_edges.Locate(e) != 0) continue;
    KROListPtrKROCell around;
    e->GetBnddCells(_body, around, 2);
    int initial = 0;
    for (int32_t k = 1; k <= around.Size(); ++k)
      if (_initial.Locate(static_cast<KROFace*>(around[k])) != 0) ++initial;
    // An edge between two initial faces lies inside the initial area, and an edge without faces
    // has nothing to pair with.
    if (initial > 1 || around.Size() == 0) continue;
    edges.Append(e);
    faces.Append(static_cast<KROFace*>(around[around.Size()]));
  }
}

// Appends without clearing, so the caller decides whether results add up. A closed edge with the
// vertex at both ends is added once.
void KRORelimCandidateFaces::GetAdjBorderEdges(KROVertex* vertex, KROListPtrKROEdge& edges) {
  for (int32_t i = 1; i <= _edges.Size(); ++i) {
    KROVertex *a = nullptr, *b = nullptr;
    _edges[i]->GetVertices(&a, &b);
    if (vertex && (a == vertex || b == vertex)) edges.Append(_edges[i]);
  }
}

// ------------------------------------------------------------ extrapolation vertices

bool KRORelimCandidateFaces::GetAdjCandFaceAtVertex(KROVertex* vertex, KROEdge* edge,
                                                    const KROListPtrKROCell& chainEdges,
                                                    const KROListPtrKROFace& chainInitFaces, KROFace*& adjFace,
                                                    KROEdge** adjEdge, KROFace** initFace) {
  adjFace = nullptr;
  if (adjEdge) *adjEdge = nullptr;
  if (initFace) *initFace = nullptr;
  // chainEdges and chainInitFaces are parallel, so the position of the edge also gives its initial
  // face.
  const int32_t at = edge ? chainEdges.Locate(edge) : 0;
  if (at == 0) return false;
  if (initFace) *initFace = chainInitFaces[at];
  KROListPtrKROEdge touching;
  GetAdjBorderEdges(vertex, touching);
  KROEdge* other = nullptr;
  for (int32_t k = 1; k <= touching.Size() && !other; ++k)
    if (touching[k] != edge) other = touching[k];
  if (adjEdge) *adjEdge = other;
  if (other) adjFace = _relim[_edges.Locate(other)];
  // Succeeds only if each output the caller asked for was found; outputs already set keep their
  // values on failure.
  return adjFace && (!initFace || *initFace) && (!adjEdge || *adjEdge);
}

// Splits the border edges relimited by the face into groups and reports the start and end vertex
// of each group where the face boundary has the wanted convexity. The collections are parallel,
// with one entry per group and null for an end that was rejected. Without a matching border edge
// they come back empty and the result is false.
bool KRORelimCandidateFaces::GetExtrapolationVertices(int16_t convexity, KROFace* face, KRORawCollPV& startVertices,
                                                      KRORawCollPV& endVertices, KRORawCollPV* startEdges,
                                                      KRORawCollPV* endEdges, KRORawCollPV* startAdjFaces,
                                                      KRORawCollPV* endAdjFaces, KRORawCollPV* startAdjEdges,
                                                      KRORawCollPV* endAdjEdges, KRORawCollPV* startInitFaces,
                                                      KRORawCollPV* endInitFaces) {
  KRORawCollPV* all[] = {&startVertices, &endVertices, startEdges, endEdges, startAdjFaces,
                         endAdjFaces,   startAdjEdges, endAdjEdges, startInitFaces, endInitFaces};
  for (KRORawCollPV* c : all)
    if (c) c->RemoveAll();
  KROListPtrKROCell collected;
  KROListPtrKROFace initFaces;
  // An edge is taken only once, which keeps collected and initFaces aligned.
  for (int32_t i = 1; i <= _edges.Size(); ++i)
    if (face && _relim[i] == face && collected.Locate(_edges[i]) == 0) {
      collected.Append(_edges[i]);
      initFaces.Append(_initial[i]);
    }
  if (collected.Size() == 0) return false;
  KRODomain* loop = face->GetDomainOfBorderCell(collected[1]);
  KROListPtrKROCell grouped;
  KRORawColllong counts;
  KROTopTools::GroupCells(collected, grouped, counts);
  // Boundary order of the face's edges, for the edges before and after.
  KROListPtrKROCell around;
  {
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    while (KROCell* c = it->Next())
      if (c->GetDimension() == 1) around.Append(c);
  }
  bool ok = true, kept = false;
  int32_t from = 1;
  for (int32_t k = 1; k <= counts.Size(); ++k) {
    KROListPtrKROCell chain;
    // The groups lie one after another in grouped: counts 2 and 3 give entries 1 to 2 and then 3
    // to 5.
    for (int32_t j = 0; j < counts[k]; ++j) chain.Append(grouped[from + j]);
    from += counts[k];
    KROVertex *sv = nullptr, *ev = nullptr;
    KROEdge *se = nullptr, *ee = nullptr;
    ok = GetBorderVertices(chain, face, sv, ev, &se, &ee);
    KROFace *saf = nullptr, *eaf = nullptr, *sif = nullptr, *eif = nullptr;
    KROEdge *sae = nullptr, *eae = nullptr;
    if (ok && startAdjFaces) ok = GetAdjCandFaceAtVertex(sv, se, collected, initFaces, saf, &sae, &sif);
    if (ok && endAdjFaces) ok = GetAdjCandFaceAtVertex(ev, ee, collected, initFaces, eaf, &eae, &eif);
    // Without a loop there is no convexity test, and the vertices found are kept as they are.
    if (loop) {
      const int16_t location = loop->GetLocation();
      for (int end = 0; end < 2; ++end) {
        KROEdge* e = end == 0 ? se : ee;
        KROVertex* v = end == 0 ? sv : ev;
        if (!e || !v) continue;
        const int16_t s = e->GetSideOnFace(face);
        KROVertex *e0 = nullptr, *e1 = nullptr;
        e->GetVertices(&e0, &e1);
        const int32_t at = around.Locate(e);
        const int32_t count = around.Size();
        // The neighbours wrap round: with 4 edges, the one before edge 1 is edge 4.
        KROEdge* before = at ? static_cast<KROEdge*>(around[at == 1 ? count : at - 1]) : nullptr;
        KROEdge* after = at ? static_cast<KROEdge*>(around[at == count ? 1 : at + 1]) : nullptr;
        // Decides whether the boundary runs through e towards v. If so, the corner at v lies
        // between e and the next edge, otherwise between the previous edge and e. The test turns
        // round with the location of the loop and with the side of the edge.
        const bool forward = (location == 1 && ((v == e1 && s == 1) || (v == e0 && s == -1))) ||
                             (location == -1 && ((v == e0 && s == 1) || (v == e1 && s == -1)));
        KROEdge* first = forward ? e : before;
        KROEdge* second = forward ? after : e;
        KROVertex* other = nullptr;
        KROVertex* shared = first && second ? GetSharedVertex(first, second, 0, &other) : nullptr;
        // Two edges may meet at both ends, so v may be either of the vertices returned.
        if (shared != v && other != v) {
          ok = false;
          continue;
        }
        bool fold = false;
        const int c = ComputeVertexConvexityInFace(v, first, second, loop, face, fold);
        // A different convexity drops only this end with its edges and faces; the other end of the
        // group is judged separately.
        if (ok && c != convexity) {
          if (end == 0) {
            sv = nullptr, se = nullptr, saf = nullptr, sae = nullptr, sif = nullptr;
          } else {
            ev = nullptr, ee = nullptr, eaf = nullptr, eae = nullptr, eif = nullptr;
          }
        }
      }
    }
    // Null ends are appended too, so that one index means the same group in all collections.
    startVertices.Append(sv);
    endVertices.Append(ev);
    if (startEdges) startEdges->Append(se);
    if (endEdges) endEdges->Append(ee);
    if (startAdjFaces) startAdjFaces->Append(saf);
    if (endAdjFaces) endAdjFaces->Append(eaf);
    if (startAdjEdges) startAdjEdges->Append(sae);
    if (endAdjEdges) endAdjEdges->Append(eae);
    if (startInitFaces) startInitFaces->Append(sif);
    if (endInitFaces) endInitFaces->Append(eif);
    kept = kept || sv || ev;
  }
  return ok && kept;
}

// Returns the first group with at least one vertex left, so one of the two vertices may still be
// null. On 0 both vertices are null and the optional outputs are not written.
unsigned char KRORelimCandidateFaces::GetFirstExtrapolationVertices(
    int16_t convexity, KROFace* face, KROVertex*& startVertex, KROVertex*& endVertex, KROEdge** startEdge,
    KROEdge** endEdge, KROFace** startAdjFace, KROFace** endAdjFace, KROEdge** startAdjEdge, KROEdge** endAdjEdge,
    KROFace** startInitFace, KROFace** endInitFace) {
  startVertex = endVertex = nullptr;
  KRORawCollPV sv, ev, se, ee, saf, eaf, sae, eae, sif, eif;
  // The adjacent edges and initial faces of an end are looked up only along with its adjacent
  // face, so they stay null unless that face is requested too.
  if (!GetExtrapolationVertices(convexity, face, sv, ev, &se, &ee, startAdjFace ? &saf : nullptr,
                                endAdjFace ? &eaf : nullptr, &sae, &eae, &sif, &eif))
    return 0;
  for (int32_t k = 1; k <= sv.Size(); ++k) {
    if (!sv[k] && !ev[k]) continue;
    startVertex = static_cast<KROVertex*>(sv[k]);
    endVertex = static_cast<KROVertex*>(ev[k]);
    if (startEdge) *startEdge = static_cast<KROEdge*>(se[k]);
    if (endEdge) *endEdge = static_cast<KROEdge*>(ee[k]);
    if (startAdjFace) *startAdjFace = static_cast<KROFace*>(saf[k]);
    if (endAdjFace) *endAdjFace = static_cast<KROFace*>(eaf[k]);
    if (startAdjEdge) *startAdjEdge = k <= sae.Size() ? static_cast<KROEdge*>(sae[k]) : nullptr;
    if (endAdjEdge) *endAdjEdge = k <= eae.Size() ? static_cast<KROEdge*>(eae[k]) : nullptr;
    if (startInitFace) *startInitFace = k <= sif.Size() ? static_cast<KROFace*>(sif[k]) : nullptr;
    if (endInitFace) *endInitFace = k <= eif.Size() ? static_cast<KROFace*>(eif[k]) : nullptr;
    return 1;
  }
  return 0;
}
