// Where a conic solution lies inside the boxes of both surfaces: the 3D
// window worth looking at, and the stretches of its parameter inside the
// parameter boxes, decided exactly.
#include <IntAna_IntConicQuad.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "KROMathBox.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "intersection/analytic/KROSurSurConics.h"

namespace kro_platform {

namespace {
void PlaneCrossings(const SurSurConics::Conic& c, const gp_Pln& pl, double lo, double hi, std::vector<double>& out);
}  // namespace

KROMathBox SurSurConics::CommonBox(const KROSSBox& box) const {
  for (const auto& known : commonBoxes)
    if (std::equal(box.low, box.low + 4, known.first.low) && std::equal(box.high, box.high + 4, known.first.high))
      return known.second;
  KROMathBox b[2];
  for (int k = 0; k < 2; ++k) {
    KROSurLimits l(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
    s[k]->GetBoundingBox(b[k], &l);
  }
  commonBoxes.push_back({box, b[0].Intersection(b[1])});
  return commonBoxes.back().second;
}

void SurSurConics::Domain(const Conic& c, const KROSSBox& box, double& lo, double& hi) const {
  if (c.periodic) {
    lo = 0.0;
    hi = KRO2PI;
    return;
  }
  KROMathBox common = CommonBox(box);
  if (common.IsEmpty()) {
    lo = hi = 0.0;
    return;
  }
  common.Inflate(ga::kNearSolution * res + ga::kFineShare * common.GetDiagonalLength());
  if (c.type == KROConicKind::Line) {
    // Clip the line to the box.
    lo = -KROMathInfinite;
    hi = KROMathInfinite;
    gp_Pnt o = c.lin.Location();
    gp_Dir d = c.lin.Direction();
    for (int i = 0; i < 3; ++i) {
      double oi = o.Coord(i + 1), di = d.Coord(i + 1);
      double bmin = common.GetMin(i), bmax = common.GetMax(i);
      if (std::fabs(di) < ga::kDoubleRounding) {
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
  // Parabola, hyperbola: the box is the meet of six half-spaces, and the
  // conic passes from inside to outside of one only where it crosses that
  // side's plane: every stretch inside lies between the first and the last
  // crossing of the six planes (the conic's vertex, at 0, may lie far
  // outside while its branches cross the box).
  lo = hi = 0.0;
  std::vector<double> crossings;
  for (int i = 0; i < 3; ++i) {
    const gp_Dir normal(i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0);
    for (double side : {common.GetMin(i), common.GetMax(i)}) {
      gp_XYZ at(0.0, 0.0, 0.0);
      at.SetCoord(i + 1, side);
      PlaneCrossings(c, gp_Pln(gp_Pnt(at), normal), -KROMathInfinite, KROMathInfinite, crossings);
    }
  }
  if (crossings.empty()) return;  // an unbounded branch never crossing the box's sides misses it
  const auto range = std::minmax_element(crossings.begin(), crossings.end());
  lo = *range.first;
  hi = *range.second;
}

std::vector<std::pair<double, double>> SurSurConics::Intervals(const Conic& c, const KROSSBox& box,
                                                               bool splitAtSingular) const {
  std::vector<std::pair<double, double>> out;
  bool known = false;
  for (const KnownIntervals& k : knownIntervals)
    if (k.conic == &c && std::equal(box.low, box.low + 4, k.box.low) &&
        std::equal(box.high, box.high + 4, k.box.high)) {
      out = k.intervals;
      known = true;
      break;
    }
  if (!known) {
    out = BoxIntervals(c, box);
    knownIntervals.push_back({&c, box, out});
  }
  // Split at the crossings of other conics when asked (a curve crosses
  // the poles it reaches).
  std::vector<double> cuts;
  if (splitAtSingular) cuts.insert(cuts.end(), c.singular.begin(), c.singular.end());
  for (double tq : cuts) {
    for (size_t k = 0; k < out.size(); ++k) {
      for (double shift : {0.0, -KRO2PI, KRO2PI}) {
        double t = tq + (c.periodic ? shift : 0.0);
        if (t > out[k].first + ga::kRelativeRounding && t < out[k].second - ga::kRelativeRounding) {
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

std::vector<std::pair<double, double>> SurSurConics::BoxIntervals(const Conic& c, const KROSSBox& box) const {
  std::vector<std::pair<double, double>> out;
  double lo, hi;
  Domain(c, box, lo, hi);
  if (!(hi > lo)) return out;
  // Boxes covering both whole surfaces hold every point of the conic. A
  // blend's maximal limits bound a piece of its elementary carrier (less
  // than a turn, a stretch along the axis): its box never covers the
  // carrier.
  bool whole = true;
  for (int k = 0; k < 2 && whole; ++k) {
    if (s[k]->IsATypeOf(KROTypeFilletSurface)) whole = false;
    const KROSurLimits& ml = _pair.maxLimits[k];
    const double mlo[2] = {ml.GetUMin(), ml.GetVMin()}, mhi[2] = {ml.GetUMax(), ml.GetVMax()};
    for (int q = 0; q < 2 && whole; ++q) {
      const bool periodic = q == 0 ? s[k]->IsUPeriodic() : s[k]->IsVPeriodic();
      const double period = q == 0 ? s[k]->GetUPeriod() : s[k]->GetVPeriod();
      const double l = box.low[2 * k + q], h = box.high[2 * k + q];
      const double eps = ga::kRelativeRounding * (1.0 + std::fabs(mlo[q]) + std::fabs(mhi[q]));
      whole = (periodic && period > 0.0 && h - l >= period - eps) || (l <= mlo[q] + eps && h >= mhi[q] - eps);
    }
  }
  if (whole) {
    out.push_back({lo, hi});
  } else if (!LineIntervals(c, box, lo, hi, out)) {
    CrossingIntervals(c, box, lo, hi, out);
  }
  return out;
}

// A line whose parameters on both surfaces run affinely along it (planes,
// rulings of cylinders and cones): its stretch inside the box is the
// intersection of the parameter windows, solved exactly. False when the
// parameters are not affine along it.
bool SurSurConics::LineIntervals(const Conic& c, const KROSSBox& box, double lo, double hi,
                                 std::vector<std::pair<double, double>>& out) const {
  if (c.type != KROConicKind::Line) return false;
  // Parameters in closed form, unbounded (the ends may lie beyond the
  // surfaces' limits), continuous along the line.
  KROUV4 x0 = {0, 0, 0, 0}, xm, x1;
  auto params = [&](double t, KROUV4& x, bool seeded) {
    const KROMathPoint p = ToKRO(Value(c, t));
    for (int k = 0; k < 2; ++k)
      if (!_pair.inverse[k].Params(p, x[2 * k], x[2 * k + 1], seeded)) return false;
    return true;
  };
  if (!params(lo, x0, false)) return false;
  xm = x0;
  x1 = x0;
  if (!params(0.5 * (lo + hi), xm, true) || !params(hi, x1, true)) return false;
  double a = lo, b = hi;
  for (int q = 0; q < 4; ++q) {
    const double scale = 1.0 + std::fabs(x0[q]) + std::fabs(x1[q]);
    if (std::fabs(xm[q] - 0.5 * (x0[q] + x1[q])) > ga::kRelativeRounding * scale) return false;  // not affine
    const KROSurface* sf = s[q / 2];
    const bool periodic = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
    const double slope = (x1[q] - x0[q]) / (hi - lo);
    if (std::fabs(x1[q] - x0[q]) <= ga::kRelativeRounding * scale) {
      // Constant along the line: in the window (by whole periods) or not.
      // (The other parameter of the surface is put in its window: only this
      // one is tested.)
      const int k = q / 2, other = q % 2 == 0 ? q + 1 : q - 1;
      KROSurLimits bk(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
      KROUV4 y = x0;
      y[other] = 0.5 * (box.low[other] + box.high[other]);
      double u = y[2 * k], v = y[2 * k + 1];
      if (!InBoxModPeriod(sf, bk, u, v, ga::kRelativeRounding * scale)) return true;  // never inside: no stretch
      continue;
    }
    if (periodic) return false;  // a periodic parameter running along a line: not handled here
    double t0 = lo + (box.low[q] - x0[q]) / slope, t1 = lo + (box.high[q] - x0[q]) / slope;
    if (t0 > t1) std::swap(t0, t1);
    a = std::max(a, t0);
    b = std::min(b, t1);
  }
  if (b > a) out.push_back({a, b});
  return true;
}

namespace {

// The plane holding the points of an elementary surface whose OCCT
// parameter (U when onU, else V) has the given value: for the angle of a
// surface of revolution the plane through the axis at that angle (it also
// holds the opposite half-plane), for its other parameter a plane across
// the axis; for a plane, the plane through the iso line normal to it.
// False for other surfaces.
bool IsoPlane(const SurSurConics::Elementary& e, bool onU, double value, gp_Pln& out) {
  const gp_XYZ O = e.pos.Location().XYZ(), X = e.pos.XDirection().XYZ(), Y = e.pos.YDirection().XYZ();
  const gp_XYZ Z = e.pos.Direction().XYZ();
  double h = value;
  switch (e.type) {
    case GeomAbs_Plane:
      out = onU ? gp_Pln(gp_Pnt(O + X * value), gp_Dir(X)) : gp_Pln(gp_Pnt(O + Y * value), gp_Dir(Y));
      return true;
    case GeomAbs_Cylinder:
      break;
    case GeomAbs_Cone:
      h = value * std::cos(e.semiAngle);
      break;
    case GeomAbs_Sphere:
      h = e.r1 * std::sin(value);
      break;
    case GeomAbs_Torus:
      h = e.r2 * std::sin(value);
      break;
    default:
      return false;
  }
  if (onU)
    out = gp_Pln(gp_Pnt(O), gp_Dir(Y * std::cos(value) - X * std::sin(value)));
  else
    out = gp_Pln(gp_Pnt(O + Z * h), gp_Dir(Z));
  return true;
}

// The parameters in (lo, hi) at which the conic meets the plane, in closed
// form (none when it lies in the plane or runs parallel to it).
void PlaneCrossings(const SurSurConics::Conic& c, const gp_Pln& pl, double lo, double hi, std::vector<double>& out) {
  const double tolAng = ga::kRelativeRounding, tol = ga::kRelativeRounding * (1.0 + pl.Location().XYZ().Modulus());
  try {
    IntAna_IntConicQuad q;
    switch (c.type) {
      case KROConicKind::Line:
        q = IntAna_IntConicQuad(c.lin, pl, tolAng, tol);
        break;
      case KROConicKind::Circle:
        q = IntAna_IntConicQuad(c.circ, pl, tolAng, tol);
        break;
      case KROConicKind::Ellipse:
        q = IntAna_IntConicQuad(c.elips, pl, tolAng, tol);
        break;
      case KROConicKind::Parabola:
        q = IntAna_IntConicQuad(c.parab, pl, tolAng);
        break;
      default:
        q = IntAna_IntConicQuad(c.hypr, pl, tolAng);
        break;
    }
    if (!q.IsDone() || q.IsInQuadric() || q.IsParallel()) return;
    for (int i = 1; i <= q.NbPoints(); ++i) {
      double t = q.ParamOnConic(i);
      if (c.periodic) t = lo + std::fmod(std::fmod(t - lo, KRO2PI) + KRO2PI, KRO2PI);
      if (t > lo && t < hi) out.push_back(t);
    }
  } catch (const Standard_Failure&) {
  }
}

}  // namespace

// The stretches of [lo, hi] inside the box. The conic leaves or enters a
// surface's window only where one of that surface's parameters takes the
// value of a side (by whole periods), that is where it meets the plane
// holding the side's iso-parametric points: between two successive
// crossings it is wholly inside or wholly outside, as its middle is.
// (Crossings of the opposite half-plane of an angle, or of the other
// branch of a torus's v, only split a stretch in two.)
void SurSurConics::CrossingIntervals(const Conic& c, const KROSSBox& box, double lo, double hi,
                                     std::vector<std::pair<double, double>>& out) const {
  std::vector<double> cuts{lo, hi};
  for (int k = 0; k < 2; ++k) {
    for (int q = 0; q < 2; ++q) {
      const bool periodic = q == 0 ? s[k]->IsUPeriodic() : s[k]->IsVPeriodic();
      const double period = q == 0 ? s[k]->GetUPeriod() : s[k]->GetVPeriod();
      const double l = box.low[2 * k + q], h = box.high[2 * k + q];
      if (periodic && period > 0.0 && h - l >= period * (1.0 - ga::kRelativeRounding)) continue;  // no side
      const KROSurfaceMap& map = elementary[k].map;
      for (double side : {l, h}) {
        // Our parameter q is OCCT's U or V, mapped affinely.
        const double value = q == 0 ? map.mu.ToOCCT(side) : map.mv.ToOCCT(side);
        const bool onU = (q == 0) != map.exchange;
        gp_Pln pl;
        if (IsoPlane(elementary[k], onU, value, pl)) PlaneCrossings(c, pl, lo, hi, cuts);
      }
    }
  }
  std::sort(cuts.begin(), cuts.end());
  const double eps = ga::kRelativeRounding * (1.0 + std::fabs(lo) + std::fabs(hi));
  std::vector<double> t;
  for (double x : cuts)
    if (t.empty() || x - t.back() > eps) t.push_back(x);
  // Inside when the point's parameters on both surfaces lie in the box and
  // give the point back: a point off a surface's maximal limits (beyond a
  // blend's piece of its carrier) projects onto their border, elsewhere.
  auto inside = [&](double m) {
    KROUV4 x = {0, 0, 0, 0};
    const KROMathPoint p = ToKRO(Value(c, m));
    if (!_pair.Project(p, x, false) || !_pair.InBox(x, box)) return false;
    for (int k = 0; k < 2; ++k)
      if (s[k]->EvalPoint(x[2 * k], x[2 * k + 1]).DistanceTo(p) > ga::kNearSolution * res) return false;
    return true;
  };
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (!inside(0.5 * (t[i] + t[i + 1]))) continue;
    if (!out.empty() && out.back().second == t[i])
      out.back().second = t[i + 1];
    else
      out.push_back({t[i], t[i + 1]});
  }
  if (c.periodic && out.size() >= 2 && out.front().first == lo && out.back().second == hi) {
    // The stretch through the period's origin.
    out.front().first = out.back().first - KRO2PI;
    out.pop_back();
  }
}

}  // namespace kro_platform
