// The ball of unknown radius touching three surfaces.
#include <cmath>
#include <array>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

namespace kro_platform {

// Solves for a ball touching three oriented surfaces, with seven unknowns: a (u, v) pair per
// support, then the radius in x[6]. Each contact offset by the radius along its oriented normal
// gives a candidate centre, and Value measures how far the three candidates disagree. Six
// equations on seven unknowns generally leave a one-parameter family of balls. Seeds supplies
// approximate starting vectors, while the contact methods turn a vector back into surface points.
KROTritangentFunction::KROTritangentFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2,
                                             const KROSurface* s3, int o3)
    : _s{s1, s2, s3}, _o{o1, o2, o3} {
  for (int k = 0; k < 3; ++k) {
    ga::CheckSurfaceInput(_s[k]);
    if (_o[k] != 1 && _o[k] != -1)
      KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
  }
  SetDomainSurfaces({s1, s2, s3});
}

KROTritangentFunction::~KROTritangentFunction() = default;

// The normal output may be null. On a false return the outputs must not be used.
bool KROTritangentFunction::Centre(int i, const double* x, double c[3], double n[3]) const {
  const double u = x[2 * i], v = x[2 * i + 1], r = x[6];
  if (!std::isfinite(r) || !InDomainOf(i, u, v)) return false;
  KROMathDirection d;
  if (!_s[i]->EvaluateNormal(u, v, d)) return false;
  const KROMathPoint p = _s[i]->EvalPoint(u, v);
  const double nn[3] = {d.GetX(), d.GetY(), d.GetZ()};
  for (int k = 0; k < 3; ++k) {
    // With r = 0 this is the surface point itself, which Seeds relies on.
    c[k] = p.GetCoord(k) + _o[i] * r * nn[k];
    if (n) n[k] = nn[k];
  }
  return true;
}

// All six residuals vanish exactly when the three centres coincide; the third difference would be
// redundant.
bool KROTritangentFunction::Value(const double* x, double* f) const {
  double c[3][3];
  for (int i = 0; i < 3; ++i)
    if (!Centre(i, x, c[i])) return false;
  for (int k = 0; k < 3; ++k) {
    f[k] = c[0][k] - c[1][k];
    f[3 + k] = c[1][k] - c[2][k];
  }
  return true;
}

// Support 0 suffices because the centres agree at a solution; away from one, the result is only
// that support's candidate.
bool KROTritangentFunction::SectionCentre(const double* x, double c[3]) const { return Centre(0, x, c); }

// Index 0 selects the first support and any other index the third; the second is reached through
// MiddleContact.
bool KROTritangentFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  const int k = i == 0 ? 0 : 2;
  uv[0] = x[2 * k];
  uv[1] = x[2 * k + 1];
  if (!std::isfinite(uv[0]) || !std::isfinite(uv[1])) return false;
  _s[k]->EvalPoint(uv[0], uv[1]).GetCoord(p[0], p[1], p[2]);
  return true;
}

bool KROTritangentFunction::MiddleContact(const double* x, double p[3], double uv[2]) const {
  uv[0] = x[2];
  uv[1] = x[3];
  if (!std::isfinite(uv[0]) || !std::isfinite(uv[1])) return false;
  _s[1]->EvalPoint(uv[0], uv[1]).GetCoord(p[0], p[1], p[2]);
  return true;
}

// Bounds follow the layout of x, and a period of 0 marks a non-periodic parameter.
void KROTritangentFunction::GetBox(const KROSurLimits limits[3], double* low, double* high, double* period) const {
  for (int k = 0; k < 3; ++k) {
    limits[k].GetExtremities(low[2 * k], high[2 * k], low[2 * k + 1], high[2 * k + 1]);
    period[2 * k] = _s[k]->IsUPeriodic() ? _s[k]->GetUPeriod() : 0.0;
    period[2 * k + 1] = _s[k]->IsVPeriodic() ? _s[k]->GetVPeriod() : 0.0;
  }
  low[6] = 0.0;
  high[6] = KROMathInfinite;
  period[6] = 0.0;
}

// Negative while the radius is positive, reaching zero when the ball shrinks to a point.
bool KROTritangentFunction::Margin(const double* x, double& margin) const {
  margin = -x[6];
  return std::isfinite(margin);
}

std::vector<std::vector<double>> KROTritangentFunction::Seeds(KROGeoFactory* factory,
                                                             const KROSurLimits limits[3]) const {
  std::vector<std::vector<double>> seeds;
  KROSurface* s[3] = {const_cast<KROSurface*>(_s[0]), const_cast<KROSurface*>(_s[1]), const_cast<KROSurface*>(_s[2])};
  for (const std::array<double, 4>& meeting : MeetingPoints(factory, s[0], s[1], limits[0], limits[1])) {
    const double* gp = meeting.data();
    double x0[7] = {gp[0], gp[1], gp[2], gp[3], 0.0, 0.0, 0.0};
    double g[3], n1[3], n2[3];
    if (!Centre(0, x0, g, n1) || !Centre(1, x0, g, n2)) continue;
    const double c = _o[0] * _o[1] * Dot(n1, n2);
    // Nearly opposite oriented normals would make the division below blow up; the negated test
    // also rejects NaN.
    if (!(1.0 + c > ga::kGuardShare)) continue;
    double dir[3];
    // Scaled so that moving r along dir gains height r above both tangent planes. For
    // perpendicular normals c = 0 and dir is their plain sum, of length sqrt(2).
    for (int k = 0; k < 3; ++k) dir[k] = (_o[0] * n1[k] + _o[1] * n2[k]) / (1.0 + c);
    // The third support's tangent plane at the foot of the meeting point.
    KROSurParam foot;
    if (s[2]->GetParamOfPoint(KROMathPoint(g[0], g[1], g[2]), foot, &limits[2]) != 1) continue;
    double x3[7] = {0.0, 0.0, 0.0, 0.0, foot.GetU(), foot.GetV(), 0.0};
    double f3[3], n3[3];
    if (!Centre(2, x3, f3, n3)) continue;
    double on3[3], gf[3];
    for (int k = 0; k < 3; ++k) {
      on3[k] = _o[2] * n3[k];
      gf[k] = g[k] - f3[k];
    }
    const double slope = 1.0 - Dot(dir, on3);
    if (!(std::fabs(slope) > ga::kGuardShare)) continue;
    // Equates the centre's height above the third tangent plane with r. With oriented normals
    // (1,0,0), (0,1,0) and (-1,0,0), g at the origin and f3 = (4,0,0), the height is 4 and slope
    // 2, so r = 2.
    const double r = Dot(gf, on3) / slope;
    if (!(r > 0.0)) continue;
    std::vector<double> x(7);
    const double* normals[3] = {n1, n2, n3};
    const double from[3][2] = {{gp[0], gp[1]}, {gp[2], gp[3]}, {foot.GetU(), foot.GetV()}};
    const double* base[3] = {g, g, f3};
    bool found = true;
    for (int k = 0; k < 3 && found; ++k) {
      double d[3];
      // Displacement from the known surface point to the ball's contact on the tangent plane,
      // which StepOnSurface turns into parameters.
      for (int j = 0; j < 3; ++j) d[j] = g[j] + r * dir[j] - _o[k] * r * normals[k][j] - base[k][j];
      found = StepOnSurface(_s[k], from[k][0], from[k][1], d, &x[2 * k]);
    }
    x[6] = r;
    if (found) seeds.push_back(x);
  }
  return seeds;
}

}  // namespace kro_platform
