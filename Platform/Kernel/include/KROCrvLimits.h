#ifndef KROCrvLimits_h
#define KROCrvLimits_h
#include <cstdint>

#include "KROCrvParam.h"
#include "KROKernelExport.h"

// An interval of curve parameters: a low and a high parameter and one word,
// the emptiness word: 0 for limits that hold an interval, non-zero only for
// empty limits (default-constructed or emptied). Limits built from two
// parameters never set the word, whatever references the parameters carry.
class KRO_KERNEL_EXPORT KROCrvLimits {
 public:
  // The constructors and plain reads are inline: limits are made and read
  // by the thousand in one operation.
  KROCrvLimits() : _empty(1) {}
  // With verification 1 the ends are put in ascending order; with 0 they are
  // kept as given.
  KROCrvLimits(const KROCrvParam& low, const KROCrvParam& high, int verification = 0) : _empty(1) {
    SetLimits(low, high, verification);
  }
  KROCrvLimits(double low, double high, int verification = 0) : _empty(1) { SetLimits(low, high, verification); }

  int IsEmpty() const { return _empty != 0 ? 1 : 0; }
  void SetEmpty();
  int32_t GetEmptyWord() const { return _empty; }

  void SetLimits(const KROCrvParam& low, const KROCrvParam& high, int verification = 0) {
    if (!low.IsValuable() || !high.IsValuable()) KROCrvParam::RaiseNotValuable();
    _low = low;
    _high = high;
    if (verification == 1) Order();
    _empty = 0;
  }
  void SetLimits(double low, double high, int verification = 0) {
    SetLimits(KROCrvParam(low), KROCrvParam(high), verification);
  }
  void SetLow(const KROCrvParam& low);
  void SetHigh(const KROCrvParam& high);

  const KROCrvParam& GetLow() const { return _low; }
  const KROCrvParam& GetHigh() const { return _high; }
  void GetLow(KROCrvParam& low) const { low = _low; }
  void GetHigh(KROCrvParam& high) const { high = _high; }
  void GetExtremities(KROCrvParam& low, KROCrvParam& high) const;
  // Values of the ends; raise KROGeoObInError "GeoObInEmptyLimits" on empty limits.
  double GetLowValue() const {
    if (_empty) RaiseEmpty();
    return _low.GetParam();
  }
  double GetHighValue() const {
    if (_empty) RaiseEmpty();
    return _high.GetParam();
  }
  double GetLength() const { return GetHighValue() - GetLowValue(); }  // high - low

  // The parameter at a ratio of the interval: low + ratio (high - low).
  KROCrvParam GetParamAtRatio(double ratio) const;

  // 1 when the parameter lies in [low - tol, high + tol] (either order of the ends).
  int IsContaining(const KROCrvParam& param, double tol = 0.0) const;
  int IsContaining(double value, double tol = 0.0) const;
  int IsContaining(const KROCrvLimits& other, double tol = 0.0) const;

  // Grows the interval to hold the parameter (an empty interval becomes [p, p]).
  void Widen(const KROCrvParam& param);
  void Widen(const KROCrvLimits& other);
  // Keeps the common part; answers 0 (and empties) when there is none.
  int Intersect(const KROCrvLimits& other);

  int IsEqual(const KROCrvLimits& other, double tol = 0.0) const;

 private:
  // Puts the ends in ascending order.
  void Order();
  // Raises KROGeoObInError "GeoObInEmptyLimits".
  [[noreturn]] static void RaiseEmpty();

  KROCrvParam _low;
  KROCrvParam _high;
  int32_t _empty;
};
#endif
