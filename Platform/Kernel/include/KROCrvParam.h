#ifndef KROCrvParam_h
#define KROCrvParam_h
#include <cstdint>
#include <string>

#include "KROKernelExport.h"

class KROCurve;

// A parameter on a curve: an index (always 0 for the kernel's global
// parameters, kept for traces and comparisons) and a value, with the
// parametrisation it belongs to (the curve it was made for; null when free).
// A default-constructed parameter is "not valuable": reading its value
// raises KROGeoObInError "GeoObInNotValuable".
class KRO_KERNEL_EXPORT KROCrvParam {
 public:
  // The constructors and plain reads are inline: parameters are made and
  // read by the thousand in one operation.
  KROCrvParam() : _index(0), _value(0.0), _reference(nullptr), _valuable(false) {}
  explicit KROCrvParam(double value, const KROCurve* reference = nullptr)
      : _index(0), _value(value), _reference(reference), _valuable(true) {}
  KROCrvParam(int32_t index, double value, const KROCurve* reference = nullptr)
      : _index(index), _value(value), _reference(reference), _valuable(true) {}
  // The parameter at a ratio between two others: a + ratio (b - a), with the
  // reference of a. Ratios below 0 or above 1 give points outside [a, b].
  KROCrvParam(const KROCrvParam& a, const KROCrvParam& b, double ratio);

  int IsValuable() const { return _valuable ? 1 : 0; }
  void SetNotValuable() { _valuable = false; }

  double GetParam() const {
    if (!_valuable) RaiseNotValuable();
    return _value;
  }
  void GetParam(int32_t& index, double& value) const;
  int32_t GetIndex() const {
    if (!_valuable) RaiseNotValuable();
    return _index;
  }
  // Sets the value (index 0); the reference is kept.
  void SetParam(double value) { SetParam(0, value); }
  void SetParam(int32_t index, double value) {
    _index = index;
    _value = value;
    _valuable = true;
  }

  const KROCurve* GetReference() const { return _reference; }
  void SetReference(const KROCurve* reference) { _reference = reference; }

  // Order by (index, value): -1, 0 or +1; values within tol are equal.
  int Compare(const KROCrvParam& other, double tol = 0.0) const;
  bool operator<(const KROCrvParam& o) const { return Compare(o) < 0; }
  bool operator>(const KROCrvParam& o) const { return Compare(o) > 0; }
  bool operator<=(const KROCrvParam& o) const { return Compare(o) <= 0; }
  bool operator>=(const KROCrvParam& o) const { return Compare(o) >= 0; }
  bool operator==(const KROCrvParam& o) const { return Compare(o) == 0; }
  bool operator!=(const KROCrvParam& o) const { return Compare(o) != 0; }

  // Weighted interpolation (1 - w) a + w b; the reference of a.
  static KROCrvParam Interpolate(const KROCrvParam& a, const KROCrvParam& b, double w);

  // "(index,value)" with two decimals, or "NotValuable".
  std::string ToString() const;

  // Raises KROGeoObInError "GeoObInNotValuable".
  [[noreturn]] static void RaiseNotValuable();

 private:
  int32_t _index;
  double _value;
  const KROCurve* _reference;
  bool _valuable;
};
#endif
