#include "KROEdgeCurveOffset.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROIntersectionSurSur.h"
#include "KROKindCast.h"
#include "KROKnotVector.h"
#include "KROMathDirection.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPSpline.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROInputChecks.h"
#include "core/KROLinearSolve.h"
#include "core/KROTolerances.h"

namespace {

// The foot of p on s within its maximal limits.
KROSurParam Foot(const KROSurface* s, const KROMathPoint& p) {
  KROSurLimits m;
  s->GetMaxLimits(m);
  KROSurParam uv;
  s->GetParamOfPoint(p, uv, &m);
  return uv;
}

const int kNewtonIterations = 30;

// The foot of q on s near uv: Gauss-Newton on |s(u, v) - q|^2 until the
// gap is normal to s within `tolerance`; false when it does not converge
// or leaves s's maximal limits.
bool LocalFoot(const KROSurface* s, const KROMathPoint& q, KROSurParam& uv, double tolerance) {
  KROSurLimits m;
  s->GetMaxLimits(m);
  KROSurParam at = uv;
  for (int it = 0; it < kNewtonIterations; ++it) {
    KROMathPoint p;
    KROMathVector su, sv;
    s->Evaluate(at.GetU(), at.GetV(), &p, &su, &sv);
    const KROMathVector r = q - p;
    const double a11 = su * su, a12 = su * sv, a22 = sv * sv, b1 = r * su, b2 = r * sv;
    const double det = a11 * a22 - a12 * a12;
    if (det <= kro_platform::ga::kRelativeRounding * a11 * a22) return false;
    if (std::fabs(b1) <= tolerance * std::sqrt(a11) && std::fabs(b2) <= tolerance * std::sqrt(a22)) {
      uv = at;
      return true;
    }
    at = KROSurParam(at.GetU() + (b1 * a22 - b2 * a12) / det, at.GetV() + (a11 * b2 - a12 * b1) / det);
    if (at.GetU() < m.GetUMin() || at.GetU() > m.GetUMax() || at.GetV() < m.GetVMin() || at.GetV() > m.GetVMax())
      return false;
  }
  return false;
}

// A box of s's parameters around the feet of the points, widened by half
// its size and a few resolutions. Each point comes with its foot when it
// is known (it lies on s), else with a seed near its foot (null: none).
KROSurLimits BoxAround(const KROSurface* s, const std::vector<KROMathPoint>& points,
                       const std::vector<const KROSurParam*>& known, const std::vector<const KROSurParam*>& seeds,
                       double res) {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    KROSurParam uv;
    if (known[i]) {
      uv = *known[i];
    } else {
      if (seeds[i]) uv = *seeds[i];
      if (!seeds[i] || !LocalFoot(s, points[i], uv, kro_platform::ga::kFineShare * res)) uv = Foot(s, points[i]);
    }
    if (i == 0 || uv.GetU() < u0) u0 = uv.GetU();
    if (i == 0 || uv.GetU() > u1) u1 = uv.GetU();
    if (i == 0 || uv.GetV() < v0) v0 = uv.GetV();
    if (i == 0 || uv.GetV() > v1) v1 = uv.GetV();
  }
  const double du = 0.5 * (u1 - u0) + kro_platform::ga::kNearSolution * res;
  const double dv = 0.5 * (v1 - v0) + kro_platform::ga::kNearSolution * res;
  KROSurLimits l(u0 - du, u1 + du, v0 - dv, v1 + dv), m;
  s->GetMaxLimits(m);
  return KROSurLimits(std::max(l.GetUMin(), m.GetUMin()), std::min(l.GetUMax(), m.GetUMax()),
                      std::max(l.GetVMin(), m.GetVMin()), std::min(l.GetVMax(), m.GetVMax()));
}

// The foot on g of the point of e at t. When g is the offset of a surface
// that e lies on through a single pcurve, the foot is that pcurve's point:
// the offset keeps its base's parameters, and the normal line of the base
// at that point meets the offset there at the nearest point (offsets stay
// within the curvature limit). Otherwise, and when the pcurve strays from
// e by more than the resolution, the foot is searched.
KROSurParam CurveFoot(const KROEdgeCurve* e, double t, const KROMathPoint& p, const KROSurface* g, double res) {
  const KROOffsetSurface* offset = KROKindCast<const KROOffsetSurface>(g);
  const KROSurface* base = offset ? offset->GetBaseSurface() : nullptr;
  const KROPCurve* pc = base ? e->GetPCurveOn(base) : nullptr;
  if (pc && !e->HasSecondPCurveOn(base)) {
    KROMathPoint2D uv;
    pc->EvaluateUV(e->GetParamOnCurve(KROCrvParam(t, e), pc).GetParam(), &uv);
    const KROSurParam foot(uv.GetX(), uv.GetY());
    if (base->EvalPoint(foot).DistanceTo(p) <= res) return foot;
  }
  return Foot(g, p);
}

const int kFirstSpans = 8;
const int kMostSpans = 4096;

// The unit normal of E's first surface at the foot of p.
bool CurveSideNormal(const KROEdgeCurve* e, const KROMathPoint& p, KROMathVector& n) {
  for (int i = 1; i <= e->GetNbCurves(); ++i) {
    const KROPCurve* pc = KROKindCast<const KROPCurve>(e->GetCurve(i));
    if (!pc) continue;
    n = KROMathVector(pc->GetSurface()->EvalNormal(Foot(pc->GetSurface(), p)));
    return true;
  }
  return false;
}

// Newton on G(u, v) = p + s n from (uv, s); false when it does not converge.
bool NormalLineFoot(const KROSurface* g, const KROMathPoint& p, const KROMathVector& n, KROSurParam& uv, double& s,
                    double tolerance) {
  for (int it = 0; it < kNewtonIterations; ++it) {
    KROMathPoint q;
    KROMathVector gu, gv;
    g->Evaluate(uv.GetU(), uv.GetV(), &q, &gu, &gv);
    const KROMathVector r = q - (p + n * s);
    if (r.Norm() <= tolerance) return true;
    // [gu gv -n] (du, dv, ds) = -r by Cramer's rule.
    const KROMathVector m = n * -1.0;
    const double det = (gu ^ gv) * m;
    if (std::fabs(det) <= kro_platform::ga::kRelativeRounding * gu.Norm() * gv.Norm()) return false;
    const double du = -((r ^ gv) * m) / det, dv = -((gu ^ r) * m) / det, ds = -((gu ^ gv) * r) / det;
    uv = KROSurParam(uv.GetU() + du, uv.GetV() + dv);
    s += ds;
  }
  return false;
}

// The point where the offsets g0 and g1 meet in the plane through p normal
// to the tangent t: Newton on g0(u0, v0) = g1(u1, v1), (g0(u0, v0) - p).t
// = 0 from the feet uv0, uv1 (updated on success); false when it does not
// converge. Where the offsets meet far from the feet of p (a cone offset
// against a plane meets it beyond the edge curve's surfaces), this point
// is what the intersection's domain must hold.
bool SectionPoint(const KROSurface* g0, const KROSurface* g1, const KROMathPoint& p, const KROMathVector& t,
                  KROSurParam& uv0, KROSurParam& uv1, double tolerance) {
  KROSurParam a = uv0, b = uv1;
  for (int it = 0; it < kNewtonIterations; ++it) {
    KROMathPoint q0, q1;
    KROMathVector du0, dv0, du1, dv1;
    g0->Evaluate(a.GetU(), a.GetV(), &q0, &du0, &dv0);
    g1->Evaluate(b.GetU(), b.GetV(), &q1, &du1, &dv1);
    const KROMathVector gap = q0 - q1;
    const double along = (q0 - p) * t;
    if (gap.Norm() <= tolerance && std::fabs(along) <= tolerance) {
      uv0 = a;
      uv1 = b;
      return true;
    }
    // J (da0, db0, da1, db1) = -(gap, along).
    double m[4][4], x[4];
    for (int r = 0; r < 3; ++r) {
      m[r][0] = du0.GetCoord(r);
      m[r][1] = dv0.GetCoord(r);
      m[r][2] = -du1.GetCoord(r);
      m[r][3] = -dv1.GetCoord(r);
      x[r] = -gap.GetCoord(r);
    }
    m[3][0] = du0 * t;
    m[3][1] = dv0 * t;
    m[3][2] = 0.0;
    m[3][3] = 0.0;
    x[3] = -along;
    const double scale = std::max({du0.Norm(), dv0.Norm(), du1.Norm(), dv1.Norm()});
    if (!kro_platform::ga::SolveLinear(m, x, 4, kro_platform::ga::kRelativeRounding * scale)) return false;
    a = KROSurParam(a.GetU() + x[0], a.GetV() + x[1]);
    b = KROSurParam(b.GetU() + x[2], b.GetV() + x[3]);
  }
  return false;
}

}  // namespace

KROEdgeCurveOffset::KROEdgeCurveOffset(KROGeoFactory* factory, KROEdgeCurve* curve, KROSurface* offset1,
                                       KROSurface* offset2, int flag)
    : KROGeoOperator(factory), _curve(curve), _offset{offset1, offset2} {
  kro_platform::ga::CheckOperatorGeometry(factory, curve, "the edge curve");
  kro_platform::ga::CheckOperatorGeometry(factory, offset1, "the first offset surface");
  if (offset2) kro_platform::ga::CheckOperatorGeometry(factory, offset2, "the second offset surface");
  (void)flag;
}

void KROEdgeCurveOffset::Run() {
  KROGeoFactory* f = GetFactory();
  const double res = GetTolerance();
  KROCrvLimits l;
  _curve->GetLimits(l);
  const double t0 = l.GetLowValue(), t1 = l.GetHighValue(), tm = 0.5 * (t0 + t1);
  const KROMathPoint pm = _curve->EvalPoint(tm);
  bool sharp = false;
  // The feet of E's start, middle and end on both offsets.
  const double ts[3] = {t0, tm, t1};
  KROMathPoint ends[3];
  KROSurParam feet[2][3];
  for (int i = 0; i < 3; ++i) ends[i] = i == 1 ? pm : _curve->EvalPoint(ts[i]);
  if (_offset[1]) {
    for (int k = 0; k < 2; ++k) feet[k][1] = CurveFoot(_curve, tm, pm, _offset[k], res);
    const KROMathVector n1(_offset[0]->EvalNormal(feet[0][1]));
    const KROMathVector n2(_offset[1]->EvalNormal(feet[1][1]));
    sharp = (n1 ^ n2).Norm() > kro_platform::ga::AngularResolution(f);
  }
  if (sharp) {
    // The offsets' intersection near the images of E's ends. Each offset's
    // box takes its own images' feet as they are, and the feet of the
    // other's from the foot of the same point of E.
    for (int i = 0; i < 3; i += 2)
      for (int k = 0; k < 2; ++k) feet[k][i] = CurveFoot(_curve, ts[i], ends[i], _offset[k], res);
    std::vector<KROMathPoint> images;
    std::vector<const KROSurParam*> known[2], seeds[2];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 2; ++k) {
        images.push_back(_offset[k]->EvalPoint(feet[k][i]));
        known[k].push_back(&feet[k][i]);
        known[1 - k].push_back(nullptr);
        seeds[k].push_back(nullptr);
        seeds[1 - k].push_back(&feet[1 - k][i]);
      }
    // Where the offsets meet across E's start, middle and end, from the
    // feet of E's points: the domain holds those points too.
    KROSurParam section[2][3];
    for (int i = 0; i < 3; ++i) {
      KROMathPoint q;
      KROMathVector tangent;
      _curve->Evaluate(ts[i], &q, &tangent);
      section[0][i] = feet[0][i];
      section[1][i] = feet[1][i];
      if (tangent.Norm() <= kro_platform::ga::kRelativeRounding ||
          !SectionPoint(_offset[0], _offset[1], ends[i], tangent * (1.0 / tangent.Norm()), section[0][i],
                        section[1][i], kro_platform::ga::kFineShare * res))
        continue;
      images.push_back(_offset[0]->EvalPoint(section[0][i]));
      for (int k = 0; k < 2; ++k) {
        known[k].push_back(&section[k][i]);
        seeds[k].push_back(nullptr);
      }
    }
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, _offset[0], _offset[1], 1));
    op->HoldDomain(BoxAround(_offset[0], images, known[0], seeds[0], res),
                   BoxAround(_offset[1], images, known[1], seeds[1], res));
    op->Run();
    double best = -1.0;
    op->BeginningCurve();
    while (op->NextCurve()) {
      KROEdgeCurve* j = op->GetEdgeCurve();
      KROCrvParam p;
      double d = 0.0;
      if (j->GetParamOfPoint(pm, p, nullptr, &d) && (best < 0.0 || d < best)) {
        best = d;
        _image = j;
      }
    }
    if (!_image) KRORaiseGeoOpInt("GeoOpIntNoSolution", "the offsets do not meet near the edge curve");
    _identity = false;
    SetRun(true);
    KROMathPoint q;
    KROMathVector dj, de;
    _image->Evaluate(Report(tm), &q, &dj);
    _curve->Evaluate(tm, &q, &de);
    _orientation = dj * de >= 0.0 ? 1 : -1;
    return;
  }
  // Pcurves of E held unchanged on the offsets of their surfaces, when
  // every given surface is such an offset and E's pcurve on its base is
  // straight (each of them: a seam keeps both sides); otherwise the normal
  // lines of E meet the given surfaces.
  std::vector<KROCurve*> pcurves;
  for (KROSurface* o : _offset) {
    if (!o) continue;
    const KROOffsetSurface* offset = KROKindCast<const KROOffsetSurface>(o);
    bool held = false;
    for (int i = 1; offset && i <= _curve->GetNbCurves(); ++i) {
      KROPCurve* c = KROKindCast<KROPCurve>(_curve->GetCurve(i));
      if (!c || c->GetSurface() != offset->GetBaseSurface() || !c->IsATypeOf(KROTypePLine)) continue;
      KROMathPoint2D uv;
      KROMathVector2D d;
      c->EvaluateUV(0.0, &uv, &d);
      KROCrvLimits pl;
      c->GetLimits(pl);
      pcurves.push_back(f->CreatePLine(o, KROSurParam(uv.GetX(), uv.GetY()), d, &pl));
      held = true;
    }
    if (!held) pcurves.push_back(NormalLinePCurve(o, t0, t1));
  }
  _image = f->CreateMergedCurve(static_cast<int>(pcurves.size()), pcurves.data(), nullptr, 0.0);
  _identity = true;
  _orientation = 1;
  SetRun(true);
}

KROPCurve* KROEdgeCurveOffset::NormalLinePCurve(KROSurface* g, double t0, double t1) const {
  KROGeoFactory* f = GetFactory();
  const double res = GetTolerance(), tol = kro_platform::ga::kApproximationShare * res;
  const KROOffsetSurface* offset = KROKindCast<const KROOffsetSurface>(g);
  const double expected = offset ? offset->GetOffsetValue() : 0.0;
  // The solution at t, from the seed (uv, s).
  auto solve = [&](double t, KROSurParam& uv, double& s) {
    const KROMathPoint p = _curve->EvalPoint(t);
    KROMathVector n;
    if (!CurveSideNormal(_curve, p, n) ||
        !NormalLineFoot(g, p, n, uv, s, kro_platform::ga::kFineShare * res))
      KRORaiseGeoOpInt("GeoOpIntNoSolution", "a normal line of the edge curve misses the surface");
  };
  KROSurParam seed;
  double s0 = expected;
  {
    const KROMathPoint p = _curve->EvalPoint(t0);
    KROMathVector n;
    CurveSideNormal(_curve, p, n);
    seed = Foot(g, p + n * expected);
  }
  for (int spans = kFirstSpans; spans <= kMostSpans; spans *= 2) {
    std::vector<double> ts(spans + 1);
    std::vector<KROSurParam> uvs(spans + 1);
    std::vector<double> ss(spans + 1);
    KROSurParam uv = seed;
    double s = s0;
    for (int i = 0; i <= spans; ++i) {
      ts[i] = t0 + (t1 - t0) * i / spans;
      solve(ts[i], uv, s);
      uvs[i] = uv;
      ss[i] = s;
    }
    Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, spans + 1);
    Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, spans + 1);
    for (int i = 0; i <= spans; ++i) {
      pts->SetValue(i + 1, gp_Pnt2d(uvs[i].GetU(), uvs[i].GetV()));
      prm->SetValue(i + 1, ts[i]);
    }
    Handle(Geom2d_BSplineCurve) c = kro_platform::KROOCCTCall("normal-line pcurve", [&] {
      Geom2dAPI_Interpolate interp(pts, prm, Standard_False, kro_platform::ga::kRelativeRounding);
      interp.Perform();
      return interp.IsDone() ? interp.Curve() : Handle(Geom2d_BSplineCurve)();
    });
    if (c.IsNull()) KRORaiseGeoOpInt("GeoOpIntInterpolation", "the normal-line pcurve could not be interpolated");
    double err = 0.0;
    for (int i = 0; i < spans; ++i) {
      const double tm = 0.5 * (ts[i] + ts[i + 1]);
      KROSurParam exact = uvs[i];
      double sm = ss[i];
      solve(tm, exact, sm);
      const gp_Pnt2d q = c->Value(tm);
      err = std::max(err, g->EvalPoint(q.X(), q.Y()).DistanceTo(g->EvalPoint(exact)));
    }
    if (err > tol) continue;
    std::vector<double> knots;
    std::vector<int> mults;
    for (int i = 1; i <= c->NbKnots(); ++i) {
      knots.push_back(c->Knot(i));
      mults.push_back(c->Multiplicity(i));
    }
    std::vector<KROMathPoint2D> poles;
    for (int i = 1; i <= c->NbPoles(); ++i) poles.emplace_back(c->Pole(i).X(), c->Pole(i).Y());
    return f->CreatePSpline(g, KROKnotVector(c->Degree(), 0, knots, mults), poles);
  }
  KRORaiseGeoOpInt("GeoOpIntInterpolation", "the normal-line pcurve does not converge");
}

KROEdgeCurve* KROEdgeCurveOffset::GetEdgeCurve() const {
  CheckRun();
  return _image;
}

double KROEdgeCurveOffset::Report(double t) const {
  CheckRun();
  if (_identity) return t;
  KROCrvParam p;
  _image->GetParamOfPoint(_curve->EvalPoint(t), p);
  return p.GetParam();
}

KROPCurve* KROEdgeCurveOffset::ReportPCurve(const KROSurface* surface, double t, double& param) const {
  CheckRun();
  for (int i = 1; i <= _image->GetNbCurves(); ++i) {
    KROPCurve* pc = KROKindCast<KROPCurve>(_image->GetCurve(i));
    if (!pc || pc->GetSurface() != surface) continue;
    if (_identity) {
      param = t;
    } else {
      KROCrvParam p;
      pc->GetParamOfPoint(_image->EvalPoint(Report(t)), p);
      param = p.GetParam();
    }
    return pc;
  }
  return nullptr;
}

int KROEdgeCurveOffset::GetRelativeOrientation() const {
  CheckRun();
  return _orientation;
}

KROEdgeCurveOffset* CreateEdgeCurveOffset(KROGeoFactory* factory, KROEdgeCurve* curve, KROSurface* offset1,
                                          KROSurface* offset2, int flag, KROSkillValue skill) {
  std::unique_ptr<KROEdgeCurveOffset> op(new KROEdgeCurveOffset(factory, curve, offset1, offset2, flag));
  if (skill == 0) op->Run();
  return op.release();
}
