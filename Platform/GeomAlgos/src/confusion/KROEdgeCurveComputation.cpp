// Edge-curve computation. The paired ends are compared in space (two closed
// curves, whose ends meet either way, paired by their tangents at the
// start); then each stretch is proven to lie within the tolerance of the
// other by the coincidence core (control hulls subdivided until every piece
// is within or one of its points is not); the kernel's merged edge curve
// then holds the two, with the first as reference over its stretch and the
// second's parameter transfer searched by the kernel within the tolerance.
#include "KROEdgeCurveComputation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROLargestDistance.h"

namespace {

// Sets a curve's current limits for a scope and puts the old ones back.
class LimitsScope {
 public:
  LimitsScope(KROCurve* c, double lo, double hi) : _c(c) {
    c->GetLimits(_old);
    c->SetLimits(KROCrvLimits(KROCrvParam(lo, c), KROCrvParam(hi, c)));
  }
  ~LimitsScope() { _c->SetLimits(_old); }
  LimitsScope(const LimitsScope&) = delete;
  LimitsScope& operator=(const LimitsScope&) = delete;

 private:
  KROCurve* _c;
  KROCrvLimits _old;
};

}  // namespace

KROEdgeCurveComputation::KROEdgeCurveComputation(KROGeoFactory* factory, KROCurve* first, KROCurve* second)
    : KROGeoOperator(factory), _first(first), _second(second) {
  if (!first || !second) KRORaiseGeoOpIn("GeoOpInNullCurve", "a curve is null");
  if (first == second) KRORaiseGeoOpIn("GeoOpInCurve", "the two curves are the same");
}

KROEdgeCurveComputation::~KROEdgeCurveComputation() { Drop(); }

void KROEdgeCurveComputation::Drop() {
  if (_result && !_read && GetFactory()->GetObjectByTag(_tag) == _result)
    kro_platform::ga::RemoveUnread(GetFactory(), _result, {_first, _second});
  _result = nullptr;
  _read = false;
  _orientation = 0;
  SetRun(false);
}

void KROEdgeCurveComputation::SetLimits(const KROCrvParam& firstStart, const KROCrvParam& firstEnd,
                                        const KROCrvParam& secondStart, const KROCrvParam& secondEnd) {
  if (firstStart.GetParam() == firstEnd.GetParam() || secondStart.GetParam() == secondEnd.GetParam())
    KRORaiseGeoOpIn("GeoOpInEmptyLimits", "a stretch holds a single parameter");
  _s1 = firstStart.GetParam();
  _e1 = firstEnd.GetParam();
  _s2 = secondStart.GetParam();
  _e2 = secondEnd.GetParam();
  _limitsSet = true;
  Drop();
}

void KROEdgeCurveComputation::Run() {
  Drop();
  const double tol = GetTolerance();
  double s1 = _s1, e1 = _e1, s2 = _s2, e2 = _e2;
  if (!_limitsSet) {
    KROCrvLimits l1, l2;
    _first->GetLimits(l1);
    _second->GetLimits(l2);
    s1 = l1.GetLowValue();
    e1 = l1.GetHighValue();
    s2 = l2.GetLowValue();
    e2 = l2.GetHighValue();
    if (_first->EvalPoint(s1).DistanceTo(_second->EvalPoint(s2)) > tol) {
      std::swap(s2, e2);
    } else if (_first->EvalPoint(e1).DistanceTo(_first->EvalPoint(s1)) <= tol &&
               _second->EvalPoint(e2).DistanceTo(_second->EvalPoint(s2)) <= tol) {
      // Two closed curves from one point: their ends pair either way, so
      // their tangents there tell whether the second runs the way of the
      // first (a null tangent tells nothing: the pairing stays).
      KROMathPoint p;
      KROMathVector d1, d2;
      _first->Evaluate(s1, &p, &d1);
      _second->Evaluate(s2, &p, &d2);
      if (d1 * d2 < 0.0) std::swap(s2, e2);
    }
  }
  SetRun(true);
  if (_first->EvalPoint(s1).DistanceTo(_second->EvalPoint(s2)) > tol ||
      _first->EvalPoint(e1).DistanceTo(_second->EvalPoint(e2)) > tol)
    return;
  const KROCrvLimits l1(KROCrvParam(std::min(s1, e1), _first), KROCrvParam(std::max(s1, e1), _first));
  const KROCrvLimits l2(KROCrvParam(std::min(s2, e2), _second), KROCrvParam(std::max(s2, e2), _second));
  if (!kro_platform::ga::CurveWithinCurve(_second, l2, _first, l1, tol) ||
      !kro_platform::ga::CurveWithinCurve(_first, l1, _second, l2, tol))
    return;
  const int16_t orientation = (e1 - s1) * (e2 - s2) > 0.0 ? 1 : -1;
  KROCurve* curves[2] = {_first, _second};
  const int16_t orientations[2] = {1, orientation};
  KROEdgeCurve* ec = nullptr;
  {
    LimitsScope scope(_first, l1.GetLowValue(), l1.GetHighValue());
    ec = GetFactory()->CreateMergedCurve(2, curves, orientations, tol);
  }
  _result = ec;
  _tag = ec->GetPersistentTag();
  _orientation = orientation;
}

KROEdgeCurve* KROEdgeCurveComputation::GetResult() {
  CheckRun();
  if (_result) _read = true;
  return _result;
}

int KROEdgeCurveComputation::GetRelativeOrientation() const {
  CheckRun();
  return _orientation;
}

KROEdgeCurveComputation* CreateEdgeCurveComputation(KROGeoFactory* factory, KROCurve* first, KROCurve* second,
                                                    KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(new KROEdgeCurveComputation(factory, first, second), skill);
}
