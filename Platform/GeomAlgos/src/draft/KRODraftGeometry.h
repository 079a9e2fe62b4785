#ifndef KRODraftGeometry_h
#define KRODraftGeometry_h
// The rulings of a draft: from the point G(t) of a generating curve, the
// line G(t) + v d(t), d(t) = P + tan(a) h(t), P the unit pull direction and
// h(t) the unit horizontal normal P x G'(t) / |P x G'(t)|. v is the height
// along P.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "KROCurve.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

namespace kro_platform {
namespace draft {

struct Ruling {
  KROMathPoint g;
  KROMathVector g1, d, d1, h;
  bool regular = false;  // G' not along P
  // Height where neighbouring rulings come nearest (meet, on developable
  // stretches); infinite when they stay parallel.
  double focal = HUGE_VAL;
};

// Reads the generating curve, prolonged beyond [t0, t1] by its end
// tangents (a G1 line continuation).
inline void EvalGenerator(const KROCurve* c, double t0, double t1, double t, KROMathPoint& p, KROMathVector& d1,
                          KROMathVector& d2) {
  if (t < t0 || t > t1) {
    const double e = t < t0 ? t0 : t1;
    c->Evaluate(e, &p, &d1);
    p = p + d1 * (t - e);
    d2 = KROMathVector();
    return;
  }
  c->Evaluate(t, &p, &d1, &d2);
}

inline Ruling RulingAt(const KROCurve* c, double t0, double t1, double t, const KROMathVector& pull, double tanA,
                       double angularTol) {
  Ruling r;
  KROMathVector g2;
  EvalGenerator(c, t0, t1, t, r.g, r.g1, g2);
  const KROMathVector w = pull ^ r.g1;
  const double n = w.Norm(), speed = r.g1.Norm();
  r.regular = speed > 0.0 && n > angularTol * speed;
  if (!r.regular) {
    r.d = pull;
    return r;
  }
  r.h = w / n;
  r.d = pull + r.h * tanA;
  const KROMathVector w1 = pull ^ g2;
  const KROMathVector h1 = (w1 - r.h * (r.h * w1)) / n;
  r.d1 = h1 * tanA;
  const KROMathVector a = r.g1 ^ r.d, b = r.d1 ^ r.d;
  const double bb = b * b;
  if (bb > 0.0 && std::sqrt(bb) > angularTol * angularTol * std::sqrt(a * a)) r.focal = -(a * b) / bb;
  return r;
}

// Samples of f over [a, b], bisected until f is within `tol` of linear on
// each span (at least 8 spans, at most 2^maxDepth); non-finite values are
// kept as they are (spans around them are split to the bound).
inline void Sample(const std::function<double(double)>& f, double a, double b, double tol,
                   std::vector<std::pair<double, double>>& out, int maxDepth = 10) {
  std::function<void(double, double, double, double, int)> go = [&](double x, double fx, double y, double fy,
                                                                   int depth) {
    const double m = 0.5 * (x + y), fm = f(m);
    const bool flat = std::isfinite(fx) && std::isfinite(fy) && std::isfinite(fm) &&
                      std::fabs(fm - 0.5 * (fx + fy)) <= tol;
    const bool same = !std::isfinite(fx) && !std::isfinite(fy) && !std::isfinite(fm);
    if (depth < maxDepth && (depth < 3 || !(flat || same))) {
      go(x, fx, m, fm, depth + 1);
      go(m, fm, y, fy, depth + 1);
      return;
    }
    out.emplace_back(m, fm);
    out.emplace_back(y, fy);
  };
  const double fa = f(a);
  out.emplace_back(a, fa);
  go(a, fa, b, f(b), 0);
}

}  // namespace draft
}  // namespace kro_platform

#endif
