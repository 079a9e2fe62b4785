/*
 * Implements lines, planes and axis-aligned boxes in space, and boxes in the plane, with their
 * distance, intersection and containment tests. Line and plane constructors raise an error on
 * degenerate input, so the later formulas can count on unit directions. Boxes carry an _empty flag
 * that the queries test before using the limits, and SetToEmpty stores inverted infinite limits
 * beside it. Crossing tests meet in a few places: a box asks the line, and the line clips itself
 * against the three axis ranges of the box.
 */
#include <algorithm>
#include <cmath>

#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathCircle.h"
#include "KROMathErrors.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"

using kro_platform::ThrowMathInError;

// ------------------------------------------------------------------ KROMathLine

KROMathLine::KROMathLine(const KROMathPoint& first, const KROMathPoint& second) : _origin(first) {
  // The length is tested before normalizing so that the error names the coincident points. The
  // line runs from first towards second, which fixes the sign of its parameters.
  KROMathVector d = second - first;
  if (d.Norm() <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "KROMathLine through two coincident points");
  _direction = KROMathDirection(d);
}

KROMathLine::~KROMathLine() = default;

// The cross product with a unit direction has the length of the perpendicular part of w, so no
// foot point is needed.
double KROMathLine::SquareDistanceTo(const KROMathPoint& p) const {
  KROMathVector w = p - _origin;
  return (w ^ _direction).SquareNorm();
}

double KROMathLine::DistanceTo(const KROMathPoint& p) const { return ((p - _origin) ^ _direction).Norm(); }

// Finds the closest points of two infinite lines and returns 1 when that pair is unique, 0 when
// the lines are parallel. tThis and tOther may be null.
int KROMathLine::Distance(const KROMathLine& other, double& distance, KROMathPoint& onThis, KROMathPoint& onOther,
                          double* tThis, double* tOther) const {
  const KROMathVector& d1 = _direction;
  const KROMathVector& d2 = other._direction;
  KROMathVector w0 = _origin - other._origin;
  KROMathVector n = d1 ^ d2;
  double s2 = n.SquareNorm();  // sin^2 of the angle, computed without cancellation
  double t1, t2;
  int unique;
  if (s2 <= KROSquareEpsg) {
    // Parallel: every point is at the same distance; take this origin.
    t1 = 0.0;
    // Projects this origin on the other line, which gives the point facing it.
    t2 = w0 * d2;
    unique = 0;
  } else {
    // The segment between the closest points is perpendicular to both lines, giving d + t1 - b *
    // t2 = 0 and e + b * t1 - t2 = 0. With the x axis and a line along y through (2, 3, 5), b = 0,
    // d = -2 and e = -3, so t1 = 2, t2 = -3 and the points (2, 0, 0) and (2, 0, 5) are 5 apart.
    double b = d1 * d2, d = d1 * w0, e = d2 * w0;
    t1 = (b * e - d) / s2;
    t2 = (e - b * d) / s2;
    unique = 1;
  }
  onThis = EvalPoint(t1);
  onOther = other.EvalPoint(t2);
  distance = onThis.DistanceTo(onOther);
  if (tThis) *tThis = t1;
  if (tOther) *tOther = t2;
  return unique;
}

// Clips the infinite line against the box one axis at a time and keeps the overlap of the
// parameter ranges. tMin and tMax are written only on success and may be negative.
bool KROMathLine::GetRangeInBox(const KROMathBox& box, double margin, double& tMin, double& tMax) const {
  if (box.IsEmpty()) return false;
  double lo = -KROMathInfinite, hi = KROMathInfinite;
  for (int i = 0; i < 3; ++i) {
    double o = _origin.GetCoord(i), d = _direction.GetCoord(i);
    double bmin = box.GetMin(i) - margin, bmax = box.GetMax(i) + margin;
    // A negative margin can shrink the range past nothing.
    if (bmin > bmax) return false;
    // A line running parallel to this pair of faces is either between them for its whole length or
    // never; dividing by d would give meaningless limits.
    if (std::fabs(d) <= KROEpsg) {
      if (o < bmin || o > bmax) return false;
      continue;
    }
    double t0 = (bmin - o) / d, t1 = (bmax - o) / d;
    // A negative d meets the upper face first: with o = 5, d = -1 and limits 0 and 2, t0 = 5 and
    // t1 = 3 are swapped to 3 and 5.
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return false;
  }
  tMin = lo;
  tMax = hi;
  return true;
}

bool KROMathLine::Cross(const KROMathBox& box, double margin) const {
  double a, b;
  return GetRangeInBox(box, margin, a, b);
}

// ----------------------------------------------------------------- KROMathPlane

KROMathPlane::KROMathPlane() : _first(1.0, 0.0, 0.0), _second(0.0, 1.0, 0.0), _normal(0.0, 0.0, 1.0) {}

KROMathPlane::KROMathPlane(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second)
    : _origin(origin) {
  if (first.Norm() <= KROEpsg || second.Norm() <= KROEpsg)
    ThrowMathInError(KROMathErrNullVector, "KROMathPlane with a null direction");
  _first = KROMathDirection(first);
  // Removes the part of second along _first, so second need only be independent, not
  // perpendicular. With first (1, 0, 0) and second (3, 4, 0), s is (0, 4, 0) and the normal
  // becomes (0, 0, 1).
  KROMathVector s = second - _first * (second * _first);
  // The ratio of the two lengths is the sine of the angle between the directions, so the test does
  // not depend on how long second is.
  if (s.Norm() <= KROEpsg * second.Norm())
    ThrowMathInError(KROMathErrNullVector, "KROMathPlane with parallel directions");
  _second = KROMathDirection(s);
  _normal = KROMathDirection(_first ^ _second);
}

KROMathPlane::KROMathPlane(const KROMathPoint& origin, const KROMathVector& normal) : _origin(origin) {
  if (normal.Norm() <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "KROMathPlane with a null normal");
  _normal = KROMathDirection(normal);
  // Picks the axis least aligned with the normal. Its component is at most 1/sqrt(3), so the
  // projection below keeps a length of at least about 0.81 and can be normalized. Normal (0, 0, 1)
  // gives axis x, then _second = y.
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(_normal.GetCoord(i)) < std::fabs(_normal.GetCoord(k))) k = i;
  KROMathVector axis(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
  _first = KROMathDirection(axis - _normal * (axis * _normal));
  _second = KROMathDirection(_normal ^ _first);
}

// The first direction points from p1 to p2. Coincident or aligned points raise an error in the
// constructor this delegates to.
KROMathPlane::KROMathPlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3)
    : KROMathPlane(p1, p2 - p1, p3 - p1) {}

KROMathPlane::~KROMathPlane() = default;

// The height of p above the plane does not enter, so u and v are those of its projection.
void KROMathPlane::GetParameters(const KROMathPoint& p, double& u, double& v) const {
  KROMathVector w = p - _origin;
  u = w * _first;
  v = w * _second;
}

KROMathPoint KROMathPlane::ProjectPoint(const KROMathPoint& p) const { return p - _normal * GetSignedDistance(p); }

double KROMathPlane::DistanceTo(const KROMathPoint& p) const { return std::fabs(GetSignedDistance(p)); }

// tol applies only to a line parallel to the plane, to decide whether it lies in it. Without an
// intersection u, v and t are left untouched.
int KROMathPlane::Intersect(const KROMathLine& line, double& u, double& v, double& t, double tol) const {
  double dn = line.GetDirection() * _normal;
  double dist = GetSignedDistance(line.GetOrigin());
  if (std::fabs(dn) <= KROEpsg) {
    if (std::fabs(dist) > tol) return NoIntersection;
    // Every point of the line qualifies, so its origin is reported.
    t = 0.0;
    GetParameters(line.GetOrigin(), u, v);
    return LineInPlane;
  }
  // Moving by t changes the signed distance by t * dn: from height 6 with dn = -0.5 the plane is
  // reached at t = 12.
  t = -dist / dn;
  GetParameters(line.EvalPoint(t), u, v);
  return OnePoint;
}

bool KROMathPlane::Cross(const KROMathBox& box, double margin) const {
  KROMathBox b(box);
  // Works on a copy, and a negative margin may empty it, hence the test after this step.
  b.Inflate(margin);
  if (b.IsEmpty()) return false;
  // Signed distance is linear, so its extremes over a box are at corners. The plane crosses when
  // they lie on both sides or one is zero, so mere contact counts.
  double lo = KROMathInfinite, hi = -KROMathInfinite;
  for (int i = 0; i < 8; ++i) {
    double d = GetSignedDistance(b.GetCorner(i));
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return lo <= 0.0 && hi >= 0.0;
}

// Flipping two of the three directions keeps _normal equal to _first ^ _second.
void KROMathPlane::Reverse() {
  _second.Reverse();
  _normal.Reverse();
}

KROMathCircle::~KROMathCircle() = default;

// ------------------------------------------------------------------- KROMathBox

KROMathBox::KROMathBox(const KROMathPoint& p1, const KROMathPoint& p2, int sort) {
  // With sort the points may be any two opposite corners. Without it p1 must be the low corner,
  // otherwise the box ends up empty.
  if (sort) {
    SetToEmpty();
    AddInside(p1);
    AddInside(p2);
  } else {
    SetExtremities(p1, p2);
  }
}

void KROMathBox::SetToEmpty() {
  for (int i = 0; i < 3; ++i) {
    _min[i] = KROMathInfinite;
    _max[i] = -KROMathInfinite;
  }
  _empty = true;
}

// One inverted pair empties the whole box; equal limits are valid and give a flat box.
void KROMathBox::SetExtremities(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
  if (xmin > xmax || ymin > ymax || zmin > zmax) {
    SetToEmpty();
    return;
  }
  _min[0] = xmin; _max[0] = xmax;
  _min[1] = ymin; _max[1] = ymax;
  _min[2] = zmin; _max[2] = zmax;
  _empty = false;
}

void KROMathBox::SetExtremities(const KROMathPoint& low, const KROMathPoint& high) {
  SetExtremities(low.GetX(), high.GetX(), low.GetY(), high.GetY(), low.GetZ(), high.GetZ());
}

void KROMathBox::GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                                double& zmax) const {
  xmin = _min[0]; xmax = _max[0];
  ymin = _min[1]; ymax = _max[1];
  zmin = _min[2]; zmax = _max[2];
}

void KROMathBox::GetExtremities(KROMathPoint& low, KROMathPoint& high) const {
  low = GetLow();
  high = GetHigh();
}

void KROMathBox::GetExtremities(double e[6]) const { GetExtremities(e[0], e[1], e[2], e[3], e[4], e[5]); }

void KROMathBox::AddInside(const KROMathPoint& p) {
  for (int i = 0; i < 3; ++i) {
    double c = p.GetCoord(i);
    // The first point replaces the limits on all three axes, so _empty may be cleared only after
    // the loop.
    if (_empty) {
      _min[i] = _max[i] = c;
    } else {
      _min[i] = std::min(_min[i], c);
      _max[i] = std::max(_max[i], c);
    }
  }
  _empty = false;
}

void KROMathBox::AddInside(const KROMathBox& b) {
  if (b._empty) return;
  if (_empty) {
    *this = b;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    _min[i] = std::min(_min[i], b._min[i]);
    _max[i] = std::max(_max[i], b._max[i]);
  }
}

KROMathBox KROMathBox::Intersection(const KROMathBox& b) const {
  KROMathBox r;
  // Relies on a default box being empty.
  if (_empty || b._empty) return r;
  // Disjoint boxes give inverted limits, which SetExtremities turns into an empty box: [0, 2] and
  // [3, 5] give 3 and 2. Boxes that touch give a flat one.
  r.SetExtremities(std::max(_min[0], b._min[0]), std::min(_max[0], b._max[0]), std::max(_min[1], b._min[1]),
                   std::min(_max[1], b._max[1]), std::max(_min[2], b._min[2]), std::min(_max[2], b._max[2]));
  return r;
}

// margin is the largest gap allowed between the boxes, counted once: [0, 1] and [1.5, 2] meet with
// a margin of 0.5.
bool KROMathBox::IsIntersecting(const KROMathBox& b, double margin) const {
  if (_empty || b._empty) return false;
  for (int i = 0; i < 3; ++i)
    if (b._min[i] - margin > _max[i] || _min[i] - margin > b._max[i]) return false;
  return true;
}

bool KROMathBox::IsIntersecting(const KROMathLine& line, double margin) const { return line.Cross(*this, margin); }

bool KROMathBox::IsContaining(const KROMathPoint& p, double tol) const {
  if (_empty) return false;
  for (int i = 0; i < 3; ++i) {
    double c = p.GetCoord(i);
    if (c < _min[i] - tol || c > _max[i] + tol) return false;
  }
  return true;
}

bool KROMathBox::IsContaining(const KROMathBox& b, double tol) const {
  // An empty box is contained in every box, even an empty one, so this test comes before the one
  // on this box.
  if (b._empty) return true;
  if (_empty) return false;
  for (int i = 0; i < 3; ++i)
    if (b._min[i] < _min[i] - tol || b._max[i] > _max[i] + tol) return false;
  return true;
}

void KROMathBox::Inflate(double d) {
  if (_empty) return;
  for (int i = 0; i < 3; ++i) {
    _min[i] -= d;
    _max[i] += d;
    // A negative d that shrinks an axis past its middle empties the box: [0, 2] with -1.5 becomes
    // 1.5 and 0.5. SetToEmpty also resets the axes already changed.
    if (_min[i] > _max[i]) {
      SetToEmpty();
      return;
    }
  }
}

void KROMathBox::LocalScale(double factor) {
  if (_empty) return;
  // The absolute value keeps the limits in order. Factor 0.5 turns [2, 6] into [3, 5] around
  // centre 4; factor 0 leaves the centre, not an empty box.
  double f = std::fabs(factor);
  for (int i = 0; i < 3; ++i) {
    double c = 0.5 * (_min[i] + _max[i]);
    double h = 0.5 * (_max[i] - _min[i]) * f;
    _min[i] = c - h;
    _max[i] = c + h;
  }
}

KROMathPoint KROMathBox::GetCenter() const {
  if (_empty) return KROMathPoint();
  return KROMathPoint(0.5 * (_min[0] + _max[0]), 0.5 * (_min[1] + _max[1]), 0.5 * (_min[2] + _max[2]));
}

double KROMathBox::GetDiagonalLength() const { return _empty ? 0.0 : GetLow().DistanceTo(GetHigh()); }

double KROMathBox::GetSize(int axis) const { return _empty ? 0.0 : _max[axis] - _min[axis]; }

// Bits 0, 1 and 2 of i choose the high limit in x, y and z: corner 5 is (xmax, ymin, zmax).
KROMathPoint KROMathBox::GetCorner(int i) const {
  return KROMathPoint((i & 1) ? _max[0] : _min[0], (i & 2) ? _max[1] : _min[1], (i & 4) ? _max[2] : _min[2]);
}

void KROMathBox::GetCorners(KROMathPoint corners[8]) const {
  for (int i = 0; i < 8; ++i) corners[i] = GetCorner(i);
}

// ----------------------------------------------------------------- KROMathBox2D

void KROMathBox2D::SetToEmpty() {
  _min[0] = _min[1] = KROMathInfinite;
  _max[0] = _max[1] = -KROMathInfinite;
  _empty = true;
}

void KROMathBox2D::SetExtremities(double xmin, double xmax, double ymin, double ymax) {
  if (xmin > xmax || ymin > ymax) {
    SetToEmpty();
    return;
  }
  _min[0] = xmin; _max[0] = xmax;
  _min[1] = ymin; _max[1] = ymax;
  _empty = false;
}

void KROMathBox2D::GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax) const {
  xmin = _min[0]; xmax = _max[0];
  ymin = _min[1]; ymax = _max[1];
}

void KROMathBox2D::AddInside(const KROMathPoint2D& p) {
  double c[2] = {p.GetX(), p.GetY()};
  for (int i = 0; i < 2; ++i) {
    _min[i] = _empty ? c[i] : std::min(_min[i], c[i]);
    _max[i] = _empty ? c[i] : std::max(_max[i], c[i]);
  }
  _empty = false;
}

void KROMathBox2D::AddInside(const KROMathBox2D& b) {
  if (b._empty) return;
  // The low and high corners are enough to cover b.
  AddInside(KROMathPoint2D(b._min[0], b._min[1]));
  AddInside(KROMathPoint2D(b._max[0], b._max[1]));
}

bool KROMathBox2D::IsContaining(const KROMathPoint2D& p, double tol) const {
  if (_empty) return false;
  return p.GetX() >= _min[0] - tol && p.GetX() <= _max[0] + tol && p.GetY() >= _min[1] - tol &&
         p.GetY() <= _max[1] + tol;
}

bool KROMathBox2D::IsIntersecting(const KROMathBox2D& b, double margin) const {
  if (_empty || b._empty) return false;
  for (int i = 0; i < 2; ++i)
    if (b._min[i] - margin > _max[i] || _min[i] - margin > b._max[i]) return false;
  return true;
}

void KROMathBox2D::Inflate(double d) {
  if (_empty) return;
  // SetExtremities empties the box if a negative d inverts an axis.
  SetExtremities(_min[0] - d, _max[0] + d, _min[1] - d, _max[1] + d);
}

// Corners 0 to 3 do not go round the rectangle; the outline is 0, 1, 3, 2.
KROMathPoint2D KROMathBox2D::GetCorner(int i) const {
  return KROMathPoint2D((i & 1) ? _max[0] : _min[0], (i & 2) ? _max[1] : _min[1]);
}
