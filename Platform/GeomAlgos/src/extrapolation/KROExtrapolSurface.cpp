// Extrapolation of a surface beyond a corner of a box, and the ratio by
// which a face's box is widened for a track leaving it.
//
// A NURBS surface open in the asked direction is extended by OCCT's
// curvature-continuous extension span (GeomLib::ExtendSurfByLength). The
// span is asked first for the parameter amount times the surface's speed
// across the border, then twice as long while it does not reach the asked
// parameter; the old knots' images are checked not to move, and the
// kernel then widens the maximal limits to the asked parameter (not to the
// end of the span). A polynomial Bezier patch is carried on by its own
// polynomial: only its maximal limits widen. Every other surface keeps its
// maximal limits.
//
// The heuristic ratio measures the track beyond the border by the length
// operator and the patch across the border by adaptive Simpson integration
// of the surface's speed along the iso through the vertex, each interval
// halved until its two halves agree with it.
#include <GeomLib.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "KROCurve.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROMassProperties1D.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

// Attempts at a longer extension span before giving up.
constexpr int kMaxWidenings = 6;
// Bounds of the heuristic ratio.
constexpr double kMinRatio = 0.2;
constexpr double kMaxRatio = 4.0;
// Halvings of the speed integration at most (each interval of the iso is
// then 2^-kMaxHalvings of it).
constexpr int kMaxHalvings = 24;

enum SideBits { kLowU = 1, kHighU = 2, kLowV = 4, kHighV = 8 };

// The sides a side code names, as the bits above; 0 for an unknown code.
int SidesOf(int code) {
  switch (code) {
    case 1: return kLowU;
    case 3: return kLowV;
    case 5: return kLowU | kLowV;
    case 2: return kHighU;
    case 4: return kHighV;
    case 8: return kHighU | kHighV;
    default: return 0;
  }
}

// Simpson's rule on [a, b] with the middle value fm.
double Simpson(double a, double b, double fa, double fm, double fb) { return (b - a) * (fa + 4.0 * fm + fb) / 6.0; }

// Integral of f over [a, b], each interval split while its halves' sum
// differs from it by more than tol (absolute).
double Integrate(const std::function<double(double)>& f, double a, double b, double fa, double fm, double fb,
                 double whole, double tol, int depth) {
  const double m = 0.5 * (a + b);
  const double lm = 0.5 * (a + m), rm = 0.5 * (m + b);
  const double flm = f(lm), frm = f(rm);
  const double left = Simpson(a, m, fa, flm, fm), right = Simpson(m, b, fm, frm, fb);
  if (depth >= kMaxHalvings || std::fabs(left + right - whole) <= 15.0 * tol) return left + right;
  return Integrate(f, a, m, fa, flm, fm, left, 0.5 * tol, depth + 1) +
         Integrate(f, m, b, fm, frm, fb, right, 0.5 * tol, depth + 1);
}

double Integrate(const std::function<double(double)>& f, double a, double b, double tol) {
  if (b <= a) return 0.0;
  const double fa = f(a), fb = f(b), fm = f(0.5 * (a + b));
  return Integrate(f, a, b, fa, fm, fb, Simpson(a, b, fa, fm, fb), tol, 0);
}

// Speed of the surface along u (inU) or v at (u, v).
double Speed(const KROSurface* s, bool inU, double u, double v) {
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(u, v, &p, &su, &sv);
  return inU ? su.Norm() : sv.Norm();
}

}  // namespace

KROExtrapolSurface::KROExtrapolSurface(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& corner,
                                       int side, double du, double dv)
    : KROGeoOperator(factory), _surface(surface), _u(corner.GetU()), _v(corner.GetV()), _side(side), _du(du),
      _dv(dv) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (SidesOf(side) == 0) KRORaiseGeoOpIn("GeoOpInValue", "the side code is not 1, 2, 3, 4, 5 or 8");
  if (!(du >= 0.0) || !(dv >= 0.0) || !std::isfinite(du) || !std::isfinite(dv))
    KRORaiseGeoOpIn("GeoOpInValue", "an amount is negative or not finite");
  if (!std::isfinite(_u) || !std::isfinite(_v)) KRORaiseGeoOpIn("GeoOpInValue", "the corner is not finite");
}

bool KROExtrapolSurface::Extend(bool inU, bool high, double target) {
  KROSurLimits max;
  _surface->GetMaxLimits(max);
  double u0, u1, v0, v1;
  max.GetExtremities(u0, u1, v0, v1);
  const double tol = GetTolerance();
  const double lo = inU ? u0 : v0, hi = inU ? u1 : v1;
  if (target >= lo && target <= hi) return true;
  if ((inU ? _surface->IsUClosed() : _surface->IsVClosed()) != 0) return false;
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(_surface, occt, map)) return false;
  // A polynomial patch is defined beyond its box by its own polynomial.
  Handle(Geom_BezierSurface) bz = Handle(Geom_BezierSurface)::DownCast(occt);
  if (!bz.IsNull() && !bz->IsURational() && !bz->IsVRational()) {
    if (inU) return kro_platform::KROExtendSurfaceWindow(_surface, target, target, v0, v0, Handle(Geom_Surface)());
    return kro_platform::KROExtendSurfaceWindow(_surface, u0, u0, target, target, Handle(Geom_Surface)());
  }
  // A surface of another kind carried by a plane (a chamfer's blend
  // surface, built over its strip) carries on as that plane, within the
  // model as a plane's limits are: the new border's ends stay inside it.
  if (occt->DynamicType() == STANDARD_TYPE(Geom_Plane)) {
    const double size = _surface->GetFactory() ? _surface->GetFactory()->GetModelSize() : 0.0;
    const double ends[2][2] = {{inU ? target : u0, inU ? v0 : target}, {inU ? target : u1, inU ? v1 : target}};
    for (const auto& e : ends) {
      KROMathPoint p;
      _surface->Evaluate(e[0], e[1], &p);
      if (!(std::fabs(p.GetX()) <= size && std::fabs(p.GetY()) <= size && std::fabs(p.GetZ()) <= size)) return false;
    }
    if (inU) return kro_platform::KROExtendSurfaceWindow(_surface, target, target, v0, v0, Handle(Geom_Surface)());
    return kro_platform::KROExtendSurfaceWindow(_surface, u0, u0, target, target, Handle(Geom_Surface)());
  }
  Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(occt);
  if (bs.IsNull()) return false;
  // Our direction in OCCT's parameters, and which of OCCT's ends is ours.
  const bool occtInU = inU != map.exchange;
  const kro_platform::KROParamMap1D& m = inU ? map.mu : map.mv;
  const bool occtAfter = (m.a > 0.0) == high;
  if (occtInU ? bs->IsUPeriodic() : bs->IsVPeriodic()) return false;
  // The span's first length: the amount at the border's largest speed.
  const double end = high ? hi : lo;
  const double amount = std::fabs(target - end);
  const double oLo = inU ? v0 : u0, oHi = inU ? v1 : u1;
  double speed = 0.0;
  for (double w : {oLo, 0.5 * (oLo + oHi), oHi})
    speed = std::max(speed, inU ? Speed(_surface, true, end, w) : Speed(_surface, false, w, end));
  if (!(speed > 0.0)) return false;
  // The images of the old knots, which the extension must keep.
  std::vector<gp_Pnt> before;
  for (int i = 1; i <= bs->NbUKnots(); ++i)
    for (int j = 1; j <= bs->NbVKnots(); ++j) before.push_back(bs->Value(bs->UKnot(i), bs->VKnot(j)));
  try {
    double reach = amount * speed;
    for (int k = 0; k < kMaxWidenings; ++k, reach *= 2.0) {
      Handle(Geom_BoundedSurface) ext = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
      GeomLib::ExtendSurfByLength(ext, reach, 2, occtInU ? Standard_True : Standard_False,
                                  occtAfter ? Standard_True : Standard_False);
      Handle(Geom_BSplineSurface) nb = Handle(Geom_BSplineSurface)::DownCast(ext);
      if (nb.IsNull()) return false;
      double U0, U1, V0, V1;
      nb->Bounds(U0, U1, V0, V1);
      const double newEnd = occtInU ? (occtAfter ? U1 : U0) : (occtAfter ? V1 : V0);
      const double ours = m.FromOCCT(newEnd);
      if (high ? ours < target : ours > target) continue;
      size_t n = 0;
      for (int i = 1; i <= bs->NbUKnots(); ++i)
        for (int j = 1; j <= bs->NbVKnots(); ++j)
          if (before[n++].Distance(nb->Value(bs->UKnot(i), bs->VKnot(j))) > tol * kro_platform::ga::kApproximationShare)
            KRORaiseGeoOpInt("GeoOpIntExtrapolation", "the extension moved the surface");
      if (inU)
        kro_platform::KROExtendSurfaceWindow(_surface, target, target, v0, v0, nb);
      else
        kro_platform::KROExtendSurfaceWindow(_surface, u0, u0, target, target, nb);
      return true;
    }
  } catch (const Standard_Failure& fail) {
    KRORaiseGeoOpInt("GeoOpIntOCCT", fail.GetMessageString() ? fail.GetMessageString() : "OCCT failure");
  }
  return false;
}

void KROExtrapolSurface::Run() {
  const int sides = SidesOf(_side);
  bool all = true;
  if (sides & (kLowU | kHighU)) {
    const bool high = (sides & kHighU) != 0;
    all = Extend(true, high, high ? _u + _du : _u - _du) && all;
  }
  if (sides & (kLowV | kHighV)) {
    const bool high = (sides & kHighV) != 0;
    all = Extend(false, high, high ? _v + _dv : _v - _dv) && all;
  }
  _diagnostic = all ? 1 : 0;
  SetRun(true);
}

int KROExtrapolSurface::GetSolutionDiagnostic() const {
  CheckRun();
  return _diagnostic;
}

void KROExtrapolSurface::GetMaxLimits(KROSurLimits& limits) const { _surface->GetMaxLimits(limits); }

KROExtrapolSurface* KROCreateExtrapolSurface(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& corner,
                                             int side, double du, double dv, KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(new KROExtrapolSurface(factory, surface, corner, side, du, dv), skill);
}

double GetExtrapolSurfaceHeuristicRatio(const KROSurface* surface, const KROSurLimits& limits, const KROCurve* track,
                                        const KROCrvLimits& trackLimits, const KROSurParam& vertex,
                                        KROSurParam& exit) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (!track) KRORaiseGeoOpIn("GeoOpInNullCurve", "the track is null");
  exit = vertex;
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  const double ru = u1 - u0, rv = v1 - v0;
  if (!(ru > 0.0) || !(rv > 0.0)) return kMinRatio;
  // The border nearest to the vertex, relative to the box's ranges.
  const double u = vertex.GetU(), v = vertex.GetV();
  const double gaps[4] = {(u - u0) / ru, (u1 - u) / ru, (v - v0) / rv, (v1 - v) / rv};
  const int side = static_cast<int>(std::min_element(gaps, gaps + 4) - gaps);
  const bool inU = side < 2;
  // How far beyond that border a surface parameter lies (relative).
  const auto beyond = [&](const KROSurParam& p) {
    switch (side) {
      case 0: return (u0 - p.GetU()) / ru;
      case 1: return (p.GetU() - u1) / ru;
      case 2: return (v0 - p.GetV()) / rv;
      default: return (p.GetV() - v1) / rv;
    }
  };
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const KROPCurve* pcurve = dynamic_cast<const KROPCurve*>(track);
  const bool onSurface = pcurve && pcurve->GetSurface() == surface;
  const auto paramOf = [&](double t, KROSurParam& p) {
    if (onSurface) {
      p = pcurve->EvalSurParam(t);
      return true;
    }
    return surface->GetParamOfPoint(track->EvalPoint(t), p, &max) != 0;
  };
  double farEnd = 0.0, farthest = 0.0;
  bool found = false;
  for (double t : {trackLimits.GetLowValue(), trackLimits.GetHighValue()}) {
    KROSurParam p;
    if (!paramOf(t, p)) continue;
    const double b = beyond(p);
    if (b > farthest) {
      farthest = b;
      farEnd = t;
      exit = p;
      found = true;
    }
  }
  if (!found) return kMinRatio;
  // The track's point nearest to the vertex.
  KROMathPoint at;
  surface->Evaluate(u, v, &at);
  KROCrvParam near;
  if (!track->GetParamOfPoint(at, near, &trackLimits)) return kMinRatio;
  KROMassProperties1D length(track);
  const double out = std::fabs(length.GetLengthFromParams(near.GetParam(), farEnd));
  // The patch across the border, along the iso through the vertex.
  const double tol = kro_platform::ga::LengthResolution(surface->GetFactory()) * kro_platform::ga::kApproximationShare;
  const double across = inU ? Integrate([&](double w) { return Speed(surface, true, w, v); }, u0, u1, tol)
                            : Integrate([&](double w) { return Speed(surface, false, u, w); }, v0, v1, tol);
  if (!(across > 0.0)) return kMaxRatio;
  return std::min(kMaxRatio, std::max(kMinRatio, out / across));
}
