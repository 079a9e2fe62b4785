#ifndef KROMathFunctionX_h
#define KROMathFunctionX_h
#include "KROMathAdvancedExport.h"

// A closed interval [low, high] of a variable (low may exceed high: an
// integral over it is then taken from low to high, with its sign).
class KRO_MATHADVANCED_EXPORT KROMathInterval {
 public:
  KROMathInterval() : _low(0.0), _high(0.0) {}
  KROMathInterval(double low, double high) : _low(low), _high(high) {}
  double GetLow() const { return _low; }
  double GetHigh() const { return _high; }
  void SetLow(double v) { _low = v; }
  void SetHigh(double v) { _high = v; }
  double GetLength() const { return _high - _low; }

 private:
  double _low;
  double _high;
};

// A real function of one variable. Subclasses give the value (Eval) and,
// when they can, exact derivatives, a duplication and a class name.
// Evaluation is const: a subclass that caches keeps its cache in mutable
// members.
class KRO_MATHADVANCED_EXPORT KROMathFunctionX {
 public:
  virtual ~KROMathFunctionX();

  // The class name; "KROMathFunctionX" for the base.
  virtual const char* IsA() const;
  virtual double Eval(double x) const = 0;
  // The value and the derivatives up to order nbDeriv (0 to 2) in values[0]
  // to values[nbDeriv]. The base gives the derivatives by central finite
  // differences of Eval; subclasses that know them override.
  virtual void EvalDerivatives(double x, int nbDeriv, double* values) const;
  // An independent copy, or null when the function cannot be copied (the
  // base answers null).
  virtual KROMathFunctionX* Duplicate() const;

  // Integral from low to high, adaptive Gauss-Kronrod (7-15 points), to the
  // relative precision given (at least 50 machine epsilons). Raises
  // KROMathIntError "MathIntNotFinite" when the function gives a value that
  // is not finite, "MathIntNoConvergence" when the precision is out of reach
  // (error estimate above 100 times the target after 2000 subintervals);
  // KROMathInError "MathInBadArgument" for a precision that is not positive.
  double Integrate(double low, double high, double precision) const;
  double Integrate(const KROMathInterval& interval, double precision) const;

 protected:
  KROMathFunctionX();
  KROMathFunctionX(const KROMathFunctionX&);
  KROMathFunctionX& operator=(const KROMathFunctionX&);
};

#endif
