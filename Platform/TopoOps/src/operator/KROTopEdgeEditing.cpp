// Editing of edges by the topological operator: vertices made on an edge,
// the split of an edge at a parameter or a point, and the cells a cell
// bounds on one side, the merge of two edges along one curve.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosSolver.h"
#include "KROKernelErrors.h"
#include "KROListPtr.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROMathPoint2D.h"
#include "KROSurface.h"
#include "KROTopCuttingMarks.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// The edge's curve with its orientation and the parameters of its two ends
// on that curve (the curve's limits where the edge has no vertices).
KROEdgeCurve* EdgeSpan(const KROEdge* edge, int16_t& orientation, double& start, double& end) {
  if (!edge) KRORaiseTopObIn("TopObInNull", "the edge is null");
  orientation = 1;
  KROEdgeCurve* ec = edge->GetCurve(&orientation);
  if (!ec) KRORaiseTopObIn("TopObInNoCurve", "the edge has no curve");
  KROCrvParam ps, pe;
  if (edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) {
    start = ps.GetParam();
    end = pe.GetParam();
  } else {
    KROCrvLimits lim;
    ec->GetLimits(lim);
    start = orientation > 0 ? lim.GetLow().GetParam() : lim.GetHigh().GetParam();
    end = orientation > 0 ? lim.GetHigh().GetParam() : lim.GetLow().GetParam();
  }
  return ec;
}

bool InSpan(double t, double start, double end) { return std::min(start, end) <= t && t <= std::max(start, end); }

}  // namespace

std::vector<KROEdge*> KROTopologicalOperator::ReplaceEdgeByPieces(KROEdge* edge, KROBody* body,
                                                                  const std::vector<double>& params,
                                                                  std::vector<KROVertex*>* inner) {
  int16_t oe = 1;
  KROEdgeCurve* ec = edge->GetCurve(&oe);

  // New vertices at the inner cuts, new edges on the edge curve.
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  KROPointOnEdgeCurve* p0 = v0 ? v0->GetGeometryOnEdge(edge, 1) : nullptr;
  KROPointOnEdgeCurve* p1 = v1 ? v1->GetGeometryOnEdge(edge, -1) : nullptr;
  // Domains holding the edge: wires of the working body and loops of faces.
  std::vector<std::pair<KRODomain*, KROFace*>> holders;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (d && d->GetLowDimension() == 1 && d->Owns(edge)) holders.push_back({d, nullptr});
  }
  {
    std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(nullptr));
    KRODomain* d = nullptr;
    while (KROCell* c = it->Next(nullptr, &d))
      if (c->GetDimension() == 2 && d) holders.push_back({d, static_cast<KROFace*>(c)});
  }
  KROPCurve* support = nullptr;
  int16_t supportOrient = 1;
  support = edge->GetGeometryOnSupport(&supportOrient);

  std::vector<KROEdge*> newEdges;
  std::vector<KROVertex*> vertices = {v0};
  std::vector<KROPointOnEdgeCurve*> points = {p0};
  for (size_t k = 1; k + 1 < params.size(); ++k) {
    KROVertex* v = body->CreateVertex();
    KROMacroPoint* mp = _factory->CreateMacroPoint();
    KROPointOnEdgeCurve* poec = _factory->CreatePointOnEdgeCurve(ec, KROCrvParam(params[k], ec), ec);
    mp->AddPoint(poec);
    v->SetPoint(mp);
    if (inner) inner->push_back(v);
    vertices.push_back(v);
    points.push_back(poec);
  }
  vertices.push_back(v1);
  points.push_back(p1);
  for (size_t k = 0; k + 1 < params.size(); ++k) {
    KROEdge* e = body->CreateEdge();
    e->SetCurve(ec, oe);
    if (vertices[k]) e->AddBoundingCell(vertices[k], 1, nullptr, points[k]);
    if (vertices[k + 1]) e->AddBoundingCell(vertices[k + 1], -1, nullptr, points[k + 1]);
    if (support) e->SetGeometryOnSupport(support, supportOrient, points[k], points[k + 1]);
    newEdges.push_back(e);
  }
  // Replace the edge's uses, keeping each use's side and geometry (a seam
  // edge is used twice in one loop: both uses are replaced).
  for (const auto& h : holders) {
    KRODomain* d = h.first;
    struct Use {
      int32_t rank;
      int16_t orientation;
      KROPCurve* pcurve;
    };
    std::vector<Use> uses;
    for (int32_t r = 1; r <= d->GetNbCellUses(); ++r) {
      int16_t o = 1;
      if (d->GetCell(r, &o) != edge) continue;
      uses.push_back({r, o, h.second ? edge->GetGeometryOnFace(h.second, o) : nullptr});
    }
    if (uses.empty()) continue;
    d->RemoveCell(edge);
    const int32_t n = static_cast<int32_t>(newEdges.size());
    for (size_t i = 0; i < uses.size(); ++i) {
      const Use& u = uses[i];
      const int32_t at = u.rank - static_cast<int32_t>(i) + static_cast<int32_t>(i) * n;
      for (int32_t k = 0; k < n; ++k) {
        const size_t idx = u.orientation > 0 ? static_cast<size_t>(k) : static_cast<size_t>(n - 1 - k);
        d->InsertAt(at + k, newEdges[idx], u.orientation);
        if (u.pcurve)
          newEdges[idx]->SetGeometryOnFace(h.second, u.orientation, u.pcurve, points[idx], points[idx + 1]);
      }
    }
  }
  if (_journal) {
    KROListPtrKROGeometry olds, news;
    olds.Append(edge);
    for (KROEdge* e : newEdges) news.Append(e);
    _journal->Report(24, olds, news);
  }
  // A mark of the edge cutting a face inside goes on with its pieces (a
  // track cut after it was marked still cuts its face).
  std::vector<KROGeometry*> carriers;
  kro_topoops::KROTopGetCarriers(_factory, carriers);
  for (KROGeometry* c : carriers) {
    std::vector<kro_topoops::KROTopMark> marks, carried;
    kro_topoops::KROTopGetMarks(c, marks);
    for (const kro_topoops::KROTopMark& m : marks)
      if (m.kind == kro_topoops::KROTopMarkInside && m.cell == edge) carried.push_back(m);
    if (carried.empty()) continue;
    kro_topoops::KROTopRemoveMarksIf(c, [edge](const kro_topoops::KROTopMark& m) {
      return m.kind == kro_topoops::KROTopMarkInside && m.cell == edge;
    });
    for (const kro_topoops::KROTopMark& m : carried)
      for (KROEdge* piece : newEdges) {
        kro_topoops::KROTopMark n = m;
        n.cell = piece;
        kro_topoops::KROTopAddMark(c, n);
      }
  }
  _factory->Remove(edge, 1);
  return newEdges;
}

KROVertex* KROTopologicalOperator::CreateVertexOnEdge(KROEdge* edge, const KROCrvParam& param) {
  int16_t oe = 1;
  double start = 0.0, end = 0.0;
  KROEdgeCurve* ec = EdgeSpan(edge, oe, start, end);
  if (!InSpan(param.GetParam(), start, end))
    KRORaiseTopObIn("TopObInOutOfEdge", "the parameter lies outside the edge");
  KROBody* body = GetCreationBody();
  if (!body) KRORaiseTopObIn("TopObInNoBody", "a vertex needs the operator's creation body");
  KROVertex* v = body->CreateVertex();
  KROMacroPoint* mp = _factory->CreateMacroPoint();
  mp->AddPoint(_factory->CreatePointOnEdgeCurve(ec, KROCrvParam(param.GetParam(), ec), ec));
  v->SetPoint(mp);
  return v;
}

KROVertex* KROTopologicalOperator::SplitEdge(KROEdge* edge, const KROCrvParam& param, KROEdge** first,
                                             KROEdge** second) {
  int16_t oe = 1;
  double start = 0.0, end = 0.0;
  KROEdgeCurve* ec = EdgeSpan(edge, oe, start, end);
  const double t = param.GetParam();
  const double tol = _factory->GetResolution(0);
  if (!InSpan(t, start, end) || ec->EvalPoint(t).DistanceTo(ec->EvalPoint(start)) <= tol ||
      ec->EvalPoint(t).DistanceTo(ec->EvalPoint(end)) <= tol)
    KRORaiseTopObIn("TopObInOutOfEdge", "the split parameter is not strictly inside the edge");
  if (!_body) KRORaiseTopObIn("TopObInNoBody", "splitting an edge needs the operator's working body");
  std::vector<KROVertex*> inner;
  const std::vector<KROEdge*> pieces = ReplaceEdgeByPieces(edge, _body, {start, t, end}, &inner);
  if (first) *first = pieces[0];
  if (second) *second = pieces[1];
  return inner[0];
}

KROVertex* KROTopologicalOperator::SplitEdge(KROEdge* edge, const KROMathPoint& point, KROEdge** first,
                                             KROEdge** second) {
  int16_t oe = 1;
  double start = 0.0, end = 0.0;
  KROEdgeCurve* ec = EdgeSpan(edge, oe, start, end);
  const double tol = _factory->GetResolution(0);
  using kro_platform::ga::ParamObject;
  const ParamObject curve = ParamObject::Curve(ec, std::min(start, end), std::max(start, end));
  // The nearest of the curve's points within the resolution of `point`.
  const kro_platform::ga::PairSolution* nearest = nullptr;
  const std::vector<kro_platform::ga::PairSolution> found =
      kro_platform::ga::FindLocalMinima(curve, ParamObject::Point(point), tol);
  for (const kro_platform::ga::PairSolution& s : found)
    if (s.distance <= tol && (!nearest || s.distance < nearest->distance)) nearest = &s;
  if (nearest) return SplitEdge(edge, KROCrvParam(nearest->x[0], ec), first, second);
  KRORaiseTopObIn("TopObInOutOfEdge", "the split point does not lie on the edge");
}

int KROTopologicalOperator::GetBoundedCellsOnSide(const KROCell* cell, int side, KROListPtrKROCell& cells,
                                                  KROBody* body) const {
  if (!cell) KRORaiseTopObIn("TopObInNull", "the bounding cell is null");
  std::unique_ptr<KROBoundedCellsIterator> it(cell->CreateBoundedCellsIterator(body));
  int16_t orientation = 0;
  int added = 0;
  while (KROCell* c = it->Next(&orientation)) {
    // A cell bounded twice (a closed edge's single vertex) matches both sides.
    const bool match = side == 0 || orientation == side || orientation == 0 || orientation == 2;
    if (!match || cells.Locate(c) > 0) continue;
    cells.Append(c);
    ++added;
  }
  return added;
}

namespace {

// The sense of a pcurve the edge curve does not hold, against that curve:
// +1 when its start lies nearer the curve's start than its end.
int16_t DirectionAlong(KROPCurve* pcurve, KROEdgeCurve* curve) {
  KROCrvLimits own, along;
  pcurve->GetLimits(own);
  curve->GetLimits(along);
  KROMathPoint2D uv;
  pcurve->EvaluateUV(own.GetLowValue(), &uv);
  KROMathPoint start;
  pcurve->GetSurface()->Evaluate(uv.GetX(), uv.GetY(), &start);
  const KROMathPoint low = curve->EvalPoint(along.GetLowValue()), high = curve->EvalPoint(along.GetHighValue());
  return start.DistanceTo(low) <= start.DistanceTo(high) ? int16_t(1) : int16_t(-1);
}

}  // namespace

KROEdge* KROTopologicalOperator::MergeEdges(KROEdge* kept, KROEdge* merged, int reversed) {
  if (!kept || !merged) KRORaiseTopObIn("TopObInNull", "an edge to merge is null");
  if (kept == merged) return kept;
  int16_t ok = 1, om = 1;
  KROEdgeCurve* keptCurve = kept->GetCurve(&ok);
  KROEdgeCurve* mergedCurve = merged->GetCurve(&om);
  if (!keptCurve || !mergedCurve) KRORaiseTopObIn("TopObInNoCurve", "an edge to merge has no curve");
  if (!kept->IsModifiable() || !merged->IsModifiable())
    KRORaiseTopObIn("TopObInFrozen", "an edge to merge belongs to a frozen body");
  const int16_t s = reversed ? -1 : 1;
  // Direction of the merged edge's curve against the kept edge's curve.
  const int16_t relative = static_cast<int16_t>(s * ok * om);

  // The uses of the merged edge, read before anything changes.
  struct Use {
    KRODomain* domain;
    KROFace* face;  // null in a wire
    int32_t rank;
    int16_t side;
    KROPCurve* pcurve;
    int16_t pcurveOrientation;  // against the kept edge's curve
  };
  std::vector<Use> uses;
  auto collect = [&](KRODomain* d, KROFace* face) {
    for (int32_t r = 1; r <= d->GetNbCellUses(); ++r) {
      int16_t o = 1;
      if (d->GetCell(r, &o) != merged) continue;
      KROPCurve* pc = face ? merged->GetGeometryOnFace(face, o) : nullptr;
      int16_t held = pc ? mergedCurve->GetOrientation(pc) : int16_t(1);
      if (!held) held = DirectionAlong(pc, mergedCurve);
      const int16_t po = static_cast<int16_t>(held * relative);
      uses.push_back({d, face, r, o, pc, po});
    }
  };
  {
    std::unique_ptr<KROBoundedCellsIterator> it(merged->CreateBoundedCellsIterator(nullptr));
    KRODomain* d = nullptr;
    std::vector<KRODomain*> seen;
    while (KROCell* c = it->Next(nullptr, &d))
      if (c->GetDimension() == 2 && d && std::find(seen.begin(), seen.end(), d) == seen.end()) {
        seen.push_back(d);
        collect(d, static_cast<KROFace*>(c));
      }
  }
  std::vector<KROBody*> bodies;
  if (_body) bodies.push_back(_body);
  if (_creationBody && _creationBody != _body) bodies.push_back(_creationBody);
  for (KROBody* body : bodies) {
    for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
      KRODomain* d = body->GetDomain(i);
      if (d && d->GetLowDimension() == 1 && !d->GetOwningCell()) {
        bool done = false;
        for (const Use& u : uses) done = done || u.domain == d;
        if (!done) collect(d, nullptr);
      }
    }
  }
  // The pcurves the kept edge's curve does not hold yet: added first, so
  // that a pcurve off the curve refuses the merge before anything changed.
  for (const Use& u : uses)
    if (u.pcurve && !keptCurve->IsHolding(u.pcurve))
      keptCurve->AddCurve(u.pcurve, _factory->GetResolution(0), u.pcurveOrientation);

  KROVertex *k0 = nullptr, *k1 = nullptr, *m0 = nullptr, *m1 = nullptr;
  kept->GetVertices(&k0, &k1);
  merged->GetVertices(&m0, &m1);
  if (reversed) std::swap(m0, m1);
  if (k0 && m0 && k0 != m0) MergeVertices(k0, m0);
  if (k1 && m1 && k1 != m1 && m1 != m0) MergeVertices(k1, m1);

  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  kept->GetVerticesPointsOnEdgeCurve(&p0, &p1);
  // Replaced in the order read: each removal and insertion keeps the ranks.
  for (const Use& u : uses) {
    u.domain->RemoveCell(merged);
    const int16_t side = static_cast<int16_t>(u.side * s);
    u.domain->InsertAt(u.rank, kept, side);
    if (u.face && u.pcurve) kept->SetGeometryOnFace(u.face, side, u.pcurve, p0, p1);
  }
  if (_journal && _journalReporting && _edgeReporting) {
    KROListPtrKROGeometry olds, news;
    olds.Append(merged);
    news.Append(kept);
    _journal->Report(KROPLXJournal::Absorption, olds, news);
  }
  // The cutting marks the merged edge made, or that name it, pass to the
  // kept edge (once: a mark the kept edge already makes is not repeated).
  {
    std::vector<KROGeometry*> carriers;
    kro_topoops::KROTopGetCarriers(_factory, carriers);
    auto names = [merged](const kro_topoops::KROTopMark& m) {
      return m.cell == merged || m.along == merged || m.other == merged || m.other2 == merged || m.track == merged;
    };
    for (KROGeometry* c : carriers) {
      std::vector<kro_topoops::KROTopMark> marks;
      kro_topoops::KROTopGetMarks(c, marks);
      std::vector<kro_topoops::KROTopMark> moved;
      for (const kro_topoops::KROTopMark& m : marks)
        if (names(m)) moved.push_back(m);
      if (moved.empty()) continue;
      kro_topoops::KROTopRemoveMarksIf(c, names);
      for (kro_topoops::KROTopMark m : moved) {
        KROCell** fields[] = {&m.cell, &m.along, &m.other, &m.other2, &m.track};
        for (KROCell** x : fields)
          if (*x == merged) *x = kept;
        // The pcurve of an inside cut joins the kept edge's curve.
        if (m.kind == kro_topoops::KROTopMarkInside && m.cell == kept) {
          KROPCurve* pc = dynamic_cast<KROPCurve*>(m.geometry);
          if (pc && !keptCurve->IsHolding(pc)) {
            int16_t held = mergedCurve->GetOrientation(pc);
            if (!held) held = DirectionAlong(pc, mergedCurve);
            keptCurve->AddCurve(pc, _factory->GetResolution(0), static_cast<int16_t>(held * relative));
          }
        }
        const bool known = std::any_of(marks.begin(), marks.end(), [&m](const kro_topoops::KROTopMark& o) {
          return o.kind == m.kind && o.cell == m.cell && o.along == m.along && o.other == m.other &&
                 o.other2 == m.other2 && o.track == m.track;
        });
        if (!known) {
          kro_topoops::KROTopAddMark(c, m);
          marks.push_back(m);
        }
      }
    }
  }
  _factory->Remove(merged, 1);
  return kept;
}
