#ifndef KROMathBox_h
#define KROMathBox_h
#include "KROMathBaseExport.h"
#include "KROMathPoint.h"

class KROMathLine;

// Axis-aligned 3D box. A new box is empty; adding points or boxes grows it.
// An empty box contains nothing and meets nothing. Extremities are read as
// (xmin, xmax, ymin, ymax, zmin, zmax) or as the low and high corners.
class KRO_MATHBASE_EXPORT KROMathBox {
 public:
  KROMathBox() { SetToEmpty(); }
  // From two corners. With sort 1 the box spans both points whatever their
  // order; with sort 0 the first is the low corner and the second the high
  // one, and a box inverted on some axis is empty.
  KROMathBox(const KROMathPoint& p1, const KROMathPoint& p2, int sort = 1);
  KROMathBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    SetExtremities(xmin, xmax, ymin, ymax, zmin, zmax);
  }

  bool IsEmpty() const { return _empty; }
  void SetToEmpty();

  // Six values; an inverted range on any axis makes the box empty.
  void SetExtremities(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
  void SetExtremities(const KROMathPoint& low, const KROMathPoint& high);
  // Extremities of an empty box are the inverted infinite range
  // (+KROMathInfinite low, -KROMathInfinite high).
  void GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin, double& zmax) const;
  void GetExtremities(KROMathPoint& low, KROMathPoint& high) const;
  void GetExtremities(double extremities[6]) const;
  KROMathPoint GetLow() const { return KROMathPoint(_min[0], _min[1], _min[2]); }
  KROMathPoint GetHigh() const { return KROMathPoint(_max[0], _max[1], _max[2]); }
  double GetMin(int axis) const { return _min[axis]; }  // axis 0, 1, 2
  double GetMax(int axis) const { return _max[axis]; }

  // Grow to contain a point or a box (an empty box adds nothing).
  void AddInside(const KROMathPoint& p);
  void AddInside(const KROMathBox& b);
  KROMathBox& operator+=(const KROMathPoint& p) { AddInside(p); return *this; }
  KROMathBox& operator+=(const KROMathBox& b) { AddInside(b); return *this; }
  // Union of two boxes.
  KROMathBox operator+(const KROMathBox& b) const { KROMathBox r(*this); r.AddInside(b); return r; }
  // Common part of two boxes; empty when they are disjoint.
  KROMathBox Intersection(const KROMathBox& b) const;

  // The boxes meet when each range overlaps the other within the margin
  // (touching boxes meet with margin 0).
  bool IsIntersecting(const KROMathBox& b, double margin = 0.0) const;
  // The line meets the box inflated by the margin.
  bool IsIntersecting(const KROMathLine& line, double margin = 0.0) const;
  // The point lies in the box inflated by tol.
  bool IsContaining(const KROMathPoint& p, double tol = 0.0) const;
  // The other box lies in this box inflated by tol (an empty box lies in any box).
  bool IsContaining(const KROMathBox& b, double tol = 0.0) const;

  // Moves every face outwards by d (inwards for a negative d; a box that
  // turns inside out becomes empty). An empty box stays empty.
  void Inflate(double d);
  // Scales the box about its centre by the factor (a factor 2 doubles every
  // side length). Negative factors are taken by absolute value.
  void LocalScale(double factor);

  KROMathPoint GetCenter() const;
  // Length of the diagonal, 0 for an empty box.
  double GetDiagonalLength() const;
  // Side length along an axis (0, 1, 2), 0 for an empty box.
  double GetSize(int axis) const;

  // Corner i (0 to 7): x is high when bit 0 of i is set, y when bit 1 is,
  // z when bit 2 is. Corner 0 is the low corner, corner 7 the high one.
  KROMathPoint GetCorner(int i) const;
  void GetCorners(KROMathPoint corners[8]) const;

 private:
  double _min[3];
  double _max[3];
  bool _empty;
};

#endif
