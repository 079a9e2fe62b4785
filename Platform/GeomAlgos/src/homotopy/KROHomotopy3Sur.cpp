#include <cmath>
#include <memory>
#include <vector>

#include "KROContinuation.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROHomotopy.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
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

// Three planes: the offsets' common point solves three linear equations,
// and every unknown runs linearly with lambda (each plane's parameters are
// affine in its points). When the start is a common point at lambda 0 and
// the end's parameters lie within the limits (the straight way there from
// the start then stays within them), that end is the end of the branch the
// engine would trace, found without it: its unknowns and point. False when
// the surfaces are not three planes or the end is not so reached.
bool ThreePlanesEnd(KROSurface* const* surfaces, const KROInitialPoint3Sur& start, const ThreeOffsets& fn,
                    const std::vector<double>& x, const double* low, const double* high, double res,
                    std::vector<double>& end, KROMathPoint& point) {
  for (int i = 0; i < 3; ++i)
    if (!surfaces[i]->IsATypeOf(KROTypePlane)) return false;
  std::vector<double> f(fn.GetNbEquations(), 0.0);
  if (!fn.Value(x.data(), f.data())) return false;
  for (double v : f)
    if (std::fabs(v) > res) return false;
  for (int k = 0; k < kLambda; ++k)
    if (x[k] < low[k] || x[k] > high[k]) return false;
  KROMathPoint at[3];
  KROMathVector du[3], dv[3], n[3];
  double rhs[3];
  for (int i = 0; i < 3; ++i) {
    surfaces[i]->Evaluate(x[2 * i], x[2 * i + 1], &at[i], &du[i], &dv[i]);
    KROMathPoint lifted;
    if (!kro_platform::ga::HomotopyOffsetPoint(surfaces[i], x[2 * i], x[2 * i + 1], 1.0, lifted)) return false;
    n[i] = lifted - at[i];
    rhs[i] = n[i] * (at[i] - KROMathPoint(0.0, 0.0, 0.0)) + start.doneOffsets[i] + start.targetOffsets[i];
  }
  // Three unit normals: their triple product is the sine of how far the
  // third leans off the line of the first two's planes.
  const KROMathVector c0 = n[1] ^ n[2], c1 = n[2] ^ n[0], c2 = n[0] ^ n[1];
  const double det = n[0] * c0;
  if (!(std::fabs(det) > kro_platform::ga::kPlanesApartSine)) return false;
  const KROMathVector q = (c0 * rhs[0] + c1 * rhs[1] + c2 * rhs[2]) * (1.0 / det);
  const KROMathPoint common(q.GetX(), q.GetY(), q.GetZ());
  end.assign(x.size(), 1.0);
  for (int i = 0; i < 3; ++i) {
    const KROMathVector w = (common - n[i] * (start.doneOffsets[i] + start.targetOffsets[i])) - at[i];
    const double g11 = du[i] * du[i], g12 = du[i] * dv[i], g22 = dv[i] * dv[i];
    const double g = g11 * g22 - g12 * g12;
    if (!(g > 0.0)) return false;
    end[2 * i] = x[2 * i] + ((w * du[i]) * g22 - (w * dv[i]) * g12) / g;
    end[2 * i + 1] = x[2 * i + 1] + ((w * dv[i]) * g11 - (w * du[i]) * g12) / g;
  }
  for (int k = 0; k < kLambda; ++k)
    if (end[k] < low[k] || end[k] > high[k]) return false;
  // The end solves the equations at lambda 1 (the rounding of the solve
  // aside).
  if (!fn.Value(end.data(), f.data())) return false;
  for (double v : f)
    if (std::fabs(v) > res) return false;
  return fn.Offset(0, end.data(), point);
}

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
  _poleParams.clear();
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
  {
    std::vector<double> end;
    if (ThreePlanesEnd(_s, _start, fn, x, low, high, res, end, _point)) {
      for (int i = 0; i < 3; ++i) _reached[i] = KROSurParam(end[2 * i], end[2 * i + 1]);
      _lambda = 1.0;
      return;
    }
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
    // A border that collapses into a pole where the point reaches it is the
    // pole, not a border to extrapolate over.
    if (kro_platform::ga::HomotopyAtPole(_s[i], e[2 * i], e[2 * i + 1], res)) {
      _diagnostic = KROHomStop | KROHomGoToPole;
    } else {
      _iso[i] = kro_platform::ga::HomotopyBorderStop(_s[i], unknown % 2 == 0, atHigh, e[unknown], res, _diagnostic);
    }
  }
  // A branch that stops short of the targets with no border reached, where
  // a surface degenerates, stopped at its pole: the engine's solutions
  // become singular there before a step lands on it.
  if (_diagnostic == KROHomStop && unknown < 0 && fn.PoleSurfaceWithin(e.data(), res) >= 0)
    _diagnostic |= KROHomGoToPole;
  if (_diagnostic & KROHomGoToPole) {
    _pole = fn.PoleSurface(e.data());
    if (_pole < 0) _pole = fn.PoleSurfaceWithin(e.data(), res);
    if (_pole >= 0) FindPoleParams(e.data());
  }
}

namespace {

// A surface's border through a pole: the parameter running along it
// (`alongU`), the fixed one, and the sense of the other derivative that
// points into the surface.
struct PoleBorder {
  bool alongU = true;
  double fixed = 0.0;
  double lo = 0.0, hi = 0.0;
  double inward = 1.0;
};

// The unit meridian direction leaving the pole at the border parameter s.
bool Meridian(const KROSurface* s, const PoleBorder& b, double t, KROMathVector& d) {
  KROMathPoint p;
  KROMathVector su, sv;
  if (b.alongU)
    s->Evaluate(t, b.fixed, &p, &su, &sv);
  else
    s->Evaluate(b.fixed, t, &p, &su, &sv);
  const KROMathVector m = (b.alongU ? sv : su) * b.inward;
  const double n = m.Norm();
  if (!(n > 0.0)) return false;
  d = m / n;
  return true;
}

// The border parameter whose meridian leaves along `want` (unit): the
// border is sampled finer where neighbouring meridians turn by more than
// the sample angle, and the best sample refined by golden sections; false
// when no meridian is parallel to it.
bool MeridianAlong(const KROSurface* s, const PoleBorder& b, const KROMathVector& want, double& best) {
  using kro_platform::ga::kMeridianMatchAngle;
  using kro_platform::ga::kMeridianRefineShare;
  using kro_platform::ga::kMeridianSampleAngle;
  struct Node {
    double t;
    KROMathVector d;
    bool ok;
  };
  auto node = [&](double t) {
    Node n{t, KROMathVector(), false};
    n.ok = Meridian(s, b, t, n.d);
    return n;
  };
  std::vector<Node> nodes{node(b.lo), node(0.5 * (b.lo + b.hi)), node(b.hi)};
  // Bounded: each split halves a piece, and pieces stop at a fine share of
  // the range.
  const double smallest = kro_platform::ga::kFineShare * (b.hi - b.lo);
  for (size_t i = 0; i + 1 < nodes.size();) {
    const Node& a = nodes[i];
    const Node& c = nodes[i + 1];
    const bool turns = !a.ok || !c.ok || a.d.GetAngleTo(c.d) > kMeridianSampleAngle;
    if (turns && c.t - a.t > smallest) {
      nodes.insert(nodes.begin() + static_cast<long>(i) + 1, node(0.5 * (a.t + c.t)));
      continue;
    }
    ++i;
  }
  size_t k = nodes.size();
  double score = -2.0;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].ok && nodes[i].d * want > score) {
      score = nodes[i].d * want;
      k = i;
    }
  if (k == nodes.size()) return false;
  double lo = nodes[k > 0 ? k - 1 : k].t, hi = nodes[k + 1 < nodes.size() ? k + 1 : k].t;
  auto f = [&](double t) {
    KROMathVector d;
    return Meridian(s, b, t, d) ? d * want : -2.0;
  };
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = f(x1), f2 = f(x2);
  while (hi - lo > kMeridianRefineShare * (b.hi - b.lo)) {
    if (f1 < f2) {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = f(x2);
    } else {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = f(x1);
    }
  }
  best = 0.5 * (lo + hi);
  return f(best) >= std::cos(kMeridianMatchAngle);
}

}  // namespace

void KROHomotopy3Sur::FindPoleParams(const double* x) {
  _poleParams.clear();
  const int p = _pole, a = (p + 1) % 3, b = (p + 2) % 3;
  const KROSurParam reached(x[2 * p], x[2 * p + 1]);
  KROSurface* sp = _s[p];
  // The degenerate border: the parameter whose derivative vanishes runs
  // along it.
  KROMathPoint point;
  KROMathVector su, sv;
  sp->Evaluate(reached.GetU(), reached.GetV(), &point, &su, &sv);
  KROSurLimits m;
  sp->GetMaxLimits(m);
  PoleBorder border;
  border.alongU = su.Norm() <= sv.Norm();
  if (border.alongU) {
    border.lo = _limits[p].GetUMin();
    border.hi = _limits[p].GetUMax();
    const bool atMax = std::fabs(reached.GetV() - m.GetVMax()) < std::fabs(reached.GetV() - m.GetVMin());
    border.fixed = atMax ? m.GetVMax() : m.GetVMin();
    border.inward = atMax ? -1.0 : 1.0;
  } else {
    border.lo = _limits[p].GetVMin();
    border.hi = _limits[p].GetVMax();
    const bool atMax = std::fabs(reached.GetU() - m.GetUMax()) < std::fabs(reached.GetU() - m.GetUMin());
    border.fixed = atMax ? m.GetUMax() : m.GetUMin();
    border.inward = atMax ? -1.0 : 1.0;
  }
  // The normal at the pole: across two meridians.
  KROMathVector m0, m1;
  const bool known = Meridian(sp, border, border.lo, m0) &&
                     Meridian(sp, border, border.lo + 0.25 * (border.hi - border.lo), m1);
  KROMathVector np = known ? m0 ^ m1 : KROMathVector();
  KROMathDirection nr;
  if (sp->EvaluateNormal(reached.GetU(), reached.GetV(), nr)) np = KROMathVector(nr);
  const double npn = np.Norm();
  KROMathDirection na, nb;
  if (npn > 0.0 && _s[a]->EvaluateNormal(x[2 * a], x[2 * a + 1], na) &&
      _s[b]->EvaluateNormal(x[2 * b], x[2 * b + 1], nb)) {
    const KROMathVector n = np / npn;
    // Along the intersection of the other two offsets...
    KROMathVector t = KROMathVector(na) ^ KROMathVector(nb);
    t = t - n * (t * n);
    if (t.Norm() <= kro_platform::ga::kGrazingCosine * (KROMathVector(na) ^ KROMathVector(nb)).Norm() ||
        !(t.Norm() > 0.0)) {
      // ... or, where it crosses the offset along its normal, the way the
      // common point goes on: n_i . dX = D_i for the three offsets.
      const KROMathVector rows[3] = {KROMathVector(na), KROMathVector(nb), n};
      const double rhs[3] = {_start.targetOffsets[a], _start.targetOffsets[b], _start.targetOffsets[p]};
      const double det = rows[0] * (rows[1] ^ rows[2]);
      t = KROMathVector();
      if (std::fabs(det) > kro_platform::ga::kDegenerateRatio) {
        const KROMathVector c0 = rows[1] ^ rows[2], c1 = rows[2] ^ rows[0], c2 = rows[0] ^ rows[1];
        const KROMathVector dx = (c0 * rhs[0] + c1 * rhs[1] + c2 * rhs[2]) / det;
        t = dx - n * (dx * n);
      }
    }
    const double tn = t.Norm();
    if (tn > 0.0) {
      for (const double sense : {1.0, -1.0}) {
        double s = 0.0;
        if (!MeridianAlong(sp, border, t * (sense / tn), s)) continue;
        const KROSurParam param = border.alongU ? KROSurParam(s, border.fixed) : KROSurParam(border.fixed, s);
        _poleParams.push_back(param);
      }
    }
  }
  _poleParams.push_back(reached);
}

const std::vector<KROSurParam>& KROHomotopy3Sur::GetPoleParams() const {
  CheckRun();
  return _poleParams;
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
