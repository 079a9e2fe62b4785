#include "KROExtremumCoordCrv.h"

#include <cmath>
#include <limits>

#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathBox.h"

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
  for (int it = 0; it < 100 && (b - a) > 1e-15 * (1.0 + std::fabs(a)); ++it) {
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
    if (v < best - 1e-14 * (1.0 + std::fabs(v)) ||
        (v <= best + 1e-14 * (1.0 + std::fabs(v)) && i == bestIndex && t < bestParam)) {
      best = v;
      bestIndex = i;
      bestParam = t;
    }
  };
  for (size_t i = 0; i < _curves.size(); ++i) {
    const KROCurve* c = _curves[i];
    const double lo = std::min(_limits[i].GetLowValue(), _limits[i].GetHighValue());
    const double hi = std::max(_limits[i].GetLowValue(), _limits[i].GetHighValue());
    if (bestIndex >= 0) {
      KROMathBox box;
      c->GetBoundingBox(box, &_limits[i]);
      const double bound = _minmax == 0 ? box.GetMin(_axis) : -box.GetMax(_axis);
      if (!box.IsEmpty() && bound > best) continue;
    }
    const int idx = static_cast<int>(i);
    consider(idx, lo, Coord(c, lo, _axis));
    if (hi > lo) {
      const int n = 64;
      double tPrev = lo, dPrev;
      Coord(c, lo, _axis, &dPrev);
      for (int k = 1; k <= n; ++k) {
        const double t = lo + (hi - lo) * k / n;
        double d;
        const double v = Coord(c, t, _axis, &d);
        consider(idx, t, v);
        if ((d > 0.0) != (dPrev > 0.0) && d != 0.0 && dPrev != 0.0) {
          const double r = DerivativeRoot(c, _axis, tPrev, t, dPrev);
          consider(idx, r, Coord(c, r, _axis));
        }
        tPrev = t;
        dPrev = d;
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
