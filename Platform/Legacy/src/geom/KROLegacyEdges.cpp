// Geometry of older edges on their supports: the support evaluated at its
// older parameters, the edge's pcurve lifted onto it (ends, iso test,
// length), the pcurve re-expressed in given parameter ranges and as
// polynomial arcs per support patch, and the 3D curve chained to the edge.
//
// Older parameters of the supports: a plane's are its own coordinates along
// its two directions; a sphere, cylinder, cone or torus has (s, t) in
// [0, 1] x [0, 1], linear in its angles and along its axis (s the angle
// about the axis over the limits of request 52, t along the axis from the
// first axis point, or the sphere's angle from the pole, or the torus's
// second angle); a polynomial surface of NCU x NCV patches has u in
// [0, NCU] and v in [0, NCV], patch (i, j) over [i - 1, i] x [j - 1, j]; a
// NURBS surface its own knot parameters.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROError.h"
#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROKernelTolerances.h"
#include "KROKnotVector.h"
#include "KROLegacyForms.h"
#include "KROLegacyUseEval.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROMathConstants.h"
#include "store/KROLegacyWorkAreas.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

using Vec = std::array<double, 3>;

Vec Add(const Vec& a, const Vec& b, double k = 1) { return {a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]}; }
Vec Scale(const Vec& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec At(const double* p) { return {p[0], p[1], p[2]}; }

// An orthonormal frame: z along axis, x the part of reference
// perpendicular to it, y = z ^ x. False when either is degenerate.
bool Frame(const Vec& axis, const Vec& reference, Vec& x, Vec& y, Vec& z) {
  const double nz = Norm(axis);
  if (!(nz > KROEpsg)) return false;
  z = Scale(axis, 1 / nz);
  x = Add(reference, z, -Dot(reference, z));
  const double nx = Norm(x);
  if (!(nx > KROEpsg * std::max(1.0, Norm(reference)))) return false;
  x = Scale(x, 1 / nx);
  y = Cross(z, x);
  return true;
}

// Point and first derivatives of a support at older parameters (s, t).
struct SurfacePoint {
  Vec p{}, ds{}, dt{};
};

// A support ready for evaluation.
class Support {
 public:
  // 0 or the error word.
  int32_t Load(const Element& e) {
    _kind = -1;
    if (e.userType == KROLegacyPlane) {
      if (e.record.size() < 9) return KROLegacyErrRecordSize;
      const std::vector<double>& r = e.record;
      _o = {r[0], r[3], r[6]};
      _x = {r[1], r[4], r[7]};
      _y = {r[2], r[5], r[8]};
      _kind = kPlane;
      return KROLegacyOk;
    }
    if (e.userType == KROLegacyNurbsSurface) {
      kro_legacy::NurbsSurfaceData s;
      if (int32_t err = kro_legacy::ReadNurbsSurface(e.record, s)) return err;
      try {
        _nurbs.reset(new KROFrFNurbsBipar(kro_legacy::SurfaceForm(s)));
      } catch (const KROErrorThrow&) {
        return KROLegacyErrKnots;
      }
      _kind = kNurbs;
      return KROLegacyOk;
    }
    if (e.userType != KROLegacySurface) return KROLegacyErrWrongType;
    const int32_t kind = kro_legacy::SurfaceKind(e);
    const std::vector<double>& r = e.record;
    if (kind == KROLegacyPolynomialSurface) {
      if (r.size() < 4) return KROLegacyErrRecordSize;
      _patches[0] = static_cast<int>(r[0]);
      _patches[1] = static_cast<int>(r[1]);
      _degree[0] = static_cast<int>(r[2]);
      _degree[1] = static_cast<int>(r[3]);
      const size_t per = static_cast<size_t>((_degree[0] + 1) * (_degree[1] + 1) * 3);
      if (_patches[0] < 1 || _patches[1] < 1 || r.size() != 4 + per * static_cast<size_t>(_patches[0] * _patches[1]))
        return KROLegacyErrRecordSize;
      _coefficients = &r[4];
      _kind = kPolynomial;
      return KROLegacyOk;
    }
    if (kind < KROLegacySphere || kind > KROLegacyTorus) return KROLegacyErrWrongType;
    if (r.size() != 12 || e.Extras().limits.size() != 4) return KROLegacyErrRecordSize;
    const std::vector<double>& l = e.Extras().limits;
    _a0 = l[0];
    _da = l[1] - l[0];
    _kind = kind;
    switch (kind) {
      case KROLegacyCylinder:
      case KROLegacyCone: {
        _o = At(&r[1]);
        _axis = Add(At(&r[4]), _o, -1);
        _r0 = r[7];
        _dr = kind == KROLegacyCone ? r[8] - r[7] : 0.0;
        if (!Frame(_axis, At(&r[9]), _x, _y, _z)) return KROLegacyErrDirection;
        return KROLegacyOk;
      }
      case KROLegacySphere:
        _o = At(&r[1]);
        _r0 = r[4];
        _b0 = l[2];
        _db = l[3] - l[2];
        if (!Frame(At(&r[6]), At(&r[9]), _x, _y, _z)) return KROLegacyErrDirection;
        return KROLegacyOk;
      default: {  // torus
        _o = At(&r[1]);
        _r0 = r[4];
        _major = r[5];
        _b0 = l[2];
        _db = l[3] - l[2];
        const Vec q = Add(At(&r[9]), _o, -1);
        _sense = Norm(q) < _major ? -1.0 : 1.0;
        if (!Frame(At(&r[6]), q, _x, _y, _z)) return KROLegacyErrDirection;
        return KROLegacyOk;
      }
    }
  }

  bool IsPolynomial() const { return _kind == kPolynomial; }
  // The older parameters' box (s0, s1, t0, t1): a polynomial surface's
  // patch counts, a NURBS surface's knot ranges, a plane's none (infinite
  // both ways), 0 to 1 elsewhere; and its closure per direction (a full
  // turn of a surface of revolution's angle).
  void ParamBox(double box[4], int closed[2]) const {
    box[0] = box[2] = 0;
    box[1] = box[3] = 1;
    closed[0] = closed[1] = 0;
    const double turn = 2 * M_PI;
    auto full = [turn](double d) { return std::fabs(std::fabs(d) - turn) <= turn * kro_tol::kRelativeRounding; };
    switch (_kind) {
      case kPlane:
        box[0] = box[2] = -KROMathInfinite;
        box[1] = box[3] = KROMathInfinite;
        break;
      case kPolynomial:
        box[1] = _patches[0];
        box[3] = _patches[1];
        break;
      case kNurbs: {
        const KROKnotVector u = _nurbs->GetUKnotVector(), v = _nurbs->GetVKnotVector();
        box[0] = u.GetKnot(1);
        box[1] = u.GetKnot(u.GetNbKnots());
        box[2] = v.GetKnot(1);
        box[3] = v.GetKnot(v.GetNbKnots());
        break;
      }
      case KROLegacyCylinder:
      case KROLegacyCone:
        closed[0] = full(_da);
        break;
      case KROLegacySphere:
        closed[0] = full(_da);
        break;
      case KROLegacyTorus:
        closed[0] = full(_da);
        closed[1] = full(_db);
        break;
      default:
        break;
    }
  }
  int Patches(int direction) const { return _patches[direction]; }
  // The older parameters along direction (0 first, 1 second) where the
  // support's pieces meet: a polynomial surface's patch borders, a NURBS
  // surface's interior knots below C2 (where its translation is cut);
  // none elsewhere.
  std::vector<double> Borders(int direction) const {
    std::vector<double> borders;
    if (_kind == kPolynomial)
      for (int k = 1; k < _patches[direction]; ++k) borders.push_back(k);
    if (_kind == kNurbs) {
      const KROKnotVector k = direction == 0 ? _nurbs->GetUKnotVector() : _nurbs->GetVKnotVector();
      for (int i = 2; i < k.GetNbKnots(); ++i)
        if (k.GetKnotMultiplicity(i) > k.GetDegree() - 2) borders.push_back(k.GetKnot(i));
    }
    return borders;
  }

  // At older parameters (global patch parameters on a polynomial surface).
  SurfacePoint Eval(double s, double t) const {
    if (_kind == kPolynomial) {
      const int p = std::min(std::max(static_cast<int>(std::floor(s)), 0), _patches[0] - 1);
      const int q = std::min(std::max(static_cast<int>(std::floor(t)), 0), _patches[1] - 1);
      return EvalPatch(p * 1 + q * _patches[0] + 1, s - p, t - q);
    }
    return EvalPatch(1, s, t);
  }

  // On a polynomial surface, at local parameters of patch (from 1, U index
  // inner); elsewhere the patch is not read.
  SurfacePoint EvalPatch(int patch, double s, double t) const {
    SurfacePoint r;
    switch (_kind) {
      case kPlane:
        r.p = Add(Add(_o, _x, s), _y, t);
        r.ds = _x;
        r.dt = _y;
        break;
      case kNurbs: {
        double p[3], du[3], dv[3];
        _nurbs->Evaluate(s, t, p, du, dv);
        r.p = At(p);
        r.ds = At(du);
        r.dt = At(dv);
        break;
      }
      case kPolynomial: {
        const int ou = _degree[0] + 1, ov = _degree[1] + 1;
        const double* c = _coefficients + static_cast<size_t>(patch - 1) * static_cast<size_t>(ou * ov * 3);
        for (int j = 0; j < ov; ++j)
          for (int i = 0; i < ou; ++i) {
            const double* x = c + (j * ou + i) * 3;
            const double si = std::pow(s, i), tj = std::pow(t, j);
            const double dsi = i ? i * std::pow(s, i - 1) : 0.0, dtj = j ? j * std::pow(t, j - 1) : 0.0;
            for (int k = 0; k < 3; ++k) {
              r.p[k] += x[k] * si * tj;
              r.ds[k] += x[k] * dsi * tj;
              r.dt[k] += x[k] * si * dtj;
            }
          }
        break;
      }
      case KROLegacyCylinder:
      case KROLegacyCone: {
        const double a = _a0 + s * _da, rho = _r0 + t * _dr;
        const Vec radial = Add(Scale(_x, std::cos(a)), _y, std::sin(a));
        const Vec turn = Add(Scale(_x, -std::sin(a)), _y, std::cos(a));
        r.p = Add(Add(_o, _axis, t), radial, rho);
        r.ds = Scale(turn, _da * rho);
        r.dt = Add(_axis, radial, _dr);
        break;
      }
      case KROLegacySphere: {
        const double a = _a0 + s * _da, b = _b0 + t * _db;
        const Vec radial = Add(Scale(_x, std::cos(a)), _y, std::sin(a));
        const Vec turn = Add(Scale(_x, -std::sin(a)), _y, std::cos(a));
        r.p = Add(_o, Add(Scale(radial, std::sin(b)), _z, std::cos(b)), _r0);
        r.ds = Scale(turn, _da * _r0 * std::sin(b));
        r.dt = Scale(Add(Scale(radial, std::cos(b)), _z, -std::sin(b)), _db * _r0);
        break;
      }
      case KROLegacyTorus: {
        const double a = _a0 + s * _da, b = _b0 + t * _db;
        const Vec radial = Add(Scale(_x, std::cos(a)), _y, std::sin(a));
        const Vec turn = Add(Scale(_x, -std::sin(a)), _y, std::cos(a));
        const double minor = _sense * _r0;
        r.p = Add(Add(_o, radial, _major + minor * std::cos(b)), _z, minor * std::sin(b));
        r.ds = Scale(turn, _da * (_major + minor * std::cos(b)));
        r.dt = Scale(Add(Scale(radial, -std::sin(b)), _z, std::cos(b)), _db * minor);
        break;
      }
      default:
        break;
    }
    return r;
  }

 private:
  static constexpr int kPlane = 100, kNurbs = 101, kPolynomial = 102;
  int _kind = -1;
  Vec _o{}, _x{}, _y{}, _z{}, _axis{};
  double _a0 = 0, _da = 0, _b0 = 0, _db = 0, _r0 = 0, _dr = 0, _major = 0, _sense = 1;
  int _patches[2] = {1, 1};
  int _degree[2] = {0, 0};
  const double* _coefficients = nullptr;
  std::unique_ptr<KROFrFNurbsBipar> _nurbs;
};

// A 3D curve element ready for evaluation: a line, circle, ellipse,
// polynomial curve (parabola and hyperbola included) or NURBS curve, over
// its own parameter range.
class Curve3 {
 public:
  // 0 or the error word.
  int32_t Load(const Element& e) {
    const std::vector<double>& r = e.record;
    _type = e.userType;
    switch (e.userType) {
      case KROLegacyLine:
        if (r.size() != 8) return KROLegacyErrRecordSize;
        _t0 = r[0];
        _t1 = r[1];
        _x = At(&r[2]);
        _o = At(&r[5]);
        return KROLegacyOk;
      case KROLegacyCircle:
      case KROLegacyEllipse: {
        const bool circle = e.userType == KROLegacyCircle;
        if (r.size() != (circle ? 15u : 17u)) return KROLegacyErrRecordSize;
        Vec x = {r[1], r[4], r[7]}, y = {r[2], r[5], r[8]};
        if (!(Norm(x) > KROEpsg) || !(Norm(y) > KROEpsg)) return KROLegacyErrDirection;
        x = Scale(x, 1 / Norm(x));
        y = Add(y, x, -Dot(y, x));
        if (!(Norm(y) > KROEpsg)) return KROLegacyErrDirection;
        y = Scale(y, 1 / Norm(y));
        _o = At(&r[9]);
        _a = r[12];
        _b = circle ? r[12] : r[13];
        const double rot = circle ? 0.0 : r[14];
        _x = Add(Scale(x, std::cos(rot)), y, std::sin(rot));
        _y = Add(Scale(x, -std::sin(rot)), y, std::cos(rot));
        _t0 = r[circle ? 13 : 15] * KRODegreeToRadian;
        _t1 = r[circle ? 14 : 16] * KRODegreeToRadian;
        return KROLegacyOk;
      }
      case KROLegacyPolynomialCurve:
      case KROLegacyParabola:
      case KROLegacyHyperbola:
        if (r.size() < 2) return KROLegacyErrRecordSize;
        _arcs = static_cast<int>(r[0]);
        _degree = static_cast<int>(r[1]);
        if (_arcs < 1 || _degree < 1 ||
            r.size() != 2 + static_cast<size_t>(_arcs) * static_cast<size_t>(_degree + 1) * 3)
          return KROLegacyErrRecordSize;
        _coefficients = &r[2];
        _t0 = 0;
        _t1 = _arcs;
        return KROLegacyOk;
      case KROLegacyNurbsCurve: {
        kro_legacy::NurbsCurveData d;
        if (int32_t err = kro_legacy::ReadNurbsCurve(r, 3, d)) return err;
        try {
          _nurbs.reset(new KROFrFNurbsMultiForm(kro_legacy::CurveForm(d, 3)));
          _nurbs->SetLimits(d.start, d.end);
          _nurbs->GetLimits(_t0, _t1);
        } catch (const KROErrorThrow&) {
          return KROLegacyErrKnots;
        }
        return KROLegacyOk;
      }
      default:
        return KROLegacyErrWrongType;
    }
  }

  void Range(double& t0, double& t1) const {
    t0 = _t0;
    t1 = _t1;
  }
  // Where the curve may be less smooth: its arcs' and knots' ends.
  std::vector<double> Breaks() const {
    std::vector<double> b;
    if (_coefficients)
      for (int i = 1; i < _arcs; ++i) b.push_back(i);
    if (_nurbs) {
      const KROKnotVector knots = _nurbs->GetKnotVector();
      for (double k : knots.GetKnots())
        if (k > _t0 && k < _t1) b.push_back(k);
    }
    return b;
  }

  Vec Point(double t, Vec* derivative = nullptr) const {
    Vec p{}, d{};
    switch (_type) {
      case KROLegacyLine:
        p = Add(_o, _x, t);
        d = _x;
        break;
      case KROLegacyCircle:
      case KROLegacyEllipse:
        p = Add(Add(_o, _x, _a * std::cos(t)), _y, _b * std::sin(t));
        d = Add(Scale(_x, -_a * std::sin(t)), _y, _b * std::cos(t));
        break;
      case KROLegacyNurbsCurve: {
        double x[3], dx[3];
        _nurbs->Evaluate(t, x, dx);
        p = At(x);
        d = At(dx);
        break;
      }
      default: {
        const int arc = std::min(std::max(static_cast<int>(std::floor(t)), 0), _arcs - 1);
        const double s = t - arc;
        const double* c = _coefficients + static_cast<size_t>(arc) * static_cast<size_t>(_degree + 1) * 3;
        for (int i = _degree; i >= 0; --i)
          for (int k = 0; k < 3; ++k) {
            d[k] = d[k] * s + p[k];
            p[k] = p[k] * s + c[i * 3 + k];
          }
        break;
      }
    }
    if (derivative) *derivative = d;
    return p;
  }

 private:
  int32_t _type = 0;
  double _t0 = 0, _t1 = 0, _a = 0, _b = 0;
  Vec _o{}, _x{}, _y{};
  int _arcs = 0, _degree = 0;
  const double* _coefficients = nullptr;
  std::unique_ptr<KROFrFNurbsMultiForm> _nurbs;
};

// The 3D curve chained to an edge (chain 124 to its record, 122 on to the
// first geometric element), 0 when none; the rings are bounded by the
// model's size.
int32_t ChainedCurve(const ModelStore& store, int32_t edge) {
  auto next = [&](int32_t at, int32_t chain) -> int32_t {
    const Element* x = const_cast<ModelStore&>(store).Find(at);
    if (!x) return 0;
    const auto link = x->chains.find(chain);
    return link == x->chains.end() ? 0 : link->second.next;
  };
  const size_t bound = store.elements.size() + 1;
  int32_t record = 0;
  size_t steps = 0;
  for (int32_t at = next(edge, KROLegacyChainEdge); at && at != edge && steps < bound;
       at = next(at, KROLegacyChainEdge), ++steps) {
    const Element* x = const_cast<ModelStore&>(store).Find(at);
    if (x && x->type != KROLegacyEdgeUse) {
      if (x->type > KROLegacyLastGeometryType) record = at;
      break;
    }
  }
  if (!record) return 0;
  steps = 0;
  for (int32_t at = next(record, KROLegacyChainMembers); at && at != record && steps < bound;
       at = next(at, KROLegacyChainMembers), ++steps) {
    const Element* x = const_cast<ModelStore&>(store).Find(at);
    if (x && x->type <= KROLegacyLastGeometryType) return at;
  }
  return 0;
}

// An older edge with its pcurve and support.
struct Edge {
  const Element* element = nullptr;
  const Element* support = nullptr;
  kro_legacy::NurbsCurveData data;
  Support surface;
  std::unique_ptr<KROFrFNurbsMultiForm> pcurve;
  // The edge's 3D geometry: its chained 3D curve when it has one, else its
  // pcurve on its support.
  Curve3 curve;
  bool hasCurve = false;

  // The pcurve's form is made when asked for, or when the edge has no 3D
  // curve (its 3D geometry is then the pcurve on its support); its record
  // is checked either way.
  int32_t Load(NOVRAModel* model, int32_t number, bool withPCurve = true) {
    int32_t error = 0;
    ModelStore* store = nullptr;
    element = kro_legacy::FindElement(model, number, error, &store);
    if (!element) return error;
    if (element->type != KROLegacyEdgeUse) return KROLegacyErrWrongType;
    support = store->Find(element->support);
    if (!support) return KROLegacyErrLink;
    if (int32_t e = kro_legacy::ReadNurbsCurve(element->record, 2, data)) return e;
    if (int32_t e = surface.Load(*support)) return e;
    if (const Element* c = store->Find(ChainedCurve(*store, number))) hasCurve = curve.Load(*c) == KROLegacyOk;
    if (!withPCurve && hasCurve) return KROLegacyOk;
    try {
      pcurve.reset(new KROFrFNurbsMultiForm(kro_legacy::CurveForm(data, 2)));
      pcurve->SetLimits(data.start, data.end);
    } catch (const KROErrorThrow&) {
      return KROLegacyErrKnots;
    }
    return KROLegacyOk;
  }

  // Older parameters and the 3D point (with its derivative along the
  // pcurve's parameter) at t.
  Vec Point(double t, Vec* derivative = nullptr) const {
    double uv[2], d[2];
    pcurve->Evaluate(t, uv, d);
    const SurfacePoint sp = surface.Eval(uv[0], uv[1]);
    if (derivative) *derivative = Add(Scale(sp.ds, d[0]), sp.dt, d[1]);
    return sp.p;
  }

  // The 3D geometry: range, breaks and point with derivative.
  void Range3(double& t0, double& t1) const {
    if (hasCurve)
      curve.Range(t0, t1);
    else
      pcurve->GetLimits(t0, t1);
  }
  std::vector<double> Breaks3() const {
    if (hasCurve) return curve.Breaks();
    double t0, t1;
    pcurve->GetLimits(t0, t1);
    std::vector<double> b;
    const KROKnotVector knots = pcurve->GetKnotVector();
    for (double k : knots.GetKnots())
      if (k > t0 && k < t1) b.push_back(k);
    return b;
  }
  Vec Point3(double t, Vec* derivative = nullptr) const {
    return hasCurve ? curve.Point(t, derivative) : Point(t, derivative);
  }
};

// Gauss-Legendre rule of 5 points on [-1, 1].
constexpr double kNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                              0.9061798459386640};
constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};

double SpeedIntegral(const Edge& edge, double a, double b) {
  double sum = 0;
  for (int i = 0; i < 5; ++i) {
    Vec d;
    edge.Point3((a + b) / 2 + (b - a) / 2 * kNodes[i], &d);
    sum += kWeights[i] * Norm(d);
  }
  return sum * (b - a) / 2;
}

// The most spans one length integration may halve into.
constexpr int kMaxLengthSpans = 1 << 16;

// Length over [a, b]: halves until the whole and the sum of its halves
// agree within tol (or the span is too short to halve further, or the
// budget of spans is spent).
double Length(const Edge& edge, double a, double b, double whole, double tol, int& budget) {
  const double m = (a + b) / 2;
  const double left = SpeedIntegral(edge, a, m), right = SpeedIntegral(edge, m, b);
  if (std::fabs(left + right - whole) <= tol || budget <= 0 || !(m > a && m < b)) return left + right;
  budget -= 2;
  return Length(edge, a, m, left, tol / 2, budget) + Length(edge, m, b, right, tol / 2, budget);
}

// Roots in (0, 1) of the polynomial whose Bezier coefficients on [a, b]
// are given: halved while the coefficients change sign, until the span is
// below the resolution of the parameter.
void BezierRoots(std::vector<double> c, double a, double b, std::vector<double>& roots, int depth) {
  bool below = false, above = false;
  double largest = 0;
  for (double x : c) {
    below = below || x <= 0;
    above = above || x >= 0;
    largest = std::max(largest, std::fabs(x));
  }
  if (!below || !above) return;
  // A stretch lying on the value (within rounding) is one crossing, and a
  // polynomial crosses a value at most degree times over: the halving
  // stays bounded.
  if (b - a < kro_tol::kCoordinateRounding || depth > 60 || largest <= kro_tol::kRelativeRounding) {
    if (roots.size() <= 2 * c.size()) roots.push_back((a + b) / 2);
    return;
  }
  if (roots.size() > 2 * c.size()) return;
  // de Casteljau at the middle.
  const size_t n = c.size();
  std::vector<double> left(n), right(n);
  for (size_t k = 0; k < n; ++k) {
    left[k] = c[0];
    right[n - 1 - k] = c[n - 1 - k];
    for (size_t i = 0; i + 1 < n - k; ++i) c[i] = (c[i] + c[i + 1]) / 2;
  }
  const double m = (a + b) / 2;
  BezierRoots(left, a, m, roots, depth + 1);
  BezierRoots(right, m, b, roots, depth + 1);
}

double Binomial(int n, int k) {
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// Parameters (in [0, 1]) where coordinate x of the arc (power coefficients
// of degree n, 2 values each) equals value.
std::vector<double> Crossings(const std::vector<double>& arc, int n, int x, double value) {
  std::vector<double> bezier(static_cast<size_t>(n + 1));
  for (int k = 0; k <= n; ++k) {
    double sum = 0;
    for (int i = 0; i <= k; ++i) sum += Binomial(k, i) / Binomial(n, i) * arc[static_cast<size_t>(2 * i + x)];
    bezier[static_cast<size_t>(k)] = sum - value;
  }
  std::vector<double> roots;
  BezierRoots(bezier, 0, 1, roots, 0);
  return roots;
}

int32_t Answer(int32_t& error, int32_t word) { return error = word; }

}  // namespace

int32_t ypreva(int32_t surface, int32_t patch, int32_t mode, const double params[2], int32_t count,
               double values[9], int32_t& error) {
  if (!params || !values || count < 1 || count > 3 || mode != 1) return Answer(error, KROLegacyErrArgument);
  std::fill(values, values + 3 * count, 0.0);
  int32_t err = 0;
  const Element* e = kro_legacy::FindElement(nullptr, surface, err);
  if (!e) return Answer(error, err);
  Support s;
  if ((err = s.Load(*e))) return Answer(error, err);
  if (s.IsPolynomial() && (patch < 1 || patch > s.Patches(0) * s.Patches(1))) return Answer(error, KROLegacyErrArgument);
  const SurfacePoint p = s.EvalPatch(patch, params[0], params[1]);
  const Vec* out[3] = {&p.p, &p.ds, &p.dt};
  for (int32_t i = 0; i < count; ++i) std::copy(out[i]->begin(), out[i]->end(), values + 3 * i);
  return Answer(error, KROLegacyOk);
}

int32_t isisop(int32_t edge, int32_t& isoKind, double& isoValue, double start[3], double middle[3], double end[3],
               int32_t& patch, int32_t& other, int32_t& error) {
  isoKind = 0;
  isoValue = 0;
  patch = other = 0;
  Edge e;
  if (int32_t err = e.Load(nullptr, edge)) return Answer(error, err);
  // Iso-parametric when every pole shares one older coordinate.
  const size_t n = static_cast<size_t>(e.data.poleCount);
  for (int x = 0; x < 2 && !isoKind; ++x) {
    double lo = e.data.poles[x], hi = lo, scale = 1;
    for (size_t i = 0; i < n; ++i) {
      lo = std::min(lo, e.data.poles[2 * i + x]);
      hi = std::max(hi, e.data.poles[2 * i + x]);
      scale = std::max(scale, std::fabs(e.data.poles[2 * i + 1 - x]));
    }
    if (hi - lo <= KROEpsg * scale) {
      isoKind = x + 1;
      isoValue = (lo + hi) / 2;
    }
  }
  double t0, t1;
  e.Range3(t0, t1);
  double* out[3] = {start, middle, end};
  for (int i = 0; i < 3; ++i) {
    const Vec p = e.Point3(t0 + (t1 - t0) * i / 2);
    if (out[i]) std::copy(p.begin(), p.end(), out[i]);
  }
  e.pcurve->GetLimits(t0, t1);
  const double at[3] = {t0, (t0 + t1) / 2, t1};
  // The patch of the middle (polynomial supports), else 1.
  patch = 1;
  if (e.surface.IsPolynomial()) {
    double uv[2];
    e.pcurve->Evaluate(at[1], uv);
    const int p = std::min(std::max(static_cast<int>(std::floor(uv[0])), 0), e.surface.Patches(0) - 1);
    const int q = std::min(std::max(static_cast<int>(std::floor(uv[1])), 0), e.surface.Patches(1) - 1);
    patch = q * e.surface.Patches(0) + p + 1;
  }
  return Answer(error, KROLegacyOk);
}

int32_t kro_legacy::LoadUsePCurve(NOVRAModel* model, int32_t use, UsePCurve& evaluate) {
  evaluate = nullptr;
  auto e = std::make_shared<Edge>();
  if (int32_t err = e->Load(model, use)) return err;
  evaluate = [e](double t, double uv[2], double duv[2]) {
    double d[2] = {0, 0}, p[2] = {0, 0};
    e->pcurve->Evaluate(t, p, d);
    std::copy(p, p + 2, uv);
    std::copy(d, d + 2, duv);
  };
  return KROLegacyOk;
}

int32_t kro_legacy::LoadSupport(NOVRAModel* model, int32_t surface, SupportPoint& evaluate) {
  evaluate = nullptr;
  int32_t error = 0;
  const Element* element = kro_legacy::FindElement(model, surface, error);
  if (!element) return error;
  auto support = std::make_shared<Support>();
  if (int32_t err = support->Load(*element)) return err;
  evaluate = [support](double s, double t, double point[9]) {
    const SurfacePoint sp = support->Eval(s, t);
    std::copy(sp.p.begin(), sp.p.end(), point);
    std::copy(sp.ds.begin(), sp.ds.end(), point + 3);
    std::copy(sp.dt.begin(), sp.dt.end(), point + 6);
  };
  return KROLegacyOk;
}

int32_t KROLegacyFaceUseEval(NOVRAModel* model, int32_t use, double t, double uv[2], double duv[2], double limits[2],
                             int32_t& error) {
  Edge e;
  if (int32_t err = e.Load(model, use)) return Answer(error, err);
  double d[2] = {0, 0}, p[2] = {0, 0};
  e.pcurve->Evaluate(t, p, d);
  if (uv) std::copy(p, p + 2, uv);
  if (duv) std::copy(d, d + 2, duv);
  if (limits) e.pcurve->GetLimits(limits[0], limits[1]);
  return Answer(error, KROLegacyOk);
}

int32_t KROLegacySupportEval(NOVRAModel* model, int32_t surface, double s, double t, double point[9],
                             double box[4], int32_t closed[2], int32_t& error) {
  ModelStore* store = nullptr;
  const Element* element = kro_legacy::FindElement(model, surface, error, &store);
  if (!element) return error;
  Support support;
  if (int32_t err = support.Load(*element)) return Answer(error, err);
  const SurfacePoint sp = support.Eval(s, t);
  if (point) {
    std::copy(sp.p.begin(), sp.p.end(), point);
    std::copy(sp.ds.begin(), sp.ds.end(), point + 3);
    std::copy(sp.dt.begin(), sp.dt.end(), point + 6);
  }
  int c[2] = {0, 0};
  double b[4];
  support.ParamBox(b, c);
  if (box) std::copy(b, b + 4, box);
  if (closed) {
    closed[0] = c[0];
    closed[1] = c[1];
  }
  return Answer(error, KROLegacyOk);
}

int32_t KROLegacyCurveEval(NOVRAModel* model, int32_t curve, double t, double point[3], double derivative[3],
                           double range[2], int32_t& error) {
  const Element* element = kro_legacy::FindElement(model, curve, error, nullptr);
  if (!element) return error;
  Curve3 c;
  if (int32_t err = c.Load(*element)) return Answer(error, err);
  Vec d{};
  const Vec p = c.Point(t, &d);
  if (point) std::copy(p.begin(), p.end(), point);
  if (derivative) std::copy(d.begin(), d.end(), derivative);
  if (range) c.Range(range[0], range[1]);
  return Answer(error, KROLegacyOk);
}

int32_t tmnext(int32_t element, double points[6], int32_t& error) {
  if (!points) return Answer(error, KROLegacyErrArgument);
  std::fill(points, points + 6, 0.0);
  Edge e;
  if (int32_t err = e.Load(nullptr, element, false)) return Answer(error, err);
  double t0, t1;
  e.Range3(t0, t1);
  const Vec a = e.Point3(t0), b = e.Point3(t1);
  std::copy(a.begin(), a.end(), points);
  std::copy(b.begin(), b.end(), points + 3);
  return Answer(error, KROLegacyOk);
}

int32_t ysismp(int32_t element, double& length, int32_t& error) {
  length = 0;
  Edge e;
  if (int32_t err = e.Load(nullptr, element)) return Answer(error, err);
  double t0, t1;
  e.Range3(t0, t1);
  // Span by span between its arcs' or knots' ends.
  std::vector<double> cuts{t0};
  for (double k : e.Breaks3()) cuts.push_back(k);
  cuts.push_back(t1);
  // The tolerance: a small share of the model's point tolerance per span.
  int32_t err = 0;
  ModelStore* store = nullptr;
  kro_legacy::FindElement(nullptr, element, err, &store);
  const double tol = (store ? store->tolerances[0] : kro_tol::kRootLengthResolution) * kro_tol::kLengthSpanShare;
  int budget = kMaxLengthSpans;
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    length += Length(e, cuts[i], cuts[i + 1], SpeedIntegral(e, cuts[i], cuts[i + 1]), tol, budget);
  return Answer(error, KROLegacyOk);
}

int32_t gscted(NOVRAModel* model, int32_t edge, int32_t& curve, int32_t& existing, int32_t& error) {
  curve = existing = 0;
  int32_t err = 0;
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(model, edge, err, &store);
  if (!e) return Answer(error, err);
  if (e->type != KROLegacyEdgeUse) return Answer(error, KROLegacyErrWrongType);
  curve = ChainedCurve(*store, edge);
  if (curve) {
    existing = 1;
    return Answer(error, KROLegacyOk);
  }
  return Answer(error, KROLegacyErrNoElement);
}

int32_t gslned(NOVRAModel* model, int32_t edge, int32_t& degree, int32_t& poleCount, int32_t& knotCount,
               int32_t& rational, int32_t& error) {
  degree = poleCount = knotCount = rational = 0;
  int32_t err = 0;
  const Element* e = kro_legacy::FindElement(model, edge, err);
  if (!e) return Answer(error, err);
  if (e->type != KROLegacyEdgeUse) return Answer(error, KROLegacyErrWrongType);
  kro_legacy::NurbsCurveData d;
  if ((err = kro_legacy::ReadNurbsCurve(e->record, 2, d))) return Answer(error, err);
  degree = d.degree;
  poleCount = d.poleCount;
  knotCount = d.knotCount;
  rational = d.rational ? 1 : 0;
  return Answer(error, KROLegacyOk);
}

int32_t gscned(NOVRAModel* model, int32_t edge, const double rangeA[2], const double rangeB[2],
               std::vector<double>& poles, std::vector<double>& weights, std::vector<double>& knots,
               std::vector<int32_t>& multiplicities, int32_t& degree, double& start, double& end,
               int32_t& error) {
  poles.clear();
  weights.clear();
  knots.clear();
  multiplicities.clear();
  degree = 0;
  start = end = 0;
  if (!rangeA || !rangeB) return Answer(error, KROLegacyErrArgument);
  int32_t err = 0;
  ModelStore* store = nullptr;
  const Element* e = kro_legacy::FindElement(model, edge, err, &store);
  if (!e) return Answer(error, err);
  if (e->type != KROLegacyEdgeUse) return Answer(error, KROLegacyErrWrongType);
  const Element* support = store->Find(e->support);
  if (!support) return Answer(error, KROLegacyErrLink);
  // Only the normalised parameters of the quadrics map linearly.
  const int32_t kind = kro_legacy::SurfaceKind(*support);
  if (support->userType != KROLegacySurface || kind < KROLegacySphere || kind > KROLegacyTorus)
    return Answer(error, KROLegacyErrWrongType);
  kro_legacy::NurbsCurveData d;
  if ((err = kro_legacy::ReadNurbsCurve(e->record, 2, d))) return Answer(error, err);
  const double* range[2] = {rangeA, rangeB};
  for (int32_t i = 0; i < d.poleCount; ++i)
    for (int x = 0; x < 2; ++x)
      poles.push_back(range[x][0] + d.poles[2 * i + x] * (range[x][1] - range[x][0]));
  weights.assign(d.weights, d.weights + d.poleCount);
  knots.assign(d.knots, d.knots + d.knotCount);
  for (int32_t i = 0; i < d.knotCount; ++i) multiplicities.push_back(static_cast<int32_t>(d.multiplicities[i]));
  degree = d.degree;
  start = d.start;
  end = d.end;
  return Answer(error, KROLegacyOk);
}

int32_t zimpceq(NOVRAModel* model, int32_t edge, int32_t mode, int32_t& arcs, int32_t& order, int32_t& dimension,
                KROLegacyWorkArea& coefficients, KROLegacyWorkArea& patches, int32_t& split, int32_t& error) {
  arcs = order = dimension = split = 0;
  coefficients = KROLegacyWorkArea();
  patches = KROLegacyWorkArea();
  if (mode != 1) return Answer(error, KROLegacyErrArgument);
  int32_t err = 0;
  if (!kro_legacy::FindElement(model, edge, err)) return Answer(error, err);
  Edge e;
  if ((err = e.Load(model, edge))) return Answer(error, err);
  if (e.data.rational) return Answer(error, KROLegacyErrWrongType);
  const int n = e.data.degree;
  std::vector<KROFrFNurbsMultiForm> pieces{*e.pcurve};
  const bool polynomial = e.surface.IsPolynomial();
  const std::vector<double> borders[2] = {e.surface.Borders(0), e.surface.Borders(1)};
  try {
    if (!borders[0].empty() || !borders[1].empty()) {
      // Break where the pcurve crosses a border of the support's pieces.
      std::vector<double> breaks;
      const std::vector<double> knots = e.pcurve->GetKnotVector().GetKnots();
      double t0, t1;
      e.pcurve->GetLimits(t0, t1);
      for (int arc = 1; arc <= e.pcurve->GetNbArcs(); ++arc) {
        const double a = knots[static_cast<size_t>(arc - 1)], b = knots[static_cast<size_t>(arc)];
        const std::vector<double> poly = e.pcurve->GetArcPolynomial(arc);
        for (int x = 0; x < 2; ++x)
          for (double border : borders[x])
            for (double s : Crossings(poly, n, x, border)) {
              const double t = a + s * (b - a);
              if (t > t0 && t < t1) breaks.push_back(t);
            }
      }
      std::sort(breaks.begin(), breaks.end());
      std::vector<double> distinct;
      for (double t : breaks)
        if (distinct.empty() || t - distinct.back() > kro_tol::kRelativeRounding * std::max(1.0, std::fabs(t))) distinct.push_back(t);
      if (!distinct.empty()) pieces = e.pcurve->Explode(distinct);
    }
    std::vector<double> values;
    std::vector<int32_t> indices;
    for (const KROFrFNurbsMultiForm& piece : pieces)
      for (int arc = 1; arc <= piece.GetNbArcs(); ++arc) {
        std::vector<double> poly = piece.GetArcPolynomial(arc);
        // The piece of the support holding the arc's middle.
        double mid[2] = {0, 0};
        for (int i = n; i >= 0; --i)
          for (int x = 0; x < 2; ++x) mid[x] = mid[x] * 0.5 + poly[static_cast<size_t>(2 * i + x)];
        int at[2];
        for (int x = 0; x < 2; ++x)
          at[x] = static_cast<int>(std::upper_bound(borders[x].begin(), borders[x].end(), mid[x]) - borders[x].begin());
        if (polynomial) {
          // The arc in its patch's local parameters.
          poly[0] -= at[0];
          poly[1] -= at[1];
        }
        values.insert(values.end(), poly.begin(), poly.end());
        indices.push_back(at[0] + 1);
        indices.push_back(at[1] + 1);
        ++arcs;
      }
    order = n + 1;
    dimension = 2;
    split = !borders[0].empty() || !borders[1].empty() ? 1 : 0;
    coefficients = kro_legacy::NewRealArea(std::move(values));
    patches = kro_legacy::NewIntegerArea(indices);
  } catch (const KROErrorThrow&) {
    arcs = order = dimension = split = 0;
    return Answer(error, KROLegacyErrKnots);
  }
  return Answer(error, KROLegacyOk);
}
