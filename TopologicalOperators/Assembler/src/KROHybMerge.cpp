// The assembly graph's merges: two overlapping edges become one merged
// edge, the boundaries of their faces are cut around it, shells are
// renumbered and reoriented, loops of one closed edge are split and loops
// are closed again.
#include <algorithm>
#include <vector>

#include "KROConfusionCrvCrv.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAssemblyUtils.h"
#include "KROHybCell.h"
#include "KROHybGraphLog.h"
#include "KROHybOperator.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"

namespace {

// The parameters, on the edge's own curve, of its two vertices.
bool EdgeRange(KROHybEdge& e, double& t0, double& t1) {
  // Both vertices need a point on this edge that has a parameter on its curve, or the range is
  // refused. The values follow the vertices, so t0 may exceed t1 and callers order them with min
  // and max.
  short o = 1;
  KROEdgeCurve* curve = e.GetEdgeCurve(o);
  KROPointOnEdgeCurve* a = e.Vertex1() ? e.Vertex1()->GetGeometryOnEdge(&e) : nullptr;
  KROPointOnEdgeCurve* b = e.Vertex2() ? e.Vertex2()->GetGeometryOnEdge(&e) : nullptr;
  KROCrvParam p, q;
  if (!curve || !a || !b || !a->GetParamOnCurve(curve, p) || !b->GetParamOnCurve(curve, q)) return false;
  t0 = p.GetParam();
  t1 = q.GetParam();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- edges

void KROHybEdge::EnlargeMathBox(KROMathBox& box, double d) {
  if (!box.IsEmpty()) box.Inflate(d);
}

// Computed at the first call and then kept in _box. Each box grows by half the tolerance, so two
// edges one tolerance apart can still meet: at 0.01, each contributes 0.005.
KROMathBox* KROHybEdge::GetBoundingBox() {
  if (!_box) {
    _box = std::make_unique<KROMathBox>();
    double t0 = 0.0, t1 = 0.0;
    if (_curve && EdgeRange(*this, t0, t1)) {
      const KROCrvLimits limits(std::min(t0, t1), std::max(t0, t1));
      _curve->GetBoundingBox(*_box, &limits);
      EnlargeMathBox(*_box, 0.5 * Tolerance());
    }
  }
  return _box.get();
}

short KROHybEdge::MergeBoxes(KROHybEdge& other) {
  KROMathBox* a = GetBoundingBox();
  KROMathBox* b = other.GetBoundingBox();
  if (a->IsEmpty() || b->IsEmpty()) return 0;
  return a->IsIntersecting(*b) ? 1 : 0;
}

KROEdgeCurve* KROHybEdge::CreateMergedCurve(KROHybEdge& other) {
  double a0, a1, b0, b1;
  if (!_curve || !other._curve || !EdgeRange(*this, a0, a1) || !EdgeRange(other, b0, b1)) return nullptr;
  if (a0 == a1 || b0 == b1) return nullptr;
  KROGeoFactory* factory = GetAssembly().GetFactory();
  const KROCrvLimits la(std::min(a0, a1), std::max(a0, a1)), lb(std::min(b0, b1), std::max(b0, b1));
  KROEdgeCurve* merged = KROTryConfusionCrvCrv(factory, _curve, la, other._curve, lb, Tolerance());
  // The second try swaps the two curves and is made only when the first gives no curve.
  if (!merged) merged = KROTryConfusionCrvCrv(factory, other._curve, lb, _curve, la, Tolerance());
  return merged;
}

KROHybEdge* KROHybEdge::Merge(KROHybEdge& other, KROHybVertex** vertex) {
  if (&other == this || IsRemoved() || other.IsRemoved()) return nullptr;
  if (_v1 == _v2 || other._v1 == other._v2) return nullptr;
  if (_status == KROHybEdgeMerged || other._status == KROHybEdgeMerged) return nullptr;
  if (!_curve || !other._curve) return nullptr;
  if (!MergeBoxes(other)) return nullptr;
  // The pair is noted on both edges before the attempt, so a failed one is not repeated from
  // either side. A pair turned down by the earlier tests is not noted and can come back later.
  if (_tried.Locate(&other)) return nullptr;
  _tried.Append(&other);
  other._tried.Append(this);
  KROEdgeCurve* merged = nullptr;
  KRO_TRY { merged = CreateMergedCurve(other); }
  KRO_CATCH_ALL {  // curves that cannot be merged leave both edges as they are
    GraphErr() << "KROHybEdge::Merge Erreur au cours de creation KROMergedCurve: Abandon..." << "\n";
    merged = nullptr;
  }
  KRO_ENDTRY
  return merged ? MergeHybTopo(other, merged, vertex) : nullptr;
}

// Sorts the four edge ends along C, finds a vertex to keep at each end of C, checks the faces
// against each other, then builds the merged edge and has each face cut its old edge around it.
// Boundaries change last, so a null result leaves them uncut, though vertices may have been merged
// by then.
KROHybEdge* KROHybEdge::MergeHybTopo(KROHybEdge& other, KROEdgeCurve* C, KROHybVertex**) {
  KROGeoFactory* factory = GetAssembly().GetFactory();
  const double t = Tolerance();
  KROHybEdge* E[2] = {this, &other};
  KROEdgeCurve* B[2] = {nullptr, nullptr};
  short o[2] = {1, 1}, r[2] = {1, 1};
  KROHybVertex* ends[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // [k][start, end] along C
  KROHybVertex* kept[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  KROPointOnEdgeCurve* used[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  const KROCrvParam cEnd[2] = {C->GetStartParam(), C->GetEndParam()};
  for (int k = 0; k < 2; ++k) {
    B[k] = E[k]->GetEdgeCurve(o[k]);
    r[k] = C->GetOrientation(B[k]) == -1 ? -1 : 1;
    E[k]->Touch();
    // o is the edge's direction on its curve and r the curve's direction along C, so the product
    // is the edge's direction along C. With o = -1 and r = 1 the edge runs against C, and its _v2
    // lies at the start.
    const bool along = o[k] * r[k] > 0;
    ends[k][0] = along ? E[k]->_v1 : E[k]->_v2;
    ends[k][1] = along ? E[k]->_v2 : E[k]->_v1;
    if (k == 1) {
      for (int n = 0; n < 2; ++n) {
        KROHybVertex *a = ends[0][n], *b = ends[1][n];
        if (a && b && a != b && a->Merge(b, 0)) {
          GraphErr() << "KROHybEdge::Merge : on trouve encore des vertex non merges v1(" << a->Tag()
                                << ") , v2(" << b->Tag() << ")" << "\n";
          ends[1][n] = a;
        }
      }
    }
    for (int n = 0; n < 2; ++n) {
      KROHybVertex* V = ends[k][n];
      KROPointOnEdgeCurve* O = V ? V->GetGeometryOnEdge(E[k]) : nullptr;
      KROCrvParam onB;
      // The end of C is carried onto the edge's curve and compared with the vertex's point there.
      // If they agree, the vertex is kept and Q dropped; if not, the overlap stops inside this
      // edge and Q marks the place.
      C->TransferParam(C, cEnd[n], B[k], onB);
      KROPointOnEdgeCurve* Q = factory->CreatePointOnEdgeCurve(B[k], onB, B[k]);
      if (O && (C == B[k] || AreConfused(factory, t, O, Q))) {
        factory->Remove(Q);
        used[k][n] = O;
        kept[k][n] = V;
        V->Touch();
      } else {
        used[k][n] = Q;
      }
    }
    if (k == 1)
      for (int n = 0; n < 2; ++n)
        if (kept[0][n] && kept[1][n] && kept[0][n] != kept[1][n]) {
          GraphErr() << "KROHybEdge::Merge : on trouve encore des vertex non merges v1("
                                << kept[0][n]->Tag() << ") , v2(" << kept[1][n]->Tag() << ")" << "\n";
          return nullptr;
        }
  }
  KROHybVertex* result[2];
  // If one edge covers 0 to 10 on a line, the other 4 to 15 and C 4 to 10, the second edge's
  // vertex is kept at 4 and the first edge's at 10. These two bound the merged edge.
  for (int n = 0; n < 2; ++n) result[n] = kept[1][n] ? kept[1][n] : kept[0][n];
  // A common piece that ends away from every vertex of both edges is where
  // two edges pass within the tolerance of each other (near a vertex they
  // share, or crossing), not an overlap: nothing is merged.
  if (!result[0] || !result[1]) return nullptr;
  KROHybFace* F[2] = {_singleFace, other._singleFace};
  if (F[0] && F[1] && F[0] != F[1] && !F[0]->CheckOrientation(F[1], this, o[0] * r[0], &other, o[1] * r[1])) {
    GraphErr() << "Erreur d'orientation dans le shell....Abandon" << "\n";
    return nullptr;
  }
  for (int n = 0; n < 2; ++n) {
    result[n]->AppendPoec(BuildPOEC(factory, C, used[0][n], used[1][n]));
    result[n]->AppendPoec(used[0][n]);
    result[n]->AppendPoec(used[1][n]);
  }
  KROHybEdge* merged = new KROHybEdge(GetAssembly(), C, result[0], result[1], 1, static_cast<KROHybEdge*>(nullptr));
  if (!merged->IsNotDegenerated()) {
    merged->Delete();
    return nullptr;
  }
  for (int k = 0; k < 2; ++k)
    if (F[k]) F[k]->CutAnEdge(E[k], merged, static_cast<short>(o[k] * r[k]));
  return merged;
}

// ---------------------------------------------------------------- faces

short KROHybFace::Merge(KROHybFace& other) {
  if (&other == this) return 0;
  // The copy is needed because a merge edits the boundaries through CutAnEdge. The search stops at
  // the first success, so a caller wanting further merges must call again.
  const KROHybCells edges = other._edges;
  for (int i = 1; i <= edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(edges[i]);
    if (!e->IsRemoved() && MergeEdge(*e)) return 1;
  }
  return 0;
}

short KROHybFace::MergeEdge(KROHybEdge& edge) {
  const KROHybCells edges = _edges;
  for (int i = 1; i <= edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(edges[i]);
    if (!e->IsRemoved() && !edge.IsRemoved() && e->Merge(edge)) return 1;
  }
  return 0;
}

short KROHybFace::QuickMerge(KROHybFace& other) {
  KROMathPoint a, b;
  // Both points are asked for first because computing them also sets the _squareRadius values read
  // below.
  GetPoint(a);
  other.GetPoint(b);
  if (a.SquareDistanceTo(b) >= _squareRadius + other._squareRadius) return 0;
  return Merge(other);
}

// Faces of one shell already have a fixed relation, and a new link must agree with it. s1 and s2
// turn the sides to the direction of the merged curve. With sides and s values of 1 the
// orientations must differ: 1 and -1 pass, 1 and 1 fail. Faces of different shells pass, since
// ChangeShell can still turn one of them.
short KROHybFace::CheckOrientation(KROHybFace* other, KROHybEdge* e1, short s1, KROHybEdge* e2, short s2) {
  if (!other || other->_shell != _shell) return 1;
  short side1 = 1, side2 = 1, lo = 1;
  if (GetEdgeSideAndOrientation(e1, side1, lo)) side1 = 1;
  if (other->GetEdgeSideAndOrientation(e2, side2, lo)) side2 = 1;
  return other->_orientation * _orientation != side2 * side1 * s2 * s1 ? 1 : 0;
}

// Moves this face, and the faces linked to it, into the shell of from. With from at 1 and both
// sides 1 the orientation becomes -1, the value CheckOrientation accepts. The number is set before
// the recursion and a face already in the shell returns at once, so the walk ends even on a ring
// of faces.
void KROHybFace::ChangeShell(KROHybFace* from, KROHybEdge* through) {
  if (!from || from->_shell == _shell) return;
  short mine = 1, theirs = 1, lo = 1;
  GetEdgeSideAndOrientation(through, mine, lo);
  from->GetEdgeSideAndOrientation(through, theirs, lo);
  _shell = from->_shell;
  _orientation = static_cast<short>(-(from->_orientation * mine * theirs));
  const KROHybCells edges = _edges;
  for (int i = 1; i <= edges.Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>(edges[i]);
    if (e == through) continue;
    for (KROHybFace* f = e->NextBoundedFace(nullptr); f; f = e->NextBoundedFace(f))
      if (f != this) f->ChangeShell(this, e);
  }
}

// Replaces old by up to three pieces: a filler, the merged edge and another filler. If old runs
// from 0 to 10 and merged from 4 to 10 with o = 1, a filler from 0 to 4 goes in, then merged; at
// 10 the vertices are the same, so no second filler is made.
void KROHybFace::CutAnEdge(KROHybEdge* old, KROHybEdge* merged, short o) {
  const int i = Position(old);
  if (!i) {
    GraphErr() << "KROHybFace::CutAnEdge : iOldEdge n'est pas dans la face" << "\n";
    return;
  }
  const Entry at = _entries[static_cast<size_t>(i - 1)];
  KROHybVertex* A[2] = {old->Vertex1(), old->Vertex2()};
  short ob = 1;
  KROEdgeCurve* curve = old->GetEdgeCurve(ob);
  KROHybVertex* N[2] = {o > 0 ? merged->Vertex1() : merged->Vertex2(), o > 0 ? merged->Vertex2() : merged->Vertex1()};
  EdgeDeleted(old);
  const bool oldGone = old->FaceDeleted(this) != 0;
  // When both old edges bound this same face, the second call finds merged already in place and
  // just takes the old edge out.
  if (!Position(merged)) {
    int position = i;
    // A loop that runs backwards along the edge meets Vertex2 first, so the pieces are laid down
    // from that end.
    const int order[2] = {at.loopOrientation >= 0 ? 0 : 1, at.loopOrientation >= 0 ? 1 : 0};
    for (int pass = 0; pass < 2; ++pass) {
      const int j = order[pass];
      if (pass == 1) {
        Insert(position++, {merged, static_cast<short>(o * at.loopOrientation), static_cast<short>(at.side * o),
                            at.inputEdge, at.pcurve});
        // Read before FaceCreated adds this face, so that it names the face merged already had.
        // ChangeShell comes after both steps because it reads the side of merged in each face.
        KROHybFace* before = merged->NextBoundedFace(nullptr);
        merged->FaceCreated(this);
        if (before && before != this) ChangeShell(before, merged);
      }
      if (A[j] && N[j] && A[j] != N[j]) {
        // The filler at the far end is built from A[1] back to N[1], against the old edge, so its
        // curve orientation, loop direction and side change sign together.
        const short sign = j == 0 ? 1 : -1;
        KROHybEdge* filler = new KROHybEdge(GetAssembly(), curve, A[j], N[j], static_cast<short>(sign * ob), old);
        if (filler->IsNotDegenerated()) {
          Insert(position++, {filler, static_cast<short>(sign * at.loopOrientation),
                              static_cast<short>(sign * at.side), at.inputEdge, at.pcurve});
          filler->FaceCreated(this);
        } else {
          filler->Delete();
        }
      }
    }
  }
  // Deletion waits until the fillers exist: they read the points of old, and its vertices would
  // otherwise lose their last edge with it and be deleted.
  if (oldGone && !old->IsRemoved()) old->Delete();
}

// Merge refuses an edge whose two ends are one vertex, so the edge is cut at the middle parameter
// of its curve into two halves sharing the new vertex centre. On a full circle of radius 5 each
// half has ends 10 apart and passes as valid.
void KROHybFace::CutAMonoEdgeLoop() {
  if (_edges.Size() == 0) return;
  KROHybEdge* E = static_cast<KROHybEdge*>(_edges[1]);
  const int i = Position(E);
  if (!i) {
    GraphErr() << "KROHybFace::CutAnEdge : iOldEdge n'est pas dans la face" << "\n";
    return;
  }
  const Entry at = _entries[static_cast<size_t>(i - 1)];
  short o = 1;
  KROEdgeCurve* C = E->GetEdgeCurve(o);
  if (!C) return;
  KROGeoFactory* factory = GetAssembly().GetFactory();
  const double middle = 0.5 * (C->GetStartParam().GetParam() + C->GetEndParam().GetParam());
  KROPointOnEdgeCurve* M = factory->CreatePointOnEdgeCurve(C, KROCrvParam(middle, C), C);
  KROHybVertex* centre = new KROHybVertex(GetAssembly(), M);
  KROHybEdge* e1 = new KROHybEdge(GetAssembly(), C, E->Vertex1(), centre, o, E->Poec1(), M);
  KROHybEdge* e2 = new KROHybEdge(GetAssembly(), C, centre, E->Vertex2(), o, M, E->Poec2());
  if (!e1->IsNotDegenerated() && !e2->IsNotDegenerated()) {
    e1->Delete();
    e2->Delete();
    if (!centre->IsRemoved() && centre->GetNbBoundedEdge() == 0) centre->Delete();
    return;
  }
  for (KROHybEdge* e : {e1, e2}) {
    if (!e->IsNotDegenerated()) {
      e->Delete();
      continue;
    }
    // Both halves go in at position i, so e2 lands before e1, and E stays behind them until its
    // Delete takes it out.
    Insert(i, {e, at.loopOrientation, at.side, at.inputEdge, at.pcurve});
    e->FaceCreated(this);
  }
  E->Delete();
  ForceClosureBetweenEdges(e2->IsRemoved() ? nullptr : e2, e1->IsRemoved() ? nullptr : e1);
}

void KROHybFace::ForceClosureBetweenEdges(KROHybEdge* a, KROHybEdge* b) {
  if (!a || !b || a == b) return;
  short sa = 1, la = 1, sb = 1, lb = 1;
  GetEdgeSideAndOrientation(a, sa, la);
  GetEdgeSideAndOrientation(b, sb, lb);
  // The loop direction picks the meeting point: an edge followed backwards is left at Vertex1 and
  // entered at Vertex2.
  KROHybVertex* end = la == 1 ? a->Vertex2() : a->Vertex1();
  KROHybVertex* start = lb == 1 ? b->Vertex1() : b->Vertex2();
  if (end && start && end != start) end->Merge(start, 1);
}

// Walks the input loops to close gaps left by edges that have no entry. If the middle one of three
// forward edges was absorbed, present holds the first and third: the first's end is merged with
// the third's start, then the third's end with the first's start.
void KROHybFace::ForceLoopClosure() {
  if (_edges.Size() <= 1) return;
  KROFace* face = static_cast<KROFace*>(GetOriginalCell());
  if (!face) return;
  auto firstEntry = [&](const KROEdge* input) -> KROHybEdge* {
    for (size_t k = 0; k < _entries.size(); ++k)
      if (_entries[k].inputEdge == input) return _entries[k].edge;
    return nullptr;
  };
  for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
    KRODomain* loop = face->GetDomain(d);
    if (!loop || loop->GetLowDimension() != 1) continue;
    std::vector<KROHybEdge*> present;  // first entries, in loop order
    for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i)
      if (KROHybEdge* e = firstEntry(static_cast<KROEdge*>(loop->GetCell(i)))) present.push_back(e);
    if (present.size() < 2) continue;
    for (size_t k = 0; k + 1 < present.size(); ++k) ForceClosureBetweenEdges(present[k], present[k + 1]);
    ForceClosureBetweenEdges(present.back(), present.front());
  }
}
