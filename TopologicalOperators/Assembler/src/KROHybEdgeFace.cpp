// Nodes of the assembly graph: edges and faces, their links and building
// from input topology.
#include <cmath>
#include <algorithm>
#include <string>

#include "KROAttributeStore.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROBody.h"
#include "KROFace.h"
#include "KROHybErrors.h"
#include "KROHybGraphLog.h"
#include "KROGeoFactory.h"
#include "KROHybCell.h"
#include "KROHybOperator.h"
#include "KROMacroPoint.h"
#include "KROMassProperties1D.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"

namespace {

// Drawn once, at the first call, and kept for the life of the process. Faces draw a key of their
// own in FaceKey, so a search with this one does not return a face and the cast in GetHybEdge
// holds.
int32_t EdgeKey() {
  static const int32_t key = KROGiveUniqueAttributeKey();
  return key;
}

int32_t FaceKey() {
  static const int32_t key = KROGiveUniqueAttributeKey();
  return key;
}

// Source of the shell numbers, incremented once per face built. A face may then take a neighbour's
// number instead, so gaps are normal and two numbers can only be compared for equality.
int32_t g_lastShell = 0;

std::string TagOf(const KROGeometry* g) { return g ? std::to_string(g->GetPersistentTag()) : std::string("0"); }

void ReportAbsorbed(KROHybOperator& assembly, KROGeometry* cell) {
  KROPLXJournalList* journal = assembly.GetReport();
  if (!journal || !cell) return;
  KROListPtrKROGeometry from, none;
  from.Append(cell);
  journal->Report(26, from, none);
}

// The parameter of a point on an edge curve, on that edge curve.
bool ParamOn(KROPointOnEdgeCurve* p, KROEdgeCurve* curve, double& t) {
  KROCrvParam param;
  if (!p || !curve || !p->GetParamOnCurve(curve, param)) return false;
  t = param.GetParam();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- edge

KROHybEdge::KROHybEdge(KROHybOperator& assembly, KROEdge& edge) : KROHybCell(assembly, &edge) {
  KROVertex *a = nullptr, *b = nullptr;
  edge.GetVertices(&a, &b);
  edge.GetVerticesPointsOnEdgeCurve(&_p1, &_p2);
  // The cell and the curve must be set before IsEdgeValid runs: it goes on testing an edge that
  // has a cell where it would reject one without, and it measures along _curve.
  SetCell(&edge);
  int16_t o = 1;
  _curve = edge.GetCurve(&o);
  _orientation = o;
  if (IsEdgeValid()) {
    KROHybVertex* v1 = KROHybVertex::GetExistingVertex(a);
    if (v1)
      v1->EdgeCreated(this);
    else
      v1 = new KROHybVertex(assembly, a, this);
    _v1 = v1;
    KROHybVertex* v2 = KROHybVertex::GetExistingVertex(b);
    if (v2)
      v2->EdgeCreated(this);
    else
      v2 = new KROHybVertex(assembly, b, this);
    _v2 = v2;
  } else {
    // A degenerate edge gets neither graph vertices nor a curve. Whoever builds an edge must test
    // IsNotDegenerated and delete it if that fails, as the KROHybFace constructor does.
    _status = KROHybEdgeDegenerated;
    _curve = nullptr;
    GraphErr() << "Edge degeneree " << Tag() << "\n";
  }
}

KROHybEdge::KROHybEdge(KROHybOperator& assembly, KROEdgeCurve* curve, KROHybVertex* start, KROHybVertex* end,
                       short orientation, KROHybEdge* source)
    : KROHybCell(assembly, nullptr), _v1(start), _v2(end), _orientation(orientation) {
  // Ends that match leave no room for an edge: end is merged into start, and the constructor
  // returns before _curve is set and before Record, so neither vertex is told of this edge.
  if (start && end && start->Match(end) == 1) {
    _status = KROHybEdgeDegenerated;
    GraphErr() << "Edge degeneree " << 0 << "\n";
    start->Merge(end, 1);
    _v2 = start;
    return;
  }
  _curve = curve;
  Record();
  // An end that is one of the source's vertices takes over the source's point there. A filler cut
  // by KROHybFace::CutAnEdge starts at a vertex of the old edge and so gets its first point this
  // way.
  if (source) {
    if (start == source->Vertex1()) _p1 = source->Poec1();
    if (start == source->Vertex2()) _p1 = source->Poec2();
    if (end == source->Vertex1()) _p2 = source->Poec1();
    if (end == source->Vertex2()) _p2 = source->Poec2();
  }
}

KROHybEdge::KROHybEdge(KROHybOperator& assembly, KROEdgeCurve* curve, KROHybVertex* start, KROHybVertex* end,
                       short orientation, KROPointOnEdgeCurve* p1, KROPointOnEdgeCurve* p2)
    : KROHybCell(assembly, nullptr), _v1(start), _v2(end), _curve(curve), _orientation(orientation), _p1(p1), _p2(p2) {
  if (IsEdgeValid()) {
    Record();
  } else {
    _status = KROHybEdgeDegenerated;
    _curve = nullptr;
    GraphErr() << "Edge degeneree " << 0 << "\n";
  }
}

void KROHybEdge::Record() {
  if (_v1) _v1->EdgeCreated(this);
  if (_v2) _v2->EdgeCreated(this);
}

int32_t KROHybEdge::GetKey() const { return EdgeKey(); }

KROHybEdge* KROHybEdge::GetHybEdge(const KROGeometry* object) {
  return static_cast<KROHybEdge*>(GetAttribute(object, EdgeKey()));
}

KROEdge* KROHybEdge::GetEdge() const { return static_cast<KROEdge*>(GetCell()); }

// Decides in steps whether the edge is more than a speck. Ends at least t apart settle it. Closer
// ends condemn an edge without a cell, but an input edge may be closed, so its middle point is
// tried, then its length. With t = 0.01, a full circle of radius 5 has coinciding ends but a
// middle 10 away, giving 1; a straight edge 0.004 long fails each test, giving 0.
short KROHybEdge::IsEdgeValid() {
  if (!_p1 || !_p2) return 1;
  const double t = Tolerance();
  const KROMathPoint a = _p1->GetMathPoint(), b = _p2->GetMathPoint();
  if (a.SquareDistanceTo(b) >= t * t) return 1;
  if (!GetCell()) return 0;
  double t0 = 0.0, t1 = 0.0;
  if (!ParamOn(_p1, _curve, t0) || !ParamOn(_p2, _curve, t1)) return 1;
  KROMathPoint middle;
  _curve->Evaluate(0.5 * (t0 + t1), &middle);
  if (a.SquareDistanceTo(middle) >= t * t) return 1;
  // Reached when the middle also lies near the start, as on a curve that crosses its own start
  // halfway. The length tells such a loop from a tiny edge.
  return std::fabs(KROMassProperties1D(_curve).GetLengthFromParams(t0, t1)) >= t ? 1 : 0;
}

KROEdgeCurve* KROHybEdge::GetEdgeCurve(short& orientation) const {
  if (_orientation != 1 && _orientation != -1)
    GraphErr() << "KROHybEdge::GetEdgeCurve : orientation bizarre pour edge " << Tag() << "\n";
  orientation = _orientation;
  return _curve;
}

// On a closed edge, where both ends are one vertex, the first test wins and _p1 is returned. A
// null vertex, or one that is not an end, raises.
KROPointOnEdgeCurve* KROHybEdge::GetPointOnEdgeCurve(KROHybVertex* vertex) const {
  if (vertex && vertex == _v1) return _p1;
  if (vertex && vertex == _v2) return _p2;
  GraphErr() << "KROHybEdge::GetPointOnEdgeCurve : pas de match\n";
  KRO_HYB_RAISE_INTERNAL(0x20001);
}

KROHybVertex* KROHybEdge::OtherVertex(KROHybVertex* vertex) const {
  if (vertex && vertex == _v1) return _v2;
  if (vertex && vertex == _v2) return _v1;
  GraphErr() << "KROHybEdge::OtherVertex : pas de match\n";
  KRO_HYB_RAISE_INTERNAL(0x20001);
}

KROHybFace* KROHybEdge::NextBoundedFace(const KROHybFace* face) const {
  return static_cast<KROHybFace*>(_faces.Next(face));
}

short KROHybEdge::BelongsToSameFace(KROHybEdge& other) const {
  if (_singleFace && _singleFace == other._singleFace) return 1;
  for (int i = 1; i <= _faces.Size(); ++i)
    if (other._faces.Locate(_faces[i])) return 1;
  return 0;
}

// Replaces one end and tells both vertices. If both ends are oldVertex, _v1 is the one changed.
// The old vertex is not deleted here, even when it has just lost its last edge.
void KROHybEdge::VertexChanged(KROHybVertex* oldVertex, KROHybVertex* newVertex) {
  KROHybVertex** slot = oldVertex == _v1 ? &_v1 : (oldVertex == _v2 ? &_v2 : nullptr);
  if (!slot || !oldVertex) {
    GraphErr() << "KROHybEdge::VertexChanged : le vertex n'est pas dans l'edge." << "\n";
    return;
  }
  KROHybVertex* other = slot == &_v1 ? _v2 : _v1;
  if (newVertex && newVertex == other)
    GraphErr() << "KROHybEdge::VertexChanged : on degenere une edge." << "\n";
  oldVertex->EdgeDeleted(this);
  *slot = newVertex;
  if (newVertex) newVertex->EdgeCreated(this);
}

void KROHybEdge::VertexDeleted(KROHybVertex* vertex) {
  if (vertex && vertex == _v1)
    _v1 = nullptr;
  else if (vertex && vertex == _v2)
    _v2 = nullptr;
  else
    GraphErr() << "KROHybEdge::VertexDeleted : pas de vertex correspondant" << "\n";
}

// Keeps _singleFace set while exactly one face is bounded, and null otherwise. The second face
// turns the status to Merged, and KROHybEdge::Merge refuses an edge in that state.
void KROHybEdge::FaceCreated(KROHybFace* face) {
  if (_faces.Locate(face)) {
    GraphErr() << "KROHybEdge::FaceCreated : face deja dans la liste " << face->Tag() << "\n";
    return;
  }
  _faces.Append(face);
  _singleFace = face;
  if (_faces.Size() > 1) {
    _singleFace = nullptr;
    _status = KROHybEdgeMerged;
  }
}

// Going from two faces to one makes the edge Free again and restores _singleFace. A result of 1
// means that no face is left; deleting the edge is then up to the caller.
short KROHybEdge::FaceDeleted(KROHybFace* face) {
  _faces.RemoveValue(face);
  if (_faces.Size() == 1) {
    _status = KROHybEdgeFree;
    _singleFace = static_cast<KROHybFace*>(_faces[1]);
  } else if (_faces.Size() == 0) {
    _singleFace = nullptr;
  }
  return _faces.Size() == 0 ? 1 : 0;
}

void KROHybEdge::Touch() {
  KROHybCell::Touch();
  for (int i = 1; i <= _faces.Size(); ++i) _faces[i]->Touch();
}

// The curve's middle separates edges that share both ends. For two arcs from (0,0,0) to (2,0,0),
// middles (1,1,0) and (1,-1,0) give y = 1/3 and y = -1/3. Without a curve the first end counts
// twice.
void KROHybEdge::ComputePoint(KROMathPoint& point) {
  KROMathPoint a, b, m;
  if (_v1) _v1->GetPoint(a);
  if (_v2) _v2->GetPoint(b);
  m = a;
  if (_curve) {
    const double t0 = _curve->GetStartParam().GetParam(), t1 = _curve->GetEndParam().GetParam();
    _curve->Evaluate(0.5 * (t0 + t1), &m);
  }
  point = KROMathPoint((a.GetX() + b.GetX() + m.GetX()) / 3.0, (a.GetY() + b.GetY() + m.GetY()) / 3.0,
                       (a.GetZ() + b.GetZ() + m.GetZ()) / 3.0);
}

void KROHybEdge::Unlink() {
  for (KROHybVertex* v : {_v1, _v2}) {
    // A closed edge meets its vertex twice in this loop, and IsRemoved keeps the second pass from
    // deleting it again. EdgeDeleted comes first, so the vertex has dropped this edge before it is
    // deleted itself.
    if (v && v->EdgeDeleted(this) && !v->IsRemoved()) v->Delete();
  }
  _v1 = _v2 = nullptr;
  const KROHybCells faces = _faces;
  for (int i = 1; i <= faces.Size(); ++i) static_cast<KROHybFace*>(faces[i])->EdgeDeleted(this);
  _faces.RemoveAll();
  _singleFace = nullptr;
}

void KROHybEdge::Dump() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << "\t\tKROHybEdge : " << Tag();
  if (GetCell())
    out << ";  KROEdge : " << CellTag() << "  " << TagOf(GetCell());
  else
    out << ";  Pas de KROEdge";
  out << "\t\t status :" << static_cast<int>(_status) << (_status == KROHybEdgeMerged ? " Merged " : "") << "\n";
  out << "\t\t\t\t EdgeCurve : " << TagOf(_curve) << " (" << _orientation << ")" << " entre les poecs p1("
      << (_p1 ? TagOf(_p1) : std::string("n/a")) << ") et p2(" << (_p2 ? TagOf(_p2) : std::string("n/a")) << ")\n";
  out << "\t\t\t\t Faces bordees : ";
  for (int i = 1; i <= _faces.Size(); ++i) out << _faces[i]->Tag() << "   ";
  out << "\n";
  if (_v1)
    _v1->Dump();
  else
    out << "\t\t\t ------- Vertex 1 = NULL" << "\n";
  if (_v2)
    _v2->Dump();
  else
    out << "\t\t\t ------- Vertex 2 = NULL" << "\n";
}

// ---------------------------------------------------------------- face

KROHybFace::KROHybFace(KROHybOperator& assembly, KROFace& face, short orientation)
    : KROHybCell(assembly, &face), _shell(++g_lastShell), _orientation(orientation == -1 ? -1 : 1) {
  SetCell(&face);
  // Loops are read in input order, which becomes the order of _edges and _entries. The fresh shell
  // number gives way to a neighbour's as soon as an input edge turns out to have a graph edge with
  // a face.
  for (int32_t d = 1; d <= face.GetNbDomains(); ++d) {
    KRODomain* loop = face.GetDomain(d);
    if (!loop || loop->GetLowDimension() != 1) continue;
    for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROCell* cell = loop->GetCell(i, &o);
      if (!cell || cell->GetDimension() != 1) continue;
      KROEdge* input = static_cast<KROEdge*>(cell);
      KROHybEdge* edge = KROHybEdge::GetHybEdge(input);
      // Reused only if it was built from this very input and is still in the graph; faces sharing
      // an input edge are linked this way without comparing geometry. The second use of a seam by
      // one face also arrives here and finds the edge made by the first.
      if (edge && edge->GetOriginalCell() == input && !edge->IsRemoved()) {
        edge->_status = KROHybEdgeMerged;
        if (KROHybFace* first = edge->NextBoundedFace(nullptr)) _shell = first->_shell;
      } else {
        edge = new KROHybEdge(assembly, *input);
      }
      if (edge->IsNotDegenerated()) {
        const short side = o == -1 ? -1 : 1;
        // A seam gets one entry per use, while FaceCreated turns down the repeated face, so the
        // edge still counts a single face.
        Insert(_edges.Size() + 1, {edge, side, side, input, input->GetGeometryOnFace(&face, side)});
        edge->FaceCreated(this);
      } else {
        // Dropping the edge leaves a gap in the loop, which ForceLoopClosure can close by joining
        // its neighbours. The input cell is reported as absorbed, with nothing in its place.
        ++_degenerate;
        Touch();
        ReportAbsorbed(assembly, input);
        edge->Delete();
      }
    }
  }
}

int32_t KROHybFace::GetKey() const { return FaceKey(); }

KROHybFace* KROHybFace::GetHybFace(const KROGeometry* object) {
  return static_cast<KROHybFace*>(GetAttribute(object, FaceKey()));
}

KROFace* KROHybFace::GetFace() const { return static_cast<KROFace*>(GetCell()); }

// Adds to both lists at once, because they must stay parallel: edge i of _edges, counted from 1,
// belongs to _entries[i - 1]. EdgeDeleted and Unlink keep the same pairing when they remove.
void KROHybFace::Insert(int position, const Entry& entry) {
  _edges.InsertAt(position, entry.edge);
  _entries.insert(_entries.begin() + (position - 1), entry);
}

int KROHybFace::Position(const KROHybEdge* edge) const { return _edges.Locate(edge); }

KROHybEdge* KROHybFace::NextBoundingEdge(const KROHybEdge* edge) const {
  return static_cast<KROHybEdge*>(_edges.Next(edge));
}

KROEdge* KROHybFace::GetInputEdge(int i) const {
  return i >= 1 && i <= _edges.Size() ? _entries[static_cast<size_t>(i - 1)].inputEdge : nullptr;
}

KROPCurve* KROHybFace::GetPCurve(int i) const {
  return i >= 1 && i <= _edges.Size() ? _entries[static_cast<size_t>(i - 1)].pcurve : nullptr;
}

KROHybEdge* KROHybFace::GetBoundingEdge(int i) const { return static_cast<KROHybEdge*>(_edges.GetValue(i)); }

short KROHybFace::IsEdgeInFace(KROHybEdge& edge) const { return Position(&edge) ? 1 : 0; }

// Returns 0 on success and 1 when the edge is not in the face; side and orientation are then left
// as the caller set them.
short KROHybFace::GetEdgeSideAndOrientation(KROHybEdge* edge, short& side, short& orientation) const {
  const int i = Position(edge);
  if (!i) return 1;
  side = _entries[static_cast<size_t>(i - 1)].side;
  orientation = _entries[static_cast<size_t>(i - 1)].loopOrientation;
  return 0;
}

int KROHybFace::EdgeDeleted(KROHybEdge* edge) {
  const int i = Position(edge);
  if (!i) {
    GraphErr() << "KROHybFace::EdgeDeleted : pas d'edge correspondante" << "\n";
    return 0;
  }
  _edges.RemovePosition(i);
  _entries.erase(_entries.begin() + (i - 1));
  return i;
}

// Searches from the first edge at each call, so a caller gets the same edge again until its status
// changes.
KROHybEdge* KROHybFace::NextUnmergedEdge() const {
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(_edges[i]);
    if (e->IsUnmerged() && e->Status() != KROHybEdgeInLoop) return e;
  }
  return nullptr;
}

short KROHybFace::IsUnlinked() const {
  for (int i = 1; i <= _edges.Size(); ++i)
    if (!static_cast<KROHybEdge*>(_edges[i])->IsUnmerged()) return 0;
  return 1;
}

// Stops at the face. KROHybEdge::Touch calls this for its faces, so passing the mark back to the
// edges would recurse without end.
void KROHybFace::Touch() { KROHybCell::Touch(); }

// Averages edge ends, so a corner shared by two edges counts twice. A square with corners (0,0),
// (2,0), (2,2) and (0,2) sums x to 8 over n = 8, giving the centre (1,1) and a _squareRadius of 2.
// The radius is kept squared and is set nowhere else in these methods; without vertices it is 0.
void KROHybFace::ComputePoint(KROMathPoint& point) {
  double x = 0.0, y = 0.0, z = 0.0;
  int n = 0;
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(_edges[i]);
    for (KROHybVertex* v : {e->Vertex1(), e->Vertex2()}) {
      if (!v) continue;
      KROMathPoint p;
      v->GetPoint(p);
      x += p.GetX();
      y += p.GetY();
      z += p.GetZ();
      ++n;
    }
  }
  point = n ? KROMathPoint(x / n, y / n, z / n) : KROMathPoint();
  _squareRadius = 0.0;
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROHybVertex* v = static_cast<KROHybEdge*>(_edges[i])->Vertex1();
    if (!v) continue;
    KROMathPoint p;
    v->GetPoint(p);
    _squareRadius = std::max(_squareRadius, p.SquareDistanceTo(point));
  }
}

// Works on a copy and empties the face first. FaceDeleted takes this face out of the edge, so the
// edge's own Unlink, run by Delete, does not call back here. IsRemoved keeps a seam, listed twice,
// from being deleted twice.
void KROHybFace::Unlink() {
  const KROHybCells edges = _edges;
  _edges.RemoveAll();
  _entries.clear();
  for (int i = 1; i <= edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(edges[i]);
    if (e->FaceDeleted(this) && !e->IsRemoved()) e->Delete();
  }
}

void KROHybFace::Dump() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << "----------- Dump KROHybFace " << Tag() << " --------------" << "\n";
  if (GetCell())
    out << "KROFace :" << CellTag() << ", " << TagOf(GetCell()) << "\n";
  else
    out << "Pas de KROFace." << "\n";
  for (int i = 1; i <= _edges.Size(); ++i) {
    const Entry& e = _entries[static_cast<size_t>(i - 1)];
    out << "\t -----------  Edge :" << i << "\t Ori/Loop : " << e.loopOrientation << "\t Side : " << e.side << "\n";
    _edges[i]->Dump();
  }
  out << "----------- End KROHybFace ---------------" << "\n";
}
