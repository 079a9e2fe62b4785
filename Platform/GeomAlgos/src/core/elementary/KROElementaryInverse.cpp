#include "core/elementary/KROElementaryInverse.h"

#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <cmath>

#include "KROGeomOCCT.h"
#include "KROSurface.h"

namespace kro_platform {

struct KROElementaryInverse::Data {
  GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
  gp_Pln pln;
  gp_Cylinder cyl;
  gp_Cone cone;
  gp_Sphere sph;
  gp_Torus tor;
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
      case GeomAbs_Plane: d->pln = a.Plane(); break;
      case GeomAbs_Cylinder: d->cyl = a.Cylinder(); break;
      case GeomAbs_Cone: d->cone = a.Cone(); break;
      case GeomAbs_Sphere: d->sph = a.Sphere(); break;
      case GeomAbs_Torus: d->tor = a.Torus(); break;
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
      local(d.pln.Position(), U, V, z);
      break;
    case GeomAbs_Cylinder:
      local(d.cyl.Position(), x, y, V);
      U = angle(y, x);
      break;
    case GeomAbs_Cone: {
      ElSLib::Parameters(d.cone, q, U, V);
      const gp_Ax1& ax = d.cone.Axis();
      angleFree = gp_Lin(ax).Distance(q) <= 1.0e-12 * (1.0 + d.cone.RefRadius());
      break;
    }
    case GeomAbs_Sphere: {
      local(d.sph.Position(), x, y, z);
      const double rho = std::hypot(x, y);
      U = angle(y, x);
      V = std::atan2(z, rho);
      angleFree = rho <= 1.0e-12 * d.sph.Radius();
      break;
    }
    default: ElSLib::Parameters(d.tor, q, U, V); break;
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
