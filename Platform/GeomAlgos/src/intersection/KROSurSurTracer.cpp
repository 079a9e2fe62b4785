// The tracer's entry points: tangents, projections onto both surfaces and
// the choice of the tracing mode (conic, contact or marching).
#include "intersection/KROSurSurTracer.h"

#include <algorithm>
#include <cmath>

#include "intersection/KROSurSurTracerImpl.h"

namespace kro_platform {

bool SurSurTracer::Impl::Project(const KROMathPoint& p, KROUV4& x, bool seeded) const {
  for (int k = 0; k < 2; ++k) {
    const KROSurLimits& ml = maxLimits[k];
    double u = x[2 * k], v = x[2 * k + 1];
    // Elementary surfaces in closed form (the point is on them).
    if (inverse[k].Params(p, u, v, seeded) && (seeded || InBoxModPeriod(s[k], ml, u, v, 1.0e-9))) {
      x[2 * k] = u;
      x[2 * k + 1] = v;
      continue;
    }
    u = x[2 * k];
    v = x[2 * k + 1];
    double d = ProjectOnSurface(s[k], p, u, v, ml, seeded, 10.0 * res);
    if (d < 0.0) return false;
    x[2 * k] = u;
    x[2 * k + 1] = v;
  }
  return true;
}

int SurSurTracer::Impl::BoxSide(const KROUV4& x, const KROSSBox& box) const {
  int best = -1;
  double bestGap = KROMathInfinite;
  for (int q = 0; q < 4; ++q) {
    const KROSurface* sf = s[q / 2];
    const bool per = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
    const double p = (q % 2 == 0) ? sf->GetUPeriod() : sf->GetVPeriod();
    if (per && p > 0.0 && box.high[q] - box.low[q] >= p * (1.0 - 1.0e-9)) continue;
    for (int side = 0; side < 2; ++side) {
      const double b = side == 0 ? box.low[q] : box.high[q];
      double g = std::fabs(x[q] - b);
      if (per && p > 0.0) g = std::fabs(std::remainder(x[q] - b, p));
      if (g < bestGap) {
        bestGap = g;
        best = 2 * q + side;
      }
    }
  }
  return bestGap <= 1.0e-6 * (1.0 + std::fabs(x[best / 2])) ? best : -1;
}

// ================================================================ tracer

SurSurTracer::SurSurTracer(const SurSurIntersector& owner, KROSurface* s1, KROSurface* s2)
    : _impl(new Impl(owner, s1, s2)) {}

SurSurTracer::~SurSurTracer() = default;

int SurSurTracer::NbConics() const { return static_cast<int>(_impl->conics.size()); }

const KROConicData& SurSurTracer::ConicData(int i) const { return _impl->conics[i].data; }

KROMathVector SurSurTracer::TangentAt(const KROUV4& x) const {
  const Impl& m = *_impl;
  if (_analytic && !m.conics.empty()) {
    KROMathPoint p = m.s[0]->EvalPoint(x[0], x[1]);
    gp_Pnt g(p.GetX(), p.GetY(), p.GetZ());
    int k = -1;
    double best = 0.0, tb = 0.0;
    for (size_t i = 0; i < m.conics.size(); ++i) {
      double t = m.Param(m.conics[i], g);
      double d = m.Value(m.conics[i], t).Distance(g);
      if (k < 0 || d < best) {
        k = static_cast<int>(i);
        best = d;
        tb = t;
      }
    }
    if (k >= 0 && best <= 100.0 * m.res) {
      gp_Vec v = m.D1(m.conics[k], tb);
      return KROMathVector(v.X(), v.Y(), v.Z());
    }
  }
  KROMathPoint p;
  KROMathVector a, b, c, d;
  m.s[0]->Evaluate(x[0], x[1], &p, &a, &b);
  m.s[1]->Evaluate(x[2], x[3], &p, &c, &d);
  KROMathVector n1 = a ^ b, n2 = c ^ d;
  n1.Normalize();
  n2.Normalize();
  KROMathVector t = n1 ^ n2;
  if (t.Norm() <= m.owner.Resolution() * 1.0e-3) return KROMathVector();
  return t;
}
KROSSTrace SurSurTracer::Trace(const KROUV4& x0, const KROMathVector& direction, const std::vector<KROSSStop>& stops,
                               const KROSSBox& box, const KROSSTraceOptions& options) {
  if (_analytic && !_impl->conics.empty()) return _impl->TraceConic(x0, direction, stops, box, options);
  // A curve along which the normals stay parallel: contact mode.
  if (_impl->NormalsParallel(x0)) {
    KROSSTrace tr = _impl->TraceContact(x0, direction, stops, box, options);
    if (tr.pts.size() >= 2 && _impl->NormalsParallel(tr.pts[1].x)) return tr;
  }
  return _impl->TraceEngine(x0, direction, stops, box, options);
}

bool SurSurIntersector::Refine(KROUV4& x) const {
  SurSurFunction fn(_s1, _s2, _res);
  KROContinuationEngine e(fn);
  std::vector<double> y(x.begin(), x.end());
  if (!e.Correct(y, 50)) return false;
  for (int q = 0; q < 4; ++q) x[q] = y[q];
  return true;
}

double SurSurTracer::DistanceToTrace(const std::vector<KROSSPoint>& pts, int conic, const KROMathPoint& p) const {
  // The nearest chord of the polyline.
  double best = KROMathInfinite;
  size_t seg = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const KROMathVector ab = pts[i + 1].p - pts[i].p, ap = p - pts[i].p;
    const double l2 = ab * ab;
    const double r = l2 > 0.0 ? Clamp((ap * ab) / l2, 0.0, 1.0) : 0.0;
    const double d = (pts[i].p + ab * r).DistanceTo(p);
    if (d < best) {
      best = d;
      seg = i;
    }
  }
  if (pts.size() == 1) return pts[0].p.DistanceTo(p);
  if (!_analytic || conic < 0 || conic >= static_cast<int>(_impl->conics.size()) || pts.size() < 2) return best;
  // Along the conic: p's foot lies on the arc of the nearest chord.
  const Impl& m = *_impl;
  const Impl::Conic& c = m.conics[conic];
  auto param = [&](const KROMathPoint& q) { return m.Param(c, gp_Pnt(q.GetX(), q.GetY(), q.GetZ())); };
  double t0 = param(pts[seg].p), t1 = param(pts[seg + 1].p), t = param(p);
  if (c.periodic) {
    t1 = t0 + std::remainder(t1 - t0, KRO2PI);
    t = t0 + std::remainder(t - t0, KRO2PI);
  }
  if (t < std::min(t0, t1) || t > std::max(t0, t1)) return best;
  const gp_Pnt foot = m.Value(c, t);
  return std::min(best, KROMathPoint(foot.X(), foot.Y(), foot.Z()).DistanceTo(p));
}

}  // namespace kro_platform
