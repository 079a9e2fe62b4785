#include "core/elementary/KROElementaryInverse.h"

#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <cmath>
#include <variant>

#include "KROGeomOCCT.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {

namespace {

// +1 when the frame's X ^ Y is its main direction (OCCT's normal of an
// elementary surface on it is then the outward one), -1 otherwise.
double FrameSign(const gp_Ax3& ax) { return ax.Direct() ? 1.0 : -1.0; }

// The elementary surface whose point at every (U, V) is the offset's point
// there: the offset of a plane is the plane moved along its normal, of a
// cylinder, sphere or ring torus the surface on the same frame with another
// radius, of a cone the cone of the same half-angle on the frame moved
// along its axis (over a box that keeps to one nappe). Null for other
// offsets, and for those that reach or pass a centre of curvature (the
// equivalent would run the other way or degenerate). [V0, V1] is the box's
// range of OCCT's V.
Handle(Geom_Surface) EquivalentOfOffset(const Handle(Geom_Surface)& g, double V0, double V1) {
  Handle(Geom_OffsetSurface) offset = Handle(Geom_OffsetSurface)::DownCast(g);
  if (offset.IsNull()) return Handle(Geom_Surface)();
  const Handle(Geom_Surface) base = offset->BasisSurface();
  const double d = offset->Offset();
  if (Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(base)) {
    gp_Ax3 ax = pl->Position();
    const gp_Vec n = gp_Vec(ax.Direction()) * FrameSign(ax);
    ax.SetLocation(ax.Location().Translated(n * d));
    return new Geom_Plane(ax);
  }
  if (Handle(Geom_CylindricalSurface) cy = Handle(Geom_CylindricalSurface)::DownCast(base)) {
    const double r = cy->Radius() + FrameSign(cy->Position()) * d;
    if (!(r > ga::kRelativeRounding * cy->Radius())) return Handle(Geom_Surface)();
    return new Geom_CylindricalSurface(cy->Position(), r);
  }
  if (Handle(Geom_SphericalSurface) sp = Handle(Geom_SphericalSurface)::DownCast(base)) {
    const double r = sp->Radius() + FrameSign(sp->Position()) * d;
    if (!(r > ga::kRelativeRounding * sp->Radius())) return Handle(Geom_Surface)();
    return new Geom_SphericalSurface(sp->Position(), r);
  }
  if (Handle(Geom_ToroidalSurface) to = Handle(Geom_ToroidalSurface)::DownCast(base)) {
    const double major = to->MajorRadius(), minor = to->MinorRadius();
    const double r = minor + FrameSign(to->Position()) * d;
    // A ring torus offset into a ring torus: the normal is the tube's
    // outward one all round.
    if (!(minor < major) || !(r > ga::kRelativeRounding * minor) || !(r < major)) return Handle(Geom_Surface)();
    return new Geom_ToroidalSurface(to->Position(), major, r);
  }
  if (Handle(Geom_ConicalSurface) co = Handle(Geom_ConicalSurface)::DownCast(base)) {
    if (!std::isfinite(V0) || !std::isfinite(V1)) return Handle(Geom_Surface)();
    const double a = co->SemiAngle(), R = co->RefRadius();
    // The radius R + V sin a of the parallels keeps its sign over the box
    // (the normal turns over at the apex).
    const double r0 = R + V0 * std::sin(a), r1 = R + V1 * std::sin(a);
    if (!(r0 * r1 > 0.0)) return Handle(Geom_Surface)();
    const double side = FrameSign(co->Position()) * (r0 > 0.0 ? 1.0 : -1.0);
    const double radius = R + side * d * std::cos(a);
    if (!(radius >= 0.0)) return Handle(Geom_Surface)();
    gp_Ax3 ax = co->Position();
    ax.SetLocation(ax.Location().Translated(gp_Vec(ax.Direction()) * (-side * d * std::sin(a))));
    return new Geom_ConicalSurface(ax, a, radius);
  }
  return Handle(Geom_Surface)();
}

}  // namespace

struct KROElementaryInverse::Data {
  GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
  // The one surface of the kind answered by the adaptor.
  std::variant<std::monostate, gp_Pln, gp_Cylinder, gp_Cone, gp_Sphere, gp_Torus> surface;
  GeomAdaptor_Surface adaptor;
  KROSurfaceMap map;
  double uPeriod = 0.0, vPeriod = 0.0;
};

bool KROGetElementaryOCCTSurface(const KROSurface* surface, Handle(Geom_Surface)& occt, KROSurfaceMap& map) {
  if (!surface || !KROGetOCCTSurface(surface, occt, map) || occt.IsNull()) return false;
  if (occt->DynamicType() != STANDARD_TYPE(Geom_OffsetSurface)) return true;
  ::KROSurLimits max;
  surface->GetMaxLimits(max);
  double u0, u1, v0, v1, U0, U1, V0, V1;
  max.GetExtremities(u0, u1, v0, v1);
  map.ToOCCT(u0, v0, U0, V0);
  map.ToOCCT(u1, v1, U1, V1);
  try {
    const Handle(Geom_Surface) equivalent = EquivalentOfOffset(occt, std::min(V0, V1), std::max(V0, V1));
    if (!equivalent.IsNull()) occt = equivalent;
  } catch (const Standard_Failure&) {
  }
  return true;
}

KROElementaryInverse::KROElementaryInverse(const KROSurface* surface) {
  Handle(Geom_Surface) g;
  auto d = std::make_unique<Data>();
  if (!KROGetElementaryOCCTSurface(surface, g, d->map)) return;
  try {
    d->adaptor.Load(g);
    const GeomAdaptor_Surface& a = d->adaptor;
    d->type = a.GetType();
    switch (d->type) {
      case GeomAbs_Plane: d->surface = a.Plane(); break;
      case GeomAbs_Cylinder: d->surface = a.Cylinder(); break;
      case GeomAbs_Cone: d->surface = a.Cone(); break;
      case GeomAbs_Sphere: d->surface = a.Sphere(); break;
      case GeomAbs_Torus: d->surface = a.Torus(); break;
      default: return;
    }
  } catch (const Standard_Failure&) {
    return;
  }
  d->uPeriod = surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
  d->vPeriod = surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0;
  _data = std::move(d);
}

KROElementaryInverse::~KROElementaryInverse() = default;

const GeomAdaptor_Surface* KROElementaryInverse::Adaptor() const { return _data ? &_data->adaptor : nullptr; }

const KROSurfaceMap* KROElementaryInverse::Map() const { return _data ? &_data->map : nullptr; }

bool KROElementaryInverse::IsPlane() const { return _data && _data->type == GeomAbs_Plane; }

void KROElementaryInverse::SingularPoints(std::vector<KROMathPoint>* spherePoles,
                                          std::vector<KROMathPoint>* apexes) const {
  if (!_data) return;
  if (_data->type == GeomAbs_Sphere && spherePoles) {
    const gp_Sphere& sph = std::get<gp_Sphere>(_data->surface);
    const gp_Vec n = gp_Vec(sph.Position().Direction()) * sph.Radius();
    spherePoles->push_back(FromOCCT(sph.Location().Translated(n)));
    spherePoles->push_back(FromOCCT(sph.Location().Translated(-n)));
  } else if (_data->type == GeomAbs_Cone && apexes) {
    apexes->push_back(FromOCCT(std::get<gp_Cone>(_data->surface).Apex()));
  }
}

bool KROElementaryInverse::Params(const KROMathPoint& p, double& u, double& v, bool seeded) const {
  if (!_data) return false;
  const Data& d = *_data;
  const gp_Pnt q(p.GetX(), p.GetY(), p.GetZ());
  double U = 0.0, V = 0.0;
  // On a pole or an apex the angle is undetermined: the seed's stays.
  bool angleFree = false;
  // Coordinates in the surface's own frame, for the plane, the cylinder and
  // the sphere.
  auto local = [&](const gp_Ax3& ax, double& x, double& y, double& z) {
    const gp_XYZ w = q.XYZ() - ax.Location().XYZ();
    x = w.Dot(ax.XDirection().XYZ());
    y = w.Dot(ax.YDirection().XYZ());
    z = w.Dot(ax.Direction().XYZ());
  };
  auto angle = [](double y, double x) {
    double a = std::atan2(y, x);
    return a < 0.0 ? a + 2.0 * M_PI : a;
  };
  double x, y, z;
  switch (d.type) {
    case GeomAbs_Plane:
      local(std::get<gp_Pln>(d.surface).Position(), U, V, z);
      break;
    case GeomAbs_Cylinder:
      local(std::get<gp_Cylinder>(d.surface).Position(), x, y, V);
      U = angle(y, x);
      break;
    case GeomAbs_Cone: {
      const gp_Cone& cone = std::get<gp_Cone>(d.surface);
      ElSLib::Parameters(cone, q, U, V);
      angleFree = gp_Lin(cone.Axis()).Distance(q) <= kro_platform::ga::kRelativeRounding * (1.0 + cone.RefRadius());
      break;
    }
    case GeomAbs_Sphere: {
      const gp_Sphere& sph = std::get<gp_Sphere>(d.surface);
      local(sph.Position(), x, y, z);
      const double rho = std::hypot(x, y);
      U = angle(y, x);
      V = std::atan2(z, rho);
      angleFree = rho <= kro_platform::ga::kRelativeRounding * sph.Radius();
      break;
    }
    default: ElSLib::Parameters(std::get<gp_Torus>(d.surface), q, U, V); break;
  }
  double nu, nv;
  d.map.FromOCCT(U, V, nu, nv);
  if (seeded) {
    if (angleFree) {
      // The angle is u on our spheres and cones unless the map exchanges.
      if (d.map.exchange)
        nv = v;
      else
        nu = u;
    }
    if (d.uPeriod > 0.0) nu += std::round((u - nu) / d.uPeriod) * d.uPeriod;
    if (d.vPeriod > 0.0) nv += std::round((v - nv) / d.vPeriod) * d.vPeriod;
  }
  u = nu;
  v = nv;
  return true;
}

}  // namespace kro_platform
