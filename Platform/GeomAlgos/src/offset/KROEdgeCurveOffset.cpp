#include "KROEdgeCurveOffset.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionSurSur.h"
#include "KROMathDirection.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

namespace {

// The foot of p on s within its maximal limits.
KROSurParam Foot(const KROSurface* s, const KROMathPoint& p) {
  KROSurLimits m;
  s->GetMaxLimits(m);
  KROSurParam uv;
  s->GetParamOfPoint(p, uv, &m);
  return uv;
}

// A box of s's parameters around the feet of the points, widened by half
// its size and a few resolutions.
KROSurLimits BoxAround(const KROSurface* s, const std::vector<KROMathPoint>& points, double res) {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const KROSurParam uv = Foot(s, points[i]);
    if (i == 0 || uv.GetU() < u0) u0 = uv.GetU();
    if (i == 0 || uv.GetU() > u1) u1 = uv.GetU();
    if (i == 0 || uv.GetV() < v0) v0 = uv.GetV();
    if (i == 0 || uv.GetV() > v1) v1 = uv.GetV();
  }
  const double du = 0.5 * (u1 - u0) + kro_platform::ga::kNearSolution * res;
  const double dv = 0.5 * (v1 - v0) + kro_platform::ga::kNearSolution * res;
  KROSurLimits l(u0 - du, u1 + du, v0 - dv, v1 + dv), m;
  s->GetMaxLimits(m);
  return KROSurLimits(std::max(l.GetUMin(), m.GetUMin()), std::min(l.GetUMax(), m.GetUMax()),
                      std::max(l.GetVMin(), m.GetVMin()), std::min(l.GetVMax(), m.GetVMax()));
}

}  // namespace

KROEdgeCurveOffset::KROEdgeCurveOffset(KROGeoFactory* factory, KROEdgeCurve* curve, KROSurface* offset1,
                                       KROSurface* offset2, int flag)
    : KROGeoOperator(factory), _curve(curve), _offset{offset1, offset2} {
  kro_platform::ga::CheckOperatorGeometry(factory, curve, "the edge curve");
  kro_platform::ga::CheckOperatorGeometry(factory, offset1, "the first offset surface");
  if (offset2) kro_platform::ga::CheckOperatorGeometry(factory, offset2, "the second offset surface");
  (void)flag;
}

void KROEdgeCurveOffset::Run() {
  KROGeoFactory* f = GetFactory();
  const double res = GetTolerance();
  KROCrvLimits l;
  _curve->GetLimits(l);
  const double t0 = l.GetLowValue(), t1 = l.GetHighValue(), tm = 0.5 * (t0 + t1);
  const KROMathPoint pm = _curve->EvalPoint(tm);
  bool sharp = false;
  if (_offset[1]) {
    const KROMathVector n1(_offset[0]->EvalNormal(Foot(_offset[0], pm)));
    const KROMathVector n2(_offset[1]->EvalNormal(Foot(_offset[1], pm)));
    sharp = (n1 ^ n2).Norm() > kro_platform::ga::AngularResolution(f);
  }
  if (sharp) {
    // The offsets' intersection near the images of E's ends.
    std::vector<KROMathPoint> ends = {_curve->EvalPoint(t0), pm, _curve->EvalPoint(t1)};
    std::vector<KROMathPoint> images;
    for (const KROMathPoint& p : ends)
      for (KROSurface* o : _offset) images.push_back(o->EvalPoint(Foot(o, p)));
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, _offset[0], _offset[1], 1));
    op->HoldDomain(BoxAround(_offset[0], images, res), BoxAround(_offset[1], images, res));
    op->Run();
    double best = -1.0;
    op->BeginningCurve();
    while (op->NextCurve()) {
      KROEdgeCurve* j = op->GetEdgeCurve();
      KROCrvParam p;
      double d = 0.0;
      if (j->GetParamOfPoint(pm, p, nullptr, &d) && (best < 0.0 || d < best)) {
        best = d;
        _image = j;
      }
    }
    if (!_image) KRORaiseGeoOpInt("GeoOpIntNoSolution", "the offsets do not meet near the edge curve");
    _identity = false;
    SetRun(true);
    KROMathPoint q;
    KROMathVector dj, de;
    _image->Evaluate(Report(tm), &q, &dj);
    _curve->Evaluate(tm, &q, &de);
    _orientation = dj * de >= 0.0 ? 1 : -1;
    return;
  }
  // Pcurves of E held unchanged on the offsets of their surfaces.
  std::vector<KROCurve*> pcurves;
  for (KROSurface* o : _offset) {
    if (!o) continue;
    const KROOffsetSurface* offset = dynamic_cast<const KROOffsetSurface*>(o);
    if (!offset) KRORaiseGeoOpInt("GeoOpIntNotImplemented", "a smooth edge curve goes onto offset surfaces only");
    const KROSurface* base = offset->GetBaseSurface();
    KROPCurve* found = nullptr;
    for (int i = 1; i <= _curve->GetNbCurves() && !found; ++i) {
      KROPCurve* c = dynamic_cast<KROPCurve*>(_curve->GetCurve(i));
      if (c && c->GetSurface() == base) found = c;
    }
    if (!found || !found->IsATypeOf(KROTypePLine))
      KRORaiseGeoOpInt("GeoOpIntNotImplemented", "the edge curve has no straight pcurve on the offset's base");
    KROMathPoint2D uv;
    KROMathVector2D d;
    found->EvaluateUV(0.0, &uv, &d);
    KROCrvLimits pl;
    found->GetLimits(pl);
    pcurves.push_back(f->CreatePLine(o, KROSurParam(uv.GetX(), uv.GetY()), d, &pl));
  }
  _image = f->CreateMergedCurve(static_cast<int>(pcurves.size()), pcurves.data(), nullptr, 0.0);
  _identity = true;
  _orientation = 1;
  SetRun(true);
}

KROEdgeCurve* KROEdgeCurveOffset::GetEdgeCurve() const {
  CheckRun();
  return _image;
}

double KROEdgeCurveOffset::Report(double t) const {
  CheckRun();
  if (_identity) return t;
  KROCrvParam p;
  _image->GetParamOfPoint(_curve->EvalPoint(t), p);
  return p.GetParam();
}

KROPCurve* KROEdgeCurveOffset::ReportPCurve(const KROSurface* surface, double t, double& param) const {
  CheckRun();
  for (int i = 1; i <= _image->GetNbCurves(); ++i) {
    KROPCurve* pc = dynamic_cast<KROPCurve*>(_image->GetCurve(i));
    if (!pc || pc->GetSurface() != surface) continue;
    if (_identity) {
      param = t;
    } else {
      KROCrvParam p;
      pc->GetParamOfPoint(_image->EvalPoint(Report(t)), p);
      param = p.GetParam();
    }
    return pc;
  }
  return nullptr;
}

int KROEdgeCurveOffset::GetRelativeOrientation() const {
  CheckRun();
  return _orientation;
}

KROEdgeCurveOffset* CreateEdgeCurveOffset(KROGeoFactory* factory, KROEdgeCurve* curve, KROSurface* offset1,
                                          KROSurface* offset2, int flag, KROSkillValue skill) {
  std::unique_ptr<KROEdgeCurveOffset> op(new KROEdgeCurveOffset(factory, curve, offset1, offset2, flag));
  if (skill == 0) op->Run();
  return op.release();
}
