#ifndef KROParamMap_h
#define KROParamMap_h
// Parameter maps of edge curves: from the edge-curve parameter to the
// parameter of one of its curves, and the numeric helpers that build and
// check them (local projection, gap search).
#include <memory>
#include <vector>

#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;

namespace kro_kernel {
namespace points {

// Evaluation of a curve in 3D in its own parameter, over a range in which it
// may be evaluated (its maximal limits).
class CurveEval {
 public:
  virtual ~CurveEval() = default;
  virtual KROMathPoint Point(double t) const = 0;
  virtual void D1(double t, KROMathPoint& p, KROMathVector& d) const = 0;
  virtual double Low() const = 0;
  virtual double High() const = 0;
  // Whether the points are an affine function of the parameter (a line, a
  // line of the parameter plane of a plane, or a ruling of a cylinder or
  // cone): then the distance between
  // two such curves under an affine map is greatest at an end.
  virtual bool IsStraight() const { return false; }
  // Whether the points are c + cos(w t + p) x + sin(w t + p) y, with w the
  // rate and p the phase (a circle or ellipse, or the image of one on a
  // plane): then gaps and maps against another such curve have closed forms.
  struct Trig {
    KROMathPoint c;
    KROMathVector x, y;
    double rate = 0.0, phase = 0.0;
  };
  virtual bool AsTrig(Trig&) const { return false; }
  // The kernel curve evaluated, at c(a t + b); none for other evaluations.
  virtual const KROCurve* Underlying(double& a, double& b) const {
    a = 1.0;
    b = 0.0;
    return nullptr;
  }
};

// Nearest point of the curve to p found from the start parameter t0 by a
// safeguarded Newton iteration on the distance, kept in [lo, hi].
double ProjectLocal(const CurveEval& c, const KROMathPoint& p, double t0, double lo, double hi);
// Nearest point over [lo, hi]: sampling, then the local projection from the
// best samples.
double ProjectGlobal(const CurveEval& c, const KROMathPoint& p, double lo, double hi, int samples = 64);

// The pairs (s, t) of a correspondence given as `count` (s, t) doubles: s
// made increasing (the list turned round when given backwards), t strictly
// monotone in `orientation`; refused ("GeoObInCount", "GeoObInNotMonotone")
// otherwise.
void ReadCorrespondence(int count, const double* pairs, int orientation, std::vector<double>& s,
                        std::vector<double>& t);

// A monotone map t(s) from the edge-curve parameter s to a member parameter t:
// affine (t = a s + b), or a table of (s, t) pairs interpolated by monotone
// cubic Hermite splines (Fritsch-Carlson slopes), both ways.
class ParamMap {
 public:
  enum Kind { Affine = 0, Tabulated = 1 };

  ParamMap() = default;
  static ParamMap MakeAffine(double a, double b);
  // s strictly increasing, t strictly monotone; at least two pairs.
  static ParamMap MakeTable(const std::vector<double>& s, const std::vector<double>& t);

  Kind GetKind() const { return _kind; }
  bool IsIdentity() const { return _kind == Affine && _a == 1.0 && _b == 0.0; }
  double Scale() const { return _a; }
  double Offset() const { return _b; }
  int NbPairs() const { return _table ? static_cast<int>(_table->s.size()) : 0; }
  double PairS(int i) const { return _table->s[i]; }
  double PairT(int i) const { return _table->t[i]; }
  // 1 when t grows with s, -1 otherwise.
  int Sense() const;

  double Forward(double s) const { return _kind == Affine ? _a * s + _b : TableForward(s); }
  double Inverse(double t) const { return _kind == Affine ? (t - _b) / _a : TableInverse(t); }
  // dt/ds at s.
  double Derivative(double s) const;
  // sup |dt/ds| and sup |d2t/ds2| over [s0, s1] (either order), in closed
  // form: each piece of the table is a cubic.
  void SlopeBounds(double s0, double s1, double& first, double& second) const;

 private:
  double TableForward(double s) const;
  double TableInverse(double t) const;
  static double Hermite(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& m,
                        double v);
  static double HermiteSlope(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& m,
                             double v);
  static void Slopes(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& m);
  // The tables of a tabulated map, never changed once made: copies of the
  // map share them, so that an edge curve's members stay small to copy and
  // move (an affine map has none).
  struct Table {
    std::vector<double> s, t, m;     // forward table and slopes
    std::vector<double> is, it, im;  // inverse table (abscissa t ascending) and slopes
  };
  static void BuildInverse(Table& table);

  Kind _kind = Affine;
  double _a = 1.0, _b = 0.0;
  std::shared_ptr<const Table> _table;
};

// Builds the map of member m against the reference r over the reference range
// [s0, s1], knowing the member parameters t0, t1 matching s0 and s1. The map
// is affine when the affine map fixed by the two ends keeps the member point
// within tol of the projection of the reference point (tested inside the
// range), or when it makes the member the reference moved by one vector (two
// equal circles or ellipses, one moved: each point pairs with its moved
// point); otherwise a table refined until the interpolated member point stays
// within tol of the projected one. Answers false when the member does not run
// monotonically along the reference.
bool BuildMap(const CurveEval& r, const CurveEval& m, double s0, double s1, double t0, double t1, double tol,
              ParamMap& out);

// Largest distance between r(s) and m(map(s)) over [s0, s1] (the member
// parameter refined by local projection when `exact`). In closed form for
// straight and trig pairs; otherwise, when both curves have derivative
// bounds (KRODerivativeBounds.h), an upper bound proven by subdivision: on
// a piece of length h the gap is within the larger gap at its ends plus
// h^2/8 times a bound of |r'' - m'' t'^2 - m' t''|, and pieces are halved
// until every bound is within `slack` of the largest gap met (at most a
// bounded number of pieces). *proven (when given) tells whether the answer
// is such a bound; when it is not (no bounds, or the work bound reached),
// the answer is the largest of 32 samples refined by Brent's method, an
// estimate from below.
double MaxGap(const CurveEval& r, const CurveEval& m, const ParamMap& map, double s0, double s1, bool exact,
              double* where = nullptr, double slack = 0.0, bool* proven = nullptr);

// Largest distance between r(s) and m(a s + b) over [s0, s1] in closed
// form: two straight curves (the distance is greatest at an end) or two trig
// curves turning at one rate under the map. False when neither applies.
bool ClosedFormGap(const CurveEval& r, const CurveEval& m, double a, double b, double s0, double s1, double& gap,
                   double* where = nullptr);

}  // namespace points
}  // namespace kro_kernel
#endif
