/*
 * Offsets surfaces of revolution by offsetting their profile within its meridian plane, and finds
 * how sharply such a surface curves toward one side. KROMeridianFrame supplies the OCCT surface
 * and the direction `side`, which the offset, curvature and bound functions take and on which
 * their signs depend, so one surface needs the same `side` throughout. KRORevolutionBound samples
 * KRORevolutionCurvature along the profile, halving pieces until the largest value is settled.
 */
#include "KROOffsetRevolution.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_platform {
namespace {

// Takes away the part along the axis, relying on a gp_Dir having unit length: for the Z axis
// through the origin, (3, 4, 7) gives (3, 4, 0).
gp_Vec Radial(const gp_Ax1& axis, const gp_Pnt& p) {
  const gp_Vec w(axis.Location(), p);
  const gp_Vec a(axis.Direction());
  return w - a * w.Dot(a);
}

// Whether the curve lies in the plane through `o` of normal `m`, within
// `resolution`: lines, conics, Bezier and B-spline curves (by their poles).
bool InPlane(Handle(Geom_Curve) c, const gp_Pnt& o, const gp_Dir& m, double resolution) {
  while (Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  auto near = [&](const gp_Pnt& p) { return std::fabs(gp_Vec(o, p).Dot(gp_Vec(m))) <= resolution; };
  const double angular = kro_tol::kPoleRatio;
  if (Handle(Geom_Line) l = Handle(Geom_Line)::DownCast(c))
    return near(l->Lin().Location()) && std::fabs(l->Lin().Direction().Dot(m)) <= angular;
  if (Handle(Geom_Conic) k = Handle(Geom_Conic)::DownCast(c))
    return near(k->Location()) && k->Axis().Direction().IsParallel(m, angular);
  if (Handle(Geom_BezierCurve) b = Handle(Geom_BezierCurve)::DownCast(c)) {
    for (int i = 1; i <= b->NbPoles(); ++i)
      if (!near(b->Pole(i))) return false;
    return true;
  }
  if (Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c)) {
    for (int i = 1; i <= b->NbPoles(); ++i)
      if (!near(b->Pole(i))) return false;
    return true;
  }
  // Other kinds, an offset curve among them, count as not planar, so KROMeridianFrame refuses such
  // a profile.
  return false;
}

const double kNone = -std::numeric_limits<double>::infinity();

struct Piece {
  double a, b;
  int depth;
};
const int kMaxDepth = 40;

}  // namespace

// On false, `occt` and `side` may already have been written, so callers must go by the return
// value.
bool KROMeridianFrame(const KROSurface* surface, double resolution, Handle(Geom_SurfaceOfRevolution)& occt,
                      gp_Dir& side) {
  Handle(Geom_Surface) g;
  KROSurfaceMap map;
  if (!surface || !KROGetOCCTSurface(surface, g, map)) return false;
  occt = KROKindCast<Geom_SurfaceOfRevolution>(g.get());
  if (occt.IsNull()) return false;
  ::KROSurLimits limits;
  surface->GetLimits(limits);
  double u0, u1, v0, v1, U0, U1, V0, V1;
  limits.GetExtremities(u0, u1, v0, v1);
  map.ToOCCT(u0, v0, U0, V0);
  map.ToOCCT(u1, v1, U1, V1);
  const gp_Ax1 axis = occt->Axis();
  const Handle(Geom_Curve) profile = occt->BasisCurve();
  gp_Vec best;
  // The farthest of three profile points fixes `side`, since an end may lie on the axis, as on a
  // half sphere. That point's radius is then positive.
  for (const double V : {V0, 0.5 * (V0 + V1), V1}) {
    if (!std::isfinite(V)) return false;
    const gp_Vec r = Radial(axis, profile->Value(V));
    if (r.Magnitude() > best.Magnitude()) best = r;
  }
  if (best.Magnitude() <= resolution) return false;
  side = gp_Dir(best);
  const gp_Dir m = axis.Direction().Crossed(side);
  return InPlane(profile, axis.Location(), m, resolution);
}

// With the axis along Z and `side` along X, v is -Y. A profile rising along Z moves along Z ^ -Y =
// X, so a value of 2 turns a cylinder of radius 10 into one of radius 12.
Handle(Geom_Surface) KROOffsetOfRevolution(const Handle(Geom_SurfaceOfRevolution)& base, const gp_Dir& side,
                                           double occtValue) {
  const gp_Ax1 axis = base->Axis();
  // The profile's offset curve goes along T ^ V; with V = side ^ axis that
  // is OCCT's Su ^ Sv on the reference side.
  const gp_Dir v = side.Crossed(axis.Direction());
  try {
    Handle(Geom_Curve) profile = Handle(Geom_Curve)::DownCast(base->BasisCurve()->Copy());
    Handle(Geom_OffsetCurve) offset = new Geom_OffsetCurve(profile, occtValue, v);
    return new Geom_SurfaceOfRevolution(offset, axis);
  } catch (const Standard_Failure&) {
    return Handle(Geom_Surface)();
  }
}

bool KRORevolutionOffsetValue(const Handle(Geom_Surface)& occt, double& occtValue) {
  Handle(Geom_SurfaceOfRevolution) s = Handle(Geom_SurfaceOfRevolution)::DownCast(occt);
  if (s.IsNull()) return false;
  Handle(Geom_OffsetCurve) c = Handle(Geom_OffsetCurve)::DownCast(s->BasisCurve());
  if (c.IsNull()) return false;
  occtValue = 0.0;
  // Nested offsets add up with their signs: 2 over -0.5 gives 1.5.
  for (; !c.IsNull(); c = Handle(Geom_OffsetCurve)::DownCast(c->BasisCurve())) occtValue += c->Offset();
  return true;
}

// Curvatures are positive where the surface bends toward n, which is `side` for a profile rising
// along the axis: a cylinder of radius 10 then has parallel curvature -0.1. `k` is untouched on
// false.
bool KRORevolutionCurvature(const Handle(Geom_SurfaceOfRevolution)& s, const gp_Dir& side, double V,
                            double resolution, KRORevolutionCurvatures& k) {
  const gp_Ax1 axis = s->Axis();
  gp_Pnt p;
  gp_Vec d1, d2;
  s->BasisCurve()->D2(V, p, d1, d2);
  const double speed = d1.Magnitude();
  if (speed <= kro_tol::kPoleRatio * (1.0 + d2.Magnitude())) return false;
  const gp_Vec a(axis.Direction()), e(side);
  const double r1 = d1.Dot(e), z1 = d1.Dot(a);
  const gp_Vec n = (e * z1 - a * r1) / speed;
  k.radius = gp_Vec(axis.Location(), p).Dot(e);
  k.meridian = d2.Dot(n) / (speed * speed);
  k.onAxis = std::fabs(k.radius) <= resolution;
  k.parallelDefined = true;
  if (!k.onAxis) {
    // The normal line meets the axis at -r |C'| / z' from the point.
    k.parallel = -z1 / (k.radius * speed);
  } else if (std::fabs(z1) <= kro_tol::kPoleRatio * speed) {
    // The profile meets the axis at a right angle, as at a sphere's pole, where both curvatures
    // share one limit.
    k.parallel = k.meridian;
  } else {
    k.parallelDefined = false;
  }
  return true;
}

// Finds the largest value of sideSign times a curvature. A cylinder of radius 10 with a rising
// profile and sideSign -1 gives 0.1, whose inverse is the distance at which its offset shrinks
// onto the axis.
bool KRORevolutionBound(const Handle(Geom_SurfaceOfRevolution)& s, const gp_Dir& side, double V0, double V1,
                        double sideSign, double resolution, double& curvature) {
  if (V0 > V1) std::swap(V0, V1);
  const Handle(Geom_Curve) profile = s->BasisCurve();
  // The pieces start between the profile's curvature breaks.
  std::vector<double> cuts{V0, V1};
  if (Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(profile)) {
    // Curvature may jump at a knot, and three nodes spread across a jump would misjudge it. Only
    // knots strictly inside are taken, so no piece has zero length.
    for (int i = 1; i <= b->NbKnots(); ++i)
      if (b->Knot(i) > V0 && b->Knot(i) < V1) cuts.push_back(b->Knot(i));
    std::sort(cuts.begin(), cuts.end());
  }
  std::vector<Piece> stack;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) stack.push_back({cuts[i], cuts[i + 1], 0});
  double bestMeridian = kNone, bestParallel = kNone;
  bool touches = false;
  while (!stack.empty()) {
    const Piece piece = stack.back();
    stack.pop_back();
    const double t[3] = {piece.a, 0.5 * (piece.a + piece.b), piece.b};
    double loM = std::numeric_limits<double>::infinity(), hiM = kNone;
    double loP = std::numeric_limits<double>::infinity(), hiP = kNone;
    double nearest = std::numeric_limits<double>::infinity();
    double radius[3] = {0.0, 0.0, 0.0};
    bool undefined = false;
    for (int i = 0; i < 3; ++i) {
      KRORevolutionCurvatures k;
      if (!KRORevolutionCurvature(s, side, t[i], resolution, k)) {
        undefined = true;
        continue;
      }
      radius[i] = k.radius;
      nearest = std::min(nearest, std::fabs(k.radius));
      if (k.onAxis) touches = true;
      const double m = sideSign * k.meridian;
      loM = std::min(loM, m);
      hiM = std::max(hiM, m);
      bestMeridian = std::max(bestMeridian, m);
      if (k.parallelDefined) {
        const double p = sideSign * k.parallel;
        loP = std::min(loP, p);
        hiP = std::max(hiP, p);
        if (!k.onAxis) bestParallel = std::max(bestParallel, p);
      }
    }
    // A change of sign means the profile crosses the axis between nodes. Once it touches, parallel
    // curvatures no longer count, even those already gathered, as 1/r grows without limit there.
    if ((radius[0] < 0.0) != (radius[1] < 0.0) || (radius[1] < 0.0) != (radius[2] < 0.0)) touches = true;
    const gp_Pnt pa = profile->Value(t[0]), pm = profile->Value(t[1]), pb = profile->Value(t[2]);
    // Measured through the middle point, because a closed profile has coinciding ends and would
    // otherwise look like a piece of no length.
    const double chord = pa.Distance(pm) + pm.Distance(pb);
    if (chord <= resolution || piece.depth >= kMaxDepth) continue;
    const double best = std::max(bestMeridian, touches ? kNone : bestParallel);
    // Turns a length tolerance on the radius 1/k into one on k, as dk = k * k * dR. With best 0.1
    // and resolution 0.001 it is 0.00001, which shifts the radius 10 by about 0.001.
    const double accuracy = resolution * best * best;
    // Settled when no node's curvature may be beaten by more than the
    // accuracy inside the piece (the nodes' largest value plus their
    // spread), and the piece cannot reach the axis unseen.
    const bool meridianOpen = hiM == kNone || hiM + (hiM - loM) > bestMeridian + accuracy;
    const bool parallelOpen = !touches && (hiP == kNone || hiP + (hiP - loP) > bestParallel + accuracy);
    // On a cylinder of radius 10 and height 50, pieces are halved until twice the chord is below
    // 10, thus down to 3.125.
    const bool axisOpen = !touches && nearest <= 2.0 * chord;
    if (!undefined && !meridianOpen && !parallelOpen && !axisOpen) continue;
    stack.push_back({piece.a, t[1], piece.depth + 1});
    stack.push_back({t[1], piece.b, piece.depth + 1});
  }
  const double best = std::max(bestMeridian, touches ? kNone : bestParallel);
  // Nothing curves toward the chosen side, so there is no bound and `curvature` keeps its old
  // value.
  if (best == kNone || best <= 0.0) return false;
  curvature = best;
  return true;
}

}  // namespace kro_platform
