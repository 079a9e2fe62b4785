#include "KROExtremumCoordCrv.h"

#include <cmath>
#include <limits>
#include <memory>
#include <queue>
#include <vector>

#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathBox.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROHullPieces.h"

namespace {

double Coord(const KROCurve* c, double t, int axis, double* deriv = nullptr) {
  KROMathPoint p;
  KROMathVector d1;
  c->Evaluate(t, &p, deriv ? &d1 : nullptr);
  if (deriv) *deriv = d1.GetCoord(axis);
  return p.GetCoord(axis);
}

// A root of the coordinate's derivative in [a, b] where it changes sign.
double DerivativeRoot(const KROCurve* c, int axis, double a, double b, double da) {
  for (int it = 0; it < 100 && (b - a) > kro_platform::ga::kDoubleRounding * (1.0 + std::fabs(a)); ++it) {
    const double m = 0.5 * (a + b);
    double dm;
    Coord(c, m, axis, &dm);
    if ((dm > 0.0) == (da > 0.0)) {
      a = m;
      da = dm;
    } else {
      b = m;
    }
  }
  return 0.5 * (a + b);
}

}  // namespace

KROExtremumCoordCrv::KROExtremumCoordCrv(KROGeoFactory* factory, KROCurve* const curves[], int count,
                                         const KROCrvLimits* limits, int axis, int minmax)
    : KROGeoOperator(factory), _axis(axis), _minmax(minmax) {
  if (!curves || count <= 0) KRORaiseGeoOpIn("GeoOpInNoCurve", "no curve is given");
  if (axis < 0 || axis > 2) KRORaiseGeoOpIn("GeoOpInAxis", "the axis must be 0, 1 or 2");
  if (minmax != 0 && minmax != 1) KRORaiseGeoOpIn("GeoOpInMinMax", "the extremum kind must be 0 or 1");
  for (int i = 0; i < count; ++i) {
    if (!curves[i]) KRORaiseGeoOpIn("GeoOpInNullCurve", "a curve is null");
    _curves.push_back(curves[i]);
    KROCrvLimits lim;
    if (limits && !limits[i].IsEmpty())
      lim = limits[i];
    else
      curves[i]->GetLimits(lim);
    if (lim.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits of a curve are empty");
    _limits.push_back(lim);
  }
  Run();
}

void KROExtremumCoordCrv::Run() {
  const double sign = _minmax == 0 ? 1.0 : -1.0;  // minimise sign * coordinate
  double best = std::numeric_limits<double>::max();
  int bestIndex = -1;
  double bestParam = 0.0;
  auto consider = [&](int i, double t, double value) {
    const double v = sign * value;
    if (v < best - kro_platform::ga::kSumRounding * (1.0 + std::fabs(v)) ||
        (v <= best + kro_platform::ga::kSumRounding * (1.0 + std::fabs(v)) && i == bestIndex && t < bestParam)) {
      best = v;
      bestIndex = i;
      bestParam = t;
    }
  };
  // Branch and bound over the curves' pieces: a piece's hull bounds the
  // coordinate over it; the piece with the lowest bound is taken first,
  // its middle and the root of the coordinate's derivative inside it (where
  // the derivative changes sign between its ends) are candidates, and it is
  // halved while its bound may still beat the best value found.
  struct Item {
    double bound;
    int curve;
    kro_platform::ga::CurvePiece piece;
    bool operator<(const Item& o) const { return bound > o.bound; }
  };
  const double tol = GetTolerance();
  std::vector<std::unique_ptr<kro_platform::ga::CurvePieces>> pieces;
  std::priority_queue<Item> queue;
  auto bound = [&](int i, const kro_platform::ga::CurvePiece& p) {
    const kro_platform::ga::HullBox box = pieces[i]->Box(p);
    return _minmax == 0 ? box.lo[_axis] : -box.hi[_axis];
  };
  for (size_t i = 0; i < _curves.size(); ++i) {
    const KROCurve* c = _curves[i];
    const double lo = std::min(_limits[i].GetLowValue(), _limits[i].GetHighValue());
    const double hi = std::max(_limits[i].GetLowValue(), _limits[i].GetHighValue());
    const int idx = static_cast<int>(i);
    consider(idx, lo, Coord(c, lo, _axis));
    consider(idx, hi, Coord(c, hi, _axis));
    pieces.push_back(std::make_unique<kro_platform::ga::CurvePieces>(c, lo, std::max(hi, lo), tol));
    if (hi > lo)
      for (const kro_platform::ga::CurvePiece& p : pieces.back()->Spans()) queue.push({bound(idx, p), idx, p});
  }
  int polishCurve = -1;
  double polishA = 0.0, polishB = 0.0;
  while (!queue.empty()) {
    Item it = queue.top();
    queue.pop();
    // No place left can beat the best by a hundredth of the resolution.
    if (it.bound >= best - 0.01 * tol) break;
    const KROCurve* c = _curves[it.curve];
    const double a = it.piece.a, b = it.piece.b, m = 0.5 * (a + b);
    const double before = best;
    consider(it.curve, m, Coord(c, m, _axis));
    if (best < before) {
      // The best place so far lies in this piece: polished at the end.
      polishCurve = it.curve;
      polishA = a;
      polishB = b;
    }
    double da, db;
    Coord(c, a, _axis, &da);
    Coord(c, b, _axis, &db);
    if ((da > 0.0) != (db > 0.0) && da != 0.0 && db != 0.0) {
      const double r = DerivativeRoot(c, _axis, a, b, da);
      consider(it.curve, r, Coord(c, r, _axis));
    }
    if (it.piece.depth >= kro_platform::ga::kMaxSplitDepth ||
        b - a <= kro_platform::ga::kDoubleRounding * (1.0 + std::fabs(a)) ||
        pieces[it.curve]->Box(it.piece).Diagonal() <= 0.01 * tol)
      continue;
    kro_platform::ga::CurvePiece l, r;
    pieces[it.curve]->Split(it.piece, l, r);
    for (kro_platform::ga::CurvePiece* h : {&l, &r}) queue.push({bound(it.curve, *h), it.curve, std::move(*h)});
  }
  if (polishCurve >= 0 && polishCurve == bestIndex) {
    // The root of the derivative next to the best place (the search stops
    // once nothing can beat it by a hundredth of the resolution).
    const KROCurve* c = _curves[polishCurve];
    const double w = polishB - polishA;
    const double lo = std::min(_limits[polishCurve].GetLowValue(), _limits[polishCurve].GetHighValue());
    const double hi = std::max(_limits[polishCurve].GetLowValue(), _limits[polishCurve].GetHighValue());
    const double a = std::max(lo, bestParam - w), b = std::min(hi, bestParam + w);
    double da, dm, db;
    Coord(c, a, _axis, &da);
    Coord(c, bestParam, _axis, &dm);
    Coord(c, b, _axis, &db);
    for (const auto& br : {std::make_pair(a, bestParam), std::make_pair(bestParam, b)}) {
      const double d0 = br.first == a ? da : dm, d1 = br.first == a ? dm : db;
      if ((d0 > 0.0) != (d1 > 0.0) && d0 != 0.0 && d1 != 0.0) {
        const double r = DerivativeRoot(c, _axis, br.first, br.second, d0);
        consider(polishCurve, r, Coord(c, r, _axis));
      }
    }
  }
  _value = sign * best;
  _index = bestIndex;
  _param = bestParam;
  SetRun(true);
}

double KROExtremumCoordCrv::GetExtremum() const {
  CheckRun();
  return _value;
}

void KROExtremumCoordCrv::GetPointSolution(int& curveIndex, KROCrvParam& param) const {
  CheckRun();
  curveIndex = _index;
  param = KROCrvParam(_param, _curves[_index]);
}
