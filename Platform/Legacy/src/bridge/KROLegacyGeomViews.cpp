// Newer views of older geometry: points as KROPoint, 3D curves as
// KROCurve (lines as KROLine, circles as KROCircle, ellipses as KROEllipse,
// NURBS curves as KRONurbsCurve too), supports (planes, type-5 surfaces,
// NURBS surfaces) as KROSurface (planes as KROPlane, NURBS surfaces as
// KRONurbsSurface too) and face uses of edges as KROPCurve on their
// support's view. The views keep the older parameterisation, but for
// circles and ellipses, which take the newer one (t = a * angle), and read
// the model at each call; they change nothing (setting limits is refused).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROAttributeStore.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODictionary.h"
#include "KROEllipse.h"
#include "KROKernelErrors.h"
#include "KROLateTypes.h"
#include "KROLegacyBridge.h"
#include "KROLegacyExtension.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathTransformation.h"
#include "KROMathTransformation1D.h"
#include "KROMathVector2D.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTypeCodes.h"
#include "NOVRAModel.h"

namespace {

// The geometric-object part of a view and its extension behaviour: the
// element's object owns one reference of the view, every further one
// keeps the object alive with it.
template <class Itf>
class GeomView : public KROLegacyExtension<Itf> {
 public:
  // The factory of the older container holding the element.
  KROGeoFactory* GetFactory() const override { return KROLegacyContainerFactoryOf(_model, _element); }
  int32_t GetPersistentTag() const override { return _element; }
  int IsValid() const override {
    NOVRAModel* m = NOVRAModel::FromNumber(_model);
    return m && m->EntityFromJele(_element) ? 1 : 0;
  }
  int GetUseCount() const override { return 0; }
  void GetLinks(std::vector<KROGeometry*>&, int = 0) const override {}
  void SetMode(int) override {}
  int GetMode() const override { return 0; }
  void SetDebugColor(int) override {}
  int GetDebugColor() const override { return 0; }
  KROAttributeStore* GetAttributeStore() const override {
    if (!_attributes) _attributes.reset(new KROAttributeStore);
    return _attributes.get();
  }

  void Bound(int32_t model, int32_t element) override {
    _model = model;
    _element = element;
  }

 protected:
  NOVRAModel* Model() const {
    NOVRAModel* m = NOVRAModel::FromNumber(_model);
    if (!m || !m->EntityFromJele(_element)) KRORaiseGeoObIn("GeoObInRemoved");
    return m;
  }
  [[noreturn]] static void Refuse(int32_t word) { KRORaiseGeoObInt("GeoObIntOlderGeometry", std::to_string(word).c_str()); }
  // The element's box (tpgbox, never smaller than it).
  void ElementBox(KROMathBox& box) const {
    Model()->EntityFromJele(_element)->MakeCurrent();
    double b[6];
    int32_t error = 0;
    if (tpgbox(_element, 0, b, error) != 0 || error != 0) Refuse(error ? error : KROLegacyErrWrongType);
    box.SetExtremities(b[0], b[1], b[2], b[3], b[4], b[5]);
  }

  int32_t _model = 0;
  int32_t _element = 0;

 private:
  mutable std::unique_ptr<KROAttributeStore> _attributes;
};

// A support at older parameters.
struct SupportPoint {
  KROMathPoint p;
  KROMathVector su, sv;
};

template <class Itf>
class SurfaceView : public GeomView<Itf> {
 public:
  int32_t GetTypeCode() const override { return KROTypeSurface; }
  void GetLimits(KROSurLimits& limits) const override { GetMaxLimits(limits); }
  void SetLimits(const KROSurLimits&) override { KRORaiseGeoObIn("GeoObInLimits"); }
  void GetMaxLimits(KROSurLimits& limits) const override {
    double box[4];
    int32_t closed[2];
    Read(0, 0, nullptr, box, closed);
    limits = KROSurLimits(box[0], box[1], box[2], box[3], this);
  }
  // Point and first derivatives; second derivatives are not given by the
  // older supports' views.
  void Evaluate(double u, double v, KROMathPoint* point, KROMathVector* su = nullptr, KROMathVector* sv = nullptr,
                KROMathVector* suu = nullptr, KROMathVector* suv = nullptr,
                KROMathVector* svv = nullptr) const override {
    if (suu || suv || svv) this->Refuse(KROLegacyErrArgument);
    const SupportPoint s = At(u, v);
    if (point) *point = s.p;
    if (su) *su = s.su;
    if (sv) *sv = s.sv;
  }
  int EvaluateNormal(double u, double v, KROMathDirection& normal) const override {
    const SupportPoint s = At(u, v);
    const KROMathVector n = s.su ^ s.sv;
    const double length = n.Norm();
    if (!(length > 0) || !std::isfinite(length)) return 0;
    normal.SetCoord(n.GetX() / length, n.GetY() / length, n.GetZ() / length);
    return 1;
  }
  int IsUClosed() const override { return Closed(0); }
  int IsVClosed() const override { return Closed(1); }
  int IsUPeriodic() const override { return Closed(0); }
  int IsVPeriodic() const override { return Closed(1); }
  double GetUPeriod() const override { return Period(0); }
  double GetVPeriod() const override { return Period(1); }
  // No projection onto an older support through its view.
  int GetParamOfPoint(const KROMathPoint&, KROSurParam&, const KROSurLimits* = nullptr,
                      double* = nullptr) const override {
    return 0;
  }
  // A side collapses when its two corners are one point and the surface
  // does not move along the side there.
  int IsDegenerateSide(const KROSurParam& corner1, const KROSurParam& corner2) const override {
    double u1, v1, u2, v2;
    corner1.GetParams(u1, v1);
    corner2.GetParams(u2, v2);
    const SupportPoint a = At(u1, v1), b = At(u2, v2);
    const bool alongU = v1 == v2;
    const double tol = Tolerance();
    const KROMathVector gap = b.p - a.p;
    return gap.Norm() <= tol && (alongU ? a.su : a.sv).Norm() <= tol &&
                   (alongU ? b.su : b.sv).Norm() <= tol
               ? 1
               : 0;
  }
  void GetBoundingBox(KROMathBox& box, const KROSurLimits* = nullptr) const override { this->ElementBox(box); }
  int GetParamTransformations(KROMathTransformation1D&, KROMathTransformation1D&) const override { return 0; }

 protected:
  void Read(double s, double t, double point[9], double box[4], int32_t closed[2]) const {
    int32_t error = 0;
    if (KROLegacySupportEval(this->Model(), this->_element, s, t, point, box, closed, error) != 0 || error != 0)
      this->Refuse(error ? error : KROLegacyErrWrongType);
  }
  SupportPoint At(double s, double t) const {
    double p[9];
    Read(s, t, p, nullptr, nullptr);
    return {KROMathPoint(p[0], p[1], p[2]), KROMathVector(p[3], p[4], p[5]), KROMathVector(p[6], p[7], p[8])};
  }
  int Closed(int direction) const {
    double box[4];
    int32_t closed[2];
    Read(0, 0, nullptr, box, closed);
    return closed[direction] ? 1 : 0;
  }
  double Period(int direction) const {
    double box[4];
    int32_t closed[2];
    Read(0, 0, nullptr, box, closed);
    return closed[direction] ? box[2 * direction + 1] - box[2 * direction] : 0.0;
  }
  double Tolerance() const {
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    int32_t error = 0;
    girtol(this->Model(), t1, t2, t3, t4, t5, error);
    return t1;
  }
};

}  // namespace

class KROLegacySurfaceView final : public SurfaceView<KROSurface> {
  KRO_DECLARE_CLASS(KROLegacySurfaceView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROSurface*>(new KROLegacySurfaceView); }
};

// A NURBS surface (47/1): degree U, degree V, nU, nV, kU, kV, rational,
// u0, u1, v0, v1, poles (3 nU nV, U index inner), weights (nU nV), U knots,
// U multiplicities, V knots, V multiplicities. Its poles are not changed
// through the view.
class KROLegacyNurbsSurfaceView final : public SurfaceView<KRONurbsSurface> {
  KRO_DECLARE_CLASS(KROLegacyNurbsSurfaceView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KRONurbsSurface*>(new KROLegacyNurbsSurfaceView); }
  KROKnotVector GetUKnotVector() const override {
    const std::vector<double> r = Nurbs();
    return Knots(r, 0, Offset(r), static_cast<size_t>(r[4]));
  }
  KROKnotVector GetVKnotVector() const override {
    const std::vector<double> r = Nurbs();
    return Knots(r, 1, Offset(r) + 2 * static_cast<size_t>(r[4]), static_cast<size_t>(r[5]));
  }
  int GetUDegree() const override { return static_cast<int>(Nurbs()[0]); }
  int GetVDegree() const override { return static_cast<int>(Nurbs()[1]); }
  int IsRational() const override { return Nurbs()[6] != 0 ? 1 : 0; }
  int GetNbUPoles() const override { return static_cast<int>(Nurbs()[2]); }
  int GetNbVPoles() const override { return static_cast<int>(Nurbs()[3]); }
  KROMathPoint GetPole(int i, int j) const override {
    const std::vector<double> r = Nurbs();
    const size_t at = 11 + 3 * Index(r, i, j);
    return KROMathPoint(r[at], r[at + 1], r[at + 2]);
  }
  double GetWeight(int i, int j) const override {
    const std::vector<double> r = Nurbs();
    return r[11 + 3 * Poles(r) + Index(r, i, j)];
  }
  void SetPole(int, int, const KROMathPoint&) override { KRORaiseGeoObIn("GeoObInReadOnly"); }

 private:
  static size_t Poles(const std::vector<double>& r) { return static_cast<size_t>(r[2]) * static_cast<size_t>(r[3]); }
  static size_t Offset(const std::vector<double>& r) { return 11 + 4 * Poles(r); }
  static KROKnotVector Knots(const std::vector<double>& r, size_t degree, size_t at, size_t count) {
    std::vector<double> knots(r.begin() + static_cast<long>(at), r.begin() + static_cast<long>(at + count));
    std::vector<int> mults;
    for (size_t i = 0; i < count; ++i) mults.push_back(static_cast<int>(r[at + count + i]));
    return KROKnotVector(static_cast<int>(r[degree]), 0, knots, mults);
  }
  std::vector<double> Nurbs() const {
    int32_t type = 0, error = 0;
    std::vector<double> r;
    if (girmat(Model(), _element, type, r, error) != 0 || error != 0) Refuse(error ? error : KROLegacyErrRecordSize);
    if (r.size() < 11 || r.size() != Offset(r) + 2 * static_cast<size_t>(r[4]) + 2 * static_cast<size_t>(r[5]))
      Refuse(KROLegacyErrRecordSize);
    return r;
  }
  size_t Index(const std::vector<double>& r, int i, int j) const {
    if (i < 1 || j < 1 || i > static_cast<int>(r[2]) || j > static_cast<int>(r[3])) KRORaiseGeoObIn("GeoObInIndex");
    return static_cast<size_t>(j - 1) * static_cast<size_t>(r[2]) + static_cast<size_t>(i - 1);
  }
};

// A plane: its older parameters along the record's two directions from its
// origin (not unit lengths unless the record's directions are).
class KROLegacyPlaneView final : public SurfaceView<KROPlane> {
  KRO_DECLARE_CLASS(KROLegacyPlaneView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROPlane*>(new KROLegacyPlaneView); }
  int32_t GetTypeCode() const override { return KROTypePlane; }
  KROMathPlane GetMathPlane() const override {
    const SupportPoint s = At(0, 0);
    return KROMathPlane(s.p, s.su, s.sv);
  }
};

// A face use of an edge: its pcurve on its face's support.
class KROLegacyPCurveView final : public GeomView<KROPCurve> {
  KRO_DECLARE_CLASS(KROLegacyPCurveView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROPCurve*>(new KROLegacyPCurveView); }
  ~KROLegacyPCurveView() override {
    if (_surface) _surface->Release();
  }
  int32_t GetTypeCode() const override { return KROTypePCurve; }
  void GetLimits(KROCrvLimits& limits) const override { GetMaxLimits(limits); }
  void SetLimits(const KROCrvLimits&) override { KRORaiseGeoObIn("GeoObInLimits"); }
  void GetMaxLimits(KROCrvLimits& limits) const override {
    double range[2];
    Read(0, nullptr, nullptr, range);
    limits = KROCrvLimits(range[0], range[1]);
  }
  // The image on the support and its first derivative; higher ones are
  // not given by the older pcurves' views.
  void Evaluate(double t, KROMathPoint* point, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    if (d2 || d3) Refuse(KROLegacyErrArgument);
    double uv[2], duv[2];
    Read(t, uv, duv, nullptr);
    KROMathVector su, sv;
    GetSurface()->Evaluate(uv[0], uv[1], point, &su, &sv);
    if (d1) *d1 = su * duv[0] + sv * duv[1];
  }
  // The ends meet within the model's point tolerance.
  int IsClosed() const override {
    double range[2];
    Read(0, nullptr, nullptr, range);
    KROMathPoint a, b;
    Evaluate(range[0], &a);
    Evaluate(range[1], &b);
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    int32_t error = 0;
    girtol(Model(), t1, t2, t3, t4, t5, error);
    return (b - a).Norm() <= t1 ? 1 : 0;
  }
  int IsPeriodic() const override { return 0; }
  double GetPeriod() const override { return 0; }
  // The edge's box (never smaller than the pcurve's image).
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* = nullptr) const override { ElementBox(box); }
  // No projection onto an older curve through its view.
  int GetParamOfPoint(const KROMathPoint&, KROCrvParam&, const KROCrvLimits* = nullptr,
                      double* = nullptr) const override {
    return 0;
  }
  KROSurface* GetSurface() const override {
    if (!_surface) {
      int32_t support = 0, kind = 0;
      Model()->EntityFromJele(_element)->MakeCurrent();
      if (recfon(_element, support, kind) != 0) Refuse(KROLegacyErrLink);
      KROBaseUnknown* view = NOVRABindInterface(support, "KROSurface", _model);
      if (!view) Refuse(KROLegacyErrWrongType);
      _surface = static_cast<KROSurface*>(view);
    }
    return _surface;
  }
  void EvaluateUV(double t, KROMathPoint2D* uv, KROMathVector2D* d1 = nullptr,
                  KROMathVector2D* d2 = nullptr) const override {
    if (d2) Refuse(KROLegacyErrArgument);
    double p[2], d[2];
    Read(t, p, d, nullptr);
    if (uv) *uv = KROMathPoint2D(p[0], p[1]);
    if (d1) *d1 = KROMathVector2D(d[0], d[1]);
  }
  void GetParamBox(KROSurLimits&, const KROCrvLimits* = nullptr) const override { Refuse(KROLegacyErrArgument); }
  int GetParamOfSurParam(const KROSurParam&, KROCrvParam&, const KROCrvLimits* = nullptr,
                         double* = nullptr) const override {
    return 0;
  }
  // Constant first (1) or second (2) older parameter along the edge.
  int GetIsoType(double* value = nullptr) const override {
    Model()->EntityFromJele(_element)->MakeCurrent();
    int32_t kind = 0, patch = 0, other = 0, error = 0;
    double iso = 0, start[3], middle[3], end[3];
    if (isisop(_element, kind, iso, start, middle, end, patch, other, error) != 0 || error != 0) return 0;
    if (value && kind) *value = iso;
    return kind;
  }

 private:
  void Read(double t, double uv[2], double duv[2], double limits[2]) const {
    int32_t error = 0;
    if (KROLegacyFaceUseEval(Model(), _element, t, uv, duv, limits, error) != 0 || error != 0)
      Refuse(error ? error : KROLegacyErrWrongType);
  }
  mutable KROSurface* _surface = nullptr;  // counted
};

namespace {

// A 3D curve over its own parameter range.
template <class Itf>
class CurveView : public GeomView<Itf> {
 public:
  int32_t GetTypeCode() const override { return KROTypeCurve; }
  void GetLimits(KROCrvLimits& limits) const override { GetMaxLimits(limits); }
  void SetLimits(const KROCrvLimits&) override { KRORaiseGeoObIn("GeoObInLimits"); }
  void GetMaxLimits(KROCrvLimits& limits) const override {
    double range[2];
    Read(0, nullptr, nullptr, range);
    limits = KROCrvLimits(range[0], range[1]);
  }
  // Point and first derivative; higher ones are not given by the older
  // curves' views.
  void Evaluate(double t, KROMathPoint* point, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    if (d2 || d3) this->Refuse(KROLegacyErrArgument);
    double p[3], d[3];
    Read(t, p, d, nullptr);
    if (point) *point = KROMathPoint(p[0], p[1], p[2]);
    if (d1) *d1 = KROMathVector(d[0], d[1], d[2]);
  }
  // The ends meet within the model's point tolerance.
  int IsClosed() const override {
    double range[2], a[3], b[3];
    Read(0, nullptr, nullptr, range);
    Read(range[0], a, nullptr, nullptr);
    Read(range[1], b, nullptr, nullptr);
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    int32_t error = 0;
    girtol(this->Model(), t1, t2, t3, t4, t5, error);
    return (KROMathPoint(b[0], b[1], b[2]) - KROMathPoint(a[0], a[1], a[2])).Norm() <= t1 ? 1 : 0;
  }
  int IsPeriodic() const override { return 0; }
  double GetPeriod() const override { return 0; }
  void GetBoundingBox(KROMathBox& box, const KROCrvLimits* = nullptr) const override { this->ElementBox(box); }
  // No projection onto an older curve through its view.
  int GetParamOfPoint(const KROMathPoint&, KROCrvParam&, const KROCrvLimits* = nullptr,
                      double* = nullptr) const override {
    return 0;
  }

 protected:
  void Read(double t, double point[3], double derivative[3], double range[2]) const {
    int32_t error = 0;
    if (KROLegacyCurveEval(this->Model(), this->_element, t, point, derivative, range, error) != 0 || error != 0)
      this->Refuse(error ? error : KROLegacyErrWrongType);
  }
  // The element's record.
  std::vector<double> Record() const {
    int32_t type = 0, error = 0;
    std::vector<double> record;
    if (girmat(this->Model(), this->_element, type, record, error) != 0 || error != 0)
      this->Refuse(error ? error : KROLegacyErrRecordSize);
    return record;
  }
};

// A NURBS record's knot vector: degree, distinct knots and multiplicities
// read at the offsets given.
KROKnotVector KnotsOf(const std::vector<double>& r, size_t degree, size_t at, size_t count) {
  std::vector<double> knots(r.begin() + static_cast<long>(at), r.begin() + static_cast<long>(at + count));
  std::vector<int> mults;
  for (size_t i = 0; i < count; ++i) mults.push_back(static_cast<int>(r[at + count + i]));
  return KROKnotVector(static_cast<int>(r[degree]), 0, knots, mults);
}

}  // namespace

class KROLegacyCurveView final : public CurveView<KROCurve> {
  KRO_DECLARE_CLASS(KROLegacyCurveView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROCurve*>(new KROLegacyCurveView); }
};

// A line: origin and direction from its record (t0, t1, direction,
// origin); its parameter runs along the record's direction.
class KROLegacyLineView final : public CurveView<KROLine> {
  KRO_DECLARE_CLASS(KROLegacyLineView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROLine*>(new KROLegacyLineView); }
  KROMathPoint GetOrigin() const override {
    const std::vector<double> r = Line();
    return KROMathPoint(r[5], r[6], r[7]);
  }
  KROMathDirection GetDirection() const override {
    const std::vector<double> r = Line();
    return KROMathDirection(r[2], r[3], r[4]);
  }

 private:
  std::vector<double> Line() const {
    std::vector<double> r = Record();
    if (r.size() != 8) Refuse(KROLegacyErrRecordSize);
    return r;
  }
};

// A NURBS curve (46/1): degree, pole count n, knot count k, rational flag,
// start, end, poles (3n), weights (n), distinct knots (k), multiplicities.
class KROLegacyNurbsCurveView final : public CurveView<KRONurbsCurve> {
  KRO_DECLARE_CLASS(KROLegacyNurbsCurveView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KRONurbsCurve*>(new KROLegacyNurbsCurveView); }
  KROKnotVector GetKnotVector() const override {
    const std::vector<double> r = Nurbs();
    const size_t n = static_cast<size_t>(r[1]);
    return KnotsOf(r, 0, 6 + 4 * n, static_cast<size_t>(r[2]));
  }
  int GetDegree() const override { return static_cast<int>(Nurbs()[0]); }
  int IsRational() const override { return Nurbs()[3] != 0 ? 1 : 0; }
  int GetNbPoles() const override { return static_cast<int>(Nurbs()[1]); }
  KROMathPoint GetPole(int i) const override {
    const std::vector<double> r = Nurbs();
    const size_t at = 6 + 3 * static_cast<size_t>(Index(r, i));
    return KROMathPoint(r[at], r[at + 1], r[at + 2]);
  }
  double GetWeight(int i) const override {
    const std::vector<double> r = Nurbs();
    return r[6 + 3 * static_cast<size_t>(r[1]) + static_cast<size_t>(Index(r, i))];
  }

 private:
  std::vector<double> Nurbs() const {
    std::vector<double> r = Record();
    if (r.size() < 6 || r.size() != 6 + 4 * static_cast<size_t>(r[1]) + 2 * static_cast<size_t>(r[2]))
      Refuse(KROLegacyErrRecordSize);
    return r;
  }
  int Index(const std::vector<double>& r, int i) const {
    if (i < 1 || i > static_cast<int>(r[1])) KRORaiseGeoObIn("GeoObInIndex");
    return i - 1;
  }
};

namespace {

// A circle (15 values: the axis matrix by rows, whose columns are the
// normal, the first and the second direction; the centre; the radius; the
// start and end angles in degrees) or an ellipse (17 values: the matrix,
// the centre, the two semi-axes along the first and second directions, a
// turn of them about the normal in radians, the angles in degrees), seen as
// the newer conic: the parameter is a * angle, a the radius or the major
// semi-axis, the angle measured from the major axis; an ellipse whose
// second semi-axis is the larger one has its frame turned a quarter turn
// (its major axis the second direction), as the newer factories make it. A
// span over a turn is one turn.
template <class Itf>
class ConicView : public CurveView<Itf> {
 public:
  void GetLimits(KROCrvLimits& limits) const override {
    const Conic c = Data();
    limits = KROCrvLimits(c.a * c.start, c.a * c.end);
  }
  // One period from the start.
  void GetMaxLimits(KROCrvLimits& limits) const override {
    const Conic c = Data();
    limits = KROCrvLimits(c.a * c.start, c.a * (c.start + KRO2PI));
  }
  void Evaluate(double t, KROMathPoint* point, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                KROMathVector* d3 = nullptr) const override {
    const Conic c = Data();
    const double angle = t / c.a, cs = std::cos(angle), sn = std::sin(angle);
    const KROMathVector u = c.x * c.a, v = c.y * c.b;
    if (point) *point = c.centre + u * cs + v * sn;
    // Derivatives in t: each angle derivative divided by a.
    if (d1) *d1 = (u * -sn + v * cs) * (1 / c.a);
    if (d2) *d2 = (u * -cs - v * sn) * (1 / (c.a * c.a));
    if (d3) *d3 = (u * sn - v * cs) * (1 / (c.a * c.a * c.a));
  }
  // The ends of the (at most one turn) span meet within the model's point
  // tolerance.
  int IsClosed() const override {
    const Conic c = Data();
    const KROMathVector gap = (c.x * c.a) * (std::cos(c.end) - std::cos(c.start)) +
                              (c.y * c.b) * (std::sin(c.end) - std::sin(c.start));
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    int32_t error = 0;
    girtol(this->Model(), t1, t2, t3, t4, t5, error);
    return gap.Norm() <= t1 ? 1 : 0;
  }
  int IsPeriodic() const override { return 1; }
  double GetPeriod() const override { return KRO2PI * Data().a; }
  KROMathAxis GetAxis() const override {
    const Conic c = Data();
    return KROMathAxis(c.centre, KROMathDirection(c.x.GetX(), c.x.GetY(), c.x.GetZ()),
                       KROMathDirection(c.y.GetX(), c.y.GetY(), c.y.GetZ()), KROMathDirection(c.n.GetX(), c.n.GetY(), c.n.GetZ()));
  }
  double GetParamScale() const override { return Data().a; }

 protected:
  struct Conic {
    KROMathPoint centre;
    KROMathVector x, y, n;  // major axis, minor axis, normal (unit)
    double a = 0, b = 0;    // major and minor semi-axes
    double start = 0, end = 0;  // angles from the major axis (radians)
  };
  Conic Data() const {
    const std::vector<double> r = this->Record();
    const bool circle = r.size() == 15;
    if (!circle && r.size() != 17) this->Refuse(KROLegacyErrRecordSize);
    KROMathVector x(r[1], r[4], r[7]), y(r[2], r[5], r[8]);
    if (!(x.Norm() > 0) || !(y.Norm() > 0)) this->Refuse(KROLegacyErrDirection);
    x = x * (1 / x.Norm());
    y = y - x * (y * x);
    if (!(y.Norm() > 0)) this->Refuse(KROLegacyErrDirection);
    y = y * (1 / y.Norm());
    Conic c;
    c.centre = KROMathPoint(r[9], r[10], r[11]);
    c.a = r[12];
    c.b = circle ? r[12] : r[13];
    const double turn = circle ? 0.0 : r[14];
    c.x = x * std::cos(turn) + y * std::sin(turn);
    c.y = x * -std::sin(turn) + y * std::cos(turn);
    c.start = r[circle ? 13 : 15] * KRODegreeToRadian;
    c.end = r[circle ? 14 : 16] * KRODegreeToRadian;
    if (c.end - c.start > KRO2PI) c.end = c.start + KRO2PI;
    if (c.b > c.a) {
      const KROMathVector major = c.y;
      c.y = c.x * -1.0;
      c.x = major;
      std::swap(c.a, c.b);
      c.start -= KROPIBY2;
      c.end -= KROPIBY2;
    }
    c.n = c.x ^ c.y;
    return c;
  }
};

}  // namespace

class KROLegacyCircleView final : public ConicView<KROCircle> {
  KRO_DECLARE_CLASS(KROLegacyCircleView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROCircle*>(new KROLegacyCircleView); }
  int32_t GetTypeCode() const override { return KROTypeCircle; }
  double GetRadius() const override { return Data().a; }
};

class KROLegacyEllipseView final : public ConicView<KROEllipse> {
  KRO_DECLARE_CLASS(KROLegacyEllipseView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROEllipse*>(new KROLegacyEllipseView); }
  int32_t GetTypeCode() const override { return KROTypeEllipse; }
  double GetMajorRadius() const override { return Data().a; }
  double GetMinorRadius() const override { return Data().b; }
};

// An older point: its position, no representations; a transformation
// moves it in place.
class KROLegacyPointView final : public GeomView<KROCartesianPoint> {
  KRO_DECLARE_CLASS(KROLegacyPointView)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROCartesianPoint*>(new KROLegacyPointView); }
  int32_t GetTypeCode() const override { return KROTypePointFamily; }
  KROMathPoint GetMathPoint() const override {
    int32_t type = 0, error = 0;
    std::vector<double> record;
    if (girmat(Model(), _element, type, record, error) != 0 || error != 0 || record.size() < 3)
      Refuse(error ? error : KROLegacyErrRecordSize);
    return KROMathPoint(record[0], record[1], record[2]);
  }
  int GetNbRepresentations() const override { return 0; }
  KROPoint* GetRepresentation(int) const override { return nullptr; }
  int AttachPoint(KROPoint*) override { KRORaiseGeoObIn("GeoObInReadOnly"); }
  int DetachPoint(KROPoint*) override { return 0; }
  // The point's image: a point moves by a translation whatever the map.
  void Transform(const KROMathTransformation& transformation) override {
    const KROMathPoint p = GetMathPoint();
    const KROMathPoint q = transformation * p;
    const double move[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, q.GetX() - p.GetX(), q.GetY() - p.GetY(), q.GetZ() - p.GetZ()};
    Model()->EntityFromJele(_element)->MakeCurrent();
    int32_t a = 0, b = 0, c = 0, error = 0;
    if (ytelfx(_element, move, 0, 0, a, b, c, error) != 0 || error != 0) Refuse(error ? error : KROLegacyErrNotFinite);
  }
};

KRO_IMPLEMENT_CLASS_KIND(KROLegacyCurveView, KROCurve, KROMetaKindExtension, "KRO_2_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyPointView, KROCartesianPoint, KROMetaKindExtension, "KRO_1_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacySurfaceView, KROSurface, KROMetaKindExtension, "KRO_5_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyPlaneView, KROPlane, KROMetaKindExtension, "KRO_4_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyPCurveView, KROPCurve, KROMetaKindExtension, "KRO_249_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyLineView, KROLine, KROMetaKindExtension, "KRO_2_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyNurbsCurveView, KRONurbsCurve, KROMetaKindExtension, "KRO_46_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyCircleView, KROCircle, KROMetaKindExtension, "KRO_20_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyEllipseView, KROEllipse, KROMetaKindExtension, "KRO_21_1", "LegacyBridge")
KRO_IMPLEMENT_CLASS_KIND(KROLegacyNurbsSurfaceView, KRONurbsSurface, KROMetaKindExtension, "KRO_47_1",
                         "LegacyBridge")

namespace {

template <class C>
KROBaseUnknown* ExtensionOf(KROBaseUnknown* object) {
  return KROGetDataExtension(object ? object->GetImpl(0) : nullptr, C::MetaObject(), &C::CreateItself);
}

struct Registration {
  Registration() {
    for (const KROMetaClass* i : {KROSurface::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_5_1", i->ClassName(), &ExtensionOf<KROLegacySurfaceView>);
    for (const KROMetaClass* i : {KRONurbsSurface::MetaObject(), KROSurface::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_47_1", i->ClassName(), &ExtensionOf<KROLegacyNurbsSurfaceView>);
    for (const KROMetaClass* i : {KROPlane::MetaObject(), KROSurface::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_4_1", i->ClassName(), &ExtensionOf<KROLegacyPlaneView>);
    for (const char* t : {"KRO_3_1", "KRO_3_2", "KRO_22_1", "KRO_23_1"}) {
      const_cast<KROMetaClass*>(KROLegacyCurveView::MetaObject())->AddLateType(t);
      for (const KROMetaClass* i : {KROCurve::MetaObject(), KROGeometry::MetaObject()})
        KROFillDictionary(t, i->ClassName(), &ExtensionOf<KROLegacyCurveView>);
    }
    for (const KROMetaClass* i : {KROLine::MetaObject(), KROCurve::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_2_1", i->ClassName(), &ExtensionOf<KROLegacyLineView>);
    for (const KROMetaClass* i :
         {KROCircle::MetaObject(), KROConic::MetaObject(), KROCurve::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_20_1", i->ClassName(), &ExtensionOf<KROLegacyCircleView>);
    for (const KROMetaClass* i :
         {KROEllipse::MetaObject(), KROConic::MetaObject(), KROCurve::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_21_1", i->ClassName(), &ExtensionOf<KROLegacyEllipseView>);
    for (const KROMetaClass* i : {KRONurbsCurve::MetaObject(), KROCurve::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_46_1", i->ClassName(), &ExtensionOf<KROLegacyNurbsCurveView>);
    for (const KROMetaClass* i : {KROCartesianPoint::MetaObject(), KROPoint::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_1_1", i->ClassName(), &ExtensionOf<KROLegacyPointView>);
    for (const KROMetaClass* i : {KROPCurve::MetaObject(), KROCurve::MetaObject(), KROGeometry::MetaObject()})
      KROFillDictionary("KRO_249_1", i->ClassName(), &ExtensionOf<KROLegacyPCurveView>);
  }
};
const Registration kRegistration;

}  // namespace
