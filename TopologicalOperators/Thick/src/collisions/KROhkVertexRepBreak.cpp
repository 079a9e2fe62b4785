// Vertex-rep breaks: the accumulation points through which a vertex rep
// reaches other surfaces, and the cuts of those surfaces' edge reps that
// pass through it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSharpTriPoint.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkRepBreak.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkVertexRepBreak";

// The chain's accumulation points merge or go: the breaks follow.
int FollowAccuPts(void* client, KROhkAlgoElt* element, int eventCode, void* data) {
  KROhkVertexRepBreak* self = static_cast<KROhkVertexRepBreak*>(client);
  // An element going is no longer an accumulation point: its address only
  // is compared.
  if (eventCode == 0 || eventCode == 1)
    self->ReplaceAccuPt(reinterpret_cast<KROhkAccuPt*>(element),
                        eventCode == 1 ? static_cast<KROhkAccuPt*>(data) : nullptr);
  return 0;
}

// The index of the surface in the thick point, -1 when absent.
int IndexOf(const KROhkPoint* point, const KROSurface* surface) {
  for (int i = 0; i < point->GetNbSurfaces(); ++i)
    if (point->GetSurface(i) == surface) return i;
  return -1;
}
}  // namespace

// The base constructor puts the break on the VRBk chain. The break is then tied both ways to its
// owner, and it observes the AcPt chain so that its list follows the points. The null owner is
// tested before SetBreak is called on it.
KROhkVertexRepBreak::KROhkVertexRepBreak(KROhkContext* context, KROhkVertexRep* owner)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::VRBk)), _owner(owner) {
  if (!owner) KROhkFail(11540, kUnit);
  owner->SetBreak(this);
  context->GetChain(KROhkContext::AcPt)->AddObserver(this, FollowAccuPts);
}

// The observer goes first, so that no event from the AcPt chain reaches a break that is being torn
// down.
KROhkVertexRepBreak::~KROhkVertexRepBreak() {
  KROhkContext* context = GetContext();
  context->GetChain(KROhkContext::AcPt)->RemoveObserver(this);
  // Bulk delete is tested before _owner is looked at, so during a bulk delete of the vertex reps
  // the owner is not dereferenced. The last test leaves alone an owner that has since been given
  // another break.
  if (!context->GetChain(KROhkContext::VRep)->GetBulkDelete() && _owner && _owner->GetBreak() == this)
    _owner->SetBreak(nullptr);
  Clean();
}

// Null in gives null out. The static_cast rests on the VRBk chain being the one the constructor
// hands to its base.
KROhkVertexRepBreak* KROhkVertexRepBreak::Cast(KROhkAlgoElt* element) {
  return element ? static_cast<KROhkVertexRepBreak*>(
                       element->CastToChain(element->GetContext()->GetChain(KROhkContext::VRBk)))
                 : nullptr;
}

// Drops the pointers only; the accumulation points themselves are not deleted here.
void KROhkVertexRepBreak::Clean() { _accuPts.clear(); }

// A null newPoint removes oldPoint from the list; otherwise newPoint takes its place. Removal
// shifts later entries down, so an index returned earlier by AddAccuPt may no longer match after a
// call.
void KROhkVertexRepBreak::ReplaceAccuPt(KROhkAccuPt* oldPoint, KROhkAccuPt* newPoint) {
  for (KROhkAccuPt*& a : _accuPts)
    if (a == oldPoint) a = newPoint;
  _accuPts.erase(std::remove(_accuPts.begin(), _accuPts.end(), nullptr), _accuPts.end());
  // One record per point.
  std::vector<KROhkAccuPt*> unique;
  // A merge can leave two equal entries: with A and B recorded, A replaced by B gives B, B, which
  // becomes a single B. The first occurrence keeps its place, so the order holds.
  for (KROhkAccuPt* a : _accuPts)
    if (std::find(unique.begin(), unique.end(), a) == unique.end()) unique.push_back(a);
  _accuPts.swap(unique);
}

// Makes one accumulation point on the image of surfRep and shares it among the new points built
// from each source thick point. Returns its position in _accuPts, or -1 when every source point
// already has that surface and nothing is made.
int32_t KROhkVertexRepBreak::AddAccuPt(KROhkSurfRep* surfRep, const KROSurParam& surParam, KROhkPoint* thickPoint) {
  KROhkContext* context = GetContext();
  if (!surfRep || !_owner) KROhkFail(11541, kUnit);
  KROSurface* knife = surfRep->GetImage();
  if (!knife) KROhkFail(11542, kUnit);
  std::vector<KROhkPoint*> points;
  if (thickPoint) {
    points.push_back(thickPoint);
  } else {
    // Without a given point, all points of the owner serve as sources. They are gathered before
    // anything is made, because the new points are also built for _owner and must not be taken as
    // sources in turn.
    for (KROhkPoint* p = KROhkPoint::NextInVRep(nullptr, _owner); p; p = KROhkPoint::NextInVRep(p, _owner))
      points.push_back(p);
  }
  if (points.empty()) KROhkFail(11543, kUnit);
  KROSurParam onKnife = surParam;
  onKnife.SetReference(knife);
  KROhkAccuPt* recorded = nullptr;
  int32_t index = -1;
  const double noTarget[3] = {0.0, 0.0, 0.0};
  for (KROhkPoint* t : points) {
    const int n = t->GetNbSurfaces();
    if (IndexOf(t, knife) >= 0) continue;  // already on the surface
    // The new points: a bi-point, or a tri-point per consecutive pair.
    struct Made {
      KROhkPoint* point;
      int knifeIndex;
    };
    std::vector<Made> made;
    if (n == 1) {
      KROSurface* const pair[2] = {t->GetSurface(0), knife};
      const KROSurParam params[2] = {t->GetSurParam(0), onKnife};
      KROhkPoint* b = new KROhkBiPoint(context, pair, params, nullptr, _owner);
      if (t->GetAccuPt(0)) b->SetAccuPtBackRef(0, t->GetAccuPt(0));
      made.push_back({b, 1});
    } else {
      // Two surfaces form one pair, since (0,1) and (1,0) are the same. Three give (0,1), (1,2)
      // and (2,0), the last through the modulo.
      const int pairs = n == 2 ? 1 : n;
      for (int i = 0; i < pairs; ++i) {
        const int j = (i + 1) % n;
        // Two thick points can share a pair of accumulation points and would then give the same
        // tri-point twice. The test has effect only from the second productive thick point on,
        // since recorded is still null while the first one's points are built.
        if (recorded && t->GetAccuPt(i) && t->GetAccuPt(j)) {
          KROhkAccuPt* const three[3] = {t->GetAccuPt(i), t->GetAccuPt(j), recorded};
          if (KROhkPoint::FindByAccuPts(context, 3, three, false, _owner)) continue;
        }
        KROSurface* const surfaces[3] = {t->GetSurface(i), t->GetSurface(j), knife};
        const KROSurParam params[3] = {t->GetSurParam(i), t->GetSurParam(j), onKnife};
        KROhkPoint* p = nullptr;
        if (t->GetPairSharpness(i, j) == -1) {
          // Smooth between the two: on their joining curve.
          KROEdgeCurve* curve = t->GetJoiningEdgeCurve(i, j);
          KROCrvParam at;
          if (!curve || !t->GetJoiningCrvParam(i, j, at)) KROhkFail(11544, kUnit);
          const int16_t signs[2] = {1, 1};
          p = new KROCrvSurTriPoint(context, nullptr, _owner, surfaces, params, curve, at.GetParam(), 0.0, signs, 0.0);
        } else {
          p = new KROSharpTriPoint(context, nullptr, _owner, surfaces, params, noTarget);
        }
        // The new point keeps the accumulation points its source had on the pair, in slots 0 and
        // 1; slot 2 belongs to the knife, hence the knifeIndex of 2 below.
        if (t->GetAccuPt(i)) p->SetAccuPtBackRef(0, t->GetAccuPt(i));
        if (t->GetAccuPt(j)) p->SetAccuPtBackRef(1, t->GetAccuPt(j));
        made.push_back({p, 2});
      }
    }
    for (const Made& m : made) {
      m.point->SetStatus(KROhkPoint::Final);
      // The first new point creates the accumulation point from its parameter on the knife; later
      // ones, from this thick point or the next, only refer to it.
      if (!recorded) {
        m.point->RecordOffSurParam(m.knifeIndex);
        recorded = m.point->GetAccuPt(m.knifeIndex);
        if (!recorded) KROhkFail(11545, kUnit);
        _accuPts.push_back(recorded);
        index = static_cast<int32_t>(_accuPts.size()) - 1;
      } else {
        m.point->SetAccuPtBackRef(m.knifeIndex, recorded);
      }
    }
  }
  return index;
}

// For each recorded accumulation point, tries the edge reps of its surface and returns the total
// number of break points appended.
int32_t KROhkVertexRepBreak::CutERepsThroughVRep(int16_t sort) {
  if (!_owner) return 0;
  KROhkContext* context = GetContext();
  int32_t made = 0;
  // Works on a copy, because ReplaceAccuPt rewrites _accuPts on chain events and would invalidate
  // a direct loop if one came during a cut.
  const std::vector<KROhkAccuPt*> recorded = _accuPts;
  for (KROhkAccuPt* a : recorded) {
    KROhkSurfRep* rep = a ? a->GetSurfRep() : nullptr;
    if (!rep) continue;
    KROSurface* surface = rep->GetImage();
    std::vector<KROhkEdgeRep*> reps;
    for (int i = 0; i < rep->GetNbEReps(); ++i) reps.push_back(rep->GetERep(i));
    for (KROhkEdgeRep* e : reps) {
      if (e->GetStatus() != KROhkBasicEdgeRep::Final) continue;
      if (KROhkEdgeRepBreak* b = e->GetBreak()) {
        // An edge rep that already has a break point for this vertex rep is passed over, so a
        // repeated call does not append the same cut again.
        bool present = false;
        for (int32_t k = 0; k < b->GetNbBkPoecs() && !present; ++k) present = b->GetBkPoec(k).vrep == _owner;
        if (present) continue;
      }
      if (e->GetEndVRep(0) == _owner || e->GetEndVRep(1) == _owner) continue;
      // The edge rep qualifies only if it also has a p-curve on some other surface the owner
      // belongs to; a p-curve on the surface itself does not count towards this.
      bool lies = false;
      KROhkPCurveRep* onSurface = nullptr;
      for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
        KROSurface* s = pc->GetPCurve() ? pc->GetPCurve()->GetSurface() : nullptr;
        if (s == surface) {
          if (!onSurface) onSurface = pc;
        } else if (s && _owner->BelongsTo(s, nullptr, nullptr)) {
          lies = true;
        }
      }
      if (!lies) continue;
      if (!onSurface) KROhkFail(11546, kUnit);
      const KROMathPoint point = a->GetPoint();
      made += CheckIfERepCut(context, onSurface, _owner, &point, sort);
      if (!_owner) break;
    }
  }
  return made;
}

// Returns 0 when the point misses the edge rep, otherwise the number of break points appended, at
// least 1. May merge another vertex rep into the cut.
int32_t KROhkVertexRepBreak::CheckIfERepCut(KROhkContext* context, KROhkPCurveRep* pcurveRep,
                                            KROhkVertexRep* vertexRep, const KROMathPoint* point, int16_t sort) {
  if (!context || !pcurveRep || !vertexRep) KROhkFail(11547, kUnit);
  KROhkEdgeRep* edgeRep = pcurveRep->GetOwningERep();
  KROPCurve* pcurve = pcurveRep->GetPCurve();
  if (!edgeRep || !pcurve) KROhkFail(11548, kUnit);
  KROEdgeCurve* curve = edgeRep->GetEdgeCurve();
  KROGeoFactory* factory = context->GetFactory();
  const double resolution = context->GetTolerance();
  const KROMathPoint at = point ? *point : vertexRep->GetBarycenter();
  KRODistanceMinPtCrv distance(factory, at, pcurve);
  distance.Run();
  // The comparison is strict: a point exactly at the tolerance does not cut.
  if (distance.GetNumberOfSolutions() <= 0 || distance.GetDistance() >= resolution) return 0;
  const KROCrvParam t = distance.GetParam();
  // Within the rep's span on the p-curve.
  KROCrvParam ends[2];
  for (int k = 0; k < 2; ++k)
    if (!edgeRep->GetEndPOEC(k) || !edgeRep->GetEndPOEC(k)->GetParamOnCurve(pcurve, ends[k])) KROhkFail(11549, kUnit);
  // The ends may run against the p-curve, so they are sorted: parameters 5 and 2 give the span 2
  // to 5.
  const KROCrvLimits span(std::min(ends[0].GetParam(), ends[1].GetParam()),
                          std::max(ends[0].GetParam(), ends[1].GetParam()));
  if (!span.IsContaining(t, resolution)) return 0;
  // At an end of another vertex rep, the two are one.
  KROPointOnEdgeCurve* poec = nullptr;
  // When the point falls on an end, that end's own point on edge curve is reused instead of
  // creating a second one at the same place. The loop stops at the first end that matches.
  for (int k = 0; k < 2 && !poec; ++k) {
    KROCrvParam onCurve;
    edgeRep->GetEndPOEC(k)->GetParamOnCurve(curve, onCurve);
    if (curve->EvalPoint(onCurve).DistanceTo(at) >= resolution) continue;
    KROhkVertexRep* end = edgeRep->GetEndVRep(k);
    if (end && end != vertexRep) vertexRep->MergeVReps(end);
    poec = edgeRep->GetEndPOEC(k);
  }
  if (!poec) poec = factory->CreatePointOnEdgeCurve(pcurve, t, curve);
  KROhkEdgeRepBreak* cut = edgeRep->GetBreak();
  // Created only after the distance and span tests, so an edge rep that is not cut gains no break.
  if (!cut) cut = new KROhkEdgeRepBreak(context, edgeRep);
  std::vector<KROSurface*> own;
  for (KROhkPCurveRep* pc = edgeRep->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
    if (pc->GetPCurve()) own.push_back(pc->GetPCurve()->GetSurface());
  int32_t count = 0;
  // One break point per distinct accumulation point off the edge rep's own surfaces. If two thick
  // points share A on S1, and B lies on S2 which carries the edge rep, A is appended once, B is
  // skipped, and count is 1.
  std::vector<KROhkAccuPt*> seen;
  for (KROhkPoint* p = KROhkPoint::NextInVRep(nullptr, vertexRep); p; p = KROhkPoint::NextInVRep(p, vertexRep))
    for (int i = 0; i < p->GetNbSurfaces(); ++i) {
      KROhkAccuPt* a = p->GetAccuPt(i);
      if (!a || std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
      seen.push_back(a);
      KROSurface* s = p->GetSurface(i);
      if (std::find(own.begin(), own.end(), s) != own.end()) continue;
      const KROSurParam onS = a->GetSurParam();
      const int32_t r = cut->AppendPoec(poec, nullptr, s, &onS, nullptr, 0, a->GetSurfRep(), vertexRep, 0);
      cut->SetAccuPt(r, a);
      ++count;
    }
  // With no other surface to name, a bare break point still records that vertexRep cuts here.
  if (count == 0) {
    cut->AppendPoec(poec, nullptr, nullptr, nullptr, nullptr, 0, nullptr, vertexRep, 0);
    count = 1;
  }
  // Sorting waits until the end, since SetAccuPt relies on the index AppendPoec has just returned.
  if (sort) cut->SortPoecs();
  return count;
}

// A null owner or point is printed as number 0.
void KROhkVertexRepBreak::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _Owner = VRep#" << (_owner ? _owner->GetNumber() : 0) << " ; " << GetNbAccuPts()
      << " acpts :";
  for (KROhkAccuPt* a : _accuPts) out << " AcPt#" << (a ? a->GetNumber() : 0);
  out << "\n";
}
