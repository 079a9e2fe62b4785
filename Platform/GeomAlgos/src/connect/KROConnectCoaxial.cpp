// The constant ball between two surfaces of revolution about one axis (a
// plane normal to it counts as one): every solution is a loop turning
// about the axis, its sections the meridian one turned. The meridian
// section is the seed of the offsets' intersection (closed form for these
// kinds) corrected onto the equations; the loop's points are that section
// turned by angles fine enough for the chords of the centres' circle to
// stay within half the resolution: a surface's u (its angle times the scale of
// its arc length) moves by the angle, its v stays; a plane's (u, v) turn
// about the axis's foot. No march is needed. The sections turned are
// checked on the equations at a quarter turn and every point inside the
// limits; anything else (a part of a turn, a plane whose parameters are
// not orthonormal, a ball centred on the axis) is left to the march.
#include <cmath>
#include <vector>

#include "KROAxialSurface.h"
#include "KROConnect.h"
#include "KROConnectFunctions.h"
#include "KROContinuation.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"

namespace {

// The chords' share of the resolution.
constexpr double kChordShare = 0.5;

// How a support's parameters turn with the angle about the axis.
struct Turning {
  bool plane = false;
  double sense = 1.0;  // the support's turning against the axis's
  double scale = 1.0;  // u = scale x angle (surfaces of revolution)
  double foot[2] = {0.0, 0.0};  // the axis's foot in a plane's parameters
};

}  // namespace

bool KROConnect::SolveCoaxial() {
  using namespace kro_platform;
  if (!_twoSurfaces || !(_radius > 0.0) || NbUnknowns() != 4 || !_starts.empty()) return false;
  const double res = GetTolerance(), angular = GetFactory()->GetResolution(1);
  // The common axis: of the first support of revolution.
  const KROAxialSurface* axial[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    if (_s[k]->IsATypeOf(KROTypeCylinder) || _s[k]->IsATypeOf(KROTypeCone) || _s[k]->IsATypeOf(KROTypeSphere) ||
        _s[k]->IsATypeOf(KROTypeTorus))
      axial[k] = dynamic_cast<const KROAxialSurface*>(_s[k]);
    else if (!_s[k]->IsATypeOf(KROTypePlane))
      return false;
  }
  const KROAxialSurface* first = axial[0] ? axial[0] : axial[1];
  if (!first) return false;
  const KROMathAxis frame = first->GetAxis();
  const KROMathPoint origin = frame.GetOrigin();
  const KROMathVector axis(frame.GetThirdDirection());
  auto offAxis = [&](const KROMathPoint& p) {
    const KROMathVector w = p - origin;
    return (w - axis * (w * axis)).Norm();
  };
  Turning turn[2];
  for (int k = 0; k < 2; ++k) {
    if (axial[k]) {
      const KROMathAxis own = axial[k]->GetAxis();
      const double along = KROMathVector(own.GetThirdDirection()) * axis;
      if (!(std::fabs(along) >= std::cos(angular)) || offAxis(own.GetOrigin()) > res) return false;
      if (!_s[k]->IsUPeriodic()) return false;
      turn[k].sense = along > 0.0 ? 1.0 : -1.0;
      turn[k].scale = _s[k]->GetUPeriod() / KRO2PI;
      // A whole turn within the limits.
      if (_run[k].GetUMax() - _run[k].GetUMin() < _s[k]->GetUPeriod() - res) return false;
    } else {
      KROMathPoint p;
      KROMathVector su, sv;
      _s[k]->Evaluate(0.0, 0.0, &p, &su, &sv);
      const double rounding = ga::kAccumulatedRounding;
      if (std::fabs(su.Norm() - 1.0) > rounding || std::fabs(sv.Norm() - 1.0) > rounding ||
          std::fabs(su * sv) > rounding)
        return false;
      const KROMathVector n = su ^ sv;
      if (!(std::fabs(n * axis) >= std::cos(angular))) return false;
      turn[k].plane = true;
      turn[k].sense = n * axis > 0.0 ? 1.0 : -1.0;
      const KROMathVector w = origin - p;
      turn[k].foot[0] = w * su;
      turn[k].foot[1] = w * sv;
    }
  }
  // The section x turned by the angle a, and its derivative in a.
  auto turned = [&](const std::vector<double>& x, double a, std::vector<double>& y, std::vector<double>* dy) {
    y = x;
    if (dy) dy->assign(4, 0.0);
    for (int k = 0; k < 2; ++k) {
      const size_t i = 2 * static_cast<size_t>(k);
      const double s = turn[k].sense * a;
      if (turn[k].plane) {
        const double du = x[i] - turn[k].foot[0], dv = x[i + 1] - turn[k].foot[1], c = std::cos(s), sn = std::sin(s);
        y[i] = turn[k].foot[0] + c * du - sn * dv;
        y[i + 1] = turn[k].foot[1] + sn * du + c * dv;
        if (dy) {
          (*dy)[i] = turn[k].sense * (-sn * du - c * dv);
          (*dy)[i + 1] = turn[k].sense * (c * du - sn * dv);
        }
      } else {
        y[i] = x[i] + turn[k].scale * s;
        if (dy) (*dy)[i] = turn[k].scale * turn[k].sense;
      }
    }
  };
  std::vector<double> low(4), high(4), period(4, 0.0);
  _fn->GetBox(_run, low.data(), high.data(), period.data());
  KROContinuationEngine engine(*_fn);
  std::vector<std::vector<std::vector<double>>> loops, slopes;
  std::vector<KROMathPoint> centres;
  for (std::vector<double> x : _fn->Seeds(GetFactory(), _run)) {
    if (!engine.Correct(x)) return false;
    const KROMathPoint c = GetCentre(x);
    bool known = false;
    for (const KROMathPoint& other : centres)
      known = known || (std::fabs(offAxis(c) - offAxis(other)) <= res && std::fabs((c - other) * axis) <= res);
    if (known) continue;
    const double rho = offAxis(c);
    if (!(rho > res)) return false;
    // Chords of the centres' circle within half the resolution (the pieces'
    // parameter is the length of the centres' polyline, within half the
    // resolution of the circle's over half a turn; between a plane and a
    // cylinder or cone, the circle's own arc length).
    const double chord = kChordShare * res;
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - chord / rho));
    const int n = std::max(8, static_cast<int>(std::ceil(KRO2PI / step)));
    std::vector<std::vector<double>> points(static_cast<size_t>(n) + 1), tangents(static_cast<size_t>(n) + 1);
    for (int j = 0; j <= n; ++j) {
      std::vector<double>& y = points[static_cast<size_t>(j)];
      turned(x, KRO2PI * j / n, y, &tangents[static_cast<size_t>(j)]);
      // Inside the limits (a periodic direction is followed round).
      for (size_t i = 0; i < 4; ++i)
        if (!(period[i] > 0.0) && (y[i] < low[i] - res || y[i] > high[i] + res)) return false;
    }
    // The turned section solves the equations.
    std::vector<double> q, f(static_cast<size_t>(_fn->GetNbEquations()));
    turned(x, 0.5 * KROPI, q, nullptr);
    if (!_fn->Value(q.data(), f.data())) return false;
    for (double v : f)
      if (std::fabs(v) > res) return false;
    centres.push_back(c);
    loops.push_back(std::move(points));
    slopes.push_back(std::move(tangents));
  }
  if (loops.empty()) return false;
  for (size_t i = 0; i < loops.size(); ++i) AddCut(std::move(loops[i]), std::move(slopes[i]), true, true);
  return true;
}
