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
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/elementary/KROElementaryInverse.h"
#include "intersection/KROSurSurSeeds.h"
#include "KROContinuation.h"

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
  // At a pole, or close enough to one that a step could pass it: one
  // derivative has shrunk to a small part of the other and the surface's
  // border next to the point in that direction is degenerate (a pole,
  // where the derivative vanishes). Marching on past a pole in the
  // parameters would double back; the tracer crosses it in space instead.
  bool IsPole(const double* x) const override {
    KROMathPoint p;
    KROMathVector a, b;
    for (int k = 0; k < 2; ++k) {
      const double u = x[2 * k], v = x[2 * k + 1];
      _s[k]->Evaluate(u, v, &p, &a, &b);
      const double na = a.Norm(), nb = b.Norm();
      if (na < _res || nb < _res) return true;
      for (int q = 0; q < 2; ++q) {
        const double small = q == 0 ? na : nb, other = q == 0 ? nb : na;
        if (small >= kNearPoleRatio * other) continue;
        // The border across which the small derivative's direction runs out.
        const bool acrossV = q == 0;  // Su vanishes at a border of constant v
        const double lo = acrossV ? _max[k].GetVMin() : _max[k].GetUMin();
        const double hi = acrossV ? _max[k].GetVMax() : _max[k].GetUMax();
        const double w = acrossV ? v : u;
        const double border = std::fabs(w - lo) < std::fabs(w - hi) ? lo : hi;
        KROMathPoint pb;
        KROMathVector ab, bb;
        if (acrossV)
          _s[k]->Evaluate(u, border, &pb, &ab, &bb);
        else
          _s[k]->Evaluate(border, v, &pb, &ab, &bb);
        const double atBorder = (q == 0 ? ab : bb).Norm(), scale = (q == 0 ? bb : ab).Norm();
        if (atBorder <= KROSqrtEpsg * (1.0 + scale)) return true;
      }
    }
    return false;
  }
  // The share of the other derivative below which a derivative is taken to
  // be shrinking towards a pole (an angle of about a hundredth of a turn on
  // a sphere).
  static constexpr double kNearPoleRatio = 0.05;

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
  KROElementaryInverse inverse[2];  // closed-form parameters on elementary surfaces
  KROSurLimits maxLimits[2];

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
      : owner(o),
        s{s1, s2},
        res(o.Resolution()),
        function(s1, s2, o.Resolution()),
        corrector(function),
        inverse{KROElementaryInverse(s1), KROElementaryInverse(s2)} {
    s1->GetMaxLimits(maxLimits[0]);
    s2->GetMaxLimits(maxLimits[1]);
  }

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
    // Split at the crossings of other conics when asked (a curve crosses
    // the poles it reaches).
    std::vector<double> cuts;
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
    double t0 = 0.0, best = 0.0, bestAlign = -1.0;
    for (size_t i = 0; i < conics.size(); ++i) {
      double t = Param(conics[i], g0);
      double d = Value(conics[i], t).Distance(g0);
      // Where conics cross, the one along the direction asked.
      gp_Vec tv = D1(conics[i], t);
      const double dn = dir.Norm() * tv.Magnitude();
      const double align =
          dn > 0.0 ? std::fabs(tv.X() * dir.GetX() + tv.Y() * dir.GetY() + tv.Z() * dir.GetZ()) / dn : 0.0;
      const bool near = d <= 10.0 * res, bestNear = k >= 0 && best <= 10.0 * res;
      if (k < 0 || (near && bestNear ? align > bestAlign : d < best)) {
        k = static_cast<int>(i);
        best = d;
        t0 = t;
        bestAlign = align;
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
    // Poles ahead, crossed.
    std::vector<double> polesAhead;
    {
      double closeAdv = speed > 0.0 ? 10.0 * res / speed : 0.0;
      for (const KROMathPoint& q : poles) {
        gp_Pnt gq(q.GetX(), q.GetY(), q.GetZ());
        double tq = Param(c, gq);
        if (Value(c, tq).Distance(gq) > res) continue;
        double adv = (tq - t0) * sense;
        if (c.periodic) {
          adv = std::fmod(adv, KRO2PI);
          if (adv < 0.0) adv += KRO2PI;
        }
        if (adv <= closeAdv || adv >= span - closeAdv) continue;
        polesAhead.push_back(adv);
      }
      std::sort(polesAhead.begin(), polesAhead.end());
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
    // Starting at a pole: the free parameter leaves with the curve.
    const bool startAtPole = IsPole(t0, c);
    if (startAtPole) {
      const double after = std::min(speed > 0.0 ? 100.0 * res / speed : 0.0, 0.5 * span);
      KROUV4 entry, exit;
      if (CrossPole(p0, ToKRO(Value(c, t0 + sense * after)), x0, entry, exit)) {
        tr.pts.push_back({exit, p0});
        x = exit;
      }
    }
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
      while (!polesAhead.empty() && polesAhead.front() < adv - 1.0e-12 && polesAhead.front() <= span) {
        // Through a pole: its entry and exit parameters at one 3D point.
        const double tp = t0 + sense * polesAhead.front();
        // The point past the pole far enough for its free parameter to be
        // well defined.
        const double after =
            std::min(std::max(adv - polesAhead.front(), speed > 0.0 ? 100.0 * res / speed : 0.0),
                     0.5 * (span - polesAhead.front()));
        KROUV4 entry, exit;
        if (CrossPole(ToKRO(Value(c, tp)), ToKRO(Value(c, tp + sense * after)), x, entry, exit)) {
          const KROMathPoint pp = ToKRO(Value(c, tp));
          tr.pts.push_back({entry, pp});
          tr.pts.push_back({exit, pp});
          x = exit;
        }
        polesAhead.erase(polesAhead.begin());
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
        // Back at a pole: arriving with the free parameter it came with.
        if (startAtPole) PoleEntry(p0, x, y);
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

  // The parameters of a pole pp reached from x: on a surface degenerate
  // there, the free parameter is the one the curve came with (entry) and
  // the one it leaves with, taken from a point pa just past the pole (exit).
  bool CrossPole(const KROMathPoint& pp, const KROMathPoint& pa, const KROUV4& x, KROUV4& entry,
                 KROUV4& exit) const {
    if (!PoleEntry(pp, x, entry)) return false;
    exit = entry;
    bool any = false;
    for (int k = 0; k < 2; ++k) {
      KROMathPoint q;
      KROMathVector su, sv;
      s[k]->Evaluate(entry[2 * k], entry[2 * k + 1], &q, &su, &sv);
      const bool freeU = su.Norm() < KROSqrtEpsg, freeV = sv.Norm() < KROSqrtEpsg;
      if (!freeU && !freeV) continue;
      KROSurLimits ml;
      s[k]->GetMaxLimits(ml);
      double u = entry[2 * k], v = entry[2 * k + 1];
      if (ProjectOnSurface(s[k], pa, u, v, ml, false, 1.0e-3 * res) < 0.0) return false;
      if (freeU) exit[2 * k] = Unwrap(2 * k, u, x[2 * k]);
      if (freeV) exit[2 * k + 1] = Unwrap(2 * k + 1, v, x[2 * k + 1]);
      any = true;
    }
    return any;
  }

  // The parameters of a pole pp reached from x, keeping the free
  // parameter of every surface degenerate there.
  bool PoleEntry(const KROMathPoint& pp, const KROUV4& x, KROUV4& entry) const {
    entry = x;
    if (!Project(pp, entry, true)) return false;
    for (int k = 0; k < 2; ++k) {
      KROMathPoint q;
      KROMathVector su, sv;
      s[k]->Evaluate(entry[2 * k], entry[2 * k + 1], &q, &su, &sv);
      if (su.Norm() < KROSqrtEpsg) entry[2 * k] = x[2 * k];
      if (sv.Norm() < KROSqrtEpsg) entry[2 * k + 1] = x[2 * k + 1];
    }
    return true;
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
  // Marches, crossing the poles met on the way: at a pole the curve goes
  // on along its 3D tangent there (the limit of the chords), the first
  // point past it projected onto both surfaces; the pole enters the trace
  // twice, with its entry and exit parameters.
  KROSSTrace TraceEngine(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                         const KROSSBox& box, const KROSSTraceOptions& opt) const {
    KROSSTrace tr;
    if (function.IsPole(x0.data())) {
      // Starting at a pole: the first step is placed in 3D along the
      // direction asked.
      const KROSSPoint first{x0, s[0]->EvalPoint(x0[0], x0[1])};
      KROUV4 entry, exit, after;
      KROMathPoint pole;
      KROMathVector along = dir;
      if (along.Norm() <= 0.0 || !CrossEnginePole(first, along, 10.0 * res, entry, exit, after, pole) ||
          !InBox(after, box)) {
        tr.pts.push_back(first);
        tr.end = KROSSTrace::Failed;
        return tr;
      }
      along.Normalize();
      KROSSTrace next = TraceEngineOnce(after, along, stops, box, opt, &x0);
      tr = next;
      tr.pts.insert(tr.pts.begin(), {first, {exit, first.p}});
      for (auto& c : tr.crossings) c.first += 2;
      for (int& k : tr.singular) k += 2;
      CloseAt(tr, x0);
    } else {
      tr = TraceEngineOnce(x0, dir, stops, box, opt, nullptr);
      if (tr.pts.size() < 2 && tr.end == KROSSTrace::Failed) StepOffSingular(x0, dir, stops, box, opt, tr);
    }
    for (int pass = 0; pass < 16 && tr.end == KROSSTrace::Pole && tr.pts.size() >= 2; ++pass) {
      KROUV4 entry, exit, after;
      KROMathPoint pole;
      // The direction of arrival: from a point far enough back that the
      // last short steps next to the pole do not decide it.
      size_t back = tr.pts.size() - 2;
      while (back > 0 && tr.pts[back].p.DistanceTo(tr.pts.back().p) < 50.0 * res) --back;
      KROMathVector along = tr.pts.back().p - tr.pts[back].p;
      // Inside the engine's pole zone the pole is near by construction.
      const double near = function.IsPole(tr.pts.back().x.data())
                              ? KROMathInfinite
                              : 0.05 * (1.0 + tr.pts.back().p.DistanceTo(tr.pts.front().p));
      if (along.Norm() <= 0.0) break;
      along.Normalize();
      if (!CrossEnginePole(tr.pts.back(), along, near, entry, exit, after, pole) || !InBox(after, box)) break;
      // The pole is the start (closed) or a stop point.
      bool left = false;
      for (const KROSSPoint& q : tr.pts) left = left || q.p.DistanceTo(tr.pts.front().p) > 100.0 * res;
      if (left && pole.DistanceTo(tr.pts.front().p) <= res) {
        tr.pts.push_back({entry, pole});
        tr.end = KROSSTrace::Closed;
        return tr;
      }
      bool stopped = false;
      std::vector<std::pair<int, int>> passed;
      for (const KROSSStop& sp : stops) {
        if (sp.p.DistanceTo(pole) > res) continue;
        if (opt.cutting) {
          tr.pts.push_back({entry, pole});
          tr.end = KROSSTrace::Stop;
          tr.endStop = sp.id;
          stopped = true;
          break;
        }
        passed.push_back({static_cast<int>(tr.pts.size()), sp.id});
      }
      if (stopped) return tr;
      for (auto c : passed) tr.crossings.push_back(c);
      KROSSTrace next = TraceEngineOnce(after, along, stops, box, opt, &x0);
      // Past the pole the march must leave it: the parameters' sense is
      // turned over there, and a first step back towards the pole means the
      // sense was taken the wrong way round.
      if (next.pts.size() >= 2) {
        const KROMathPoint pa = next.pts.front().p;
        if (next.pts[1].p.DistanceTo(pole) < pa.DistanceTo(pole)) {
          KROSSTrace other = TraceEngineOnce(after, -along, stops, box, opt, &x0);
          if (other.pts.size() >= 2 && other.pts[1].p.DistanceTo(pole) > pa.DistanceTo(pole)) next = std::move(other);
        }
      }
      const int offset = static_cast<int>(tr.pts.size()) + 2;
      tr.pts.push_back({entry, pole});
      tr.pts.push_back({exit, pole});
      for (const KROSSPoint& q : next.pts) tr.pts.push_back(q);
      for (auto c : next.crossings) tr.crossings.push_back({c.first + offset, c.second});
      for (int k : next.singular) tr.singular.push_back(k + offset);
      tr.end = next.end;
      tr.endStop = next.endStop;
      tr.boxSide = next.boxSide;
      CloseAt(tr, x0);
    }
    return tr;
  }

  // From a singular point (where branches cross) the engine cannot start:
  // the first point is placed one step along the branch asked (projected
  // onto both surfaces and corrected), the march goes on from it.
  void StepOffSingular(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                       const KROSSBox& box, const KROSSTraceOptions& opt, KROSSTrace& tr) const {
    if (dir.Norm() <= 0.0) return;
    KROMathVector d = dir;
    d.Normalize();
    const KROMathPoint p0 = s[0]->EvalPoint(x0[0], x0[1]);
    for (double h : {100.0 * res, 20.0 * res, 500.0 * res}) {
      KROUV4 y = x0;
      bool ok = true;
      for (int k = 0; k < 2 && ok; ++k) {
        KROSurLimits ml;
        s[k]->GetMaxLimits(ml);
        double u = y[2 * k], v = y[2 * k + 1];
        ok = LocalProjectOnSurface(s[k], p0 + d * h, u, v, ml, true) >= 0.0;
        y[2 * k] = u;
        y[2 * k + 1] = v;
      }
      std::vector<double> z(y.begin(), y.end());
      if (!ok || !corrector.Correct(z)) continue;
      for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, z[q], x0[q]);
      const KROMathPoint py = s[0]->EvalPoint(y[0], y[1]);
      // On the branch asked: ahead, along the direction.
      if ((py - p0) * d < 0.8 * h || py.DistanceTo(p0) > 1.5 * h || !InBox(y, box)) continue;
      KROSSTrace next = TraceEngineOnce(y, d, stops, box, opt, &x0);
      if (next.pts.size() < 2) continue;
      tr = next;
      tr.pts.insert(tr.pts.begin(), KROSSPoint{x0, p0});
      for (auto& c : tr.crossings) c.first += 1;
      for (int& k : tr.singular) k += 1;
      CloseAt(tr, x0);
      return;
    }
  }

  // A trace caught by its own start (registered as a stop) is closed.
  void CloseAt(KROSSTrace& tr, const KROUV4& x0) const {
    if (tr.end != KROSSTrace::Stop || tr.endStop != kClosureId) return;
    KROUV4 y = x0;
    for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], tr.pts.back().x[q]);
    // Back at a pole: arriving with the free parameter it came with.
    if (function.IsPole(y.data())) {
      KROUV4 e;
      if (PoleEntry(tr.pts.front().p, tr.pts[tr.pts.size() - 2].x, e)) y = e;
    }
    tr.pts.back() = {y, tr.pts.front().p};
    tr.end = KROSSTrace::Closed;
    tr.endStop = -1;
  }

  static constexpr int kClosureId = -1000000;

  // The point of the solution a step past a pole: `ahead` = pole + step put
  // on both surfaces by alternate projections (they cannot be drawn into
  // the pole, where Newton's steps on the parameters degenerate), then
  // corrected when the correction stays away from the pole.
  bool StepPastPole(const KROMathPoint& pole, const KROMathVector& step, const KROUV4& entry, double h,
                    KROUV4& after) const {
    const KROMathPoint ahead = pole + step;
    after = entry;
    for (int j = 0; j < 2; ++j) {
      double u = after[2 * j], v = after[2 * j + 1];
      if (ProjectOnSurface(s[j], ahead, u, v, maxLimits[j], false, -1.0) < 0.0) return false;
      after[2 * j] = u;
      after[2 * j + 1] = v;
    }
    for (int it = 0; it < 60; ++it) {
      double gap = 0.0;
      for (int j = 0; j < 2; ++j) {
        const KROMathPoint from = s[1 - j]->EvalPoint(after[2 * (1 - j)], after[2 * (1 - j) + 1]);
        double u = after[2 * j], v = after[2 * j + 1];
        gap = LocalProjectOnSurface(s[j], from, u, v, maxLimits[j], true);
        if (gap < 0.0) return false;
        after[2 * j] = u;
        after[2 * j + 1] = v;
      }
      if (gap <= 1.0e-3 * res) break;
    }
    std::vector<double> y(after.begin(), after.end());
    if (corrector.Correct(y)) {
      KROUV4 z;
      for (int r = 0; r < 4; ++r) z[r] = Unwrap(r, y[r], entry[r]);
      if (s[0]->EvalPoint(z[0], z[1]).DistanceTo(pole) > 0.5 * h) after = z;
    }
    for (int r = 0; r < 4; ++r) after[r] = Unwrap(r, after[r], entry[r]);
    return s[0]->EvalPoint(after[0], after[1]).DistanceTo(s[1]->EvalPoint(after[2], after[3])) <= res;
  }

  // The pole a marched trace stopped next to, its entry and exit
  // parameters, the first point past it and the 3D tangent there.
  bool CrossEnginePole(const KROSSPoint& last, const KROMathVector& along, double near, KROUV4& entry,
                       KROUV4& exit, KROUV4& after, KROMathPoint& pole) const {
    // The degenerate surface and its free parameter.
    int k = -1, freeQ = -1;
    for (int j = 0; j < 2 && k < 0; ++j) {
      KROMathPoint q;
      KROMathVector su, sv;
      s[j]->Evaluate(last.x[2 * j], last.x[2 * j + 1], &q, &su, &sv);
      // As the engine's test: a derivative shrunk below a share of the other.
      const double nu = su.Norm(), nv = sv.Norm();
      if (nu < res || nu < SurSurFunction::kNearPoleRatio * nv) {
        k = j;
        freeQ = 2 * j;
      } else if (nv < res || nv < SurSurFunction::kNearPoleRatio * nu) {
        k = j;
        freeQ = 2 * j + 1;
      }
    }
    if (k < 0) return false;
    const int borderQ = freeQ == 2 * k ? 2 * k + 1 : 2 * k;
    KROSurLimits ml;
    s[k]->GetMaxLimits(ml);
    const double lo = borderQ % 2 == 0 ? ml.GetUMin() : ml.GetVMin();
    const double hi = borderQ % 2 == 0 ? ml.GetUMax() : ml.GetVMax();
    const double border = std::fabs(last.x[borderQ] - lo) < std::fabs(last.x[borderQ] - hi) ? lo : hi;
    entry = last.x;
    entry[borderQ] = border;
    pole = s[k]->EvalPoint(entry[2 * k], entry[2 * k + 1]);
    KROMathPoint q;
    KROMathVector su, sv;
    s[k]->Evaluate(entry[2 * k], entry[2 * k + 1], &q, &su, &sv);
    if ((freeQ % 2 == 0 ? su : sv).Norm() > KROSqrtEpsg) return false;  // not a degenerate border
    const double d = pole.DistanceTo(last.p);
    if (d > near) return false;
    // The other surface's parameters of the pole.
    const int o = 1 - k;
    {
      KROSurLimits ol;
      s[o]->GetMaxLimits(ol);
      double u = entry[2 * o], v = entry[2 * o + 1];
      if (LocalProjectOnSurface(s[o], pole, u, v, ol, true) < 0.0) return false;
      if (s[o]->EvalPoint(u, v).DistanceTo(pole) > res) return false;
      entry[2 * o] = u;
      entry[2 * o + 1] = v;
    }
    // One step past the pole along the tangent, onto both surfaces, long
    // enough to leave the zone where the engine sees the pole.
    double h = std::max(2.0 * d, 20.0 * res);
    for (int grow = 0;; ++grow, h *= 2.0) {
      if (!StepPastPole(pole, along * (h / along.Norm()), entry, h, after)) return false;
      if (!function.IsPole(after.data()) || grow >= 8) break;
    }
    const KROMathPoint pa = s[0]->EvalPoint(after[0], after[1]);
    if ((pa - pole) * along <= 0.0 || pa.DistanceTo(pole) > 4.0 * h) return false;  // went back
    exit = entry;
    exit[freeQ] = after[freeQ];
    return true;
  }

  KROSSTrace TraceEngineOnce(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                             const KROSSBox& box, const KROSSTraceOptions& opt, const KROUV4* closure) const {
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
    if (closure) {
      KROUV4 y = *closure;
      for (int q = 0; q < 4; ++q) y[q] = Unwrap(q, y[q], x0[q]);
      engine.AddStopPoint(y.data(), res, kClosureId, 1);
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

  // ---------------------------------------------------------------- contact mode
  double SinAngular() const {
    const double a = owner.GetFactory()->GetResolution(1);
    return std::sin(a > 0.0 ? a : 1.0e-3);
  }
  bool NormalsParallel(const KROUV4& x) const {
    KROMathPoint p;
    KROMathVector a, b, c, d;
    s[0]->Evaluate(x[0], x[1], &p, &a, &b);
    s[1]->Evaluate(x[2], x[3], &p, &c, &d);
    const KROMathVector n1 = a ^ b, n2 = c ^ d;
    const double l = n1.Norm() * n2.Norm();
    return l > 0.0 && (n1 ^ n2).Norm() <= SinAngular() * l;
  }

  // The contact equations at x: S1 in the plane through q normal to t (or,
  // with bound >= 0, unknown `bound` equal to value instead), S2 in the
  // same plane, S2 - S1 along N1 across the curve, and N1, N2 parallel
  // across it (which places the contact on the two surfaces).
  bool ContactValue(const KROUV4& x, const KROMathPoint& q, const KROMathVector& t, int bound, double value,
                    double f[4]) const {
    KROMathPoint p1, p2;
    KROMathVector a, b, c, d;
    s[0]->Evaluate(x[0], x[1], &p1, &a, &b);
    s[1]->Evaluate(x[2], x[3], &p2, &c, &d);
    KROMathVector n1 = a ^ b, n2 = c ^ d;
    if (n1.Norm() <= 0.0 || n2.Norm() <= 0.0) return false;
    n1.Normalize();
    n2.Normalize();
    KROMathVector w = n1 ^ t;
    if (w.Norm() <= 0.0) return false;
    w.Normalize();
    f[0] = bound >= 0 ? x[bound] - value : (p1 - q) * t;
    f[1] = (p2 - p1) * t;
    f[2] = (p2 - p1) * w;
    f[3] = (n1 ^ n2) * t;
    return true;
  }

  // Newton on the contact equations (Jacobian by differences).
  bool ContactSolve(KROUV4& x, const KROMathPoint& q, const KROMathVector& t, int bound, double value) const {
    for (int it = 0; it < 30; ++it) {
      double f[4];
      if (!ContactValue(x, q, t, bound, value, f)) return false;
      double jac[4][5];
      for (int j = 0; j < 4; ++j) {
        const double e = 1.0e-7 * (1.0 + std::fabs(x[j]));
        KROUV4 xp = x, xm = x;
        xp[j] += e;
        xm[j] -= e;
        double fp[4], fm[4];
        if (!ContactValue(xp, q, t, bound, value, fp) || !ContactValue(xm, q, t, bound, value, fm)) return false;
        for (int i = 0; i < 4; ++i) jac[i][j] = (fp[i] - fm[i]) / (2.0 * e);
      }
      for (int i = 0; i < 4; ++i) jac[i][4] = -f[i];
      // Gaussian elimination with partial pivoting.
      for (int c = 0; c < 4; ++c) {
        int piv = c;
        for (int r = c + 1; r < 4; ++r)
          if (std::fabs(jac[r][c]) > std::fabs(jac[piv][c])) piv = r;
        if (std::fabs(jac[piv][c]) < 1.0e-300) return false;
        if (piv != c)
          for (int k = 0; k < 5; ++k) std::swap(jac[c][k], jac[piv][k]);
        for (int r = c + 1; r < 4; ++r) {
          const double m = jac[r][c] / jac[c][c];
          for (int k = c; k < 5; ++k) jac[r][k] -= m * jac[c][k];
        }
      }
      double dx[4];
      for (int r = 3; r >= 0; --r) {
        double v = jac[r][4];
        for (int k = r + 1; k < 4; ++k) v -= jac[r][k] * dx[k];
        dx[r] = v / jac[r][r];
      }
      double step = 0.0, size = 0.0;
      for (int j = 0; j < 4; ++j) {
        x[j] += dx[j];
        step = std::max(step, std::fabs(dx[j]));
        size = std::max(size, std::fabs(x[j]));
      }
      if (!function.InDomain(x.data())) return false;
      if (step <= 1.0e-13 * (1.0 + size)) return true;
    }
    return false;
  }

  // The common tangent at a contact point, along t, as a 3D vector and
  // parameter steps per unit length.
  bool ContactTangent(const KROUV4& x, const KROMathVector& t, KROMathVector& tangent, double d4[4]) const {
    double dirs[2][4];
    int nt = 0;
    KRO_TRY { nt = SingularTangents(s[0], x[0], x[1], s[1], x[2], x[3], dirs); }
    KRO_CATCH(KROError, e) { nt = 0; }
    KRO_ENDTRY
    if (nt <= 0) return false;
    KROMathPoint p;
    KROMathVector a, b;
    s[0]->Evaluate(x[0], x[1], &p, &a, &b);
    double best = -1.0;
    for (int i = 0; i < nt; ++i) {
      KROMathVector v = a * dirs[i][0] + b * dirs[i][1];
      const double n = v.Norm();
      if (n <= 0.0) continue;
      const double al = (v * t) / (n * (t.Norm() > 0.0 ? t.Norm() : 1.0));
      if (std::fabs(al) > best) {
        best = std::fabs(al);
        const double sg = al < 0.0 ? -1.0 : 1.0;
        tangent = v * (sg / n);
        for (int q = 0; q < 4; ++q) d4[q] = dirs[i][q] * sg / n;
      }
    }
    return best >= 0.0;
  }

  // Traced by predicting along the common tangent and correcting in the
  // plane normal to it, while the gap between the two points stays within
  // the resolution.
  KROSSTrace TraceContact(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                          const KROSSBox& box, const KROSSTraceOptions& opt) const {
    KROSSTrace tr;
    const KROMathPoint p0 = s[0]->EvalPoint(x0[0], x0[1]);
    tr.pts.push_back({x0, p0});
    double diag = 0.0;
    for (int q = 0; q < 4; ++q) diag += (box.high[q] - box.low[q]) * (box.high[q] - box.low[q]);
    const double hMax = std::max(100.0 * res, std::sqrt(diag) / 16.0);
    double h = 20.0 * res;
    KROUV4 x = x0;
    KROMathVector t = dir;
    bool leftStart = false;
    const double maxTurn = 10.0 * KROPI / 180.0;
    for (int guard = 0; guard < 200000; ++guard) {
      KROMathVector tan;
      double d4[4];
      if (!ContactTangent(x, t, tan, d4)) {
        tr.end = KROSSTrace::Failed;
        return tr;
      }
      const KROMathPoint px = tr.pts.back().p;
      KROUV4 y = x;
      for (int q = 0; q < 4; ++q) y[q] += h * d4[q];
      const KROMathPoint qpt = px + tan * h;
      bool ok = ContactSolve(y, qpt, tan, -1, 0.0);
      if (!ok) {
        // Past the border already: the predicted point tells which bound.
        KROUV4 yp = x;
        for (int q = 0; q < 4; ++q) yp[q] += h * d4[q];
        if (!InBox(yp, box) && ContactBorder(x, yp, px, tan, box, tr)) return tr;
      }
      KROMathPoint p1, p2;
      if (ok) {
        p1 = s[0]->EvalPoint(y[0], y[1]);
        p2 = s[1]->EvalPoint(y[2], y[3]);
        KROMathVector ty;
        double dy[4];
        ok = ContactTangent(y, tan, ty, dy) && std::acos(std::min(1.0, std::fabs(ty * tan))) <= maxTurn;
      }
      if (!ok) {
        h *= 0.5;
        if (h < 1.0e-3 * res) {
          tr.end = KROSSTrace::Failed;
          return tr;
        }
        continue;
      }
      if (p1.DistanceTo(p2) > res) {
        // The surfaces part: the contact ends.
        tr.end = KROSSTrace::None;
        return tr;
      }
      if (!InBox(y, box)) {
        if (ContactBorder(x, y, px, tan, box, tr)) return tr;
        tr.end = KROSSTrace::Failed;
        return tr;
      }
      // Starting points on the chord.
      const double capture = opt.converge ? std::max(res, h) : res;
      bool stopped = false;
      for (const KROSSStop& sp : stops) {
        const double dd = PointSegment(sp.p, px, p1);
        if (dd > capture || sp.p.DistanceTo(p0) <= res) continue;
        KROUV4 ys = sp.x;
        for (int q = 0; q < 4; ++q) ys[q] = Unwrap(q, ys[q], x[q]);
        if (opt.cutting) {
          tr.pts.push_back({ys, sp.p});
          tr.end = KROSSTrace::Stop;
          tr.endStop = sp.id;
          stopped = true;
          break;
        }
        tr.crossings.push_back({static_cast<int>(tr.pts.size()), sp.id});
        tr.pts.push_back({ys, sp.p});
      }
      if (stopped) return tr;
      if (leftStart && PointSegment(p0, px, p1) <= res) {
        KROUV4 yc = x0;
        for (int q = 0; q < 4; ++q) yc[q] = Unwrap(q, yc[q], x[q]);
        tr.pts.push_back({yc, p0});
        tr.end = KROSSTrace::Closed;
        return tr;
      }
      tr.pts.push_back({y, p1});
      if (p1.DistanceTo(p0) > 10.0 * res) leftStart = true;
      x = y;
      t = tan;
      h = std::min(1.5 * h, hMax);
    }
    tr.end = KROSSTrace::Failed;
    return tr;
  }

  // The border of the box crossed between x and y (outside): the bound
  // first reached, the contact solved on it exactly; ends the trace.
  bool ContactBorder(const KROUV4& x, const KROUV4& y, const KROMathPoint& px, const KROMathVector& tan,
                     const KROSSBox& box, KROSSTrace& tr) const {
    int side = -1;
    double where = 2.0;
    for (int q = 0; q < 4; ++q) {
      const KROSurface* sf = s[q / 2];
      const bool per = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
      if (per) continue;
      if (y[q] < box.low[q] && y[q] != x[q]) {
        const double r = (box.low[q] - x[q]) / (y[q] - x[q]);
        if (r < where) where = r, side = 2 * q;
      } else if (y[q] > box.high[q] && y[q] != x[q]) {
        const double r = (box.high[q] - x[q]) / (y[q] - x[q]);
        if (r < where) where = r, side = 2 * q + 1;
      }
    }
    if (side < 0) return false;
    KROUV4 z = x;
    for (int q = 0; q < 4; ++q) z[q] += where * (y[q] - x[q]);
    const int q = side / 2;
    if (!ContactSolve(z, px, tan, q, side % 2 == 0 ? box.low[q] : box.high[q])) return false;
    KROMathPoint p1 = s[0]->EvalPoint(z[0], z[1]), p2 = s[1]->EvalPoint(z[2], z[3]);
    if (p1.DistanceTo(p2) > res || !InBox(z, box)) return false;
    tr.pts.push_back({z, p1});
    tr.end = KROSSTrace::Box;
    tr.boxSide = side;
    return true;
  }

  static double PointSegment(const KROMathPoint& p, const KROMathPoint& a, const KROMathPoint& b) {
    const KROMathVector ab = b - a;
    const double l2 = ab * ab;
    double w = l2 > 0.0 ? ((p - a) * ab) / l2 : 0.0;
    w = std::max(0.0, std::min(1.0, w));
    return p.DistanceTo(a + ab * w);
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
  // Seeds by subdivision first (they cannot lose a loop), then from the
  // grids of both patches (for surfaces whose patches are only sampled).
  seeds = SubdivisionSeeds(m.s[0], m.s[1], box, m.res, [&](KROUV4& x) {
    std::vector<double> y(x.begin(), x.end());
    if (!m.corrector.Correct(y)) return false;
    KROUV4 z = {y[0], y[1], y[2], y[3]};
    if (!m.InBox(z, box)) return false;
    for (int k = 0; k < 2; ++k) {
      KROSurLimits bk(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      InBoxModPeriod(m.s[k], bk, z[2 * k], z[2 * k + 1], 1.0e-9);
    }
    x = z;
    return true;
  });
  m.GridSeeds(0, box, seeds);
  m.GridSeeds(1, box, seeds);
  return seeds;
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

}  // namespace kro_platform
