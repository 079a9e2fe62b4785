#ifndef KROSurTo2DMapping_h
#define KROSurTo2DMapping_h
// Surfaces laid flat: a 2D mapping carries the points of a surface, within
// its limits, to a plane by an isometry (exactly, or within the length
// resolution), so that a curve drawn in the plane can be carried onto
// another surface with its lengths kept.
#include "KROGeomAlgosExport.h"
#include "KROSurLimits.h"

#include <vector>

class KROGeoFactory;
class KROSurface;

// One surface laid flat, over the limits it was made for. Its state:
//   0  exact: a plane (its own orthonormal coordinates), a cylinder or a
//      cone developed from its seam (angle 0 of its axis system);
//   1  within the resolution: any other surface that lies within the length
//      resolution of a plane over the limits (decided on pieces of the
//      limits split until each is decided), read in that plane;
//   2  unusable: the surface cannot be laid flat (a sphere, a torus, a
//      curved spline); Map and Unmap answer false.
// A factor of -1 mirrors the flat image (its first coordinate changes sign):
// the surface seen from its other side.
class KRO_GEOMALGOS_EXPORT KROSurTo2DMapping {
 public:
  ~KROSurTo2DMapping();
  KROSurTo2DMapping(const KROSurTo2DMapping&) = delete;
  KROSurTo2DMapping& operator=(const KROSurTo2DMapping&) = delete;

  int GetState() const { return _state; }
  KROSurface* GetSurface() const { return _surface; }
  double GetFactor() const { return _factor; }
  const KROSurLimits& GetLimits() const { return _limits; }
  // The flat image of S(u, v) and its derivatives in u and v (either may be
  // null); false in state 2 or where the surface gives no value.
  bool Map(double u, double v, double xy[2], double du[2] = nullptr, double dv[2] = nullptr) const;
  // The parameters (u, v) whose image is xy: within the limits (periodic
  // directions aside) when there are some, else the nearest; false in state
  // 2, beyond a cone's developed sector or where the inverse is not found.
  bool Unmap(const double xy[2], double uv[2]) const;
  // The placement of the flat image in the plane its global mapping shares
  // among its surfaces: image = R(angle) (own image) + (tx, ty), the own
  // image mirrored first when the factor is -1. The identity unless a global
  // mapping placed it against surfaces mapped before it.
  void GetPlacement(double& angle, double& tx, double& ty) const;
  // The image before the placement (mirrored by the factor), with its
  // derivatives (either may be null); false as Map.
  bool OwnImage(double u, double v, double xy[2], double du[2] = nullptr, double dv[2] = nullptr) const;

 private:
  friend class KROSurTo2DGlobalMapping;
  KROSurTo2DMapping(KROGeoFactory* factory, KROSurface* surface, double factor, const KROSurLimits& limits);
  enum Kind { kAffine, kCone, kFlat, kNone };

  KROSurface* _surface;
  double _factor;
  KROSurLimits _limits;
  int _state = 2;
  Kind _kind = kNone;
  double _resolution;
  // Affine kinds (planes, cylinders, flat surfaces' reference): image =
  // _origin + _jac (u - _u0, v - _v0) before mirroring; the reference
  // plane's frame for a flat surface.
  double _u0 = 0.0, _v0 = 0.0, _origin[2] = {0.0, 0.0}, _jac[4] = {1.0, 0.0, 0.0, 1.0};
  double _plane[9] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0};  // origin, e1, e2
  // A cone: radius at the axis origin, sine of the half-angle, the angle
  // per unit of u.
  double _coneR0 = 0.0, _coneSin = 0.0, _anglePerU = 1.0;
  // The placement in the shared plane: angle, its cosine and sine, shift.
  double _angle = 0.0, _cos = 1.0, _sin = 0.0, _shift[2] = {0.0, 0.0};
  void SetPlacement(double angle, double tx, double ty);
};

// Lays the surfaces of a host's shell flat in one plane: one 2D mapping per
// (surface, factor, limits), each made afresh and owned by the caller. The
// mappings share a placement: the first surface mapped keeps its own flat
// frame; each later one is turned and moved so that, where the border of its
// limits runs along the border of a surface mapped before (within the length
// resolution), both give the same image there; a surface mapped again with
// the same factor takes the placement it had. A surface whose border meets
// none of those before it, or that cannot be fitted onto them by a turn and
// a move within the resolution (their join does not lie flat), keeps its own
// frame. The surfaces are read when mapped and remembered only by identity.
class KRO_GEOMALGOS_EXPORT KROSurTo2DGlobalMapping {
 public:
  // A null factory raises KROGeoOpInError.
  explicit KROSurTo2DGlobalMapping(KROGeoFactory* factory);
  ~KROSurTo2DGlobalMapping();
  KROSurTo2DGlobalMapping(const KROSurTo2DGlobalMapping&) = delete;
  KROSurTo2DGlobalMapping& operator=(const KROSurTo2DGlobalMapping&) = delete;
  // A new mapping of the surface over the limits (empty limits: its
  // current limits), placed as above. A null or foreign surface, a factor
  // other than +1 or -1, limits that are not finite raise KROGeoOpInError;
  // a surface that cannot be laid flat gives a mapping of state 2 (never
  // placed, and no border for those after it).
  KROSurTo2DMapping* CreateMapping(KROSurface* surface, double factor, const KROSurLimits& limits);

 private:
  struct Placed;
  KROGeoFactory* _factory;
  std::vector<Placed> _placed;
};
#endif
