#include "core/KROInputChecks.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_platform {
namespace ga {

namespace {

bool Finite(const KROMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }

// Poles that all coincide (within a relative 1e-12), a pole that is not
// finite, or a weight that is not a positive finite number.
bool Degenerate(const std::vector<gp_Pnt>& poles, const std::vector<double>& weights) {
  if (poles.empty()) return true;
  double spread = 0.0, size = 0.0;
  for (const gp_Pnt& p : poles) {
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) return true;
    spread = std::max(spread, p.Distance(poles.front()));
    size = std::max(size, std::fabs(p.X()) + std::fabs(p.Y()) + std::fabs(p.Z()));
  }
  if (spread <= 1.0e-12 * (1.0 + size)) return true;
  for (double w : weights)
    if (!(w > 0.0) || !std::isfinite(w)) return true;
  return false;
}

}  // namespace

void CheckCurveInput(const KROCurve* c) {
  if (!c) KRORaiseGeoOpIn("GeoOpInNullCurve", "a curve is null");
  Handle(Geom_Curve) g;
  KROParamMap1D map;
  if (KROGetOCCTCurve(c, g, map)) {
    Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(g);
    std::vector<gp_Pnt> poles;
    std::vector<double> weights;
    if (!bs.IsNull())
      for (int i = 1; i <= bs->NbPoles(); ++i) {
        poles.push_back(bs->Pole(i));
        weights.push_back(bs->Weight(i));
      }
    if (!bs.IsNull() && Degenerate(poles, weights))
      KRORaiseGeoOpIn("GeoOpInDegenerateCurve", "the curve's poles all coincide or a weight is not positive");
  }
  KROCrvLimits l;
  c->GetLimits(l);
  for (double t : {l.GetLowValue(), 0.5 * (l.GetLowValue() + l.GetHighValue()), l.GetHighValue()})
    if (!std::isfinite(t) || !Finite(c->EvalPoint(t)))
      KRORaiseGeoOpIn("GeoOpInDegenerateCurve", "the curve has a point that is not finite");
}

void CheckSurfaceInput(const KROSurface* s) {
  if (!s) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface is null");
  Handle(Geom_Surface) g;
  KROSurfaceMap map;
  if (KROGetOCCTSurface(s, g, map)) {
    Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(g);
    std::vector<gp_Pnt> poles;
    std::vector<double> weights;
    if (!bs.IsNull())
      for (int i = 1; i <= bs->NbUPoles(); ++i)
        for (int j = 1; j <= bs->NbVPoles(); ++j) {
          poles.push_back(bs->Pole(i, j));
          weights.push_back(bs->Weight(i, j));
        }
    if (!bs.IsNull() && Degenerate(poles, weights))
      KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "the surface's poles all coincide or a weight is not positive");
  }
  KROSurLimits l;
  s->GetLimits(l);
  for (double u : {l.GetUMin(), l.GetUMax()})
    for (double v : {l.GetVMin(), l.GetVMax()})
      if (!std::isfinite(u) || !std::isfinite(v) || !Finite(s->EvalPoint(u, v)))
        KRORaiseGeoOpIn("GeoOpInDegenerateSurface", "the surface has a point that is not finite");
}

void CheckLimitsInput(const KROCrvLimits& l) {
  if (l.IsEmpty()) return;
  if (!std::isfinite(l.GetLowValue()) || !std::isfinite(l.GetHighValue()))
    KRORaiseGeoOpIn("GeoOpInLimits", "curve limits must be finite numbers");
}

void CheckLimitsInput(const KROSurLimits& l) {
  if (l.IsEmpty()) return;
  if (!std::isfinite(l.GetUMin()) || !std::isfinite(l.GetUMax()) || !std::isfinite(l.GetVMin()) ||
      !std::isfinite(l.GetVMax()))
    KRORaiseGeoOpIn("GeoOpInLimits", "surface limits must be finite numbers");
}

}  // namespace ga
}  // namespace kro_platform
