#ifndef KROSurSurTracer_h
#define KROSurSurTracer_h
// Internal: following the solutions of S1(u1, v1) = S2(u2, v2). Analytic
// pairs (planes and quadrics whose intersection is made of conics) are
// followed along the exact conics; the others by the continuation engine.
#include <memory>
#include <vector>

#include "intersection/KROSurSurIntersector.h"

namespace kro_platform {

struct KROSSBox {
  double low[4], high[4];
};

struct KROSSStop {
  KROUV4 x;
  KROMathPoint p;
  int id;
};

struct KROSSTraceOptions {
  bool cutting = true;       // stop at the stop points (else record them)
  bool converge = false;     // capture within the step length
  bool stopAtSingular = true;
};

class SurSurTracer {
 public:
  SurSurTracer(const SurSurIntersector& owner, KROSurface* s1, KROSurface* s2);
  ~SurSurTracer();

  // Decides whether the pair is analytic (conics known) and gets them.
  void Prepare();
  bool IsAnalytic() const { return _analytic; }
  // The surfaces are the same (analytic answer).
  bool AreSame() const { return _same; }
  int NbConics() const;
  const KROConicData& ConicData(int i) const;
  // Isolated contact points (analytic pairs), refined.
  const std::vector<KROSSPoint>& IsolatedPoints() const { return _isolated; }

  // Points of the solutions inside the box from which to trace every
  // solution (unseeded method).
  std::vector<KROUV4> Seeds(const KROSSBox& box);
  // The tangent of the solution at a point of it (analytic: the conic's;
  // otherwise N1 x N2), not normalised; null at a tangent place of a
  // non-analytic pair.
  KROMathVector TangentAt(const KROUV4& x) const;

  KROSSTrace Trace(const KROUV4& x0, const KROMathVector& direction, const std::vector<KROSSStop>& stops,
                   const KROSSBox& box, const KROSSTraceOptions& options);
  // Distance from p to a traced solution: along its conic, when it follows
  // one and p lies next to a stretch of it (its points may be far apart
  // there), otherwise to its polyline.
  double DistanceToTrace(const std::vector<KROSSPoint>& pts, int conic, const KROMathPoint& p) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
  bool _analytic = false;
  bool _same = false;
  std::vector<KROSSPoint> _isolated;
};

}  // namespace kro_platform
#endif
