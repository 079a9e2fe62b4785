/*
 * Cuts a surface's maximal limits to a window of one model size either side of a parameter point,
 * then pulls degenerate sides inwards by the resolution.
 */
#include "KROSurfaceValidBox.h"

#include <algorithm>

#include "KROGeoFactory.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

int GetSurfaceValidMaxBox(const KROSurface* surface, const KROSurParam& around, KROSurLimits& box) {
  if (!surface) return 0;
  KROSurLimits max;
  surface->GetMaxLimits(max);
  // Filled before the factory is checked, so a return of 0 for a missing factory still leaves the
  // maximal limits in box.
  box = max;
  KROGeoFactory* f = surface->GetFactory();
  if (!f) return 0;
  double u0, u1, v0, v1;
  max.GetExtremities(u0, u1, v0, v1);
  const double size = f->GetModelSize(), r = f->GetResolution();
  u0 = std::max(u0, around.GetU() - size);
  u1 = std::min(u1, around.GetU() + size);
  v0 = std::max(v0, around.GetV() - size);
  v1 = std::min(v1, around.GetV() + size);
  // Off the poles: a side collapsing to one point is moved inwards.
  if (surface->IsDegenerateSide(KROSurParam(u0, v0), KROSurParam(u1, v0))) v0 += r;
  if (surface->IsDegenerateSide(KROSurParam(u0, v1), KROSurParam(u1, v1))) v1 -= r;
  // The u sides are tested between v0 and v1 as already moved above.
  if (surface->IsDegenerateSide(KROSurParam(u0, v0), KROSurParam(u0, v1))) u0 += r;
  if (surface->IsDegenerateSide(KROSurParam(u1, v0), KROSurParam(u1, v1))) u1 -= r;
  box.SetLimits(u0, u1, v0, v1);
  return 1;
}
