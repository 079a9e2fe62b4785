// The constant ball between two surfaces of revolution about one axis (a
// plane normal to it counts as one): every solution is a loop turning
// about the axis, its sections the meridian one turned. The meridian
// section is the seed of the offsets' intersection (closed form for these
// kinds) corrected onto the equations, or a start point corrected; the
// solution's points are that section turned by angles fine enough for the
// chords of the centres' circle to stay within half the resolution: a
// surface's u (its angle times the scale of its arc length) moves by the
// angle, its v stays; a plane's (u, v) turn about the axis's foot. No march
// is needed. Where a support's window covers part of a turn the solution
// is the arc the turned section sweeps inside it, ending where the window
// ends (where a march would stop); start points cut it there as a march
// from them would. The sections turned are checked on the equations at a
// quarter of the arc and every point inside the limits; anything else (a
// plane whose parameters are not orthonormal, a ball centred on the axis,
// an arc leaving a plane's limits) is left to the march.
#include <algorithm>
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
  if (!_twoSurfaces || !(_radius > 0.0) || NbUnknowns() != 4) return false;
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
  // Whether a direction's window covers a whole period (or has no bounds
  // to keep), and whether a value lies in its window (a periodic one by
  // some shift of periods).
  auto whole = [&](size_t j) { return period[j] > 0.0 && high[j] - low[j] >= period[j] - res; };
  auto inside = [&](size_t j, double v) {
    if (whole(j)) return true;
    if (period[j] > 0.0) v -= std::floor((v - low[j] + res) / period[j]) * period[j];
    return v >= low[j] - res && v <= high[j] + res;
  };
  KROContinuationEngine engine(*_fn);
  std::vector<std::vector<std::vector<double>>> pieces, slopes;
  std::vector<bool> loops;
  std::vector<KROMathPoint> centres;
  const bool started = !_starts.empty();
  for (std::vector<double> x : started ? _starts : _fn->Seeds(GetFactory(), _run)) {
    if (!engine.Correct(x)) return false;
    for (size_t j = 0; j < 4; ++j) {
      if (!inside(j, x[j])) return false;
      // A periodic parameter into its window, so the arc's run in it.
      if (period[j] > 0.0 && !whole(j)) x[j] -= std::floor((x[j] - low[j] + res) / period[j]) * period[j];
    }
    const KROMathPoint c = GetCentre(x);
    bool known = false;
    for (const KROMathPoint& other : centres)
      known = known || (std::fabs(offAxis(c) - offAxis(other)) <= res && std::fabs((c - other) * axis) <= res);
    if (known) continue;
    const double rho = offAxis(c);
    if (!(rho > res)) return false;
    // The angles the section turns by inside every turning window: a
    // surface's u moves by scale x sense x angle from the section's own,
    // taken into its window.
    double from = 0.0, to = KRO2PI;
    bool loop = true;
    for (int k = 0; k < 2; ++k) {
      const size_t i = 2 * static_cast<size_t>(k);
      if (turn[k].plane || whole(i)) continue;
      if (!(period[i] > 0.0)) return false;
      const double lo = (low[i] - x[i]) / turn[k].scale, hi = (high[i] - x[i]) / turn[k].scale;
      const double a0 = turn[k].sense > 0.0 ? lo : -hi, a1 = turn[k].sense > 0.0 ? hi : -lo;
      if (loop) {
        from = a0;
        to = a1;
      } else {
        from = std::max(from, a0);
        to = std::min(to, a1);
      }
      loop = false;
    }
    if (!(to >= from)) return false;
    // Chords of the centres' circle within half the resolution (the pieces'
    // parameter is the length of the centres' polyline, within half the
    // resolution of the circle's over half a turn; between a plane and a
    // cylinder or cone, the circle's own arc length).
    const double chord = kChordShare * res;
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - chord / rho));
    auto arc = [&](double a0, double a1, std::vector<std::vector<double>>& points,
                   std::vector<std::vector<double>>& tangents) {
      const double span = std::fabs(a1 - a0);
      const int n = std::max(loop ? 8 : 1, static_cast<int>(std::ceil(span / step)));
      const double sense = a1 < a0 ? -1.0 : 1.0;
      points.assign(static_cast<size_t>(n) + 1, std::vector<double>());
      tangents.assign(static_cast<size_t>(n) + 1, std::vector<double>());
      for (int j = 0; j <= n; ++j) {
        std::vector<double>& y = points[static_cast<size_t>(j)];
        std::vector<double>& t = tangents[static_cast<size_t>(j)];
        turned(x, a0 + (a1 - a0) * j / n, y, &t);
        for (double& tk : t) tk *= sense;
        // Inside the limits (a periodic direction followed round).
        for (size_t i = 0; i < 4; ++i)
          if (!(period[i] > 0.0) && (y[i] < low[i] - res || y[i] > high[i] + res)) return false;
      }
      return true;
    };
    // The turned section solves the equations.
    std::vector<double> q, f(static_cast<size_t>(_fn->GetNbEquations()));
    turned(x, from + 0.25 * (to - from), q, nullptr);
    if (!_fn->Value(q.data(), f.data())) return false;
    for (double v : f)
      if (std::fabs(v) > res) return false;
    // A start cuts its solution there, behind it then ahead of it in the
    // sense a march from it takes.
    double ahead = 1.0;
    if (started && _cutAtStarts) {
      std::vector<double> along, y, dy;
      if (!engine.Tangent(x, along)) return false;
      turned(x, 0.0, y, &dy);
      double dot = 0.0;
      for (size_t j = 0; j < 4; ++j) dot += along[j] * dy[j];
      ahead = dot < 0.0 ? -1.0 : 1.0;
    }
    std::vector<std::pair<double, double>> spans;
    if (!(started && _cutAtStarts))
      spans.emplace_back(from, to);
    else if (loop)
      spans.emplace_back(0.0, ahead * KRO2PI);
    else if (ahead > 0.0)
      spans = {{from, 0.0}, {0.0, to}};
    else
      spans = {{to, 0.0}, {0.0, from}};
    for (const std::pair<double, double>& sp : spans) {
      // A part of no extent (a start on the window's end) is no solution.
      if (!loop && !(std::fabs(sp.second - sp.first) * rho > res)) continue;
      std::vector<std::vector<double>> points, tangents;
      if (!arc(sp.first, sp.second, points, tangents)) return false;
      pieces.push_back(std::move(points));
      slopes.push_back(std::move(tangents));
      loops.push_back(loop && !(started && _cutAtStarts));
    }
    centres.push_back(c);
  }
  if (pieces.empty()) return false;
  for (size_t i = 0; i < pieces.size(); ++i) AddCut(std::move(pieces[i]), std::move(slopes[i]), loops[i], true);
  return true;
}
