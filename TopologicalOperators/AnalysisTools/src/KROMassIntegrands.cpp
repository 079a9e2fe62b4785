/*
 * Turns surfaces, pcurves and curves into scalar functions to be integrated for volume, area and
 * moments. Each equations object keeps its last evaluated parameter with the results, and its
 * coordinate functions ask it to evaluate, then read one component. An integrand pulls x, y and z
 * through such functions, builds a base value from first derivatives and lets Weight make a moment
 * of it. Because the coordinates share the cache, reading all three at one parameter evaluates the
 * geometry once. Const methods write these caches, so threads must not share an object.
 */
#include "KROMassIntegrands.h"

#include <cmath>

#include "KROCurve.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"

namespace {

// A view of one coordinate, without geometry of its own. The equations object creates and deletes
// it, so it must not be used after that object is gone.
class SurfaceCoordinate : public KROMathFunctionXY {
 public:
  SurfaceCoordinate(const KROSurfaceEquations* eq, int axis) : _eq(eq), _axis(axis) {}
  const char* IsA() const override { return "KROSurfaceCoordinateXY"; }
  double Eval(double u, double v) const override {
    _eq->Evaluate(u, v, 0);
    return _eq->p.GetCoord(_axis);
  }
  // The layout is value, u, v, uu, uv, vv, so the caller's array needs 1, 3 or 6 entries for order
  // 0, 1 or 2.
  void EvalDerivatives(double u, double v, int order, double* values) const override {
    _eq->Evaluate(u, v, order);
    values[0] = _eq->p.GetCoord(_axis);
    if (order >= 1) {
      values[1] = _eq->su.GetCoord(_axis);
      values[2] = _eq->sv.GetCoord(_axis);
    }
    if (order >= 2) {
      values[3] = _eq->suu.GetCoord(_axis);
      values[4] = _eq->suv.GetCoord(_axis);
      values[5] = _eq->svv.GetCoord(_axis);
    }
  }

 private:
  const KROSurfaceEquations* _eq;
  int _axis;
};

class PCurveCoordinate : public KROMathFunctionX {
 public:
  PCurveCoordinate(const KROPCurveEquations* eq, int index) : _eq(eq), _index(index) {}
  const char* IsA() const override { return "KROPCurveCoordinateX"; }
  double Eval(double t) const override {
    _eq->Evaluate(t);
    return _eq->uv[_index];
  }
  void EvalDerivatives(double t, int nbDeriv, double* values) const override {
    _eq->Evaluate(t);
    values[0] = _eq->uv[_index];
    if (nbDeriv >= 1) values[1] = _eq->d[_index];
    // The equations stop at the first derivative, so higher orders are left to the base class.
    if (nbDeriv >= 2) KROMathFunctionX::EvalDerivatives(t, nbDeriv, values);
  }

 private:
  const KROPCurveEquations* _eq;
  int _index;
};

class CurveCoordinate : public KROMathFunctionX {
 public:
  CurveCoordinate(const KROCurveEquations* eq, int axis) : _eq(eq), _axis(axis) {}
  const char* IsA() const override { return "KROCurveCoordinateX"; }
  double Eval(double t) const override {
    _eq->Evaluate(t);
    return _eq->p.GetCoord(_axis);
  }
  void EvalDerivatives(double t, int nbDeriv, double* values) const override {
    _eq->Evaluate(t);
    values[0] = _eq->p.GetCoord(_axis);
    if (nbDeriv >= 1) values[1] = _eq->d1.GetCoord(_axis);
    if (nbDeriv >= 2) KROMathFunctionX::EvalDerivatives(t, nbDeriv, values);
  }

 private:
  const KROCurveEquations* _eq;
  int _axis;
};

}  // namespace

// ---- surface equations

KROSurfaceEquations::KROSurfaceEquations(const KROSurface* s) : surface(s) {
  for (int i = 0; i < 3; ++i) _f[i] = new SurfaceCoordinate(this, i);
}

KROSurfaceEquations::~KROSurfaceEquations() {
  for (KROMathFunctionXY* f : _f) delete f;
}

void KROSurfaceEquations::Evaluate(double uu, double vv, int ord) const {
  // A hit needs exactly equal parameters and at least the order asked. After order 2 at (1, 2),
  // order 0 there costs nothing, while order 2 after order 0 evaluates again. The initial order of
  // -1 makes the first call evaluate.
  if (order >= ord && uu == u && vv == v) return;
  if (ord >= 2)
    surface->Evaluate(uu, vv, &p, &su, &sv, &suu, &suv, &svv);
  else if (ord == 1)
    surface->Evaluate(uu, vv, &p, &su, &sv);
  else
    surface->Evaluate(uu, vv, &p);
  u = uu;
  v = vv;
  // A low-order evaluation leaves derivatives of an earlier point in the fields; recording ord
  // prevents them from being taken for this point's.
  order = ord;
}

// ---- pcurve equations

KROPCurveEquations::KROPCurveEquations(const KROPCurve* pc) : pcurve(pc) {
  for (int i = 0; i < 2; ++i) _f[i] = new PCurveCoordinate(this, i);
}

KROPCurveEquations::~KROPCurveEquations() {
  for (KROMathFunctionX* f : _f) delete f;
}

void KROPCurveEquations::Evaluate(double tt) const {
  // The flag matters for the first call, since t starts at 0 and a request at 0 would match with
  // nothing computed.
  if (valid && tt == t) return;
  KROMathPoint2D p;
  KROMathVector2D dv;
  pcurve->EvaluateUV(tt, &p, &dv);
  uv[0] = p.GetX();
  uv[1] = p.GetY();
  d[0] = dv.GetX();
  d[1] = dv.GetY();
  t = tt;
  valid = true;
}

// ---- curve equations

KROCurveEquations::KROCurveEquations(const KROCurve* c) : curve(c) {
  for (int i = 0; i < 3; ++i) _f[i] = new CurveCoordinate(this, i);
}

KROCurveEquations::~KROCurveEquations() {
  for (KROMathFunctionX* f : _f) delete f;
}

void KROCurveEquations::Evaluate(double tt) const {
  if (valid && tt == t) return;
  curve->Evaluate(tt, &p, &d1);
  t = tt;
  valid = true;
}

// ---- integrands

KROVolumicFunctionXY::KROVolumicFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y,
                                           const KROMathFunctionXY* z, double z0, const KROMathFunctionX* g)
    : _x(x), _y(y), _z(z), _z0(z0), _g(g) {}

KROVolumicFunctionXY::~KROVolumicFunctionXY() = default;

// In volume mode the value is signed: the height above z0 times the third component of r_u x r_v.
// With z = 3, z0 = 1 and a component of 2 it is 4. Area mode takes the norm, which is never
// negative.
double KROVolumicFunctionXY::Base(double u, double v, double& x, double& y, double& z) const {
  double fx[3], fy[3], fz[3];
  _x->EvalDerivatives(u, v, 1, fx);
  _y->EvalDerivatives(u, v, 1, fy);
  _z->EvalDerivatives(u, v, 1, fz);
  x = fx[0];
  y = fy[0];
  z = fz[0];
  if (_areaMode) {
    const KROMathVector ru(fx[1], fy[1], fz[1]), rv(fx[2], fy[2], fz[2]);
    return (ru ^ rv).Norm();
  }
  return (z - _z0) * (fx[1] * fy[2] - fx[2] * fy[1]);
}

double KROVolumicFunctionXY::Eval(double a, double b) const {
  double u = a, v = b, factor = 1.0;
  if (_g) {
    // Read as (t, s): u = s, v = g(t), times g'(t).
    if (!_tValid || a != _t) {
      double gv[2];
      _g->EvalDerivatives(a, 1, gv);
      _t = a;
      _gt = gv[0];
      _dgt = gv[1];
      _tValid = true;
    }
    // The product is zero whatever the surface gives, so the surface is not evaluated.
    if (_dgt == 0.0) return 0.0;
    u = b;
    v = _gt;
    factor = _dgt;
  }
  double x, y, z;
  const double base = Base(u, v, x, y, z);
  if (base == 0.0) return 0.0;
  return factor * Weight(base, x, y, z);
}

KROGravityFunctionXY::KROGravityFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y,
                                           const KROMathFunctionXY* z, double z0, const KROMathFunctionXY* f,
                                           const KROMathFunctionX* g)
    : KROVolumicFunctionXY(x, y, z, z0, g), _f(f) {}

double KROGravityFunctionXY::Weight(double base, double x, double y, double z) const {
  // The base stands for a column from z0 to z, so the z moment uses its mean height. With z = 3,
  // z0 = 1 and base 4 the result is 4 * (3 + 1) / 2 = 8. Along the column x and y are constant and
  // simply multiply.
  if (!_areaMode && _f == _z) return base * (z + _z0) / 2.0;
  // Coordinates are recognised by pointer, so _f has to be one of the three functions given as x,
  // y and z.
  const double f = _f == _x ? x : (_f == _y ? y : z);
  return base * f;
}

KROInertiaFunctionXY::KROInertiaFunctionXY(const KROMathFunctionXY* x, const KROMathFunctionXY* y,
                                           const KROMathFunctionXY* z, double z0, const KROMathFunctionXY* f1,
                                           const KROMathFunctionXY* f2, const KROMathFunctionX* g)
    : KROVolumicFunctionXY(x, y, z, z0, g), _f1(f1), _f2(f2) {}

double KROInertiaFunctionXY::Weight(double base, double x, double y, double z) const {
  auto value = [&](const KROMathFunctionXY* f) { return f == _x ? x : (f == _y ? y : z); };
  // Here z squared is integrated over the column: (z^3 - z0^3) / 3 with the factor z - z0 already
  // in the base. Base 4, z = 3 and z0 = 1 give 4 * 13 / 3, about 17.33.
  if (!_areaMode && _f1 == _z && _f2 == _z) return base * (z * z + z * _z0 + _z0 * _z0) / 3.0;
  if (_f1 == _f2) return base * value(_f1) * value(_f1);
  // Exactly one factor is z here, so it takes the mean height while the other stays constant along
  // the column.
  if (!_areaMode && (_f1 == _z) != (_f2 == _z)) {
    const double other = value(_f1 == _z ? _f2 : _f1);
    return base * other * (z + _z0) / 2.0;
  }
  return base * value(_f1) * value(_f2);
}

double KROCurveGravityFunctionX::Eval(double t) const {
  double fx[2], fy[2], fz[2];
  _x->EvalDerivatives(t, 1, fx);
  _y->EvalDerivatives(t, 1, fy);
  _z->EvalDerivatives(t, 1, fz);
  // The speed turns an integral over t into one over arc length: at speed 2, a coordinate of 3
  // contributes 6.
  const double speed = std::sqrt(fx[1] * fx[1] + fy[1] * fy[1] + fz[1] * fz[1]);
  const double c = _index == 0 ? fx[0] : (_index == 1 ? fy[0] : fz[0]);
  return c * speed;
}
