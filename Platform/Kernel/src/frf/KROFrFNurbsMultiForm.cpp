// Piecewise NURBS curve forms. The form is one OCCT B-spline curve in 3D
// (a 2D form keeps z = 0) with its limits; every operation works on it:
// polynomial arcs become poles through Convert_CompPolynomialToPoles, knot
// removal is BSplCLib::RemoveKnot within the tolerance on plain arrays, the
// reparametrisation rewrites the knots arc by arc, the C2 split cuts at the
// knots whose multiplicity exceeds degree - 2.
#include "KROFrFNurbsMultiForm.h"

#include <BSplCLib.hxx>
#include <Convert_CompPolynomialToPoles.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <PLib.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColStd_HArray2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <algorithm>
#include <cmath>

#include "KROFrFOCCT.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROKernelErrors.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KRONurbsCurve.h"

// Builds, cuts, reparametrises, joins and exports curve forms held as one shared OCCT curve plus
// its limits. Both building constructors end in Make; later edits change the held curve in place
// or replace it with a new one from Make. The limits are stored beside the curve, so a method that
// moves the knots must also map the limits or shift the knots to fit them. SetLimits really trims
// the curve, so Explode and Concatenate apply it to deep copies, and ConvertToC2NurbsCurves and
// Get3DPolygonLength build on such copies too.
struct KROFrFNurbsMultiForm::Impl {
  int dimension = 3;
  Handle(Geom_BSplineCurve) curve;
  double start = 0;
  double end = 0;
};

namespace {

using Impl = KROFrFNurbsMultiForm::Impl;

void CheckDimension(int dimension) {
  if (dimension != 2 && dimension != 3) KRORaiseGeoObIn("GeoObInKnots", "a curve form is of dimension 2 or 3");
}

// A handle is a counted reference, so assigning it shares the curve; Copy makes a separate curve
// that can be trimmed or reversed without touching the source.
Handle(Geom_BSplineCurve) Copy(const Handle(Geom_BSplineCurve)& c) {
  return Handle(Geom_BSplineCurve)::DownCast(c->Copy());
}

// The B-spline of poles (3D), distinct knots, multiplicities, weights.
Handle(Geom_BSplineCurve) Make(const std::vector<gp_Pnt>& poles, const std::vector<double>& knots,
                               const std::vector<int>& mults, int degree, const std::vector<double>* weights) {
  // OCCT arrays start at 1 here while the vectors start at 0, hence the i + 1 in every SetValue.
  // The constructor at the end checks that poles, multiplicities and degree agree and throws if
  // not, so callers run Make inside Guard.
  TColgp_Array1OfPnt p(1, static_cast<int>(poles.size()));
  for (size_t i = 0; i < poles.size(); ++i) p.SetValue(static_cast<int>(i) + 1, poles[i]);
  TColStd_Array1OfReal k(1, static_cast<int>(knots.size()));
  TColStd_Array1OfInteger m(1, static_cast<int>(knots.size()));
  for (size_t i = 0; i < knots.size(); ++i) {
    k.SetValue(static_cast<int>(i) + 1, knots[i]);
    m.SetValue(static_cast<int>(i) + 1, mults[i]);
  }
  // Null weights choose the constructor for a polynomial curve; callers pass null rather than a
  // list of ones when the curve has no weights.
  if (!weights) return new Geom_BSplineCurve(p, k, m, degree);
  TColStd_Array1OfReal w(1, static_cast<int>(weights->size()));
  for (size_t i = 0; i < weights->size(); ++i) w.SetValue(static_cast<int>(i) + 1, (*weights)[i]);
  return new Geom_BSplineCurve(p, w, k, m, degree);
}

// Runs f, converting OCCT failures into the kernel's internal error.
using kro_frf::Guard;

// The caller's buffer needs room for just dimension numbers: for a 2D form nothing is written at
// out[2].
void Store(const gp_Pnt& p, int dimension, double* out) {
  out[0] = p.X();
  out[1] = p.Y();
  if (dimension == 3) out[2] = p.Z();
}

void Store(const gp_Vec& v, int dimension, double* out) {
  out[0] = v.X();
  out[1] = v.Y();
  if (dimension == 3) out[2] = v.Z();
}

}  // namespace

// The coefficients run arc by arc, within an arc by rising power, and within a power by
// coordinate. Two 3D arcs of degree 3 thus need 2 * 4 * 3 = 24 numbers, and the array length is
// taken on trust from the caller. GetArcPolynomial returns one arc in the same order.
KROFrFNurbsMultiForm::KROFrFNurbsMultiForm(int arcCount, int dimension, int degree, const double* coefficients)
    : _impl(new Impl) {
  CheckDimension(dimension);
  if (arcCount < 1 || degree < 1 || !coefficients)
    KRORaiseGeoObIn("GeoObInKnots", "a curve form needs arcs, a degree and coefficients");
  _impl->dimension = dimension;
  Guard("curve form from arcs", [&] {
    const int order = degree + 1;
    // Continuity at each join (0: the arcs only meet); sized for every arc,
    // since the converter reads it by the index of the arc after the join.
    TColStd_Array1OfInteger continuity(1, arcCount + 1);
    // Continuity 0 gives the joins multiplicity equal to the degree, so each arc keeps its own
    // Bezier poles. That is the layout NormalReparametrisationForC1 recognises for its short way
    // of reading speeds.
    continuity.Init(0);
    TColStd_Array1OfInteger perCurve(1, arcCount);
    perCurve.Init(order);
    TColStd_Array1OfReal coeffs(1, arcCount * order * dimension);
    for (int i = 0; i < arcCount * order * dimension; ++i) coeffs.SetValue(i + 1, coefficients[i]);
    TColStd_Array2OfReal intervals(1, arcCount, 1, 2);
    TColStd_Array1OfReal trueIntervals(1, arcCount + 1);
    // Each arc's polynomial is written in its own parameter from 0 to 1, while the true intervals
    // place arc i of the result between knots i - 1 and i. Three arcs get the knots 0, 1, 2, 3.
    for (int i = 1; i <= arcCount; ++i) {
      intervals.SetValue(i, 1, 0.0);
      intervals.SetValue(i, 2, 1.0);
    }
    for (int i = 0; i <= arcCount; ++i) trueIntervals.SetValue(i + 1, i);
    Convert_CompPolynomialToPoles convert(arcCount, dimension, degree, continuity, perCurve, coeffs, intervals,
                                          trueIntervals);
    if (!convert.IsDone()) KRORaiseGeoObInt("GeoObIntOCCT", "the arcs could not be converted to poles");
    Handle(TColStd_HArray2OfReal) poles;
    Handle(TColStd_HArray1OfReal) knots;
    Handle(TColStd_HArray1OfInteger) mults;
    convert.Poles(poles);
    convert.Knots(knots);
    convert.Multiplicities(mults);
    std::vector<gp_Pnt> p;
    for (int i = poles->LowerRow(); i <= poles->UpperRow(); ++i) {
      const int c = poles->LowerCol();
      p.emplace_back(poles->Value(i, c), poles->Value(i, c + 1), dimension == 3 ? poles->Value(i, c + 2) : 0.0);
    }
    std::vector<double> k(knots->Array1().begin(), knots->Array1().end());
    std::vector<int> m(mults->Array1().begin(), mults->Array1().end());
    _impl->curve = Make(p, k, m, convert.Degree(), nullptr);
    return 0;
  });
  // These match the first and last true interval set above, so a new form covers all its arcs.
  _impl->start = 0;
  _impl->end = arcCount;
}

KROFrFNurbsMultiForm::KROFrFNurbsMultiForm(int dimension, const std::vector<double>& poles,
                                           const KROKnotVector& knots, const std::vector<double>* weights)
    : _impl(new Impl) {
  CheckDimension(dimension);
  const int n = knots.GetNbControlPoints();
  // The pole list is flat, so its length is the number of control points times the dimension: 5
  // points in 2D need 10 numbers. Requiring two knots also makes the later front() and back()
  // valid.
  if (knots.GetNbKnots() < 2 || static_cast<int>(poles.size()) != n * dimension ||
      (weights && static_cast<int>(weights->size()) != n))
    KRORaiseGeoObIn("GeoObInKnots", "the poles or weights do not match the knot vector");
  // Written as !(w > 0) so that a NaN weight is refused along with zero and negative ones.
  if (weights)
    for (double w : *weights)
      if (!(w > 0)) KRORaiseGeoObIn("GeoObInKnots", "weights must be above zero");
  _impl->dimension = dimension;
  std::vector<gp_Pnt> p;
  for (int i = 0; i < n; ++i)
    p.emplace_back(poles[dimension * i], poles[dimension * i + 1], dimension == 3 ? poles[dimension * i + 2] : 0.0);
  _impl->curve = Guard("curve form from poles", [&] {
    return Make(p, knots.GetKnots(), knots.GetMultiplicities(), knots.GetDegree(), weights);
  });
  _impl->start = knots.GetKnots().front();
  _impl->end = knots.GetKnots().back();
}

// Copying Impl copies the handle, which leaves both forms on one curve until the next line gives
// this form its own.
KROFrFNurbsMultiForm::KROFrFNurbsMultiForm(const KROFrFNurbsMultiForm& other) : _impl(new Impl(*other._impl)) {
  _impl->curve = Copy(other._impl->curve);
}

KROFrFNurbsMultiForm& KROFrFNurbsMultiForm::operator=(const KROFrFNurbsMultiForm& other) {
  // Assignment to itself is skipped, as there is nothing to copy; otherwise the handle is shared
  // for a moment and then replaced by a deep copy.
  if (this != &other) {
    *_impl = *other._impl;
    _impl->curve = Copy(other._impl->curve);
  }
  return *this;
}

KROFrFNurbsMultiForm::~KROFrFNurbsMultiForm() = default;

int KROFrFNurbsMultiForm::GetDimension() const { return _impl->dimension; }
int KROFrFNurbsMultiForm::GetDegree() const { return _impl->curve->Degree(); }
int KROFrFNurbsMultiForm::GetNbPoles() const { return _impl->curve->NbPoles(); }
int KROFrFNurbsMultiForm::IsRational() const { return _impl->curve->IsRational() ? 1 : 0; }
int KROFrFNurbsMultiForm::GetNbArcs() const { return _impl->curve->NbKnots() - 1; }

KROKnotVector KROFrFNurbsMultiForm::GetKnotVector() const {
  const Handle(Geom_BSplineCurve)& c = _impl->curve;
  std::vector<double> k;
  std::vector<int> m;
  for (int i = 1; i <= c->NbKnots(); ++i) {
    k.push_back(c->Knot(i));
    m.push_back(c->Multiplicity(i));
  }
  return KROKnotVector(c->Degree(), 0, k, m);
}

std::vector<double> KROFrFNurbsMultiForm::GetPoles() const {
  std::vector<double> out;
  for (int i = 1; i <= _impl->curve->NbPoles(); ++i) {
    const gp_Pnt p = _impl->curve->Pole(i);
    out.push_back(p.X());
    out.push_back(p.Y());
    if (_impl->dimension == 3) out.push_back(p.Z());
  }
  return out;
}

// Returns one weight per pole even for a polynomial curve, where OCCT reports 1 for each; use
// IsRational to tell the two cases apart.
std::vector<double> KROFrFNurbsMultiForm::GetWeights() const {
  std::vector<double> out;
  for (int i = 1; i <= _impl->curve->NbPoles(); ++i) out.push_back(_impl->curve->Weight(i));
  return out;
}

void KROFrFNurbsMultiForm::GetLimits(double& start, double& end) const {
  start = _impl->start;
  end = _impl->end;
}

void KROFrFNurbsMultiForm::SetLimits(double start, double end) {
  const Handle(Geom_BSplineCurve)& c = _impl->curve;
  // The negated comparison also refuses NaN and equal limits. The new limits must lie inside the
  // current knot range, so a form can be narrowed but not widened again.
  if (!(start < end) || start < c->FirstParameter() || end > c->LastParameter())
    KRORaiseGeoObIn("GeoObInKnots", "limits must increase inside the knots");
  // The whole knot range: nothing to cut away.
  if (start == c->FirstParameter() && end == c->LastParameter()) {
    _impl->start = start;
    _impl->end = end;
    return;
  }
  Guard("curve form limits", [&] {
    // Segment trims the held curve itself: poles and knots outside the limits are lost, and arc
    // numbers and pole counts may change.
    c->Segment(start, end);
    return 0;
  });
  // Set after the guarded call, so a failing cut leaves the old limits in place.
  _impl->start = start;
  _impl->end = end;
}

// The point is required, while either derivative may be null. All three are taken from one D2
// call, and t is not checked against the limits.
void KROFrFNurbsMultiForm::Evaluate(double t, double* point, double* d1, double* d2) const {
  gp_Pnt p;
  gp_Vec v1, v2;
  _impl->curve->D2(t, p, v1, v2);
  Store(p, _impl->dimension, point);
  if (d1) Store(v1, _impl->dimension, d1);
  if (d2) Store(v2, _impl->dimension, d2);
}

std::vector<double> KROFrFNurbsMultiForm::GetArcPolynomial(int arc) const {
  const Handle(Geom_BSplineCurve)& c = _impl->curve;
  if (arc < 1 || arc > GetNbArcs()) KRORaiseGeoObIn("GeoObInKnots", "no such arc");
  const int degree = c->Degree(), dim = _impl->dimension;
  std::vector<double> out(static_cast<size_t>((degree + 1) * dim));
  Guard("arc polynomial", [&] {
    // Cutting out the single knot span gives one Bezier curve over [0, 1], whatever the span's
    // length in the knots. The polynomial is therefore in the arc's local parameter, not in the
    // curve's own.
    GeomConvert_BSplineCurveToBezierCurve split(c, c->Knot(arc), c->Knot(arc + 1), Precision::PConfusion());
    Handle(Geom_BezierCurve) bezier = split.Arc(1);
    // Taylor coefficients at s = 0 of the arc over [0, 1]: c_j = P^(j)(0)/j!.
    double factorial = 1;
    for (int j = 0; j <= degree; ++j) {
      gp_Vec dj = j == 0 ? gp_Vec(bezier->Value(0).XYZ()) : bezier->DN(0, j);
      // The factorial is built up along the loop: for degree 3 the derivatives of order 0 to 3 are
      // divided by 1, 1, 2 and 6.
      if (j > 0) factorial *= j;
      for (int k = 0; k < dim; ++k) out[static_cast<size_t>(j * dim + k)] = dj.Coord(k + 1) / factorial;
    }
    return 0;
  });
  return out;
}

// Walks the arcs from the left and chooses each knot length so that the speed leaving one arc
// equals the speed entering the next. Poles and weights stay as they are, so the shape does not
// change, only the pace along it. Speeds are matched by length alone, so a join becomes C1 only if
// the tangent directions already agree there.
void KROFrFNurbsMultiForm::NormalReparametrisationForC1(int mode) {
  Handle(Geom_BSplineCurve)& c = _impl->curve;
  const int n = c->NbKnots();
  std::vector<double> old(static_cast<size_t>(n)), knots(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) old[static_cast<size_t>(i) - 1] = c->Knot(i);
  knots[0] = old[0];
  // When every arc has its own Bezier poles (clamped ends, interior knots
  // of multiplicity degree, no weights), an arc's speeds at its ends in its
  // local parameter are degree times its first and last pole steps.
  const int degree = c->Degree();
  bool bezier = !c->IsRational();
  for (int i = 1; i <= n && bezier; ++i) bezier = c->Multiplicity(i) == (i == 1 || i == n ? degree + 1 : degree);
  double previousEnd = 0, previousLength = 1;
  for (int i = 1; i < n; ++i) {
    const double a = old[static_cast<size_t>(i) - 1], b = old[static_cast<size_t>(i)], h = b - a;
    // Derivative lengths of arc i in its local parameter s in [0, 1], read
    // on the arc itself (a join may be only C0).
    double startSpeed, endSpeed;
    if (bezier) {
      // Neighbouring arcs share a pole, so arc i starts at pole (i - 1) * degree + 1. For degree
      // 3, arc 2 uses poles 4 to 7: its start speed is 3 times the distance 4 to 5, its end speed
      // 3 times 6 to 7.
      const int first = (i - 1) * degree + 1;
      startSpeed = degree * c->Pole(first).Distance(c->Pole(first + 1));
      endSpeed = degree * c->Pole(first + degree - 1).Distance(c->Pole(first + degree));
    } else {
      // LocalDN is told which span to use, so at a knot it reads this arc and not its neighbour.
      // Multiplying by h turns the derivative by the knot parameter into one by the local
      // parameter.
      startSpeed = c->LocalDN(a, i, i + 1, 1).Magnitude() * h;
      endSpeed = c->LocalDN(b, i, i + 1, 1).Magnitude() * h;
    }
    // The old length is kept for the first arc and where either speed is nearly zero, since the
    // ratio would then divide by zero or give an empty span. Otherwise, with previousEnd 6,
    // previousLength 1 and startSpeed 3, the length becomes 0.5 and both sides run at speed 6.
    double length = h;
    if (i > 1 && startSpeed > KROEpsg && previousEnd > KROEpsg) {
      // |C'| at the join: previousEnd / previousLength on the left,
      // startSpeed / length on the right.
      length = startSpeed * previousLength / previousEnd;
    }
    // The knots are summed up from the unchanged first knot; positive lengths keep them
    // increasing, as SetKnots requires.
    knots[static_cast<size_t>(i)] = knots[static_cast<size_t>(i) - 1] + length;
    previousEnd = endSpeed;
    previousLength = length;
  }
  // The limits follow the arcs they lie in, linearly.
  auto map = [&](double t) {
    // Finds the old span holding t and keeps its relative place there; the last span also takes a
    // t slightly beyond the end. With old knots 0, 1, 2 and new knots 0, 1, 1.5, the value 1.5
    // becomes 1 + 0.5 * 0.5 = 1.25.
    for (int i = 1; i < n; ++i) {
      const double a = old[static_cast<size_t>(i) - 1], b = old[static_cast<size_t>(i)];
      if (t <= b || i == n - 1)
        return knots[static_cast<size_t>(i) - 1] +
               (t - a) / (b - a) * (knots[static_cast<size_t>(i)] - knots[static_cast<size_t>(i) - 1]);
    }
    return t;
  };
  const double start = map(_impl->start), end = map(_impl->end);
  Guard("curve form reparametrisation", [&] {
    TColStd_Array1OfReal k(1, n);
    for (int i = 0; i < n; ++i) k.SetValue(i + 1, knots[static_cast<size_t>(i)]);
    c->SetKnots(k);
    return 0;
  });
  // Stored only once SetKnots has succeeded, so that limits and knots change together.
  _impl->start = start;
  _impl->end = end;
}

// Lowers the multiplicity of each interior knot as far as the tolerance allows and returns the
// total multiplicity taken away, not the number of knots that vanished. Each attempt is measured
// against the curve as already reduced, not against the one at entry.
int KROFrFNurbsMultiForm::OptimiseContinuities(double tolerance, int mode, int count, const double* keep) {
  Handle(Geom_BSplineCurve)& c = _impl->curve;
  auto kept = [&](double knot) {
    // A null keep list protects nothing. Knots are compared relative to their size, with an
    // absolute margin for those below 1.
    for (int j = 0; j < count && keep; ++j)
      if (std::fabs(keep[j] - knot) <= KROEpsg * std::max(1.0, std::fabs(knot))) return true;
    return false;
  };
  int removed = 0;
  Guard("knot removal", [&] {
    // The removal runs on plain arrays, the curve rebuilt once at the end:
    // each attempt through the curve itself would allocate its arrays and
    // recompute its knot tables. Same attempts, same arithmetic.
    const int degree = c->Degree();
    const bool rational = c->IsRational();
    int nbPoles = c->NbPoles(), nbKnots = c->NbKnots();
    std::vector<gp_Pnt> poles(c->Poles().begin(), c->Poles().end()), newPoles(poles.size());
    std::vector<double> weights(static_cast<size_t>(nbPoles), 1.0), newWeights(weights.size());
    if (rational) weights.assign(c->Weights()->begin(), c->Weights()->end());
    std::vector<double> knots(c->Knots().begin(), c->Knots().end()), newKnots(knots.size());
    std::vector<int> mults(c->Multiplicities().begin(), c->Multiplicities().end()), newMults(mults.size());
    // Indices 2 to nbKnots - 1 leave out both end knots, so the parameter range and the stored
    // limits remain valid.
    for (int i = 2; i < nbKnots;) {
      const int m = mults[static_cast<size_t>(i) - 1];
      if (kept(knots[static_cast<size_t>(i) - 1])) {
        ++i;
        continue;
      }
      // The lowest multiplicity the curve allows within the tolerance.
      int target = m;
      // Tries full removal first and then ever weaker ones, so the first success is the lowest
      // multiplicity possible. A knot of multiplicity 3 is tried at 0, 1 and 2; if all fail it
      // stays at 3.
      for (int t = 0; t < m; ++t) {
        // One pole goes with each unit of multiplicity, but the knot itself goes only at t = 0.
        // With 10 poles, going from multiplicity 3 to 1 leaves 8 poles and the same number of
        // knots.
        const int nPoles = nbPoles - (m - t), nKnots = t == 0 ? nbKnots - 1 : nbKnots;
        // These arrays are views onto the vectors' memory, not copies. They are made anew for each
        // attempt because a success swaps the vectors and lowers the counts.
        const TColgp_Array1OfPnt p(poles[0], 1, nbPoles);
        const TColStd_Array1OfReal w(weights[0], 1, nbPoles), k(knots[0], 1, nbKnots);
        const TColStd_Array1OfInteger ms(mults[0], 1, nbKnots);
        TColgp_Array1OfPnt np(newPoles[0], 1, nPoles);
        TColStd_Array1OfReal nw(newWeights[0], 1, nPoles), nk(newKnots[0], 1, nKnots);
        TColStd_Array1OfInteger nm(newMults[0], 1, nKnots);
        if (BSplCLib::RemoveKnot(i, t, degree, Standard_False, p, rational ? &w : nullptr, k, ms, np,
                                 rational ? &nw : nullptr, nk, nm, tolerance)) {
          // The result becomes the current state and the old memory serves as scratch for the next
          // attempt. The vectors keep their first size, so until the final resize only the leading
          // nbPoles and nbKnots entries count.
          poles.swap(newPoles);
          weights.swap(newWeights);
          knots.swap(newKnots);
          mults.swap(newMults);
          nbPoles = nPoles;
          nbKnots = nKnots;
          target = t;
          break;
        }
      }
      removed += m - target;
      if (target > 0) ++i;  // a removed knot leaves its index to the next one
    }
    // With nothing removed the held curve is left exactly as it was, without a rebuild.
    if (removed == 0) return 0;
    poles.resize(static_cast<size_t>(nbPoles));
    weights.resize(static_cast<size_t>(nbPoles));
    knots.resize(static_cast<size_t>(nbKnots));
    mults.resize(static_cast<size_t>(nbKnots));
    c = Make(poles, knots, mults, degree, rational ? &weights : nullptr);
    return 0;
  });
  return removed;
}

// Raises every interior knot to multiplicity degree, which gives each arc its own degree + 1
// Bezier poles without changing the shape.
void KROFrFNurbsMultiForm::MultipleKnotInsertion() {
  Handle(Geom_BSplineCurve)& c = _impl->curve;
  Guard("knot insertion", [&] {
    // With just two knots there is no interior one, and the index range 2 to 1 would be invalid.
    if (c->NbKnots() > 2) c->IncreaseMultiplicity(2, c->NbKnots() - 1, c->Degree());
    return 0;
  });
}

void KROFrFNurbsMultiForm::Invert() {
  Handle(Geom_BSplineCurve)& c = _impl->curve;
  // OCCT's reverse maps u to first + last - u over the knots; shift the
  // knots so that the limits map onto each other.
  const double first = c->FirstParameter(), last = c->LastParameter();
  Guard("curve form inversion", [&] {
    c->Reverse();
    const int n = c->NbKnots();
    TColStd_Array1OfReal k(1, n);
    // Together, reversal and shift send u to start + end - u, so the stored limits need no update.
    // With limits 2 and 5 the ends change places and the point at 3 moves to 4.
    const double shift = (_impl->start + _impl->end) - (first + last);
    for (int i = 1; i <= n; ++i) k.SetValue(i, c->Knot(i) + shift);
    c->SetKnots(k);
    return 0;
  });
}

// Returns the pieces in rising parameter order, each an independent form; with no usable break
// there is a single piece over the limits.
std::vector<KROFrFNurbsMultiForm> KROFrFNurbsMultiForm::Explode(const std::vector<double>& breaks) const {
  std::vector<double> cuts{_impl->start};
  std::vector<double> sorted(breaks);
  std::sort(sorted.begin(), sorted.end());
  // Sorting first lets one comparison with the last cut drop duplicates, and breaks at or outside
  // the limits fall away too, so no piece is empty. Breaks 2, 1, 1 on limits 0 to 3 give the cuts
  // 0, 1, 2, 3.
  for (double b : sorted)
    if (b > cuts.back() + KROEpsg && b < _impl->end - KROEpsg) cuts.push_back(b);
  cuts.push_back(_impl->end);
  std::vector<KROFrFNurbsMultiForm> pieces;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    // The copy is deep, so SetLimits trims this piece alone and the next one again starts from the
    // whole form.
    pieces.push_back(*this);
    pieces.back().SetLimits(cuts[i], cuts[i + 1]);
  }
  return pieces;
}

// Measures the control polygon of each arc, which is at least as long as the arc itself when the
// weights are positive. The knots are raised on a copy, so this form keeps its poles.
std::vector<double> KROFrFNurbsMultiForm::Get3DPolygonLength() const {
  KROFrFNurbsMultiForm split(*this);
  split.MultipleKnotInsertion();
  const Handle(Geom_BSplineCurve)& c = split._impl->curve;
  const int degree = c->Degree();
  std::vector<double> lengths;
  // Arcs count from 0 here and poles from 1. For degree 2, arc 2 sums the steps between poles 5, 6
  // and 7; pole 5 is also the last one of arc 1.
  for (int arc = 0; arc < split.GetNbArcs(); ++arc) {
    double length = 0;
    for (int j = 1; j <= degree; ++j)
      length += c->Pole(arc * degree + j).Distance(c->Pole(arc * degree + j + 1));
    lengths.push_back(length);
  }
  return lengths;
}

// Appends other at the end of this form and returns 1, or returns 0 with this form unchanged when
// the dimensions differ or the gap exceeds the tolerance. Only this form's end and the other's
// start are compared; neither curve is turned round.
int KROFrFNurbsMultiForm::Concatenate(const KROFrFNurbsMultiForm& other, double tolerance) {
  if (other._impl->dimension != _impl->dimension) return 0;
  KROFrFNurbsMultiForm a(*this), b(other);
  // Both as whole curves over their limits, the same degree.
  a.SetLimits(_impl->start, _impl->end);
  b.SetLimits(other._impl->start, other._impl->end);
  // These handles share the curves of the copies a and b, so raising the degree below does not
  // reach the two original forms.
  Handle(Geom_BSplineCurve) ca = a._impl->curve, cb = b._impl->curve;
  if (ca->EndPoint().Distance(cb->StartPoint()) > tolerance) return 0;
  return Guard("curve form concatenation", [&] {
    const int degree = std::max(ca->Degree(), cb->Degree());
    // Raising the lower degree keeps the shape and lets both pole lists fit one knot vector.
    ca->IncreaseDegree(degree);
    cb->IncreaseDegree(degree);
    // Poles: a's, then b's from its second; the join is C0 (multiplicity
    // degree), b's first pole replaced by a's last.
    std::vector<gp_Pnt> poles;
    std::vector<double> weights;
    const bool rational = ca->IsRational() || cb->IsRational();
    for (int i = 1; i <= ca->NbPoles(); ++i) {
      poles.push_back(ca->Pole(i));
      weights.push_back(ca->Weight(i));
    }
    // Scale b's weights so that the join's weight agrees.
    const double scale = ca->Weight(ca->NbPoles()) / cb->Weight(1);
    for (int i = 2; i <= cb->NbPoles(); ++i) {
      poles.push_back(cb->Pole(i));
      weights.push_back(cb->Weight(i) * scale);
    }
    std::vector<double> knots;
    std::vector<int> mults;
    for (int i = 1; i <= ca->NbKnots(); ++i) {
      knots.push_back(ca->Knot(i));
      mults.push_back(ca->Multiplicity(i));
    }
    // A clamped end knot has multiplicity degree + 1, one too many for an interior knot once b's
    // first pole is dropped. Two cubic arcs of 4 poles then have multiplicities 4, 3, 4, which fit
    // the 4 + 3 = 7 poles.
    mults.back() = degree;
    // Moves b's knots to begin where a's end; span lengths stay the same, so b keeps its speed.
    const double shift = knots.back() - cb->Knot(1);
    for (int i = 2; i <= cb->NbKnots(); ++i) {
      knots.push_back(cb->Knot(i) + shift);
      mults.push_back(cb->Multiplicity(i));
    }
    // This form is first changed here, after all the steps that can fail, so an error on the way
    // leaves it as it was.
    _impl->curve = Make(poles, knots, mults, degree, rational ? &weights : nullptr);
    _impl->start = knots.front();
    _impl->end = knots.back();
    return 1;
  });
}

std::vector<KRONurbsCurve*> KROFrFNurbsMultiForm::ConvertToC2NurbsCurves(KROGeoFactory* factory, int& count,
                                                                        int mode) const {
  // Cleared before the checks, so the caller reads 0 when one of them raises an error.
  count = 0;
  if (!factory) KRORaiseGeoObIn("GeoObInKnots", "no factory");
  if (_impl->dimension != 3) KRORaiseGeoObIn("GeoObInKnots", "a 2D form makes no 3D curve");
  // Cuts: the interior knots inside the limits where the curve is below C2.
  const Handle(Geom_BSplineCurve)& whole = _impl->curve;
  std::vector<double> cuts;
  // At a knot of multiplicity m the curve is C(degree - m). In degree 3 a knot of multiplicity 1
  // is kept and one of 2 is cut; in degree 1 or 2 every interior knot inside the limits is cut.
  for (int i = 2; i < whole->NbKnots(); ++i)
    if (whole->Multiplicity(i) > whole->Degree() - 2 && whole->Knot(i) > _impl->start + KROEpsg &&
        whole->Knot(i) < _impl->end - KROEpsg)
      cuts.push_back(whole->Knot(i));
  // One piece over the whole knot range is the form itself, not a copy.
  const bool unlimited = _impl->start == whole->FirstParameter() && _impl->end == whole->LastParameter();
  std::vector<KROFrFNurbsMultiForm> exploded;
  if (!cuts.empty() || !unlimited) exploded = Explode(cuts);
  // Holds pointers to handles inside this form or inside exploded, so exploded must neither change
  // nor go out of scope while they are used.
  std::vector<const Handle(Geom_BSplineCurve)*> pieces;
  if (exploded.empty())
    pieces.push_back(&whole);
  else
    for (const KROFrFNurbsMultiForm& piece : exploded) pieces.push_back(&piece._impl->curve);
  std::vector<KRONurbsCurve*> curves;
  for (const Handle(Geom_BSplineCurve)* piece : pieces) {
    const Handle(Geom_BSplineCurve)& p = *piece;
    std::vector<double> knots;
    std::vector<int> mults;
    for (int i = 1; i <= p->NbKnots(); ++i) {
      knots.push_back(p->Knot(i));
      mults.push_back(p->Multiplicity(i));
    }
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 1; i <= p->NbPoles(); ++i) {
      poles.push_back(kro_platform::FromOCCT(p->Pole(i)));
      weights.push_back(p->Weight(i));
    }
    // Weights go to the factory only for a rational piece, though the list is filled for each one;
    // otherwise null asks for a polynomial curve.
    curves.push_back(factory->CreateNurbsCurve(KROKnotVector(p->Degree(), 0, knots, mults), poles,
                                               p->IsRational() ? &weights : nullptr));
  }
  count = static_cast<int>(curves.size());
  return curves;
}

// Joins the forms in the given order into a new one that the caller owns. Returns null for an
// empty list, a null entry or a gap above the tolerance; the input forms are not changed.
KROFrFNurbsMultiForm* KROConcatenateNurbsMultiForm(double tolerance, int count,
                                                   const KROFrFNurbsMultiForm* const* forms, const int* indices) {
  if (count < 1 || !forms) return nullptr;
  // With indices given, the i-th form is forms[indices[i]]; without them the array order is used.
  // The indices are not range checked.
  auto at = [&](int i) { return forms[indices ? indices[i] : i]; };
  if (!at(0)) return nullptr;
  // The unique_ptr frees the partly joined form on an early return or an exception; ownership
  // passes to the caller only at release.
  std::unique_ptr<KROFrFNurbsMultiForm> result(new KROFrFNurbsMultiForm(*at(0)));
  for (int i = 1; i < count; ++i)
    if (!at(i) || !result->Concatenate(*at(i), tolerance)) return nullptr;
  return result.release();
}
