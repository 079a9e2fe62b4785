// B-spline forms of curves and surfaces through the geometry toolkit.
#include "KROExchangeBSplines.h"

#include <Adaptor3d_CurveOnSurface.hxx>
#include <BSplCLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeomOCCT.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

using kro_platform::KROGetOCCTCurve;
using kro_platform::KROGetOCCTSurface;
using kro_platform::KROMakeCurveOnSurface;
using kro_platform::KROParamMap1D;
using kro_platform::KROSurfaceMap;

namespace {

// Upper bounds of the approximation's subdivision: it splits where the
// tolerance is not met, up to this many pieces of at most this degree.
constexpr int kApproxMaxSegments = 200;
constexpr int kApproxMaxDegree = 8;

// The pole, weight and knot vectors are appended to while the scalar fields are overwritten, so
// `form` must arrive with empty vectors. The toolkit counts poles from 1: pole i lands at index i
// - 1.
void FromCurve(const Handle(Geom_BSplineCurve)& c, KROExchangeBSplineForm& form) {
  form.degree[0] = c->Degree();
  form.count[0] = c->NbPoles();
  form.count[1] = 1;
  form.rational = c->IsRational() == Standard_True;
  form.closed[0] = c->IsClosed() == Standard_True;
  for (int i = 1; i <= c->NbPoles(); ++i) {
    const gp_Pnt p = c->Pole(i);
    form.poles.emplace_back(p.X(), p.Y(), p.Z());
    form.weights.push_back(c->Weight(i));
  }
  // The flat sequence repeats each knot by its multiplicity: a cubic of 4 poles with knots 0 and
  // 1, each of multiplicity 4, gives 8 values, which is poles + degree + 1.
  TColStd_Array1OfReal flat(1, BSplCLib::KnotSequenceLength(c->Multiplicities(), c->Degree(), Standard_False));
  c->KnotSequence(flat);
  for (int i = flat.Lower(); i <= flat.Upper(); ++i) form.knots[0].push_back(flat(i));
}

}  // namespace

bool KROExchangeCurveBSpline(const KROCurve* curve, KROExchangeBSplineForm& form) {
  Handle(Geom_Curve) geom;
  KROParamMap1D map;
  if (!curve || !KROGetOCCTCurve(curve, geom, map)) return false;
  KROCrvLimits limits;
  curve->GetLimits(limits);
  double s1 = map.ToOCCT(limits.GetLowValue()), s2 = map.ToOCCT(limits.GetHighValue());
  // A map that reverses the parameter gives decreasing bounds. Left so, the toolkit would reverse
  // an open curve, or take the complementary arc of a periodic one. Put in order, the trimmed
  // curve runs along `geom`, and `sense` alone tells of the reversal.
  if (s1 > s2) std::swap(s1, s2);
  // The toolkit raises on bounds it cannot trim to, such as two equal ones; the caller then gets
  // false.
  try {
    Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(geom, s1, s2);
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(trimmed);
    if (b.IsNull()) return false;
    // Must come before the form is read: a periodic B-spline leaves out the poles that repeat
    // across its seam, so its pole count would not fit the flat knots.
    b->SetNotPeriodic();
    FromCurve(b, form);
    form.sense = map.a < 0 ? -1.0 : 1.0;
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

bool KROExchangePCurveImageBSpline(const KROPCurve* pcurve, double tolerance, KROExchangeBSplineForm& form) {
  if (!pcurve) return false;
  try {
    Handle(Adaptor3d_CurveOnSurface) image = KROMakeCurveOnSurface(pcurve);
    GeomConvert_ApproxCurve approx(image, tolerance, GeomAbs_C2, kApproxMaxSegments, kApproxMaxDegree);
    // A result may exist and still miss the tolerance once the subdivision bounds are reached, so
    // the error is checked as well.
    if (!approx.HasResult() || approx.MaxError() > tolerance) return false;
    // `sense` is not set here: the approximation keeps the image's own parameter, so the default
    // of +1 holds.
    FromCurve(approx.Curve(), form);
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

bool KROExchangeSurfaceBSpline(const KROSurface* surface, KROExchangeBSplineForm& form) {
  Handle(Geom_Surface) geom;
  KROSurfaceMap map;
  if (!surface || !KROGetOCCTSurface(surface, geom, map)) return false;
  ::KROSurLimits limits;
  surface->GetLimits(limits);
  const KROSurParam low = limits.GetLow(), high = limits.GetHigh();
  double U1, V1, U2, V2;
  // Only two opposite corners are mapped. Where the map reverses a direction the low corner gets
  // the greater value, hence the min and max in the trim below.
  map.ToOCCT(low.GetU(), low.GetV(), U1, V1);
  map.ToOCCT(high.GetU(), high.GetV(), U2, V2);
  try {
    Handle(Geom_RectangularTrimmedSurface) trimmed =
        new Geom_RectangularTrimmedSurface(geom, std::min(U1, U2), std::max(U1, U2), std::min(V1, V2),
                                           std::max(V1, V2));
    Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(trimmed);
    if (b.IsNull()) return false;
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
    form.degree[0] = b->UDegree();
    form.degree[1] = b->VDegree();
    form.count[0] = b->NbUPoles();
    form.count[1] = b->NbVPoles();
    form.rational = b->IsURational() || b->IsVRational();
    form.closed[0] = b->IsUClosed() == Standard_True;
    form.closed[1] = b->IsVClosed() == Standard_True;
    form.sense = map.NormalSign();
    // u runs fastest: with 3 poles along u, Pole(2, 2) goes to index 1 + 1 x 3 = 4.
    for (int j = 1; j <= b->NbVPoles(); ++j)
      for (int i = 1; i <= b->NbUPoles(); ++i) {
        const gp_Pnt p = b->Pole(i, j);
        form.poles.emplace_back(p.X(), p.Y(), p.Z());
        form.weights.push_back(b->Weight(i, j));
      }
    TColStd_Array1OfReal u(1, BSplCLib::KnotSequenceLength(b->UMultiplicities(), b->UDegree(), Standard_False));
    TColStd_Array1OfReal v(1, BSplCLib::KnotSequenceLength(b->VMultiplicities(), b->VDegree(), Standard_False));
    b->UKnotSequence(u);
    b->VKnotSequence(v);
    for (int i = u.Lower(); i <= u.Upper(); ++i) form.knots[0].push_back(u(i));
    for (int i = v.Lower(); i <= v.Upper(); ++i) form.knots[1].push_back(v(i));
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}
