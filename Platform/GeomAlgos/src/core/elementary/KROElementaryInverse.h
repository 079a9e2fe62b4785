#ifndef KROElementaryInverse_h
#define KROElementaryInverse_h
// Parameters of a point lying on a plane, cylinder, cone, sphere or torus
// of the kernel, in closed form (no iteration). Other surfaces answer
// false, and the callers project numerically.
#include <memory>

#include "KROMathPoint.h"

class KROSurface;
class GeomAdaptor_Surface;

namespace kro_platform {

struct KROSurfaceMap;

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

 private:
  struct Data;
  std::unique_ptr<Data> _data;
};

}  // namespace kro_platform
#endif
