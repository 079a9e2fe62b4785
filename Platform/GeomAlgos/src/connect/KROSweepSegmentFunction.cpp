// The sweep segment and the curve mapping: sections that join a curve to a
// surface without a blend surface between them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCircle.h"
#include "KROMathAxis.h"
#include "KROLine.h"
#include "KROEdgeCurve.h"
#include "KROMathCircle.h"
#include "KROTypeCodes.h"
#include "KROGeomAlgosErrors.h"
#include "KROLaw.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROAxialSurface.h"
#include "KROSphere.h"
#include "KROProjectionOperators.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurTo2DMapping.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
#include "connect/KROLawSign.h"
#include "core/KROTolerances.h"

KROSweepSegmentTool::KROSweepSegmentTool() = default;
KROSweepSegmentTool::~KROSweepSegmentTool() = default;

KROCurveMappingOpeTool::KROCurveMappingOpeTool(const KROSurTo2DMapping* in, const KROSurTo2DMapping* out)
    : _in(in), _out(out) {
  if (!in || !out) KRORaiseGeoOpIn("GeoOpInNull", "a curve mapping needs both flat mappings");
  if (in->GetState() == 2 || out->GetState() == 2)
    KRORaiseGeoOpIn("GeoOpInValue", "a flat mapping of state 2 cannot carry a curve");
}

KROCurveMappingOpeTool::~KROCurveMappingOpeTool() = default;

namespace {
int CheckedSide(int side) {
  if (side != 1 && side != -1) KRORaiseGeoOpIn("GeoOpInValue", "a side is neither +1 nor -1");
  return side;
}
}  // namespace

KROEuclidianParallelTool::KROEuclidianParallelTool(int side, KROLaw* distance, KROLaw* edgeLaw)
    : _side(CheckedSide(side)), _distance(distance), _edgeLaw(edgeLaw) {
  if (!distance || !edgeLaw) KRORaiseGeoOpIn("GeoOpInNull", "a parallel needs a distance law and a per-edge law");
}
KROEuclidianParallelTool::~KROEuclidianParallelTool() = default;
void KROEuclidianParallelTool::SetSide(int side) { _side = CheckedSide(side); }

KROEuclidianCornerTool::KROEuclidianCornerTool(int side, double radius) : _side(CheckedSide(side)), _radius(radius) {
  if (!std::isfinite(radius) || radius <= 0.0) KRORaiseGeoOpIn("GeoOpInRadius", "a corner's radius is not positive");
}
KROEuclidianCornerTool::~KROEuclidianCornerTool() = default;
void KROEuclidianCornerTool::SetSide(int side) { _side = CheckedSide(side); }

namespace kro_platform {

namespace {

void CurveRange(const KROCurve* c, double range[2]) {
  KROCrvLimits l;
  c->GetLimits(l);
  range[0] = l.GetLowValue();
  range[1] = l.GetHighValue();
}

// The largest distance between nine points of s spread over the limits: the
// surface's extent there.
double Extent(const KROSurface* s, const KROSurLimits& limits) {
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  std::vector<KROMathPoint> pts;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) pts.push_back(s->EvalPoint(u0 + 0.5 * i * (u1 - u0), v0 + 0.5 * j * (v1 - v0)));
  double d = 0.0;
  for (const KROMathPoint& a : pts)
    for (const KROMathPoint& b : pts) d = std::max(d, a.DistanceTo(b));
  return d;
}

void SurfaceBox(const KROSurface* s, const KROSurLimits& limits, double* low, double* high, double* period) {
  limits.GetExtremities(low[0], high[0], low[1], high[1]);
  period[0] = s->IsUPeriodic() ? s->GetUPeriod() : 0.0;
  period[1] = s->IsVPeriodic() ? s->GetVPeriod() : 0.0;
}

}  // namespace

bool KROConnectSection::PieceParameter(const double* x, double& w) const {
  const int k = PieceParameterUnknown();
  if (k < 0) return false;
  w = x[k];
  return std::isfinite(w);
}

KROSweepSegmentFunction::KROSweepSegmentFunction(const KROSurface* skin, int o, const KROCurve* guide,
                                                 const KROCurve* spine)
    : _skin(skin), _o(o), _guide(guide), _spine(spine) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "the skin's orientation is neither +1 nor -1");
  CurveRange(guide, _range[0]);
  CurveRange(spine, _range[1]);
  SetDomainSurfaces({skin});
}

KROSweepSegmentFunction::~KROSweepSegmentFunction() = default;

bool KROSweepSegmentFunction::Points(const double* x, double p[3], double n[3], double g[3], double gamma[3],
                                     double t[3]) const {
  if (!InDomainOf(0, x[0], x[1]) || !std::isfinite(x[2]) || !std::isfinite(x[3])) return false;
  KROMathPoint q;
  _skin->Evaluate(x[0], x[1], &q);
  KROMathDirection nd;
  if (!_skin->EvaluateNormal(x[0], x[1], nd)) return false;
  q.GetCoord(p[0], p[1], p[2]);
  for (int k = 0; k < 3; ++k) n[k] = nd.GetCoord(k);
  KROMathPoint gq;
  _guide->Evaluate(x[2], &gq);
  gq.GetCoord(g[0], g[1], g[2]);
  return CurvePointAndTangent(_spine, x[3], gamma, t);
}

bool KROSweepSegmentFunction::Value(const double* x, double* f) const {
  double p[3], n[3], g[3], gamma[3], t[3];
  if (!Points(x, p, n, g, gamma, t)) return false;
  double along[3], gp[3], pg[3], gg[3];
  Cross(n, t, along);
  for (int k = 0; k < 3; ++k) {
    gg[k] = g[k] - gamma[k];
    pg[k] = p[k] - gamma[k];
    gp[k] = g[k] - p[k];
  }
  f[0] = Dot(gg, t);
  f[1] = Dot(pg, t);
  f[2] = Dot(gp, along);
  return true;
}

bool KROSweepSegmentFunction::SectionCentre(const double* x, double c[3]) const {
  double p[3], n[3], g[3], gamma[3], t[3];
  if (!Points(x, p, n, g, gamma, t)) return false;
  for (int k = 0; k < 3; ++k) c[k] = 0.5 * (p[k] + g[k]);
  return true;
}

bool KROSweepSegmentFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  double q[3], n[3], g[3], gamma[3], t[3];
  if (!Points(x, q, n, g, gamma, t)) return false;
  for (int k = 0; k < 3; ++k) p[k] = i == 0 ? q[k] : g[k];
  uv[0] = i == 0 ? x[0] : x[2];
  uv[1] = i == 0 ? x[1] : 0.0;
  return true;
}

KROConnectSection* KROSweepSegmentFunction::WithCurveLimits(int k, double t0, double t1) const {
  if (k != 1 && k != 2) return nullptr;
  KROSweepSegmentFunction* copy = new KROSweepSegmentFunction(*this);
  copy->_range[k - 1][0] = t0;
  copy->_range[k - 1][1] = t1;
  return copy;
}

KROConnectSection* KROSweepSegmentFunction::WithOrientation(int k, int o) const {
  if (k != 0) return nullptr;
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "the skin's orientation is neither +1 nor -1");
  KROSweepSegmentFunction* copy = new KROSweepSegmentFunction(*this);
  copy->_o = o;
  return copy;
}

void KROSweepSegmentFunction::GetBox(const KROSurLimits limits[2], double* low, double* high,
                                     double* period) const {
  SurfaceBox(_skin, limits[0], low, high, period);
  for (int k = 0; k < 2; ++k) {
    low[2 + k] = _range[k][0];
    high[2 + k] = _range[k][1];
    period[2 + k] = 0.0;
  }
}

double KROSweepSegmentFunction::SkinExtent(const KROSurLimits& limits) const { return Extent(_skin, limits); }

std::vector<std::vector<double>> KROSweepSegmentFunction::Seeds(KROGeoFactory* factory,
                                                                const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  const double res = kro_tol::LengthResolution(factory);
  const double reach = std::max(0.25 * SkinExtent(limits[0]), 10.0 * res);
  auto reachOf = [reach](double, double) { return reach; };
  const std::vector<std::pair<double, double>> guideSpans = CurveSpans(_guide, _range[0][0], _range[0][1], reachOf);
  std::unique_ptr<KROProjectionPtSur> feet(
      CreateProjection(factory, KROMathPoint(0, 0, 0), const_cast<KROSurface*>(_skin), nullptr, 1));
  feet->SetLimits(limits[0]);
  for (double w : CurveSpanMiddles(_spine, _range[1][0], _range[1][1], reachOf)) {
    double gamma[3], t[3];
    if (!CurvePointAndTangent(_spine, w, gamma, t)) continue;
    // The guide's height over the plane normal to the spine at w.
    auto height = [&](double s, double& h) {
      if (!std::isfinite(s)) return false;
      KROMathPoint q;
      _guide->Evaluate(s, &q);
      const double d[3] = {q.GetX() - gamma[0], q.GetY() - gamma[1], q.GetZ() - gamma[2]};
      h = Dot(d, t);
      return true;
    };
    std::vector<double> roots;
    for (const std::pair<double, double>& span : guideSpans) {
      double a = span.first, b = span.second, ha, hb;
      if (!height(a, ha) || !height(b, hb)) continue;
      if (ha == 0.0) {
        if (roots.empty() || roots.back() != a) roots.push_back(a);
        continue;
      }
      if (hb == 0.0) {
        roots.push_back(b);
        continue;
      }
      if ((ha > 0.0) == (hb > 0.0)) continue;
      // Bisection until the bracket is finer than the resolution.
      while (std::fabs(ha) > kro_tol::kFineShare * res) {
        const double m = 0.5 * (a + b);
        double hm;
        if (!(m > a && m < b) || !height(m, hm)) break;
        if ((hm > 0.0) == (ha > 0.0)) {
          a = m;
          ha = hm;
        } else {
          b = m;
        }
      }
      roots.push_back(a);
    }
    for (double s : roots) {
      KROMathPoint g;
      _guide->Evaluate(s, &g);
      feet->SetPoint(g);
      feet->Run();
      // Solutions are numbered from 1.
      for (int i = 1; i <= feet->GetNumberOfSolutions(); ++i) {
        KROSurParam uv;
        feet->GetParam(i, uv);
        seeds.push_back({uv.GetU(), uv.GetV(), s, w});
      }
    }
  }
  return seeds;
}

bool KROSweepSegmentFunction::Side(const double* x, double& side) const {
  double p[3], n[3], g[3], gamma[3], t[3];
  if (!Points(x, p, n, g, gamma, t)) return false;
  const double d[3] = {g[0] - p[0], g[1] - p[1], g[2] - p[2]};
  side = _o * Dot(d, n);
  return true;
}

bool KROSweepSegmentFunction::Direction(const double* x, double& along) const {
  double gamma[3], t[3];
  if (!std::isfinite(x[2]) || !CurvePointAndTangent(_spine, x[3], gamma, t)) return false;
  KROMathPoint q;
  KROMathVector d1;
  _guide->Evaluate(x[2], &q, &d1);
  along = d1.GetX() * t[0] + d1.GetY() * t[1] + d1.GetZ() * t[2];
  return true;
}

bool KROSweepSegmentFunction::Length(const double* x, double& length) const {
  double p[3], n[3], g[3], gamma[3], t[3];
  if (!Points(x, p, n, g, gamma, t)) return false;
  length = std::sqrt((g[0] - p[0]) * (g[0] - p[0]) + (g[1] - p[1]) * (g[1] - p[1]) + (g[2] - p[2]) * (g[2] - p[2]));
  return true;
}

KROCurveMappingFunction::KROCurveMappingFunction(const KROPCurve* curve, int og, const KROSurface* target, int ot,
                                                 const KROSurTo2DMapping* in, const KROSurTo2DMapping* out)
    : _curve(curve), _target(target), _o{og, ot}, _in(in), _out(out) {
  if ((og != 1 && og != -1) || (ot != 1 && ot != -1))
    KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
  if (!in || !out) KRORaiseGeoOpIn("GeoOpInNull", "a curve mapping needs both flat mappings");
  if (in->GetState() == 2 || out->GetState() == 2)
    KRORaiseGeoOpIn("GeoOpInValue", "a flat mapping of state 2 cannot carry a curve");
  if (in->GetSurface() != curve->GetSurface())
    KRORaiseGeoOpIn("GeoOpInValue", "the source mapping lays another surface flat than the curve's");
  if (out->GetSurface() != target)
    KRORaiseGeoOpIn("GeoOpInValue", "the target mapping lays another surface flat than the target");
  CurveRange(curve, _range);
  SetDomainSurfaces({curve->GetSurface(), target});
}

KROCurveMappingFunction::~KROCurveMappingFunction() = default;

KROSurface* KROCurveMappingFunction::GetTrackSurface(int i) const {
  return i == 0 ? _curve->GetSurface() : const_cast<KROSurface*>(_target);
}

bool KROCurveMappingFunction::Value(const double* x, double* f) const {
  if (!std::isfinite(x[0]) || !InDomainOf(1, x[1], x[2])) return false;
  KROMathPoint2D uv;
  _curve->EvaluateUV(x[0], &uv);
  double a[2], b[2];
  if (!_in->Map(uv.GetX(), uv.GetY(), a) || !_out->Map(x[1], x[2], b)) return false;
  f[0] = b[0] - a[0];
  f[1] = b[1] - a[1];
  return true;
}

bool KROCurveMappingFunction::Jacobian(const double* x, double* jac) const {
  if (!std::isfinite(x[0]) || !InDomainOf(1, x[1], x[2])) return false;
  KROMathPoint2D uv;
  KROMathVector2D d1;
  _curve->EvaluateUV(x[0], &uv, &d1);
  double a[2], adu[2], adv[2], b[2], bdu[2], bdv[2];
  if (!_in->Map(uv.GetX(), uv.GetY(), a, adu, adv) || !_out->Map(x[1], x[2], b, bdu, bdv)) return false;
  for (int r = 0; r < 2; ++r) {
    jac[3 * r] = -(adu[r] * d1.GetX() + adv[r] * d1.GetY());
    jac[3 * r + 1] = bdu[r];
    jac[3 * r + 2] = bdv[r];
  }
  return true;
}

bool KROCurveMappingFunction::SectionCentre(const double* x, double c[3]) const {
  if (!InDomainOf(1, x[1], x[2])) return false;
  _target->EvalPoint(x[1], x[2]).GetCoord(c[0], c[1], c[2]);
  return true;
}

bool KROCurveMappingFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  if (i == 1) {
    uv[0] = x[1];
    uv[1] = x[2];
    return SectionCentre(x, p);
  }
  if (!std::isfinite(x[0])) return false;
  KROMathPoint2D q;
  _curve->EvaluateUV(x[0], &q);
  uv[0] = q.GetX();
  uv[1] = q.GetY();
  KROMathPoint at;
  _curve->Evaluate(x[0], &at);
  at.GetCoord(p[0], p[1], p[2]);
  return true;
}

KROConnectSection* KROCurveMappingFunction::WithCurveLimits(int k, double t0, double t1) const {
  if (k != 0) return nullptr;
  KROCurveMappingFunction* copy = new KROCurveMappingFunction(*this);
  copy->_range[0] = t0;
  copy->_range[1] = t1;
  return copy;
}

void KROCurveMappingFunction::GetBox(const KROSurLimits limits[2], double* low, double* high,
                                     double* period) const {
  low[0] = _range[0];
  high[0] = _range[1];
  period[0] = 0.0;
  SurfaceBox(_target, limits[1], low + 1, high + 1, period + 1);
}

std::vector<std::vector<double>> KROCurveMappingFunction::Seeds(KROGeoFactory* factory,
                                                                const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  const double res = kro_tol::LengthResolution(factory);
  const double reach = std::max(0.25 * Extent(_target, limits[1]), 10.0 * res);
  for (double w : CurveSpanMiddles(_curve, _range[0], _range[1], [reach](double, double) { return reach; })) {
    KROMathPoint2D uv;
    _curve->EvaluateUV(w, &uv);
    double q[2], target[2];
    if (!_in->Map(uv.GetX(), uv.GetY(), q) || !_out->Unmap(q, target)) continue;
    seeds.push_back({w, target[0], target[1]});
  }
  return seeds;
}

KROEuclidianParallelFunction::KROEuclidianParallelFunction(const KROCurve* guide, int og, const KROSurface* target,
                                                           int ot, const KROConnectTool& tool)
    : _guide(guide), _pguide(dynamic_cast<const KROPCurve*>(guide)), _target(target), _o{og, ot} {
  const KROEuclidianParallelTool* parallel = dynamic_cast<const KROEuclidianParallelTool*>(&tool);
  if (!parallel) KRORaiseGeoOpIn("GeoOpInTool", "a parallel takes a parallel tool");
  if ((og != 1 && og != -1) || (ot != 1 && ot != -1))
    KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
  _distance = parallel->GetDistanceLaw();
  _edgeLaw = parallel->GetEdgeLaw();
  _side = parallel->GetSide();
  _checkTwist = parallel->GetCheckTwist() != 0;
  CurveRange(guide, _range);
  // The distance over the guide's range, decided on the laws' pieces: a law
  // not proven positive would leave the parallel undefined somewhere; a run
  // is refused then (a narrower range may be set first).
  _positive = DecideLawSign(_distance, _edgeLaw, _range[0], _range[1], false, false) == KROLawSign::Positive;
  SetDomainSurfaces({_pguide ? _pguide->GetSurface() : target, target});
}

KROEuclidianParallelFunction::~KROEuclidianParallelFunction() = default;

bool KROEuclidianParallelFunction::Distance(double t, double& d, double& dd) const {
  double dl = 1.0;
  const double s = _edgeLaw->Evaluate(t, &dl);
  double dD = 0.0;
  d = _distance->Evaluate(s, &dD);
  dd = dD * dl;
  return std::isfinite(d) && std::isfinite(dd);
}

KROSurface* KROEuclidianParallelFunction::GetTrackSurface(int i) const {
  if (i == 0) return _pguide ? _pguide->GetSurface() : nullptr;
  return const_cast<KROSurface*>(_target);
}

bool KROEuclidianParallelFunction::Value(const double* x, double* f) const {
  if (!std::isfinite(x[0]) || !InDomainOf(1, x[1], x[2])) return false;
  KROMathPoint g, s;
  KROMathVector d1;
  _guide->Evaluate(x[0], &g, &d1);
  _target->Evaluate(x[1], x[2], &s);
  double d, dd;
  if (!Distance(x[0], d, dd)) return false;
  const double e[3] = {s.GetX() - g.GetX(), s.GetY() - g.GetY(), s.GetZ() - g.GetZ()};
  const double gt[3] = {d1.GetX(), d1.GetY(), d1.GetZ()};
  f[0] = 0.5 * (Dot(e, e) - d * d);
  f[1] = Dot(e, gt);
  return true;
}

bool KROEuclidianParallelFunction::Jacobian(const double* x, double* jac) const {
  if (!std::isfinite(x[0]) || !InDomainOf(1, x[1], x[2])) return false;
  KROMathPoint g, s;
  KROMathVector d1, d2, su, sv;
  _guide->Evaluate(x[0], &g, &d1, &d2);
  _target->Evaluate(x[1], x[2], &s, &su, &sv);
  double d, dd;
  if (!Distance(x[0], d, dd)) return false;
  const double e[3] = {s.GetX() - g.GetX(), s.GetY() - g.GetY(), s.GetZ() - g.GetZ()};
  const double gt[3] = {d1.GetX(), d1.GetY(), d1.GetZ()};
  const double gtt[3] = {d2.GetX(), d2.GetY(), d2.GetZ()};
  const double a[3] = {su.GetX(), su.GetY(), su.GetZ()};
  const double b[3] = {sv.GetX(), sv.GetY(), sv.GetZ()};
  jac[0] = -Dot(e, gt) - d * dd;
  jac[1] = Dot(e, a);
  jac[2] = Dot(e, b);
  jac[3] = -Dot(gt, gt) + Dot(e, gtt);
  jac[4] = Dot(a, gt);
  jac[5] = Dot(b, gt);
  return true;
}

bool KROEuclidianParallelFunction::SectionCentre(const double* x, double c[3]) const {
  if (!InDomainOf(1, x[1], x[2])) return false;
  _target->EvalPoint(x[1], x[2]).GetCoord(c[0], c[1], c[2]);
  return true;
}

bool KROEuclidianParallelFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  if (i == 1) {
    uv[0] = x[1];
    uv[1] = x[2];
    return SectionCentre(x, p);
  }
  if (!std::isfinite(x[0])) return false;
  uv[0] = x[0];
  uv[1] = 0.0;
  if (_pguide) {
    KROMathPoint2D q;
    _pguide->EvaluateUV(x[0], &q);
    uv[0] = q.GetX();
    uv[1] = q.GetY();
  }
  KROMathPoint at;
  _guide->Evaluate(x[0], &at);
  at.GetCoord(p[0], p[1], p[2]);
  return true;
}

bool KROEuclidianParallelFunction::Margin(const double* x, double& margin) const {
  if (!std::isfinite(x[0]) || !InDomainOf(1, x[1], x[2])) return false;
  KROMathPoint g, s;
  KROMathVector d1, su, sv;
  _guide->Evaluate(x[0], &g, &d1);
  _target->Evaluate(x[1], x[2], &s, &su, &sv);
  const double e[3] = {s.GetX() - g.GetX(), s.GetY() - g.GetY(), s.GetZ() - g.GetZ()};
  const double gt[3] = {d1.GetX(), d1.GetY(), d1.GetZ()};
  const double a[3] = {su.GetX(), su.GetY(), su.GetZ()};
  const double b[3] = {sv.GetX(), sv.GetY(), sv.GetZ()};
  double n[3], side[3];
  Cross(a, b, n);
  Cross(n, gt, side);
  const double ls = std::sqrt(Dot(side, side)), le = std::sqrt(Dot(e, e));
  if (!(ls > 0.0) || !(le > 0.0)) return false;
  // Below 0 on the kept side: the cosine between S - G and the side's
  // direction, negated.
  margin = -_side * Dot(e, side) / (ls * le);
  if (!_checkTwist) return true;
  // The solution's direction: the kernel of the Jacobian, run forward along
  // the guide; the parallel's tangent S' must keep G''s sense.
  double jac[6];
  if (!Jacobian(x, jac)) return false;
  const double r0[3] = {jac[0], jac[1], jac[2]}, r1[3] = {jac[3], jac[4], jac[5]};
  double k[3];
  Cross(r0, r1, k);
  const double lk = std::sqrt(Dot(k, k));
  if (!(lk > 0.0)) return false;
  if (k[0] < 0.0) {
    for (double& c : k) c = -c;
  }
  const double ds[3] = {a[0] * k[1] + b[0] * k[2], a[1] * k[1] + b[1] * k[2], a[2] * k[1] + b[2] * k[2]};
  const double lds = std::sqrt(Dot(ds, ds)), lg = std::sqrt(Dot(gt, gt));
  if (!(lg > 0.0)) return false;
  const double along = lds > 0.0 ? Dot(ds, gt) / (lds * lg) : 0.0;
  margin = std::max(margin, -along);
  return true;
}

double KROEuclidianParallelFunction::PieceParameterRate(const double* x) const {
  // The solution's direction is the kernel of the Jacobian: (k0, k1, k2)
  // moves the parallel by Su k1 + Sv k2 while the guide moves by k0.
  double jac[6];
  if (!Jacobian(x, jac)) return 0.0;
  const double r0[3] = {jac[0], jac[1], jac[2]}, r1[3] = {jac[3], jac[4], jac[5]};
  double k[3];
  Cross(r0, r1, k);
  if (!(std::fabs(k[0]) > 0.0)) return 0.0;
  KROMathPoint s;
  KROMathVector su, sv;
  _target->Evaluate(x[1], x[2], &s, &su, &sv);
  const KROMathVector ds = (su * k[1] + sv * k[2]) / k[0];
  return ds.Norm();
}

namespace {

// The guide's shape where it is exactly a line or a circle: its reference
// curve (an edge curve's), or a pline or a pcircle of a plane (a pcircle
// only where the plane's parameters are lengths along perpendicular
// directions of one scale, so that it is a circle in space).
struct ExactGuide {
  bool circle = false;
  KROMathPoint centre;  // a circle's centre, a line's point
  KROMathVector axis;   // a circle's normal, a line's unit direction
  double radius = 0.0;
};

bool ExactGuideShape(const KROCurve* guide, double angular, ExactGuide& shape) {
  const KROCurve* reference = guide;
  if (const KROEdgeCurve* ec = dynamic_cast<const KROEdgeCurve*>(guide)) reference = ec->GetReferenceCurve();
  if (const KROCircle* circle = dynamic_cast<const KROCircle*>(reference)) {
    KROMathCircle mc;
    double a0, a1;
    circle->GetCircleData(mc, a0, a1);
    shape.circle = true;
    shape.centre = mc.GetCenter();
    shape.axis = KROMathVector(mc.GetNormal());
    shape.radius = mc.GetRadius();
    return true;
  }
  if (const KROLine* line = dynamic_cast<const KROLine*>(reference)) {
    shape.centre = line->GetOrigin();
    shape.axis = KROMathVector(line->GetDirection());
    return true;
  }
  const KROPCurve* pc = dynamic_cast<const KROPCurve*>(reference);
  if (!pc || !pc->GetSurface() || !pc->GetSurface()->IsATypeOf(KROTypePlane)) return false;
  const KROSurface* plane = pc->GetSurface();
  if (const KROPLine* pl = dynamic_cast<const KROPLine*>(pc)) {
    // A plane's points are affine in its parameters: a pline is a line.
    const KROSurParam q = pl->GetOrigin();
    const KROMathVector2D dq = pl->GetDirection();
    KROMathPoint o;
    KROMathVector su, sv;
    plane->Evaluate(q.GetU(), q.GetV(), &o, &su, &sv);
    const KROMathVector dir = su * dq.GetX() + sv * dq.GetY();
    const double l = dir.Norm();
    if (!(l > 0.0)) return false;
    shape.centre = o;
    shape.axis = dir / l;
    return true;
  }
  if (const KROPCircle* pcirc = dynamic_cast<const KROPCircle*>(pc)) {
    const KROSurParam q = pcirc->GetCenter();
    KROMathPoint c;
    KROMathVector su, sv;
    plane->Evaluate(q.GetU(), q.GetV(), &c, &su, &sv);
    const double lu = su.Norm(), lv = sv.Norm();
    if (!(lu > 0.0) || !(lv > 0.0)) return false;
    if (std::fabs(lu - lv) > angular * lu || std::fabs(su * sv) > angular * lu * lv) return false;
    const KROMathVector n = su ^ sv;
    shape.circle = true;
    shape.centre = c;
    shape.axis = n / n.Norm();
    shape.radius = pcirc->GetRadius() * lu;
    return shape.radius > 0.0;
  }
  return false;
}

// The most steps a closed-form circle is run in (beyond it the run is left
// to the march, which bounds its points itself).
constexpr int kMaxCircleSteps = 100000;

// The steps of a run turning by the angle about a circle of radius rho:
// each turns by at most the angle whose chord's sagitta is the resolution.
bool CircleRunSteps(double angle, double rho, double res, int& count) {
  if (!(rho > res) || !(angle > 0.0)) return false;
  const double step = 2.0 * std::acos(1.0 - res / rho);
  const double steps = std::ceil(angle / step);
  if (!(steps >= 1.0) || steps > kMaxCircleSteps) return false;
  count = static_cast<int>(steps);
  return true;
}

// The widest turn of one step of a circle's parallel on a plane: a
// sixteenth of a turn.
constexpr double kPlaneCircleStep = KROPI / 8.0;

// The steps of a circle's parallel on a plane, turning by the angle about
// its circle of radius rho at the offset `across` from the guide's foot in
// the plane. A section between two points is solved from their chord at
// the guide's parameter there (the line normal to the guide, then along
// it): the chord's sagitta kept below a quarter of the offset leaves that
// start on the parallel's side of the foot, where the solve converges to
// it, never to the other side's circle (an offset within a few
// resolutions keeps the sagitta of the resolution). Each step also turns
// by at most kPlaneCircleStep.
double PlaneCircleSagitta(double across, double res) { return std::max(res, 0.25 * across); }

bool PlaneCircleRunSteps(double angle, double rho, double across, double res, int& count) {
  if (!(rho > res) || !(angle > 0.0)) return false;
  const double sagitta = PlaneCircleSagitta(across, res);
  const double step = std::min(kPlaneCircleStep, 2.0 * std::acos(1.0 - std::min(1.0, sagitta / rho)));
  const double steps = std::ceil(angle / step);
  if (!(steps >= 1.0) || steps > kMaxCircleSteps) return false;
  count = static_cast<int>(steps);
  return true;
}

}  // namespace

bool KROEuclidianParallelFunction::ClosedFormRun(const KROSurLimits limits[2], double res, double angular,
                                                 std::vector<std::vector<double>>& points,
                                                 std::vector<std::vector<double>>& tangents) const {
  double d = 0.0;
  if (!_distance->IsConstant(&d) || !(d > res)) return false;
  if (!_target->IsATypeOf(KROTypePlane)) return LatitudeClosedFormRun(limits, d, res, angular, points, tangents);
  ExactGuide shape;
  if (!ExactGuideShape(_guide, angular, shape)) return false;
  const bool circle = shape.circle;
  // The plane: o + u su + v sv.
  KROMathPoint o;
  KROMathVector su, sv;
  _target->Evaluate(0.0, 0.0, &o, &su, &sv);
  KROMathVector n = su ^ sv;
  const double ln = n.Norm();
  if (!(ln > 0.0)) return false;
  n = n / ln;
  // The guide's height over the plane (constant: a circle about the normal,
  // a line across it) and its foot's offset in the plane.
  double r = 0.0, h = 0.0;
  KROMathPoint c, foot;
  KROMathVector side;
  if (circle) {
    r = shape.radius;
    c = shape.centre;
    if ((n ^ shape.axis).Norm() > angular) return false;
    h = (c - o) * n;
    foot = c - n * h;
  } else {
    const KROMathVector& dir = shape.axis;
    if (std::fabs(dir * n) > angular) return false;
    h = (shape.centre - o) * n;
    side = n ^ dir;
  }
  if (!(std::fabs(h) < d)) return false;
  const double across = std::sqrt(d * d - h * h);
  // The plane's parameters of a point and of a vector (normal equations).
  const double guu = su * su, guv = su * sv, gvv = sv * sv, det = guu * gvv - guv * guv;
  if (!(det > 0.0)) return false;
  auto params = [&](const KROMathVector& w, double& u, double& v) {
    const double a = w * su, b = w * sv;
    u = (gvv * a - guv * b) / det;
    v = (guu * b - guv * a) / det;
  };
  const double t0 = _range[0], t1 = _range[1];
  if (!(t1 > t0)) return false;
  // The section at guide parameter t for a candidate k: on the concentric
  // circle of radius k, or on the line moved by k across.
  // `g` and `dg`, when asked, get the guide's point and derivative at t.
  auto section = [&](double k, double t, std::vector<double>& x, std::vector<double>& tangent,
                     KROMathPoint* guidePoint = nullptr, KROMathVector* guideDerivative = nullptr) {
    KROMathPoint g;
    KROMathVector dg;
    _guide->Evaluate(t, &g, &dg);
    if (guidePoint) *guidePoint = g;
    if (guideDerivative) *guideDerivative = dg;
    KROMathPoint p = g - n * h + side * k;
    if (circle) {
      p = foot + (g - c) * (k / r);
      dg = dg * (k / r);
    }
    x.assign(3, t);
    params(p - o, x[1], x[2]);
    tangent.assign(3, 1.0);
    params(dg, tangent[1], tangent[2]);
    const double l = std::sqrt(1.0 + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
    for (double& e : tangent) e /= l;
  };
  // The side: the candidate the margin keeps at the middle.
  double chosen = 0.0;
  int kept = 0;
  const double candidates[2] = {circle ? r - across : -across, circle ? r + across : across};
  for (double k : candidates) {
    if (circle && !(k > res)) continue;
    std::vector<double> x, tangent;
    section(k, 0.5 * (t0 + t1), x, tangent);
    double margin;
    if (Margin(x.data(), margin) && margin < 0.0) {
      chosen = k;
      ++kept;
    }
  }
  if (kept != 1) return false;
  // A line's run is its two ends; a circle's at steps of the guide's
  // parameter turning it by at most PlaneCircleRunSteps' angle (the guide
  // runs round at a constant speed: a circle's parameter is r times its
  // angle, a pcircle's its radius in the parameters times it; each step is
  // checked below). Its sections between the points are solved exactly
  // from the chords, as a line's between its ends.
  int count = 1;
  if (circle) {
    KROMathPoint g;
    KROMathVector dg;
    _guide->Evaluate(0.5 * (t0 + t1), &g, &dg);
    if (!PlaneCircleRunSteps((t1 - t0) * dg.Norm() / r, chosen, across, res, count)) return false;
  }
  points.clear();
  tangents.clear();
  const double tol = kro_tol::kFineShare * res;
  KROMathPoint prev;
  for (int i = 0; i <= count; ++i) {
    const double t = i == count ? t1 : t0 + (t1 - t0) * i / count;
    std::vector<double> x, tangent;
    KROMathPoint g;
    KROMathVector dg;
    section(chosen, t, x, tangent, &g, &dg);
    if (!std::isfinite(x[0]) || !InDomainOf(1, x[1], x[2])) return false;
    if (x[1] < limits[1].GetUMin() - res || x[1] > limits[1].GetUMax() + res || x[2] < limits[1].GetVMin() - res ||
        x[2] > limits[1].GetVMax() + res)
      return false;
    // The equations at the section's point on the plane (those of Value,
    // from the guide's point and derivative evaluated once).
    const KROMathPoint p = _target->EvalPoint(x[1], x[2]);
    const KROMathVector e = p - g;
    const double f[2] = {0.5 * (e * e - d * d), e * dg};
    if (!std::isfinite(f[0]) || !std::isfinite(f[1])) return false;
    if (std::fabs(f[0]) > tol * d || std::fabs(f[1]) > tol * dg.Norm()) return false;
    if (circle && i > 0) {
      // The chord's sagitta on the circle, within the bound of the steps.
      const double half = 0.5 * p.DistanceTo(prev);
      if (half > chosen || chosen - std::sqrt(chosen * chosen - half * half) > PlaneCircleSagitta(across, res) + tol)
        return false;
    }
    prev = p;
    points.push_back(std::move(x));
    tangents.push_back(std::move(tangent));
  }
  return points.size() >= 2;
}

bool KROEuclidianParallelFunction::LatitudeClosedFormRun(const KROSurLimits limits[2], double d, double res,
                                                         double angular, std::vector<std::vector<double>>& points,
                                                         std::vector<std::vector<double>>& tangents) const {
  const bool sphere = _target->IsATypeOf(KROTypeSphere);
  if (!sphere && !_target->IsATypeOf(KROTypeCylinder) && !_target->IsATypeOf(KROTypeCone)) return false;
  const KROAxialSurface* axial = dynamic_cast<const KROAxialSurface*>(_target);
  if (!axial) return false;
  const KROMathAxis frame = axial->GetAxis();
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector a(frame.GetThirdDirection());
  const double t0 = _range[0], t1 = _range[1];
  if (!(t1 > t0)) return false;
  const double tm = 0.5 * (t0 + t1);
  // The guide: a circle about the axis, or a pline of the target along its
  // parameter about the axis (v constant: a latitude).
  ExactGuide shape;
  if (ExactGuideShape(_guide, angular, shape)) {
    if (!shape.circle || (shape.axis ^ a).Norm() > angular) return false;
    const KROMathVector off = shape.centre - o;
    if ((off - a * (off * a)).Norm() > res) return false;
  } else {
    const KROPLine* pl = dynamic_cast<const KROPLine*>(_pguide);
    if (!pl || _pguide->GetSurface() != _target) return false;
    const KROMathVector2D dq = pl->GetDirection();
    if (std::fabs(dq.GetY()) > angular * std::fabs(dq.GetX())) return false;
  }
  KROMathPoint gm;
  KROMathVector dgm;
  _guide->Evaluate(tm, &gm, &dgm);
  const KROMathVector fromAxis = (gm - o) - a * ((gm - o) * a);
  const double rg = fromAxis.Norm(), speed = dgm.Norm();
  if (!(rg > res) || !(speed > 0.0)) return false;
  // The guide's parameters on the target at the middle, and the rate of u
  // along the guide (v stays).
  double um = 0.0, vm = 0.0;
  if (_pguide && _pguide->GetSurface() == _target) {
    KROMathPoint2D q;
    _pguide->EvaluateUV(tm, &q);
    um = q.GetX();
    vm = q.GetY();
  } else {
    KROSurLimits widest;
    _target->GetMaxLimits(widest);
    KROSurParam q;
    double off = 0.0;
    if (!_target->GetParamOfPoint(gm, q, &widest, &off) || off > res) return false;
    um = q.GetU();
    vm = q.GetV();
  }
  KROMathPoint sp;
  KROMathVector su, sv;
  _target->Evaluate(um, vm, &sp, &su, &sv);
  const double suu = su * su;
  if (!(suu > 0.0) || sp.DistanceTo(gm) > res) return false;
  const double rate = (dgm * su) / suu;
  // Into the window of the limits: the run's u from its first point on.
  const bool periodic = _target->IsUPeriodic() != 0;
  const double period = periodic ? _target->GetUPeriod() : 0.0;
  const double uLo = limits[1].GetUMin(), uHi = limits[1].GetUMax();
  const bool wholeTurn = periodic && uHi - uLo >= period - res;
  if (periodic && period > 0.0) {
    const double first = std::min(um + rate * (t0 - tm), um + rate * (t1 - tm));
    um -= std::floor((first - uLo + res) / period) * period;
  }
  // In the meridian plane through the guide's point (the guide's normal
  // plane) the target's meridian meets the circle of radius d about it at
  // two points: along a generatrix at d either way, along a sphere's great
  // circle at the angle 2 asin(d / 2R) either way.
  double delta = d;
  if (sphere) {
    const double radius = static_cast<const KROSphere*>(_target)->GetRadius();
    if (!(d < 2.0 * radius)) return false;
    delta = 2.0 * radius * std::asin(d / (2.0 * radius));
  } else {
    // The other generatrix of the meridian plane (across the axis) must
    // keep further than d from the guide.
    const double lv = sv.Norm();
    if (!(lv > 0.0)) return false;
    const KROMathVector g = sv / lv, mirrored = a * (2.0 * (g * a)) - g;
    const KROMathPoint across = gm - fromAxis * 2.0;
    if (((gm - across) ^ mirrored).Norm() / mirrored.Norm() <= d + res) return false;
  }
  // The side: the candidate the margin keeps at the middle.
  double chosen = 0.0;
  int kept = 0;
  for (double k : {vm - delta, vm + delta}) {
    const double x[3] = {tm, um, k};
    double margin;
    if (Margin(x, margin) && margin < 0.0) {
      chosen = k;
      ++kept;
    }
  }
  if (kept != 1) return false;
  const KROMathPoint sm = _target->EvalPoint(um, chosen);
  const double rho = ((sm - o) - a * ((sm - o) * a)).Norm();
  int count = 1;
  if (!CircleRunSteps((t1 - t0) * speed / rg, rho, res, count)) return false;
  points.clear();
  tangents.clear();
  const double tol = kro_tol::kFineShare * res;
  const double vLo = limits[1].GetVMin(), vHi = limits[1].GetVMax();
  if (chosen < vLo - res || chosen > vHi + res) return false;
  KROMathPoint prev;
  for (int i = 0; i <= count; ++i) {
    const double t = i == count ? t1 : t0 + (t1 - t0) * i / count;
    std::vector<double> x = {t, um + rate * (t - tm), chosen};
    if (!InDomainOf(1, x[1], x[2])) return false;
    if (!wholeTurn && (x[1] < uLo - res || x[1] > uHi + res)) return false;
    double f[2];
    if (!Value(x.data(), f)) return false;
    KROMathPoint g;
    KROMathVector dg;
    _guide->Evaluate(t, &g, &dg);
    if (std::fabs(f[0]) > tol * d || std::fabs(f[1]) > tol * dg.Norm()) return false;
    const KROMathPoint p = _target->EvalPoint(x[1], x[2]);
    if (i > 0) {
      // The chord's sagitta on the parallel's circle.
      const double half = 0.5 * p.DistanceTo(prev);
      if (half > rho || rho - std::sqrt(rho * rho - half * half) > res + tol) return false;
    }
    prev = p;
    const double l = std::sqrt(1.0 + rate * rate);
    points.push_back(std::move(x));
    tangents.push_back({1.0 / l, rate / l, 0.0});
  }
  return points.size() >= 2;
}

KROConnectSection* KROEuclidianParallelFunction::WithCurveLimits(int k, double t0, double t1) const {
  if (k != 0) return nullptr;
  KROEuclidianParallelFunction* copy = new KROEuclidianParallelFunction(*this);
  copy->_range[0] = t0;
  copy->_range[1] = t1;
  copy->_positive = DecideLawSign(_distance, _edgeLaw, t0, t1, false, false) == KROLawSign::Positive;
  return copy;
}

void KROEuclidianParallelFunction::CheckBeforeRun() const {
  if (!_positive) KRORaiseGeoOpIn("GeoOpInValue", "the distance law is not positive over the guide's range");
}

void KROEuclidianParallelFunction::GetBox(const KROSurLimits limits[2], double* low, double* high,
                                          double* period) const {
  low[0] = _range[0];
  high[0] = _range[1];
  period[0] = 0.0;
  SurfaceBox(_target, limits[1], low + 1, high + 1, period + 1);
}

std::vector<std::vector<double>> KROEuclidianParallelFunction::Seeds(KROGeoFactory* factory,
                                                                     const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  const double res = kro_tol::LengthResolution(factory);
  const double reach = std::max(0.25 * Extent(_target, limits[1]), 10.0 * res);
  std::unique_ptr<KROProjectionPtSur> feet(
      CreateProjection(factory, KROMathPoint(0, 0, 0), const_cast<KROSurface*>(_target), nullptr, 1));
  feet->SetLimits(limits[1]);
  for (double w : CurveSpanMiddles(_guide, _range[0], _range[1], [reach](double, double) { return reach; })) {
    double g[3], t[3], d, dd;
    if (!CurvePointAndTangent(_guide, w, g, t) || !Distance(w, d, dd)) continue;
    // The normal of the guide's surface, or of the target at the guide
    // point's nearest foot.
    KROMathDirection nd;
    if (_pguide) {
      KROMathPoint2D uv;
      _pguide->EvaluateUV(w, &uv);
      nd = _pguide->GetSurface()->EvalNormal(KROSurParam(uv.GetX(), uv.GetY()));
    } else {
      const KROMathPoint gp(g[0], g[1], g[2]);
      feet->SetPoint(gp);
      feet->Run();
      double best = -1.0;
      for (int i = 1; i <= feet->GetNumberOfSolutions(); ++i) {
        KROSurParam q;
        feet->GetParam(i, q);
        const double dist = _target->EvalPoint(q).DistanceTo(gp);
        if (best < 0.0 || dist < best) {
          best = dist;
          nd = _target->EvalNormal(q);
        }
      }
      if (best < 0.0) continue;
    }
    const double n[3] = {nd.GetX(), nd.GetY(), nd.GetZ()};
    double side[3];
    Cross(n, t, side);
    const double ls = std::sqrt(Dot(side, side));
    if (!(ls > 0.0)) continue;
    const double f = _side * d / ls;
    feet->SetPoint(KROMathPoint(g[0] + f * side[0], g[1] + f * side[1], g[2] + f * side[2]));
    feet->Run();
    for (int i = 1; i <= feet->GetNumberOfSolutions(); ++i) {
      KROSurParam p;
      feet->GetParam(i, p);
      seeds.push_back({w, p.GetU(), p.GetV()});
    }
  }
  return seeds;
}

bool KROEuclidianParallelFunction::RunsBackward(const std::vector<std::vector<double>>& points, bool closed) const {
  if (points.size() < 2) return false;
  // A loop by its first step, an open run by its ends.
  return closed ? points[1][0] < points[0][0] : points.back()[0] < points.front()[0];
}

KROEuclidianCornerFunction::KROEuclidianCornerFunction(const double point[3], const double foot[2],
                                                       const KROSurface* target, int ot, const KROConnectTool& tool)
    : _p{point[0], point[1], point[2]}, _foot{foot[0], foot[1]}, _target(target), _o(ot) {
  const KROEuclidianCornerTool* corner = dynamic_cast<const KROEuclidianCornerTool*>(&tool);
  if (!corner) KRORaiseGeoOpIn("GeoOpInTool", "a corner takes a corner tool");
  if (ot != 1 && ot != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
  _side = corner->GetSide();
  _r = corner->GetRadius();
  SetDomainSurfaces({target, target});
}

KROEuclidianCornerFunction::~KROEuclidianCornerFunction() = default;

bool KROEuclidianCornerFunction::Value(const double* x, double* f) const {
  if (!InDomainOf(0, x[0], x[1])) return false;
  KROMathPoint s;
  _target->Evaluate(x[0], x[1], &s);
  const double e[3] = {s.GetX() - _p[0], s.GetY() - _p[1], s.GetZ() - _p[2]};
  f[0] = 0.5 * _side * (Dot(e, e) - _r * _r);
  return true;
}

bool KROEuclidianCornerFunction::Jacobian(const double* x, double* jac) const {
  if (!InDomainOf(0, x[0], x[1])) return false;
  KROMathPoint s;
  KROMathVector su, sv;
  _target->Evaluate(x[0], x[1], &s, &su, &sv);
  const double e[3] = {s.GetX() - _p[0], s.GetY() - _p[1], s.GetZ() - _p[2]};
  const double a[3] = {su.GetX(), su.GetY(), su.GetZ()};
  const double b[3] = {sv.GetX(), sv.GetY(), sv.GetZ()};
  jac[0] = _side * Dot(e, a);
  jac[1] = _side * Dot(e, b);
  return true;
}

bool KROEuclidianCornerFunction::SectionCentre(const double* x, double c[3]) const {
  if (!InDomainOf(0, x[0], x[1])) return false;
  _target->EvalPoint(x[0], x[1]).GetCoord(c[0], c[1], c[2]);
  return true;
}

bool KROEuclidianCornerFunction::Contact(int i, const double* x, double p[3], double uv[2]) const {
  if (i == 1) {
    uv[0] = x[0];
    uv[1] = x[1];
    return SectionCentre(x, p);
  }
  uv[0] = _foot[0];
  uv[1] = _foot[1];
  for (int k = 0; k < 3; ++k) p[k] = _p[k];
  return true;
}

void KROEuclidianCornerFunction::GetBox(const KROSurLimits limits[2], double* low, double* high,
                                        double* period) const {
  SurfaceBox(_target, limits[1], low, high, period);
}

bool KROEuclidianCornerFunction::RunsBackward(const std::vector<std::vector<double>>& points, bool) const {
  // The turn of the circle's points about the point, along the normal.
  double turn = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    KROMathPoint a, b;
    KROMathVector su, sv;
    _target->Evaluate(points[i - 1][0], points[i - 1][1], &a, &su, &sv);
    _target->Evaluate(points[i][0], points[i][1], &b);
    const double ea[3] = {a.GetX() - _p[0], a.GetY() - _p[1], a.GetZ() - _p[2]};
    const double eb[3] = {b.GetX() - _p[0], b.GetY() - _p[1], b.GetZ() - _p[2]};
    const double u[3] = {su.GetX(), su.GetY(), su.GetZ()}, v[3] = {sv.GetX(), sv.GetY(), sv.GetZ()};
    double n[3], c[3];
    Cross(u, v, n);
    Cross(ea, eb, c);
    turn += Dot(c, n);
  }
  return _side * turn < 0.0;
}

std::vector<std::vector<double>> KROEuclidianCornerFunction::Seeds(KROGeoFactory* factory,
                                                                   const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  KROMathPoint o;
  KROMathVector su, sv;
  _target->Evaluate(_foot[0], _foot[1], &o, &su, &sv);
  const double a[3] = {su.GetX(), su.GetY(), su.GetZ()}, b[3] = {sv.GetX(), sv.GetY(), sv.GetZ()};
  double n[3], e2[3];
  Cross(a, b, n);
  Cross(n, a, e2);
  const double la = std::sqrt(Dot(a, a)), l2 = std::sqrt(Dot(e2, e2));
  if (!(la > 0.0) || !(l2 > 0.0)) return seeds;
  std::unique_ptr<KROProjectionPtSur> feet(
      CreateProjection(factory, KROMathPoint(0, 0, 0), const_cast<KROSurface*>(_target), nullptr, 1));
  feet->SetLimits(limits[1]);
  // The point's height over the tangent plane leaves the circle's radius
  // there sqrt(r^2 - h^2).
  const double h[3] = {_p[0] - o.GetX(), _p[1] - o.GetY(), _p[2] - o.GetZ()};
  const double h2 = Dot(h, h);
  if (h2 > _r * _r) return seeds;
  const double rho = std::sqrt(_r * _r - h2);
  for (int k = 0; k < 8; ++k) {
    const double c = std::cos(k * KROPI / 4.0) * rho, s = std::sin(k * KROPI / 4.0) * rho;
    feet->SetPoint(KROMathPoint(o.GetX() + c * a[0] / la + s * e2[0] / l2, o.GetY() + c * a[1] / la + s * e2[1] / l2,
                                o.GetZ() + c * a[2] / la + s * e2[2] / l2));
    feet->Run();
    for (int i = 1; i <= feet->GetNumberOfSolutions(); ++i) {
      KROSurParam uv;
      feet->GetParam(i, uv);
      seeds.push_back({uv.GetU(), uv.GetV()});
    }
  }
  return seeds;
}

}  // namespace kro_platform
