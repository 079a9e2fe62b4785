// A span of a pcurve cut by the boundary of a face on the same surface:
// where it crosses the boundary or passes a vertex of it, and the position
// of each piece (used for faces of two bodies lying on one surface).
#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosSolver.h"
#include "KROKernelTolerances.h"
#include "KROPCurve.h"
#include "KROTopCutting.h"

using kro_platform::KROBoundaryElement;
using kro_platform::KROClassifier2D;
using kro_platform::ga::ParamObject;

namespace kro_topoops {

void KROTopSplitSpanByFace(const KROPCurve* pcurve, double a, double b, KROFace* face, double tolerance,
                           std::vector<double>& cuts, std::vector<int>& positions) {
  cuts.clear();
  positions.clear();
  KROClassifier2D cls(face, tolerance);
  const double lo = std::min(a, b), hi = std::max(a, b);
  const ParamObject span = ParamObject::Curve(pcurve, lo, hi);
  std::vector<double> found;
  for (int e = 0; e < cls.GetNbElements(); ++e) {
    const KROBoundaryElement& el = cls.GetElement(e);
    // The boundary's vertices on the span.
    for (double t : {el.start, el.end})
      for (const kro_platform::ga::PairSolution& s :
           kro_platform::ga::FindLocalMinima(span, ParamObject::Point(el.pcurve->EvalPoint(t)), tolerance))
        if (s.distance <= tolerance) found.push_back(s.x[0]);
    // Transversal crossings with the boundary's elements (an overlap is
    // bounded by vertices, found above).
    const ParamObject element = ParamObject::Curve(el.pcurve, std::min(el.start, el.end), std::max(el.start, el.end));
    for (const kro_platform::ga::PairSolution& s : kro_platform::ga::FindLocalMinima(span, element, tolerance)) {
      if (s.distance > tolerance) continue;
      KROMathPoint p;
      KROMathVector d1, d2;
      pcurve->Evaluate(s.x[0], &p, &d1);
      el.pcurve->Evaluate(s.x[1], &p, &d2);
      const double n = d1.Norm() * d2.Norm();
      if (n > 0.0 && (d1 ^ d2).Norm() > kro_tol::CrossingSine(pcurve->GetFactory()) * n) found.push_back(s.x[0]);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<double> params = {lo};
  const KROMathPoint last = pcurve->EvalPoint(hi);
  for (double t : found) {
    if (t <= params.back() || t >= hi) continue;
    const KROMathPoint p = pcurve->EvalPoint(t);
    if (p.DistanceTo(pcurve->EvalPoint(params.back())) <= tolerance || p.DistanceTo(last) <= tolerance) continue;
    params.push_back(t);
  }
  params.push_back(hi);
  for (size_t k = 0; k + 1 < params.size(); ++k) {
    const int c = cls.Classify(pcurve->EvalSurParam(0.5 * (params[k] + params[k + 1])));
    positions.push_back(c > 0 ? -1 : (c < 0 ? 1 : 0));
  }
  cuts.assign(params.begin() + 1, params.end() - 1);
  // In the span's direction.
  if (b < a) {
    std::reverse(cuts.begin(), cuts.end());
    std::reverse(positions.begin(), positions.end());
  }
}

}  // namespace kro_topoops
