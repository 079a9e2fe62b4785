// A span of a pcurve cut by the boundary of a face on the same surface:
// where it crosses the boundary or passes a vertex of it, and the position
// of each piece (used for faces of two bodies lying on one surface).
//
// A straight span against a straight element on a plane, cylinder, cone,
// sphere or torus is decided in closed form in the parameter plane: the
// element's ends by their feet on the span's line, the crossing by the
// meeting of the two lines, both over the surface's periods and each kept
// when its two points lie within the tolerance in space. Those surfaces
// map lines of their parameters one to one off their poles and apexes,
// which lie on the parameter border where a straight span can only end.
// Other pairs go through the curve/curve search.
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosSolver.h"
#include "KROKernelTolerances.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROSurClosure.h"
#include "KROSurface.h"
#include "KROTopCutting.h"

using kro_platform::KROBoundaryElement;
using kro_platform::KROClassifier2D;
using kro_platform::ga::ParamObject;

namespace kro_topoops {

namespace {

// A surface whose straight pcurves are decided in closed form.
bool ClosedFormSurface(const KROSurface* s) {
  return s && (s->IsATypeOf(KROTypePlane) || s->IsATypeOf(KROTypeCylinder) || s->IsATypeOf(KROTypeCone) ||
               s->IsATypeOf(KROTypeSphere) || s->IsATypeOf(KROTypeTorus));
}

// A straight pcurve's segment [lo, hi] in the parameter plane.
struct Segment2D {
  const KROPCurve* pcurve;
  double lo, hi;
  KROMathPoint2D p0, p1;
};

Segment2D SegmentOf(const KROPCurve* c, double lo, double hi) {
  Segment2D g{c, lo, hi, {}, {}};
  c->EvaluateUV(lo, &g.p0);
  c->EvaluateUV(hi, &g.p1);
  return g;
}

// The span's parameter at ratio r of its segment.
double At(const Segment2D& g, double r) { return g.lo + r * (g.hi - g.lo); }

// The points of the span passing the point q (whose parameters, shifted by
// the periods, are uv) within the tolerance.
void StraightVertexHits(const Segment2D& span, const KROMathPoint& q, const KROMathPoint2D& uv,
                        const std::vector<KROMathVector2D>& shifts, double tolerance, std::vector<double>& found) {
  const double dx = span.p1.GetX() - span.p0.GetX(), dy = span.p1.GetY() - span.p0.GetY();
  const double dd = dx * dx + dy * dy;
  for (const KROMathVector2D& sh : shifts) {
    const double qx = uv.GetX() + sh.GetX() - span.p0.GetX(), qy = uv.GetY() + sh.GetY() - span.p0.GetY();
    const double r = dd > 0.0 ? std::min(1.0, std::max(0.0, (qx * dx + qy * dy) / dd)) : 0.0;
    const double t = At(span, r);
    if (span.pcurve->EvalPoint(t).DistanceTo(q) <= tolerance) found.push_back(t);
  }
}

// The meetings of the span's line with the element's (shifted by the
// periods) whose points lie within the tolerance: the parameters on the
// span and on the element.
void StraightCrossings(const Segment2D& span, const Segment2D& el, const std::vector<KROMathVector2D>& shifts,
                       double tolerance, std::vector<std::pair<double, double>>& out) {
  const double ax = span.p1.GetX() - span.p0.GetX(), ay = span.p1.GetY() - span.p0.GetY();
  const double bx = el.p1.GetX() - el.p0.GetX(), by = el.p1.GetY() - el.p0.GetY();
  const double det = ax * by - ay * bx;
  // Parallel lines meet nowhere or overlap: an overlap is bounded by the
  // vertices, found apart.
  if (!(std::fabs(det) > kro_tol::kRelativeRounding * std::hypot(ax, ay) * std::hypot(bx, by))) return;
  for (const KROMathVector2D& sh : shifts) {
    const double rx = el.p0.GetX() + sh.GetX() - span.p0.GetX(), ry = el.p0.GetY() + sh.GetY() - span.p0.GetY();
    const double s = std::min(1.0, std::max(0.0, (rx * by - ry * bx) / det));
    const double r = std::min(1.0, std::max(0.0, (rx * ay - ry * ax) / det));
    const double t = At(span, s), u = At(el, r);
    if (span.pcurve->EvalPoint(t).DistanceTo(el.pcurve->EvalPoint(u)) <= tolerance) out.push_back({t, u});
  }
}

}  // namespace

void KROTopSplitSpanByFace(const KROPCurve* pcurve, double a, double b, KROFace* face, double tolerance,
                           std::vector<double>& cuts, std::vector<int>& positions, const KROClassifier2D* classifier) {
  cuts.clear();
  positions.clear();
  std::unique_ptr<KROClassifier2D> own;
  if (!classifier) {
    own = std::make_unique<KROClassifier2D>(face, tolerance);
    classifier = own.get();
  }
  const KROClassifier2D& cls = *classifier;
  const double lo = std::min(a, b), hi = std::max(a, b);
  const ParamObject span = ParamObject::Curve(pcurve, lo, hi);
  // The span searched against every element and vertex of the boundary.
  const kro_platform::ga::LocalMinimaSearch search(span, tolerance);
  std::vector<double> found;
  // Elements whose box stays away from the span's neither touch nor cross it.
  KROMathBox spanBox;
  const KROCrvLimits spanRange(KROCrvParam(lo, pcurve), KROCrvParam(hi, pcurve));
  pcurve->GetBoundingBox(spanBox, &spanRange);
  // The closed form for straight pcurves: the span's segment and the
  // shifts by whole periods of the surface.
  const KROSurface* surface = pcurve->GetSurface();
  const bool straight = pcurve->IsATypeOf(KROTypePLine) && ClosedFormSurface(surface);
  Segment2D segment{pcurve, lo, hi, {}, {}};
  std::vector<KROMathVector2D> shifts = {KROMathVector2D(0.0, 0.0)};
  if (straight) {
    segment = SegmentOf(pcurve, lo, hi);
    for (int k = 0; k < KROSurClosure::GetNbClosures(surface); ++k) {
      const KROSurClosure c = KROSurClosure::Get(surface, k);
      const KROMathVector2D step =
          c.GetIsoKind() == 1 ? KROMathVector2D(c.GetPeriod(), 0.0) : KROMathVector2D(0.0, c.GetPeriod());
      const size_t n = shifts.size();
      for (size_t i = 0; i < n; ++i)
        for (double sign : {-1.0, 1.0})
          shifts.push_back(KROMathVector2D(shifts[i].GetX() + sign * step.GetX(), shifts[i].GetY() + sign * step.GetY()));
    }
  }
  std::vector<std::pair<double, double>> crossings;
  for (int e = 0; e < cls.GetNbElements(); ++e) {
    const KROBoundaryElement& el = cls.GetElement(e);
    KROMathBox elementBox;
    const double e0 = std::min(el.start, el.end), e1 = std::max(el.start, el.end);
    const KROCrvLimits elementRange(KROCrvParam(e0, el.pcurve), KROCrvParam(e1, el.pcurve));
    el.pcurve->GetBoundingBox(elementBox, &elementRange);
    if (!spanBox.IsIntersecting(elementBox, tolerance)) continue;
    crossings.clear();
    if (straight && el.pcurve->GetSurface() == surface && el.pcurve->IsATypeOf(KROTypePLine)) {
      for (double t : {el.start, el.end}) {
        KROMathPoint2D uv;
        el.pcurve->EvaluateUV(t, &uv);
        StraightVertexHits(segment, el.pcurve->EvalPoint(t), uv, shifts, tolerance, found);
      }
      StraightCrossings(segment, SegmentOf(el.pcurve, e0, e1), shifts, tolerance, crossings);
    } else {
      // The boundary's vertices on the span. Only the places within the
      // tolerance count: the searches look nowhere else (a boundary circle
      // concentric with the span, a continuum of minima farther away, is
      // then dropped on its boxes).
      for (double t : {el.start, el.end})
        for (const kro_platform::ga::PairSolution& s :
             search.Against(ParamObject::Point(el.pcurve->EvalPoint(t)), tolerance))
          if (s.distance <= tolerance) found.push_back(s.x[0]);
      // Crossings with the boundary's elements (an overlap is bounded by
      // vertices, found above).
      const ParamObject element = ParamObject::Curve(el.pcurve, e0, e1);
      for (const kro_platform::ga::PairSolution& s : search.Against(element, tolerance))
        if (s.distance <= tolerance) crossings.push_back({s.x[0], s.x[1]});
    }
    // The transversal ones cut the span.
    for (const std::pair<double, double>& x : crossings) {
      KROMathPoint p;
      KROMathVector d1, d2;
      pcurve->Evaluate(x.first, &p, &d1);
      el.pcurve->Evaluate(x.second, &p, &d2);
      const double n = d1.Norm() * d2.Norm();
      if (n > 0.0 && (d1 ^ d2).Norm() > kro_tol::CrossingSine(pcurve->GetFactory()) * n) found.push_back(x.first);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<double> params = {lo};
  const KROMathPoint last = pcurve->EvalPoint(hi);
  for (double t : found) {
    if (t <= params.back() || t >= hi) continue;
    const KROMathPoint p = pcurve->EvalPoint(t);
    if (p.DistanceTo(pcurve->EvalPoint(params.back())) <= tolerance || p.DistanceTo(last) <= tolerance) continue;
    params.push_back(t);
  }
  params.push_back(hi);
  for (size_t k = 0; k + 1 < params.size(); ++k) {
    const int c = cls.Classify(pcurve->EvalSurParam(0.5 * (params[k] + params[k + 1])));
    positions.push_back(c > 0 ? -1 : (c < 0 ? 1 : 0));
  }
  cuts.assign(params.begin() + 1, params.end() - 1);
  // In the span's direction.
  if (b < a) {
    std::reverse(cuts.begin(), cuts.end());
    std::reverse(positions.begin(), positions.end());
  }
}

}  // namespace kro_topoops
