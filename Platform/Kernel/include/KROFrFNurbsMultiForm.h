#ifndef KROFrFNurbsMultiForm_h
#define KROFrFNurbsMultiForm_h
#include <memory>
#include <vector>

#include "KROKernelExport.h"
#include "KROKnotVector.h"

class KROGeoFactory;
class KRONurbsCurve;

// A piecewise polynomial or rational curve form of dimension 2 or 3: one
// B-spline (degree, knot vector, poles of `dimension` values each, weights
// when rational) with parameter limits inside its knots. The form is a
// value: it belongs to its holder, not to a factory; ConvertToC2NurbsCurves
// makes factory curves from it.
//
// Raises KROGeoObInError "GeoObInKnots" for inconsistent data (dimension
// other than 2 or 3, pole count not matching the knot vector, weights not
// above zero, limits outside the knots) and KROGeoObIntError "GeoObIntOCCT"
// when a conversion fails.
class KRO_KERNEL_EXPORT KROFrFNurbsMultiForm {
 public:
  // From polynomial arcs: arcCount arcs of the given degree, each
  // (degree + 1) x dimension power-basis coefficients of its parameter s in
  // [0, 1] (c0 x y [z], c1 ...); arc i spans [i, i + 1] of the form's
  // parameter, and the arcs join with the continuity they have (C0 at
  // least: consecutive arcs must meet).
  KROFrFNurbsMultiForm(int arcCount, int dimension, int degree, const double* coefficients);
  // From poles (dimension values each), a knot vector and weights (null:
  // polynomial); limits: the whole knot range.
  KROFrFNurbsMultiForm(int dimension, const std::vector<double>& poles, const KROKnotVector& knots,
                       const std::vector<double>* weights = nullptr);
  KROFrFNurbsMultiForm(const KROFrFNurbsMultiForm& other);
  KROFrFNurbsMultiForm& operator=(const KROFrFNurbsMultiForm& other);
  ~KROFrFNurbsMultiForm();

  int GetDimension() const;
  int GetDegree() const;
  int GetNbPoles() const;
  int IsRational() const;
  KROKnotVector GetKnotVector() const;
  // Poles, dimension values each.
  std::vector<double> GetPoles() const;
  // Weights (all 1 for a polynomial form).
  std::vector<double> GetWeights() const;
  // Number of arcs: the spans between distinct knots.
  int GetNbArcs() const;

  // Parameter limits.
  void GetLimits(double& start, double& end) const;
  // Restricts the form to [start, end] (inside the knots, start < end): the
  // knots outside are cut away.
  void SetLimits(double start, double end);

  // Point and, when asked, first and second derivatives at t (dimension
  // values each).
  void Evaluate(double t, double* point, double* d1 = nullptr, double* d2 = nullptr) const;
  // Power-basis coefficients of arc (1-based) in its local parameter s in
  // [0, 1]: (degree + 1) x dimension values, the arc's Taylor coefficients
  // at s = 0 (its exact polynomial for a polynomial form).
  std::vector<double> GetArcPolynomial(int arc) const;

  // Reparametrises each arc linearly, keeping the global start and the
  // first arc's span: each further arc's span makes the first derivatives
  // equal in length at the joins (C1 in the parameter where the curve is
  // tangent-continuous). Arcs of zero derivative at a join keep their span.
  // A form that is already C1 in its parameter is left as it is.
  void NormalReparametrisationForC1(int mode);
  // Removes every interior knot, or lowers its multiplicity as far as it
  // goes, within tolerance (largest deviation of the curve), except the
  // count knots listed in keep; answers the number of multiplicities
  // removed.
  int OptimiseContinuities(double tolerance, int mode, int count, const double* keep);
  // Raises every interior knot to multiplicity degree: each arc then has
  // its own degree + 1 poles (its Bezier poles), consecutive arcs sharing
  // the pole where they meet.
  void MultipleKnotInsertion();
  // Reverses the direction: the point at t becomes the point at
  // start + end - t.
  void Invert();
  // The pieces between the sorted break values inside the limits.
  std::vector<KROFrFNurbsMultiForm> Explode(const std::vector<double>& breaks) const;
  // Length of the control polygon of each arc.
  std::vector<double> Get3DPolygonLength() const;
  // Appends other when its start is within tolerance of this form's end;
  // other's parameters are shifted to follow. Answers 1 when appended, 0
  // otherwise (dimensions differing included).
  int Concatenate(const KROFrFNurbsMultiForm& other, double tolerance);

  // Splits the form where it is less than twice continuously differentiable
  // and makes one NURBS curve per piece in factory (dimension 3 only),
  // limited to the form's limits; count receives their number.
  std::vector<KRONurbsCurve*> ConvertToC2NurbsCurves(KROGeoFactory* factory, int& count, int mode) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

// Concatenates the count forms of forms taken in the order of indices
// (0-based; null: in order) into one, within tolerance; null when two
// consecutive forms do not meet. The caller owns the result.
KRO_KERNEL_EXPORT KROFrFNurbsMultiForm* KROConcatenateNurbsMultiForm(double tolerance, int count,
                                                                     const KROFrFNurbsMultiForm* const* forms,
                                                                     const int* indices);

#endif
