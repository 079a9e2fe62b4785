// The points of a solution along an exact conic: its definition points
// made again from the skeleton a trace keeps, the seeds and tangents the
// conics give, and whether its pcurves are known exactly from the closed
// form.
#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "intersection/KROIntersectionBuild.h"
#include "core/KROTolerances.h"
#include "intersection/analytic/KROSurSurConics.h"

namespace kro_platform {

namespace {

// Relative tolerance of the closed-form tests: the conics of the closed
// forms share their axes with the surfaces up to rounding.
constexpr double kSameAxis = ga::kAccumulatedRounding;

// A circle whose axis is the line ax: its normal along ax, its centre on it.
bool Coaxial(const gp_Circ& c, const gp_Ax1& ax, double scale) {
  const gp_Dir& n = c.Axis().Direction();
  if (gp_Vec(n).Crossed(gp_Vec(ax.Direction())).Magnitude() > kSameAxis) return false;
  return gp_Lin(ax).Distance(c.Location()) <= kSameAxis * scale;
}

// A circle whose plane holds the line ax.
bool InPlaneOfAxis(const gp_Circ& c, const gp_Ax1& ax, double scale) {
  const gp_Dir& n = c.Axis().Direction();
  if (std::fabs(n.Dot(ax.Direction())) > kSameAxis) return false;
  const gp_Vec w(c.Location(), ax.Location());
  return std::fabs(w.Dot(gp_Vec(n))) <= kSameAxis * scale;
}

}  // namespace

bool SurSurConics::StraightPCurve(const GeomAdaptor_Surface& s, const Conic& c) {
  if (c.type != KROConicKind::Line && c.type != KROConicKind::Circle) return false;
  switch (s.GetType()) {
    case GeomAbs_Plane:
      // Lines, and circles (a circle of the plane's parameters).
      return true;
    case GeomAbs_Cylinder:
    case GeomAbs_Cone: {
      // Generators; parallels.
      if (c.type == KROConicKind::Line) return true;
      const gp_Ax1 ax = s.GetType() == GeomAbs_Cylinder ? s.Cylinder().Axis() : s.Cone().Axis();
      return Coaxial(c.circ, ax, c.circ.Radius() + gp_Vec(ax.Location().XYZ()).Magnitude());
    }
    case GeomAbs_Sphere: {
      // Parallels; meridians (their plane holds the axis, their centre the
      // sphere's, their radius its radius): lines of constant longitude
      // between the poles.
      if (c.type != KROConicKind::Circle) return false;
      const gp_Sphere sp = s.Sphere();
      const gp_Ax1 ax = sp.Position().Axis();
      const double scale = sp.Radius() + gp_Vec(sp.Location().XYZ()).Magnitude();
      if (Coaxial(c.circ, ax, scale)) return true;
      return InPlaneOfAxis(c.circ, ax, scale) && c.circ.Location().Distance(sp.Location()) <= kSameAxis * scale &&
             std::fabs(c.circ.Radius() - sp.Radius()) <= kSameAxis * scale;
    }
    case GeomAbs_Torus: {
      // Parallels; meridians (their plane holds the axis, their centre on
      // the torus's middle circle, their radius the minor radius).
      if (c.type != KROConicKind::Circle) return false;
      const gp_Torus t = s.Torus();
      const gp_Ax1 ax = t.Axis();
      const double scale = t.MajorRadius() + gp_Vec(t.Location().XYZ()).Magnitude();
      if (Coaxial(c.circ, ax, scale)) return true;
      if (!InPlaneOfAxis(c.circ, ax, scale)) return false;
      const gp_Vec w(t.Location(), c.circ.Location());
      const double h = w.Dot(gp_Vec(ax.Direction()));
      const double rho = (w - gp_Vec(ax.Direction()) * h).Magnitude();
      return std::fabs(h) <= kSameAxis * scale && std::fabs(rho - t.MajorRadius()) <= kSameAxis * scale &&
             std::fabs(c.circ.Radius() - t.MinorRadius()) <= kSameAxis * scale;
    }
    default:
      return false;
  }
}

double SurSurConics::ElementaryDistance(const Elementary& e, const gp_Pnt& p) {
  // The distance to the axis and the height along it.
  const gp_XYZ w = p.XYZ() - e.pos.Location().XYZ(), Z = e.pos.Direction().XYZ();
  const double h = w.Dot(Z), rho = (w - Z * h).Modulus();
  switch (e.type) {
    case GeomAbs_Plane:
      return std::fabs(h);
    case GeomAbs_Cylinder:
      return std::fabs(rho - e.r1);
    case GeomAbs_Sphere:
      return std::fabs(w.Modulus() - e.r1);
    case GeomAbs_Cone: {
      // In the meridian plane the cone is the pair of lines
      // rho = +-(R + h tan a); the nearer one.
      const double ca = std::cos(e.semiAngle), sa = std::sin(e.semiAngle);
      return std::min(std::fabs(rho * ca - h * sa - e.r1 * ca), std::fabs(rho * ca + h * sa + e.r1 * ca));
    }
    case GeomAbs_Torus:
      return std::fabs(std::hypot(rho - e.r1, h) - e.r2);
    default:
      return -1.0;
  }
}

bool SurSurConics::ElementaryNormals(const KROUV4& x, KROMathVector& n1, KROMathVector& n2) const {
  if (!_analytic) return false;
  KROMathVector* out[2] = {&n1, &n2};
  for (int k = 0; k < 2; ++k) {
    const Elementary& e = elementary[k];
    double U, V;
    e.map.ToOCCT(x[2 * k], x[2 * k + 1], U, V);
    gp_Pnt p;
    gp_Vec du, dv;
    switch (e.type) {
      case GeomAbs_Plane:
        ElSLib::PlaneD1(U, V, e.pos, p, du, dv);
        break;
      case GeomAbs_Cylinder:
        ElSLib::CylinderD1(U, V, e.pos, e.r1, p, du, dv);
        break;
      case GeomAbs_Cone:
        ElSLib::ConeD1(U, V, e.pos, e.r1, e.semiAngle, p, du, dv);
        break;
      case GeomAbs_Sphere:
        ElSLib::SphereD1(U, V, e.pos, e.r1, p, du, dv);
        break;
      case GeomAbs_Torus:
        ElSLib::TorusD1(U, V, e.pos, e.r1, e.r2, p, du, dv);
        break;
      default:
        return false;
    }
    // Our Su x Sv has OCCT's direction up to the map's sense.
    const gp_Vec n = du.Crossed(dv) * e.map.NormalSign();
    *out[k] = KROMathVector(n.X(), n.Y(), n.Z());
    out[k]->Normalize();
  }
  return true;
}

bool SurSurConics::ExactPCurve(int i, int k) const {
  if (i < 0 || i >= static_cast<int>(conics.size()) || k < 0 || k > 1) return false;
  return conics[i].exactPCurve[k];
}

std::vector<double> SurSurConics::ConicParams(const std::vector<KROSSPoint>& pts, int i) const {
  std::vector<double> t;
  if (i < 0 || i >= static_cast<int>(conics.size())) return t;
  const Conic& c = conics[i];
  t.reserve(pts.size());
  for (const KROSSPoint& q : pts) {
    double tq = Param(c, gp_Pnt(q.p.GetX(), q.p.GetY(), q.p.GetZ()));
    // Successive points are less than half a turn apart.
    if (c.periodic && !t.empty()) tq = t.back() + TurnRemainder(tq - t.back());
    t.push_back(tq);
  }
  return t;
}

bool SurSurConics::ConicPoint(int i, double t, const KROUV4& x, KROSSPoint& out) const {
  if (i < 0 || i >= static_cast<int>(conics.size())) return false;
  out.p = ToKRO(Value(conics[i], t));
  out.x = x;
  return _pair.Project(out.p, out.x, true);
}

std::vector<KROSSPoint> SurSurConics::Densify(const std::vector<KROSSPoint>& pts, int i, double fine,
                                              std::vector<size_t>* at) const {
  if (at) at->clear();
  if (fine <= 0.0 || i < 0 || i >= static_cast<int>(conics.size()) || pts.size() < 2) {
    if (at)
      for (size_t j = 0; j < pts.size(); ++j) at->push_back(j);
    return pts;
  }
  const std::vector<double> t = ConicParams(pts, i);
  std::vector<KROSSPoint> out;
  out.push_back(pts[0]);
  if (at) at->push_back(0);
  for (size_t j = 1; j < pts.size(); ++j) {
    const double ta = t[j - 1], tb = t[j];
    // A trace joined with a degenerate one may carry a step far below its
    // own: the points made between two skeleton points stay bounded, as
    // the trace's own are.
    const double steps = std::ceil(std::fabs(tb - ta) / fine - ga::kParamMatchShare);
    const int k = steps < 100000.0 ? static_cast<int>(steps) : 100000;
    for (int q = 1; q < k; ++q) {
      KROSSPoint y;
      if (ConicPoint(i, ta + (tb - ta) * q / k, out.back().x, y)) out.push_back(y);
    }
    if (at) at->push_back(out.size());
    out.push_back(pts[j]);
  }
  return out;
}

std::vector<KROUV4> SurSurConics::Seeds(const KROSSBox& box) const {
  std::vector<KROUV4> seeds;
  for (const Conic& c : conics) {
    for (const auto& iv : Intervals(c, box, true)) {
      double t = 0.5 * (iv.first + iv.second);
      KROMathPoint p = ToKRO(Value(c, t));
      KROUV4 x = {0, 0, 0, 0};
      if (!_pair.Project(p, x, false)) continue;
      _pair.IntoBoxWindows(x, box);
      seeds.push_back(x);
    }
  }
  return seeds;
}

bool SurSurConics::TangentAt(const KROMathPoint& p, KROMathVector& tangent) const {
  gp_Pnt g(p.GetX(), p.GetY(), p.GetZ());
  int k = -1;
  double best = 0.0, tb = 0.0;
  for (size_t i = 0; i < conics.size(); ++i) {
    double t = Param(conics[i], g);
    double d = Value(conics[i], t).Distance(g);
    if (k < 0 || d < best) {
      k = static_cast<int>(i);
      best = d;
      tb = t;
    }
  }
  if (k < 0 || best > 100.0 * res) return false;
  gp_Vec v = D1(conics[k], tb);
  tangent = KROMathVector(v.X(), v.Y(), v.Z());
  return true;
}

double SurSurConics::DistanceAlongChord(const std::vector<KROSSPoint>& pts, size_t seg, int i, const KROMathPoint& p,
                                        double best) const {
  // Along the conic: p's foot lies on the arc of the nearest chord.
  const Conic& c = conics[i];
  auto param = [&](const KROMathPoint& q) { return Param(c, gp_Pnt(q.GetX(), q.GetY(), q.GetZ())); };
  double t0 = param(pts[seg].p), t1 = param(pts[seg + 1].p), t = param(p);
  if (c.periodic) {
    t1 = t0 + std::remainder(t1 - t0, KRO2PI);
    t = t0 + std::remainder(t - t0, KRO2PI);
  }
  if (t < std::min(t0, t1) || t > std::max(t0, t1)) return best;
  const gp_Pnt foot = Value(c, t);
  return std::min(best, KROMathPoint(foot.X(), foot.Y(), foot.Z()).DistanceTo(p));
}

}  // namespace kro_platform
