// Affine support of curves. The candidate grows from points of the curves:
// the first point; the farthest point from it (a line); the farthest point
// from that line (a plane). Each candidate is then proven by subdivision:
// a piece of a curve whose control hull (plus its margin) stays within the
// tolerance of the candidate is on it (the distance to a point, a line or a
// plane is convex, so the hull bounds the piece); a piece with an end or
// middle point farther than the tolerance disproves the candidate and that
// point widens it; other pieces are halved, down to a tenth of the
// tolerance.
#include "KROCurveAffineSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROHullPieces.h"

using kro_platform::ga::CurvePiece;
using kro_platform::ga::CurvePieces;

namespace {

// Deepest halving of a piece.
constexpr int kMaxDepth = 48;

// Every curve within tol of the candidate (distance function dist), or the
// point found farther than tol.
bool AllWithin(const std::vector<CurvePieces>& curves, const std::function<double(const KROMathPoint&)>& dist,
               double tol, KROMathPoint& far) {
  for (const CurvePieces& cp : curves) {
    std::vector<CurvePiece> todo(cp.Spans().rbegin(), cp.Spans().rend());
    while (!todo.empty()) {
      const CurvePiece p = todo.back();
      todo.pop_back();
      double hull = 0.0;
      for (const KROMathPoint& q : cp.Points(p)) hull = std::max(hull, dist(q));
      if (hull + cp.Margin(p) <= tol) continue;
      for (double t : {p.a, 0.5 * (p.a + p.b), p.b}) {
        const KROMathPoint q = cp.GetCurve()->EvalPoint(t);
        if (dist(q) > tol) {
          far = q;
          return false;
        }
      }
      if (p.depth >= kMaxDepth || cp.Box(p).Diagonal() <= kro_platform::ga::kApproximationShare * tol) continue;
      CurvePiece l, r;
      cp.Split(p, l, r);
      todo.push_back(r);
      todo.push_back(l);
    }
  }
  return true;
}

}  // namespace

KROCurveAffineSupport::KROCurveAffineSupport(KROGeoFactory* factory, int count, KROCurve* const curves[],
                                             const KROCrvLimits limits[])
    : KROGeoOperator(factory) {
  if (count <= 0 || !curves) KRORaiseGeoOpIn("GeoOpInNull", "no curve is given");
  for (int i = 0; i < count; ++i) {
    if (!curves[i]) KRORaiseGeoOpIn("GeoOpInNull", "a curve is null");
    KROCrvLimits l;
    if (limits)
      l = limits[i];
    else
      curves[i]->GetLimits(l);
    if (l.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits of a curve are empty");
    _curves.push_back(curves[i]);
    _limits.push_back(l);
  }
}

void KROCurveAffineSupport::Run() {
  const double tol = GetTolerance();
  std::vector<CurvePieces> pieces;
  std::vector<KROMathPoint> samples;
  for (size_t i = 0; i < _curves.size(); ++i) {
    const double lo = std::min(_limits[i].GetLowValue(), _limits[i].GetHighValue());
    const double hi = std::max(_limits[i].GetLowValue(), _limits[i].GetHighValue());
    if (hi > lo) {
      pieces.emplace_back(_curves[i], lo, hi, tol);
      for (const CurvePiece& p : pieces.back().Spans())
        for (double t : {p.a, 0.5 * (p.a + p.b)}) samples.push_back(_curves[i]->EvalPoint(t));
    }
    samples.push_back(_curves[i]->EvalPoint(hi));
  }
  auto farthest = [&](const std::function<double(const KROMathPoint&)>& dist) {
    return *std::max_element(samples.begin(), samples.end(),
                             [&](const KROMathPoint& a, const KROMathPoint& b) { return dist(a) < dist(b); });
  };
  _origin = samples.front();
  _first = _second = KROMathVector();
  // The candidate of distance function dist holds every curve (true), or
  // `next` becomes the point that widens it: the farthest sample, or the
  // point of a curve found off the candidate.
  auto holds = [&](const std::function<double(const KROMathPoint&)>& dist, KROMathPoint& next) {
    next = farthest(dist);
    return dist(next) <= tol && AllWithin(pieces, dist, tol, next);
  };
  KROMathPoint p1, p2;
  // A point.
  auto toPoint = [&](const KROMathPoint& q) { return q.DistanceTo(_origin); };
  if (holds(toPoint, p1)) {
    _dimension = 0;
    SetRun(true);
    return;
  }
  // A line.
  _first = (p1 - _origin).Normalized();
  auto toLine = [&](const KROMathPoint& q) {
    const KROMathVector r = q - _origin;
    return (r - _first * (r * _first)).Norm();
  };
  if (holds(toLine, p2)) {
    _dimension = 1;
    SetRun(true);
    return;
  }
  // A plane.
  const KROMathVector r2 = p2 - _origin;
  _second = (r2 - _first * (r2 * _first)).Normalized();
  const KROMathVector normal = (_first ^ _second).Normalized();
  auto toPlane = [&](const KROMathPoint& q) { return std::fabs((q - _origin) * normal); };
  KROMathPoint far;
  _dimension = AllWithin(pieces, toPlane, tol, far) ? 2 : 3;
  SetRun(true);
}

int KROCurveAffineSupport::GetDimension() const {
  CheckRun();
  return _dimension;
}

KROMathPoint KROCurveAffineSupport::GetPoint() const {
  CheckRun();
  if (_dimension > 2) KRORaiseGeoOpIn("GeoOpInValue", "the curves have no affine support");
  return _origin;
}

KROMathVector KROCurveAffineSupport::GetDirection() const {
  CheckRun();
  if (_dimension != 1) KRORaiseGeoOpIn("GeoOpInValue", "the affine support is not a line");
  return _first;
}

void KROCurveAffineSupport::GetPlane(KROMathPlane& plane) const {
  CheckRun();
  if (_dimension > 2) KRORaiseGeoOpIn("GeoOpInValue", "the curves have no affine support");
  KROMathVector a = _first, b = _second;
  // Complete the support's directions into a plane.
  for (const KROMathVector& axis : {KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)}) {
    if (!a.IsNull()) break;
    a = axis;
  }
  if (b.IsNull()) {
    KROMathVector best;
    for (const KROMathVector& axis : {KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)}) {
      const KROMathVector c = axis - a * (axis * a);
      if (c.Norm() > best.Norm()) best = c;
    }
    b = best.Normalized();
  }
  plane = KROMathPlane(_origin, a, b);
}

KROCurveAffineSupport* CreateCurveAffineSupport(KROGeoFactory* factory, int count, KROCurve* const curves[],
                                                const KROCrvLimits limits[], double tolerance, KROSkillValue skill) {
  std::unique_ptr<KROCurveAffineSupport> op(new KROCurveAffineSupport(factory, count, curves, limits));
  if (tolerance > 0.0) op->SetTolerance(tolerance);
  return kro_platform::ga::RunUnlessDeferred(op.release(), skill);
}
