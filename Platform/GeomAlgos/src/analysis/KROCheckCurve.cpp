// Validation of a curve over a range of its parameters.
#include "KROCheckCurve.h"

#include <cmath>
#include <string>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKernelTolerances.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

namespace {

struct Sample {
  double t = 0.0;
  KROMathPoint p;
  KROMathVector d;
  bool finite = true;
};

bool Finite(const KROMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }
bool Finite(const KROMathVector& v) { return std::isfinite(v.GetX()) && std::isfinite(v.GetY()) && std::isfinite(v.GetZ()); }

struct Checker {
  const KROCurve* curve;
  double tol;            // the length resolution
  double speedFloor;     // a speed below it (per unit of parameter) is a stop
  double smallestSpan;
  std::vector<KROCurveDefect>& defects;
  int nonFinite = 0, stops = 0, folds = 0;

  Sample At(double t) {
    Sample s;
    s.t = t;
    curve->Evaluate(t, &s.p, &s.d);
    s.finite = Finite(s.p) && Finite(s.d);
    return s;
  }

  void Report(int kind, double t, const std::string& text) {
    KROCurveDefect d;
    d.kind = kind;
    d.param = t;
    d.message = text + " at parameter " + std::to_string(t);
    defects.push_back(d);
  }

  // Looks at a sample met on the way: finite, moving.
  void Look(const Sample& s) {
    if (!s.finite) {
      if (!nonFinite++) Report(KROCurveDefect::NonFinite, s.t, "the curve is not finite");
      return;
    }
    if (s.d.Norm() <= speedFloor && !stops++) Report(KROCurveDefect::ZeroDerivative, s.t, "the curve stops");
  }

  // Splits [a, b] until its chord follows the curve.
  void Refine(const Sample& a, const Sample& b) {
    const Sample m = At(0.5 * (a.t + b.t));
    Look(m);
    if (!a.finite || !b.finite || !m.finite) return;
    const KROMathPoint middle = a.p + (b.p - a.p) * 0.5;
    const bool follows = m.p.DistanceTo(middle) <= kro_tol::kApproximationShare * tol;
    if (follows || std::fabs(b.t - a.t) <= smallestSpan) {
      // Two chords of the piece turning back on each other: a fold.
      const KROMathVector c1 = m.p - a.p, c2 = b.p - m.p;
      if (c1.Norm() > tol && c2.Norm() > tol && c1 * c2 < 0.0 && m.d.Norm() > speedFloor && !folds++)
        Report(KROCurveDefect::SelfOverlap, m.t, "the curve turns back over itself");
      return;
    }
    Refine(a, m);
    Refine(m, b);
  }
};

}  // namespace

int KROCheckCurve(KROCurve* curve, const KROCrvLimits& range, std::vector<KROCurveDefect>& defects) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve to check is null");
  KROCrvLimits limits = range;
  if (limits.IsEmpty()) curve->GetLimits(limits);
  const double t0 = limits.GetLow().GetParam(), t1 = limits.GetHigh().GetParam();
  const double tol = kro_tol::LengthResolution(curve->GetFactory());
  const size_t before = defects.size();
  const double span = std::fabs(t1 - t0);
  // The speed that moves less than the singular share of the resolution
  // over the whole range.
  Checker c{curve, tol, span > 0.0 ? kro_tol::kSingularShare * tol / span : 0.0,
            kro_tol::kSmallestSplitShare * span, defects};
  const Sample a = c.At(t0), b = c.At(t1);
  c.Look(a);
  c.Look(b);
  c.Refine(a, b);
  if (const KROEdgeCurve* ec = dynamic_cast<const KROEdgeCurve*>(curve)) {
    const double gap = ec->GetMaxGap();
    if (gap > tol) c.Report(KROCurveDefect::PCurveGap, t0, "the curves of the edge curve lie " + std::to_string(gap) + " apart");
  }
  return static_cast<int>(defects.size() - before);
}
