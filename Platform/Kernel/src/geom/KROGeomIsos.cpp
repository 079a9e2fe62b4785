// Iso lines of surfaces: which of them are circles, the circle of one iso
// (exact, from the surface's own definition), and the iso line as a curve
// of the factory read through its surface.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROAxialSurface.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROFactoryImpl.h"
#include "KROFilletSurface.h"
#include "KROGeomImpl.h"
#include "KROIsoCurve.h"
#include "KROKernelErrors.h"
#include "KROMathBox.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMetaClass.h"
#include "KROOffsetSurface.h"
#include "KROTabulatedCylinder.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

// Handles lines of constant u (kind 1) or constant v (kind 2) on a surface. One part tells from
// the surface's class which kinds are circles and builds such a circle, taking the centre from the
// surface's definition and the radius and orientation from an evaluation at the given parameter.
// The other part is a curve object that stores no geometry: it keeps the surface, the kind, the
// fixed value and its own limits, and turns each evaluation into one of the surface. That curve
// registers itself as a user of the surface until its links are dropped.
KRO_IMPLEMENT_INTERFACE(KROIsoCurve, KROCurve, "GeomKernel")

namespace {

// The point of the axis nearest p.
KROMathPoint OnAxis(const KROMathAxis& axis, const KROMathPoint& p) {
  // Projects p - origin on the unit axis direction: for the z axis through the origin, (3, 4, 5)
  // gives (0, 0, 5).
  const KROMathVector z = axis.GetThirdDirection();
  return axis.GetOrigin() + z * ((p - axis.GetOrigin()) * z);
}

// 1 when the revolution's profile is a circle in a plane through the axis:
// then its isos at constant v (the profile turned) are circles too.
bool ProfileIsMeridianCircle(const KRORevolutionSurface* s) {
  const KROCircle* c = dynamic_cast<const KROCircle*>(s->GetProfile());
  if (!c) return false;
  const KROMathAxis axis = s->GetAxis(), own = c->GetAxis();
  const KROMathVector z = axis.GetThirdDirection(), n = own.GetThirdDirection();
  // The first test compares unit vectors and is thus a pure angle. The second is a length and is
  // scaled by the radius, so a circle of radius 50 may lie 50 times KROEpsilon off the axis
  // origin.
  const double tol = KROEpsilon;
  // The circle's plane holds the axis: the axis direction is in the plane and
  // the axis origin too.
  return std::fabs(n * z) <= tol && std::fabs((axis.GetOrigin() - own.GetOrigin()) * n) <= tol * std::max(1.0, c->GetRadius());
}

}  // namespace

// The result is a bit mask: 1 for circles at constant u, 2 for circles at constant v, 3 for both,
// 0 for none. A revolution has its parallels at constant u, whereas the cylinder, cone, sphere and
// torus have theirs at constant v. An offset surface asks its base, recursively if that is an
// offset too.
int KROSurface::GetCircularIsos() const {
  if (dynamic_cast<const KROCylinder*>(this) || dynamic_cast<const KROCone*>(this)) return 2;
  if (dynamic_cast<const KROSphere*>(this) || dynamic_cast<const KROTorus*>(this)) return 3;
  if (const KRORevolutionSurface* r = dynamic_cast<const KRORevolutionSurface*>(this))
    return ProfileIsMeridianCircle(r) ? 3 : 1;
  // An offset keeps its base's circles (concentric ones); an extruded
  // circle is a circle at every height.
  if (const KROOffsetSurface* o = dynamic_cast<const KROOffsetSurface*>(this))
    return o->GetBaseSurface() ? o->GetBaseSurface()->GetCircularIsos() : 0;
  if (const KROTabulatedCylinder* t = dynamic_cast<const KROTabulatedCylinder*>(this))
    return dynamic_cast<const KROCircle*>(t->GetDirectrix()) ? 2 : 0;
  return 0;
}

// Returns null when the iso is not a circle or has shrunk to a point; otherwise the caller owns
// the new circle.
KROMathCircle* KROSurface::CreateIsoCircle(int kind, const KROSurParam& p) const {
  if (kind != 1 && kind != 2) return nullptr;
  const int circular = GetCircularIsos();
  // Mask test: 3 & 2 is 2 and passes, 2 & 1 is 0 and stops. The casts further down depend on it,
  // because a nonzero mask has already proved that the profile or directrix is a circle and that
  // an offset has a base.
  if (!(circular & kind)) return nullptr;
  KROMathPoint point;
  KROMathVector su, sv;
  Evaluate(p.GetU(), p.GetV(), &point, &su, &sv);
  // Along a line of constant u only v varies, so its tangent is the v derivative, and the reverse.
  const KROMathVector tangent = kind == 1 ? sv : su;
  KROMathPoint centre;
  if (const KROOffsetSurface* o = dynamic_cast<const KROOffsetSurface*>(this)) {
    const KROSurface* under = o->GetBaseSurface();
    // The base supplies only a centre, at the same parameters. Point and tangent come from the
    // offset surface itself, so the radius below already includes the offset.
    std::unique_ptr<KROMathCircle> base(under->CreateIsoCircle(kind, p));
    if (!base) return nullptr;
    // Parallels of an axial base move along the axis with the offset;
    // meridians and a blend's sections keep their centre.
    const KROAxialSurface* ax = dynamic_cast<const KROAxialSurface*>(under);
    // Picks the kind that runs around the axis: constant u for a revolution, constant v for the
    // other axial surfaces. On a cone the offset shifts a parallel along the axis as well as
    // outward, so its centre is the axis point nearest the offset point, not the base circle's
    // centre.
    const bool parallel = ax && (dynamic_cast<const KRORevolutionSurface*>(under) ? kind == 1 : kind == 2);
    centre = parallel ? OnAxis(ax->GetAxis(), point) : base->GetCenter();
  } else if (const KROTabulatedCylinder* tab = dynamic_cast<const KROTabulatedCylinder*>(this)) {
    const KROCircle* directrix = static_cast<const KROCircle*>(tab->GetDirectrix());
    // The directrix circle is carried along the extrusion direction by v, and its centre with it.
    centre = directrix->GetAxis().GetOrigin() + KROMathVector(tab->GetDirection()) * p.GetV();
  } else if (const KROFilletSurface* blend = dynamic_cast<const KROFilletSurface*>(this)) {
    centre = blend->GetIsoCircle(p.GetU()).GetCenter();
  } else if (const KRORevolutionSurface* rev = dynamic_cast<const KRORevolutionSurface*>(this)) {
    if (kind == 1) {
      centre = OnAxis(rev->GetAxis(), point);
    } else {
      // The profile turned by v: its centre turns with it.
      const KROCircle* profile = static_cast<const KROCircle*>(rev->GetProfile());
      const KROMathAxis axis = rev->GetAxis();
      const KROMathPoint c0 = profile->GetAxis().GetOrigin();
      const KROMathPoint foot = OnAxis(axis, c0);
      // The radial vector is perpendicular to the axis, so the turn needs only a cosine and a sine
      // term. About the z axis, a centre at (10, 0, 2) turned by 90 degrees has foot (0, 0, 2) and
      // radial (10, 0, 0), and arrives at (0, 10, 2).
      const KROMathVector radial = c0 - foot, z = axis.GetThirdDirection();
      const double a = p.GetV();
      centre = foot + radial * std::cos(a) + (z ^ radial) * std::sin(a);
    }
  } else if (const KROAxialSurface* ax = dynamic_cast<const KROAxialSurface*>(this)) {
    // A revolution is an axial surface too, so its own branch has to be tried before this one; its
    // two kinds are the other way round.
    const KROMathAxis axis = ax->GetAxis();
    if (kind == 2) {
      centre = OnAxis(axis, point);
    } else if (dynamic_cast<const KROSphere*>(this)) {
      centre = axis.GetOrigin();
    } else if (const KROTorus* torus = dynamic_cast<const KROTorus*>(this)) {
      const KROMathVector z = axis.GetThirdDirection();
      KROMathVector radial = (point - axis.GetOrigin());
      // Taking off the part along the axis leaves the direction from the axis to the tube. The
      // tube's centre lies along it at the major radius: major radius 10 and the point (0, 12, 0)
      // give (0, 10, 0).
      radial = radial - z * (radial * z);
      // A point on the axis has no radial direction to normalize.
      if (radial.Norm() <= KROEpsg) return nullptr;
      centre = axis.GetOrigin() + radial.Normalized() * torus->GetMajorRadius();
    } else {
      return nullptr;
    }
  } else {
    return nullptr;
  }
  // The x axis points at the evaluated point, so angle 0 of the circle is there. The normal is x ^
  // tangent, which makes the circle run the way the free parameter grows: x = (2, 0, 0) and
  // tangent (0, 1, 0) give radius 2, normal +z and y axis (0, 1, 0).
  KROMathVector x = point - centre;
  const double radius = x.Norm();
  const KROMathVector normal = x ^ tangent;
  // A circle shrunk to a point (a pole, a cone's apex) is no circle.
  if (radius <= KROEpsilon || normal.Norm() <= KROEpsg * std::max(1.0, radius * tangent.Norm())) return nullptr;
  const KROMathDirection dx(x), dz(normal);
  const KROMathDirection dy(dz ^ dx);
  return new KROMathCircle(KROMathAxis(centre, dx, dy, dz), radius);
}

namespace kro_kernel {

namespace {

// Curve read through its surface. For kind 1 the curve parameter is the surface's v, for kind 2
// its u, with no rescaling, so parameters pass between the two unchanged.
class IsoCurveImpl : public ObjectImpl<KROIsoCurve>, public GeomNode {
  KRO_DECLARE_CLASS(IsoCurveImpl)
 public:
  IsoCurveImpl(FactoryImpl* f, KROSurface* surface, int kind, double value, const Limits1D& limits)
      : ObjectImpl(f, KROTypeIsoCurve), _surface(surface), _kind(kind), _value(value), _lim(limits) {
    // Registers the use of the surface; DropLinks gives it back.
    ObjectNode::Use(surface);
  }
  KROSurface* GetSurface() const override { return _surface; }
  int GetIsoKind() const override { return _kind; }
  double GetIsoValue() const override { return _value; }
  // Takes the free coordinate as it is and ignores the fixed one, so p need not lie on this line.
  KROCrvParam GetEquivalentParam(const KROSurParam& p) const override {
    return KROCrvParam(_kind == 1 ? p.GetV() : p.GetU(), this);
  }
  void GetLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.cur0, this), KROCrvParam(_lim.cur1, this));
  }
  void SetLimits(const KROCrvLimits& l) override {
    _lim.SetCurrent(l.GetLowValue(), l.GetHighValue(), ResolutionOf(this), "iso curve");
  }
  void GetMaxLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.max0, this), KROCrvParam(_lim.max1, this));
  }
  void Evaluate(double t, KROMathPoint* p, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    // The surface interface stops at second derivatives, so the third is (C''(t + h) - C''(t - h))
    // / 2h. The step grows with the current range once that is wider than 1. Near an end of the
    // range one of the two samples falls slightly beyond it.
    if (d3) {
      // Third derivative by a central difference of the second.
      const double h = KROSqrtEpsg * std::max(1.0, std::fabs(_lim.cur1 - _lim.cur0));
      KROMathVector a, b;
      Second(t + h, a);
      Second(t - h, b);
      *d3 = (a - b) * (0.5 / h);
    }
    if (_kind == 1) {
      // The surface's results come in the order point, su, sv, suu, suv, svv. With u fixed, the
      // curve's derivatives are sv and svv; the other branch takes su and suu.
      _surface->Evaluate(_value, t, p, nullptr, d1, nullptr, nullptr, d2);
    } else {
      _surface->Evaluate(t, _value, p, d1, nullptr, d2, nullptr, nullptr);
    }
  }
  // Answers for the surface in the free direction, regardless of how the curve is currently
  // trimmed.
  int IsClosed() const override { return _kind == 1 ? _surface->IsVClosed() : _surface->IsUClosed(); }
  int IsPeriodic() const override { return _lim.period > 0.0 ? 1 : 0; }
  double GetPeriod() const override { return _lim.period; }
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits = nullptr) const override {
    const double lo = limits ? limits->GetLowValue() : _lim.cur0, hi = limits ? limits->GetHighValue() : _lim.cur1;
    // A strip of zero width: the fixed parameter is both its low and its high bound, so the
    // surface's box covers just this line.
    KROSurLimits strip = _kind == 1 ? KROSurLimits(_value, _value, lo, hi) : KROSurLimits(lo, hi, _value, _value);
    _surface->GetBoundingBox(box, &strip);
  }
  // Finds the parameter nearest to p within the given limits or the current ones, low before high.
  // The start is the nearest of 65 evenly spaced samples, 0.1 apart for a range of 6.4, which
  // steers Newton's iteration towards the right one of several local minima. It returns 1 in all
  // cases, so a caller that needs p to be on the curve must check the distance.
  int GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                      double* distance = nullptr) const override {
    const double lo = limits ? limits->GetLowValue() : _lim.cur0, hi = limits ? limits->GetHighValue() : _lim.cur1;
    // Golden-section refinement of the nearest of a coarse set of starts,
    // then Newton on (C(t) - p) . C'(t).
    const int n = 64;
    double best = lo, bestD = 1e300;
    for (int i = 0; i <= n; ++i) {
      const double t = lo + (hi - lo) * i / n;
      KROMathPoint q;
      Evaluate(t, &q);
      const double d = q.DistanceTo(p);
      if (d < bestD) bestD = d, best = t;
    }
    double t = best;
    for (int it = 0; it < 30; ++it) {
      KROMathPoint q;
      KROMathVector d1, d2;
      Evaluate(t, &q, &d1, &d2);
      const KROMathVector r = q - p;
      // First and second derivative of half the squared distance to p; their quotient is the
      // Newton step. A second derivative near zero ends the loop with the current t instead of
      // dividing by it.
      const double g = r * d1, h = d1 * d1 + r * d2;
      if (std::fabs(h) <= KROEpsg) break;
      const double step = g / h;
      // Kept within the range on each step, so a nearest point beyond an end yields that end.
      t = std::min(hi, std::max(lo, t - step));
      if (std::fabs(step) <= KROEpsg * std::max(1.0, std::fabs(t))) break;
    }
    KROMathPoint q;
    Evaluate(t, &q);
    param = KROCrvParam(t, this);
    if (distance) *distance = q.DistanceTo(p);
    return 1;
  }
  // Nothing to move here: the next evaluation reads the surface wherever it is by then.
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  // The copy refers to the surface's image in the target, not to the original surface, and its
  // constructor registers that use. Fixed value and limits are carried over, current trimming
  // included.
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    KROSurface* image = static_cast<KROSurface*>(ctx.ImageOf(_surface));
    return new (ctx.Target()) IsoCurveImpl(ctx.Target(), image, _kind, _value, _lim);
  }
  void CollectLinks(std::vector<KROGeometry*>& out) const override { out.push_back(_surface); }
  // The flag makes a second call harmless to the use count: the one Use of the constructor is
  // matched by one Unuse.
  void DropLinks() override {
    if (_surface && !_dropped) ObjectNode::Unuse(_surface);
    _dropped = true;
  }

 private:
  // Second derivative alone, in the slot of svv or suu; kept apart from Evaluate so that the
  // difference quotient there asks for nothing else.
  void Second(double t, KROMathVector& d2) const {
    if (_kind == 1) {
      _surface->Evaluate(_value, t, nullptr, nullptr, nullptr, nullptr, nullptr, &d2);
    } else {
      _surface->Evaluate(t, _value, nullptr, nullptr, nullptr, &d2, nullptr, nullptr);
    }
  }
  KROSurface* _surface;
  int _kind;
  double _value;
  Limits1D _lim;
  bool _dropped = false;
};

KRO_IMPLEMENT_KERNEL_CLASS(IsoCurveImpl, KROIsoCurve)

}  // namespace

}  // namespace kro_kernel

// Creates the iso line through p. Only the fixed coordinate of p matters: kind 1 at (0.5, 2) gives
// the line u = 0.5 over the v range.
KROIsoCurve* KROCreateIsoCurve(KROGeoFactory* factory, KROSurface* surface, int kind, const KROSurParam& p) {
  using namespace kro_kernel;
  if (!factory || !surface) KRORaiseGeoObIn("GeoObInNull", "the factory and the surface are needed");
  if (kind != 1 && kind != 2) KRORaiseGeoObIn("GeoObInIndex", "an iso line is of kind 1 (constant u) or 2 (constant v)");
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  // The surface must belong to this same factory and have a node, because the new curve registers
  // its use of the surface there.
  if (!f || surface->GetFactory() != factory || !ObjectNode::Of(surface))
    KRORaiseGeoObIn("GeoObInForeign", "the surface is not one of this factory");
  KROSurLimits cur, max;
  surface->GetLimits(cur);
  surface->GetMaxLimits(max);
  // Limits and period come from the free direction and are copied, so trimming the surface later
  // does not change the curve's range. A period of 0 marks the curve as not periodic.
  Limits1D limits;
  if (kind == 1) {
    limits.max0 = max.GetVMin(), limits.max1 = max.GetVMax();
    limits.cur0 = cur.GetVMin(), limits.cur1 = cur.GetVMax();
    limits.period = surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0;
  } else {
    limits.max0 = max.GetUMin(), limits.max1 = max.GetUMax();
    limits.cur0 = cur.GetUMin(), limits.cur1 = cur.GetUMax();
    limits.period = surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
  }
  return new (f) IsoCurveImpl(f, surface, kind, kind == 1 ? p.GetU() : p.GetV(), limits);
}
