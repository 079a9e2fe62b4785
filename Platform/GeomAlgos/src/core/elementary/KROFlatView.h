#ifndef KROFlatView_h
#define KROFlatView_h
// Internal: a plane seen through offsets. An offset of a plane is the same
// plane moved along its normal: it keeps the plane's parameters, and every
// point moves by one and the same vector. The closed forms written for a
// plane then hold for its offsets (and offsets of those).
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROPlane;
class KROSurface;

namespace kro_platform {

struct KROFlatView {
  const KROPlane* root = nullptr;  // the plane under the offsets
  KROMathVector shift;             // from the root's point to the surface's at the same parameters
  KROMathPoint origin;             // a point of the surface
  KROMathVector normal;            // unit
  // The signed height of p over the surface, along `normal`.
  double Height(const KROMathPoint& p) const { return (p - origin) * normal; }
  // The parameters of the foot of p on the surface (the plane's affine map
  // inverted by its normal equations); false for a degenerate map.
  bool Params(const KROMathPoint& p, double& u, double& v) const;

  KROMathPoint at00;  // the surface's point at (0, 0)
  KROMathVector du, dv;  // its constant derivatives
  double uu = 0.0, uv = 0.0, vv = 0.0, det = 0.0;
};

// True when s is a plane or an offset of one (through any number of
// offsets); out then describes it.
bool FlatOf(const KROSurface* s, KROFlatView& out);

}  // namespace kro_platform
#endif
