// The tangent directions of the intersection of two surfaces where they
// touch: the roots of the difference of their second fundamental forms.
#include <cmath>
#include <utility>
#include <vector>

#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "intersection/KROSurSurIntersector.h"

namespace kro_platform {

int TrySingularTangents(const KROSurface* s1, double u1, double v1, const KROSurface* s2, double u2, double v2,
                        double dirs[2][4], SingularTangentsFailure* failure) {
  if (failure) *failure = SingularTangentsFailure::None;
  KROMathPoint p;
  KROMathVector a[2], b[2], aa[2], ab[2], bb[2];
  s1->Evaluate(u1, v1, &p, &a[0], &b[0], &aa[0], &ab[0], &bb[0]);
  s2->Evaluate(u2, v2, &p, &a[1], &b[1], &aa[1], &ab[1], &bb[1]);
  for (int k = 0; k < 2; ++k)
    if (a[k].Norm() < KROSqrtEpsg || b[k].Norm() < KROSqrtEpsg) {
      if (failure) *failure = SingularTangentsFailure::Pole;
      return -1;
    }
  KROMathVector n1 = a[0] ^ b[0], n2 = a[1] ^ b[1];
  n1.Normalize();
  n2.Normalize();
  const double sigma = (n1 * n2) >= 0.0 ? 1.0 : -1.0;
  // Second forms: S1's on its own basis, S2's through the least-squares
  // map of S1's directions into S2's parameters, both along n1.
  const double L1 = aa[0] * n1, M1 = ab[0] * n1, N1 = bb[0] * n1;
  const double L2 = aa[1] * n2, M2 = ab[1] * n2, N2 = bb[1] * n2;
  // Map of (du1, dv1) to (du2, dv2): columns for the unit steps.
  double pu[2], pv[2];
  LiftDirection(a[1], b[1], a[0], pu[0], pu[1]);
  LiftDirection(a[1], b[1], b[0], pv[0], pv[1]);
  auto form2 = [&](double x, double y) {
    double du = pu[0] * x + pv[0] * y, dv = pu[1] * x + pv[1] * y;
    return L2 * du * du + 2.0 * M2 * du * dv + N2 * dv * dv;
  };
  // Q(x, y) = II1 - sigma II2 = A x^2 + 2 B x y + C y^2.
  const double q20 = form2(1, 0), q02 = form2(0, 1), q11 = 0.5 * (form2(1, 1) - q20 - q02);
  const double A = L1 - sigma * q20, B = M1 - sigma * q11, C = N1 - sigma * q02;
  const double scale = std::fabs(A) + std::fabs(B) + std::fabs(C);
  const double formScale = std::fabs(L1) + std::fabs(M1) + std::fabs(N1) + std::fabs(L2) + std::fabs(M2) +
                           std::fabs(N2) + ga::kDivisionGuard;
  if (scale <= ga::kAccumulatedRounding * formScale || scale <= ga::kSumRounding) {
    if (failure) *failure = SingularTangentsFailure::Osculating;
    return -1;
  }
  double disc = B * B - A * C;
  std::vector<std::pair<double, double>> sol;
  if (disc < -ga::kRelativeRounding * scale * scale) return 0;
  if (disc < ga::kRelativeRounding * scale * scale) disc = 0.0;
  const double r = std::sqrt(disc);
  if (std::fabs(A) >= std::fabs(C)) {
    sol.push_back({(-B + r) / A, 1.0});
    if (disc > 0.0) sol.push_back({(-B - r) / A, 1.0});
  } else {
    sol.push_back({1.0, (-B + r) / C});
    if (disc > 0.0) sol.push_back({1.0, (-B - r) / C});
  }
  int n = 0;
  for (const auto& d : sol) {
    KROMathVector t = a[0] * d.first + b[0] * d.second;
    double len = t.Norm();
    if (len <= 0.0) continue;
    double x = d.first / len, y = d.second / len;
    dirs[n][0] = x;
    dirs[n][1] = y;
    dirs[n][2] = pu[0] * x + pv[0] * y;
    dirs[n][3] = pu[1] * x + pv[1] * y;
    ++n;
  }
  return n;
}

int SingularTangents(const KROSurface* s1, double u1, double v1, const KROSurface* s2, double u2, double v2,
                     double dirs[2][4]) {
  SingularTangentsFailure failure = SingularTangentsFailure::None;
  const int n = TrySingularTangents(s1, u1, v1, s2, u2, v2, dirs, &failure);
  if (failure == SingularTangentsFailure::Pole)
    KRORaiseGeoOpInt("GeoOpIntPole", "a first derivative vanishes: the point is a pole");
  if (failure == SingularTangentsFailure::Osculating)
    KRORaiseGeoOpInt("GeoOpIntOsculating", "the surfaces osculate: no direction is decided");
  return n;
}

}  // namespace kro_platform
