// The tracer: the choice of the way of tracing (along a conic, in contact
// mode or by marching), the seeds and tangents each way gives, and the
// distance from a point to a trace.
#include "intersection/KROSurSurTracer.h"

#include <algorithm>
#include <cmath>

#include "core/KROGeomAlgosLocal.h"

namespace kro_platform {

// Sends each request about a solution to the conics, the contact mode or the marching, all reading
// one shared pair. Prepare has to run first, because seeds, tangents and traces ask the conics
// whether they apply. Member order matters: the pair is built before its users, and the marching
// before the contact mode and the seeds, which take its function and corrector.
SurSurTracer::SurSurTracer(const SurSurIntersector& owner, KROSurface* s1, KROSurface* s2)
    : _pair(s1, s2, owner.Resolution(), owner._sinAngular),
      _conics(_pair),
      _marching(_pair),
      _contact(_pair, _marching.Function()),
      _seeds(_pair, _marching.Corrector()) {}

SurSurTracer::~SurSurTracer() = default;

void SurSurTracer::Prepare() { _conics.Prepare(); }

bool SurSurTracer::IsAnalytic() const { return _conics.IsAnalytic(); }

bool SurSurTracer::AreSame() const { return _conics.AreSame(); }

const std::vector<KROSSPoint>& SurSurTracer::IsolatedPoints() const { return _conics.IsolatedPoints(); }

bool SurSurTracer::ClosedFormParams(int k, const KROMathPoint& p, double& u, double& v) const {
  if (k < 0 || k > 1) return false;
  return _pair.inverse[k].Params(p, u, v, false);
}

// On an analytic pair touching is left as it was.
std::vector<KROUV4> SurSurTracer::Seeds(const KROSSBox& box, std::vector<KROUV4>* touching) {
  if (_conics.IsAnalytic()) return _conics.Seeds(box);
  return _seeds.Seeds(box, touching);
}

KROMathVector SurSurTracer::TangentAt(const KROUV4& x) const {
  if (_conics.HasConics()) {
    KROMathVector t;
    // A conic that gives no tangent here falls through to the normals.
    if (_conics.TangentAt(_pair.s[0]->EvalPoint(x[0], x[1]), t)) return t;
  }
  KROMathPoint p;
  KROMathVector a, b, c, d;
  _pair.s[0]->Evaluate(x[0], x[1], &p, &a, &b);
  _pair.s[1]->Evaluate(x[2], x[3], &p, &c, &d);
  KROMathVector n1 = a ^ b, n2 = c ^ d;
  n1.Normalize();
  n2.Normalize();
  KROMathVector t = n1 ^ n2;
  // Both normals are unit vectors, so this length is the sine of the angle between the surfaces;
  // below the threshold the direction would be mostly rounding.
  if (t.Norm() <= _pair.res * 1.0e-3) return KROMathVector();
  return t;
}

KROSSTrace SurSurTracer::Trace(const KROUV4& x0, const KROMathVector& direction, const std::vector<KROSSStop>& stops,
                               const KROSSBox& box, const KROSSTraceOptions& options) {
  if (_conics.HasConics()) return _conics.TraceConic(x0, direction, stops, box, options);
  // A curve along which the normals stay parallel: contact mode.
  if (_contact.NormalsParallel(x0)) {
    KROSSTrace tr = _contact.TraceContact(x0, direction, stops, box, options);
    // The start alone may be an isolated touching point. The contact trace is kept only if the
    // normals are still parallel at its second point; otherwise it is dropped and marching starts
    // again from x0.
    if (tr.pts.size() >= 2 && _contact.NormalsParallel(tr.pts[1].x)) return tr;
  }
  return _marching.TraceEngine(x0, direction, stops, box, options);
}

double PolylineDistance(const std::vector<KROSSPoint>& pts, const KROMathPoint& p, size_t* chord, double stop) {
  const double stop2 = stop * stop;
  if (chord) *chord = 0;
  if (pts.size() == 1) return pts[0].p.DistanceTo(p);
  // Squared distances compared; one root at the end.
  double best2 = KROMathInfinite;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const KROMathVector ab = pts[i + 1].p - pts[i].p, ap = p - pts[i].p;
    const double l2 = ab * ab;
    // Clamping keeps the foot on the chord: for a chord from (0,0,0) to (10,0,0) and p = (12,3,0),
    // 120 / 100 becomes 1 and the squared distance is 13. A zero-length chord uses its first
    // point.
    const double r = l2 > 0.0 ? Clamp((ap * ab) / l2, 0.0, 1.0) : 0.0;
    const KROMathVector off = ap - ab * r;
    const double d2 = off * off;
    if (d2 < best2) {
      best2 = d2;
      if (chord) *chord = i;
      // With a stop the answer is the first chord near enough, not necessarily the nearest; with
      // stop 0 only an exact hit ends the search.
      if (d2 <= stop2) break;
    }
  }
  return std::sqrt(best2);
}

bool SurSurTracer::NearTrace(const std::vector<KROSSPoint>& pts, int conic, const KROMathPoint& p, double tol) const {
  if (PolylineDistance(pts, p, nullptr, tol) <= tol) return true;
  // Along a conic the arc may pass nearer than its chords.
  return _conics.IsAnalytic() && conic >= 0 && DistanceToTrace(pts, conic, p) <= tol;
}

double SurSurTracer::DistanceToTrace(const std::vector<KROSSPoint>& pts, int conic, const KROMathPoint& p) const {
  size_t seg = 0;
  // No stop is passed, since the conic refinement needs the truly nearest chord.
  const double best = PolylineDistance(pts, p, &seg);
  if (!_conics.IsAnalytic() || conic < 0 || conic >= _conics.NbConics() || pts.size() < 2) return best;
  return _conics.DistanceAlongChord(pts, seg, conic, p, best);
}

}  // namespace kro_platform
