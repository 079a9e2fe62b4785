// Minimum distance between two cells, case by case of their dimensions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODistanceCellBoxCache.h"
#include "KRODistanceMinFDM.h"
#include "KRODistanceMinTopo.h"
#include "KRODistanceOperators.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInclusionOperators.h"
#include "KROMathBox.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROPositionOperators.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVertexPoints.h"
#include "KROVolume.h"

namespace {

KROMathPoint VertexPoint(KROCell* v) {
  KROPoint* p = static_cast<KROVertex*>(v)->GetPoint();
  return p ? p->GetMathPoint() : KROMathPoint(0, 0, 0);
}

KRODistancePoint Cartesian(const KROMathPoint& p) {
  KRODistancePoint d;
  d.kind = 0;
  d.position = p;
  return d;
}

// The evaluated position is stored beside the curve and its parameter, so the value can be read
// directly and can still be turned into a point on the curve by Make.
KRODistancePoint OnCurve(KROCurve* c, double t) {
  KRODistancePoint d;
  d.kind = 1;
  d.curve = c;
  d.t = t;
  c->Evaluate(t, &d.position);
  return d;
}

KRODistancePoint OnSurface(KROSurface* s, const KROSurParam& uv) {
  KRODistancePoint d;
  d.kind = 2;
  d.surface = s;
  d.uv = uv;
  d.position = s->EvalPoint(uv);
  return d;
}

// The edge's parameters at its vertices on its curve, low and high.
KROCrvLimits EdgeLimits(KROEdge* e, double& first, double& second) {
  KROCrvParam p0, p1;
  e->GetVerticesParamsOnEdgeCurve(&p0, &p1);
  // These two keep the vertex order while the returned limits are sorted: vertices at 5 and 2 give
  // first 5, second 2 and limits 2..5. GetCrvParamLocation needs the unsorted pair to tell the two
  // ends apart.
  first = p0.GetParam();
  second = p1.GetParam();
  return KROCrvLimits(std::min(first, second), std::max(first, second));
}

// A point of a cell, to test whether it lies in a volume.
bool SomePoint(KROCell* cell, KROMathPoint& p) {
  switch (cell->GetDimension()) {
    case 0:
      p = VertexPoint(cell);
      return true;
    case 1: {
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
      if (!a) return false;
      p = VertexPoint(a);
      return true;
    }
    default:
      // A face or volume is descended through the first cell of its first non-empty domain until a
      // vertex is reached. The answer is false when no domain has a cell or when the edge reached
      // has no first vertex.
      for (int32_t d = 1; d <= cell->GetNbDomains(); ++d) {
        KRODomain* domain = cell->GetDomain(d);
        if (domain && domain->GetNbCellUses() > 0) return SomePoint(domain->GetCell(1), p);
      }
      return false;
  }
}

}  // namespace

// Passes null caches to the base, because this engine works on two records and uses the base for
// the result, the resolution and the operator.
KRODistanceMinCellFDM::KRODistanceMinCellFDM(KROGeoFactory* factory, KRODistanceCellBoxRecord* first,
                                             KRODistanceCellBoxRecord* second)
    : KRODistanceMinBodyFDM(factory, nullptr, nullptr), _first(first), _second(second) {
  _firstDim = first ? first->GetCell()->GetDimension() : int16_t(-1);
  _secondDim = second ? second->GetCell()->GetDimension() : int16_t(-1);
  if (first && second && first->GetCell() == second->GetCell()) {
    _computed = true;
    (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
}

KRODistanceMinCellFDM::~KRODistanceMinCellFDM() {
  _first = nullptr;
  _second = nullptr;
}

// Prepares the engine for another pair without rebuilding its operator. Two records of one cell
// are accepted here, and Run answers them with distance 0 if a point of the cell can be found.
// Both records must stay alive until Run has ended.
void KRODistanceMinCellFDM::Load(KRODistanceCellBoxRecord* first, KRODistanceCellBoxRecord* second) {
  ClearResult();
  _computed = false;
  _first = first;
  _second = second;
  _firstDim = first ? first->GetCell()->GetDimension() : int16_t(-1);
  _secondDim = second ? second->GetCell()->GetDimension() : int16_t(-1);
}

// Load is reused for the side that changes, which also clears the earlier result. If both sides
// end up on one record, the engine is marked as computed before the error is thrown, so a later
// Run does nothing.
void KRODistanceMinCellFDM::ReplaceCell(KRODistanceCellBoxRecord* old, KRODistanceCellBoxRecord* replacement) {
  if (old != _first && old != _second) return;
  if (old == _first)
    Load(replacement, _second);
  else
    Load(_first, replacement);
  if (_first && _first == _second) {
    KROPLXOutput::std_errtrace << "    ERROR : same cells after replace" << "\n";
    _computed = true;
    (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
}

// Records and dimensions must change sides together with the results, since Run picks its case
// from the dimensions.
void KRODistanceMinCellFDM::InvertData() {
  KRODistanceMinBodyFDM::InvertData();
  std::swap(_first, _second);
  std::swap(_firstDim, _secondDim);
}

// Gives the tighter of the kept distance and the limit, where a negative value means unset. Kept 4
// with limit 10 gives 4, kept 4 with limit 2 gives 2, and nothing kept with limit 10 gives 10.
double KRODistanceMinCellFDM::Bound() const {
  if (_minimum >= 0.0 && (_distanceMax < 0.0 || _minimum < _distanceMax)) return _minimum;
  return _distanceMax;
}

// Search range for projecting a vertex onto a surface. Without a limit it is the diagonal of the
// two boxes combined, a length that two points inside them cannot exceed. The floor of twice the
// resolution keeps a limit of 0 from leaving no range at all.
double KRODistanceMinCellFDM::InclusionTolerance() const {
  double t = _distanceMax;
  if (t < 0.0) {
    KROMathBox a, b;
    _first->GetBox(a);
    _second->GetBox(b);
    t = (a + b).GetDiagonalLength();
  }
  return std::max(t, 2.0 * _resolution);
}

// Returns 1 between the ends, 2 at the first vertex, 3 at the second and 0 outside. The ends are
// compared by distance in space before the parameter is looked at, so a parameter slightly beyond
// an end still counts as the vertex. On a closed edge, where both ends coincide, the answer there
// is 2. The edge must have a curve.
int KRODistanceMinCellFDM::GetCrvParamLocation(KROEdge* edge, double t) const {
  double t0 = 0.0, t1 = 0.0;
  const KROCrvLimits limits = EdgeLimits(edge, t0, t1);
  KROEdgeCurve* curve = edge->GetCurve();
  KROMathPoint p, a, b;
  curve->Evaluate(t, &p);
  curve->Evaluate(t0, &a);
  curve->Evaluate(t1, &b);
  if (p.DistanceTo(a) <= _resolution) return 2;
  if (p.DistanceTo(b) <= _resolution) return 3;
  return t > limits.GetLowValue() && t < limits.GetHighValue() ? 1 : 0;
}

KROCell* KRODistanceMinCellFDM::GetCellUnderCrvParam(KROEdge* edge, double t) const {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  switch (GetCrvParamLocation(edge, t)) {
    case 1: return edge;
    case 2: return a;
    case 3: return b;
    default: return nullptr;
  }
}

// Reduces the operator's answer to -1 inside, 0 on the border and 1 for anything else, so callers
// can test for <= 0. On the border the supporting cell is refined to the edge or one of its
// vertices, and it stays null when no edge was reported.
int KRODistanceMinCellFDM::FacePosition(KROFace* face, const KROSurParam& uv, KROCell*& under) {
  KROEdge* edge = nullptr;
  KROCrvParam param;
  const int pos = _operator->CalculatePosition(face, uv, edge, param);
  under = nullptr;
  if (pos == -1) under = face;
  if (pos == 0 && edge) under = GetCellUnderCrvParam(edge, param.GetParam());
  return pos == -1 || pos == 0 ? pos : 1;
}

// A helper search returns its points in the order in which it was given the cells. When that was
// second cell first, exchanged puts points and cells back in the order of _first and _second.
void KRODistanceMinCellFDM::AcceptBoundary(double x, const KRODistancePoint& pa, const KRODistancePoint& pb,
                                           KROCell* ca, KROCell* cb, bool exchanged) {
  if (x < 0.0) return;
  if (exchanged)
    Accept(x, pb, pa, cb, ca);
  else
    Accept(x, pa, pb, ca, cb);
}

// Runs a body search on two caches and so forms a recursion: that search has a cell engine of its
// own, which may come back here. It ends because each level replaces a face or volume by its
// boundary, or an edge by its vertices. A result of -1 means that one side was empty or nothing
// was found.
double KRODistanceMinCellFDM::SearchBodies(KRODistanceCellBoxCache* a, KRODistanceCellBoxCache* b, double bound,
                                           KRODistancePoint& pa, KRODistancePoint& pb, KROCell*& ca, KROCell*& cb) {
  if (!a || !b || a->GetCount() == 0 || b->GetCount() == 0) return -1.0;
  KRODistanceMinBodyFDM search(_factory, a, b);
  search.SetPointComputationMode(_pointMode);
  search.SetDistanceMax(bound);
  // The pair ranked closest by its boxes is measured first, so its distance can reject others.
  search.SetMaxNumberOfTests(1);
  search.Run();
  search.GetPoints(pa, pb);
  search.GetSupportCells(ca, cb);
  return search.GetDistance();
}

double KRODistanceMinCellFDM::ComputeOnCellLoops(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b,
                                                 double bound, KRODistancePoint& pa, KRODistancePoint& pb,
                                                 KROCell*& ca, KROCell*& cb) {
  // Cell a is wrapped in a temporary body because the body search takes caches, whereas the
  // boundary cache of b is kept by its record and reused by later calls.
  KRODistanceCellBoxCache* border = b->GetBoundaryCache();
  if (!border) return -1.0;
  KRODistanceCellBody body(a->GetCell());
  // Declared after the body so that it is destroyed before it, since its records point to that
  // body.
  KRODistanceCellBoxCache cache(body.Get());
  return SearchBodies(&cache, border, bound, pa, pb, ca, cb);
}

double KRODistanceMinCellFDM::ComputeOnCellVertices(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* e,
                                                    double bound, KRODistancePoint& pa, KRODistancePoint& pe,
                                                    KROCell*& ca, KROCell*& ce) {
  KRODistanceCellBody body(a->GetCell());
  KRODistanceCellBoxCache cache(body.Get());
  KROVertex *v0 = nullptr, *v1 = nullptr;
  static_cast<KROEdge*>(e->GetCell())->GetVertices(&v0, &v1);
  double kept = -1.0;
  for (KROVertex* v : {v0, v1}) {
    if (!v) continue;
    KRODistanceCellBody vb(v);
    KRODistanceCellBoxCache vc(vb.Get());
    KRODistancePoint p1, p2;
    KROCell *c1 = nullptr, *c2 = nullptr;
    const double x = SearchBodies(&cache, &vc, bound, p1, p2, c1, c2);
    // A vertex counts when it beats both the bound and the vertex before it: with bound 5,
    // distances 4 and 6 keep 4, while 5 and 6 return -1.
    if (x >= 0.0 && (bound < 0.0 || x < bound) && (kept < 0.0 || x < kept)) {
      kept = x;
      pa = p1;
      pe = p2;
      ca = c1;
      ce = c2;
    }
  }
  return kept;
}

void KRODistanceMinCellFDM::ComputeOnVertexVertex() {
  const KROMathPoint p = VertexPoint(_first->GetCell()), q = VertexPoint(_second->GetCell());
  Accept(p.DistanceTo(q), Cartesian(p), Cartesian(q), _first->GetCell(), _second->GetCell());
}

void KRODistanceMinCellFDM::ComputeOnVertexEdge() {
  KROEdge* edge = static_cast<KROEdge*>(_second->GetCell());
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) return;
  double t0 = 0.0, t1 = 0.0;
  const KROCrvLimits limits = EdgeLimits(edge, t0, t1);
  const KROMathPoint p = VertexPoint(_first->GetCell());
  KRODistanceMinPtCrv op(_factory, p, curve, &limits);
  op.Run();
  if (op.GetNumberOfSolutions() < 1) return;
  const double t = op.GetParam().GetParam();
  // The supporting cell becomes a vertex when the nearest parameter falls on an end of the edge.
  Accept(op.GetDistance(1), Cartesian(p), OnCurve(curve, t), _first->GetCell(), GetCellUnderCrvParam(edge, t));
}

void KRODistanceMinCellFDM::ComputeOnVertexFace() {
  KROFace* face = static_cast<KROFace*>(_second->GetCell());
  KROSurface* surface = face->GetSurface();
  if (!surface) return;
  KROSurLimits box;
  // The parameter box encloses the face but can also cover holes and areas outside its border, so
  // each solution is still tested with FacePosition.
  face->Get2DBoundingBox(box);
  const KROMathPoint p = VertexPoint(_first->GetCell());
  KROInclusionPtSur inc(_factory, p, surface, InclusionTolerance(), 0);
  inc.SetLimits(box);
  inc.Run();
  double s = -1.0;
  bool lastOnFace = false;
  for (int i = 1; i <= inc.GetNumberOfSolutions(); ++i) {
    // A distance within the resolution counts as contact, so the remaining solutions are not
    // examined.
    if (_minimum >= 0.0 && _minimum <= _resolution) break;
    const double m = inc.GetDistance(i);
    KROSurParam uv;
    inc.GetParam(i, uv);
    // Here s follows the smallest distance to the surface, on the face or not, while _minimum
    // takes points on the face alone. A single solution at distance 3 inside a hole sets s to 3,
    // leaves _minimum at -1 and lastOnFace false, and so leads to the border search.
    const bool improving = s < 0.0 || (m >= 0.0 && m < s);
    if (improving) s = m;
    KROCell* under = nullptr;
    const bool onFace = FacePosition(face, uv, under) <= 0;
    const bool improvedOnFace = onFace && Accept(m, Cartesian(p), OnSurface(surface, uv), _first->GetCell(), under);
    if (improving || improvedOnFace) lastOnFace = improvedOnFace || (improving && onFace);
  }
  // Also entered when there was no solution at all, as lastOnFace starts false. Bound() passes on
  // the distance already accepted, so the border search can reject cells by it.
  if (!lastOnFace) {
    KRODistancePoint pa, pb;
    KROCell *ca = nullptr, *cb = nullptr;
    const double x = ComputeOnCellLoops(_first, _second, Bound(), pa, pb, ca, cb);
    AcceptBoundary(x, pa, pb, ca, cb, false);
  }
}

void KRODistanceMinCellFDM::ComputeOnEdgeEdge() {
  KROEdge* e1 = static_cast<KROEdge*>(_first->GetCell());
  KROEdge* e2 = static_cast<KROEdge*>(_second->GetCell());
  KROEdgeCurve* c1 = e1->GetCurve();
  KROEdgeCurve* c2 = e2->GetCurve();
  if (!c1 || !c2) return;
  double a0, a1, b0, b1;
  const KROCrvLimits l1 = EdgeLimits(e1, a0, a1), l2 = EdgeLimits(e2, b0, b1);
  // On a shared curve the parameter ranges decide: 0..4 and 3..9 overlap from 3 to 4, so the
  // distance is 0 at parameter 3. Ranges 0..2 and 5..9 give lo 5 above hi 2 and go on to the
  // general search.
  if (c1 == c2) {
    const double lo = std::max(l1.GetLowValue(), l2.GetLowValue());
    const double hi = std::min(l1.GetHighValue(), l2.GetHighValue());
    if (lo <= hi) {
      Accept(0.0, OnCurve(c1, lo), OnCurve(c2, lo), e1, e2);
      return;
    }
  }
  KRODistanceMinCrvCrv op(_factory, c1, c2, &l1, &l2);
  op.Run();
  if (op.GetNumberOfSolutions() < 1) return;
  KROCrvParam t1, t2;
  op.GetParams(t1, t2);
  Accept(op.GetDistance(1), OnCurve(c1, t1.GetParam()), OnCurve(c2, t2.GetParam()),
         GetCellUnderCrvParam(e1, t1.GetParam()), GetCellUnderCrvParam(e2, t2.GetParam()));
}

void KRODistanceMinCellFDM::ComputeOnEdgeFace() {
  KROEdge* edge = static_cast<KROEdge*>(_first->GetCell());
  KROFace* face = static_cast<KROFace*>(_second->GetCell());
  KROEdgeCurve* curve = edge->GetCurve();
  KROSurface* surface = face->GetSurface();
  if (!curve || !surface) return;
  double t0, t1;
  const KROCrvLimits lc = EdgeLimits(edge, t0, t1);
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  KRODistanceCrvSur op(_factory, curve, surface);
  op.SetLimits(lc, box);
  op.Run();
  double s = -1.0;
  bool lastOnFace = false;
  for (int i = 1; i <= op.GetNumberOfSolutions(); ++i) {
    if (_minimum >= 0.0 && _minimum <= _resolution) break;
    KROCrvParam t;
    KROSurParam uv;
    op.GetParams(i, t, uv);
    const double m = op.GetDistance(i);
    const bool improving = s < 0.0 || (m >= 0.0 && m < s);
    if (improving) s = m;
    // Null means that the parameter fell outside the edge. Such a solution can still lower s, but
    // it is not accepted as a result.
    KROCell* onEdge = GetCellUnderCrvParam(edge, t.GetParam());
    KROCell* under = nullptr;
    const bool onFace = onEdge && FacePosition(face, uv, under) <= 0;
    const bool improvedOnFace =
        onFace && Accept(m, OnCurve(curve, t.GetParam()), OnSurface(surface, uv), onEdge, under);
    if (improving || improvedOnFace) lastOnFace = improvedOnFace || (improving && onFace);
  }
  if (!lastOnFace) {
    KRODistancePoint pa, pb;
    KROCell *ca = nullptr, *cb = nullptr;
    // The ends of the edge are measured against the face first, then the whole edge against the
    // border. The face is passed first here, so pa lies on it and the result has to be exchanged.
    // Bound() is read again for the second search to include what the first one gained.
    double x = ComputeOnCellVertices(_second, _first, Bound(), pa, pb, ca, cb);
    AcceptBoundary(x, pa, pb, ca, cb, true);
    x = ComputeOnCellLoops(_first, _second, Bound(), pa, pb, ca, cb);
    AcceptBoundary(x, pa, pb, ca, cb, false);
  }
}

void KRODistanceMinCellFDM::ComputeOnFaceFace() {
  KROFace* f1 = static_cast<KROFace*>(_first->GetCell());
  KROFace* f2 = static_cast<KROFace*>(_second->GetCell());
  KROSurface* s1 = f1->GetSurface();
  KROSurface* s2 = f2->GetSurface();
  if (!s1 || !s2) return;
  bool lastOnFace = false;
  // Two faces on one surface are measured through their borders.
  if (s1 != s2) {
    KROSurLimits b1, b2;
    f1->Get2DBoundingBox(b1);
    f2->Get2DBoundingBox(b2);
    // Elementary pairs with a closed form: the least distance of the whole
    // surfaces, taken when both closest points lie on the faces.
    double exact = -1.0;
    KROSurParam e1, e2;
    if (KROElementaryDistanceMin(s1, b1, s2, b2, _resolution, exact, e1, e2)) {
      KROCell *u1 = nullptr, *u2 = nullptr;
      // If either point misses its face, the closed form does not settle the pair and the general
      // surface search takes over.
      if (FacePosition(f1, e1, u1) <= 0 && FacePosition(f2, e2, u2) <= 0) {
        Accept(exact, OnSurface(s1, e1), OnSurface(s2, e2), u1, u2);
        return;
      }
    }
    KRODistanceSurSur op(_factory, s1, s2);
    op.SetLimits(b1, b2);
    op.Run();
    double s = -1.0;
    for (int i = 1; i <= op.GetNumberOfSolutions(); ++i) {
      if (_minimum >= 0.0 && _minimum <= _resolution) break;
      KROSurParam uv1, uv2;
      op.GetParams(i, uv1, uv2);
      const double m = op.GetDistance(i);
      const bool improving = s < 0.0 || (m >= 0.0 && m < s);
      if (improving) s = m;
      KROCell *u1 = nullptr, *u2 = nullptr;
      const bool onFaces = FacePosition(f1, uv1, u1) <= 0 && FacePosition(f2, uv2, u2) <= 0;
      const bool improvedOnFace = onFaces && Accept(m, OnSurface(s1, uv1), OnSurface(s2, uv2), u1, u2);
      if (improving || improvedOnFace) lastOnFace = improvedOnFace || (improving && onFaces);
    }
  }
  if (!lastOnFace) {
    KRODistancePoint pa, pb;
    KROCell *ca = nullptr, *cb = nullptr;
    // Both directions are needed, since the nearest pair may join the border of one face to the
    // interior of the other. A small face lying within a larger one on the same surface is at
    // distance 0 through the small face's border. A face without border yields -1, which
    // AcceptBoundary drops.
    double x = ComputeOnCellLoops(_first, _second, Bound(), pa, pb, ca, cb);
    AcceptBoundary(x, pa, pb, ca, cb, false);
    x = ComputeOnCellLoops(_second, _first, Bound(), pa, pb, ca, cb);
    AcceptBoundary(x, pa, pb, ca, cb, true);
  }
}

void KRODistanceMinCellFDM::ComputeAgainstVolume() {
  // A cell inside (or on) the volume is at distance 0 from it.
  auto inside = [&](KROCell* cell, KROCell* volume, KROMathPoint& p) {
    if (!SomePoint(cell, p)) return false;
    KROPositionPtVolOperator pos(_factory, p, static_cast<KROVolume*>(volume));
    pos.Run();
    return pos.GetPosition() == -1 || pos.GetPosition() == 2;
  };
  KROMathPoint p;
  // Two volumes are tested both ways: when a small one lies within a large one, a vertex of the
  // large one is outside the small one, and without the second test the gap between their shells
  // would be reported. A cell that crosses the boundary but has its tested point outside is left
  // to the boundary search.
  if (inside(_first->GetCell(), _second->GetCell(), p) ||
      (_firstDim == 3 && inside(_second->GetCell(), _first->GetCell(), p))) {
    Accept(0.0, Cartesian(p), Cartesian(p), _first->GetCell(), _second->GetCell());
    return;
  }
  // Otherwise the volumes are measured through their boundary shells.
  KRODistancePoint pa, pb;
  KROCell *ca = nullptr, *cb = nullptr;
  double x = -1.0;
  // Two volumes are both reduced to their faces, while a cell of lower dimension stays whole and
  // is measured against the faces of the volume.
  if (_firstDim == 3) {
    x = SearchBodies(_first->GetBoundaryCache(), _second->GetBoundaryCache(), Bound(), pa, pb, ca, cb);
  } else {
    x = ComputeOnCellLoops(_first, _second, Bound(), pa, pb, ca, cb);
  }
  AcceptBoundary(x, pa, pb, ca, cb, false);
}

void KRODistanceMinCellFDM::Run() {
  if (_computed || !_first || !_second) return;
  // Putting the lower dimension first leaves one method per combination. A face against a vertex
  // is swapped, solved by ComputeOnVertexFace and swapped back together with its results. A volume
  // thus ends up on the second side, where a single test catches it.
  const bool inverted = _secondDim < _firstDim;
  if (inverted) InvertData();
  if (_first->GetCell() == _second->GetCell()) {
    KROMathPoint p;
    if (SomePoint(_first->GetCell(), p)) Accept(0.0, Cartesian(p), Cartesian(p), _first->GetCell(), _second->GetCell());
  } else if (_secondDim == 3) {
    ComputeAgainstVolume();
  } else if (_firstDim == 0 && _secondDim == 0) {
    ComputeOnVertexVertex();
  } else if (_firstDim == 0 && _secondDim == 1) {
    ComputeOnVertexEdge();
  } else if (_firstDim == 0 && _secondDim == 2) {
    ComputeOnVertexFace();
  } else if (_firstDim == 1 && _secondDim == 1) {
    ComputeOnEdgeEdge();
  } else if (_firstDim == 1 && _secondDim == 2) {
    ComputeOnEdgeFace();
  } else if (_firstDim == 2 && _secondDim == 2) {
    ComputeOnFaceFace();
  }
  if (inverted) InvertData();
  _computed = true;
}

// A vertex can carry several points, and the least distance over their pairs is returned, or -1
// when either vertex has none. One point object found on both sides ends the search with distance
// 0 and shared 1. Distinct points at the same place also give 0, but leave shared at 0.
void ComputeVertexVertexDistance(KROVertex* first, KROVertex* second, double& distance, int32_t& shared) {
  distance = -1.0;
  shared = 0;
  std::vector<KROPoint*> a, b;
  kro_analysis::VertexPoints(first, a);
  kro_analysis::VertexPoints(second, b);
  for (KROPoint* p : a)
    for (KROPoint* q : b) {
      if (p == q) {
        distance = 0.0;
        shared = 1;
        return;
      }
      const double d = p->GetMathPoint().DistanceTo(q->GetMathPoint());
      if (distance < 0.0 || d < distance) distance = d;
    }
}
