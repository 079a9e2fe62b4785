// Older edges as NURBS pcurves: the edge's polynomial arcs in its support's
// parameters become one curve form per surface of the support, smoothed and
// cut into C2 pcurves; and the projection of a 3D curve onto a surface.
#include "KROZimToPyxPNurbs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyGeom.h"
#include "KROM2PyxErrorModel.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"
#include "KROScopeExit.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCommon.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Raise;

// Releases a work area on every way out.
struct Area {
  KROLegacyWorkArea area;
  ~Area() { detes(area); }
};

// The form with new poles, its knots, weights and limits kept (in place).
void SetPoles(KROFrFNurbsMultiForm& form, const std::vector<double>& poles) {
  // The knot vector is reused as it is, so the new list must hold as many poles as the old one.
  // The weights are read before the form is overwritten, and a non-rational form passes null, so
  // it stays non-rational.
  const std::vector<double> weights = form.GetWeights();
  double start, end;
  form.GetLimits(start, end);
  KROFrFNurbsMultiForm changed(form.GetDimension(), poles, form.GetKnotVector(),
                               form.IsRational() ? &weights : nullptr);
  // The rebuilt form is given only the knot vector, so the old limits are set again; without this
  // a form trimmed inside its knots would lose its trimming.
  changed.SetLimits(start, end);
  form = changed;
}

// The form with its poles mapped by f(u, v) (in place).
template <class F>
void MapPoles(KROFrFNurbsMultiForm& form, F f) {
  // Only the first two coordinates of each pole reach f; further ones pass through unchanged.
  // Moving poles instead of points gives the exact image of the curve only for affine maps, which
  // is what the callers here pass.
  std::vector<double> poles = form.GetPoles();
  const size_t dim = static_cast<size_t>(form.GetDimension());
  for (size_t p = 0; p + dim <= poles.size(); p += dim) f(poles[p], poles[p + 1]);
  SetPoles(form, poles);
}

// Brings the first and last poles into the surface's parameter box (they
// may leave it by rounding where the edge runs along a side).
void ClampEnds(KROFrFNurbsMultiForm& form, KROSurface* surface) {
  KROSurLimits box;
  surface->GetLimits(box);
  std::vector<double> poles = form.GetPoles();
  const size_t dim = static_cast<size_t>(form.GetDimension());
  bool changed = false;
  // Needs at least one pole, as the last one is found by stepping back from the end of the list.
  // Poles in between are left alone even when they lie outside the box.
  for (size_t at : {size_t{0}, poles.size() - dim}) {
    const double u = std::min(std::max(poles[at], box.GetUMin()), box.GetUMax());
    const double v = std::min(std::max(poles[at + 1], box.GetVMin()), box.GetVMax());
    changed = changed || u != poles[at] || v != poles[at + 1];
    poles[at] = u;
    poles[at + 1] = v;
  }
  // The form is rebuilt only if an end really moved.
  if (changed) SetPoles(form, poles);
}

KROSurParam ParamOn(KROSurface* surface, const KROMathPoint& p) {
  KROSurParam param;
  if (!surface->GetParamOfPoint(p, param)) Raise(KROInteropMiscError, __FILE__, __LINE__);
  return param;
}

// Opens no Bracket itself: the caller holds one around its calls, as Run does for the three points
// on a plane.
KROMathPoint OlderPoint(int support, double s, double t) {
  const double params[2] = {s, t};
  double values[9];
  int32_t code = 0;
  ypreva(support, 1, 1, params, 1, values, code);
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  return KROMathPoint(values[0], values[1], values[2]);
}

}  // namespace

namespace kro_zimtopyx {

void RemoveResult(KROGeoFactory* factory, KROGeometry* result) {
  // A pcurve's surface belongs to another translator: it stays.
  KROPCurve* pcurve = dynamic_cast<KROPCurve*>(result);
  // The surface and its mode are fetched first, because the pcurve cannot be asked once it has
  // been removed. For a result that is not a pcurve both mode changes are skipped and it is simply
  // removed.
  KROSurface* surface = pcurve ? pcurve->GetSurface() : nullptr;
  const int mode = surface ? surface->GetMode() : 0;
  if (surface) surface->SetMode(1);
  factory->Remove(result, 0);
  if (surface) surface->SetMode(mode);
}

}  // namespace kro_zimtopyx

// Both points are written only on success. The Bracket closes before the code is tested, so the
// error is raised outside it.
void GetZimCurveEnds(NOVRAModel* model, int element, KROMathPoint& start, KROMathPoint& end) {
  double points[6];
  int32_t code = 0;
  {
    Bracket b(model);
    tmnext(element, points, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  start = KROMathPoint(points[0], points[1], points[2]);
  end = KROMathPoint(points[3], points[4], points[5]);
}

// Compares normals at one point: the older element is evaluated at (0.5, 0.5) with its two first
// derivatives, the same point is located on the first result, and the signs of the two cross
// products are matched. With an older normal (0,0,1) and newer derivatives (0,1,0) and (1,0,0),
// the newer normal is (0,0,-1) and the answer is -1. Zero means either that there is no surface to
// compare or that the normals give no sign, for instance at a degenerate point.
int ComputeSurfaceOrientation(NOVRAModel* model, int element, const std::vector<KROGeometry*>& results) {
  KROSurface* surface = results.empty() ? nullptr : dynamic_cast<KROSurface*>(results.front());
  if (!surface) return 0;
  const double middle[2] = {0.5, 0.5};
  double values[9];
  int32_t code = 0;
  {
    Bracket b(model);
    ypreva(element, 1, 1, middle, 3, values, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  const KROMathVector older = KROMathVector(values[3], values[4], values[5]) ^
                              KROMathVector(values[6], values[7], values[8]);
  KROSurParam at;
  if (!surface->GetParamOfPoint(KROMathPoint(values[0], values[1], values[2]), at))
    Raise(KROInteropMiscError, __FILE__, __LINE__);
  KROMathVector su, sv;
  surface->Eval(at, nullptr, &su, &sv);
  const double dot = older * (su ^ sv);
  return dot > 0 ? 1 : dot < 0 ? -1 : 0;
}

// The ends are those of the curve's limits, not of its knots. Given a pcurve it yields points in
// space, so they compare directly with the ends of a 3D curve.
void GetCurveEnds(const KROCurve* curve, KROMathPoint& start, KROMathPoint& end) {
  KROCrvLimits limits;
  curve->GetLimits(limits);
  start = curve->EvalPoint(limits.GetLowValue());
  end = curve->EvalPoint(limits.GetHighValue());
}

// A knot of multiplicity m leaves a curve of degree d only C(d-m) there, so the form is cut
// wherever m exceeds d-2. In degree 5 a triple knot is kept (C2) and a quadruple one cuts (C1); in
// degree 2 or less each knot inside the limits cuts. The end knots, and knots on or outside the
// limits, never cut. The pcurves come back in the order of the pieces, and the caller takes charge
// of them.
std::vector<KROPNurbs*> ConvertToC2PNurbs(const KROFrFNurbsMultiForm& form, KROSurface* surface,
                                          KROGeoFactory* factory) {
  const KROKnotVector k = form.GetKnotVector();
  double a, b;
  form.GetLimits(a, b);
  std::vector<double> breaks;
  for (size_t i = 1; i + 1 < k.GetKnots().size(); ++i)
    if (k.GetMultiplicities()[i] > k.GetDegree() - 2 && k.GetKnots()[i] > a && k.GetKnots()[i] < b)
      breaks.push_back(k.GetKnots()[i]);
  const std::vector<KROFrFNurbsMultiForm> pieces =
      breaks.empty() ? std::vector<KROFrFNurbsMultiForm>{form} : form.Explode(breaks);
  std::vector<KROPNurbs*> out;
  try {
    for (const KROFrFNurbsMultiForm& piece : pieces) {
      const std::vector<double> p = piece.GetPoles(), w = piece.GetWeights();
      const size_t dim = static_cast<size_t>(piece.GetDimension());
      std::vector<KROMathPoint2D> poles;
      for (size_t i = 0; i + dim <= p.size(); i += dim) poles.emplace_back(p[i], p[i + 1]);
      KROPNurbs* pcurve = factory->CreatePNurbs(surface, piece.GetKnotVector(), poles,
                                                piece.IsRational() ? &w : nullptr);
      // Stored before its limits are set, so that if SetLimits throws, the catch below removes
      // this pcurve along with the earlier ones.
      out.push_back(pcurve);
      double s, e;
      piece.GetLimits(s, e);
      pcurve->SetLimits(KROCrvLimits(s, e));
    }
  } catch (const KROErrorThrow&) {
    for (KROPNurbs* p : out) kro_zimtopyx::RemoveResult(factory, p);
    throw;
  }
  return out;
}

namespace {

// The error model of a poor projection: the curve (with the kept pcurve's
// end gap and the tolerance), the surface and every solution of the
// projection run again (with its distance), saved under
// "KROProjectionCrvSur_KO". The solutions leave the factory afterwards.
void SaveProjectionErrorModel(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface, double gap,
                              double tolerance) {
  // Declared outside the try so that the solutions gathered so far are removed even after an
  // exception, and only once the infos that refer to them are gone.
  std::vector<KROPCurve*> solutions;
  try {
    KROM2PyxDebugInfos infos(20);
    KROM2PyxDebugInfo* about = infos.Append(curve);
    about->AppendField("role", "curve");
    about->AppendDouble("gap", gap);
    about->AppendDouble("tolerance", tolerance);
    infos.Append(surface)->AppendField("role", "surface");
    // The projection has to run again because the caller has already removed the solutions it did
    // not keep.
    std::unique_ptr<KROProjectionCrvSur> op(KRODynCreateProjection(factory, curve, nullptr, surface, nullptr));
    if (op) {
      op->Run();
      op->Beginning();
      while (op->NextSolution()) {
        const double d = op->GetDistance();
        KROPCurve* p = op->GetPCurve();
        if (!p) continue;
        solutions.push_back(p);
        KROM2PyxDebugInfo* solution = infos.Append(p);
        solution->AppendField("role", "solution");
        solution->AppendDouble("distance", d);
      }
    }
    char name[] = "KROProjectionCrvSur_KO";
    if (KROM2PyxSaveErrorModel) KROM2PyxSaveErrorModel(name, infos);
  } catch (...) {  // the error model only helps whoever looks into the failure: the answer stands without it
  }
  for (KROPCurve* p : solutions) kro_zimtopyx::RemoveResult(factory, p);
}

}  // namespace

// Returns the kept pcurve, which stays in the factory for the caller, or null when no projection
// can be made, there is no solution or a KROErrorThrow arrives.
KROPCurve* ProjectCurveOnSurface(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface, double tolerance) {
  KROPCurve* kept = nullptr;
  double keptDistance = 0, keptGap = 0;
  try {
    std::unique_ptr<KROProjectionCrvSur> op(KRODynCreateProjection(factory, curve, nullptr, surface, nullptr));
    if (!op) return nullptr;
    op->Run();
    if (op->GetNumberOfSolutions() < 1) return nullptr;
    KROMathPoint cs, ce;
    GetCurveEnds(curve, cs, ce);
    op->Beginning();
    while (op->NextSolution()) {
      const double d = op->GetDistance();
      KROPCurve* p = op->GetPCurve();
      if (!p) continue;
      KROMathPoint ps, pe;
      GetCurveEnds(p, ps, pe);
      // Start is measured against start and end against end, so a solution running the other way
      // along an open curve gets a large gap.
      const double g = ce.DistanceTo(pe) + cs.DistanceTo(ps);
      // The first solution is taken whatever its quality; a later one must beat it on both
      // distance and gap. After a first with distance 0.5 and gap 0.3, one with 0.1 and 0.4 is
      // dropped, while one with 0.2 and 0.1 replaces it.
      if (!kept || (d < keptDistance && g < keptGap)) {
        // Every solution not returned leaves the factory.
        if (kept) kro_zimtopyx::RemoveResult(factory, kept);
        kept = p;
        keptDistance = d;
        keptGap = g;
      } else {
        kro_zimtopyx::RemoveResult(factory, p);
      }
    }
  } catch (const KROErrorThrow&) {
    if (kept) kro_zimtopyx::RemoveResult(factory, kept);
    return nullptr;
  }
  // A poor answer (its ends farther from the curve's than twice the
  // tolerance allows) leaves an error model when the switch is on.
  if (KROM2PyxErrorModel != 0 && (!kept || 2 * tolerance < keptGap))
    SaveProjectionErrorModel(factory, curve, surface, kept ? keptGap : -1, tolerance);
  return kept;
}

FromZimPCurveToPyxPNurbs::FromZimPCurveToPyxPNurbs(NOVRAModel* model, int element, KROGeoFactory* factory,
                                                   KROZimToPyx* support)
    : _model(model), _element(element), _factory(factory), _support(support) {}

// The index counts from 1. Only the start of the first pcurve and the end of the last are compared
// with the edge, so a lone pcurve (index 1, count 1) is tested at both and one in the middle at
// neither. The pcurves must therefore run in the edge's direction.
void FromZimPCurveToPyxPNurbs::CheckCurve(KROCurve* pcurve, int index, int count, double tolerance) const {
  if (index != 1 && index != count) return;
  KROMathPoint start, end, ps, pe;
  GetZimCurveEnds(_model, _element, start, end);
  GetCurveEnds(pcurve, ps, pe);
  if ((index == 1 && ps.DistanceTo(start) > tolerance) || (index == count && pe.DistanceTo(end) > tolerance))
    Raise(KROInteropCurveError, __FILE__, __LINE__);
}

// Changes the form in place, and Run relies on that when it cuts the same form again. Clamping
// comes after smoothing so that the end poles are inside the box when the pcurves are created.
void FromZimPCurveToPyxPNurbs::Convert(KROFrFNurbsMultiForm& form, KROSurface* surface, double smoothing) {
  form.OptimiseContinuities(smoothing, 0, 0, nullptr);
  ClampEnds(form, surface);
  for (KROPNurbs* p : ConvertToC2PNurbs(form, surface, _factory)) _results.push_back(p);
}

void FromZimPCurveToPyxPNurbs::Run() {
  // The support must have been translated before; without its results this returns with no pcurve
  // and no error.
  if (!_support || _support->GetResults().empty()) return;
  {
    // A failed translation leaves no result behind.
    KROScopeExit undo(KROOnError, [&] {
      // ConvertToC2PNurbs hands over its pcurves only when all are made and removes its own on a
      // KROErrorThrow, so none is removed twice. Clearing the list keeps removed pcurves from
      // being reached through it.
      for (KROGeometry* g : _results) kro_zimtopyx::RemoveResult(_factory, g);
      _results.clear();
    });
    // The edge as arcs, with their support patches.
    int32_t arcs = 0, order = 0, dimension = 0, code = 0;
    // Declared outside the Bracket because the coefficients and patch numbers are read after it
    // closes.
    Area coefficients, patches;
    {
      Bracket b(_model);
      zimpceq(_model, _element, 1, arcs, order, dimension, coefficients.area, patches.area, _split, code);
    }
    if (code || dimension != 2 || order < 2) Raise(KROInteropMiscError, __FILE__, __LINE__);
    const double* c = lecwar(coefficients.area);
    const int32_t* idx = lecwai(patches.area);
    if (!c || !idx) Raise(KROInteropMiscError, __FILE__, __LINE__);
    std::vector<int> us, vs;
    // Each arc has a pair of patch numbers, U then V, counted from 1.
    for (int32_t i = 0; i < arcs; ++i) {
      us.push_back(idx[2 * i]);
      vs.push_back(idx[2 * i + 1]);
    }
    std::vector<KROFrFNurbsMultiForm> forms;
    // An arc takes order pairs of doubles, so with order 4 the third arc starts at double 16.
    for (int32_t i = 0; i < arcs; ++i)
      forms.emplace_back(1, 2, order - 1, c + static_cast<size_t>(i) * static_cast<size_t>(order) * 2);

    // Into the parameters of the surfaces the support became.
    const KROZimToPyxBezierSurface* bezier = dynamic_cast<const KROZimToPyxBezierSurface*>(_support);
    KROSurface* first = dynamic_cast<KROSurface*>(_support->GetResults()[0]);
    if (!first) Raise(KROInteropMiscError, __FILE__, __LINE__);
    // Stays -1 when the support is not an older surface, which sends a polynomial translator to
    // the second branch below. A support that is neither polynomial nor a plane matches no branch,
    // and its arcs keep their parameters.
    int32_t supportKind = -1;
    {
      Bracket b(_model);
      int32_t type = 0, subtype = 0, error = 0;
      kro_zimtopyx::TypeOf(_support->GetElement(), type, subtype);
      if (type == KROLegacySurface) gstisf3(_model, _support->GetElement(), supportKind, error);
    }
    if (bezier && supportKind == KROLegacyPolynomialSurface) {
      // The arcs are synchronised with the patch numbers as read; only then may UpdatePatchNumber
      // work on those numbers, which the search for each arc's surface uses further down.
      for (int32_t i = 0; i < arcs; ++i) bezier->SynchronizePArcMultiForm(us[i], vs[i], &forms[i]);
      if (_split) bezier->UpdatePatchNumber(arcs, us.data(), vs.data());
    } else if (bezier) {
      // An older surface of normalised parameters translated through its
      // polynomial view: across all its patches at once.
      const std::vector<double>& ku = bezier->GetKnotsBeforeU();
      const std::vector<double>& kv = bezier->GetKnotsBeforeV();
      if (ku.size() < 2 || kv.size() < 2) Raise(KROInteropMiscError, __FILE__, __LINE__);
      for (KROFrFNurbsMultiForm& f : forms)
        MapPoles(f, [&](double& u, double& v) {
          // Stretches 0..1 over the whole knot range: with knots from 0 to 4, u = 0.25 becomes 1.
          u = ku.front() + u * (ku.back() - ku.front());
          v = kv.front() + v * (kv.back() - kv.front());
        });
    } else if (KROPlane* plane = dynamic_cast<KROPlane*>(first)) {
      // The plane's older coordinates are affine in its newer parameters.
      const int support = _support->GetElement();
      KROSurParam o, pu, pv;
      {
        Bracket b(_model);
        // Three points fix the affine map: the origin and one unit step along each older
        // coordinate.
        o = ParamOn(plane, OlderPoint(support, 0, 0));
        pu = ParamOn(plane, OlderPoint(support, 1, 0));
        pv = ParamOn(plane, OlderPoint(support, 0, 1));
      }
      for (KROFrFNurbsMultiForm& f : forms)
        MapPoles(f, [&](double& u, double& v) {
          // Copies are needed because u is overwritten before v is computed. With o = (10,20), pu
          // = (12,20) and pv = (10,23), the pole (0.5,1) becomes (11,23).
          const double s = u, t = v;
          u = o.GetU() + s * (pu.GetU() - o.GetU()) + t * (pv.GetU() - o.GetU());
          v = o.GetV() + s * (pu.GetV() - o.GetV()) + t * (pv.GetV() - o.GetV());
        });
    }

    double t1, t2;
    kro_zimtopyx::Tolerances(_model, t1, t2);
    double smoothing = std::max(_factory->GetResolution(0), t2);

    // Runs of arcs on one surface, joined.
    struct Stretch {
      // Points into forms, which must not grow or be reordered once the runs are built.
      KROSurface* surface;
      std::vector<const KROFrFNurbsMultiForm*> arcs;
    };
    std::vector<Stretch> runs;
    const KROZimToPyxSurface* blocks = dynamic_cast<const KROZimToPyxSurface*>(_support);
    for (int32_t i = 0; i < arcs; ++i) {
      KROSurface* s = first;
      if (_split) {
        // The surface the arc's patch became: the polynomial translator's
        // table, or (a NURBS support cut at its knots below C2) the block's
        // surface, U index inner.
        long n = 0;
        if (bezier)
          n = bezier->GetNumExplodedSupport(us[i], vs[i]);
        else if (blocks && us[i] >= 1 && us[i] <= blocks->GetNbSurfaceInU() && vs[i] >= 1 &&
                 vs[i] <= blocks->GetNbSurfaceInV())
          n = (vs[i] - 1) * blocks->GetNbSurfaceInU() + us[i];
        if (n < 1 || static_cast<size_t>(n) > _support->GetResults().size())
          Raise(KROInteropMiscError, __FILE__, __LINE__);
        s = dynamic_cast<KROSurface*>(_support->GetResults()[static_cast<size_t>(n - 1)]);
        if (!s) Raise(KROInteropMiscError, __FILE__, __LINE__);
      }
      // Only neighbouring arcs are grouped, which keeps the edge's order: surfaces A, A, B, A make
      // three runs, not two.
      if (runs.empty() || runs.back().surface != s) runs.push_back({s, {}});
      runs.back().arcs.push_back(&forms[static_cast<size_t>(i)]);
    }
    if (runs.empty()) return;
    if (!_split && runs.size() > 1) Raise(KROInteropCurveError, __FILE__, __LINE__);
    std::vector<std::unique_ptr<KROFrFNurbsMultiForm>> joined;
    for (const Stretch& r : runs) {
      // One joined form per run in the same order, so joined[i] belongs to runs[i].
      joined.emplace_back(KROConcatenateNurbsMultiForm(t1, static_cast<int>(r.arcs.size()), r.arcs.data(), nullptr));
      if (!joined.back()) Raise(KROInteropCurveError, __FILE__, __LINE__);
      joined.back()->NormalReparametrisationForC1(0);
    }

    if (_split) {
      for (size_t i = 0; i < joined.size(); ++i) {
        std::vector<double> polygon = joined[i]->Get3DPolygonLength();
        double length = 0;
        for (double l : polygon) length += l;
        // Caps the smoothing at a tenth of the control polygon's length, so that a short piece is
        // not distorted: a length of 0.05 allows at most 0.005.
        smoothing = std::min(smoothing, 0.1 * length);
        Convert(*joined[i], runs[i].surface, smoothing);
      }
      if (!_results.empty()) {
        CheckCurve(dynamic_cast<KROCurve*>(_results.front()), 1, static_cast<int>(_results.size()), t1);
        CheckCurve(dynamic_cast<KROCurve*>(_results.back()), static_cast<int>(_results.size()),
                   static_cast<int>(_results.size()), t1);
      }
    } else {
      KROFrFNurbsMultiForm& form = *joined.front();
      Convert(form, first, smoothing);
      // The form is already smoothed and clamped by Convert, so the halves go straight to
      // ConvertToC2PNurbs. The single pcurve is removed first, since the halves replace it. Limits
      // of 0 and 4 cut at 2.
      if (_results.size() == 1 && _cutIfOne) {
        kro_zimtopyx::RemoveResult(_factory, _results.front());
        _results.clear();
        double a, b;
        form.GetLimits(a, b);
        for (const KROFrFNurbsMultiForm& half : form.Explode({(a + b) / 2}))
          for (KROPNurbs* p : ConvertToC2PNurbs(half, first, _factory)) _results.push_back(p);
      }
      const int count = static_cast<int>(_results.size());
      for (int i = 0; i < count; ++i)
        CheckCurve(dynamic_cast<KROCurve*>(_results[static_cast<size_t>(i)]), i + 1, count, t1);
    }
  }
}
