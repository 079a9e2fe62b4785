#ifndef KROCoincidence_h
#define KROCoincidence_h
// Coincidence tester: does a curve A lie on a curve B, or on a surface S,
// within a tolerance, and over which ranges.
//
// Internal to the geometric operators (a shared core). Analytic pairs are
// decided exactly first (line/line, circle/circle; line and circle against
// plane, cylinder and sphere); every other pair by adaptive sampling of A
// with a local projection seeded from the previous sample, the range ends
// solved by bisection on the distance and the largest distance inside each
// range refined by a golden-section search. A range answers its parameters
// on A, the corresponding parameters on B (or surface parameters on S), the
// relative orientation and the largest gap found.
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeomAlgosExport.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROSurface;

namespace kro_platform {
namespace ga {
struct ConicView;
}

struct KROCoincidenceRange {
  double a0 = 0.0, a1 = 0.0;  // range on A, a0 < a1
  double b0 = 0.0, b1 = 0.0;  // parameters on B matching a0 and a1 (b0 > b1 when reversed)
  int orientation = 1;        // +1 when A and B run the same way
  double maxGap = 0.0;
};

struct KROCoincidenceSurRange {
  double a0 = 0.0, a1 = 0.0;  // range on the curve
  double u0 = 0.0, v0 = 0.0;  // surface parameters at a0
  double u1 = 0.0, v1 = 0.0;  // surface parameters at a1
  double maxGap = 0.0;
};

class KRO_GEOMALGOS_EXPORT KROCoincidenceCrvCrv {
 public:
  // A over la, B over lb (their current limits when empty). A tolerance of
  // 0 or less takes the resolution of A's factory.
  KROCoincidenceCrvCrv(const KROCurve* a, const KROCrvLimits& la, const KROCurve* b, const KROCrvLimits& lb,
                       double tolerance);
  void Run();
  int GetNbRanges() const { return static_cast<int>(_ranges.size()); }
  // Ranges in increasing order on A, from 0.
  const KROCoincidenceRange& GetRange(int i) const { return _ranges[i]; }
  // True when the pair was decided in closed form.
  bool IsAnalytic() const { return _analytic; }
  // The parameter on B matching a parameter of A inside range i (local
  // projection; exact for analytic pairs).
  double MapParam(int i, double a) const;
  // Distance from A(a) to B and the matching parameter, from a seed.
  double DistanceAt(double a, double& b, bool seeded) const;

 private:
  bool RunSameConic();
  bool RunAnalytic();
  bool ApartConics() const;
  void RunSubdivided();
  const KROCurve* _a;
  const KROCurve* _b;
  double _a0, _a1, _b0, _b1;
  double _tol;
  bool _analytic = false;
  bool _periodicB = false;
  double _periodB = 0.0;
  std::vector<KROCoincidenceRange> _ranges;
};

class KRO_GEOMALGOS_EXPORT KROCoincidenceCrvSur {
 public:
  // The curve over its limits (current limits when empty) against the
  // surface within the box (its current limits when empty).
  KROCoincidenceCrvSur(const KROCurve* c, const KROCrvLimits& lc, const KROSurface* s, const KROSurLimits& box,
                       double tolerance);
  void Run();
  int GetNbRanges() const { return static_cast<int>(_ranges.size()); }
  const KROCoincidenceSurRange& GetRange(int i) const { return _ranges[i]; }
  bool IsAnalytic() const { return _analytic; }
  // True when the curve lies whole on the surface and its stretches in the
  // box were found in closed form: beyond the ranges, it shares with the
  // box only the short stretches (none longer than the tolerance), each
  // with the surface's parameters at its middle in u0, v0.
  bool LiesWhole() const { return _whole; }
  const std::vector<KROCoincidenceSurRange>& GetShortStretches() const { return _short; }
  // Surface parameters of the point of S matching C(t), from a seed.
  double DistanceAt(double t, double& u, double& v, bool seeded) const;

 private:
  bool RunAnalytic();
  bool TorusApart(const ga::ConicView& k) const;
  bool ConeOn(const ga::ConicView& k);
  bool TorusOn(const ga::ConicView& k);
  void RunSubdivided();
  const KROCurve* _c;
  const KROSurface* _s;
  double _t0, _t1;
  KROSurLimits _box;
  double _tol;
  bool _analytic = false;
  bool _analyticOn = false;
  double _gapBound = 0.0;  // bound of the curve's distance to the surface, when decided on it
  bool _whole = false;
  std::vector<KROCoincidenceSurRange> _short;
  std::vector<KROCoincidenceSurRange> _ranges;
};

}  // namespace kro_platform
#endif
