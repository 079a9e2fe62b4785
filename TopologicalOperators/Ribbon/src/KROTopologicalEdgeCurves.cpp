// Edges on edge curves: boxes and limits of an edge on its curves, edges
// made and moved on edge curves, further pcurves, extension of a cell to
// its limits, same vertices on an edge, copies of domains, and the sewing
// of faces along wires.
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveComputation.h"
#include "KROConfusionCrvCrv.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KRORibGeomUtilities.h"
#include "KROScopeExit.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

// The points of the edge's start and end vertices on its edge curve.
void EndPoints(KROEdge* edge, KROPointOnEdgeCurve*& start, KROPointOnEdgeCurve*& end) {
  start = end = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&start, &end);
}

// The parameter of a point of the edge curve on one of its curves.
KROCrvParam ParamOn(KROPointOnEdgeCurve* point, const KROCurve* curve) {
  KROCrvParam t;
  if (!point->GetParamOnCurve(curve, t)) KRO_RIB_RAISE(0x20009);
  return t;
}

bool Live(KROGeoFactory* f, const KROGeometry* object) { return object && f->IsValidObject(object); }

}  // namespace

// ---------------------------------------------------------------- boxes and limits

void Get2DBoundingBox(KROEdge* edge, KROFace* face, KROSurLimits& box) {
  if (!edge || !face) KRO_RIB_RAISE(0x20020);
  int16_t o = 1;
  KROEdgeCurve* curve = edge->GetCurve(&o);
  KROSurface* surface = face->GetSurface();
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  EndPoints(edge, p0, p1);
  if (!curve || !surface || !p0 || !p1) KRO_RIB_RAISE(0x2001e);
  // In the edge curve's direction.
  if (o == -1) std::swap(p0, p1);
  KROListPtr<KROPCurve> pcurves;
  curve->GetPCurvesOn(surface, pcurves);
  bool first = true;
  for (int i = 1; i <= pcurves.Size(); ++i) {
    KROPCurve* pcurve = pcurves[i];
    KROCrvParam a = ParamOn(p0, pcurve), b = ParamOn(p1, pcurve);
    if (curve->GetOrientation(pcurve) == -1) std::swap(a, b);
    const KROCrvLimits piece(a, b);
    KROSurLimits part;
    pcurve->GetParamBox(part, &piece);
    if (first)
      box = part;
    else
      box.Widen(part);
    first = false;
  }
}

void GetLimits(KROEdge* edge, KROCrvLimits& limits, KROCurve* curve) {
  if (!edge) KRO_RIB_RAISE(0x20020);
  KROEdgeCurve* own = edge->GetCurve();
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  EndPoints(edge, p0, p1);
  if (!own || !p0 || !p1) KRO_RIB_RAISE(0x2001e);
  const KROCurve* on = curve && curve != own ? curve : own;
  limits.SetLimits(ParamOn(p0, on), ParamOn(p1, on));
}

// ---------------------------------------------------------------- edges on edge curves

KROEdge* CreateEdge(KROBody* body, KROEdgeCurve* curve, int16_t orientation, KROPointOnEdgeCurve* p1, KROVertex* v1,
                    KROPointOnEdgeCurve* p2, KROVertex* v2, KROFace* face) {
  if (!body || !curve || !p1 || !v1 || !p2 || !v2) KRO_RIB_RAISE(0x20020);
  if (orientation != 1 && orientation != -1) KRO_RIB_RAISE(0x20015);
  if (p1->GetEdgeCurve() != curve || p2->GetEdgeCurve() != curve) KRO_RIB_RAISE(0x20009);
  KROPCurve* pcurve = nullptr;
  if (face) {
    KROSurface* surface = face->GetSurface();
    pcurve = surface ? curve->GetPCurveOn(surface) : nullptr;
    if (!pcurve) KRO_RIB_RAISE(0x2001e);
  }
  KROEdge* edge = body->CreateEdge();
  edge->SetCurve(curve, orientation);
  edge->AddBoundingCell(v1, 1, nullptr, p1);
  edge->AddBoundingCell(v2, -1, nullptr, p2);
  for (KROVertex* v : {v1, v2}) {
    KROPointOnEdgeCurve* p = v == v1 ? p1 : p2;
    KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(v->GetPoint());
    if (!v->GetPoint()) {
      v->SetPoint(curve->GetFactory()->CreateMacroPoint(p));
    } else if (macro && !macro->ContainsPoint(p)) {
      macro->AddPoint(p);
    }
  }
  if (pcurve) {
    // The two points in the edge curve's order.
    const int16_t along = curve->GetOrientation(pcurve);
    if (orientation == -1)
      edge->SetGeometryOnSupport(pcurve, static_cast<int16_t>(orientation * along), p2, p1);
    else
      edge->SetGeometryOnSupport(pcurve, static_cast<int16_t>(orientation * along), p1, p2);
  }
  return edge;
}

void UpdateVertexOnEdgeCurve(KROGeoFactory* factory, KROVertex* v, KROEdgeCurve* edgeCurve, const KROCrvParam& param,
                             KROCurve* curve, KROPointOnEdgeCurve*& point) {
  if (!factory || !v || !edgeCurve) KRO_RIB_RAISE(0x20020);
  point = nullptr;
  KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(v->GetPoint());
  // A point of that very edge curve (not of one it holds or that holds it).
  for (int i = 1; macro && i <= macro->GetNbPoints(); ++i) {
    KROPointOnEdgeCurve* p = dynamic_cast<KROPointOnEdgeCurve*>(macro->GetPoint(i));
    if (p && p->GetEdgeCurve() == edgeCurve) {
      point = p;
      return;
    }
  }
  KROCrvParam t = param;
  if (curve && curve != edgeCurve) {
    if (!edgeCurve->IsHolding(curve)) KRO_RIB_RAISE(0x20009);
    t = edgeCurve->GetParamFromCurve(curve, param);
  }
  if (!v->GetPoint()) {
    macro = factory->CreateMacroPoint();
    v->SetPoint(macro);
  }
  point = factory->CreatePointOnEdgeCurve(edgeCurve, KROCrvParam(t.GetParam(), edgeCurve), edgeCurve);
  if (macro)
    macro->AddPoint(point);
  else
    v->SetPoint(factory->CreateMacroPoint(v->GetPoint(), point));
}

namespace {

// Moves the edge onto the new edge curve through `via`, a curve both the
// old edge curve and the new one hold (either one itself): the vertices
// get their points on the new curve, bound to the edge again, and their
// former points and the old edge curve go from the factory when nothing
// else uses them.
void MoveEdge(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* newCurve, const KROCurve* via) {
  int16_t o = 1;
  KROEdgeCurve* old = edge->GetCurve(&o);
  KROPointOnEdgeCurve* former[2] = {nullptr, nullptr};
  EndPoints(edge, former[0], former[1]);
  KROVertex* vertices[2] = {nullptr, nullptr};
  edge->GetVertices(&vertices[0], &vertices[1]);
  const int16_t relative = static_cast<int16_t>(newCurve->GetOrientation(via) * old->GetOrientation(via));
  KROCrvParam onVia[2];
  for (int k = 0; k < 2; ++k)
    if (!former[k]->GetParamOnCurve(via, onVia[k])) KRO_RIB_RAISE(0x20009);
  KROPointOnEdgeCurve* moved[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    const KROCrvParam t = via == newCurve ? onVia[k] : newCurve->GetParamFromCurve(via, onVia[k]);
    UpdateVertexOnEdgeCurve(factory, vertices[k], newCurve, t, newCurve, moved[k]);
  }
  edge->SetCurve(newCurve, static_cast<int16_t>(o * relative));
  edge->RemoveBoundingCell(vertices[0]);
  if (vertices[1] != vertices[0]) edge->RemoveBoundingCell(vertices[1]);
  edge->AddBoundingCell(vertices[0], 1, nullptr, moved[0]);
  edge->AddBoundingCell(vertices[1], -1, nullptr, moved[1]);
  for (int k = 0; k < 2; ++k)
    if (KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(vertices[k]->GetPoint())) macro->RemovePoint(former[k]);
  for (KROPointOnEdgeCurve* p : former)
    if (Live(factory, p)) factory->Remove(p, 1);
  if (Live(factory, old)) factory->Remove(old, 1);
}

// The edge's curve, end points and vertices, all present (0x2001e).
KROEdgeCurve* CheckedCurve(KROEdge* edge) {
  KROEdgeCurve* curve = edge->GetCurve();
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  EndPoints(edge, p0, p1);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  if (!curve || !p0 || !p1 || !v0 || !v1) KRO_RIB_RAISE(0x2001e);
  if (p0->GetEdgeCurve() != curve || p1->GetEdgeCurve() != curve) KRO_RIB_RAISE(0x20009);
  return curve;
}

}  // namespace

void UpdateEdgeOnEdgeCurve(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* newCurve) {
  if (!factory || !edge || !newCurve) KRO_RIB_RAISE(0x20020);
  KROEdgeCurve* old = CheckedCurve(edge);
  if (old == newCurve) return;
  // The new curve holds the old one, or the old one holds the new one.
  if (newCurve->GetOrientation(old) != 0)
    MoveEdge(factory, edge, newCurve, old);
  else if (old->GetOrientation(newCurve) != 0)
    MoveEdge(factory, edge, newCurve, newCurve);
  else
    KRO_RIB_RAISE(0x20009);
}

namespace {

// The edge moved onto a new edge curve holding its curve over its stretch
// and the pcurve over pl.
void AddPCurveOverLimits(KROGeoFactory* f, KROPCurve* pcurve, KROEdge* edge, KROEdgeCurve* curve,
                         const KROCrvLimits& pl) {
  KROCrvLimits stretch;
  GetLimits(edge, stretch);
  KROCrvParam a = stretch.GetLow(), b = stretch.GetHigh();
  if (a.GetParam() > b.GetParam()) std::swap(a, b);
  // Low ends paired when they meet, else crossed.
  const bool lowsMeet = curve->EvalPoint(a).DistanceTo(pcurve->EvalPoint(pl.GetLow())) <= f->GetResolution();
  KROEdgeCurveComputation computation(f, curve, pcurve);
  computation.SetLimits(a, b, lowsMeet ? pl.GetLow() : pl.GetHigh(), lowsMeet ? pl.GetHigh() : pl.GetLow());
  computation.Run();
  KROEdgeCurve* merged = computation.GetResult();
  if (!merged) KRO_RIB_RAISE(0x20006);
  MoveEdge(f, edge, merged, curve);
}

}  // namespace

void AddPCurveToEdge(KROPCurve* pcurve, KROEdge* edge) {
  if (!pcurve || !edge) KRO_RIB_RAISE(0x20020);
  KROGeoFactory* f = pcurve->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  KROEdgeCurve* curve = CheckedCurve(edge);
  KROCrvLimits pl;
  pcurve->GetLimits(pl);
  AddPCurveOverLimits(f, pcurve, edge, curve, pl);
}

void AddPCurveToEdge(KROPCurve* pcurve, KROEdge* edge, const KROCrvLimits& within) {
  if (!pcurve || !edge) KRO_RIB_RAISE(0x20020);
  KROGeoFactory* f = pcurve->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  KROEdgeCurve* curve = CheckedCurve(edge);
  const double tol = f->GetResolution();
  KROCrvLimits stretch;
  GetLimits(edge, stretch);
  const double s0 = stretch.GetLowValue(), s1 = stretch.GetHighValue();
  KROCrvLimits range = within;
  if (range.GetLowValue() > range.GetHighValue()) range.SetLimits(range.GetHigh(), range.GetLow());
  const double lo = range.GetLowValue(), hi = range.GetHighValue();
  // Each end of the edge on the pcurve; at the place where a closed pcurve
  // closes, both of its ends. The edge's middle picks the pair.
  const KROMathPoint closure[2] = {pcurve->EvalPoint(range.GetLow()), pcurve->EvalPoint(range.GetHigh())};
  const bool closed = closure[0].DistanceTo(closure[1]) <= tol;
  auto onPCurve = [&](double t, std::vector<double>& params) {
    const KROMathPoint p = curve->EvalPoint(KROCrvParam(t, curve));
    KROCrvParam at;
    double distance = 0.0;
    if (!pcurve->GetParamOfPoint(p, at, &range, &distance) || distance > tol) KRO_RIB_RAISE(0x20006);
    params.push_back(at.GetParam());
    if (closed && p.DistanceTo(closure[0]) <= tol) params = {lo, hi};
  };
  std::vector<double> first, second, middle;
  onPCurve(s0, first);
  onPCurve(s1, second);
  onPCurve(0.5 * (s0 + s1), middle);
  const double m = middle.front();
  for (double p : first)
    for (double q : second)
      if (std::min(p, q) < m && m < std::max(p, q)) {
        AddPCurveOverLimits(f, pcurve, edge, curve,
                            KROCrvLimits(KROCrvParam(std::min(p, q), pcurve), KROCrvParam(std::max(p, q), pcurve)));
        return;
      }
  KRO_RIB_RAISE(0x20006);
}

void AddPCurveToEdge_2(KROPCurve* pcurve, KROEdge* edge, KROSurface* surface) {
  if (!pcurve || !edge) KRO_RIB_RAISE(0x20020);
  KROGeoFactory* f = pcurve->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  KROEdgeCurve* curve = CheckedCurve(edge);
  // The edge curve's only curve on the surface when there is one, else the
  // edge curve itself; over the edge's stretch in its order.
  KROCurve* with = curve;
  if (surface) {
    KROListPtr<KROPCurve> on;
    if (curve->GetPCurvesOn(surface, on) == 1) with = on[1];
  }
  KROCrvLimits stretch;
  GetLimits(edge, stretch, with);
  if (stretch.GetLowValue() > stretch.GetHighValue()) stretch.SetLimits(stretch.GetHigh(), stretch.GetLow());
  KROCrvLimits pl;
  pcurve->GetLimits(pl);
  KROEdgeCurve* merged = KROTryConfusionCrvCrv(f, with, stretch, pcurve, pl, f->GetResolution());
  if (!merged) KRO_RIB_RAISE(0x20006);
  MoveEdge(f, edge, merged, with);
}

void AddPCurveToEdge(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* edgeCurve, KROPCurve* pcurve,
                     int16_t orientation) {
  if (!factory || !edge || !pcurve) KRO_RIB_RAISE(0x20020);
  if (orientation != 1 && orientation != -1) KRO_RIB_RAISE(0x20015);
  if (!edgeCurve) {
    int16_t o = 1;
    edgeCurve = edge->GetCurve(&o);
    if (!edgeCurve) KRO_RIB_RAISE(0x2001e);
    if (o != orientation) KRO_RIB_RAISE(0x20015);
  }
  if (!edgeCurve->IsATypeOf(KROTypeEdgeCurveMerged)) KRO_RIB_RAISE(0x20009);
  if (edgeCurve->GetPCurveOn(pcurve->GetSurface())) return;
  // The gap to the reference is bounded by the resolution: a pcurve
  // elsewhere is refused and nothing changes.
  try {
    edgeCurve->AddCurve(pcurve, factory->GetResolution(), orientation);
  } catch (const KROErrorThrow&) {
    KRO_RIB_RAISE(0x20009);
  }
}

// ---------------------------------------------------------------- extension

KROCell* Extrapol(KROBody* body, int& position, KROEdge* edge) {
  if (!body || !edge) KRO_RIB_RAISE(0x20020);
  if (position & ~0xF) KRO_RIB_RAISE(0x20018);
  if (position == 0) return edge;
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) KRO_RIB_RAISE(0x2001e);
  KROCrvLimits limits, max;
  curve->GetLimits(limits);
  curve->GetMaxLimits(max);
  if (GetPosition(GetParam(position, limits), max) != KROPosInside) KRO_RIB_RAISE(0x20018);
  return edge;
}

KROCell* Extrapol(KROBody* body, int& position, KROFace* face) {
  if (!body || !face) KRO_RIB_RAISE(0x20020);
  if (position & ~0xF) KRO_RIB_RAISE(0x20018);
  if (position == 0) return face;
  KROSurface* surface = face->GetSurface();
  if (!surface) KRO_RIB_RAISE(0x2001e);
  KROSurLimits limits, max;
  surface->GetLimits(limits);
  surface->GetMaxLimits(max);
  if (GetPosition(GetParam(position, limits), max) == KROPosOutside) KRO_RIB_RAISE(0x20018);
  return face;
}

// ---------------------------------------------------------------- vertices, domains, sewing

bool AreSameVerticesOnEdge(KROGeoFactory* factory, KROVertex* v1, KROEdge* e1, KROVertex* v2, KROEdge* e2) {
  if (!factory || !v1 || !e1 || !v2 || !e2) return false;
  KROEdgeCurve* curve = e1->GetCurve();
  if (!curve || e2->GetCurve() != curve) return false;
  KROPointOnEdgeCurve* p1 = v1->GetGeometryOnEdge(e1);
  KROPointOnEdgeCurve* p2 = v2->GetGeometryOnEdge(e2);
  if (!p1 || !p2) return false;
  KROCrvParam t1, t2;
  if (!p1->GetParamOnCurve(curve, t1) || !p2->GetParamOnCurve(curve, t2)) return false;
  // Within the resolution in space (the ends of a closed curve meet).
  return curve->EvalPoint(t1).DistanceTo(curve->EvalPoint(t2)) <= factory->GetResolution();
}

KRODomain* DuplicateDomain(KROBody* body, KROBody* target, KRODomain* domain) {
  if (!body || !target || !domain) KRO_RIB_RAISE(0x20020);
  if (body == target) return domain;
  if (!body->HoldsDomain(domain)) KRO_RIB_RAISE(0x20008);
  KROGeoFactory* f = body->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  // The body-level domain that reaches it (a shell goes with its volume
  // and that volume's lump, a loop with its face's), alone in a body of
  // its own: only what that domain reaches is copied.
  KRODomain* root = domain;
  for (int depth = 0; root->GetOwningCell() && depth < 8; ++depth) {
    KROCell* owner = root->GetOwningCell();
    KRODomain* found = nullptr;
    for (int32_t i = 1; i <= body->GetNbDomains() && !found; ++i) {
      KRODomain* d = body->GetDomain(i);
      KROListPtrKROCell cells;
      d->GetAllCells(cells, owner->GetDimension());
      for (int j = 1; j <= cells.Size() && !found; ++j)
        if (cells[j] == owner) found = d;
    }
    if (!found) KRO_RIB_RAISE(0x20008);
    root = found;
  }
  if (root->GetOwningCell()) KRO_RIB_RAISE(0x20008);
  KROBody* holder = f->CreateBody();
  // The scratch holder goes however the copy ends.
  KROScopeExit removeHolder([&] { KROTopologicalOperator(f).RemoveBody(holder); });
  holder->AddDomain(root);
  std::unique_ptr<KROSmartBodyDuplicator> dup(target->CreateSmartDuplicator(holder));
  dup->Run();
  return dup->GetDuplicateDomain(domain);
}

void Sewing(KROBody* body, KRODomain*, KRODomain*, const KROListPtrKRODomain* lists, const int* sides, int count,
            KRODomain* output, KRODomain*) {
  if (!body || !output || (count > 0 && (!lists || !sides))) KRO_RIB_RAISE(0x20020);
  for (int k = 0; k < count; ++k)
    if (sides[k] != 1 && sides[k] != -1) KRO_RIB_RAISE(0x20016);
  KROGeoFactory* f = body->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  KROTopologicalOperator op(f, nullptr, body);
  // Faces in the order met, each with its lying edges and their sides.
  struct Group {
    KROFace* face;
    KROListPtrKROCell cells;
    std::vector<int> sides;
  };
  std::vector<Group> groups;
  for (int k = 0; k < count; ++k) {
    const KROListPtrKRODomain& list = lists[k];
    for (int i = 1; i <= list.Size(); ++i) {
      KRODomain* d = list[i];
      if (!d) continue;
      for (int32_t j = 1; j <= d->GetNbCellUses(); ++j) {
        KROCell* c = d->GetCell(j);
        KROCell* support = c ? op.GetCellSupport(c) : nullptr;
        if (!support || support == c || support->GetDimension() != 2) continue;
        KROFace* face = static_cast<KROFace*>(support);
        Group* g = nullptr;
        for (Group& x : groups)
          if (x.face == face) g = &x;
        if (!g) {
          groups.push_back(Group{face, KROListPtrKROCell(), {}});
          g = &groups.back();
        }
        g->cells.Append(c);
        g->sides.push_back(sides[k]);
      }
    }
  }
  for (Group& g : groups) {
    // The face is cut along the lying edges (vertices lie on it but cut nothing).
    KROListPtrKROCell edges;
    for (int j = 1; j <= g.cells.Size(); ++j)
      if (g.cells[j]->GetDimension() == 1) edges.Append(g.cells[j]);
    int n = 0;
    std::unique_ptr<KROFace*[]> pieces(op.DisconnectFace(g.face, n, &edges));
    for (int p = 0; p < n; ++p) {
      KROFace* piece = pieces[p];
      for (int j = 1; j <= g.cells.Size(); ++j) {
        KROCell* c = g.cells[j];
        if (c->GetDimension() != 1 || !c->IsOnBorder(piece)) continue;
        const int16_t side = static_cast<KROEdge*>(c)->GetSideOnFace(piece);
        if (side == 0) continue;
        if (side == -g.sides[static_cast<size_t>(j - 1)]) output->AddCell(piece);
        break;
      }
    }
  }
}
