// Parameters, limits and knot vectors of the geometry kernel.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "KROCrvEvalCommand.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROKernelErrors.h"
#include "KROKnotVector.h"
#include "KROScopeExit.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

namespace {
// [[noreturn]] is what lets the guards below be a single if: the code after them can count on a
// valuable parameter or non-empty limits.
[[noreturn]] void NotValuable() { KRORaiseGeoObIn("GeoObInNotValuable", "the parameter is not valuable"); }
[[noreturn]] void EmptyLimits() { KRORaiseGeoObIn("GeoObInEmptyLimits", "the limits are empty"); }
}  // namespace

// ------------------------------------------------------------ KROCrvParam

void KROCrvParam::RaiseNotValuable() { NotValuable(); }

// Linear step from a towards b: values 2 and 6 with ratio 0.25 give 2 + 0.25 * 4 = 3. The ratio is
// not clamped, so 1.5 extrapolates to 8. Index and reference come from a alone, even when b has
// others.
KROCrvParam::KROCrvParam(const KROCrvParam& a, const KROCrvParam& b, double ratio)
    : _index(a.GetIndex()), _value(a.GetParam() + ratio * (b.GetParam() - a.GetParam())), _reference(a._reference),
      _valuable(true) {}

void KROCrvParam::GetParam(int32_t& index, double& value) const {
  if (!_valuable) NotValuable();
  index = _index;
  value = _value;
}

// The index decides first and exactly, so (1, 9.0) comes before (2, 0.0) whatever the tolerance.
// Equality within tol is not transitive: with tol 0.1, 1.0 equals 1.08 and 1.08 equals 1.16, yet
// 1.0 is less than 1.16. Do not sort with a non-zero tol.
int KROCrvParam::Compare(const KROCrvParam& other, double tol) const {
  if (!_valuable || !other._valuable) NotValuable();
  if (_index != other._index) return _index < other._index ? -1 : 1;
  if (std::fabs(_value - other._value) <= tol) return 0;
  return _value < other._value ? -1 : 1;
}

KROCrvParam KROCrvParam::Interpolate(const KROCrvParam& a, const KROCrvParam& b, double w) {
  return KROCrvParam(a, b, w);
}

std::string KROCrvParam::ToString() const {
  if (!_valuable) return "NotValuable";
  char buf[64];
  // Two decimals are for reading, not for storing: 0.001 and 0.004 both print as 0.00. A huge
  // value such as 1e300 needs more than 64 characters; snprintf then cuts the text and still
  // terminates it.
  std::snprintf(buf, sizeof buf, "(%d,%.2f)", static_cast<int>(_index), _value);
  return buf;
}

// ------------------------------------------------------------ KROSurParam

KROSurParam::KROSurParam() : _uIndex(0), _vIndex(0), _u(0.0), _v(0.0), _reference(nullptr), _valuable(false) {}
KROSurParam::KROSurParam(double u, double v, const KROSurface* reference)
    : _uIndex(0), _vIndex(0), _u(u), _v(v), _reference(reference), _valuable(true) {}
KROSurParam::KROSurParam(int32_t uIndex, double u, int32_t vIndex, double v, const KROSurface* reference)
    : _uIndex(uIndex), _vIndex(vIndex), _u(u), _v(v), _reference(reference), _valuable(true) {}
KROSurParam::KROSurParam(const KROSurParam& a, const KROSurParam& b, double ratio) : KROSurParam(a, b, ratio, ratio) {}
// The getters raise when a or b is not valuable, so _valuable can be set to true without a test.
// Each direction has its own ratio: from (0, 0) to (10, 4), ratios 0.5 and 0.25 give (5, 1).
KROSurParam::KROSurParam(const KROSurParam& a, const KROSurParam& b, double ratioU, double ratioV)
    : _uIndex(a.GetUIndex()), _vIndex(a.GetVIndex()), _u(a.GetU() + ratioU * (b.GetU() - a.GetU())),
      _v(a.GetV() + ratioV * (b.GetV() - a.GetV())), _reference(a._reference), _valuable(true) {}

// Raises before writing, so u and v keep the caller's values on failure. SetLimits and Widen of
// the surface limits rely on this call to refuse a parameter that is not valuable.
void KROSurParam::GetParams(double& u, double& v) const {
  if (!_valuable) NotValuable();
  u = _u;
  v = _v;
}
double KROSurParam::GetU() const {
  if (!_valuable) NotValuable();
  return _u;
}
double KROSurParam::GetV() const {
  if (!_valuable) NotValuable();
  return _v;
}
int32_t KROSurParam::GetUIndex() const {
  if (!_valuable) NotValuable();
  return _uIndex;
}
int32_t KROSurParam::GetVIndex() const {
  if (!_valuable) NotValuable();
  return _vIndex;
}
// Drops both indices, since they belonged to the former values, but leaves the reference as it
// was.
void KROSurParam::SetParams(double u, double v) {
  _uIndex = _vIndex = 0;
  _u = u;
  _v = v;
  _valuable = true;
}
void KROSurParam::SetU(double u) {
  // Setting one coordinate makes the whole parameter valuable, so the other must not expose a
  // leftover. SetU(3) on (1, 5) gives (3, 5) with the v index kept; on a parameter that is not
  // valuable it gives (3, 0).
  if (!_valuable) {
    _v = 0.0;
    _vIndex = 0;
  }
  _uIndex = 0;
  _u = u;
  _valuable = true;
}
void KROSurParam::SetV(double v) {
  if (!_valuable) {
    _u = 0.0;
    _uIndex = 0;
  }
  _vIndex = 0;
  _v = v;
  _valuable = true;
}

// Unlike KROCrvParam::Compare this does not raise: two parameters that are not valuable are equal,
// and one of each kind differ. The tolerance applies per coordinate, so with tol 1 an offset of
// (0.9, 0.9) still counts as equal. References are not compared.
int KROSurParam::IsEqual(const KROSurParam& other, double tol) const {
  if (!_valuable || !other._valuable) return (_valuable == other._valuable) ? 1 : 0;
  return (_uIndex == other._uIndex && _vIndex == other._vIndex && std::fabs(_u - other._u) <= tol &&
          std::fabs(_v - other._v) <= tol)
             ? 1
             : 0;
}

KROSurParam KROSurParam::Interpolate(const KROSurParam& a, const KROSurParam& b, double w) {
  return KROSurParam(a, b, w, w);
}

std::string KROSurParam::ToString() const {
  if (!_valuable) return "NotValuable";
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%d,%.2f)(%d,%.2f)", static_cast<int>(_uIndex), _u, static_cast<int>(_vIndex), _v);
  return buf;
}

// ------------------------------------------------------------ KROCrvLimits

void KROCrvLimits::RaiseEmpty() { EmptyLimits(); }

void KROCrvLimits::Order() {
  if (_high < _low) std::swap(_low, _high);
}

void KROCrvLimits::SetEmpty() {
  _empty = 1;
  _low = KROCrvParam();
  _high = KROCrvParam();
}

// The bounds are not sorted here: SetLow(8) on limits 2 to 5 leaves 8 to 5. IsContaining, Widen
// and Intersect therefore accept reversed bounds.
void KROCrvLimits::SetLow(const KROCrvParam& low) {
  if (!low.IsValuable()) NotValuable();
  _low = low;
  // Empty limits collapse to the single point low. The flag must still hold its old state here, so
  // it is cleared only afterwards.
  if (_empty) _high = low;
  _empty = 0;
}
void KROCrvLimits::SetHigh(const KROCrvParam& high) {
  if (!high.IsValuable()) NotValuable();
  _high = high;
  if (_empty) _low = high;
  _empty = 0;
}
// Does not raise on empty limits; the caller then receives the default parameters stored by
// SetEmpty.
void KROCrvLimits::GetExtremities(KROCrvParam& low, KROCrvParam& high) const {
  low = _low;
  high = _high;
}

// Ratio 0 is _low even when the bounds are reversed: limits 8 to 2 at ratio 0.25 give 6.5.
KROCrvParam KROCrvLimits::GetParamAtRatio(double ratio) const {
  if (_empty) EmptyLimits();
  return KROCrvParam(_low, _high, ratio);
}

int KROCrvLimits::IsContaining(double value, double tol) const {
  if (_empty) return 0;
  double a = _low.GetParam(), b = _high.GetParam();
  // Only the local copies are swapped, so the stored direction survives. Indices play no part:
  // limits 8 to 2 with tol 0.5 contain 8.4 but not 8.6.
  if (a > b) std::swap(a, b);
  return (value >= a - tol && value <= b + tol) ? 1 : 0;
}
int KROCrvLimits::IsContaining(const KROCrvParam& param, double tol) const {
  if (!param.IsValuable()) NotValuable();
  return IsContaining(param.GetParam(), tol);
}
// Testing the two ends is enough because the limits are one unbroken interval. Empty limits
// neither contain anything nor are contained.
int KROCrvLimits::IsContaining(const KROCrvLimits& other, double tol) const {
  if (_empty || other._empty) return 0;
  return IsContaining(other._low, tol) && IsContaining(other._high, tol);
}

void KROCrvLimits::Widen(const KROCrvParam& param) {
  if (!param.IsValuable()) NotValuable();
  if (_empty) {
    SetLimits(param, param);
    return;
  }
  // lo and hi are bound to whichever member holds that end, so widening keeps the direction: 8 to
  // 2 widened by 10 becomes 10 to 2.
  bool ascending = !(_high < _low);
  KROCrvParam& lo = ascending ? _low : _high;
  KROCrvParam& hi = ascending ? _high : _low;
  if (param < lo) lo = param;
  if (param > hi) hi = param;
}
// When these limits are empty, the first call makes them a point and the second stretches them
// upwards in order, so the direction of other is not taken over: 8 to 2 arrives as 2 to 8.
void KROCrvLimits::Widen(const KROCrvLimits& other) {
  if (other._empty) return;
  Widen(other._low);
  Widen(other._high);
}
int KROCrvLimits::Intersect(const KROCrvLimits& other) {
  if (_empty || other._empty) {
    SetEmpty();
    return 0;
  }
  double a0 = _low.GetParam(), a1 = _high.GetParam(), b0 = other._low.GetParam(), b1 = other._high.GetParam();
  if (a0 > a1) std::swap(a0, a1);
  if (b0 > b1) std::swap(b0, b1);
  double lo = std::max(a0, b0), hi = std::min(a1, b1);
  // Limits that just touch still intersect: 0 to 2 and 2 to 5 give the point 2 and return 1.
  if (lo > hi) {
    SetEmpty();
    return 0;
  }
  // Read before _low is overwritten. The result takes this object's reference, and its bounds
  // ascend whatever the direction of the two inputs.
  const KROCurve* ref = _low.GetReference();
  _low = KROCrvParam(lo, ref);
  _high = KROCrvParam(hi, ref);
  return 1;
}

// Low is compared with low and high with high, so 2 to 8 and 8 to 2 are not equal although they
// cover the same range.
int KROCrvLimits::IsEqual(const KROCrvLimits& other, double tol) const {
  if (_empty || other._empty) return (_empty && other._empty) ? 1 : 0;
  return (_low.Compare(other._low, tol) == 0 && _high.Compare(other._high, tol) == 0) ? 1 : 0;
}

// ------------------------------------------------------------ KROSurLimits

KROSurLimits::KROSurLimits() : _uMin(0), _uMax(0), _vMin(0), _vMax(0), _reference(nullptr), _empty(true) {}
KROSurLimits::KROSurLimits(const KROSurParam& low, const KROSurParam& high)
    : _uMin(0), _uMax(0), _vMin(0), _vMax(0), _reference(low.GetReference()), _empty(true) {
  SetLimits(low, high);
}
KROSurLimits::KROSurLimits(double uMin, double uMax, double vMin, double vMax, const KROSurface* reference)
    : _uMin(0), _uMax(0), _vMin(0), _vMax(0), _reference(reference), _empty(true) {
  SetLimits(uMin, uMax, vMin, vMax);
}

// The reference is kept, and GetLow and GetHigh still hand it out for empty limits.
void KROSurLimits::SetEmpty() {
  _empty = true;
  _uMin = _uMax = _vMin = _vMax = 0.0;
}
// Both corners are read before anything is stored, so a corner that is not valuable leaves the
// limits unchanged. The corners may come in any order: (4, 1) and (0, 3) give u 0 to 4 and v 1 to
// 3.
void KROSurLimits::SetLimits(const KROSurParam& low, const KROSurParam& high) {
  double u0, v0, u1, v1;
  low.GetParams(u0, v0);
  high.GetParams(u1, v1);
  SetLimits(u0, u1, v0, v1);
}
void KROSurLimits::SetLimits(double uMin, double uMax, double vMin, double vMax) {
  // Numbers are sorted; a NaN is kept where it was given, for the users of
  // the limits to refuse (sorting would turn it into the other bound).
  auto sorted = [](double a, double b, double& low, double& high) {
    // Without this test, std::min and std::max of 1 and NaN would both return 1, which looks like
    // a valid range.
    const bool numbers = !std::isnan(a) && !std::isnan(b);
    low = numbers ? std::min(a, b) : a;
    high = numbers ? std::max(a, b) : b;
  };
  sorted(uMin, uMax, _uMin, _uMax);
  sorted(vMin, vMax, _vMin, _vMax);
  _empty = false;
}

// Empty limits give a parameter that is not valuable instead of raising; the error comes only when
// its values are read. GetUMin and its siblings raise at once.
void KROSurLimits::GetLow(KROSurParam& low) const {
  if (_empty) {
    low = KROSurParam();
    low.SetReference(_reference);
  } else {
    low = KROSurParam(_uMin, _vMin, _reference);
  }
}
void KROSurLimits::GetHigh(KROSurParam& high) const {
  if (_empty) {
    high = KROSurParam();
    high.SetReference(_reference);
  } else {
    high = KROSurParam(_uMax, _vMax, _reference);
  }
}
KROSurParam KROSurLimits::GetLow() const {
  KROSurParam p;
  GetLow(p);
  return p;
}
KROSurParam KROSurLimits::GetHigh() const {
  KROSurParam p;
  GetHigh(p);
  return p;
}
void KROSurLimits::GetExtremities(KROSurParam& low, KROSurParam& high) const {
  GetLow(low);
  GetHigh(high);
}
void KROSurLimits::GetExtremities(double& uMin, double& uMax, double& vMin, double& vMax) const {
  if (_empty) EmptyLimits();
  uMin = _uMin;
  uMax = _uMax;
  vMin = _vMin;
  vMax = _vMax;
}
double KROSurLimits::GetUMin() const {
  if (_empty) EmptyLimits();
  return _uMin;
}
double KROSurLimits::GetUMax() const {
  if (_empty) EmptyLimits();
  return _uMax;
}
double KROSurLimits::GetVMin() const {
  if (_empty) EmptyLimits();
  return _vMin;
}
double KROSurLimits::GetVMax() const {
  if (_empty) EmptyLimits();
  return _vMax;
}

KROSurParam KROSurLimits::GetParamAtRatio(double ratioU, double ratioV) const {
  if (_empty) EmptyLimits();
  return KROSurParam(_uMin + ratioU * (_uMax - _uMin), _vMin + ratioV * (_vMax - _vMin), _reference);
}

// Comparisons with NaN are false, so a NaN value or bound yields 0.
int KROSurLimits::IsContaining(double u, double v, double tol) const {
  if (_empty) return 0;
  return (u >= _uMin - tol && u <= _uMax + tol && v >= _vMin - tol && v <= _vMax + tol) ? 1 : 0;
}
int KROSurLimits::IsContaining(const KROSurParam& param, double tol) const {
  double u, v;
  param.GetParams(u, v);
  return IsContaining(u, v, tol);
}
int KROSurLimits::IsContaining(const KROSurLimits& other, double tol) const {
  if (_empty || other._empty) return 0;
  return IsContaining(other._uMin, other._vMin, tol) && IsContaining(other._uMax, other._vMax, tol);
}
// The boxes meet when their ranges overlap in both directions, shared edges included. u ranges 0
// to 2 and 3 to 5 meet with tol 1, since 3 <= 2 + 1.
int KROSurLimits::Meets(const KROSurLimits& other, double tol) const {
  if (_empty || other._empty) return 0;
  return (other._uMin <= _uMax + tol && other._uMax >= _uMin - tol && other._vMin <= _vMax + tol &&
          other._vMax >= _vMin - tol)
             ? 1
             : 0;
}

void KROSurLimits::Widen(double u, double v) {
  // The zeros left by SetEmpty are not bounds. Without this branch, widening empty limits by (5,
  // 7) would give u 0 to 5 instead of the point 5.
  if (_empty) {
    SetLimits(u, u, v, v);
    return;
  }
  _uMin = std::min(_uMin, u);
  _uMax = std::max(_uMax, u);
  _vMin = std::min(_vMin, v);
  _vMax = std::max(_vMax, v);
}
void KROSurLimits::Widen(const KROSurParam& param) {
  double u, v;
  param.GetParams(u, v);
  Widen(u, v);
}
void KROSurLimits::Widen(const KROSurLimits& other) {
  if (other._empty) return;
  Widen(other._uMin, other._vMin);
  Widen(other._uMax, other._vMax);
}
void KROSurLimits::Inflate(double du, double dv) {
  if (_empty) return;
  _uMin -= du;
  _uMax += du;
  _vMin -= dv;
  _vMax += dv;
  // Negative amounts shrink. u 0 to 4 with du -2 leaves the point 2, but du -3 gives 3 to 1, and
  // bounds crossed in one direction empty the whole box.
  if (_uMin > _uMax || _vMin > _vMax) SetEmpty();
}
int KROSurLimits::Intersect(const KROSurLimits& other) {
  // Tested before the bounds are combined, because max and min of separate ranges cross: 0 to 1
  // and 3 to 4 would become 3 to 1.
  if (_empty || other._empty || !Meets(other)) {
    SetEmpty();
    return 0;
  }
  _uMin = std::max(_uMin, other._uMin);
  _uMax = std::min(_uMax, other._uMax);
  _vMin = std::max(_vMin, other._vMin);
  _vMax = std::min(_vMax, other._vMax);
  return 1;
}
int KROSurLimits::IsEqualU(const KROSurLimits& other, double tol) const {
  if (_empty || other._empty) return (_empty && other._empty) ? 1 : 0;
  return (std::fabs(_uMin - other._uMin) <= tol && std::fabs(_uMax - other._uMax) <= tol) ? 1 : 0;
}
int KROSurLimits::IsEqualV(const KROSurLimits& other, double tol) const {
  if (_empty || other._empty) return (_empty && other._empty) ? 1 : 0;
  return (std::fabs(_vMin - other._vMin) <= tol && std::fabs(_vMax - other._vMax) <= tol) ? 1 : 0;
}

// ------------------------------------------------------------ KROKnotVector

KROKnotVector::KROKnotVector() : _degree(0), _periodic(false) {}
KROKnotVector::KROKnotVector(int degree, int periodic, const std::vector<double>& knots,
                             const std::vector<int>& multiplicities)
    : _degree(degree), _periodic(periodic != 0), _knots(knots), _mults(multiplicities) {
  Check();
}

KROKnotVector KROKnotVector::Uniform(int degree, int nbArcs, double first, double last) {
  // Written as !(last > first) so that a NaN bound is refused too. The degree is left to Check,
  // run by the constructor.
  if (nbArcs < 1 || !(last > first)) KRORaiseGeoObIn("GeoObInKnots", "a uniform knot vector needs arcs and an increasing range");
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 0; i <= nbArcs; ++i) {
    knots.push_back(first + (last - first) * i / nbArcs);
    // End knots of multiplicity degree + 1 clamp the vector. Degree 3 with 4 arcs gives
    // multiplicities 4, 1, 1, 1, 4, a sum of 11, hence 11 - 3 - 1 = 7 control points.
    mults.push_back((i == 0 || i == nbArcs) ? degree + 1 : 1);
  }
  return KROKnotVector(degree, 0, knots, mults);
}

// The tests build on each other: the sizes must be known to agree before the loop may index _mults
// with a knot position. The default constructor does not call this, so an empty vector of degree 0
// can exist.
void KROKnotVector::Check() const {
  const char* bad = nullptr;
  if (_degree < 1)
    bad = "the degree must be at least 1";
  else if (_knots.size() < 2)
    bad = "a knot vector needs at least two distinct knots";
  else if (_knots.size() != _mults.size())
    bad = "one multiplicity per knot is needed";
  else {
    for (size_t i = 0; i < _knots.size() && !bad; ++i) {
      if (!std::isfinite(_knots[i])) bad = "knots must be finite";
      // The negated comparison refuses equal knots as well as NaN; a repeated knot has to be
      // expressed by its multiplicity.
      if (i > 0 && !(_knots[i] > _knots[i - 1])) bad = "knots must increase";
      if (_mults[i] < 1 || _mults[i] > _degree + 1) bad = "a multiplicity must be between 1 and degree + 1";
    }
  }
  if (bad) KRORaiseGeoObIn("GeoObInKnots", bad);
}

// Positions start at 1, so position 1 reads _knots[0].
double KROKnotVector::GetKnot(int position) const {
  if (position < 1 || position > GetNbKnots()) KRORaiseGeoObIn("GeoObInIndex", "knot position out of range");
  return _knots[position - 1];
}
int KROKnotVector::GetKnotMultiplicity(int position) const {
  if (position < 1 || position > GetNbKnots()) KRORaiseGeoObIn("GeoObInIndex", "knot position out of range");
  return _mults[position - 1];
}
int KROKnotVector::GetNbControlPoints() const {
  // A default vector has no last multiplicity to read, and the non-periodic formula would give 0 -
  // 0 - 1 = -1.
  if (_knots.empty()) return 0;
  int sum = 0;
  for (int m : _mults) sum += m;
  // On a periodic vector the last knot closes onto the first and is not counted again: four knots
  // of multiplicity 1 give 3 control points.
  if (_periodic) return sum - _mults.back();
  return sum - _degree - 1;
}
// Degree and periodicity stay, and the new multiplicities are checked against that degree. Check
// reads the members, so the new values go in first and the saved copies are put back if it raises.
void KROKnotVector::SetNonUniformKnotVector(const std::vector<double>& knots, const std::vector<int>& multiplicities) {
  std::vector<double> k0 = _knots;
  std::vector<int> m0 = _mults;
  _knots = knots;
  _mults = multiplicities;
  // A knot vector is a value, not a factory object: its former knots come back here.
  KROScopeExit restore(KROOnError, [&] {
    _knots = k0;
    _mults = m0;
  });
  Check();
}

// ------------------------------------------------------------ KROCrvEvalCommand

KROCrvEvalCommand::KROCrvEvalCommand(int flags) : _flags(Point) { SetFlags(flags); }

// Refused flags raise before anything changes. Accepted ones clear _done, so results of an earlier
// Run can no longer be read.
void KROCrvEvalCommand::SetFlags(int flags) {
  if (flags < Point || flags > (Point | FirstDerivative | SecondDerivative))
    KRORaiseGeoObIn("GeoObInValue", "evaluation flags outside 1..7");
  _flags = flags;
  _done = 0;
}

void KROCrvEvalCommand::Run(const KROCurve* curve, const KROCrvParam& param) { Run(curve, param.GetParam()); }

void KROCrvEvalCommand::Run(const KROCurve* curve, double t) {
  if (!curve) KRORaiseGeoObIn("GeoObInNull", "evaluation of a null curve");
  // Cleared before the evaluation, so that if Evaluate raises, the getters refuse half-written
  // results. A null curve raises earlier and leaves the former results readable.
  _done = 0;
  curve->Evaluate(t, (_flags & Point) ? &_point : nullptr, (_flags & (FirstDerivative | SecondDerivative)) ? &_d1 : nullptr,
                  (_flags & SecondDerivative) ? &_d2 : nullptr);
  // Only what was asked for becomes readable. With SecondDerivative alone, _d1 is also passed to
  // Evaluate, but GetFirstDerivative still raises.
  _done = _flags;
}

// The reference points into the command, and the next Run that asks for a point writes over it;
// copy the point to keep it.
const KROMathPoint& KROCrvEvalCommand::GetPoint() const {
  if (!(_done & Point)) NotValuable();
  return _point;
}
const KROMathVector& KROCrvEvalCommand::GetFirstDerivative() const {
  if (!(_done & FirstDerivative)) NotValuable();
  return _d1;
}
const KROMathVector& KROCrvEvalCommand::GetSecondDerivative() const {
  if (!(_done & SecondDerivative)) NotValuable();
  return _d2;
}
