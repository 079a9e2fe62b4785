#include "KROIntersectionCrvSur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "KROCircle.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnSurface.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTransfoManager.h"
#include "core/KROTolerances.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "KROCoincidence.h"
#include "intersection/KROCurveSurfaceTools.h"
#include "intersection/KROIntersectionBuild.h"
#include "core/coincidence/KROConicView.h"
#include "core/elementary/KROElementaryInverse.h"
#include "core/elementary/KROFlatView.h"
#include "core/subdivision/KROHullPieces.h"

using namespace kro_platform;

namespace kro_platform {

// Newton on C(t) = S(u, v) within the curve's range; answers the residual.
double SolveCurveSurface(const KROCurve* c, const KROSurface* s, double& t, double& u, double& v, double t0,
                         double t1) {
  KROMathPoint pc, ps;
  KROMathVector dc, su, sv;
  for (int it = 0; it < 40; ++it) {
    c->Evaluate(t, &pc, &dc);
    s->Evaluate(u, v, &ps, &su, &sv);
    KROMathVector r = pc - ps;
    // Least squares on [dc, -su, -sv] x = -r (handles tangent contacts).
    const KROMathVector col[3] = {dc, -su, -sv};
    double m[3][3], g[3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = col[i] * col[j];
      g[i] = -(col[i] * r);
    }
    // Levenberg damping keeps a near-singular system solvable.
    double diag = m[0][0] + m[1][1] + m[2][2];
    for (int i = 0; i < 3; ++i) m[i][i] += ga::kSumRounding * diag;
    // Solve by Cramer's rule.
    auto det3 = [](double a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double d = det3(m);
    if (!(std::fabs(d) > ga::kDivisionGuard)) break;
    double x[3];
    for (int k = 0; k < 3; ++k) {
      double a[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = (j == k) ? g[i] : m[i][j];
      x[k] = det3(a) / d;
    }
    double nt = Clamp(t + x[0], t0, t1);
    double moved = std::fabs(nt - t) + std::fabs(x[1]) + std::fabs(x[2]);
    t = nt;
    u += x[1];
    v += x[2];
    if (moved <= ga::kDoubleRounding * (1.0 + std::fabs(t) + std::fabs(u) + std::fabs(v))) break;
  }
  c->Evaluate(t, &pc);
  s->Evaluate(u, v, &ps);
  return pc.DistanceTo(ps);
}

namespace {

// The places s along a line (p0 + e1 s) or a circle (angle s) where it
// meets a plane, a sphere or (a line only) a cylinder, in closed form: the
// roots of a quadratic in s, or of A cos s + B sin s = D. Where the conic
// misses the surface by at most res, its nearest place stands for the
// touch. False for other pairs.
bool ConicSurfacePlaces(const ga::ConicTrack& k, const KROSurface* s, double res, std::vector<double>& places) {
  const ga::ConicView& g = k.conic;
  // A cos s + B sin s = D: both roots, or the nearest place within res
  // (measured by `gap` at a place).
  auto harmonic = [&](double A, double B, double D, const std::function<double(double)>& gap) {
    const double amp = std::hypot(A, B);
    if (!(amp > ga::kDivisionGuard)) return;
    const double phase = std::atan2(B, A), q = D / amp;
    if (std::fabs(q) <= 1.0) {
      const double a = std::acos(q);
      places.push_back(phase + a);
      places.push_back(phase - a);
      return;
    }
    const double nearest = q > 0.0 ? phase : phase + KROPI;
    if (gap(nearest) <= res) places.push_back(nearest);
  };
  // a s^2 + 2 b s + c = 0 (a > 0), likewise.
  auto quadratic = [&](double a, double b, double c, const std::function<double(double)>& gap) {
    if (!(a > ga::kDivisionGuard)) return;
    const double disc = b * b - a * c;
    if (disc >= 0.0) {
      const double root = std::sqrt(disc);
      places.push_back((-b + root) / a);
      places.push_back((-b - root) / a);
      return;
    }
    if (gap(-b / a) <= res) places.push_back(-b / a);
  };
  KROFlatView flat;
  if (FlatOf(s, flat)) {
    // A plane or an offset of one.
    const KROMathVector n = flat.normal;
    const KROMathPoint o = flat.origin;
    if (g.line) {
      const double slope = n * k.e1;
      if (std::fabs(slope) > ga::kDivisionGuard) places.push_back(-((g.p0 - o) * n) / slope);
      return true;
    }
    harmonic(g.radius * (n * k.e1), g.radius * (n * k.e2), -((g.centre - o) * n),
             [&](double a) { return std::fabs((k.Place(a) - o) * n); });
    return true;
  }
  if (s->IsATypeOf(KROTypeSphere)) {
    const KROSphere* sphere = static_cast<const KROSphere*>(s);
    const KROMathPoint o = sphere->GetCenter();
    const double R = sphere->GetRadius();
    auto gap = [&](double a) { return std::fabs(k.Place(a).DistanceTo(o) - R); };
    if (g.line) {
      const KROMathVector w = g.p0 - o;
      quadratic(1.0, w * k.e1, w * w - R * R, gap);
      return true;
    }
    const KROMathVector w = g.centre - o;
    harmonic(2.0 * g.radius * (w * k.e1), 2.0 * g.radius * (w * k.e2), R * R - w * w - g.radius * g.radius, gap);
    return true;
  }
  if (s->IsATypeOf(KROTypeCylinder) && g.line) {
    const KROCylinder* cyl = static_cast<const KROCylinder*>(s);
    const KROMathAxis ax = cyl->GetAxis();
    const KROMathVector a(ax.GetThirdDirection());
    const double R = cyl->GetRadius();
    auto across = [&](const KROMathVector& v) { return v - a * (v * a); };
    const KROMathVector w = across(g.p0 - ax.GetOrigin()), e = across(k.e1);
    quadratic(e * e, w * e, w * w - R * R, [&](double x) { return std::fabs((w + e * x).Norm() - R); });
    return true;
  }
  return false;
}

// The points where a line or circle curve meets a plane, a sphere or a
// cylinder, in closed form (see ConicSurfacePlaces), each carried to the
// curve's parameter and to the surface's by its elementary inverse. False
// (nothing added) when the pair has no closed form or the curve does not
// run along its conic as assumed. Points inside the stretches to skip are
// left out.
bool ConicSurfacePoints(const KROCurve* c, double t0, double t1, const KROSurface* s, const KROSurLimits& box,
                        double res, const std::vector<std::pair<double, double>>* skip,
                        std::vector<KROCurveSurfacePoint>& found) {
  ga::ConicTrack k;
  if (!(t1 > t0) || !ga::ConicOf(c, t0, t1, res, k.conic) || !k.Follow(c, t0, t1)) return false;
  std::vector<double> places;
  if (!ConicSurfacePlaces(k, s, res, places)) return false;
  if (places.empty()) return true;
  // An offset of a plane has the parameters of the plane under it, each
  // point moved by the same shift.
  KROFlatView flat;
  const bool flatOffset = FlatOf(s, flat) && flat.root != s;
  KROElementaryInverse inverse(flatOffset ? flat.root : s);
  if (!inverse.IsValid()) return false;
  // Parameters a hair outside [t0, t1] are its ends.
  const double margin = ga::kRelativeRounding * (1.0 + std::fabs(t0) + std::fabs(t1));
  std::vector<double> ts;
  for (double place : places) k.ParamsAt(place, -margin, ts);
  std::vector<KROCurveSurfacePoint> out;
  for (double t : ts) {
    t = Clamp(t, t0, t1);
    if (!k.Holds(t, ga::kFineShare * res)) return false;
    const KROMathPoint p = c->EvalPoint(t);
    double u = 0.0, v = 0.0;
    if (!inverse.Params(flatOffset ? p - flat.shift : p, u, v, false)) return false;
    if (s->EvalPoint(u, v).DistanceTo(p) > res) continue;
    if (!InBoxModPeriod(s, box, u, v, ga::kAccumulatedRounding * (1.0 + std::fabs(u) + std::fabs(v)))) continue;
    bool skipped = false;
    for (size_t i = 0; skip && i < skip->size() && !skipped; ++i)
      skipped = t > (*skip)[i].first && t < (*skip)[i].second;
    if (!skipped) out.push_back({t, u, v, p});
  }
  found.insert(found.end(), out.begin(), out.end());
  return true;
}

// The points in increasing t, one for each place (points within the
// resolution at nearby parameters are one).
std::vector<KROCurveSurfacePoint> Ordered(std::vector<KROCurveSurfacePoint> found, double res) {
  std::sort(found.begin(), found.end(),
            [](const KROCurveSurfacePoint& a, const KROCurveSurfacePoint& b) { return a.t < b.t; });
  std::vector<KROCurveSurfacePoint> out;
  for (const KROCurveSurfacePoint& p : found) {
    if (!out.empty() && out.back().p.DistanceTo(p.p) <= res &&
        std::fabs(out.back().t - p.t) <= ga::kParamMatchShare * (1.0 + std::fabs(p.t)) + res)
      continue;
    out.push_back(p);
  }
  return out;
}

// Neighbouring points a few resolutions apart between which the curve
// stays within the resolution of the surface (checked at the quarters) are
// one contact, where the curve touches the surface: the subdivision finds
// such a contact wherever the curve comes within the resolution, often
// twice. They become the point of the stretch nearest the surface among
// its ends and quarters.
std::vector<KROCurveSurfacePoint> Touching(const KROCurve* c, const KROSurface* s, const KROSurLimits& limits,
                                           std::vector<KROCurveSurfacePoint> points, double res) {
  std::vector<KROCurveSurfacePoint> out;
  for (const KROCurveSurfacePoint& p : points) {
    if (!out.empty() && out.back().p.DistanceTo(p.p) <= ga::kTouchingSpan * res) {
      const KROCurveSurfacePoint a = out.back();
      KROCurveSurfacePoint best = a;
      double nearest = s->EvalPoint(a.u, a.v).DistanceTo(a.p);
      const double atB = s->EvalPoint(p.u, p.v).DistanceTo(p.p);
      if (atB < nearest) {
        best = p;
        nearest = atB;
      }
      bool along = true;
      for (int k = 1; k <= 3 && along; ++k) {
        const double t = a.t + (p.t - a.t) * 0.25 * k;
        const KROMathPoint q = c->EvalPoint(t);
        double u = a.u + (p.u - a.u) * 0.25 * k, v = a.v + (p.v - a.v) * 0.25 * k;
        const double d = LocalProjectOnSurface(s, q, u, v, limits, false);
        along = d >= 0.0 && d <= res;
        if (along && d < nearest) {
          nearest = d;
          best = {t, u, v, q};
        }
      }
      if (along) {
        out.back() = best;
        continue;
      }
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

std::vector<KROCurveSurfacePoint> CurveSurfacePoints(const KROCurve* c, double t0, double t1, const KROSurface* s,
                                                     const KROSurLimits& box, double res,
                                                     const std::vector<std::pair<double, double>>* skip) {
  std::vector<KROCurveSurfacePoint> found;
  if (ConicSurfacePoints(c, t0, t1, s, box, res, skip, found)) return Ordered(std::move(found), res);
  KROSurLimits ml;
  s->GetMaxLimits(ml);
  ml.Widen(box);
  auto consider = [&](double t, double uu, double vv, double a, double b) {
    double r = SolveCurveSurface(c, s, t, uu, vv, a, b);
    if (r > res) return false;
    double bu = uu, bv = vv;
    if (!InBoxModPeriod(s, box, bu, bv, ga::kAccumulatedRounding * (1.0 + std::fabs(bu) + std::fabs(bv)))) return false;
    found.push_back({t, bu, bv, c->EvalPoint(t)});
    return true;
  };
  // The curve and the surface cut into pieces bounded by their control
  // hulls: pairs whose boxes miss are dropped; a pair where the curve
  // crosses the surface piece transversally everywhere (tangent cone apart
  // from the normal cone's plane) holds at most one point, found by Newton;
  // the others are halved down to the resolution.
  ga::CurvePieces cp(c, t0, t1, res);
  ga::SurfacePieces sp(s, box.GetUMin(), box.GetUMax(), box.GetVMin(), box.GetVMax(), res);
  KROElementaryInverse inverse(s);
  auto seedOn = [&](const ga::SurfacePiece& q, double& u, double& v) {
    if (sp.Own()) {
      u = 0.5 * (q.u0 + q.u1);
      v = 0.5 * (q.v0 + q.v1);
      return;
    }
    const KROMathPoint m = sp.Middle(q);
    if (inverse.Params(m, u, v, false)) {
      InBoxModPeriod(s, box, u, v, ga::kAccumulatedRounding);
      return;
    }
    u = 0.5 * (box.GetUMin() + box.GetUMax());
    v = 0.5 * (box.GetVMin() + box.GetVMax());
    ProjectOnSurface(s, m, u, v, ml, false, res);
  };
  auto skipped = [&](double a, double b) {
    if (!skip) return false;
    for (const auto& r : *skip)
      if (a >= r.first && b <= r.second) return true;
    return false;
  };
  // Transversal: every tangent makes an angle below 90 degrees with every
  // normal (double cones).
  auto transversal = [](const ga::DirectionCone& t, const ga::DirectionCone& n) {
    if (t.full || n.full) return false;
    const double angle = std::acos(std::min(1.0, std::fabs(t.axis * n.axis)));
    return angle + t.halfAngle + n.halfAngle < 0.5 * KROPI;
  };
  struct Job {
    ga::CurvePiece a;
    ga::SurfacePiece b;
  };
  std::vector<Job> jobs;
  for (const ga::CurvePiece& x : cp.Spans())
    for (const ga::SurfacePiece& y : sp.Spans()) jobs.push_back({x, y});
  while (!jobs.empty()) {
    Job j = std::move(jobs.back());
    jobs.pop_back();
    if (skipped(j.a.a, j.a.b)) continue;
    ga::HullBox ba = cp.Box(j.a), bb = sp.Box(j.b);
    ba.Grow(0.5 * res);
    bb.Grow(0.5 * res);
    if (!ba.Meets(bb)) continue;
    const bool small = ba.Diagonal() <= 3.0 * res && bb.Diagonal() <= 3.0 * res;
    const bool deep = j.a.depth >= ga::kMaxSplitDepth || j.b.depth >= ga::kMaxSplitDepth;
    double u, v;
    const double t = 0.5 * (j.a.a + j.a.b);
    if (transversal(cp.Tangents(j.a), sp.Normals(j.b))) {
      seedOn(j.b, u, v);
      if (consider(t, u, v, j.a.a, j.a.b) || small || deep) continue;
    } else if (small || deep) {
      seedOn(j.b, u, v);
      consider(t, u, v, j.a.a, j.a.b);
      continue;
    }
    ga::SplitLarger(cp, sp, std::move(j), ba.Diagonal(), bb.Diagonal(), jobs);
  }
  return Touching(c, s, ml, Ordered(std::move(found), res), res);
}

KROEdgeCurve* MakeCurvePieceOnSurface(KROGeoFactory* f, KROCurve* c, double t0, double t1, KROSurface* s,
                                      double u0, double v0, double res) {
  KROFactoryTransaction made(f);
  KROCloneManager clones(f);
  KROCurve* piece = static_cast<KROCurve*>(clones.CloneLimited(c, KROCrvLimits(t0, t1)));
  if (!piece) KRORaiseGeoOpInt("GeoOpIntCurve", "the piece of the curve could not be copied");
  // Its pcurve on the surface, by projection.
  KROSurLimits ml;
  s->GetMaxLimits(ml);
  const int n = 64;
  std::vector<double> params;
  std::vector<std::array<double, 2>> uv;
  double u = u0, v = v0;
  // On a plane, cylinder, cone, sphere or torus each point's parameters in
  // closed form seed the projection next to its foot (one step instead of
  // a walk from the previous point's).
  const KROElementaryInverse inverse(s);
  for (int i = 0; i <= n; ++i) {
    double t = t0 + (t1 - t0) * i / n;
    KROMathPoint p;
    piece->Evaluate(t, &p);
    if (inverse.IsValid()) {
      double iu = u, iv = v;
      if (inverse.Params(p, iu, iv, true)) {
        u = iu;
        v = iv;
      }
    }
    if (LocalProjectOnSurface(s, p, u, v, ml, true) < 0.0)
      KRO_THROW(new KROGeoOpIntError(0, "GeoOpIntProjection", KRO_GEOMALGOS_CATALOG));
    params.push_back(t);
    uv.push_back({u, v});
  }
  auto exact = [&](double t, double& uu, double& vv) {
    KROMathPoint p;
    piece->Evaluate(t, &p);
    return LocalProjectOnSurface(s, p, uu, vv, ml, true) >= 0.0;
  };
  // On a plane, a piece that is a circle in space (a circle, or an
  // isoparametric pcurve of a sphere, a cylinder, ...) keeps the closed
  // form of a circle of the plane's parameters: the circle through its
  // ends and middle, taken only when every point above lies on it.
  KROConicData circle;
  if (s->IsATypeOf(KROTypePlane)) {
    const KROMathPoint pm = piece->EvalPoint(0.5 * (t0 + t1));
    const KROMathVector a = piece->EvalPoint(t0) - pm, b = piece->EvalPoint(t1) - pm;
    const KROMathVector normal = a ^ b;
    const double nn = normal * normal;
    if (nn > ga::kRelativeRounding * (a * a) * (b * b)) {
      const KROMathVector w = ((b * (a * a)) - (a * (b * b))) ^ normal;
      circle.kind = KROConicKind::Circle;
      circle.origin = pm + w * (0.5 / nn);
      circle.r1 = circle.origin.DistanceTo(pm);
    }
  }
  int orient = 1;
  KROPCurve* pc = MakeSolutionPCurve(f, s, params, uv, circle.kind == KROConicKind::Circle ? &circle : nullptr,
                                     exact, ga::kFitShare * res, orient);
  KROCurve* curves[2] = {piece, pc};
  const int16_t o[2] = {1, static_cast<int16_t>(orient)};
  KROEdgeCurve* e = f->CreateMergedCurve(2, curves, o, res);
  made.Commit();
  return e;
}

}  // namespace kro_platform

struct KROIntersectionCrvSur::Impl {
  KROGeoFactory* f;
  KROCurve* c;
  KROSurface* s;
  KROCrvLimits lim;
  KROSurLimits box;
  bool ran = false;
  struct Pt {
    KROCurveSurfacePoint x;
    KROPoint* onC = nullptr;
    KROPoint* onS = nullptr;
  };
  std::vector<Pt> points;
  struct Ov {
    KROCoincidenceSurRange r;
    KROEdgeCurve* edge = nullptr;
  };
  std::vector<Ov> overlaps;
  KROSolutionCursor pc{KROSolutionCursor::Clear}, cc{KROSolutionCursor::Clear};

  void Compute() {
    points.clear();
    overlaps.clear();
    pc.Beginning();
    cc.Beginning();
    const double res = ga::LengthResolution(f);
    KROCrvLimits l = LimitsOr(c, lim);
    KROSurLimits b = LimitsOr(s, box);
    const double t0 = l.GetLowValue(), t1 = l.GetHighValue();
    KROCoincidenceCrvSur co(c, l, s, b, res);
    co.Run();
    for (int i = 0; i < co.GetNbRanges(); ++i) overlaps.push_back({co.GetRange(i), nullptr});
    std::vector<std::pair<double, double>> skip;
    for (const Ov& o : overlaps) skip.push_back({o.r.a0, o.r.a1});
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
    for (const KROCurveSurfacePoint& p : found) {
      bool inside = false;
      for (const Ov& o : overlaps)
        if (p.t >= o.r.a0 && p.t <= o.r.a1) inside = true;
      // At an end of an overlap within the resolution: not repeated.
      for (const Ov& o : overlaps)
        if (c->EvalPoint(o.r.a0).DistanceTo(p.p) <= res || c->EvalPoint(o.r.a1).DistanceTo(p.p) <= res)
          inside = true;
      if (!inside) points.push_back({p, nullptr, nullptr});
    }
    ran = true;
  }
  Pt& Cur() { return ga::CurrentItem(points, pc, "GeoOpInNoCurrentPoint", "no intersection point is current"); }
  Ov& CurOv() { return ga::CurrentItem(overlaps, cc, "GeoOpInNoCurrentCurve", "no overlap is current"); }
};

KROIntersectionCrvSur::KROIntersectionCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface)
    : KROGeoOperator(factory) {
  if (!curve || !surface) KRORaiseGeoOpIn("GeoOpInNull", "a curve or surface of the intersection is null");
  if (!factory->IsValidObject(curve) || !factory->IsValidObject(surface))
    KRORaiseGeoOpIn("GeoOpInObject", "an object is not a valid object of the factory");
  ga::CheckCurveInput(curve);
  ga::CheckSurfaceInput(surface);
  _impl = std::make_unique<Impl>();
  _impl->f = factory;
  _impl->c = curve;
  _impl->s = surface;
}

KROIntersectionCrvSur::~KROIntersectionCrvSur() = default;

void KROIntersectionCrvSur::SetCurve(KROCurve* curve) {
  if (!curve || !GetFactory()->IsValidObject(curve)) KRORaiseGeoOpIn("GeoOpInNull", "the curve is null");
  ga::CheckCurveInput(curve);
  _impl->c = curve;
  _impl->ran = false;
}

void KROIntersectionCrvSur::SetSurface(KROSurface* surface) {
  if (!surface || !GetFactory()->IsValidObject(surface)) KRORaiseGeoOpIn("GeoOpInNull", "the surface is null");
  ga::CheckSurfaceInput(surface);
  _impl->s = surface;
  _impl->box.SetEmpty();
  _impl->ran = false;
}

void KROIntersectionCrvSur::SetCurveLimits(const KROCrvLimits& limits) {
  ga::CheckLimitsInput(limits);
  _impl->lim = limits;
  _impl->ran = false;
}

void KROIntersectionCrvSur::HoldDomain(const KROSurLimits& box) {
  ga::CheckLimitsInput(box);
  _impl->box = box;
  _impl->ran = false;
}

void KROIntersectionCrvSur::Run() {
  _impl->Compute();
  SetRun(true);
}

int KROIntersectionCrvSur::GetNumberOfPoints() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->points.size());
}

void KROIntersectionCrvSur::BeginningPoint() {
  if (!_impl->ran) Run();
  _impl->pc.Beginning();
}

int KROIntersectionCrvSur::NextPoint() {
  if (!_impl->ran) Run();
  return _impl->pc.Next(static_cast<int>(_impl->points.size()));
}

void KROIntersectionCrvSur::GetCrvParam(KROCrvParam& param) { param = KROCrvParam(_impl->Cur().x.t, _impl->c); }

void KROIntersectionCrvSur::GetSurParam(KROSurParam& param) {
  param = KROSurParam(_impl->Cur().x.u, _impl->Cur().x.v, _impl->s);
}

KROMathPoint KROIntersectionCrvSur::GetPointPosition() { return _impl->Cur().x.p; }

KROPoint* KROIntersectionCrvSur::GetPointOnCurve() {
  Impl::Pt& p = _impl->Cur();
  if (!p.onC || !GetFactory()->IsValidObject(p.onC))
    p.onC = GetFactory()->CreatePointOnCurve(_impl->c, KROCrvParam(p.x.t, _impl->c));
  return p.onC;
}

KROPoint* KROIntersectionCrvSur::GetPointOnSurface() {
  Impl::Pt& p = _impl->Cur();
  if (!p.onS || !GetFactory()->IsValidObject(p.onS))
    p.onS = GetFactory()->CreatePointOnSurface(_impl->s, KROSurParam(p.x.u, p.x.v, _impl->s));
  return p.onS;
}

int KROIntersectionCrvSur::IsConfused() { return GetNumberOfCurves() > 0 ? 1 : 0; }

int KROIntersectionCrvSur::GetNumberOfCurves() {
  if (!_impl->ran) Run();
  return static_cast<int>(_impl->overlaps.size());
}

void KROIntersectionCrvSur::BeginningCurve() {
  if (!_impl->ran) Run();
  _impl->cc.Beginning();
}

int KROIntersectionCrvSur::NextCurve() {
  if (!_impl->ran) Run();
  return _impl->cc.Next(static_cast<int>(_impl->overlaps.size()));
}

void KROIntersectionCrvSur::GetCurveLimits(KROCrvLimits& limits) {
  const Impl::Ov& o = _impl->CurOv();
  limits = KROCrvLimits(KROCrvParam(o.r.a0, _impl->c), KROCrvParam(o.r.a1, _impl->c));
}

void KROIntersectionCrvSur::GetEndSurParams(KROSurParam& start, KROSurParam& end) {
  const Impl::Ov& o = _impl->CurOv();
  start = KROSurParam(o.r.u0, o.r.v0, _impl->s);
  end = KROSurParam(o.r.u1, o.r.v1, _impl->s);
}

KROEdgeCurve* KROIntersectionCrvSur::GetEdgeCurve() {
  Impl::Ov& o = _impl->CurOv();
  if (o.edge && GetFactory()->IsValidObject(o.edge)) return o.edge;
  KRO_TRY {
    o.edge = MakeCurvePieceOnSurface(GetFactory(), _impl->c, o.r.a0, o.r.a1, _impl->s, o.r.u0, o.r.v0,
                                     GetFactory()->GetResolution(0));
  }
  KRO_CATCH(KROGeoOpIntError, e) { KRO_RETHROW; }
  KRO_AND_CATCH(KROError, e) { KRORaiseGeoOpInt("GeoOpIntCurve", e->GetMsgId()); }
  KRO_ENDTRY
  return o.edge;
}

KROIntersectionCrvSur* CreateIntersection(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface, int skill) {
  KROIntersectionCrvSur* op = new KROIntersectionCrvSur(factory, curve, surface);
  return kro_platform::ga::RunUnlessDeferred(op, skill);
}
