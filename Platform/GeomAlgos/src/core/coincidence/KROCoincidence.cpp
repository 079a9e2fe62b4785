#include "KROCoincidence.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "KROAxialSurface.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "core/coincidence/KROConicView.h"
#include "core/elementary/KROFlatView.h"
#include "core/subdivision/KROGlobalMinimum.h"
#include "core/subdivision/KROHullPieces.h"
#include "core/subdivision/KROLargestDistance.h"

namespace kro_platform {

namespace {

// The tests of a classification of a curve's pieces against a target.
struct StretchTests {
  // The point at a lies on the target (within the classification's
  // tolerance).
  std::function<bool(double)> at;
  // Some point of the target may lie within d of the piece (its box given).
  std::function<bool(const ga::CurvePiece&, const ga::HullBox&, double)> near;
  // Every point of the piece lies within d of the target.
  std::function<bool(const ga::CurvePieces&, const ga::CurvePiece&, double)> within;
  // The piece only crosses the target, steeply (optional): what lies
  // within the tolerance there is a crossing, not a common stretch (its gap
  // grows at once from its middle).
  std::function<bool(const ga::CurvePieces&, const ga::CurvePiece&, const ga::HullBox&, double)> crosses;
};

// A crossing steeper than this is never a common stretch.
const double kSteep = M_PI / 6.0;

struct Piece {
  double a0, a1;
  bool on;
  bool certain;  // decided for each of its points, not by its middle
};

// The curve's pieces classified on or off the target: a piece whose box
// is farther than the tolerance from the target is off; one whose points
// all lie within it (hull-bounded test) is on; the others are halved until
// their box is `leaf` small, where their middle decides.
void Classify(const ga::CurvePieces& pieces, const ga::CurvePiece& p, double tol, double leaf, const StretchTests& t,
              std::vector<Piece>& out) {
  const ga::HullBox box = pieces.Box(p);
  if (!t.near(p, box, tol) || (t.crosses && t.crosses(pieces, p, box, tol))) {
    out.push_back({p.a, p.b, false, true});
    return;
  }
  const bool middle = t.at(0.5 * (p.a + p.b));
  if (box.Diagonal() <= leaf || p.depth >= ga::kMaxSplitDepth) {
    out.push_back({p.a, p.b, middle, false});
    return;
  }
  if (middle && t.within(pieces, p, tol)) {
    out.push_back({p.a, p.b, true, true});
    return;
  }
  ga::CurvePiece l, r;
  pieces.Split(p, l, r);
  Classify(pieces, l, tol, leaf, t, out);
  Classify(pieces, r, tol, leaf, t, out);
}

std::vector<Piece> ClassifyAll(const ga::CurvePieces& pieces, double tol, double leaf, const StretchTests& t) {
  std::vector<Piece> out;
  for (const ga::CurvePiece& p : pieces.Spans()) Classify(pieces, p, tol, leaf, t, out);
  return out;
}

// The ranges of the curve on the target: the pieces merged, each change
// between an off piece and an on piece located by bisection.
std::vector<std::pair<double, double>> OnRanges(const ga::CurvePieces& pieces, double lo, double hi, double tol,
                                                const StretchTests& t) {
  const std::vector<Piece> cls = ClassifyAll(pieces, tol, tol, t);
  // Bisection between the nearest point known off and the nearest known on.
  // (a piece within the tolerance of the target may still reach past the
  // target's ends, where its points are not on: the middle of an on piece
  // is the point known on).
  auto bisect = [&](double aOff, double aOn) { return BisectBorder([&](double m) { return t.at(m); }, aOff, aOn, 80); };
  auto border = [&](const Piece& off, const Piece& on, bool onRight) {
    const double aOff = off.certain ? (onRight ? off.a1 : off.a0) : 0.5 * (off.a0 + off.a1);
    return bisect(aOff, 0.5 * (on.a0 + on.a1));
  };
  std::vector<std::pair<double, double>> out;
  size_t i = 0;
  while (i < cls.size()) {
    if (!cls[i].on) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < cls.size() && cls[j + 1].on) ++j;
    double a0 = i == 0 ? lo : border(cls[i - 1], cls[i], true);
    double a1 = j + 1 == cls.size() ? hi : border(cls[j + 1], cls[j], false);
    if (i == 0 && !t.at(lo)) a0 = bisect(lo, 0.5 * (cls[i].a0 + cls[i].a1));
    if (j + 1 == cls.size() && !t.at(hi)) a1 = bisect(hi, 0.5 * (cls[j].a0 + cls[j].a1));
    out.push_back({a0, a1});
    i = j + 1;
  }
  return out;
}

// At least half of the curve's pieces over [a0, a1] (by parameter) keep a
// gap within `small`: a classification against it, to a hundredth of the
// range's size.
bool MostlyClose(const KROCurve* c, double a0, double a1, double small, const StretchTests& t) {
  const ga::CurvePieces pieces(c, a0, a1, small);
  double size = 0.0;
  for (const ga::CurvePiece& p : pieces.Spans()) size = std::max(size, pieces.Box(p).Diagonal());
  double close = 0.0;
  for (const Piece& p : ClassifyAll(pieces, small, 0.01 * size, t))
    if (p.on) close += p.a1 - p.a0;
  return 2.0 * close >= a1 - a0;
}

// The largest gap over [a0, a1], the value reported with a range (the
// range itself is decided by subdivision): samples, then a golden-section
// search around the largest.
double MaxGap(double a0, double a1, const std::function<double(double, bool)>& gap) {
  const int n = 32;
  double best = -1.0, bestA = a0;
  for (int i = 0; i <= n; ++i) {
    double a = a0 + (a1 - a0) * i / n;
    double g = gap(a, i > 0);
    if (g > best) {
      best = g;
      bestA = a;
    }
  }
  double step = (a1 - a0) / n;
  double lo = std::max(a0, bestA - step), hi = std::min(a1, bestA + step);
  const double gr = 0.5 * (std::sqrt(5.0) - 1.0);
  double c = hi - gr * (hi - lo), d = lo + gr * (hi - lo);
  double gc = gap(c, true), gd = gap(d, true);
  for (int it = 0; it < 60 && hi - lo > ga::kSumRounding * (1.0 + std::fabs(hi)); ++it) {
    if (gc > gd) {
      hi = d;
      d = c;
      gd = gc;
      c = hi - gr * (hi - lo);
      gc = gap(c, true);
    } else {
      lo = c;
      c = d;
      gc = gd;
      d = lo + gr * (hi - lo);
      gd = gap(d, true);
    }
  }
  return std::max(best, std::max(gc, gd));
}

double Length3D(const KROCurve* c, double a0, double a1) {
  KROMathPoint p0, p1, pm;
  c->Evaluate(a0, &p0);
  c->Evaluate(a1, &p1);
  c->Evaluate(0.5 * (a0 + a1), &pm);
  return p0.DistanceTo(pm) + pm.DistanceTo(p1);
}

}  // namespace

namespace {

bool PlaneOfLengths(const KROSurface* s) {
  KROMathPoint p;
  KROMathVector du, dv;
  s->Evaluate(0.0, 0.0, &p, &du, &dv);
  const double e = ga::kAccumulatedRounding;
  return std::fabs(du.Norm() - 1.0) <= e && std::fabs(dv.Norm() - 1.0) <= e && std::fabs(du * dv) <= e;
}

// 0: no conic; 1: a line; 2: a circle.
int ConicKind(const KROCurve* c) {
  if (const KROEdgeCurve* e = dynamic_cast<const KROEdgeCurve*>(c)) {
    if (c->IsATypeOf(KROTypeEdgeCurveComposite) || e->GetNbCurves() < 1) return 0;
    const KROCurve* ref = e->GetReferenceCurve();
    return ref && ref != c ? ConicKind(ref) : 0;
  }
  if (c->IsATypeOf(KROTypeLine)) return 1;
  if (c->IsATypeOf(KROTypeCircle)) return 2;
  if (!c->IsATypeOf(KROTypePCurve)) return 0;
  const KROPCurve* pc = static_cast<const KROPCurve*>(c);
  const KROSurface* s = pc->GetSurface();
  if (!s) return 0;
  const bool plane = s->IsATypeOf(KROTypePlane);
  if (c->IsATypeOf(KROTypePLine)) {
    if (plane) return 1;
    const int iso = pc->GetIsoType();
    if (s->IsATypeOf(KROTypeCylinder)) return iso == 1 ? 1 : iso == 2 ? 2 : 0;
    if (s->IsATypeOf(KROTypeSphere) || s->IsATypeOf(KROTypeTorus)) return iso == 1 || iso == 2 ? 2 : 0;
    if (s->IsATypeOf(KROTypeCone)) return iso == 1 ? 1 : iso == 2 ? 2 : 0;
    return 0;
  }
  if (c->IsATypeOf(KROTypePCircle) && plane && PlaneOfLengths(s)) return 2;
  return 0;
}

}  // namespace

namespace ga {

bool ViewAsConic(const KROCurve* c, double t0, double t1, double tol, ConicView& out) {
  const int kind = ConicKind(c);
  if (kind == 0 || !(t1 > t0)) return false;
  auto at = [&](double w) { return c->EvalPoint(t0 + (t1 - t0) * w); };
  const double check = ga::kFineShare * tol;  // the curve lies on its conic to the fine share
  if (kind == 1) {
    out.line = true;
    out.p0 = at(0.0);
    out.p1 = at(1.0);
    if (out.p0.DistanceTo(out.p1) <= tol) return false;
    const KROMathVector d = (out.p1 - out.p0) / out.p0.DistanceTo(out.p1);
    for (double w : {0.25, 0.5, 0.75}) {
      const KROMathVector q = at(w) - out.p0;
      if ((q - d * (q * d)).Norm() > check) return false;
    }
    return true;
  }
  // The circle through three points of the arc, checked on three others.
  const KROMathPoint a = at(0.0), b = at(1.0 / 3.0), cc = at(2.0 / 3.0);
  const KROMathVector u = b - a, v = cc - a, n = u ^ v;
  const double n2 = n.SquareNorm();
  if (n2 <= tol * tol * (u.SquareNorm() + v.SquareNorm())) return false;
  const KROMathVector w = ((n ^ u) * v.SquareNorm() + (v ^ n) * u.SquareNorm()) / (2.0 * n2);
  out.line = false;
  out.centre = a + w;
  out.radius = w.Norm();
  out.normal = n / std::sqrt(n2);
  if (out.radius <= tol) return false;
  for (double t : {1.0 / 6.0, 0.5, 1.0}) {
    const KROMathVector q = at(t) - out.centre;
    const double along = q * out.normal;
    if (std::fabs(along) > check || std::fabs((q - out.normal * along).Norm() - out.radius) > check) return false;
  }
  return true;
}

bool ConicOf(const KROCurve* c, double t0, double t1, double tol, ConicView& k) {
  if (c->IsATypeOf(KROTypeLine)) {
    const KROLine* l = static_cast<const KROLine*>(c);
    k.line = true;
    k.p0 = l->GetOrigin() + l->GetDirection() * t0;
    k.p1 = l->GetOrigin() + l->GetDirection() * t1;
    return true;
  }
  if (c->IsATypeOf(KROTypeCircle)) {
    const KROCircle* ci = static_cast<const KROCircle*>(c);
    k.line = false;
    k.centre = ci->GetAxis().GetOrigin();
    k.normal = ci->GetAxis().GetThirdDirection();
    k.radius = ci->GetRadius();
    return true;
  }
  return ViewAsConic(c, t0, t1, tol, k);
}

bool ConicTrack::Follow(const KROCurve* c, double t0, double t1) {
  if (!(t1 > t0)) return false;
  _c = c;
  _t0 = t0;
  _t1 = t1;
  KROMathPoint p0;
  KROMathVector d0;
  c->Evaluate(t0, &p0, &d0);
  if (conic.line) {
    e1 = (conic.p1 - conic.p0) / conic.p0.DistanceTo(conic.p1);
    _s0 = (p0 - conic.p0) * e1;
    _rate = d0 * e1;
  } else {
    e1 = (p0 - conic.centre) / conic.radius;
    e2 = conic.normal ^ e1;
    _s0 = 0.0;
    _rate = (d0 * e2) / conic.radius;
  }
  return std::fabs(_rate) > kDivisionGuard;
}

KROMathPoint ConicTrack::Place(double s) const {
  return conic.line ? conic.p0 + e1 * s : conic.centre + (e1 * std::cos(s) + e2 * std::sin(s)) * conic.radius;
}

void ConicTrack::ParamsAt(double s, double margin, std::vector<double>& out) const {
  const double t = _t0 + (s - _s0) / _rate;
  if (conic.line) {
    if (t > _t0 + margin && t < _t1 - margin) out.push_back(t);
    return;
  }
  const double period = KRO2PI / std::fabs(_rate);
  double x = t - period * std::floor((t - _t0) / period);
  for (; x < _t1 - margin; x += period)
    if (x > _t0 + margin) out.push_back(x);
}

bool ConicTrack::Holds(double t, double tol) const {
  return _c->EvalPoint(t).DistanceTo(Place(PlaceOf(t))) <= tol;
}

}  // namespace ga

namespace {

// The stretches of a line or circle lying on a plane that fall in the
// plane's box, in closed form. The curve's parameter runs affinely along
// its conic (length along the line, angle about the circle: true of every
// kind ConicOf accepts, and checked at each crossing): the places where the
// conic crosses the box's sides are carried to the curve's parameter, and
// the pieces between them whose middle lies in the box are the stretches.
// False when the curve does not follow that pattern (the subdivision then
// decides).
bool PlaneStretches(const KROCurve* c, double t0, double t1, const KROSurface* plane, const KROSurLimits& box,
                    double tol, double gap, std::vector<KROCoincidenceSurRange>& out,
                    std::vector<KROCoincidenceSurRange>& shortOut) {
  ga::ConicView k;
  if (!(t1 > t0) || !ga::ConicOf(c, t0, t1, tol, k)) return false;
  // The plane's affine map (u, v) -> o + u U + v V, inverted by the normal
  // equations.
  KROMathPoint o;
  KROMathVector U, V;
  plane->Evaluate(0.0, 0.0, &o, &U, &V);
  const double uu = U * U, uv = U * V, vv = V * V, det = uu * vv - uv * uv;
  if (!(det > ga::kSumRounding * uu * vv)) return false;
  auto linear = [&](const KROMathVector& w, double& a, double& b) {
    const double wu = w * U, wv = w * V;
    a = (wu * vv - wv * uv) / det;
    b = (wv * uu - wu * uv) / det;
  };
  auto params = [&](const KROMathPoint& p, double& a, double& b) { linear(p - o, a, b); };
  ga::ConicTrack track;
  track.conic = k;
  if (!track.Follow(c, t0, t1)) return false;
  const KROMathVector &e1 = track.e1, &e2 = track.e2;
  // Where the conic meets u = value (side 0) or v = value (side 1).
  std::vector<double> cuts = {t0, t1};
  const double ext = ga::kRelativeRounding * (t1 - t0);
  auto addCut = [&](double s) { track.ParamsAt(s, ext, cuts); };
  double ca[2], cb[2];
  params(k.line ? k.p0 : k.centre, ca[0], ca[1]);
  if (k.line) {
    double da[2];
    linear(e1, da[0], da[1]);
    for (int side = 0; side < 2; ++side)
      for (double value : {side == 0 ? box.GetUMin() : box.GetVMin(), side == 0 ? box.GetUMax() : box.GetVMax()})
        if (std::fabs(da[side]) > ga::kDivisionGuard) addCut((value - ca[side]) / da[side]);
  } else {
    double ea[2];
    linear(e1 * k.radius, ea[0], ea[1]);
    linear(e2 * k.radius, cb[0], cb[1]);
    for (int side = 0; side < 2; ++side) {
      // ca + ea cos s + cb sin s = value.
      const double amp = std::hypot(ea[side], cb[side]);
      if (!(amp > 0.0)) continue;
      const double phase = std::atan2(cb[side], ea[side]);
      for (double value : {side == 0 ? box.GetUMin() : box.GetVMin(), side == 0 ? box.GetUMax() : box.GetVMax()}) {
        const double q = (value - ca[side]) / amp;
        if (std::fabs(q) > 1.0) continue;
        const double a = std::acos(q);
        addCut(phase + a);
        addCut(phase - a);
      }
    }
  }
  std::sort(cuts.begin(), cuts.end());
  // The curve follows the conic as assumed: checked at each cut.
  for (double t : cuts)
    if (!track.Holds(t, ga::kFineShare * tol)) return false;
  const double pt = ga::kAccumulatedRounding * (1.0 + std::fabs(box.GetUMax()) + std::fabs(box.GetVMax()) +
                                                std::fabs(box.GetUMin()) + std::fabs(box.GetVMin()));
  std::vector<KROCoincidenceSurRange> found;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double a0 = cuts[i], a1 = cuts[i + 1];
    if (!(a1 > a0)) continue;
    double mu, mv;
    params(c->EvalPoint(0.5 * (a0 + a1)), mu, mv);
    if (mu < box.GetUMin() - pt || mu > box.GetUMax() + pt || mv < box.GetVMin() - pt || mv > box.GetVMax() + pt)
      continue;
    if (!found.empty() && found.back().a1 == a0) {
      found.back().a1 = a1;
      continue;
    }
    KROCoincidenceSurRange r;
    r.a0 = a0;
    r.a1 = a1;
    r.maxGap = gap;
    found.push_back(r);
  }
  for (KROCoincidenceSurRange& r : found) {
    if (Length3D(c, r.a0, r.a1) <= tol) {
      params(c->EvalPoint(0.5 * (r.a0 + r.a1)), r.u0, r.v0);
      r.u1 = r.u0;
      r.v1 = r.v0;
      shortOut.push_back(r);
      continue;
    }
    params(c->EvalPoint(r.a0), r.u0, r.v0);
    params(c->EvalPoint(r.a1), r.u1, r.v1);
    out.push_back(r);
  }
  return true;
}

// The stretches of a line or circle lying whole on a cylinder, cone,
// sphere or torus along one of its isos (a generatrix, a parallel, a
// meridian) that fall in the surface's box, in closed form: the parameter
// the curve keeps is read at its start, the other runs affinely along the
// conic at the rate read there; where that one reaches the box's sides (by
// whole periods) cuts the curve, and the pieces whose middle lies in the
// box are the stretches. The prediction is checked in space at every cut
// and every middle; false when it fails or the curve runs along no iso
// (the subdivision then decides).
bool IsoStretches(const KROCurve* c, double t0, double t1, const KROSurface* s, const KROSurLimits& box, double tol,
                  double gap, std::vector<KROCoincidenceSurRange>& out, std::vector<KROCoincidenceSurRange>& shortOut) {
  ga::ConicView k;
  if (!(t1 > t0) || !ga::ConicOf(c, t0, t1, tol, k)) return false;
  ga::ConicTrack track;
  track.conic = k;
  if (!track.Follow(c, t0, t1)) return false;
  KROSurLimits ml;
  s->GetMaxLimits(ml);
  ml.Widen(box);
  KROMathPoint p0;
  KROMathVector d0;
  c->Evaluate(t0, &p0, &d0);
  double u = 0.5 * (box.GetUMin() + box.GetUMax()), v = 0.5 * (box.GetVMin() + box.GetVMax());
  const double d = ProjectOnSurface(s, p0, u, v, ml, false, tol);
  if (!(d >= 0.0 && d <= tol)) return false;
  KROMathPoint q;
  KROMathVector su, sv;
  s->Evaluate(u, v, &q, &su, &sv);
  double du = 0.0, dv = 0.0;
  LiftDirection(su, sv, d0, du, dv);
  // The curve's tangent along one parameter's direction only.
  const double nd = d0.Norm(), nu = std::fabs(du) * su.Norm(), nv = std::fabs(dv) * sv.Norm();
  if (!(nd > 0.0)) return false;
  const bool alongU = nv <= ga::kFineShare * ga::kFineShare * nd;
  if (!alongU && !(nu <= ga::kFineShare * ga::kFineShare * nd)) return false;
  const double rate = alongU ? du : dv, w0 = alongU ? u : v;
  if (!(std::fabs(rate) > 0.0)) return false;
  const bool periodic = alongU ? s->IsUPeriodic() : s->IsVPeriodic();
  const double period = periodic ? (alongU ? s->GetUPeriod() : s->GetVPeriod()) : 0.0;
  const double wLo = alongU ? box.GetUMin() : box.GetVMin(), wHi = alongU ? box.GetUMax() : box.GetVMax();
  auto paramsAt = [&](double t, double& pu, double& pv) {
    const double w = w0 + rate * (t - t0);
    pu = alongU ? w : u;
    pv = alongU ? v : w;
  };
  // Where the moving parameter reaches the box's sides.
  std::vector<double> cuts = {t0, t1};
  const double wa = w0, wb = w0 + rate * (t1 - t0);
  for (double side : {wLo, wHi}) {
    int n0 = 0, n1 = 0;
    if (period > 0.0) {
      n0 = static_cast<int>(std::floor((std::min(wa, wb) - side) / period));
      n1 = static_cast<int>(std::ceil((std::max(wa, wb) - side) / period));
      if (n1 - n0 > ga::kMaxSplitDepth) return false;
    }
    for (int n = n0; n <= n1; ++n) {
      const double t = t0 + (side + n * period - w0) / rate;
      if (t > t0 && t < t1) cuts.push_back(t);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  // The curve follows the iso as predicted, at each cut and each middle.
  auto follows = [&](double t) {
    double pu = 0.0, pv = 0.0;
    paramsAt(t, pu, pv);
    return s->EvalPoint(pu, pv).DistanceTo(c->EvalPoint(t)) <= ga::kFineShare * tol;
  };
  for (size_t i = 0; i < cuts.size(); ++i)
    if (!follows(cuts[i]) || (i + 1 < cuts.size() && !follows(0.5 * (cuts[i] + cuts[i + 1])))) return false;
  const double pt = ga::kAccumulatedRounding * (1.0 + std::fabs(box.GetUMax()) + std::fabs(box.GetVMax()) +
                                                std::fabs(box.GetUMin()) + std::fabs(box.GetVMin()));
  std::vector<std::pair<double, double>> found;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double a0 = cuts[i], a1 = cuts[i + 1];
    if (!(a1 > a0)) continue;
    double mu = 0.0, mv = 0.0;
    paramsAt(0.5 * (a0 + a1), mu, mv);
    if (!InBoxModPeriod(s, box, mu, mv, pt)) continue;
    if (!found.empty() && found.back().second == a0)
      found.back().second = a1;
    else
      found.push_back({a0, a1});
  }
  for (const std::pair<double, double>& f : found) {
    KROCoincidenceSurRange r;
    r.a0 = f.first;
    r.a1 = f.second;
    r.maxGap = gap;
    if (Length3D(c, f.first, f.second) <= tol) {
      paramsAt(0.5 * (r.a0 + r.a1), r.u0, r.v0);
      InBoxModPeriod(s, box, r.u0, r.v0, pt);
      r.u1 = r.u0;
      r.v1 = r.v0;
      shortOut.push_back(r);
      continue;
    }
    // At the start in the box, then run on along the stretch.
    double pu = 0.0, pv = 0.0, mu = 0.0, mv = 0.0;
    paramsAt(r.a0, pu, pv);
    paramsAt(0.5 * (r.a0 + r.a1), mu, mv);
    InBoxModPeriod(s, box, mu, mv, pt);
    const double shift = alongU ? mu - (w0 + rate * (0.5 * (r.a0 + r.a1) - t0)) : mv - (w0 + rate * (0.5 * (r.a0 + r.a1) - t0));
    const double move = rate * (r.a1 - r.a0);
    r.u0 = alongU ? pu + shift : mu;
    r.v0 = alongU ? mv : pv + shift;
    r.u1 = alongU ? r.u0 + move : r.u0;
    r.v1 = alongU ? r.v0 : r.v0 + move;
    out.push_back(r);
  }
  return true;
}

}  // namespace

// ================================================================ curve/curve

KROCoincidenceCrvCrv::KROCoincidenceCrvCrv(const KROCurve* a, const KROCrvLimits& la, const KROCurve* b,
                                           const KROCrvLimits& lb, double tolerance)
    : _a(a), _b(b) {
  KROCrvLimits l1 = LimitsOr(a, la), l2 = LimitsOr(b, lb);
  _a0 = l1.GetLowValue();
  _a1 = l1.GetHighValue();
  _b0 = l2.GetLowValue();
  _b1 = l2.GetHighValue();
  _tol = tolerance > 0.0 ? tolerance : ResolutionOf(a);
  _periodicB = b->IsPeriodic() && b->GetPeriod() > 0.0 && (_b1 - _b0) >= b->GetPeriod() * (1.0 - ga::kRelativeRounding);
  _periodB = _periodicB ? b->GetPeriod() : 0.0;
}

double KROCoincidenceCrvCrv::DistanceAt(double a, double& b, bool seeded) const {
  KROMathPoint p;
  _a->Evaluate(a, &p);
  return ProjectOnCurve(_b, p, b, _b0, _b1, seeded, _tol, _periodicB);
}

double KROCoincidenceCrvCrv::MapParam(int i, double a) const {
  const KROCoincidenceRange& r = _ranges[i];
  double w = (r.a1 > r.a0) ? (a - r.a0) / (r.a1 - r.a0) : 0.0;
  double b = r.b0 + w * (r.b1 - r.b0);
  if (_analytic) return b;
  double lo = std::min(r.b0, r.b1), hi = std::max(r.b0, r.b1);
  KROMathPoint p;
  _a->Evaluate(a, &p);
  LocalProjectOnCurve(_b, p, b, _periodicB ? lo - _periodB : lo, _periodicB ? hi + _periodB : hi, _periodicB);
  return b;
}

void KROCoincidenceCrvCrv::Run() {
  _ranges.clear();
  _analytic = RunAnalytic();
  if (!_analytic) RunSubdivided();
  std::sort(_ranges.begin(), _ranges.end(),
            [](const KROCoincidenceRange& x, const KROCoincidenceRange& y) { return x.a0 < y.a0; });
}

bool KROCoincidenceCrvCrv::RunAnalytic() {
  const bool lines = _a->IsATypeOf(KROTypeLine) && _b->IsATypeOf(KROTypeLine);
  const bool circles = _a->IsATypeOf(KROTypeCircle) && _b->IsATypeOf(KROTypeCircle);
  if (lines) {
    const KROLine* la = static_cast<const KROLine*>(_a);
    const KROLine* lb = static_cast<const KROLine*>(_b);
    KROMathPoint oa = la->GetOrigin(), ob = lb->GetOrigin();
    KROMathVector da = la->GetDirection(), db = lb->GetDirection();
    auto distToB = [&](double a) {
      KROMathVector w = (oa + da * a) - ob;
      return (w - db * (w * db)).Norm();
    };
    // The distance to a line is convex along a line: its ends bound it.
    if (distToB(_a0) > _tol || distToB(_a1) > _tol) return true;
    const double k = da * db;  // b = c + k a
    const double c = (oa - ob) * db;
    double lo = (_b0 - c) / k, hi = (_b1 - c) / k;
    if (lo > hi) std::swap(lo, hi);
    double a0 = std::max(_a0, lo), a1 = std::min(_a1, hi);
    if (a1 - a0 <= _tol) return true;
    KROCoincidenceRange r;
    r.a0 = a0;
    r.a1 = a1;
    r.b0 = c + k * a0;
    r.b1 = c + k * a1;
    r.orientation = k > 0.0 ? 1 : -1;
    r.maxGap = std::max(distToB(a0), distToB(a1));
    _ranges.push_back(r);
    return true;
  }
  if (circles) {
    const KROCircle* ca = static_cast<const KROCircle*>(_a);
    const KROCircle* cb = static_cast<const KROCircle*>(_b);
    KROMathAxis xa = ca->GetAxis(), xb = cb->GetAxis();
    double ra = ca->GetRadius(), rb = cb->GetRadius();
    KROMathVector na = xa.GetThirdDirection(), nb = xb.GetThirdDirection();
    double tilt = (na ^ nb).Norm();
    double gapBound = (xa.GetOrigin() - xb.GetOrigin()).Norm() + std::fabs(ra - rb) + std::max(ra, rb) * tilt;
    if (gapBound > _tol) {
      // Not the same circle: decided exactly only when the planes or the
      // radii clearly differ; a near miss goes to sampling.
      return gapBound > 10.0 * _tol;
    }
    const int o = (na * nb) > 0.0 ? 1 : -1;
    KROMathVector ea = xa.GetFirstDirection();
    double phi0 = std::atan2(ea * xb.GetSecondDirection(), ea * xb.GetFirstDirection());
    // Angle on B of the point at angle theta on A: phi = o theta + phi0.
    double t0 = _a0 / ra, t1 = _a1 / ra;
    double p0 = o * t0 + phi0, p1 = o * t1 + phi0;
    if (p0 > p1) std::swap(p0, p1);
    double b0 = _b0 / rb, b1 = _b1 / rb;
    for (int k = -3; k <= 3; ++k) {
      double s = k * KRO2PI;
      double lo = std::max(p0 + s, b0), hi = std::min(p1 + s, b1);
      if ((hi - lo) * rb <= _tol) continue;
      // Back to A: theta = o (phi - s - phi0).
      double ta = o * (lo - s - phi0), tb = o * (hi - s - phi0);
      KROCoincidenceRange r;
      r.orientation = o;
      if (ta <= tb) {
        r.a0 = ta * ra;
        r.a1 = tb * ra;
        r.b0 = lo * rb;
        r.b1 = hi * rb;
      } else {
        r.a0 = tb * ra;
        r.a1 = ta * ra;
        r.b0 = hi * rb;
        r.b1 = lo * rb;
      }
      r.maxGap = gapBound;
      _ranges.push_back(r);
    }
    return true;
  }
  return RunSameConic() || ApartConics();
}

// Two curves running along one line or one circle (see ConicOf), each as
// its kind says (checked at its ends): B's place along the conic read as
// A's (the same or the opposite way, shifted), their common stretches are
// where their ranges of places overlap (by whole turns on a circle). False
// when the conics are not one (decided elsewhere).
bool KROCoincidenceCrvCrv::RunSameConic() {
  ga::ConicTrack ta, tb;
  if (!ga::ConicOf(_a, _a0, _a1, _tol, ta.conic) || !ga::ConicOf(_b, _b0, _b1, _tol, tb.conic)) return false;
  if (ta.conic.line != tb.conic.line || !ta.Follow(_a, _a0, _a1) || !tb.Follow(_b, _b0, _b1)) return false;
  for (double t : {_a0, _a1})
    if (!ta.Holds(t, ga::kFineShare * _tol)) return false;
  for (double t : {_b0, _b1})
    if (!tb.Holds(t, ga::kFineShare * _tol)) return false;
  const ga::ConicView &ka = ta.conic, &kb = tb.conic;
  double gap = 0.0, sense = 1.0, shift = 0.0, scale = 1.0, turn = 0.0;
  if (ka.line) {
    auto off = [&](const KROMathPoint& p) {
      const KROMathVector w = p - ka.p0;
      return (w - ta.e1 * (w * ta.e1)).Norm();
    };
    gap = std::max(off(kb.p0), off(kb.p1));
    sense = tb.e1 * ta.e1 > 0.0 ? 1.0 : -1.0;
    shift = (kb.p0 - ka.p0) * ta.e1;
  } else {
    gap = ka.centre.DistanceTo(kb.centre) + std::fabs(ka.radius - kb.radius) +
          std::max(ka.radius, kb.radius) * (ka.normal ^ kb.normal).Norm();
    sense = ka.normal * kb.normal > 0.0 ? 1.0 : -1.0;
    shift = std::atan2(tb.e1 * ta.e2, tb.e1 * ta.e1);
    scale = ka.radius;
    turn = KRO2PI;
  }
  if (gap > _tol) return false;
  const double rateA = (ta.PlaceOf(_a1) - ta.PlaceOf(_a0)) / (_a1 - _a0);
  const double rateB = (tb.PlaceOf(_b1) - tb.PlaceOf(_b0)) / (_b1 - _b0);
  if (!(std::fabs(rateA) > 0.0) || !(std::fabs(rateB) > 0.0)) return false;
  // Places along A: A's own, and B's read as A's.
  const double sa0 = ta.PlaceOf(_a0), sa1 = ta.PlaceOf(_a1);
  const double sb0 = shift + sense * tb.PlaceOf(_b0), sb1 = shift + sense * tb.PlaceOf(_b1);
  const double aLo = std::min(sa0, sa1), aHi = std::max(sa0, sa1);
  const double bLo = std::min(sb0, sb1), bHi = std::max(sb0, sb1);
  const int turns = turn > 0.0 ? 3 : 0;
  for (int k = -turns; k <= turns; ++k) {
    const double lo = std::max(aLo, bLo + k * turn), hi = std::min(aHi, bHi + k * turn);
    if ((hi - lo) * scale <= _tol) continue;
    auto onA = [&](double s) { return _a0 + (s - sa0) / rateA; };
    auto onB = [&](double s) { return _b0 + (sense * (s - k * turn - shift) - tb.PlaceOf(_b0)) / rateB; };
    KROCoincidenceRange r;
    const bool up = onA(lo) <= onA(hi);
    const double first = up ? lo : hi, last = up ? hi : lo;
    r.a0 = onA(first);
    r.a1 = onA(last);
    r.b0 = onB(first);
    r.b1 = onB(last);
    r.orientation = sense / (rateA * rateB) > 0.0 ? 1 : -1;
    r.maxGap = gap;
    _ranges.push_back(r);
  }
  return true;
}

// Two curves running along lines or circles (see ViewAsConic) that cannot
// share a stretch: a segment with an end off the other's line, circles
// clearly on different planes, centres or radii. True when decided so (no
// range); the others go to the subdivision.
namespace {

// A line and a circle share no stretch when every point of the line within
// tol of the circle crosses it steeply: the line leaves the circle's plane
// steeply, or, seen along the circle's normal, passes the centre at a
// distance h with h + tol <= R cos(steep) (the circle's tangent at every
// near point then makes at least the steep angle with the line), or misses
// the circle by more than tol (h > R + tol).
bool LineCrossesCircle(const ga::ConicView& line, const ga::ConicView& circle, double tol) {
  const KROMathVector d = (line.p1 - line.p0) / line.p0.DistanceTo(line.p1);
  const KROMathVector& n = circle.normal;
  const double out = std::fabs(d * n);
  if (out >= std::sin(kSteep)) return true;
  const KROMathVector dp = (d - n * (d * n)) / std::sqrt(std::max(ga::kDivisionGuard, 1.0 - out * out));
  KROMathVector w = circle.centre - line.p0;
  w = w - n * (w * n);
  const double h = (w - dp * (w * dp)).Norm();
  return h + tol <= circle.radius * std::cos(kSteep) || h > circle.radius + tol;
}

}  // namespace

bool KROCoincidenceCrvCrv::ApartConics() const {
  ga::ConicView ka, kb;
  if (!ga::ViewAsConic(_a, _a0, _a1, _tol, ka) || !ga::ViewAsConic(_b, _b0, _b1, _tol, kb)) return false;
  if (ka.line != kb.line) return LineCrossesCircle(ka.line ? ka : kb, ka.line ? kb : ka, _tol);
  if (ka.line) {
    const double len = kb.p0.DistanceTo(kb.p1);
    const KROMathVector db = (kb.p1 - kb.p0) / len;
    auto distToB = [&](const KROMathPoint& p) {
      const KROMathVector w = p - kb.p0;
      return (w - db * (w * db)).Norm();
    };
    return distToB(ka.p0) > _tol || distToB(ka.p1) > _tol;
  }
  const double gapBound = ka.centre.DistanceTo(kb.centre) + std::fabs(ka.radius - kb.radius) +
                          std::max(ka.radius, kb.radius) * (ka.normal ^ kb.normal).Norm();
  return gapBound > 10.0 * _tol;
}

void KROCoincidenceCrvCrv::RunSubdivided() {
  // Distances are measured to B over its maximal limits, and a point is on
  // B's range when its match lies within B's limits: the ends of a range are
  // then exact where A leaves B's range.
  KROCrvLimits ml;
  _b->GetMaxLimits(ml);
  // Beyond B's range by its own length at most: a point matched farther out
  // is off the range all the same.
  const double ext = _b1 - _b0;
  const double m0 = std::min(std::max(ml.GetLowValue(), _b0 - ext), _b0);
  const double m1 = std::max(std::min(ml.GetHighValue(), _b1 + ext), _b1);
  const double pt = ga::kRelativeRounding * (1.0 + std::fabs(_b0) + std::fabs(_b1));
  // The match lies in B's range: strictly inside, or at an end with the
  // point on the inner side of the plane normal to B there.
  auto matchIn = [&](double b, const KROMathPoint& p) {
    if (_periodicB) return true;
    if (b < _b0 - pt || b > _b1 + pt) return false;
    for (int end = 0; end < 2; ++end) {
      double e = end == 0 ? _b0 : _b1;
      if (std::fabs(b - e) > pt) continue;
      KROMathPoint q;
      KROMathVector d;
      _b->Evaluate(e, &q, &d);
      double side = (p - q) * d;
      if ((end == 0 && side < 0.0) || (end == 1 && side > 0.0)) return false;
    }
    return true;
  };
  // Only the stretches of B whose fat segments come within the tolerance
  // are searched: far points are answered at once, near ones by local
  // projections on those stretches.
  const ga::CurveNearness near(_b, m0, m1, _tol);
  // A curve may pass through one place at several parameters (a pline
  // along a closed direction of its surface without being periodic itself):
  // a match found outside B's range is looked for again inside it.
  std::unique_ptr<ga::CurveNearness> nearIn;
  if (!_periodicB && (m0 < _b0 || m1 > _b1)) nearIn.reset(new ga::CurveNearness(_b, _b0, _b1, _tol));
  auto distance = [&](double a, double& b, bool seeded) {
    KROMathPoint p;
    _a->Evaluate(a, &p);
    if (seeded) {
      double bb = b;
      double d = LocalProjectOnCurve(_b, p, bb, m0, m1, _periodicB);
      if (d >= 0.0 && d <= _tol && (!nearIn || (bb >= _b0 - pt && bb <= _b1 + pt))) {
        b = bb;
        return d;
      }
    }
    double bb = b;
    double d = near.DistanceWithin(p, _tol, bb);
    if (nearIn && d <= _tol && (bb < _b0 - pt || bb > _b1 + pt)) {
      double bi = b;
      const double di = nearIn->DistanceWithin(p, _tol, bi);
      if (di <= _tol) {
        bb = bi;
        d = di;
      }
    }
    if (d <= _tol) b = bb;
    return d;
  };
  double seed = 0.5 * (_b0 + _b1);
  auto on = [&](double a, bool seeded) {
    double d = distance(a, seed, seeded);
    return d >= 0.0 && d <= _tol && matchIn(seed, _a->EvalPoint(a));
  };
  const KROCrvLimits lb(_b0, _b1);
  // Classified against B's range: boxes tested against its fat segments,
  // whole pieces by the hull-bounded largest distance.
  const ga::CurveNearness nearB(_b, _b0, _b1, _tol);
  const ga::CurvePieces piecesA(_a, _a0, _a1, _tol);
  StretchTests tests;
  tests.at = [&](double a) { return on(a, true); };
  const ga::ParamObject objA = ga::ParamObject::Curve(_a, _a0, _a1), objB = ga::ParamObject::Curve(_b, _b0, _b1);
  const ga::PieceSide sideA(objA, _tol), sideB(objB, _tol);
  tests.near = [&](const ga::CurvePiece& p, const ga::HullBox& box, double d) {
    if (!nearB.MayBeWithin(box.Centre(), d + 0.5 * box.Diagonal())) return false;
    return ga::MayComeWithin(sideA, {p, {}, p.depth}, sideB, d);
  };
  const double bendingB = ga::CurveBending(_b, _b0, _b1);
  // Not near an end of either curve, where a steep touch still counts.
  const KROMathPoint endsAB[4] = {_a->EvalPoint(_a0), _a->EvalPoint(_a1), _b->EvalPoint(_b0), _b->EvalPoint(_b1)};
  tests.crosses = [&](const ga::CurvePieces& pieces, const ga::CurvePiece& p, const ga::HullBox& box, double d) {
    ga::HullBox grown = box;
    grown.Grow(2.0 * d);
    for (const KROMathPoint& e : endsAB) {
      ga::HullBox pt;
      pt.Add(e);
      if (grown.Meets(pt)) return false;
    }
    return nearB.CrossesOnly(box, d, pieces.Tangents(p), kSteep);
  };
  tests.within = [&](const ga::CurvePieces& pieces, const ga::CurvePiece& p, double d) {
    return ga::PieceWithinCurve(pieces, p, nearB, bendingB, d);
  };
  std::vector<std::pair<double, double>> ranges = OnRanges(piecesA, _a0, _a1, _tol, tests);
  for (const auto& iv : ranges) {
    if (Length3D(_a, iv.first, iv.second) <= _tol) continue;  // a touching point, not an overlap
    KROCoincidenceRange r;
    r.a0 = iv.first;
    r.a1 = iv.second;
    double b = 0.5 * (_b0 + _b1);
    distance(r.a0, b, false);
    r.b0 = b;
    // Follow the range to its end so that periodic parameters stay continuous.
    const int n = 16;
    for (int i = 1; i <= n; ++i) distance(r.a0 + (r.a1 - r.a0) * i / n, b, true);
    r.b1 = b;
    double am = 0.5 * (r.a0 + r.a1), bmid = 0.5 * (r.b0 + r.b1);
    distance(am, bmid, true);
    KROMathVector ta, tb;
    KROMathPoint p;
    _a->Evaluate(am, &p, &ta);
    _b->Evaluate(bmid, &p, &tb);
    r.orientation = (ta * tb) >= 0.0 ? 1 : -1;
    // Curves crossing at an angle keep within the tolerance over a stretch
    // of 2 tol / sin(angle): a crossing, not a common stretch.
    const double sinAngle = (ta ^ tb).Norm() / std::max(ta.Norm() * tb.Norm(), ga::kDivisionGuard);
    if (0.5 * Length3D(_a, r.a0, r.a1) * sinAngle > 0.5 * _tol) continue;
    if (!ga::CurveWithinCurve(_a, KROCrvLimits(r.a0, r.a1), _b, lb, _tol * (1.0 + ga::kAccumulatedRounding))) continue;
    double seed2 = r.b0;
    r.maxGap = MaxGap(r.a0, r.a1, [&](double a, bool s) { return distance(a, seed2, s); });
    // A tangent touch is within the tolerance over a stretch too, but the
    // gap grows from its middle: coincident pieces keep a far smaller gap
    // over most of the range.
    // A tangent touch is within the tolerance over a stretch too, but that
    // stretch ends inside both curves on both sides and the gap grows from
    // its middle; coincident pieces keep a far smaller gap over most of it.
    auto atEnd = [&](double a) {
      KROMathPoint p = _a->EvalPoint(a);
      return p.DistanceTo(_a->EvalPoint(_a0)) <= _tol || p.DistanceTo(_a->EvalPoint(_a1)) <= _tol ||
             p.DistanceTo(_b->EvalPoint(_b0)) <= _tol || p.DistanceTo(_b->EvalPoint(_b1)) <= _tol;
    };
    double seed3 = r.b0;
    StretchTests close = tests;
    close.at = [&](double a) {
      const double d = distance(a, seed3, true);
      return d >= 0.0 && d <= 0.1 * _tol;
    };
    if (!atEnd(r.a0) && !atEnd(r.a1) && !MostlyClose(_a, r.a0, r.a1, 0.1 * _tol, close)) continue;
    _ranges.push_back(r);
  }
}

// ================================================================ curve/surface

KROCoincidenceCrvSur::KROCoincidenceCrvSur(const KROCurve* c, const KROCrvLimits& lc, const KROSurface* s,
                                           const KROSurLimits& box, double tolerance)
    : _c(c), _s(s) {
  KROCrvLimits l = LimitsOr(c, lc);
  _t0 = l.GetLowValue();
  _t1 = l.GetHighValue();
  _box = LimitsOr(s, box);
  _tol = tolerance > 0.0 ? tolerance : ResolutionOf(c);
}

double KROCoincidenceCrvSur::DistanceAt(double t, double& u, double& v, bool seeded) const {
  KROMathPoint p;
  _c->Evaluate(t, &p);
  return ProjectOnSurface(_s, p, u, v, _box, seeded, _tol);
}

void KROCoincidenceCrvSur::Run() {
  _ranges.clear();
  _short.clear();
  _whole = false;
  _analyticOn = false;
  _analytic = RunAnalytic();
  // Decided apart: nothing. Otherwise sampling finds the ranges (for a
  // curve decided on the surface, only the box clips it).
  if (_analytic && !_analyticOn) return;
  KROFlatView flat;
  if (_analyticOn && FlatOf(_s, flat)
          ? PlaneStretches(_c, _t0, _t1, _s, _box, _tol, _gapBound, _ranges, _short)
          : _analyticOn && IsoStretches(_c, _t0, _t1, _s, _box, _tol, _gapBound, _ranges, _short)) {
    _whole = true;
    return;
  }
  _ranges.clear();
  _short.clear();
  RunSubdivided();
}

// Decides in closed form whether the whole curve lies on the whole
// surface; true when decided (the sampled pass then only clips by the box,
// or finds nothing when the answer is no).
bool KROCoincidenceCrvSur::RunAnalytic() {
  // A plane, or an offset of one (the same plane moved along its normal).
  KROFlatView flat;
  const bool plane = FlatOf(_s, flat), cyl = _s->IsATypeOf(KROTypeCylinder),
             sphere = _s->IsATypeOf(KROTypeSphere), torus = _s->IsATypeOf(KROTypeTorus),
             cone = _s->IsATypeOf(KROTypeCone);
  if (!plane && !cyl && !sphere && !torus && !cone) return false;
  ga::ConicView k;
  if (!ga::ConicOf(_c, _t0, _t1, _tol, k)) return false;
  if (torus) return TorusOn(k) || TorusApart(k);
  if (cone) return ConeOn(k);
  double gapBound = 0.0;
  bool never = false;
  if (k.line) {
    const KROMathPoint p0 = k.p0, p1 = k.p1;
    if (plane) {
      gapBound = std::max(std::fabs(flat.Height(p0)), std::fabs(flat.Height(p1)));
    } else if (cyl) {
      const KROCylinder* cy = static_cast<const KROCylinder*>(_s);
      KROMathAxis ax = cy->GetAxis();
      auto radial = [&](const KROMathPoint& p) {
        KROMathVector w = p - ax.GetOrigin();
        return (w - ax.GetThirdDirection() * (w * ax.GetThirdDirection())).Norm();
      };
      const KROMathPoint pm(0.5 * (p0.GetX() + p1.GetX()), 0.5 * (p0.GetY() + p1.GetY()), 0.5 * (p0.GetZ() + p1.GetZ()));
      gapBound = std::max(std::fabs(radial(p0) - cy->GetRadius()), std::fabs(radial(p1) - cy->GetRadius()));
      gapBound = std::max(gapBound, std::fabs(radial(pm) - cy->GetRadius()));
      // A line not parallel to the axis leaves the cylinder.
      if (((p1 - p0) ^ ax.GetThirdDirection()).Norm() > _tol) never = true;
    } else {
      never = true;  // no segment longer than the tolerance lies on a sphere
    }
  } else {
    const double r = k.radius;
    const KROMathPoint c = k.centre;
    const KROMathVector n = k.normal;
    if (plane) {
      gapBound = std::fabs(flat.Height(c)) + r * (n ^ flat.normal).Norm();
    } else if (cyl) {
      const KROCylinder* cy = static_cast<const KROCylinder*>(_s);
      KROMathAxis ax = cy->GetAxis();
      KROMathVector w = c - ax.GetOrigin();
      double off = (w - ax.GetThirdDirection() * (w * ax.GetThirdDirection())).Norm();
      gapBound = off + std::fabs(r - cy->GetRadius()) + r * (n ^ ax.GetThirdDirection()).Norm();
    } else {
      const KROSphere* sp = static_cast<const KROSphere*>(_s);
      KROMathVector w = c - sp->GetCenter();
      double along = w * n;
      double off = (w - n * along).Norm();
      gapBound = off + std::fabs(std::sqrt(along * along + r * r) - sp->GetRadius());
    }
  }
  if (never) return true;
  if (gapBound > _tol) {
    // Clearly apart: decided. Near misses go to sampling.
    return gapBound > 10.0 * _tol;
  }
  _analyticOn = true;
  _gapBound = gapBound;
  return true;
}

// A line or a circle against a cone, decided as for a cylinder: a line
// lies on it only along a generatrix (through the apex), a circle only as
// a parallel (centred on the axis, square to it, of the cone's radius at
// its height). The bound of the gap adds the distances of the curve's
// points, centre and plane from those; true when decided (on, or clearly
// apart); near misses go to the subdivision.
bool KROCoincidenceCrvSur::ConeOn(const ga::ConicView& k) {
  const KROCone* cone = static_cast<const KROCone*>(_s);
  const KROMathAxis ax = cone->GetAxis();
  const KROMathVector a(ax.GetThirdDirection());
  const double r0 = cone->GetRadius(), alpha = cone->GetHalfAngle();
  const double ca = std::cos(alpha), ta = std::tan(alpha);
  if (!(std::fabs(ta) > ga::kDegenerateRatio)) return false;
  // The distance of a point to the cone, in its half-plane through the axis.
  auto gap = [&](const KROMathPoint& q) {
    const KROMathVector w = q - ax.GetOrigin();
    const double z = w * a;
    return std::fabs((w - a * z).Norm() - std::fabs(r0 + z * ta)) * ca;
  };
  double gapBound = 0.0;
  bool never = false;
  if (k.line) {
    const KROMathPoint pm(0.5 * (k.p0.GetX() + k.p1.GetX()), 0.5 * (k.p0.GetY() + k.p1.GetY()),
                          0.5 * (k.p0.GetZ() + k.p1.GetZ()));
    gapBound = std::max(std::max(gap(k.p0), gap(k.p1)), gap(pm));
    // A line missing the apex leaves the cone.
    const KROMathPoint apex = ax.GetOrigin() + a * (-r0 / ta);
    const KROMathVector d = (k.p1 - k.p0) / k.p0.DistanceTo(k.p1);
    if (((apex - k.p0) ^ d).Norm() > _tol) never = true;
  } else {
    const KROMathVector w = k.centre - ax.GetOrigin();
    const double z = w * a;
    gapBound = (w - a * z).Norm() + std::fabs(k.radius - std::fabs(r0 + z * ta)) * ca + k.radius * (k.normal ^ a).Norm();
  }
  if (never) return true;
  if (gapBound > _tol) return gapBound > 10.0 * _tol;
  _analyticOn = true;
  _gapBound = gapBound;
  return true;
}

// A circle lying whole on a torus as a parallel (centred on the axis,
// square to it, at a height and radius on the tube's circle) or a meridian
// (in a plane through the axis, centred on the centre circle, of the tube's
// radius): decided on, the gap bound summing the distances from those. True
// when so decided.
bool KROCoincidenceCrvSur::TorusOn(const ga::ConicView& k) {
  if (k.line) return false;
  const KROTorus* torus = static_cast<const KROTorus*>(_s);
  const KROMathAxis ax = torus->GetAxis();
  const KROMathVector a(ax.GetThirdDirection());
  const double R = torus->GetMajorRadius(), m = torus->GetMinorRadius(), r = k.radius;
  const KROMathVector w = k.centre - ax.GetOrigin();
  const double z = w * a, off = (w - a * z).Norm();
  const double parallel = off + r * (k.normal ^ a).Norm() + std::fabs(std::hypot(r - R, z) - m);
  const double meridian = r * std::fabs(k.normal * a) + std::fabs(k.normal * w) + std::fabs(z) + std::fabs(off - R) +
                          std::fabs(r - m);
  const double gapBound = std::min(parallel, meridian);
  if (gapBound > _tol) return false;
  _analyticOn = true;
  _gapBound = gapBound;
  return true;
}

// A line or a circle against a torus: no line lies on a torus, and a
// circle that does not lie on it whole meets it at finitely many points, so
// one point of the circle clearly off the torus (ten tolerances) decides
// that nothing is shared. True when so decided; a circle near the torus
// everywhere it is read goes to the subdivision.
bool KROCoincidenceCrvSur::TorusApart(const ga::ConicView& k) const {
  if (k.line) return true;
  const KROTorus* torus = static_cast<const KROTorus*>(_s);
  const KROMathAxis ax = torus->GetAxis();
  const KROMathVector a(ax.GetThirdDirection());
  const double R = torus->GetMajorRadius(), m = torus->GetMinorRadius();
  auto gap = [&](const KROMathPoint& q) {
    const KROMathVector w = q - ax.GetOrigin();
    const double z = w * a;
    return std::fabs(std::hypot((w - a * z).Norm() - R, z) - m);
  };
  for (double share : {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0})
    if (gap(_c->EvalPoint(_t0 + (_t1 - _t0) * share)) > 10.0 * _tol) return true;
  return false;
}

void KROCoincidenceCrvSur::RunSubdivided() {
  // Distances are measured to the surface over its maximal limits, and a
  // point is on the box when its match lies in it (by whole periods): the
  // ends of a range are then exact where the curve leaves the box.
  KROSurLimits ml;
  _s->GetMaxLimits(ml);
  ml.Widen(_box);
  // On a plane or an offset of one the foot and its distance are in
  // closed form (the projection answers the same, by iterations), while the
  // foot lies within the maximal limits.
  KROFlatView flat;
  const bool isFlat = FlatOf(_s, flat);
  auto distance = [&](double t, double& u, double& v, bool seeded) {
    KROMathPoint p;
    _c->Evaluate(t, &p);
    double fu = 0.0, fv = 0.0;
    if (isFlat && flat.Params(p, fu, fv) && fu >= ml.GetUMin() && fu <= ml.GetUMax() && fv >= ml.GetVMin() &&
        fv <= ml.GetVMax()) {
      u = fu;
      v = fv;
      return std::fabs(flat.Height(p));
    }
    return ProjectOnSurface(_s, p, u, v, ml, seeded, _tol);
  };
  const double pt = ga::kRelativeRounding * (1.0 + std::fabs(_box.GetUMax()) + std::fabs(_box.GetVMax()));
  double u = 0.5 * (_box.GetUMin() + _box.GetUMax()), v = 0.5 * (_box.GetVMin() + _box.GetVMax());
  auto on = [&](double t, bool seeded) {
    double d = distance(t, u, v, seeded);
    double uu = u, vv = v;
    if (!(d >= 0.0 && d <= _tol && InBoxModPeriod(_s, _box, uu, vv, pt))) return false;
    // On a side of the maximal limits, the point must lie on the inner side
    // of the surface's border there.
    // A seam of a periodic direction is no side.
    const bool closedU =
        _s->IsUPeriodic() && ml.GetUMax() - ml.GetUMin() >= _s->GetUPeriod() * (1.0 - ga::kRelativeRounding);
    const bool closedV =
        _s->IsVPeriodic() && ml.GetVMax() - ml.GetVMin() >= _s->GetVPeriod() * (1.0 - ga::kRelativeRounding);
    const bool atU0 = !closedU && std::fabs(u - ml.GetUMin()) <= pt;
    const bool atU1 = !closedU && std::fabs(u - ml.GetUMax()) <= pt;
    const bool atV0 = !closedV && std::fabs(v - ml.GetVMin()) <= pt;
    const bool atV1 = !closedV && std::fabs(v - ml.GetVMax()) <= pt;
    if (atU0 || atU1 || atV0 || atV1) {
      KROMathPoint q, p;
      KROMathVector su, sv;
      _s->Evaluate(u, v, &q, &su, &sv);
      _c->Evaluate(t, &p);
      const KROMathVector w = p - q;
      // Beyond the border by more than the rounding of the points'
      // coordinates: a curve lying along the border (an edge on a patch's
      // border row of poles, placed off the axes) strays to either side of
      // it by rounding, and was cut there into slivers.
      const double slack =
          ga::kRelativeRounding * (1.0 + std::fabs(p.GetX()) + std::fabs(p.GetY()) + std::fabs(p.GetZ()));
      const auto outward = [&](const KROMathVector& d) {
        const double n = d.Norm();
        return n > 0.0 ? (w * d) / n : 0.0;
      };
      if ((atU0 && outward(su) < -slack) || (atU1 && outward(su) > slack) || (atV0 && outward(sv) < -slack) ||
          (atV1 && outward(sv) > slack))
        return false;
    }
    return true;
  };
  // Classified against the surface over the box: boxes tested against its
  // spans' hulls, whole pieces by the hull-bounded largest distance.
  const ga::SurfacePieces spansS(_s, _box.GetUMin(), _box.GetUMax(), _box.GetVMin(), _box.GetVMax(), _tol);
  std::vector<ga::HullBox> boxesS;
  for (const ga::SurfacePiece& p : spansS.Spans()) boxesS.push_back(spansS.Box(p));
  const ga::CurvePieces piecesC(_c, _t0, _t1, _tol);
  StretchTests tests;
  auto nearBoxes = [&](const ga::HullBox& box, double d) {
    ga::HullBox grown = box;
    grown.Grow(d);
    for (const ga::HullBox& b : boxesS)
      if (grown.Meets(b)) return true;
    return false;
  };
  const ga::ParamObject objC = ga::ParamObject::Curve(_c, _t0, _t1);
  const ga::ParamObject objS =
      ga::ParamObject::Surface(_s, _box.GetUMin(), _box.GetUMax(), _box.GetVMin(), _box.GetVMax());
  const ga::PieceSide sideC(objC, _tol), sideS(objS, _tol);
  // Against a plane (or its offset) the heights of the piece's hull over
  // it bound the piece's: a piece whose hull stays farther than d on one
  // side is apart, without the general search.
  auto flatApart = [&](const ga::CurvePiece& p, double d) {
    const double margin = piecesC.Margin(p);
    double lo = 0.0, hi = 0.0;
    bool first = true;
    for (const KROMathPoint& q : piecesC.Points(p)) {
      const double h = flat.Height(q);
      lo = first ? h : std::min(lo, h);
      hi = first ? h : std::max(hi, h);
      first = false;
    }
    return !first && (lo - margin > d || hi + margin < -d);
  };
  tests.near = [&](const ga::CurvePiece& p, const ga::HullBox& box, double d) {
    if (isFlat) return nearBoxes(box, d) && !flatApart(p, d);
    return nearBoxes(box, d) && ga::MayComeWithin(sideC, {p, {}, p.depth}, sideS, d);
  };
  // A point farther than the tolerance from every span's hull is off
  // without a projection.
  auto mayBeOn = [&](double t, double d) {
    ga::HullBox box;
    box.Add(_c->EvalPoint(t));
    return nearBoxes(box, d);
  };
  tests.at = [&](double t) { return mayBeOn(t, _tol) && on(t, true); };
  const double bendingS = ga::SurfaceBending(_s, _box);
  // Steep crossings of flat enough spans, away from the curve's ends.
  std::vector<ga::DirectionCone> normalsS;
  for (const ga::SurfacePiece& p : spansS.Spans()) normalsS.push_back(spansS.Normals(p));
  const KROMathPoint endsC[2] = {_c->EvalPoint(_t0), _c->EvalPoint(_t1)};
  tests.crosses = [&](const ga::CurvePieces& pieces, const ga::CurvePiece& p, const ga::HullBox& box, double d) {
    ga::HullBox grown = box;
    grown.Grow(2.0 * d);
    for (const KROMathPoint& e : endsC) {
      ga::HullBox pt;
      pt.Add(e);
      if (grown.Meets(pt)) return false;
    }
    const ga::DirectionCone t = pieces.Tangents(p);
    if (t.full) return false;
    grown = box;
    grown.Grow(d);
    for (size_t k = 0; k < boxesS.size(); ++k) {
      if (!grown.Meets(boxesS[k])) continue;
      const ga::DirectionCone& n = normalsS[k];
      if (n.full) return false;
      // The tangents stay within 90 - kSteep degrees of the normals.
      const double phi = std::acos(std::min(1.0, std::fabs(n.axis * t.axis)));
      if (phi + n.halfAngle + t.halfAngle > 0.5 * M_PI - kSteep) return false;
    }
    return true;
  };
  std::function<bool(const KROMathPoint&)> pointNear = [&](const KROMathPoint& q) {
    ga::HullBox box;
    box.Add(q);
    return nearBoxes(box, _tol);
  };
  tests.within = [&](const ga::CurvePieces& pieces, const ga::CurvePiece& p, double d) {
    return ga::PieceWithinSurface(pieces, p, _s, _box, bendingS, d, pointNear);
  };
  std::vector<std::pair<double, double>> ranges = OnRanges(piecesC, _t0, _t1, _tol, tests);
  for (const auto& iv : ranges) {
    if (Length3D(_c, iv.first, iv.second) <= _tol) continue;
    KROCoincidenceSurRange r;
    r.a0 = iv.first;
    r.a1 = iv.second;
    double uu = 0.5 * (_box.GetUMin() + _box.GetUMax()), vv = 0.5 * (_box.GetVMin() + _box.GetVMax());
    distance(r.a0, uu, vv, false);
    InBoxModPeriod(_s, _box, uu, vv, pt);
    r.u0 = uu;
    r.v0 = vv;
    const int n = 16;
    for (int i = 1; i <= n; ++i) distance(r.a0 + (r.a1 - r.a0) * i / n, uu, vv, true);
    r.u1 = uu;
    r.v1 = vv;
    {
      // A curve crossing the surface at an angle keeps within the tolerance
      // over a stretch of 2 tol / sin(angle): a crossing, not a common one.
      double tm = 0.5 * (r.a0 + r.a1), um = r.u0, vm = r.v0;
      distance(tm, um, vm, true);
      KROMathPoint p;
      KROMathVector t;
      KROMathDirection n;
      _c->Evaluate(tm, &p, &t);
      if (_s->EvaluateNormal(um, vm, n) && t.Norm() > 0.0) {
        const double sinAngle = std::fabs(t * KROMathVector(n.GetX(), n.GetY(), n.GetZ())) / t.Norm();
        if (0.5 * Length3D(_c, r.a0, r.a1) * sinAngle > 0.5 * _tol) continue;
      }
    }
    const ga::CurvePieces rangePieces(_c, r.a0, r.a1, _tol);
    bool within = true;
    for (const ga::CurvePiece& p : rangePieces.Spans())
      within = within && ga::PieceWithinSurface(rangePieces, p, _s, _box, bendingS,
                                                _tol * (1.0 + ga::kAccumulatedRounding), pointNear);
    if (!within) continue;
    double su = r.u0, sv = r.v0;
    r.maxGap = MaxGap(r.a0, r.a1, [&](double t, bool s) { return distance(t, su, sv, s); });
    auto atEnd = [&](double t, double u, double v) {
      KROMathPoint p = _c->EvalPoint(t);
      if (p.DistanceTo(_c->EvalPoint(_t0)) <= _tol || p.DistanceTo(_c->EvalPoint(_t1)) <= _tol) return true;
      double uu = u, vv = v;
      InBoxModPeriod(_s, _box, uu, vv, pt);
      const double e = ga::kAccumulatedRounding * (1.0 + std::fabs(uu) + std::fabs(vv));
      return uu - _box.GetUMin() <= e || _box.GetUMax() - uu <= e || vv - _box.GetVMin() <= e ||
             _box.GetVMax() - vv <= e;
    };
    double su2 = r.u0, sv2 = r.v0;
    StretchTests close = tests;
    close.at = [&](double t) {
      if (!mayBeOn(t, 0.1 * _tol)) return false;
      const double d = distance(t, su2, sv2, true);
      return d >= 0.0 && d <= 0.1 * _tol;
    };
    if (!atEnd(r.a0, r.u0, r.v0) && !atEnd(r.a1, r.u1, r.v1) && !MostlyClose(_c, r.a0, r.a1, 0.1 * _tol, close))
      continue;
    _ranges.push_back(r);
  }
}

}  // namespace kro_platform
