#include "KROIdentical.h"

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROMathConstants.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "KROAxialSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROOffsetSurface.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROInputChecks.h"
#include "core/subdivision/KROLargestDistance.h"

using namespace kro_platform;

namespace {

// The analytic geometry a surface's part lies on: a plane, a cylinder, a
// cone, a sphere or a torus, read from the surface's definition whatever
// its chart (origin, scale, turn). Draft surfaces drafted at a constant
// angle from a line or a circle in a plane across the pull are their
// basis's plane, cylinder or cone exactly (their own copy of it, with the
// height as v); the offset of one of these surfaces (or of an offset of
// one) is the same kind of surface again: the plane moved along its
// normal, the sphere, cylinder or torus about the same centre, axis or
// major circle with another radius, the cone of the same axis and opening
// with its apex moved along the axis.
enum class Kind { Plane, Cylinder, Cone, Sphere, Torus };
struct Analytic {
  Kind kind = Kind::Plane;
  KROMathPoint o;        // a point of the plane or of the axis; the cone's apex; the centre
  KROMathVector d;       // the plane's unit normal; the unit axis
  double radius = 0.0;   // cylinder, sphere; the torus's major radius
  double minor = 0.0;    // torus
  double half = 0.0;     // cone: the half-angle at the apex, in (0, pi/2)
};

KROMathVector OffAxis(const Analytic& g, const KROMathPoint& p) {
  const KROMathVector w = p - g.o;
  return w - g.d * (w * g.d);
}

// The corners of the part and its middle.
std::vector<KROSurParam> Corners(const KROSurLimits& lim) {
  std::vector<KROSurParam> at;
  for (double ru : {0.0, 1.0})
    for (double rv : {0.0, 1.0}) at.push_back(lim.GetParamAtRatio(ru, rv));
  return at;
}

bool DraftGeometry(const KROSurface* s, const KROSurLimits& lim, double tol, Analytic& g) {
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  if (!KROGetOCCTSurface(s, occt, map) || occt.IsNull()) return false;
  gp_Ax3 pos;
  if (Handle(Geom_Plane) p = Handle(Geom_Plane)::DownCast(occt)) {
    g.kind = Kind::Plane;
    pos = p->Position();
  } else if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(occt)) {
    g.kind = Kind::Cylinder;
    pos = c->Position();
    g.radius = c->Radius();
  } else if (Handle(Geom_ConicalSurface) k = Handle(Geom_ConicalSurface)::DownCast(occt)) {
    // The part must not reach through the apex: OCCT's V runs along the
    // generatrix. A part that ends at it (the draft surface's height cut
    // where its rulings meet) stays on one nappe.
    const double sn = std::sin(k->SemiAngle());
    if (!(std::fabs(sn) > KROEpsg)) return false;
    double u0, v0, u1, v1;
    map.ToOCCT(lim.GetUMin(), lim.GetVMin(), u0, v0);
    map.ToOCCT(lim.GetUMax(), lim.GetVMax(), u1, v1);
    const double vApex = -k->RefRadius() / sn;
    if (std::min(v0, v1) + tol < vApex && vApex < std::max(v0, v1) - tol) return false;
    g.kind = Kind::Cone;
    pos = k->Position();
    g.half = std::asin(std::fabs(sn));
    g.o = FromOCCT(k->Apex());
    g.d = FromOCCT(gp_Vec(pos.Direction()));
    return true;
  } else {
    return false;
  }
  g.o = FromOCCT(pos.Location());
  g.d = FromOCCT(gp_Vec(pos.Direction()));
  return true;
}

// The geometry of the offset `s` of a surface of geometry `b`, over the
// part `lim` (the base's parameters): read from the offset's point at the
// part's middle, where the base's normal is defined. False where the
// offset is no such surface over the part: a torus whose tube crosses its
// axis (its normal Su x Sv turns over there), a sphere, cylinder or tube
// shrunk to nothing, a cone reaching its apex.
bool OffsetGeometry(const KROSurface* s, const KROSurface* base, const KROSurLimits& lim, double tol, Analytic& g) {
  const KROSurParam mid = lim.GetParamAtRatio(0.5, 0.5);
  KROMathPoint p;
  KROMathVector su, sv;
  base->Evaluate(mid.GetU(), mid.GetV(), &p, &su, &sv);
  if (!((su ^ sv).Norm() > KROSqrtEpsg * su.Norm() * sv.Norm())) return false;  // a pole
  const KROMathPoint q = s->EvalPoint(mid.GetU(), mid.GetV());
  switch (g.kind) {
    case Kind::Plane:
      g.o = q;
      return true;
    case Kind::Sphere:
      g.radius = q.DistanceTo(g.o);
      return g.radius > tol;
    case Kind::Cylinder:
      g.radius = OffAxis(g, q).Norm();
      return g.radius > tol;
    case Kind::Torus: {
      if (!(g.minor < g.radius)) return false;
      const KROMathVector w = q - g.o;
      const double along = w * g.d;
      g.minor = std::hypot(OffAxis(g, q).Norm() - g.radius, along);
      return g.minor > tol;
    }
    case Kind::Cone: {
      // The generatrix through the base's point, carried to the offset's
      // point, meets the axis at the new apex.
      KROMathVector t = p - g.o;
      if (!(t.Normalize() > tol)) return false;
      const KROMathVector tOff = t - g.d * (t * g.d);
      const double t2 = tOff * tOff;
      if (!(t2 > KROEpsg)) return false;
      const KROMathVector w = OffAxis(g, q);
      const KROMathPoint apex = q + t * (-(w * tOff) / t2);
      // Every corner on the middle's side of the new apex, along the axis.
      const double side = (q - apex) * g.d;
      for (const KROSurParam& c : Corners(lim))
        if (!(((s->EvalPoint(c.GetU(), c.GetV()) - apex) * g.d) * side > 0.0)) return false;
      if (!(std::fabs(side) > tol)) return false;
      g.o = apex;
      return true;
    }
  }
  return false;
}

bool GeometryOf(const KROSurface* s, const KROSurLimits& lim, double tol, Analytic& g) {
  if (s->IsATypeOf(KROTypeOffsetSurface)) {
    const KROSurface* base = static_cast<const KROOffsetSurface*>(s)->GetBaseSurface();
    return base && GeometryOf(base, lim, tol, g) && OffsetGeometry(s, base, lim, tol, g);
  }
  if (s->IsATypeOf(KROTypeDraftSurface)) return DraftGeometry(s, lim, tol, g);
  if (s->IsATypeOf(KROTypePlane)) {
    g.kind = Kind::Plane;
    g.o = s->EvalPoint(lim.GetUMin(), lim.GetVMin());
    g.d = static_cast<const KROPlane*>(s)->GetNormal().Normalized();
    return true;
  }
  const bool sph = s->IsATypeOf(KROTypeSphere), cyl = s->IsATypeOf(KROTypeCylinder);
  const bool con = s->IsATypeOf(KROTypeCone), tor = s->IsATypeOf(KROTypeTorus);
  if (!sph && !cyl && !con && !tor) return false;
  const KROMathAxis x = static_cast<const KROAxialSurface*>(s)->GetAxis();
  g.o = x.GetOrigin();
  g.d = KROMathVector(x.GetThirdDirection()).Normalized();
  if (sph) {
    g.kind = Kind::Sphere;
    g.radius = static_cast<const KROSphere*>(s)->GetRadius();
  } else if (cyl) {
    g.kind = Kind::Cylinder;
    g.radius = static_cast<const KROCylinder*>(s)->GetRadius();
  } else if (tor) {
    g.kind = Kind::Torus;
    g.radius = static_cast<const KROTorus*>(s)->GetMajorRadius();
    g.minor = static_cast<const KROTorus*>(s)->GetMinorRadius();
  } else {
    // A part reaching through the apex is left to sampling.
    const auto* c = static_cast<const KROCone*>(s);
    const double half = c->GetHalfAngle(), sn = std::sin(half);
    if (!(std::fabs(sn) > KROEpsg)) return false;
    const double vApex = -c->GetRadius() / sn;
    if (lim.GetVMin() <= vApex && vApex <= lim.GetVMax()) return false;
    g.kind = Kind::Cone;
    g.o = g.o - g.d * (c->GetRadius() * std::cos(half) / sn);
    g.half = std::asin(std::fabs(sn));
  }
  return true;
}

// 1 when the two parts' geometries are the same surface within tol, 0 when
// not, -1 when they are not of one kind. `extent` is the parts' size (a
// tilt of the axes shows over it).
int SameGeometry(const KROSurface* const s[2], const KROSurLimits lim[2], const Analytic g[2], double tol,
                 double extent) {
  if (g[0].kind != g[1].kind) return -1;
  const KROMathVector shift = g[1].o - g[0].o;
  const double tilt = (g[0].d ^ g[1].d).Norm();
  switch (g[0].kind) {
    case Kind::Plane:
      // A plane is affine in (u, v): each part lies farthest from the other
      // plane at one of its corners.
      for (int k = 0; k < 2; ++k)
        for (const KROSurParam& at : Corners(lim[k]))
          if (!(std::fabs((s[k]->EvalPoint(at.GetU(), at.GetV()) - g[1 - k].o) * g[1 - k].d) <= tol)) return 0;
      return 1;
    case Kind::Sphere:
      return shift.Norm() + std::fabs(g[0].radius - g[1].radius) <= tol ? 1 : 0;
    case Kind::Cylinder: {
      const double apart = (shift - g[0].d * (shift * g[0].d)).Norm();  // between the axes at A's point
      return apart + std::fabs(g[0].radius - g[1].radius) + tilt * extent <= tol ? 1 : 0;
    }
    case Kind::Cone:
      // One double cone: the same apex, parallel axes (either sense) and the
      // same opening. A turn of the generatrix by an angle moves a point at
      // distance L from the apex by about L times that angle.
      return shift.Norm() + (tilt + std::fabs(g[0].half - g[1].half)) * extent <= tol ? 1 : 0;
    case Kind::Torus:
      return shift.Norm() + std::fabs(g[0].radius - g[1].radius) + std::fabs(g[0].minor - g[1].minor) +
                         tilt * (g[0].radius + g[0].minor) <=
                     tol
                 ? 1
                 : 0;
  }
  return -1;
}

// The sense of the normal Su x Sv over the part: +1 when it points away
// from the axis, the centre or the major circle (for a plane: along
// `planeUp`, the same for both planes compared), -1 the other way, 0 when
// none of a few points of the part tells (poles).
int Sense(const KROSurface* s, const KROSurLimits& lim, const Analytic& g, const KROMathVector& planeUp) {
  // The part has one sense: the first point of a few where the normal and
  // the outward direction are both defined tells it.
  for (const double r : {0.5, 0.25, 0.75}) {
    const KROSurParam at = lim.GetParamAtRatio(r, 1.0 - r);
    KROMathPoint p;
    KROMathVector su, sv;
    s->Evaluate(at.GetU(), at.GetV(), &p, &su, &sv);
    const KROMathVector n = su ^ sv;
    KROMathVector out;
    switch (g.kind) {
      case Kind::Plane:
        out = planeUp;
        break;
      case Kind::Sphere:
        out = p - g.o;
        break;
      case Kind::Cylinder:
      case Kind::Cone:
        out = OffAxis(g, p);
        break;
      case Kind::Torus:
        out = OffAxis(g, p);
        out = out - out.Normalized() * g.radius;  // off the major circle
        break;
    }
    const double c = n * out;
    const double size = n.Norm() * out.Norm();
    if (size > 0.0 && std::fabs(c) > KROSqrtEpsg * size) return c > 0.0 ? 1 : -1;
  }
  return 0;
}
}  // namespace

// Two splines of one parametrization (degrees, knots, weights) whose poles
// pair up within tol: at every parameter the difference of their points is
// a convex combination of the differences of their poles, so each lies
// within tol of the other, with the same normals, whatever the limits.
bool kro_platform::SamePolesWithin(const KROSurface* a, const KROSurface* b, double tol) {
  const auto* p = dynamic_cast<const KRONurbsSurface*>(a);
  const auto* q = dynamic_cast<const KRONurbsSurface*>(b);
  if (!p || !q || p->GetUDegree() != q->GetUDegree() || p->GetVDegree() != q->GetVDegree() ||
      p->GetNbUPoles() != q->GetNbUPoles() || p->GetNbVPoles() != q->GetNbVPoles() ||
      p->IsRational() != q->IsRational())
    return false;
  const KROKnotVector ku[2] = {p->GetUKnotVector(), q->GetUKnotVector()};
  const KROKnotVector kv[2] = {p->GetVKnotVector(), q->GetVKnotVector()};
  for (const KROKnotVector* k : {ku, kv})
    if (k[0].IsPeriodic() != k[1].IsPeriodic() || k[0].GetKnots() != k[1].GetKnots() ||
        k[0].GetMultiplicities() != k[1].GetMultiplicities())
      return false;
  for (int i = 1; i <= p->GetNbUPoles(); ++i)
    for (int j = 1; j <= p->GetNbVPoles(); ++j)
      if (p->GetPole(i, j).DistanceTo(q->GetPole(i, j)) > tol || p->GetWeight(i, j) != q->GetWeight(i, j))
        return false;
  return true;
}

int kro_platform::SameAnalyticGeometry(const KROSurface* a, const KROSurLimits& la, const KROSurface* b,
                                       const KROSurLimits& lb, double tol) {
  Analytic g[2];
  if (!GeometryOf(a, la, tol, g[0]) || !GeometryOf(b, lb, tol, g[1])) return -1;
  KROMathBox box[2];
  a->GetBoundingBox(box[0], &la);
  b->GetBoundingBox(box[1], &lb);
  const KROSurface* const s[2] = {a, b};
  const KROSurLimits lim[2] = {la, lb};
  const int same = SameGeometry(s, lim, g, tol, std::max(box[0].GetDiagonalLength(), box[1].GetDiagonalLength()));
  // Surfaces of two of these kinds share no open part, but for a torus
  // about its own centre, which a sphere may be taken for.
  if (same < 0 && !(g[0].kind == Kind::Torus && g[1].kind == Kind::Sphere) &&
      !(g[0].kind == Kind::Sphere && g[1].kind == Kind::Torus))
    return 0;
  return same;
}

KROIdentical::KROIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2)
    : KROGeoOperator(factory), _s{s1, s2} {
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  ga::CheckSurfaceInput(s1);
  ga::CheckSurfaceInput(s2);
}

KROIdentical::~KROIdentical() = default;

void KROIdentical::SetLimits(const KROSurLimits& limits1, const KROSurLimits& limits2) {
  ga::CheckLimitsInput(limits1);
  ga::CheckLimitsInput(limits2);
  _l[0] = limits1;
  _l[1] = limits2;
  SetRun(false);
}

void KROIdentical::Run() {
  _identical = 0;
  _orientation = 0;
  const double res = GetTolerance();
  KROSurLimits lim[2] = {LimitsOr(_s[0], _l[0]), LimitsOr(_s[1], _l[1])};
  // Planes, cylinders, cones, spheres and tori, drafts that are some of
  // them and offsets of any of those are decided by their geometry,
  // whatever their charts (origins, scales, turns in the surface).
  Analytic g[2];
  if (GeometryOf(_s[0], lim[0], res, g[0]) && GeometryOf(_s[1], lim[1], res, g[1])) {
    KROMathBox box[2];
    for (int k = 0; k < 2; ++k) _s[k]->GetBoundingBox(box[k], &lim[k]);
    const KROSurface* const s[2] = {_s[0], _s[1]};
    const int closed = SameGeometry(s, lim, g, res, std::max(box[0].GetDiagonalLength(), box[1].GetDiagonalLength()));
    const int sense = closed == 1 ? Sense(_s[0], lim[0], g[0], g[0].d) * Sense(_s[1], lim[1], g[1], g[0].d) : 0;
    if (closed == 0 || sense != 0) {
      _identical = closed;
      _orientation = sense;
      SetRun(true);
      return;
    }
  }
  if (SamePolesWithin(_s[0], _s[1], res)) {
    _identical = 1;
    _orientation = 1;
    SetRun(true);
    return;
  }
  int sign = 0;
  bool same = true;
  // Each part, sampled, lies on the other surface (over its maximal limits),
  // with normals agreeing everywhere in one sense.
  for (int k = 0; k < 2 && same; ++k) {
    const KROSurface* a = _s[k];
    const KROSurface* b = _s[1 - k];
    KROSurLimits ml;
    b->GetMaxLimits(ml);
    const int n = 7;
    double u = 0.0, v = 0.0;
    bool seeded = false;
    for (int i = 0; i < n && same; ++i) {
      for (int j = 0; j < n && same; ++j) {
        double ua = lim[k].GetUMin() + (lim[k].GetUMax() - lim[k].GetUMin()) * (i + 0.5) / n;
        double va = lim[k].GetVMin() + (lim[k].GetVMax() - lim[k].GetVMin()) * (j + 0.5) / n;
        KROMathPoint p;
        KROMathVector au, av;
        a->Evaluate(ua, va, &p, &au, &av);
        double d = ProjectOnSurface(b, p, u, v, ml, seeded, res);
        seeded = d >= 0.0;
        if (d < 0.0 || d > res) {
          same = false;
          break;
        }
        KROMathPoint q;
        KROMathVector bu, bv;
        b->Evaluate(u, v, &q, &bu, &bv);
        KROMathVector na = au ^ av, nb = bu ^ bv;
        double c = na * nb;
        if (na.Norm() <= 0.0 || nb.Norm() <= 0.0) continue;  // a pole tells nothing
        int s = c > 0.0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) same = false;
      }
    }
  }
  // The samples agree: the largest distance, decided by subdivision of each
  // part against the other surface, settles it.
  for (int k = 0; k < 2 && same && sign != 0; ++k) {
    KROSurLimits ml;
    _s[1 - k]->GetMaxLimits(ml);
    same = ga::SurfaceWithin(_s[k], lim[k], _s[1 - k], ml, res);
  }
  if (same && sign != 0) {
    _identical = 1;
    _orientation = sign;
  }
  SetRun(true);
}

int KROIdentical::IsIdentical() {
  if (!HasRun()) Run();
  return _identical;
}

int KROIdentical::GetOrientation() {
  if (!HasRun()) Run();
  return _orientation;
}

KROIdentical* CreateIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2, int skill) {
  // A failed run deletes the operator before the error goes on.
  return kro_platform::ga::RunUnlessDeferred(new KROIdentical(factory, s1, s2), skill);
}

int KROIntersectionIsNull(const KROSurface* s1, const KROSurface* s2, const KROSurParam& p1, const KROSurParam& p2) {
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  KROGeoFactory* f = s1->GetFactory();
  const double ang = ga::AngularResolution(f);
  KROMathPoint p;
  KROMathVector a, b, c, d;
  s1->Evaluate(p1.GetU(), p1.GetV(), &p, &a, &b);
  s2->Evaluate(p2.GetU(), p2.GetV(), &p, &c, &d);
  KROMathVector n1 = a ^ b, n2 = c ^ d;
  if (n1.Normalize() <= KROEpsg || n2.Normalize() <= KROEpsg) return 1;
  return (n1 ^ n2).Norm() <= std::sin(ang) ? 1 : 0;
}

bool KROIsPlanarSurface(const KROSurface* surface) {
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  return surface && KROGetOCCTSurface(surface, occt, map) && !occt.IsNull() &&
         occt->DynamicType() == STANDARD_TYPE(Geom_Plane);
}
