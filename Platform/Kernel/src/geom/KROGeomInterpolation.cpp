// Interpolation of points with tangents at given parameters: OCCT's
// constrained cubic interpolation, kept as a NURBS curve of the factory in
// the interpolation parameter.
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <cmath>
#include <vector>

#include "KROFactoryImpl.h"
#include "KROGeomImpl.h"
#include "KROGeomOCCT.h"
#include "KROInterpolation.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROMathSetOfPointsND.h"
#include "KRONurbsCurve.h"

using kro_platform::KROOCCTCall;
using kro_platform::ToOCCT;

// Builds a NURBS curve through a set of 3D points, with optional tangents and open or closed. The
// points, tangents and parameters are first gathered in parallel arrays, a closing duplicate is
// removed, and the arrays are checked for increasing parameters and distinct neighbours. Only then
// are the tangents scaled and handed with the points to OCCT, since the scaling divides by
// parameter spans. The resulting curve is created in the caller's factory, and invalid input
// raises an error before OCCT is called.
KRONurbsCurve* KROCreateInterpolatedCurve(KROGeoFactory* factory, const KROMathSetOfPointsND& set,
                                          const double* parameters, int parameterOption, int tangentOption,
                                          int scaleOption) {
  using namespace kro_kernel;
  if (!factory) KRORaiseGeoObIn("GeoObInNull", "the factory is needed");
  // The result is allocated in this implementation object, so a factory of another kind cannot
  // serve.
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f) KRORaiseGeoObIn("GeoObInForeign", "the factory is not one of this kernel");
  // The coordinate buffers in the loop hold three values, so this check has to come before the
  // points are read.
  if (set.GetDimension() != 3) KRORaiseGeoObIn("GeoObInPoints", "the points to interpolate are 3D points");
  const double res = factory->GetResolution(0);
  const int given = set.GetNumberOfPoints();
  const bool periodic = set.IsPeriodic() != 0;
  std::vector<KROMathPoint> pts;
  std::vector<KROMathVector> tangents;
  std::vector<char> hasTangent;
  // Null for an ordinary set; then only the tangents stored with the points themselves count.
  const KROMathSetOfPointsNDTwoTangents* two = dynamic_cast<const KROMathSetOfPointsNDTwoTangents*>(&set);
  for (int i = 1; i <= given; ++i) {
    double c[3], t[3];
    set.GetPoint(i, c);
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
      KRORaiseGeoObIn("GeoObInPoints", "a point to interpolate is not finite");
    pts.emplace_back(c[0], c[1], c[2]);
    // A tangent stored at the point wins; the separate start and end tangents fill in only where
    // the first or last point has none. Indices of the set start at 1, those of the vectors at 0.
    int has = set.GetVector(i, t);
    if (!has && two && i == 1) has = two->GetStartTangent(t);
    if (!has && two && i == given) has = two->GetEndTangent(t);
    tangents.emplace_back(has ? KROMathVector(t[0], t[1], t[2]) : KROMathVector());
    // A null vector gives no direction, so it counts as no tangent. Any tangentOption other than 1
    // ignores the tangents altogether.
    hasTangent.push_back(has && tangentOption == 1 && !tangents.back().IsNull() ? 1 : 0);
  }
  // Parameters: given, or chord lengths.
  std::vector<double> params(static_cast<size_t>(given));
  const bool useGiven = parameterOption == 0 && parameters;
  // Without usable given parameters each one adds the distance from the previous point: gaps of 3
  // and 4 give 0, 3 and 7.
  for (int i = 0; i < given; ++i)
    params[static_cast<size_t>(i)] =
        useGiven ? parameters[i] : (i == 0 ? 0.0 : params[static_cast<size_t>(i - 1)] + pts[static_cast<size_t>(i)].DistanceTo(pts[static_cast<size_t>(i - 1)]));
  // A periodic set closes on its first point: a repeated last point only
  // gives the period's end.
  double periodEnd = 0.0;
  if (periodic) {
    if (given >= 2 && pts.back().DistanceTo(pts.front()) <= res) {
      // Points A, B, C, A with parameters 0, 3, 7, 12 become three points with period end 12. All
      // four arrays shrink together, since they are read by the same index from here on.
      periodEnd = params.back();
      pts.pop_back(), tangents.pop_back(), hasTangent.pop_back(), params.pop_back();
    } else if (given >= 1) {
      // No repeated point: the chord back to the first one is added, so parameters ending at 7 and
      // a closing gap of 5 give 12.
      periodEnd = params.back() + pts.back().DistanceTo(pts.front());
    }
    if (pts.size() < 3) KRORaiseGeoObIn("GeoObInPoints", "a closed interpolation needs three distinct points");
  } else if (pts.size() < 2) {
    KRORaiseGeoObIn("GeoObInPoints", "an interpolation needs two points");
  }
  const int n = static_cast<int>(pts.size());
  for (int i = 0; i < n; ++i) {
    // The last point of an open set has no successor, and HUGE_VAL lets every finite parameter
    // pass there. A closed set compares its last parameter with the period end.
    const double next = i + 1 < n ? params[static_cast<size_t>(i + 1)] : (periodic ? periodEnd : HUGE_VAL);
    // The negated comparison also rejects a NaN successor.
    if (!std::isfinite(params[static_cast<size_t>(i)]) || !(next > params[static_cast<size_t>(i)]))
      KRORaiseGeoObIn("GeoObInParams", "the interpolation parameters must increase");
    const KROMathPoint& b = i + 1 < n ? pts[static_cast<size_t>(i + 1)] : pts.front();
    // An open set skips the pair of last and first point, so it may end where it began.
    if ((i + 1 < n || periodic) && pts[static_cast<size_t>(i)].DistanceTo(b) <= res)
      KRORaiseGeoObIn("GeoObInCoincidentPoints", "two successive points to interpolate coincide");
  }
  // Tangents at the speed of the parameters.
  if (scaleOption == 2) {
    // Gives each tangent the mean speed of its neighbouring intervals, total chord over total
    // parameter span: chords 3 and 5 over spans of 1 each give 8 / 2 = 4. The ends of an open set
    // have one interval only, while a closed set wraps around through the period end.
    for (int i = 0; i < n; ++i) {
      if (!hasTangent[static_cast<size_t>(i)]) continue;
      double chord = 0.0, span = 0.0;
      auto add = [&](int a, int b, double pa, double pb) {
        chord += pts[static_cast<size_t>(a)].DistanceTo(pts[static_cast<size_t>(b)]);
        span += pb - pa;
      };
      if (i + 1 < n) add(i, i + 1, params[static_cast<size_t>(i)], params[static_cast<size_t>(i + 1)]);
      else if (periodic) add(i, 0, params[static_cast<size_t>(i)], periodEnd);
      if (i > 0) add(i - 1, i, params[static_cast<size_t>(i - 1)], params[static_cast<size_t>(i)]);
      else if (periodic) add(n - 1, 0, params[static_cast<size_t>(n - 1)], periodEnd);
      KROMathVector& t = tangents[static_cast<size_t>(i)];
      t = t.Normalized() * (span > 0.0 ? chord / span : 1.0);
    }
  }
  Handle(Geom_BSplineCurve) curve = KROOCCTCall("interpolation", [&] {
    Handle(TColgp_HArray1OfPnt) P = new TColgp_HArray1OfPnt(1, n);
    // For a periodic curve OCCT wants one parameter more than points; the extra one closes the
    // period.
    Handle(TColStd_HArray1OfReal) T = new TColStd_HArray1OfReal(1, periodic ? n + 1 : n);
    for (int i = 0; i < n; ++i) {
      P->SetValue(i + 1, ToOCCT(pts[static_cast<size_t>(i)]));
      T->SetValue(i + 1, params[static_cast<size_t>(i)]);
    }
    if (periodic) T->SetValue(n + 1, periodEnd);
    GeomAPI_Interpolate interpolation(P, T, periodic, res * kro_tol::kApproximationShare);
    bool any = false;
    TColgp_Array1OfVec V(1, n);
    Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, n);
    for (int i = 0; i < n; ++i) {
      const bool has = hasTangent[static_cast<size_t>(i)] != 0;
      flags->SetValue(i + 1, has);
      // OCCT takes a vector for every point, so those without a tangent get a placeholder, which
      // the false flag keeps out of the computation.
      V.SetValue(i + 1, has ? ToOCCT(tangents[static_cast<size_t>(i)]) : gp_Vec(1.0, 0.0, 0.0));
      any = any || has;
    }
    // OCCT's own scaling is off for option 2, whose lengths were set above, and for option 0,
    // which keeps the lengths as supplied.
    if (any) interpolation.Load(V, flags, scaleOption != 0 && scaleOption != 2);
    interpolation.Perform();
    // Thrown as an OCCT exception inside the wrapped call, so this failure takes the same way out
    // as one raised by OCCT itself.
    if (!interpolation.IsDone()) throw Standard_Failure("the points cannot be interpolated");
    return interpolation.Curve();
  });
  // The curve starts untrimmed, with current and maximal limits equal; a period of 0 stands for a
  // curve that is not periodic.
  Limits1D limits;
  limits.max0 = limits.cur0 = curve->FirstParameter();
  limits.max1 = limits.cur1 = curve->LastParameter();
  limits.period = periodic ? limits.max1 - limits.max0 : 0.0;
  return new (f) NurbsCurveImpl(f, CurveCore(curve, KROParamMap1D(), limits));
}
