#include "intersection/KROIntersectionBuild.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "KROCircle.h"
#include "KROCurve.h"
#include "KROEllipse.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathVector2D.h"
#include "KRONurbsCurve.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"

namespace kro_platform {

namespace {

// A plane, or an offset of one (through offsets of offsets): a plane of the
// same parameters, on which a circle's pcurve is a circle of its
// parameters.
bool IsPlanar(const KROSurface* s) {
  while (s && !s->IsATypeOf(KROTypePlane)) {
    const auto* offset = dynamic_cast<const KROOffsetSurface*>(s);
    const KROSurface* base = offset ? offset->GetBaseSurface() : nullptr;
    if (base == s) return false;
    s = base;
  }
  return s != nullptr;
}

[[noreturn]] void RaiseOCCT(const char* what, const Standard_Failure& e) {
  std::string text = std::string(what) + ": " + (e.GetMessageString() ? e.GetMessageString() : "");
  KRORaiseGeoOpInt("GeoOpIntApproximation", text.c_str());
}

// Knots with multiplicities of an OCCT B-spline as our knot vector.
template <class BS>
KROKnotVector KnotsOf(const BS& bs) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= bs->NbKnots(); ++i) {
    knots.push_back(bs->Knot(i));
    mults.push_back(bs->Multiplicity(i));
  }
  return KROKnotVector(bs->Degree(), 0, knots, mults);
}

// Parameters strictly increasing: drop points too close in parameter.
template <class P>
void Thin(std::vector<double>& t, std::vector<P>& pts) {
  if (t.empty()) return;
  {
    // Nothing to drop: kept as they are.
    const double eps = ga::kRelativeRounding * (std::fabs(t.back() - t.front()) + 1.0);
    bool apart = true;
    for (size_t i = 1; i < t.size() && apart; ++i) apart = t[i] - t[i - 1] > eps;
    if (apart) return;
  }
  std::vector<double> t2;
  std::vector<P> p2;
  t2.reserve(t.size());
  p2.reserve(pts.size());
  const double span = std::fabs(t.back() - t.front());
  const double eps = ga::kRelativeRounding * (span + 1.0);
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t2.empty() && t[i] - t2.back() <= eps) {
      if (i + 1 == t.size()) {
        // Keep the last point itself.
        t2.back() = t[i];
        p2.back() = pts[i];
      }
      continue;
    }
    t2.push_back(t[i]);
    p2.push_back(pts[i]);
  }
  t.swap(t2);
  pts.swap(p2);
}

}  // namespace

struct KROSplineFit3D::Impl {
  Handle(Geom_BSplineCurve) bs;
  GeomAdaptor_Curve eval;  // caches the span last evaluated
};

KROSplineFit3D::KROSplineFit3D() : _impl(new Impl) {}
KROSplineFit3D::~KROSplineFit3D() = default;

KROMathPoint KROSplineFit3D::Eval(double t) const {
  gp_Pnt p = _impl->eval.Value(t);
  return KROMathPoint(p.X(), p.Y(), p.Z());
}

KROCurve* KROSplineFit3D::Create(KROGeoFactory* f) const {
  const Handle(Geom_BSplineCurve)& bs = _impl->bs;
  std::vector<KROMathPoint> poles;
  for (int i = 1; i <= bs->NbPoles(); ++i) {
    gp_Pnt p = bs->Pole(i);
    poles.emplace_back(p.X(), p.Y(), p.Z());
  }
  return f->CreateNurbsCurve(KnotsOf(bs), poles);
}

struct KROSplineFit2D::Impl {
  Handle(Geom2d_BSplineCurve) bs;
  Geom2dAdaptor_Curve eval;  // caches the span last evaluated
};

KROSplineFit2D::KROSplineFit2D() : _impl(new Impl) {}
KROSplineFit2D::~KROSplineFit2D() = default;

void KROSplineFit2D::Fit(const std::vector<double>& paramsIn, const std::vector<std::array<double, 2>>& uvIn) {
  std::vector<double> params(paramsIn);
  std::vector<std::array<double, 2>> uv(uvIn);
  Thin(params, uv);
  const int n = static_cast<int>(uv.size());
  if (n < 2) KRORaiseGeoOpInt("GeoOpIntApproximation", "a pcurve needs two distinct points");
  try {
    Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n);
    Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n);
    for (int i = 0; i < n; ++i) {
      pts->SetValue(i + 1, gp_Pnt2d(uv[i][0], uv[i][1]));
      prm->SetValue(i + 1, params[i]);
    }
    Geom2dAPI_Interpolate interp(pts, prm, Standard_False, ga::kDoubleRounding);
    interp.Perform();
    if (!interp.IsDone()) KRORaiseGeoOpInt("GeoOpIntApproximation", "interpolation of the pcurve failed");
    _impl->bs = interp.Curve();
    _impl->eval.Load(_impl->bs);
  } catch (const Standard_Failure& e) {
    RaiseOCCT("interpolation of the pcurve", e);
  }
}

void KROSplineFit2D::Eval(double t, double& u, double& v) const {
  gp_Pnt2d p = _impl->eval.Value(t);
  u = p.X();
  v = p.Y();
}

KROPCurve* KROSplineFit2D::Create(KROGeoFactory* f, KROSurface* s) const {
  const Handle(Geom2d_BSplineCurve)& bs = _impl->bs;
  std::vector<KROMathPoint2D> poles;
  for (int i = 1; i <= bs->NbPoles(); ++i) poles.emplace_back(bs->Pole(i).X(), bs->Pole(i).Y());
  return f->CreatePNurbs(s, KnotsOf(bs), poles);
}

bool SettleAtPole(KROSurface* s, const std::vector<double>& params, std::vector<std::array<double, 2>>& uv,
                  size_t i, size_t a, size_t b, double tol) {
  if (!(params[a] != params[b]) || !(params[i] != params[a])) return false;
  const double w = (params[i] - params[a]) / (params[a] - params[b]);
  const KROMathPoint at = s->EvalPoint(uv[i][0], uv[i][1]);
  for (int d = 0; d < 2; ++d) {
    std::array<double, 2> on = uv[i];
    on[d] = uv[a][d] + w * (uv[a][d] - uv[b][d]);
    if (on[d] == uv[i][d] || s->EvalPoint(on[0], on[1]).DistanceTo(at) > tol) continue;
    uv[i] = on;
    return true;
  }
  return false;
}

namespace {

// Fits the points and refines with exact samples until the B-spline lies
// within tol of the solution in 3D.
void RefinedFit(KROSplineFit2D& fit, KROSurface* s, std::vector<double> params, std::vector<std::array<double, 2>> uv,
                const std::function<bool(double, double&, double&)>& exact, double tol) {
  // The exact solution at the checked fractions of an interval does not
  // depend on the fit: found once per interval, kept while it is not split.
  static const double kFractions[3] = {0.5, 0.25, 0.75};
  struct Sample {
    int state = 0;  // 0 not yet found, 1 found, -1 no exact point
    double u = 0.0, v = 0.0;
    KROMathPoint p;
  };
  using Samples = std::array<Sample, 3>;
  std::vector<Samples> cache(params.size() > 0 ? params.size() - 1 : 0);
  auto sample = [&](size_t i, int j) -> const Sample& {
    Sample& e = cache[i][j];
    if (e.state == 0) {
      const double w = kFractions[j];
      const double t = params[i] + w * (params[i + 1] - params[i]);
      e.u = uv[i][0] + w * (uv[i + 1][0] - uv[i][0]);
      e.v = uv[i][1] + w * (uv[i + 1][1] - uv[i][1]);
      e.state = exact(t, e.u, e.v) ? 1 : -1;
      if (e.state > 0) e.p = s->EvalPoint(e.u, e.v);
    }
    return e;
  };
  for (int pass = 0; pass < 16; ++pass) {
    fit.Fit(params, uv);
    std::vector<size_t> split;  // intervals split at their middle
    for (size_t i = 0; i + 1 < params.size(); ++i) {
      for (int j = 0; j < 3; ++j) {
        const Sample& e = sample(i, j);
        if (e.state < 0) continue;
        const double t = params[i] + kFractions[j] * (params[i + 1] - params[i]);
        double fu, fv;
        fit.Eval(t, fu, fv);
        if (s->EvalPoint(fu, fv).DistanceTo(e.p) > tol) {
          if (sample(i, 0).state > 0) split.push_back(i);
          break;
        }
      }
    }
    if (split.empty() || pass == 15) return;
    // The middles of the split intervals merged in parameter order.
    std::vector<double> nt;
    std::vector<std::array<double, 2>> nuv;
    std::vector<Samples> ncache;
    size_t k = 0;
    for (size_t i = 0; i < params.size(); ++i) {
      nt.push_back(params[i]);
      nuv.push_back(uv[i]);
      if (i + 1 == params.size()) break;
      if (k < split.size() && split[k] == i) {
        const Sample& m = cache[i][0];
        nt.push_back(params[i] + 0.5 * (params[i + 1] - params[i]));
        nuv.push_back({m.u, m.v});
        ncache.emplace_back();
        ncache.emplace_back();
        ++k;
      } else {
        ncache.push_back(cache[i]);
      }
    }
    params.swap(nt);
    uv.swap(nuv);
    cache.swap(ncache);
  }
}

}  // namespace

// A solution through poles of the surface: two successive points at one
// curve parameter with different (u, v) are the entry into and the exit
// from a pole. Each run between poles is fitted on its own and the runs are
// joined by straight pieces along the degenerate border, given a parameter
// span short enough for the pcurve to stay within the resolution of the
// curve there; the whole is one B-spline, continuous, with corners at the
// joins.
KROPCurve* KROSplineFit2D::JoinAtPoles(KROGeoFactory* f, KROSurface* s, const std::vector<double>& params,
                                        const std::vector<std::array<double, 2>>& uv,
                                        const std::vector<size_t>& jumps,
                                        const std::function<bool(double, double&, double&)>& exact, double tol) {
  const double eta = 0.1 * tol;
  struct Run {
    std::vector<double> t;
    std::vector<std::array<double, 2>> uv;
  };
  std::vector<Run> runs(1);
  size_t j = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    Run& r = runs.back();
    const size_t n = params.size();
    const bool entry = j < jumps.size() && jumps[j] == i;
    const bool exit = j > 0 && jumps[j - 1] + 1 == i;
    // A curve starting (ending) at a pole starts (ends) with the point that
    // leaves (reaches) the pole along the curve, at the curve's own end
    // parameter: the point on the pole's border outside the curve is left
    // out.
    if (entry && i == 0) {
      ++j;
      continue;
    }
    if (exit && i + 1 == n) continue;
    const bool crossing = entry ? i + 2 < n : exit && i > 1;
    double t = params[i];
    if (crossing) t += entry ? -eta : eta;
    if (!r.t.empty() && t <= r.t.back()) continue;
    r.t.push_back(t);
    r.uv.push_back(uv[i]);
    if (entry) {
      if (crossing) runs.emplace_back();
      ++j;
    }
  }
  std::vector<Handle(Geom2d_BSplineCurve)> pieces;
  try {
    // Where the pcurve so far ends: the previous run's fit, or a run of one
    // point (the curve's end at a pole).
    bool haveEnd = false;
    double endT = 0.0;
    gp_Pnt2d endP;
    for (size_t k = 0; k < runs.size(); ++k) {
      if (runs[k].t.empty()) continue;
      const double b = runs[k].t.front();
      if (haveEnd && b > endT) {
        // The straight piece from the previous run's end to this run's start.
        const gp_Pnt2d pa = endP, pb(runs[k].uv.front()[0], runs[k].uv.front()[1]);
        TColgp_Array1OfPnt2d poles(1, 4);
        for (int q = 0; q < 4; ++q) poles.SetValue(q + 1, gp_Pnt2d(pa.XY() + (pb.XY() - pa.XY()) * (q / 3.0)));
        TColStd_Array1OfReal knots(1, 2);
        TColStd_Array1OfInteger mults(1, 2);
        knots.SetValue(1, endT);
        knots.SetValue(2, b);
        mults.SetValue(1, 4);
        mults.SetValue(2, 4);
        pieces.push_back(new Geom2d_BSplineCurve(poles, knots, mults, 3));
      }
      haveEnd = true;
      if (runs[k].t.size() < 2) {
        endT = b;
        endP = gp_Pnt2d(runs[k].uv.front()[0], runs[k].uv.front()[1]);
        continue;
      }
      KROSplineFit2D fit;
      RefinedFit(fit, s, runs[k].t, runs[k].uv, exact, tol);
      Handle(Geom2d_BSplineCurve) bs = Handle(Geom2d_BSplineCurve)::DownCast(fit._impl->bs->Copy());
      if (bs->Degree() < 3) bs->IncreaseDegree(3);
      pieces.push_back(bs);
      endT = bs->LastParameter();
      endP = bs->EndPoint();
    }
  } catch (const Standard_Failure& e) {
    RaiseOCCT("joining the pcurve at a pole", e);
  }
  if (pieces.empty()) KRORaiseGeoOpInt("GeoOpIntApproximation", "a pcurve needs two distinct points");
  std::vector<gp_Pnt2d> allPoles;
  std::vector<double> allKnots;
  std::vector<int> allMults;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Handle(Geom2d_BSplineCurve)& bs = pieces[k];
    for (int i = (k == 0 ? 1 : 2); i <= bs->NbPoles(); ++i) allPoles.push_back(bs->Pole(i));
    for (int i = (k == 0 ? 1 : 2); i <= bs->NbKnots(); ++i) {
      int m = bs->Multiplicity(i);
      if (i == bs->NbKnots() && k + 1 < pieces.size()) m = 3;
      allKnots.push_back(bs->Knot(i));
      allMults.push_back(m);
    }
  }
  std::vector<KROMathPoint2D> poles;
  for (const gp_Pnt2d& q : allPoles) poles.emplace_back(q.X(), q.Y());
  return f->CreatePNurbs(s, KROKnotVector(3, 0, allKnots, allMults), poles);
}

namespace {

// The affine map taking t0 to x0 and t1 to x1, verified at every point the
// pcurve was made from.
void SetAffine(KROKnownParamMap& map, double t0, double t1, double x0, double x1) {
  map.known = true;
  map.exact = true;
  map.scale = (x1 - x0) / (t1 - t0);
  map.offset = x0 - map.scale * t0;
}

// Relative rounding below which parameters of a solution's points are taken
// to run exactly along a line or a circle, and of the closed-form parameters
// of a conic's points beyond which a point is not where the conic's exact
// pcurve puts it.
using ga::kExactShare;
using ga::kGuardShare;

// A PLine when the points' parameters run along a straight line at a
// constant speed in the curve's parameter (params strictly increasing),
// else null.
KROPCurve* LinearPCurve(KROGeoFactory* f, KROSurface* s, const std::vector<double>& params,
                        const std::vector<std::array<double, 2>>& uv, KROKnownParamMap* map) {
  const size_t n = uv.size();
  const double t0 = params.front(), t1 = params.back();
  double scale = 1.0;
  for (const auto& p : uv) scale = std::max(scale, std::max(std::fabs(p[0]), std::fabs(p[1])));
  const double exactTol = kExactShare * scale;
  const double du = uv.back()[0] - uv.front()[0], dv = uv.back()[1] - uv.front()[1];
  const double len = std::hypot(du, dv);
  bool linear = len > exactTol;
  for (size_t i = 1; linear && i + 1 < n; ++i) {
    const double w = (params[i] - t0) / (t1 - t0);
    const double eu = uv.front()[0] + w * du - uv[i][0], ev = uv.front()[1] + w * dv - uv[i][1];
    if (std::hypot(eu, ev) > exactTol) linear = false;
  }
  if (!linear) return nullptr;
  KROSurParam a(uv.front()[0], uv.front()[1], s), b(uv.back()[0], uv.back()[1], s);
  KROPCurve* line = f->CreatePLine(a, b, s);
  // The pline runs from 0 at the start to its length at the end.
  if (map) SetAffine(*map, t0, t1, 0.0, len);
  return line;
}

// Share of the spacing a cubic needs on a circle at which the points kept
// to begin with are taken.
constexpr double kStartSpacing = 0.6;

// The points kept to begin with, an estimate that decides nothing (the
// fit's deviation does): spaced as a cubic of error tol needs where the
// points turn as they do, H^4 k^3 / 384 <= tol (k the curvature of the
// polyline), more than tol apart in parameter (a chord length), the ends
// always. A marched point just short of the end (the march's last step cut
// at a border, whose turn is noise) is not kept beside it: the last span
// would be too short for its derivatives to mean anything.
std::vector<size_t> StartKept(const std::vector<double>& t, const std::vector<KROMathPoint>& pts, double tol) {
  const size_t n = t.size();
  std::vector<size_t> kept;
  kept.push_back(0);
  double run = 0.0;  // length since the last point kept
  for (size_t i = 1; i + 1 < n; ++i) {
    run += t[i] - t[i - 1];
    const KROMathVector a = pts[i] - pts[i - 1], b = pts[i + 1] - pts[i];
    const double la = a.Norm(), lb = b.Norm();
    double spacing = KROMathInfinite;
    if (la > 0.0 && lb > 0.0) {
      const double turn = std::acos(Clamp((a * b) / (la * lb), -1.0, 1.0));
      const double k = 2.0 * turn / (la + lb);
      if (k > 0.0) spacing = kStartSpacing * std::sqrt(std::sqrt(384.0 * tol / (k * k * k)));
    }
    if (run + (t[i + 1] - t[i]) > spacing && t[i] > t[kept.back()] + tol &&
        t.back() - t[i] > std::max(tol, ga::kShortSpanShare * (t[i] - t[kept.back()]))) {
      kept.push_back(i);
      run = 0.0;
    }
  }
  if (n > 1 && t.back() > t[kept.back()]) kept.push_back(n - 1);
  return kept;
}

// Fits through the kept points (fit(kept)) until the fit lies within tol
// at every check place of the points: deviation(j) of the current fit at
// the point j / 2 (j even) or, with midpoints, at the middle parameter
// between the points (j - 1) / 2 and (j + 1) / 2 (j odd); the places
// between points are checked once the fit passes at the points. A stretch
// between two kept points where the fit strays is cut at points inside it,
// into as many pieces as the error of a cubic (the fourth power of the
// spacing) asks; a stretch with no point inside to cut it at is answered in
// unresolved (the first of the two neighbours between which it strays,
// once per point wanted between them).
// A stretch is not cut within tol in parameter (a chord length) of its
// ends, nor within a short share of its length.
// Ends at the latest when no stretch can be cut further.
template <class Fit, class Deviation>
void FitKept(const std::vector<double>& t, std::vector<size_t>& kept, const Fit& fit, const Deviation& deviation,
             double tol, bool midpoints, std::vector<size_t>* unresolved) {
  std::vector<size_t> add, merged;
  auto inside = [&](size_t i, size_t a, size_t b) { return t[i] > t[a] && t[i] < t[b]; };
  auto apart = [&](size_t i, size_t a, size_t b, double margin) {
    return t[i] > t[a] + margin && t[i] < t[b] - margin;
  };
  for (;;) {
    fit(kept);
    add.clear();
    if (unresolved) unresolved->clear();
    for (int round = 0; round < (midpoints ? 2 : 1) && add.empty(); ++round) {
      for (size_t k = 0; k + 1 < kept.size(); ++k) {
        const size_t a = kept[k], b = kept[k + 1];
        double worst = 0.0;
        size_t where = a;  // the first of the two points around the place that strays most
        for (size_t j = 2 * a + (round == 0 ? 2 : 1); j < 2 * b; j += 2) {
          const size_t i = j / 2;
          if (round == 0 ? !inside(i, a, b) : !(t[i + 1] > t[i])) continue;
          const double d = deviation(j);
          if (d > worst) {
            worst = d;
            where = i;
          }
        }
        if (!(worst > tol)) continue;
        // Pieces of about equal counts of points, cut at points with a
        // parameter inside the stretch.
        const size_t room = b - a;
        const size_t wanted = static_cast<size_t>(std::ceil(std::sqrt(std::sqrt(worst / tol))));
        const size_t pieces = std::min(room, std::max<size_t>(2, wanted));
        size_t last = a;
        const double margin = std::max(tol, ga::kShortSpanShare * (t[b] - t[a]));
        for (size_t q = 1; q < pieces; ++q) {
          size_t m = std::max(last + 1, a + room * q / pieces);
          while (m < b && !apart(m, last, b, margin)) ++m;
          if (m < b) {
            add.push_back(m);
            last = m;
          }
        }
        // Neighbours: as many exact points between them as the error asks.
        if (last == a && unresolved) unresolved->insert(unresolved->end(), std::max<size_t>(2, wanted) - 1, where);
      }
    }
    if (add.empty()) return;
    merged.clear();
    std::merge(kept.begin(), kept.end(), add.begin(), add.end(), std::back_inserter(merged));
    kept.swap(merged);
  }
}

}  // namespace

KROCurve* MakeMarchedCurve(KROGeoFactory* f, const std::vector<double>& params, const std::vector<KROMathPoint>& pts,
                           const std::function<double(size_t, const KROMathPoint&)>& offSurfaces, double tol,
                           const KROMathVector* tangents, bool accept, std::vector<size_t>& kept,
                           std::vector<size_t>& unresolved, KROSplineFit3D& spline) {
  if (kept.empty()) kept = StartKept(params, pts, tol);
  if (kept.size() < 2) KRORaiseGeoOpInt("GeoOpIntApproximation", "a curve needs two distinct points");
  Handle(Geom_BSplineCurve)& bs = spline._impl->bs;
  GeomAdaptor_Curve& eval = spline._impl->eval;
  try {
    auto fit = [&](const std::vector<size_t>& k) {
      const int n = static_cast<int>(k.size());
      Handle(TColgp_HArray1OfPnt) p = new TColgp_HArray1OfPnt(1, n);
      Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n);
      for (int i = 0; i < n; ++i) {
        const KROMathPoint& q = pts[k[i]];
        p->SetValue(i + 1, gp_Pnt(q.GetX(), q.GetY(), q.GetZ()));
        prm->SetValue(i + 1, params[k[i]]);
      }
      GeomAPI_Interpolate interp(p, prm, Standard_False, ga::kDoubleRounding);
      if (tangents && k.front() == 0 && k.back() + 1 == pts.size())
        interp.Load(gp_Vec(tangents[0].GetX(), tangents[0].GetY(), tangents[0].GetZ()),
                    gp_Vec(tangents[1].GetX(), tangents[1].GetY(), tangents[1].GetZ()), Standard_False);
      interp.Perform();
      if (!interp.IsDone()) KRORaiseGeoOpInt("GeoOpIntApproximation", "interpolation of the curve failed");
      bs = interp.Curve();
      eval.Load(bs);
    };
    auto at = [&](double t) {
      const gp_Pnt q = eval.Value(t);
      return KROMathPoint(q.X(), q.Y(), q.Z());
    };
    // First against the points alone (cheap), then between them, where
    // the fit is measured against the surfaces.
    // Against the points, then between them against the surfaces.
    FitKept(params, kept, fit,
            [&](size_t j) {
              const size_t i = j / 2;
              if (j % 2 == 0) return at(params[i]).DistanceTo(pts[i]);
              return offSurfaces(i, at(0.5 * (params[i] + params[i + 1])));
            },
            tol, true, &unresolved);
  } catch (const Standard_Failure& e) {
    RaiseOCCT("interpolation of the curve", e);
  }
  if (!unresolved.empty() && !accept) return nullptr;
  return spline.Create(f);
}

namespace {

// Whether the point at the share w of the way from a to b is q.
bool OnStraightLine(const std::array<double, 2>& a, const std::array<double, 2>& b, double w,
                    const std::array<double, 2>& q, double tol) {
  return std::hypot(a[0] + w * (b[0] - a[0]) - q[0], a[1] + w * (b[1] - a[1]) - q[1]) <= tol;
}

// Points a solution needs for its ends to be read against the line
// through its inner points (the second and the last but one, apart).
constexpr size_t kPoleEndsLeast = 4;

// A straight solution ending at a pole of the surface, where the point's
// (u, v) may be any of the pole's: each end off the line through the inner
// points (the second and the last but one) is moved onto that line when it
// is the same 3D point there. False when an end is off the line and not at
// a pole.
bool PoleEnds(KROSurface* s, const std::vector<double>& params, const std::vector<std::array<double, 2>>& uv,
              std::array<double, 2> ends[2], double tol) {
  const size_t n = uv.size();
  const std::array<double, 2>& p = uv[1];
  const std::array<double, 2>& q = uv[n - 2];
  const double tp = params[1], tq = params[n - 2];
  if (!(tq > tp)) return false;
  bool moved = false;
  for (int e = 0; e < 2; ++e) {
    const double w = ((e == 0 ? params.front() : params.back()) - tp) / (tq - tp);
    const std::array<double, 2> on = {p[0] + w * (q[0] - p[0]), p[1] + w * (q[1] - p[1])};
    if (std::hypot(on[0] - ends[e][0], on[1] - ends[e][1]) <= tol) continue;
    const KROMathPoint given = s->EvalPoint(ends[e][0], ends[e][1]);
    const double scale = std::max({1.0, std::fabs(given.GetX()), std::fabs(given.GetY()), std::fabs(given.GetZ())});
    if (s->EvalPoint(on[0], on[1]).DistanceTo(given) > kGuardShare * scale) return false;
    ends[e] = on;
    moved = true;
  }
  return moved;
}

}  // namespace

KROPCurve* MakeMarchedPCurve(KROGeoFactory* f, KROSurface* s, const KROSplineFit3D& curve,
                             const std::vector<double>& params,
                             const std::vector<std::array<double, 2>>& uv, const std::vector<KROMathPoint>& pts,
                             const std::vector<size_t>& keptIn, const std::array<double, 2>* tangents,
                             const std::function<bool(double, double&, double&)>& exact, double tol,
                             int& orientation, KROKnownParamMap& map) {
  orientation = 1;
  map = KROKnownParamMap();
  if (uv.size() < 2) KRORaiseGeoOpInt("GeoOpIntApproximation", "a pcurve needs two distinct points");
  // Crossings of poles, repeated parameters, and ends on a pole (where a
  // cubic through the points alone strays): the general construction,
  // refined against the exact solution, in the curve's own parameter.
  const auto onPole = [s](const std::array<double, 2>& p) {
    return s->IsDegenerateNear(KROSurParam(p[0], p[1], s)) != 0;
  };
  bool general = onPole(uv.front()) || onPole(uv.back());
  for (size_t i = 0; i + 1 < params.size() && !general; ++i) general = !(params[i + 1] > params[i]);
  if (general) {
    KROPCurve* pc = MakeSolutionPCurve(f, s, params, uv, nullptr, exact, tol, orientation, &map);
    if (!map.known) {
      map.known = true;
      map.scale = 1.0;
      map.offset = 0.0;
    }
    return pc;
  }
  if (KROPCurve* line = LinearPCurve(f, s, params, uv, &map)) return line;
  std::vector<size_t> kept(keptIn);
  Handle(Geom2d_BSplineCurve) bs;
  Geom2dAdaptor_Curve eval;
  try {
    auto fit = [&](const std::vector<size_t>& k) {
      const int n = static_cast<int>(k.size());
      Handle(TColgp_HArray1OfPnt2d) p = new TColgp_HArray1OfPnt2d(1, n);
      Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n);
      for (int i = 0; i < n; ++i) {
        p->SetValue(i + 1, gp_Pnt2d(uv[k[i]][0], uv[k[i]][1]));
        prm->SetValue(i + 1, params[k[i]]);
      }
      Geom2dAPI_Interpolate interp(p, prm, Standard_False, ga::kDoubleRounding);
      if (tangents && k.front() == 0 && k.back() + 1 == uv.size())
        interp.Load(gp_Vec2d(tangents[0][0], tangents[0][1]), gp_Vec2d(tangents[1][0], tangents[1][1]),
                    Standard_False);
      interp.Perform();
      if (!interp.IsDone()) KRORaiseGeoOpInt("GeoOpIntApproximation", "interpolation of the pcurve failed");
      bs = interp.Curve();
      eval.Load(bs);
    };
    // Measured in 3D through the surface: against the solution's points,
    // then between them against the 3D curve.
    auto image = [&](double t) {
      const gp_Pnt2d q = eval.Value(t);
      return s->EvalPoint(q.X(), q.Y());
    };
    FitKept(params, kept, fit,
            [&](size_t j) {
              const size_t i = j / 2;
              if (j % 2 == 0) return image(params[i]).DistanceTo(pts[i]);
              const double tm = 0.5 * (params[i] + params[i + 1]);
              return image(tm).DistanceTo(curve.Eval(tm));
            },
            tol, true, nullptr);
  } catch (const Standard_Failure& e) {
    RaiseOCCT("interpolation of the pcurve", e);
  }
  std::vector<KROMathPoint2D> poles;
  poles.reserve(bs->NbPoles());
  for (int i = 1; i <= bs->NbPoles(); ++i) poles.emplace_back(bs->Pole(i).X(), bs->Pole(i).Y());
  KROPCurve* pc = f->CreatePNurbs(s, KnotsOf(bs), poles);
  // The pcurve runs in the 3D curve's own parameter.
  map.known = true;
  map.scale = 1.0;
  map.offset = 0.0;
  return pc;
}

KROPCurve* MakeSolutionPCurve(KROGeoFactory* f, KROSurface* s, std::vector<double> params,
                              std::vector<std::array<double, 2>> uv, const KROConicData* conic,
                              const std::function<bool(double, double&, double&)>& exact, double tol,
                              int& orientation, KROKnownParamMap* map) {
  orientation = 1;
  if (map) *map = KROKnownParamMap();
  {
    // Crossings of poles (see JoinAtPoles).
    std::vector<size_t> jumps;
    const double eps = ga::kRelativeRounding * (std::fabs(params.back() - params.front()) + 1.0);
    double scale = 1.0;
    for (const auto& p : uv) scale = std::max(scale, std::max(std::fabs(p[0]), std::fabs(p[1])));
    for (size_t i = 0; i + 1 < params.size(); ++i)
      if (std::fabs(params[i + 1] - params[i]) <= eps &&
          std::hypot(uv[i + 1][0] - uv[i][0], uv[i + 1][1] - uv[i][1]) > ga::kAccumulatedRounding * scale)
        jumps.push_back(i);
    if (!jumps.empty()) {
      // The entry into a pole continues the points before it, the exit the
      // points after it.
      const size_t n = uv.size();
      for (size_t i : jumps) {
        if (i >= 2) SettleAtPole(s, params, uv, i, i - 1, i - 2, tol);
        if (i + 3 < n) SettleAtPole(s, params, uv, i + 1, i + 2, i + 3, tol);
      }
      return KROSplineFit2D::JoinAtPoles(f, s, params, uv, jumps, exact, tol);
    }
  }
  Thin(params, uv);
  const size_t n = uv.size();
  if (n < 2) KRORaiseGeoOpInt("GeoOpIntApproximation", "a pcurve needs two distinct points");
  const double t0 = params.front(), t1 = params.back();
  double scale = 1.0;
  for (const auto& p : uv) scale = std::max(scale, std::max(std::fabs(p[0]), std::fabs(p[1])));
  const double exactTol = kExactShare * scale;

  if (KROPCurve* line = LinearPCurve(f, s, params, uv, map)) return line;
  // A straight solution ending at a pole (a piece of a sphere's closing
  // meridian reaching it), whose end there was given any of the pole's
  // parameters: with that end moved onto the line, the line.
  std::array<double, 2> ends[2] = {uv.front(), uv.back()};
  if (n >= kPoleEndsLeast && PoleEnds(s, params, uv, ends, exactTol)) {
    std::vector<std::array<double, 2>> onLine(uv);
    onLine.front() = ends[0];
    onLine.back() = ends[1];
    if (KROPCurve* line = LinearPCurve(f, s, params, onLine, map)) return line;
  }
  // A circle on a plane (or an offset of one).
  if (conic && conic->kind == KROConicKind::Circle && IsPlanar(s)) {
    double cu = 0.0, cv = 0.0;
    KROSurParam cp;
    if (s->GetParamOfPoint(conic->origin, cp)) {
      cu = cp.GetU();
      cv = cp.GetV();
      double rho = std::hypot(uv.front()[0] - cu, uv.front()[1] - cv);
      bool circular = rho > exactTol;
      for (size_t i = 0; circular && i < n; ++i)
        if (std::fabs(std::hypot(uv[i][0] - cu, uv[i][1] - cv) - rho) > exactTol) circular = false;
      if (circular) {
        // Unwrapped angles along the solution.
        std::vector<double> ang(n);
        ang[0] = std::atan2(uv[0][1] - cv, uv[0][0] - cu);
        for (size_t i = 1; i < n; ++i) {
          double a = std::atan2(uv[i][1] - cv, uv[i][0] - cu);
          ang[i] = ang[i - 1] + TurnRemainder(a - ang[i - 1]);
        }
        double sweep = ang.back() - ang.front();
        if (std::fabs(sweep) > ga::kRelativeRounding) {
          KROSurParam c(cu, cv, s);
          // The pcircle's parameter is rho times its angle; known along the
          // solution when the angle runs at a constant speed.
          bool steady = true;
          for (size_t i = 1; steady && i + 1 < n; ++i) {
            const double w = (params[i] - t0) / (t1 - t0);
            steady = rho * std::fabs(ang.front() + w * sweep - ang[i]) <= exactTol;
          }
          if (map && steady) SetAffine(*map, t0, t1, rho * ang.front(), rho * ang.back());
          if (sweep > 0.0) {
            orientation = 1;
            return f->CreatePCircle(rho, c, ang.front(), ang.back(), s);
          }
          orientation = -1;
          return f->CreatePCircle(rho, c, ang.back(), ang.front(), s);
        }
      }
    }
  }
  // A B-spline, refined until it lies within tol of the exact solution.
  KROSplineFit2D fit;
  RefinedFit(fit, s, params, uv, exact, tol);
  return fit.Create(f, s);
}

KROPCurve* MakeExactConicPCurve(KROGeoFactory* f, KROSurface* s, const std::vector<double>& paramsIn,
                                const std::vector<std::array<double, 2>>& uvIn, const KROConicData& conic,
                                const std::array<double, 2>* centre, int& orientation,
                                KROKnownParamMap& map) {
  orientation = 1;
  map = KROKnownParamMap();
  if (uvIn.size() < 2 || (conic.kind != KROConicKind::Line && conic.kind != KROConicKind::Circle)) return nullptr;
  // A point repeated at an end (the same point twice, or the entry into a
  // pole at the start and the exit from one at the end): the one next to
  // the rest kept. Repeated inside, the solution crosses a pole.
  size_t first = 0, last = uvIn.size() - 1;
  while (first < last && !(paramsIn[first + 1] > paramsIn[first])) ++first;
  while (last > first && !(paramsIn[last] > paramsIn[last - 1])) --last;
  if (last <= first) return nullptr;
  for (size_t i = first; i < last; ++i)
    if (!(paramsIn[i + 1] > paramsIn[i])) return nullptr;
  const bool whole = first == 0 && last + 1 == uvIn.size();
  std::vector<double> paramsKept;
  std::vector<std::array<double, 2>> uvKept;
  if (!whole) {
    paramsKept.assign(paramsIn.begin() + first, paramsIn.begin() + last + 1);
    uvKept.assign(uvIn.begin() + first, uvIn.begin() + last + 1);
  }
  const std::vector<double>& params = whole ? paramsIn : paramsKept;
  const std::vector<std::array<double, 2>>& uv = whole ? uvIn : uvKept;
  const size_t n = uv.size();
  const double t0 = params.front(), t1 = params.back();
  const std::array<double, 2>& a = uv.front();
  const std::array<double, 2>& b = uv.back();
  const double scale = std::max({1.0, std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1])});
  const double exactTol = kExactShare * scale;
  // The point halfway along the solution must be where the conic puts it
  // (a guard against points that jump, at a seam or an apex).
  const double guardTol = kGuardShare * scale;
  const size_t mid = n / 2;
  const double w = (params[mid] - t0) / (t1 - t0);
  if (conic.kind == KROConicKind::Circle && IsPlanar(s)) {
    std::array<double, 2> cuv;
    if (centre) {
      cuv = *centre;
    } else {
      KROSurParam cp;
      if (!s->GetParamOfPoint(conic.origin, cp)) return nullptr;
      cuv = {cp.GetU(), cp.GetV()};
    }
    const double cu = cuv[0], cv = cuv[1];
    const double ux = a[0] - cu, uy = a[1] - cv;
    const double rho = std::hypot(ux, uy);
    if (!(rho > exactTol) || n < 3) return nullptr;
    // The sense from the first step (less than half a turn), the sweep
    // from the circle's own parameters.
    const double cross = ux * (uv[1][1] - cv) - uy * (uv[1][0] - cu);
    if (cross == 0.0) return nullptr;
    const double sense = cross > 0.0 ? 1.0 : -1.0;
    const double a0 = std::atan2(uy, ux);
    const double sweep = sense * (t1 - t0) / conic.r1;
    const double am = a0 + w * sweep;
    if (std::hypot(cu + rho * std::cos(am) - uv[mid][0], cv + rho * std::sin(am) - uv[mid][1]) > guardTol)
      return nullptr;
    const double a1 = a0 + sweep;
    KROSurParam c(cu, cv, s);
    SetAffine(map, t0, t1, rho * a0, rho * a1);
    if (sense > 0.0) return f->CreatePCircle(rho, c, a0, a1, s);
    orientation = -1;
    return f->CreatePCircle(rho, c, a1, a0, s);
  }
  std::array<double, 2> ends[2] = {a, b};
  if (!OnStraightLine(ends[0], ends[1], w, uv[mid], guardTol) &&
      !(n >= kPoleEndsLeast && PoleEnds(s, params, uv, ends, guardTol) &&
        OnStraightLine(ends[0], ends[1], w, uv[mid], guardTol)))
    return nullptr;
  const double du = ends[1][0] - ends[0][0], dv = ends[1][1] - ends[0][1];
  const double len = std::hypot(du, dv);
  if (!(len > exactTol)) return nullptr;
  KROPCurve* line =
      f->CreatePLine(KROSurParam(ends[0][0], ends[0][1], s), KROSurParam(ends[1][0], ends[1][1], s), s);
  // The pline runs from 0 at the start to its length at the end.
  SetAffine(map, t0, t1, 0.0, len);
  return line;
}

KROCurve* MakeConicCurve(KROGeoFactory* f, const KROConicData& conic, const std::vector<KROMathPoint>& points,
                         const KROMathVector& startTangent, std::vector<double>& params) {
  params.clear();
  params.reserve(points.size());
  if (points.size() < 2) KRORaiseGeoOpInt("GeoOpIntApproximation", "a conic piece needs two points");
  const KROMathPoint& p0 = points.front();
  if (conic.kind == KROConicKind::Line) {
    KROMathVector d = conic.dir;
    if (d * startTangent < 0.0) d = -d;
    d.Normalize();
    // Origin at the start, the parameter the distance along the sense.
    const double len = (points.back() - p0) * d;
    KROCrvLimits lim(0.0, len);
    KROCurve* c = f->CreateLine(p0, d, &lim);
    for (const KROMathPoint& p : points) params.push_back((p - p0) * d);
    return c;
  }
  const KROMathPoint c = conic.axis.GetOrigin();
  KROMathVector n = conic.axis.GetThirdDirection();
  if (((p0 - c) ^ startTangent) * n < 0.0) n = -n;
  if (conic.kind == KROConicKind::Circle) {
    KROMathVector e1 = p0 - c;
    e1 = e1 - n * (e1 * n);
    e1.Normalize();
    KROMathVector e2 = n ^ e1;
    // The angles from the start, then the circle's parameters (the radius
    // times them) in place.
    params.push_back(0.0);
    for (size_t i = 1; i < points.size(); ++i) {
      KROMathVector w = points[i] - c;
      double a = std::atan2(w * e2, w * e1);
      double next = params.back() + TurnRemainder(a - params.back());
      if (next < params.back() - ga::kAccumulatedRounding) next += KRO2PI;  // keeps growing along the sense
      params.push_back(next);
    }
    double sweep = params.back();
    if (sweep <= ga::kRelativeRounding) KRORaiseGeoOpInt("GeoOpIntApproximation", "degenerate arc");
    KROMathAxis ax(c, KROMathDirection(e1), KROMathDirection(e2), KROMathDirection(n));
    KROCurve* cc = f->CreateCircle(ax, conic.r1, 0.0, sweep);
    for (double& a : params) a *= conic.r1;
    return cc;
  }
  // Ellipse: eccentric angles from the major axis.
  KROMathVector e1 = conic.axis.GetFirstDirection();
  KROMathVector e2 = n ^ e1;
  const double a = conic.r1, b = conic.r2;
  std::vector<double> ang(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    KROMathVector w = points[i] - c;
    double th = std::atan2((w * e2) / b, (w * e1) / a);
    if (i == 0) {
      ang[0] = th;
    } else {
      ang[i] = ang[i - 1] + TurnRemainder(th - ang[i - 1]);
      if (ang[i] < ang[i - 1] - ga::kAccumulatedRounding) ang[i] += KRO2PI;
    }
  }
  if (ang.back() - ang.front() <= ga::kRelativeRounding) KRORaiseGeoOpInt("GeoOpIntApproximation", "degenerate arc");
  KROMathPlane plane(c, e1, e2);
  KROCurve* ce = f->CreateEllipse(a, b, plane, ang.front(), ang.back());
  for (double t : ang) params.push_back(a * t);
  return ce;
}

}  // namespace kro_platform
