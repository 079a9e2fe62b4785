// The points of a solution along an exact conic: its definition points
// made again from the skeleton a trace keeps (and the skeletons joined,
// flattened or split by the intersector), and whether its pcurves are known
// exactly from the closed form.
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
#include "intersection/KROSurSurTracerImpl.h"

namespace kro_platform {

namespace {

// Relative tolerance of the closed-form tests: the conics of the closed
// forms share their axes with the surfaces up to rounding.
constexpr double kSameAxis = 1.0e-9;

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

bool SurSurTracer::Impl::StraightPCurve(const GeomAdaptor_Surface& s, const Conic& c) {
  if (c.type != 1 && c.type != 2) return false;
  switch (s.GetType()) {
    case GeomAbs_Plane:
      // Lines, and circles (a circle of the plane's parameters).
      return true;
    case GeomAbs_Cylinder:
    case GeomAbs_Cone: {
      // Generators; parallels.
      if (c.type == 1) return true;
      const gp_Ax1 ax = s.GetType() == GeomAbs_Cylinder ? s.Cylinder().Axis() : s.Cone().Axis();
      return Coaxial(c.circ, ax, c.circ.Radius() + gp_Vec(ax.Location().XYZ()).Magnitude());
    }
    case GeomAbs_Sphere: {
      const gp_Sphere sp = s.Sphere();
      return c.type == 2 && Coaxial(c.circ, sp.Position().Axis(), sp.Radius() + gp_Vec(sp.Location().XYZ()).Magnitude());
    }
    case GeomAbs_Torus: {
      // Parallels; meridians (their plane holds the axis, their centre on
      // the torus's middle circle, their radius the minor radius).
      if (c.type != 2) return false;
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

double SurSurTracer::Impl::ElementaryDistance(const Elementary& e, const gp_Pnt& p) {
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

bool SurSurTracer::ElementaryNormals(const KROUV4& x, KROMathVector& n1, KROMathVector& n2) const {
  const Impl& m = *_impl;
  if (!_analytic) return false;
  KROMathVector* out[2] = {&n1, &n2};
  for (int k = 0; k < 2; ++k) {
    const Impl::Elementary& e = m.elementary[k];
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

bool SurSurTracer::ClosedFormParams(int k, const KROMathPoint& p, double& u, double& v) const {
  if (k < 0 || k > 1) return false;
  return _impl->inverse[k].Params(p, u, v, false);
}

bool SurSurTracer::ExactPCurve(int i, int k) const {
  const Impl& m = *_impl;
  if (i < 0 || i >= static_cast<int>(m.conics.size()) || k < 0 || k > 1) return false;
  return m.conics[i].exactPCurve[k];
}

std::vector<double> SurSurTracer::ConicParams(const std::vector<KROSSPoint>& pts, int i) const {
  const Impl& m = *_impl;
  std::vector<double> t;
  if (i < 0 || i >= static_cast<int>(m.conics.size())) return t;
  const Impl::Conic& c = m.conics[i];
  t.reserve(pts.size());
  for (const KROSSPoint& q : pts) {
    double tq = m.Param(c, gp_Pnt(q.p.GetX(), q.p.GetY(), q.p.GetZ()));
    // Successive points are less than half a turn apart.
    if (c.periodic && !t.empty()) tq = t.back() + TurnRemainder(tq - t.back());
    t.push_back(tq);
  }
  return t;
}

bool SurSurTracer::ConicPoint(int i, double t, const KROUV4& x, KROSSPoint& out) const {
  const Impl& m = *_impl;
  if (i < 0 || i >= static_cast<int>(m.conics.size())) return false;
  out.p = Impl::ToKRO(m.Value(m.conics[i], t));
  out.x = x;
  return m.Project(out.p, out.x, true);
}

std::vector<KROSSPoint> SurSurTracer::Densify(const std::vector<KROSSPoint>& pts, int i, double fine,
                                              std::vector<size_t>* at) const {
  const Impl& m = *_impl;
  if (at) at->clear();
  if (fine <= 0.0 || i < 0 || i >= static_cast<int>(m.conics.size()) || pts.size() < 2) {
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
    const int k = static_cast<int>(std::ceil(std::fabs(tb - ta) / fine - 1.0e-6));
    for (int q = 1; q < k; ++q) {
      KROSSPoint y;
      if (ConicPoint(i, ta + (tb - ta) * q / k, out.back().x, y)) out.push_back(y);
    }
    if (at) at->push_back(out.size());
    out.push_back(pts[j]);
  }
  return out;
}

void SurSurIntersector::Flatten(KROSSTrace& tr) const {
  if (tr.fine <= 0.0 || !_tracer) return;
  std::vector<size_t> at;
  tr.pts = _tracer->Densify(tr.pts, tr.conic, tr.fine, &at);
  for (auto& cr : tr.crossings) cr.first = static_cast<int>(at[cr.first]);
  for (int& k : tr.singular) k = static_cast<int>(at[k]);
  tr.fine = 0.0;
}

double SurSurIntersector::JoinFine(KROSSTrace& a, KROSSTrace& b) const {
  if (a.fine > 0.0 && b.fine > 0.0 && a.conic >= 0 && a.conic == b.conic) return std::min(a.fine, b.fine);
  Flatten(a);
  Flatten(b);
  return 0.0;
}

std::vector<KROSSPoint> SurSurIntersector::DefinitionPoints(int i) const {
  const KROSSCurve& c = _curves[i];
  if (c.fine > 0.0 && _tracer) return _tracer->Densify(c.pts, c.conic, c.fine);
  return c.pts;
}

size_t SurSurIntersector::SkeletonMiddle(KROSSCurve& c, KROSSTrace& trace) const {
  // A whole turn of a circle or an ellipse halves at the opposite point.
  size_t mid = c.pts.size() / 2;
  const std::vector<double> t = _tracer->ConicParams(c.pts, c.conic);
  const double half = 0.5 * (t.back() + t.front());
  const bool up = t.back() >= t.front();
  for (size_t i = 0; i + 1 < c.pts.size(); ++i) {
    if (up ? t[i + 1] < half : t[i + 1] > half) continue;
    const double seg = t[i + 1] - t[i];
    const double w = seg != 0.0 ? (half - t[i]) / seg : 0.0;
    KROSSPoint y;
    if (w <= 1.0e-9 || w >= 1.0 - 1.0e-9) {
      mid = w < 0.5 ? i : i + 1;
    } else if (_tracer->ConicPoint(c.conic, half, c.pts[i].x, y)) {
      c.pts.insert(c.pts.begin() + i + 1, y);
      for (auto& cr : trace.crossings)
        if (cr.first > static_cast<int>(i)) ++cr.first;
      for (int& k : trace.singular)
        if (k > static_cast<int>(i)) ++k;
      mid = i + 1;
    } else {
      mid = i + 1;
    }
    break;
  }
  return std::max<size_t>(1, std::min(mid, c.pts.size() - 2));
}

}  // namespace kro_platform
