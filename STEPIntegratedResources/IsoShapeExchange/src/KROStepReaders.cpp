// The STEP readers of points, curves, surfaces and topology, and the read map.
#include "KROStepReaders.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "KROExchangeGeometry.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROStepTraceLine.h"
#include "KROTieBase.h"
#include "StepRuntimeSession.h"

namespace {

// ---- attribute readers

SdaiAppInstance* Ref(SdaiAppInstance* inst, const char* attr) {
  return inst && inst->TestAttr(attr) ? inst->GetAttr(attr).AsInstance() : nullptr;
}

double RealOf(SdaiAppInstance* inst, const char* attr, double otherwise = 0.0) {
  return inst && inst->TestAttr(attr) ? inst->GetAttr(attr).AsReal() : otherwise;
}

bool FlagOf(SdaiAppInstance* inst, const char* attr, bool otherwise = true) {
  return inst && inst->TestAttr(attr) ? inst->GetAttr(attr).AsLogical().Value() == 1 : otherwise;
}

std::vector<SdaiAppInstance*> RefsOf(SdaiAppInstance* inst, const char* attr) {
  std::vector<SdaiAppInstance*> out;
  SdaiAggrInstance* a = inst && inst->TestAttr(attr) ? inst->GetAttr(attr).AsAggr() : nullptr;
  for (long i = 0; a && i < a->GetMemberCount(); ++i) out.push_back(a->GetMember(i).AsInstance());
  return out;
}

std::vector<double> RealsOf(SdaiAggrInstance* a) {
  std::vector<double> out;
  for (long i = 0; a && i < a->GetMemberCount(); ++i) out.push_back(a->GetMember(i).AsReal());
  return out;
}

std::vector<double> RealsOf(SdaiAppInstance* inst, const char* attr) {
  return RealsOf(inst && inst->TestAttr(attr) ? inst->GetAttr(attr).AsAggr() : nullptr);
}

// A read that cannot be completed from the instance's attributes: the
// reader says which instance and what it lacks in the STEP trace and raises
// a STEP error, so that nothing is evaluated from unset or out-of-range
// values. The element being built of it fails; the file's others are read.
[[noreturn]] void Refuse(SdaiAppInstance* inst, const char* what) {
  KROStepTraceLine(7, "<E> #%ld %s: %s\n", inst ? static_cast<long>(inst->GetLabel()) : 0L,
                   inst ? inst->EntityTypeName() : "", what);
  KRO_THROW(new KROStepError());
}

// The instance an attribute refers to; refused when unset or not an instance.
SdaiAppInstance* Need(SdaiAppInstance* inst, const char* attr) {
  SdaiAppInstance* r = nullptr;
  if (inst && inst->TestAttr(attr)) {
    const SdaiPrimitiveH v = inst->GetAttr(attr);
    if (v.Kind() == sdaiINSTANCE) r = v.AsInstance();
  }
  if (!r) Refuse(inst, attr);
  return r;
}

// A number attribute; refused when unset.
double NeedReal(SdaiAppInstance* inst, const char* attr) {
  if (!inst || !inst->TestAttr(attr)) Refuse(inst, attr);
  return inst->GetAttr(attr).AsReal();
}

// A length attribute in our units; refused unless above 0 (at least 0 when
// `zero` is allowed).
double NeedLength(SdaiAppInstance* inst, const char* attr, double length, bool zero = false) {
  const double v = NeedReal(inst, attr) * length;
  if (!std::isfinite(v) || v < 0 || (v == 0 && !zero)) Refuse(inst, attr);
  return v;
}

// The three coordinates of a point or ratios of a direction; refused when
// the list is unset or has not three finite members.
KROMathVector Triple(SdaiAppInstance* inst, const char* attr) {
  const std::vector<double> c = RealsOf(inst, attr);
  if (c.size() != 3 || !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) Refuse(inst, attr);
  return KROMathVector(c[0], c[1], c[2]);
}

KROMathPoint PointOf(SdaiAppInstance* point, double length) {
  if (!point || !point->IsKindOf("CARTESIAN_POINT")) Refuse(point, "not a CARTESIAN_POINT");
  const KROMathVector c = Triple(point, "COORDINATES") * length;
  return KROMathPoint(c.GetX(), c.GetY(), c.GetZ());
}

// A direction's ratios normalised (never scaled by a unit); refused when
// not a direction or of no length.
KROMathVector DirectionOf(SdaiAppInstance* direction) {
  if (!direction || !direction->IsKindOf("DIRECTION")) Refuse(direction, "not a DIRECTION");
  const KROMathVector d = Triple(direction, "DIRECTION_RATIOS");
  const double n = d.Norm();
  if (!(n > 0)) Refuse(direction, "DIRECTION_RATIOS of no length");
  return d / n;
}

// An optional direction attribute: a null vector when unset.
KROMathVector OptionalDirection(SdaiAppInstance* inst, const char* attr) {
  return inst && inst->TestAttr(attr) ? DirectionOf(Need(inst, attr)) : KROMathVector();
}

// A placement completed as build_axes does: the axis (0, 0, 1) when absent;
// the reference direction, when absent, (1, 0, 0), or (0, 0, 1) for an axis
// along x; then made orthogonal to the axis, refused when along it.
struct Axes {
  KROMathPoint origin;
  KROMathVector z, x;
};
Axes AxesOf(SdaiAppInstance* placement, double length) {
  Axes a;
  a.origin = PointOf(Need(placement, "LOCATION"), length);
  a.z = OptionalDirection(placement, "AXIS");
  if (a.z.Norm() == 0) a.z = KROMathVector(0, 0, 1);
  KROMathVector v = OptionalDirection(placement, "REF_DIRECTION");
  if (v.Norm() == 0) v = a.z == KROMathVector(1, 0, 0) ? KROMathVector(0, 0, 1) : KROMathVector(1, 0, 0);
  const KROMathVector x = v - a.z * (v * a.z);
  if (!(x.Norm() > KROEpsilon)) Refuse(placement, "REF_DIRECTION along AXIS");
  a.x = x.Normalized();
  return a;
}

void Put(const KROMathVector& v, double out[3]) { v.GetCoord(out); }
void Put(const KROMathPoint& p, double out[3]) { p.GetCoord(out); }

// A new string (delete[]) holding the text.
char* NewString(const std::string& text) {
  char* out = new char[text.size() + 1];
  text.copy(out, text.size());
  out[text.size()] = '\0';
  return out;
}

// The properties of a read element: its name followed by its label (the
// entity's name when the instance has no NAME), its entity, its label; no
// colour, always shown.
class ReaderProperty : public KROTieBase<KROIExchangeProperty> {
 public:
  ReaderProperty(KROBaseUnknown* impl, SdaiAppInstance* instance) : KROTieBase(impl), _instance(instance) {}
  char* GetName() override {
    if (!_instance) return NewString(" ");
    std::string name = _instance->EntityTypeName();
    if (_instance->TestAttr("NAME")) {
      const SdaiPrimitiveH v = _instance->GetAttr("NAME");
      if (v.Kind() == sdaiSTRING) name = v.AsString().str();
    }
    return NewString(name + " #" + std::to_string(_instance->GetLabel()));
  }
  int GetColor(int& r, int& g, int& b) override {
    r = g = b = 0;
    return 0;
  }
  short IsShow() override { return 1; }
  int GetType() override { return static_cast<int>(E_NOINTERFACE); }
  void GetType(KROUnicodeString& type) override {
    if (_instance) type += _instance->EntityTypeName();
  }
  char* GetInfo() override { return NewString(_instance ? "#" + std::to_string(_instance->GetLabel()) : ""); }
  int GetId() override { return _instance ? static_cast<int>(_instance->GetLabel()) : 0; }

 private:
  SdaiAppInstance* _instance;
};

// A reader answering one exchange interface, and the properties of its
// element.
template <class Itf>
class Reader : public Itf, public KROStepImpElement {
 public:
  Reader(SdaiAppInstance* instance, double angle, double length) : KROStepImpElement(instance, angle, length) {}
  const KROMetaClass* GetMetaObject() const override { return Itf::MetaObject(); }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (out && iid == KROIExchangeProperty::ClassId()) {
      *out = static_cast<KROBaseUnknown*>(new ReaderProperty(this, _instance));
      return S_OK;
    }
    return Itf::QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;

 protected:
  // The reader of an instance referred to, through the read map.
  KROBaseUnknown_var Sub(SdaiAppInstance* inst) const {
    return inst ? InternalMapping()->Construct(inst, _angle, _length) : KROBaseUnknown_var();
  }
};

// The stand-in of an item whose reader was refused when the item was read
// (a trimmed curve whose trims bound nothing or cannot be evaluated, a
// trimmed surface whose rectangle is empty): it takes the item's place in
// the list of elements, so that the element is built, fails and is
// reported, and every read of its geometry raises a STEP error naming the
// item and the reason.
class RefusedCurve : public Reader<KROIExchangeCurve> {
 public:
  RefusedCurve(SdaiAppInstance* instance, double angle, double length, const char* why)
      : Reader(instance, angle, length), _why(why) {}
  void GetParamExtents(double&, double&) override { Refuse(_instance, _why); }

 private:
  const char* _why;
};

class RefusedSurface : public Reader<KROIExchangeSurface> {
 public:
  RefusedSurface(SdaiAppInstance* instance, double angle, double length, const char* why)
      : Reader(instance, angle, length), _why(why) {}
  void GetNormal(int, const double*, double*) override { Refuse(_instance, _why); }
  void GetTangeants(int, const double*, double*, double*) override { Refuse(_instance, _why); }
  void GetParamRangeRect(double[2], double[2], KROBaseUnknown_var&) override { Refuse(_instance, _why); }

 private:
  const char* _why;
};

template <class R>
KROBaseUnknown* Make(SdaiAppInstance* instance, double angle, double length) {
  return instance ? static_cast<KROBaseUnknown*>(new R(instance, angle, length)) : nullptr;
}

// ---- points and curves

class PointReader : public Reader<KROIExchangePoint> {
 public:
  using Reader::Reader;
  void GetPointData(double xyz[3]) override { Put(PointOf(_instance, _length), xyz); }
};

// The trims a TRIMMED_CURVE puts on its basis, in the basis's own terms.
struct Trims {
  bool set = false;
  double t1 = 0, t2 = 0;
  bool sense = true;
};

template <class Itf>
class CurveReader : public Reader<Itf> {
 public:
  using Reader<Itf>::Reader;
  void SetTrims(const Trims& t) { _trims = t; }
  // From the trimmed curve's start to its end: t2 < t1 when it runs against
  // its basis (SENSE_AGREEMENT .F.). The points between the trims are those
  // met going the sense's way from the first trim; on a closed curve a pair
  // across the seam wraps by a period, on an open one the sense decides the
  // way whatever the order of the trims.
  void GetParamExtents(double& t1, double& t2) override {
    if (!_trims.set) {
      Unbounded(t1, t2);
      return;
    }
    t1 = Scale(_trims.t1);
    t2 = Scale(_trims.t2);
    if (!_trims.sense) std::swap(t1, t2);
    if (t2 < t1) {
      if (Period() > 0) t2 += Period();
      else std::swap(t1, t2);
    }
    if (!_trims.sense) std::swap(t1, t2);
  }

 protected:
  virtual void Unbounded(double& t1, double& t2) { t1 = 0, t2 = Period(); }
  virtual double Scale(double t) const = 0;
  virtual double Period() const { return 0.0; }
  Trims _trims;
};

class LineReader : public CurveReader<KROIExchangeLine> {
 public:
  using CurveReader::CurveReader;
  void GetLineData(double origin[3], double direction[3]) override {
    Put(PointOf(Need(_instance, "PNT"), _length), origin);
    Put(DirectionOf(Need(Need(_instance, "DIR"), "ORIENTATION")), direction);
  }

 protected:
  // ISO's parameter runs the vector's magnitude per unit.
  double Scale(double t) const override { return t * RealOf(Ref(_instance, "DIR"), "MAGNITUDE", 1.0) * _length; }
  void Unbounded(double& t1, double& t2) override { t1 = t2 = 0; }
};

template <class Itf>
class ConicReader : public CurveReader<Itf> {
 public:
  using CurveReader<Itf>::CurveReader;

 protected:
  Axes Placement() const { return AxesOf(Need(this->_instance, "POSITION"), this->_length); }
  double Scale(double t) const override { return t * this->_angle; }
  double Period() const override { return 2 * M_PI; }
};

class CircleReader : public ConicReader<KROIExchangeCircle> {
 public:
  using ConicReader::ConicReader;
  void GetCircleData(double centre[3], double axis[3], double& radius) override {
    const Axes a = Placement();
    Put(a.origin, centre);
    Put(a.z, axis);
    radius = NeedLength(_instance, "RADIUS", _length);
  }
  void GetCircleInfo(double ref[3]) override { Put(Placement().x, ref); }
};

class EllipseReader : public ConicReader<KROIExchangeEllipse> {
 public:
  using ConicReader::ConicReader;
  void GetEllipseData(double centre[3], double d1[3], double d2[3], double& s1, double& s2) override {
    const Axes a = Placement();
    Put(a.origin, centre);
    Put(a.x, d1);
    Put(a.z ^ a.x, d2);
    s1 = NeedLength(_instance, "SEMI_AXIS_1", _length);
    s2 = NeedLength(_instance, "SEMI_AXIS_2", _length);
  }
};

// The flat knot vector of KNOTS and their multiplicities; refused when
// either list is unset, the two differ in length or a multiplicity is
// below 1 (whether the knots fit the poles is the builder's to check).
std::vector<double> FlatKnots(SdaiAppInstance* inst, const char* knots, const char* mults) {
  if (!inst->TestAttr(knots) || !inst->TestAttr(mults)) Refuse(inst, knots);
  std::vector<double> flat;
  const std::vector<double> k = RealsOf(inst, knots), m = RealsOf(inst, mults);
  if (k.empty() || k.size() != m.size()) Refuse(inst, "knots and multiplicities not one for one");
  for (double v : m)
    if (!(v >= 1)) Refuse(inst, "multiplicity below 1");
  for (size_t i = 0; i < k.size(); ++i)
    for (int j = 0; j < static_cast<int>(m[i]); ++j) flat.push_back(k[i]);
  return flat;
}

// A B-spline's degree; refused when unset or below 1.
int DegreeOf(SdaiAppInstance* inst, const char* attr) {
  const double d = NeedReal(inst, attr);
  if (!(d >= 1)) Refuse(inst, attr);
  return static_cast<int>(d);
}

class BSplineCurveReader : public CurveReader<KROIExchangeBSplineCurve> {
 public:
  using CurveReader::CurveReader;
  void GetBSplineInfo(int& degree, int& count, int& knotCount, short& rational, short& closed, short& periodic,
                      short& reserved, int& reservedCount) override {
    degree = DegreeOf(_instance, "DEGREE");
    if (!_instance->TestAttr("CONTROL_POINTS_LIST")) Refuse(_instance, "CONTROL_POINTS_LIST");
    count = static_cast<int>(RefsOf(_instance, "CONTROL_POINTS_LIST").size());
    if (_instance->TestAttr("WEIGHTS_DATA") && static_cast<int>(RealsOf(_instance, "WEIGHTS_DATA").size()) != count)
      Refuse(_instance, "WEIGHTS_DATA not one per pole");
    knotCount = static_cast<int>(FlatKnots(_instance, "KNOTS", "KNOT_MULTIPLICITIES").size());
    rational = static_cast<short>(_instance->IsKindOf("RATIONAL_B_SPLINE_CURVE") ? 1 : 0);
    closed = static_cast<short>(FlagOf(_instance, "CLOSED_CURVE", false) ? 1 : 0);
    periodic = reserved = 0;
    reservedCount = 0;
  }
  // Arrays filled within their capacity.
  void GetBSplineData(int count, int knotCount, int weightCount, double* points, double* knots,
                      double* weights) override {
    const std::vector<SdaiAppInstance*> poles = RefsOf(_instance, "CONTROL_POINTS_LIST");
    for (int i = 0; i < count && i < static_cast<int>(poles.size()); ++i)
      Put(PointOf(poles[static_cast<size_t>(i)], _length), points + 3 * i);
    const std::vector<double> flat = FlatKnots(_instance, "KNOTS", "KNOT_MULTIPLICITIES");
    for (int i = 0; i < knotCount && i < static_cast<int>(flat.size()); ++i) knots[i] = flat[static_cast<size_t>(i)];
    const std::vector<double> w = RealsOf(_instance, "WEIGHTS_DATA");
    for (int i = 0; i < weightCount; ++i) weights[i] = i < static_cast<int>(w.size()) ? w[static_cast<size_t>(i)] : 1.0;
  }

 protected:
  double Scale(double t) const override { return t; }
  void Unbounded(double& t1, double& t2) override {
    const std::vector<double> k = RealsOf(_instance, "KNOTS");
    t1 = k.empty() ? 0 : k.front();
    t2 = k.empty() ? 0 : k.back();
  }
};

// The parameter a trim gives on its basis curve, in the file's terms: its
// PARAMETER_VALUE, else the parameter of its point on a line, circle or
// ellipse (the point taken as lying on the curve); false when it gives
// neither.
bool TrimParam(SdaiAppInstance* basis, SdaiAggrInstance* trim, double angle, double& t) {
  SdaiAppInstance* point = nullptr;
  for (long i = 0; trim && i < trim->GetMemberCount(); ++i) {
    SdaiPrimitiveH m = trim->GetMember(i);
    if (m.Kind() == sdaiSELECT && std::string(m.AsSelect().UnderlyingTypeName()) == "PARAMETER_VALUE") {
      t = m.AsReal();
      return true;
    }
    if (m.Kind() == sdaiINSTANCE && m.AsInstance() && m.AsInstance()->IsKindOf("CARTESIAN_POINT")) point = m.AsInstance();
  }
  if (!point) return false;
  const KROMathPoint p = PointOf(point, 1.0);
  if (basis->IsKindOf("LINE")) {
    SdaiAppInstance* v = Need(basis, "DIR");
    const double magnitude = NeedLength(v, "MAGNITUDE", 1.0);
    t = ((p - PointOf(Need(basis, "PNT"), 1.0)) * DirectionOf(Need(v, "ORIENTATION"))) / magnitude;
    return true;
  }
  const bool ellipse = basis->IsKindOf("ELLIPSE") != 0;
  if (!ellipse && !basis->IsKindOf("CIRCLE")) return false;
  const Axes a = AxesOf(Need(basis, "POSITION"), 1.0);
  const KROMathVector d = p - a.origin;
  const double s1 = ellipse ? NeedLength(basis, "SEMI_AXIS_1", 1.0) : 1.0,
               s2 = ellipse ? NeedLength(basis, "SEMI_AXIS_2", 1.0) : 1.0;
  double turn = std::atan2((d * (a.z ^ a.x)) / s2, (d * a.x) / s1);
  if (turn < 0) turn += 2 * M_PI;
  t = turn / angle;
  return true;
}

// The readers of curves and surfaces built on others (a trimmed curve on
// its basis, a surface curve on its 3D curve, a trimmed surface on its
// basis) nest no deeper than this: a file whose curves or surfaces refer to
// one another in a cycle makes no reader of them instead of exhausting the
// stack.
constexpr int kMaxCurveNesting = 64;

// Counts the nesting of those factories on this thread while it lives.
class NestingGuard {
 public:
  NestingGuard() { ++Depth(); }
  ~NestingGuard() { --Depth(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool TooDeep() const { return Depth() > kMaxCurveNesting; }

 private:
  static int& Depth() {
    static thread_local int depth = 0;
    return depth;
  }
};

// A SURFACE_CURVE or one of its subtypes (SEAM_CURVE, INTERSECTION_CURVE,
// BOUNDED_SURFACE_CURVE): the reader of its 3D curve. Its pcurves are not
// read: the builder makes its own on the faces.
KROBaseUnknown* MakeSurfaceCurve(SdaiAppInstance* instance, double angle, double length) {
  NestingGuard guard;
  SdaiAppInstance* curve = Ref(instance, "CURVE_3D");
  if (!curve || guard.TooDeep()) {
    KROStepTraceLine(7, "<E> #%ld %s: no 3D curve read\n", instance ? static_cast<long>(instance->GetLabel()) : 0L,
                     instance ? instance->EntityTypeName() : "");
    return nullptr;
  }
  KROBaseUnknown_var reader = InternalMapping()->Construct(curve, angle, length);
  if (reader.IsNull()) return nullptr;
  reader->AddRef();  // the caller's reference
  return reader.get();
}

// A TRIMMED_CURVE: the reader of its basis curve with the trims given by
// parameter values, or by points where a trim gives no parameter. Trims
// that cannot be evaluated or that are equal (they bound no curve) make a
// refused reader in its place.
KROBaseUnknown* MakeTrimmed(SdaiAppInstance* instance, double angle, double length) {
  NestingGuard guard;
  SdaiAppInstance* basis = Ref(instance, "BASIS_CURVE");
  if (guard.TooDeep()) return nullptr;
  KROBaseUnknown_var reader = basis ? InternalMapping()->Construct(basis, angle, length) : KROBaseUnknown_var();
  if (reader.IsNull()) return nullptr;
  Trims t;
  t.sense = FlagOf(instance, "SENSE_AGREEMENT");
  auto trim = [&](const char* attr, double& value) {
    SdaiAggrInstance* a = instance->TestAttr(attr) ? instance->GetAttr(attr).AsAggr() : nullptr;
    return TrimParam(basis, a, angle, value);
  };
  const char* refused = nullptr;
  KRO_TRY {
    const bool first = trim("TRIM_1", t.t1), second = trim("TRIM_2", t.t2);
    t.set = first && second;
  }
  KRO_CATCH(KROError, e) { refused = "trims that cannot be evaluated"; }
  KRO_ENDTRY
  if (!refused && t.set && t.t1 == t.t2) {
    KROStepTraceLine(8, "<E> KROStepImpCurve::SetParameterRelimitation: bad parameter values\n");
    refused = "equal trims";
  }
  if (refused) return new RefusedCurve(instance, angle, length, refused);
  KROBaseUnknown* r = reader.get();
  if (auto* c = dynamic_cast<CurveReader<KROIExchangeLine>*>(r)) c->SetTrims(t);
  else if (auto* c = dynamic_cast<CurveReader<KROIExchangeCircle>*>(r)) c->SetTrims(t);
  else if (auto* c = dynamic_cast<CurveReader<KROIExchangeEllipse>*>(r)) c->SetTrims(t);
  else if (auto* c = dynamic_cast<CurveReader<KROIExchangeBSplineCurve>*>(r)) c->SetTrims(t);
  r->AddRef();  // the caller's reference
  return r;
}

// ---- surfaces

// How a surface's parameter in the file becomes ours: the factor it is
// multiplied by (the length or angle unit, times a vector's magnitude for a
// parameter running a vector, or 1 for a curve's own parameter), whether it is an angle turning once over 2 pi (a pair
// decreasing across the seam wraps), or a latitude (within +-pi/2).
struct ParamRule {
  double factor;
  bool turns;
  bool latitude;
};
ParamRule LengthRule(double length) { return ParamRule{length, false, false}; }
ParamRule TurnRule(double angle) { return ParamRule{angle, true, false}; }
ParamRule OwnRule() { return ParamRule{1.0, false, false}; }

// The rule of a swept surface's profile parameter: a line's runs the
// vector's magnitude in the length unit, a circle's or an ellipse's is an
// angle, a B-spline's its own; a trimmed curve's that of its basis.
ParamRule CurveRule(SdaiAppInstance* curve, double angle, double length) {
  if (curve && curve->IsKindOf("TRIMMED_CURVE")) curve = Ref(curve, "BASIS_CURVE");
  if (curve && curve->IsKindOf("LINE")) return LengthRule(RealOf(Ref(curve, "DIR"), "MAGNITUDE", 1.0) * length);
  if (curve && (curve->IsKindOf("CIRCLE") || curve->IsKindOf("ELLIPSE"))) return TurnRule(angle);
  return OwnRule();
}

// The parameter rectangle a RECTANGULAR_TRIMMED_SURFACE puts on its basis.
struct Rectangle {
  bool set = false;
  double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
};

// The common part of the surface readers: the parameter rectangle.
class SurfaceLimits {
 public:
  virtual ~SurfaceLimits() = default;
  // The rules of the two parameters.
  virtual ParamRule URule() const = 0;
  virtual ParamRule VRule() const = 0;
  void SetRectangle(const Rectangle& r) { _rect = r; }

 protected:
  Rectangle _rect;
};

template <class Itf>
class SurfaceReader : public Reader<Itf>, public SurfaceLimits {
 public:
  using Reader<Itf>::Reader;
  // Normals and tangents are the builder's to evaluate on the surfaces it makes.
  void GetNormal(int, const double*, double*) override {}
  void GetTangeants(int, const double*, double*, double*) override {}
  // The trimmed rectangle, in our units; the arrays are left as they were
  // without one.
  void GetParamRangeRect(double low[2], double high[2], KROBaseUnknown_var&) override {
    if (!_rect.set) return;
    low[0] = _rect.u1, low[1] = _rect.v1, high[0] = _rect.u2, high[1] = _rect.v2;
  }
  ParamRule URule() const override { return OwnRule(); }
  ParamRule VRule() const override { return OwnRule(); }

 protected:
  Axes Placement() const { return AxesOf(Need(this->_instance, "POSITION"), this->_length); }
};

// The frame of an elementary surface at a first parameter u: the radial
// direction r(u) = cos u x + sin u y and its derivative direction
// t(u) = cos u y - sin u x, with y = z ^ x.
struct Radial {
  KROMathVector r, t;
};
Radial RadialAt(const Axes& a, double u) {
  const KROMathVector y = a.z ^ a.x;
  return Radial{a.x * std::cos(u) + y * std::sin(u), y * std::cos(u) - a.x * std::sin(u)};
}

class PlaneReader : public SurfaceReader<KROIExchangePlane> {
 public:
  using SurfaceReader::SurfaceReader;
  ParamRule URule() const override { return LengthRule(_length); }
  ParamRule VRule() const override { return LengthRule(_length); }
  void GetPlaneData(double origin[3], double normal[3], KROBaseUnknown_var&) override {
    const Axes a = Placement();
    Put(a.origin, origin);
    Put(a.z, normal);
  }
  void GetNormal(int count, const double*, double* normals) override {
    const Axes a = Placement();
    for (int i = 0; i < count; ++i) Put(a.z, normals + 3 * i);
  }
  void GetTangeants(int count, const double*, double* du, double* dv) override {
    const Axes a = Placement();
    for (int i = 0; i < count; ++i) {
      Put(a.x, du + 3 * i);
      Put(a.z ^ a.x, dv + 3 * i);
    }
  }
};

class CylinderReader : public SurfaceReader<KROIExchangeCylinder> {
 public:
  using SurfaceReader::SurfaceReader;
  ParamRule URule() const override { return TurnRule(_angle); }
  ParamRule VRule() const override { return LengthRule(_length); }
  void GetCylinderData(double origin[3], double axis[3], double& radius, KROBaseUnknown_var&) override {
    const Axes a = Placement();
    Put(a.origin, origin);
    Put(a.z, axis);
    radius = NeedLength(_instance, "RADIUS", _length);
  }
  // At (u, v): the normal r(u), the tangents t(u) and the axis.
  void GetNormal(int count, const double* uv, double* normals) override {
    const Axes a = Placement();
    for (int i = 0; i < count; ++i) Put(RadialAt(a, uv[2 * i]).r, normals + 3 * i);
  }
  void GetTangeants(int count, const double* uv, double* du, double* dv) override {
    const Axes a = Placement();
    for (int i = 0; i < count; ++i) {
      Put(RadialAt(a, uv[2 * i]).t, du + 3 * i);
      Put(a.z, dv + 3 * i);
    }
  }
};

class ConeReader : public SurfaceReader<KROIExchangeCone> {
 public:
  using SurfaceReader::SurfaceReader;
  ParamRule URule() const override { return TurnRule(_angle); }
  ParamRule VRule() const override { return LengthRule(_length); }
  void GetConeData(double origin[3], double axis[3], double& radius, double& semiAngle, int& expanding,
                   double& reserved1, double& reserved2, KROBaseUnknown_var&, double ref[3]) override {
    const Axes a = Placement();
    Put(a.origin, origin);
    Put(a.z, axis);
    Put(a.x, ref);
    radius = NeedLength(_instance, "RADIUS", _length, true);
    semiAngle = NeedReal(_instance, "SEMI_ANGLE") * _angle;
    // A cone opens between its axis and its axis' normal plane.
    if (!(semiAngle > 0 && semiAngle < M_PI / 2)) Refuse(_instance, "SEMI_ANGLE");
    expanding = 1;
    reserved1 = reserved2 = 0;
  }
  void IsAxisDirect(int& direct) override { direct = 1; }
  // At (u, v): the normal cos a r(u) - sin a z, the tangents t(u) and
  // sin a r(u) + cos a z along the generatrix.
  void GetNormal(int count, const double* uv, double* normals) override {
    const Axes a = Placement();
    const double semi = SemiAngle();
    for (int i = 0; i < count; ++i)
      Put(RadialAt(a, uv[2 * i]).r * std::cos(semi) - a.z * std::sin(semi), normals + 3 * i);
  }
  void GetTangeants(int count, const double* uv, double* du, double* dv) override {
    const Axes a = Placement();
    const double semi = SemiAngle();
    for (int i = 0; i < count; ++i) {
      const Radial f = RadialAt(a, uv[2 * i]);
      Put(f.t, du + 3 * i);
      Put(f.r * std::sin(semi) + a.z * std::cos(semi), dv + 3 * i);
    }
  }

 private:
  double SemiAngle() const {
    const double semi = NeedReal(_instance, "SEMI_ANGLE") * _angle;
    if (!(semi > 0 && semi < M_PI / 2)) Refuse(_instance, "SEMI_ANGLE");
    return semi;
  }
};

class SphereReader : public SurfaceReader<KROIExchangeSphere> {
 public:
  using SurfaceReader::SurfaceReader;
  ParamRule URule() const override { return TurnRule(_angle); }
  ParamRule VRule() const override { return ParamRule{_angle, false, true}; }
  void GetSphereData(double centre[3], double& radius, double axis[3], KROBaseUnknown_var&) override {
    const Axes a = Placement();
    Put(a.origin, centre);
    Put(a.z, axis);
    radius = NeedLength(_instance, "RADIUS", _length);
  }
  void GetSphereInfo(double ref[3]) override { Put(Placement().x, ref); }
  // At (u, v), v the latitude: the normal cos v r(u) + sin v z, the
  // tangents t(u) and -sin v r(u) + cos v z.
  void GetNormal(int count, const double* uv, double* normals) override { Latitude(Placement(), count, uv, normals); }
  void GetTangeants(int count, const double* uv, double* du, double* dv) override {
    LatitudeTangents(Placement(), count, uv, du, dv);
  }

 public:
  static void Latitude(const Axes& a, int count, const double* uv, double* normals) {
    for (int i = 0; i < count; ++i) {
      const double v = uv[2 * i + 1];
      Put(RadialAt(a, uv[2 * i]).r * std::cos(v) + a.z * std::sin(v), normals + 3 * i);
    }
  }
  static void LatitudeTangents(const Axes& a, int count, const double* uv, double* du, double* dv) {
    for (int i = 0; i < count; ++i) {
      const Radial f = RadialAt(a, uv[2 * i]);
      const double v = uv[2 * i + 1];
      Put(f.t, du + 3 * i);
      Put(a.z * std::cos(v) - f.r * std::sin(v), dv + 3 * i);
    }
  }
};

class TorusReader : public SurfaceReader<KROIExchangeTorus> {
 public:
  using SurfaceReader::SurfaceReader;
  ParamRule URule() const override { return TurnRule(_angle); }
  ParamRule VRule() const override { return TurnRule(_angle); }
  void GetTorusData(double centre[3], double axis[3], double& major, double& minor, KROBaseUnknown_var&) override {
    const Axes a = Placement();
    Put(a.origin, centre);
    Put(a.z, axis);
    major = NeedLength(_instance, "MAJOR_RADIUS", _length);
    minor = NeedLength(_instance, "MINOR_RADIUS", _length);
  }
  void IsAxisDirect(int& direct) override { direct = 1; }
  void GetTorusInfo(double ref[3]) override { Put(Placement().x, ref); }
  // As the sphere's at (u, v), v the angle about the tube.
  void GetNormal(int count, const double* uv, double* normals) override {
    SphereReader::Latitude(Placement(), count, uv, normals);
  }
  void GetTangeants(int count, const double* uv, double* du, double* dv) override {
    SphereReader::LatitudeTangents(Placement(), count, uv, du, dv);
  }
};

class RevolutionReader : public SurfaceReader<KROIExchangeSurfaceOfRevolution> {
 public:
  using SurfaceReader::SurfaceReader;
  ParamRule URule() const override { return TurnRule(_angle); }
  ParamRule VRule() const override { return CurveRule(Ref(_instance, "SWEPT_CURVE"), _angle, _length); }
  KROBaseUnknown_var GetSurfaceOfRevolutionData(double axis[3], double point[3], double& reserved1, double& reserved2,
                                                KROBaseUnknown_var&) override {
    SdaiAppInstance* a = Need(_instance, "AXIS_POSITION");
    Put(PointOf(Need(a, "LOCATION"), _length), point);
    const KROMathVector z = OptionalDirection(a, "AXIS");
    Put(z.Norm() > 0 ? z : KROMathVector(0, 0, 1), axis);
    reserved1 = reserved2 = 0;
    return Sub(Need(_instance, "SWEPT_CURVE"));
  }
};

class ExtrusionReader : public SurfaceReader<KROIExchangeTabulatedCylinder> {
 public:
  using SurfaceReader::SurfaceReader;
  // ISO's v runs the extrusion vector: the distance along it is v times its
  // magnitude in the length unit.
  ParamRule URule() const override { return CurveRule(Ref(_instance, "SWEPT_CURVE"), _angle, _length); }
  ParamRule VRule() const override {
    return LengthRule(RealOf(Ref(_instance, "EXTRUSION_AXIS"), "MAGNITUDE", 1.0) * _length);
  }
  KROBaseUnknown_var GetTabulatedCylinderData(double direction[3], double& reserved1, double& reserved2,
                                              KROBaseUnknown_var&) override {
    SdaiAppInstance* v = Need(_instance, "EXTRUSION_AXIS");
    Put(DirectionOf(Need(v, "ORIENTATION")) * NeedLength(v, "MAGNITUDE", _length), direction);
    reserved1 = reserved2 = 0;
    return Sub(Need(_instance, "SWEPT_CURVE"));
  }
};

class BSplineSurfaceReader : public SurfaceReader<KROIExchangeBSplineSurface> {
 public:
  using SurfaceReader::SurfaceReader;
  void GetBSplineInfo(int degree[2], int count[2], int knotCount[2], short& rational, short periodic[2],
                      short closed[2], int& reserved, KROBaseUnknown_var&) override {
    degree[0] = DegreeOf(_instance, "U_DEGREE");
    degree[1] = DegreeOf(_instance, "V_DEGREE");
    if (!_instance->TestAttr("CONTROL_POINTS_LIST")) Refuse(_instance, "CONTROL_POINTS_LIST");
    const std::vector<std::vector<SdaiAppInstance*>> rows = Rows();
    count[0] = static_cast<int>(rows.size());
    count[1] = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    // Rows of unequal lengths, or weights not one per pole, make no grid.
    SdaiAggrInstance* wrows = _instance->TestAttr("WEIGHTS_DATA") ? _instance->GetAttr("WEIGHTS_DATA").AsAggr() : nullptr;
    bool grid = !wrows || wrows->GetMemberCount() == count[0];
    for (size_t i = 0; i < rows.size() && grid; ++i)
      grid = static_cast<int>(rows[i].size()) == count[1] &&
             (!wrows || static_cast<int>(RealsOf(wrows->GetMember(static_cast<long>(i)).AsAggr()).size()) == count[1]);
    if (!grid) Refuse(_instance, "rows of poles or weights of unequal lengths");
    knotCount[0] = static_cast<int>(FlatKnots(_instance, "U_KNOTS", "U_MULTIPLICITIES").size());
    knotCount[1] = static_cast<int>(FlatKnots(_instance, "V_KNOTS", "V_MULTIPLICITIES").size());
    rational = static_cast<short>(_instance->IsKindOf("RATIONAL_B_SPLINE_SURFACE") ? 1 : 0);
    periodic[0] = periodic[1] = 0;
    closed[0] = static_cast<short>(FlagOf(_instance, "U_CLOSED", false) ? 1 : 0);
    closed[1] = static_cast<short>(FlagOf(_instance, "V_CLOSED", false) ? 1 : 0);
    reserved = 0;
  }
  void GetBSplineData(int pointCount, int uKnotCount, int vKnotCount, int weightCount, double* points,
                      double* uKnots, double* vKnots, double* weights) override {
    const std::vector<std::vector<SdaiAppInstance*>> rows = Rows();
    const int nu = static_cast<int>(rows.size());
    SdaiAggrInstance* wrows = _instance->TestAttr("WEIGHTS_DATA") ? _instance->GetAttr("WEIGHTS_DATA").AsAggr() : nullptr;
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < static_cast<int>(rows[static_cast<size_t>(i)].size()); ++j) {
        const int k = i + j * nu;
        if (k < pointCount) Put(PointOf(rows[static_cast<size_t>(i)][static_cast<size_t>(j)], _length), points + 3 * k);
        if (k < weightCount) {
          const std::vector<double> w = RealsOf(wrows ? wrows->GetMember(i).AsAggr() : nullptr);
          weights[k] = j < static_cast<int>(w.size()) ? w[static_cast<size_t>(j)] : 1.0;
        }
      }
    const std::vector<double> u = FlatKnots(_instance, "U_KNOTS", "U_MULTIPLICITIES"),
                              v = FlatKnots(_instance, "V_KNOTS", "V_MULTIPLICITIES");
    for (int i = 0; i < uKnotCount && i < static_cast<int>(u.size()); ++i) uKnots[i] = u[static_cast<size_t>(i)];
    for (int i = 0; i < vKnotCount && i < static_cast<int>(v.size()); ++i) vKnots[i] = v[static_cast<size_t>(i)];
  }

 private:
  std::vector<std::vector<SdaiAppInstance*>> Rows() const {
    std::vector<std::vector<SdaiAppInstance*>> rows;
    SdaiAggrInstance* a =
        _instance->TestAttr("CONTROL_POINTS_LIST") ? _instance->GetAttr("CONTROL_POINTS_LIST").AsAggr() : nullptr;
    for (long i = 0; a && i < a->GetMemberCount(); ++i) {
      SdaiAggrInstance* row = a->GetMember(i).AsAggr();
      std::vector<SdaiAppInstance*> r;
      for (long j = 0; row && j < row->GetMemberCount(); ++j) r.push_back(row->GetMember(j).AsInstance());
      rows.push_back(r);
    }
    return rows;
  }
};

// A RECTANGULAR_TRIMMED_SURFACE: the reader of its basis surface with the
// rectangle in our units. A pair read against its sense is exchanged; an
// angle pair decreasing across 2 pi wraps by a turn; a pair still not
// increasing, or a latitude beyond a pole, refuses the trimmed surface: a
// refused reader takes its place.
KROBaseUnknown* MakeTrimmedSurface(SdaiAppInstance* instance, double angle, double length) {
  NestingGuard guard;
  SdaiAppInstance* basis = Ref(instance, "BASIS_SURFACE");
  if (guard.TooDeep()) return nullptr;
  KROBaseUnknown_var reader = basis ? InternalMapping()->Construct(basis, angle, length) : KROBaseUnknown_var();
  if (reader.IsNull()) return nullptr;
  if (auto* limits = dynamic_cast<SurfaceLimits*>(reader.get())) {
    auto pair = [&](const char* a1, const char* a2, const char* sense, const ParamRule& rule, double& p1, double& p2) {
      p1 = NeedReal(instance, a1) * rule.factor;
      p2 = NeedReal(instance, a2) * rule.factor;
      if (!FlagOf(instance, sense)) std::swap(p1, p2);
      if (rule.turns && p2 < p1) p2 += 2 * M_PI;
      // A latitude within the poles (a unit's rounding at a pole let in).
      if (rule.latitude) {
        if (p1 < -M_PI / 2 - KROEpsilon || p2 > M_PI / 2 + KROEpsilon) return false;
        p1 = std::max(p1, -M_PI / 2);
        p2 = std::min(p2, M_PI / 2);
      }
      return p1 < p2;
    };
    Rectangle r;
    r.set = true;
    const char* refused = nullptr;
    KRO_TRY {
      if (!pair("U1", "U2", "USENSE", limits->URule(), r.u1, r.u2) ||
          !pair("V1", "V2", "VSENSE", limits->VRule(), r.v1, r.v2))
        refused = "a rectangle that bounds nothing";
    }
    KRO_CATCH(KROError, e) { refused = "a rectangle that cannot be evaluated"; }
    KRO_ENDTRY
    if (refused) {
      KROStepTraceLine(8, "KROStepImpSurface::SetParameterRelimitation: bad parameter values\n");
      return new RefusedSurface(instance, angle, length, refused);
    }
    limits->SetRectangle(r);
  }
  reader->AddRef();
  return reader.get();
}

// ---- topology

class VertexReader : public Reader<KROIExchangeVertex> {
 public:
  using Reader::Reader;
  void GetPoint(double xyz[3]) override { Put(PointOf(Need(_instance, "VERTEX_GEOMETRY"), _length), xyz); }
};

class EdgeReader : public Reader<KROIExchangeEdge> {
 public:
  using Reader::Reader;
  KROIExchangeCurve_var GetCurve() override { return KROIExchangeCurve_var(Sub(Ref(_instance, "EDGE_GEOMETRY")).get()); }
  KROIExchangeVertex_var GetStartVertex() override {
    return KROIExchangeVertex_var(Sub(Ref(_instance, "EDGE_START")).get());
  }
  KROIExchangeVertex_var GetEndVertex() override { return KROIExchangeVertex_var(Sub(Ref(_instance, "EDGE_END")).get()); }
  int IsParamReversed() override { return FlagOf(_instance, "SAME_SENSE") ? 0 : 1; }
};

// An oriented edge; reversed once more when its loop is read against its bound.
class EdgeUseReader : public Reader<KROIExchangeEdgeUse> {
 public:
  using Reader::Reader;
  void Flip() { _flip = !_flip; }
  KROIExchangeEdge_var GetEdge() override { return KROIExchangeEdge_var(Sub(Ref(_instance, "EDGE_ELEMENT")).get()); }
  int IsReversed() override { return FlagOf(_instance, "ORIENTATION") == _flip ? 1 : 0; }
  KROIExchangePCurve_var GetPCurve() override { return KROIExchangePCurve_var(); }
  HRESULT GetUseFlag(int* flag) override {
    if (flag) *flag = 0;
    return S_OK;
  }

 private:
  bool _flip = false;
};

// An edge loop; a bound read against its ORIENTATION reverses the order
// and the sense of its uses.
class LoopReader : public Reader<KROIExchangeLoop> {
 public:
  using Reader::Reader;
  void SetBound(bool outer, bool orientation) {
    _outer = outer;
    _orientation = orientation;
  }
  HRESULT IsOuterLoop(short* outer) override {
    if (!outer) return E_FAIL;
    *outer = static_cast<short>(_outer ? 1 : 0);
    return S_OK;
  }
  KROListValKROIExchangeEdgeUse_var* EnumEdgeUses() override {
    std::vector<SdaiAppInstance*> uses = RefsOf(_instance, "EDGE_LIST");
    if (uses.empty()) return nullptr;
    if (!_orientation) std::reverse(uses.begin(), uses.end());
    auto* list = new KROListValKROIExchangeEdgeUse_var;
    for (SdaiAppInstance* u : uses) {
      auto* use = new EdgeUseReader(u, _angle, _length);
      if (!_orientation) use->Flip();
      list->Append(KROIExchangeEdgeUse_var(static_cast<KROBaseUnknown*>(use)));
      use->Release();
    }
    return list;
  }
  KROListValKROIExchangeEdge_var* EnumEdges() override {
    auto* list = new KROListValKROIExchangeEdge_var;
    for (SdaiAppInstance* u : RefsOf(_instance, "EDGE_LIST"))
      list->Append(KROIExchangeEdge_var(Sub(Ref(u, "EDGE_ELEMENT")).get()));
    return list;
  }

 private:
  bool _outer = false, _orientation = true;
};

// A whole sphere that no edge bounds (a face of vertex loops alone, as some
// systems write a ball) is read as bounded by its seam: the half meridian
// from its south pole to its north pole in the plane of its axis and
// reference direction, run up and down again. These readers stand for the
// seam, its poles and that loop; they name the face.
struct Seam {
  KROMathPoint centre;
  KROMathVector axis, ref;
  double radius = 0;
};

class SeamVertex : public Reader<KROIExchangeVertex> {
 public:
  SeamVertex(SdaiAppInstance* face, double angle, double length, const KROMathPoint& p)
      : Reader(face, angle, length), _p(p) {}
  void GetPoint(double xyz[3]) override { Put(_p, xyz); }

 private:
  KROMathPoint _p;
};

// The meridian circle: centred on the sphere, about -(axis ^ ref), from ref.
class SeamCircle : public Reader<KROIExchangeCircle> {
 public:
  SeamCircle(SdaiAppInstance* face, double angle, double length, const Seam& seam)
      : Reader(face, angle, length), _seam(seam) {}
  void GetParamExtents(double& t1, double& t2) override { t1 = 0, t2 = 2 * M_PI; }
  void GetCircleData(double centre[3], double axis[3], double& radius) override {
    Put(_seam.centre, centre);
    Put((_seam.axis ^ _seam.ref) * -1.0, axis);
    radius = _seam.radius;
  }
  void GetCircleInfo(double ref[3]) override { Put(_seam.ref, ref); }

 private:
  Seam _seam;
};

class SeamEdge : public Reader<KROIExchangeEdge> {
 public:
  SeamEdge(SdaiAppInstance* face, double angle, double length, const Seam& seam)
      : Reader(face, angle, length), _seam(seam) {}
  KROIExchangeCurve_var GetCurve() override { return Own<KROIExchangeCurve_var>(new SeamCircle(_instance, _angle, _length, _seam)); }
  KROIExchangeVertex_var GetStartVertex() override { return Pole(-1.0); }
  KROIExchangeVertex_var GetEndVertex() override { return Pole(1.0); }
  int IsParamReversed() override { return 0; }

  // A new reader held by a handle alone.
  template <class H, class R>
  static H Own(R* reader) {
    H handle(static_cast<KROBaseUnknown*>(reader));
    reader->Release();
    return handle;
  }

 private:
  KROIExchangeVertex_var Pole(double side) {
    return Own<KROIExchangeVertex_var>(
        new SeamVertex(_instance, _angle, _length, _seam.centre + _seam.axis * (side * _seam.radius)));
  }
  Seam _seam;
};

class SeamUse : public Reader<KROIExchangeEdgeUse> {
 public:
  SeamUse(SdaiAppInstance* face, double angle, double length, const Seam& seam, bool reversed)
      : Reader(face, angle, length), _seam(seam), _reversed(reversed) {}
  KROIExchangeEdge_var GetEdge() override {
    return SeamEdge::Own<KROIExchangeEdge_var>(new SeamEdge(_instance, _angle, _length, _seam));
  }
  int IsReversed() override { return _reversed ? 1 : 0; }
  KROIExchangePCurve_var GetPCurve() override { return KROIExchangePCurve_var(); }
  HRESULT GetUseFlag(int* flag) override {
    if (flag) *flag = 0;
    return S_OK;
  }

 private:
  Seam _seam;
  bool _reversed;
};

class SeamLoop : public Reader<KROIExchangeLoop> {
 public:
  SeamLoop(SdaiAppInstance* face, double angle, double length, const Seam& seam)
      : Reader(face, angle, length), _seam(seam) {}
  HRESULT IsOuterLoop(short* outer) override {
    if (!outer) return E_FAIL;
    *outer = 1;
    return S_OK;
  }
  KROListValKROIExchangeEdgeUse_var* EnumEdgeUses() override {
    auto* list = new KROListValKROIExchangeEdgeUse_var;
    for (bool reversed : {false, true})
      list->Append(SeamEdge::Own<KROIExchangeEdgeUse_var>(new SeamUse(_instance, _angle, _length, _seam, reversed)));
    return list;
  }
  KROListValKROIExchangeEdge_var* EnumEdges() override {
    auto* list = new KROListValKROIExchangeEdge_var;
    list->Append(SeamEdge::Own<KROIExchangeEdge_var>(new SeamEdge(_instance, _angle, _length, _seam)));
    return list;
  }

 private:
  Seam _seam;
};

// A face; read with the opposite sense when its shell is.
class FaceReader : public Reader<KROIExchangeFace> {
 public:
  using Reader::Reader;
  void Flip() { _flip = !_flip; }
  KROListValKROIExchangeLoop_var* EnumLoops() override {
    std::vector<SdaiAppInstance*> bounds = RefsOf(_instance, "BOUNDS");
    if (bounds.empty()) return nullptr;
    std::stable_partition(bounds.begin(), bounds.end(),
                          [](SdaiAppInstance* b) { return b && b->IsKindOf("FACE_OUTER_BOUND"); });
    // Other systems often bound faces by FACE_BOUNDs alone: a lone edge loop
    // is then the outer one; among several, the builder tells the outer one
    // by its extent on the surface. A sphere bounded by vertex loops alone
    // is bounded by its seam.
    int edgeLoops = 0;
    for (SdaiAppInstance* b : bounds) {
      SdaiAppInstance* loop = Ref(b, "BOUND");
      if (loop && loop->IsKindOf("EDGE_LOOP")) ++edgeLoops;
    }
    auto* list = new KROListValKROIExchangeLoop_var;
    SdaiAppInstance* surface = Ref(_instance, "FACE_GEOMETRY");
    if (edgeLoops == 0 && surface && surface->IsKindOf("SPHERICAL_SURFACE")) {
      const Axes a = AxesOf(Need(surface, "POSITION"), _length);
      const Seam seam{a.origin, a.z, a.x, NeedLength(surface, "RADIUS", _length)};
      list->Append(SeamEdge::Own<KROIExchangeLoop_var>(new SeamLoop(_instance, _angle, _length, seam)));
      return list;
    }
    for (SdaiAppInstance* b : bounds) {
      SdaiAppInstance* loop = Ref(b, "BOUND");
      if (!loop || !loop->IsKindOf("EDGE_LOOP")) continue;
      auto* reader = new LoopReader(loop, _angle, _length);
      reader->SetBound(b->IsKindOf("FACE_OUTER_BOUND") != 0 || edgeLoops == 1, FlagOf(b, "ORIENTATION") != _flip);
      list->Append(KROIExchangeLoop_var(static_cast<KROBaseUnknown*>(reader)));
      reader->Release();
    }
    return list;
  }
  KROIExchangeSurface_var GetSurface() override {
    return KROIExchangeSurface_var(Sub(Ref(_instance, "FACE_GEOMETRY")).get());
  }
  // The face's normal against its surface's as the modeler holds it: on a
  // surface of revolution ISO's normal is the opposite of the modeler's.
  int IsParamReversed() override {
    bool reversed = FlagOf(_instance, "SAME_SENSE") == _flip;
    SdaiAppInstance* s = Ref(_instance, "FACE_GEOMETRY");
    if (s && s->IsKindOf("SURFACE_OF_REVOLUTION")) reversed = !reversed;
    return reversed ? 1 : 0;
  }

 private:
  bool _flip = false;
};

// A shell; an ORIENTED_CLOSED_SHELL of ORIENTATION .F. turns its faces over.
class ShellReader : public Reader<KROIExchangeShell> {
 public:
  using Reader::Reader;
  KROListValKROIExchangeFace_var* EnumFaces() override {
    SdaiAppInstance* shell = _instance;
    bool flip = false;
    if (shell->IsKindOf("ORIENTED_CLOSED_SHELL")) {
      flip = !FlagOf(shell, "ORIENTATION");
      shell = Ref(shell, "CLOSED_SHELL_ELEMENT");
    }
    auto* list = new KROListValKROIExchangeFace_var;
    for (SdaiAppInstance* f : RefsOf(shell, "CFS_FACES")) {
      KROBaseUnknown_var r = Sub(f);
      if (auto* face = dynamic_cast<FaceReader*>(r.get())) {
        if (flip) face->Flip();
        list->Append(KROIExchangeFace_var(r.get()));
      }
    }
    return list;
  }
};

class BrepReader : public Reader<KROIExchangeVolume> {
 public:
  using Reader::Reader;
  KROListValKROIExchangeShell_var* EnumShells() override {
    auto* list = new KROListValKROIExchangeShell_var;
    std::vector<SdaiAppInstance*> shells{Ref(_instance, "OUTER")};
    if (_instance->IsKindOf("BREP_WITH_VOIDS"))
      for (SdaiAppInstance* v : RefsOf(_instance, "VOIDS")) shells.push_back(v);
    for (SdaiAppInstance* s : shells) {
      KROIExchangeShell_var shell(Sub(s).get());
      if (!shell.IsNull()) list->Append(shell);
    }
    return list;
  }
};

std::unique_ptr<KROStepMapping>& ReadMap() {
  static std::unique_ptr<KROStepMapping> map;
  return map;
}

}  // namespace

KROStepImpElement* KROStepImpElementOf(KROBaseUnknown* reader) { return dynamic_cast<KROStepImpElement*>(reader); }

void InitializeInternalMapping() {
  auto map = std::make_unique<KROStepMapping>();
  const struct {
    const char* entity;
    KROStepReaderFactory factory;
  } rows[] = {
      {"CARTESIAN_POINT", Make<PointReader>},
      {"LINE", Make<LineReader>},
      {"CIRCLE", Make<CircleReader>},
      {"ELLIPSE", Make<EllipseReader>},
      {"B_SPLINE_CURVE_WITH_KNOTS", Make<BSplineCurveReader>},
      {"BOUNDED_CURVE+B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
       "CURVE+REPRESENTATION_ITEM",
       Make<BSplineCurveReader>},
      {"TRIMMED_CURVE", MakeTrimmed},
      {"SURFACE_CURVE", MakeSurfaceCurve},
      {"SEAM_CURVE", MakeSurfaceCurve},
      {"INTERSECTION_CURVE", MakeSurfaceCurve},
      {"BOUNDED_SURFACE_CURVE", MakeSurfaceCurve},
      {"PLANE", Make<PlaneReader>},
      {"CONICAL_SURFACE", Make<ConeReader>},
      {"CYLINDRICAL_SURFACE", Make<CylinderReader>},
      {"SPHERICAL_SURFACE", Make<SphereReader>},
      {"TOROIDAL_SURFACE", Make<TorusReader>},
      {"SURFACE_OF_REVOLUTION", Make<RevolutionReader>},
      {"SURFACE_OF_LINEAR_EXTRUSION", Make<ExtrusionReader>},
      {"B_SPLINE_SURFACE_WITH_KNOTS", Make<BSplineSurfaceReader>},
      {"BOUNDED_SURFACE+B_SPLINE_SURFACE+B_SPLINE_SURFACE_WITH_KNOTS+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
       "SURFACE+REPRESENTATION_ITEM+SURFACE",
       Make<BSplineSurfaceReader>},
      {"RECTANGULAR_TRIMMED_SURFACE", MakeTrimmedSurface},
      {"MANIFOLD_SOLID_BREP", Make<BrepReader>},
      {"BREP_WITH_VOIDS", Make<BrepReader>},
      {"SHELL", Make<ShellReader>},
      {"OPEN_SHELL", Make<ShellReader>},
      {"CLOSED_SHELL", Make<ShellReader>},
      {"ORIENTED_CLOSED_SHELL", Make<ShellReader>},
      {"ADVANCED_FACE", Make<FaceReader>},
      {"EDGE_LOOP", Make<LoopReader>},
      {"ORIENTED_EDGE", Make<EdgeUseReader>},
      {"EDGE_CURVE", Make<EdgeReader>},
      {"VERTEX_POINT", Make<VertexReader>},
  };
  for (const auto& r : rows) map->Add(new KROStepConstructor(KROUnicodeString(r.entity), r.factory));
  ReadMap() = std::move(map);
}

KROStepMapping* InternalMapping() {
  if (!ReadMap()) InitializeInternalMapping();
  return ReadMap().get();
}
