// The NURBS data of older surfaces as their translators read them: the
// poles, weights and knots, and the test that finds a direction of degree 1
// ruled (every pole row along it straight and divided in the same ratios as
// the first).
#include <cmath>
#include <vector>

#include "KROError.h"
#include "KROFrFNurbsBipar.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROScopeExit.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxNurbs.h"
#include "KROZimToPyxSurface.h"

namespace {

// Two ratios of consecutive pole distances count as equal within this.
constexpr double kRatioTolerance = 0.001;

KROMathPoint Pole(const KROZimToPyxNurbsSurData& d, int i, int j) {
  // The U index runs fastest: with four U poles, pole (1, 2) starts at 3 * (2 * 4 + 1) = 27. The
  // indices are not checked.
  const size_t at = 3 * static_cast<size_t>(j * d.count[0] + i);
  return KROMathPoint(d.poles[at], d.poles[at + 1], d.poles[at + 2]);
}

// The poles of row r along direction (0: U varies), straight within tol:
// their consecutive distances; empty when the row is not straight or has a
// zero step.
std::vector<double> StraightSteps(const KROZimToPyxNurbsSurData& d, int direction, int r, double tol) {
  const int n = d.count[direction];
  auto at = [&](int k) { return direction == 0 ? Pole(d, k, r) : Pole(d, r, k); };
  const KROMathPoint first = at(0), last = at(n - 1);
  const KROMathVector axis = last - first;
  const double length = axis.Norm();
  std::vector<double> steps;
  // A row whose ends coincide has no direction to measure against, and the division by length
  // below needs this exit.
  if (length <= tol) return steps;
  for (int k = 0; k < n; ++k) {
    const KROMathVector off = at(k) - first;
    // The cross product over the length is the distance from the line through the ends: axis
    // (10,0,0) and offset (3,0.5,0) give 5 / 10 = 0.5.
    if ((off ^ axis).Norm() / length > tol) return {};
    if (k > 0) {
      steps.push_back(at(k).DistanceTo(at(k - 1)));
      // The ruled test divides by these steps, so a step within the tolerance rejects the row.
      if (steps.back() <= tol) return {};
    }
  }
  return steps;
}

}  // namespace

void KROZimToPyxSurface::ComputeNurbsSurData() {
  // Non-empty poles mark the data as already computed. Without an effective surface nothing is
  // filled in and the data stays empty.
  if (!_effective || !_surData.poles.empty()) return;
  _effective->ComputeNurbsSurData();
  _surData = _effective->GetNurbsSurData();
}

void KROZimToPyxSurface::SetNurbsSurData(const KROFrFNurbsBipar& form, int kind) {
  // The data is built in a local and moved into the member at the end, so an exception on the way
  // leaves the earlier data in place.
  KROZimToPyxNurbsSurData d;
  d.kind = kind;
  const KROKnotVector k[2] = {form.GetUKnotVector(), form.GetVKnotVector()};
  d.count[0] = form.GetNbUPoles();
  d.count[1] = form.GetNbVPoles();
  for (int a = 0; a < 2; ++a) {
    d.degree[a] = k[a].GetDegree();
    d.knots[a] = k[a].GetKnots();
    d.mults[a] = k[a].GetMultiplicities();
  }
  form.GetLimits(d.limits[0], d.limits[1], d.limits[2], d.limits[3]);
  // From rows of constant u to the U index fastest.
  const std::vector<double> rows = form.GetPoles(), w = form.GetWeights();
  const int nU = d.count[0], nV = d.count[1];
  d.poles.resize(rows.size());
  // The weights stay empty for a polynomial form, and the copy loop reads that emptiness as its
  // flag.
  if (form.IsRational()) d.weights.resize(w.size());
  for (int u = 0; u < nU; ++u)
    for (int v = 0; v < nV; ++v) {
      // With nU = 3 and nV = 2, pole (1, 0) moves from index 2 to index 1.
      const size_t from = static_cast<size_t>(u * nV + v), to = static_cast<size_t>(v * nU + u);
      for (size_t c = 0; c < 3; ++c) d.poles[3 * to + c] = rows[3 * from + c];
      if (!d.weights.empty()) d.weights[to] = w[from];
    }
  // The ruled test, direction by direction.
  const double tol = _factory->GetResolution(0);
  for (int a = 0; a < 2; ++a) {
    const std::vector<double> first = StraightSteps(d, a, 0, tol);
    // The chords of the first row are stored whether or not the direction proves ruled;
    // GetKnots_Filter_From_NewSur spaces knots by them.
    for (int s = 1; s < d.count[a]; ++s) {
      const KROMathPoint p = a == 0 ? Pole(d, s, 0) : Pole(d, 0, s), q = a == 0 ? Pole(d, s - 1, 0) : Pole(d, 0, s - 1);
      d.chords[a].push_back(p.DistanceTo(q));
    }
    // Two poles already form a single span, so there would be no interior knot to drop.
    bool ruled = d.degree[a] == 1 && d.count[a] > 2 && !first.empty();
    for (int r = 1; ruled && r < d.count[1 - a]; ++r) {
      const std::vector<double> steps = StraightSteps(d, a, r, tol);
      ruled = !steps.empty();
      // Ratios are compared rather than lengths, so rows may differ in size: steps 1, 2, 1 match
      // 2, 4, 2 but not 1, 1, 2. The row lengths agree because both come from count[a].
      for (size_t s = 1; ruled && s < steps.size(); ++s)
        ruled = std::fabs(steps[s] / steps[s - 1] - first[s] / first[s - 1]) <= kRatioTolerance;
    }
    if (ruled) {
      // Bit 1 stands for U and bit 2 for V, so 3 means both. Either one replaces the kind the
      // caller passed.
      d.ruled |= 1 << a;
      d.kind = 2;
    }
  }
  _surData = std::move(d);
}

void KROZimToPyxSurface::GetKnots_Filter(int direction, std::vector<double>& knots, std::vector<int>& mults) const {
  knots = _surData.knots[direction];
  mults = _surData.mults[direction];
  // The interior knots of a ruled direction only subdivide straight rows, so the ends suffice: 0,
  // 1, 3 becomes 0, 3, with the multiplicities of a single span of degree 1.
  if ((_surData.ruled & (1 << direction)) && knots.size() > 2) {
    knots = {knots.front(), knots.back()};
    mults = {2, 2};
  }
}

void KROZimToPyxSurface::GetKnots_Filter_From_NewSur(int direction, std::vector<double>& knots,
                                                     std::vector<int>& mults) {
  knots.clear();
  mults.clear();
  const KROZimToPyxNurbsSurData kept = _surData;
  // ComputeNurbsSurData returns at once while poles are present, so the member is emptied to force
  // a new computation. The guard below puts the old data back if that raises.
  _surData = KROZimToPyxNurbsSurData();
  {
    KROScopeExit restore(KROOnError, [&] { _surData = kept; });
    ComputeNurbsSurData();
  }
  const KROZimToPyxNurbsSurData fresh = _surData;
  // Data held before the call is restored; if there was none, the fresh data stays as the cache.
  if (!kept.poles.empty()) _surData = kept;
  if (direction < 0 || direction > 1 || fresh.poles.empty()) return;
  knots = fresh.knots[direction];
  mults = fresh.mults[direction];
  const std::vector<double>& chords = fresh.chords[direction];
  // Spacing by chord needs one chord per knot span. In the other cases the fresh knots go out
  // unchanged.
  if (!(fresh.ruled & (1 << direction)) || knots.size() < 2 || chords.size() + 1 != knots.size()) return;
  double total = 0;
  for (double c : chords) total += c;
  const double first = knots.front(), last = knots.back();
  double along = 0;
  for (size_t i = 1; i + 1 < knots.size(); ++i) {
    along += chords[i - 1];
    // Interior knots move to their share of the chord length while the ends stay: knots 0, 1, 2
    // with chords 1 and 3 become 0, 0.5, 2. The total is positive because a ruled row has no zero
    // step.
    knots[i] = first + (last - first) * along / total;
  }
}

void KROZimToPyxNurbsSurface::ComputeNurbsSurData() {
  if (!GetNurbsSurData().poles.empty()) return;
  // The form has to be read first, since the next line dereferences it.
  ReadZimData();
  SetNurbsSurData(*_form, 1);
}

void KROZimToPyxBezierSurface::ComputeNurbsSurData() {
  if (!GetNurbsSurData().poles.empty()) return;
  KROLegacyWorkArea area;
  // The work area must be released once on either path; this flag tells the handler whether that
  // has happened.
  bool released = false;
  try {
    int32_t ncu = 0, ncv = 0, orderU = 0, orderV = 0, code = 0;
    double d = 0;
    {
      kro_zimtopyx::Bracket b(_model);
      v4sreq(_model, _element, ncu, ncv, orderU, orderV, d, area, code);
    }
    if (code) kro_zimtopyx::Raise(KROInteropMiscError, __FILE__, __LINE__);
    // An order is the degree plus one. The coefficients are read from the area while it still
    // exists, before detes.
    KROFrFNurbsBipar form(ncu, ncv, orderU - 1, orderV - 1, lecwar(area));
    detes(area);
    released = true;
    // Each span's knot length: the mean, over the pole rows along that
    // direction, of the control polygon's length over the span.
    const std::vector<double> poles = form.GetPoles();
    const int nU = form.GetNbUPoles(), nV = form.GetNbVPoles();
    auto pole = [&](int u, int v) {
      const size_t at = 3 * static_cast<size_t>(u * nV + v);
      return KROMathPoint(poles[at], poles[at + 1], poles[at + 2]);
    };
    KROKnotVector k[2] = {form.GetUKnotVector(), form.GetVKnotVector()};
    const int spans[2] = {ncu, ncv}, degrees[2] = {orderU - 1, orderV - 1};
    // Neighbouring spans share their border poles, so two spans of degree 3 need 2 * 3 + 1 = 7.
    // The indexing below relies on this count.
    if (nU != ncu * degrees[0] + 1 || nV != ncv * degrees[1] + 1)
      kro_zimtopyx::Raise(KROInteropMiscError, __FILE__, __LINE__);
    for (int a = 0; a < 2; ++a) {
      std::vector<double> knots{0};
      for (int s = 0; s < spans[a]; ++s) {
        double sum = 0;
        const int rows = a == 0 ? nV : nU;
        for (int r = 0; r < rows; ++r)
          for (int i = s * degrees[a]; i < (s + 1) * degrees[a]; ++i)
            sum += a == 0 ? pole(i, r).DistanceTo(pole(i + 1, r)) : pole(r, i).DistanceTo(pole(r, i + 1));
        // Row lengths 4 and 6 over a span give a knot step of 5. The lower bound keeps the knots
        // increasing even where all poles of a span coincide.
        knots.push_back(knots.back() + std::max(sum / rows, 2 * KROSqrtEpsg));
      }
      const std::vector<int> mults = k[a].GetMultiplicities();
      k[a].SetNonUniformKnotVector(knots, mults);
    }
    SetNurbsSurData(KROFrFNurbsBipar(poles, 0, k[0], k[1], nU, nV, nullptr), 0);
  } catch (const KROErrorThrow&) {
    if (!released) detes(area);
    throw;
  }
}
