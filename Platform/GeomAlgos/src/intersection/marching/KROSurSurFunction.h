#ifndef KROSurSurFunction_h
#define KROSurSurFunction_h
// Internal: the system F(u1, v1, u2, v2) = S1(u1, v1) - S2(u2, v2) of the
// surface/surface intersection, followed by the continuation engine.
#include <cmath>

#include "KROContinuation.h"
#include "KROMathConstants.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {

// F(u1, v1, u2, v2) = S1(u1, v1) - S2(u2, v2).
class SurSurFunction : public KROContinuationFunction {
 public:
  SurSurFunction(const KROSurface* s1, const KROSurface* s2, double res) : _s{s1, s2}, _res(res) {
    for (int k = 0; k < 2; ++k) {
      _s[k]->GetMaxLimits(_max[k]);
      _per[k][0] = _s[k]->IsUPeriodic() != 0;
      _per[k][1] = _s[k]->IsVPeriodic() != 0;
    }
  }
  int GetNbEquations() const override { return 3; }
  bool InDomain(const double* x) const {
    for (int k = 0; k < 2; ++k) {
      double u = x[2 * k], v = x[2 * k + 1];
      double mu = ga::kAccumulatedRounding * (1.0 + std::fabs(_max[k].GetUMax()) + std::fabs(_max[k].GetUMin()));
      double mv = ga::kAccumulatedRounding * (1.0 + std::fabs(_max[k].GetVMax()) + std::fabs(_max[k].GetVMin()));
      if (!_per[k][0] && (u < _max[k].GetUMin() - mu || u > _max[k].GetUMax() + mu)) return false;
      if (!_per[k][1] && (v < _max[k].GetVMin() - mv || v > _max[k].GetVMax() + mv)) return false;
    }
    return true;
  }
  bool Value(const double* x, double* f) const override {
    if (!InDomain(x)) return false;
    KROMathPoint p1, p2;
    _s[0]->Evaluate(x[0], x[1], &p1);
    _s[1]->Evaluate(x[2], x[3], &p2);
    f[0] = p1.GetX() - p2.GetX();
    f[1] = p1.GetY() - p2.GetY();
    f[2] = p1.GetZ() - p2.GetZ();
    return true;
  }
  bool Jacobian(const double* x, double* j) const override {
    if (!InDomain(x)) return false;
    KROMathPoint p;
    KROMathVector a, b, c, d;
    _s[0]->Evaluate(x[0], x[1], &p, &a, &b);
    _s[1]->Evaluate(x[2], x[3], &p, &c, &d);
    for (int i = 0; i < 3; ++i) {
      j[i * 4 + 0] = a.GetCoord(i);
      j[i * 4 + 1] = b.GetCoord(i);
      j[i * 4 + 2] = -c.GetCoord(i);
      j[i * 4 + 3] = -d.GetCoord(i);
    }
    return true;
  }
  bool Image(const double* x, double p[3]) const override {
    KROMathPoint q;
    _s[0]->Evaluate(x[0], x[1], &q);
    q.GetCoord(p);
    return true;
  }
  // At a pole, or close enough to one that a step could pass it: one
  // derivative has shrunk to a small part of the other and the surface's
  // border next to the point in that direction is degenerate (a pole,
  // where the derivative vanishes). Marching on past a pole in the
  // parameters would double back; the tracer crosses it in space instead.
  bool IsPole(const double* x) const override {
    KROMathPoint p;
    KROMathVector a, b;
    for (int k = 0; k < 2; ++k) {
      const double u = x[2 * k], v = x[2 * k + 1];
      _s[k]->Evaluate(u, v, &p, &a, &b);
      const double na = a.Norm(), nb = b.Norm();
      if (na < _res || nb < _res) return true;
      for (int q = 0; q < 2; ++q) {
        const double small = q == 0 ? na : nb, other = q == 0 ? nb : na;
        if (small >= kNearPoleRatio * other) continue;
        // The border across which the small derivative's direction runs out.
        const bool acrossV = q == 0;  // Su vanishes at a border of constant v
        const double lo = acrossV ? _max[k].GetVMin() : _max[k].GetUMin();
        const double hi = acrossV ? _max[k].GetVMax() : _max[k].GetUMax();
        const double w = acrossV ? v : u;
        const double border = std::fabs(w - lo) < std::fabs(w - hi) ? lo : hi;
        KROMathPoint pb;
        KROMathVector ab, bb;
        if (acrossV)
          _s[k]->Evaluate(u, border, &pb, &ab, &bb);
        else
          _s[k]->Evaluate(border, v, &pb, &ab, &bb);
        const double atBorder = (q == 0 ? ab : bb).Norm(), scale = (q == 0 ? bb : ab).Norm();
        if (atBorder <= KROSqrtEpsg * (1.0 + scale)) return true;
      }
    }
    return false;
  }
  // The share of the other derivative below which a derivative is taken to
  // be shrinking towards a pole (an angle of about a hundredth of a turn on
  // a sphere).
  static constexpr double kNearPoleRatio = 0.05;

 private:
  const KROSurface* _s[2];
  double _res;
  KROSurLimits _max[2];
  bool _per[2][2];
};

}  // namespace kro_platform
#endif
