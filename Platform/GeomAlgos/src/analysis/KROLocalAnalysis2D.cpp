/*
 * Evaluates a surface once at (u, v) and keeps the derivatives, from which it projects vectors
 * onto the tangent plane and computes normal curvatures. Both queries give 0 unless the
 * constructor found a usable normal.
 */
#include "KROLocalAnalysis2D.h"

#include <cmath>

#include "KROMathConstants.h"
#include "KROSurface.h"

KROLocalAnalysis2D::KROLocalAnalysis2D(const KROSurface* surface, double u, double v) {
  if (!surface) return;
  surface->Evaluate(u, v, &_point, &_su, &_sv, &_suu, &_suv, &_svv);
  KROMathVector n = _su ^ _sv;
  // Singular where the cross product vanishes against the derivatives'
  // size (a pole, where one derivative vanishes, included).
  const double size = _su.SquareNorm() + _sv.SquareNorm();
  if (size > 0.0 && n.SquareNorm() > KROSquareEpsg * size * size) {
    _normal = n.Normalized();
    _regular = 1;
  }
}

int KROLocalAnalysis2D::ProjectVector(const KROMathVector& d, KROMathVector2D& uv) const {
  uv.SetCoord(0.0, 0.0);
  if (!_regular) return 0;
  // Normal equations of min |du Su + dv Sv - d|.
  const double a = _su * _su, b = _su * _sv, c = _sv * _sv;
  const double det = a * c - b * b;
  if (det <= 0.0) return 0;
  const double p = _su * d, q = _sv * d;
  // The part of d along the normal drops out: Su = (2,0,0), Sv = (0,1,0) and d = (4,3,5) give det
  // = 4, p = 8, q = 3, hence uv = (2, 3).
  uv.SetCoord((c * p - b * q) / det, (a * q - b * p) / det);
  return 1;
}

double KROLocalAnalysis2D::GetCurvatureAlongDirection(const KROMathVector2D& uv) const {
  if (!_regular) return 0.0;
  const double du = uv.GetX(), dv = uv.GetY();
  const KROMathVector t = _su * du + _sv * dv;
  const double first = t.SquareNorm();
  if (first <= 0.0) return 0.0;
  const double second = (_suu * (du * du) + _suv * (2.0 * du * dv) + _svv * (dv * dv)) * _normal;
  // Second over first fundamental form, so the length of uv cancels out and the sign depends on
  // the side _normal points to.
  return second / first;
}

double KROLocalAnalysis2D::GetCurvatureAlongDirection(const KROMathVector& direction) const {
  KROMathVector2D uv;
  if (!ProjectVector(direction, uv)) return 0.0;
  return GetCurvatureAlongDirection(uv);
}
