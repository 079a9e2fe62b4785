// Nodes of the assembly graph: the common base, the lists and the vertex.
#include "KROHybCell.h"

#include <map>
#include <string>

#include "KROAttributeStore.h"
#include "KROCartesianPoint.h"
#include "KROBody.h"
#include "KROCell.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybGraphLog.h"
#include "KROHybOperatorCx2.h"
#include "KROHybOperator.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

// Node tags come from this one counter, shared by all operators, so numbering does not restart for
// a new assembly.
int32_t g_tagCounter = 1;
// Starts at 1 because 0 is what UnMark stores to mean unmarked.
int32_t g_currentMark = 1;

// Removed nodes of each operator, freed by Purge.
std::map<const KROHybOperator*, std::vector<std::unique_ptr<KROHybCell>>>& Trash() {
  static std::map<const KROHybOperator*, std::vector<std::unique_ptr<KROHybCell>>> trash;
  return trash;
}

// The key is requested once, on the first call, and then reused, so that attributes written by one
// vertex node can be read through any other.
int32_t VertexKey() {
  static const int32_t key = KROGiveUniqueAttributeKey();
  return key;
}

std::string TagOf(const KROGeometry* g) { return g ? std::to_string(g->GetPersistentTag()) : std::string("0"); }

}  // namespace

// ---------------------------------------------------------------- lists

KROHybCell* KROHybCells::Next(const KROHybCell* cell) const {
  if (!cell) return First();
  const int i = Locate(cell);
  return i && i < Size() ? (*this)[i + 1] : nullptr;
}

void KROHybCells::ApplyDelete() {
  // Goes backwards so that an entry leaving the list during its own Delete does not shift those
  // still to be visited.
  for (int i = Size(); i >= 1; --i)
    if ((*this)[i]) (*this)[i]->Delete();
}

// Stops at the size noted by the last Reset or Update as well as at the list's present size. If
// the list grows from 3 to 5 during a walk, the walk still ends after the third entry, and if it
// shrinks no index runs past its end.
KROHybCell* KROHybCellsIter::Next() {
  if (_index >= _size || _index >= _list->Size()) {
    _index = _size + 1;
    _current = nullptr;
    return nullptr;
  }
  _current = (*_list)[++_index];
  return _current;
}

KROHybCell* KROHybCellsIter::First() {
  Reset();
  return Next();
}

// Places the iterator on the last entry, so a following Next returns null.
KROHybCell* KROHybCellsIter::Last() {
  _size = _list->Size();
  _index = _size;
  _current = _size ? (*_list)[_size] : nullptr;
  return _current;
}

KROHybCell* KROHybCellsIter::GetValue(int i) const { return _list->GetValue(i); }

void KROHybCellsIter::Reset() {
  _size = _list->Size();
  _index = 0;
  _current = nullptr;
}

// A null or absent cell sets the index to 0, and the following Next then starts at the first
// entry.
void KROHybCellsIter::SetTo(const KROHybCell* cell) {
  _size = _list->Size();
  _index = cell ? _list->Locate(cell) : 0;
  _current = _index ? (*_list)[_index] : nullptr;
}

// To be called after the list has changed during a walk: it takes the new size and finds the
// current entry again at its new position. If that entry has gone, the index falls to 0 and the
// walk starts over.
void KROHybCellsIter::Update() {
  _size = _list->Size();
  if (!_current) return;
  _index = _list->Locate(_current);
  if (!_index) _current = nullptr;
}

KROHybCells* KROHybCellss::Next(const KROHybCells* list) const {
  GraphErr() << "KROHybCellss::Next encore appele\n";
  if (!list) return Size() ? (*this)[1] : nullptr;
  const int i = Locate(list);
  return i && i < Size() ? (*this)[i + 1] : nullptr;
}

// Null gives the last list, so a backward loop can begin from null; the first list, or an unknown
// one, gives null.
KROHybCells* KROHybCellss::Previous(const KROHybCells* list) const {
  if (!list) return Size() ? (*this)[Size()] : nullptr;
  const int i = Locate(list);
  return i > 1 ? (*this)[i - 1] : nullptr;
}

// ---------------------------------------------------------------- base

KROHybCell::KROHybCell(KROHybOperator& assembly, KROCell* inputCell)
    : _inputCell(inputCell), _touched(inputCell ? 0 : 1), _assembly(assembly), _tag(g_tagCounter++) {}

// The node removes the point it created from the factory, but leaves its topological cell alone.
KROHybCell::~KROHybCell() {
  if (_point && _point->IsValid()) _point->GetFactory()->Remove(_point);
}

// Unmarks all nodes at once by changing the number that counts as marked. A node marked under 5 no
// longer matches when the current mark becomes 6. The number is global, so marks of other
// operators are cleared too.
void KROHybCell::ResetMark() { ++g_currentMark; }
void KROHybCell::Mark() { _mark = g_currentMark; }
void KROHybCell::UnMark() { _mark = 0; }
short KROHybCell::IsMarked() const { return _mark == g_currentMark ? 1 : 0; }

int32_t KROHybCell::CellTag() const { return _cell ? _cell->GetPersistentTag() : 0; }

double KROHybCell::Tolerance() const { return _assembly.GetTolerance(); }

// Creates the point on first request and keeps it, so geometry added to the node afterwards does
// not move a point already computed.
KROCartesianPoint* KROHybCell::GetPoint() {
  if (!_point) {
    KROMathPoint p;
    ComputePoint(p);
    _point = _assembly.GetFactory()->CreateCartesianPoint(p);
  }
  return _point;
}

void KROHybCell::GetPoint(KROMathPoint& point) { point = GetPoint()->GetMathPoint(); }

void KROHybCell::GetCoords(double* xyz) {
  const KROMathPoint p = GetPoint()->GetMathPoint();
  xyz[0] = p.GetX();
  xyz[1] = p.GetY();
  xyz[2] = p.GetZ();
}

// The first change to a node made from an input cell cuts its link to that cell. Nodes without an
// input cell start out touched, so for them this does nothing.
void KROHybCell::Touch() {
  if (_touched) return;
  _touched = 1;
  SetCell(nullptr);
}

void KROHybCell::Dump() const {
  KROPLXOutput::std_out << "KROHybCell\t " << _tag << "\n    KROCell " << CellTag();
  if (_point) {
    const KROMathPoint p = _point->GetMathPoint();
    KROPLXOutput::std_out << " (" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ") ";
  }
  KROPLXOutput::std_out << "\n";
}

KROHybCell* KROHybCell::GetHybCell(long) { return nullptr; }

void KROHybCell::Dump(long tag) {
  if (!GetHybCell(tag)) KROPLXOutput::std_err << "Pas d'HybCell associee au tag " << tag << "\n";
}

// Takes the node out of the graph but does not free it: ownership passes to the operator's trash,
// so pointers to it stay valid until Purge. The node must therefore come from new and have no
// other owner.
void KROHybCell::Delete() {
  if (_removed) return;
  // Set before Unlink, so that a neighbour calling Delete on this node again returns at once and
  // the node is not put in the trash twice.
  _removed = 1;
  Unlink();
  if (_cell) DeleteAttribute(_cell);
  Trash()[&_assembly].emplace_back(this);
}

// Destroys the removed nodes of this operator. Pointers to them, including those followed by
// Survivor, must not be used afterwards.
void KROHybCell::Purge(const KROHybOperator* assembly) { Trash().erase(assembly); }

// Looks up with find, since indexing the map would create an empty entry for an operator that has
// none.
int KROHybCell::GetNbRemoved(const KROHybOperator* assembly) {
  auto it = Trash().find(assembly);
  return it == Trash().end() ? 0 : static_cast<int>(it->second.size());
}

int KROHybCell::PutAttribute(KROGeometry* object) {
  if (!object) return 0;
  // An attribute already present is reported but does not stop the call: the new node replaces it.
  if (object->HasAttribute(GetKey()))
    GraphErr() << "error GetAttribute key " << GetKey() << " sur :" << TagOf(object) << "\n";
  object->PutAttribute(GetKey(), static_cast<void*>(this));
  return 1;
}

// Removes the link only if it still leads to this node. After a merge the absorbed macro point
// leads to the surviving node, and deleting the other node must not break that.
void KROHybCell::DeleteAttribute(KROGeometry* object) {
  if (object && object->GetAttribute(GetKey()) == this) object->DeleteAttribute(GetKey());
}

KROHybCell* KROHybCell::GetAttribute(const KROGeometry* object, int32_t key) {
  return object ? static_cast<KROHybCell*>(object->GetAttribute(key)) : nullptr;
}

void KROHybCell::SetCell(KROCell* cell) {
  // The old cell is released before the new one is bound, so that it does not go on leading to
  // this node.
  if (_cell) DeleteAttribute(_cell);
  _cell = cell;
  if (_cell) PutAttribute(_cell);
}

// ---------------------------------------------------------------- vertex

KROHybVertex::KROHybVertex(KROHybOperator& assembly, KROVertex* vertex, KROHybEdge* edge)
    : KROHybCell(assembly, vertex) {
  KROGeometry* geometry = vertex ? vertex->GetPoint() : nullptr;
  // Checked before any attribute is written, so a refused vertex carries no link to a half-built
  // node.
  if (!geometry || !geometry->IsATypeOf(KROTypeMacroPoint)) KRO_HYB_RAISE_INPUT(0x20001);
  // The base constructor only records the input cell; this call makes it the current cell and
  // writes the attribute on it.
  SetCell(vertex);
  _macro = _inputMacro = static_cast<KROMacroPoint*>(geometry);
  PutAttribute(_macro);
  // Fixes the position from the input macro point now, before merges can add other points.
  GetPoint();
  if (edge) EdgeCreated(edge);
}

KROHybVertex::KROHybVertex(KROHybOperator& assembly, KROHybEdge* edge) : KROHybCell(assembly, nullptr) {
  // The macro point is still empty, so the position is left for a later GetPoint; asking now would
  // keep a default point.
  _macro = assembly.GetFactory()->CreateMacroPoint();
  PutAttribute(_macro);
  if (edge) EdgeCreated(edge);
}

KROHybVertex::KROHybVertex(KROHybOperator& assembly, KROPointOnEdgeCurve* point) : KROHybCell(assembly, nullptr) {
  _macro = assembly.GetFactory()->CreateMacroPoint(point);
  PutAttribute(_macro);
}

int32_t KROHybVertex::GetKey() const { return VertexKey(); }

KROHybVertex* KROHybVertex::GetHybVertex(const KROGeometry* object) {
  return static_cast<KROHybVertex*>(GetAttribute(object, VertexKey()));
}

// Tries the vertex itself, then its point. The second lookup still finds a node whose link to the
// vertex was cut by Touch, because the input macro point keeps its attribute.
KROHybVertex* KROHybVertex::GetExistingVertex(const KROVertex* vertex) {
  if (!vertex) return nullptr;
  if (KROHybVertex* v = GetHybVertex(vertex)) return v;
  return GetHybVertex(vertex->GetPoint());
}

// Follows the merges to the node that remains: if A went into B and B into C, A yields C. A node
// never merged returns itself.
KROHybVertex* KROHybVertex::Survivor() {
  KROHybVertex* v = this;
  while (v->_mergedInto) v = v->_mergedInto;
  return v;
}

KROVertex* KROHybVertex::GetVertex() const { return static_cast<KROVertex*>(GetCell()); }

void KROHybVertex::ComputePoint(KROMathPoint& point) {
  point = _macro && _macro->GetNbPoints() ? _macro->GetMathPoint() : KROMathPoint();
}

double KROHybVertex::SquareDistanceTo(KROHybVertex* other) {
  KROMathPoint a, b;
  GetPoint(a);
  other->GetPoint(b);
  return a.SquareDistanceTo(b);
}

// Returns 1 for a match, 0 for none and 2 for undecided. The factor 100 applies to squares, so the
// undecided band reaches ten tolerances: with a tolerance of 0.01, distances of 0.005, 0.05 and
// 0.2 give 1, 2 and 0.
short KROHybVertex::QuickMatch(KROHybVertex* other) {
  const double t2 = Tolerance() * Tolerance();
  const double d2 = SquareDistanceTo(other);
  if (d2 < t2) return 1;
  return d2 < 100.0 * t2 ? 2 : 0;
}

// Settles the undecided case by comparing the points the two vertices have on their edges. One
// pair closer than the tolerance is enough, even if the vertices' own points lie further apart.
short KROHybVertex::Match(KROHybVertex* other) {
  const short quick = QuickMatch(other);
  if (quick != 2) return quick;
  const double t2 = Tolerance() * Tolerance();
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROPointOnEdgeCurve* a = static_cast<KROHybEdge*>(_edges[i])->GetPointOnEdgeCurve(this);
    for (int j = 1; a && j <= other->_edges.Size(); ++j) {
      KROPointOnEdgeCurve* b = static_cast<KROHybEdge*>(other->_edges[j])->GetPointOnEdgeCurve(other);
      if (b && a->GetMathPoint().SquareDistanceTo(b->GetMathPoint()) < t2) return 1;
    }
  }
  return 0;
}

// Absorbs the other vertex into this one, which survives and is returned. Without force the two
// must match, and null means that nothing was changed. The other node is deleted but can still
// lead here through Survivor.
KROHybVertex* KROHybVertex::Merge(KROHybVertex* other, short force) {
  if (!other) return nullptr;
  if (other == this) return this;
  if (!force && Match(other) != 1) return nullptr;
  // Both nodes are touched before points move, so the transfer works on their own macro points and
  // not on those of the input.
  Touch();
  other->Touch();
  AppendHybVertex(other);
  // Edges joining the two vertices collapse.
  KROHybEdge* joining = nullptr;
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(_edges[i]);
    if (e->OtherVertex(this) != other) continue;
    KROPLXJournalList* journal = GetAssembly().GetReport();
    if (journal && e->GetOriginalCell()) {
      KROListPtrKROGeometry from, none;
      from.Append(e->GetOriginalCell());
      journal->Report(26, from, none);
    }
    GraphErr() << "KROHybVertex::Merge : les deux vertices appartiennent a la meme edge = " << e->Tag()
                          << "\n";
    joining = e;
  }
  // Works on a copy of the list, so the loop does not depend on what VertexChanged does to the
  // original.
  const KROHybCells moved = other->_edges;
  for (int i = 1; i <= moved.Size(); ++i) static_cast<KROHybEdge*>(moved[i])->VertexChanged(other, this);
  other->_mergedInto = this;
  other->Delete();
  if (joining) joining->Delete();
  return this;
}

// Searches from the most direct source to the least: the point the edge holds for this end, then a
// macro point member on the edge's curve, then one on an underlying curve of it. Null means that
// none of them exists.
KROPointOnEdgeCurve* KROHybVertex::GetGeometryOnEdge(KROHybEdge* edge) {
  if (!edge) return nullptr;
  if (edge->Vertex1() == this && edge->Poec1()) return edge->Poec1();
  if (edge->Vertex2() == this && edge->Poec2()) return edge->Poec2();
  short o = 1;
  KROEdgeCurve* curve = edge->GetEdgeCurve(o);
  if (!curve || !_macro) return nullptr;
  for (int i = 1; i <= _macro->GetNbPoints(); ++i) {
    KROPoint* p = _macro->GetPoint(i);
    if (p && p->IsATypeOf(KROTypePointOnEdgeCurve) && static_cast<KROPointOnEdgeCurve*>(p)->GetEdgeCurve() == curve)
      return static_cast<KROPointOnEdgeCurve*>(p);
  }
  // The curves form the outer loop, so a point on an earlier curve is preferred whatever its place
  // in the macro point.
  for (int c = 1; c <= curve->GetNbCurves(); ++c)
    for (int i = 1; i <= _macro->GetNbPoints(); ++i) {
      KROPoint* p = _macro->GetPoint(i);
      if (p && p->IsATypeOf(KROTypePointOnEdgeCurve) &&
          static_cast<KROPointOnEdgeCurve*>(p)->GetEdgeCurve() == curve->GetCurve(c))
        return static_cast<KROPointOnEdgeCurve*>(p);
    }
  return nullptr;
}

void KROHybVertex::SetGeometryOnEdge(KROPointOnEdgeCurve* point, KROHybEdge* edge) {
  // Must come first: it may replace _macro by a copy, and the removal and addition below have to
  // act on that copy.
  Touch();
  if (KROPointOnEdgeCurve* old = GetGeometryOnEdge(edge)) _macro->RemovePoint(old);
  if (point) _macro->AddPoint(point);
  if (edge->Vertex1() == this) edge->SetPoec1(point);
  if (edge->Vertex2() == this) edge->SetPoec2(point);
}

void KROHybVertex::AppendPoec(KROPointOnEdgeCurve* point) {
  Touch();
  if (point && !_macro->ContainsPoint(point)) _macro->AddPoint(point);
}

// Moves the points over, leaving the given macro point without them, and redirects its attribute
// to this node. Points already held are not added twice.
void KROHybVertex::AppendMacroPoint(KROMacroPoint* macro) {
  Touch();
  if (!macro || macro == _macro) return;
  PutAttribute(macro);
  KROListPtr<KROPoint> points;
  // The points are listed beforehand because the loop removes them from the macro point they come
  // from.
  macro->GetPoints(points);
  for (int i = 1; i <= points.Size(); ++i) {
    macro->RemovePoint(points[i]);
    if (!_macro->ContainsPoint(points[i])) _macro->AddPoint(points[i]);
  }
}

void KROHybVertex::AppendHybVertex(KROHybVertex* other) {
  if (other) AppendMacroPoint(other->_macro);
}

KROHybEdge* KROHybVertex::GetNextBoundedEdge(const KROHybEdge* edge) const {
  return static_cast<KROHybEdge*>(_edges.Next(edge));
}

void KROHybVertex::EdgeCreated(KROHybEdge* edge) {
  if (edge && !_edges.Locate(edge)) _edges.Append(edge);
}

// Returns 1 when the last edge has gone, which tells the caller that the vertex now bounds
// nothing.
short KROHybVertex::EdgeDeleted(KROHybEdge* edge) {
  _edges.RemoveValue(edge);
  return _edges.Size() == 0 ? 1 : 0;
}

void KROHybVertex::Touch() {
  // Tested before the base Touch, which clears the cell and with it the sign that the macro point
  // still belongs to the input.
  if (GetCell()) {
    KROHybCell::Touch();
    // The input macro point is never changed: the vertex takes a copy.
    KROMacroPoint* copy = GetAssembly().GetFactory()->CreateMacroPoint();
    KROListPtr<KROPoint> points;
    _macro->GetPoints(points);
    for (int i = 1; i <= points.Size(); ++i) copy->AddPoint(points[i]);
    _macro = copy;
    PutAttribute(_macro);
  } else {
    KROHybCell::Touch();
  }
  // Edges are told on each call, even if the vertex was touched earlier, since a change at a
  // vertex also changes what it bounds.
  for (int i = 1; i <= _edges.Size(); ++i) _edges[i]->Touch();
}

// Chooses among the other edges that are unmerged and not degenerated, in this order: an unmarked
// one sharing a face with the given edge, any unmarked one, and failing those the last marked one.
KROHybEdge* KROHybVertex::NextUnmergedEdge(KROHybEdge* edge) {
  auto free = [&](KROHybEdge* e) { return e != edge && e->IsUnmerged() && e->IsNotDegenerated(); };
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(_edges[i]);
    if (free(e) && !e->IsMarked() && edge && edge->BelongsToSameFace(*e)) return e;
  }
  KROHybEdge* last = nullptr;
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(_edges[i]);
    if (!free(e)) continue;
    if (!e->IsMarked()) return e;
    last = e;
  }
  return last;
}

// Walks on through loop edges until it meets an edge to return, and sets vertex to the node where
// that edge was found. When null is returned, vertex is left as it was. Marks remain set
// afterwards and influence later walks until ResetMark.
KROHybEdge* KROHybVertex::SeekNextUnmergedEdge(KROHybEdge* edge, KROHybVertex*& vertex) {
  if (edge) edge->Mark();
  KROHybVertex* at = this;
  KROHybEdge* last = edge;
  for (;;) {
    KROHybEdge* next = at->NextUnmergedEdge(last);
    if (!next) return nullptr;
    // A loop edge is crossed only while unmarked and is marked on the way, so the walk cannot
    // circle endlessly. One met again is returned like an ordinary edge.
    if (next->Status() == KROHybEdgeInLoop && !next->IsMarked()) {
      next->Mark();
      at = next->OtherVertex(at);
      last = next;
      if (!at) return nullptr;
      continue;
    }
    vertex = at;
    return next;
  }
}

void KROHybVertex::Unlink() {
  DeleteAttribute(_inputMacro);
  DeleteAttribute(_macro);
  // A copy, because edges may answer VertexDeleted by calling EdgeDeleted, which shortens the
  // original list.
  const KROHybCells edges = _edges;
  for (int i = 1; i <= edges.Size(); ++i) static_cast<KROHybEdge*>(edges[i])->VertexDeleted(this);
  _edges.RemoveAll();
}

void KROHybVertex::Dump() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << "\t\t\t-------- KROHybVertex " << Tag();
  if (GetCell())
    out << " KROVertex :" << CellTag() << ", " << TagOf(GetCell());
  else
    out << " Pas de KROVertex.";
  out << "\n";
  if (_macro && _macro->GetNbPoints()) {
    const KROMathPoint p = _macro->GetMathPoint();
    out << "\t\t\t\t   X=" << p.GetX() << ";\tY=" << p.GetY() << ";\tZ=" << p.GetZ() << "\n";
  }
  out << "\t\t\t\t   KROMacroPoint " << TagOf(_macro) << "\n";
  for (int i = 1; _macro && i <= _macro->GetNbPoints(); ++i) {
    KROPoint* p = _macro->GetPoint(i);
    if (!p || !p->IsATypeOf(KROTypePointOnEdgeCurve)) continue;
    out << "\t\t\t\t         - Poec " << TagOf(p) << "\t\t\t\t ---> ECrv "
        << TagOf(static_cast<KROPointOnEdgeCurve*>(p)->GetEdgeCurve()) << "\n";
  }
  out << "\t\t\t\t   Edges bordees : ";
  for (int i = 1; i <= _edges.Size(); ++i) out << _edges[i]->Tag() << "  ";
  out << "\n";
}

KROHybGraphLog::KROHybGraphLog() {
  const KROHybDebug* debug = KROHybDocker::GetHybDebug();
  // Without a debug object the log stays off; otherwise either of the two dump options turns it
  // on.
  _on = debug && (debug->GetHybridDump() || debug->GetAssembleDump());
}
