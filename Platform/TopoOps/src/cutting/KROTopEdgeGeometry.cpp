// Geometry of edges on faces for the cutting services.
#include "KROKernelTolerances.h"
#include "KROTopEdgeGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROProjectionOperators.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROSphere.h"
#include "KROSphereCirclePCurve.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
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

namespace {

// Whether the two surfaces are of one kind whose parametrisations can be
// compared (spheres, cylinders, cones and tori): any other pair has none
// in common.
bool ComparableParametrisations(const KROSurface* a, const KROSurface* b) {
  return a->GetTypeCode() == b->GetTypeCode() && (a->IsATypeOf(KROTypeSphere) || a->IsATypeOf(KROTypeCylinder) ||
                                                  a->IsATypeOf(KROTypeCone) || a->IsATypeOf(KROTypeTorus));
}

}  // namespace

bool SameParametrisation(const KROSurface* a, const KROSurface* b, double span, double tol) {
  if (!ComparableParametrisations(a, b)) return false;
  double ra = 0.0, rb = 0.0, ma = 0.0, mb = 0.0;
  if (a->IsATypeOf(KROTypeSphere)) {
    ra = static_cast<const KROSphere*>(a)->GetRadius();
    rb = static_cast<const KROSphere*>(b)->GetRadius();
  } else if (a->IsATypeOf(KROTypeCylinder)) {
    ra = static_cast<const KROCylinder*>(a)->GetRadius();
    rb = static_cast<const KROCylinder*>(b)->GetRadius();
  } else if (a->IsATypeOf(KROTypeCone)) {
    ra = static_cast<const KROCone*>(a)->GetRadius();
    rb = static_cast<const KROCone*>(b)->GetRadius();
    ma = static_cast<const KROCone*>(a)->GetHalfAngle() * span;
    mb = static_cast<const KROCone*>(b)->GetHalfAngle() * span;
  } else if (a->IsATypeOf(KROTypeTorus)) {
    ra = static_cast<const KROTorus*>(a)->GetMajorRadius();
    rb = static_cast<const KROTorus*>(b)->GetMajorRadius();
    ma = static_cast<const KROTorus*>(a)->GetMinorRadius();
    mb = static_cast<const KROTorus*>(b)->GetMinorRadius();
  } else {
    return false;
  }
  if (std::fabs(ra - rb) + std::fabs(ma - mb) > tol) return false;
  // Every point concerned lies within the radii and the span of the origin.
  const double reach = span + std::fabs(ra) + std::fabs(ma);
  const KROMathAxis xa = static_cast<const KROAxialSurface*>(a)->GetAxis();
  const KROMathAxis xb = static_cast<const KROAxialSurface*>(b)->GetAxis();
  const double turn = (KROMathVector(xa.GetFirstDirection()) - KROMathVector(xb.GetFirstDirection())).Norm() +
                      (KROMathVector(xa.GetThirdDirection()) - KROMathVector(xb.GetThirdDirection())).Norm();
  return xa.GetOrigin().DistanceTo(xb.GetOrigin()) + turn * reach <= tol;
}

namespace {

// The steps of s's parameters at the point p in the parameters (u, v) of
// `surface` at p: [tu tv] J = [su sv]. False when p is off the surface.
struct ParamMap {
  double u = 0.0, v = 0.0;
  double j11 = 0.0, j21 = 0.0, j12 = 0.0, j22 = 0.0;
};
// The foot is looked for within the surface's limits, then over its maximal
// limits, its periodic parameters brought next to the limits (an edge may
// run partly or wholly past the limits of a surface of its geometry).
bool MapAt(const KROSurface* s, double su0, double sv0, KROSurface* surface, double tol, ParamMap& m) {
  KROMathPoint p, q;
  KROMathVector su, sv, tu, tv;
  s->Evaluate(su0, sv0, &p, &su, &sv);
  KROSurParam w;
  double d = 0.0;
  if (!surface->GetParamOfPoint(p, w, nullptr, &d) || d > tol) {
    KROSurLimits maximal, current;
    surface->GetMaxLimits(maximal);
    surface->GetLimits(current);
    if (!surface->GetParamOfPoint(p, w, &maximal, &d) || d > tol) return false;
    w.GetParams(m.u, m.v);
    const auto near = [](double x, double lo, double period) {
      return x - std::floor((x - lo) / period) * period;
    };
    if (surface->IsUPeriodic()) m.u = near(m.u, current.GetUMin(), surface->GetUPeriod());
    if (surface->IsVPeriodic()) m.v = near(m.v, current.GetVMin(), surface->GetVPeriod());
  } else {
    w.GetParams(m.u, m.v);
  }
  surface->Evaluate(m.u, m.v, &q, &tu, &tv);
  const double g11 = tu * tu, g12 = tu * tv, g22 = tv * tv, det = g11 * g22 - g12 * g12;
  if (!(det > 0.0)) return false;
  auto solve = [&](const KROMathVector& x, double& a, double& b) {
    const double r1 = tu * x, r2 = tv * x;
    a = (g22 * r1 - g12 * r2) / det;
    b = (g11 * r2 - g12 * r1) / det;
  };
  solve(su, m.j11, m.j21);
  solve(sv, m.j12, m.j22);
  return true;
}

// The spline pcurve `source` on `surface`, pole for pole, running the other
// way when `reversed` (parameter t becomes -t); null for other kinds.
KROPCurve* CopiedSpline(KROGeoFactory* factory, const KROPCurve* source, KROSurface* surface, bool reversed) {
  KROKnotVector knots;
  std::vector<KROMathPoint2D> poles;
  std::vector<double> weights;
  const bool nurbs = source->IsATypeOf(KROTypePNurbs);
  if (nurbs) {
    const KROPNurbs* n = static_cast<const KROPNurbs*>(source);
    knots = n->GetKnotVector();
    for (int i = 1; i <= n->GetNbPoles(); ++i) {
      poles.push_back(n->GetPole(i));
      if (n->IsRational()) weights.push_back(n->GetWeight(i));
    }
  } else if (source->IsATypeOf(KROTypePSpline)) {
    const KROPSpline* n = static_cast<const KROPSpline*>(source);
    knots = n->GetKnotVector();
    for (int i = 1; i <= n->GetNbPoles(); ++i) poles.push_back(n->GetPole(i));
  } else {
    return nullptr;
  }
  KROCrvLimits limits;
  source->GetLimits(limits);
  double lo = limits.GetLow().GetParam(), hi = limits.GetHigh().GetParam();
  if (reversed) {
    if (knots.IsPeriodic()) return nullptr;
    std::vector<double> k(knots.GetKnots().rbegin(), knots.GetKnots().rend());
    for (double& x : k) x = -x;
    const std::vector<int> m(knots.GetMultiplicities().rbegin(), knots.GetMultiplicities().rend());
    knots = KROKnotVector(knots.GetDegree(), 0, k, m);
    std::reverse(poles.begin(), poles.end());
    std::reverse(weights.begin(), weights.end());
    std::swap(lo, hi);
    lo = -lo;
    hi = -hi;
  }
  KROPCurve* copy = nurbs ? static_cast<KROPCurve*>(factory->CreatePNurbs(surface, knots, poles,
                                                                          weights.empty() ? nullptr : &weights))
                          : factory->CreatePSpline(surface, knots, poles);
  copy->SetLimits(KROCrvLimits(KROCrvParam(lo, copy), KROCrvParam(hi, copy)));
  return copy;
}

// Whether the pcurve's parameters lie wholly past the surface's limits in a
// direction that is not periodic.
bool PastLimits(const KROPCurve* pcurve, const KROSurface* surface, double tol) {
  KROSurLimits box, limits;
  pcurve->GetParamBox(box);
  surface->GetLimits(limits);
  const bool pastU = !surface->IsUPeriodic() &&
                     (box.GetUMax() < limits.GetUMin() - tol || box.GetUMin() > limits.GetUMax() + tol);
  const bool pastV = !surface->IsVPeriodic() &&
                     (box.GetVMax() < limits.GetVMin() - tol || box.GetVMin() > limits.GetVMax() + tol);
  return pastU || pastV;
}

// The image of one of the edge's PLines (or PCircles on a plane) on another
// surface of the same geometry (the cylinders of a hole and of its plug, a
// plane and another object of that plane): the parameters of such surfaces
// map affinely onto each other, so the image is a PLine (a PCircle) read
// from the map at one point; kept when its middle and its end fall on the
// edge. Answers it with its orientation along the edge's curve.
//
// `past` is set when the image runs wholly past the surface's limits across
// a direction that is not periodic: the edge has no pcurve there (null).
KROPCurve* MappedPCurve(KROGeoFactory* factory, const KROEdge* edge, KROSurface* surface, double tol,
                        const KROPCurve* from, bool& past) {
  past = false;
  KROEdgeCurve* ec = edge->GetCurve();
  KROCrvParam a, b;
  if (!ec || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return nullptr;
  KROVertex *e0 = nullptr, *e1 = nullptr;
  edge->GetVertices(&e0, &e1);
  // The edge's own lines and circles, or the pcurve given (which may be the
  // pcurve of the edge it is a piece of).
  std::vector<KROCurve*> candidates;
  if (from)
    candidates.push_back(const_cast<KROPCurve*>(from));
  else
    for (int i = 1; i <= ec->GetNbCurves(); ++i) candidates.push_back(ec->GetCurve(i));
  for (KROCurve* c : candidates) {
    const bool isLine = c && c->IsATypeOf(KROTypePLine), isCircle = c && c->IsATypeOf(KROTypePCircle);
    // The edge's curves may be 3D curves: only a pcurve is asked its kind.
    const KROPCurve* asPCurve = dynamic_cast<const KROPCurve*>(c);
    const bool isSpline = c && (c->IsATypeOf(KROTypePNurbs) || c->IsATypeOf(KROTypePSpline) ||
                                (asPCurve && kro_platform::KROIsSphereCirclePCurve(asPCurve)));
    if (!isLine && !isCircle && !isSpline) continue;
    const KROPCurve* source = static_cast<KROPCurve*>(c);
    KROSurface* s = source->GetSurface();
    if (!s || s == surface) continue;
    if (isCircle && !(s->IsATypeOf(KROTypePlane) && surface->IsATypeOf(KROTypePlane))) continue;
    if (isSpline) {
      // A spline is kept as it is on another object of its own surface.
      if (ec->GetOrientation(source) == 0 && e0 == e1) continue;
      // Its parameter box is costly: asked only of surfaces that may share
      // the parametrisation.
      if (!ComparableParametrisations(s, surface)) continue;
      KROSurLimits box;
      source->GetParamBox(box);
      const double span = std::max({std::fabs(box.GetUMin()), std::fabs(box.GetUMax()), std::fabs(box.GetVMin()),
                                   std::fabs(box.GetVMax())});
      if (!SameParametrisation(s, surface, span, tol)) continue;
    }
    // The span of the edge on the source, run along the edge's curve.
    double t0 = 0.0, t1 = 0.0;
    if (ec->GetOrientation(source) != 0) {
      t0 = ec->GetParamOnCurve(a, source).GetParam();
      t1 = ec->GetParamOnCurve(b, source).GetParam();
      if ((t1 - t0) * ec->GetOrientation(source) < 0.0) std::swap(t0, t1);
    } else {
      EdgeParamsOnPCurve(edge, source, t0, t1);
      int16_t oe = 1;
      edge->GetCurve(&oe);
      if (oe < 0) std::swap(t0, t1);
    }
    if (isSpline) {
      if (kro_platform::KROIsSphereCirclePCurve(source)) {
        // A circle's closed form, kept as it is (not run backwards).
        if (t1 < t0) continue;
        if (KROPCurve* copy = kro_platform::KROCopySphereCirclePCurve(factory, source, surface)) return copy;
        continue;
      }
      if (KROPCurve* copy = CopiedSpline(factory, source, surface, t1 < t0)) return copy;
      continue;
    }
    KROPCurve* image = nullptr;
    bool along = true;  // the image runs along the edge's curve
    if (isLine) {
      KROMathPoint2D uv0, uv1;
      source->EvaluateUV(t0, &uv0);
      source->EvaluateUV(t1, &uv1);
      ParamMap m;
      if (!MapAt(s, uv0.GetX(), uv0.GetY(), surface, tol, m)) continue;
      const double du = uv1.GetX() - uv0.GetX(), dv = uv1.GetY() - uv0.GetY();
      const double u1 = m.u + m.j11 * du + m.j12 * dv, v1 = m.v + m.j21 * du + m.j22 * dv;
      // An image shorter than the kernel's parameter tolerance (a sliver
      // edge mapped onto a surface of small parameter scale) is no line.
      if (!(std::hypot(u1 - m.u, v1 - m.v) > KROEpsg)) continue;
      image = factory->CreatePLine(KROSurParam(m.u, m.v), KROSurParam(u1, v1), surface);
    } else {
      const KROPCircle* circle = static_cast<const KROPCircle*>(source);
      double cu = 0.0, cv = 0.0;
      circle->GetCenter().GetParams(cu, cv);
      ParamMap m;
      if (!MapAt(s, cu, cv, surface, tol, m)) continue;
      const double rho = circle->GetRadius(), turn = std::atan2(m.j21, m.j11);
      const bool mirrored = m.j11 * m.j22 - m.j12 * m.j21 < 0.0;
      const double a0 = t0 / rho, a1 = t1 / rho;
      double b0 = mirrored ? turn - a0 : turn + a0, b1 = mirrored ? turn - a1 : turn + a1;
      along = b1 > b0;
      if (!along) std::swap(b0, b1);
      if (!(b1 > b0)) continue;
      image = factory->CreatePCircle(rho * std::hypot(m.j11, m.j21), KROSurParam(m.u, m.v), b0, b1, surface);
    }
    // A closed edge reads its span on the pcurve from the pcurve's direction.
    bool on = along || e0 != e1;
    const double l0 = image->GetStartParam().GetParam(), l1 = image->GetEndParam().GetParam();
    for (double share : {0.5, 1.0}) {
      KROMathPoint2D p2, n2;
      source->EvaluateUV(t0 + share * (t1 - t0), &p2);
      image->EvaluateUV(along ? l0 + share * (l1 - l0) : l1 - share * (l1 - l0), &n2);
      KROMathPoint ps, pt;
      s->Evaluate(p2.GetX(), p2.GetY(), &ps);
      surface->Evaluate(n2.GetX(), n2.GetY(), &pt);
      on = on && ps.DistanceTo(pt) <= tol;
    }
    if (on && PastLimits(image, surface, tol)) {
      factory->Remove(image, 1);
      past = true;
      return nullptr;
    }
    if (on) return image;
    factory->Remove(image, 1);
  }
  return nullptr;
}

}  // namespace

KROPCurve* PCurveOnSurface(KROGeoFactory* factory, const KROEdge* edge, KROSurface* surface, const KROPCurve* from) {
  if (KROPCurve* own = PCurveOfEdgeOn(edge, surface)) return own;
  if (edge && surface) {
    bool past = false;
    if (KROPCurve* mapped = MappedPCurve(factory, edge, surface, factory->GetResolution(), from, past)) return mapped;
    if (past) return nullptr;
  }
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

void UseParamsOnPCurve(const KROEdge* edge, const KROPCurve* pcurve, const KROCrvParam& registeredStart,
                       const KROCrvParam& registeredEnd, double& start, double& end) {
  if (registeredStart.IsValuable() && registeredEnd.IsValuable()) {
    start = registeredStart.GetParam();
    end = registeredEnd.GetParam();
  } else {
    EdgeParamsOnPCurve(edge, pcurve, start, end);
  }
}

namespace {

// The end points of a piece's use carrying a pcurve of the edge it replaces
// that the piece's edge curve does not hold (a pcurve kept by the use
// alone): without them the pcurve's ends would be read from its limits, in
// the piece's direction, which is the wrong way round for a piece running
// against the pcurve. Each end's parameter on the pcurve is the foot of the
// piece's vertex; the piece's edge curve then holds the pcurve in its
// direction, or, when it cannot (a piece of a longer curve), the use's ends
// are points of an edge curve of its own holding both. Where no end can be
// placed (a vertex off the pcurve, a closed pcurve whose ends meet at one
// foot) the piece's own points stand, as before.
void HoldReplacedPCurve(KROEdge* piece, KROPCurve* pcurve, KROPointOnEdgeCurve*& start, KROPointOnEdgeCurve*& end) {
  piece->GetVerticesPointsOnEdgeCurve(&start, &end);
  KROEdgeCurve* ec = piece->GetCurve();
  KROGeoFactory* factory = pcurve->GetFactory();
  KROCrvParam a, b;
  if (!ec || !factory || ec->IsHolding(pcurve) || !piece->GetVerticesParamsOnEdgeCurve(&a, &b)) return;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  piece->GetVertices(&v0, &v1);
  if (!v0 || !v1 || v0 == v1 || !v0->GetPoint() || !v1->GetPoint()) return;
  const double tol = factory->GetResolution();
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  auto foot = [&](KROVertex* v, double& t) {
    KROCrvParam p;
    double distance = 0.0;
    if (!pcurve->GetParamOfPoint(v->GetPoint()->GetMathPoint(), p, &limits, &distance) || distance > tol)
      return false;
    t = p.GetParam();
    return true;
  };
  double s0 = 0.0, s1 = 0.0;
  if (!foot(v0, s0) || !foot(v1, s1) || !(s0 != s1) || !(a.GetParam() != b.GetParam())) return;
  const int16_t o = (b.GetParam() - a.GetParam()) * (s1 - s0) > 0.0 ? 1 : -1;
  try {
    ec->AddCurve(pcurve, tol, o);
    return;
  } catch (KROErrorThrow&) {
    // The piece's curve reaches past the pcurve: an edge curve of the use's
    // own below.
  }
  try {
    KROEdgeCurve* own = factory->CreateEdgeCurveWithPCurve(ec, pcurve, o, tol);
    KROCurve* const curves[2] = {ec, pcurve};
    const KROCrvParam atStart[2] = {a, KROCrvParam(s0, pcurve)}, atEnd[2] = {b, KROCrvParam(s1, pcurve)};
    start = factory->CreatePointOnEdgeCurve(own, 2, curves, atStart);
    end = factory->CreatePointOnEdgeCurve(own, 2, curves, atEnd);
  } catch (KROErrorThrow&) {
    piece->GetVerticesPointsOnEdgeCurve(&start, &end);
  }
}

}  // namespace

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
          if (u.pcurve) {
            HoldReplacedPCurve(p.edge, u.pcurve, p0, p1);
            p.edge->SetGeometryOnFace(h.face, o, u.pcurve, p0, p1);
          }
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
