#ifndef KROSurSurContact_h
#define KROSurSurContact_h
// Internal: contact mode, a curve along which the two surfaces touch
// (their normals parallel), where the continuation engine's system is
// singular at every point.
#include <vector>

#include "intersection/KROSurSurPair.h"
#include "intersection/marching/KROSurSurFunction.h"

namespace kro_platform {

class SurSurContact {
 public:
  SurSurContact(const SurSurPair& pair, const SurSurFunction& f)
      : _pair(pair), s{pair.s[0], pair.s[1]}, res(pair.res), function(f) {}
  SurSurContact(const SurSurContact&) = delete;
  SurSurContact& operator=(const SurSurContact&) = delete;

  // The normals of both surfaces at x are parallel within the angular
  // resolution.
  bool NormalsParallel(const KROUV4& x) const;

  // Traced by predicting along the common tangent and correcting in the
  // plane normal to it, while the gap between the two points stays within
  // the resolution.
  KROSSTrace TraceContact(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                          const KROSSBox& box, const KROSSTraceOptions& opt) const;

 private:
  const SurSurPair& _pair;
  KROSurface* const s[2];
  const double res;
  const SurSurFunction& function;

  // The contact equations at x: S1 in the plane through q normal to t (or,
  // with bound >= 0, unknown `bound` equal to value instead), S2 in the
  // same plane, S2 - S1 along N1 across the curve, and N1, N2 parallel
  // across it (which places the contact on the two surfaces).
  bool ContactValue(const KROUV4& x, const KROMathPoint& q, const KROMathVector& t, int bound, double value,
                    double f[4]) const;

  // Newton on the contact equations (Jacobian by differences).
  bool ContactSolve(KROUV4& x, const KROMathPoint& q, const KROMathVector& t, int bound, double value) const;

  // The common tangent at a contact point, along t, as a 3D vector and
  // parameter steps per unit length.
  bool ContactTangent(const KROUV4& x, const KROMathVector& t, KROMathVector& tangent, double d4[4]) const;

  // The border of the box crossed between x and y (outside): the bound
  // first reached, the contact solved on it exactly; ends the trace.
  bool ContactBorder(const KROUV4& x, const KROUV4& y, const KROMathPoint& px, const KROMathVector& tan,
                     const KROSSBox& box, KROSSTrace& tr) const;

  static double PointSegment(const KROMathPoint& p, const KROMathPoint& a, const KROMathPoint& b);
};

}  // namespace kro_platform
#endif
