#ifndef KROGeomAlgosSolver_h
#define KROGeomAlgosSolver_h
// Internal to the platform libraries. Numeric helpers shared by the cores
// and the families of the geometric operators (and the topological
// operators' classification): a point, curve or surface seen as a map from a parameter box
// into space, local minimisation of the distance between two of them under
// box constraints (Newton with a Levenberg-Marquardt safeguard), stationary
// points of that distance, and the search of every local minimum by
// subdivision of both boxes.
#include <memory>
#include <vector>

#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;
class KROSurface;

namespace kro_platform {
namespace ga {

// A point (dimension 0), a curve (1) or a surface (2) over a parameter box.
class KRO_GEOMALGOS_EXPORT ParamObject {
 public:
  static ParamObject Point(const KROMathPoint& p);
  static ParamObject Curve(const KROCurve* curve, double lo, double hi);
  static ParamObject Surface(const KROSurface* surface, double ulo, double uhi, double vlo, double vhi);
  // The line origin + s direction for s in [lo, hi] (dimension 1).
  static ParamObject Line(const KROMathPoint& origin, const KROMathVector& direction, double lo, double hi);

  int Dim() const { return _dim; }
  double Lo(int i) const { return _lo[i]; }
  double Hi(int i) const { return _hi[i]; }
  void SetBox(int i, double lo, double hi) {
    _lo[i] = lo;
    _hi[i] = hi;
  }
  // Position, first derivatives (Dim of them) and second derivatives
  // (curve: 1; surface: uu, uv, vv); d1 and d2 may be null.
  void Eval(const double* x, KROMathPoint& p, KROMathVector* d1, KROMathVector* d2) const;
  KROMathPoint Value(const double* x) const;
  const KROCurve* GetCurve() const { return _curve; }
  const KROSurface* GetSurface() const { return _surface; }

 private:
  int _dim = 0;
  KROMathPoint _point;
  KROMathVector _direction;
  bool _line = false;
  const KROCurve* _curve = nullptr;
  const KROSurface* _surface = nullptr;
  double _lo[2] = {0.0, 0.0};
  double _hi[2] = {0.0, 0.0};
};

// One answer of the pair problem: the parameters of A then of B, the two
// points and their distance.
struct PairSolution {
  double x[4] = {0.0, 0.0, 0.0, 0.0};
  KROMathPoint pa, pb;
  double distance = 0.0;
};

// Local minimisation of |A(xa) - B(xb)| inside the boxes from x (A's
// parameters first). Answers true when it converged; x and the solution
// then hold the minimum.
KRO_GEOMALGOS_EXPORT bool MinimizePair(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out,
                                       int maxIter = 100);

// Stationary point of |A - B|^2 (gradient zero, boxes ignored while
// iterating) by damped Newton from x. Answers true when it converged.
KRO_GEOMALGOS_EXPORT bool SolveStationary(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out,
                                          int maxIter = 60);

// Every local minimum of |A - B| inside the boxes (borders included),
// decided by subdivision (no minimum farther than the tolerance from
// another is missed), each refined and duplicates within `tol` removed;
// with a non-negative `reach`, only the places where the objects come
// within that distance are searched. Sorted by increasing A parameters,
// then B parameters.
KRO_GEOMALGOS_EXPORT std::vector<PairSolution> FindLocalMinima(const ParamObject& a, const ParamObject& b, double tol,
                                                               double reach = -1.0);

class PieceSide;
class CarrierMemo;
// One object searched against several others by FindLocalMinima, its pieces
// and the lines or circles carrying the curves met made once (the
// edge-by-face split searches one edge against every element of the face's
// boundary and its vertices): none of them may change while it lives. The
// answers are FindLocalMinima's.
class KRO_GEOMALGOS_EXPORT LocalMinimaSearch {
 public:
  LocalMinimaSearch(const ParamObject& a, double tol);
  ~LocalMinimaSearch();
  LocalMinimaSearch(const LocalMinimaSearch&) = delete;
  LocalMinimaSearch& operator=(const LocalMinimaSearch&) = delete;
  const ParamObject& Object() const { return _a; }
  // FindLocalMinima(Object(), b, tol, reach).
  std::vector<PairSolution> Against(const ParamObject& b, double reach = -1.0) const;

 private:
  ParamObject _a;
  double _tol;
  // Made on the first search that subdivides.
  mutable std::unique_ptr<PieceSide> _side;
  // Made on the first search.
  mutable std::unique_ptr<CarrierMemo> _memo;
};

// Every stationary point of the distance from a fixed point A to B inside
// B's box: minima, maxima and saddles, in closed form on the analytic
// curves and surfaces, by subdivision on the others. Sorted by B's
// parameters.
KRO_GEOMALGOS_EXPORT std::vector<PairSolution> FindStationaryPoints(const ParamObject& a, const ParamObject& b,
                                                                    double tol);

// The global minimum, by subdivision (false when no local minimisation
// converged).
KRO_GEOMALGOS_EXPORT bool FindGlobalMinimum(const ParamObject& a, const ParamObject& b, double tol, PairSolution& out);

}  // namespace ga
}  // namespace kro_platform
#endif
