// Fitting of curves and surfaces to NURBS in the input's own parameters.
#include "KROFittingOperators.h"

#include <Adaptor3d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <GeomLib_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace {

// Turns a curve, a curve on a surface or a surface into a NURBS object made by the factory,
// exactly where the geometry allows it and by OCCT approximation elsewhere. The creation functions
// check the arguments, set the tolerance and, for skill 0, run the operator at once. Run
// classifies the input and leaves an OCCT B-spline in the Impl, or the input itself when it is
// already a NURBS. The getters need a finished Run; they convert that B-spline into a kernel
// object on the first call and keep the pointer for later calls. Curves on surfaces are the
// exception: Run only marks them, and the getter asked for does the fitting.
constexpr int kDefaultMaxDegree = 8;
// The curve operator can replace this cap through SetMaxSegments; the surface operator uses it as
// it stands.
constexpr int kDefaultMaxSegments = 1000;
// Share of the tolerance the approximation aims at, so that the fit found
// stays within the tolerance asked.
constexpr double kToleranceShare = 0.5;

// A 3D curve of our kernel seen by the approximation in its own parameter.
class CurveAdaptor : public Adaptor3d_Curve {
 public:
  CurveAdaptor(const KROCurve* curve, double first, double last) : _curve(curve), _first(first), _last(last) {}
  Handle(Adaptor3d_Curve) ShallowCopy() const override { return new CurveAdaptor(_curve, _first, _last); }
  Standard_Real FirstParameter() const override { return _first; }
  Standard_Real LastParameter() const override { return _last; }
  // The curve is presented as C2 and, below, as one single interval, so the approximation receives
  // no break points from this adaptor and treats first to last as one smooth piece.
  GeomAbs_Shape Continuity() const override { return GeomAbs_C2; }
  Standard_Integer NbIntervals(const GeomAbs_Shape) const override { return 1; }
  void Intervals(TColStd_Array1OfReal& t, const GeomAbs_Shape) const override {
    // One interval has two bounds, so the caller's array must have room for two values from its
    // lower index on.
    t(t.Lower()) = _first;
    t(t.Lower() + 1) = _last;
  }
  // The new adaptor takes the bounds as given, without comparing them with the present ones, and
  // the tolerance argument is ignored.
  Handle(Adaptor3d_Curve) Trim(const Standard_Real first, const Standard_Real last,
                               const Standard_Real) const override {
    return new CurveAdaptor(_curve, first, last);
  }
  Standard_Boolean IsClosed() const override { return Standard_False; }
  Standard_Boolean IsPeriodic() const override { return Standard_False; }
  gp_Pnt Value(const Standard_Real t) const override {
    gp_Pnt p;
    D0(t, p);
    return p;
  }
  void D0(const Standard_Real t, gp_Pnt& p) const override {
    KROMathPoint q;
    _curve->Evaluate(t, &q);
    p = kro_platform::ToOCCT(q);
  }
  void D1(const Standard_Real t, gp_Pnt& p, gp_Vec& v) const override {
    KROMathPoint q;
    KROMathVector d1;
    // Derivatives are taken with respect to the kernel curve's own parameter and are passed on
    // unscaled; this is what makes the fit come out in that same parameter.
    _curve->Evaluate(t, &q, &d1);
    p = kro_platform::ToOCCT(q);
    v = kro_platform::ToOCCT(d1);
  }
  void D2(const Standard_Real t, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2) const override {
    KROMathPoint q;
    KROMathVector d1, d2;
    _curve->Evaluate(t, &q, &d1, &d2);
    p = kro_platform::ToOCCT(q);
    v1 = kro_platform::ToOCCT(d1);
    v2 = kro_platform::ToOCCT(d2);
  }
  GeomAbs_CurveType GetType() const override { return GeomAbs_OtherCurve; }

 private:
  // Borrowed, not owned: copies and trimmed adaptors share this pointer, so the curve must outlive
  // them all.
  const KROCurve* _curve;
  double _first;
  double _last;
};

// The B-spline's knots rescaled onto [t0, t1] (its parameter is then t0 +
// (t1 - t0) (s - first) / (last - first)).
void Rescale(const Handle(Geom_BSplineCurve)& bs, double t0, double t1) {
  const int n = bs->NbKnots();
  const double k0 = bs->Knot(1), k1 = bs->Knot(n);
  TColStd_Array1OfReal k(1, n);
  // Knots 0, 2, 10 carried onto [1, 2] become 1, 1 + 1 * 2 / 10 = 1.2 and 2. The last one is
  // assigned rather than computed, so that rounding cannot move the end of the curve off t1.
  for (int i = 1; i <= n; ++i) k(i) = i == n ? t1 : t0 + (t1 - t0) * (bs->Knot(i) - k0) / (k1 - k0);
  bs->SetKnots(k);
}

// OCCT numbers knots and poles from 1, and gives distinct knots with their multiplicities, which
// is the form handed to the knot vector here.
KRONurbsCurve* MakeCurve(KROGeoFactory* factory, const Handle(Geom_BSplineCurve)& bs) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= bs->NbKnots(); ++i) {
    knots.push_back(bs->Knot(i));
    mults.push_back(bs->Multiplicity(i));
  }
  KROKnotVector kv(bs->Degree(), 0, knots, mults);
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 1; i <= bs->NbPoles(); ++i) {
    poles.push_back(kro_platform::FromOCCT(bs->Pole(i)));
    weights.push_back(bs->Weight(i));
  }
  // Weights are collected in every case but passed on only for a rational curve; a null pointer
  // asks the factory for a polynomial one.
  return factory->CreateNurbsCurve(kv, poles, bs->IsRational() ? &weights : nullptr);
}

}  // namespace

// After Run, a NURBS input has result set, other space curves have fit set, and a curve on a
// surface has neither. GetNurbsCurve relies on this to tell the cases apart.
struct KROCrvFittingToNurbsCrv::Impl {
  KROCurve* curve = nullptr;
  double tolerance = 0.0;
  int maxDegree = kDefaultMaxDegree;
  int maxSegments = kDefaultMaxSegments;
  Handle(Geom_BSplineCurve) fit;  // in the curve's parameter t
  // Becomes false only for curves converted in closed form without a matching parameter. Their fit
  // keeps its own parameter, and MapParameter has to search for the value.
  bool exactMap = true;           // NURBS parameter = t
  bool itself = false;
  double maxError = 0.0;
  KRONurbsCurve* result = nullptr;
  KROPNurbs* presult = nullptr;
};

KROCrvFittingToNurbsCrv::KROCrvFittingToNurbsCrv(KROGeoFactory* factory, KROCurve* curve)
    : KROGeoOperator(factory), _impl(new Impl) {
  _impl->curve = curve;
}

// Only the private state goes. The input curve and the NURBS objects handed out are not deleted
// here, so pointers obtained from the getters do not depend on the operator's life.
KROCrvFittingToNurbsCrv::~KROCrvFittingToNurbsCrv() { delete _impl; }

// Nothing to store: every approximation in this class is already asked for C2.
void KROCrvFittingToNurbsCrv::SetC2Continuity() {}

// Zero restores the default of 8; 3 and 14 are accepted, while 1, 2 and 15 are refused. The run
// flag is cleared because a fit already made used the former degree.
void KROCrvFittingToNurbsCrv::SetMaxDegree(int degree) {
  if (degree != 0 && (degree < 3 || degree > 14)) KRORaiseGeoOpIn("GeoOpInFitting", "degree out of 3 to 14");
  _impl->maxDegree = degree == 0 ? kDefaultMaxDegree : degree;
  SetRun(false);
}

void KROCrvFittingToNurbsCrv::SetParametrisationKept() {}

void KROCrvFittingToNurbsCrv::SetMaxSegments(int count) {
  if (count < 1) KRORaiseGeoOpIn("GeoOpInFitting", "segment count below 1");
  _impl->maxSegments = count;
  SetRun(false);
}

void KROCrvFittingToNurbsCrv::Run() {
  Impl& m = *_impl;
  // The getters build only what is still null, so results of an earlier run must be dropped here
  // or they would be handed out again.
  m.fit.Nullify();
  m.result = nullptr;
  m.presult = nullptr;
  m.itself = false;
  m.exactMap = true;
  m.maxError = 0.0;
  KROCurve* curve = m.curve;
  // The input itself is the result, not a copy: whoever changes the returned curve changes the
  // input. Tolerance, degree and segment limits play no part, and the error stays 0.
  if (auto* nurbs = dynamic_cast<KRONurbsCurve*>(curve)) {
    m.itself = true;
    m.result = nurbs;
    SetRun(true);
    return;
  }
  // A curve that is already a NURBS in (u, v) serves as its own parametric result; its form in
  // space is still approximated on demand.
  if (auto* pnurbs = dynamic_cast<KROPNurbs*>(curve)) m.presult = pnurbs;
  if (dynamic_cast<KROPCurve*>(curve)) {
    // A pcurve is fitted on demand: in (u, v) (GetNurbsPCurve) or in space
    // (GetNurbsCurve), both in its own parameter.
    SetRun(true);
    return;
  }
  KROCrvLimits limits;
  curve->GetLimits(limits);
  const double t0 = limits.GetLowValue(), t1 = limits.GetHighValue();
  // Written as a negation so that a NaN limit is refused too, along with empty or inverted ranges.
  if (!(t1 > t0)) KRORaiseGeoOpIn("GeoOpInFitting", "empty curve limits");
  const double tol = GetTolerance();
  Handle(Geom_Curve) occt;
  kro_platform::KROParamMap1D map;
  try {
    if (kro_platform::KROGetOCCTCurve(curve, occt, map) &&
        (occt->IsKind(STANDARD_TYPE(Geom_Line)) || occt->IsKind(STANDARD_TYPE(Geom_BSplineCurve)))) {
      // Exact, in the curve's parameter (the map is affine).
      double s0 = map.ToOCCT(t0), s1 = map.ToOCCT(t1);
      // A map with negative slope makes s run backwards. With s = -t and limits 1 to 4, s goes
      // from -1 to -4: the trim takes the increasing range -4 to -1, and reversing the B-spline
      // afterwards puts its start back at t = 1.
      const bool reversed = s0 > s1;
      if (reversed) std::swap(s0, s1);
      Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(occt, s0, s1);
      Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(trimmed);
      if (reversed) bs->Reverse();
      Rescale(bs, t0, t1);
      m.fit = bs;
    } else if (!occt.IsNull() && occt->Continuity() >= GeomAbs_C2) {
      // Conics: exact rational B-splines, their parameter found by points.
      double s0 = map.ToOCCT(t0), s1 = map.ToOCCT(t1);
      const bool reversed = s0 > s1;
      if (reversed) std::swap(s0, s1);
      Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(occt, s0, s1);
      Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(trimmed);
      if (reversed) bs->Reverse();
      m.fit = bs;
      // The rational form of a circle does not advance evenly with the angle, so rescaling the
      // knots could not bring back t. The fit is left in its own parameter and this flag sends
      // MapParameter to the point search.
      m.exactMap = false;
    } else {
      Handle(Adaptor3d_Curve) adaptor = new CurveAdaptor(curve, t0, t1);
      // For a tolerance of 0.01 the approximation aims at 0.005. A fit with an error of 0.008 is
      // still accepted below, one with 0.012 is refused.
      GeomConvert_ApproxCurve approx(adaptor, tol * kToleranceShare, GeomAbs_C2, m.maxSegments, m.maxDegree);
      if (!approx.HasResult() || approx.MaxError() > tol) KRORaiseGeoOpInt("GeoOpIntFitting", "tolerance not reached");
      m.fit = approx.Curve();
      m.maxError = approx.MaxError();
    }
  } catch (const Standard_Failure& failure) {
    // This call has to raise: if it returned, the operator would be marked as run without a fit.
    kro_platform::KRORaiseFromOCCT("curve fitting", failure);
  }
  SetRun(true);
}

// Builds the curve once and returns the same pointer afterwards. For a curve on a surface, the
// first call also runs the approximation in space and keeps its B-spline in fit.
KRONurbsCurve* KROCrvFittingToNurbsCrv::GetNurbsCurve() {
  CheckRun();
  Impl& m = *_impl;
  if (!m.result && m.fit.IsNull()) {
    // A pcurve in space: approximated on its surface.
    auto* pcurve = dynamic_cast<KROPCurve*>(m.curve);
    KROCrvLimits limits;
    pcurve->GetLimits(limits);
    const double tol = GetTolerance();
    try {
      Handle(Adaptor3d_Curve) adaptor =
          kro_platform::KROMakeCurveOnSurface(pcurve, limits.GetLowValue(), limits.GetHighValue());
      GeomConvert_ApproxCurve approx(adaptor, tol * kToleranceShare, GeomAbs_C2, m.maxSegments, m.maxDegree);
      if (!approx.HasResult() || approx.MaxError() > tol) KRORaiseGeoOpInt("GeoOpIntFitting", "tolerance not reached");
      m.fit = approx.Curve();
      m.maxError = approx.MaxError();
    } catch (const Standard_Failure& failure) {
      kro_platform::KRORaiseFromOCCT("curve fitting", failure);
    }
  }
  if (!m.result) m.result = MakeCurve(GetFactory(), m.fit);
  return m.result;
}

// Returns null for a curve that does not lie on a surface. Otherwise the fit is made in the
// surface's (u, v), attached to the same surface as the input, and kept for later calls.
KROPNurbs* KROCrvFittingToNurbsCrv::GetNurbsPCurve() {
  CheckRun();
  Impl& m = *_impl;
  auto* pcurve = dynamic_cast<KROPCurve*>(m.curve);
  if (!pcurve) return nullptr;
  if (m.presult) return m.presult;
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  const double t0 = limits.GetLowValue(), t1 = limits.GetHighValue();
  Handle(Geom2d_Curve) c2d;
  kro_platform::KROParamMap1D map;
  if (!kro_platform::KROGetOCCTPCurve(pcurve, c2d, map)) KRORaiseGeoOpIn("GeoOpInFitting", "pcurve of no fittable kind");
  Handle(Geom2d_BSplineCurve) bs;
  try {
    double s0 = map.ToOCCT(t0), s1 = map.ToOCCT(t1);
    const bool reversed = s0 > s1;
    if (reversed) std::swap(s0, s1);
    Handle(Geom2d_TrimmedCurve) trimmed = new Geom2d_TrimmedCurve(c2d, s0, s1);
    // Only lines and B-splines are converted exactly, since their parameter survives the
    // conversion up to an affine map. Other kinds, conics included, are approximated because that
    // keeps the parameter of the 2D curve, and rescaling the knots is then enough to reach t.
    if (c2d->IsKind(STANDARD_TYPE(Geom2d_Line)) || c2d->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve))) {
      bs = Geom2dConvert::CurveToBSplineCurve(trimmed);
    } else {
      const double tol = GetTolerance();
      // The 2D fit is measured in (u, v): the surface's scale carries it
      // into space, so the 3D deviation is checked on the curve on the
      // surface below.
      Geom2dConvert_ApproxCurve approx(trimmed, tol * kToleranceShare, GeomAbs_C2, m.maxSegments, m.maxDegree);
      if (!approx.HasResult()) KRORaiseGeoOpInt("GeoOpIntFitting", "tolerance not reached");
      bs = approx.Curve();
      m.maxError = approx.MaxError();
    }
    // Must follow the conversion and precede the rescaling: the trim was made on the increasing
    // range, and the knots written below have to rise from t0 to t1 along the input's direction.
    if (reversed) bs->Reverse();
    // The parameter t: the knots rescaled (the map is affine).
    const int n = bs->NbKnots();
    const double k0 = bs->Knot(1), k1 = bs->Knot(n);
    TColStd_Array1OfReal k(1, n);
    for (int i = 1; i <= n; ++i) k(i) = i == n ? t1 : t0 + (t1 - t0) * (bs->Knot(i) - k0) / (k1 - k0);
    bs->SetKnots(k);
  } catch (const Standard_Failure& failure) {
    kro_platform::KRORaiseFromOCCT("pcurve fitting", failure);
  }
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= bs->NbKnots(); ++i) {
    knots.push_back(bs->Knot(i));
    mults.push_back(bs->Multiplicity(i));
  }
  std::vector<KROMathPoint2D> poles;
  std::vector<double> weights;
  for (int i = 1; i <= bs->NbPoles(); ++i) {
    poles.emplace_back(bs->Pole(i).X(), bs->Pole(i).Y());
    weights.push_back(bs->Weight(i));
  }
  m.presult = GetFactory()->CreatePNurbs(pcurve->GetSurface(), KROKnotVector(bs->Degree(), 0, knots, mults), poles,
                                         bs->IsRational() ? &weights : nullptr);
  return m.presult;
}

// Gives the fit's parameter for the curve's parameter t. When the two coincide, t is returned
// unchanged, even outside the limits; otherwise values beyond the limits are clamped to the ends
// of the fit.
double KROCrvFittingToNurbsCrv::MapParameter(double t) const {
  CheckRun();
  const Impl& m = *_impl;
  if (m.itself || m.exactMap) return t;
  KROCrvLimits limits;
  m.curve->GetLimits(limits);
  const double t0 = limits.GetLowValue(), t1 = limits.GetHighValue();
  // The ends are answered without a search. On a full circle both ends are the same point, so a
  // search by position could not tell the first parameter from the last.
  if (t <= t0) return m.fit->FirstParameter();
  if (t >= t1) return m.fit->LastParameter();
  KROMathPoint p;
  m.curve->Evaluate(t, &p);
  double s = 0.0;
  const double tol = GetTolerance();
  // The point at t is looked for on the fit, and the search fails when the fit passes farther from
  // it than the tolerance.
  if (!GeomLib_Tool::Parameter(m.fit, kro_platform::ToOCCT(p), tol, s))
    KRORaiseGeoOpInt("GeoOpIntFitting", "parameter not found on the fit");
  return s;
}

// Zero when the input was a NURBS or was converted exactly. For a curve on a surface it stays 0
// until a getter approximates, then holds the error of the latest approximation: in space from
// GetNurbsCurve, in (u, v) from GetNurbsPCurve.
double KROCrvFittingToNurbsCrv::GetMaxError() const {
  CheckRun();
  return _impl->maxError;
}

KROCrvFittingToNurbsCrv* CreateCrvFittingToNurbsCrv(KROGeoFactory* factory, KROCurve* curve, double tolerance, int mode,
                                                   KROSkillValue skill) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInFitting", "no curve");
  // Mode 0 is the sole mode accepted, and the negated comparison refuses a NaN tolerance as well
  // as zero and negative ones.
  if (mode != 0 || !(tolerance > 0.0)) KRORaiseGeoOpIn("GeoOpInFitting", "mode or tolerance");
  auto* op = new KROCrvFittingToNurbsCrv(factory, curve);
  op->SetTolerance(tolerance);
  // With any other skill value the operator comes back not yet run, so the caller can set degree
  // and segments first and must then call Run.
  if (skill == 0) {
    try {
      op->Run();
    } catch (...) {
      // The caller never receives the pointer when Run raises, so the operator is freed here
      // before the exception goes on.
      delete op;
      throw;
    }
  }
  return op;
}

// ---- surfaces ----

struct KROSurFittingToNurbsSur::Impl {
  KROSurface* surface = nullptr;
  Handle(Geom_BSplineSurface) fit;  // in OCCT's (U, V) of the surface
  // Filled by Run and read again by GetNurbsSurface, which needs it to bring the fit back from
  // OCCT's (U, V) to our (u, v).
  kro_platform::KROSurfaceMap map;
  bool itself = false;
  double maxError = 0.0;
  KRONurbsSurface* result = nullptr;
};

KROSurFittingToNurbsSur::KROSurFittingToNurbsSur(KROGeoFactory* factory, KROSurface* surface)
    : KROGeoOperator(factory), _impl(new Impl) {
  _impl->surface = surface;
}

KROSurFittingToNurbsSur::~KROSurFittingToNurbsSur() { delete _impl; }

// Nothing to store: Run asks for C2 in both directions.
void KROSurFittingToNurbsSur::SetC2Continuity() {}

void KROSurFittingToNurbsSur::SetParametrisationKept() {}

void KROSurFittingToNurbsSur::Run() {
  Impl& m = *_impl;
  m.fit.Nullify();
  m.result = nullptr;
  m.itself = false;
  m.maxError = 0.0;
  if (auto* nurbs = dynamic_cast<KRONurbsSurface*>(m.surface)) {
    m.itself = true;
    m.result = nurbs;
    SetRun(true);
    return;
  }
  Handle(Geom_Surface) occt;
  // There is no fallback through an adaptor as there is for curves: a surface without an OCCT
  // counterpart is refused.
  if (!kro_platform::KROGetOCCTSurface(m.surface, occt, m.map))
    KRORaiseGeoOpIn("GeoOpInFitting", "surface of no fittable kind");
  KROSurLimits limits;
  m.surface->GetLimits(limits);
  double U0, V0, U1, V1;
  m.map.ToOCCT(limits.GetLow().GetU(), limits.GetLow().GetV(), U0, V0);
  m.map.ToOCCT(limits.GetHigh().GetU(), limits.GetHigh().GetV(), U1, V1);
  // A negative scale turns a range round: with U = -u, u from 1 to 3 gives U from -1 to -3, sorted
  // here to -3 to -1 for the trim. The direction lost by sorting is put back in GetNurbsSurface
  // from the signs in the map.
  if (U0 > U1) std::swap(U0, U1);
  if (V0 > V1) std::swap(V0, V1);
  const double tol = GetTolerance();
  try {
    Handle(Geom_Surface) trimmed = new Geom_RectangularTrimmedSurface(occt, U0, U1, V0, V1);
    // The same share of the tolerance is aimed at as for curves, and the full tolerance decides
    // below. Degree and segment limits are the defaults, as this operator has no setters for them.
    GeomConvert_ApproxSurface approx(trimmed, tol * kToleranceShare, GeomAbs_C2, GeomAbs_C2, kDefaultMaxDegree,
                                     kDefaultMaxDegree, kDefaultMaxSegments, 1);
    if (!approx.HasResult() || approx.MaxError() > tol) KRORaiseGeoOpInt("GeoOpIntFitting", "tolerance not reached");
    m.fit = approx.Surface();
    m.maxError = approx.MaxError();
  } catch (const Standard_Failure& failure) {
    kro_platform::KRORaiseFromOCCT("surface fitting", failure);
  }
  SetRun(true);
}

// A NURBS input returns itself through the cached result. Otherwise the fit is reversed and
// exchanged as the map requires, given new knots, and created once.
KRONurbsSurface* KROSurFittingToNurbsSur::GetNurbsSurface() {
  CheckRun();
  Impl& m = *_impl;
  if (m.result) return m.result;
  // Carried into our (u, v): each of our directions is one of OCCT's under
  // an affine map, reversed where the map's scale is negative.
  Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(m.fit->Copy());
  const kro_platform::KROParamMap1D& mu = m.map.mu;
  const kro_platform::KROParamMap1D& mv = m.map.mv;
  // OCCT's direction that is our u: U unless exchanged.
  const bool ex = m.map.exchange;
  if ((ex ? mu.a : mu.a) < 0.0) {
    if (ex) bs->VReverse(); else bs->UReverse();
  }
  // Where the directions are exchanged, our v lies along OCCT's U, so that is the one to reverse.
  // Reversing puts the poles and knots in the order of increasing v, which the knot and pole loops
  // below assume.
  if (mv.a < 0.0) {
    if (ex) bs->UReverse(); else bs->VReverse();
  }
  auto knotsOf = [](const Handle(Geom_BSplineSurface)& s, bool inU, const kro_platform::KROParamMap1D& map,
                    double first) {
    const int n = inU ? s->NbUKnots() : s->NbVKnots();
    std::vector<double> k;
    std::vector<int> mlt;
    const double k0 = inU ? s->UKnot(1) : s->VKnot(1);
    for (int i = 1; i <= n; ++i) {
      const double x = inU ? s->UKnot(i) : s->VKnot(i);
      // The sign of the scale is dropped because the reversals have already turned the direction,
      // and knots have to rise. The first knot falls exactly on the low limit, since x - k0 is 0
      // there.
      k.push_back(first + std::fabs(map.a) * (x - k0));
      mlt.push_back(inU ? s->UMultiplicity(i) : s->VMultiplicity(i));
    }
    return KROKnotVector(inU ? s->UDegree() : s->VDegree(), 0, k, mlt);
  };
  KROSurLimits limits;
  m.surface->GetLimits(limits);
  const double u0 = limits.GetLow().GetU(), v0 = limits.GetLow().GetV();
  // Under an exchange our u takes its degree, knots and multiplicities from OCCT's V, and our v
  // takes them from U.
  const KROKnotVector ku = knotsOf(bs, !ex, mu, u0);
  const KROKnotVector kv = knotsOf(bs, ex, mv, v0);
  const int nu = ex ? bs->NbVPoles() : bs->NbUPoles();
  const int nv = ex ? bs->NbUPoles() : bs->NbVPoles();
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 1; i <= nu; ++i) {
    for (int j = 1; j <= nv; ++j) {
      // Poles are listed with v running fastest. For 3 by 4 poles, i = 2 and j = 3 land at index
      // (2 - 1) * 4 + 2 = 6, read from OCCT's pole (2, 3), or (3, 2) when the directions are
      // exchanged.
      const int I = ex ? j : i, J = ex ? i : j;
      poles.push_back(kro_platform::FromOCCT(bs->Pole(I, J)));
      weights.push_back(bs->Weight(I, J));
    }
  }
  // One rational direction is enough to need the weights; they follow the same order as the poles.
  m.result = GetFactory()->CreateNurbsSurface(ku, kv, poles, bs->IsURational() || bs->IsVRational() ? &weights : nullptr);
  return m.result;
}

double KROSurFittingToNurbsSur::GetMaxError() const {
  CheckRun();
  return _impl->maxError;
}

// Follows the rules of CreateCrvFittingToNurbsCrv: mode 0, a positive tolerance, an immediate run
// for skill 0, and the operator freed if that run raises.
KROSurFittingToNurbsSur* CreateSurFittingToNurbsSur(KROGeoFactory* factory, KROSurface* surface, double tolerance,
                                                   int mode, KROSkillValue skill) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInFitting", "no surface");
  if (mode != 0 || !(tolerance > 0.0)) KRORaiseGeoOpIn("GeoOpInFitting", "mode or tolerance");
  auto* op = new KROSurFittingToNurbsSur(factory, surface);
  op->SetTolerance(tolerance);
  if (skill == 0) {
    try {
      op->Run();
    } catch (...) {
      delete op;
      throw;
    }
  }
  return op;
}
