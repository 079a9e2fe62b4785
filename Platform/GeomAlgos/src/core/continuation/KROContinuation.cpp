#include "KROContinuation.h"
#include "core/KROTolerances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kro_platform {

namespace {

// Storage for the march's small dense systems: in place up to 9 x 9
// values, on the heap beyond, so that a step allocates nothing.
class Dense {
 public:
  explicit Dense(size_t n) : _p(n <= kInline ? _inline : Heap(n)) {}
  Dense(const Dense&) = delete;
  Dense& operator=(const Dense&) = delete;
  double* data() { return _p; }
  double& operator[](size_t i) { return _p[i]; }
  double operator[](size_t i) const { return _p[i]; }

 private:
  static constexpr size_t kInline = 81;
  double* Heap(size_t n) {
    _heap.resize(n);
    return _heap.data();
  }
  double _inline[kInline];
  std::vector<double> _heap;
  double* _p;
};

// Row at or below k holding the largest magnitude of column k of an m x m
// row-major matrix; best receives that magnitude.
int PivotRow(int m, const double* a, int k, double& best) {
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

// Gauss elimination with partial pivoting on an m x m row-major system,
// a and b overwritten; false when a pivot vanishes relative to the matrix
// scale.
bool SolveLinear(int m, double* a, double* b, double* x) {
  double scale = 0.0;
  for (int i = 0; i < m * m; ++i) scale = std::max(scale, std::fabs(a[i]));
  if (scale == 0.0 || !std::isfinite(scale)) return false;
  for (int k = 0; k < m; ++k) {
    double best = 0.0;
    const int p = PivotRow(m, a, k, best);
    if (best <= ga::kDoubleRounding * scale) return false;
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
  for (int i = m - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < m; ++j) s -= a[i * m + j] * x[j];
    x[i] = s / a[i * m + i];
  }
  for (int i = 0; i < m; ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}

// The determinant of an m x m row-major matrix, a overwritten.
double Det(int m, double* a) {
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

// The null vector of an n x (n + 1) row-major matrix a (overwritten) by
// elimination with full pivoting: c with c_j = (-1)^(n + j) det(a without
// column j), so that det[a; c^T] = |c|^2, returned as the unit vector t and
// its norm |c|; false when the elimination meets a zero pivot.
constexpr int kMaxNullUnknowns = 16;

bool NullVector(int n, double* a, double* t, double& norm) {
  const int m = n + 1;
  if (n < 1 || m > kMaxNullUnknowns) return false;
  int col[kMaxNullUnknowns] = {};
  for (int j = 0; j < m; ++j) col[j] = j;
  double det = 1.0;  // det of a without the free column, pivots' order
  for (int k = 0; k < n; ++k) {
    int pr = k, pc = k;
    double best = -1.0;
    for (int i = k; i < n; ++i)
      for (int j = k; j < m; ++j) {
        const double v = std::fabs(a[i * m + col[j]]);
        if (v > best) {
          best = v;
          pr = i;
          pc = j;
        }
      }
    if (!(best > 0.0)) return false;
    if (pr != k) {
      for (int j = 0; j < m; ++j) std::swap(a[k * m + j], a[pr * m + j]);
      det = -det;
    }
    std::swap(col[k], col[pc]);
    const double pivot = a[k * m + col[k]];
    det *= pivot;
    for (int i = k + 1; i < n; ++i) {
      const double f = a[i * m + col[k]] / pivot;
      if (f == 0.0) continue;
      for (int j = k; j < m; ++j) a[i * m + col[j]] -= f * a[k * m + col[j]];
    }
  }
  // The free column takes 1; the others by back substitution.
  const int free = col[n];
  double y[kMaxNullUnknowns] = {};
  y[free] = 1.0;
  for (int k = n - 1; k >= 0; --k) {
    double s = a[k * m + free];
    for (int l = k + 1; l < n; ++l) s += a[k * m + col[l]] * y[col[l]];
    y[col[k]] = -s / a[k * m + col[k]];
  }
  // The pivot columns' order against their natural order.
  for (int k = 0; k < n; ++k)
    for (int l = k + 1; l < n; ++l)
      if (col[k] > col[l]) det = -det;
  const double cFree = ((n + free) % 2 == 0) ? det : -det;
  double yy = 0.0;
  for (int j = 0; j < m; ++j) yy += y[j] * y[j];
  const double ny = std::sqrt(yy);
  if (!(ny > 0.0) || !std::isfinite(ny)) return false;
  norm = std::fabs(cFree) * ny;
  const double s = (cFree < 0.0 ? -1.0 : 1.0) / ny;
  for (int j = 0; j < m; ++j) t[j] = s * y[j];
  return true;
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
    const double h = ga::kJacobianStepShare * (1.0 + std::fabs(x[j]));
    xp[j] = x[j] + h;
    if (!Value(xp.data(), fp.data())) return false;
    xp[j] = x[j] - h;
    if (!Value(xp.data(), fm.data())) return false;
    xp[j] = x[j];
    for (int i = 0; i < n; ++i) jac[i * (n + 1) + j] = (fp[i] - fm[i]) / (2.0 * h);
  }
  return true;
}

bool KROContinuationFunction::ValueAndJacobian(const double* x, double* f, double* jac) const {
  return Value(x, f) && Jacobian(x, jac);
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
         _high[unknown] - _low[unknown] >= _period[unknown] * (1.0 - ga::kAccumulatedRounding);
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
  Dense jac(static_cast<size_t>(n * m)), a(static_cast<size_t>(m * m));
  if (!_f.Jacobian(x.data(), jac.data())) return 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) a[i * m + j] = jac[i * m + j];
  for (int j = 0; j < m; ++j) a[n * m + j] = v[j];
  return Det(m, a.data());
}

bool KROContinuationEngine::Tangent(const std::vector<double>& x, std::vector<double>& t) const {
  Dense jac(static_cast<size_t>(_n * (_n + 1)));
  if (!_f.Jacobian(x.data(), jac.data())) return false;
  return TangentOf(jac.data(), t);
}

// The tangent of an n x (n + 1) Jacobian (overwritten).
bool KROContinuationEngine::TangentOf(double* jac, std::vector<double>& t) const {
  const int n = _n, m = n + 1;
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
  double norm = 0.0;
  if (n == 0) {
    t[0] = 1.0;
    return true;
  }
  if (m <= kMaxNullUnknowns) {
    if (!NullVector(n, jac, t.data(), norm)) return false;
    return norm > ga::kRelativeRounding * bound;
  }
  Dense minor(static_cast<size_t>(n * n));
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < n; ++i) {
      int c = 0;
      for (int k = 0; k < m; ++k) {
        if (k == j) continue;
        minor[i * n + c++] = jac[i * m + k];
      }
    }
    const double d = Det(n, minor.data());
    t[j] = ((n + j) % 2 == 0) ? d : -d;
  }
  norm = Norm(t);
  if (!(norm > ga::kRelativeRounding * bound)) return false;
  for (double& v : t) v /= norm;
  return true;
}

bool KROContinuationEngine::Correct(std::vector<double>& x, int maxIterations) const {
  const int n = _n, m = n + 1;
  std::vector<double> f(n);
  Dense jac(static_cast<size_t>(n * m)), jjt(static_cast<size_t>(n * n)), rhs(static_cast<size_t>(n)),
      y(static_cast<size_t>(n));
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
    for (int i = 0; i < n; ++i) rhs[i] = -f[i];
    if (!SolveLinear(n, jjt.data(), rhs.data(), y.data())) return false;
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
                                   const std::vector<double>& xp, int maxIter, int* iterations,
                                   double* lastJacobian) const {
  const int n = _n, m = n + 1;
  Dense f(static_cast<size_t>(n)), jac(static_cast<size_t>(n * m)), a(static_cast<size_t>(m * m)),
      b(static_cast<size_t>(m)), dx(static_cast<size_t>(m));
  auto normF = [&] {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s = std::max(s, std::fabs(f[i]));
    return s;
  };
  double lastStep = std::numeric_limits<double>::max();
  for (int it = 1; it <= maxIter; ++it) {
    if (!_f.ValueAndJacobian(x.data(), f.data(), jac.data())) return false;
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
    if (!SolveLinear(m, a.data(), b.data(), dx.data())) return false;
    double step = 0.0;
    for (int j = 0; j < m; ++j) {
      step = std::max(step, std::fabs(dx[j]));
      x[j] += dx[j];
    }
    if (iterations) *iterations = it;
    // A diverging corrector is stopped early.
    if (it > 2 && step > 2.0 * lastStep) return false;
    lastStep = step;
    bool done = false;
    if (step <= _settings.stepTolerance * (1.0 + NormInf(x))) {
      if (!_f.Value(x.data(), f.data())) return false;
      done = normF() <= 1.0e3 * _settings.functionTolerance;
    } else if (step <= ga::kFineShare * _settings.chordTolerance) {
      if (!_f.Value(x.data(), f.data())) return false;
      done = normF() <= _settings.functionTolerance;
    }
    if (done) {
      if (lastJacobian)
        for (int k = 0; k < n * m; ++k) lastJacobian[k] = jac[k];
      return true;
    }
  }
  return false;
}

bool KROContinuationEngine::CorrectAcross(std::vector<double>& x, const std::vector<double>& normal,
                                          int maxIterations) const {
  const std::vector<double> through = x;
  return Newton(x, normal, through, maxIterations, nullptr);
}

bool KROContinuationEngine::Step(const std::vector<double>& x, const std::vector<double>& t, double h,
                                 std::vector<double>& out, int* iterations, const std::vector<double>* bend,
                                 double* lastJacobian) const {
  std::vector<double> xp(x);
  for (size_t j = 0; j < xp.size(); ++j) xp[j] += h * t[j];
  out = xp;
  if (bend)
    for (size_t j = 0; j < xp.size(); ++j) out[j] += 0.5 * h * h * (*bend)[j];
  return Newton(out, t, xp, _settings.maxCorrectorIterations, iterations, lastJacobian);
}

bool KROContinuationEngine::SolveOnBound(std::vector<double>& x, int unknown, double value) const {
  const int n = _n, m = n + 1;
  std::vector<double> f(n);
  Dense jac(static_cast<size_t>(n * m)), a(static_cast<size_t>(m * m)), b(static_cast<size_t>(m)),
      dx(static_cast<size_t>(m));
  x[unknown] = value;
  for (int it = 0; it < 40; ++it) {
    if (!_f.ValueAndJacobian(x.data(), f.data(), jac.data())) return false;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < m; ++j) a[i * m + j] = jac[i * m + j];
      b[i] = -f[i];
    }
    for (int j = 0; j < m; ++j) a[n * m + j] = (j == unknown) ? 1.0 : 0.0;
    b[n] = value - x[unknown];
    if (!SolveLinear(m, a.data(), b.data(), dx.data())) return false;
    double step = 0.0;
    for (int j = 0; j < m; ++j) {
      x[j] += dx[j];
      step = std::max(step, std::fabs(dx[j]));
    }
    x[unknown] = value;
    if (step <= _settings.stepTolerance * (1.0 + NormInf(x))) {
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

// The march along the solution set: the predictor-corrector step with its
// control (chord deflection, tangent turn, corrector iterations), then the
// events on the step, the earliest first (a singular point located by
// bisection on the sign of det[J; t^T], the box left, a stop point passed,
// the march closed on its start, the monitored unknown turning back), else
// a plain step (seams crossed recorded, poles ending the march).

namespace {

double ImageGap(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

}  // namespace

struct KROContinuationEngine::March {
  KROContinuationBranch branch;
  int m = 0;
  double chord = 0.0, closeTol = 0.0, hMin = 0.0, hMax = 0.0, h = 0.0;
  std::vector<double> x, t;  // the current point and its continued tangent
  double sigma = 1.0;
  bool orientationKnown = false;
  std::vector<double> start, startImage, startTangent;
  std::vector<double> img;  // the image of x
  // Stop points are armed once the march has been farther than their radius.
  std::vector<char> armed;
  bool leftStart = false;
  // The accepted step: its end, the continued tangent there, its image.
  std::vector<double> xn, cn, xm, imgN;
  // The bend of the solutions at x (across t), measured over the last plain
  // step; empty when unknown.
  std::vector<double> bend;
  int iterations = 0;
  bool singularCross = false;
  double turn = 0.0, deflection = 0.0;
  // The bound (2 i low, 2 i + 1 high) the accepted step ends on when it was
  // solved onto the border of the box; -1 otherwise.
  int border = -1;

  void Push(const std::vector<double>& y, const std::vector<double>& ty, const std::vector<double>& iy) {
    double len = branch.points.back().length + ImageGap(iy, img);
    branch.points.push_back({y, ty, len});
    img = iy;
  }
};

struct KROContinuationEngine::MarchEvent {
  enum Kind { kNone, kBox, kStop, kClose, kSingular, kReversal };
  Kind kind = kNone;
  double where = 2.0;
  int which = -1;
  std::vector<double> ys, imgS;  // the singular point and its image
};

namespace {

// The share of the deflection and turn limits a scaled step aims at.
constexpr double kStepAim = 0.8;

double RadiusOf(double radius, double stepLength) { return radius > 0.0 ? radius : stepLength; }

}  // namespace

std::vector<double> KROContinuationEngine::ImageVector(const std::vector<double>& y) const {
  std::vector<double> img;
  double p[3];
  ImageOf(y, p, &img);
  return img;
}

std::vector<double> KROContinuationEngine::TangentAlong(const std::vector<double>& y,
                                                        const std::vector<double>& tRef) const {
  std::vector<double> ty;
  if (!Tangent(y, ty)) return tRef;
  if (Dot(ty, tRef) < 0.0)
    for (double& v : ty) v = -v;
  return ty;
}

void KROContinuationEngine::ArmStops(March& w, double stepLength) const {
  for (size_t k = 0; k < _stops.size(); ++k)
    if (!w.armed[k] && ImageGap(_stops[k].image, w.img) > RadiusOf(_stops[k].radius, stepLength)) w.armed[k] = 1;
}

bool KROContinuationEngine::BeginMarch(March& w, const std::vector<double>& x0, int sense,
                                       const std::vector<double>* direction) const {
  const KROContinuationSettings& st = _settings;
  w.m = _n + 1;
  w.chord = st.chordTolerance > 0.0 ? st.chordTolerance : ga::kApproximationShare * kro_tol::kRootLengthResolution;
  w.closeTol = st.closeTolerance > 0.0 ? st.closeTolerance : 10.0 * w.chord;
  w.hMin = st.minStep > 0.0 ? st.minStep : ga::kMinStepShare * w.chord;
  w.hMax = st.maxStep > 0.0 ? st.maxStep : std::numeric_limits<double>::max();
  w.h = st.initialStep > 0.0 ? st.initialStep : 50.0 * w.chord;
  w.h = std::min(w.h, w.hMax);

  w.x = x0;
  if (!Correct(w.x)) {
    w.branch.end = KROContinuationFailed;
    return false;
  }
  std::vector<double> c;
  w.sigma = sense < 0 ? -1.0 : 1.0;
  w.orientationKnown = Tangent(w.x, c);
  if (w.orientationKnown) {
    if (direction && Dot(c, *direction) != 0.0) w.sigma = Dot(c, *direction) > 0.0 ? 1.0 : -1.0;
    w.t = c;
    for (double& v : w.t) v *= w.sigma;
  } else if (direction && Norm(*direction) > 0.0) {
    w.t = *direction;
    double nt = Norm(w.t);
    for (double& v : w.t) v /= nt;
  } else {
    w.branch.points.push_back({w.x, std::vector<double>(w.m, 0.0), 0.0});
    w.branch.end = KROContinuationSingular;
    return false;
  }

  w.start = w.x;
  w.startImage = ImageVector(w.x);
  w.startTangent = w.t;
  w.branch.points.push_back({w.x, w.t, 0.0});
  w.img = w.startImage;
  w.armed.assign(_stops.size(), 0);
  for (size_t k = 0; k < _stops.size(); ++k)
    w.armed[k] = ImageGap(_stops[k].image, w.img) > RadiusOf(_stops[k].radius, 0.0) ? 1 : 0;
  w.leftStart = false;
  return true;
}

bool KROContinuationEngine::AcceptStep(March& w) const {
  const KROContinuationSettings& st = _settings;
  w.iterations = 0;
  w.singularCross = false;
  w.turn = 0.0;
  w.deflection = 0.0;
  w.border = -1;
  w.imgN.clear();
  Dense jac(static_cast<size_t>(_n * (_n + 1)));
  while (true) {
    if (w.h < w.hMin) return false;
    if (!Step(w.x, w.t, w.h, w.xn, &w.iterations, w.bend.empty() ? nullptr : &w.bend,
              st.lastJacobianTangent ? jac.data() : nullptr)) {
      if (StepOntoBorder(w)) return true;
      w.h *= 0.5;
      continue;
    }
    if (!(st.lastJacobianTangent ? TangentOf(jac.data(), w.cn) : Tangent(w.xn, w.cn))) {
      // Exactly on a rank loss: step past it.
      w.h *= 0.7;
      continue;
    }
    std::vector<double> tn(w.cn);
    for (double& v : tn) v *= w.sigma;
    w.singularCross = w.orientationKnown && Dot(tn, w.t) < 0.0;
    if (!w.orientationKnown) {
      // The start had no tangent: the first step fixes the sense.
      if (Dot(w.cn, w.t) < 0.0) {
        w.sigma = -1.0;
        for (double& v : tn) v = -v;
      } else {
        w.sigma = 1.0;
      }
    } else if (w.singularCross) {
      for (double& v : tn) v = -v;
    }
    w.turn = std::acos(std::max(-1.0, std::min(1.0, Dot(tn, w.t))));
    if (w.turn > st.maxTurn) {
      w.h *= 0.5;
      continue;
    }
    // Deflection of the chord at the middle of the step, the corrector
    // started from the cubic through both ends and their tangents.
    int midIt = 0;
    if (!MidStep(w, tn, midIt)) {
      w.h *= 0.5;
      continue;
    }
    w.imgN = ImageVector(w.xn);
    std::vector<double> imgM = ImageVector(w.xm);
    w.deflection = ImageDistanceToChord(imgM, w.img, w.imgN, nullptr);
    if (w.deflection > w.chord) {
      w.h *= 0.5;
      continue;
    }
    w.orientationKnown = true;
    w.cn.swap(tn);  // cn now holds the continued tangent at xn
    return true;
  }
}

bool KROContinuationEngine::MidStep(March& w, const std::vector<double>& tn, int& iterations) const {
  const int m = w.m;
  std::vector<double> xp(w.x);
  for (int j = 0; j < m; ++j) xp[j] += 0.5 * w.h * w.t[j];
  // On the cubic, x(s) with s the run along t: x(h) = xn, x'(h) = tn / (t . tn);
  // its middle lies on the hyperplane t . (x - xp) = 0.
  const double along = Dot(w.t, tn);
  w.xm = xp;
  if (along > 0.5) {
    for (int j = 0; j < m; ++j)
      w.xm[j] = 0.5 * (w.x[j] + w.xn[j]) + 0.125 * w.h * (w.t[j] - tn[j] / along);
    // The cubic's middle is off the solutions by the step to the fourth:
    // taken as it is when asked, within the domain.
    iterations = 0;
    if (_settings.cubicMiddle) {
      std::vector<double> f(static_cast<size_t>(_n));
      return _f.Value(w.xm.data(), f.data());
    }
  }
  return Newton(w.xm, w.t, xp, _settings.maxCorrectorIterations, &iterations);
}

bool KROContinuationEngine::StepOntoBorder(March& w) const {
  if (!_hasBounds) return false;
  const int m = w.m;
  // The first bound the tangent ray meets.
  double tau = std::numeric_limits<double>::max();
  int which = -1;
  for (int j = 0; j < m; ++j) {
    if (IsWrapped(j) || w.t[j] == 0.0) continue;
    const double r = std::max(0.0, ((w.t[j] < 0.0 ? _low[j] : _high[j]) - w.x[j]) / w.t[j]);
    if (r < tau) {
      tau = r;
      which = w.t[j] < 0.0 ? 2 * j : 2 * j + 1;
    }
  }
  if (which < 0 || tau > 2.0 * w.h) return false;
  // Solved on that bound; another bound crossed first wins.
  std::vector<double> xb;
  bool ok = false;
  for (int attempt = 0; attempt <= m && !ok; ++attempt) {
    xb = w.x;
    for (int j = 0; j < m; ++j) xb[j] += tau * w.t[j];
    const int j = which / 2;
    if (!SolveOnBound(xb, j, which % 2 == 0 ? _low[j] : _high[j])) return false;
    ok = true;
    for (int k = 0; k < m && ok; ++k) {
      if (k == j || IsWrapped(k)) continue;
      if (xb[k] < _low[k] - ga::kRelativeRounding * (1.0 + std::fabs(_low[k])))
        which = 2 * k;
      else if (xb[k] > _high[k] + ga::kRelativeRounding * (1.0 + std::fabs(_high[k])))
        which = 2 * k + 1;
      else
        continue;
      ok = false;
      if (w.t[k] == 0.0) return false;
      tau = std::max(0.0, ((which % 2 == 0 ? _low[k] : _high[k]) - w.x[k]) / w.t[k]);
    }
  }
  if (!ok) return false;
  // The same step control as a step inside: the corrected end near the
  // predicted one, the tangent's turn, the chord's deflection.
  double gap = 0.0;
  for (int j = 0; j < m; ++j) gap = std::max(gap, std::fabs(xb[j] - w.x[j] - tau * w.t[j]));
  if (gap > std::max(tau, w.hMin)) return false;
  std::vector<double> tb;
  if (!Tangent(xb, tb)) return false;
  if (w.orientationKnown)
    for (double& v : tb) v *= w.sigma;
  if (Dot(tb, w.t) < 0.0)
    for (double& v : tb) v = -v;
  const double turn = std::acos(std::max(-1.0, std::min(1.0, Dot(tb, w.t))));
  if (turn > _settings.maxTurn) return false;
  std::vector<double> xm;
  int midIt = 0;
  if (!Step(w.x, w.t, 0.5 * tau, xm, &midIt)) return false;
  std::vector<double> imgB = ImageVector(xb);
  const double deflection = ImageDistanceToChord(ImageVector(xm), w.img, imgB, nullptr);
  if (deflection > w.chord) return false;
  w.xn = xb;
  w.xm = xm;
  w.cn = tb;
  w.imgN = imgB;
  w.turn = turn;
  w.deflection = deflection;
  w.singularCross = false;
  w.orientationKnown = true;
  w.border = which;
  // The step's length, for the events located on it.
  w.h = std::max(tau, w.hMin);
  return true;
}

bool KROContinuationEngine::PointOnStep(const March& w, double tau, std::vector<double>& y) const {
  // Points on the step: y(tau), tau in [0, h] along t.
  std::vector<double> xp(w.x);
  for (int j = 0; j < w.m; ++j) xp[j] += tau * w.t[j];
  y = w.x;
  for (int j = 0; j < w.m; ++j) y[j] += (tau / w.h) * (w.xn[j] - w.x[j]);
  return Newton(y, w.t, xp, 30, nullptr);
}

KROContinuationEngine::MarchEvent KROContinuationEngine::NextEvent(March& w, double stepLength) const {
  const KROContinuationSettings& st = _settings;
  const int m = w.m;
  const std::vector<double>& x = w.x;
  const std::vector<double>& xn = w.xn;
  const std::vector<double>& tn = w.cn;
  MarchEvent ev;
  // singular point: bisection on the sign of det[J; t^T]
  if (w.singularCross) {
    double a = 0.0, b = w.h;
    std::vector<double> ya = x, yb = xn, y;
    for (int it = 0; it < 80; ++it) {
      double mid = 0.5 * (a + b);
      if (!PointOnStep(w, mid, y)) break;
      std::vector<double> cy;
      bool same = Tangent(y, cy) && w.sigma * Dot(cy, w.t) > 0.0;
      if (same) {
        a = mid;
        ya = y;
      } else {
        b = mid;
        yb = y;
      }
      if (Distance(ya, yb) <= st.singularTolerance) break;
    }
    ev.ys.assign(m, 0.0);
    for (int j = 0; j < m; ++j) ev.ys[j] = 0.5 * (ya[j] + yb[j]);
    ev.imgS = ImageVector(ev.ys);
    double rs = 0.0;
    ImageDistanceToChord(ev.imgS, w.img, w.imgN, &rs);
    ev.where = rs;
    ev.kind = MarchEvent::kSingular;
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
      if (id >= 0 && r < ev.where) {
        ev.where = r;
        ev.which = id;
        ev.kind = MarchEvent::kBox;
      }
    }
  }
  // stop points
  for (size_t k = 0; k < _stops.size(); ++k) {
    if (!w.armed[k]) continue;
    double r = 0.0;
    double d = ImageDistanceToChord(_stops[k].image, w.img, w.imgN, &r);
    if (d <= RadiusOf(_stops[k].radius, stepLength) && r <= ev.where) {
      ev.where = r;
      ev.which = static_cast<int>(k);
      ev.kind = MarchEvent::kStop;
    }
  }
  // closure
  if (w.leftStart) {
    double r = 0.0;
    double d = ImageDistanceToChord(w.startImage, w.img, w.imgN, &r);
    if (d <= w.closeTol && Dot(tn, w.startTangent) > 0.0 && r < ev.where) {
      ev.where = r;
      ev.kind = MarchEvent::kClose;
    }
  }
  // reversal of the monitored unknown
  if (st.monitoredUnknown >= 0 && st.monitoredUnknown < m) {
    int j = st.monitoredUnknown;
    if (w.t[j] * tn[j] < 0.0) {
      double r = w.t[j] / (w.t[j] - tn[j]);
      if (r < ev.where) {
        ev.where = r;
        ev.kind = MarchEvent::kReversal;
      }
    }
  }
  return ev;
}

void KROContinuationEngine::ExitBox(March& w, double where, int which) const {
  // Solve F = 0 on the crossed bound; another bound crossed first wins.
  const int m = w.m;
  const std::vector<double>& x = w.x;
  const std::vector<double>& xn = w.xn;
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
      if (xb[k] < _low[k] - ga::kRelativeRounding * (1.0 + std::fabs(_low[k])) && x[k] != xn[k]) {
        ok = false;
        which = 2 * k;
      } else if (xb[k] > _high[k] + ga::kRelativeRounding * (1.0 + std::fabs(_high[k])) && x[k] != xn[k]) {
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
  w.Push(xb, TangentAlong(xb, w.cn), ImageVector(xb));
  w.branch.end = KROContinuationBoxExit;
  w.branch.endId = which;
}

void KROContinuationEngine::EndOnBorder(March& w) const {
  if (Distance(w.x, w.xn) > 0.0) w.Push(w.xn, w.cn, w.imgN);
  w.branch.end = KROContinuationBoxExit;
  w.branch.endId = w.border;
}

void KROContinuationEngine::LocateReversal(March& w) const {
  const int j = _settings.monitoredUnknown;
  const double h = w.h;
  double a = 0.0, b = h;
  std::vector<double> y = w.xn;
  for (int it = 0; it < 60 && b - a > ga::kSumRounding * (1.0 + h); ++it) {
    double mid = 0.5 * (a + b);
    if (!PointOnStep(w, mid, y)) break;
    std::vector<double> ty = TangentAlong(y, w.t);
    if (ty[j] * w.t[j] > 0.0)
      a = mid;
    else
      b = mid;
  }
  PointOnStep(w, 0.5 * (a + b), y);
  w.Push(y, TangentAlong(y, w.t), ImageVector(y));
  w.branch.end = KROContinuationReversal;
}

KROContinuationBranch KROContinuationEngine::Trace(const std::vector<double>& x0, int sense,
                                                   const std::vector<double>* direction) const {
  const KROContinuationSettings& st = _settings;
  March w;
  KROContinuationBranch& branch = w.branch;
  if (!BeginMarch(w, x0, sense, direction)) return std::move(branch);
  while (true) {
    if (static_cast<int>(branch.points.size()) >= st.maxPoints) {
      branch.end = KROContinuationMaxPoints;
      return std::move(branch);
    }
    // ---- one accepted step
    if (!AcceptStep(w)) {
      branch.end = KROContinuationFailed;
      return std::move(branch);
    }
    const std::vector<double>& tn = w.cn;
    const double stepLength = ImageGap(w.img, w.imgN);

    // ---- events on the step, the earliest first
    MarchEvent ev = NextEvent(w, stepLength);
    if (w.border >= 0 && (ev.kind == MarchEvent::kNone || ev.kind == MarchEvent::kBox)) {
      EndOnBorder(w);
      return std::move(branch);
    }
    switch (ev.kind) {
      case MarchEvent::kBox:
        ExitBox(w, ev.where, ev.which);
        return std::move(branch);
      case MarchEvent::kSingular:
        w.Push(ev.ys, w.t, ev.imgS);
        if (st.stopAtSingular) {
          branch.end = KROContinuationSingular;
          return std::move(branch);
        }
        branch.events.push_back({KROContinuationEventSingular, static_cast<int>(branch.points.size()) - 1, 0});
        // Go on through it: the orientation flips.
        w.sigma = -w.sigma;
        if (w.border >= 0) {
          EndOnBorder(w);
          return std::move(branch);
        }
        w.Push(w.xn, tn, w.imgN);
        w.x = w.xn;
        w.t = tn;
        w.bend.clear();
        continue;
      case MarchEvent::kStop: {
        const StopPoint& s = _stops[ev.which];
        // A stop is met by its image: its periodic unknowns are taken to the
        // period the march runs in, as a closure's are (the stop may have
        // been given a period away, e.g. half a period from the start on
        // either side of a seam).
        std::vector<double> xs(s.x);
        for (int j = 0; j < w.m; ++j)
          if (_period[j] > 0.0) xs[j] += std::round((w.x[j] - xs[j]) / _period[j]) * _period[j];
        std::vector<double> ts = TangentAlong(xs, w.t);
        w.Push(xs, ts, s.image);
        if (s.mode != 0) {
          branch.end = KROContinuationStopPoint;
          branch.endId = s.id;
          return std::move(branch);
        }
        branch.events.push_back({KROContinuationEventStopPoint, static_cast<int>(branch.points.size()) - 1, s.id});
        w.armed[ev.which] = 0;
        w.x = xs;
        w.t = ts;
        w.bend.clear();
        ArmStops(w, stepLength);
        continue;
      }
      case MarchEvent::kClose: {
        std::vector<double> xc(w.start);
        for (int j = 0; j < w.m; ++j) {
          if (_period[j] > 0.0) xc[j] += std::round((w.xn[j] - w.start[j]) / _period[j]) * _period[j];
        }
        w.Push(xc, w.startTangent, w.startImage);
        branch.end = KROContinuationClosed;
        return std::move(branch);
      }
      case MarchEvent::kReversal:
        LocateReversal(w);
        return std::move(branch);
      case MarchEvent::kNone:
        break;
    }

    // ---- plain step
    for (int j = 0; j < w.m; ++j) {
      if (!IsWrapped(j)) continue;
      double a = std::floor((w.x[j] - _low[j]) / _period[j]);
      double b = std::floor((w.xn[j] - _low[j]) / _period[j]);
      if (a != b)
        branch.events.push_back({KROContinuationEventSeam, static_cast<int>(branch.points.size()), j});
    }
    w.Push(w.xn, tn, w.imgN);
    if (st.scaledSteps) {
      // The solutions' bend from the turn of the tangent over the step,
      // across the new tangent: the next predictor follows it.
      w.bend.assign(static_cast<size_t>(w.m), 0.0);
      double along = 0.0;
      for (int j = 0; j < w.m; ++j) {
        w.bend[j] = (tn[j] - w.t[j]) / w.h;
        along += w.bend[j] * tn[j];
      }
      for (int j = 0; j < w.m; ++j) w.bend[j] -= along * tn[j];
    }
    w.x = w.xn;
    w.t = tn;
    if (_f.IsPole(w.x.data())) {
      branch.end = KROContinuationPole;
      return std::move(branch);
    }
    if (!w.leftStart && ImageGap(w.img, w.startImage) > 2.0 * w.closeTol) w.leftStart = true;
    ArmStops(w, stepLength);
    // Next step length.
    if (st.scaledSteps) {
      // The deflection grows as the square of the step and the turn as the
      // step: the next one aims at a share of both limits.
      if (w.iterations <= 3) {
        double factor = 2.0;
        if (w.deflection > 0.0) factor = std::min(factor, kStepAim * std::sqrt(w.chord / w.deflection));
        if (w.turn > 0.0) factor = std::min(factor, kStepAim * st.maxTurn / w.turn);
        w.h = std::min(w.h * std::max(0.5, factor), w.hMax);
      }
    } else if (w.iterations <= 3 && w.deflection < 0.25 * w.chord && w.turn < 0.5 * st.maxTurn) {
      w.h = std::min(w.h * 1.5, w.hMax);
    }
  }
}

}  // namespace kro_platform
