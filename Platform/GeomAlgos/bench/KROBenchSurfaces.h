#ifndef KROBenchSurfaces_h
#define KROBenchSurfaces_h
// Shared by the timing programs: a surface/surface intersection run with
// its curves built and removed again, and the OCCT surface behind one of
// ours, trimmed to its current limits, for the peer's intersection.
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>

#include <algorithm>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROIntersectionSurSur.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_bench {

// One intersection of a and b, its curves built and removed, their memory
// given back; the number of curves.
inline int IntersectOnce(KROGeoFactory* f, KROSurface* a, KROSurface* b, bool build) {
  KROIntersectionSurSur* op = CreateIntersection(f, a, b, 0, 1);
  const int curves = op->GetNumberOfCurves();
  if (build) {
    std::vector<KROEdgeCurve*> made;
    op->BeginningCurve();
    while (op->NextCurve()) made.push_back(op->GetEdgeCurve());
    for (KROEdgeCurve* e : made) f->Remove(e, 0);
  }
  delete op;
  // As a host that holds no removed object any longer: their memory goes
  // back (timed with the rest).
  f->ReclaimRemoved();
  return curves;
}

// The OCCT surface of ours trimmed to its current limits.
inline Handle(Geom_Surface) Trimmed(const KROSurface* s) {
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  kro_platform::KROGetOCCTSurface(s, g, map);
  KROSurLimits l;
  s->GetLimits(l);
  double u[2], v[2];
  map.ToOCCT(l.GetUMin(), l.GetVMin(), u[0], v[0]);
  map.ToOCCT(l.GetUMax(), l.GetVMax(), u[1], v[1]);
  return new Geom_RectangularTrimmedSurface(g, std::min(u[0], u[1]), std::max(u[0], u[1]), std::min(v[0], v[1]),
                                            std::max(v[0], v[1]));
}

}  // namespace kro_bench
#endif
