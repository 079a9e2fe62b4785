// Reflect lines of surfaces: closed forms on elementary surfaces, traced
// isoclines elsewhere; and the reflect points along an edge curve.
#include "KROReflectCurve.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "KROAxialSurface.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"

namespace {

// Subdivision of the limits: at least 2^kMinDepth cells a side, at most
// 2^kMaxDepth where g may vanish; 1D searches halve 2^kRootDepth times.
constexpr int kMinDepth = 3;
// Seven halvings of a side leave cells of 1/128 of the limits, the size the tracing later uses to
// tell one line from another.
constexpr int kMaxDepth = 7;
constexpr int kRootDepth = 12;
// Margin on the gradient bound of a cell.
constexpr double kLipschitzMargin = 2.0;
// Most points of one traced line.
constexpr int kMaxTraceSteps = 20000;
// Share of the resolution the traced points keep to the line.
constexpr double kTraceShare = 0.1;

// The values at one point of the surface. g is the unit normal times the pull, less the cosine
// sought, so it is 0 on a reflect line; gu and gv are its derivatives. ok stays false where no
// normal can be had, and g is then 0 without meaning a root.
struct GValue {
  double g = 0.0, gu = 0.0, gv = 0.0;
  bool ok = false;
  KROMathPoint p;
  KROMathVector su, sv, n;
};

// The function whose zeros are the reflect lines. It expects a unit pull and the cosine of the
// angle, not the angle itself: for a right angle c is 0 and the zeros are the points where the
// normal is square to the pull. The surface is only pointed to and must outlive the object.
class Reflect {
 public:
  Reflect(const KROSurface* s, const KROMathVector& pull, double c) : _s(s), _pull(pull), _c(c) {}
  // Takes the normal from the cross product of the first derivatives, and the gradient of g from
  // the second derivatives.
  GValue At(double u, double v) const {
    GValue r;
    KROMathVector suu, suv, svv;
    _s->Evaluate(u, v, &r.p, &r.su, &r.sv, &suu, &suv, &svv);
    const KROMathVector n = r.su ^ r.sv;
    const double nn = n.Norm();
    // Written as a negated comparison so that a NaN also takes this branch. The cross product
    // vanishes where Su or Sv does, as at the pole of a sphere, and dividing by its length would
    // be meaningless.
    if (!(nn > KROEpsg * std::max(1.0, r.su.Norm() * r.sv.Norm()))) {
      KROMathDirection d;
      if (!_s->EvaluateNormal(u, v, d)) return r;
      // Only g is known here. The gradient stays at zero, which makes the correction step of the
      // tracing give up at such a point.
      r.n = d;
      r.g = r.n * _pull - _c;
      r.ok = true;
      return r;
    }
    r.n = n / nn;
    r.g = r.n * _pull - _c;
    // Product rule on Su x Sv: du and dv are the derivatives of the normal before it is brought to
    // unit length.
    const KROMathVector du = (suu ^ r.sv) + (r.su ^ suv), dv = (suv ^ r.sv) + (r.su ^ svv);
    // A unit vector can only turn, so the part of du along n is taken off before dividing by the
    // length; what is left is the derivative of n itself.
    r.gu = ((du - r.n * (r.n * du)) / nn) * _pull;
    r.gv = ((dv - r.n * (r.n * dv)) / nn) * _pull;
    r.ok = true;
    return r;
  }
  double G(double u, double v) const { return At(u, v).g; }

 private:
  const KROSurface* _s;
  KROMathVector _pull;
  double _c;
};

// Roots of h over [a, b]: halving where the sign changes or where |h|
// could reach 0 within the span (a bound from the slopes seen), then
// bisection to the tolerance.
void Roots1D(const std::function<double(double)>& h, double a, double b, double tol, std::vector<double>& out) {
  // Handles one span, given h at both ends, so each call evaluates h only at the middle until it
  // bisects. The left half goes first, which brings the roots out in rising order.
  std::function<void(double, double, double, double, int)> go = [&](double x, double hx, double y, double hy,
                                                                   int depth) {
    const double m = 0.5 * (x + y), hm = h(m);
    // The steeper of the two half chords stands for the slope of h on the span.
    const double slope = std::max(std::fabs(hm - hx), std::fabs(hy - hm)) / (0.5 * (y - x));
    const bool change = (hx < 0.0) != (hy < 0.0) || (hx < 0.0) != (hm < 0.0);
    // With h = 1, 0.5, 1 at the start, middle and end of a span of length 1, the slope is 1 and
    // the reach 2 * 1 * 0.5 = 1. As 0.5 is within it, the span is split although no sign changes.
    const bool near = std::min({std::fabs(hx), std::fabs(hm), std::fabs(hy)}) <=
                      kLipschitzMargin * slope * 0.5 * (y - x);
    // The first three levels split without any test, so that at least 8 spans are looked at; a
    // sign change or a near zero may go on to 1/4096 of the interval.
    if (depth < kMinDepth || ((change || near) && depth < kRootDepth && (y - x) > tol)) {
      go(x, hx, m, hm, depth + 1);
      go(m, hm, y, hy, depth + 1);
      return;
    }
    // Zero counts as positive in these sign tests. Bisection needs ends of different sign, so a
    // span without them adds no root.
    if ((hx < 0.0) == (hy < 0.0)) return;
    double lo = x, hi = y, hlo = hx;
    while (hi - lo > tol) {
      const double c = 0.5 * (lo + hi), hc = h(c);
      // Keeps the invariant of the bisection: h at lo has the sign it had at x, and h at hi the
      // other one.
      if ((hc < 0.0) == (hlo < 0.0)) lo = c, hlo = hc;
      else hi = c;
    }
    const double r = 0.5 * (lo + hi);
    // Since roots arrive in rising order, comparing with the last one is enough to drop a root
    // found twice at the joint of two spans, or again next to a.
    if (out.empty() || r - out.back() > tol) out.push_back(r);
  };
  const double ha = h(a);
  // A zero exactly at a counts as positive, so if h rises from there no sign change would reveal
  // it.
  if (ha == 0.0) out.push_back(a);
  go(a, ha, b, h(b), 0);
}

}  // namespace

// The pull is made unit and the angle, in radians, is turned into its cosine here, so that Run can
// compare them directly with a unit normal. Nothing is computed until Run.
KROReflectCurve::KROReflectCurve(KROGeoFactory* factory, KROSurface* surface, const KROMathVector& pull,
                                 double angle)
    : KROGeoOperator(factory), _surface(surface), _pull(pull.Normalized()), _cos(std::cos(angle)) {}

int KROReflectCurve::GetNbCurves() const {
  CheckRun();
  return static_cast<int>(_curves.size());
}

// The index starts at 0.
KROPCurve* KROReflectCurve::GetCurve(int i) const {
  CheckRun();
  if (i < 0 || i >= static_cast<int>(_curves.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no such reflect line");
  return _curves[static_cast<size_t>(i)];
}

// Gives 1 when the side where g is positive lies to the left of the line, seen with the surface
// normal up, and -1 when it lies to the right.
int KROReflectCurve::GetOrientation(int i) const {
  // Called only for its checks. Curves and orientations are filled in pairs, so an index good for
  // one is good for the other.
  GetCurve(i);
  return _orientations[static_cast<size_t>(i)];
}

void KROReflectCurve::Run() {
  // Cleared first and set again only at the very end, so a run that throws does not count as done.
  SetRun(false);
  KROGeoFactory* f = GetFactory();
  const double res = f->GetResolution(0), angTol = f->GetResolution(1);
  const Reflect R(_surface, _pull, _cos);
  KROSurLimits lim;
  _surface->GetLimits(lim);
  const double u0 = lim.GetUMin(), u1 = lim.GetUMax(), v0 = lim.GetVMin(), v1 = lim.GetVMax();
  // Results of an earlier run are dropped, so running again does not add to them.
  _curves.clear();
  _orientations.clear();
  // Isos and polylines found, made into pcurves at the end.
  struct Iso {
    int kind;  // 1 constant u, 2 constant v
    double value;
    int orientation;
  };
  std::vector<Iso> isos;
  std::vector<std::pair<std::vector<KROMathPoint2D>, int>> lines;
  const double paramTol = KROEpsg * std::max({1.0, u1 - u0, v1 - v0});
  const KROAxialSurface* axial = dynamic_cast<const KROAxialSurface*>(_surface);
  // The cross product vanishes for parallel and for opposite directions, so a pull either way
  // along the axis passes.
  const bool alongAxis = axial && (axial->GetAxis().GetThirdDirection() ^ _pull).Norm() <= angTol;
  const bool ruled = dynamic_cast<const KROCylinder*>(_surface) || dynamic_cast<const KROCone*>(_surface);
  if (dynamic_cast<const KROPlane*>(_surface)) {
    // Constant normal: nothing, or the whole plane (no curve either).
  } else if (axial && alongAxis && ruled) {
    // The normal makes one angle with the axis everywhere.
  } else if (axial && (ruled || (alongAxis && !dynamic_cast<const KRORevolutionSurface*>(_surface)))) {
    // Cylinders and cones: g is constant along the generators (constant u);
    // spheres and tori pulled along their axis: along the parallels
    // (constant v).
    const bool generators = ruled;
    const double vm = 0.5 * (v0 + v1), um = 0.5 * (u0 + u1);
    double fixed = generators ? vm : um;
    // The middle of the v range may have no normal, as at the apex of a cone. The limit with the
    // larger |v| is then used.
    if (generators && !R.At(um, fixed).ok) fixed = std::fabs(v0) > std::fabs(v1) ? v0 : v1;
    std::vector<double> roots;
    auto h = [&](double s) { return generators ? R.G(s, fixed) : R.G(fixed, s); };
    Roots1D(h, generators ? u0 : v0, generators ? u1 : v1, paramTol, roots);
    for (double s : roots) {
      // Evaluated again at the root because the sign of the gradient tells on which side of the
      // line g is positive.
      const GValue at = generators ? R.At(s, fixed) : R.At(fixed, s);
      // Left of a line along +Sv is towards lower u; along +Su, higher v.
      const int o = generators ? (at.gu < 0.0 ? 1 : -1) : (at.gv > 0.0 ? 1 : -1);
      isos.push_back({generators ? 1 : 2, s, o});
    }
  } else if (axial && alongAxis) {
    // A surface of revolution pulled along its axis: the roots along the
    // profile (u), each a parallel (constant u).
    const double vm = 0.5 * (v0 + v1);
    std::vector<double> roots;
    Roots1D([&](double s) { return R.G(s, vm); }, u0, u1, paramTol, roots);
    // On this surface v is the angle of revolution, so with the pull along the axis g does not
    // depend on it and one search at the middle v is enough. The lines run along +Sv, hence the
    // same test on gu as for generators.
    for (double s : roots) isos.push_back({1, s, R.At(s, vm).gu < 0.0 ? 1 : -1});
  } else {
    // Traced isoclines. Cells of the limits split until g keeps one sign
    // with a margin its gradient cannot cross, or the finest size.
    std::vector<KROMathPoint2D> seeds;
    // Calls itself on the four quarters of a cell, and on a cell that is not split further looks
    // for seeds on its sides.
    std::function<void(double, double, double, double, int)> cell = [&](double a0, double a1, double b0, double b1,
                                                                       int depth) {
      // The corners go round the cell, so that corner k and the next one bound side k in the seed
      // search below.
      const GValue corner[4] = {R.At(a0, b0), R.At(a1, b0), R.At(a1, b1), R.At(a0, b1)};
      const double gc[4] = {corner[0].g, corner[1].g, corner[2].g, corner[3].g};
      const GValue mid = R.At(0.5 * (a0 + a1), 0.5 * (b0 + b1));
      bool change = false;
      // The largest slopes seen on the cell bound how far g may move in it.
      double su = std::fabs(mid.gu), sv = std::fabs(mid.gv);
      for (const GValue& c : corner) {
        // Comparing each corner with the middle is enough: if none differs from it, all five have
        // one sign.
        change = change || ((c.g < 0.0) != (mid.g < 0.0));
        su = std::max(su, std::fabs(c.gu)), sv = std::max(sv, std::fabs(c.gv));
      }
      // With slopes 1 and 0.5 on a cell of 0.1 by 0.1, the reach is 2 * (0.1 + 0.05) = 0.3. A
      // middle value of 0.4 then ends the splitting if no sign changes, while 0.2 goes on.
      const double reach = kLipschitzMargin * (su * (a1 - a0) + sv * (b1 - b0));
      if (depth < kMinDepth || (depth < kMaxDepth && (change || std::fabs(mid.g) <= reach))) {
        const double am = 0.5 * (a0 + a1), bm = 0.5 * (b0 + b1);
        cell(a0, am, b0, bm, depth + 1);
        cell(am, a1, b0, bm, depth + 1);
        cell(a0, am, bm, b1, depth + 1);
        cell(am, a1, bm, b1, depth + 1);
        return;
      }
      // Seeds where the sides change sign.
      const double cu[5] = {a0, a1, a1, a0, a0}, cv[5] = {b0, b0, b1, b1, b0};
      for (int k = 0; k < 4; ++k) {
        const double ga = gc[k], gb = gc[(k + 1) % 4];
        if ((ga < 0.0) == (gb < 0.0)) continue;
        double lo = 0.0, hi = 1.0, glo = ga;
        // Bisects on the fraction c of the side, 0 at corner k and 1 at the next, so the same loop
        // serves sides along u and along v.
        for (int it = 0; it < 60 && hi - lo > KROEpsg; ++it) {
          const double c = 0.5 * (lo + hi);
          const double g = R.G(cu[k] + c * (cu[k + 1] - cu[k]), cv[k] + c * (cv[k + 1] - cv[k]));
          if ((g < 0.0) == (glo < 0.0)) lo = c, glo = g;
          else hi = c;
        }
        const double c = 0.5 * (lo + hi);
        seeds.emplace_back(cu[k] + c * (cu[k + 1] - cu[k]), cv[k] + c * (cv[k + 1] - cv[k]));
      }
    };
    // All seeds are gathered before any tracing. One line crosses many cells and so leaves many
    // seeds.
    cell(u0, u1, v0, v1, 0);
    const double tol = res * kTraceShare;
    KROMathBox box;
    _surface->GetBoundingBox(box);
    // Kept at or above the resolution, since the steps of the tracing are shares of it and must
    // not be zero.
    const double diag = std::max(box.GetDiagonalLength(), res);
    const double cellU = (u1 - u0) * std::ldexp(1.0, -kMaxDepth), cellV = (v1 - v0) * std::ldexp(1.0, -kMaxDepth);
    std::vector<std::vector<KROMathPoint2D>> traced;
    // A seed within two of the finest cells, in both u and v, of a point already traced is taken
    // to belong to that line; otherwise each line would be traced once per seed.
    auto onTraced = [&](const KROMathPoint2D& s) {
      for (const auto& line : traced)
        for (const KROMathPoint2D& q : line)
          if (std::fabs(q.GetX() - s.GetX()) <= 2.0 * cellU && std::fabs(q.GetY() - s.GetY()) <= 2.0 * cellV)
            return true;
      return false;
    };
    // Moves u and v in place onto g = 0 by Newton steps along the gradient, the shortest way in
    // the parameters. With g = 0.2 and gradient (2, 0), u drops by 0.2 * 2 / 4 = 0.1 and v stays.
    // The result may lie outside the limits; the caller tests that.
    auto correct = [&](double& u, double& v) {
      for (int it = 0; it < 20; ++it) {
        const GValue a = R.At(u, v);
        const double gg = a.gu * a.gu + a.gv * a.gv;
        if (!a.ok || !(gg > 0.0)) return false;
        const double du = a.g * a.gu / gg, dv = a.g * a.gv / gg;
        u -= du, v -= dv;
        if (std::fabs(du) <= paramTol && std::fabs(dv) <= paramTol) return true;
      }
      // When the steps have not settled after 20 rounds, the point still passes if g itself is
      // small enough.
      return std::fabs(R.G(u, v)) <= KROSqrtEpsg;
    };
    auto inside = [&](double u, double v) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; };
    // Traces from the seed in one sense; answers whether the line closed.
    auto trace = [&](KROMathPoint2D seed, double sense, std::vector<KROMathPoint2D>& out) {
      double u = seed.GetX(), v = seed.GetY();
      const KROMathPoint start = _surface->EvalPoint(u, v);
      double step = diag / 64.0;
      for (int n = 0; n < kMaxTraceSteps; ++n) {
        const GValue a = R.At(u, v);
        // Along the line: (gv, -gu) in the parameters, as a 3D step.
        double pu = sense * a.gv, pv = -sense * a.gu;
        // Dividing by this length gives a parameter direction whose image on the surface has
        // length 1, so step is a length in space whatever the scale of u and v.
        const double len3 = (a.su * pu + a.sv * pv).Norm();
        if (!(len3 > 0.0)) return false;
        pu /= len3, pv /= len3;
        double nu = u + pu * step, nv = v + pv * step;
        if (!correct(nu, nv)) {
          // A failed correction may only mean that the prediction went too far, so a shorter step
          // is tried until it falls below the tolerance.
          step *= 0.5;
          if (step < tol) return false;
          continue;
        }
        const GValue b = R.At(nu, nv);
        double qu = sense * b.gv, qv = -sense * b.gu;
        const double lb = (b.su * qu + b.sv * qv).Norm();
        if (!(lb > 0.0)) return false;
        const KROMathVector t0 = (a.su * pu + a.sv * pv), t1 = (b.su * qu + b.sv * qv) / lb;
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN;
        // hence the clamp.
        const double turn = std::acos(std::max(-1.0, std::min(1.0, t0 * t1)));
        // Chord deviation within the tolerance.
        if (turn * step > 8.0 * tol * 0.5 && step > tol) {
          // An arc of length s turning by t leaves its chord by about s * t / 8, so the test holds
          // this to half of tol. For tol 0.001 the limit on the product is 0.004: a step of 1
          // turning by 0.008 is refused, and 0.5 turning by 0.004 is taken.
          step *= 0.5;
          continue;
        }
        if (!inside(nu, nv)) {
          // Cut at the border of the limits, then onto the line along it.
          double lo = 0.0, hi = 1.0;
          // lo stays inside and hi outside, so lo ends at the last point of the step within the
          // limits. The clamp below then takes off what rounding may add.
          for (int it = 0; it < 60; ++it) {
            const double c = 0.5 * (lo + hi);
            if (inside(u + c * (nu - u), v + c * (nv - v))) lo = c;
            else hi = c;
          }
          out.emplace_back(std::min(u1, std::max(u0, u + lo * (nu - u))), std::min(v1, std::max(v0, v + lo * (nv - v))));
          return false;
        }
        u = nu, v = nv;
        out.emplace_back(u, v);
        const KROMathPoint here = b.p;
        // The first few points lie near the start anyway, so closing is tested only after more
        // than three. The seed is repeated as last point so that both ends of a closed line are
        // equal.
        if (out.size() > 3 && here.DistanceTo(start) <= step) {
          out.push_back(seed);
          return true;
        }
        // The deviation grows with the square of the step, so this root gives the step at which it
        // would reach tol. It may at most double and stays within 1/16 of the diagonal, so a flat
        // stretch does not make it overshoot the next bend.
        if (turn > 0.0) step = std::min({2.0 * step, diag / 16.0, std::sqrt(8.0 * tol * step / turn)});
        else step = std::min(2.0 * step, diag / 16.0);
      }
      return false;
    };
    for (const KROMathPoint2D& seed : seeds) {
      if (onTraced(seed)) continue;
      std::vector<KROMathPoint2D> fwd = {seed}, back;
      const bool closed = trace(seed, 1.0, fwd);
      // A line that did not close is followed from the seed the other way too. back starts empty,
      // since fwd already holds the seed and it must appear once.
      if (!closed) trace(seed, -1.0, back);
      // Reversing the backward part makes the whole line run in the sense of the forward trace.
      std::vector<KROMathPoint2D> line(back.rbegin(), back.rend());
      line.insert(line.end(), fwd.begin(), fwd.end());
      // Recorded before the length test, so that the other seeds near a line too short to keep are
      // skipped as well.
      traced.push_back(line);
      if (line.size() < 2) continue;
      // The side of g > 0: the gradient against N x T in the parameters.
      const KROMathPoint2D& a = line[line.size() / 2 - (line.size() > 2 ? 1 : 0)];
      const KROMathPoint2D& b = line[line.size() / 2];
      const GValue m = R.At(a.GetX(), a.GetY());
      const KROMathVector T = m.su * (b.GetX() - a.GetX()) + m.sv * (b.GetY() - a.GetY());
      // Normal times tangent points to the left of the line within the tangent plane.
      const KROMathVector L = m.n ^ T;
      // L in the parameters by least squares on Su, Sv.
      const double E = m.su * m.su, F = m.su * m.sv, Gm = m.sv * m.sv, det = E * Gm - F * F;
      // Solves L = lu * Su + lv * Sv from its products with Su and Sv. Where these are square to
      // each other F is 0 and lu is simply L * Su / E. The gradient times (lu, lv) is then the
      // change of g towards the left.
      const double lu = (Gm * (L * m.su) - F * (L * m.sv)) / det, lv = (E * (L * m.sv) - F * (L * m.su)) / det;
      lines.push_back({line, m.gu * lu + m.gv * lv > 0.0 ? 1 : -1});
    }
  }
  // The pcurves; a failure leaves the factory with the objects it had.
  KROFactoryTransaction txn(f);
  for (const Iso& iso : isos) {
    // Each iso spans the full range of the other parameter and runs upwards in it, the direction
    // its orientation was worked out for.
    const KROSurParam a = iso.kind == 1 ? KROSurParam(iso.value, v0) : KROSurParam(u0, iso.value);
    const KROSurParam b = iso.kind == 1 ? KROSurParam(iso.value, v1) : KROSurParam(u1, iso.value);
    _curves.push_back(f->CreatePLine(a, b, _surface));
    _orientations.push_back(iso.orientation);
  }
  for (auto& [pts, o] : lines) {
    // Points closer than the parameter tolerance are dropped.
    std::vector<KROMathPoint2D> q;
    for (const KROMathPoint2D& p : pts)
      if (q.empty() || std::hypot(p.GetX() - q.back().GetX(), p.GetY() - q.back().GetY()) > paramTol) q.push_back(p);
    if (q.size() < 2) continue;
    Handle(Geom2d_BSplineCurve) c = kro_platform::KROOCCTCall("reflect line", [&] {
      const int n = static_cast<int>(q.size());
      Handle(TColgp_HArray1OfPnt2d) P = new TColgp_HArray1OfPnt2d(1, n);
      Handle(TColStd_HArray1OfReal) T = new TColStd_HArray1OfReal(1, n);
      // s adds up the chord lengths in space, so the curve is parametrized by nearly its length on
      // the surface and not by distances in u and v.
      double s = 0.0;
      for (int i = 0; i < n; ++i) {
        if (i > 0) s += _surface->EvalPoint(q[static_cast<size_t>(i)].GetX(), q[static_cast<size_t>(i)].GetY())
                            .DistanceTo(_surface->EvalPoint(q[static_cast<size_t>(i - 1)].GetX(),
                                                            q[static_cast<size_t>(i - 1)].GetY()));
        P->SetValue(i + 1, gp_Pnt2d(q[static_cast<size_t>(i)].GetX(), q[static_cast<size_t>(i)].GetY()));
        T->SetValue(i + 1, s);
      }
      // Interpolated as not periodic even for a closed line, whose first point is already repeated
      // at the end.
      Geom2dAPI_Interpolate in(P, T, Standard_False, paramTol);
      in.Perform();
      if (!in.IsDone()) throw Standard_Failure("the reflect line cannot be interpolated");
      return in.Curve();
    });
    std::vector<double> knots;
    std::vector<int> mults;
    // OCCT numbers knots and poles from 1, hence the bounds of these two loops.
    for (int i = 1; i <= c->NbKnots(); ++i) knots.push_back(c->Knot(i)), mults.push_back(c->Multiplicity(i));
    std::vector<KROMathPoint2D> poles;
    for (int i = 1; i <= c->NbPoles(); ++i) poles.emplace_back(c->Pole(i).X(), c->Pole(i).Y());
    _curves.push_back(f->CreatePNurbs(_surface, KROKnotVector(c->Degree(), 0, knots, mults), poles));
    _orientations.push_back(o);
  }
  // Reached only when every pcurve was made; an exception above leaves before it.
  txn.Commit();
  SetRun(true);
}

// Skill 0 runs the operator at once; with another value the caller sets it going with Run. The
// unique_ptr frees the operator if Run throws, and release hands it over to the caller.
KROReflectCurve* CreateReflectCurve(KROGeoFactory* factory, KROSurface* surface, const KROMathVector& pull,
                                    double angle, KROSkillValue skill) {
  if (!factory || !surface) KRORaiseGeoOpIn("GeoOpInNull", "the factory and the surface are needed");
  // A null pull has no direction to normalize, so it is refused before the constructor does so.
  if (pull.IsNull() || !std::isfinite(angle)) KRORaiseGeoOpIn("GeoOpInValue", "the pull or the angle is not valid");
  std::unique_ptr<KROReflectCurve> op(new KROReflectCurve(factory, surface, pull, angle));
  if (skill == 0) op->Run();
  return op.release();
}

// Does all its work on construction: it searches the stretch of the edge curve between P and Q for
// the points where the surface normal makes the angle with the pull, and keeps their parameters on
// the edge curve.
KROReflectCurveInit::KROReflectCurveInit(KROGeoFactory* factory, KROEdgeCurve* edgeCurve, KROPointOnEdgeCurve* P,
                                         KROPointOnEdgeCurve* Q, KROSurface* surface, const KROMathVector& pull,
                                         double angle)
    : _curve(edgeCurve) {
  if (!factory || !edgeCurve || !P || !Q || !surface)
    KRORaiseGeoOpIn("GeoOpInNull", "the edge curve, its two points and the surface are needed");
  if (pull.IsNull() || !std::isfinite(angle)) KRORaiseGeoOpIn("GeoOpInValue", "the pull or the angle is not valid");
  KROPCurve* pc = edgeCurve->GetPCurveOn(surface);
  if (!pc) KRORaiseGeoOpIn("GeoOpInNotHeld", "the edge curve has no pcurve on the surface");
  KROCrvParam a, b;
  if (!P->GetParamOnCurve(edgeCurve, a) || !Q->GetParamOnCurve(edgeCurve, b))
    KRORaiseGeoOpIn("GeoOpInNotHeld", "the points are not on the edge curve");
  const Reflect R(surface, pull.Normalized(), std::cos(angle));
  auto h = [&](double t) {
    KROCrvParam on;
    // The edge curve and its pcurve may be parametrized differently, so t is carried over before u
    // and v are read.
    edgeCurve->TransferParam(edgeCurve, KROCrvParam(t, edgeCurve), pc, on);
    const KROSurParam uv = pc->EvalSurParam(on.GetParam());
    return R.G(uv.GetU(), uv.GetV());
  };
  const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
  Roots1D(h, lo, hi, KROEpsg * std::max(1.0, hi - lo), _params);
  // The search runs upwards, but the points are to go from P to Q. With P at 5, Q at 2 and roots 3
  // and 4, the order becomes 4, 3.
  if (a.GetParam() > b.GetParam()) std::reverse(_params.begin(), _params.end());
}

// Counts from 1, unlike GetCurve of the operator above.
KROCrvParam KROReflectCurveInit::GetParam(int i) const {
  if (i < 1 || i > GetNbPoints()) KRORaiseGeoOpIn("GeoOpInIndex", "no such reflect point");
  return KROCrvParam(_params[static_cast<size_t>(i - 1)], _curve);
}

// The index is checked by GetParam. The point is taken on the edge curve, not on the surface.
KROMathPoint KROReflectCurveInit::GetPoint(int i) const {
  KROMathPoint p;
  _curve->Evaluate(GetParam(i).GetParam(), &p);
  return p;
}
