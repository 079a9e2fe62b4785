#ifndef KROSurSurTracerImpl_h
#define KROSurSurTracerImpl_h
// Internal to the surface/surface tracer: the system F(u1, v1, u2, v2) =
// S1(u1, v1) - S2(u2, v2) followed by the continuation engine, and the
// tracer's state shared by its parts: conic tracing (KROSurSurConics.cpp),
// marching (KROSurSurMarching.cpp), contact mode (KROSurSurContact.cpp) and
// seeding (KROSurSurSeeds.cpp).
#include <ElCLib.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Hypr.hxx>
#include <gp_Lin.hxx>
#include <gp_Parab.hxx>

#include <cmath>
#include <utility>
#include <vector>

#include "KROContinuation.h"
#include "KROSurLimits.h"
// After KROSurLimits.h, whose class it names.
#include "KROGeomOCCT.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/elementary/KROElementaryInverse.h"
#include "intersection/KROSurSurTracer.h"

class GeomAdaptor_Surface;

namespace kro_platform {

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
    // The pcurve on each surface is a straight line run at a constant
    // speed along the conic (a generator, a parallel or a meridian, any
    // line of a plane) or, on a plane, a circle.
    bool exactPCurve[2] = {false, false};
    // Whether a pole of the surfaces may lie on it (false only when a line
    // or a circle passes every pole farther than twice the resolution).
    bool nearPole = true;
  };
  // The elementary surfaces of an analytic pair, as OCCT gives them.
  struct Elementary {
    GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
    gp_Ax3 pos;
    double r1 = 0.0, r2 = 0.0, semiAngle = 0.0;  // radius (major), minor radius, cone's half angle
    KROSurfaceMap map;
  };
  Elementary elementary[2];
  // Whether the pcurve of c on the elementary surface s is known exactly
  // (Conic::exactPCurve).
  static bool StraightPCurve(const GeomAdaptor_Surface& s, const Conic& c);
  // The distance from p to the plane, cylinder, cone, sphere or torus e in
  // closed form; -1 for other surfaces.
  static double ElementaryDistance(const Elementary& e, const gp_Pnt& p);
  // Longest parameter step between the points kept of a periodic conic.
  static constexpr double kSkeletonStep = KROPIBY2;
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
      case 1:
        return ElCLib::Value(t, c.lin);
      case 2:
        return ElCLib::Value(t, c.circ);
      case 3:
        return ElCLib::Value(t, c.elips);
      case 4:
        return ElCLib::Value(t, c.parab);
      default:
        return ElCLib::Value(t, c.hypr);
    }
  }
  gp_Vec D1(const Conic& c, double t) const {
    gp_Pnt p;
    gp_Vec v;
    switch (c.type) {
      case 1:
        ElCLib::D1(t, c.lin, p, v);
        break;
      case 2:
        ElCLib::D1(t, c.circ, p, v);
        break;
      case 3:
        ElCLib::D1(t, c.elips, p, v);
        break;
      case 4:
        ElCLib::D1(t, c.parab, p, v);
        break;
      default:
        ElCLib::D1(t, c.hypr, p, v);
        break;
    }
    return v;
  }
  double Param(const Conic& c, const gp_Pnt& p) const {
    switch (c.type) {
      case 1:
        return ElCLib::Parameter(c.lin, p);
      case 2: {
        // The angle from the circle's first direction, in [0, 2 pi), as one
        // arc tangent.
        const gp_Ax2& a = c.circ.Position();
        const gp_XYZ w = p.XYZ() - a.Location().XYZ();
        double t = std::atan2(w.Dot(a.YDirection().XYZ()), w.Dot(a.XDirection().XYZ()));
        if (t < 0.0) t += KRO2PI;
        return t < KRO2PI ? t : 0.0;
      }
      case 3:
        return ElCLib::Parameter(c.elips, p);
      case 4:
        return ElCLib::Parameter(c.parab, p);
      default:
        return ElCLib::Parameter(c.hypr, p);
    }
  }
  static KROMathPoint ToKRO(const gp_Pnt& p) { return KROMathPoint(p.X(), p.Y(), p.Z()); }

  // Surface parameters of a point of the solution, continuous with a seed.
  bool Project(const KROMathPoint& p, KROUV4& x, bool seeded) const;

  bool InBox(KROUV4 x, const KROSSBox& box) const {
    const double tol = 1.0e-12;
    for (int k = 0; k < 2; ++k) {
      KROSurLimits b(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      double u = x[2 * k], v = x[2 * k + 1];
      if (!InBoxModPeriod(s[k], b, u, v, tol * (1.0 + std::fabs(u) + std::fabs(v)))) return false;
    }
    return true;
  }

  // The common part of the 3D boxes of both patches over a box, each box
  // computed once (the surfaces do not change while the tracer lives).
  KROMathBox CommonBox(const KROSSBox& box) const;
  mutable std::vector<std::pair<KROSSBox, KROMathBox>> commonBoxes;

  // Parameter range of a non-periodic conic worth looking at: where it
  // crosses the 3D boxes of both patches.
  void Domain(const Conic& c, const KROSSBox& box, double& lo, double& hi) const;

  // Intervals of the conic's parameter inside the box (split at poles).
  std::vector<std::pair<double, double>> Intervals(const Conic& c, const KROSSBox& box,
                                                   bool splitAtSingular = false) const;
  // The same, not split; found once per conic and box (Intervals keeps them).
  std::vector<std::pair<double, double>> BoxIntervals(const Conic& c, const KROSSBox& box) const;
  struct KnownIntervals {
    const Conic* conic;
    KROSSBox box;
    std::vector<std::pair<double, double>> intervals;
  };
  mutable std::vector<KnownIntervals> knownIntervals;
  void CrossingIntervals(const Conic& c, const KROSSBox& box, double lo, double hi,
                         std::vector<std::pair<double, double>>& out) const;
  bool LineIntervals(const Conic& c, const KROSSBox& box, double lo, double hi,
                     std::vector<std::pair<double, double>>& out) const;

  bool IsPole(double t, const Conic& c) const;

  // ---------------------------------------------------------------- tracing on a conic
  KROSSTrace TraceConic(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                        const KROSSBox& box, const KROSSTraceOptions& opt) const;

  // The parameters of a pole pp reached from x: on a surface degenerate
  // there, the free parameter is the one the curve came with (entry) and
  // the one it leaves with, taken from a point pa just past the pole (exit).
  bool CrossPole(const KROMathPoint& pp, const KROMathPoint& pa, const KROUV4& x, KROUV4& entry, KROUV4& exit) const;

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
  int BoxSide(const KROUV4& x, const KROSSBox& box) const;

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
                         const KROSSBox& box, const KROSSTraceOptions& opt) const;

  // From a singular point (where branches cross) the engine cannot start:
  // the first point is placed one step along the branch asked (projected
  // onto both surfaces and corrected), the march goes on from it.
  void StepOffSingular(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                       const KROSSBox& box, const KROSSTraceOptions& opt, KROSSTrace& tr) const;

  // A trace caught by its own start (registered as a stop) is closed.
  void CloseAt(KROSSTrace& tr, const KROUV4& x0) const;

  static constexpr int kClosureId = -1000000;

  // The point of the solution a step past a pole: `ahead` = pole + step put
  // on both surfaces by alternate projections (they cannot be drawn into
  // the pole, where Newton's steps on the parameters degenerate), then
  // corrected when the correction stays away from the pole.
  bool StepPastPole(const KROMathPoint& pole, const KROMathVector& step, const KROUV4& entry, double h,
                    KROUV4& after) const;

  // The pole a marched trace stopped next to, its entry and exit
  // parameters, the first point past it and the 3D tangent there.
  bool CrossEnginePole(const KROSSPoint& last, const KROMathVector& along, double near, KROUV4& entry, KROUV4& exit,
                       KROUV4& after, KROMathPoint& pole) const;

  KROSSTrace TraceEngineOnce(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                             const KROSSBox& box, const KROSSTraceOptions& opt, const KROUV4* closure) const;

  // ---------------------------------------------------------------- contact mode
  double SinAngular() const;
  bool NormalsParallel(const KROUV4& x) const;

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

  // Traced by predicting along the common tangent and correcting in the
  // plane normal to it, while the gap between the two points stays within
  // the resolution.
  KROSSTrace TraceContact(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                          const KROSSBox& box, const KROSSTraceOptions& opt) const;

  // The border of the box crossed between x and y (outside): the bound
  // first reached, the contact solved on it exactly; ends the trace.
  bool ContactBorder(const KROUV4& x, const KROUV4& y, const KROMathPoint& px, const KROMathVector& tan,
                     const KROSSBox& box, KROSSTrace& tr) const;

  static double PointSegment(const KROMathPoint& p, const KROMathPoint& a, const KROMathPoint& b);

  // ---------------------------------------------------------------- seeds of marching
  // Sign changes of the signed distance from one surface's grid to the
  // other surface, refined onto the solutions.
  void GridSeeds(int a, const KROSSBox& box, std::vector<KROUV4>& seeds) const;
};

}  // namespace kro_platform
#endif
