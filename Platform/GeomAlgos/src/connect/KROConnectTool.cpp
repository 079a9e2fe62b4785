// The connect tools and the equations they give the continuation engine.
#include "KROConnectTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
#include "connect/KROConnectSeeds.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

KROConnectTool::~KROConnectTool() = default;

// A zero radius is accepted here, but KROConstantFilletFunction and the start section refuse it,
// so a tool that can be built is not always one that can roll.
KROConstantFilletTool::KROConstantFilletTool(double radius) : _radius(radius) {
  if (!std::isfinite(radius)) KRORaiseGeoOpIn("GeoOpInRadius", "the fillet radius is not a finite number");
  if (radius < 0.0) KRORaiseGeoOpIn("GeoOpInRadius", "the fillet radius is negative");
}

KROConstantFilletTool::~KROConstantFilletTool() = default;

namespace kro_platform {

namespace {


void CheckOrientation(int o, const char* what) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", what);
}

}  // namespace

KROConnectSection::~KROConnectSection() = default;

// The position in the list is the index InDomainOf takes. The boxes start at zero and mean nothing
// until RefreshLimits has filled them.
void KROConnectSection::SetDomainSurfaces(std::vector<const KROSurface*> surfaces) {
  _domains.clear();
  for (const KROSurface* s : surfaces) _domains.push_back(Domain{s, {0.0, 0.0, 0.0, 0.0}, {false, false}});
  RefreshLimits();
}

// The boxes are copies, taken so that the frequent domain tests need not ask the surface. They do
// not follow a later change of its limits until this is called again.
void KROConnectSection::RefreshLimits() {
  for (Domain& d : _domains) {
    KROSurLimits l;
    d.surface->GetMaxLimits(l);
    l.GetExtremities(d.box[0], d.box[1], d.box[2], d.box[3]);
    d.periodic[0] = d.surface->IsUPeriodic() != 0;
    d.periodic[1] = d.surface->IsVPeriodic() != 0;
  }
}

bool KROConnectSection::InDomainOf(int k, double u, double v) const {
  // This test must come first: a value that is not a number fails every comparison below and would
  // count as inside.
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  const Domain& d = _domains[static_cast<size_t>(k)];
  // A periodic direction has no border, so any finite value passes. Otherwise the borders
  // themselves are inside.
  if (!d.periodic[0] && (u < d.box[0] || u > d.box[1])) return false;
  if (!d.periodic[1] && (v < d.box[2] || v > d.box[3])) return false;
  return true;
}

// The box comes from the limits given by the caller, not from the larger domain InDomainOf tests.
// Support k fills entries 2k and 2k + 1, so the second support's v is entry 3. A period of 0 marks
// a direction that does not repeat.
void KROConnectSection::GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const {
  for (int k = 0; k < 2; ++k) {
    limits[k].GetExtremities(low[2 * k], high[2 * k], low[2 * k + 1], high[2 * k + 1]);
    const KROSurface* s = GetTrackSurface(k);
    period[2 * k] = s->IsUPeriodic() ? s->GetUPeriod() : 0.0;
    period[2 * k + 1] = s->IsVPeriodic() ? s->GetVPeriod() : 0.0;
  }
}

// Central differences of the sections along t, stepping by a share of the
// unknowns' size.
bool KROConnectSection::Motion(const double* x, const double* t, double dc[3], double dp[2][3]) const {
  const int n = GetNbEquations() + 1;
  // The floor of 1 keeps the step from vanishing when all unknowns are near zero.
  double size = 1.0;
  for (int k = 0; k < n; ++k) size = std::max(size, std::fabs(x[k]));
  const double h = ga::kJacobianStepShare * size;
  std::vector<double> a(x, x + n), b(x, x + n);
  for (int k = 0; k < n; ++k) {
    a[static_cast<size_t>(k)] -= h * t[k];
    b[static_cast<size_t>(k)] += h * t[k];
  }
  double ca[3], cb[3], pa[2][3], pb[2][3], uv[2];
  // Both shifted sections must exist, so a point right at the border of a domain can fail here
  // although its own section is good.
  if (!SectionCentre(a.data(), ca) || !SectionCentre(b.data(), cb)) return false;
  for (int i = 0; i < 2; ++i)
    if (!Contact(i, a.data(), pa[i], uv) || !Contact(i, b.data(), pb[i], uv)) return false;
  for (int k = 0; k < 3; ++k) {
    // The two samples lie 2h apart along t. As t is not normalised, the answer is the speed for t
    // as given, and doubling t doubles it.
    dc[k] = (cb[k] - ca[k]) / (2.0 * h);
    for (int i = 0; i < 2; ++i) dp[i][k] = (pb[i][k] - pa[i][k]) / (2.0 * h);
  }
  return true;
}

// Stops at the first part that fails, so on false the outputs may be partly filled and must not be
// read.
bool KROConnectSection::SectionOf(const double* x, double c[3], double p[2][3], double uv[2][2]) const {
  return SectionCentre(x, c) && Contact(0, x, p[0], uv[0]) && Contact(1, x, p[1], uv[1]);
}

bool KROConnectSection::SectionMotion(const double* x, const double* t, double c[3], double p[2][3], double dc[3],
                                      double dp[2][3]) const {
  double uv[2];
  return SectionCentre(x, c) && Contact(0, x, p[0], uv) && Contact(1, x, p[1], uv) && Motion(x, t, dc, dp);
}

bool KROConnectSection::MiddleContact(const double*, double*, double*) const { return false; }

// The constant negative value means that no limit is near. KROEdgeBallFunction::Margin uses the
// same sign for a centre that leans over neither face.
bool KROConnectSection::Margin(const double*, double& margin) const {
  margin = -1.0;
  return true;
}

KROConstantFilletFunction::KROConstantFilletFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2,
                                                     double r)
    : _s{s1, s2}, _o{o1, o2}, _r(r) {
  // The supports are checked before SetDomainSurfaces, which reads their limits at once.
  ga::CheckSurfaceInput(s1);
  ga::CheckSurfaceInput(s2);
  CheckOrientation(o1, "the first support's orientation is neither +1 nor -1");
  CheckOrientation(o2, "the second support's orientation is neither +1 nor -1");
  if (!std::isfinite(r) || !(r > 0.0)) KRORaiseGeoOpIn("GeoOpInRadius", "a ball between two supports needs a positive radius");
  SetDomainSurfaces({s1, s2});
}

KROConstantFilletFunction::~KROConstantFilletFunction() = default;

bool KROConstantFilletFunction::InDomain(int i, double u, double v) const { return InDomainOf(i, u, v); }

// n = N/|N| with N = Su x Sv; dn = (dN - n (n . dN)) / |N|.
bool KROConstantFilletFunction::Frame(int i, double u, double v, double p[3], double n[3], double cu[3],
                                      double cv[3], double su[3], double sv[3]) const {
  if (!InDomain(i, u, v)) return false;
  KROMathPoint q;
  KROMathVector a, b, aa, ab, bb;
  _s[i]->Evaluate(u, v, &q, &a, &b, &aa, &ab, &bb);
  double du[3], dv[3], suu[3], suv[3], svv[3];
  q.GetCoord(p[0], p[1], p[2]);
  a.GetCoord(du);
  b.GetCoord(dv);
  // The tangents are copied out only on request; Jacobian callers leave them null.
  if (su) a.GetCoord(su);
  if (sv) b.GetCoord(sv);
  aa.GetCoord(suu);
  ab.GetCoord(suv);
  bb.GetCoord(svv);
  double nn[3], t1[3], t2[3], nu[3], nv[3];
  // N is not normalised. Its length is zero at a pole or wherever the tangents are parallel, and
  // with no normal there is no offset point either.
  Cross(du, dv, nn);
  const double len = std::sqrt(Dot(nn, nn));
  if (!(len > 0.0)) return false;
  // Product rule: Nu = Suu x Sv + Su x Suv, and in the same way Nv = Suv x Sv + Su x Svv. This is
  // why second derivatives are needed.
  Cross(suu, dv, t1);
  Cross(du, suv, t2);
  for (int k = 0; k < 3; ++k) nu[k] = t1[k] + t2[k];
  Cross(suv, dv, t1);
  Cross(du, svv, t2);
  for (int k = 0; k < 3; ++k) nv[k] = t1[k] + t2[k];
  for (int k = 0; k < 3; ++k) n[k] = nn[k] / len;
  // The part of Nu along n only changes the length of N, so it is taken out before dividing by
  // that length.
  const double pu = Dot(n, nu), pv = Dot(n, nv);
  // Orientation, radius and 1/|N| in one factor. On a cylinder of radius 5 with outward normal, r
  // = 1 and o = -1 give s = -0.2, and cu gets length 5 - 1 = 4, the radius of the offset cylinder.
  // With r = 5 it would be zero, and the Jacobian would lose a column.
  const double s = _o[i] * _r / len;
  for (int k = 0; k < 3; ++k) {
    cu[k] = du[k] + s * (nu[k] - n[k] * pu);
    cv[k] = dv[k] + s * (nv[k] - n[k] * pv);
  }
  return true;
}

// The centre needs the point and the normal only: first derivatives.
bool KROConstantFilletFunction::Centre(int i, const double* x, double centre[3], double contact[3]) const {
  const double u = x[2 * i], v = x[2 * i + 1];
  if (!InDomain(i, u, v)) return false;
  KROMathPoint q;
  KROMathVector a, b;
  _s[i]->Evaluate(u, v, &q, &a, &b);
  const KROMathVector nn = a ^ b;
  const double len = nn.Norm();
  // Fails under the same condition as Frame, so a point that has a value also has derivatives.
  if (!(len > 0.0)) return false;
  for (int k = 0; k < 3; ++k) {
    const double p = q.GetCoord(k);
    // This must stay the same point whose derivatives Frame returns as cu and cv, otherwise the
    // Jacobian no longer matches Value.
    centre[k] = p + _o[i] * _r * nn.GetCoord(k) / len;
    if (contact) contact[k] = p;
  }
  return true;
}

bool KROConstantFilletFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  double c[3];
  // The centre is computed and thrown away. The contact therefore counts as valid only where the
  // support has a normal.
  if (!Centre(i, x, c, p)) return false;
  uv[0] = x[2 * i];
  uv[1] = x[2 * i + 1];
  return true;
}

// The centre moves with support 0's columns of the Jacobian, each contact
// with its support's tangents.
bool KROConstantFilletFunction::Motion(const double* x, const double* t, double dc[3], double dp[2][3]) const {
  double p[3], n[3], cu[3], cv[3];
  if (!Frame(0, x[0], x[1], p, n, cu, cv)) return false;
  for (int k = 0; k < 3; ++k) dc[k] = cu[k] * t[0] + cv[k] * t[1];
  for (int i = 0; i < 2; ++i) {
    KROMathPoint q;
    KROMathVector su, sv;
    _s[i]->Evaluate(x[2 * i], x[2 * i + 1], &q, &su, &sv);
    for (int k = 0; k < 3; ++k) dp[i][k] = su.GetCoord(k) * t[2 * i] + sv.GetCoord(k) * t[2 * i + 1];
  }
  return true;
}

// One Centre call yields both the ball's centre and the first contact, so support 0 is evaluated
// once instead of once for each.
bool KROConstantFilletFunction::SectionOf(const double* x, double c[3], double p[2][3], double uv[2][2]) const {
  if (!Centre(0, x, c, p[0]) || !Contact(1, x, p[1], uv[1])) return false;
  uv[0][0] = x[0];
  uv[0][1] = x[1];
  return true;
}

// A single Frame of support 0 gives its point, normal, tangents and the motion of the centre.
// Support 1 only adds its contact, for which first derivatives are enough.
bool KROConstantFilletFunction::SectionMotion(const double* x, const double* t, double c[3], double p[2][3],
                                              double dc[3], double dp[2][3]) const {
  double n[3], cu[3], cv[3], su[3], sv[3];
  if (!Frame(0, x[0], x[1], p[0], n, cu, cv, su, sv)) return false;
  for (int k = 0; k < 3; ++k) {
    c[k] = p[0][k] + _o[0] * _r * n[k];
    dc[k] = cu[k] * t[0] + cv[k] * t[1];
    dp[0][k] = su[k] * t[0] + sv[k] * t[1];
  }
  // Frame has tested support 0 only, so the second support's parameters need their own test before
  // they are evaluated.
  if (!InDomain(1, x[2], x[3])) return false;
  KROMathPoint q;
  KROMathVector a, b;
  _s[1]->Evaluate(x[2], x[3], &q, &a, &b);
  q.GetCoord(p[1][0], p[1][1], p[1][2]);
  for (int k = 0; k < 3; ++k) dp[1][k] = a.GetCoord(k) * t[2] + b.GetCoord(k) * t[3];
  return true;
}

// The seeds come in the order (u1, v1, u2, v2), which is the order of the unknowns, so they are
// copied unchanged.
std::vector<std::vector<double>> KROConstantFilletFunction::Seeds(KROGeoFactory* factory,
                                                                 const KROSurLimits limits[2]) const {
  KROSurface* const s[2] = {GetTrackSurface(0), GetTrackSurface(1)};
  std::vector<std::vector<double>> seeds;
  for (const std::array<double, 4>& a : ConstantBallSeeds(factory, s, _o, _r, limits)) seeds.emplace_back(a.begin(), a.end());
  return seeds;
}

// Three equations in four unknowns: the solutions form a curve, along which the ball rolls.
bool KROConstantFilletFunction::Value(const double* x, double* f) const {
  double c1[3], c2[3];
  if (!Centre(0, x, c1) || !Centre(1, x, c2)) return false;
  for (int k = 0; k < 3; ++k) f[k] = c1[k] - c2[k];
  return true;
}

// Rows are coordinates and columns the unknowns, four entries to a row. Support 1 enters with a
// minus sign because Value subtracts its centre. For example, entry 6 is the y coordinate against
// u2.
bool KROConstantFilletFunction::Jacobian(const double* x, double* jac) const {
  double p[3], n[3], cu[2][3], cv[2][3];
  for (int i = 0; i < 2; ++i)
    if (!Frame(i, x[2 * i], x[2 * i + 1], p, n, cu[i], cv[i])) return false;
  for (int k = 0; k < 3; ++k) {
    jac[k * 4 + 0] = cu[0][k];
    jac[k * 4 + 1] = cv[0][k];
    jac[k * 4 + 2] = -cu[1][k];
    jac[k * 4 + 3] = -cv[1][k];
  }
  return true;
}

// Gives what Value and Jacobian give separately, from one Frame per support. A change to the
// equations has to be made in all three.
bool KROConstantFilletFunction::ValueAndJacobian(const double* x, double* f, double* jac) const {
  double p[2][3], n[2][3], cu[2][3], cv[2][3];
  for (int i = 0; i < 2; ++i)
    if (!Frame(i, x[2 * i], x[2 * i + 1], p[i], n[i], cu[i], cv[i])) return false;
  for (int k = 0; k < 3; ++k) {
    f[k] = p[0][k] + _o[0] * _r * n[0][k] - p[1][k] - _o[1] * _r * n[1][k];
    jac[k * 4 + 0] = cu[0][k];
    jac[k * 4 + 1] = cv[0][k];
    jac[k * 4 + 2] = -cu[1][k];
    jac[k * 4 + 3] = -cv[1][k];
  }
  return true;
}

bool KROConstantFilletFunction::Image(const double* x, double p[3]) const { return Centre(0, x, p); }

// The type number selects the function and the cast confirms the class, so a tool that reports the
// wrong type is refused. The caller receives a new object and has to delete it.
KROConnectSection* KROCreateConnectFunction(const KROConnectTool& tool, const KROSurface* s1, int o1,
                                            const KROSurface* s2, int o2) {
  if (tool.GetType() == 2) {
    const KROChamferTool* chamfer = dynamic_cast<const KROChamferTool*>(&tool);
    if (!chamfer) KRORaiseGeoOpIn("GeoOpInTool", "a tool of type 2 must be a chamfer tool");
    // A chamfer tool that carries a curve gets its own function. Without one, the tool's kind is
    // passed on to the plain chamfer.
    if (chamfer->GetCurve())
      return new KROCurveChamferFunction(s1, o1, s2, o2, chamfer->GetValue(0), chamfer->GetValue(1),
                                         chamfer->GetCurve());
    return new KROChamferFunction(s1, o1, s2, o2, chamfer->GetValue(0), chamfer->GetValue(1), chamfer->GetKind());
  }
  if (tool.GetType() == 3) {
    const KROVariableFilletTool* variable = dynamic_cast<const KROVariableFilletTool*>(&tool);
    if (!variable) KRORaiseGeoOpIn("GeoOpInTool", "a tool of type 3 must be a variable fillet tool");
    return new KROVariableFilletFunction(s1, o1, s2, o2, variable->GetSpine(), variable->GetRadiusLaw(),
                                         variable->GetMappingLaw());
  }
  // An unknown type is answered with null and not with an error, so callers must test the result.
  if (tool.GetType() != 1) return nullptr;
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(&tool);
  if (!ball) KRORaiseGeoOpIn("GeoOpInTool", "a tool of type 1 must be a constant fillet tool");
  return new KROConstantFilletFunction(s1, o1, s2, o2, ball->GetRadius());
}

}  // namespace kro_platform
