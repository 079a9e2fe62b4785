// Extrapolation of a curve by a length. A line is carried on along itself
// (its parameter is proportional to arc length). A NURBS curve gets an
// extension span continuous in curvature towards a point on its end
// tangent, first as far as the length, farther while the span (which
// bends) is shorter than the length; its old spans are checked to be kept
// as they were, and the new end is placed at the given arc length by the
// length operator. A NURBS pcurve is carried on the same way in its
// surface's parameters, its length measured on the surface. The kernel
// then widens the curve's maximal limits.
#include "KROExtrapolation.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROMathFunctionX.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

// Attempts at a longer extension span before giving up.
constexpr int kMaxWidenings = 6;
// Steps of the search of a parameter at an arc length on a surface.
constexpr int kMaxLengthSteps = 200;

// A B-spline curve of kind C (2D or 3D) on the poles given, with the
// knots, multiplicities, weights and degree of b.
template <class C, class Poles, class B>
Handle(C) OnPolesOf(const Handle(B)& b, const Poles& poles) {
  TColStd_Array1OfReal knots(1, b->NbKnots());
  TColStd_Array1OfInteger mults(1, b->NbKnots());
  b->Knots(knots);
  b->Multiplicities(mults);
  if (!b->IsRational()) return new C(poles, knots, mults, b->Degree());
  TColStd_Array1OfReal weights(1, b->NbPoles());
  b->Weights(weights);
  return new C(poles, weights, knots, mults, b->Degree());
}

// A 2D B-spline curve as the 3D one in the plane z = 0, and back.
Handle(Geom_BSplineCurve) Lift(const Handle(Geom2d_BSplineCurve)& b) {
  TColgp_Array1OfPnt poles(1, b->NbPoles());
  for (int i = 1; i <= b->NbPoles(); ++i) poles(i) = gp_Pnt(b->Pole(i).X(), b->Pole(i).Y(), 0.0);
  return OnPolesOf<Geom_BSplineCurve>(b, poles);
}

Handle(Geom2d_BSplineCurve) Drop(const Handle(Geom_BSplineCurve)& b) {
  TColgp_Array1OfPnt2d poles(1, b->NbPoles());
  for (int i = 1; i <= b->NbPoles(); ++i) poles(i) = gp_Pnt2d(b->Pole(i).X(), b->Pole(i).Y());
  return OnPolesOf<Geom2d_BSplineCurve>(b, poles);
}

// The speed on the surface of a 2D curve of its parameters (per unit of
// the 2D curve's own parameter).
class SpeedOnSurface : public KROMathFunctionX {
 public:
  SpeedOnSurface(const Handle(Geom2d_BSplineCurve)& c, const KROSurface* s) : _c(c), _s(s) {}
  const char* IsA() const override { return "KROSpeedOnSurface"; }
  double Eval(double x) const override {
    gp_Pnt2d uv;
    gp_Vec2d d;
    _c->D1(x, uv, d);
    KROMathPoint p;
    KROMathVector su, sv;
    _s->Evaluate(uv.X(), uv.Y(), &p, &su, &sv);
    return (su * d.X() + sv * d.Y()).Norm();
  }

 private:
  Handle(Geom2d_BSplineCurve) _c;
  const KROSurface* _s;
};

// A NURBS pcurve carried on past one end in its surface's parameters: the
// 2D curve gets an extension span continuous in curvature towards a point
// on its end tangent, as a 3D NURBS curve does, first as far as the length
// would take it at the end's speed on the surface, farther while the span
// is shorter on the surface than the length; its old spans are checked to
// be kept, and the new end is placed at the given arc length on the
// surface. False when the pcurve is of another kind or cannot be carried
// on.
bool ExtendPCurve(KROPCurve* pcurve, double end, bool after, double length, double tol, double& newEnd) {
  Handle(Geom2d_Curve) c2d;
  kro_platform::KROParamMap1D map;
  if (!kro_platform::KROGetOCCTPCurve(pcurve, c2d, map)) return false;
  Handle(Geom2d_BSplineCurve) bs = Handle(Geom2d_BSplineCurve)::DownCast(c2d);
  if (bs.IsNull() || bs->IsPeriodic()) return false;
  const KROSurface* surface = pcurve->GetSurface();
  const double s0 = map.ToOCCT(end);
  const bool occtAfter = (map.a > 0.0) == after;
  gp_Pnt2d e;
  gp_Vec2d d;
  bs->D1(s0, e, d);
  const double speed = SpeedOnSurface(bs, surface).Eval(s0);
  if (d.Magnitude() <= kro_platform::ga::kRelativeRounding || speed <= tol * kro_platform::ga::kApproximationShare)
    return false;
  const gp_Vec2d out = d.Normalized() * (occtAfter ? 1.0 : -1.0);
  double reach = length * d.Magnitude() / speed;
  const Handle(Geom_BSplineCurve) lifted = Lift(bs);
  for (int k = 0; k < kMaxWidenings; ++k, reach *= 2.0) {
    Handle(Geom_BoundedCurve) ext = Handle(Geom_BSplineCurve)::DownCast(lifted->Copy());
    GeomLib::ExtendCurveToPoint(ext, gp_Pnt(e.X() + out.X() * reach, e.Y() + out.Y() * reach, 0.0), 2,
                                occtAfter ? Standard_True : Standard_False);
    Handle(Geom_BSplineCurve) n3 = Handle(Geom_BSplineCurve)::DownCast(ext);
    if (n3.IsNull()) return false;
    const Handle(Geom2d_BSplineCurve) nb = Drop(n3);
    const double f = occtAfter ? nb->LastParameter() : nb->FirstParameter();
    const SpeedOnSurface v(nb, surface);
    const double precision = kro_platform::ga::kLengthIntegrationPrecision;
    if (std::fabs(v.Integrate(std::min(s0, f), std::max(s0, f), precision)) < length) continue;
    // The old spans stay where they were.
    for (int i = 1; i <= bs->NbKnots(); ++i)
      if (bs->Value(bs->Knot(i)).Distance(nb->Value(bs->Knot(i))) > tol * kro_platform::ga::kApproximationShare)
        KRORaiseGeoOpInt("GeoOpIntExtrapolation", "the extension moved the pcurve");
    // The parameter at the arc length: Newton steps kept inside a bracket
    // that halves when a step leaves it.
    double lo = s0, hi = f, s = s0 + (f - s0) * 0.5;
    for (int step = 0; step < kMaxLengthSteps; ++step) {
      const double gap = std::fabs(v.Integrate(std::min(s0, s), std::max(s0, s), precision)) - length;
      if (std::fabs(gap) <= precision * std::max(1.0, length)) break;
      (gap < 0.0 ? lo : hi) = s;
      double next = s - (occtAfter ? 1.0 : -1.0) * gap / v.Eval(s);
      if (!((next - lo) * (next - hi) < 0.0)) next = 0.5 * (lo + hi);
      s = next;
    }
    newEnd = map.FromOCCT(s);
    kro_platform::KROExtendPCurveWindow(pcurve, newEnd, newEnd, nb);
    return true;
  }
  return false;
}

}  // namespace

KROExtrapolCrv::KROExtrapolCrv(KROGeoFactory* factory, KROCurve* curve, const KROCrvParam& end, double length)
    : KROGeoOperator(factory), _curve(curve), _end(end.GetParam()), _after(true), _length(length) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve is null");
  if (!(length > 0.0) || !std::isfinite(length)) KRORaiseGeoOpIn("GeoOpInValue", "the length is not positive");
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  const double tol = GetTolerance();
  const KROMathPoint p = curve->EvalPoint(_end);
  if (p.DistanceTo(curve->EvalPoint(max.GetHighValue())) <= tol && std::fabs(_end - max.GetHighValue()) <=
                                                                          std::fabs(_end - max.GetLowValue())) {
    _after = true;
    _end = max.GetHighValue();
  } else if (p.DistanceTo(curve->EvalPoint(max.GetLowValue())) <= tol) {
    _after = false;
    _end = max.GetLowValue();
  } else {
    KRORaiseGeoOpIn("GeoOpInValue", "the parameter is not an end of the curve's maximal limits");
  }
  _newEnd = _end;
}

void KROExtrapolCrv::Run() {
  _diagnostic = 0;
  _newEnd = _end;
  if (KROPCurve* pcurve = dynamic_cast<KROPCurve*>(_curve)) {
    try {
      if (!_curve->IsPeriodic() && !_curve->IsClosed() &&
          ExtendPCurve(pcurve, _end, _after, _length, GetTolerance(), _newEnd))
        _diagnostic = 1;
    } catch (const Standard_Failure& fail) {
      KRORaiseGeoOpInt("GeoOpIntOCCT", fail.GetMessageString() ? fail.GetMessageString() : "OCCT failure");
    }
    SetRun(true);
    return;
  }
  Handle(Geom_Curve) occt;
  kro_platform::KROParamMap1D map;
  if (!kro_platform::KROGetOCCTCurve(_curve, occt, map) || _curve->IsPeriodic() || _curve->IsClosed()) {
    SetRun(true);
    return;
  }
  const double sign = _after ? 1.0 : -1.0;
  try {
    if (Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(occt)) {
      // Our parameter runs |a| per unit of OCCT's, which is arc length.
      const double t = _end + sign * _length * std::fabs(map.a);
      kro_platform::KROExtendCurveWindow(_curve, t, t, Handle(Geom_Curve)());
      _newEnd = t;
      _diagnostic = 1;
    } else if (Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(occt)) {
      const double tol = GetTolerance();
      const double s0 = map.ToOCCT(_end);
      const bool occtAfter = (map.a > 0.0) == _after;
      gp_Pnt e;
      gp_Vec d;
      bs->D1(s0, e, d);
      if (d.Magnitude() <= tol * kro_platform::ga::kApproximationShare) {
        SetRun(true);
        return;
      }
      const gp_Vec out = d.Normalized() * (occtAfter ? 1.0 : -1.0);
      double reach = _length;
      for (int k = 0; k < kMaxWidenings; ++k, reach *= 2.0) {
        Handle(Geom_BoundedCurve) ext = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
        GeomLib::ExtendCurveToPoint(ext, e.Translated(out * reach), 2, occtAfter ? Standard_True
                                                                                  : Standard_False);
        Handle(Geom_BSplineCurve) nb = Handle(Geom_BSplineCurve)::DownCast(ext);
        if (nb.IsNull()) break;
        const double f = occtAfter ? nb->LastParameter() : nb->FirstParameter();
        GeomAdaptor_Curve ad(nb);
        const double lo = std::min(s0, f), hi = std::max(s0, f);
        if (GCPnts_AbscissaPoint::Length(ad, lo, hi) < _length) continue;
        // The old spans stay where they were.
        for (int i = 1; i <= bs->NbKnots(); ++i) {
          const double s = bs->Knot(i);
          if (bs->Value(s).Distance(nb->Value(s)) > tol * kro_platform::ga::kApproximationShare)
            KRORaiseGeoOpInt("GeoOpIntExtrapolation", "the extension moved the curve");
        }
        GCPnts_AbscissaPoint at(ad, occtAfter ? _length : -_length, s0);
        if (!at.IsDone()) break;
        const double t = map.FromOCCT(at.Parameter());
        kro_platform::KROExtendCurveWindow(_curve, t, t, nb);
        _newEnd = t;
        _diagnostic = 1;
        break;
      }
    }
  } catch (const Standard_Failure& fail) {
    KRORaiseGeoOpInt("GeoOpIntOCCT", fail.GetMessageString() ? fail.GetMessageString() : "OCCT failure");
  }
  SetRun(true);
}

int KROExtrapolCrv::GetSolutionDiagnostic() const {
  CheckRun();
  return _diagnostic;
}

KROCrvParam KROExtrapolCrv::GetEndParam() const {
  CheckRun();
  return KROCrvParam(_newEnd, _curve);
}

KROExtrapolCrv* CreateExtrapolation(KROGeoFactory* factory, KROCurve* curve, const KROCrvParam& end, double length,
                                    KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(new KROExtrapolCrv(factory, curve, end, length), skill);
}

// ------------------------------------------------------------ surfaces
// A NURBS surface not periodic across the side gets OCCT's extension by
// length; its old window is checked to be kept and the new border is read
// from the extended surface. Any other surface grows in parameter by the
// length over its speed across the side at the middle of the side, up to
// its maximal limits.

KROExtrapolSurfSide::KROExtrapolSurfSide(KROGeoFactory* factory, KROSurface* surface, int side,
                                         const KROMathVector& vector)
    : KROGeoOperator(factory), _surface(surface), _side(side), _length(vector.Norm()) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  if (side < 1 || side > 4) KRORaiseGeoOpIn("GeoOpInValue", "the side is 1, 2, 3 or 4");
  if (!(_length > GetTolerance()) || !std::isfinite(_length))
    KRORaiseGeoOpIn("GeoOpInValue", "the extension vector is null");
}

void KROExtrapolSurfSide::Run() {
  _diagnostic = 0;
  const bool inU = _side <= 2, high = _side % 2 == 0;
  KROSurLimits current, max;
  _surface->GetLimits(current);
  _surface->GetMaxLimits(max);
  double box[4];
  current.GetExtremities(box[0], box[1], box[2], box[3]);
  double maxBox[4];
  max.GetExtremities(maxBox[0], maxBox[1], maxBox[2], maxBox[3]);
  const int moving = (inU ? 0 : 2) + (high ? 1 : 0);
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(_surface, occt, map)) {
    SetRun(true);
    return;
  }
  const double tol = GetTolerance();
  try {
    Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(occt);
    const bool occtU = inU != map.exchange;
    const kro_platform::KROParamMap1D& m = inU ? map.mu : map.mv;
    if (!bs.IsNull() && !(occtU ? bs->IsUPeriodic() : bs->IsVPeriodic()) &&
        std::fabs(box[moving] - maxBox[moving]) <= tol) {
      // The NURBS surface is carried on past its own border.
      const bool occtAfter = (m.a > 0.0) == high;
      Handle(Geom_BoundedSurface) ext = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
      GeomLib::ExtendSurfByLength(ext, _length, 2, occtU ? Standard_True : Standard_False,
                                  occtAfter ? Standard_True : Standard_False);
      Handle(Geom_BSplineSurface) nb = Handle(Geom_BSplineSurface)::DownCast(ext);
      if (nb.IsNull()) {
        SetRun(true);
        return;
      }
      // The old window stays where it was.
      for (int i = 1; i <= bs->NbUKnots(); ++i)
        for (int j = 1; j <= bs->NbVKnots(); ++j)
          if (bs->Value(bs->UKnot(i), bs->VKnot(j)).Distance(nb->Value(bs->UKnot(i), bs->VKnot(j))) >
              tol * kro_platform::ga::kApproximationShare)
            KRORaiseGeoOpInt("GeoOpIntExtrapolation", "the extension moved the surface");
      double U0, U1, V0, V1;
      nb->Bounds(U0, U1, V0, V1);
      const double border = m.FromOCCT(occtU ? (occtAfter ? U1 : U0) : (occtAfter ? V1 : V0));
      box[moving] = border;
      kro_platform::KROExtendSurfaceWindow(_surface, box[0], box[1], box[2], box[3], nb);
      _surface->SetLimits(KROSurLimits(box[0], box[1], box[2], box[3]));
      _diagnostic = 1;
    } else {
      // Wider limits: the length over the speed across the side.
      const double u = inU ? box[moving] : (box[0] + box[1]) / 2, v = inU ? (box[2] + box[3]) / 2 : box[moving];
      KROMathPoint p;
      KROMathVector su, sv;
      _surface->Evaluate(u, v, &p, &su, &sv);
      const double speed = (inU ? su : sv).Norm();
      if (speed > tol) {
        const double step = _length / speed;
        double target = high ? box[moving] + step : box[moving] - step;
        const double period = inU ? (_surface->IsUPeriodic() ? _surface->GetUPeriod() : 0.0)
                                  : (_surface->IsVPeriodic() ? _surface->GetVPeriod() : 0.0);
        const int other = moving ^ 1;
        if (period > 0.0) {
          if (std::fabs(target - box[other]) > period) target = high ? box[other] + period : box[other] - period;
        } else {
          target = high ? std::min(target, maxBox[moving]) : std::max(target, maxBox[moving]);
        }
        if (std::fabs(target - box[moving]) > 0.0) {
          box[moving] = target;
          _surface->SetLimits(KROSurLimits(box[0], box[1], box[2], box[3]));
          _diagnostic = 1;
        }
      }
    }
  } catch (const Standard_Failure& fail) {
    KRORaiseGeoOpInt("GeoOpIntOCCT", fail.GetMessageString() ? fail.GetMessageString() : "OCCT failure");
  }
  SetRun(true);
}

int KROExtrapolSurfSide::GetSolutionDiagnostic() const {
  CheckRun();
  return _diagnostic;
}

KROExtrapolSurfSide* CreateExtrapolation(KROGeoFactory* factory, KROSurface* surface, int side,
                                         const KROMathVector& vector, KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(new KROExtrapolSurfSide(factory, surface, side, vector), skill);
}
