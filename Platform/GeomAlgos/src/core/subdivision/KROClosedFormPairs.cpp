// Seeds of every local minimum of the distance between two arcs of lines
// and circles, in closed form. A minimum inside both boxes is a stationary
// point of the pair: the foot on a line or the nearest point on a circle of
// the other curve's point, at a root of the derivative of the squared
// distance along that curve (a trigonometric polynomial of degree 2 for a
// line and a circle, of degree 4 for two circles once its square root is
// squared away). A minimum held by a border has an end of one curve and the
// foot of that end on the other, or two ends. Every such place is a seed;
// the local solver then settles each one on its minimum.
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "KROCurve.h"
#include "KROGeomOCCT.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROLocalMinima.h"

namespace kro_platform {
namespace ga {

namespace {

using Complex = std::complex<double>;

// ---- trigonometric polynomials sum c_m e^{i m t}, m = -n..n, c_{-m} the
// conjugate of c_m (real values).
struct Trig {
  int n = 0;
  std::vector<Complex> c;  // c[m + n]
  explicit Trig(int degree) : n(degree), c(2 * degree + 1, Complex(0.0, 0.0)) {}
  Complex& At(int m) { return c[m + n]; }
  Complex At(int m) const { return m < -n || m > n ? Complex(0.0, 0.0) : c[m + n]; }
  // Adds a cos(m t) + b sin(m t) (m > 0) or a constant (m = 0).
  void AddCosSin(int m, double a, double b) {
    if (m == 0) {
      At(0) += a;
      return;
    }
    At(m) += Complex(a, -b) * 0.5;
    At(-m) += Complex(a, b) * 0.5;
  }
  double Size() const {
    double s = 0.0;
    for (const Complex& z : c) s = std::max(s, std::abs(z));
    return s;
  }
};

Trig Mul(const Trig& p, const Trig& q) {
  Trig r(p.n + q.n);
  for (int i = -p.n; i <= p.n; ++i)
    for (int k = -q.n; k <= q.n; ++k) r.At(i + k) += p.At(i) * q.At(k);
  return r;
}

Trig Combine(const Trig& p, double sp, const Trig& q, double sq) {
  Trig r(std::max(p.n, q.n));
  for (int m = -r.n; m <= r.n; ++m) r.At(m) = sp * p.At(m) + sq * q.At(m);
  return r;
}

Trig Derivative(const Trig& p) {
  Trig r(p.n);
  for (int m = -p.n; m <= p.n; ++m) r.At(m) = Complex(0.0, static_cast<double>(m)) * p.At(m);
  return r;
}

// Real polynomial (coefficients by increasing power) in t = tan(x / 2)
// whose real roots are the roots of p other than x = pi: p (1 + t^2)^n,
// with e^{ix} = (1 + it) / (1 - it).
std::vector<double> InHalfTangent(const Trig& p) {
  std::vector<double> out(2 * p.n + 1, 0.0);
  for (int m = -p.n; m <= p.n; ++m) {
    // (1 + it)^(n + m) (1 - it)^(n - m)
    std::vector<Complex> w = {Complex(1.0, 0.0)};
    auto times = [&w](Complex lin) {
      std::vector<Complex> r(w.size() + 1, Complex(0.0, 0.0));
      for (size_t k = 0; k < w.size(); ++k) {
        r[k] += w[k];
        r[k + 1] += w[k] * lin;
      }
      w.swap(r);
    };
    for (int k = 0; k < p.n + m; ++k) times(Complex(0.0, 1.0));
    for (int k = 0; k < p.n - m; ++k) times(Complex(0.0, -1.0));
    for (size_t k = 0; k < w.size(); ++k) out[k] += (p.At(m) * w[k]).real();
  }
  return out;
}

double PolyValue(const std::vector<double>& p, double t) {
  double v = 0.0;
  for (size_t k = p.size(); k-- > 0;) v = v * t + p[k];
  return v;
}

// Real roots where the polynomial changes sign, sorted. Between two
// consecutive roots of the derivative it is monotone: each such interval
// holds at most one root, found by bisection. Where derivative is given
// and no leading coefficient was dropped, it takes the derivative's roots
// found on the way (all of them, as a call on the derivative gives) and
// taken is set.
std::vector<double> SignChangeRoots(std::vector<double> p, std::vector<double>* derivative = nullptr,
                                    bool* taken = nullptr) {
  double big = 0.0;
  for (double a : p) big = std::max(big, std::fabs(a));
  // Leading coefficients lost in rounding: their roots run off to
  // infinity (x = pi, seeded apart).
  const size_t given = p.size();
  while (p.size() > 1 && std::fabs(p.back()) <= kSumRounding * big) p.pop_back();
  if (taken) *taken = false;
  std::vector<double> roots;
  if (p.size() < 2) return roots;
  if (p.size() == 2) {
    roots.push_back(-p[0] / p[1]);
    return roots;
  }
  std::vector<double> d(p.size() - 1);
  for (size_t k = 1; k < p.size(); ++k) d[k - 1] = p[k] * static_cast<double>(k);
  // Every root lies within the Cauchy bound.
  double bound = 0.0;
  for (size_t k = 0; k + 1 < p.size(); ++k) bound = std::max(bound, std::fabs(p[k] / p.back()));
  bound += 1.0;
  std::vector<double> cuts = {-bound};
  std::vector<double> dRoots = SignChangeRoots(d);
  for (double t : dRoots)
    if (t > cuts.back() && t < bound) cuts.push_back(t);
  if (derivative && taken && p.size() == given) {
    *derivative = std::move(dRoots);
    *taken = true;
  }
  cuts.push_back(bound);
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    double lo = cuts[k], hi = cuts[k + 1];
    double flo = PolyValue(p, lo), fhi = PolyValue(p, hi);
    if (flo == 0.0) {
      roots.push_back(lo);
      continue;
    }
    if ((flo < 0.0) == (fhi < 0.0)) continue;
    for (int it = 0; it < 200 && hi - lo > kRelativeRounding * (1.0 + std::fabs(lo)); ++it) {
      const double mid = 0.5 * (lo + hi);
      const double fm = PolyValue(p, mid);
      if ((fm < 0.0) == (flo < 0.0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
    }
    roots.push_back(0.5 * (lo + hi));
  }
  return roots;
}

// Angles in [-pi, pi] where p may vanish: its roots, the places where it
// touches zero (the roots of its derivative, a superset) and pi. Extra
// angles only cost a seed.
std::vector<double> RootAngles(const Trig& p) {
  std::vector<double> out = {M_PI};
  std::vector<double> poly = InHalfTangent(p);
  std::vector<double> d(poly.size() > 1 ? poly.size() - 1 : 1, 0.0);
  for (size_t k = 1; k < poly.size(); ++k) d[k - 1] = poly[k] * static_cast<double>(k);
  // The derivative's roots come with the polynomial's unless its leading
  // coefficients were dropped.
  std::vector<double> dRoots;
  bool taken = false;
  for (double t : SignChangeRoots(poly, &dRoots, &taken)) out.push_back(2.0 * std::atan(t));
  if (!taken) dRoots = SignChangeRoots(d);
  for (double t : dRoots) out.push_back(2.0 * std::atan(t));
  return out;
}

// ---- the carriers

// A line o + x d, or a circle o + r (cos th X + sin th Y) with th = (x - b) / a.
struct Carrier {
  bool circle = false;
  KROMathPoint o;
  KROMathVector d;
  KROMathVector X, Y;
  double r = 0.0;
  double a = 1.0, b = 0.0;
  double Angle(double x) const { return (x - b) / a; }
  double Param(double th) const { return a * th + b; }
  KROMathPoint At(double th) const { return o + X * (r * std::cos(th)) + Y * (r * std::sin(th)); }
};

// A 3D curve, or a pcurve on a surface carried by a plane (a plane, or a
// blend surface on one).
bool OnPlane(const KROCurve* c) {
  if (!c->IsATypeOf(KROTypePCurve)) return true;
  const KROSurface* s = static_cast<const KROPCurve*>(c)->GetSurface();
  if (!s) return false;
  if (s->IsATypeOf(KROTypePlane)) return true;
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  return KROGetOCCTSurface(s, occt, map) && !occt.IsNull() && occt->DynamicType() == STANDARD_TYPE(Geom_Plane);
}

// The circle's frame from its centre and radius, and the point and the
// tangent at the parameter x of the box, where the angle is a x + b: false
// unless they make a circle run at that rate.
bool CircleFrame(const ParamObject& obj, const KROMathPoint& centre, double a, double b, Carrier& out) {
  if (a == 0.0) return false;
  out.circle = true;
  out.a = a;
  out.b = b;
  out.o = centre;
  double x = 0.5 * (obj.Lo(0) + obj.Hi(0));
  KROMathPoint p;
  KROMathVector d;
  obj.Eval(&x, p, &d, nullptr);
  const KROMathVector radial = p - centre;
  out.r = radial.Norm();
  if (!(out.r > 0.0)) return false;
  const KROMathVector e = radial / out.r, t = d * (a / out.r);
  const double th = out.Angle(x), c = std::cos(th), s = std::sin(th);
  out.X = e * c - t * s;
  out.Y = e * s + t * c;
  // A curve of another kind (an ellipse of a plane scaled unevenly), or
  // run at another rate.
  return std::fabs(t.Norm() - 1.0) <= kAccumulatedRounding && std::fabs(e * t) <= kAccumulatedRounding;
}

// A line of a surface's parameters along one of OCCT's parameters of an
// elementary surface: its iso curve (a line or a circle), the angle then
// the varying parameter.
bool IsoCarrier(const ParamObject& obj, const KROPCurve* pc, bool& straight, Carrier& out) {
  Handle(Geom_Surface) s;
  KROSurfaceMap smap;
  Handle(Geom2d_Curve) g;
  KROParamMap1D map;
  if (!KROGetOCCTSurface(pc->GetSurface(), s, smap) || s.IsNull() || !KROGetOCCTPCurve(pc, g, map) ||
      g.IsNull() || !g->IsKind(STANDARD_TYPE(Geom2d_Line)) || map.a == 0.0 || smap.mu.a == 0.0 || smap.mv.a == 0.0)
    return false;
  if (!s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) && !s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)) &&
      !s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) && !s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
    return false;
  // OCCT's parameters at x = 0 and x = 1.
  auto occt = [&](double x, double& U, double& V) {
    const gp_Pnt2d uv = g->Value(map.ToOCCT(x));
    smap.ToOCCT(uv.X(), uv.Y(), U, V);
  };
  double U0, V0, U1, V1;
  occt(0.0, U0, V0);
  occt(1.0, U1, V1);
  const double dU = U1 - U0, dV = V1 - V0;
  const double big = std::max(std::fabs(dU), std::fabs(dV));
  if (!(big > 0.0)) return false;
  Handle(Geom_Curve) iso;
  double a, b;
  if (std::fabs(dV) <= kRelativeRounding * big) {
    iso = s->VIso(V0);
    a = 1.0 / dU;
    b = -U0 * a;
  } else if (std::fabs(dU) <= kRelativeRounding * big) {
    iso = s->UIso(U0);
    a = 1.0 / dV;
    b = -V0 * a;
  } else {
    return false;
  }
  // A sphere's meridian comes as a trimmed circle.
  if (iso->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) iso = Handle(Geom_TrimmedCurve)::DownCast(iso)->BasisCurve();
  if (iso->IsKind(STANDARD_TYPE(Geom_Line))) {
    straight = true;
    return true;
  }
  if (!iso->IsKind(STANDARD_TYPE(Geom_Circle))) return false;
  const gp_Pnt l = Handle(Geom_Circle)::DownCast(iso)->Location();
  return CircleFrame(obj, KROMathPoint(l.X(), l.Y(), l.Z()), a, b, out);
}

bool CarrierOf(const ParamObject& obj, Carrier& out) {
  if (obj.Dim() != 1) return false;
  const KROCurve* c = obj.GetCurve();
  const double lo = obj.Lo(0), hi = obj.Hi(0);
  if (!(hi > lo)) return false;
  bool straight = !c || ((c->IsATypeOf(KROTypeLine) || c->IsATypeOf(KROTypePLine)) && OnPlane(c));
  if (!straight && c->IsATypeOf(KROTypePLine)) {
    if (!IsoCarrier(obj, static_cast<const KROPCurve*>(c), straight, out)) return false;
    if (!straight) return true;
  }
  if (straight) {
    const KROMathPoint p0 = obj.Value(&lo), p1 = obj.Value(&hi);
    out.circle = false;
    out.d = (p1 - p0) / (hi - lo);
    out.o = p0 - out.d * lo;
    return out.d.Norm() > 0.0;
  }
  KROParamMap1D map;
  if (c->IsATypeOf(KROTypeCircle)) {
    Handle(Geom_Curve) g;
    if (!KROGetOCCTCurve(c, g, map) || g.IsNull() || !g->IsKind(STANDARD_TYPE(Geom_Circle)) || map.a == 0.0)
      return false;
    const gp_Pnt l = Handle(Geom_Circle)::DownCast(g)->Location();
    return CircleFrame(obj, KROMathPoint(l.X(), l.Y(), l.Z()), map.a, map.b, out);
  }
  if (c->IsATypeOf(KROTypePCircle) && OnPlane(c)) {
    const KROPCurve* pc = static_cast<const KROPCurve*>(c);
    Handle(Geom2d_Curve) g;
    if (!KROGetOCCTPCurve(pc, g, map) || g.IsNull() || !g->IsKind(STANDARD_TYPE(Geom2d_Circle)) || map.a == 0.0)
      return false;
    const gp_Pnt2d l = Handle(Geom2d_Circle)::DownCast(g)->Location();
    KROMathPoint centre;
    pc->GetSurface()->Evaluate(l.X(), l.Y(), &centre, nullptr, nullptr, nullptr, nullptr, nullptr);
    return CircleFrame(obj, centre, map.a, map.b, out);
  }
  return false;
}

// The parameters in [lo, hi] of the angle th (every shift by whole turns).
void AnglesInBox(const Carrier& c, double th, double lo, double hi, std::vector<double>& out) {
  const double period = 2.0 * M_PI * std::fabs(c.a);
  const double x = c.Param(th);
  const double e = kRelativeRounding * (1.0 + std::fabs(lo) + std::fabs(hi));
  for (double k = std::ceil((lo - e - x) / period); x + k * period <= hi + e; k += 1.0)
    out.push_back(std::min(hi, std::max(lo, x + k * period)));
}

// The places in the box of B nearest to p among its stationary ones (the
// foot on a line, the nearest point of a circle). False when p lies on a
// circle's axis (every point of it equally far).
bool Feet(const Carrier& c, const ParamObject& obj, const KROMathPoint& p, std::vector<double>& out) {
  const double lo = obj.Lo(0), hi = obj.Hi(0);
  if (!c.circle) {
    const double x = ((p - c.o) * c.d) / (c.d * c.d);
    if (x >= lo && x <= hi) out.push_back(x);
    return true;
  }
  const KROMathVector w = p - c.o;
  const double px = w * c.X, py = w * c.Y;
  if (std::hypot(px, py) <= kAccumulatedRounding * (c.r + w.Norm())) return false;
  AnglesInBox(c, std::atan2(py, px), lo, hi, out);
  return true;
}

// Angles of circle A where the pair may be stationary with B a line.
bool LineCircleAngles(const Carrier& line, const Carrier& circ, std::vector<double>& out) {
  const KROMathVector d = line.d.Normalized();
  const KROMathVector co = circ.o - line.o;
  const double cu = co * circ.X, cv = co * circ.Y, w = co * d, u = circ.X * d, v = circ.Y * d, r = circ.r;
  // d/dth of the squared distance to the line, over 2r.
  Trig t(2);
  t.AddCosSin(1, cv - w * v, -cu + w * u);
  t.AddCosSin(2, -r * u * v, -0.5 * r * (v * v - u * u));
  const double scale = co.Norm() + r;
  // Identically zero: the line is the circle's axis.
  if (t.Size() <= kAccumulatedRounding * scale) return false;
  out = RootAngles(t);
  return true;
}

// Angles of circle A where the pair may be stationary with circle B:
// with S = |P - cB|^2, h the height of P over B's plane and R = S - h^2,
// the squared distance to B is S - 2 rB sqrt(R) + rB^2; its derivative
// vanishes where R S'^2 = rB^2 R'^2.
bool CircleCircleAngles(const Carrier& A, const Carrier& B, std::vector<double>& out) {
  const KROMathVector n = B.X ^ B.Y;
  const KROMathVector e = A.o - B.o;
  Trig S(1), h(1);
  S.AddCosSin(0, e * e + A.r * A.r, 0.0);
  S.AddCosSin(1, 2.0 * A.r * (e * A.X), 2.0 * A.r * (e * A.Y));
  h.AddCosSin(0, n * e, 0.0);
  h.AddCosSin(1, A.r * (n * A.X), A.r * (n * A.Y));
  const Trig R = Combine(S, 1.0, Mul(h, h), -1.0);
  const Trig dS = Derivative(S), dR = Derivative(R);
  const Trig q = Combine(Mul(R, Mul(dS, dS)), 1.0, Mul(dR, dR), -B.r * B.r);
  const double scale = e.Norm() + A.r + B.r;
  // Identically zero: coaxial circles.
  if (q.Size() <= kAccumulatedRounding * std::pow(scale, 6)) return false;
  // A point of A on B's axis: every point of B is as far, no isolated foot.
  for (double th : RootAngles(dR)) {
    const KROMathVector w = A.At(th) - B.o;
    if (std::hypot(w * B.X, w * B.Y) <= kAccumulatedRounding * scale) return false;
  }
  out = RootAngles(q);
  return true;
}

// The places as seeds with their distances, those farther than reach (when
// given) left out.
void AddSeeds(const ParamObject& a, const ParamObject& b, const std::vector<std::pair<double, double>>& places,
              double reach, std::vector<PairSeedPlace>& seeds) {
  for (const auto& p : places) {
    PairSeedPlace s;
    s.x[0] = p.first;
    s.x[1] = p.second;
    s.distance = a.Value(&s.x[0]).DistanceTo(b.Value(&s.x[1]));
    if (reach >= 0.0 && s.distance > reach) continue;
    seeds.push_back(s);
  }
}

// Each end of a with its feet on b's carrier, then each end of b with its
// feet on a's, added to places (with the four corners, each end of a paired
// with each of b, when corners); false when a foot cannot be found.
bool AddEndsAndFeet(const ParamObject& a, const Carrier& ca, const ParamObject& b, const Carrier& cb, bool corners,
                    std::vector<std::pair<double, double>>& places) {
  for (double x : {a.Lo(0), a.Hi(0)}) {
    std::vector<double> ys;
    if (corners) ys = {b.Lo(0), b.Hi(0)};
    if (!Feet(cb, b, a.Value(&x), ys)) return false;
    for (double y : ys) places.push_back({x, y});
  }
  for (double y : {b.Lo(0), b.Hi(0)}) {
    std::vector<double> xs;
    if (!Feet(ca, a, b.Value(&y), xs)) return false;
    for (double x : xs) places.push_back({x, y});
  }
  return true;
}

// Two coaxial arcs: their distance grows with the angle between their
// points about the axis (from 0 to a half turn), so that they are nearest
// along a continuum wherever they face each other. Seeds: each end of one
// arc facing the other (with its foot there, at the same angle), which
// stand for the continuum, and each pair of ends across a gap between the
// arcs (the angle between them grows when either end moves into its arc),
// an isolated minimum. Other pairs of ends lead into the continuum.
bool CoaxialSeeds(const ParamObject& a, const Carrier& ca, const ParamObject& b, const Carrier& cb, double reach,
                  std::vector<PairSeedPlace>& seeds) {
  std::vector<std::pair<double, double>> places;
  if (!AddEndsAndFeet(a, ca, b, cb, false, places)) return false;
  // The angles of the two circles are measured about one axis: B's angle
  // in A's frame is its angle plus the turn between the frames, reversed
  // when B turns the other way about the axis.
  const KROMathVector axis = ca.X ^ ca.Y;
  const double sense = (cb.X ^ cb.Y) * axis > 0.0 ? 1.0 : -1.0;
  const double turn = std::atan2(cb.X * ca.Y, cb.X * ca.X);
  for (double x : {a.Lo(0), a.Hi(0)})
    for (double y : {b.Lo(0), b.Hi(0)}) {
      const double ta = ca.Angle(x), tb = turn + sense * cb.Angle(y);
      const double delta = std::remainder(tb - ta, 2.0 * M_PI);
      if (delta == 0.0 || std::fabs(delta) >= M_PI) continue;
      // The angles' changes when the ends move into their arcs.
      const double inA = (x == a.Lo(0) ? 1.0 : -1.0) / ca.a, inB = sense * (y == b.Lo(0) ? 1.0 : -1.0) / cb.a;
      if (delta * -inA > 0.0 && delta * inB > 0.0) places.push_back({x, y});
    }
  AddSeeds(a, b, places, reach, seeds);
  return true;
}

}  // namespace

struct CarrierMemo::Data {
  struct Entry {
    const KROCurve* curve;
    int32_t tag;
    double lo, hi;
    bool found;
    Carrier carrier;
  };
  std::vector<Entry> entries;
};

namespace {

// The memo open on this thread.
thread_local CarrierMemo::Data* tOpenMemo = nullptr;

// CarrierOf, read from the open memo when the object is a curve it holds.
bool CarrierOfKnown(const ParamObject& obj, Carrier& out) {
  const KROCurve* curve = obj.Dim() == 1 ? obj.GetCurve() : nullptr;
  if (!tOpenMemo || !curve) return CarrierOf(obj, out);
  const int32_t tag = curve->GetPersistentTag();
  const double lo = obj.Lo(0), hi = obj.Hi(0);
  for (const CarrierMemo::Data::Entry& e : tOpenMemo->entries)
    if (e.curve == curve && e.tag == tag && e.lo == lo && e.hi == hi) {
      out = e.carrier;
      return e.found;
    }
  const bool found = CarrierOf(obj, out);
  tOpenMemo->entries.push_back({curve, tag, lo, hi, found, out});
  return found;
}

}  // namespace

CarrierMemo::CarrierMemo() = default;
CarrierMemo::~CarrierMemo() = default;

CarrierMemoScope::CarrierMemoScope(CarrierMemo& memo) {
  if (tOpenMemo) return;
  if (!memo._d) memo._d = std::make_unique<CarrierMemo::Data>();
  tOpenMemo = memo._d.get();
  _opened = true;
}

CarrierMemoScope::~CarrierMemoScope() {
  if (_opened) tOpenMemo = nullptr;
}

bool IsStraightCurve(const ParamObject& o) {
  Carrier c;
  try {
    return CarrierOfKnown(o, c) && !c.circle;
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool ClosedFormPairSeeds(const ParamObject& a, const ParamObject& b, double reach, std::vector<PairSeedPlace>& seeds) {
  seeds.clear();
  if (a.Dim() + b.Dim() == 1) {
    // A point and an arc of a circle: its nearest point and the ends.
    const ParamObject& curve = a.Dim() == 1 ? a : b;
    Carrier c;
    try {
      if (!CarrierOfKnown(curve, c) || !c.circle) return false;
    } catch (const Standard_Failure&) {
      return false;
    }
    const KROMathPoint p = (a.Dim() == 0 ? a : b).Value(nullptr);
    std::vector<double> xs = {curve.Lo(0), curve.Hi(0)};
    if (!Feet(c, curve, p, xs)) return false;
    for (double x : xs) {
      PairSeedPlace s;
      s.x[0] = x;
      s.distance = p.DistanceTo(curve.Value(&x));
      if (reach < 0.0 || s.distance <= reach) seeds.push_back(s);
    }
    return true;
  }
  if (a.Dim() != 1 || b.Dim() != 1) return false;
  Carrier ca, cb;
  try {
    if (!CarrierOfKnown(a, ca) || !CarrierOfKnown(b, cb)) return false;
  } catch (const Standard_Failure&) {
    return false;
  }
  // Two lines are settled by the segments' own closed form.
  if (!ca.circle && !cb.circle) return false;
  // Coaxial circles, or a line on a circle's axis: the least distance
  // runs along a continuum. Nothing to find when it lies beyond the reach.
  // Two coaxial arcs are at their least distance wherever they face each
  // other (the same angle about the axis), and apart from that the
  // distance grows with the angle between their points: the places held
  // by the ends of the arcs facing the other arc stand for the continuum,
  // as the ends do for two segments along one line, and no place inside
  // both arcs is seeded. A line on the axis keeps the general search.
  const Carrier& round = ca.circle ? ca : cb;
  const Carrier& second = ca.circle ? cb : ca;
  const KROMathVector axis = round.X ^ round.Y, gap = second.o - round.o;
  const double size = gap.Norm() + round.r + second.r;
  const KROMathVector along = second.circle ? second.X ^ second.Y : second.d.Normalized();
  const bool coaxial =
      (along ^ axis).Norm() <= kAccumulatedRounding && (gap ^ axis).Norm() <= kAccumulatedRounding * size;
  if (coaxial) {
    const double least = second.circle ? std::hypot(gap * axis, round.r - second.r) : round.r;
    if (reach >= 0.0 && least > reach) return true;
    if (!second.circle) return false;
    return CoaxialSeeds(a, ca, b, cb, reach, seeds);
  }
  // Two circles: the angles of A, or of B when a point of A lies on B's
  // axis.
  std::vector<double> angles;
  bool aCircle = ca.circle;
  if (ca.circle && cb.circle) {
    if (!CircleCircleAngles(ca, cb, angles)) {
      aCircle = false;
      if (!CircleCircleAngles(cb, ca, angles)) return false;
    }
  } else if (!(aCircle ? LineCircleAngles(cb, ca, angles) : LineCircleAngles(ca, cb, angles))) {
    return false;
  }
  const Carrier& circ = aCircle ? ca : cb;
  const Carrier& other = aCircle ? cb : ca;
  const ParamObject& co = aCircle ? a : b;
  const ParamObject& oo = aCircle ? b : a;
  // Inside both boxes: the circle's angles, the other curve's nearest place
  // to each of its points there.
  std::vector<std::pair<double, double>> places;
  for (double th : angles) {
    std::vector<double> xs, ys;
    AnglesInBox(circ, th, co.Lo(0), co.Hi(0), xs);
    if (xs.empty()) continue;
    if (!Feet(other, oo, circ.At(th), ys)) return false;
    for (double x : xs)
      for (double y : ys) places.push_back(aCircle ? std::make_pair(x, y) : std::make_pair(y, x));
  }
  // On the borders: each end and its feet on the other curve, the corners.
  if (!AddEndsAndFeet(a, ca, b, cb, true, places)) return false;
  AddSeeds(a, b, places, reach, seeds);
  return true;
}

}  // namespace ga
}  // namespace kro_platform
