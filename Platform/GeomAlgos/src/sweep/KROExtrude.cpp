// Extrusion definitions (the frames of linear and circular sweeps) and the
// per-cell extrusion objects over the shared swept-cell core.
#include "KROExtrude.h"

#include <cmath>

#include "KROCurve.h"
#include "KROExtruder.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROSmallBlocks.h"
#include "KROSweptCell.h"
#include "core/KROTolerances.h"

// Describes how a profile is carried along center curves and hands the sweeping itself to a
// SweptCell. A definition holds the center curves, their orientations and an optional placement,
// and its linear and circular forms supply two things: the frame at a center point and the
// velocity a profile point has there. GetDeriv builds on these to give a sweep direction. A
// KROExtrude binds one profile and one center to a definition, and its queries are answered by the
// cell it creates. The definition can also cache point positions, which stay as first read until
// KeepPointPositions is called again.
KROExtrudeDef::KROExtrudeDef(KROGeoFactory* factory) : _factory(factory) {
  if (!factory) KRORaiseGeoOpIn("GeoOpInNullFactory", "the factory is null");
}

KROExtrudeDef::~KROExtrudeDef() = default;

KROExtrudeDef::PlanarImages& KROExtrudeDef::GetPlanarImages() const {
  // Created on first use, so a definition that never needs planar images allocates none; later
  // calls return the same object.
  if (!_images) _images.reset(new PlanarImages);
  return *_images;
}

void* KROExtruded::operator new(std::size_t bytes) { return kro_kernel::OwnerBlocks<KROExtruded>::Take(bytes); }

void KROExtruded::operator delete(void* p, std::size_t bytes) noexcept {
  kro_kernel::OwnerBlocks<KROExtruded>::Give(p, bytes);
}

// Both switching on and switching off empty the caches, so calling this again with true is the way
// to drop stale positions.
void KROExtrudeDef::KeepPointPositions(bool keep) const {
  _keepPoints = keep;
  _points.clear();
  PlanarImages& kept = GetPlanarImages();
  kept.keepLines = keep;
  kept.lines.clear();
  kept.keptDirections.clear();
  if (!keep) return;
  // Room for a few: a profile's and a center's.
  _points.reserve(8);
  kept.lines.reserve(8);
  kept.keptDirections.reserve(8);
}

KROMathPoint KROExtrudeDef::PointPosition(KROPoint* point) const {
  if (!_keepPoints) return point->GetMathPoint();
  // The tag tells a kept point from a new one at the address of a removed
  // one.
  const int32_t tag = point->GetPersistentTag();
  // A linear search is enough for the handful of points expected. Both address and tag must match.
  for (const KeptPoint& k : _points)
    if (k.point == point && k.tag == tag) return k.at;
  const KROMathPoint at = point->GetMathPoint();
  _points.push_back({point, tag, at});
  return at;
}

void KROExtrudeDef::SetCenterCurves(const KROListPtr<KROCurve>& curves, const std::vector<int>& orientations) {
  if (static_cast<int>(orientations.size()) != curves.Size())
    KRORaiseGeoOpIn("GeoOpInInconsistent", "one orientation per center curve is expected");
  _curves.clear();
  // The list counts from 1 but _curves from 0: curves[1] is what GetCenterCurve(0) returns.
  for (int i = 1; i <= curves.Size(); ++i) {
    if (!curves[i]) KRORaiseGeoOpIn("GeoOpInNullCurve", "a center curve is null");
    _curves.push_back(curves[i]);
  }
  _orientations = orientations;
  // Called last, so that anything reacting to the change finds the new curves and orientations
  // together.
  CenterCurvesChanged();
}

void KROExtrudeDef::SetPlacement(const KROMathPoint* point) {
  // A null point only clears the flag; _placement keeps its old value, so it has meaning only
  // while _placed is true.
  _placed = point != nullptr;
  if (point) _placement = *point;
  CenterCurvesChanged();
}

KROCurve* KROExtrudeDef::GetCenterCurve(int i, int* orientation) const {
  if (i < 0 || i >= GetNbCenterCurves()) KRORaiseGeoOpIn("GeoOpInIndex", "no center curve at that index");
  if (orientation) *orientation = _orientations[static_cast<size_t>(i)];
  return _curves[static_cast<size_t>(i)];
}

// The result follows the center curve's own sense; the stored orientation is not applied, so a
// caller with a reversed center must account for it.
KROMathDirection KROExtrudeDef::GetDeriv(KROSurface* surface, const KROSurParam& param, KROCurve* center) const {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (!center) KRORaiseGeoOpIn("GeoOpInNullCurve", "the center curve is null");
  const KROMathPoint x = surface->EvalPoint(param);
  // The motion's rate is the same along a straight or coaxial center: read
  // it at the middle of the curve, in the curve's own sense.
  const KROCrvParam p(center->GetStartParam(), center->GetEndParam(), 0.5);
  KROMathVector v;
  if (GetKind() == 4) {
    // The frame of a general sweep turns (with the center's corners): the
    // velocity of the point carried there, brought back to the profile's
    // placement.
    const KROMathPoint c = center->EvalPoint(p);
    const KROMathTransformation frame = GetFrame(c);
    v = frame.Inverse() * GetVelocity(frame * x, c, center->EvalFirstDeriv(p));
  } else {
    v = GetVelocity(x, center->EvalPoint(p), center->EvalFirstDeriv(p));
  }
  // A vector this short has no reliable direction to normalize, as for a profile point on the axis
  // of a circular sweep.
  if (v.Norm() <= kro_platform::ga::LengthResolution(_factory) * kro_tol::kFineShare)
    KRORaiseGeoOpIn("GeoOpInOnAxis", "the sweep does not move this point");
  return KROMathDirection(v);
}

KROExtrudeDefLinear::KROExtrudeDefLinear(KROGeoFactory* factory, const KROMathPoint& origin)
    : KROExtrudeDef(factory), _origin(origin) {}

KROMathTransformation KROExtrudeDefLinear::GetFrame(const KROMathPoint& centerPoint) const {
  // A center point at _origin gives the identity, so the profile's own placement corresponds to
  // that point.
  return KROMathTransformation::Translation(centerPoint - _origin);
}

KROMathVector KROExtrudeDefLinear::GetVelocity(const KROMathPoint&, const KROMathPoint&,
                                               const KROMathVector& dp) const {
  return dp;
}

KROExtrudeDefCircular::KROExtrudeDefCircular(KROGeoFactory* factory, const KROMathAxis& axis)
    : KROExtrudeDef(factory), _axis(axis) {}

double KROExtrudeDefCircular::GetAngle(const KROMathPoint& p) const {
  const KROMathVector w = p - _axis.GetOrigin();
  // The angle lies between -pi and pi, zero along the first direction and pi/2 along the second;
  // height along the axis has no effect.
  return std::atan2(w * _axis.GetSecondDirection(), w * _axis.GetFirstDirection());
}

KROMathTransformation KROExtrudeDefCircular::GetFrame(const KROMathPoint& centerPoint) const {
  return KROMathTransformation::Rotation(_axis.GetOrigin(), _axis.GetThirdDirection(), GetAngle(centerPoint));
}

KROMathVector KROExtrudeDefCircular::GetVelocity(const KROMathPoint& x, const KROMathPoint& p,
                                                 const KROMathVector& dp) const {
  const KROMathVector z = _axis.GetThirdDirection();
  // The lever is tangent to the circle through p, and its length is p's distance from the axis.
  const KROMathVector lever = z ^ (p - _axis.GetOrigin());
  const double l2 = lever * lever;
  const double res = kro_platform::ga::LengthResolution(GetFactory());
  // Compares squared lengths, and keeps the division below away from zero.
  if (l2 <= res * res) KRORaiseGeoOpIn("GeoOpInOnAxis", "the center point lies on the axis");
  // Only the tangential part of dp counts. With p at radius 2 and a tangential dp of 6, the rate
  // is 12 / 4 = 3, so a point x at radius 5 moves at 15.
  const double rate = (lever * dp) / l2;  // d(angle) along the center
  return (z ^ (x - _axis.GetOrigin())) * rate;
}

KROExtrude::KROExtrude(KROGeometry* profile, KROGeometry* center, const KROListPtr<KROExtrude>& neighbours,
                       KROExtrudeDef* definition)
    : _neighbours(neighbours) {
  if (!definition) KRORaiseGeoOpIn("GeoOpInNullObject", "the extrusion definition is null");
  // The definition is dereferenced here, hence the null check first.
  _cell.reset(new kro_platform::sweep::SweptCell(*definition, profile, nullptr, center, nullptr));
}

KROExtrude::~KROExtrude() = default;

KROGeometry* KROExtrude::GetResult() { return _cell->Result(); }

KROGeometry* KROExtrude::GetResult(KROGeometry* g1, KROGeometry* g2, KROExtrude* other) {
  // Without another extrusion there is nothing to trace against, so the answer is null rather than
  // an error.
  return other ? _cell->Trace(g1, g2, other->_cell.get()) : nullptr;
}

int KROExtrude::IsOrientationChanged() { return _cell->OrientationChanged() ? 1 : 0; }
