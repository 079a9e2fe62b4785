#ifndef KROMassIntegrands_h
#define KROMassIntegrands_h
// The functions integrated by the mass-property calculators: the coordinate
// functions of a surface, a pcurve and a curve, and the integrands of the
// volume, area and moments.
#include "KROMathFunctionX.h"
#include "KROMathFunctionXY.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;
class KROPCurve;
class KROSurface;

// The coordinate functions x(u, v), y(u, v), z(u, v) of a surface, with
// their first and second partial derivatives. The three share one
// evaluation of the surface per parameter (the last one is kept).
class KROSurfaceEquations {
 public:
  explicit KROSurfaceEquations(const KROSurface* surface);
  ~KROSurfaceEquations();
  KROSurfaceEquations(const KROSurfaceEquations&) = delete;
  KROSurfaceEquations& operator=(const KROSurfaceEquations&) = delete;
  const KROMathFunctionXY* Get(int axis) const { return _f[axis]; }
  // Point and derivatives at (u, v), order 0 to 2.
  void Evaluate(double u, double v, int order) const;
  const KROSurface* surface;
  mutable double u = 0.0, v = 0.0;
  mutable int order = -1;
  mutable KROMathPoint p;
  mutable KROMathVector su, sv, suu, suv, svv;

 private:
  KROMathFunctionXY* _f[3];
};

// u(t) and v(t) of a pcurve (index 0 and 1), with first derivatives.
class KROPCurveEquations {
 public:
  explicit KROPCurveEquations(const KROPCurve* pcurve);
  ~KROPCurveEquations();
  KROPCurveEquations(const KROPCurveEquations&) = delete;
  KROPCurveEquations& operator=(const KROPCurveEquations&) = delete;
  const KROMathFunctionX* Get(int index) const { return _f[index]; }
  void Evaluate(double t) const;
  const KROPCurve* pcurve;
  mutable double t = 0.0;
  mutable bool valid = false;
  mutable double uv[2] = {0, 0};
  mutable double d[2] = {0, 0};

 private:
  KROMathFunctionX* _f[2];
};

// x(t), y(t), z(t) of a curve (index 0 to 2), with first derivatives.
class KROCurveEquations {
 public:
  explicit KROCurveEquations(const KROCurve* curve);
  ~KROCurveEquations();
  KROCurveEquations(const KROCurveEquations&) = delete;
  KROCurveEquations& operator=(const KROCurveEquations&) = delete;
  const KROMathFunctionX* Get(int axis) const { return _f[axis]; }
  void Evaluate(double t) const;
  const KROCurve* curve;
  mutable double t = 0.0;
  mutable bool valid = false;
  mutable KROMathPoint p;
  mutable KROMathVector d1;

 private:
  KROMathFunctionX* _f[3];
};

// Base of the surface integrands. Volume mode: (z - z0)(x_u y_v - x_v y_u);
// area mode: |r_u x r_v|. With a curve function g, the arguments are read
// as (t, s): u = s, v = g(t), and the value is multiplied by g'(t) (0 where
// g'(t) is 0); the last t with g(t) and g'(t) is kept.
class KROVolumicFunctionXY : public KROMathFunctionXY {
 public:
  KROVolumicFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y, const KROMathFunctionXY* z,
                       double z0, const KROMathFunctionX* g = nullptr);
  ~KROVolumicFunctionXY() override;
  const char* IsA() const override { return "KROVolumicFunctionXY"; }
  double Eval(double a, double b) const override;
  // Area mode (weight 1.0) or volume mode.
  void SetAreaMode(int on) { _areaMode = on ? 1 : 0; }
  int IsAreaMode() const { return _areaMode; }

 protected:
  // The base value at (u, v) and the surface coordinates there.
  double Base(double u, double v, double& x, double& y, double& z) const;
  // Value of the derived integrand from the base value and the coordinates.
  virtual double Weight(double base, double x, double y, double z) const { return base; }
  const KROMathFunctionXY* _x;
  const KROMathFunctionXY* _y;
  const KROMathFunctionXY* _z;
  double _z0;
  const KROMathFunctionX* _g;
  int _areaMode = 0;
  mutable double _t = 0.0, _gt = 0.0, _dgt = 0.0;
  mutable bool _tValid = false;
};

class KROVolumeFunctionXY : public KROVolumicFunctionXY {
 public:
  using KROVolumicFunctionXY::KROVolumicFunctionXY;
  const char* IsA() const override { return "KROVolumeFunctionXY"; }
};

// base * f, or in volume mode with f = z: base (z + z0) / 2.
class KROGravityFunctionXY : public KROVolumicFunctionXY {
 public:
  KROGravityFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y, const KROMathFunctionXY* z,
                       double z0, const KROMathFunctionXY* f, const KROMathFunctionX* g = nullptr);
  const char* IsA() const override { return "KROGravityFunctionXY"; }

 protected:
  double Weight(double base, double x, double y, double z) const override;
  const KROMathFunctionXY* _f;
};

// base f1 f2 with the forms of the integrals of z^2 and of a product with z
// in volume mode.
class KROInertiaFunctionXY : public KROVolumicFunctionXY {
 public:
  KROInertiaFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y, const KROMathFunctionXY* z,
                       double z0, const KROMathFunctionXY* f1, const KROMathFunctionXY* f2,
                       const KROMathFunctionX* g = nullptr);
  const char* IsA() const override { return "KROInertiaFunctionXY"; }

 protected:
  double Weight(double base, double x, double y, double z) const override;
  const KROMathFunctionXY* _f1;
  const KROMathFunctionXY* _f2;
};

// |r_u x r_v|.
class KROWetAreaFunctionXY : public KROVolumicFunctionXY {
 public:
  KROWetAreaFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y, const KROMathFunctionXY* z,
                       const KROMathFunctionX* g = nullptr)
      : KROVolumicFunctionXY(x, y, z, 0.0, g) {
    SetAreaMode(1);
  }
  const char* IsA() const override { return "KROWetAreaFunctionXY"; }
};

// coordinate(t) |C'(t)| (arc-length weight) for a coordinate index.
class KROCurveGravityFunctionX : public KROMathFunctionX {
 public:
  KROCurveGravityFunctionX(const KROMathFunctionX* x, const KROMathFunctionX* y, const KROMathFunctionX* z,
                           int index)
      : _x(x), _y(y), _z(z), _index(index) {}
  const char* IsA() const override { return "KROCurveGravityFunctionX"; }
  double Eval(double t) const override;
  KROMathFunctionX* Duplicate() const override { return nullptr; }

 private:
  const KROMathFunctionX *_x, *_y, *_z;
  int _index;
};

// f1(t) f2(t).
class KROInertiaFunctionX : public KROMathFunctionX {
 public:
  KROInertiaFunctionX(const KROMathFunctionX* f1, const KROMathFunctionX* f2) : _f1(f1), _f2(f2) {}
  const char* IsA() const override { return "KROInertiaFunctionX"; }
  double Eval(double t) const override { return _f1->Eval(t) * _f2->Eval(t); }
  KROMathFunctionX* Duplicate() const override { return new KROInertiaFunctionX(_f1, _f2); }

 private:
  const KROMathFunctionX *_f1, *_f2;
};

#endif
