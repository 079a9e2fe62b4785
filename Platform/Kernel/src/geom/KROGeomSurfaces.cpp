// Surfaces of the kernel: plane, cylinder, cone, sphere, torus, surface of
// revolution, tabulated cylinder, NURBS and Bezier surfaces, offset surface.
#include <BndLib_AddSurface.hxx>
#include <ElSLib.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <algorithm>
#include <cmath>
#include <limits>

#include "KROGeomImpl.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathSetOfPoints.h"
#include "KROMetaClass.h"
#include "KROOffsetRevolution.h"

namespace kro_platform {

bool KROGetOCCTSurface(const KROSurface* surface, Handle(Geom_Surface)& occt, KROSurfaceMap& map) {
  const kro_kernel::SurfaceCore* s = kro_kernel::SurfaceCoreOf(surface);
  if (!s) return false;
  occt = s->Occt();
  map = s->Map();
  return true;
}

bool KROExtendSurfaceWindow(KROSurface* surface, double u0, double u1, double v0, double v1,
                            const Handle(Geom_Surface)& occt) {
  kro_kernel::SurfaceCore* s = const_cast<kro_kernel::SurfaceCore*>(kro_kernel::SurfaceCoreOf(surface));
  if (!s) return false;
  s->CoreExtend(u0, u1, v0, v1, occt);
  return true;
}

Handle(GeomAdaptor_Surface) KROMakeSurfaceAdaptor(const KROSurface* surface, const KROSurLimits* limits) {
  const kro_kernel::SurfaceCore* s = kro_kernel::SurfaceCoreOf(surface);
  if (!s) KRORaiseGeoObIn("GeoObInForeign", "the surface is not one of the kernel's");
  KROSurLimits l;
  if (limits)
    l = *limits;
  else
    surface->GetLimits(l);
  double U0, U1, V0, V1;
  s->OcctBox(l, U0, U1, V0, V1);
  return KROOCCTCall("surface adaptor", [&] { return new GeomAdaptor_Surface(s->Occt(), U0, U1, V0, V1); });
}

}  // namespace kro_platform

namespace kro_kernel {

using kro_platform::FromOCCT;
using kro_platform::KROOCCTCall;
using kro_platform::ToOCCT;

// ------------------------------------------------------------ SurfaceCore

SurfaceCore::SurfaceCore(const Handle(Geom_Surface)& occt, const KROSurfaceMap& map, const Limits1D& u,
                         const Limits1D& v)
    : _occt(occt), _map(map), _u(u), _v(v) {}

SurfaceCore::SurfaceCore(const SurfaceCore& other) : _map(other._map), _u(other._u), _v(other._v) {
  // An OCCT plane is never changed in place (a move makes a new one): the
  // copy shares it.
  if (other._occt->DynamicType() == STANDARD_TYPE(Geom_Plane)) {
    _occt = other._occt;
    return;
  }
  _occt = KROOCCTCall("surface copy", [&] { return Handle(Geom_Surface)::DownCast(other._occt->Copy()); });
}

void SurfaceCore::CoreEvaluateAny(double u, double v, KROMathPoint* p, KROMathVector* su, KROMathVector* sv,
                                  KROMathVector* suu, KROMathVector* suv, KROMathVector* svv) const {
  double U, V;
  _map.ToOCCT(u, v, U, V);
  const bool need2 = suu || suv || svv, need1 = su || sv;
  if (!need1 && !need2 && _cacheChecked && _cached.IsNull()) {
    // The point alone on an analytic surface, the question asked most; on a
    // plane, the closed form its D0 evaluates.
    gp_Pnt P;
    if (_plane)
      P = ElSLib::PlaneValue(U, V, _plane->Position());
    else
      KROOCCTCall("surface evaluation", [&] { _occt->D0(U, V, P); });
    if (p) *p = FromOCCT(P);
    return;
  }
  const double au = _map.mu.a, av = _map.mv.a;
  gp_Pnt P;
  gp_Vec D1U, D1V, D2U, D2V, D2UV;
  if (!_cacheChecked) {
    _cacheChecked = true;
    if (_occt->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || _occt->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
      _cached = KROOCCTCall("surface evaluator", [&] { return new GeomAdaptor_Surface(_occt); });
    else if (_occt->DynamicType() == STANDARD_TYPE(Geom_Plane))
      _plane = static_cast<const Geom_Plane*>(_occt.get());
  }
  if (_plane && !need2) {
    // The closed forms of the plane's D0 and D1.
    if (need1)
      ElSLib::PlaneD1(U, V, _plane->Position(), P, D1U, D1V);
    else
      P = ElSLib::PlaneValue(U, V, _plane->Position());
  } else {
    KROOCCTCall("surface evaluation", [&] {
      if (!_cached.IsNull()) {
        if (need2)
          _cached->D2(U, V, P, D1U, D1V, D2U, D2V, D2UV);
        else if (need1)
          _cached->D1(U, V, P, D1U, D1V);
        else
          _cached->D0(U, V, P);
      } else if (need2) {
        _occt->D2(U, V, P, D1U, D1V, D2U, D2V, D2UV);
      } else if (need1) {
        _occt->D1(U, V, P, D1U, D1V);
      } else {
        _occt->D0(U, V, P);
      }
    });
  }
  const gp_Vec& Du = _map.exchange ? D1V : D1U;
  const gp_Vec& Dv = _map.exchange ? D1U : D1V;
  const gp_Vec& Duu = _map.exchange ? D2V : D2U;
  const gp_Vec& Dvv = _map.exchange ? D2U : D2V;
  if (p) *p = FromOCCT(P);
  if (su) *su = FromOCCT(Du) / au;
  if (sv) *sv = FromOCCT(Dv) / av;
  if (suu) *suu = FromOCCT(Duu) / (au * au);
  if (svv) *svv = FromOCCT(Dvv) / (av * av);
  if (suv) *suv = FromOCCT(D2UV) / (au * av);
}

void SurfaceCore::CoreEvaluate3(double u, double v, KROMathVector d3[4]) const {
  double U, V;
  _map.ToOCCT(u, v, U, V);
  const double au = _map.mu.a, av = _map.mv.a;
  gp_Pnt P;
  gp_Vec D1U, D1V, D2U, D2V, D2UV, D3U, D3V, D3UUV, D3UVV;
  KROOCCTCall("surface evaluation", [&] { _occt->D3(U, V, P, D1U, D1V, D2U, D2V, D2UV, D3U, D3V, D3UUV, D3UVV); });
  if (_map.exchange) {
    d3[0] = FromOCCT(D3V) / (au * au * au);
    d3[1] = FromOCCT(D3UVV) / (au * au * av);
    d3[2] = FromOCCT(D3UUV) / (au * av * av);
    d3[3] = FromOCCT(D3U) / (av * av * av);
  } else {
    d3[0] = FromOCCT(D3U) / (au * au * au);
    d3[1] = FromOCCT(D3UUV) / (au * au * av);
    d3[2] = FromOCCT(D3UVV) / (au * av * av);
    d3[3] = FromOCCT(D3V) / (av * av * av);
  }
}

namespace {
bool NormalFromDerivatives(const KROMathVector& su, const KROMathVector& sv, KROMathDirection& n) {
  // A derivative that vanishes against the other (a pole) leaves the
  // normal undefined there.
  const double a = su.Norm(), b = sv.Norm();
  if (!(std::min(a, b) > kro_tol::kPoleRatio * std::max(a, b)) || !(a * b > KROSquareEpsg)) return false;
  const KROMathVector c = su ^ sv;
  const double nc = c.Norm();
  if (!(nc > KROEpsg * a * b)) return false;
  n = KROMathDirection(c / nc);
  return true;
}
double Step(const Limits1D& l) {
  return kro_tol::kDifferenceStepShare * std::max(1.0, std::min(std::fabs(l.max1 - l.max0), 1.0e4));
}
}  // namespace

int SurfaceCore::CoreNormal(double u, double v, KROMathDirection& n) const {
  if (_occt->DynamicType() == STANDARD_TYPE(Geom_Plane)) {
    // A plane's normal is its axis's, turned by the parameter map's sense:
    // the derivatives are its directions over the map's scales.
    const double a = 1.0 / std::fabs(_map.mu.a), b = 1.0 / std::fabs(_map.mv.a);
    if (std::min(a, b) > kro_tol::kPoleRatio * std::max(a, b) && a * b > KROSquareEpsg) {
      const gp_Ax3& frame = static_cast<const Geom_Plane&>(*_occt).Position();
      const gp_Dir axis = frame.XDirection().Crossed(frame.YDirection());
      const double sense = _map.NormalSign();
      n = KROMathDirection(KROMathVector(sense * axis.X(), sense * axis.Y(), sense * axis.Z()));
      return 1;
    }
  }
  KROMathVector su, sv;
  CoreEvaluate(u, v, nullptr, &su, &sv, nullptr, nullptr, nullptr);
  if (NormalFromDerivatives(su, sv, n)) return 1;
  // At a pole: the limit of the normal when approaching it from inside.
  const double du = Step(_u), dv = Step(_v);
  const double tries[4][2] = {{0.0, -dv}, {0.0, dv}, {-du, 0.0}, {du, 0.0}};
  for (const auto& t : tries) {
    double uu = u + t[0], vv = v + t[1];
    if (_u.period <= 0.0 && (uu < _u.max0 || uu > _u.max1)) continue;
    if (_v.period <= 0.0 && (vv < _v.max0 || vv > _v.max1)) continue;
    CoreEvaluate(uu, vv, nullptr, &su, &sv, nullptr, nullptr, nullptr);
    if (NormalFromDerivatives(su, sv, n)) return 1;
  }
  return 0;
}

void SurfaceCore::OcctBox(const KROSurLimits& l, double& U0, double& U1, double& V0, double& V1) const {
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  _map.ToOCCT(u0, v0, U0, V0);
  _map.ToOCCT(u1, v1, U1, V1);
  if (U0 > U1) std::swap(U0, U1);
  if (V0 > V1) std::swap(V0, V1);
}

struct SurfaceCore::Projector {
  const Geom_Surface* surface = nullptr;
  double box[4] = {0.0, 0.0, 0.0, 0.0};  // U0, U1, V0, V1, compared bit for bit
  GeomAPI_ProjectPointOnSurf projector;
  // The projectors on the box's border lines, made on first use: along v at
  // U0 and U1, along u at V0 and V1.
  GeomAPI_ProjectPointOnCurve borders[2][2];
  bool hasBorder[2][2] = {{false, false}, {false, false}};
  GeomAPI_ProjectPointOnCurve& Border(const Handle(Geom_Surface)& occt, bool alongV, int side) {
    const int k = alongV ? 0 : 1;
    if (!hasBorder[k][side]) {
      if (alongV)
        borders[k][side].Init(occt->UIso(box[side]), box[2], box[3]);
      else
        borders[k][side].Init(occt->VIso(box[2 + side]), box[0], box[1]);
      hasBorder[k][side] = true;
    }
    return borders[k][side];
  }
};

int SurfaceCore::CoreParamOfPoint(const KROSurface* self, const KROMathPoint& p, KROSurParam& param,
                                  const KROSurLimits* limits, double* distance) const {
  KROSurLimits l;
  if (limits)
    l = *limits;
  else
    l = KROSurLimits(_u.cur0, _u.cur1, _v.cur0, _v.cur1);
  double U0, U1, V0, V1;
  OcctBox(l, U0, U1, V0, V1);
  const gp_Pnt P = ToOCCT(p);
  double best = -1.0, bU = U0, bV = V0;
  auto consider = [&](double U, double V, double d) {
    if (best < 0.0 || d < best) {
      best = d;
      bU = U;
      bV = V;
    }
  };
  // On a plane or a sphere the foot of the point (along the normal, the
  // radius) is the nearest point of the whole surface: when inside the
  // rectangle (a turn of the angle taken to bring it there) it is the
  // answer, found in closed form. On a cylinder the same holds for a point
  // nearer the surface than the axis whose foot lies inside a range of at
  // most one turn, clear of its ends: a point on the seam still goes
  // through the search, whose choice between the two sides is what merging
  // faces across a turned cylinder's seam expects today. On a ring torus
  // likewise for a point nearer the surface than the centre circle, its
  // foot clear of the ends of both angle ranges.
  double footU = 0.0, footV = 0.0;
  bool foot = false, turning = false, turningV = false;
  double clear = 0.0, clearV = 0.0;  // how far inside the angle ranges the foot must be
  // On a cylinder footV is the point's height along the axis, which no point
  // of a parallel at another height comes nearer than.
  bool axial = false;
  gp_Pnt footPoint;
  // The offset of a plane, cylinder, sphere or torus is such a surface
  // again: its foot is taken on the equivalent surface, accepted only where
  // the offset's own point at the foot's parameters is that foot (the
  // equivalent may run its angle the other way).
  Handle(Geom_Surface) shape = _occt;
  const bool offset = _occt->DynamicType() == STANDARD_TYPE(Geom_OffsetSurface);
  if (offset) {
    Handle(Geom_Surface) equivalent;
    KROOCCTCall("equivalent of an offset surface",
                [&] { equivalent = static_cast<const Geom_OffsetSurface&>(*_occt).Surface(); });
    if (!equivalent.IsNull()) shape = equivalent;
  }
  const Handle(Standard_Type)& type = shape->DynamicType();
  if (type == STANDARD_TYPE(Geom_Plane)) {
    const Geom_Plane& pl = static_cast<const Geom_Plane&>(*shape);
    ElSLib::Parameters(pl.Position(), P, footU, footV);
    footPoint = ElSLib::Value(footU, footV, pl.Pln());
    foot = true;
  } else if (type == STANDARD_TYPE(Geom_SphericalSurface)) {
    const gp_Sphere sphere = static_cast<const Geom_SphericalSurface&>(*shape).Sphere();
    ElSLib::Parameters(sphere, P, footU, footV);
    footPoint = ElSLib::Value(footU, footV, sphere);
    foot = turning = true;
  } else if (type == STANDARD_TYPE(Geom_CylindricalSurface) && U1 - U0 <= 2.0 * KROPI) {
    const gp_Cylinder cylinder = static_cast<const Geom_CylindricalSurface&>(*shape).Cylinder();
    ElSLib::Parameters(cylinder, P, footU, footV);
    footPoint = ElSLib::Value(footU, footV, cylinder);
    foot = turning = P.Distance(footPoint) < 0.5 * cylinder.Radius();
    axial = !offset;
    clear = kro_tol::kSameParamShare * 2.0 * KROPI;
  } else if (type == STANDARD_TYPE(Geom_ToroidalSurface) && U1 - U0 <= 2.0 * KROPI && V1 - V0 <= 2.0 * KROPI) {
    const gp_Torus torus = static_cast<const Geom_ToroidalSurface&>(*shape).Torus();
    if (torus.MajorRadius() > torus.MinorRadius()) {
      ElSLib::Parameters(torus, P, footU, footV);
      footPoint = ElSLib::Value(footU, footV, torus);
      foot = turning = turningV = P.Distance(footPoint) < 0.5 * torus.MinorRadius();
      clear = clearV = kro_tol::kSameParamShare * 2.0 * KROPI;
    }
  }
  if (turning && footU < U0) footU += 2.0 * KROPI * std::ceil((U0 - footU) / (2.0 * KROPI));
  if (turning && footU > U1) footU -= 2.0 * KROPI * std::ceil((footU - U1) / (2.0 * KROPI));
  if (turningV && footV < V0) footV += 2.0 * KROPI * std::ceil((V0 - footV) / (2.0 * KROPI));
  if (turningV && footV > V1) footV -= 2.0 * KROPI * std::ceil((footV - V1) / (2.0 * KROPI));
  // Outside the rectangle, the nearest point of a plane's rectangle is the
  // foot brought onto its border (the plane's parameters are lengths along
  // two orthogonal unit directions). A cylinder's squared distance is the
  // sum of a term of the angle and one of the height: its nearest point
  // takes the nearest angle of the range and the nearest height. On a range
  // of angles short of a turn by more than twice the clearance, the ends
  // are two distinct lines: a foot at an end, or outside by no more than
  // the clearance, is nearest to that end.
  // (A point so far that its squared distance overflows keeps to the
  // search, which refuses it.)
  const bool measurable = std::isfinite(P.SquareDistance(gp_Pnt(0.0, 0.0, 0.0)));
  if (foot && measurable && type == STANDARD_TYPE(Geom_Plane) &&
      (footU < U0 || footU > U1 || footV < V0 || footV > V1)) {
    footU = std::min(std::max(footU, U0), U1);
    footV = std::min(std::max(footV, V0), V1);
    footPoint = ElSLib::Value(footU, footV, static_cast<const Geom_Plane&>(*shape).Pln());
  } else if (foot && measurable && type == STANDARD_TYPE(Geom_CylindricalSurface)) {
    if (U1 - U0 < 2.0 * KROPI - 2.0 * clear) {
      if (footU < U0 && U0 - footU <= clear) footU = U0;
      if (footU > U1 && footU - U1 <= clear) footU = U1;
      // (A foot wrapped past the other end by the turns above.)
      if (footU > U1 && footU - 2.0 * KROPI >= U0 - clear) footU = U0;
      if (footU < U0 && footU + 2.0 * KROPI <= U1 + clear) footU = U1;
      clear = 0.0;
    }
    if (footU >= U0 + clear && footU <= U1 - clear && (footV < V0 || footV > V1)) {
      footV = std::min(std::max(footV, V0), V1);
      footPoint = ElSLib::Value(footU, footV, static_cast<const Geom_CylindricalSurface&>(*shape).Cylinder());
    }
  }
  if (foot && offset) {
    const gp_Pnt own = _occt->Value(footU, footV);
    const double scale = 1.0 + std::max({std::fabs(own.X()), std::fabs(own.Y()), std::fabs(own.Z())});
    foot = own.Distance(footPoint) <= kro_tol::kAccumulatedRounding * scale;
  }
  // The general search, remembered for an elementary surface (see
  // SearchMemory).
  const double key[7] = {P.X(), P.Y(), P.Z(), U0, U1, V0, V1};
  const bool remember = shape == _occt;
  const SearchMemory::Entry* known = nullptr;
  const bool closedForm =
      foot && footU >= U0 + clear && footU <= U1 - clear && footV >= V0 + clearV && footV <= V1 - clearV;
  if (closedForm) {
    consider(footU, footV, P.Distance(footPoint));
  } else if (remember && (known = _searches.Find(key)) != nullptr) {
    best = known->distance;
    bU = known->U;
    bV = known->V;
  } else {
  KROOCCTCall("point projection on a surface", [&] {
    const double box[4] = {U0, U1, V0, V1};
    if (!_projector || _projector->surface != _occt.get() ||
        std::memcmp(box, _projector->box, sizeof box) != 0) {
      // Kept only once made: a failure leaves no projector behind.
      _projector.reset();
      auto made = std::make_shared<Projector>();
      made->projector.Init(_occt, U0, U1, V0, V1);
      made->surface = _occt.get();
      std::copy(box, box + 4, made->box);
      _projector = std::move(made);
    }
    GeomAPI_ProjectPointOnSurf& proj = _projector->projector;
    proj.Perform(P);
    for (int i = 1; i <= proj.NbPoints(); ++i) {
      double U, V;
      proj.Parameters(i, U, V);
      if (U >= U0 - KROEpsg && U <= U1 + KROEpsg && V >= V0 - KROEpsg && V <= V1 + KROEpsg)
        consider(U, V, proj.Distance(i));
    }
    // The border, where the closest point may lie when no interior extremum does.
    const double us[2] = {U0, U1}, vs[2] = {V0, V1};
    for (int side = 0; side < 2; ++side) {
      const double U = us[side];
      consider(U, V0, P.Distance(_occt->Value(U, V0)));
      consider(U, V1, P.Distance(_occt->Value(U, V1)));
      if (V1 > V0) {
        GeomAPI_ProjectPointOnCurve& pc = _projector->Border(_occt, true, side);
        pc.Perform(P);
        for (int i = 1; i <= pc.NbPoints(); ++i) consider(U, pc.Parameter(i), pc.Distance(i));
      }
    }
    for (int side = 0; side < 2; ++side) {
      const double V = vs[side];
      // A parallel of a cylinder every point of which is farther than the
      // best distance found (the height apart; the margin is far above the
      // rounding of the distances compared) gives no nearer candidate: its
      // projection is skipped.
      if (axial && best >= 0.0 &&
          best + kro_tol::kAccumulatedRounding * (1.0 + best + std::fabs(footV) + std::fabs(V)) <
              std::fabs(footV - V))
        continue;
      if (U1 > U0) {
        GeomAPI_ProjectPointOnCurve& pc = _projector->Border(_occt, false, side);
        pc.Perform(P);
        for (int i = 1; i <= pc.NbPoints(); ++i) consider(pc.Parameter(i), V, pc.Distance(i));
      }
    }
  });
  }
  if (type == STANDARD_TYPE(Geom_ToroidalSurface)) {
    // A torus whose tube crosses its axis has an inner sheet: its points lie
    // in the meridian half plane opposite their own, out of the search's
    // reach. The foot in each of the two half planes, in closed form, is a
    // candidate when whole turns bring it into the rectangle.
    const gp_Torus torus = static_cast<const Geom_ToroidalSurface&>(*shape).Torus();
    const gp_Ax3& ax = torus.Position();
    const gp_Vec w(ax.Location(), P);
    const double x = w.Dot(gp_Vec(ax.XDirection())), y = w.Dot(gp_Vec(ax.YDirection()));
    const double z = w.Dot(gp_Vec(ax.Direction())), rho = std::hypot(x, y);
    const auto into = [](double a, double lo) { return a + 2.0 * KROPI * std::ceil((lo - a) / (2.0 * KROPI)); };
    for (double side : {1.0, -1.0}) {
      if (!(rho > 0.0)) break;
      const double U = into(std::atan2(y, x) + (side > 0.0 ? 0.0 : KROPI), U0);
      const double V = into(std::atan2(z, side * rho - torus.MajorRadius()), V0);
      if (U <= U1 + KROEpsg && V <= V1 + KROEpsg) consider(U, V, P.Distance(_occt->Value(U, V)));
    }
  }
  // (A torus's candidates above are already among a remembered answer's.)
  if (remember && !known && !closedForm) _searches.Keep(key, bU, bV, best);
  double u, v;
  _map.FromOCCT(bU, bV, u, v);
  param = KROSurParam(u, v, self);
  if (distance) *distance = best;
  return 1;
}

int SurfaceCore::CoreIsDegenerateSide(const KROSurface* self, const KROSurParam& c1, const KROSurParam& c2) const {
  const double tol = ResolutionOf(ObjectNode::Of(self));
  double u1, v1, u2, v2;
  c1.GetParams(u1, v1);
  c2.GetParams(u2, v2);
  KROMathPoint p0;
  CoreEvaluate(u1, v1, &p0, nullptr, nullptr, nullptr, nullptr, nullptr);
  const int n = 8;
  for (int i = 1; i <= n; ++i) {
    const double r = static_cast<double>(i) / n;
    KROMathPoint p;
    CoreEvaluate(u1 + r * (u2 - u1), v1 + r * (v2 - v1), &p, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (p.DistanceTo(p0) > tol) return 0;
  }
  return 1;
}

namespace {

// The arc from t0 to t1 (t1 >= t0) of the unit circle, read by its ends'
// cosines and sines: whether it reaches the unit direction (c, s). An arc
// of a whole turn reaches every direction; one of at most half a turn the
// directions between its ends; a longer one all but those strictly inside
// the rest of the turn. (A direction at an end is the end itself, which
// the box holds anyway.)
struct Arc {
  double c0, s0, c1, s1;
  bool whole, major;
  Arc(double t0, double t1)
      : c0(std::cos(t0)), s0(std::sin(t0)), c1(std::cos(t1)), s1(std::sin(t1)),
        whole(t1 - t0 >= KRO2PI), major(t1 - t0 > KROPI) {}
  bool Reaches(double c, double s) const {
    if (whole) return true;
    const double fromStart = c0 * s - s0 * c, toEnd = c * s1 - s * c1;
    if (!major) return fromStart >= 0.0 && toEnd >= 0.0;
    return !(fromStart < 0.0 && toEnd < 0.0);
  }
};

// Widens [lo, hi] to the arc c + x cos t + y sin t, t from t0 to t1: its
// ends, and along each axis the top and bottom of the circle where the arc
// reaches them.
void AddArc(const gp_XYZ& c, const gp_XYZ& x, const gp_XYZ& y, const Arc& arc, double lo[3], double hi[3]) {
  const gp_XYZ ends[2] = {c + x * arc.c0 + y * arc.s0, c + x * arc.c1 + y * arc.s1};
  for (const gp_XYZ& p : ends)
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p.Coord(i + 1));
      hi[i] = std::max(hi[i], p.Coord(i + 1));
    }
  for (int i = 0; i < 3; ++i) {
    const double a = x.Coord(i + 1), b = y.Coord(i + 1);
    const double reach = std::sqrt(a * a + b * b);
    if (reach == 0.0) continue;
    // Along the axis the circle tops at the direction (a, b), bottoms at
    // its opposite.
    if (arc.Reaches(a / reach, b / reach)) hi[i] = std::max(hi[i], c.Coord(i + 1) + reach);
    if (arc.Reaches(-a / reach, -b / reach)) lo[i] = std::min(lo[i], c.Coord(i + 1) - reach);
  }
}

// The box of the sphere's patch [U0, U1] x [V0, V1] (the toolkit's
// parameters: longitude u, latitude v), in closed form: the points of the
// sphere farthest along each axis where the patch holds them, and the four
// border arcs (two meridians, two parallels).
void SpherePatchBox(const gp_Sphere& sphere, double U0, double U1, double V0, double V1, double lo[3], double hi[3]) {
  const gp_Ax3& frame = sphere.Position();
  const gp_XYZ c = frame.Location().XYZ(), X = frame.XDirection().XYZ(), Y = frame.YDirection().XYZ(),
               Z = frame.Direction().XYZ();
  const double r = sphere.Radius();
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::numeric_limits<double>::infinity();
    hi[i] = -lo[i];
  }
  const Arc across(U0, U1), along(V0, V1);
  // The meridians at U0 and U1, the parallels at V0 and V1.
  AddArc(c, (X * across.c0 + Y * across.s0) * r, Z * r, along, lo, hi);
  AddArc(c, (X * across.c1 + Y * across.s1) * r, Z * r, along, lo, hi);
  AddArc(c + Z * (r * along.s0), X * (r * along.c0), Y * (r * along.c0), across, lo, hi);
  AddArc(c + Z * (r * along.s1), X * (r * along.c1), Y * (r * along.c1), across, lo, hi);
  for (int i = 0; i < 3; ++i) {
    // The farthest point along the axis, at latitude v (sin v = Z_i) and
    // longitude direction (X_i, Y_i); the nearest, at -v and the opposite
    // longitude. At a pole any longitude is the point: the parallel there
    // (a point) holds it when the patch reaches the pole.
    const double v = std::asin(std::max(-1.0, std::min(1.0, Z.Coord(i + 1))));
    const double a = X.Coord(i + 1), b = Y.Coord(i + 1), flat = std::sqrt(a * a + b * b);
    if (flat == 0.0) continue;
    if (v >= V0 && v <= V1 && across.Reaches(a / flat, b / flat)) hi[i] = std::max(hi[i], c.Coord(i + 1) + r);
    if (-v >= V0 && -v <= V1 && across.Reaches(-a / flat, -b / flat)) lo[i] = std::min(lo[i], c.Coord(i + 1) - r);
  }
}

}  // namespace

void SurfaceCore::CoreBox(KROMathBox& box, const KROSurLimits* limits) const {
  KROSurLimits l;
  if (limits)
    l = *limits;
  else
    l = KROSurLimits(_u.cur0, _u.cur1, _v.cur0, _v.cur1);
  double U0, U1, V0, V1;
  OcctBox(l, U0, U1, V0, V1);
  // A sphere, or an offset of one (whose box is its basis's widened by the
  // offset on every side, as the toolkit's general box gives it), in
  // closed form.
  // (The kinds compared by their type records, read once: the question is
  // asked of every box, mostly of planes.)
  static const Standard_Type* const kSphereType = STANDARD_TYPE(Geom_SphericalSurface).get();
  static const Standard_Type* const kOffsetType = STANDARD_TYPE(Geom_OffsetSurface).get();
  const Geom_Surface* basis = _plane ? nullptr : _occt.get();
  double widen = 0.0;
  const Standard_Type* kind = basis ? basis->DynamicType().get() : nullptr;
  if (kind == kOffsetType) {
    const auto* offset = static_cast<const Geom_OffsetSurface*>(basis);
    basis = offset->BasisSurface().get();
    widen = std::fabs(offset->Offset());
    kind = basis ? basis->DynamicType().get() : nullptr;
  }
  if (kind == kSphereType) {
    double lo[3], hi[3];
    SpherePatchBox(static_cast<const Geom_SphericalSurface*>(basis)->Sphere(), U0, U1, V0, V1, lo, hi);
    box.SetExtremities(lo[0] - widen, hi[0] + widen, lo[1] - widen, hi[1] + widen, lo[2] - widen, hi[2] + widen);
    return;
  }
  Bnd_Box b;
  KROOCCTCall("surface box", [&] {
    GeomAdaptor_Surface a(_occt, U0, U1, V0, V1);
    BndLib_AddSurface::Add(a, U0, U1, V0, V1, 0.0, b);
  });
  box = FromOCCT(b);
}

void SurfaceCore::CoreMove(const gp_Trsf& t) {
  KROOCCTCall("surface transformation", [&] {
    Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(_occt->Transformed(t));
    // OCCT's parameter change (U, V) -> (aU U + bU, aV V + bV), compensated in
    // our maps so that our parameters stay.
    double U00 = 0.0, V00 = 0.0, U10 = 1.0, V10 = 0.0, U01 = 0.0, V01 = 1.0;
    _occt->TransformParameters(U00, V00, t);
    _occt->TransformParameters(U10, V10, t);
    _occt->TransformParameters(U01, V01, t);
    const double alphaU = U10 - U00, betaU = U00, alphaV = V01 - V00, betaV = V00;
    KROSurfaceMap m = _map;
    KROParamMap1D& mU = m.exchange ? m.mv : m.mu;  // the map fed by OCCT's U
    KROParamMap1D& mV = m.exchange ? m.mu : m.mv;
    const KROParamMap1D oU = mU, oV = mV;
    mU.a = oU.a / alphaU;
    mU.b = oU.b - oU.a * betaU / alphaU;
    mV.a = oV.a / alphaV;
    mV.b = oV.b - oV.a * betaV / alphaV;
    _occt = moved;
    _map = m;
  });
  CoreChanged();
}

int SurfaceCore::CoreUClosed() const {
  if (_u.period > 0.0) return 1;
  return KROOCCTCall("surface closure", [&] { return _map.exchange ? _occt->IsVClosed() : _occt->IsUClosed(); }) ? 1
                                                                                                               : 0;
}
int SurfaceCore::CoreVClosed() const {
  if (_v.period > 0.0) return 1;
  return KROOCCTCall("surface closure", [&] { return _map.exchange ? _occt->IsUClosed() : _occt->IsVClosed(); }) ? 1
                                                                                                               : 0;
}

const SurfaceCore* SurfaceCoreOf(const KROSurface* s) {
  ObjectNode* n = ObjectNode::Of(s);
  return n ? n->AsSurfaceCore() : nullptr;
}

SurfaceCore* ObjectNode::AsSurfaceCore() { return dynamic_cast<SurfaceCore*>(this); }

template <class I>
int SurfaceImpl<I>::MetricTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const {
  KROMathVector su, sv;
  CoreEvaluate(_u.cur0, _v.cur0, nullptr, &su, &sv, nullptr, nullptr, nullptr);
  u = KROMathTransformation1D(su.Norm(), 0.0);
  v = KROMathTransformation1D(sv.Norm(), 0.0);
  return 1;
}

// ------------------------------------------------------------ elementary surfaces

KRO_IMPLEMENT_KERNEL_CLASS(PlaneImpl, KROPlane)

KROMathPlane PlaneImpl::GetMathPlane() const {
  KROMathPoint o;
  KROMathVector su, sv;
  CoreEvaluate(0.0, 0.0, &o, &su, &sv, nullptr, nullptr, nullptr);
  return KROMathPlane(o, su, sv);
}

KRO_IMPLEMENT_KERNEL_CLASS(CylinderImpl, KROCylinder)

KROMathAxis CylinderImpl::GetAxis() const {
  return AxisOf(Handle(Geom_CylindricalSurface)::DownCast(_occt)->Position());
}
double CylinderImpl::GetRadius() const { return Handle(Geom_CylindricalSurface)::DownCast(_occt)->Radius(); }

KRO_IMPLEMENT_KERNEL_CLASS(ConeImpl, KROCone)

KROMathAxis ConeImpl::GetAxis() const { return AxisOf(Handle(Geom_ConicalSurface)::DownCast(_occt)->Position()); }
double ConeImpl::GetRadius() const { return Handle(Geom_ConicalSurface)::DownCast(_occt)->RefRadius(); }
double ConeImpl::GetHalfAngle() const { return Handle(Geom_ConicalSurface)::DownCast(_occt)->SemiAngle(); }

KRO_IMPLEMENT_KERNEL_CLASS(SphereImpl, KROSphere)

KROMathAxis SphereImpl::GetAxis() const { return AxisOf(Handle(Geom_SphericalSurface)::DownCast(_occt)->Position()); }
double SphereImpl::GetRadius() const { return Handle(Geom_SphericalSurface)::DownCast(_occt)->Radius(); }

KRO_IMPLEMENT_KERNEL_CLASS(TorusImpl, KROTorus)

KROMathAxis TorusImpl::GetAxis() const { return AxisOf(Handle(Geom_ToroidalSurface)::DownCast(_occt)->Position()); }
double TorusImpl::GetMajorRadius() const { return Handle(Geom_ToroidalSurface)::DownCast(_occt)->MajorRadius(); }
double TorusImpl::GetMinorRadius() const { return Handle(Geom_ToroidalSurface)::DownCast(_occt)->MinorRadius(); }

// ------------------------------------------------------------ swept surfaces

KRO_IMPLEMENT_KERNEL_CLASS(RevolutionImpl, KRORevolutionSurface)

KROMathAxis RevolutionImpl::GetAxis() const {
  Handle(Geom_SurfaceOfRevolution) r = Handle(Geom_SurfaceOfRevolution)::DownCast(_occt);
  const gp_Ax1 ax = r->Axis();
  const KROMathPoint o = FromOCCT(ax.Location());
  const KROMathDirection z(ax.Direction().X(), ax.Direction().Y(), ax.Direction().Z());
  // First direction: towards the profile's start, at rotation angle 0.
  KROMathPoint p;
  CoreEvaluate(_u.cur0, 0.0, &p, nullptr, nullptr, nullptr, nullptr, nullptr);
  KROMathVector d = p - o;
  d = d - z * (d * z);
  if (d.Norm() <= KROEpsg) {
    d = KROMathVector(1.0, 0.0, 0.0) ^ z;
    if (d.Norm() <= 0.1) d = KROMathVector(0.0, 1.0, 0.0) ^ z;
  }
  const KROMathDirection x(d);
  return KROMathAxis(o, x, KROMathDirection(z ^ x), z);
}

KRO_IMPLEMENT_KERNEL_CLASS(TabulatedImpl, KROTabulatedCylinder)

KROMathDirection TabulatedImpl::GetDirection() const {
  KROMathVector sv;
  CoreEvaluate(_u.cur0, 0.0, nullptr, nullptr, &sv, nullptr, nullptr, nullptr);
  return KROMathDirection(sv);
}

// ------------------------------------------------------------ NURBS and Bezier surfaces

namespace {
struct PatchView {
  Handle(Geom_BSplineSurface) bs;
  Handle(Geom_BezierSurface) bz;
  explicit PatchView(const Handle(Geom_Surface)& s)
      : bs(Handle(Geom_BSplineSurface)::DownCast(s)), bz(Handle(Geom_BezierSurface)::DownCast(s)) {}
  int NbU() const { return bs ? bs->NbUPoles() : bz->NbUPoles(); }
  int NbV() const { return bs ? bs->NbVPoles() : bz->NbVPoles(); }
  void CheckIndex(int i, int j) const {
    if (i < 1 || i > NbU() || j < 1 || j > NbV()) KRORaiseGeoObIn("GeoObInIndex", "pole index out of range");
  }
};

KROKnotVector KnotsOf(const PatchView& p, bool uDir, const KROParamMap1D& m) {
  std::vector<double> knots;
  std::vector<int> mults;
  int degree;
  bool periodic = false;
  if (p.bs) {
    degree = uDir ? p.bs->UDegree() : p.bs->VDegree();
    periodic = uDir ? p.bs->IsUPeriodic() : p.bs->IsVPeriodic();
    const int n = uDir ? p.bs->NbUKnots() : p.bs->NbVKnots();
    for (int i = 1; i <= n; ++i) {
      knots.push_back(m.FromOCCT(uDir ? p.bs->UKnot(i) : p.bs->VKnot(i)));
      mults.push_back(uDir ? p.bs->UMultiplicity(i) : p.bs->VMultiplicity(i));
    }
  } else {
    degree = uDir ? p.bz->UDegree() : p.bz->VDegree();
    knots = {m.FromOCCT(0.0), m.FromOCCT(1.0)};
    mults = {degree + 1, degree + 1};
  }
  return KROKnotVector(degree, periodic ? 1 : 0, knots, mults);
}
}  // namespace

template <class I>
KROKnotVector NurbsSurfaceBase<I>::GetUKnotVector() const {
  return KnotsOf(PatchView(this->_occt), true, this->_map.mu);
}
template <class I>
KROKnotVector NurbsSurfaceBase<I>::GetVKnotVector() const {
  return KnotsOf(PatchView(this->_occt), false, this->_map.mv);
}
template <class I>
int NurbsSurfaceBase<I>::GetUDegree() const {
  PatchView p(this->_occt);
  return p.bs ? p.bs->UDegree() : p.bz->UDegree();
}
template <class I>
int NurbsSurfaceBase<I>::GetVDegree() const {
  PatchView p(this->_occt);
  return p.bs ? p.bs->VDegree() : p.bz->VDegree();
}
template <class I>
int NurbsSurfaceBase<I>::IsRational() const {
  PatchView p(this->_occt);
  return (p.bs ? (p.bs->IsURational() || p.bs->IsVRational()) : (p.bz->IsURational() || p.bz->IsVRational())) ? 1
                                                                                                              : 0;
}
template <class I>
int NurbsSurfaceBase<I>::GetNbUPoles() const {
  return PatchView(this->_occt).NbU();
}
template <class I>
int NurbsSurfaceBase<I>::GetNbVPoles() const {
  return PatchView(this->_occt).NbV();
}
template <class I>
KROMathPoint NurbsSurfaceBase<I>::GetPole(int i, int j) const {
  PatchView p(this->_occt);
  p.CheckIndex(i, j);
  return FromOCCT(p.bs ? p.bs->Pole(i, j) : p.bz->Pole(i, j));
}
template <class I>
double NurbsSurfaceBase<I>::GetWeight(int i, int j) const {
  PatchView p(this->_occt);
  p.CheckIndex(i, j);
  return p.bs ? p.bs->Weight(i, j) : p.bz->Weight(i, j);
}
template <class I>
void NurbsSurfaceBase<I>::SetPole(int i, int j, const KROMathPoint& pole) {
  PatchView p(this->_occt);
  p.CheckIndex(i, j);
  KROOCCTCall("pole replacement", [&] {
    if (p.bs)
      p.bs->SetPole(i, j, ToOCCT(pole));
    else
      p.bz->SetPole(i, j, ToOCCT(pole));
  });
  this->CoreChanged();
}

template class SurfaceImpl<KROPlane>;
template class SurfaceImpl<KROCylinder>;
template class SurfaceImpl<KROCone>;
template class SurfaceImpl<KROSphere>;
template class SurfaceImpl<KROTorus>;
template class SurfaceImpl<KRORevolutionSurface>;
template class SurfaceImpl<KROTabulatedCylinder>;
template class SurfaceImpl<KRONurbsSurface>;
template class SurfaceImpl<KROBezierSurface>;
template class SurfaceImpl<KROOffsetSurface>;
template class SurfaceImpl<KROFilletSurface>;
template class NurbsSurfaceBase<KRONurbsSurface>;
template class NurbsSurfaceBase<KROBezierSurface>;

KRO_IMPLEMENT_KERNEL_CLASS(NurbsSurfaceImpl, KRONurbsSurface)
KRO_IMPLEMENT_KERNEL_CLASS(BezierSurfaceImpl, KROBezierSurface)

// ------------------------------------------------------------ offset surfaces

KRO_IMPLEMENT_KERNEL_CLASS(OffsetSurfaceImpl, KROOffsetSurface)

OffsetSurfaceImpl::OffsetSurfaceImpl(FactoryImpl* f, SurfaceCore&& core, KROSurface* base)
    : SurfaceImpl(f, KROTypeOffsetSurface, std::move(core)) {
  HoldDeps({base});
}
KROSurface* OffsetSurfaceImpl::GetBaseSurface() const {
  return Deps().empty() ? nullptr : static_cast<KROSurface*>(Deps()[0]);
}
namespace {
// The offsets the toolkit's surface carries from its first base, along its
// own normal: an offset of an offset is folded into one offset of the first
// base with the values summed (and a revolution's offset profile may be an
// offset curve of an offset curve).
double OffsetFromFirstBase(Handle(Geom_Surface) s) {
  double total = 0.0;
  while (Handle(Geom_OffsetSurface) o = Handle(Geom_OffsetSurface)::DownCast(s)) {
    total += o->Offset();
    s = o->BasisSurface();
  }
  double value = 0.0;
  if (kro_platform::KRORevolutionOffsetValue(s, value)) total += value;
  return total;
}
}  // namespace

// The distance to the base this surface was made over (GetBaseSurface),
// along the base's normal: the base's own offset from the first base is
// taken off the toolkit's sum.
double OffsetSurfaceImpl::GetOffsetValue() const {
  double base = 0.0;
  if (const KROSurface* b = GetBaseSurface())
    if (const SurfaceCore* core = SurfaceCoreOf(b)) base = OffsetFromFirstBase(core->Occt());
  return (OffsetFromFirstBase(_occt) - base) * _map.NormalSign();
}
int OffsetSurfaceImpl::GetParamTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const {
  const KROSurface* base = GetBaseSurface();
  while (base && base->IsATypeOf(KROTypeOffsetSurface)) base = static_cast<const KROOffsetSurface*>(base)->GetBaseSurface();
  if (base && base->IsATypeOf(KROTypePlane)) return MetricTransformations(u, v);
  u = KROMathTransformation1D();
  v = KROMathTransformation1D();
  return 0;
}
KROGeometry* OffsetSurfaceImpl::CopyInto(CopyContext& ctx) const {
  KROSurface* base = static_cast<KROSurface*>(ctx.ImageOf(GetBaseSurface()));
  return new (ctx.Target()) OffsetSurfaceImpl(ctx.Target(), CopyCore(ctx), base);
}

// ------------------------------------------------------------ fillet surfaces

KRO_IMPLEMENT_KERNEL_CLASS(FilletSurfaceImpl, KROFilletSurface)

FilletSurfaceImpl::FilletSurfaceImpl(FactoryImpl* f, SurfaceCore&& core, KROSurface* support0, double value0,
                                     KROSurface* support1, double value1, int circularIsos,
                                     const Handle(Geom2d_Curve) tracks[2], const KROParamMap1D* trackMaps)
    : SurfaceImpl(f, KROTypeFilletSurface, std::move(core)), _value{value0, value1}, _circular(circularIsos) {
  if (tracks && !tracks[0].IsNull() && !tracks[1].IsNull())
    for (int i = 0; i < 2; ++i) {
      _track[i] = tracks[i];
      if (trackMaps) _trackMap[i] = trackMaps[i];
    }
  HoldDeps({support0, support1});
}
bool FilletSurfaceImpl::Elementary() const {
  return !_occt->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) && !_occt->IsKind(STANDARD_TYPE(Geom_BezierSurface));
}
// A torus's box along its axis (our u, the torus's angle about its axis)
// covering a whole turn within the resolution along its centre circle.
bool FilletSurfaceImpl::WholeTurnAlong() const {
  if (_occt->DynamicType() != STANDARD_TYPE(Geom_ToroidalSurface) || _map.exchange) return false;
  const double major = static_cast<const Geom_ToroidalSurface&>(*_occt).MajorRadius();
  const double turn = std::fabs((_u.max1 - _u.max0) / _map.mu.a);
  return major > 0.0 && turn * major >= KRO2PI * major - ResolutionOf(ObjectNode::Of(this));
}
KROSurParam FilletSurfaceImpl::GetContactParam(int i, double u) const {
  if (i != 0 && i != 1) KRORaiseGeoObIn("GeoObInIndex", "a fillet surface has supports 0 and 1");
  if (_track[i].IsNull()) KRORaiseGeoObIn("GeoObInNoTrack", "this fillet surface keeps no contact tracks");
  if (!std::isfinite(u)) KRORaiseGeoObIn("GeoObInValue", "the parameter is not finite");
  const double t = std::min(std::max(_trackMap[i].ToOCCT(u), _track[i]->FirstParameter()), _track[i]->LastParameter());
  const gp_Pnt2d q = _track[i]->Value(t);
  return KROSurParam(q.X(), q.Y());
}
KROSurface* FilletSurfaceImpl::GetSupport(int i) const {
  if (i != 0 && i != 1) KRORaiseGeoObIn("GeoObInIndex", "a fillet surface has supports 0 and 1");
  return static_cast<KROSurface*>(Deps()[i]);
}
double FilletSurfaceImpl::GetSupportValue(int i) const {
  if (i != 0 && i != 1) KRORaiseGeoObIn("GeoObInIndex", "a fillet surface has supports 0 and 1");
  return _value[i];
}
// The circle through the iso's two ends and its middle.
KROMathCircle FilletSurfaceImpl::GetIsoCircle(double u) const {
  if (!_circular) KRORaiseGeoObIn("GeoObInNotCircular", "the isos of this fillet surface are not circles");
  KROMathPoint p[3];
  for (int k = 0; k < 3; ++k) Evaluate(u, _v.cur0 + 0.5 * k * (_v.cur1 - _v.cur0), &p[k]);
  const KROMathVector a = p[0] - p[1], b = p[2] - p[1], n = a ^ b;
  const double nn = n * n;
  if (!(nn > 0.0)) KRORaiseGeoObIn("GeoObInNotCircular", "the iso degenerates to a point or a segment here");
  // Circumcentre of the triangle, from p[1].
  const KROMathVector c = ((b ^ n) * (a * a) + (n ^ a) * (b * b)) / (2.0 * nn);
  const KROMathPoint centre = p[1] + c;
  const KROMathVector first = p[0] - centre;
  const KROMathDirection x(first), z(n), y(z ^ x);
  return KROMathCircle(KROMathAxis(centre, x, y, z), first.Norm());
}
KROGeometry* FilletSurfaceImpl::CopyInto(CopyContext& ctx) const {
  KROSurface* s0 = static_cast<KROSurface*>(ctx.ImageOf(GetSupport(0)));
  KROSurface* s1 = static_cast<KROSurface*>(ctx.ImageOf(GetSupport(1)));
  Handle(Geom2d_Curve) tracks[2];
  for (int i = 0; i < 2; ++i)
    if (!_track[i].IsNull()) tracks[i] = Handle(Geom2d_Curve)::DownCast(_track[i]->Copy());
  return new (ctx.Target())
      FilletSurfaceImpl(ctx.Target(), CopyCore(ctx), s0, _value[0], s1, _value[1], _circular, tracks, _trackMap);
}

}  // namespace kro_kernel

void KRONurbsSurface::SetPoles(const KROMathGridOfPoints& grid) {
  if (grid.GetNbPointsInU() != GetNbUPoles() || grid.GetNbPointsInV() != GetNbVPoles())
    KRORaiseGeoObIn("GeoObInIndex", "the grid does not match the poles");
  for (int i = 1; i <= GetNbUPoles(); ++i)
    for (int j = 1; j <= GetNbVPoles(); ++j) SetPole(i, j, grid.GetPoint(i, j));
}
