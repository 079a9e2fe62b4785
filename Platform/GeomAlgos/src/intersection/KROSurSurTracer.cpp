#include "intersection/KROSurSurTracer.h"

#include <ElCLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <Standard_Failure.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Hypr.hxx>
#include <gp_Lin.hxx>
#include <gp_Parab.hxx>

#include <algorithm>
#include <cmath>

#include "KROCone.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/continuation/KROContinuation.h"

namespace kro_platform {

namespace {

// F(u1, v1, u2, v2) = S1(u1, v1) - S2(u2, v2).
class SurSurFunction : public KROContinuationFunction {
 public:
  SurSurFunction(const KROSurface* s1, const KROSurface* s2, double res) : _s{s1, s2}, _res(res) {
    for (int k = 0; k < 2; ++k) {
      _s[k]->GetMaxLimits(_max[k]);
      _per[k][0] = _s[k]->IsUPeriodic() != 0;
      _per[k][1] = _s[k]->IsVPeriodic() != 0;
    }
  }
  int GetNbEquations() const override { return 3; }
  bool InDomain(const double* x) const {
    for (int k = 0; k < 2; ++k) {
      double u = x[2 * k], v = x[2 * k + 1];
      double mu = 1.0e-9 * (1.0 + std::fabs(_max[k].GetUMax()) + std::fabs(_max[k].GetUMin()));
      double mv = 1.0e-9 * (1.0 + std::fabs(_max[k].GetVMax()) + std::fabs(_max[k].GetVMin()));
      if (!_per[k][0] && (u < _max[k].GetUMin() - mu || u > _max[k].GetUMax() + mu)) return false;
      if (!_per[k][1] && (v < _max[k].GetVMin() - mv || v > _max[k].GetVMax() + mv)) return false;
    }
    return true;
  }
  bool Value(const double* x, double* f) const override {
    if (!InDomain(x)) return false;
    KROMathPoint p1, p2;
    _s[0]->Evaluate(x[0], x[1], &p1);
    _s[1]->Evaluate(x[2], x[3], &p2);
    f[0] = p1.GetX() - p2.GetX();
    f[1] = p1.GetY() - p2.GetY();
    f[2] = p1.GetZ() - p2.GetZ();
    return true;
  }
  bool Jacobian(const double* x, double* j) const override {
    if (!InDomain(x)) return false;
    KROMathPoint p;
    KROMathVector a, b, c, d;
    _s[0]->Evaluate(x[0], x[1], &p, &a, &b);
    _s[1]->Evaluate(x[2], x[3], &p, &c, &d);
    for (int i = 0; i < 3; ++i) {
      j[i * 4 + 0] = a.GetCoord(i);
      j[i * 4 + 1] = b.GetCoord(i);
      j[i * 4 + 2] = -c.GetCoord(i);
      j[i * 4 + 3] = -d.GetCoord(i);
    }
    return true;
  }
  bool Image(const double* x, double p[3]) const override {
    KROMathPoint q;
    _s[0]->Evaluate(x[0], x[1], &q);
    q.GetCoord(p);
    return true;
  }
  bool IsPole(const double* x) const override {
    KROMathPoint p;
    KROMathVector a, b;
    for (int k = 0; k < 2; ++k) {
      _s[k]->Evaluate(x[2 * k], x[2 * k + 1], &p, &a, &b);
      if (a.Norm() < _res || b.Norm() < _res) return true;
    }
    return false;
  }

 private:
  const KROSurface* _s[2];
  double _res;
  KROSurLimits _max[2];
  bool _per[2][2];
};

}  // namespace

// ================================================================ conics

struct SurSurTracer::Impl {
  const SurSurIntersector& owner;
  KROSurface* s[2];
  double res;
  SurSurFunction function;
  KROContinuationEngine corrector;

  struct Conic {
    int type = 0;  // 1 line, 2 circle, 3 ellipse, 4 parabola, 5 hyperbola
    gp_Lin lin;
    gp_Circ circ;
    gp_Elips elips;
    gp_Parab parab;
    gp_Hypr hypr;
    KROConicData data;
    bool periodic = false;
    std::vector<double> singular;  // parameters where another conic crosses it
  };
  std::vector<Conic> conics;
  std::vector<KROMathPoint> poles;  // degenerate points of the surfaces

  Impl(const SurSurIntersector& o, KROSurface* s1, KROSurface* s2)
      : owner(o), s{s1, s2}, res(o.Resolution()), function(s1, s2, o.Resolution()), corrector(function) {}

  gp_Pnt Value(const Conic& c, double t) const {
    switch (c.type) {
      case 1: return ElCLib::Value(t, c.lin);
      case 2: return ElCLib::Value(t, c.circ);
      case 3: return ElCLib::Value(t, c.elips);
      case 4: return ElCLib::Value(t, c.parab);
      default: return ElCLib::Value(t, c.hypr);
    }
  }
  gp_Vec D1(const Conic& c, double t) const {
    gp_Pnt p;
    gp_Vec v;
    switch (c.type) {
      case 1: ElCLib::D1(t, c.lin, p, v); break;
      case 2: ElCLib::D1(t, c.circ, p, v); break;
      case 3: ElCLib::D1(t, c.elips, p, v); break;
      case 4: ElCLib::D1(t, c.parab, p, v); break;
      default: ElCLib::D1(t, c.hypr, p, v); break;
    }
    return v;
  }
  double Param(const Conic& c, const gp_Pnt& p) const {
    switch (c.type) {
      case 1: return ElCLib::Parameter(c.lin, p);
      case 2: return ElCLib::Parameter(c.circ, p);
      case 3: return ElCLib::Parameter(c.elips, p);
      case 4: return ElCLib::Parameter(c.parab, p);
      default: return ElCLib::Parameter(c.hypr, p);
    }
  }
  static KROMathPoint ToKRO(const gp_Pnt& p) { return KROMathPoint(p.X(), p.Y(), p.Z()); }

  // Surface parameters of a point of the solution, continuous with a seed.
  bool Project(const KROMathPoint& p, KROUV4& x, bool seeded) const {
    for (int k = 0; k < 2; ++k) {
      KROSurLimits ml;
      s[k]->GetMaxLimits(ml);
      double u = x[2 * k], v = x[2 * k + 1];
      double d = ProjectOnSurface(s[k], p, u, v, ml, seeded, 10.0 * res);
      if (d < 0.0) return false;
      x[2 * k] = u;
      x[2 * k + 1] = v;
    }
    return true;
  }

  bool InBox(KROUV4 x, const KROSSBox& box) const {
    const double tol = 1.0e-12;
    for (int k = 0; k < 2; ++k) {
      KROSurLimits b(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      double u = x[2 * k], v = x[2 * k + 1];
      if (!InBoxModPeriod(s[k], b, u, v, tol * (1.0 + std::fabs(u) + std::fabs(v)))) return false;
    }
    return true;
  }

  // Parameter range of a non-periodic conic worth looking at: where it
  // crosses the 3D boxes of both patches.
  void Domain(const Conic& c, const KROSSBox& box, double& lo, double& hi) const {
    if (c.periodic) {
      lo = 0.0;
      hi = KRO2PI;
      return;
    }
    KROMathBox b[2];
    for (int k = 0; k < 2; ++k) {
      KROSurLimits l(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      s[k]->GetBoundingBox(b[k], &l);
    }
    KROMathBox common = b[0].Intersection(b[1]);
    if (common.IsEmpty()) {
      lo = hi = 0.0;
      return;
    }
    common.Inflate(10.0 * res + 1.0e-3 * common.GetDiagonalLength());
    if (c.type == 1) {
      // Clip the line to the box.
      lo = -KROMathInfinite;
      hi = KROMathInfinite;
      gp_Pnt o = c.lin.Location();
      gp_Dir d = c.lin.Direction();
      for (int i = 0; i < 3; ++i) {
        double oi = o.Coord(i + 1), di = d.Coord(i + 1);
        double bmin = common.GetMin(i), bmax = common.GetMax(i);
        if (std::fabs(di) < 1.0e-15) {
          if (oi < bmin || oi > bmax) {
            lo = hi = 0.0;
            return;
          }
          continue;
        }
        double t1 = (bmin - oi) / di, t2 = (bmax - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
      }
      if (hi < lo) lo = hi = 0.0;
      return;
    }
    // Parabola, hyperbola: grow until both ends leave the box.
    lo = -1.0;
    hi = 1.0;
    for (int i = 0; i < 80 && common.IsContaining(ToKRO(Value(c, lo))); ++i) lo *= 2.0;
    for (int i = 0; i < 80 && common.IsContaining(ToKRO(Value(c, hi))); ++i) hi *= 2.0;
  }

  // Intervals of the conic's parameter inside the box (split at poles).
  std::vector<std::pair<double, double>> Intervals(const Conic& c, const KROSSBox& box,
                                                  bool splitAtSingular = false) const {
    std::vector<std::pair<double, double>> out;
    double lo, hi;
    Domain(c, box, lo, hi);
    if (!(hi > lo)) return out;
    const int n = 256;
    std::vector<double> ts(n + 1);
    std::vector<char> in(n + 1);
    KROUV4 x = {0, 0, 0, 0};
    bool seeded = false;
    for (int i = 0; i <= n; ++i) {
      ts[i] = lo + (hi - lo) * i / n;
      KROMathPoint p = ToKRO(Value(c, ts[i]));
      seeded = Project(p, x, seeded);
      in[i] = seeded && InBox(x, box);
    }
    auto inAt = [&](double t, KROUV4 seed) {
      KROMathPoint p = ToKRO(Value(c, t));
      if (!Project(p, seed, true)) return false;
      return InBox(seed, box);
    };
    auto boundary = [&](double tOut, double tIn) {
      KROUV4 seed = {0, 0, 0, 0};
      Project(ToKRO(Value(c, tIn)), seed, false);
      return BisectBorder([&](double m) { return inAt(m, seed); }, tOut, tIn, 100);
    };
    int i = 0;
    while (i <= n) {
      if (!in[i]) {
        ++i;
        continue;
      }
      int j = i;
      while (j + 1 <= n && in[j + 1]) ++j;
      double a = (i == 0) ? ts[0] : boundary(ts[i - 1], ts[i]);
      double b = (j == n) ? ts[n] : boundary(ts[j + 1], ts[j]);
      out.push_back({a, b});
      i = j + 1;
    }
    if (c.periodic && out.size() >= 2 && out.front().first == lo && out.back().second == hi) {
      // The interval through the period's origin.
      out.front().first = out.back().first - KRO2PI;
      out.pop_back();
    }
    // Split at the poles the conic passes (and at the crossings of other
    // conics when asked).
    std::vector<double> cuts;
    for (const KROMathPoint& q : poles) {
      gp_Pnt gq(q.GetX(), q.GetY(), q.GetZ());
      double tq = Param(c, gq);
      if (Value(c, tq).Distance(gq) <= res) cuts.push_back(tq);
    }
    if (splitAtSingular) cuts.insert(cuts.end(), c.singular.begin(), c.singular.end());
    for (double tq : cuts) {
      for (size_t k = 0; k < out.size(); ++k) {
        for (double shift : {0.0, -KRO2PI, KRO2PI}) {
          double t = tq + (c.periodic ? shift : 0.0);
          if (t > out[k].first + 1.0e-12 && t < out[k].second - 1.0e-12) {
            std::pair<double, double> second(t, out[k].second);
            out[k].second = t;
            out.insert(out.begin() + k + 1, second);
            break;
          }
        }
      }
    }
    return out;
  }

  bool IsPole(double t, const Conic& c) const {
    for (const KROMathPoint& q : poles)
      if (ToKRO(Value(c, t)).DistanceTo(q) <= res) return true;
    return false;
  }

  // ---------------------------------------------------------------- tracing on a conic
  KROSSTrace TraceConic(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                        const KROSSBox& box, const KROSSTraceOptions& opt) const {
    KROSSTrace tr;
    KROMathPoint p0 = s[0]->EvalPoint(x0[0], x0[1]);
    gp_Pnt g0(p0.GetX(), p0.GetY(), p0.GetZ());
    int k = -1;
    double t0 = 0.0, best = 0.0;
    for (size_t i = 0; i < conics.size(); ++i) {
      double t = Param(conics[i], g0);
      double d = Value(conics[i], t).Distance(g0);
      if (k < 0 || d < best) {
        k = static_cast<int>(i);
        best = d;
        t0 = t;
      }
    }
    tr.pts.push_back({x0, p0});
    if (k < 0 || best > 100.0 * res) {
      tr.end = KROSSTrace::Failed;
      return tr;
    }
    tr.conic = k;
    const Conic& c = conics[k];
    gp_Vec d1 = D1(c, t0);
    const double sense = (d1.X() * dir.GetX() + d1.Y() * dir.GetY() + d1.Z() * dir.GetZ()) < 0.0 ? -1.0 : 1.0;
    // The inside interval holding the start.
    std::vector<std::pair<double, double>> iv = Intervals(c, box);
    const double eps = 1.0e-9 * (1.0 + std::fabs(t0));
    int hold = -1;
    for (size_t i = 0; i < iv.size() && hold < 0; ++i) {
      for (double shift : {0.0, -KRO2PI, KRO2PI}) {
        if (!c.periodic && shift != 0.0) continue;
        double t = t0 + shift;
        if (t >= iv[i].first - eps && t <= iv[i].second + eps) {
          hold = static_cast<int>(i);
          t0 = t;
          break;
        }
      }
    }
    // The end: the interval's end ahead, or a whole turn.
    double tEnd;
    int endKind;
    bool wholeTurn = c.periodic && hold >= 0 && iv[hold].second - iv[hold].first >= KRO2PI - 1.0e-12;
    if (hold < 0) {
      tr.end = KROSSTrace::Box;
      return tr;
    }
    if (wholeTurn) {
      tEnd = t0 + sense * KRO2PI;
      endKind = KROSSTrace::Closed;
    } else {
      tEnd = sense > 0.0 ? iv[hold].second : iv[hold].first;
      endKind = IsPole(tEnd, c) ? KROSSTrace::Pole : KROSSTrace::Box;
      tEnd = std::max(iv[hold].first, std::min(iv[hold].second, tEnd));
    }
    double span = (tEnd - t0) * sense;  // >= 0
    // Sampling step: chord deflection at most a tenth of the resolution.
    double curv = 0.0;
    if (c.type == 2) curv = 1.0 / c.circ.Radius();
    if (c.type == 3) curv = c.elips.MajorRadius() / (c.elips.MinorRadius() * c.elips.MinorRadius());
    double speed = d1.Magnitude();
    double hStep = curv > 0.0 ? std::sqrt(8.0 * 0.1 * res / curv) : KROMathInfinite;  // in 3D
    if (c.type >= 4) hStep = std::sqrt(8.0 * 0.1 * res);
    double dt = speed > 0.0 ? hStep / speed : span;
    // Stops ahead on this conic.
    const double capture = opt.converge ? std::max(res, hStep) : res;
    struct Hit {
      double adv;
      int stop;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < stops.size(); ++i) {
      gp_Pnt q(stops[i].p.GetX(), stops[i].p.GetY(), stops[i].p.GetZ());
      double tq = Param(c, q);
      if (Value(c, tq).Distance(q) > capture) continue;
      double adv = (tq - t0) * sense;
      if (c.periodic) {
        adv = std::fmod(adv, KRO2PI);
        if (adv < 0.0) adv += KRO2PI;
      }
      // At the start itself: caught only when coming back.
      double closeAdv = speed > 0.0 ? capture / speed : 0.0;
      if (adv <= closeAdv) {
        if (!c.periodic) continue;
        adv = KRO2PI;
      }
      if (c.periodic && adv >= KRO2PI - closeAdv) adv = KRO2PI;
      if (adv <= span + 1.0e-12) hits.push_back({adv, static_cast<int>(i)});
    }
    // Crossings of other conics ahead: singular points.
    double singAdv = -1.0;
    std::vector<double> singAhead;
    {
      double closeAdv = speed > 0.0 ? 10.0 * res / speed : 0.0;
      for (double ts : c.singular) {
        double adv = (ts - t0) * sense;
        if (c.periodic) {
          adv = std::fmod(adv, KRO2PI);
          if (adv < 0.0) adv += KRO2PI;
        }
        if (adv <= closeAdv || adv > span + 1.0e-12) continue;
        singAhead.push_back(adv);
      }
      std::sort(singAhead.begin(), singAhead.end());
      if (opt.stopAtSingular && !singAhead.empty()) {
        singAdv = singAhead.front();
        singAhead.clear();
        if (singAdv < span) {
          span = singAdv;
          tEnd = t0 + sense * span;
          endKind = KROSSTrace::Singular;
        }
      }
    }
    for (size_t q = 0; q < hits.size();)
      if (hits[q].adv > span + 1.0e-12)
        hits.erase(hits.begin() + q);
      else
        ++q;
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.adv < b.adv; });
    if (opt.cutting && !hits.empty()) {
      span = hits.front().adv;
      tEnd = t0 + sense * span;
      endKind = KROSSTrace::Stop;
      tr.endStop = stops[hits.front().stop].id;
      hits.resize(1);
    }
    // Points from t0 to tEnd, with the stops' exact places inserted.
    int n = std::max(8, static_cast<int>(std::ceil(span / std::max(dt, 1.0e-300))));
    n = std::min(n, 100000);
    KROUV4 x = x0;
    size_t h = 0;
    for (int i = 1; i <= n; ++i) {
      double adv = span * i / n;
      while (h < hits.size() && hits[h].adv < adv - 1.0e-12 && !(opt.cutting)) {
        // A crossing (non-cutting mode): its exact point.
        const KROSSStop& st = stops[hits[h].stop];
        KROUV4 y = st.x;
        for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x[q]);
        tr.crossings.push_back({static_cast<int>(tr.pts.size()), st.id});
        tr.pts.push_back({y, st.p});
        x = y;
        ++h;
      }
      while (!singAhead.empty() && singAhead.front() < adv - 1.0e-12) {
        // A crossing of another conic passed (going on through it).
        double ts = t0 + sense * singAhead.front();
        KROMathPoint ps = ToKRO(Value(c, ts));
        KROUV4 y = x;
        if (Project(ps, y, true)) {
          tr.singular.push_back(static_cast<int>(tr.pts.size()));
          tr.pts.push_back({y, ps});
          x = y;
        }
        singAhead.erase(singAhead.begin());
      }
      double t = t0 + sense * adv;
      KROMathPoint p = ToKRO(Value(c, t));
      if (i == n && endKind == KROSSTrace::Stop) {
        const KROSSStop& st = stops[hits.front().stop];
        KROUV4 y = st.x;
        for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x[q]);
        tr.pts.push_back({y, st.p});
        continue;
      }
      if (i == n && endKind == KROSSTrace::Closed) {
        KROUV4 y = x0;
        for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x[q]);
        tr.pts.push_back({y, p0});
        continue;
      }
      if (!Project(p, x, true)) {
        tr.end = KROSSTrace::Failed;
        return tr;
      }
      tr.pts.push_back({x, p});
    }
    // Non-cutting: crossings at the very end (before closing).
    for (; h < hits.size() && !opt.cutting; ++h)
      tr.crossings.push_back({static_cast<int>(tr.pts.size()) - 1, stops[hits[h].stop].id});
    tr.end = endKind;
    if (endKind == KROSSTrace::Box) tr.boxSide = BoxSide(tr.pts.back().x, box);
    return tr;
  }

  // The side of the box a point lies on (2 q low, 2 q + 1 high), -1 for none.
  int BoxSide(const KROUV4& x, const KROSSBox& box) const {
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

  // A value of unknown q shifted by whole periods next to a reference.
  double Unwrap(int q, double value, double ref) const {
    const KROSurface* sf = s[q / 2];
    bool per = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
    double p = (q % 2 == 0) ? sf->GetUPeriod() : sf->GetVPeriod();
    if (!per || p <= 0.0) return value;
    return value + std::round((ref - value) / p) * p;
  }

  // ---------------------------------------------------------------- tracing by marching
  KROSSTrace TraceEngine(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                         const KROSSBox& box, const KROSSTraceOptions& opt) const {
    KROContinuationEngine engine(function);
    KROContinuationSettings& st = engine.Settings();
    st.chordTolerance = 0.1 * res;
    st.closeTolerance = res;
    st.stopAtSingular = opt.stopAtSingular;
    st.singularTolerance = 1.0e-3 * res;
    double diag = 0.0;
    for (int q = 0; q < 4; ++q) diag += (box.high[q] - box.low[q]) * (box.high[q] - box.low[q]);
    diag = std::sqrt(diag);
    st.maxStep = std::max(10.0 * res, diag / 16.0);
    st.initialStep = std::min(st.maxStep, 20.0 * res);
    engine.SetBounds(box.low, box.high);
    engine.SetPeriod(0, s[0]->IsUPeriodic() ? s[0]->GetUPeriod() : 0.0);
    engine.SetPeriod(1, s[0]->IsVPeriodic() ? s[0]->GetVPeriod() : 0.0);
    engine.SetPeriod(2, s[1]->IsUPeriodic() ? s[1]->GetUPeriod() : 0.0);
    engine.SetPeriod(3, s[1]->IsVPeriodic() ? s[1]->GetVPeriod() : 0.0);
    for (const KROSSStop& sp : stops) {
      KROUV4 y = sp.x;
      for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x0[q]);
      engine.AddStopPoint(y.data(), opt.converge ? 0.0 : res, sp.id, opt.cutting ? 1 : 0);
    }
    // The direction in the unknowns.
    KROMathPoint p;
    KROMathVector su1, sv1, su2, sv2;
    s[0]->Evaluate(x0[0], x0[1], &p, &su1, &sv1);
    s[1]->Evaluate(x0[2], x0[3], &p, &su2, &sv2);
    std::vector<double> d4(4);
    LiftDirection(su1, sv1, dir, d4[0], d4[1]);
    LiftDirection(su2, sv2, dir, d4[2], d4[3]);
    std::vector<double> start(x0.begin(), x0.end());
    KROContinuationBranch b = engine.Trace(start, +1, &d4);
    KROSSTrace tr;
    for (const auto& pt : b.points) {
      KROUV4 y = {pt.x[0], pt.x[1], pt.x[2], pt.x[3]};
      tr.pts.push_back({y, s[0]->EvalPoint(y[0], y[1])});
    }
    switch (b.end) {
      case KROContinuationClosed: tr.end = KROSSTrace::Closed; break;
      case KROContinuationBoxExit:
        tr.end = KROSSTrace::Box;
        tr.boxSide = b.endId;
        break;
      case KROContinuationStopPoint:
        tr.end = KROSSTrace::Stop;
        tr.endStop = b.endId;
        break;
      case KROContinuationSingular: tr.end = KROSSTrace::Singular; break;
      case KROContinuationPole: tr.end = KROSSTrace::Pole; break;
      default: tr.end = KROSSTrace::Failed; break;
    }
    for (const auto& e : b.events) {
      if (e.kind == KROContinuationEventStopPoint) tr.crossings.push_back({e.pointIndex, e.id});
      if (e.kind == KROContinuationEventSingular) tr.singular.push_back(e.pointIndex);
    }
    return tr;
  }

  // ---------------------------------------------------------------- seeds of marching
  // Sign changes of the signed distance from one surface's grid to the
  // other surface, refined onto the solutions.
  void GridSeeds(int a, const KROSSBox& box, std::vector<KROUV4>& seeds) const {
    const int b = 1 - a;
    const int n = 32;
    KROSurLimits lb(box.low[2 * b], box.high[2 * b], box.low[2 * b + 1], box.high[2 * b + 1]);
    double ua = box.low[2 * a], ub = box.high[2 * a], va = box.low[2 * a + 1], vb = box.high[2 * a + 1];
    // On a plane, only the part facing the other surface's patch matters.
    if (s[a]->IsATypeOf(KROTypePlane)) {
      KROMathBox other;
      s[b]->GetBoundingBox(other, &lb);
      if (other.IsEmpty()) return;
      other.Inflate(10.0 * res + 0.01 * other.GetDiagonalLength());
      KROMathPoint lo = other.GetLow(), hi = other.GetHigh();
      double pu0 = KROMathInfinite, pu1 = -KROMathInfinite, pv0 = KROMathInfinite, pv1 = -KROMathInfinite;
      for (int corner = 0; corner < 8; ++corner) {
        KROMathPoint c((corner & 1) ? hi.GetX() : lo.GetX(), (corner & 2) ? hi.GetY() : lo.GetY(),
                       (corner & 4) ? hi.GetZ() : lo.GetZ());
        KROSurParam prm;
        if (!s[a]->GetParamOfPoint(c, prm, nullptr)) continue;
        pu0 = std::min(pu0, prm.GetU());
        pu1 = std::max(pu1, prm.GetU());
        pv0 = std::min(pv0, prm.GetV());
        pv1 = std::max(pv1, prm.GetV());
      }
      ua = std::max(ua, pu0);
      ub = std::min(ub, pu1);
      va = std::max(va, pv0);
      vb = std::min(vb, pv1);
      if (!(ub > ua) || !(vb > va)) return;
    }
    struct Node {
      double sd = 0.0;
      double u = 0.0, v = 0.0;
      bool ok = false;
    };
    std::vector<Node> grid((n + 1) * (n + 1));
    auto signedDist = [&](double u, double v, double& fu, double& fv, bool seeded, bool& ok) {
      KROMathPoint p = s[a]->EvalPoint(u, v);
      double d = ProjectOnSurface(s[b], p, fu, fv, lb, seeded, -1.0);
      ok = d >= 0.0;
      if (!ok) return 0.0;
      KROMathPoint q;
      KROMathVector su, sv;
      s[b]->Evaluate(fu, fv, &q, &su, &sv);
      KROMathVector nb = su ^ sv;
      double nn = nb.Norm();
      if (nn <= 0.0) {
        ok = false;
        return 0.0;
      }
      return ((p - q) * nb) / nn;
    };
    // Seeded from the previous node of the row, the first of a row from the
    // first of the previous row; the very first by a global search.
    double rowU = 0.5 * (lb.GetUMin() + lb.GetUMax()), rowV = 0.5 * (lb.GetVMin() + lb.GetVMax());
    bool rowSeeded = false;
    for (int i = 0; i <= n; ++i) {
      double fu = rowU, fv = rowV;
      bool seeded = rowSeeded;
      for (int j = 0; j <= n; ++j) {
        Node& nd = grid[i * (n + 1) + j];
        double u = ua + (ub - ua) * i / n, v = va + (vb - va) * j / n;
        bool ok = false;
        nd.sd = signedDist(u, v, fu, fv, seeded, ok);
        nd.ok = ok;
        nd.u = fu;
        nd.v = fv;
        seeded = ok;
        if (j == 0) {
          rowSeeded = ok;
          rowU = fu;
          rowV = fv;
        }
      }
    }
    auto refine = [&](double u0, double v0, double u1, double v1, const Node& n0, const Node& n1) {
      double fu = n0.u, fv = n0.v;
      double s0 = n0.sd;
      double lo = 0.0, hi = 1.0;
      for (int it = 0; it < 40; ++it) {
        double m = 0.5 * (lo + hi);
        bool ok = false;
        double sd = signedDist(u0 + m * (u1 - u0), v0 + m * (v1 - v0), fu, fv, true, ok);
        if (!ok) return;
        if ((sd > 0.0) == (s0 > 0.0))
          lo = m;
        else
          hi = m;
      }
      double m = 0.5 * (lo + hi);
      KROUV4 x;
      x[2 * a] = u0 + m * (u1 - u0);
      x[2 * a + 1] = v0 + m * (v1 - v0);
      x[2 * b] = fu;
      x[2 * b + 1] = fv;
      (void)n1;
      std::vector<double> y(x.begin(), x.end());
      if (!corrector.Correct(y)) return;
      KROUV4 z = {y[0], y[1], y[2], y[3]};
      if (!InBox(z, box)) return;
      // Keep the parameters in the box windows.
      for (int k = 0; k < 2; ++k) {
        KROSurLimits bk(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
        InBoxModPeriod(s[k], bk, z[2 * k], z[2 * k + 1], 1.0e-9);
      }
      seeds.push_back(z);
    };
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; j <= n; ++j) {
        const Node& nd = grid[i * (n + 1) + j];
        if (!nd.ok) continue;
        double u = ua + (ub - ua) * i / n, v = va + (vb - va) * j / n;
        if (i < n) {
          const Node& nx = grid[(i + 1) * (n + 1) + j];
          if (nx.ok && (nd.sd > 0.0) != (nx.sd > 0.0)) refine(u, v, ua + (ub - ua) * (i + 1) / n, v, nd, nx);
        }
        if (j < n) {
          const Node& ny = grid[i * (n + 1) + j + 1];
          if (ny.ok && (nd.sd > 0.0) != (ny.sd > 0.0)) refine(u, v, u, va + (vb - va) * (j + 1) / n, nd, ny);
        }
      }
    }
  }
};

// ================================================================ tracer

SurSurTracer::SurSurTracer(const SurSurIntersector& owner, KROSurface* s1, KROSurface* s2)
    : _impl(new Impl(owner, s1, s2)) {}

SurSurTracer::~SurSurTracer() = default;

int SurSurTracer::NbConics() const { return static_cast<int>(_impl->conics.size()); }

const KROConicData& SurSurTracer::ConicData(int i) const { return _impl->conics[i].data; }

void SurSurTracer::Prepare() {
  Impl& m = *_impl;
  _analytic = false;
  _same = false;
  _isolated.clear();
  m.conics.clear();
  m.poles.clear();
  for (int k = 0; k < 2; ++k) {
    if (m.s[k]->IsATypeOf(KROTypeSphere)) {
      const KROSphere* sp = static_cast<const KROSphere*>(m.s[k]);
      KROMathVector n = sp->GetAxis().GetThirdDirection();
      m.poles.push_back(sp->GetCenter() + n * sp->GetRadius());
      m.poles.push_back(sp->GetCenter() - n * sp->GetRadius());
    } else if (m.s[k]->IsATypeOf(KROTypeCone)) {
      const KROCone* cn = static_cast<const KROCone*>(m.s[k]);
      double ha = cn->GetHalfAngle();
      if (std::tan(ha) > 0.0) {
        KROMathAxis ax = cn->GetAxis();
        m.poles.push_back(ax.GetOrigin() - ax.GetThirdDirection() * (cn->GetRadius() / std::tan(ha)));
      }
    }
  }
  Handle(Geom_Surface) g[2];
  KROSurfaceMap map[2];
  GeomAbs_SurfaceType type[2];
  for (int k = 0; k < 2; ++k) {
    if (!KROGetOCCTSurface(m.s[k], g[k], map[k])) return;
    try {
      type[k] = GeomAdaptor_Surface(g[k]).GetType();
    } catch (const Standard_Failure&) {
      return;
    }
    if (type[k] != GeomAbs_Plane && type[k] != GeomAbs_Cylinder && type[k] != GeomAbs_Cone &&
        type[k] != GeomAbs_Sphere && type[k] != GeomAbs_Torus)
      return;
  }
  auto rank = [](GeomAbs_SurfaceType t) {
    switch (t) {
      case GeomAbs_Plane: return 0;
      case GeomAbs_Cylinder: return 1;
      case GeomAbs_Sphere: return 2;
      case GeomAbs_Cone: return 3;
      default: return 4;
    }
  };
  int a = 0, b = 1;
  if (rank(type[1]) < rank(type[0])) std::swap(a, b);
  IntAna_QuadQuadGeo q;
  const double tol = 1.0e-9, tolAng = 1.0e-12;
  try {
    GeomAdaptor_Surface A(g[a]), B(g[b]);
    switch (type[a]) {
      case GeomAbs_Plane:
        switch (type[b]) {
          case GeomAbs_Plane: q.Perform(A.Plane(), B.Plane(), tolAng, tol); break;
          case GeomAbs_Cylinder: q.Perform(A.Plane(), B.Cylinder(), tolAng, tol); break;
          case GeomAbs_Sphere: q.Perform(A.Plane(), B.Sphere()); break;
          case GeomAbs_Cone: q.Perform(A.Plane(), B.Cone(), tolAng, tol); break;
          default: q.Perform(A.Plane(), B.Torus(), tol); break;
        }
        break;
      case GeomAbs_Cylinder:
        switch (type[b]) {
          case GeomAbs_Cylinder: q.Perform(A.Cylinder(), B.Cylinder(), tol); break;
          case GeomAbs_Sphere: q.Perform(A.Cylinder(), B.Sphere(), tol); break;
          case GeomAbs_Cone: q.Perform(A.Cylinder(), B.Cone(), tol); break;
          default: q.Perform(A.Cylinder(), B.Torus(), tol); break;
        }
        break;
      case GeomAbs_Sphere:
        switch (type[b]) {
          case GeomAbs_Sphere: q.Perform(A.Sphere(), B.Sphere(), tol); break;
          case GeomAbs_Cone: q.Perform(A.Sphere(), B.Cone(), tol); break;
          default: q.Perform(A.Sphere(), B.Torus(), tol); break;
        }
        break;
      case GeomAbs_Cone:
        if (type[b] == GeomAbs_Cone)
          q.Perform(A.Cone(), B.Cone(), tol);
        else
          q.Perform(A.Cone(), B.Torus(), tol);
        break;
      default: q.Perform(A.Torus(), B.Torus(), tol); break;
    }
  } catch (const Standard_Failure&) {
    return;
  }
  if (!q.IsDone()) return;
  const IntAna_ResultType rt = q.TypeInter();
  if (rt == IntAna_NoGeometricSolution) return;
  if (rt == IntAna_Same) {
    _same = true;
    _analytic = true;
    return;
  }
  std::vector<Impl::Conic> found;
  std::vector<gp_Pnt> points;
  try {
    for (int i = 1; i <= q.NbSolutions(); ++i) {
      Impl::Conic c;
      switch (rt) {
        case IntAna_Point: points.push_back(q.Point(i)); continue;
        case IntAna_Line:
          c.type = 1;
          c.lin = q.Line(i);
          break;
        case IntAna_Circle:
          c.type = 2;
          c.circ = q.Circle(i);
          break;
        case IntAna_PointAndCircle:
          if (i == 1) {
            points.push_back(q.Point(1));
            continue;
          }
          c.type = 2;
          c.circ = q.Circle(i);
          break;
        case IntAna_Ellipse:
          c.type = 3;
          c.elips = q.Ellipse(i);
          break;
        case IntAna_Parabola:
          c.type = 4;
          c.parab = q.Parabola(i);
          break;
        case IntAna_Hyperbola:
          c.type = 5;
          c.hypr = q.Hyperbola(i);
          break;
        default: continue;
      }
      found.push_back(c);
    }
  } catch (const Standard_Failure&) {
    return;
  }
  for (Impl::Conic& c : found) {
    c.periodic = c.type == 2 || c.type == 3;
    KROConicData& d = c.data;
    if (c.type == 1) {
      d.kind = 1;
      d.origin = Impl::ToKRO(c.lin.Location());
      d.dir = KROMathVector(c.lin.Direction().X(), c.lin.Direction().Y(), c.lin.Direction().Z());
    } else if (c.type == 2 || c.type == 3) {
      const gp_Ax2& ax = c.type == 2 ? c.circ.Position() : c.elips.Position();
      d.kind = c.type;
      d.origin = Impl::ToKRO(ax.Location());
      auto dir = [](const gp_Dir& v) { return KROMathDirection(v.X(), v.Y(), v.Z()); };
      d.axis = KROMathAxis(d.origin, dir(ax.XDirection()), dir(ax.YDirection()), dir(ax.Direction()));
      d.r1 = c.type == 2 ? c.circ.Radius() : c.elips.MajorRadius();
      d.r2 = c.type == 2 ? c.circ.Radius() : c.elips.MinorRadius();
    }
    // Guard: sample points must lie on both surfaces.
    for (int i = 0; i < 5; ++i) {
      double t = c.periodic ? KRO2PI * i / 5.0 : (i - 2) * 1.0;
      KROMathPoint p = Impl::ToKRO(m.Value(c, t));
      for (int k = 0; k < 2; ++k) {
        KROSurLimits ml;
        m.s[k]->GetMaxLimits(ml);
        KROSurParam prm;
        double dist = 0.0;
        if (!m.s[k]->GetParamOfPoint(p, prm, &ml, &dist) || dist > 0.1 * m.res) return;
      }
    }
  }
  // Where two conics cross: singular points of the solution.
  for (size_t i = 0; i < found.size(); ++i) {
    for (size_t j = 0; j < found.size(); ++j) {
      if (i == j) continue;
      Impl::Conic& c = found[i];
      const Impl::Conic& o = found[j];
      double lo = -100.0, hi = 100.0;
      if (c.periodic) {
        lo = 0.0;
        hi = KRO2PI;
      } else {
        KROSSBox big;
        for (int q = 0; q < 2; ++q) {
          KROSurLimits l;
          m.s[q]->GetLimits(l);
          big.low[2 * q] = l.GetUMin();
          big.high[2 * q] = l.GetUMax();
          big.low[2 * q + 1] = l.GetVMin();
          big.high[2 * q + 1] = l.GetVMax();
        }
        m.Domain(c, big, lo, hi);
        if (!(hi > lo)) continue;
      }
      auto dist = [&](double t) {
        gp_Pnt p = m.Value(c, t);
        return m.Value(o, m.Param(o, p)).Distance(p);
      };
      const int n = 720;
      std::vector<double> d(n + 1);
      for (int k = 0; k <= n; ++k) d[k] = dist(lo + (hi - lo) * k / n);
      for (int k = 0; k <= n; ++k) {
        bool localMin = (k == 0 || d[k] <= d[k - 1]) && (k == n || d[k] <= d[k + 1]);
        if (!localMin || d[k] > 0.05 * (hi - lo) * 100.0 / n + 10.0 * m.res) continue;
        double a = lo + (hi - lo) * std::max(0, k - 1) / n, b = lo + (hi - lo) * std::min(n, k + 1) / n;
        GoldenSectionNarrow(dist, a, b, 100, 0.0);
        double t = 0.5 * (a + b);
        if (dist(t) > m.res) continue;
        bool known = false;
        for (double u : c.singular)
          if (m.Value(c, u).Distance(m.Value(c, t)) <= m.res) known = true;
        if (!known) c.singular.push_back(t);
      }
    }
  }
  m.conics = found;
  for (const gp_Pnt& gp : points) {
    KROSSPoint sp;
    sp.p = Impl::ToKRO(gp);
    sp.x = {0, 0, 0, 0};
    if (m.Project(sp.p, sp.x, false)) _isolated.push_back(sp);
  }
  _analytic = true;
}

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

std::vector<KROUV4> SurSurTracer::Seeds(const KROSSBox& box) {
  Impl& m = *_impl;
  std::vector<KROUV4> seeds;
  if (_analytic) {
    for (const Impl::Conic& c : m.conics) {
      for (const auto& iv : m.Intervals(c, box, true)) {
        double t = 0.5 * (iv.first + iv.second);
        KROMathPoint p = Impl::ToKRO(m.Value(c, t));
        KROUV4 x = {0, 0, 0, 0};
        if (!m.Project(p, x, false)) continue;
        for (int k = 0; k < 2; ++k) {
          KROSurLimits bk(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
          InBoxModPeriod(m.s[k], bk, x[2 * k], x[2 * k + 1], 1.0e-9);
        }
        seeds.push_back(x);
      }
    }
    return seeds;
  }
  m.GridSeeds(0, box, seeds);
  m.GridSeeds(1, box, seeds);
  return seeds;
}

KROSSTrace SurSurTracer::Trace(const KROUV4& x0, const KROMathVector& direction, const std::vector<KROSSStop>& stops,
                               const KROSSBox& box, const KROSSTraceOptions& options) {
  if (_analytic && !_impl->conics.empty()) return _impl->TraceConic(x0, direction, stops, box, options);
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

}  // namespace kro_platform
