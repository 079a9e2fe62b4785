// A span of a pcurve cut by the boundary of a face on the same surface:
// where it crosses the boundary or passes a vertex of it, and the position
// of each piece (used for faces of two bodies lying on one surface).
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosSolver.h"
#include "KROKernelTolerances.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROTopCutting.h"

using kro_platform::KROBoundaryElement;
using kro_platform::KROClassifier2D;
using kro_platform::ga::ParamObject;

namespace kro_topoops {

void KROTopSplitSpanByFace(const KROPCurve* pcurve, double a, double b, KROFace* face, double tolerance,
                           std::vector<double>& cuts, std::vector<int>& positions, const KROClassifier2D* classifier) {
  cuts.clear();
  positions.clear();
  std::unique_ptr<KROClassifier2D> own;
  if (!classifier) {
    own = std::make_unique<KROClassifier2D>(face, tolerance);
    classifier = own.get();
  }
  const KROClassifier2D& cls = *classifier;
  const double lo = std::min(a, b), hi = std::max(a, b);
  const ParamObject span = ParamObject::Curve(pcurve, lo, hi);
  std::vector<double> found;
  // Elements whose box stays away from the span's neither touch nor cross it.
  KROMathBox spanBox;
  const KROCrvLimits spanRange(KROCrvParam(lo, pcurve), KROCrvParam(hi, pcurve));
  pcurve->GetBoundingBox(spanBox, &spanRange);
  for (int e = 0; e < cls.GetNbElements(); ++e) {
    const KROBoundaryElement& el = cls.GetElement(e);
    KROMathBox elementBox;
    const double e0 = std::min(el.start, el.end), e1 = std::max(el.start, el.end);
    const KROCrvLimits elementRange(KROCrvParam(e0, el.pcurve), KROCrvParam(e1, el.pcurve));
    el.pcurve->GetBoundingBox(elementBox, &elementRange);
    if (!spanBox.IsIntersecting(elementBox, tolerance)) continue;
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
