// The gap and angle check of an edge against its faces.
#include "KROCheckAttribute.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROListPtr.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROSurface.h"

// Registers the identity one level below the base attribute, so a lookup by the base identity
// finds checks too.
KROPLXAttrId KROCheckAttribute::_UAID("KROCheckAttribute", "KROCheckAttribute", &KROPLXAttribute::_UAID, 1);

// Kind 0 counts results of both kinds; another value counts just that kind.
int KROCheckAttribute::GetNbResults(int kind) const {
  int n = 0;
  for (const Result& r : _results) n += (kind == 0 || r.kind == kind) ? 1 : 0;
  return n;
}

// Positions start at 1 among the results of the asked kind, so i below 1 or past the last match
// gives null. The pointer goes into _results and is valid while that vector is unchanged.
const KROCheckAttribute::Result* KROCheckAttribute::GetResult(int i, int kind) const {
  int n = 0;
  for (const Result& r : _results)
    if ((kind == 0 || r.kind == kind) && ++n == i) return &r;
  return nullptr;
}

namespace {

struct Use {
  KROFace* face;
  KROPCurve* pcurve;
};

// Samples of f over [a, b], bisected until f is within `tol` of linear on
// each span (at least 8 spans, at most 2^12), in increasing t.
void Sample(const std::function<double(double)>& f, double a, double b, double tol,
            std::vector<std::pair<double, double>>& out) {
  struct Rec {
    const std::function<double(double)>& f;
    double tol;
    std::vector<std::pair<double, double>>& out;
    void Go(double a, double fa, double b, double fb, int depth) {
      const double m = 0.5 * (a + b), fm = f(m);
      // The first three levels split without a test, because a midpoint can lie on the chord by
      // chance: a full sine period does so at depth 0. Depth 12 stops the splitting near jumps.
      if (depth < 12 && (depth < 3 || std::fabs(fm - 0.5 * (fa + fb)) > tol)) {
        Go(a, fa, m, fm, depth + 1);
        Go(m, fm, b, fb, depth + 1);
        return;
      }
      // A leaf adds its midpoint and right end but not its left end, which the previous leaf or
      // the caller has already added. Eight leaves thus give 17 samples with no parameter
      // repeated.
      out.emplace_back(m, fm);
      out.emplace_back(b, fb);
    }
  } rec{f, tol, out};
  const double fa = f(a);
  out.emplace_back(a, fa);
  rec.Go(a, fa, b, f(b), 0);
}

}  // namespace

KROCheckAttribute* KROCreateCheckAttribute(KROEdge* edge, double maxGap, double maxAngle, KROBody* body) {
  if (!edge) KRORaiseGeoObIn("GeoObInNull", "the edge to check is needed");
  if (!std::isfinite(maxGap) || !std::isfinite(maxAngle))
    KRORaiseGeoObIn("GeoObInValue", "the maxima of a check must be finite");
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) KRORaiseGeoObIn("GeoObInNull", "the edge to check has no curve");
  KROGeoFactory* factory = edge->GetFactory();
  const double res = factory ? factory->GetResolution(0) : 0.001;
  KROCrvParam p0, p1;
  // Without vertex parameters the check runs over the full limits of the curve.
  if (!edge->GetVerticesParamsOnEdgeCurve(&p0, &p1)) {
    KROCrvLimits lim;
    curve->GetLimits(lim);
    p0 = lim.GetLow(), p1 = lim.GetHigh();
  }
  double a = p0.GetParam(), b = p1.GetParam();
  // Sampling and the final ordering need an increasing range.
  if (a > b) std::swap(a, b);
  // The face uses: each face of the edge with its pcurve, a seam's face
  // once per side.
  KROListPtrKROCell faces;
  edge->GetBnddFaces(body, faces);
  std::vector<Use> uses;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    KROPCurve* plus = edge->GetGeometryOnFace(face, 1);
    KROPCurve* minus = edge->GetGeometryOnFace(face, -1);
    // Two different pcurves for the two sides mark a seam. Otherwise the face counts once, or not
    // at all when it has no pcurve for the edge.
    if (plus && minus && plus != minus) {
      uses.push_back({face, plus});
      uses.push_back({face, minus});
    } else if (KROPCurve* pc = edge->GetGeometryOnFace(face, 0)) {
      uses.push_back({face, pc});
    }
  }
  auto onUse = [&](const Use& u, double t, KROSurParam& uv) {
    KROCrvParam q;
    // The pcurve may have its own parameter, so t is first carried over from the edge curve.
    curve->TransferParam(curve, KROCrvParam(t, curve), u.pcurve, q);
    uv = u.pcurve->EvalSurParam(q.GetParam());
  };
  auto gapAt = [&](double t) {
    KROMathPoint e;
    curve->Evaluate(t, &e);
    // The gap is the largest distance from the edge point to its surface points. With no face uses
    // it stays 0.
    double g = 0.0;
    for (const Use& u : uses) {
      KROSurParam uv;
      onUse(u, t, uv);
      g = std::max(g, e.DistanceTo(u.pcurve->GetSurface()->EvalPoint(uv)));
    }
    return g;
  };
  const bool twoUses = uses.size() >= 2;
  auto angleAt = [&](double t) {
    KROSurParam uv0, uv1;
    onUse(uses[0], t, uv0);
    onUse(uses[1], t, uv1);
    KROMathDirection n0, n1;
    // A missing normal counts as the largest possible angle, so it shows up as a result instead of
    // passing unseen.
    if (!uses[0].face->EvalNormal(uv0, n0) || !uses[1].face->EvalNormal(uv1, n1)) return KROPI;
    // The atan2 form stays accurate near 0 and pi, where acos loses digits. Perpendicular unit
    // normals give atan2(1, 0), or pi/2.
    return std::atan2((n0 ^ n1).Norm(), n0 * n1);
  };
  // Until release() at the end, an exception frees the attribute.
  std::unique_ptr<KROCheckAttribute> owned(new KROCheckAttribute(edge, maxGap, maxAngle));
  KROCheckAttribute* check = owned.get();
  // Neighbouring samples above max form one run, and a run leaves one result at its peak. With max
  // 0.1, the values 0.05, 0.2, 0.3, 0.08, 0.12 give two results, 0.3 and 0.12. A max of 0 or less
  // records no results, yet worst is still updated.
  auto runs = [&](const std::vector<std::pair<double, double>>& s, double max, int kind, double& worst) {
    bool in = false;
    for (const auto& [t, v] : s) {
      worst = std::max(worst, v);
      if (max > 0.0 && v > max) {
        if (!in) check->_results.push_back({kind, t, v});
        else if (v > check->_results.back().value) check->_results.back().parameter = t, check->_results.back().value = v;
        in = true;
      } else {
        in = false;
      }
    }
  };
  std::vector<std::pair<double, double>> gaps, angles;
  Sample(gapAt, a, b, res * 0.25, gaps);
  runs(gaps, maxGap, KROCheckAttribute::kGap, check->_gap);
  // The angle needs two uses and compares the first two; further uses count for the gap alone.
  if (twoUses) {
    const double angRes = factory ? factory->GetResolution(1) : 0.001;
    Sample(angleAt, a, b, angRes * 0.25, angles);
    check->_hasAngle = true;
    runs(angles, maxAngle, KROCheckAttribute::kAngle, check->_angle);
  }
  // Results in order along the edge.
  std::stable_sort(check->_results.begin(), check->_results.end(),
                   [](const KROCheckAttribute::Result& x, const KROCheckAttribute::Result& y) {
                     return x.parameter < y.parameter;
                   });
  KROPutAttributeObject(edge, check);
  return owned.release();
}
