#ifndef KROMathAxis_h
#define KROMathAxis_h
#include "KROMathBaseExport.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"

// Axis system: an origin and three directions (the third is the main axis
// of revolutions and the normal of circles). Default: the world frame.
class KRO_MATHBASE_EXPORT KROMathAxis {
 public:
  KROMathAxis() : _first(1.0, 0.0, 0.0), _second(0.0, 1.0, 0.0), _third(0.0, 0.0, 1.0) {}
  // The world frame moved to a point.
  explicit KROMathAxis(const KROMathPoint& origin)
      : _origin(origin), _first(1.0, 0.0, 0.0), _second(0.0, 1.0, 0.0), _third(0.0, 0.0, 1.0) {}
  // The directions as given (each made unit).
  KROMathAxis(const KROMathPoint& origin, const KROMathDirection& first, const KROMathDirection& second,
              const KROMathDirection& third)
      : _origin(origin), _first(first), _second(second), _third(third) {}

  const KROMathPoint& GetOrigin() const { return _origin; }
  const KROMathDirection& GetFirstDirection() const { return _first; }
  const KROMathDirection& GetSecondDirection() const { return _second; }
  const KROMathDirection& GetThirdDirection() const { return _third; }
  void GetDirections(KROMathDirection& first, KROMathDirection& second, KROMathDirection& third) const {
    first = _first; second = _second; third = _third;
  }
  void SetOrigin(const KROMathPoint& p) { _origin = p; }
  void SetDirections(const KROMathDirection& first, const KROMathDirection& second, const KROMathDirection& third) {
    _first = first; _second = second; _third = third;
  }

  // The point of local coordinates (a, b, c): origin + a first + b second + c third.
  KROMathPoint EvalPoint(double a, double b, double c) const {
    return _origin + _first * a + _second * b + _third * c;
  }
  // Local coordinates of a point (projections on the three directions;
  // exact when the directions are orthonormal).
  void GetLocalCoord(const KROMathPoint& p, double& a, double& b, double& c) const {
    KROMathVector d = p - _origin;
    a = d * _first; b = d * _second; c = d * _third;
  }
  // Right-handed: (first ^ second) . third > 0.
  bool IsDirect() const { return ((_first ^ _second) * _third) > 0.0; }

 private:
  KROMathPoint _origin;
  KROMathDirection _first;
  KROMathDirection _second;
  KROMathDirection _third;
};

#endif
