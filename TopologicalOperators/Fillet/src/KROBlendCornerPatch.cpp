// The corner patch of three fillets at a right-angled corner, in closed
// form: the offset by the smallest radius r of the sum of three discs, one
// square to each edge, of radii r_k - r (see the header for the frame and
// the properties). Set checks the corner and fixes the setbacks; the
// queries evaluate the closed forms, nothing is approximated.
#include "KROBlendCornerPatch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAxes = 3;

// The two indices other than k, in increasing order.
void Others(int k, int& i, int& j) {
  i = k == 0 ? 1 : 0;
  j = k == 2 ? 1 : 2;
}

}  // namespace

bool KROBlendCornerPatch::Set(const KROMathPoint& corner, const KROMathVector edges[3], const double radii[3],
                              double resolution) {
  _set = false;
  double largest = 0;
  for (int k = 0; k < kAxes; ++k) {
    if (!(radii[k] > resolution)) return false;
    largest = std::max(largest, radii[k]);
  }
  for (int k = 0; k < kAxes; ++k) {
    const double length = edges[k].Norm();
    if (!(length > resolution)) return false;
    _edges[k] = edges[k] / length;
  }
  // At right angles: the deviation over the largest radius within the
  // resolution.
  for (int k = 0; k < kAxes; ++k) {
    int i = 0, j = 0;
    Others(k, i, j);
    if (std::fabs(_edges[i] * _edges[j]) * largest > resolution) return false;
  }
  _corner = corner;
  _ball = std::min({radii[0], radii[1], radii[2]});
  for (int k = 0; k < kAxes; ++k) {
    _radii[k] = radii[k];
    int i = 0, j = 0;
    Others(k, i, j);
    _setbacks[k] = radii[i] + radii[j] - _ball;
  }
  _set = true;
  return true;
}

KROMathPoint KROBlendCornerPatch::ToWorld(const double q[3]) const {
  return _corner + _edges[0] * q[0] + _edges[1] * q[1] + _edges[2] * q[2];
}

void KROBlendCornerPatch::GetEndArc(int k, KROMathPoint& centre, KROMathPoint& onFirst, KROMathPoint& onSecond) const {
  int i = 0, j = 0;
  Others(k, i, j);
  double q[kAxes];
  q[k] = _setbacks[k];
  q[i] = _radii[k];
  q[j] = _radii[k];
  centre = ToWorld(q);
  q[i] = 0;
  onFirst = ToWorld(q);
  q[i] = _radii[k];
  q[j] = 0;
  onSecond = ToWorld(q);
}

void KROBlendCornerPatch::GetGapArc(int k, KROMathPoint& centre, KROMathPoint& onFirst, KROMathPoint& onSecond) const {
  int i = 0, j = 0;
  Others(k, i, j);
  double q[kAxes];
  q[k] = 0;
  q[i] = _setbacks[i];
  q[j] = _setbacks[j];
  centre = ToWorld(q);
  onFirst = GapPoint(k, 0);
  onSecond = GapPoint(k, KROPI / 2);
}

KROMathPoint KROBlendCornerPatch::GapPoint(int k, double a) const {
  int i = 0, j = 0;
  Others(k, i, j);
  const double rho = GetGapRadius(k);
  double q[kAxes];
  q[k] = 0;
  q[i] = _setbacks[i] - rho * std::sin(a);
  q[j] = _setbacks[j] - rho * std::cos(a);
  return ToWorld(q);
}

bool KROBlendCornerPatch::Evaluate(const double nu[3], KROMathPoint& point, KROMathVector& normal) const {
  if (!_set) return false;
  double length = 0;
  int zeros = 0;
  for (int k = 0; k < kAxes; ++k) {
    if (!(nu[k] >= 0)) return false;
    if (nu[k] == 0) ++zeros;
    length += nu[k] * nu[k];
  }
  if (zeros > 1) return false;
  length = std::sqrt(length);
  double unit[kAxes], q[kAxes];
  for (int k = 0; k < kAxes; ++k) {
    unit[k] = nu[k] / length;
    q[k] = _setbacks[k] - _ball * unit[k];
  }
  // Each disc's support point: nu without its own coordinate, turned unit.
  for (int k = 0; k < kAxes; ++k) {
    int i = 0, j = 0;
    Others(k, i, j);
    const double across = std::hypot(unit[i], unit[j]);
    const double rho = GetGapRadius(k);
    q[i] -= rho * unit[i] / across;
    q[j] -= rho * unit[j] / across;
  }
  point = ToWorld(q);
  normal = -(_edges[0] * unit[0] + _edges[1] * unit[1] + _edges[2] * unit[2]);
  return true;
}
