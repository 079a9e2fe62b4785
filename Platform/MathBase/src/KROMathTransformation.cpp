/*
 * Implements affine maps in space, a matrix followed by a translation, and a small one-dimensional
 * counterpart. The factories place the fixed point of a rotation, scaling or mirror by choosing
 * the translation. Products compose maps or apply them to geometry: points take the whole map,
 * directions only the matrix, and compound objects are rebuilt from their mapped parts. Operations
 * that would give a degenerate result raise input errors.
 */
#include "KROMathTransformation.h"

#include <cmath>

#include "KROMathErrors.h"

using kro_platform::ThrowMathInError;

KROMathTransformation::KROMathTransformation() : _matrix(KROMath3x3Matrix::Identity()) {}

KROMathTransformation::KROMathTransformation(const double* coefficients, int count) {
  SetCoef(coefficients, count);
}

KROMathTransformation::KROMathTransformation(const KROMath3x3Matrix& matrix, const KROMathVector& translation)
    : _matrix(matrix), _translation(translation) {}

KROMathTransformation::KROMathTransformation(const KROMathVector& c1, const KROMathVector& c2, const KROMathVector& c3,
                                             const KROMathVector& translation)
    : _matrix(c1, c2, c3), _translation(translation) {}

KROMathTransformation KROMathTransformation::Translation(const KROMathVector& v) {
  return KROMathTransformation(KROMath3x3Matrix::Identity(), v);
}

KROMathTransformation KROMathTransformation::Rotation(const KROMathLine& axis, double angle) {
  return Rotation(axis.GetOrigin(), axis.GetDirection(), angle);
}

KROMathTransformation KROMathTransformation::Rotation(const KROMathPoint& point, const KROMathVector& axis,
                                                      double angle) {
  if (axis.Norm() <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "rotation about a null axis");
  // The formula below holds only for a unit axis.
  KROMathVector k = axis.Normalized();
  double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  double x = k.GetX(), y = k.GetY(), z = k.GetZ();
  // Rodrigues: R = c I + s [k]x + (1 - c) k k^T.
  const double r[9] = {c + t * x * x,     t * x * y - s * z, t * x * z + s * y,
                       t * x * y + s * z, c + t * y * y,     t * y * z - s * x,
                       t * x * z - s * y, t * y * z + s * x, c + t * z * z};
  KROMath3x3Matrix m(r);
  // The translation p - m * p keeps the given point fixed. For 90 degrees about z through (1, 0,
  // 0), m * p is (0, 1, 0) and the translation is (1, -1, 0), which brings the point back.
  return KROMathTransformation(m, point.ToVector() - m * point.ToVector());
}

KROMathTransformation KROMathTransformation::Scaling(const KROMathPoint& center, double factor) {
  if (std::fabs(factor) <= KROEpsg) ThrowMathInError(KROMathErrBadArgument, "scaling by a null factor");
  KROMath3x3Matrix m = KROMath3x3Matrix::Identity() * factor;
  // A center at x = 2 scaled by 3 gets the translation -4, and 3 * 2 - 4 = 2 stays in place.
  // Negative factors are accepted.
  return KROMathTransformation(m, center.ToVector() * (1.0 - factor));
}

KROMathTransformation KROMathTransformation::Mirror(const KROMathPlane& plane) {
  const KROMathDirection& n = plane.GetNormal();
  KROMath3x3Matrix m = KROMath3x3Matrix::Identity();
  // Builds I - 2 n n^T, which reverses the part along the unit normal. operator() counts from 1,
  // GetCoord from 0.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) -= 2.0 * n.GetCoord(i - 1) * n.GetCoord(j - 1);
  double d = plane.GetOrigin().ToVector() * n;
  // Corrects for a plane away from the origin: for z = 3 the translation is 6, so z = 5 goes to -5
  // + 6 = 1.
  return KROMathTransformation(m, n * (2.0 * d));
}

KROMathTransformation KROMathTransformation::Mirror(const KROMathPoint& center) {
  return KROMathTransformation(KROMath3x3Matrix::Identity() * -1.0, center.ToVector() * 2.0);
}

// The axis directions become the columns, so coordinates given in the axis system are mapped to
// the system the axis is expressed in.
KROMathTransformation KROMathTransformation::FromAxis(const KROMathAxis& axis) {
  return KROMathTransformation(axis.GetFirstDirection(), axis.GetSecondDirection(), axis.GetThirdDirection(),
                               axis.GetOrigin().ToVector());
}

// The matrix goes out column by column, unlike the row order of the KROMath3x3Matrix array
// constructor: c[5] is row 3 of column 2. The translation takes the last three places, and SetCoef
// reads the same layout.
void KROMathTransformation::GetCoef(double c[12]) const {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) c[3 * (j - 1) + (i - 1)] = _matrix(i, j);
  c[9] = _translation.GetX();
  c[10] = _translation.GetY();
  c[11] = _translation.GetZ();
}

void KROMathTransformation::SetCoef(const double c[12]) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) _matrix(i, j) = c[3 * (j - 1) + (i - 1)];
  _translation.SetCoord(c[9], c[10], c[11]);
}

// Checks pointer and count, then uses the overload that checks neither.
void KROMathTransformation::SetCoef(const double* c, int count) {
  if (!c || count != 12) ThrowMathInError(KROMathErrBadArgument, "a transformation takes 12 coefficients");
  SetCoef(c);
}

bool KROMathTransformation::IsIdentity(double tol) const {
  return _matrix.IsEqual(KROMath3x3Matrix::Identity(), tol) && _translation.GetX() <= tol &&
         _translation.GetX() >= -tol && _translation.GetY() <= tol && _translation.GetY() >= -tol &&
         _translation.GetZ() <= tol && _translation.GetZ() >= -tol;
}

// A similitude has M^T * M equal to r^2 times the identity. r2 is the mean of the diagonal, and
// tol is relative to it. ratio is negative for maps that reverse orientation: diag(2, 2, -2) gives
// r2 = 4, determinant -8 and ratio -2. It is 0 when the result is false.
bool KROMathTransformation::IsSimilitude(double& ratio, double tol) const {
  ratio = 0.0;
  KROMath3x3Matrix g = _matrix.Transposed() * _matrix;
  double r2 = (g(1, 1) + g(2, 2) + g(3, 3)) / 3.0;
  // Written as a negation so that a NaN is rejected too.
  if (!(r2 > KROSquareEpsg)) return false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double expected = (i == j) ? r2 : 0.0;
      if (std::fabs(g(i, j) - expected) > tol * r2) return false;
    }
  double det = _matrix.Determinant();
  double r = std::sqrt(r2);
  ratio = det < 0.0 ? -r : r;
  return true;
}

KROMathTransformation KROMathTransformation::Inverse() const {
  if (!_matrix.IsInvertible()) ThrowMathInError(KROMathErrSingular, "KROMathTransformation::Inverse");
  KROMath3x3Matrix mi = _matrix.Inverse();
  // Solving y = M * x + t gives x = M^-1 * y - M^-1 * t, hence the negated, mapped translation.
  return KROMathTransformation(mi, -(mi * _translation));
}

// o is applied first. A translation by 1 times a scaling by 2 maps x to 2x + 1; the other order
// gives 2x + 2.
KROMathTransformation KROMathTransformation::operator*(const KROMathTransformation& o) const {
  return KROMathTransformation(_matrix * o._matrix, _matrix * o._translation + _translation);
}

// The translation has no effect on a direction, and the result is normalized again, so any scale
// is lost.
KROMathDirection KROMathTransformation::operator*(const KROMathDirection& d) const {
  KROMathVector v = _matrix * static_cast<const KROMathVector&>(d);
  if (v.Norm() <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "direction mapped to a null vector");
  return KROMathDirection(v);
}

// Because the direction is normalized again, parameters are not kept under scaling: with factor 2
// the point at t = 1 lands at t = 2.
KROMathLine KROMathTransformation::operator*(const KROMathLine& line) const {
  return KROMathLine(*this * line.GetOrigin(), *this * line.GetDirection());
}

// The normal is rebuilt from the two mapped directions, not mapped itself. A mirror in z leaves x
// and y alone, so the plane z = 0 keeps its normal +z.
KROMathPlane KROMathTransformation::operator*(const KROMathPlane& plane) const {
  return KROMathPlane(*this * plane.GetOrigin(), _matrix * static_cast<const KROMathVector&>(plane.GetFirstDirection()),
                      _matrix * static_cast<const KROMathVector&>(plane.GetSecondDirection()));
}

KROMathAxis KROMathTransformation::operator*(const KROMathAxis& axis) const {
  return KROMathAxis(*this * axis.GetOrigin(), *this * axis.GetFirstDirection(), *this * axis.GetSecondDirection(),
                     *this * axis.GetThirdDirection());
}

KROMathCircle KROMathTransformation::operator*(const KROMathCircle& circle) const {
  double ratio;
  if (!IsSimilitude(ratio)) ThrowMathInError(KROMathErrBadArgument, "a circle is mapped by similitudes only");
  // The ratio is negative for mirrors, but a radius must not be.
  return KROMathCircle(*this * circle.GetAxis(), circle.GetRadius() * std::fabs(ratio));
}

KROMathBox KROMathTransformation::operator*(const KROMathBox& box) const {
  KROMathBox r;
  if (box.IsEmpty()) return r;
  // The result encloses the mapped corners along the axes, so a rotated box generally grows, and
  // mapping back does not restore the original.
  for (int i = 0; i < 8; ++i) r.AddInside(*this * box.GetCorner(i));
  return r;
}

// ------------------------------------------------------- KROMathTransformation1D

KROMathTransformation1D KROMathTransformation1D::Inverse() const {
  if (std::fabs(_a) <= KROEpsg) ThrowMathInError(KROMathErrSingular, "KROMathTransformation1D::Inverse");
  // Solves y = a * x + b for x: a = 2, b = 6 gives 0.5 and -3, and 10 goes back to 2.
  return KROMathTransformation1D(1.0 / _a, -_b / _a);
}

bool KROMathTransformation1D::IsIdentity(double tol) const {
  return std::fabs(_a - 1.0) <= tol && std::fabs(_b) <= tol;
}
