// Surfaces and isolated pcurves written into an older model.
#include "KROPyxToZimSurface.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODowngradeErrors.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROPyxToZimBind.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathConstants.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPyxToZimGeom.h"
#include "KROPyxToZimPCurve.h"
#include "KROPyxToZimEraseUses.h"
#include "KROPyxToZimRaise.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

namespace {

// Descriptor removed from an older plane made for a surface.
constexpr int32_t kPlaneDescriptor = 4;

[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

// Puts the surface's limits back when the translation ends: its maximal
// limits first (a periodic surface's stretch of one period follows the
// limits set across its seam), then its own.
struct LimitsRestorer {
  KROSurface* surface = nullptr;
  KROSurLimits saved;
  KROSurLimits savedMax;
  ~LimitsRestorer() {
    if (!surface) return;
    surface->SetLimits(savedMax);
    surface->SetLimits(saved);
  }
};

}  // namespace

PyxToZimSurface::PyxToZimSurface(KROGeoFactory* factory, KROSurface* surface, KROGeoFactory* zimFactory, int key,
                                 KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, surface, zimFactory, key, 0, list) {
  surface->GetLimits(_own);
  _limits = _own;
}

PyxToZimSurface::~PyxToZimSurface() {
  // An older surface made for no face goes, unless an element made on it
  // keeps it (the store refuses to erase it then).
  if (!_face && !_numbers.empty()) {
    if (NOVRAModel* m = NOVRAModel::FromNumber(GetNOVRAMnum(_zimFactory))) {
      int32_t ignored = 0;
      gieras(m, _numbers.front(), ignored);
    }
  }
  if (_fitted && static_cast<KROGeometry*>(_fitted) != _object && _factory) _factory->Remove(_fitted);
}

namespace {

// The whole periods that carry [low, high] into [min, max] (within the
// rounding of the period), the lowest placement when several do; 0 where
// it lies there already, where none does or where the direction is not
// periodic.
double WholePeriods(double low, double high, double min, double max, double period) {
  if (!(period > 0) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(low) || !std::isfinite(high))
    return 0;
  const double slack = KROEpsg * std::fmax(1.0, period);
  if (low >= min - slack && high <= max + slack) return 0;
  const double k = std::ceil((min - slack - low) / period);
  if (high + k * period > max + slack) return 0;
  return k * period;
}

// A pcurve's box between first and second (both given), else over its
// limits widened to those given.
KROSurLimits BoxOf(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second, bool between) {
  KROCrvLimits own;
  pcurve->GetLimits(own);
  double a = own.GetLowValue(), b = own.GetHighValue();
  if (between && first && second) {
    a = std::fmin(first->GetParam(), second->GetParam());
    b = std::fmax(first->GetParam(), second->GetParam());
  } else {
    for (const KROCrvParam* p : {first, second}) {
      if (!p) continue;
      a = std::fmin(a, p->GetParam());
      b = std::fmax(b, p->GetParam());
    }
  }
  KROSurLimits box;
  const KROCrvLimits range{KROCrvParam(a, pcurve), KROCrvParam(b, pcurve)};
  pcurve->GetParamBox(box, &range);
  return box;
}

}  // namespace

namespace {

struct Stretch {
  double low, high;
  double Width() const { return high - low; }
};

// The whole periods that place [low, high] so that, joined to window, the
// stretch they make together is the shortest (the lower placement on a
// tie); the window empty: the lowest placement at or above min.
double Placement(const Stretch& box, const Stretch* window, double min, double period, double slack) {
  if (!window) return std::ceil((min - slack - box.low) / period) * period;
  const double k0 = std::round((0.5 * (window->low + window->high) - 0.5 * (box.low + box.high)) / period);
  double best = 0, width = HUGE_VAL;
  for (double k = k0 - 1; k <= k0 + 1; ++k) {
    const double w = std::fmax(window->high, box.high + k * period) - std::fmin(window->low, box.low + k * period);
    if (w < width - slack) {
      width = w;
      best = k * period;
    }
  }
  return best;
}

}  // namespace

bool PyxToZimSurface::Unwrapped(int direction, double& low, double& high) const {
  const auto* surface = static_cast<const KROSurface*>(_object);
  const bool u = direction == 0;
  if (!(u ? surface->IsUPeriodic() : surface->IsVPeriodic())) return false;
  const double period = u ? surface->GetUPeriod() : surface->GetVPeriod();
  if (!(period > 0) || (_ranges.empty() && _loopBoxes.empty())) return false;
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const double min = u ? max.GetLow().GetU() : max.GetLow().GetV();
  const double slack = KROEpsg * std::fmax(1.0, period);
  // The stretch of at most one period holding every pcurve registered, each
  // by the whole periods that keep the stretch shortest: from the
  // surface's own limits first, else from the pcurves alone.
  const Stretch own = u ? Stretch{_own.GetLow().GetU(), _own.GetHigh().GetU()}
                        : Stretch{_own.GetLow().GetV(), _own.GetHigh().GetV()};
  // The loops registered whole first: each must lie in the stretch
  // unbroken, which single pcurves placed before them could prevent.
  std::vector<Range> units;
  for (const KROSurLimits& box : _loopBoxes) units.push_back(Range{box, box});
  units.insert(units.end(), _ranges.begin(), _ranges.end());
  for (const bool withOwn : {true, false}) {
    Stretch window = own;
    bool started = withOwn;
    bool fits = true;
    for (const Range& r : units) {
      const Stretch between = u ? Stretch{r.between.GetLow().GetU(), r.between.GetHigh().GetU()}
                                : Stretch{r.between.GetLow().GetV(), r.between.GetHigh().GetV()};
      const Stretch whole = u ? Stretch{r.whole.GetLow().GetU(), r.whole.GetHigh().GetU()}
                              : Stretch{r.whole.GetLow().GetV(), r.whole.GetHigh().GetV()};
      if (!std::isfinite(between.low) || !std::isfinite(between.high) || between.Width() > period + slack) {
        fits = false;
        break;
      }
      const double shift = Placement(between, started ? &window : nullptr, min, period, slack);
      if (!started) window = Stretch{between.low + shift, between.high + shift};
      window = Stretch{std::fmin(window.low, between.low + shift), std::fmax(window.high, between.high + shift)};
      started = true;
      if (window.Width() > period + slack) {
        fits = false;
        break;
      }
      // The rest of the pcurve's limits, as far as the stretch stays within
      // one period.
      window = Stretch{std::fmin(window.low, std::fmax(whole.low + shift, window.high - period)),
                       std::fmax(window.high, std::fmin(whole.high + shift, window.low + period))};
    }
    if (fits) {
      low = window.low;
      high = window.high;
      return true;
    }
  }
  return false;
}

void PyxToZimSurface::GetPeriodShift(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second,
                                     double& du, double& dv) const {
  du = dv = 0;
  const auto* surface = static_cast<const KROSurface*>(_object);
  if (!surface->IsUPeriodic() && !surface->IsVPeriodic()) return;
  const KROSurLimits box = BoxOf(pcurve, first, second, true);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  // Into the unwrapped stretch the older surface is made over, else into
  // the maximal limits.
  Settle();
  if (surface->IsUPeriodic()) {
    const double low = _unwrapped[0] ? _window[0] : max.GetLow().GetU();
    const double high = _unwrapped[0] ? _window[1] : max.GetHigh().GetU();
    du = WholePeriods(box.GetLow().GetU(), box.GetHigh().GetU(), low, high, surface->GetUPeriod());
  }
  if (surface->IsVPeriodic()) {
    const double low = _unwrapped[1] ? _window[2] : max.GetLow().GetV();
    const double high = _unwrapped[1] ? _window[3] : max.GetHigh().GetV();
    dv = WholePeriods(box.GetLow().GetV(), box.GetHigh().GetV(), low, high, surface->GetVPeriod());
  }
  // A pcurve of a loop registered whole goes where its loop lies.
  const auto known = _loopShifts.find(pcurve);
  if (known == _loopShifts.end()) return;
  if (_unwrapped[0] && std::isfinite(known->second[0])) du = known->second[0];
  if (_unwrapped[1] && std::isfinite(known->second[1])) dv = known->second[1];
}

void PyxToZimSurface::AddLoop(const std::vector<LoopPCurve>& loop) {
  if (loop.empty()) return;
  double low[2] = {0, 0}, high[2] = {0, 0};
  for (size_t i = 0; i < loop.size(); ++i) {
    const KROSurLimits box = BoxOf(loop[i].pcurve, &loop[i].first, &loop[i].second, true);
    const double lo[2] = {box.GetLow().GetU() + loop[i].du, box.GetLow().GetV() + loop[i].dv};
    const double hi[2] = {box.GetHigh().GetU() + loop[i].du, box.GetHigh().GetV() + loop[i].dv};
    for (int d : {0, 1}) {
      low[d] = i == 0 ? lo[d] : std::fmin(low[d], lo[d]);
      high[d] = i == 0 ? hi[d] : std::fmax(high[d], hi[d]);
    }
  }
  _loopBoxes.emplace_back(low[0], high[0], low[1], high[1], nullptr);
  _loops.push_back(loop);
  _settled = false;
}

namespace {

// Most pieces the search for a pcurve's period cuts looks at: a pcurve that
// keeps touching a seam line beyond them is refused, not searched further.
constexpr int kMostCutSearchPieces = 4096;
// Most halvings of the bracket of a seam crossing: it is halved until its
// ends are neighbouring doubles, which a double's 64 bits bound.
constexpr int kMostBisections = 64 * 2;

// Share of a period by which a pcurve's box must pass the period to be cut:
// a box of a full turn computed a little wide is no pcurve longer than one
// (two parameters agreeing to this share are one).
constexpr double kLongerThanAPeriod = kro_tol::kSameParamShare;

// A periodic direction a pcurve is cut in: its seam lines min + k period.
struct SeamLines {
  int index;  // 0 u, 1 v
  double min, period, slack;
  double Of(const KROSurParam& p) const { return index == 0 ? p.GetU() : p.GetV(); }
  double Low(const KROSurLimits& box) const { return Of(box.GetLow()); }
  double High(const KROSurLimits& box) const { return Of(box.GetHigh()); }
  // The whole periods from min to the period holding y.
  double Cell(double y) const { return std::floor((y + slack - min) / period); }
  // Whether [low, high] lies within one period between two seam lines
  // (within the slack).
  bool OneCell(double low, double high) const { return high <= min + (Cell(low) + 1) * period + slack; }
};

class CutSearch {
 public:
  CutSearch(const KROPCurve* pcurve, const std::vector<SeamLines>& seams) : _pcurve(pcurve), _seams(seams) {}

  KROSurLimits Box(double s, double t) const {
    KROSurLimits box;
    const KROCrvLimits range{KROCrvParam(s, _pcurve), KROCrvParam(t, _pcurve)};
    _pcurve->GetParamBox(box, &range);
    return box;
  }
  // Whether the pcurve between s and t lies within one period each way.
  bool OneCell(double s, double t) const {
    const KROSurLimits box = Box(s, t);
    for (const SeamLines& d : _seams)
      if (!d.OneCell(d.Low(box), d.High(box))) return false;
    return true;
  }
  // Appends, in order, parameters strictly between s and t that cut the
  // pcurve there into pieces each within one period: where it crosses a
  // seam line when its ends lie in different periods, else (an excursion
  // across a seam line and back) at the middle.
  void Split(double s, double t, std::vector<double>& cuts) {
    if (++_pieces > kMostCutSearchPieces) PyxToZimRaiseInternal(PyxToZimNoResult, __FILE__, __LINE__);
    const KROSurLimits box = Box(s, t);
    const SeamLines* across = nullptr;
    for (const SeamLines& d : _seams)
      if (!d.OneCell(d.Low(box), d.High(box))) {
        across = &d;
        break;
      }
    const double middle = 0.5 * (s + t);
    // Within one period, or too short to be cut again.
    if (!across || !(middle > s && middle < t)) return;
    const double ys = across->Of(_pcurve->EvalSurParam(s)), yt = across->Of(_pcurve->EvalSurParam(t));
    double cut = middle;
    if (across->Cell(ys) != across->Cell(yt)) {
      // The seam line next to the start towards the end; the crossing
      // bracketed by the sign of the distance to it.
      const double line = across->min + (across->Cell(ys) + (yt > ys ? 1 : 0)) * across->period;
      double a = s, b = t;
      const bool below = ys < line;
      for (int i = 0; i < kMostBisections; ++i) {
        const double m = 0.5 * (a + b);
        if (!(m > a && m < b)) break;
        if ((across->Of(_pcurve->EvalSurParam(m)) < line) == below)
          a = m;
        else
          b = m;
      }
      if (b > s && b < t) cut = b;
    }
    Split(s, cut, cuts);
    cuts.push_back(cut);
    Split(cut, t, cuts);
  }

 private:
  const KROPCurve* _pcurve;
  const std::vector<SeamLines>& _seams;
  int _pieces = 0;
};

}  // namespace

std::vector<double> PyxToZimSurface::PeriodCuts(KROPCurve* pcurve, const KROCrvParam* first,
                                                const KROCrvParam* second, int seams) const {
  std::vector<double> cuts;
  const auto* surface = static_cast<const KROSurface*>(_object);
  if (!surface->IsUPeriodic() && !surface->IsVPeriodic()) return cuts;
  KROCrvLimits own;
  pcurve->GetLimits(own);
  double a = own.GetLowValue(), b = own.GetHighValue();
  if (first && second) {
    a = std::fmin(first->GetParam(), second->GetParam());
    b = std::fmax(first->GetParam(), second->GetParam());
  }
  if (!(a < b)) return cuts;
  KROSurLimits max;
  surface->GetMaxLimits(max);
  const KROSurLimits box = BoxOf(pcurve, first, second, true);
  // The directions in which the pcurve is longer than one period, and those
  // asked for.
  std::vector<SeamLines> lines;
  for (int index : {0, 1}) {
    if (!(index == 0 ? surface->IsUPeriodic() : surface->IsVPeriodic())) continue;
    const double period = index == 0 ? surface->GetUPeriod() : surface->GetVPeriod();
    const SeamLines d{index, index == 0 ? max.GetLow().GetU() : max.GetLow().GetV(), period,
                      KROEpsg * std::fmax(1.0, period)};
    if (!(period > 0) || !std::isfinite(d.min) || !std::isfinite(d.Low(box)) || !std::isfinite(d.High(box))) continue;
    if (d.High(box) - d.Low(box) > period * (1 + kLongerThanAPeriod) || (seams & (1 << index))) lines.push_back(d);
  }
  if (lines.empty()) return cuts;
  CutSearch search(pcurve, lines);
  std::vector<double> found;
  search.Split(a, b, found);
  // Cuts that parted pieces of one period (the middles of excursions) go.
  double from = a;
  for (size_t i = 0; i < found.size(); ++i) {
    const double to = i + 1 < found.size() ? found[i + 1] : b;
    if (search.OneCell(from, to)) continue;
    cuts.push_back(found[i]);
    from = found[i];
  }
  return cuts;
}

void PyxToZimSurface::AddPCurveRange(KROPCurve* pcurve, const KROCrvParam* first, const KROCrvParam* second,
                                     int seams) {
  // The pcurve's whole limits (widened to the parameters given) and the
  // part between them are registered; the limits are worked out again. A
  // pcurve longer than one period, or cut at the seam lines asked for:
  // each piece between its period cuts.
  const std::vector<double> cuts = PeriodCuts(pcurve, first, second, seams);
  _settled = false;
  if (cuts.empty()) {
    _ranges.push_back(Range{BoxOf(pcurve, first, second, false), BoxOf(pcurve, first, second, true)});
    return;
  }
  KROCrvLimits own;
  pcurve->GetLimits(own);
  double from = first && second ? std::fmin(first->GetParam(), second->GetParam()) : own.GetLowValue();
  const double last = first && second ? std::fmax(first->GetParam(), second->GetParam()) : own.GetHighValue();
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const double to = i < cuts.size() ? cuts[i] : last;
    const KROCrvParam s(from, pcurve), e(to, pcurve);
    const KROSurLimits piece = BoxOf(pcurve, &s, &e, true);
    _ranges.push_back(Range{piece, piece});
    from = to;
  }
}

void PyxToZimSurface::Settle() const {
  if (_settled) return;
  _settled = true;
  const auto* surface = static_cast<const KROSurface*>(_object);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  double u0 = _own.GetLow().GetU(), u1 = _own.GetHigh().GetU();
  double v0 = _own.GetLow().GetV(), v1 = _own.GetHigh().GetV();
  const bool unwrappedU = Unwrapped(0, u0, u1), unwrappedV = Unwrapped(1, v0, v1);
  _unwrapped[0] = unwrappedU;
  _unwrapped[1] = unwrappedV;
  _window[0] = u0, _window[1] = u1, _window[2] = v0, _window[3] = v1;
  for (const Range& r : _ranges) {
    // A direction not unwrapped: the pcurve carried by its whole periods
    // into the maximal limits, clamped to them.
    double du = 0, dv = 0;
    if (!unwrappedU && surface->IsUPeriodic())
      du = WholePeriods(r.between.GetLow().GetU(), r.between.GetHigh().GetU(), max.GetLow().GetU(),
                        max.GetHigh().GetU(), surface->GetUPeriod());
    if (!unwrappedV && surface->IsVPeriodic())
      dv = WholePeriods(r.between.GetLow().GetV(), r.between.GetHigh().GetV(), max.GetLow().GetV(),
                        max.GetHigh().GetV(), surface->GetVPeriod());
    const double a0 = std::fmax(r.whole.GetLow().GetU() + du, max.GetLow().GetU());
    const double a1 = std::fmin(r.whole.GetHigh().GetU() + du, max.GetHigh().GetU());
    const double b0 = std::fmax(r.whole.GetLow().GetV() + dv, max.GetLow().GetV());
    const double b1 = std::fmin(r.whole.GetHigh().GetV() + dv, max.GetHigh().GetV());
    if (!unwrappedU && a0 <= a1 && (unwrappedV || b0 <= b1)) u0 = std::fmin(u0, a0), u1 = std::fmax(u1, a1);
    if (!unwrappedV && b0 <= b1 && (unwrappedU || a0 <= a1)) v0 = std::fmin(v0, b0), v1 = std::fmax(v1, b1);
  }
  _limits = KROSurLimits(u0, u1, v0, v1, surface);
  // Each loop registered whole carried into the unwrapped stretch as one
  // piece (the stretch was made to hold it), its pcurves with it.
  _loopShifts.clear();
  const double period[2] = {surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0,
                            surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0};
  for (size_t l = 0; l < _loops.size(); ++l) {
    const KROSurLimits& box = _loopBoxes[l];
    double shift[2] = {NAN, NAN};
    for (int d : {0, 1}) {
      if (!_unwrapped[d]) continue;
      const double lo = d == 0 ? box.GetLow().GetU() : box.GetLow().GetV();
      const double hi = d == 0 ? box.GetHigh().GetU() : box.GetHigh().GetV();
      const double slack = KROEpsg * std::fmax(1.0, period[d]);
      const double k = WholePeriods(lo, hi, _window[2 * d], _window[2 * d + 1], period[d]);
      if (lo + k >= _window[2 * d] - slack && hi + k <= _window[2 * d + 1] + slack) shift[d] = k;
    }
    for (const LoopPCurve& p : _loops[l]) {
      const std::array<double, 2> wanted = {shift[0] + p.du, shift[1] + p.dv};
      auto it = _loopShifts.find(p.pcurve);
      if (it == _loopShifts.end()) {
        _loopShifts[p.pcurve] = wanted;
        continue;
      }
      // Two loops carrying one pcurve differently: neither decides.
      for (int d : {0, 1})
        if (!(std::fabs(it->second[static_cast<size_t>(d)] - wanted[static_cast<size_t>(d)]) <=
              KROEpsg * std::fmax(1.0, period[d])))
          it->second[static_cast<size_t>(d)] = NAN;
    }
  }
}

const KROSurLimits& PyxToZimSurface::GetAccumulatedLimits() const {
  Settle();
  return _limits;
}

void PyxToZimSurface::GetParamTransformations(KROMathTransformation1D*& u, KROMathTransformation1D*& v) const {
  u = _transformations ? const_cast<KROMathTransformation1D*>(&_u) : nullptr;
  v = _transformations ? const_cast<KROMathTransformation1D*>(&_v) : nullptr;
}

void PyxToZimSurface::GetParamTransformations(KROPCurve* pcurve, const KROCrvParam* first,
                                              const KROCrvParam* second, KROMathTransformation1D& u,
                                              KROMathTransformation1D& v, KROMathTransformation1D*& pu,
                                              KROMathTransformation1D*& pv) const {
  GetParamTransformations(pu, pv);
  double du = 0, dv = 0;
  GetPeriodShift(pcurve, first, second, du, dv);
  if (du == 0 && dv == 0) return;
  // u' = a (u + du) + b.
  const double au = pu ? pu->GetMatrix1D() : 1.0, bu = pu ? pu->GetVector1D() : 0.0;
  const double av = pv ? pv->GetMatrix1D() : 1.0, bv = pv ? pv->GetVector1D() : 0.0;
  u = KROMathTransformation1D(au, au * du + bu);
  v = KROMathTransformation1D(av, av * dv + bv);
  pu = &u;
  pv = &v;
}

void PyxToZimSurface::Convert() {
  if (_results.Size() > 0) return;
  int model = ModelNumber();
  auto* surface = static_cast<KROSurface*>(_object);
  auto* offset = dynamic_cast<KROOffsetSurface*>(surface);
  const bool planeLike = offset && dynamic_cast<KROPlane*>(offset->GetBaseSurface());
  const bool plane = planeLike || dynamic_cast<KROPlane*>(surface);
  int element = 0;
  LimitsRestorer restorer;
  if (plane) {
    surface->GetParamTransformations(_u, _v);
    _transformations = true;
    element = TranslatePyxPlane(surface, model);
  } else {
    // Widened for the translation to hold the pcurves on it; the newer
    // surface keeps its own limits.
    KROSurLimits current;
    surface->GetLimits(current);
    Settle();
    if (!current.IsContaining(_limits, KROEpsg)) {
      restorer.saved = current;
      surface->GetMaxLimits(restorer.savedMax);
      restorer.surface = surface;
      surface->SetLimits(_limits);
    }
    if (dynamic_cast<KROSphere*>(surface))
      element = TranslatePyxSphere(_factory, surface, model, _fitted);
    else if (dynamic_cast<KROCylinder*>(surface))
      element = TranslatePyxCylinder(_factory, surface, model, _fitted);
    else if (dynamic_cast<KROCone*>(surface))
      element = TranslatePyxCone(_factory, surface, model, _fitted);
    else
      element = TranslatePyxGenericSurface(_factory, surface, model, _fitted);
  }
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  m->EntityFromJele(element)->MakeCurrent();
  int32_t type = 0, subtype = 0, error = 0;
  lectyp(element, type, subtype);
  if (type == KROLegacyPlane) {
    const int32_t code = supdes(element, kPlaneDescriptor, 0, error);
    if (code != 0 && code != KROLegacyErrNoBlock) {
      auto* e = new PyxToZimGeometryCreationError(PyxToZimMiscError);
      e->SetErrorNumbers(0, code);
      e->Throw(__FILE__, __LINE__);
    }
  }
  AddResult(element, PyxToZimBind(element, "KROSurface", model));
}

PyxToZimIsolatedPCurve::PyxToZimIsolatedPCurve(KROGeoFactory* factory, KROPCurve* pcurve, KROGeoFactory* zimFactory,
                                               int key, KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, pcurve, zimFactory, key, 0, list) {}

void PyxToZimIsolatedPCurve::CollectSubObjects() {
  auto* pcurve = static_cast<KROPCurve*>(_object);
  KROSurface* support = pcurve->GetSurface();
  _subObjects.Append(support);
  if (!FindAssociation(_key, _list, support)) CreateAssociation(_factory, _zimFactory, _key, support, _list, 0);
  auto* converter = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, support));
  if (!converter) RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  converter->AddPCurveRange(pcurve, nullptr, nullptr);
}

void PyxToZimIsolatedPCurve::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  auto* surface = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, _subObjects[1]));
  if (!surface || surface->GetZimNumbers().size() != 1) RaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  auto* pcurve = static_cast<KROPCurve*>(_object);
  const std::vector<double> cuts = surface->PeriodCuts(pcurve, nullptr, nullptr);
  KROCrvLimits own;
  pcurve->GetLimits(own);
  // The pieces between the period cuts (the whole pcurve when none).
  std::vector<double> bounds{own.GetLowValue()};
  bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  bounds.push_back(own.GetHighValue());
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  std::vector<int32_t> curves;
  // The pieces made go again when a later one fails: the older model keeps
  // complete elements only.
  struct Pieces {
    NOVRAModel* m;
    std::vector<int32_t> made;
    bool kept = false;
    ~Pieces() {
      if (!kept) PyxToZimEraseEdgeUses(m, made);
    }
  } pieces{m, {}};
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const KROCrvParam start(bounds[i], pcurve), end(bounds[i + 1], pcurve);
    const KROCrvParam* first = cuts.empty() ? nullptr : &start;
    const KROCrvParam* second = cuts.empty() ? nullptr : &end;
    KROMathTransformation1D su, sv;
    KROMathTransformation1D* u = nullptr;
    KROMathTransformation1D* v = nullptr;
    surface->GetParamTransformations(pcurve, first, second, su, sv, u, v);
    std::unique_ptr<PyxToZimPCurveConvert> convert(
        cuts.empty() ? new PyxToZimPCurveConvert(_factory, model, pcurve, 1, surface->GetZimNumbers().front(),
                                                 surface->GetFittedSurface(), u, v)
                     : new PyxToZimPCurveConvert(_factory, model, pcurve, 1, start, end,
                                                 surface->GetZimNumbers().front(), surface->GetFittedSurface(), u, v));
    bool tooSmall = false;
    KRO_TRY { convert->EdgeConvert(); }
    KRO_CATCH(PyxToZimGeometryInternalError, e) {
      if (e->GetId() != static_cast<int>(PyxToZimElementTooSmall)) KRO_RETHROW;
      tooSmall = true;
    }
    KRO_ENDTRY
    // A piece too small for the older model is left out.
    if (tooSmall) continue;
    pieces.made.push_back(convert->GetZimEdge());
    _edges.push_back(convert->GetZimEdge());
    curves.push_back(convert->GetZimCurve());
  }
  if (curves.empty()) {
    AddResult(0, nullptr);
    return;
  }
  _edge = _edges.front();
  _curve = curves.front();
  if (curves.size() > 1) {
    // One composite curve of the pieces' curves, in order, none reversed.
    int32_t composite = 0, error = 0;
    if (int32_t code = gcwccv(m, static_cast<int32_t>(curves.size()), curves.data(), nullptr, composite, error))
      PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    _curve = composite;
  }
  pieces.kept = true;
  // A composite curve is bound as the wire body the older views make of it
  // (its wire read on demand).
  AddResult(_curve, PyxToZimBind(_curve, curves.size() > 1 ? "KROBody" : "KROCurve", model));
}
