#include <memory>
#include <vector>

#include "KROContinuation.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROHomotopy.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"
#include "homotopy/KROHomotopyCommon.h"

namespace {

using kro_platform::KROContinuationBranch;
using kro_platform::KROContinuationEngine;
using kro_platform::KROContinuationFunction;

const int kLambda = 6;

// F(u0, v0, u1, v1, u2, v2, lambda) = (Q0 - Q1, Q0 - Q2).
class ThreeOffsets : public KROContinuationFunction {
 public:
  ThreeOffsets(KROSurface* const* s, const KROInitialPoint3Sur& start) : _s(s), _start(start) {}
  int GetNbEquations() const override { return 6; }
  bool Value(const double* x, double* f) const override {
    KROMathPoint q[3];
    for (int i = 0; i < 3; ++i)
      if (!Offset(i, x, q[i])) return false;
    for (int k = 0; k < 2; ++k) {
      const KROMathVector d = q[0] - q[k + 1];
      f[3 * k] = d.GetX();
      f[3 * k + 1] = d.GetY();
      f[3 * k + 2] = d.GetZ();
    }
    return true;
  }
  bool Image(const double* x, double point[3]) const override {
    KROMathPoint q;
    if (!Offset(0, x, q)) return false;
    point[0] = q.GetX();
    point[1] = q.GetY();
    point[2] = q.GetZ();
    return true;
  }
  bool IsPole(const double* x) const override { return PoleSurface(x) >= 0; }
  // The first surface whose normal is not defined at its parameter, -1.
  int PoleSurface(const double* x) const {
    for (int i = 0; i < 3; ++i) {
      KROMathDirection n;
      if (!_s[i]->EvaluateNormal(x[2 * i], x[2 * i + 1], n)) return i;
    }
    return -1;
  }
  // The first surface at a pole of which the point stands (see
  // HomotopyAtPole), -1.
  int PoleSurfaceWithin(const double* x, double resolution) const {
    for (int i = 0; i < 3; ++i)
      if (kro_platform::ga::HomotopyAtPole(_s[i], x[2 * i], x[2 * i + 1], resolution)) return i;
    return -1;
  }
  bool Offset(int i, const double* x, KROMathPoint& q) const {
    const double offset = _start.doneOffsets[i] + x[kLambda] * _start.targetOffsets[i];
    return kro_platform::ga::HomotopyOffsetPoint(_s[i], x[2 * i], x[2 * i + 1], offset, q);
  }

 private:
  KROSurface* const* _s;
  const KROInitialPoint3Sur& _start;
};

}  // namespace

KROHomotopy3Sur::KROHomotopy3Sur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1, KROSurface* s2,
                                 const KROInitialPoint3Sur& start)
    : KROGeoOperator(factory), _s{s0, s1, s2}, _start(start) {
  for (int i = 0; i < 3; ++i) {
    kro_platform::ga::CheckOperatorGeometry(factory, _s[i], "a surface of the homotopy");
    _s[i]->GetLimits(_limits[i]);
    _reached[i] = start.params[i];
  }
}

void KROHomotopy3Sur::SetLimits(int i, const KROSurLimits& limits) {
  if (i < 0 || i > 2) KRORaiseGeoOpIn("GeoOpInIndex", "the surface index must be 0, 1 or 2");
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits are empty");
  _limits[i] = limits;
  SetRun(false);
}

void KROHomotopy3Sur::Run() {
  _diagnostic = 0;
  _lambda = 0.0;
  _pole = -1;
  for (int i = 0; i < 3; ++i) {
    _iso[i] = 0;
    _reached[i] = _start.params[i];
  }
  ThreeOffsets fn(_s, _start);
  KROContinuationEngine engine(fn);
  const double res = GetTolerance();
  kro_platform::ga::ConfigureHomotopy(engine, res, kLambda);
  double low[7], high[7];
  for (int i = 0; i < 3; ++i) kro_platform::ga::SurfaceBox(_limits[i], low + 2 * i, high + 2 * i);
  low[kLambda] = 0.0;
  high[kLambda] = 1.0;
  engine.SetBounds(low, high);
  std::vector<double> x(7, 0.0);
  for (int i = 0; i < 3; ++i) {
    x[2 * i] = _start.params[i].GetU();
    x[2 * i + 1] = _start.params[i].GetV();
  }
  SetRun(true);
  const int startPole = fn.PoleSurfaceWithin(x.data(), res);
  if (startPole >= 0) {
    _diagnostic = KROHomStop | KROHomStartFromPole;
    _pole = startPole;
    return;
  }
  KROContinuationBranch b;
  _diagnostic = kro_platform::ga::TraceHomotopy(engine, fn, x, kLambda, res, b);
  if (_diagnostic) return;
  const std::vector<double>& e = b.points.back().x;
  for (int i = 0; i < 3; ++i) _reached[i] = KROSurParam(e[2 * i], e[2 * i + 1]);
  fn.Offset(0, e.data(), _point);
  int unknown = -1, atHigh = 0;
  _diagnostic = kro_platform::ga::HomotopyEnd(b, kLambda, unknown, atHigh);
  _lambda = _diagnostic ? e[kLambda] : 1.0;
  if (unknown >= 0) {
    const int i = unknown / 2;
    _iso[i] = kro_platform::ga::HomotopyBorderStop(_s[i], unknown % 2 == 0, atHigh, e[unknown], res, _diagnostic);
  }
  // A branch that stops short of the targets with no border reached, where
  // a surface degenerates, stopped at its pole: the engine's solutions
  // become singular there before a step lands on it.
  if (_diagnostic == KROHomStop && unknown < 0 && fn.PoleSurfaceWithin(e.data(), res) >= 0)
    _diagnostic |= KROHomGoToPole;
  if (_diagnostic & KROHomGoToPole) {
    _pole = fn.PoleSurface(e.data());
    if (_pole < 0) _pole = fn.PoleSurfaceWithin(e.data(), res);
  }
}

int KROHomotopy3Sur::GetDiagnostic() const {
  CheckRun();
  return _diagnostic;
}

double KROHomotopy3Sur::GetReachedLambda() const {
  CheckRun();
  return _lambda;
}

KROMathPoint KROHomotopy3Sur::GetReachedPoint() const {
  CheckRun();
  return _point;
}

KROSurParam KROHomotopy3Sur::GetReachedParam(int i) const {
  CheckRun();
  if (i < 0 || i > 2) KRORaiseGeoOpIn("GeoOpInIndex", "the surface index must be 0, 1 or 2");
  return _reached[i];
}

double KROHomotopy3Sur::GetReachedOffset(int i) const {
  CheckRun();
  if (i < 0 || i > 2) KRORaiseGeoOpIn("GeoOpInIndex", "the surface index must be 0, 1 or 2");
  return _lambda * _start.targetOffsets[i];
}

int KROHomotopy3Sur::GetIsoStop(int index) const {
  CheckRun();
  if (index < 1 || index > 3) KRORaiseGeoOpIn("GeoOpInIndex", "the iso-stop index must be 1, 2 or 3");
  return _iso[index - 1];
}

int KROHomotopy3Sur::GetPoleSurface() const {
  CheckRun();
  return _pole;
}

KROHomotopy3Sur* CreateHomotopy3Sur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1, KROSurface* s2,
                                    const KROInitialPoint3Sur& start, KROSkillValue skill) {
  std::unique_ptr<KROHomotopy3Sur> op(new KROHomotopy3Sur(factory, s0, s1, s2, start));
  if (skill == 0) op->Run();
  return op.release();
}
