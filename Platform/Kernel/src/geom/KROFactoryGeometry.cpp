// Creation of curves, pcurves, surfaces and laws by the factory. Every
// creation checks its arguments and builds its OCCT object before the
// kernel object exists, so that a failure leaves the factory unchanged.
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <string>

#include "KROGeomImpl.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROOffsetLimits.h"
#include "KROOffsetRevolution.h"
#include "KROPocketBorderSurface.h"

namespace kro_kernel {

using kro_platform::KROOCCTCall;
using kro_platform::ToOCCT;

namespace {

// Raises the input error named by key and does not return. Each check below can therefore be a
// plain statement, and the code after it may take the tested condition as met.
[[noreturn]] void Bad(const char* key, const std::string& text) { KRORaiseGeoObIn(key, text.c_str()); }

// Rejects NaN and both infinities. It has to run before the ordered tests: a comparison such as lo
// > hi is false for a NaN, which would then pass unnoticed.
void CheckFinite(double x, const char* what) {
  if (!std::isfinite(x)) Bad("GeoObInValue", std::string(what) + " is not a finite number");
}
void CheckFinite(const KROMathPoint& p, const char* what) {
  if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
    Bad("GeoObInValue", std::string(what) + " has a coordinate that is not finite");
}
// A positive length of at least the resolution.
void CheckRadius(double r, double resolution, const char* what) {
  // The tests run in this order so that each bad radius gets its own message. With a resolution of
  // 0.001, a NaN stops at the first, 0 and -5 at the second and 0.0005 at the third, while 0.001
  // itself passes.
  CheckFinite(r, what);
  if (!(r > 0.0)) Bad("GeoObInRadius", std::string(what) + " must be positive");
  if (r < resolution) Bad("GeoObInRadius", std::string(what) + " is below the factory resolution");
}
// Gives the unit direction of v. KROEpsg is an absolute bound on the length, so a very short
// vector is refused even if its direction is well defined. Some callers drop the result and use
// this only as a check before they divide by the norm themselves.
gp_Dir Direction(const KROMathVector& v, const char* what) {
  if (!std::isfinite(v.GetX()) || !std::isfinite(v.GetY()) || !std::isfinite(v.GetZ()) || v.Norm() <= KROEpsg)
    Bad("GeoObInNullVector", std::string(what) + " is a null vector");
  // Finite coordinates whose norm overflows would normalise to the null
  // vector here and in every caller that divides by the norm.
  if (!std::isfinite(v.Norm())) Bad("GeoObInValue", std::string(what) + " is too long to have a finite norm");
  // gp_Dir raises an OCCT exception on a null vector. The tests above keep that from happening
  // here, where the call is not wrapped in KROOCCTCall.
  const KROMathVector n = v / v.Norm();
  return gp_Dir(n.GetX(), n.GetY(), n.GetZ());
}
// Start and end angles (radians): start < end <= start + 2 pi.
void CheckAngles(double a0, double a1, const char* what) {
  CheckFinite(a0, what);
  CheckFinite(a1, what);
  // Equal angles are refused too, so a full circle must be given as start and start + 2 pi, not as
  // the same angle twice.
  if (!(a1 > a0)) Bad("GeoObInAngles", std::string(what) + ": the end angle must be above the start angle");
  // The relative slack lets a full turn through when end - start comes out a rounding error above
  // 2 pi, as it can when the end was computed as start + 2 pi from a start other than 0.
  if (a1 - a0 > KRO2PI * (1.0 + kro_tol::kRelativeRounding))
    Bad("GeoObInAngles", std::string(what) + " spans more than one turn");
}
// Puts the bounds in increasing order in the caller's own variables: 50 and -20 come back as -20
// and 50. Callers must read them after this call, not before. Equal bounds pass.
void CheckRange(double& lo, double& hi, const char* what) {
  CheckFinite(lo, what);
  CheckFinite(hi, what);
  if (lo > hi) std::swap(lo, hi);
}

// The OCCT axis system of ours: location, main direction the third, X the
// first; indirect when our second direction is.
gp_Ax3 Ax3Of(const KROMathAxis& axis, const char* what) {
  CheckFinite(axis.GetOrigin(), what);
  gp_Dir z = Direction(axis.GetThirdDirection(), what);
  gp_Dir x = Direction(axis.GetFirstDirection(), what);
  // OCCT keeps only the part of x perpendicular to z, and that part vanishes when the two are
  // parallel. The test catches this within an angular tolerance before gp_Ax3 is built.
  if (z.IsParallel(x, kro_tol::kParallelAxisAngle))
    Bad("GeoObInAxis", std::string(what) + ": the first direction lies along the axis");
  gp_Ax3 ax(ToOCCT(axis.GetOrigin()), z, x);
  const KROMathVector y = axis.GetSecondDirection();
  const gp_Dir& oy = ax.YDirection();
  // gp_Ax3 starts right-handed, with Y = Z ^ X. With Z = (0,0,1) and X = (1,0,0) its Y is (0,1,0);
  // a second direction of (0,-1,0) gives a product of -1, so Y is reversed and the frame becomes
  // left-handed. Only the sign of our second direction counts, so it need not be exactly
  // perpendicular.
  if (y.GetX() * oy.X() + y.GetY() * oy.Y() + y.GetZ() * oy.Z() < 0.0) ax.YReverse();
  return ax;
}

// Circle frame: centre, normal first ^ second, X the first direction.
gp_Ax2 Ax2Of(const KROMathPoint& o, const KROMathVector& first, const KROMathVector& second, const char* what) {
  CheckFinite(o, what);
  gp_Dir x = Direction(first, what);
  KROMathVector n = first ^ second;
  // The norm of the cross product is |first| |second| times the sine of their angle. Dividing out
  // the lengths this way makes the test one on the angle alone, the same for long and short
  // vectors.
  if (n.Norm() <= KROEpsg * first.Norm() * second.Norm())
    Bad("GeoObInParallelDirections", std::string(what) + ": the two directions are parallel");
  // The normal is perpendicular to x by construction, so OCCT keeps x as given. Its Y is the part
  // of second perpendicular to first, which means the two need not be at right angles.
  return gp_Ax2(ToOCCT(o), Direction(n, what), x);
}

// Limits of a periodic parameter that is a times an angle. Only start is an angle; cur0, cur1 and
// period must already be multiplied by a. For a radius of 10 and an arc from 0 to pi/2, the
// maximum limits are 0 and 62.83, the current ones 0 and 15.71 and the period 62.83.
Limits1D Window(double a, double start, double cur0, double cur1, double period) {
  // One period window starting at the creation start, current limits inside.
  Limits1D l;
  l.max0 = a * start;
  l.max1 = a * start + period;
  l.cur0 = cur0;
  l.cur1 = cur1;
  l.period = period;
  return l;
}
// Limits given directly in our parameter, with the maximum range and the current one side by side.
// A period of 0 means that the parameter is not periodic.
Limits1D Span(double max0, double max1, double cur0, double cur1, double period = 0.0) {
  Limits1D l;
  l.max0 = max0;
  l.max1 = max1;
  l.cur0 = cur0;
  l.cur1 = cur1;
  l.period = period;
  return l;
}

// Needs lo <= hi, because each bound is tested against one side only: with a model size of 1000,
// the unordered pair 50 and -2000 would pass. Ranges from callers therefore go through CheckRange
// first. Bounds exactly at the model size are accepted.
void CheckInModel(double lo, double hi, double m, const char* what) {
  if (lo < -m || hi > m) Bad("GeoObInLimits", std::string(what) + " reaches beyond the model size");
}

// Checks that s is acceptable to this factory, then that it has a SurfaceCore. The creations that
// read SurfaceCoreOf(s) afterwards rely on the second test for a pointer that is not null.
KROSurface* CheckSurface(const FactoryImpl* f, KROSurface* s, const char* what) {
  f->Check(s, what);
  if (!SurfaceCoreOf(s)) Bad("GeoObInForeign", std::string(what) + " is not a surface of the kernel");
  return s;
}
// Returns the core of the curve so that the swept surfaces can read its OCCT curve, map and
// limits. The result is never null: a curve without such a core is refused as being of the wrong
// kind.
const CurveCore* CheckCurve3D(const FactoryImpl* f, KROCurve* c, const char* what) {
  f->Check(c, what);
  const CurveCore* core = CurveCoreOf(c);
  if (!core) Bad("GeoObInCurveKind", std::string(what) + " must be a line, a conic or a NURBS curve");
  return core;
}

// The valuable test comes first, since the coordinates are read only from a parameter that has
// them.
void CheckParam(const KROSurParam& p, const char* what) {
  if (!p.IsValuable()) Bad("GeoObInNotValuable", std::string(what) + " is not valuable");
  CheckFinite(p.GetU(), what);
  CheckFinite(p.GetV(), what);
}

// B-spline arrays from a knot vector.
void KnotArrays(const KROKnotVector& k, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  // Both arrays must already be sized from 1 to GetNbKnots(). Knots are stored once each with
  // their multiplicity, as OCCT wants them: the flat sequence 0,0,0,1,1,1 is the knots 0 and 1
  // with multiplicities 3 and 3.
  for (int i = 1; i <= k.GetNbKnots(); ++i) {
    knots(i) = k.GetKnot(i);
    mults(i) = k.GetKnotMultiplicity(i);
  }
}
// An OCCT B-spline curve, 3D or 2D, of our poles (converted by toOCCT) and
// optional weights.
template <class Curve, class PoleArray, class Pole, class Convert>
Handle(Curve) MakeBSpline(const KROKnotVector& knots, const std::vector<Pole>& poles,
                          const std::vector<double>* weights, Convert toOCCT, const char* what) {
  const int n = static_cast<int>(poles.size());
  // Only counts, finiteness and weights are checked by the callers. Knot values that do not
  // increase, or multiplicities that do not fit the degree, are refused by the OCCT constructor,
  // which is why the building runs inside KROOCCTCall.
  return KROOCCTCall(what, [&]() -> Handle(Curve) {
    PoleArray P(1, n);
    // Our vectors count from 0 and the OCCT arrays from 1, hence the shift by one here and for the
    // weights.
    for (int i = 1; i <= n; ++i) P(i) = toOCCT(poles[i - 1]);
    TColStd_Array1OfReal K(1, knots.GetNbKnots());
    TColStd_Array1OfInteger M(1, knots.GetNbKnots());
    KnotArrays(knots, K, M);
    const bool periodic = knots.IsPeriodic() != 0;
    // Without weights the polynomial constructor is used. The weights, when given, must number n,
    // which CheckWeights has tested before.
    if (!weights) return new Curve(P, K, M, knots.GetDegree(), periodic);
    TColStd_Array1OfReal W(1, n);
    for (int i = 1; i <= n; ++i) W(i) = (*weights)[i - 1];
    return new Curve(P, W, K, M, knots.GetDegree(), periodic);
  });
}
// Two knots are the least that bound an interval. KnotLimits and the array sizes also depend on
// this, so it must run before either of them.
void CheckKnots(const KROKnotVector& k, const char* what) {
  if (k.GetNbKnots() < 2 || k.GetDegree() < 1) Bad("GeoObInKnots", std::string(what) + " is empty");
}
// A null pointer is valid and means a polynomial curve or surface. Otherwise there must be exactly
// one weight per pole; the negated comparison also catches a NaN.
void CheckWeights(const std::vector<double>* w, size_t n, const char* what) {
  if (!w) return;
  if (w->size() != n) Bad("GeoObInWeights", std::string(what) + ": one weight per pole is needed");
  for (double x : *w)
    if (!(x > 0.0) || !std::isfinite(x)) Bad("GeoObInWeights", std::string(what) + ": weights must be positive");
}

// The maximum and the current limits both run from the first knot to the last. Periodic knots 0,
// 1, 3 give limits 0 and 3 with a period of 3; the same knots without periodicity give a period of
// 0.
Limits1D KnotLimits(const KROKnotVector& k) {
  const double a = k.GetKnot(1), b = k.GetKnot(k.GetNbKnots());
  return Span(a, b, a, b, k.IsPeriodic() ? b - a : 0.0);
}

}  // namespace

// ------------------------------------------------------------ 3D curves

KROLine* FactoryImpl::CreateLine(const KROMathPoint& first, const KROMathPoint& second) {
  CheckFinite(first, "the first point");
  CheckFinite(second, "the second point");
  const double d = first.DistanceTo(second);
  // Points closer than the resolution are refused here, before their difference is normalised.
  if (d <= GetResolution(0)) Bad("GeoObInCoincidentPoints", "the two points of the line coincide");
  // The second point lies at parameter d, so d must not exceed the model size. A distance that
  // overflowed to infinity is stopped here as well.
  CheckInModel(-d, d, _modelSize, "the line");
  gp_Dir dir = Direction(second - first, "the line direction");
  // The position of the line OCCT's line would hold: the line is made from
  // it when one is asked for.
  const gp_Ax1 l(ToOCCT(first), dir);
  // The parameter is the signed length from the first point: 0 there and d at the second. The
  // current limits cover the segment, while the maximum limits let it be extended to the model
  // size on both sides.
  return new (this) LineImpl(this, CurveCore(l, KROParamMap1D(), Span(-_modelSize, _modelSize, 0.0, d)));
}

// Here the parameter is the signed length from origin along the normalised direction, whatever the
// length of the vector passed. Without limits, the line gets the whole model range.
KROLine* FactoryImpl::CreateLine(const KROMathPoint& origin, const KROMathVector& direction,
                                 const KROCrvLimits* limits) {
  CheckFinite(origin, "the line origin");
  gp_Dir dir = Direction(direction, "the line direction");
  double lo = -_modelSize, hi = _modelSize;
  if (limits) {
    if (limits->IsEmpty()) Bad("GeoObInEmptyLimits", "the line limits are empty");
    lo = limits->GetLowValue();
    hi = limits->GetHighValue();
    // CheckRange must come before CheckInModel, which expects ordered bounds.
    CheckRange(lo, hi, "the line limits");
    CheckInModel(lo, hi, _modelSize, "the line");
  }
  const gp_Ax1 l(ToOCCT(origin), dir);
  return new (this) LineImpl(this, CurveCore(l, KROParamMap1D(), Span(-_modelSize, _modelSize, lo, hi)));
}

namespace {
// Our parameter on a circle is the arc length, radius times the angle, while OCCT's is the angle.
// The map's factor a holds that ratio, and the limits must be given in the same unit: with radius
// 10, the angle pi corresponds to 31.42. The caller has already checked the radius and the angles.
CurveCore CircleCore(double radius, const gp_Ax2& ax, double a0, double a1) {
  Handle(Geom_Circle) c = KROOCCTCall("circle creation", [&] { return new Geom_Circle(ax, radius); });
  KROParamMap1D m;
  m.a = radius;
  return CurveCore(c, m, Window(radius, a0, radius * a0, radius * a1, KRO2PI * radius));
}
}  // namespace

KROCircle* FactoryImpl::CreateCircle(double radius, const KROMathPlane& plane, double startAngle, double endAngle) {
  CheckRadius(radius, GetResolution(0), "the circle radius");
  CheckAngles(startAngle, endAngle, "the circle");
  // Angle 0 lies on the plane's first direction, and angles grow towards its second one.
  gp_Ax2 ax = Ax2Of(plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection(), "the circle plane");
  return new (this) CircleImpl(this, CircleCore(radius, ax, startAngle, endAngle));
}

KROCircle* FactoryImpl::CreateCircle(const KROMathAxis& axis, double radius, double startAngle, double endAngle) {
  CheckRadius(radius, GetResolution(0), "the circle radius");
  CheckAngles(startAngle, endAngle, "the circle");
  // Only the origin and the first two directions of the axis are used. The normal is their cross
  // product, so a left-handed axis gives a circle whose normal is opposite to the axis' third
  // direction.
  gp_Ax2 ax = Ax2Of(axis.GetOrigin(), axis.GetFirstDirection(), axis.GetSecondDirection(), "the circle axis");
  return new (this) CircleImpl(this, CircleCore(radius, ax, startAngle, endAngle));
}

KROEllipse* FactoryImpl::CreateEllipse(double s1, double s2, const KROMathPlane& plane, double startAngle,
                                       double endAngle) {
  CheckRadius(s1, GetResolution(0), "the first semi-axis");
  CheckRadius(s2, GetResolution(0), "the second semi-axis");
  CheckAngles(startAngle, endAngle, "the ellipse");
  gp_Ax2 ax = Ax2Of(plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection(), "the ellipse plane");
  // OCCT wants the major radius first and measures angles from the major axis. These locals start
  // out as if s1 were the major one and are changed together below when it is not.
  double major = s1, minor = s2, a0 = startAngle, a1 = endAngle;
  if (s1 < s2) {
    // The major axis is the plane's second direction: turn the frame by
    // +pi/2 about the normal and measure angles from it.
    ax = gp_Ax2(ToOCCT(plane.GetOrigin()), ax.Direction(), ax.YDirection());
    major = s2;
    minor = s1;
    // Turning the frame and taking pi/2 off both angles leaves each point where it was. With s1 =
    // 2, s2 = 5 and angles 0 to pi/2, the major radius is 5, the angles become -pi/2 to 0, and the
    // arc still starts at distance 2 along the first direction. Changing the frame without the
    // angles would move the arc.
    a0 -= KROPIBY2;
    a1 -= KROPIBY2;
  }
  Handle(Geom_Ellipse) e = KROOCCTCall("ellipse creation", [&] { return new Geom_Ellipse(ax, major, minor); });
  KROParamMap1D m;
  // The parameter is the major radius times OCCT's angle, which is not the arc length unless the
  // two radii are equal. For the example above, the current limits are -7.85 and 0.
  m.a = major;
  return new (this) EllipseImpl(this, CurveCore(e, m, Window(major, a0, major * a0, major * a1, KRO2PI * major)));
}

KRONurbsCurve* FactoryImpl::CreateNurbsCurve(const KROKnotVector& knots, const std::vector<KROMathPoint>& poles,
                                             const std::vector<double>* weights) {
  CheckKnots(knots, "the knot vector");
  const int n = knots.GetNbControlPoints();
  // For the count the knot vector's own GetNbControlPoints() is used, so the poles are to be given
  // as that method counts them for periodic knots as well.
  if (static_cast<int>(poles.size()) != n || n < 2)
    Bad("GeoObInPoles", "the number of poles does not match the knot vector");
  for (const KROMathPoint& p : poles) CheckFinite(p, "a pole");
  CheckWeights(weights, poles.size(), "the NURBS curve");
  // Curve and pole array are named explicitly; the pole type and the conversion are deduced from
  // the arguments.
  Handle(Geom_BSplineCurve) c = MakeBSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>(
      knots, poles, weights, [](const KROMathPoint& p) { return ToOCCT(p); }, "NURBS curve creation");
  // The map is left at its default, as our parameter is the knot parameter itself.
  return new (this) NurbsCurveImpl(this, CurveCore(c, KROParamMap1D(), KnotLimits(knots)));
}

// ------------------------------------------------------------ planes

namespace {
// Both parameters are lengths along the frame's axes, and the current limits start out equal to
// the maximum ones, plus and minus the model size m.
SurfaceCore PlaneCore(const gp_Ax3& ax, double m) {
  Handle(Geom_Plane) p = KROOCCTCall("plane creation", [&] { return new Geom_Plane(ax); });
  return SurfaceCore(p, KROSurfaceMap(), Span(-m, m, -m, m), Span(-m, m, -m, m));
}
}  // namespace

KROPlane* FactoryImpl::CreatePlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3) {
  CheckFinite(p1, "the first point");
  CheckFinite(p2, "the second point");
  CheckFinite(p3, "the third point");
  const double r = GetResolution(0);
  const KROMathVector d1 = p2 - p1, d3 = p3 - p1;
  if (d1.Norm() <= r || d3.Norm() <= r || p2.DistanceTo(p3) <= r)
    Bad("GeoObInCoincidentPoints", "two of the three points of the plane coincide");
  // The cross product divided by |d1| is the distance of p3 from the line through p1 and p2. For
  // (0,0,0), (10,0,0) and (3,4,0) it is 40 / 10 = 4. The coincidence test above has to come first,
  // as it keeps d1.Norm() away from 0.
  if ((d1 ^ d3).Norm() / d1.Norm() <= r) Bad("GeoObInAlignedPoints", "the three points of the plane are aligned");
  const KROMathVector first = d1 / d1.Norm();
  // Takes the part along first off d3, leaving the in-plane perpendicular towards p3. In the
  // example above, (3,4,0) less 3 times (1,0,0) leaves (0,4,0). The origin is p1, u runs towards
  // p2, and p3 lies on the side of positive v.
  KROMathVector second = d3 - first * (d3 * first);
  gp_Ax2 ax = Ax2Of(p1, first, second, "the plane");
  return new (this) PlaneImpl(this, PlaneCore(gp_Ax3(ax), _modelSize));
}

KROPlane* FactoryImpl::CreatePlane(const KROMathPlane& plane) {
  // Ax2Of makes all the checks needed here: a finite origin, directions that are not null, and
  // directions that are not parallel.
  gp_Ax2 ax = Ax2Of(plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection(), "the plane");
  return new (this) PlaneImpl(this, PlaneCore(gp_Ax3(ax), _modelSize));
}

KROPlane* FactoryImpl::CreatePlane(const KROMathPoint& origin, const KROMathVector& normal) {
  CheckFinite(origin, "the plane origin");
  // Called for its checks alone. They have to run before the KROMathPlane is made from the normal,
  // so that a bad vector is reported as the plane normal.
  Direction(normal, "the plane normal");
  return CreatePlane(KROMathPlane(origin, normal));
}

KROPlane* FactoryImpl::CreatePlane(const KROMathPoint& origin, const KROMathVector& first,
                                   const KROMathVector& second) {
  CheckFinite(origin, "the plane origin");
  Direction(first, "the first direction");
  Direction(second, "the second direction");
  // Keeps first as the u direction and turns second within the plane until it is perpendicular.
  // For (2,0,0) and (1,1,0), f is (1,0,0) and s is (0,1,0). The two Direction calls above make
  // this division possible.
  const KROMathVector f = first / first.Norm();
  const KROMathVector s = second - f * (second * f);
  // |s| / |second| is the sine of the angle between the two directions, so the bound does not
  // depend on their lengths.
  if (s.Norm() <= KROEpsg * second.Norm())
    Bad("GeoObInParallelDirections", "the two directions of the plane are parallel");
  gp_Ax2 ax = Ax2Of(origin, f, s, "the plane");
  return new (this) PlaneImpl(this, PlaneCore(gp_Ax3(ax), _modelSize));
}

// ------------------------------------------------------------ elementary surfaces

KROCylinder* FactoryImpl::CreateCylinder(const KROMathAxis& axis, double radius, double heightStart,
                                         double heightEnd, double angleStart, double angleEnd) {
  CheckRadius(radius, GetResolution(0), "the cylinder radius");
  CheckRange(heightStart, heightEnd, "the cylinder height range");
  // The height range has been put in order by the line above. CheckInModel depends on that, and so
  // do the limits stored at the end.
  CheckInModel(heightStart, heightEnd, _modelSize, "the cylinder");
  CheckAngles(angleStart, angleEnd, "the cylinder");
  gp_Ax3 ax = Ax3Of(axis, "the cylinder axis");
  Handle(Geom_CylindricalSurface) s =
      KROOCCTCall("cylinder creation", [&] { return new Geom_CylindricalSurface(ax, radius); });
  KROSurfaceMap m;
  // u is an arc length, radius times the angle, with a period of one full circumference. v keeps
  // its default map and is the height along the axis; it may later extend up to the model size.
  m.mu.a = radius;
  return new (this) CylinderImpl(this, SurfaceCore(s, m,
                                            Window(radius, angleStart, radius * angleStart, radius * angleEnd,
                                                   KRO2PI * radius),
                                            Span(-_modelSize, _modelSize, heightStart, heightEnd)));
}

KROCone* FactoryImpl::CreateCone(const KROMathAxis& axis, double radius, double coneAngle, double angleStart,
                                 double angleEnd, double slantStart, double slantEnd) {
  CheckFinite(radius, "the cone radius");
  if (radius < 0.0) Bad("GeoObInRadius", "the cone radius must not be negative");
  CheckFinite(coneAngle, "the cone angle");
  // OCCT measures the half angle from the axis, while coneAngle is measured from the plane across
  // it, hence the complement. A cone angle of pi/3 gives a half angle of pi/6; 2 pi/3 gives -pi/6,
  // a cone that narrows as it goes along the axis.
  const double half = KROPIBY2 - coneAngle;
  // A half angle of 0 would be a cylinder and one of pi/2 in size a plane, and OCCT refuses both.
  // The negated form of the tests also refuses a NaN.
  if (!(std::fabs(half) > KROEpsg) || !(std::fabs(half) < KROPIBY2 - KROEpsg))
    Bad("GeoObInConeAngle", "the cone angle must lie strictly between 0 and pi, and differ from pi/2");
  CheckAngles(angleStart, angleEnd, "the cone");
  CheckRange(slantStart, slantEnd, "the cone slant range");
  CheckInModel(slantStart, slantEnd, _modelSize, "the cone");
  gp_Ax3 ax = Ax3Of(axis, "the cone axis");
  Handle(Geom_ConicalSurface) s =
      KROOCCTCall("cone creation", [&] { return new Geom_ConicalSurface(ax, half, radius); });
  KROSurfaceMap m;
  // u is scaled by the radius at the reference section, as on a cylinder. A radius below the
  // resolution, 0 above all, would leave a factor that cannot be inverted, so there u stays an
  // angle in radians. Radius 5 gives a u period of 31.42, radius 0 one of 6.28. v is the length
  // along the slant.
  const double a = radius >= GetResolution(0) ? radius : 1.0;
  m.mu.a = a;
  return new (this) ConeImpl(this, SurfaceCore(s, m, Window(a, angleStart, a * angleStart, a * angleEnd, KRO2PI * a),
                                        Span(-_modelSize, _modelSize, slantStart, slantEnd)));
}

KROSphere* FactoryImpl::CreateSphere(const KROMathAxis& axis, double radius, double longitudeStart,
                                     double longitudeEnd, double latitudeStart, double latitudeEnd) {
  CheckRadius(radius, GetResolution(0), "the sphere radius");
  CheckAngles(longitudeStart, longitudeEnd, "the sphere longitudes");
  CheckFinite(latitudeStart, "the start latitude");
  CheckFinite(latitudeEnd, "the end latitude");
  const double eps = kro_tol::kRelativeRounding;
  // Latitudes may pass the poles by a rounding error only. The start must be below the end, so
  // unlike a cylinder's heights they are not swapped.
  if (!(latitudeEnd > latitudeStart) || latitudeStart < -KROPIBY2 - eps || latitudeEnd > KROPIBY2 + eps)
    Bad("GeoObInAngles", "the sphere latitudes must increase within [-pi/2, pi/2]");
  // Brings latitudes accepted within the slack back to the exact poles. Otherwise the current v
  // limits below could lie slightly outside the maximum ones.
  latitudeStart = std::max(latitudeStart, -KROPIBY2);
  latitudeEnd = std::min(latitudeEnd, KROPIBY2);
  gp_Ax3 ax = Ax3Of(axis, "the sphere axis");
  Handle(Geom_SphericalSurface) s =
      KROOCCTCall("sphere creation", [&] { return new Geom_SphericalSurface(ax, radius); });
  KROSurfaceMap m;
  // Both parameters are scaled by the radius, but only longitude is periodic. For a radius of 10,
  // u has a period of 62.83 and v runs at most from -15.71 to 15.71.
  m.mu.a = radius;
  m.mv.a = radius;
  return new (this) SphereImpl(this, SurfaceCore(s, m,
                                          Window(radius, longitudeStart, radius * longitudeStart,
                                                 radius * longitudeEnd, KRO2PI * radius),
                                          Span(-KROPIBY2 * radius, KROPIBY2 * radius, radius * latitudeStart,
                                               radius * latitudeEnd)));
}

KROSphere* FactoryImpl::CreateSphere(const KROMathPoint& center, double radius) {
  // The full sphere: one whole turn in longitude and pole to pole in latitude, in the frame that
  // KROMathAxis gives to a lone point. The centre and the radius are checked in the general
  // creation.
  return CreateSphere(KROMathAxis(center), radius, 0.0, KRO2PI, -KROPIBY2, KROPIBY2);
}

KROTorus* FactoryImpl::CreateTorus(const KROMathAxis& axis, double majorRadius, double majorStart, double majorEnd,
                                   double minorRadius, double minorStart, double minorEnd) {
  CheckRadius(majorRadius, GetResolution(0), "the major radius");
  CheckRadius(minorRadius, GetResolution(0), "the minor radius");
  CheckAngles(majorStart, majorEnd, "the torus major angles");
  CheckAngles(minorStart, minorEnd, "the torus minor angles");
  gp_Ax3 ax = Ax3Of(axis, "the torus axis");
  Handle(Geom_ToroidalSurface) s =
      KROOCCTCall("torus creation", [&] { return new Geom_ToroidalSurface(ax, majorRadius, minorRadius); });
  KROSurfaceMap m;
  // Each parameter has its own radius as factor and both are periodic. With radii 20 and 5, u has
  // a period of 125.66 and v one of 31.42. u is a length only on the circle swept by the tube's
  // centre.
  m.mu.a = majorRadius;
  m.mv.a = minorRadius;
  return new (this) TorusImpl(this, SurfaceCore(s, m,
                                         Window(majorRadius, majorStart, majorRadius * majorStart,
                                                majorRadius * majorEnd, KRO2PI * majorRadius),
                                         Window(minorRadius, minorStart, minorRadius * minorStart,
                                                minorRadius * minorEnd, KRO2PI * minorRadius)));
}

// ------------------------------------------------------------ swept surfaces

KRORevolutionSurface* FactoryImpl::CreateRevolutionSurface(KROCurve* profile, const KROMathPoint& origin,
                                                           const KROMathVector& direction, double angleStart,
                                                           double angleEnd) {
  const CurveCore* core = CheckCurve3D(this, profile, "the profile");
  CheckFinite(origin, "the axis origin");
  gp_Dir dir = Direction(direction, "the axis direction");
  CheckAngles(angleStart, angleEnd, "the surface of revolution");
  Handle(Geom_SurfaceOfRevolution) s = KROOCCTCall("surface of revolution creation", [&] {
    // The surface is built on a copy of the OCCT curve, so that it does not share the geometry
    // held by the profile's core.
    Handle(Geom_Curve) c = Handle(Geom_Curve)::DownCast(core->Occt()->Copy());
    return new Geom_SurfaceOfRevolution(c, gp_Ax1(ToOCCT(origin), dir));
  });
  // Our u is the profile's parameter (OCCT's V), our v the angle (OCCT's U).
  KROSurfaceMap m;
  // The exchange flag and the two maps go together: mu belongs to our u, here the profile's own
  // map, whichever OCCT parameter it ends up on. Setting one without the other would apply the
  // profile's map to the angle.
  m.exchange = true;
  m.mu = core->Map();
  const Limits1D& pl = core->Lim();
  // u takes over the profile's limits and period, current limits included, as they are at
  // creation. v is the angle in plain radians, hence the factor 1. The profile object itself is
  // handed over along with the core.
  return new (this) RevolutionImpl(
      this, SurfaceCore(s, m, pl, Window(1.0, angleStart, angleStart, angleEnd, KRO2PI)), profile);
}

KROTabulatedCylinder* FactoryImpl::CreateTabulatedCylinder(KROCurve* directrix, const KROMathVector& direction,
                                                           double start, double end) {
  const CurveCore* core = CheckCurve3D(this, directrix, "the directrix");
  gp_Dir dir = Direction(direction, "the extrusion direction");
  // start and end are lengths along the normalised direction; the length of the vector passed has
  // no influence on the extent.
  CheckRange(start, end, "the extrusion range");
  CheckInModel(start, end, _modelSize, "the tabulated cylinder");
  Handle(Geom_SurfaceOfLinearExtrusion) s = KROOCCTCall("tabulated cylinder creation", [&] {
    Handle(Geom_Curve) c = Handle(Geom_Curve)::DownCast(core->Occt()->Copy());
    return new Geom_SurfaceOfLinearExtrusion(c, dir);
  });
  KROSurfaceMap m;
  // OCCT's U already follows the extruded curve, so no exchange is needed, unlike on a surface of
  // revolution. u has the directrix' map and limits, and v is the length along the extrusion
  // direction.
  m.mu = core->Map();
  return new (this) TabulatedImpl(this, SurfaceCore(s, m, core->Lim(), Span(-_modelSize, _modelSize, start, end)),
                           directrix);
}

// ------------------------------------------------------------ NURBS and Bezier surfaces

namespace {

// The spline surface of checked knot vectors, poles (rows of constant u)
// and weights.
Handle(Geom_BSplineSurface) SplineSurfaceOf(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                            const std::vector<KROMathPoint>& poles,
                                            const std::vector<double>* weights) {
  CheckKnots(uKnots, "the u knot vector");
  CheckKnots(vKnots, "the v knot vector");
  const int nu = uKnots.GetNbControlPoints(), nv = vKnots.GetNbControlPoints();
  // A grid of at least 2 by 2 poles is needed, and the vector must hold exactly nu * nv of them.
  // The index computed below relies on this.
  if (nu < 2 || nv < 2 || static_cast<int>(poles.size()) != nu * nv)
    Bad("GeoObInPoles", "the number of poles does not match the knot vectors");
  for (const KROMathPoint& p : poles) CheckFinite(p, "a pole");
  CheckWeights(weights, poles.size(), "the NURBS surface");
  return KROOCCTCall("NURBS surface creation", [&] {
    TColgp_Array2OfPnt P(1, nu, 1, nv);
    // The poles are stored with v running fastest. For nu = 3 and nv = 4, P(2, 3) comes from index
    // 1 * 4 + 2 = 6. The weights follow the same layout, so each stays with its own pole.
    for (int i = 1; i <= nu; ++i)
      for (int j = 1; j <= nv; ++j) P(i, j) = ToOCCT(poles[(i - 1) * nv + (j - 1)]);
    TColStd_Array1OfReal UK(1, uKnots.GetNbKnots()), VK(1, vKnots.GetNbKnots());
    TColStd_Array1OfInteger UM(1, uKnots.GetNbKnots()), VM(1, vKnots.GetNbKnots());
    KnotArrays(uKnots, UK, UM);
    KnotArrays(vKnots, VK, VM);
    if (weights) {
      TColStd_Array2OfReal W(1, nu, 1, nv);
      for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j) W(i, j) = (*weights)[(i - 1) * nv + (j - 1)];
      return new Geom_BSplineSurface(P, W, UK, VK, UM, VM, uKnots.GetDegree(), vKnots.GetDegree(),
                                     uKnots.IsPeriodic() != 0, vKnots.IsPeriodic() != 0);
    }
    return new Geom_BSplineSurface(P, UK, VK, UM, VM, uKnots.GetDegree(), vKnots.GetDegree(),
                                   uKnots.IsPeriodic() != 0, vKnots.IsPeriodic() != 0);
  });
}

}  // namespace

KRONurbsSurface* FactoryImpl::CreateNurbsSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                                 const std::vector<KROMathPoint>& poles,
                                                 const std::vector<double>* weights) {
  Handle(Geom_BSplineSurface) s = SplineSurfaceOf(uKnots, vKnots, poles, weights);
  // Both maps stay at their default, and u and v are the knot parameters with their own periods.
  return new (this) NurbsSurfaceImpl(this, SurfaceCore(s, KROSurfaceMap(), KnotLimits(uKnots), KnotLimits(vKnots)));
}

namespace {
// Serves the pcurves and the fillet tracks. It checks nothing itself: CheckPoles2d must have run
// before, and CheckWeights too when there are weights.
Handle(Geom2d_BSplineCurve) BSpline2d(const KROKnotVector& knots, const std::vector<KROMathPoint2D>& poles,
                                      const std::vector<double>* weights) {
  return MakeBSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(
      knots, poles, weights, [](const KROMathPoint2D& p) { return gp_Pnt2d(p.GetX(), p.GetY()); }, "pcurve creation");
}
// The knot vector is tested first, because the number of poles is then compared with what it asks
// for. Weights are left to the caller.
void CheckPoles2d(const KROKnotVector& knots, const std::vector<KROMathPoint2D>& poles) {
  CheckKnots(knots, "the knot vector");
  if (static_cast<int>(poles.size()) != knots.GetNbControlPoints() || poles.size() < 2)
    Bad("GeoObInPoles", "the number of poles does not match the knot vector");
  for (const KROMathPoint2D& p : poles)
    if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY())) Bad("GeoObInValue", "a pole is not finite");
}
}  // namespace

KROFilletSurface* FactoryImpl::CreateFilletSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                                   const std::vector<KROMathPoint>& poles,
                                                   const std::vector<double>* weights, KROSurface* support0,
                                                   double value0, KROSurface* support1, double value1,
                                                   int circularIsos, const KROFilletTracks* tracks) {
  CheckSurface(this, support0, "the first support");
  CheckSurface(this, support1, "the second support");
  CheckFinite(value0, "the first support's value");
  CheckFinite(value1, "the second support's value");
  if (circularIsos != 0 && circularIsos != 1) Bad("GeoObInValue", "the circular-iso flag is 0 or 1");
  Handle(Geom_BSplineSurface) s = SplineSurfaceOf(uKnots, vKnots, poles, weights);
  // Both handles start out null and are filled only when tracks are given. In the other case the
  // fillet receives a null pointer instead of this array.
  Handle(Geom2d_Curve) track[2];
  if (tracks) {
    const double u0 = uKnots.GetKnot(1), u1 = uKnots.GetKnot(uKnots.GetNbKnots());
    const KROKnotVector& k = tracks->knots;
    CheckKnots(k, "the tracks' knot vector");
    // The slack grows with the size of the u bounds, as their rounding error does; for bounds 0
    // and 100 it is 101 times kRelativeRounding.
    const double slack = kro_tol::kRelativeRounding * (1.0 + std::fabs(u0) + std::fabs(u1));
    // The tracks must cover the whole u range but may go beyond it. For a surface from 0 to 100,
    // tracks from -1 to 101 pass and tracks from 0 to 90 do not.
    if (k.GetKnot(1) > u0 + slack || k.GetKnot(k.GetNbKnots()) < u1 - slack)
      Bad("GeoObInKnots", "the tracks do not span the surface's u range");
    for (int i = 0; i < 2; ++i) {
      // Both tracks share one knot vector, so both need the same number of poles. They have no
      // weights.
      CheckPoles2d(k, tracks->poles[i]);
      track[i] = BSpline2d(k, tracks->poles[i], nullptr);
    }
  }
  return new (this) FilletSurfaceImpl(this, SurfaceCore(s, KROSurfaceMap(), KnotLimits(uKnots), KnotLimits(vKnots)),
                               support0, value0, support1, value1, circularIsos, tracks ? track : nullptr);
}

KROBezierSurface* FactoryImpl::CreateBezierSurface(int nbUPoles, int nbVPoles, const std::vector<KROMathPoint>& poles,
                                                   const std::vector<double>* weights) {
  // 26 poles mean degree 25, the highest that OCCT takes. This test also bounds the product of the
  // two counts in the next one.
  if (nbUPoles < 2 || nbVPoles < 2 || nbUPoles > 26 || nbVPoles > 26)
    Bad("GeoObInPoles", "a Bezier surface needs from 2 to 26 poles in each direction");
  if (static_cast<int>(poles.size()) != nbUPoles * nbVPoles)
    Bad("GeoObInPoles", "the number of poles does not match the pole counts");
  for (const KROMathPoint& p : poles) CheckFinite(p, "a pole");
  CheckWeights(weights, poles.size(), "the Bezier surface");
  Handle(Geom_BezierSurface) s = KROOCCTCall("Bezier surface creation", [&] {
    TColgp_Array2OfPnt P(1, nbUPoles, 1, nbVPoles);
    for (int i = 1; i <= nbUPoles; ++i)
      for (int j = 1; j <= nbVPoles; ++j) P(i, j) = ToOCCT(poles[(i - 1) * nbVPoles + (j - 1)]);
    if (weights) {
      TColStd_Array2OfReal W(1, nbUPoles, 1, nbVPoles);
      for (int i = 1; i <= nbUPoles; ++i)
        for (int j = 1; j <= nbVPoles; ++j) W(i, j) = (*weights)[(i - 1) * nbVPoles + (j - 1)];
      return new Geom_BezierSurface(P, W);
    }
    return new Geom_BezierSurface(P);
  });
  // A Bezier surface has no knots; both parameters run from 0 to 1 and neither is periodic.
  return new (this) BezierSurfaceImpl(this, SurfaceCore(s, KROSurfaceMap(), Span(0, 1, 0, 1), Span(0, 1, 0, 1)));
}

// ------------------------------------------------------------ offset surfaces

KROOffsetSurface* FactoryImpl::CreateOffsetSurface(KROSurface* base, double value, const KROSurLimits* limits) {
  CheckSurface(this, base, "the base surface");
  CheckFinite(value, "the offset value");
  const SurfaceCore* core = SurfaceCoreOf(base);
  KROSurLimits l;
  if (limits) {
    if (limits->IsEmpty()) Bad("GeoObInEmptyLimits", "the offset limits are empty");
    l = *limits;
    KROSurLimits m;
    // Given limits are held against the base's maximum limits, so the offset may cover more of the
    // base than its current limits show. Without limits, the offset takes the base's current ones.
    base->GetMaxLimits(m);
    if (!m.IsContaining(l, GetResolution(0))) Bad("GeoObInLimits", "the offset limits lie outside the base surface");
  } else {
    base->GetLimits(l);
  }
  // The caller's value counts along our normal, which can be opposite to OCCT's, for example where
  // the map exchanges u and v. occtValue is the same offset expressed along OCCT's normal.
  const double occtValue = value * core->Map().NormalSign();
  // Works on our surface, so it takes the caller's value and not occtValue. Only the part inside
  // the limits l is examined, which is why they are settled first.
  if (kro_platform::KROOffsetPastLimit(base, l, value, GetResolution(0))) {
    KROGeometricObjectsInputError* e =
        new KROGeometricObjectsInputError(0, "GeoObInOffsetValue", KRO_GEOMKERNEL_CATALOG);
    e->AddNLSParameter("the offset passes a centre of curvature of the base surface");
    KRO_THROW(e);
  }
  // A surface of revolution of a profile in a meridian plane: the
  // revolution of the profile's offset curve, continuous through the axis.
  Handle(Geom_Surface) s;
  Handle(Geom_SurfaceOfRevolution) revolution;
  gp_Dir side;
  // KROMeridianFrame supplies revolution and side when it succeeds. If it does not, or if no
  // surface comes out of the next call, s is still null and the general offset below is made.
  if (kro_platform::KROMeridianFrame(base, GetResolution(0), revolution, side))
    s = kro_platform::KROOffsetOfRevolution(revolution, side, occtValue);
  if (s.IsNull())
    s = KROOCCTCall("offset surface creation", [&]() -> Handle(Geom_Surface) {
      Handle(Geom_Surface) b = Handle(Geom_Surface)::DownCast(core->Occt()->Copy());
      // The offset rests on a copy of the base's OCCT surface, so that the two do not share
      // geometry.
      return new Geom_OffsetSurface(b, occtValue);
    });
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  // Starts from the base's limits to keep its maximum range and period, then replaces only the
  // current range with the one chosen above.
  Limits1D lu = core->LimU(), lv = core->LimV();
  lu.cur0 = u0;
  lu.cur1 = u1;
  lv.cur0 = v0;
  lv.cur1 = v1;
  // The base's map is used for either form of s. Both must therefore keep the parametrisation of
  // the base's OCCT surface, or a parameter would no longer lead to the point above the same base
  // point.
  return new (this) OffsetSurfaceImpl(this, SurfaceCore(s, core->Map(), lu, lv), base);
}

// ------------------------------------------------------------ pcurves

KROPLine* FactoryImpl::CreatePLine(const KROSurParam& start, const KROSurParam& end, KROSurface* surface) {
  CheckSurface(this, surface, "the surface");
  CheckParam(start, "the start parameter");
  CheckParam(end, "the end parameter");
  const double du = end.GetU() - start.GetU(), dv = end.GetV() - start.GetV();
  const double d = std::hypot(du, dv);
  if (d <= KROEpsg) Bad("GeoObInCoincidentPoints", "the two parameters of the pline coincide");
  // The length must fit the model size, as it is the end parameter. This also stops a length that
  // overflowed to infinity before it is used as a divisor.
  CheckInModel(-d, d, _modelSize, "the pline");
  const gp_Ax2d l = KROOCCTCall("pline creation",
                                [&] { return gp_Ax2d(gp_Pnt2d(start.GetU(), start.GetV()), gp_Dir2d(du / d, dv / d)); });
  // The parameter is the distance in the (u, v) plane, not a length on the surface. From (0, 0) to
  // (3, 4), the direction is (0.6, 0.8) and the current limits are 0 and 5.
  return new (this) PLineImpl(this, PCurveCore(l, KROParamMap1D(), Span(-_modelSize, _modelSize, 0.0, d)), surface);
}

KROPLine* FactoryImpl::CreatePLine(KROSurface* surface, const KROSurParam& origin, const KROMathVector2D& direction,
                                   const KROCrvLimits* limits) {
  CheckSurface(this, surface, "the surface");
  CheckParam(origin, "the origin parameter");
  const double n = std::hypot(direction.GetX(), direction.GetY());
  // hypot gives a NaN or an infinity when a component is one, so the single test on n covers both
  // components.
  if (!std::isfinite(n) || n <= KROEpsg) Bad("GeoObInNullVector", "the pline direction is a null vector");
  double lo = -_modelSize, hi = _modelSize;
  if (limits) {
    if (limits->IsEmpty()) Bad("GeoObInEmptyLimits", "the pline limits are empty");
    lo = limits->GetLowValue();
    hi = limits->GetHighValue();
    CheckRange(lo, hi, "the pline limits");
    CheckInModel(lo, hi, _modelSize, "the pline");
  }
  // The direction is normalised, so the limits are distances in the (u, v) plane from the origin,
  // whatever the length of the vector.
  const gp_Ax2d l = KROOCCTCall("pline creation", [&] {
    return gp_Ax2d(gp_Pnt2d(origin.GetU(), origin.GetV()), gp_Dir2d(direction.GetX() / n, direction.GetY() / n));
  });
  return new (this) PLineImpl(this, PCurveCore(l, KROParamMap1D(), Span(-_modelSize, _modelSize, lo, hi)), surface);
}

KROPCircle* FactoryImpl::CreatePCircle(double radius, const KROSurParam& center, double startAngle, double endAngle,
                                       KROSurface* surface) {
  CheckSurface(this, surface, "the surface");
  CheckFinite(radius, "the pcircle radius");
  if (!(radius > KROEpsg)) Bad("GeoObInRadius", "the pcircle radius must be positive");
  CheckParam(center, "the pcircle centre");
  CheckAngles(startAngle, endAngle, "the pcircle");
  Handle(Geom2d_Circle) c = KROOCCTCall("pcircle creation", [&] {
    // The frame is that of the (u, v) plane itself: angle 0 points along u and angles grow towards
    // v.
    return new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(center.GetU(), center.GetV()), gp_Dir2d(1.0, 0.0), gp_Dir2d(0.0, 1.0)),
                             radius);
  });
  KROParamMap1D m;
  // As on a 3D circle, the parameter is the radius times the angle, here measured in the (u, v)
  // plane. Radius 2 and angles 0 to pi give current limits 0 and 6.28 in a period of 12.57.
  m.a = radius;
  return new (this) PCircleImpl(
      this, PCurveCore(c, m, Window(radius, startAngle, radius * startAngle, radius * endAngle, KRO2PI * radius)),
      surface);
}

KROPEllipse* FactoryImpl::CreatePEllipse(double s1, double s2, double axisAngle, const KROSurParam& center,
                                         double startAngle, double endAngle, KROSurface* surface) {
  CheckSurface(this, surface, "the surface");
  CheckFinite(s1, "the first semi-axis");
  CheckFinite(s2, "the second semi-axis");
  if (!(s1 > KROEpsg) || !(s2 > KROEpsg)) Bad("GeoObInRadius", "the pellipse semi-axes must be positive");
  CheckFinite(axisAngle, "the axis angle");
  CheckParam(center, "the pellipse centre");
  CheckAngles(startAngle, endAngle, "the pellipse");
  double major = s1, minor = s2, phi = axisAngle, a0 = startAngle, a1 = endAngle;
  // The same exchange as for the 3D ellipse, with the axis angle turned instead of the frame. For
  // s1 = 1, s2 = 3, axis angle 0 and angles 0 to pi/2, the major axis is turned to pi/2, the
  // angles become -pi/2 to 0 and the current limits -4.71 and 0.
  if (s1 < s2) {
    major = s2;
    minor = s1;
    phi += KROPIBY2;
    a0 -= KROPIBY2;
    a1 -= KROPIBY2;
  }
  Handle(Geom2d_Ellipse) e = KROOCCTCall("pellipse creation", [&] {
    // The two directions are perpendicular unit vectors, the second a quarter turn ahead of the
    // first, so angles always grow from u towards v.
    gp_Ax22d ax(gp_Pnt2d(center.GetU(), center.GetV()), gp_Dir2d(std::cos(phi), std::sin(phi)),
                gp_Dir2d(-std::sin(phi), std::cos(phi)));
    return new Geom2d_Ellipse(ax, major, minor);
  });
  KROParamMap1D m;
  m.a = major;
  return new (this) PEllipseImpl(this, PCurveCore(e, m, Window(major, a0, major * a0, major * a1, KRO2PI * major)),
                          surface);
}


KROPNurbs* FactoryImpl::CreatePNurbs(KROSurface* surface, const KROKnotVector& knots,
                                     const std::vector<KROMathPoint2D>& poles, const std::vector<double>* weights) {
  CheckSurface(this, surface, "the surface");
  CheckPoles2d(knots, poles);
  CheckWeights(weights, poles.size(), "the pnurbs");
  // The poles are (u, v) points of the surface, and the parameter is the knot parameter. The poles
  // are not held against the surface's limits here.
  Handle(Geom2d_BSplineCurve) c = BSpline2d(knots, poles, weights);
  return new (this) PNurbsImpl(this, PCurveCore(c, KROParamMap1D(), KnotLimits(knots)), surface);
}

KROPSpline* FactoryImpl::CreatePSpline(KROSurface* surface, const KROKnotVector& knots,
                                       const std::vector<KROMathPoint2D>& poles) {
  CheckSurface(this, surface, "the surface");
  // Apart from the fixed degree and the absence of weights, a pspline is built just as a pnurbs
  // is.
  if (knots.GetDegree() != 3) Bad("GeoObInKnots", "a pspline is cubic: its knot vector must be of degree 3");
  CheckPoles2d(knots, poles);
  Handle(Geom2d_BSplineCurve) c = BSpline2d(knots, poles, nullptr);
  return new (this) PSplineImpl(this, PCurveCore(c, KROParamMap1D(), KnotLimits(knots)), surface);
}

// ------------------------------------------------------------ laws

KROConstantLaw* FactoryImpl::CreateConstantLaw(double value) {
  // Any finite value is accepted, 0 and negative ones included.
  CheckFinite(value, "the law value");
  return new (this) ConstantLawImpl(this, value);
}

KROLaw* FactoryImpl::CreateLinearLaw() { return new (this) LinearLawImpl(this); }

// ------------------------------------------------------------ pocket-border surfaces

namespace {
// A spline surface in every respect but its kind.
class PocketBorderSurfaceImpl : public NurbsSurfaceBase<KRONurbsSurface> {
  KRO_DECLARE_CLASS(PocketBorderSurfaceImpl)
 public:
  PocketBorderSurfaceImpl(FactoryImpl* f, SurfaceCore&& core)
      : NurbsSurfaceBase(f, KROTypePocketBorderSurface, std::move(core)) {}
  // Builds the copy as this same class, so that it keeps the pocket-border kind. The copy is
  // allocated for and owned through the target factory of the context, not this object's factory.
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) PocketBorderSurfaceImpl(ctx.Target(), CopyCore(ctx));
  }
};
}  // namespace

KRO_IMPLEMENT_KERNEL_CLASS(PocketBorderSurfaceImpl, KRONurbsSurface)

}  // namespace kro_kernel

KRONurbsSurface* KROCreatePocketBorderSurface(KROGeoFactory* factory, const KROKnotVector& uKnots,
                                              const KROKnotVector& vKnots, const std::vector<KROMathPoint>& poles) {
  using namespace kro_kernel;
  if (!factory) Bad("GeoObInNull", "the factory is null");
  // This is a free function, so it has to find the kernel's factory behind the public interface. A
  // factory of another implementation makes the cast give null and is refused.
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f) Bad("GeoObInForeign", "the factory is not a factory of this kernel");
  // The poles follow the layout of CreateNurbsSurface, with v running fastest. There are no
  // weights, so the surface is polynomial.
  Handle(Geom_BSplineSurface) s = SplineSurfaceOf(uKnots, vKnots, poles, nullptr);
  return new (f) PocketBorderSurfaceImpl(f, SurfaceCore(s, KROSurfaceMap(), KnotLimits(uKnots), KnotLimits(vKnots)));
}

KROFilletSurface* kro_platform::KROCreateElementaryFilletSurface(
    KROGeoFactory* factory, const Handle(Geom_Surface)& occt, const KROSurfaceMap& map, double u0, double u1,
    double v0, double v1, KROSurface* support0, double value0, KROSurface* support1, double value1,
    int circularIsos, const Handle(Geom2d_Curve) tracks[2], const KROParamMap1D* trackMaps) {
  using namespace kro_kernel;
  if (!factory) Bad("GeoObInNull", "the factory is null");
  FactoryImpl* f = dynamic_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f) Bad("GeoObInForeign", "the factory is not a factory of this kernel");
  // The surface arrives ready made, and no copy of it is taken here. All the creation has to check
  // is that there is one, and that the map and box given with it are usable.
  if (occt.IsNull()) Bad("GeoObInNull", "the blend's surface is null");
  CheckSurface(f, support0, "the first support");
  CheckSurface(f, support1, "the second support");
  CheckFinite(value0, "the first support's value");
  CheckFinite(value1, "the second support's value");
  if (circularIsos != 0 && circularIsos != 1) Bad("GeoObInValue", "the circular-iso flag is 0 or 1");
  CheckFinite(u0, "the blend's u range");
  CheckFinite(u1, "the blend's u range");
  CheckFinite(v0, "the blend's v range");
  CheckFinite(v1, "the blend's v range");
  // The box is given in our parameters and must have an extent in both. Its bounds are not
  // swapped: a reversed pair is an error here.
  if (!(u1 > u0) || !(v1 > v0)) Bad("GeoObInLimits", "the blend's box is empty");
  // Going from our parameter back to OCCT's divides by the factor a, so it must not be 0. A NaN
  // passes the comparison with 0 and is caught by isfinite. The shift b only has to be finite.
  if (!(map.mu.a != 0.0) || !(map.mv.a != 0.0) || !std::isfinite(map.mu.a) || !std::isfinite(map.mv.a) ||
      !std::isfinite(map.mu.b) || !std::isfinite(map.mv.b))
    Bad("GeoObInValue", "the parameter map is not invertible");
  Handle(Geom2d_Curve) kept[2];
  KROParamMap1D keptMaps[2];
  // Tracks are kept as a pair: if either is null, both are left out without an error, and
  // trackMaps is then not read.
  if (tracks && !tracks[0].IsNull() && !tracks[1].IsNull())
    for (int i = 0; i < 2; ++i) {
      kept[i] = tracks[i];
      // Without maps each track keeps the default one. The maps are tested like the surface's own.
      if (!trackMaps) continue;
      const KROParamMap1D& m = trackMaps[i];
      if (!(m.a != 0.0) || !std::isfinite(m.a) || !std::isfinite(m.b))
        Bad("GeoObInValue", "a track's parameter map is not invertible");
      keptMaps[i] = m;
    }
  // The box serves as both maximum and current limits, with no period, so the surface cannot be
  // extended beyond it even if the OCCT surface is closed or larger.
  return new (f) FilletSurfaceImpl(f, SurfaceCore(occt, map, Span(u0, u1, u0, u1), Span(v0, v1, v0, v1)), support0,
                                   value0, support1, value1, circularIsos, kept, keptMaps);
}
