#include "core/elementary/KROElementaryInverse.h"

#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <cmath>
#include <variant>

#include "KROGeomOCCT.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {

struct KROElementaryInverse::Data {
  GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
  // The one surface of the kind answered by the adaptor.
  std::variant<std::monostate, gp_Pln, gp_Cylinder, gp_Cone, gp_Sphere, gp_Torus> surface;
  GeomAdaptor_Surface adaptor;
  KROSurfaceMap map;
  double uPeriod = 0.0, vPeriod = 0.0;
};

KROElementaryInverse::KROElementaryInverse(const KROSurface* surface) {
  Handle(Geom_Surface) g;
  auto d = std::make_unique<Data>();
  if (!surface || !KROGetOCCTSurface(surface, g, d->map)) return;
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
