// Topology checker: closure, orientation, Euler characteristic and the
// geometric consistency of vertices, pcurves, loops and face sides.
#include "KROBodyChecker.h"

#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KROBrepInternal.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROKnotVector.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPCurveCourse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"

using kro_kernel::BodyImpl;
using kro_kernel::CellCore;
using kro_kernel::CellUse;
using kro_kernel::CellUses;
using kro_kernel::DomainCore;

namespace {

std::string Tag(const char* what, const CellCore* c) { return std::string(what) + " " + std::to_string(c->Tag()); }
std::string Tag(const char* what, const DomainCore* d) { return std::string(what) + " " + std::to_string(d->Tag()); }

// The pcurve of an edge use on its face (the use's own, else one given to
// the edge for that face and side).
KROPCurve* UsePCurve(const DomainCore* loop, const CellUse& use) {
  if (KROPCurve* pc = KROKindCast<KROPCurve>(use.geom)) return pc;
  CellCore* face = loop->Owner();
  if (!face) return nullptr;
  return use.cell->GetGeometryOnFace(static_cast<KROFace*>(face->Cell()), use.orient, nullptr, nullptr, nullptr);
}

// The inner integral of a face's flux in closed form on the elementary
// surfaces. At a fixed v, P . (Su x Sv) is a trigonometric polynomial of
// degree at most 2 in the turn about the axis of a cylinder, cone, sphere
// or torus (P and Su x Sv turn with it), at most 3 in the meridian angle of
// a sphere or a torus, and a polynomial of degree at most 2 in a parameter
// that is a length (a plane's parameters, the height of a cylinder or
// cone): equally spaced samples over a turn, or Simpson's rule, give its
// integral exactly. One sample off the nodes confirms the form; where it
// does not, the caller integrates adaptively.
struct InnerForm {
  enum Kind { kNone, kAngle, kLength } kind = kNone;
  // An angle that is the turn about the axis (not a meridian angle).
  bool aboutAxis = false;
  kro_platform::KROParamMap1D map;  // our u and the OCCT parameter it runs along
  // When u is the turn about the axis: the form in v of the integral across
  // the turn (see MeridianForm), kNone otherwise.
  Kind meridianKind = kNone;
  kro_platform::KROParamMap1D meridianMap;  // our v and OCCT's V
  // A cylinder or a cone whose u is the height along the axis and v the
  // turn about it; turnMap: our v and OCCT's U.
  bool heightAlongU = false;
  kro_platform::KROParamMap1D turnMap;
};

// The form in v of G(u, v), the integral of P . (Su x Sv) from u0 to a fixed
// u, on a surface whose u is the turn about its axis: along a meridian P is
// a + b cos s + c sin s and Su x Sv of degree 2 in the meridian angle s of a
// sphere or a torus (of degree 1 and 0 in the height of a cone or a
// cylinder, where Su x Sv is affine and P affine), so G is a trigonometric
// polynomial of degree at most 3 in s, or a polynomial of degree at most 2
// in the height; each coefficient of the turn is one, so their integral
// across the turn is one too.
InnerForm MeridianForm(const InnerForm& form) {
  InnerForm meridian;
  meridian.kind = form.meridianKind;
  meridian.map = form.meridianMap;
  return meridian;
}

// Samples over a turn: enough for degree 3 without aliasing, and for
// degree 2 about the axis.
constexpr int kTurnSamples = 8;
constexpr int kTurnDegree = 3;
constexpr int kAxisTurnSamples = 5;
constexpr int kAxisTurnDegree = 2;
// The angle, off the nodes, of the sample that confirms the form.
constexpr double kFormCheckAngle = 1.0;
// The confirming sample agrees to the share the checker holds its integrals
// to, of the largest sample (rounding sits some five orders below; a wrong
// form misses by its own size).
constexpr double kFormCheckShare = kro_tol::kCheckIntegralShare;
// Simpson's rule and the quadratic through its three nodes at a quarter.
constexpr double kSimpsonWeightEnd = 1.0 / 6.0;
constexpr double kSimpsonWeightMiddle = 4.0 / 6.0;
constexpr double kQuarterWeightStart = 3.0 / 8.0;
constexpr double kQuarterWeightMiddle = 3.0 / 4.0;
constexpr double kQuarterWeightEnd = -1.0 / 8.0;
constexpr double kQuarter = 0.25;

// The cosines and sines of the samples' multiples, and of the confirming
// sample's, computed once.
template <int kSamples, int kDegree>
struct TurnTable {
  double step = 2.0 * M_PI / kSamples;
  double cosines[kDegree + 1][kSamples];
  double sines[kDegree + 1][kSamples];
  double checkCosines[kDegree + 1];
  double checkSines[kDegree + 1];
  TurnTable() {
    for (int k = 0; k <= kDegree; ++k) {
      for (int j = 0; j < kSamples; ++j) {
        cosines[k][j] = std::cos(k * j * step);
        sines[k][j] = std::sin(k * j * step);
      }
      checkCosines[k] = std::cos(k * kFormCheckAngle);
      checkSines[k] = std::sin(k * kFormCheckAngle);
    }
  }
};

template <int kSamples, int kDegree>
const TurnTable<kSamples, kDegree>& TheTurnTable() {
  static const TurnTable<kSamples, kDegree> table;
  return table;
}

InnerForm InnerFormOf(const KROSurface* surface) {
  InnerForm form;
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(surface, occt, map) || occt.IsNull()) return form;
  // With the exchange our u runs along OCCT's V.
  form.map = map.mu;
  // An offset keeps its basis's parameters and, on these surfaces, its
  // basis's kind: the same form holds.
  for (Handle(Geom_OffsetSurface) offset = Handle(Geom_OffsetSurface)::DownCast(occt); !offset.IsNull();
       offset = Handle(Geom_OffsetSurface)::DownCast(occt)) {
    occt = offset->BasisSurface();
    if (occt.IsNull()) return form;
  }
  const Handle(Standard_Type)& type = occt->DynamicType();
  if (type == STANDARD_TYPE(Geom_Plane))
    form.kind = InnerForm::kLength;
  else if (type == STANDARD_TYPE(Geom_CylindricalSurface) || type == STANDARD_TYPE(Geom_ConicalSurface))
    form.kind = map.exchange ? InnerForm::kLength : InnerForm::kAngle;
  else if (type == STANDARD_TYPE(Geom_SphericalSurface) || type == STANDARD_TYPE(Geom_ToroidalSurface))
    form.kind = InnerForm::kAngle;
  // OCCT's U of these surfaces is the turn about the axis.
  form.aboutAxis = form.kind == InnerForm::kAngle && !map.exchange;
  if (map.exchange && (type == STANDARD_TYPE(Geom_CylindricalSurface) || type == STANDARD_TYPE(Geom_ConicalSurface))) {
    form.heightAlongU = true;
    form.turnMap = map.mv;
  }
  if (form.aboutAxis) {
    form.meridianKind = type == STANDARD_TYPE(Geom_SphericalSurface) || type == STANDARD_TYPE(Geom_ToroidalSurface)
                            ? InnerForm::kAngle
                            : InnerForm::kLength;
    form.meridianMap = map.mv;
  }
  return form;
}

// The angle form: f = c0 + sum of p_k cos(k t) + q_k sin(k t), t the OCCT
// angle from u0's, k up to kDegree.
template <int kSamples, int kDegree, class F>
bool TurnClosedForm(const InnerForm& form, F&& f, double u0, double u, double floor, double& integral) {
  const TurnTable<kSamples, kDegree>& table = TheTurnTable<kSamples, kDegree>();
  const double s0 = form.map.ToOCCT(u0);
  double values[kSamples];
  double largest = 0.0, c0 = 0.0;
  for (int j = 0; j < kSamples; ++j) {
    values[j] = f(form.map.FromOCCT(s0 + j * table.step));
    largest = std::max(largest, std::fabs(values[j]));
    c0 += values[j];
  }
  c0 /= kSamples;
  double p[kDegree + 1] = {0.0}, q[kDegree + 1] = {0.0};
  for (int k = 1; k <= kDegree; ++k) {
    for (int j = 0; j < kSamples; ++j) {
      p[k] += values[j] * table.cosines[k][j];
      q[k] += values[j] * table.sines[k][j];
    }
    p[k] *= 2.0 / kSamples;
    q[k] *= 2.0 / kSamples;
  }
  double model = c0;
  for (int k = 1; k <= kDegree; ++k) model += p[k] * table.checkCosines[k] + q[k] * table.checkSines[k];
  if (std::fabs(f(form.map.FromOCCT(s0 + kFormCheckAngle)) - model) > kFormCheckShare * largest + floor) return false;
  // dx = a ds along the angle; the multiples of d by the angle-sum rule.
  const double d = form.map.ToOCCT(u) - s0;
  const double cosD = std::cos(d), sinD = std::sin(d);
  double cosK = 1.0, sinK = 0.0, sum = c0 * d;
  for (int k = 1; k <= kDegree; ++k) {
    const double c = cosK * cosD - sinK * sinD;
    sinK = sinK * cosD + cosK * sinD;
    cosK = c;
    sum += (p[k] * sinK + q[k] * (1.0 - cosK)) / k;
  }
  integral = form.map.a * sum;
  return true;
}

// About the axis, the point P and Su x Sv at a fixed v are each
// a + b cos t + c sin t (t the OCCT angle from u0's): three points of the
// surface give them, one off the nodes confirms them, and the integral of
// P . (Su x Sv) is then closed.
struct TurnCoefficients {
  double a[3], b[3], c[3], d[3], e[3], g[3];
  double largest = 0.0;  // the largest |P . (Su x Sv)| of the three points
};

// Where the turn about the axis runs in our parameters: the map of the
// parameter that is the turn (u when angleIsU, else v) to OCCT's angle, and
// the OCCT angle s0 the angles t are counted from; the other parameter is
// the height (or, on a sphere or a torus, the meridian's).
struct TurnFrame {
  const KROSurface* surface = nullptr;
  kro_platform::KROParamMap1D angleMap;
  bool angleIsU = true;
  double s0 = 0.0;
};

// P and Su x Sv at the angle t, at the other parameter h.
void TurnPoint(const TurnFrame& frame, double h, double t, double p[3], double n[3]) {
  KROMathPoint q;
  KROMathVector su, sv;
  const double a = frame.angleMap.FromOCCT(frame.s0 + t);
  if (frame.angleIsU)
    frame.surface->Evaluate(a, h, &q, &su, &sv);
  else
    frame.surface->Evaluate(h, a, &q, &su, &sv);
  const KROMathVector m = su ^ sv;
  q.GetCoord(p);
  m.GetCoord(n);
}

double Dot3(const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; }

// The coefficients at h from the points at the angles 0, 2 pi / 3, 4 pi / 3.
TurnCoefficients FitTurn(const TurnFrame& frame, double h) {
  double P[3][3], N[3][3];
  for (int j = 0; j < 3; ++j) TurnPoint(frame, h, 2.0 * M_PI * j / 3.0, P[j], N[j]);
  const double rootThree = std::sqrt(3.0);
  TurnCoefficients k;
  for (int i = 0; i < 3; ++i) {
    k.a[i] = (P[0][i] + P[1][i] + P[2][i]) / 3.0;
    k.b[i] = (2.0 * P[0][i] - P[1][i] - P[2][i]) / 3.0;
    k.c[i] = (P[1][i] - P[2][i]) / rootThree;
    k.d[i] = (N[0][i] + N[1][i] + N[2][i]) / 3.0;
    k.e[i] = (2.0 * N[0][i] - N[1][i] - N[2][i]) / 3.0;
    k.g[i] = (N[1][i] - N[2][i]) / rootThree;
  }
  for (int j = 0; j < 3; ++j) k.largest = std::max(k.largest, std::fabs(Dot3(P[j], N[j])));
  return k;
}

// P . (Su x Sv) of the coefficients at the angle t.
double TurnValue(const TurnCoefficients& k, double t) {
  const double cosT = std::cos(t), sinT = std::sin(t);
  double value = 0.0;
  for (int i = 0; i < 3; ++i)
    value += (k.a[i] + k.b[i] * cosT + k.c[i] * sinT) * (k.d[i] + k.e[i] * cosT + k.g[i] * sinT);
  return value;
}

// The surface's P . (Su x Sv) at the angle t and h agrees with the
// coefficients' within the form's share of `largest` and the floor.
bool TurnAgrees(const TurnFrame& frame, double h, double t, const TurnCoefficients& k, double largest, double floor) {
  double p[3], n[3];
  TurnPoint(frame, h, t, p, n);
  return std::fabs(Dot3(p, n) - TurnValue(k, t)) <= kFormCheckShare * largest + floor;
}

// The integral of P . (Su x Sv) of the coefficients from the angle 0 to w,
// in our u.
double TurnIntegral(const InnerForm& form, const TurnCoefficients& k, double w) {
  // The integrals from 0 to the angle of 1, cos, sin, cos^2, sin^2 and
  // cos sin.
  const double cosW = std::cos(w), sinW = std::sin(w), sin2W = 2.0 * sinW * cosW;
  const double iC = sinW, iS = 1.0 - cosW, iCC = 0.5 * w + 0.25 * sin2W, iSS = 0.5 * w - 0.25 * sin2W,
               iCS = 0.5 * sinW * sinW;
  const double sum = Dot3(k.a, k.d) * w + (Dot3(k.a, k.e) + Dot3(k.b, k.d)) * iC +
                     (Dot3(k.a, k.g) + Dot3(k.c, k.d)) * iS + Dot3(k.b, k.e) * iCC + Dot3(k.c, k.g) * iSS +
                     (Dot3(k.b, k.g) + Dot3(k.c, k.e)) * iCS;
  return form.map.a * sum;
}

// The integral of P . (Su x Sv) from u0 to u at v; false when the point off
// the nodes disagrees.
bool AxisTurnFlux(const KROSurface* surface, const InnerForm& form, double v, double u0, double u, double floor,
                  double& integral) {
  if (u == u0) {
    integral = 0.0;
    return true;
  }
  TurnFrame frame;
  frame.surface = surface;
  frame.angleMap = form.map;
  frame.s0 = form.map.ToOCCT(u0);
  const TurnCoefficients k = FitTurn(frame, v);
  if (!TurnAgrees(frame, v, kFormCheckAngle, k, k.largest, floor)) return false;
  integral = TurnIntegral(form, k, form.map.ToOCCT(u) - frame.s0);
  return true;
}

// On a cylinder or a cone, P and Su x Sv are affine in the height along the
// axis, and so are their coefficients about the axis: fitted once at the
// ends of the face's span of heights, confirmed there off the nodes and at
// a quarter of the span at a node and off the nodes, they give P and
// Su x Sv anywhere without evaluating the surface, and the inner integral
// in closed form whether u is the turn (an integral over the angle at a
// fixed height) or the height (an integral of a cubic in the height at a
// fixed angle). Not valid when a confirmation fails: the caller then
// integrates as elsewhere.
struct AxisHeightForm {
  bool valid = false;
  TurnFrame frame;
  double h0 = 0.0, h1 = 0.0;
  TurnCoefficients k0, k1;

  TurnCoefficients At(double h) const {
    const double w = (h - h0) / (h1 - h0);
    TurnCoefficients k;
    auto mix = [w](const double* x, const double* y, double* out) {
      for (int i = 0; i < 3; ++i) out[i] = x[i] + w * (y[i] - x[i]);
    };
    mix(k0.a, k1.a, k.a);
    mix(k0.b, k1.b, k.b);
    mix(k0.c, k1.c, k.c);
    mix(k0.d, k1.d, k.d);
    mix(k0.e, k1.e, k.e);
    mix(k0.g, k1.g, k.g);
    return k;
  }

  // G(u, v): the integral of P . (Su x Sv) in u from u0.
  double Inner(const InnerForm& form, double u0, double u, double v) const {
    if (u == u0) return 0.0;
    if (frame.angleIsU) return TurnIntegral(form, At(v), frame.angleMap.ToOCCT(u) - frame.s0);
    // P = p0 + w p1 and Su x Sv = n0 + w n1 along the height at v's angle,
    // w running from 0 at h0 to 1 at h1.
    const double t = frame.angleMap.ToOCCT(v) - frame.s0;
    const double cosT = std::cos(t), sinT = std::sin(t);
    double p0[3], p1[3], n0[3], n1[3];
    for (int i = 0; i < 3; ++i) {
      p0[i] = k0.a[i] + k0.b[i] * cosT + k0.c[i] * sinT;
      p1[i] = k1.a[i] + k1.b[i] * cosT + k1.c[i] * sinT - p0[i];
      n0[i] = k0.d[i] + k0.e[i] * cosT + k0.g[i] * sinT;
      n1[i] = k1.d[i] + k1.e[i] * cosT + k1.g[i] * sinT - n0[i];
    }
    const double c0 = Dot3(p0, n0), c1 = Dot3(p0, n1) + Dot3(p1, n0), c2 = Dot3(p1, n1);
    auto primitive = [&](double x) {
      const double w = (x - h0) / (h1 - h0);
      return w * (c0 + w * (c1 / 2.0 + w * c2 / 3.0));
    };
    return (h1 - h0) * (primitive(u) - primitive(u0));
  }
};

// The face's height form over the heights h0 to h1 (v's span when u is the
// turn, u's when u is the height).
AxisHeightForm HeightFormOf(const KROSurface* surface, const InnerForm& form, double u0, double h0, double h1,
                            double floor) {
  AxisHeightForm h;
  const bool turnInU = form.aboutAxis && form.meridianKind == InnerForm::kLength;
  if ((!turnInU && !form.heightAlongU) || !(h1 > h0)) return h;
  h.frame.surface = surface;
  h.frame.angleIsU = turnInU;
  h.frame.angleMap = turnInU ? form.map : form.turnMap;
  h.frame.s0 = turnInU ? form.map.ToOCCT(u0) : 0.0;
  h.h0 = h0;
  h.h1 = h1;
  h.k0 = FitTurn(h.frame, h0);
  h.k1 = FitTurn(h.frame, h1);
  const double largest = std::max(h.k0.largest, h.k1.largest);
  if (!TurnAgrees(h.frame, h0, kFormCheckAngle, h.k0, largest, floor) ||
      !TurnAgrees(h.frame, h1, kFormCheckAngle, h.k1, largest, floor))
    return h;
  const double hq = h0 + kQuarter * (h1 - h0);
  const TurnCoefficients kq = h.At(hq);
  if (!TurnAgrees(h.frame, hq, 0.0, kq, largest, floor) || !TurnAgrees(h.frame, hq, kFormCheckAngle, kq, largest, floor))
    return h;
  h.valid = true;
  return h;
}

// The integral of f from u0 to u by the face's form; false when the form
// does not hold (the sample off the nodes disagrees) or is unknown.
template <class F>
bool InnerClosedForm(const InnerForm& form, F&& f, double u0, double u, double floor, double& integral) {
  if (form.kind == InnerForm::kNone) return false;
  if (u == u0) {
    integral = 0.0;
    return true;
  }
  if (form.kind == InnerForm::kLength) {
    const double f0 = f(u0), fm = f(0.5 * (u0 + u)), f1 = f(u);
    const double largest = std::max({std::fabs(f0), std::fabs(fm), std::fabs(f1)});
    const double quarter = kQuarterWeightStart * f0 + kQuarterWeightMiddle * fm + kQuarterWeightEnd * f1;
    if (std::fabs(f(u0 + kQuarter * (u - u0)) - quarter) > kFormCheckShare * largest + floor) return false;
    integral = (u - u0) * (kSimpsonWeightEnd * (f0 + f1) + kSimpsonWeightMiddle * fm);
    return true;
  }
  if (form.aboutAxis) return TurnClosedForm<kAxisTurnSamples, kAxisTurnDegree>(form, f, u0, u, floor, integral);
  return TurnClosedForm<kTurnSamples, kTurnDegree>(form, f, u0, u, floor, integral);
}

// The parameters strictly between t0 and t1 where a spline pcurve's arcs
// meet (its knots), in the order from t0 to t1: the integrand is smooth on
// each arc only, so the outer integral is taken arc by arc.
std::vector<double> ArcJoints(const KROPCurve* pcurve, double t0, double t1) {
  std::vector<double> joints;
  KROKnotVector knots;
  if (const KROPNurbs* nurbs = KROKindCast<const KROPNurbs>(pcurve))
    knots = nurbs->GetKnotVector();
  else if (const KROPSpline* spline = KROKindCast<const KROPSpline>(pcurve))
    knots = spline->GetKnotVector();
  else
    return joints;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  for (double t : knots.GetKnots())
    if (t > lo && t < hi) joints.push_back(t);
  if (t0 > t1) std::reverse(joints.begin(), joints.end());
  return joints;
}

// Consecutive pcurves of a loop meet within the resolution in space, not
// always exactly in (u, v). Green's formula needs the loop closed in the
// parameters: a gap left open adds G times its step in v, and G grows with
// the distance from u0, so two faces sharing the same pcurves (a face with a
// hole and the piece that fills it) would disagree by far more than the gap's
// own area. Each gap is closed by the segment between the two ends; a gap of
// half a period or more in a periodic direction is a loop going round the
// surface, not a gap, and is left as it is.
template <class GFn>
double LoopGapsFlux(const KROSurface* surface, const std::vector<std::pair<KROMathPoint2D, KROMathPoint2D>>& ends,
                    GFn&& G, double floor) {
  const double periodU = surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0;
  const double periodV = surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0;
  double flux = 0.0;
  const size_t n = ends.size();
  for (size_t i = 0; i < n; ++i) {
    const KROMathPoint2D& a = ends[i].second;
    const KROMathPoint2D& b = ends[(i + 1) % n].first;
    const double du = b.GetX() - a.GetX(), dv = b.GetY() - a.GetY();
    if (dv == 0.0) continue;
    if ((periodU > 0.0 && std::fabs(du) >= 0.5 * periodU) || (periodV > 0.0 && std::fabs(dv) >= 0.5 * periodV))
      continue;
    flux += dv * kro_kernel::IntegrateAdaptive([&](double s) { return G(a.GetX() + s * du, a.GetY() + s * dv); },
                                               0.0, 1.0, kro_tol::kCheckIntegralShare, floor / std::fabs(dv));
  }
  return flux;
}

// Flux of the position through a face, (1/3) of it being the face's share of
// the enclosed volume: the integral over the face's region of P . (Su x Sv),
// signed by the loops' orientation in (u, v). By Green's formula it is the
// loop integral of G dv with G(u, v) the integral of P . (Su x Sv) in u from
// a fixed u0; sides of constant v (poles) add nothing.
double FaceFlux(const CellCore* face) {
  KROSurface* surface = face->Surface(nullptr);
  if (!surface) return 0.0;
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  const double u0 = box.IsEmpty() ? 0.0 : box.GetUMin();
  // The scale of the face's flux, R^3 with R the farthest of the box's
  // corners and centre from the origin, sets the absolute floor of both
  // integrals (the flux of a plane through the origin is zero, made of
  // rounding); the inner one, in u, is then integrated in v over the box.
  double reach = 0.0, spanV = 0.0;
  if (!box.IsEmpty()) {
    spanV = box.GetVMax() - box.GetVMin();
    const double us[3] = {box.GetUMin(), 0.5 * (box.GetUMin() + box.GetUMax()), box.GetUMax()};
    const double vs[3] = {box.GetVMin(), 0.5 * (box.GetVMin() + box.GetVMax()), box.GetVMax()};
    for (double u : us)
      for (double v : vs) {
        KROMathPoint p;
        surface->Evaluate(u, v, &p);
        reach = std::max(reach, std::sqrt(p.GetX() * p.GetX() + p.GetY() * p.GetY() + p.GetZ() * p.GetZ()));
      }
  }
  const double fluxScale = reach * reach * reach;
  const double innerFloor = kro_tol::kCheckInnerIntegralShare * fluxScale / std::max(spanV, kro_tol::kDivisionGuard);
  const double outerFloor = kro_tol::kCheckIntegralShare * fluxScale;
  // G(u, v): the integral in u of P . (Su x Sv) from u0.
  const InnerForm form = InnerFormOf(surface);
  const AxisHeightForm height =
      box.IsEmpty() ? AxisHeightForm()
      : form.heightAlongU
          ? HeightFormOf(surface, form, u0, box.GetUMin(), box.GetUMax(), innerFloor)
          : HeightFormOf(surface, form, u0, box.GetVMin(), box.GetVMax(), innerFloor);
  auto G = [&](double u, double v) {
    auto integrand = [&](double x) {
      KROMathPoint p;
      KROMathVector su, sv;
      surface->Evaluate(x, v, &p, &su, &sv);
      const KROMathVector n = su ^ sv;
      return p.GetX() * n.GetX() + p.GetY() * n.GetY() + p.GetZ() * n.GetZ();
    };
    double closed = 0.0;
    if (height.valid) return height.Inner(form, u0, u, v);
    if (form.aboutAxis && AxisTurnFlux(surface, form, v, u0, u, innerFloor, closed)) return closed;
    if (InnerClosedForm(form, integrand, u0, u, innerFloor, closed)) return closed;
    return kro_kernel::IntegrateAdaptive(integrand, u0, u, kro_tol::kCheckInnerIntegralShare, innerFloor);
  };
  double flux = 0.0;
  for (const DomainCore* loop : face->Domains()) {
    if (loop->Kind() != kro_kernel::KindLoop) continue;
    // Each use's first and last point in (u, v), along the loop.
    std::vector<std::pair<KROMathPoint2D, KROMathPoint2D>> ends;
    bool whole = true;
    for (const CellUse& u : loop->Uses()) {
      KROPCurve* pc = UsePCurve(loop, u);
      if (!pc) {
        whole = false;
        continue;
      }
      double t0 = 0.0, t1 = 0.0;
      u.cell->PCurveEndParams(u, pc, t0, t1);
      if (u.orient == -1) std::swap(t0, t1);
      // A spline pcurve is read through its span's polynomial, built once
      // per span: the integral runs span by span, and finding the span and
      // its poles again at every node costs more than the rest of the
      // integrand.
      Handle(Geom2d_Curve) c2d;
      kro_platform::KROParamMap1D map;
      std::optional<Geom2dAdaptor_Curve> spans;
      if (kro_platform::KROGetOCCTPCurve(pc, c2d, map) && !c2d.IsNull() &&
          c2d->DynamicType() == STANDARD_TYPE(Geom2d_BSplineCurve) && !c2d->IsPeriodic())
        spans.emplace(c2d);
      auto outer = [&](double t) {
        double u = 0.0, v = 0.0, dv = 0.0;
        if (spans) {
          gp_Pnt2d P;
          gp_Vec2d V;
          kro_platform::KROOCCTCall("pcurve evaluation", [&] { spans->D1(map.ToOCCT(t), P, V); });
          u = P.X(), v = P.Y(), dv = V.Y() / map.a;
        } else {
          KROMathPoint2D uv;
          KROMathVector2D d1;
          pc->EvaluateUV(t, &uv, &d1);
          u = uv.GetX(), v = uv.GetY(), dv = d1.GetY();
        }
        return dv == 0.0 ? 0.0 : G(u, v) * dv;
      };
      // A pcurve of constant u where u is the turn about the axis (a seam,
      // a meridian): the integral of G along it is closed in v by the
      // meridian's form, confirmed off its nodes as the inner one is.
      if (const KROPLine* line = form.aboutAxis && t0 != t1 ? KROKindCast<const KROPLine>(pc) : nullptr) {
        KROMathPoint2D a, b;
        pc->EvaluateUV(t0, &a, nullptr);
        pc->EvaluateUV(t1, &b, nullptr);
        const double uc = a.GetX();
        if (line->GetDirection().GetX() == 0.0 && b.GetX() == uc) {
          auto along = [&](double v) { return G(uc, v); };
          const double span = std::max(std::fabs(b.GetY() - a.GetY()), kro_tol::kDivisionGuard);
          double closed = 0.0;
          if (InnerClosedForm(MeridianForm(form), along, a.GetY(), b.GetY(), outerFloor / span, closed)) {
            flux += closed;
            ends.emplace_back(a, b);
            continue;
          }
        }
      }
      // Arc by arc, each arc's share of the floor by its length.
      double from = t0;
      std::vector<double> stops = ArcJoints(pc, t0, t1);
      stops.push_back(t1);
      for (double to : stops) {
        const double share = t1 == t0 ? 1.0 : std::fabs((to - from) / (t1 - t0));
        flux += kro_kernel::IntegrateAdaptive(outer, from, to, kro_tol::kCheckIntegralShare, share * outerFloor);
        from = to;
      }
      KROMathPoint2D a, b;
      pc->EvaluateUV(t0, &a, nullptr);
      pc->EvaluateUV(t1, &b, nullptr);
      ends.emplace_back(a, b);
    }
    // A use without a pcurve leaves a hole no segment stands for.
    if (whole) flux += LoopGapsFlux(surface, ends, G, outerFloor);
  }
  return flux;
}

// Enclosed volume of a shell of a volume: faces with side -1 have their
// normal out of the material.
double ShellVolume(const DomainCore* shell) {
  double flux = 0.0;
  for (const CellUse& f : shell->Uses()) {
    // FaceFlux is the flux along the face normal (the loops carry the
    // face's orientation); side -1 means that normal points outwards.
    flux += -f.orient * FaceFlux(f.cell);
  }
  return flux / 3.0;
}

// A defect found by one of the checks (number 0: none).
struct Defect {
  Defect() = default;
  Defect(int n, const char* k, std::string m, KROGeometry* f) : number(n), key(k), message(std::move(m)), faulty(f) {}
  int number = 0;
  const char* key = "";
  std::string message;
  KROGeometry* faulty = nullptr;
};

// Every edge has its two vertices.
Defect CheckEdgeVertices(const std::vector<CellCore*>& cells) {
  for (CellCore* e : cells) {
    if (e->Dim() != 1 || e->GetInfinite()) continue;
    if (!e->EdgeVertex(1) || !e->EdgeVertex(-1))
      return Defect(1, "TopObIntEdgeVertices", Tag("edge", e) + " lacks a start or an end vertex", e->Cell());
  }
  return Defect();
}

// The vertices lie on their edges' curves.
Defect CheckVertexPoints(const std::vector<CellCore*>& cells, double resolution) {
  for (CellCore* e : cells) {
    if (e->Dim() != 1) continue;
    KROCurve* curve = KROKindCast<KROCurve>(e->Geometry());
    if (!curve) continue;
    for (int16_t side : {int16_t(1), int16_t(-1)}) {
      CellCore* v = e->EdgeVertex(side);
      KROMathPoint position;
      if (!v || !kro_kernel::PointPosition(v->Geometry(), position)) continue;
      KROCrvParam t;
      double gap = 0.0;
      if (e->EdgeVertexParam(side, t))
        gap = curve->EvalPoint(t.GetParam()).DistanceTo(position);
      else
        gap = 2.0 * resolution + 1.0;
      if (gap > resolution)
        return Defect(
            2, "TopObIntVertexPoint",
            Tag("vertex", v) + " lies off the curve of " + Tag("edge", e) + " (gap " + std::to_string(gap) + ")",
            v->Cell());
    }
  }
  return Defect();
}

// Every edge of a loop has a pcurve on the face, ending at its vertices.
Defect CheckPCurves(const std::vector<CellCore*>& cells, double resolution) {
  for (CellCore* f : cells) {
    if (f->Dim() != 2) continue;
    for (const DomainCore* loop : f->Domains()) {
      if (loop->Kind() != kro_kernel::KindLoop) continue;
      for (const CellUse& u : loop->Uses()) {
        KROPCurve* pc = UsePCurve(loop, u);
        if (!pc || pc->GetSurface() != f->Surface(nullptr))
          return Defect(3, "TopObIntNoPCurve", Tag("edge", u.cell) + " has no pcurve on " + Tag("face", f),
                        u.cell->Cell());
        double t[2] = {0.0, 0.0};
        u.cell->PCurveEndParams(u, pc, t[0], t[1]);
        for (int k = 0; k < 2; ++k) {
          CellCore* v = u.cell->EdgeVertex(k == 0 ? 1 : -1);
          KROMathPoint vp;
          if (!v || !kro_kernel::PointPosition(v->Geometry(), vp)) continue;
          const double gap = pc->EvalPoint(t[k]).DistanceTo(vp);
          if (gap > resolution)
            return Defect(4, "TopObIntPCurveEnds",
                          "the pcurve of " + Tag("edge", u.cell) + " on " + Tag("face", f) + " misses " +
                              Tag("vertex", v) + " (gap " + std::to_string(gap) + ")",
                          u.cell->Cell());
        }
      }
    }
  }
  return Defect();
}

// The course of a pcurve between its edge's vertices (see
// KROPCurveCourse.h): the edge's range on its curve, across a periodic
// curve's end in the edge's orientation; an edge whose range is unknown or
// closes on one parameter value has no course to check.
// The curve a use's pcurve is checked against: the edge's curve, or the
// edge curve the use's end points lie on when that one holds the edge's
// curve as its reference, in its sense (a merged face's use of an edge
// another body holds: the pcurve joined an edge curve of the use's own,
// the edge's curve staying as it was); the parameters are the same.
const KROCurve* CourseCurve(const CellCore* edge, const CellUse& use) {
  const KROCurve* curve = KROKindCast<const KROCurve>(edge->Geometry());
  const KROPointOnEdgeCurve* p = KROKindCast<const KROPointOnEdgeCurve>(use.p1);
  const KROEdgeCurve* own = p ? p->GetEdgeCurve() : nullptr;
  if (curve && own && own != curve && own->GetNbCurves() > 0 && own->GetCurve(1) == curve &&
      own->GetCurveOrientation(1) == 1)
    return own;
  return curve;
}

kro_kernel::PCurveCourse PCurveCourseOf(const CellCore* edge, const CellUse& use, KROPCurve* pc, double tolerance) {
  kro_kernel::PCurveCourse none;
  const KROCurve* curve = CourseCurve(edge, use);
  KROCrvParam a, b;
  if (!curve || !edge->EdgeVertexParam(1, a) || !edge->EdgeVertexParam(-1, b)) return none;
  const double s0 = a.GetParam();
  double s1 = b.GetParam();
  const double period = curve->IsPeriodic() ? curve->GetPeriod() : 0.0;
  if (period > 0.0) {
    const int16_t o = edge->GeometryOrientation() == -1 ? -1 : 1;
    if (o * (s1 - s0) < 0.0) s1 += o * period * std::ceil(o * (s0 - s1) / period);
  }
  double t0 = 0.0, t1 = 0.0;
  edge->PCurveEndParams(use, pc, t0, t1);
  return kro_kernel::DecidePCurveCourse(curve, s0, s1, pc, t0, t1, tolerance);
}

// Every pcurve of a loop follows its edge's curve between the vertices.
Defect CheckPCurveCourses(const std::vector<CellCore*>& cells, double resolution) {
  for (CellCore* f : cells) {
    if (f->Dim() != 2) continue;
    for (const DomainCore* loop : f->Domains()) {
      if (loop->Kind() != kro_kernel::KindLoop) continue;
      for (const CellUse& u : loop->Uses()) {
        KROPCurve* pc = UsePCurve(loop, u);
        if (!pc) continue;
        double tolerance = resolution;
        if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(u.cell->Geometry()))
          tolerance = std::max(tolerance, ec->GetTolerance());
        if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(CourseCurve(u.cell, u)))
          tolerance = std::max(tolerance, ec->GetTolerance());
        const kro_kernel::PCurveCourse course = PCurveCourseOf(u.cell, u, pc, tolerance);
        // Undecided: a pcurve the edge curve holds over the edge's range
        // was merged with it within its tolerance, which stands (a proof
        // where the record is proven, course.heldRecordProven; an estimate
        // where the curves have no derivative bounds); any other is
        // refused.
        if (course.verdict == kro_kernel::PCurveCourse::Follows ||
            (course.verdict == kro_kernel::PCurveCourse::Unknown && course.heldWithItsRange))
          continue;
        const std::string what = "the pcurve of " + Tag("edge", u.cell) + " on " + Tag("face", f);
        if (course.verdict == kro_kernel::PCurveCourse::Leaves)
          return Defect(15, "TopObIntPCurveCourse",
                        what + " leaves the edge's curve at parameter " + std::to_string(course.where) + " (gap " +
                            std::to_string(course.gap) + ")",
                        u.cell->Cell());
        return Defect(15, "TopObIntPCurveCourse",
                      what + " is not shown to follow the edge's curve (gap " + std::to_string(course.gap) +
                          " at parameter " + std::to_string(course.where) + ")",
                      u.cell->Cell());
      }
    }
  }
  return Defect();
}

// The loops and wires run head to tail.
Defect CheckHeadToTail(const BodyImpl* body, const std::vector<CellCore*>& cells) {
  std::vector<const DomainCore*> chains;
  for (const DomainCore* d : body->Domains())
    if (d->Kind() == kro_kernel::KindWire) chains.push_back(d);
  for (CellCore* f : cells)
    if (f->Dim() == 2)
      for (const DomainCore* d : f->Domains())
        if (d->Kind() == kro_kernel::KindLoop) chains.push_back(d);
  for (const DomainCore* d : chains) {
    const CellUses& uses = d->Uses();
    const size_t n = uses.size();
    const size_t pairs = d->Kind() == kro_kernel::KindLoop ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < pairs; ++i) {
      const CellCore* end = DomainCore::UseEnd(uses[i]);
      const CellCore* start = DomainCore::UseStart(uses[(i + 1) % n]);
      if (end != start)
        return Defect(5, "TopObIntNotHeadToTail",
                      Tag(d->Kind() == kro_kernel::KindLoop ? "loop" : "wire", d) + ": " + Tag("edge", uses[i].cell) +
                          " does not end where " + Tag("edge", uses[(i + 1) % n].cell) + " starts",
                      const_cast<DomainCore*>(d)->Domain());
    }
  }
  return Defect();
}

// Outer loops enclose a positive area in the face's parameters, inner loops
// a negative one.
Defect CheckLoopAreas(const std::vector<CellCore*>& cells) {
  for (CellCore* f : cells) {
    if (f->Dim() != 2) continue;
    for (const DomainCore* d : f->Domains()) {
      if (d->Kind() != kro_kernel::KindLoop) continue;
      const double area = d->CalcArea();
      if ((d->Location() == 1 && !(area > 0.0)) || (d->Location() == -1 && !(area < 0.0)))
        return Defect(6, "TopObIntLoopArea",
                      Tag(d->Location() == 1 ? "outer loop" : "inner loop", d) + " of " + Tag("face", f) +
                          " has the area " + std::to_string(area) + " in face parameters",
                      const_cast<DomainCore*>(d)->Domain());
    }
  }
  return Defect();
}

// The shells of the volumes: the outer one first, closed, oriented, of an
// even Euler characteristic at most 2, and (geometric) enclosing the
// material on the side their faces say.
// With the geometric checks, the enclosed volumes of the shells are summed
// into `enclosed`.
Defect CheckShells(const std::vector<CellCore*>& cells, bool geometric, double& enclosed) {
  enclosed = 0.0;
  for (CellCore* v : cells) {
    if (v->Dim() != 3) continue;
    bool first = true;
    for (const DomainCore* shell : v->Domains()) {
      if (shell->Kind() != kro_kernel::KindShell) continue;
      if (shell->Location() != (first ? 1 : -1))
        return Defect(7, "TopObIntShellLocation",
                      Tag("shell", shell) + " of " + Tag("volume", v) +
                          (first ? " comes first but is not outer" : " follows the outer shell but is not a cavity"),
                      const_cast<DomainCore*>(shell)->Domain());
      first = false;
    }
  }
  for (CellCore* v : cells) {
    if (v->Dim() != 3) continue;
    for (const DomainCore* shell : v->Domains()) {
      if (shell->Kind() != kro_kernel::KindShell) continue;
      // Each edge: its uses, signed by the loop orientation times the face's side.
      struct Count {
        const CellCore* edge;
        int uses;
        int sum;
      };
      std::vector<Count> counts;
      for (const CellUse& f : shell->Uses())
        for (const DomainCore* loop : f.cell->Domains()) {
          if (loop->Kind() != kro_kernel::KindLoop) continue;
          for (const CellUse& u : loop->Uses()) {
            auto it = std::find_if(counts.begin(), counts.end(), [&](const Count& c) { return c.edge == u.cell; });
            if (it == counts.end()) {
              counts.push_back(Count{u.cell, 0, 0});
              it = counts.end() - 1;
            }
            ++it->uses;
            it->sum += u.orient * f.orient;
          }
        }
      for (const Count& c : counts)
        if (c.uses != 2)
          return Defect(8, "TopObIntOpenShell",
                        Tag("edge", c.edge) + " is used " + std::to_string(c.uses) + " time(s) in " +
                            Tag("shell", shell) + " of " + Tag("volume", v),
                        const_cast<CellCore*>(c.edge)->Cell());
      for (const Count& c : counts)
        if (c.sum != 0)
          return Defect(9, "TopObIntShellOrientation",
                        Tag("edge", c.edge) + " is used twice with the same orientation in " + Tag("shell", shell) +
                            " (the faces' loops do not run opposite ways along it)",
                        const_cast<CellCore*>(c.edge)->Cell());
      const int chi = KROBodyChecker::GetEulerCharacteristic(const_cast<DomainCore*>(shell)->Domain());
      if (chi > 2 || chi % 2 != 0)
        return Defect(10, "TopObIntEuler",
                      Tag("shell", shell) + " has the Euler characteristic " + std::to_string(chi) +
                          " (V - E + F - (L - F) must be even and at most 2)",
                      const_cast<DomainCore*>(shell)->Domain());
      if (geometric) {
        const double vol = ShellVolume(shell);
        enclosed += vol;
        const bool ok = shell->Location() == -1 ? vol < 0.0 : vol > 0.0;
        if (!ok)
          return Defect(11, "TopObIntFaceSide",
                        Tag("shell", shell) + " of " + Tag("volume", v) + " encloses the volume " +
                            std::to_string(vol) +
                            " with its faces' sides: a face of side -1 must have its normal out of the material",
                        const_cast<DomainCore*>(shell)->Domain());
      }
    }
  }
  return Defect();
}

// No face of a plane below the square of the resolution, no polygon of
// fewer than three sides, no two edges of a loop along each other.
Defect CheckDegenerateFaces(const std::vector<CellCore*>& cells, double resolution) {
  for (CellCore* f : cells) {
    if (f->Dim() != 2 || f->GetInfinite()) continue;
    KROSurface* surface = f->Surface(nullptr);
    const bool planar = surface && surface->IsATypeOf(KROTypePlane);
    if (planar) {
      double area = 0.0;  // a plane's parameters are lengths
      for (const DomainCore* loop : f->Domains())
        if (loop->Kind() == kro_kernel::KindLoop) area += loop->CalcArea();
      if (!(std::fabs(area) >= resolution * resolution))
        return Defect(12, "TopObIntFaceArea",
                      Tag("face", f) + " has the area " + std::to_string(area) + ", below the square of the resolution",
                      f->Cell());
    }
    for (const DomainCore* loop : f->Domains()) {
      if (loop->Kind() != kro_kernel::KindLoop) continue;
      const CellUses& uses = loop->Uses();
      bool straight = planar;
      for (const CellUse& u : uses) {
        KROPCurve* pc = UsePCurve(loop, u);
        straight = straight && pc && pc->IsATypeOf(KROTypePLine);
      }
      if (straight && !uses.empty() && uses.size() < 3)
        return Defect(13, "TopObIntFewSides",
                      Tag("loop", loop) + " of " + Tag("face", f) + " is a polygon of " + std::to_string(uses.size()) +
                          " side(s)",
                      const_cast<DomainCore*>(loop)->Domain());
      // Two edges between the same end points that run along each other
      // (their middle points within the resolution); arcs of a lens do not.
      struct Ends {
        const CellCore* cell;
        KROMathPoint start, middle, end;
      };
      std::vector<Ends> ends;
      for (const CellUse& u : uses) {
        KROPCurve* pc = UsePCurve(loop, u);
        if (!pc) continue;
        double t0 = 0.0, t1 = 0.0;
        u.cell->PCurveEndParams(u, pc, t0, t1);
        ends.push_back({u.cell, pc->EvalPoint(t0), pc->EvalPoint((t0 + t1) / 2.0), pc->EvalPoint(t1)});
      }
      for (size_t i = 0; i < ends.size(); ++i)
        for (size_t j = i + 1; j < ends.size(); ++j) {
          const Ends& a = ends[i];
          const Ends& b = ends[j];
          if (a.cell == b.cell) continue;
          const bool sameEnds = (a.start.DistanceTo(b.start) <= resolution && a.end.DistanceTo(b.end) <= resolution) ||
                                (a.start.DistanceTo(b.end) <= resolution && a.end.DistanceTo(b.start) <= resolution);
          if (sameEnds && a.middle.DistanceTo(b.middle) <= resolution)
            return Defect(
                14, "TopObIntCoincidentEdges",
                Tag("edge", a.cell) + " and " + Tag("edge", b.cell) + " of " + Tag("loop", loop) + " coincide",
                const_cast<CellCore*>(a.cell)->Cell());
        }
    }
  }
  return Defect();
}

}  // namespace

KROBodyChecker::KROBodyChecker(const KROBody* body) : _body(body) {}
KROBodyChecker::~KROBodyChecker() = default;

int KROBodyChecker::Fail(int number, const char* key, const std::string& message, KROGeometry* faulty) {
  _number = number;
  _key = key;
  _message = message;
  _faulty = faulty;
  return number;
}

void KROBodyChecker::Raise() const {
  KRORaiseTopObInt(_key.empty() ? "TopObIntCheck" : _key.c_str(), _message.c_str(), _number);
}

int KROBodyChecker::GetEulerCharacteristic(const KRODomain* shell) {
  const DomainCore* s = kro_kernel::CheckDomain(nullptr, shell, "the shell");
  std::vector<const CellCore*> vertices, edges;
  int faces = 0, loops = 0;
  auto add = [](std::vector<const CellCore*>& v, const CellCore* c) {
    if (c && std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
  };
  // A vertex counts once per fan of faces about it: the ends of edges
  // (and the vertex uses) meeting there, joined where a loop turns from one
  // use to the next. A solid pinched at a vertex (two cones meeting at
  // their apex) has two fans there, the vertex of each sheet.
  struct End {
    const CellCore* vertex;
    const void* key;  // the edge, or the loop holding a vertex use
    int side;         // the edge's side (1 start, -1 end), or the use's rank
  };
  std::vector<End> ends;
  std::vector<size_t> parent;
  std::map<std::pair<const void*, int>, size_t> known;
  const auto endOf = [&](const End& e) {
    const auto at = known.emplace(std::make_pair(e.key, e.side), ends.size());
    if (at.second) {
      ends.push_back(e);
      parent.push_back(parent.size());
    }
    return at.first->second;
  };
  const auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (const CellUse& f : s->Uses()) {
    ++faces;
    for (const DomainCore* d : f.cell->Domains()) {
      if (d->Kind() == kro_kernel::KindLoop) ++loops;
      const CellUses& uses = d->Uses();
      const size_t n = uses.size();
      // The end where each use leaves and where it arrives.
      std::vector<size_t> in(n), out(n);
      for (size_t i = 0; i < n; ++i) {
        const CellUse& u = uses[i];
        if (u.cell->Dim() == 0) {
          add(vertices, u.cell);
          in[i] = out[i] = endOf(End{u.cell, d, static_cast<int>(i)});
          continue;
        }
        add(edges, u.cell);
        add(vertices, u.cell->EdgeVertex(1));
        add(vertices, u.cell->EdgeVertex(-1));
        const int16_t way = u.orient == -1 ? -1 : 1;
        in[i] = endOf(End{u.cell->EdgeVertex(way), u.cell, way});
        out[i] = endOf(End{u.cell->EdgeVertex(static_cast<int16_t>(-way)), u.cell, -way});
      }
      if (d->Kind() != kro_kernel::KindLoop) continue;
      for (size_t i = 0; i < n; ++i) {
        const size_t a = root(out[i]), b = root(in[(i + 1) % n]);
        if (a != b && ends[a].vertex == ends[b].vertex) parent[a] = b;
      }
    }
  }
  // The fans beyond one at each vertex.
  int extra = 0;
  std::vector<const CellCore*> counted;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (root(i) != i || !ends[i].vertex) continue;
    if (std::find(counted.begin(), counted.end(), ends[i].vertex) != counted.end())
      ++extra;
    else
      counted.push_back(ends[i].vertex);
  }
  return static_cast<int>(vertices.size()) + extra - static_cast<int>(edges.size()) + 2 * faces - loops;
}

double KROBodyChecker::ComputeVolume(const KROBody* body) {
  const BodyImpl* b = kro_kernel::CheckBody(nullptr, body, "the body");
  std::vector<CellCore*> volumes;
  b->CollectCells(volumes, 3);
  double total = 0.0;
  for (const CellCore* v : volumes)
    for (const DomainCore* shell : v->Domains())
      if (shell->Kind() == kro_kernel::KindShell) total += ShellVolume(shell);
  return total;
}

int KROBodyChecker::Run() {
  _number = 0;
  _volume = 0.0;
  _key.clear();
  _message.clear();
  _faulty = nullptr;
  const BodyImpl* body = kro_kernel::CheckBody(nullptr, _body, "the body");
  const double resolution = body->Factory()->GetResolution(0);
  std::vector<CellCore*> cells;
  body->CollectCells(cells, -1);
  // The checks in the order of the defects' numbers; the first defect found
  // is answered.
  Defect d = CheckEdgeVertices(cells);
  if (!d.number && _geometric) d = CheckVertexPoints(cells, resolution);
  if (!d.number && _geometric) d = CheckPCurves(cells, resolution);
  if (!d.number && _geometric) d = CheckPCurveCourses(cells, resolution);
  if (!d.number) d = CheckHeadToTail(body, cells);
  if (!d.number && _geometric) d = CheckLoopAreas(cells);
  if (!d.number) d = CheckShells(cells, _geometric, _volume);
  if (!d.number && _geometric) d = CheckDegenerateFaces(cells, resolution);
  return d.number ? Fail(d.number, d.key, d.message, d.faulty) : 0;
}
