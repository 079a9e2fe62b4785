// Helpers of the edge-curve interface, built on its virtual operations.
#include <algorithm>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROKindCast.h"
#include "KROMetaClass.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"

KRO_IMPLEMENT_INTERFACE(KROEdgeCurve, KROCurve, "GeomKernel")

namespace {
// Depth-first walk of the tree below an edge curve, member order, each curve
// once. A tree holds a handful of curves: the ones met are searched in
// place.
void Collect(const KROEdgeCurve* ec, KROListPtr<KROCurve>& out, std::vector<const KROCurve*>& seen) {
  const int n = ec->GetNbCurves();
  for (int i = 1; i <= n; ++i) {
    KROCurve* c = ec->GetCurve(i);
    if (!c || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    // Marked before going down, so a curve reached again from its own subtree is skipped and the
    // recursion ends.
    seen.push_back(c);
    out.Append(c);
    if (const KROEdgeCurve* sub = KROKindCast<const KROEdgeCurve>(c)) Collect(sub, out, seen);
  }
}
}  // namespace

KROCurve* KROEdgeCurve::GetReferenceCurve() const { return GetNbCurves() > 0 ? GetCurve(1) : nullptr; }

// Lists the direct members only, by position and without filtering, so list index i matches
// GetCurve(i). GetAllCurves goes down the tree and drops nulls and repeats instead.
void KROEdgeCurve::GetCurves(KROListPtr<KROCurve>& curves) const {
  curves.RemoveAll();
  const int n = GetNbCurves();
  for (int i = 1; i <= n; ++i) curves.Append(GetCurve(i));
}

void KROEdgeCurve::GetAllCurves(KROListPtr<KROCurve>& curves) const {
  curves.RemoveAll();
  std::vector<const KROCurve*> seen;
  seen.reserve(8);
  // Counting this edge curve as met keeps it out of its own list.
  seen.push_back(this);
  Collect(this, curves, seen);
}

// With pcurves A and B on the surface, a null `after` gives A, A gives B and B gives null. An
// `after` that is not among the pcurves on this surface also gives null. Surfaces are matched by
// pointer, not by shape.
KROPCurve* KROEdgeCurve::GetPCurveOn(const KROSurface* surface, const KROPCurve* after) const {
  KROListPtr<KROCurve> all;
  GetAllCurves(all);
  bool passed = after == nullptr;
  for (int i = 1; i <= all.Size(); ++i) {
    KROPCurve* pc = KROKindCast<KROPCurve>(all[i]);
    if (!pc || pc->GetSurface() != surface) continue;
    // Tested before the comparison with `after`, so that `after` itself is never returned.
    if (passed) return pc;
    if (pc == after) passed = true;
  }
  return nullptr;
}

int KROEdgeCurve::GetPCurvesOn(const KROSurface* surface, KROListPtr<KROPCurve>& pcurves) const {
  pcurves.RemoveAll();
  KROListPtr<KROCurve> all;
  GetAllCurves(all);
  for (int i = 1; i <= all.Size(); ++i) {
    KROPCurve* pc = KROKindCast<KROPCurve>(all[i]);
    if (pc && pc->GetSurface() == surface) pcurves.Append(pc);
  }
  return pcurves.Size();
}

int KROEdgeCurve::HasSecondPCurveOn(const KROSurface* surface) const {
  const KROPCurve* first = GetPCurveOn(surface);
  return (first && GetPCurveOn(surface, first)) ? 1 : 0;
}

KROCrvParam KROEdgeCurve::GetParamOnCurve(const KROCrvParam& param, const KROCurve* curve, int option) const {
  KROCrvParam r;
  TransferParam(this, param, curve, r, option);
  return r;
}

KROCrvParam KROEdgeCurve::GetParamFromCurve(const KROCurve* curve, const KROCrvParam& param, int option) const {
  KROCrvParam r;
  TransferParam(curve, param, this, r, option);
  return r;
}

// The parameter is on the edge curve and is carried over to `curve` first. The derivative is with
// respect to the parameter of `curve`, so it is not scaled to the edge curve's.
void KROEdgeCurve::EvaluateCurve(const KROCurve* curve, const KROCrvParam& param, KROMathPoint* point,
                                 KROMathVector* d1) const {
  if (!curve) KRORaiseGeoObIn("GeoObInNull", "curve to evaluate is null");
  const KROCrvParam t = GetParamOnCurve(param, curve, 1);
  curve->Evaluate(t.GetParam(), point, d1);
}

// The two types may stand in either order, but each needs a member of its own: one curve that fits
// both is not enough if the other fits neither.
int KROEdgeCurve::HoldsExactlyTwoCurves(int32_t type1, int32_t type2) const {
  if (GetNbCurves() != 2) return 0;
  const KROCurve* a = GetCurve(1);
  const KROCurve* b = GetCurve(2);
  if (!a || !b) return 0;
  return ((a->IsATypeOf(type1) && b->IsATypeOf(type2)) || (a->IsATypeOf(type2) && b->IsATypeOf(type1))) ? 1 : 0;
}

namespace {
// A point of the edge curve whose parameters on every curve of the tree give
// its position within the resolution.
bool Confirmed(const KROEdgeCurve* ec, const KROPointOnEdgeCurve* p, double resolution) {
  if (!p || !p->IsValid()) return false;
  const KROEdgeCurve* own = p->GetEdgeCurve();
  if (!own) return false;
  KROCrvParam s;
  p->GetParam(s);
  const KROMathPoint pos = p->GetMathPoint();
  KROListPtr<KROCurve> all;
  ec->GetAllCurves(all);
  // GetAllCurves leaves out the edge curve itself, which has to pass the same distance test as its
  // members.
  all.InsertAt(1, const_cast<KROEdgeCurve*>(ec));
  for (int i = 1; i <= all.Size(); ++i) {
    const KROCurve* c = all[i];
    KROCrvParam t;
    // The parameter the point already holds for the curve is preferred, and a transfer is made
    // only when there is none.
    if (!p->GetParamOnCurve(c, t)) {
      // The point lies on a curve of this tree: carried through this edge curve.
      if (ec->GetOrientation(own) == 0) return false;
      ec->TransferParam(own, s, c, t, 1);
    }
    if (c->EvalPoint(t).DistanceTo(pos) > resolution) return false;
  }
  return true;
}
}  // namespace

// Returns how many of the two points hold, 0 to 2; a result of 1 does not tell which. Without a
// factory the resolution is taken as 0.001.
int KROEdgeCurve::ConfirmEndPoints(const KROPointOnEdgeCurve* start, const KROPointOnEdgeCurve* end) const {
  KROGeoFactory* f = GetFactory();
  const double res = f ? f->GetResolution(0) : 0.001;
  return (Confirmed(this, start, res) ? 1 : 0) + (Confirmed(this, end, res) ? 1 : 0);
}
