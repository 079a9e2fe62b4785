// Feet of the normals from a point to the analytic curves and surfaces, in
// closed form: a projection on a plane, a sphere or a line runs no search.
#include <Extrema_ExtPElC.hxx>
#include <Extrema_ExtPElS.hxx>
#include <Extrema_POnCurv.hxx>
#include <Extrema_POnSurf.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KROKindCast.h"
#include "KROPCurve.h"
#include "KROGeomOCCT.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROLocalMinima.h"

namespace kro_platform {
namespace ga {

namespace {

double AxisDistance(const gp_Pnt& p, const gp_Ax1& axis) { return gp_Lin(axis).Distance(p); }

// Every shift of s by whole periods that lands in [lo, hi] (s itself when
// not periodic), and the nearest one when none does.
std::vector<double> Shifts(double s, double period, double lo, double hi) {
  std::vector<double> out;
  if (period <= 0.0) {
    out.push_back(s);
    return out;
  }
  const double k0 = std::ceil((lo - s) / period - kRelativeRounding);
  for (double k = k0; s + k * period <= hi + kRelativeRounding * (1.0 + std::fabs(hi)); k += 1.0)
    out.push_back(s + k * period);
  if (out.empty()) {
    const double k = std::floor((0.5 * (lo + hi) - s) / period + 0.5);
    out.push_back(s + k * period);
  }
  return out;
}

// The foot with the given parameters, kept when its parameters lie in the
// box, or when holding them to the box moves its point by less than a
// tenth of the tolerance (a pole, a border met within rounding).
void Keep(const ParamObject& b, const KROMathPoint& p, const KROMathPoint& foot, double* x, double tol,
          std::vector<PairSolution>& feet) {
  for (int i = 0; i < b.Dim(); ++i) x[i] = std::min(b.Hi(i), std::max(b.Lo(i), x[i]));
  PairSolution s;
  for (int i = 0; i < b.Dim(); ++i) s.x[i] = x[i];
  s.pb = b.Value(x);
  if (s.pb.DistanceTo(foot) > 0.1 * tol) return;
  s.pa = p;
  s.distance = p.DistanceTo(s.pb);
  for (const PairSolution& o : feet)
    if (o.pb.DistanceTo(s.pb) <= tol) return;
  feet.push_back(s);
}

// A line of a plane's parameters (a pline on a plane, or on a surface
// backed by one through affine maps of its parameters, as a draft surface
// over a straight generator) is a line in space that its parameter runs
// affinely: the foot is read from the two ends of the span.
bool PlaneLineFeet(const KROMathPoint& p, const ParamObject& b, double tol, std::vector<PairSolution>& feet) {
  const KROPCurve* pline = KROKindCast<const KROPCurve>(b.GetCurve());
  if (!pline || !pline->IsATypeOf(KROTypePLine) || !pline->GetSurface()) return false;
  Handle(Geom_Surface) s;
  KROSurfaceMap map;
  if (!KROGetOCCTSurface(pline->GetSurface(), s, map) || s.IsNull() || !s->IsKind(STANDARD_TYPE(Geom_Plane)) ||
      map.mu.a == 0.0 || map.mv.a == 0.0)
    return false;
  const double lo = b.Lo(0), hi = b.Hi(0);
  if (!(hi > lo) || !std::isfinite(hi - lo)) return false;
  const KROMathPoint start = b.Value(&lo), end = b.Value(&hi);
  const KROMathVector along = end - start;
  const double squared = along * along;
  if (!(squared > 0.0)) return false;
  const double share = ((p - start) * along) / squared;
  if (share > 0.0 && share < 1.0) {
    double x[1] = {lo + share * (hi - lo)};
    Keep(b, p, start + along * share, x, tol, feet);
  }
  return true;
}

bool CurveFeet(const KROMathPoint& p, const ParamObject& b, double tol, std::vector<PairSolution>& feet) {
  if (PlaneLineFeet(p, b, tol, feet)) return true;
  Handle(Geom_Curve) c;
  KROParamMap1D map;
  if (!b.GetCurve()) return false;
  // A pcurve whose image is a segment or an arc run at a constant speed
  // (a parameter line of an elementary surface or of a draft surface
  // carried by one, a circle of a plane's parameters) is that line or
  // circle over the span.
  const KROPCurve* pcurve = KROKindCast<const KROPCurve>(b.GetCurve());
  const bool found = pcurve ? KROGetPCurveConicImage(pcurve, b.Lo(0), b.Hi(0), c, map)
                            : KROGetOCCTCurve(b.GetCurve(), c, map);
  if (!found || c.IsNull() || map.a == 0.0) return false;
  const gp_Pnt P(p.GetX(), p.GetY(), p.GetZ());
  Extrema_ExtPElC ext;
  double period = 0.0;
  if (c->IsKind(STANDARD_TYPE(Geom_Line))) {
    ext.Perform(P, Handle(Geom_Line)::DownCast(c)->Lin(), tol, -1.0e100, 1.0e100);
  } else if (c->IsKind(STANDARD_TYPE(Geom_Circle))) {
    const gp_Circ circ = Handle(Geom_Circle)::DownCast(c)->Circ();
    if (AxisDistance(P, circ.Axis()) <= tol) return false;
    ext.Perform(P, circ, tol, 0.0, 2.0 * M_PI);
    period = 2.0 * M_PI;
  } else {
    return false;
  }
  if (!ext.IsDone()) return false;
  double s0 = map.ToOCCT(b.Lo(0)), s1 = map.ToOCCT(b.Hi(0));
  if (s0 > s1) std::swap(s0, s1);
  for (int i = 1; i <= ext.NbExt(); ++i) {
    const Extrema_POnCurv& e = ext.Point(i);
    const KROMathPoint foot(e.Value().X(), e.Value().Y(), e.Value().Z());
    for (double s : Shifts(e.Parameter(), period, s0, s1)) {
      double x[1] = {map.FromOCCT(s)};
      Keep(b, p, foot, x, tol, feet);
    }
  }
  return true;
}

bool SurfaceFeet(const KROMathPoint& p, const ParamObject& b, double tol, std::vector<PairSolution>& feet) {
  Handle(Geom_Surface) s;
  KROSurfaceMap map;
  if (!b.GetSurface() || !KROGetOCCTSurface(b.GetSurface(), s, map) || map.mu.a == 0.0 || map.mv.a == 0.0)
    return false;
  const gp_Pnt P(p.GetX(), p.GetY(), p.GetZ());
  Extrema_ExtPElS ext;
  if (s->IsKind(STANDARD_TYPE(Geom_Plane))) {
    ext.Perform(P, Handle(Geom_Plane)::DownCast(s)->Pln(), tol);
  } else if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) {
    const gp_Cylinder cyl = Handle(Geom_CylindricalSurface)::DownCast(s)->Cylinder();
    if (AxisDistance(P, cyl.Axis()) <= tol) return false;
    ext.Perform(P, cyl, tol);
  } else if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) {
    const gp_Cone cone = Handle(Geom_ConicalSurface)::DownCast(s)->Cone();
    if (AxisDistance(P, cone.Axis()) <= tol) return false;
    ext.Perform(P, cone, tol);
  } else if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) {
    const gp_Sphere sph = Handle(Geom_SphericalSurface)::DownCast(s)->Sphere();
    if (P.Distance(sph.Location()) <= tol) return false;
    ext.Perform(P, sph, tol);
  } else if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) {
    const gp_Torus tor = Handle(Geom_ToroidalSurface)::DownCast(s)->Torus();
    const double rho = AxisDistance(P, tor.Axis());
    const double h = gp_Vec(tor.Location(), P).Dot(gp_Vec(tor.Axis().Direction()));
    if (rho <= tol || std::hypot(rho - tor.MajorRadius(), h) <= tol) return false;
    ext.Perform(P, tor, tol);
  } else {
    return false;
  }
  if (!ext.IsDone()) return false;
  // The box in OCCT's parameters, for the shifts by whole periods.
  double U[2], V[2];
  map.ToOCCT(b.Lo(0), b.Lo(1), U[0], V[0]);
  map.ToOCCT(b.Hi(0), b.Hi(1), U[1], V[1]);
  if (U[0] > U[1]) std::swap(U[0], U[1]);
  if (V[0] > V[1]) std::swap(V[0], V[1]);
  const double pu = s->IsUPeriodic() ? s->UPeriod() : 0.0, pv = s->IsVPeriodic() ? s->VPeriod() : 0.0;
  for (int i = 1; i <= ext.NbExt(); ++i) {
    const Extrema_POnSurf& e = ext.Point(i);
    double eu, ev;
    e.Parameter(eu, ev);
    const KROMathPoint foot(e.Value().X(), e.Value().Y(), e.Value().Z());
    for (double su : Shifts(eu, pu, U[0], U[1]))
      for (double sv : Shifts(ev, pv, V[0], V[1])) {
        double x[2];
        map.FromOCCT(su, sv, x[0], x[1]);
        Keep(b, p, foot, x, tol, feet);
      }
  }
  return true;
}

}  // namespace

bool ClosedFormFeet(const KROMathPoint& p, const ParamObject& b, double tol, std::vector<PairSolution>& feet) {
  feet.clear();
  try {
    if (b.Dim() == 1) return CurveFeet(p, b, tol, feet);
    if (b.Dim() == 2) return SurfaceFeet(p, b, tol, feet);
  } catch (const Standard_Failure&) {
    feet.clear();
  }
  return false;
}

}  // namespace ga
}  // namespace kro_platform
