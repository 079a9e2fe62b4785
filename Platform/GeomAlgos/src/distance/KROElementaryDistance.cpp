// Least distance between pairs of elementary surfaces in closed form.
#include <cmath>

#include "KROCylinder.h"
#include "KRODistanceOperators.h"
#include "KROKernelTolerances.h"
#include "KROMathAxis.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

namespace {

// The axial frame of a point: its height along the axis and its radial
// offset from the axis.
struct AxialFrame {
  KROMathPoint origin;
  KROMathVector axis;
  double height = 0.0;
  KROMathVector radial;
  double radius = 0.0;  // length of radial
};

AxialFrame FrameOf(const KROMathAxis& axis, const KROMathPoint& p) {
  AxialFrame f;
  f.origin = axis.GetOrigin();
  f.axis = axis.GetThirdDirection();
  const KROMathVector w = p - f.origin;
  f.height = w * f.axis;
  f.radial = w - f.axis * f.height;
  f.radius = f.radial.Norm();
  return f;
}

// Where every meridian holds a nearest point (p on the axis of a cylinder or
// torus, at the centre of a sphere), the one through the middle of the
// limits is taken when they are given, else the axis's first direction.
KROMathVector MeridianOf(const KROSurface* s, const KROMathAxis& axis, const KROSurLimits* limits, double tolerance) {
  if (limits) {
    double u0, u1, v0, v1;
    limits->GetExtremities(u0, u1, v0, v1);
    KROMathPoint middle;
    s->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), &middle);
    const AxialFrame f = FrameOf(axis, middle);
    if (f.radius > tolerance) return f.radial / f.radius;
  }
  return axis.GetFirstDirection();
}

// A point of the whole surface nearest p. Answers false for other surfaces
// and where the nearest points are not isolated on a meridian (p on the
// centre circle of a torus): the caller then takes the general way.
bool FootOnSurface(const KROSurface* s, const KROMathPoint& p, double tolerance, const KROSurLimits* limits,
                   KROMathPoint& foot) {
  if (s->IsATypeOf(KROTypePlane)) {
    const KROPlane* plane = static_cast<const KROPlane*>(s);
    const KROMathVector n = plane->GetNormal();
    foot = p - n * ((p - plane->GetOrigin()) * n);
    return true;
  }
  if (s->IsATypeOf(KROTypeSphere)) {
    const KROSphere* sphere = static_cast<const KROSphere*>(s);
    const KROMathVector v = p - sphere->GetCenter();
    const double d = v.Norm();
    const KROMathVector towards = d > tolerance ? v / d : MeridianOf(s, sphere->GetAxis(), limits, tolerance);
    foot = sphere->GetCenter() + towards * sphere->GetRadius();
    return true;
  }
  if (s->IsATypeOf(KROTypeCylinder)) {
    const KROCylinder* cylinder = static_cast<const KROCylinder*>(s);
    const AxialFrame f = FrameOf(cylinder->GetAxis(), p);
    const KROMathVector out =
        f.radius > tolerance ? f.radial / f.radius : MeridianOf(s, cylinder->GetAxis(), limits, tolerance);
    foot = f.origin + f.axis * f.height + out * cylinder->GetRadius();
    return true;
  }
  if (s->IsATypeOf(KROTypeTorus)) {
    const KROTorus* torus = static_cast<const KROTorus*>(s);
    const double major = torus->GetMajorRadius();
    const double minor = torus->GetMinorRadius();
    // A ring torus is the set of points at the minor radius from its centre
    // circle; the nearest point lies on the tube about the circle's point
    // nearest p.
    if (major <= minor + tolerance) return false;
    const AxialFrame f = FrameOf(torus->GetAxis(), p);
    const KROMathVector out =
        f.radius > tolerance ? f.radial / f.radius : MeridianOf(s, torus->GetAxis(), limits, tolerance);
    const KROMathPoint core = f.origin + out * major;
    const KROMathVector v = p - core;
    const double d = v.Norm();
    if (d <= tolerance) return false;
    foot = core + v * (minor / d);
    return true;
  }
  return false;
}

// The nearest points of two ring tori sharing their equatorial plane whose
// solid tubes are apart: on the tubes about the nearest points of the two
// centre circles, which for circles of one plane, neither crossing the
// other, lie on the line of the centres.
bool CoplanarTori(const KROTorus* a, const KROTorus* b, double tolerance, KROMathPoint& pa, KROMathPoint& pb,
                  double& distance) {
  const KROMathAxis axisA = a->GetAxis();
  const KROMathAxis axisB = b->GetAxis();
  const KROMathVector za = axisA.GetThirdDirection();
  const KROMathVector zb = axisB.GetThirdDirection();
  if ((za ^ zb).Norm() > kro_tol::kParallelAxisAngle) return false;
  const KROMathVector between = axisB.GetOrigin() - axisA.GetOrigin();
  if (std::fabs(between * za) > tolerance) return false;
  const double ra = a->GetMajorRadius(), rb = b->GetMajorRadius();
  const double ta = a->GetMinorRadius(), tb = b->GetMinorRadius();
  if (ra <= ta + tolerance || rb <= tb + tolerance) return false;
  const KROMathVector inPlane = between - za * (between * za);
  const double d = inPlane.Norm();
  if (d <= tolerance) return false;  // concentric: every meridian is nearest
  const KROMathVector u = inPlane / d;
  double circles = 0.0, sideA = 1.0, sideB = -1.0;
  if (d >= ra + rb) {
    circles = d - ra - rb;
  } else if (d + rb <= ra) {
    circles = ra - rb - d;
    sideB = 1.0;
  } else if (d + ra <= rb) {
    circles = rb - ra - d;
    sideA = -1.0;
  } else {
    return false;  // the centre circles cross
  }
  distance = circles - ta - tb;
  if (distance <= tolerance) return false;
  const KROMathPoint coreA = axisA.GetOrigin() + u * (sideA * ra);
  const KROMathPoint coreB = axisA.GetOrigin() + inPlane + u * (sideB * rb);
  const KROMathVector towards = (coreB - coreA) / circles;
  pa = coreA + towards * ta;
  pb = coreB - towards * tb;
  return true;
}

// The parameters of a point of the surface within the limits, when the
// point lies there.
bool ParamWithin(const KROSurface* s, const KROMathPoint& p, const KROSurLimits& limits, double tolerance,
                 KROSurParam& param) {
  double off = -1.0;
  if (!s->GetParamOfPoint(p, param, &limits, &off)) return false;
  return off >= 0.0 && off <= tolerance;
}

}  // namespace

namespace {

// Two parallel planes apart: every point of one has its nearest point of
// the other straight across. The point across from the middle of the first
// limits is tried, then the one across from the middle of the second.
bool ParallelPlanes(const KROPlane* a, const KROSurLimits* la, const KROPlane* b, const KROSurLimits* lb,
                    double tolerance, KROMathPoint& pa, KROMathPoint& pb, double& distance) {
  const KROMathVector n = a->GetNormal();
  if ((n ^ b->GetNormal()).Norm() > kro_tol::kParallelAxisAngle) return false;
  const double offset = (b->GetOrigin() - a->GetOrigin()) * n;
  if (std::fabs(offset) <= tolerance) return false;
  distance = std::fabs(offset);
  auto middle = [](const KROSurface* s, const KROSurLimits& l) {
    double u0, u1, v0, v1;
    l.GetExtremities(u0, u1, v0, v1);
    KROMathPoint p;
    s->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), &p);
    return p;
  };
  pa = la ? middle(a, *la) : a->GetOrigin();
  pb = pa + n * offset;
  KROSurParam across;
  if (!la || !lb || ParamWithin(b, pb, *lb, tolerance, across)) return true;
  pb = middle(b, *lb);
  pa = pb - n * offset;
  return true;
}

// A pair of closest points of the two whole surfaces and their distance;
// where the limits are given, an ambiguous foot is chosen towards them.
bool ClosestPair(const KROSurface* first, const KROSurLimits* firstLimits, const KROSurface* second,
                 const KROSurLimits* secondLimits, double tolerance, KROMathPoint& pa, KROMathPoint& pb,
                 double& distance) {
  if (!first || !second || !(tolerance > 0.0)) return false;
  if (first->IsATypeOf(KROTypePlane) && second->IsATypeOf(KROTypePlane))
    return ParallelPlanes(static_cast<const KROPlane*>(first), firstLimits, static_cast<const KROPlane*>(second),
                          secondLimits, tolerance, pa, pb, distance);
  if (first->IsATypeOf(KROTypeTorus) && second->IsATypeOf(KROTypeTorus))
    return CoplanarTori(static_cast<const KROTorus*>(first), static_cast<const KROTorus*>(second), tolerance, pa, pb,
                        distance);
  const bool firstIsSphere = first->IsATypeOf(KROTypeSphere) != 0;
  if (!firstIsSphere && !second->IsATypeOf(KROTypeSphere)) return false;
  const KROSphere* sphere = static_cast<const KROSphere*>(firstIsSphere ? first : second);
  const KROSurface* other = firstIsSphere ? second : first;
  const KROSurLimits* otherLimits = firstIsSphere ? secondLimits : firstLimits;
  const KROMathPoint centre = sphere->GetCenter();
  const double radius = sphere->GetRadius();
  KROMathPoint foot;
  if (!FootOnSurface(other, centre, tolerance, otherLimits, foot)) return false;
  // Every point of the sphere is within the radius of the centre, so none
  // comes nearer the other surface than the centre's distance less the
  // radius, which the sphere's point towards the foot reaches. A sphere
  // reaching the other surface is left to the general way (it may cross
  // it, or hold it whole).
  const double reach = centre.DistanceTo(foot);
  if (reach <= radius + tolerance) return false;
  distance = reach - radius;
  const KROMathPoint onSphere = centre + (foot - centre) * (radius / reach);
  pa = firstIsSphere ? onSphere : foot;
  pb = firstIsSphere ? foot : onSphere;
  return true;
}

}  // namespace

int KROElementaryDistanceMin(const KROSurface* first, const KROSurLimits& firstLimits, const KROSurface* second,
                             const KROSurLimits& secondLimits, double tolerance, double& distance,
                             KROSurParam& onFirst, KROSurParam& onSecond) {
  KROMathPoint pa, pb;
  double d = -1.0;
  if (!ClosestPair(first, &firstLimits, second, &secondLimits, tolerance, pa, pb, d)) return 0;
  KROSurParam ua, ub;
  if (!ParamWithin(first, pa, firstLimits, tolerance, ua) || !ParamWithin(second, pb, secondLimits, tolerance, ub))
    return 0;
  distance = d;
  onFirst = ua;
  onSecond = ub;
  return 1;
}

double KROElementaryDistanceBound(const KROSurface* first, const KROSurface* second, double tolerance) {
  KROMathPoint pa, pb;
  double d = -1.0;
  if (!ClosestPair(first, nullptr, second, nullptr, tolerance, pa, pb, d)) return -1.0;
  return d;
}
