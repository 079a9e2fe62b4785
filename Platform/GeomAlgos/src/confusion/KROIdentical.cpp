#include "KROIdentical.h"

#include <cmath>

#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "KROAxialSurface.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROInputChecks.h"
#include "core/subdivision/KROLargestDistance.h"

using namespace kro_platform;

namespace {

// Closed form for two elementary surfaces of one kind: 1 when they are the
// same surface within tol, 0 when not, -1 when the pair is not one of them.
// `extent` is the size of the parts compared (a tilt of the axes shows over
// it).
int SameElementary(const KROSurface* a, const KROSurface* b, double tol, double extent) {
  const bool sph = a->IsATypeOf(KROTypeSphere) && b->IsATypeOf(KROTypeSphere);
  const bool cyl = a->IsATypeOf(KROTypeCylinder) && b->IsATypeOf(KROTypeCylinder);
  const bool tor = a->IsATypeOf(KROTypeTorus) && b->IsATypeOf(KROTypeTorus);
  if (!sph && !cyl && !tor) return -1;
  const KROMathAxis xa = static_cast<const KROAxialSurface*>(a)->GetAxis();
  const KROMathAxis xb = static_cast<const KROAxialSurface*>(b)->GetAxis();
  const KROMathVector da = xa.GetThirdDirection(), db = xb.GetThirdDirection();
  const KROMathVector shift = xb.GetOrigin() - xa.GetOrigin();
  if (sph) {
    const double ra = static_cast<const KROSphere*>(a)->GetRadius(), rb = static_cast<const KROSphere*>(b)->GetRadius();
    return shift.Norm() + std::fabs(ra - rb) <= tol ? 1 : 0;
  }
  const double tilt = (da ^ db).Norm();
  if (cyl) {
    const double ra = static_cast<const KROCylinder*>(a)->GetRadius(),
                 rb = static_cast<const KROCylinder*>(b)->GetRadius();
    const double apart = (shift - da * (shift * da)).Norm();  // distance between the axes at A's origin
    return apart + std::fabs(ra - rb) + tilt * extent <= tol ? 1 : 0;
  }
  const KROTorus* ta = static_cast<const KROTorus*>(a);
  const KROTorus* tb = static_cast<const KROTorus*>(b);
  const double err = shift.Norm() + std::fabs(ta->GetMajorRadius() - tb->GetMajorRadius()) +
                     std::fabs(ta->GetMinorRadius() - tb->GetMinorRadius()) +
                     tilt * (ta->GetMajorRadius() + ta->GetMinorRadius());
  return err <= tol ? 1 : 0;
}

}  // namespace

KROIdentical::KROIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2)
    : KROGeoOperator(factory), _s{s1, s2} {
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  ga::CheckSurfaceInput(s1);
  ga::CheckSurfaceInput(s2);
}

KROIdentical::~KROIdentical() = default;

void KROIdentical::SetLimits(const KROSurLimits& limits1, const KROSurLimits& limits2) {
  ga::CheckLimitsInput(limits1);
  ga::CheckLimitsInput(limits2);
  _l[0] = limits1;
  _l[1] = limits2;
  SetRun(false);
}

void KROIdentical::Run() {
  _identical = 0;
  _orientation = 0;
  const double res = GetTolerance();
  KROSurLimits lim[2] = {LimitsOr(_s[0], _l[0]), LimitsOr(_s[1], _l[1])};
  int sign = 0;
  bool same = true;
  // Each part, sampled, lies on the other surface (over its maximal limits),
  // with normals agreeing everywhere in one sense.
  for (int k = 0; k < 2 && same; ++k) {
    const KROSurface* a = _s[k];
    const KROSurface* b = _s[1 - k];
    KROSurLimits ml;
    b->GetMaxLimits(ml);
    const int n = 7;
    double u = 0.0, v = 0.0;
    bool seeded = false;
    for (int i = 0; i < n && same; ++i) {
      for (int j = 0; j < n && same; ++j) {
        double ua = lim[k].GetUMin() + (lim[k].GetUMax() - lim[k].GetUMin()) * (i + 0.5) / n;
        double va = lim[k].GetVMin() + (lim[k].GetVMax() - lim[k].GetVMin()) * (j + 0.5) / n;
        KROMathPoint p;
        KROMathVector au, av;
        a->Evaluate(ua, va, &p, &au, &av);
        double d = ProjectOnSurface(b, p, u, v, ml, seeded, res);
        seeded = d >= 0.0;
        if (d < 0.0 || d > res) {
          same = false;
          break;
        }
        KROMathPoint q;
        KROMathVector bu, bv;
        b->Evaluate(u, v, &q, &bu, &bv);
        KROMathVector na = au ^ av, nb = bu ^ bv;
        double c = na * nb;
        if (na.Norm() <= 0.0 || nb.Norm() <= 0.0) continue;  // a pole tells nothing
        int s = c > 0.0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) same = false;
      }
    }
  }
  // The samples agree: the largest distance, decided by subdivision of each
  // part against the other surface, settles it.
  KROMathBox extentBox;
  _s[0]->GetBoundingBox(extentBox, &lim[0]);
  const int closed = same ? SameElementary(_s[0], _s[1], res, extentBox.GetDiagonalLength()) : -1;
  if (closed >= 0) same = closed == 1;
  for (int k = 0; k < 2 && same && sign != 0 && closed < 0; ++k) {
    KROSurLimits ml;
    _s[1 - k]->GetMaxLimits(ml);
    same = ga::SurfaceWithin(_s[k], lim[k], _s[1 - k], ml, res);
  }
  if (same && sign != 0) {
    _identical = 1;
    _orientation = sign;
  }
  SetRun(true);
}

int KROIdentical::IsIdentical() {
  if (!HasRun()) Run();
  return _identical;
}

int KROIdentical::GetOrientation() {
  if (!HasRun()) Run();
  return _orientation;
}

KROIdentical* CreateIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2, int skill) {
  // A failed run deletes the operator before the error goes on.
  return kro_platform::ga::RunUnlessDeferred(new KROIdentical(factory, s1, s2), skill);
}

int KROIntersectionIsNull(const KROSurface* s1, const KROSurface* s2, const KROSurParam& p1, const KROSurParam& p2) {
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  KROGeoFactory* f = s1->GetFactory();
  const double ang = ga::AngularResolution(f);
  KROMathPoint p;
  KROMathVector a, b, c, d;
  s1->Evaluate(p1.GetU(), p1.GetV(), &p, &a, &b);
  s2->Evaluate(p2.GetU(), p2.GetV(), &p, &c, &d);
  KROMathVector n1 = a ^ b, n2 = c ^ d;
  if (n1.Normalize() <= KROEpsg || n2.Normalize() <= KROEpsg) return 1;
  return (n1 ^ n2).Norm() <= std::sin(ang) ? 1 : 0;
}
