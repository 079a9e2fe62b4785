// Faces from closed wires on support surfaces.
#include "KROShellFromClosedWire.h"

#include <algorithm>
#include <memory>

#include "KROBoundaryIterator.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROLoop.h"
#include "KROPCurve.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPositionOperators.h"
#include "KROPrimitivesInternal.h"
#include "KROScopeExit.h"
#include "KROTopExtrudeCheckTools.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

// One wire in the nesting of the current surface. Levels: -5 not yet used
// on a surface, -1 on the current surface and not placed, 0 the outer
// boundary of a face to build, n > 0 n levels below such a root, -2 an
// outer boundary already built.
struct KROShellFromClosedWire::Loop {
  KRODomain* wire = nullptr;
  std::vector<KROEdge*> edges;
  // Parallel to edges, giving the direction in which the wire uses each one.
  std::vector<int16_t> orientations;
  KROSurface* support = nullptr;  // cache of the last surface found
  // Indices into _loops, as is father, where -1 means none.
  std::vector<size_t> children;
  long father = -1;
  int level = -5;
  // Set once the wire has been built into a face. SetLevel then leaves it and everything below it
  // alone, and MergeLoops hangs nothing more under it.
  bool completed = false;
};

namespace {

[[noreturn]] void RaiseNull() {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

// Null when the edge has no curve or its curve has no pcurve on the surface. IsOnSupport reads
// that as the edge not lying on the surface.
KROPCurve* PCurveOn(KROEdge* e, KROSurface* s) {
  KROEdgeCurve* ec = e->GetCurve();
  return ec ? ec->GetPCurveOn(s) : nullptr;
}

// Parameters on the pcurve of the edge's start and end points on its curve.
bool ParamsOnPCurve(KROEdge* e, KROPCurve* pc, double& start, double& end) {
  // The points at the edge's ends are asked first for their parameters on the pcurve. If either
  // cannot answer, the vertex parameters on the edge curve are converted instead. The start may be
  // greater than the end.
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  e->GetVerticesPointsOnEdgeCurve(&p0, &p1);
  KROCrvParam a, b;
  if (!p0 || !p1 || !p0->GetParamOnCurve(pc, a) || !p1->GetParamOnCurve(pc, b)) {
    KROEdgeCurve* ec = e->GetCurve();
    if (!ec || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
    a = ec->GetParamOnCurve(a, pc);
    b = ec->GetParamOnCurve(b, pc);
  }
  start = a.GetParam();
  end = b.GetParam();
  return true;
}

}  // namespace

KROShellFromClosedWire::KROShellFromClosedWire(KROGeoFactory* factory, KROBody* body, KROSurface* surface,
                                               KROPLXJournalList* journal)
    : KRODynOperator(factory, journal) {
  if (!surface || !body) RaiseNull();
  CheckBodyValidity(body);
  _bodies.push_back(body);
  _surfaces.push_back(surface);
  // Made last: a null argument or an invalid wire raises before this, when no new body would be
  // left to remove.
  _newBody = factory->CreateBody();
}

KROShellFromClosedWire::KROShellFromClosedWire(KROGeoFactory* factory, KROListPtrKROBody* bodies,
                                               KROListPtrKROSurface* surfaces, KROPLXJournalList* journal)
    : KRODynOperator(factory, journal) {
  if (!surfaces || !bodies) RaiseNull();
  // All entries of both lists are tested for null before the first body is checked, and the lists
  // count from 1.
  for (int i = 1; i <= surfaces->Size(); ++i)
    if (!(*surfaces)[i]) RaiseNull();
  for (int i = 1; i <= bodies->Size(); ++i)
    if (!(*bodies)[i]) RaiseNull();
  for (int i = 1; i <= bodies->Size(); ++i) CheckBodyValidity((*bodies)[i]);
  for (int i = 1; i <= bodies->Size(); ++i) _bodies.push_back((*bodies)[i]);
  for (int i = 1; i <= surfaces->Size(); ++i) _surfaces.push_back((*surfaces)[i]);
  _newBody = factory->CreateBody();
}

KROShellFromClosedWire::~KROShellFromClosedWire() {
  for (Loop* l : _loops) delete l;
  // The new body becomes the result only when Run has built a face. Otherwise it is still the
  // operator's to remove.
  if (_newBody && _newBody != GetResult()) {
    KROTopologicalOperator op(GetFactory());
    op.RemoveBody(_newBody);
  }
}

// Raises the first error the checker lists when the body cannot serve as a profile for faces.
// Nothing is raised when the list is empty.
void KROShellFromClosedWire::CheckBodyValidity(KROBody* body) {
  KROTopExtrudeCheckTools checker(GetFactory());
  if (checker.IsProfileOKForFaceGeneration(body)) return;
  int32_t count = 0;
  KROError** errors = nullptr;
  checker.GetErrorList(count, errors);
  // Takes over the array so that it is freed even when the throw below leaves the method.
  std::unique_ptr<KROError*[]> owned(errors);
  if (count <= 0) return;
  // The remaining errors are flushed before the first is thrown, because nothing after the throw
  // is reached.
  for (int32_t i = 1; i < count; ++i) errors[i]->Flush();
  errors[0]->Throw(__FILE__, __LINE__, nullptr);
}

// Makes one Loop per domain of each body and keeps only the cells of dimension 1. A domain without
// edges still gets a Loop, but IsOnSupport refuses it, so it is never placed.
void KROShellFromClosedWire::InitLoopsFromWires() {
  for (KROBody* b : _bodies)
    for (int32_t i = 1; i <= b->GetNbDomains(); ++i) {
      KRODomain* d = b->GetDomain(i);
      Loop* l = new Loop;
      l->wire = d;
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k) {
        int16_t o = 1;
        KROCell* c = d->GetCell(k, &o);
        if (!c || c->GetDimension() != 1) continue;
        l->edges.push_back(static_cast<KROEdge*>(c));
        // Orientation 2 is stored as 1, so the later sign tests and the calls that build the face
        // see a plain direction.
        l->orientations.push_back(o == 2 ? 1 : o);
      }
      _loops.push_back(l);
    }
}

// A wire lies on the current surface only if every one of its edges has a pcurve there. The last
// surface found is remembered, since BuildGraph asks this again for each pair of wires.
bool KROShellFromClosedWire::IsOnSupport(size_t i) {
  Loop* l = _loops[i];
  if (l->edges.empty()) return false;
  if (l->support == _surface) return true;
  for (KROEdge* e : l->edges)
    if (!PCurveOn(e, _surface)) {
      l->support = nullptr;
      return false;
    }
  l->support = _surface;
  return true;
}

// Moves a whole subtree, each generation one level deeper than its father. Setting a root to -2
// thus puts its children at -1 and its grandchildren at 0. A completed wire stops the descent.
void KROShellFromClosedWire::SetLevel(size_t i, int level) {
  Loop* l = _loops[i];
  if (l->completed) return;
  l->level = level;
  for (size_t c : l->children) SetLevel(c, level + 1);
}

// -1 when the edge's centre lies inside loop b, 1 otherwise.
int KROShellFromClosedWire::CompareEdgePosition(KROEdge* edge, size_t b) {
  KROPCurve* pc = PCurveOn(edge, _surface);
  double s = 0.0, e = 0.0;
  // Without a pcurve or parameters there is no centre to test, so the edge and the surface are
  // named on the error stream and an internal error is raised.
  if (!pc || !ParamsOnPCurve(edge, pc, s, e)) {
    KROPLXOutput::std_err << "*** ERROR : ShellFromClosedWire::EdgeFSFCW::GetCenter  ***\n";
    KROPLXOutput::std_err << "***         Edge" << edge->GetPersistentTag() << " does not own any PCurve on Surface"
                          << _surface->GetPersistentTag() << " ***\n";
    (new KROInternalError(412))->Throw(__FILE__, __LINE__, nullptr);
  }
  // Takes the middle of the parameter range whichever way it runs: ends 4 and 2 give 3.
  const KROSurParam centre = pc->EvalSurParam(0.5 * (std::min(s, e) + std::max(s, e)));
  const Loop* l = _loops[b];
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  for (size_t k = 0; k < l->edges.size(); ++k) {
    KROPCurve* p = PCurveOn(l->edges[k], _surface);
    double a = 0.0, z = 0.0;
    ParamsOnPCurve(l->edges[k], p, a, z);
    pcurves.push_back(p);
    // For an edge used backwards the two ends are swapped, so that the pcurves follow one another
    // around the loop.
    starts.push_back(KROCrvParam(l->orientations[k] > 0 ? a : z, p));
    ends.push_back(KROCrvParam(l->orientations[k] > 0 ? z : a, p));
  }
  KROPositionPtLoop position(GetFactory(), centre, static_cast<int>(pcurves.size()), pcurves.data(), starts.data(),
                             ends.data(), GetFactory()->GetResolution());
  position.Run();
  // Only a position of 1 counts as inside; every other answer is treated as outside.
  return position.GetPosition() == 1 ? -1 : 1;
}

// Answers -1 when the centres of all edges of a lie inside b, 1 when all lie outside, and 10 when
// they disagree or a has no edges. Centres giving -1, -1, 1 therefore yield 10. Callers act only
// on -1, so a mixed answer counts as not nested.
int KROShellFromClosedWire::CompareLoopPosition(size_t a, size_t b) {
  const Loop* l = _loops[a];
  if (l->edges.empty()) return 10;
  int answer = 0;
  for (KROEdge* e : l->edges) {
    const int p = CompareEdgePosition(e, b);
    if (answer == 0)
      answer = p;
    else if (p != answer)
      return 10;
  }
  return answer;
}

// Places wire a, already known to lie inside b, at its right depth below b. It goes down into a
// child of b that also contains a, if there is one. Otherwise it first takes over those children
// of b that lie inside a, then becomes a child of b itself.
void KROShellFromClosedWire::MergeLoops(size_t a, size_t b) {
  Loop* outer = _loops[b];
  for (size_t c : outer->children)
    if (CompareLoopPosition(a, c) == -1) {
      MergeLoops(a, c);
      return;
    }
  // The children to move are collected first, because moving them erases from the list being
  // searched.
  std::vector<size_t> moved;
  for (size_t c : outer->children)
    if (CompareLoopPosition(c, a) == -1) moved.push_back(c);
  for (size_t c : moved) {
    // RemoveInnerLoop, then under a.
    auto& ch = outer->children;
    ch.erase(std::remove(ch.begin(), ch.end(), c), ch.end());
    _loops[c]->father = -1;
    // A passing value: the merge that follows sets the level from a, and a's own placement then
    // shifts its subtree again.
    SetLevel(c, 0);
    MergeLoops(c, a);
  }
  // AddInnerLoop.
  Loop* inner = _loops[a];
  // A wire already built takes no further children, and a child is never listed twice.
  if (outer->completed || std::find(outer->children.begin(), outer->children.end(), a) != outer->children.end())
    return;
  outer->children.push_back(a);
  inner->father = static_cast<long>(b);
  // The whole subtree follows. With the outer wire at 0, a becomes 1 and the children it took over
  // become 2.
  SetLevel(a, outer->level + 1);
}

// Nests the wires lying on the current surface. Unused wires there are first marked and counted,
// then each is hung under a wire that contains it or made a root.
void KROShellFromClosedWire::BuildGraph() {
  _toPlace = 0;
  // Only wires at -5 are taken, so a wire placed on an earlier surface is not counted again.
  for (size_t i = 0; i < _loops.size(); ++i)
    if (_loops[i]->level == -5 && IsOnSupport(i)) {
      ++_toPlace;
      _loops[i]->level = -1;
    }
  // The order of the wires does not matter. If wire 0 lies inside wire 1, it is hung under it
  // while wire 1 is still at -1 and gets level 0; when wire 1 then becomes a root at 0, wire 0
  // moves to 1.
  for (size_t i = 0; i < _loops.size(); ++i) {
    if (_loops[i]->level != -1 || !IsOnSupport(i)) continue;
    bool merged = false;
    for (size_t j = 0; j < _loops.size() && !merged; ++j) {
      // Skips wires not on this surface and those already built as outer boundaries. An unplaced
      // wire at -1 may still serve as container.
      if (j == i || _loops[j]->level < -1 || !IsOnSupport(j)) continue;
      if (CompareLoopPosition(i, j) == -1) {
        MergeLoops(i, j);
        merged = true;
      }
    }
    // A new root takes its subtree along: loops merged under it while it was
    // unplaced sit one level too high until now.
    if (!merged && _loops[i]->level == -1) SetLevel(i, 0);
  }
}

// Adds one wire to the current face as a loop, location 1 for the outer boundary and -1 for a
// hole. The edges keep the wire's orientations, and the direction is put right afterwards from the
// area.
void KROShellFromClosedWire::MakeLoop(size_t i, int16_t location) {
  Loop* l = _loops[i];
  KROLoop* loop = _newBody->CreateLoop(location);
  _face->AddDomain(loop);
  for (size_t k = 0; k < l->edges.size(); ++k) {
    KROEdge* e = l->edges[k];
    KROPCurve* pc = PCurveOn(e, _surface);
    KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
    e->GetVerticesPointsOnEdgeCurve(&p0, &p1);
    e->SetGeometryOnFace(_face, l->orientations[k], pc, p0, p1);
    _face->AddBoundingCell(e, l->orientations[k], loop, pc);
  }
  loop->Done();
  const double area = loop->CalcArea();
  // The area must be positive for an outer loop and negative for a hole. An area of -4 makes an
  // outer loop turn round but leaves a hole as it is.
  if ((location > 0 && area < 0.0) || (location < 0 && area > 0.0)) loop->Invert();
  if (KROPLXJournalList* journal = GetJournal()) {
    // One creation is reported per loop, so a face with two holes appears three times, each time
    // with the edges of one loop as origins.
    KROListPtrKROGeometry olds, news;
    for (KROEdge* e : l->edges) olds.Append(e);
    news.Append(_face);
    journal->Report(KROPLXJournal::Creation, olds, news);
  }
}

// Each pass builds one face from a root and its direct children, the holes. With wires A, B and C
// nested in that order, the levels are 0, 1 and 2. The first pass builds A with hole B and lifts C
// to 0, and the second builds C as a face of its own. The count of wires to place goes 3, 1, 0.
void KROShellFromClosedWire::MakeShells() {
  if (_toPlace <= 0) return;
  const int32_t passes = 2 * _toPlace;
  // The number of passes is fixed before the count goes down, so the loop ends even if some wire
  // never becomes a root.
  for (int32_t pass = 0; pass < passes && _toPlace > 0; ++pass) {
    size_t root = _loops.size();
    for (size_t i = 0; i < _loops.size() && root == _loops.size(); ++i)
      if (_loops[i]->level == 0 && !_loops[i]->completed) root = i;
    if (root == _loops.size()) continue;
    // Every face gets a shell domain of its own, even when several come from the same surface.
    KRODomain* shell = _newBody->CreateDomain(2, 3, 3);
    _newBody->AddDomain(shell);
    _face = _newBody->CreateFace();
    shell->AddCell(_face, 1);
    _face->SetGeometry(_surface, 1);
    MakeLoop(root, 1);
    // Must come before the root is marked completed, since SetLevel does nothing on a completed
    // wire and the grandchildren would not become roots.
    SetLevel(root, -2);
    _loops[root]->completed = true;
    --_toPlace;
    for (size_t c : _loops[root]->children) {
      MakeLoop(c, -1);
      _loops[c]->completed = true;
      --_toPlace;
    }
  }
}

// The wires are read once and the surfaces are then served in list order, so a wire goes to the
// first surface on which all its edges lie. The return value is 0 even when no face was built; the
// result is then left unset.
int KROShellFromClosedWire::Run() {
  InitLoopsFromWires();
  for (KROSurface* s : _surfaces) {
    _surface = s;
    BuildGraph();
    MakeShells();
  }
  // Without a domain the body does not become the result, and the destructor removes it.
  if (_newBody->GetNbDomains() > 0) {
    _newBody->Completed(1, "KROShellFromClosedWire");
    SetResult(_newBody);
  }
  return 0;
}

namespace {

// Whether two edges of one face meet elsewhere than at a vertex they share.
bool CrossOutsideSharedVertices(KROGeoFactory* f, KROEdge* a, KROEdge* b) {
  std::unique_ptr<KROIntersectionCrvCrv> inter = kro_prims::IntersectEdges(f, a, b);
  if (!inter) return false;
  // Edges that overlap along a curve count as crossing, even if they also share vertices.
  if (inter->GetNumberOfCurves() > 0) return true;
  KROVertex *va0 = nullptr, *va1 = nullptr, *vb0 = nullptr, *vb1 = nullptr;
  a->GetVertices(&va0, &va1);
  b->GetVertices(&vb0, &vb1);
  const double tol = f->GetResolution();
  inter->BeginningPoint();
  while (inter->NextPoint()) {
    const KROMathPoint p = inter->GetPointPosition();
    bool atShared = false;
    for (KROVertex* v : {va0, va1})
      if (v && (v == vb0 || v == vb1) && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(p) <= tol)
        atShared = true;
    if (!atShared) return true;
  }
  return false;
}

}  // namespace

// Answers -1 without a result, so Run must come first. Otherwise it gives the number of faces
// whose own boundary crosses itself. Only when that is 0 and there are several faces are the faces
// compared in pairs, and the answer is then 1 if any two meet, else 0.
int32_t KROShellFromClosedWire::CheckAutoCrossing() {
  KROBody* result = GetResult();
  if (!result) return -1;
  KROListPtrKROCell faces;
  result->GetAllCells(faces, 2);
  int32_t crossing = 0;
  for (int i = 1; i <= faces.Size(); ++i) {
    std::vector<KROEdge*> edges;
    std::unique_ptr<KROBoundaryIterator> it(faces[i]->CreateBoundaryIterator());
    while (KROCell* c = it->Next())
      if (c->GetDimension() == 1) edges.push_back(static_cast<KROEdge*>(c));
    bool self = false;
    // Each pair of edges is tested once, stopping at the first crossing. An edge that occurs twice
    // in the boundary is not compared with itself.
    for (size_t p = 0; p < edges.size() && !self; ++p)
      for (size_t q = p + 1; q < edges.size() && !self; ++q)
        self = edges[p] != edges[q] && CrossOutsideSharedVertices(GetFactory(), edges[p], edges[q]);
    if (self) ++crossing;
  }
  if (crossing != 0 || faces.Size() < 2) return crossing;
  KROTopologicalOperator op(GetFactory());
  for (int i = 1; i <= faces.Size(); ++i)
    for (int j = i + 1; j <= faces.Size(); ++j) {
      // The intersection works on bodies, so each face of the pair is wrapped in a temporary one.
      // The guard removes both at the end of every pair, also on the early return.
      KROBody* bodies[2] = {GetFactory()->CreateBody(), GetFactory()->CreateBody()};
      KROScopeExit removeBodies([&] {
        op.RemoveBody(bodies[0]);
        op.RemoveBody(bodies[1]);
      });
      KROCell* pair[2] = {faces[i], faces[j]};
      for (int k = 0; k < 2; ++k) {
        KRODomain* shell = bodies[k]->CreateDomain(2, 3, 3);
        bodies[k]->AddDomain(shell);
        shell->AddCell(pair[k], 1);
      }
      KROBody* inter = op.Inter(bodies[0], bodies[1]);
      // Read before the intersection body is removed on the next line.
      const bool crosses = inter && inter->GetNbDomains() > 0;
      op.RemoveBody(inter);
      if (crosses) return 1;
    }
  return 0;
}

// The caller owns the new operator and must still call Run; the constructor only checks the input
// and prepares an empty body.
KROShellFromClosedWire* CreateShellFromClosedWire(KROGeoFactory* factory, KROBody* body, KROSurface* surface,
                                                  KROPLXJournalList* journal) {
  return new KROShellFromClosedWire(factory, body, surface, journal);
}

// Ownership is the same as for a single body. The two lists need not match in length, since every
// wire is tried on every surface until it is used.
KROShellFromClosedWire* CreateShellFromClosedWire(KROGeoFactory* factory, KROListPtrKROBody* bodies,
                                                  KROListPtrKROSurface* surfaces, KROPLXJournalList* journal) {
  return new KROShellFromClosedWire(factory, bodies, surfaces, journal);
}
