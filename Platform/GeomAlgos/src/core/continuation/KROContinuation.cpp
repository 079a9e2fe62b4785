#include "KROContinuation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kro_platform {

namespace {

// Row at or below k holding the largest magnitude of column k of an m x m
// row-major matrix; best receives that magnitude.
int PivotRow(int m, const std::vector<double>& a, int k, double& best) {
  int p = k;
  best = std::fabs(a[k * m + k]);
  for (int i = k + 1; i < m; ++i) {
    double v = std::fabs(a[i * m + k]);
    if (v > best) {
      best = v;
      p = i;
    }
  }
  return p;
}

// Gauss elimination with partial pivoting on an m x m row-major system;
// false when a pivot vanishes relative to the matrix scale.
bool SolveLinear(int m, std::vector<double> a, std::vector<double> b, std::vector<double>& x) {
  double scale = 0.0;
  for (double v : a) scale = std::max(scale, std::fabs(v));
  if (scale == 0.0 || !std::isfinite(scale)) return false;
  for (int k = 0; k < m; ++k) {
    double best = 0.0;
    const int p = PivotRow(m, a, k, best);
    if (best <= 1.0e-15 * scale) return false;
    if (p != k) {
      for (int j = 0; j < m; ++j) std::swap(a[k * m + j], a[p * m + j]);
      std::swap(b[k], b[p]);
    }
    for (int i = k + 1; i < m; ++i) {
      double f = a[i * m + k] / a[k * m + k];
      if (f == 0.0) continue;
      for (int j = k; j < m; ++j) a[i * m + j] -= f * a[k * m + j];
      b[i] -= f * b[k];
    }
  }
  x.assign(m, 0.0);
  for (int i = m - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < m; ++j) s -= a[i * m + j] * x[j];
    x[i] = s / a[i * m + i];
  }
  for (double v : x)
    if (!std::isfinite(v)) return false;
  return true;
}

double Det(int m, std::vector<double> a) {
  double det = 1.0;
  for (int k = 0; k < m; ++k) {
    double best = 0.0;
    const int p = PivotRow(m, a, k, best);
    if (best == 0.0) return 0.0;
    if (p != k) {
      for (int j = 0; j < m; ++j) std::swap(a[k * m + j], a[p * m + j]);
      det = -det;
    }
    det *= a[k * m + k];
    for (int i = k + 1; i < m; ++i) {
      double f = a[i * m + k] / a[k * m + k];
      for (int j = k; j < m; ++j) a[i * m + j] -= f * a[k * m + j];
    }
  }
  return det;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

double Norm(const std::vector<double>& a) { return std::sqrt(Dot(a, a)); }

double NormInf(const std::vector<double>& a) {
  double s = 0.0;
  for (double v : a) s = std::max(s, std::fabs(v));
  return s;
}

}  // namespace

// ---------------------------------------------------------------- function

KROContinuationFunction::~KROContinuationFunction() = default;

bool KROContinuationFunction::Jacobian(const double* x, double* jac) const {
  const int n = GetNbEquations();
  std::vector<double> xp(x, x + n + 1), fp(n), fm(n);
  for (int j = 0; j <= n; ++j) {
    const double h = 1.0e-7 * (1.0 + std::fabs(x[j]));
    xp[j] = x[j] + h;
    if (!Value(xp.data(), fp.data())) return false;
    xp[j] = x[j] - h;
    if (!Value(xp.data(), fm.data())) return false;
    xp[j] = x[j];
    for (int i = 0; i < n; ++i) jac[i * (n + 1) + j] = (fp[i] - fm[i]) / (2.0 * h);
  }
  return true;
}

bool KROContinuationFunction::Image(const double*, double[3]) const { return false; }

bool KROContinuationFunction::IsPole(const double*) const { return false; }

// ---------------------------------------------------------------- engine

KROContinuationEngine::KROContinuationEngine(const KROContinuationFunction& function)
    : _f(function), _n(function.GetNbEquations()) {
  _period.assign(_n + 1, 0.0);
}

KROContinuationEngine::~KROContinuationEngine() = default;

void KROContinuationEngine::SetBounds(const double* low, const double* high) {
  _low.assign(low, low + _n + 1);
  _high.assign(high, high + _n + 1);
  _hasBounds = true;
}

void KROContinuationEngine::ClearBounds() {
  _hasBounds = false;
  _low.clear();
  _high.clear();
}

void KROContinuationEngine::SetPeriod(int unknown, double period) {
  if (unknown >= 0 && unknown <= _n) _period[unknown] = period > 0.0 ? period : 0.0;
}

void KROContinuationEngine::AddStopPoint(const double* x, double radius, int id, int stopMode) {
  StopPoint s;
  s.x.assign(x, x + _n + 1);
  double p[3];
  ImageOf(s.x, p, &s.image);
  s.radius = radius;
  s.id = id;
  s.mode = stopMode;
  _stops.push_back(s);
}

void KROContinuationEngine::ClearStopPoints() { _stops.clear(); }

bool KROContinuationEngine::IsWrapped(int unknown) const {
  return _hasBounds && _period[unknown] > 0.0 &&
         _high[unknown] - _low[unknown] >= _period[unknown] * (1.0 - 1.0e-9);
}

void KROContinuationEngine::ImageOf(const std::vector<double>& x, double p[3], std::vector<double>* full) const {
  if (_f.Image(x.data(), p)) {
    if (full) full->assign(p, p + 3);
    return;
  }
  p[0] = p[1] = p[2] = 0.0;
  if (full) *full = x;
}

double KROContinuationEngine::Distance(const std::vector<double>& a, const std::vector<double>& b) const {
  std::vector<double> ia, ib;
  double p[3];
  ImageOf(a, p, &ia);
  ImageOf(b, p, &ib);
  double s = 0.0;
  for (size_t i = 0; i < ia.size(); ++i) s += (ia[i] - ib[i]) * (ia[i] - ib[i]);
  return std::sqrt(s);
}

double KROContinuationEngine::ImageDistanceToChord(const std::vector<double>& q, const std::vector<double>& a,
                                                   const std::vector<double>& b, double* ratio) const {
  // q, a and b are images already.
  double ab2 = 0.0, qa_ab = 0.0;
  for (size_t i = 0; i < q.size(); ++i) {
    ab2 += (b[i] - a[i]) * (b[i] - a[i]);
    qa_ab += (q[i] - a[i]) * (b[i] - a[i]);
  }
  double r = ab2 > 0.0 ? qa_ab / ab2 : 0.0;
  r = std::min(1.0, std::max(0.0, r));
  double d = 0.0;
  for (size_t i = 0; i < q.size(); ++i) {
    double c = a[i] + r * (b[i] - a[i]) - q[i];
    d += c * c;
  }
  if (ratio) *ratio = r;
  return std::sqrt(d);
}

double KROContinuationEngine::Determinant(const std::vector<double>& x, const std::vector<double>& v) const {
  const int n = _n, m = n + 1;
  std::vector<double> jac(n * m);
  if (!_f.Jacobian(x.data(), jac.data())) return 0.0;
  std::vector<double> a(m * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) a[i * m + j] = jac[i * m + j];
  for (int j = 0; j < m; ++j) a[n * m + j] = v[j];
  return Det(m, a);
}

bool KROContinuationEngine::Tangent(const std::vector<double>& x, std::vector<double>& t) const {
  const int n = _n, m = n + 1;
  std::vector<double> jac(n * m);
  if (!_f.Jacobian(x.data(), jac.data())) return false;
  // Hadamard bound of the minors, to judge a rank loss.
  double bound = 1.0;
  for (int i = 0; i < n; ++i) {
    double r = 0.0;
    for (int j = 0; j < m; ++j) r += jac[i * m + j] * jac[i * m + j];
    bound *= std::sqrt(r);
  }
  if (bound == 0.0) return false;
  // c_j = (-1)^(n + j) det(J without column j): det[J; c^T] = |c|^2 > 0.
  t.assign(m, 0.0);
  std::vector<double> minor(n * n);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < n; ++i) {
      int c = 0;
      for (int k = 0; k < m; ++k) {
        if (k == j) continue;
        minor[i * n + c++] = jac[i * m + k];
      }
    }
    double d = n > 0 ? Det(n, minor) : 1.0;
    t[j] = ((n + j) % 2 == 0) ? d : -d;
  }
  double norm = Norm(t);
  if (!(norm > 1.0e-12 * bound)) return false;
  for (double& v : t) v /= norm;
  return true;
}

bool KROContinuationEngine::Correct(std::vector<double>& x, int maxIterations) const {
  const int n = _n, m = n + 1;
  std::vector<double> f(n), jac(n * m), jjt(n * n), y;
  for (int it = 0; it < maxIterations; ++it) {
    if (!_f.Value(x.data(), f.data())) return false;
    if (NormInf(f) <= _settings.functionTolerance) return true;
    if (!_f.Jacobian(x.data(), jac.data())) return false;
    // Minimum-norm step: dx = -J^T (J J^T)^-1 F.
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k) {
        double s = 0.0;
        for (int j = 0; j < m; ++j) s += jac[i * m + j] * jac[k * m + j];
        jjt[i * n + k] = s;
      }
    std::vector<double> rhs(f);
    for (double& v : rhs) v = -v;
    if (!SolveLinear(n, jjt, rhs, y)) return false;
    double step = 0.0;
    for (int j = 0; j < m; ++j) {
      double dx = 0.0;
      for (int i = 0; i < n; ++i) dx += jac[i * m + j] * y[i];
      x[j] += dx;
      step = std::max(step, std::fabs(dx));
    }
    if (step <= _settings.stepTolerance * (1.0 + NormInf(x))) {
      if (!_f.Value(x.data(), f.data())) return false;
      return NormInf(f) <= 1.0e3 * _settings.functionTolerance;
    }
  }
  if (!_f.Value(x.data(), f.data())) return false;
  return NormInf(f) <= _settings.functionTolerance;
}

// Newton on F = 0 and t . (x - xp) = 0.
bool KROContinuationEngine::Newton(std::vector<double>& x, const std::vector<double>& t,
                                   const std::vector<double>& xp, int maxIter, int* iterations) const {
  const int n = _n, m = n + 1;
  std::vector<double> f(n), jac(n * m), a(m * m), b(m), dx;
  double lastStep = std::numeric_limits<double>::max();
  for (int it = 1; it <= maxIter; ++it) {
    if (!_f.Value(x.data(), f.data())) return false;
    if (!_f.Jacobian(x.data(), jac.data())) return false;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < m; ++j) a[i * m + j] = jac[i * m + j];
      b[i] = -f[i];
    }
    double h = 0.0;
    for (int j = 0; j < m; ++j) {
      a[n * m + j] = t[j];
      h += t[j] * (x[j] - xp[j]);
    }
    b[n] = -h;
    if (!SolveLinear(m, a, b, dx)) return false;
    double step = NormInf(dx);
    for (int j = 0; j < m; ++j) x[j] += dx[j];
    if (iterations) *iterations = it;
    // A diverging corrector is stopped early.
    if (it > 2 && step > 2.0 * lastStep) return false;
    lastStep = step;
    if (step <= _settings.stepTolerance * (1.0 + NormInf(x))) {
      if (!_f.Value(x.data(), f.data())) return false;
      if (NormInf(f) <= 1.0e3 * _settings.functionTolerance) return true;
    } else if (step <= 1.0e-3 * _settings.chordTolerance) {
      if (!_f.Value(x.data(), f.data())) return false;
      if (NormInf(f) <= _settings.functionTolerance) return true;
    }
  }
  return false;
}

bool KROContinuationEngine::Step(const std::vector<double>& x, const std::vector<double>& t, double h,
                                 std::vector<double>& out, int* iterations) const {
  std::vector<double> xp(x);
  for (size_t j = 0; j < xp.size(); ++j) xp[j] += h * t[j];
  out = xp;
  return Newton(out, t, xp, _settings.maxCorrectorIterations, iterations);
}

bool KROContinuationEngine::SolveOnBound(std::vector<double>& x, int unknown, double value) const {
  const int n = _n, m = n + 1;
  std::vector<double> f(n), jac(n * m), a(m * m), b(m), dx;
  x[unknown] = value;
  for (int it = 0; it < 40; ++it) {
    if (!_f.Value(x.data(), f.data())) return false;
    if (!_f.Jacobian(x.data(), jac.data())) return false;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < m; ++j) a[i * m + j] = jac[i * m + j];
      b[i] = -f[i];
    }
    for (int j = 0; j < m; ++j) a[n * m + j] = (j == unknown) ? 1.0 : 0.0;
    b[n] = value - x[unknown];
    if (!SolveLinear(m, a, b, dx)) return false;
    for (int j = 0; j < m; ++j) x[j] += dx[j];
    x[unknown] = value;
    if (NormInf(dx) <= _settings.stepTolerance * (1.0 + NormInf(x))) {
      if (!_f.Value(x.data(), f.data())) return false;
      return NormInf(f) <= 1.0e3 * _settings.functionTolerance;
    }
  }
  return false;
}

bool KROContinuationEngine::Outside(const std::vector<double>& x, double tol) const {
  if (!_hasBounds) return false;
  for (int j = 0; j <= _n; ++j) {
    if (IsWrapped(j)) continue;
    if (x[j] < _low[j] - tol || x[j] > _high[j] + tol) return true;
  }
  return false;
}

KROContinuationBranch KROContinuationEngine::Trace(const std::vector<double>& x0, int sense,
                                                   const std::vector<double>* direction) const {
  KROContinuationBranch branch;
  const int m = _n + 1;
  const KROContinuationSettings& st = _settings;
  const double chord = st.chordTolerance > 0.0 ? st.chordTolerance : 1.0e-4;
  const double closeTol = st.closeTolerance > 0.0 ? st.closeTolerance : 10.0 * chord;
  const double hMin = st.minStep > 0.0 ? st.minStep : 1.0e-4 * chord;
  const double hMax = st.maxStep > 0.0 ? st.maxStep : std::numeric_limits<double>::max();
  double h = st.initialStep > 0.0 ? st.initialStep : 50.0 * chord;
  h = std::min(h, hMax);

  std::vector<double> x(x0);
  if (!Correct(x)) {
    branch.end = KROContinuationFailed;
    return branch;
  }
  std::vector<double> c, t;
  double sigma = sense < 0 ? -1.0 : 1.0;
  bool orientationKnown = Tangent(x, c);
  if (orientationKnown) {
    if (direction && Dot(c, *direction) != 0.0) sigma = Dot(c, *direction) > 0.0 ? 1.0 : -1.0;
    t = c;
    for (double& v : t) v *= sigma;
  } else if (direction && Norm(*direction) > 0.0) {
    t = *direction;
    double nt = Norm(t);
    for (double& v : t) v /= nt;
  } else {
    branch.points.push_back({x, std::vector<double>(m, 0.0), 0.0});
    branch.end = KROContinuationSingular;
    return branch;
  }

  auto imageOf = [&](const std::vector<double>& y) {
    std::vector<double> img;
    double p[3];
    ImageOf(y, p, &img);
    return img;
  };
  auto imgDist = [](const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
  };

  const std::vector<double> start = x;
  const std::vector<double> startImage = imageOf(x);
  const std::vector<double> startTangent = t;
  branch.points.push_back({x, t, 0.0});
  std::vector<double> img = startImage;

  // Stop points are armed once the march has been farther than their radius.
  std::vector<char> armed(_stops.size(), 0);
  auto radiusOf = [&](const StopPoint& s, double stepLength) { return s.radius > 0.0 ? s.radius : stepLength; };
  for (size_t k = 0; k < _stops.size(); ++k)
    armed[k] = imgDist(_stops[k].image, img) > radiusOf(_stops[k], 0.0) ? 1 : 0;
  bool leftStart = false;

  auto pushPoint = [&](const std::vector<double>& y, const std::vector<double>& ty, const std::vector<double>& iy) {
    double len = branch.points.back().length + imgDist(iy, img);
    branch.points.push_back({y, ty, len});
    img = iy;
  };
  // Tangent at y continuing the sense of tRef.
  auto tangentAlong = [&](const std::vector<double>& y, const std::vector<double>& tRef) {
    std::vector<double> ty;
    if (!Tangent(y, ty)) return tRef;
    if (Dot(ty, tRef) < 0.0)
      for (double& v : ty) v = -v;
    return ty;
  };

  std::vector<double> xn, cn, xm;
  while (true) {
    if (static_cast<int>(branch.points.size()) >= st.maxPoints) {
      branch.end = KROContinuationMaxPoints;
      return branch;
    }
    // ---- one accepted step
    int iterations = 0;
    bool singularCross = false;
    double turn = 0.0, deflection = 0.0;
    std::vector<double> imgN;
    bool accepted = false;
    while (!accepted) {
      if (h < hMin) {
        branch.end = KROContinuationFailed;
        return branch;
      }
      if (!Step(x, t, h, xn, &iterations)) {
        h *= 0.5;
        continue;
      }
      if (!Tangent(xn, cn)) {
        // Exactly on a rank loss: step past it.
        h *= 0.7;
        continue;
      }
      std::vector<double> tn(cn);
      for (double& v : tn) v *= sigma;
      singularCross = orientationKnown && Dot(tn, t) < 0.0;
      if (!orientationKnown) {
        // The start had no tangent: the first step fixes the sense.
        if (Dot(cn, t) < 0.0) {
          sigma = -1.0;
          for (double& v : tn) v = -v;
        } else {
          sigma = 1.0;
        }
      } else if (singularCross) {
        for (double& v : tn) v = -v;
      }
      turn = std::acos(std::max(-1.0, std::min(1.0, Dot(tn, t))));
      if (turn > st.maxTurn) {
        h *= 0.5;
        continue;
      }
      // Deflection of the chord at the middle of the step.
      int midIt = 0;
      if (!Step(x, t, 0.5 * h, xm, &midIt)) {
        h *= 0.5;
        continue;
      }
      imgN = imageOf(xn);
      std::vector<double> imgM = imageOf(xm);
      deflection = ImageDistanceToChord(imgM, img, imgN, nullptr);
      if (deflection > chord) {
        h *= 0.5;
        continue;
      }
      accepted = true;
      orientationKnown = true;
      cn.swap(tn);  // cn now holds the continued tangent at xn
    }
    const std::vector<double>& tn = cn;
    const double stepLength = imgDist(img, imgN);

    // Points on the step: y(tau), tau in [0, h] along t.
    auto pointAt = [&](double tau, std::vector<double>& y) {
      std::vector<double> xp(x);
      for (int j = 0; j < m; ++j) xp[j] += tau * t[j];
      y = x;
      for (int j = 0; j < m; ++j) y[j] += (tau / h) * (xn[j] - x[j]);
      return Newton(y, t, xp, 30, nullptr);
    };

    // ---- events on the step, the earliest first
    enum { kNone, kBox, kStop, kClose, kSingular, kReversal };
    int kind = kNone;
    double where = 2.0;
    int which = -1;
    // singular point: bisection on the sign of det[J; t^T]
    std::vector<double> ys, imgS;
    if (singularCross) {
      double a = 0.0, b = h;
      std::vector<double> ya = x, yb = xn, y;
      for (int it = 0; it < 80; ++it) {
        double mid = 0.5 * (a + b);
        if (!pointAt(mid, y)) break;
        std::vector<double> cy;
        bool same = Tangent(y, cy) && sigma * Dot(cy, t) > 0.0;
        if (same) {
          a = mid;
          ya = y;
        } else {
          b = mid;
          yb = y;
        }
        if (Distance(ya, yb) <= st.singularTolerance) break;
      }
      ys.assign(m, 0.0);
      for (int j = 0; j < m; ++j) ys[j] = 0.5 * (ya[j] + yb[j]);
      imgS = imageOf(ys);
      double rs = 0.0;
      ImageDistanceToChord(imgS, img, imgN, &rs);
      where = rs;
      kind = kSingular;
    }
    // box
    if (Outside(xn, 0.0)) {
      for (int j = 0; j < m; ++j) {
        if (IsWrapped(j)) continue;
        double lo = _low[j], hi = _high[j];
        double r = 2.0;
        int id = -1;
        if (xn[j] < lo && x[j] != xn[j]) {
          r = (lo - x[j]) / (xn[j] - x[j]);
          id = 2 * j;
        } else if (xn[j] > hi && x[j] != xn[j]) {
          r = (hi - x[j]) / (xn[j] - x[j]);
          id = 2 * j + 1;
        }
        r = std::max(0.0, r);
        if (id >= 0 && r < where) {
          where = r;
          which = id;
          kind = kBox;
        }
      }
    }
    // stop points
    for (size_t k = 0; k < _stops.size(); ++k) {
      if (!armed[k]) continue;
      double r = 0.0;
      double d = ImageDistanceToChord(_stops[k].image, img, imgN, &r);
      if (d <= radiusOf(_stops[k], stepLength) && r <= where) {
        where = r;
        which = static_cast<int>(k);
        kind = kStop;
      }
    }
    // closure
    if (leftStart) {
      double r = 0.0;
      double d = ImageDistanceToChord(startImage, img, imgN, &r);
      if (d <= closeTol && Dot(tn, startTangent) > 0.0 && r < where) {
        where = r;
        kind = kClose;
      }
    }
    // reversal of the monitored unknown
    if (st.monitoredUnknown >= 0 && st.monitoredUnknown < m) {
      int j = st.monitoredUnknown;
      if (t[j] * tn[j] < 0.0) {
        double r = t[j] / (t[j] - tn[j]);
        if (r < where) {
          where = r;
          kind = kReversal;
        }
      }
    }

    if (kind == kBox) {
      // Solve F = 0 on the crossed bound; another bound crossed first wins.
      std::vector<double> xb;
      bool ok = false;
      for (int attempt = 0; attempt <= m && !ok; ++attempt) {
        xb = x;
        for (int j = 0; j < m; ++j) xb[j] += where * (xn[j] - x[j]);
        int j = which / 2;
        double value = (which % 2 == 0) ? _low[j] : _high[j];
        if (!SolveOnBound(xb, j, value)) break;
        ok = true;
        for (int k = 0; k < m; ++k) {
          if (k == j || IsWrapped(k)) continue;
          if (xb[k] < _low[k] - 1.0e-12 * (1.0 + std::fabs(_low[k])) && x[k] != xn[k]) {
            ok = false;
            which = 2 * k;
          } else if (xb[k] > _high[k] + 1.0e-12 * (1.0 + std::fabs(_high[k])) && x[k] != xn[k]) {
            ok = false;
            which = 2 * k + 1;
          }
          if (!ok) {
            double b = (which % 2 == 0) ? _low[k] : _high[k];
            where = std::max(0.0, (b - x[k]) / (xn[k] - x[k]));
            break;
          }
        }
      }
      if (!ok) {
        // Fall back on the interpolated point, on the bound.
        xb = x;
        for (int j = 0; j < m; ++j) xb[j] += where * (xn[j] - x[j]);
        int j = which / 2;
        xb[j] = (which % 2 == 0) ? _low[j] : _high[j];
      }
      pushPoint(xb, tangentAlong(xb, tn), imageOf(xb));
      branch.end = KROContinuationBoxExit;
      branch.endId = which;
      return branch;
    }
    if (kind == kSingular) {
      pushPoint(ys, t, imgS);
      if (st.stopAtSingular) {
        branch.end = KROContinuationSingular;
        return branch;
      }
      branch.events.push_back({KROContinuationEventSingular, static_cast<int>(branch.points.size()) - 1, 0});
      // Go on through it: the orientation flips.
      sigma = -sigma;
      pushPoint(xn, tn, imgN);
      x = xn;
      t = tn;
      continue;
    }
    if (kind == kStop) {
      const StopPoint& s = _stops[which];
      std::vector<double> ts = tangentAlong(s.x, t);
      pushPoint(s.x, ts, s.image);
      if (s.mode != 0) {
        branch.end = KROContinuationStopPoint;
        branch.endId = s.id;
        return branch;
      }
      branch.events.push_back({KROContinuationEventStopPoint, static_cast<int>(branch.points.size()) - 1, s.id});
      armed[which] = 0;
      x = s.x;
      t = ts;
      for (size_t k = 0; k < _stops.size(); ++k)
        if (!armed[k] && imgDist(_stops[k].image, img) > radiusOf(_stops[k], stepLength)) armed[k] = 1;
      continue;
    }
    if (kind == kClose) {
      std::vector<double> xc(start);
      for (int j = 0; j < m; ++j) {
        if (_period[j] > 0.0) xc[j] += std::round((xn[j] - start[j]) / _period[j]) * _period[j];
      }
      pushPoint(xc, startTangent, startImage);
      branch.end = KROContinuationClosed;
      return branch;
    }
    if (kind == kReversal) {
      int j = st.monitoredUnknown;
      double a = 0.0, b = h;
      std::vector<double> y = xn;
      for (int it = 0; it < 60 && b - a > 1.0e-14 * (1.0 + h); ++it) {
        double mid = 0.5 * (a + b);
        if (!pointAt(mid, y)) break;
        std::vector<double> ty = tangentAlong(y, t);
        if (ty[j] * t[j] > 0.0)
          a = mid;
        else
          b = mid;
      }
      pointAt(0.5 * (a + b), y);
      pushPoint(y, tangentAlong(y, t), imageOf(y));
      branch.end = KROContinuationReversal;
      return branch;
    }

    // ---- plain step
    for (int j = 0; j < m; ++j) {
      if (!IsWrapped(j)) continue;
      double a = std::floor((x[j] - _low[j]) / _period[j]);
      double b = std::floor((xn[j] - _low[j]) / _period[j]);
      if (a != b)
        branch.events.push_back({KROContinuationEventSeam, static_cast<int>(branch.points.size()), j});
    }
    pushPoint(xn, tn, imgN);
    x = xn;
    t = tn;
    if (_f.IsPole(x.data())) {
      branch.end = KROContinuationPole;
      return branch;
    }
    if (!leftStart && imgDist(img, startImage) > 2.0 * closeTol) leftStart = true;
    for (size_t k = 0; k < _stops.size(); ++k)
      if (!armed[k] && imgDist(_stops[k].image, img) > radiusOf(_stops[k], stepLength)) armed[k] = 1;
    // Next step length.
    if (iterations <= 3 && deflection < 0.25 * chord && turn < 0.5 * st.maxTurn) h = std::min(h * 1.5, hMax);
  }
}

}  // namespace kro_platform
