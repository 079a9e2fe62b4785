/*
 * Computes tangent directions shared by two surfaces at a given pair of parameters, either at
 * construction, with the results kept for indexed reading, or through a static call that keeps no
 * state and reports failure by its return value.
 */
#include "KROTangentSurSurSingular.h"

#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "intersection/KROSurSurIntersector.h"

KROTangentSurSurSingular::KROTangentSurSurSingular(KROGeoFactory* factory, KROSurface* s1, const KROSurParam& uv1,
                                                   KROSurface* s2, const KROSurParam& uv2)
    : KROGeoOperator(factory), _s1(s1), _s2(s2), _uv1(uv1), _uv2(uv2), _count(0), _dirs{} {
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  if (!uv1.IsValuable() || !uv2.IsValuable()) KRORaiseGeoOpIn("GeoOpInParam", "a surface parameter is not set");
  Run();
}

KROTangentSurSurSingular::~KROTangentSurSurSingular() = default;

void KROTangentSurSurSingular::Run() {
  _count = 0;
  // Cleared first, so that if the computation throws, the operator stays marked as not run.
  SetRun(false);
  _count = kro_platform::SingularTangents(_s1, _uv1.GetU(), _uv1.GetV(), _s2, _uv2.GetU(), _uv2.GetV(), _dirs);
  SetRun(true);
}

int KROTangentSurSurSingular::GetNumberOfTangents() const {
  CheckRun();
  return _count;
}

void KROTangentSurSurSingular::GetTangent(int i, double& du1, double& dv1) const {
  double du2, dv2;
  GetTangent(i, du1, dv1, du2, dv2);
}

void KROTangentSurSurSingular::GetTangent(int i, double& du1, double& dv1, double& du2, double& dv2) const {
  CheckRun();
  // Indices start at 1: with a count of 2, i = 2 reads row 1 of _dirs and i = 3 raises, as does
  // every index when the count is 0.
  if (i < 1 || i > _count) KRORaiseGeoOpIn("GeoOpInIndex", "no tangent of that index");
  du1 = _dirs[i - 1][0];
  dv1 = _dirs[i - 1][1];
  du2 = _dirs[i - 1][2];
  dv2 = _dirs[i - 1][3];
}

// Returns -1 both for the input the constructor raises on, leaving dirs untouched, and for a
// failure reported by the computation.
int KROTangentSurSurSingular::TryTangents(const KROSurface* s1, const KROSurParam& uv1, const KROSurface* s2,
                                          const KROSurParam& uv2, double dirs[2][4]) {
  if (!s1 || !s2 || !uv1.IsValuable() || !uv2.IsValuable()) return -1;
  kro_platform::SingularTangentsFailure failure = kro_platform::SingularTangentsFailure::None;
  const int n =
      kro_platform::TrySingularTangents(s1, uv1.GetU(), uv1.GetV(), s2, uv2.GetU(), uv2.GetV(), dirs, &failure);
  return failure == kro_platform::SingularTangentsFailure::None ? n : -1;
}
