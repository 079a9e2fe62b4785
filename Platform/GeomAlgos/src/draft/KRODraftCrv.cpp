// Regular pieces of a curve's draft surface.
#include "KRODraftCrv.h"

#include <Geom_Circle.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "KROCurve.h"
#include "KRODraftGeometry.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROKindCast.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"

using kro_platform::draft::Ruling;
using kro_platform::draft::RulingAt;

namespace {

// Depth of the search for the places where the regularity changes: spans
// are halved down to a 2^-kScanDepth share of the range, at least
// 2^kScanMinDepth times.
constexpr int kScanDepth = 12;
constexpr int kScanMinDepth = 4;

}  // namespace

KRODraftCrv::KRODraftCrv(KROGeoFactory* factory, KROCurve* curve, const KROMathVector& pull, double angle,
                         double low, double high, const KROCrvLimits& limits, const std::vector<double>& params)
    : KROGeoOperator(factory), _curve(curve), _pull(pull.Normalized()), _tan(std::tan(angle)), _low(low),
      _high(high), _params(params) {
  SetLimits(limits);
}

void KRODraftCrv::SetLimits(const KROCrvLimits& limits) {
  KROCrvLimits own = limits, max;
  if (own.IsEmpty()) _curve->GetLimits(own);
  _curve->GetMaxLimits(max);
  _t0 = std::min(own.GetLowValue(), own.GetHighValue());
  _t1 = std::max(own.GetLowValue(), own.GetHighValue());
  const double slack = KROEpsg * std::max(1.0, std::fabs(max.GetHighValue() - max.GetLowValue()));
  if (!_curve->IsPeriodic() && (_t0 < max.GetLowValue() - slack || _t1 > max.GetHighValue() + slack))
    KRORaiseGeoOpIn("GeoOpInValue", "the limits reach beyond the curve");
  _pieces.clear();
  SetRun(false);
}

void KRODraftCrv::Run() {
  SetRun(false);
  KROGeoFactory* f = GetFactory();
  const double res = f->GetResolution(0), angTol = f->GetResolution(1);
  auto ruling = [&](double t) { return RulingAt(_curve, _t0, _t1, t, _pull, _tan, angTol); };
  auto regular = [&](double t) {
    const Ruling r = ruling(t);
    return r.regular && !(std::fabs(r.focal) > res && r.focal > _low && r.focal < _high);
  };
  // A curve whose image is a segment, or an arc in a plane normal to the
  // pull: its rulings stay parallel, or all meet at the apex of a cone, so
  // that its regularity and focal height are the same all along it (one
  // piece over the whole range, or none), read at its middle.
  if (const KROPCurve* pc = KROKindCast<const KROPCurve>(_curve)) {
    Handle(Geom_Curve) image;
    kro_platform::KROParamMap1D map;
    if (_t1 > _t0 && kro_platform::KROGetPCurveConicImage(pc, _t0, _t1, image, map)) {
      const Handle(Geom_Circle) arc = Handle(Geom_Circle)::DownCast(image);
      bool uniform = arc.IsNull();
      if (!uniform) {
        const gp_Dir axis = arc->Axis().Direction();
        uniform = (KROMathVector(axis.X(), axis.Y(), axis.Z()) ^ _pull).Norm() <= angTol;
      }
      if (uniform) {
        _pieces.clear();
        const Ruling r = ruling(0.5 * (_t0 + _t1));
        if (regular(0.5 * (_t0 + _t1))) {
          Piece p;
          p.start = _t0;
          p.end = _t1;
          p.startFlag = p.endFlag = 1;
          p.above = _high;
          p.below = _low;
          if (std::isfinite(r.focal)) {
            if (r.focal >= 0.0) p.above = std::min(p.above, r.focal);
            else p.below = std::max(p.below, r.focal);
          }
          _pieces.push_back(p);
        }
        SetRun(true);
        return;
      }
    }
  }
  // Breaks: the caller's parameters, then halving where the regularity
  // differs at the ends or the middle of a span.
  std::vector<double> breaks = {_t0, _t1};
  for (double p : _params)
    if (p > _t0 && p < _t1) breaks.push_back(p);
  std::sort(breaks.begin(), breaks.end());
  const double span = _t1 - _t0, finest = span * std::ldexp(1.0, -kScanDepth);
  std::vector<std::pair<double, bool>> samples;  // (t, regular), increasing
  std::function<void(double, bool, double, bool, int)> scan = [&](double a, bool ra, double b, bool rb, int depth) {
    const double m = 0.5 * (a + b);
    const bool rm = regular(m);
    if (depth < kScanMinDepth || ((ra != rm || rb != rm) && b - a > finest)) {
      scan(a, ra, m, rm, depth + 1);
      scan(m, rm, b, rb, depth + 1);
      return;
    }
    samples.emplace_back(m, rm);
    samples.emplace_back(b, rb);
  };
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    const bool ra = regular(breaks[i]);
    if (i == 0) samples.emplace_back(breaks[i], ra);
    scan(breaks[i], ra, breaks[i + 1], regular(breaks[i + 1]), 0);
  }
  _pieces.clear();
  for (size_t i = 0; i < samples.size();) {
    if (!samples[i].second) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < samples.size() && samples[j + 1].second) ++j;
    // The piece runs from the change before sample i to the change after j.
    Piece p;
    p.start = i == 0 ? _t0 : 0.5 * (samples[i - 1].first + samples[i].first);
    p.end = j + 1 == samples.size() ? _t1 : 0.5 * (samples[j].first + samples[j + 1].first);
    p.startFlag = i == 0 ? 1 : 0;
    p.endFlag = j + 1 == samples.size() ? 1 : 0;
    if (p.end - p.start > finest) {
      // The focal heights over the piece.
      p.above = _high;
      p.below = _low;
      std::vector<std::pair<double, double>> focal;
      kro_platform::draft::Sample([&](double t) { return ruling(t).focal; }, p.start, p.end, res * 0.1, focal, 8);
      for (const auto& tv : focal) {
        if (!std::isfinite(tv.second)) continue;
        if (tv.second >= 0.0) p.above = std::min(p.above, tv.second);
        else p.below = std::max(p.below, tv.second);
      }
      _pieces.push_back(p);
    }
    i = j + 1;
  }
  SetRun(true);
}

int KRODraftCrv::GetNbPieces() const {
  CheckRun();
  return static_cast<int>(_pieces.size());
}

const KRODraftCrv::Piece& KRODraftCrv::GetPiece(int i) const {
  CheckRun();
  if (i < 1 || i > static_cast<int>(_pieces.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no such piece");
  return _pieces[static_cast<size_t>(i - 1)];
}

void KRODraftCrv::GetPiece(int i, double& start, double& end, int& startFlag, int& endFlag, double& above,
                           double& below) const {
  const Piece& p = GetPiece(i);
  start = p.start, end = p.end, startFlag = p.startFlag, endFlag = p.endFlag, above = p.above, below = p.below;
}

KRODraftCrv* CreateDraftCrv(KROGeoFactory* factory, KROCurve* curve, const KROMathVector& pull, double angle,
                            double low, double high, const KROCrvLimits& limits,
                            const std::vector<KROCrvParam>* params, KROSkillValue skill) {
  if (!factory || !curve) KRORaiseGeoOpIn("GeoOpInNull", "the factory and the curve are needed");
  if (pull.IsNull() || !std::isfinite(angle) || !(std::fabs(angle) < KROPIBY2) || !std::isfinite(low) ||
      !std::isfinite(high) || !(low < high))
    KRORaiseGeoOpIn("GeoOpInValue", "the draft's direction, angle or heights are not valid");
  std::vector<double> in;
  if (params)
    for (const KROCrvParam& p : *params) in.push_back(p.GetParam());
  std::unique_ptr<KRODraftCrv> op(new KRODraftCrv(factory, curve, pull, angle, low, high, limits, in));
  if (skill == 0) op->Run();
  return op.release();
}
