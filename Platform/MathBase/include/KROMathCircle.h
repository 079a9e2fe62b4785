#ifndef KROMathCircle_h
#define KROMathCircle_h
#include <cmath>
#include "KROMathAxis.h"
#include "KROMathBaseExport.h"
#include "KROMathGeometry.h"

// Circle in an axis system: centre at the axis origin, in the plane of the
// first two directions, angle 0 along the first direction, turning about the
// third. The point at angle a is centre + r (cos a first + sin a second).
class KRO_MATHBASE_EXPORT KROMathCircle : public KROMathGeometry {
 public:
  KROMathCircle() : _radius(1.0) {}
  KROMathCircle(const KROMathAxis& axis, double radius) : _axis(axis), _radius(radius) {}
  KROMathCircle(const KROMathCircle&) = default;
  KROMathCircle& operator=(const KROMathCircle&) = default;
  ~KROMathCircle() override;

  const char* IsA() const override { return "KROMathCircle"; }
  KROMathGeometry* Clone() const override { return new KROMathCircle(*this); }

  double GetRadius() const { return _radius; }
  void SetRadius(double r) { _radius = r; }
  const KROMathAxis& GetAxis() const { return _axis; }
  void SetAxis(const KROMathAxis& axis) { _axis = axis; }
  const KROMathPoint& GetCenter() const { return _axis.GetOrigin(); }
  const KROMathDirection& GetNormal() const { return _axis.GetThirdDirection(); }

  KROMathPoint EvalPoint(double angle) const {
    return GetCenter() + (_axis.GetFirstDirection() * std::cos(angle) + _axis.GetSecondDirection() * std::sin(angle)) * _radius;
  }
  // Unit tangent at an angle, in the sense of increasing angle.
  KROMathVector EvalTangent(double angle) const {
    return _axis.GetFirstDirection() * -std::sin(angle) + _axis.GetSecondDirection() * std::cos(angle);
  }

 private:
  KROMathAxis _axis;
  double _radius;
};

#endif
