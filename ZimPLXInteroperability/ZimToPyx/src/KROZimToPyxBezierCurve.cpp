// Polynomial curves: arcs -> one form -> C1 and polygon-length
// reparametrisation -> knot removal -> C2 NURBS curves; parabolas and
// hyperbolas through a polynomial copy.
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KROScopeExit.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCommon.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Raise;
using kro_zimtopyx::Tolerances;

// Spans replaced by the control polygon's lengths when some span and its
// polygon differ by more than a factor 10.
void CorrectParameterization(KROFrFNurbsMultiForm& form) {
  KROKnotVector k = form.GetKnotVector();
  std::vector<double> knots;
  if (!kro_zimtopyx::PolygonKnots(k, form.Get3DPolygonLength(), knots)) return;
  k.SetNonUniformKnotVector(knots, k.GetMultiplicities());
  std::vector<double> weights = form.GetWeights();
  form = KROFrFNurbsMultiForm(3, form.GetPoles(), k, form.IsRational() ? &weights : nullptr);
}

// Interior knots where the curvature jumps by a factor 2 or more, or where
// a first derivative vanishes: kept by the knot removal.
std::vector<double> KeptKnots(const KROFrFNurbsMultiForm& form) {
  const KROKnotVector k = form.GetKnotVector();
  std::vector<double> kept;
  for (int b = 2; b < k.GetNbKnots(); ++b) {
    double curvature[2];
    bool vanishing = false;
    for (int side = 0; side < 2; ++side) {
      // Just inside each arc: the form answers the arc's own derivatives.
      const double t = k.GetKnot(b) + (side ? 1 : -1) * KROSqrtEpsg * (k.GetKnot(b + side) - k.GetKnot(b - 1 + side));
      double p[3], d1[3], d2[3];
      form.Evaluate(t, p, d1, d2);
      const double n = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
      if (n <= KROEpsilon) vanishing = true;
      const double c[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
      curvature[side] = n > 0 ? std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / (n * n * n) : 0;
    }
    const double high = std::max(curvature[0], curvature[1]), low = std::min(curvature[0], curvature[1]);
    if (vanishing || !(high < KROEpsilon || high < 2 * low)) kept.push_back(k.GetKnot(b));
  }
  return kept;
}

// The older curve's end points, from its arcs.
void OlderEnds(NOVRAModel* model, int element, KROMathPoint& start, KROMathPoint& end) {
  int32_t arcs = 0, order = 0, dim = 0, code = 0;
  KROLegacyWorkArea area;
  {
    Bracket b(model);
    v4creq(model, element, arcs, order, dim, area, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  const double* c = lecwar(area);
  const double* last = c + static_cast<size_t>((arcs - 1) * order * 3);
  double e[3] = {0, 0, 0};
  for (int j = 0; j < order; ++j)
    for (int x = 0; x < 3; ++x) e[x] += last[j * 3 + x];
  start = KROMathPoint(c[0], c[1], c[2]);
  end = KROMathPoint(e[0], e[1], e[2]);
  detes(area);
}

}  // namespace

KROZimToPyxBezierCurve::KROZimToPyxBezierCurve(NOVRAModel*& model, int element, KROGeoFactory* factory, int flag)
    : KROZimToPyx(model, element, factory) {}

KROFrFNurbsMultiForm* KROZimToPyxBezierCurve::ComputeMultiFormFromZimCurve() {
  int32_t arcs = 0, order = 0, dim = 0, code = 0;
  KROLegacyWorkArea area;
  {
    Bracket b(_model);
    v4creq(_model, _element, arcs, order, dim, area, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  KROScopeExit freeArea([&] { detes(area); });
  double t1, t2;
  Tolerances(_model, t1, t2);
  // The arcs make one form at once; each must start within the point
  // tolerance of where the one before ends.
  const double* c = lecwar(area);
  const size_t block = static_cast<size_t>(order) * 3;
  for (int a = 1; a < arcs; ++a) {
    const double* before = c + (a - 1) * block;
    double gap = 0;
    for (int x = 0; x < 3; ++x) {
      double end = 0;
      for (int j = 0; j < order; ++j) end += before[j * 3 + x];
      gap += (end - c[a * block + x]) * (end - c[a * block + x]);
    }
    if (std::sqrt(gap) > t1) Raise(KROInteropCurveError, __FILE__, __LINE__);
  }
  return new KROFrFNurbsMultiForm(arcs, 3, order - 1, c);
}

void KROZimToPyxBezierCurve::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  std::unique_ptr<KROFrFNurbsMultiForm> form(ComputeMultiFormFromZimCurve());
  form->NormalReparametrisationForC1(0);
  CorrectParameterization(*form);
  double t1, t2;
  Tolerances(_model, t1, t2);
  const double tol = std::max(_factory->GetResolution(0), t2);
  if (form->GetKnotVector().GetNbKnots() > 2) {
    const std::vector<double> kept = KeptKnots(*form);
    const int interior = form->GetKnotVector().GetNbKnots() - 2;
    if (kept.empty())
      form->OptimiseContinuities(tol, 0, 0, nullptr);
    else if (static_cast<int>(kept.size()) < interior)
      form->OptimiseContinuities(tol, 0, static_cast<int>(kept.size()), kept.data());
  }
  int count = 0;
  std::vector<KRONurbsCurve*> curves = form->ConvertToC2NurbsCurves(_factory, count, 0);
  // Everything made goes again when the ends do not meet the older curve's.
  {
    KROScopeExit undo(KROOnError, [&] {
      for (KRONurbsCurve* c : curves) _factory->Remove(c, 0);
    });
    KROMathPoint start, end;
    OlderEnds(_model, _element, start, end);
    KROCrvLimits first, last;
    curves.front()->GetLimits(first);
    curves.back()->GetLimits(last);
    if (curves.front()->EvalPoint(first.GetLowValue()).DistanceTo(start) > t1 ||
        curves.back()->EvalPoint(last.GetHighValue()).DistanceTo(end) > t1)
      Raise(KROInteropCurveError, __FILE__, __LINE__);
  }
  for (KRONurbsCurve* c : curves) Append(c);
}

KROZimToPyxConicByPolynomial::KROZimToPyxConicByPolynomial(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {
  int32_t count = 0, code = 0;
  std::vector<double> values;
  {
    Bracket b(_model);
    girclg(_model, _element, count, code);
    if (!code) gircrv(_model, _element, count, values, code);
    if (!code) giwcrv(_model, values, _copy, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
  _sub.reset(new KROZimToPyxBezierCurve(model, _copy, factory, 0));
}

KROZimToPyxConicByPolynomial::~KROZimToPyxConicByPolynomial() {
  _sub.reset();
  if (!_copy) return;
  // The copy goes with the translator; a failure is reported, never raised.
  kro_zimtopyx::EraseMade(_model, _copy, "the polynomial copy");
}

void KROZimToPyxConicByPolynomial::Run(KROZimToPyxHashTable& table) {
  if (RunDone() || !_sub) return;
  _sub->Run(table);
  _results = _sub->GetResults();
}
