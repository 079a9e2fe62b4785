/*
 * Cuts curves and surfaces into pieces that can be halved at will, and gives each a box for where
 * it lies and a cone for where its tangents or normals point. The constructors choose the form:
 * Bezier spans or exact control points where they can be had, otherwise samples whose box is grown
 * by a bending margin. Points are kept as four doubles, the coordinates multiplied by the weight
 * and then the weight, and surface nets run row by row in u. CurveNearness splits a curve until
 * its direction varies little, keeps a thick chord for each piece, and answers its distance and
 * crossing queries from those chords, going back to the curve only to refine a distance.
 */
#include "core/subdivision/KROHullPieces.h"

#include <GeomConvert.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "core/KROGeomAlgosLocal.h"
#include "KROGeomOCCT.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace ga {

namespace {

// The coordinates are stored already multiplied by the weight, so that halving a rational span is
// plain averaging of all four numbers. The point (2, 4, 6) with weight 0.5 is stored as 1, 2, 3,
// 0.5.
void PushHomogeneous(std::vector<double>& hp, const gp_Pnt& p, double w) {
  hp.push_back(p.X() * w);
  hp.push_back(p.Y() * w);
  hp.push_back(p.Z() * w);
  hp.push_back(w);
}

void PushHomogeneous(std::vector<double>& hp, const KROMathPoint& p, double w) {
  PushHomogeneous(hp, gp_Pnt(p.GetX(), p.GetY(), p.GetZ()), w);
}

// Here k counts points, not doubles. The weight must not be zero, as it divides the stored
// coordinates back to a place in space.
KROMathPoint PointAt(const std::vector<double>& hp, size_t k) {
  const double w = hp[4 * k + 3];
  return KROMathPoint(hp[4 * k] / w, hp[4 * k + 1] / w, hp[4 * k + 2] / w);
}

// The order of the points is kept, so an index into a surface net (i * nv + j) holds for the
// result as well.
std::vector<KROMathPoint> PointsOf(const std::vector<double>& hp) {
  std::vector<KROMathPoint> out;
  out.reserve(hp.size() / 4);
  for (size_t k = 0; k < hp.size() / 4; ++k) out.push_back(PointAt(hp, k));
  return out;
}

// True when the toolkit converts the curve to a B-spline exactly: lines,
// conics (rational forms) and polynomial or rational splines. Any other
// curve (an offset curve, above all) it approximates, to some 1e-4.
bool CurveConvertsExactly(Handle(Geom_Curve) c) {
  while (c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
  return c->IsKind(STANDARD_TYPE(Geom_Line)) || c->IsKind(STANDARD_TYPE(Geom_Circle)) ||
         c->IsKind(STANDARD_TYPE(Geom_Ellipse)) || c->IsKind(STANDARD_TYPE(Geom_Hyperbola)) ||
         c->IsKind(STANDARD_TYPE(Geom_Parabola)) || c->IsKind(STANDARD_TYPE(Geom_BezierCurve)) ||
         c->IsKind(STANDARD_TYPE(Geom_BSplineCurve));
}

// True when the toolkit's conversion of the surface, cut to a box, to a
// B-spline surface is exact, its patches then being the surface's own: the
// elementary surfaces and Bezier patches (rational forms), revolutions and
// extrusions of curves converted exactly, and an offset whose equivalent
// surface is one of these (an offset plane, cylinder, cone, sphere or torus
// is a surface of the same kind). Every other surface the toolkit fits by an
// approximation within some 1e-4 (an offset of a spline patch, of a
// revolution or of an extrusion; a revolution of an offset profile): its
// patches are not the surface, and a proof drawn on them proves nothing.
bool SurfaceConvertsExactly(const Handle(Geom_Surface)& s, int depth = 0) {
  if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) {
    // An equivalent surface that is itself an offset is refused, so the recursion goes one level
    // deep at most.
    if (depth > 0) return false;
    const Handle(Geom_Surface) equivalent = Handle(Geom_OffsetSurface)::DownCast(s)->Surface();
    // The toolkit answers a null handle when it knows no equivalent surface, and the offset then
    // counts as not exact.
    return !equivalent.IsNull() && SurfaceConvertsExactly(equivalent, depth + 1);
  }
  if (s->IsKind(STANDARD_TYPE(Geom_Plane)) || s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) ||
      s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)) || s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) ||
      s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)) || s->IsKind(STANDARD_TYPE(Geom_BezierSurface)) ||
      s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)))
    return true;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)))
    return CurveConvertsExactly(Handle(Geom_SurfaceOfRevolution)::DownCast(s)->BasisCurve());
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
    return CurveConvertsExactly(Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)->BasisCurve());
  // A type not tested above, a rectangular trimmed surface among them, answers false, and
  // SurfacePieces then samples it.
  return false;
}

// De Casteljau halving of n homogeneous points taken with a stride (in
// points) from `first`: writes the left and right control points.
void HalveRow(const std::vector<double>& hp, size_t first, size_t stride, int n, std::vector<double>& left,
              std::vector<double>& right) {
  // The row is copied first and worked on in the copy, because each pass overwrites its points
  // while hp must stay as it is for the other rows.
  std::vector<double> w(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) w[4 * i + c] = hp[4 * (first + stride * i) + c];
  left.assign(4 * static_cast<size_t>(n), 0.0);
  right.assign(4 * static_cast<size_t>(n), 0.0);
  for (int c = 0; c < 4; ++c) {
    left[c] = w[c];
    right[4 * (n - 1) + c] = w[4 * (n - 1) + c];
  }
  // Pass r leaves n - r averages in w: the first is the left half's point r, the last the right
  // half's point n - 1 - r. One coordinate 0, 4, 0 becomes 2, 2 and then 2, which gives left 0, 2,
  // 2 and right 2, 2, 0. The halves share the point at the middle.
  for (int r = 1; r < n; ++r) {
    for (int i = 0; i < n - r; ++i)
      for (int c = 0; c < 4; ++c) w[4 * i + c] = 0.5 * (w[4 * i + c] + w[4 * (i + 1) + c]);
    for (int c = 0; c < 4; ++c) {
      left[4 * r + c] = w[c];
      right[4 * (n - 1 - r) + c] = w[4 * (n - 1 - r) + c];
    }
  }
}

// The axis is the sum of the unit directions and the half angle reaches the farthest of them.
// Directions at 0 and 90 degrees give an axis at 45 and a half angle of 45. Two opposite ones
// cancel in the sum, and the cone is returned as it was constructed: only the last step clears
// `full`.
DirectionCone ConeOf(const std::vector<KROMathVector>& dirs) {
  DirectionCone cone;
  KROMathVector sum(0, 0, 0);
  std::vector<KROMathVector> unit;
  for (const KROMathVector& d : dirs) {
    double n = d.Norm();
    // A vector of nearly no length, such as the difference of two coinciding control points, has
    // no direction to add and cannot be normalised.
    if (n <= kDivisionGuard) continue;
    unit.push_back(d / n);
  }
  if (unit.empty()) return cone;
  // The directions keep their senses: a tangent or normal of the piece is a
  // positive combination of them, which a cone about their sum holds only
  // while they all lie within a quarter turn of it. The cone is then used
  // both ways (the sense of a tangent or normal does not matter).
  for (const KROMathVector& u : unit) sum = sum + u;
  double n = sum.Norm();
  if (n <= kRelativeRounding) return cone;
  cone.axis = sum / n;
  double minCos = 1.0;
  for (const KROMathVector& u : unit) minCos = std::min(minCos, u * cone.axis);
  if (minCos <= 0.0) return cone;
  cone.halfAngle = std::acos(std::min(1.0, minCos));
  cone.full = false;
  return cone;
}

}  // namespace

// ---------------------------------------------------------------- boxes, cones

void HullBox::Add(const KROMathPoint& p) {
  const double x[3] = {p.GetX(), p.GetY(), p.GetZ()};
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::min(lo[i], x[i]);
    hi[i] = std::max(hi[i], x[i]);
  }
}

void HullBox::Grow(double d) {
  for (int i = 0; i < 3; ++i) {
    lo[i] -= d;
    hi[i] += d;
  }
}

// Touching counts as meeting: the ranges [0, 1] and [1, 2] are not apart on that axis, since the
// comparisons are strict. One axis with a gap is enough to answer false.
bool HullBox::Meets(const HullBox& o) const {
  for (int i = 0; i < 3; ++i)
    if (lo[i] > o.hi[i] || o.lo[i] > hi[i]) return false;
  return true;
}

double HullBox::Diagonal() const {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) s += (hi[i] - lo[i]) * (hi[i] - lo[i]);
  return std::sqrt(s);
}

KROMathPoint HullBox::Centre() const {
  return KROMathPoint(0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2]));
}

// True when no direction of one cone can be parallel to one of the other, whichever sense each
// has. Axes 60 degrees apart with half angles of 20 and 30 are separated, since 60 > 50; with 30
// and 30 they are not. A full cone is separated from nothing.
bool ConesSeparated(const DirectionCone& a, const DirectionCone& b) {
  if (a.full || b.full) return false;
  // The absolute value makes the axes lines without a sense, and the cap at 1 keeps a rounded
  // product of unit vectors inside the domain of acos.
  const double c = std::min(1.0, std::fabs(a.axis * b.axis));
  return std::acos(c) > a.halfAngle + b.halfAngle;
}

// ---------------------------------------------------------------- curves

CurvePieces::CurvePieces(const KROCurve* curve, double lo, double hi, double tolerance)
    : _curve(curve), _tol(tolerance) {
  Handle(Geom_Curve) occt;
  KROParamMap1D map;
  if (KROGetOCCTCurve(curve, occt, map)) {
    if (occt->IsKind(STANDARD_TYPE(Geom_Line))) {
      _kind = kLine;
    } else if (occt->IsKind(STANDARD_TYPE(Geom_Circle)) || occt->IsKind(STANDARD_TYPE(Geom_Ellipse))) {
      _kind = kConic;
      // This is how much the curve's own parameter advances for one radian of the toolkit's, and
      // Make() divides by it to get the angle of an arc.
      _scale = std::fabs(map.a);
    } else if (occt->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) {
      _kind = kNurbs;
      try {
        // A copy is taken because the steps below change the origin and the periodicity of the
        // spline in place.
        Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(occt->Copy());
        double s0 = map.ToOCCT(lo), s1 = map.ToOCCT(hi);
        if (s0 > s1) std::swap(s0, s1);
        if (bs->IsPeriodic()) {
          // Unwind enough periods to cover the stretch.
          const double period = bs->LastParameter() - bs->FirstParameter();
          double k = std::floor((s0 - bs->FirstParameter()) / period);
          if (k != 0.0) bs->SetOrigin(bs->FirstParameter() + k * period, kRelativeRounding);
          bs->SetNotPeriodic();
        }
        s0 = std::max(s0, bs->FirstParameter());
        s1 = std::min(s1, bs->LastParameter());
        if (s1 > s0) {
          GeomConvert_BSplineCurveToBezierCurve conv(bs, s0, s1, kRelativeRounding * (1.0 + std::fabs(s1 - s0)));
          TColStd_Array1OfReal knots(1, conv.NbArcs() + 1);
          conv.Knots(knots);
          for (int i = 1; i <= conv.NbArcs(); ++i) {
            Handle(Geom_BezierCurve) bz = conv.Arc(i);
            CurvePiece p;
            double a = map.FromOCCT(knots(i)), b = map.FromOCCT(knots(i + 1));
            const int n = bz->NbPoles();
            std::vector<int> order(n);
            // When the map reverses the curve, the poles are taken backwards (3, 2, 1 for three of
            // them), so that the first control point still belongs to p.a and the last to p.b once
            // the two are swapped.
            for (int k = 0; k < n; ++k) order[k] = a <= b ? k + 1 : n - k;
            if (a > b) std::swap(a, b);
            p.a = a;
            p.b = b;
            for (int k : order) PushHomogeneous(p.hp, bz->Pole(k), bz->Weight(k));
            _spans.push_back(p);
          }
          // The toolkit's arcs follow its own parameter, so a reversed map yields them in
          // decreasing order. CurveNearness relies on the spans going upwards.
          std::sort(_spans.begin(), _spans.end(),
                    [](const CurvePiece& x, const CurvePiece& y) { return x.a < y.a; });
          return;
        }
      } catch (const Standard_Failure&) {
        _spans.clear();
      }
      // Reached when the stretch is empty within the knots or the toolkit threw. The spans are
      // empty at this point, and the curve is handled as a sampled one from here on, in Split()
      // too.
      _kind = kOther;
    }
  }
  if (_kind == kConic) {
    // Quarter turns at most: the tangent construction stays bounded.
    const double turn = 0.5 * M_PI * std::fabs(map.a);
    // A full turn of 2 pi at a scale of 1 gives 4 pieces. The small amount taken off before
    // rounding up keeps a ratio a hair above 4 from making a fifth, and the lower limit of 1
    // covers very short arcs.
    const int n = std::max(1, static_cast<int>(std::ceil((hi - lo) / turn - kRelativeRounding)));
    for (int i = 0; i < n; ++i) _spans.push_back(Make(lo + (hi - lo) * i / n, lo + (hi - lo) * (i + 1) / n, 0));
    return;
  }
  if (_kind == kOther) {
    // Eight pieces to begin with: bending is measured piece by piece.
    for (int i = 0; i < 8; ++i) _spans.push_back(Make(lo + (hi - lo) * i / 8, lo + (hi - lo) * (i + 1) / 8, 0));
    return;
  }
  _spans.push_back(Make(lo, hi, 0));
}

// Builds a piece by evaluating the curve itself, for lines, conics and sampled curves. The spans
// of a spline come from the toolkit's conversion instead and are halved on their control points.
CurvePiece CurvePieces::Make(double a, double b, int depth) const {
  CurvePiece p;
  p.a = a;
  p.b = b;
  p.depth = depth;
  if (_kind != kLine && _kind != kConic) {
    // Other curves: samples, the bending margin added in Box().
    p.exact = false;
    // The number of intervals must stay even, because Margin() compares each odd sample with the
    // middle of its two even neighbours.
    const int n = 4;
    p.hp.reserve(4 * (n + 1));
    for (int i = 0; i <= n; ++i) PushHomogeneous(p.hp, _curve->EvalPoint(a + (b - a) * i / n), 1.0);
    return p;
  }
  KROMathPoint pa, pb, pm;
  KROMathVector da, db;
  _curve->Evaluate(a, &pa, &da);
  _curve->Evaluate(b, &pb, &db);
  if (_kind == kLine) {
    PushHomogeneous(p.hp, pa, 1.0);
    PushHomogeneous(p.hp, pb, 1.0);
    return p;
  }
  // The arc is an affine image of a circular arc of angle 2h: its middle
  // control point lies on the line from the chord's middle through the
  // arc's middle, (1 + cos h) / cos h as far, with weight cos h.
  _curve->Evaluate(0.5 * (a + b), &pm);
  // For a quarter of a unit circle h is 45 degrees and c is 0.7071. The chord's middle lies 0.7071
  // from the centre and the arc's middle at 1, so the control point lies at 0.7071 + 0.2929 *
  // 2.4142 = 1.4142, the corner of the square. With quarter turns at most, c never falls below
  // that 0.7071, so the division and the weight are sound.
  const double c = std::cos(0.5 * (b - a) / _scale);
  KROMathPoint mid((pa.GetX() + pb.GetX()) * 0.5, (pa.GetY() + pb.GetY()) * 0.5, (pa.GetZ() + pb.GetZ()) * 0.5);
  KROMathPoint ctrl = mid + (pm - mid) * ((1.0 + c) / c);
  PushHomogeneous(p.hp, pa, 1.0);
  PushHomogeneous(p.hp, ctrl, c);
  PushHomogeneous(p.hp, pb, 1.0);
  return p;
}

// Halves at the middle parameter. A spline span is halved on its control points without evaluating
// the curve; the other kinds are built anew over each half. `left` must not be p itself, since it
// is written before p.b is read.
void CurvePieces::Split(const CurvePiece& p, CurvePiece& left, CurvePiece& right) const {
  const double m = 0.5 * (p.a + p.b);
  if (_kind == kNurbs) {
    left.a = p.a;
    left.b = m;
    right.a = m;
    right.b = p.b;
    left.exact = right.exact = true;
    HalveRow(p.hp, 0, 1, static_cast<int>(p.hp.size() / 4), left.hp, right.hp);
    left.depth = right.depth = p.depth + 1;
    return;
  }
  left = Make(p.a, m, p.depth + 1);
  right = Make(m, p.b, p.depth + 1);
}

std::vector<KROMathPoint> CurvePieces::Points(const CurvePiece& p) const { return PointsOf(p.hp); }

double CurvePieces::Margin(const CurvePiece& p) const {
  if (p.exact) return 0.0;
  // Bending margin of sampled pieces: twice the largest deviation of the
  // samples from the polygon of every other sample.
  // (Read from the homogeneous samples in place: boxes are asked for
  // every pair a search meets.)
  const size_t n = p.hp.size() / 4;
  // With five samples, numbers 1 and 3 are measured. If they lie 0.01 and 0.004 off the middles of
  // their neighbours, the margin is 0.02 plus the small share of the tolerance, which remains even
  // when the samples are in line.
  double dev = 0.0;
  for (size_t k = 1; k + 1 < n; k += 2) {
    const KROMathPoint before = PointAt(p.hp, k - 1), after = PointAt(p.hp, k + 1);
    KROMathPoint c((before.GetX() + after.GetX()) * 0.5, (before.GetY() + after.GetY()) * 0.5,
                   (before.GetZ() + after.GetZ()) * 0.5);
    dev = std::max(dev, c.DistanceTo(PointAt(p.hp, k)));
  }
  return 2.0 * dev + kFineShare * _tol;
}

// A span with positive weights lies in the convex hull of its control points, so their box holds
// it. For a sampled piece the margin makes up for what the curve does between the samples.
HullBox CurvePieces::Box(const CurvePiece& p) const {
  HullBox box;
  for (size_t k = 0; k < p.hp.size() / 4; ++k) box.Add(PointAt(p.hp, k));
  box.Grow(Margin(p));
  return box;
}

DirectionCone CurvePieces::Tangents(const CurvePiece& p) const {
  std::vector<KROMathVector> dirs;
  if (p.exact) {
    // Differences of every pair of control points (in order): the tangent
    // of a rational span with positive weights is a positive combination
    // of them.
    std::vector<KROMathPoint> pts = Points(p);
    // With equal weights the span is polynomial, and the differences of neighbouring points are
    // enough: two for three points. Unequal weights need every ordered pair, three in that case.
    bool rational = false;
    for (size_t k = 0; k < p.hp.size() / 4; ++k)
      if (std::fabs(p.hp[4 * k + 3] - p.hp[3]) > kSumRounding) rational = true;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      if (!rational) {
        dirs.push_back(pts[i + 1] - pts[i]);
        continue;
      }
      for (size_t j = i + 1; j < pts.size(); ++j) dirs.push_back(pts[j] - pts[i]);
    }
  } else {
    const int n = 4;
    for (int i = 0; i <= n; ++i) {
      KROMathPoint q;
      KROMathVector d;
      _curve->Evaluate(p.a + (p.b - p.a) * i / n, &q, &d);
      dirs.push_back(d);
    }
    DirectionCone c = ConeOf(dirs);
    // Sampled tangents: widened, since the samples may miss the extremes.
    if (!c.full) c.halfAngle = std::min(0.5 * M_PI, 1.5 * c.halfAngle + kConeSlackAngle);
    return c;
  }
  return ConeOf(dirs);
}

// ---------------------------------------------------------------- surfaces

SurfacePieces::SurfacePieces(const KROSurface* surface, double u0, double u1, double v0, double v1,
                             double tolerance)
    : _surface(surface), _tol(tolerance) {
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  // A surface the toolkit would only approximate is cut into sampled
  // pieces of its own, whose margins the proofs bound or refuse.
  if (KROGetOCCTSurface(surface, occt, map) && SurfaceConvertsExactly(occt)) {
    try {
      double U[2], V[2];
      map.ToOCCT(u0, v0, U[0], V[0]);
      map.ToOCCT(u1, v1, U[1], V[1]);
      if (U[0] > U[1]) std::swap(U[0], U[1]);
      if (V[0] > V[1]) std::swap(V[0], V[1]);
      Handle(Geom_BSplineSurface) bs;
      if (occt->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) {
        bs = Handle(Geom_BSplineSurface)::DownCast(occt->Copy());
        if (bs->IsUPeriodic()) bs->SetUNotPeriodic();
        if (bs->IsVPeriodic()) bs->SetVNotPeriodic();
        double a0, a1, b0, b1;
        bs->Bounds(a0, a1, b0, b1);
        U[0] = std::max(U[0], a0);
        U[1] = std::min(U[1], a1);
        V[0] = std::max(V[0], b0);
        V[1] = std::min(V[1], b1);
        // Own parameters survive when the map is a plain affine one.
        _own = !map.exchange;
      } else {
        // Planes, cylinders and the like have no end in some direction, and the toolkit can only
        // convert a bounded surface, so the stretch is cut out first.
        Handle(Geom_RectangularTrimmedSurface) tr = new Geom_RectangularTrimmedSurface(occt, U[0], U[1], V[0], V[1]);
        bs = GeomConvert::SurfaceToBSplineSurface(tr);
        // The converted surface has its own knot range, so the limits for cutting it into patches
        // are read back from it.
        bs->Bounds(U[0], U[1], V[0], V[1]);
        // A rational form of a cylinder or a sphere does not run at the pace of the angle, so its
        // parameters are no longer those of the surface. A plane stays linear and keeps them,
        // unless the map exchanges u and v.
        _own = occt->IsKind(STANDARD_TYPE(Geom_Plane)) && !map.exchange;
      }
      GeomConvert_BSplineSurfaceToBezierSurface conv(bs, U[0], U[1], V[0], V[1], kRelativeRounding);
      // The bounds are sorted because the map may reverse a direction. Without own parameters they
      // stay in those of the converted surface, as do the limits of the pieces below.
      if (_own) {
        double a0, b0, a1, b1;
        map.FromOCCT(U[0], V[0], a0, b0);
        map.FromOCCT(U[1], V[1], a1, b1);
        _bounds[0] = std::min(a0, a1);
        _bounds[1] = std::max(a0, a1);
        _bounds[2] = std::min(b0, b1);
        _bounds[3] = std::max(b0, b1);
      } else {
        _bounds[0] = U[0];
        _bounds[1] = U[1];
        _bounds[2] = V[0];
        _bounds[3] = V[1];
      }
      TColStd_Array1OfReal uk(1, conv.NbUPatches() + 1), vk(1, conv.NbVPatches() + 1);
      conv.UKnots(uk);
      conv.VKnots(vk);
      for (int i = 1; i <= conv.NbUPatches(); ++i) {
        for (int j = 1; j <= conv.NbVPatches(); ++j) {
          Handle(Geom_BezierSurface) bz = conv.Patch(i, j);
          SurfacePiece p;
          p.nu = bz->NbUPoles();
          p.nv = bz->NbVPoles();
          // The u index is the outer one, so control point (i, j) lies at i * nv + j. Split(),
          // Box(), Middle() and Normals() all count on this order.
          for (int a = 1; a <= p.nu; ++a)
            for (int b = 1; b <= p.nv; ++b) PushHomogeneous(p.hp, bz->Pole(a, b), bz->Weight(a, b));
          if (_own) {
            double ua, va, ub, vb;
            map.FromOCCT(uk(i), vk(j), ua, va);
            map.FromOCCT(uk(i + 1), vk(j + 1), ub, vb);
            // u0 goes with the first row of the net and u1 with the last, even if the map reverses
            // the direction. So u0 may be the larger, unlike in the sorted bounds, and must not be
            // swapped without turning the net round as well.
            p.u0 = ua;
            p.u1 = ub;
            p.v0 = va;
            p.v1 = vb;
          } else {
            p.u0 = uk(i);
            p.u1 = uk(i + 1);
            p.v0 = vk(j);
            p.v1 = vk(j + 1);
          }
          _spans.push_back(p);
        }
      }
      return;
    } catch (const Standard_Failure&) {
      _spans.clear();
      // The sampled pieces made below are in the surface's own parameters, so a value set before
      // the failure must not survive.
      _own = true;
    }
  }
  // Other surfaces: sampled pieces, their bending added as a margin.
  _sampled = true;
  _bounds[0] = u0;
  _bounds[1] = u1;
  _bounds[2] = v0;
  _bounds[3] = v1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      _spans.push_back(Make(u0 + (u1 - u0) * i / 4, u0 + (u1 - u0) * (i + 1) / 4, v0 + (v1 - v0) * j / 4,
                            v0 + (v1 - v0) * (j + 1) / 4, 0));
}

// Evaluates a grid of three by three points, ends and middle in each direction. The centre of the
// piece is point 4, and Box() measures the bending from the middle points.
SurfacePiece SurfacePieces::Make(double u0, double u1, double v0, double v1, int depth) const {
  SurfacePiece p;
  p.u0 = u0;
  p.u1 = u1;
  p.v0 = v0;
  p.v1 = v1;
  p.depth = depth;
  p.exact = false;
  p.nu = p.nv = 3;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      KROMathPoint q;
      _surface->Evaluate(u0 + (u1 - u0) * i / 2, v0 + (v1 - v0) * j / 2, &q);
      PushHomogeneous(p.hp, q, 1.0);
    }
  return p;
}

void SurfacePieces::Split(const SurfacePiece& p, SurfacePiece& first, SurfacePiece& second) const {
  std::vector<KROMathPoint> pts = Points(p);
  // Longer side in space: compare the spans of the net's rows and columns.
  double lu = 0.0, lv = 0.0;
  for (int i = 0; i + 1 < p.nu; ++i)
    for (int j = 0; j < p.nv; ++j) lu = std::max(lu, pts[i * p.nv + j].DistanceTo(pts[(i + 1) * p.nv + j]) * (p.nu - 1));
  for (int i = 0; i < p.nu; ++i)
    for (int j = 0; j + 1 < p.nv; ++j) lv = std::max(lv, pts[i * p.nv + j].DistanceTo(pts[i * p.nv + j + 1]) * (p.nv - 1));
  // The longest edge times the number of edges estimates each side. With one u edge of length 3
  // and three v edges of at most 1.5, lu is 3 and lv is 4.5, so the piece is cut across v. A tie
  // goes to u.
  const bool alongU = lu >= lv;
  if (_sampled) {
    if (alongU) {
      double m = 0.5 * (p.u0 + p.u1);
      first = Make(p.u0, m, p.v0, p.v1, p.depth + 1);
      second = Make(m, p.u1, p.v0, p.v1, p.depth + 1);
    } else {
      double m = 0.5 * (p.v0 + p.v1);
      first = Make(p.u0, p.u1, p.v0, m, p.depth + 1);
      second = Make(p.u0, p.u1, m, p.v1, p.depth + 1);
    }
    return;
  }
  // Copying gives both halves the right net size and the limits that do not change; only the
  // middle parameter and the control points are replaced.
  first = p;
  second = p;
  first.depth = second.depth = p.depth + 1;
  std::vector<double> l, r;
  if (alongU) {
    const double m = 0.5 * (p.u0 + p.u1);
    first.u1 = m;
    second.u0 = m;
    for (int j = 0; j < p.nv; ++j) {
      // A column of the net starts at j and steps by nv from row to row; a row, in the other
      // branch, starts at i * nv and steps by 1.
      HalveRow(p.hp, j, p.nv, p.nu, l, r);
      for (int i = 0; i < p.nu; ++i)
        for (int c = 0; c < 4; ++c) {
          first.hp[4 * (i * p.nv + j) + c] = l[4 * i + c];
          second.hp[4 * (i * p.nv + j) + c] = r[4 * i + c];
        }
    }
  } else {
    const double m = 0.5 * (p.v0 + p.v1);
    first.v1 = m;
    second.v0 = m;
    for (int i = 0; i < p.nu; ++i) {
      HalveRow(p.hp, static_cast<size_t>(i) * p.nv, 1, p.nv, l, r);
      for (int j = 0; j < p.nv; ++j)
        for (int c = 0; c < 4; ++c) {
          first.hp[4 * (i * p.nv + j) + c] = l[4 * j + c];
          second.hp[4 * (i * p.nv + j) + c] = r[4 * j + c];
        }
    }
  }
}

std::vector<KROMathPoint> SurfacePieces::Points(const SurfacePiece& p) const { return PointsOf(p.hp); }

HullBox SurfacePieces::Box(const SurfacePiece& p) const {
  HullBox box;
  std::vector<KROMathPoint> pts = Points(p);
  for (const KROMathPoint& q : pts) box.Add(q);
  if (_sampled) {
    double dev = 0.0;
    // Each turn checks one row, whose middle is at i * 3 + 1, and one column, whose middle is at 3
    // + i, against the middle of its two ends.
    for (int i = 0; i < 3; ++i) {
      const KROMathPoint& a = pts[i * 3];
      const KROMathPoint& c = pts[i * 3 + 2];
      KROMathPoint m((a.GetX() + c.GetX()) * 0.5, (a.GetY() + c.GetY()) * 0.5, (a.GetZ() + c.GetZ()) * 0.5);
      dev = std::max(dev, m.DistanceTo(pts[i * 3 + 1]));
      const KROMathPoint& b = pts[i];
      const KROMathPoint& d = pts[6 + i];
      KROMathPoint n((b.GetX() + d.GetX()) * 0.5, (b.GetY() + d.GetY()) * 0.5, (b.GetZ() + d.GetZ()) * 0.5);
      dev = std::max(dev, n.DistanceTo(pts[3 + i]));
    }
    box.Grow(2.0 * dev + kFineShare * _tol);
  }
  return box;
}

KROMathPoint SurfacePieces::Middle(const SurfacePiece& p) const {
  if (_sampled) return PointAt(p.hp, 4);
  // De Casteljau at the middle of both directions.
  std::vector<double> row(4 * static_cast<size_t>(p.nu), 0.0);
  // The first point of a right half is the point at the middle parameter. Each row is reduced to
  // that point, and the resulting column of nu points is reduced the same way. The weights stay in
  // until the last step, where the division takes place.
  std::vector<double> l, r;
  for (int i = 0; i < p.nu; ++i) {
    HalveRow(p.hp, static_cast<size_t>(i) * p.nv, 1, p.nv, l, r);
    for (int c = 0; c < 4; ++c) row[4 * i + c] = r[c];
  }
  HalveRow(row, 0, 1, p.nu, l, r);
  return PointAt(r, 0);
}

// The cone comes from cross products: of the two derivatives at nine places for a sampled piece,
// widened afterwards, and of every u edge with every v edge of the net otherwise. A net of three
// by three has 6 edges each way and gives 36 products. Edges that collapse to a point give null
// products, which ConeOf() leaves out.
DirectionCone SurfacePieces::Normals(const SurfacePiece& p) const {
  std::vector<KROMathVector> dirs;
  if (_sampled) {
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j) {
        KROMathPoint q;
        KROMathVector su, sv;
        _surface->Evaluate(p.u0 + (p.u1 - p.u0) * i / 2, p.v0 + (p.v1 - p.v0) * j / 2, &q, &su, &sv);
        dirs.push_back(su ^ sv);
      }
    DirectionCone c = ConeOf(dirs);
    if (!c.full) c.halfAngle = std::min(0.5 * M_PI, 1.5 * c.halfAngle + kConeSlackAngle);
    return c;
  }
  std::vector<KROMathPoint> pts = Points(p);
  std::vector<KROMathVector> du, dv;
  for (int i = 0; i + 1 < p.nu; ++i)
    for (int j = 0; j < p.nv; ++j) du.push_back(pts[(i + 1) * p.nv + j] - pts[i * p.nv + j]);
  for (int i = 0; i < p.nu; ++i)
    for (int j = 0; j + 1 < p.nv; ++j) dv.push_back(pts[i * p.nv + j + 1] - pts[i * p.nv + j]);
  for (const KROMathVector& a : du)
    for (const KROMathVector& b : dv) dirs.push_back(a ^ b);
  return ConeOf(dirs);
}

// ---------------------------------------------------------------- nearness

CurveNearness::CurveNearness(const KROCurve* curve, double lo, double hi, double tolerance) : _curve(curve) {
  CurvePieces pieces(curve, lo, hi, tolerance);
  // The spans go in backwards, and below the right half is pushed before the left, so that pieces
  // are taken, and thick chords stored, in increasing parameter.
  std::vector<CurvePiece> stack(pieces.Spans().rbegin(), pieces.Spans().rend());
  while (!stack.empty()) {
    CurvePiece p = std::move(stack.back());
    stack.pop_back();
    DirectionCone cone = pieces.Tangents(p);
    // Pieces are halved until their tangents stay within 45 degrees of an axis. The depth limit
    // ends the halving where that is never reached, as around a cusp; such a piece keeps its wide
    // or full cone.
    if ((cone.full || cone.halfAngle > 0.25 * M_PI) && p.depth < 12) {
      CurvePiece l, r;
      pieces.Split(p, l, r);
      stack.push_back(std::move(r));
      stack.push_back(std::move(l));
      continue;
    }
    std::vector<KROMathPoint> pts = pieces.Points(p);
    Fat f{pts.front(), pts.back(), 0.0, p.a, p.b, cone};
    KROMathVector ab = f.b - f.a;
    const double l2 = ab * ab;
    for (const KROMathPoint& q : pts) {
      KROMathVector aq = q - f.a;
      // The foot on the chord is held between its ends. For a chord from (0, 0) to (4, 0), the
      // control point (1, 2) is 2 away and (5, 0) is 1 away, measured from the end. A chord of no
      // length, as on a closed piece, measures from its start.
      double w = l2 > 0.0 ? std::max(0.0, std::min(1.0, (aq * ab) / l2)) : 0.0;
      f.thickness = std::max(f.thickness, (aq - ab * w).Norm());
    }
    // Distance to a segment is convex, so what bounds the control points bounds their whole hull;
    // the margin adds the part a sampled piece may stray.
    f.thickness += pieces.Margin(p);
    _fats.push_back(f);
  }
}

// The distance to a chord less its thickness is the least the piece can be away: 5 from the chord
// with a thickness of 1 leaves 4, which rules the piece out for d = 3. Without `stretches` the
// first piece left settles the answer; with it, every such piece's parameter range is appended to
// what the vector already holds.
bool CurveNearness::MayBeWithin(const KROMathPoint& p, double d,
                                std::vector<std::pair<double, double>>* stretches) const {
  bool any = false;
  for (const Fat& f : _fats) {
    KROMathVector ab = f.b - f.a, ap = p - f.a;
    const double l2 = ab * ab;
    double w = l2 > 0.0 ? std::max(0.0, std::min(1.0, (ap * ab) / l2)) : 0.0;
    if ((ap - ab * w).Norm() - f.thickness > d) continue;
    any = true;
    if (!stretches) return true;
    stretches->push_back({f.t0, f.t1});
  }
  return any;
}

bool CurveNearness::CrossesOnly(const HullBox& box, double d, const DirectionCone& cone, double angle) const {
  if (cone.full) return false;
  const KROMathPoint c = box.Centre();
  // No point of the box is farther from its centre than half the diagonal, so a piece beyond this
  // reach is more than d from the whole box.
  const double reach = d + 0.5 * box.Diagonal();
  for (const Fat& f : _fats) {
    KROMathVector ab = f.b - f.a, ap = c - f.a;
    const double l2 = ab * ab;
    double w = l2 > 0.0 ? std::max(0.0, std::min(1.0, (ap * ab) / l2)) : 0.0;
    if ((ap - ab * w).Norm() - f.thickness > reach) continue;
    if (f.tangents.full) return false;
    const double phi = std::acos(std::min(1.0, std::fabs(f.tangents.axis * cone.axis)));
    // The smallest angle between any tangent of the piece and any direction of the cone. Axes 80
    // degrees apart with half angles of 10 and 5 leave 65, which satisfies an `angle` of 60 but
    // not one of 70.
    if (phi - f.tangents.halfAngle - cone.halfAngle < angle) return false;
  }
  // Also true when no piece comes near the box, so this answer does not mean that the curve meets
  // it.
  return true;
}

double CurveNearness::DistanceWithin(const KROMathPoint& p, double d, double& t) const {
  std::vector<std::pair<double, double>> stretches;
  // For d of zero or more this value is greater than d, even at zero, and so reads as "farther
  // than d". `t` is left untouched in that case.
  if (!MayBeWithin(p, d, &stretches)) return 2.0 * d + kDivisionGuard;
  double best = -1.0;
  for (const auto& st : stretches) {
    double s = 0.5 * (st.first + st.second);
    double e = LocalProjectOnCurve(_curve, p, s, st.first, st.second, false);
    // A negative distance marks a projection that failed, and it is passed over. The best one
    // found may still exceed d, since the stretches are only candidates, so the result has to be
    // compared with d by the caller.
    if (e >= 0.0 && (best < 0.0 || e < best)) {
      best = e;
      t = s;
    }
  }
  return best < 0.0 ? 2.0 * d + kDivisionGuard : best;
}

}  // namespace ga
}  // namespace kro_platform
