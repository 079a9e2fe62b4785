// The blend surface of a ball's sections: a sweep function handing the
// approximation one rational quadratic arc per parameter (poles: the two
// contacts and the meeting point of their tangents, middle weight the
// cosine of half the arc's angle); the approximation splits the parameter
// range until the surface lies within the tolerance.
#include "connect/KROFilletSweep.h"

#include <Approx_SweepApproximation.hxx>
#include <Approx_SweepFunction.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt2d.hxx>
#include <algorithm>
#include <cmath>
#include <string>

#include "KROGeomAlgosErrors.h"
#include "KROMathVector.h"

namespace kro_platform {

namespace {

// The arc's three poles and middle weight; false for a degenerate section
// (a contact at the centre, or the contacts opposite on the ball).
bool ArcPoles(const KROFilletSection& s, gp_Pnt poles[3], double& middleWeight) {
  // With the middle pole halfway and all weights 1, the quadratic runs evenly from a to b, so a
  // segment keeps the three-pole, degree-2 layout of an arc.
  if (s.straight) {
    const KROMathPoint& a = s.contact[0];
    const KROMathPoint& b = s.contact[1];
    // Written as a negated comparison so that a NaN distance is refused along with coincident
    // contacts.
    if (!(a.DistanceTo(b) > 0.0)) return false;
    poles[0] = gp_Pnt(a.GetX(), a.GetY(), a.GetZ());
    poles[1] = gp_Pnt(0.5 * (a.GetX() + b.GetX()), 0.5 * (a.GetY() + b.GetY()), 0.5 * (a.GetZ() + b.GetZ()));
    poles[2] = gp_Pnt(b.GetX(), b.GetY(), b.GetZ());
    middleWeight = 1.0;
    return true;
  }
  const KROMathVector a = s.contact[0] - s.centre, b = s.contact[1] - s.centre;
  const double ra = a.Norm(), rb = b.Norm();
  if (!(ra > 0.0) || !(rb > 0.0)) return false;
  // The sum of the two unit directions bisects the arc's angle, and its length is twice the cosine
  // of half that angle. It vanishes when the contacts are opposite, where the end tangents are
  // parallel and never meet.
  const KROMathVector m = a / ra + b / rb;
  const double mm = m.Norm();
  if (!(mm > 0.0)) return false;
  // Half the arc's angle: cos = |m| / 2.
  const double c = 0.5 * mm;
  // The two contact distances may differ slightly when the section comes from a numerical
  // solution, so their mean serves as the radius.
  const double r = 0.5 * (ra + rb);
  // The tangents meet at distance r / c from the centre along m / mm. For contacts (1,0) and (0,1)
  // about the origin, m = (1,1), mm = 1.414 and c = 0.707, so the factor is 1 and the apex is
  // (1,1).
  const KROMathPoint apex = s.centre + m * (r / (c * mm));
  poles[0] = gp_Pnt(s.contact[0].GetX(), s.contact[0].GetY(), s.contact[0].GetZ());
  poles[1] = gp_Pnt(apex.GetX(), apex.GetY(), apex.GetZ());
  poles[2] = gp_Pnt(s.contact[1].GetX(), s.contact[1].GetY(), s.contact[1].GetZ());
  middleWeight = c;
  return true;
}

// The section's poles and weights: three for an arc or a segment, five for
// two arcs through a middle contact; false for a degenerate section.
bool SectionPoles(const KROFilletSection& s, gp_Pnt poles[5], double weights[5]) {
  weights[0] = weights[2] = 1.0;
  if (!s.through) return ArcPoles(s, poles, weights[1]);
  // The copy keeps the straight flag, so a straight section through a middle contact becomes two
  // segments.
  KROFilletSection half = s;
  half.through = false;
  half.contact[1] = s.middle;
  if (!ArcPoles(half, poles, weights[1])) return false;
  half.contact[0] = s.middle;
  half.contact[1] = s.contact[1];
  // The second half starts at poles[2], writing the middle contact there again. Both halves thus
  // share that pole, which gives five poles rather than six.
  if (!ArcPoles(half, poles + 2, weights[3])) return false;
  weights[2] = weights[4] = 1.0;
  return true;
}

// Adapter that answers the approximation's queries from the section callback and the gathered
// scale. Only D0 is overridden, not D1 or D2, which is why ApproximateFillet must ask for no more
// than C0 continuity.
class BallSweep : public Approx_SweepFunction {
 public:
  // The pole count is fixed here for the whole sweep from the scale's through flag. The speeds are
  // copied, so the caller's array need not outlive the constructor.
  BallSweep(const KROFilletSectionAt& at, const KROFilletScale& scale, const double speed[2][2])
      : _at(at), _minWeight(scale.minWeight), _maxSection(scale.maxSection), _through(scale.through) {
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j) _speed[k][j] = speed[k][j];
    _nbPoles = _through ? 5 : 3;
    // Without any gathered section the barycentre stays at the origin, and the division by zero is
    // avoided.
    if (scale.count > 0)
      _bary = gp_Pnt(scale.sum[0] / scale.count, scale.sum[1] / scale.count, scale.sum[2] / scale.count);
  }

  Standard_Boolean D0(const Standard_Real w, const Standard_Real, const Standard_Real, TColgp_Array1OfPnt& poles,
                      TColgp_Array1OfPnt2d& poles2d, TColStd_Array1OfReal& weights) override {
    KROFilletSection s;
    if (!_at(w, s)) return Standard_False;
    gp_Pnt p[5];
    double pw[5];
    // One surface has one pole count across its sections, so a section of the other kind cannot be
    // fitted in and the evaluation fails.
    if (s.through != _through) return Standard_False;
    if (!SectionPoles(s, p, pw)) {
      // A section shrunk to a point (a ball of radius 0): its poles there,
      // the middle weights of the other sections.
      if (s.contact[0].DistanceTo(s.centre) > 0.0 || s.contact[1].DistanceTo(s.centre) > 0.0)
        return Standard_False;
      for (int k = 0; k < _nbPoles; ++k) {
        p[k] = gp_Pnt(s.centre.GetX(), s.centre.GetY(), s.centre.GetZ());
        // Odd indices are the tangent meeting points and even ones lie on the section, so five
        // poles get the weights 1, min, 1, min, 1.
        pw[k] = k % 2 ? _minWeight : 1.0;
      }
    }
    for (int k = 0; k < _nbPoles; ++k) {
      poles(poles.Lower() + k) = p[k];
      weights(weights.Lower() + k) = pw[k];
    }
    // The 2D poles are the contacts' parameters, one per support; their order here decides which
    // curve Curve2d returns for each support.
    for (int k = 0; k < 2; ++k) poles2d(poles2d.Lower() + k) = gp_Pnt2d(s.param[k].GetX(), s.param[k].GetY());
    return Standard_True;
  }
  Standard_Integer Nb2dCurves() const override { return 2; }
  // A 3D tolerance over the support's parameter speed: the contact
  // pcurve's tolerance.
  void Resolution(const Standard_Integer index, const Standard_Real tol, Standard_Real& tolU,
                  Standard_Real& tolV) const override {
    const int k = index - 1;
    // A tolerance of 0.01 with a speed of 5 gives 0.002 in the parameter. A speed of zero gives no
    // scale, and the 3D tolerance is used unchanged.
    tolU = _speed[k][0] > 0.0 ? tol / _speed[k][0] : tol;
    tolV = _speed[k][1] > 0.0 ? tol / _speed[k][1] : tol;
  }
  void SectionShape(Standard_Integer& nbPoles, Standard_Integer& nbKnots, Standard_Integer& degree) const override {
    // These counts must agree with Knots and Mults: the multiplicities sum to poles + degree + 1,
    // that is 3 + 3 = 6 for three poles and 3 + 2 + 3 = 8 for five.
    nbPoles = _nbPoles;
    nbKnots = _through ? 3 : 2;
    degree = 2;
  }
  void Knots(TColStd_Array1OfReal& knots) const override {
    knots(knots.Lower()) = 0.0;
    if (_through) knots(knots.Lower() + 1) = 0.5;
    knots(knots.Upper()) = 1.0;
  }
  void Mults(TColStd_Array1OfInteger& mults) const override {
    mults(mults.Lower()) = 3;
    // A multiplicity equal to the degree makes the section pass through its middle pole, so the
    // two arcs can meet there without sharing a tangent.
    if (_through) mults(mults.Lower() + 1) = 2;
    mults(mults.Upper()) = 3;
  }
  Standard_Boolean IsRational() const override { return Standard_True; }
  // The range is offered as a single interval, as the callback tells of no breaks inside it;
  // further cutting is left to the approximation.
  Standard_Integer NbIntervals(const GeomAbs_Shape) const override { return 1; }
  void Intervals(TColStd_Array1OfReal& t, const GeomAbs_Shape) const override {
    t(t.Lower()) = _first;
    t(t.Upper()) = _last;
  }
  void SetInterval(const Standard_Real first, const Standard_Real last) override {
    _first = first;
    _last = last;
  }
  void GetTolerance(const Standard_Real, const Standard_Real surfTol, const Standard_Real,
                    TColStd_Array1OfReal& tol3d) const override {
    // A pole error e moves the rational arc by at most e / (smallest weight).
    for (int i = tol3d.Lower(); i <= tol3d.Upper(); ++i) tol3d(i) = surfTol * _minWeight;
  }
  void SetTolerance(const Standard_Real, const Standard_Real) override {}
  gp_Pnt BarycentreOfSurf() const override { return _bary; }
  Standard_Real MaximalSection() const override { return _maxSection; }
  void GetMinimalWeight(TColStd_Array1OfReal& weights) const override {
    for (int k = 0; k < _nbPoles; ++k) weights(weights.Lower() + k) = k % 2 ? _minWeight : 1.0;
  }

 private:
  // The callable is held by value, but whatever it captures by reference must stay alive until the
  // approximation ends.
  KROFilletSectionAt _at;
  double _speed[2][2];
  double _first = 0.0, _last = 1.0;
  double _minWeight, _maxSection;
  bool _through;
  int _nbPoles = 3;
  gp_Pnt _bary;
};

// Copies distinct knots and their multiplicities in step, from the arrays' own lower bound into
// vectors counted from 0.
KROKnotVector KnotVectorOf(int degree, const TColStd_Array1OfReal& k, const TColStd_Array1OfInteger& m) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = k.Lower(); i <= k.Upper(); ++i) {
    knots.push_back(k(i));
    mults.push_back(m(i));
  }
  return KROKnotVector(degree, 0, knots, mults);
}

}  // namespace

void KROFilletScale::Add(const KROFilletSection& s) {
  // The first section added decides the kind for good, even when it is degenerate and adds nothing
  // else to the scale.
  if (!known) through = s.through;
  known = true;
  gp_Pnt p[5];
  double w[5];
  // A degenerate section has no usable weights or length, so it leaves the extremes, the sum and
  // the count untouched.
  if (!SectionPoles(s, p, w)) return;
  const int nbPoles = through ? 5 : 3;
  double length = 0.0;
  for (int k = 1; k < nbPoles; ++k) {
    minWeight = std::min(minWeight, w[k]);
    // The length of the pole polygon is an upper bound of the arc's: a quarter turn of radius 1
    // gives 2 against 1.571.
    length += p[k - 1].Distance(p[k]);
  }
  maxSection = std::max(maxSection, length);
  sum[0] += s.centre.GetX();
  sum[1] += s.centre.GetY();
  sum[2] += s.centre.GetZ();
  ++count;
}

KROFilletPatch ApproximateFillet(const KROFilletSectionAt& sectionAt, double w0, double w1,
                                 const KROFilletScale& scale, const double paramSpeed[2][2],
                                 double tolerance, double angularTolerance) {
  KROFilletPatch patch;
  try {
    Handle(BallSweep) fn = new BallSweep(sectionAt, scale, paramSpeed);
    Approx_SweepApproximation approx(fn);
    // The same tolerance serves for the surface, its boundaries and the 2D curves; Resolution
    // converts it to each support's parameters.
    approx.Perform(w0, w1, tolerance, tolerance, tolerance, angularTolerance, GeomAbs_C0);
    if (!approx.IsDone())
      KRORaiseGeoOpInt("GeoOpIntApproximation", "the blend surface could not be approximated");
    int ud, vd, nu, nv, nku, nkv;
    // The shape has to be read first, because Surface fills arrays that the caller has already
    // sized.
    approx.SurfShape(ud, vd, nu, nv, nku, nkv);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    TColStd_Array1OfReal uk(1, nku), vk(1, nkv);
    TColStd_Array1OfInteger um(1, nku), vm(1, nkv);
    approx.Surface(poles, weights, uk, vk, um, vm);
    // The approximation's u runs across the sections: exchanged.
    patch.uKnots = KnotVectorOf(vd, vk, vm);
    patch.vKnots = KnotVectorOf(ud, uk, um);
    // The outer loop runs along the piece so that each section's poles are contiguous, as the
    // patch's rows of constant u require. With nu = 3, pole (2, 3) lands at index 2 * 3 + 1 = 7.
    for (int j = 1; j <= nv; ++j)
      for (int i = 1; i <= nu; ++i) {
        const gp_Pnt& p = poles(i, j);
        patch.poles.emplace_back(p.X(), p.Y(), p.Z());
        patch.weights.push_back(weights(i, j));
      }
    int cd, cn, ck;
    approx.Curves2dShape(cd, cn, ck);
    TColgp_Array1OfPnt2d cp(1, cn);
    TColStd_Array1OfReal kk(1, ck);
    TColStd_Array1OfInteger km(1, ck);
    for (int k = 0; k < 2; ++k) {
      approx.Curve2d(k + 1, cp, kk, km);
      // Both contact curves come out with one common degree and knot vector, so it is stored once.
      if (k == 0) patch.trackKnots = KnotVectorOf(cd, kk, km);
      for (int i = 1; i <= cn; ++i) patch.trackPoles[k].emplace_back(cp(i).X(), cp(i).Y());
    }
  } catch (const Standard_Failure& e) {
    // The message pointer is tested because building a std::string from a null pointer is
    // undefined.
    const std::string text =
        std::string("the blend surface could not be approximated: ") + (e.GetMessageString() ? e.GetMessageString() : "");
    KRORaiseGeoOpInt("GeoOpIntApproximation", text.c_str());
  }
  return patch;
}

}  // namespace kro_platform
