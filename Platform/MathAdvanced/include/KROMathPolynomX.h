#ifndef KROMathPolynomX_h
#define KROMathPolynomX_h
#include <vector>
#include "KROMathAdvancedExport.h"
#include "KROMathFunctionX.h"

// Polynomial of one variable, p(x) = sum of c_i (x - origin)^i for i from 0
// to the degree. The origin is 0 unless given (a local origin keeps the
// coefficients well conditioned far from 0).
class KRO_MATHADVANCED_EXPORT KROMathPolynomX : public KROMathFunctionX {
 public:
  KROMathPolynomX();  // the zero polynomial of degree 0
  // Degree and coefficients c_0 to c_degree (null: all zero).
  KROMathPolynomX(int degree, const double* coefficients, double origin = 0.0);
  explicit KROMathPolynomX(const std::vector<double>& coefficients, double origin = 0.0);
  KROMathPolynomX(const KROMathPolynomX& other);
  KROMathPolynomX& operator=(const KROMathPolynomX& other);
  ~KROMathPolynomX() override;

  const char* IsA() const override;
  double Eval(double x) const override;
  // Exact derivatives of any order (values[0] to values[nbDeriv]).
  void EvalDerivatives(double x, int nbDeriv, double* values) const override;
  KROMathFunctionX* Duplicate() const override;

  int GetDegree() const { return static_cast<int>(_c.size()) - 1; }
  double GetCoefficient(int i) const { return (i >= 0 && i < static_cast<int>(_c.size())) ? _c[i] : 0.0; }
  void SetCoefficient(int i, double value);  // grows the degree when needed
  double GetOrigin() const { return _origin; }
  // The derivative polynomial (same origin).
  KROMathPolynomX Derivative() const;
  // Exact integral from low to high.
  double IntegrateExactly(double low, double high) const;

 private:
  std::vector<double> _c;
  double _origin;
};

// The quintic with given value, slope and second derivative at both ends of
// [x0, x1]; raises KROMathInError "MathInBadArgument" when x1 - x0 is not
// above KROEpsg in absolute value. Its origin is x0.
class KRO_MATHADVANCED_EXPORT KROMathHermiteQuintic : public KROMathPolynomX {
 public:
  KROMathHermiteQuintic(double x0, double f0, double d0, double s0, double x1, double f1, double d1, double s1);
  ~KROMathHermiteQuintic() override;
  const char* IsA() const override;
  KROMathFunctionX* Duplicate() const override;
};

#endif
