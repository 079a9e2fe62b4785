#ifndef KROMathFunctionXY_h
#define KROMathFunctionXY_h
#include "KROMathAdvancedExport.h"
#include "KROMathFunctionX.h"

// A real function of two variables (u, v): surface coordinate functions and
// the integrands of mass properties. Evaluation is const (caches go in
// mutable members).
class KRO_MATHADVANCED_EXPORT KROMathFunctionXY {
 public:
  virtual ~KROMathFunctionXY();

  // The class name; "KROMathFunctionXY" for the base.
  virtual const char* IsA() const;
  virtual double Eval(double u, double v) const = 0;
  // The value and partial derivatives up to order (0 to 2), in this order:
  // f, f_u, f_v, f_uu, f_uv, f_vv (1, 3 or 6 values). The base gives the
  // derivatives by central finite differences of Eval; surfaces override
  // with exact ones.
  virtual void EvalDerivatives(double u, double v, int order, double* values) const;
  // An independent copy, or null when the function cannot be copied.
  virtual KROMathFunctionXY* Duplicate() const;

  // First form: the integral over t from t0 to t1 of the integral over s
  // from u0 to uOfT(t) of Eval(t, s) ds dt. The function is called with t as
  // its first argument and s as its second (an integrand for Green's
  // formula reads them as (t, s), puts u = s and v = v(t) and multiplies by
  // v'(t) itself). Nested adaptive Gauss-Kronrod at the relative precision.
  double IntegrateRelative(double t0, double t1, double u0, const KROMathFunctionX& uOfT, double precision) const;
  double IntegrateRelative(const KROMathInterval& t, double u0, const KROMathFunctionX& uOfT, double precision) const;
  // Second form: the double integral of Eval(u, v) over the rectangle
  // [u0, u1] x [v0, v1] (each range oriented: reversed bounds change the
  // sign), at the relative precision.
  // Both forms raise as KROMathFunctionX::Integrate does.
  double IntegrateRelative(double u0, double u1, double v0, double v1, double precision) const;
  double IntegrateRelative(const KROMathInterval& u, const KROMathInterval& v, double precision) const;

 protected:
  KROMathFunctionXY();
  KROMathFunctionXY(const KROMathFunctionXY&);
  KROMathFunctionXY& operator=(const KROMathFunctionXY&);
};

#endif
