#include "KROEdgeCurveImpl.h"

#include "KROAddCurveAlong.h"

#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMetaClass.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROFilletSurface.h"
#include "KROGeomOCCT.h"
#include "KROLine.h"
#include "KROMathPlane.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSimCurve.h"
#include "KROSphere.h"
#include "KROTorus.h"

namespace kro_kernel {

KRO_IMPLEMENT_KERNEL_CLASS(EdgeCurveImpl, KROEdgeCurve)

// ------------------------------------------------------------ evaluators

namespace {
// An edge curve evaluates as its reference member: the curve it stands for
// and the map from its parameter (null for other curves).
const EdgeMember* HeldReference(const KROCurve* curve) {
  const auto* ec = KROKindCast<const EdgeCurveImpl>(curve);
  return ec ? ec->SingleAffineReference() : nullptr;
}

// The surface an offset surface runs parallel to (through offsets of
// offsets): the offset of a plane is a plane of the same parameters, that of
// a cylinder moves each ruling along its own normal, so that the lines of
// the parameters that are straight on the one are straight on the other.
// (A cone's offset is not taken so: past the apex its normal turns over and
// a ruling's offset breaks there.)
const KROSurface* Parallel(const KROSurface* surface) {
  while (const auto* offset = KROKindCast<const KROOffsetSurface>(surface)) {
    const KROSurface* base = offset->GetBaseSurface();
    if (!base || base == surface) break;
    surface = base;
  }
  return surface;
}

bool Straight(const KROCurve* curve) {
  if (const EdgeMember* r = HeldReference(curve)) return Straight(r->curve);
  if (KROKindCast<const KROLine>(curve)) return true;
  if (const auto* sim = KROKindCast<const KROSimCurve>(curve)) return sim->GetPCurve() && Straight(sim->GetPCurve());
  const auto* line = KROKindCast<const KROPLine>(curve);
  if (!line) return false;
  const KROSurface* own = line->GetSurface();
  const KROSurface* surface = Parallel(own);
  if (KROKindCast<const KROPlane>(surface)) return true;
  // A ruling of a cylinder or a cone: u constant, the point affine in v.
  return (KROKindCast<const KROCylinder>(surface) || (surface == own && KROKindCast<const KROCone>(surface))) &&
         line->GetDirection().GetX() == 0.0;
}
}  // namespace

CurveEvalOf::CurveEvalOf(const KROCurve* curve) : _c(curve), _straight(Straight(curve)) {}

void CurveEvalOf::FindRange() const {
  KROCrvLimits l;
  _c->GetMaxLimits(l);
  if (l.IsEmpty()) _c->GetLimits(l);
  _lo = std::min(l.GetLowValue(), l.GetHighValue());
  _hi = std::max(l.GetLowValue(), l.GetHighValue());
  if (_c->IsPeriodic()) {
    const double p = _c->GetPeriod();
    _lo -= p;
    _hi += p;
  }
  _ranged = true;
}

KROMathPoint CurveEvalOf::Point(double t) const {
  KROMathPoint p;
  _c->Evaluate(t, &p);
  return p;
}

void CurveEvalOf::D1(double t, KROMathPoint& p, KROMathVector& d) const { _c->Evaluate(t, &p, &d); }

namespace {
// The surface an offset is taken of, through nested offsets (an offset keeps
// its base's parameters; the offset of a plane is a plane moved along its
// normal).
const KROSurface* OffsetBase(const KROSurface* s) {
  while (const auto* offset = KROKindCast<const KROOffsetSurface>(s)) s = offset->GetBaseSurface();
  return s;
}

// A draft surface carried by a cylinder or a cone (the draft of a circle
// about its axis), its u the carrier's angle and its v the carrier's height
// under affine maps: its lines of constant v are the carrier's circles.
bool DraftedOverCircles(const KROSurface* s) {
  if (!s || !s->IsATypeOf(KROTypeDraftSurface)) return false;
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(s, occt, map) || occt.IsNull() || map.exchange || map.mu.a == 0.0 ||
      map.mv.a == 0.0)
    return false;
  return occt->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) || occt->IsKind(STANDARD_TYPE(Geom_ConicalSurface));
}

// A surface carried by a plane under affine maps of its parameters (a draft
// surface over a plane): its point is affine in (u, v).
bool AffinePlane(const KROSurface* s) {
  if (!s || !s->IsATypeOf(KROTypeDraftSurface)) return false;
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  return kro_platform::KROGetOCCTSurface(s, occt, map) && !occt.IsNull() &&
         occt->DynamicType() == STANDARD_TYPE(Geom_Plane);
}

// Surfaces whose lines of constant v are circles, u = k angle + u0: the
// surfaces of revolution and the draft surfaces over cylinders and cones
// (u the angle times a scale), and a blend surface carried by a torus
// turning about its axis along u (see KROCreateElementaryFilletSurface).
// An offset of such a surface of revolution turns about the same axis with
// the same angle (the offset point and the normal turn with it), so its
// lines of constant v are circles too.
bool CirclesAlongU(const KROSurface* s, double& k, double& u0) {
  const KROSurface* about = OffsetBase(s);
  if (KROKindCast<const KROCylinder>(about) || KROKindCast<const KROCone>(about) ||
      KROKindCast<const KROSphere>(about) || KROKindCast<const KROTorus>(about) || DraftedOverCircles(about)) {
    k = about->GetUPeriod() / KRO2PI;
    u0 = 0.0;
    return k > 0.0;
  }
  if (!KROKindCast<const KROFilletSurface>(s)) return false;
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(s, occt, map) || occt.IsNull() ||
      occt->DynamicType() != STANDARD_TYPE(Geom_ToroidalSurface) || map.exchange)
    return false;
  k = map.mu.a;
  u0 = map.mu.b;
  return std::isfinite(k) && k != 0.0;
}

// Surfaces whose lines of constant u are circles, v = k angle + v0: a torus
// (its minor circles) and its offsets (each point moved along the normal,
// which stays in the minor circle's plane: a circle about the same centre).
bool CirclesAlongV(const KROSurface* s, double& k) {
  const KROSurface* about = OffsetBase(s);
  if (!KROKindCast<const KROTorus>(about)) return false;
  k = about->GetVPeriod() / KRO2PI;
  return k > 0.0;
}

// The trig form confirmed against the curve's own evaluation at two inner
// parameters (a turned or reflected parametrisation fails there).
bool ConfirmTrig(const KROCurve* curve, const points::CurveEval::Trig& f) {
  KROCrvLimits l;
  curve->GetLimits(l);
  if (l.IsEmpty()) return false;
  const double rounding =
      kro_tol::kCoordinateRounding * (1.0 + std::fabs(f.c.GetX()) + std::fabs(f.c.GetY()) + std::fabs(f.c.GetZ()) +
                                      f.x.Norm() + f.y.Norm());
  for (double share : {0.3, 0.7}) {
    const double t = l.GetLowValue() + share * (l.GetHighValue() - l.GetLowValue());
    KROMathPoint p;
    curve->Evaluate(t, &p);
    const double angle = f.rate * t + f.phase;
    if (p.DistanceTo(f.c + f.x * std::cos(angle) + f.y * std::sin(angle)) > rounding) return false;
  }
  return true;
}

// The trig form of a pcurve whose image over its limits is a circle run at
// a constant rate (a parameter line of a surface carried by a torus, a
// sphere, a cylinder or a cone), read as that circle.
bool ImageCircleTrig(const KROPCurve* pc, points::CurveEval::Trig& f) {
  KROCrvLimits l;
  pc->GetLimits(l);
  if (l.IsEmpty()) return false;
  Handle(Geom_Curve) image;
  kro_platform::KROParamMap1D map;
  if (!kro_platform::KROGetPCurveConicImage(pc, std::min(l.GetLowValue(), l.GetHighValue()),
                                            std::max(l.GetLowValue(), l.GetHighValue()), image, map))
    return false;
  const Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(image);
  if (circle.IsNull() || !(map.a != 0.0)) return false;
  const gp_Ax2& ax = circle->Position();
  const double radius = circle->Radius();
  const gp_Dir x = ax.XDirection(), y = ax.YDirection();
  f.c = KROMathPoint(ax.Location().X(), ax.Location().Y(), ax.Location().Z());
  f.x = KROMathVector(x.X(), x.Y(), x.Z()) * radius;
  f.y = KROMathVector(y.X(), y.Y(), y.Z()) * radius;
  // Our t = a s + b, s the circle's angle.
  f.rate = 1.0 / map.a;
  f.phase = -map.b / map.a;
  return true;
}

// The trig form of a circle, or of a circle of a plane's parameters, read
// from the curve's data and confirmed against its own evaluation at two
// inner parameters (a turned or reflected parametrisation fails there).
bool TrigOf(const KROCurve* curve, points::CurveEval::Trig& f) {
  if (const EdgeMember* r = HeldReference(curve)) {
    // The held curve's form, under the edge curve's map.
    if (!TrigOf(r->curve, f)) return false;
    const double a = r->map.Scale(), b = r->map.Forward(0.0);
    f.phase += f.rate * b;
    f.rate *= a;
  } else if (const auto* sim = KROKindCast<const KROSimCurve>(curve)) {
    // A sim curve is its pcurve's image, at the pcurve's parameter.
    if (!sim->GetPCurve() || !TrigOf(sim->GetPCurve(), f)) return false;
  } else if (const auto* circle = KROKindCast<const KROCircle>(curve)) {
    const KROMathAxis axis = circle->GetAxis();
    const double radius = circle->GetRadius();
    f.c = axis.GetOrigin();
    f.x = KROMathVector(axis.GetFirstDirection()) * radius;
    f.y = KROMathVector(axis.GetSecondDirection()) * radius;
    f.rate = 1.0 / circle->GetParamScale();
    f.phase = 0.0;
  } else if (const auto* pcircle = KROKindCast<const KROPCircle>(curve)) {
    // On a plane or an offset of one (the plane moved along its normal,
    // the same directions): the centre is the surface's point.
    const KROSurface* surface = pcircle->GetSurface();
    const KROSurface* base = OffsetBase(surface);
    const KROSurParam centre = pcircle->GetCenter();
    const double radius = pcircle->GetRadius();
    f.rate = 1.0 / radius;
    f.phase = 0.0;
    if (const auto* plane = KROKindCast<const KROPlane>(base)) {
      const KROMathPlane mp = plane->GetMathPlane();
      f.c = plane == surface ? mp.EvalPoint(centre.GetU(), centre.GetV())
                             : surface->EvalPoint(centre.GetU(), centre.GetV());
      f.x = KROMathVector(mp.GetFirstDirection()) * radius;
      f.y = KROMathVector(mp.GetSecondDirection()) * radius;
    } else if (AffinePlane(base)) {
      // A plane under affine maps of its parameters (a draft along a
      // straight generator), or an offset of one: the point is affine in
      // (u, v), so the circle's image is an ellipse along Su and Sv.
      KROMathPoint p;
      KROMathVector su, sv;
      base->Evaluate(centre.GetU(), centre.GetV(), &p, &su, &sv);
      f.c = base == surface ? p : surface->EvalPoint(centre.GetU(), centre.GetV());
      f.x = su * radius;
      f.y = sv * radius;
    } else {
      return false;
    }
  } else if (const auto* pline = KROKindCast<const KROPLine>(curve)) {
    // A parallel of a surface about an axis: u runs along it at a constant v.
    const KROSurface* surface = pline->GetSurface();
    double k = 0.0, u0 = 0.0;
    KROMathPoint2D uv;
    KROMathVector2D d;
    pline->EvaluateUV(0.0, &uv, &d);
    // Another line whose image is a circle (a meridian of a ring's blend):
    // the circle its image is read as.
    if (!CirclesAlongU(surface, k, u0) || std::fabs(d.GetY()) > kro_tol::kCoordinateRounding * std::fabs(d.GetX())) {
      // A minor circle of a torus or of an offset of one, read from three of
      // its points as the parallels are; else the circle its image is read
      // as.
      double kv = 0.0;
      if (std::fabs(d.GetX()) <= kro_tol::kCoordinateRounding * std::fabs(d.GetY()) && CirclesAlongV(surface, kv)) {
        const double u = uv.GetX();
        KROMathPoint q0, q1, q2;
        surface->Evaluate(u, 0.0, &q0);
        surface->Evaluate(u, KROPI * kv, &q1);
        surface->Evaluate(u, 0.5 * KROPI * kv, &q2);
        f.c = KROMathPoint::FromVector(0.5 * (q0.ToVector() + q1.ToVector()));
        f.x = q0 - f.c;
        f.y = q2 - f.c;
        f.rate = d.GetY() / kv;
        f.phase = uv.GetY() / kv;
        if (ConfirmTrig(curve, f)) return true;
      }
      return ImageCircleTrig(pline, f) && ConfirmTrig(curve, f);
    }
    const double v = uv.GetY();
    KROMathPoint p0, p1, p2;
    surface->Evaluate(u0, v, &p0);
    surface->Evaluate(u0 + KROPI * k, v, &p1);
    surface->Evaluate(u0 + 0.5 * KROPI * k, v, &p2);
    f.c = KROMathPoint::FromVector(0.5 * (p0.ToVector() + p1.ToVector()));
    f.x = p0 - f.c;
    f.y = p2 - f.c;
    f.rate = d.GetX() / k;
    f.phase = (uv.GetX() - u0) / k;
  } else {
    return false;
  }
  return ConfirmTrig(curve, f);
}
}  // namespace

bool CurveEvalOf::AsTrig(Trig& form) const {
  if (_trig == 0) _trig = TrigOf(_c, _form) ? 1 : 2;
  if (_trig != 1) return false;
  form = _form;
  return true;
}

AffineEval::AffineEval(const KROCurve* curve, double a, double b) : _c(curve), _a(a), _b(b) {
  const double l = (_c.Low() - b) / a, h = (_c.High() - b) / a;
  _lo = std::min(l, h);
  _hi = std::max(l, h);
}

KROMathPoint AffineEval::Point(double s) const { return _c.Point(_a * s + _b); }

bool AffineEval::AsTrig(Trig& form) const {
  if (!_c.AsTrig(form)) return false;
  form.phase += form.rate * _b;
  form.rate *= _a;
  return true;
}

void AffineEval::D1(double s, KROMathPoint& p, KROMathVector& d) const {
  _c.D1(_a * s + _b, p, d);
  d *= _a;
}

// ------------------------------------------------------------ merging

namespace {
// The distance between two points; zero at once for the same point (the
// ends of curves merged along an edge curve usually coincide), which is
// what DistanceTo answers there.
double Apart(const KROMathPoint& a, const KROMathPoint& b) { return a == b ? 0.0 : a.DistanceTo(b); }
}  // namespace

EdgeMember BuildMergedMember(const points::CurveEval& reference, double s0, double s1, KROCurve* curve,
                             int16_t orientation, double endTolerance, double resolution, const MemberEnds* known) {
  CurveEvalOf m(curve);
  KROCrvLimits cl;
  curve->GetLimits(cl);
  if (cl.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "the curve has empty limits");
  const double a = cl.GetLowValue(), b = cl.GetHighValue();
  const bool knownReference = known && known->reference, knownCurve = known && known->curve;
  const KROMathPoint r0 = knownReference ? known->r0 : reference.Point(s0);
  const KROMathPoint r1 = knownReference ? known->r1 : reference.Point(s1);
  const double tol = std::max(endTolerance, resolution);
  auto project = [&](const KROMathPoint& r) {
    const double t = points::ProjectGlobal(m, r, a, b);
    return points::ProjectLocal(m, r, t, m.Low(), m.High());
  };
  // Ends of the curve's limits standing at the reference's ends are taken as
  // they are; other ends are found by projection.
  const double first = orientation > 0 ? a : b, last = orientation > 0 ? b : a;
  const KROMathPoint m0 = knownCurve ? (orientation > 0 ? known->low : known->high) : m.Point(first);
  const KROMathPoint m1 = knownCurve ? (orientation > 0 ? known->high : known->low) : m.Point(last);
  // The distances between the ends, as the caller measured them when it
  // did (the distance is symmetric, to the bit).
  const bool knownDistances = knownReference && knownCurve && known->distances;
  const double d0 = knownDistances ? (orientation > 0 ? known->lowR0 : known->highR0) : Apart(m0, r0);
  const double d1 = knownDistances ? (orientation > 0 ? known->highR1 : known->lowR1) : Apart(m1, r1);
  double t0 = d0 <= tol ? first : project(r0);
  double t1 = d1 <= tol ? last : project(r1);
  if (curve->IsPeriodic()) {
    const double period = curve->GetPeriod();
    for (int i = 0; i < 2 && period > 0.0 && (t1 - t0) * orientation <= 0.0; ++i) t1 += orientation * period;
  }
  if ((t1 - t0) * orientation <= 0.0)
    KRORaiseGeoObIn("GeoObInOrientation", "the curve does not run along the reference in the given orientation");
  EdgeMember out;
  out.curve = curve;
  out.orient = orientation;
  if (!points::BuildMap(reference, m, s0, s1, t0, t1, resolution / 10.0, out.map))
    KRORaiseGeoObIn("GeoObInNotMonotone", "the curve does not run monotonically along the reference");
  out.mapKind = out.map.GetKind() == points::ParamMap::Affine ? KROEdgeCurve::MapAffine : KROEdgeCurve::MapTabulated;
  if (out.mapKind == KROEdgeCurve::MapAffine && reference.IsStraight() && m.IsStraight()) {
    // The gap between straight curves, greatest at an end, as MaxGap
    // measures it, with the points evaluated above where they serve.
    auto endGap = [&](double s, const KROMathPoint& r, double taken, double atTaken) {
      const double t = out.map.Forward(s);
      return t == taken ? atTaken : r.DistanceTo(m.Point(t));
    };
    out.gap = std::max(endGap(s0, r0, first, d0), endGap(s1, r1, last, d1));
    return out;
  }
  out.gap = points::MaxGap(reference, m, out.map, s0, s1, out.mapKind == KROEdgeCurve::MapTabulated, nullptr,
                           resolution / 10.0, &out.gapProven);
  return out;
}

// ------------------------------------------------------------ the edge curve

EdgeCurveImpl::EdgeCurveImpl(FactoryImpl* f, int32_t kind, EdgeMembers members, double s0, double s1,
                             double tolerance)
    : ObjectImpl<KROEdgeCurve>(f, kind), _m(std::move(members)), _limits(s0, s1, 1), _s0(s0), _s1(s1),
      _tol(tolerance) {
  for (const EdgeMember& m : _m) ObjectNode::Use(m.curve);
}

void EdgeCurveImpl::CollectLinks(std::vector<KROGeometry*>& out) const {
  for (const EdgeMember& m : _m) out.push_back(m.curve);
}

void EdgeCurveImpl::DropLinks() {
  EdgeMembers members;
  members.swap(_m);
  for (const EdgeMember& m : members) ObjectNode::Unuse(m.curve);
}

const EdgeMember* EdgeCurveImpl::SingleAffineReference() const {
  if (IsComposite() || _m.empty()) return nullptr;
  const EdgeMember& r = _m.front();
  return r.curve && r.map.GetKind() == points::ParamMap::Affine ? &r : nullptr;
}

const EdgeMember& EdgeCurveImpl::Ref() const {
  if (Removed() || _m.empty()) KRORaiseGeoObIn("GeoObInRemoved", "the edge curve was removed from its factory");
  return _m.front();
}

const EdgeMember& EdgeCurveImpl::Position(int position) const {
  if (position < 1 || position > static_cast<int>(_m.size()))
    KRORaiseGeoObIn("GeoObInPosition", "no curve at this position of the edge curve");
  return _m[position - 1];
}

size_t EdgeCurveImpl::PieceAt(double s) const {
  if (!IsComposite()) return 0;
  for (size_t i = 0; i + 1 < _m.size(); ++i)
    if (s <= _m[i].hi) return i;
  return _m.size() - 1;
}

void EdgeCurveImpl::EvalAt(double s, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2,
                           KROMathVector* d3) const {
  Ref();
  const EdgeMember& m = _m[PieceAt(s)];
  const double a = m.map.Scale();
  m.curve->Evaluate(m.map.Forward(s), p, d1, d2, d3);
  if (d1) *d1 *= a;
  if (d2) *d2 *= a * a;
  if (d3) *d3 *= a * a * a;
}

void EdgeCurveImpl::Evaluate(double t, KROMathPoint* point, KROMathVector* d1, KROMathVector* d2,
                             KROMathVector* d3) const {
  EvalAt(t, point, d1, d2, d3);
}

void EdgeCurveImpl::GetLimits(KROCrvLimits& limits) const { limits = _limits; }

void EdgeCurveImpl::GetMaxLimits(KROCrvLimits& limits) const {
  // Composite and two-curve edge curves exist over their range; the others
  // over the maximal limits of their reference curve.
  if (IsComposite() || TypeCode() == KROTypeEdgeCurveTwoCurves || _m.empty()) {
    limits = KROCrvLimits(_s0, _s1, 1);
    return;
  }
  const EdgeMember& r = _m.front();
  KROCrvLimits l;
  r.curve->GetMaxLimits(l);
  limits = KROCrvLimits(r.map.Inverse(l.GetLowValue()), r.map.Inverse(l.GetHighValue()), 1);
}

void EdgeCurveImpl::SetLimits(const KROCrvLimits& limits) {
  Ref();
  if (limits.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "empty limits");
  KROCrvLimits max;
  GetMaxLimits(max);
  const double res = Factory()->GetResolution(0);
  KROCrvLimits l(limits.GetLowValue(), limits.GetHighValue(), 1);
  if (!max.IsContaining(l, res)) KRORaiseGeoObIn("GeoObInLimits", "limits outside the maximal limits of the edge curve");
  _limits = l;
}

int EdgeCurveImpl::IsClosed() const {
  const EdgeMember& r = Ref();
  if (!IsComposite()) return r.curve->IsClosed();
  KROMathPoint a, b;
  EvalAt(_s0, &a, nullptr, nullptr, nullptr);
  EvalAt(_s1, &b, nullptr, nullptr, nullptr);
  return a.DistanceTo(b) <= Factory()->GetResolution(0) ? 1 : 0;
}

int EdgeCurveImpl::IsPeriodic() const {
  const EdgeMember& r = Ref();
  return IsComposite() ? 0 : r.curve->IsPeriodic();
}

double EdgeCurveImpl::GetPeriod() const {
  const EdgeMember& r = Ref();
  return IsComposite() ? 0.0 : r.curve->GetPeriod() * std::fabs(r.map.Scale());
}

KROCrvLimits EdgeCurveImpl::ToReference(double lo, double hi) const {
  const EdgeMember& r = _m[PieceAt(0.5 * (lo + hi))];
  return KROCrvLimits(r.map.Forward(lo), r.map.Forward(hi), 1);
}

void EdgeCurveImpl::GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits) const {
  Ref();
  const KROCrvLimits l = limits ? *limits : _limits;
  if (l.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "empty limits");
  const double lo = std::min(l.GetLowValue(), l.GetHighValue()), hi = std::max(l.GetLowValue(), l.GetHighValue());
  box.SetToEmpty();
  if (!IsComposite()) {
    const KROCrvLimits rl = ToReference(lo, hi);
    _m.front().curve->GetBoundingBox(box, &rl);
    return;
  }
  for (const EdgeMember& m : _m) {
    const double a = std::max(lo, m.lo), b = std::min(hi, m.hi);
    if (a > b) continue;
    const KROCrvLimits rl(m.map.Forward(a), m.map.Forward(b), 1);
    KROMathBox piece;
    m.curve->GetBoundingBox(piece, &rl);
    box.AddInside(piece);
  }
}

int EdgeCurveImpl::GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits,
                                   double* distance) const {
  Ref();
  const KROCrvLimits l = limits ? *limits : _limits;
  if (l.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "empty limits");
  const double lo = std::min(l.GetLowValue(), l.GetHighValue()), hi = std::max(l.GetLowValue(), l.GetHighValue());
  int found = 0;
  double best = 0.0;
  for (size_t i = 0; i < _m.size(); ++i) {
    const EdgeMember& m = _m[i];
    double a = lo, b = hi;
    if (IsComposite()) {
      a = std::max(lo, m.lo);
      b = std::min(hi, m.hi);
      if (a > b) continue;
    }
    const KROCrvLimits rl(m.map.Forward(a), m.map.Forward(b), 1);
    KROCrvParam t;
    double d = 0.0;
    if (m.curve->GetParamOfPoint(p, t, &rl, &d) && (!found || d < best)) {
      found = 1;
      best = d;
      param = KROCrvParam(m.map.Inverse(t.GetParam()), this);
    }
    if (!IsComposite()) break;
  }
  if (found && distance) *distance = best;
  return found;
}

KROCurve* EdgeCurveImpl::GetCurve(int position) const {
  return (position >= 1 && position <= static_cast<int>(_m.size())) ? _m[position - 1].curve : nullptr;
}

int16_t EdgeCurveImpl::GetCurveOrientation(int position) const { return Position(position).orient; }

int EdgeCurveImpl::GetMapKind(int position) const { return Position(position).mapKind; }

void EdgeCurveImpl::GetCurveRange(int position, KROCrvLimits& range) const {
  const EdgeMember& m = Position(position);
  range = IsComposite() ? KROCrvLimits(m.lo, m.hi, 1) : _limits;
}

int16_t EdgeCurveImpl::GetOrientation(const KROCurve* curve) const {
  if (!curve) return 0;
  if (curve == this) return 1;
  for (const EdgeMember& m : _m) {
    if (m.curve == curve) return m.orient;
    if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(m.curve)) {
      const int16_t o = ec->GetOrientation(curve);
      if (o != 0) return static_cast<int16_t>(o * m.orient);
    }
  }
  return 0;
}

int EdgeCurveImpl::Route(const KROCurve* curve) const {
  for (size_t i = 0; i < _m.size(); ++i)
    if (_m[i].curve == curve) return static_cast<int>(i);
  for (size_t i = 0; i < _m.size(); ++i)
    if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(_m[i].curve))
      if (ec->GetOrientation(curve) != 0) return static_cast<int>(i);
  return -1;
}

double EdgeCurveImpl::ToMember(size_t i, double s, bool exact) const {
  const EdgeMember& m = _m[i];
  double t = m.map.Forward(s);
  if (exact && m.mapKind == MapTabulated && TypeCode() != KROTypeEdgeCurveTwoCurves) {
    CurveEvalOf me(m.curve);
    KROMathPoint p;
    EvalAt(s, &p, nullptr, nullptr, nullptr);
    t = points::ProjectLocal(me, p, t, me.Low(), me.High());
  }
  return t;
}

double EdgeCurveImpl::FromMember(size_t i, double t, bool exact) const {
  const EdgeMember& m = _m[i];
  double s = m.map.Inverse(t);
  if (exact && m.mapKind == MapTabulated && TypeCode() != KROTypeEdgeCurveTwoCurves) {
    const EdgeMember& r = _m.front();
    AffineEval self(r.curve, r.map.Scale(), r.map.Offset());
    KROMathPoint p;
    m.curve->Evaluate(t, &p);
    s = points::ProjectLocal(self, p, s, self.Low(), self.High());
  }
  return s;
}

void EdgeCurveImpl::TransferParam(const KROCurve* from, const KROCrvParam& param, const KROCurve* to,
                                  KROCrvParam& result, int option) const {
  Ref();
  if (!from || !to) KRORaiseGeoObIn("GeoObInNull", "curve of a parameter transfer is null");
  const bool exact = option != 0;
  double s = 0.0;
  if (from == this) {
    s = param.GetParam();
  } else {
    const int i = Route(from);
    if (i < 0) KRORaiseGeoObIn("GeoObInNotHeld", "the curve to carry the parameter from is not held by the edge curve");
    double t = param.GetParam();
    if (_m[i].curve != from) {
      const KROEdgeCurve* child = KROKindCast<const KROEdgeCurve>(_m[i].curve);
      KROCrvParam tc;
      child->TransferParam(from, param, child, tc, option);
      t = tc.GetParam();
    }
    size_t use = static_cast<size_t>(i);
    if (IsComposite()) {
      // A curve used by several pieces: the first piece whose range on the curve holds t.
      for (size_t k = 0; k < _m.size(); ++k) {
        if (_m[k].curve != _m[i].curve) continue;
        const double a = _m[k].map.Forward(_m[k].lo), b = _m[k].map.Forward(_m[k].hi);
        if (t >= std::min(a, b) - kro_tol::kRelativeRounding && t <= std::max(a, b) + kro_tol::kRelativeRounding) {
          use = k;
          break;
        }
      }
    }
    s = FromMember(use, t, exact);
  }
  if (to == this) {
    result = KROCrvParam(s, this);
    return;
  }
  int j = Route(to);
  if (j < 0) KRORaiseGeoObIn("GeoObInNotHeld", "the curve to carry the parameter to is not held by the edge curve");
  if (IsComposite()) {
    const size_t k = PieceAt(s);
    if (_m[k].curve == _m[j].curve) j = static_cast<int>(k);
  }
  const double t = ToMember(static_cast<size_t>(j), s, exact);
  if (_m[j].curve == to) {
    result = KROCrvParam(t, to);
    return;
  }
  const KROEdgeCurve* child = KROKindCast<const KROEdgeCurve>(_m[j].curve);
  child->TransferParam(child, KROCrvParam(t, child), to, result, option);
}

double EdgeCurveImpl::GetMaxGap() const {
  double gap = 0.0;
  for (const EdgeMember& m : _m) {
    gap = std::max(gap, m.gap);
    if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(m.curve)) gap = std::max(gap, ec->GetMaxGap());
  }
  return gap;
}

bool EdgeCurveImpl::IsMaxGapProven() const {
  for (const EdgeMember& m : _m) {
    if (!m.gapProven) return false;
    if (const EdgeCurveImpl* ec = KROKindCast<const EdgeCurveImpl>(m.curve))
      if (!ec->IsMaxGapProven()) return false;
  }
  return true;
}

double EdgeCurveImpl::GetTolerance() const { return std::max(_tol, GetMaxGap()); }

bool EdgeCurveImpl::CheckCurveToAdd(KROCurve* curve, double tolerance, int16_t orientation) const {
  Ref();
  Factory()->Check(curve, "curve to add");
  if (IsComposite()) KRORaiseGeoObIn("GeoObInComposite", "no curve can be added to a composite edge curve");
  if (orientation != 1 && orientation != -1) KRORaiseGeoObIn("GeoObInOrientation", "an orientation is +1 or -1");
  if (tolerance < 0.0) KRORaiseGeoObIn("GeoObInTolerance", "the tolerance is negative");
  if (curve == this) KRORaiseGeoObIn("GeoObInCycle", "an edge curve cannot hold itself");
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve))
    if (ec->GetOrientation(this) != 0) KRORaiseGeoObIn("GeoObInCycle", "the curve to add holds the edge curve");
  for (const EdgeMember& m : _m)
    if (m.curve == curve) return false;
  return true;
}

int EdgeCurveImpl::AddCurve(KROCurve* curve, double tolerance, int16_t orientation) {
  if (!CheckCurveToAdd(curve, tolerance, orientation)) return 0;
  AddChecked(curve, tolerance, orientation, nullptr);
  return 1;
}

int16_t EdgeCurveImpl::AddCurveAlong(KROCurve* curve, double tolerance) {
  int16_t sense = 0;
  AddCurvesAlong(&curve, 1, tolerance, &sense);
  return sense;
}

void EdgeCurveImpl::AddCurvesAlong(KROCurve* const* curves, int count, double tolerance, int16_t* senses) {
  // What depends on the edge curve alone is found once for all the curves:
  // the reference as an evaluator (its trig form with it) and the points at
  // the ends of the limits. Adding a curve leaves the reference, the range
  // and the limits as they are.
  std::optional<AffineEval> ref;
  MemberEnds base;
  bool open = false;
  const double res = Factory()->GetResolution(0);
  for (int i = 0; i < count; ++i) {
    KROCurve* curve = curves[i];
    if (senses) senses[i] = 0;
    if (!CheckCurveToAdd(curve, tolerance, 1)) continue;
    if (!ref) {
      const EdgeMember& r = _m.front();
      ref.emplace(r.curve, r.map.Scale(), r.map.Offset());
      EvalAt(_limits.GetLowValue(), &base.r0, nullptr, nullptr, nullptr);
      EvalAt(_limits.GetHighValue(), &base.r1, nullptr, nullptr, nullptr);
      // The points at the range's ends are the merge's reference ends when
      // the limits are the range and the reference follows it affinely (the
      // same parameter reaches the same evaluation).
      base.reference = _limits.GetLowValue() == _s0 && _limits.GetHighValue() == _s1 &&
                       r.map.GetKind() == points::ParamMap::Affine;
      open = base.r0.DistanceTo(base.r1) > res;
    }
    KROCrvLimits limits;
    curve->GetLimits(limits);
    MemberEnds ends = base;
    int16_t sense = 0;
    if (open) {
      curve->Evaluate(limits.GetLowValue(), &ends.low);
      curve->Evaluate(limits.GetHighValue(), &ends.high);
      ends.curve = !limits.IsEmpty();
      ends.distances = true;
      ends.lowR0 = Apart(ends.low, ends.r0);
      ends.highR1 = Apart(ends.high, ends.r1);
      ends.lowR1 = Apart(ends.low, ends.r1);
      ends.highR0 = Apart(ends.high, ends.r0);
      sense = ends.lowR0 + ends.highR1 <= ends.lowR1 + ends.highR0 ? int16_t(1) : int16_t(-1);
    } else {
      KROMathPoint p;
      KROMathVector dp;
      curve->Evaluate(limits.GetLowValue() + 0.5 * limits.GetLength(), &p, &dp);
      KROCrvParam at;
      if (!GetParamOfPoint(p, at)) continue;
      sense = dp * EvalFirstDeriv(at) >= 0.0 ? int16_t(1) : int16_t(-1);
    }
    AddChecked(curve, tolerance, sense, &ends, &*ref);
    if (senses) senses[i] = sense;
  }
}

int EdgeCurveImpl::AddCurveWithMap(KROCurve* curve, int16_t orientation, int count, const double* pairs,
                                   double tolerance) {
  if (!CheckCurveToAdd(curve, tolerance, orientation)) return 0;
  std::vector<double> s, t;
  points::ReadCorrespondence(count, pairs, orientation, s, t);
  const double res = Factory()->GetResolution(0);
  const double tol = tolerance > 0.0 ? std::max(tolerance, res) : 0.0;
  EdgeMember m;
  m.curve = curve;
  m.orient = orientation;
  // Two pairs fix an affine map; more are a table.
  if (count == 2) {
    const double k = (t[1] - t[0]) / (s[1] - s[0]);
    m.map = points::ParamMap::MakeAffine(k, t[0] - k * s[0]);
    m.mapKind = KROEdgeCurve::MapAffine;
  } else {
    m.map = points::ParamMap::MakeTable(s, t);
    m.mapKind = KROEdgeCurve::MapTabulated;
  }
  const EdgeMember& r = _m.front();
  const AffineEval reference(r.curve, r.map.Scale(), r.map.Offset());
  const CurveEvalOf member(curve);
  m.gap = points::MaxGap(reference, member, m.map, s.front(), s.back(), false, nullptr, res / 10.0, &m.gapProven);
  if (tol > 0.0 && m.gap > tol) {
    char text[160];
    std::snprintf(text, sizeof text, "the gap %.6g between the curve and the edge curve exceeds the tolerance %.6g",
                  m.gap, tol);
    KRORaiseGeoObIn("GeoObInGap", text);
  }
  _m.push_back(std::move(m));
  ObjectNode::Use(curve);
  _tol = std::max(_tol, tol);
  return 1;
}

void EdgeCurveImpl::AddChecked(KROCurve* curve, double tolerance, int16_t orientation, const MemberEnds* known,
                               const points::CurveEval* reference) {
  const double res = Factory()->GetResolution(0);
  const double tol = tolerance > 0.0 ? std::max(tolerance, res) : 0.0;
  std::optional<AffineEval> own;
  if (!reference) {
    const EdgeMember& r = _m.front();
    reference = &own.emplace(r.curve, r.map.Scale(), r.map.Offset());
  }
  EdgeMember m = BuildMergedMember(*reference, _s0, _s1, curve, orientation, tol, res, known);
  if (tol > 0.0 && m.gap > tol) {
    char text[160];
    std::snprintf(text, sizeof text, "the gap %.6g between the curve and the edge curve exceeds the tolerance %.6g",
                  m.gap, tol);
    KRORaiseGeoObIn("GeoObInGap", text);
  }
  // An edge curve of one curve usually gets a pcurve on each of its two
  // faces: room for both at once.
  if (_m.size() == 1) _m.reserve(3);
  _m.push_back(std::move(m));
  ObjectNode::Use(curve);
  _tol = std::max(_tol, tol);
}

}  // namespace kro_kernel

// ------------------------------------------------------------ moves and copies

namespace kro_kernel {

namespace {

// A member evaluated over the edge-curve parameter, its points carried by a
// transformation (none for null).
class MovedEval : public points::CurveEval {
 public:
  MovedEval(const EdgeMember& m, const KROMathTransformation* t) : _c(m.curve, m.map.Scale(), m.map.Offset()), _t(t) {}
  KROMathPoint Point(double s) const override {
    const KROMathPoint p = _c.Point(s);
    return _t ? *_t * p : p;
  }
  void D1(double s, KROMathPoint& p, KROMathVector& d) const override {
    _c.D1(s, p, d);
    if (_t) {
      p = *_t * p;
      d = *_t * d;
    }
  }
  double Low() const override { return _c.Low(); }
  double High() const override { return _c.High(); }

 private:
  AffineEval _c;
  const KROMathTransformation* _t;
};

}  // namespace

void EdgeCurveImpl::MoveInPlace(const KROMathTransformation& t) {
  // The curves move with the edge curve and keep their parameters: the maps
  // hold, the distances between the curves scale.
  const double k = LengthRatioOf(&t);
  for (EdgeMember& m : _m) m.gap *= k;
  _tol *= k;
}

EdgeMember EdgeCurveImpl::ReplacedMember(size_t i, KROCurve* image, const KROMathTransformation* t,
                                         double ratio) const {
  const EdgeMember& old = _m[i];
  // What the member stood for, where the copy puts it: the reference over
  // the edge curve's range, or the piece of a composite edge curve.
  const bool composite = IsComposite();
  const EdgeMember& along = composite ? old : _m.front();
  if (along.map.GetKind() != points::ParamMap::Affine)
    KRORaiseGeoObIn("GeoObInReplacement", "the curve to replace does not follow the edge curve's parameter");
  const MovedEval reference(along, t);
  const double lo = composite ? old.lo : _s0, hi = composite ? old.hi : _s1;
  // The image runs with the edge curve when its tangent agrees with the
  // edge curve's near the middle.
  const double mid = 0.5 * (lo + hi);
  KROMathPoint p, q;
  KROMathVector d, e;
  reference.D1(mid, p, d);
  CurveEvalOf onImage(image);
  KROCrvLimits il;
  image->GetLimits(il);
  if (il.IsEmpty()) KRORaiseGeoObIn("GeoObInLimits", "the replacing curve has empty limits");
  const double tm = points::ProjectGlobal(onImage, p, std::min(il.GetLowValue(), il.GetHighValue()),
                                          std::max(il.GetLowValue(), il.GetHighValue()));
  onImage.D1(tm, q, e);
  const int16_t orientation = (d * e) >= 0.0 ? 1 : -1;
  const double res = Factory()->GetResolution(0);
  const double tol = std::max(GetTolerance() * ratio, res);
  EdgeMember m = BuildMergedMember(reference, lo, hi, image, orientation, tol, res);
  if ((composite || i == 0) && m.map.GetKind() != points::ParamMap::Affine)
    KRORaiseGeoObIn("GeoObInReplacement",
                    "the curve replacing a reference or a piece does not keep a proportional parameter");
  if (m.gap > tol) {
    char text[160];
    std::snprintf(text, sizeof text, "the replacing curve lies %.6g away from the edge curve (tolerance %.6g)", m.gap,
                  tol);
    KRORaiseGeoObIn("GeoObInGap", text);
  }
  m.lo = old.lo;
  m.hi = old.hi;
  return m;
}

KROGeometry* EdgeCurveImpl::CopyInto(CopyContext& ctx) const {
  Ref();
  const KROMathTransformation* t = ctx.Transformation();
  const double ratio = LengthRatioOf(t);
  // Every image and map first: a refusal then leaves no half-made copy.
  EdgeMembers members = _m;
  for (size_t i = 0; i < _m.size(); ++i) {
    KROCurve* image = KROKindCast<KROCurve>(ctx.ImageOf(_m[i].curve));
    if (!image) KRORaiseGeoObIn("GeoObInImage", "the image of a curve of the edge curve is not a curve");
    ctx.Target()->Check(image, "the image of a curve of the edge curve");
    if (ctx.KeepsParameters(_m[i].curve)) {
      members[i].curve = image;
      members[i].gap *= ratio;
    } else {
      members[i] = ReplacedMember(i, image, t, ratio);
    }
  }
  if (!IsComposite())
    for (size_t i = 0; i < members.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (members[i].curve == members[j].curve)
          KRORaiseGeoObIn("GeoObInDuplicate", "two curves of the edge curve have the same image");
  EdgeCurveImpl* copy = new (ctx.Target()) EdgeCurveImpl(ctx.Target(), TypeCode(), std::move(members), _s0, _s1, _tol * ratio);
  copy->_limits = KROCrvLimits(_limits.GetLowValue(), _limits.GetHighValue(), 1);
  return copy;
}

}  // namespace kro_kernel

int16_t KROAddCurveAlong(KROEdgeCurve* edgeCurve, KROCurve* curve, double tolerance) {
  auto* impl = KROKindCast<kro_kernel::EdgeCurveImpl>(edgeCurve);
  if (!impl) KRORaiseGeoObIn("GeoObInNull", "no edge curve of the kernel to add a curve to");
  return impl->AddCurveAlong(curve, tolerance);
}

int KROAddCurveWithMap(KROEdgeCurve* edgeCurve, KROCurve* curve, int16_t orientation, int count, const double* pairs,
                       double tolerance) {
  auto* impl = KROKindCast<kro_kernel::EdgeCurveImpl>(edgeCurve);
  if (!impl) KRORaiseGeoObIn("GeoObInNull", "no edge curve of the kernel to add a curve to");
  return impl->AddCurveWithMap(curve, orientation, count, pairs, tolerance);
}

void KROAddCurvesAlong(KROEdgeCurve* edgeCurve, KROCurve* const* curves, int count, double tolerance,
                       int16_t* senses) {
  auto* impl = KROKindCast<kro_kernel::EdgeCurveImpl>(edgeCurve);
  if (!impl) KRORaiseGeoObIn("GeoObInNull", "no edge curve of the kernel to add a curve to");
  if (count < 0 || (count > 0 && !curves)) KRORaiseGeoObIn("GeoObInNull", "no list of curves to add");
  impl->AddCurvesAlong(curves, count, tolerance, senses);
}
