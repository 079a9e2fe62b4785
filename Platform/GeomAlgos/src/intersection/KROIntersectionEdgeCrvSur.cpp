#include "KROIntersectionEdgeCrvSur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROOffsetSurface.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROOperatorHelpers.h"
#include "KROCoincidence.h"
#include "intersection/KROCurveSurfaceTools.h"
#include "core/subdivision/KROHullPieces.h"
#include "core/elementary/KROFlatView.h"

using namespace kro_platform;

namespace {

// A cylinder, or an offset of one (a cylinder about the same axis): its
// axis and its radius, read as the distance of one of its points from the
// axis. False for any other surface.
struct RoundView {
  KROMathPoint origin;
  KROMathVector axis;  // unit
  double radius = 0.0;
  // The part of w square to the axis.
  KROMathVector Across(const KROMathVector& w) const { return w - axis * (w * axis); }
};

bool RoundOf(const KROSurface* s, RoundView& out) {
  const KROSurface* root = s;
  while (root && root->IsATypeOf(KROTypeOffsetSurface)) root = static_cast<const KROOffsetSurface*>(root)->GetBaseSurface();
  if (!root || !root->IsATypeOf(KROTypeCylinder)) return false;
  const KROMathAxis ax = static_cast<const KROCylinder*>(root)->GetAxis();
  const KROMathVector a(ax.GetThirdDirection());
  const double len = a.Norm();
  if (!(len > 0.0)) return false;
  out.origin = ax.GetOrigin();
  out.axis = a * (1.0 / len);
  out.radius = out.Across(s->EvalPoint(0.0, 0.0) - out.origin).Norm();
  return true;
}

}  // namespace

struct KROIntersectionEdgeCrvSur::Impl {
  KROGeoFactory* f;
  KROEdgeCurve* c;
  KROPointOnEdgeCurve* start;
  KROPointOnEdgeCurve* end;
  std::vector<KROCurve*> curves;
  KROSurface* s;
  KROSurLimits box;
  struct Init {
    KROPointOnEdgeCurve* point;
    KROSurParam uv;
    KROCurve* precise;
  };
  std::vector<Init> inits;
  bool ran = false;
  struct Pt {
    double t, u, v;
    int init = -1;
    KROPointOnEdgeCurve* poec = nullptr;
  };
  std::vector<Pt> points;
  struct Iv {
    double t[2];  // on C, in the merged curve's sense
    double u[2], v[2];
    int init[2] = {-1, -1};
    KROPointOnEdgeCurve* poec[2] = {nullptr, nullptr};
    KROEdgeCurve* edge = nullptr;
  };
  std::vector<Iv> intervals;
  KROSolutionCursor pc{KROSolutionCursor::Clear}, cc{KROSolutionCursor::Clear};
  double res = kro_tol::kRootLengthResolution;

  int RelatedInit(double t) const {
    const KROMathPoint p = c->EvalPoint(t);
    int best = -1;
    double bd = res;
    for (size_t i = 0; i < inits.size(); ++i) {
      double d = inits[i].point->GetMathPoint().DistanceTo(p);
      if (d <= bd) {
        bd = d;
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  // Whether every point of the curve between t0 and t1 lies farther than
  // the resolution from S, a plane, a cylinder (or an offset of either) or
  // a sphere, the curve a line or a circle: it neither lies on S nor meets
  // it. The range of its distances in closed form (over the whole circle);
  // false when not decided so.
  bool AwayFromSurface(double t0, double t1) const {
    const KROCurve* ref = c->GetReferenceCurve();
    if (!ref) return false;
    if (ref->IsATypeOf(KROTypeLine)) return SegmentAway(c->EvalPoint(t0), c->EvalPoint(t1));
    if (!ref->IsATypeOf(KROTypeCircle)) return false;
    const KROCircle* circle = static_cast<const KROCircle*>(ref);
    const KROMathAxis ax = circle->GetAxis();
    const double r = circle->GetRadius();
    // The circle's plane: its normal and two unit directions square to it.
    const KROMathVector n0(ax.GetThirdDirection());
    KROMathVector e1 = KROMathVector(ax.GetFirstDirection()) - n0 * (KROMathVector(ax.GetFirstDirection()) * n0);
    if (!(e1.Norm() > 0.0)) return false;
    e1 = e1 * (1.0 / e1.Norm());
    const KROMathVector e2 = n0 ^ e1;
    KROFlatView flat;
    if (FlatOf(s, flat)) {
      // Heights over the plane (or its offset): h0 + r (n.e1 cos t + n.e2 sin t).
      const KROMathVector n = flat.normal;
      const double h0 = flat.Height(ax.GetOrigin());
      const double swing = r * std::hypot(n * e1, n * e2);
      return h0 - swing > res || h0 + swing < -res;
    }
    RoundView round;
    if (RoundOf(s, round)) {
      // Squared distances to the axis, with w, e1 and e2 taken square to
      // it: |w|^2 + r^2 (A cos^2 t + B sin^2 t + 2 C cos t sin t) + 2 r (w.e1
      // cos t + w.e2 sin t), A = |e1|^2, B = |e2|^2, C = e1.e2; the terms'
      // ranges bound the sum's.
      const KROMathVector w = round.Across(ax.GetOrigin() - round.origin);
      const KROMathVector a1 = round.Across(e1), a2 = round.Across(e2);
      const double A = a1 * a1, B = a2 * a2, C = a1 * a2;
      const double mid = w * w + r * r * 0.5 * (A + B);
      const double swing = r * r * std::hypot(0.5 * (A - B), C) + 2.0 * r * std::hypot(w * a1, w * a2);
      const double near = std::sqrt(std::max(0.0, mid - swing)), far = std::sqrt(mid + swing);
      return near > round.radius + res || far < round.radius - res;
    }
    if (s->IsATypeOf(KROTypeSphere)) {
      // Squared distances to the centre: |w|^2 + r^2 + 2 r (w.e1 cos t + w.e2 sin t).
      const KROSphere* sphere = static_cast<const KROSphere*>(s);
      const KROMathVector w = ax.GetOrigin() - sphere->GetCenter();
      const double mid = w * w + r * r, swing = 2.0 * r * std::hypot(w * e1, w * e2);
      const double R = sphere->GetRadius();
      const double near = std::sqrt(std::max(0.0, mid - swing)), far = std::sqrt(mid + swing);
      return near > R + res || far < R - res;
    }
    return false;
  }

  // The straight segment from a to b against a plane or a sphere S.
  bool SegmentAway(const KROMathPoint& a, const KROMathPoint& b) const {
    KROFlatView flat;
    if (FlatOf(s, flat)) {
      const double ha = flat.Height(a), hb = flat.Height(b);
      return (ha > res && hb > res) || (ha < -res && hb < -res);
    }
    RoundView round;
    if (RoundOf(s, round)) {
      // The nearest and farthest points of the segment from the axis: the
      // squared distance is a convex quadratic along it.
      const KROMathVector wa = round.Across(a - round.origin), wb = round.Across(b - round.origin);
      const KROMathVector d = wb - wa;
      const double d2 = d * d;
      const double r = d2 > 0.0 ? Clamp(-(wa * d) / d2, 0.0, 1.0) : 0.0;
      const double near = (wa + d * r).Norm(), far = std::max(wa.Norm(), wb.Norm());
      return near > round.radius + res || far < round.radius - res;
    }
    if (s->IsATypeOf(KROTypeSphere)) {
      // The nearest and farthest points of the segment from the centre.
      const KROSphere* sphere = static_cast<const KROSphere*>(s);
      const KROMathPoint o = sphere->GetCenter();
      const KROMathVector ab = b - a;
      const double l2 = ab * ab;
      const double r = l2 > 0.0 ? Clamp(((o - a) * ab) / l2, 0.0, 1.0) : 0.0;
      const double near = (a + ab * r).DistanceTo(o), far = std::max(a.DistanceTo(o), b.DistanceTo(o));
      const double R = sphere->GetRadius();
      return near > R + res || far < R - res;
    }
    return false;
  }

  void Compute() {
    points.clear();
    intervals.clear();
    pc.Beginning();
    cc.Beginning();
    res = ga::LengthResolution(f);
    KROCrvLimits l;
    c->GetLimits(l);
    double t0 = l.GetLowValue(), t1 = l.GetHighValue();
    KROCrvParam p;
    if (start) {
      start->GetParam(p);
      t0 = p.GetParam();
    }
    if (end) {
      end->GetParam(p);
      t1 = p.GetParam();
    }
    if (t0 > t1) std::swap(t0, t1);
    if (AwayFromSurface(t0, t1)) {
      ran = true;
      return;
    }
    KROSurLimits b = LimitsOr(s, box);
    // Intervals: the reference curve lying on S.
    KROCoincidenceCrvSur co(c, KROCrvLimits(t0, t1), s, b, res);
    co.Run();
    KROSurLimits ml;
    s->GetMaxLimits(ml);
    ml.Widen(b);
    // The curve's distance to S at t, projected from (u, v) (updated).
    auto gap = [&](double t, double& u, double& v) {
      const KROMathPoint q = c->EvalPoint(t);
      double lu = u, lv = v;
      double d = LocalProjectOnSurface(s, q, lu, lv, ml, true);
      if (d < 0.0 || d > ga::kLyingShare * res) {
        // The seed may lie across a closing line or far off: the global
        // projection, when nearer.
        double gu = u, gv = v;
        const double g = ProjectOnSurface(s, q, gu, gv, ml, false, res);
        if (g >= 0.0 && (d < 0.0 || g < d)) {
          d = g;
          lu = gu;
          lv = gv;
        }
      }
      if (d < 0.0) return res;
      u = lu;
      v = lv;
      return d;
    };
    std::vector<Pt> touching;
    std::vector<std::pair<double, double>> skip;
    for (int i = 0; i < co.GetNbRanges(); ++i) {
      const KROCoincidenceSurRange& r = co.GetRange(i);
      skip.push_back({std::min(r.a0, r.a1), std::max(r.a0, r.a1)});
      // A range the curve only touches S along, or crosses it at a low
      // angle (within the resolution over a stretch, not on S), is one
      // point: the curve strays from S at the range's quarters, where a
      // curve lying on S stays on it.
      bool lies = true;
      double qu = r.u0, qv = r.v0;
      for (int k = 1; k <= 3 && lies; ++k) lies = gap(r.a0 + (r.a1 - r.a0) * 0.25 * k, qu, qv) <= ga::kLyingShare * res;
      if (!lies) {
        // Its point nearest S, the stretch cut by thirds until it is
        // shorter than the lying share of the resolution.
        double a = std::min(r.a0, r.a1), z = std::max(r.a0, r.a1);
        double u = r.u0, v = r.v0;
        for (int step = 0; step < ga::kMaxSplitDepth && c->EvalPoint(a).DistanceTo(c->EvalPoint(z)) > ga::kLyingShare * res;
             ++step) {
          const double m1 = a + (z - a) / 3.0, m2 = z - (z - a) / 3.0;
          double u1 = u, v1 = v, u2 = u, v2 = v;
          if (gap(m1, u1, v1) <= gap(m2, u2, v2)) {
            z = m2;
            u = u1;
            v = v1;
          } else {
            a = m1;
            u = u2;
            v = v2;
          }
        }
        Pt pt;
        pt.t = 0.5 * (a + z);
        gap(pt.t, u, v);
        pt.u = u;
        pt.v = v;
        pt.init = RelatedInit(pt.t);
        touching.push_back(pt);
        continue;
      }
      Iv iv;
      iv.t[0] = r.a0;
      iv.t[1] = r.a1;
      iv.u[0] = r.u0;
      iv.v[0] = r.v0;
      iv.u[1] = r.u1;
      iv.v[1] = r.v1;
      // The merged curve runs like C's reference curve.
      KROCurve* ref = c->GetReferenceCurve();
      if (ref && c->GetCurveOrientation(1) < 0) {
        std::swap(iv.t[0], iv.t[1]);
        std::swap(iv.u[0], iv.u[1]);
        std::swap(iv.v[0], iv.v[1]);
      }
      for (int k = 0; k < 2; ++k) iv.init[k] = RelatedInit(iv.t[k]);
      intervals.push_back(iv);
    }
    // Points, outside the ranges (the touching points stand for theirs).
    // A curve lying whole on S shares with the box beyond its ranges only
    // the short stretches, each one point.
    std::vector<KROCurveSurfacePoint> found;
    if (co.LiesWhole()) {
      for (const KROCoincidenceSurRange& r : co.GetShortStretches()) {
        const double t = 0.5 * (r.a0 + r.a1);
        found.push_back({t, r.u0, r.v0, c->EvalPoint(t)});
      }
    } else {
      found = CurveSurfacePoints(c, t0, t1, s, b, res, &skip);
    }
    for (const KROCurveSurfacePoint& q : found) {
      bool inside = false;
      for (const Iv& iv : intervals) {
        double a = std::min(iv.t[0], iv.t[1]), z = std::max(iv.t[0], iv.t[1]);
        if (q.t >= a && q.t <= z) inside = true;
        if (c->EvalPoint(a).DistanceTo(q.p) <= res || c->EvalPoint(z).DistanceTo(q.p) <= res) inside = true;
      }
      for (const Pt& q2 : touching) inside = inside || c->EvalPoint(q2.t).DistanceTo(q.p) <= res;
      if (inside) continue;
      Pt pt;
      pt.t = q.t;
      pt.u = q.u;
      pt.v = q.v;
      pt.init = RelatedInit(q.t);
      points.push_back(pt);
    }
    points.insert(points.end(), touching.begin(), touching.end());
    std::sort(points.begin(), points.end(), [](const Pt& x, const Pt& y) { return x.t < y.t; });
    ran = true;
  }
  Pt& CurPt() { return ga::CurrentItem(points, pc, "GeoOpInNoCurrentPoint", "no intersection point is current"); }
  Iv& CurIv() { return ga::CurrentItem(intervals, cc, "GeoOpInNoCurrentCurve", "no interval is current"); }
};

KROIntersectionEdgeCrvSur::KROIntersectionEdgeCrvSur(KROGeoFactory* factory, KROEdgeCurve* c,
                                                     KROPointOnEdgeCurve* start, KROPointOnEdgeCurve* end, int count,
                                                     KROCurve* const curves[], KROSurface* s)
    : KROGeoOperator(factory) {
  if (!c || !s) KRORaiseGeoOpIn("GeoOpInNull", "the edge curve or the surface is null");
  if (!factory->IsValidObject(c) || !factory->IsValidObject(s))
    KRORaiseGeoOpIn("GeoOpInObject", "an object is not a valid object of the factory");
  _impl = std::make_unique<Impl>();
  _impl->f = factory;
  _impl->c = c;
  _impl->start = start;
  _impl->end = end;
  _impl->s = s;
  for (int i = 0; curves && i < count; ++i)
    if (curves[i]) _impl->curves.push_back(curves[i]);
  if (_impl->curves.empty() && c->GetReferenceCurve()) _impl->curves.push_back(c->GetReferenceCurve());
}

KROIntersectionEdgeCrvSur::~KROIntersectionEdgeCrvSur() = default;

int KROIntersectionEdgeCrvSur::AddInit(KROPointOnEdgeCurve* point, const KROSurParam& onS, KROCurve* precise) {
  if (!point) KRORaiseGeoOpIn("GeoOpInNull", "an init point is null");
  _impl->inits.push_back({point, onS, precise});
  _impl->ran = false;
  return static_cast<int>(_impl->inits.size()) - 1;
}

void KROIntersectionEdgeCrvSur::HoldDomain(const KROSurLimits& box) {
  if (box.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the held box is empty");
  _impl->box = box;
  _impl->ran = false;
}

void KROIntersectionEdgeCrvSur::Run() {
  _impl->Compute();
  SetRun(true);
}

int KROIntersectionEdgeCrvSur::GetNumberOfPoints() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->points.size());
}

void KROIntersectionEdgeCrvSur::BeginningPoint() {
  if (!_impl->ran) Run();
  _impl->pc.Beginning();
}

int KROIntersectionEdgeCrvSur::NextPoint() {
  if (!_impl->ran) Run();
  return _impl->pc.Next(static_cast<int>(_impl->points.size()));
}

KROPointOnEdgeCurve* KROIntersectionEdgeCrvSur::GetPointOnEdgeCurve() {
  Impl::Pt& p = _impl->CurPt();
  if (!p.poec || !GetFactory()->IsValidObject(p.poec))
    p.poec = GetFactory()->CreatePointOnEdgeCurve(_impl->c, KROCrvParam(p.t, _impl->c), _impl->c);
  return p.poec;
}

void KROIntersectionEdgeCrvSur::GetSurParam(KROSurParam& param) {
  Impl::Pt& p = _impl->CurPt();
  param = KROSurParam(p.u, p.v, _impl->s);
}

void KROIntersectionEdgeCrvSur::GetCrvParam(KROCrvParam& param) { param = KROCrvParam(_impl->CurPt().t, _impl->c); }

int KROIntersectionEdgeCrvSur::GetNumberOfCarryingCurves() const { return static_cast<int>(_impl->curves.size()); }

KROCurve* KROIntersectionEdgeCrvSur::GetCarryingCurve(int i) const {
  if (i < 1 || i > static_cast<int>(_impl->curves.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no curve of that index");
  return _impl->curves[i - 1];
}

void KROIntersectionEdgeCrvSur::GetParamOnCurve(const KROCurve* curve, KROCrvParam& param) {
  Impl::Pt& p = _impl->CurPt();
  KRO_TRY { param = _impl->c->GetParamOnCurve(KROCrvParam(p.t, _impl->c), curve); }
  KRO_CATCH(KROError, e) { KRORaiseGeoOpIn("GeoOpInCurve", "the curve is not held by the edge curve"); }
  KRO_ENDTRY
}

int KROIntersectionEdgeCrvSur::GetRelatedInit() { return _impl->CurPt().init; }

int KROIntersectionEdgeCrvSur::GetNumberOfCurves() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->intervals.size());
}

void KROIntersectionEdgeCrvSur::BeginningCurve() {
  if (!_impl->ran) Run();
  _impl->cc.Beginning();
}

int KROIntersectionEdgeCrvSur::NextCurve() {
  if (!_impl->ran) Run();
  return _impl->cc.Next(static_cast<int>(_impl->intervals.size()));
}

KROEdgeCurve* KROIntersectionEdgeCrvSur::GetEdgeCurve() {
  Impl::Iv& iv = _impl->CurIv();
  if (iv.edge && GetFactory()->IsValidObject(iv.edge)) return iv.edge;
  KROEdgeCurve* c = _impl->c;
  KROCurve* ref = c->GetReferenceCurve();
  KRO_TRY {
    // The piece of the reference curve, in its own parameters.
    double r0 = c->GetParamOnCurve(KROCrvParam(iv.t[0], c), ref).GetParam();
    double r1 = c->GetParamOnCurve(KROCrvParam(iv.t[1], c), ref).GetParam();
    double u0 = iv.u[0], v0 = iv.v[0];
    if (r0 > r1) {
      std::swap(r0, r1);
      u0 = iv.u[1];
      v0 = iv.v[1];
    }
    iv.edge = MakeCurvePieceOnSurface(GetFactory(), ref, r0, r1, _impl->s, u0, v0, _impl->res);
  }
  KRO_CATCH(KROGeoOpIntError, e) { KRO_RETHROW; }
  KRO_AND_CATCH(KROError, e) { KRORaiseGeoOpInt("GeoOpIntCurve", e->GetMsgId()); }
  KRO_ENDTRY
  return iv.edge;
}

KROPointOnEdgeCurve* KROIntersectionEdgeCrvSur::GetEndPoint(int end) {
  Impl::Iv& iv = _impl->CurIv();
  int k = end ? 1 : 0;
  if (!iv.poec[k] || !GetFactory()->IsValidObject(iv.poec[k]))
    iv.poec[k] = GetFactory()->CreatePointOnEdgeCurve(_impl->c, KROCrvParam(iv.t[k], _impl->c), _impl->c);
  return iv.poec[k];
}

void KROIntersectionEdgeCrvSur::GetEndSurParam(int end, KROSurParam& param) {
  Impl::Iv& iv = _impl->CurIv();
  int k = end ? 1 : 0;
  param = KROSurParam(iv.u[k], iv.v[k], _impl->s);
}

void KROIntersectionEdgeCrvSur::GetEndCrvParam(int end, KROCrvParam& param) {
  param = KROCrvParam(_impl->CurIv().t[end ? 1 : 0], _impl->c);
}

int KROIntersectionEdgeCrvSur::GetEndRelatedInit(int end) { return _impl->CurIv().init[end ? 1 : 0]; }
