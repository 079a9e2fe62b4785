// Geometry of edges on faces for the cutting services.
#include "KROKernelTolerances.h"
#include "KROTopEdgeGeometry.h"

#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROProjectionOperators.h"
#include "KROSurface.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROVertex.h"

namespace kro_topoops {

KROPCurve* PCurveOfEdgeOn(const KROEdge* edge, const KROSurface* surface) {
  if (!edge || !surface) return nullptr;
  if (KROEdgeCurve* ec = edge->GetCurve())
    if (KROPCurve* pc = ec->GetPCurveOn(surface)) return pc;
  KROPCurve* support = edge->GetGeometryOnSupport();
  return support && support->GetSurface() == surface ? support : nullptr;
}

KROPCurve* PCurveOnSurface(KROGeoFactory* factory, const KROEdge* edge, KROSurface* surface) {
  if (KROPCurve* own = PCurveOfEdgeOn(edge, surface)) return own;
  KROEdgeCurve* ec = edge ? edge->GetCurve() : nullptr;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  if (!ec || !surface) return nullptr;
  edge->GetVertices(&v0, &v1);
  const double tol = factory->GetResolution();
  KROCrvParam a, b;
  if (v0 && v1 && v0 != v1 && v0->GetPoint() && v1->GetPoint() && edge->GetVerticesParamsOnEdgeCurve(&a, &b)) {
    // Straight: the middle of the curve lies on the chord.
    const KROMathPoint p0 = v0->GetPoint()->GetMathPoint(), p1 = v1->GetPoint()->GetMathPoint();
    KROMathPoint mid;
    ec->Evaluate(0.5 * (a.GetParam() + b.GetParam()), &mid);
    const KROMathPoint chord = p0 + (p1 - p0) * 0.5;
    KROSurParam uv0, uv1;
    double d0 = 0.0, d1 = 0.0;
    if ((mid - chord).Norm() <= tol && surface->GetParamOfPoint(p0, uv0, nullptr, &d0) &&
        surface->GetParamOfPoint(p1, uv1, nullptr, &d1) && d0 <= tol && d1 <= tol) {
      KROPCurve* line = factory->CreatePLine(uv0, uv1, surface);
      KROMathPoint q;
      KROMathPoint2D uvm;
      line->EvaluateUV(0.5 * (line->GetStartParam().GetParam() + line->GetEndParam().GetParam()), &uvm);
      double um = uvm.GetX(), vm = uvm.GetY();
      surface->Evaluate(um, vm, &q);
      if ((q - mid).Norm() <= tol) return line;
      factory->Remove(line, 1);
    }
  }
  std::unique_ptr<KROProjectionCrvSur> projection(KRODynCreateProjection(factory, ec, nullptr, surface, nullptr));
  if (!projection) return nullptr;
  projection->Run();
  if (projection->GetNumberOfSolutions() != 1) return nullptr;
  projection->Beginning();
  projection->NextSolution();
  if (projection->GetDistance() > tol) return nullptr;
  return projection->GetPCurve();
}

void EdgeParamsOnPCurve(const KROEdge* edge, const KROPCurve* pcurve, double& start, double& end, double lo,
                        double hi) {
  KROEdgeCurve* ec = edge->GetCurve();
  KROCrvParam a, b;
  if (ec && ec->IsHolding(pcurve) && edge->GetVerticesParamsOnEdgeCurve(&a, &b)) {
    start = ec->GetParamOnCurve(a, pcurve).GetParam();
    end = ec->GetParamOnCurve(b, pcurve).GetParam();
    return;
  }
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  double l0 = limits.GetLow().GetParam(), l1 = limits.GetHigh().GetParam();
  if (std::isfinite(lo)) l0 = std::max(l0, lo);
  if (std::isfinite(hi)) l1 = std::min(l1, hi);
  const KROCrvLimits range(KROCrvParam(l0, pcurve), KROCrvParam(l1, pcurve));
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  auto project = [&](KROVertex* v, double fallback) {
    if (!v || !v->GetPoint()) return fallback;
    KROCrvParam p;
    if (!pcurve->GetParamOfPoint(v->GetPoint()->GetMathPoint(), p, &range)) return fallback;
    return p.GetParam();
  };
  start = project(v0, l0);
  end = project(v1, l1);
  if (v0 == v1 && std::fabs(start - end) <= kro_tol::kRelativeRounding * (1.0 + std::fabs(l1 - l0))) {
    int16_t o = 1;
    edge->GetCurve(&o);
    start = o > 0 ? l0 : l1;
    end = o > 0 ? l1 : l0;
  }
}

void ReplaceEdgeInBody(KROBody* body, KROEdge* edge, const std::vector<KROTopEdgePiece>& pieces,
                       const KROFace* except) {
  if (!body || !edge || pieces.empty()) return;
  if (pieces.size() == 1 && pieces.front().edge == edge) return;
  struct Holder {
    KRODomain* domain;
    KROFace* face;
  };
  std::vector<Holder> holders;
  {
    std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
    KRODomain* d = nullptr;
    while (KROCell* c = it->Next(nullptr, &d))
      if (c->GetDimension() == 2 && c != except && d) holders.push_back({d, static_cast<KROFace*>(c)});
  }
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (d && d->GetLowDimension() == 1 && d->Owns(edge)) holders.push_back({d, nullptr});
  }
  for (const Holder& h : holders) {
    struct Use {
      int32_t rank;
      int16_t orientation;
      KROPCurve* pcurve;
    };
    std::vector<Use> uses;
    for (int32_t r = 1; r <= h.domain->GetNbCellUses(); ++r) {
      int16_t o = 1;
      if (h.domain->GetCell(r, &o) != edge) continue;
      uses.push_back({r, o, h.face ? edge->GetGeometryOnFace(h.face, o) : nullptr});
    }
    if (uses.empty()) continue;
    h.domain->RemoveCell(edge);
    const int32_t n = static_cast<int32_t>(pieces.size());
    for (size_t i = 0; i < uses.size(); ++i) {
      const Use& u = uses[i];
      const int32_t at = u.rank - static_cast<int32_t>(i) + static_cast<int32_t>(i) * n;
      for (int32_t k = 0; k < n; ++k) {
        const KROTopEdgePiece& p = pieces[static_cast<size_t>(u.orientation > 0 ? k : n - 1 - k)];
        const int16_t o = static_cast<int16_t>(u.orientation * p.orientation);
        if (h.face) {
          KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
          p.edge->GetVerticesPointsOnEdgeCurve(&p0, &p1);
          if (u.pcurve) p.edge->SetGeometryOnFace(h.face, o, u.pcurve, p0, p1);
          h.domain->InsertAt(at + k, p.edge, o);
        } else {
          h.domain->InsertAt(at + k, p.edge, o);
        }
      }
    }
  }
}

std::vector<KROEdge*> MakeEdgePieces(KROGeoFactory* factory, KROBody* body, KROEdge* edge,
                                     const std::vector<KROVertex*>& vertices, const std::vector<double>& params) {
  int16_t oe = 1;
  KROEdgeCurve* ec = edge->GetCurve(&oe);
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&p0, &p1);
  std::vector<KROPointOnEdgeCurve*> points = {p0};
  for (size_t k = 1; k + 1 < vertices.size(); ++k) {
    KROVertex* v = vertices[k];
    KROPointOnEdgeCurve* poec = factory->CreatePointOnEdgeCurve(ec, KROCrvParam(params[k - 1], ec), ec);
    if (KROPoint* vp = v->GetPoint()) {
      vp->AttachPoint(poec);
    } else {
      v->SetPoint(factory->CreateMacroPoint(poec));
    }
    points.push_back(poec);
  }
  points.push_back(p1);
  int16_t supportOrient = 1;
  KROPCurve* support = edge->GetGeometryOnSupport(&supportOrient);
  std::vector<KROEdge*> pieces;
  for (size_t k = 0; k + 1 < vertices.size(); ++k) {
    KROEdge* e = body->CreateEdge();
    e->SetCurve(ec, oe);
    if (vertices[k]) e->AddBoundingCell(vertices[k], 1, nullptr, points[k]);
    if (vertices[k + 1]) e->AddBoundingCell(vertices[k + 1], -1, nullptr, points[k + 1]);
    if (support) e->SetGeometryOnSupport(support, supportOrient, points[k], points[k + 1]);
    pieces.push_back(e);
  }
  return pieces;
}

}  // namespace kro_topoops
