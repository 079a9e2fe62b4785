#ifndef KROSurSurTracer_h
#define KROSurSurTracer_h
// Internal: following the solutions of S1(u1, v1) = S2(u2, v2). The tracer
// chooses the way: analytic pairs (planes and quadrics whose intersection
// is made of conics, analytic/) are followed along the exact conics; the
// others by the continuation engine (marching/), or in contact mode where
// the surfaces touch along the curve.
#include <vector>

#include "intersection/KROSurSurIntersector.h"
#include "intersection/KROSurSurPair.h"
#include "intersection/analytic/KROSurSurConics.h"
#include "intersection/marching/KROSurSurContact.h"
#include "intersection/marching/KROSurSurMarching.h"
#include "intersection/marching/KROSurSurSeeds.h"

namespace kro_platform {

class SurSurTracer {
 public:
  SurSurTracer(const SurSurIntersector& owner, KROSurface* s1, KROSurface* s2);
  ~SurSurTracer();
  SurSurTracer(const SurSurTracer&) = delete;
  SurSurTracer& operator=(const SurSurTracer&) = delete;

  // Decides whether the pair is analytic (conics known) and gets them.
  void Prepare();
  bool IsAnalytic() const;
  // The surfaces are the same (analytic answer).
  bool AreSame() const;
  // The conics of an analytic pair (their data, exact pcurves, points).
  const SurSurConics& Conics() const { return _conics; }
  // Isolated contact points (analytic pairs), refined.
  const std::vector<KROSSPoint>& IsolatedPoints() const;
  // The parameters on surface k (0 or 1) of the foot of p in closed form,
  // when the surface is elementary; false otherwise.
  bool ClosedFormParams(int k, const KROMathPoint& p, double& u, double& v) const;

  // Points of the solutions inside the box from which to trace every
  // solution (unseeded method).
  // touching (when given) receives the places of the smallest patch pairs
  // where no seed could be put on both surfaces (see SubdivisionSeeds).
  std::vector<KROUV4> Seeds(const KROSSBox& box, std::vector<KROUV4>* touching = nullptr);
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
  // DistanceToTrace(pts, conic, p) <= tol, ending at the first chord within tol.
  bool NearTrace(const std::vector<KROSSPoint>& pts, int conic, const KROMathPoint& p, double tol) const;

 private:
  SurSurPair _pair;
  SurSurConics _conics;
  SurSurMarching _marching;
  SurSurContact _contact;
  SurSurSeeds _seeds;
};

// Distance from p to the polyline through the points, and the index of its
// nearest chord (0 for a single point). With stop > 0 the search ends at
// the first chord within stop (its distance answered).
double PolylineDistance(const std::vector<KROSSPoint>& pts, const KROMathPoint& p, size_t* chord = nullptr,
                        double stop = 0.0);

}  // namespace kro_platform
#endif
