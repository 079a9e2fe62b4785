#include "KROIdentical.h"

#include <cmath>

#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROGeomAlgosLocal.h"

using namespace kro_platform;

KROIdentical::KROIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2)
    : KROGeoOperator(factory), _s{s1, s2} {
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
}

KROIdentical::~KROIdentical() = default;

void KROIdentical::SetLimits(const KROSurLimits& limits1, const KROSurLimits& limits2) {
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
  const double ang = (f && f->GetResolution(1) > 0.0) ? f->GetResolution(1) : 1.0e-3;
  KROMathPoint p;
  KROMathVector a, b, c, d;
  s1->Evaluate(p1.GetU(), p1.GetV(), &p, &a, &b);
  s2->Evaluate(p2.GetU(), p2.GetV(), &p, &c, &d);
  KROMathVector n1 = a ^ b, n2 = c ^ d;
  if (n1.Normalize() <= KROEpsg || n2.Normalize() <= KROEpsg) return 1;
  return (n1 ^ n2).Norm() <= std::sin(ang) ? 1 : 0;
}
