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
  // Whether the pcurve of conic i on surface k (0 or 1) is known exactly:
  // a straight line run at a constant speed along the conic, or a circle
  // on a plane.
  bool ExactPCurve(int i, int k) const;
  // The points of a trace along conic i kept as a skeleton (KROSSTrace::fine),
  // filled in at the conic's parameter step `fine`: the definition points.
  // at[j] (when asked) answers the index of pts[j] among them.
  std::vector<KROSSPoint> Densify(const std::vector<KROSSPoint>& pts, int i, double fine,
                                  std::vector<size_t>* at = nullptr) const;
  // The parameters of conic i at the points of a trace along it, unwrapped
  // along the trace.
  std::vector<double> ConicParams(const std::vector<KROSSPoint>& pts, int i) const;
  // The point of conic i at parameter t, its surface parameters continuous
  // with x.
  bool ConicPoint(int i, double t, const KROUV4& x, KROSSPoint& out) const;
  // The unit normals (Su x Sv) of both surfaces at x in closed form, when
  // both are elementary surfaces of an analytic pair; false otherwise.
  bool ElementaryNormals(const KROUV4& x, KROMathVector& n1, KROMathVector& n2) const;
  // The parameters on surface k (0 or 1) of the foot of p in closed form,
  // when the surface is elementary; false otherwise.
  bool ClosedFormParams(int k, const KROMathPoint& p, double& u, double& v) const;
  // Isolated contact points (analytic pairs), refined.
  const std::vector<KROSSPoint>& IsolatedPoints() const { return _isolated; }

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

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
  bool _analytic = false;
  bool _same = false;
  std::vector<KROSSPoint> _isolated;
};

// Distance from p to the polyline through the points, and the index of its
// nearest chord (0 for a single point). With stop > 0 the search ends at
// the first chord within stop (its distance answered).
double PolylineDistance(const std::vector<KROSSPoint>& pts, const KROMathPoint& p, size_t* chord = nullptr,
                        double stop = 0.0);

}  // namespace kro_platform
#endif
