#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROContinuation.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROHomotopy.h"
#include "KROMathDirection.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"
#include "homotopy/KROHomotopyCommon.h"

namespace {

using kro_platform::KROContinuationBranch;
using kro_platform::KROContinuationEngine;
using kro_platform::KROContinuationFunction;

const int kT = 0, kLambda = 3;
// Most Gauss-Newton steps of a seeded foot before the search takes over.
const int kFootSteps = 8;

// F(t, u, v, lambda) = X(t, lambda) - S(u, v) - (d + lambda D) N(u, v).
class CurveAgainstSurface : public KROContinuationFunction {
 public:
  CurveAgainstSurface(const KROCurve* e, const KROSurface* s0, const KROSurface* s1, const KROSurface* s,
                      const KROInitialPointCrvSur& start, double res)
      : _e(e), _s0(s0), _s1(s1), _s(s), _start(start), _res(res) {}
  int GetNbEquations() const override { return 3; }
  bool Value(const double* x, double* f) const override {
    KROMathPoint a, b;
    if (!CurveSide(x[kT], x[kLambda], a) || !SurfaceSide(x, b)) return false;
    const KROMathVector d = a - b;
    f[0] = d.GetX();
    f[1] = d.GetY();
    f[2] = d.GetZ();
    return true;
  }
  bool Image(const double* x, double point[3]) const override {
    KROMathPoint b;
    if (!SurfaceSide(x, b)) return false;
    point[0] = b.GetX();
    point[1] = b.GetY();
    point[2] = b.GetZ();
    return true;
  }
  bool IsPole(const double* x) const override {
    KROMathDirection n;
    return !_s->EvaluateNormal(x[1], x[2], n);
  }
  // The foot of E(t) on a support (within its maximal limits: E may run
  // past the support's face), and its normal there. E lies on its
  // supports, so its feet move with t: from the foot of the last t on the
  // same support, Gauss-Newton steps on S(u, v) = p reach the nearest point
  // without a search of the whole surface. A seeded foot is kept only when
  // it settles inside the maximal limits within the resolution of p;
  // otherwise (and for the first t) the projection searches the limits.
  struct Seed {
    bool known = false;
    KROSurParam uv;
  };
  static bool Foot(const KROSurface* support, const KROMathPoint& p, KROSurParam& uv, KROMathDirection& n) {
    KROSurLimits m;
    support->GetMaxLimits(m);
    return support->GetParamOfPoint(p, uv, &m) && support->EvaluateNormal(uv.GetU(), uv.GetV(), n);
  }
  bool Foot(const KROSurface* support, Seed& seed, const KROMathPoint& p, KROSurParam& uv,
            KROMathDirection& n) const {
    KROSurLimits m;
    support->GetMaxLimits(m);
    if (!(seed.known && SeededFoot(support, m, seed.uv, p, uv)) && !support->GetParamOfPoint(p, uv, &m)) {
      seed.known = false;
      return false;
    }
    seed.known = true;
    seed.uv = uv;
    return support->EvaluateNormal(uv.GetU(), uv.GetV(), n);
  }
  bool SeededFoot(const KROSurface* support, const KROSurLimits& m, const KROSurParam& from, const KROMathPoint& p,
                  KROSurParam& uv) const {
    double u0, u1, v0, v1;
    m.GetExtremities(u0, u1, v0, v1);
    const double slack = kro_platform::ga::kSlackShare * _res;
    double u = from.GetU(), v = from.GetV();
    for (int i = 0; i < kFootSteps; ++i) {
      KROMathPoint q;
      KROMathVector su, sv;
      support->Evaluate(u, v, &q, &su, &sv);
      const KROMathVector r = p - q;
      // The normal equations of [Su Sv] (du, dv) = r.
      const double a = su * su, b = su * sv, c = sv * sv, ru = su * r, rv = sv * r;
      const double det = a * c - b * b;
      if (!(det > kro_platform::ga::kDegenerateRatio * a * c) || !std::isfinite(det)) return false;
      const double du = (c * ru - b * rv) / det, dv = (a * rv - b * ru) / det;
      u += du;
      v += dv;
      if (u < u0 - slack || u > u1 + slack || v < v0 - slack || v > v1 + slack) return false;
      if ((su * du + sv * dv).Norm() <= slack) {
        if (support->EvalPoint(u, v).DistanceTo(p) > _res) return false;
        uv = KROSurParam(std::min(u1, std::max(u0, u)), std::min(v1, std::max(v0, v)));
        return true;
      }
    }
    return false;
  }
  bool CurveSide(double t, double lambda, KROMathPoint& q) const {
    // The curve point and its normal depend on t alone: the derivatives
    // in u, v and lambda (and a step retried at the same t) reuse the
    // feet of the last t instead of projecting again.
    if (!_known || t != _knownT) {
      _known = false;
      _knownT = t;
      _knownOk = NormalAt(t, _knownP, _knownN);
      _known = true;
    }
    if (!_knownOk) return false;
    q = _knownP + _knownN * (_start.curveDoneOffset + lambda * _start.curveOffset);
    return true;
  }
  bool NormalAt(double t, KROMathPoint& p, KROMathVector& n) const {
    p = _e->EvalPoint(t);
    KROSurParam uv;
    KROMathDirection n0, n1;
    if (!Foot(_s0, _seed0, p, uv, n0)) return false;
    n = KROMathVector(n0) * _start.sign0;
    if (_s1) {
      // The faces of a smooth edge inside one surface: one foot serves both.
      if (_s1 == _s0)
        n1 = n0;
      else if (!Foot(_s1, _seed1, p, uv, n1))
        return false;
      n = n + KROMathVector(n1) * _start.sign1;
      const double len = n.Norm();
      if (!(len > 0.0)) return false;
      n = n * (1.0 / len);
    }
    return true;
  }
  bool SurfaceSide(const double* x, KROMathPoint& q) const {
    const double offset = _start.doneOffset + x[kLambda] * _start.targetOffset;
    return kro_platform::ga::HomotopyOffsetPoint(_s, x[1], x[2], offset, q);
  }

 private:
  const KROCurve* _e;
  const KROSurface* _s0;
  const KROSurface* _s1;
  const KROSurface* _s;
  const KROInitialPointCrvSur& _start;
  const double _res;
  // The last feet on the curve's supports.
  mutable Seed _seed0, _seed1;
  // The curve side at the last t asked.
  mutable bool _known = false;
  mutable bool _knownOk = false;
  mutable double _knownT = 0.0;
  mutable KROMathPoint _knownP;
  mutable KROMathVector _knownN;
};

}  // namespace

KROHomotopyCrvSur::KROHomotopyCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* s0, KROSurface* s1,
                                     KROSurface* s, const KROInitialPointCrvSur& start)
    : KROGeoOperator(factory), _curve(curve), _s0(s0), _s1(s1), _s(s), _start(start) {
  kro_platform::ga::CheckOperatorGeometry(factory, curve, "the curve of the homotopy");
  kro_platform::ga::CheckOperatorGeometry(factory, s0, "the curve's first surface");
  if (s1) kro_platform::ga::CheckOperatorGeometry(factory, s1, "the curve's second surface");
  kro_platform::ga::CheckOperatorGeometry(factory, s, "the surface of the homotopy");
  curve->GetMaxLimits(_curveLimits);
  s->GetLimits(_limits);
  _t = start.curveParam;
  _reached = start.param;
}

void KROHomotopyCrvSur::SetCurveLimits(const KROCrvLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve limits are empty");
  _curveLimits = limits;
  SetRun(false);
}

void KROHomotopyCrvSur::SetLimits(const KROSurLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits are empty");
  _limits = limits;
  SetRun(false);
}

void KROHomotopyCrvSur::Run() {
  _diagnostic = 0;
  _lambda = 0.0;
  _curveEnd = 0;
  _iso = _iso0 = _iso1 = 0;
  _t = _start.curveParam;
  _reached = _start.param;
  const double res = GetTolerance();
  CurveAgainstSurface fn(_curve, _s0, _s1, _s, _start, res);
  KROContinuationEngine engine(fn);
  kro_platform::ga::ConfigureHomotopy(engine, res, kLambda);
  double low[4], high[4];
  low[kT] = _curveLimits.GetLowValue();
  high[kT] = _curveLimits.GetHighValue();
  kro_platform::ga::SurfaceBox(_limits, low + 1, high + 1);
  low[kLambda] = 0.0;
  high[kLambda] = 1.0;
  engine.SetBounds(low, high);
  std::vector<double> x = {_start.curveParam, _start.param.GetU(), _start.param.GetV(), 0.0};
  SetRun(true);
  if (kro_platform::ga::HomotopyAtPole(_s, x[1], x[2], res)) {
    _diagnostic = KROHomStop | KROHomStartFromPole;
    return;
  }
  KROContinuationBranch b;
  _diagnostic = kro_platform::ga::TraceHomotopy(engine, fn, x, kLambda, res, b);
  if (_diagnostic) return;
  const std::vector<double>& e = b.points.back().x;
  _t = e[kT];
  _reached = KROSurParam(e[1], e[2]);
  fn.SurfaceSide(e.data(), _point);
  int unknown = -1, atHigh = 0;
  _diagnostic = kro_platform::ga::HomotopyEnd(b, kLambda, unknown, atHigh);
  // A stop short of the targets with no bound reached, where S
  // degenerates, is its pole (see KROHomotopy3Sur::Run).
  if (_diagnostic == KROHomStop && unknown < 0 && kro_platform::ga::HomotopyAtPole(_s, e[1], e[2], res))
    _diagnostic |= KROHomGoToPole;
  _lambda = _diagnostic ? e[kLambda] : 1.0;
  if (unknown == kT) {
    // At a curve end, the borders of the curve's surfaces its feet lie on.
    _curveEnd = atHigh ? 2 : 1;
    KROSurLimits l;
    _s0->GetLimits(l);
    _iso0 = kro_platform::ga::HomotopyBorderBits(_s0, l, GetReachedParam0(), res);
    if (_s1) {
      _s1->GetLimits(l);
      _iso1 = kro_platform::ga::HomotopyBorderBits(_s1, l, GetReachedParam1(), res);
    }
  }
  if (unknown == 1 || unknown == 2)
    _iso = kro_platform::ga::HomotopyBorderStop(_s, unknown == 1, atHigh, e[unknown], res, _diagnostic);
}

int KROHomotopyCrvSur::GetDiagnostic() const {
  CheckRun();
  return _diagnostic;
}
double KROHomotopyCrvSur::GetReachedLambda() const {
  CheckRun();
  return _lambda;
}
KROMathPoint KROHomotopyCrvSur::GetReachedPoint() const {
  CheckRun();
  return _point;
}
double KROHomotopyCrvSur::GetReachedCurveParam() const {
  CheckRun();
  return _t;
}
KROSurParam KROHomotopyCrvSur::GetReachedParam0() const {
  CheckRun();
  KROSurParam uv;
  KROMathDirection n;
  CurveAgainstSurface::Foot(_s0, _curve->EvalPoint(_t), uv, n);
  return uv;
}
KROSurParam KROHomotopyCrvSur::GetReachedParam1() const {
  CheckRun();
  KROSurParam uv;
  KROMathDirection n;
  CurveAgainstSurface::Foot(_s1 ? _s1 : _s0, _curve->EvalPoint(_t), uv, n);
  return uv;
}
KROSurParam KROHomotopyCrvSur::GetReachedParam() const {
  CheckRun();
  return _reached;
}
double KROHomotopyCrvSur::GetReachedCurveOffset() const {
  CheckRun();
  return _lambda * _start.curveOffset;
}
double KROHomotopyCrvSur::GetReachedOffset() const {
  CheckRun();
  return _lambda * _start.targetOffset;
}
int KROHomotopyCrvSur::GetReachedCurveEnd() const {
  CheckRun();
  return _curveEnd;
}
int KROHomotopyCrvSur::GetIsoStop(int index) const {
  CheckRun();
  if (index < 1 || index > 3) KRORaiseGeoOpIn("GeoOpInIndex", "the iso-stop index must be 1, 2 or 3");
  return index == 3 ? _iso : index == 1 ? _iso0 : _iso1;
}

KROHomotopyCrvSur* CreateHomotopyCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* s0, KROSurface* s1,
                                        KROSurface* s, const KROInitialPointCrvSur& start, KROSkillValue skill) {
  std::unique_ptr<KROHomotopyCrvSur> op(new KROHomotopyCrvSur(factory, curve, s0, s1, s, start));
  if (skill == 0) op->Run();
  return op.release();
}
