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
#include "KROGeomAlgosErrors.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROProjectionOperators.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurTo2DMapping.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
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

}  // namespace kro_platform
