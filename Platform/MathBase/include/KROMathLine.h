#ifndef KROMathLine_h
#define KROMathLine_h
#include "KROMathBaseExport.h"
#include "KROMathDirection.h"
#include "KROMathGeometry.h"
#include "KROMathPoint.h"

class KROMathBox;

// Infinite 3D line: origin and unit direction; parameter t is the signed
// distance from the origin along the direction. Default: the x axis.
class KRO_MATHBASE_EXPORT KROMathLine : public KROMathGeometry {
 public:
  KROMathLine() = default;
  KROMathLine(const KROMathPoint& origin, const KROMathDirection& direction)
      : _origin(origin), _direction(direction) {}
  // Through two points, directed from the first to the second; raises
  // KROMathInError "MathInNullVector" when they are within KROEpsg.
  KROMathLine(const KROMathPoint& first, const KROMathPoint& second);
  KROMathLine(const KROMathLine&) = default;
  KROMathLine& operator=(const KROMathLine&) = default;
  ~KROMathLine() override;

  const char* IsA() const override { return "KROMathLine"; }
  KROMathGeometry* Clone() const override { return new KROMathLine(*this); }

  const KROMathPoint& GetOrigin() const { return _origin; }
  const KROMathDirection& GetDirection() const { return _direction; }
  void SetOrigin(const KROMathPoint& p) { _origin = p; }
  void SetDirection(const KROMathDirection& d) { _direction = d; }

  KROMathPoint EvalPoint(double t) const { return _origin + _direction * t; }
  // Parameter of the orthogonal projection of a point.
  double Projection(const KROMathPoint& p) const { return (p - _origin) * _direction; }
  KROMathPoint ProjectPoint(const KROMathPoint& p) const { return EvalPoint(Projection(p)); }
  double SquareDistanceTo(const KROMathPoint& p) const;
  double DistanceTo(const KROMathPoint& p) const;

  // Shortest distance to another line with the closest points and their
  // parameters. Answers 1 when the closest points are unique, 0 when the
  // lines are parallel (the distance is still given, the points are this
  // line's origin and its projection on the other line).
  int Distance(const KROMathLine& other, double& distance, KROMathPoint& onThis, KROMathPoint& onOther,
               double* tThis = nullptr, double* tOther = nullptr) const;

  // The line meets the box inflated by the margin.
  bool Cross(const KROMathBox& box, double margin = 0.0) const;
  // Parameter range of the line inside the box inflated by the margin;
  // false when the line misses it.
  bool GetRangeInBox(const KROMathBox& box, double margin, double& tMin, double& tMax) const;

 private:
  KROMathPoint _origin;
  KROMathDirection _direction;
};

#endif
