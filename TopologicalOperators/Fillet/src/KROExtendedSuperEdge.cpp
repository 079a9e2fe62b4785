// The unit of the ordering of fillets at shared vertices.
#include "KROExtendedSuperEdge.h"

#include <algorithm>

#include "KROAttributeStore.h"
#include "KRODomain.h"
#include "KROPropagationEdge.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"

// Gathers the edges of one or more ribbons into a single oriented chain and records which other
// chains must be done before it and which face stops it at each end. Edges, orientations and the
// two face lists are parallel and 1-based, so every insertion has to touch all four at the same
// place. The first ribbon with a chain fixes the body, the shell and the two end vertices; later
// ones extend the chain through AddEdge. Finding faces and stops needs that shell, so ribbons must
// be set first.
KROExtendedSuperEdge::KROExtendedSuperEdge() : _id(KROGiveUniqueAttributeKey()) {}

KROExtendedSuperEdge::KROExtendedSuperEdge(KROEdgeRibbon* ribbon) : KROExtendedSuperEdge() {
  if (ribbon) _ribbons.Append(ribbon);
}

// The memberwise copy keeps the same _id as its source, whereas a default-constructed object draws
// a new one.
KROExtendedSuperEdge::KROExtendedSuperEdge(const KROExtendedSuperEdge& other) = default;

KROExtendedSuperEdge& KROExtendedSuperEdge::operator=(const KROExtendedSuperEdge& other) {
  if (&other == this) return *this;
  for (int32_t i = 1; i <= other._ribbons.Size(); ++i) _ribbons.Append(other._ribbons[i]);
  _before.clear();
  _stopping.clear();
  // A null source does not hand over its id: SetNull draws a new one and clears the radius and the
  // stops.
  if (other._null) {
    SetNull();
    return *this;
  }
  _before = other._before;
  _stopping = other._stopping;
  _radius = other._radius;
  _stopEnd = other._stopEnd;
  _stopStart = other._stopStart;
  _id = other._id;
  return *this;
}

// Both faces come back null without a shell, and either may stay null when too few faces are
// found. For orientation -1, the first face on whose side the edge reads -1 becomes the first one.
void KROExtendedSuperEdge::FacesOf(KROEdge* edge, int16_t orientation, KROFace*& first, KROFace*& second) const {
  first = second = nullptr;
  if (!_shell) return;
  KROListPtrKROCell around;
  KROTopTools::GetBnddFacesOnShell(edge, _shell, around);
  for (int32_t i = 1; i <= around.Size(); ++i) {
    KROFace* f = static_cast<KROFace*>(around[i]);
    // The first face runs the edge the way the chain does.
    if (!first && edge->GetSideOnFace(f) == orientation)
      first = f;
    else if (!second)
      second = f;
  }
}

void KROExtendedSuperEdge::SetRibbon(KROEdgeRibbon* ribbon) {
  if (!ribbon) return;
  _ribbons.Append(ribbon);
  KROPropagationEdge* chain = ribbon->GetSA();
  if (!chain) return;
  // The body is already known, so this is a further ribbon: each edge joins at the end it touches,
  // and an edge touching neither end is left out.
  if (_body) {
    for (int i = 1; i <= chain->GetNbEdges(); ++i) AddEdge(chain->GetEdge(i));
    return;
  }
  _body = ribbon->GetSupportBody();
  // The shell must be set before the loop below, since FacesOf looks for the faces on it.
  _shell = ribbon->GetInitialShell();
  _start = chain->GetStartVertex();
  _end = chain->GetEndVertex();
  for (int i = 1; i <= chain->GetNbEdges(); ++i) {
    int16_t o = 1;
    KROEdge* e = chain->GetEdge(i, &o);
    KROFace *f1 = nullptr, *f2 = nullptr;
    FacesOf(e, o, f1, f2);
    _edges.Append(e);
    _orientations.Append(o);
    _faces1.Append(f1);
    _faces2.Append(f2);
  }
}

void KROExtendedSuperEdge::SetRibbons(const KROListPtrKROEdgeRibbon& ribbons) {
  for (int32_t i = 1; i <= ribbons.Size(); ++i) SetRibbon(ribbons[i]);
}

// Returns 1 when the edge was added, 0 when it is null, already present or touches neither end.
// The end is tested before the start, so an edge that closes the loop is appended. For a chain
// from A to B, an edge (C, B) is appended with orientation -1 and the end moves to C; an edge (C,
// A) goes in front with orientation 1 and the start moves to C.
int KROExtendedSuperEdge::AddEdge(KROEdge* edge) {
  if (!edge || _edges.Locate(edge)) return 0;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  const bool empty = _edges.Size() == 0;
  int16_t o = 0;
  bool atEnd = true;
  if (empty) {
    o = 1;
  } else if (_end && v0 == _end) {
    o = 1;
  } else if (_end && v1 == _end) {
    o = -1;
  } else if (_start && v1 == _start) {
    o = 1;
    atEnd = false;
  } else if (_start && v0 == _start) {
    o = -1;
    atEnd = false;
  } else {
    return 0;
  }
  KROFace *f1 = nullptr, *f2 = nullptr;
  FacesOf(edge, o, f1, f2);
  if (atEnd) {
    _edges.Append(edge);
    _orientations.Append(o);
    _faces1.Append(f1);
    _faces2.Append(f2);
    _end = o == 1 ? v1 : v0;
    if (empty) _start = v0;
  } else {
    _edges.InsertAt(1, edge);
    _orientations.InsertAt(1, o);
    _faces1.InsertAt(1, f1);
    _faces2.InsertAt(1, f2);
    _start = o == 1 ? v0 : v1;
  }
  return 1;
}

// _before holds the chains to be done ahead of this one, each once; null is ignored.
void KROExtendedSuperEdge::isDoneAfter(KROExtendedSuperEdge* other) {
  if (other && std::find(_before.begin(), _before.end(), other) == _before.end()) _before.push_back(other);
}

// The order is stored on the later chain only, so this object is left unchanged.
void KROExtendedSuperEdge::isDoneBefore(KROExtendedSuperEdge* other) {
  if (other) other->isDoneAfter(this);
}

void KROExtendedSuperEdge::SetStop(int end) {
  const int32_t n = _edges.Size();
  KROVertex* v = end == 1 ? _end : _start;
  // A reference to the member, so that clearing it first leaves no old face behind when the search
  // finds nothing.
  KROFace*& stop = end == 1 ? _stopEnd : _stopStart;
  stop = nullptr;
  if (n == 0 || !v || !_shell) return;
  const int32_t k = end == 1 ? n : 1;
  for (int32_t i = 1; i <= _shell->GetNbCellUses(); ++i) {
    KROFace* f = dynamic_cast<KROFace*>(_shell->GetCell(i));
    // The two faces along the end edge carry the fillet itself and cannot stop it; the first other
    // face of the shell touching the vertex is taken.
    if (!f || f == _faces1[k] || f == _faces2[k]) continue;
    // The vertex bounds an edge of the face.
    KROListPtrKROCell through;
    KROTopTools::GetBnddEdgesOnFace(v, f, through);
    if (through.Size() == 0) continue;
    stop = f;
    return;
  }
}

// Returns -1 for a vertex that is not an end of the chain. On a closed chain the vertex is both
// ends, so both stops are searched. The result 1 does not tell that a face was found.
int KROExtendedSuperEdge::SetStop(KROVertex* vertex) {
  if (!vertex || (vertex != _start && vertex != _end)) return -1;
  if (vertex == _end) SetStop(1);
  if (vertex == _start) SetStop(0);
  return 1;
}

void KROExtendedSuperEdge::SetStop(KROVertex* vertex, KROFace* face) {
  if (vertex && vertex == _end) _stopEnd = face;
  if (vertex && vertex == _start) _stopStart = face;
}

int KROExtendedSuperEdge::isStop(KROVertex* vertex) const {
  if (!vertex || (vertex != _start && vertex != _end)) return -1;
  // On a closed chain the vertex does not single out one end, so the overload without an end
  // answers.
  if (vertex == _start && vertex == _end) return isStop();
  return isStop(vertex == _end ? 1 : 0);
}

void KROExtendedSuperEdge::SetNull() {
  _null = 1;
  _before.clear();
  _stopEnd = _stopStart = nullptr;
  _id = KROGiveUniqueAttributeKey();
  _radius = 0.0;
}

// Only the first edge is evaluated and stands for the whole chain; 0 is returned when there is no
// edge or one of its faces is missing.
int KROExtendedSuperEdge::GetSharpness() const {
  if (_edges.Size() == 0 || !_faces1[1] || !_faces2[1]) return 0;
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(_edges[1], _faces1[1], _faces2[1], sharpness);
  return sharpness.convexity;
}
