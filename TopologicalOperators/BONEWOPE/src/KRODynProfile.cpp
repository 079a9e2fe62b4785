#include "KRODynProfile.h"

#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCurve.h"
#include "KROCurvesArrange.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROPLXJournalList.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROProjectionOperators.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROCrvLimits.h"
#include "KROMathPoint.h"
#include "KROShellFromClosedWire.h"
#include "KROWireOperator.h"
#include "TopologicalOperatorsInputError.h"

namespace kro_dyn_solid {

namespace {

[[noreturn]] void RaiseCenter(int line) {
  (new TopologicalOperatorsInputError(0x20005))->Throw(__FILE__, line, nullptr);
}

[[noreturn]] void RaiseProfile(int line) {
  (new TopologicalOperatorsInputError(0x20003))->Throw(__FILE__, line, nullptr);
}

// The curve as a pcurve of the plane: the lay-on projection answers one
// pcurve over the whole curve when the curve lies on the plane.
KROCurve* OnPlane(KROGeoFactory* factory, KROCurve* curve, KROPlane* plane) {
  std::unique_ptr<KROProjectionCrvSur> projection(
      CreateProjection(factory, curve, plane, nullptr, 1, 0));
  if (projection->GetNumberOfSolutions() != 1) RaiseProfile(__LINE__);
  KROCrvLimits whole, covered;
  curve->GetLimits(whole);
  projection->Beginning();
  projection->NextSolution();
  projection->GetCurveRange(covered);
  const double tolerance = factory->GetResolution();
  const KROMathPoint a = curve->EvalPoint(whole.GetLow()), b = curve->EvalPoint(whole.GetHigh());
  if (a.DistanceTo(curve->EvalPoint(covered.GetLow())) > tolerance ||
      b.DistanceTo(curve->EvalPoint(covered.GetHigh())) > tolerance)
    RaiseProfile(__LINE__);
  return projection->GetPCurve();
}

// Two curves of the chain meet only where adjacent ones share their end:
// a chain crossing itself bounds no face.
void CheckNoCrossing(KROGeoFactory* factory, const std::vector<KROCurve*>& chained,
                     const std::vector<int16_t>& orientations) {
  const int n = static_cast<int>(chained.size());
  const double tolerance = factory->GetResolution();
  std::vector<KROMathPoint> starts(n), ends(n);
  std::vector<KROCrvLimits> limits(n);
  for (int i = 0; i < n; ++i) {
    chained[i]->GetLimits(limits[i]);
    const KROMathPoint low = chained[i]->EvalPoint(limits[i].GetLow()), high = chained[i]->EvalPoint(limits[i].GetHigh());
    starts[i] = orientations[i] > 0 ? low : high;
    ends[i] = orientations[i] > 0 ? high : low;
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      std::unique_ptr<KROIntersectionCrvCrv> meet(CreateIntersection(factory, chained[i], limits[i], chained[j],
                                                                     limits[j], 0));
      if (meet->GetNumberOfCurves() > 0) RaiseProfile(__LINE__);
      // Where the chain passes from one curve to the next.
      std::vector<KROMathPoint> shared;
      if (j == i + 1) shared.push_back(ends[i]);
      if (i == 0 && j == n - 1) shared.push_back(starts[0]);
      meet->BeginningPoint();
      while (meet->NextPoint()) {
        const KROMathPoint p = meet->GetPointPosition();
        bool atJoint = false;
        for (const KROMathPoint& q : shared) atJoint = atJoint || p.DistanceTo(q) <= tolerance;
        if (!atJoint) RaiseProfile(__LINE__);
      }
    }
}

KROBody* ChainedWire(KROGeoFactory* factory, const KROListPtrKROCurve& curves, KROPlane* plane) {
  const int n = curves.Size();
  std::vector<KROCurve*> given(n);
  for (int i = 0; i < n; ++i) given[i] = OnPlane(factory, curves[i + 1], plane);
  if (n == 1) {
    KROWireOperator wire(factory, given[0]);
    wire.Run();
    return wire.GetResult();
  }
  std::vector<KROCurve*> chained(n);
  std::vector<int16_t> orientations(n);
  try {
    KROCurvesArrange arrange(n, given.data(), nullptr, factory->GetResolution(), nullptr, KROArrangeChain);
    arrange.Run();
    arrange.GetArrangedCurves(chained.data(), orientations.data());
  } catch (KROErrorThrow&) {
    RaiseProfile(__LINE__);
  }
  // The chain must close by itself: the wire's closure only merges its ends.
  {
    KROCrvLimits first, last;
    chained[0]->GetLimits(first);
    chained[n - 1]->GetLimits(last);
    const KROMathPoint start = chained[0]->EvalPoint(orientations[0] > 0 ? first.GetLow() : first.GetHigh());
    const KROMathPoint end = chained[n - 1]->EvalPoint(orientations[n - 1] > 0 ? last.GetHigh() : last.GetLow());
    if (start.DistanceTo(end) > factory->GetResolution()) RaiseProfile(__LINE__);
  }
  CheckNoCrossing(factory, chained, orientations);
  KROWireOperator wire(factory, n, chained.data(), orientations.data(), nullptr, KROBodyFreezeOff, nullptr);
  wire.ForceWireClosure();
  try {
    wire.Run();
  } catch (KROErrorThrow&) {
    // A gap between two curves of the chain.
    RaiseProfile(__LINE__);
  }
  return wire.GetResult();
}

}  // namespace

Profile MakeProfileFace(KROGeoFactory* factory, const KROListPtrKROCurve& curves, KROPlane* plane) {
  if (curves.Size() == 0 || !plane || !factory->IsValidObject(plane)) RaiseProfile(__LINE__);
  for (int i = 1; i <= curves.Size(); ++i)
    if (!curves[i] || !factory->IsValidObject(curves[i])) RaiseProfile(__LINE__);
  Profile profile;
  profile.wire = ChainedWire(factory, curves, plane);
  KROBody* wire = profile.wire;
  // The face builder checks the wire as the extrude operators do and
  // raises the checker's first error.
  KROShellFromClosedWire face(factory, wire, plane, nullptr);
  try {
    face.Run();
  } catch (KROErrorThrow&) {
    // An edge with no curve of the plane: the profile leaves it.
    RaiseProfile(__LINE__);
  }
  profile.face = face.GetResult();
  if (!profile.face) RaiseProfile(__LINE__);
  return profile;
}

KROBody* MakeCenterWire(KROGeoFactory* factory, const KROListPtrKROCurve& curves) {
  const int n = curves.Size();
  if (n == 0) RaiseCenter(__LINE__);
  for (int i = 1; i <= n; ++i)
    if (!curves[i] || !factory->IsValidObject(curves[i])) RaiseCenter(__LINE__);
  std::vector<KROCurve*> given(n);
  curves.FillArray(given.data(), n);
  try {
    if (n == 1) {
      KROWireOperator wire(factory, given[0]);
      wire.Run();
      return wire.GetResult();
    }
    std::vector<KROCurve*> chained(n);
    std::vector<int16_t> orientations(n);
    KROCurvesArrange arrange(n, given.data(), nullptr, factory->GetResolution(), nullptr, KROArrangeChain);
    arrange.Run();
    arrange.GetArrangedCurves(chained.data(), orientations.data());
    KROWireOperator wire(factory, n, chained.data(), orientations.data(), nullptr, KROBodyFreezeOff, nullptr);
    wire.Run();
    return wire.GetResult();
  } catch (KROErrorThrow&) {
    RaiseCenter(__LINE__);
  }
}

void RemoveProfile(KROGeoFactory* factory, const Profile& profile, const KROListPtrKROCurve& curves,
                   KROPlane* plane) {
  // The caller's curves and plane stay, used or not: kept by their owner
  // while the scratch bodies go.
  std::vector<std::pair<KROGeometry*, int>> kept;
  kept.emplace_back(plane, plane->GetMode());
  for (int i = 1; i <= curves.Size(); ++i) kept.emplace_back(curves[i], curves[i]->GetMode());
  for (auto& k : kept) k.first->SetMode(1);
  struct Restore {
    std::vector<std::pair<KROGeometry*, int>>& kept;
    ~Restore() {
      for (auto& k : kept) k.first->SetMode(k.second);
    }
  } restore{kept};
  KROTopologicalOperator op(factory);
  if (profile.face) op.RemoveBody(profile.face);
  if (profile.wire) op.RemoveBody(profile.wire);
}

void RemoveScratchSince(KROGeoFactory* factory, int32_t mark) {
  for (int32_t tag = factory->GetLastTag(); tag > mark; --tag) {
    KROGeometry* g = factory->GetObjectByTag(tag);
    if (!g || !g->IsValid() || g->IsATypeOf(KROTypeBody) || g->GetMode() == 1 || g->GetUseCount() > 0) continue;
    factory->Remove(g, 1);
  }
}

void ReportCreated(KROBody* result, KROPLXJournalList* journal) {
  if (!journal || !result) return;
  // Every cell of the top dimension and every cell bounding at most one
  // other: free borders, and also the seams of faces closing on themselves
  // and their vertices, which bound a single face.
  KROListPtrKROCell cells;
  result->GetAllCells(cells, 3);
  result->GetAllCells(cells, 2);
  for (int i = 1; i <= cells.Size(); ++i) journal->ReportCreation(cells[i]);
  KROListPtrKROCell lower;
  result->GetAllCells(lower, 1);
  result->GetAllCells(lower, 0);
  for (int i = 1; i <= lower.Size(); ++i)
    if (lower[i]->GetNbBoundedCells(result) <= 1) journal->ReportCreation(lower[i]);
}

}  // namespace kro_dyn_solid
