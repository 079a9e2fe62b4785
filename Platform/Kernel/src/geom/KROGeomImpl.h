#ifndef KROGeomImpl_h
#define KROGeomImpl_h
// Implementation classes of the kernel's curves, pcurves, surfaces and laws.
// Each one wraps one OCCT object plus a parameter map fixed at creation
// (our parameters, OCCT's parameters); evaluation applies the map and the
// chain rule. The non-template "cores" hold the data and the logic, and the
// thin templates answer the public interfaces from them.
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Dir.hxx>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "KROAxialSurface.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROFactoryImpl.h"
#include "KROGeomNode.h"
#include "KROGeomOCCT.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROMathBox.h"
#include "KROMathTransformation.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROObjectNode.h"
#include "KROFilletSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"

namespace kro_kernel {

using kro_platform::KROParamMap1D;
using kro_platform::KROSurfaceMap;

// Our axis of an OCCT placement (gp_Ax2 of curves, gp_Ax3 of surfaces).
template <class Ax>
KROMathAxis AxisOf(const Ax& ax) {
  const gp_Dir &x = ax.XDirection(), &y = ax.YDirection(), &z = ax.Direction();
  return KROMathAxis(kro_platform::FromOCCT(ax.Location()), KROMathDirection(x.X(), x.Y(), x.Z()),
                     KROMathDirection(y.X(), y.Y(), y.Z()), KROMathDirection(z.X(), z.Y(), z.Z()));
}

// The point and the first `order` derivatives (0 to 3) of an OCCT curve, 3D
// or 2D, at our parameter t of the map t = a s + b: derivatives per unit of
// our parameter. OCCT failures pass through.
template <class C, class P, class V>
void EvalMapped(const C& curve, const KROParamMap1D& map, double t, int order, P& p, V d[3]) {
  const double s = map.ToOCCT(t);
  switch (order) {
    case 0:
      curve->D0(s, p);
      break;
    case 1:
      curve->D1(s, p, d[0]);
      break;
    case 2:
      curve->D2(s, p, d[0], d[1]);
      break;
    default:
      curve->D3(s, p, d[0], d[1], d[2]);
      order = 3;
  }
  double f = 1.0;
  for (int k = 0; k < order; ++k) {
    f *= map.a;
    d[k] /= f;
  }
}

// A 2D curve of a kind of our own, in closed form, which OCCT's bounding
// boxes do not know: it names the parameters in [s0, s1] where one of its
// coordinates may reach an extreme, so that the box of an arc is the box of
// its ends and of those points.
class ClosedFormCurve2d : public Geom2d_Curve {
 public:
  virtual void CoordinateExtremes(double s0, double s1, std::vector<double>& params) const = 0;

  DEFINE_STANDARD_RTTI_INLINE(ClosedFormCurve2d, Geom2d_Curve)
};

// Objects a geometry references (and holds a use on).
class DepHolder {
 public:
  void HoldDeps(const std::vector<KROGeometry*>& deps);
  void CollectDeps(std::vector<KROGeometry*>& out) const { out.insert(out.end(), _deps.begin(), _deps.end()); }
  void DropDeps();
  const std::vector<KROGeometry*>& Deps() const { return _deps; }

 private:
  std::vector<KROGeometry*> _deps;
};

// ------------------------------------------------------------ limits of one direction

// Maximal window [max0, max1] and current limits [cur0, cur1] of one
// parameter; period 0 when not periodic.
struct Limits1D {
  double max0 = 0.0, max1 = 0.0, cur0 = 0.0, cur1 = 0.0, period = 0.0;
  // Sets the current limits; a periodic window is shifted by whole periods
  // (or restarted at lo) to hold them. Raises KROGeoObInError "GeoObInLimits".
  void SetCurrent(double lo, double hi, double tol, const char* what);
  // Replaces both maximal and current limits.
  void Restrict(double lo, double hi);
};

// ------------------------------------------------------------ 3D curves

class CurveCore {
 public:
  CurveCore(const Handle(Geom_Curve)& occt, const KROParamMap1D& map, const Limits1D& limits);
  // A straight line. Its position is all a line needs to be evaluated,
  // moved and copied: the OCCT line is made only when one is asked for.
  CurveCore(const gp_Ax1& line, const KROParamMap1D& map, const Limits1D& limits);
  // Deep copy of the OCCT curve (a line: of its position).
  CurveCore(const CurveCore& other);
  // The OCCT curve copied once, transformed (the copy of a copy the
  // transformation would make otherwise).
  CurveCore(const CurveCore& other, const gp_Trsf& t)
      : _map(other._map), _lim(other._lim), _occt(other._occt), _lineAx(other._lineAx), _isLine(other._isLine) {
    CoreMove(t);
  }
  CurveCore(CurveCore&& other) noexcept = default;
  CurveCore& operator=(const CurveCore&) = delete;
  virtual ~CurveCore() = default;

  void CoreEvaluate(double t, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2, KROMathVector* d3) const {
    if (_isLine && !d1 && !d2 && !d3) {
      // The point alone on a line: the closed form of its D0, here.
      const gp_Pnt P = ElCLib::LineValue(_map.ToOCCT(t), _lineAx);
      if (p) *p = kro_platform::FromOCCT(P);
      return;
    }
    CoreEvaluateAny(t, p, d1, d2, d3);
  }
  int CoreIsClosed() const;
  void CoreBox(const KROCurve* self, KROMathBox& box, const KROCrvLimits* limits) const;
  int CoreParamOfPoint(const KROCurve* self, const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits,
                       double* distance) const;
  // Transforms the OCCT curve and compensates its parameter change.
  void CoreMove(const gp_Trsf& t);
  // Widens the maximal window to hold [lo, hi], first putting in the OCCT
  // curve that carries the curve there (when not null; it must agree with
  // the old one over the old window).
  void CoreExtend(double lo, double hi, const Handle(Geom_Curve)& occt);

  // The OCCT curve (a line's is made on first use).
  const Handle(Geom_Curve)& Occt() const {
    if (_isLine && _occt.IsNull()) MakeLine();
    return _occt;
  }
  const KROParamMap1D& Map() const { return _map; }
  Limits1D& Lim() { return _lim; }
  const Limits1D& Lim() const { return _lim; }

 protected:
  // The position of the curve when it is a line (kept by the core, or read
  // from an OCCT line put in), null otherwise: its points and first
  // derivatives are OCCT's closed forms on it, called directly.
  const gp_Ax1* LineAxis() const {
    if (_isLine) return &_lineAx;
    if (!_kindChecked) {
      _kindChecked = true;
      _occtLine = _occt->DynamicType() == STANDARD_TYPE(Geom_Line) ? static_cast<const Geom_Line*>(_occt.get()) : nullptr;
    }
    return _occtLine ? &_occtLine->Position() : nullptr;
  }

  KROParamMap1D _map;
  Limits1D _lim;

 private:
  void CoreEvaluateAny(double t, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2, KROMathVector* d3) const;
  void MakeLine() const;
  void Replaced() {
    _occtLine = nullptr;
    _kindChecked = false;
  }
  mutable Handle(Geom_Curve) _occt;
  gp_Ax1 _lineAx;
  bool _isLine = false;
  mutable const Geom_Line* _occtLine = nullptr;
  mutable bool _kindChecked = false;
};

double ResolutionOf(const ObjectNode* node);

template <class I>
class Curve3DImpl : public ObjectImpl<I>, public CurveCore, public GeomNode {
 public:
  CurveCore* AsCurveCore() override { return this; }
  void GetLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.cur0, this), KROCrvParam(_lim.cur1, this));
  }
  void SetLimits(const KROCrvLimits& l) override {
    _lim.SetCurrent(l.GetLowValue(), l.GetHighValue(), ResolutionOf(this), "curve");
  }
  void GetMaxLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.max0, this), KROCrvParam(_lim.max1, this));
  }
  void Evaluate(double t, KROMathPoint* p, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    CoreEvaluate(t, p, d1, d2, d3);
  }
  int IsClosed() const override { return CoreIsClosed(); }
  int IsPeriodic() const override { return _lim.period > 0.0 ? 1 : 0; }
  double GetPeriod() const override { return _lim.period; }
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits = nullptr) const override {
    CoreBox(this, box, limits);
  }
  int GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                      double* distance = nullptr) const override {
    return CoreParamOfPoint(this, p, param, limits, distance);
  }
  void MoveInPlace(const KROMathTransformation& t) override { CoreMove(kro_platform::ToOCCTTrsf(t)); }
  KROGeometry* CopyLimited(CopyContext& ctx, const KROCrvLimits& limits) const override;

 protected:
  // The core is taken over: a new object's core is moved in, a copy's was
  // copied deeply by the caller.
  Curve3DImpl(FactoryImpl* f, int32_t type, CurveCore&& core) : ObjectImpl<I>(f, type), CurveCore(std::move(core)) {}
  // Copies the core for a copy in ctx (transformed when asked).
  CurveCore CopyCore(CopyContext& ctx) const {
    if (const KROMathTransformation* t = ctx.Transformation()) return CurveCore(*this, kro_platform::ToOCCTTrsf(*t));
    return CurveCore(*this);
  }
};

class LineImpl : public Curve3DImpl<KROLine> {
  KRO_DECLARE_CLASS(LineImpl)
 public:
  LineImpl(FactoryImpl* f, CurveCore core) : Curve3DImpl(f, KROTypeLine, std::move(core)) {}
  KROMathPoint GetOrigin() const override;
  KROMathDirection GetDirection() const override;
  KROMathGeometry* GetMathDefinition() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) LineImpl(ctx.Target(), CopyCore(ctx)); }
};

class CircleImpl : public Curve3DImpl<KROCircle> {
  KRO_DECLARE_CLASS(CircleImpl)
 public:
  CircleImpl(FactoryImpl* f, CurveCore core) : Curve3DImpl(f, KROTypeCircle, std::move(core)) {}
  KROMathAxis GetAxis() const override;
  double GetParamScale() const override { return _map.a; }
  double GetRadius() const override;
  KROMathGeometry* GetMathDefinition() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) CircleImpl(ctx.Target(), CopyCore(ctx)); }
};

class EllipseImpl : public Curve3DImpl<KROEllipse> {
  KRO_DECLARE_CLASS(EllipseImpl)
 public:
  EllipseImpl(FactoryImpl* f, CurveCore core) : Curve3DImpl(f, KROTypeEllipse, std::move(core)) {}
  KROMathAxis GetAxis() const override;
  double GetParamScale() const override { return _map.a; }
  double GetMajorRadius() const override;
  double GetMinorRadius() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) EllipseImpl(ctx.Target(), CopyCore(ctx)); }
};

class NurbsCurveImpl : public Curve3DImpl<KRONurbsCurve> {
  KRO_DECLARE_CLASS(NurbsCurveImpl)
 public:
  NurbsCurveImpl(FactoryImpl* f, CurveCore core) : Curve3DImpl(f, KROTypeNurbsCurve, std::move(core)) {}
  KROKnotVector GetKnotVector() const override;
  int GetDegree() const override;
  int IsRational() const override;
  int GetNbPoles() const override;
  KROMathPoint GetPole(int position) const override;
  double GetWeight(int position) const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) NurbsCurveImpl(ctx.Target(), CopyCore(ctx)); }
};

// ------------------------------------------------------------ surfaces

class SurfaceCore {
 public:
  SurfaceCore(const Handle(Geom_Surface)& occt, const KROSurfaceMap& map, const Limits1D& u, const Limits1D& v);
  SurfaceCore(const SurfaceCore& other);  // deep copy of the OCCT surface (a plane's is shared)
  // The OCCT surface copied once, transformed.
  SurfaceCore(const SurfaceCore& other, const gp_Trsf& t)
      : _occt(other._occt), _map(other._map), _u(other._u), _v(other._v) {
    CoreMove(t);
  }
  SurfaceCore(SurfaceCore&& other) noexcept = default;
  SurfaceCore& operator=(const SurfaceCore&) = delete;
  virtual ~SurfaceCore() = default;

  void CoreEvaluate(double u, double v, KROMathPoint* p, KROMathVector* su, KROMathVector* sv, KROMathVector* suu,
                    KROMathVector* suv, KROMathVector* svv) const {
    if (_plane && !su && !sv && !suu && !suv && !svv) {
      // The point alone on a plane, the question asked most: the closed
      // form of its D0, here.
      double U, V;
      _map.ToOCCT(u, v, U, V);
      const gp_Pnt P = ElSLib::PlaneValue(U, V, _plane->Position());
      if (p) *p = kro_platform::FromOCCT(P);
      return;
    }
    CoreEvaluateAny(u, v, p, su, sv, suu, suv, svv);
  }
  // Third derivatives: suuu, suuv, suvv, svvv.
  void CoreEvaluate3(double u, double v, KROMathVector d3[4]) const;
  int CoreNormal(double u, double v, KROMathDirection& n) const;
  int CoreParamOfPoint(const KROSurface* self, const KROMathPoint& p, KROSurParam& param, const KROSurLimits* limits,
                       double* distance) const;
  int CoreIsDegenerateSide(const KROSurface* self, const KROSurParam& c1, const KROSurParam& c2) const;
  void CoreBox(KROMathBox& box, const KROSurLimits* limits) const;
  void CoreMove(const gp_Trsf& t);
  // OCCT parameter box of our limits.
  void OcctBox(const KROSurLimits& l, double& U0, double& U1, double& V0, double& V1) const;
  int CoreUClosed() const;
  int CoreVClosed() const;

  const Handle(Geom_Surface)& Occt() const { return _occt; }
  const KROSurfaceMap& Map() const { return _map; }
  // Widens the maximal box of the directions that are not periodic to hold
  // [u0, u1] x [v0, v1], first putting in the OCCT surface that carries the
  // surface there (when not null; it must agree with the old one over the
  // old box). The current limits stay.
  void CoreExtend(double u0, double u1, double v0, double v1, const Handle(Geom_Surface)& occt) {
    if (!occt.IsNull()) {
      _occt = occt;
      CoreChanged();
    }
    if (_u.period <= 0.0) {
      _u.max0 = std::min(_u.max0, std::min(u0, u1));
      _u.max1 = std::max(_u.max1, std::max(u0, u1));
    }
    if (_v.period <= 0.0) {
      _v.max0 = std::min(_v.max0, std::min(v0, v1));
      _v.max1 = std::max(_v.max1, std::max(v0, v1));
    }
  }
  // Forgets the cached evaluator after the OCCT surface changed in place.
  void CoreChanged() {
    Revision().fetch_add(1, std::memory_order_relaxed);
    _cached.Nullify();
    _plane = nullptr;
    _cacheChecked = false;
    _searches.Clear();
    _projector.reset();
  }
  // Counts the changes of every surface in place (moves, replaced OCCT
  // surfaces, poles): what was read from a surface's images (the boxes of
  // the pcurves on it, or on surfaces offset from it) holds while the count
  // stays.
  static std::atomic<std::uint64_t>& Revision() {
    static std::atomic<std::uint64_t> revision{0};
    return revision;
  }
  Limits1D& LimU() { return _u; }
  Limits1D& LimV() { return _v; }
  const Limits1D& LimU() const { return _u; }
  const Limits1D& LimV() const { return _v; }

 protected:
  Handle(Geom_Surface) _occt;
  KROSurfaceMap _map;
  Limits1D _u;
  Limits1D _v;
  void CoreEvaluateAny(double u, double v, KROMathPoint* p, KROMathVector* su, KROMathVector* sv, KROMathVector* suu,
                       KROMathVector* suv, KROMathVector* svv) const;

  // B-spline and Bezier surfaces are evaluated through an adaptor that keeps
  // the polynomial of the last span used (the layer is single-threaded);
  // made on first use, forgotten when the surface changes.
  mutable Handle(GeomAdaptor_Surface) _cached;
  // A plane's points and first derivatives are OCCT's closed forms on its
  // position, called directly: the OCCT surface when it is a plane, found
  // with the cache and forgotten with it.
  mutable const Geom_Plane* _plane = nullptr;
  mutable bool _cacheChecked = false;
  // The last answers of the general search for the parameters of a point
  // (a point on a seam, off a cylinder's reach, outside the range): the
  // same point over the same OCCT box is asked again and again by the
  // operators of one run (the pieces of an edge, their classification, the
  // sewing), and its answer is a function of the two and of the OCCT
  // surface, which for an elementary surface is never changed in place (a
  // move makes a new one; the memory is forgotten then).
  struct SearchMemory {
    struct Entry {
      double key[7];  // the point, then U0, U1, V0, V1, compared bit for bit
      double U, V, distance;
    };
    static constexpr int kSize = 8;
    Entry entries[kSize];
    int count = 0, next = 0;
    void Clear() { count = next = 0; }
    const Entry* Find(const double key[7]) const {
      for (int i = 0; i < count; ++i)
        if (std::memcmp(key, entries[i].key, sizeof entries[i].key) == 0) return &entries[i];
      return nullptr;
    }
    void Keep(const double key[7], double U, double V, double distance) {
      Entry& e = entries[next];
      std::copy(key, key + 7, e.key);
      e.U = U;
      e.V = V;
      e.distance = distance;
      next = (next + 1) % kSize;
      if (count < kSize) ++count;
    }
  };
  mutable SearchMemory _searches;
  // The general search's OCCT projector over the last OCCT box it was asked
  // for: its grid of the surface's points is made once and serves every
  // point projected over that box (a sweep charts hundreds of points on one
  // surface). Forgotten when the surface changes.
  struct Projector;
  mutable std::shared_ptr<Projector> _projector;
};

template <class I>
class SurfaceImpl : public ObjectImpl<I>, public SurfaceCore, public GeomNode, public DepHolder {
 public:
  SurfaceCore* AsSurfaceCore() override { return this; }
  void GetLimits(KROSurLimits& l) const override { l = KROSurLimits(_u.cur0, _u.cur1, _v.cur0, _v.cur1, this); }
  void SetLimits(const KROSurLimits& l) override {
    double u0, u1, v0, v1;
    l.GetExtremities(u0, u1, v0, v1);
    double tol = ResolutionOf(this);
    Limits1D u = _u, v = _v;
    u.SetCurrent(u0, u1, tol, "surface (u)");
    v.SetCurrent(v0, v1, tol, "surface (v)");
    _u = u;
    _v = v;
  }
  void GetMaxLimits(KROSurLimits& l) const override { l = KROSurLimits(_u.max0, _u.max1, _v.max0, _v.max1, this); }
  void Evaluate(double u, double v, KROMathPoint* p, KROMathVector* su = nullptr, KROMathVector* sv = nullptr,
                KROMathVector* suu = nullptr, KROMathVector* suv = nullptr,
                KROMathVector* svv = nullptr) const override {
    CoreEvaluate(u, v, p, su, sv, suu, suv, svv);
  }
  int EvaluateNormal(double u, double v, KROMathDirection& n) const override { return CoreNormal(u, v, n); }
  int IsUClosed() const override { return CoreUClosed(); }
  int IsVClosed() const override { return CoreVClosed(); }
  int IsUPeriodic() const override { return _u.period > 0.0 ? 1 : 0; }
  int IsVPeriodic() const override { return _v.period > 0.0 ? 1 : 0; }
  double GetUPeriod() const override { return _u.period; }
  double GetVPeriod() const override { return _v.period; }
  int GetParamOfPoint(const KROMathPoint& p, KROSurParam& param, const KROSurLimits* limits = nullptr,
                      double* distance = nullptr) const override {
    return CoreParamOfPoint(this, p, param, limits, distance);
  }
  int IsDegenerateSide(const KROSurParam& c1, const KROSurParam& c2) const override {
    return CoreIsDegenerateSide(this, c1, c2);
  }
  void GetBoundingBox(KROMathBox& box, const KROSurLimits* limits = nullptr) const override {
    CoreBox(box, limits);
  }
  int GetParamTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const override {
    u = KROMathTransformation1D();
    v = KROMathTransformation1D();
    return 0;
  }
  void MoveInPlace(const KROMathTransformation& t) override { CoreMove(kro_platform::ToOCCTTrsf(t)); }

  void CollectLinks(std::vector<KROGeometry*>& out) const override { CollectDeps(out); }
  void DropLinks() override { DropDeps(); }

 protected:
  // The core is taken over (see Curve3DImpl).
  SurfaceImpl(FactoryImpl* f, int32_t type, SurfaceCore&& core)
      : ObjectImpl<I>(f, type), SurfaceCore(std::move(core)) {}
  SurfaceCore CopyCore(CopyContext& ctx) const {
    if (const KROMathTransformation* t = ctx.Transformation()) return SurfaceCore(*this, kro_platform::ToOCCTTrsf(*t));
    return SurfaceCore(*this);
  }
  // Both parameter transformations from the lengths of Su and Sv.
  int MetricTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const;
};

class PlaneImpl : public SurfaceImpl<KROPlane> {
  KRO_DECLARE_CLASS(PlaneImpl)
 public:
  PlaneImpl(FactoryImpl* f, SurfaceCore&& core) : SurfaceImpl(f, KROTypePlane, std::move(core)) {}
  KROMathPlane GetMathPlane() const override;
  int GetParamTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const override {
    return MetricTransformations(u, v);
  }
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) PlaneImpl(ctx.Target(), CopyCore(ctx)); }
};

class CylinderImpl : public SurfaceImpl<KROCylinder> {
  KRO_DECLARE_CLASS(CylinderImpl)
 public:
  CylinderImpl(FactoryImpl* f, SurfaceCore&& core) : SurfaceImpl(f, KROTypeCylinder, std::move(core)) {}
  KROMathAxis GetAxis() const override;
  double GetRadius() const override;
  int GetParamTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const override {
    return MetricTransformations(u, v);
  }
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) CylinderImpl(ctx.Target(), CopyCore(ctx)); }
};

class ConeImpl : public SurfaceImpl<KROCone> {
  KRO_DECLARE_CLASS(ConeImpl)
 public:
  ConeImpl(FactoryImpl* f, SurfaceCore&& core) : SurfaceImpl(f, KROTypeCone, std::move(core)) {}
  KROMathAxis GetAxis() const override;
  double GetRadius() const override;
  double GetHalfAngle() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) ConeImpl(ctx.Target(), CopyCore(ctx)); }
};

class SphereImpl : public SurfaceImpl<KROSphere> {
  KRO_DECLARE_CLASS(SphereImpl)
 public:
  SphereImpl(FactoryImpl* f, SurfaceCore&& core) : SurfaceImpl(f, KROTypeSphere, std::move(core)) {}
  KROMathAxis GetAxis() const override;
  double GetRadius() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) SphereImpl(ctx.Target(), CopyCore(ctx)); }
};

class TorusImpl : public SurfaceImpl<KROTorus> {
  KRO_DECLARE_CLASS(TorusImpl)
 public:
  TorusImpl(FactoryImpl* f, SurfaceCore&& core) : SurfaceImpl(f, KROTypeTorus, std::move(core)) {}
  KROMathAxis GetAxis() const override;
  double GetMajorRadius() const override;
  double GetMinorRadius() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) TorusImpl(ctx.Target(), CopyCore(ctx)); }
};

// A surface swept from one curve that it holds and uses (the profile of a
// surface of revolution, the directrix of a tabulated cylinder); its copy
// holds the curve's image.
template <class I, class Self>
class CurveSweptImpl : public SurfaceImpl<I> {
 public:
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    KROCurve* curve = static_cast<KROCurve*>(ctx.ImageOf(SweptCurve()));
    return new (ctx.Target()) Self(ctx.Target(), this->CopyCore(ctx), curve);
  }

 protected:
  CurveSweptImpl(FactoryImpl* f, int32_t type, SurfaceCore&& core, KROCurve* curve)
      : SurfaceImpl<I>(f, type, std::move(core)) {
    this->HoldDeps({curve});
  }
  KROCurve* SweptCurve() const { return this->Deps().empty() ? nullptr : static_cast<KROCurve*>(this->Deps()[0]); }
};

class RevolutionImpl : public CurveSweptImpl<KRORevolutionSurface, RevolutionImpl> {
  KRO_DECLARE_CLASS(RevolutionImpl)
 public:
  RevolutionImpl(FactoryImpl* f, SurfaceCore&& core, KROCurve* profile)
      : CurveSweptImpl(f, KROTypeRevolutionSurface, std::move(core), profile) {}
  KROMathAxis GetAxis() const override;
  KROCurve* GetProfile() const override { return SweptCurve(); }
};

class TabulatedImpl : public CurveSweptImpl<KROTabulatedCylinder, TabulatedImpl> {
  KRO_DECLARE_CLASS(TabulatedImpl)
 public:
  TabulatedImpl(FactoryImpl* f, SurfaceCore&& core, KROCurve* directrix)
      : CurveSweptImpl(f, KROTypeTabulatedCylinder, std::move(core), directrix) {}
  KROCurve* GetDirectrix() const override { return SweptCurve(); }
  KROMathDirection GetDirection() const override;
};

template <class I>
class NurbsSurfaceBase : public SurfaceImpl<I> {
 public:
  KROKnotVector GetUKnotVector() const override;
  KROKnotVector GetVKnotVector() const override;
  int GetUDegree() const override;
  int GetVDegree() const override;
  int IsRational() const override;
  int GetNbUPoles() const override;
  int GetNbVPoles() const override;
  KROMathPoint GetPole(int i, int j) const override;
  double GetWeight(int i, int j) const override;
  void SetPole(int i, int j, const KROMathPoint& pole) override;

 protected:
  NurbsSurfaceBase(FactoryImpl* f, int32_t type, SurfaceCore&& core) : SurfaceImpl<I>(f, type, std::move(core)) {}
};

class NurbsSurfaceImpl : public NurbsSurfaceBase<KRONurbsSurface> {
  KRO_DECLARE_CLASS(NurbsSurfaceImpl)
 public:
  NurbsSurfaceImpl(FactoryImpl* f, SurfaceCore&& core) : NurbsSurfaceBase(f, KROTypeNurbsSurface, std::move(core)) {}
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) NurbsSurfaceImpl(ctx.Target(), CopyCore(ctx)); }
};

class BezierSurfaceImpl : public NurbsSurfaceBase<KROBezierSurface> {
  KRO_DECLARE_CLASS(BezierSurfaceImpl)
 public:
  BezierSurfaceImpl(FactoryImpl* f, SurfaceCore&& core) : NurbsSurfaceBase(f, KROTypeBezierSurface, std::move(core)) {}
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) BezierSurfaceImpl(ctx.Target(), CopyCore(ctx));
  }
};

class OffsetSurfaceImpl : public SurfaceImpl<KROOffsetSurface> {
  KRO_DECLARE_CLASS(OffsetSurfaceImpl)
 public:
  OffsetSurfaceImpl(FactoryImpl* f, SurfaceCore&& core, KROSurface* base);
  KROSurface* GetBaseSurface() const override;
  double GetOffsetValue() const override;
  int GetParamTransformations(KROMathTransformation1D& u, KROMathTransformation1D& v) const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override;
};

class FilletSurfaceImpl : public SurfaceImpl<KROFilletSurface> {
  KRO_DECLARE_CLASS(FilletSurfaceImpl)
 public:
  // The tracks are null when the surface keeps none; their parameter maps
  // (our u = a s + b, s the track curve's own parameter) the identity when
  // none are given.
  FilletSurfaceImpl(FactoryImpl* f, SurfaceCore&& core, KROSurface* support0, double value0,
                    KROSurface* support1, double value1, int circularIsos, const Handle(Geom2d_Curve) tracks[2],
                    const KROParamMap1D* trackMaps = nullptr);
  KROSurface* GetSupport(int i) const override;
  double GetSupportValue(int i) const override;
  int GetCircularIsos() const override { return _circular; }
  int HasContactTracks() const override { return _track[0].IsNull() ? 0 : 1; }
  KROSurParam GetContactParam(int i, double u) const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override;
  // A blend carried by an elementary surface (a cylinder, a plane, a torus)
  // spans less than a turn across: it closes across in no case, and along
  // only on a torus whose box runs a whole turn round its axis, whatever
  // its carrier does beyond our box.
  int IsUClosed() const override { return Elementary() ? (WholeTurnAlong() ? 1 : 0) : CoreUClosed(); }
  int IsVClosed() const override { return Elementary() ? 0 : CoreVClosed(); }
  KROMathCircle GetIsoCircle(double u) const override;

 private:
  bool Elementary() const;
  bool WholeTurnAlong() const;
  double _value[2];
  int _circular;
  Handle(Geom2d_Curve) _track[2];
  KROParamMap1D _trackMap[2];
};

// ------------------------------------------------------------ pcurves

// The 3D image of a pcurve over [t0, t1] when it is a segment or an arc
// whose length or angle runs affinely with t: a line of a plane's
// parameters (the plane's map affine), a parameter line of a cylinder,
// cone, sphere or torus, a circle of a plane's parameters. The model is read
// from the pcurve's own derivatives at tr, the middle (a circle's centre is
// P + P'' |P'|^2 / |P''|^2), and checked at two further points.
struct ConicImage {
  bool segment = false;
  double tr = 0.0, k = 0.0;  // k: the angle's rate along t
  KROMathPoint P, C;
  KROMathVector D1, X, Y;
  KROMathPoint At(double t) const {
    return segment ? P + D1 * (t - tr) : C + X * std::cos(k * (t - tr)) + Y * std::sin(k * (t - tr));
  }
};

class PCurveCore {
 public:
  PCurveCore(const Handle(Geom2d_Curve)& c2d, const KROParamMap1D& map, const Limits1D& limits);
  // A straight line of the (u, v) plane. Its position is all a line needs
  // to be evaluated: the OCCT line is made only when one is asked for.
  PCurveCore(const gp_Ax2d& line, const KROParamMap1D& map, const Limits1D& limits);
  PCurveCore(const PCurveCore& other);  // deep copy of the 2D curve
  PCurveCore(PCurveCore&& other) noexcept = default;
  PCurveCore& operator=(const PCurveCore&) = delete;
  virtual ~PCurveCore() = default;

  void CoreEvaluateUV(double t, KROMathPoint2D* uv, KROMathVector2D* d1, KROMathVector2D* d2,
                      KROMathVector2D* d3) const;
  void CoreEvaluate3D(const KROSurface* surface, double t, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2,
                      KROMathVector* d3) const {
    if (_isLine && !d1 && !d2 && !d3) {
      // The point of a line of the parameter plane, as CoreEvaluateUV
      // gives it, on the surface.
      const gp_Pnt2d P = ElCLib::LineValue(_map.ToOCCT(t), _line);
      surface->Evaluate(P.X(), P.Y(), p);
      return;
    }
    CoreEvaluate3DAny(surface, t, p, d1, d2, d3);
  }
  void CoreParamBox(const KROSurface* surface, KROSurLimits& box, const KROCrvLimits* limits) const;
  int CoreParamOfSurParam(const KROCurve* self, const KROSurParam& uv, KROCrvParam& param,
                          const KROCrvLimits* limits, double* distance) const;
  int CoreParamOfPoint(const KROPCurve* self, const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits,
                       double* distance) const;
  void CoreBox(const KROPCurve* self, KROMathBox& box, const KROCrvLimits* limits) const;
  int CoreIsClosed(const KROPCurve* self) const;
  // Widens the maximal window to hold [lo, hi], first putting in the 2D
  // curve that carries the pcurve there (when not null; it must agree with
  // the old one over the old window).
  void CoreExtend(double lo, double hi, const Handle(Geom2d_Curve)& c2d);

  const Handle(Geom2d_Curve)& Occt2d() const { return C2d(); }
  const KROParamMap1D& Map() const { return _map; }
  Limits1D& Lim() { return _lim; }
  const Limits1D& Lim() const { return _lim; }

 protected:
  const Handle(Geom2d_Curve)& C2d() const {
    if (_c2d.IsNull()) MakeLine();
    return _c2d;
  }

  KROParamMap1D _map;  // t = a s + b
  Limits1D _lim;

 private:
  void CoreEvaluate3DAny(const KROSurface* surface, double t, KROMathPoint* p, KROMathVector* d1, KROMathVector* d2,
                         KROMathVector* d3) const;
  void MakeLine() const;

  // In our (u, v) of the surface; null for a line not yet asked for.
  mutable Handle(Geom2d_Curve) _c2d;
  // The line's position, when the 2D curve is a line made from it.
  gp_Ax2d _line;
  bool _isLine = false;
  // The parameter box last asked for (the faces' boxes ask for the same
  // ranges of their edges again and again, and a spline's box is searched
  // numerically): its OCCT range and its extremities, until the 2D curve
  // is replaced.
  struct ParamBoxMemo {
    bool valid = false;
    double s0 = 0.0, s1 = 0.0;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  };
  mutable ParamBoxMemo _paramBox;
  // The 3D box last answered in closed form (a segment or an arc of the
  // surface's parameter lines, a planar conic): its run and the surfaces'
  // revision, until the 2D curve is replaced or a surface changes.
  struct ImageBoxMemo {
    bool valid = false;
    double t0 = 0.0, t1 = 0.0;
    std::uint64_t revision = 0;
    KROMathBox box;
  };
  mutable ImageBoxMemo _imageBox;

 public:
  // The last reading of the pcurve's image as a segment or an arc of
  // constant rate over a run (or that it is none): the run, whether drafted
  // carriers were allowed, the surfaces' revision, and the model read.
  struct ConicMemo {
    bool valid = false, found = false, drafted = false;
    double t0 = 0.0, t1 = 0.0;
    std::uint64_t revision = 0;
    ConicImage image;
  };
  ConicMemo& ConicMemory() const { return _conic; }

 private:
  mutable ConicMemo _conic;
};

template <class I>
class PCurveImpl : public ObjectImpl<I>, public PCurveCore, public GeomNode {
 public:
  PCurveCore* AsPCurveCore() override { return this; }
  KROSurface* GetSurface() const override { return _surface; }
  void GetLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.cur0, this), KROCrvParam(_lim.cur1, this));
  }
  void SetLimits(const KROCrvLimits& l) override {
    _lim.SetCurrent(l.GetLowValue(), l.GetHighValue(), ResolutionOf(this), "pcurve");
  }
  void GetMaxLimits(KROCrvLimits& l) const override {
    l = KROCrvLimits(KROCrvParam(_lim.max0, this), KROCrvParam(_lim.max1, this));
  }
  void Evaluate(double t, KROMathPoint* p, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    CoreEvaluate3D(_surface, t, p, d1, d2, d3);
  }
  void EvaluateUV(double t, KROMathPoint2D* uv, KROMathVector2D* d1 = nullptr,
                  KROMathVector2D* d2 = nullptr) const override {
    CoreEvaluateUV(t, uv, d1, d2, nullptr);
  }
  int IsClosed() const override { return CoreIsClosed(this); }
  int IsPeriodic() const override { return _lim.period > 0.0 ? 1 : 0; }
  double GetPeriod() const override { return _lim.period; }
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits = nullptr) const override {
    CoreBox(this, box, limits);
  }
  int GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                      double* distance = nullptr) const override {
    return CoreParamOfPoint(this, p, param, limits, distance);
  }
  void GetParamBox(KROSurLimits& box, const KROCrvLimits* limits = nullptr) const override {
    CoreParamBox(_surface, box, limits);
  }
  int GetParamOfSurParam(const KROSurParam& uv, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                         double* distance = nullptr) const override {
    return CoreParamOfSurParam(this, uv, param, limits, distance);
  }
  int GetIsoType(double* value = nullptr) const override {
    (void)value;
    return 0;
  }
  // A similitude moves the surface and keeps every parameter: the pcurve
  // stays as it is.
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyLimited(CopyContext& ctx, const KROCrvLimits& limits) const override;

  void CollectLinks(std::vector<KROGeometry*>& out) const override { out.push_back(_surface); }
  void DropLinks() override {
    if (_surface && !_dropped) ObjectNode::Unuse(_surface);
    _dropped = true;
  }

 protected:
  // The core is taken over (see Curve3DImpl).
  PCurveImpl(FactoryImpl* f, int32_t type, PCurveCore&& core, KROSurface* surface)
      : ObjectImpl<I>(f, type), PCurveCore(std::move(core)), _surface(surface) {
    ObjectNode::Use(surface);
  }
  KROSurface* SurfaceImage(CopyContext& ctx) const;

  KROSurface* _surface;
  bool _dropped = false;
};

class PLineImpl : public PCurveImpl<KROPLine> {
  KRO_DECLARE_CLASS(PLineImpl)
 public:
  PLineImpl(FactoryImpl* f, PCurveCore core, KROSurface* s) : PCurveImpl(f, KROTypePLine, std::move(core), s) {}
  KROSurParam GetOrigin() const override;
  KROMathVector2D GetDirection() const override;
  int GetIsoType(double* value = nullptr) const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) PLineImpl(ctx.Target(), *this, SurfaceImage(ctx));
  }
};

class PCircleImpl : public PCurveImpl<KROPCircle> {
  KRO_DECLARE_CLASS(PCircleImpl)
 public:
  PCircleImpl(FactoryImpl* f, PCurveCore core, KROSurface* s) : PCurveImpl(f, KROTypePCircle, std::move(core), s) {}
  double GetRadius() const override;
  KROSurParam GetCenter() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) PCircleImpl(ctx.Target(), *this, SurfaceImage(ctx));
  }
};

class PEllipseImpl : public PCurveImpl<KROPEllipse> {
  KRO_DECLARE_CLASS(PEllipseImpl)
 public:
  PEllipseImpl(FactoryImpl* f, PCurveCore core, KROSurface* s) : PCurveImpl(f, KROTypePEllipse, std::move(core), s) {}
  double GetMajorRadius() const override;
  double GetMinorRadius() const override;
  double GetAxisAngle() const override;
  KROSurParam GetCenter() const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) PEllipseImpl(ctx.Target(), *this, SurfaceImage(ctx));
  }
};

class PNurbsImpl : public PCurveImpl<KROPNurbs> {
  KRO_DECLARE_CLASS(PNurbsImpl)
 public:
  PNurbsImpl(FactoryImpl* f, PCurveCore core, KROSurface* s) : PCurveImpl(f, KROTypePNurbs, std::move(core), s) {}
  KROKnotVector GetKnotVector() const override;
  int GetDegree() const override;
  int IsRational() const override;
  int GetNbPoles() const override;
  KROMathPoint2D GetPole(int position) const override;
  double GetWeight(int position) const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) PNurbsImpl(ctx.Target(), *this, SurfaceImage(ctx));
  }
};

class PSplineImpl : public PCurveImpl<KROPSpline> {
  KRO_DECLARE_CLASS(PSplineImpl)
 public:
  PSplineImpl(FactoryImpl* f, PCurveCore core, KROSurface* s) : PCurveImpl(f, KROTypePSpline, std::move(core), s) {}
  KROKnotVector GetKnotVector() const override;
  int GetNbPoles() const override;
  KROMathPoint2D GetPole(int position) const override;
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) PSplineImpl(ctx.Target(), *this, SurfaceImage(ctx));
  }
};

// ------------------------------------------------------------ laws

class ConstantLawImpl : public ObjectImpl<KROConstantLaw>, public GeomNode {
  KRO_DECLARE_CLASS(ConstantLawImpl)
 public:
  ConstantLawImpl(FactoryImpl* f, double value) : ObjectImpl(f, KROTypeConstantLaw), _value(value) {}
  double Evaluate(double x, double* d1 = nullptr) const override;
  int IsConstant(double* value = nullptr) const override;
  void GetDomain(double& low, double& high) const override;
  double GetValue() const override { return _value; }
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) ConstantLawImpl(ctx.Target(), _value); }

 private:
  double _value;
};

class LinearLawImpl : public ObjectImpl<KROLaw>, public GeomNode {
  KRO_DECLARE_CLASS(LinearLawImpl)
 public:
  explicit LinearLawImpl(FactoryImpl* f) : ObjectImpl(f, KROTypeLinearLaw) {}
  double Evaluate(double x, double* d1 = nullptr) const override;
  int IsConstant(double* value = nullptr) const override;
  void GetDomain(double& low, double& high) const override;
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) LinearLawImpl(ctx.Target()); }
};

// ------------------------------------------------------------ accessors

const CurveCore* CurveCoreOf(const KROCurve* c);
const PCurveCore* PCurveCoreOf(const KROPCurve* c);
const SurfaceCore* SurfaceCoreOf(const KROSurface* s);

}  // namespace kro_kernel
#endif
