// Laws built of polynomial pieces and their factory operations.
#include "KROGeomLaws.h"
#include "KROLawPieces.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "KROFactoryImpl.h"
#include "KROKernelErrors.h"
#include "KROMathConstants.h"
#include "KROMetaClass.h"

namespace kro_kernel {

namespace {

// Builds functions of one variable from polynomial pieces, evaluates them, and hands their pieces
// out over a finite range. A spline law solves for a slope at each of its points and turns points
// and slopes into cubics, on construction and again after each change of its settings. The factory
// operations check the caller's input, raise a kernel error when it is unfit, and give the new law
// its own copy of the pieces, so a law made from a spline keeps the shape the spline had then. The
// laws differ mainly beyond their knots, which the last operation reproduces with one extra
// polynomial on each side.
[[noreturn]] void BadLaw(const char* key, const std::string& text) { KRORaiseGeoObIn(key, text.c_str()); }

void CheckFiniteValue(double v, const char* what) {
  if (!std::isfinite(v)) BadLaw("GeoObInValue", std::string(what) + " is not a finite number");
}

// Values strictly increasing, each step above KROEpsg.
void CheckIncreasing(const double* x, int n, const char* what) {
  for (int i = 0; i < n; ++i) {
    CheckFiniteValue(x[i], what);
    if (i > 0 && !(x[i] - x[i - 1] > KROEpsg)) BadLaw("GeoObInValue", std::string(what) + " must increase strictly");
  }
}

// Dense linear solve with partial pivoting; false on a singular system.
bool SolveDense(std::vector<double>& a, std::vector<double>& b, int n) {
  // The matrix a is stored row by row, n by n. Both arrays are overwritten, and on success b holds
  // the solution.
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
    // Written as a negated test so that a NaN pivot also counts as singular. The limit is
    // absolute, not scaled to the size of the matrix entries.
    if (!(std::fabs(a[p * n + c]) > KROEpsg)) return false;
    if (p != c) {
      for (int k = 0; k < n; ++k) std::swap(a[p * n + k], a[c * n + k]);
      std::swap(b[p], b[c]);
    }
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      if (f == 0.0) continue;
      for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  // Back substitution runs upwards because row r needs the unknowns after it, which already stand
  // solved in b.
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < n; ++k) s -= a[r * n + k] * b[k];
    b[r] = s / a[r * n + r];
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------ pieces

double LawPieces::Evaluate(double x, double* d1) const {
  const int n = static_cast<int>(polys.size());
  // The piece is the one whose left knot is the last not above x, so a shared knot belongs to the
  // piece on its right. With knots 0, 1, 3, x = 1 gives index 1.
  int i = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), x) - knots.begin()) - 1;
  // Outside the knots the nearest end piece is used: with knots 0, 1, 3, x = -1 gives -1, raised
  // to 0, and x = 3 gives 2, lowered to 1.
  i = std::max(0, std::min(i, n - 1));
  double v[2];
  polys[i].EvalDerivatives(x, 1, v);
  if (d1) *d1 = v[1];
  return v[0];
}

// Needs at least one piece. The comparisons are exact, so a tiny higher coefficient makes the law
// non-constant. Once those are all zero, the pieces' origins no longer matter and the first
// coefficient is the value. On false, value is left untouched.
bool LawPieces::IsConstant(double* value) const {
  const double c0 = polys.front().GetCoefficient(0);
  for (const KROMathPolynomX& p : polys) {
    if (p.GetCoefficient(0) != c0) return false;
    for (int k = 1; k <= p.GetDegree(); ++k)
      if (p.GetCoefficient(k) != 0.0) return false;
  }
  if (value) *value = c0;
  return true;
}

// ------------------------------------------------------------ polynomial laws

KRO_IMPLEMENT_KERNEL_CLASS(PolynomialLawImpl, KROLaw)

void PolynomialLawImpl::GetDomain(double& low, double& high) const {
  low = _pieces.knots.front();
  high = _pieces.knots.back();
}

// ------------------------------------------------------------ spline law

KRO_IMPLEMENT_KERNEL_CLASS(SplineLawImpl, KROSplineLaw)

SplineLawImpl::SplineLawImpl(FactoryImpl* f, std::vector<double> x, std::vector<double> y)
    : ObjectImpl(f, KROTypeSplineLaw),
      _x(std::move(x)),
      _y(std::move(y)),
      _direction(_x.size(), 0.0),
      _hasDirection(_x.size(), 0) {
  Solve();
}

// The solved slopes and pieces are copied along with the settings, so no new solve is needed. The
// two arrays are copied in the body, over their default settings.
SplineLawImpl::SplineLawImpl(FactoryImpl* f, const SplineLawImpl& o)
    : ObjectImpl(f, KROTypeSplineLaw),
      _x(o._x),
      _y(o._y),
      _direction(o._direction),
      _hasDirection(o._hasDirection),
      _slopes(o._slopes),
      _pieces(o._pieces) {
  std::copy(o._following, o._following + 2, _following);
  std::copy(o._closure, o._closure + 2, _closure);
}

// Finds the slopes from one linear equation per unknown, then writes a cubic for each interval.
// The divisions by h rely on the strictly increasing abscissas that the factory checks.
void SplineLawImpl::Solve() {
  const int n = static_cast<int>(_x.size()) - 1;  // intervals
  std::vector<double> h(n), d(n);
  for (int i = 0; i < n; ++i) {
    h[i] = _x[i + 1] - _x[i];
    d[i] = (_y[i + 1] - _y[i]) / h[i];
  }
  const bool periodic = _closure[0] == 1 && _closure[1] == 1;
  // In the periodic case the last point shares the first point's slope, so it has no unknown of
  // its own.
  const int m = periodic ? n : n + 1;  // unknown slopes
  std::vector<double> a(static_cast<size_t>(m) * m, 0.0), b(m, 0.0);
  auto fix = [&](int row, double slope) {
    a[row * m + row] = 1.0;
    b[row] = slope;
  };
  for (int i = 0; i < m; ++i) {
    // An imposed direction replaces the point's smoothness equation. In the periodic case row 0
    // also answers for the last point, and when both ends have a direction the first point's wins.
    if (_hasDirection[i] || (periodic && i == 0 && _hasDirection[n])) {
      fix(i, _hasDirection[i] ? _direction[i] : _direction[n]);
      continue;
    }
    const bool interior = periodic || (i > 0 && i < n);
    if (interior) {
      // Second derivative continuous at point i, between intervals p and q.
      const int p = (i - 1 + n) % n, q = i % n;
      const int prev = (i - 1 + m) % m, next = (i + 1) % m;
      // Entries are added, not assigned, because neighbours can coincide in a small periodic
      // system. With one interval all three fall on the same entry, giving 6h against 6hd, so the
      // slope is d.
      a[i * m + prev] += h[q];
      a[i * m + i] += 2.0 * (h[p] + h[q]);
      a[i * m + next] += h[p];
      // With h[p] = 1, h[q] = 2, d[p] = 3 and d[q] = 0 the row reads 2, 6, 1 and the right side is
      // 18.
      b[i] = 3.0 * (h[q] * d[p] + h[p] * d[q]);
    } else {
      const int end = i == 0 ? 0 : 1;
      if (_following[end] == 0) {
        // With following switched off, the curve arrives flat at this end.
        fix(i, 0.0);
      } else if (i == 0) {  // zero second derivative at the start
        // From setting the cubic's quadratic coefficient to zero: 2 m0 + m1 = 3 d. With just two
        // points and both ends like this, both slopes equal d and the law is a straight line.
        a[0] = 2.0;
        a[1] += 1.0;
        b[0] = 3.0 * d[0];
      } else {  // and at the end
        a[i * m + i] = 2.0;
        a[i * m + i - 1] += 1.0;
        b[i] = 3.0 * d[n - 1];
      }
    }
  }
  if (!SolveDense(a, b, m)) KRORaiseGeoObInt("GeoObIntSpline", "the spline law's slopes cannot be solved");
  _slopes.assign(b.begin(), b.end());
  // Restores one slope per point, which the loop below and GetSlope index by.
  if (periodic) _slopes.push_back(_slopes[0]);
  _pieces.knots = _x;
  _pieces.polys.clear();
  for (int i = 0; i < n; ++i) {
    const double m0 = _slopes[i], m1 = _slopes[i + 1];
    // Coefficients in powers of x - _x[i] that meet both end values and both end slopes. For h =
    // 2, values 0 and 4 and zero slopes, d = 2 and they are 0, 0, 3, -1; at the far end 12 - 8 =
    // 4.
    const double c[4] = {_y[i], m0, (3.0 * d[i] - 2.0 * m0 - m1) / h[i], (m0 + m1 - 2.0 * d[i]) / (h[i] * h[i])};
    _pieces.polys.emplace_back(3, c, _x[i]);
  }
}

// Holds the end value with a zero derivative outside the points, where the pieces alone would run
// on along the end cubics. Exactly at an end point the pieces answer, so the derivative there is
// the solved slope.
double SplineLawImpl::Evaluate(double x, double* d1) const {
  if (x < _x.front() || x > _x.back()) {
    if (d1) *d1 = 0.0;
    return x < _x.front() ? _y.front() : _y.back();
  }
  return _pieces.Evaluate(x, d1);
}

void SplineLawImpl::GetDomain(double& low, double& high) const {
  low = _x.front();
  high = _x.back();
}

// Point indices count from 0.
void SplineLawImpl::CheckIndex(int i) const {
  if (i < 0 || i >= static_cast<int>(_x.size())) BadLaw("GeoObInIndex", "the spline law has no point of that index");
}

void SplineLawImpl::GetPoint(int i, double& x, double& y) const {
  CheckIndex(i);
  x = _x[i];
  y = _y[i];
}

double SplineLawImpl::GetSlope(int i) const {
  CheckIndex(i);
  return _slopes[i];
}

void SplineLawImpl::SetDirection(int i, double slope) {
  CheckIndex(i);
  CheckFiniteValue(slope, "the spline law's direction");
  _direction[i] = slope;
  _hasDirection[i] = 1;
  Solve();
}

// Clearing the flag is enough: the stored slope stays but Solve no longer reads it.
void SplineLawImpl::RemoveDirection(int i) {
  CheckIndex(i);
  _hasDirection[i] = 0;
  Solve();
}

// Has an effect only while the law is not periodic and the end has no imposed direction, since
// Solve tests those first.
void SplineLawImpl::SetFollowing(int end, int flag) {
  if (end != 0 && end != 1) BadLaw("GeoObInIndex", "the following setting is at end 0 or 1");
  _following[end] = flag ? 1 : 0;
  Solve();
}

// Solve treats the law as periodic only when both settings are 1; setting just one leaves the
// slopes as they were.
void SplineLawImpl::SetClosure(int which, int flag) {
  if (which != 0 && which != 1) BadLaw("GeoObInIndex", "the spline law has closure settings 0 and 1");
  _closure[which] = flag ? 1 : 0;
  Solve();
}

// ------------------------------------------------------------ extended law

KRO_IMPLEMENT_KERNEL_CLASS(ExtendedLawImpl, KROLaw)

ExtendedLawImpl::ExtendedLawImpl(FactoryImpl* f, LawPieces pieces, double startSlope, double endSlope, double low,
                                 double high, int mode)
    : ObjectImpl(f, KROTypePolynomialLaw),
      _pieces(std::move(pieces)),
      _slope{startSlope, endSlope},
      _low(low),
      _high(high),
      _mode(mode) {}

double ExtendedLawImpl::Evaluate(double x, double* d1) const {
  const double x0 = _pieces.knots.front(), x1 = _pieces.knots.back();
  double v, s;
  if (x < x0 || x > x1) {
    const int end = x < x0 ? 0 : 1;
    const double xe = end == 0 ? x0 : x1;
    const bool along = _mode == 0 || _mode == end + 1;
    s = along ? _slope[end] : 0.0;
    // With an end at x = 2 of value 3 and slope 0.5, x = 6 gives 3 + 0.5 * 4 = 5.
    v = _pieces.Evaluate(xe, nullptr) + s * (x - xe);
  } else {
    v = _pieces.Evaluate(x, &s);
  }
  // Clamping comes last so that it covers the prolongations too. The derivative becomes zero only
  // strictly outside the bounds; a value equal to a bound keeps its slope.
  if (v < _low || v > _high) {
    v = v < _low ? _low : _high;
    s = 0.0;
  }
  if (d1) *d1 = s;
  return v;
}

int ExtendedLawImpl::IsConstant(double* value) const {
  double c;
  // A nonzero end slope counts only on a side where the mode prolongs along it. The clamp's
  // flattening of a varying law is not considered here.
  if (_mode >= 0 && _mode <= 2) {
    const bool startFree = (_mode == 0 || _mode == 1) && _slope[0] != 0.0;
    const bool endFree = (_mode == 0 || _mode == 2) && _slope[1] != 0.0;
    if (startFree || endFree) return 0;
  }
  if (!_pieces.IsConstant(&c)) return 0;
  // Evaluate clamps, so the reported constant must be clamped as well: 7 with bounds 0 and 5 is
  // reported as 5.
  c = std::min(std::max(c, _low), _high);
  if (value) *value = c;
  return 1;
}

void ExtendedLawImpl::GetDomain(double& low, double& high) const {
  low = -KROMathInfinite;
  high = KROMathInfinite;
}

// ------------------------------------------------------------ factory

KROSplineLaw* FactoryImpl::CreateSplineLaw(int nbPoints, const double* x, const double* y) {
  if (nbPoints < 2 || !x || !y) BadLaw("GeoObInValue", "a spline law needs at least two points");
  CheckIncreasing(x, nbPoints, "the spline law's abscissas");
  for (int i = 0; i < nbPoints; ++i) CheckFiniteValue(y[i], "a spline law value");
  return new (this) SplineLawImpl(this, std::vector<double>(x, x + nbPoints), std::vector<double>(y, y + nbPoints));
}

namespace {
const SplineLawImpl* CheckSpline(const FactoryImpl* f, const KROSplineLaw* spline) {
  f->Check(spline, "the spline law");
  const SplineLawImpl* s = dynamic_cast<const SplineLawImpl*>(spline);
  if (!s) BadLaw("GeoObInForeign", "the spline law is not a spline law of the kernel");
  return s;
}
}  // namespace

// The result follows the end cubics beyond the points, whereas the spline itself holds its end
// values there.
KROLaw* FactoryImpl::CreateLawFromSpline(const KROSplineLaw* spline) {
  const SplineLawImpl* s = CheckSpline(this, spline);
  return new (this) PolynomialLawImpl(this, s->Pieces());
}

KROLaw* FactoryImpl::CreateExtendedLaw(const KROSplineLaw* spline, double low, double high, int mode) {
  const SplineLawImpl* s = CheckSpline(this, spline);
  CheckFiniteValue(low, "the extended law's lower bound");
  CheckFiniteValue(high, "the extended law's upper bound");
  // Equal bounds are accepted and give a law with a single value.
  if (low > high) BadLaw("GeoObInValue", "the extended law's lower bound is above its upper bound");
  return new (this) ExtendedLawImpl(this, s->Pieces(), s->EndSlope(0), s->EndSlope(1), low, high, mode);
}

KROLaw* FactoryImpl::CreatePiecewisePolynomialLaw(int nbIntervals, const double* knots,
                                                  const KROMathPolynomX* const* polynomials) {
  if (nbIntervals < 1 || !knots || !polynomials)
    BadLaw("GeoObInValue", "a piecewise polynomial law needs at least one interval");
  // The knots array must hold nbIntervals + 1 values, one more than the polynomials.
  CheckIncreasing(knots, nbIntervals + 1, "the piecewise polynomial law's knots");
  LawPieces pieces;
  pieces.knots.assign(knots, knots + nbIntervals + 1);
  for (int i = 0; i < nbIntervals; ++i) {
    const KROMathPolynomX* p = polynomials[i];
    if (!p) BadLaw("GeoObInValue", "a piecewise polynomial law has a null polynomial");
    for (int k = 0; k <= p->GetDegree(); ++k) CheckFiniteValue(p->GetCoefficient(k), "a polynomial coefficient");
    CheckFiniteValue(p->GetOrigin(), "a polynomial origin");
    // Each polynomial is copied. Neighbours are not required to agree at their common knot, where
    // evaluation takes the right-hand one.
    pieces.polys.push_back(*p);
  }
  return new (this) PolynomialLawImpl(this, std::move(pieces));
}

// The checks are left to the piecewise operation, so high must exceed low by more than KROEpsg.
// Outside the interval the same polynomial goes on.
KROLaw* FactoryImpl::CreatePolynomialLaw(double low, double high, const KROMathPolynomX& polynomial) {
  const double knots[2] = {low, high};
  const KROMathPolynomX* polys[1] = {&polynomial};
  return CreatePiecewisePolynomialLaw(1, knots, polys);
}

}  // namespace kro_kernel

// ------------------------------------------------------------ pieces of a law

namespace {

// The polynomials of the law over the real line: `before` up to the first
// knot, the pieces between the knots, `after` beyond the last; clipped to
// [from, to].
void Clip(const kro_kernel::LawPieces& p, const KROMathPolynomX& before, const KROMathPolynomX& after, double from,
          double to, KROLawPieces& out) {
  const size_t n = p.polys.size();
  std::vector<double> bounds{-HUGE_VAL};
  bounds.insert(bounds.end(), p.knots.begin(), p.knots.end());
  bounds.push_back(HUGE_VAL);
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const double a = std::max(bounds[i], from), b = std::min(bounds[i + 1], to);
    // Skips intervals that miss the range or only touch it. Knots 0, 1, 3 clipped to [0.5, 4] give
    // knots 0.5, 1, 3, 4 with the two pieces and then `after`.
    if (!(b > a)) continue;
    const KROMathPolynomX& poly = i == 0 ? before : (i == n + 1 ? after : p.polys[i - 1]);
    // Only the first kept interval adds its left bound; the intervals are consecutive, so each
    // later one starts at the bound just added.
    if (out.knots.empty()) out.knots.push_back(a);
    out.knots.push_back(b);
    out.polynomials.push_back(poly);
  }
}

// The line through (x, value) of the slope.
KROMathPolynomX Line(double x, double value, double slope) {
  return KROMathPolynomX(std::vector<double>{value, slope}, x);
}

}  // namespace

// Returns 1 with the pieces, or 0 with an empty result for a null law, an empty or infinite range,
// or a law of no known form.
int KROGetLawPieces(const KROLaw* law, double from, double to, KROLawPieces& pieces) {
  using namespace kro_kernel;
  pieces = KROLawPieces();
  if (!law || !(to > from) || !std::isfinite(from) || !std::isfinite(to)) return 0;
  LawPieces whole;
  KROMathPolynomX before, after;
  double value = 0.0;
  // The classes are told apart by cast because polynomial and extended laws carry the same type
  // code.
  if (const PolynomialLawImpl* p = dynamic_cast<const PolynomialLawImpl*>(law)) {
    whole = p->Pieces();
    before = whole.polys.front();
    after = whole.polys.back();
  } else if (const SplineLawImpl* s = dynamic_cast<const SplineLawImpl*>(law)) {
    // Beyond its points a spline holds its end values.
    whole = s->Pieces();
    before = Line(whole.knots.front(), whole.Evaluate(whole.knots.front(), nullptr), 0.0);
    after = Line(whole.knots.back(), whole.Evaluate(whole.knots.back(), nullptr), 0.0);
  } else if (const ExtendedLawImpl* e = dynamic_cast<const ExtendedLawImpl*>(law)) {
    whole = e->Pieces();
    before = Line(whole.knots.front(), whole.Evaluate(whole.knots.front(), nullptr), e->SlopeBeyond(0));
    after = Line(whole.knots.back(), whole.Evaluate(whole.knots.back(), nullptr), e->SlopeBeyond(1));
    // The pieces handed out are not clamped; the caller has to apply low and high to their values.
    pieces.clamped = true;
    pieces.low = e->Low();
    pieces.high = e->High();
  } else if (law->GetTypeCode() == KROTypeLinearLaw) {
    // The linear law returns x itself, hence a line through the origin with slope 1 over the whole
    // range.
    whole.knots = {from, to};
    whole.polys = {Line(0.0, 0.0, 1.0)};
    before = after = whole.polys.front();
  } else if (law->IsConstant(&value)) {
    whole.knots = {from, to};
    whole.polys = {Line(0.0, value, 0.0)};
    before = after = whole.polys.front();
  } else {
    return 0;
  }
  Clip(whole, before, after, from, to, pieces);
  return pieces.polynomials.empty() ? 0 : 1;
}
