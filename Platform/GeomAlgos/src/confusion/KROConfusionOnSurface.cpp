// Coincidence of two points on a surface.
#include "KROConfusionOnSurface.h"

#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROOperatorHelpers.h"

KROConfusionOnSurface::KROConfusionOnSurface(KROGeoFactory* factory, KROPoint* first, KROPoint* second,
                                             double tolerance, KROSurface* surface)
    : KROGeoOperator(factory), _points{first, second}, _surface(surface) {
  if (!first || !second) KRORaiseGeoOpIn("GeoOpInNullPoint", "a point to compare is null");
  if (tolerance < 0.0) KRORaiseGeoOpIn("GeoOpInTolerance", "the tolerance is negative");
  // Zero is accepted and means the operator keeps its own tolerance; unlike a negative value, it
  // raises nothing.
  if (tolerance > 0.0) SetTolerance(tolerance);
}

KROConfusionOnSurface::~KROConfusionOnSurface() = default;

// Finds the place to compare in order of preference: the surface at the point's own parameters on
// it, then the surface at parameters found from the position within the maximal limits, and last
// the bare position. The last also serves when no surface is given.
KROMathPoint KROConfusionOnSurface::Where(KROPoint* point) const {
  const KROMathPoint position = point->GetMathPoint();
  if (!_surface) return position;
  KROSurParam uv;
  if (point->GetSurParamOn(_surface, uv)) return _surface->EvalPoint(uv);
  KROSurLimits maximal;
  _surface->GetMaxLimits(maximal);
  if (_surface->GetParamOfPoint(position, uv, &maximal)) return _surface->EvalPoint(uv);
  return position;
}

void KROConfusionOnSurface::Run() {
  // The distance is measured straight through space, not along the surface.
  _distance = Where(_points[0]).DistanceTo(Where(_points[1]));
  SetRun(true);
}

// Runs the operator on first use, so a deferred one can be queried directly; a distance equal to
// the tolerance counts as confused.
int KROConfusionOnSurface::IsConfused() {
  if (!HasRun()) Run();
  return _distance <= GetTolerance() ? 1 : 0;
}

double KROConfusionOnSurface::GetDistance() {
  if (!HasRun()) Run();
  return _distance;
}

KROConfusionOnSurface* CreateConfusionOnSurface(KROPoint* first, KROPoint* second, double tolerance,
                                                KROSurface* surface, KROSkillValue skill) {
  // Checked here as well as in the constructor, because first is dereferenced for its factory
  // before the constructor is reached.
  if (!first || !second) KRORaiseGeoOpIn("GeoOpInNullPoint", "a point to compare is null");
  KROGeoFactory* factory = first->GetFactory();
  // A failed run deletes the operator before the error goes on.
  return kro_platform::ga::RunUnlessDeferred(new KROConfusionOnSurface(factory, first, second, tolerance, surface), skill);
}
