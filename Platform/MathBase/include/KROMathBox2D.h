#ifndef KROMathBox2D_h
#define KROMathBox2D_h
#include "KROMathBaseExport.h"
#include "KROMathVector2D.h"

// Axis-aligned 2D box (footprints, parameter ranges); empty when new.
class KRO_MATHBASE_EXPORT KROMathBox2D {
 public:
  KROMathBox2D() { SetToEmpty(); }
  KROMathBox2D(double xmin, double xmax, double ymin, double ymax) { SetExtremities(xmin, xmax, ymin, ymax); }

  bool IsEmpty() const { return _empty; }
  void SetToEmpty();
  void SetExtremities(double xmin, double xmax, double ymin, double ymax);
  void GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax) const;
  void AddInside(const KROMathPoint2D& p);
  void AddInside(double x, double y) { AddInside(KROMathPoint2D(x, y)); }
  void AddInside(const KROMathBox2D& b);
  bool IsContaining(const KROMathPoint2D& p, double tol = 0.0) const;
  bool IsIntersecting(const KROMathBox2D& b, double margin = 0.0) const;
  void Inflate(double d);
  // Corner i (0 to 3): x high when bit 0 is set, y high when bit 1 is.
  KROMathPoint2D GetCorner(int i) const;

 private:
  double _min[2];
  double _max[2];
  bool _empty;
};

#endif
