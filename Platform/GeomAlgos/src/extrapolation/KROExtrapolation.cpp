// Extrapolation of a curve by a length. A line is carried on along itself
// (its parameter is proportional to arc length). A NURBS curve gets an
// extension span continuous in curvature towards a point on its end
// tangent, first as far as the length, farther while the span (which
// bends) is shorter than the length; its old spans are checked to be kept
// as they were, and the new end is placed at the given arc length by the
// length operator. The kernel then widens the curve's maximal limits.
#include "KROExtrapolation.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

// Attempts at a longer extension span before giving up.
constexpr int kMaxWidenings = 6;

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
