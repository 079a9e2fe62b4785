/*
 * Extracts the boundary of one domain of a body into a target body, reusing the input's own edges
 * and vertices. CreateHybBoundary picks the shell or wire operator from the domain's low dimension
 * and runs it at once when skill is 0. The shell operator seeds _FreeEdges with the whole border
 * or with one given edge, and FillWireWithEdges turns that list into chained wires. The wire
 * operator finds the two end vertices and puts one or both in the target. Running a finished
 * operator again raises 0x20008.
 */
#include "KROHybBoundaryCx2.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROHybAssembly.h"
#include "KROHybErrors.h"
#include "KROHybTools.h"
#include "KROMathPoint.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROScopeExit.h"
#include "KROTopBodyTools.h"
#include "KROTopOpInError.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

[[noreturn]] void RaiseTopOpIn(unsigned int number, const char* key, int line) {
  (new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// For an edge closed on a single vertex both ends equal v, so v itself comes back. A v that is not
// on the edge gives its first vertex.
KROVertex* OtherVertex(KROEdge* edge, KROVertex* v) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  return a == v ? b : a;
}

}  // namespace

// ---------------------------------------------------------------- base

KROHybBoundaryCx2::KROHybBoundaryCx2(KROGeoFactory* factory, KROBody* body, KRODomain* domain, KROCell* cell,
                                     KROHybPropagateMode mode, KROPLXJournalList* journal)
    : KROHybOperatorCx2(factory, nullptr, journal),
      _BodyToProceed(body),
      _DomainToProceed(domain),
      _CellToPropagate(cell),
      _PropagateMode(mode) {}

KROHybBoundaryCx2::~KROHybBoundaryCx2() {
  _BodyToProceed = nullptr;
  _DomainToProceed = nullptr;
  _CellToPropagate = nullptr;
}

// ---------------------------------------------------------------- shell

KROHybShellBoundaryCx2::KROHybShellBoundaryCx2(KROGeoFactory* factory, KROBody* body, KRODomain* shell,
                                               KROCell* cell, KROHybPropagateMode mode, KROPLXJournalList* journal)
    : KROHybBoundaryCx2(factory, body, shell, cell, mode, journal) {
  // Takes only the values 0 and 2, so output guarded by > 0 and by > 1 appears together.
  // IsBoundingShell also reads it to choose how an unsuitable edge is refused.
  _TraceLevel = IsDumpActive() ? 2 : 0;
  if (_TraceLevel > 1) {
    KROPLXOutput::std_out << " --- Dumping Input Body in KROHybShellBoundaryCx2 ---" << "\n";
    GetTopoOperator()->Dump(body);
  }
}

KROHybShellBoundaryCx2::~KROHybShellBoundaryCx2() {
  if (_TraceLevel > 0) KROPLXOutput::std_out << "<>  KROHybShellBoundaryCx2::Destructor" << "\n";
}

// Counts the faces at the edge that belong to the shell, ignoring those of the body's other
// domains. A count of 1 marks a border edge. With any other count the orientation is 2, since no
// single face decides it.
int KROHybShellBoundaryCx2::GetNbBoundedFaces(KROEdge* edge, int16_t* orientation) {
  KRODomain* shell = GetDomainToProceed();
  std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(GetBodyToProceed()));
  int count = 0;
  int16_t side = 1;
  int16_t out = 2;
  while (KROCell* c = it->Next(&side)) {
    int16_t o = 1;
    if (c->GetDimension() != 2 || !shell->Owns(c, &o)) continue;
    ++count;
    // The side of the edge on the face times the face's orientation in the shell: side -1 on a
    // face used with -1 gives 1.
    out = static_cast<int16_t>(side * o);
  }
  if (orientation) *orientation = count == 1 ? out : int16_t(2);
  return count;
}

short KROHybShellBoundaryCx2::GetStableOrientation(KROEdge* edge) {
  int16_t o = 2;
  return GetNbBoundedFaces(edge, &o) == 1 ? o : 2;
}

// The first domain must have location 1 and each later edge loop -1, otherwise 0x20002 is raised.
// The Locate test keeps an edge that is met twice from being listed twice.
void KROHybShellBoundaryCx2::GetFreeEdges(KROCell* face) {
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    if (!loop || loop->GetLowDimension() != 1) continue;
    if (loop->GetLocation() != (d == 1 ? 1 : -1)) KRO_HYB_RAISE_INPUT(0x20002);
    for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
      KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i));
      if (e && GetNbBoundedFaces(e) == 1 && !_FreeEdges.Locate(e)) _FreeEdges.Append(e);
    }
  }
}

// The list follows the order of faces, loops and edges, and that order decides which edge starts
// each wire.
void KROHybShellBoundaryCx2::GetFreeEdges() {
  _FreeEdges.RemoveAll();
  KRODomain* shell = GetDomainToProceed();
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i)
    if (KROCell* f = shell->GetCell(i)) GetFreeEdges(f);
  if (_TraceLevel > 0) KROPLXOutput::std_out << "       (GetFreeEdges) : " << _FreeEdges.Size() << "\n";
}

// An edge with no face or several faces in the shell gives 0 when tracing is off, which Run turns
// into 0x20002, and raises TopOpInBoundaryImmersedCell when it is on.
short KROHybShellBoundaryCx2::IsBoundingShell(KRODomain* domain, KROCell* cell) {
  if (!domain || domain->GetLowDimension() != 2 || !cell || cell->GetDimension() != 1) return 0;
  KROEdge* edge = static_cast<KROEdge*>(cell);
  if (GetNbBoundedFaces(edge) == 1) return 1;
  if (_TraceLevel == 0) return 0;
  RaiseTopOpIn(34, "TopOpInBoundaryImmersedCell", __LINE__);
}

// Finds the one border edge that continues from edge through vertex. Both next and nextVertex stay
// null if the vertex is null, no border edge leaves it, several do, or mode 2 finds a corner.
// Otherwise nextVertex is the far end of next, ready for the following step.
void KROHybShellBoundaryCx2::GetEdgeWithCommonVertex(KROEdge* edge, KROVertex* vertex, int mode, KROEdge*& next,
                                                     KROVertex*& nextVertex, short& ambiguity) {
  next = nullptr;
  nextVertex = nullptr;
  ambiguity = 0;
  if (!vertex) return;
  KROListPtrKROCell bounded;
  vertex->GetBnddCells(GetBodyToProceed(), bounded, 1);
  std::vector<KROEdge*> candidates;
  for (int i = 1; i <= bounded.Size(); ++i) {
    KROEdge* c = static_cast<KROEdge*>(bounded[i]);
    // A repeated edge must count once, or it would look like an ambiguity.
    if (c == edge || std::find(candidates.begin(), candidates.end(), c) != candidates.end()) continue;
    if (GetNbBoundedFaces(c) == 1) candidates.push_back(c);
  }
  // Two border loops touching at this vertex give four border edges, so three candidates remain
  // and the walk stops here.
  if (candidates.size() > 1) {
    ambiguity = 1;
    if (_TraceLevel > 0) KROPLXOutput::std_out << "          Selection of following edge is ambiguous" << "\n";
    return;
  }
  if (candidates.empty()) return;
  next = candidates.front();
  if (mode == 2) {
    double angle = 0.0;
    // Only the result 2 is accepted. The ambiguity flag stays 0, so the caller can tell a corner
    // from a branching.
    if (KROTopTools::CheckTangencyContinuity(edge, next, vertex, &angle) != 2) {
      if (_TraceLevel > 1) KROPLXOutput::std_out << "          Tangency is broken with angle of " << angle << "\n";
      next = nullptr;
      return;
    }
  }
  nextVertex = OtherVertex(next, vertex);
}

// Tries to get past the branching at which edge a stopped. The walk from b through v looks for an
// edge c that reaches a branching at w. If w is an end of a and c is tangent to a there, c and its
// tangent followers join the wire. If the walk meets a, runs out of edges or branches right at b,
// uses stays unchanged.
void KROHybShellBoundaryCx2::ForcePropagateUntilAmbiguity(KROEdge* a, KROEdge* b, KROVertex* v,
                                                          std::vector<std::pair<KROEdge*, int16_t>>& uses,
                                                          int direction) {
  // Walk on from the other end without a tangency condition until an
  // ambiguity is met.
  KROEdge* current = b;
  KROVertex* vertex = v;
  KROEdge* c = nullptr;
  KROVertex* w = nullptr;
  // A walk that finds no reason to stop is cut off after 100000 steps; c is then null and nothing
  // is added.
  for (size_t guard = 0; guard < 100000; ++guard) {
    KROEdge* next = nullptr;
    KROVertex* nextVertex = nullptr;
    short ambiguity = 0;
    GetEdgeWithCommonVertex(current, vertex, 1, next, nextVertex, ambiguity);
    if (ambiguity && current != b) {
      // The ambiguity lies at `vertex`, reached along `current`.
      c = current;
      w = vertex;
      break;
    }
    if (!next || next == a) return;
    current = next;
    vertex = nextVertex;
  }
  if (!c) return;
  KROVertex *a0 = nullptr, *a1 = nullptr;
  a->GetVertices(&a0, &a1);
  if (w != a0 && w != a1) return;
  if (KROTopTools::CheckTangencyContinuity(a, c, w) != 2) return;
  // Direction -1 grows the wire at its front, any other value at its back. The orientation comes
  // from the edge's single shell face, not from the shared vertex as in FillWireWithEdges.
  auto add = [&](KROEdge* e) {
    const std::pair<KROEdge*, int16_t> use{e, GetStableOrientation(e)};
    if (direction == -1)
      uses.insert(uses.begin(), use);
    else
      uses.push_back(use);
    _FreeEdges.RemoveValue(e);
  };
  add(c);
  current = c;
  vertex = OtherVertex(c, w);
  for (size_t guard = 0; guard < 100000; ++guard) {
    KROEdge* next = nullptr;
    KROVertex* nextVertex = nullptr;
    short ambiguity = 0;
    GetEdgeWithCommonVertex(current, vertex, 2, next, nextVertex, ambiguity);
    if (!next || next == b) break;
    add(next);
    current = next;
    vertex = nextVertex;
  }
}

// Builds one wire from the first free edge and its neighbours on both sides, taking used edges off
// _FreeEdges, which must not be empty. In mode 0, edges beyond a branching stay listed and start
// later wires.
void KROHybShellBoundaryCx2::FillWireWithEdges(KRODomain* wire) {
  if (_TraceLevel > 0) KROPLXOutput::std_out << "       (FillWireWithEdges) : " << _FreeEdges.Size() << "\n";
  KROEdge* e0 = _FreeEdges[1];
  int16_t o = GetStableOrientation(e0);
  if (o == 2) o = 1;
  KROVertex* s = kro_hyb::StartVertex(e0, o);
  KROVertex* t = kro_hyb::EndVertex(e0, o);
  std::vector<std::pair<KROEdge*, int16_t>> uses{{e0, o}};
  _FreeEdges.RemovePosition(1);
  const int mode = GetPropagateMode();
  auto inWire = [&](KROEdge* e) {
    for (const auto& u : uses)
      if (u.first == e) return true;
    return false;
  };
  // Left side: backwards from the start of e0.
  KROEdge* current = e0;
  KROVertex* vertex = s;
  short leftAmbiguity = 0;
  for (;;) {
    KROEdge* next = nullptr;
    KROVertex* nextVertex = nullptr;
    GetEdgeWithCommonVertex(current, vertex, mode, next, nextVertex, leftAmbiguity);
    // Meeting e0 again means that the walk has gone all the way round the border.
    if (!next || next == e0 || inWire(next)) break;
    // The next edge ends at the vertex in the wire's direction.
    KROVertex *a = nullptr, *b = nullptr;
    next->GetVertices(&a, &b);
    // If next runs from P to vertex, b equals vertex and the use is 1; if it runs from vertex to
    // P, the use is -1.
    const int16_t on = b == vertex ? int16_t(1) : int16_t(-1);
    uses.insert(uses.begin(), {next, on});
    _FreeEdges.RemoveValue(next);
    current = next;
    vertex = nextVertex;
  }
  KROEdge* leftEdge = current;
  // Right side: forwards from the end of e0.
  current = e0;
  vertex = t;
  short rightAmbiguity = 0;
  for (;;) {
    KROEdge* next = nullptr;
    KROVertex* nextVertex = nullptr;
    GetEdgeWithCommonVertex(current, vertex, mode, next, nextVertex, rightAmbiguity);
    // After a left walk all the way round, the first step here meets leftEdge, so no edge is added
    // twice.
    if (!next || next == leftEdge || inWire(next)) break;
    KROVertex *a = nullptr, *b = nullptr;
    next->GetVertices(&a, &b);
    const int16_t on = a == vertex ? int16_t(1) : int16_t(-1);
    uses.push_back({next, on});
    _FreeEdges.RemoveValue(next);
    current = next;
    vertex = nextVertex;
  }
  KROEdge* rightEdge = current;
  KROVertex* rightVertex = vertex;
  // Each flag reflects only the last step of its side; a corner, a missing neighbour or a closed
  // border leaves it 0. With both set or both clear the wire stays as it is.
  if (mode == 2) {
    if (leftAmbiguity && !rightAmbiguity)
      ForcePropagateUntilAmbiguity(leftEdge, rightEdge, rightVertex, uses, -1);
    else if (rightAmbiguity && !leftAmbiguity)
      ForcePropagateUntilAmbiguity(rightEdge, leftEdge, s, uses, 1);
  }
  // A closed border starts where e0 starts.
  const bool closed = kro_hyb::StartVertex(uses.front().first, uses.front().second) ==
                      kro_hyb::EndVertex(uses.back().first, uses.back().second);
  if (closed) {
    // For a closed border e0, e1, e2, e3 the left walk leaves e1, e2, e3, e0, and the rotation
    // gives e0, e1, e2, e3. The closed test compares vertices only, so a loop with a corner also
    // counts.
    auto it = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == e0; });
    std::rotate(uses.begin(), it, uses.end());
  }
  for (const auto& u : uses) wire->AddCell(u.first, u.second);
}

// The wires hold the input's own edges, so a target vertex can be looked up in the input body for
// its origins. Their count of bounded cells covers the whole body, unlike GetNbBoundedFaces, which
// looks at the shell alone.
void KROHybShellBoundaryCx2::MakeReport() {
  if (!GetReport()) return;
  KROBody* target = GetTargetBody();
  KROListPtrKROCell kept, vertices;
  KROTopBodyTools::GetDomainBoundingCells(target, 1, nullptr, kept);
  KROTopBodyTools::GetDomainBoundingCells(target, 0, nullptr, vertices);
  for (int i = 1; i <= kept.Size(); ++i) GetDocker()->Report(27, kept[i], nullptr);
  for (int i = 1; i <= vertices.Size(); ++i) {
    KROListPtrKROCell bounded;
    vertices[i]->GetBnddCells(GetBodyToProceed(), bounded);
    KROListPtrKROGeometry origins, results;
    for (int k = 1; k <= bounded.Size(); ++k)
      if (kro_hyb::NbBoundedCells(bounded[k], GetBodyToProceed()) < 2) origins.Append(bounded[k]);
    results.Append(vertices[i]);
    GetReport()->Report(21, origins, results, nullptr);
  }
}

// MakeReport reads the finished target, so it must follow the wire loop. SetRunDone comes after
// both, so a run that throws there is not marked as done.
void KROHybShellBoundaryCx2::Run() {
  if (_TraceLevel > 0) KROPLXOutput::std_out << "    (Run)" << "\n";
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  KROListPtrKROCell border;
  KROTopBodyTools::GetDomainBoundingCells(GetBodyToProceed(), 1, GetDomainToProceed(), border);
  if (border.Size() == 0) RaiseTopOpIn(33, "TopOpInBoundaryClosedBody", __LINE__);
  KRODomain* shell = GetDomainToProceed();
  switch (GetPropagateMode()) {
    case KROHybPropagateAll:
      if (shell->GetLowDimension() != 2) KRO_HYB_RAISE_INPUT(0x20002);
      GetFreeEdges();
      if (_FreeEdges.Size() == 0) KRO_HYB_RAISE_INPUT(0x20002);
      break;
    case KROHybPropagateFree:
    case KROHybPropagateTangent:
      if (!IsBoundingShell(shell, GetCellToPropagate())) KRO_HYB_RAISE_INPUT(0x20002);
      _FreeEdges.RemoveAll();
      // With this edge alone in the list, the loop below makes a single wire.
      _FreeEdges.Append(static_cast<KROEdge*>(GetCellToPropagate()));
      break;
    default:
      KRO_HYB_RAISE_INPUT(0x20002);
  }
  // Each pass removes at least the first edge, so the loop ends. In mode 0 a shell with an outer
  // border and one separate hole gives two wires.
  while (_FreeEdges.Size() > 0) {
    KROWire* wire = GetTargetBody()->CreateWire();
    GetTargetBody()->AddDomain(wire);
    FillWireWithEdges(wire);
  }
  AddBodyReportCopy(GetBodyToProceed(), 40);
  MakeReport();
  SetRunDone(1);
  if (_TraceLevel > 1) {
    KROPLXOutput::std_out << " --- Dumping Target Body after Run ---" << "\n";
    GetTopoOperator()->Dump(GetTargetBody());
  }
}

// ---------------------------------------------------------------- wire

KROHybWireBoundaryCx2::KROHybWireBoundaryCx2(KROGeoFactory* factory, KROBody* body, KRODomain* wire, KROCell* cell,
                                             KROHybPropagateMode mode, KROPLXJournalList* journal)
    : KROHybBoundaryCx2(factory, body, wire, cell, mode, journal) {
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump Input Body in KROHybWireBoundaryCx2 ---" << "\n";
    GetTopoOperator()->Dump(body);
  }
}

KROHybWireBoundaryCx2::~KROHybWireBoundaryCx2() = default;

// Makes a new domain but no new vertex: the one passed in is added and returned, so Run can store
// it as _KeepStart or _KeepEnd.
KROVertex* KROHybWireBoundaryCx2::CreateVertexInBody(KROVertex* vertex, KROBody* body) {
  KRODomain* d = body->CreateDomain(0, 3, 3);
  body->AddDomain(d);
  d->AddCell(vertex, 1);
  return vertex;
}

// Drops the end farther from the given vertex by clearing its _Keep pointer. The cell must be a
// vertex, but it need not belong to the wire.
void KROHybWireBoundaryCx2::KeepClosestVertex() {
  KROCell* cell = GetCellToPropagate();
  if (!cell || cell->GetDimension() != 0) KRO_HYB_RAISE_INPUT(0x20002);
  KROVertex* ref = static_cast<KROVertex*>(cell);
  const KROMathPoint p = ref->GetPoint()->GetMathPoint();
  const double d1 = p.DistanceTo(_StartVertex->GetPoint()->GetMathPoint());
  const double d2 = p.DistanceTo(_EndVertex->GetPoint()->GetMathPoint());
  // On a tie the end vertex wins: distances 3 and 3 clear _KeepStart.
  if (d2 <= d1)
    _KeepStart = nullptr;
  else
    _KeepEnd = nullptr;
}

// Must run after KeepClosestVertex: an end vertex gets 27 if it is in the target and 26 if it was
// dropped, like the wire's edges.
void KROHybWireBoundaryCx2::MakeReport() {
  if (!GetReport()) return;
  KRODomain* wire = GetDomainToProceed();
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) GetDocker()->Report(26, wire->GetCell(i), nullptr);
  GetDocker()->Report(_KeepStart ? 27 : 26, _StartVertex, nullptr);
  GetDocker()->Report(_KeepEnd ? 27 : 26, _EndVertex, nullptr);
}

// Both ends go into the working body, but the target gets only those left after KeepClosestVertex:
// two without a cell, one with it. The propagate mode is not read here.
void KROHybWireBoundaryCx2::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  KRODomain* wire = GetDomainToProceed();
  if (!wire || wire->GetLowDimension() != 1) KRO_HYB_RAISE_INPUT(0x20002);
  KROEdge *first = nullptr, *last = nullptr;
  // Refused before either body is changed.
  if (!kro_hyb::WireEnds(wire, first, _StartVertex, last, _EndVertex)) KRO_HYB_RAISE_INPUT(0x20003);
  _KeepStart = CreateVertexInBody(_StartVertex, GetWorkingBody());
  _KeepEnd = CreateVertexInBody(_EndVertex, GetWorkingBody());
  if (GetCellToPropagate()) KeepClosestVertex();
  if (_KeepStart) CreateVertexInBody(_KeepStart, GetTargetBody());
  if (_KeepEnd) CreateVertexInBody(_KeepEnd, GetTargetBody());
  AddBodyReportCopy(GetBodyToProceed(), 40);
  MakeReport();
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump Target Body avant sortie du Run() ---" << "\n";
    GetTopoOperator()->Dump(GetTargetBody());
  }
  SetRunDone(1);
}

// ---------------------------------------------------------------- creation

KROHybOperator* CreateHybBoundary(KROGeoFactory* factory, const KROBody* body, const KRODomain* domain,
                                  const KROCell* cell, KROHybPropagateMode mode, KROSkillValue skill,
                                  KROPLXJournalList* journal) {
  if (!body) RaiseTopOpIn(1, "TopOpInNullProfileBody", __LINE__);
  kro_hyb::CheckArgument(body, "the body");
  kro_hyb::CheckArgument(domain, "the domain");
  kro_hyb::CheckArgument(cell, "the cell");
  if (!factory) factory = body->GetFactory();
  KROBody* b = const_cast<KROBody*>(body);
  KRODomain* d = const_cast<KRODomain*>(domain);
  KROCell* c = const_cast<KROCell*>(cell);
  kro_hyb::CallReplayHook("CreateHybBoundary", b);
  if (!d) {
    // Without a given domain the choice is clear only if the body has exactly one; none or several
    // raise the error.
    if (b->GetNbDomains() != 1) RaiseTopOpIn(23, "TopOpInInvalidBodySize", __LINE__);
    d = b->GetDomain(1);
  }
  std::unique_ptr<KROHybOperator> op;
  if (d->GetLowDimension() == 2) {
    op = std::make_unique<KROHybShellBoundaryCx2>(factory, b, d, c, mode, journal);
  } else if (d->GetLowDimension() == 1) {
    op = std::make_unique<KROHybWireBoundaryCx2>(factory, b, d, c, mode, journal);
  } else {
    auto* e = new KROTopOpInError(7, "TopOpInInvalidDimension", KRO_BREPOPS_CATALOG);
    e->AddNLSParameter("1 / 2");
    e->Throw(__FILE__, __LINE__, nullptr);
  }
  if (skill == 0) {
    // Declared after op, so during unwinding it acts while the operator still exists. The
    // static_cast holds because both operator classes derive from KROHybOperatorCx2.
    KROScopeExit removeTarget(KROOnError, [&] {
      static_cast<KROHybOperatorCx2*>(op.get())->GetDocker()->RemoveOwnTarget();
    });
    op->Run();
  }
  // Ownership leaves the unique_ptr only here, so a throw above deletes the operator.
  return op.release();
}
