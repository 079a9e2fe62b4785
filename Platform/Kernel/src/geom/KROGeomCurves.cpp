// 3D curves of the kernel (lines, circles, ellipses, NURBS curves), the
// shared limit logic and the OCCT conversion helpers.
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <ElCLib.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Vec.hxx>
#include <algorithm>
#include <cmath>
#include <string>

#include "KROGeomImpl.h"
#include "KROKernelErrors.h"
#include "KROKindCast.h"
#include "KROMathBox.h"
#include "KROMathCircle.h"
#include "KROMathLine.h"
#include "KROMetaClass.h"

namespace kro_platform {

KROMathBox FromOCCT(const Bnd_Box& box) {
  KROMathBox b;
  if (box.IsVoid()) return b;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  b.SetExtremities(x0, x1, y0, y1, z0, z1);
  return b;
}

gp_Trsf ToOCCTTrsf(const KROMathTransformation& t) {
  double c[12];
  t.GetCoef(c);  // columns of the matrix, then the translation
  gp_Trsf trsf;
  // A translation (the matrix exactly the identity, as a prism's moves are)
  // is built as one: it moves points by the vector alone and leaves
  // directions as they are, without the general matrix's normalising.
  if (c[0] == 1.0 && c[4] == 1.0 && c[8] == 1.0 && c[1] == 0.0 && c[2] == 0.0 && c[3] == 0.0 && c[5] == 0.0 &&
      c[6] == 0.0 && c[7] == 0.0) {
    trsf.SetTranslation(gp_Vec(c[9], c[10], c[11]));
    return trsf;
  }
  double ratio = 0.0;
  if (!t.IsSimilitude(ratio)) KRORaiseGeoObIn("GeoObInTransformation", "the transformation is not a similitude");
  try {
    trsf.SetValues(c[0], c[3], c[6], c[9], c[1], c[4], c[7], c[10], c[2], c[5], c[8], c[11]);
  } catch (const Standard_Failure& f) {
    KRORaiseGeoObIn("GeoObInTransformation", f.GetMessageString());
  }
  return trsf;
}

void KRORaiseFromOCCT(const char* operation, const Standard_Failure& failure) {
  std::string text = operation ? operation : "geometry";
  const char* m = failure.GetMessageString();
  text += " failed: ";
  text += (m && *m) ? m : failure.DynamicType()->Name();
  KRORaiseGeoObInt("GeoObIntOCCT", text.c_str());
}

bool KROGetOCCTCurve(const KROCurve* curve, Handle(Geom_Curve)& occt, KROParamMap1D& map) {
  const kro_kernel::CurveCore* c = kro_kernel::CurveCoreOf(curve);
  if (!c) return false;
  occt = c->Occt();
  map = c->Map();
  return true;
}

bool KROExtendCurveWindow(KROCurve* curve, double lo, double hi, const Handle(Geom_Curve)& occt) {
  kro_kernel::CurveCore* c = const_cast<kro_kernel::CurveCore*>(kro_kernel::CurveCoreOf(curve));
  if (!c || c->Lim().period > 0.0) return false;
  c->CoreExtend(lo, hi, occt);
  return true;
}

}  // namespace kro_platform

namespace kro_kernel {

void CurveCore::CoreExtend(double lo, double hi, const Handle(Geom_Curve)& occt) {
  if (!occt.IsNull()) {
    // The curve put in carries the curve from now on, a line's position
    // included.
    _occt = occt;
    _isLine = false;
    Replaced();
  }
  _lim.max0 = std::min(_lim.max0, std::min(lo, hi));
  _lim.max1 = std::max(_lim.max1, std::max(lo, hi));
}

using kro_platform::FromOCCT;
using kro_platform::KROOCCTCall;
using kro_platform::ToOCCT;

// ------------------------------------------------------------ shared pieces

double ResolutionOf(const ObjectNode* node) {
  FactoryImpl* f = node ? node->Factory() : nullptr;
  return f ? f->GetResolution(0) : KROEpsilon;
}

GeomNode* GeomNodeOf(const KROGeometry* g) {
  ObjectNode* n = ObjectNode::Of(g);
  return n ? KROKindCast<GeomNode>(n) : nullptr;
}

double LengthRatioOf(const KROMathTransformation* t) {
  double ratio = 1.0;
  if (!t || !t->IsSimilitude(ratio)) return 1.0;
  return std::fabs(ratio);
}

KROGeometry* GeomNode::CopyLimited(CopyContext&, const KROCrvLimits&) const {
  KRORaiseGeoObIn("GeoObInNotCurve", "only curves and pcurves can be copied with limits");
}

void DepHolder::HoldDeps(const std::vector<KROGeometry*>& deps) {
  _deps = deps;
  for (KROGeometry* g : _deps) ObjectNode::Use(g);
}
void DepHolder::DropDeps() {
  for (KROGeometry* g : _deps) ObjectNode::Unuse(g);
  _deps.clear();
}

void Limits1D::SetCurrent(double lo, double hi, double tol, const char* what) {
  std::string w = what ? what : "object";
  if (!std::isfinite(lo) || !std::isfinite(hi)) KRORaiseGeoObIn("GeoObInLimits", ("the " + w + " limits are not finite").c_str());
  if (lo > hi) std::swap(lo, hi);
  if (lo >= max0 - tol && hi <= max1 + tol) {
    cur0 = lo;
    cur1 = hi;
    return;
  }
  if (period > 0.0 && hi - lo <= period + tol) {
    double k = std::floor((lo - max0 + tol) / period);
    double m0 = max0 + k * period, m1 = max1 + k * period;
    if (lo >= m0 - tol && hi <= m1 + tol) {
      max0 = m0;
      max1 = m1;
    } else {
      max0 = lo;
      max1 = lo + period;
    }
    cur0 = lo;
    cur1 = hi;
    return;
  }
  KRORaiseGeoObIn("GeoObInLimits", ("the " + w + " limits lie outside its maximal limits").c_str());
}

void Limits1D::Restrict(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  max0 = cur0 = lo;
  max1 = cur1 = hi;
  if (period > 0.0 && hi - lo < period - KROEpsg * std::max(1.0, period)) period = 0.0;
}

// ------------------------------------------------------------ CurveCore

CurveCore::CurveCore(const Handle(Geom_Curve)& occt, const KROParamMap1D& map, const Limits1D& limits)
    : _map(map), _lim(limits), _occt(occt) {}

CurveCore::CurveCore(const gp_Ax1& line, const KROParamMap1D& map, const Limits1D& limits)
    : _map(map), _lim(limits), _lineAx(line), _isLine(true) {}

CurveCore::CurveCore(const CurveCore& other)
    : _map(other._map), _lim(other._lim), _lineAx(other._lineAx), _isLine(other._isLine) {
  // A line is copied by its position; its OCCT line comes when asked for.
  if (_isLine) return;
  _occt = KROOCCTCall("curve copy", [&] { return Handle(Geom_Curve)::DownCast(other._occt->Copy()); });
}

void CurveCore::MakeLine() const {
  // The line the factory made from a point and a direction: its position.
  _occt = KROOCCTCall("line creation", [&] { return new Geom_Line(_lineAx); });
}

void CurveCore::CoreEvaluateAny(double t, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2,
                                KROMathVector* d3) const {
  if (!d1 && !d2 && !d3) {
    // The point alone, the question asked most: no derivatives to clear,
    // scale or copy out.
    gp_Pnt P;
    const double s = _map.ToOCCT(t);
    // A line: the closed form its D0 evaluates.
    if (const gp_Ax1* line = LineAxis())
      P = ElCLib::LineValue(s, *line);
    else
      KROOCCTCall("curve evaluation", [&] { _occt->D0(s, P); });
    if (p) *p = FromOCCT(P);
    return;
  }
  gp_Pnt P;
  gp_Vec V[3];
  const gp_Ax1* line = d2 || d3 ? nullptr : LineAxis();
  if (line) {
    // The point and tangent of a line as its D1 gives them, scaled to our
    // parameter as EvalMapped scales them.
    ElCLib::LineD1(_map.ToOCCT(t), *line, P, V[0]);
    V[0] /= 1.0 * _map.a;
  } else {
    KROOCCTCall("curve evaluation", [&] { EvalMapped(Occt(), _map, t, d3 ? 3 : d2 ? 2 : d1 ? 1 : 0, P, V); });
  }
  if (p) *p = FromOCCT(P);
  KROMathVector* out[3] = {d1, d2, d3};
  for (int k = 0; k < 3; ++k)
    if (out[k]) *out[k] = FromOCCT(V[k]);
}

int CurveCore::CoreIsClosed() const {
  if (_lim.period > 0.0) return 1;
  // Closed when the ends of the maximal limits meet (a NURBS curve whose end
  // poles coincide; not an arc copied out of a circle).
  KROMathPoint a, b;
  CoreEvaluate(_lim.max0, &a, nullptr, nullptr, nullptr);
  CoreEvaluate(_lim.max1, &b, nullptr, nullptr, nullptr);
  return a.DistanceTo(b) <= KROEpsilon ? 1 : 0;
}

namespace {
void OcctRange(const KROParamMap1D& map, const Limits1D& lim, const KROCrvLimits* limits, double& s0, double& s1) {
  double t0 = lim.cur0, t1 = lim.cur1;
  if (limits) {
    t0 = limits->GetLowValue();
    t1 = limits->GetHighValue();
  }
  s0 = map.ToOCCT(t0);
  s1 = map.ToOCCT(t1);
  if (s0 > s1) std::swap(s0, s1);
}
}  // namespace

void CurveCore::CoreBox(const KROCurve*, KROMathBox& box, const KROCrvLimits* limits) const {
  double s0, s1;
  OcctRange(_map, _lim, limits, s0, s1);
  Bnd_Box b;
  KROOCCTCall("curve box", [&] {
    GeomAdaptor_Curve a(Occt(), s0, s1);
    BndLib_Add3dCurve::AddOptimal(a, s0, s1, 0.0, b);
  });
  box = FromOCCT(b);
}

int CurveCore::CoreParamOfPoint(const KROCurve* self, const KROMathPoint& p, KROCrvParam& param,
                                const KROCrvLimits* limits, double* distance) const {
  double s0, s1;
  OcctRange(_map, _lim, limits, s0, s1);
  const gp_Pnt P = ToOCCT(p);
  double best = -1.0, bestS = s0;
  auto consider = [&](double s, double d) {
    if (best < 0.0 || d < best) {
      best = d;
      bestS = s;
    }
  };
  KROOCCTCall("point projection on a curve", [&] {
    const Handle(Geom_Curve)& c = Occt();
    consider(s0, P.Distance(c->Value(s0)));
    consider(s1, P.Distance(c->Value(s1)));
    if (!(s1 > s0)) return;
    // OCCT finds the feet on a periodic curve within its own first period
    // only: a range reaching below or beyond it (an arc across the seam of
    // a circle or an ellipse, our parameters shifted from OCCT's) is
    // projected piece by piece, each piece moved into that period by whole
    // periods and its feet moved back.
    const double period = c->IsPeriodic() ? c->Period() : 0.0;
    if (!(period > 0.0)) {
      GeomAPI_ProjectPointOnCurve proj(P, c, s0, s1);
      for (int i = 1; i <= proj.NbPoints(); ++i) consider(proj.Parameter(i), proj.Distance(i));
      return;
    }
    const double first = c->FirstParameter();
    auto project = [&](double a, double b, double shift) {
      if (!(b > a)) return;
      GeomAPI_ProjectPointOnCurve proj(P, c, a, b);
      for (int i = 1; i <= proj.NbPoints(); ++i) consider(proj.Parameter(i) + shift, proj.Distance(i));
    };
    const double n0 = std::floor((s0 - first) / period), n1 = std::floor((s1 - first) / period);
    if (n1 - n0 > 1) {
      // A range reaching into three of OCCT's periods or more: every foot
      // in its own period, kept where the range holds it, else moved to its
      // first place in the range.
      GeomAPI_ProjectPointOnCurve proj(P, c, first, first + period);
      for (int i = 1; i <= proj.NbPoints(); ++i) {
        double s = proj.Parameter(i);
        if (s < s0 || s > s1) s += period * std::ceil((s0 - s) / period);
        if (s <= s1) consider(s, proj.Distance(i));
      }
      return;
    }
    for (double n = n0; n <= n1; n += 1.0) {
      const double shift = n * period;
      project(std::max(s0, first + shift) - shift, std::min(s1, first + shift + period) - shift, shift);
    }
  });
  param = KROCrvParam(_map.FromOCCT(bestS), self);
  if (distance) *distance = best;
  return 1;
}

void CurveCore::CoreMove(const gp_Trsf& t) {
  if (_isLine) {
    // What OCCT's line does, on the position: Transformed moves a copy of
    // the position, TransformedParameter scales by the ratio of lengths.
    // The OCCT line, if made, is made again from the moved position.
    const double ratio = std::abs(t.ScaleFactor());
    const double beta = 0.0 * ratio;
    const double alpha = 1.0 * ratio - beta;
    KROParamMap1D m;
    m.a = _map.a / alpha;
    m.b = _map.b - _map.a * beta / alpha;
    KROOCCTCall("curve transformation", [&] { _lineAx.Transform(t); });
    _map = m;
    _occt.Nullify();
    return;
  }
  KROOCCTCall("curve transformation", [&] {
    Handle(Geom_Curve) moved = Handle(Geom_Curve)::DownCast(_occt->Transformed(t));
    // OCCT's parameter change s -> alpha s + beta, compensated in our map so
    // that our parameters stay.
    const double beta = _occt->TransformedParameter(0.0, t);
    const double alpha = _occt->TransformedParameter(1.0, t) - beta;
    KROParamMap1D m;
    m.a = _map.a / alpha;
    m.b = _map.b - _map.a * beta / alpha;
    _occt = moved;
    _map = m;
  });
  Replaced();
}

const CurveCore* CurveCoreOf(const KROCurve* c) {
  ObjectNode* n = ObjectNode::Of(c);
  return n ? n->AsCurveCore() : nullptr;
}

CurveCore* ObjectNode::AsCurveCore() { return KROKindCast<CurveCore>(this); }

template <class I>
KROGeometry* Curve3DImpl<I>::CopyLimited(CopyContext& ctx, const KROCrvLimits& limits) const {
  double lo = limits.GetLowValue(), hi = limits.GetHighValue();
  if (lo > hi) std::swap(lo, hi);
  Limits1D check = _lim;
  check.SetCurrent(lo, hi, ResolutionOf(this), "copied curve");
  KROGeometry* g = CopyInto(ctx);
  if (ObjectNode* n = ObjectNode::Of(g))
    if (CurveCore* c = n->AsCurveCore()) c->Lim().Restrict(lo, hi);
  return g;
}

template class Curve3DImpl<KROLine>;
template class Curve3DImpl<KROCircle>;
template class Curve3DImpl<KROEllipse>;
template class Curve3DImpl<KRONurbsCurve>;

// ------------------------------------------------------------ lines

KRO_IMPLEMENT_KERNEL_CLASS(LineImpl, KROLine)

KROMathPoint LineImpl::GetOrigin() const { return EvalPoint(0.0); }
KROMathDirection LineImpl::GetDirection() const {
  const gp_Ax1* l = LineAxis();
  const gp_Dir& d = (l ? *l : Handle(Geom_Line)::DownCast(Occt())->Position()).Direction();
  KROMathDirection dir(d.X(), d.Y(), d.Z());
  return _map.a < 0.0 ? dir.Reversed() : dir;
}
KROMathGeometry* LineImpl::GetMathDefinition() const { return new KROMathLine(GetOrigin(), GetDirection()); }

// ------------------------------------------------------------ conics

KRO_IMPLEMENT_KERNEL_CLASS(CircleImpl, KROCircle)

KROMathAxis CircleImpl::GetAxis() const { return AxisOf(Handle(Geom_Circle)::DownCast(Occt())->Position()); }
double CircleImpl::GetRadius() const { return Handle(Geom_Circle)::DownCast(Occt())->Radius(); }
KROMathGeometry* CircleImpl::GetMathDefinition() const { return new KROMathCircle(GetAxis(), GetRadius()); }

KRO_IMPLEMENT_KERNEL_CLASS(EllipseImpl, KROEllipse)

KROMathAxis EllipseImpl::GetAxis() const { return AxisOf(Handle(Geom_Ellipse)::DownCast(Occt())->Position()); }
double EllipseImpl::GetMajorRadius() const { return Handle(Geom_Ellipse)::DownCast(Occt())->MajorRadius(); }
double EllipseImpl::GetMinorRadius() const { return Handle(Geom_Ellipse)::DownCast(Occt())->MinorRadius(); }

// ------------------------------------------------------------ NURBS curves

KRO_IMPLEMENT_KERNEL_CLASS(NurbsCurveImpl, KRONurbsCurve)

namespace {
Handle(Geom_BSplineCurve) BSpline(const Handle(Geom_Curve)& c) { return Handle(Geom_BSplineCurve)::DownCast(c); }
}  // namespace

KROKnotVector NurbsCurveImpl::GetKnotVector() const {
  Handle(Geom_BSplineCurve) b = BSpline(Occt());
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= b->NbKnots(); ++i) {
    knots.push_back(_map.FromOCCT(b->Knot(i)));
    mults.push_back(b->Multiplicity(i));
  }
  if (_map.a < 0.0) {
    std::reverse(knots.begin(), knots.end());
    std::reverse(mults.begin(), mults.end());
  }
  return KROKnotVector(b->Degree(), b->IsPeriodic() ? 1 : 0, knots, mults);
}
int NurbsCurveImpl::GetDegree() const { return BSpline(Occt())->Degree(); }
int NurbsCurveImpl::IsRational() const { return BSpline(Occt())->IsRational() ? 1 : 0; }
int NurbsCurveImpl::GetNbPoles() const { return BSpline(Occt())->NbPoles(); }
KROMathPoint NurbsCurveImpl::GetPole(int position) const {
  Handle(Geom_BSplineCurve) b = BSpline(Occt());
  if (position < 1 || position > b->NbPoles()) KRORaiseGeoObIn("GeoObInIndex", "pole position out of range");
  return FromOCCT(b->Pole(position));
}
double NurbsCurveImpl::GetWeight(int position) const {
  Handle(Geom_BSplineCurve) b = BSpline(Occt());
  if (position < 1 || position > b->NbPoles()) KRORaiseGeoObIn("GeoObInIndex", "pole position out of range");
  return b->Weight(position);
}

}  // namespace kro_kernel
