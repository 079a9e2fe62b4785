#include "KROSurfaceClosure.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKindCast.h"
#include "KROListPtr.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTypeCodes.h"
#include "KROSurface.h"
#include "KROGeomOCCT.h"
#include "core/KROTolerances.h"
#include "position/KROSplineIsoBounds.h"

namespace {

// The OCCT surface as the class asked for, or null, through the remembered
// kind casts (a failing DownCast walks the whole type tree every time).
template <class T>
Handle(T) KindOf(const Handle(Geom_Surface)& g) {
  return Handle(T)(KROKindCast<T>(g.get()));
}

// Even samples of the gap and the normals, only for surfaces that have no
// spline form (see SampledIsosWithin).
const int kSamples = 24;

double Resolution(const KROSurface* s) {
  KROGeoFactory* f = s->GetFactory();
  return kro_platform::ga::LengthResolution(f);
}

double AngularResolution(const KROSurface* s) {
  KROGeoFactory* f = s->GetFactory();
  return kro_platform::ga::AngularResolution(f);
}

// Whether the border isos S(a0, w) and S(a1, w') of a spline surface
// (w' = w, or w0 + w1 - w when reversed) stay within tol of each other for
// w over [w0, w1]: both isos are exact splines; with their knots merged,
// the differences of their poles bound the gap (convex hull), and spans
// whose bound is above tol are halved until the bound settles it or a
// point of the gap exceeds tol. 1 within, 0 not, -1 undecided (not a
// polynomial spline surface).
int IsosWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense, double tol) {
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(s, g, map)) return -1;
  Handle(Geom_BSplineSurface) bs = KindOf<Geom_BSplineSurface>(g);
  if (bs.IsNull() || bs->IsURational() || bs->IsVRational()) return -1;
  // Iso type 1 fixes our u; OCCT's fixed parameter is U unless exchanged.
  const bool fixU = (iso == 1) != map.exchange;
  try {
    double A0, A1, W0, W1;
    if (iso == 1) {
      map.ToOCCT(a0, w0, fixU ? A0 : W0, fixU ? W0 : A0);
      map.ToOCCT(a1, w1, fixU ? A1 : W1, fixU ? W1 : A1);
    } else {
      map.ToOCCT(w0, a0, fixU ? A0 : W0, fixU ? W0 : A0);
      map.ToOCCT(w1, a1, fixU ? A1 : W1, fixU ? W1 : A1);
    }
    if (W0 > W1) std::swap(W0, W1);
    if (!(W1 > W0)) return -1;
    Handle(Geom_BSplineCurve) c[2];
    for (int k = 0; k < 2; ++k) {
      Handle(Geom_Curve) isoK = fixU ? bs->UIso(k == 0 ? A0 : A1) : bs->VIso(k == 0 ? A0 : A1);
      c[k] = Handle(Geom_BSplineCurve)::DownCast(isoK->Copy());
      if (c[k].IsNull()) return -1;
      if (c[k]->IsPeriodic()) c[k]->SetNotPeriodic();
      c[k]->Segment(W0, W1);
    }
    if (sense < 0) c[1]->Reverse();
    if (std::fabs(c[1]->FirstParameter() - c[0]->FirstParameter()) >
            kro_platform::ga::kRelativeRounding * (1.0 + std::fabs(W0)) ||
        std::fabs(c[1]->LastParameter() - c[0]->LastParameter()) >
            kro_platform::ga::kRelativeRounding * (1.0 + std::fabs(W1)))
      return -1;
    const int degree = std::max(c[0]->Degree(), c[1]->Degree());
    for (auto& ck : c)
      if (ck->Degree() < degree) ck->IncreaseDegree(degree);
    auto merge = [&]() {
      for (int k = 0; k < 2; ++k) {
        const Handle(Geom_BSplineCurve)& o = c[1 - k];
        TColStd_Array1OfReal knots(1, o->NbKnots());
        TColStd_Array1OfInteger mults(1, o->NbKnots());
        o->Knots(knots);
        o->Multiplicities(mults);
        c[k]->InsertKnots(knots, mults, kro_platform::ga::kSumRounding, false);
      }
    };
    merge();
    for (int round = 0; round < 40; ++round) {
      if (c[0]->NbPoles() != c[1]->NbPoles()) return -1;
      const int nk = c[0]->NbKnots();
      std::vector<double> mids;
      for (int i = 1; i < nk; ++i) {
        const double ka = c[0]->Knot(i), kb = c[0]->Knot(i + 1);
        // Poles that act on the span [ka, kb].
        int first = 0, last = 0;
        c[0]->LocateU(0.5 * (ka + kb), 0.0, first, last);
        double worst = 0.0;
        int poleLast = -(c[0]->Multiplicity(1) - degree - 1);
        for (int j = 1; j <= first; ++j) poleLast += c[0]->Multiplicity(j);
        for (int j = std::max(1, poleLast - degree); j <= std::min(c[0]->NbPoles(), poleLast); ++j)
          worst = std::max(worst, c[0]->Pole(j).Distance(c[1]->Pole(j)));
        if (worst <= tol) continue;
        for (double t : {ka, 0.5 * (ka + kb), kb})
          if (c[0]->Value(t).Distance(c[1]->Value(t)) > tol) return 0;
        // Spans far below the tolerance in space settle at the resolution.
        if (c[0]->Value(ka).Distance(c[0]->Value(kb)) + c[1]->Value(ka).Distance(c[1]->Value(kb)) <= 0.01 * tol)
          continue;
        mids.push_back(0.5 * (ka + kb));
      }
      if (mids.empty()) return 1;
      for (auto& ck : c)
        for (double m : mids) ck->InsertKnot(m, 1, kro_platform::ga::kSumRounding, false);
    }
    return 1;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

// Point on the border iso of the box: iso type 1 at u = a, v = w, type 2 at v = a, u = w.
KROMathPoint IsoPoint(const KROSurface* s, int iso, double a, double w) {
  return iso == 1 ? s->EvalPoint(a, w) : s->EvalPoint(w, a);
}

// Whether the border isos of a plane, cylinder, cone, sphere or torus (or
// of an offset of one) stay within tol of each other (see IsosWithin). The
// isos are lines and circles whose speed along w and mixed derivative are
// bounded in closed form: they bound how fast the gap can change along w.
// Intervals of w are halved
// until the gap at their middle exceeds tol, or that bound keeps it within
// tol, or the gap can change by less than a thousandth of the tolerance
// along them. -1: not such a surface. Same sense, turn (when given)
// receives the angle between the surface's normals at matching points of
// the isos: the distance of their fixed parameters modulo a period where
// that parameter is an angle of the normal (every one but the linear
// parameters of planes, cylinders and cones), 0 otherwise.
int ElementaryIsosWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                         double tol, double* turn = nullptr) {
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(s, g, map)) return -1;
  // w runs along OCCT's U or V, at the map's scale; the isos are fixed at
  // OCCT's other parameter.
  const bool wIsU = (iso == 2) != map.exchange;
  const double scale = std::fabs(iso == 1 ? map.mv.a : map.mu.a);
  double fixed[2];
  for (int k = 0; k < 2; ++k) {
    double U, V;
    const double a = k == 0 ? a0 : a1;
    if (iso == 1)
      map.ToOCCT(a, w0, U, V);
    else
      map.ToOCCT(w0, a, U, V);
    fixed[k] = wIsU ? V : U;
  }
  // An offset of an elementary surface is one of the same kind on the same
  // parameters, its radii changed by at most the offset: the bounds below
  // take its basis's radii grown by the offsets' sizes.
  Handle(Geom_Surface) basis = g;
  double grown = 0.0;
  for (Handle(Geom_OffsetSurface) o = KindOf<Geom_OffsetSurface>(basis); !o.IsNull();
       o = KindOf<Geom_OffsetSurface>(basis)) {
    grown += std::fabs(o->Offset());
    basis = o->BasisSurface();
    if (basis.IsNull()) return -1;
  }
  // The largest speed of the isos along OCCT's parameter, and the largest
  // mixed derivative |S_UV|.
  double speed, mixed;
  bool angular = true;  // the fixed parameter turns the normal
  if (KROKindCast<Geom_Plane>(basis.get())) {
    speed = 1.0;
    mixed = 0.0;
    angular = false;
  } else if (Handle(Geom_CylindricalSurface) c = KindOf<Geom_CylindricalSurface>(basis)) {
    speed = wIsU ? c->Radius() + grown : 1.0;
    mixed = 0.0;
    angular = wIsU ? false : true;
  } else if (Handle(Geom_ConicalSurface) c = KindOf<Geom_ConicalSurface>(basis)) {
    angular = !wIsU;
    const double sa = std::sin(c->SemiAngle());
    speed = wIsU ? std::max(std::fabs(c->RefRadius() + fixed[0] * sa), std::fabs(c->RefRadius() + fixed[1] * sa)) +
                       grown
                 : 1.0;
    mixed = std::fabs(sa);
  } else if (Handle(Geom_SphericalSurface) c = KindOf<Geom_SphericalSurface>(basis)) {
    speed = c->Radius() + grown;
    mixed = c->Radius() + grown;
  } else if (Handle(Geom_ToroidalSurface) c = KindOf<Geom_ToroidalSurface>(basis)) {
    speed = wIsU ? c->MajorRadius() + c->MinorRadius() + grown : c->MinorRadius() + grown;
    mixed = c->MinorRadius() + grown;
  } else {
    return -1;
  }
  // How fast the gap can change along w. Same sense: the isos' tangents
  // differ by at most the mixed derivative times the distance of the isos'
  // fixed parameters (modulo a period); opposite senses: by twice the speed.
  double lipschitz = 2.0 * speed * scale;
  if (sense > 0) {
    const bool fixedIsU = !wIsU;
    double apart = fixed[1] - fixed[0];
    if (fixedIsU ? g->IsUPeriodic() : g->IsVPeriodic()) {
      const double period = fixedIsU ? g->UPeriod() : g->VPeriod();
      apart -= std::round(apart / period) * period;
    }
    lipschitz = std::min(lipschitz, std::fabs(apart) * mixed * scale);
    if (turn) *turn = angular ? std::fabs(apart) : 0.0;
  }
  auto gap = [&](double w) {
    return IsoPoint(s, iso, a0, w).DistanceTo(IsoPoint(s, iso, a1, sense > 0 ? w : w0 + w1 - w));
  };
  const double shortest = kro_platform::ga::kFineShare * tol / std::max(lipschitz, kro_platform::ga::kDivisionGuard);
  if (gap(w0) > tol || gap(w1) > tol) return 0;
  struct Span {
    double p, q;
  };
  // A gap that stays at the tolerance over a long stretch would be halved
  // without end: past a budget of spans, the middles alone decide.
  const int budget = 1 << 16;
  int visited = 0;
  std::vector<Span> spans{{w0, w1}};
  while (!spans.empty()) {
    const Span sp = spans.back();
    spans.pop_back();
    const double m = 0.5 * (sp.p + sp.q), h = 0.5 * (sp.q - sp.p);
    const double d = gap(m);
    if (d > tol) return 0;
    if (d + lipschitz * h <= tol || h <= shortest || ++visited > budget) continue;
    spans.push_back({sp.p, m});
    spans.push_back({m, sp.q});
  }
  return 1;
}

// Whether the isos at a0 and a1 are one curve: the surface is periodic in
// the fixed parameter and the two lie whole periods apart.
bool SamePeriodicIso(const KROSurface* s, int iso, double a0, double a1, double w0) {
  Handle(Geom_Surface) g;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(s, g, map)) return false;
  const bool fixedIsU = (iso == 1) != map.exchange;
  if (fixedIsU ? !g->IsUPeriodic() : !g->IsVPeriodic()) return false;
  double A[2];
  for (int k = 0; k < 2; ++k) {
    const double a = k == 0 ? a0 : a1;
    double U, V;
    if (iso == 1)
      map.ToOCCT(a, w0, U, V);
    else
      map.ToOCCT(w0, a, U, V);
    A[k] = fixedIsU ? U : V;
  }
  const double period = fixedIsU ? g->UPeriod() : g->VPeriod();
  const double turns = (A[1] - A[0]) / period;
  return std::fabs(turns - std::round(turns)) <= KROEpsg;
}

// Whether the border isos stay within tol of each other: isos whole
// periods apart are one curve (turn 0); decided for polynomial splines by
// their poles, for the elementary surfaces in closed form (turn as above),
// for rational splines and the other surfaces with a spline form through
// the homogeneous gap. -1: none of these applies.
int DecidedIsosWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                      double tol, double* turn = nullptr) {
  if (sense > 0 && SamePeriodicIso(s, iso, a0, a1, w0)) {
    if (turn) *turn = 0.0;
    return 1;
  }
  int decided = IsosWithin(s, iso, a0, a1, w0, w1, sense, tol);
  if (decided < 0) decided = ElementaryIsosWithin(s, iso, a0, a1, w0, w1, sense, tol, turn);
  if (decided < 0) decided = kro_platform::ga::RationalIsosWithin(s, iso, a0, a1, w0, w1, sense, tol);
  return decided;
}

// Surfaces with no spline form (offsets) and the opposite sense of those
// whose spline form has new parameters: the gap sampled evenly, the largest
// refined between its neighbouring samples. 1 within tol, 0 not.
int SampledIsosWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                      double tol) {
  auto gap = [&](double w) {
    return IsoPoint(s, iso, a0, w).DistanceTo(IsoPoint(s, iso, a1, sense > 0 ? w : w0 + w1 - w));
  };
  double worst = -1.0;
  int worstK = 0;
  for (int k = 0; k <= kSamples; ++k) {
    const double d = gap(w0 + (w1 - w0) * k / kSamples);
    if (d > tol) return 0;
    if (d > worst) {
      worst = d;
      worstK = k;
    }
  }
  double lo = w0 + (w1 - w0) * std::max(0, worstK - 1) / kSamples;
  double hi = w0 + (w1 - w0) * std::min(kSamples, worstK + 1) / kSamples;
  for (int it = 0; it < 40; ++it) {
    const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
    if (gap(m1) > gap(m2))
      hi = m2;
    else
      lo = m1;
  }
  return gap(0.5 * (lo + hi)) > tol ? 0 : 1;
}

// The same cases for the normals: sampled evenly, poles (no normal) skipped.
// 1 when they agree within the angle up to the sense, 0 not.
int SampledNormalsWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                         double angle) {
  for (int k = 0; k <= kSamples; ++k) {
    const double w = w0 + (w1 - w0) * k / kSamples;
    const double wr = sense > 0 ? w : w0 + w1 - w;
    KROMathDirection n0, n1;
    const int ok0 = iso == 1 ? s->EvaluateNormal(a0, w, n0) : s->EvaluateNormal(w, a0, n0);
    const int ok1 = iso == 1 ? s->EvaluateNormal(a1, wr, n1) : s->EvaluateNormal(wr, a1, n1);
    if (!ok0 || !ok1) continue;
    const double turn = std::fabs(n0.GetAngleTo(n1));
    if (std::min(turn, KROPI - turn) > angle) return 0;
  }
  return 1;
}

}  // namespace

KROSurfaceClosure::KROSurfaceClosure(KROGeoFactory* factory, KROSurface* surface, const KROSurLimits* limits,
                                     int isoType)
    : KROGeoOperator(factory), _surface(surface), _iso(isoType) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (isoType != 1 && isoType != 2) KRORaiseGeoOpIn("GeoOpInIsoType", "the iso type must be 1 (u) or 2 (v)");
  if (limits)
    SetLimits(*limits);
  else
    surface->GetLimits(_limits);
}

void KROSurfaceClosure::SetLimits(const KROSurLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits are empty");
  _limits = limits;
  SetRun(false);
}

void KROSurfaceClosure::SetIsoparType(int isoType) {
  if (isoType != 1 && isoType != 2) KRORaiseGeoOpIn("GeoOpInIsoType", "the iso type must be 1 (u) or 2 (v)");
  _iso = isoType;
  SetRun(false);
}

void KROSurfaceClosure::Run() {
  double u0, u1, v0, v1;
  _limits.GetExtremities(u0, u1, v0, v1);
  const double a0 = _iso == 1 ? u0 : v0, a1 = _iso == 1 ? u1 : v1;
  const double w0 = _iso == 1 ? v0 : u0, w1 = _iso == 1 ? v1 : u1;
  const double res = GetTolerance();
  const double ang = AngularResolution(_surface);
  _g0 = _g1 = _sense = 0;
  for (int sense : {1, -1}) {
    double turn = -1.0;
    int closed = DecidedIsosWithin(_surface, _iso, a0, a1, w0, w1, sense, res, &turn);
    if (closed < 0) closed = SampledIsosWithin(_surface, _iso, a0, a1, w0, w1, sense, res);
    if (!closed) continue;
    int tangent;
    if (turn >= 0.0) {
      tangent = std::min(turn, KROPI - turn) <= ang ? 1 : 0;
    } else {
      tangent = kro_platform::ga::IsoNormalsWithin(_surface, _iso, a0, a1, w0, w1, sense, ang, res);
      if (tangent < 0) tangent = SampledNormalsWithin(_surface, _iso, a0, a1, w0, w1, sense, ang);
    }
    _g0 = 1;
    _g1 = tangent;
    _sense = sense;
    break;
  }
  SetRun(true);
}

void KROSurfaceClosure::Ensure() {
  if (!HasRun()) Run();
}

int KROSurfaceClosure::IsClosedG0() {
  Ensure();
  return _g0;
}

int KROSurfaceClosure::IsClosedG1() {
  Ensure();
  return _g1;
}

int KROSurfaceClosure::GetReportSense() {
  Ensure();
  return _sense;
}

int KROSurfaceClosure::GetParamReport(const KROSurParam& p, KROSurParam& report) {
  Ensure();
  if (!_g0) return 0;
  double u0, u1, v0, v1;
  _limits.GetExtremities(u0, u1, v0, v1);
  double u = p.GetU(), v = p.GetV();
  if (_iso == 1) {
    u = std::fabs(u - u0) <= std::fabs(u - u1) ? u1 : u0;
    if (_sense < 0) v = v0 + v1 - v;
  } else {
    v = std::fabs(v - v0) <= std::fabs(v - v1) ? v1 : v0;
    if (_sense < 0) u = u0 + u1 - u;
  }
  report = KROSurParam(u, v, p.GetReference());
  return 1;
}

// ---- borders

int KROPositionVsSurfaceBorder::IsBorder(const KROSurParam& uv, const KROSurface* surface, const KROSurLimits& limits,
                                         int border) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits are empty");
  if (border < 0 || border > 3) KRORaiseGeoOpIn("GeoOpInBorder", "the border index must be 0 to 3");
  double b[4];
  limits.GetExtremities(b[0], b[1], b[2], b[3]);
  double u = uv.GetU(), v = uv.GetV();
  if (border < 2)
    u = b[border];
  else
    v = b[border];
  return surface->EvalPoint(uv).DistanceTo(surface->EvalPoint(u, v)) <= Resolution(surface) ? 1 : 0;
}

namespace {

// Borders an iso pcurve runs along: 1 when every sampled point lies on it.
void IsoBorders(const KROPCurve* pc, const KROSurface* s, const KROSurLimits& lim, int borders[4], int* side) {
  for (int i = 0; i < 4; ++i) borders[i] = 0;
  if (side) *side = 0;
  double value = 0.0;
  const int iso = pc->GetIsoType(&value);
  if (iso != 1 && iso != 2) return;
  KROCrvLimits cl;
  pc->GetLimits(cl);
  double bounds[4];
  lim.GetExtremities(bounds[0], bounds[1], bounds[2], bounds[3]);
  const KROSurParam first = pc->EvalSurParam(cl.GetLow()), last = pc->EvalSurParam(cl.GetHigh());
  const double w0 = iso == 1 ? first.GetV() : first.GetU(), w1 = iso == 1 ? last.GetV() : last.GetU();
  for (int b = 0; b < 4; ++b) {
    if ((iso == 1) != (b < 2)) continue;
    // Decided where the surface allows it (see DecidedIsosWithin); others
    // by points of the pcurve.
    const int decided =
        DecidedIsosWithin(s, iso, value, bounds[b], std::min(w0, w1), std::max(w0, w1), 1, Resolution(s));
    if (decided >= 0) {
      borders[b] = decided;
      continue;
    }
    bool on = true;
    for (int k = 0; k <= 8 && on; ++k) {
      const KROSurParam p = pc->EvalSurParam(cl.GetParamAtRatio(k / 8.0));
      on = KROPositionVsSurfaceBorder::IsBorder(p, s, lim, b) == 1;
    }
    borders[b] = on ? 1 : 0;
  }
  if (side) {
    const KROSurParam a = pc->EvalSurParam(cl.GetLow()), z = pc->EvalSurParam(cl.GetHigh());
    const double d = iso == 1 ? z.GetV() - a.GetV() : z.GetU() - a.GetU();
    *side = d >= 0.0 ? 1 : -1;
  }
}

}  // namespace

int KROPositionVsSurfaceBorder::IsBorder(const KROPCurve* pcurve, int borders[4], int* side) {
  if (!pcurve) KRORaiseGeoOpIn("GeoOpInNullPCurve", "the pcurve is null");
  const KROSurface* s = pcurve->GetSurface();
  KROSurLimits lim;
  s->GetLimits(lim);
  int local[4];
  int* out = borders ? borders : local;
  IsoBorders(pcurve, s, lim, out, side);
  return (out[0] || out[1] || out[2] || out[3]) ? 1 : 0;
}

int KROPositionVsSurfaceBorder::IsBorder(const KROCurve* curve, const KROSurface* surface, KROPCurve** borderPCurve,
                                         int* border, int* orientation) {
  if (!curve || !surface) KRORaiseGeoOpIn("GeoOpInNull", "the curve or the surface is null");
  KROListPtr<KROPCurve> pcs;
  if (const KROPCurve* pc = KROKindCast<const KROPCurve>(curve)) {
    if (pc->GetSurface() == surface) pcs.Append(const_cast<KROPCurve*>(pc));
  } else if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) {
    ec->GetPCurvesOn(surface, pcs);
  }
  KROSurLimits lim;
  surface->GetLimits(lim);
  for (int i = 1; i <= pcs.Size(); ++i) {
    int b[4], side = 0;
    IsoBorders(pcs[i], surface, lim, b, &side);
    for (int k = 0; k < 4; ++k)
      if (b[k]) {
        if (borderPCurve) *borderPCurve = pcs[i];
        if (border) *border = k;
        if (orientation) {
          int o = side;
          if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) o *= ec->GetOrientation(pcs[i]);
          *orientation = o;
        }
        return 1;
      }
  }
  return 0;
}

int KROPositionVsSurfaceBorder::IsIsoParametric(const KROCurve* curve, const KROSurface* surface, int* direction,
                                                double* value, int* orientation) {
  if (!curve || !surface) KRORaiseGeoOpIn("GeoOpInNull", "the curve or the surface is null");
  const KROPCurve* pc = KROKindCast<const KROPCurve>(curve);
  int sign = 1;
  if (pc && pc->GetSurface() != surface) pc = nullptr;
  if (!pc)
    if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) {
      pc = ec->GetPCurveOn(surface);
      if (pc) sign = ec->GetOrientation(pc);
    }
  if (!pc) return 2;
  double c = 0.0;
  const int iso = pc->GetIsoType(&c);
  if (iso != 1 && iso != 2) return 0;
  KROCrvLimits cl;
  pc->GetLimits(cl);
  const KROSurParam a = pc->EvalSurParam(cl.GetLow()), z = pc->EvalSurParam(cl.GetHigh());
  const double d = iso == 1 ? z.GetV() - a.GetV() : z.GetU() - a.GetU();
  if (direction) *direction = iso;
  if (value) *value = c;
  if (orientation) *orientation = (d >= 0.0 ? 1 : -1) * sign;
  return 1;
}

int KROPositionVsSurfaceBorder::GetClosureNumber(const KROPCurve* pcurve, int* side) {
  if (!pcurve) KRORaiseGeoOpIn("GeoOpInNullPCurve", "the pcurve is null");
  if (side) *side = 0;
  KROSurface* s = pcurve->GetSurface();
  KROSurLimits lim;
  s->GetLimits(lim);
  int b[4];
  IsoBorders(pcurve, s, lim, b, nullptr);
  for (int k = 0; k < 4; ++k) {
    if (!b[k]) continue;
    KROGeoFactory* f = s->GetFactory();
    const int iso = k < 2 ? 1 : 2;
    KROSurfaceClosure closure(f, s, &lim, iso);
    if (!closure.IsClosedG0()) continue;
    int high = k % 2;
    if (b[k ^ 1]) {
      // On a closure both borders meet in space: the pcurve's parameters
      // tell which of them it runs along.
      KROCrvLimits cl;
      pcurve->GetLimits(cl);
      KROMathPoint2D uv;
      pcurve->EvaluateUV(0.5 * (cl.GetLowValue() + cl.GetHighValue()), &uv);
      double u0, u1, v0, v1;
      lim.GetExtremities(u0, u1, v0, v1);
      const double x = iso == 1 ? uv.GetX() : uv.GetY();
      high = std::fabs(x - (iso == 1 ? u1 : v1)) < std::fabs(x - (iso == 1 ? u0 : v0)) ? 1 : 0;
    }
    if (side) *side = high ? 1 : -1;
    return iso;
  }
  return 0;
}

int KROPositionVsSurfaceBorder::NextClosure(const KROPointOnEdgeCurve* point, int& cursor, KROPCurve** closurePCurve,
                                            int* position, int* closureNumber) {
  if (!point) KRORaiseGeoOpIn("GeoOpInNullPoint", "the point is null");
  const KROEdgeCurve* ec = point->GetEdgeCurve();
  const int n = ec ? ec->GetNbCurves() : 0;
  if (cursor < 0) cursor = 0;
  while (cursor < n) {
    ++cursor;
    const KROCurve* c = ec->GetCurve(cursor);
    if (!c || !c->IsATypeOf(KROTypePCurve)) continue;
    const KROPCurve* pc = static_cast<const KROPCurve*>(c);
    int side = 0;
    const int number = GetClosureNumber(pc, &side);
    if (!number) continue;
    if (closurePCurve) *closurePCurve = const_cast<KROPCurve*>(pc);
    if (position) *position = side;
    if (closureNumber) *closureNumber = number;
    return 1;
  }
  return 0;
}

int KROPositionVsSurfaceBorder::GetPosVsClosure(const KROPoint* point, const KROSurface* surface, int closureNumber) {
  if (!point) KRORaiseGeoOpIn("GeoOpInNullPoint", "the point is null");
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (closureNumber != 1 && closureNumber != 2) KRORaiseGeoOpIn("GeoOpInValue", "the closure number is not 1 or 2");
  double u = 0.0, v = 0.0;
  bool placed = false;
  if (point->IsATypeOf(KROTypePointOnEdgeCurve)) {
    const KROPointOnEdgeCurve* pe = static_cast<const KROPointOnEdgeCurve*>(point);
    const KROEdgeCurve* ec = pe->GetEdgeCurve();
    for (int i = 1; ec && i <= ec->GetNbCurves() && !placed; ++i) {
      const KROCurve* c = ec->GetCurve(i);
      if (!c || !c->IsATypeOf(KROTypePCurve) || static_cast<const KROPCurve*>(c)->GetSurface() != surface) continue;
      KROCrvParam t;
      if (!pe->GetParamOnCurve(c, t)) continue;
      KROMathPoint2D uv;
      static_cast<const KROPCurve*>(c)->EvaluateUV(t.GetParam(), &uv);
      u = uv.GetX();
      v = uv.GetY();
      placed = true;
    }
  }
  if (!placed) {
    KROSurParam uv;
    if (!surface->GetParamOfPoint(point->GetMathPoint(), uv)) return 0;
    u = uv.GetU();
    v = uv.GetV();
  }
  KROSurLimits lim;
  surface->GetLimits(lim);
  double u0, u1, v0, v1;
  lim.GetExtremities(u0, u1, v0, v1);
  KROMathPoint p;
  KROMathVector su, sv;
  surface->Evaluate(u, v, &p, &su, &sv);
  const double speed = (closureNumber == 1 ? su : sv).Norm();
  const double x = closureNumber == 1 ? u : v, lo = closureNumber == 1 ? u0 : v0, hi = closureNumber == 1 ? u1 : v1;
  const double tol = Resolution(surface) / std::max(speed, kro_platform::ga::kDivisionGuard);
  if (std::fabs(x - lo) <= tol && std::fabs(x - lo) <= std::fabs(x - hi)) return -1;
  if (std::fabs(x - hi) <= tol) return 1;
  return 0;
}
