// Radial sort of curves about a point of a surface.
#include "KROKernelTolerances.h"
#include "KRORadialSortOperator.h"

#include <algorithm>
#include <cmath>

#include "KROEdge.h"
#include "KROKernelErrors.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTopEdgeGeometry.h"

KRORadialSortOperator::KRORadialSortOperator(KROSurface* surface) : _surface(surface) {}

KRORadialSortOperator::~KRORadialSortOperator() = default;

// Answers 0 and adds nothing when the edge has no pcurve on the surface.
int KRORadialSortOperator::AppendEdge(KROEdge* edge, int16_t vertexSide, int32_t key) {
  KROPCurve* pc = kro_topoops::PCurveOfEdgeOn(edge, _surface);
  if (!pc) return 0;
  double s0 = 0.0, s1 = 0.0;
  kro_topoops::EdgeParamsOnPCurve(edge, pc, s0, s1);
  const double at = vertexSide >= 0 ? s0 : s1;
  const double away = vertexSide >= 0 ? s1 : s0;
  // The orientation makes the tangent leave the point: with s0 = 2, s1 = 5 and a negative side,
  // the curve is taken at 5 and runs towards 2, giving -1.
  AppendEdge(pc, away >= at ? 1 : -1, at, key);
  return 1;
}

void KRORadialSortOperator::AppendEdge(KROPCurve* pcurve, int16_t orientation, double parameter, int32_t key) {
  _entries.push_back({pcurve, orientation, parameter, key});
  // A new curve makes the earlier order stale, so Next raises until Run succeeds again.
  _done = false;
}

int KRORadialSortOperator::Run() {
  _sorted.clear();
  _done = false;
  if (_entries.empty()) return 0;
  struct Keyed {
    double angle, curvature;
    int32_t key;
  };
  std::vector<Keyed> keyed;
  for (const Entry& e : _entries) {
    if (!e.pcurve) return 0;
    KROMathPoint2D p;
    KROMathVector2D d1, d2;
    e.pcurve->EvaluateUV(e.parameter, &p, &d1, &d2);
    const double tx = e.orientation * d1.GetX(), ty = e.orientation * d1.GetY();
    const double n = std::sqrt(tx * tx + ty * ty);
    // A zero tangent has no direction to sort by, so the whole sort fails.
    if (n <= 0.0) return 0;
    double a = std::atan2(ty, tx);
    // Brings the angle from atan2 into one turn from 0: -pi/2 becomes 3 pi/2.
    if (a < 0.0) a += 2.0 * KROPI;
    // Signed curvature in the leaving direction. Only the tangent takes the orientation, since
    // reversing a curve leaves its second derivative unchanged.
    keyed.push_back({a, (tx * d2.GetY() - ty * d2.GetX()) / (n * n * n), e.key});
  }
  // Curves leaving in the same direction up to rounding are ordered by curvature; full ties keep
  // the order of appending.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (std::fabs(a.angle - b.angle) > kro_tol::kRelativeRounding) return a.angle < b.angle;
    return a.curvature < b.curvature;
  });
  for (const Keyed& k : keyed) _sorted.push_back(k.key);
  _done = true;
  return 1;
}

int32_t KRORadialSortOperator::Next(int32_t key) const {
  if (!_done) KRORaiseTopObIn("TopObInNotFound", "the radial sort has not run");
  const auto it = std::find(_sorted.begin(), _sorted.end(), key);
  if (it == _sorted.end()) KRORaiseTopObIn("TopObInNotFound", "the key is not among the sorted curves");
  const size_t n = _sorted.size(), i = static_cast<size_t>(it - _sorted.begin());
  // The order is a ring: the last key is followed by the first. Adding n before subtracting 1
  // keeps the unsigned index from wrapping at 0.
  return _sign > 0 ? _sorted[(i + 1) % n] : _sorted[(i + n - 1) % n];
}
