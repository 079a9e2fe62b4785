#ifndef KROFrFNurbsBipar_h
#define KROFrFNurbsBipar_h
#include <memory>
#include <vector>

#include "KROKernelExport.h"
#include "KROKnotVector.h"

class KROGeoFactory;
class KRONurbsSurface;

// A piecewise polynomial or rational surface form: one B-spline surface
// (degrees, knot vectors, poles, weights when rational) with parameter
// limits inside its knots. A value held by its owner;
// ConvertToC2NurbsSurfaces makes factory surfaces from it.
//
// Raises KROGeoObInError "GeoObInKnots" for inconsistent data and
// KROGeoObIntError "GeoObIntOCCT" when a conversion fails.
class KRO_KERNEL_EXPORT KROFrFNurbsBipar {
 public:
  // From polynomial patches: patchesU x patchesV patches (U index inner) of
  // degrees degreeU and degreeV, each (degreeU + 1)(degreeV + 1) x 3
  // power-basis coefficients of its local (s, t) in [0, 1]^2, the U power
  // inner: c(i, j) at (j (degreeU + 1) + i) x 3. Patch (p, q) spans
  // [p, p + 1] x [q, q + 1]; neighbouring patches must meet.
  KROFrFNurbsBipar(int patchesU, int patchesV, int degreeU, int degreeV, const double* coefficients);
  // From poles in rows of constant u (pole (i, j) at i nV + j, three values
  // each), the rational flag, the knot vectors, the pole counts and the
  // weights (same order; ignored when not rational).
  KROFrFNurbsBipar(const std::vector<double>& poles, int rational, const KROKnotVector& uKnots,
                   const KROKnotVector& vKnots, int nU, int nV, const std::vector<double>* weights);
  KROFrFNurbsBipar(const KROFrFNurbsBipar& other);
  KROFrFNurbsBipar& operator=(const KROFrFNurbsBipar& other);
  ~KROFrFNurbsBipar();

  int GetNbUPoles() const;
  int GetNbVPoles() const;
  int IsRational() const;
  KROKnotVector GetUKnotVector() const;
  KROKnotVector GetVKnotVector() const;
  // Poles in rows of constant u, three values each; weights in that order.
  std::vector<double> GetPoles() const;
  std::vector<double> GetWeights() const;

  void GetLimits(double& u0, double& u1, double& v0, double& v1) const;
  // Restrict the form in one direction (inside the knots, increasing).
  void SetULimits(double start, double end);
  void SetVLimits(double start, double end);

  // Point and, when asked, first derivatives at (u, v), three values each.
  void Evaluate(double u, double v, double* point, double* du = nullptr, double* dv = nullptr) const;
  // Taylor coefficients at (0, 0) of patch (p, q) (1-based) in its local
  // (s, t) in [0, 1]^2, laid out as the patch constructor's (its exact
  // polynomial for a polynomial form).
  std::vector<double> GetPatchPolynomial(int p, int q) const;

  // The two directions: 0 along U, 1 along V.
  // Reparametrises each span of both directions linearly as the curve
  // form's NormalReparametrisationForC1 does, keeping the start and the
  // first span; the speeds at a border are the largest over the rows of
  // poles across it (the surface seen as curves of that direction). The
  // limits follow their spans.
  void NormalReparametrisationForC1(int modeU, int modeV);
  // Length of the control polygon of each span of direction: the largest
  // over the rows of poles across it.
  std::vector<double> Get3DPolygonLength(int direction) const;
  // Replaces the distinct knot values of direction (as many, increasing),
  // keeping their multiplicities; the limits follow their spans.
  void SetKnotValues(int direction, const std::vector<double>& knots);

  // Removes every interior knot of both directions, or lowers its
  // multiplicity as far as it goes, within tolerance; answers the number of
  // multiplicities removed.
  int OptimiseContinuities(double tolerance, int mode);
  // Splits the form at the knots where it is less than twice continuously
  // differentiable in either direction and makes one NURBS surface per
  // piece in factory (U index inner), limited to the form's limits.
  std::vector<KRONurbsSurface*> ConvertToC2NurbsSurfaces(KROGeoFactory* factory, int& count) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

#endif
