/*
 * Refuses unusable input by raising a named error before an operator computes with it. Planes,
 * cylinders, cones, spheres and tori are judged by their frame, sizes and limits alone. Other
 * geometry is judged by the poles, weights and knots of its OCCT B-spline, where it has one, and
 * then by a few evaluated points. The checks run from cheap to costly and count on KRORaiseGeoOpIn
 * not returning: the lines after a null test use the pointer at once.
 */
#include "core/KROInputChecks.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeometry.h"
#include "KROGeomOCCT.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace ga {

namespace {

bool Finite(const KROMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }

// Relative rounding under which two poles are one place and two knots one
// value.
constexpr double kCoincidence = kRelativeRounding;

// The tolerance grows with the size of the coordinates, as their rounding does; the 1.0 keeps it
// above zero for poles near the origin.
bool SamePlace(const gp_Pnt& a, const gp_Pnt& b, double size) { return a.Distance(b) <= kCoincidence * (1.0 + size); }

// Measures how far the poles lie from the origin, not how far they spread: a lone pole (3, -4, 0)
// gives 7.
double SizeOf(const std::vector<gp_Pnt>& poles) {
  double size = 0.0;
  for (const gp_Pnt& p : poles) size = std::max(size, std::fabs(p.X()) + std::fabs(p.Y()) + std::fabs(p.Z()));
  return size;
}

// Poles that all coincide, a pole that is not finite, or a weight that is
// not a positive finite number.
bool Degenerate(const std::vector<gp_Pnt>& poles, const std::vector<double>& weights) {
  if (poles.empty()) return true;
  // Must come before the coincidence test: a NaN distance compares false in SamePlace, so a bad
  // pole would pass there as a distinct one.
  for (const gp_Pnt& p : poles)
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) return true;
  const double size = SizeOf(poles);
  bool allOne = true;
  // A single pole makes no pass, so allOne stays true and it counts as degenerate.
  for (size_t i = 1; i < poles.size() && allOne; ++i) allOne = SamePlace(poles[i], poles.front(), size);
  if (allOne) return true;
  // The negated comparison also catches a NaN weight, which w <= 0.0 would let through.
  for (double w : weights)
    if (!(w > 0.0) || !std::isfinite(w)) return true;
  return false;
}

// A knot span of no length (distinct knots within rounding of each other).
bool EmptySpan(int n, const std::function<double(int)>& knot) {
  // Knots are numbered from 1, so n knots bound n - 1 spans.
  for (int i = 1; i < n; ++i) {
    const double a = knot(i), b = knot(i + 1);
    // Written as a negation so that decreasing and NaN knots count as empty spans too.
    if (!(b - a > kCoincidence * (1.0 + std::fabs(a) + std::fabs(b)))) return true;
  }
  return false;
}

// Two successive poles of a curve at one place.
bool RepeatedPole(const std::vector<gp_Pnt>& poles) {
  const double size = SizeOf(poles);
  // The first and last poles are not compared with each other, so a closed curve passes. The form
  // i + 1 < size also holds for an empty list, where size - 1 would wrap around.
  for (size_t i = 0; i + 1 < poles.size(); ++i)
    if (SamePlace(poles[i], poles[i + 1], size)) return true;
  return false;
}

// Two successive rows (or columns) of a surface's poles at the same places
// pole by pole: a strip of no width. A row collapsed to one place (a pole of
// the surface) is not one.
bool RepeatedRow(const Handle(Geom_BSplineSurface)& bs, const std::vector<gp_Pnt>& poles) {
  const double size = SizeOf(poles);
  const int nu = bs->NbUPoles(), nv = bs->NbVPoles();
  // Neighbouring rows only, so a surface closed in u, whose first and last rows agree, is not
  // refused.
  for (int i = 1; i < nu; ++i) {
    bool same = true;
    // One pair of distinct poles is enough to clear the two rows.
    for (int j = 1; j <= nv && same; ++j) same = SamePlace(bs->Pole(i, j), bs->Pole(i + 1, j), size);
    if (same) return true;
  }
  for (int j = 1; j < nv; ++j) {
    bool same = true;
    for (int i = 1; i <= nu && same; ++i) same = SamePlace(bs->Pole(i, j), bs->Pole(i, j + 1), size);
    if (same) return true;
  }
  return false;
}

bool FiniteVector(const KROMathVector& d) {
  return std::isfinite(d.GetX()) && std::isfinite(d.GetY()) && std::isfinite(d.GetZ());
}

// A direction of a frame: finite and of unit length within rounding.
bool UnitDirection(const KROMathVector& d) {
  // Compares the squared length with 1, which avoids a root; a length off by e shows up here as
  // about 2e.
  return FiniteVector(d) && std::fabs(d * d - 1.0) <= kAccumulatedRounding;
}

bool FrameIsSound(const KROMathPoint& origin, const KROMathVector& a, const KROMathVector& b) {
  return Finite(origin) && UnitDirection(a) && UnitDirection(b);
}

bool Length(double r) { return std::isfinite(r) && r > 0.0; }

// Plane, cylinder, cone, sphere and torus: sound when their frame and radii
// are (finite, unit directions, positive radii) and their limits finite;
// then every point within the limits is finite, and no evaluation is needed.
// Answers false for other surfaces.
bool ElementaryChecked(const KROSurface* s) {
  // The casts below are unchecked and rest on this code, so each case may cast only to the class
  // that its code stands for.
  const int32_t code = s->GetTypeCode();
  bool sound = true;
  switch (code) {
    case KROTypePlane: {
      const KROMathPlane pl = static_cast<const KROPlane*>(s)->GetMathPlane();
      sound = FrameIsSound(pl.GetOrigin(), pl.GetFirstDirection(), pl.GetSecondDirection());
      break;
    }
    case KROTypeCylinder:
    case KROTypeCone:
    case KROTypeSphere:
    case KROTypeTorus: {
      const KROMathAxis ax = static_cast<const KROAxialSurface*>(s)->GetAxis();
      sound = FrameIsSound(ax.GetOrigin(), ax.GetFirstDirection(), ax.GetThirdDirection());
      if (code == KROTypeCylinder) sound = sound && Length(static_cast<const KROCylinder*>(s)->GetRadius());
      if (code == KROTypeCone) {
        const KROCone* c = static_cast<const KROCone*>(s);
        // A zero radius is allowed, as the section may sit at the apex. The half angle may have
        // either sign but not be 0 (a cylinder) or reach a right angle (a plane): -0.3 passes, 1.6
        // does not.
        sound = sound && std::isfinite(c->GetRadius()) && c->GetRadius() >= 0.0 && std::isfinite(c->GetHalfAngle()) &&
                std::fabs(c->GetHalfAngle()) > 0.0 && std::fabs(c->GetHalfAngle()) < 0.5 * M_PI;
      }
      if (code == KROTypeSphere) sound = sound && Length(static_cast<const KROSphere*>(s)->GetRadius());
      if (code == KROTypeTorus) {
        const KROTorus* t = static_cast<const KROTorus*>(s);
        // Only the sign and finiteness count: a major radius of 2 with a minor radius of 3 passes.
        sound = sound && Length(t->GetMajorRadius()) && Length(t->GetMinorRadius());
      }
      break;
    }
    default:
      // Means "not judged here", not "bad": the caller goes on to the B-spline checks. An unsound
      // elementary surface raises instead.
      return false;
  }
  if (!sound) KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "the surface has a point that is not finite");
  // A sound frame is not enough: a plane with an infinite limit still has points that are not
  // finite.
  KROSurLimits l;
  s->GetLimits(l);
  if (!std::isfinite(l.GetUMin()) || !std::isfinite(l.GetUMax()) || !std::isfinite(l.GetVMin()) ||
      !std::isfinite(l.GetVMax()))
    KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "the surface has a point that is not finite");
  return true;
}

}  // namespace

void CheckPointInput(const KROMathPoint& p) {
  if (!Finite(p)) KRORaiseGeoOpIn("GeoOpInPoint", "the point's coordinates must be finite numbers");
}

// Lets a point be checked inside an expression. The answer refers to the argument itself, so it
// must not outlive it.
const KROMathPoint& CheckedPoint(const KROMathPoint& p) {
  CheckPointInput(p);
  return p;
}

void CheckCurveInput(const KROCurve* c) {
  if (!c) KRORaiseGeoOpIn("GeoOpInNullCurve", "a curve is null");
  Handle(Geom_Curve) g;
  KROParamMap1D map;
  // When no OCCT curve can be had, the sampled points below decide alone.
  if (KROGetOCCTCurve(c, g, map)) {
    // Null for a curve of another kind, such as a line or circle; the pole and knot tests are then
    // skipped.
    Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(g);
    std::vector<gp_Pnt> poles;
    std::vector<double> weights;
    if (!bs.IsNull())
      for (int i = 1; i <= bs->NbPoles(); ++i) {
        poles.push_back(bs->Pole(i));
        weights.push_back(bs->Weight(i));
      }
    if (!bs.IsNull() && Degenerate(poles, weights))
      KRORaiseGeoOpIn("GeoOpInDegenerateCurve", "the curve's poles all coincide or a weight is not positive");
    if (!bs.IsNull() && RepeatedPole(poles))
      KRORaiseGeoOpIn("GeoOpInDegenerateCurve", "two successive poles of the curve coincide");
    // OCCT lists each distinct knot once and keeps multiplicities apart, so the repeated end knots
    // of a clamped curve are no empty spans: 0, 0, 0, 0, 1, 1, 1, 1 is read as 0, 1.
    if (!bs.IsNull() && EmptySpan(bs->NbKnots(), [&](int i) { return bs->Knot(i); }))
      KRORaiseGeoOpIn("GeoOpInDegenerateCurve", "a knot span of the curve has no length");
  }
  KROCrvLimits l;
  c->GetLimits(l);
  // Both ends and the middle, as 0, 5 and 10 for limits 0 to 10. Each parameter is tested before
  // the curve is evaluated at it.
  for (double t : {l.GetLowValue(), 0.5 * (l.GetLowValue() + l.GetHighValue()), l.GetHighValue()})
    if (!std::isfinite(t) || !Finite(c->EvalPoint(t)))
      KRORaiseGeoOpIn("GeoOpInDegenerateCurve", "the curve has a point that is not finite");
}

// The order matters: null before the object is asked anything, removal before its factory is read.
// The text in what opens the message, so "the spine" gives "the spine is null".
void CheckOperatorGeometry(const KROGeoFactory* factory, const KROGeometry* g, const char* what) {
  if (!g) KRORaiseGeoOpIn("GeoObInNull", (std::string(what) + " is null").c_str());
  if (!g->IsValid()) KRORaiseGeoOpIn("GeoObInRemoved", (std::string(what) + " was removed").c_str());
  if (g->GetFactory() != factory)
    KRORaiseGeoOpIn("GeoObInForeign", (std::string(what) + " belongs to another factory").c_str());
}

void CheckSurfaceInput(const KROSurface* s) {
  if (!s) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  if (ElementaryChecked(s)) return;
  Handle(Geom_Surface) g;
  KROSurfaceMap map;
  if (KROGetOCCTSurface(s, g, map)) {
    Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(g);
    std::vector<gp_Pnt> poles;
    std::vector<double> weights;
    if (!bs.IsNull())
      for (int i = 1; i <= bs->NbUPoles(); ++i)
        for (int j = 1; j <= bs->NbVPoles(); ++j) {
          // The v index runs fastest, but Degenerate and SizeOf do not depend on the order.
          poles.push_back(bs->Pole(i, j));
          weights.push_back(bs->Weight(i, j));
        }
    if (!bs.IsNull() && Degenerate(poles, weights))
      KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "the surface's poles all coincide or a weight is not positive");
    if (!bs.IsNull() && RepeatedRow(bs, poles))
      KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "two successive rows of the surface's poles coincide");
    // Both directions are tested, since a span without length in either one leaves a patch of no
    // width.
    if (!bs.IsNull() && (EmptySpan(bs->NbUKnots(), [&](int i) { return bs->UKnot(i); }) ||
                         EmptySpan(bs->NbVKnots(), [&](int i) { return bs->VKnot(i); })))
      KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "a knot span of the surface has no length");
  }
  KROSurLimits l;
  s->GetLimits(l);
  // Only the four corners of the limits are evaluated; nothing inside them is sampled.
  for (double u : {l.GetUMin(), l.GetUMax()})
    for (double v : {l.GetVMin(), l.GetVMax()})
      if (!std::isfinite(u) || !std::isfinite(v) || !Finite(s->EvalPoint(u, v)))
        KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "the surface has a point that is not finite");
}

void CheckLimitsInput(const KROCrvLimits& l) {
  // Empty limits are a valid input: LimitsOr replaces them by the geometry's own.
  if (l.IsEmpty()) return;
  if (!std::isfinite(l.GetLowValue()) || !std::isfinite(l.GetHighValue()))
    KRORaiseGeoOpIn("GeoOpInLimits", "curve limits must be finite numbers");
}

void CheckLimitsInput(const KROSurLimits& l) {
  if (l.IsEmpty()) return;
  if (!std::isfinite(l.GetUMin()) || !std::isfinite(l.GetUMax()) || !std::isfinite(l.GetVMin()) ||
      !std::isfinite(l.GetVMax()))
    KRORaiseGeoOpIn("GeoOpInLimits", "surface limits must be finite numbers");
}

}  // namespace ga
}  // namespace kro_platform
