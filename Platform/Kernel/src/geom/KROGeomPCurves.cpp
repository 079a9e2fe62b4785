// Pcurves of the kernel (PLine, PCircle, PEllipse, PNurbs, PSpline), the
// adaptors that show them to OCCT in the surface's own parameters, and laws.
#include <Adaptor3d_CurveOnSurface.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <Extrema_ExtPC.hxx>
#include <ElCLib.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_NotImplemented.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROGeomImpl.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROMathBox.h"
#include "KROAxialSurface.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROMetaClass.h"

namespace kro_platform {

bool KROGetOCCTPCurve(const KROPCurve* pcurve, Handle(Geom2d_Curve)& occt2d, KROParamMap1D& map) {
  const kro_kernel::PCurveCore* c = kro_kernel::PCurveCoreOf(pcurve);
  if (!c) return false;
  occt2d = c->Occt2d();
  map = c->Map();
  return true;
}

bool KROExtendPCurveWindow(KROPCurve* pcurve, double lo, double hi, const Handle(Geom2d_Curve)& c2d) {
  kro_kernel::PCurveCore* c = const_cast<kro_kernel::PCurveCore*>(kro_kernel::PCurveCoreOf(pcurve));
  if (!c || c->Lim().period > 0.0) return false;
  c->CoreExtend(lo, hi, c2d);
  return true;
}

// ------------------------------------------------------------ KROPCurveAdaptor

KROPCurveAdaptor::KROPCurveAdaptor(const KROPCurve* pcurve) : KROPCurveAdaptor(pcurve, 0.0, 0.0) {
  KROCrvLimits l;
  pcurve->GetLimits(l);
  _first = std::min(l.GetLowValue(), l.GetHighValue());
  _last = std::max(l.GetLowValue(), l.GetHighValue());
}

KROPCurveAdaptor::KROPCurveAdaptor(const KROPCurve* pcurve, double first, double last)
    : _pcurve(pcurve), _first(first), _last(last) {
  Handle(Geom_Surface) s;
  if (!pcurve || !KROGetOCCTPCurve(pcurve, _c2d, _tmap) || !KROGetOCCTSurface(pcurve->GetSurface(), s, _smap))
    KRORaiseGeoObIn("GeoObInForeign", "the pcurve or its surface is not one of the kernel's");
}

Handle(Adaptor2d_Curve2d) KROPCurveAdaptor::ShallowCopy() const { return new KROPCurveAdaptor(_pcurve, _first, _last); }

GeomAbs_Shape KROPCurveAdaptor::Continuity() const { return _c2d->Continuity(); }

namespace {
void SRange(const KROParamMap1D& m, double t0, double t1, double& s0, double& s1) {
  s0 = m.ToOCCT(t0);
  s1 = m.ToOCCT(t1);
  if (s0 > s1) std::swap(s0, s1);
}
}  // namespace

Standard_Integer KROPCurveAdaptor::NbIntervals(const GeomAbs_Shape S) const {
  double s0, s1;
  SRange(_tmap, _first, _last, s0, s1);
  return KROOCCTCall("pcurve intervals", [&] { return Geom2dAdaptor_Curve(_c2d, s0, s1).NbIntervals(S); });
}

void KROPCurveAdaptor::Intervals(TColStd_Array1OfReal& T, const GeomAbs_Shape S) const {
  double s0, s1;
  SRange(_tmap, _first, _last, s0, s1);
  KROOCCTCall("pcurve intervals", [&] {
    Geom2dAdaptor_Curve a(_c2d, s0, s1);
    a.Intervals(T, S);
  });
  std::vector<double> v;
  for (int i = T.Lower(); i <= T.Upper(); ++i) v.push_back(_tmap.FromOCCT(T(i)));
  std::sort(v.begin(), v.end());
  for (int i = T.Lower(); i <= T.Upper(); ++i) T(i) = v[i - T.Lower()];
}

Handle(Adaptor2d_Curve2d) KROPCurveAdaptor::Trim(const Standard_Real First, const Standard_Real Last,
                                                  const Standard_Real) const {
  return new KROPCurveAdaptor(_pcurve, First, Last);
}

Standard_Boolean KROPCurveAdaptor::IsClosed() const {
  return Value(_first).Distance(Value(_last)) <= Precision::PConfusion();
}
Standard_Boolean KROPCurveAdaptor::IsPeriodic() const { return _c2d->IsPeriodic(); }
Standard_Real KROPCurveAdaptor::Period() const {
  return KROOCCTCall("pcurve period", [&] { return _c2d->Period() * std::fabs(_tmap.a); });
}

void KROPCurveAdaptor::MapDerivative(const gp_Vec2d& ours, gp_Vec2d& occt) const {
  const double x = ours.X() / _smap.mu.a, y = ours.Y() / _smap.mv.a;
  occt = _smap.exchange ? gp_Vec2d(y, x) : gp_Vec2d(x, y);
}

gp_Pnt2d KROPCurveAdaptor::Value(const Standard_Real U) const {
  gp_Pnt2d p;
  D0(U, p);
  return p;
}
namespace {
// The pcurve's point at t mapped into OCCT's (U, V) of the surface, and its
// first `order` derivatives, still in our (u, v).
void EvalPoint(const Handle(Geom2d_Curve)& c2d, const KROParamMap1D& tmap, const KROSurfaceMap& smap, double t,
               int order, gp_Pnt2d& P, gp_Vec2d d[3]) {
  gp_Pnt2d q;
  kro_kernel::EvalMapped(c2d, tmap, t, order, q, d);
  double X, Y;
  smap.ToOCCT(q.X(), q.Y(), X, Y);
  P.SetCoord(X, Y);
}
}  // namespace

void KROPCurveAdaptor::D0(const Standard_Real U, gp_Pnt2d& P) const {
  gp_Vec2d d[3];
  EvalPoint(_c2d, _tmap, _smap, U, 0, P, d);
}
void KROPCurveAdaptor::D1(const Standard_Real U, gp_Pnt2d& P, gp_Vec2d& V) const {
  gp_Vec2d d[3];
  EvalPoint(_c2d, _tmap, _smap, U, 1, P, d);
  MapDerivative(d[0], V);
}
void KROPCurveAdaptor::D2(const Standard_Real U, gp_Pnt2d& P, gp_Vec2d& V1, gp_Vec2d& V2) const {
  gp_Vec2d d[3];
  EvalPoint(_c2d, _tmap, _smap, U, 2, P, d);
  MapDerivative(d[0], V1);
  MapDerivative(d[1], V2);
}
void KROPCurveAdaptor::D3(const Standard_Real U, gp_Pnt2d& P, gp_Vec2d& V1, gp_Vec2d& V2, gp_Vec2d& V3) const {
  gp_Vec2d d[3];
  EvalPoint(_c2d, _tmap, _smap, U, 3, P, d);
  MapDerivative(d[0], V1);
  MapDerivative(d[1], V2);
  MapDerivative(d[2], V3);
}
gp_Vec2d KROPCurveAdaptor::DN(const Standard_Real U, const Standard_Integer N) const {
  gp_Vec2d v = _c2d->DN(_tmap.ToOCCT(U), N) / std::pow(_tmap.a, N), out;
  MapDerivative(v, out);
  return out;
}

Standard_Real KROPCurveAdaptor::Resolution(const Standard_Real R2d) const {
  double speed = 0.0;
  const int n = 16;
  for (int i = 0; i <= n; ++i) {
    gp_Pnt2d p;
    gp_Vec2d v;
    D1(_first + (_last - _first) * i / n, p, v);
    speed = std::max(speed, v.Magnitude());
  }
  return speed > 0.0 ? R2d / speed : R2d;
}

GeomAbs_CurveType KROPCurveAdaptor::GetType() const {
  if (!Handle(Geom2d_Line)::DownCast(_c2d).IsNull()) {
    // A line stays a line; OCCT reads it with its own unit-speed parameter,
    // which is ours only when the map keeps lengths along it.
    gp_Pnt2d p;
    gp_Vec2d v;
    D1(0.0, p, v);
    return std::fabs(v.Magnitude() - 1.0) <= kro_tol::kRelativeRounding ? GeomAbs_Line : GeomAbs_OtherCurve;
  }
  if (!Handle(Geom2d_BSplineCurve)::DownCast(_c2d).IsNull() && _tmap.a == 1.0 && _tmap.b == 0.0)
    return GeomAbs_BSplineCurve;
  return GeomAbs_OtherCurve;
}
gp_Lin2d KROPCurveAdaptor::Line() const {
  gp_Pnt2d p;
  gp_Vec2d v;
  D1(0.0, p, v);
  return gp_Lin2d(p, gp_Dir2d(v));
}
Standard_Integer KROPCurveAdaptor::Degree() const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(_c2d);
  return b.IsNull() ? 1 : b->Degree();
}
Standard_Boolean KROPCurveAdaptor::IsRational() const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(_c2d);
  return !b.IsNull() && b->IsRational();
}
Standard_Integer KROPCurveAdaptor::NbPoles() const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(_c2d);
  return b.IsNull() ? 0 : b->NbPoles();
}
Standard_Integer KROPCurveAdaptor::NbKnots() const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(_c2d);
  return b.IsNull() ? 0 : b->NbKnots();
}
Handle(Geom2d_BSplineCurve) KROPCurveAdaptor::BSpline() const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(_c2d);
  if (b.IsNull()) KRORaiseGeoObIn("GeoObInNotBSpline", "the pcurve is not a B-spline");
  // The map is affine, so mapping the poles maps the curve exactly.
  Handle(Geom2d_BSplineCurve) m = Handle(Geom2d_BSplineCurve)::DownCast(b->Copy());
  for (int i = 1; i <= m->NbPoles(); ++i) {
    gp_Pnt2d q = m->Pole(i);
    double X, Y;
    _smap.ToOCCT(q.X(), q.Y(), X, Y);
    m->SetPole(i, gp_Pnt2d(X, Y));
  }
  return m;
}
Standard_Integer KROPCurveAdaptor::NbSamples() const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(_c2d);
  return b.IsNull() ? 20 : std::max(20, 3 * b->NbPoles());
}

Handle(Adaptor3d_CurveOnSurface) KROMakeCurveOnSurface(const KROPCurve* pcurve) {
  KROCrvLimits l;
  pcurve->GetLimits(l);
  return KROMakeCurveOnSurface(pcurve, l.GetLowValue(), l.GetHighValue());
}

Handle(Adaptor3d_CurveOnSurface) KROMakeCurveOnSurface(const KROPCurve* pcurve, double first, double last) {
  if (first > last) std::swap(first, last);
  Handle(KROPCurveAdaptor) c = new KROPCurveAdaptor(pcurve, first, last);
  KROSurLimits m;
  pcurve->GetSurface()->GetMaxLimits(m);
  Handle(GeomAdaptor_Surface) s = KROMakeSurfaceAdaptor(pcurve->GetSurface(), &m);
  return KROOCCTCall("curve on surface", [&] { return new Adaptor3d_CurveOnSurface(c, s); });
}

}  // namespace kro_platform

namespace kro_kernel {

using kro_platform::FromOCCT;
using kro_platform::KROOCCTCall;
using kro_platform::ToOCCT;

// ------------------------------------------------------------ PCurveCore

PCurveCore::PCurveCore(const Handle(Geom2d_Curve)& c2d, const KROParamMap1D& map, const Limits1D& limits)
    : _map(map), _lim(limits), _c2d(c2d) {}

PCurveCore::PCurveCore(const gp_Ax2d& line, const KROParamMap1D& map, const Limits1D& limits)
    : _map(map), _lim(limits), _line(line), _isLine(true) {}

PCurveCore::PCurveCore(const PCurveCore& other)
    : _map(other._map), _lim(other._lim), _line(other._line), _isLine(other._isLine) {
  // A line is copied by its position; its OCCT line comes when asked for.
  if (_isLine) return;
  _c2d = KROOCCTCall("pcurve copy", [&] { return Handle(Geom2d_Curve)::DownCast(other._c2d->Copy()); });
}

void PCurveCore::MakeLine() const {
  _c2d = KROOCCTCall("pline creation", [&] { return new Geom2d_Line(_line); });
}

void PCurveCore::CoreEvaluateUV(double t, KROMathPoint2D* uv, KROMathVector2D* d1, KROMathVector2D* d2,
                                KROMathVector2D* d3) const {
  if (!d1 && !d2 && !d3) {
    gp_Pnt2d P;
    const double s = _map.ToOCCT(t);
    // A line is evaluated from its position, as the OCCT line evaluates it.
    if (_isLine)
      P = ElCLib::LineValue(s, _line);
    else
      KROOCCTCall("pcurve evaluation", [&] { _c2d->D0(s, P); });
    if (uv) *uv = KROMathPoint2D(P.X(), P.Y());
    return;
  }
  if (!d2 && !d3) {
    gp_Pnt2d P;
    gp_Vec2d V;
    const double s = _map.ToOCCT(t);
    if (_isLine)
      ElCLib::LineD1(s, _line, P, V);
    else
      KROOCCTCall("pcurve evaluation", [&] { _c2d->D1(s, P, V); });
    V /= _map.a;
    if (uv) *uv = KROMathPoint2D(P.X(), P.Y());
    *d1 = KROMathVector2D(V.X(), V.Y());
    return;
  }
  gp_Pnt2d P;
  gp_Vec2d V[3];
  KROOCCTCall("pcurve evaluation", [&] { EvalMapped(C2d(), _map, t, d3 ? 3 : d2 ? 2 : d1 ? 1 : 0, P, V); });
  if (uv) *uv = KROMathPoint2D(P.X(), P.Y());
  KROMathVector2D* out[3] = {d1, d2, d3};
  for (int k = 0; k < 3; ++k)
    if (out[k]) *out[k] = KROMathVector2D(V[k].X(), V[k].Y());
}

void PCurveCore::CoreEvaluate3DAny(const KROSurface* surface, double t, KROMathPoint* p, KROMathVector* d1,
                                   KROMathVector* d2, KROMathVector* d3) const {
  KROMathPoint2D q;
  const int order = d3 ? 3 : (d2 ? 2 : (d1 ? 1 : 0));
  if (order == 0) {
    CoreEvaluateUV(t, &q, nullptr, nullptr, nullptr);
    surface->Evaluate(q.GetX(), q.GetY(), p);
    return;
  }
  KROMathVector2D w1, w2, w3;
  CoreEvaluateUV(t, &q, &w1, order >= 2 ? &w2 : nullptr, order >= 3 ? &w3 : nullptr);
  const double u = q.GetX(), v = q.GetY();
  KROMathVector su, sv, suu, suv, svv;
  if (order == 1)
    surface->Evaluate(u, v, p, &su, &sv);
  else
    surface->Evaluate(u, v, p, &su, &sv, &suu, &suv, &svv);
  const double u1 = w1.GetX(), v1 = w1.GetY();
  if (d1) *d1 = su * u1 + sv * v1;
  if (order < 2) return;
  const double u2 = w2.GetX(), v2 = w2.GetY();
  if (d2) *d2 = suu * (u1 * u1) + suv * (2.0 * u1 * v1) + svv * (v1 * v1) + su * u2 + sv * v2;
  if (order < 3) return;
  const SurfaceCore* sc = SurfaceCoreOf(surface);
  if (!sc) KRORaiseGeoObInt("GeoObIntNoDerivative", "third derivatives need a surface of the kernel");
  KROMathVector s3[4];
  sc->CoreEvaluate3(u, v, s3);
  const double u3 = w3.GetX(), v3 = w3.GetY();
  *d3 = s3[0] * (u1 * u1 * u1) + s3[1] * (3.0 * u1 * u1 * v1) + s3[2] * (3.0 * u1 * v1 * v1) +
        s3[3] * (v1 * v1 * v1) + suu * (3.0 * u1 * u2) + suv * (3.0 * (u2 * v1 + u1 * v2)) + svv * (3.0 * v1 * v2) +
        su * u3 + sv * v3;
}

namespace {
void TRange(const Limits1D& lim, const KROCrvLimits* limits, double& t0, double& t1) {
  t0 = lim.cur0;
  t1 = lim.cur1;
  if (limits) {
    t0 = limits->GetLowValue();
    t1 = limits->GetHighValue();
  }
  if (t0 > t1) std::swap(t0, t1);
}
}  // namespace

namespace {

// The box over [s0, s1] of a 2D curve of a kind of our own: its ends and the
// points where a coordinate may reach an extreme, which the curve names.
void ClosedFormCurveBox(const Handle(Geom2d_Curve)& c, double s0, double s1, double& x0, double& x1, double& y0,
                        double& y1) {
  const Handle(ClosedFormCurve2d) own = Handle(ClosedFormCurve2d)::DownCast(c);
  if (own.IsNull()) Standard_NotImplemented::Raise("the box of a 2D curve of an unknown kind");
  std::vector<double> params = {s0, s1};
  own->CoordinateExtremes(s0, s1, params);
  const gp_Pnt2d first = c->Value(s0);
  x0 = x1 = first.X();
  y0 = y1 = first.Y();
  for (double s : params) {
    const gp_Pnt2d q = c->Value(std::min(s1, std::max(s0, s)));
    x0 = std::min(x0, q.X());
    x1 = std::max(x1, q.X());
    y0 = std::min(y0, q.Y());
    y1 = std::max(y1, q.Y());
  }
}

}  // namespace

namespace {

// Halvings of a Bezier piece while its hull reaches past its ends.
constexpr int kHullBoxDepth = 40;

// The least value of a Bezier function of control values c, bounded from
// below by the hull of the values: exact where it is at an end, otherwise
// the piece is halved (de Casteljau) until the hull's least value is within
// the slack of the ends' (or the depth is reached, the hull answering).
double BezierLeast(const std::vector<double>& c, int depth, double slack) {
  const double hull = *std::min_element(c.begin(), c.end());
  if (hull >= std::min(c.front(), c.back()) - slack || depth >= kHullBoxDepth) return hull;
  const size_t n = c.size();
  std::vector<double> left(n), right(n), work(c);
  for (size_t k = 0; k < n; ++k) {
    left[k] = work[0];
    right[n - 1 - k] = work[n - 1 - k];
    for (size_t i = 0; i + 1 < n - k; ++i) work[i] = 0.5 * (work[i] + work[i + 1]);
  }
  return std::min(BezierLeast(left, depth + 1, slack), BezierLeast(right, depth + 1, slack));
}

// The box of a polynomial spline of the parameter plane over [s0, s1],
// enclosing it (the hull of each Bezier piece's poles, tightened by
// halving); false for rational or periodic splines and other curves.
bool SplineHullBox(const Handle(Geom2d_Curve)& c2d, double s0, double s1, double& x0, double& x1, double& y0,
                   double& y1) {
  const Handle(Geom2d_BSplineCurve) spline = Handle(Geom2d_BSplineCurve)::DownCast(c2d);
  if (spline.IsNull() || spline->IsRational() || spline->IsPeriodic() || !(s1 > s0) ||
      s0 < spline->FirstParameter() || s1 > spline->LastParameter())
    return false;
  Geom2dConvert_BSplineCurveToBezierCurve pieces(spline, s0, s1, Precision::PConfusion());
  bool first = true;
  for (int i = 1; i <= pieces.NbArcs(); ++i) {
    const Handle(Geom2d_BezierCurve) arc = pieces.Arc(i);
    if (arc.IsNull() || arc->IsRational()) return false;
    std::vector<double> xs, ys;
    for (int k = 1; k <= arc->NbPoles(); ++k) {
      xs.push_back(arc->Pole(k).X());
      ys.push_back(arc->Pole(k).Y());
    }
    double lo[2], hi[2];
    for (int axis = 0; axis < 2; ++axis) {
      std::vector<double>& c = axis == 0 ? xs : ys;
      double size = 0.0;
      for (double& v : c) size = std::max(size, std::fabs(v));
      const double slack = kro_tol::kCoordinateRounding * (1.0 + size);
      lo[axis] = BezierLeast(c, 0, slack);
      // The greatest value: the least of the negated values.
      for (double& v : c) v = -v;
      hi[axis] = -BezierLeast(c, 0, slack);
    }
    if (first) {
      x0 = lo[0], x1 = hi[0], y0 = lo[1], y1 = hi[1];
      first = false;
    } else {
      x0 = std::min(x0, lo[0]), x1 = std::max(x1, hi[0]), y0 = std::min(y0, lo[1]), y1 = std::max(y1, hi[1]);
    }
  }
  return !first;
}

}  // namespace

void PCurveCore::CoreParamBox(const KROSurface* surface, KROSurLimits& box, const KROCrvLimits* limits) const {
  double t0, t1;
  TRange(_lim, limits, t0, t1);
  double s0 = _map.ToOCCT(t0), s1 = _map.ToOCCT(t1);
  if (s0 > s1) std::swap(s0, s1);
  ParamBoxMemo& m = _paramBox;
  if (m.valid && m.s0 == s0 && m.s1 == s1) {
    box = KROSurLimits(m.x0, m.x1, m.y0, m.y1, surface);
    return;
  }
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  bool hull = false;
  KROOCCTCall("pcurve parameter box", [&] { hull = SplineHullBox(C2d(), s0, s1, x0, x1, y0, y1); });
  if (hull) {
    m = ParamBoxMemo{true, s0, s1, x0, x1, y0, y1};
    box = KROSurLimits(x0, x1, y0, y1, surface);
    return;
  }
  Bnd_Box2d b;
  KROOCCTCall("pcurve parameter box", [&] { BndLib_Add2dCurve::AddOptimal(C2d(), s0, s1, 0.0, b); });
  if (b.IsVoid()) {
    // A curve of a kind of our own (closed form).
    KROOCCTCall("pcurve parameter box", [&] { ClosedFormCurveBox(C2d(), s0, s1, x0, x1, y0, y1); });
  } else {
    b.Get(x0, y0, x1, y1);
  }
  m = ParamBoxMemo{true, s0, s1, x0, x1, y0, y1};
  box = KROSurLimits(x0, x1, y0, y1, surface);
}

int PCurveCore::CoreParamOfSurParam(const KROCurve* self, const KROSurParam& uv, KROCrvParam& param,
                                    const KROCrvLimits* limits, double* distance) const {
  double t0, t1;
  TRange(_lim, limits, t0, t1);
  double s0 = _map.ToOCCT(t0), s1 = _map.ToOCCT(t1);
  if (s0 > s1) std::swap(s0, s1);
  const gp_Pnt2d P(uv.GetU(), uv.GetV());
  double best = -1.0, bestS = s0;
  auto consider = [&](double s, double d) {
    if (best < 0.0 || d < best) {
      best = d;
      bestS = s;
    }
  };
  KROOCCTCall("point projection on a pcurve", [&] {
    consider(s0, P.Distance(C2d()->Value(s0)));
    consider(s1, P.Distance(C2d()->Value(s1)));
    if (s1 > s0) {
      Geom2dAPI_ProjectPointOnCurve proj(P, C2d(), s0, s1);
      for (int i = 1; i <= proj.NbPoints(); ++i) consider(proj.Parameter(i), proj.Distance(i));
    }
  });
  param = KROCrvParam(_map.FromOCCT(bestS), self);
  if (distance) *distance = best;
  return 1;
}

namespace {

// A draft surface carried by a plane, cylinder, cone, sphere or torus (a
// draft of a straight or circular generator), or a blend carried by one (a
// blend between planes on its cylinder, a ring's on its torus): its
// parameters are affine maps of that surface's, so its parameter lines are
// those of that surface, straight lines and circles.
bool CarriedByElementary(const KROSurface* surface) {
  if (!surface->IsATypeOf(KROTypeDraftSurface) && !surface->IsATypeOf(KROTypeFilletSurface)) return false;
  const SurfaceCore* core = SurfaceCoreOf(surface);
  return core && !core->Occt().IsNull() && core->Occt()->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
}

// A draft surface carried by a plane (a draft of a straight generator),
// each of its parameters an affine map of the plane's: every line of its
// parameters is a line in space run at a constant speed.
bool DraftedOverPlane(const KROSurface* surface) {
  if (!surface->IsATypeOf(KROTypeDraftSurface)) return false;
  const SurfaceCore* core = SurfaceCoreOf(surface);
  return core && !core->Occt().IsNull() && core->Occt()->IsKind(STANDARD_TYPE(Geom_Plane)) &&
         core->Map().mu.a != 0.0 && core->Map().mv.a != 0.0;
}

// Whether an ellipse of a plane's parameters is a circle in space: the
// plane's map is affine, so the ellipse's semi-axes a X and b Y go to the
// conjugate semi-diameters a (X du + ...) and b (Y du + ...), a circle's
// when they are orthogonal and of one length (a circle laid on a plane
// whose parameters are not of one scale along both directions).
bool PlanarEllipseIsCircle(const Handle(Geom2d_Curve)& c2d, const KROSurface* plane) {
  const Handle(Geom2d_Ellipse) ellipse = Handle(Geom2d_Ellipse)::DownCast(c2d);
  if (ellipse.IsNull()) return false;
  KROMathPoint o, check;
  KROMathVector du, dv;
  plane->Evaluate(0.0, 0.0, &o, &du, &dv);
  plane->Evaluate(1.0, 1.0, &check);
  const double size = 1.0 + du.Norm() + dv.Norm();
  if (check.DistanceTo(o + du + dv) > KROEpsilon * size) return false;
  const gp_Ax22d ax = ellipse->Position();
  const KROMathVector a = (du * ax.XDirection().X() + dv * ax.XDirection().Y()) * ellipse->MajorRadius();
  const KROMathVector b = (du * ax.YDirection().X() + dv * ax.YDirection().Y()) * ellipse->MinorRadius();
  const double la = a.Norm(), lb = b.Norm();
  if (!(la > 0.0) || !(lb > 0.0)) return false;
  return std::fabs(la - lb) <= kro_tol::kAccumulatedRounding * la &&
         std::fabs(a * b) <= kro_tol::kAccumulatedRounding * la * lb;
}

bool ReadConicImageAfresh(const KROPCurve* self, const Handle(Geom2d_Curve)& c2d, const KROSurface* surface,
                          double t0, double t1, ConicImage& m, bool drafted) {
  if (!(t1 > t0)) return false;
  const bool line2d = !Handle(Geom2d_Line)::DownCast(c2d).IsNull();
  bool circle2d = !Handle(Geom2d_Circle)::DownCast(c2d).IsNull();
  // An offset keeps its base's parameters, and the offset of a plane is a
  // plane, of a surface of revolution whose meridians are lines or circles
  // one whose meridians are lines or circles again: its parameter lines are
  // the same kind of conic as the base's.
  const KROSurface* kind = surface;
  while (kind && kind->IsATypeOf(KROTypeOffsetSurface)) kind = static_cast<const KROOffsetSurface*>(kind)->GetBaseSurface();
  if (!kind) return false;
  const bool plane = kind->IsATypeOf(KROTypePlane);
  if (plane && !circle2d && !line2d) circle2d = PlanarEllipseIsCircle(c2d, surface);
  const bool iso = line2d && !plane && self->GetIsoType() != 0 &&
                   (kind->IsATypeOf(KROTypeCylinder) || kind->IsATypeOf(KROTypeSphere) ||
                    kind->IsATypeOf(KROTypeCone) || kind->IsATypeOf(KROTypeTorus) ||
                    (drafted && CarriedByElementary(kind)));
  const bool draftedLine = drafted && line2d && kind == surface && DraftedOverPlane(kind);
  if (!(plane && (line2d || circle2d)) && !iso && !draftedLine) return false;
  m.tr = 0.5 * (t0 + t1);
  KROMathVector D2;
  self->Evaluate(m.tr, &m.P, &m.D1, &D2);
  const double n1 = m.D1.SquareNorm(), n2 = D2.SquareNorm();
  if (!(n1 > 0.0)) return false;
  const double scale = 1.0 + m.P.ToVector().Norm() + std::sqrt(n1) * (t1 - t0);
  const double slack = kro_tol::kAccumulatedRounding * scale;
  // A segment when the image does not bend.
  m.segment = n2 * (t1 - t0) * (t1 - t0) <= slack * slack;
  if (!m.segment) {
    m.C = m.P + D2 * (n1 / n2);
    m.X = m.P - m.C;
    m.k = std::sqrt(n2 / n1);
    m.Y = m.D1 / m.k;
  }
  for (double t : {t0 + 0.2 * (t1 - t0), t1})
    if (self->EvalPoint(t).DistanceTo(m.At(t)) > slack) return false;
  return true;
}

// The reading above, remembered on the pcurve for its own 2D curve and
// surface: the same run is read again and again (boxes, the checker's
// courses, the points' projections), until the 2D curve is replaced or a
// surface changes.
bool ReadConicImage(const KROPCurve* self, const Handle(Geom2d_Curve)& c2d, const KROSurface* surface, double t0,
                    double t1, ConicImage& m, bool drafted = false) {
  const PCurveCore* core = PCurveCoreOf(self);
  if (!core || core->Occt2d() != c2d || self->GetSurface() != surface)
    return ReadConicImageAfresh(self, c2d, surface, t0, t1, m, drafted);
  PCurveCore::ConicMemo& memo = core->ConicMemory();
  const std::uint64_t revision = SurfaceCore::Revision().load(std::memory_order_relaxed);
  if (!(memo.valid && memo.t0 == t0 && memo.t1 == t1 && memo.drafted == drafted && memo.revision == revision)) {
    ConicImage fresh;
    const bool found = ReadConicImageAfresh(self, c2d, surface, t0, t1, fresh, drafted);
    memo = PCurveCore::ConicMemo{true, found, drafted, t0, t1, revision, fresh};
  }
  if (!memo.found) return false;
  m = memo.image;
  return true;
}

// The parameters of the points of a conic image nearest to p over [t0, t1]
// (besides the ends): the foot on the segment, or the places on the arc at
// the angle of p about the centre.
template <class Consider>
void NearestOnConicImage(const ConicImage& m, double t0, double t1, const KROMathPoint& p, Consider consider) {
  if (m.segment) {
    const double t = std::max(t0, std::min(t1, m.tr + ((p - m.P) * m.D1) / m.D1.SquareNorm()));
    consider(t, m.At(t).DistanceTo(p));
    return;
  }
  const KROMathVector w = p - m.C;
  const double a = std::atan2(w * m.Y, w * m.X), period = 2.0 * M_PI / m.k;
  double t = m.tr + a / m.k;
  t -= period * std::ceil((t - t0) / period);
  for (t += period; t <= t1; t += period)
    if (t >= t0) consider(t, m.At(t).DistanceTo(p));
}

}  // namespace

int PCurveCore::CoreParamOfPoint(const KROPCurve* self, const KROMathPoint& p, KROCrvParam& param,
                                 const KROCrvLimits* limits, double* distance) const {
  double t0, t1;
  TRange(_lim, limits, t0, t1);
  const gp_Pnt P = ToOCCT(p);
  double best = -1.0, bestT = t0;
  auto consider = [&](double t, double d) {
    if (best < 0.0 || d < best) {
      best = d;
      bestT = t;
    }
  };
  consider(t0, self->EvalPoint(t0).DistanceTo(p));
  consider(t1, self->EvalPoint(t1).DistanceTo(p));
  const KROSurface* surface = self->GetSurface();
  ConicImage image;
  if (surface && ReadConicImage(self, C2d(), surface, t0, t1, image, true)) {
    NearestOnConicImage(image, t0, t1, p, consider);
  } else if (t1 > t0) {
    Handle(Adaptor3d_CurveOnSurface) c = kro_platform::KROMakeCurveOnSurface(self, t0, t1);
    KROOCCTCall("point projection on a pcurve", [&] {
      Extrema_ExtPC ext(P, *c, t0, t1);
      if (ext.IsDone())
        for (int i = 1; i <= ext.NbExt(); ++i) consider(ext.Point(i).Parameter(), std::sqrt(ext.SquareDistance(i)));
    });
  }
  param = KROCrvParam(bestT, self);
  if (distance) *distance = best;
  return 1;
}

namespace {

// Adds the arc c + x cos a + y sin a, a in [a0, a1] (x and y orthogonal, of
// the radius's length): its ends, and where a coordinate is extreme, at
// a = atan2(y_i, x_i) + k pi.
void AddArc(KROMathBox& box, const KROMathPoint& c, const KROMathVector& x, const KROMathVector& y, double a0,
            double a1) {
  const auto at = [&](double a) { return c + x * std::cos(a) + y * std::sin(a); };
  box.AddInside(at(a0));
  box.AddInside(at(a1));
  const double xs[3] = {x.GetX(), x.GetY(), x.GetZ()}, ys[3] = {y.GetX(), y.GetY(), y.GetZ()};
  for (int i = 0; i < 3; ++i) {
    if (xs[i] == 0.0 && ys[i] == 0.0) continue;
    const double phi = std::atan2(ys[i], xs[i]);
    for (double a = phi + std::ceil((a0 - phi) / M_PI) * M_PI; a <= a1; a += M_PI) box.AddInside(at(a));
  }
}

// The box of a line, a circle or an ellipse of a plane's parameters (or of
// a surface carried by a plane) over [s0, s1] (the 2D curve's own
// parameters), exact and without a search: the plane's map is affine, so
// each coordinate along the curve is linear or a sinusoid whose extremes are
// known. False for other curves and surfaces.
bool PlanarConicBox(const Handle(Geom2d_Curve)& c2d, const KROSurface* surface, double s0, double s1,
                    KROMathBox& box) {
  if (!surface->IsATypeOf(KROTypePlane)) {
    // A surface carried by a plane through affine maps of its parameters
    // (a draft surface over a plane) is a plane of its own parameters too.
    Handle(Geom_Surface) occt;
    kro_platform::KROSurfaceMap map;
    if (!kro_platform::KROGetOCCTSurface(surface, occt, map) || occt.IsNull() ||
        occt->DynamicType() != STANDARD_TYPE(Geom_Plane))
      return false;
  }
  KROMathPoint o, check;
  KROMathVector du, dv;
  surface->Evaluate(0.0, 0.0, &o, &du, &dv);
  const auto image = [&](double u, double v) { return o + du * u + dv * v; };
  surface->Evaluate(1.0, 1.0, &check);
  if (check.DistanceTo(image(1.0, 1.0)) > KROEpsilon * (1.0 + du.Norm() + dv.Norm())) return false;
  box.SetToEmpty();
  if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(c2d)) {
    const gp_Pnt2d a = line->Value(s0), b = line->Value(s1);
    box.AddInside(image(a.X(), a.Y()));
    box.AddInside(image(b.X(), b.Y()));
    return true;
  }
  // A circle or an ellipse: c + a cos s X + b sin s Y in the parameters.
  gp_Ax22d ax;
  double a, b;
  if (const Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(c2d)) {
    ax = circle->Position();
    a = b = circle->Radius();
  } else if (const Handle(Geom2d_Ellipse) ellipse = Handle(Geom2d_Ellipse)::DownCast(c2d)) {
    ax = ellipse->Position();
    a = ellipse->MajorRadius();
    b = ellipse->MinorRadius();
  } else {
    return false;
  }
  AddArc(box, image(ax.Location().X(), ax.Location().Y()),
         (du * ax.XDirection().X() + dv * ax.XDirection().Y()) * a,
         (du * ax.YDirection().X() + dv * ax.YDirection().Y()) * b, s0, s1);
  return true;
}

// The box of a parameter line of a sphere or a cylinder over [s0, s1]:
// arcs of meridians, parallels and sections, segments of rulings, whose
// parameters are lengths (r times the angle). The ends are checked against
// the pcurve's own points. False for other curves and surfaces.
bool AxialIsoBox(const KROPCurve* self, const Handle(Geom2d_Curve)& c2d, const KROSurface* surface, double s0,
                 double s1, double t0, double t1, KROMathBox& box) {
  const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(c2d);
  const bool sphere = surface->IsATypeOf(KROTypeSphere), cylinder = surface->IsATypeOf(KROTypeCylinder);
  if (line.IsNull() || (!sphere && !cylinder)) return false;
  const int iso = self->GetIsoType();
  if (iso != 1 && iso != 2) return false;
  const gp_Pnt2d a = line->Value(s0), b = line->Value(s1);
  const KROMathAxis axis = static_cast<const KROAxialSurface*>(surface)->GetAxis();
  const KROMathPoint o = axis.GetOrigin();
  const KROMathVector x = axis.GetFirstDirection(), y = axis.GetSecondDirection(), z = axis.GetThirdDirection();
  const double r = sphere ? static_cast<const KROSphere*>(surface)->GetRadius()
                          : static_cast<const KROCylinder*>(surface)->GetRadius();
  if (!(r > 0.0)) return false;
  // The parameter running along the line, at both ends, and the fixed one.
  const double run0 = iso == 1 ? a.Y() : a.X(), run1 = iso == 1 ? b.Y() : b.X();
  const double fixed = iso == 1 ? a.X() : a.Y();
  const double lo = std::min(run0, run1), hi = std::max(run0, run1);
  // The surface's point at a value of the running parameter, and the arc
  // (centre, the two vectors of the radius's length) it runs on.
  KROMathPoint c = o;
  KROMathVector u = x * r, w = y * r;
  if (cylinder && iso == 1) {
    u = (x * std::cos(fixed / r) + y * std::sin(fixed / r)) * r;
  } else if (cylinder) {
    c = o + z * fixed;
  } else if (iso == 1) {
    u = (x * std::cos(fixed / r) + y * std::sin(fixed / r)) * r;
    w = z * r;
  } else {
    c = o + z * (r * std::sin(fixed / r));
    u = x * (r * std::cos(fixed / r));
    w = y * (r * std::cos(fixed / r));
  }
  const bool ruling = cylinder && iso == 1;
  const auto point = [&](double run) {
    return ruling ? c + u + z * run : c + u * std::cos(run / r) + w * std::sin(run / r);
  };
  // The ends must be the pcurve's own (another parametrisation than the one
  // assumed leaves the general box).
  const double slack = KROEpsilon * (1.0 + r + o.ToVector().Norm() + std::fabs(lo) + std::fabs(hi));
  for (double t : {t0, t1}) {
    const KROMathPoint p = self->EvalPoint(t);
    if (std::min(p.DistanceTo(point(lo)), p.DistanceTo(point(hi))) > slack) return false;
  }
  box.SetToEmpty();
  if (ruling) {
    box.AddInside(point(lo));
    box.AddInside(point(hi));
  } else {
    AddArc(box, c, u, w, lo / r, hi / r);
  }
  return true;
}

}  // namespace

void PCurveCore::CoreBox(const KROPCurve* self, KROMathBox& box, const KROCrvLimits* limits) const {
  double t0, t1;
  TRange(_lim, limits, t0, t1);
  double s0 = _map.ToOCCT(t0), s1 = _map.ToOCCT(t1);
  if (s0 > s1) std::swap(s0, s1);
  if (const KROSurface* surface = self->GetSurface()) {
    const std::uint64_t revision = SurfaceCore::Revision().load(std::memory_order_relaxed);
    ImageBoxMemo& m = _imageBox;
    if (m.valid && m.t0 == t0 && m.t1 == t1 && m.revision == revision) {
      box = m.box;
      return;
    }
    const auto keep = [&] { m = ImageBoxMemo{true, t0, t1, revision, box}; };
    if (PlanarConicBox(C2d(), surface, s0, s1, box) || AxialIsoBox(self, C2d(), surface, s0, s1, t0, t1, box)) {
      keep();
      return;
    }
    ConicImage image;
    if (ReadConicImage(self, C2d(), surface, t0, t1, image, true)) {
      box.SetToEmpty();
      if (image.segment) {
        box.AddInside(image.At(t0));
        box.AddInside(image.At(t1));
      } else {
        AddArc(box, image.C, image.X, image.Y, image.k * (t0 - image.tr), image.k * (t1 - image.tr));
      }
      keep();
      return;
    }
  }
  Handle(Adaptor3d_CurveOnSurface) c = kro_platform::KROMakeCurveOnSurface(self, t0, t1);
  Bnd_Box b;
  KROOCCTCall("pcurve box", [&] { BndLib_Add3dCurve::AddOptimal(*c, t0, t1, 0.0, b); });
  box = FromOCCT(b);
}

void PCurveCore::CoreExtend(double lo, double hi, const Handle(Geom2d_Curve)& c2d) {
  if (!c2d.IsNull()) {
    _c2d = c2d;
    _isLine = false;
    _paramBox.valid = false;
    _imageBox.valid = false;
    _conic.valid = false;
  }
  _lim.max0 = std::min(_lim.max0, std::min(lo, hi));
  _lim.max1 = std::max(_lim.max1, std::max(lo, hi));
}

int PCurveCore::CoreIsClosed(const KROPCurve*) const {
  if (_lim.period > 0.0) return 1;
  KROMathPoint2D a, b;
  CoreEvaluateUV(_lim.max0, &a, nullptr, nullptr, nullptr);
  CoreEvaluateUV(_lim.max1, &b, nullptr, nullptr, nullptr);
  return a.DistanceTo(b) <= KROEpsilon ? 1 : 0;
}

const PCurveCore* PCurveCoreOf(const KROPCurve* c) {
  ObjectNode* n = ObjectNode::Of(c);
  return n ? n->AsPCurveCore() : nullptr;
}

PCurveCore* ObjectNode::AsPCurveCore() { return dynamic_cast<PCurveCore*>(this); }

template <class I>
KROSurface* PCurveImpl<I>::SurfaceImage(CopyContext& ctx) const {
  return static_cast<KROSurface*>(ctx.ImageOf(_surface));
}

template <class I>
KROGeometry* PCurveImpl<I>::CopyLimited(CopyContext& ctx, const KROCrvLimits& limits) const {
  double lo = limits.GetLowValue(), hi = limits.GetHighValue();
  if (lo > hi) std::swap(lo, hi);
  Limits1D check = _lim;
  check.SetCurrent(lo, hi, ResolutionOf(this), "copied pcurve");
  KROGeometry* g = this->CopyInto(ctx);
  if (ObjectNode* n = ObjectNode::Of(g))
    if (PCurveCore* c = n->AsPCurveCore()) c->Lim().Restrict(lo, hi);
  return g;
}

template class PCurveImpl<KROPCurve>;
template class PCurveImpl<KROPLine>;
template class PCurveImpl<KROPCircle>;
template class PCurveImpl<KROPEllipse>;
template class PCurveImpl<KROPNurbs>;
template class PCurveImpl<KROPSpline>;

// ------------------------------------------------------------ kinds

KRO_IMPLEMENT_KERNEL_CLASS(PLineImpl, KROPLine)

KROSurParam PLineImpl::GetOrigin() const { return EvalSurParam(0.0); }
KROMathVector2D PLineImpl::GetDirection() const {
  KROMathVector2D d;
  EvaluateUV(0.0, nullptr, &d);
  const double n = std::hypot(d.GetX(), d.GetY());
  return KROMathVector2D(d.GetX() / n, d.GetY() / n);
}
int PLineImpl::GetIsoType(double* value) const {
  const KROMathVector2D d = GetDirection();
  const KROSurParam o = GetOrigin();
  if (std::fabs(d.GetX()) <= KROEpsg) {
    if (value) *value = o.GetU();
    return 1;
  }
  if (std::fabs(d.GetY()) <= KROEpsg) {
    if (value) *value = o.GetV();
    return 2;
  }
  return 0;
}

KRO_IMPLEMENT_KERNEL_CLASS(PCircleImpl, KROPCircle)

double PCircleImpl::GetRadius() const { return Handle(Geom2d_Circle)::DownCast(C2d())->Radius(); }
KROSurParam PCircleImpl::GetCenter() const {
  gp_Pnt2d c = Handle(Geom2d_Circle)::DownCast(C2d())->Location();
  return KROSurParam(c.X(), c.Y(), _surface);
}

KRO_IMPLEMENT_KERNEL_CLASS(PEllipseImpl, KROPEllipse)

double PEllipseImpl::GetMajorRadius() const { return Handle(Geom2d_Ellipse)::DownCast(C2d())->MajorRadius(); }
double PEllipseImpl::GetMinorRadius() const { return Handle(Geom2d_Ellipse)::DownCast(C2d())->MinorRadius(); }
double PEllipseImpl::GetAxisAngle() const {
  gp_Dir2d x = Handle(Geom2d_Ellipse)::DownCast(C2d())->XAxis().Direction();
  return std::atan2(x.Y(), x.X());
}
KROSurParam PEllipseImpl::GetCenter() const {
  gp_Pnt2d c = Handle(Geom2d_Ellipse)::DownCast(C2d())->Location();
  return KROSurParam(c.X(), c.Y(), _surface);
}

namespace {
KROKnotVector KnotsOf2d(const Handle(Geom2d_BSplineCurve)& b, const KROParamMap1D& m) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= b->NbKnots(); ++i) {
    knots.push_back(m.FromOCCT(b->Knot(i)));
    mults.push_back(b->Multiplicity(i));
  }
  return KROKnotVector(b->Degree(), b->IsPeriodic() ? 1 : 0, knots, mults);
}
KROMathPoint2D Pole2d(const Handle(Geom2d_BSplineCurve)& b, int position) {
  if (position < 1 || position > b->NbPoles()) KRORaiseGeoObIn("GeoObInIndex", "pole position out of range");
  gp_Pnt2d p = b->Pole(position);
  return KROMathPoint2D(p.X(), p.Y());
}
}  // namespace

KRO_IMPLEMENT_KERNEL_CLASS(PNurbsImpl, KROPNurbs)

KROKnotVector PNurbsImpl::GetKnotVector() const { return KnotsOf2d(Handle(Geom2d_BSplineCurve)::DownCast(C2d()), _map); }
int PNurbsImpl::GetDegree() const { return Handle(Geom2d_BSplineCurve)::DownCast(C2d())->Degree(); }
int PNurbsImpl::IsRational() const { return Handle(Geom2d_BSplineCurve)::DownCast(C2d())->IsRational() ? 1 : 0; }
int PNurbsImpl::GetNbPoles() const { return Handle(Geom2d_BSplineCurve)::DownCast(C2d())->NbPoles(); }
KROMathPoint2D PNurbsImpl::GetPole(int position) const {
  return Pole2d(Handle(Geom2d_BSplineCurve)::DownCast(C2d()), position);
}
double PNurbsImpl::GetWeight(int position) const {
  Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(C2d());
  if (position < 1 || position > b->NbPoles()) KRORaiseGeoObIn("GeoObInIndex", "pole position out of range");
  return b->Weight(position);
}

KRO_IMPLEMENT_KERNEL_CLASS(PSplineImpl, KROPSpline)

KROKnotVector PSplineImpl::GetKnotVector() const {
  return KnotsOf2d(Handle(Geom2d_BSplineCurve)::DownCast(C2d()), _map);
}
int PSplineImpl::GetNbPoles() const { return Handle(Geom2d_BSplineCurve)::DownCast(C2d())->NbPoles(); }
KROMathPoint2D PSplineImpl::GetPole(int position) const {
  return Pole2d(Handle(Geom2d_BSplineCurve)::DownCast(C2d()), position);
}

// ------------------------------------------------------------ laws

KRO_IMPLEMENT_KERNEL_CLASS(ConstantLawImpl, KROConstantLaw)

double ConstantLawImpl::Evaluate(double, double* d1) const {
  if (d1) *d1 = 0.0;
  return _value;
}
int ConstantLawImpl::IsConstant(double* value) const {
  if (value) *value = _value;
  return 1;
}
void ConstantLawImpl::GetDomain(double& low, double& high) const {
  low = -KROMathInfinite;
  high = KROMathInfinite;
}

KRO_IMPLEMENT_KERNEL_CLASS(LinearLawImpl, KROLaw)

double LinearLawImpl::Evaluate(double x, double* d1) const {
  if (d1) *d1 = 1.0;
  return x;
}
int LinearLawImpl::IsConstant(double*) const { return 0; }
void LinearLawImpl::GetDomain(double& low, double& high) const {
  low = -KROMathInfinite;
  high = KROMathInfinite;
}

}  // namespace kro_kernel

namespace kro_platform {

bool KROGetPCurveConicImage(const KROPCurve* pcurve, double t0, double t1, Handle(Geom_Curve)& occt,
                            KROParamMap1D& map) {
  const kro_kernel::PCurveCore* c = kro_kernel::PCurveCoreOf(pcurve);
  const KROSurface* surface = pcurve ? pcurve->GetSurface() : nullptr;
  if (!c || !surface) return false;
  kro_kernel::ConicImage image;
  if (!kro_kernel::ReadConicImage(pcurve, c->Occt2d(), surface, t0, t1, image, true)) return false;
  const gp_Pnt P = ToOCCT(image.P);
  if (image.segment) {
    // t = s / |P'| + tr along the line through P(tr) with the direction P'.
    const double speed = image.D1.Norm();
    occt = new Geom_Line(P, gp_Dir(image.D1.GetX(), image.D1.GetY(), image.D1.GetZ()));
    map.a = 1.0 / speed;
    map.b = image.tr;
    return true;
  }
  // The arc's angle from X is k (t - tr): t = s / k + tr on the circle of
  // centre C whose x direction is X and whose y direction is Y.
  const KROMathVector n = image.X ^ image.Y;
  const double radius = image.X.Norm();
  if (!(n.Norm() > 0.0) || !(radius > 0.0)) return false;
  occt = new Geom_Circle(gp_Ax2(ToOCCT(image.C), gp_Dir(n.GetX(), n.GetY(), n.GetZ()),
                                gp_Dir(image.X.GetX(), image.X.GetY(), image.X.GetZ())),
                         radius);
  map.a = 1.0 / image.k;
  map.b = image.tr;
  return true;
}

}  // namespace kro_platform
