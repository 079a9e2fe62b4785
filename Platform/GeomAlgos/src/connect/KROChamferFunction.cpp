// The chamfer's sections between two surfaces.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionSurSur.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathSetOfPointsND.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

// Sets up the equations whose solutions are a chamfer's cross sections between two oriented
// surfaces. The tool constructors check the distances or angle; a shared base evaluates points and
// normals on the supports, steps along them and tests which side a contact lies on. One section
// function carries the guide point as parameters on both supports and makes the two coincide, with
// eight unknowns; the other reads it from a given curve, with five. Seeds proposes rough unknown
// vectors, Value measures how far a vector is from a section, and Margin tells admissible sections
// by a negative sign. These methods share one order of unknowns, so they must change together.
KROChamferTool::KROChamferTool(double d1, double d2, int kind) : _d{d1, d2}, _kind(kind), _curve(nullptr) {
  if (kind != 3 && kind != 4) KRORaiseGeoOpIn("GeoOpInChamferType", "a chamfer's kind is 3 or 4");
  // Infinity would pass the comparison alone, so finiteness is tested too; NaN fails both.
  if (!std::isfinite(d1) || !(d1 > 0.0)) KRORaiseGeoOpIn("GeoOpInValue", "a chamfer's distance is not positive");
  if (kind == 3 && (!std::isfinite(d2) || !(d2 > 0.0)))
    KRORaiseGeoOpIn("GeoOpInValue", "a chamfer's distance is not positive");
  // The range is tested in its positive form and then negated, so that a NaN angle is refused as
  // well.
  if (kind == 4 && !(d2 > 0.0 && d2 < 180.0))
    KRORaiseGeoOpIn("GeoOpInValue", "a chamfer's angle lies outside (0, 180) degrees");
}

// With a curve the chamfer is of kind 3, so both values are distances and both must be finite and
// positive; no angle is accepted here.
KROChamferTool::KROChamferTool(double d1, double d2, KROCurve* curve) : _d{d1, d2}, _kind(3), _curve(curve) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNull", "the chamfer's curve is null");
  for (double d : _d)
    if (!std::isfinite(d) || !(d > 0.0)) KRORaiseGeoOpIn("GeoOpInValue", "a chamfer's distance is not positive");
}

KROChamferTool::~KROChamferTool() = default;

namespace kro_platform {

namespace {

double Norm(const double a[3]) { return std::sqrt(Dot(a, a)); }

}  // namespace

KROSupportPairSection::KROSupportPairSection(const KROSurface* s1, int o1, const KROSurface* s2, int o2)
    : _s{s1, s2}, _o{o1, o2} {
  ga::CheckSurfaceInput(s1);
  ga::CheckSurfaceInput(s2);
  // The orientations are used as plain signs in the side tests below; another value would scale
  // those products or cancel them.
  for (int o : _o)
    if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
  SetDomainSurfaces({s1, s2});
}

KROSupportPairSection::~KROSupportPairSection() = default;

// Fails outside the support's domain or, when a normal is asked for, where the surface has none.
// In that second case p has already been written, so callers must go by the result and not by p.
bool KROSupportPairSection::Point(int i, double u, double v, double p[3], double n[3]) const {
  if (!InDomainOf(i, u, v)) return false;
  _s[i]->EvalPoint(u, v).GetCoord(p[0], p[1], p[2]);
  if (!n) return true;
  KROMathDirection d;
  if (!_s[i]->EvaluateNormal(u, v, d)) return false;
  n[0] = d.GetX();
  n[1] = d.GetY();
  n[2] = d.GetZ();
  return true;
}

bool KROSupportPairSection::Contact(int i, const double* x, double p[3], double uv[2]) const {
  uv[0] = x[2 * i];
  uv[1] = x[2 * i + 1];
  return Point(i, uv[0], uv[1], p);
}

// Crossing the meeting curve's tangent with a support's normal gives a direction in that support's
// tangent plane and normal to the curve. Its sign is then chosen so that it points to the side the
// other support's oriented normal looks to.
void KROSupportPairSection::AwayFromMeeting(const double t[3], const double n1[3], const double n2[3],
                                            double w[2][3]) const {
  Cross(t, n1, w[0]);
  Cross(t, n2, w[1]);
  const double* toward[2] = {n2, n1};
  for (int k = 0; k < 2; ++k) {
    const double len = Norm(w[k]);
    // A zero vector, as when the tangent is null or parallel to the normal, stays zero: it has no
    // direction, and dividing by its length would give NaN.
    if (!(len > 0.0)) continue;
    const double sign = _o[1 - k] * Dot(w[k], toward[k]) > 0.0 ? 1.0 : -1.0;
    for (double& c : w[k]) c *= sign / len;
  }
}

bool KROSupportPairSection::StepAlong(int i, double u, double v, const double d[3], double uv[2]) const {
  return StepOnSurface(_s[i], u, v, d, uv);
}

// Projects one space point on both supports and reads the position and normal there. A single
// support without a foot fails the whole call, and the outputs may then be partly filled.
bool KROSupportPairSection::Feet(const double g[3], double foot[2][2], double p[2][3], double n[2][3]) const {
  for (int k = 0; k < 2; ++k) {
    KROSurParam uv;
    if (_s[k]->GetParamOfPoint(KROMathPoint(g[0], g[1], g[2]), uv) != 1 || !Point(k, uv.GetU(), uv.GetV(), p[k], n[k]))
      return false;
    foot[k][0] = uv.GetU();
    foot[k][1] = uv.GetV();
  }
  return true;
}

double KROSupportPairSection::SideMargin(const double p1[3], const double p2[3], const double g[3],
                                         const double n1[3], const double n2[3], double scale) const {
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = p1[k] - g[k];
    b[k] = p2[k] - g[k];
  }
  // Each contact must lie on the oriented normal's side of the other support, seen from g. The
  // larger term decides, so the result is negative only if both do: with products 2 and 3,
  // orientations +1 and scale 2, it is max(-2, -3) / 2 = -1.
  return std::max(-_o[1] * Dot(a, n2), -_o[0] * Dot(b, n1)) / scale;
}

KROChamferFunction::KROChamferFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2, double d1,
                                       double d2, int kind)
    : KROSupportPairSection(s1, o1, s2, o2), _d{d1, d2}, _kind(kind) {}

KROChamferFunction::~KROChamferFunction() = default;

// Index k numbers the pairs of unknowns: 0 and 1 are the contacts, 2 and 3 the guide points. Only
// the guide points need normals, which give the section plane.
bool KROChamferFunction::Place(int k, const double* x, Placed& at) const {
  // P1 and G1 lie on support 0, P2 and G2 on support 1; the guide points
  // carry their normals.
  return Point(k % 2, x[2 * k], x[2 * k + 1], at.p[k], k >= 2 ? at.n[k - 2] : nullptr);
}

bool KROChamferFunction::Equations(const Placed& at, double* f) const {
  const double *p1 = at.p[0], *p2 = at.p[1], *g1 = at.p[2], *g2 = at.p[3];
  double t[3];
  Cross(at.n[0], at.n[1], t);
  const double tt = Norm(t);
  // Where the normals are parallel the supports are tangent and no section plane is defined, so
  // the equations have no value.
  if (!(tt > 0.0)) return false;
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    // The first three equations bring the two guide points together; a and b below are measured
    // from the first one, which is the same point once these vanish.
    f[k] = g1[k] - g2[k];
    t[k] /= tt;
    a[k] = p1[k] - g1[k];
    b[k] = p2[k] - g1[k];
  }
  // Both contacts must lie in the plane through the guide point normal to the meeting curve.
  f[3] = Dot(a, t);
  f[4] = Dot(b, t);
  // Dividing by twice the distance makes the residual close to a plain length error near the
  // solution, on the scale of the other equations: for a distance of 2 and an actual 2.1 it gives
  // (4.41 - 4) / 4 = 0.1025.
  f[5] = (Dot(a, a) - _d[0] * _d[0]) / (2.0 * _d[0]);
  if (_kind == 3) {
    f[6] = (Dot(b, b) - _d[1] * _d[1]) / (2.0 * _d[1]);
  } else {
    // The ruling P1 P2 against P1 G: (P2 - P1).(G - P1) = |P2 - P1| |G - P1| cos(angle).
    double ruling[3];
    for (int k = 0; k < 3; ++k) ruling[k] = b[k] - a[k];
    const double len = Norm(ruling);
    if (!(len > 0.0)) return false;
    // Since a runs from G to P1, its sign is turned to get G - P1. Dividing by the ruling's length
    // only leaves the residual a length, |a| times the difference of the two cosines.
    f[6] = -Dot(ruling, a) / len - Norm(a) * std::cos(_d[1] * KROPI / 180.0);
  }
  return true;
}

bool KROChamferFunction::Value(const double* x, double* f) const {
  Placed at;
  for (int k = 0; k < 4; ++k)
    if (!Place(k, x, at)) return false;
  return Equations(at, f);
}

// Central differences that re-evaluate only the point the unknown belongs to; the three others are
// copied from the base placement, which saves most surface evaluations. Rows are equations and
// columns unknowns. If x itself cannot be placed, the base class's method takes over.
bool KROChamferFunction::Jacobian(const double* x, double* jac) const {
  Placed at;
  for (int k = 0; k < 4; ++k)
    if (!Place(k, x, at)) return KROSupportPairSection::Jacobian(x, jac);
  const int n = GetNbEquations();
  double moved[8], fp[7], fm[7];
  std::copy(x, x + n + 1, moved);
  for (int j = 0; j <= n; ++j) {
    const int k = j / 2;
    const double h = ga::kJacobianStepShare * (1.0 + std::fabs(x[j]));
    Placed plus = at, minus = at;
    moved[j] = x[j] + h;
    const bool ahead = Place(k, moved, plus);
    moved[j] = x[j] - h;
    const bool behind = Place(k, moved, minus);
    // The unknown is put back before the next column, or the steps would add up.
    moved[j] = x[j];
    if (!ahead || !behind || !Equations(plus, fp) || !Equations(minus, fm)) return false;
    for (int i = 0; i < n; ++i) jac[i * (n + 1) + j] = (fp[i] - fm[i]) / (2.0 * h);
  }
  return true;
}

bool KROChamferFunction::SectionCentre(const double* x, double c[3]) const { return Point(0, x[4], x[5], c); }

void KROChamferFunction::GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const {
  // The base call must come first: the guide points' periods are copied from the contacts' entries
  // it fills.
  KROConnectSection::GetBox(limits, low, high, period);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j) {
      KROSurLimits most;
      _s[k]->GetMaxLimits(most);
      // The guide points get the surfaces' maximal limits rather than the run's, as they may lie
      // outside the window the contacts are held to.
      low[4 + 2 * k + j] = j == 0 ? most.GetUMin() : most.GetVMin();
      high[4 + 2 * k + j] = j == 0 ? most.GetUMax() : most.GetVMax();
      period[4 + 2 * k + j] = period[2 * k + j];
    }
}

double KROChamferFunction::GetReach() const {
  // With an angle, this is the ruling's length when the supports meet at a right angle: distance
  // 10 and 45 degrees give about 14.14. The lower bound keeps the divisor positive from 90 degrees
  // on.
  return _kind == 3 ? _d[0] + _d[1] : _d[0] / std::max(std::cos(_d[1] * KROPI / 180.0), ga::kGuardShare);
}

bool KROChamferFunction::Margin(const double* x, double& margin) const {
  double p1[3], p2[3], g[3], g2[3], n1[3], n2[3];
  if (!Point(0, x[0], x[1], p1) || !Point(1, x[2], x[3], p2) || !Point(0, x[4], x[5], g, n1) ||
      !Point(1, x[6], x[7], g2, n2))
    return false;
  margin = SideMargin(p1, p2, g, n1, n2, _d[0]);
  return true;
}

std::vector<std::vector<double>> KROChamferFunction::Seeds(KROGeoFactory* factory, const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  KROSurface* s[2] = {GetTrackSurface(0), GetTrackSurface(1)};
  // The guide points may lie beyond the contacts' limits, by the chamfer's
  // reach (its distances) turned into parameters at the middle of the
  // limits; within the maximal limits.
  const double reach = GetReach();
  KROSurLimits box[2];
  for (int k = 0; k < 2; ++k) {
    double u0, u1, v0, v1;
    limits[k].GetExtremities(u0, u1, v0, v1);
    KROMathPoint q;
    KROMathVector su, sv;
    s[k]->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), &q, &su, &sv);
    // A length becomes a parameter step through the derivative's norm: reach 10 with a norm of 2
    // widens u by 5 on each side. A null derivative gives no widening.
    const double du = su.Norm() > 0.0 ? reach / su.Norm() : 0.0, dv = sv.Norm() > 0.0 ? reach / sv.Norm() : 0.0;
    box[k] = KROSurLimits(u0 - du, u1 + du, v0 - dv, v1 + dv);
    KROSurLimits most;
    s[k]->GetMaxLimits(most);
    box[k].Intersect(most);
  }
  for (const std::array<double, 4>& meeting : MeetingPoints(factory, s[0], s[1], box[0], box[1])) {
    const double* gp = meeting.data();
    double g[3], n1[3], n2[3], t[3];
    // Here t only receives the second point's position, which is not used; the cross product
    // overwrites it with the tangent.
    if (!Point(0, gp[0], gp[1], g, n1) || !Point(1, gp[2], gp[3], t, n2)) continue;
    Cross(n1, n2, t);
    // The angle between the supports' directions away from the curve, and
    // each contact's distance from the guide point.
    double w[2][3];
    AwayFromMeeting(t, n1, n2, w);
    double dist[2] = {_d[0], _d[1]};
    if (_kind == 4) {
      // Rounding can push the product of two unit vectors just past 1, where acos would return
      // NaN.
      const double theta = std::acos(std::max(-1.0, std::min(1.0, Dot(w[0], w[1]))));
      const double alpha = _d[1] * KROPI / 180.0;
      const double s3 = std::sin(KROPI - alpha - theta);
      if (!(s3 > 0.0)) continue;
      // Law of sines in the triangle P1 G P2, with alpha at P1 and theta at G. For distance 10,
      // alpha 30 and theta 90 degrees: 10 * 0.5 / 0.866, about 5.77. If alpha and theta reach 180
      // degrees together the triangle does not close, and the point is skipped above.
      dist[1] = _d[0] * std::sin(alpha) / s3;
    }
    std::vector<double> x(8);
    // The contacts' parameters one linear step from the guide point's.
    bool inside = true;
    for (int k = 0; k < 2 && inside; ++k) {
      const double d[3] = {w[k][0] * dist[k], w[k][1] * dist[k], w[k][2] * dist[k]};
      inside = StepAlong(k, gp[2 * k], gp[2 * k + 1], d, &x[2 * k]);
    }
    for (int j = 0; j < 4; ++j) x[4 + j] = gp[j];
    // Only the points whose contacts start inside the limits.
    for (int k = 0; k < 2 && inside; ++k) inside = limits[k].IsContaining(x[2 * k], x[2 * k + 1]) != 0;
    if (!inside) continue;
    seeds.push_back(x);
  }
  return seeds;
}

KROCurveChamferFunction::KROCurveChamferFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2,
                                                 double d1, double d2, const KROCurve* guide)
    : KROSupportPairSection(s1, o1, s2, o2), _d{d1, d2}, _guide(guide) {
  ga::CheckCurveInput(guide);
}

KROCurveChamferFunction::~KROCurveChamferFunction() = default;

bool KROCurveChamferFunction::Guide(double s, double g[3], double t[3]) const {
  return CurvePointAndTangent(_guide, s, g, t);
}

// Four equations in five unknowns, the last being the guide's parameter: each contact lies in the
// plane normal to the curve at that parameter and at its own distance from the curve's point.
bool KROCurveChamferFunction::Value(const double* x, double* f) const {
  double p[2][3], g[3], t[3];
  if (!Point(0, x[0], x[1], p[0]) || !Point(1, x[2], x[3], p[1]) || !Guide(x[4], g, t)) return false;
  for (int i = 0; i < 2; ++i) {
    const double a[3] = {p[i][0] - g[0], p[i][1] - g[1], p[i][2] - g[2]};
    f[i] = Dot(a, t);
    f[2 + i] = (Dot(a, a) - _d[i] * _d[i]) / (2.0 * _d[i]);
  }
  return true;
}

bool KROCurveChamferFunction::SectionCentre(const double* x, double c[3]) const {
  double t[3];
  return Guide(x[4], c, t);
}

void KROCurveChamferFunction::GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const {
  KROConnectSection::GetBox(limits, low, high, period);
  KROCrvLimits l;
  _guide->GetLimits(l);
  low[4] = l.GetLowValue();
  high[4] = l.GetHighValue();
  // A period of 0 stands for a parameter that is not periodic.
  period[4] = _guide->IsPeriodic() ? _guide->GetPeriod() : 0.0;
}

bool KROCurveChamferFunction::Margin(const double* x, double& margin) const {
  double p1[3], p2[3], n1[3], n2[3], g[3], t[3];
  if (!Point(0, x[0], x[1], p1, n1) || !Point(1, x[2], x[3], p2, n2) || !Guide(x[4], g, t)) return false;
  margin = SideMargin(p1, p2, g, n1, n2, std::max(_d[0], _d[1]));
  return true;
}

std::vector<std::vector<double>> KROCurveChamferFunction::Seeds(KROGeoFactory*, const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  KROCrvLimits l;
  _guide->GetLimits(l);
  const double reach = std::max(_d[0], _d[1]);
  auto reachOf = [reach](double, double) { return reach; };
  for (double m : CurveSpanMiddles(_guide, l.GetLowValue(), l.GetHighValue(), reachOf)) {
    double g[3], t[3];
    if (!Guide(m, g, t)) continue;
    // Each contact from the curve's foot on its support, along the support
    // away from the other, normal to the curve.
    double foot[2][2], q[2][3], n[2][3];
    if (!Feet(g, foot, q, n)) continue;
    bool found = true;
    double w[2][3];
    AwayFromMeeting(t, n[0], n[1], w);
    std::vector<double> x(5);
    for (int k = 0; k < 2 && found; ++k) {
      const double d[3] = {w[k][0] * _d[k], w[k][1] * _d[k], w[k][2] * _d[k]};
      // The step starts at the foot, while the equations measure from the curve's point, so the
      // seed is approximate if the curve lies off the support. A contact outside the limits drops
      // the whole seed.
      found = StepAlong(k, foot[k][0], foot[k][1], d, &x[2 * k]) &&
              limits[k].IsContaining(x[2 * k], x[2 * k + 1]) != 0;
    }
    x[4] = m;
    if (found) seeds.push_back(x);
  }
  return seeds;
}

}  // namespace kro_platform
