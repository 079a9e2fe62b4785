// The analytic pairs: the conics of two elementary surfaces from the closed
// forms. The poles of spheres and cones are noted first (a conic through
// one is crossed there in space); the closed-form answer is read into
// conics, each checked to lie on both surfaces at five of its points, given
// its frame data and told whether its pcurves are exact; then the places
// where two conics cross (singular points of the solution) and the points
// where the surfaces only touch.
#include <GeomAdaptor_Surface.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>
#include <cmath>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Sphere.hxx>
#include <vector>

#include "KROConicCrossings.h"
#include "KROCone.h"
#include "KROSphere.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "intersection/analytic/KROSurSurConics.h"

namespace kro_platform {

namespace {

// Relative difference of a plane's two parameter speeds below which they
// are the same (rounding of the map's scales).
constexpr double kExactSpeedShare = ga::kRelativeRounding;

// The point of circle c at i fifths of a turn from its first direction
// (0 <= i < 5).
KROMathPoint CircleFifth(const gp_Circ& c, int i) {
  // cos and sin of 2 pi i / 5.
  static constexpr double kCos[5] = {1.0, 0.30901699437494745, -0.8090169943749475, -0.8090169943749475,
                                     0.30901699437494745};
  static constexpr double kSin[5] = {0.0, 0.9510565162951535, 0.5877852522924732, -0.5877852522924732,
                                     -0.9510565162951535};
  const gp_Ax2& a = c.Position();
  const gp_XYZ q = a.Location().XYZ() + (a.XDirection().XYZ() * kCos[i] + a.YDirection().XYZ() * kSin[i]) * c.Radius();
  return KROMathPoint(q.X(), q.Y(), q.Z());
}

// Whether one of the poles lies within tol of c: in closed form for lines
// and circles, true for other conics.
bool NearPole(const SurSurConics::Conic& c, const std::vector<KROMathPoint>& poles, double tol) {
  if (c.type != KROConicKind::Line && c.type != KROConicKind::Circle) return !poles.empty();
  for (const KROMathPoint& q : poles) {
    const gp_XYZ g(q.GetX(), q.GetY(), q.GetZ());
    if (c.type == KROConicKind::Line) {
      if (c.lin.Distance(gp_Pnt(g)) <= tol) return true;
      continue;
    }
    // The height over the circle's plane and the distance to its axis.
    const gp_Ax2& a = c.circ.Position();
    const gp_XYZ w = g - a.Location().XYZ();
    const double h = w.Dot(a.Direction().XYZ());
    const double rho = (w - a.Direction().XYZ() * h).Modulus();
    if (std::hypot(h, rho - c.circ.Radius()) <= tol) return true;
  }
  return false;
}

// Points where a circle or a line c meets a circle or a line o (within
// tol), in closed form; false for other conics.
bool CrossingsInClosedForm(const SurSurConics::Conic& c, const SurSurConics::Conic& o, double tol,
                           std::vector<gp_Pnt>& out) {
  if ((c.type != KROConicKind::Line && c.type != KROConicKind::Circle) ||
      (o.type != KROConicKind::Line && o.type != KROConicKind::Circle))
    return false;
  // Candidates on c, kept when they lie on o.
  auto onOther = [&](const gp_Pnt& p) {
    if (o.type == KROConicKind::Line) return o.lin.Distance(p) <= tol;
    const gp_Vec w(o.circ.Location(), p);
    const gp_Dir& n = o.circ.Axis().Direction();
    const double h = w.Dot(gp_Vec(n));
    const double rho = (w - gp_Vec(n) * h).Magnitude();
    return std::hypot(h, rho - o.circ.Radius()) <= tol;
  };
  std::vector<gp_Pnt> cand;
  if (o.type == KROConicKind::Line && c.type == KROConicKind::Line) {
    // Nearest points of two lines.
    const gp_XYZ d1 = c.lin.Direction().XYZ(), d2 = o.lin.Direction().XYZ();
    const gp_XYZ w = c.lin.Location().XYZ() - o.lin.Location().XYZ();
    const double b = d1.Dot(d2), d = d1.Dot(w), e = d2.Dot(w), den = 1.0 - b * b;
    if (den <= ga::kSquaredRounding) return true;  // parallel: no crossing
    cand.push_back(gp_Pnt(c.lin.Location().XYZ() + d1 * ((b * e - d) / den)));
  } else if (c.type == KROConicKind::Line) {
    // A line and a circle: the line meets the circle's plane, or lies in it.
    const gp_Ax1& ax = o.circ.Axis();
    const gp_XYZ n = ax.Direction().XYZ(), d = c.lin.Direction().XYZ();
    const gp_XYZ w = c.lin.Location().XYZ() - ax.Location().XYZ();
    const double dn = d.Dot(n), wn = w.Dot(n);
    if (std::fabs(dn) > ga::kRelativeRounding) {
      cand.push_back(gp_Pnt(c.lin.Location().XYZ() - d * (wn / dn)));
    } else if (std::fabs(wn) <= tol) {
      // In the plane: |w + t d| = r.
      const double bb = w.Dot(d), cc = w.SquareModulus() - o.circ.Radius() * o.circ.Radius();
      const double disc = bb * bb - cc;
      if (disc >= -tol * o.circ.Radius()) {
        const double sq = std::sqrt(std::max(0.0, disc));
        for (double t : {-bb - sq, -bb + sq}) cand.push_back(gp_Pnt(c.lin.Location().XYZ() + d * t));
      }
    }
  } else {
    // A circle c: where it meets o's plane (o a circle) or o's line.
    const gp_Ax2& cx = c.circ.Position();
    const double r = c.circ.Radius();
    const gp_XYZ C = cx.Location().XYZ(), X = cx.XDirection().XYZ(), Y = cx.YDirection().XYZ();
    if (o.type == KROConicKind::Line) {
      // By symmetry: the line meets c's plane.
      SurSurConics::Conic lc = o, cc2 = c;
      std::vector<gp_Pnt> pts;
      CrossingsInClosedForm(lc, cc2, tol, pts);
      cand = pts;
    } else {
      const gp_XYZ n = o.circ.Axis().Direction().XYZ();
      const double a = r * X.Dot(n), b = r * Y.Dot(n), k = (o.circ.Location().XYZ() - C).Dot(n);
      const double rho = std::hypot(a, b);
      if (rho > ga::kRelativeRounding * r) {
        const double q = k / rho;
        if (q >= -1.0 - ga::kRelativeRounding && q <= 1.0 + ga::kRelativeRounding) {
          const double phi = std::atan2(b, a), delta = std::acos(std::max(-1.0, std::min(1.0, q)));
          for (double th : {phi - delta, phi + delta})
            cand.push_back(gp_Pnt(C + X * (r * std::cos(th)) + Y * (r * std::sin(th))));
        }
      } else if (std::fabs(k) <= tol) {
        // Coplanar circles.
        const gp_XYZ dC = o.circ.Location().XYZ() - C;
        const double dd = dC.Modulus(), r2 = o.circ.Radius();
        if (dd > ga::kRelativeRounding && dd <= r + r2 + tol && dd >= std::fabs(r - r2) - tol) {
          const double x = (dd * dd + r * r - r2 * r2) / (2.0 * dd);
          const double y = std::sqrt(std::max(0.0, r * r - x * x));
          const gp_XYZ ex = dC / dd, ey = n.Crossed(ex);
          cand.push_back(gp_Pnt(C + ex * x + ey * y));
          cand.push_back(gp_Pnt(C + ex * x - ey * y));
        }
      }
    }
  }
  for (const gp_Pnt& p : cand)
    if (onOther(p)) out.push_back(p);
  return true;
}

}  // namespace

void SurSurConics::FindPoles() {
  poles.clear();
  poles.reserve(4);
  for (int k = 0; k < 2; ++k) _pair.inverse[k].SingularPoints(&poles, &poles);
}

bool SurSurConics::ReadElementary(const GeomAdaptor_Surface* adaptor[2]) {
  for (int k = 0; k < 2; ++k) {
    Elementary& e = elementary[k];
    e = Elementary();
    e.type = adaptor[k]->GetType();
    e.map = *_pair.inverse[k].Map();
    try {
      switch (e.type) {
        case GeomAbs_Plane:
          e.pos = adaptor[k]->Plane().Position();
          break;
        case GeomAbs_Cylinder:
          e.pos = adaptor[k]->Cylinder().Position();
          e.r1 = adaptor[k]->Cylinder().Radius();
          break;
        case GeomAbs_Cone:
          e.pos = adaptor[k]->Cone().Position();
          e.r1 = adaptor[k]->Cone().RefRadius();
          e.semiAngle = adaptor[k]->Cone().SemiAngle();
          break;
        case GeomAbs_Sphere:
          e.pos = adaptor[k]->Sphere().Position();
          e.r1 = adaptor[k]->Sphere().Radius();
          break;
        default:
          e.pos = adaptor[k]->Torus().Position();
          e.r1 = adaptor[k]->Torus().MajorRadius();
          e.r2 = adaptor[k]->Torus().MinorRadius();
          break;
      }
    } catch (const Standard_Failure&) {
      return false;
    }
  }
  return true;
}

namespace {

// The sphere in a frame whose axis is parallel to the given one: the same
// points, so that the quadric solver finds a sphere centred on the axis of
// a surface of revolution coaxial with it, whatever the sphere's own frame
// (a turned cone with a sphere made upright gives its circles as the
// upright pair does).
gp_Sphere AlongAxis(const gp_Sphere& sphere, const gp_Ax1& axis) {
  return gp_Sphere(gp_Ax3(sphere.Location(), axis.Direction()), sphere.Radius());
}

}  // namespace

bool SurSurConics::Solve(const GeomAdaptor_Surface* adaptor[2], IntAna_QuadQuadGeo& q, double tol, double tolAng) {
  const GeomAbs_SurfaceType type[2] = {adaptor[0]->GetType(), adaptor[1]->GetType()};
  auto rank = [](GeomAbs_SurfaceType t) {
    switch (t) {
      case GeomAbs_Plane:
        return 0;
      case GeomAbs_Cylinder:
        return 1;
      case GeomAbs_Sphere:
        return 2;
      case GeomAbs_Cone:
        return 3;
      default:
        return 4;
    }
  };
  int a = 0, b = 1;
  if (rank(type[1]) < rank(type[0])) std::swap(a, b);
    try {
    const GeomAdaptor_Surface& A = *adaptor[a];
    const GeomAdaptor_Surface& B = *adaptor[b];
    switch (type[a]) {
      case GeomAbs_Plane:
        switch (type[b]) {
          case GeomAbs_Plane:
            q.Perform(A.Plane(), B.Plane(), tolAng, tol);
            break;
          case GeomAbs_Cylinder:
            q.Perform(A.Plane(), B.Cylinder(), tolAng, tol);
            break;
          case GeomAbs_Sphere:
            q.Perform(A.Plane(), B.Sphere());
            break;
          case GeomAbs_Cone:
            q.Perform(A.Plane(), B.Cone(), tolAng, tol);
            break;
          default:
            q.Perform(A.Plane(), B.Torus(), tol);
            break;
        }
        break;
      case GeomAbs_Cylinder:
        switch (type[b]) {
          case GeomAbs_Cylinder:
            q.Perform(A.Cylinder(), B.Cylinder(), tol);
            break;
          case GeomAbs_Sphere:
            q.Perform(A.Cylinder(), AlongAxis(B.Sphere(), A.Cylinder().Axis()), tol);
            break;
          case GeomAbs_Cone:
            q.Perform(A.Cylinder(), B.Cone(), tol);
            break;
          default:
            q.Perform(A.Cylinder(), B.Torus(), tol);
            break;
        }
        break;
      case GeomAbs_Sphere:
        switch (type[b]) {
          case GeomAbs_Sphere:
            q.Perform(A.Sphere(), B.Sphere(), tol);
            break;
          case GeomAbs_Cone:
            q.Perform(AlongAxis(A.Sphere(), B.Cone().Axis()), B.Cone(), tol);
            break;
          default:
            q.Perform(AlongAxis(A.Sphere(), B.Torus().Axis()), B.Torus(), tol);
            break;
        }
        break;
      case GeomAbs_Cone:
        if (type[b] == GeomAbs_Cone)
          q.Perform(A.Cone(), B.Cone(), tol);
        else
          q.Perform(A.Cone(), B.Torus(), tol);
        break;
      default:
        q.Perform(A.Torus(), B.Torus(), tol);
        break;
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return q.IsDone();
}

bool SurSurConics::ReadSolutions(const IntAna_QuadQuadGeo& q, std::vector<Conic>& found, std::vector<gp_Pnt>& points) {
  const IntAna_ResultType rt = q.TypeInter();
  found.reserve(q.NbSolutions());
  try {
    for (int i = 1; i <= q.NbSolutions(); ++i) {
      Conic c;
      switch (rt) {
        case IntAna_Point:
          points.push_back(q.Point(i));
          continue;
        case IntAna_Line:
          c.type = KROConicKind::Line;
          c.lin = q.Line(i);
          break;
        case IntAna_Circle:
          c.type = KROConicKind::Circle;
          c.circ = q.Circle(i);
          break;
        case IntAna_PointAndCircle:
          if (i == 1) {
            points.push_back(q.Point(1));
            continue;
          }
          c.type = KROConicKind::Circle;
          c.circ = q.Circle(i);
          break;
        case IntAna_Ellipse:
          c.type = KROConicKind::Ellipse;
          c.elips = q.Ellipse(i);
          break;
        case IntAna_Parabola:
          c.type = KROConicKind::Parabola;
          c.parab = q.Parabola(i);
          break;
        case IntAna_Hyperbola:
          c.type = KROConicKind::Hyperbola;
          c.hypr = q.Hyperbola(i);
          break;
        default:
          continue;
      }
      found.push_back(std::move(c));
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}

bool SurSurConics::Complete(Conic& c, const GeomAdaptor_Surface* adaptor[2]) const {
  c.periodic = c.type == KROConicKind::Circle || c.type == KROConicKind::Ellipse;
  KROConicData& d = c.data;
  if (c.type == KROConicKind::Line) {
    d.kind = KROConicKind::Line;
    d.origin = ToKRO(c.lin.Location());
    d.dir = KROMathVector(c.lin.Direction().X(), c.lin.Direction().Y(), c.lin.Direction().Z());
  } else if (c.type == KROConicKind::Circle || c.type == KROConicKind::Ellipse) {
    const gp_Ax2& ax = c.type == KROConicKind::Circle ? c.circ.Position() : c.elips.Position();
    d.kind = c.type;
    d.origin = ToKRO(ax.Location());
    auto dir = [](const gp_Dir& v) { return KROMathDirection(v.X(), v.Y(), v.Z()); };
    d.axis = KROMathAxis(d.origin, dir(ax.XDirection()), dir(ax.YDirection()), dir(ax.Direction()));
    d.r1 = c.type == KROConicKind::Circle ? c.circ.Radius() : c.elips.MajorRadius();
    d.r2 = c.type == KROConicKind::Circle ? c.circ.Radius() : c.elips.MinorRadius();
  }
  // Guard: sample points must lie on both surfaces.
  for (int i = 0; i < 5; ++i) {
    double t = c.periodic ? KRO2PI * i / 5.0 : (i - 2) * 1.0;
    // A circle's points from its frame and the fifths of a turn.
    const KROMathPoint p = c.type == KROConicKind::Circle ? CircleFifth(c.circ, i) : ToKRO(Value(c, t));
    for (int k = 0; k < 2; ++k) {
      // Elementary surfaces: the distance in closed form; others: projected.
      double dist = ElementaryDistance(elementary[k], gp_Pnt(p.GetX(), p.GetY(), p.GetZ()));
      if (dist < 0.0) {
        KROSurParam prm;
        if (!s[k]->GetParamOfPoint(p, prm, &_pair.maxLimits[k], &dist)) return false;
      }
      if (dist > ga::kApproximationShare * res) return false;
    }
  }
  c.nearPole = NearPole(c, poles, 2.0 * res);
  for (int k = 0; k < 2; ++k) {
    c.exactPCurve[k] = StraightPCurve(*adaptor[k], c);
    // A circle stays a circle in a plane's parameters only when both
    // run at the same speed.
    const KROSurfaceMap& map = elementary[k].map;
    if (c.type == KROConicKind::Circle && adaptor[k]->GetType() == GeomAbs_Plane &&
        std::fabs(std::fabs(map.mu.a) - std::fabs(map.mv.a)) > kExactSpeedShare * std::fabs(map.mu.a))
      c.exactPCurve[k] = false;
  }
  return true;
}

void SurSurConics::FindCrossings(Conic& c, const Conic& o) const {
  double lo = -100.0, hi = 100.0;
  if (c.periodic) {
    lo = 0.0;
    hi = KRO2PI;
  } else {
    KROSurLimits l[2];
    for (int q = 0; q < 2; ++q) s[q]->GetLimits(l[q]);
    Domain(c, BoxOf(l[0], l[1]), lo, hi);
    if (!(hi > lo)) return;
  }
  auto dist = [&](double t) {
    gp_Pnt p = Value(c, t);
    return Value(o, Param(o, p)).Distance(p);
  };
  auto addCrossing = [&](double t) {
    if (dist(t) > res) return;
    for (double u : c.singular)
      if (Value(c, u).Distance(Value(c, t)) <= res) return;
    c.singular.push_back(t);
  };
  // Circles and lines: their crossings in closed form, where the first
  // meets the other's plane (or line).
  std::vector<gp_Pnt> exact;
  if (CrossingsInClosedForm(c, o, res, exact)) {
    for (const gp_Pnt& p : exact) addCrossing(Param(c, p));
    return;
  }
  // Other pairs: the roots of polynomials in a rational parameter of c.
  auto form = [](const Conic& k) {
    switch (k.type) {
      case KROConicKind::Line:
        return KROConicPointsOf(k.lin);
      case KROConicKind::Circle:
        return KROConicPointsOf(k.circ);
      case KROConicKind::Ellipse:
        return KROConicPointsOf(k.elips);
      case KROConicKind::Parabola:
        return KROConicPointsOf(k.parab);
      default:
        return KROConicPointsOf(k.hypr);
    }
  };
  for (double t : KROConicCrossings(form(c), form(o), lo, hi, res)) {
    bool known = false;
    for (double u : c.singular)
      if (Value(c, u).Distance(Value(c, t)) <= res) known = true;
    if (!known) c.singular.push_back(t);
  }
}

void SurSurConics::Prepare() {
  _analytic = false;
  _same = false;
  _isolated.clear();
  conics.clear();
  knownIntervals.clear();
  FindPoles();
  // The OCCT surfaces as the closed-form inverses looked them up.
  const GeomAdaptor_Surface* adaptor[2];
  for (int k = 0; k < 2; ++k) {
    adaptor[k] = _pair.inverse[k].Adaptor();
    if (!adaptor[k]) return;
  }
  if (!ReadElementary(adaptor)) return;
  IntAna_QuadQuadGeo q;
  if (!Solve(adaptor, q, ga::kQuadricSolverShare * res, ga::kQuadricAngleShare * std::asin(_pair.sinAngular))) return;
  const IntAna_ResultType rt = q.TypeInter();
  if (rt == IntAna_NoGeometricSolution) return;
  if (rt == IntAna_Same) {
    _same = true;
    _analytic = true;
    return;
  }
  std::vector<Conic> found;
  std::vector<gp_Pnt> points;
  if (!ReadSolutions(q, found, points)) return;
  for (Conic& c : found)
    if (!Complete(c, adaptor)) return;
  // Where two conics cross: singular points of the solution.
  for (size_t i = 0; i < found.size(); ++i)
    for (size_t j = 0; j < found.size(); ++j)
      if (i != j) FindCrossings(found[i], found[j]);
  conics = std::move(found);
  for (const gp_Pnt& gp : points) {
    KROSSPoint sp;
    sp.p = ToKRO(gp);
    sp.x = {0, 0, 0, 0};
    if (_pair.Project(sp.p, sp.x, false)) _isolated.push_back(sp);
  }
  _analytic = true;
}

}  // namespace kro_platform
