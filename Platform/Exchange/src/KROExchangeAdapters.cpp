// Our bodies, their topology and geometry seen through the exchange
// interfaces, in ISO 10303-42 terms. A view holds a reference on the kernel
// object it shows and answers it as its implementation, so that the
// engine's results are recorded per kernel object.
#include <cmath>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROConic.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODictionary.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROExchangeBSplines.h"
#include "KROExchangeGeometry.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

// Both overloads fill a caller's array of three doubles, the form in which the exchange interfaces
// take points and directions.
void Put(const KROMathVector& v, double out[3]) { v.GetCoord(out); }
void Put(const KROMathPoint& p, double out[3]) { p.GetCoord(out); }

// A view of one interface on a kernel object.
template <class Itf>
class View : public Itf {
 public:
  // A view names itself by its exchange interface, not by its concrete class, so the helper views
  // below need no meta class of their own.
  const KROMetaClass* GetMetaObject() const override { return Itf::MetaObject(); }
  // The pointer is returned without an added reference, and the argument plays no part. Two views
  // of one kernel object are different objects but give the same answer here.
  KROBaseUnknown* GetImpl(int) override { return _object; }
  // A copy would hold the same object without an AddRef of its own, and the two destructors would
  // then release it twice.
  View(const View&) = delete;
  View& operator=(const View&) = delete;

 protected:
  // The object must not be null, since it is dereferenced at once. The reference taken here is
  // given back by the destructor.
  explicit View(KROBaseUnknown* object) : _object(object) { _object->AddRef(); }
  ~View() override { _object->Release(); }
  // Derived views keep a typed plain pointer beside this one. Where both name the same object,
  // this counted reference is what keeps the typed pointer valid.
  KROBaseUnknown* _object;
};

// A new view in a handle holding its only reference.
template <class H, class V>
H Hold(V* view) {
  // The handle takes its own reference, so the one that came with new is given up on the next
  // line. Without that Release the count could not fall to zero and the view and its kernel object
  // would stay in memory.
  H handle(static_cast<KROBaseUnknown*>(view));
  view->Release();
  return handle;
}

// ---- curves

// The part of a 3D curve (its current limits) as an ISO curve: p(t) for t in
// [t1, t2] and the tangent direction at a point of it.
class Curve3D {
 public:
  virtual ~Curve3D() = default;
  // The length carries no meaning: EdgeView uses the sign of a dot product with it. A circle's
  // tangent, for example, has the length of its radius.
  virtual KROMathVector Tangent(const KROMathPoint& p) const = 0;
};

class LineView : public View<KROIExchangeLine>, public Curve3D {
 public:
  // The direction is made a unit vector, so t1 and t2 have to be lengths measured from the origin
  // along it.
  LineView(KROBaseUnknown* object, const KROMathPoint& origin, const KROMathVector& direction, double t1, double t2)
      : View(object), _origin(origin), _direction(direction.Normalized()), _t1(t1), _t2(t2) {}
  void GetParamExtents(double& t1, double& t2) override { t1 = _t1, t2 = _t2; }
  void GetLineData(double origin[3], double direction[3]) override {
    Put(_origin, origin);
    Put(_direction, direction);
  }
  // A line has one direction everywhere, so the point is ignored.
  KROMathVector Tangent(const KROMathPoint&) const override { return _direction; }

 private:
  KROMathPoint _origin;
  KROMathVector _direction;
  double _t1, _t2;
};

class CircleView : public View<KROIExchangeCircle>, public Curve3D {
 public:
  // Axis and reference may come in with any length other than zero: ImageOf passes a raw cross
  // product and a radius vector. The extents a1 and a2 are angles in radians counted from the
  // reference direction about the axis.
  CircleView(KROBaseUnknown* object, const KROMathPoint& centre, const KROMathVector& axis, const KROMathVector& ref,
             double radius, double a1, double a2)
      : View(object), _centre(centre), _axis(axis.Normalized()), _ref(ref.Normalized()), _radius(radius), _a1(a1), _a2(a2) {}
  void GetParamExtents(double& t1, double& t2) override { t1 = _a1, t2 = _a2; }
  void GetCircleData(double centre[3], double axis[3], double& radius) override {
    Put(_centre, centre);
    Put(_axis, axis);
    radius = _radius;
  }
  void GetCircleInfo(double ref[3]) override { Put(_ref, ref); }
  // The cross product gives the direction of growing angle. With the axis along z, the centre at
  // the origin and p = (2, 0, 0), it is (0, 2, 0).
  KROMathVector Tangent(const KROMathPoint& p) const override { return _axis ^ (p - _centre); }

 private:
  KROMathPoint _centre;
  KROMathVector _axis, _ref;
  double _radius, _a1, _a2;
};

class EllipseView : public View<KROIExchangeEllipse>, public Curve3D {
 public:
  EllipseView(KROEllipse* e) : View(e), _e(e) {}
  // The limits are in the kernel's own parameter and are turned into angles here, as for circles
  // in CurveOf.
  void GetParamExtents(double& t1, double& t2) override {
    KROCrvLimits l;
    _e->GetLimits(l);
    t1 = _e->ParamToAngle(l.GetLowValue());
    t2 = _e->ParamToAngle(l.GetHighValue());
  }
  // The order matters: d1 goes with s1, the major radius, and d2 with s2, the minor one.
  void GetEllipseData(double centre[3], double d1[3], double d2[3], double& s1, double& s2) override {
    const KROMathAxis a = _e->GetAxis();
    Put(a.GetOrigin(), centre);
    Put(a.GetFirstDirection(), d1);
    Put(a.GetSecondDirection(), d2);
    s1 = _e->GetMajorRadius();
    s2 = _e->GetMinorRadius();
  }
  KROMathVector Tangent(const KROMathPoint& p) const override { return KernelTangent(_e, p); }
  // The curve's tangent at its point nearest to p over its whole extent: an
  // edge may run on a part of a closed curve outside the curve's limits.
  static KROMathVector KernelTangent(const KROCurve* c, const KROMathPoint& p) {
    KROCrvParam t;
    KROCrvLimits whole;
    c->GetMaxLimits(whole);
    // When no parameter is found for the point, this vector is returned just as it was
    // constructed.
    KROMathVector d1;
    if (c->GetParamOfPoint(p, t, &whole)) c->Evaluate(t.GetParam(), nullptr, &d1);
    return d1;
  }

 private:
  KROEllipse* _e;
};

class NurbsCurveView : public View<KROIExchangeBSplineCurve>, public Curve3D {
 public:
  explicit NurbsCurveView(KRONurbsCurve* c) : View(c), _c(c) {}
  // The limits go out unconverted, because the knots handed over by GetBSplineData are in the same
  // parameter.
  void GetParamExtents(double& t1, double& t2) override {
    KROCrvLimits l;
    _c->GetLimits(l);
    t1 = l.GetLowValue();
    t2 = l.GetHighValue();
  }
  void GetBSplineInfo(int& degree, int& count, int& knotCount, short& rational, short& closed, short& periodic,
                      short& reserved, int& reservedCount) override {
    const KROKnotVector k = _c->GetKnotVector();
    degree = _c->GetDegree();
    count = _c->GetNbPoles();
    // Each knot counts as often as its multiplicity, matching what GetBSplineData writes. Two
    // knots of multiplicity 4 give a knotCount of 8.
    knotCount = 0;
    for (int m : k.GetMultiplicities()) knotCount += m;
    rational = static_cast<short>(_c->IsRational() ? 1 : 0);
    closed = static_cast<short>(_c->IsClosed() ? 1 : 0);
    periodic = static_cast<short>(k.IsPeriodic());
    reserved = 0;
    reservedCount = 0;
  }
  void GetBSplineData(int count, int knotCount, int weightCount, double* points, double* knots,
                      double* weights) override {
    // Kernel poles are numbered from 1, the output from 0: the third pole goes to points[6] to
    // points[8]. Each loop stops at the smaller of the caller's count and the real one, so neither
    // side is overrun.
    for (int i = 0; i < count && i < _c->GetNbPoles(); ++i) Put(_c->GetPole(i + 1), points + 3 * i);
    // With a weightCount of 0 the loop does not run and the weights array is not touched.
    for (int i = 0; i < weightCount && i < _c->GetNbPoles(); ++i) weights[i] = _c->GetWeight(i + 1);
    const KROKnotVector k = _c->GetKnotVector();
    // Knots are written out flat. Knots 0, 1, 2 with multiplicities 4, 1, 4 become 0 0 0 0 1 2 2 2
    // 2, nine values, and writing stops once knotCount values are out.
    int n = 0;
    for (int i = 0; i < k.GetNbKnots(); ++i)
      for (int m = 0; m < k.GetMultiplicities()[static_cast<size_t>(i)] && n < knotCount; ++m)
        knots[n++] = k.GetKnots()[static_cast<size_t>(i)];
  }
  KROMathVector Tangent(const KROMathPoint& p) const override { return EllipseView::KernelTangent(_c, p); }

 private:
  KRONurbsCurve* _c;
};

// A curve without an exchange kind of its own, by its B-spline form; the
// source curve gives the tangent (its parameter's sense times the form's).
class FormCurveView : public View<KROIExchangeBSplineCurve>, public Curve3D {
 public:
  // The key is the object the view answers as and holds a reference on. It is the source itself
  // for a 3D curve, but the edge curve for the image of a pcurve.
  FormCurveView(KROBaseUnknown* key, const KROCurve* source, KROExchangeBSplineForm form)
      : View(key), _source(source), _form(std::move(form)) {}
  // The extents are the first and last flat knots, so the knot list must not be empty. Both makers
  // build this view only after the conversion has reported success.
  void GetParamExtents(double& t1, double& t2) override {
    t1 = _form.knots[0].front();
    t2 = _form.knots[0].back();
  }
  void GetBSplineInfo(int& degree, int& count, int& knotCount, short& rational, short& closed, short& periodic,
                      short& reserved, int& reservedCount) override {
    // A form has room for the two directions of a surface; a curve uses index 0 alone.
    degree = _form.degree[0];
    count = _form.count[0];
    knotCount = static_cast<int>(_form.knots[0].size());
    rational = static_cast<short>(_form.rational ? 1 : 0);
    closed = static_cast<short>(_form.closed[0] ? 1 : 0);
    // A form is handed over as not periodic even when it is closed, since its knots and poles are
    // written out in full.
    periodic = reserved = 0;
    reservedCount = 0;
  }
  void GetBSplineData(int count, int knotCount, int weightCount, double* points, double* knots,
                      double* weights) override {
    for (int i = 0; i < count && i < _form.count[0]; ++i) Put(_form.poles[static_cast<size_t>(i)], points + 3 * i);
    for (int i = 0; i < weightCount && i < _form.count[0]; ++i) weights[i] = _form.weights[static_cast<size_t>(i)];
    for (int i = 0; i < knotCount && i < static_cast<int>(_form.knots[0].size()); ++i)
      knots[i] = _form.knots[0][static_cast<size_t>(i)];
  }
  KROMathVector Tangent(const KROMathPoint& p) const override;

 private:
  // A plain pointer without a reference of its own, read only by Tangent. EdgeView calls that in
  // its constructor, while the edge curve still has the source at hand.
  const KROCurve* _source;
  KROExchangeBSplineForm _form;
};

// A kernel 3D curve as its exchange kind, or null for a kind that has none.
KROIExchangeCurve_var CurveOf(KROCurve* c, const Curve3D** shape) {
  // The shape given back points into the view that the returned handle holds, so it may be used
  // only as long as that handle lives. Both are null when the curve has no exchange kind.
  KROIExchangeCurve_var v;
  *shape = nullptr;
  KROCrvLimits l;
  c->GetLimits(l);
  if (c->IsAKindOf(KROLine::MetaObject())) {
    KROLine* line = static_cast<KROLine*>(c);
    // The limits pass through unconverted, which takes the line's parameter as a length along its
    // direction.
    auto* view = new LineView(c, line->GetOrigin(), line->GetDirection(), l.GetLowValue(), l.GetHighValue());
    *shape = view;
    return Hold<KROIExchangeCurve_var>(view);
  }
  if (c->IsAKindOf(KROCircle::MetaObject())) {
    KROCircle* circle = static_cast<KROCircle*>(c);
    const KROMathAxis a = circle->GetAxis();
    // The third direction of the axis system is the circle's axis and the first is where angle
    // zero lies, so the limits have to be converted to angles to fit them.
    auto* view = new CircleView(c, a.GetOrigin(), a.GetThirdDirection(), a.GetFirstDirection(), circle->GetRadius(),
                                circle->ParamToAngle(l.GetLowValue()), circle->ParamToAngle(l.GetHighValue()));
    *shape = view;
    return Hold<KROIExchangeCurve_var>(view);
  }
  if (c->IsAKindOf(KROEllipse::MetaObject())) {
    auto* view = new EllipseView(static_cast<KROEllipse*>(c));
    *shape = view;
    return Hold<KROIExchangeCurve_var>(view);
  }
  if (c->IsAKindOf(KRONurbsCurve::MetaObject())) {
    auto* view = new NurbsCurveView(static_cast<KRONurbsCurve*>(c));
    *shape = view;
    return Hold<KROIExchangeCurve_var>(view);
  }
  KROExchangeBSplineForm form;
  // Pcurves are kept out because their 3D image must be shown under the edge curve as key; ImageOf
  // and ApproximatedImageOf do that.
  if (!c->IsAKindOf(KROPCurve::MetaObject()) && KROExchangeCurveBSpline(c, form)) {
    auto* view = new FormCurveView(c, c, std::move(form));
    *shape = view;
    return Hold<KROIExchangeCurve_var>(view);
  }
  return v;
}

KROMathVector FormCurveView::Tangent(const KROMathPoint& p) const {
  // The sense turns the source's tangent into the form's direction of travel. With a sense of -1 a
  // source tangent (1, 0, 0) becomes (-1, 0, 0).
  return EllipseView::KernelTangent(_source, p) * _form.sense;
}

// The image of a pcurve by its B-spline approximation within the factory's
// resolution, or null.
KROIExchangeCurve_var ApproximatedImageOf(KROBaseUnknown* key, KROPCurve* pc, const Curve3D** shape) {
  *shape = nullptr;
  // The factory supplies the tolerance of the approximation, so a pcurve without one gets no
  // image.
  KROGeoFactory* factory = pc->GetFactory();
  KROExchangeBSplineForm form;
  if (!factory || !KROExchangePCurveImageBSpline(pc, factory->GetResolution(), form)) return KROIExchangeCurve_var();
  auto* view = new FormCurveView(key, pc, std::move(form));
  *shape = view;
  return Hold<KROIExchangeCurve_var>(view);
}

// The 3D image of a pcurve when it is a line or a circle in closed form: a
// straight pcurve on a plane, a circular one on a plane, and the iso lines
// of axial surfaces (circles about the axis, straight generatrices of
// cylinders and cones, meridian circles of spheres and tori). The circle is
// taken from the image's point, tangent and curvature; the image's own
// parameter range gives the extents.
KROIExchangeCurve_var ImageOf(KROBaseUnknown* key, KROPCurve* pc, const Curve3D** shape) {
  *shape = nullptr;
  KROSurface* s = pc->GetSurface();
  if (!s) return KROIExchangeCurve_var();
  // As the cases below use it, 1 means constant u and 2 constant v.
  const int iso = pc->GetIsoType();
  const bool straight = pc->IsAKindOf(KROPLine::MetaObject());
  const bool round = pc->IsAKindOf(KROPCircle::MetaObject());
  bool line = false, circle = false;
  if (s->IsAKindOf(KROPlane::MetaObject())) {
    // On a plane the kind of the pcurve decides, because any straight or circular pcurve keeps its
    // shape there, whether it is an iso line or not.
    line = straight;
    circle = round;
  } else if (s->IsAKindOf(KROCylinder::MetaObject()) || s->IsAKindOf(KROCone::MetaObject())) {
    // Constant u is a straight generatrix, constant v a circle about the axis.
    line = iso == 1;
    circle = iso == 2;
  } else if (s->IsAKindOf(KROSphere::MetaObject()) || s->IsAKindOf(KROTorus::MetaObject())) {
    // Both families of iso lines are circles here, so no line case arises.
    circle = iso == 1 || iso == 2;
  } else if (s->IsAKindOf(KRORevolutionSurface::MetaObject())) {
    // On this surface u is the profile's parameter, so constant u is a point of the profile turned
    // about the axis, a circle. Constant v is a copy of the profile and is not handled here.
    circle = iso == 1;
  }
  // A null answer is not final: EdgeView tries the remaining curves and then the approximation.
  if (!line && !circle) return KROIExchangeCurve_var();
  KROCrvLimits l;
  pc->GetLimits(l);
  const double t1 = l.GetLowValue(), t2 = l.GetHighValue();
  KROMathPoint p;
  KROMathVector d1, d2;
  // The image is taken at the start of the range, so p becomes the line's origin, or the circle's
  // point at angle zero.
  pc->Evaluate(t1, &p, &d1, &d2);
  if (line) {
    const double speed = d1.Norm();
    // Written as a negated comparison so that a speed that is not a number is turned away as well
    // as zero.
    if (!(speed > 0)) return KROIExchangeCurve_var();
    // LineView counts lengths, so the range is multiplied by the speed. A pcurve running from 1 to
    // 4 at speed 2 gets the extents 0 to 6.
    auto* view = new LineView(key, p, d1, 0.0, (t2 - t1) * speed);
    *shape = view;
    return Hold<KROIExchangeCurve_var>(view);
  }
  // The cross product is normal to the circle's plane and points so that the pcurve's own
  // direction is that of growing angle. That is why the sweep below can be given as positive.
  const KROMathVector b = d1 ^ d2;
  const double speed2 = d1.SquareNorm(), bn2 = b.SquareNorm();
  // A zero cross product means there is no curvature to build a circle from, and it would be a
  // division by zero in the centre.
  if (!(bn2 > 0) || !(speed2 > 0)) return KROIExchangeCurve_var();
  // Centre of curvature: p + ((d1 x d2) x d1) |d1|^2 / |d1 x d2|^2.
  const KROMathPoint centre = p + (b ^ d1) * (speed2 / bn2);
  // For p = (2, 0, 0), d1 = (0, 2, 0) and d2 = (-2, 0, 0), b is (0, 0, 4) and b ^ d1 is (-8, 0,
  // 0). Scaled by 4/16 this leads from p to the centre (0, 0, 0), and the radius is 2.
  const KROMathVector radial = p - centre;
  const double radius = radial.Norm();
  // The angle swept over the pcurve's range: the arc length over the radius
  // at constant speed (circles in closed form run at constant speed).
  const double sweep = std::fabs(t2 - t1) * std::sqrt(speed2) / radius;
  // The radius vector to the starting point is the reference direction, so the angles begin at 0.
  // A range of pi at speed 2 on radius 2 sweeps pi, half a circle.
  auto* view = new CircleView(key, centre, b, radial, radius, 0.0, sweep);
  *shape = view;
  return Hold<KROIExchangeCurve_var>(view);
}

// ---- surfaces

// ISO parameters of a surface view to ours.
class IsoParams {
 public:
  virtual ~IsoParams() = default;
  // Public here but protected in the surface views, so outside code reaches the conversion through
  // this base.
  virtual void ToOurs(double u, double v, double& ou, double& ov) const = 0;
};

// A derived view either sets the scales or overrides ToOurs, FromOurs and DerivativesToIso. Those
// three must stay in step: the first two are inverses, the third is the chain rule of the first.
template <class Itf>
class SurfaceView : public View<Itf>, public IsoParams {
 public:
  // Parameters come in as ISO pairs and normals go out as triples: the pair at uv[4] and uv[5]
  // fills normals[6] to normals[8].
  void GetNormal(int count, const double* uv, double* normals) override {
    for (int i = 0; i < count; ++i) {
      double u, v;
      ToOurs(uv[2 * i], uv[2 * i + 1], u, v);
      KROMathDirection n;
      _s->EvaluateNormal(u, v, n);
      Put(n * _normalSign, normals + 3 * i);
    }
  }
  void GetTangeants(int count, const double* uv, double* du, double* dv) override {
    for (int i = 0; i < count; ++i) {
      double u, v;
      ToOurs(uv[2 * i], uv[2 * i + 1], u, v);
      KROMathVector su, sv;
      _s->Evaluate(u, v, nullptr, &su, &sv);
      // The kernel's derivatives are per unit of our parameters. Without this step they would be
      // wrong by the scale wherever ours is a length and ISO's an angle.
      DerivativesToIso(su, sv);
      Put(su, du + 3 * i);
      Put(sv, dv + 3 * i);
    }
  }
  // The two corners of our range are converted one by one. A conversion that runs backwards makes
  // low greater than high, which ConeView puts right in its override.
  void GetParamRangeRect(double low[2], double high[2], KROBaseUnknown_var&) override {
    KROSurLimits l;
    _s->GetLimits(l);
    const KROSurParam a = l.GetLow(), b = l.GetHigh();
    FromOurs(a.GetU(), a.GetV(), low[0], low[1]);
    FromOurs(b.GetU(), b.GetV(), high[0], high[1]);
  }

 protected:
  explicit SurfaceView(KROSurface* s) : View<Itf>(s), _s(s) {}
  // ISO parameters from and to ours; by default a scale per direction.
  void ToOurs(double u, double v, double& ou, double& ov) const override { ou = u * _su, ov = v * _sv; }
  // On a cylinder of radius 5 our u = 10 is ISO u = 2, an angle in radians, and ToOurs leads back
  // to 10.
  virtual void FromOurs(double u, double v, double& iu, double& iv) const { iu = u / _su, iv = v / _sv; }
  virtual void DerivativesToIso(KROMathVector& su, KROMathVector& sv) const {
    su *= _su;
    sv *= _sv;
  }
  KROSurface* _s;
  // FromOurs divides by both scales, so neither may be zero.
  double _su = 1.0, _sv = 1.0;  // our parameter per ISO parameter
  // A sign of -1 suits a view whose ISO parameters are ours exchanged, as that turns the cross
  // product of the derivatives over.
  double _normalSign = 1.0;
};

class PlaneView : public SurfaceView<KROIExchangePlane> {
 public:
  explicit PlaneView(KROPlane* p) : SurfaceView(p), _p(p) {}
  void GetPlaneData(double origin[3], double normal[3], KROBaseUnknown_var&) override {
    Put(_p->GetOrigin(), origin);
    Put(_p->GetNormal(), normal);
  }

 private:
  KROPlane* _p;
};

class CylinderView : public SurfaceView<KROIExchangeCylinder> {
 public:
  // Our u is an arc length and ISO's an angle, hence the radius as scale. Along the axis both
  // measure lengths, so the v scale stays 1.
  explicit CylinderView(KROCylinder* c) : SurfaceView(c), _c(c) { _su = c->GetRadius(); }
  void GetCylinderData(double origin[3], double axis[3], double& radius, KROBaseUnknown_var&) override {
    const KROMathAxis a = _c->GetAxis();
    Put(a.GetOrigin(), origin);
    Put(a.GetThirdDirection(), axis);
    radius = _c->GetRadius();
  }

 private:
  KROCylinder* _c;
};

// A conical surface of the standard opens along its axis with a positive
// half-angle. A cone of ours narrowing along its axis (a negative half-angle)
// is written as the same cone seen from the other end: the axis reversed, the
// same origin and radius there, the reference direction kept. Its ISO
// parameters then run against ours: u = 2 pi - angle, v = -(our axial
// distance).
class ConeView : public SurfaceView<KROIExchangeCone> {
 public:
  explicit ConeView(KROCone* c) : SurfaceView(c), _c(c) {
    const double r = c->GetRadius();
    // The radius at the origin is zero when the origin is the apex. The scale then falls back to 1
    // to keep the division in FromOurs defined.
    _su = r > 0 ? r : 1.0;
    // Our v runs along the generatrix. At a half-angle of 60 degrees the scale is 2, so ISO v = 3
    // is our v = 6. The cosine is the same for a negative angle, so a reversed cone gets the same
    // positive scale.
    _sv = 1.0 / std::cos(c->GetHalfAngle());  // ISO v is the distance along the axis
    _reversed = c->GetHalfAngle() < 0;
  }
  void GetConeData(double origin[3], double axis[3], double& radius, double& semiAngle, int& expanding,
                   double& reserved1, double& reserved2, KROBaseUnknown_var&, double ref[3]) override {
    const KROMathAxis a = _c->GetAxis();
    Put(a.GetOrigin(), origin);
    Put(_reversed ? -a.GetThirdDirection() : a.GetThirdDirection(), axis);
    Put(a.GetFirstDirection(), ref);
    radius = _c->GetRadius();
    // The sign is already expressed by the direction of the written axis, so only the size of the
    // angle is given, and the cone opens along that axis in either case.
    semiAngle = std::fabs(_c->GetHalfAngle());
    expanding = 1;
    reserved1 = reserved2 = 0.0;
  }
  void IsAxisDirect(int& direct) override { direct = 1; }
  // On a reversed cone both parameters run backwards. With a v scale of 2 our v range 0 to 10
  // converts to 0 and -5, and is swapped into -5 to 0.
  void GetParamRangeRect(double low[2], double high[2], KROBaseUnknown_var& unused) override {
    SurfaceView::GetParamRangeRect(low, high, unused);
    for (int i = 0; i < 2; ++i)
      if (low[i] > high[i]) std::swap(low[i], high[i]);
  }

 protected:
  void ToOurs(double u, double v, double& ou, double& ov) const override {
    if (!_reversed) return SurfaceView::ToOurs(u, v, ou, ov);
    // With radius 2 and a v scale of 2, ISO (pi/2, 3) gives our (3 pi, -6), and FromOurs takes
    // that back to (pi/2, 3).
    ou = (2.0 * KROPI - u) * _su, ov = -v * _sv;
  }
  void FromOurs(double u, double v, double& iu, double& iv) const override {
    if (!_reversed) return SurfaceView::FromOurs(u, v, iu, iv);
    iu = 2.0 * KROPI - u / _su, iv = -v / _sv;
  }
  void DerivativesToIso(KROMathVector& su, KROMathVector& sv) const override {
    SurfaceView::DerivativesToIso(su, sv);
    if (!_reversed) return;
    // Both derivatives change sign, so their cross product does not. That is why a reversed cone
    // needs no change of the normal's sign.
    su *= -1.0;
    sv *= -1.0;
  }

 private:
  KROCone* _c;
  bool _reversed = false;
};

class SphereView : public SurfaceView<KROIExchangeSphere> {
 public:
  // Both of our parameters are arc lengths on the sphere's radius, ISO's both angles.
  explicit SphereView(KROSphere* s) : SurfaceView(s), _sp(s) { _su = _sv = s->GetRadius(); }
  void GetSphereData(double centre[3], double& radius, double axis[3], KROBaseUnknown_var&) override {
    const KROMathAxis a = _sp->GetAxis();
    Put(a.GetOrigin(), centre);
    Put(a.GetThirdDirection(), axis);
    radius = _sp->GetRadius();
  }
  void GetSphereInfo(double ref[3]) override { Put(_sp->GetAxis().GetFirstDirection(), ref); }

 private:
  KROSphere* _sp;
};

class TorusView : public SurfaceView<KROIExchangeTorus> {
 public:
  explicit TorusView(KROTorus* t) : SurfaceView(t), _t(t) {
    // Our u is scaled by the major radius, not by the distance of the point from the axis. With
    // radii 10 and 2, ISO (pi, pi) is our (10 pi, 2 pi).
    _su = t->GetMajorRadius();
    _sv = t->GetMinorRadius();
  }
  void GetTorusData(double centre[3], double axis[3], double& major, double& minor, KROBaseUnknown_var&) override {
    const KROMathAxis a = _t->GetAxis();
    Put(a.GetOrigin(), centre);
    Put(a.GetThirdDirection(), axis);
    major = _t->GetMajorRadius();
    minor = _t->GetMinorRadius();
  }
  void IsAxisDirect(int& direct) override { direct = 1; }
  void GetTorusInfo(double ref[3]) override { Put(_t->GetAxis().GetFirstDirection(), ref); }

 private:
  KROTorus* _t;
};

// Our parameter of a profile per ISO's: a conic's ISO parameter is an angle.
double ProfileScale(const KROCurve* profile) {
  // The cast of a null profile gives null, so a missing profile gets the scale 1 like any curve
  // that is not a conic.
  const auto* conic = dynamic_cast<const KROConic*>(profile);
  return conic ? conic->GetParamScale() : 1.0;
}

// Our u (the profile's parameter) is ISO's v and our v (the angle) ISO's u:
// ISO's normal is the opposite of ours.
class RevolutionView : public SurfaceView<KROIExchangeSurfaceOfRevolution> {
 public:
  explicit RevolutionView(KRORevolutionSurface* r) : SurfaceView(r), _r(r) {
    _normalSign = -1.0;
    // Only the profile's direction needs a scale, since our v is already the angle; the v scale is
    // not read by the overrides below.
    _su = ProfileScale(r->GetProfile());
  }
  KROBaseUnknown_var GetSurfaceOfRevolutionData(double axis[3], double point[3], double& reserved1, double& reserved2,
                                                KROBaseUnknown_var&) override {
    const KROMathAxis a = _r->GetAxis();
    Put(a.GetThirdDirection(), axis);
    Put(a.GetOrigin(), point);
    reserved1 = reserved2 = 0.0;
    // CurveOf insists on this output; here nobody asks for the tangent.
    const Curve3D* shape = nullptr;
    KROCurve* profile = _r->GetProfile();
    // The temporary handle from CurveOf keeps the view alive until the returned handle has taken
    // its own reference on it.
    return profile ? KROBaseUnknown_var(CurveOf(profile, &shape).get()) : KROBaseUnknown_var();
  }

 protected:
  // With a scale of 3, ISO (1, 2) is our (6, 1): the angle 1 moves to second place and the profile
  // parameter 2 becomes 6. FromOurs undoes both.
  void ToOurs(double u, double v, double& ou, double& ov) const override { ou = v * _su, ov = u; }
  void FromOurs(double u, double v, double& iu, double& iv) const override { iu = v, iv = u / _su; }
  void DerivativesToIso(KROMathVector& su, KROMathVector& sv) const override {
    // After the swap su is the derivative by the angle and sv the one along the profile, so the
    // scale belongs to sv alone.
    std::swap(su, sv);
    sv *= _su;
  }

 private:
  KRORevolutionSurface* _r;
};

class TabulatedView : public SurfaceView<KROIExchangeTabulatedCylinder> {
 public:
  // The directrix runs along u, so its scale goes there. The direction of extrusion keeps the
  // scale 1.
  explicit TabulatedView(KROTabulatedCylinder* t) : SurfaceView(t), _t(t) { _su = ProfileScale(t->GetDirectrix()); }
  KROBaseUnknown_var GetTabulatedCylinderData(double direction[3], double& reserved1, double& reserved2,
                                              KROBaseUnknown_var&) override {
    Put(_t->GetDirection(), direction);
    reserved1 = reserved2 = 0.0;
    const Curve3D* shape = nullptr;
    KROCurve* profile = _t->GetDirectrix();
    return profile ? KROBaseUnknown_var(CurveOf(profile, &shape).get()) : KROBaseUnknown_var();
  }

 private:
  KROTabulatedCylinder* _t;
};

// Flat knot vector of one direction.
std::vector<double> Flat(const KROKnotVector& k) {
  // Knots 0 and 1 with multiplicities 3 and 3 become 0 0 0 1 1 1.
  std::vector<double> flat;
  for (int i = 0; i < k.GetNbKnots(); ++i)
    for (int m = 0; m < k.GetMultiplicities()[static_cast<size_t>(i)]; ++m)
      flat.push_back(k.GetKnots()[static_cast<size_t>(i)]);
  return flat;
}

class NurbsSurfaceView : public SurfaceView<KROIExchangeBSplineSurface> {
 public:
  explicit NurbsSurfaceView(KRONurbsSurface* n) : SurfaceView(n), _n(n) {}
  void GetBSplineInfo(int degree[2], int count[2], int knotCount[2], short& rational, short periodic[2],
                      short closed[2], int& reserved, KROBaseUnknown_var&) override {
    degree[0] = _n->GetUDegree();
    degree[1] = _n->GetVDegree();
    count[0] = _n->GetNbUPoles();
    count[1] = _n->GetNbVPoles();
    // Counted from the same flat list that GetBSplineData copies, so arrays sized by these counts
    // are filled exactly.
    knotCount[0] = static_cast<int>(Flat(_n->GetUKnotVector()).size());
    knotCount[1] = static_cast<int>(Flat(_n->GetVKnotVector()).size());
    rational = static_cast<short>(_n->IsRational() ? 1 : 0);
    periodic[0] = static_cast<short>(_n->GetUKnotVector().IsPeriodic());
    periodic[1] = static_cast<short>(_n->GetVKnotVector().IsPeriodic());
    closed[0] = static_cast<short>(_n->IsUClosed() ? 1 : 0);
    closed[1] = static_cast<short>(_n->IsVClosed() ? 1 : 0);
    reserved = 0;
  }
  void GetBSplineData(int pointCount, int uKnotCount, int vKnotCount, int weightCount, double* points,
                      double* uKnots, double* vKnots, double* weights) override {
    const int nu = _n->GetNbUPoles(), nv = _n->GetNbVPoles();
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        // The u index runs fastest. With 3 poles in u, the pole at i = 1, j = 2 takes place 7,
        // that is points[21] to points[23].
        const int k = i + j * nu;
        if (k < pointCount) Put(_n->GetPole(i + 1, j + 1), points + 3 * k);
        if (k < weightCount) weights[k] = _n->GetWeight(i + 1, j + 1);
      }
    const std::vector<double> u = Flat(_n->GetUKnotVector()), v = Flat(_n->GetVKnotVector());
    for (int i = 0; i < uKnotCount && i < static_cast<int>(u.size()); ++i) uKnots[i] = u[static_cast<size_t>(i)];
    for (int i = 0; i < vKnotCount && i < static_cast<int>(v.size()); ++i) vKnots[i] = v[static_cast<size_t>(i)];
  }

 private:
  KRONurbsSurface* _n;
};

// A surface without an exchange kind of its own, by its B-spline form.
class FormSurfaceView : public SurfaceView<KROIExchangeBSplineSurface> {
 public:
  // The scales stay 1, so the form's parameters are taken to be the kernel surface's own.
  FormSurfaceView(KROSurface* s, KROExchangeBSplineForm form) : SurfaceView(s), _form(std::move(form)) {}
  void GetBSplineInfo(int degree[2], int count[2], int knotCount[2], short& rational, short periodic[2],
                      short closed[2], int& reserved, KROBaseUnknown_var&) override {
    for (int d = 0; d < 2; ++d) {
      degree[d] = _form.degree[d];
      count[d] = _form.count[d];
      knotCount[d] = static_cast<int>(_form.knots[d].size());
      periodic[d] = 0;
      closed[d] = static_cast<short>(_form.closed[d] ? 1 : 0);
    }
    rational = static_cast<short>(_form.rational ? 1 : 0);
    reserved = 0;
  }
  void GetBSplineData(int pointCount, int uKnotCount, int vKnotCount, int weightCount, double* points,
                      double* uKnots, double* vKnots, double* weights) override {
    // Poles and weights are copied in the order in which the form stores them, without any
    // reindexing.
    for (int k = 0; k < pointCount && k < static_cast<int>(_form.poles.size()); ++k)
      Put(_form.poles[static_cast<size_t>(k)], points + 3 * k);
    for (int k = 0; k < weightCount && k < static_cast<int>(_form.weights.size()); ++k)
      weights[k] = _form.weights[static_cast<size_t>(k)];
    for (int i = 0; i < uKnotCount && i < static_cast<int>(_form.knots[0].size()); ++i)
      uKnots[i] = _form.knots[0][static_cast<size_t>(i)];
    for (int i = 0; i < vKnotCount && i < static_cast<int>(_form.knots[1].size()); ++i)
      vKnots[i] = _form.knots[1][static_cast<size_t>(i)];
  }
  // -1 when the form's normal is opposite to the kernel surface's.
  double NormalSense() const { return _form.sense; }

 private:
  KROExchangeBSplineForm _form;
};

KROIExchangeSurface_var SurfaceOf(KROSurface* s) {
  // FaceView and KROExchangeSurfaceIsoToOurs pass on what the kernel gives them, so a missing
  // surface is answered here with a null handle.
  if (!s) return KROIExchangeSurface_var();
  if (s->IsAKindOf(KROPlane::MetaObject())) return Hold<KROIExchangeSurface_var>(new PlaneView(static_cast<KROPlane*>(s)));
  if (s->IsAKindOf(KROCylinder::MetaObject()))
    return Hold<KROIExchangeSurface_var>(new CylinderView(static_cast<KROCylinder*>(s)));
  if (s->IsAKindOf(KROCone::MetaObject())) return Hold<KROIExchangeSurface_var>(new ConeView(static_cast<KROCone*>(s)));
  if (s->IsAKindOf(KROSphere::MetaObject()))
    return Hold<KROIExchangeSurface_var>(new SphereView(static_cast<KROSphere*>(s)));
  if (s->IsAKindOf(KROTorus::MetaObject())) return Hold<KROIExchangeSurface_var>(new TorusView(static_cast<KROTorus*>(s)));
  if (s->IsAKindOf(KRORevolutionSurface::MetaObject()))
    return Hold<KROIExchangeSurface_var>(new RevolutionView(static_cast<KRORevolutionSurface*>(s)));
  if (s->IsAKindOf(KROTabulatedCylinder::MetaObject()))
    return Hold<KROIExchangeSurface_var>(new TabulatedView(static_cast<KROTabulatedCylinder*>(s)));
  if (s->IsAKindOf(KRONurbsSurface::MetaObject()))
    return Hold<KROIExchangeSurface_var>(new NurbsSurfaceView(static_cast<KRONurbsSurface*>(s)));
  // The B-spline form comes last, so that a surface with an exchange kind of its own keeps it and
  // is not reduced to poles and knots.
  KROExchangeBSplineForm form;
  if (KROExchangeSurfaceBSpline(s, form)) return Hold<KROIExchangeSurface_var>(new FormSurfaceView(s, std::move(form)));
  return KROIExchangeSurface_var();
}

}  // namespace

bool KROExchangeSurfaceIsoToOurs(KROSurface* surface, double iu, double iv, double& u, double& v) {
  // The view is built only for its parameter conversion. The handle has to stay in scope while
  // params is used, as it holds the one reference.
  const KROIExchangeSurface_var view = SurfaceOf(surface);
  const auto* params = dynamic_cast<const IsoParams*>(view.get());
  // Reached for a null surface and for one that has neither a kind nor a B-spline form; u and v
  // are then left as they were.
  if (!params) return false;
  params->ToOurs(iu, iv, u, v);
  return true;
}

namespace {

// ---- topology

class VertexView : public View<KROIExchangeVertex> {
 public:
  explicit VertexView(KROVertex* v) : View(v), _v(v) {}
  void GetPoint(double xyz[3]) override {
    KROPoint* p = _v->GetPoint();
    // A vertex without a point is written with the coordinates of a default-built one.
    Put(p ? p->GetMathPoint() : KROMathPoint(), xyz);
  }

 private:
  KROVertex* _v;
};

KROIExchangeVertex_var VertexOf(KROVertex* v) {
  return v ? Hold<KROIExchangeVertex_var>(new VertexView(v)) : KROIExchangeVertex_var();
}

// An edge: its edge curve shown as the first of its curves that has an
// exchange kind, a 3D curve before the images of pcurves; its sense on that
// curve from the edge's direction at its middle. On a periodic edge curve
// the edge runs from its start the way it is oriented, across the curve's
// seam when it must.
class EdgeView : public View<KROIExchangeEdge> {
 public:
  explicit EdgeView(KROEdge* e) : View(e), _e(e) {
    int16_t orientation = 1;
    KROEdgeCurve* ec = e->GetCurve(&orientation);
    // Without an edge curve the view still serves for its vertices; the curve stays a null handle
    // and the sense 0.
    if (!ec) return;
    const Curve3D* shape = nullptr;
    // A 3D curve of its own kind, the closed-form image of a pcurve, then
    // the approximated image of a pcurve.
    for (int pass = 0; pass < 3 && _curve.IsNull(); ++pass)
      for (int i = 1; i <= ec->GetNbCurves() && _curve.IsNull(); ++i) {
        // The loops end at the first success, so shape belongs to the view now held by _curve. A
        // failed attempt sets it back to null.
        KROCurve* c = ec->GetCurve(i);
        const bool onSurface = c->IsAKindOf(KROPCurve::MetaObject());
        if (pass == 0 && !onSurface) _curve = CurveOf(c, &shape);
        // The edge curve is the key here and in the third pass, so the image is recorded for the
        // edge curve and not for one of its pcurves.
        if (pass == 1 && onSurface) _curve = ImageOf(ec, static_cast<KROPCurve*>(c), &shape);
        if (pass == 2 && onSurface) _curve = ApproximatedImageOf(ec, static_cast<KROPCurve*>(c), &shape);
      }
    KROCrvParam ps, pe;
    // With no curve or no vertex parameters the direction cannot be judged, and the sense stays 0.
    if (!shape || !e->GetVerticesParamsOnEdgeCurve(&ps, &pe)) return;
    const double t0 = ps.GetParam();
    double t1 = pe.GetParam();
    // With a period of 10, an edge oriented forwards from 8 to 2 becomes 8 to 12; one oriented
    // backwards from 2 to 8 becomes 2 to -2. Equal parameters, an edge closed on one vertex,
    // become a full turn. The test for a positive period keeps the loops from running for ever.
    if (ec->IsPeriodic() && ec->GetPeriod() > 0) {
      const double period = ec->GetPeriod();
      if (orientation > 0)
        while (t1 <= t0) t1 += period;
      else
        while (t1 >= t0) t1 -= period;
    }
    // The direction is taken from a short chord about the middle, as the ends of a closed edge
    // coincide and give none. For the range 8 to 12 the points lie at 9.8, 10.2 and 10.
    KROMathPoint a, b, m;
    ec->Evaluate(t0 + (t1 - t0) * kBefore, &a);
    ec->Evaluate(t0 + (t1 - t0) * kAfter, &b);
    ec->Evaluate(t0 + (t1 - t0) * kMiddle, &m);
    // The product is the dot product. A negative one means the edge runs against the shown curve;
    // zero counts as not reversed.
    _reversed = (b - a) * shape->Tangent(m) < 0 ? 1 : 0;
  }
  KROIExchangeCurve_var GetCurve() override { return _curve; }
  // The two vertex getters follow the kernel edge's own order, whatever the sense on the curve; a
  // missing vertex gives a null handle.
  KROIExchangeVertex_var GetStartVertex() override {
    KROVertex *s = nullptr, *t = nullptr;
    _e->GetVertices(&s, &t);
    return VertexOf(s);
  }
  KROIExchangeVertex_var GetEndVertex() override {
    KROVertex *s = nullptr, *t = nullptr;
    _e->GetVertices(&s, &t);
    return VertexOf(t);
  }
  int IsParamReversed() override { return _reversed; }

 private:
  // Shares of the edge's range about its middle where its direction is taken.
  static constexpr double kBefore = 0.45, kAfter = 0.55, kMiddle = 0.5;
  KROEdge* _e;
  KROIExchangeCurve_var _curve;
  int _reversed = 0;
};

// Each call makes a new view and works out its curve and sense again, so edges must be compared by
// their implementation, not by the view's address.
KROIExchangeEdge_var EdgeOf(KROEdge* e) { return Hold<KROIExchangeEdge_var>(new EdgeView(e)); }

class EdgeUseView : public View<KROIExchangeEdgeUse> {
 public:
  EdgeUseView(KROEdge* e, int reversed) : View(e), _e(e), _reversed(reversed) {}
  KROIExchangeEdge_var GetEdge() override { return EdgeOf(_e); }
  int IsReversed() override { return _reversed; }
  // No parameter curve is offered for a use, so this handle is null for every edge.
  KROIExchangePCurve_var GetPCurve() override { return KROIExchangePCurve_var(); }
  HRESULT GetUseFlag(int* flag) override {
    if (flag) *flag = 0;
    return S_OK;
  }

 private:
  KROEdge* _e;
  int _reversed;
};

// A loop of a face; flipped (uses in the opposite order, each reversed) when
// the face is shown with the opposite normal.
class LoopView : public View<KROIExchangeLoop> {
 public:
  LoopView(KRODomain* loop, bool flip) : View(loop), _loop(loop), _flip(flip) {}
  HRESULT IsOuterLoop(short* outer) override {
    if (!outer) return E_FAIL;
    *outer = static_cast<short>(_loop->GetLocation() == 1 ? 1 : 0);
    return S_OK;
  }
  KROListValKROIExchangeEdgeUse_var* EnumEdgeUses() override {
    const int n = _loop->GetNbCellUses();
    // A loop without uses answers null, whereas EnumEdges answers an empty list; a caller has to
    // allow for both.
    if (n == 0) return nullptr;
    auto* list = new KROListValKROIExchangeEdgeUse_var;
    for (int k = 1; k <= n; ++k) {
      int16_t o = 1;
      // Cells are numbered from 1. A flipped loop of 3 uses is read as 3, 2, 1.
      KROCell* c = _loop->GetCell(_flip ? n + 1 - k : k, &o);
      // Flipping turns each use over: an orientation of 1 becomes reversed, one of -1 becomes not
      // reversed. Order and senses must change together, or consecutive edges would no longer join
      // end to start.
      const int reversed = (o < 0) != _flip ? 1 : 0;
      list->Append(Hold<KROIExchangeEdgeUse_var>(new EdgeUseView(static_cast<KROEdge*>(c), reversed)));
    }
    return list;
  }
  KROListValKROIExchangeEdge_var* EnumEdges() override {
    auto* list = new KROListValKROIExchangeEdge_var;
    // The plain edges come in kernel order, and the flip has no part in it.
    for (int k = 1; k <= _loop->GetNbCellUses(); ++k) list->Append(EdgeOf(static_cast<KROEdge*>(_loop->GetCell(k))));
    return list;
  }

 private:
  KRODomain* _loop;
  bool _flip;
};

// A face; in a volume it is shown with its normal out of the material.
class FaceView : public View<KROIExchangeFace> {
 public:
  FaceView(KROFace* f, bool flip) : View(f), _f(f), _flip(flip) {}
  KROListValKROIExchangeLoop_var* EnumLoops() override {
    const int n = _f->GetNbDomains();
    if (n == 0) return nullptr;
    auto* list = new KROListValKROIExchangeLoop_var;
    for (int pass = 0; pass < 2; ++pass)  // the outer loop first
      for (int d = 1; d <= n; ++d) {
        KRODomain* loop = _f->GetDomain(d);
        // The first pass takes the loops with location 1, the second the rest, which keep their
        // kernel order.
        if ((loop->GetLocation() == 1) == (pass == 0))
          list->Append(Hold<KROIExchangeLoop_var>(new LoopView(loop, _flip)));
      }
    return list;
  }
  KROIExchangeSurface_var GetSurface() override { return SurfaceOf(_f->GetSurface()); }
  int IsParamReversed() override {
    int16_t sense = 1;
    KROSurface* s = _f->GetSurface(&sense);
    // A surface shown by its B-spline form may turn its normal over.
    KROIExchangeSurface_var view = SurfaceOf(s);
    // The cast succeeds only for the B-spline fallback; views of the other kinds count as not
    // turned.
    const auto* form = dynamic_cast<const FormSurfaceView*>(view.get());
    const bool turned = form && form->NormalSense() < 0;
    // Three possible reversals combine, and two cancel out. A sense of -1 on a flipped face gives
    // 0; if the form is turned as well, the answer is 1.
    return ((sense < 0) != _flip) != turned ? 1 : 0;
  }

 private:
  KROFace* _f;
  bool _flip;
};

// A shell: a volume's (faces turned out of the material) or a skin.
class ShellView : public View<KROIExchangeShell> {
 public:
  ShellView(KRODomain* shell, bool inVolume) : View(shell), _shell(shell), _inVolume(inVolume) {}
  KROListValKROIExchangeFace_var* EnumFaces() override {
    auto* list = new KROListValKROIExchangeFace_var;
    for (int k = 1; k <= _shell->GetNbCellUses(); ++k) {
      int16_t side = -1;
      KROCell* f = _shell->GetCell(k, &side);
      // The flip belongs to the use, not to the face, so the same face can be shown flipped in one
      // shell and unflipped in another. In a skin the side is disregarded and the face keeps its
      // kernel sense.
      list->Append(Hold<KROIExchangeFace_var>(new FaceView(static_cast<KROFace*>(f), _inVolume && side > 0)));
    }
    return list;
  }

 private:
  KRODomain* _shell;
  bool _inVolume;
};

class VolumeView : public View<KROIExchangeVolume> {
 public:
  explicit VolumeView(KROCell* v) : View(v), _v(v) {}
  KROListValKROIExchangeShell_var* EnumShells() override {
    auto* list = new KROListValKROIExchangeShell_var;
    for (int pass = 0; pass < 2; ++pass)  // the outer shell first
      for (int d = 1; d <= _v->GetNbDomains(); ++d) {
        KRODomain* shell = _v->GetDomain(d);
        // Inner shells are passed on as shells of the volume too, so their faces are turned by the
        // same rule as the outer ones.
        if ((shell->GetLocation() == 1) == (pass == 0))
          list->Append(Hold<KROIExchangeShell_var>(new ShellView(shell, true)));
      }
    return list;
  }

 private:
  KROCell* _v;
};

class BodyView : public View<KROIExchangeSurfaceBody> {
 public:
  explicit BodyView(KROBody* b) : View(b), _b(b) {}
  KROListValKROIExchangeVolume_var* EnumVolumes() override {
    KROListPtrKROCell cells;
    // The number is the dimension of the cells wanted: 3 for volumes here, 2 for faces and 1 for
    // edges below. The lists are numbered from 1 and may come back empty, but not null.
    _b->GetAllCells(cells, 3);
    auto* list = new KROListValKROIExchangeVolume_var;
    for (int i = 1; i <= cells.Size(); ++i) list->Append(Hold<KROIExchangeVolume_var>(new VolumeView(cells[i])));
    return list;
  }
  KROListValKROIExchangeShell_var* EnumShells() override {
    auto* list = new KROListValKROIExchangeShell_var;
    for (int i = 1; i <= _b->GetNbDomains(); ++i) {
      KRODomain* d = _b->GetDomain(i);
      // Only the body's own domains made of faces are listed, as skins. The shells that bound a
      // volume are reached through VolumeView.
      if (d->GetLowDimension() == 2) list->Append(Hold<KROIExchangeShell_var>(new ShellView(d, false)));
    }
    return list;
  }
  KROListValKROIExchangeFace_var* EnumFaces() override {
    KROListPtrKROCell cells;
    _b->GetAllCells(cells, 2);
    auto* list = new KROListValKROIExchangeFace_var;
    // Faces listed straight from the body have no volume to refer to, so they are shown with their
    // kernel sense.
    for (int i = 1; i <= cells.Size(); ++i)
      list->Append(Hold<KROIExchangeFace_var>(new FaceView(static_cast<KROFace*>(cells[i]), false)));
    return list;
  }
  KROListValKROIExchangeEdge_var* EnumEdges() override {
    KROListPtrKROCell cells;
    _b->GetAllCells(cells, 1);
    auto* list = new KROListValKROIExchangeEdge_var;
    for (int i = 1; i <= cells.Size(); ++i) list->Append(EdgeOf(static_cast<KROEdge*>(cells[i])));
    return list;
  }

 private:
  KROBody* _b;
};

KROBaseUnknown* CreateBodyView(KROBaseUnknown* body) {
  // The new view goes out with the reference it was created with, which passes to the caller. An
  // object that is not a body, or null, gets null.
  return body && body->IsAKindOf(KROBody::MetaObject()) ? new BodyView(static_cast<KROBody*>(body)) : nullptr;
}
// This static object ties the body's class and the interface to CreateBodyView while the library's
// statics are initialised. It is the entry to all the views above, which are then made one from
// another on request.
KROFillDictionary kroFillBody("KROBody", "KROIExchangeSurfaceBody", CreateBodyView);

}  // namespace
