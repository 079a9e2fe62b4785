// The ball rolling on a sharp edge and a surface.
#include <algorithm>
#include <cmath>

#include "KROConnectFunctions.h"
#include "KROCrvLimits.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
#include "core/KROInputChecks.h"

namespace kro_platform {

namespace {

void CheckUnit(int value, const char* code, const char* message) {
  if (value != 1 && value != -1) KRORaiseGeoOpIn(code, message);
}

}  // namespace

// Orientation and side enter the computation only as their product: -1 and -1 act like +1 and +1.
// The factors are checked one by one below, since a product cannot show which of them was wrong.
KROEdgeBallFunction::KROEdgeBallFunction(const KROCurve* edge, const KROPCurve* p1, int o1, int sigma1,
                                         const KROPCurve* p2, int o2, int sigma2, const KROSurface* s, int o, double r)
    : _edge(edge), _p{p1, p2}, _side{o1 * sigma1, o2 * sigma2}, _s(s), _o(o), _r(r) {
  ga::CheckCurveInput(edge);
  ga::CheckCurveInput(p1);
  ga::CheckCurveInput(p2);
  ga::CheckSurfaceInput(s);
  // EdgeFrame and GetTrackSurface use these surfaces without a further test.
  for (const KROPCurve* p : _p)
    if (!p->GetSurface()) KRORaiseGeoOpIn("GeoOpInNull", "a bumper pcurve lies on no surface");
  CheckUnit(o1, "GeoOpInOrientation", "a bumper's orientation is neither +1 nor -1");
  CheckUnit(o2, "GeoOpInOrientation", "a bumper's orientation is neither +1 nor -1");
  CheckUnit(sigma1, "GeoOpInSide", "a bumper's side is neither +1 nor -1");
  CheckUnit(sigma2, "GeoOpInSide", "a bumper's side is neither +1 nor -1");
  CheckUnit(o, "GeoOpInOrientation", "the support's orientation is neither +1 nor -1");
  if (!std::isfinite(r) || !(r > 0.0)) KRORaiseGeoOpIn("GeoOpInRadius", "a ball on an edge needs a positive radius");
  // There is a single domain, the support's, so its index is 0 here although the support is track
  // surface 1.
  SetDomainSurfaces({s});
  KROCrvLimits range;
  edge->GetLimits(range);
  SetEdgeLimits(range.GetLowValue(), range.GetHighValue());
}

// The range bounds the first unknown in GetBox and the spans searched by Seeds. Value does not
// test it.
void KROEdgeBallFunction::SetEdgeLimits(double t0, double t1) {
  _range[0] = t0;
  _range[1] = t1;
}

KROEdgeBallFunction::~KROEdgeBallFunction() = default;

KROSurface* KROEdgeBallFunction::GetTrackSurface(int i) const {
  return i == 0 ? _p[0]->GetSurface() : const_cast<KROSurface*>(_s);
}

bool KROEdgeBallFunction::Centre(double u, double v, double c[3]) const {
  if (!InDomainOf(0, u, v)) return false;
  KROMathDirection n;
  if (!_s->EvaluateNormal(u, v, n)) return false;
  const KROMathPoint p = _s->EvalPoint(u, v);
  const KROMathPoint q = p + KROMathVector(n) * (_o * _r);
  q.GetCoord(c[0], c[1], c[2]);
  return true;
}

// The directions into the two faces cost two normals, so Value passes null for them and only
// Margin and Seeds ask.
bool KROEdgeBallFunction::EdgeFrame(double t, double e[3], double tangent[3], double into[2][3]) const {
  if (!CurvePointAndTangent(_edge, t, e, tangent)) return false;
  if (!into) return true;
  for (int j = 0; j < 2; ++j) {
    KROMathPoint2D uv;
    // Both pcurves are evaluated at the edge's own parameter, so all three curves must share one
    // parametrisation.
    _p[j]->EvaluateUV(t, &uv);
    KROMathDirection n;
    if (!_p[j]->GetSurface()->EvaluateNormal(uv.GetX(), uv.GetY(), n)) return false;
    // Left of the edge seen from the normal's side: n x tangent.
    const KROMathVector left = KROMathVector(n) ^ KROMathVector(tangent[0], tangent[1], tangent[2]);
    const double ll = left.Norm();
    if (!(ll > 0.0)) return false;
    // A unit vector tangent to face j and square to the edge, turned by the side. With normal (0,
    // 0, 1) and tangent (1, 0, 0) the left is (0, 1, 0), and side -1 makes it (0, -1, 0).
    for (int k = 0; k < 3; ++k) into[j][k] = _side[j] * left.GetCoord(k) / ll;
  }
  return true;
}

// Two equations in the unknowns (t, u, v): the centre lies at distance r from the edge point and
// in the plane normal to the edge there.
bool KROEdgeBallFunction::Value(const double* x, double* f) const {
  double c[3], e[3], tg[3];
  if (!Centre(x[1], x[2], c) || !EdgeFrame(x[0], e, tg, nullptr)) return false;
  const double d[3] = {c[0] - e[0], c[1] - e[1], c[2] - e[2]};
  // Close to |d| - r near a solution, but smooth and without a square root. For r = 2 and |d| =
  // 2.1 it gives 0.41 / 4 = 0.1025.
  f[0] = (Dot(d, d) - _r * _r) / (2.0 * _r);
  f[1] = Dot(d, tg);
  return true;
}

bool KROEdgeBallFunction::SectionCentre(const double* x, double c[3]) const { return Centre(x[1], x[2], c); }

bool KROEdgeBallFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  // The edge itself is the first contact. Its parameters are those on the first bumper, matching
  // GetTrackSurface(0).
  if (i == 0) {
    if (!std::isfinite(x[0])) return false;
    const KROMathPoint e = _edge->EvalPoint(x[0]);
    e.GetCoord(p[0], p[1], p[2]);
    KROMathPoint2D q;
    _p[0]->EvaluateUV(x[0], &q);
    uv[0] = q.GetX();
    uv[1] = q.GetY();
    return true;
  }
  if (!std::isfinite(x[1]) || !std::isfinite(x[2])) return false;
  _s->EvalPoint(x[1], x[2]).GetCoord(p[0], p[1], p[2]);
  uv[0] = x[1];
  uv[1] = x[2];
  return true;
}

// The unknowns are one edge parameter and two surface parameters, so the base layout does not fit.
// Only limits[1] is read, since the edge range stands in for the first support.
void KROEdgeBallFunction::GetBox(const KROSurLimits limits[2], double* low, double* high, double* period) const {
  low[0] = _range[0];
  high[0] = _range[1];
  period[0] = _edge->IsPeriodic() ? _edge->GetPeriod() : 0.0;
  limits[1].GetExtremities(low[1], high[1], low[2], high[2]);
  period[1] = _s->IsUPeriodic() ? _s->GetUPeriod() : 0.0;
  period[2] = _s->IsVPeriodic() ? _s->GetVPeriod() : 0.0;
}

bool KROEdgeBallFunction::Margin(const double* x, double& margin) const {
  double c[3], e[3], tg[3], into[2][3];
  if (!Centre(x[1], x[2], c) || !EdgeFrame(x[0], e, tg, into)) return false;
  const double d[3] = {c[0] - e[0], c[1] - e[1], c[2] - e[2]};
  // Negative while the centre leans over neither face, zero when it stands square to one of them.
  // On a solution |d| = r, so the value lies between -1 and 1. For r = 2, d = (-1.2, -1.6, 0) and
  // faces along x and y it is -0.6.
  margin = std::max(Dot(d, into[0]), Dot(d, into[1])) / _r;
  return true;
}

std::vector<std::vector<double>> KROEdgeBallFunction::Seeds(KROGeoFactory*, const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  // Spans of the edge no longer than r.
  const double r = _r;
  for (double m : CurveSpanMiddles(_edge, _range[0], _range[1], [r](double, double) { return r; })) {
    double e[3], tg[3], into[2][3];
    // A span that fails here or below is skipped by itself; the others still give their seeds.
    if (!EdgeFrame(m, e, tg, into)) continue;
    // The bisector of the sector: away from both faces.
    double b[3];
    for (int k = 0; k < 3; ++k) b[k] = -(into[0][k] + into[1][k]);
    const double bb = std::sqrt(Dot(b, b));
    // The two directions cancel where the faces continue each other smoothly, and then no bisector
    // exists.
    if (!(bb > 0.0)) continue;
    const KROMathPoint guess(e[0] + _r * b[0] / bb, e[1] + _r * b[1] / bb, e[2] + _r * b[2] / bb);
    KROSurParam foot;
    // The foot is taken within the support's limits, and a guess with no single foot is dropped.
    if (_s->GetParamOfPoint(guess, foot, &limits[1]) != 1) continue;
    // Only an approximate start: the ball standing on the foot has its centre at the guess only if
    // the guess happens to lie at distance r from the support.
    seeds.push_back({m, foot.GetU(), foot.GetV()});
  }
  return seeds;
}

}  // namespace kro_platform
