#include "KROIdentical.h"

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <gp_Cone.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROMathConstants.h"
#include "KROGeomAlgosErrors.h"
#include "KROSurface.h"
#include "KROAxialSurface.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathPlane.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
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

// Closed form for two analytic surfaces of one kind (planes, cylinders,
// cones, spheres, tori): 1 when they are the same surface within tol, 0
// when not, -1 when the pair is not one of them (or a cone's limits reach
// its apex). The geometry decides, whatever each chart's origin, scale or
// turn: `lim` are the parts compared, `extent` their size (a tilt of the
// axes shows over it).
int SameAnalytic(const KROSurface* const s[2], const KROSurLimits lim[2], double tol, double extent) {
  const KROSurface* a = s[0];
  const KROSurface* b = s[1];
  if (a->IsATypeOf(KROTypePlane) && b->IsATypeOf(KROTypePlane)) {
    // A plane is affine in (u, v): each part lies farthest from the other
    // plane at one of its corners.
    for (int k = 0; k < 2; ++k) {
      const KROMathPlane other = static_cast<const KROPlane*>(s[1 - k])->GetMathPlane();
      for (double ru : {0.0, 1.0})
        for (double rv : {0.0, 1.0}) {
          const KROSurParam at = lim[k].GetParamAtRatio(ru, rv);
          if (!(std::fabs(other.GetSignedDistance(s[k]->EvalPoint(at.GetU(), at.GetV()))) <= tol)) return 0;
        }
    }
    return 1;
  }
  const bool sph = a->IsATypeOf(KROTypeSphere) && b->IsATypeOf(KROTypeSphere);
  const bool cyl = a->IsATypeOf(KROTypeCylinder) && b->IsATypeOf(KROTypeCylinder);
  const bool con = a->IsATypeOf(KROTypeCone) && b->IsATypeOf(KROTypeCone);
  const bool tor = a->IsATypeOf(KROTypeTorus) && b->IsATypeOf(KROTypeTorus);
  if (!sph && !cyl && !con && !tor) return -1;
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
  if (con) {
    // One double cone: the same apex, parallel axes (either sense) and the
    // same opening. A part reaching through the apex is left to sampling.
    KROMathPoint apex[2];
    double open[2];
    for (int k = 0; k < 2; ++k) {
      const auto* c = static_cast<const KROCone*>(s[k]);
      const double half = c->GetHalfAngle(), sn = std::sin(half);
      if (!(std::fabs(sn) > KROEpsg)) return -1;
      const double vApex = -c->GetRadius() / sn;
      if (lim[k].GetVMin() <= vApex && vApex <= lim[k].GetVMax()) return -1;
      const KROMathAxis x = c->GetAxis();
      apex[k] = x.GetOrigin() - x.GetThirdDirection() * (c->GetRadius() * std::cos(half) / sn);
      open[k] = std::fabs(sn);
    }
    // A turn of the generatrix by an angle moves a point at distance L from
    // the apex by about L times that angle.
    const double err = apex[0].DistanceTo(apex[1]) + (tilt + std::fabs(std::asin(open[0]) - std::asin(open[1]))) * extent;
    return err <= tol ? 1 : 0;
  }
  const KROTorus* ta = static_cast<const KROTorus*>(a);
  const KROTorus* tb = static_cast<const KROTorus*>(b);
  const double err = shift.Norm() + std::fabs(ta->GetMajorRadius() - tb->GetMajorRadius()) +
                     std::fabs(ta->GetMinorRadius() - tb->GetMinorRadius()) +
                     tilt * (ta->GetMajorRadius() + ta->GetMinorRadius());
  return err <= tol ? 1 : 0;
}

// The sense of an analytic surface's normal Su x Sv over its part: +1 when
// it points away from the axis, the centre or the major circle (for a
// plane: along `planeUp`, the same for both planes compared), -1 the other
// way, 0 when the middle of the part tells nothing (a pole).
// Two splines of one parametrization (degrees, knots, weights) whose poles
// pair up within tol: at every parameter the difference of their points is
// a convex combination of the differences of their poles, so each lies
// within tol of the other, with the same normals, whatever the limits.
bool SamePolesWithin(const KROSurface* a, const KROSurface* b, double tol) {
  const auto* p = dynamic_cast<const KRONurbsSurface*>(a);
  const auto* q = dynamic_cast<const KRONurbsSurface*>(b);
  if (!p || !q || p->GetUDegree() != q->GetUDegree() || p->GetVDegree() != q->GetVDegree() ||
      p->GetNbUPoles() != q->GetNbUPoles() || p->GetNbVPoles() != q->GetNbVPoles() ||
      p->IsRational() != q->IsRational())
    return false;
  const KROKnotVector ku[2] = {p->GetUKnotVector(), q->GetUKnotVector()};
  const KROKnotVector kv[2] = {p->GetVKnotVector(), q->GetVKnotVector()};
  for (const KROKnotVector* k : {ku, kv})
    if (k[0].IsPeriodic() != k[1].IsPeriodic() || k[0].GetKnots() != k[1].GetKnots() ||
        k[0].GetMultiplicities() != k[1].GetMultiplicities())
      return false;
  for (int i = 1; i <= p->GetNbUPoles(); ++i)
    for (int j = 1; j <= p->GetNbVPoles(); ++j)
      if (p->GetPole(i, j).DistanceTo(q->GetPole(i, j)) > tol || p->GetWeight(i, j) != q->GetWeight(i, j))
        return false;
  return true;
}

int AnalyticSense(const KROSurface* s, const KROSurLimits& lim, const KROMathVector& planeUp) {
  const KROSurParam mid = lim.GetParamAtRatio(0.5, 0.5);
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(mid.GetU(), mid.GetV(), &p, &su, &sv);
  const KROMathVector n = su ^ sv;
  KROMathVector out;
  if (s->IsATypeOf(KROTypePlane)) {
    out = planeUp;
  } else {
    const KROMathAxis x = static_cast<const KROAxialSurface*>(s)->GetAxis();
    const KROMathVector d = x.GetThirdDirection();
    const KROMathVector w = p - x.GetOrigin();
    if (s->IsATypeOf(KROTypeSphere)) {
      out = w;
    } else {
      out = w - d * (w * d);  // off the axis
      if (s->IsATypeOf(KROTypeTorus))
        out = out - out.Normalized() * static_cast<const KROTorus*>(s)->GetMajorRadius();  // off the major circle
    }
  }
  const double c = n * out;
  const double size = n.Norm() * out.Norm();
  if (!(size > 0.0) || !(std::fabs(c) > KROSqrtEpsg * size)) return 0;
  return c > 0.0 ? 1 : -1;
}

// A draft surface drafted at a constant angle from a line or a circle in a
// plane across the pull is its basis's plane, cylinder or cone exactly (its
// own copy of it, with the height as v). Such a surface, set against another
// or against an analytic surface of that kind, is decided by that geometry,
// as analytic surfaces are, instead of by subdivision.
struct Elementary {
  int kind = 0;  // 1 plane, 2 cylinder, 3 cone
  gp_Ax3 pos;
  double radius = 0.0, semi = 0.0;
  double v0 = 0.0, v1 = 0.0;  // the part's range in the geometry's own v
};

bool ElementaryOf(const KROSurface* s, const KROSurLimits& lim, Elementary& e) {
  Handle(Geom_Surface) g;
  KROSurfaceMap map;
  if (!KROGetOCCTSurface(s, g, map) || g.IsNull()) return false;
  if (Handle(Geom_Plane) p = Handle(Geom_Plane)::DownCast(g)) {
    e.kind = 1;
    e.pos = p->Position();
  } else if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(g)) {
    e.kind = 2;
    e.pos = c->Position();
    e.radius = c->Radius();
  } else if (Handle(Geom_ConicalSurface) k = Handle(Geom_ConicalSurface)::DownCast(g)) {
    e.kind = 3;
    e.pos = k->Position();
    e.radius = k->RefRadius();
    e.semi = k->SemiAngle();
  } else {
    return false;
  }
  double u0, v0, u1, v1;  // OCCT's (U, V) at the part's corners
  map.ToOCCT(lim.GetUMin(), lim.GetVMin(), u0, v0);
  map.ToOCCT(lim.GetUMax(), lim.GetVMax(), u1, v1);
  e.v0 = std::min(v0, v1);
  e.v1 = std::max(v0, v1);
  return true;
}

// 1 when the two parts' geometries are the same within tol, 0 when not, -1
// when they are not of one kind (or a cone's part reaches its apex).
int SameElementary(const KROSurface* const s[2], const KROSurLimits lim[2], const Elementary e[2], double tol,
                   double extent) {
  if (e[0].kind != e[1].kind) return -1;
  if (e[0].kind == 1) {
    for (int k = 0; k < 2; ++k) {
      const gp_Pln other(e[1 - k].pos);
      for (double ru : {0.0, 1.0})
        for (double rv : {0.0, 1.0}) {
          const KROSurParam at = lim[k].GetParamAtRatio(ru, rv);
          if (!(other.Distance(ToOCCT(s[k]->EvalPoint(at.GetU(), at.GetV()))) <= tol)) return 0;
        }
    }
    return 1;
  }
  const gp_Dir da = e[0].pos.Direction(), db = e[1].pos.Direction();
  const double tilt = gp_Vec(da).Crossed(gp_Vec(db)).Magnitude();
  if (e[0].kind == 2) {
    const gp_Vec shift(e[0].pos.Location(), e[1].pos.Location());
    const gp_Vec along = gp_Vec(da) * shift.Dot(gp_Vec(da));
    const double apart = (shift - along).Magnitude();
    return apart + std::fabs(e[0].radius - e[1].radius) + tilt * extent <= tol ? 1 : 0;
  }
  gp_Pnt apex[2];
  double open[2];
  for (int k = 0; k < 2; ++k) {
    const double sn = std::sin(e[k].semi);
    if (!(std::fabs(sn) > KROEpsg)) return -1;
    const double vApex = -e[k].radius / sn;
    if (e[k].v0 <= vApex && vApex <= e[k].v1) return -1;
    apex[k] = gp_Cone(e[k].pos, e[k].semi, e[k].radius).Apex();
    open[k] = std::fabs(sn);
  }
  const double err = apex[0].Distance(apex[1]) + (tilt + std::fabs(std::asin(open[0]) - std::asin(open[1]))) * extent;
  return err <= tol ? 1 : 0;
}

// The sense of the normal Su x Sv over the part as for analytic surfaces:
// away from the axis, or along `planeUp` for planes.
int ElementarySense(const KROSurface* s, const KROSurLimits& lim, const Elementary& e, const gp_Dir& planeUp) {
  const KROSurParam mid = lim.GetParamAtRatio(0.5, 0.5);
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(mid.GetU(), mid.GetV(), &p, &su, &sv);
  const gp_Vec n = ToOCCT(su ^ sv);
  gp_Vec out(planeUp);
  if (e.kind != 1) {
    const gp_Vec w(e.pos.Location(), ToOCCT(p));
    const gp_Vec d(e.pos.Direction());
    out = w - d * w.Dot(d);
  }
  const double c = n.Dot(out);
  const double size = n.Magnitude() * out.Magnitude();
  if (!(size > 0.0) || !(std::fabs(c) > KROSqrtEpsg * size)) return 0;
  return c > 0.0 ? 1 : -1;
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
  // Draft surfaces that are planes, cylinders or cones likewise.
  if (_s[0]->IsATypeOf(KROTypeDraftSurface) || _s[1]->IsATypeOf(KROTypeDraftSurface)) {
    Elementary e[2];
    if (ElementaryOf(_s[0], lim[0], e[0]) && ElementaryOf(_s[1], lim[1], e[1])) {
      KROMathBox box[2];
      for (int k = 0; k < 2; ++k) _s[k]->GetBoundingBox(box[k], &lim[k]);
      const KROSurface* const s[2] = {_s[0], _s[1]};
      const int closed =
          SameElementary(s, lim, e, res, std::max(box[0].GetDiagonalLength(), box[1].GetDiagonalLength()));
      const gp_Dir up = e[0].pos.Direction();
      const int sense =
          closed == 1 ? ElementarySense(_s[0], lim[0], e[0], up) * ElementarySense(_s[1], lim[1], e[1], up) : 0;
      if (closed == 0 || sense != 0) {
        _identical = closed;
        _orientation = sense;
        SetRun(true);
        return;
      }
    }
  }
  // Analytic surfaces of one kind are decided by their geometry, whatever
  // their charts (origins, scales, turns in the surface).
  {
    KROMathBox box[2];
    for (int k = 0; k < 2; ++k) _s[k]->GetBoundingBox(box[k], &lim[k]);
    const KROSurface* const s[2] = {_s[0], _s[1]};
    const int closed = SameAnalytic(s, lim, res, std::max(box[0].GetDiagonalLength(), box[1].GetDiagonalLength()));
    const KROMathVector up = _s[0]->IsATypeOf(KROTypePlane) ? static_cast<KROPlane*>(_s[0])->GetNormal() : KROMathVector();
    const int sense = closed == 1 ? AnalyticSense(_s[0], lim[0], up) * AnalyticSense(_s[1], lim[1], up) : 0;
    if (closed == 0 || sense != 0) {
      _identical = closed;
      _orientation = sense;
      SetRun(true);
      return;
    }
  }
  if (SamePolesWithin(_s[0], _s[1], res)) {
    _identical = 1;
    _orientation = 1;
    SetRun(true);
    return;
  }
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
  for (int k = 0; k < 2 && same && sign != 0; ++k) {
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
