#ifndef KROElementaryInverse_h
#define KROElementaryInverse_h
// Parameters of a point lying on a plane, cylinder, cone, sphere or torus
// of the kernel, or on an offset of one (the same kind of surface with
// other parameters), in closed form (no iteration). Other surfaces answer
// false, and the callers project numerically.
#include <Geom_Surface.hxx>

#include <memory>
#include <vector>

#include "KROMathPoint.h"

class KROSurface;
class GeomAdaptor_Surface;

namespace kro_platform {

struct KROSurfaceMap;

// The OCCT surface behind a surface of our kernel and the map of our
// parameters to its own, an offset of a plane, cylinder, cone, sphere or
// ring torus read as the elementary surface it is (same parameters, same
// points). False when the kernel has no OCCT surface for it.
bool KROGetElementaryOCCTSurface(const KROSurface* surface, Handle(Geom_Surface)& occt, KROSurfaceMap& map);

class KROElementaryInverse {
 public:
  explicit KROElementaryInverse(const KROSurface* surface);
  ~KROElementaryInverse();
  KROElementaryInverse(const KROElementaryInverse&) = delete;
  KROElementaryInverse& operator=(const KROElementaryInverse&) = delete;

  bool IsValid() const { return _data != nullptr; }
  // The surface's (u, v) of the foot of p. With a seed, periodic parameters
  // are moved by whole periods next to it, and where the parameter is
  // undetermined (on a pole or an apex) the seed's is kept.
  bool Params(const KROMathPoint& p, double& u, double& v, bool seeded) const;
  // The OCCT surface behind an elementary surface and the map of our
  // parameters to its own, looked up once here for every user of the
  // operator; null for other surfaces.
  const GeomAdaptor_Surface* Adaptor() const;
  const KROSurfaceMap* Map() const;
  // True for a plane (or an offset of one).
  bool IsPlane() const;
  // The poles of a sphere and the apex of a cone (or of their offsets),
  // appended; nothing for other surfaces.
  void SingularPoints(std::vector<KROMathPoint>* spherePoles, std::vector<KROMathPoint>* apexes) const;

 private:
  struct Data;
  std::unique_ptr<Data> _data;
};

}  // namespace kro_platform
#endif
